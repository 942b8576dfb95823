// Grip lists and grip moves of the three families, kind by kind.

#include "EntityShapes.h"

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
using namespace entity_test;

constexpr double kExact = 1e-9;

// A grip position with its active flag, or just the target of a move, where the flag is not read.
// Active is the default, so a pair of coordinates stands for an active grip.
struct XY {
    double x;
    double y;
    int active = 1;
};

std::vector<XY> ListOf(const CPointList& list)
{
    std::vector<XY> out;
    for (const auto& p : list)
        out.push_back({p->x, p->y, p->flag});
    return out;
}

// Order counts as much as position, since the moves address a grip by its index in the list. The
// size check is fatal because the loop indexes got by the size of want; it leaves only this
// helper, so the calling test carries on.
void ExpectGrips(const std::vector<XY>& got, const std::vector<XY>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, kExact) << what << " grip " << i;
        EXPECT_NEAR(got[i].y, want[i].y, kExact) << what << " grip " << i;
        EXPECT_EQ(got[i].active, want[i].active) << what << " grip " << i;
    }
}

std::unique_ptr<CCurve> Ellipse(double cx, double cy, double a, double b, double rot)
{
    auto c = std::make_unique<CCurve>(1);
    c->MakeEllipse(cx, cy, a, b, rot);
    return c;
}

std::unique_ptr<CCurve> EllipticalArc(double a, double b, double start, double end)
{
    auto c = std::make_unique<CCurve>(1);
    c->MakeEllipticalArc(0, 0, a, b, 0, start, end, true, true);
    return c;
}

std::unique_ptr<CCurve> Spline(std::vector<XY> pts)
{
    auto c = std::make_unique<CCurve>(1);
    CPointList list;
    for (const XY& p : pts)
        list.AddPoint(p.x, p.y);
    c->MakeSplineThroughPoints(&list);
    return c;
}

// A 20 x 10 shape at the origin with corners of 2 x 2. The type decides the symmetry: the tables
// use 0 for free corners and 3 for symmetric both ways.
std::unique_ptr<CCurve> SmartShape(int type)
{
    auto c = std::make_unique<CCurve>(1);
    c->MakeSmartShapeRect(CPoint2D(0, 0), 20, 10, type, 2, 2);
    return c;
}

std::unique_ptr<CCurve> LineOf(double x0, double y0, double x1, double y1)
{
    return Line(x0, y0, x1, y1);
}

// The geometry an entity shows, for comparing two states of one entity.
std::vector<XY> Shape(CCurve& c)
{
    // The first family goes into the list passed in. The second is built inside the entity and
    // read back through GetGripPoints() without arguments, so that call must come after
    // GetSecondaryGripPoints. The entity's own list stays filled afterwards.
    CPointList grips;
    c.GetGripPoints(grips, true);
    std::vector<XY> out = ListOf(grips);
    c.GetSecondaryGripPoints(nullptr);
    for (const XY& p : ListOf(c.GetGripPoints()))
        out.push_back(p);
    return out;
}

// --- first family: the lists -----------------------------------------------------------------------

