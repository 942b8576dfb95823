// The paired cutting path of tapered parts: pairing, chaining, undo, its
// file block, and the kerfs of the two faces.

#include "PartShapes.h"

#include "cam/parts3d/CTaperedPath.h"
#include "core/model/collection/SynchroPoints.h"
#include "core/model/entities/CRegion.h"
#include "platform/base/CMioMemFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

using namespace parts3d_test;

namespace {

struct Faces {
    CCurve left{1};
    CCurve right{2};
};

// Paths are compared through their written bytes, so a refused Read that altered anything the file
// keeps would show up.
std::vector<uint8_t> Block(const CTaperedPath& path)
{
    CMioMemFile file;
    file.m_nFileForm = 1;
    path.Write(file);
    return file.Detach();
}

// Comparing these lists for both faces checks that the same index has the same role on each, which
// is what keeps the two paths paired.
std::vector<int> Roles(const CPointList& list)
{
    std::vector<int> out;
    for (const auto& p : list)
        out.push_back(p->flag);
    return out;
}

int CountRole(const CPointList& list, PathPointRole role)
{
    int n = 0;
    for (const auto& p : list)
        n += p->flag == static_cast<uint8_t>(role) ? 1 : 0;
    return n;
}

}  // namespace

TEST(TaperedPath, SquaresOfTenAndTwentyGiveEightyTwoPointsPerList)
{
    Faces f;
    MakeSquareFace(f.left, 0, 0, 10);
    MakeSquareFace(f.right, -5, -5, 20);
    CTaperedPath path;
    ASSERT_TRUE(path.AddSideRegion(f.left, 0));
    ASSERT_TRUE(path.AddSideRegion(f.right, 1));
    // The longer contour sets the number of points: 80 / 1.0 steps plus 2 gives 82 for both lists.
    // The shorter one gets as many, only closer together, with 40 / 81 between neighbours against
    // 80 / 81 on the right.
    ASSERT_TRUE(path.PairRegions(1.0));
    EXPECT_EQ(path.GetSideRegions(0).GetAt(0)->points.GetSize(), 82);
    EXPECT_EQ(path.GetSideRegions(1).GetAt(0)->points.GetSize(), 82);
    // Equally spaced along each contour: a quarter of the points per side.
    const CPointList& right = path.GetSideRegions(1).GetAt(0)->points;
    EXPECT_NEAR(std::hypot(right.GetAt(1)->x - right.GetAt(0)->x, right.GetAt(1)->y - right.GetAt(0)->y), 80.0 / 81,
                1e-9);
    // One contour alone: the loop only, no departure or return.
    ASSERT_TRUE(path.BuildPoints());
    for (int side = 0; side < 2; ++side) {
        const CPointList& list = path.GetSidePoints(side);
        EXPECT_EQ(list.GetSize(), 82) << side;
        EXPECT_EQ(CountRole(list, PathPointRole::Departure), 0) << side;
        EXPECT_EQ(CountRole(list, PathPointRole::Return), 0) << side;
        EXPECT_EQ(CountRole(list, PathPointRole::Entry), 1) << side;
    }
    // BuildPoints uses up the region records, so whatever is needed from them has to be read
    // before the call. Building also does not count as a modification.
    EXPECT_TRUE(path.GetSideRegions(0).IsEmpty());
    EXPECT_FALSE(path.IsModified());
}

TEST(TaperedPath, ContoursAreTurnedTheWayTheirFlagsAsk)
{
    Faces f;
    MakeSquareFace(f.left, 0, 0, 30);
    AddSquareIsland(f.left, 10, 10, 5);
    // The point sits in the middle of the right side, away from the corners, so a wrong segment or
    // param after turning the contour gives a visibly different place.
    ASSERT_TRUE(AddSynchroPoint(f.left, 30, 15, 1e-6, true));
    struct Case {
        const char* name;
        int outer, island;
    };
    const Case cases[] = {{"default", 0, 1}, {"outer clockwise", 1, 1}, {"island counter-clockwise", 0, 0}};
    for (const Case& c : cases) {
        CTaperedPath path;
        path.m_outerClockwise = c.outer;
        path.m_islandClockwise = c.island;
        ASSERT_TRUE(path.AddSideRegion(f.left, 0)) << c.name;
        CCutRegionArray& regions = path.GetSideRegions(0);
        ASSERT_EQ(regions.GetSize(), 2) << c.name;
        for (int k = 0; k < 2; ++k) {
            CCurve& contour = regions.GetAt(k)->contour;
            // Record 0 is the outline and follows the outer flag; record 1 is the island and
            // follows its own. The flags are independent, as the third row shows with both
            // contours counter-clockwise.
            EXPECT_EQ(CCurve::IsPathClockwise(contour.GetPath(1)), (k == 0 ? c.outer : c.island) != 0) << c.name;
            EXPECT_EQ(regions.GetAt(k)->region, k + 1) << c.name;
        }
        // The synchro point stays where it was on the turned outline.
        CCurve& outline = regions.GetAt(0)->contour;
        ASSERT_EQ(outline.GetSyncPoints().size(), 1u) << c.name;
        const CSynchroPoint& p = outline.GetSyncPoints()[0];
        double x = 0.0, y = 0.0;
        // Turning a contour changes the segment and param that belong to a place. The point is
        // therefore worked out again from those two values instead of being read from its stored
        // coordinates.
        ASSERT_TRUE(outline.GetPointAtParam(PathParam{p.param, p.segment}, x, y, outline.GetPath(1))) << c.name;
        EXPECT_NEAR(x, 30.0, 1e-9) << c.name;
        EXPECT_NEAR(y, 15.0, 1e-9) << c.name;
    }
    CTaperedPath path;
    // A single line encloses nothing, so it cannot become a region.
    auto open = entity_test::Line(0, 0, 1, 1);
    EXPECT_FALSE(path.AddSideRegion(*open, 0));
}

