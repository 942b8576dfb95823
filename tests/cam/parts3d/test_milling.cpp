// Lathe-type milling: the tool samples and accuracy tables, the exact lines of
// the milling formatter, the slice paths of openscad parts (checked for
// clearance by shapely), the G-code writer (replayed by the independent
// readers) and the stops of a computation.

#include "cam/hotwire/GCodeText.h"
#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/MillingGCode.h"
#include "cam/parts3d/MillingOutput.h"
#include "cam/parts3d/MillingPaths.h"
#include "cam/parts3d/MillingTool.h"
#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Positions carry the rotary angle in radians as their fourth value, while the A word is in
// degrees: kPi / 2 is written as A90.
constexpr double kPi = std::numbers::pi;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

}  // namespace

// --- tool model ------------------------------------------------------------------------------------------

TEST(MillingTool, SamplesTheBallInTheirOrder)
{
    // A ball of diameter 6 has R = 3, and at an offset x from its centre the radius is sqrt(R² -
    // x²). For x = 1.5 that is sqrt(9 - 2.25) = 2.598. The order is part of the check: the first
    // 1, 3, 5 or 9 samples each form a symmetric set, and these are the pass counts of the
    // accuracy levels.
    const auto s = MillingToolSamples(6.0);
    const double c1 = std::sqrt(9.0 - 2.25), c2 = std::sqrt(9.0 - 0.5625), c3 = std::sqrt(9.0 - 5.0625);
    const std::vector<std::pair<double, double>> expected = {
        {0, 3}, {3, 0}, {-3, 0}, {1.5, c1}, {-1.5, c1}, {0.75, c2}, {-0.75, c2}, {2.25, c3}, {-2.25, c3}};
    ASSERT_EQ(s.size(), expected.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(s[i].offset, expected[i].first);
        EXPECT_NEAR(s[i].radius, expected[i].second, 1e-12);
    }
    EXPECT_NEAR(c1, 2.598, 1e-3);
    EXPECT_NEAR(c2, 2.904, 1e-3);
    EXPECT_NEAR(c3, 1.984, 1e-3);
}

// Runs through the levels with a 4 mm tool, so R is 2 and the spacing of level 1 is 2 x 2/3 =
// 1.333. Levels 6 and -1 lie outside the table and give the values of level 0.
TEST(MillingTool, AccuracyTablesByLevel)
{
    struct Row {
        int level, passes;
        double spacing;  // x R
        int raster;
    };
    const std::vector<Row> rows = {{0, 1, 1.0, 300},       {1, 3, 2.0 / 3.0, 450},  {2, 3, 1.0 / 3.0, 600},
                                   {3, 5, 1.0 / 6.0, 900}, {4, 5, 1.0 / 9.0, 1350}, {5, 9, 1.0 / 18.0, 1800},
                                   {6, 1, 1.0, 300},       {-1, 1, 1.0, 300}};
    CStackedParts stack;
    CStackedPartEntry* e = stack.AddPart();
    stack.milling.ToolDiameterMM = 4.0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        stack.milling.Accuracy = r.level;
        // Prepared again for each row, because the row has just changed stack.milling and the
        // working settings are a separate copy.
        ASSERT_TRUE(PrepareMillingSettings(stack, false));
        EXPECT_EQ(stack.GetAccuracyPassCount(), r.passes);
        EXPECT_EQ(MillingPassCount(r.level), r.passes);
        EXPECT_DOUBLE_EQ(GetAngularPointSpacing(*e), 2.0 * r.spacing);
        EXPECT_EQ(GetRasterResolution(*e), r.raster);
    }
}

