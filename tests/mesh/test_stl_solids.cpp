// STL solids measured and checked: volume, area, edges and points of the
// cube fixture beside admesh and python3-stl; numbered files per solid; the
// open-file list; solid boxes and the point-in-solid test; hole closing; the
// refused inputs and the reason each one gives.

#include "OutsideMeshReaders.h"
#include "MeshFixtures.h"

#include "mesh/C3DEdgeMap.h"
#include "mesh/CStlFile.h"
#include "mesh/MeshRepair.h"

#include "core/geometry/3d/C3DTriangle.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>

using mesh_test::AddBox;
using mesh_test::MakeBoxSolid;

using mesh_test::AdmeshFigure;
using mesh_test::HaveAdmesh;
using mesh_test::HavePythonStl;

namespace {

namespace fs = std::filesystem;

// Checks the reading, writing, measuring and repair of STL solids against worked figures for
// simple boxes and, where they are installed, against two outside programs. The helpers supply the
// inputs: fixture paths, the bytes of a cube of side 10, and a way to overwrite single fields in
// them. Several tests change a solid's triangles directly and must then call Reset before
// measuring, since a solid keeps its figures. The reporter's message list grows through a test, so
// loops that count messages clear it for each case.
fs::path Fixture(const std::string& name)
{
    return TestDataFolder() / "mesh" / name;
}

// Error output is joined to the report, so a failed run can be read in the test's own message. The
// single quotes let the path hold spaces or a # sign.
std::string Admesh(const fs::path& path)
{
    return CommandOutput("admesh --exact '" + path.string() + "' 2>&1");
}

// The facet count and the volume python3-stl finds.
bool PythonStlCountAndVolume(const fs::path& path, int& count, double& volume)
{
    // Warnings are silenced and error output dropped because the two printed lines are parsed as
    // numbers below.
    const std::string out = CommandOutput(
        "/usr/bin/python3 -W ignore -c \"import sys; from stl import mesh; m = mesh.Mesh.from_file(sys.argv[1]); "
        "print(len(m.vectors)); print('%.9g' % m.get_mass_properties()[0])\" '" +
        path.string() + "' 2>/dev/null");
    std::istringstream in(out);
    // False when the output does not begin with two numbers, for example when the script failed
    // and printed nothing.
    return static_cast<bool>(in >> count >> volume);
}

// Turns every triangle over by swapping two of its corners. The shape and its area stay the same,
// but the signed volume changes its sign.
void ReverseAll(CStlSolid& solid)
{
    for (C3DTriangle& t : solid.triangles.Triangles())
        std::swap(t.vertices[1], t.vertices[2]);
    // Without this the solid would go on answering with the figures it computed before the swap.
    solid.Reset();
}

// The binary file image of the cube, built in memory: an 80-byte header, a 4-byte count and 12
// records of 50 bytes, 684 in all.
std::string CubeBytes()
{
    CStlFile file;
    MakeBoxSolid(*file.solids.AddNewSolid(), 10, 10, 10);
    return file.BinaryBytes();
}

// Overwrites four bytes with v, lowest byte first, as binary STL stores its numbers: 1000 (0x3E8)
// becomes E8 03 00 00. The string must already reach to at + 3, since nothing is appended.
void PutU32(std::string& bytes, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(v >> (8 * i) & 0xff);
}

}  // namespace

