#pragma once
// The smart shape kind: a closed outline drawn from its four corners and how
// each corner is shaped, kept in its record. Its answers to every
// operation that depends on the kind live in this folder: SmartShapeKind.cpp
// those that need only the entity, SmartShapeKindCollection.cpp those that
// work through a collection and the part builder. The kinds target registers
// the objects.

#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/parts/KindPartsOps.h"

class CSmartShapeKindOps : public CKindOps {
public:
    CSmartShapeKindOps()
        : CKindOps({.filterBits = KindFilterBit::SmartShape,
                    .propertyRows = KindPropertyRows::ClosedCurve,
                    .textCourse = TextCourse::DrawnPath,
                    .patternable = true,
                    .trimmable = true})
    {
    }

    // --- what other entities take from the kind
    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;

    // --- geometry queries and edits
    std::optional<CPoint2D> PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                              double fy) const override;
    int BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    double Area(CCurve& c) const override;
    std::optional<CPoint2D> Centroid(CCurve& c) const override;
    void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                            const CPoint2D& rotationCentre) const override;
    void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                         double s) const override;
    std::vector<CFaceContour> FaceContours(CCurve& c) const override;
    bool CanTessellate(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<PathBox> GeometryBox(CCurve& c) const override;
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    ProfileTake ClosedOutlineTake(CCurve& c) const override;
};

class CSmartShapeCollectionOps : public CKindCollectionOps {
public:
    CSmartShapeCollectionOps()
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
};

class CSmartShapePartsOps : public CKindPartsOps {
public:
    bool ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves& out, bool forParts) const override;
    bool AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const override;
};
