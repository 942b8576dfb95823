// STL files and solids: the binary layout we write, what admesh and
// python3-stl make of it, text files with their keywords, files of several
// parts, and bad input that must give the file message and no solid.

#include "OutsideMeshReaders.h"
#include "MeshFixtures.h"

#include "mesh/C3DEdgeMap.h"
#include "mesh/CStlFile.h"

#include "core/geometry/3d/CTransform3D.h"
#include "core/settings/FileException.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <sstream>

using mesh_test::AdmeshFigure;
using mesh_test::HaveAdmesh;
using mesh_test::HavePythonStl;

namespace {

using mesh_test::MakeBoxSolid;

// A failed write is recorded with EXPECT_TRUE, which does not stop the test, and the path is
// returned all the same. A write failure therefore also shows up in whatever the caller does with
// the file.
std::filesystem::path Written(const CStlFile& file, const std::string& name)
{
    const std::filesystem::path path = TestHome() / name;
    EXPECT_TRUE(file.WriteBinary(path));
    return path;
}

// The text with every LF made a CR.
std::string WithCrLineEnds(std::string text)
{
    // The text was taken by value, so changing it in place leaves the caller's string alone.
    for (char& c : text)
        if (c == '\n')
            c = '\r';
    return text;
}

// Runs admesh through the shell and returns its output, with the error stream merged in so that a
// failing check can print all of it. The options go in unquoted, so one string may hold several
// arguments; the path is quoted, so spaces in it do no harm.
std::string Admesh(const std::filesystem::path& path, const std::string& options = "")
{
    return CommandOutput("admesh " + options + " '" + path.string() + "' 2>&1");
}

// Builds a text solid from the box fixture: twelve facets between a name line and an end line. The
// normals are written as 0 0 0, so the cases that use it depend on the corners alone.
std::string TextCube(const std::string& name, const std::string& endLine = "endsolid")
{
    CStlSolid cube;
    MakeBoxSolid(cube, 1, 1, 1);
    std::ostringstream out;
    out << "solid " << name << "\n";
    for (const auto& t : cube.triangles) {
        out << "  facet normal 0 0 0\n    outer loop\n";
        for (const C3DPoint& v : t->vertices)
            out << "      vertex " << v.x << ' ' << v.y << ' ' << v.z << "\n";
        out << "    endloop\n  endfacet\n";
    }
    out << endLine << " " << name << "\n";
    return out.str();
}

// One complete facet without its solid and endsolid lines, so that each case can put its own lines
// around it, repeat it or leave the end off.
const std::string kFacet =
    "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";

}  // namespace

