// The stacked parts G-code formatter: the exact lines it writes for moves,
// rotations, numbering, units, header texts and the two-carriage mode, and the
// settings it keeps per machine.

#include "cam/hotwire/GCodeText.h"
#include "cam/parts3d/GCodeStacked.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits at line feeds only, so a stray carriage return would stay in the line and show up in the
// comparison. The line feed that ends the text adds no empty entry.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

CutSettings Millimetres()
{
    CutSettings cut;
    cut.cuttingSpeedMMPerMin = 200.0;
    return cut;
}

// One row of the table. setUp may change both the formatter and the cut settings before anything
// is written, moves runs after the header, and expected holds the whole text, header lines
// included.
struct FormatterCase {
    const char* name;
    std::function<void(CDialGCodeStacked&, CutSettings&)> setUp;
    std::function<void(const CDialGCodeStacked&, GCodeWriteState&)> moves;
    std::vector<std::string> expected;
};

// The order matters: setUp comes first, then UpdateSpacing so that changed blank switches take
// effect, and only then is the write state built from cut, so that a unit or slow rapids chosen by
// the case reach it.
void RunCase(const FormatterCase& c)
{
    SCOPED_TRACE(c.name);
    CDialGCodeStacked f(StackedMachine::Lathe);
    CutSettings cut = Millimetres();
    c.setUp(f, cut);
    f.UpdateSpacing();
    GCodeWriteState w(cut);
    f.WriteHeader(w);
    c.moves(f, w);
    EXPECT_EQ(Lines(w.text), c.expected);
}

const auto kDefaults = [](CDialGCodeStacked&, CutSettings&) {};
// The turn repeats X10 Y20 on purpose. Unchanged words are left out, so the second move shows only
// its A and F words.
const auto kRapidThenTurn = [](const CDialGCodeStacked& f, GCodeWriteState& w) {
    f.RapidMove(w, 10, 20, 0);
    f.FeedMove(w, 10, 20, 90);
};

}  // namespace

