// The kinds the HPGL writer reduces to pen moves first: texts as the
// outlines of their letters, dimensions with their dots and arrowheads,
// line patterns and hatches when the user wants them, block inserts with
// their by-block values and external references in their own tables.

#include <gtest/gtest.h>

#include "core/geometry/CPoint2D.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimOrdinate.h"
#include "core/model/annotation/CDimRadial.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/drawing/DrawingKinds.h"
#include "core/model/drawing/ExternalReference.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "exchange/hpgl/CHpglReader.h"
#include "exchange/hpgl/CHpglWriter.h"
#include "platform/gdi/FreeTypeOutlineService.h"
#include "tests/core/model/DimAnnotationTestSupport.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Used for the angles of arcs, where pi / 2 is a quarter turn.
constexpr double kPi = std::numbers::pi;
// Palette indices of the default palette.
constexpr int kRed = 1;
// No pen has exactly this green, so the writer puts it on pen 2, the pen of red. Blue and black
// get pens 5 and 1.
constexpr int kGreen = 3;
constexpr int kBlue = 5;
constexpr int kBlack = 7;

// A position in whole plotter units as the file has it. The defaulted comparison lets whole lists
// of points be compared in one check.
struct Unit {
    int x, y;
    bool operator==(const Unit&) const = default;
};

// One line of a plot file as pen moves: the pen and width it selects, the
// points of its path (a dot is one point), and whether it held an arc or circle.
struct PlotLine {
    // Stays 0 when the line has no SP, which means that the pen of an earlier line is still in
    // use. It is not carried forward here.
    int pen = 0;
    // The text after PW as written, such as "0.35", or empty when the line does not change the
    // width.
    std::string width;
    std::vector<Unit> points;
    bool dot = false;
    bool curved = false;
};

// Splits the text into lines and each line at its semicolons, then takes two letters as the
// instruction and the rest as its numbers. SP1;PU0,0;PD;PD400,0,400,400; gives pen 1 and three
// points, because the bare PD adds none. The coordinates of AA and CI are not kept, so a path with
// an arc lacks the arc's end point.
std::vector<PlotLine> ParsePlot(const std::string& text)
{
    std::vector<PlotLine> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        PlotLine p;
        std::istringstream parts(line);
        std::string part;
        while (std::getline(parts, part, ';')) {
            // The size is tested first because substr(2) throws on a part of fewer than two
            // characters.
            const std::string op = part.substr(0, 2), args = part.size() > 2 ? part.substr(2) : "";
            if (op == "SP")
                p.pen = std::atoi(args.c_str());
            else if (op == "PW")
                p.width = args;
            else if (op == "AA" || op == "CI")
                p.curved = true;
            else if (op == "PU" && args.empty())
                p.dot = true;
            else if (op == "PU" || op == "PD") {
                std::istringstream numbers(args);
                std::string a, b;
                // Numbers are taken in pairs, so a last one without a partner is dropped.
                while (std::getline(numbers, a, ',') && std::getline(numbers, b, ','))
                    p.points.push_back({std::atoi(a.c_str()), std::atoi(b.c_str())});
            }
        }
        // These two lines open and close each file and draw nothing. Without them the number of
        // entries is the number of plotted paths.
        if (line != "IN;" && line != "SP0;")
            out.push_back(p);
    }
    return out;
}

// Closed triangles of the given side length (plotter units): the arrowheads.
std::vector<PlotLine> Arrowheads(const std::vector<PlotLine>& lines, double side)
{
    std::vector<PlotLine> out;
    for (const PlotLine& l : lines) {
        // A closed triangle has four points, the last one equal to the first. The first one is the
        // tip, from which both sides are measured.
        if (l.points.size() != 4 || !(l.points[0] == l.points[3]))
            continue;
        const auto length = [&](int i) {
            return std::hypot(l.points[i].x - l.points[0].x, l.points[i].y - l.points[0].y);
        };
        // The corners are rounded to whole units, so a side is rarely exact: from (0, 800) to (99,
        // 816) it is about 100.3 for a side of 100. The third side, across the back of the arrow,
        // is not checked.
        if (std::fabs(length(1) - side) < 2.0 && std::fabs(length(2) - side) < 2.0)
            out.push_back(l);
    }
    return out;
}

// A dot is written as PU80,120;PD;PU; and so has one point and a PU without numbers. Both signs
// are asked for, so a path with more points is not taken for a dot.
std::vector<Unit> Dots(const std::vector<PlotLine>& lines)
{
    std::vector<Unit> out;
    for (const PlotLine& l : lines)
        if (l.dot && l.points.size() == 1)
            out.push_back(l.points[0]);
    return out;
}

