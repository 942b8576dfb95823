// Nothing unusable reaches a machine: every machine and path file is written with
// hostile values in the settings and in the contours, and each is either refused
// with a message (no file, the old one kept) or written with the checked default
// and a message; what is written is read back, the G-code by the independent
// readers, with every position inside the machine's travel.

#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CDialCutFile.h"
#include "cam/hotwire/CDialGCode4Assi.h"
#include "cam/hotwire/CDialGCodeTC.h"
#include "tests/cam/hotwire/GCodeBlockWriters.h"
#include "cam/hotwire/CMachineSettings.h"
#include "cam/hotwire/CheckedSettings.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "cam/hotwire/MachineProgramCheck.h"
#include "cam/hotwire/TangentialCutLogic.h"
#include "cam/hotwire/WriteCutProgram.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/IniFilePath.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The hostile numbers, as a damaged settings file or a stray import gives them.
const char* const kHostileTexts[] = {"nan", "inf", "-inf", "1e308", "0", "-200"};

class MachineProgramCheckTest : public HotwireTest {
protected:
    // The base class sets up first. Reports about settings are given once, so they are reset for
    // each test to hear its own, and the messages are cleared last so that nothing said during the
    // setup is counted.
    void SetUp() override
    {
        HotwireTest::SetUp();
        LastOutputFolder() = TestHome();
        ResetSettingReports();
        TestReporter().messages.clear();
    }
};

// The messages said since the last clear, one per line.
std::string Said()
{
    std::string all;
    for (const auto& m : TestReporter().messages)
        all += m.text + "\n";
    return all;
}

bool IsDigitAt(const std::string& text, std::size_t i)
{
    // An index past the end gives false, so callers can look ahead without checking the length.
    // The cast is needed because isdigit is undefined for negative char values.
    return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0;
}

// The end of the digits that start at i.
std::size_t DigitsEnd(const std::string& text, std::size_t i)
{
    // Returns i itself when no digit stands there.
    while (IsDigitAt(text, i))
        ++i;
    return i;
}

// Every number of a text: figures with a sign, a point and an exponent, each
// maybe, and the words nan and inf, from left to right.
std::vector<double> NumbersOf(const std::string& text)
{
    // A minus before inf is skipped as an ordinary character, so "-inf" comes out as plus
    // infinity. That is enough for the callers here, which ask of such a number only whether it is
    // finite.
    std::vector<double> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 3, "nan") == 0 || text.compare(i, 3, "inf") == 0) {
            out.push_back(text[i] == 'n' ? kNaN : kInf);
            i += 3;
            continue;
        }
        // j looks past the sign while i stays on it, so the substring converted below includes the
        // sign.
        std::size_t j = i + ((text[i] == '-' || text[i] == '+') ? 1 : 0);
        if (IsDigitAt(text, j)) {
            j = DigitsEnd(text, j);
            if (j < text.size() && text[j] == '.')
                j = DigitsEnd(text, j + 1);
        } else if (j < text.size() && text[j] == '.' && IsDigitAt(text, j + 1)) {
            j = DigitsEnd(text, j + 1);
        } else {
            ++i;
            continue;
        }
        if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
            const std::size_t sign = (j + 1 < text.size() && (text[j + 1] == '-' || text[j + 1] == '+')) ? 1 : 0;
            // The exponent is taken only when digits follow it: "1e+12" is one number, while "2e"
            // gives 2 and the e is skipped as text.
            if (IsDigitAt(text, j + 1 + sign))
                j = DigitsEnd(text, j + 1 + sign);
        }
        out.push_back(std::strtod(text.substr(i, j - i).c_str(), nullptr));
        // At least one digit has been consumed here, so the scan moves forward on every pass.
        i = j;
    }
    return out;
}

