// The TwistRot part file: every key comes back, unzip and crudini read what
// was written, the working folders, the undo snapshots, and part files that
// are hostile, damaged or of another version leave the part as it was.

#include "cam/parts3d/CPartUndoHistory.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/TwistRotGeometry.h"
#include "cam/parts3d/TwistRotMessages.h"

#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// SetUp runs before the test body, so the temp folder is already set when a test constructs its
// first part. Keep part objects out of the fixture's own members: those would be built before
// SetUp.
class TwistRotFileTest : public ::testing::Test {
protected:
    void SetUp() override { SetTempFolder(TestHome() / "Temp"); }
};

// The shell's exit status gives the answer and its output is thrown away. The name goes into the
// command unquoted, so pass a plain program name.
bool HaveTool(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Single quotes keep spaces and shell characters in the path literal; the path itself must hold no
// single quote.
std::string Quoted(const std::filesystem::path& p)
{
    return "'" + p.string() + "'";
}

// Every key away from its default, each to a value of its own.
void SetEveryKey(TwistRotParameters& p)
{
    // The test that uses this compares whole parameter sets, so a new key belongs here too. Left
    // at its default, a key could be dropped by the save or the load and the sets would still
    // compare equal.
    p.enableMultiquadrant = 1;
    p.multiquadrant180Symmetry = 1;
    p.multiquadrant270Symmetry = 0;
    p.multiquadrantForceInsideRot = 1;
    p.activeQuadrant = 2;
    p.revolutionKind = {1, 0, 1, 0};
    // Eight different numbers, so a swapped quadrant or a swapped pair member shows up as a
    // difference.
    p.axisDistance = {{{11, 12}, {13, 14}, {15, 16}, {17, 18}}};
    // The real values here are multiples of 1/8. They are exact both in binary and in a few
    // decimals, so they survive the trip through text and can be compared with ==. A value such as
    // 0.1 / 3 would not.
    p.bulge = {1.5, 2.5, 3.5, 4.5};
    p.height = 123.25;
    p.revolutionHeightMode = 1;
    p.cutoutOffset = {3.125, 4.375};
    p.minAxisDist = {5.5, 6.5};
    p.safeOffset = {21, 22};
    p.safeAngle = {0.25, 0.75};
    p.minAxisDistInternal = 9.75;
    p.fixConcavities = 1;
    p.fixConcavitiesCutEnds = 1;
    p.levelStep = 1.25;
    p.rotationKind = 1;
    p.rotationsNumber = 24;
    p.kxyAxes = 1.5;
    p.optimizePosition = 0;
    p.optimizeCutCount = 1;
    p.optimizeCutTolerance = 0.5;
    p.maxCutCount = 60;
    p.rotationSizeMode = 1;
    p.twistKind = 1;
    p.twistMode = 1;
    p.twistAngle = {0.125, 1.375};
    p.twistHeightMode = 1;
    p.axisKind = {1, 0};
    p.axisHeightMode = {0, 1};
    p.fixSectionConcavities = 1;
    // Three different bytes, so a change of their order would be seen.
    p.rgb = 0x123456;
    p.originalCustomHeight = 77.5;
    p.originalCustomWidth = 88.5;
}

// Coordinates are compared exactly, without a tolerance. The sizes are checked first, which keeps
// the index into the second list in range.
bool SameCurve(const CCurve& a, const CCurve& b)
{
    const auto va = twistrot::FlatVertices(a), vb = twistrot::FlatVertices(b);
    if (va.size() != vb.size() || a.GetKind() != b.GetKind())
        return false;
    for (std::size_t i = 0; i < va.size(); ++i)
        if (va[i].x != vb[i].x || va[i].y != vb[i].y)
            return false;
    return true;
}

// Counts the direct entries, subfolders included, without descending into them. The iterator
// throws if the folder does not exist, so a count of 0 also proves that the folder is still there.
int FilesIn(const std::filesystem::path& folder)
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

}  // namespace

