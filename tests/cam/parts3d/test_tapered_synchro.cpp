// Automatic synchro points of a tapered part and the order check on the
// kerf-compensated faces.

#include "PartShapes.h"

#include "cam/parts3d/CTaperedPart.h"
#include "core/model/collection/SynchroPoints.h"
#include "core/model/entities/CRegion.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace parts3d_test;

namespace {

// Copies the synchro points' coordinates in stored order, so a comparison checks their sequence
// along the contour as well as their places.
std::vector<CPoint2D> Positions(const CCurve& c)
{
    std::vector<CPoint2D> out;
    for (const CSynchroPoint& p : c.GetSyncPoints())
        out.push_back(p.point);
    return out;
}

// The size is asserted first so that the loop can't index past the shorter list. A failed ASSERT
// leaves only this helper; the calling test goes on with its next line.
void ExpectPositions(const CCurve& c, const std::vector<CPoint2D>& expected, const char* name)
{
    const std::vector<CPoint2D> got = Positions(c);
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].x, expected[k].x, 1e-9) << name << " " << k;
        EXPECT_NEAR(got[k].y, expected[k].y, 1e-9) << name << " " << k;
    }
}

// A closed polyline of n arcs round a circle: no corners, no kind changes.
std::unique_ptr<CCurve> ArcRing(double r, int n)
{
    // Each arc starts at angle i * step, where the one before it ended, and the nth ends at the
    // full turn on the start point (r, 0). With n = 8 the step is 45 degrees.
    auto c = std::make_unique<CCurve>(1);
    c->BeginPolyline(r, 0.0);
    const double step = 2.0 * entity_test::kPi / n;
    for (int i = 0; i < n; ++i)
        c->AddArc(0.0, 0.0, r, i * step, step, 1, false);
    return c;
}

// Builds a synchro point from a position along the contour: the whole part is the segment index
// and the fraction the place inside that segment, so 2.5 falls in segment 2. The coordinates are
// not filled in, so only code that works from positions can use such a point.
CSynchroPoint At(double position)
{
    CSynchroPoint p;
    p.param = position;
    p.segment = static_cast<int>(position);
    return p;
}

}  // namespace

TEST(TaperedSynchro, SquareAgainstRectangleGetsThreeCornerPointsEach)
{
    CTaperedPart part;
    MakeSquareFace(part.GetStoredSide(0), 0, 0, 10);
    MakeRectFace(part.GetStoredSide(1), 0, 0, 20, 10);
    std::string message = "old";
    // Both angles run on the same part, so the second pass also shows that old synchro points are
    // replaced: there are still three per face, not six. The message starts as "old" and must come
    // back empty on success.
    for (double angle : {kSynchroCornerAngleWide, kSynchroCornerAngleNarrow}) {
        ASSERT_TRUE(part.AutoCreateSynchroPoints(angle, message)) << angle;
        EXPECT_EQ(message, "") << angle;
        // At the starts of the second, third and fourth segments.
        ExpectPositions(part.GetStoredSide(0), {{10, 0}, {10, 10}, {0, 10}}, "square");
        ExpectPositions(part.GetStoredSide(1), {{20, 0}, {20, 10}, {0, 10}}, "rectangle");
        EXPECT_TRUE(TestReporter().messages.empty());
    }
}

TEST(TaperedSynchro, DifferentIslandCountsFailAtOnceAndLeaveTheMessage)
{
    struct Case {
        const char* name;
        int first, second;
    };
    const Case cases[] = {{"2 vs 3", 2, 3}, {"3 vs 2", 3, 2}, {"0 vs 1", 0, 1}};
    // The outlines are equal squares that could be matched, so only the island counts can cause
    // the failure. The islands stand 10 apart and are 4 wide, which keeps up to three of them
    // separate inside the 40 square.
    for (const Case& c : cases) {
        CTaperedPart part;
        MakeSquareFace(part.GetStoredSide(0), 0, 0, 40);
        MakeSquareFace(part.GetStoredSide(1), 0, 0, 40);
        for (int k = 0; k < c.first; ++k)
            AddSquareIsland(part.GetStoredSide(0), 2 + 10 * k, 2, 4);
        for (int k = 0; k < c.second; ++k)
            AddSquareIsland(part.GetStoredSide(1), 2 + 10 * k, 2, 4);
        std::string message = "kept";
        // The counts are compared before anything is matched or written. That is why the message
        // keeps its old text and even the outline has no synchro points afterwards.
        EXPECT_FALSE(part.AutoCreateSynchroPoints(kSynchroCornerAngleWide, message)) << c.name;
        EXPECT_EQ(message, "kept") << c.name;
        EXPECT_TRUE(part.GetStoredSide(0).GetSyncPoints().empty()) << c.name;
    }
}

