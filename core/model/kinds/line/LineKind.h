/*
 * Declares how a line answers the entity, collection and parts layers, with one class for each.
 * The constructors pass the line's abilities to the base classes as flags, and the overrides do
 * the work behind them, so the two must be kept in agreement. The classes add no fields: the curve
 * comes in with every call, and changes are made to it or to the collection passed along.
 */
#pragma once
// The line kind: a straight segment between two end points. Its answers to every operation
// that depends on the kind live in this folder: LineKind.cpp those that need
// only the entity, LineKindCollection.cpp those that work through a
// collection, LineKindDimension.cpp what a dimension takes from a line. The
// kinds target registers the objects.

#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/parts/KindPartsOps.h"

// Having no fields of its own, one object can serve any number of lines; what must last between
// calls belongs in the curve.
class CLineKindOps : public CKindOps {
public:
    // Designated initialisers have to follow the order in which the base's struct declares its
    // members, or C++ rejects them; members left out keep their defaults. A flag promises working
    // overrides: trimmable goes with TrimAt, patternable with BuildPatternRuns, selectableVertices
    // with MovePickedVertices.
    CLineKindOps()
        : CKindOps({.filterBits = KindFilterBit::Line,
                    .propertyRows = KindPropertyRows::Line,
                    .textCourse = TextCourse::OwnPath,
                    .dimensionable = true,
                    .patternable = true,
                    .trimmable = true,
                    .selectableVertices = true,
                    .gripMoveRebuilds = true})
    {
    }

    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    // The copy is needed only for the end grips; the midpoint grip moves the curve by the
    // distances in the move.
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;

    // --- geometry queries and edits
    void MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const override;
    std::optional<CPoint2D> PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                              double fy) const override;
    std::optional<double> EndDirection(CCurve& c) const override;
    int BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    void ReverseDirection(CCurve& c) const override;
    // Returns false if the ends can't be read; the position is ignored, since there is only one
    // way to turn a line round.
    bool ReverseAt(CCurve& c, double x, double y) const override;
    bool SetStartPoint(CCurve& c, double x, double y) const override;
    bool CanLengthen(CCurve& c) const override;
    // Only atEnd and target count for a line; d and L are not used.
    bool LengthenBy(CCurve& c, double d, bool atEnd, double L, double target) const override;
    // Returns the new position of the moved end. A negative ext shortens the line, and x and y are
    // not used.
    std::optional<PathPoint> LengthenToPoint(CCurve& c, double x, double y, bool atEnd, const PathPoint& end,
                                             double angle, double ext) const override;
    void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                            const CPoint2D& rotationCentre) const override;
    void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                         double s) const override;
    void OverlaySpecialPoints(CCurve& c, const PathObj* p) const override;
    // Must stay the opposite of IsOpenPath, which is true for every line, even one whose ends
    // coincide.
    bool IsClosed(CCurve& c, PathObj* p) const override;
    void NodePoints(CCurve& c, CPointList& out) const override;
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;
    bool IsOpenPath(CCurve& c) const override;
    // Returns false and leaves the line alone if it is too short to have a direction.
    bool MoveEndTo(CCurve& c, const CPoint2D& point, bool atEnd) const override;
    int TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    // The index is not used: the guides depend on the point alone.
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
    ProfileTake OpenProfileTake(CCurve& c) const override;
};

// Answers that may add curves to a collection as well as change the one passed in.
class CLineCollectionOps : public CKindCollectionOps {
public:
    // The same rule on initialiser order holds here. The breakable flag belongs with
    // CanBreakAtPoint and BreakBetween, so change them together.
    CLineCollectionOps()
        : CKindCollectionOps({.breakable = true, .drawsInSymbol = true, .geosClass = GeosGeometryClass::Linear})
    {
    }

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    bool OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    bool OffsetThroughPoint(CCurve& c, CQVKCurves& result, const CPoint2D& point) const override;
    int AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool CanBreakAtPoint(CCurve& c) const override;
    // The two positions bound the stretch to be taken out, and the remaining pieces go to the
    // target.
    bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                      const PathParam& p2) const override;
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
    bool PrepareForContour(CCurve& c) const override;
    bool MakeFilletPiece(CCurve& piece, CCurve& source, int segment) const override;
};

// Kept apart from the collection answers because it has another base class, CKindPartsOps.
class CLinePartsOps : public CKindPartsOps {
public:
    bool ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves& out, bool forParts) const override;
    // The approximated flag is the caller's own variable, passed by reference, so a value written
    // here is seen outside.
    bool AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const override;
};
