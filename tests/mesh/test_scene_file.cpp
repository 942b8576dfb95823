// The scene stream: the empty scene byte by byte, a cube scene read back and
// written again byte for byte in both storage forms, the mesh object's vertex
// and edge data, old polyline records, embedded pictures and their names, and
// the damaged streams that leave the scene as it was with a clear message.

#include "MeshFixtures.h"

#include "mesh/CDati3DView.h"
#include "mesh/SceneFile.h"

#include "core/model/base/ProgramVariant.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

IniFilePath Store()
{
    return IniFilePath(TestHome() / "scene.ini");
}

std::string Bytes(const CMemFile& f)
{
    // The length is passed along because the stream holds zero bytes, and the copy outlives the
    // memory file it came from.
    return std::string(reinterpret_cast<const char*>(f.Data()), static_cast<std::size_t>(f.GetLength()));
}

std::string Written(CDati3DView& scene, bool vertexData)
{
    CMioMemFile out;
    // This is EXPECT because ASSERT returns without a value, which a function returning a string
    // does not allow.
    EXPECT_TRUE(WriteScene(scene, out, vertexData));
    return Bytes(out);
}

bool ReadBytesInto(CDati3DView& scene, const std::string& bytes, const fs::path& raster = {})
{
    CMemFile in;
    in.AttachView(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Without a raster folder, embedded pictures go to the test's home. The name "scene.plv" is
    // what the messages quote, and the bad-input test looks for it there.
    return ReadScene(scene, in, {raster.empty() ? TestHome() : raster, "scene.plv"});
}

// Little-endian pieces of a hand-made stream.
struct Stream {
    std::string bytes;
    Stream& Int(int32_t v)
    {
        // The value's memory is appended as it stands, so the bytes are little-endian only on a
        // machine that is so itself. Returning the stream lets a whole record be written as one
        // chain.
        bytes.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Stream& Float(float v)
    {
        bytes.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Stream& Double(double v)
    {
        bytes.append(reinterpret_cast<const char*>(&v), 8);
        return *this;
    }
    Stream& Text(const std::string& t)
    {
        // A text is its length in four bytes and then its characters without a closing zero, so
        // "v1.00" takes 9 bytes.
        Int(static_cast<int32_t>(t.size()));
        bytes += t;
        return *this;
    }
    Stream& Point(double x, double y, double z) { return Double(x).Double(y).Double(z); }
    Stream& Header()
    {
        // The header takes 53 bytes: 9 for the version text, 36 for nine floats and 8 for two
        // integers. The floats are the default extents of 0 to 1000 on each axis, then the centre
        // at 500.
        Text("v2.00");
        for (float v : {0.f, 1000.f, 0.f, 1000.f, 0.f, 1000.f, 500.f, 500.f, 500.f})
            Float(v);
        return Int(255).Int(0);
    }
};

C3DMeshObject& AddCube(CDati3DView& scene, const std::string& group = "parts")
{
    // An existing group of that name is used again, so two calls with the same name give one group
    // with two cubes.
    C3DMeshObject* m = scene.groups.FindOrAdd(group, true)->AddMesh();
    C3DTriangleArray cube;
    mesh_test::AddBox(cube, 0, 0, 0, 10, 10, 10);
    m->name = "cube";
    m->color = 0x0000FF;
    // The first flag must be false: the cube array is local and gone on return, so the mesh may
    // not share it. The second has the cube's edges found at once.
    m->SetMesh(cube, false, true);
    return *m;
}

}  // namespace

TEST(SceneFile, EmptySceneIs66Bytes)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    CDati3DView scene(Store());
    // These odd extents are put in first so that the defaults in the stream prove a reset: for a
    // scene without objects, ComputeExtents goes back to 0 to 1000.
    scene.extents = {1, 2, 3, 4, 5, 6};
    scene.ComputeExtents();
    const std::string bytes = Written(scene, true);
    const std::string expected = Stream().Header().Text("v1.00").Int(0).bytes;
    // 53 bytes of header, 9 for the version text of the group list and 4 for its count of zero
    // make 66.
    ASSERT_EQ(bytes.size(), 66u);
    EXPECT_EQ(bytes, expected);
}

TEST(SceneFile, CubeSceneRoundTripsByteForByteInBothForms)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    // A mesh can be stored with or without its vertex data. Each form has to come back on its own,
    // so the whole scene is built anew for both.
    for (const bool vertexData : {false, true}) {
        SCOPED_TRACE(vertexData);
        CDati3DView scene(Store());
        AddCube(scene);
        C3DMeshObject& mirrored = AddCube(scene, "second");
        mirrored.mirror = 1;
        mirrored.transform.Translate(5, 10, 0, 0);
        C3DSurfaceObject* s = scene.groups.FindOrAdd("second", true)->AddSurface();
        s->name = "face";
        s->triangles.AddTriangle(C3DPoint(0, 0, 0), C3DPoint(1, 0, 0), C3DPoint(0, 1, 0));
        C3DPolylineObject* o = scene.groups.FindOrAdd("second", true)->polylines.AddNew();
        for (double x : {0.0, 1.0, 0.0})
            o->points.AddPoint(x, x * 2, 3);
        o->lineStarts.AddPoint(0, 0, 0);
        o->lineEnds.AddPoint(1, 1, 1);
        // The third group holds a named set with no picture in it, so an empty list inside a
        // record is covered as well.
        scene.groups.FindOrAdd("third", true)->AddPictureSet()->name = "empty set";
        scene.ComputeExtents();
        const std::string first = Written(scene, vertexData);

        CDati3DView read(Store());
        ASSERT_TRUE(ReadBytesInto(read, first));
        EXPECT_EQ(read.loadResult, 1);
        ASSERT_EQ(read.groups.GetSize(), 3);
        EXPECT_EQ(read.groups.GetAt(0)->meshes.size(), 1u);
        // Comparing the second writing with the first checks every written field and its order at
        // once, transform and mirror included. The same form has to be asked for, since the two
        // forms store a mesh differently.
        EXPECT_EQ(Written(read, vertexData), first);
        EXPECT_TRUE(TestReporter().messages.empty());
    }
}

