// The cutting project of tapered parts: placement, kerfs, paths, settings,
// its file and what a bad file or a failed "Add Parts" leaves behind.

#include "ProjectShapes.h"

#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace parts3d_test;

namespace {

std::filesystem::path DataDir()
{
    const char* root = std::getenv("OMBRIX_TEST_DATA");
    return std::filesystem::path(root ? root : "tests/data") / "parts3d";
}

// Bytes of the blocks the versions after "v1.00" appended.
constexpr std::size_t kAdvancedBytes = CAdvancedPathSettings::kBlockSize;
// The terms add up to 56 bytes and have to follow the layout of the written block; one field too
// many or too few and the files cut by AsVersion end in the middle of a block.
constexpr std::size_t kGridBytes = 4 + 8 + 8 + 4 + 4 + 8 + 8 + 8 + 4;

// The project of a file written as an older version: its version text and
// the blocks that version did not have taken away.
std::string AsVersion(const std::string& bytes, const std::string& version, std::size_t dropped)
{
    // Cutting from the end works because the blocks were appended version by version. Without the
    // grid block the bytes are a "v1.01" file, without the advanced block as well a "v1.00" file.
    std::string out = bytes.substr(0, bytes.size() - dropped);
    // The version text fills bytes 4 to 8, so the new one has to be five characters long too;
    // another length would shift everything behind it.
    out.replace(4, 5, version);
    return out;
}

}  // namespace

// Each case gets its own project, because placement writes into the block sizes and the next case
// would start from a grown block. The corners follow from border and gap: the second part of a row
// starts at 10 + 100 + 10 = 120, that of a column at 10 + 50 + 10 = 70.
TEST(Parts3DPlacement, RowsColumnsAndTheBlockTheyNeed)
{
    struct Case {
        const char* name;
        int32_t type;
        double blockX, blockY;
        double x0, y0, x1, y1;  // placed lower left corners of the two parts
        // What the parts need, whatever the block has: a row takes 10 + 100 + 10 + 100 + 10 = 230
        // by 10 + 50 + 10 = 70, and a block 300 high does not raise that.
        double minimalX, minimalY;
    };
    // Two 100 x 50 parts, b = d = 10.
    const Case cases[] = {
        {"row from the bottom", 0, 0, 0, 10, 10, 120, 10, 230, 70},
        {"row from the top of a 300 high block", 1, 0, 300, 10, 240, 120, 240, 230, 70},
        {"column from the left", 3, 0, 0, 10, 10, 10, 70, 120, 130},
        {"column from the right of a 400 long block", 4, 400, 0, 290, 10, 290, 70, 120, 130},
        // Centred: each part's centre on the block's mean line.
        {"row centred in a 300 high block", 2, 0, 300, 10, 125, 120, 125, 230, 70},
        {"column centred in a 400 long block", 5, 400, 0, 150, 10, 150, 70, 120, 130},
    };
    for (const Case& c : cases) {
        CParts3D project;
        MakeTwoPartProject(project);
        project.m_placementType = c.type;
        project.m_blockX = c.blockX;
        project.m_blockY = c.blockY;
        project.PlaceParts(false);
        const CRect2D first = project.GetAt(0)->GetPlacedExtents();
        const CRect2D second = project.GetAt(1)->GetPlacedExtents();
        EXPECT_DOUBLE_EQ(first.left, c.x0) << c.name;
        EXPECT_DOUBLE_EQ(first.bottom, c.y0) << c.name;
        EXPECT_DOUBLE_EQ(second.left, c.x1) << c.name;
        EXPECT_DOUBLE_EQ(second.bottom, c.y1) << c.name;
        EXPECT_DOUBLE_EQ(project.m_minimalX, c.minimalX) << c.name;
        EXPECT_DOUBLE_EQ(project.m_minimalY, c.minimalY) << c.name;
        // The block width was 0: it takes the first part's width.
        EXPECT_DOUBLE_EQ(project.m_blockZ, 100.0) << c.name;
    }
}

