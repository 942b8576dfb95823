#pragma once
// Faces of tapered parts that the tests build again and again.

#include "cam/parts3d/CTaperedPart.h"

#include "core/model/entities/CRegion.h"
#include "tests/core/model/EntityShapes.h"

#include <gtest/gtest.h>

#include <memory>

namespace parts3d_test {

// A rectangle face w x h with its lower left corner at (x, y), counter-clockwise.
inline void MakeRectFace(CCurve& face, double x, double y, double w, double h)
{
    auto polyline = entity_test::Polyline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
    ASSERT_EQ(MakeRegion(face, *polyline, true, false, false), 1);
}

// A square face of side s with its lower left corner at (x, y).
inline void MakeSquareFace(CCurve& face, double x, double y, double s)
{
    auto polyline = entity_test::Square(x, y, s);
    ASSERT_EQ(MakeRegion(face, *polyline, true, false, false), 1);
}

inline void AddSquareIsland(CCurve& face, double x, double y, double s)
{
    auto hole = entity_test::Square(x, y, s);
    ASSERT_EQ(AddIsland(face, *hole, true, false, false), 1);
}

}  // namespace parts3d_test
