#pragma once
// What a dimension takes from the entity it measures, which differs by the
// entity's kind: the anchor points an associated dimension holds on to, the
// definition points of a linear dimension, the circle of a radial one and the
// segments that arc-length and angular dimensions measure. One object per
// kind, beside those of the entity, collection and parts layers, registered
// by the kinds target from each kind's home; a kind without one gives no
// dimension anything (the defaults). The helpers below are the pieces the
// kinds' answers share.

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <memory>
#include <optional>

class CCurve;
struct CSegment;

class CKindDimensionOps {
public:
    virtual ~CKindDimensionOps() = default;

    // --- anchors of associated dimensions
    // The number of anchors of the entity (ordinate: its ordinate table).
    virtual int AnchorCount(CCurve& target, bool ordinate) const;
    // Anchor index (not negative) of that table; none past its end.
    virtual std::optional<CPoint2D> AnchorPoint(CCurve& target, int index, bool ordinate) const;

    // --- linear dimensions
    // The definition points (and their anchor numbers) a linear dimension
    // takes from the picked segment; may turn the angle (a circle's
    // diameter). False when the kind gives no segment; the dimension takes
    // the points whatever the answer, so a circle writes its diameter's and
    // still answers false.
    virtual bool LinearDefPoints(CCurve& picked, int segment, const CPoint2D& pick, double& angle, int16_t orientation,
                                 CPoint2D& point1, CPoint2D& point2, int& index1, int& index2) const;

    // --- radial dimensions
    // Whether the segment (any, when negative) can take a radial dimension.
    virtual bool TakesRadialDim(CCurve& target, int segment) const;
    // The circle a radial dimension on the segment measures.
    virtual bool RadialCircle(CCurve& target, int segment, double& radius, CPoint2D& centre) const;

    // --- dimensions on an arc (arc length, angular)
    // Segment i as those dimensions number them (a region: over its
    // boundaries, islands included).
    virtual bool DimSegment(CCurve& e, int i, CSegment& out) const;
    // The number of segments DimSegment numbers: an arc its one, a polyline
    // its own, a region those of its outline and then of each island; none by
    // default.
    virtual int DimSegmentCount(CCurve& e) const;
    // Whether segment i (any, when negative) can take an arc-length dimension.
    virtual bool TakesArcLengthDim(CCurve& e, int i) const;
    // Whether segment i (any, when negative) can take an angular dimension;
    // for a side it names, whether it is an arc and its direction.
    virtual bool TakesAngularDim(CCurve& e, int i, int* isArc, double* direction) const;
    // The line an angular dimension takes from segment i.
    virtual bool AngularLine(CCurve& e, int i, CPoint2D& start, CPoint2D& end) const;
    // The number of lines the entity offers an angular dimension by number.
    virtual int AngularLineCount(CCurve& e) const;
    // Whether the lines of the entity are offered as angular sides by their
    // ends (an arc offers its arc only).
    virtual bool OffersAngularLineEnds() const;
};

// The dimension operations object of the kind (the defaults for kinds without one).
CKindDimensionOps& GetKindDimensionOps(int16_t kind);
// Installs the dimension operations object of a kind and returns the one it
// replaces (null when the kind had none), so that a test can put it back.
std::unique_ptr<CKindDimensionOps> RegisterKindDimensionOps(int16_t kind, std::unique_ptr<CKindDimensionOps> ops);

// --- what the kinds' answers share

// End point which (0 start, 1 end) of the entity as a dimension point.
std::optional<CPoint2D> DimEndPoint(CCurve& e, int which);
// The centre of an arc or a circle, and of an ellipse or elliptical arc, as a
// dimension point.
std::optional<CPoint2D> DimCircleCentre(CCurve& e);
std::optional<CPoint2D> DimEllipseCentre(CCurve& e);
// The vertex count of a boundary entity's polyline path (segments + 1), and
// its vertex local (0 the start point).
int DimBoundaryPointCount(CCurve& boundary);
std::optional<CPoint2D> DimBoundaryPoint(CCurve& boundary, int local);
// The anchors of a circle or an ellipse are its four quadrant grips, then the
// centre (ordinate: the centre alone); this is grip index of the four.
std::optional<CPoint2D> QuadrantDimAnchor(CCurve& e, int index);
// The end points of the entity as a linear dimension's definition points
// (anchors 0 and 1).
bool EndPointsLinearDefPoints(CCurve& e, CPoint2D& point1, CPoint2D& point2, int& index1, int& index2);
// The ends of a boundary's segment local as a linear dimension's definition
// points, numbered from segment (the entity-wide number).
bool SegmentLinearDefPoints(CCurve& boundary, int local, int segment, CPoint2D& point1, CPoint2D& point2, int& index1,
                            int& index2);
// A straight entity (line, construction line, ray) as an angular side: its
// direction, and its end points as the side's line.
bool StraightTakesAngularDim(CCurve& e, int* isArc, double* direction);
bool StraightAngularLine(CCurve& e, CPoint2D& start, CPoint2D& end);
// Segment i (through the kind's DimSegment) as an angular side: whether it is
// an arc and its chord's direction; and its ends as the side's line.
bool SegmentTakesAngularDim(const CKindDimensionOps& ops, CCurve& e, int i, int* isArc, double* direction);
bool SegmentAngularLine(const CKindDimensionOps& ops, CCurve& e, int i, CPoint2D& start, CPoint2D& end);
// The circle of an arc segment (radius and centre); false for a straight one.
bool ArcSegmentCircle(const CSegment& s, double& radius, CPoint2D& centre);
