// Extents of curve entities come from their geometry: they hold the curve,
// stand within tolerance of it, and leave no polyline behind.

#include "core/geometry/CPointList.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CurveBoxes.h"
#include "core/model/entities/EntityGeometryOps.h"

#include "tests/core/model/ModelTestHelpers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;
// The fine flattening the extents are compared with, and how close they stand.
constexpr double kFineChord = 1e-9;
constexpr double kNear = 1e-6;

struct Box {
    double xmin = HUGE_VAL, ymin = HUGE_VAL, xmax = -HUGE_VAL, ymax = -HUGE_VAL;
    void Add(double x, double y)
    {
        xmin = std::min(xmin, x);
        ymin = std::min(ymin, y);
        xmax = std::max(xmax, x);
        ymax = std::max(ymax, y);
    }
};

// The box of a polyline (its arcs' extremes included).
Box VerticesOf(PathObj* p)
{
    Box b;
    EXPECT_GT(path_vertex_count(p), 1);
    if (const PathBox* box = p ? path_update_box(p) : nullptr) {
        b.Add(box->xmin, box->ymin);
        b.Add(box->xmax, box->ymax);
    }
    return b;
}

// The elliptical arc point by point, a million steps over its range.
Box SampledEllipse(double cx, double cy, double a, double b, double rot, double t0, double t1)
{
    Box box;
    constexpr int kSteps = 1000000;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = t0 + (t1 - t0) * i / kSteps;
        const double x = a * std::cos(t), y = b * std::sin(t);
        box.Add(cx + x * std::cos(rot) - y * std::sin(rot), cy + x * std::sin(rot) + y * std::cos(rot));
    }
    return box;
}

CPointList Points(std::initializer_list<CPoint2D> pts)
{
    CPointList list;
    for (const CPoint2D& p : pts)
        list.AddPoint(p.x, p.y);
    return list;
}

class CurveExtents : public ::testing::Test {
protected:
    double savedLength = LengthTolerance;
    void SetUp() override { LengthTolerance = 0.0; }
    void TearDown() override { LengthTolerance = savedLength; }
};

}  // namespace

