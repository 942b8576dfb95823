#pragma once
// The ray kind: a straight line from its first point through its second and
// on past it. It answers as the unbounded lines do to what needs only the
// entity; RayKindCollection.cpp holds its answers through a collection,
// RayKindDimension.cpp what a dimension takes from it. The kinds target
// registers the objects.

#include "core/model/collection/KindCollectionOps.h"
#include "core/model/kinds/unboundedline/UnboundedLineKind.h"

class CRayKindOps : public CUnboundedLineKindOps {
public:
    CRayKindOps() : CUnboundedLineKindOps({.filterBits = KindFilterBit::Ray, .gripMoveRebuilds = true}) {}
};

class CRayCollectionOps : public CKindCollectionOps {
public:
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    bool OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    bool OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const override;
    int AddExtendedTrimBoundary(CCurve& c, CQVKCurves& boundaries, double e) const override;
};
