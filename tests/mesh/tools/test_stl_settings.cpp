// The STL tools' settings and their unit-aware reading and writing, and the
// solid information texts, without windows: the unit question is scripted and
// the settings live in the test's own OMBRIX_HOME.

#include "ToolFixtures.h"

#include "mesh/tools/StlSolidInfo.h"
#include "mesh/tools/StlToolTexts.h"

#include <sys/stat.h>

using namespace tools_test;

namespace {

// Corners in the order min x, y, z, then max x, y, z, so a size along x is entry 3 minus entry 0,
// and along z entry 5 minus entry 2.
const std::array<double, 6> kCube10 = {0, 0, 0, 10, 10, 10};

C3DBox ExtentsOf(CStlFile& file)
{
    return file.solids.GetExtents();
}

// Counts one id over the whole reporter list, so the result covers what was reported since the
// last clear. Other messages from the same action do not disturb it.
int CountMessages(int id)
{
    int n = 0;
    for (const ReportedMessage& m : TestReporter().messages)
        n += m.id == id ? 1 : 0;
    return n;
}

class StlSettings : public ToolTest {};
class SolidInfo : public ToolTest {};

}  // namespace

TEST_F(StlSettings, DefaultsAndStoredTolerance)
{
    // The constructor reads the stored settings, so this object must be made before the first
    // Store below to show the built-in values.
    CStlSettings defaults;
    EXPECT_DOUBLE_EQ(defaults.tolerance, 0.1);
    EXPECT_EQ(defaults.inputUnitType, 1);
    EXPECT_DOUBLE_EQ(defaults.inputUnitSize, 20.0);
    EXPECT_EQ(defaults.outputUnitType, 3);
    EXPECT_EQ(defaults.drawSharpEdges, 1);
    EXPECT_EQ(defaults.smoothing, 1);

    struct Case {
        double typed;
        const char* stored;
    };
    // Store clamps the tolerance to 0.01 - 2 and writes eight decimals: 5.0 becomes 2.0, and both
    // 0.001 and -3.0 become 0.01. The limits themselves pass unchanged.
    const Case cases[] = {{0.001, "0.01000000"}, {0.01, "0.01000000"}, {0.5, "0.50000000"},
                          {2.0, "2.00000000"},   {5.0, "2.00000000"},  {-3.0, "0.01000000"}};
    const std::string ini = IniFilePath().GetPath().string();
    for (const Case& c : cases) {
        CStlSettings settings;
        settings.tolerance = c.typed;
        ASSERT_TRUE(settings.Store());
        // An outside program reads the ini, so the key's name and its text are checked
        // independently of the class that wrote them.
        std::string got = CommandOutput("crudini --get '" + ini + "' StlSettings TollStlMM");
        // The command's output ends in a line break, which would make the exact comparison fail.
        while (!got.empty() && (got.back() == '\n' || got.back() == '\r'))
            got.pop_back();
        EXPECT_EQ(got, c.stored) << c.typed;
        // A fresh object must come back with the clamped value, not the typed one.
        EXPECT_DOUBLE_EQ(CStlSettings().tolerance, std::stod(c.stored));
    }
}

TEST_F(StlSettings, ResetToDefaultWritesAllSixKeys)
{
    CStlSettings changed;
    // Four settings are moved off their defaults and stored first. Finding the default lines
    // afterwards then proves that the reset overwrites stored values, for instance 1.5 by 0.1.
    changed.tolerance = 1.5;
    changed.inputUnitType = 3;
    changed.outputUnitType = 0;
    changed.smoothing = 0;
    ASSERT_TRUE(changed.Store());
    CStlSettings settings;
    ASSERT_TRUE(settings.ResetToDefault());
    const std::string ini = IniFilePath().GetPath().string();
    // The expected lines are searched for inside the whole listing, so the order of the keys in
    // the section does not matter.
    const std::string listed = CommandOutput("crudini --get --format=lines '" + ini + "' StlSettings");
    for (const char* line : {"TollStlMM = 0.10000000", "STL_DRAW_SPIGOLI = 1", "STL_APPLY_SMOOTHING = 1",
                             "InputUnitType = 1", "InputUnitSize = 20.00000000", "OutputUnitType = 3"})
        EXPECT_NE(listed.find(line), std::string::npos) << line << " in\n" << listed;
}