TEST(TaperedSynchro, FailedContoursAreListed)
{
    // Outline: 8 arcs against a square (no corners in common, segment counts
    // differ); islands: a square pair, then arcs against a triangle.
    struct Case {
        const char* name;
        bool outlineFails;
        bool secondIslandFails;
        std::string message;
    };
    // The expected texts fix the layout of the message: one heading, then a line for each failed
    // contour, the outline first. Islands are numbered from 1, so the island at index 1 is listed
    // as #2.
    const Case cases[] = {
        {"outline", true, false, "Cannot create Synchro points for:\n- External contour\n"},
        {"second island", false, true, "Cannot create Synchro points for:\n- Island #2\n"},
        {"both", true, true, "Cannot create Synchro points for:\n- External contour\n- Island #2\n"},
    };
    for (const Case& c : cases) {
        CTaperedPart part;
        MakeSquareFace(part.GetStoredSide(0), -50, -50, 100);
        if (c.outlineFails) {
            auto ring = ArcRing(60, 8);
            ASSERT_EQ(MakeRegion(part.GetStoredSide(1), *ring, true, false, false), 1);
        } else {
            MakeSquareFace(part.GetStoredSide(1), -40, -40, 80);
        }
        AddSquareIsland(part.GetStoredSide(0), -30, -30, 10);
        AddSquareIsland(part.GetStoredSide(1), -30, -30, 10);
        AddSquareIsland(part.GetStoredSide(0), 10, 10, 10);
        if (c.secondIslandFails) {
            auto ring = ArcRing(5, 3);
            // The ring is built round the origin and then moved to (15, 15), the centre of the
            // square island at 10..20 on the other face, so the two lie at the same place.
            ring->MoveCurve(15, 15);
            ASSERT_EQ(AddIsland(part.GetStoredSide(1), *ring, true, false, false), 1);
        } else {
            AddSquareIsland(part.GetStoredSide(1), 10, 10, 10);
        }
        std::string message;
        EXPECT_FALSE(part.AutoCreateSynchroPoints(kSynchroCornerAngleWide, message)) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        // The first island pair has its three points in all cases, also when the outline before it
        // failed. A failure is noted and the remaining contours are still matched.
        EXPECT_EQ(GetIsland(part.GetStoredSide(0), 0)->GetSyncPoints().size(), 3u) << c.name;
    }
}