TEST(Parts3DPlacement, TypeZeroGivesPartsAtTenAndOneHundredTwenty)
{
    CParts3D project;
    MakeTwoPartProject(project);
    project.PlaceParts(false);
    EXPECT_DOUBLE_EQ(project.GetAt(0)->GetPlacedExtents().left, 10.0);
    EXPECT_DOUBLE_EQ(project.GetAt(0)->GetPlacedExtents().right, 110.0);
    EXPECT_DOUBLE_EQ(project.GetAt(1)->GetPlacedExtents().left, 120.0);
    EXPECT_DOUBLE_EQ(project.GetAt(1)->GetPlacedExtents().right, 220.0);
    EXPECT_DOUBLE_EQ(project.m_minimalX, 230.0);
}

// A block that is too small grows to the need of the parts, 130 + 2 x 10 = 150, while one of 300
// keeps its size. The argument of PlaceParts decides only whether the growth is reported; it
// happens either way.
TEST(Parts3DPlacement, TheBlockOnlyGrowsAndSaysSoWhenAsked)
{
    struct Case {
        double blockY;
        bool report;
        double expectedY;
        bool message;
    };
    // Parts 130 high need 150 with b = 10.
    const Case cases[] = {{300, true, 300, false}, {100, true, 150, true}, {100, false, 150, false}};
    for (const Case& c : cases) {
        CParts3D project;
        project.AddPart(RectPart(100, 130));
        project.m_partToBorder = 10;
        project.m_placementType = 0;
        project.m_blockX = 500;
        project.m_blockY = c.blockY;
        // The reporter outlives the projects of the loop, so without the clear the messages of an
        // earlier case would be counted here.
        TestReporter().messages.clear();
        project.PlaceParts(c.report);
        EXPECT_DOUBLE_EQ(project.m_blockY, c.expectedY) << c.blockY;
        EXPECT_DOUBLE_EQ(project.m_blockX, 500.0) << c.blockY;
        ASSERT_EQ(TestReporter().messages.size(), c.message ? 1u : 0u) << c.blockY;
        if (c.message) {
            EXPECT_EQ(TestReporter().messages[0].id, 64654);
        }
    }
}

TEST(Parts3DPlacement, SlidingBringsTheSecondPartNoNearerThanTheGap)
{
    // A triangle-like pair would slide; two rectangles already touch their
    // grown outlines, so the second part stays where safe placement put it.
    CParts3D project;
    MakeTwoPartProject(project);
    project.m_safePlacement = 0;
    project.PlaceParts(false);
    EXPECT_NEAR(project.GetAt(1)->GetPlacedExtents().left, 120.0, 1.0);
    EXPECT_GE(project.GetAt(1)->GetPlacedExtents().left, 110.0);
}

// GetKerfs works on the stored faces, so nothing has to be placed first. Type 0 starts from the
// mean kerf: lengths 400 and 400 give 3 and 3, lengths 400 and 100 leave the longer face at 3 and
// give the shorter one 5. Type 1 picks one of two fixed kerfs by comparing the lengths, type 2
// gives 0.
TEST(Parts3DKerfs, MeanKerfCorrectedByTheWireAndLongerShorter)
{
    struct Case {
        const char* name;
        int32_t type;
        double side0, side1;  // squares: measures 4 x side
        double kerf0, kerf1;
    };
    // At equal lengths under type 1 face 0 gets 3.5, the kerf of the shorter face, and face 1 gets
    // 2.5. The comparison of the lengths has to keep this outcome for a tie.
    const Case cases[] = {
        {"equal lengths keep the mean kerf", 0, 100, 100, 3, 3},
        {"L0 = 400, L1 = 100", 0, 100, 25, 3, 5},
        {"longer / shorter with equal lengths", 1, 100, 100, 3.5, 2.5},
        {"longer face 0", 1, 100, 25, 2.5, 3.5},
        {"no kerf", 2, 100, 25, 0, 0},
    };
    for (const Case& c : cases) {
        CParts3D project;
        auto part = std::make_unique<CTaperedPart>();
        MakeSquareFace(part->GetStoredSide(0), 0, 0, c.side0);
        MakeSquareFace(part->GetStoredSide(1), 0, 0, c.side1);
        project.AddPart(std::move(part));
        project.m_kerf = TaperedKerfSettings{c.type, 3.0, 1.0, 2.5, 3.5};
        const std::array<double, 2> kerfs = project.GetKerfs(0);
        EXPECT_NEAR(kerfs[0], c.kerf0, 1e-9) << c.name;
        EXPECT_NEAR(kerfs[1], c.kerf1, 1e-9) << c.name;
    }
}

