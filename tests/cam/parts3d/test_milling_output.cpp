// The outputs of milling paths: the G-code file (split steps, milling from
// below, the Y word, the safe height before the first point and before home,
// replayed by the independent readers) and the tool-path preview.

#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/MillingOutput.h"
#include "cam/parts3d/MillingPaths.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks how given milling paths become machine output, with no part geometry involved. A small
// fixture puts hand-written points into a milling job, and the tests turn that job into G-code
// text, a written file or a list of preview segments. Expected values follow the chain from path
// point (x, lateral y, radius z, angle w in radians) through offsets, tool side and step splitting
// to machine X, Y, Z and A in degrees. The replay test reads the written file back through
// separate readers, so writer and expectations do not share one parser.
constexpr double kPi = std::numbers::pi;

std::vector<std::string> Lines(const std::string& text)
{
    // getline drops the LF but keeps a CR, so lines taken from a written file still end in one. A
    // final line end adds no empty entry, which the line count of the replay test relies on.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A stack of one entry (no part) whose paths are given.
struct GivenPaths {
    // Must stay declared before job, because members are initialised in declaration order and job
    // is built from stack.
    CStackedParts stack;
    CMillingJob job{stack};

    explicit GivenPaths(std::vector<MillingPath> paths, int fromTop = 1)
    {
        CStackedPartEntry* e = stack.AddPart();
        e->millingApply = 0;
        e->millingEnableYAxis = 0;
        stack.milling.ToolDiameterMM = 4.0;
        stack.milling.SafeMM = 10.0;
        stack.milling.ZOffsetMM = 10.0;
        stack.milling.XOffsetMM = 5.0;
        stack.milling.FromTop = fromTop;
        // Run while millingApply is 0, as the entry has no part to cut. It has to come before the
        // paths are put in, since GetEntryPaths(0) is dereferenced below without a null check.
        job.ComputeMillingPaths();
        e->millingApply = 1;
        job.GetEntryPaths(0)->paths = std::move(paths);
    }
};

CDialGCodeMill Formatter(int comments = 1)
{
    CDialGCodeMill f(StackedMachine::Lathe);
    f.AddCommenti = comments;
    f.UpdateSpacing();
    return f;
}

// Motion lines "G0..." or "G1..." (not G17 and the like).
int CountStarting(const std::vector<std::string>& lines, const std::string& head)
{
    // The character after the head decides: "G1A5.7296" counts for "G1", "G17" does not, and
    // neither does a bare "G1". The cast keeps isdigit defined for negative char values.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind(head, 0) == 0 && l.size() > head.size() &&
               !std::isdigit(static_cast<unsigned char>(l[head.size()]));
    }));
}

}  // namespace