TEST(StlSolidStatistics, CubeFixtureMeasures)
{
    const std::string bytes = ReadBytes(Fixture("cube10.stl"));
    ASSERT_EQ(bytes.size(), 684u);
    // The fixture is what we write: 80 blanks, count 12, then records of the
    // same floats (a zero normal component may differ in its sign) and attributes 0.
    const std::string ours = CubeBytes();
    // Stops here on a wrong size, because the copies below rely on it: the last record starts at
    // 84 + 11 * 50 = 634 and ends at 684.
    ASSERT_EQ(ours.size(), 684u);
    EXPECT_EQ(ours.substr(0, 84), bytes.substr(0, 84));
    EXPECT_EQ(ours.substr(0, 80), std::string(80, ' '));
    for (std::size_t r = 0; r < 12; ++r) {
        const std::size_t at = 84 + r * 50;
        // Twelve floats, three for the normal and nine for the corners, fill the first 48 bytes of
        // a record. They are copied out because records are not aligned for floats: the second one
        // starts at byte 134.
        float mine[12], theirs[12];
        std::memcpy(mine, ours.data() + at, sizeof mine);
        std::memcpy(theirs, bytes.data() + at, sizeof theirs);
        // Compared as floats, since 0.0 equals -0.0 while their bytes differ.
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(mine[k], theirs[k]) << "record " << r << " float " << k;
        EXPECT_EQ(ours.substr(at + 48, 2), std::string(2, '\0'));
        EXPECT_EQ(bytes.substr(at + 48, 2), std::string(2, '\0'));
    }

    CStlFile file;
    ASSERT_TRUE(file.Read(Fixture("cube10.stl")));
    ASSERT_EQ(file.solids.size(), 1u);
    CStlSolid& cube = *file.solids[0];
    EXPECT_NEAR(cube.GetVolume(false), 1000.0, 1e-9);
    EXPECT_NEAR(cube.GetArea(), 600.0, 1e-9);
    const CStlEdgeStatistics s = cube.GetStatistics();
    // Twelve triangles have 36 sides and two share each edge, which gives 18: the cube's 12 edges
    // and one diagonal on each of its 6 faces.
    EXPECT_EQ(s.edges, 18);
    EXPECT_EQ(s.open, 0);
    EXPECT_EQ(s.flipped, 0);
    EXPECT_EQ(s.overused, 0);
    EXPECT_EQ(cube.GetPointCount(), 8);

    ReverseAll(cube);
    EXPECT_NEAR(cube.GetVolume(false), -1000.0, 1e-9);
    // With true the volume comes back without its sign, so the inside-out cube still measures
    // 1000.
    EXPECT_NEAR(cube.GetVolume(true), 1000.0, 1e-9);
    EXPECT_NEAR(cube.GetArea(), 600.0, 1e-9);
}

// Shows which call drops which figure. The first four reads fill the cache; the triangles are then
// changed behind the solid's back, so an old figure tells that the cache was used.
TEST(StlSolidStatistics, CachedUntilReset)
{
    CStlSolid cube;
    MakeBoxSolid(cube, 10, 10, 10);
    EXPECT_NEAR(cube.GetVolume(false), 1000.0, 1e-9);
    EXPECT_NEAR(cube.GetArea(), 600.0, 1e-9);
    EXPECT_EQ(cube.GetPointCount(), 8);
    EXPECT_EQ(cube.GetStatistics().edges, 18);
    // Moved without a reset: every figure is the cached one.
    for (C3DTriangle& t : cube.triangles.Triangles())
        for (C3DPoint& v : t.vertices)
            v.x *= 2;
    EXPECT_NEAR(cube.GetVolume(false), 1000.0, 1e-9);
    EXPECT_NEAR(cube.GetArea(), 600.0, 1e-9);
    // The volume and the area go with InvalidateCache; edges and points with Reset.
    // The first triangle lies in z = 0 and adds nothing to the volume.
    cube.triangles.erase(cube.triangles.begin());
    // The stretched box is 20 x 10 x 10, so its volume is 2000 and its area 1000. The erased half
    // of the bottom face takes 20 * 10 / 2 = 100 off the area.
    cube.InvalidateCache();
    EXPECT_NEAR(cube.GetVolume(false), 2000.0, 1e-9);
    EXPECT_NEAR(cube.GetArea(), 1000.0 - 100.0, 1e-9);
    // Still the answer for the closed cube, although a triangle is gone by now.
    EXPECT_EQ(cube.GetStatistics().open, 0);
    EXPECT_EQ(cube.GetPointCount(), 8);
    cube.Reset();
    // The erased triangle leaves its three sides with one triangle each. Its corners are still
    // used by other triangles, so the point count stays 8.
    EXPECT_EQ(cube.GetStatistics().open, 3);
    EXPECT_EQ(cube.GetPointCount(), 8);
}

