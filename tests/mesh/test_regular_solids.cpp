// Generated solids: every shape closed and facing outward by our edge
// statistics, by admesh and by python3-stl's volume (positive, at most the
// shape's closed form); the measures the tools promise (the square prism's
// radius, the frustum's equal rings, the sphere's poles, the ring of a swept
// square, the steps per quarter) and the refusals that leave the list alone.

#include "OutsideMeshReaders.h"
#include "MeshFixtures.h"

#include "mesh/CStlFile.h"
#include "mesh/RegularSolids.h"

#include "core/geometry/CPointList.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CCurve.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using mesh_test::AdmeshFigure;
using mesh_test::HaveAdmesh;
using mesh_test::HavePythonStl;

namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;
// The same tolerance flattens every curved shape below, so the volume shares and the limits on
// small moves depend on it.
constexpr double kChord = 0.1;

// Builds a curve of straight segments, closed only if the last point repeats the first. The list
// must not be empty, since its first point is read without a check.
std::unique_ptr<CCurve> Polyline(std::initializer_list<std::pair<double, double>> points)
{
    auto made = std::make_unique<CCurve>();
    CCurve& c = *made;
    auto it = points.begin();
    c.BeginPolyline(it->first, it->second);
    for (++it; it != points.end(); ++it)
        c.AddPoint(it->first, it->second);
    // The box covers the whole path, so it is updated after the last point is in.
    c.UpdatePathBox();
    return made;
}

// Lets the Python stl package read the written file and takes the first mass property, the volume.
// Errors go to /dev/null, so a failed run shows only as output without a number.
double PythonStlVolume(const fs::path& path)
{
    const std::string out = CommandOutput(
        "/usr/bin/python3 -W ignore -c \"import sys; from stl import mesh; m = mesh.Mesh.from_file(sys.argv[1]); "
        "print('%.9g' % m.get_mass_properties()[0])\" '" +
        path.string() + "' 2>/dev/null");
    std::istringstream in(out);
    // With no output the value stays -1, and with text that is not a number it becomes 0; both
    // fail the caller's check for a positive volume.
    double v = -1;
    in >> v;
    return v;
}

// One generator call with the bounds for its volume. A closedForm of 0 means no exact volume is
// given, and the comparison with it is skipped.
struct SolidCase {
    const char* name;
    std::function<bool(CStlSolidArray&)> add;
    double closedForm;   // the exact shape's volume
    double lowestShare;  // the flattened shape keeps at least this share of it
};

