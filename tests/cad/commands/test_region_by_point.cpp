// Regions made by a click inside a closed area (REGION_BY_IP and the edge
// graph form REGION_BY_IP_TOPO), checked against shapely's polygonize of
// the same lines where python3 has it.

#include "tests/cad/commands/CommandTestHost.h"

#include "cad/commands/region/RegionBoundary.h"
#include "core/model/entities/CRegion.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Segment {
    double x1, y1, x2, y2;
};

bool RunPython(const std::string& args, std::string& output)
{
    FILE* pipe = popen(("/usr/bin/python3 " + args + " 2>&1").c_str(), "r");
    if (!pipe)
        return false;
    char buf[4096];
    output.clear();
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        output.append(buf, n);
    return pclose(pipe) == 0;
}

bool HaveShapely()
{
    std::string out;
    return std::filesystem::exists("/usr/bin/python3") && RunPython("-c 'import shapely'", out);
}

// The area of the face of the polygonized lines that holds the point; with
// holes false the face's outline alone. Negative when no face holds it.
double ShapelyFaceArea(const std::vector<Segment>& lines, const CPoint2D& p, bool holes)
{
    // The test's own folder: test cases run side by side.
    const std::filesystem::path dir = TestHome() / "region_by_point";
    std::filesystem::create_directories(dir);
    const std::filesystem::path data = dir / "lines.txt", script = dir / "face.py";
    {
        std::ofstream out(data);
        out.precision(17);
        for (const Segment& s : lines)
            out << s.x1 << ' ' << s.y1 << ' ' << s.x2 << ' ' << s.y2 << '\n';
    }
    {
        std::ofstream out(script);
        out << "import sys\n"
               "from shapely.geometry import LineString, Point, Polygon\n"
               "from shapely.ops import polygonize, unary_union\n"
               "lines = [LineString([(a, b), (c, d)]) for a, b, c, d in\n"
               "         (map(float, l.split()) for l in open(sys.argv[1]) if l.strip())]\n"
               "p = Point(float(sys.argv[2]), float(sys.argv[3]))\n"
               "holes = sys.argv[4] == '1'\n"
               "for f in polygonize(unary_union(lines)):\n"
               "    if f.contains(p):\n"
               "        print(repr(f.area if holes else Polygon(f.exterior).area))\n"
               "        sys.exit(0)\n"
               "print(-1)\n";
    }
    std::string out;
    char args[256];
    std::snprintf(args, sizeof args, " %.17g %.17g %d", p.x, p.y, holes ? 1 : 0);
    if (!RunPython(script.string() + " " + data.string() + args, out))
        return -2.0;
    return std::stod(out);
}

double RegionArea(CCurve& region)
{
    double area = CCurve::GetPathArea(region.GetPath(1), true);
    for (int i = 0; i < GetIslandCount(region); ++i)
        area -= CCurve::GetPathArea(GetIsland(region, i)->GetPath(1), true);
    return area;
}

// A closed outline through the points, one segment per side.
void AddOutline(std::vector<Segment>& out, const std::vector<CPoint2D>& points)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        const CPoint2D& a = points[i];
        const CPoint2D& b = points[(i + 1) % points.size()];
        out.push_back({a.x, a.y, b.x, b.y});
    }
}

