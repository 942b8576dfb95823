/*
 * Checks what the hot-wire path engine writes: four-axis and two-axis G-code, two parameter-line
 * dialects, HPGL plots, point files, DXF drawings, cut files and a simulator preview. A test
 * builds a small path with SetPath, puts machine options in the settings store, then compares the
 * engine's text or file with expected lines. Settings must be stored before FromStore or the
 * writer runs, because that is when they are read. Where gnuplot, hp2xx, ezdxf or the G-code
 * readers are used, the output is also given to a program that shares no code with the writer.
 * Dialogs are answered through the reporter or an injected host, so nothing waits for a user.
 */
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CDialCutFile.h"
#include "cam/hotwire/CDialGCode2Assi.h"
#include "cam/hotwire/CDialGCode4Assi.h"
#include "cam/hotwire/CDialGCodeTC.h"
#include "cam/hotwire/CGCodeStrategy.h"
#include "cam/hotwire/CMachineSettings.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "tests/cam/hotwire/GCodeBlockWriters.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/cam/hotwire/HotwireFixtures.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"
#include "tests/support/TestSupport.h"

#include <clocale>
#include <cmath>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// One stretch of the path. It needs at least one point, because SetPath starts the polyline from
// points.front().
struct Element {
    int32_t role;
    std::vector<std::pair<double, double>> points;
};

// A path of polyline elements, each with its role.
void SetPath(CCuttingPath& path, const std::vector<Element>& elements)
{
    // Elements are appended to what the path already holds, so a test that wants a clean path must
    // begin with a new CCuttingPath. Neighbouring elements repeat their shared point, as in {0,5}
    // ending a lead-in and starting the cut.
    for (const Element& e : elements) {
        CCurve* c = path.GetPath().AddNewCurve(nullptr);
        c->BeginPolyline(e.points.front().first, e.points.front().second);
        for (std::size_t i = 1; i < e.points.size(); ++i)
            c->AddPoint(e.points[i].first, e.points[i].second);
        c->CutAttributes().role = e.role;
    }
}

// Joins lines the way the written files end them: the last line gets its \r\n too, so an exact
// comparison also proves the final line break.
std::string CrLf(const Lines& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

class PathWriters : public HotwireTest {
protected:
    void SetUp() override
    {
        HotwireTest::SetUp();
        // The last output folder outlives a single path and the export tests change it, so it is
        // set again before each test. Proposed file names can then be predicted from TestHome().
        LastOutputFolder() = TestHome();
    }
};

}  // namespace

TEST_F(PathWriters, FourAxisFixtureIsExactlyNineLines)
{
    // The feed is named on the first G1 and left out of the next ones. With default tower settings
    // A and Z repeat X and Y, so the point (10, 10) becomes X10 Y10 A10 Z10.
    const Lines expected = {"G21",
                            "G17",
                            "G90",
                            "F200.0000",
                            "M3",
                            "G1X0.0000Y0.0000A0.0000Z0.0000F200.0000",
                            "G1X10.0000Y0.0000A10.0000Z0.0000",
                            "G1X10.0000Y10.0000A10.0000Z10.0000",
                            "M5"};
    CCuttingPath path;
    SetPath(path, {{0, {{0, 0}, {10, 0}, {10, 10}}}});
    const CDialGCode4Assi f = CDialGCode4Assi::FromStore();
    ASSERT_EQ(path.WriteGCode4Axes(TestHome() / "a.nc", f, 0), 1);
    // Comparing bytes rather than split lines also covers the line endings and rules out anything
    // after M5.
    EXPECT_EQ(ReadBytes(TestHome() / "a.nc"), CrLf(expected));

    // Again under a comma locale: numbers never follow it.
    struct Comma : std::numpunct<char> {
        // The facet is made by hand, so the C++ half of the check works even where no comma locale
        // is installed.
        char do_decimal_point() const override { return ','; }
    };
    // The locale takes ownership of the new facet, so there is no delete. A locale built this way
    // has no name, which is why the C locale needs its own call below.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    // Copied into a string at once, because a later setlocale call may overwrite the text the
    // returned pointer refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // If this locale is not installed the call changes nothing, and the second write then runs
    // under the C++ comma facet alone.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // The settings are read again here so that reading numbers from the store is covered under the
    // comma locale, as well as writing them.
    const CDialGCode4Assi g = CDialGCode4Assi::FromStore();
    const int result = path.WriteGCode4Axes(TestHome() / "b.nc", g, 0);
    // Both locales are put back before the result is asserted: a failing ASSERT leaves the
    // function at once and would carry the comma into later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    std::locale::global(previous);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(ReadBytes(TestHome() / "b.nc"), CrLf(expected));
}

