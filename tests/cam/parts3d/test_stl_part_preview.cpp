// The pictures of an STL part: the drawing of one rotation (the bare axis
// without one, the zones, the caption) and the scene with its rotation planes.

#include "cam/parts3d/StlPartPreview.h"

#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/StlPartSections.h"
#include "core/geometry/3d/C3DPolylineObject.h"
#include "core/geometry/CPointList.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/TextLayout.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Builds small cube parts and checks what the preview functions put into a curve list and a 3D
// scene. BuildStlPart3DScene comes first, since it makes the solid and the rotation planes;
// BuildStlPart2DPreview then draws one rotation and, when handed the same scene, turns or shows
// the planes already there. With part.rotations.twisted set, the scene holds one ribbon per
// rotation, fetched by index; otherwise it holds a single plane, fetched without one. Later tests
// drag the safe points, place the slice plane of the rotations scene and rewrite vertex colours in
// place.
void MakeCubePart(CStlPart& part, double side)
{
    part.solid.MakeBox(side, side, side);
    part.solid.Reset();
    part.CenterOnAxis();
    part.sectionAccuracy = 0;
}

int CountKind(CQVKCurves& curves, int16_t kind)
{
    int n = 0;
    for (int i = 0; i < curves.GetSize(); ++i)
        n += curves.GetAt(i)->GetKind() == kind ? 1 : 0;
    return n;
}

// Gives the first text curve's content, or an empty string if there is none, so a missing caption
// shows up as a plain mismatch.
std::string Caption(CQVKCurves& curves)
{
    for (int i = 0; i < curves.GetSize(); ++i)
        if (curves.GetAt(i)->GetKind() == CurveKind::Text)
            return GetTextContent(*curves.GetAt(i));
    return {};
}

}  // namespace

TEST(StlPartPreview, WithoutARotationOnlyTheDottedAxis)
{
    CStlPart part;
    CQVKCurves out;
    // A leftover curve: the preview must empty the list before drawing, or the size below would be
    // 2.
    out.AddNewCurve(nullptr)->MakeTwoPointPolyline(CPoint2D(5, 5), CPoint2D(6, 6));
    // The part has no rotations, so index 0 is as much out of range as -1 and 3. The list is
    // reused, so each pass must also replace the axis of the one before.
    for (int index : {0, -1, 3}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(BuildStlPart2DPreview(part, index, {}, out, nullptr), "");
        ASSERT_EQ(out.GetSize(), 1);
        CCurve& axis = *out.GetAt(0);
        EXPECT_EQ(axis.GetCutAttributes().penStyle, kStlDottedPen);
        CPointList vertices;
        ASSERT_TRUE(axis.GetVertices(vertices));
        ASSERT_EQ(vertices.GetSize(), 2);
        EXPECT_DOUBLE_EQ(vertices.GetAt(0)->x, 0.0);
        EXPECT_DOUBLE_EQ(vertices.GetAt(0)->y, 0.0);
        EXPECT_DOUBLE_EQ(vertices.GetAt(1)->x, 0.0);
        EXPECT_DOUBLE_EQ(vertices.GetAt(1)->y, 100.0);
    }
}