TEST(SceneMeshObject, CubeEdgesVertexDataColoursCullingAndMirror)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    CDati3DView scene(Store());
    C3DMeshObject& m = AddCube(scene);
    EXPECT_EQ(m.lineStarts.GetSize(), 12);
    m.BuildBlocks(255);
    // A vertex takes 32 bytes: position and normal are six floats, or 24 bytes, and the two
    // colours take 4 bytes each.
    EXPECT_EQ(m.faceVertices.size() * sizeof(C3DMeshVertex), 36u * 32u);
    EXPECT_EQ(m.edgeVertices.size(), 24u);
    for (const C3DMeshVertex& v : m.faceVertices) {
        // The object colour 0x0000FF keeps red in its low byte, while the vertex colour has alpha
        // on top and red next. So 255 is halved to 0x7F and moves up to the second byte from the
        // top.
        EXPECT_EQ(v.diffuse, 0xFF7F0000u);
        EXPECT_EQ(v.specular, 0xFF333333u);
    }
    // The cube's faces are axis-aligned: none is smoothed.
    for (const C3DMeshVertex& v : m.faceVertices)
        EXPECT_NEAR(std::fabs(v.nx) + std::fabs(v.ny) + std::fabs(v.nz), 1.0f, 1e-6f);

    struct Cull {
        ProgramVariant program;
        int32_t alpha;
        C3DCull expected;
    };
    // Culling depends on both the alpha and the program variant: a half transparent mesh drops one
    // side in TessaroTools and none in Ombrix, and an opaque one keeps both sides in TessaroTools.
    for (const Cull c : {Cull{ProgramVariant::TessaroTools, 255, C3DCull::None},
                         Cull{ProgramVariant::TessaroTools, 128, C3DCull::CounterClockwise},
                         Cull{ProgramVariant::Ombrix, 128, C3DCull::None}}) {
        // This scope sets the variant for one pass of the loop, over the one chosen for the whole
        // test.
        ProgramVariantScope inner(c.program);
        EXPECT_EQ(m.CullMode(c.alpha), c.expected) << c.alpha;
    }

    m.mirror = 1;
    m.transform.Translate(0, 10, 0, 0);
    // The mirror acts after the transform: the origin moves to y = 10 and its reflection is drawn
    // at -10. Mirrored before the move, the origin would stay where it is and both positions would
    // be 10.
    const std::vector<C3DPoint> drawn = m.DrawnPositions(C3DPoint(0, 0, 0));
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_DOUBLE_EQ(drawn[0].y, 10);
    EXPECT_DOUBLE_EQ(drawn[1].y, -10);
}

