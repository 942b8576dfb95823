// The nesting's grown outlines made on several threads at once. Each worker
// holds the path library's and the model's tolerances of the thread that set
// it to work while that thread changes its own: the outlines equal those made
// one after the other. The nesting's own workers place a kit as its one
// thread does.

#include "cam/hotwire/CNesting.h"
#include "core/geometry/CPointList.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

CPointList Points(std::initializer_list<std::pair<double, double>> points)
{
    CPointList out;
    for (auto [x, y] : points)
        out.AddPoint(x, y);
    return out;
}

// Rectangles with a slightly bent side (whether its middle vertex stays
// depends on the length tolerance), L shapes, frames with a hole.
std::vector<std::unique_ptr<CQVKCurves>> Kit(int count)
{
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> size(8, 40);
    std::vector<std::unique_ptr<CQVKCurves>> kit;
    for (int k = 0; k < count; ++k) {
        auto part = std::make_unique<CQVKCurves>();
        const double a = size(random), b = size(random);
        CCurve& e = *part->AddNewCurve(nullptr);
        switch (k % 3) {
        case 0:
            MakeRegionFromPoints(e, Points({{0, 0}, {a / 2, 0.01}, {a, 0}, {a, b}, {0, b}, {0, 0}}), false, false,
                                 false);
            break;
        case 1:
            MakeRegionFromPoints(e, Points({{0, 0}, {a, 0}, {a, b / 3}, {a / 3, b / 3}, {a / 3, b}, {0, b}, {0, 0}}),
                                 false, false, false);
            break;
        default: {
            MakeRegionFromPoints(e, Points({{0, 0}, {a, 0}, {a, b}, {0, b}, {0, 0}}), false, false, false);
            const CPointList h = Points(
                {{a / 4, b / 4}, {3 * a / 4, b / 4}, {3 * a / 4, 3 * b / 4}, {a / 4, 3 * b / 4}, {a / 4, b / 4}});
            CCurve island(-1);
            island.BeginPolyline(h.GetAt(0)->x, h.GetAt(0)->y);
            for (int i = 1; i < h.GetSize(); ++i)
                island.AddPoint(h.GetAt(i)->x, h.GetAt(i)->y);
            AddIsland(e, island, false, false, false);
        }
        }
        kit.push_back(std::move(part));
    }
    return kit;
}

void AppendVertices(CCurve& c, std::vector<double>& out)
{
    CPointList points;
    c.GetVertices(points, c.GetPath(1));
    for (int i = 0; i < points.GetSize(); ++i)
        out.insert(out.end(), {points.GetAt(i)->x, points.GetAt(i)->y});
    out.push_back(-1.0);
}

// The vertices of the part's grown regions, outlines and their islands.
std::vector<double> Grown(CQVKCurves& part, double distance)
{
    CQVKCurves grown;
    for (int i = 0; i < part.GetSize(); ++i)
        part.GetAt(i)->OffsetRegion(grown, distance);
    std::vector<double> out;
    for (int i = 0; i < grown.GetSize(); ++i) {
        CCurve& region = *grown.GetAt(i);
        AppendVertices(region, out);
        for (int k = 0; k < GetIslandCount(region); ++k)
            if (CCurve* island = GetIsland(region, k))
                AppendVertices(*island, out);
    }
    return out;
}

// Puts the process-wide tolerances back.
class KeepTolerances {
public:
    KeepTolerances() : m_length(LengthTolerance) {}
    ~KeepTolerances() { LengthTolerance = m_length; }
    KeepTolerances(const KeepTolerances&) = delete;
    KeepTolerances& operator=(const KeepTolerances&) = delete;

private:
    PathToleranceScope m_path;
    double m_length;
};

TEST(GrownOutlineThreads, WorkersKeepTheTolerancesTheyWereGiven)
{
    KeepTolerances keep;
    path_tol_startup();
    LengthTolerance = 0.001;
    constexpr int kThreads = 4;
    constexpr int kParts = 24;
    constexpr double kGrowth = 2.5;
    auto reference = Kit(kParts);
    std::vector<std::vector<double>> expected;
    for (auto& part : reference)
        expected.push_back(Grown(*part, kGrowth));

    const PathTolerances path = *g_path_tol_active;
    const double length = ThreadLengthToleranceValue();
    std::vector<std::vector<std::unique_ptr<CQVKCurves>>> kits;
    for (int t = 0; t < kThreads; ++t)
        kits.push_back(Kit(kParts));
    std::vector<std::vector<std::vector<double>>> made(kThreads);
    std::atomic<int> running{kThreads};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            PathThreadTolerances ownPath(path);
            ThreadLengthTolerance ownLength(length);
            for (auto& part : kits[static_cast<std::size_t>(t)])
                made[static_cast<std::size_t>(t)].push_back(Grown(*part, kGrowth));
            running.fetch_sub(1);
        });
    // Meanwhile the thread that set them to work opens drawings of its own.
    for (int round = 0; running.load() > 0; ++round) {
        LengthTolerance = round % 2 ? 0.5 : 0.001;
        path_tol_set(round % 2 ? 1e-4 : 1e-8);
    }
    for (auto& w : workers)
        w.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kParts; ++k)
            EXPECT_EQ(made[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)],
                      expected[static_cast<std::size_t>(k)])
                << "thread " << t << ", part " << k;
    // The bent side's middle vertex stays at this length tolerance: the
    // workers read theirs, not the one set last.
    EXPECT_NE(expected[0], [&] {
        ThreadLengthTolerance coarse(0.5);
        return Grown(*reference[0], kGrowth);
    }());
}

TEST(GrownOutlineThreads, NestingWorkersPlaceAsOneThread)
{
    KeepTolerances keep;
    path_tol_startup();
    auto kit = Kit(45);
    const auto nest = [&kit](int threads) {
        CNesting n(4, 150, 100);
        n.rotation90 = true;
        n.threads = threads;
        for (std::size_t k = 0; k < kit.size(); ++k)
            EXPECT_TRUE(n.AddPart(*kit[k], 0, 1, k % 4 == 0 ? 2 : 1, "P" + std::to_string(k)));
        n.Run();
        std::vector<double> places;
        for (const auto& p : n.Parts())
            places.insert(places.end(), {double(p->blockNumber), p->rotationAngle, p->position.x, p->position.y});
        return places;
    };
    const std::vector<double> one = nest(1);
    EXPECT_EQ(nest(4), one);
}

}  // namespace