// The input unit decides the factor: fixed, asked, or asked only for small files.
TEST_F(StlSettings, LoadBringsFilesToMillimetres)
{
    struct Case {
        const char* name;
        int inputType;
        int programUnit;
        std::array<double, 6> box;
        std::optional<StlFileUnit> answer;
        bool asks;
        double factor;
    };
    // Type 3 is inches, 2 millimetres, 4 follows the program unit, 0 asks each time and 1 asks for
    // small files. With the default size of 20, the 100 x 50 x 10 box goes unasked although its dz
    // is 10: one short side is not enough to raise the question.
    const Case cases[] = {
        {"fixed inches", 3, 0, kCube10, std::nullopt, false, 25.4},
        {"fixed millimetres", 2, 0, kCube10, std::nullopt, false, 1.0},
        {"program unit in inches", 4, 1, kCube10, std::nullopt, false, 25.4},
        {"program unit in mm", 4, 0, kCube10, std::nullopt, false, 1.0},
        {"large enough: mm unasked", 1, 0, {0, 0, 0, 100, 50, 10}, std::nullopt, false, 1.0},
        {"small: asked, inches", 1, 0, {0, 0, 0, 10, 5, 1}, StlFileUnit::Inches, true, 25.4},
        {"small: asked, mm", 1, 0, {0, 0, 0, 10, 5, 1}, StlFileUnit::Millimetres, true, 1.0},
        {"always asked", 0, 0, {0, 0, 0, 100, 50, 10}, StlFileUnit::Inches, true, 25.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestReporter().messages.clear();
        // Written before the settings object is constructed below, because construction is when
        // the ini is read.
        WriteSetting("InputUnitType", std::to_string(c.inputType));
        UnitScope unit(c.programUnit);
        ScriptedUnitQuestion question;
        question.answer = c.answer;
        const fs::path path = WriteBoxes("in.stl", {c.box});
        CStlFile file;
        ASSERT_TRUE(CStlSettings().LoadStlFile(file, path, true));
        // Checks both directions: a needed question came exactly once, and a fixed unit raised
        // none. It must stop the test on failure, since the next step reads the first entry.
        ASSERT_EQ(question.asked.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            const bool small = c.box[3] < 20;
            // The question shows the file's own numbers, before any factor: the small box reads dx
            // = 10.00 even when the answer is inches and it ends up 254 mm long.
            EXPECT_EQ(StlUnitQuestionText(question.asked[0]),
                      small ? "Stl file size: dx = 10.00 - dy = 5.00 - dz = 1.00"
                            : "Stl file size: dx = 100.00 - dy = 50.00 - dz = 10.00");
        }
        const C3DBox box = ExtentsOf(file);
        // The extents are measured after loading, so they include the factor: 10 x 25.4 = 254. The
        // margin allows for rounding of coordinates that went through a file.
        EXPECT_NEAR(box.SizeX(), (c.box[3] - c.box[0]) * c.factor, 1e-4);
        EXPECT_NEAR(box.SizeZ(), (c.box[5] - c.box[2]) * c.factor, 1e-4);
        EXPECT_TRUE(TestReporter().messages.empty());
    }
}

TEST_F(StlSettings, OneSolidToolKeepsTheFirstOfTwo)
{
    // A fixed input unit keeps the unit question out of this test, so the message list holds just
    // what the number of solids causes.
    WriteSetting("InputUnitType", "2");
    const fs::path path = WriteTextBoxes("two.stl", {kCube10, {20, 0, 0, 25, 5, 5}});
    CStlFile whole;
    // With the last argument false both solids are kept and nothing is reported; the same file
    // with true, below, loses the second.
    ASSERT_TRUE(CStlSettings().LoadStlFile(whole, path, false));
    EXPECT_EQ(whole.solids.size(), 2u);
    EXPECT_TRUE(TestReporter().messages.empty());

    CStlFile first;
    ASSERT_TRUE(CStlSettings().LoadStlFile(first, path, true));
    ASSERT_EQ(first.solids.size(), 1u);
    EXPECT_EQ(first.solids[0]->name, "part1");
    // The second box reaches x = 25, so a maximum of 10 shows that the first one was kept.
    EXPECT_NEAR(ExtentsOf(first).maxX, 10.0, 1e-6);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64680);
    EXPECT_EQ(TestReporter().messages[0].text,
              "The STL file:\n" + path.string() + "\nincludes 2 solid objects, only the first one is considered");
}

