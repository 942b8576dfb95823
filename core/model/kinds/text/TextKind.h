#pragma once
// The text kind: a line of text in one style, its letters laid out by TextLayout. Its answers to every operation
// that depends on the kind live in this folder: TextKind.cpp those that need
// only the entity, TextKindCollection.cpp those that work through a
// collection. The kinds target registers both objects.

#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/parts/KindPartsOps.h"

// Texts and attributes: one line of letters in one style. They answer alike
// but for what each reads from its own record: its grips, its width, the move
// of its record and its outline.
class CSingleLineTextKindOps : public CKindOps {
public:
    using CKindOps::CKindOps;

    // --- transforms, grips, pick, snap points and the collection's questions
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    bool HitsShape(CCurve& c, double x, double y, double tol, int* segment, double* param) const override;

    // --- geometry queries and edits
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
};

class CTextKindOps : public CSingleLineTextKindOps {
public:
    CTextKindOps()
        : CSingleLineTextKindOps({.filterBits = KindFilterBit::Texts,
                                  .propertyRows = KindPropertyRows::Text,
                                  .textCourse = TextCourse::OwnPath})
    {
    }

    PathObjPtr RegionOutline(CCurve& c) const override;
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    double Measure(CCurve& c) const override;
};

class CTextCollectionOps : public CKindCollectionOps {
public:
    CTextCollectionOps() : CKindCollectionOps({.offsetsDrawnPath = true}) {}

    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool CanExplode(const CCurve& c) const override;
    int Explode(CCurve& c, CQVKCurves* target, CUndoStep* step, int expectedCount) const override;
    bool ConvertToPolylines(CCurve& c, CQVKCurves& target) const override;
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
};

class CTextPartsOps : public CKindPartsOps {
public:
    bool ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves& out, bool forParts) const override;
};