TEST(Parts3DPaths, SinglePathRunsFromAndBackToTheHomePoint)
{
    CParts3D project;
    MakeTwoPartProject(project);
    project.m_home = CPoint2D(-20, 5, 1);
    project.PlaceParts(false);
    ASSERT_TRUE(project.CreateCuttingPath());
    ASSERT_EQ(project.GetPaths().GetSize(), 1);
    for (int s = 0; s < 2; ++s) {
        const CPointList& list = project.GetPaths().GetAt(0)->GetSidePoints(s);
        ASSERT_GT(list.GetSize(), 4);
        EXPECT_DOUBLE_EQ(list.GetAt(0)->x, -20.0);
        EXPECT_DOUBLE_EQ(list.GetLast()->y, 5.0);
        EXPECT_EQ(list.GetAt(0)->flag, 1);
        EXPECT_EQ(list.GetLast()->flag, 4);
    }
    EXPECT_EQ(project.GetPaths().GetAt(0)->GetSidePoints(0).GetSize(),
              project.GetPaths().GetAt(0)->GetSidePoints(1).GetSize());
    // Markers: the contour starts and the four corners of each face.
    EXPECT_FALSE(project.m_markers[0].IsEmpty());
}

// Path type 1 makes one path per part. The wire comes down to the entry and goes back up on one
// vertical line, so the first, second and last points share their X.
TEST(Parts3DPaths, PathPerPartInARowStartsAndEndsAboveTheBlock)
{
    CParts3D project;
    MakeTwoPartProject(project);
    project.m_pathType = 1;
    project.m_safeDistance = 10;
    project.PlaceParts(false);
    ASSERT_TRUE(project.CreateCuttingPath());
    ASSERT_EQ(project.GetPaths().GetSize(), 2);
    // Read after PlaceParts, because placement may have raised the block and the leads lie the
    // safe distance above its final height.
    const double leadY = project.m_blockY + 10;
    for (int p = 0; p < 2; ++p)
        for (int s = 0; s < 2; ++s) {
            const CPointList& list = project.GetPaths().GetAt(p)->GetSidePoints(s);
            EXPECT_DOUBLE_EQ(list.GetAt(0)->y, leadY) << p;
            EXPECT_DOUBLE_EQ(list.GetLast()->y, leadY) << p;
            EXPECT_DOUBLE_EQ(list.GetAt(0)->x, list.GetAt(1)->x) << p;
            EXPECT_DOUBLE_EQ(list.GetLast()->x, list.GetAt(1)->x) << p;
        }
}

TEST(Parts3DPaths, AKerfTooBigForThePartIsReported)
{
    // The island of 20 closes under a kerf of 30.
    CParts3D project;
    auto part = std::make_unique<CTaperedPart>();
    for (int s = 0; s < 2; ++s) {
        MakeSquareFace(part->GetStoredSide(s), 0, 0, 40);
        AddSquareIsland(part->GetStoredSide(s), 10, 10, 20);
    }
    project.AddPart(std::move(part));
    project.m_kerf = TaperedKerfSettings{0, 30.0, 1.0, 2.5, 3.5};
    project.PlaceParts(false);
    TestReporter().messages.clear();
    EXPECT_FALSE(project.CreateCuttingPath());
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64657);
}

