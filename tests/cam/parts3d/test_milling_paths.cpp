// Lathe-type milling paths of openscad parts: exact counts on a cylinder, the
// depth limit and slice range, clearance of every tool centre from its section
// (measured by shapely) on a twisted box and a torus, sections rounded into
// arcs and followed outlines cleaned, the entry's turn direction, the raster
// method on an open mesh and beside the outline method, and the stops of a
// computation (a slice the user gives up on, Cancel, a TwistRot part that
// cannot be regenerated).

#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/MillingPaths.h"
#include "cam/parts3d/MillingTool.h"
#include "platform/base/ProgressPort.h"
#include "tests/cam/parts3d/MillingShapes.h"
#include "tests/cam/parts3d/StackedShapes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace milling_test;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

const std::vector<MillingPath>& PathsOf(const CMillingJob& job, int entry = 0)
{
    static const std::vector<MillingPath> none;
    const MillingEntryPaths* p = job.GetEntryPaths(entry);
    return p ? p->paths : none;
}

}  // namespace

TEST(MillingPaths, CylinderSlicesHaveTheirExactCounts)
{
    if (!HaveOpenscad())
        GTEST_SKIP() << "openscad missing";
    struct Case {
        const char* name;
        bool lateral;
    };
    for (const Case c : {Case{"radial", false}, Case{"follow", true}}) {
        SCOPED_TRACE(c.name);
        CStackedParts stack;
        // Unrounded: the figures are those of the 96 facets.
        MakeStack(stack, "cylinder", 4.0, 0, c.lateral)->millingRoundingTolMM = 0.0;
        CMillingJob job(stack);
        ASSERT_TRUE(job.ComputeMillingPaths());
        EXPECT_EQ(stack.pathsValid, 1);
        const auto& paths = PathsOf(job);
        // 40 mm less both margins (D / 2) in steps of D: slices at 2, 6, ... 38, the last at E.
        ASSERT_EQ(paths.size(), 10u);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(i);
            const MillingPath& p = paths[i];
            ASSERT_GE(p.size(), 2u);
            EXPECT_NEAR(p.front().x, 2.0 + 4.0 * static_cast<double>(i), 1e-9);
            if (!c.lateral) {
                // The grown outline reaches 22 within the facet error of 96 facets.
                // One extra point links each slice to the next.
                EXPECT_EQ(p.size(), i + 1 < paths.size() ? 50u : 49u);
                const std::size_t closing = 48;
                EXPECT_NEAR(p[closing].w, p.front().w + kTwoPi, 1e-9);
                EXPECT_DOUBLE_EQ(p[closing].z, p.front().z);
                for (std::size_t k = 0; k <= closing; ++k) {
                    EXPECT_NEAR(p[k].z, 22.0, 0.02);
                    EXPECT_EQ(p[k].y, 0.0);
                }
            } else {
                // Followed clockwise once round, then on to the next slice at the same radius.
                // The follow mode fits arcs to the grown outline within 0.05 first.
                const std::size_t closing = i + 1 < paths.size() ? p.size() - 2 : p.size() - 1;
                EXPECT_NEAR(p[closing].w, p.front().w - kTwoPi, 1e-9);
                for (const C3DPoint& q : p) {
                    EXPECT_NEAR(q.y, 0.0, 1e-6);
                    EXPECT_NEAR(q.z, 22.0, 0.05);
                }
            }
        }
        EXPECT_DOUBLE_EQ(paths.back().front().x, 38.0);
    }
}