TEST(StlSolidStatistics, FixtureBesideAdmeshAndPythonStl)
{
    for (const char* name : {"cube10.stl", "cube10_open.stl"}) {
        CStlFile file;
        ASSERT_TRUE(file.Read(Fixture(name))) << name;
        CStlSolid& solid = *file.solids[0];
        // Each outside program is asked only where it is installed; without it the rest of the
        // test still runs.
        if (HaveAdmesh()) {
            const std::string report = Admesh(Fixture(name));
            EXPECT_EQ(AdmeshFigure(report, "Number of facets"), static_cast<double>(solid.triangles.size())) << report;
            const double oneOpen = AdmeshFigure(report, "Facets with 1 disconnected edge");
            const double twoOpen = AdmeshFigure(report, "Facets with 2 disconnected edges");
            const double threeOpen = AdmeshFigure(report, "Facets with 3 disconnected edges");
            // admesh counts facets by how many of their sides are unmatched, so each group is
            // weighted by that number. An open edge belongs to a single facet, which makes the sum
            // equal to our count of open edges.
            EXPECT_EQ(oneOpen + 2 * twoOpen + 3 * threeOpen, solid.GetStatistics().open) << report;
        }
        if (HavePythonStl()) {
            int count = 0;
            double volume = 0;
            ASSERT_TRUE(PythonStlCountAndVolume(Fixture(name), count, volume)) << name;
            EXPECT_EQ(count, solid.triangles.GetSize()) << name;
            // The signed volume of an open mesh depends on the origin it is summed from, so two
            // programs need not agree on it.
            if (solid.GetStatistics().open == 0) {
                EXPECT_NEAR(solid.GetVolume(false), volume, 1e-6) << name;
            }
        }
    }
}

TEST(StlSolidStatistics, OpenScadFixturesBesideAdmeshAndPythonStl)
{
    // Counts the fixtures found, so that a folder without any ends as a skipped test and not as a
    // pass that checked nothing.
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(TestDataFolder() / "mesh")) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("openscad_"))
            continue;
        ++seen;
        CStlFile file;
        ASSERT_TRUE(file.Read(entry.path())) << name;
        ASSERT_EQ(file.solids.size(), 1u) << name;
        CStlSolid& solid = *file.solids[0];
        EXPECT_EQ(solid.GetStatistics().open, 0) << name;
        EXPECT_EQ(solid.GetStatistics().flipped, 0) << name;
        if (HaveAdmesh()) {
            EXPECT_EQ(AdmeshFigure(Admesh(entry.path()), "Number of facets"),
                      static_cast<double>(solid.triangles.size()))
                << name;
        }
        if (HavePythonStl()) {
            int count = 0;
            double volume = 0;
            ASSERT_TRUE(PythonStlCountAndVolume(entry.path(), count, volume)) << name;
            EXPECT_EQ(count, solid.triangles.GetSize()) << name;
            // python3-stl sums in floats: its figure agrees to its own rounding.
            EXPECT_NEAR(solid.GetVolume(false), volume, std::fabs(volume) * 1e-5) << name;
        }
    }
    if (seen == 0)
        GTEST_SKIP() << "no OpenSCAD fixture in tests/data/mesh";
}

TEST(StlSolidList, ExtentsOfAllSolids)
{
    CStlSolidArray solids;
    // With no solids the box must report itself empty instead of giving a box at the origin.
    const C3DBox none = solids.GetExtents();
    EXPECT_TRUE(none.IsEmpty());
    AddBox(solids.AddNewSolid()->triangles, 0, 0, 0, 10, 10, 10);
    // Neither box contains the other, so both have to count: -5 and 20 come from this one, the
    // upper x and z of 10 from the first.
    AddBox(solids.AddNewSolid()->triangles, -5, 2, 3, 1, 20, 4);
    const C3DBox box = solids.GetExtents();
    EXPECT_EQ(box.minX, -5.0);
    EXPECT_EQ(box.maxX, 10.0);
    EXPECT_EQ(box.minY, 0.0);
    EXPECT_EQ(box.maxY, 20.0);
    EXPECT_EQ(box.minZ, 0.0);
    EXPECT_EQ(box.maxZ, 10.0);
}

