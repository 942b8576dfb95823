#pragma once
// The elliptical arc kind's home: what a dimension takes from an elliptical
// arc, its end points and centre as anchors and its end points as a linear
// dimension's definition points (EllipticalArcKindDimension.cpp).

#include "core/model/annotation/KindDimensionOps.h"

class CEllipticalArcDimensionOps : public CKindDimensionOps {
public:
    int AnchorCount(CCurve& target, bool ordinate) const override;
    std::optional<CPoint2D> AnchorPoint(CCurve& target, int index, bool ordinate) const override;
    bool LinearDefPoints(CCurve& picked, int segment, const CPoint2D& pick, double& angle, int16_t orientation,
                         CPoint2D& point1, CPoint2D& point2, int& index1, int& index2) const override;
};
