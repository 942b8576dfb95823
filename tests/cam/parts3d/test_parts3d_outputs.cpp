// The files of the cutting project, each read back by an independent reader
// where one exists: G-code (gcode-parser, gcode-toolpath), HPGL (hp2xx), DXF
// (ezdxf); and what happens to a file that may not or cannot be written.

#include "ProjectShapes.h"

#include "cam/hotwire/CDialCutFile.h"
#include "cam/hotwire/CDialGCode4Assi.h"
#include "cam/hotwire/CGCodeStrategy.h"
#include "core/settings/IniFilePath.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace parts3d_test;
namespace fs = std::filesystem;

namespace {

// A placed two-part project with its machine paths and outputs.
void MakeOutputProject(CParts3D& project)
{
    // Each step reads what the one before it left behind: placed parts give the cutting path, the
    // path gives the final lists, those give the carriage lists, and these give the output lists
    // the writers use. An ASSERT that fails here returns from this helper only, not from the test
    // that called it.
    MakeTwoPartProject(project);
    project.m_home = CPoint2D(0, 0, 1);
    project.PlaceParts(false);
    ASSERT_TRUE(project.CreateCuttingPath());
    // This must come before ProjectToCarriages, because the projection extends the wire by the
    // gaps and the carriage distance set here.
    project.FitBlockBetweenTowers();
    ASSERT_TRUE(project.BuildMachinePaths());
    ASSERT_TRUE(project.ProjectToCarriages());
    ASSERT_TRUE(project.PrepareOutputs());
}

// Fills the output lists directly, without parts or paths, so the final and carriage lists stay
// empty. A flag of 1 marks a rapid move to the point, 0 a cut.
void SetOutputs(CParts3D& project, std::initializer_list<std::tuple<double, double, int>> points)
{
    // Both sides get the same points, so left and right paths have equal lengths and no side has
    // to move faster than the other.
    for (CPointList& list : project.m_output) {
        list.RemoveAll();
        for (const auto& [x, y, flag] : points)
            list.AddPoint(x, y, static_cast<uint8_t>(flag));
    }
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search goes on one character after the start of each hit, so overlapping hits count too:
    // "aa" is found twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // Only text closed by a newline becomes a line; a rest after the last newline is dropped. A
    // carriage return would stay at the end of its line and break the exact comparisons below,
    // which rely on BuildGCode's text having bare newlines.
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

CutSettings Millimetres()
{
    CutSettings s;
    // 300 mm/min is 5 mm/s, the base speed behind the F values expected in the tests below.
    s.cuttingSpeedMMPerMin = 300.0;
    return s;
}

}  // namespace

TEST(Parts3DOutputs, SimulatorGCodeCarriesItsParametersAndReplaysBothPairs)
{
    CParts3D project;
    MakeOutputProject(project);
    const fs::path file = TestHome() / "sim.nc";
    ASSERT_TRUE(project.WriteGCodeForSimulator(file));
    const std::string text = ReadBytes(file);
    EXPECT_NE(text.find("(param, AxisNames=XYUV)\r\n"), std::string::npos) << text.substr(0, 400);
    // The distance is the block's 100 mm plus a gap of 50 mm on each side, as the next two
    // parameters show.
    EXPECT_NE(text.find("(param, towerDistance=200.0)\r\n"), std::string::npos);
    EXPECT_NE(text.find("(param, towerOffsetL=50.0)\r\n"), std::string::npos);
    EXPECT_NE(text.find("(param, materialSize=230.0;70.0;100.0)\r\n"), std::string::npos);
    EXPECT_NE(text.find("(Start Cutting Blocks)"), std::string::npos);
    EXPECT_NE(text.find("M30"), std::string::npos);
    // The header checks above need no outside tool, so they run on each machine; just the replay
    // is skipped.
    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node with gcode-parser and gcode-toolpath is not installed";
    const Replay r = ReadReplay(file, "X Y U V");
    EXPECT_TRUE(r.unread.empty()) << r.unread.front();
    // The reader must have seen each line of the file, otherwise the move checks could pass on a
    // part of it.
    EXPECT_EQ(r.lines, Count(text, "\n"));
    // Every replayed move ends on the output lists, in their order; a move too
    // short for its own block is the only one left out.
    for (int c = 0; c < 2; ++c) {
        const auto& moves = c == 0 ? r.left : r.right;
        const CPointList& out = project.m_output[c];
        // A lower bound on the moves, because the loop below would also pass with hardly any of
        // them.
        ASSERT_GE(moves.size(), static_cast<std::size_t>(out.GetSize() / 2)) << c;
        // k is not reset between moves, so a move that ends on an earlier point finds no match and
        // fails. That is how the order is checked. k also stays on its match, so two moves ending
        // at one place may share a point.
        int k = 0;
        for (const auto& [x, y] : moves) {
            while (k < out.GetSize() && (std::fabs(out.GetAt(k)->x - x) > 1e-4 || std::fabs(out.GetAt(k)->y - y) > 1e-4))
                ++k;
            ASSERT_LT(k, out.GetSize()) << c << ": (" << x << ", " << y << ") is no output point";
        }
        EXPECT_NEAR(moves.back().first, out.GetLast()->x, 1e-4) << c;
        EXPECT_NEAR(moves.back().second, out.GetLast()->y, 1e-4) << c;
    }
}

TEST(Parts3DOutputs, ControllerHeaderPlacesTheBlockBetweenTheTowers)
{
    CParts3D project;
    MakeOutputProject(project);
    // The room beside the block is 200 - 100 = 100 mm, so a left gap of 30 leaves 70 on the right.
    project.SetLeftGap(30);
    const fs::path file = TestHome() / "ctrl.nc";
    ASSERT_TRUE(project.WriteGCodeForController(file));
    const std::string text = ReadBytes(file);
    EXPECT_NE(text.find("(param, towerOffsetXY=30.0)"), std::string::npos);
    EXPECT_NE(text.find("(param, towerOffsetUV=70.0)"), std::string::npos);
    // The last value is the left gap plus the block's depth, 30 + 100, with a minus sign.
    EXPECT_NE(text.find("(param, materialOffset=10.0;0.0;-130.0)"), std::string::npos);
    EXPECT_EQ(text.find("AxisNames"), std::string::npos);
}

TEST(Parts3DOutputs, InverseTimeWritesG93OnceAndSkipsStandingPairs)
{
    CParts3D project;
    // The second pair stands where the first is.
    SetOutputs(project, {{0, 0, 1}, {0, 0, 0}, {10, 0, 0}, {10, 20, 0}});
    CGCodeStrategy strategy;
    strategy.TipoCalcoloF = 6;
    // Extrapolation measures on the final lists, which SetOutputs leaves empty, so it is turned
    // off to keep it out of the F values.
    strategy.APPLY_SPEED_EXTRAPOLATION = 0;
    CDialGCode4Assi formatter = CDialGCode4Assi::ControllerDialect(CDialGCode4Assi(), ParameterLines::None);
    const CutProgramText text = project.BuildGCode(formatter, Millimetres(), strategy);
    ASSERT_FALSE(text.error);
    EXPECT_EQ(Count(text.text, "G93"), 1);
    const std::vector<std::string> lines = Lines(text.text);
    const auto g93 = std::find(lines.begin(), lines.end(), "G93");
    ASSERT_NE(g93, lines.end());
    // The rapid to the start, then G93, then two timed moves: 5 mm/s over 10 and 20 mm.
    EXPECT_EQ(*(g93 - 1), "G00 X0.0000 Y0.0000 U0.0000 V0.0000");
    // In inverse time F is one over the minutes a move takes: 10 mm at 300 mm/min last 1/30 min,
    // so F30, and 20 mm last 1/15 min, so F15.
    EXPECT_EQ(*(g93 + 1), "G01 X10.0000 Y0.0000 U10.0000 V0.0000 F30.0000");
    EXPECT_EQ(*(g93 + 2), "G01 X10.0000 Y20.0000 U10.0000 V20.0000 F15.0000");
    // Four pairs give one rapid and two cuts. The standing pair has no length, so it has no finite
    // inverse time and gets no block.
    EXPECT_EQ(Count(text.text, "G01 "), 2);
}

TEST(Parts3DOutputs, OutsideInverseTimeNoFeedBlockCarriesAnF)
{
    struct Case {
        int type;
        int extrapolation;
        const char* headerF;
    };
    // Lengths: left 30, right 30 (same lists): G = F, S stays 5 mm/s, except
    // that extrapolation measures on the empty final lists and scales nothing.
    const Case cases[] = {{2, 0, "F300.0000"}, {5, 0, "F600.0000"}, {0, 1, "F300.0000"}};
    for (const Case& c : cases) {
        CParts3D project;
        SetOutputs(project, {{0, 0, 1}, {10, 0, 0}, {10, 20, 0}});
        CGCodeStrategy strategy;
        strategy.TipoCalcoloF = c.type;
        strategy.APPLY_SPEED_EXTRAPOLATION = c.extrapolation;
        CDialGCode4Assi formatter = CDialGCode4Assi::ControllerDialect(CDialGCode4Assi(), ParameterLines::None);
        // With this set the feed stands once on a line of its own, which is why the search below
        // has a newline on both sides of it.
        formatter.UsaUnSoloF = 1;
        const CutProgramText text = project.BuildGCode(formatter, Millimetres(), strategy);
        EXPECT_EQ(Count(text.text, "G93"), 0) << c.type;
        EXPECT_EQ(Count(text.text, "G01 "), 2) << c.type;
        EXPECT_NE(text.text.find("\n" + std::string(c.headerF) + "\n"), std::string::npos) << c.type << text.text;
        for (const std::string& line : Lines(text.text)) {
            // Looking backwards from position 0 can only match at the start of the line, so this
            // picks the lines that begin with G01.
            if (line.rfind("G01", 0) == 0) {
                EXPECT_EQ(line.find('F'), std::string::npos) << line;
            }
        }
    }
}

TEST(Parts3DOutputs, SpeedLimitCapsTheScaledSpeed)
{
    CParts3D project;
    SetOutputs(project, {{0, 0, 1}, {10, 0, 0}});
    CGCodeStrategy strategy;
    strategy.TipoCalcoloF = 2;
    strategy.APPLY_SPEED_EXTRAPOLATION = 0;
    strategy.APPLY_SPEED_LIMIT = 1;
    // 2 mm/s is 120 mm/min, below the 300 asked for, so the limit decides the F.
    strategy.SpeedLimitMM_Sec = 2.0;
    CDialGCode4Assi formatter = CDialGCode4Assi::ControllerDialect(CDialGCode4Assi(), ParameterLines::None);
    formatter.UsaUnSoloF = 1;
    const CutProgramText text = project.BuildGCode(formatter, Millimetres(), strategy);
    EXPECT_NE(text.text.find("\nF120.0000\n"), std::string::npos) << text.text;
}

TEST(Parts3DOutputs, UnequalOutputListsWriteNothing)
{
    CParts3D project;
    SetOutputs(project, {{0, 0, 1}, {10, 0, 0}});
    // Leaves two points on the left and one on the right, so the points no longer form pairs.
    project.m_output[1].RemoveLast();
    EXPECT_FALSE(project.WriteGCodeForSimulator(TestHome() / "none.nc"));
    EXPECT_FALSE(fs::exists(TestHome() / "none.nc"));
    EXPECT_FALSE(project.WriteCutFile(TestHome() / "none.cut", CDialCutFile()));
    // Unequal lists are turned down silently, unlike a point out of reach or an unwritable file,
    // which give one message each.
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(Parts3DOutputs, HpglPointsInPlotterUnitsReadByHp2xx)
{
    CParts3D project;
    SetOutputs(project, {{0, 0, 1}, {10.01, -0.2, 0}, {20, 5, 0}, {20, 30, 1}});
    const fs::path file = TestHome() / "left.hgl";
    ASSERT_TRUE(project.WriteSideHpgl(file, 0));
    // There are 40 plotter units to the millimetre: (20, 5) becomes 800,200. Pen 3 draws the
    // rapids and pen 2 the cuts, and the pen is named again only when it changes. Only the first
    // point is reached with the pen up.
    EXPECT_EQ(ReadBytes(file), "IN;\r\nSP3;PU0,0;\r\nSP2;PD400,-7;PD800,200;SP3;PD800,1200;");
    if (std::system("command -v hp2xx >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "hp2xx is not installed";
    const std::string log = CommandOutput("cd '" + TestHome().string() + "' && hp2xx -m svg -f left.svg left.hgl 2>&1");
    EXPECT_TRUE(fs::exists(TestHome() / "left.svg")) << log;
    // Leaving out the first letter finds both "Error" and "error".
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
}

TEST(Parts3DOutputs, DatListsEachPointInTheUserUnit)
{
    CParts3D project;
    SetOutputs(project, {{0, 0, 1}, {10.5, -2, 0}});
    ASSERT_TRUE(project.WriteSideDat(TestHome() / "right.dat", 1));
    // The flag leaves no trace here: the rapid and the cut are written alike.
    EXPECT_EQ(ReadBytes(TestHome() / "right.dat"), "right\r\n\r\n0.0000000\t0.0000000\r\n10.5000000\t-2.0000000\r\n");
    // One point is no path.
    project.m_output[1].RemoveLast();
    EXPECT_FALSE(project.WriteSideDat(TestHome() / "one.dat", 1));
}

TEST(Parts3DOutputs, DxfTypesReadByEzdxf)
{
    struct Case {
        int type;
        std::string entities;  // type and colour of each, as ezdxf reads them
    };
    // Colour 3 is a rapid, 1 a cut, and 256 means by layer. The five points below carry the flags
    // 1 0 0 1 0. Type 1 starts a polyline at each change of flag, so four; type 2 draws the four
    // segments, each in the colour of its end point; type 3 sets all five points.
    const Case cases[] = {
        {0, "POLYLINE:256"},
        {1, "POLYLINE:3 POLYLINE:1 POLYLINE:3 POLYLINE:1"},
        {2, "LINE:1 LINE:1 LINE:3 LINE:1"},
        {3, "POINT:3 POINT:1 POINT:1 POINT:3 POINT:1"},
    };
    const std::string script = "import sys, ezdxf\n"
                               "doc = ezdxf.readfile(sys.argv[1])\n"
                               "a = doc.audit()\n"
                               "print(len(a.errors), ' '.join('%s:%d' % (e.dxftype(), e.dxf.color) "
                               "for e in doc.modelspace()))\n";
    WriteBytes(TestHome() / "audit.py", script);
    // The probe uses the same interpreter path as the audit below, so a different python3 on the
    // path cannot make it pass wrongly.
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ezdxf is not installed";
    for (const Case& c : cases) {
        CParts3D project;
        project.m_dxfType = c.type;
        SetOutputs(project, {{0, 0, 1}, {10, 0, 0}, {10, 10, 0}, {0, 20, 1}, {0, 30, 0}});
        const fs::path file = TestHome() / ("side" + std::to_string(c.type) + ".dxf");
        ASSERT_TRUE(project.WriteSideDxf(file, 0)) << c.type;
        const std::string out =
            CommandOutput("/usr/bin/python3 '" + (TestHome() / "audit.py").string() + "' '" + file.string() + "' 2>&1");
        // The leading 0 is the number of errors the audit found.
        EXPECT_EQ(out, "0 " + c.entities + "\n") << c.type;
    }
}

TEST(Parts3DOutputs, CutFileHasOneLinePerPointPair)
{
    CParts3D project;
    MakeOutputProject(project);
    const fs::path file = TestHome() / "two.cut";
    ASSERT_TRUE(project.WriteCutFile(file, CDialCutFile()));
    const std::string text = ReadBytes(file);
    EXPECT_EQ(Count(text, "XG:"), project.m_output[0].GetSize());
}

TEST(Parts3DOutputs, RefusedOrUnwritableFilesKeepTheOldOne)
{
    CParts3D project;
    // The first point is ordinary, so the refusal comes from the 1e9 alone.
    SetOutputs(project, {{0, 0, 1}, {1e9, 0, 0}});
    struct Writer {
        const char* name;
        // Lambdas without captures convert to this plain pointer, so writers with different
        // parameters fit in one table.
        bool (*write)(CParts3D&, const fs::path&);
    };
    const Writer writers[] = {
        {"old.nc", [](CParts3D& p, const fs::path& f) { return p.WriteGCodeForSimulator(f); }},
        {"old.hgl", [](CParts3D& p, const fs::path& f) { return p.WriteSideHpgl(f, 0); }},
        {"old.dat", [](CParts3D& p, const fs::path& f) { return p.WriteSideDat(f, 0); }},
        {"old.dxf", [](CParts3D& p, const fs::path& f) { return p.WriteSideDxf(f, 0); }},
    };
    // A point no machine reaches: the check refuses the file.
    for (const Writer& w : writers) {
        const fs::path file = TestHome() / w.name;
        // With a file already there, the test shows that a refusal leaves its content alone, not
        // just that nothing new appears.
        WriteBytes(file, "old");
        TestReporter().messages.clear();
        EXPECT_FALSE(w.write(project, file)) << w.name;
        EXPECT_EQ(TestReporter().messages.size(), 1u) << w.name;
        EXPECT_EQ(ReadBytes(file), "old") << w.name;
    }
    // A folder in place of the file: the file message.
    SetOutputs(project, {{0, 0, 1}, {10, 0, 0}});
    for (const Writer& w : writers) {
        const fs::path folder = TestHome() / (std::string("dir_") + w.name);
        fs::create_directories(folder);
        TestReporter().messages.clear();
        EXPECT_FALSE(w.write(project, folder)) << w.name;
        EXPECT_EQ(TestReporter().messages.size(), 1u) << w.name;
        EXPECT_TRUE(fs::is_directory(folder)) << w.name;
    }
}

TEST(Parts3DOutputs, BlockReportFillsTheTenValues)
{
    CParts3D project;
    MakeOutputProject(project);
    const fs::path folder = TestHome() / "templates";
    fs::create_directories(folder);
    // The language number passed below picks the template by its ending: 1 takes the _eng file.
    // Each name between the @~@ marks is replaced by its value.
    WriteBytes(folder / "Report2_eng.thtm",
               "<p>@~@FoamWidth@~@|@~@FoamLength@~@|@~@FoamHeight@~@|@~@CarriageDist@~@|@~@CNCMaxX@~@|"
               "@~@CNCMaxY@~@|@~@FromLeftCarriage@~@|@~@FromRightCarriage@~@|@~@OX@~@|@~@OY@~@</p>\n");
    const fs::path report = TestHome() / "Report2.htm";
    ASSERT_TRUE(project.WriteBlockReport(folder, 1, report));
    const std::string text = ReadBytes(report);
    // In template order: the block's width, length and height, the carriage distance, the two
    // machine runs, the left and right gaps, and the two offsets. The width and both gaps add up
    // to the distance, 100 + 50 + 50 = 200.
    EXPECT_NE(text.find("<p>100.00 mm|230.00 mm|70.00 mm|200.00 mm|600.00 mm|200.00 mm|50.00 mm|50.00 mm|10.00 mm|0.00 mm</p>"), std::string::npos)
        << text;
    // The Italian template is not there.
    TestReporter().messages.clear();
    EXPECT_FALSE(project.WriteBlockReport(folder, 0, TestHome() / "ita.htm"));
}
