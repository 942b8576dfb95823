#pragma once
// Axis-aligned rectangle of doubles with y pointing up: a normalised rectangle
// has left <= right and top >= bottom.

#include "core/geometry/CPoint2D.h"

class CMemFile;

struct CRect2D {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    // Overlap tests forgive a barely separated pair; containment grows the border.
    static constexpr double kOverlapTolerance = 0.0001;
    static constexpr double kContainTolerance = 0.001;
    static constexpr double kNullTolerance = 0.00001;

    CRect2D() = default;
    CRect2D(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}

    CRect2D& SetEmpty();
    void Reset();
    CRect2D& SetFromCorners(double x1, double y1, double x2, double y2);
    // this = overlap of a and b; false (and all zero) when they do not overlap.
    bool Intersect(CRect2D a, CRect2D b);
    bool Overlaps(CRect2D rect) const;
    // No test for empty inputs: an all-zero rectangle takes in the origin.
    void Union(CRect2D a, CRect2D b);
    bool ContainsPoint(double x, double y) const;
    // Tests the lower-left and upper-right corners of rect only.
    bool ContainsRect(CRect2D rect) const;
    double Width() const { return right - left; }
    double Height() const { return top - bottom; }
    bool IsNull() const;
    bool IsEmpty() const;
    void InflatePercent(double p);
    void Inflate(double dx, double dy);
    void Offset(double dx, double dy);
    void OffsetByPoint(CPoint2D point) { Offset(point.x, point.y); }
    CRect2D& Assign(CRect2D rect);
    CPoint2D Center() const;

    // File form: four doubles, left, right, bottom, top.
    bool Write(CMemFile& file) const;
    bool Read(CMemFile& file);
};
