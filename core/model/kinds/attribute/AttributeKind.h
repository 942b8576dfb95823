#pragma once
// The attribute kind: a named value shown as one line of text, carried by a
// block. Its answers to every operation that depends on the kind live in this
// folder: AttributeKind.cpp those that need only the entity,
// AttributeKindCollection.cpp those that work through a collection. The kinds
// target registers the objects.

#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"

class CAttributeKindOps : public CKindOps {
public:
    CAttributeKindOps() : CKindOps({.filterBits = KindFilterBit::Attribute, .offsettable = false}) {}

    // --- what other entities take from the kind
    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    bool HitsShape(CCurve& c, double x, double y, double tol, int* segment, double* param) const override;

    // --- geometry queries and edits
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    double Measure(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
};

class CAttributeCollectionOps : public CKindCollectionOps {
public:
    CAttributeCollectionOps() : CKindCollectionOps({.offsetsDrawnPath = true}) {}

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
};
