// Modes 1 and 2: safe distances, the moves around the foam block, routes
// that keep clear of the other parts, and repeatability with one seed.

#include "HotwireFixtures.h"
#include "cam/hotwire/CCuttingPath.h"
#include "core/geometry/PointDistance.h"
#include "core/model/entities/EntityIntersect.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Collects the role numbers in path order. Cuts have a role of 0 or more, and the other moves have
// negative ones, so a test can compare the whole sequence of moves at once.
std::vector<int32_t> Roles(const CQVKCurves& path)
{
    std::vector<int32_t> roles;
    for (int i = 0; i < path.GetSize(); ++i)
        roles.push_back(path.GetAt(i)->GetCutAttributes().role);
    return roles;
}

// Runs before Create, which then calls Reset. The tests therefore rely on Reset keeping the mode,
// the options, the seed and the home point. Both slices are off, so the expected sequences hold
// only the moves home and those around the parts.
void Configure(CCuttingPath& path, int mode)
{
    path.SetMode(mode);
    SetOption(path, &CuttingPathOptions::cutBottomSlice, 0);
    SetOption(path, &CuttingPathOptions::cutRightSlice, 0);
    SetOption(path, &CuttingPathOptions::applyHomeIn, 1);
    SetOption(path, &CuttingPathOptions::applyHomeOut, 1);
    path.SetSeed(7);
}

// CreatePath runs only when AddParts succeeds, so false can come from either step.
bool Create(CCuttingPath& path, CQVKCurves& parts)
{
    path.Reset();
    return path.AddParts(parts, 1, 1) && path.CreatePath();
}

// Whether a route element crosses the original outline of a part other than
// its own (the routes run outside every part).
bool CrossesOtherPart(CCurve& route, int ownBubble, CCuttingPath& path)
{
    for (int i = 0; i < path.GetBubbles().GetSize(); ++i) {
        CCuttingBubble& b = *path.GetBubbles().GetAt(i);
        // A route may meet the part it serves, so that part is left out. Bubbles without m_outer
        // are left out here and in ShapelyCrossings alike, so both checks judge the same set of
        // parts.
        if (i == ownBubble || !b.m_outer)
            continue;
        CPointList hits;
        GetIntersections(route, *b.m_contour, hits, IntersectMode::Plain);
        if (hits.GetSize() > 0)
            return true;
    }
    return false;
}

// Vertices of a straight-sided element as a Python list of pairs.
std::string PythonPoints(CCurve& c)
{
    CPointList v;
    c.GetVertices(v);
    std::ostringstream out;
    // 17 significant digits bring a double back unchanged. With the default of 6, a coordinate of
    // 123.4567 would reach Python as 123.457, and a route passing close to a part could seem to
    // touch it.
    out.precision(17);
    out << "[";
    // Python accepts the comma left after the last pair. Only vertices are written, so an arc
    // would arrive as its chords.
    for (const auto& p : v)
        out << "(" << p->x << "," << p->y << "),";
    out << "]";
    return out.str();
}

// How many routes the independent geometry reader finds meeting a part that
// is not their own: one line per route, "bubble;route", after the parts.
int ShapelyCrossings(CCuttingPath& path)
{
    // The parts are keyed by bubble index, the same number each route carries in its attributes.
    // That is how the script tells a route's own part from the others.
    std::ostringstream script;
    script << "from shapely.geometry import LineString, Polygon\nparts = {}\n";
    for (int i = 0; i < path.GetBubbles().GetSize(); ++i)
        if (path.GetBubbles().GetAt(i)->m_outer)
            script << "parts[" << i << "] = Polygon(" << PythonPoints(*path.GetBubbles().GetAt(i)->m_contour) << ")\n";
    script << "routes = []\n";
    const CQVKCurves& p = path.GetPath();
    for (int i = 0; i < p.GetSize(); ++i) {
        CCurve& e = *p.GetAt(i);
        const int32_t role = e.GetCutAttributes().role;
        if (role == PathRole::Descent || role == PathRole::Ascent)
            script << "routes.append((" << e.GetCutAttributes().bubble << ", LineString(" << PythonPoints(e) << ")))\n";
    }
    // Counts pairs of route and part, so a route through two foreign parts adds 2. The polygons
    // are filled, so a route lying wholly inside a part counts too, although it has no crossing
    // with the outline. A mere touch also counts.
    script << "print(sum(1 for b, r in routes for k, q in parts.items() if k != b and r.intersects(q)))\n";
    const std::filesystem::path file = TestHome() / "routes.py";
    WriteBytes(file, script.str());
    const std::string out = CommandOutput("/usr/bin/python3 '" + file.string() + "' 2>&1");
    return out.empty() ? -1 : std::atoi(out.c_str());
}

}  // namespace

