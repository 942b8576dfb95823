/*
 * Divides the arc's behaviour among three classes, one for each base interface: the entity alone,
 * the entity within a collection, and the building of parts. None of them has data members, and
 * their methods are const and receive the curve as an argument, so one registered object can serve
 * all arcs. The first two pass a fixed set of traits to their base when constructed; the overrides
 * supply what a flag cannot express. An operation not overridden here keeps the behaviour of the
 * base class.
 */
#pragma once
// The arc kind: a circular arc from a start point through a sweep about its
// centre. Its answers to every operation that depends on the kind live in this
// folder: ArcKind.cpp those that need only the entity, ArcKindCollection.cpp
// those that work through a collection or build parts, ArcKindDimension.cpp
// what a dimension takes from an arc. The kinds target registers the objects.

#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/parts/KindPartsOps.h"

// Registered under the Arc code by a template that calls the default constructor, so the class has
// to stay constructible without arguments.
class CArcKindOps : public CKindOps {
public:
    // Designated initialisers must follow the order in which the traits are declared, and a trait
    // not named keeps its default. Flags and overrides belong together: trimmable goes with TrimAt
    // and patternable with BuildPatternRuns, so change them as a pair.
    CArcKindOps()
        : CKindOps({.filterBits = KindFilterBit::Arc,
                    .propertyRows = KindPropertyRows::OpenCurve,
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
    // The copy holds the arc that the move is measured from, and c is restored from it when the
    // moved points make no arc, so it must not be the same object as c.
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;

    // --- geometry queries and edits
    std::optional<double> EndDirection(CCurve& c) const override;
    std::optional<CPoint2D> CenterPoint(CCurve& c, int segment) const override;
    int BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    void ReverseDirection(CCurve& c) const override;
    bool ReverseAt(CCurve& c, double x, double y) const override;
    bool SetStartPoint(CCurve& c, double x, double y) const override;
    double Area(CCurve& c) const override;
    bool CanLengthen(CCurve& c) const override;
    // The definition uses only L and target, whose ratio scales the sweep; d is ignored for arcs.
    bool LengthenBy(CCurve& c, double d, bool atEnd, double L, double target) const override;
    std::optional<PathPoint> LengthenToPoint(CCurve& c, double x, double y, bool atEnd, const PathPoint& end,
                                             double angle, double ext) const override;
    void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                            const CPoint2D& rotationCentre) const override;
    void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                         double s) const override;
    void OverlaySpecialPoints(CCurve& c, const PathObj* p) const override;
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;
    bool IsOpenPath(CCurve& c) const override;
    // On false the curve has not been changed.
    bool MoveEndTo(CCurve& c, const CPoint2D& point, bool atEnd) const override;
    int TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
    ProfileTake OpenProfileTake(CCurve& c) const override;
    const char* TracedElementName(CCurve& c) const override;
};

// Holds the operations that can need more than the arc itself, such as a target collection for
// resulting curves or an undo step.
class CArcCollectionOps : public CKindCollectionOps {
public:
    // The same rules for trait initialisers apply as above. The geometry class is linear because
    // an arc is an open curve and not a surface, even though CArcKindOps answers Area.
    CArcCollectionOps()
        : CKindCollectionOps({.offsetsDrawnPath = true,
                              .breakable = true,
                              .drawsInSymbol = true,
                              .geosClass = GeosGeometryClass::Linear})
    {
    }

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    // Unequal factors turn a circle into an ellipse, which one radius cannot describe: radius 1
    // scaled by sx = 2 and sy = 1 has half-axes 2 and 1.
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    int AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                      const PathParam& p2) const override;
    bool PrepareForContour(CCurve& c) const override;
    bool MakeFilletPiece(CCurve& piece, CCurve& source, int segment) const override;
};

// Declares no constructor, so it passes no traits to its base, unlike the two classes above.
class CArcPartsOps : public CKindPartsOps {
public:
    bool ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves& out, bool forParts) const override;
    // Reports in two ways: the return value, and the approximated flag, which the caller owns and
    // passes by reference.
    bool AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const override;
};