TEST(StlPartPreview, CaptionZonesAndPlaneOfARotation)
{
    CStlPart part;
    MakeCubePart(part, 40.0);
    // With custom set before Compute, the three angles entered by hand are kept, as the size check
    // below confirms.
    part.rotations.custom = 1;
    part.rotations.AddNew()->angle = 0.5;
    part.rotations.AddNew()->angle = 2.5;
    part.rotations.AddNew()->angle = 4.5;
    ASSERT_TRUE(part.Compute());
    ASSERT_EQ(part.rotations.GetSize(), 3);
    CDati3DView scene;
    // The return value counts the ribbons, so an untwisted part gives 0 although its single plane
    // is there.
    EXPECT_EQ(BuildStlPart3DScene(part, scene, 0, false, CTransform3D(), true, 0), 0);
    ASSERT_NE(StlPartMeshObject(scene), nullptr);
    EXPECT_EQ(StlPartMeshObject(scene)->name, "Stl");
    C3DPolylineObject* plane = StlPlaneObject(scene);
    ASSERT_NE(plane, nullptr);
    // Six points are the two triangles of one flat rectangle.
    EXPECT_EQ(plane->points.GetSize(), 6);

    struct Case {
        const char* name;
        double cutout;
        double minAxis;
        int regions;
    };
    // At most 0.1 draws no zone: two cut-out and two minimum axis zones above it.
    for (const Case& c : std::vector<Case>{{"none", 0.1, 0.1, 0}, {"cut-out", 0.11, 0.0, 2}, {"both", 0.5, 3.0, 4}}) {
        SCOPED_TRACE(c.name);
        // Compute is not run again after this change: the zones follow the part's current values
        // at each build.
        part.cutoutOffset = {c.cutout, c.cutout};
        part.minAxisDistance = {c.minAxis, c.minAxis};
        CQVKCurves out;
        const std::string caption = BuildStlPart2DPreview(part, 0, {}, out, &scene);
        // 0.5 rad x 180 / pi = 28.648, shown with two decimals; the two escaped bytes are the
        // degree sign in UTF-8.
        EXPECT_EQ(caption, "Actual rotation = 28.65\xC2\xB0");
        EXPECT_EQ(Caption(out), caption);
        EXPECT_EQ(CountKind(out, CurveKind::Region), c.regions);
        // Switched off: no zone at all.
        BuildStlPart2DPreview(part, 0, {false, false}, out, &scene);
        // The list still held the zones of the previous build, so this also shows that they were
        // removed.
        EXPECT_EQ(CountKind(out, CurveKind::Region), 0);
    }
    // The plane turns to minus the rotation's angle.
    CQVKCurves out;
    BuildStlPart2DPreview(part, 1, {}, out, &scene);
    C3DPoint p(1.0, 0.0, 0.0);
    plane->transform.TransformPoint(p);
    // Rotation 1 has the angle 2.5, and -2.5 lies within the range of atan2, so it compares
    // directly. The angle 4.5 would come back as 2 pi - 4.5 = 1.783 instead.
    EXPECT_NEAR(std::atan2(p.y, p.x), -2.5, 1e-9);
}

TEST(StlPartPreview, TwistedRotationsShowOnlyTheCurrentRibbon)
{
    CStlPart part;
    MakeCubePart(part, 40.0);
    part.rotations.custom = 1;
    part.rotations.twisted = 1;
    for (double a : {0.2, 1.8, 3.4}) {
        CStlRotation* r = part.rotations.AddNew();
        r->angle = a;
        r->AddTwistPoint(a, 0.0, 40.0);
        // The law turns by half a radian between the foot and the top of the cube, so a ribbon
        // drawn at one fixed angle would fail the check at the top strip.
        r->AddTwistPoint(a + 0.5, 40.0, 40.0);
    }
    ASSERT_TRUE(part.Compute());
    // Half the side is 20, but the corners of the cube stand 20 x sqrt(2) = 28.28 from the axis.
    ASSERT_GT(part.GetMaxRadius(), 20.0);
    CDati3DView scene;
    ASSERT_EQ(BuildStlPart3DScene(part, scene, 0, false, CTransform3D(), true, 0), 3);
    const double L = part.GetHeight();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        C3DPolylineObject* ribbon = StlPlaneObject(scene, k);
        ASSERT_NE(ribbon, nullptr);
        ASSERT_EQ(ribbon->points.GetSize(), 6 * kStlPlaneStrips);
        // The last point stays just short of the top: 40 x 1000 / 1001 = 39.96.
        EXPECT_NEAR(ribbon->points[6 * kStlPlaneStrips - 1]->z, L * 1000.0 / 1001.0, 1e-9);
        // The ribbon turns with the law: minus the angle at the top strip's height.
        const C3DPoint& top = *ribbon->points[6 * kStlPlaneStrips - 4];
        // The law is read at the point's own height. AngleDifference takes care of full turns: for
        // the third rotation the angle near the top is about -3.9, which atan2 returns as about
        // 2.38.
        EXPECT_NEAR(AngleDifference(std::atan2(top.y, top.x), -part.rotations[k].GetAngleAt(top.z, L)), 0.0, 1e-9);
    }
    EXPECT_EQ(StlPlaneObject(scene), nullptr);
    // Both passes use one scene, so going from 0 to 2 must hide the ribbon shown before as well as
    // show the new one.
    for (int current : {0, 2}) {
        CQVKCurves out;
        const std::string caption = BuildStlPart2DPreview(part, current, {}, out, &scene);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The caption counts from 1, so index 2 reads "Rotation #3".
        EXPECT_EQ(caption.rfind("Rotation #" + std::to_string(current + 1) + ", Angle at z=0: ", 0), 0u) << caption;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(StlPlaneObject(scene, k)->visible, k == current ? 1 : 0);
    }
    // An untwisted rebuild empties the ribbons of the last build.
    part.rotations.twisted = 0;
    // The same scene is built again, and the 3 equals the ribbon count that the twisted build
    // returned. Afterwards the lookup by index finds nothing and the single plane is back.
    EXPECT_EQ(BuildStlPart3DScene(part, scene, 0, false, CTransform3D(), true, 3), 0);
    EXPECT_EQ(StlPlaneObject(scene, 0), nullptr);
    EXPECT_NE(StlPlaneObject(scene), nullptr);
    // Without triangles: no solid, no plane.
    CStlPart empty;
    CDati3DView bare;
    EXPECT_EQ(BuildStlPart3DScene(empty, bare, 0, false, CTransform3D(), true, 0), 0);
    EXPECT_EQ(StlPartMeshObject(bare), nullptr);
}