// The F words of a program (F, maybe a space, then figures and points with
// maybe a minus), each as written with its value.
std::vector<std::pair<std::string, double>> FWordsOf(const std::string& text)
{
    std::vector<std::pair<std::string, double>> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != 'F') {
            ++i;
            continue;
        }
        // from is where the value starts, after one optional blank. For "F 200.5" the pair is the
        // word "F 200.5" and the value 200.5.
        const std::size_t from = i + 1 + ((i + 1 < text.size() && text[i + 1] == ' ') ? 1 : 0);
        std::size_t j = from + ((from < text.size() && text[from] == '-') ? 1 : 0);
        const std::size_t figures = j;
        while (j < text.size() && (IsDigitAt(text, j) || text[j] == '.'))
            ++j;
        // An F without figures belongs to ordinary text. Only that one letter is skipped, so an F
        // right after it is still found.
        if (j == figures) {
            ++i;
            continue;
        }
        out.emplace_back(text.substr(i, j - i), std::strtod(text.substr(from, j - from).c_str(), nullptr));
        i = j;
    }
    return out;
}

// The first run of count figures in a text; empty when there is none.
std::string FiguresRun(const std::string& text, std::size_t count)
{
    // The 0 is a placeholder: search_n hands it to the predicate as second argument, and the
    // predicate ignores it.
    const auto at = std::search_n(text.begin(), text.end(), count, 0,
                                  [](char c, int) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    return at == text.end() ? std::string() : std::string(at, at + static_cast<std::ptrdiff_t>(count));
}

// The pen moves of an HPGL program (PU or PD, then x,y and a semicolon), in
// plotter units.
std::vector<std::pair<double, double>> PenMovesOf(const std::string& text)
{
    // The whole number that starts at i (maybe with a minus); its end, or
    // npos when there is none.
    const auto number = [&text](std::size_t i) {
        // digits skips an optional minus, so a lone minus with no figure behind it counts as no
        // number.
        const std::size_t digits = i + ((i < text.size() && text[i] == '-') ? 1 : 0);
        return IsDigitAt(text, digits) ? DigitsEnd(text, digits) : std::string::npos;
    };
    std::vector<std::pair<double, double>> out;
    // A P that does not start a complete move, such as a pen command without coordinates, is
    // passed over and the search goes on at the next character.
    for (std::size_t i = text.find('P'); i != std::string::npos; i = text.find('P', i + 1)) {
        if (i + 1 >= text.size() || (text[i + 1] != 'U' && text[i + 1] != 'D'))
            continue;
        const std::size_t xEnd = number(i + 2);
        if (xEnd == std::string::npos || xEnd >= text.size() || text[xEnd] != ',')
            continue;
        const std::size_t yEnd = number(xEnd + 1);
        if (yEnd == std::string::npos || yEnd >= text.size() || text[yEnd] != ';')
            continue;
        out.emplace_back(std::strtod(text.substr(i + 2, xEnd - i - 2).c_str(), nullptr),
                         std::strtod(text.substr(xEnd + 1, yEnd - xEnd - 1).c_str(), nullptr));
        // Continue behind the semicolon of this move; the loop step adds the one.
        i = yEnd;
    }
    return out;
}

}  // namespace