TEST(SceneMeshObject, FineSphereDrawsNoEdgesInTessaroTools)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    C3DTriangleArray fan;
    // A cone of 64 sides: no face has a neighbour lying flat against it.
    for (int i = 0; i < 64; ++i) {
        // Each turn adds one side up to the tip at z = 3 and one down to the tip at z = -3. The
        // second takes the rim points in reverse order, so both sides face outwards and the 128
        // triangles form a closed body.
        const double a = i * 2 * M_PI / 64, b = (i + 1) * 2 * M_PI / 64;
        fan.AddTriangle(C3DPoint(10 * std::cos(a), 10 * std::sin(a), 0),
                        C3DPoint(10 * std::cos(b), 10 * std::sin(b), 0), C3DPoint(0, 0, 3));
        fan.AddTriangle(C3DPoint(10 * std::cos(b), 10 * std::sin(b), 0),
                        C3DPoint(10 * std::cos(a), 10 * std::sin(a), 0), C3DPoint(0, 0, -3));
    }
    C3DMeshObject m;
    m.SetMesh(fan, false, true);
    // The faces that meet at the rim turn by about 147 degrees, so the angle alone would call for
    // 64 lines. None is expected because this variant draws no edges on a mesh in which no face
    // has a flat neighbour.
    EXPECT_EQ(m.lineStarts.GetSize(), 0);
}