TEST(MillingPaths, DepthLimitAndSliceRange)
{
    if (!HaveOpenscad())
        GTEST_SKIP() << "openscad missing";
    {
        SCOPED_TRACE("slices within the minimum radius are the two-point circle");
        CStackedParts stack;
        CStackedPartEntry* e = MakeStack(stack, "cylinder", 4.0, 0, false);
        e->millingEnableZDeepLimit = 1;
        e->millingZDeepLimitMM = 30.0;  // R_min 32 beyond the grown box corner 22 x sqrt 2
        CMillingJob job(stack);
        ASSERT_TRUE(job.ComputeMillingPaths());
        const auto& paths = PathsOf(job);
        ASSERT_FALSE(paths.empty());
        for (const MillingPath& p : paths) {
            ASSERT_GE(p.size(), 2u);
            // Each circle starts where the one before ended, a whole turn on.
            EXPECT_DOUBLE_EQ(p[0].z, 32.0);
            EXPECT_DOUBLE_EQ(p[1].z, 32.0);
            EXPECT_NEAR(p[0].w, kTwoPi * static_cast<double>(&p - &paths.front()), 1e-9);
            EXPECT_NEAR(p[1].w - p[0].w, kTwoPi, 1e-9);
        }
    }
    struct Range {
        const char* name;
        double start, end;
        std::vector<double> slices;
    };
    const std::vector<Range> ranges = {
        {"E - F whole: the last slice at E", 0.0, 0.0, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40}},
        {"E - F not whole: clamped last slice", 1.0, 1.0, {1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 39}},
        {"E - F between -step and 0: one slice at E", 21.0, 21.5, {18.5}},
        {"E - F below -step: none", 30.0, 30.0, {}},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.name);
        CStackedParts stack;
        CStackedPartEntry* e = MakeStack(stack, "cylinder", 4.0, 0, false);
        e->millingDefaultRange = 0;
        e->millingDistStartMM = r.start;
        e->millingDistEndMM = r.end;
        CMillingJob job(stack);
        ASSERT_TRUE(job.ComputeMillingPaths());
        std::vector<double> at;
        for (const MillingPath& p : PathsOf(job))
            at.push_back(p.front().x);
        ASSERT_EQ(at.size(), r.slices.size());
        for (std::size_t i = 0; i < at.size(); ++i)
            EXPECT_NEAR(at[i], r.slices[i], 1e-9) << i;
    }
}

namespace {

// Every tool centre's distance from the section of its slice, as shapely measures it.
std::vector<double> ShapelyClearances(CStlPart& part, const std::vector<MillingPath>& paths)
{
    const std::filesystem::path data = TestHome() / "clearance.txt";
    std::ofstream out(data);
    out.precision(12);
    for (const MillingPath& p : paths) {
        if (p.empty())
            continue;
        std::vector<StlSectionCurve> contours;
        part.GetSectionContours(contours, p.front().x, false, false);
        out << "S " << contours.size() << "\n";
        for (const auto& c : contours) {
            out << c.points.GetSize();
            for (int i = 0; i < c.points.GetSize(); ++i)
                out << " " << c.points.GetAt(i)->x << " " << c.points.GetAt(i)->y;
            out << "\n";
        }
        out << "P " << p.size() << "\n";
        for (const C3DPoint& q : p) {
            const MillingFollowFrame f = ToFollowFrame(q);
            out << f.x << " " << f.y << "\n";
        }
    }
    out.close();
    const std::filesystem::path script = TestHome() / "clearance.py";
    std::ofstream py(script);
    py << "import sys\n"
          "from shapely.geometry import Polygon, Point\n"
          "from shapely.ops import unary_union\n"
          "lines = open(sys.argv[1]).read().split('\\n')\n"
          "i = 0\n"
          "while i < len(lines) and lines[i]:\n"
          "    n = int(lines[i].split()[1]); i += 1\n"
          "    polys = []\n"
          "    for k in range(n):\n"
          "        v = list(map(float, lines[i].split()[1:])); i += 1\n"
          "        pts = list(zip(v[0::2], v[1::2]))\n"
          "        if len(pts) >= 3: polys.append(Polygon(pts).buffer(0))\n"
          "    section = unary_union(polys)\n"
          "    m = int(lines[i].split()[1]); i += 1\n"
          "    for k in range(m):\n"
          "        x, y = map(float, lines[i].split()); i += 1\n"
          "        print(section.distance(Point(x, y)))\n";
    py.close();
    std::istringstream in(CommandOutput("/usr/bin/python3 '" + script.string() + "' '" + data.string() + "'"));
    std::vector<double> d;
    for (double v = 0; in >> v;)
        d.push_back(v);
    return d;
}

}  // namespace