TEST(TaperedPath, SynchroPointsArePassedTogether)
{
    Faces f;
    MakeSquareFace(f.left, 0, 0, 10);
    // The shapes differ on purpose. The corner (10, 0) lies a quarter of the way round the square,
    // (20, 0) a third of the way round the rectangle, so even spacing over the whole contours
    // would not bring both to the same index.
    MakeRectFace(f.right, 0, 0, 20, 10);
    CTaperedPart part;
    // Three corner pairs: both lists reach each corner at the same index.
    for (CCurve* c : {&f.left, &f.right})
        AddSynchroAtCorners(*c, CornerSynchroType::Corner, kSynchroCornerAngleWide);
    CTaperedPath path;
    ASSERT_TRUE(path.AddSideRegion(f.left, 0));
    ASSERT_TRUE(path.AddSideRegion(f.right, 1));
    ASSERT_TRUE(path.PairRegions(1.0));
    const CPointList& a = path.GetSideRegions(0).GetAt(0)->points;
    const CPointList& b = path.GetSideRegions(1).GetAt(0)->points;
    ASSERT_EQ(a.GetSize(), b.GetSize());
    const std::vector<std::pair<CPoint2D, CPoint2D>> corners = {
        {{10, 0}, {20, 0}}, {{10, 10}, {20, 10}}, {{0, 10}, {0, 10}}};
    for (const auto& [l, r] : corners) {
        // The index is looked up on the left face only and then used on the right one, because
        // equal indexes are what pairs the points.
        const int i = a.FindIndex(l, 1e-9);
        ASSERT_GE(i, 0);
        EXPECT_NEAR(b.GetAt(i)->x, r.x, 1e-9);
        EXPECT_NEAR(b.GetAt(i)->y, r.y, 1e-9);
    }
    // Unequal synchro counts fail the pairing.
    f.right.SyncPoints().pop_back();
    CTaperedPath unequal;
    unequal.AddSideRegion(f.left, 0);
    unequal.AddSideRegion(f.right, 1);
    EXPECT_FALSE(unequal.PairRegions(1.0));
    // Only one face has a region here. Pairing fails for lack of a partner, and building fails
    // after it.
    CTaperedPath lopsided;
    lopsided.AddSideRegion(f.left, 0);
    EXPECT_FALSE(lopsided.PairRegions(1.0));
    EXPECT_FALSE(lopsided.BuildPoints());
}

TEST(TaperedPath, PairPiecesCases)
{
    // Two point pieces add exactly one pair; a piece and a point pad the point.
    CPointList a, b;
    // A null entity makes the piece a single point, which is given by its coordinates.
    ContourPiece p{nullptr, CPoint2D(1, 2)};
    ContourPiece q{nullptr, CPoint2D(3, 4)};
    ASSERT_TRUE(PairPieces(p, q, a, b, 1.0));
    EXPECT_EQ(a.GetSize(), 1);
    EXPECT_EQ(b.GetAt(0)->x, 3.0);
    // The line is 5 long and starts at (1, 2), where the list already ends. At a step of 1.0 it
    // gives 7 points, of which the first would repeat that end.
    ContourPiece line{entity_test::Line(1, 2, 1, 7), CPoint2D(1, 2)};
    ContourPiece point{nullptr, CPoint2D(3, 4)};
    ASSERT_TRUE(PairPieces(line, point, a, b, 1.0));
    // 5 steps + 2 points, the first skipped after a non-empty list.
    EXPECT_EQ(a.GetSize(), 1 + 6);
    EXPECT_EQ(b.GetSize(), 1 + 6);
    EXPECT_EQ(a.GetLast()->y, 7.0);
    EXPECT_EQ(b.GetLast()->x, 3.0);
    // Lists of unequal lengths on entry, or no step, are refused.
    b.RemoveLast();
    // The right list is one shorter now, 6 against 7. Adding to such lists would pair every later
    // point with the wrong partner.
    EXPECT_FALSE(PairPieces(p, q, a, b, 1.0));
    CPointList c, d;
    // The lists are new and equally long, so the step of 0 is the only reason left for the
    // refusal.
    EXPECT_FALSE(PairPieces(line, point, c, d, 0.0));
}

