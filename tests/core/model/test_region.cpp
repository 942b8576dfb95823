// Regions: making them, their islands and checks, and their stored record.

#include "EntityShapes.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/base/ModelIO.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

#include "core/geometry/path/curve/PathEval.h"
#include "platform/base/CMioMemFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <numbers>
#include <vector>

using entity_test::SquarePath;

namespace {

// Regions are built here from squares, circles and hand-made outlines, and then asked what they
// make of islands, crossings, direction, vertex edits and storage. Most cases start from
// SquareRegion, which makes the outline with its check on and adds islands with theirs off, so a
// test can begin from any layout it likes. The record tests use FilledRegion for a region with
// telling values, then BlockOf and ReadBlock to turn the collection into bytes and back. Comparing
// two byte blocks there covers all stored fields at once.
constexpr double kPi = std::numbers::pi;

// A 100 x 100 square region with the given square islands (x, y, side).
void SquareRegion(CCurve& r, std::initializer_list<std::array<double, 3>> islands)
{
    CCurve outline(-1);
    SquarePath(outline, 0, 0, 100);
    // ASSERT_EQ returns from the function it stands in, which is why this helper is void and fills
    // a region passed by reference. A failure ends only the helper: the calling test runs on with
    // whatever r then holds.
    ASSERT_EQ(MakeRegion(r, outline, true, false, false), 1);
    for (const auto& s : islands) {
        CCurve island(-1);
        SquarePath(island, s[0], s[1], s[2]);
        ASSERT_EQ(AddIsland(r, island, false, false, false), 1);
    }
}

// Detach hands the written bytes over as a vector, so the stored states of two collections can be
// compared with one equality test.
std::vector<uint8_t> BlockOf(const CQVKCurves& c)
{
    CMioMemFile out;
    c.WriteToMemFile(out, false, false);
    return out.Detach();
}

// The reader's own verdict is passed on, so refusal tests can feed in damaged bytes and look at
// the result.
bool ReadBlock(CQVKCurves& c, const std::vector<uint8_t>& bytes)
{
    CMioMemFile f(bytes, 0);
    return c.ReadFromMemFile(f, false, true, false, false);
}

// Intersections and shape tests see a region's islands.
TEST(Region, IntersectionsReachTheIslandsOutlineFirst)
{
    CCurve r(1);
    SquareRegion(r, {{40, 40, 20}});
    CCurve line(2);
    // The line runs along y = 50 and passes both sides of the outline. It meets the outline at x =
    // 0 and 100 and the island, which spans 40 to 60, at x = 40 and 60: four points in all.
    line.MakeSegment(CPoint2D(-10, 50), CPoint2D(110, 50), CurveKind::Line);
    CPointList out;
    GetIntersections(r, line, out, IntersectMode::Plain);
    ASSERT_EQ(out.GetSize(), 4);
    const double xs[] = {out.GetAt(0)->x, out.GetAt(1)->x, out.GetAt(2)->x, out.GetAt(3)->x};
    // The first pair must come from the outline and the second from the island, but the order
    // within a pair is left open.
    EXPECT_TRUE((xs[0] == 0 && xs[1] == 100) || (xs[0] == 100 && xs[1] == 0));
    EXPECT_TRUE((xs[2] == 40 && xs[3] == 60) || (xs[2] == 60 && xs[3] == 40));
    EXPECT_FALSE(IsSimpleClosed(r));
}

TEST(Region, FromACircleIsTwoHalfCirclesStartingAtAngleZero)
{
    CCurve circle(-1);
    circle.MakeCircle(3, 4, 2);
    circle.kind = CurveKind::Circle;
    CCurve r(7);
    ASSERT_EQ(MakeRegion(r, circle, true, false, false), 1);
    EXPECT_EQ(r.GetKind(), CurveKind::Region);
    EXPECT_EQ(r.id, 7);
    std::vector<CSegment> segs;
    ASSERT_TRUE(r.GetSegments(segs, false));
    ASSERT_EQ(segs.size(), 2u);
    // With centre (3, 4) and radius 2, angle zero is the point (5, 4).
    EXPECT_NEAR(segs[0].sx, 5.0, 1e-12);
    EXPECT_NEAR(segs[0].sy, 4.0, 1e-12);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(segs[static_cast<std::size_t>(i)].arc);
        // The remainder by a full turn treats angles that differ by 2 pi as equal. Segment 0 must
        // start at 0 and segment 1 at pi, in whichever turn the angle is stored.
        EXPECT_NEAR(std::remainder(segs[static_cast<std::size_t>(i)].startAngle - i * kPi, 2 * kPi), 0.0, 1e-12);
        // The sign matters as well as the size: two sweeps of +pi go round once in the same
        // direction.
        EXPECT_NEAR(segs[static_cast<std::size_t>(i)].sweep, kPi, 1e-12);
        EXPECT_NEAR(segs[static_cast<std::size_t>(i)].radius, 2.0, 1e-12);
    }
    EXPECT_EQ(IsValidRegion(r), 1);
}

