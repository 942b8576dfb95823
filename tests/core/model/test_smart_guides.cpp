// Smart polar guides from a hovered grip, kind by kind, and the guide list
// that keeps no two equal guides.

#include "EntityShapes.h"

#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/SmartGuides.h"

#include "core/geometry/path/base/PathTolerance.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace entity_test;

namespace {

// A flat copy of one guide, so that the tests can compare plain values without touching the
// entities behind them.
struct Seen {
    std::string label;
    CPoint2D through;
    double angle;  // of a line guide; radius of a circle guide
};

// Keeps the order of the list, which lets tests address a guide by the index at which it was
// added.
std::vector<Seen> Guides(const CPickedEntityArray& list)
{
    std::vector<Seen> out;
    for (int i = 0; i < list.GetSize(); ++i) {
        const CTrackGuide& g = list.GetAt(i);
        // The angle runs from p1 to p2 and lies between -pi and pi, so one line drawn in opposite
        // directions gives two angles that are pi apart.
        out.push_back({GuideLabel(g.kind), g.p1, g.circle ? g.radius : std::atan2(g.p2.y - g.p1.y, g.p2.x - g.p1.x)});
    }
    return out;
}

int CountLabel(const CPickedEntityArray& list, const std::string& label)
{
    int n = 0;
    for (const Seen& s : Guides(list))
        n += s.label == label ? 1 : 0;
    return n;
}

TEST(SmartGuides, LineGripPutsThePerpendicularThroughTheOtherEnd)
{
    struct Case {
        const char* name;
        int grip;
        CPoint2D perpThrough;
    };
    // The perpendicular belongs to the end that is not hovered: grip 0 sits at (0, 0) and expects
    // it through (4, 3), grip 1 the reverse.
    const std::vector<Case> cases = {
        {"end grip 0", 0, CPoint2D(4, 3)},
        {"grip 1", 1, CPoint2D(0, 0)},
    };
    for (const Case& c : cases) {
        auto line = Line(0, 0, 4, 3);
        CPickedEntityArray list;
        AddGripGuides(*line, c.grip, &list, 1, SmartPolarSettings{});
        const std::vector<Seen> g = Guides(list);
        // One tangent, one perpendicular and four ortho lines. Stopping here on another count
        // protects the indexing of g[0] and g[1].
        ASSERT_EQ(g.size(), 6u) << c.name;
        EXPECT_EQ(g[0].label, "Tang.") << c.name;
        EXPECT_NEAR(g[0].angle, std::atan2(3.0, 4.0), 1e-9) << c.name;
        EXPECT_EQ(g[1].label, "Perp.") << c.name;
        EXPECT_NEAR(g[1].through.x, c.perpThrough.x, 1e-12) << c.name;
        EXPECT_NEAR(g[1].through.y, c.perpThrough.y, 1e-12) << c.name;
        EXPECT_NEAR(g[1].angle, std::atan2(3.0, 4.0) + kPi / 2, 1e-9) << c.name;
        EXPECT_EQ(CountLabel(list, "Ortho"), 4) << c.name;
        // The two escaped bytes are the degree sign in UTF-8. A default SmartPolarSettings adds no
        // diagonals.
        EXPECT_EQ(CountLabel(list, "45\xC2\xB0"), 0) << c.name;
        // The guide entities are construction lines in the guide colour.
        EXPECT_EQ(list.GetAt(0).entity->GetKind(), CurveKind::ConstructionLine) << c.name;
        EXPECT_EQ(list.GetAt(0).entity->color, kGuideColor) << c.name;
    }
    // Both grips in one hit test: the shared "Tang." line and the ortho lines
    // are kept once.
    auto line = Line(0, 0, 4, 3);
    // One list takes the guides of both grips, so the second call meets those of the first. The
    // two perpendiculars pass through different ends and both stay.
    CPickedEntityArray both;
    AddGripGuides(*line, 0, &both, 1, SmartPolarSettings{});
    AddGripGuides(*line, 1, &both, 1, SmartPolarSettings{});
    EXPECT_EQ(CountLabel(both, "Tang."), 1);
    EXPECT_EQ(CountLabel(both, "Perp."), 2);
    EXPECT_EQ(CountLabel(both, "Ortho"), 4);
}

TEST(SmartGuides, SwitchesByKind)
{
    struct Case {
        const char* name;
        std::unique_ptr<CCurve> c;
        // Chooses the function under test: AddSpecialPointGuides when true, AddGripGuides when
        // false. The index then counts special points or grips.
        bool special;  // second family
        int index;
        int ortho;
        bool diagonals;
        int orthoCount;
        int diagCount;
        int total;
    };
    auto point = std::make_unique<CCurve>(1);
    point->SetAsPoint(2, 3, 0, 0, 1.0, "", 0.0);
    auto text = std::make_unique<CCurve>(1);
    text->kind = CurveKind::Text;
    auto td = std::make_unique<CTextData>();
    // Filled in before the move below, after which td no longer holds the record.
    td->insertPoint = CPoint2D(1, 1);
    text->record = std::move(td);
    auto circle = Circle(0, 0, 2);
    // Points added here are what AddSpecialPointGuides looks up by index, so this one becomes
    // special point 0.
    circle->GripPoints().AddPoint(0, 0);
    // A second circle is needed because each case takes ownership of its entity.
    auto circleOn = Circle(0, 0, 2);
    circleOn->GripPoints().AddPoint(0, 0);
    // Filled with push_back because a braced list would copy its elements, and a Case holding a
    // unique_ptr cannot be copied.
    std::vector<Case> cases;
    cases.push_back({"point, ortho off", std::move(point), false, 0, 0, false, 2, 0, 2});
    cases.push_back({"text, ortho off, diagonals on", std::move(text), false, 0, 0, true, 2, 2, 4});
    // With ortho off a special point of a circle yields nothing, even with diagonals switched on.
    // The grips of the point and the text above keep their two ortho lines regardless.
    cases.push_back({"circle special point, ortho off", std::move(circle), true, 0, 0, true, 0, 0, 0});
    cases.push_back({"circle special point, ortho on", std::move(circleOn), true, 0, 1, true, 2, 2, 4});
    // A horizontal line: its own line and the perpendicular at its start
    // stand for three of the four ortho lines.
    cases.push_back({"horizontal line, diagonals on", Line(0, 0, 4, 0), false, 1, 1, true, 1, 4, 7});
    for (Case& c : cases) {
        CPickedEntityArray list;
        SmartPolarSettings settings;
        settings.diagonals = c.diagonals;
        if (c.special)
            AddSpecialPointGuides(*c.c, c.index, &list, c.ortho, settings);
        else
            AddGripGuides(*c.c, c.index, &list, c.ortho, settings);
        EXPECT_EQ(CountLabel(list, "Ortho"), c.orthoCount) << c.name;
        EXPECT_EQ(CountLabel(list, "45\xC2\xB0"), c.diagCount) << c.name;
        // The total catches guides under other labels. For the horizontal line the 7 are one
        // tangent, one perpendicular, one ortho line left at x = 4, and two diagonals through each
        // end.
        EXPECT_EQ(list.GetSize(), c.total) << c.name;
    }
    // No list, no guides; an index past the special points adds nothing.
    auto l = Line(0, 0, 1, 0);
    // Nothing can be checked afterwards; the call only has to return without touching the missing
    // list.
    AddGripGuides(*l, 0, nullptr, 1, SmartPolarSettings{});
    CPickedEntityArray list;
    AddSpecialPointGuides(*l, 3, &list, 1, SmartPolarSettings{});
    EXPECT_EQ(list.GetSize(), 0);
}

TEST(SmartGuides, PolylineVertexAndArc)
{
    // Vertex 1 joins a straight segment and an arc.
    auto p = Polyline({{0, 0}, {10, 0}});
    // The arc has its centre at (10, 5) and radius 5, so its start angle of -pi/2 puts its first
    // point on vertex 1 at (10, 0).
    p->AddArc(10, 5, 5, -kPi / 2, kPi, 1, false);
    CPickedEntityArray list;
    AddGripGuides(*p, 1, &list, 0, SmartPolarSettings{});
    const std::vector<Seen> g = Guides(list);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].label, "Tang.");
    // Along the x axis the direction may come out as pi or -pi, depending on the sign of a zero,
    // hence the absolute value.
    EXPECT_NEAR(std::fabs(g[0].angle), kPi, 1e-9);
    EXPECT_EQ(g[1].label, "Circle");
    EXPECT_NEAR(g[1].through.x, 10, 1e-9);
    EXPECT_NEAR(g[1].through.y, 5, 1e-9);
    // For a circle guide this field holds the radius, here the arc's 5.
    EXPECT_NEAR(g[1].angle, 5, 1e-9);
    // The last vertex: the segment past the end offers nothing new.
    CPickedEntityArray last;
    AddGripGuides(*p, 2, &last, 0, SmartPolarSettings{});
    EXPECT_EQ(last.GetSize(), 1);

    // A special point of a polyline: the path's direction there and the perpendicular.
    auto sq = Square(0, 0, 10);
    // The middle of the right side, where the path runs straight up; that is the pi / 2 expected
    // below.
    sq->GripPoints().AddPoint(10, 5);
    CPickedEntityArray mid;
    AddSpecialPointGuides(*sq, 0, &mid, 0, SmartPolarSettings{});
    const std::vector<Seen> m = Guides(mid);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_NEAR(m[0].angle, kPi / 2, 1e-9);
    EXPECT_EQ(m[1].label, "Perp.");
}