TEST(TaperedPath, RemovePairedDuplicatesNeedsBothSidesStill)
{
    CPointList a, b;
    // Read as pairs against the list below, with a limit of 0.05: pair 1 moves 0.01 on both faces
    // and goes. Pair 2 moves little on the left but 4.99 on the right, so it stays. Pair 4 moves
    // 0.005 and 0.001 and goes.
    for (double x : {0.0, 0.01, 0.02, 1.0, 1.005})
        a.AddPoint(x, 0);
    for (double x : {0.0, 0.01, 5.0, 6.0, 6.001})
        b.AddPoint(x, 0);
    ASSERT_TRUE(RemovePairedDuplicates(a, b, 0.05));
    // Pair 1 is dropped; pair 2 moved on the right; pair 4 is dropped.
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a.GetAt(1)->x, 0.02);
    EXPECT_EQ(b.GetAt(2)->x, 6.0);
    // Lists of different lengths are refused, and so are two empty ones.
    b.RemoveLast();
    EXPECT_FALSE(RemovePairedDuplicates(a, b, 0.05));
    CPointList e, g;
    EXPECT_FALSE(RemovePairedDuplicates(e, g, 0.05));
}

TEST(TaperedPath, NearestContourIsChainedFromItsDeparturePoint)
{
    // Two squares side by side on both faces; the path starts near the first.
    Faces f;
    MakeSquareFace(f.left, 0, 0, 10);
    MakeSquareFace(f.right, 0, 0, 10);
    CCurve left2(3), right2(4);
    MakeSquareFace(left2, 20, 0, 10);
    MakeSquareFace(right2, 20, 0, 10);
    CTaperedPath path;
    // The start point decides the order and the entry: from (-1, -1) the nearest vertex is (0, 0)
    // of the first square.
    path.SetStartPoint(CPoint2D(-1, -1));
    // Records are paired by their place in each side's array, so the squares are added in the same
    // order on both faces.
    for (auto [c, side] : {std::pair{&f.left, 0}, std::pair{&f.right, 1}, std::pair{&left2, 0}, std::pair{&right2, 1}})
        ASSERT_TRUE(path.AddSideRegion(*c, side));
    ASSERT_TRUE(path.PairRegions(1.0));
    // The size is taken now because BuildPoints empties the records. For a perimeter of 40 at a
    // step of 1.0 it is 42.
    const int m = path.GetSideRegions(0).GetAt(1)->points.GetSize();
    ASSERT_TRUE(path.BuildPoints());
    const CPointList& list = path.GetSidePoints(1);
    // The first loop is entered at (0, 0), the second from a nearest point of
    // the first (on its side x = 10), entered across the gap on x = 20.
    EXPECT_EQ(list.GetAt(0)->flag, static_cast<uint8_t>(PathPointRole::Entry));
    EXPECT_EQ(list.GetAt(0)->x, 0.0);
    // Only the second contour hangs from another one, so there is one departure and one return for
    // two loops.
    EXPECT_EQ(CountRole(list, PathPointRole::Departure), 1);
    EXPECT_EQ(CountRole(list, PathPointRole::Return), 1);
    // Both loops close: the first on its ring's last vertex, back at (0, 0).
    EXPECT_EQ(CountRole(list, PathPointRole::Closing), 2);
    // The position of the departure depends on the spacing, so it is searched for. From index d
    // the order is departure, the m points of the second loop from d + 1 to d + m, and the return
    // at d + m + 1.
    int d = 0;
    while (list.GetAt(d)->flag != static_cast<uint8_t>(PathPointRole::Departure))
        ++d;
    EXPECT_NEAR(list.GetAt(d)->x, 10.0, 1e-9);
    EXPECT_EQ(list.GetAt(d + 1)->flag, static_cast<uint8_t>(PathPointRole::Entry));
    EXPECT_NEAR(list.GetAt(d + 1)->x, 20.0, 1e-9);
    // The points lie 40 / 41 apart, so the crossing may be slightly slanted but by less than one
    // step.
    EXPECT_LT(std::fabs(list.GetAt(d + 1)->y - list.GetAt(d)->y), 1.0);
    // Points carry the number of their region, counted from 1, in tag2; GetRegionPoints below is
    // asked for region 2 by the same number.
    EXPECT_EQ(list.GetAt(d + 1)->tag2, 2);
    // The loop runs round and back to its entry, then returns.
    EXPECT_EQ(list.GetAt(d + m)->flag, static_cast<uint8_t>(PathPointRole::Closing));
    EXPECT_EQ(list.GetAt(d + m + 1)->flag, static_cast<uint8_t>(PathPointRole::Return));
    EXPECT_EQ(list.GetAt(d + m + 1)->x, list.GetAt(d)->x);
    EXPECT_EQ(list.GetAt(d + m + 1)->y, list.GetAt(d)->y);
    // The path is checked in detail on one face only; equal roles and sizes carry the result over
    // to the other.
    EXPECT_EQ(Roles(path.GetSidePoints(0)), Roles(list));
    EXPECT_EQ(path.GetSidePoints(0).GetSize(), list.GetSize());
    CPointList second;
    path.GetRegionPoints(2, second);
    // The markers are two fewer than the points of the loop, 40 of 42.
    EXPECT_EQ(second.GetSize(), m - 2);
}

