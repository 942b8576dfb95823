// Polygon tessellation: the GLU route, the fan around a reference triangle,
// the primitives GLU hands back, the outlines of overlapping contours checked
// against shapely's union, and one error box a pass.

#include "MeshFixtures.h"

#include "mesh/CPolygonTessellator.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using mesh_test::AddPolylinePoints;

namespace {

// Feeds small polygons to the tessellator and judges the triangles or outlines it leaves in its
// public lists, mainly by their count and total area. The helpers build closed squares, add up
// triangle areas and ask shapely for the area of a union as an outside reference. One tessellator
// can run several passes, and the error test checks that a later pass starts with its errors
// cleared. Two tessellators must keep their results apart.
double TotalArea(const C3DTriangleArray& triangles)
{
    double sum = 0.0;
    for (const auto& t : triangles) {
        C3DPoint c;
        CrossProduct3D(c, t->vertices[1] - t->vertices[0], t->vertices[2] - t->vertices[0]);
        // The cross product of two sides is twice the triangle's area. Each area counts as
        // positive, so overlapping triangles would push the sum above the polygon's area instead
        // of cancelling out.
        sum += 0.5 * Length3D(c);
    }
    return sum;
}

// Runs counterclockwise and repeats the first point at the end, so four corners make five points.
void Square(C3DPolyline& p, double x, double y, double side)
{
    AddPolylinePoints(p, {{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}, {x, y, 0}});
}

// The order counts too: the same triangle starting from another corner is not accepted, which lets
// the tests check the exact order of emission.
bool SameCorners(const C3DTriangle& t, const C3DPoint& a, const C3DPoint& b, const C3DPoint& c)
{
    return t.vertices[0].IsEqual(a) && t.vertices[1].IsEqual(b) && t.vertices[2].IsEqual(c);
}

// The union area of squares "x y side" as shapely computes it; negative when it cannot be asked.
double ShapelyUnionArea(const std::string& squares)
{
    // Tries the import first, so a missing python3 or shapely gives -1 and not a failed conversion
    // of empty output.
    if (std::system("/usr/bin/python3 -c 'import shapely' >/dev/null 2>&1") != 0)
        return -1.0;
    // Each group of three numbers becomes one box, and repr prints the area with all its digits
    // for the narrow comparison in the test.
    const std::string out = CommandOutput(
        "/usr/bin/python3 -c \"import sys; from shapely.geometry import box; from shapely.ops import unary_union; "
        "v = [float(t) for t in sys.argv[1].split()]; "
        "print(repr(unary_union([box(v[i], v[i+1], v[i]+v[i+2], v[i+1]+v[i+2]) for i in range(0, len(v), 3)]).area))\" "
        "'" +
        squares + "'");
    return out.empty() ? -1.0 : std::stod(out);
}

}  // namespace

TEST(PolygonTessellator, SquareThroughGluGivesTwoTriangles)
{
    C3DPolyline square;
    Square(square, 0, 0, 1);
    CPolygonTessellator tess;
    ASSERT_TRUE(tess.Tessellate(square, nullptr, false));
    EXPECT_EQ(tess.triangles.size(), 2u);
    EXPECT_NEAR(TotalArea(tess.triangles), 1.0, 1e-12);
    EXPECT_EQ(tess.triangles.CountNeedles(), 0);
    EXPECT_EQ(tess.ErrorCount(), 0);
}

TEST(PolygonTessellator, IslandsAreLeftOut)
{
    C3DPolyline outer, hole;
    Square(outer, 0, 0, 10);
    // The hole is a square of side 4, so 16 of the outer 100 must be missing from the triangles.
    AddPolylinePoints(hole, {{2, 2, 0}, {2, 6, 0}, {6, 6, 0}, {6, 2, 0}, {2, 2, 0}});  // the other way round
    C3DPolylineList islands;
    islands.AddCopy(hole);
    CPolygonTessellator tess;
    ASSERT_TRUE(tess.TessellateGlu(outer, &islands));
    EXPECT_NEAR(TotalArea(tess.triangles), 100.0 - 16.0, 1e-9);
}

