// Joining and assembling 20,000 loose pieces (lines and arcs of 1,000
// rounded parts, shuffled, half of them reversed) into closed contours,
// beside shapely's polygonize of the same pieces, timed in Python in the
// same run. Counters: shapely_seconds (best of three) and ratio (ours over
// shapely's).

#include <benchmark/benchmark.h>

#include "BenchProcess.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/ContourPieces.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/parts/PartRunState.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {
// Each part gives 2 x 8 lines and 2 x 2 arcs, 20 pieces, so 1,000 parts make the 20,000 loose
// pieces.
constexpr int kParts = 1000;
constexpr int kPiecesPerSide = 8;
constexpr int kArcsPerEnd = 2;
constexpr int kRow = 40;
constexpr double kLength = 8.0;
constexpr double kRadius = 2.0;
// A part reaches from ox - 2 to ox + 10 and from oy to oy + 4, so this pitch leaves gaps of 4
// across and 12 up. Parts that came within joining distance of each other could merge and upset
// the expected count of kParts.
constexpr double kPitch = 16.0;
constexpr double kPi = std::numbers::pi;

// Each part: a stadium of 8 lines along the bottom, two quarter arcs round
// the right end, 8 lines along the top and two quarter arcs round the left.
const CQVKCurves& Pieces()
{
    static CQVKCurves pieces;
    // The initialiser of this static runs once, on the first call; later calls return the same
    // filled collection.
    static const bool filled = [] {
        std::vector<std::unique_ptr<CCurve>> all;
        for (int p = 0; p < kParts; ++p) {
            const double ox = (p % kRow) * kPitch, oy = (p / kRow) * kPitch;
            const double step = kLength / kPiecesPerSide;
            for (int i = 0; i < kPiecesPerSide; ++i) {
                auto c = std::make_unique<CCurve>(-1);
                c->MakeSegment(CPoint2D(ox + i * step, oy), CPoint2D(ox + (i + 1) * step, oy), CurveKind::Line);
                all.push_back(std::move(c));
                auto d = std::make_unique<CCurve>(-1);
                // The top runs from right to left, so that before the shuffle the outline goes
                // round one way: i = 0 goes from ox + 8 to ox + 7 at height oy + 4.
                d->MakeSegment(CPoint2D(ox + kLength - i * step, oy + 2 * kRadius),
                               CPoint2D(ox + kLength - (i + 1) * step, oy + 2 * kRadius), CurveKind::Line);
                all.push_back(std::move(d));
            }
            for (int k = 0; k < kArcsPerEnd; ++k) {
                // Half a turn over two arcs gives 90 degrees each: the right end starts at -90 and
                // 0 degrees, the left end at 90 and 180.
                const double sweep = kPi / kArcsPerEnd;
                auto r = std::make_unique<CCurve>(-1);
                r->SetArcPathFwd(ox + kLength, oy + kRadius, kRadius, -kPi / 2 + k * sweep, sweep, 1);
                r->kind = CurveKind::Arc;
                all.push_back(std::move(r));
                auto l = std::make_unique<CCurve>(-1);
                l->SetArcPathFwd(ox, oy + kRadius, kRadius, kPi / 2 + k * sweep, sweep, 1);
                l->kind = CurveKind::Arc;
                all.push_back(std::move(l));
            }
        }
        // The fixed seed keeps the order the same from run to run, so timings stay comparable.
        std::mt19937 rng(12345);
        std::shuffle(all.begin(), all.end(), rng);
        for (std::size_t i = 0; i < all.size(); ++i) {
            // The choice goes by position after the shuffle, so lines and arcs alike are reversed
            // and a joint may bring two starts or two ends together.
            if (i % 2 == 1) {
                MakePolylinePiece(*all[i]);
                Reverse(*all[i]);
            }
            // The originals die with the vector when this lambda returns, so the collection must
            // not depend on them afterwards.
            pieces.InsertCurveCopy(all[i].get(), nullptr, -998);
        }
        return true;
    }();
    (void)filled;
    return pieces;
}