TEST_F(MachineProgramCheckTest, EveryKindOfValueIsCheckedAgainstItsLimit)
{
    const MachineLimits limits;  // 800 by 500 mm, 60 m/min, the speed the machine dialogs keep
    // mmPerUnit is the length of one program unit in millimetres (25.4 for inches). The limits are
    // in millimetres, so the same number can pass in one unit and fail in the other.
    struct Case {
        MachineValueKind kind;
        double value;
        double mmPerUnit;
        bool passes;
        std::string named;  // in the reason
    };
    // The limits themselves still pass: 800, 500 and the greatest speed are accepted, 800.001 and
    // 60001 are not. In inches 31.4 is 797.56 mm and passes, 31.5 is 800.1 mm and fails. Being
    // finite is not enough, as 1e308 is refused for a length. An inverse-time feed is no speed, so
    // 5e7 passes there, yet it must be above zero like any feed; a time may be zero but not
    // negative.
    const Case cases[] = {
        {MachineValueKind::Horizontal, 800, 1, true, ""},
        {MachineValueKind::Horizontal, -800, 1, true, ""},
        {MachineValueKind::Horizontal, 800.001, 1, false, "X 800.001"},
        {MachineValueKind::Horizontal, 1e12, 1, false, "X 1e+12"},
        {MachineValueKind::Horizontal, 31.4, 25.4, true, ""},
        {MachineValueKind::Horizontal, 31.5, 25.4, false, "31.5 lies outside the machine's travel of 31.49606299 in"},
        {MachineValueKind::Vertical, 500, 1, true, ""},
        {MachineValueKind::Vertical, 501, 1, false, "Y 501"},
        {MachineValueKind::Vertical, kNaN, 1, false, "Y nan is not a finite number"},
        {MachineValueKind::Length, 1e5, 1, true, ""},
        {MachineValueKind::Length, -kInf, 1, false, "-inf"},
        {MachineValueKind::Length, 1e308, 1, false, "1e+308"},
        {MachineValueKind::Angle, -720.5, 1, true, ""},
        {MachineValueKind::Angle, 1e8, 1, false, "100000000"},
        {MachineValueKind::Feed, 200, 1, true, ""},
        {MachineValueKind::Feed, 0, 1, false, "F 0"},
        {MachineValueKind::Feed, 0.00004, 1, false, "F 4e-05"},  // prints as F0.0000
        {MachineValueKind::Feed, -200, 1, false, "F -200"},
        {MachineValueKind::Feed, 1e308, 1, false, "F 1e+308"},
        {MachineValueKind::Feed, kMaxMachineSpeedMMmin, 1, true, ""},
        {MachineValueKind::Feed, 60001, 1, false, "F 60001"},
        {MachineValueKind::Feed, 2362, 25.4, true, ""},         // 59.99 m/min
        {MachineValueKind::Feed, 2400, 25.4, false, "F 2400"},  // 60.96 m/min
        {MachineValueKind::Feed, 4000, 25.4, false, "F 4000"},  // 101.6 m/min
        {MachineValueKind::InverseTimeFeed, 5e7, 1, true, ""},
        {MachineValueKind::InverseTimeFeed, 0, 1, false, "inverse-time feed F 0"},
        {MachineValueKind::Seconds, 0, 1, true, ""},
        {MachineValueKind::Seconds, kInf, 1, false, "T inf"},
        {MachineValueKind::Seconds, -1, 1, false, "T -1"},
    };
    for (const Case& c : cases) {
        MachineProgram program(c.mmPerUnit);
        // The reason quotes the word given here together with the value, which is what the named
        // column looks for.
        const char* word = c.kind == MachineValueKind::Vertical     ? "Y"
                           : c.kind == MachineValueKind::Horizontal ? "X"
                           : c.kind == MachineValueKind::Angle      ? "A"
                           : c.kind == MachineValueKind::Seconds    ? "T"
                           : c.kind == MachineValueKind::Length     ? "Z"
                                                                    : "F";
        program.Add(c.kind, word, c.value);
        const auto why = CheckMachineProgram(program, limits);
        EXPECT_EQ(!why.has_value(), c.passes) << word << " " << c.value << ": " << why.value_or("");
        if (why) {
            EXPECT_NE(why->find(c.named), std::string::npos) << *why;
        }
    }
    // Each position may lie a run away from the origin, but together they must fit the run.
    MachineProgram wide;
    // -500 and 400 are each within 800 of the origin, but the span between them is 900 and exceeds
    // the travel.
    wide.AddPoint(-500, 0);
    wide.AddPoint(400, 0);
    const auto why = CheckMachineProgram(wide, limits);
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find("from X -500 to X 400"), std::string::npos) << *why;
    MachineProgram fits;
    // The spans are exactly 800 and 500, which still fits.
    fits.AddPoint(-400, -250);
    fits.AddPoint(400, 250);
    EXPECT_FALSE(CheckMachineProgram(fits, limits).has_value());
}