// Bad input: the reader's message and 64678 with the path, no solid kept.
TEST_F(StlSettings, BadFilesAreRefusedWithThePath)
{
    // A binary STL has an 80-byte header, a 4-byte little-endian count and 50 bytes per triangle.
    // The count here says 12, which needs 84 + 12 x 50 = 684 bytes, but the data stops at 300.
    std::string truncated(80, ' ');
    // The explicit length keeps the three zero bytes; without it the string would end after the
    // first byte.
    truncated += std::string("\x0c\0\0\0", 4);
    truncated += std::string(300 - truncated.size(), '\x01');
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated.stl", truncated},
        {"empty.stl", ""},
        {"garbage.stl", "solid nonsense\nthis is not a facet at all\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestReporter().messages.clear();
        const fs::path path = TestHome() / c.name;
        WriteBytes(path, c.bytes);
        ScriptedUnitQuestion question;
        CStlFile file;
        EXPECT_FALSE(CStlSettings().LoadStlFile(file, path, true));
        EXPECT_TRUE(file.solids.empty());
        // The default input type asks about small files, so an empty list shows that a failed read
        // ends before the unit question.
        EXPECT_TRUE(question.asked.empty());
        ASSERT_FALSE(TestReporter().messages.empty());
        // Checks the last message, because the reader may have reported its own reason before it.
        EXPECT_EQ(TestReporter().messages.back().id, 64678);
        EXPECT_EQ(TestReporter().messages.back().text, "Impossible to read the STL file:\n" + path.string());
    }
    // A missing file too.
    TestReporter().messages.clear();
    CStlFile file;
    EXPECT_FALSE(CStlSettings().LoadStlFile(file, TestHome() / "missing.stl", false));
    EXPECT_EQ(TestReporter().messages.back().id, 64678);
}

TEST_F(StlSettings, CancelledQuestionLoadsAndWritesNothing)
{
    // Type 0 asks in both directions, so one scripted question serves the load and the save.
    WriteSetting("InputUnitType", "0");
    WriteSetting("OutputUnitType", "0");
    ScriptedUnitQuestion question;
    question.answer = std::nullopt;
    const fs::path path = WriteBoxes("cube.stl", {kCube10});
    CStlFile file;
    EXPECT_FALSE(CStlSettings().LoadStlFile(file, path, false));
    EXPECT_TRUE(file.solids.empty());

    CStlFile cube;
    // Built in memory, so the save half does not depend on the load that was just cancelled.
    mesh_test::MakeBoxSolid(*cube.solids.AddNewSolid(), 10, 10, 10);
    const fs::path out = TestHome() / "out.stl";
    EXPECT_FALSE(CStlSettings().SaveStlFile(cube, out));
    // The question comes before the output is created, so cancelling leaves no empty file behind.
    EXPECT_FALSE(fs::exists(out));
    // One question from the load and one from the save. Cancelling is the user's choice, so no
    // message follows.
    EXPECT_EQ(question.asked.size(), 2u);
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST_F(StlSettings, SaveConvertsToTheOutputUnitAndKeepsTheSolids)
{
    struct Case {
        int outputType;
        int programUnit;
        double divisor;
    };
    // Output codes differ from input codes: here 1 is millimetres, 2 inches and 3 the program
    // unit, while on input 2 is millimetres and 3 inches.
    const Case cases[] = {{1, 0, 1.0}, {2, 0, 25.4}, {3, 1, 25.4}, {3, 0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputType * 10 + c.programUnit);
        WriteSetting("OutputUnitType", std::to_string(c.outputType));
        UnitScope unit(c.programUnit);
        CStlFile file;
        // Sides of exactly 1, 2 and 10 inches, so a file in inches holds round numbers.
        mesh_test::MakeBoxSolid(*file.solids.AddNewSolid(), 25.4, 50.8, 254);
        const fs::path out = TestHome() / "out.stl";
        ASSERT_TRUE(CStlSettings().SaveStlFile(file, out));
        EXPECT_NEAR(ExtentsOf(file).SizeZ(), 254.0, 1e-9);  // the solids held stay in millimetres
        CStlFile back;
        // Read directly, without the settings' input conversion, so the extents are the numbers in
        // the file: z is 10 for inches and 254 for millimetres.
        ASSERT_TRUE(back.Read(out));
        EXPECT_NEAR(ExtentsOf(back).SizeX(), 25.4 / c.divisor, 1e-4);
        EXPECT_NEAR(ExtentsOf(back).SizeZ(), 254.0 / c.divisor, 1e-4);
    }
}

TEST_F(StlSettings, SaveAsNumbersSeveralSolidsAndRefusesNothing)
{
    WriteSetting("OutputUnitType", "1");
    CStlFile empty;
    // Refused before a file name is asked for: the proposal list checked further down still has
    // one entry, from the next call.
    EXPECT_FALSE(CStlSettings().SaveStlFileAs(empty, "x.stl"));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64672);
    TestReporter().messages.clear();

    CStlFile three;
    for (int i = 0; i < 3; ++i)
        mesh_test::AddBox(three.solids.AddNewSolid()->triangles, i * 20, 0, 0, i * 20 + 10, 10, 10);
    // Cancelled: nothing written.
    TestReporter().chosenSaveFile.clear();
    // An empty chosen name stands for a cancelled dialog. The empty proposal is turned into a file
    // pattern.
    EXPECT_FALSE(CStlSettings().SaveStlFileAs(three, ""));
    ASSERT_EQ(TestReporter().proposedSaveFiles.size(), 1u);
    EXPECT_EQ(TestReporter().proposedSaveFiles[0], "*.stl");

    TestReporter().chosenSaveFile = (TestHome() / "a.stl").string();
    ASSERT_TRUE(CStlSettings().SaveStlFileAs(three, "result.stl"));
    EXPECT_EQ(TestReporter().proposedSaveFiles.back(), "result.stl");
    // The message comes once for the whole save, not once per solid.
    EXPECT_EQ(CountMessages(64673), 1);
    // With several solids the chosen name is just the base for the numbered ones, and no file of
    // that exact name is made.
    EXPECT_FALSE(fs::exists(TestHome() / "a.stl"));
    for (const char* name : {"a#1.stl", "a#2.stl", "a#3.stl"}) {
        CStlFile back;
        ASSERT_TRUE(back.Read(TestHome() / name)) << name;
        // Twelve triangles make one box, so each file holds one solid and not all three.
        EXPECT_EQ(back.solids[0]->triangles.size(), 12u);
    }
}