std::vector<SolidCase> SolidCases()
{
    // The closed forms are base x height for prisms, a third of that for pyramids and cones, and h
    // / 3 x (A + B + sqrt(A x B)) for frustums: 9 / 3 x (100 + 16 + 40) = 468 for the square one.
    // Flat-sided shapes must reach these almost exactly, while round ones lose up to 3 percent to
    // their chords.
    const double square = 10.0 * 10.0;
    return {
        {"prism n 4, edge 10, height 20", [](auto& l) { return AddPrismByEdge(l, 4, 0, 0, 0, 20, 10); }, square * 20,
         0.999999},
        {"hexagonal prism by radius", [](auto& l) { return AddPrismByRadius(l, 6, 5, -3, 0, 10, 8); },
         1.5 * std::sqrt(3.0) * 64 * 10, 0.999999},
        {"pyramid n 5 by edge", [](auto& l) { return AddPyramidByEdge(l, 5, 0, 0, 0, 12, 6); },
         0.25 * std::sqrt(5 * (5 + 2 * std::sqrt(5.0))) * 36 * 12 / 3, 0.999999},
        {"pyramid frustum n 4", [](auto& l) { return AddPyramidFrustumByEdge(l, 4, 0, 0, 0, 9, 10, 4); },
         9.0 / 3 * (100 + 16 + 40), 0.999999},
        {"cylinder r 10", [](auto& l) { return AddCylinder(l, 0, 0, 10, 0, 20, kChord); }, kPi * 100 * 20, 0.98},
        {"elliptical cylinder", [](auto& l) { return AddEllipticalCylinder(l, 1, 2, 10, 5, -5, 5, kChord); },
         kPi * 50 * 10, 0.98},
        {"cone r 10", [](auto& l) { return AddCone(l, 0, 0, 10, 0, 30, kChord); }, kPi * 100 * 30 / 3, 0.98},
        {"elliptical cone", [](auto& l) { return AddEllipticalCone(l, 0, 0, 12, 6, 0, 10, kChord); }, kPi * 72 * 10 / 3,
         0.98},
        {"cone frustum 10 / 5", [](auto& l) { return AddConeFrustum(l, 0, 0, 10, 5, 0, 10, kChord); },
         kPi * 10 / 3 * (100 + 25 + 50), 0.98},
        {"elliptical cone frustum",
         [](auto& l) { return AddEllipticalConeFrustum(l, 0, 0, 10, 6, 5, 3, 0, 10, kChord); },
         // Similar ellipses: the frustum of the cone with base 60 pi and top 15 pi.
         kPi * 10 / 3 * (60 + 15 + 30), 0.98},
        {"sphere r 10", [](auto& l) { return AddEllipsoidSolid(l, 0, 0, 0, 10, 10, 10, kChord); }, 4.0 / 3 * kPi * 1000,
         0.98},
        {"ellipsoid 10, 6, 4 moved", [](auto& l) { return AddEllipsoidSolid(l, 5, 5, 5, 10, 6, 4, kChord); },
         4.0 / 3 * kPi * 240, 0.97},
        {"torus R 20, r 5", [](auto& l) { return AddTorusSolid(l, 0, 0, 0, 20, 20, 5, 5, 0, kChord); },
         2 * kPi * kPi * 20 * 25, 0.97},
        {"elliptical torus, turned profile",
         [](auto& l) { return AddTorusSolid(l, 0, 0, 0, 30, 20, 4, 2, 0.5, kChord); }, 0, 0},
        {"ring of a square section",
         [](auto& l) {
             // The section is 10 wide and its outer side runs at radius 50, so the ring spans 40
             // to 50: (2500 - 1600) x pi x 10.
             const auto square = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
             return AddToroidalRotationSolid(l, 0, 0, 0, {50, 50, 50, 50}, *square, kChord, 0);
         },
         kPi * (50 * 50 - 40 * 40) * 10, 0.98},
        {"double cone on the axis",
         [](auto& l) {
             // The section is exactly as wide as the radii, so both of its ends lie on the axis
             // and the body is two cones of height 20 set base to base.
             const auto section = Polyline({{0, 0}, {10, 20}, {0, 40}});
             return AddCylindricRotationSolid(l, 0, 0, 0, {10, 10, 10, 10}, *section, kChord, 0);
         },
         2 * kPi * 100 * 20 / 3, 0.97},
        {"section carried to the axis",
         [](auto& l) {
             // The first and last terms of the closed form are both 9000 pi and cancel. What
             // remains is two frustums, each 20 high, between the radii 15 and 20, with 300 as the
             // product of the two radii.
             const auto section = Polyline({{5, 0}, {10, 20}, {5, 40}});
             return AddCylindricRotationSolid(l, 0, 0, 0, {20, 20, 20, 20}, *section, kChord, 0);
         },
         // Inner side on the circle of radius 15, outer reaching 20: a cylinder
         // of 15 and two frustums of the 5 mm wide band.
         kPi * 225 * 40 + 2 * kPi * 20 / 3 * (400 + 225 + 300) - 2 * kPi * 225 * 20, 0.97},
    };
}

}  // namespace