TEST_F(MachineProgramCheckTest, StoredSettingsOutsideTheirRangeGiveTheDefaultOnce)
{
    const IniFilePath store;
    struct Case {
        const char* text;
        double read;
        bool reported;
    };
    // An empty entry counts as not set and gives the default without a message. The low end 0.01
    // belongs to the range. Everything else that falls outside, or is no finite number, gives the
    // default 4 with a message.
    const Case cases[] = {{"", 4.0, false},   {"2.5", 2.5, false},  {"0.01", 0.01, false},
                          {"0", 4.0, true},   {"-200", 4.0, true},  {"nan", 4.0, true},
                          {"inf", 4.0, true}, {"1e999", 4.0, true}, {"1e308", 4.0, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(store.IniWriteString("CutFile", "FastSpeed", c.text));
        // Taken after the write, so the comparison below shows that reading does not put the
        // default into the store.
        const std::string before = ReadBytes(store.GetPath());
        TestReporter().messages.clear();
        EXPECT_DOUBLE_EQ(ReadCheckedDouble(store, "CutFile", "FastSpeed", 4.0, setting_range::kFastSpeed), c.read)
            << c.text;
        // An assertion that stops the test, because the next check reads the first message and
        // there may be none.
        ASSERT_EQ(TestReporter().messages.size(), c.reported ? 1u : 0u) << c.text;
        if (c.reported) {
            EXPECT_EQ(TestReporter().messages[0].text,
                      "The setting [CutFile] FastSpeed = " + std::string(c.text) +
                          " is outside its range (0.01 to 1666.666667); the default 4 is used instead.");
        }
        // Read once more: not told again, and the settings file is as it was.
        ReadCheckedDouble(store, "CutFile", "FastSpeed", 4.0, setting_range::kFastSpeed);
        // The reports are not reset between the cases, and each bad text is still told once. What
        // has been told is therefore remembered with its value and not by the key alone.
        EXPECT_EQ(TestReporter().messages.size(), c.reported ? 1u : 0u) << c.text;
        EXPECT_EQ(ReadBytes(store.GetPath()), before);
    }
    ASSERT_TRUE(store.IniWriteString("CutFile", "Heat", "150"));
    // The dialog's constructor applies the check as well: a stored Heat of 150 arrives as 50.
    EXPECT_EQ(CDialCutFile().Heat, 50);
}

TEST_F(MachineProgramCheckTest, TotalCuttingTimeNeverCastsANumberThatDoesNotFit)
{
    // Converting a double to an integer type that cannot hold it is undefined in C++, so values
    // that are not finite, too large or negative must be caught before the cast and shown as zero.
    for (const double seconds : {kNaN, kInf, -kInf, 1e308, -5.0})
        EXPECT_EQ(FormatTotalCuttingTime(seconds), "Total cutting time = 0' : 0\"") << seconds;
    // 125.7 seconds are 2 minutes and 5.7 seconds; the fraction is cut off, not rounded.
    EXPECT_EQ(FormatTotalCuttingTime(125.7), "Total cutting time = 2' : 5\"");
}

TEST_F(MachineProgramCheckTest, RotaryAnglesThatAreNoAnglesDoNotHang)
{
    BlockWriter<CDialGCodeTC> tc;
    std::string text;
    tc.WriteHeader(text);
    // Adding or taking away 360 changes neither an infinity nor 1e308, so a loop that turns such
    // an angle step by step into reach would not end.
    for (const double angle : {kInf, 1e308, -kInf, kNaN})
        tc.WriteFeed(text, 10, 10, angle);
    // They are not taken as the last angle.
    tc.WriteFeed(text, 10, 10, 190);
    EXPECT_NE(text.find("A-170.0"), std::string::npos) << text;
    // The writer does not refuse the bad angles itself; it collects the values in its program and
    // the check finds them there. The reason names the first one, which is the infinity.
    const auto why = CheckMachineProgram(tc.Program(), MachineLimits());
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find("A inf"), std::string::npos) << *why;
}

