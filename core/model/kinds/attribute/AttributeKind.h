#pragma once
// The attribute kind: a named value shown as one line of text, carried by a
// block. Its answers to every operation that depends on the kind live in this
// folder: AttributeKind.cpp those that need only the entity,
// AttributeKindCollection.cpp those that work through a collection. The kinds
// target registers the objects.

#include "core/model/entities/KindOps.h"
#include "core/model/kinds/text/TextKind.h"
#include "core/model/collection/KindCollectionOps.h"

class CAttributeKindOps : public CSingleLineTextKindOps {
public:
    CAttributeKindOps() : CSingleLineTextKindOps({.filterBits = KindFilterBit::Attribute, .offsettable = false}) {}

    PathObjPtr RegionOutline(CCurve& c) const override;
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    double Measure(CCurve& c) const override;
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
