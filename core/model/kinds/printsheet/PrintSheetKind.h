#pragma once
// The print sheet kind: a named paper area placed on the drawing at a scale,
// its frame showing where the printed area lies. Its answers to every operation that depends on the kind
// live in this folder: PrintSheetKind.cpp those that need only the entity,
// PrintSheetKindCollection.cpp those that work through a collection. The
// record is in the drawing layer (CPrintSheet.h). The kinds target registers
// the objects.

#include "core/model/entities/KindOps.h"
#include "core/model/collection/KindCollectionOps.h"

class CPrintSheetKindOps : public CKindOps {
public:
    CPrintSheetKindOps() : CKindOps({.filterBits = KindFilterBit::PrintSheet}) {}

    // --- transforms, grips, pick, snap points and the collection's questions
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void RefreshInCollection(CQVKCurves& collection, const CDrawContext* context) const override;
    void RefreshBeforeOverlay(CCurve& c, CQVKCurves& collection, CDrawContext& dc) const override;

    // --- geometry queries and edits
    void MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const override;
    double Measure(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;

    // --- snaps, guides, boxes and what other layers show
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
};

class CPrintSheetCollectionOps : public CKindCollectionOps {
public:
    bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                          bool select) const override;
};
