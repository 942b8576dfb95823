// The check-and-repair tool without its window: parts and their names and
// colours, the check, the repair checked by admesh and python3-stl, joining,
// removing, and files it cannot use.

#include "ToolFixtures.h"

#include "mesh/tools/CStlDoctor.h"
#include "mesh/tools/StlToolColours.h"

using namespace tools_test;

namespace {

class StlDoctor : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        // A unit type other than 0 lets the tests add files without a unit question; the last test
        // sets it to 0 to bring the question up.
        WriteSetting("InputUnitType", "2");
        WriteSetting("OutputUnitType", "1");
    }
};

// Each entry joins the file name, without its folder, and the name of the part's first solid, so
// one comparison checks both names and the order of the parts.
std::vector<std::string> PartNames(CStlDoctor& doctor)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < doctor.PartCount(); ++i)
        names.push_back(fs::path(doctor.Part(i).name).filename().string() + "|" + doctor.Part(i).solids[0]->name);
    return names;
}

// The 10 mm cube without its first triangle.
fs::path WriteOpenCube(const std::string& name)
{
    CStlFile file;
    CStlSolid* cube = file.solids.AddNewSolid();
    mesh_test::MakeBoxSolid(*cube, 10, 10, 10);
    // The cube has 12 triangles. Dropping one leaves 11 and a hole with three open edges, the
    // figures that CheckRepairAndSave expects.
    cube->triangles.erase(cube->triangles.begin());
    cube->Reset();
    const fs::path path = TestHome() / name;
    EXPECT_TRUE(file.WriteBinary(path));
    return path;
}

// The half box [0, 10] x [0, 10] x [z0, z1] without the face at the cut height.
fs::path WriteOpenHalf(const fs::path& path, double z0, double z1, double cut)
{
    CStlFile file;
    CStlSolid* half = file.solids.AddNewSolid();
    mesh_test::AddBox(half->triangles, 0, 0, z0, 10, 10, z1);
    // A triangle belongs to the cut face when all three corners lie at that height; the side walls
    // touch it with one or two corners and stay. The exact comparison works because the corners
    // carry the same value that was passed in as z0 or z1. Since erase returns the next element,
    // the iterator advances in the other branch alone.
    auto& list = half->triangles;
    for (auto it = list.begin(); it != list.end();) {
        const auto& v = (*it)->vertices;
        if (v[0].z == cut && v[1].z == cut && v[2].z == cut)
            it = list.erase(it);
        else
            ++it;
    }
    half->Reset();
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(file.WriteBinary(path));
    return path;
}

}  // namespace

