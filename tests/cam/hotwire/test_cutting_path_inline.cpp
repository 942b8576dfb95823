// Bubbles from regions and the inline cutting path: names, candidates,
// corners, the roles and continuity of the path, cancel and bad input.

#include "HotwireFixtures.h"
#include "HotwireTestSupport.h"
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/GCodeDialects.h"
#include "core/geometry/PointDistance.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/ProgressPort.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<int32_t> Roles(const CQVKCurves& path)
{
    std::vector<int32_t> roles;
    for (int i = 0; i < path.GetSize(); ++i)
        roles.push_back(path.GetAt(i)->GetCutAttributes().role);
    return roles;
}

CPoint2D Start(const CQVKCurves& path, int i)
{
    CPoint2D p;
    EXPECT_TRUE(path.GetAt(i)->GetEndPoint(0, p));
    return p;
}

CPoint2D End(const CQVKCurves& path, int i)
{
    CPoint2D p;
    EXPECT_TRUE(path.GetAt(i)->GetEndPoint(1, p));
    return p;
}

// Every element starts where the one before it ends.
void ExpectContinuous(const CQVKCurves& path, const std::string& name)
{
    for (int i = 1; i < path.GetSize(); ++i)
        EXPECT_LT(PointDistance(Start(path, i), End(path, i - 1)), 1e-7) << name << " element " << i;
}

// Roles of the pattern: -1, -2 exactly; any value >= 0 stands for a cut.
void ExpectRoles(const std::vector<int32_t>& got, const std::vector<int32_t>& pattern, const std::string& name)
{
    ASSERT_EQ(got.size(), pattern.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (pattern[i] >= 0)
            EXPECT_GE(got[i], 0) << name << " element " << i;
        else
            EXPECT_EQ(got[i], pattern[i]) << name << " element " << i;
    }
}

// A progress port whose views raise the stop token at one chosen step.
class CancellingPort final : public IProgressPort {
public:
    explicit CancellingPort(int cancelAtCall) : m_cancelAt(cancelAtCall) {}
    std::unique_ptr<IProgressView> Open(const ProgressRequest& request) override
    {
        texts.push_back(request.text);
        return std::make_unique<View>(*this, request.stop);
    }
    std::vector<std::string> texts;
    int calls = 0;

private:
    class View final : public IProgressView {
    public:
        View(CancellingPort& port, CancellationToken* stop) : m_port(port), m_stop(stop) {}
        void SetProgress(long long, long long) override
        {
            if (++m_port.calls == m_port.m_cancelAt && m_stop != nullptr)
                m_stop->Cancel();
        }
        bool Pump() override { return true; }

    private:
        CancellingPort& m_port;
        CancellationToken* m_stop;
    };
    int m_cancelAt;
};

}  // namespace

TEST(CuttingBubbles, NamesIslandsAndDuplicates)
{
    struct Case {
        const char* name;
        int mode;
        bool translatedCopy;
        std::vector<std::string> names;
        int inputs;
        int duplicates;
        int islandCount;  // of the first bubble
        std::vector<int> parents;
    };
    const std::vector<CPointList> holes = {RectanglePoints(5, 5, 10, 10), RectanglePoints(25, 5, 10, 10)};
    const Case cases[] = {
        {"two islands, mode 0", 0, false, {"0-0", "0-1", "0-2"}, 1, 0, 0, {-1, -1, -1}},
        {"two islands, mode 1", 1, false, {"0-0", "0-1", "0-2"}, 1, 0, 2, {-1, 0, 0}},
        {"two islands, mode 2", 2, false, {"0-0", "0-1", "0-2"}, 1, 0, 2, {-1, 0, 0}},
        {"translated copies", 0, true, {"0-0", "0-0"}, 1, 1, 0, {-1, -1}},
    };
    for (const Case& c : cases) {
        CQVKCurves parts;
        if (c.translatedCopy) {
            AddSquare(parts, 0, 0, 10);
            AddSquare(parts, 50, 20, 10);
        } else {
            AddRegion(parts, RectanglePoints(0, 0, 40, 20), holes);
        }
        CCuttingPath path;
        path.SetMode(c.mode);
        ASSERT_TRUE(path.AddParts(parts, 1, 0)) << c.name;
        ASSERT_EQ(path.GetBubbles().GetSize(), static_cast<int>(c.names.size())) << c.name;
        for (int i = 0; i < path.GetBubbles().GetSize(); ++i) {
            EXPECT_EQ(path.GetBubbles().GetAt(i)->m_name, c.names[i]) << c.name;
            EXPECT_EQ(path.GetBubbles().GetAt(i)->m_parent, c.parents[i]) << c.name;
        }
        EXPECT_EQ(path.GetInputs().GetSize(), c.inputs) << c.name;
        EXPECT_EQ(path.HasDuplicates(), c.duplicates == 1) << c.name;
        EXPECT_EQ(path.GetBubbles().GetAt(0)->m_islandCount, c.islandCount) << c.name;
        EXPECT_EQ(path.GetBubbles().GetAt(0)->m_outer, c.mode > 0 ? 1 : 0) << c.name;
        for (int i = 0; i < parts.GetSize(); ++i)
            EXPECT_EQ(parts.GetAt(i)->name, "0") << c.name;
    }
}