TEST(PolygonTessellator, TriangleWithSidePointsFansAroundItsCentroid)
{
    const C3DTriangle reference(C3DPoint(0, 0, 0), C3DPoint(6, 0, 0), C3DPoint(0, 6, 0));
    C3DPolyline polygon;
    // Six different points, three corners and one extra point on each side. Each of the six sides
    // forms a triangle with the centroid, (0 + 6 + 0) / 3 = 2 in both x and y.
    AddPolylinePoints(polygon, {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {3, 3, 0}, {0, 6, 0}, {0, 2, 0}, {0, 0, 0}});
    ASSERT_TRUE(CPolygonTessellator::IsFanFromReference(polygon, reference));
    CPolygonTessellator tess;
    ASSERT_TRUE(tess.Tessellate(polygon, &reference, false));
    ASSERT_EQ(tess.triangles.size(), 6u);
    for (const auto& t : tess.triangles)
        EXPECT_TRUE(t->vertices[2].IsEqual(C3DPoint(2, 2, 0)));
    EXPECT_NEAR(TotalArea(tess.triangles), 18.0, 1e-12);
    C3DPolyline off;
    // The point (1, 1) lies inside the reference triangle and not on a side, so the polygon no
    // longer follows its outline.
    AddPolylinePoints(off, {{0, 0, 0}, {6, 0, 0}, {1, 1, 0}, {0, 6, 0}, {0, 0, 0}});
    EXPECT_FALSE(CPolygonTessellator::IsFanFromReference(off, reference));
}

