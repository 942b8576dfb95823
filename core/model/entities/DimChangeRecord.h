#pragma once
// What a collection-wide operation did to the entities an associated entity
// (a dimension) is tied to, handed to it so that it follows them.

#include "core/geometry/CPoint2D.h"

#include <cstdint>

enum class DimChangeCode : int32_t {
    Edited = 0,
    Mirror = 29,
    Move = 64,
    Rotate = 65,
    Scale = 66,
};

struct CDimChangeRecord {
    DimChangeCode code = DimChangeCode::Edited;
    double dx = 0.0;
    double dy = 0.0;
    CPoint2D centre;
    CPoint2D mirror1;
    CPoint2D mirror2;
    double value = 0.0;  // angle (rotate) or factor (scale)
};
