// What each entity kind answers to the snap, guide, box, filter and text
// course questions, over an entity of every kind: the centre, quadrant and
// tangent snaps from a ring of cursors, the smart guides of grips and special
// points, the extents, and the course a text along the entity follows. The
// answers are written as text and compared with a reference file taken from
// the tree before the kinds answered these questions themselves (when each was
// a switch over the kind), so that moving an answer changes nothing.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/SmartGuides.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/collection/CQVKCurves.h"

#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/path/curve/PathEval.h"

#include "tests/core/model/ModelTestHelpers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    // -0.000000 and 0.000000 are one value.
    return std::string(text) == "-0.000000" ? "0.000000" : text;
}

std::string Pt(double x, double y)
{
    return "(" + Num(x) + " " + Num(y) + ")";
}

std::string Candidates(const CSnapCandidateList& list)
{
    std::string out;
    for (int i = 0; i < list.GetSize(); ++i) {
        const CSnapCandidate* c = list.GetAt(i);
        out += " " + std::to_string(c->type) + Pt(c->x, c->y) + "#" +
               std::to_string(static_cast<int>(reinterpret_cast<intptr_t>(c->entity)));
    }
    return out;
}

std::string Guides(const CPickedEntityArray& list)
{
    std::string out;
    for (int i = 0; i < list.GetSize(); ++i) {
        const CTrackGuide& g = list.GetAt(i);
        out += " " + g.GetLabel() + (g.circle ? "o" : "/") + Pt(g.p1.x, g.p1.y) + Pt(g.p2.x, g.p2.y) + Num(g.radius);
    }
    return out;
}

// The answers of one entity, a line per question.
std::vector<std::string> Answers(CCurve& c)
{
    std::vector<std::string> out;
    const std::string kind = "kind " + std::to_string(c.GetKind()) + " ";
    const CRect2D box = c.GetExtents();
    out.push_back(kind + "box " + Pt(box.left, box.top) + Pt(box.right, box.bottom));

    // Cursors around and inside the box, and a base point off it.
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double w = box.right - box.left, h = box.top - box.bottom;
    const double base[2] = {box.left - 7.0, box.bottom - 3.0};
    for (int i = 0; i < 9; ++i) {
        const double x = cx + (i % 3 - 1) * 0.6 * w, y = cy + (i / 3 - 1) * 0.6 * h;
        CSnapCandidateList centres, quadrants, tangents, deferred;
        c.SnapCenters(x, y, 1.0, centres);
        c.SnapQuadrants(x, y, 1.0, quadrants);
        c.SnapTangents(x, y, 1.0, base[0], base[1], tangents, false);
        c.SnapTangents(x, y, 1.0, base[0], base[1], deferred, true);
        out.push_back(kind + "snaps from " + Pt(x, y) + ":" + Candidates(centres) + " |" + Candidates(quadrants) +
                      " |" + Candidates(tangents) + " |" + Candidates(deferred));
    }

    // Guides of the first grips, with and without ortho lines.
    for (int g = -1; g < 6; ++g)
        for (int ortho = 0; ortho < 2; ++ortho) {
            CPickedEntityArray list;
            AddGripGuides(c, g, &list, ortho, SmartPolarSettings{true});
            out.push_back(kind + "grip " + std::to_string(g) + " ortho " + std::to_string(ortho) + ":" + Guides(list));
        }
    // Guides of special points at the box's corners, centre and one edge.
    CPointList& special = c.GripPoints();
    special.RemoveAll();
    special.AddPoint(box.left, box.bottom);
    special.AddPoint(box.right, box.bottom);
    special.AddPoint(box.right, box.top);
    special.AddPoint(box.left, box.top);
    special.AddPoint(cx, cy);
    special.AddPoint(box.right, cy);
    for (int n = 0; n < special.GetSize(); ++n)
        for (int ortho = 0; ortho < 2; ++ortho) {
            CPickedEntityArray list;
            AddSpecialPointGuides(c, n, &list, ortho, SmartPolarSettings{true});
            out.push_back(kind + "special " + std::to_string(n) + " ortho " + std::to_string(ortho) + ":" +
                          Guides(list));
        }
    special.RemoveAll();

    // The course a text along the entity follows.
    std::string course = kind + "text course:";
    if (const PathObjPtr p = CurvedTextCourse(c)) {
        PathPoint s{}, e{};
        path_start_point(p.get(), &s);
        path_end_point(p.get(), &e);
        course += " " + std::to_string(p->kind) + " " + std::to_string(c.get_num_tratti_curve(p.get())) + " " +
                  Pt(s.x, s.y) + Pt(e.x, e.y) + Pt(p->box.xmin, p->box.ymin) + Pt(p->box.xmax, p->box.ymax);
    }
    out.push_back(course);
    return out;
}