TEST(GripLists, FirstFamilyByKind)
{
    struct Case {
        const char* name;
        // A factory instead of an entity, because a vector built from a braced list copies its
        // elements and a unique_ptr cannot be copied.
        std::function<std::unique_ptr<CCurve>()> make;
        std::vector<XY> grips;
    };
    const double s = std::sqrt(0.5);
    // Quadrant grips run counter-clockwise from the end of the first axis, in the ellipse's own
    // turned axes: half-axes 2 and 1 at 45 degrees give (2s, 2s), then (-s, s). An elliptical arc
    // of exactly half a turn keeps all four active, even those off the arc. In the longer arc the
    // grip at angle 0 is the start itself, so it is not strictly inside and is inactive.
    const std::vector<Case> cases = {
        {"line", [] { return LineOf(1, 2, 3, 4); }, {{1, 2}, {3, 4}}},
        {"arc", [] { return Arc(0, 0, 10, 0, kPi / 2); }, {{10, 0}, {0, 10}}},
        {"circle", [] { return Circle(1, 1, 2); }, {{3, 1}, {1, 3}, {-1, 1}, {1, -1}}},
        {"closed polyline lists its closing vertex again",
         [] { return Square(0, 0, 1); },
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        {"spline",
         [] {
             return Spline({{0, 0}, {5, 3}, {10, 0}});
         },
         {{0, 0}, {5, 3}, {10, 0}}},
        {"ellipse turned 45 degrees",
         [] { return Ellipse(0, 0, 2, 1, kPi / 4); },
         {{2 * s, 2 * s}, {-s, s}, {-2 * s, -2 * s}, {s, -s}}},
        {"elliptical arc up to a half turn: all active",
         [] { return EllipticalArc(2, 1, 0.5, 0.5 + kPi); },
         {{2, 0}, {0, 1}, {-2, 0}, {0, -1}}},
        {"elliptical arc beyond a half turn: strictly inside only",
         [] { return EllipticalArc(2, 1, 0.0, 1.5 * kPi + 0.1); },
         {{2, 0, 0}, {0, 1, 1}, {-2, 0, 1}, {0, -1, 1}}},
        {"point",
         [] {
             auto c = std::make_unique<CCurve>(1);
             c->SetAsPoint(4, 5, 0, 0, 1, "", 0);
             return c;
         },
         {{4, 5}}},
        {"smart shape, symmetric both ways: no active corner",
         [] { return SmartShape(3); },
         {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {10, 0}, {20, 5}, {10, 10}, {0, 5}}},
        {"smart shape, free",
         [] { return SmartShape(0); },
         {{0, 0}, {20, 0}, {20, 10}, {0, 10}, {10, 0}, {20, 5}, {10, 10}, {0, 5}}},
    };
    for (const Case& c : cases) {
        auto e = c.make();
        CPointList list;
        // A leftover entry, to show that the list is emptied before it is filled.
        list.AddPoint(99, 99);
        ASSERT_TRUE(e->GetGripPoints(list, true)) << c.name;
        ExpectGrips(ListOf(list), c.grips, c.name);
    }
    CCurve empty(1);
    CPointList list;
    list.AddPoint(1, 1);
    EXPECT_FALSE(empty.GetGripPoints(list, false));
    EXPECT_EQ(list.GetSize(), 1);
}

// --- first family: the moves -----------------------------------------------------------------------

TEST(GripMoves, FirstFamilyByKind)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCurve>()> make;
        int grip;
        XY to;
        std::vector<XY> grips;  // first family afterwards
    };
    // A circle takes the distance from centre to cursor as its radius, 5 for (1, 1) to (1, 6),
    // whichever quadrant is dragged. An ellipse changes one half-axis and keeps the other. Side
    // grips of a smart shape are midpoints and follow a moved corner: (20, 0) and (25, 12) give
    // (22.5, 6). With symmetry both ways, raising side 4 by 1 lowers the opposite side by 1, so y
    // runs from 1 to 9.
    const std::vector<Case> cases = {
        {"line end", [] { return LineOf(0, 0, 10, 0); }, 1, {5, 5}, {{0, 0}, {5, 5}}},
        {"line start", [] { return LineOf(0, 0, 10, 0); }, 0, {-1, 2}, {{-1, 2}, {10, 0}}},
        {"line end onto its start keeps the line", [] { return LineOf(0, 0, 10, 0); }, 1, {0, 0}, {{0, 0}, {10, 0}}},
        {"circle keeps its centre", [] { return Circle(1, 1, 2); }, 2, {1, 6}, {{6, 1}, {1, 6}, {-4, 1}, {1, -4}}},
        {"polyline vertex between straight segments",
         [] {
             return Polyline({{0, 0}, {5, 0}, {10, 0}});
         },
         1,
         {5, 3},
         {{0, 0}, {5, 3}, {10, 0}}},
        {"spline point",
         [] {
             return Spline({{0, 0}, {5, 3}, {10, 0}});
         },
         1,
         {5, -3},
         {{0, 0}, {5, -3}, {10, 0}}},
        {"spline point onto its neighbour is refused",
         [] {
             return Spline({{0, 0}, {5, 3}, {10, 0}});
         },
         1,
         {0, 0},
         {{0, 0}, {5, 3}, {10, 0}}},
        {"ellipse first axis", [] { return Ellipse(0, 0, 2, 1, 0); }, 2, {-3, 0}, {{3, 0}, {0, 1}, {-3, 0}, {0, -1}}},
        {"ellipse second axis",
         [] { return Ellipse(0, 0, 2, 1, 0); },
         1,
         {0, 1.5},
         {{2, 0}, {0, 1.5}, {-2, 0}, {0, -1.5}}},
        {"ellipse axis onto the centre keeps the ellipse",
         [] { return Ellipse(0, 0, 2, 1, 0); },
         0,
         {0, 0},
         {{2, 0}, {0, 1}, {-2, 0}, {0, -1}}},
        {"point",
         [] {
             auto c = std::make_unique<CCurve>(1);
             c->SetAsPoint(4, 5, 0, 0, 1, "A", 0);
             return c;
         },
         0,
         {7, 8},
         {{7, 8}}},
        {"smart shape free corner",
         [] { return SmartShape(0); },
         2,
         {25, 12},
         {{0, 0}, {20, 0}, {25, 12}, {0, 10}, {10, 0}, {22.5, 6}, {12.5, 11}, {0, 5}}},
        {"smart shape symmetric both ways, side 4 up by 1",
         [] { return SmartShape(3); },
         4,
         {10, 1},
         {{0, 1, 0}, {20, 1, 0}, {20, 9, 0}, {0, 9, 0}, {10, 1}, {20, 5}, {10, 9}, {0, 5}}},
    };
    for (const Case& c : cases) {
        auto e = c.make();
        e->MoveGripPoint(c.to.x, c.to.y, c.grip, GripMoveOutputs{}, nullptr);
        CPointList list;
        ASSERT_TRUE(e->GetGripPoints(list, true)) << c.name;
        ExpectGrips(ListOf(list), c.grips, c.name);
        // Expected for the refused moves in this table too, so the flag does not prove that the
        // shape changed.
        EXPECT_TRUE(e->flags & CurveFlag::Edited) << c.name;
    }
}

