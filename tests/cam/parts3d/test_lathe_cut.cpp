// The cut of a stack on a lathe and on a rotating table: the exact header,
// "param, " and footer lines, the order of parts and sections, the two machines'
// placements, rapid moves only where asked, what independent G-code readers make
// of the files, and the solid written beside them.

#include "cam/hotwire/CMachineSettings.h"
#include "cam/parts3d/LatheCut.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/cam/parts3d/StackedShapes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace stacked_test;

namespace {

constexpr double kReplayReach = 1e-4;

// Takes off the carriage return as well, because the files on disk end their lines in CR LF while
// the expected lines are written without it.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

CutSettings Millimetres()
{
    CutSettings cut;
    cut.cuttingSpeedMMPerMin = 200.0;
    return cut;
}

// Every vertex the preview draws, one list for all parts, repeated points once.
std::vector<std::pair<double, double>> DrawnPoints(const CStackedParts& stack, StackedMachine machine,
                                                   const CDialGCodeStacked& f)
{
    // The preview of the cut is the reference path for the tests below. Neighbouring polylines
    // share their joining point and turns in place do not move the wire, so a point within 1e-9 of
    // the last one kept is dropped.
    CQVKCurves curves;
    DrawStackedCut(stack, machine, f, Millimetres(), curves);
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CPointList points;
        curves.GetAt(i)->GetVertices(points);
        for (const auto& p : points)
            if (out.empty() || std::hypot(out.back().first - p->x, out.back().second - p->y) > 1e-9)
                out.push_back({p->x, p->y});
    }
    return out;
}

// Compares with the last point kept, not with the previous input point, so a run of very short
// steps still yields a point once it has moved further than kReplayReach. Two paths can be
// compared index by index only after both have gone through here.
std::vector<std::pair<double, double>> WithoutRepeats(const std::vector<std::pair<double, double>>& in)
{
    std::vector<std::pair<double, double>> out;
    for (const auto& p : in)
        if (out.empty() || std::hypot(out.back().first - p.first, out.back().second - p.second) > kReplayReach)
            out.push_back(p);
    return out;
}

// The settings file lives in this folder, which a fresh test home may not have yet. Calling it
// again does no harm, since create_directories accepts a folder that exists.
void EnsureSettingsFolder()
{
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
}

}  // namespace

// Writes a controller file for the two-part stack and checks its first 12 and last 5 lines word
// for word, its line ends, and the extents of the solid written into the same folder.
TEST(LatheCut, ControllerFileHasTheFixedHeaderParamsAndFooter)
{
    EnsureSettingsFolder();
    CStackedParts stack;
    MakeTwoPartStack(stack);
    const std::filesystem::path file = TestHome() / "out" / "lathe.nc";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(WriteStackedControllerFile(stack, StackedMachine::Lathe, file));
    const std::vector<std::string> lines = Lines(ReadBytes(file));
    // Guards the iterator steps below: taking 12 lines from the start and 5 from the end needs a
    // file at least that long.
    ASSERT_GT(lines.size(), 30u);
    const std::vector<std::string> head(lines.begin(), lines.begin() + 12);
    EXPECT_EQ(head, (std::vector<std::string>{"(Begin Header section)", "G21", "G17", "G90", "G94",
                                              "(End Header section)", "(param, AxisNames=XUYVA)", "(param, RotType=H)",
                                              "(param, RotInvert=N)", "(param, StlFile=Preview.stl)",
                                              "(param, RotOffset=10.00)", "(param, towerDistance=150.0)"}));
    const std::vector<std::string> tail(lines.end() - 5, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"(Switch Off Hot wire)", "M5", "(Begin Footer section)", "M30",
                                              "(End Footer section)"}));
    // CR LF on disk, every line.
    const std::string bytes = ReadBytes(file);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r'));
    // The solid beside it, as the outside reader measures it.
    const std::filesystem::path stl = file.parent_path() / kStackedPreviewStlName;
    ASSERT_TRUE(std::filesystem::exists(stl));
    // The numpy-stl package reads the solid and prints its six limits in the order of the expected
    // array further down: smallest and largest x, then y, then z. If the command fails, its output
    // is shown by the assertion that parses the numbers.
    const std::string box = CommandOutput(
        "/usr/bin/python3 -c \"from stl import mesh; m = mesh.Mesh.from_file('" + stl.string() +
        "'); print(' '.join(repr(float(v)) for v in (m.x.min(), m.x.max(), m.y.min(), m.y.max(), m.z.min(), "
        "m.z.max())))\"");
    std::istringstream in(box);
    double v[6] = {};
    for (double& x : v)
        ASSERT_TRUE(in >> x) << box;
    const C3DBox e = stack.GetExtents();
    const double expected[6] = {e.minX, e.maxX, e.minY, e.maxY, e.minZ, e.maxZ};
    // The reader holds coordinates in single precision, so the limits are compared to a thousandth
    // of a millimetre and not exactly.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-3) << i;
}