TEST(StlFileWriting, OneFilePerSolid)
{
    struct Case {
        const char* name;
        int solids;
        // The text to show when files get numbered; 0 writes them without a word.
        int message;
    } cases[] = {{"one solid keeps its name", 1, IDS_STL_NUMBERED_FILES},
                 {"three solids, told", 3, IDS_STL_NUMBERED_FILES},
                 {"two solids, silent", 2, 0}};
    for (const auto& c : cases) {
        TestReporter().messages.clear();
        // A folder per case, so that files left by one case cannot satisfy or spoil the checks of
        // another.
        const fs::path folder = TestHome() / ("out" + std::to_string(c.solids) + std::to_string(c.message));
        fs::create_directories(folder);
        CStlFile file;
        // Each box is 1 wider than the one before. The volumes 1000, 1100 and 1200 then show that
        // every solid went to the file with its own number.
        for (int i = 0; i < c.solids; ++i)
            AddBox(file.solids.AddNewSolid()->triangles, 0, 0, 0, 10.0 + i, 10, 10);
        const fs::path path = folder / "a.stl";
        ASSERT_TRUE(file.WriteBinaryPerSolid(path, c.message)) << c.name;
        // A single solid goes to the plain name, and nothing is told although a message id was
        // passed.
        if (c.solids == 1) {
            EXPECT_TRUE(fs::exists(path)) << c.name;
            EXPECT_FALSE(fs::exists(folder / "a#1.stl")) << c.name;
            EXPECT_TRUE(TestReporter().messages.empty()) << c.name;
            continue;
        }
        EXPECT_FALSE(fs::exists(path)) << c.name;
        for (int i = 0; i < c.solids; ++i) {
            const fs::path numbered = folder / ("a#" + std::to_string(i + 1) + ".stl");
            ASSERT_TRUE(fs::exists(numbered)) << c.name << " " << numbered;
            EXPECT_EQ(fs::file_size(numbered), 684u) << c.name;
            CStlFile back;
            ASSERT_TRUE(back.Read(numbered));
            EXPECT_NEAR(back.solids[0]->GetVolume(false), 1000.0 * (10 + i) / 10, 1e-3) << c.name;
        }
        // Numbering starts at 1 and must stop at the number of solids.
        EXPECT_FALSE(fs::exists(folder / ("a#" + std::to_string(c.solids + 1) + ".stl"))) << c.name;
        if (c.message) {
            ASSERT_EQ(TestReporter().messages.size(), 1u) << c.name;
            EXPECT_EQ(TestReporter().messages[0].id, IDS_STL_NUMBERED_FILES);
            EXPECT_EQ(TestReporter().messages[0].text,
                      "This operation produced 3 solids, the output files will be enumerated automatically adding "
                      "the number to the just specified file name:\n" +
                          path.string() + " ");
        } else {
            EXPECT_TRUE(TestReporter().messages.empty()) << c.name;
        }
    }
}

TEST(StlFileWriting, TwoCubeSolidsGiveTwoNumberedFiles)
{
    CStlFile file;
    AddBox(file.solids.AddNewSolid()->triangles, 0, 0, 0, 10, 10, 10);
    AddBox(file.solids.AddNewSolid()->triangles, 20, 0, 0, 30, 10, 10);
    ASSERT_TRUE(file.WriteBinaryPerSolid(TestHome() / "parts.stl", 0));
    for (const char* name : {"parts#1.stl", "parts#2.stl"}) {
        CStlFile back;
        ASSERT_TRUE(back.Read(TestHome() / name)) << name;
        EXPECT_EQ(back.solids[0]->triangles.size(), 12u) << name;
        // The solid read back takes its name from the file name without the extension, here
        // "parts#1" or "parts#2".
        EXPECT_EQ(back.solids[0]->name, fs::path(name).stem().string());
    }
}