std::vector<std::string> AnswersOfEveryKind()
{
    CQVKCurves curves;
    model_test::FillRecordKinds(curves);
    std::vector<std::string> out;
    for (int i = 0; i < curves.GetSize(); ++i)
        for (std::string& line : Answers(*curves.GetAt(i)))
            out.push_back(std::move(line));
    return out;
}

std::filesystem::path ReferenceFile()
{
    return TestDataFolder() / "model" / "kind_answers.txt";
}

// The bits the entity filter gives each kind code: 1 to 12 one bit each from
// the lowest, texts one group, dimensions one group, the rest a bit each.
TEST(KindAnswers, FilterBitsOfEveryKindCode)
{
    const std::map<int16_t, int32_t> bits = {
        {1, 0x1},        {2, 0x2},        {3, 0x4},        {4, 0x8},       {5, 0x10},      {6, 0x20},
        {7, 0x40},       {8, 0x80},       {9, 0x100},      {10, 0x200},    {11, 0x400},    {12, 0x800},
        {13, 0x7000},    {14, 0x7000},    {15, 0x7000},    {16, 0x8000},   {17, 0x7f0000}, {18, 0x7f0000},
        {19, 0x7f0000},  {20, 0x7f0000},  {21, 0x7f0000},  {22, 0x7f0000}, {23, 0x7f0000}, {25, 0x800000},
        {26, 0x1000000}, {27, 0x2000000}, {28, 0x4000000},
    };
    for (int16_t k = -1; k <= 30; ++k) {
        CCurve c(1);
        c.kind = k;
        const auto it = bits.find(k);
        EXPECT_EQ(MatchesFilter(c, -1), it == bits.end() ? 0 : it->second) << "kind " << k;
        // A mask without the kind's bits leaves it out.
        EXPECT_EQ(MatchesFilter(c, it == bits.end() ? -1 : ~it->second), 0) << "kind " << k;
    }
}

// How a section loader takes an entity of every kind as an open profile and
// as a closed outline, and the names traced elements are listed by, as the
// loader and the list gave them by the kind: an entry taken only while the
// entity is open or closed says so.
TEST(KindAnswers, ProfileTakesAndTracedNamesOfEveryKind)
{
    using namespace CurveKind;
    enum class When { Always, Open, Closed };
    struct Take {
        ProfileTake take;
        When when;
    };
    const std::map<int16_t, Take> open = {
        {Line, {ProfileTake::EndsAsPolyline, When::Always}},
        {Arc, {ProfileTake::ArcAsPolyline, When::Open}},
        {Polyline, {ProfileTake::Copy, When::Open}},
        {Spline, {ProfileTake::CopyExploded, When::Open}},
        {EllipticalArc, {ProfileTake::CopyExploded, When::Open}},
    };
    const std::map<int16_t, Take> closed = {
        {Circle, {ProfileTake::CopyExploded, When::Always}},
        {Ellipse, {ProfileTake::CopyExploded, When::Always}},
        {SmartShape, {ProfileTake::CopyExploded, When::Always}},
        {Polyline, {ProfileTake::Copy, When::Closed}},
        {Spline, {ProfileTake::CopyExploded, When::Closed}},
        {Region, {ProfileTake::FirstExplodedPiece, When::Always}},
    };
    const auto expect = [](const std::map<int16_t, Take>& table, CCurve& c) {
        const auto it = table.find(c.GetKind());
        if (it == table.end())
            return ProfileTake::None;
        const When when = it->second.when;
        const bool taken = when == When::Always || (when == When::Closed) == c.IsClosed();
        return taken ? it->second.take : ProfileTake::None;
    };
    CQVKCurves curves;
    model_test::FillRecordKinds(curves);
    // An open polyline and a closed spline beside the collection's closed
    // polyline and open spline.
    CCurve* openPolyline = curves.AddNewCurve(nullptr);
    openPolyline->BeginPolyline(0, 0);
    openPolyline->AddPoint(5, 0);
    openPolyline->AddPoint(5, 5);
    CPointList through;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}, {0.0, 0.0}})
        through.AddPoint(x, y);
    curves.AddNewCurve(nullptr)->MakeSplineThroughPoints(&through);
    std::map<std::pair<int16_t, bool>, int> seen;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve& c = *curves.GetAt(i);
        const CKindOps& ops = GetKindOps(c.GetKind());
        const std::string what = "kind " + std::to_string(c.GetKind()) + (c.IsClosed() ? " closed" : " open");
        ++seen[{c.GetKind(), c.IsClosed()}];
        EXPECT_EQ(ops.OpenProfileTake(c), expect(open, c)) << what;
        EXPECT_EQ(ops.ClosedOutlineTake(c), expect(closed, c)) << what;
        const std::map<int16_t, std::string> names = {
            {Arc, "Arc"},
            {Circle, "Circle"},
            {Polyline, c.IsClosed() ? "Closed Polyline" : "Polyline"},
            {Spline, c.IsClosed() ? "Closed Spline" : "Spline"},
            {Ellipse, "Ellipse"},
        };
        const char* name = ops.TracedElementName(c);
        const auto it = names.find(c.GetKind());
        EXPECT_EQ(name ? std::string(name) : "(none)", it == names.end() ? "(none)" : it->second) << what;
    }
    // Both sides of the kinds taken by their closedness were asked.
    for (const int16_t k : {Polyline, Spline})
        for (const bool isClosed : {false, true})
            EXPECT_GT((seen[{k, isClosed}]), 0) << "kind " << k << (isClosed ? " closed" : " open");
}