TEST(RegularSolids, EveryShapeIsClosedOutwardAndWithinItsClosedForm)
{
    // The outside readers are looked for once. Where one is not installed its checks are skipped,
    // and the edge and volume checks still run.
    const bool admesh = HaveAdmesh();
    const bool pythonStl = HavePythonStl();
    for (const SolidCase& c : SolidCases()) {
        SCOPED_TRACE(c.name);
        CStlFile file;
        // Each case gets a new file object, so the generated solid is the only one and sits at
        // index 0.
        ASSERT_TRUE(c.add(file.solids));
        ASSERT_EQ(file.solids.GetSize(), 1);
        CStlSolid& solid = *file.solids[0];
        const CStlEdgeStatistics stats = solid.GetStatistics();
        EXPECT_EQ(stats.open, 0);
        EXPECT_EQ(stats.flipped, 0);
        EXPECT_EQ(stats.overused, 0);
        const double volume = mesh_test::Volume(solid);
        EXPECT_GT(volume, 0.0);
        if (c.closedForm > 0) {
            // The corners of the facets lie on the true surface, so a convex shape can only lose
            // volume; the millionth on top is for rounding. A cylinder of radius 10 and height 20
            // has 6283.2 and must keep at least 6157.5.
            EXPECT_LE(volume, c.closedForm * (1 + 1e-6));
            EXPECT_GE(volume, c.closedForm * c.lowestShare);
        }
        const fs::path path = TestHome() / "solid.stl";
        WriteBytes(path, file.BinaryBytes());
        if (admesh) {
            // With --exact admesh only matches edges that agree perfectly, so gaps are counted and
            // not closed by joining nearby points. The whole report is printed when a figure is
            // wrong.
            const std::string report = CommandOutput("admesh --exact '" + path.string() + "' 2>&1");
            EXPECT_EQ(AdmeshFigure(report, "Total disconnected facets"), 0) << report;
            EXPECT_EQ(AdmeshFigure(report, "Backwards edges"), 0) << report;
        }
        if (pythonStl) {
            const double v = PythonStlVolume(path);
            EXPECT_GT(v, 0.0);
            // Binary STL stores coordinates in single precision, so the volume read back differs
            // slightly. The absolute part keeps the bound usable for small volumes.
            EXPECT_NEAR(v, volume, 1e-3 * std::fabs(volume) + 1e-3);
        }
    }
}

TEST(RegularSolids, SquarePrismByEdgeStandsOnAnAxisParallelSide)
{
    // The radius is edge / (2 sin(pi / n)): 10 / (2 x 0.70711) = 7.07107 for the square.
    EXPECT_NEAR(RegularPolygonRadius(4, 10), 7.0710678, 1e-7);
    CPointList square;
    ASSERT_TRUE(RegularPolygonPoints(square, 4, 0, 0, RegularPolygonRadius(4, 10)));
    // Four corners plus the first one repeated, so that the loop below can take point i + 1 for
    // every side.
    ASSERT_EQ(square.GetSize(), 5);
    EXPECT_NEAR(square.GetAt(0)->x, square.GetAt(4)->x, 1e-12);
    for (int i = 0; i < 4; ++i) {
        const CPoint2D* a = square.GetAt(i);
        const CPoint2D* b = square.GetAt(i + 1);
        // A side parallel to an axis has equal x or equal y at its two ends; a square standing on
        // a corner would fail on all four.
        EXPECT_TRUE(std::fabs(a->x - b->x) < 1e-9 || std::fabs(a->y - b->y) < 1e-9) << i;
        EXPECT_NEAR(std::hypot(a->x, a->y), 7.0710678, 1e-7);
    }
    CStlSolidArray list;
    ASSERT_TRUE(AddPrismByEdge(list, 4, 0, 0, 0, 20, 10));
    EXPECT_NEAR(mesh_test::Volume(*list[0]), 2000.0, 1e-9);
    // Caps: the bottom one faces down, the top one up.
    for (const C3DTriangle& t : list[0]->triangles.Triangles()) {
        C3DPoint n;
        t.GetNormal(n);
        // A triangle belongs to a cap when all three vertices lie in that end plane. Wall
        // triangles touch both planes, match neither test and are passed over.
        const bool bottom = t.vertices[0].z == 0 && t.vertices[1].z == 0 && t.vertices[2].z == 0;
        const bool top = t.vertices[0].z == 20 && t.vertices[1].z == 20 && t.vertices[2].z == 20;
        if (bottom) {
            EXPECT_LT(n.z, -0.99);
        }
        if (top) {
            EXPECT_GT(n.z, 0.99);
        }
    }
}

