#pragma once
// What a dimension takes from a region: the vertices and segments of its
// boundaries, the outline's first and then each island's, numbered on across
// them, as anchors and for linear, radial, arc-length and angular dimensions
// (RegionKindDimension.cpp).

#include "core/model/annotation/KindDimensionOps.h"

class CRegionDimensionOps : public CKindDimensionOps {
public:
    int AnchorCount(CCurve& target, bool ordinate) const override;
    std::optional<CPoint2D> AnchorPoint(CCurve& target, int index, bool ordinate) const override;
    bool LinearDefPoints(CCurve& picked, int segment, const CPoint2D& pick, double& angle, int16_t orientation,
                         CPoint2D& point1, CPoint2D& point2, int& index1, int& index2) const override;
    bool TakesRadialDim(CCurve& target, int segment) const override;
    bool RadialCircle(CCurve& target, int segment, double& radius, CPoint2D& centre) const override;
    bool DimSegment(CCurve& e, int i, CSegment& out) const override;
    int DimSegmentCount(CCurve& e) const override;
    bool TakesArcLengthDim(CCurve& e, int i) const override;
    bool TakesAngularDim(CCurve& e, int i, int* isArc, double* direction) const override;
    bool AngularLine(CCurve& e, int i, CPoint2D& start, CPoint2D& end) const override;
    int AngularLineCount(CCurve& e) const override;
    bool OffersAngularLineEnds() const override;
};
