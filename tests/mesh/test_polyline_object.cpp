// The display object's plain half: vertex colours, the vertex blocks with the
// normals each primitive calls for, materials and the passes.

#include "core/geometry/3d/C3DPolylineObject.h"

#include <gtest/gtest.h>

namespace {

void AddPoints(C3DPointArray& a, std::initializer_list<C3DPoint> points)
{
    for (const C3DPoint& p : points)
        a.AddPointCopy(p);
}

// The shift picks the byte of a 0xAARRGGBB value: 24 alpha, 16 red, 8 green, 0 blue.
uint8_t Channel(uint32_t argb, int shift)
{
    return static_cast<uint8_t>(argb >> shift & 0xff);
}

}  // namespace

TEST(PolylineObject, NewObjectDefaults)
{
    C3DPolylineObject o;
    EXPECT_EQ(o.name, "Unnamed");
    EXPECT_EQ(o.visible, 1);
    EXPECT_EQ(o.twoSided, 1);
    EXPECT_EQ(o.alpha, -1);
    EXPECT_EQ(o.tag, -1);
    EXPECT_DOUBLE_EQ(o.brightness, 0.7);
    const std::array<float, 16> m = o.TransformMatrix();
    // In a 4 x 4 matrix stored as 16 floats the diagonal sits at 0, 5, 10 and 15, the multiples of
    // 5, so this expects the identity.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[static_cast<std::size_t>(i)], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST(PolylineObject, VertexColours)
{
    struct Case {
        const char* name;
        uint32_t color;
        int32_t highlighted, ownAlpha, alpha;
        uint8_t a, r, g, b;
    };
    // The object's colour keeps red in its low byte, while the vertex colour has blue there. Each
    // channel is scaled by the brightness 0.7 and cut down, not rounded: 255 gives 178 and 128
    // gives 89. A highlighted object turns red whatever its colour, and an own alpha of -1 means
    // the passed one is used.
    const Case cases[] = {
        {"magenta at 128", 0xff00ff, 0, -1, 128, 128, 178, 0, 178},
        {"highlighted", 0x00ff00, 1, -1, 255, 255, 178, 0, 0},
        {"own alpha wins", 0x0000ff, 0, 40, 255, 40, 178, 0, 0},
        {"blue and green", 0xff8000, 0, -1, 255, 255, 0, 89, 178},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C3DPolylineObject o;
        o.color = c.color;
        o.highlighted = c.highlighted;
        o.alpha = c.ownAlpha;
        const uint32_t argb = o.CurrentVertexColor(c.alpha);
        EXPECT_EQ(Channel(argb, 24), c.a);
        EXPECT_EQ(Channel(argb, 16), c.r);
        EXPECT_EQ(Channel(argb, 8), c.g);
        EXPECT_EQ(Channel(argb, 0), c.b);
    }
    EXPECT_EQ(VertexColor3D(0xff00ff, 0.7, 128), 0x80b200b2u);
}

TEST(PolylineObject, ListOfSixPointsGivesTwoFaceNormals)
{
    C3DPolylineObject o;
    o.color = 0xff00ff;
    // Both triples turn so that the cross product of their edges points to -z and -x. The list
    // stores the opposite direction, hence +1 in nz for the first three vertices and in nx for the
    // last three.
    AddPoints(o.points, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 5}, {0, 0, 6}, {0, 1, 5}});
    ASSERT_TRUE(o.FillTriangleVertices(128));
    ASSERT_EQ(o.triangleVertexData.size(), 6u);
    // A vertex takes 28 bytes: three floats of position, three of normal and a 32-bit colour.
    EXPECT_EQ(o.TriangleBufferBytes(), 6 * 28);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(o.triangleVertexData[static_cast<std::size_t>(i)].nz, 1.0f);
        EXPECT_FLOAT_EQ(o.triangleVertexData[static_cast<std::size_t>(i + 3)].nx, 1.0f);
    }
    EXPECT_EQ(o.triangleVertexData[4].z, 6.0f);
    EXPECT_EQ(o.triangleVertexData[4].diffuse, 0x80b200b2u);
    o.flipNormals = 1;
    // The reset comes before the second fill, so that the block is built anew with the flag set.
    o.ResetDeviceData();
    ASSERT_TRUE(o.FillTriangleVertices(128));
    EXPECT_FLOAT_EQ(o.triangleVertexData[0].nz, -1.0f);
}

