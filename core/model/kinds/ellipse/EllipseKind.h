#pragma once
// The ellipse kind: a whole ellipse about its centre, kept by its record. It
// answers with the elliptical arc what CEllipticKindOps holds (kinds/elliptic);
// its own answers live in this folder: EllipseKind.cpp those that need only
// the entity, EllipseKindCollection.cpp those that work through a collection
// or build parts, EllipseKindDimension.cpp what a dimension takes from an
// ellipse. The kinds target registers the objects.

#include "core/model/kinds/elliptic/EllipticKind.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/parts/KindPartsOps.h"

class CEllipseKindOps : public CEllipticKindOps {
public:
    CEllipseKindOps()
        : CEllipticKindOps({.filterBits = KindFilterBit::Ellipse,
                            .propertyRows = KindPropertyRows::ClosedCurve,
                            .textCourse = TextCourse::DrawnPath,
                            .dimensionable = true,
                            .patternable = true,
                            .trimmable = true,
                            .gripMoveRebuilds = true})
    {
    }

    // --- what other entities take from the kind
    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;

    // --- geometry queries and edits
    std::optional<CPoint2D> Centroid(CCurve& c) const override;
    std::vector<CFaceContour> FaceContours(CCurve& c) const override;
    bool CanTessellate(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    ProfileTake ClosedOutlineTake(CCurve& c) const override;
    const char* TracedElementName(CCurve& c) const override;

protected:
    EllipseValues* EllipseRecord(CCurve& c) const override;
};

class CEllipseCollectionOps : public CKindCollectionOps {
public:
    CEllipseCollectionOps()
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
    bool BreakBetween(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1,
                      const PathParam& p2) const override;
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
    bool PrepareForContour(CCurve& c) const override;
};

class CEllipsePartsOps : public CKindPartsOps {
public:
    bool ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves& out, bool forParts) const override;
    bool AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const override;
};