TEST(Region, SourcesThatAreNotSimpleAndClosedAreRefused)
{
    // Three points with no return to the start leave this path open.
    CCurve open(-1);
    open.BeginPolyline(0, 0);
    open.AddPoint(10, 0);
    open.AddPoint(10, 10);
    // This path does close, but its diagonals cross at (5, 5).
    CCurve eight(-1);
    eight.BeginPolyline(0, 0);
    eight.AddPoint(10, 10);
    eight.AddPoint(10, 0);
    eight.AddPoint(0, 10);
    eight.AddPoint(0, 0);
    CCurve line(-1);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
    for (CCurve* source : {&open, &eight, &line}) {
        CCurve r(1);
        EXPECT_EQ(MakeRegion(r, *source, true, false, false), 0);
        // A refused source must leave the target empty, not half built.
        EXPECT_EQ(r.GetKind(), CurveKind::Empty);
    }
    // Unchecked, a figure-eight still makes a region; a line has no polyline boundary.
    CCurve r(1);
    EXPECT_EQ(MakeRegion(r, eight, false, false, false), 1);
    // By now r holds the region made from the figure-eight, so only the return value is checked
    // here.
    EXPECT_EQ(MakeRegion(r, line, false, false, false), 0);
}

TEST(Region, IslandChecksRefuseWhatBreaksTheRegion)
{
    // The existing island covers 10 to 20 both ways. {15, 15, 10} covers 15 to 25 and crosses it,
    // {12, 12, 3} covers 12 to 15 and lies within it, and {5, 5, 30} covers 5 to 35 and surrounds
    // it. {0, 40, 10} shares part of the side x = 0 with the outline, and touching is enough for a
    // refusal.
    struct Case {
        const char* name;
        std::array<double, 3> island;
        bool accepted;
    } cases[] = {
        {"inside, clear of everything", {60, 60, 10}, true},  {"touches the outline", {0, 40, 10}, false},
        {"crosses the existing island", {15, 15, 10}, false}, {"inside the existing island", {12, 12, 3}, false},
        {"surrounds the existing island", {5, 5, 30}, false}, {"outside the outline", {120, 0, 10}, false},
    };
    for (const Case& c : cases) {
        CCurve r(1);
        SquareRegion(r, {{10, 10, 10}});
        CCurve island(-1);
        SquarePath(island, c.island[0], c.island[1], c.island[2]);
        EXPECT_EQ(AddIsland(r, island, true, false, false), c.accepted ? 1 : 0) << c.name;
        EXPECT_EQ(GetIslandCount(r), c.accepted ? 2 : 1) << c.name;
        // Without the check the island is taken as it is.
        CCurve unchecked(1);
        SquareRegion(unchecked, {{10, 10, 10}});
        EXPECT_EQ(AddIsland(unchecked, island, false, false, false), 1) << c.name;
        EXPECT_EQ(GetIslandCount(unchecked), 2) << c.name;
        // Checking afterwards must give the same verdict as checking on the way in, so one
        // accepted flag serves both.
        EXPECT_EQ(IsValidRegion(unchecked), c.accepted ? 1 : 0) << c.name;
    }
}