// Draws the same stack for both machines and converts each lathe point into the table point it
// should match. The offsets and ExtendInOut are set alike on both sides, so that the paths differ
// by the placement alone.
TEST(LatheCut, TableFileNamesItsAxisAndPlacesLikeAMirroredLathe)
{
    CStackedParts stack;
    MakeTwoPartStack(stack);
    stack.lathe.XOffsetMM = stack.table.XOffsetMM = 30.0;
    stack.lathe.YOffsetMM = stack.table.YOffsetMM = 15.0;
    stack.table.ExtendInOut = stack.lathe.ExtendInOut = 0;
    // The formatter is made for the lathe even though the table is cut below. RotType=V in the
    // text shows that the axis type follows the machine passed to BuildStackedCut and not the
    // formatter's own.
    CDialGCodeStacked f(StackedMachine::Lathe);
    f.SetControllerFormat();
    const CDial3DPreviewSettingValues values(1);
    const std::string text = BuildStackedCut(stack, StackedMachine::Table, f, Millimetres(), values, true).text;
    EXPECT_NE(text.find("(param, RotType=V)\n"), std::string::npos);
    EXPECT_NE(text.find("(param, RotOffset=30.00)\n"), std::string::npos);
    EXPECT_EQ(text.find("RotType=H"), std::string::npos);
    // A lathe point (y + Xoff, -x + Yoff) is the table's (-x + Xoff, y + Yoff).
    const auto lathe = DrawnPoints(stack, StackedMachine::Lathe, f);
    const auto table = DrawnPoints(stack, StackedMachine::Table, f);
    ASSERT_EQ(lathe.size(), table.size());
    ASSERT_GT(lathe.size(), 10u);
    for (std::size_t i = 0; i < lathe.size(); ++i) {
        // Undoes the lathe placement to get the part's own x and y. For a part point (20, 0) the
        // lathe draws (30, -5); back from that, x = 15 + 5 = 20 and y = 30 - 30 = 0, and the table
        // must draw (10, 15).
        const double x = 15.0 - lathe[i].second, y = lathe[i].first - 30.0;
        EXPECT_NEAR(table[i].first, -x + 30.0, 1e-9) << i;
        EXPECT_NEAR(table[i].second, y + 15.0, 1e-9) << i;
    }
}

TEST(LatheCut, OrderOfPartsAndSectionsAndTheRapidSwitch)
{
    CStackedParts stack;
    MakeTwoPartStack(stack);
    CDialGCodeStacked f(StackedMachine::Lathe);
    f.AddCommenti = 1;
    const CDial3DPreviewSettingValues values(0);
    const struct {
        const char* name;
        int endFirst;
        int doubleCut;
        int sempreLento;
        const char* firstPart;
        // The order in which the four rotations of the box must appear. A double cut takes
        // rotation 1 together with 3, and then 4 together with 2.
        std::vector<int> boxRotations;
    } cases[] = {
        {"plain", 0, 0, 1, "Twist", {1, 2, 3, 4}},
        {"from the last part", 1, 0, 0, "Box", {1, 2, 3, 4}},
        {"both sides in one step", 0, 1, 0, "Twist", {1, 3, 4, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row sets all three switches, so nothing carries over from the row before on the
        // shared stack.
        stack.lathe.EndFirst = c.endFirst;
        stack.lathe.DoubleCut = c.doubleCut;
        stack.lathe.SempreLento = c.sempreLento;
        const std::string text = BuildStackedCut(stack, StackedMachine::Lathe, f, Millimetres(), values, false).text;
        const std::size_t first = text.find(";Start cutting part: ");
        ASSERT_NE(first, std::string::npos);
        // 21 is the length of ";Start cutting part: ", so the comparison starts at the part's
        // name. The 28 further down is likewise the length of the rotation comment, after which
        // stoi reads digits up to the first other character.
        EXPECT_EQ(text.compare(first + 21, std::string(c.firstPart).size(), c.firstPart), 0);
        std::vector<int> rotations;
        for (std::size_t at = text.find(";Part Box, Start Rotation N."); at != std::string::npos;
             at = text.find(";Part Box, Start Rotation N.", at + 1))
            rotations.push_back(std::stoi(text.substr(at + 28)));
        EXPECT_EQ(rotations, c.boxRotations);
        EXPECT_EQ(text.find("StlFile"), std::string::npos);
        // A rapid is a line that starts with G0. The test can rely on this because two-digit G
        // words are off here, so a feed is written G1 and not G01.
        const bool rapids = text.find("\nG0") != std::string::npos;
        EXPECT_EQ(rapids, !c.sempreLento) << "rapid moves only without always-cutting-speed";
    }
    // The param lines are written as comments. Switching comments off removes them even though the
    // last argument, which was false above, is now true.
    f.AddCommenti = 0;
    const std::string quiet = BuildStackedCut(stack, StackedMachine::Lathe, f, Millimetres(), values, true).text;
    EXPECT_EQ(quiet.find("param, "), std::string::npos) << "no comments, no param lines";
}

// Cuts the stack for both machines in the user's and the controller's format, lets other programs
// read the file, and compares the points they reach with the preview. An agreement here does not
// rest on the formatter reading its own text.
TEST(LatheCut, IndependentReadersReadEveryLineAndReachTheSamePoints)
{
    if (!HaveGCodeReaders())
        GTEST_SKIP() << "the G-code readers are not installed";
    EnsureSettingsFolder();
    CStackedParts stack;
    MakeTwoPartStack(stack);
    stack.GetAt(1)->angle = 0.5;
    // The angle was changed after MakeTwoPartStack had laid out the stack, so the layout is
    // brought up to date before cutting.
    stack.UpdateLayout();
    for (const StackedMachine machine : {StackedMachine::Lathe, StackedMachine::Table}) {
        for (const bool controller : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(machine)) + (controller ? " controller" : " user"));
            CDialGCodeStacked f(machine);
            // The stored settings are loaded before SetControllerFormat, which replaces most of
            // them but keeps the rotation speed.
            f.LoadSettings();
            if (controller)
                f.SetControllerFormat();
            const std::filesystem::path file = TestHome() / "replay.nc";
            ASSERT_TRUE(WriteStackedCutFile(stack, machine, file, &f));
            const std::string bytes = ReadBytes(file);
            // The readers are told the axis words in the order of the format: the controller file
            // names its axes XUYV, the user's file X, Y, U and V. r.left is the path of the
            // left-hand pair.
            const Replay r = ReadReplay(file, controller ? "X U Y V" : "X Y U V");
            EXPECT_TRUE(r.unread.empty()) << r.unread.front();
            // The reader must account for each line feed in the file, so a line it passed over in
            // silence fails here even when unread is empty.
            EXPECT_EQ(r.lines, std::count(bytes.begin(), bytes.end(), '\n'));
            const auto written = DrawnPoints(stack, machine, f);
            const auto replayed = WithoutRepeats(r.left);
            // The lengths have to agree before the loop, which uses one index for both lists.
            ASSERT_EQ(replayed.size(), WithoutRepeats(written).size());
            const auto drawn = WithoutRepeats(written);
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                EXPECT_NEAR(replayed[i].first, drawn[i].first, kReplayReach) << i;
                EXPECT_NEAR(replayed[i].second, drawn[i].second, kReplayReach) << i;
            }
        }
    }
}