TEST(StlFileWriting, UnwritableNumberedFileIsReportedAndTheRestWritten)
{
    CStlFile file;
    AddBox(file.solids.AddNewSolid()->triangles, 0, 0, 0, 10, 10, 10);
    AddBox(file.solids.AddNewSolid()->triangles, 20, 0, 0, 30, 10, 10);
    // A folder where the first file should go.
    fs::create_directories(TestHome() / "b#1.stl");
    // One failed file makes the whole call return false, yet the loop over the solids goes on to
    // the second.
    EXPECT_FALSE(file.WriteBinaryPerSolid(TestHome() / "b.stl", 0));
    EXPECT_TRUE(fs::exists(TestHome() / "b#2.stl"));
    EXPECT_EQ(TestReporter().messages.size(), 1u);
}

// Follows the numbers handed out by the list of open files, then the assignment of one file to
// another.
TEST(StlFileList, NumbersHistoriesAndAssignment)
{
    CStlFileArray files;
    CStlFile* first = files.AddNew();
    CStlFile* second = files.AddNew();
    EXPECT_EQ(first->fileNumber, 1);
    EXPECT_EQ(second->fileNumber, 2);
    ASSERT_TRUE(first->undoHistory);
    EXPECT_EQ(first->undoHistory->Depth(), 10);
    files.RemoveLast();
    EXPECT_EQ(files.size(), 1u);
    // The number 2 is not given out again while a file is left in the list. Only emptying it with
    // RemoveAll starts the count at 1, as checked next.
    EXPECT_EQ(files.AddNew()->fileNumber, 3);
    files.RemoveAll();
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(files.AddNew()->fileNumber, 1);
    files.RemoveAll();
    files.RemoveLast();  // nothing to remove
    EXPECT_TRUE(files.empty());

    // Assignment copies the solids only, and warns when the source has a history.
    CStlFile numbered(4);
    AddBox(numbered.solids.AddNewSolid()->triangles, 0, 0, 0, 1, 1, 1);
    numbered.solids[0]->name = "box";
    CStlFile plain;
    plain.name = "kept";
    plain = numbered;
    ASSERT_EQ(plain.solids.size(), 1u);
    EXPECT_EQ(plain.solids[0]->name, "box");
    EXPECT_EQ(plain.solids[0]->triangles.size(), 12u);
    // The target keeps its own name and number and gets no undo history from the source.
    EXPECT_EQ(plain.name, "kept");
    EXPECT_EQ(plain.fileNumber, 0);
    EXPECT_FALSE(plain.undoHistory);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text, kStlAssignHistoryText);
    TestReporter().messages.clear();
    CStlFile other;
    // The source has no history this time, so the solids are copied without a warning.
    other = plain;
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_EQ(other.solids.size(), 1u);
}

// Tests points against the cube from 0 to 10 on each axis, down to half a thousandth outside a
// face, and then with a hole in the surface.
TEST(StlPointInside, RaysAndBox)
{
    CStlSolid cube;
    MakeBoxSolid(cube, 10, 10, 10);
    struct Case {
        const char* name;
        C3DPoint p;
        bool inside;
    } cases[] = {
        // Every ray from the centre meets a face on its diagonal: each is cast again turned.
        {"the centre", {5, 5, 5}, true},
        {"off the centre", {3, 4, 6}, true},
        {"near a corner", {0.01, 9.99, 0.01}, true},
        {"1 outside the box", {11, 5, 5}, false},
        {"0.0005 outside the box", {10.0005, 5, 5}, false},
        {"beside the cube", {5, -3, 5}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cube.IsPointInside(c.p), c.inside) << c.name;
    // The top triangle the third ray leaves through taken away: two rays still vote inside.
    cube.triangles.erase(cube.triangles.begin() + 3);
    // The triangles were changed directly, so the solid has to forget what it derived from them.
    cube.Reset();
    EXPECT_TRUE(cube.IsPointInside({3, 4, 6}));
}

TEST(MeshRepair, OpenEdgesOfACubeWithoutAFace)
{
    CStlSolid cube;
    MakeBoxSolid(cube, 10, 10, 10);
    cube.triangles.erase(cube.triangles.begin(), cube.triangles.begin() + 2);  // the bottom
    C3DEdgeMap map;
    map.Build(cube.triangles, 0);
    // The two lists run in parallel: starts[i] and ends[i] are the two ends of one open edge.
    C3DPointArray starts, ends;
    map.CollectOpenEdges(starts, ends);
    ASSERT_EQ(starts.GetSize(), 4);
    ASSERT_EQ(ends.GetSize(), 4);
    // Edges of length 10 in the plane z = 0 are the sides of the missing square. Its diagonal,
    // 14.14 long, went with both of its triangles and must not appear.
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(starts[i]->z, 0.0);
        EXPECT_EQ(ends[i]->z, 0.0);
        EXPECT_NEAR(starts[i]->Distance(*ends[i]), 10.0, 1e-12);
    }
    // The same map serves the check and the repair pass below, as the triangles have not changed
    // since it was built.
    const CMeshEdgeCheck check = CheckMeshEdges(map);
    EXPECT_EQ(check.open, 4);
    EXPECT_FALSE(check.Passed());
    // One pass fills the square with two triangles.
    EXPECT_TRUE(CloseHolesPass(cube.triangles, map));
    EXPECT_EQ(cube.triangles.size(), 12u);
    cube.Reset();
    EXPECT_NEAR(cube.GetVolume(false), 1000.0, 1e-9);
}