TEST(TaperedPath, InsertSideLoopRefusesBadIndexes)
{
    struct Case {
        const char* name;
        int d, r, v;
    };
    // Each row spoils one index and keeps the others usable, so the refusal can be traced to it.
    // In the last row a departure index of 0 is out of range because the side's list is still
    // empty.
    const Case cases[] = {{"record", -1, 1, 0},
                          {"negative record", -1, -1, 0},
                          {"vertex", -1, 0, 99},
                          {"departure", -2, 0, 0},
                          {"beyond the list", 0, 0, 0}};
    for (const Case& c : cases) {
        Faces f;
        MakeSquareFace(f.left, 0, 0, 10);
        CTaperedPath path;
        path.AddSideRegion(f.left, 0);
        // One point makes vertex 0 valid, so that only the row with vertex 99 fails on the vertex.
        path.GetSideRegions(0).GetAt(0)->points.AddPoint(0, 0);
        EXPECT_FALSE(path.InsertSideLoop(c.d, c.r, c.v, 0)) << c.name;
        // A refused call must not use up the record.
        EXPECT_EQ(path.GetSideRegions(0).GetSize(), 1) << c.name;
    }
}

TEST(TaperedPath, TopmostAndLeftmostPoints)
{
    Faces f;
    MakeSquareFace(f.left, 0, 0, 10);
    MakeSquareFace(f.right, 5, 5, 20);
    CTaperedPath path;
    CPoint2D p;
    EXPECT_FALSE(path.FindTopmostPoint(p));
    path.AddSideRegion(f.left, 0);
    path.AddSideRegion(f.right, 1);
    // The search runs over the paired points, so the regions alone are not enough.
    path.PairRegions(1.0);
    ASSERT_TRUE(path.FindTopmostPoint(p));
    // The right square reaches up to 25 and the left one only to 10, so the result shows that side
    // 1 is the active one until SetActiveSide changes it.
    EXPECT_EQ(p.y, 25.0);
    ASSERT_TRUE(path.FindLeftmostPoint(p));
    EXPECT_EQ(p.x, 5.0);
    EXPECT_EQ(p.y, 5.0);  // the first of the points at x = 5
    path.SetActiveSide(0);
    ASSERT_TRUE(path.FindTopmostPoint(p));
    EXPECT_EQ(p.y, 10.0);
    path.ClearRegions();
    EXPECT_FALSE(path.FindLeftmostPoint(p));
}

TEST(TaperedPath, UndoRestoresBothListsDownToTheBase)
{
    CTaperedPath path;
    path.GetSidePoints(0).AddPoint(1, 1);
    path.GetSidePoints(1).AddPoint(2, 2);
    // The first push stores the base state. There is nothing before it to return to, so CanUndo
    // stays false until a second state has been pushed.
    path.PushUndo();
    EXPECT_FALSE(path.CanUndo());
    path.GetSidePoints(0).AddPoint(3, 3);
    // The push comes after the change: the history holds the states themselves, and Undo goes back
    // to the one before the latest.
    path.PushUndo();
    ASSERT_TRUE(path.CanUndo());
    ASSERT_TRUE(path.Undo());
    EXPECT_EQ(path.GetSidePoints(0).GetSize(), 1);
    EXPECT_FALSE(path.CanUndo());
    ASSERT_TRUE(path.Redo());
    EXPECT_EQ(path.GetSidePoints(0).GetSize(), 2);

    CTaperedPathArray paths;
    EXPECT_FALSE(paths.CanUndo());
    EXPECT_FALSE(paths.CanRedo());
}