TEST(PolygonTessellator, StraightThroughVertexTakesTheConvexSplit)
{
    C3DPolyline rectangle;
    // The point (2, 0) lies halfway along the bottom side and is the straight-through vertex.
    AddPolylinePoints(rectangle, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    ASSERT_TRUE(CPolygonTessellator::HasStraightThroughVertex(rectangle));
    CPolygonTessellator tess;
    ASSERT_TRUE(tess.Tessellate(rectangle, nullptr, false));
    // Fanned around the centroid: one triangle per side.
    EXPECT_EQ(tess.triangles.size(), 5u);
    EXPECT_NEAR(TotalArea(tess.triangles), 4.0, 1e-12);
}

TEST(PolygonTessellator, PrimitivesBecomeTriangles)
{
    C3DPointArray p;
    // The points zigzag as (0,0), (1,1), (2,0), (3,1), so neither three neighbours nor the fan's
    // corners lie on one line.
    for (int i = 0; i < 4; ++i)
        p.AddPoint(i, i % 2, 0);
    const C3DPoint p0 = *p[0], p1 = *p[1], p2 = *p[2], p3 = *p[3];

    CPolygonTessellator strip;
    strip.EmitPrimitive(static_cast<int32_t>(CPolygonTessellator::Primitive::TriangleStrip), p);
    ASSERT_EQ(strip.triangles.size(), 2u);
    EXPECT_TRUE(SameCorners(*strip.triangles[0], p0, p1, p2));
    // Every second triangle of a strip has its first two corners swapped; taken as p1, p2, p3 it
    // would face the other way.
    EXPECT_TRUE(SameCorners(*strip.triangles[1], p2, p1, p3));

    CPolygonTessellator fan;
    fan.EmitPrimitive(static_cast<int32_t>(CPolygonTessellator::Primitive::TriangleFan), p);
    ASSERT_EQ(fan.triangles.size(), 2u);
    // All triangles of a fan start at p0, and the second goes on from where the first ended.
    EXPECT_TRUE(SameCorners(*fan.triangles[1], p0, p2, p3));

    // A list of seven points: two triangles, the spare point ignored; a
    // triangle with two equal corners is dropped.
    C3DPointArray list;
    // The list becomes the four points, (9,9) twice and (5,0). Points 0 to 2 make a good triangle,
    // points 3 to 5 have two equal corners, and the seventh is left over.
    list.CopyFrom(p);
    list.AddPoint(9, 9, 0);
    list.AddPoint(9, 9, 0);
    list.AddPoint(5, 0, 0);
    CPolygonTessellator triangles;
    triangles.EmitPrimitive(static_cast<int32_t>(CPolygonTessellator::Primitive::Triangles), list);
    EXPECT_EQ(triangles.triangles.size(), 1u);

    CPolygonTessellator loop;
    loop.EmitPrimitive(static_cast<int32_t>(CPolygonTessellator::Primitive::LineLoop), p);
    ASSERT_EQ(loop.outlines.size(), 1u);
    // The loop comes with four points, and the first is added again at the end to close the
    // outline.
    EXPECT_EQ(loop.outlines[0]->GetSize(), 5);
    EXPECT_TRUE(loop.outlines[0]->back()->IsEqual(p0));
}

TEST(PolygonTessellator, OutlinesOfOverlappingSquaresMatchShapelysUnion)
{
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> squares;
        // How many separate outlines the union has; a square lying within another leaves none of
        // its own.
        std::size_t loops;
    };
    // The areas can be checked by hand: 100 + 100 - 25 = 175 for the overlapping pair, 125 for the
    // disjoint one and 100 for the nested one.
    const Case cases[] = {
        {"overlapping", {{0, 0, 10}, {5, 5, 10}}, 1},
        {"overlapping, the other first", {{5, 5, 10}, {0, 0, 10}}, 1},
        {"disjoint", {{0, 0, 10}, {20, 0, 5}}, 2},
        {"one inside the other", {{0, 0, 10}, {2, 2, 3}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C3DPolylineList contours;
        std::ostringstream text;
        for (const auto& s : c.squares) {
            Square(*contours.AddNewPolyline(), s[0], s[1], s[2]);
            text << s[0] << ' ' << s[1] << ' ' << s[2] << ' ';
        }
        CPolygonTessellator tess;
        ASSERT_TRUE(tess.Outline(contours));
        ASSERT_EQ(tess.outlines.size(), c.loops);
        double area = 0.0;
        for (const auto& loop : tess.outlines) {
            EXPECT_TRUE(loop->front()->IsEqual(*loop->back()));  // closed
            // The areas may simply be added because none of these unions has a hole.
            area += loop->GetAbsArea();
        }
        const double reference = ShapelyUnionArea(text.str());
        // The loop count and the closing of the outlines have been checked by this point; the skip
        // ends the whole test, not just this case.
        if (reference < 0)
            GTEST_SKIP() << "python3 with shapely is not installed";
        EXPECT_NEAR(area, reference, 1e-9);
    }
}

TEST(PolygonTessellator, ErrorsOfAPassGiveOneBox)
{
    // Coordinates beyond what GLU takes: an error for each such vertex.
    C3DPolyline huge;
    AddPolylinePoints(huge, {{0, 0, 0}, {1e160, 0, 0}, {1e160, 1e160, 0}, {0, 1e160, 0}, {0, 0, 0}});
    CPolygonTessellator tess;
    // The pass still answers true, so the errors show only in the count and in the message.
    ASSERT_TRUE(tess.TessellateGlu(huge, nullptr));
    EXPECT_GT(tess.ErrorCount(), 1);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text, kTessellationErrorText);
    // A clean pass afterwards says nothing more and forgets the errors.
    C3DPolyline square;
    Square(square, 0, 0, 1);
    // The same tessellator is used again on purpose, as a fresh one would have no errors to
    // forget.
    ASSERT_TRUE(tess.TessellateGlu(square, nullptr));
    EXPECT_EQ(tess.ErrorCount(), 0);
    EXPECT_EQ(TestReporter().messages.size(), 1u);
}

TEST(PolygonTessellator, TessellatorsDoNotShareResults)
{
    C3DPolyline a, b;
    Square(a, 0, 0, 1);
    Square(b, 0, 0, 3);
    CPolygonTessellator first, second;
    ASSERT_TRUE(first.Tessellate(a, nullptr, false));
    ASSERT_TRUE(second.Tessellate(b, nullptr, false));
    // Read only after the second tessellator has run: storage common to both would no longer hold
    // the first square's area here.
    EXPECT_NEAR(TotalArea(first.triangles), 1.0, 1e-12);
    EXPECT_NEAR(TotalArea(second.triangles), 9.0, 1e-12);
}
