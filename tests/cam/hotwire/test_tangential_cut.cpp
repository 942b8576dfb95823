// The Tangential cut without its window: the elliptical path from radii and
// angles, the arms' offsets and the block that holds them, the rotary angles
// at the corners and the G-code file read back by the independent reader.

#include "cam/hotwire/CDialGCodeTC.h"
#include "cam/hotwire/TangentialCutLogic.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"

#include "core/geometry/PointDistance.h"
#include "core/settings/COpzioni.h"
#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = std::numbers::pi;

CPoint2D End(CCurve& c, int which)
{
    CPoint2D p;
    EXPECT_TRUE(c.GetEndPoint(which, p));
    return p;
}

// A point a little way along the path from its start.
CPoint2D NearStart(CCurve& c)
{
    std::vector<CSegment> segments;
    EXPECT_TRUE(c.GetSegments(segments, true));
    double x = 0, y = 0;
    EXPECT_TRUE(!segments.empty() && segments[0].PointAtDistance(1.0, x, y));
    return {x, y};
}

void Polyline(CCurve& c, const std::vector<CPoint2D>& points)
{
    c.BeginPolyline(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        c.AddPoint(points[i].x, points[i].y);
}

class TangentialCut : public HotwireTest {
protected:
    void SetUp() override
    {
        HotwireTest::SetUp();
        TestReporter().messages.clear();
        logic.ReadSettings(IniFilePath());
    }
    void Angles(double fromDegrees, double toDegrees)
    {
        logic.values.startAngle = fromDegrees * kPi / 180;
        logic.values.endAngle = toDegrees * kPi / 180;
    }
    CTangentialCutLogic logic;
};

}  // namespace

TEST_F(TangentialCut, DefaultsGiveTheUpperHalfCircleOnABlockHoldingBothArms)
{
    EXPECT_EQ(logic.values.xRadius, 200.0);
    // The settings file keeps 8 decimals.
    EXPECT_NEAR(logic.values.endAngle, kPi, 1e-8);
    ASSERT_TRUE(logic.MakeEllipticalPath());
    logic.UpdatePicture();
    // Outer arm radius 230, inner 170: the block is 460 x 230 from (10, 10).
    const CRect2D& block = logic.Block();
    EXPECT_NEAR(block.left, 10, 1e-6);
    EXPECT_NEAR(block.bottom, 10, 1e-6);
    EXPECT_NEAR(block.Width(), 460, 0.1);
    EXPECT_NEAR(block.Height(), 230, 0.1);
    CCurve& path = logic.Path();
    EXPECT_LT(PointDistance(End(path, 0), CPoint2D(440, 10)), 1e-6);
    EXPECT_LT(PointDistance(End(path, 1), CPoint2D(40, 10)), 1e-6);
    // Counter-clockwise: it leaves its start upwards.
    EXPECT_GT(NearStart(path).y, 10.5);
    EXPECT_NEAR(path.GetExtents().top, 210, 0.1);
    EXPECT_EQ(logic.LeftArms().GetSize(), 1);
    EXPECT_EQ(logic.RightArms().GetSize(), 1);
    EXPECT_EQ(logic.LeftArms().GetAt(0)->color, 3);
    EXPECT_EQ(logic.RightArms().GetAt(0)->color, 5);
    EXPECT_EQ(logic.GetArmStatus(), ArmStatus::Ok);
    EXPECT_EQ(logic.ArmStatusText(), "Ok");
    EXPECT_EQ(logic.SizeText(), "Minimal Foam size: dx = 460 mm - dy = 230 mm");
    // Block region, two axes, two arms, the path; an open path has no start marker.
    CQVKCurves& preview = *logic.Preview().GetCurves();
    ASSERT_EQ(preview.GetSize(), 6);
    EXPECT_EQ(preview.GetAt(0)->GetKind(), CurveKind::Region);
    EXPECT_EQ(preview.GetAt(5)->color, 1);
}