CFreeTypeOutlineService& FixtureOutlines()
{
    static CFreeTypeOutlineService service(false);
    // The font is loaded once, on the first call, and the service is then shared by all tests. The
    // order of the two statics matters, as the second one uses the first. The variable is there
    // only so that the loading runs once.
    static const bool loaded = service.AddFontFile(TestDataFolder() / "fonts" / "DejaVuSans.ttf");
    (void)loaded;
    return service;
}

CTextStyle FixtureTextStyle()
{
    CTextStyle style;
    style.name = "Standard";
    // This names the family of the font file that FixtureOutlines loads.
    style.fontFace = "DejaVu Sans";
    // The style leaves the height at zero; each text below brings its own.
    style.height = 0.0f;
    return style;
}

// The pen is down for 2 mm and up for 1 mm, so the pattern repeats every 3 mm, or 120 units.
CLinePattern Dashes()
{
    CLinePattern p;
    p.name = "Dashes";
    p.solid = 0;
    p.penSteps.RemoveAll();
    p.penSteps.AddPoint(2.0, 0.0, 1);
    p.penSteps.AddPoint(1.0, 0.0, 0);
    // Comes after the last step is added, so that what is derived covers both steps.
    p.UpdateDerived();
    return p;
}

// Black and 0.25 mm unless told otherwise. The entity is returned so that a test can still change
// its pattern or colour.
CCurve& AddLine(CQVKCurves& c, CPoint2D a, CPoint2D b, int color = kBlack)
{
    CCurve& e = *c.AddNewCurve(nullptr);
    e.MakeSegment(a, b, CurveKind::Line);
    e.SetColor(color);
    e.lineweight = 25;
    return e;
}

CCurve& AddSquareRegion(CQVKCurves& c, double x, double y, double side, int16_t hatch)
{
    CCurve& e = *c.AddNewCurve(nullptr);
    CPointList outline;
    // The first corner is repeated at the end to close the outline. Only the first pair names its
    // type, and the other four follow it.
    for (auto [px, py] : {std::pair{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}})
        outline.AddPoint(px, py);
    MakeRegionFromPoints(e, outline, false, false, false);
    // The style is given by its index in the hatch table of the collection, as AddHatchStyle
    // returns it.
    SetHatchStyle(e, hatch);
    e.SetColor(kBlack);
    e.lineweight = 25;
    return e;
}

int16_t AddHatchStyle(CQVKCurves& c)
{
    CHatchStyle style;
    style.name = "Lines";
    CHatchLine family;
    family.deltaY = 2.5;
    style.lines.push_back(family);
    return static_cast<int16_t>(c.GetHatchStyleTable()->Add(style));
}

void MakeHorizontalDimension(CCurve& c, const CDimensionStyle& style, CPoint2D a, CPoint2D b, CPoint2D line)
{
    // The parameters hold the address of the style, so the style has to live until the dimension
    // is made. For a horizontal dimension the line point gives the height: with y = 20 the arrow
    // tips lie at 800 units.
    LinearDimParams p;
    p.DefPoint1 = a;
    p.DefPoint2 = b;
    p.LinePoint = line;
    p.Orientation = LinearOrientation::Horizontal;
    p.Style = &style;
    MakeLinearDimensionFull(c, p);
}

void MakeRadiusDimension(CCurve& c, const CDimensionStyle& style, CPoint2D centre, CPoint2D onCircle, CPoint2D text)
{
    // The second point lies on the circle and is where the arrow tip goes; the third one places
    // the text.
    RadialDimParams p;
    p.Centre = centre;
    p.CirclePoint = onCircle;
    p.TextPos = text;
    p.Style = &style;
    MakeRadialDimensionFull(c, p);
}

// Sets up what the kinds need to be drawn: the drawing kinds once for the suite, and the font and
// outline services around each test.
class HpglWriterKinds : public dim_test::FixtureFontTest {
protected:
    static void SetUpTestSuite() { InstallDrawingKinds(); }
    void SetUp() override
    {
        FixtureFontTest::SetUp();
        // Letters become paths only through this service. It is set after the base class has done
        // its own part.
        SetTextOutlineService(&FixtureOutlines());
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp. The service is set for the whole process, so
        // leaving it would carry it into tests outside this class.
        SetTextOutlineService(nullptr);
        FixtureFontTest::TearDown();
    }
};

}  // namespace