TEST_F(MachineProgramCheckTest, PartsWithPointsThatAreNoNumbersAreRefusedWhereTheyEnter)
{
    for (const double bad : {kNaN, kInf, -kInf}) {
        TestReporter().messages.clear();
        CQVKCurves parts;
        CCurve outline;
        outline.BeginPolyline(0, 0);
        outline.AddPoint(20, 0);
        outline.AddPoint(20, 20);
        outline.AddPoint(0, 20);
        outline.AddPoint(0, 0);
        CCurve square;
        // The first part is sound. It is there to show that one bad part keeps the whole list out.
        ASSERT_TRUE(square.MakeRegionFromCurve(outline));
        parts.AppendCurveKeepId(&square);
        CCurve broken;
        broken.BeginPolyline(40, 0);
        broken.AddPoint(60, 0);
        // The bad value is an x in the middle of the outline, so neither the first nor the last
        // point gives it away.
        broken.AddPoint(bad, 5);
        broken.AddPoint(40, 20);
        broken.AddPoint(40, 0);
        // No region can be made of it: the closed polyline is the part.
        broken.name = "Wing";
        parts.AppendCurveKeepId(&broken);
        CCuttingPath engine;
        EXPECT_FALSE(engine.AddParts(parts, 0, 0)) << bad;
        // Nothing was added, not even the sound square. The message counts the parts from 1, so
        // the broken one is part 2.
        EXPECT_EQ(engine.GetBubbles().GetSize(), 0);
        EXPECT_NE(Said().find("Part 2 \"Wing\" has the point"), std::string::npos) << Said();

        // A single path refused the same way.
        CCuttingPath single;
        single.SetSinglePath(broken);
        // SetSinglePath gives no result to check here; the refusal shows in the path staying
        // empty.
        EXPECT_EQ(single.GetPath().GetSize(), 0);
    }
}