TEST_F(PathWriters, ControllerDialectAndParameterLines)
{
    CCuttingPath path;
    SetPath(path, {{0, {{0, 0}, {10, 0}, {10, 10}}}});
    ASSERT_EQ(path.WriteControllerGCode(TestHome() / "c.nc"), 1);
    const Lines form0 = SplitLines(ReadBytes(TestHome() / "c.nc"));
    // SplitLines leaves the carriage return on lines read from a file, so the expected text gets
    // one before the search. The match is on the whole line, which makes the trailing space in
    // "G21 " count.
    const auto has = [](const Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line + "\r") != lines.end();
    };
    for (const std::string line :
         {"(Begin Header section)", "G21 ", "(param, AxisNames=XYUV)", "(param, towerDistance=150.0)",
          "(param, towerOffsetL=50.0)", "(param, towerOffsetR=50.0)", "(param, materialSize=10.0;0.0;50.0)",
          "(param, machineSizeX=800.0)", "(Switch On Hot wire)", "G01 X10.0000 Y0.0000 U10.0000 V0.0000",
          "(Begin Footer section)", "M30", "(End Footer section)"})
        EXPECT_TRUE(has(form0, line)) << line;
    // Same path and same settings in the second dialect. Its parameters have their own names and
    // shapes, for example towerOffsetXY where the first form writes towerOffsetL and towerOffsetR.
    ASSERT_EQ(path.WritePlanetCncGCode(TestHome() / "p.nc"), 1);
    const Lines form1 = SplitLines(ReadBytes(TestHome() / "p.nc"));
    for (const std::string line : {"(param, towerOffsetXY=50.0)", "(param, materialKind=Foam)",
                                   "(param, materialOffset=0.0;0.0;-100.0)", "(param, machineSizeV=0.0;500.0)"})
        EXPECT_TRUE(has(form1, line)) << line;
    // The axis names are declared in the first dialect alone.
    EXPECT_FALSE(has(form1, "(param, AxisNames=XYUV)"));
    // An empty path writes nothing.
    CCuttingPath empty;
    // The return value is 0 and no file is created, so a caller never finds an empty program on
    // disk.
    EXPECT_EQ(empty.WriteControllerGCode(TestHome() / "e.nc"), 0);
    EXPECT_FALSE(fs::exists(TestHome() / "e.nc"));
}

TEST_F(PathWriters, MoveFlagsRapidLinksAndDwells)
{
    CCuttingPath path;
    path.SetMode(PathMode::TopDown);
    // With this option on, the safe-up is the element whose speed is opposite to that of the
    // lead-in and lead-out in both cases below.
    SetOption(path, &CuttingPathOptions::fastSafeUp, 1);
    SetPath(path, {{PathRole::LeadIn, {{0, 0}, {0, 5}}},
                   {0, {{0, 5}, {5, 5}}},
                   {PathRole::SafeUp, {{5, 5}, {5, 20}}},
                   {PathRole::LeadOut, {{5, 20}, {0, 20}}}});
    // The list holds the corner (5, 5) and the start (0, 0). The P2000 pause is expected just
    // after the move that reaches (5, 5); at the start there is only the P4000 ahead of the first
    // move.
    CPointList dwell;
    dwell.AddPoint(5, 5);
    dwell.AddPoint(0, 0);
    path.SetDwellPoints(dwell);
    CGCodeStrategy strategy;
    strategy.AddDwellCommandOnCorners = 1;
    strategy.AddWarmingPause = 1;
    // The strategy is not handed to BuildGCode, so it has to be in the store before the loop runs.
    ASSERT_TRUE(strategy.SaveDefaults());
    struct Case {
        int rapidLinks;
        Lines blocks;
    };
    // With 0 the lead-in and lead-out are G1 and the safe-up is G0; with 1 these swap, while the
    // cut to (5, 5) stays G1. The feed goes with the first G1, so in the second case F200 moves
    // from the opening block to the block that reaches (5, 5).
    const Case cases[] = {
        {0,
         {"G4 P4000", "G1X0.0000Y0.0000A0.0000Z0.0000F200.0000", "G1X0.0000Y5.0000A0.0000Z5.0000",
          "G1X5.0000Y5.0000A5.0000Z5.0000", "G4 P2000", "G0X5.0000Y20.0000A5.0000Z20.0000",
          "G1X0.0000Y20.0000A0.0000Z20.0000"}},
        {1,
         {"G4 P4000", "G0X0.0000Y0.0000A0.0000Z0.0000", "G0X0.0000Y5.0000A0.0000Z5.0000",
          "G1X5.0000Y5.0000A5.0000Z5.0000F200.0000", "G4 P2000", "G1X5.0000Y20.0000A5.0000Z20.0000",
          "G0X0.0000Y20.0000A0.0000Z20.0000"}},
    };
    for (const Case& c : cases) {
        path.SetRapidLinks(c.rapidLinks);
        const CDialGCode4Assi f = CDialGCode4Assi::FromStore();
        // The text from BuildGCode compares without a carriage return, unlike lines read back from
        // a written file.
        Lines lines = SplitLines(path.BuildGCode(f));
        // Header (4 lines) and wire on, and the wire off at the end.
        ASSERT_GT(lines.size(), 6u);
        // Five leading lines and one trailing line are cut off, which is why the size is asserted
        // first: with fewer lines these iterators would cross.
        const Lines blocks(lines.begin() + 5, lines.end() - 1);
        EXPECT_EQ(blocks, c.blocks) << c.rapidLinks;
    }
}

