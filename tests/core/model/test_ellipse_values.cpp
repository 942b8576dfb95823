// Ellipses and elliptical arcs keep the values they were made of: their paths
// (rational splines) give centre, axes and rotation back only to a rounding
// step, so what is stored must be those values, or a drawing moves a little
// at every save and reload.

#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

struct Shape {
    const char* name;
    bool arc;
    EllipseValues e;
    double start = 0.0;  // parametric angles of an arc
    double end = 0.0;
};

// Values chosen so that a path made of them gives them back only to a
// rounding step (thirds, sevenths, far-out centres, turned axes).
const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = {
        {"ellipse turned a little", false, {CPoint2D(3.0, 1.0), 4.0, 2.0, 0.25}},
        {"ellipse of thirds and sevenths", false, {CPoint2D(1.0 / 3.0, 2.0 / 7.0), 1e-3 / 3.0, 5.0 / 7.0, 1.1}},
        {"ellipse that is a circle", false, {CPoint2D(-7.1, 0.3), 2.5, 2.5, 0.4}},
        {"ellipse far out", false, {CPoint2D(1e9 + 0.1, -3e8 - 1.0 / 3.0), 12345.678, 0.01, -2.9}},
        {"ellipse with a negative axis", false, {CPoint2D(0.1, 0.2), -3.0, 2.0, 0.7}},
        {"small ellipse", false, {CPoint2D(1e-3, 2e-3), 3e-6, 2e-6, 0.3}},
        {"elliptical arc", true, {CPoint2D(-12.5, 7.75), 10.1, 3.3, -2.7}, 0.3, 5.9},
        {"elliptical arc over angle 0", true, {CPoint2D(2.0 / 3.0, -1.0 / 9.0), 6.0, 1.0 / 3.0, 2.2}, 5.9, 0.4},
        {"elliptical arc far out", true, {CPoint2D(-4e10 / 3.0, 5e9), 1e5 / 7.0, 3e4, 1.0}, 1.0, 2.0},
        {"elliptical arc of a circle", true, {CPoint2D(0.0, 0.0), 1.0 / 3.0, 1.0 / 3.0, 0.0}, 0.1, kPi},
    };
    return shapes;
}

void Make(CCurve& c, const Shape& s)
{
    if (s.arc)
        c.MakeEllipticalArc(s.e.centre.x, s.e.centre.y, s.e.a, s.e.b, s.e.rotation, s.start, s.end, true, true);
    else
        c.MakeEllipse(s.e.centre.x, s.e.centre.y, s.e.a, s.e.b, s.e.rotation);
}

// The values the entity keeps in its record.
const EllipseValues* Kept(const CCurve& c)
{
    if (const CEllipseData* d = c.GetEllipseData())
        return &d->ellipse;
    if (const CEllipticalArcData* d = c.GetEllipticalArcData())
        return &d->ellipse;
    return nullptr;
}

void ExpectSameValues(const EllipseValues& got, const EllipseValues& want)
{
    EXPECT_EQ(got.centre.x, want.centre.x);
    EXPECT_EQ(got.centre.y, want.centre.y);
    EXPECT_EQ(got.a, want.a);
    EXPECT_EQ(got.b, want.b);
    EXPECT_EQ(got.rotation, want.rotation);
}

std::vector<uint8_t> Block(const CQVKCurves& c)
{
    CMioMemFile out;
    c.WriteToMemFile(out, false, false);
    return out.Detach();
}

// Writes the collection, reads it back and writes it again, rounds times;
// every block written must be the first one.
void ExpectStableBlocks(const CQVKCurves& source, int rounds)
{
    const std::vector<uint8_t> first = Block(source);
    std::vector<uint8_t> previous = first;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CQVKCurves back;
        CMioMemFile in(previous, 0);
        ASSERT_TRUE(back.ReadFromMemFile(in, false, true, false, false));
        ASSERT_EQ(back.GetSize(), source.GetSize());
        previous = Block(back);
        ASSERT_EQ(previous.size(), first.size());
        EXPECT_EQ(std::memcmp(previous.data(), first.data(), first.size()), 0);
    }
}