TEST(GCodeStacked, WritesTheExactLinesOfEachSetting)
{
    const std::vector<FormatterCase> cases = {
        {"defaults: only A and the inverse-time F after G93",
         kDefaults,
         kRapidThenTurn,
         {"G21", "G17", "G90", "G94", "G0X10.0000Y20.0000A0.0000", "G93", "G1A90.0000F40.0000"}},
        {"a repeated move writes nothing",
         kDefaults,
         [](const CDialGCodeStacked& f, GCodeWriteState& w) {
             // The extra move has the same target as the last move of kRapidThenTurn, so the
             // expected lines equal those of the first case.
             kRapidThenTurn(f, w);
             f.FeedMove(w, 10, 20, 90);
         },
         {"G21", "G17", "G90", "G94", "G0X10.0000Y20.0000A0.0000", "G93", "G1A90.0000F40.0000"}},
        {"numbering: header text and comments take no number",
         [](CDialGCodeStacked& f, CutSettings&) {
             // Numbers start at 100 and go up in steps of 5, and the count runs on from the header
             // into the moves: G94 gets N115 and the first move N120, with the unnumbered closing
             // comment between them using up nothing.
             f.AbilitaNumBlocchi = 1;
             f.AddCommenti = 1;
             f.Header = "(start)";
         },
         kRapidThenTurn,
         {";Begin Header section", "(start)", "N100G21", "N105G17", "N110G90", "N115G94", ";End Header section",
          "N120G0X10.0000Y20.0000A0.0000", "N125G93", "N130G1A90.0000F40.0000"}},
        {"350 after 0 is written -10",
         kDefaults,
         [](const CDialGCodeStacked& f, GCodeWriteState& w) {
             // From 0 the short way to 350 is 10 degrees backwards. At 3600 degrees a minute that
             // takes 1/360 minute, hence F360.0000.
             f.RapidMove(w, 0, 0, 0);
             f.FeedRotate(w, 350);
         },
         {"G21", "G17", "G90", "G94", "G0X0.0000Y0.0000A0.0000", "G93", "G1A-10.0000F360.0000"}},
        {"negative zero is written as zero",
         kDefaults,
         [](const CDialGCodeStacked& f, GCodeWriteState& w) { f.RapidMove(w, -0.00001, 1, 0); },
         {"G21", "G17", "G90", "G94", "G0X0.0000Y1.0000A0.0000", "G93"}},
        {"inches: G20, 6 decimals, angles unconverted",
         [](CDialGCodeStacked&, CutSettings& cut) { cut.unit = OutputUnit::Inch; },
         kRapidThenTurn,
         {"G20", "G17", "G90", "G94", "G0X0.393701Y0.787402A0.000000", "G93", "G1A90.000000F40.0000"}},
        {"a stored header of two lines",
         [](CDialGCodeStacked& f, CutSettings&) { f.Header = CrToLineBreaks("A<CR>B"); },
         [](const CDialGCodeStacked&, GCodeWriteState&) {},
         {"A", "B", "G21", "G17", "G90", "G94"}},
        {"two carriages: HL and HR words, twice the feed without G93",
         [](CDialGCodeStacked& f, CutSettings&) {
             // With Modo3Assi at 0 the U and V words follow X and Y. In the second move Y and V
             // stay at 0 and are left out, while X and U both travel 100 mm and the feed is
             // written as 2 x 200 = 400.
             f.Modo3Assi = 0;
             f.UsaG93 = 0;
         },
         [](const CDialGCodeStacked& f, GCodeWriteState& w) {
             f.RapidMove(w, 0, 0, 0);
             f.FeedMove(w, 100, 0, 0);
         },
         {"G21", "G17", "G90", "G94", "G0X0.0000Y0.0000U0.0000V0.0000A0.0000", "G1X100.0000U100.0000F400.0000"}},
        {"without G93 a slow turn feeds at the rotation speed",
         [](CDialGCodeStacked& f, CutSettings&) { f.UsaG93 = 0; },
         [](const CDialGCodeStacked& f, GCodeWriteState& w) {
             // The first feed moves 1 mm, which takes 0.005 minutes at 200 mm/min, but its 90
             // degree turn needs 0.025 minutes. The turn is the slower part, so F is 3600 degrees
             // a minute. The next feed moves 100 mm without turning and goes back to F200.
             f.RapidMove(w, 0, 0, 0);
             f.FeedMove(w, 1, 0, 90);
             f.FeedMove(w, 101, 0, 90);
         },
         {"G21", "G17", "G90", "G94", "G0X0.0000Y0.0000A0.0000", "G1X1.0000A90.0000F3600.0000",
          "G1X101.0000F200.0000"}},
        {"blanks and two-digit G words",
         [](CDialGCodeStacked& f, CutSettings&) {
             // AddSpazio puts a blank after each word, the last one included, so the expected
             // lines end in a blank that must not be trimmed.
             f.AddSpazio = 1;
             f.UsaGXX = 1;
         },
         [](const CDialGCodeStacked& f, GCodeWriteState& w) { f.RapidMove(w, 1, 2, 3); },
         {"G21 ", "G17 ", "G90 ", "G94 ", "G00 X 1.0000 Y 2.0000 A 3.0000 ", "G93 "}},
        {"slow rapids: no G0 at all",
         [](CDialGCodeStacked&, CutSettings& cut) { cut.slowRapids = true; },
         [](const CDialGCodeStacked& f, GCodeWriteState& w) {
             // The first position is written before G93, with F in mm per minute. The turn after
             // it is in inverse time: 36 degrees at 3600 a minute take 0.01 minutes, which gives
             // F100.
             f.RapidMove(w, 1, 2, 0);
             f.RapidRotate(w, 36);
         },
         {"G21", "G17", "G90", "G94", "G1X1.0000Y2.0000A0.0000F200.0000", "G93", "G1A36.0000F100.0000"}},
        {"the footer between its comments",
         [](CDialGCodeStacked& f, CutSettings&) {
             f.Footer = "M30";
             f.AddCommenti = 1;
             f.PrefissoCommento = "(";
             f.PostfissoCommento = ")";
         },
         [](const CDialGCodeStacked& f, GCodeWriteState& w) { f.WriteFooter(w); },
         {"(Begin Header section)", "G21", "G17", "G90", "G94", "(End Header section)", "(Begin Footer section)", "M30",
          "(End Footer section)"}},
    };
    for (const FormatterCase& c : cases)
        RunCase(c);
}

// UnwrapAngle adds or takes off whole turns until the angle lies within 180 degrees of the last
// one written. From 10, an input of 190 is exactly half a turn away and stays, 191 becomes 191 -
// 360 = -169, and 1090 loses three turns to become 10. A difference of exactly 180 is kept in both
// directions, as 190 and -170 show.
TEST(GCodeStacked, UnwrapsEveryAngleToWithinHalfATurn)
{
    CDialGCodeStacked f(StackedMachine::Table);
    GCodeWriteState w(Millimetres());
    f.WriteHeader(w);
    EXPECT_DOUBLE_EQ(CDialGCodeStacked::UnwrapAngle(w, 725.0), 725.0);  // nothing known yet
    // Set by hand in place of a move, so that each pair below is measured from 10. UnwrapAngle
    // does not store its result here, so the pairs do not depend on their order.
    w.lastAngle = 10.0;
    for (const auto& [in, out] : std::vector<std::pair<double, double>>{
             {350, -10}, {190, 190}, {191, -169}, {-170, -170}, {-171, 189}, {1090, 10}, {-1070, 10}})
        EXPECT_DOUBLE_EQ(CDialGCodeStacked::UnwrapAngle(w, in), out) << in;
}

