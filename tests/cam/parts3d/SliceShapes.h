#pragma once
// Section regions of slices that the cutting tests build again and again.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "tests/core/model/EntityShapes.h"

#include <gtest/gtest.h>

namespace slice_test {

// A rectangle region from (x0, y0) to (x1, y1), counter-clockwise.
inline void AddRect(CQVKCurves& list, double x0, double y0, double x1, double y1)
{
    auto polyline = entity_test::Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
    CCurve* region = list.AddNewCurve(nullptr);
    ASSERT_EQ(MakeRegion(*region, *polyline, true, false, false), 1);
}

// A square region of side s centred on (cx, cy).
inline void AddCentredSquare(CQVKCurves& list, double s, double cx = 0.0, double cy = 0.0)
{
    AddRect(list, cx - s / 2.0, cy - s / 2.0, cx + s / 2.0, cy + s / 2.0);
}

inline double TotalArea(CQVKCurves& list)
{
    double area = 0.0;
    for (int i = 0; i < list.GetSize(); ++i)
        area += GetArea(*list.GetAt(i));
    return area;
}

}  // namespace slice_test