// The path library reports the closing point of a closed outline as one
// self-intersection: one is a simple outline, two are a crossing.
TEST(Region, OutlineMustNotCrossItself)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> outline;
        int valid;
    } cases[] = {
        {"pentagram: five crossings", {}, 0},
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1},
        {"figure-eight: one crossing", {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, 0},
    };
    for (int i = 0; i < 5; ++i) {
        // Each step turns by 144 degrees, two fifths of a circle, so the path goes to every second
        // corner of a regular pentagon: 90, 234, 378, 522 and 666 degrees.
        const double a = kPi / 2 + i * 4 * kPi / 5;
        cases[0].outline.emplace_back(10 * std::cos(a), 10 * std::sin(a));
    }
    // The first point is copied, not computed again for i = 5, so the outline closes without a
    // rounding gap.
    cases[0].outline.push_back(cases[0].outline.front());
    for (const Case& c : cases) {
        CCurve outline(-1);
        outline.BeginPolyline(c.outline[0].first, c.outline[0].second);
        for (std::size_t k = 1; k < c.outline.size(); ++k)
            outline.AddPoint(c.outline[k].first, c.outline[k].second);
        CCurve r(1);
        // The check is off so that crossing outlines get as far as IsValidRegion.
        ASSERT_EQ(MakeRegion(r, outline, false, false, false), 1) << c.name;
        EXPECT_EQ(IsValidRegion(r), c.valid) << c.name;
    }
}

TEST(Region, ReferencePointOfARingLiesInItsLeftPart)
{
    CCurve r(1);
    SquareRegion(r, {{20, 20, 60}});
    // The island covers 20 to 80, so at y = 50 the region consists of two strips, 0 to 20 and 80
    // to 100. The middle of the left strip is (10, 50); the middle of the whole square would lie
    // in the hole.
    const CPoint2D p = GetRegionCentroid(r);
    EXPECT_EQ(p.flag, RegionCentroidState::Valid);
    EXPECT_NEAR(p.x, 10.0, 1e-9);
    EXPECT_NEAR(p.y, 50.0, 1e-9);
    EXPECT_EQ(IsPointInRegion(r, p), 1);
    // A new island makes it stale.
    CCurve island(-1);
    SquarePath(island, 2, 2, 5);
    ASSERT_EQ(AddIsland(r, island, true, false, false), 1);
    // The flag is read from the region's data, not through GetRegionCentroid, so the test sees the
    // state AddIsland left behind.
    EXPECT_EQ(GetRegionData(r)->referencePoint.flag, RegionCentroidState::Stale);
}

TEST(Region, RemovingAnIslandsFirstVertexKeepsItClosed)
{
    CCurve r(1);
    SquareRegion(r, {{10, 10, 20}});
    // Outline: 4 segments, vertices 0..4; island 0 takes 5..8 (its vertex 0 is its last).
    RegionLocation at;
    // Vertex 6 lies past the outline's last, 4, and so belongs to island 0. Taking off the base
    // gives its number within the island: 6 - 4 = 2.
    ASSERT_TRUE(LocateRegionVertex(r, 6, at));
    EXPECT_EQ(at.sub, 0);
    EXPECT_EQ(at.base, 4);
    // Segments are counted apart from vertices. Number 3 is the last of the outline's four, and
    // sub is -1 for the outline itself.
    ASSERT_TRUE(LocateRegionSegment(r, 3, at));
    EXPECT_EQ(at.sub, -1);
    EXPECT_FALSE(LocateRegionVertex(r, 9, at));
    // Vertex 8 is where the island both starts and ends. Removing it must move the start and the
    // closing point together, which turns four segments into three and leaves no gap.
    EXPECT_EQ(RemoveRegionVertex(r, 8, true), 1);
    CCurve* island = GetIsland(r, 0);
    EXPECT_EQ(island->get_num_tratti_curve(), 3);
    EXPECT_TRUE(island->IsClosed());
}