TEST(CuttingBubbles, OuterContoursRunCounterClockwiseAndIslandsClockwise)
{
    CQVKCurves parts;
    AddRegion(parts, RectanglePoints(0, 0, 40, 20), {RectanglePoints(5, 5, 10, 10)});
    for (int outerCw : {0, 1}) {
        CCuttingPath path;
        SetOption(path, &CuttingPathOptions::outerClockwise, outerCw);
        SetOption(path, &CuttingPathOptions::islandsClockwise, 1 - outerCw);
        ASSERT_TRUE(path.AddParts(parts, 0, 0));
        ASSERT_EQ(path.GetBubbles().GetSize(), 2);
        EXPECT_EQ(CCurve::IsPathClockwise(path.GetBubbles().GetAt(0)->m_contour->GetPath(1)), outerCw == 1);
        EXPECT_EQ(CCurve::IsPathClockwise(path.GetBubbles().GetAt(1)->m_contour->GetPath(1)), outerCw == 0);
    }
}

TEST(CuttingBubbles, CandidateAndCornerPoints)
{
    struct Case {
        const char* name;
        CPointList outline;
        int candidates;  // vertices (closing vertex included) plus division points
        int corners;
    };
    const Case cases[] = {
        // Step 5 (1.5 raised to 5): trunc(120 / 5 + 1) = 25 division points.
        {"40 x 20", RectanglePoints(0, 0, 40, 20), 5 + 25, 4},
        {"square", RectanglePoints(0, 0, 10, 10), 5 + 9, 4},
        {"36-gon", PolygonPoints(0, 0, 100, 36), -1, 0},
    };
    for (const Case& c : cases) {
        CQVKCurves parts;
        AddRegion(parts, c.outline);
        CCuttingPath path;
        ASSERT_TRUE(path.AddParts(parts, 0, 0)) << c.name;
        if (c.candidates >= 0) {
            EXPECT_EQ(path.GetBubbles().GetAt(0)->m_candidates.GetSize(), c.candidates) << c.name;
        }
        EXPECT_EQ(path.GetCornerPoints().GetSize(), c.corners) << c.name;
    }
}

TEST(CuttingBubbles, KerfBelowTheCuttingToleranceMakesNoOffset)
{
    struct Case {
        double kerf;
        double width;  // of the bubble contour
    };
    for (const Case& c : {Case{0.05, 10.0}, Case{1.0, 11.0}}) {
        CQVKCurves parts;
        AddSquare(parts, 0, 0, 10);
        CCuttingPath path;
        path.SetKerf(c.kerf);
        ASSERT_TRUE(path.AddParts(parts, 1, 0)) << c.kerf;
        ASSERT_EQ(path.GetBubbles().GetSize(), 1) << c.kerf;
        EXPECT_NEAR(path.GetBubbles().GetAt(0)->m_contour->GetExtents().Width(), c.width, 1e-6) << c.kerf;
    }
}

TEST(CuttingBubbles, ALineAmongTheRegionsFailsButTheRestIsAdded)
{
    CQVKCurves parts;
    AddSquare(parts, 0, 0, 10);
    parts.AddNewCurve(nullptr)->MakeLinePath(CPoint2D(0, 0), CPoint2D(5, 5));
    AddSquare(parts, 20, 0, 10);
    CCuttingPath path;
    EXPECT_FALSE(path.AddParts(parts, 1, 0));
    EXPECT_EQ(path.GetBubbles().GetSize(), 2);
}

