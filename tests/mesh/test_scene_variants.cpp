// The scene objects TessaroTools draws its own way, headless: its surfaces'
// emissive factor, corner normals kept from the last smoothing (zero before
// any), culling by the switch alone and no specular light; its surface
// polylines' emissive factor. Ombrix keeps its own figures beside them.

#include "MeshFixtures.h"

#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"

#include "core/model/base/ProgramVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A tilted square of two triangles: its corner normals are no axis and the
// two faces share their diagonal.
void AddTiltedSquare(C3DSurfaceObject& s)
{
    s.color = 0x0000FF;  // red
    const C3DPoint a(0, 0, 0), b(10, 0, 5), c(10, 10, 5), d(0, 10, 0);
    s.triangles.AddTriangle(a, b, c);
    s.triangles.AddTriangle(a, c, d);
}

bool SameBytes(const std::vector<C3DSurfaceVertex>& a, const std::vector<C3DSurfaceVertex>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(C3DSurfaceVertex)) == 0;
}

}  // namespace

TEST(SceneVariants, SurfaceMaterialsAndCulling)
{
    struct Case {
        ProgramVariant variant;
        double emissiveRed;  // of a red surface
        bool specular;
        // Culling for (double-sided, alpha): (1, 255), (1, 128), (0, 255).
        C3DCull culls[3];
    };
    const Case cases[] = {
        {ProgramVariant::Ombrix, 0.5, true, {C3DCull::None, C3DCull::CounterClockwise, C3DCull::CounterClockwise}},
        {ProgramVariant::TessaroTools, 0.3, false, {C3DCull::None, C3DCull::None, C3DCull::CounterClockwise}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant == ProgramVariant::Ombrix ? "Ombrix" : "TessaroTools");
        ProgramVariantScope variant(c.variant);
        C3DSurfaceObject s;
        AddTiltedSquare(s);
        s.InitMaterials();
        EXPECT_NEAR(s.material.emissive[0], c.emissiveRed, 1e-6);
        EXPECT_EQ(s.material.emissive[1], 0.0f);
        EXPECT_EQ(C3DSurfaceObject::SpecularLit(), c.specular);
        s.doubleSided = 1;
        EXPECT_EQ(s.CullMode(255), c.culls[0]);
        EXPECT_EQ(s.CullMode(128), c.culls[1]);
        s.doubleSided = 0;
        EXPECT_EQ(s.CullMode(255), c.culls[2]);
        // A release starts again from the program's factor.
        s.BuildBlocks(255);
        s.emissiveFactor = 1.0;
        s.ReleaseBlocks();
        EXPECT_NEAR(s.emissiveFactor * 255.0, c.emissiveRed, 1e-9);
    }
}

TEST(SceneVariants, TessaroToolsDrawsTheCornerNormalsOfTheLastSmoothing)
{
    std::vector<C3DSurfaceVertex> ombrix;
    {
        ProgramVariantScope variant(ProgramVariant::Ombrix);
        C3DSurfaceObject s;
        AddTiltedSquare(s);
        s.BuildBlocks(255);
        ombrix = s.faceVertices;
        ASSERT_EQ(ombrix.size(), 6u);
        for (const C3DSurfaceVertex& v : ombrix)
            EXPECT_NEAR(std::hypot(v.nx, v.ny, v.nz), 1.0, 1e-6);
    }
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    C3DSurfaceObject s;
    AddTiltedSquare(s);
    // Never smoothed: zero normals, lit by the ambient and emissive light only.
    s.BuildBlocks(255);
    ASSERT_EQ(s.faceVertices.size(), 6u);
    for (const C3DSurfaceVertex& v : s.faceVertices) {
        EXPECT_EQ(v.nx, 0.0f);
        EXPECT_EQ(v.ny, 0.0f);
        EXPECT_EQ(v.nz, 0.0f);
    }
    // Positions and colours are Ombrix's all the same.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(s.faceVertices[i].x, ombrix[i].x);
        EXPECT_EQ(s.faceVertices[i].z, ombrix[i].z);
        EXPECT_EQ(s.faceVertices[i].diffuse, ombrix[i].diffuse);
    }
    // Smoothed: the same block as Ombrix's, byte for byte.
    s.ReleaseBlocks();
    s.SmoothNormals();
    ASSERT_EQ(s.cornerNormals.size(), 6u);
    s.BuildBlocks(255);
    EXPECT_TRUE(SameBytes(s.faceVertices, ombrix));
    // A colour change with alpha 128 rewrites the colours only.
    const std::vector<C3DSurfaceVertex> before = s.faceVertices;
    s.UpdateColors(128);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(s.faceVertices[i].diffuse >> 24, 128u);
        C3DSurfaceVertex v = s.faceVertices[i];
        v.diffuse = before[i].diffuse;
        EXPECT_EQ(std::memcmp(&v, &before[i], sizeof v), 0);
    }
}

TEST(SceneVariants, TessaroToolsSceneSmoothsItsSurfacesBeforeBuilding)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    CDati3DView scene;
    C3DSurfaceObject& s = *scene.groups.FindOrAdd("S", true)->AddSurface();
    AddTiltedSquare(s);
    scene.ComputeExtents();
    scene.InitDeviceObjects();
    scene.RestoreDeviceObjects();
    ASSERT_EQ(s.faceVertices.size(), 6u);
    for (const C3DSurfaceVertex& v : s.faceVertices)
        EXPECT_NEAR(std::hypot(v.nx, v.ny, v.nz), 1.0, 1e-6);
}

TEST(SceneVariants, SurfacePolylinesGlowByTheProgramsFactor)
{
    for (const ProgramVariant v : {ProgramVariant::Ombrix, ProgramVariant::TessaroTools}) {
        ProgramVariantScope variant(v);
        C3DObjectGroup group;
        C3DPolylineObject* o = group.polylines.AddNew();
        o->color = 0x0000FF;
        for (const C3DPoint& p : {C3DPoint(0, 0, 0), C3DPoint(1, 0, 0), C3DPoint(0, 1, 0)})
            o->points.AddPointCopy(p);
        group.InitMaterials();
        EXPECT_NEAR(o->material.emissive[0], v == ProgramVariant::TessaroTools ? 0.3 : 0.7, 1e-6);
    }
}