TEST(MillingPaths, ToolCentresClearTheirSectionsOnOpenscadParts)
{
    if (!HaveOpenscad())
        GTEST_SKIP() << "openscad missing";
    struct Case {
        const char* shape;
        bool lateral;
        double tolerance;
        double rounding = 0.0;
    };
    const double d = 4.0;
    // The follow mode fits arcs to the grown outlines within 0.05 before it follows them.
    const double cleaning = 0.05;
    // Follow points are spread along the grown outline at the spacing s (R at level 0);
    // where one is skipped or turned, the points put in between cut across the
    // rounded corner by up to its sagitta, R - sqrt(R^2 - (s / 2)^2).
    const double sagitta = 2.0 - std::sqrt(3.0) + 0.01;
    // Sections rounded into arcs may leave their facets by up to the rounding tolerance.
    for (const Case c :
         {Case{"twistbox", false, 0.01}, Case{"twistbox", true, 0.01 + cleaning}, Case{"torus", false, 0.01},
          Case{"torus", true, 0.01 + cleaning}, Case{"torus", false, 0.3, 0.3}, Case{"torus", true, 0.3, 0.3},
          Case{"notched", false, 0.01}, Case{"notched", true, sagitta}}) {
        SCOPED_TRACE(std::string(c.shape) + (c.lateral ? " follow" : " radial") + (c.rounding > 0.0 ? " rounded" : ""));
        CStackedParts stack;
        CStackedPartEntry* e = MakeStack(stack, c.shape, d, 0, c.lateral);
        e->millingRoundingTolMM = c.rounding;
        CMillingJob job(stack);
        ASSERT_TRUE(job.ComputeMillingPaths());
        const auto& paths = PathsOf(job);
        ASSERT_GE(paths.size(), 3u);
        // The link point that ends each path but the last is not a cutting position.
        std::vector<MillingPath> cutting = paths;
        for (std::size_t i = 0; i + 1 < cutting.size(); ++i)
            cutting[i].pop_back();
        const std::vector<double> clearance = ShapelyClearances(*e->GetStlPart(), cutting);
        std::size_t points = 0;
        for (const MillingPath& p : cutting)
            points += p.size();
        ASSERT_EQ(clearance.size(), points);
        const auto nearest = std::min_element(clearance.begin(), clearance.end());
        ASSERT_NE(nearest, clearance.end());
        EXPECT_GE(*nearest, d / 2.0 - c.tolerance) << "point " << (nearest - clearance.begin());
        for (std::size_t i = 1; i < paths.size(); ++i)
            EXPECT_LE(std::fabs(paths[i].front().w - paths[i - 1].back().w), std::numbers::pi + 1e-9) << i;
        if (c.lateral) {
            bool sideways = false;
            for (const MillingPath& p : paths)
                for (const C3DPoint& q : p)
                    sideways |= std::fabs(q.y) > 0.1;
            // Convex slices are touched radially; the walls of a notch are not.
            EXPECT_EQ(sideways, std::string(c.shape) == "notched");
        }
    }
}

namespace {

// The smallest and largest distance from the axis of the points.
std::pair<double, double> RadiusRange(const std::vector<CPoint2D>& points)
{
    double lo = 1e20, hi = 0.0;
    for (const CPoint2D& p : points) {
        lo = std::min(lo, std::hypot(p.x, p.y));
        hi = std::max(hi, std::hypot(p.x, p.y));
    }
    return {lo, hi};
}

}  // namespace