TEST(SceneFile, OldPolylineRecordsBecomeTrianglesByTheirPrimitive)
{
    using Tri = std::array<int32_t, 3>;
    // In a strip each point after the second adds a triangle on the last edge, so five points give
    // three. The second triangle is {2, 1, 3} and not {1, 2, 3}, which keeps its winding the same
    // as that of its neighbours.
    EXPECT_EQ(OldRecordTriangles(5, 1), (std::vector<Tri>{{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}));
    // Primitives 1 and 2 both give two triangles fewer than points: six points make four.
    EXPECT_EQ(OldRecordTriangles(6, 2).size(), 4u);
    EXPECT_EQ(OldRecordTriangles(6, 1).size(), 4u);
    // Primitive 0 takes the points three at a time, so the seventh is left over and dropped.
    EXPECT_EQ(OldRecordTriangles(7, 0), (std::vector<Tri>{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_TRUE(OldRecordTriangles(6, 3).empty());

    // An old group holding an old strip record of a folded square: its flip
    // switch is turned, its fold is a drawn edge, and the group ends after
    // its polyline list.
    Stream s;
    s.Header().Text("v1.00").Int(1);
    s.Text("v1.00").Text("old").Int(1);
    s.Text("v2.00").Int(0);
    s.Text("v2.00").Int(1);
    s.Text("v1.00").Int(0x00FF00).Int(1).Int(0).Int(1).Int(1).Int(0).Int(0).Point(0, 0, 0);
    // As a strip the four points give {0, 1, 2}, which lies in the plane z = 0, and {2, 1, 3},
    // which stands upright on the edge from (10, 0, 0) to (0, 10, 0). That right angle is the
    // single line expected below.
    s.Text("v1.00").Int(4).Point(0, 0, 0).Point(10, 0, 0).Point(0, 10, 0).Point(10, 0, 10);
    CDati3DView scene(Store());
    ASSERT_TRUE(ReadBytesInto(scene, s.bytes));
    ASSERT_EQ(scene.groups.GetSize(), 1);
    const C3DObjectGroup& g = *scene.groups.GetAt(0);
    EXPECT_EQ(g.name, "old");
    ASSERT_EQ(g.polylines.GetSize(), 1);
    const C3DPolylineObject& o = *g.polylines.GetAt(0);
    EXPECT_EQ(o.flipNormals, 1);
    EXPECT_EQ(o.points.GetSize(), 4);
    EXPECT_EQ(o.lineStarts.GetSize(), 1);
    EXPECT_EQ(o.color, 0x00FF00u);
}

TEST(SceneFile, RastersOnlySceneKeepsTheDefaultExtentsAndGroupNamesAreExact)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    CDati3DView scene(Store());
    C3DPicture* p = scene.groups.FindOrAdd("a", true)->AddPictureSet()->AddNew();
    p->vertexCount = 6;
    for (C3DTriangle& t : p->halves)
        for (C3DPoint& v : t.vertices)
            v = C3DPoint(5000, 5000, 5000);
    // The picture corners at 5000 leave no trace: a scene with nothing but pictures is measured
    // like an empty one and keeps 0 to 1000 with its centre at 500.
    scene.ComputeExtents();
    EXPECT_EQ(scene.extents.minX, 0);
    EXPECT_EQ(scene.extents.maxX, 1000);
    EXPECT_EQ(scene.extents.maxZ, 1000);
    EXPECT_EQ(scene.center[1], 500);
    // Upper and lower case count, so "A" does not match the group "a" and becomes a second one.
    scene.groups.FindOrAdd("A", true);
    EXPECT_EQ(scene.groups.GetSize(), 2);
}

TEST(SceneFile, EmbeddedPicturesLandInTheRasterFolderUnderTheirBaseName)
{
    const fs::path raster = TestHome() / "Raster";
    fs::create_directories(raster);
    const fs::path source = TestHome() / "source" / "pic.png";
    WriteBytes(source, std::string(250000, 'p'));

    const auto streamNaming = [&](const std::string& name) {
        // The name that is stored and the file the bytes come from are set apart, so the stream
        // can carry any name. This scene is gone on return, yet the source file must stay, because
        // later calls read it again.
        CDati3DView scene(Store());
        C3DPicture* p = scene.groups.FindOrAdd("g", true)->AddPictureSet()->AddNew();
        p->vertexCount = 6;
        p->halves[0].vertices[1] = C3DPoint(1, 0, 0);
        p->fileName = name;
        p->imagePath = source.string();
        return Written(scene, true);
    };
    const std::string bytes = streamNaming("pic.png");
    {
        // Both scenes have to be alive together: the file of the first still holds the name
        // pic.png when the second is read, which is why the second gets pic1.png.
        CDati3DView first(Store()), second(Store());
        ASSERT_TRUE(ReadBytesInto(first, bytes, raster));
        ASSERT_TRUE(ReadBytesInto(second, bytes, raster));
        const C3DPicture& a = *first.groups.GetAt(0)->pictureSets[0]->pictures[0];
        const C3DPicture& b = *second.groups.GetAt(0)->pictureSets[0]->pictures[0];
        EXPECT_EQ(fs::path(a.imagePath), raster / "pic.png");
        EXPECT_EQ(fs::path(b.imagePath), raster / "pic1.png");
        EXPECT_EQ(ReadBytes(b.imagePath), std::string(250000, 'p'));
        // The number was added on disk only. The picture keeps the name it was stored under, so
        // writing the second scene gives the same bytes again.
        EXPECT_EQ(Written(second, true), bytes);
    }
    // The pictures went with their scenes.
    EXPECT_FALSE(fs::exists(raster / "pic.png"));
    EXPECT_FALSE(fs::exists(raster / "pic1.png"));

    for (const std::string name : {"../x.png", "/tmp/x.png", "sub/../../x.png"}) {
        SCOPED_TRACE(name);
        CDati3DView scene(Store());
        ASSERT_TRUE(ReadBytesInto(scene, streamNaming(name), raster));
        const C3DPicture& p = *scene.groups.GetAt(0)->pictureSets[0]->pictures[0];
        // Only the last part of a stored name counts, so all three names land as x.png inside the
        // raster folder. No number is added, because the scene of the turn before has taken its
        // file with it.
        EXPECT_EQ(fs::path(p.imagePath), raster / "x.png");
        EXPECT_FALSE(fs::exists(TestHome() / "x.png"));
    }
    // A missing picture file is written with no bytes and reads back without a file.
    fs::remove(source);
    CDati3DView scene(Store());
    ASSERT_TRUE(ReadBytesInto(scene, streamNaming("pic.png"), raster));
    EXPECT_TRUE(scene.groups.GetAt(0)->pictureSets[0]->pictures[0]->imagePath.empty());
}

TEST(SceneFile, BadInputLeavesTheSceneAsItWasAndSaysWhy)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    std::string good;
    {
        CDati3DView scene(Store());
        AddCube(scene);
        scene.ComputeExtents();
        good = Written(scene, false);
    }
    // The version text stands in several records, so the name is searched along with it: 5 bytes
    // of version, 4 of length and 4 of "cube" make 13. The size is given because the zeros in
    // between would end a plain C string.
    const std::size_t meshRecord = good.find("v2.00\x04\0\0\0cube", 0, 13);
    ASSERT_NE(meshRecord, std::string::npos);
    // The mesh's triangle count follows its storage kind.
    const std::size_t triangleCount = good.find("v1.00", meshRecord + 13) + 5;
    // The bytes are a function so that each case builds its stream when its turn comes. A case is
    // met only by both the message id and a piece of its text, since several faults share one id.
    struct Bad {
        const char* name;
        std::function<std::string()> bytes;
        int message;
        const char* says;
    };
    // Cases based on the good stream change a copy of it. Cutting at 50 falls inside the header's
    // last integer, bytes 49 to 52, so a value ends halfway; cutting the last 7 bytes leaves a
    // list that promises more than follows.
    const std::vector<Bad> cases = {
        {"newer object record",
         [&] {
             std::string b = good;
             // The new version text is as long as the old one, so everything behind it keeps its
             // place and only the version can be the reason for the refusal.
             b.replace(meshRecord, 5, "v2.01");
             return b;
         },
         IDS_INVALID_FORMAT_VERSION, "scene.plv"},
        {"truncated", [&] { return good.substr(0, good.size() - 7); }, IDS_SCENE_FILE_DAMAGED, "data left"},
        {"truncated in a value", [&] { return good.substr(0, 50); }, IDS_SCENE_FILE_DAMAGED, "ends early"},
        {"huge count",
         [&] {
             std::string b = good;
             const int32_t n = 0x7FFFFFFF;
             // The count is overwritten in place with the largest 32-bit number. It has to be
             // refused by comparison with the bytes left in the stream.
             std::memcpy(&b[triangleCount], &n, 4);
             return b;
         },
         IDS_SCENE_FILE_DAMAGED, "larger than the data left"},
        {"negative count",
         [&] {
             std::string b = good;
             const int32_t n = -3;
             std::memcpy(&b[triangleCount], &n, 4);
             return b;
         },
         IDS_SCENE_FILE_DAMAGED, "negative"},
        {"block past the end",
         [] {
             Stream s;
             s.Header().Text("v1.00").Int(1).Text("v2.00").Text("g").Int(1);
             // Three vertices take 84 bytes, 28 each. The stream announces a thousand times that,
             // while only 84 bytes follow.
             s.Text("v2.00").Int(1).Text("v2.00").Text("s").Int(1).Int(0).Int(1).Int(0).Int(1).Int(3).Int(84 * 1000);
             return s.bytes + std::string(84, '\0');
         },
         IDS_SCENE_FILE_DAMAGED, "larger than the data left"},
        {"block of another size than its count",
         [] {
             Stream s;
             s.Header().Text("v1.00").Int(1).Text("v2.00").Text("g").Int(1);
             // Here the announced block is there in full, so the check against the data left
             // passes. But 168 bytes hold six vertices and the count says three, which only a
             // comparison of the two can find.
             s.Text("v2.00").Int(1).Text("v2.00").Text("s").Int(1).Int(0).Int(1).Int(0).Int(1).Int(3).Int(168);
             return s.bytes + std::string(168, '\0');
         },
         IDS_SCENE_FILE_DAMAGED, "vertex count"},
        {"newer scene", [] { return Stream().Text("v3.00").bytes; }, IDS_INVALID_FORMAT_VERSION, "Tessaro Tools"},
        {"empty", [] { return std::string(); }, IDS_SCENE_FILE_DAMAGED, "past the end"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        CDati3DView scene(Store());
        AddCube(scene, "kept");
        scene.ComputeExtents();
        const std::string before = Written(scene, false);
        // Cleared just before the read, so that the single message expected below can only come
        // from the read itself.
        TestReporter().messages.clear();
        EXPECT_FALSE(ReadBytesInto(scene, c.bytes()));
        EXPECT_EQ(scene.loadResult, 0);
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, c.message);
        EXPECT_NE(TestReporter().messages[0].text.find(c.says), std::string::npos) << TestReporter().messages[0].text;
        EXPECT_NE(TestReporter().messages[0].text.find("scene.plv"), std::string::npos);
        // The scene is compared through its whole stream. A reader that changed it before reaching
        // the damaged place would show up here, even though the read itself was refused.
        EXPECT_EQ(Written(scene, false), before);
    }
}

TEST(SceneFile, SaveAndLoadThroughFiles)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    const fs::path path = TestHome() / "cube.plv";
    CDati3DView scene(Store());
    AddCube(scene);
    scene.ComputeExtents();
    ASSERT_TRUE(SaveSceneFile(scene, path, true));
    const std::string saved = ReadBytes(path);
    CDati3DView read(Store());
    ASSERT_TRUE(LoadSceneFile(read, path, TestHome()));
    // The file has to match what WriteScene puts into memory in the same form, so the save adds
    // nothing before or after the stream.
    EXPECT_EQ(Written(read, true), saved);
    // A file that cannot be opened: the file message, nothing changes.
    TestReporter().messages.clear();
    EXPECT_FALSE(LoadSceneFile(read, TestHome() / "missing.plv", TestHome()));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_FILE_OPEN_FAILED);
    // The cube loaded before is still there: a load that cannot open its file must not clear the
    // scene first.
    EXPECT_EQ(read.groups.GetSize(), 1);
    // A failed save leaves the old file.
    EXPECT_FALSE(SaveSceneFile(scene, TestHome() / "no-folder" / "x.plv", true));
    EXPECT_EQ(ReadBytes(path), saved);
}