TEST(MeshRepair, CloseHolesCases)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*spoil)(C3DTriangleArray&);
        std::size_t triangles;
    } cases[] = {
        {"missing face", [](C3DTriangleArray& t) { t.erase(t.begin() + 4, t.begin() + 6); }, 12},
        {"missing triangle", [](C3DTriangleArray& t) { t.erase(t.begin() + 7); }, 12},
        {"reversed triangle", [](C3DTriangleArray& t) { std::swap(t[9]->vertices[1], t[9]->vertices[2]); }, 12},
        {"reversed triangle and missing face",
         [](C3DTriangleArray& t) {
             // Turned first: after the erase, index 9 would be a different triangle.
             std::swap(t[9]->vertices[1], t[9]->vertices[2]);
             t.erase(t.begin(), t.begin() + 2);
         },
         12},
        {"already closed", [](C3DTriangleArray&) {}, 12},
    };
    for (const auto& c : cases) {
        CStlSolid cube;
        MakeBoxSolid(cube, 10, 10, 10);
        c.spoil(cube.triangles);
        cube.Reset();
        EXPECT_TRUE(CloseHoles(cube.triangles)) << c.name;
        // CloseHoles works on the triangle array and not through the solid, so the solid must be
        // reset again before it is measured.
        cube.Reset();
        EXPECT_EQ(cube.triangles.size(), c.triangles) << c.name;
        // The sign matters here. A lone reversed triangle has to be turned back to match the other
        // eleven; turning those instead would give -1000.
        EXPECT_NEAR(cube.GetVolume(false), 1000.0, 1e-9) << c.name;
        const CStlEdgeStatistics s = cube.GetStatistics();
        EXPECT_EQ(s.edges, 18) << c.name;
        EXPECT_EQ(s.open + s.flipped + s.overused, 0) << c.name;
    }
}

// A repair that cannot tell which triangles belong together at an edge must answer false.
TEST(MeshRepair, CrowdedEdgesAreNotRepaired)
{
    // A fin on an edge of the cube: that edge has three triangles.
    CStlSolid cube;
    MakeBoxSolid(cube, 10, 10, 10);
    // Copied by value, so its corners stay usable while the array grows.
    const C3DTriangle first = *cube.triangles[0];
    cube.triangles.AddTriangle(first.vertices[0], first.vertices[1], C3DPoint(5, -5, -5));
    // The same three corners in the opposite order, so the fin has a front and a back along that
    // edge.
    cube.triangles.AddTriangle(first.vertices[1], first.vertices[0], C3DPoint(5, -5, -5));
    EXPECT_FALSE(CloseHoles(cube.triangles));
}