TEST_F(StlSettings, SaveOntoReadOnlySourceLeavesItAsItWas)
{
    WriteSetting("InputUnitType", "2");
    WriteSetting("OutputUnitType", "1");
    const fs::path path = WriteBoxes("source.stl", {kCube10});
    const std::string before = ReadBytes(path);
    CStlFile file;
    ASSERT_TRUE(CStlSettings().LoadStlFile(file, path, true));
    CTransform3D move;
    // The shift makes the solid differ from its file. Without it a wrongly completed write could
    // produce the same bytes and go unnoticed.
    move.Translate(5, 0, 0, 0);
    file.solids[0]->Transform(move);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(CStlSettings().SaveStlFile(file, path));
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_NE(TestReporter().messages.back().text.find(path.string()), std::string::npos);
    // Compares the whole content, so a file emptied or partly written before the failure would
    // show.
    EXPECT_EQ(ReadBytes(path), before);
}

// The information texts: counts, verdict, and the inch figures.
TEST_F(SolidInfo, MeasuresAndVerdict)
{
    CStlSolid cube;
    mesh_test::MakeBoxSolid(cube, 10, 10, 10);
    StlSolidInfo info = ComputeSolidInfo(cube, CUnitOfMeasure());
    EXPECT_EQ(info.triangles, "12");
    EXPECT_EQ(info.points, "8");
    // Each triangle has three edges and each edge is shared by two triangles: 12 x 3 / 2 = 18.
    EXPECT_EQ(info.edges, "18");
    EXPECT_EQ(info.unmatched, "0");
    EXPECT_EQ(info.inverted, "0");
    EXPECT_EQ(info.multiple, "0");
    EXPECT_EQ(info.volume, "1000.00 mmc");
    EXPECT_EQ(info.area, "600.00 mmq");
    EXPECT_EQ(info.box[2], "10.00 mm");
    EXPECT_EQ(info.verdict, StlVerdict::Good);
    EXPECT_EQ(info.verdictText, "Good geometry, valid Stl solid");
    EXPECT_EQ(info.verdictColour.green, 192);

    cube.triangles.erase(cube.triangles.begin());
    cube.Reset();
    info = ComputeSolidInfo(cube, CUnitOfMeasure());
    // Removing one triangle leaves its three edges with a single neighbour each, which is enough
    // to turn the verdict to bad.
    EXPECT_EQ(info.unmatched, "3");
    EXPECT_EQ(info.verdict, StlVerdict::Bad);
    EXPECT_EQ(info.verdictText, "Bad geometry, unvalid Stl solid");
    EXPECT_EQ(info.verdictColour.red, 255);
    EXPECT_EQ(info.verdictColour.green, 0);

    CStlSolid inchCube;
    // One inch a side: the volume is 1 cubic inch and the six faces make 6 square inches. Inch
    // figures carry more decimals than metric ones: six for volume, four for area, three for
    // lengths.
    mesh_test::MakeBoxSolid(inchCube, 25.4, 25.4, 25.4);
    CUnitOfMeasure inches;
    inches.SetCode(1);
    info = ComputeSolidInfo(inchCube, inches);
    EXPECT_EQ(info.volume, "1.000000 cu. in.");
    EXPECT_EQ(info.area, "6.0000 sq. in.");
    EXPECT_EQ(info.box[8], "1.000 in");
}