TEST(SceneFile, UniqueFileNames)
{
    const fs::path folder = TestHome() / "f";
    // A folder that does not exist gives an empty path, so a caller has to check the result before
    // using it.
    EXPECT_TRUE(MakeUniqueFileName(folder, "a.png").empty());
    fs::create_directories(folder);
    EXPECT_EQ(MakeUniqueFileName(folder, "a.png"), folder / "a.png");
    WriteBytes(folder / "a.png", "x");
    WriteBytes(folder / "a1.png", "x");
    // The number goes between the stem and the extension and rises to the first free name: a.png
    // and a1.png are taken, so a2.png comes out.
    EXPECT_EQ(MakeUniqueFileName(folder, "a.png"), folder / "a2.png");
}

TEST(SceneFile, FuzzSeedsReadOrAreRefusedAsTheirNamesSay)
{
    const fs::path seeds = TestDataFolder() / ".." / ".." / "fuzz" / "corpus" / "fuzz_scene_file";
    // ASSERT is needed because directory_iterator throws when the folder is missing.
    ASSERT_TRUE(fs::is_directory(seeds));
    int count = 0;
    for (const auto& entry : fs::directory_iterator(seeds)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string name = entry.path().filename().string();
        // The file name alone says what is expected, so a seed that has to be refused needs
        // "newer" or "huge" in its name.
        const bool refused = name.find("newer") != std::string::npos || name.find("huge") != std::string::npos;
        CDati3DView scene(Store());
        EXPECT_EQ(ReadBytesInto(scene, ReadBytes(entry.path())), !refused);
        ++count;
    }
    // Without this check an empty folder would pass, as the loop would never run.
    EXPECT_GT(count, 0);
}