TEST(MillingOutput, SplitsLongStepsUpToAHundredPieces)
{
    struct Case {
        const char* name;
        C3DPoint to;
        std::size_t pieces;
    };
    const C3DPoint from(0, 0, 50, 0);
    // The returned list holds one point fewer than the pieces and still ends on the target. Half a
    // turn at radius 50 is an arc of 157.08 mm, giving 157 pieces, capped at 100 and returned as
    // 99 points.
    const std::vector<Case> cases = {
        {"half a turn at 50: 157 pieces capped at 100", C3DPoint(0, 0, 50, kPi), 99},
        {"below half the diameter: one move", C3DPoint(1.9, 0, 50, 0), 0},
        {"10 mm along: 10 pieces", C3DPoint(10, 0, 50, 0), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto steps = SplitMillingStep(from, c.to, 4.0);
        ASSERT_EQ(steps.size(), c.pieces);
        // A step short enough for one move returns an empty list, on which back() would be
        // undefined.
        if (!steps.empty()) {
            EXPECT_NEAR(steps.back().x, c.to.x, 1e-9);
            EXPECT_NEAR(steps.back().w, c.to.w, 1e-9);
        }
    }

    GivenPaths given({{C3DPoint(0, 0, 50, 0), C3DPoint(0, 0, 50, kPi)}});
    const auto lines = Lines(BuildMillingGCode(given.job, Formatter(), CutSettings{}).text);
    // The way down to the first point, then the half turn in 99 moves.
    EXPECT_EQ(CountStarting(lines, "G1"), 1 + 99);
}

TEST(MillingOutput, MachinePositionsFromTopAndFromBelow)
{
    for (const int fromTop : {1, 0}) {
        SCOPED_TRACE(fromTop ? "from the top" : "from below");
        GivenPaths given({{C3DPoint(0, 0, 20, 0), C3DPoint(0, 0, 20, 0.1)}}, fromTop);
        given.stack.milling.ApplyHomeOut = 1;
        given.stack.milling.AngleHomeOutDeg = 30.0;
        PrepareMillingSettings(given.stack, false);
        const auto lines = Lines(BuildMillingGCode(given.job, Formatter(0), CutSettings{}).text);
        // After G93 each F is 60 divided by the length of the move: 60 / 18 = 3.3333 from Z12 to
        // Z30, and 60 / 1.99917 = 30.0125 for the chord of 0.1 rad at radius 20. Z30 is the radius
        // 20 plus the Z offset 10, X5 is the X offset, and 0.1 rad is written as 5.7296 degrees.
        const std::vector<std::string> top = {
            "G21", "G17", "G90", "G94", "M3",
            // Above the first point at the safe height (top of the stack + safe radius), then down.
            "G0X5.0000Z12.0000A0.0000", "G93", "G1Z30.0000F3.3333", "G1A5.7296F30.0125", "G0Z12.0000",
            "G0X0.0000Z0.0000A30.0000", "M5"};
        // From below the radius counts downwards, 10 - 20 = -10, and A is shifted by 180, the home
        // angle included (30 becomes 210). The way down is only 2 mm here, hence F = 60 / 2 = 30.
        const std::vector<std::string> below = {"G21",
                                                "G17",
                                                "G90",
                                                "G94",
                                                "M3",
                                                "G0X5.0000Z-12.0000A180.0000",
                                                "G93",
                                                "G1Z-10.0000F30.0000",
                                                "G1A185.7296F30.0125",
                                                "G0Z-12.0000",
                                                "G0X0.0000Z0.0000A210.0000",
                                                "M5"};
        EXPECT_EQ(lines, fromTop ? top : below);
    }
}

TEST(MillingOutput, TheYWordOnlyForLateralMilling)
{
    struct Case {
        int apply, lateral;
        bool y;
    };
    for (const Case c : {Case{0, 0, false}, Case{1, 0, false}, Case{0, 1, false}, Case{1, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.apply) + std::to_string(c.lateral));
        // Both points have a lateral offset in all four cases, so a missing Y comes from the flags
        // and not from zero values.
        GivenPaths given({{C3DPoint(0, 1, 20, 0), C3DPoint(0, 2, 20, 0.1)}});
        CStackedPartEntry* e = given.stack.GetAt(0);
        e->millingApply = c.apply;
        e->millingEnableYAxis = c.lateral;
        const std::string text = BuildMillingGCode(given.job, Formatter(), CutSettings{}).text;
        // Searches the whole text with comments switched on, so a capital Y in a comment would
        // also count as a Y word.
        EXPECT_EQ(text.find('Y') != std::string::npos, c.y) << text;
        EXPECT_EQ(given.stack.lateralAxis, c.y ? 1 : 0);
    }
}

TEST(MillingOutput, FileReplaysToTheWritersPositions)
{
    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers missing";
    // Two paths, milled from below. The angle 7.0 lies beyond a whole turn (6.283), and the second
    // path then turns back to 3.0, so the replay covers both.
    GivenPaths given({{C3DPoint(0, 0.5, 20, 0), C3DPoint(2, -0.5, 21, 1.0), C3DPoint(4, 0, 22, 7.0)},
                      {C3DPoint(6, 0, 22, 7.0), C3DPoint(6, 0, 25, 3.0)}},
                     0);
    given.stack.GetAt(0)->millingEnableYAxis = 1;
    given.stack.milling.ApplyHomeIn = 1;
    given.stack.milling.XHomeInMM = -5.0;
    given.stack.milling.ZHomeInMM = 40.0;
    PrepareMillingSettings(given.stack, false);
    const std::filesystem::path file = TestHome() / "mill.nc";
    CDialGCodeMill f = Formatter();
    ASSERT_TRUE(WriteMillingGCode(given.job, file, f));
    const std::string text = ReadBytes(file);
    const auto lines = Lines(text);
    const Replay r = ReadReplay(file, "X Z Y A");
    EXPECT_TRUE(r.unread.empty()) << (r.unread.empty() ? "" : r.unread.front());
    EXPECT_EQ(r.lines, static_cast<int>(lines.size()));
    const int moves = CountStarting(lines, "G0") + CountStarting(lines, "G1");
    // Each G0 or G1 line must give one replayed position on both sides: left holds X and Z, right
    // holds Y and A.
    ASSERT_EQ(static_cast<int>(r.left.size()), moves);
    ASSERT_EQ(static_cast<int>(r.right.size()), moves);
    // The file is the built text with CR LF line ends.
    std::string lf = text;
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    // WriteMillingGCode takes no CutSettings, so this equality also requires its settings to give
    // the same text as default ones.
    EXPECT_EQ(BuildMillingGCode(given.job, f, CutSettings{}).text, lf);
    // The last position written: the retract above the last point, from below.
    const double h = -(0.0 + 12.0);
    // Coordinates are written with four decimals, so rounding stays within 0.00005 and the
    // tolerance of 1e-4 covers it.
    EXPECT_NEAR(r.left.back().first, 6.0 + 5.0, 1e-4);
    EXPECT_NEAR(r.left.back().second, h, 1e-4);
    EXPECT_NEAR(r.right.back().first, 0.0, 1e-4);  // Y = lateral x s2
    // 3 rad is 171.8873 degrees, and milling from below adds 180, giving 351.8873.
    EXPECT_NEAR(r.right.back().second, 3.0 * 180.0 / kPi + 180.0, 1e-4);
}

TEST(MillingOutput, NoPointOrAFolderThatCannotBeWrittenWritesNothing)
{
    {
        // An entry without paths has no first point to approach, so the call must return false
        // before a file is created.
        GivenPaths given({});
        const std::filesystem::path file = TestHome() / "none.nc";
        EXPECT_FALSE(WriteMillingGCode(given.job, file, Formatter()));
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    GivenPaths given({{C3DPoint(0, 0, 20, 0), C3DPoint(0, 0, 20, 1)}});
    const std::filesystem::path file = TestHome() / "missing" / "folder" / "mill.nc";
    // Cleared first, so that a message left by an earlier test cannot satisfy the last check.
    TestReporter().messages.clear();
    EXPECT_FALSE(WriteMillingGCode(given.job, file, Formatter()));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(TestReporter().messages.empty());
}

TEST(MillingOutput, PreviewShowsTheSameRunAroundThePart)
{
    GivenPaths given({{C3DPoint(0, 0, 20, 0), C3DPoint(0, 0, 20, kPi / 2)}});
    given.stack.milling.ApplyHomeIn = 1;
    given.stack.milling.ApplyHomeOut = 1;
    given.stack.milling.XHomeInMM = -10.0;
    given.stack.milling.XHomeOutMM = 50.0;
    PrepareMillingSettings(given.stack, false);
    const std::vector<MillingSegment> s = BuildMillingPreview(given.job);
    // Home in, down to the first point, the quarter turn in 30 pieces, up, home out.
    const int pieces = static_cast<int>((kPi / 2 * 20) / 4.0 * 4.0) - 1;
    // The arc is 31.4 mm long, so pieces is 31 - 1 = 30 and the list has 35 segments. The last
    // three are the final cut, the retract and the way home, which the indices counted from the
    // end rely on.
    ASSERT_EQ(static_cast<int>(s.size()), 2 + pieces + 1 + 2);
    EXPECT_DOUBLE_EQ(s[0].from.x, -10.0);
    EXPECT_DOUBLE_EQ(s[0].to.z, 12.0);
    EXPECT_DOUBLE_EQ(s[1].to.z, 30.0);
    // A quarter turn of the part moves the tool centre round it.
    const C3DPoint end = s[s.size() - 3].to;
    // The axis lies at the Z offset 10. The tool starts above it at Z30 and, a quarter turn on,
    // stands beside it at Y-20, Z10, still 20 mm away.
    EXPECT_NEAR(end.y, -20.0, 1e-9);
    EXPECT_NEAR(end.z, 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(s[s.size() - 2].to.z, 12.0);
    EXPECT_DOUBLE_EQ(s.back().to.x, 50.0);
    GivenPaths empty({});
    EXPECT_TRUE(BuildMillingPreview(empty.job).empty());
}