TEST(CuttingPathModes, OneSquareWithOnlyHomeInAndOut)
{
    struct Case {
        int mode;
        std::vector<int32_t> roles;  // any value >= 0 stands for a cut
        int levels;
    };
    // A single row has a free lane below it: mode 2 keeps three levels and
    // leaves the part along it (-9) before the way home.
    const Case cases[] = {{1, {-7, -6, -4, 0, -5, -6, -7}, 2}, {2, {-7, -6, -4, 0, -5, -9, -6, -7}, 3}};
    for (const Case& c : cases) {
        CQVKCurves parts;
        AddSquare(parts, 0, 0, 20);
        CCuttingPath path;
        Configure(path, c.mode);
        path.SetHomePoint(CPoint2D(-50, 0));
        ASSERT_TRUE(Create(path, parts)) << c.mode;
        const std::vector<int32_t> roles = Roles(path.GetPath());
        std::string got;
        for (int32_t r : roles)
            got += std::to_string(r) + " ";
        // Stops the test on a different length, because the loop below indexes both lists with the
        // same i. The message prints the roles found.
        ASSERT_EQ(roles.size(), c.roles.size()) << c.mode << ": " << got;
        for (std::size_t i = 0; i < roles.size(); ++i) {
            if (c.roles[i] >= 0)
                EXPECT_GE(roles[i], 0) << c.mode << " element " << i;
            else
                EXPECT_EQ(roles[i], c.roles[i]) << c.mode << " element " << i;
        }
        CPoint2D s, e;
        // End 0 of an element is its start and end 1 its finish. The path has to begin and end at
        // the home point.
        path.GetPath().GetAt(0)->GetEndPoint(0, s);
        path.GetPath().GetAt(path.GetPath().GetSize() - 1)->GetEndPoint(1, e);
        EXPECT_LT(PointDistance(s, CPoint2D(-50, 0)), 1e-7) << c.mode;
        EXPECT_LT(PointDistance(e, CPoint2D(-50, 0)), 1e-7) << c.mode;
        EXPECT_EQ(path.GetMode(), c.mode);
        EXPECT_EQ(path.GetLevels().GetSize(), c.levels) << c.mode;
        // The first move leaves home for the upper left corner of the safe lines.
        CPoint2D corner;
        path.GetPath().GetAt(0)->GetEndPoint(1, corner);
        EXPECT_NEAR(corner.x, path.GetBlock().left - path.Options().safeLeft, 1e-9) << c.mode;
        EXPECT_NEAR(corner.y, path.GetBlock().top + path.Options().safeUp, 1e-9) << c.mode;
    }
}

TEST(CuttingPathModes, SafeDistanceIsLoweredOnlyAsFarAsOne)
{
    struct Case {
        double gap;
        bool created;
        int message;
        double working;
    };
    // At a gap of 20 the distance stays at 4 and nothing is reported. Twice 4 is more than a gap
    // of 6, so the distance drops to 2, with a warning. Even twice 1 is more than 1.5, so that
    // case stops at 1 and fails with the other message.
    for (const Case& c : {Case{6.0, true, 64874, 2.0}, Case{1.5, false, 64875, 1.0}, Case{20.0, true, 0, 4.0}}) {
        // The reporter is shared and keeps its messages, so one left from the previous case would
        // upset the counts below.
        TestReporter().messages.clear();
        CQVKCurves parts;
        AddSquare(parts, 0, 0, 20);
        AddSquare(parts, 20 + c.gap, 0, 20);
        CCuttingPath path;
        Configure(path, 1);
        EXPECT_EQ(Create(path, parts), c.created) << c.gap;
        // Checked after a failed creation too. Exact comparison works because 1, 2 and 4 have
        // exact binary forms.
        EXPECT_EQ(path.GetWorkingSafeDistance(), c.working) << c.gap;
        if (c.message == 0) {
            EXPECT_TRUE(TestReporter().messages.empty()) << c.gap;
        } else {
            ASSERT_EQ(TestReporter().messages.size(), 1u) << c.gap;
            EXPECT_EQ(TestReporter().messages[0].id, c.message) << c.gap;
        }
    }
}