TEST_F(PathWriters, HomeMovesUseBothTowersAndNoOffsets)
{
    // A large offset makes it plain which blocks take it: a home move that used it would show X101
    // instead of X1.
    IniFilePath().IniWriteDouble("GCode4Assi", "OffsetX", 100);
    CCuttingPath path;
    SetPath(path, {{0, {{0, 0}, {10, 0}}}});
    // The settings are fetched as a whole, changed and handed back, so fields the test does not
    // touch keep their values. Index 0 is the left tower and index 1 the right.
    CAdvancedPathSettings adv = path.GetAdvancedSettings();
    adv.m_applyHomeIn = 1;
    adv.m_xHomeIn[0] = 1;
    adv.m_yHomeIn[0] = 2;
    adv.m_xHomeIn[1] = 3;
    adv.m_yHomeIn[1] = 4;
    adv.m_kx[1] = 2;  // the right tower twice as wide
    path.SetAdvancedSettings(adv);
    const CDialGCode4Assi f = CDialGCode4Assi::FromStore();
    const Lines lines = SplitLines(path.BuildGCode(f));
    // The right tower's scale applies to the home point, 3 * 2 = 6, but the offset of 100 does
    // not.
    EXPECT_EQ(lines[5], "G0X1.0000Y2.0000A6.0000Z4.0000");
    // Cut points take both: 10 + 100 = 110 on the left and 10 * 2 + 100 = 120 on the right. The
    // scale comes before the offset; the other order would give 220.
    EXPECT_EQ(lines[7], "G1X110.0000Y0.0000A120.0000Z0.0000");
}

TEST_F(PathWriters, TwoAxisFile)
{
    IniFilePath().IniWriteInt("GCode2Assi", "AddCommenti", 1);
    CCuttingPath path;
    SetPath(path, {{0, {{10, 20}, {30, 20}}}});
    CAdvancedPathSettings adv = path.GetAdvancedSettings();
    // Were this factor used, 10 would turn into 50 in the blocks checked below.
    adv.m_kx[1] = 5;  // the right tower plays no part
    path.SetAdvancedSettings(adv);
    ASSERT_EQ(path.WriteGCode2Axes(TestHome() / "two.nc"), 1);
    const Lines lines = SplitLines(ReadBytes(TestHome() / "two.nc"));
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line + "\r") != lines.end();
    };
    EXPECT_TRUE(has("; Start Cutting Blocks"));
    EXPECT_TRUE(has("G1X10.0000Y20.0000F200.0000"));
    EXPECT_TRUE(has("G1X30.0000Y20.0000"));
    // Controller parameter lines must stay out of the plain two-axis file.
    EXPECT_EQ(ReadBytes(TestHome() / "two.nc").find("param, "), std::string::npos);
}

