// Faces and walls of closed entities for the 3D previews: triangulated faces
// with islands as holes, walls between two heights, and the entity's own
// path left as it was.

#include "EntityShapes.h"
#include "tests/support/TestSupport.h"

#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityFaces.h"

#include "core/geometry/3d/C3DPolylineObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace entity_test;

namespace {

// The tests build triangulated faces and walls from closed entities with BuildPrismFaces and judge
// them mainly by area. Each triangle counts as half the length of its edges' cross product, which
// holds in any plane, and the sums are compared with known areas or with one computed by shapely.
// Faces and walls arrive in the same array and are told apart only by colour. Other tests cover
// refused entities, the direction of top and bottom faces, and the mapping to the six plane types.
double TriangleArea(const std::array<C3DPoint, 3>& t)
{
    C3DPoint n;
    CrossProduct3D(n, t[1] - t[0], t[2] - t[0]);
    return 0.5 * Length3D(n);
}

// Area of all faces (objects that are not walls).
double FaceArea(const C3DPolylineObjectArray& objects, uint32_t faceColor)
{
    double area = 0.0;
    for (int i = 0; i < objects.GetSize(); ++i)
        if (objects.GetAt(i)->color == faceColor)
            for (const auto& t : objects.GetAt(i)->Triangles())
                area += TriangleArea(t);
    return area;
}

int CountObjects(const C3DPolylineObjectArray& objects, uint32_t color)
{
    int n = 0;
    for (int i = 0; i < objects.GetSize(); ++i)
        n += objects.GetAt(i)->color == color ? 1 : 0;
    return n;
}

// Writes the ring as a Python list of pairs; Python accepts the comma after the last one. Only x
// and y are written, so the ring must have straight sides for the areas to agree.
std::string PythonRing(const std::vector<PathVertex>& v)
{
    std::ostringstream s;
    // Seventeen significant digits are enough to carry a double through text without loss.
    s.precision(17);
    s << "[";
    for (const PathVertex& p : v)
        s << "(" << p.x << "," << p.y << "),";
    s << "]";
    return s.str();
}

// The two colours must differ, because FaceArea and CountObjects use them to tell faces from
// walls.
constexpr uint32_t kFace = 0x00ff00;
constexpr uint32_t kWall = 0x0000ff;

TEST(EntityFaces, RegionWithAnIslandTessellatesToItsArea)
{
    auto r = std::make_unique<CCurve>(1);
    auto outline = Polyline({{0, 0}, {30, 0}, {30, 10}, {15, 25}, {0, 10}, {0, 0}});
    ASSERT_EQ(MakeRegion(*r, *outline, true, false, false), 1);
    auto hole = Polyline({{5, 3}, {12, 3}, {12, 8}, {5, 8}, {5, 3}});
    ASSERT_EQ(AddIsland(*r, *hole, true, false, false), 1);
    // Taken from the region after it is built, not from the input polylines, so the later
    // comparison shows only what BuildPrismFaces did.
    const std::vector<PathVertex> outlineBefore = PolylineVertexList(r->GetPath(1));
    const std::vector<PathVertex> islandBefore = PolylineVertexList(GetIsland(*r, 0)->GetPath(1));

    C3DPolylineObjectArray objects;
    ASSERT_TRUE(BuildPrismFaces(*r, objects, 0.0, 0.0, 0, kFace, kWall, true, false));
    EXPECT_EQ(CountObjects(objects, kWall), 0) << "no walls when flat";
    // The outline covers 300 + 225 = 525 and the hole 7 * 5 = 35, so about 490 is expected. A face
    // that ignored the island would be 35 too large.
    const double area = FaceArea(objects, kFace);

    const std::string script = "from shapely.geometry import Polygon; print(repr(Polygon(" + PythonRing(outlineBefore) +
                               ", [" + PythonRing(islandBefore) + "]).area))";
    // The script is passed inside double quotes, so it must not contain any itself. The test needs
    // python3 with shapely at run time and fails, rather than skips, when no answer comes.
    const std::string answer = CommandOutput("/usr/bin/python3 -c \"" + script + "\"");
    ASSERT_FALSE(answer.empty()) << "shapely did not answer";
    EXPECT_NEAR(area, std::stod(answer), 1e-6);

    // The entity's own paths run as they did.
    const std::vector<PathVertex> outlineAfter = PolylineVertexList(r->GetPath(1));
    const std::vector<PathVertex> islandAfter = PolylineVertexList(GetIsland(*r, 0)->GetPath(1));
    ASSERT_EQ(outlineAfter.size(), outlineBefore.size());
    ASSERT_EQ(islandAfter.size(), islandBefore.size());
    for (std::size_t i = 0; i < outlineAfter.size(); ++i) {
        // Exact equality is meant: the paths must not be rounded, reversed or given a new start
        // while the faces are built.
        EXPECT_EQ(outlineAfter[i].x, outlineBefore[i].x);
        EXPECT_EQ(outlineAfter[i].y, outlineBefore[i].y);
    }
    for (std::size_t i = 0; i < islandAfter.size(); ++i) {
        EXPECT_EQ(islandAfter[i].x, islandBefore[i].x);
        EXPECT_EQ(islandAfter[i].y, islandBefore[i].y);
    }
}

TEST(EntityFaces, KindsAndWalls)
{
    struct Case {
        const char* name;
        std::unique_ptr<CCurve> c;
        double area;        // of one face; negative: refused
        // Two triangles for each side, so 8 for a square. A value of -1 means the number is not
        // checked, as it depends on how finely the curve is divided.
        int wallTriangles;  // with a height of 2
        double areaTol;
    };
    // Filled by push_back because each case owns its curve through a unique_ptr; an initializer
    // list would have to copy the cases.
    std::vector<Case> cases;
    cases.push_back({"square", Square(0, 0, 4), 16.0, 8, 1e-9});
    // The last vertex repeats twice: no wall of no length.
    auto repeated = Polyline({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
    repeated->AddPoint(0, 0);
    cases.push_back({"closing vertex repeated", std::move(repeated), 16.0, 8, 1e-9});
    cases.push_back({"circle", Circle(1, 1, 3), kPi * 9, -1, 1e-3});
    auto ellipse = std::make_unique<CCurve>(1);
    ellipse->MakeEllipse(0, 0, 4, 2, 0.3);
    cases.push_back({"ellipse", std::move(ellipse), kPi * 8, -1, 1e-2});
    cases.push_back({"open polyline", Polyline({{0, 0}, {4, 0}, {4, 4}}), -1.0, 0, 0});
    cases.push_back({"line", Line(0, 0, 4, 0), -1.0, 0, 0});
    for (Case& c : cases) {
        C3DPolylineObjectArray flat;
        const bool can = BuildPrismFaces(*c.c, flat, 1.0, 0.0, 0, kFace, kWall, true, false);
        // A refused entity must return false and also leave the output array empty.
        EXPECT_EQ(can, c.area >= 0.0) << c.name;
        if (!can) {
            EXPECT_EQ(flat.GetSize(), 0) << c.name;
            continue;
        }
        EXPECT_NEAR(FaceArea(flat, kFace), c.area, c.areaTol) << c.name;
        C3DPolylineObjectArray prism;
        ASSERT_TRUE(BuildPrismFaces(*c.c, prism, 1.0, 2.0, 0, kFace, kWall, true, true)) << c.name;
        // With both flags set there are two faces, at 1 and at 1 + 2 = 3, so the area and its
        // tolerance both double.
        EXPECT_NEAR(FaceArea(prism, kFace), 2 * c.area, 2 * c.areaTol) << c.name;
        ASSERT_EQ(CountObjects(prism, kWall), 1) << c.name;
        for (int i = 0; i < prism.GetSize(); ++i) {
            const C3DPolylineObject* o = prism.GetAt(i);
            if (o->color != kWall) {
                // Faces lie at their height, flat shaded with the plane's normal.
                for (const auto& p : o->points)
                    EXPECT_TRUE(std::fabs(p->z - 1.0) < 1e-12 || std::fabs(p->z - 3.0) < 1e-12) << c.name;
                EXPECT_EQ(o->flatShaded, 1) << c.name;
                // The stored normal is the same for the lower and the upper face; flipNormals
                // carries the difference.
                EXPECT_EQ(o->flatNormal.z, 1.0) << c.name;
                continue;
            }
            const auto walls = o->Triangles();
            if (c.wallTriangles > 0) {
                EXPECT_EQ(static_cast<int>(walls.size()), c.wallTriangles) << c.name;
            }
            // A side of no length would give triangles of no area, which this catches even where
            // the count is not checked.
            for (const auto& t : walls)
                EXPECT_GT(TriangleArea(t), 1e-9) << c.name;
        }
    }
}

TEST(EntityFaces, TopAndBottomFacesFaceOppositeWays)
{
    auto sq = Square(0, 0, 4);
    C3DPolylineObjectArray bottom, top;
    // Both calls use height 0, so the faces lie in the same place and the two last flags are the
    // only difference: the first asks for the bottom face, the second for the top.
    ASSERT_TRUE(BuildPrismFaces(*sq, bottom, 0.0, 0.0, 0, kFace, kWall, true, false));
    ASSERT_TRUE(BuildPrismFaces(*sq, top, 0.0, 0.0, 0, kFace, kWall, false, true));
    ASSERT_GT(bottom.GetSize(), 0);
    ASSERT_GT(top.GetSize(), 0);
    EXPECT_EQ(bottom.GetAt(0)->flipNormals, 0);
    EXPECT_EQ(top.GetAt(0)->flipNormals, 1);
}

TEST(EntityFaces, PlaneTypes)
{
    struct Case {
        int type;
        // Where the input (1, 2, 3) ends up, so each number shows its source. The third input is
        // the height, and for every type it lands on the axis of the normal: type 3 gives (3, 1,
        // 2) with the normal along x.
        C3DPoint mapped;
        C3DPoint normal;
    };
    const std::vector<Case> cases = {
        {0, {1, 2, 3}, {0, 0, 1}}, {1, {1, 3, 2}, {0, 1, 0}}, {2, {2, 1, 3}, {0, 0, 1}},
        {3, {3, 1, 2}, {1, 0, 0}}, {4, {2, 3, 1}, {0, 1, 0}}, {5, {3, 2, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto m = MapPlaneCoordinates(1, 2, 3, c.type);
        ASSERT_TRUE(m) << c.type;
        EXPECT_TRUE(m->IsEqual(c.mapped)) << c.type;
        EXPECT_TRUE(GetPlaneNormal(c.type).IsEqual(c.normal)) << c.type;
    }
    // Types outside 0 to 5 give no mapped point, and the normal for -1 is the zero vector, so
    // callers have to check before using either.
    EXPECT_FALSE(MapPlaneCoordinates(1, 2, 3, 6));
    EXPECT_TRUE(GetPlaneNormal(-1).IsZeroVector());
    // A face in another plane keeps its area.
    auto sq = Square(0, 0, 4);
    C3DPolylineObjectArray side;
    // Type 3 puts the height on x, so a base height of 5 must show up as x = 5 at every point of
    // the face.
    ASSERT_TRUE(BuildPrismFaces(*sq, side, 5.0, 0.0, 3, kFace, kWall, true, false));
    EXPECT_NEAR(FaceArea(side, kFace), 16.0, 1e-9);
    for (const auto& p : side.GetAt(0)->points)
        EXPECT_EQ(p->x, 5.0);
}

}  // namespace