TEST(CuttingPathInline, TwoSquaresFromHome)
{
    CQVKCurves parts;
    AddSquare(parts, 0, 0, 10);
    AddSquare(parts, 20, 0, 10);
    CCuttingPath path;
    path.SetHomePoint(CPoint2D(0, 0));
    path.SetKerf(0);
    path.SetPartsOffset(0, 0);
    ASSERT_TRUE(path.AddParts(parts, 1, 1));
    ASSERT_TRUE(path.CreatePath());
    const CQVKCurves& p = path.GetPath();
    ExpectRoles(Roles(p), {-1, 0, -1, 0, -2, 0, -2}, "two squares");
    EXPECT_LT(PointDistance(Start(p, 0), CPoint2D(0, 0)), 1e-7);
    EXPECT_LT(PointDistance(End(p, 0), CPoint2D(2, 2)), 1e-7);
    ExpectContinuous(p, "two squares");
    EXPECT_LT(PointDistance(End(p, p.GetSize() - 1), CPoint2D(0, 0)), 1e-7);
    // Bubble references of the cuts.
    EXPECT_EQ(p.GetAt(1)->GetCutAttributes().bubble, 0);
    EXPECT_EQ(p.GetAt(3)->GetCutAttributes().bubble, 1);
    EXPECT_EQ(p.GetAt(5)->GetCutAttributes().bubble, 0);
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_FALSE(path.CanUndo());
}

TEST(CuttingPathInline, LayoutsGiveContinuousPathsCuttingEveryPartOnce)
{
    struct Case {
        const char* name;
        std::vector<CPointList> outlines;
        CPoint2D home;
        double kerf;
    };
    const Case cases[] = {
        {"one square", {RectanglePoints(0, 0, 10, 10)}, {-5, -5}, 0},
        {"row of three",
         {RectanglePoints(0, 0, 10, 10), RectanglePoints(15, 0, 10, 10), RectanglePoints(30, 0, 10, 10)},
         {100, 0},
         0},
        {"grid with kerf",
         {RectanglePoints(0, 0, 10, 10), RectanglePoints(15, 0, 10, 10), RectanglePoints(0, 15, 10, 10),
          RectanglePoints(15, 15, 10, 10)},
         {0, 0},
         1.0},
        {"polygons",
         {PolygonPoints(10, 10, 8, 12), PolygonPoints(40, 12, 6, 7), RectanglePoints(20, 30, 30, 5)},
         {0, 50},
         0.5},
    };
    for (const Case& c : cases) {
        CQVKCurves parts;
        for (const CPointList& o : c.outlines)
            AddRegion(parts, o);
        CCuttingPath path;
        path.SetHomePoint(c.home);
        path.SetKerf(c.kerf);
        ASSERT_TRUE(path.AddParts(parts, 1, 1)) << c.name;
        ASSERT_TRUE(path.CreatePath()) << c.name;
        const CQVKCurves& p = path.GetPath();
        ExpectContinuous(p, c.name);
        EXPECT_LT(PointDistance(Start(p, 0), c.home), 1e-7) << c.name;
        EXPECT_LT(PointDistance(End(p, p.GetSize() - 1), c.home), 1e-7) << c.name;
        // Each bubble: its cut pieces add up to its contour's length.
        for (int b = 0; b < path.GetBubbles().GetSize(); ++b) {
            double cut = 0;
            for (int i = 0; i < p.GetSize(); ++i)
                if (p.GetAt(i)->GetCutAttributes().role >= 0 && p.GetAt(i)->GetCutAttributes().bubble == b)
                    cut += GetMeasure(*p.GetAt(i));
            EXPECT_NEAR(cut, GetMeasure(*path.GetBubbles().GetAt(b)->m_contour), 1e-6) << c.name << " bubble " << b;
        }
        EXPECT_TRUE(path.UncutBubbleNames().empty()) << c.name;
    }
}

namespace {

// Two-dimensional G-code at the settings' defaults and its exact vertices: the
// text rounds to four decimals, the vertices catch a difference in the last bit.
struct CreatedPath {
    bool created = false;
    std::string gcode;
    std::vector<std::pair<double, double>> vertices;
    std::vector<int32_t> roles;
};

CreatedPath CreateWith(CQVKCurves& parts, const CPoint2D& home, double kerf, int mode, InlineSearch search)
{
    CCuttingPath path;
    path.SetMode(mode);
    path.SetSeed(11);
    path.SetHomePoint(home);
    path.SetKerf(kerf);
    path.SetInlineSearch(search);
    CreatedPath out;
    // Without the progress view the parts are taken as they are: touching
    // contours stay apart, their junctions close to the neighbours' candidates.
    out.created = path.AddParts(parts, 1, 0) && path.CreatePath();
    out.gcode = path.BuildGCode(*GCodeDialectTable()[4].make());
    const CQVKCurves& p = path.GetPath();
    for (int i = 0; i < p.GetSize(); ++i) {
        CPointList v;
        p.GetAt(i)->GetVertices(v);
        for (const auto& point : v)
            out.vertices.emplace_back(point->x, point->y);
        out.roles.push_back(p.GetAt(i)->GetCutAttributes().role);
    }
    return out;
}

struct SearchCase {
    std::string name;
    std::vector<CPointList> outlines;
    std::vector<std::vector<CPointList>> holes;  // by outline; missing: none
    CPoint2D home{0, 0};
    double kerf = 0.0;
    // Modes 1 and 2 keep a safe distance of at least 1 round each part: they
    // refuse parts that touch, and so must both searches.
    bool apart = true;
};

// Rows of parts of random sizes and shifts: the exit routes of modes 1 and 2
// drop onto the parts below, straight and to either side, and their random
// trials walk the same candidates again and again.
SearchCase StaggeredParts()
{
    SearchCase staggered{"staggered parts of random sizes", {}, {}, {-10, -10}, 0.5};
    std::mt19937 rng(73);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const double x = col * 24.0 + (row % 2) * 11.0 + 3 * unit(rng), y = row * 22.0 + 3 * unit(rng);
            if ((row + col) % 3 == 0)
                staggered.outlines.push_back(PolygonPoints(x + 7, y + 7, 5 + 2 * unit(rng), 5 + (row + col) % 4));
            else
                staggered.outlines.push_back(RectanglePoints(x, y, 8 + 6 * unit(rng), 8 + 6 * unit(rng)));
        }
    return staggered;
}