TEST_F(TangentialCut, AnglesChooseTheSenseAndAFullTurnGivesTwoHalves)
{
    struct Case {
        const char* name;
        double from, to;
        CPoint2D start, end;
        bool leavesUpwards;
        bool closed;
        double height;  // of the path
    };
    // Placed with the arms: the outer arm of radius 230 sets the block.
    const Case cases[] = {
        {"0 to 180", 0, 180, {440, 10}, {40, 10}, true, false, 200},
        {"180 to 0: clockwise", 180, 0, {40, 10}, {440, 10}, true, false, 200},
        {"0 to 360: whole circle", 0, 360, {440, 240}, {440, 240}, true, true, 400},
        {"360 to 0: whole circle clockwise", 360, 0, {440, 240}, {440, 240}, false, true, 400},
    };
    for (const Case& c : cases) {
        Angles(c.from, c.to);
        ASSERT_TRUE(logic.MakeEllipticalPath()) << c.name;
        logic.UpdatePicture();
        CCurve& path = logic.Path();
        EXPECT_LT(PointDistance(End(path, 0), c.start), 1e-6) << c.name;
        EXPECT_LT(PointDistance(End(path, 1), c.end), 1e-6) << c.name;
        EXPECT_EQ(NearStart(path).y > c.start.y, c.leavesUpwards) << c.name;
        EXPECT_EQ(path.IsClosed(), c.closed) << c.name;
        EXPECT_NEAR(path.GetExtents().Height(), c.height, 0.1) << c.name;
    }
    // A closed path shows a marker at its start.
    CQVKCurves& preview = *logic.Preview().GetCurves();
    EXPECT_EQ(preview.GetAt(preview.GetSize() - 1)->GetKind(), CurveKind::Point);
}

TEST_F(TangentialCut, ANullArcIsRefusedAndThePathKept)
{
    ASSERT_TRUE(logic.MakeEllipticalPath());
    const CPoint2D before = End(logic.Path(), 0);
    struct Case {
        const char* name;
        double rx, ry, from, to;
        bool accepted;
    };
    const Case cases[] = {
        {"both radii under the drawing tolerance", 0.01, 0.019, 0, 180, false},
        {"equal angles", 100, 100, 45, 45.05, false},
        {"X radius 0, Y radius 50", 0, 50, 0, 180, true},
    };
    for (const Case& c : cases) {
        TestReporter().messages.clear();
        logic.values.xRadius = c.rx;
        logic.values.yRadius = c.ry;
        Angles(c.from, c.to);
        EXPECT_EQ(logic.MakeEllipticalPath(), c.accepted) << c.name;
        if (c.accepted)
            continue;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << c.name;
        EXPECT_EQ(TestReporter().messages[0].id, 64690) << c.name;
        EXPECT_EQ(TestReporter().messages[0].text, "You specified a NULL Elliptic arc!") << c.name;
        EXPECT_LT(PointDistance(End(logic.Path(), 0), before), 1e-12) << c.name;
    }
}