double ShapelySeconds()
{
    // Kept after the first call, because the benchmarks ask again on each run and the Python
    // process is slow to repeat.
    static const double seconds = [] {
        const auto file =
            std::filesystem::temp_directory_path() / ("ombrix_bench_" + std::to_string(getpid()) + "_pieces.txt");
        {
            // The inner block closes the stream, so the whole file is on disk before Python opens
            // it.
            std::ofstream out(file);
            CQVKCurves& pieces = const_cast<CQVKCurves&>(Pieces());
            for (int i = 0; i < pieces.GetSize(); ++i) {
                CCurve* c = pieces.GetAt(i);
                // Shapely knows only straight edges, so arcs go out as vertex lists, one piece per
                // line after a P.
                PathObjPtr poly(PathToPolylinePath(c->GetPath(0), 1e-3));
                out << "P";
                for (const PathVertex& v : PolylineVertexList(poly.get()))
                    out << ' ' << v.x << ' ' << v.y;
                out << '\n';
            }
        }
        const std::string script = std::string(OMBRIX_SOURCE_DIR) + "/bench/core/model/bench_contour_assembly.py";
        // Output that does not start with a number makes atof return 0, which Measure then reports
        // as a ratio of 0.
        const double s = std::atof(RunForOutput("/usr/bin/python3 '" + script + "' '" + file.string() + "' 3").c_str());
        std::filesystem::remove(file);
        return s;
    }();
    return seconds;
}

// Runs fn once per iteration and checks the contour count it returns. It keeps its own clock
// beside the library's, because the ratio needs the mean seconds inside this function.
template <class Fn>
void Measure(benchmark::State& state, Fn&& fn, int expected)
{
    double total = 0;
    long long rounds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int got = fn();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++rounds;
        if (got != expected)
            state.SkipWithError(("wrong contour count " + std::to_string(got)).c_str());
    }
    // Asked for after the loop, so the peer's run never falls into our measured time.
    const double peer = ShapelySeconds();
    state.counters["shapely_seconds"] = peer;
    // Mean seconds per round over the peer's: 30 rounds taking 1.5 s give 0.05 s, and against a
    // peer of 0.5 s the ratio is 0.1.
    state.counters["ratio"] = peer > 0 && rounds > 0 ? total / rounds / peer : 0.0;
}

void BM_JoinCurves(benchmark::State& state)
{
    Measure(
        state,
        [] {
            // Joining changes the collection it is called on, so each round starts from a new
            // copy, and the copying counts in the time.
            CQVKCurves work;
            work.CopyFrom(Pieces());
            work.JoinCurves(0.001, false);
            return work.GetSize();
        },
        kParts);
}
BENCHMARK(BM_JoinCurves)->Unit(benchmark::kMillisecond);

void BM_AssembleContours(benchmark::State& state)
{
    Measure(
        state,
        [] {
            ResetPartRunState();
            CQVKCurves out;
            // The result goes to a separate collection, so the shared pieces are passed without a
            // copy; the cast is needed because Pieces() hands them out as const.
            const_cast<CQVKCurves&>(Pieces()).AssembleContours(out, 0.1, false);
            return out.GetSize();
        },
        kParts);
}
BENCHMARK(BM_AssembleContours)->Unit(benchmark::kMillisecond);

// One long outline of n shuffled chords of a circle: the pieces join into a
// single chain piece by piece, which should take time near n, not n squared.
void BM_AssembleOneLongChain(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::mt19937 rng(5);
    std::shuffle(order.begin(), order.end(), rng);
    CQVKCurves source;
    for (const int k : order) {
        // Neighbouring chords compute their shared angle by the same expression and so meet
        // exactly. Only the last chord, ending at 2 pi instead of 0, meets the first to within
        // rounding.
        const double a0 = 2 * kPi * k / n, a1 = 2 * kPi * (k + 1) / n;
        source.AddNewCurve(nullptr)->MakeSegment(CPoint2D(100 * std::cos(a0), 100 * std::sin(a0)),
                                                 CPoint2D(100 * std::cos(a1), 100 * std::sin(a1)), CurveKind::Line);
    }
    int contours = 0;
    for (auto _ : state) {
        ResetPartRunState();
        CQVKCurves out;
        source.AssembleContours(out, 0.05, false);
        contours = out.GetSize();
    }
    if (contours != 1)
        state.SkipWithError(("wrong contour count " + std::to_string(contours)).c_str());
    state.SetComplexityN(n);
}
// Range takes both limits and the powers of two between them: 2500, 4096, 8192, 16384 and 20000.
// Complexity fits a growth curve to these times, using the n set above.
BENCHMARK(BM_AssembleOneLongChain)->RangeMultiplier(2)->Range(2500, 20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