TEST(MillingTool, WorkingSettingsTakeTheSafeRadius)
{
    CStackedParts stack;
    stack.milling.ToolDiameterMM = 6.0;
    stack.milling.SafeMM = 10.0;
    stack.workingMilling.ToolDiameterMM = 1.0;
    // With true as second argument the call is refused, and the working diameter of 1 shows that a
    // refusal changes nothing.
    EXPECT_FALSE(PrepareMillingSettings(stack, true));
    EXPECT_DOUBLE_EQ(stack.workingMilling.ToolDiameterMM, 1.0);
    ASSERT_TRUE(PrepareMillingSettings(stack, false));
    EXPECT_DOUBLE_EQ(stack.workingMilling.ToolDiameterMM, 6.0);
    // The working distance is measured to the tool's centre, so it is the set distance plus the
    // radius: 10 + 6 / 2 = 13.
    EXPECT_DOUBLE_EQ(stack.workingMilling.SafeMM, 13.0);
    // The radius is added in the copy only. If it went into stack.milling, each further
    // preparation would add it once more.
    EXPECT_DOUBLE_EQ(stack.milling.SafeMM, 10.0);
}

// --- formatter -------------------------------------------------------------------------------------------

namespace {

// One row of the milling table. Unlike a formatter setting, the lateral axis belongs to the stack,
// so setUp receives the stack as well.
struct MillCase {
    const char* name;
    std::function<void(CDialGCodeMill&, CutSettings&, CStackedParts&)> setUp;
    std::function<void(const CDialGCodeMill&, GCodeWriteState&)> moves;
    std::vector<std::string> expected;
};

const auto kNoSetUp = [](CDialGCodeMill&, CutSettings&, CStackedParts&) {};
// A feed move of X, Z and the rotary axis at 1.5 mm/min (no inverse time).
const auto kOneFeed = [](const CDialGCodeMill& f, GCodeWriteState& w) { f.FeedMove(w, C3DPoint(10, 0, 5, kPi / 2)); };
// Turns inverse time off, which removes the G93 line and makes F a plain speed: 1.5 is written as
// F1.5000. Most rows start from this and change one thing more.
const auto kPerMinute = [](CDialGCodeMill& f, CutSettings&, CStackedParts&) {
    f.UsaG93 = 0;
    f.VelocitaMillMM_Min = 1.5;
};
const std::vector<std::string> kHeader = {"G21", "G17", "G90", "G94"};

// Serves the rows whose header lines have their plain form. Rows with blanks, inches or numbering
// change the header itself and spell it out.
std::vector<std::string> WithHeader(std::vector<std::string> body)
{
    std::vector<std::string> out = kHeader;
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace

TEST(MillingGCode, WritesTheExactLinesOfEachSetting)
{
    const std::vector<MillCase> cases = {
        {"no blanks", kPerMinute, kOneFeed, WithHeader({"G1X10.0000Z5.0000A90.0000F1.5000"})},
        {"blank after G commands",
         [](CDialGCodeMill& f, CutSettings& c, CStackedParts& s) {
             // This blank follows G words only, so the header lines end in one while the move line
             // does not. The formatter must still keep the axis letters and their numbers
             // together.
             kPerMinute(f, c, s);
             f.AddSpazioDopoG = 1;
         },
         kOneFeed,
         {"G21 ", "G17 ", "G90 ", "G94 ", "G1 X10.0000 Z5.0000 A90.0000 F1.5000"}},
        {"blank between words",
         [](CDialGCodeMill& f, CutSettings& c, CStackedParts& s) {
             // Here the blanks stand between words and also between a letter and its number. The
             // move ends without one, unlike the lines of the stacked parts formatter with the
             // same switch.
             kPerMinute(f, c, s);
             f.AddSpazio = 1;
         },
         kOneFeed,
         {"G21 ", "G17 ", "G90 ", "G94 ", "G1 X 10.0000 Z 5.0000 A 90.0000 F 1.5000"}},
        {"two-digit G",
         [](CDialGCodeMill& f, CutSettings& c, CStackedParts& s) {
             kPerMinute(f, c, s);
             f.UsaGXX = 1;
         },
         kOneFeed, WithHeader({"G01X10.0000Z5.0000A90.0000F1.5000"})},
        {"an identical move writes nothing", kPerMinute,
         [](const CDialGCodeMill& f, GCodeWriteState& w) {
             // The closing rapid goes to the point already reached and is dropped too, so a change
             // from feed to rapid alone does not cause a line.
             kOneFeed(f, w);
             kOneFeed(f, w);
             f.RapidMove(w, C3DPoint(10, 0, 5, kPi / 2));
         },
         WithHeader({"G1X10.0000Z5.0000A90.0000F1.5000"})},
        {"negative zero", kPerMinute,
         [](const CDialGCodeMill& f, GCodeWriteState& w) { f.FeedMove(w, C3DPoint(-0.00001, 0, 5, 0)); },
         WithHeader({"G1X0.0000Z5.0000A0.0000F1.5000"})},
        {"inches: G20, 6 decimals, F with 4",
         [](CDialGCodeMill& f, CutSettings& c, CStackedParts& s) {
             // Lengths and speed are divided by 25.4: 25.4 mm gives X1, 12.7 mm gives Z0.5 and
             // 25.4 mm/min gives F1. The angle stays in degrees.
             kPerMinute(f, c, s);
             c.unit = OutputUnit::Inch;
             f.VelocitaMillMM_Min = 25.4;
         },
         [](const CDialGCodeMill& f, GCodeWriteState& w) { f.FeedMove(w, C3DPoint(25.4, 0, 12.7, kPi)); },
         {"G20", "G17", "G90", "G94", "G1X1.000000Z0.500000A180.000000F1.0000"}},
        {"inverse time after the first move, measured in the turning frame",
         [](CDialGCodeMill& f, CutSettings&, CStackedParts&) { f.VelocitaMillMM_Min = 10.0; },
         [](const CDialGCodeMill& f, GCodeWriteState& w) {
             // Seen from the turning part, half a turn at height 10 takes the tool from one side
             // of the axis to the other. The straight distance of 20 mm counts, not the arc of
             // about 31.4 mm, and one over 2 minutes gives F0.5.
             f.RapidMove(w, C3DPoint(0, 0, 10, 0));
             f.FeedMove(w, C3DPoint(0, 0, 10, kPi));  // half a turn at 10: 20 mm, 2 minutes
             f.FeedMove(w, C3DPoint(0, 0, 10, kPi));  // nothing
         },
         WithHeader({"G0X0.0000Z10.0000A0.0000", "G93", "G1A180.0000F0.5000"})},
        {"slow rapids are feeds",
         [](CDialGCodeMill& f, CutSettings& c, CStackedParts& s) {
             kPerMinute(f, c, s);
             c.slowRapids = true;
         },
         [](const CDialGCodeMill& f, GCodeWriteState& w) { f.RapidMove(w, C3DPoint(10, 0, 5, kPi / 2)); },
         WithHeader({"G1X10.0000Z5.0000A90.0000F1.5000"})},
        {"the Y word with the lateral axis, the rotary offset",
         [](CDialGCodeMill& f, CutSettings& c, CStackedParts& s) {
             // The lateral axis is what brings in the Y word. The rotary offset of half a turn is
             // added to the angle: 180 + 90 = 270.
             kPerMinute(f, c, s);
             s.lateralAxis = 1;
             f.rotaryOffset = kPi;
         },
         [](const CDialGCodeMill& f, GCodeWriteState& w) { f.FeedMove(w, C3DPoint(10, -2, 5, kPi / 2)); },
         WithHeader({"G1X10.0000Y-2.0000Z5.0000A270.0000F1.5000"})},
        {"numbering and comments",
         [](CDialGCodeMill& f, CutSettings& c, CStackedParts& s) {
             kPerMinute(f, c, s);
             f.AbilitaNumBlocchi = 1;
             f.AddSpazioDopoG = 1;
             f.AddCommenti = 1;
             f.PrefissoCommento = "(";
             f.PostfissoCommento = ")";
         },
         kOneFeed,
         {"(Begin Header section)", "N100 G21 ", "N105 G17 ", "N110 G90 ", "N115 G94 ", "(End Header section)",
          "N120 G1 X10.0000 Z5.0000 A90.0000 F1.5000"}},
    };
    for (const MillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The formatter is given the address of this stack by SetJob, so the stack is declared
        // first and outlives it. Both are new for each row, and no setting leaks into the next.
        CStackedParts stack;
        CDialGCodeMill f(StackedMachine::Lathe);
        CutSettings cut;
        // setUp runs before UpdateSpacing, which works from the blank switches, and before the
        // write state takes over cut.
        c.setUp(f, cut, stack);
        f.UpdateSpacing();
        f.SetJob(&stack);
        GCodeWriteState w(cut);
        f.WriteHeader(w);
        c.moves(f, w);
        // No row sets a footer text, and the expected lines show that nothing is written then, not
        // even the footer comments in the row that has comments on.
        f.WriteFooter(w);
        EXPECT_EQ(Lines(w.text), c.expected);
    }
}

// Until SetJob is called, the header, moves and blocks are all dropped without an error. The same
// write state is then used with a job, and the complete header shows that the dropped calls left
// no trace in it.
TEST(MillingGCode, WithoutAJobWritesNothingAndEndsInCrLf)
{
    CDialGCodeMill f(StackedMachine::Lathe);
    GCodeWriteState w{CutSettings{}};
    f.WriteHeader(w);
    f.FeedMove(w, C3DPoint(1, 2, 3, 0));
    f.WriteBlock(w, "M3");
    EXPECT_EQ(w.text, "");

    CStackedParts stack;
    f.SetJob(&stack);
    f.WriteHeader(w);
    const std::filesystem::path file = TestHome() / "crlf.nc";
    // The text in memory has plain line feeds, which is why Lines can compare it directly. The
    // carriage returns are added when the file is written.
    ASSERT_TRUE(WriteTextFileCrLf(file, w.text));
    EXPECT_EQ(ReadBytes(file), "G21\r\nG17\r\nG90\r\nG94\r\n");
}

// Goes from the defaults through saving to a second formatter that loads the same section. The
// speed of 0 comes back as kMillMinSpeed, the footer's line break is stored as <CR>, and the table
// still has its default axis name.
TEST(MillingGCode, KeepsItsSettingsPerMachine)
{
    EXPECT_EQ(CDialGCodeMill::GetSectionName(StackedMachine::Lathe), "DialGCodeMill_Lathe");
    EXPECT_EQ(CDialGCodeMill::GetSectionName(StackedMachine::Table), "DialGCodeMill_Table");
    CDialGCodeMill f(StackedMachine::Lathe);
    f.LoadSettings();
    EXPECT_EQ(f.UsaG93, 1);
    EXPECT_DOUBLE_EQ(f.VelocitaMillMM_Min, 60.0);
    EXPECT_EQ(f.NomeMotoreOn, "M3");
    EXPECT_EQ(f.NomeAsseZ, "Z");
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    f.Footer = "M30\r\nM2";
    f.NomeAsseRot = "B";
    f.VelocitaMillMM_Min = 0.0;
    ASSERT_TRUE(f.SaveSettings());
    EXPECT_EQ(IniFilePath().IniReadString("DialGCodeMill_Lathe", "Footer", ""), "M30<CR>M2");
    CDialGCodeMill again(StackedMachine::Lathe);
    again.LoadSettings();
    EXPECT_EQ(again.Footer, "M30\r\nM2");
    EXPECT_EQ(again.NomeAsseRot, "B");
    EXPECT_DOUBLE_EQ(again.VelocitaMillMM_Min, kMillMinSpeed);
    CDialGCodeMill table(StackedMachine::Table);
    table.LoadSettings();
    EXPECT_EQ(table.NomeAsseRot, "A");
}