TEST(GripMoves, RefusedBuildsKeepTheEntityAsItWas)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCurve>()> make;
        int grip;
        XY to;
    };
    // No target leaves a usable circle: the radius is 0 or 5e-8, the three points lie on one line,
    // or two of them coincide. The collinear target is (10, 0) + 3 * (-2.93, 7.07), about (1.21,
    // 21.21).
    const std::vector<Case> cases = {
        {"circle dragged onto its centre", [] { return Circle(1, 1, 2); }, 0, {1, 1}},
        {"circle dragged below the smallest radius", [] { return Circle(1, 1, 2); }, 3, {1 + 5e-8, 1}},
        {"arc end dragged onto the line of start and midpoint",
         [] { return Arc(0, 0, 10, 0, kPi / 2); },
         1,
         // start + 3 (midpoint - start): the three points on one line
         {10 + 3 * (10 / std::sqrt(2.0) - 10), 3 * 10 / std::sqrt(2.0)}},
        {"arc start dragged onto its end", [] { return Arc(0, 0, 10, 0, kPi / 2); }, 0, {0, 10}},
    };
    for (const Case& c : cases) {
        auto e = c.make();
        // Id and selection get values that a newly built entity would not have, so the checks
        // below notice if a failed build left a fresh or half reset entity behind.
        e->id = 42;
        e->SetSelected(true, 0);
        e->eraseMark = 0;
        const std::vector<XY> before = Shape(*e);
        const int16_t kind = e->GetKind();
        e->MoveGripPoint(c.to.x, c.to.y, c.grip, GripMoveOutputs{}, nullptr);
        ASSERT_NE(e->GetPath(1), nullptr) << c.name;
        EXPECT_EQ(e->GetKind(), kind) << c.name;
        EXPECT_EQ(e->id, 42) << c.name;
        EXPECT_TRUE(e->IsSelected()) << c.name;
        ExpectGrips(Shape(*e), before, c.name);
    }
}

TEST(GripMoves, ArcEndDraggedWithAStoreKeepsItsFirstMidpoint)
{
    auto e = Arc(0, 0, 10, 0, kPi / 2);
    // The midpoint before the first move. One store goes through all steps so that each arc is
    // bent through this point; using the midpoint of the previous step's arc would let it wander.
    CSegment first;
    ASSERT_TRUE(e->GetSegment(first, 0, true));
    CVisitTracker store;
    store.AddSlot();
    std::string status;
    GripMoveOutputs out;
    out.status = &status;
    // The cursor turns by 0.02 rad per step and also drifts off the original circle, by (-2.5,
    // 1.5) at step 50, so the radius has to be found anew each time.
    for (int step = 1; step <= 50; ++step) {
        const double a = kPi / 2 + step * 0.02;
        e->MoveGripPoint(10 * std::cos(a) - step * 0.05, 10 * std::sin(a) + step * 0.03, 1, out, &store);
        CSegment now;
        ASSERT_TRUE(e->GetSegment(now, 0, true)) << step;
        ASSERT_TRUE(now.arc) << step;
        // Passes through the first midpoint: on the circle and within the sweep.
        EXPECT_NEAR(std::hypot(first.mx - now.cx, first.my - now.cy), now.radius, kExact) << step;
        EXPECT_NEAR(now.sx, 10.0, kExact) << step;
        EXPECT_NEAR(now.sy, 0.0, kExact) << step;
    }
    EXPECT_EQ(status.rfind(" - Arc: radius = ", 0), 0u);
    EXPECT_NE(status.find("\u00b0, chord "), std::string::npos);
}