// Every measuring kind plots its definition points as dots and its arrows as
// 9-degree triangles of the style's arrow size (2.5 mm: 100 plotter units).
TEST_F(HpglWriterKinds, DimensionDotsAndArrowheads)
{
    const CDimensionStyle plain = dim_test::PlainStyle();
    const auto linear = [](CCurve& c, const CDimensionStyle& style) {
        MakeHorizontalDimension(c, style, {0, 0}, {100, 0}, {50, 20});
    };
    CDimensionStyle firstArrowOff = plain;
    // The flag belongs to the first half of the dimension line, and that half's arrow goes with
    // it. The cases use it for a linear and for a radius dimension.
    firstArrowOff.suppressDimLine1 = 1;
    const auto radial = [](CCurve& c, const CDimensionStyle& style) {
        MakeRadiusDimension(c, style, {0, 0}, {0, 10}, {3, 20});
    };
    // An arrow corner lies 100 units from the tip, 9 degrees to either side of the axis: 100 cos 9
    // is about 99 and 100 sin 9 about 16. The tip at (0, 800) therefore has its corners at (99,
    // 816) and (99, 784).
    const struct {
        const char* name;
        std::function<void(CCurve&)> build;
        std::vector<Unit> dots;
        std::vector<std::string> arrows;  // exact lines, or "tip x,y" when only the tip is checked
    } cases[] = {
        {"linear",
         [&](CCurve& c) { linear(c, plain); },
         {{0, 0}, {4000, 0}},
         {"PU0,800;PD;PD99,816,99,784,0,800;", "PU4000,800;PD;PD3901,784,3901,816,4000,800;"}},
        {"linear, first arrow off",
         [&](CCurve& c) { linear(c, firstArrowOff); },
         {{0, 0}, {4000, 0}},
         {"PU4000,800;PD;PD3901,784,3901,816,4000,800;"}},
        {"arc length",
         [&](CCurve& c) {
             ArcLengthDimParams p;
             p.centre = CPoint2D(0, 0);
             p.radius = 20;
             p.startAngle = 0;
             p.endAngle = kPi / 2;
             // The point lies 30 mm from the centre, so the dimension arc has a radius of 1200
             // units and its arrow tips are at (1200, 0) and (0, 1200). The arrows follow a chord
             // of the arc and not its tangent, which is why the corners at x = 1180 and 1212 are
             // not even about 1200.
             p.arcLocation = CPoint2D(30 * std::cos(kPi / 4), 30 * std::sin(kPi / 4));
             p.style = &plain;
             MakeArcLengthDimensionFull(c, p);
         },
         {{0, 0}, {800, 0}, {0, 800}},
         {"PU1200,0;PD;PD1180,98,1212,99,1200,0;", "PU0,1200;PD;PD99,1212,98,1180,0,1200;"}},
        {"angular",
         [&](CCurve& c) {
             AngularDimParams p;
             p.vertex = CPoint2D(0, 0);
             p.first = CPoint2D(40, 0);
             p.second = CPoint2D(0, 40);
             // A distance of 25 mm gives the arc a radius of 1000 units. The dots are the vertex
             // and the two points on the legs, 40 mm or 1600 units away.
             p.arcLocation = CPoint2D(25 * std::cos(kPi / 4), 25 * std::sin(kPi / 4));
             p.style = &plain;
             MakeAngularDimensionFull(c, p);
         },
         {{0, 0}, {1600, 0}, {0, 1600}},
         {"PU1000,0;PD;PD979,98,1011,99,1000,0;", "PU0,1000;PD;PD99,1011,98,979,0,1000;"}},
        {"radius", [&](CCurve& c) { radial(c, plain); }, {{0, 0}}, {"tip 0,400"}},
        {"radius, arrow off", [&](CCurve& c) { radial(c, firstArrowOff); }, {{0, 0}}, {}},
        {"ordinate: the dot at the leader end",
         [&](CCurve& c) {
             OrdinateDimParams p;
             p.Origin = CPoint2D(0, 0);
             p.FeaturePoint = CPoint2D(10, 5);
             // The leader ends at (10, 30), which is the one dot at (400, 1200). Neither the
             // origin nor the feature point gets a dot.
             p.LeaderEnd = CPoint2D(10, 30);
             p.Style = &plain;
             MakeOrdinateDimensionFull(c, p);
         },
         {{400, 1200}},
         {}},
        {"tolerance frame",
         [&](CCurve& c) {
             // A frame has no definition points and no arrows, so this case expects both lists
             // empty and only asks that something is drawn.
             CToleranceFrameData grid;
             grid.rowSymbol[0] = 'j';
             grid.toleranceValue[0][0] = "0.1";
             MakeTolerance(c, CPoint2D(5, 5), 0.0, grid, plain);
         },
         {},
         {}},
        {"leader",
         [&](CCurve& c) {
             // The arrow sits on the first point and looks along the first leg, which runs at 45
             // degrees. Its corners are at 54 and 36 degrees: 100 cos 54 is about 59 and 100 sin
             // 54 about 81.
             CPointList points;
             points.AddPoint(0, 0);
             points.AddPoint(10, 10);
             points.AddPoint(20, 10);
             MakeLeaderWithText(c, points, 0, plain, CLeaderSettings(), {"NOTE"});
         },
         {},
         {"PU0,0;PD;PD59,81,81,59,0,0;"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CQVKCurves c;
        CCurve& dim = *c.AddNewCurve(nullptr);
        k.build(dim);
        // Black gives pen 1, which is checked on the first line of the plot, as that line has to
        // select a pen.
        dim.SetColor(kBlack);
        dim.lineweight = 25;
        const std::string text = CHpglWriter().ExportToString(c);
        const std::vector<PlotLine> lines = ParsePlot(text);
        ASSERT_FALSE(lines.empty()) << text;
        EXPECT_EQ(lines.front().pen, 1) << text;
        EXPECT_EQ(Dots(lines), k.dots) << text;
        const std::vector<PlotLine> arrows = Arrowheads(lines, 100.0);
        // The expected arrows are read by index below, so a wrong count has to stop the test here.
        ASSERT_EQ(arrows.size(), k.arrows.size()) << text;
        for (std::size_t i = 0; i < arrows.size(); ++i) {
            Unit tip{};
            // Two numbers are read only from an entry that starts with "tip". A radius arrow is
            // checked this way, by its tip alone; the other entries are whole lines that must be
            // in the plot.
            if (std::sscanf(k.arrows[i].c_str(), "tip %d,%d", &tip.x, &tip.y) == 2)
                EXPECT_EQ(arrows[i].points[0], tip) << text;
            else
                EXPECT_NE(text.find(k.arrows[i] + "\n"), std::string::npos) << k.arrows[i] << "\n" << text;
        }
        // Extension lines, dimension lines and the text's letters follow.
        EXPECT_GT(lines.size(), k.dots.size() + arrows.size()) << text;
    }
}

TEST_F(HpglWriterKinds, TextFrameOnlyWhenTheStyleDrawsIt)
{
    // The flag is also the number of frames expected: none for 0 and one for 1.
    for (const uint8_t frame : {uint8_t{0}, uint8_t{1}}) {
        CDimensionStyle style = dim_test::PlainStyle();
        style.drawTextFrame = frame;
        CQVKCurves c;
        MakeHorizontalDimension(*c.AddNewCurve(nullptr), style, {0, 0}, {100, 0}, {50, 20});
        const std::vector<PlotLine> lines = ParsePlot(CHpglWriter().ExportToString(c));
        // The frame is the one closed path of four sides around the text.
        int frames = 0;
        for (const PlotLine& l : lines) {
            // Four sides give five points, as the first one is repeated at the end.
            if (l.points.size() != 5 || !(l.points.front() == l.points.back()))
                continue;
            // The text stands in the middle of the dimension, at 50 mm or 2000 units. A frame has
            // to reach over that x on both sides, which leaves out closed paths of five points
            // that lie on one side of it.
            int left = l.points[0].x, right = left;
            for (const Unit& u : l.points) {
                left = std::min(left, u.x);
                right = std::max(right, u.x);
            }
            frames += left < 2000 && right > 2000 ? 1 : 0;
        }
        // The braces turn the byte into an int, so a failure prints a number and not a control
        // character.
        EXPECT_EQ(frames, frame) << int{frame};
    }
}

// Single-line texts, texts along paths and attributes are plotted as the
// outlines of their letters, in the text's pen, and read back as closed polylines.
TEST_F(HpglWriterKinds, TextsAreTheOutlinesOfTheirLetters)
{
    const CTextStyle style = FixtureTextStyle();
    // Each builder makes the same word in another way, so the checks below fit all of them. The
    // lambdas refer to the one style above, which outlives the loop.
    const struct {
        const char* name;
        std::function<void(CCurve&)> build;
    } cases[] = {
        {"single-line text",
         [&](CCurve& c) {
             TextParams p;
             p.content = "Hob";
             p.insertPoint = CPoint2D(10, 20);
             p.height = 10.0;
             p.style = &style;
             MakeText(c, p);
         }},
        {"rotated text",
         [&](CCurve& c) {
             TextParams p;
             p.content = "Hob";
             p.insertPoint = CPoint2D(-5, 3);
             p.angle = 0.5;
             p.height = 6.0;
             p.style = &style;
             MakeText(c, p);
         }},
        {"attribute",
         [&](CCurve& c) {
             c.MakeAttribute("TAG", "Prompt", "Hob", 0, 0, 0, 0, 0, CPoint2D(10, 20), 0.0, 0.0, 2, style, 10.0);
         }},
        {"text along a path",
         [&](CCurve& c) {
             CCurve base;
             base.MakeSegment(CPoint2D(0, 0), CPoint2D(60, 30), CurveKind::Line);
             CurvedTextParams p;
             p.content = "Hob";
             p.height = 8.0;
             p.style = &style;
             p.base = &base;
             // ASSERT_TRUE leaves only this lambda when it fails, so the test itself goes on. The
             // base line is local to the lambda too and is gone by the time the text is plotted.
             ASSERT_TRUE(MakeCurvedText(c, p));
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CQVKCurves c;
        CCurve& text = *c.AddNewCurve(nullptr);
        k.build(text);
        text.SetColor(kRed);
        text.lineweight = 35;
        size_t contours = 0;
        CRect2D box;
        bool first = true;
        // Takes the contours straight from the text, as a measure that does not depend on the
        // writer: how many there are, and the box around them in millimetres.
        for (const TextGlyphOutline& g : GetTextGlyphOutlines(text))
            for (const auto& contour : g.contours) {
                ++contours;
                for (const CPoint2D& p : contour) {
                    // The first point starts the box. Starting from an empty box at (0, 0) would
                    // pull the origin in and make the limits too wide for a text placed elsewhere.
                    if (first)
                        box = CRect2D(p.x, p.y, p.x, p.y);
                    first = false;
                    box.left = std::min(box.left, p.x);
                    box.right = std::max(box.right, p.x);
                    // y grows upwards, so the top is the larger value.
                    box.top = std::max(box.top, p.y);
                    box.bottom = std::min(box.bottom, p.y);
                }
            }
        ASSERT_GE(contours, 4u);  // H, o and its hole, b and its hole

        const std::string plot = CHpglWriter().ExportToString(c);
        const std::vector<PlotLine> lines = ParsePlot(plot);
        // One line for each contour: holes are plotted as paths of their own, just like the outer
        // edges.
        ASSERT_EQ(lines.size(), contours) << plot;
        // Only the first line has to carry pen and width; the other letters keep them.
        EXPECT_EQ(lines.front().pen, 2);
        EXPECT_EQ(lines.front().width, "0.35");
        for (const PlotLine& l : lines) {
            EXPECT_FALSE(l.dot);
            // The smallest closed path is a triangle with its first point repeated.
            ASSERT_GE(l.points.size(), 4u);
            EXPECT_EQ(l.points.front(), l.points.back());
            for (const Unit& u : l.points) {
                // Both the box and the points are rounded to whole units, so one unit is allowed
                // on each side.
                EXPECT_GE(u.x, std::lround(box.left * 40) - 1);
                EXPECT_LE(u.x, std::lround(box.right * 40) + 1);
                EXPECT_GE(u.y, std::lround(box.bottom * 40) - 1);
                EXPECT_LE(u.y, std::lround(box.top * 40) + 1);
            }
        }
        CQVKCurves back;
        CHpglReader().ReadText(plot, back);
        // Each contour comes back as one entity, so the reader neither joins neighbouring letters
        // nor splits a path.
        EXPECT_EQ(static_cast<size_t>(back.GetSize()), contours);
        for (int i = 0; i < back.GetSize(); ++i) {
            EXPECT_EQ(back.GetAt(i)->GetKind(), CurveKind::Polyline);
            // The path in the file ends on its starting point, and that alone has to make the
            // polyline closed.
            EXPECT_TRUE(back.GetAt(i)->IsClosed());
        }
    }
}

// A dashed line is plotted as its dashes, and a hatched region with its hatch
// lines, only when the user says so; each question is asked once.
TEST_F(HpglWriterKinds, PatternsAndHatchesOnRequest)
{
    // The same drawing is made twice, once for each answer, so both branches of each question are
    // seen.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        CQVKCurves c;
        const int16_t dashes = static_cast<int16_t>(c.GetLinePatternTable()->Add(Dashes()));
        const int16_t hatch = AddHatchStyle(c);
        // Two lines with a pattern and two regions with a hatch: a question asked per entity would
        // be counted twice.
        AddLine(c, {0, 0}, {10, 0}).linePattern = dashes;
        AddLine(c, {0, 5}, {10, 5}).linePattern = dashes;
        AddSquareRegion(c, 0, 10, 10, hatch);
        AddSquareRegion(c, 20, 10, 10, hatch);
        std::map<HpglQuestion, int> asked;
        CHpglWriter w([&](HpglQuestion q) {
            ++asked[q];
            return yes;
        });
        const std::string plot = w.ExportToString(c);
        // Looking up a question that was not asked adds it with a count of zero, so the check
        // fails as it should.
        EXPECT_EQ(asked[HpglQuestion::DrawPatterns], 1);
        EXPECT_EQ(asked[HpglQuestion::WriteHatches], 1);
        if (yes) {
            // With 80 units down and 40 up the dashes start at 0, 120, 240 and 360. The last one
            // would reach 440 and is cut at 400, where the line ends.
            EXPECT_NE(plot.find("PU0,0;PD80,0;\nPU120,0;PD200,0;\nPU240,0;PD320,0;\nPU360,0;PD400,0;\n"),
                      std::string::npos)
                << plot;
        } else {
            EXPECT_NE(plot.find("PU0,0;PD400,0;\nPU0,200;PD400,200;\n"), std::string::npos) << plot;
        }
        // Hatch lines lie inside the squares: count the lines between their sides.
        int hatchLines = 0;
        // The squares reach from 10 to 20 mm, or 400 to 800 units. The strict limits leave out the
        // two pattern lines at 0 and 200 and the edges at 400 and 800, so with the answer No the
        // count has to be zero.
        for (const PlotLine& l : ParsePlot(plot))
            if (l.points.size() == 2 && l.points[0].y == l.points[1].y && l.points[0].y > 400 && l.points[0].y < 800)
                ++hatchLines;
        EXPECT_EQ(hatchLines > 0, yes) << plot;
    }
}

// The questions go to the user with their own texts when no answerer is given.
TEST_F(HpglWriterKinds, QuestionsGoToTheUser)
{
    // The drawing has something for each of the four questions, and two circles to show that the
    // second one does not ask again.
    CQVKCurves c;
    CCurve& arc = *c.AddNewCurve(nullptr);
    arc.BeginPolyline(10, 0);
    // Centre (0, 0), radius 10, from angle 0 through a quarter turn; it starts at (10, 0), where
    // the polyline begins.
    arc.AddArc(0, 0, 10, 0, kPi / 2, 1, false);
    c.AddNewCurve(nullptr)->MakeCircle(0, 0, 5);
    c.AddNewCurve(nullptr)->MakeCircle(0, 0, 6);
    AddLine(c, {0, 0}, {10, 0}).linePattern = static_cast<int16_t>(c.GetLinePatternTable()->Add(Dashes()));
    AddSquareRegion(c, 0, 10, 10, AddHatchStyle(c));
    // The test reporter answers in place of a user; here it says Yes to each question.
    TestReporter().answer = true;
    // The text is not needed: the test is about the messages the export leaves behind.
    CHpglWriter().ExportToString(c);
    // Number, wording and order all count, with arcs first, then circles, patterns and hatches.
    // The spaces are part of the texts and are compared as they are.
    const std::vector<std::pair<int, std::string>> expected = {
        {64185, "Some Arc geometries are included in the drawing. Will you use only PU/PD/PA line commands and not "
                "the AA command?"},
        {64186, "Some Circle geometries are included in the drawing. Will you use only PU/PD/PA line commands and "
                "not the CI command?"},
        {64187, "Some Curves use NOT solid line. Will you export them as patterned?\n(select NO if you are "
                "interested more to the geometry than to the cosmetic appearance)  "},
        {64188, "Some Regions include internal  Hatches. Will you export them?"},
    };
    ASSERT_EQ(TestReporter().messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(TestReporter().messages[i].id, expected[i].first);
        EXPECT_EQ(TestReporter().messages[i].text, expected[i].second);
        // Marks the message as one that expects an answer, unlike the failure messages of the
        // other tests.
        EXPECT_TRUE(TestReporter().messages[i].question);
    }
}

// An answer holds for the whole file, blocks and references included: each
// question is asked once, and with Yes no AA or CI is written anywhere.
TEST_F(HpglWriterKinds, EachQuestionOnceAcrossBlocksAndReferences)
{
    // Puts one arc and one circle into a collection, so each copy that is plotted adds exactly one
    // AA and one CI.
    const auto addCurved = [](CQVKCurves& c) {
        CCurve& arc = *c.AddNewCurve(nullptr);
        arc.BeginPolyline(10, 0);
        arc.AddArc(0, 0, 10, 0, kPi / 2, 1, false);
        c.AddNewCurve(nullptr)->MakeCircle(0, 0, 5);
    };
    // The same pair of curves goes into a block, into a referenced drawing and into the host
    // itself, three places where a question could be asked again.
    CQVKCurves c;
    CBlockDef& block = *c.GetBlockTable()->Add(&c, "Curved");
    block.name = "Curved";
    addCurved(*block.entities);
    CCadDrawing referenced;
    referenced.Attach("", nullptr);
    addCurved(*referenced.curves);
    // Two inserts along x and two references along y, at 0 and 30 mm.
    for (int i = 0; i < 2; ++i) {
        MakeInsert(*c.AddNewCurve(nullptr), block, false, c, CPoint2D(30.0 * i, 0), 0, 0, 1, 1, 0, false);
        MakeXrefFromDrawing(*c.AddNewCurve(nullptr), referenced, 1.0, XrefPlacement{{0, 30.0 * i}});
    }
    addCurved(c);
    for (const bool yes : {false, true}) {
        std::map<HpglQuestion, int> asked;
        // A new writer each time round: answers hold for one export, and the second pass has to
        // ask again.
        CHpglWriter w([&](HpglQuestion q) {
            ++asked[q];
            return yes;
        });
        const std::string plot = w.ExportToString(c);
        EXPECT_EQ(asked[HpglQuestion::FlattenArcs], 1);
        EXPECT_EQ(asked[HpglQuestion::FlattenCircles], 1);
        int arcs = 0, circles = 0;
        for (std::size_t at = plot.find("AA"); at != std::string::npos; at = plot.find("AA", at + 1))
            ++arcs;
        for (std::size_t at = plot.find("CI"); at != std::string::npos; at = plot.find("CI", at + 1))
            ++circles;
        // Two inserts, two references and the host's own pair make five arcs and five circles.
        // With Yes not one may be left, at any depth.
        EXPECT_EQ(arcs, yes ? 0 : 5) << plot;
        EXPECT_EQ(circles, yes ? 0 : 5) << plot;
    }
}

// Entities of a block take the by-block colour and width of the outermost
// insert; a nested insert's own words do not count.
TEST_F(HpglWriterKinds, InsertsGiveTheirByBlockValues)
{
    CQVKCurves c;
    CBlockDef& inner = *c.GetBlockTable()->Add(&c, "Inner");
    inner.name = "Inner";
    CCurve& line = *inner.entities->AddNewCurve(nullptr);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    // -2 stands for by-block, in the colour here and in the width below. The line has no values of
    // its own and takes those of the insert it is drawn through.
    line.color = -2;
    line.lineweight = -2;
    CBlockDef& outer = *c.GetBlockTable()->Add(&c, "Outer");
    outer.name = "Outer";
    CCurve& nested = *outer.entities->AddNewCurve(nullptr);
    MakeInsert(nested, inner, false, *outer.entities, CPoint2D(0, 1), 0, 0, 1, 1, 0, false);
    // These are the values that must not show: neither a width of 0.70 nor the pen of this colour
    // appears for the nested line.
    nested.SetColor(kGreen);
    nested.lineweight = 70;

    CCurve& single = *c.AddNewCurve(nullptr);
    // Moved by 10 mm and scaled by 2, so the line of 1 mm runs from 400 to 480 units.
    MakeInsert(single, inner, false, c, CPoint2D(10, 0), 0, 0, 2, 2, 0, false);
    single.SetColor(kRed);
    single.lineweight = 50;
    CCurve& twice = *c.AddNewCurve(nullptr);
    // The two shifts add up: 20 mm from this insert and 1 mm in y from the nested one put the line
    // at 800,40.
    MakeInsert(twice, outer, false, c, CPoint2D(20, 0), 0, 0, 1, 1, 0, false);
    twice.SetColor(kBlue);
    twice.lineweight = 25;
    // A plain by-block line outside any insert takes the fallback colour.
    CCurve& loose = AddLine(c, {0, 10}, {1, 10});
    // Replaces the black that AddLine has set.
    loose.color = -2;

    // The loose line gets pen 1. Its width of 25 is the one in use since the insert before it, so
    // no PW stands in front of it.
    EXPECT_EQ(CHpglWriter().ExportToString(c), "IN;\n"
                                               "SP2;PW0.50;PU400,0;PD480,0;\n"
                                               "SP5;PW0.25;PU800,40;PD840,40;\n"
                                               "SP1;PU0,400;PD40,400;\n"
                                               "SP0;\n");
}

// A reference plots its drawing's entities with that drawing's palette; an
// overlay inside a referenced drawing is left out, an attachment is not.
TEST_F(HpglWriterKinds, ReferencesUseTheirOwnDrawing)
{
    // The drawing is the same both times except for the type of the inner reference.
    for (const int16_t nestedType : {XrefType::Attachment, XrefType::Overlay}) {
        SCOPED_TRACE(nestedType);
        CCadDrawing innermost;
        innermost.Attach("", nullptr);
        AddLine(*innermost.curves, {0, 5}, {1, 5}, kBlack);

        CCadDrawing referenced;
        referenced.Attach("", nullptr);
        AddLine(*referenced.curves, {0, 0}, {1, 0}, kGreen);
        CCurve& nested = *referenced.curves->AddNewCurve(nullptr);
        MakeXrefFromDrawing(nested, innermost, 1.0, XrefPlacement{});
        // The type is changed after the reference is made and before the outer drawing is
        // referenced, so the host already sees the right one.
        GetXrefData(nested)->referenceType = nestedType;

        CQVKCurves host;
        CCurve& ref = *host.AddNewCurve(nullptr);
        // The shift of 10 mm applies to everything below this reference, so the innermost line at
        // (0, 5) is plotted at 400,200.
        MakeXrefFromDrawing(ref, referenced, 1.0, XrefPlacement{{10, 0}});
        // Colour 3 is blue in the referenced drawing's palette, green (pen 2
        // by its channel sum) in the host's.
        GetXrefData(ref)->Drawing().palette.SetPaletteColor(kGreen, 0xFF0000);
        AddLine(host, {0, 0}, {1, 0}, kGreen);
        const std::string plot = CHpglWriter().ExportToString(host);
        // The innermost line is black and needs pen 1. When it is left out, its SP goes too, and
        // the plot moves straight from pen 5 to pen 2.
        const std::string nestedLine = nestedType == XrefType::Attachment ? "SP1;PU400,200;PD440,200;\n" : "";
        // The same colour index gives pen 5 inside the reference and pen 2 outside it, so the
        // palette has to change back once the reference is done. The width is 25 throughout and is
        // written once.
        EXPECT_EQ(plot, "IN;\nSP5;PW0.25;PU400,0;PD440,0;\n" + nestedLine + "SP2;PU0,0;PD40,0;\nSP0;\n");
    }
    // A reference whose drawing is not loaded writes nothing, not even a pen.
    CQVKCurves host;
    MakeXref(*host.AddNewCurve(nullptr), (TestHome() / "missing.vk1").string(), XrefPathType::Full,
             XrefType::Attachment, XrefPlacement{}, "");
    // The rest of the test means something only if the drawing could not be loaded.
    ASSERT_EQ(GetXrefData(*host.GetAt(0))->loaded, 0);
    EXPECT_EQ(CHpglWriter().ExportToString(host), "IN;\nSP0;\n");
}

// Every kind together: the independent reader takes all of it and finds
// the same range as ours reading it back.
TEST_F(HpglWriterKinds, IndependentReaderTakesEveryKind)
{
    if (std::system("command -v hp2xx >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "hp2xx is not installed";
    // One entity for each way of reducing to pen moves: a pattern, a hatch, letters, two
    // dimensions, and a circle that keeps its own instruction.
    CQVKCurves c;
    const CDimensionStyle plain = dim_test::PlainStyle();
    const CTextStyle style = FixtureTextStyle();
    const int16_t dashes = static_cast<int16_t>(c.GetLinePatternTable()->Add(Dashes()));
    AddLine(c, {0, 0}, {50, 0}).linePattern = dashes;
    AddSquareRegion(c, 0, 10, 20, AddHatchStyle(c));
    CCurve& text = *c.AddNewCurve(nullptr);
    TextParams tp;
    tp.content = "Plot 42";
    tp.insertPoint = CPoint2D(0, 40);
    tp.height = 5.0;
    tp.style = &style;
    MakeText(text, tp);
    MakeHorizontalDimension(*c.AddNewCurve(nullptr), plain, {0, 0}, {50, 0}, {25, -15});
    MakeRadiusDimension(*c.AddNewCurve(nullptr), plain, {80, 20}, {80, 30}, {85, 45});
    c.AddNewCurve(nullptr)->MakeCircle(80, 20, 10);

    const auto dir = TestHome() / "plot";
    std::filesystem::create_directories(dir);
    std::string error;
    // Yes to all questions but the one about circles, so the pattern is cut into dashes and the
    // hatch is drawn, while CI stays in the file for both readers to take.
    CHpglWriter writer([](HpglQuestion q) { return q != HpglQuestion::FlattenCircles; });
    ASSERT_TRUE(writer.Export(dir / "in.plt", c, &error)) << error;
    const std::string cmd = "cd '" + dir.string() + "' && hp2xx -m svg -f out.svg in.plt > log.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadBytes(dir / "log.txt");
    const std::string log = ReadBytes(dir / "log.txt");
    EXPECT_NE(log.find("HPGL command(s) ignored: 0"), std::string::npos) << log;

    // Read back by our reader: the circle stays a circle, the rest becomes polylines.
    CQVKCurves back;
    std::string readError;
    // The file written above is read, not the text in memory, so its line ends go through the
    // reader as well.
    ASSERT_TRUE(CHpglReader().ReadFile(dir / "in.plt", back, &readError)) << readError;
    int circles = 0;
    for (int i = 0; i < back.GetSize(); ++i)
        circles += back.GetAt(i)->GetKind() == CurveKind::Circle ? 1 : 0;
    // Exactly one: the circle was not flattened, and no letter or arrow was taken for another.
    EXPECT_EQ(circles, 1);
    back.RecalcExtents(false);
    const CRect2D got = back.GetExtents(false);
    // The independent reader sees the same range as ours, in plotter units.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const std::size_t at = log.find("Coordinate range:");
    ASSERT_NE(at, std::string::npos) << log;
    // All four numbers have to be found. Otherwise the zeros they start with would be compared as
    // if they came from the log.
    ASSERT_EQ(std::sscanf(log.c_str() + at, "Coordinate range: (%lf, %lf) ... (%lf, %lf)", &x0, &y0, &x1, &y1), 4);
    // One unit of difference is allowed, since the log gives plotter units and ours are
    // millimetres times 40. Smaller and larger sides are taken so that the direction of the y axis
    // does not matter.
    EXPECT_NEAR(x0, std::min(got.left, got.right) * 40, 1.0);
    EXPECT_NEAR(x1, std::max(got.left, got.right) * 40, 1.0);
    EXPECT_NEAR(y0, std::min(got.top, got.bottom) * 40, 1.0);
    EXPECT_NEAR(y1, std::max(got.top, got.bottom) * 40, 1.0);
}