TEST(MillingPaths, SectionsAreRoundedIntoArcsAndFollowedOutlinesCleaned)
{
    if (!HaveOpenscad())
        GTEST_SKIP() << "openscad missing";
    // The 96 facets of the r 20 cylinder leave the circle by 20 (1 - cos(pi / 96)) = 0.0107.
    struct Case {
        const char* name;
        double rounding;
        bool lateral;
    };
    for (const Case c : {Case{"facets", 0.0, false}, Case{"rounded", 0.5, false}, Case{"followed", 0.0, true}}) {
        SCOPED_TRACE(c.name);
        CStackedParts stack;
        MakeStack(stack, "cylinder", 4.0, 0, c.lateral)->millingRoundingTolMM = c.rounding;
        CMillingJob job(stack);
        ASSERT_TRUE(job.ComputeMillingPaths());
        const MillingEntryPaths* paths = job.GetEntryPaths(0);
        ASSERT_NE(paths, nullptr);
        ASSERT_FALSE(paths->sectionOutlines.empty());
        const std::vector<CPoint2D>& section = paths->sectionOutlines.front().ring;
        const auto [lo, hi] = RadiusRange(section);
        if (c.rounding > 0.0) {
            // Arcs, brought back to pieces far shorter than a facet, within the tolerance.
            EXPECT_GT(section.size(), 300u);
            EXPECT_GE(lo, 20.0 - c.rounding);
            EXPECT_LE(hi, 20.0 + c.rounding);
        } else {
            // The cut as it is: each of the 96 sides crossed on its two triangles.
            EXPECT_EQ(section.size(), 192u);
            // Within the file's single precision and the centring on the axis.
            EXPECT_GE(lo, 20.0 * std::cos(std::numbers::pi / 96.0) - 1e-4);
            EXPECT_LE(hi, 20.0 + 1e-4);
        }
        if (c.lateral) {
            // The grown outline is fitted with arcs before it is followed.
            ASSERT_FALSE(paths->sliceOutlines.empty());
            const auto [flo, fhi] = RadiusRange(paths->sliceOutlines.front().ring);
            EXPECT_LT(fhi - flo, 0.005);
            EXPECT_NEAR((flo + fhi) / 2.0, 22.0, 0.05);
        }
    }
}

TEST(MillingPaths, TheEntryKeepsItsTurnDirection)
{
    if (!HaveOpenscad())
        GTEST_SKIP() << "openscad missing";
    // Followed clockwise the rotation falls; radially it always grows. Slices
    // at 1, 5, ... 37 and 39: the computation ends on a slice, not on a repeat
    // of the last one (which starts, as every slice does, with 1).
    struct Case {
        const char* name;
        bool lateral;
        int direction;
    };
    const std::filesystem::path file = TestHome() / "turn.spt";
    const auto prepare = [](CStackedPartEntry& e) {
        e.millingDefaultRange = 0;
        e.millingDistStartMM = 1.0;
        e.millingDistEndMM = 1.0;
    };
    for (const Case c : {Case{"follow", true, 0}, Case{"radial", false, 1}}) {
        SCOPED_TRACE(c.name);
        CStackedParts stack;
        CStackedPartEntry* e = MakeStack(stack, "cylinder", 4.0, 0, c.lateral);
        prepare(*e);
        e->turnDirection = 1 - c.direction;
        CMillingJob job(stack);
        ASSERT_TRUE(job.ComputeMillingPaths());
        EXPECT_EQ(e->turnDirection, c.direction);
        const MillingPath& last = PathsOf(job).back();
        EXPECT_EQ(last.back().w > last.front().w, c.direction == 1);
        // The flag is working state: the file neither keeps it nor needs it, and
        // the read stack computes it again.
        ASSERT_TRUE(e->GetStlPart()->Compute());
        ASSERT_TRUE(stack.SaveArchive(file));
        CStackedParts read;
        ASSERT_TRUE(read.LoadArchive(file));
        ASSERT_EQ(read.GetSize(), 1);
        CStackedPartEntry* r = read.GetAt(0);
        EXPECT_EQ(r->turnDirection, 1);
        EXPECT_EQ(r->millingEnableYAxis, c.lateral ? 1 : 0);
        read.milling.ToolDiameterMM = 4.0;
        read.milling.Accuracy = 0;
        r->turnDirection = 1 - c.direction;
        CMillingJob again(read);
        ASSERT_TRUE(again.ComputeMillingPaths());
        EXPECT_EQ(r->turnDirection, c.direction);
        EXPECT_EQ(PathsOf(again).size(), PathsOf(job).size());
    }
}

// --- the raster method -------------------------------------------------------------------------------------