TEST(TaperedSynchro, CascadeOfRules)
{
    struct Case {
        const char* name;
        std::unique_ptr<CCurve> left, right;
        double angle;
        bool matched;
        std::size_t count;
    };
    // The cases own their curves through unique_ptr and can't be copied, so they are pushed one by
    // one as temporaries; an initializer list would need copies.
    std::vector<Case> cases;
    // Arcs against a polygon of as many segments: every inner junction.
    cases.push_back(
        {"arcs vs hexagon", ArcRing(10, 6), entity_test::ChordCircle(0, 0, 10, 6), kSynchroCornerAngleWide, true, 5});
    // The arcs have no corners to pair with the square's, and 6 segments against 4 rule out
    // pairing the junctions, so no rule is left.
    cases.push_back(
        {"arcs vs square", ArcRing(10, 6), entity_test::Square(0, 0, 10), kSynchroCornerAngleWide, false, 0});
    // A 30-degree bend is a corner at 22.5 degrees and not at 80.
    cases.push_back({"bends at 22.5", entity_test::ChordCircle(0, 0, 10, 12), entity_test::ChordCircle(0, 0, 20, 12),
                     kSynchroCornerAngleNarrow, true, 11});
    // At 80 degrees the 30-degree bends are no corners, but both polygons have 12 segments, so
    // their 11 inner junctions are paired instead. The count is the same as at 22.5 degrees,
    // though another rule gives it.
    cases.push_back({"bends at 80", entity_test::ChordCircle(0, 0, 10, 12), entity_test::ChordCircle(0, 0, 20, 12),
                     kSynchroCornerAngleWide, true, 11});
    for (Case& c : cases) {
        EXPECT_EQ(MatchSynchroPoints(*c.left, *c.right, c.angle), c.matched) << c.name;
        if (c.matched) {
            EXPECT_EQ(c.left->GetSyncPoints().size(), c.count) << c.name;
            EXPECT_EQ(c.right->GetSyncPoints().size(), c.count) << c.name;
        }
    }
    // A polygon of 12 chords counts 11 corners, because the junction where the contour closes on
    // its own start is left out. For the same reason a square yields three synchro points.
    EXPECT_EQ(CountCorners(*entity_test::ChordCircle(0, 0, 10, 12), kSynchroCornerAngleNarrow).corners, 11);
    EXPECT_EQ(CountCorners(*entity_test::ChordCircle(0, 0, 10, 12), kSynchroCornerAngleWide).corners, 0);
}

TEST(TaperedSynchro, WorkingSideOrderCheck)
{
    struct Case {
        const char* name;
        std::vector<double> first, second;
        bool ok;
        std::vector<double> keptFirst;
    };
    // Square working sides: end position 4.
    const Case cases[] = {
        {"in order", {1, 2, 3}, {1, 2.5, 3}, true, {1, 2, 3}},
        {"unequal counts", {1, 2}, {1}, false, {1, 2}},
        {"backwards on one side", {1, 2}, {2, 1}, false, {1, 2}},
        {"coinciding pair dropped", {1, 1, 2}, {1.5, 1.5, 3}, true, {1, 2}},
        {"one side only coincides", {1, 1, 2}, {1, 1.5, 3}, true, {1, 1, 2}},
        {"start and end dropped", {0, 2, 4}, {0, 3, 4}, true, {2}},
        {"start on one side kept", {0, 2}, {0.5, 3}, true, {0, 2}},
    };
    // Positions are judged in pairs, one from each side. In {1, 1, 2} against {1.5, 1.5, 3} the
    // second pair repeats the first on both sides and goes, leaving {1, 2}; against {1, 1.5, 3} it
    // repeats on one side only and stays. Likewise (0, 0) and (4, 4) go, while (0, 0.5) stays.
    for (const Case& c : cases) {
        CTaperedPart part;
        MakeSquareFace(part.m_workingSides[0], 0, 0, 10);
        MakeSquareFace(part.m_workingSides[1], 0, 0, 20);
        for (double p : c.first)
            part.m_workingSides[0].SyncPoints().push_back(At(p));
        for (double p : c.second)
            part.m_workingSides[1].SyncPoints().push_back(At(p));
        // The check also edits: it removes the superfluous pairs from the working sides, so the
        // lists must be read again after it.
        EXPECT_EQ(part.CheckWorkingSynchroOrder(), c.ok) << c.name;
        // After a refusal the lists are not compared, so keptFirst has no effect in the cases
        // where ok is false.
        if (!c.ok)
            continue;
        std::vector<double> kept;
        for (const CSynchroPoint& p : part.m_workingSides[0].GetSyncPoints())
            kept.push_back(p.param);
        EXPECT_EQ(kept, c.keptFirst) << c.name;
        // Both sides must keep equal counts, since the points belong together by index; dropping
        // one from a single side would shift all later pairs.
        EXPECT_EQ(part.m_workingSides[1].GetSyncPoints().size(), kept.size()) << c.name;
    }
}