std::vector<SearchCase> SearchCases()
{
    std::vector<SearchCase> cases;
    // Ties everywhere: equal squares on a regular grid.
    SearchCase grid{"grid of equal squares", {}, {}, {-10, -10}, 1.0};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            grid.outlines.push_back(RectanglePoints(i * 15.0, j * 15.0, 10, 10));
    cases.push_back(grid);
    // Parts touching the junctions already used: a ring of polygons round a square.
    SearchCase ring{"ring round a square", {RectanglePoints(0, 0, 20, 20)}, {}, {0, 0}, 0.5};
    for (int k = 0; k < 8; ++k)
        ring.outlines.push_back(
            PolygonPoints(10 + 25 * std::cos(k * 0.785398), 10 + 25 * std::sin(k * 0.785398), 4, 6));
    cases.push_back(ring);
    // A row of equal squares at equal gaps: every step is a tie.
    SearchCase row{"row", {}, {}, {100, 5}};
    for (int i = 0; i < 6; ++i)
        row.outlines.push_back(RectanglePoints(i * 14.0, 0, 10, 10));
    cases.push_back(row);
    // Every junction lies on the neighbours' contours: their candidates there are used.
    SearchCase shared{"rectangles sharing edges", {}, {}, {-5, -5}, 0.0, false};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            shared.outlines.push_back(RectanglePoints(i * 10.0, j * 10.0, 10, 10));
    cases.push_back(shared);
    SearchCase corners{"touching corners", {}, {}, {-5, 0}, 0.0, false};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if ((i + j) % 2 == 0)
                corners.outlines.push_back(RectanglePoints(i * 10.0, j * 10.0, 10, 10));
    cases.push_back(corners);
    // A comb with a bar filling each gap between its teeth (three shared edges each).
    SearchCase comb{"comb", {}, {}, {30, -10}, 0.0, false};
    CPointList spine;
    spine.AddPoint(0, 0);
    spine.AddPoint(65, 0);
    for (int k = 6; k >= 0; --k) {
        spine.AddPoint(10 * k + 5, 25);
        spine.AddPoint(10 * k, 25);
        if (k > 0) {
            spine.AddPoint(10 * k, 5);
            spine.AddPoint(10 * k - 5, 5);
        }
    }
    spine.AddPoint(0, 0);
    comb.outlines.push_back(spine);
    for (int k = 0; k < 6; ++k)
        comb.outlines.push_back(RectanglePoints(10 * k + 5, 5, 5, 20));
    cases.push_back(comb);
    // Islands and parts inside them: what modes 1 and 2 leave to the inline search.
    SearchCase frames{"frames with parts in their islands", {}, {}, {-20, 0}, 0.5};
    for (int i = 0; i < 2; ++i) {
        const double x = i * 80.0;
        frames.outlines.push_back(RectanglePoints(x, 0, 70, 40));
        frames.holes.push_back({RectanglePoints(x + 5, 5, 25, 30), RectanglePoints(x + 40, 5, 25, 30)});
        frames.outlines.push_back(RectanglePoints(x + 10, 10, 15, 20));
        frames.holes.push_back({});
        frames.outlines.push_back(PolygonPoints(x + 52.5, 20, 8, 9));
        frames.holes.push_back({});
    }
    cases.push_back(frames);
    cases.push_back(StaggeredParts());
    return cases;
}

class CuttingPathSearch : public HotwireTest {};