TEST_F(TwistRotFileTest, EveryKeyAndCurveComesBack)
{
    const std::filesystem::path path = TestHome() / "part.ptw";
    TwistRotParameters written;
    {
        CTwistRotPart part;
        SetEveryKey(part.params);
        // The copy is taken before the curves are made, because making the polygon below can
        // change the parameters.
        written = part.params;
        twistrot::SetPolyline(part.revolutionCurves[0], {CPoint2D(10, 0), CPoint2D(30, 50), CPoint2D(20, 100)});
        twistrot::SetPolyline(part.revolutionCurves[2], {CPoint2D(5, 0), CPoint2D(5, 80)});
        part.MakePolygonRotationCurve(5, 40, true);
        part.params.originalCustomWidth = written.originalCustomWidth;  // a value of the file's decimals
        twistrot::SetPolyline(part.axisCurves[1], {CPoint2D(0, 0), CPoint2D(3, 100)});
        ASSERT_TRUE(part.SaveToArchive(path));
        // Whatever the save puts in the working folder must be gone again once it returns; the
        // load is held to the same rule below.
        EXPECT_EQ(FilesIn(part.GetWorkingFolder()), 0);

        CTwistRotPart read;
        ASSERT_TRUE(read.LoadFromArchive(path));
        EXPECT_EQ(FilesIn(read.GetWorkingFolder()), 0);
        EXPECT_TRUE(read.params == written);
        // Each key into its own member.
        EXPECT_EQ(read.params.optimizePosition, 0);
        EXPECT_EQ(read.params.optimizeCutCount, 1);
        // Revolution curves 0 and 2, the rotation curve and axis curve 1 were filled. The other
        // four were left empty and must come back empty, so the loop also catches a curve that
        // lands in the wrong slot.
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(SameCurve(read.GeneratorCurve(i), part.GeneratorCurve(i))) << i;
        EXPECT_EQ(read.twistCurve.GetKind(), 0);
    }
    // Checked after the block, so a message reported while the two parts are destroyed would count
    // as well.
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST_F(TwistRotFileTest, ArchiveHoldsMainIniAndTheNonEmptyCurvesOnly)
{
    if (!HaveTool("unzip") || !HaveTool("crudini"))
        GTEST_SKIP() << "unzip or crudini missing";
    const std::filesystem::path path = TestHome() / "part.ptw";
    CTwistRotPart part;
    ASSERT_TRUE(part.Generate());  // builds the rotation, twist and axis curves
    // With the twist curve emptied, the listing below must have no entry for it, while the other
    // curves built by Generate stay.
    part.twistCurve.Clear(false, false);
    part.params.optimizePosition = 0;
    ASSERT_TRUE(part.SaveToArchive(path));
    // The comparison is on the whole text, so the order of the entries counts too, with Main.ini
    // first.
    EXPECT_EQ(CommandOutput("unzip -Z1 " + Quoted(path)),
              "Main.ini\nRivCurvaGeneratriceBase_0.cur\nRotCurvaGeneratriceBase.cur\n"
              "AsseCurvaGeneratriceBase_0.cur\nAsseCurvaGeneratriceBase_1.cur\n");
    const std::filesystem::path ini = TestHome() / "Main.ini";
    WriteBytes(ini, CommandOutput("unzip -p " + Quoted(path) + " Main.ini"));
    // The expected strings end in a newline because the tool prints one after the value.
    EXPECT_EQ(CommandOutput("crudini --get " + Quoted(ini) + " General Version"), "v1.00\n");
    EXPECT_EQ(CommandOutput("crudini --get " + Quoted(ini) + " Rotazioni RotOttimizzaPosizione"), "0\n");
    EXPECT_EQ(CommandOutput("crudini --get " + Quoted(ini) + " Rotazioni RotOttimizzaNumTagli"), "0\n");
    // crudini returns the stored text as it is, so the eight decimals are part of what is checked.
    EXPECT_EQ(CommandOutput("crudini --get " + Quoted(ini) + " Rivoluzione WMStepMM"), "0.50000000\n");
}

TEST_F(TwistRotFileTest, TwoPartsHaveTwoWorkingFoldersRemovedWithThem)
{
    std::filesystem::path first, second;
    {
        // Held by pointers so that one part can be destroyed while the other is still alive.
        auto a = std::make_unique<CTwistRotPart>();
        auto b = std::make_unique<CTwistRotPart>();
        // The paths are copied out now, since they are needed after the parts are gone.
        first = a->GetWorkingFolder();
        second = b->GetWorkingFolder();
        EXPECT_EQ(first.filename(), "PartStl1");
        EXPECT_EQ(second.filename(), "PartStl2");
        EXPECT_TRUE(std::filesystem::is_directory(first));
        EXPECT_TRUE(std::filesystem::is_directory(second));
        // Destroying the first part must remove its own folder and leave the neighbour's alone.
        a.reset();
        EXPECT_FALSE(std::filesystem::exists(first));
        EXPECT_TRUE(std::filesystem::exists(second));
    }
    EXPECT_FALSE(std::filesystem::exists(second));
}

TEST_F(TwistRotFileTest, BadPartFilesLeaveThePartAsItWas)
{
    struct Case {
        const char* file;
        int message;
    };
    const Case cases[] = {
        {"entry_dotdot.ptw", IDS_FILE_OPEN_FAILED},      {"entry_absolute.ptw", IDS_FILE_OPEN_FAILED},
        {"unknown_names.ptw", IDS_FILE_OPEN_FAILED},     {"no_main_ini.ptw", IDS_FILE_OPEN_FAILED},
        {"version_101.ptw", IDS_INVALID_FORMAT_VERSION}, {"truncated.ptw", IDS_FILE_OPEN_FAILED},
        {"missing.ptw", IDS_FILE_OPEN_FAILED},
    };
    const std::filesystem::path folder = TestDataFolder() / "parts3d" / "twistrot";
    for (const Case& c : cases) {
        // The reporter collects across rounds; without clearing it, the count of exactly one
        // message would fail from the second case on.
        TestReporter().messages.clear();
        CTwistRotPart part;
        // The part gets a height and a twist curve of its own, so a load that resets it or applies
        // half a file before failing would show.
        part.params.height = 321;
        twistrot::SetPolyline(part.twistCurve, {CPoint2D(0, 0), CPoint2D(1, 2)});
        const TwistRotParameters before = part.params;
        EXPECT_FALSE(part.LoadFromArchive(folder / c.file)) << c.file;
        EXPECT_TRUE(part.params == before) << c.file;
        // Kind 6 is what SetPolyline leaves; an emptied curve would report 0.
        EXPECT_EQ(part.twistCurve.GetKind(), 6) << c.file;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << c.file;
        EXPECT_EQ(TestReporter().messages[0].id, c.message) << c.file;
        EXPECT_EQ(FilesIn(part.GetWorkingFolder()), 0) << c.file;
        // Nothing beside the working folder either.
        EXPECT_EQ(FilesIn(part.GetWorkingFolder().parent_path()), 1) << c.file;
    }
    // An entry name must not lead to a write at an absolute path. The check relies on the machine
    // having no such file beforehand.
    EXPECT_FALSE(std::filesystem::exists("/etc/x"));
}

TEST_F(TwistRotFileTest, ValuesBelowTheDialogLimitsTakeThem)
{
    CTwistRotPart part;
    ASSERT_TRUE(part.LoadFromArchive(TestDataFolder() / "parts3d" / "twistrot" / "rotations_zero.ptw"));
    EXPECT_EQ(part.params.rotationsNumber, 3);
    EXPECT_DOUBLE_EQ(part.params.kxyAxes, 0.01);
    EXPECT_DOUBLE_EQ(part.params.levelStep, 0.5);
    // Differs from the default of 200, so the height did change with the load.
    EXPECT_DOUBLE_EQ(part.params.height, 150);
    // Keys the file lacks keep the part's values.
    EXPECT_EQ(part.params.maxCutCount, 75);
    EXPECT_TRUE(part.Generate());
    // The raised value is the one Generate works with: 3 rotations give 3 cuts.
    EXPECT_EQ(part.GetCutCount(), 3);
}

TEST_F(TwistRotFileTest, UndoRestoresPartsAndCurves)
{
    CTwistRotPart part;
    CPartUndoHistory history(50);
    // Reset records the starting state, which is no step to undo, hence CanUndo is still false.
    history.Reset(PartUndoTraits::kPart, CPartUndoSubject{&part, nullptr});
    EXPECT_FALSE(history.CanUndo());
    part.params.height = 300;
    part.params.rotationSizeMode = 1;  // not part of a snapshot
    twistrot::SetPolyline(part.twistCurve, {CPoint2D(0, 0), CPoint2D(5, 300)});
    // Push comes after the change and records the new state. Undo then goes back to the state
    // recorded before it, here the one from Reset, with height 200 and an empty twist curve.
    history.Push(PartUndoTraits::kPart, CPartUndoSubject{&part, nullptr});
    ASSERT_TRUE(history.CanUndo());
    CPartUndoSubject target{&part, nullptr};
    ASSERT_TRUE(history.Undo(target));
    EXPECT_DOUBLE_EQ(part.params.height, 200);
    // Undo writes just what a snapshot holds, so this later value survives instead of returning to
    // its default.
    EXPECT_EQ(part.params.rotationSizeMode, 1);
    EXPECT_EQ(part.twistCurve.GetKind(), 0);
    ASSERT_TRUE(history.Redo(target));
    EXPECT_DOUBLE_EQ(part.params.height, 300);
    EXPECT_EQ(part.twistCurve.GetKind(), 6);

    CCurve curve;
    twistrot::SetPolyline(curve, {CPoint2D(0, 0), CPoint2D(0, 10)});
    CPartUndoHistory curves(50);
    curves.Reset(PartUndoTraits::kCurve, CPartUndoSubject{nullptr, &curve});
    twistrot::SetPolyline(curve, {CPoint2D(0, 0), CPoint2D(4, 10)});
    // The same sequence for a bare curve: the last point goes from x = 0 to x = 4, and Undo brings
    // it back to 0.
    curves.Push(PartUndoTraits::kCurve, CPartUndoSubject{nullptr, &curve});
    CPartUndoSubject curveTarget{nullptr, &curve};
    ASSERT_TRUE(curves.Undo(curveTarget));
    EXPECT_NEAR(twistrot::FlatVertices(curve).back().x, 0, 1e-12);
    // A part snapshot without a part is not taken.
    const std::size_t count = curves.UndoCount();
    curves.Push(PartUndoTraits::kPart, CPartUndoSubject{nullptr, &curve});
    EXPECT_EQ(curves.UndoCount(), count);
}

// A part file that cannot be written says so with its path.
TEST_F(TwistRotFileTest, AFailedSaveNamesTheFile)
{
    CTwistRotPart part;
    // A plain file stands where a folder is needed, so the save fails whatever rights the user
    // running the test has.
    const std::filesystem::path notAFolder = TestHome() / "plain.txt";
    WriteBytes(notAFolder, "a file, not a folder");
    const std::filesystem::path target = notAFolder / "part.ptw";
    TestReporter().messages.clear();
    EXPECT_FALSE(part.SaveToArchive(target));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_CANNOT_WRITE_FILE);
    // The text is compared in full, including the two blanks before the colon and the line break
    // before the path.
    EXPECT_EQ(TestReporter().messages[0].text, "Cannot write file  :\n" + target.string());
    EXPECT_EQ(ReadBytes(notAFolder), "a file, not a folder");
    EXPECT_EQ(FilesIn(part.GetWorkingFolder()), 0);
}
