#pragma once
// What a dimension takes from a line: its end points and midpoint as
// anchors, its end points as a linear dimension's definition points, and the
// line itself as an angular dimension's side (LineKindDimension.cpp).

#include "core/model/annotation/KindDimensionOps.h"

class CLineDimensionOps : public CKindDimensionOps {
public:
    int AnchorCount(CCurve& target, bool ordinate) const override;
    std::optional<CPoint2D> AnchorPoint(CCurve& target, int index, bool ordinate) const override;
    bool LinearDefPoints(CCurve& picked, int segment, const CPoint2D& pick, double& angle, int16_t orientation,
                         CPoint2D& point1, CPoint2D& point2, int& index1, int& index2) const override;
    bool TakesAngularDim(CCurve& e, int i, int* isArc, double* direction) const override;
    bool AngularLine(CCurve& e, int i, CPoint2D& start, CPoint2D& end) const override;
    int AngularLineCount(CCurve& e) const override;
    bool OffersAngularLineEnds() const override;
};