TEST(TriangleArrayRecord, RoundTripRefusalsAndRounding)
{
    C3DTriangleArray triangles;
    AddBox(triangles, 0, 0, 0, 1.234, 1.236, 1);
    CMioMemFile file;
    ASSERT_TRUE(triangles.Write(&file));
    // The version text takes 9 bytes, the count 4 and each triangle 72, which is nine doubles: 877
    // bytes together.
    EXPECT_EQ(file.GetLength(), 9u + 4u + 12u * 72u);
    CMioMemFile in(file.Detach(), 0);
    C3DTriangleArray back;
    ASSERT_TRUE(back.Read(&in));
    ASSERT_EQ(back.size(), 12u);
    EXPECT_EQ(back[5]->vertices[1].x, triangles[5]->vertices[1].x);
    back.RoundCoordinates(2);
    C3DBox box;
    // The box must be measured anew from the rounded corners, where 1.234 has become 1.23 and
    // 1.236 has become 1.24.
    back.ResetCaches();
    back.GetExtents(box);
    EXPECT_NEAR(box.maxX, 1.23, 1e-12);
    EXPECT_NEAR(box.maxY, 1.24, 1e-12);

    // Builds a record whose stated count need not match the triangles that follow, which is how
    // the refused cases below are made.
    const auto record = [](const std::string& version, int32_t count, int triangleCount) {
        CMioMemFile f;
        WriteStringToMemFile(f, version);
        f.WriteInt32(count);
        for (int i = 0; i < triangleCount * 9; ++i)
            f.WriteDouble(i);
        return f.Detach();
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Whether the user is told: a newer version gives a message, a damaged record only the
        // answer false.
        bool message;
    } cases[] = {{"newer version", record("v1.01", 1, 1), true},
                 {"negative count", record("v1.00", -3, 1), false},
                 {"count beyond the bytes", record("v1.00", 2, 1), false},
                 {"huge count", record("v1.00", 0x7FFFFFFF, 1), false}};
    for (auto& c : cases) {
        TestReporter().messages.clear();
        CMioMemFile f(c.bytes, 0);
        EXPECT_FALSE(back.Read(&f)) << c.name;
        // A refused read leaves the array as it was, with the 12 triangles read before the loop.
        EXPECT_EQ(back.size(), 12u) << c.name;
        EXPECT_EQ(TestReporter().messages.size(), c.message ? 1u : 0u) << c.name;
    }
}