void ExpectSamePath(const CreatedPath& scan, const CreatedPath& index, const std::string& name)
{
    EXPECT_EQ(scan.created, index.created) << name;
    EXPECT_EQ(scan.roles, index.roles) << name;
    EXPECT_EQ(scan.gcode, index.gcode) << name;
    ASSERT_EQ(scan.vertices.size(), index.vertices.size()) << name;
    for (std::size_t v = 0; v < scan.vertices.size(); ++v)
        ASSERT_EQ(scan.vertices[v], index.vertices[v]) << name << " vertex " << v;
}

}  // namespace

TEST_F(CuttingPathSearch, ScanAndSpatialIndexGiveTheSamePathInEveryMode)
{
    for (const SearchCase& c : SearchCases()) {
        CQVKCurves parts;
        for (std::size_t i = 0; i < c.outlines.size(); ++i)
            AddRegion(parts, c.outlines[i], i < c.holes.size() ? c.holes[i] : std::vector<CPointList>{});
        for (const int mode : {PathMode::Inline, PathMode::TopDown, PathMode::SmartGrid}) {
            const std::string name = c.name + ", mode " + std::to_string(mode);
            const CreatedPath scan = CreateWith(parts, c.home, c.kerf, mode, InlineSearch::Scan);
            const CreatedPath index = CreateWith(parts, c.home, c.kerf, mode, InlineSearch::SpatialIndex);
            EXPECT_EQ(scan.created, mode == PathMode::Inline || c.apart) << name;
            ExpectSamePath(scan, index, name);
        }
    }
}

// A new entry point of a part: its exit route is searched alone, for each
// part and a few points along its top.
TEST_F(CuttingPathSearch, ScanAndSpatialIndexGiveTheSameRouteFromANewEntryPoint)
{
    const SearchCase c = StaggeredParts();
    CQVKCurves parts;
    for (const CPointList& outline : c.outlines)
        AddRegion(parts, outline, {});
    for (const int mode : {PathMode::TopDown, PathMode::SmartGrid}) {
        std::vector<std::pair<bool, std::vector<std::pair<double, double>>>> routes[2];
        for (const InlineSearch search : {InlineSearch::Scan, InlineSearch::SpatialIndex}) {
            CCuttingPath path;
            path.SetMode(mode);
            path.SetSeed(11);
            path.SetHomePoint(c.home);
            path.SetKerf(c.kerf);
            path.SetInlineSearch(search);
            ASSERT_TRUE(path.AddParts(parts, 1, 0) && path.CreatePath()) << mode;
            for (int bubble = 0; bubble < path.GetBubbles().GetSize(); ++bubble) {
                const CCuttingBubble& b = *path.GetBubbles().GetAt(bubble);
                const CRect2D box = b.m_contour->GetExtents();
                for (const double along : {0.2, 0.5, 0.8}) {
                    CPoint2D entry;
                    ASSERT_TRUE(path.GetDescentEnd(bubble, entry)) << mode;
                    const bool found =
                        path.SetEntryPoint(bubble, entry, CPoint2D(box.left + along * (box.right - box.left), box.top));
                    std::vector<std::pair<double, double>> points;
                    for (const auto& p : b.m_exitRoutePoints)
                        points.emplace_back(p->x, p->y);
                    routes[search == InlineSearch::Scan ? 0 : 1].emplace_back(found, points);
                }
            }
        }
        EXPECT_EQ(routes[0], routes[1]) << mode;
        // Not a vacuous match: most new entries find a route.
        EXPECT_GT(std::count_if(routes[0].begin(), routes[0].end(), [](const auto& r) { return r.first; }),
                  static_cast<long>(routes[0].size() / 2))
            << mode;
    }
}

TEST_F(CuttingPathSearch, ScanAndSpatialIndexGiveTheSamePathOnAHundredAirfoils)
{
    CQVKCurves parts;
    AddAirfoilLayout(parts, 100);
    const CreatedPath scan = CreateWith(parts, CPoint2D(-10, -10), 0.0, PathMode::Inline, InlineSearch::Scan);
    const CreatedPath index = CreateWith(parts, CPoint2D(-10, -10), 0.0, PathMode::Inline, InlineSearch::SpatialIndex);
    EXPECT_TRUE(scan.created);
    // Each airfoil: at least a lead-in, its contour and a lead-out.
    EXPECT_GE(scan.roles.size(), 300u);
    ExpectSamePath(scan, index, "100 airfoils");
}

