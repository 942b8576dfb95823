// Trace all: the set pixels are visited column by column, each column top
// down, so the shapes come out in the order of their leftmost pixel (the
// upper first within a column); an ellipse, a circle and a rectangle each
// become their own kind.

#include "TraceFixtures.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "raster/trace/CAutotracer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kDpi = 254.0;

std::vector<int16_t> TracedKinds(const CTraceImage& image, int& added)
{
    auto drawing = tracefix::DrawingWithRaster(image, kDpi);
    CAutotracer engine(TestHome() / "settings.ini");
    engine.SetSource(drawing.get());
    engine.enhanceMode = EnhanceMode::Borders;
    EXPECT_TRUE(engine.ResetResultDrawing());
    EXPECT_TRUE(engine.PreprocessAll());
    added = engine.TraceAll();
    std::vector<int16_t> kinds;
    CQVKCurves& result = *engine.Result()->GetCurves();
    for (int i = 0; i < result.GetSize(); ++i)
        kinds.push_back(result.GetAt(i)->GetKind());
    return kinds;
}

}  // namespace

TEST(TraceAll, ShapesComeOutByTheirLeftmostColumnThenTopDown)
{
    // A disc on the left; an ellipse above and a rectangle below whose left
    // edges share a column, or with the rectangle one column further left.
    const struct {
        const char* name;
        double rectangleLeft;
        std::vector<int16_t> kinds;
    } cases[] = {
        {"same column: the ellipse above first", 170.0, {CurveKind::Circle, CurveKind::Ellipse, CurveKind::Polyline}},
        {"rectangle a column further left first", 169.0, {CurveKind::Circle, CurveKind::Polyline, CurveKind::Ellipse}},
    };
    for (const auto& c : cases) {
        const CTraceImage image = tracefix::FromShape(600, 400, [&c](double x, double y) {
            const bool disc = std::hypot(x - 60.0, y - 200.0) < 40.0;
            const bool ellipse = std::pow((x - 250.0) / 80.0, 2) + std::pow((y - 100.0) / 40.0, 2) < 1.0;
            const bool rectangle = x >= c.rectangleLeft && x <= 330.0 && y >= 250.0 && y <= 350.0;
            return disc || ellipse || rectangle;
        });
        int added = 0;
        EXPECT_EQ(TracedKinds(image, added), c.kinds) << c.name;
        EXPECT_EQ(added, 3) << c.name;
    }
}

TEST(TraceAll, NothingInsideTheOuterFrameOfPixels)
{
    // Set pixels only on the image's outermost rows and columns, and images
    // too narrow to have an inner area, trace nothing.
    CTraceImage frame = tracefix::Blank(40, 30);
    for (int32_t c = 0; c < 40; ++c) {
        tracefix::SetPixel(frame, c, 0, true);
        tracefix::SetPixel(frame, c, 29, true);
    }
    for (int32_t r = 0; r < 30; ++r) {
        tracefix::SetPixel(frame, 0, r, true);
        tracefix::SetPixel(frame, 39, r, true);
    }
    CTraceImage narrow = tracefix::Blank(2, 30);
    for (int32_t r = 0; r < 30; ++r)
        tracefix::SetPixel(narrow, 1, r, true);
    for (const CTraceImage* image : {&frame, &narrow}) {
        int added = -1;
        EXPECT_TRUE(TracedKinds(*image, added).empty());
        EXPECT_EQ(added, 0);
    }
}

TEST(TraceAll, EllipseFitHoldsToItsAllowance)
{
    // Points on an ellipse (half axes 4 and 2 about (5, 3)), one of them moved
    // off it along its normal by a share of the allowance (1.5 tolerances).
    auto drawing = tracefix::DrawingWithRaster(tracefix::Blank(100, 50), kDpi);
    CAutotracer engine(TestHome() / "settings.ini");
    engine.SetSource(drawing.get());
    ASSERT_TRUE(engine.ResetResultDrawing());
    const double t = engine.TraceTolerance();
    const double allowance = 1.5 * t * engine.params.UseEllipsesTollFactor;
    const struct {
        double share;  // of the allowance, outwards
        bool fits;
    } cases[] = {{0.0, true}, {0.95, true}, {-0.95, true}, {1.05, false}, {-1.05, false}, {3.0, false}};
    for (const auto& c : cases) {
        CPointList d;
        for (int i = 0; i <= 60; ++i) {
            const double q = i * 2 * M_PI / 60;
            double x = 4 * std::cos(q), y = 2 * std::sin(q);
            if (i == 7) {
                const double nx = 2 * std::cos(q), ny = 4 * std::sin(q), n = std::hypot(nx, ny);
                x += nx / n * c.share * allowance;
                y += ny / n * c.share * allowance;
            }
            d.AddPoint(5 + x, 3 + y);
        }
        const int before = engine.Result()->GetCurves()->GetSize();
        EXPECT_EQ(engine.FitEllipse(d, t), c.fits) << c.share;
        ASSERT_EQ(engine.Result()->GetCurves()->GetSize(), before + (c.fits ? 1 : 0)) << c.share;
        if (c.fits) {
            CCurve* e = engine.Result()->GetCurves()->GetAt(before);
            EXPECT_EQ(e->GetKind(), CurveKind::Ellipse);
            const CRect2D box = e->GetExtents();
            EXPECT_NEAR(box.left, 1.0, 1e-6);
            EXPECT_NEAR(box.right, 9.0, 1e-6);
            EXPECT_NEAR(box.bottom, 1.0, 1e-6);
            EXPECT_NEAR(box.top, 5.0, 1e-6);
        }
    }
}