// Spoils one thing per input and looks for the reason the reader gives. Positions follow the
// binary layout: the count at byte 80, records from byte 84.
TEST(StlReading, RefusedInputsAndTheirReasons)
{
    const std::string cube = CubeBytes();
    std::string count1000 = cube;
    PutU32(count1000, 80, 1000);
    std::string countHuge = cube;
    PutU32(countHuge, 80, 0x7FFFFFFF);
    std::string nan = cube;
    // Record 3 is the fourth triangle. Past its 12 bytes of normal, 4 more lead to the y of the
    // first corner, at byte 250.
    PutU32(nan, 84 + 50 * 3 + 12 + 4, std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN()));
    std::string infinite = cube;
    // The z of the last corner of the last triangle, at byte 678, so a check that stops one number
    // early would miss it.
    PutU32(infinite, 84 + 50 * 11 + 12 + 32, std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity()));
    const std::string missingVertex = ReadBytes(Fixture("facet_missing_vertex.stl"));
    std::string textNan = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex nan 0 0\nvertex 0 1 0\n"
                          "endloop\nendfacet\nendsolid t\n";
    // 4e38 fits a double but not a float, whose largest value is about 3.4e38. The number is
    // therefore parsed and refused only for its range.
    std::string textHuge = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 4e38 0\n"
                           "endloop\nendfacet\nendsolid t\n";
    // 1e400 is beyond even a double, so it counts as no finite number and gets the other reason.
    std::string textBeyondDoubles = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1e400 0 0\n"
                                    "vertex 0 1 0\nendloop\nendfacet\nendsolid t\n";
    struct Case {
        const char* name;
        std::string bytes;
        // Only a part of the full reason, since a failed text read may go on to report the binary
        // attempt as well.
        const char* reason;
    } cases[] = {
        {"683 of the cube's bytes", cube.substr(0, 683), "the triangle count 12 needs 600 bytes, 599 are left"},
        {"count 1000 in 684 bytes", count1000, "the triangle count 1000 needs 50000 bytes, 600 are left"},
        {"count 0x7FFFFFFF", countHuge, "the triangle count 2147483647 needs 107374182350 bytes"},
        {"a NaN coordinate", nan, "triangle 4 has a coordinate that is not a finite number"},
        {"an infinite coordinate", infinite, "triangle 12 has a coordinate that is not a finite number"},
        {"a facet missing a vertex", missingVertex,
         "as text, line 13: a facet needs three \"vertex\" lines; as binary"},
        {"a text NaN", textNan, "as text, line 5: a vertex needs three finite numbers"},
        {"a text coordinate beyond doubles", textBeyondDoubles, "as text, line 5: a vertex needs three finite numbers"},
        {"a text coordinate beyond floats", textHuge,
         "as text, line 6: a vertex coordinate lies beyond the range of an STL file's numbers"},
        {"shorter than a header", std::string(50, ' '), "shorter than the 84 bytes"},
    };
    for (const auto& c : cases) {
        TestReporter().messages.clear();
        const fs::path path = TestHome() / "bad.stl";
        WriteBytes(path, c.bytes);
        CStlFile file;
        // A solid is put in beforehand to show that a failed read also empties the list.
        AddBox(file.solids.AddNewSolid()->triangles, 0, 0, 0, 1, 1, 1);
        EXPECT_FALSE(file.Read(path)) << c.name;
        EXPECT_TRUE(file.solids.empty()) << c.name;
        EXPECT_NE(file.ReadFailure().find(c.reason), std::string::npos) << c.name << ": " << file.ReadFailure();
        // One message per failed read, even where the input was tried both as text and as binary.
        EXPECT_EQ(TestReporter().messages.size(), 1u) << c.name;
    }
    // The binary retry of the text file fails on its size.
    CStlFile file;
    EXPECT_FALSE(file.Read(Fixture("facet_missing_vertex.stl")));
    EXPECT_NE(file.ReadFailure().find("as binary, the triangle count"), std::string::npos) << file.ReadFailure();
    // A success clears the reason.
    EXPECT_TRUE(file.Read(Fixture("cube10.stl")));
    EXPECT_TRUE(file.ReadFailure().empty());
    // A coordinate below the smallest double reads as zero.
    CStlFile tiny;
    // Too small a number is accepted as 0, unlike the too large 1e400 above.
    ASSERT_TRUE(tiny.ReadBytes("solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 1e-400 0\n"
                               "vertex 0 1 0\nendloop\nendfacet\nendsolid t\n",
                               "tiny", "tiny.stl"));
    ASSERT_EQ(tiny.solids.size(), 1u);
    EXPECT_EQ(tiny.solids[0]->triangles[0]->vertices[1].y, 0.0);
}

TEST(StlReading, FirstPartOnlyAsksNothing)
{
    // Two count-and-records blocks after one header.
    CStlSolid a, b;
    MakeBoxSolid(a, 1, 1, 1);
    MakeBoxSolid(b, 2, 2, 2);
    // The blocks are appended to this header, each a count and 12 records, which makes 80 + 2 *
    // 604 = 1288 bytes.
    std::string bytes(80, ' ');
    a.WriteBinary(bytes);
    b.WriteBinary(bytes);
    for (bool firstOnly : {true, false}) {
        TestReporter().messages.clear();
        // The reply the reporter gives when the reader asks about the second block.
        TestReporter().answer = true;
        CStlFile file;
        file.firstPartOnly = firstOnly;
        ASSERT_TRUE(file.ReadBytes(bytes, "two", "two.stl"));
        ASSERT_EQ(file.solids.size(), 1u);
        // With firstPartOnly set, reading ends after the first 12 triangles without a question.
        // Otherwise one question is asked and, on yes, both blocks land in the same solid.
        EXPECT_EQ(file.solids[0]->triangles.size(), firstOnly ? 12u : 24u);
        EXPECT_EQ(TestReporter().messages.size(), firstOnly ? 0u : 1u);
    }
}