TEST_F(CuttingPathSearch, ThousandsOfPathElementsAreSearchedAsTheWalkSearchesThem)
{
    // Squares on a grid of rows: the path grows by four elements a part, and
    // every junction is looked up among all of them. Where the walk through
    // every element is quick enough to be run beside it, the indexed search
    // gives its path to the last bit; on 1,600 parts (some 6,000 elements)
    // it gives a path that cuts every part.
    struct Case {
        int columns;
        int rows;
        bool compare;
    };
    for (const Case& c : {Case{10, 10, true}, Case{40, 40, false}}) {
        const std::string name = std::to_string(c.columns * c.rows) + " squares";
        CQVKCurves parts;
        for (int i = 0; i < c.columns; ++i)
            for (int j = 0; j < c.rows; ++j)
                AddRegion(parts, RectanglePoints(i * 9.0 + (j % 3), j * 8.0, 6.0 + (i % 2), 5.0));
        const CreatedPath index =
            CreateWith(parts, CPoint2D(-10, -10), 0.0, PathMode::Inline, InlineSearch::SpatialIndex);
        ASSERT_TRUE(index.created) << name;
        // Each part: at least a lead-in, its contour and a lead-out.
        EXPECT_GE(index.roles.size(), static_cast<std::size_t>(3 * c.columns * c.rows)) << name;
        if (c.compare)
            ExpectSamePath(CreateWith(parts, CPoint2D(-10, -10), 0.0, PathMode::Inline, InlineSearch::Scan), index,
                           name);
    }
}

TEST(CuttingPathInline, CreationWithNoBubblesGivesAnEmptyPath)
{
    CCuttingPath path;
    EXPECT_FALSE(path.CreatePath());
    EXPECT_EQ(path.GetPath().GetSize(), 0);
    EXPECT_EQ(path.GetBlockWidth(), -1.0);
}

TEST(CuttingPathInline, ACancelAtAnyProgressStepResetsTheEngine)
{
    CQVKCurves parts;
    AddSquare(parts, 0, 0, 10);
    AddSquare(parts, 30, 0, 10);
    AddRegion(parts, RectanglePoints(60, 0, 20, 20), {RectanglePoints(65, 5, 5, 5)});
    for (int mode : {0, 1, 2}) {
        for (int step = 1;; ++step) {
            CancellingPort port(step);
            IProgressPort* previous = SetProgressPort(&port);
            CCuttingPath path;
            path.SetMode(mode);
            path.SetSeed(5);
            const bool added = path.AddParts(parts, 1, 1);
            const bool created = added && path.CreatePath();
            SetProgressPort(previous);
            if (port.calls < step) {
                // Fewer steps than that: the run was whole.
                EXPECT_TRUE(created) << mode;
                break;
            }
            EXPECT_FALSE(created) << mode << " step " << step;
            EXPECT_EQ(path.GetBubbles().GetSize(), 0) << mode << " step " << step;
            EXPECT_EQ(path.GetPath().GetSize(), 0) << mode << " step " << step;
            EXPECT_EQ(path.GetInputs().GetSize(), 0) << mode << " step " << step;
        }
    }
}

TEST(CuttingBubbles, OverlappingContoursAreUnitedWithAMessage)
{
    CQVKCurves parts;
    AddSquare(parts, 0, 0, 10);
    AddSquare(parts, 9, 0, 10);
    CCuttingPath path;
    EXPECT_TRUE(path.AddParts(parts, 1, 1));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64873);
    ASSERT_EQ(path.GetBubbles().GetSize(), 1);
    EXPECT_NEAR(path.GetBubbles().GetAt(0)->m_contour->GetExtents().Width(), 19.0, 1e-6);
    EXPECT_TRUE(path.CreatePath());
}

TEST(CuttingPathInline, SettingsRoundTripAndDefaults)
{
    CCuttingPath fresh;
    EXPECT_EQ(fresh.GetMode(), 0);
    EXPECT_EQ(fresh.GetKerf(), 0.0);
    EXPECT_EQ(fresh.Options().connectionsType, 2);
    EXPECT_EQ(fresh.Options().minConnectDistance, 30.0);
    EXPECT_EQ(fresh.GetPath().GetSize(), 0);
    EXPECT_FALSE(fresh.EditSettings());

    IniFilePath store(TestHome() / "s.ini");
    store.IniWriteDouble("DialSimpleCut", "MoreOffsetAroundDesiredMM", 2.5);
    store.IniWriteInt("DialSimpleCut", "Modo", 2);
    CCuttingPath path;
    SetOption(path, &CuttingPathOptions::safeDistance, 1.0);
    path.ResetWorkingSafeDistance();
    path.ReadSettings(store, "DialSimpleCut");
    EXPECT_EQ(path.GetMode(), 2);
    EXPECT_EQ(path.Options().safeDistance, 2.5);
    EXPECT_EQ(path.GetWorkingSafeDistance(), 2.5);
    EXPECT_EQ(path.Options().safeUp, 10.0);
    SetOption(path, &CuttingPathOptions::fastSafeLeft, 0);
    path.WriteSettings(store, "Other");
    CCuttingPath back;
    back.ReadSettings(store, "Other");
    EXPECT_EQ(back.Options().fastSafeLeft, 0);
    EXPECT_EQ(back.GetMode(), 2);
    // EditSettings asks the host in modes 1 and 2 only.
    int asked = 0;
    back.SetEditSettingsHost([&](CCuttingPath&) {
        ++asked;
        return true;
    });
    EXPECT_TRUE(back.EditSettings());
    back.SetMode(0);
    EXPECT_FALSE(back.EditSettings());
    EXPECT_EQ(asked, 1);
}

