#pragma once
// The circle kind's home: what a dimension takes from a circle, its quadrant
// points and centre as anchors, a diameter as a linear dimension's definition
// points and the circle for a radial dimension (CircleKindDimension.cpp).

#include "core/model/annotation/KindDimensionOps.h"

class CCircleDimensionOps : public CKindDimensionOps {
public:
    int AnchorCount(CCurve& target, bool ordinate) const override;
    std::optional<CPoint2D> AnchorPoint(CCurve& target, int index, bool ordinate) const override;
    bool LinearDefPoints(CCurve& picked, int segment, const CPoint2D& pick, double& angle, int16_t orientation,
                         CPoint2D& point1, CPoint2D& point2, int& index1, int& index2) const override;
    bool TakesRadialDim(CCurve& target, int segment) const override;
    bool RadialCircle(CCurve& target, int segment, double& radius, CPoint2D& centre) const override;
};