TEST(RegularSolids, RefusalsLeaveTheListAsItWas)
{
    // Taken from the tolerance in force, so the value stays below the limit if the tolerance
    // changes.
    const double tiny = ModelLengthTolerance() / 2;
    const std::vector<std::pair<const char*, std::function<bool(CStlSolidArray&)>>> refused = {
        {"prism n 2 by edge", [](auto& l) { return AddPrismByEdge(l, 2, 0, 0, 0, 10, 5); }},
        {"prism n 2 by radius", [](auto& l) { return AddPrismByRadius(l, 2, 0, 0, 0, 10, 5); }},
        {"pyramid n 2 by edge", [](auto& l) { return AddPyramidByEdge(l, 2, 0, 0, 0, 10, 5); }},
        {"pyramid n 2 by radius", [](auto& l) { return AddPyramidByRadius(l, 2, 0, 0, 0, 10, 5); }},
        {"frustum n 2 by edge", [](auto& l) { return AddPyramidFrustumByEdge(l, 2, 0, 0, 0, 10, 5, 3); }},
        {"frustum n 2 by radius", [](auto& l) { return AddPyramidFrustumByRadius(l, 2, 0, 0, 0, 10, 5, 3); }},
        {"cylinder below the length tolerance", [tiny](auto& l) { return AddCylinder(l, 0, 0, tiny, 0, 10, kChord); }},
        {"cone below the length tolerance", [tiny](auto& l) { return AddCone(l, 0, 0, tiny, 0, 10, kChord); }},
        {"frustum top below the length tolerance",
         [tiny](auto& l) { return AddConeFrustum(l, 0, 0, 10, tiny, 0, 10, kChord); }},
        {"ellipsoid below the length tolerance",
         [tiny](auto& l) { return AddEllipsoidSolid(l, 0, 0, 0, 10, tiny, 10, kChord); }},
        // The flattened profile reaches 9.9995 from its centre: past R - 0.001.
        {"torus profile reaching the axis",
         [](auto& l) { return AddTorusSolid(l, 0, 0, 0, 10, 10, 9.9995, 9.9995, 0, kChord); }},
        {"ring section as wide as the smallest radius",
         [](auto& l) {
             // One small radius is enough to refuse: the width of 10 must stay below the smallest
             // of the four, also 10. A body of revolution accepts this equality, because its open
             // section may end on the axis.
             const auto square = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
             return AddToroidalRotationSolid(l, 0, 0, 0, {50, 50, 50, 10}, *square, kChord, 0);
         }},
        {"ring from an open section",
         [](auto& l) {
             // The last point does not return to the first. A ring needs a closed section, a body
             // of revolution an open one.
             const auto open = Polyline({{0, 0}, {10, 0}, {10, 10}});
             return AddToroidalRotationSolid(l, 0, 0, 0, {50, 50, 50, 50}, *open, kChord, 0);
         }},
        {"body of revolution from a closed section",
         [](auto& l) {
             const auto square = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
             return AddCylindricRotationSolid(l, 0, 0, 0, {50, 50, 50, 50}, *square, kChord, 0);
         }},
        {"body of revolution wider than a radius, off the axis",
         [](auto& l) {
             // The section is 30 - 5 = 25 wide and the radii are 20, so its inner side would pass
             // beyond the axis.
             const auto open = Polyline({{5, 0}, {30, 20}, {5, 40}});
             return AddCylindricRotationSolid(l, 0, 0, 0, {20, 20, 20, 20}, *open, kChord, 0);
         }},
    };
    for (const auto& [name, add] : refused) {
        SCOPED_TRACE(name);
        CStlSolidArray list;
        // The list starts with a box of 12 triangles, two for each face. A refused call that left
        // a partial solid or touched an existing one would change one of the two counts.
        mesh_test::MakeBoxSolid(*list.AddNewSolid(), 1, 1, 1);
        EXPECT_FALSE(add(list));
        ASSERT_EQ(list.GetSize(), 1);
        EXPECT_EQ(list[0]->triangles.GetSize(), 12);
    }
    CStlSolidArray list;
    // The counterpart to the refused torus: 9.99 stays below 10 - 0.001 = 9.999, so this profile
    // is still accepted.
    EXPECT_TRUE(AddTorusSolid(list, 0, 0, 0, 10, 10, 9.99, 9.99, 0, kChord));
}

