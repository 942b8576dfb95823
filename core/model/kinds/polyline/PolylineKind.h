/*
 * Declares three sets of polyline operations, split by what they need to work on: the entity
 * alone, a collection with its undo step, or parts building. None of them has fields, and the
 * methods are const and receive the entity as an argument, so one object can serve any number of
 * polylines and changes land in the entity passed in. Fixed facts about the kind go to the base
 * constructors, while answers that depend on the particular curve, such as open or closed, are
 * virtual methods.
 */
#pragma once
// The polyline kind: straight and arc segments through a list of vertices,
// open or closed. Its answers to every operation that depends on the kind live
// in this folder: PolylineKind.cpp those that need only the entity,
// PolylineKindCollection.cpp those that work through a collection or build
// parts, PolylineKindDimension.cpp what a dimension takes from a polyline. The
// kinds target registers the objects.

#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/parts/KindPartsOps.h"

// Queries and edits on a single entity. Edits replace the entity's path, so path pointers held by
// a caller should be fetched again afterwards.
class CPolylineKindOps : public CKindOps {
public:
    // Traits left out keep the defaults of the base's structure. Designated initialisers have to
    // follow the order in which the members are declared, so a new trait cannot be put just
    // anywhere.
    CPolylineKindOps()
        : CKindOps({.filterBits = KindFilterBit::Polyline,
                    .propertyRows = KindPropertyRows::Polyline,
                    .textCourse = TextCourse::OwnPath,
                    .dimensionable = true,
                    .patternable = true,
                    .trimmable = true,
                    .selectableVertices = true})
    {
    }

    // --- what other entities take from the kind
    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    // The second curve is not used for a polyline; the move is worked out on the first.
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;

    // --- geometry queries and edits
    bool InsertVertexNear(CCurve& c, const CPoint2D& point) const override;
    // Ask this before RemoveVertexAt, which checks the path's kind and the index but not how many
    // segments would remain.
    bool CanRemoveVertex(CCurve& c) const override;
    bool RemoveVertexAt(CCurve& c, int i) const override;
    std::optional<double> EndDirection(CCurve& c) const override;
    std::optional<CPoint2D> CenterPoint(CCurve& c, int segment) const override;
    int BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    void ReverseDirection(CCurve& c) const override;
    bool ReverseAt(CCurve& c, double x, double y) const override;
    bool SetStartPoint(CCurve& c, double x, double y) const override;
    double Area(CCurve& c) const override;
    std::optional<CPoint2D> Centroid(CCurve& c) const override;
    // True for open polylines. LengthenBy does not test this itself, so callers need to ask first.
    bool CanLengthen(CCurve& c) const override;
    // A positive d extends the chosen end; zero or less trims it. L is ignored, and target counts
    // only when the end is shortened, as the distance from the start at which to cut.
    bool LengthenBy(CCurve& c, double d, bool atEnd, double L, double target) const override;
    std::optional<PathPoint> LengthenToPoint(CCurve& c, double x, double y, bool atEnd, const PathPoint& end,
                                             double angle, double ext) const override;
    void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                            const CPoint2D& rotationCentre) const override;
    void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                         double s) const override;
    // Adds the segment middles to the entity's own grip points, not to a list supplied by the
    // caller.
    void OverlaySpecialPoints(CCurve& c, const PathObj* p) const override;
    std::vector<CFaceContour> FaceContours(CCurve& c) const override;
    bool CanTessellate(CCurve& c) const override;
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;
    bool IsOpenPath(CCurve& c) const override;
    // A false result can mean a failed trim, an end segment too short to have a direction, or a
    // path that could not be built.
    bool MoveEndTo(CCurve& c, const CPoint2D& point, bool atEnd) const override;
    int TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
    ProfileTake OpenProfileTake(CCurve& c) const override;
    ProfileTake ClosedOutlineTake(CCurve& c) const override;
    // Returns a string literal, so the caller must not free it.
    const char* TracedElementName(CCurve& c) const override;
};

// Operations that may add entities to a collection or record undo steps, which is why many take a
// target or a step besides the curve.
class CPolylineCollectionOps : public CKindCollectionOps {
public:
    // These traits are fixed for the kind; questions that need the particular curve, such as
    // CanExplode, are methods instead.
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
    // Takes the curve as const, unlike most methods here, so asking cannot modify it.
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool ConvertToPolylines(CCurve& c, CQVKCurves& target) const override;
    bool CanBreakAtPoint(CCurve& c) const override;
    bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                      const PathParam& p2) const override;
    bool PrepareForContour(CCurve& c) const override;
    bool MakeFilletPiece(CCurve& piece, CCurve& source, int segment) const override;
};

// Parts building is kept apart from the other two sets; it has no traits to pass, so the implicit
// constructor will do.
class CPolylinePartsOps : public CKindPartsOps {
public:
    bool ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves& out, bool forParts) const override;
    // The reference argument lets the call report an approximation separately from its own bool
    // result.
    bool AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const override;
};