TEST_F(PathWriters, UnwritablePlacesKeepTheOldFile)
{
    CCuttingPath path;
    SetPath(path, {{0, {{0, 0}, {10, 0}}}});
    // A regular file used as a folder: "plain/a.nc" cannot be created, since its parent is not a
    // directory.
    WriteBytes(TestHome() / "plain", "x");
    WriteBytes(TestHome() / "old.nc", "old");
    // The second target exists but is read-only, so a writer must fail without having emptied it
    // first.
    fs::permissions(TestHome() / "old.nc", fs::perms::owner_read);
    for (const fs::path& target : {TestHome() / "plain" / "a.nc", TestHome() / "old.nc"}) {
        // Cleared for each target, so that the count of five below means one message for each of
        // the five writers.
        TestReporter().messages.clear();
        const CDialGCode4Assi f = CDialGCode4Assi::FromStore();
        EXPECT_EQ(path.WriteGCode4Axes(target, f, 0), 0) << target;
        EXPECT_EQ(path.WriteGCode2Axes(target), 0) << target;
        EXPECT_EQ(path.WritePathDat(target), 0) << target;
        EXPECT_EQ(path.WritePathHpgl(target), 0) << target;
        EXPECT_EQ(path.WritePathDxf(target), 0) << target;
        ASSERT_EQ(TestReporter().messages.size(), 5u) << target;
        // Each message has to name the file that failed.
        for (const auto& m : TestReporter().messages)
            EXPECT_NE(m.text.find(target.string()), std::string::npos) << m.text;
    }
    // Five failed attempts leave the old content as it was.
    EXPECT_EQ(ReadBytes(TestHome() / "old.nc"), "old");
}

TEST_F(PathWriters, ExportAsksForTheFileAndRemembersTheFolder)
{
    CCuttingPath path;
    path.SetPathName("Wing");
    // Nothing to write: no dialog, no message.
    EXPECT_EQ(path.ExportGCode4Axes(), 0);
    // The empty path is found before the user is asked for a name.
    EXPECT_TRUE(TestReporter().proposedSaveFiles.empty());
    SetPath(path, {{0, {{0, 0}, {10, 0}}}});
    // Cancelled.
    EXPECT_EQ(path.ExportGCode4Axes(), 0);
    // The reporter has no chosen file yet, which counts as a cancel: the dialog was shown once and
    // the export returns 0.
    ASSERT_EQ(TestReporter().proposedSaveFiles.size(), 1u);
    // The proposal is the last output folder, the path's name and the extension of the format.
    EXPECT_EQ(TestReporter().proposedSaveFiles[0], (TestHome() / "Wing.nc").string());
    fs::create_directories(TestHome() / "out");
    // This answer stays in force for both exports that follow, so the point file is also sent to
    // w.nc. For that second export the check is on the name proposed.
    TestReporter().chosenSaveFile = (TestHome() / "out" / "w.nc").string();
    EXPECT_EQ(path.ExportGCode4Axes(), 1);
    EXPECT_EQ(path.ExportPathDat(), 1);
    // The folder moved to "out" with the first successful export, while the file name still comes
    // from the path.
    EXPECT_EQ(TestReporter().proposedSaveFiles.back(), (TestHome() / "out" / "Wing.dat").string());
    EXPECT_TRUE(fs::exists(TestHome() / "out" / "w.nc"));
    // Neither the cancel nor the successful exports report anything.
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST_F(PathWriters, ControllerFilesAndExportsChooseThroughOneDialogRoad)
{
    // The cut dialogs' controller file: "Untitled.nc" in the documents folder,
    // through the injected dialog or the reporter's; the last output folder stays.
    const fs::path chosen = TestHome() / "out" / "c.nc";
    const fs::path untitled = GetDocumentsFolder() / "Untitled.nc";
    std::vector<std::pair<std::string, std::string>> asked;
    // The host gets the proposed path and the filter and returns the choice; an empty string means
    // cancelled. It records its calls so the test can see what was asked.
    const SaveFileHost host = [&](const std::string& proposed, const std::string& filter) {
        asked.emplace_back(proposed, filter);
        return chosen.string();
    };
    EXPECT_EQ(ChooseControllerFile(host), chosen);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, untitled.string());
    EXPECT_EQ(asked[0].second, "G-Code file (*.nc)|*.nc|All files (*.*)|*.*||");
    EXPECT_TRUE(TestReporter().proposedSaveFiles.empty()) << "the injected dialog replaces the reporter's";
    TestReporter().chosenSaveFile = chosen.string();
    // An empty host makes the function fall back to the reporter's dialog, with the same proposal.
    EXPECT_EQ(ChooseControllerFile({}), chosen);
    ASSERT_EQ(TestReporter().proposedSaveFiles.size(), 1u);
    EXPECT_EQ(TestReporter().proposedSaveFiles[0], untitled.string());
    // Two controller files have been chosen in another folder by now, and the folder for exports
    // has not moved.
    EXPECT_EQ(LastOutputFolder(), TestHome());
    // Cancelled: no file.
    EXPECT_TRUE(ChooseControllerFile([](const std::string&, const std::string&) { return std::string(); }).empty());

    // An export's request remembers the chosen folder, whichever dialog chose.
    const OutputFileRequest request{LastOutputFolder() / "Wing.nc", "filter", "*.nc", true};
    EXPECT_EQ(ChooseOutputFile(request, host), chosen);
    EXPECT_EQ(asked.back().first, (TestHome() / "Wing.nc").string());
    // Unlike the controller file, this request moves the last output folder to the parent of the
    // chosen file.
    EXPECT_EQ(LastOutputFolder(), chosen.parent_path());
}