TEST(StlFile, CubeWritesHeaderCountAndRecords)
{
    CStlFile file;
    MakeBoxSolid(*file.solids.AddNewSolid(), 10, 20, 30);
    const std::string bytes = ReadBytes(Written(file, "cube.stl"));
    // 80 header bytes, 4 count bytes and 12 records of 50 bytes: 80 + 4 + 600 = 684.
    ASSERT_EQ(bytes.size(), 684u);
    EXPECT_EQ(bytes.substr(0, 80), std::string(80, ' '));
    // The count 12 as four bytes, lowest first. The length must be passed, because a plain literal
    // would end at its first zero byte.
    EXPECT_EQ(bytes.substr(80, 4), std::string("\x0c\0\0\0", 4));
    // First record: the unit normal, then the corners as floats, then a zero attribute.
    float f[12];
    // Twelve floats take 48 bytes: three for the normal, so f[2] is its z, and nine for the
    // corners. The two attribute bytes follow at 84 + 48 = 132.
    std::memcpy(f, bytes.data() + 84, sizeof f);
    EXPECT_EQ(f[2], -1.0f);  // the bottom faces down
    EXPECT_EQ(bytes.substr(84 + 48, 2), std::string(2, '\0'));

    CStlFile back;
    ASSERT_TRUE(back.Read(TestHome() / "cube.stl"));
    ASSERT_EQ(back.solids.size(), 1u);
    // The header is all blanks, so the name comes from the file name without its extension.
    EXPECT_EQ(back.solids[0]->name, "cube");
    EXPECT_EQ(back.solids[0]->triangles.size(), 12u);
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(StlFile, SolidBodyAloneReadsBackAsFloats)
{
    CStlSolid solid;
    MakeBoxSolid(solid, 10, 20, 30);
    CTransform3D turn;
    // The turn gives coordinates that a float cannot hold exactly. With the box's whole numbers
    // the rounding checked below would go unseen.
    turn.RotateZ(0.3, 0);
    solid.Transform(turn);
    const std::filesystem::path path = TestHome() / "Solid.sstl";
    ASSERT_TRUE(solid.WriteSolidFile(path));
    // The solid body has no 80-byte header: 4 count bytes and 12 * 50 record bytes make 604.
    EXPECT_EQ(std::filesystem::file_size(path), 604u);
    CStlSolid back;
    ASSERT_TRUE(back.ReadSolidFile(path));
    ASSERT_EQ(back.triangles.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i)
        for (int k = 0; k < 3; ++k) {
            const C3DPoint& a = solid.triangles[i]->vertices[k];
            const C3DPoint& b = back.triangles[i]->vertices[k];
            // The file holds floats, so what comes back is the double rounded to float and widened
            // again, compared exactly and not within a tolerance.
            EXPECT_EQ(b.x, static_cast<double>(static_cast<float>(a.x)));
            EXPECT_EQ(b.z, static_cast<double>(static_cast<float>(a.z)));
        }
}

TEST(StlFile, AdmeshReadsOurCubeClosed)
{
    if (!HaveAdmesh())
        GTEST_SKIP() << "admesh is not installed";
    CStlFile file;
    MakeBoxSolid(*file.solids.AddNewSolid(), 10, 20, 30);
    // With --exact admesh matches edges without its usual repairs, so the figures describe the
    // file as written. A mended mesh could hide an open edge.
    const std::string report = Admesh(Written(file, "cube.stl"), "--exact");
    EXPECT_EQ(AdmeshFigure(report, "Number of facets"), 12) << report;
    EXPECT_EQ(AdmeshFigure(report, "Total disconnected facets"), 0) << report;
    EXPECT_EQ(AdmeshFigure(report, "Backwards edges"), 0) << report;
}

TEST(StlFile, OpenEdgesMatchAdmeshsDisconnectedEdges)
{
    if (!HaveAdmesh())
        GTEST_SKIP() << "admesh is not installed";
    CStlFile file;
    CStlSolid& solid = *file.solids.AddNewSolid();
    MakeBoxSolid(solid, 10, 20, 30);
    // Taking one triangle out of the closed box leaves its three edges with one neighbour each,
    // hence three open edges.
    solid.triangles.erase(solid.triangles.begin() + 4);
    solid.Reset();
    const CStlEdgeStatistics s = solid.GetStatistics();
    EXPECT_EQ(s.open, 3);
    const std::string report = Admesh(Written(file, "open.stl"), "--exact");
    const int oneOpen = AdmeshFigure(report, "Facets with 1 disconnected edge");
    const int twoOpen = AdmeshFigure(report, "Facets with 2 disconnected edges");
    const int threeOpen = AdmeshFigure(report, "Facets with 3 disconnected edges");
    // admesh counts facets and we count edges, so each facet figure is weighted by its open edges.
    // Here the three neighbours of the removed triangle miss one edge each: 3 + 2 * 0 + 3 * 0 = 3.
    EXPECT_EQ(oneOpen + 2 * twoOpen + 3 * threeOpen, s.open) << report;
}

TEST(StlFile, PythonStlReadsTheSameVertices)
{
    if (!HavePythonStl())
        GTEST_SKIP() << "python3-stl is not installed";
    CStlFile file;
    CStlSolid& solid = *file.solids.AddNewSolid();
    MakeBoxSolid(solid, 10, 20, 30);
    const std::filesystem::path path = Written(file, "cube.stl");
    // The script prints the facet count, then the coordinates by facet, corner and axis, then the
    // volume; the reads below must keep this order. Warnings and errors are kept out of the output
    // because they would upset the parsing. The %g format gives six digits, enough for an exact
    // comparison of these small whole numbers.
    const std::string out = CommandOutput(
        "/usr/bin/python3 -W ignore -c \"import sys; from stl import mesh; m = mesh.Mesh.from_file(sys.argv[1]); "
        "print(len(m.vectors)); print(' '.join('%g' % v for v in m.vectors.flatten())); "
        "print('%g' % m.get_mass_properties()[0])\" '" +
        path.string() + "' 2>/dev/null");
    std::istringstream in(out);
    int count = 0;
    ASSERT_TRUE(in >> count) << out;
    EXPECT_EQ(count, 12);
    for (const auto& t : solid.triangles)
        for (const C3DPoint& v : t->vertices) {
            double x = 0, y = 0, z = 0;
            ASSERT_TRUE(in >> x >> y >> z);
            EXPECT_EQ(x, v.x);
            EXPECT_EQ(y, v.y);
            EXPECT_EQ(z, v.z);
        }
    double volume = 0;
    ASSERT_TRUE(in >> volume);
    // 10 * 20 * 30 = 6000. The volume is signed, so triangles facing inward would give -6000.
    EXPECT_NEAR(volume, 6000.0, 1e-3);  // closed and facing outward
}

TEST(StlFile, AdmeshAsciiCubeReadsBack)
{
    if (!HaveAdmesh())
        GTEST_SKIP() << "admesh is not installed";
    CStlFile file;
    MakeBoxSolid(*file.solids.AddNewSolid(), 10, 20, 30);
    const std::filesystem::path ascii = TestHome() / "ascii.stl";
    // The report is not looked at; whether admesh wrote the text file shows in the check of its
    // first six characters.
    Admesh(Written(file, "cube.stl"), "-a '" + ascii.string() + "'");
    ASSERT_EQ(ReadBytes(ascii).substr(0, 6), "solid ");
    CStlFile back;
    ASSERT_TRUE(back.Read(ascii));
    ASSERT_EQ(back.solids.size(), 1u);
    EXPECT_EQ(back.solids[0]->triangles.size(), 12u);
    const CStlEdgeStatistics s = back.solids[0]->GetStatistics();
    // Twelve triangles have 36 sides and each edge is shared by two, which gives 18: the box's 12
    // edges and one diagonal on each of its 6 faces.
    EXPECT_EQ(s.edges, 18);
    EXPECT_EQ(s.open + s.flipped + s.overused, 0);
}

TEST(StlFile, SeveralSolidsWriteOneBodyThatAdmeshReadsWhole)
{
    CStlFile file;
    MakeBoxSolid(*file.solids.AddNewSolid(), 1, 1, 1);
    CStlSolid& second = *file.solids.AddNewSolid();
    mesh_test::AddBox(second.triangles, 5, 5, 5, 6, 6, 6);
    const std::filesystem::path path = Written(file, "two.stl");
    // Both boxes go under one header and one count: 84 + 24 * 50 = 1284 bytes. The border between
    // the solids is not kept, so reading back gives a single solid of 24 triangles.
    EXPECT_EQ(std::filesystem::file_size(path), 84u + 24 * 50);
    CStlFile back;
    ASSERT_TRUE(back.Read(path));
    ASSERT_EQ(back.solids.size(), 1u);
    EXPECT_EQ(back.solids[0]->triangles.size(), 24u);
    EXPECT_TRUE(TestReporter().messages.empty());  // one body: no question
    // The skip stands after our own checks, so that those still run where admesh is missing.
    if (!HaveAdmesh())
        GTEST_SKIP() << "admesh is not installed";
    const std::string report = Admesh(path, "--exact");
    EXPECT_EQ(AdmeshFigure(report, "Number of facets"), 24) << report;
    EXPECT_EQ(AdmeshFigure(report, "Total disconnected facets"), 0) << report;
}

TEST(StlFile, FurtherPartsWithOrWithoutHeader)
{
    CStlSolid a, b;
    MakeBoxSolid(a, 1, 1, 1);
    MakeBoxSolid(b, 2, 2, 2);
    // The string form of WriteBinary appends the count and records to what is there. So first is a
    // whole file of 684 bytes, while bare is the 604 bytes of a part that begins with its count.
    std::string first(80, 'h');
    a.WriteBinary(first);
    std::string bare;
    b.WriteBinary(bare);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<bool> answers;
        std::size_t triangles;
        std::size_t questions;
    };
    // The question comes from six spare bytes on; five pass in silence. Six zero bytes add no
    // triangles even after a yes, since a count read from them is zero. A header of x bytes taken
    // for a count would mean 2021161080 records, far more than the file holds. One yes covers all
    // later parts, so three parts give 36 triangles and one question.
    const Case cases[] = {
        {"second part bare, yes", first + bare, {true}, 24, 1},
        {"second part with a header, yes", first + std::string(80, 'x') + bare, {true}, 24, 1},
        {"three parts, asked once", first + bare + bare, {true}, 36, 1},
        {"second part, no", first + bare, {false}, 12, 1},
        {"six spare bytes, no", first + std::string(6, '\0'), {false}, 12, 1},
        {"six spare bytes, yes", first + std::string(6, '\0'), {true}, 12, 1},
        {"five spare bytes", first + std::string(5, '\0'), {}, 12, 0},
        {"exact", first, {}, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestReporter().messages.clear();
        // The answers are laid ready before the read, which asks its question while it runs. The
        // messages are cleared as well, so the counts below belong to this case alone.
        TestReporter().answers = c.answers;
        CStlFile file;
        ASSERT_TRUE(file.ReadBytes(c.bytes, "parts", "parts.stl"));
        ASSERT_EQ(file.solids.size(), 1u);
        EXPECT_EQ(file.solids[0]->name, "parts");
        EXPECT_EQ(file.solids[0]->triangles.size(), c.triangles);
        std::size_t questions = 0;
        for (const ReportedMessage& m : TestReporter().messages)
            questions += m.question && m.id == IDS_STL_MULTIPLE_PARTS;
        EXPECT_EQ(questions, c.questions);
        // The total equals the number of questions, so no other message came with them.
        EXPECT_EQ(TestReporter().messages.size(), c.questions);
    }
}

TEST(StlFile, TextSolidsAndTheirKeywords)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> solids;
        std::vector<std::size_t> triangles;
    };
    // Once a block is complete, a later one that is cut off is dropped without a message. Keywords
    // inside a facet may be in capitals, but ENDSOLID does not end a block: solid a runs on to
    // "endsolid b" and holds both facets. Runs of blanks in a name shrink to one, unknown lines
    // between keywords are skipped, and numbers such as +1 and 1e0 are accepted.
    const Case cases[] = {
        {"two blocks and a third cut off",
         TextCube("one") + TextCube("two") + "solid three\n" + kFacet,
         {"one", "two"},
         {12, 12}},
        {"capitals and tabs",
         "solid\tShouty  part\r\nFACET NORMAL 0 0 1\r\n\tOUTER LOOP\r\nVERTEX 0 0 0\r\nVERTEX 1 0 0\r\n"
         "VERTEX 0 1 0\r\nENDLOOP\r\nENDFACET\r\nendsolid\r\n",
         {"Shouty part"},
         {1}},
        {"an end line in capitals runs into the next block",
         "solid a\n" + kFacet + "ENDSOLID a\nsolid b\n" + kFacet + "endsolid b\n",
         {"a"},
         {2}},
        {"extra lines between keywords",
         "solid c\n" + std::string("color 1 0 0\n") +
             "facet normal 0 0 1\n; note\n"
             "outer loop\nvertex 0 0 0\nvertex +1 0 0\nvertex 0 1e0 0\nendloop\nendfacet\nendsolid\n",
         {"c"},
         {1}},
        {"CR line ends", "solid d\r" + WithCrLineEnds(kFacet) + "endsolid\r", {"d"}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStlFile file;
        // The title passed in differs from the names expected, which come from the solid lines.
        ASSERT_TRUE(file.ReadBytes(c.text, "title", "t.stl"));
        ASSERT_EQ(file.solids.size(), c.solids.size());
        for (std::size_t i = 0; i < c.solids.size(); ++i) {
            EXPECT_EQ(file.solids[i]->name, c.solids[i]);
            EXPECT_EQ(file.solids[i]->triangles.size(), c.triangles[i]);
        }
        EXPECT_TRUE(TestReporter().messages.empty());
    }
}

