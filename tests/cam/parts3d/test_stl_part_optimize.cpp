// The choice of rotations: candidates for the optimiser and twisted
// rotations that follow the sides of the sections.

#include "cam/parts3d/CStlPart.h"
#include "core/geometry/3d/CTransform3D.h"
#include "platform/base/Cancellation.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <algorithm>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

void MakePrism(CStlPart& part, double side, double height)
{
    part.solid.MakeBox(side, side, height);
    part.solid.Reset();
    part.CenterOnAxis();
}

// A square prism of the side with its four vertical edges cut off by
// chamfers (legs chamfer[k], none for 0), counter-clockwise corners from
// (+, -), centred on the axis and turned by 0.3 so that no side lies along X or Y.
void MakeChamferedPrism(CStlPart& part, double side, const std::array<double, 4>& chamfer, double height)
{
    const double s = side / 2.0;
    const std::array<CPoint2D, 4> corners{CPoint2D(s, -s), CPoint2D(s, s), CPoint2D(-s, s), CPoint2D(-s, -s)};
    std::vector<CPoint2D> ring;
    for (int k = 0; k < 4; ++k) {
        const CPoint2D& c = corners[k];
        const CPoint2D& before = corners[(k + 3) % 4];
        const CPoint2D& after = corners[(k + 1) % 4];
        if (chamfer[k] <= 0.0) {
            ring.push_back(c);
            continue;
        }
        const auto toward = [&](const CPoint2D& q) {
            const double l = std::hypot(q.x - c.x, q.y - c.y);
            return CPoint2D(c.x + (q.x - c.x) * chamfer[k] / l, c.y + (q.y - c.y) * chamfer[k] / l);
        };
        ring.push_back(toward(before));
        ring.push_back(toward(after));
    }
    part.solid.triangles.clear();
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const CPoint2D& a = ring[i];
        const CPoint2D& b = ring[(i + 1) % n];
        part.solid.triangles.AddTriangle(C3DPoint(a.x, a.y, 0), C3DPoint(b.x, b.y, 0), C3DPoint(b.x, b.y, height));
        part.solid.triangles.AddTriangle(C3DPoint(a.x, a.y, 0), C3DPoint(b.x, b.y, height), C3DPoint(a.x, a.y, height));
        part.solid.triangles.AddTriangle(C3DPoint(0, 0, 0), C3DPoint(b.x, b.y, 0), C3DPoint(a.x, a.y, 0));
        part.solid.triangles.AddTriangle(C3DPoint(0, 0, height), C3DPoint(a.x, a.y, height),
                                         C3DPoint(b.x, b.y, height));
    }
    part.solid.Reset();
    part.CenterOnAxis();
    CTransform3D turn;
    turn.RotateZ(0.3, 0);
    part.TransformSolid(turn);
}

}  // namespace

TEST(StlPartOptimize, CandidatesByAccuracy)
{
    struct Case {
        int accuracy;
        int count;
    };
    for (const Case& c : std::vector<Case>{{0, 45}, {1, 45}, {2, 90}, {3, 90}}) {
        SCOPED_TRACE(c.accuracy);
        CStlPart part;
        part.sectionAccuracy = c.accuracy;
        EXPECT_EQ(part.GetCandidateCount(), c.count);
    }
    for (const Case& c : std::vector<Case>{{0, 45}, {3, 90}}) {
        SCOPED_TRACE(c.accuracy);
        CStlPart part;
        MakePrism(part, 40.0, 40.0);
        part.sectionAccuracy = c.accuracy;
        ASSERT_TRUE(part.PrepareCandidateRotations());
        ASSERT_EQ(part.candidates.GetSize(), c.count);
        EXPECT_NEAR(part.candidates[1].angle, 2 * kPi / c.count, 1e-12);
        for (int i = 0; i < c.count; ++i)
            EXPECT_FALSE(part.candidates[i].cutPath.IsEmpty()) << i;
        // Made once.
        part.candidates[0].angle = 99.0;
        ASSERT_TRUE(part.PrepareCandidateRotations());
        EXPECT_EQ(part.candidates[0].angle, 99.0);
    }
    CStlPart stopped;
    MakePrism(stopped, 40.0, 40.0);
    CancellationToken stop;
    stop.Cancel();
    EXPECT_FALSE(stopped.PrepareCandidateRotations(&stop));
}

TEST(StlPartOptimize, SquarePrismGivesFourConstantLawsAQuarterTurnApart)
{
    CStlPart part;
    MakePrism(part, 40.0, 100.0);
    // Turned so that no side lies on an axis direction.
    CTransform3D turn;
    turn.RotateZ(0.3, 0);
    part.TransformSolid(turn);
    part.mainRotationsNumber = 4;
    part.roundingRotationsNumber = 0;
    CSlicesStlArray sections;
    ASSERT_TRUE(part.MakeSections(sections, 21));
    ASSERT_TRUE(part.OptimizeTwistedRotations(sections, -1));
    ASSERT_EQ(part.rotations.GetSize(), 4);
    EXPECT_EQ(part.rotations.twisted, 1);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CStlRotation& r = part.rotations[i];
        EXPECT_EQ(r.mainRotation, 1);
        ASSERT_GE(r.twistLaw.GetSize(), 2);
        for (const auto& p : r.twistLaw)
            EXPECT_NEAR(p->x, r.angle, 1e-6);
        EXPECT_NEAR(r.angle - part.rotations[0].angle, i * kPi / 2.0, 1e-6);
        EXPECT_NEAR(part.rotations[i].GetAngleAt(37.0, part.GetHeight()), r.angle, 1e-6);
    }
    EXPECT_EQ(part.CountTwistedFaces(sections), 4);
}