namespace {

// The openscad cylinder less the side facets that face +X: its sections are
// open (a C), as those of a mesh with a hole.
std::filesystem::path MakeOpenCylinder()
{
    std::ifstream in(MakeShape("cylinder"));
    std::ostringstream kept;
    std::string line, facet;
    bool dropping = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "facet") {
            std::string normal;
            double nx = 0.0;
            words >> normal >> nx;
            dropping = nx > 0.999;
        }
        if (!dropping)
            kept << line << "\n";
        if (word == "endfacet")
            dropping = false;
    }
    const std::filesystem::path out = TestHome() / "cylinder_open.stl";
    std::ofstream(out) << kept.str();
    return out;
}

template <class P>
double SegmentDistance(double x, double y, const P& a, const P& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l = dx * dx + dy * dy;
    const double t = l > 0.0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l, 0.0, 1.0) : 0.0;
    return std::hypot(x - a.x - t * dx, y - a.y - t * dy);
}

// The raster cell of a slice of the r 20 cylinder: its 40 mm box grown by a
// tenth and by D on every side, at the level's resolution times factor.
double CylinderCell(double d, int level, int factor)
{
    return (40.0 + 2.0 * (4.0 + d)) / (MillingRasterResolution(level) * factor);
}

// How much nearer than D / 2 a raster tool centre may come: rays walk pixel by
// pixel, so the first drawn pixel lies up to a diagonal step inside the pen's
// stroke; the traced outline of the follow mode is also cleaned of vertices
// within 2 pixels of a chord, which cuts that deep at most.
double RasterSlack(double d, bool follow)
{
    const double cell = CylinderCell(d, 0, follow ? 1 : 2);
    return (std::sqrt(2.0) + (follow ? 2.0 : 0.0)) * cell;
}

}  // namespace

TEST(MillingPaths, TheRasterMethodMillsBadPartsAndFollowsGoodOnesWithinItsCell)
{
    if (!HaveOpenscad())
        GTEST_SKIP() << "openscad missing";
    const double d = 4.0;
    {
        SCOPED_TRACE("an open mesh");
        auto part = std::make_unique<CStlPart>();
        ASSERT_TRUE(part->LoadStl(MakeOpenCylinder(), false));
        int all = 0, closed = 0;
        part->CountSectionContours(20.0, all, closed);
        ASSERT_EQ(all, 1);
        ASSERT_EQ(closed, 0);
        CStackedParts stack;
        CStackedPartEntry* e = stack.AddStlPart(-1, std::move(part), "open");
        e->millingRoundingTolMM = 0.0;  // the facets as they are
        stack.milling.ToolDiameterMM = d;
        stack.milling.Accuracy = 0;
        stack.UpdateLayout();
        struct Case {
            const char* name;
            int management;
            bool lateral;
        };
        for (const Case c : {Case{"Bad Stl", 1, false}, Case{"Autodetect", 2, false}, Case{"Bad Stl, Y axis", 1, true},
                             Case{"Autodetect, Y axis", 2, true}}) {
            SCOPED_TRACE(c.name);
            e->millingGestioneStl = c.management;
            e->millingEnableYAxis = c.lateral ? 1 : 0;
            CMillingJob job(stack);
            EXPECT_EQ(job.ChooseSliceMethod(0, 20.0), MillingSliceMethod::Raster);
            const auto slice = job.ComputeSlicePath(0, MillingSliceMethod::Raster, c.lateral, 20.0);
            ASSERT_TRUE(slice.has_value());
            ASSERT_GE(slice->size(), 10u);
            // The pen closes the gap of the C: every tool centre keeps D / 2 from the
            // open contour, less a raster cell, and lies no farther out than the grown
            // cylinder and a cell.
            std::vector<StlSectionCurve> open;
            ASSERT_TRUE(e->GetStlPart()->GetSectionContours(open, 20.0, false, false));
            ASSERT_EQ(open.size(), 1u);
            const CPointList& pts = open.front().points;
            const double cell = CylinderCell(d, 0, c.lateral ? 1 : 2);
            const double slack = RasterSlack(d, c.lateral);
            for (const C3DPoint& q : *slice) {
                const MillingFollowFrame f = ToFollowFrame(q);
                double nearest = 1e20;
                for (int i = 0; i + 1 < pts.GetSize(); ++i)
                    nearest = std::min(nearest, SegmentDistance(f.x, f.y, *pts.GetAt(i), *pts.GetAt(i + 1)));
                EXPECT_GE(nearest, d / 2.0 - slack);
                EXPECT_LE(std::hypot(f.x, f.y), 22.0 + cell);
            }
            ASSERT_TRUE(job.ComputeMillingPaths());
            EXPECT_EQ(PathsOf(job).size(), 10u);
        }
    }
    struct Case {
        const char* name;
        bool lateral;
    };
    for (const Case c : {Case{"radial", false}, Case{"follow", true}}) {
        SCOPED_TRACE(std::string("a good cylinder, ") + c.name);
        CStackedParts stack;
        CStackedPartEntry* e = MakeStack(stack, "cylinder", d, 0, c.lateral);
        e->millingRoundingTolMM = 0.0;
        CMillingJob job(stack);
        EXPECT_EQ(job.ChooseSliceMethod(0, 20.0), MillingSliceMethod::Outlines);
        const auto exact = job.ComputeSlicePath(0, MillingSliceMethod::Outlines, c.lateral, 20.0);
        const auto raster = job.ComputeSlicePath(0, MillingSliceMethod::Raster, c.lateral, 20.0);
        ASSERT_TRUE(exact.has_value());
        ASSERT_TRUE(raster.has_value());
        const double cell = CylinderCell(d, 0, c.lateral ? 1 : 2);
        double farthest = 0.0;
        for (const C3DPoint& q : *exact)
            farthest = std::max(farthest, std::hypot(q.y, q.z));
        for (const C3DPoint& q : *raster)
            EXPECT_LE(std::hypot(q.y, q.z), farthest + cell);
        const std::vector<double> clearance = ShapelyClearances(*e->GetStlPart(), {*raster});
        ASSERT_EQ(clearance.size(), raster->size());
        for (std::size_t i = 0; i < clearance.size(); ++i)
            ASSERT_GE(clearance[i], d / 2.0 - RasterSlack(d, c.lateral)) << "point " << i;
        // One turn closed at the first angle a whole turn on.
        EXPECT_NEAR(std::fabs(raster->back().w - raster->front().w), kTwoPi, c.lateral ? 0.2 : 1e-9);
    }
}

