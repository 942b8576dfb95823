/*
 * Gives each kind listed here a subclass of CKindCollectionOps whose constructor fixes the kind's
 * facts and whose overrides replace base answers. A caller holding the base reference reads
 * Facts() for the fixed traits and calls the virtual methods for the work. A method left out of a
 * class falls to the base default, so leaving one out is itself an answer. The overrides are const
 * and the classes add no fields, so one object serves all entities of its kind and what varies
 * arrives in the arguments.
 */
#pragma once
// The collection operations object of each entity kind that has answers of
// its own; only declarations live here, as in KindOpsClasses.h.

#include "core/model/collection/KindCollectionOps.h"

// An open curve with two ends, hence the overrides for running the ends on and for giving a fillet
// its piece. The offset methods are not overridden: offsetsDrawnPath lets the base ones work on
// the drawn path.
class CArcCollectionOps : public CKindCollectionOps {
public:
    // Designated initializers must follow the order of the fields in KindCollectionFacts, and a
    // field left out keeps the default given there.
    CArcCollectionOps()
        : CKindCollectionOps({.offsetsDrawnPath = true,
                              .breakable = true,
                              .drawsInSymbol = true,
                              .geosClass = GeosGeometryClass::Linear})
    {
    }

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    // Running ends on needs open ends: the circle and ellipse classes leave this to the base, and
    // so does the spline class.
    int AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                      const PathParam& p2) const override;
    bool PrepareForContour(CCurve& c) const override;
    bool MakeFilletPiece(CCurve& piece, CCurve& source, int segment) const override;
};

// Leaves offsetsDrawnPath false, so the base offset methods would refuse a circle; the three
// offset overrides below are what lets circles be offset. Removing one of them loses that
// operation for the kind.
class CCircleCollectionOps : public CKindCollectionOps {
public:
    CCircleCollectionOps()
        : CKindCollectionOps({.breakable = true, .drawsInSymbol = true, .geosClass = GeosGeometryClass::Linear})
    {
    }

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    // With unequal factors the result is no longer a circle: radius 2 scaled by 3 and 1 has half
    // axes 6 and 2, so changing the radius alone cannot express it.
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    bool OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    bool OffsetThroughPoint(CCurve& c, CQVKCurves& result, const CPoint2D& point) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool ConvertToPolylines(CCurve& c, CQVKCurves& target) const override;
    bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                      const PathParam& p2) const override;
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
    bool PrepareForContour(CCurve& c) const override;
};

// Has no Transform override because general affine maps reach polylines before the kind's object
// is asked. ScaleXY is a separate request and is still answered here.
class CPolylineCollectionOps : public CKindCollectionOps {
public:
    CPolylineCollectionOps()
        : CKindCollectionOps({.offsetsDrawnPath = true,
                              .breakable = true,
                              .drawsInSymbol = true,
                              .geosClass = GeosGeometryClass::Linear})
    {
    }

    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    int AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool ConvertToPolylines(CCurve& c, CQVKCurves& target) const override;
    // Takes a non-const entity, unlike CanExplode, so it cannot be asked through a const
    // reference.
    bool CanBreakAtPoint(CCurve& c) const override;
    bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                      const PathParam& p2) const override;
    bool PrepareForContour(CCurve& c) const override;
    bool MakeFilletPiece(CCurve& piece, CCurve& source, int segment) const override;
};

// Unlike the polyline class it must answer Transform itself, and it leaves extended trim
// boundaries to the base.
class CSplineCollectionOps : public CKindCollectionOps {
public:
    CSplineCollectionOps()
        : CKindCollectionOps({.offsetsDrawnPath = true,
                              .breakable = true,
                              .drawsInSymbol = true,
                              .geosClass = GeosGeometryClass::Linear})
    {
    }

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool ConvertToPolylines(CCurve& c, CQVKCurves& target) const override;
    bool CanBreakAtPoint(CCurve& c) const override;
    bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                      const PathParam& p2) const override;
    bool PrepareForContour(CCurve& c) const override;
    bool MakeFilletPiece(CCurve& piece, CCurve& source, int segment) const override;
};

// Closed like the circle, yet offset through its drawn path because the flag is set, so it needs
// no offset overrides.
class CEllipseCollectionOps : public CKindCollectionOps {
public:
    CEllipseCollectionOps()
        : CKindCollectionOps({.offsetsDrawnPath = true,
                              .breakable = true,
                              .drawsInSymbol = true,
                              .geosClass = GeosGeometryClass::Linear})
    {
    }

    // An affine map with a non-zero determinant takes an ellipse to an ellipse, so the kind can
    // survive such a map where a circle's may not.
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool ConvertToPolylines(CCurve& c, CQVKCurves& target) const override;
    bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                      const PathParam& p2) const override;
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
    bool PrepareForContour(CCurve& c) const override;
};

// Joins what the arc and the ellipse answer: extended ends and a fillet piece as for an open
// curve, splitting at positions as for the ellipse. Without a ConvertToPolylines override that
// request gets the base's false.
class CEllipticalArcCollectionOps : public CKindCollectionOps {
public:
    CEllipticalArcCollectionOps()
        : CKindCollectionOps({.offsetsDrawnPath = true,
                              .breakable = true,
                              .drawsInSymbol = true,
                              .geosClass = GeosGeometryClass::Linear})
    {
    }

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    int AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool CanBreakAtPoint(CCurve& c) const override;
    bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                      const PathParam& p2) const override;
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
    bool PrepareForContour(CCurve& c) const override;
    bool MakeFilletPiece(CCurve& piece, CCurve& source, int segment) const override;
};

// The three boolean facts stay false, so a point is not breakable, has no drawn path to offset and
// is not kept when added to a symbol.
class CPointCollectionOps : public CKindCollectionOps {
public:
    CPointCollectionOps() : CKindCollectionOps({.geosClass = GeosGeometryClass::Point}) {}

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
};