TEST(SmartGuides, ListRejectsEqualGuides)
{
    CPickedEntityArray list;
    // Each add returns the index of the new guide or -1 when an equal one exists. Refused guides
    // use up no index, so the accepted ones here count 0, 1, 2, 3, 4.
    EXPECT_EQ(list.AddCircleGuide(CPoint2D(1, 1), 2), 0);
    EXPECT_EQ(list.AddCircleGuide(CPoint2D(1, 1 + 5e-8), 2 + 5e-8), -1);
    EXPECT_EQ(list.AddCircleGuide(CPoint2D(1, 1), 2.1), 1);
    // This is the line y = x. The next call describes it again under another kind and is refused,
    // so the kind does not keep two equal lines apart.
    EXPECT_EQ(list.AddSegmentGuide(CPoint2D(0, 0), CPoint2D(1, 1), GuideKind::Tangent), 2);
    // A point on that line, the opposite direction: the same guide.
    EXPECT_EQ(list.AddSegmentGuide(CPoint2D(3, 3), CPoint2D(2, 2), GuideKind::Perpendicular), -1);
    // Shifted up by 0.1, the line is parallel to y = x but no longer the same one.
    EXPECT_EQ(list.AddSegmentGuide(CPoint2D(3, 3.1), CPoint2D(2, 2.1), GuideKind::Tangent), 3);
    // The second point of an angle guide lies the point factor away.
    const int i = list.AddRayGuide(CPoint2D(5, 0), 0.3, GuideKind::Tangent);
    ASSERT_EQ(i, 4);
    const double f = path_tol_get_point_factor();
    EXPECT_NEAR(list.GetAt(i).p2.x, 5 + f * std::cos(0.3), 1e-12);
    EXPECT_NEAR(list.GetAt(i).p2.y, f * std::sin(0.3), 1e-12);
    EXPECT_EQ(list.GetAt(0).entity->GetKind(), CurveKind::Circle);

    // "Ortho" guides turn by the snap grid's angle.
    CPickedEntityArray turned;
    // The angle is a global that other tests read too. It is turned only while the guide is added
    // and set back before the checks; the stored points keep the turn.
    g_dSnapGridAngle = 0.25;
    turned.AddRayGuide(CPoint2D(0, 0), 0.0, GuideKind::Ortho);
    g_dSnapGridAngle = 0.0;
    const CTrackGuide& g = turned.GetAt(0);
    EXPECT_NEAR(std::atan2(g.p2.y - g.p1.y, g.p2.x - g.p1.x), 0.25, 1e-9);
}

