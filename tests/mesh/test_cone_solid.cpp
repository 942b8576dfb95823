// Cone solids over circles and contours: closed and consistently turned, the
// volume of the cone over the base polygon, and refusals that leave the array
// as it was.

#include "mesh/ConeSolid.h"
#include "mesh/CStlSolid.h"

#include "core/geometry/CPointList.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Signed volume of a closed mesh (positive when its triangles face outward).
double SignedVolume(const C3DTriangleArray& triangles)
{
    double v = 0.0;
    for (const auto& t : triangles) {
        const C3DPoint& a = t->vertices[0];
        const C3DPoint& b = t->vertices[1];
        const C3DPoint& c = t->vertices[2];
        v += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
    }
    return v / 6.0;
}

void Square(CCurve& c, double x0, double y0, double side)
{
    c.BeginPolyline(x0, y0);
    c.AddPoint(x0 + side, y0);
    c.AddPoint(x0 + side, y0 + side);
    c.AddPoint(x0, y0 + side);
    c.AddPoint(x0, y0);
}

void ExpectClosed(CStlSolid& solid)
{
    const CStlEdgeStatistics s = solid.GetStatistics();
    EXPECT_EQ(s.open, 0);
    EXPECT_EQ(s.flipped, 0);
    EXPECT_EQ(s.overused, 0);
}

}  // namespace

TEST(ConeSolid, CircleConeIsClosedWithTheConeVolume)
{
    struct Case {
        const char* name;
        double z1, z2;
    };
    for (const Case& c : {Case{"rising", 0.0, 30.0}, Case{"heights swapped", 30.0, 0.0}}) {
        SCOPED_TRACE(c.name);
        CStlSolidArray solids;
        ASSERT_TRUE(AddConeSolid(solids, 5.0, -3.0, 10.0, c.z1, c.z2, 0.01));
        ASSERT_EQ(solids.GetSize(), 1);
        CStlSolid& cone = *solids[0];
        ExpectClosed(cone);
        const C3DBox box = cone.GetExtents();
        EXPECT_NEAR(box.minZ, 0.0, 1e-12);
        EXPECT_NEAR(box.maxZ, 30.0, 1e-12);
        EXPECT_NEAR(box.minX, -5.0, 0.02);
        EXPECT_NEAR(box.maxX, 15.0, 0.02);
        // Every side ends at the apex above the centre.
        int atApex = 0;
        for (const auto& t : cone.triangles)
            atApex += std::fabs(t->vertices[2].x - 5.0) + std::fabs(t->vertices[2].y + 3.0) +
                          std::fabs(t->vertices[2].z - 30.0) <
                      1e-12;
        EXPECT_GT(atApex, 8);
        // The base runs clockwise seen from above, so the whole cone faces in.
        const double exact = std::numbers::pi * 100.0 * 30.0 / 3.0;
        EXPECT_LT(SignedVolume(cone.triangles), 0.0);
        EXPECT_NEAR(-SignedVolume(cone.triangles), exact, exact * 0.005);
    }
}

TEST(ConeSolid, ContourConeTakesEitherTurnOfTheContour)
{
    CCurve ccw, cw;
    Square(ccw, 0, 0, 10);
    cw.BeginPolyline(0, 0);
    cw.AddPoint(0, 10);
    cw.AddPoint(10, 10);
    cw.AddPoint(10, 0);
    cw.AddPoint(0, 0);
    for (CCurve* contour : {&ccw, &cw}) {
        CStlSolidArray solids;
        ASSERT_TRUE(AddConeSolidFromContour(solids, *contour, 5, 5, 0, 12, 0.1));
        CStlSolid& cone = *solids[0];
        // Four sides, and the cap fanned around the square's centre.
        EXPECT_EQ(cone.triangles.GetSize(), 8);
        ExpectClosed(cone);
        EXPECT_NEAR(SignedVolume(cone.triangles), -100.0 * 12.0 / 3.0, 1e-9);
    }
}

TEST(ConeSolid, RefusalsLeaveTheArrayAsItWas)
{
    CStlSolidArray solids;
    ASSERT_TRUE(AddConeSolid(solids, 0, 0, 5, 0, 10, 0.1));
    ASSERT_EQ(solids.GetSize(), 1);
    // A circle smaller than the model's length tolerance.
    EXPECT_FALSE(AddConeSolid(solids, 0, 0, geometry_tol::kMinLength / 2, 0, 10, 0.1));
    // A contour that is neither a polyline nor a region.
    CCurve line;
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    EXPECT_FALSE(AddConeSolidFromContour(solids, line, 0, 0, 0, 10, 0.1));
    // Fewer than three base points.
    CPointList two;
    two.AddPoint(0, 0);
    two.AddPoint(1, 0);
    EXPECT_FALSE(AddConeSolidFromPoints(solids, two, 0, 0, 0, 10));
    EXPECT_EQ(solids.GetSize(), 1);
    // The program-wide tolerance is put back after the circle.
    const double before = LengthTolerance;
    AddConeSolid(solids, 0, 0, 5, 0, 10, 0.5);
    EXPECT_EQ(LengthTolerance, before);
}