TEST(CuttingPathInline, AGivenBlockHasNoMarginAndPlacesPartsAtTheOffset)
{
    CQVKCurves parts;
    AddSquare(parts, 0, 0, 10);
    CCuttingPath path;
    path.SetKerf(1.0);
    EXPECT_EQ(path.GetBlockMargin(), 3.0);
    path.SetPartsOffset(5, 7);
    path.SetFoamBlock(CRect2D(0, 50, 60, 0), 1);
    EXPECT_EQ(path.GetBlockMargin(), 0.0);
    ASSERT_TRUE(path.AddParts(parts, 0, 0));
    const CRect2D e = path.GetBubbles().GetAt(0)->m_contour->GetExtents();
    EXPECT_NEAR(e.left, 5.0, 1e-9);
    EXPECT_NEAR(e.bottom, 7.0, 1e-9);
    EXPECT_NEAR(path.GetBlock().left, 5.0, 1e-9);
    EXPECT_NEAR(path.GetBlock().top, 57.0, 1e-9);
}

TEST(CuttingPathInline, ASinglePathIsTakenAsItIsWithItsCornersAsDwellPoints)
{
    CQVKCurves parts;
    CCurve& open = *parts.AddNewCurve(nullptr);
    open.BeginPolyline(0, 0);
    open.AddPoint(10, 0);
    open.AddPoint(10, 10);
    open.AddPoint(20, 10);
    CCuttingPath path;
    path.SetSinglePath(open);
    ASSERT_EQ(path.GetPath().GetSize(), 1);
    EXPECT_EQ(path.GetPath().GetAt(0)->GetCutAttributes().role, -1);
    EXPECT_EQ(path.GetBubbles().GetSize(), 0);
    // The two bends; an open path has no corner at its ends.
    ASSERT_EQ(path.GetDwellPoints().GetSize(), 2);
    EXPECT_EQ(path.GetDwellPoints().GetAt(0)->x, 10.0);
    EXPECT_EQ(path.GetDwellPoints().GetAt(1)->y, 10.0);
}

TEST(CuttingPathInline, TheFoamBlockEntityIsARegionAroundTheBlock)
{
    CQVKCurves parts;
    AddSquare(parts, 0, 0, 10);
    CCuttingPath path;
    ASSERT_TRUE(path.AddParts(parts, 0, 0));
    ASSERT_TRUE(path.CreatePath());
    CCurve block(-1);
    ASSERT_TRUE(path.MakeFoamBlockEntity(block));
    EXPECT_EQ(block.GetKind(), CurveKind::Region);
    const CRect2D e = block.GetExtents();
    EXPECT_NEAR(e.left, 0.0, 1e-9);
    EXPECT_NEAR(e.bottom, 0.0, 1e-9);
    EXPECT_NEAR(e.right, 14.0, 1e-9);
    EXPECT_NEAR(e.top, 14.0, 1e-9);
    EXPECT_EQ(GetFillColor(block), 2);
    EXPECT_EQ(GetFillTransparency(block), 90);
}

TEST(CuttingPathInline, APartThatCannotBeReachedFailsTheCreationByName)
{
    struct Case {
        const char* name;
        int mode;
    };
    for (const Case& c : {Case{"inline", 0}, Case{"top down", 1}}) {
        TestReporter().messages.clear();
        CQVKCurves parts;
        AddSquare(parts, 0, 0, 10);
        AddRegion(parts, RectanglePoints(30, 0, 30, 30), {RectanglePoints(40, 10, 10, 10)});
        CCuttingPath path;
        path.SetMode(c.mode);
        path.SetSeed(1);
        ASSERT_TRUE(path.AddParts(parts, 1, 0)) << c.name;
        ASSERT_EQ(path.GetBubbles().GetSize(), 3) << c.name;
        // The island offers no start point.
        path.GetBubbles().GetAt(2)->m_candidates.RemoveAll();
        EXPECT_FALSE(path.CreatePath()) << c.name;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << c.name;
        EXPECT_EQ(TestReporter().messages[0].id, 64990) << c.name;
        EXPECT_NE(TestReporter().messages[0].text.find("1-1"), std::string::npos) << c.name;
        EXPECT_EQ(path.UncutBubbleNames(), std::vector<std::string>{"1-1"}) << c.name;
    }
}