// Follows the settings through defaults, saving, the raw keys in the file and loading into a new
// formatter. The table is loaded last to show that saving the lathe did not touch the other
// machine's section.
TEST(GCodeStacked, KeepsItsSettingsPerMachineUnderItsOwnKeys)
{
    EXPECT_EQ(CDialGCodeStacked::GetSectionName(StackedMachine::Lathe), "DialGCodeStacked_Lathe");
    EXPECT_EQ(CDialGCodeStacked::GetSectionName(StackedMachine::Table), "DialGCodeStacked_Table");
    CDialGCodeStacked lathe(StackedMachine::Lathe);
    lathe.LoadSettings();
    EXPECT_EQ(lathe.UsaG93, 1);
    EXPECT_DOUBLE_EQ(lathe.VelocitaRotRpM, 10.0);
    EXPECT_EQ(lathe.Modo3Assi, 1);
    EXPECT_EQ(lathe.NomeAsseRot, "A");
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    // An INI value fills a single line, so a line break in the header is stored as <CR> and turned
    // back into CR LF on loading. Both forms are checked below.
    lathe.Header = "A\r\nB";
    lathe.NomeAsseRot = "B";
    lathe.VelocitaRotRpM = 0.0;  // kept at the slowest rotation
    lathe.PostfissoCommento = "]";
    ASSERT_TRUE(lathe.SaveSettings());
    const IniFilePath ini;
    EXPECT_EQ(ini.IniReadString("DialGCodeStacked_Lathe", "Header", ""), "A<CR>B");
    // The default "none" coming back shows that the key is absent from the section, which an empty
    // default could not tell from an empty value.
    EXPECT_EQ(ini.IniReadString("DialGCodeStacked_Lathe", "UsaUnSoloF", "none"), "none");
    CDialGCodeStacked again(StackedMachine::Lathe);
    again.LoadSettings();
    EXPECT_EQ(again.Header, "A\r\nB");
    EXPECT_EQ(again.NomeAsseRot, "B");
    EXPECT_DOUBLE_EQ(again.VelocitaRotRpM, kStackedMinRpm);
    EXPECT_EQ(again.PostfissoCommento, "]");
    CDialGCodeStacked table(StackedMachine::Table);
    table.LoadSettings();
    EXPECT_EQ(table.NomeAsseRot, "A");
}

// In preview mode the same calls that would write text collect polylines instead.
// StartPreviewCurve begins a new polyline in the given colour, and the first point reached after
// it also ends the previous polyline, so that no gap is drawn between them.
TEST(GCodeStacked, PreviewDrawsJoinedPolylinesAndWritesNothing)
{
    CQVKCurves curves;
    CDialGCodeStacked f(StackedMachine::Lathe);
    f.SetPreview(&curves);
    GCodeWriteState w(Millimetres());
    f.WriteHeader(w);
    f.StartPreviewCurve(1);
    f.RapidMove(w, 0, 0, 0);
    f.FeedMove(w, 10, 0, 45);
    // The turn leaves X and Y in place and adds no vertex. The first polyline is therefore (0, 0),
    // (10, 0) and the joining point (10, 10), where the second one starts.
    f.FeedRotate(w, 90);
    f.StartPreviewCurve(5);
    f.FeedMove(w, 10, 10, 0);
    f.FeedMove(w, 20, 10, 0);
    // The header was sent through the formatter too, so the empty text covers header lines as well
    // as moves.
    EXPECT_EQ(w.text, "");
    ASSERT_EQ(curves.GetSize(), 2);
    CPointList first, second;
    ASSERT_TRUE(curves.GetAt(0)->GetVertices(first));
    ASSERT_TRUE(curves.GetAt(1)->GetVertices(second));
    ASSERT_EQ(first.GetSize(), 3);  // joined to the next curve's start
    EXPECT_DOUBLE_EQ(first.GetAt(2)->y, 10.0);
    ASSERT_EQ(second.GetSize(), 2);
    EXPECT_EQ(curves.GetAt(1)->color, 5);
}