// The table: every format, every hostile value, in settings and in the contour.
TEST_F(MachineProgramCheckTest, HostileValuesNeverGiveAnUnusableFile)
{
    // Without the independent readers the test still runs, but for G-code it then checks only the
    // F words and the length of the numbers.
    const bool replay = HaveGCodeReaders();
    struct Format {
        std::string name;
        std::string extension;
        std::string axes;  // G-code: the axis letters of the replay; empty for other files
        std::function<int(CCuttingPath&, CTangentialCutLogic&, const fs::path&)> write;
    };
    const std::vector<Format> formats = {
        {"4-axis", ".nc", "X Y A Z",
         [](CCuttingPath& p, CTangentialCutLogic&, const fs::path& f) {
             return p.WriteGCode4Axes(f, CDialGCode4Assi::FromStore(), 0);
         }},
        {"controller", ".nc", "X Y U V",
         [](CCuttingPath& p, CTangentialCutLogic&, const fs::path& f) { return p.WriteControllerGCode(f); }},
        {"Planet CNC", ".nc", "X Y U V",
         [](CCuttingPath& p, CTangentialCutLogic&, const fs::path& f) { return p.WritePlanetCncGCode(f); }},
        {"2-axis", ".nc", "X Y Q R",
         [](CCuttingPath& p, CTangentialCutLogic&, const fs::path& f) { return p.WriteGCode2Axes(f); }},
        {"tangential", ".nc", "X Y Q R",
         [](CCuttingPath&, CTangentialCutLogic& t, const fs::path& f) { return t.WriteGCode(f); }},
        {"cut", ".cut", "",
         [](CCuttingPath& p, CTangentialCutLogic&, const fs::path& f) {
             // The cut export takes no file name and asks for one, so the answer is laid ready
             // beforehand.
             TestReporter().chosenSaveFile = f.string();
             return p.ExportGmfcCutFile();
         }},
        {"HPGL", ".hgl", "",
         [](CCuttingPath& p, CTangentialCutLogic&, const fs::path& f) { return p.WritePathHpgl(f); }},
        {"DAT", ".dat", "", [](CCuttingPath& p, CTangentialCutLogic&, const fs::path& f) { return p.WritePathDat(f); }},
        {"DXF", ".dxf", "", [](CCuttingPath& p, CTangentialCutLogic&, const fs::path& f) { return p.WritePathDxf(f); }},
    };
    // Where a hostile value goes: a settings key (section empty: the options store)
    // with the range its dialog keeps, or the contour (a point (value, 5)).
    // The formats that read it are listed (none listed: all of them); only they are written.
    struct Place {
        std::string section, key;
        SettingRange range;
        std::vector<std::string> readBy;
    };
    const std::vector<std::string> cuttingSpeed = {"4-axis", "controller", "Planet CNC", "2-axis", "cut"};
    const std::vector<std::string> paths = {"4-axis", "controller", "Planet CNC", "2-axis",
                                            "cut",    "HPGL",       "DAT",        "DXF"};
    // The travel setting MaxXCarrelloMM and the contour have no list of formats and so run against
    // all of them. The contour's range is left empty because its values are judged separately
    // below.
    const std::vector<Place> places = {
        {"", "CuttingSpeedMM_Min", setting_range::kCuttingSpeed, cuttingSpeed},
        {"", "CuttingToleranceMM", setting_range::kCuttingTolerance, paths},
        {"GCode4Assi", "OffsetX", setting_range::kOffset, {"4-axis", "controller", "Planet CNC"}},
        {"GCode2Assi", "OffsetY", setting_range::kOffset, {"2-axis"}},
        {"C3DPreviewSetting",
         "DistanzaCarrelliMM",
         setting_range::kMachineLength,
         {"4-axis", "controller", "Planet CNC"}},
        {"C3DPreviewSetting",
         "MaterialThicknessMM",
         setting_range::kMachineLength,
         {"4-axis", "controller", "Planet CNC"}},
        {"C3DPreviewSetting", "MaxXCarrelloMM", setting_range::kMachineLength, {}},
        {"CutFile", "FastSpeed", setting_range::kFastSpeed, {"cut"}},
        {"GCodeTC", "Velocita", setting_range::kTangentialSpeed, {"tangential"}},
        {"contour", "", {}, {}},
    };
    // The DXF reader prints its audit's error count, then every vertex.
    WriteBytes(TestHome() / "read_dxf.py", "import sys, ezdxf\n"
                                           "doc = ezdxf.readfile(sys.argv[1])\n"
                                           "print(len(doc.audit().errors))\n"
                                           "for e in doc.modelspace():\n"
                                           "    if e.dxftype() == 'POLYLINE':\n"
                                           "        for v in e.vertices: print(v.dxf.location.x, v.dxf.location.y)\n");
    int written = 0, refused = 0;
    // Files the readers have read already: most cases write the same file.
    std::set<std::string> replayed;
    for (const Place& place : places) {
        for (const char* text : kHostileTexts) {
            // The same parser turns the text into a number for the options and the contour, while
            // the settings file gets the text itself.
            const double value = IniParseDouble(text);
            for (const Format& format : formats) {
                if (!place.readBy.empty() &&
                    std::find(place.readBy.begin(), place.readBy.end(), format.name) == place.readBy.end())
                    continue;
                const std::string name = format.name + " with " +
                                         (place.key.empty() ? "a contour point x" : place.section + " " + place.key) +
                                         " = " + text;
                SCOPED_TRACE(name);
                // Each case starts from an empty store, default options and no remembered reports,
                // so that exactly one hostile value is in play. Without the reset, a second format
                // reading the same bad value would stay silent and the check for a message would
                // fail.
                fs::remove(IniFilePath().GetPath());
                GetOptions() = COpzioni();
                ResetSettingReports();
                TestReporter().messages.clear();
                const bool isContour = place.section == "contour";
                if (place.section.empty()) {
                    // These two are set straight in the options object and do not pass through the
                    // settings file.
                    if (place.key == "CuttingSpeedMM_Min")
                        GetOptions().CuttingSpeedMM_Min = value;
                    else
                        GetOptions().CuttingToleranceMM = value;
                } else if (!isContour) {
                    // Written as raw text, so that words like nan reach the reader as they would
                    // from a damaged file.
                    ASSERT_TRUE(IniFilePath().IniWriteString(place.section, place.key, text));
                }
                // The path: a square with its lead-in, and the tangential cutter's polyline.
                const double x = isContour ? value : 10.0;
                CCuttingPath path;
                path.SetPathName("hostile");
                // With the ordinary x of 10 the third point lies on the right side of the square;
                // a contour case moves it to the hostile value.
                CCurve* c = path.GetPath().AddNewCurve(nullptr);
                c->BeginPolyline(0, 0);
                c->AddPoint(10, 0);
                c->AddPoint(x, 5);
                c->AddPoint(10, 10);
                c->AddPoint(0, 10);
                c->CutAttributes().role = 0;
                // Stands in for the cut file dialog and accepts it unchanged, so the export goes
                // on without a user.
                path.SetCutFileDialogHost([](CDialCutFile&) { return true; });
                CTangentialCutLogic tangential;
                // Has to come after the hostile value is in the store, or the tangential cutter
                // would work with its defaults.
                tangential.ReadSettings(IniFilePath());
                CCurve line;
                line.BeginPolyline(20, 20);
                line.AddPoint(120, 20);
                // For the ordinary x this is 120, in line with its neighbours. In a contour case 0
                // gives 110 and -200 gives -90, while nan, inf and 1e308 stay unusable.
                line.AddPoint(x + 110, 25);
                line.AddPoint(120, 60);
                tangential.SetPath(line);

                const fs::path file = TestHome() / ("out" + format.extension);
                // A file with known content shows whether a refusal leaves the earlier output
                // untouched.
                WriteBytes(file, "old");
                const int result = format.write(path, tangential, file);
                const bool read = place.readBy.empty() || std::find(place.readBy.begin(), place.readBy.end(),
                                                                    format.name) != place.readBy.end();
                // Not each hostile text is bad everywhere: 0 and -200 are ordinary contour
                // positions but no cutting speed. This decides only whether a message is required
                // when a file gets written.
                const bool inRange = !read || (isContour ? std::isfinite(value) && std::fabs(value) < 700
                                                         : std::isfinite(value) && value >= place.range.low &&
                                                               value <= place.range.high);
                // Both outcomes are accepted for each case. A refusal must come with a message and
                // leave the old content; a written file goes through the checks below.
                if (result == 0) {
                    ++refused;
                    EXPECT_FALSE(TestReporter().messages.empty());
                    EXPECT_EQ(ReadBytes(file), "old");
                    continue;
                }
                ++written;
                // Written: a value out of its range was told (and its default used).
                if (!inRange) {
                    EXPECT_FALSE(TestReporter().messages.empty()) << Said();
                }
                const std::string bytes = ReadBytes(file);
                ASSERT_NE(bytes, "old");
                // Read from the store of this case, so the positions are measured against the
                // travel that the hostile setting leads to, not against a fixed size.
                const MachineLimits limits = MachineLimits::FromSettings();
                const auto inside = [&](double h, double v) {
                    EXPECT_TRUE(std::isfinite(h) && std::fabs(h) <= limits.travelXMM) << h;
                    EXPECT_TRUE(std::isfinite(v) && std::fabs(v) <= limits.travelYMM) << v;
                };
                if (!format.axes.empty()) {
                    // Every F word above zero, every number short; the readers place every move.
                    for (const auto& [word, value] : FWordsOf(bytes))
                        EXPECT_GT(value, 0.0) << word;
                    // Positions within the travel need few figures before the point. A huge value
                    // printed in full, such as 1e308, would show up as a long run of them.
                    EXPECT_EQ(FiguresRun(bytes, 12), "");
                    // The axis letters are part of the key, because the same bytes give other
                    // positions when read with other letters.
                    if (!replay || !replayed.insert(format.axes + bytes).second)
                        continue;
                    const Replay r = ReadReplay(file, format.axes);
                    EXPECT_TRUE(r.unread.empty()) << r.unread.front();
                    // A reader that found no moves would pass the range checks below without
                    // testing anything.
                    EXPECT_FALSE(r.left.empty());
                    for (const auto& [h, v] : r.left)
                        inside(h, v);
                    for (const auto& [h, v] : r.right)
                        inside(h, v);
                } else if (format.name == "cut") {
                    for (const std::string& line : SplitLines(bytes)) {
                        // Only the lines that begin with T: hold positions. Each has five numbers:
                        // a time that must not be negative, then two pairs of horizontal and
                        // vertical position.
                        if (line.rfind("T:", 0) != 0)
                            continue;
                        const std::vector<double> n = NumbersOf(line);
                        ASSERT_EQ(n.size(), 5u) << line;
                        EXPECT_TRUE(n[0] >= 0.0 && std::isfinite(n[0])) << line;
                        inside(n[1], n[2]);
                        inside(n[3], n[4]);
                    }
                    // The export also tells its total time, and that must not be negative even
                    // with a hostile speed.
                    EXPECT_NE(Said().find("Total cutting time = "), std::string::npos);
                    EXPECT_EQ(Said().find("Total cutting time = -"), std::string::npos) << Said();
                } else if (format.name == "HPGL") {
                    const std::vector<std::pair<double, double>> moves = PenMovesOf(bytes);
                    // An HPGL plotter unit is 0.025 mm, so 40 units make one millimetre.
                    for (const auto& [x, y] : moves)
                        inside(x / 40.0, y / 40.0);
                    EXPECT_FALSE(moves.empty());
                } else if (format.name == "DAT") {
                    // The coordinates are taken from the first blank line on, so figures in the
                    // heading above it are not read as positions.
                    const std::vector<double> n = NumbersOf(bytes.substr(bytes.find("\n\r\n")));
                    ASSERT_EQ(n.size() % 2, 0u);
                    for (std::size_t i = 0; i < n.size(); i += 2)
                        inside(n[i], n[i + 1]);
                } else if (format.name == "DXF" && replayed.insert(bytes).second) {
                    // Error output is merged in, so if the script fails its message appears in the
                    // test result.
                    const std::string out = CommandOutput("/usr/bin/python3 '" + (TestHome() / "read_dxf.py").string() +
                                                          "' '" + file.string() + "' 2>&1");
                    const std::vector<double> n = NumbersOf(out);
                    ASSERT_FALSE(n.empty()) << out;
                    // The first number is the audit's error count; the vertices follow as x and y
                    // in turn.
                    EXPECT_EQ(n[0], 0.0) << out;
                    for (std::size_t i = 1; i + 1 < n.size(); i += 2)
                        inside(n[i], n[i + 1]);
                }
            }
        }
    }
    // Both outcomes must occur. Otherwise a program that refused everything, or one that refused
    // nothing, could pass the table.
    EXPECT_GT(written, 0);
    EXPECT_GT(refused, 0);
}