TEST(CuttingPathModes, RandomLayoutsCutEveryPartOnceWithRoutesClearOfOtherParts)
{
    // The fixed seed repeats the same layouts on each run. The engine lives outside the loop, so a
    // layout depends on the draws before it: running one alone, or changing an earlier one, gives
    // other parts. Standard libraries may also turn the same engine output into different uniform
    // values.
    std::mt19937 rng(12345);
    for (int layout = 0; layout < 20; ++layout) {
        // Parts on a loose grid, each moved a little and of its own size.
        CQVKCurves parts;
        // Cells are 40 apart. A rectangle shifts by less than 6 and measures less than 18, so
        // neighbours keep a gap of at least 40 - 6 - 18 = 16, room for a safe distance of 4 on
        // both sides.
        std::uniform_real_distribution<double> jitter(0.0, 6.0), size(8.0, 18.0);
        // Gives 2 to 4 columns and 1 to 4 rows. Layout 11, for example, has 2 + 2 = 4 columns and
        // 1 + 3 = 4 rows, so 16 parts.
        const int columns = 2 + layout % 3, rows = 1 + layout % 4;
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j) {
                if (layout % 2)
                    AddRegion(parts, PolygonPoints(i * 40.0 + 12 + jitter(rng), j * 40.0 + 12 + jitter(rng),
                                                   size(rng) / 2 + 2, 5 + (i + j) % 4));
                else
                    AddRegion(parts,
                              RectanglePoints(i * 40.0 + jitter(rng), j * 40.0 + jitter(rng), size(rng), size(rng)));
            }
        // The same parity picks the shapes above, so mode 1 gets the rectangles and mode 2 the
        // polygons with 5 to 8 corners.
        const int mode = 1 + layout % 2;
        CCuttingPath path;
        Configure(path, mode);
        // Every third layout starts from the right of all its parts, the others from the left.
        path.SetHomePoint(CPoint2D(layout % 3 == 0 ? 500.0 : -20.0, 0.0));
        const std::string name = "layout " + std::to_string(layout);
        ASSERT_TRUE(Create(path, parts)) << name;
        const CQVKCurves& p = path.GetPath();
        // Each part is cut once: its cut pieces add up to its contour.
        std::vector<double> cuts(static_cast<std::size_t>(path.GetBubbles().GetSize()), 0.0);
        for (int i = 0; i < p.GetSize(); ++i) {
            CCurve& e = *p.GetAt(i);
            const int32_t role = e.GetCutAttributes().role;
            // Lengths are summed per bubble, since a contour may be cut in several pieces. A
            // missed piece leaves the sum short and a repeated one makes it too long. Moves with
            // negative roles add nothing.
            if (role >= 0)
                cuts[static_cast<std::size_t>(e.GetCutAttributes().bubble)] += GetMeasure(e);
            if (role == PathRole::Descent || role == PathRole::Ascent) {
                EXPECT_FALSE(CrossesOtherPart(e, e.GetCutAttributes().bubble, path)) << name << " element " << i;
            }
        }
        EXPECT_EQ(ShapelyCrossings(path), 0) << name;
        for (std::size_t b = 0; b < cuts.size(); ++b)
            EXPECT_NEAR(cuts[b], GetMeasure(*path.GetBubbles().GetAt(static_cast<int>(b))->m_contour), 1e-6)
                << name << " bubble " << b;
    }
}

