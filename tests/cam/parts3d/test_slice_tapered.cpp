/*
 * Checks how the contours on the two faces of a slice become the two sides of a tapered part.
 * BuildTaperedOutlines pairs the contours or unites them, AlignStartPoints then sets where the
 * sides start, and MakeTaperedPart fills a CTaperedPart whose stored sides carry synchro points in
 * equal number, point i of one side being the partner of point i of the other. Further tests run
 * single steps on plain curves: corner search, contour and island matching, point clean-up, the
 * angle limit and the merging of short segments. Expected values come from the geometry of
 * squares, and the tests share no state.
 */
#include "cam/parts3d/SliceTapered.h"

#include "cam/parts3d/CCutSide.h"
#include "cam/parts3d/CTaperedPart.h"
#include "core/geometry/CPointList.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/SynchroPoints.h"
#include "core/model/entities/CRegion.h"
#include "tests/cam/parts3d/PartShapes.h"
#include "tests/cam/parts3d/SliceShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using slice_test::AddCentredSquare;
using slice_test::AddRect;
using slice_test::TotalArea;

namespace {

// LimitTaperingAngleOfPair takes its angle in radians; Deg(20.0) gives about 0.349.
double Deg(double d)
{
    return d * std::numbers::pi / 180.0;
}

}  // namespace

TEST(SliceTapered, SquarePairHasFourCornerPairsAtTheFirstAngle)
{
    CQVKCurves a, b;
    AddCentredSquare(a, 40.0);
    AddCentredSquare(b, 30.0, 2.0, 1.0);
    // The same four pairs must come out whichever origin is named, as these sharp squares turn by
    // 90 degrees at their corners.
    for (ContourOrigin origin : {ContourOrigin::Plain, ContourOrigin::Offset}) {
        std::vector<CPoint2D> p0, p1;
        ASSERT_TRUE(FindCornerPairs(*a.GetAt(0), *b.GetAt(0), origin, p0, p1));
        EXPECT_EQ(p0.size(), 4u);
        EXPECT_EQ(p1.size(), 4u);
    }
    // A square has no corners of 80 degrees on an outline of gentle turns:
    // an octagon (45 degree turns) is found at 35 degrees, with 8 corners.
    CCurve octagon(1);
    ASSERT_TRUE(octagon.MakeRegularPolygon(8, CPoint2D(0.0, 0.0), 20.0, true, 0.0));
    EXPECT_TRUE(CollectCorners(octagon, kCornerAngles[0], ContourOrigin::Plain).empty());
    EXPECT_TRUE(CollectCorners(octagon, kCornerAngles[1], ContourOrigin::Plain).empty());
    EXPECT_EQ(CollectCorners(octagon, kCornerAngles[2], ContourOrigin::Plain).size(), 8u);
}

TEST(SliceTapered, ClosestPairTakesTheFirstOfEquals)
{
    // Two pairs tie at distance 5: (0,0) with (5,0) and (10,0) with (5,0). The earlier point of
    // the first list must win, so that the result does not depend on rounding or on the search
    // order.
    const std::vector<CPoint2D> a = {{0.0, 0.0}, {10.0, 0.0}};
    const std::vector<CPoint2D> b = {{5.0, 0.0}, {20.0, 0.0}};
    const auto pair = FindClosestPointPair(a, b);
    ASSERT_TRUE(pair);
    EXPECT_DOUBLE_EQ(pair->first.x, 0.0);
    EXPECT_DOUBLE_EQ(pair->second.x, 5.0);
    // An empty list has no closest pair, so the result is empty and must be tested before it is
    // used.
    EXPECT_FALSE(FindClosestPointPair({}, b));
}