// The path runs on the ellipse of the values: its points between the axis
// ends (where the values are checked against it) lie on that ellipse. The
// path library's own reading of the ellipse is not asked: for a thin ellipse
// far out it gives nothing.
void ExpectPathAgrees(CCurve& c, const EllipseValues& e)
{
    const double tol = 1e-9 * (1.0 + std::fabs(e.centre.x) + std::fabs(e.centre.y) + std::fabs(e.a) + std::fabs(e.b));
    const double co = std::cos(e.rotation), si = std::sin(e.rotation);
    for (double t = 0.1; t < 2.0; t += 0.2) {
        PathParam at{t, 0};
        path_param_normalise_span(c.GetPath(1), &at);
        PathPoint p{};
        ASSERT_TRUE(path_point_at_param(c.GetPath(1), at, &p));
        const double dx = p.x - e.centre.x, dy = p.y - e.centre.y;
        const double u = (dx * co + dy * si) / e.a, v = (-dx * si + dy * co) / e.b;
        const double r = std::hypot(u, v);
        // Off the ellipse by (r - 1) of the shorter axis at most.
        EXPECT_LE(std::fabs(r - 1.0) * std::min(std::fabs(e.a), std::fabs(e.b)), tol) << "t " << t;
    }
}

TEST(EllipseValues, SaveAndReloadWriteTheSameBytesFromTheFirstSaveOn)
{
    for (const Shape& s : Shapes()) {
        SCOPED_TRACE(s.name);
        CQVKCurves curves;
        CCurve* c = curves.AddNewCurve(nullptr);
        Make(*c, s);
        ASSERT_NE(Kept(*c), nullptr);
        ExpectSameValues(*c->GetEllipseValues(), s.e);

        // The reloaded entity holds exactly the values it was made of.
        CQVKCurves back;
        CMioMemFile in(Block(curves), 0);
        ASSERT_TRUE(back.ReadFromMemFile(in, false, true, false, false));
        ASSERT_EQ(back.GetSize(), 1);
        ASSERT_TRUE(back.GetAt(0)->GetEllipseValues());
        ExpectSameValues(*back.GetAt(0)->GetEllipseValues(), s.e);
        if (s.arc) {
            EXPECT_EQ(back.GetAt(0)->GetEllipticalArcData()->startAngle, c->GetEllipticalArcData()->startAngle);
            EXPECT_EQ(back.GetAt(0)->GetEllipticalArcData()->endAngle, c->GetEllipticalArcData()->endAngle);
        }
        ExpectStableBlocks(curves, 6);
    }
}

// A drawing of all the shapes saved, reopened and saved again is the same
// file, byte for byte.
TEST(EllipseValues, DrawingFileSavedAgainIsTheSameFile)
{
    SetTempFolder(TestHome() / "Temp");
    const auto clock = [] { return int32_t{1700000000}; };
    CCadDrawing d;
    d.clock = clock;
    d.created = clock();
    d.Attach("", nullptr);
    for (const Shape& s : Shapes())
        Make(*d.curves->AddNewCurve(nullptr), s);
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        const auto first = TestHome() / (compressed ? "ellipses-z.vk1" : "ellipses.vk1");
        const auto second = TestHome() / (compressed ? "ellipses-z-again.vk1" : "ellipses-again.vk1");
        ASSERT_TRUE(d.SaveFile(first.string(), compressed));
        CCadDrawing r;
        r.clock = clock;
        r.Attach("", nullptr);
        ASSERT_EQ(r.ReadFile(first.string(), false), 1);
        ASSERT_EQ(r.curves->GetSize(), static_cast<int>(Shapes().size()));
        r.created = d.created;
        ASSERT_TRUE(r.SaveFile(second.string(), compressed));
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(ReadWholeFile(first, a));
        ASSERT_TRUE(ReadWholeFile(second, b));
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size()), 0);
    }
}