// Undo and redo replay a grip edit without the drag store: the recorded point
// applied to the old state gives the new one, and the old point applied to
// the new state gives the old one back.
TEST(GripMoves, ReplayWithoutTheStoreGoesBothWays)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCurve>()> make;
        // Index in the first family, followed by the index in the second. A value of -1 leaves
        // that family out, and each case addresses just one.
        int first;
        int second;
        // Where the grip sits in the original entity, and so the point that takes the drag back.
        XY from;
        std::vector<XY> path;  // the drag
    };
    const std::vector<Case> cases = {
        {"line end", [] { return LineOf(0, 0, 10, 0); }, 1, -1, {10, 0}, {{11, 1}, {12, 3}, {8, 4}}},
        {"circle quadrant", [] { return Circle(0, 0, 5); }, 1, -1, {0, 5}, {{0, 6}, {1, 7}, {2, 3}}},
        {"polyline vertex",
         [] {
             return Polyline({{0, 0}, {5, 0}, {10, 0}});
         },
         1,
         -1,
         {5, 0},
         {{5, 1}, {6, 2}}},
        {"ellipse axis", [] { return Ellipse(0, 0, 4, 2, 0); }, 0, -1, {4, 0}, {{5, 0}, {6, 1}}},
        {"spline point",
         [] {
             return Spline({{0, 0}, {5, 3}, {10, 0}});
         },
         1,
         -1,
         {5, 3},
         {{5, 4}, {6, 5}}},
        {"line moved by its midpoint", [] { return LineOf(0, 0, 10, 0); }, -1, 0, {5, 0}, {{6, 1}, {7, 3}}},
        {"circle moved by its centre", [] { return Circle(0, 0, 5); }, -1, 0, {0, 0}, {{1, 1}, {2, 3}}},
    };
    // One entity takes the whole drag with the store, the other only its last point without it.
    // For the circle that point is (2, 3): both end with radius sqrt(13), and (0, 5) then restores
    // radius 5.
    for (const Case& c : cases) {
        auto dragged = c.make();
        auto replayed = c.make();
        const std::vector<XY> old = Shape(*dragged);
        CVisitTracker store;
        store.AddSlot();
        for (const XY& p : c.path)
            dragged->MoveGrip(p.x, p.y, c.first, c.second, nullptr, GripMoveOutputs{}, &store);
        const XY to = c.path.back();
        replayed->MoveGrip(to.x, to.y, c.first, c.second, nullptr, GripMoveOutputs{}, nullptr);
        ExpectGrips(Shape(*replayed), Shape(*dragged), std::string(c.name) + ": redo");
        replayed->MoveGrip(c.from.x, c.from.y, c.first, c.second, nullptr, GripMoveOutputs{}, nullptr);
        ExpectGrips(Shape(*replayed), old, std::string(c.name) + ": undo");
    }
}

// The arc that was not dragged still has the midpoint the store kept from the first step, so a
// single move to the last cursor position is built from the same three points.
TEST(GripMoves, ArcReplayWithoutTheStoreGivesTheDraggedArc)
{
    auto dragged = Arc(0, 0, 10, 0, kPi / 2);
    auto replayed = Arc(0, 0, 10, 0, kPi / 2);
    CVisitTracker store;
    store.AddSlot();
    for (double y : {10.5, 11.0, 12.0})
        dragged->MoveGripPoint(-1, y, 1, GripMoveOutputs{}, &store);
    replayed->MoveGripPoint(-1, 12.0, 1, GripMoveOutputs{}, nullptr);
    ExpectGrips(Shape(*replayed), Shape(*dragged), "arc redo");
}

TEST(GripMoves, MoveGripWithoutIndexesOnlyMarksTheChange)
{
    auto e = LineOf(0, 0, 10, 0);
    // Shape also fills the entity's own grip list, so finding it empty after the move shows that
    // MoveGrip dropped it.
    const std::vector<XY> before = Shape(*e);
    e->SetGeometryChanged(false);
    e->MoveGrip(3, 3, -1, -1, nullptr, GripMoveOutputs{}, nullptr);
    EXPECT_EQ(e->IsGeometryChanged(), 1);
    EXPECT_EQ(e->GetGripPoints().GetSize(), 0);
    EXPECT_FALSE(e->flags & CurveFlag::Edited);
    ExpectGrips(Shape(*e), before, "no index");

    CCurve empty(1);
    empty.MoveGrip(3, 3, 0, 0, nullptr, GripMoveOutputs{}, nullptr);
    EXPECT_EQ(empty.IsGeometryChanged(), 0);
}

TEST(GripMoves, OutputsOfTheMoves)
{
    auto line = LineOf(0, 0, 10, 0);
    // Starts away from (0, 0), so the value expected below must have been written by the move. It
    // is the end of the line that stays in place.
    CPoint2D anchor(-1, -1);
    GripMoveOutputs out;
    out.anchor = &anchor;
    line->MoveGripPoint(12, 1, 1, out, nullptr);
    EXPECT_NEAR(anchor.x, 0, kExact);
    EXPECT_NEAR(anchor.y, 0, kExact);

    auto circle = Circle(3, 4, 1);
    CPoint2D reference;
    out.reference = &reference;
    circle->MoveGripPoint(3, 9, 0, out, nullptr);
    EXPECT_NEAR(reference.x, 3, kExact);
    EXPECT_NEAR(reference.y, 4, kExact);

    auto ellipse = Ellipse(1, 1, 2, 1, 0);
    CCurve guide(-1);
    out.guide = &guide;
    // The guide becomes a line from the ellipse's centre to the cursor.
    ellipse->MoveGripPoint(5, 1, 0, out, nullptr);
    CPoint2D s, e;
    ASSERT_TRUE(guide.GetEndPoint(0, s, guide.GetPath(1)));
    ASSERT_TRUE(guide.GetEndPoint(1, e, guide.GetPath(1)));
    EXPECT_EQ(guide.GetKind(), CurveKind::Line);
    EXPECT_NEAR(s.x, 1, kExact);
    EXPECT_NEAR(e.x, 5, kExact);
}

// --- second family --------------------------------------------------------------------------------