TEST(Parts3DSettings, KeysRoundTripAndApplyGridIsOnlyWritten)
{
    const IniFilePath ini(TestHome() / "parts3d.ini");
    CParts3D project;
    // The defaults checked next hold only while parts3d.ini has no other values in it, so this
    // load has to come before the save.
    project.LoadSettings(ini);
    EXPECT_EQ(project.m_gridColumns, 3);
    EXPECT_EQ(project.m_gridRows, 2);
    EXPECT_DOUBLE_EQ(project.m_carriageDistance, 200.0);
    EXPECT_EQ(project.m_dxfType, 1);
    project.m_placementType = 4;
    project.m_kerf.mean = 2.25;
    project.m_gridOn = 1;
    project.m_gridColumns = 5;
    project.m_home = CPoint2D(-3, 7, 1);
    ASSERT_TRUE(project.SaveSettings(ini));
    // The -1 comes back when the key is missing, so a 1 proves that SaveSettings wrote the switch,
    // although LoadSettings does not take it over.
    EXPECT_EQ(ini.IniReadInt("CParts3D", "ApplyGrid", -1), 1);
    CParts3D again;
    again.LoadSettings(ini);
    EXPECT_EQ(again.m_placementType, 4);
    EXPECT_DOUBLE_EQ(again.m_kerf.mean, 2.25);
    EXPECT_EQ(again.m_gridColumns, 5);
    EXPECT_DOUBLE_EQ(again.m_home.x, -3.0);
    EXPECT_EQ(again.m_gridOn, 0);  // every project starts without the grid
}