// Every transform leaves the kept values describing the path (they are what
// the entity answers with, not a fallback to the path's own), agreeing with
// the path's own ellipse, and stable through the file.
TEST(EllipseValues, TransformsKeepTheValuesWithThePath)
{
    struct Op {
        const char* name;
        std::function<void(CCurve&)> apply;
        // The values expected from the source's; null when only agreement
        // with the path is checked (a shape that changes its axes).
        std::function<EllipseValues(const EllipseValues&)> expect;
    };
    const CPoint2D pivot(1.0 / 3.0, -2.0);
    const std::vector<Op> ops = {
        {"move", [](CCurve& c) { c.MoveCurve(0.1, -1.0 / 3.0); },
         [](const EllipseValues& e) {
             return EllipseValues{CPoint2D(e.centre.x + 0.1, e.centre.y - 1.0 / 3.0), e.a, e.b, e.rotation};
         }},
        {"rotate", [&](CCurve& c) { c.Rotate(pivot, 0.7); }, nullptr},
        {"scale", [&](CCurve& c) { c.Scale(pivot, 2.5); }, nullptr},
        {"scale by a negative factor", [&](CCurve& c) { c.Scale(pivot, -0.5); }, nullptr},
        {"mirror", [](CCurve& c) { c.Mirror(CPoint2D(0, 0), CPoint2D(1, 1)); }, nullptr},
        {"transform turning and scaling",
         [&](CCurve& c) {
             CTransform2D t;
             t.RotateAbout(pivot, 1.3);
             t.ScaleAbout(pivot, 1.5, 1.5);
             ASSERT_TRUE(c.ApplyTransform(t, nullptr));
         },
         nullptr},
        {"transform shearing",
         [](CCurve& c) {
             CTransform2D t;
             t.SetElement(0, 1, 0.4);
             ASSERT_TRUE(c.ApplyTransform(t, nullptr));
         },
         nullptr},
        {"scale x and y", [&](CCurve& c) { c.ScaleXY(pivot, 2.0, 0.5, nullptr, nullptr, 0); }, nullptr},
        {"copy",
         [](CCurve& c) {
             CCurve copy(99);
             copy.Copy(c);
             c.Copy(copy);
         },
         [](const EllipseValues& e) { return e; }},
    };
    for (const Shape& s : Shapes()) {
        for (const Op& op : ops) {
            SCOPED_TRACE(std::string(s.name) + ", " + op.name);
            CQVKCurves curves;
            CCurve* c = curves.AddNewCurve(nullptr);
            Make(*c, s);
            op.apply(*c);
            ASSERT_TRUE(c->kind == CurveKind::Ellipse || c->kind == CurveKind::EllipticalArc) << c->kind;
            const EllipseValues* kept = Kept(*c);
            ASSERT_NE(kept, nullptr);
            const std::optional<EllipseValues> answered = c->GetEllipseValues();
            ASSERT_TRUE(answered);
            ExpectSameValues(*answered, *kept);
            ExpectPathAgrees(*c, *kept);
            if (op.expect)
                ExpectSameValues(*kept, op.expect(s.e));
            ExpectStableBlocks(curves, 3);
        }
    }
}

// A modified ellipse restored by undo holds the values it had.
TEST(EllipseValues, UndoRestoresTheValues)
{
    for (const Shape& s : Shapes()) {
        SCOPED_TRACE(s.name);
        CCadDrawing d;
        d.Attach("", nullptr);
        Make(*d.curves->AddNewCurve(nullptr), s);
        d.PushUndo();
        CCurve& c = *d.curves->GetAt(0);
        CUndoStep* step = d.SetUndoAction(UndoAction::Modify);
        step->RecordCurve(&c, 1);
        c.MakeEllipse(5.0, 5.0, 1.0, 0.5, 0.0);
        d.PushUndo();
        d.Undo();
        CCurve& restored = *d.curves->GetAt(0);
        ASSERT_TRUE(restored.GetEllipseValues());
        ExpectSameValues(*restored.GetEllipseValues(), s.e);
    }
}

// A path changed without its values (as a caller working on the path alone
// would) is stored as the path has it, not as the stale values say.
TEST(EllipseValues, APathChangedAloneIsStoredAsThePathIs)
{
    CCurve c(1);
    c.MakeEllipse(3.0, 1.0, 4.0, 2.0, 0.25);
    PathMatrix move = path_matrix_identity();
    move.tx = 10.0;
    ASSERT_TRUE(path_transform(c.GetPath(1), move));
    const std::optional<EllipseValues> e = c.GetEllipseValues();
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->centre.x, 13.0, 1e-9);
    EXPECT_NEAR(e->centre.y, 1.0, 1e-9);
}

}  // namespace
