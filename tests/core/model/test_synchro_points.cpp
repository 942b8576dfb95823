// Synchro points of tapered parts: placing them by click and at corners,
// keeping them on their contour, and carrying them onto the offset contour.

#include "EntityShapes.h"

#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/collection/SynchroPoints.h"
#include "tests/support/TestSupport.h"

#include "platform/base/CMioMemFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace entity_test;

namespace {

// A 10 x 10 counter-clockwise square region from (0, 0), optionally with a
// square island of side 2 at (4, 4).
std::unique_ptr<CCurve> SquareRegion(bool island)
{
    auto r = std::make_unique<CCurve>(1);
    auto outline = Square(0, 0, 10);
    EXPECT_EQ(MakeRegion(*r, *outline, true, false, false), 1);
    if (island) {
        auto hole = Polyline({{4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}});
        EXPECT_EQ(AddIsland(*r, *hole, true, false, false), 1);
    }
    return r;
}

CSynchroPoint At(double x, double y, int segment, double position)
{
    CSynchroPoint p;
    p.point = CPoint2D(x, y);
    p.segment = segment;
    p.param = position;
    return p;
}

TEST(SynchroPoints, CornerPointLandsInTheMiddleOfTheRoundedCorner)
{
    struct Case {
        const char* name;
        CPoint2D corner;
        int segment;
    };
    const std::vector<Case> cases = {
        {"second corner", CPoint2D(10, 0), 1},
        {"third corner", CPoint2D(10, 10), 2},
        {"fourth corner", CPoint2D(0, 10), 3},
    };
    for (const Case& c : cases) {
        auto r = SquareRegion(false);
        r->SyncPoints().push_back(At(c.corner.x, c.corner.y, c.segment, c.segment));
        CCurve offset(2);
        ASSERT_TRUE(OffsetWithSynchro(*r, offset, 0.05)) << c.name;
        ASSERT_EQ(offset.GetSyncPoints().size(), 1u) << c.name;
        const CSynchroPoint& p = offset.GetSyncPoints()[0];
        CSegment arc;
        ASSERT_TRUE(offset.GetSegment(arc, p.segment, true, offset.GetPath(1))) << c.name;
        EXPECT_TRUE(arc.arc) << c.name;
        EXPECT_NEAR(arc.cx, c.corner.x, 1e-6) << c.name;
        EXPECT_NEAR(arc.cy, c.corner.y, 1e-6) << c.name;
        EXPECT_DOUBLE_EQ(p.param, p.segment + 0.5) << c.name;
        // The middle of the corner arc lies on the diagonal out of the corner.
        EXPECT_NEAR(std::hypot(p.point.x - c.corner.x, p.point.y - c.corner.y), 0.05, 1e-6) << c.name;
        EXPECT_NEAR(std::fabs(p.point.x - c.corner.x), std::fabs(p.point.y - c.corner.y), 1e-6) << c.name;
    }
}

TEST(SynchroPoints, OffsetKeepsTheStartAndTheIslands)
{
    auto r = SquareRegion(true);
    GetIsland(*r, 0)->SyncPoints().push_back(At(4, 5, 0, 0.5));
    r->SyncPoints().push_back(At(5, 0, 0, 0.5));
    CCurve offset(2);
    ASSERT_TRUE(OffsetWithSynchro(*r, offset, 0.5));
    ASSERT_EQ(offset.GetKind(), CurveKind::Region);
    ASSERT_EQ(GetIslandCount(offset), 1);
    // The outline's start corner (0, 0) is rounded: the start sits in the
    // middle of that arc, and the contour runs the same way round.
    CPoint2D s;
    ASSERT_TRUE(offset.GetEndPoint(0, s, offset.GetPath(1)));
    EXPECT_NEAR(s.x, -0.5 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(s.y, -0.5 / std::sqrt(2.0), 1e-6);
    EXPECT_EQ(CCurve::GetPathArea(offset.GetPath(1), false) > 0.0, CCurve::GetPathArea(r->GetPath(1), false) > 0.0);
    ASSERT_EQ(offset.GetSyncPoints().size(), 1u);
    EXPECT_NEAR(offset.GetSyncPoints()[0].point.x, 5, 1e-6);
    EXPECT_NEAR(offset.GetSyncPoints()[0].point.y, -0.5, 1e-6);
    // The island shrinks by the same distance and keeps its point.
    CCurve* island = GetIsland(offset, 0);
    ASSERT_EQ(island->GetSyncPoints().size(), 1u);
    EXPECT_NEAR(island->GetSyncPoints()[0].point.x, 4.5, 1e-6);
    EXPECT_NEAR(island->GetSyncPoints()[0].point.y, 5, 1e-6);
    EXPECT_NEAR(std::fabs(CCurve::GetPathArea(island->GetPath(1), false)), 1.0, 1e-6);
}

TEST(SynchroPoints, NoOffsetCopiesThePoints)
{
    for (double d : {0.0, 5e-8, -5e-8}) {
        auto r = SquareRegion(false);
        r->SyncPoints().push_back(At(5, 0, 0, 0.5));
        CCurve copy(2);
        ASSERT_TRUE(OffsetWithSynchro(*r, copy, d));
        ASSERT_EQ(copy.GetSyncPoints().size(), 1u);
        EXPECT_EQ(copy.GetSyncPoints()[0].param, 0.5);
        EXPECT_EQ(CCurve::GetPathArea(copy.GetPath(1), true), 100.0);
    }
}

TEST(SynchroPoints, CarriedStartNeverLandsAtTheEnd)
{
    // The source's start finds its foot a hair before the target's end.
    auto target = Polyline({{0, -1}, {10, -1}, {10, 9}, {0, 9}, {0, -1}});
    ASSERT_TRUE(MapSynchroPoint(*target, At(-0.0001, -0.9999, 0, 0.0), 2.0));
    ASSERT_EQ(target->GetSyncPoints().size(), 1u);
    EXPECT_EQ(target->GetSyncPoints()[0].param, 0.0);
    EXPECT_EQ(target->GetSyncPoints()[0].segment, 0);
    // A point from far along that would land at the start goes to the end.
    auto other = Polyline({{0, -1}, {10, -1}, {10, 9}, {0, 9}, {0, -1}});
    ASSERT_TRUE(MapSynchroPoint(*other, At(-0.1, -1.2, 3, 3.99), 2.0));
    EXPECT_EQ(other->GetSyncPoints()[0].param, 4.0);
    EXPECT_EQ(other->GetSyncPoints()[0].segment, 3);
}

TEST(SynchroPoints, AddByClick)
{
    struct Case {
        const char* name;
        CPoint2D click;
        bool added;
        int contour;  // -1 outline, 0 the island
        bool message;
    };
    const std::vector<Case> cases = {
        {"on the outline", CPoint2D(5, -0.2), true, -1, false},
        {"nearest the island", CPoint2D(3.8, 5), true, 0, false},
        {"on the start", CPoint2D(0, 0), false, -1, true},
        {"at the very end", CPoint2D(-0.0000001, 0.0000001), false, -1, true},
    };
    for (const Case& c : cases) {
        auto r = SquareRegion(true);
        TestReporter().messages.clear();
        EXPECT_EQ(AddSynchroPoint(*r, c.click.x, c.click.y, 1e-6, true), c.added) << c.name;
        const std::size_t own = r->GetSyncPoints().size();
        const std::size_t island = GetIsland(*r, 0)->GetSyncPoints().size();
        EXPECT_EQ(own, c.added && c.contour < 0 ? 1u : 0u) << c.name;
        EXPECT_EQ(island, c.added && c.contour == 0 ? 1u : 0u) << c.name;
        ASSERT_EQ(TestReporter().messages.size(), c.message ? 1u : 0u) << c.name;
        if (c.message) {
            EXPECT_EQ(TestReporter().messages[0].text, kSynchroTooNearStart) << c.name;
        }
    }
    // Sorted by position when asked.
    auto r = SquareRegion(false);
    ASSERT_TRUE(AddSynchroPoint(*r, 10, 5, 1e-6, true));
    ASSERT_TRUE(AddSynchroPoint(*r, 5, 0, 1e-6, true));
    ASSERT_EQ(r->GetSyncPoints().size(), 2u);
    EXPECT_NEAR(r->GetSyncPoints()[0].param, 0.5, 1e-9);
    EXPECT_NEAR(r->GetSyncPoints()[1].param, 1.5, 1e-9);
    EXPECT_EQ(r->GetSyncPoints()[1].segment, 1);
    EXPECT_EQ(GetEndPosition(*r), 4.0);
}

TEST(SynchroPoints, StartMovedByClickCarriesThePoints)
{
    auto r = SquareRegion(false);
    ASSERT_TRUE(AddSynchroPoint(*r, 10, 5, 1e-6, true));
    TestReporter().messages.clear();
    // Too near the synchro point: refused with a message, nothing changes.
    EXPECT_FALSE(MoveStartPointByClick(*r, 10.0, 5.0000001, 1e-6));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text, kStartTooNearSynchro);
    CPoint2D s;
    ASSERT_TRUE(r->GetEndPoint(0, s, r->GetPath(1)));
    EXPECT_EQ(s.x, 0);
    // Elsewhere the contour starts there and the point keeps its place.
    ASSERT_TRUE(MoveStartPointByClick(*r, 10, 0, 1e-6));
    ASSERT_TRUE(r->GetEndPoint(0, s, r->GetPath(1)));
    EXPECT_NEAR(s.x, 10, 1e-9);
    EXPECT_NEAR(s.y, 0, 1e-9);
    ASSERT_EQ(r->GetSyncPoints().size(), 1u);
    EXPECT_NEAR(r->GetSyncPoints()[0].param, 0.5, 1e-9);
    EXPECT_EQ(r->GetSyncPoints()[0].point.y, 5);
}

TEST(SynchroPoints, CornersAndArcChanges)
{
    struct Case {
        const char* name;
        std::unique_ptr<CCurve> c;
        CornerCounts counts;
        std::vector<double> atCorners;  // positions of type 1 (corners)
        std::vector<double> atChanges;  // positions of type 2 (arc changes)
    };
    // A slot: two straight sides joined by tangent half circles.
    auto slot = Polyline({{0, 0}, {10, 0}});
    slot->AddArc(10, 2, 2, -kPi / 2, kPi, 1, false);
    slot->AddPoint(0, 4);
    slot->AddArc(0, 2, 2, kPi / 2, kPi, 1, false);
    std::vector<Case> cases;
    cases.push_back({"closed square: the closing junction is not counted", Square(0, 0, 10), {3, 0, 4}, {1, 2, 3}, {}});
    cases.push_back({"slot: tangent arcs", std::move(slot), {0, 3, 4}, {}, {1, 2, 3}});
    cases.push_back({"one segment", Line(0, 0, 1, 0), {0, 0, 1}, {}, {}});
    for (Case& c : cases) {
        const CornerCounts n = CountCorners(*c.c, 0.01);
        EXPECT_EQ(n.corners, c.counts.corners) << c.name;
        EXPECT_EQ(n.arcChanges, c.counts.arcChanges) << c.name;
        EXPECT_EQ(n.segments, c.counts.segments) << c.name;
        const auto positions = [&](CornerSynchroType type) {
            AddSynchroAtCorners(*c.c, type, 0.01);
            std::vector<double> out;
            for (const CSynchroPoint& p : c.c->GetSyncPoints())
                out.push_back(std::round(p.param * 1e6) / 1e6);
            return out;
        };
        EXPECT_EQ(positions(CornerSynchroType::Corner), c.atCorners) << c.name;
        EXPECT_EQ(positions(CornerSynchroType::ArcChange), c.atChanges) << c.name;
    }
}

TEST(SynchroPoints, ReversingKeepsThePointsWhereTheyWere)
{
    auto r = SquareRegion(false);
    ASSERT_TRUE(AddSynchroPoint(*r, 5, 0, 1e-6, true));
    ASSERT_TRUE(AddSynchroPoint(*r, 10, 2, 1e-6, true));
    Reverse(*r);
    ReverseSynchroPoints(*r);
    ASSERT_EQ(r->GetSyncPoints().size(), 2u);
    EXPECT_EQ(r->GetSyncPoints()[0].point.x, 10);
    EXPECT_EQ(r->GetSyncPoints()[0].point.y, 2);
    EXPECT_NEAR(r->GetSyncPoints()[0].param, 2.8, 1e-9);
    EXPECT_NEAR(r->GetSyncPoints()[1].param, 3.5, 1e-9);
    // Coordinates follow the stored positions after the path moved.
    r->MoveCurve(1, 0);
    EXPECT_TRUE(UpdateSynchroPoints(*r));
    EXPECT_NEAR(r->GetSyncPoints()[0].point.x, 11, 1e-9);
}

// A position read from a damaged file may be any number: one beyond what an
// int holds still finds a segment (the first or the last) without undefined
// conversions.
TEST(SynchroPoints, PositionsFarBeyondThePathFindAnEndSegment)
{
    for (double position : {1e300, 3e9, -3e9, -1e300, 2147483648.0}) {
        SCOPED_TRACE(position);
        auto square = Square(0, 0, 10);
        square->SyncPoints().push_back(At(0, 0, 0, position));
        UpdateSynchroPoints(*square);
        ASSERT_EQ(square->GetSyncPoints().size(), 1u);
        EXPECT_EQ(square->GetSyncPoints()[0].param, position);
    }
}

TEST(SynchroPoints, StoredWithTheRecord)
{
    auto r = SquareRegion(true);
    ASSERT_TRUE(AddSynchroPoint(*r, 5, 0, 1e-6, true));
    ASSERT_TRUE(AddSynchroPoint(*r, 3.9, 5, 1e-6, true));
    CMioMemFile out;
    ASSERT_TRUE(WriteWithSynchro(*r, out));
    const std::vector<uint8_t> bytes = out.Detach();

    CCurve back(7);
    CMioMemFile in(bytes, 0);
    ASSERT_TRUE(ReadWithSynchro(back, in));
    EXPECT_EQ(back.id, r->id);
    ASSERT_EQ(back.GetSyncPoints().size(), 1u);
    EXPECT_EQ(back.GetSyncPoints()[0].param, r->GetSyncPoints()[0].param);
    ASSERT_EQ(GetIslandCount(back), 1);
    ASSERT_EQ(GetIsland(back, 0)->GetSyncPoints().size(), 1u);
    CMioMemFile again;
    ASSERT_TRUE(WriteWithSynchro(back, again));
    EXPECT_EQ(again.Detach(), bytes);

    // A record cut short anywhere is refused and the entity stays as it was.
    for (std::size_t cut : {bytes.size() - 1, bytes.size() - 20, bytes.size() / 2, std::size_t{10}}) {
        CCurve kept(9);
        kept.Copy(*Square(0, 0, 3));
        kept.SyncPoints().push_back(At(1, 0, 0, 1.0 / 3.0));
        CMioMemFile shortFile(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), 0);
        EXPECT_FALSE(ReadWithSynchro(kept, shortFile)) << cut;
        EXPECT_EQ(kept.GetKind(), CurveKind::Polyline) << cut;
        EXPECT_EQ(kept.GetSyncPoints().size(), 1u) << cut;
    }
}

}  // namespace