TEST(Region, OrientMakesOutlineCounterClockwiseAndIslandsClockwise)
{
    CCurve outline(-1);
    SquarePath(outline, 0, 0, 100, true);
    CCurve r(1);
    ASSERT_EQ(MakeRegion(r, outline, true, false, false), 1);
    CCurve island(-1);
    SquarePath(island, 10, 10, 10);
    ASSERT_EQ(AddIsland(r, island, true, false, false), 1);
    // The paths are fetched after this call, so the checks below see the directions it left.
    OrientRegion(r);
    EXPECT_FALSE(CCurve::IsPathClockwise(r.GetPath(1)));
    EXPECT_TRUE(CCurve::IsPathClockwise(GetIsland(r, 0)->GetPath(1)));
}

TEST(Region, FillAndHatchAccessorsAreNeutralOnOtherKinds)
{
    CCurve line(1);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
    // On a line the setters must have no effect: after 3 and 2.0 go in, the getters still give
    // their fixed answers, -1 and 1.0.
    SetFillColor(line, 3);
    SetHatchScale(line, 2.0);
    EXPECT_EQ(GetFillColor(line), -1);
    EXPECT_EQ(GetFillTransparency(line), 255);
    EXPECT_EQ(GetHatchStyle(line), -1);
    EXPECT_EQ(GetHatchScale(line), 1.0);
    EXPECT_EQ(GetHatchAngle(line), 1.0);
    CCurve r(1);
    SquareRegion(r, {});
    // A region's transparency stops at 100, so 150 goes in and 100 comes out.
    SetFillTransparency(r, 150);
    EXPECT_EQ(GetFillTransparency(r), 100);
}

TEST(Region, MovingAVertexThatWouldBreakTheRegionIsRefused)
{
    CCurve r(1);
    SquareRegion(r, {{10, 10, 10}});
    // Grip 2 is the outline's corner (100, 100): pulled inside the island's box crosses it.
    r.MoveGripPoint(15, 15, 2);
    CPointList v;
    r.GetVertices(v);
    EXPECT_EQ(v.GetAt(2)->x, 100.0);
    // This pulls the same corner outwards, away from the island, so the move is allowed.
    r.MoveGripPoint(120, 110, 2);
    // GetVertices has to replace what the list held: if it appended, GetAt(2) would still show
    // 100.
    r.GetVertices(v);
    EXPECT_EQ(v.GetAt(2)->x, 120.0);
    // The first grip of the outline moves its closing vertex too.
    r.MoveGripPoint(-5, -5, 0);
    r.GetVertices(v);
    EXPECT_EQ(v.GetAt(0)->x, -5.0);
    // The last vertex in the list is the outline's closing one. Had it stayed at 0 while the first
    // went to -5, the outline would be open.
    EXPECT_EQ(v.GetLast()->x, -5.0);
    EXPECT_EQ(IsValidRegion(r), 1);
}

TEST(Region, AppendedRegionsTakeTheCurrentHatchStyle)
{
    CQVKCurves source;
    CCurve* r = source.AddNewCurve(nullptr);
    CCurve outline(-1);
    SquarePath(outline, 0, 0, 10);
    ASSERT_EQ(MakeRegion(*r, outline, true, false, false), 1);
    // The line shows that the context's style goes to regions only: it still answers -1 after the
    // append.
    source.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    CQVKCurves target;
    CDrawContext context;
    context.currentHatchStyle = 4;
    ASSERT_EQ(target.AppendCurves(source, false, &context, false), 2);
    EXPECT_EQ(GetHatchStyle(*target.GetAt(0)), 4);
    EXPECT_EQ(GetHatchStyle(*target.GetAt(1)), -1);
}

// --- stored form ---------------------------------------------------------------------------------