TEST(SecondaryGrips, ListsByKind)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCurve>()> make;
        std::vector<XY> grips;
    };
    const double s = std::sqrt(0.5);
    // The move tests rely on this order. An arc lists its midpoint, then its centre; an ellipse
    // its centre, then a handle on either side at 7 for a half-axis of 10; an elliptical arc adds
    // its two ends at 3 and 4. A label handle stands 100 away in the direction of the label's
    // angle, here straight up. A smart shape has two grips per corner and the centre at 8;
    // symmetric both ways, only corner grips 4 and 5 are active.
    const std::vector<Case> cases = {
        {"line", [] { return LineOf(0, 0, 10, 2); }, {{5, 1}}},
        {"arc", [] { return Arc(0, 0, 10, 0, kPi / 2); }, {{10 * s, 10 * s}, {0, 0}}},
        {"circle", [] { return Circle(1, 2, 3); }, {{1, 2}}},
        {"polyline",
         [] {
             return Polyline({{0, 0}, {4, 0}, {4, 2}});
         },
         {{2, 0}, {4, 1}}},
        {"ellipse", [] { return Ellipse(0, 0, 10, 5, 0); }, {{0, 0}, {7, 0}, {-7, 0}}},
        {"elliptical arc", [] { return EllipticalArc(10, 5, 0, kPi / 2); }, {{0, 0}, {7, 0}, {-7, 0}, {10, 0}, {0, 5}}},
        {"point with a label",
         [] {
             auto c = std::make_unique<CCurve>(1);
             c->SetAsPoint(1, 1, 0, 0, 1, "P1", kPi / 2);
             return c;
         },
         {{1, 101}}},
        {"point without a label",
         [] {
             auto c = std::make_unique<CCurve>(1);
             c->SetAsPoint(1, 1, 0, 0, 1, "", 0);
             return c;
         },
         {}},
        {"smart shape symmetric both ways",
         [] { return SmartShape(3); },
         {{2, 0, 0}, {0, 2, 0}, {18, 0, 0}, {20, 2, 0}, {18, 10}, {20, 8}, {2, 10, 0}, {0, 8, 0}, {10, 5}}},
    };
    for (const Case& c : cases) {
        auto e = c.make();
        e->GetSecondaryGripPoints(nullptr);
        ExpectGrips(ListOf(e->GetGripPoints()), c.grips, c.name);
    }
}

TEST(SecondaryGrips, PolylineMidpointLimit)
{
    // The limit is a shared setting reached by reference, so it is put back at the end for other
    // tests. A failing ExpectGrips returns only from itself, so the restoring line is still
    // reached.
    const int saved = PolylineMidpointLimit();
    PolylineMidpointLimit() = 3;
    auto below = Polyline({{0, 0}, {1, 0}, {2, 0}});
    below->GetSecondaryGripPoints(nullptr);
    ExpectGrips(ListOf(below->GetGripPoints()), {{0.5, 0}, {1.5, 0}}, "below the limit");

    // Three segments reach the limit of 3; the two above stayed below it. From there on straight
    // midpoints are inactive, while the half circle from (1, 0) to (3, 0) keeps its active grip at
    // (2, 1).
    auto at = std::make_unique<CCurve>(1);
    at->BeginPolyline(0, 0);
    at->AddPoint(1, 0);
    at->AddArc(2, 0, 1, kPi, -kPi, -1, false);
    at->AddPoint(4, 0);
    at->GetSecondaryGripPoints(nullptr);
    ExpectGrips(ListOf(at->GetGripPoints()), {{0.5, 0, 0}, {2, 1}, {3.5, 0, 0}}, "at the limit");
    PolylineMidpointLimit() = saved;
}

TEST(SecondaryGrips, Moves)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCurve>()> make;
        int grip;
        XY to;
        std::vector<XY> grips;  // first family afterwards
    };
    // A straight polyline segment takes both its ends along, here from x = 4 to 5, and its
    // neighbour stretches. The ellipse's axis handle gives only a direction: at (0, 3) the ellipse
    // turns by 90 degrees, but the half-axis stays 2 although the cursor is 3 away. The smart
    // shape shifts by cursor minus grip, (11, 6) - (10, 5) = (1, 1).
    const std::vector<Case> cases = {
        {"line midpoint moves the line", [] { return LineOf(0, 0, 10, 0); }, 0, {6, 2}, {{1, 2}, {11, 2}}},
        {"arc centre moves the arc", [] { return Arc(0, 0, 10, 0, kPi / 2); }, 1, {1, 1}, {{11, 1}, {1, 11}}},
        {"arc midpoint bends it, ends stay", [] { return Arc(0, 0, 10, 0, kPi / 2); }, 0, {8, 8}, {{10, 0}, {0, 10}}},
        {"circle centre", [] { return Circle(0, 0, 2); }, 0, {5, 5}, {{7, 5}, {5, 7}, {3, 5}, {5, 3}}},
        {"polyline straight segment moves parallel",
         [] {
             return Polyline({{0, 0}, {4, 0}, {4, 2}});
         },
         1,
         {5, 1},
         {{0, 0}, {5, 0}, {5, 2}}},
        {"ellipse centre", [] { return Ellipse(0, 0, 2, 1, 0); }, 0, {1, 1}, {{3, 1}, {1, 2}, {-1, 1}, {1, 0}}},
        {"ellipse axis turns it", [] { return Ellipse(0, 0, 2, 1, 0); }, 1, {0, 3}, {{0, 2}, {-1, 0}, {0, -2}, {1, 0}}},
        {"smart shape centre moves it",
         [] { return SmartShape(0); },
         8,
         {11, 6},
         {{1, 1}, {21, 1}, {21, 11}, {1, 11}, {11, 1}, {21, 6}, {11, 11}, {1, 6}}},
    };
    for (const Case& c : cases) {
        auto e = c.make();
        e->MoveSecondaryGripPoint(c.to.x, c.to.y, c.grip, nullptr, GripMoveOutputs{}, nullptr);
        CPointList list;
        ASSERT_TRUE(e->GetGripPoints(list, true)) << c.name;
        ExpectGrips(ListOf(list), c.grips, c.name);
    }
}