TEST(CuttingPathInline, AJunctionThatCannotBeMadeIsNotTriedAgain)
{
    // A bubble whose contour is open (a part collapsed to a line, cut from
    // one end to the other): the path does not go on from its far end, where
    // the next junction meets it, and no element starts there to be split;
    // the step goes in after the contour. A bubble whose contour is no
    // polyline cannot be started at a point: such a step cannot be made, and
    // the nearest pair stays the same unless its free candidate is taken
    // away. The search must end, leave the path as the steps that were made
    // left it and name what it could not reach.
    enum class Broken { OpenLine, Circle };
    struct Case {
        const char* name;
        Broken broken;
        CPoint2D home;
        std::vector<std::string> uncut;
        int elements;
    };
    const Case cases[] = {
        // Lead-in, line, lead-in, square, lead-out, lead-out.
        {"an open contour nearest home", Broken::OpenLine, {30, 0}, {}, 6},
        {"a circle nearest home", Broken::Circle, {30, 0}, {"0-0", "1-0"}, 0},
        {"a circle beyond the square", Broken::Circle, {10, 200}, {"1-0"}, 3},
    };
    for (const Case& c : cases) {
        CreatedPath made[2];
        for (const InlineSearch search : {InlineSearch::Scan, InlineSearch::SpatialIndex}) {
            CQVKCurves parts;
            AddSquare(parts, 10, 100, 10);
            AddSquare(parts, 0, 20, 8);
            CCuttingPath path;
            path.SetSeed(1);
            path.SetKerf(0);
            path.SetHomePoint(c.home);
            path.SetInlineSearch(search);
            ASSERT_TRUE(path.AddParts(parts, 1, 0)) << c.name;
            ASSERT_EQ(path.GetBubbles().GetSize(), 2) << c.name;
            CCuttingBubble& broken = *path.GetBubbles().GetAt(1);
            if (c.broken == Broken::OpenLine) {
                broken.m_contour->BeginPolyline(0, 60);
                broken.m_contour->AddPoint(0, 20);
            } else {
                broken.m_contour->MakeCircle(5, 25, 5);
            }
            broken.CollectCandidatePoints(0.01);
            int candidates = 0;
            for (int b = 0; b < 2; ++b)
                candidates += path.GetBubbles().GetAt(b)->m_candidates.GetSize();
            // Far more steps than a step a candidate and a bubble: the search runs on.
            CancellingPort port(10 * candidates + 100);
            IProgressPort* previous = SetProgressPort(&port);
            TestReporter().messages.clear();
            const bool created = path.CreatePath();
            SetProgressPort(previous);
            const std::string name = std::string(c.name) + (search == InlineSearch::Scan ? ", scan" : ", index");
            // Two steps to start, then one a bubble cut or a candidate taken away.
            ASSERT_LE(port.calls, 2 + 2 + candidates) << name;
            EXPECT_EQ(created, c.uncut.empty()) << name;
            EXPECT_EQ(path.UncutBubbleNames(), c.uncut) << name;
            EXPECT_EQ(path.GetPath().GetSize(), c.elements) << name;
            if (c.broken == Broken::OpenLine) {
                // The square's junction is the line's far end, where the line stops.
                ExpectRoles(Roles(path.GetPath()), {-1, 0, -1, 0, -2, -2}, name);
                EXPECT_LT(PointDistance(End(path.GetPath(), 1), CPoint2D(0, 60)), 1e-9) << name;
                EXPECT_LT(PointDistance(Start(path.GetPath(), 2), CPoint2D(0, 60)), 1e-9) << name;
                EXPECT_LT(PointDistance(End(path.GetPath(), 4), CPoint2D(0, 60)), 1e-9) << name;
            } else {
                ExpectContinuous(path.GetPath(), name);
            }
            CreatedPath& out = made[search == InlineSearch::Scan ? 0 : 1];
            out.created = created;
            for (int i = 0; i < path.GetPath().GetSize(); ++i) {
                CPointList v;
                path.GetPath().GetAt(i)->GetVertices(v);
                for (const auto& point : v)
                    out.vertices.emplace_back(point->x, point->y);
                out.roles.push_back(path.GetPath().GetAt(i)->GetCutAttributes().role);
            }
        }
        ExpectSamePath(made[0], made[1], c.name);
    }
}