TEST(TaperedPathFile, WriteReadWriteIsByteIdenticalAndLaidOut)
{
    CTaperedPathArray paths;
    // The two paths differ in start point and active side, so a reader that mixed them up or
    // filled both from one block would be noticed.
    for (int i = 0; i < 2; ++i) {
        CTaperedPath* p = paths.AddNew();
        p->SetStartPoint(CPoint2D(-3.5 + i, 7.25));
        p->SetActiveSide(i);
        p->GetSidePoints(0).AddPoint(1, 2, 2);
        p->GetSidePoints(0).AddPoint(3, 4, 3);
        p->GetSidePoints(1).AddPoint(5, 6, 2);
        p->GetSidePoints(1).AddPoint(7, 8, 3);
    }
    CMioMemFile file;
    paths.Write(file);
    // The expected size is 13 bytes for the array head plus 2 * 105 for the paths, 223 in all. A
    // point's 17 bytes are x and y at 8 each and one for the flag.
    const std::vector<uint8_t> bytes = file.Detach();
    // Array version and count, then per path: version, x, y, side, two lists of
    // a count and 17 bytes per point.
    EXPECT_EQ(bytes.size(), 9u + 4u + 2u * (9u + 8u + 8u + 4u + 2u * (4u + 2u * 17u)));
    CTaperedPathArray read;
    // The array already holds a path before reading. A size of 2 and not 3 afterwards shows that
    // Read replaces the content.
    read.AddNew();
    CMioMemFile in(bytes, 0);
    ASSERT_TRUE(read.Read(in));
    ASSERT_EQ(read.GetSize(), 2);
    // The second path was given -3.5 + 1 = -2.5.
    EXPECT_EQ(read.GetAt(1)->GetStartPoint().x, -2.5);
    EXPECT_EQ(read.GetAt(1)->GetActiveSide(), 1);
    EXPECT_EQ(read.GetAt(0)->GetSidePoints(1).GetAt(1)->flag, 3);
    EXPECT_FALSE(read.CanUndo());  // the read lists are the base
    CMioMemFile again;
    read.Write(again);
    EXPECT_EQ(again.Detach(), bytes);
}

TEST(TaperedPathFile, UnknownVersionsAndDamageAreRefused)
{
    CTaperedPath source;
    source.GetSidePoints(0).AddPoint(1, 2);
    source.GetSidePoints(1).AddPoint(3, 4);
    const std::vector<uint8_t> block = Block(source);
    for (const char* version : {"v1.01", "v0.99"}) {
        std::vector<uint8_t> bytes = block;
        // The version text follows a 4-byte length, so the five characters at offset 4 are
        // replaced and the block keeps its size. Later and earlier versions are both refused.
        std::copy(version, version + 5, bytes.begin() + 4);
        TestReporter().messages.clear();
        CTaperedPath path;
        // The path is given a point of its own beforehand, to show that a refused read leaves the
        // existing content alone.
        path.GetSidePoints(0).AddPoint(9, 9);
        CMioMemFile in(bytes, 0);
        EXPECT_FALSE(path.Read(in)) << version;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << version;
        EXPECT_EQ(TestReporter().messages[0].id, 64033) << version;
        EXPECT_EQ(path.GetSidePoints(0).GetSize(), 1) << version;
    }
    // The block is cut off at every length from 0 to one byte short. Each of these reads must fail
    // and leave the path as it was, so a reader may not store values into the path before the
    // whole block has been read.
    for (std::size_t n = 0; n < block.size(); ++n) {
        CTaperedPath path;
        path.GetSidePoints(0).AddPoint(9, 9);
        const std::vector<uint8_t> before = Block(path);
        CMioMemFile in(std::vector<uint8_t>(block.begin(), block.begin() + static_cast<long>(n)), 0);
        EXPECT_FALSE(path.Read(in)) << n;
        EXPECT_EQ(Block(path), before) << n;
    }
    // A path count beyond the bytes left empties the array and fails.
    CMioMemFile huge;
    WriteStringToMemFile(huge, "v1.00");
    // The count claims over a thousand million paths with no bytes behind it. It must be checked
    // against what is left in the file before any paths are created.
    huge.WriteInt32(1 << 30);
    CTaperedPathArray paths;
    paths.AddNew();
    CMioMemFile in(huge.Detach(), 0);
    EXPECT_FALSE(paths.Read(in));
    // Unlike a single path, the array does not keep its old content after a failed read.
    EXPECT_EQ(paths.GetSize(), 0);
}