// The snaps each kind takes (answers with points, or with none for now,
// rather than declining): unbounded lines, closed curves, points and smart
// shapes offer no ends, vertices or middles; texts and attributes are not
// taken by their nearest point but by their insertion point; block inserts
// and references take none.
TEST(KindAnswers, SnapsEveryKindTakes)
{
    using enum SnapKind;
    const std::vector<SnapKind> path = {End, Mid, Vertex, Nearest, Perpendicular};
    const auto with = [&path](std::initializer_list<SnapKind> more) {
        std::vector<SnapKind> out = path;
        out.insert(out.end(), more);
        return out;
    };
    const std::map<int16_t, std::vector<SnapKind>> takes = {
        {CurveKind::Line, with({Centre})},
        {CurveKind::ConstructionLine, {Nearest, Perpendicular}},
        {CurveKind::Ray, {Nearest, Perpendicular}},
        {CurveKind::Arc, with({Centre, Quadrant, Tangent})},
        {CurveKind::Circle, {Nearest, Perpendicular, Centre, Quadrant, Tangent}},
        {CurveKind::Polyline, with({Centre, ExtentsMiddle, Quadrant, Tangent})},
        {CurveKind::Spline, with({Tangent})},
        {CurveKind::Ellipse, {Nearest, Perpendicular, Centre, Quadrant, Tangent}},
        {CurveKind::EllipticalArc, {End, Nearest, Perpendicular, Centre, Quadrant, Tangent}},
        {CurveKind::Point, {Nearest, Perpendicular, Centre, Node}},
        {CurveKind::SmartShape, {Nearest, Perpendicular, Centre, Tangent}},
        {CurveKind::Region, {Mid, Vertex, Nearest, Perpendicular, Centre, ExtentsMiddle, Quadrant, Tangent}},
        {CurveKind::Text, {End, Mid, Vertex, Perpendicular, Insertion}},
        {CurveKind::MultilineText, {End, Mid, Vertex, Perpendicular}},
        {CurveKind::TextPicture, with({Tangent})},
        {CurveKind::RasterImage, with({Tangent})},
        {CurveKind::Insert, {}},
        {CurveKind::Attribute, {End, Mid, Vertex, Perpendicular, Insertion}},
        {CurveKind::Xref, {}},
    };
    const std::vector<SnapKind> every = {End,     Mid,     Centre, ExtentsMiddle, Quadrant, Perpendicular,
                                         Tangent, Nearest, Node,   Insertion,     Vertex};
    CQVKCurves curves;
    model_test::FillRecordKinds(curves);
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve& c = *curves.GetAt(i);
        const auto row = takes.find(c.GetKind());
        // The dimensions and the print sheet offer the path's own points.
        const std::vector<SnapKind>& expected = row != takes.end() ? row->second : path;
        for (const SnapKind snap : every) {
            const bool expectTaken = std::find(expected.begin(), expected.end(), snap) != expected.end();
            for (const std::optional<CPoint2D>& base :
                 {std::optional(CPoint2D(-7.0, -3.0)), std::optional<CPoint2D>()}) {
                const bool taken =
                    GetKindOps(c.GetKind()).SnapPoints(c, snap, SnapQuery{CPoint2D(1.0, 1.0), base}).has_value();
                EXPECT_EQ(taken, expectTaken)
                    << "kind " << c.GetKind() << " snap " << static_cast<int>(snap) << (base ? "" : " deferred");
            }
        }
    }
}

TEST(KindAnswers, SnapsGuidesBoxesAndTextCoursesOfEveryKindAsBefore)
{
    const std::vector<std::string> now = AnswersOfEveryKind();
    std::ifstream in(ReferenceFile(), std::ios::binary);
    ASSERT_TRUE(in) << ReferenceFile();
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);)
        expected.push_back(line);
    ASSERT_EQ(now.size(), expected.size());
    for (std::size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(now[i], expected[i]) << "line " << i + 1;
}

}  // namespace