// Fields get values unlike their defaults, such as 4 grid columns instead of 3, because a field
// skipped on reading would otherwise go unnoticed. Creating the path first puts path data into the
// file as well.
TEST(Parts3DFile, WriteReadWriteIsByteIdentical)
{
    CParts3D project;
    MakeTwoPartProject(project);
    project.m_home = CPoint2D(-15, 3, 1);
    project.m_gridOn = 1;
    project.m_gridColumns = 4;
    project.m_leftGap = 12.5;
    project.m_rightGap = 7.5;
    project.m_advanced.m_applyHomeIn = 1;
    project.m_advanced.m_kx[1] = 1.5;
    project.PlaceParts(false);
    ASSERT_TRUE(project.CreateCuttingPath());
    const std::filesystem::path path = TestHome() / "two.p3ds";
    ASSERT_TRUE(project.WriteFile(path));
    CParts3D read;
    ASSERT_TRUE(read.ReadFile(path));
    EXPECT_EQ(read.GetSize(), 2);
    EXPECT_DOUBLE_EQ(read.m_home.x, -15.0);
    EXPECT_EQ(read.m_gridColumns, 4);
    EXPECT_DOUBLE_EQ(read.m_leftGap, 12.5);
    EXPECT_DOUBLE_EQ(read.m_advanced.m_kx[1], 1.5);
    EXPECT_EQ(read.GetPaths().GetSize(), 1);
    EXPECT_EQ(ProjectBytes(read), ReadBytes(path));
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(Parts3DFile, StoredFixtureReadsAndWritesBackByteForByte)
{
    // The two-rectangle project with its single path, as this code wrote it:
    // the same parts give the same file, and it reads back unchanged.
    const std::filesystem::path path = DataDir() / "two_rects.p3ds";
    // The project is built anew and not just read, so a change in placement or path making shows
    // up here as well as one in the file layout.
    CParts3D built;
    MakeTwoPartProject(built);
    built.m_home = CPoint2D(-10, 0, 1);
    built.PlaceParts(false);
    ASSERT_TRUE(built.CreateCuttingPath());
    // The variable only has to exist; even an empty value rewrites the stored file. In such a run
    // the comparison that follows sees the bytes just written and says nothing about the former
    // file.
    if (std::getenv("OMBRIX_WRITE_FIXTURES"))
        WriteBytes(path, ProjectBytes(built));
    EXPECT_EQ(ProjectBytes(built), ReadBytes(path));
    CParts3D project;
    ASSERT_TRUE(project.ReadFile(path));
    EXPECT_EQ(project.GetSize(), 2);
    EXPECT_EQ(ProjectBytes(project), ReadBytes(path));
}

// One full file is cut down to the older versions. The source differs from the defaults in each
// value checked, 7 columns against 3, 2.0 against 1.0 and grid on against off, so each result
// tells whether it came from the file or from a default.
TEST(Parts3DFile, OlderVersionsReadWithTheDefaultsOfTheMissingBlocks)
{
    CParts3D source;
    MakeTwoPartProject(source);
    source.m_gridOn = 1;
    source.m_gridColumns = 7;
    source.m_advanced.m_kx[0] = 2.0;
    source.PlaceParts(false);
    const std::string bytes = ProjectBytes(source);
    struct Case {
        const char* version;
        std::size_t dropped;
        double kx;
        int32_t columns;
    };
    const Case cases[] = {
        {"v1.00", kAdvancedBytes + kGridBytes, 1.0, 3}, {"v1.01", kGridBytes, 2.0, 3}, {"v1.02", 0, 2.0, 7}};
    for (const Case& c : cases) {
        const std::filesystem::path path = TestHome() / "old.p3ds";
        WriteBytes(path, AsVersion(bytes, c.version, c.dropped));
        CParts3D read;
        ASSERT_TRUE(read.ReadFile(path)) << c.version;
        EXPECT_EQ(read.GetSize(), 2) << c.version;
        EXPECT_DOUBLE_EQ(read.m_advanced.m_kx[0], c.kx) << c.version;
        EXPECT_EQ(read.m_gridColumns, c.columns) << c.version;
        // The switch belongs to the grid block, so only the uncut file brings it back. Unlike the
        // settings, a project file does restore it.
        EXPECT_EQ(read.m_gridOn, c.dropped == 0 ? 1 : 0) << c.version;
    }
}

// Apart from the version text the file is good, so the refusal can rest on nothing else. The last
// text has a letter where a digit belongs.
TEST(Parts3DFile, UnknownVersionsAreRefusedWith64033AndTheProjectStays)
{
    CParts3D source;
    MakeTwoPartProject(source);
    const std::string bytes = ProjectBytes(source);
    for (const char* version : {"v1.03", "v2.00", "v0.99", "v1.0a"}) {
        const std::filesystem::path path = TestHome() / "new.p3ds";
        WriteBytes(path, AsVersion(bytes, version, 0));
        CParts3D project;
        project.AddPart(RectPart(30, 20));
        // The part and the block size differ from those in the file, so anything a refused reading
        // had already overwritten would change the bytes compared below.
        project.m_blockX = 77;
        const std::string before = ProjectBytes(project);
        TestReporter().messages.clear();
        EXPECT_FALSE(project.ReadFile(path)) << version;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << version;
        EXPECT_EQ(TestReporter().messages[0].id, 64033) << version;
        EXPECT_EQ(ProjectBytes(project), before) << version;
    }
}

// Wherever the damage sits, ReadFile has to leave the project alone until the whole file has been
// accepted. The source has its path created, so that some of the cuts fall into path data too.
TEST(Parts3DFile, DamagedFilesAreReportedAndLeaveTheProjectAsItWas)
{
    CParts3D source;
    MakeTwoPartProject(source);
    source.PlaceParts(false);
    ASSERT_TRUE(source.CreateCuttingPath());
    const std::string bytes = ProjectBytes(source);
    std::vector<std::string> inputs;
    // Lengths 0 to 63 are tried one by one, to cut the start of the file at each byte; then come
    // 64, 161, 258 and so on, which keeps the number of files small.
    for (std::size_t n = 0; n < bytes.size(); n += (n < 64 ? 1 : 97))
        inputs.push_back(bytes.substr(0, n));
    inputs.push_back(bytes.substr(0, bytes.size() - 1));
    // A part count far beyond the bytes left, a negative one, garbage.
    std::string huge = bytes;
    // The part count follows the version text, at byte 9. Low byte first, these bytes make
    // 2147483647, and the four 0xff further down make -1. The count has to be checked against the
    // bytes left before it is used for memory or a loop.
    huge.replace(9, 4, std::string("\xff\xff\xff\x7f", 4));
    inputs.push_back(huge);
    std::string negative = bytes;
    negative.replace(9, 4, std::string("\xff\xff\xff\xff", 4));
    inputs.push_back(negative);
    inputs.push_back("this is not a cutting project at all");
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::filesystem::path path = TestHome() / "damaged.p3ds";
        WriteBytes(path, inputs[i]);
        CParts3D project;
        project.AddPart(RectPart(30, 20));
        project.m_partToPart = 4;
        const std::string before = ProjectBytes(project);
        TestReporter().messages.clear();
        EXPECT_FALSE(project.ReadFile(path)) << i;
        // The id is left open, because the damage can be met at different places in the file; what
        // matters is that it is not passed over in silence.
        EXPECT_FALSE(TestReporter().messages.empty()) << i;
        EXPECT_EQ(project.GetSize(), 1) << i;
        EXPECT_EQ(ProjectBytes(project), before) << i;
    }
}