TEST(StlPartOptimize, TwistedRotationsNeedAChosenNumberAndOneRegionASection)
{
    CStlPart part;
    MakePrism(part, 40.0, 100.0);
    CSlicesStlArray sections;
    ASSERT_TRUE(part.MakeSections(sections, 5));
    // Main rotations not chosen (-1): no reference section.
    EXPECT_FALSE(part.OptimizeTwistedRotations(sections, -1));
    EXPECT_TRUE(TestReporter().messages.empty());

    // Two separate regions at one height.
    sections[2].regions.push_back(sections[2].regions.front());
    part.mainRotationsNumber = 4;
    EXPECT_FALSE(part.OptimizeTwistedRotations(sections, -1));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_STL_PART_TWISTED_REGIONS);

    // Two sections give no reference: four faces suggested.
    CSlicesStlArray two;
    two.AddNew()->regions = sections[0].regions;
    two.AddNew()->regions = sections[1].regions;
    EXPECT_EQ(part.CountTwistedFaces(two), 4);
}

TEST(StlPartOptimize, SidesAreLongestFirstAndStraightPiecesCountOnce)
{
    CStlPart part;
    part.solid.MakeBox(60.0, 20.0, 10.0);
    part.solid.Reset();
    part.CenterOnAxis();
    CSliceStl s;
    s.height = 3.7;
    ASSERT_TRUE(s.Compute(part.solid, 0.0));
    CPointList sides, vertices;
    ASSERT_TRUE(part.GetSectionSides(s, sides, vertices));
    ASSERT_EQ(sides.GetSize(), 4);
    EXPECT_NEAR(sides.GetAt(0)->x, 60.0, 1e-9);
    EXPECT_NEAR(sides.GetAt(1)->x, 60.0, 1e-9);
    EXPECT_NEAR(sides.GetAt(2)->x, 20.0, 1e-9);
    // Clockwise vertices.
    StlContour ring;
    for (const auto& p : vertices)
        ring.AddCopy(*p);
    EXPECT_LT(ContourSignedArea(ring), 0.0);
}

TEST(StlPartOptimize, TangentWireTouchesTheOutlineFromOutside)
{
    StlContour square;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}})
        square.AddPoint(x, y);
    CloseContour(square);
    CStlRotation r;
    r.angle = 0.0;  // the wire across +X
    CPoint2D m, a, b;
    ASSERT_TRUE(r.FindTangentWire(square, 60.0, m, a, b, false));
    // The innermost clear position, in steps of 0.1.
    EXPECT_GT(m.x, 20.0);
    EXPECT_LT(m.x, 20.1 + 1e-9);
    EXPECT_NEAR(m.y, 0.0, 1e-9);
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(std::abs(a.y - b.y), 120.0, 1e-9);
}

TEST(StlPartOptimize, SectionChoiceOnASquareGivesItsFourSides)
{
    for (bool geometric : {true, false}) {
        SCOPED_TRACE(geometric);
        CStlPart part;
        MakePrism(part, 40.0, 40.0);
        CSlicesStlArray sections;
        ASSERT_TRUE(part.MakeSections(sections, 3));
        ASSERT_TRUE(part.OptimizeRotationsOnSection(sections[1], 4, geometric));
        // The geometric start takes half of them from the longest sides; two
        // wires at right angles leave no corner away from the square to refine.
        EXPECT_EQ(part.rotations.GetSize(), geometric ? 2 : 4);
        // Every wire lies on a side of the square: quarter turns.
        for (int i = 0; i < part.rotations.GetSize(); ++i) {
            const double q = part.rotations[i].angle / (kPi / 2.0);
            EXPECT_NEAR(q, std::round(q), 1e-6) << i;
        }
    }
}

TEST(StlPartOptimize, BestChoiceOverAllSectionsAndNeverAnUnjudgedOne)
{
    CStlPart part;
    MakePrism(part, 40.0, 40.0);
    part.sectionAccuracy = 3;
    CSlicesStlArray sections;
    ASSERT_TRUE(part.MakeSections(sections, 3));
    ASSERT_TRUE(part.OptimizeRotations(sections, 4, false));
    EXPECT_EQ(part.rotations.GetSize(), 4);
    EXPECT_EQ(part.candidates.GetSize(), 90);

    // A region no wire can frame: every evaluation fails. Its failed area
    // once counted as -1.0, the lowest total of all, and so the best.
    StlContour far;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{900, 900}, {910, 900}, {910, 910}, {900, 910}})
        far.AddPoint(x, y);
    CloseContour(far);
    sections[1].regionCopies.push_back(far);
    EXPECT_FALSE(part.OptimizeRotations(sections, 4, false));
}