TEST(CuttingPathModes, OneSeedGivesOnePath)
{
    CQVKCurves parts;
    AddSquare(parts, 0, 0, 15);
    AddRegion(parts, PolygonPoints(40, 30, 9, 7));
    AddSquare(parts, 5, 40, 12);
    AddSquare(parts, 30, 0, 10);
    std::vector<std::vector<double>> runs;
    // Each run has a new path object, so no state carries over. Both read the same parts, so the
    // test also needs the first run to leave them unchanged.
    for (int run = 0; run < 2; ++run) {
        CCuttingPath path;
        Configure(path, 1);
        SetOption(path, &CuttingPathOptions::processingTime, 2);
        ASSERT_TRUE(Create(path, parts));
        std::vector<double> coords;
        for (int i = 0; i < path.GetPath().GetSize(); ++i) {
            CPointList v;
            path.GetPath().GetAt(i)->GetVertices(v);
            for (const auto& q : v) {
                coords.push_back(q->x);
                coords.push_back(q->y);
            }
        }
        runs.push_back(coords);
    }
    // Compared without a tolerance, since the same seed must repeat the same arithmetic. A
    // different number of vertices fails as well.
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(CuttingPathModes, IslandsAreCutInlineFromTheirPart)
{
    CQVKCurves parts;
    AddRegion(parts, RectanglePoints(0, 0, 40, 30), {RectanglePoints(10, 10, 10, 10)});
    CCuttingPath path;
    Configure(path, 1);
    ASSERT_TRUE(Create(path, parts));
    const std::vector<int32_t> roles = Roles(path.GetRawPath());
    int leadIns = 0;
    for (int32_t r : roles)
        leadIns += r == PathRole::LeadIn ? 1 : 0;
    // Two contours but one lead-in: the island gets none of its own. The empty list of uncut
    // bubbles then rules out that it was simply skipped.
    EXPECT_EQ(leadIns, 1);
    EXPECT_TRUE(path.UncutBubbleNames().empty());
}

TEST(CuttingPathModes, NeighbouringPartsAreLinkedBelowTheLevelWhenAllowed)
{
    struct Case {
        const char* name;
        int connect;
        double minimum;
        bool linked;
    };
    const Case cases[] = {
        {"links allowed", 1, 30.0, true},
        {"links off", 0, 30.0, false},
        {"routes shorter than the minimum", 1, 500.0, false},
    };
    for (const Case& c : cases) {
        // Two low squares beside a tall bar: their routes climb far to the level.
        CQVKCurves parts;
        AddSquare(parts, 0, 0, 10);
        AddSquare(parts, 30, 0, 10);
        AddRegion(parts, RectanglePoints(70, 0, 10, 90));
        CCuttingPath path;
        Configure(path, 1);
        SetOption(path, &CuttingPathOptions::connectBubbles, c.connect);
        SetOption(path, &CuttingPathOptions::minConnectDistance, c.minimum);
        SetOption(path, &CuttingPathOptions::groupRoutes, 0);
        path.SetHomePoint(CPoint2D(-40, 0));
        ASSERT_TRUE(Create(path, parts)) << c.name;
        const CQVKCurves& p = path.GetPath();
        int links = 0, climbs = 0;
        // Stops one short of the end because each ascent is judged by the element after it. A
        // descent there means a link, anything else a climb.
        for (int i = 0; i + 1 < p.GetSize(); ++i) {
            CCurve& a = *p.GetAt(i);
            if (a.GetCutAttributes().role != PathRole::Ascent)
                continue;
            CPoint2D end;
            a.GetEndPoint(1, end);
            if (p.GetAt(i + 1)->GetCutAttributes().role == PathRole::Descent) {
                CPoint2D start;
                p.GetAt(i + 1)->GetEndPoint(0, start);
                EXPECT_LT(PointDistance(start, end), 1e-7) << c.name;
                // A link must save at least the minimum climb, so its joint lies that far below
                // the safe height. With a minimum of 500 no joint here is low enough.
                EXPECT_LT(end.y, path.GetSafeHeight() - c.minimum + 1e-9) << c.name;
                ++links;
            } else {
                ++climbs;
            }
        }
        // Three parts give three ascents. One link leaves two climbs, and without links all three
        // climb.
        EXPECT_EQ(links, c.linked ? 1 : 0) << c.name;
        EXPECT_EQ(climbs, c.linked ? 2 : 3) << c.name;
        EXPECT_EQ(ShapelyCrossings(path), 0) << c.name;
    }
}

TEST(CuttingPathModes, ContourPointCountsStayWithinTheInts)
{
    struct Case {
        double count;
        int expected;
    };
    // Fractions are cut off, negative values and NaN give 0, and large values stop at the cap. The
    // limits have to apply before the conversion, because converting a double that is NaN or out
    // of range to int is undefined in C++.
    const Case cases[] = {
        {12.7, 12}, {0.0, 0}, {-3.0, 0}, {std::nan(""), 0}, {1e12, kMaxContourPoints}, {HUGE_VAL, kMaxContourPoints},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContourPointCount(c.count), c.expected) << c.count;
    }
}

// Parts far beyond any machine: their candidate counts once overflowed an int
// (a perimeter that overflows the doubles gave inf / inf in mode 0; a part
// 10^10 mm across asked for 10^10 safe candidates in mode 1). Now they get
// their points spaced wider, and the machine check refuses their programs.
TEST(CuttingPathModes, PartsBeyondEveryMachineGetABoundedNumberOfCandidates)
{
    struct Case {
        const char* name;
        int mode;
        // With a side of 1.5e308 every coordinate is still finite, but the perimeter of 6e308
        // exceeds the largest double, about 1.8e308, and becomes infinite.
        double corner, side;
    };
    const Case cases[] = {
        {"inline, a perimeter beyond the doubles", PathMode::Inline, -1e308, 1.5e308},
        {"top-down, a part 10^10 mm across", PathMode::TopDown, 0.0, 1e10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVKCurves parts;
        AddSquare(parts, c.corner, c.corner, c.side);
        CCuttingPath path;
        Configure(path, c.mode);
        ASSERT_TRUE(path.AddParts(parts, 0, 0));
        // In inline mode the candidates are there after AddParts. In the other mode they are read
        // only after PrepareSafeRegions. No path is created in either case.
        if (c.mode != PathMode::Inline) {
            ASSERT_EQ(path.PrepareSafeRegions(), 1);
        }
        ASSERT_EQ(path.GetBubbles().GetSize(), 1);
        const int candidates = path.GetBubbles().GetAt(0)->m_candidates.GetSize();
        // A square has four corners, so fewer candidates would mean one was lost. The upper bound
        // allows four more than the cap.
        EXPECT_GE(candidates, 4);
        EXPECT_LE(candidates, kMaxContourPoints + 4);
    }
}