// A call of AddPartFiles adds the parts of all its files or of none. On failure the project goes
// back to the count from before that call, not to the state before earlier calls.
TEST(Parts3DFile, AddPartsWithADamagedFileKeepsTheEarlierParts)
{
    const std::filesystem::path good = TestHome() / "good.p3d";
    ASSERT_TRUE(RectPart(40, 30)->WriteFile(good));
    const std::filesystem::path bad = TestHome() / "bad.p3d";
    WriteBytes(bad, "\x05\x00\x00\x00v1.00\x03");
    CParts3D project;
    project.AddPart(RectPart(10, 10));
    ASSERT_TRUE(project.AddPartFiles({good}));
    ASSERT_EQ(project.GetSize(), 2);
    EXPECT_EQ(project.GetAt(1)->m_sourcePath, good.string());
    TestReporter().messages.clear();
    // This call's first part read, its second not: only this call's parts go.
    EXPECT_FALSE(project.AddPartFiles({good, bad}));
    EXPECT_EQ(project.GetSize(), 2);
    EXPECT_FALSE(TestReporter().messages.empty());
}

TEST(Parts3DFile, UnwritableProjectIsReportedAndTheOldFileStays)
{
    CParts3D project;
    MakeTwoPartProject(project);
    const std::filesystem::path folder = TestHome() / "ro";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "p.p3ds";
    WriteBytes(path, "old");
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    TestReporter().messages.clear();
    // The result is kept and the rights are given back before anything is checked, because a
    // failing ASSERT leaves the function at once and the folder would stay locked.
    const bool written = project.WriteFile(path);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    // A user such as root can write into the folder despite its rights. The writing then succeeds,
    // and there is no failure to look at.
    if (!written) {
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, 1002);
        EXPECT_EQ(ReadBytes(path), "old");
    }
    // A folder where the file should go, for every user.
    const std::filesystem::path taken = TestHome() / "taken.p3ds";
    // The inner folder keeps the target from being empty, so neither a plain remove nor a rename
    // of a file over it can replace it, whatever rights the user has.
    std::filesystem::create_directories(taken / "inside");
    TestReporter().messages.clear();
    EXPECT_FALSE(project.WriteFile(taken));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 1002);
    EXPECT_TRUE(std::filesystem::is_directory(taken / "inside"));
}

// A move past an end returns false. The pointers from AddPart tell the parts apart, and they stay
// valid because moving reorders the parts without copying them: a, b becomes b, a and then a, b
// again.
TEST(Parts3DParts, MoveUpAndDownStopAtTheEnds)
{
    CParts3D project;
    CTaperedPart* a = project.AddPart(RectPart(10, 10));
    CTaperedPart* b = project.AddPart(RectPart(20, 10));
    EXPECT_FALSE(project.MovePartUp(0));
    EXPECT_FALSE(project.MovePartDown(1));
    EXPECT_TRUE(project.MovePartDown(0));
    EXPECT_EQ(project.GetAt(0), b);
    EXPECT_TRUE(project.MovePartUp(1));
    EXPECT_EQ(project.GetAt(0), a);
}