TEST(StlPartPreview, SafePointGripsAndTheirDrop)
{
    CStlPart part;
    MakeCubePart(part, 40);
    part.rotationsNumber = 4;
    part.safeOffset = {10.0, 5.0};
    part.safeAngle = {std::numbers::pi, std::numbers::pi / 2};
    ASSERT_TRUE(part.Compute());
    CQVKCurves plain;
    // Filled with 7 so that the -1 expected for "no grip" must have been written by the call.
    std::array<int32_t, 2> ids{7, 7};
    BuildStlPart2DPreview(part, 0, {true, true, false}, plain, nullptr, &ids);
    EXPECT_EQ(ids, (std::array<int32_t, 2>{-1, -1}));
    EXPECT_EQ(CountKind(plain, CurveKind::Point), 0);
    CQVKCurves editing;
    // Only the third switch differs from the call above, and it alone adds the two points.
    BuildStlPart2DPreview(part, 0, {true, true, true}, editing, nullptr, &ids);
    EXPECT_EQ(CountKind(editing, CurveKind::Point), 2);
    const CStlRotation& r = part.rotations[0];
    for (int e = 0; e < 2; ++e) {
        CCurve* grip = nullptr;
        // The ids are not positions in the list, so each grip is searched for by its curve id.
        for (int i = 0; i < editing.GetSize(); ++i)
            if (editing.GetAt(i)->id == ids[static_cast<std::size_t>(e)])
                grip = editing.GetAt(i);
        ASSERT_NE(grip, nullptr) << e;
        EXPECT_EQ(grip->GetKind(), CurveKind::Point) << e;
        // Linked to the line from the cut path's end to it.
        EXPECT_NE(grip->CutAttributes().partTag, -1) << e;
    }
    // Dropped 30 straight above the start, and 10 to the right of the end.
    const CPoint2D start = r.GetCutPathEnd(0), end = r.GetCutPathEnd(1);
    ASSERT_TRUE(MoveStlSafePoint(part, 0, 0, CPoint2D(start.x, start.y + 30)));
    ASSERT_TRUE(MoveStlSafePoint(part, 0, 1, CPoint2D(end.x + 10, end.y)));
    // A drop is stored as distance and direction from its end of the cut path: 30 straight up
    // gives 30 and pi / 2, and 10 to the right gives 10 and 0.
    EXPECT_NEAR(part.safeOffset[0], 30.0, 1e-9);
    EXPECT_NEAR(part.safeAngle[0], std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(part.safeOffset[1], 10.0, 1e-9);
    EXPECT_NEAR(part.safeAngle[1], 0.0, 1e-12);
    // No such rotation: nothing changes.
    EXPECT_FALSE(MoveStlSafePoint(part, 9, 0, CPoint2D(0, 0)));
    EXPECT_NEAR(part.safeOffset[0], 30.0, 1e-9);
}

TEST(StlPartPreview, RotationsSceneHasTheSolidTheSectionsAndTheSlicePlane)
{
    CStlPart part;
    MakeCubePart(part, 40);
    CSlicesStlArray sections;
    ASSERT_TRUE(part.MakeSections(sections, 5));
    CDati3DView scene;
    // Before BuildStlRotationsScene there is no slice plane to move, so placing one reports false.
    EXPECT_FALSE(PlaceStlSlicePlane(scene, 10.0));
    BuildStlRotationsScene(part, sections, scene);
    C3DMeshObject* mesh = StlPartMeshObject(scene);
    ASSERT_NE(mesh, nullptr);
    // At least the four sides of a square on each of the five sections, all at their height.
    EXPECT_GE(mesh->lineStarts.GetSize(), 5 * 4);
    // Starts and ends are parallel lists: a segment takes the same index in both.
    EXPECT_EQ(mesh->lineStarts.GetSize(), mesh->lineEnds.GetSize());
    ASSERT_TRUE(PlaceStlSlicePlane(scene, 12.5));
    C3DObjectGroup* slice = scene.groups.FindOrAdd(kStlSlicePlaneGroup, false);
    ASSERT_NE(slice, nullptr);
    ASSERT_EQ(slice->polylines.GetSize(), 1);
    const C3DPolylineObject& plane = *slice->polylines.GetAt(0);
    EXPECT_EQ(plane.points.GetSize(), 6);
    C3DPoint p(0, 0, 0);
    // The height is carried by the transform, which takes the local origin to z = 12.5.
    plane.transform.TransformPoint(p);
    EXPECT_DOUBLE_EQ(p.z, 12.5);
}

// "Orto" and the splitter write the planes' vertex colours again: a plane whose
// colour or highlight changed after its block was built shows the change, in
// its own opacity; a plane without a block stays without one.
TEST(StlPartPreview, PlaneColoursAreWrittenAgain)
{
    CStlPart part;
    MakeCubePart(part, 40.0);
    part.rotations.custom = 1;
    part.rotations.twisted = 1;
    for (double a : {0.2, 1.8}) {
        CStlRotation* r = part.rotations.AddNew();
        r->angle = a;
        r->AddTwistPoint(a, 0.0, 40.0);
        r->AddTwistPoint(a + 0.5, 40.0, 40.0);
    }
    ASSERT_TRUE(part.Compute());
    CDati3DView scene;
    ASSERT_EQ(BuildStlPart3DScene(part, scene, 0, false, CTransform3D(), true, 0), 2);
    C3DPolylineObject& first = *StlPlaneObject(scene, 0);
    C3DPolylineObject& second = *StlPlaneObject(scene, 1);
    // Only the first plane gets a vertex block; the second stays empty to show that the rewrite
    // does not create one.
    ASSERT_TRUE(first.FillTriangleVertices(255));
    ASSERT_TRUE(second.triangleVertexData.empty());
    // Kept because the rewrite must raise this number as well as change the colours.
    const uint32_t version = first.blockVersion;
    first.color = 0x00FF00;
    second.color = 0x00FF00;
    RewriteStlPlaneColours(scene, 2);
    EXPECT_GT(first.blockVersion, version);
    // The expected opacity is the plane's own kStlPlaneAlpha, not the 255 passed when the block
    // was filled.
    const uint32_t green = VertexColor3D(0x00FF00, first.brightness, kStlPlaneAlpha);
    for (const C3DSurfaceVertex& v : first.triangleVertexData)
        ASSERT_EQ(v.diffuse, green);
    EXPECT_TRUE(second.triangleVertexData.empty());
    // Highlighted: pure red; without its own opacity the rewrite's alpha.
    first.highlighted = 1;
    // An alpha of -1 stands for no opacity of its own, so the rewrite falls back to
    // kStlPlaneRewriteAlpha. Red sits in the lowest byte, hence 0x0000FF, and it overrides the
    // green set earlier.
    first.alpha = -1;
    RewriteStlPlaneColours(scene, 2);
    EXPECT_EQ(first.triangleVertexData.front().diffuse,
              VertexColor3D(0x0000FF, first.brightness, kStlPlaneRewriteAlpha));

    // The rotation dialogs' slice plane.
    CSlicesStlArray sections;
    ASSERT_TRUE(part.MakeSections(sections, 3));
    CDati3DView rotations;
    BuildStlRotationsScene(part, sections, rotations);
    C3DPolylineObject& slice = *rotations.groups.FindOrAdd(kStlSlicePlaneGroup, false)->polylines.GetAt(0);
    // The block has to exist first, because the check below reads its last vertex.
    ASSERT_TRUE(slice.FillTriangleVertices(255));
    slice.color = 0x123456;
    RewriteStlSlicePlaneColours(rotations);
    EXPECT_EQ(slice.triangleVertexData.back().diffuse, VertexColor3D(0x123456, slice.brightness, kStlPlaneAlpha));
}