// A circle 10^10 mm round flattens to millions of points at the cutting
// tolerance: the program once grew to all of them (gigabytes for a larger one)
// before the travel check refused it. Now the count stops the program first,
// and the reason says so; the same circle within a machine still passes.
TEST_F(MachineProgramCheckTest, APathOfMorePointsThanAnyMachineFileIsRefusedBeforeItIsBuilt)
{
    struct Case {
        const char* name;
        double radius;
        const char* reason;  // empty: written
    };
    const Case cases[] = {
        {"radius 10^10 mm", 1e10, "more than 1000000 points"},
        {"radius 100 mm", 100.0, ""},
    };
    CutSettings settings;
    // If the tolerance is the gap between chord and arc, a radius of 100 mm needs about 222
    // chords, and one of 10^10 mm about 2.2 million, well over the limit of 1000000.
    settings.cuttingToleranceMM = 0.01;
    MachineLimits limits;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCuttingPath path;
        CCurve* circle = path.GetPath().AddNewCurve(nullptr);
        // The centre lies the radius plus 10 from both axes, so the small circle reaches from 10
        // to 210 each way and fits the default travel of 800 by 500.
        circle->MakeCircle(c.radius + 10, c.radius + 10, c.radius);
        // Builds the text in memory with the settings and limits handed in; no file is involved.
        const CheckedCutProgramText out = path.BuildCheckedGCode(CDialGCode4Assi(), settings, limits);
        if (*c.reason == '\0') {
            // The text after the << is evaluated only when the check fails, that is when there is
            // a refusal to read.
            EXPECT_FALSE(out.refusal) << *out.refusal;
            EXPECT_FALSE(out.text.empty());
        } else {
            // Stops the test if there is no refusal, because the next line reads it.
            ASSERT_TRUE(out.refusal);
            EXPECT_NE(out.refusal->find(c.reason), std::string::npos) << *out.refusal;
            // A refused program hands back no partial text that a caller could write by mistake.
            EXPECT_TRUE(out.text.empty());
        }
    }
}