TEST(Parts3DPaths, TheVertexTreePicksWhatTheScanPicks)
{
    // Parts of several sizes in two rows, so that the nearest contour changes
    // from loop to loop and equal distances occur between the copies.
    for (int pathType = 0; pathType < 2; ++pathType) {
        std::array<std::string, 2> files;
        for (int search = 0; search < 2; ++search) {
            CParts3D project;
            // Widths run through 20, 25 and 30 and heights alternate between 10 and 14, so part 6
            // is 20 x 10 again, like part 0.
            for (int i = 0; i < 7; ++i)
                project.AddPart(RectPart(20 + 5 * (i % 3), 10 + 4 * (i % 2)));
            project.m_pathType = pathType;
            project.m_placementType = 0;
            project.m_kerf.type = 2;
            project.m_pathStep = 2.0;
            project.PlaceParts(false);
            ASSERT_TRUE(project.PrepareWorkingSides());
            // The single path, built here with the chosen search.
            CTaperedPath path;
            for (int i = 0; i < project.GetSize(); ++i) {
                CTaperedPart& part = *project.GetAt(i);
                ASSERT_TRUE(path.AddSideRegion(part.m_workingSides[0], 0));
                ASSERT_TRUE(path.AddSideRegion(part.m_workingSides[1], 1));
            }
            // Pairing needs the regions of both sides in the path, and the start point and the
            // search have to be set before BuildPoints uses them.
            ASSERT_TRUE(path.PairRegions(2.0));
            path.SetStartPoint(CPoint2D(0, 30 * pathType, 1));
            path.SetVertexSearch(search == 0 ? VertexSearch::Scan : VertexSearch::Tree);
            ASSERT_TRUE(path.BuildPoints());
            CMioMemFile file;
            path.Write(file);
            const std::vector<uint8_t> bytes = file.Detach();
            files[search] = std::string(bytes.begin(), bytes.end());
        }
        // The written form holds the points in their order, so at equal distances both searches
        // must pick the same vertex and not just one that is equally near.
        EXPECT_EQ(files[0], files[1]) << pathType;
    }
}

TEST(Parts3DPlacement, CentredPartsAwayFromTheOriginStayOnTheMeanLine)
{
    CParts3D project;
    project.AddPart(RectPart(100, 50));
    // Both faces move by 200 and lie at Y 200 to 250. Their centre at 225 has to come to 150, half
    // the block's height, so placement shifts the part by -75, to 125 to 175. Taking the stored
    // face to start at 0 would put it far too high.
    project.GetAt(0)->GetStoredSide(0).MoveCurve(0, 200);
    project.GetAt(0)->GetStoredSide(1).MoveCurve(0, 200);
    project.m_partToBorder = 10;
    project.m_placementType = static_cast<int32_t>(PartsPlacement::RowCentre);
    project.m_blockY = 300;
    project.PlaceParts(false);
    const CRect2D placed = project.GetAt(0)->GetPlacedExtents();
    EXPECT_DOUBLE_EQ(placed.Center().y, 150.0);
    EXPECT_LE(placed.top, project.m_blockY);
}

TEST(Parts3DPlacement, MarkersFollowTheReferenceFace)
{
    // Face 0 a 40 square at the origin, face 1 a 30 square at (5, 5); face 1 is the reference.
    CParts3D project;
    auto part = std::make_unique<CTaperedPart>();
    MakeSquareFace(part->GetStoredSide(0), 0, 0, 40);
    MakeSquareFace(part->GetStoredSide(1), 5, 5, 30);
    part->ConvertToMillimetres();
    part->SwapSides();
    project.AddPart(std::move(part));
    project.m_kerf.type = 2;
    project.PlaceParts(false);
    ASSERT_TRUE(project.PrepareWorkingSides());
    const CTaperedPart& placed = *project.GetAt(0);
    const auto has = [](const CPointList& list, double x, double y) {
        for (const auto& p : list)
            if (std::fabs(p->x - x) < 1e-9 && std::fabs(p->y - y) < 1e-9)
                return true;
        return false;
    };
    const double px = placed.m_placeX, py = placed.m_placeY;
    // Index 0 holds the markers of the reference face, here stored face 1, and index 1 those of
    // the other face. The point (5, 5) is a corner of the 30 square but lies inside the 40 square,
    // so it tells them apart once the placement is added.
    EXPECT_TRUE(has(project.m_markers[0], 5 + px, 5 + py));
    EXPECT_FALSE(has(project.m_markers[0], px, py));
    EXPECT_TRUE(has(project.m_markers[1], px, py));
    EXPECT_FALSE(has(project.m_markers[1], 5 + px, 5 + py));
}

