// The annotation layer of the model linked alone, without the kinds' answers
// above it: a linear dimension lays itself out and measures what it is given.

#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/entities/CCurve.h"
#include "tests/core/model/DimensionTestSupport.h"

#include <gtest/gtest.h>

TEST(AnnotationLayer, ALinearDimensionMeasuresItsPoints)
{
    struct Case {
        const char* name;
        int16_t orientation;
        double measure;
    };
    const Case cases[] = {
        {"aligned", LinearOrientation::Aligned, 5.0},
        {"horizontal", LinearOrientation::Horizontal, 3.0},
        {"vertical", LinearOrientation::Vertical, 4.0},
    };
    dim_test::ExactFontsScope fonts;
    const CDimensionStyle style = dim_test::RoundStyle();
    for (const Case& k : cases) {
        CCurve dim(1);
        LinearDimParams p;
        p.DefPoint1 = CPoint2D(0, 0);
        p.DefPoint2 = CPoint2D(3, 4);
        p.LinePoint = CPoint2D(-5, 10);
        p.Orientation = k.orientation;
        p.Style = &style;
        MakeLinearDimensionFull(dim, p);
        EXPECT_EQ(dim.GetKind(), CurveKind::LinearDim) << k.name;
        bool angular = true;
        EXPECT_NEAR(GetDimensionMeasurement(dim, angular), k.measure, 1e-9) << k.name;
        EXPECT_FALSE(angular) << k.name;
    }
}