// The extents of each curve kind equal the box of a fine flattening within
// tolerance and hold all of it; asking for them builds no derived polyline.
TEST_F(CurveExtents, CurvesBoxedFromTheirGeometry)
{
    struct Case {
        const char* name;
        std::function<void(CCurve&)> make;
        // The box of a fine flattening of the curve.
        std::function<Box(CCurve&)> fine;
    } cases[] = {
        {"ellipse", [](CCurve& c) { c.MakeEllipse(3, -2, 5, 2, 0.3); },
         [](CCurve&) { return SampledEllipse(3, -2, 5, 2, 0.3, 0, 2 * kPi); }},
        {"axis-parallel ellipse", [](CCurve& c) { c.MakeEllipse(0, 0, 4, 1, 0); },
         [](CCurve&) { return SampledEllipse(0, 0, 4, 1, 0, 0, 2 * kPi); }},
        {"rotated elliptical arc", [](CCurve& c) { c.MakeEllipticalArc(10, 20, 7, 3, 1.1, 0.4, 2.5, true, true); },
         [](CCurve& c) {
             const CEllipticalArcData* d = c.GetEllipticalArcData();
             return SampledEllipse(10, 20, 7, 3, 1.1, d->startAngle, d->endAngle);
         }},
        {"elliptical arc across the start angle",
         [](CCurve& c) { c.MakeEllipticalArc(0, 0, 6, 2, -0.7, 5.5, 1.0, true, true); },
         [](CCurve& c) {
             const CEllipticalArcData* d = c.GetEllipticalArcData();
             return SampledEllipse(0, 0, 6, 2, -0.7, d->startAngle, d->endAngle);
         }},
        {"open spline",
         [](CCurve& c) {
             CPointList pts = Points({{0, 0}, {3, 5}, {6, -4}, {9, 6}, {12, 0}});
             c.MakeSplineThroughPoints(&pts);
         },
         [](CCurve& c) {
             PathObjPtr flat(PathToPolylinePath(c.GetPath(1), kFineChord));
             return VerticesOf(flat.get());
         }},
        {"closed spline",
         [](CCurve& c) {
             CPointList pts = Points({{0, 0}, {4, 1}, {5, 5}, {1, 4}});
             c.MakeClosedSpline(&pts);
         },
         [](CCurve& c) {
             PathObjPtr flat(PathToPolylinePath(c.GetPath(1), kFineChord));
             return VerticesOf(flat.get());
         }},
        {"smart shape", [](CCurve& c) { c.MakeSmartShapeRect(CPoint2D(1, 2), 20, 10, 0, 3, 2); },
         [](CCurve& c) {
             PathObjPtr outline(c.BuildSmartShapePath());
             return VerticesOf(outline.get());
         }},
        {"skewed smart shape",
         [](CCurve& c) {
             CSmartShapeData shape;
             for (const CPoint2D& p : {CPoint2D(0, 0), CPoint2D(20, 3), CPoint2D(24, 14), CPoint2D(2, 10)})
                 shape.corners.AddPoint(p.x, p.y);
             shape.cornerDx = {3, 3, 4, 2};
             shape.cornerDy = {2, 3, 2, 3};
             c.SetSmartShape(shape);
         },
         [](CCurve& c) {
             PathObjPtr outline(c.BuildSmartShapePath());
             return VerticesOf(outline.get());
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CCurve c(1);
        k.make(c);
        const CRect2D e = c.GetExtents();
        EXPECT_EQ(c.GetPath(2), nullptr);
        const Box fine = k.fine(c);
        // The smart shape's own outline is flattened at the length tolerance:
        // its vertices lie on the curve, its box within that tolerance of it.
        const double near = kNear + (c.kind == CurveKind::SmartShape ? ModelLengthTolerance() : 0.0);
        EXPECT_NEAR(e.left, fine.xmin, near);
        EXPECT_NEAR(e.right, fine.xmax, near);
        EXPECT_NEAR(e.bottom, fine.ymin, near);
        EXPECT_NEAR(e.top, fine.ymax, near);
        EXPECT_LE(e.left, fine.xmin);
        EXPECT_GE(e.right, fine.xmax);
        EXPECT_LE(e.bottom, fine.ymin);
        EXPECT_GE(e.top, fine.ymax);
    }
}

// Saving a drawing of many curves builds no polyline for any of them: the
// save asks for the drawing's extents, which come from the geometry.
TEST_F(CurveExtents, SavingCurvesKeepsNoPolylines)
{
    SetTempFolder(TestHome() / "Temp");
    constexpr int kCount = 10000;
    CCadDrawing d;
    d.Attach("", nullptr);
    for (int i = 0; i < kCount; ++i) {
        CCurve* c = d.curves->AddNewCurve(nullptr);
        const double x = (i % 100) * 10.0, y = (i / 100) * 10.0;
        switch (i % 4) {
        case 0: c->MakeEllipse(x, y, 4, 2, 0.01 * i); break;
        case 1: c->MakeEllipticalArc(x, y, 4, 2, 0.01 * i, 0.2, 4.0, true, true); break;
        case 2: {
            CPointList pts = Points({{x, y}, {x + 2, y + 3}, {x + 4, y - 1}, {x + 6, y + 2}});
            c->MakeSplineThroughPoints(&pts);
            break;
        }
        default: c->MakeSmartShapeRect(CPoint2D(x, y), 8, 6, 0, 1, 1); break;
        }
    }
    d.PushUndo();
    const auto path = TestHome() / "curves.vk1";
    ASSERT_TRUE(d.SaveFile(path.string(), false));
    int kept = 0;
    for (int i = 0; i < d.curves->GetSize(); ++i)
        kept += d.curves->GetAt(i)->GetPath(2) != nullptr ? 1 : 0;
    EXPECT_EQ(kept, 0);
    // What was saved opens with the same extents.
    CCadDrawing r;
    r.Attach("", nullptr);
    ASSERT_EQ(r.ReadFile(path.string(), false), 1);
    const CRect2D saved = d.curves->GetExtents(false), read = r.curves->GetExtents(false);
    EXPECT_NEAR(read.left, saved.left, kNear);
    EXPECT_NEAR(read.right, saved.right, kNear);
    EXPECT_NEAR(read.bottom, saved.bottom, kNear);
    EXPECT_NEAR(read.top, saved.top, kNear);
}

namespace {
// A smart shape's extents as they were taken with its outline built first as
// its main path: the box of the corner curves when the outline builds, else
// none.
CRect2D ExtentsThroughTheOutline(const CCurve& c)
{
    const PathObjPtr outline(c.BuildSmartShapePath());
    if (!outline)
        return CRect2D();
    PathBox box = outline->box;
    if (!SmartShapeTightBox(c, &box))
        box = outline->box;
    return CRect2D(box.xmin, box.ymax, box.xmax, box.ymin);
}

// The vertex count and a hash of the vertices' bytes of a polyline, one line
// of the outlines fixture.
std::string VerticesDigest(const PathObj* p)
{
    const PathPolyBody* body = p ? path_poly_body_of(p) : nullptr;
    if (!body)
        return "none\n";
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    const auto* bytes = reinterpret_cast<const unsigned char*>(body->vertices);
    for (std::size_t i = 0; i < static_cast<std::size_t>(body->count) * sizeof(PathVertex); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return std::to_string(body->count) + " " + std::to_string(hash) + "\n";
}

std::filesystem::path OutlinesFixturePath()
{
    return TestDataFolder() / "model" / "smart_shape_outlines.txt";
}

void ExpectSameRect(const CRect2D& a, const CRect2D& b)
{
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.bottom, b.bottom);
}
}  // namespace

// Smart shapes of every kind answer the very extents they answered with their
// outline built, without building it; the outline made later has the very
// vertices it always had, in one block whose room was taken once, for the
// vertices it holds and the few the sides and corners share.
TEST_F(CurveExtents, SmartShapesAnswerTheirExtentsWithoutTheirOutline)
{
    // The points where a side meets a corner, each counted for both and
    // placed once.
    constexpr int kSharedPoints = 8;
    CQVKCurves shapes;
    const int n = model_test::AppendSmartShapesOfEveryKind(shapes);
    ASSERT_EQ(n, shapes.GetSize());
    std::string digests;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE("shape " + std::to_string(i));
        CCurve& c = *shapes.GetAt(i);
        const CRect2D expected = ExtentsThroughTheOutline(c);
        ExpectSameRect(c.GetExtents(), expected);
        EXPECT_EQ(c.path.Peek(), nullptr);
        // With the outline built, the same box.
        const PathObj* outline = c.GetPath();
        EXPECT_EQ(outline != nullptr, !expected.IsEmpty());
        ExpectSameRect(c.GetExtents(), expected);
        digests += VerticesDigest(outline);
        if (!outline)
            continue;
        const PathPolyBody* body = path_poly_body_of(outline);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->more, nullptr);
        EXPECT_LE(body->count, body->capacity);
        EXPECT_LE(body->capacity, body->count + kSharedPoints);
    }
    if (std::getenv("OMBRIX_WRITE_FIXTURES"))
        std::ofstream(OutlinesFixturePath(), std::ios::binary) << digests;
    EXPECT_EQ(digests, ReadBytes(OutlinesFixturePath()));
    // A collection of them takes its extents without an outline either, and
    // they are those of the shapes whose outlines are built now.
    CQVKCurves again;
    model_test::AppendSmartShapesOfEveryKind(again);
    shapes.RecalcExtents(false);
    ExpectSameRect(again.GetExtents(false), shapes.GetExtents(false));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(again.GetAt(i)->path.Peek(), nullptr) << i;
}