// The entry of the first loop moves as the entries of later loops do, from
// wherever the home point makes the path enter, and undo brings it back.
TEST(Parts3DPaths, TheFirstLoopsEntryCanBeDraggedAndUndone)
{
    // The first part lies at X 10 to 110 and Y 10 to 60. The homes are to the left of it, at the
    // origin, on its upper left corner and level with its lower edge, so the path enters in
    // different ways.
    const CPoint2D homes[] = {CPoint2D(-20, 5, 1), CPoint2D(0, 0, 1), CPoint2D(10, 60, 1), CPoint2D(0, 10, 1)};
    for (const CPoint2D& home : homes) {
        SCOPED_TRACE(::testing::Message() << "home " << home.x << ", " << home.y);
        CParts3D project;
        MakeTwoPartProject(project);
        project.m_home = home;
        project.PlaceParts(false);
        ASSERT_TRUE(project.CreateCuttingPath());
        CTaperedPath& path = *project.GetPaths().GetAt(0);
        const int side = path.GetActiveSide();
        // A copy, because the move rewrites the list. Point 0 is the home point, so point 1 is the
        // entry of the first loop.
        const CPoint2D start = *path.GetSidePoints(side).GetAt(1);
        const std::vector<PathMarker> markers = project.CollectPathMarkers();
        const PathMarker* first = nullptr;
        // The coordinates can be compared exactly, as the marker repeats a point of the path. The
        // pointer found here leads into the markers vector, which must not change while it is in
        // use.
        for (const PathMarker& m : markers)
            if (m.path == 0 && m.end == PathMarkerEnd::Arrival && m.at.x == start.x && m.at.y == start.y)
                first = &m;
        ASSERT_NE(first, nullptr);
        CPointList snaps;
        path.GetRegionPoints(first->region, snaps);
        ASSERT_GT(snaps.GetSize(), 10);
        const CPoint2D target = *snaps.GetAt(snaps.GetSize() / 2);
        ASSERT_TRUE(path.MoveEntryPoint(first->at, target, snaps, project.m_pathStep, project.m_pathType,
                                        project.m_placementType));
        // The caller records the move of an entry. The step is pushed after the change; Undo then
        // returns to the entry from before the move and Redo to the one pushed here.
        project.PushPathUndo();
        // The entry was dragged on one side, yet both lists must begin their loop anew, or points
        // of the two faces that belong together would no longer be paired.
        for (int s = 0; s < 2; ++s)
            EXPECT_EQ(path.GetSidePoints(s).GetAt(1)->flag, static_cast<uint8_t>(PathPointRole::Entry)) << s;
        EXPECT_EQ(path.GetSidePoints(side).GetAt(1)->x, target.x);
        EXPECT_EQ(path.GetSidePoints(side).GetAt(1)->y, target.y);
        EXPECT_EQ(path.GetSidePoints(0).GetSize(), path.GetSidePoints(1).GetSize());
        ASSERT_TRUE(project.GetPaths().CanUndo());
        // The path reference is used on after Undo and Redo, so both have to restore the lists
        // inside the same path object.
        project.GetPaths().Undo();
        EXPECT_EQ(path.GetSidePoints(side).GetAt(1)->x, start.x);
        EXPECT_EQ(path.GetSidePoints(side).GetAt(1)->y, start.y);
        project.GetPaths().Redo();
        EXPECT_EQ(path.GetSidePoints(side).GetAt(1)->x, target.x);
    }
}