void FilledRegion(CQVKCurves& c)
{
    CCurve* r = c.AddNewCurve(nullptr);
    CCurve circle(-1);
    circle.MakeCircle(50, 50, 45);
    circle.kind = CurveKind::Circle;
    ASSERT_EQ(MakeRegion(*r, circle, true, false, false), 1);
    // The islands cover x from 20 to 35 and from 60 to 75, both with y from 40 to 55. They lie
    // apart and inside the circle of radius 45, so the checked AddIsland takes them. Their left
    // edges, 20 and 60, tell them apart in later tests.
    for (double x : {20.0, 60.0}) {
        CCurve island(-1);
        SquarePath(island, x, 40, 15);
        ASSERT_EQ(AddIsland(*r, island, true, false, false), 1);
    }
    SetFillColor(*r, 5);
    SetFillTransparency(*r, 50);
    // The two bytes differ, so a record that swapped them or lost one would show it.
    SetHatchStyle(*r, 0x0102);
    SetHatchScale(*r, 2.5);
    SetHatchAngle(*r, 0.25);
    GetRegionData(*r)->boundaryVisible = 0;
    // This is called for its effect: it leaves a valid reference point in the data. It has to come
    // after the islands, since adding one makes the point stale.
    GetRegionCentroid(*r);
}

TEST(RegionRecord, WriteReadWriteIsByteIdentical)
{
    CQVKCurves c;
    FilledRegion(c);
    const std::vector<uint8_t> once = BlockOf(c);
    CQVKCurves back;
    ASSERT_TRUE(ReadBlock(back, once));
    ASSERT_EQ(back.GetSize(), 1);
    CCurve& r = *back.GetAt(0);
    EXPECT_EQ(r.GetKind(), CurveKind::Region);
    ASSERT_EQ(GetIslandCount(r), 2);
    EXPECT_EQ(GetIsland(r, 0)->GetKind(), CurveKind::Polyline);
    EXPECT_NEAR(GetIsland(r, 0)->GetExtents().left, 20.0, 1e-12);
    EXPECT_NEAR(GetIsland(r, 1)->GetExtents().left, 60.0, 1e-12);
    EXPECT_EQ(GetFillColor(r), 5);
    EXPECT_EQ(GetFillTransparency(r), 50);
    EXPECT_EQ(GetHatchStyle(r), 0x0102);
    EXPECT_EQ(GetHatchScale(r), 2.5);
    EXPECT_EQ(GetHatchAngle(r), 0.25);
    EXPECT_EQ(GetRegionData(r)->boundaryVisible, 0);
    EXPECT_EQ(GetRegionData(r)->referencePoint.flag, RegionCentroidState::Valid);
    // Writing again catches a stored field that the checks above do not name.
    EXPECT_EQ(BlockOf(back), once);
}

TEST(RegionRecord, BodyKeepsTheStoredFieldOrder)
{
    CQVKCurves c;
    FilledRegion(c);
    const CCurve& r = *c.GetAt(0);
    CMioMemFile out;
    WriteRegionBody(r, out);
    const std::vector<uint8_t> bytes = out.Detach();
    // Reference point (17 bytes), fill colour, then the transparency and the low byte of the hatch index.
    ASSERT_GT(bytes.size(), 40u);
    int16_t colour = 0;
    // The offset is odd, so the bytes are copied out instead of being read through an int16_t
    // pointer.
    std::memcpy(&colour, bytes.data() + 17, 2);
    EXPECT_EQ(colour, 5);
    EXPECT_EQ(bytes[19], 50);
    // The low byte of 0x0102 stands alone at 20, and the full index follows at 21 and 22.
    EXPECT_EQ(bytes[20], 0x02);
    int16_t hatch = 0;
    std::memcpy(&hatch, bytes.data() + 21, 2);
    EXPECT_EQ(hatch, 0x0102);
    CCurve back(1);
    CMioMemFile in(bytes, 0);
    ASSERT_TRUE(ReadRegionBody(back, in));
    // The body must be read to its exact end, neither short nor over.
    EXPECT_EQ(in.BytesLeft(), 0u);
    CMioMemFile again;
    WriteRegionBody(back, again);
    EXPECT_EQ(again.Detach(), bytes);
    // The entity record of a collection ends with this body, fields first.
    const std::vector<uint8_t> block = BlockOf(c);
    ASSERT_GE(block.size(), bytes.size());
    // Only the tail of the block is compared, so whatever the collection writes ahead of the body
    // does not matter here.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), block.end() - std::ptrdiff_t(bytes.size())));
}