// Restores the snap grid's angle a test turns.
struct GridAngleScope {
    // The destructor sets zero rather than the earlier value, so scopes must not be nested. It
    // also runs when a failed ASSERT leaves the test early.
    explicit GridAngleScope(double angle) { g_dSnapGridAngle = angle; }
    ~GridAngleScope() { g_dSnapGridAngle = 0.0; }
};

TEST(SmartGuides, EqualGuidesByKind)
{
    struct Case {
        const char* name;
        double gridAngle;
        // Both steps are stored as callables and run on one fresh list per case, the first always
        // expected at index 0.
        std::function<int(CPickedEntityArray&)> first;
        std::function<int(CPickedEntityArray&)> second;
        int secondIndex;  // -1: refused as equal
    };
    const CPoint2D o(2, 3);
    // From (2, 3) the point (5, 6) is 3 right and 3 up, so it lies on the 45 degree line, while
    // the 135 degree line through it is a new one. With the 5e-8 accepted as equal in the test
    // above, the circle cases place the radius tolerance between 5e-8 and 1e-6.
    const std::vector<Case> cases = {
        {"the same ortho guide", 0.0, [&](auto& l) { return l.AddRayGuide(o, 0.0, GuideKind::Ortho); },
         [&](auto& l) { return l.AddRayGuide(o, 0.0, GuideKind::Ortho); }, -1},
        {"the same ortho guide on a turned grid", 0.3,
         [&](auto& l) { return l.AddRayGuide(o, kGuideRightAngle, GuideKind::Ortho); },
         [&](auto& l) { return l.AddRayGuide(o, kGuideRightAngle, GuideKind::Ortho); }, -1},
        {"ortho horizontal and vertical", 0.0, [&](auto& l) { return l.AddRayGuide(o, 0.0, GuideKind::Ortho); },
         [&](auto& l) { return l.AddRayGuide(o, kGuideRightAngle, GuideKind::Ortho); }, 1},
        {"45 through a point of a 45", 0.0, [&](auto& l) { return l.AddRayGuide(o, kGuide45, GuideKind::Diagonal); },
         [&](auto& l) { return l.AddRayGuide(CPoint2D(5, 6), kGuide45, GuideKind::Diagonal); }, -1},
        {"135 through a point of a 45", 0.0, [&](auto& l) { return l.AddRayGuide(o, kGuide45, GuideKind::Diagonal); },
         [&](auto& l) { return l.AddRayGuide(CPoint2D(5, 6), kGuide135, GuideKind::Diagonal); }, 1},
        {"circles 1e-6 apart in radius", 0.0, [&](auto& l) { return l.AddCircleGuide(o, 5.0); },
         [&](auto& l) { return l.AddCircleGuide(o, 5.0 + 1e-6); }, 1},
        {"circles 1e-8 apart in radius", 0.0, [&](auto& l) { return l.AddCircleGuide(o, 5.0); },
         [&](auto& l) { return l.AddCircleGuide(o, 5.0 + 1e-8); }, -1},
    };
    for (const Case& c : cases) {
        // Made inside the loop so that the angle is back at zero before the next case begins.
        GridAngleScope grid(c.gridAngle);
        CPickedEntityArray list;
        EXPECT_EQ(c.first(list), 0) << c.name;
        EXPECT_EQ(c.second(list), c.secondIndex) << c.name;
    }
}