TEST(SecondaryGrips, ArcBentThroughTheCursor)
{
    auto e = Arc(0, 0, 10, 0, kPi / 2);
    e->MoveSecondaryGripPoint(9, 9, 0, nullptr, GripMoveOutputs{}, nullptr);
    CSegment seg;
    ASSERT_TRUE(e->GetSegment(seg, 0, true));
    // The arc has to pass through the cursor itself, so (9, 9) lies on the new circle. Dragging
    // the centre instead, as below, keeps radius and sweep.
    EXPECT_NEAR(std::hypot(9 - seg.cx, 9 - seg.cy), seg.radius, kExact);
    auto moved = Arc(0, 0, 10, 0, kPi / 2);
    moved->MoveSecondaryGripPoint(3, 4, 1, nullptr, GripMoveOutputs{}, nullptr);
    ASSERT_TRUE(moved->GetSegment(seg, 0, true));
    EXPECT_NEAR(seg.radius, 10, kExact);
    EXPECT_NEAR(seg.sweep, kPi / 2, kExact);
}

TEST(SecondaryGrips, StraightSegmentBetweenArcsKeepsTheArcMidpoints)
{
    auto e = std::make_unique<CCurve>(1);
    // A half circle from (-10, 0) over (-5, 5) to (0, 0), a straight piece to (10, 0), then a half
    // circle under the axis through (15, -5) to (20, 0).
    e->BeginPolyline(-10, 0);
    e->AddArc(-5, 0, 5, kPi, -kPi, -1, false);
    e->AddPoint(10, 0);
    e->AddArc(15, 0, 5, kPi, kPi, 1, false);
    std::vector<CSegment> before;
    e->GetSegments(before, true);
    ASSERT_EQ(before.size(), 3u);
    CVisitTracker store;
    store.AddSlot();
    // Each step lifts the straight piece and with it the inner end of both arcs. The arcs are
    // fitted again through their outer end and the midpoint they had before the drag, which the
    // store carries across the three steps.
    for (double dy : {0.5, 1.0, 2.0})
        e->MoveSecondaryGripPoint(5, dy, 1, nullptr, GripMoveOutputs{}, &store);
    std::vector<CSegment> after;
    e->GetSegments(after, true);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NEAR(after[0].sx, -10, kExact);
    EXPECT_NEAR(after[2].ex, 20, kExact);
    EXPECT_NEAR(after[1].sy, 2, kExact);
    EXPECT_NEAR(after[1].ey, 2, kExact);
    for (int k : {0, 2}) {
        const CSegment& a = after[static_cast<std::size_t>(k)];
        const CSegment& b = before[static_cast<std::size_t>(k)];
        EXPECT_NEAR(std::hypot(b.mx - a.cx, b.my - a.cy), a.radius, kExact) << k;
    }
}

TEST(SecondaryGrips, SplineTangentHandle)
{
    auto e = std::make_unique<CCurve>(1);
    CPointList pts;
    pts.AddPoint(0, 0);
    pts.AddPoint(10, 0);
    ASSERT_TRUE(e->MakeSplineWithTangents(&pts, 1, 0, 1, 0));
    e->GetSecondaryGripPoints(nullptr);
    // The start handle is the first point minus its tangent, the end handle the last point plus
    // its tangent, so both lie outside the curve: 0 - 1 = -1 and 10 + 1 = 11.
    ExpectGrips(ListOf(e->GetGripPoints()), {{-1, 0}, {11, 0}}, "tangent handles");
    std::string status;
    GripMoveOutputs out;
    out.status = &status;
    e->MoveSecondaryGripPoint(-3, 0, 0, nullptr, out, nullptr);
    const CSplineData* d = e->GetSplineData();
    ASSERT_NE(d, nullptr);
    // The tangent runs from the handle to the point, 0 - (-3) = 3. The status text gives the
    // opposite direction, from the point to the handle, hence 180 degrees.
    EXPECT_NEAR(d->startTangentX, 3, kExact);
    EXPECT_EQ(status, " - Spline: tangent angle  = 180.00\u00b0");
    // Dragged off the axis: the direction from the first point to the handle.
    e->MoveSecondaryGripPoint(-3, -3, 0, nullptr, out, nullptr);
    EXPECT_EQ(status, " - Spline: tangent angle  = -135.00\u00b0");
}