TEST(StlFile, BinaryFileBeginningWithSolidIsReadAsBinary)
{
    CStlSolid cube;
    MakeBoxSolid(cube, 3, 3, 3);
    std::string plain(80, ' ');
    cube.WriteBinary(plain);
    std::string named = plain;
    // Eleven characters replace eleven, so the header stays 80 bytes long and the count stays at
    // offset 80.
    named.replace(0, 11, "solid cube ");
    CStlFile a, b;
    ASSERT_TRUE(a.ReadBytes(plain, "x", "x.stl"));
    ASSERT_TRUE(b.ReadBytes(named, "x", "x.stl"));
    ASSERT_EQ(b.solids.size(), 1u);
    ASSERT_EQ(b.solids[0]->triangles.size(), a.solids[0]->triangles.size());
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(b.solids[0]->triangles[i]->vertices[2].z, a.solids[0]->triangles[i]->vertices[2].z);
}

TEST(StlFile, BadInputGivesTheFileMessageAndNoSolid)
{
    CStlSolid cube;
    MakeBoxSolid(cube, 3, 3, 3);
    std::string good(80, ' ');
    cube.WriteBinary(good);
    std::string huge(80, ' ');
    // A count of 4294967295 with twelve real records behind it. Its size in bytes, 50 times as
    // much, does not fit in 32 bits, so the check against the file's length must not wrap round.
    huge += std::string("\xff\xff\xff\xff", 4) + good.substr(84);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases stop at different depths: in the header, two bytes into the count (80 + 2), one
    // byte short of the last record, and inside the text. Two whole facets without endsolid still
    // give nothing, unlike a cut block that follows complete ones.
    const Case cases[] = {
        {"empty", ""},
        {"shorter than a header", std::string(50, ' ')},
        {"header without a count", std::string(82, ' ')},
        {"truncated records", good.substr(0, good.size() - 1)},
        {"count beyond the file", huge},
        {"text cut before endsolid", "solid cut\n" + kFacet + kFacet},
        {"text with bad numbers", "solid bad\nfacet normal 0 0 1\nouter loop\nvertex 0 0 zero\nvertex 1 0 0\n"
                                  "vertex 0 1 0\nendloop\nendfacet\nendsolid\n"},
        {"text with two numbers", "solid bad\nfacet normal 0 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                  "vertex 0 1 0\nendloop\nendfacet\nendsolid\n"},
        {"just the word solid", "solid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestReporter().messages.clear();
        CStlFile file;
        MakeBoxSolid(*file.solids.AddNewSolid(), 1, 1, 1);  // what a read replaces
        EXPECT_FALSE(file.ReadBytes(c.bytes, "bad", "bad.stl"));
        EXPECT_TRUE(file.solids.empty());
        // Exactly one message for each failure, and the same "End of file" text whether the bytes
        // ran out or a number could not be read.
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, IDS_FILE_FAILURE_ON);
        EXPECT_NE(TestReporter().messages[0].text.find("bad.stl"), std::string::npos);
        EXPECT_NE(TestReporter().messages[0].text.find("End of file"), std::string::npos);
    }
}

TEST(StlFile, MissingFileAndUnwritableFolder)
{
    CStlFile file;
    EXPECT_FALSE(file.Read(TestHome() / "missing.stl"));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_NE(TestReporter().messages[0].text.find("File not found"), std::string::npos);
    MakeBoxSolid(*file.solids.AddNewSolid(), 1, 1, 1);
    // The folders do not exist and writing does not make them. Read and WriteBinary report their
    // own failures, so the count goes from one to two.
    EXPECT_FALSE(file.WriteBinary(TestHome() / "no" / "such" / "folder.stl"));
    EXPECT_EQ(TestReporter().messages.size(), 2u);
}

TEST(StlSolid, MirrorTwiceRestoresAndStatisticsStay)
{
    CStlSolid solid;
    MakeBoxSolid(solid, 2, 3, 4);
    // Copies of the points, since mirroring changes the solid's own corners.
    std::vector<C3DPoint> before;
    for (const auto& t : solid.triangles)
        for (const C3DPoint& v : t->vertices)
            before.push_back(v);
    const CStlEdgeStatistics s = solid.GetStatistics();
    EXPECT_EQ(s.edges, 18);
    solid.MirrorZ(true);
    // The box reaches from z 0 to 4, so its mirror image reaches from -4 to 0.
    EXPECT_DOUBLE_EQ(solid.GetExtents().minZ, -4);
    // A mirrored and swapped mesh still faces outward.
    C3DEdgeMap map;
    map.Build(solid.triangles, 0);
    int32_t open = 0, flipped = 0, crowded = 0;
    EXPECT_EQ(map.CheckClosed(open, flipped, crowded), 1);
    // The second mirroring must undo the swap of corners as well as the sign of z. The loop
    // compares corner by corner in the stored order, so a swap left over would show.
    solid.MirrorZ(true);
    std::size_t i = 0;
    for (const auto& t : solid.triangles)
        for (const C3DPoint& v : t->vertices) {
            EXPECT_EQ(v.x, before[i].x);
            EXPECT_EQ(v.z, before[i].z);
            ++i;
        }
    EXPECT_EQ(solid.GetStatistics().edges, 18);
}

TEST(StlSolidArray, CopiesKeepNamesAndTriangles)
{
    CStlSolidArray a;
    CStlSolid* s = a.AddNewSolid();
    s->name = "part";
    MakeBoxSolid(*s, 1, 1, 1);
    CStlSolidArray b;
    // A solid already in the target, to show that copying replaces the contents: the size
    // afterwards is 1, not 2.
    b.AddNewSolid();
    b.CopyFrom(a);
    ASSERT_EQ(b.GetSize(), 1);
    EXPECT_EQ(b[0]->name, "part");
    EXPECT_EQ(b[0]->triangles.size(), 12u);
    // Different addresses show that the triangles themselves were copied, so a change to one array
    // does not reach the other.
    EXPECT_NE(b[0]->triangles[0].get(), a[0]->triangles[0].get());
}