TEST(SmartGuides, OrthoGuidesTurnKeepingTheirTaxicabLength)
{
    GridAngleScope grid(0.5);
    CPickedEntityArray list;
    // The offsets are 3 and 4, so the straight length would be 5; the guide is instead given the
    // length 3 + 4 = 7.
    ASSERT_EQ(list.AddSegmentGuide(CPoint2D(1, 1), CPoint2D(4, 5), GuideKind::Ortho), 0);
    const CTrackGuide& g = list.GetAt(0);
    // |dx| + |dy| = 7 along the direction turned by the grid angle.
    const double turned = std::atan2(4.0, 3.0) + 0.5;
    // The turned direction is about 0.927 + 0.5 = 1.427, which puts p2 near (2.00, 7.93).
    EXPECT_NEAR(g.p2.x, 1 + 7 * std::cos(turned), 1e-12);
    EXPECT_NEAR(g.p2.y, 1 + 7 * std::sin(turned), 1e-12);
    // Other kinds keep their points.
    ASSERT_EQ(list.AddSegmentGuide(CPoint2D(1, 1), CPoint2D(4, 5), GuideKind::Tangent), 1);
    // The grid is still turned by 0.5 here, so unchanged points show that the turn depends on the
    // kind.
    EXPECT_NEAR(list.GetAt(1).p2.x, 4, 1e-15);
}

TEST(SmartGuides, RecordsBuildTheirEntityAndCopyWithTheSpareWord)
{
    CPickedEntityArray list;
    ASSERT_EQ(list.AddSegmentGuide(CPoint2D(0, 0), CPoint2D(1, 0), GuideKind::Perpendicular), 0);
    ASSERT_EQ(list.AddCircleGuide(CPoint2D(3, 3), 2), 1);
    for (int i = 0; i < 2; ++i) {
        const CCurve& e = *list.GetAt(i).entity;
        EXPECT_TRUE(e.IsSelected());
        EXPECT_EQ(e.color, kGuideColor);
    }
    EXPECT_EQ(list.GetAt(0).entity->GetKind(), CurveKind::ConstructionLine);
    EXPECT_EQ(list.GetAt(0).GetLabel(), "Perp.");
    EXPECT_EQ(list.GetAt(0).spare, 0);
    // Filled field by field to equal the circle already at index 1, which AddCircleGuide would
    // refuse; AddCopy has to append it all the same.
    CTrackGuide record;
    record.circle = 1;
    record.kind = GuideKind::Circle;
    record.p1 = CPoint2D(3, 3);
    record.radius = 2;
    record.spare = 7;
    // A copy is appended as it is, equal or not.
    const int i = list.AddCopy(record);
    ASSERT_EQ(i, 2);
    EXPECT_EQ(list.GetAt(i).spare, 7);
    EXPECT_EQ(list.GetAt(i).entity->GetKind(), CurveKind::Circle);
    // The copy owns an entity of its own, so removing either record cannot take the other's entity
    // with it.
    EXPECT_NE(list.GetAt(i).entity.get(), record.entity.get());
    EXPECT_EQ(list.GetAt(i).GetLabel(), "Circle");
    list.RemoveAll();
    EXPECT_EQ(list.GetSize(), 0);
}

}  // namespace
