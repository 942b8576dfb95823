// Plane sections of solids: a box cut into one closed curve of the right
// area, the three outputs, the chaining rules and failed cuts.

#include "MeshFixtures.h"

#include "mesh/CMeshPlaneSection.h"

#include "core/geometry/CPointList.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using mesh_test::AddBox;
using mesh_test::AddTriangle;
using mesh_test::MakeBoxSolid;

TEST(MeshPlaneSection, BoxCutAtMidHeightIsOneClosedCurve)
{
    CStlSolid box;
    MakeBoxSolid(box, 20, 30, 40);
    for (SectionChaining chaining : {SectionChaining::General, SectionChaining::Simple}) {
        SCOPED_TRACE(chaining == SectionChaining::General ? "general" : "simple");
        C3DPolylineList out;
        CMeshPlaneSection section;
        ASSERT_TRUE(section.SectionToPolylines(box, C3DPoint(0, 0, 20), out, false, chaining));
        ASSERT_EQ(out.size(), 1u);
        C3DPolyline& curve = *out[0];
        EXPECT_TRUE(curve.front()->IsEqual(*curve.back()));
        EXPECT_NEAR(curve.GetAbsArea(), 600.0, 1e-9);
        for (const auto& p : curve)
            EXPECT_DOUBLE_EQ(p->z, 20.0);
        // Already closed: close adds nothing.
        C3DPolylineList closed;
        ASSERT_TRUE(section.SectionToPolylines(box, C3DPoint(0, 0, 20), closed, true, chaining));
        EXPECT_EQ(closed[0]->GetSize(), curve.GetSize());
    }
}

TEST(MeshPlaneSection, PlanesBesideTheSolidFail)
{
    CStlSolid box;
    MakeBoxSolid(box, 20, 30, 40);
    C3DPolylineList out;
    out.AddNewPolyline();
    CMeshPlaneSection section;
    EXPECT_FALSE(section.SectionToPolylines(box, C3DPoint(0, 0, 50), out, true, SectionChaining::General));
    EXPECT_TRUE(out.empty());
    CPointList points;
    points.AddPoint(1, 1);
    EXPECT_FALSE(section.SectionToPoints(box, C3DPoint(0, 0, -1), points));
    EXPECT_EQ(points.GetSize(), 1);  // untouched
    CQVKCurves curves;
    EXPECT_FALSE(section.SectionToCurves(box, C3DPoint(0, 0, 41), curves, nullptr));
    EXPECT_EQ(curves.GetSize(), 0);
}

TEST(MeshPlaneSection, FewerThanThreeCrossingsFail)
{
    CStlSolid two;
    AddTriangle(two.triangles, {0, 0, 0}, {1, 0, 2}, {0, 1, 2});
    AddTriangle(two.triangles, {5, 0, 0}, {6, 0, 2}, {5, 1, 2});
    C3DPolylineList out;
    CMeshPlaneSection section;
    EXPECT_FALSE(section.SectionToPolylines(two, C3DPoint(0, 0, 1), out, false, SectionChaining::General));
    AddTriangle(two.triangles, {9, 0, 0}, {10, 0, 2}, {9, 1, 2});
    EXPECT_TRUE(section.SectionToPolylines(two, C3DPoint(0, 0, 1), out, false, SectionChaining::General));
    EXPECT_EQ(out.size(), 3u);  // three open chains, each delivered
}

TEST(MeshPlaneSection, CurvesAndPointsOfACut)
{
    CStlSolid box;
    MakeBoxSolid(box, 20, 30, 40);
    CQVKCurves curves;
    CPointList starts;
    CMeshPlaneSection section;
    ASSERT_TRUE(section.SectionToCurves(box, C3DPoint(0, 0, 10), curves, &starts));
    ASSERT_EQ(curves.GetSize(), 1);
    CCurve* c = curves.GetAt(0);
    EXPECT_EQ(c->GetKind(), CurveKind::Polyline);
    EXPECT_NEAR(CCurve::GetPathArea(c->GetPath(1), true), 600.0, 1e-9);
    // One start per segment: a wall corner and a diagonal crossing per wall.
    EXPECT_EQ(starts.GetSize(), 8);
    CPointList all;
    ASSERT_TRUE(section.SectionToPoints(box, C3DPoint(0, 0, 10), all));
    EXPECT_EQ(all.GetSize(), 8);  // one start point per segment
}

TEST(MeshPlaneSection, ExactTopHeightStillTestsTheTriangles)
{
    // A tetrahedron-like fan whose side triangles reach z = 5 exactly at their top.
    CStlSolid solid;
    AddBox(solid.triangles, 0, 0, 0, 10, 10, 5);
    CMeshPlaneSection section;
    C3DPolylineList out;
    EXPECT_TRUE(section.SectionToPolylines(solid, C3DPoint(0, 0, 5 - 1e-12), out, false, SectionChaining::General));
}

TEST(MeshPlaneSection, AnyPlaneCutsToo)
{
    CStlSolid box;
    MakeBoxSolid(box, 20, 30, 40);
    C3DPolylineList out;
    CMeshPlaneSection section;
    ASSERT_TRUE(
        section.CutToPolylines(box, C3DPoint(10, 0, 0), C3DPoint(1, 0, 0), out, false, SectionChaining::General));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0]->GetAbsArea(), 30.0 * 40.0, 1e-9);
    C3DPoint n(1, 1, 0);
    Normalize3D(n);
    ASSERT_TRUE(section.CutToPolylines(box, C3DPoint(10, 10, 0), n, out, false, SectionChaining::General));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0]->GetAbsArea(), std::sqrt(2.0) * 20.0 * 40.0, 1e-9);
}

TEST(MeshPlaneSection, GapsGiveOpenChainsThatCloseOnRequest)
{
    // Four faces of a box (the walls) less one wall: the cut is an open U.
    CStlSolid walls;
    AddBox(walls.triangles, 0, 0, 0, 10, 10, 10);
    walls.triangles.erase(walls.triangles.begin() + 8, walls.triangles.begin() + 10);  // the back wall
    for (SectionChaining chaining : {SectionChaining::General, SectionChaining::Simple}) {
        C3DPolylineList out;
        CMeshPlaneSection section;
        ASSERT_TRUE(section.SectionToPolylines(walls, C3DPoint(0, 0, 5), out, false, chaining));
        std::size_t points = 0;
        for (const auto& p : out) {
            EXPECT_FALSE(p->front()->IsEqual(*p->back()));
            points += p->size();
        }
        C3DPolylineList closed;
        ASSERT_TRUE(section.SectionToPolylines(walls, C3DPoint(0, 0, 5), closed, true, chaining));
        for (const auto& p : closed)
            EXPECT_TRUE(p->front()->IsEqual(*p->back()));
        EXPECT_GT(points, 0u);
    }
}
