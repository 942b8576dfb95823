#pragma once
// The construction line kind: a straight line through two points, running on
// past both. It answers as the unbounded lines do to what needs only the
// entity; ConstructionLineKindCollection.cpp holds its answers through a
// collection, ConstructionLineKindDimension.cpp what a dimension takes from it.
// The kinds target registers the objects.

#include "core/model/collection/KindCollectionOps.h"
#include "core/model/kinds/unboundedline/UnboundedLineKind.h"

class CConstructionLineKindOps : public CUnboundedLineKindOps {
public:
    CConstructionLineKindOps()
        : CUnboundedLineKindOps({.filterBits = KindFilterBit::ConstructionLine, .gripMoveRebuilds = true})
    {
    }
};

class CConstructionLineCollectionOps : public CKindCollectionOps {
public:
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    bool OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
};