// --- stops -------------------------------------------------------------------------------------------------

namespace {

// A progress port whose window is cancelled at its first pump.
class CancellingPort final : public IProgressPort {
public:
    std::unique_ptr<IProgressView> Open(const ProgressRequest& request) override
    {
        struct View final : IProgressView {
            CancellationToken* stop;
            void SetProgress(long long, long long) override {}
            bool Pump() override
            {
                if (stop)
                    stop->Cancel();
                return true;
            }
        };
        auto v = std::make_unique<View>();
        v->stop = request.stop;
        captions.push_back(request.caption + " | " + request.text);
        return v;
    }
    std::vector<std::string> captions;
};

}  // namespace

TEST(MillingPaths, StopsAsked)
{
    if (!HaveOpenscad())
        GTEST_SKIP() << "openscad missing";
    struct Case {
        const char* name;
        bool answer;
        bool valid;
        std::size_t paths;
    };
    // Slices from 10 mm below the part: the first three find no section.
    for (const Case c : {Case{"No stops", false, false, 0}, Case{"Yes goes on", true, true, 11}}) {
        SCOPED_TRACE(c.name);
        CStackedParts stack;
        CStackedPartEntry* e = MakeStack(stack, "cylinder", 4.0, 0, false);
        e->millingDefaultRange = 0;
        e->millingDistStartMM = -10.0;
        TestReporter().messages.clear();
        TestReporter().answer = c.answer;
        CMillingJob job(stack);
        EXPECT_EQ(job.ComputeMillingPaths(), c.valid);
        EXPECT_EQ(stack.pathsValid, c.valid ? 1 : 0);
        EXPECT_EQ(PathsOf(job).size(), c.paths);
        ASSERT_FALSE(TestReporter().messages.empty());
        EXPECT_EQ(TestReporter().messages.front().text,
                  "I cannot compute the right Path for section #1 at -10.00 mm distance.\nWill you continue?");
    }
    {
        SCOPED_TRACE("Cancel");
        CStackedParts stack;
        MakeStack(stack, "cylinder", 4.0, 0, false);
        CancellingPort port;
        IProgressPort* previous = SetProgressPort(&port);
        CMillingJob job(stack);
        EXPECT_FALSE(job.ComputeMillingPaths());
        SetProgressPort(previous);
        EXPECT_EQ(stack.pathsValid, 0);
        EXPECT_EQ(PathsOf(job).size(), 1u);
        ASSERT_EQ(port.captions.size(), 1u);
        EXPECT_EQ(port.captions.front(), "Computing path... | Part: cylinder");
    }
}