TEST(RegularSolids, ConeFrustumHasTheLargerCirclesCountOnBoth)
{
    CStlSolidArray list;
    ASSERT_TRUE(AddConeFrustum(list, 0, 0, 10, 5, 0, 10, kChord));
    // Vertices shared by several triangles collapse in the sets, which leaves the distinct points
    // of each end.
    std::set<std::pair<double, double>> bottom, top;
    for (const C3DTriangle& t : list[0]->triangles.Triangles())
        for (const C3DPoint& v : t.vertices)
            (v.z == 0 ? bottom : top).insert({v.x, v.y});
    CCurve large;
    ASSERT_TRUE(MakeEllipseCurve(large, 0, 0, 10, 10, 0, kChord));
    CPointList ring;
    ASSERT_TRUE(PolylinePointsOfCurve(large, ring, kChord, true));
    EXPECT_EQ(bottom.size(), top.size());
    // The lower end may be at most two short of the point count of the flattened circle of radius
    // 10. Together with equal counts this shows that the small circle took the large one's
    // division.
    EXPECT_GE(bottom.size() + 1, static_cast<std::size_t>(ring.GetSize()) - 1);
}

TEST(RegularSolids, SpherePolesAreVerticesAndEveryVertexLiesOnIt)
{
    CStlSolidArray list;
    ASSERT_TRUE(AddEllipsoidSolid(list, 0, 0, 0, 10, 10, 10, kChord));
    // The poles are compared exactly, so they have to be made as points on the axis; a rounded
    // cosine would leave a tiny x and fail. The other vertices only have to lie within 1e-6 of the
    // sphere.
    bool north = false, south = false;
    for (const C3DTriangle& t : list[0]->triangles.Triangles())
        for (const C3DPoint& v : t.vertices) {
            EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 10.0, 1e-6);
            north = north || (v.x == 0 && v.y == 0 && v.z == 10);
            south = south || (v.x == 0 && v.y == 0 && v.z == -10);
        }
    EXPECT_TRUE(north);
    EXPECT_TRUE(south);
}

TEST(RegularSolids, MovesWithinHalfTheToleranceAreIgnored)
{
    struct Move {
        double d;
        bool moved;
    };
    // Half of kChord is 0.05: a centre at 0.04 is treated as 0 and the extents stay at 10 and 25,
    // while 0.2 is kept and shifts both.
    for (const Move m : {Move{0.04, false}, Move{0.2, true}}) {
        SCOPED_TRACE(m.d);
        CStlSolidArray list;
        ASSERT_TRUE(AddEllipsoidSolid(list, m.d, 0, 0, 10, 10, 10, kChord));
        ASSERT_TRUE(AddTorusSolid(list, 0, m.d, 0, 20, 20, 5, 5, 0, kChord));
        const C3DBox sphere = list[0]->GetExtents();
        const C3DBox torus = list[1]->GetExtents();
        EXPECT_NEAR(sphere.maxX, m.moved ? 10 + m.d : 10, 1e-9);
        EXPECT_NEAR(torus.maxY, m.moved ? 25 + m.d : 25, 1e-9);
    }
}

TEST(RotationSolids, StepsPerQuarter)
{
    // A given count for the full turn is divided by 4 and rounded up: 10 gives 3, 8 gives 2. A
    // count of 0 leaves the choice to the tolerance and the radius, and even the coarse tolerance
    // of 10 still gives 4.
    EXPECT_EQ(RotationStepsPerQuarter(10, 0.1, 50), 3);
    EXPECT_EQ(RotationStepsPerQuarter(8, 0.1, 50), 2);
    EXPECT_EQ(RotationStepsPerQuarter(0, 0.1, 50), 17);
    EXPECT_EQ(RotationStepsPerQuarter(0, 10, 50), 4);
}