TEST(TaperedKerfs, MeanKerfCorrectedByTheWireAndLongerShorter)
{
    struct Case {
        const char* name;
        TaperedKerfSettings settings;
        double l0, l1;
        double k0, k1;
    };
    // The type 0 rows fit k1 = (3 - 1) * sqrt(l0 / l1) + 1, where 1 is the wire: lengths of 400
    // and 100 give 2 * 2 + 1 = 5, and 100 and 400 give 2 * 0.5 + 1 = 2. Face 0 keeps the mean
    // kerf. A length of 0 gives the same 5 as a length of 1 would, so nothing is divided by zero.
    // In type 1 the longer face gets 2.5 and the shorter 3.5, and equal faces count as face 1
    // being longer.
    const Case cases[] = {
        {"equal faces", {0, 3.0, 1.0, 2.5, 3.5}, 200, 200, 3.0, 3.0},
        {"face 1 shorter", {0, 3.0, 1.0, 2.5, 3.5}, 400, 100, 3.0, 5.0},
        {"face 1 longer", {0, 3.0, 1.0, 2.5, 3.5}, 100, 400, 3.0, 2.0},
        {"hardly a face", {0, 3.0, 1.0, 2.5, 3.5}, 4, 0, 3.0, 5.0},
        {"longer face 1", {1, 3.0, 1.0, 2.5, 3.5}, 100, 400, 3.5, 2.5},
        {"longer face 0", {1, 3.0, 1.0, 2.5, 3.5}, 400, 100, 2.5, 3.5},
        {"equal, longer/shorter", {1, 3.0, 1.0, 2.5, 3.5}, 100, 100, 3.5, 2.5},
        {"other type", {2, 3.0, 1.0, 2.5, 3.5}, 100, 400, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const std::array<double, 2> k = TaperedKerfs(c.settings, c.l0, c.l1);
        EXPECT_DOUBLE_EQ(k[0], c.k0) << c.name;
        EXPECT_DOUBLE_EQ(k[1], c.k1) << c.name;
    }
}

TEST(CutRegionRecords, NearestVertexFirstFoundWinsATie)
{
    CCutRegionArray regions;
    // With no vertices at all there is no result, so callers have to test it before use.
    EXPECT_FALSE(FindNearestRegionVertex(regions, 0, 0));
    // The empty record is passed over but still counts in the numbering, which is why the records
    // found below are 1 and 2.
    regions.AddNew();  // a record without points
    CCutRegionRecord* a = regions.AddNew();
    a->points.AddPoint(5, 0);
    a->points.AddPoint(0, 5);
    CCutRegionRecord* b = regions.AddNew();
    b->points.AddPoint(-5, 0);
    b->points.AddPoint(4, 4);
    struct Case {
        const char* name;
        double x, y;
        int record, point;
    };
    // From (0, 0) three vertices are exactly 5 away, and the first in record and point order is
    // kept. From (3, 3) the vertex (4, 4) is about 1.41 away and wins although it comes last.
    const Case cases[] = {{"tie of three", 0, 0, 1, 0}, {"strictly nearer", 3, 3, 2, 1}, {"far", 100, 0, 1, 0}};
    for (const Case& c : cases) {
        const auto found = FindNearestRegionVertex(regions, c.x, c.y);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->record, c.record) << c.name;
        EXPECT_EQ(found->point, c.point) << c.name;
        EXPECT_DOUBLE_EQ(found->distance, std::hypot(found->at.x - c.x, found->at.y - c.y)) << c.name;
    }
    // An index past the end is ignored and nothing is removed.
    regions.DeleteAt(5);
    EXPECT_EQ(regions.GetSize(), 3);
    regions.DeleteAt(0);
    EXPECT_EQ(regions.GetSize(), 2);
    regions.DeleteAll();
    EXPECT_TRUE(regions.IsEmpty());
}

namespace {

// A loop of region 2 entered at index 1, hanging from a departure at index 0
// of region 1's contour, then more of region 1.
CPointList HangingLoop()
{
    CPointList list;
    // In the flag column 1 is the departure, 2 the entry, 3 the closing, 4 the return and 0 a
    // plain point. The loop takes up indexes 1 to 4, with its first and last point both at (1, 0),
    // and the return at 5 repeats the departure's place.
    const struct {
        double x, y;
        int flag, region;
    } points[] = {{0, 0, 1, 1}, {1, 0, 2, 2}, {2, 0, 0, 2}, {2, 1, 0, 2},
                  {1, 0, 3, 2}, {0, 0, 4, 2}, {0, 1, 0, 1}, {0, 2, 0, 1}};
    for (const auto& p : points) {
        CPoint2D q(p.x, p.y, static_cast<uint8_t>(p.flag));
        // The region has to be set before AddCopy, because the list receives a copy of q.
        q.tag2 = p.region;
        list.AddCopy(q);
    }
    return list;
}

// The region number is not part of the result, so a test that cares about it has to look at tag2
// itself.
std::vector<std::tuple<double, double, int>> Course(const CPointList& list)
{
    std::vector<std::tuple<double, double, int>> out;
    for (const auto& p : list)
        out.emplace_back(p->x, p->y, p->flag);
    return out;
}

}  // namespace