// The seeds that the writer made, read and written again in their form, give
// their stored bytes back: a change of the writer shows against files on disk,
// not only against itself.
TEST(SceneFile, StoredSeedsWriteBackToTheirBytes)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    const fs::path seeds = TestDataFolder() / ".." / ".." / "fuzz" / "corpus" / "fuzz_scene_file";
    const struct {
        const char* name;
        // The form has to be the one the seed was written in: the writer is told which to use, and
        // the other form would give other bytes for the same scene.
        bool vertexData;
    } cases[] = {
        {"empty_scene.plv", false}, {"cube_geometry.plv", false},   {"surface.plv", false},
        {"picture_set.plv", false}, {"mesh_vertex_data.plv", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = ReadBytes(seeds / c.name);
        ASSERT_FALSE(bytes.empty());
        CDati3DView scene(Store());
        ASSERT_TRUE(ReadBytesInto(scene, bytes));
        EXPECT_EQ(Written(scene, c.vertexData), bytes);
    }
}

TEST(SceneTransparentPlanes, GroupsAreDrawnFromTheLast)
{
    CDati3DView scene(Store());
    C3DMeshObject& first = AddCube(scene, "first");
    C3DMeshObject& second = AddCube(scene, "second");
    const auto order = [&] {
        std::vector<void*> objects;
        for (const C3DDrawItem& item : scene.CollectPass(0))
            objects.push_back(item.object);
        return objects;
    };
    EXPECT_EQ(order(), (std::vector<void*>{&first, &second}));
    // With one object in each group, turning the groups round turns the whole list round. Setting
    // 0 again must bring back the first order, so the switch may not reorder the groups themselves
    // for good.
    scene.SetTransparentPlanes(1);
    EXPECT_EQ(order(), (std::vector<void*>{&second, &first}));
    scene.SetTransparentPlanes(0);
    EXPECT_EQ(order(), (std::vector<void*>{&first, &second}));
}