TEST(RotationSolids, SquareSectionGivesARingFrom40To50)
{
    CStlSolidArray list;
    const auto square = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    ASSERT_TRUE(AddToroidalRotationSolid(list, 0, 0, 0, {50, 50, 50, 50}, *square, kChord, 0));
    // The starting values are replaced by the first vertex. Distances are taken at vertices, since
    // the middle of a chord lies nearer to the axis than its ends and would give less than 40.
    double inner = 1e9, outer = 0;
    for (const C3DTriangle& t : list[0]->triangles.Triangles())
        for (const C3DPoint& v : t.vertices) {
            inner = std::min(inner, std::hypot(v.x, v.y));
            outer = std::max(outer, std::hypot(v.x, v.y));
            EXPECT_GE(v.z, -1e-9);
            EXPECT_LE(v.z, 10 + 1e-9);
        }
    EXPECT_NEAR(inner, 40, 1e-9);
    EXPECT_NEAR(outer, 50, 1e-9);
}

TEST(RotationSolids, DoubleConeOnTheAxisHasNoEndFans)
{
    CStlSolidArray list;
    const auto section = Polyline({{0, 0}, {10, 20}, {0, 40}});
    ASSERT_TRUE(AddCylindricRotationSolid(list, 0, 0, 0, {10, 10, 10, 10}, *section, kChord, 8));
    // Two section pieces, each one triangle a step (its other half collapses on the axis).
    EXPECT_EQ(list[0]->triangles.GetSize(), 4 * 2 * 2);
    const CStlEdgeStatistics stats = list[0]->GetStatistics();
    EXPECT_EQ(stats.open, 0);
    EXPECT_EQ(stats.flipped, 0);
}

TEST(RotationSolids, SectionOffTheAxisIsClosedByFans)
{
    CStlSolidArray list;
    const auto section = Polyline({{5, 0}, {10, 20}, {5, 40}});
    ASSERT_TRUE(AddCylindricRotationSolid(list, 0, 0, 0, {20, 20, 20, 20}, *section, kChord, 8));
    int fans = 0;
    double inner = 1e9;
    for (const C3DTriangle& t : list[0]->triangles.Triangles()) {
        // A fan triangle is known by its first vertex, which lies exactly on the axis. Each of the
        // two ends has one for every step: 2 x 4 x 2 = 16.
        if (t.vertices[0].x == 0 && t.vertices[0].y == 0)
            ++fans;
        // Only the two end planes count here, without the fan centres, so the smallest distance is
        // the radius of the end rims and the wide ring at height 20 stays out.
        for (const C3DPoint& v : t.vertices)
            if ((v.z == 0 || v.z == 40) && std::hypot(v.x, v.y) > 1e-9)
                inner = std::min(inner, std::hypot(v.x, v.y));
    }
    EXPECT_EQ(fans, 2 * 4 * 2);
    // Moved to x = 0 the section is 5 wide: its inner side runs on the circle of 20 - 5.
    EXPECT_NEAR(inner, 15, 1e-6);
    EXPECT_EQ(list[0]->GetStatistics().open, 0);
}

TEST(RotationSolids, RadiusNearTheWidthSnapsOntoTheAxis)
{
    CStlSolidArray list;
    const auto section = Polyline({{0, 0}, {10, 20}, {0, 40}});
    // The radii miss the section's width of 10 by 0.005 at most and are taken as equal to it. The
    // ends then lie on the axis all the way round, and the result has the 16 triangles of the
    // exact double cone, with no fans.
    ASSERT_TRUE(AddCylindricRotationSolid(list, 0, 0, 0, {10.005, 10, 9.995, 10}, *section, kChord, 8));
    EXPECT_EQ(list[0]->triangles.GetSize(), 16);
    EXPECT_EQ(list[0]->GetStatistics().open, 0);
}