TEST(SecondaryGrips, SmartShapeSymmetricBothWaysSharesTheCornerSize)
{
    auto e = SmartShape(3);
    // Grip 4 sits at (18, 10) and measures from the corner (20, 10), so x = 17 means a size of 3,
    // which this symmetry applies to all four corners.
    e->MoveSecondaryGripPoint(20 - 3, 10, 4, nullptr, GripMoveOutputs{}, nullptr);
    const CSmartShapeData* d = e->GetSmartShapeData();
    ASSERT_NE(d, nullptr);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(d->cornerDx[k], 3, kExact) << k;
}

TEST(SecondaryGrips, EllipticalArcEndsAndPointLabel)
{
    // The start handle dragged to the direction of 45 degrees: the parameter
    // whose point lies in that direction.
    auto arc = EllipticalArc(2, 1, 0, kPi / 2);
    arc->MoveSecondaryGripPoint(1, 1, 3, nullptr, GripMoveOutputs{}, nullptr);
    const CEllipticalArcData* d = arc->GetEllipticalArcData();
    ASSERT_NE(d, nullptr);
    // The arc's points are (2 cos t, sin t). On the diagonal both coordinates are equal, so tan t
    // = 2 and t is about 1.107, not pi / 4.
    EXPECT_NEAR(d->startAngle, std::atan(2.0), kExact);
    EXPECT_NEAR(d->endAngle, kPi / 2, kExact);
    // Grip 4 is the end handle. The direction (-1, 1) mirrors the one before, so the parameter is
    // pi minus the same value, about 2.034.
    arc->MoveSecondaryGripPoint(-1, 1, 4, nullptr, GripMoveOutputs{}, nullptr);
    EXPECT_NEAR(arc->GetEllipticalArcData()->endAngle, kPi - std::atan(2.0), kExact);

    auto point = std::make_unique<CCurve>(1);
    point->SetAsPoint(1, 1, 0, 0, 1, "P1", 0);
    CCurve guide(-1);
    GripMoveOutputs out;
    out.guide = &guide;
    point->MoveSecondaryGripPoint(1, 5, 0, nullptr, out, nullptr);
    ASSERT_NE(point->GetPointData(), nullptr);
    // The label's angle is held in value4; from (1, 1) to (1, 5) it is a quarter turn. The label
    // text must survive the move.
    EXPECT_NEAR(point->GetPointData()->value4, kPi / 2, kExact);
    EXPECT_EQ(point->GetPointData()->label, "P1");
    EXPECT_EQ(guide.GetKind(), CurveKind::Line);
}

// A 100-square region with a 10-square island at (10, 10).
void SquareRegionWithIsland(CCurve& r)
{
    ASSERT_EQ(MakeRegion(r, *Square(0, 0, 100), true, false, false), 1);
    ASSERT_EQ(AddIsland(r, *Square(10, 10, 10), true, false, false), 1);
}

TEST(RegionGrips, ListsAndSideMoves)
{
    CCurve r(1);
    SquareRegionWithIsland(r);
    CPointList first;
    ASSERT_TRUE(r.GetGripPoints(first, true));
    // Outline start and four ends, then the island's four segment ends.
    ASSERT_EQ(first.GetSize(), 9);
    // Index 5 is the end of the island's first side, because the island lists no start point of
    // its own.
    EXPECT_NEAR(first.GetAt(5)->x, 20, kExact);
    EXPECT_NEAR(first.GetAt(5)->y, 10, kExact);
    r.GetSecondaryGripPoints(nullptr);
    ASSERT_EQ(r.GetGripPoints().GetSize(), 8);
    EXPECT_NEAR(r.GetGripPoints().GetAt(4)->x, 15, kExact);
    EXPECT_NEAR(r.GetGripPoints().GetAt(4)->y, 10, kExact);

    // The outline's first side moves down; the outline stays closed.
    r.MoveSecondaryGripPoint(50, -10, 0, nullptr, GripMoveOutputs{}, nullptr);
    CPointList v;
    r.GetVertices(v);
    // The first side joins vertices 0 and 1, and the closing vertex repeats vertex 0. It has to
    // follow, or the outline would open.
    EXPECT_NEAR(v.GetAt(0)->y, -10, kExact);
    EXPECT_NEAR(v.GetAt(1)->y, -10, kExact);
    EXPECT_NEAR(v.GetLast()->y, -10, kExact);
    EXPECT_EQ(IsValidRegion(r), 1);

    // The island's first side pulled out through the outline is refused.
    r.MoveSecondaryGripPoint(15, -50, 4, nullptr, GripMoveOutputs{}, nullptr);
    ASSERT_TRUE(r.GetGripPoints(first, true));
    EXPECT_NEAR(first.GetAt(5)->y, 10, kExact);
    EXPECT_EQ(IsValidRegion(r), 1);
}

