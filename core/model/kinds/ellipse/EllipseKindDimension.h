#pragma once
// The ellipse kind's home: what a dimension takes from an ellipse, its
// quadrant points and centre as anchors (EllipseKindDimension.cpp).

#include "core/model/annotation/KindDimensionOps.h"

class CEllipseDimensionOps : public CKindDimensionOps {
public:
    int AnchorCount(CCurve& target, bool ordinate) const override;
    std::optional<CPoint2D> AnchorPoint(CCurve& target, int index, bool ordinate) const override;
};