TEST_F(StlDoctor, PartsAreNamedAsTheFileAndItsSolids)
{
    struct Case {
        const char* what;
        fs::path path;
        std::vector<std::string> names;
    };
    // The separator tells where a split came from: shells found inside one solid are numbered with
    // "#", separate solids of a file with "_". A file that yields one part keeps its name without
    // a number.
    const Case cases[] = {
        {"one cube", WriteBoxes("one/box.stl", {{0, 0, 0, 10, 10, 10}}), {"box.stl|box.stl"}},
        {"two shells in one solid",
         WriteBoxes("shells/box.stl", {{0, 0, 0, 10, 10, 10}, {20, 0, 0, 30, 10, 10}}),
         {"box#1.stl|box#1.stl", "box#2.stl|box#2.stl"}},
        {"two solids",
         WriteTextBoxes("solids/box.stl", {{0, 0, 0, 10, 10, 10}, {20, 0, 0, 30, 10, 10}}),
         {"box_1.stl|box_1.stl", "box_2.stl|box_2.stl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStlDoctor doctor;
        ASSERT_TRUE(doctor.AddFile(c.path));
        EXPECT_EQ(PartNames(doctor), c.names);
        // PartNames drops the folder, so the part's full path is checked here: it stays in the
        // folder of the file read.
        EXPECT_EQ(fs::path(doctor.Part(0).name).parent_path(), c.path.parent_path());
        if (doctor.PartCount() == 2) {
            EXPECT_NE(doctor.PartColour(0), doctor.PartColour(1));
            EXPECT_TRUE(doctor.CanJoin());
        }
    }
}

TEST_F(StlDoctor, CheckRepairAndSave)
{
    CStlDoctor doctor;
    ASSERT_TRUE(doctor.AddFile(WriteBoxes("cube.stl", {{0, 0, 0, 10, 10, 10}})));
    // Adding a file selects nothing, and without a selection there is neither information nor
    // anything to repair.
    EXPECT_FALSE(doctor.SelectedInfo().has_value());
    EXPECT_FALSE(doctor.CanFix());
    doctor.Select(0);
    std::optional<StlSolidInfo> info = doctor.SelectedInfo();
    ASSERT_TRUE(info);
    // A closed box of 12 triangles has 8 corners and 12 * 3 / 2 = 18 edges, each shared by two
    // triangles.
    EXPECT_EQ(info->points, "8");
    EXPECT_EQ(info->edges, "18");
    // The counts are strings, so this joins three "0" texts and does not add numbers.
    EXPECT_EQ(info->unmatched + info->inverted + info->multiple, "000");
    EXPECT_EQ(info->verdict, StlVerdict::Good);
    EXPECT_FALSE(doctor.CanFix());
    EXPECT_EQ(doctor.ShownColour(0), stl_colours::kSelected);

    const fs::path open = WriteOpenCube("open.stl");
    if (HaveAdmesh()) {
        const std::string report = Admesh(open, "-e");
        // Each edge of the missing triangle leaves one neighbour without a partner there, hence
        // three facets with one disconnected edge each.
        EXPECT_EQ(AdmeshFigure(report, "Number of facets"), 11);
        EXPECT_EQ(AdmeshFigure(report, "Facets with 1 disconnected edge"), 3) << report;
    }
    ASSERT_TRUE(doctor.AddFile(open));
    ASSERT_EQ(doctor.PartCount(), 2);
    doctor.Select(1);
    info = doctor.SelectedInfo();
    // The tool must count the same three open edges that admesh reports.
    EXPECT_EQ(info->unmatched, "3");
    EXPECT_EQ(info->verdict, StlVerdict::Bad);
    EXPECT_EQ(info->verdictText, "Bad geometry, unvalid Stl solid");
    EXPECT_TRUE(doctor.CanFix());

    ASSERT_TRUE(doctor.FixSelected());
    // The information is held by value, so it has to be asked for again after the repair.
    info = doctor.SelectedInfo();
    EXPECT_EQ(info->verdict, StlVerdict::Good);
    EXPECT_EQ(info->unmatched, "0");
    EXPECT_FALSE(doctor.CanFix());

    ASSERT_TRUE(doctor.CanSave());
    const fs::path repaired = TestHome() / "repaired.stl";
    // The reporter answers the save dialog with this path, so it must be set before SaveSelected
    // runs.
    TestReporter().chosenSaveFile = repaired.string();
    ASSERT_TRUE(doctor.SaveSelected());
    // The dialog was offered the path the part was read from, even though another file was chosen.
    EXPECT_EQ(TestReporter().proposedSaveFiles.back(), open.string());
    if (HaveAdmesh()) {
        const std::string report = Admesh(repaired, "-e");
        EXPECT_EQ(AdmeshFigure(report, "Total disconnected facets"), 0) << report;
        EXPECT_EQ(AdmeshFigure(report, "Backwards edges"), 0) << report;
    }
    if (HavePythonStl()) {
        // The full 10 x 10 x 10 volume shows that the missing triangle was put back in the plane
        // of its face; the tolerance allows for the floats in the file.
        EXPECT_NEAR(PythonStlVolume(repaired), 1000.0, 1e-3);
    }
}

TEST_F(StlDoctor, JoinNamesTheResultAndBreaksItAgain)
{
    // Two separate cubes in two folders: one new name, still two parts.
    {
        CStlDoctor doctor;
        fs::create_directories(TestHome() / "a");
        fs::create_directories(TestHome() / "b");
        const fs::path x = TestHome() / "a" / "x.stl";
        const fs::path y = TestHome() / "b" / "y.stl";
        fs::rename(WriteBoxes("x.stl", {{0, 0, 0, 10, 10, 10}}), x);
        fs::rename(WriteBoxes("y.stl", {{20, 0, 0, 30, 10, 10}}), y);
        ASSERT_TRUE(doctor.AddFile(x));
        ASSERT_TRUE(doctor.AddFile(y));
        // The highest number before the join. The joined parts must get a larger one, so a number
        // already given out does not come back.
        const int32_t before = doctor.Part(1).fileNumber;
        ASSERT_TRUE(doctor.JoinVisible());
        // The file added later comes first in the name, while the folder is that of the file added
        // first.
        EXPECT_EQ(doctor.WorkingFile().name, (TestHome() / "a" / "y_x.stl").string());
        // The cubes lie 10 mm apart and share no edge, so the joined solid falls into two shells
        // again and its parts get the "#" numbers.
        EXPECT_EQ(PartNames(doctor), (std::vector<std::string>{"y_x#1.stl|y_x#1.stl", "y_x#2.stl|y_x#2.stl"}));
        EXPECT_GT(doctor.Part(0).fileNumber, before);
        EXPECT_EQ(fs::path(doctor.Part(0).name).parent_path(), TestHome() / "a");
    }
    // Two open halves sharing their cut edges become one closed part.
    {
        CStlDoctor doctor;
        // Each half lacks its face at z = 5. Their rims coincide there, so the triangles on both
        // sides pair up along the cut edges and no inner wall remains.
        ASSERT_TRUE(doctor.AddFile(WriteOpenHalf(TestHome() / "low.stl", 0, 5, 5)));
        ASSERT_TRUE(doctor.AddFile(WriteOpenHalf(TestHome() / "high.stl", 5, 10, 5)));
        doctor.SetVisible(0, true);
        ASSERT_TRUE(doctor.JoinVisible());
        ASSERT_EQ(doctor.PartCount(), 1);
        EXPECT_EQ(PartNames(doctor)[0], "high_low.stl|high_low.stl");
        doctor.Select(0);
        EXPECT_EQ(doctor.SelectedInfo()->verdict, StlVerdict::Good);
    }
    // Only visible parts join; one visible is not enough.
    {
        CStlDoctor doctor;
        ASSERT_TRUE(
            doctor.AddFile(WriteBoxes("three.stl", {{0, 0, 0, 1, 1, 1}, {2, 0, 0, 3, 1, 1}, {4, 0, 0, 5, 1, 1}})));
        // Hiding two of the three parts leaves one visible. CanJoin and JoinVisible must both
        // refuse, and the list keeps its three parts.
        doctor.SetVisible(0, false);
        doctor.SetVisible(1, false);
        EXPECT_FALSE(doctor.CanJoin());
        EXPECT_FALSE(doctor.JoinVisible());
        EXPECT_EQ(doctor.PartCount(), 3);
    }
}

TEST_F(StlDoctor, RemoveKeepsTheColoursOfTheOthers)
{
    CStlDoctor doctor;
    ASSERT_TRUE(doctor.AddFile(WriteBoxes("three.stl", {{0, 0, 0, 1, 1, 1}, {2, 0, 0, 3, 1, 1}, {4, 0, 0, 5, 1, 1}})));
    // Remembered before the removal, because the third part then moves from index 2 to index 1.
    // Its colour must move with it and not follow from the index.
    const uint32_t third = doctor.PartColour(2);
    // Nothing is selected yet, so there is nothing to remove.
    EXPECT_FALSE(doctor.RemoveSelected());
    doctor.Select(1);
    ASSERT_TRUE(doctor.RemoveSelected());
    ASSERT_EQ(doctor.PartCount(), 2);
    EXPECT_EQ(doctor.PartColour(1), third);
    // The selection is cleared, not passed on to the part that took over the index.
    EXPECT_EQ(doctor.Selected(), -1);
}

TEST_F(StlDoctor, FilesItCannotUseLeaveThePartsAsTheyWere)
{
    CStlDoctor doctor;
    ASSERT_TRUE(doctor.AddFile(WriteBoxes("cube.stl", {{0, 0, 0, 10, 10, 10}})));
    WriteBytes(TestHome() / "empty.stl", "");
    // A file without content is refused with a message, and the cube added before stays.
    EXPECT_FALSE(doctor.AddFile(TestHome() / "empty.stl"));
    EXPECT_EQ(TestReporter().messages.back().id, 64678);
    EXPECT_EQ(doctor.PartCount(), 1);

    WriteSetting("InputUnitType", "0");
    // Must exist before AddFile asks for the unit. An answer of nullopt stands for a question left
    // unanswered.
    ScriptedUnitQuestion question;
    question.answer = std::nullopt;
    // Clears the message about the empty file, so that the check below sees what the unanswered
    // question causes: a refusal without a message.
    TestReporter().messages.clear();
    EXPECT_FALSE(doctor.AddFile(WriteBoxes("other.stl", {{0, 0, 0, 5, 5, 5}})));
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_EQ(doctor.PartCount(), 1);

    // With no file chosen, the chooser path ends like the other refusals and adds no part.
    TestReporter().chosenFile.clear();
    EXPECT_FALSE(doctor.AddFileFromChooser());
    EXPECT_EQ(doctor.PartCount(), 1);
}