TEST(TaperedPath, RerootLoopCases)
{
    using Points = std::vector<std::tuple<double, double, int>>;
    // The index n says where to go. Inside the loop it becomes the new entry; outside it, the
    // whole loop is hung from that point instead.
    struct Case {
        const char* name;
        int n, pathType, placement;
        Points expected;
    };
    // In the first row (2, 1) becomes the entry: the old closing point is dropped and a new one
    // added, so there are still 8 points. In the second, (0, 0) turns into a plain point and the
    // return is made anew at (0, 2). In the last two the entry is (2, 0), and the list's first and
    // last points take over its x = 2 for placement 0 or its y = 0 for placement 3.
    const std::vector<Case> cases = {
        {"inside the loop",
         3,
         0,
         0,
         {{0, 0, 1}, {2, 1, 2}, {1, 0, 0}, {2, 0, 0}, {2, 1, 3}, {0, 0, 4}, {0, 1, 0}, {0, 2, 0}}},
        {"after the loop",
         7,
         0,
         0,
         {{0, 0, 0}, {0, 1, 0}, {0, 2, 1}, {1, 0, 2}, {2, 0, 0}, {2, 1, 0}, {1, 0, 3}, {0, 2, 4}}},
        {"hung from an earlier point",
         6,
         1,
         0,
         {{0, 0, 0}, {0, 1, 1}, {1, 0, 2}, {2, 0, 0}, {2, 1, 0}, {1, 0, 3}, {0, 1, 4}, {0, 2, 0}}},
        {"re-entered at 1, lead in x",
         2,
         1,
         0,
         {{2, 0, 1}, {2, 0, 2}, {2, 1, 0}, {1, 0, 0}, {2, 0, 3}, {0, 0, 4}, {0, 1, 0}, {2, 2, 0}}},
        {"re-entered at 1, lead in y for columns",
         2,
         1,
         3,
         {{0, 0, 1}, {2, 0, 2}, {2, 1, 0}, {1, 0, 0}, {2, 0, 3}, {0, 0, 4}, {0, 1, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        CPointList list = HangingLoop();
        ASSERT_TRUE(RerootLoop(list, 1, 4, c.n, c.pathType, c.placement)) << c.name;
        EXPECT_EQ(Course(list), c.expected) << c.name;
        if (c.n == 7) {
            // The new return point at the end belongs to region 2, the loop it leads back from,
            // although it lies on a point of region 1.
            EXPECT_EQ(list.GetLast()->tag2, 2) << c.name;
        }
    }
    // The list has 8 points, so an index of 8 is just past the end. In the last row the loop is
    // said to begin at 2, but the point before it is an entry and not a departure.
    const struct {
        const char* name;
        int a, b, n;
    } refused[] = {{"n is the entry", 1, 4, 1}, {"n is the closing", 1, 4, 4}, {"a after b", 4, 1, 2},
                   {"n beyond", 1, 4, 8},       {"negative a", -1, 4, 2},      {"no departure", 2, 4, 6}};
    for (const auto& r : refused) {
        CPointList list = HangingLoop();
        EXPECT_FALSE(RerootLoop(list, r.a, r.b, r.n, 0, 0)) << r.name;
        // All checks have to come before the first change, since a refused call must leave the
        // list exactly as it was.
        EXPECT_EQ(Course(list), Course(HangingLoop())) << r.name;
    }
}

TEST(TaperedPath, MoveEntryPointKeepsBothListsPaired)
{
    Faces f;
    MakeSquareFace(f.left, 0, 0, 10);
    MakeSquareFace(f.right, 0, 0, 20);
    CTaperedPath path;
    // Entered along the bottom edge: the loop gets its closing point.
    path.SetStartPoint(CPoint2D(5, -1));
    ASSERT_TRUE(path.AddSideRegion(f.left, 0));
    ASSERT_TRUE(path.AddSideRegion(f.right, 1));
    ASSERT_TRUE(path.PairRegions(1.0));
    ASSERT_TRUE(path.BuildPoints());
    const int size = path.GetSidePoints(1).GetSize();
    // The entry is copied because moving it rewrites the list it is read from.
    const CPoint2D entry = *path.GetSidePoints(1).GetAt(0);
    ASSERT_EQ(path.GetSidePoints(1).GetLast()->flag, static_cast<uint8_t>(PathPointRole::Closing));
    CPointList markers;
    path.GetRegionPoints(1, markers);
    // The marker is copied too, and the expected entry is compared with it exactly further down.
    const CPoint2D target = *markers.GetAt(30);
    // A click too far from every marker changes nothing.
    EXPECT_FALSE(path.MoveEntryPoint(entry, CPoint2D(target.x + 5, target.y + 5), markers, 1.0, 0, 0));
    EXPECT_FALSE(path.IsModified());
    // The point (3, 3) is not on the path, so there is no entry to move, however good the target
    // is.
    EXPECT_FALSE(path.MoveEntryPoint(CPoint2D(3, 3), target, markers, 1.0, 0, 0));
    // The click is 0.1 beside the marker. The entry must land on the marker itself and not on the
    // click.
    ASSERT_TRUE(path.MoveEntryPoint(entry, CPoint2D(target.x + 0.1, target.y), markers, 1.0, 0, 0));
    EXPECT_TRUE(path.IsModified());
    for (int side = 0; side < 2; ++side) {
        const CPointList& list = path.GetSidePoints(side);
        // The size stays the same because the old closing point goes when the new one is added.
        EXPECT_EQ(list.GetSize(), size) << side;
        EXPECT_EQ(list.GetAt(0)->flag, static_cast<uint8_t>(PathPointRole::Entry)) << side;
        EXPECT_EQ(list.GetLast()->flag, static_cast<uint8_t>(PathPointRole::Closing)) << side;
        // Exact comparison is right here: the closing point must repeat the entry without any
        // rounding gap, on each face by itself.
        EXPECT_EQ(list.GetAt(0)->x, list.GetLast()->x) << side;
        EXPECT_EQ(list.GetAt(0)->y, list.GetLast()->y) << side;
    }
    EXPECT_EQ(path.GetSidePoints(1).GetAt(0)->x, target.x);
    EXPECT_EQ(path.GetSidePoints(1).GetAt(0)->y, target.y);
    // The left end moved to the matching point of its own face.
    EXPECT_EQ(Roles(path.GetSidePoints(0)), Roles(path.GetSidePoints(1)));
}

// A loop entered at the first vertex of its ring closes on the ring's last
// vertex like any other loop, so its entry can be moved too.
TEST(TaperedPath, LoopEnteredAtTheRingsFirstVertexHasItsClosingPoint)
{
    Faces f;
    MakeSquareFace(f.left, 0, 0, 10);
    MakeSquareFace(f.right, 0, 0, 20);
    CTaperedPath path;
    ASSERT_TRUE(path.AddSideRegion(f.left, 0));
    ASSERT_TRUE(path.AddSideRegion(f.right, 1));
    ASSERT_TRUE(path.PairRegions(1.0));
    const CPointList& ring = path.GetSideRegions(1).GetAt(0)->points;
    // The start point and the whole course are copied before BuildPoints, which empties the
    // records that ring refers to; ring must not be used after that call.
    const CPoint2D first = *ring.GetAt(0);
    std::vector<std::pair<double, double>> course;
    for (const auto& p : ring)
        course.emplace_back(p->x, p->y);
    path.SetStartPoint(first);
    ASSERT_TRUE(path.BuildPoints());
    const CPointList& list = path.GetSidePoints(1);
    // Same points as the ring, in the ring's order: only the roles are new.
    ASSERT_EQ(list.GetSize(), static_cast<int>(course.size()));
    for (int i = 0; i < list.GetSize(); ++i) {
        EXPECT_EQ(list.GetAt(i)->x, course[static_cast<std::size_t>(i)].first) << i;
        EXPECT_EQ(list.GetAt(i)->y, course[static_cast<std::size_t>(i)].second) << i;
    }
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(path.GetSidePoints(side).GetAt(0)->flag, static_cast<uint8_t>(PathPointRole::Entry)) << side;
        EXPECT_EQ(path.GetSidePoints(side).GetLast()->flag, static_cast<uint8_t>(PathPointRole::Closing)) << side;
        EXPECT_EQ(CountRole(path.GetSidePoints(side), PathPointRole::Closing), 1) << side;
    }
    CPointList markers;
    path.GetRegionPoints(1, markers);
    // The middle marker lies far from the entry, so the move really turns the loop round.
    const CPoint2D target = *markers.GetAt(markers.GetSize() / 2);
    ASSERT_TRUE(path.MoveEntryPoint(first, target, markers, 1.0, 0, 0));
    EXPECT_EQ(list.GetAt(0)->x, target.x);
    EXPECT_EQ(list.GetAt(0)->y, target.y);
    EXPECT_EQ(list.GetLast()->x, target.x);
    EXPECT_EQ(Roles(path.GetSidePoints(0)), Roles(path.GetSidePoints(1)));
}