TEST(MillingPaths, ATwistRotPartThatCannotBeRegeneratedIsNamed)
{
    CStackedParts stack;
    stack.AddTwistRotPart(-1, stacked_test::MakeTwistRot(8), "Twisted vase");
    stack.AddTwistRotPart(-1, stacked_test::MakeTwistRot(8), "After");
    stack.UpdateLayout();
    CStackedPartEntry* e = stack.GetAt(0);
    e->millingRotationsNumberTwistRot = 64;
    e->GetTwistRotPart()->params.cutoutOffset = {30.0, 30.0};  // nothing of the 40 mm is left
    TestReporter().messages.clear();
    CMillingJob job(stack);
    EXPECT_FALSE(job.ComputeMillingPaths());
    EXPECT_EQ(stack.pathsValid, 0);
    EXPECT_EQ(e->GetTwistRotPart()->params.rotationsNumber, 8);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_NE(TestReporter().messages.front().text.find("Twisted vase"), std::string::npos);
    EXPECT_TRUE(PathsOf(job, 1).empty());
}

TEST(MillingPaths, TwistRotPartsAreMilledFromTheirSections)
{
    CStackedParts stack;
    stack.AddTwistRotPart(-1, stacked_test::MakeTwistRot(8), "Twist");
    stack.UpdateLayout();
    CStackedPartEntry* e = stack.GetAt(0);
    e->millingRotationsNumberTwistRot = 16;
    CMillingJob job(stack);
    ASSERT_TRUE(job.ComputeMillingPaths());
    EXPECT_FALSE(PathsOf(job).empty());
    EXPECT_EQ(e->GetTwistRotPart()->params.rotationsNumber, 8);
    for (const MillingPath& p : PathsOf(job))
        for (const C3DPoint& q : p)
            EXPECT_EQ(q.y, 0.0);
}

TEST(MillingPaths, PathPointsToCurveFollowsTheTurn)
{
    std::vector<CPoint2D> curve;
    std::vector<C3DPoint> points;
    PathPointsToCurve({C3DPoint(0, 0, 10, 0), C3DPoint(0, 0, 10, kTwoPi / 4)}, curve, points);
    // (0 + quarter turn x 100) x 2 = 314 steps: 313 points between.
    ASSERT_EQ(curve.size(), 315u);
    ASSERT_EQ(points.size(), 315u);
    EXPECT_NEAR(curve.front().x, 10.0, 1e-12);
    EXPECT_NEAR(curve.back().x, 0.0, 1e-12);
    EXPECT_NEAR(curve.back().y, 10.0, 1e-12);
    for (const CPoint2D& p : curve)
        EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-9);
    PathPointsToCurve({}, curve, points);
    EXPECT_TRUE(curve.empty());
}

TEST(MillingPaths, AnInMemoryBoxPartIsMilledSliceBySlice)
{
    for (const bool lateral : {false, true}) {
        SCOPED_TRACE(lateral ? "follow" : "radial");
        CStackedParts stack;
        CStackedPartEntry* e = stack.AddStlPart(-1, stacked_test::MakeStlPart(4), "Box");
        e->millingEnableYAxis = lateral ? 1 : 0;
        stack.milling.ToolDiameterMM = 4.0;
        stack.milling.Accuracy = 0;
        stack.UpdateLayout();
        CMillingJob job(stack);
        ASSERT_TRUE(job.ComputeMillingPaths());
        const auto& paths = PathsOf(job);
        ASSERT_GE(paths.size(), 3u);
        for (const MillingPath& p : paths)
            EXPECT_GE(p.size(), 2u);
    }
}