TEST(RegionRecord, CutShortOrOverlongIslandCountIsRefusedAndNothingChanges)
{
    CQVKCurves source;
    FilledRegion(source);
    const std::vector<uint8_t> good = BlockOf(source);
    // Each island block: first point 16, count 4, five vertices of 24, box 32.
    const std::size_t islandBlock = 16 + 4 + 5 * 24 + 32;
    // The count sits right before the two island blocks that end the record. A block is 172 bytes,
    // so it starts 2 * 172 + 4 = 348 bytes from the end. The assertion on 2 below confirms the
    // place before any test patches it.
    const std::size_t countAt = good.size() - 2 * islandBlock - 4;
    int32_t stored = 0;
    std::memcpy(&stored, good.data() + countAt, 4);
    ASSERT_EQ(stored, 2);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The cuts fall in different places: 1 and 4 bytes shorten the last island, 172 removes it
    // whole, 176 also bites into the first, and 374 goes past the count into the fields before it.
    for (std::size_t cut : {std::size_t{1}, std::size_t{4}, islandBlock, islandBlock + 4, 2 * islandBlock + 30})
        cases.push_back(
            {"cut short", std::vector<uint8_t>(good.begin(), good.end() - static_cast<std::ptrdiff_t>(cut))});
    // One more island than is stored, a very large count and a negative one must all be turned
    // down.
    for (int32_t count : {3, 1000000, -1}) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + countAt, &count, 4);
        cases.push_back({"island count beyond the bytes left", b});
    }
    for (const Case& c : cases) {
        // The target already holds a line, so a failed read that cleared it or added to it would
        // show in the bytes.
        CQVKCurves target;
        target.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
        const std::vector<uint8_t> before = BlockOf(target);
        // The reporter keeps its messages between cases, so it is emptied first; the single
        // message counted below then comes from this read.
        TestReporter().messages.clear();
        EXPECT_FALSE(ReadBlock(target, c.bytes)) << c.name;
        EXPECT_EQ(BlockOf(target), before) << c.name;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << c.name;
        EXPECT_EQ(TestReporter().messages[0].id, IDS_UNKNOWN_FILE_FORMAT) << c.name;
    }
}

TEST(RegionRecord, CopyIsDeepAndDropsTheHatchCache)
{
    CQVKCurves c;
    FilledRegion(c);
    CCurve& r = *c.GetAt(0);
    // An empty list is enough, since only the pointer is checked: set in the source, null in the
    // copy.
    GetRegionData(r)->hatchPrimitives = std::make_unique<CPrimitiveList>();
    CCurve copy(2);
    copy.Copy(r);
    ASSERT_EQ(GetIslandCount(copy), 2);
    EXPECT_NE(GetIsland(copy, 0), GetIsland(r, 0));
    EXPECT_EQ(GetRegionData(copy)->hatchPrimitives, nullptr);
    EXPECT_EQ(GetHatchStyle(copy), 0x0102);
    // Island 1 moves to place 0 in the copy only. The copy's first island then starts at x = 60,
    // while the source's still starts at 20.
    ASSERT_EQ(MoveIslandUp(copy, 1), 1);
    EXPECT_NEAR(GetIsland(copy, 0)->GetExtents().left, 60.0, 1e-12);
    EXPECT_EQ(GetIsland(copy, 0)->id, 1);
    EXPECT_NEAR(GetIsland(r, 0)->GetExtents().left, 20.0, 1e-12);
}

}  // namespace
