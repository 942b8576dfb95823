// Section contours, half profiles and cut paths of an STL part's rotations.

#include "cam/parts3d/CStlPart.h"
#include "core/geometry/3d/CTransform3D.h"
#include "mesh/CStlFile.h"
#include "tests/mesh/MeshFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>

namespace {

using mesh_test::MakeTorus;

// The largest distance from any vertex of a to the path b (and back).
double HausdorffToPolygon(const CPointList& a, const std::vector<std::pair<double, double>>& b)
{
    // Distance from a point to the closed polygon b: the point is projected on each edge, and the
    // nearest result wins.
    auto distToB = [&](double x, double y) {
        double best = 1e300;
        for (std::size_t i = 0; i < b.size(); ++i) {
            const auto [px, py] = b[i];
            // The index wraps round, so the last point joins the first and callers list each
            // corner once.
            const auto [qx, qy] = b[(i + 1) % b.size()];
            const double ex = qx - px, ey = qy - py;
            // Clamping keeps the foot of the perpendicular on the edge; beyond its ends the nearer
            // corner counts. Consecutive points of b must differ, or the division is by zero.
            const double t = std::clamp(((x - px) * ex + (y - py) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
            best = std::min(best, std::hypot(px + ex * t - x, py + ey * t - y));
        }
        return best;
    };
    // The result is that of the worst vertex of a. An empty a gives 0, so callers check the number
    // of points first.
    double worst = 0.0;
    for (const auto& p : a)
        worst = std::max(worst, distToB(p->x, p->y));
    return worst;
}

}  // namespace

TEST(StlPartCuts, EvenRotationsTraceOnlyTheFrontHalf)
{
    CStlPart part;
    part.solid.MakeBox(40.0, 30.0, 20.0);
    part.solid.Reset();
    part.CenterOnAxis();
    part.sectionAccuracy = 0;
    ASSERT_TRUE(part.Compute());
    ASSERT_EQ(part.rotations.GetSize(), 16);
    // Opposite rotations show mirrored outlines, so 16 even rotations need only 8 traces.
    EXPECT_EQ(part.GetContoursTraced(), 8);
    // Rotation 8 is rotation 0 seen from behind: the same outline mirrored.
    const CRect2D front = part.rotations[0].sectionContour.GetBounds();
    const CRect2D back = part.rotations[8].sectionContour.GetBounds();
    // Seen from behind, left and right change places and sign, hence the crossed comparison.
    EXPECT_NEAR(front.left, -back.right, 1e-9);
    EXPECT_NEAR(front.right, -back.left, 1e-9);
    // Mirroring alone would reverse the direction of the outline; the positive area shows that it
    // still runs counterclockwise.
    EXPECT_GT(ContourSignedArea(part.rotations[8].sectionContour), 0.0);
    // A customised list traces every rotation.
    CStlPart custom;
    custom.solid.MakeBox(40.0, 30.0, 20.0);
    custom.solid.Reset();
    custom.CenterOnAxis();
    custom.sectionAccuracy = 0;
    custom.rotations.SetEven(4);
    // The angles are as even as before, so it is this flag alone that turns the sharing off: 4
    // traces instead of 2.
    custom.rotations.custom = 1;
    ASSERT_TRUE(custom.Compute());
    EXPECT_EQ(custom.GetContoursTraced(), 4);
}

TEST(StlPartCuts, CubeHalfProfileRunsUpTheSideAwayFromTheAxis)
{
    for (int accuracy : {0, 1, 2, 3}) {
        SCOPED_TRACE(accuracy);
        CStlPart part;
        part.solid.MakeBox(40.0, 40.0, 40.0);
        part.solid.Reset();
        part.CenterOnAxis();
        part.sectionAccuracy = accuracy;
        part.rotations.SetEven(4);
        part.rotations.custom = 1;
        // Accuracies 0 to 2 trace a picture, and their error bound shrinks as the pixel count
        // grows. Accuracy 3 has no pixel count to look up and is held to 1e-6.
        ASSERT_TRUE(part.Compute());
        // A cell of the outline picture is the error bound of the traced ones.
        const double cell = accuracy < 3 ? 40.0 * 1.06 / kStlRasterPixels[accuracy] * 1.5 : 1e-6;
        for (int i = 0; i < 4; ++i) {
            const CPointList& half = part.rotations[i].halfProfile;
            ASSERT_GE(half.GetSize(), 2) << i;
            // The profile begins and ends on the axis itself, whatever the accuracy of the outline
            // in between.
            EXPECT_NEAR(half.Points().front()->x, 0.0, 1e-9);
            EXPECT_NEAR(half.Points().back()->x, 0.0, 1e-9);
            // At quarter turns the cube looks the same, so each rotation expects the half square
            // of radius 20 and height 40.
            EXPECT_LE(HausdorffToPolygon(half, {{0, 0}, {20, 0}, {20, 40}, {0, 40}}), cell) << i;
            const CRect2D box = half.GetBounds();
            EXPECT_NEAR(box.right, 20.0, cell);
            // Top and bottom may each be off by a cell, so the height gets twice the tolerance of
            // the radius.
            EXPECT_NEAR(box.top - box.bottom, 40.0, 2 * cell);
            EXPECT_EQ(part.rotations[i].profileMonotone, 1);
            // The cut path starts from height 0.
            EXPECT_NEAR(part.rotations[i].cutPath.GetBounds().bottom, 0.0, 1e-9);
        }
        EXPECT_NEAR(part.GetMaxRadius(), 20.0, cell);
    }
}

TEST(StlPartCuts, CutOutOffsetsThatLeaveNoRoomFail)
{
    CStlPart part;
    part.solid.MakeBox(20.0, 20.0, 10.0);
    part.solid.Reset();
    part.CenterOnAxis();
    part.sectionAccuracy = 3;
    // The two offsets together use up the whole height of 10, so nothing is left to cut and
    // Compute must fail.
    part.cutoutOffset = {5.0, 5.0};
    EXPECT_FALSE(part.Compute());
    part.cutoutOffset = {2.0, 3.0};
    ASSERT_TRUE(part.Compute());
    // Cut 2 from the bottom and 3 from the top: 5 high, moved down to 0.
    const CRect2D box = part.rotations[0].cutPath.GetBounds();
    EXPECT_NEAR(box.bottom, 0.0, 1e-9);
    EXPECT_NEAR(box.top, 5.0, 1e-6);
}

TEST(StlPartCuts, TwistedContoursFollowTheLaw)
{
    CStlPart part;
    part.solid.MakeBox(40.0, 20.0, 100.0);
    part.solid.Reset();
    part.CenterOnAxis();
    part.rotations.SetEven(2);
    part.rotations.custom = 1;
    part.rotations.twisted = 1;
    ASSERT_TRUE(part.rotations.ComputeProfiles(part, true));
    // Constant laws: rotation 0 sees the half width 20 at every height.
    const CPointList& c = part.rotations[0].sectionContour;
    ASSERT_GE(c.GetSize(), 4);
    EXPECT_NEAR(c.GetBounds().right, 20.0, 1e-6);
    // The contour does not stop at the axis but reaches 1 beyond it, to x = -1, on the side away
    // from the profile.
    EXPECT_NEAR(c.GetBounds().left, -1.0, 1e-12);
    // Counterclockwise, the same direction as the untwisted contours.
    EXPECT_GT(ContourSignedArea(c), 0.0);
}

TEST(StlPartCuts, TorusSilhouettesMatchTheUnionOfProjectedTriangles)
{
    if (std::system("/usr/bin/python3 -c 'import shapely' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "shapely not available";
    CStlPart part;
    MakeTorus(part.solid, 30.0, 10.0, 48, 24);
    CTransform3D tilt;
    tilt.RotateX(0.6, 0);  // off the axis planes so that each rotation sees another shape
    part.solid.Transform(tilt);
    part.solid.Reset();
    part.CenterOnAxis();
    part.sectionAccuracy = 2;
    part.rotations.SetEven(3);
    part.rotations.custom = 1;
    ASSERT_TRUE(part.rotations.ComputeProfiles(part, true));
    for (int i = 0; i < part.rotations.GetSize(); ++i) {
        SCOPED_TRACE(i);
        CStlSolid turned;
        turned.triangles.CopyFrom(part.solid.triangles);
        CTransform3D t;
        // Turning the solid by the angle of the rotation brings its view into the XZ plane, so the
        // script can project by leaving out y.
        t.RotateZ(part.rotations[i].angle, 0);
        turned.Transform(t);
        const std::filesystem::path stl = TestHome() / "turned.stl";
        CStlFile file;
        file.solids.AddSolidCopy(turned);
        ASSERT_TRUE(file.WriteBinary(stl));
        // The outer boundary of the union of the triangles projected on XZ.
        const std::string out =
            CommandOutput("/usr/bin/python3 -W ignore -c \"from stl import mesh; from shapely.geometry import Polygon; "
                          "from shapely.ops import unary_union; m = mesh.Mesh.from_file('" +
                          stl.string() +
                          "'); ps = [Polygon([(v[0], v[2]) for v in t]) for t in m.vectors]; "
                          "u = unary_union([p.buffer(0) for p in ps if p.area > 1e-9]); "
                          "g = max(getattr(u, 'geoms', [u]), key=lambda g: g.area); print(Polygon(g.exterior).area)\"");
        std::istringstream in(out);
        double expected = 0.0;
        ASSERT_TRUE(in >> expected) << out;
        const double got = std::abs(ContourSignedArea(part.rotations[i].sectionContour));
        // The contour is traced from a picture at accuracy 2, so its area is compared within 1%
        // instead of exactly.
        EXPECT_NEAR(got, expected, expected * 0.01);
    }
}

TEST(StlPartCuts, SafePointsLeadIntoAndOutOfTheCut)
{
    CStlPart part;
    CPointList path;
    // An empty path has no end point to start from, so the call fails and adds nothing.
    EXPECT_FALSE(part.AddSafePoint(path, 1, 1.0, 1.0));
    path.AddPoint(0.0, 0.0);
    path.AddPoint(20.0, 40.0);
    ASSERT_TRUE(part.AddSafePoint(path, 1, 1.0, 1.0));
    EXPECT_EQ(path.GetSize(), 2);  // no offset, no change
    // Index 0 belongs to the start of the path and index 1 to its end, for offset and angle alike.
    part.safeOffset = {5.0, 20.0};
    part.safeAngle = {std::numbers::pi, std::numbers::pi / 2.0};
    ASSERT_TRUE(part.AddSafePoint(path, 1, 1.0, 1.0));
    ASSERT_EQ(path.GetSize(), 3);
    // From the end (20, 40), an offset of 20 at a quarter turn leads straight up to (20, 60).
    EXPECT_NEAR(path.GetLast()->x, 20.0, 1e-12);
    EXPECT_NEAR(path.GetLast()->y, 60.0, 1e-12);
    ASSERT_TRUE(part.AddSafePoint(path, 0, 2.0, 1.0));
    // The start point is put in front of (0, 0). An offset of 5 at half a turn gives x = -5, and
    // the factor 2 makes it -10.
    EXPECT_NEAR(path.GetAt(0)->x, -10.0, 1e-12);
    EXPECT_NEAR(path.GetAt(0)->y, 0.0, 1e-12);

    CStlRotation r;
    r.cutPath = path;
    // Works from the present end of the cut path, which is already the safe point (20, 60), so
    // another 20 upwards gives (20, 80).
    const CPoint2D safe = r.GetSafePoint(1, part);
    EXPECT_NEAR(safe.x, 20.0, 1e-12);
    EXPECT_NEAR(safe.y, 80.0, 1e-12);
}

TEST(StlPartCuts, CutPathsKeepOffTheAxis)
{
    struct Case {
        const char* name;
        double halfWidth;
        std::array<double, 2> minAxis;
        int applyFull;
        double full;
        std::vector<std::pair<double, double>> path;  // expected vertices
    };
    // The first distance applies at the bottom and the second at the top, so {2, 3} moves the ends
    // of the path to x = 2 and x = 3. The full distance applies over the whole height: x never
    // falls below it, and 10 exceeds the half width 5, which reduces the path to a straight line.
    const std::vector<Case> cases = {
        {"plain", 5.0, {0.0, 0.0}, 0, 0.0, {{0, 0}, {5, 0}, {5, 10}, {0, 10}}},
        {"top and bottom distance", 5.0, {2.0, 3.0}, 0, 0.0, {{2, 0}, {5, 0}, {5, 10}, {3, 10}}},
        // Entirely within the full distance: the wall alone.
        {"within the full distance", 5.0, {0.0, 0.0}, 1, 10.0, {{10, 0}, {10, 10}}},
        {"beyond the full distance", 5.0, {0.0, 0.0}, 1, 2.0, {{2, 0}, {5, 0}, {5, 10}, {2, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStlPart part;
        part.solid.MakeBox(2 * c.halfWidth, 2 * c.halfWidth, 10.0);
        part.solid.Reset();
        part.CenterOnAxis();
        part.sectionAccuracy = 3;
        part.minAxisDistance = c.minAxis;
        part.applyFullMinAxisDistance = c.applyFull;
        part.fullMinAxisDistance = c.full;
        part.rotations.SetEven(1);
        part.rotations.custom = 1;
        ASSERT_TRUE(part.Compute());
        const CPointList& cut = part.rotations[0].cutPath;
        // The exact count matters as much as the positions: points that the distance limit makes
        // coincide must not stay in the path as duplicates.
        ASSERT_EQ(cut.GetSize(), static_cast<int>(c.path.size()));
        for (int i = 0; i < cut.GetSize(); ++i) {
            EXPECT_NEAR(cut.GetAt(i)->x, c.path[static_cast<std::size_t>(i)].first, 1e-6) << i;
            EXPECT_NEAR(cut.GetAt(i)->y, c.path[static_cast<std::size_t>(i)].second, 1e-6) << i;
        }
    }
}