// A single-line text with its box as path, inserted at (10, 20).
std::unique_ptr<CCurve> Text(int16_t kind)
{
    auto c = Polyline({{10, 20}, {60, 20}, {60, 30}, {10, 30}, {10, 20}});
    // The box polyline becomes a text entity by hand, so the kind and the matching record have to
    // be set together.
    c->kind = kind;
    if (kind == CurveKind::Text) {
        auto d = std::make_unique<CTextData>();
        d->insertPoint = CPoint2D(10, 20);
        d->width = 50;
        c->record = std::move(d);
    } else {
        auto d = std::make_unique<CAttributeData>();
        d->insertPoint = CPoint2D(10, 20);
        d->width = 50;
        c->record = std::move(d);
    }
    return c;
}

TEST(TextGrips, InsertionPointAndRotationHandle)
{
    for (int16_t kind : {CurveKind::Text, CurveKind::Attribute}) {
        auto t = Text(kind);
        t->MoveGripPoint(12, 25, 0, GripMoveOutputs{}, nullptr);
        CPointList list;
        ASSERT_TRUE(t->GetGripPoints(list, true));
        ExpectGrips(ListOf(list), {{12, 25}}, "insertion point");

        // Without a context asking for it a text offers no rotation handle.
        t->GetSecondaryGripPoints(nullptr);
        EXPECT_EQ(t->GetGripPoints().GetSize(), kind == CurveKind::Text ? 0 : 1);
        CDrawContext context;
        context.textHandles = true;
        // The list made without a context must not be used again once a context asks for text
        // handles. The new handle stands at the insertion point plus the width, 12 + 50 = 62.
        t->InvalidateCache();
        t->GetSecondaryGripPoints(&context);
        ExpectGrips(ListOf(t->GetGripPoints()), {{62, 25}}, "rotation handle");

        // A cursor 30 away at 45 degrees: the handle sets both the angle and the width.
        const double d = 30 / std::sqrt(2.0);
        t->MoveSecondaryGripPoint(12 + d, 25 + d, 0, &context, GripMoveOutputs{}, nullptr);
        const CTextData* text = t->GetTextData();
        const CAttributeData* attr = t->GetAttributeData();
        const double angle = text ? text->angle : attr->angle;
        const double width = text ? text->width : attr->width;
        EXPECT_NEAR(angle, kPi / 4, kExact);
        EXPECT_NEAR(width, 30, kExact);
        // Dropped on the insertion point: nothing changes.
        t->MoveSecondaryGripPoint(12, 25, 0, &context, GripMoveOutputs{}, nullptr);
        EXPECT_NEAR(text ? text->width : attr->width, 30, kExact);
    }
}

// --- third family ---------------------------------------------------------------------------------

TEST(ArcRadiusGrips, ListAndMove)
{
    auto e = Arc(0, 0, 10, 0, kPi);
    CPointList list;
    // For a half turn the two grips stand at a quarter and three quarters of the sweep. tag2 holds
    // the angle in thousandths of a radian: pi / 4 gives 785, 3 pi / 4 gives 2356.
    ASSERT_TRUE(e->GetArcRadiusGripPoints(list, true));
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_NEAR(list.GetAt(0)->x, 10 * std::cos(kPi / 4), kExact);
    EXPECT_EQ(list.GetAt(0)->tag2, 785);
    EXPECT_EQ(list.GetAt(1)->tag2, 2356);

    std::string status;
    CPoint2D anchor, centre;
    // The radius becomes the distance from centre to cursor, 4, and the sweep stays. The status
    // follows from that: chord 2 * 4 * sin(90 degrees) = 8, length 4 pi = 12.57.
    e->MoveArcRadiusGrip(0, 4, 0, nullptr, nullptr, &status, &anchor, &centre);
    CSegment seg;
    ASSERT_TRUE(e->GetSegment(seg, 0, true));
    EXPECT_EQ(e->GetKind(), CurveKind::Arc);
    EXPECT_NEAR(seg.radius, 4, kExact);
    EXPECT_NEAR(seg.sweep, kPi, kExact);
    EXPECT_EQ(status, " - Arc: radius = 4.00, angle = 180.00\u00b0, chord 8.00, length 12.57");

    auto cw = Arc(0, 0, 10, 0, -kPi / 2);
    cw->MoveArcRadiusGrip(0, 3, 1, nullptr, nullptr, &status, nullptr, nullptr);
    EXPECT_NE(status.find("angle = 90.00"), std::string::npos);
    // A cursor on the centre would mean radius 0 and is refused, so the arc keeps the 3 of the
    // move before. Null outputs are accepted.
    cw->MoveArcRadiusGrip(0, 0, 1, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(cw->GetSegment(seg, 0, true));
    EXPECT_NEAR(seg.radius, 3, kExact);

    auto circle = Circle(0, 0, 1);
    // A circle has no grips in this family, yet the call succeeds and empties the list, which
    // still held the two of the arc.
    EXPECT_TRUE(circle->GetArcRadiusGripPoints(list, true));
    EXPECT_EQ(list.GetSize(), 0);
}

}  // namespace
