#pragma once
// One side of a tapered cut: a contour with its synchro points and the points
// the wire visits on it. Two sides are sampled together, piece by piece
// between their matching synchro points, so that point k of one side is the
// partner of point k of the other; that pairing is what the tapering-angle
// limit and the cutting path both read.

#include "cam/hotwire/CutRegionRecord.h"

class CCurve;
class CPointList;

class CCutSide {
public:
    // A copy of the contour (with its synchro points) becomes the side.
    explicit CCutSide(const CCurve& contour);
    CCutSide(const CCutSide&) = delete;
    CCutSide& operator=(const CCutSide&) = delete;

    const CCurve& Contour() const { return m_record.contour; }
    // The sampled points; empty until SampleSidePair ran.
    const CPointList& Points() const { return m_record.points; }

private:
    friend bool SampleSidePair(CCutSide& a, CCutSide& b, double step);
    CCutRegionRecord m_record;
};

// Samples both sides at the step, between matching synchro points (the whole
// contours when neither has any): equal point counts on success. False when
// the synchro counts differ or a piece cannot be divided.
bool SampleSidePair(CCutSide& a, CCutSide& b, double step);