TEST_F(PathWriters, HpglOfTwoPointsReadByAnIndependentPlotter)
{
    CCuttingPath path;
    SetPath(path, {{0, {{0, 0}, {1.2, 3.4}}}});
    ASSERT_EQ(path.WritePathHpgl(TestHome() / "p.hgl"), 1);
    // Coordinates are plotter units of 1/40 mm: 1.2 * 40 = 48 and 3.4 * 40 = 136. The pen travels
    // up to the first point and is down for the next.
    EXPECT_EQ(ReadBytes(TestHome() / "p.hgl"), "IN;\r\nSP3;PU0,0;\r\nPD48,136;SP0;\r\n");
    // The exact bytes are checked before this skip, so the format stays covered on machines
    // without the plotter program.
    if (std::system("command -v hp2xx >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "hp2xx is not installed";
    const std::string log = CommandOutput("cd '" + TestHome().string() + "' && hp2xx -m svg -f p.svg p.hgl 2>&1");
    EXPECT_TRUE(fs::exists(TestHome() / "p.svg")) << log;
    // The missing first letter lets the search match both "Error" and "error".
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
}

TEST_F(PathWriters, HpglPensAndLineBreaks)
{
    CCuttingPath path;
    path.SetMode(PathMode::TopDown);
    // 25 points, numbered 0 to 24, are enough to pass two of the breaks that come at every tenth
    // point.
    std::vector<std::pair<double, double>> many;
    for (int i = 0; i < 25; ++i)
        many.push_back({i * 1.0, 0.0});
    // The two extra elements add one point each after point 24, too few to reach another break at
    // 30.
    SetPath(path, {{0, many}, {PathRole::LeadOut, {{24, 0}, {24, 10}}}, {0, {{24, 10}, {30, 10}}}});
    const std::string text = path.BuildPathHpgl();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);  // IN;, points 0, 10, 20, SP0;
    // The lead-out ends at (24, 10), which is 960,400 with pen 3, and the cut after it goes to
    // (30, 10), which is 1200,400 with pen 2. The pen is chosen before the move it draws.
    EXPECT_NE(text.find("SP3;PD960,400;SP2;PD1200,400;"), std::string::npos) << text;
}

TEST_F(PathWriters, DatInInchesPlottedByGnuplot)
{
    // The path itself stays in millimetres; the unit is applied on writing, so 25.4 becomes 1 and
    // 50.8 becomes 2.
    GetUnitOfMeasure().SetCode(1);
    CCuttingPath path;
    SetPath(path, {{0, {{25.4, 50.8}, {50.8, 50.8}}}});
    ASSERT_EQ(path.WritePathDat(TestHome() / "wing.dat"), 1);
    // The title is the file name without its extension, followed by an empty line and
    // tab-separated pairs with seven decimals.
    EXPECT_EQ(ReadBytes(TestHome() / "wing.dat"), "wing\r\n\r\n1.0000000\t2.0000000\r\n2.0000000\t2.0000000\r\n");
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gnuplot is not installed";
    // The title and the empty line are the two lines skipped. The shell echoes the exit code into
    // the captured text, where the next check looks for it.
    const std::string out = CommandOutput("cd '" + TestHome().string() +
                                          "' && gnuplot -e \"set terminal dumb; set output 'plot.txt'; "
                                          "plot 'wing.dat' skip 2 with lines\" 2>&1; echo rc=$?");
    EXPECT_NE(out.find("rc=0"), std::string::npos) << out;
    // Gnuplot can end normally without drawing much, so the plot itself must have some size.
    EXPECT_GT(ReadBytes(TestHome() / "plot.txt").size(), 100u);
}

TEST_F(PathWriters, DxfFormsPassAnIndependentAudit)
{
    CCuttingPath path;
    path.SetMode(PathMode::TopDown);
    SetPath(path, {{PathRole::LeadIn, {{0, 0}, {0, 5}}}, {0, {{0, 5}, {5, 5}, {5, 10}}}});
    CAdvancedPathSettings adv = path.GetAdvancedSettings();
    adv.m_applyHomeIn = 1;
    // A home point apart from the path's start adds a fifth point, and so a fourth segment, to the
    // drawing.
    adv.m_xHomeIn[0] = -5;
    path.SetAdvancedSettings(adv);
    struct Case {
        int form;
        std::string kinds;  // entity types the reader finds, in order
    };
    // Points: home, (0,0), (0,5), (5,5), (5,10).
    const Case cases[] = {
        {0, "POINT POINT POINT POINT POINT"},
        {1, "LINE LINE LINE LINE"},
        {2, "POLYLINE POLYLINE POLYLINE"},
        {3, "POLYLINE POLYLINE"},
        {4, "POLYLINE"},
        {5, "POLYLINE"},
    };
    // Prints the number of audit errors and then the entity types in drawing order, so one string
    // comparison covers both.
    const std::string script = "import sys, ezdxf\n"
                               "doc = ezdxf.readfile(sys.argv[1])\n"
                               "a = doc.audit()\n"
                               "print(len(a.errors), ' '.join(e.dxftype() for e in doc.modelspace()))\n";
    WriteBytes(TestHome() / "audit.py", script);
    for (const Case& c : cases) {
        // WritePathDxf takes no form argument; it reads the form from the store, so this must come
        // first.
        IniFilePath().IniWriteInt("DialDxfSettings", "TipoDXF", c.form);
        const fs::path file = TestHome() / ("f" + std::to_string(c.form) + ".dxf");
        ASSERT_EQ(path.WritePathDxf(file), 1) << c.form;
        CQVKCurves entities;
        path.BuildPathDxf(entities, c.form);
        // Error output is merged in, so if the script fails its message appears in the failed
        // comparison.
        const std::string out =
            CommandOutput("/usr/bin/python3 '" + (TestHome() / "audit.py").string() + "' '" + file.string() + "' 2>&1");
        EXPECT_EQ(out, "0 " + c.kinds + "\n") << c.form;
    }
}

TEST_F(PathWriters, DxfSinglePolylineWithArcsChainsTheElementsBetweenTheHomeMoves)
{
    struct Case {
        int homeIn, homeOut;
        std::vector<std::pair<double, double>> vertices;
    };
    // The home points are set in each case and only the flags differ. Home in puts (-5, 0) in
    // front, home out puts (7, 0) at the end, and the joint (0, 5) of the two elements appears
    // once.
    const Case cases[] = {
        {0, 0, {{0, 0}, {0, 5}, {5, 5}, {5, 10}}},
        {1, 0, {{-5, 0}, {0, 0}, {0, 5}, {5, 5}, {5, 10}}},
        {0, 1, {{0, 0}, {0, 5}, {5, 5}, {5, 10}, {7, 0}}},
        {1, 1, {{-5, 0}, {0, 0}, {0, 5}, {5, 5}, {5, 10}, {7, 0}}},
    };
    for (const Case& c : cases) {
        // A new path for each case, because SetPath appends and the elements would pile up.
        CCuttingPath path;
        SetPath(path, {{PathRole::LeadIn, {{0, 0}, {0, 5}}}, {0, {{0, 5}, {5, 5}, {5, 10}}}});
        CAdvancedPathSettings adv = path.GetAdvancedSettings();
        adv.m_applyHomeIn = c.homeIn;
        adv.m_applyHomeOut = c.homeOut;
        adv.m_xHomeIn[0] = -5;
        adv.m_yHomeIn[0] = 0;
        adv.m_xHomeOut[0] = 7;
        adv.m_yHomeOut[0] = 0;
        path.SetAdvancedSettings(adv);
        CQVKCurves entities;
        path.BuildPathDxf(entities, 4);
        const std::string name = "home in " + std::to_string(c.homeIn) + ", out " + std::to_string(c.homeOut);
        ASSERT_EQ(entities.GetSize(), 1) << name;
        CPointList v;
        entities.GetAt(0)->GetVertices(v);
        // The vertices are gathered as text so that a wrong count shows which points were
        // produced.
        std::string got;
        for (const auto& p : v)
            got += "(" + std::to_string(p->x) + ", " + std::to_string(p->y) + ") ";
        // Must stop the test on a mismatch, as the loop below indexes the expected vertices by the
        // same counter.
        ASSERT_EQ(v.GetSize(), static_cast<int>(c.vertices.size())) << name << ": " << got;
        for (int i = 0; i < v.GetSize(); ++i) {
            EXPECT_NEAR(v.GetAt(i)->x, c.vertices[static_cast<std::size_t>(i)].first, 1e-9) << name << " " << i;
            EXPECT_NEAR(v.GetAt(i)->y, c.vertices[static_cast<std::size_t>(i)].second, 1e-9) << name << " " << i;
        }
    }
}

TEST_F(PathWriters, DxfInInchesIsScaled)
{
    GetUnitOfMeasure().SetCode(1);
    CCuttingPath path;
    SetPath(path, {{0, {{25.4, 0}, {50.8, 0}}}});
    CQVKCurves entities;
    path.BuildPathDxf(entities, 1);
    // Two points in form 1 make a single line, whose ends 0 and 1 are its start and its end.
    ASSERT_EQ(entities.GetSize(), 1);
    CPoint2D start, end;
    ASSERT_TRUE(entities.GetAt(0)->GetEndPoint(0, start));
    ASSERT_TRUE(entities.GetAt(0)->GetEndPoint(1, end));
    // 25.4 mm and 50.8 mm must come out as 1 and 2 inches.
    EXPECT_NEAR(start.x, 1.0, 1e-12);
    EXPECT_NEAR(end.x, 2.0, 1e-12);
}

TEST_F(PathWriters, CutFileExportThroughItsDialog)
{
    CCuttingPath path;
    path.SetPathName("Part");
    SetPath(path, {{0, {{0, 0}, {10, 0}}}});
    EXPECT_EQ(path.ExportGmfcCutFile(), 0);  // no dialog host: nothing asked
    // Plays the user: fills in the dialog and returns true to accept it. The 50 comes back as
    // "Hw:50" in the file.
    path.SetCutFileDialogHost([](CDialCutFile& d) {
        d.OnOk("Foam", "Table", 4.0, 50);
        return true;
    });
    TestReporter().chosenSaveFile = (TestHome() / "p.cut").string();
    ASSERT_EQ(path.ExportGmfcCutFile(), 1);
    const Lines lines = SplitLines(ReadBytes(TestHome() / "p.cut"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "Hw:50\r");
    // The last line is the move to (10, 0), given twice because both sides of the wire follow the
    // same path here.
    EXPECT_EQ(lines[4], "T:3.000000 XG:10.000000 YG:0.000000 XD:10.000000 YD:0.000000 \r");
}

TEST_F(PathWriters, SimulatorPreviewWritesControllerCodeInTemp)
{
    CCuttingPath path;
    // The seed fixes the letter in the file name, which the second half of the test depends on.
    path.SetSeed(7);
    SetPath(path, {{0, {{0, 0}, {10, 0}, {10, 10}}}});
    // The corners are given as left, top, right, bottom, so the block is 30 wide and 40 high, as
    // the materialSize line must show.
    path.SetFoamBlock(CRect2D(0, 40, 30, 0), 1);
    const fs::path file = path.RunCutPreview(1, 2, -1, -1);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.parent_path(), GetDocumentsFolder() / "Temp");
    const std::string name = file.filename().string();
    // Asserted first because the checks below read the fifth character.
    ASSERT_EQ(name.size(), 9u);
    EXPECT_EQ(name.substr(0, 4), "Exch");
    EXPECT_GE(name[4], 'a');
    EXPECT_LE(name[4], 'v');
    // No simulator here: the file stays, and it says so.
    ASSERT_TRUE(fs::exists(file));
    const std::string text = ReadBytes(file);
    EXPECT_NE(text.find("(param, materialSize=30.0;40.0;50.0)"), std::string::npos) << text;
    EXPECT_NE(text.find("(param, materialOffset=1.0;2.0)"), std::string::npos);
    // The one message is the notice about the simulator.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    // A second preview with the same letter takes the next free name.
    CCuttingPath again;
    // The same seed gives the same letter, and the first file is still there, so the name has to
    // differ after that letter.
    again.SetSeed(7);
    SetPath(again, {{0, {{0, 0}, {10, 0}}}});
    const fs::path second = again.RunCutPreview(0, 0, 10, 10);
    EXPECT_EQ(second.filename().string().substr(0, 5), name.substr(0, 5));
    EXPECT_NE(second, file);
}

TEST_F(PathWriters, IndependentReadersReplayTheFourAxisFile)
{
    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    CCuttingPath path;
    path.SetMode(PathMode::TopDown);
    SetPath(path, {{PathRole::LeadIn, {{0, 0}, {0, 5}}},
                   {0, {{0, 5}, {20, 5}, {20, 25}, {0, 25}, {0, 5}}},
                   {PathRole::LeadOut, {{0, 5}, {-3, 40}}}});
    CAdvancedPathSettings adv = path.GetAdvancedSettings();
    // The right tower gets half the width and is raised by 7: the point (20, 25) must be replayed
    // there as (10, 32).
    adv.m_kx[1] = 0.5;
    adv.m_oy[1] = 7;
    path.SetAdvancedSettings(adv);
    // Comments and block numbers are switched on to show that readers cope with them as well as
    // with bare moves.
    IniFilePath().IniWriteInt("GCode4Assi", "AddCommenti", 1);
    IniFilePath().IniWriteInt("GCode4Assi", "AbilitaNumBlocchi", 1);
    const CDialGCode4Assi f = CDialGCode4Assi::FromStore();
    ASSERT_EQ(path.WriteGCode4Axes(TestHome() / "r.nc", f, 0), 1);
    const Replay replay = ReadReplay(TestHome() / "r.nc");
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(replay.unread.empty()) << replay.unread.front();
    // Counting lines shows that the reader went through the whole file and did not stop early.
    EXPECT_EQ(replay.lines, static_cast<int>(SplitLines(ReadBytes(TestHome() / "r.nc")).size()));
    CPointList points;
    // The engine's own point list is the reference: the file must hold one move for each of its
    // points.
    path.BuildPointList(path.GetPath(), points, 0.1, false);
    ASSERT_EQ(replay.left.size(), static_cast<std::size_t>(points.GetSize()));
    ASSERT_EQ(replay.right.size(), replay.left.size());
    for (int i = 0; i < points.GetSize(); ++i) {
        const CPoint2D& p = *points.GetAt(i);
        // Coordinates are written with four decimals, so rounding alone can account for 0.00005.
        EXPECT_NEAR(replay.left[i].first, p.x, 1e-4);
        EXPECT_NEAR(replay.left[i].second, p.y, 1e-4);
        EXPECT_NEAR(replay.right[i].first, p.x * 0.5, 1e-4);
        EXPECT_NEAR(replay.right[i].second, p.y + 7, 1e-4);
    }
    // The controller dialect too, with its own axis letters.
    ASSERT_EQ(path.WriteControllerGCode(TestHome() / "k.nc"), 1);
    // The letters name the left pair and then the right pair, here X Y and U V.
    const Replay k = ReadReplay(TestHome() / "k.nc", "X Y U V");
    EXPECT_TRUE(k.unread.empty()) << k.unread.front();
    EXPECT_EQ(k.left.size(), replay.left.size());
}

TEST_F(PathWriters, IndependentReadersReadArcsAndTwoAxisFiles)
{
    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    // Stored before the writer is constructed.
    IniFilePath().IniWriteInt("GCodeTC", "AddCommenti", 1);
    IniFilePath().IniWriteInt("GCodeTC", "AddSpazioDopoG", 1);
    BlockWriter<CDialGCodeTC> tc;
    std::string text;
    tc.WriteHeader(text);
    tc.WriteRapidZ(text, 5);
    tc.WriteRapid(text, 10, 0, 90);
    tc.WriteFeedZ(text, -1);
    // The two arcs go to (0, 10) and back to (10, 0), so the last replayed position tells whether
    // both were read with the right end points.
    tc.WriteArcCCW(text, 0, 10, 10, 180);
    tc.WriteArcCW(text, 10, 0, 10, 90);
    tc.WriteFooter(text);
    WriteBytes(TestHome() / "t.nc", text);
    const Replay t = ReadReplay(TestHome() / "t.nc", "X Y A Z");
    EXPECT_TRUE(t.unread.empty()) << t.unread.front();
    ASSERT_GE(t.left.size(), 3u);
    EXPECT_NEAR(t.left.back().first, 10, 1e-4);
    EXPECT_NEAR(t.left.back().second, 0, 1e-4);

    CCuttingPath path;
    SetPath(path, {{0, {{1, 2}, {30, 2}, {30, 40}}}});
    ASSERT_EQ(path.WriteGCode2Axes(TestHome() / "two.nc"), 1);
    // The file moves X and Y alone; the second pair is given letters that its moves do not use.
    const Replay two = ReadReplay(TestHome() / "two.nc", "X Y Q R");
    EXPECT_TRUE(two.unread.empty()) << two.unread.front();
    ASSERT_EQ(two.left.size(), 3u);
    EXPECT_NEAR(two.left[2].first, 30, 1e-4);
    EXPECT_NEAR(two.left[2].second, 40, 1e-4);
}
