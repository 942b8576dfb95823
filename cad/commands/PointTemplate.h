#pragma once
// The view's point template: the form of the points that POINT, MPOINT,
// DIVIDE and MEASURE make (display mode and word, size, label), whether the
// points are turned, and the rotation they take.

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <string>

class CCurve;

class PointTemplate {
public:
    int32_t pointStyle = 0;  // 1: points are turned by the point rotation
    int32_t pointDisplayMode = 0;
    int32_t pointDisplayWord = 0;
    double pointSize = 1.0;
    std::string pointLabel;
    double pointRotation = 0.0;  // radians

    // entity becomes a point of the template at at, turned by rotation (radians).
    void MakePoint(CCurve& entity, const CPoint2D& at, double rotation) const;
};