std::vector<Segment> Rectangle(double x0, double y0, double x1, double y1)
{
    std::vector<Segment> s;
    AddOutline(s, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    return s;
}

// A comb standing on a base 0 <= y <= 10: teeth 5 wide and 40 high, 5 apart.
std::vector<Segment> Comb(int teeth)
{
    std::vector<CPoint2D> p{{0, 0}, {10.0 * (teeth - 1) + 5.0, 0}};
    for (int t = teeth - 1; t >= 0; --t) {
        p.push_back({10.0 * t + 5.0, 50});
        p.push_back({10.0 * t, 50});
        if (t > 0) {
            p.push_back({10.0 * t, 10});
            p.push_back({10.0 * t - 5.0, 10});
        }
    }
    std::vector<Segment> s;
    AddOutline(s, p);
    return s;
}

// A rectangle 100 x 50 with ten slots of no width rising from its bottom.
std::vector<Segment> Slots()
{
    std::vector<Segment> s = Rectangle(0, 0, 100, 50);
    for (int i = 1; i < 10; ++i)
        s.push_back({10.0 * i, 0, 10.0 * i, 30});
    return s;
}

// A wavy ring of n segments around the origin: twelve bulges.
std::vector<Segment> Wavy(int n)
{
    std::vector<CPoint2D> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double r = 100.0 + 5.0 * std::sin(12.0 * a);
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    std::vector<Segment> s;
    AddOutline(s, p);
    return s;
}

struct RegionFixture : CommandFixture {
    void AddSegments(const std::vector<Segment>& lines)
    {
        for (const Segment& s : lines)
            AddLine(s.x1, s.y1, s.x2, s.y2);
    }
    // The view shows the drawing's extents with a margin.
    void ShowAll()
    {
        Curves().RecalcExtents(false);
        CRect2D r = Curves().GetExtentsRect();
        r.InflatePercent(10);
        host.ZoomToRect(r);
        host.RefreshView(true);
        // The lines were there before the commands: a loaded drawing.
        drawing.ResetUndoStep();
    }
    CCurve* LastRegion()
    {
        for (int i = Curves().GetSize() - 1; i >= 0; --i)
            if (CCurve* c = Curves().GetAt(i); c && !c->IsErased() && c->GetKind() == CurveKind::Region)
                return c;
        return nullptr;
    }
    int CountRegions()
    {
        int n = 0;
        for (int i = 0; i < Curves().GetSize(); ++i)
            if (CCurve* c = Curves().GetAt(i); c && !c->IsErased() && c->GetKind() == CurveKind::Region)
                ++n;
        return n;
    }
    void Click(const CPoint2D& p) { core->DispatchClick(p); }
};

struct ShapelyCase {
    const char* name;
    std::vector<Segment> lines;
    CPoint2D inside;
};

TEST(RegionByPoint, AreaMatchesShapelyFace)
{
    if (!HaveShapely())
        GTEST_SKIP() << "python3 with shapely is not installed";
    const std::vector<ShapelyCase> cases{
        {"comb of 10 teeth", Comb(10), {20, 5}},
        {"comb of 100 teeth", Comb(100), {500, 5}},
        {"slots", Slots(), {55, 40}},
        {"10,000-segment outline", Wavy(10000), {1, 2}},
        // At the centre several vertices are nearest alike.
        {"10,000-segment outline at its centre", Wavy(10000), {0, 0}},
    };
    for (const ShapelyCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegionFixture f;
        f.AddSegments(c.lines);
        f.ShowAll();
        f.core->RunCommandString("REGION_BY_IP");
        ASSERT_EQ(f.core->GetStep(), 324);
        f.Click(c.inside);
        EXPECT_TRUE(f.PaneHas("New region inserted")) << f.Text();
        CCurve* region = f.LastRegion();
        ASSERT_NE(region, nullptr);
        const double expected = ShapelyFaceArea(c.lines, c.inside, true);
        ASSERT_GT(expected, 0.0);
        EXPECT_NEAR(RegionArea(*region), expected, 1e-6 * expected);
        EXPECT_EQ(f.host.beeps, 0);
    }
}

// A rectangle around a circle: the edge-graph search makes the circle the
// region's island, or leaves it out with island detection off.
TEST(RegionByPoint, TopologyIslandDetection)
{
    const bool shapely = HaveShapely();
    struct Case {
        const char* typed;  // the island mode answer; empty keeps the default (on)
        int islands;
        bool holes;
    };
    for (const Case& c : {Case{"", 1, true}, Case{"N", 0, false}}) {
        SCOPED_TRACE(c.typed);
        RegionFixture f;
        const std::vector<Segment> rect = Rectangle(0, 0, 100, 60);
        f.AddSegments(rect);
        f.Curves().AddNewCurve(nullptr)->MakeCircle(50, 30, 15);
        f.ShowAll();
        f.core->RunCommandString("REGION_BY_IP_TOPO");
        ASSERT_EQ(f.core->GetStep(), 219);
        if (*c.typed) {
            f.core->RunCommandString("I");
            ASSERT_EQ(f.core->GetStep(), 223);
            f.core->RunCommandString(c.typed);
            ASSERT_EQ(f.core->GetStep(), 219);
        }
        const CPoint2D inside(10, 10);
        f.Click(inside);
        EXPECT_TRUE(f.PaneHas("New region inserted")) << f.Text();
        CCurve* region = f.LastRegion();
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(GetIslandCount(*region), c.islands);
        // The next clicks use the flood-fill search.
        EXPECT_EQ(f.core->GetStep(), 324);
        if (!shapely)
            continue;
        // The circle as a fine polygon for shapely.
        std::vector<Segment> lines = rect;
        std::vector<CPoint2D> ring;
        for (int i = 0; i < 20000; ++i) {
            const double a = 2 * std::numbers::pi * i / 20000;
            ring.push_back({50 + 15 * std::cos(a), 30 + 15 * std::sin(a)});
        }
        AddOutline(lines, ring);
        const double expected = ShapelyFaceArea(lines, inside, c.holes);
        // The graph holds the circle as chords and its arcs are fitted back
        // within the fit tolerance: a few millionths of the area.
        EXPECT_NEAR(RegionArea(*region), expected, 1e-5 * expected);
    }
}

// A gap of 1 in the boundary: tolerance 0 finds no region (one beep); 2
// bridges it. Two regions made, "U" takes back one at a time.
TEST(RegionByPoint, GapToleranceAndUndo)
{
    RegionFixture f;
    f.AddSegments({{0, 0, 100, 0}, {100, 0, 100, 50}, {100, 50, 0, 50}, {0, 50, 0, 25.5}, {0, 24.5, 0, 0}});
    f.AddSegments(Rectangle(200, 0, 260, 50));
    f.ShowAll();
    const int before = f.Curves().CountLive();
    f.core->RunCommandString("REGION_BY_IP");
    f.Click({50, 25});
    EXPECT_EQ(f.LastLine().find("Region creation failed") != std::string::npos || f.PaneHas("Region creation failed"),
              true);
    EXPECT_EQ(f.host.beeps, 1);
    EXPECT_EQ(f.Curves().CountLive(), before);
    EXPECT_EQ(f.core->GetStep(), 324);

    f.core->RunCommandString("T");
    ASSERT_EQ(f.core->GetStep(), 325);
    f.core->RunCommandString("2");
    ASSERT_EQ(f.core->GetStep(), 324);
    EXPECT_DOUBLE_EQ(f.core->Defaults().regionTolerance, 2.0);
    f.Click({50, 25});
    ASSERT_EQ(f.CountRegions(), 1);
    EXPECT_NEAR(RegionArea(*f.LastRegion()), 5000.0, 1.0);
    f.Click({230, 25});
    ASSERT_EQ(f.CountRegions(), 2);
    EXPECT_NEAR(RegionArea(*f.LastRegion()), 3000.0, 1e-6);

    f.core->RunCommandString("U");
    EXPECT_EQ(f.CountRegions(), 1);
    EXPECT_NEAR(RegionArea(*f.LastRegion()), 5000.0, 1.0);
    f.core->RunCommandString("U");
    EXPECT_EQ(f.CountRegions(), 0);
    const int live = f.Curves().CountLive();
    f.core->RunCommandString("U");
    EXPECT_EQ(f.CountRegions(), 0);
    EXPECT_EQ(f.Curves().CountLive(), live);
    EXPECT_EQ(f.Curves().CountLive(), before);
    EXPECT_EQ(f.core->GetStep(), 324);
}

// A click outside every closed area makes nothing.
TEST(RegionByPoint, OutsideEveryAreaFails)
{
    RegionFixture f;
    f.AddSegments(Rectangle(0, 0, 100, 50));
    f.ShowAll();
    f.core->RunCommandString("REGION_BY_IP");
    f.Click({105, 25});
    EXPECT_TRUE(f.PaneHas("Region creation failed"));
    EXPECT_EQ(f.CountRegions(), 0);
}

// The flood fill's window holds the clicked area and no more than its margin.
TEST(RegionByPoint, FloodFillWindowFindsTheArea)
{
    RegionFixture f;
    f.AddSegments(Rectangle(0, 0, 100, 50));
    f.AddSegments(Rectangle(300, 0, 400, 50));
    const FloodFillGrid grid{CRect2D(-50, 200, 450, -150), 500, 350};
    const std::optional<CRect2D> w = FloodFillWindow(f.Curves(), grid, {50, 25}, 0.0);
    ASSERT_TRUE(w.has_value());
    EXPECT_LE(w->left, 0.0);
    EXPECT_GE(w->right, 100.0);
    EXPECT_LE(w->bottom, 0.0);
    EXPECT_GE(w->top, 50.0);
    EXPECT_LT(w->right, 120.0);
    // Outside both: the fill reaches the corner.
    EXPECT_FALSE(FloodFillWindow(f.Curves(), grid, {200, 25}, 0.0).has_value());
}

// An island by inner point, with its own undo step, and back to regions.
TEST(RegionByPoint, IslandByInnerPoint)
{
    RegionFixture f;
    f.AddSegments(Rectangle(0, 0, 100, 60));
    f.AddSegments(Rectangle(40, 20, 60, 40));
    f.ShowAll();
    f.core->RunCommandString("REGION_BY_IP");
    f.Click({10, 10});
    ASSERT_EQ(f.CountRegions(), 1);
    f.core->RunCommandString("I");
    ASSERT_EQ(f.core->GetStep(), 326) << f.Text();
    f.Click({50, 30});
    EXPECT_TRUE(f.PaneHas("New island inserted")) << f.Text();
    CCurve* region = f.LastRegion();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(GetIslandCount(*region), 1);
    EXPECT_NEAR(RegionArea(*region), 6000.0 - 400.0, 1e-6);
    f.core->RunCommandString("U");
    ASSERT_NE(f.LastRegion(), nullptr);
    EXPECT_EQ(GetIslandCount(*f.LastRegion()), 0);
    f.core->RunCommandString("R");
    EXPECT_EQ(f.core->GetStep(), 324);
}

}  // namespace
