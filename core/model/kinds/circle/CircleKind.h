/*
 * Declares the circle's answers in three classes, split by what an operation needs: the entity
 * alone, a collection around it, or the machinery that builds parts. None of them declares a field
 * and their methods are const, so a call works on the entity and containers passed to it. The
 * constructors hand fixed traits to the base classes, and the overrides supply the behaviour.
 * Several edits do not leave a circle behind but a polyline, an arc or an ellipse.
 */
#pragma once
// The circle kind: a whole circle about its centre. Its answers to every
// operation that depends on the kind live in this folder: CircleKind.cpp those
// that need only the entity, CircleKindCollection.cpp those that work through a
// collection or build parts, CircleKindDimension.cpp what a dimension takes
// from a circle. The kinds target registers the objects.

#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/parts/KindPartsOps.h"

// Operations that need just the entity. Queries read its path, while edits such as MoveGrip,
// TransformShape and ReverseAt rebuild the CCurve they are given, so path pointers taken before an
// edit should be fetched again.
class CCircleKindOps : public CKindOps {
public:
    // The traits are given by name; those not listed keep the defaults of the base's struct.
    // Designated initializers have to follow the order in which the struct declares its members,
    // so a new trait goes in its matching place.
    CCircleKindOps()
        : CKindOps({.filterBits = KindFilterBit::Circle,
                    .propertyRows = KindPropertyRows::Circle,
                    .textCourse = TextCourse::FullCircle,
                    .dimensionable = true,
                    .patternable = true,
                    .trimmable = true,
                    .gripMoveRebuilds = true})
    {
    }

    // --- what other entities take from the kind
    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    // The copy supplies the circle as it was before the drag, and c receives the result.
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;

    // --- geometry queries and edits
    std::optional<CPoint2D> PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                              double fy) const override;
    // The segment number makes no difference, as a circle has one centre.
    std::optional<CPoint2D> CenterPoint(CCurve& c, int segment) const override;
    int BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    bool ReverseAt(CCurve& c, double x, double y) const override;
    // Changes the entity into a polyline, even though the visible shape stays the same.
    bool SetStartPoint(CCurve& c, double x, double y) const override;
    double Measure(CCurve& c) const override;
    double Area(CCurve& c) const override;
    std::optional<CPoint2D> Centroid(CCurve& c) const override;
    void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                            const CPoint2D& rotationCentre) const override;
    void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                         double s) const override;
    void OverlayGripPoints(CCurve& c, CPointList& out, const PathObj* p) const override;
    void OverlaySpecialPoints(CCurve& c, const PathObj* p) const override;
    std::vector<CFaceContour> FaceContours(CCurve& c) const override;
    bool CanTessellate(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
    void NodePoints(CCurve& c, CPointList& out) const override;
    // Returns a separate clone that the caller owns.
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;
    int TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
    ProfileTake ClosedOutlineTake(CCurve& c) const override;
    const char* TracedElementName(CCurve& c) const override;
};

// Operations that put results into a collection or are called on its behalf. Offsets, splits and
// conversions add new entities and leave the source alone, whereas Transform and ScaleXY rewrite
// the circle itself.
class CCircleCollectionOps : public CKindCollectionOps {
public:
    CCircleCollectionOps()
        : CKindCollectionOps({.breakable = true, .drawsInSymbol = true, .geosClass = GeosGeometryClass::Linear})
    {
    }

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    // The distance is signed and added to the radius: radius 5 with -2 gives 3. It returns false
    // when no circle was added.
    bool OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    bool OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    // The new circle shares the centre and runs through the point, whether that lies inside or
    // outside.
    bool OffsetThroughPoint(CCurve& c, CQVKCurves& result, const CPoint2D& point) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool ConvertToPolylines(CCurve& c, CQVKCurves& target) const override;
    bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                      const PathParam& p2) const override;
    // Produces one arc per position, the last one running back round to the first position.
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
    bool PrepareForContour(CCurve& c) const override;
};

// Feeds circles to the part builder, either as polylines or as edges in the graph.
class CCirclePartsOps : public CKindPartsOps {
public:
    // A true result does not promise that anything was added to w2.
    bool ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves& out, bool forParts) const override;
    bool AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const override;
};