TEST(SliceTapered, MatchContoursPairsByCentroidOrUnitesWhenInDoubt)
{
    // The two functions fill the bottom and top faces; united is the expected result of
    // MatchContours and pairs the expected length of both output lists.
    struct Case {
        const char* name;
        void (*bottom)(CQVKCurves&);
        void (*top)(CQVKCurves&);
        bool united;
        int pairs;
    };
    const Case cases[] = {
        {"one square over another", [](CQVKCurves& l) { AddCentredSquare(l, 40.0); },
         [](CQVKCurves& l) { AddCentredSquare(l, 30.0); }, false, 1},
        {"two bottom contours holding one top centroid",
         [](CQVKCurves& l) {
             // These two 30 x 20 rectangles overlap for x from -10 to 10, so both hold the
             // centroid of the top square at the origin. Neither is the clear partner, and
             // everything is united into one pair.
             AddRect(l, -20.0, -10.0, 10.0, 10.0);
             AddRect(l, -10.0, -10.0, 20.0, 10.0);
         },
         [](CQVKCurves& l) { AddCentredSquare(l, 10.0); }, true, 1},
        {"far apart: each its own partner", [](CQVKCurves& l) { AddCentredSquare(l, 10.0); },
         [](CQVKCurves& l) { AddCentredSquare(l, 10.0, 100.0, 0.0); }, false, 2},
        {"two islands of a bottom over two of the top",
         [](CQVKCurves& l) {
             AddCentredSquare(l, 10.0, -30.0, 0.0);
             AddCentredSquare(l, 10.0, 30.0, 0.0);
         },
         [](CQVKCurves& l) {
             // The top squares are listed right then left, against left then right at the bottom,
             // so pairing by index would put contours 61 mm apart together.
             AddCentredSquare(l, 8.0, 31.0, 0.0);
             AddCentredSquare(l, 8.0, -31.0, 0.0);
         },
         false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVKCurves bottom, top, outB, outT, united;
        c.bottom(bottom);
        c.top(top);
        EXPECT_EQ(MatchContours(bottom, top, outB, outT, true, united), c.united);
        // The loop below indexes both lists up to pairs, so a wrong length has to end the test
        // here.
        ASSERT_EQ(outB.GetSize(), c.pairs);
        ASSERT_EQ(outT.GetSize(), c.pairs);
        for (int i = 0; i < c.pairs; ++i) {
            CPoint2D p, q;
            p = GetRegionCentroid(*outB.GetAt(i));
            q = GetRegionCentroid(*outT.GetAt(i));
            // Partners of the two-island case lie 1 mm apart (30 and 31), while crossed ones would
            // be 61 apart. The limit of 5 also shows that a contour with nothing opposite, like
            // the square at x = 100, gets a partner in its own place.
            EXPECT_LT(std::hypot(p.x - q.x, p.y - q.y), 5.0) << i;
        }
        // Swapping the faces gives the same answer.
        CQVKCurves outB2, outT2, united2;
        // The output lists are swapped along with the inputs, since the first output belongs to
        // the first face given.
        EXPECT_EQ(MatchContours(top, bottom, outT2, outB2, true, united2), c.united);
    }
}

TEST(SliceTapered, DoubtfulFacesGiveOnePartWithEqualSides)
{
    CQVKCurves bottomFace, topFace, united, bottom, top;
    AddRect(bottomFace, -20.0, -10.0, 10.0, 10.0);
    AddRect(bottomFace, -10.0, -10.0, 20.0, 10.0);
    AddCentredSquare(topFace, 10.0);
    TaperedSettings settings;
    // Without an offset the area is that of the bare union and can be checked exactly.
    settings.offsetMM = 0.0;
    EXPECT_TRUE(BuildTaperedOutlines(bottomFace, topFace, settings, united, bottom, top));
    ASSERT_EQ(bottom.GetSize(), 1);
    ASSERT_EQ(top.GetSize(), 1);
    // The rectangles measure 600 each and share 20 x 20, so the union is 600 + 600 - 400 = 800.
    // The 10 x 10 top square lies inside it and adds nothing.
    EXPECT_NEAR(TotalArea(bottom), 800.0, 0.01);
    AlignStartPoints(bottom, top, settings);
    CTaperedPart part;
    MakeTaperedPart(part, *bottom.GetAt(0), *top.GetAt(0), settings);
    // Both sides come from the one united outline, so they must agree in area and in the number of
    // synchro points.
    EXPECT_NEAR(GetArea(part.GetStoredSide(0)), GetArea(part.GetStoredSide(1)), 1e-9);
    EXPECT_EQ(part.GetStoredSide(0).GetSyncPoints().size(), part.GetStoredSide(1).GetSyncPoints().size());
}

TEST(SliceTapered, ForcedSliceIsOneUnitedOutline)
{
    CQVKCurves bottomFace, topFace, united, bottom, top;
    AddCentredSquare(bottomFace, 40.0);
    AddCentredSquare(topFace, 30.0, 10.0, 0.0);
    TaperedSettings settings;
    settings.offsetMM = 0.0;
    // These faces hold one contour each and would pair up without doubt, so the true result below
    // is due to this flag.
    settings.forceToUntapered = 1;
    EXPECT_TRUE(BuildTaperedOutlines(bottomFace, topFace, settings, united, bottom, top));
    ASSERT_EQ(bottom.GetSize(), 1);
    // The top square spans x from -5 to 25 and sticks out 5 mm beyond the bottom one along its 30
    // mm height, which adds 150 to the 1600.
    EXPECT_NEAR(TotalArea(bottom), 1600.0 + 5.0 * 30.0, 0.01);
    // The two sides keep different colours even though they share one outline.
    EXPECT_EQ(GetFillColor(*bottom.GetAt(0)), kTaperedBottomFillColor);
    EXPECT_EQ(GetFillColor(*top.GetAt(0)), kTaperedTopFillColor);
}

TEST(SliceTapered, SquarePairGetsMatchingCornerSynchroPoints)
{
    // Offset 0 keeps the corners sharp, while offset 1 turns them into arcs, which must still
    // count as one corner each.
    for (double offset : {0.0, 1.0}) {
        SCOPED_TRACE(offset);
        CQVKCurves bottomFace, topFace, united, bottom, top;
        AddCentredSquare(bottomFace, 40.0);
        AddCentredSquare(topFace, 20.0);
        TaperedSettings settings;
        settings.offsetMM = offset;
        EXPECT_FALSE(BuildTaperedOutlines(bottomFace, topFace, settings, united, bottom, top));
        ASSERT_EQ(bottom.GetSize(), 1);
        // The starts are set before the part is made, because the corner at the start is the one
        // that gets no synchro point.
        AlignStartPoints(bottom, top, settings);
        CTaperedPart part;
        MakeTaperedPart(part, *bottom.GetAt(0), *top.GetAt(0), settings);
        const auto& s0 = part.GetStoredSide(0).GetSyncPoints();
        const auto& s1 = part.GetStoredSide(1).GetSyncPoints();
        // Four corners each; the one at the start needs no synchro point.
        ASSERT_EQ(s0.size(), 3u);
        ASSERT_EQ(s1.size(), 3u);
        for (std::size_t i = 0; i < s0.size(); ++i) {
            // Partners lie at the same corner: on its diagonal, or where an
            // offset corner's arc begins.
            EXPECT_NEAR(std::fabs(s0[i].point.x), std::fabs(s0[i].point.y), offset + 1e-6);
            // Equal signs of x and of y put both partners in the same quadrant, thus at the same
            // corner.
            EXPECT_GT(s0[i].point.x * s1[i].point.x, 0.0);
            EXPECT_GT(s0[i].point.y * s1[i].point.y, 0.0);
        }
        EXPECT_DOUBLE_EQ(part.m_width, settings.thickness);
    }
}

TEST(SliceTapered, SynchroPointsNearerThanTheSpacingAreDroppedInPairs)
{
    CQVKCurves a, b;
    AddCentredSquare(a, 40.0);
    AddCentredSquare(b, 40.0);
    CCurve& ca = *a.GetAt(0);
    CCurve& cb = *b.GetAt(0);
    // Start at (-20, -20); both sides run counter-clockwise along the bottom edge.
    for (double x : {-10.0, 0.0, 2.0, 10.0})
        ASSERT_TRUE(AddSynchroPoint(ca, x, -20.0, 0.1, true));
    for (double x : {-10.0, -3.0, 8.0, 10.0})
        ASSERT_TRUE(AddSynchroPoint(cb, x, -20.0, 0.1, true));
    // The third pair is (2, 8). On b, 8 lies 11 away from -3, but the pair still goes as a whole,
    // because removing one point alone would shift the partners behind it.
    CleanSynchroPointPair(ca, cb);
    // 0 and 2 are 2 apart on a: 2 goes on both; then 0 and 10 (a) are fine but
    // -3 and 10 (b) are fine too; -10 and -3 are 7 apart: kept.
    ASSERT_EQ(ca.GetSyncPoints().size(), cb.GetSyncPoints().size());
    EXPECT_EQ(ca.GetSyncPoints().size(), 3u);
    EXPECT_DOUBLE_EQ(ca.GetSyncPoints()[1].point.x, 0.0);
    EXPECT_DOUBLE_EQ(cb.GetSyncPoints()[1].point.x, -3.0);
    EXPECT_DOUBLE_EQ(ca.GetSyncPoints()[2].point.x, 10.0);

    // Different counts: all go.
    ASSERT_TRUE(AddSynchroPoint(ca, 20.0, 0.0, 0.1, true));
    // Side a now has four points and b three, so the index no longer tells which points belong
    // together.
    CleanSynchroPointPair(ca, cb);
    EXPECT_TRUE(ca.GetSyncPoints().empty());
    EXPECT_TRUE(cb.GetSyncPoints().empty());
}

TEST(SliceTapered, TaperingLimitKeepsEveryWireWithinTheAngle)
{
    CQVKCurves a, b;
    AddCentredSquare(a, 40.0);
    AddCentredSquare(b, 20.0);
    CCurve& outer = *a.GetAt(0);
    CCurve& inner = *b.GetAt(0);
    const double thickness = 10.0;
    const double angle = Deg(20.0);
    // The result names the outline that was changed: 2 for the second argument, 0 for none. Before
    // the call the sides are 10 mm apart and the corners about 14.1, against an allowed tan(20) x
    // 10 = 3.64.
    const int changed = LimitTaperingAngleOfPair(outer, inner, angle, thickness);
    // The big square's points lie outside the small one: the small one moves out.
    EXPECT_EQ(changed, 2);
    CCutSide s0(outer), s1(inner);
    // Sampling gives both sides points in step, so that point k of one and point k of the other
    // are the two ends of one wire.
    ASSERT_TRUE(SampleSidePair(s0, s1, 1.0));
    double worst = 0.0;
    for (int k = 0; k < s0.Points().GetSize(); ++k) {
        const CPoint2D& p = *s0.Points().GetAt(k);
        const CPoint2D& q = *s1.Points().GetAt(k);
        worst = std::max(worst, std::hypot(p.x - q.x, p.y - q.y));
    }
    // The bound is 3.64 plus a margin of 0.6, about 4.24, well below the 10 mm gap the squares
    // began with.
    EXPECT_LE(worst, std::tan(angle) * thickness + 0.6);
    EXPECT_GT(GetArea(inner), 400.0);
    EXPECT_DOUBLE_EQ(GetArea(outer), 1600.0);
    // Within the angle already: nothing changes.
    CQVKCurves c, d;
    AddCentredSquare(c, 40.0);
    AddCentredSquare(d, 39.0);
    // The corners are about 0.71 mm apart and 45 degrees over 10 mm allows 10, so the result is 0.
    EXPECT_EQ(LimitTaperingAngleOfPair(*c.GetAt(0), *d.GetAt(0), Deg(45.0), thickness), 0);
}

TEST(SliceTapered, IslandsArePairedByTheirCentroids)
{
    CQVKCurves a, b;
    AddCentredSquare(a, 80.0);
    AddCentredSquare(b, 80.0);
    CCurve& ra = *a.GetAt(0);
    CCurve& rb = *b.GetAt(0);
    // Islands left then right on a, right then left on b.
    parts3d_test::AddSquareIsland(ra, -30.0, -5.0, 10.0);
    parts3d_test::AddSquareIsland(ra, 20.0, -5.0, 10.0);
    parts3d_test::AddSquareIsland(rb, 21.0, -4.0, 8.0);
    parts3d_test::AddSquareIsland(rb, -29.0, -4.0, 8.0);
    ASSERT_TRUE(MatchIslands(ra, rb));
    ASSERT_EQ(GetIslandCount(ra), 2);
    ASSERT_EQ(GetIslandCount(rb), 2);
    for (int k = 0; k < 2; ++k) {
        const CRect2D ia = GetIsland(ra, k)->GetExtents();
        const CRect2D ib = GetIsland(rb, k)->GetExtents();
        // The sum of left and right is twice the centre's x, so a positive product means that
        // islands with the same index lie on the same side of the Y axis.
        EXPECT_GT((ia.left + ia.right) * (ib.left + ib.right), 0.0) << k;
    }
}

TEST(SliceTapered, SynchroTypesFindPairsOrLeaveNone)
{
    struct Case {
        const char* name;
        SynchroType type;
        bool some;
    };
    const Case cases[] = {
        {"faces: projections of a square on a smaller one", SynchroType::Faces, true},
        {"sharp points", SynchroType::SharpPoints, true},
        {"none", SynchroType::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVKCurves a, b;
        AddCentredSquare(a, 40.0);
        AddCentredSquare(b, 24.0);
        CTaperedPart part;
        // The sides are filled first, since MakeSynchroPoints adds its points to the part's own
        // stored curves.
        part.GetStoredSide(0).Copy(*a.GetAt(0));
        part.GetStoredSide(1).Copy(*b.GetAt(0));
        // The result is false in all three cases, also when points are made, so it does not tell
        // whether pairs were found.
        EXPECT_FALSE(
            MakeSynchroPoints(part, part.GetStoredSide(0), part.GetStoredSide(1), c.type, ContourOrigin::Plain));
        const auto& s0 = part.GetStoredSide(0).GetSyncPoints();
        const auto& s1 = part.GetStoredSide(1).GetSyncPoints();
        EXPECT_EQ(s0.size(), s1.size());
        EXPECT_EQ(!s0.empty(), c.some);
        // Matching corners such as (20, 20) and (12, 12) are about 11.3 apart, just under 12; a
        // partner at the next corner would be about 33 away.
        for (std::size_t i = 0; i < s0.size(); ++i)
            EXPECT_LT(std::hypot(s0[i].point.x - s1[i].point.x, s0[i].point.y - s1[i].point.y), 12.0) << i;
    }
}

TEST(SliceTapered, ShortSegmentsBetweenLongOnesAreMerged)
{
    struct Case {
        const char* name;
        // The ring repeats its first point at the end, so it has one side fewer than it has
        // points.
        std::vector<std::pair<double, double>> ring;
        int segments;
    };
    const Case cases[] = {
        // A 1.4 mm bevel between two long sides goes; the others stay.
        {"bevel", {{0, 0}, {20, 0}, {21, 1}, {21, 20}, {0, 20}, {0, 0}}, 4},
        // A 2.5 mm side between a long one and a 5 mm one stays (5 is not above 6).
        {"short neighbour", {{0, 0}, {20, 0}, {20, 2.5}, {25, 2.5}, {25, 20}, {0, 20}, {0, 0}}, 6},
        {"square", {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto polyline = std::make_unique<CCurve>(1);
        polyline->BeginPolyline(c.ring[0].first, c.ring[0].second);
        for (std::size_t i = 1; i < c.ring.size(); ++i)
            polyline->AddVertexReserved(c.ring[i].first, c.ring[i].second);
        CCurve region(1);
        // The result of 1 confirms that the ring became a region; merging works on that region,
        // not on the polyline.
        ASSERT_EQ(MakeRegion(region, *polyline, true, false, false), 1);
        MergeShortSegments(region, kShortSegmentMM);
        EXPECT_EQ(region.GetVertexSegmentCount(), c.segments);
        // Dropping a segment must join its neighbours, or the outline would be left open.
        EXPECT_TRUE(region.IsClosed());
    }
}