namespace {

// The section as the formatter wrote it before it shared the common keys'
// writer: every key, in this order, one by one.
void SaveKeyByKey(const CDialGCodeStacked& f, const std::string& s)
{
    // Serves as the reference for SaveSettings. The comparison is made on bytes, so the order of
    // these writes counts as much as their values, and a key added to the formatter's section has
    // to be added here in the same place.
    const IniFilePath ini;
    ini.IniWriteString(s, "Header", LineBreaksToCr(f.Header));
    ini.IniWriteString(s, "Footer", LineBreaksToCr(f.Footer));
    ini.IniWriteInt(s, "AbilitaNumBlocchi", f.AbilitaNumBlocchi);
    ini.IniWriteInt(s, "NumBloccoIniziale", f.NumBloccoIniziale);
    ini.IniWriteInt(s, "NumBloccoPasso", f.NumBloccoPasso);
    ini.IniWriteInt(s, "AddSpazio", f.AddSpazio);
    ini.IniWriteInt(s, "AddSpazioDopoG", f.AddSpazioDopoG);
    ini.IniWriteInt(s, "UsaGXX", f.UsaGXX);
    ini.IniWriteInt(s, "UsaG93", f.UsaG93);
    // The lower limit is applied while writing and the formatter's own value stays as it is.
    // SaveSettings limits it the same way: a speed of 0 is stored as kStackedMinRpm.
    ini.IniWriteDouble(s, "VelocitaRotRpM", std::max(f.VelocitaRotRpM, kStackedMinRpm));
    ini.IniWriteString(s, "NomeAsseHL", f.NomeAsseHL);
    ini.IniWriteString(s, "NomeAsseHR", f.NomeAsseHR);
    ini.IniWriteString(s, "NomeAsseVL", f.NomeAsseVL);
    ini.IniWriteString(s, "NomeAsseVR", f.NomeAsseVR);
    ini.IniWriteString(s, "NomeAsseRot", f.NomeAsseRot);
    ini.IniWriteInt(s, "Modo3Assi", f.Modo3Assi);
    ini.IniWriteString(s, "NomeFiloOn", f.NomeFiloOn);
    ini.IniWriteString(s, "NomeFiloOff", f.NomeFiloOff);
    ini.IniWriteInt(s, "AddCommenti", f.AddCommenti);
    ini.IniWriteString(s, "PrefissoCommento", f.PrefissoCommento);
    ini.IniWriteString(s, "PostfissoCommento", f.PostfissoCommento);
}

}  // namespace

// Saves the same settings twice from an identical starting file, once through SaveSettings and
// once key by key, and compares the bytes. The two starting files cover creating the section and
// replacing values inside an existing one with a neighbour after it.
TEST(GCodeStacked, SavedSettingsFileIsByteForByteTheOneItAlwaysWrote)
{
    const std::filesystem::path file = IniFilePath().GetPath();
    std::filesystem::create_directories(file.parent_path());
    // The test overwrites the real settings file of the test environment, so its content is held
    // here and written back at the end.
    const std::string kept = std::filesystem::exists(file) ? ReadBytes(file) : std::string();
    CDialGCodeStacked f(StackedMachine::Table);
    f.Header = "G54\r\nM7";
    f.Footer = "M30";
    f.AbilitaNumBlocchi = 1;
    f.NumBloccoIniziale = 10;
    f.NumBloccoPasso = 2;
    f.AddSpazio = 1;
    f.UsaGXX = 1;
    f.UsaG93 = 0;
    f.VelocitaRotRpM = 2.5;
    f.NomeAsseHL = "B";
    f.Modo3Assi = 0;
    f.NomeFiloOn = "M8";
    f.AddCommenti = 1;
    f.PrefissoCommento = "(";
    f.PostfissoCommento = ")";
    const std::string section = CDialGCodeStacked::GetSectionName(StackedMachine::Table);
    // Into a settings file without the section, and over one that holds it with other values.
    for (const std::string& before :
         {std::string("[Options]\r\nX=1\r\n"), "[" + section + "]\r\nUsaG93=1\r\nHeader=old\r\n[Other]\r\nY=2\r\n"}) {
        WriteBytes(file, before);
        ASSERT_TRUE(f.SaveSettings());
        const std::string saved = ReadBytes(file);
        // The starting content is put back before the second save. Without this SaveKeyByKey would
        // write over the section SaveSettings had just made, and a wrong key order or an extra key
        // could go unnoticed.
        WriteBytes(file, before);
        SaveKeyByKey(f, section);
        EXPECT_EQ(saved, ReadBytes(file));
        // An independent INI reader finds exactly the formatter's keys.
        const std::string keys = CommandOutput("crudini --get '" + file.string() + "' " + section);
        EXPECT_EQ(keys.find("UsaUnSoloF"), std::string::npos);
        EXPECT_NE(keys.find("PostfissoCommento"), std::string::npos) << keys;
        // Doubles are stored with eight decimals, so 2.5 is read back as 2.50000000. The line feed
        // comes from crudini's output.
        EXPECT_EQ(CommandOutput("crudini --get '" + file.string() + "' " + section + " VelocitaRotRpM"),
                  "2.50000000\n");
    }
    WriteBytes(file, kept);
}