TEST(StlPartOptimize, RoundingRotationsFillTheCornersByTheirWeight)
{
    struct Case {
        const char* name;
        std::array<double, 4> chamfer;
        int rounding;
        std::array<int, 4> between;  // rounding rotations after the main rotation over each corner's face
    };
    const std::vector<Case> cases{
        {"sharp corners", {0, 0, 0, 0}, 3, {0, 0, 0, 0}},
        {"no rounding asked", {6, 6, 6, 6}, 0, {0, 0, 0, 0}},
        {"one between", {6, 6, 6, 6}, 1, {1, 1, 1, 1}},
        {"three between", {6, 6, 6, 6}, 3, {3, 3, 3, 3}},
        // 3 x 4 / 8 + 0.5 -> 2; 3 x 1 / 8 + 0.5 -> 0.
        {"by weight", {8, 8, 4, 1}, 3, {3, 3, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStlPart part;
        MakeChamferedPrism(part, 40.0, c.chamfer, 100.0);
        part.mainRotationsNumber = 4;
        part.roundingRotationsNumber = c.rounding;
        CSlicesStlArray sections;
        ASSERT_TRUE(part.MakeSections(sections, 21));
        ASSERT_TRUE(part.OptimizeTwistedRotations(sections, -1));
        int expected = 4;
        for (int k : c.between)
            expected += k;
        ASSERT_EQ(part.rotations.GetSize(), expected);
        // Each run of rounding rotations follows its main rotation (the list
        // is sorted by angle, so it may start inside a run), evenly spread to
        // the next main rotation, every law constant on a prism.
        const double h = part.GetHeight();
        const int size = part.rotations.GetSize();
        int start = 0;
        while (start < size && part.rotations[start].mainRotation != 1)
            ++start;
        ASSERT_LT(start, size);
        const auto at = [&](int i) -> CStlRotation& { return part.rotations[(start + i) % size]; };
        std::vector<int> runs;
        for (int i = 0; i < size; ++i) {
            CStlRotation& r = at(i);
            EXPECT_EQ(r.twisted, 1);
            for (const auto& p : r.twistLaw)
                EXPECT_NEAR(p->x, r.twistLaw.GetAt(0)->x, 1e-6) << i;
            if (r.mainRotation == 1)
                runs.push_back(0);
            else
                ++runs.back();
            if (i > 0) {
                EXPECT_GT(part.rotations[i].angle, part.rotations[i - 1].angle);
            }
            EXPECT_NEAR(r.GetAngleAt(37.0, h), r.angle, 1e-6);
        }
        ASSERT_EQ(runs.size(), 4u);
        std::vector<int> wanted(c.between.begin(), c.between.end());
        std::vector<int> got = runs;
        std::sort(wanted.begin(), wanted.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, wanted);
        for (int i = 0, run = 0; i < size; ++i) {
            if (at(i).mainRotation != 1)
                continue;
            const int k = runs[static_cast<std::size_t>(run++)];
            const double a = at(i).angle;
            const double next = a + std::fmod(at(i + k + 1).angle - a + 4 * kPi, 2 * kPi);
            for (int j = 1; j <= k; ++j)
                EXPECT_NEAR(std::fmod(at(i + j).angle - a + 4 * kPi, 2 * kPi), j * (next - a) / (k + 1), 1e-6)
                    << i << " " << j;
        }
        // The main rotations keep the count of sides passed over at each height.
        for (int i = 0; i < part.rotations.GetSize(); ++i)
            if (part.rotations[i].mainRotation == 1 && c.rounding != 0 &&
                c.chamfer != std::array<double, 4>{0, 0, 0, 0}) {
                EXPECT_EQ(part.rotations[i].roundingCount, 21) << i;
            }
    }
}

TEST(StlPartOptimize, EdgeFacingARotation)
{
    // A square, clockwise and closed: side k runs from vertex k to k + 1.
    CPointList square;
    for (const CPoint2D& p : {CPoint2D(-1, -1), CPoint2D(-1, 1), CPoint2D(1, 1), CPoint2D(1, -1), CPoint2D(-1, -1)})
        square.AddCopy(p);
    struct Case {
        double angle;
        int side;
    };
    // Turned by the angle, the side that ends up outermost along X (a side
    // on the wire, or the nearer to parallel of the two at the corner).
    for (const Case& c :
         std::vector<Case>{{0.0, 2}, {0.1, 2}, {-0.1, 2}, {kPi / 2 + 0.1, 3}, {kPi + 0.1, 0}, {-kPi / 2 + 0.1, 1}}) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(FindContourEdgeFacing(square, c.angle), c.side);
    }
    CPointList two;
    two.AddPoint(0, 0);
    two.AddPoint(1, 0);
    two.AddPoint(0, 0);
    EXPECT_EQ(FindContourEdgeFacing(two, 0.0), -1);
}