// The target folder is missing on purpose. The writer has to return false, leave a message with
// the reporter and not create the folder.
TEST(LatheCut, AFileThatCannotBeWrittenLeavesNothingBehind)
{
    EnsureSettingsFolder();
    CStackedParts stack;
    MakeTwoPartStack(stack);
    const std::filesystem::path file = TestHome() / "no_such_folder" / "cut.nc";
    EXPECT_FALSE(WriteStackedCutFile(stack, StackedMachine::Lathe, file));
    EXPECT_FALSE(TestReporter().messages.empty());
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}

TEST(LatheCut, ControllerFilesOfBothMachinesStartFromTheControllersOwnSection)
{
    EnsureSettingsFolder();
    CStackedParts stack;
    MakeTwoPartStack(stack);
    const IniFilePath ini;
    const std::string lathe = CDialGCodeStacked::GetSectionName(StackedMachine::Lathe);
    const std::string table = CDialGCodeStacked::GetSectionName(StackedMachine::Table);
    ASSERT_EQ(CDialGCodeStacked::GetSectionName(kStackedControllerSettings), table);
    for (const StackedMachine machine : {StackedMachine::Lathe, StackedMachine::Table}) {
        SCOPED_TRACE(static_cast<int>(machine));
        // Writes the file afresh on each call and returns its bytes, so that a change in the
        // settings shows as a difference. EXPECT_TRUE is used because the ASSERT macros cannot
        // stand in a function that returns a value.
        const auto written = [&] {
            const std::filesystem::path file = TestHome() / "controller.nc";
            EXPECT_TRUE(WriteStackedControllerFile(stack, machine, file));
            return ReadBytes(file);
        };
        // Both speeds go back to 10 at the start of each round, since the round before left them
        // at 0.5 and the base file would otherwise be the slow one.
        ini.IniWriteDouble(lathe, "VelocitaRotRpM", 10.0);
        ini.IniWriteDouble(table, "VelocitaRotRpM", 10.0);
        const std::string base = written();
        // The rotation speed is what the controller format keeps of the stored settings.
        ini.IniWriteDouble(lathe, "VelocitaRotRpM", 0.5);
        ini.IniWriteInt(lathe, "Modo3Assi", 1);
        EXPECT_EQ(written(), base) << "the lathe's own section does not reach the controller file";
        ini.IniWriteDouble(table, "VelocitaRotRpM", 0.5);
        EXPECT_NE(written(), base) << "slower turns take longer";
    }
    // Puts the speeds back to 10 rpm, so that tests sharing this settings file do not pick up 0.5.
    ini.IniWriteDouble(lathe, "VelocitaRotRpM", 10.0);
    ini.IniWriteDouble(table, "VelocitaRotRpM", 10.0);
}
