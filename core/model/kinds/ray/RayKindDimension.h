#pragma once
// The ray kind's home: what a dimension takes from it, the ray as an angular
// dimension's side; it has no anchors and no numbered lines
// (RayKindDimension.cpp).

#include "core/model/annotation/KindDimensionOps.h"

class CRayDimensionOps : public CKindDimensionOps {
public:
    bool TakesAngularDim(CCurve& e, int i, int* isArc, double* direction) const override;
    bool AngularLine(CCurve& e, int i, CPoint2D& start, CPoint2D& end) const override;
    bool OffersAngularLineEnds() const override;
};