// A path without a segment to follow (a whole flat ellipse keeps its outline
// but fits to no arc or line; a polyline of one point) enabled "Create GCode"
// and then gave no file and no word why: now the file is refused, saying so.
TEST_F(TangentialCut, APathWithoutASegmentIsRefusedWithAReason)
{
    struct Case {
        const char* name;
        std::function<bool(CTangentialCutLogic&)> make;
    };
    const Case cases[] = {
        {"a full turn of an ellipse of Y radius 0",
         [](CTangentialCutLogic& l) {
             l.values.yRadius = 0;
             l.values.startAngle = kPi;
             l.values.endAngle = 10;
             return l.MakeEllipticalPath();
         }},
        {"a polyline of one point",
         [](CTangentialCutLogic& l) {
             CCurve point(-1);
             point.BeginPolyline(5, 5);
             return l.SetPath(point);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTangentialCutLogic cut;
        ASSERT_TRUE(c.make(cut));
        cut.UpdatePicture();
        ASSERT_TRUE(cut.HasPath());
        TestReporter().messages.clear();
        const fs::path file = TestHome() / "no_segment.nc";
        fs::remove(file);
        EXPECT_EQ(cut.WriteGCode(file), 0);
        EXPECT_FALSE(fs::exists(file));
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_NE(TestReporter().messages[0].text.find("no line or arc that the cutter can follow"), std::string::npos)
            << TestReporter().messages[0].text;
    }
}

TEST_F(TangentialCut, ArmStatusNamesTheSidesWhoseOffsetFailed)
{
    ASSERT_TRUE(logic.MakeEllipticalPath());
    struct Case {
        const char* name;
        double left, right;
        const char* text;
    };
    // The inner side of a radius 200 arc cannot be offset by 250.
    const Case cases[] = {
        {"no arms", 0, 0, ""},
        {"right only", 0, 30, "Ok"},
        {"left too long", 250, 30, "Problems on Left arm side(s)"},
        {"right too long", 30, -250, "Problems on Right arm side(s)"},
        {"both too long", 250, -250, "Problems on Left and Right arm side(s)"},
    };
    for (const Case& c : cases) {
        logic.values.armLeft = c.left;
        logic.values.armRight = c.right;
        logic.UpdatePicture();
        EXPECT_EQ(logic.ArmStatusText(), c.text) << c.name;
    }
}

TEST_F(TangentialCut, RotaryAnglesStandAcrossTheTravelAndBisectCorners)
{
    struct Case {
        const char* name;
        std::vector<CPoint2D> points;
        std::vector<double> angles;
    };
    const Case cases[] = {
        {"open L", {{0, 0}, {10, 0}, {10, 10}}, {90, 135, 180}},
        {"closed square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {45, 135, 225, 315, 45}},
    };
    for (const Case& c : cases) {
        CCurve path(-1);
        Polyline(path, c.points);
        const std::vector<double> angles = CTangentialCutLogic::RotaryAngles(path);
        ASSERT_EQ(angles.size(), c.angles.size()) << c.name;
        for (std::size_t i = 0; i < angles.size(); ++i)
            EXPECT_NEAR(angles[i], c.angles[i], 1e-9) << c.name << " " << i;
    }
    // The formatter keeps each angle within half a turn of the last.
    CTangentialCutLogic square;
    CCurve squarePath(-1);
    Polyline(squarePath, cases[1].points);
    ASSERT_TRUE(square.SetPath(squarePath));
    square.values.armLeft = square.values.armRight = 0;
    square.UpdatePicture();
    CDialGCodeTC formatter;
    const std::string text = square.BuildGCode(formatter);
    EXPECT_NE(text.find("A405.0"), std::string::npos) << text;
}

TEST_F(TangentialCut, GCodeFileFollowsThePathWithCommentsInOrder)
{
    IniFilePath().IniWriteInt("GCodeTC", "AddCommenti", 1);
    ASSERT_TRUE(logic.MakeEllipticalPath());
    logic.UpdatePicture();
    const fs::path file = TestHome() / "tangential.nc";
    ASSERT_EQ(logic.WriteGCode(file), 1);
    const std::string bytes = ReadBytes(file);
    const std::vector<std::string> lines = SplitLines(bytes);
    // Every line ends in CR LF.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r'));
    std::vector<std::string> comments;
    for (const std::string& line : lines)
        if (line.rfind("; ", 0) == 0)
            comments.push_back(line.substr(2, line.find('\r') - 2));
    const std::vector<std::string> order = {"Begin Header section",
                                            "End Header section",
                                            "Switch On Hot wire",
                                            "Go SafeZ",
                                            "Go Home",
                                            "Go to Begin",
                                            "Go cutting Z",
                                            "Start Cutting",
                                            "End Cutting",
                                            "Go SafeZ",
                                            "Go Home",
                                            "Switch Off Hot wire"};
    EXPECT_EQ(comments, order);
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("Go to Begin") != std::string::npos; });
    ASSERT_NE(at, lines.end());
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ((at + 1)->substr(0, (at + 1)->find('\r')), "G0X440.0000Y10.0000A180.0");

    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    const Replay replay = ReadReplay(file, "X Y A Z");
    EXPECT_TRUE(replay.unread.empty()) << replay.unread.front();
    EXPECT_EQ(replay.lines, static_cast<int>(lines.size()));
    // From home to the start, along the circle of radius 200 about (240, 10), home again.
    const auto near = [](std::pair<double, double> p, double x, double y) {
        return std::abs(p.first - x) < 1e-4 && std::abs(p.second - y) < 1e-4;
    };
    ASSERT_FALSE(replay.left.empty());
    EXPECT_TRUE(near(replay.left.front(), 0, 0));
    EXPECT_TRUE(near(replay.left.back(), 0, 0));
    const auto begin = std::find_if(replay.left.begin(), replay.left.end(), [&](auto p) { return near(p, 440, 10); });
    const auto end = std::find_if(begin, replay.left.end(), [&](auto p) { return near(p, 40, 10); });
    ASSERT_NE(end, replay.left.end());
    for (auto p = begin; p != end; ++p)
        EXPECT_NEAR(std::hypot(p->first - 240, p->second - 10), 200, 1e-3);
}

TEST_F(TangentialCut, AFileThatCannotBeCreatedIsReportedAndNotWritten)
{
    ASSERT_TRUE(logic.MakeEllipticalPath());
    logic.UpdatePicture();
    const fs::path blocked = TestHome() / "no such folder" / "tangential.nc";
    EXPECT_EQ(logic.WriteGCode(blocked), 0);
    EXPECT_FALSE(fs::exists(blocked));
    EXPECT_FALSE(TestReporter().messages.empty());
    // Without a path nothing is asked or written.
    CTangentialCutLogic empty;
    TestReporter().proposedSaveFiles.clear();
    EXPECT_EQ(empty.ExportGCode(), 0);
    EXPECT_TRUE(TestReporter().proposedSaveFiles.empty());
}