TEST(PolylineObject, FanTakesTheFirstTripleThatIsNotDegenerate)
{
    C3DPolylineObject o;
    o.primitive = Polyline3DPrimitive::TriangleFan;
    // The first three points lie on one line and give no normal. The triples after them turn
    // counter-clockwise, and the one normal found goes to all five vertices.
    AddPoints(o.points, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 2, 0}});
    ASSERT_TRUE(o.FillTriangleVertices(255));
    for (const C3DSurfaceVertex& v : o.triangleVertexData)
        EXPECT_FLOAT_EQ(v.nz, 1.0f);
}

TEST(PolylineObject, StripNormalsAlternateAndFlatShadingWins)
{
    C3DPolylineObject o;
    o.primitive = Polyline3DPrimitive::TriangleStripPerVertexNormals;
    // Triangles of a strip alternate in turn: points 0, 1, 2 go clockwise and give -1 in z, points
    // 1, 2, 3 go counter-clockwise and give +1, which must be negated to match.
    AddPoints(o.points, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
    ASSERT_TRUE(o.FillTriangleVertices(255));
    EXPECT_FLOAT_EQ(o.triangleVertexData[0].nz, -1.0f);
    EXPECT_FLOAT_EQ(o.triangleVertexData[2].nz, -1.0f);
    EXPECT_FLOAT_EQ(o.triangleVertexData[3].nz, -1.0f);  // odd: the reversed triangle, negated back

    C3DPolylineObject flat;
    flat.flatShaded = 1;
    // The triangle lies in the XY plane, so a computed normal would run along z. The y component
    // shows that the given normal is used instead, and it is stored negated.
    flat.flatNormal = C3DPoint(0, 1, 0);
    AddPoints(flat.points, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    ASSERT_TRUE(flat.FillTriangleVertices(255));
    EXPECT_FLOAT_EQ(flat.triangleVertexData[1].ny, -1.0f);

    C3DPolylineObject empty;
    EXPECT_FALSE(empty.FillTriangleVertices(255));
}

TEST(PolylineObject, LinesAndMaterials)
{
    C3DPolylineObject o;
    o.color = 0x0000ff;
    o.lineStarts.AddPoint(0, 0, 0);
    o.lineEnds.AddPoint(1, 2, 3);
    ASSERT_TRUE(o.FillLineVertices());
    // A line takes two vertices, its start followed by its end. They carry a position only, 12
    // bytes each, so the colour has to come from the material.
    ASSERT_EQ(o.lineVertexData.size(), 2u);
    EXPECT_EQ(o.lineVertexData[1].z, 3.0f);
    EXPECT_EQ(o.LineBufferBytes(), 24);
    o.UpdateMaterials();
    EXPECT_FLOAT_EQ(o.material.emissive[0], 0.7f);
    EXPECT_FLOAT_EQ(o.material.power, 25.0f);
    EXPECT_FLOAT_EQ(o.highlightMaterial.emissive[0], 1.0f);
    // Lines stay black until coloredLines is set; then they take the object's red in full, without
    // the brightness of 0.7.
    EXPECT_FLOAT_EQ(o.lineMaterial.diffuse[0], 0.0f);
    o.coloredLines = 1;
    o.UpdateMaterials();
    EXPECT_FLOAT_EQ(o.lineMaterial.diffuse[0], 1.0f);
    // The reset also switches coloredLines back off, so a caller who still wants coloured lines
    // has to set it again.
    o.ResetDeviceData();
    EXPECT_EQ(o.coloredLines, 0);
    EXPECT_TRUE(o.lineVertexData.empty());
}

TEST(PolylineObjectArray, PassesInOrderAndReversed)
{
    C3DPolylineObjectArray a;
    for (int32_t pass : {0, 1, 0, 0})
        a.AddNew()->renderPass = pass;
    // Pass 0 holds the objects at 0, 2 and 3. The lists point at the array's own objects, and the
    // reversed one starts with the last of them.
    const auto forward = a.ObjectsOfPass(0, false);
    const auto backward = a.ObjectsOfPass(0, true);
    ASSERT_EQ(forward.size(), 3u);
    EXPECT_EQ(forward[0], a.GetAt(0));
    EXPECT_EQ(backward[0], a.GetAt(3));
    a.SetAllDrawMirrored(1);
    EXPECT_EQ(a.GetAt(2)->drawMirrored, 1);
}