TEST(SceneObjectTree, TessaroToolsListsEveryObjectAndReadsChecksByIndex)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    CDati3DView scene(Store());
    AddCube(scene, "g");
    AddCube(scene, "g");
    scene.groups.FindOrAdd("empty", true)->visible = 0;
    std::vector<C3DObjectTreeItem> tree = scene.FillObjectTree();
    // In this variant a group without objects gets an item too, and objects of the same name are
    // not merged. Both meshes are named "cube", so only the index in the data tells their items
    // apart.
    ASSERT_EQ(tree.size(), 2u);
    ASSERT_EQ(tree[0].children.size(), 2u);
    EXPECT_EQ(tree[0].children[1].data, Scene3DTree::kMesh * Scene3DTree::kKindUnit + 1);
    EXPECT_FALSE(tree[1].checked);
    tree[0].children[1].checked = false;
    // A stale item (no such object) is passed over.
    tree[0].children.push_back({"gone", 1, Scene3DTree::kMesh * Scene3DTree::kKindUnit + 7, false, {}});
    // Checks are applied by index, so the second mesh is hidden and the first, of the same name,
    // stays visible. The group has two meshes, so index 7 must be passed over and not used to
    // reach into the list.
    scene.ApplyObjectTree(tree);
    EXPECT_EQ(scene.groups.GetAt(0)->meshes[0]->visible, 1);
    EXPECT_EQ(scene.groups.GetAt(0)->meshes[1]->visible, 0);
}
