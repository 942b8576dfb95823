// Part extraction of loose pieces beside shapely in the same run. Two
// inputs: the lines and arcs of rounded slots (20 pieces a slot), shuffled,
// every second one running backwards, at 1,000, 5,000 and 20,000 pieces; and
// one ring of 20,000 pieces listed from its last piece to its first, so that
// every join lands on the start of the chain built so far. The peers are
// shapely's polygonize(unary_union(pieces)), the same job (the pieces noded
// against each other, then the faces), and plain polygonize, which takes the
// pieces as noded already; a Python script times both on the same pieces
// (written with every digit) and reports how many polygons each found. Both
// our count and the peers' must be the number of slots (one for the ring).
// The length tolerance is set as opening the drawing sets it, from the
// drawing's precision (kDrawingPrecision).
// Counters: our best time of three, the peers' best of three, and the ratios.

#include <benchmark/benchmark.h>

#include "BenchProcess.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/parts/PartExtraction.h"
#include "platform/base/Reporter.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kPiecesPerSlot = 20;
constexpr int kColumns = 40;
constexpr int kLinesPerSide = 8;
constexpr double kSide = 8.0;
constexpr double kRadius = 2.0;
constexpr double kSpacing = 16.0;
constexpr double kRingRadius = 1000.0;
// Chord tolerance of the arcs handed to the peers.
constexpr double kPeerChord = 1e-3;
// The precision of the drawing the pieces come from: a drawing in
// millimetres kept to the micrometre.
constexpr double kDrawingPrecision = 0.001;
constexpr int kRounds = 3;

enum class Layout { Slots, Ring };

// One loose piece: a line or an arc, either way round.
struct Piece {
    bool arc = false;
    CPoint2D a, b;       // line ends
    CPoint2D centre;     // arc
    double start = 0.0;  // arc start angle
    double sweep = 0.0;  // signed
};

std::vector<Piece> SlotPieces(int slots)
{
    std::vector<Piece> all;
    const double step = kSide / kLinesPerSide;
    for (int s = 0; s < slots; ++s) {
        // Away from the axes: there the arcs' ends would be off the lines' by
        // the rounding of cos(pi / 2), which the peers do not forgive.
        const double x = (1 + s % kColumns) * kSpacing, y = (1 + s / kColumns) * kSpacing;
        for (int i = 0; i < kLinesPerSide; ++i) {
            all.push_back({false, CPoint2D(x + i * step, y), CPoint2D(x + (i + 1) * step, y), {}, 0, 0});
            all.push_back({false,
                           CPoint2D(x + kSide - i * step, y + 2 * kRadius),
                           CPoint2D(x + kSide - (i + 1) * step, y + 2 * kRadius),
                           {},
                           0,
                           0});
        }
        // Each end in two quarters.
        for (int k = 0; k < 2; ++k) {
            const double quarter = std::numbers::pi / 2;
            all.push_back({true, {}, {}, CPoint2D(x + kSide, y + kRadius), -quarter + k * quarter, quarter});
            all.push_back({true, {}, {}, CPoint2D(x, y + kRadius), quarter + k * quarter, quarter});
        }
    }
    std::mt19937 rng(20231214);
    std::shuffle(all.begin(), all.end(), rng);
    for (std::size_t i = 1; i < all.size(); i += 2) {
        Piece& p = all[i];
        if (p.arc) {
            p.start += p.sweep;
            p.sweep = -p.sweep;
        } else {
            std::swap(p.a, p.b);
        }
    }
    return all;
}

// A ring of n chords, the last listed first.
std::vector<Piece> RingPieces(int n)
{
    std::vector<Piece> all;
    const double step = 2 * std::numbers::pi / n;
    const auto at = [step](int k) {
        return CPoint2D(kRingRadius * std::cos(k * step), kRingRadius * std::sin(k * step));
    };
    for (int k = n - 1; k >= 0; --k)
        all.push_back({false, at(k), at(k + 1 == n ? 0 : k + 1), {}, 0, 0});
    return all;
}

struct Input {
    std::unique_ptr<CQVKCurves> source;
    int parts = 0;
    // The peers' best seconds and polygon counts.
    double unionSeconds = 0.0, plainSeconds = 0.0;
    int unionCount = 0, plainCount = 0;
};

void TimePeers(Input& in)
{
    const auto file =
        std::filesystem::temp_directory_path() / ("ombrix_part_extraction_" + std::to_string(getpid()) + ".txt");
    {
        std::ofstream out(file);
        // Every digit: pieces that meet must meet in the peers' input too.
        out.precision(std::numeric_limits<double>::max_digits10);
        for (int i = 0; i < in.source->GetSize(); ++i) {
            CCurve& piece = *in.source->GetAt(i);
            PathObjPtr flat(PathToPolylinePath(piece.GetPath(0), kPeerChord));
            std::vector<PathVertex> run = PolylineVertexList(flat.get());
            // The ends as the piece has them, where its neighbours end too.
            CPoint2D s, e;
            if (run.size() >= 2 && piece.GetEndPoint(0, s) && piece.GetEndPoint(1, e)) {
                run.front().x = s.x;
                run.front().y = s.y;
                run.back().x = e.x;
                run.back().y = e.y;
            }
            for (const PathVertex& v : run)
                out << v.x << ' ' << v.y << ' ';
            out << '\n';
        }
    }
    const std::string script = std::string(OMBRIX_SOURCE_DIR) + "/bench/core/model/bench_part_extraction.py";
    std::istringstream answer(
        RunForOutput("/usr/bin/python3 '" + script + "' '" + file.string() + "' " + std::to_string(kRounds)));
    answer >> in.unionSeconds >> in.unionCount >> in.plainSeconds >> in.plainCount;
    std::filesystem::remove(file);
}

Input& TheInput(Layout layout, int pieces)
{
    static std::map<std::pair<Layout, int>, Input> inputs;
    Input& in = inputs[{layout, pieces}];
    if (in.source)
        return in;
    in.source = std::make_unique<CQVKCurves>();
    const bool slots = layout == Layout::Slots;
    in.parts = slots ? pieces / kPiecesPerSlot : 1;
    for (const Piece& p : slots ? SlotPieces(in.parts) : RingPieces(pieces)) {
        CCurve* c = in.source->AddNewCurve(nullptr);
        if (!p.arc) {
            c->MakeSegment(p.a, p.b, CurveKind::Line);
            continue;
        }
        c->BeginPolyline(p.centre.x + kRadius * std::cos(p.start), p.centre.y + kRadius * std::sin(p.start));
        c->AddArc(p.centre.x, p.centre.y, kRadius, p.start, p.sweep, p.sweep > 0 ? 1 : -1, false);
    }
    TimePeers(in);
    return in;
}

// Questions are answered no and messages dropped, as a user who is away.
class SilentReporter final : public IReporter {
public:
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return false; }
};

void ExtractParts(benchmark::State& state, Layout layout)
{
    const int pieces = static_cast<int>(state.range(0));
    Input& in = TheInput(layout, pieces);
    SilentReporter silent;
    IReporter* previous = SetReporter(&silent);
    const double savedTolerance = LengthTolerance;
    CCadDrawing drawing;
    drawing.precision.m_precision = kDrawingPrecision;
    drawing.ApplyLengthTolerance();
    double best = 0.0;
    int found = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            CQVKCurves out;
            const auto t0 = std::chrono::steady_clock::now();
            in.source->ExtractParts(out, false, kDefaultPartTolerance, false, false);
            const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            best = round == 0 ? spent : std::min(best, spent);
            found = out.GetSize();
        }
        state.SetIterationTime(best);
    }
    LengthTolerance = savedTolerance;
    SetReporter(previous);
    state.counters["pieces"] = pieces;
    state.counters["parts"] = found;
    state.counters["union_seconds"] = in.unionSeconds;
    state.counters["plain_seconds"] = in.plainSeconds;
    state.counters["ratio_union"] = in.unionSeconds > 0 ? best / in.unionSeconds : 0.0;
    state.counters["ratio_plain"] = in.plainSeconds > 0 ? best / in.plainSeconds : 0.0;
    if (found != in.parts)
        state.SkipWithError(("we found " + std::to_string(found) + " parts of " + std::to_string(in.parts)).c_str());
    else if (in.unionCount != in.parts || in.plainCount != in.parts)
        state.SkipWithError(("the peers found " + std::to_string(in.unionCount) + " and " +
                             std::to_string(in.plainCount) + " parts of " + std::to_string(in.parts))
                                .c_str());
}

void BM_ExtractPartsOfSlots(benchmark::State& state)
{
    ExtractParts(state, Layout::Slots);
}
BENCHMARK(BM_ExtractPartsOfSlots)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

void BM_ExtractPartsOfOneRing(benchmark::State& state)
{
    ExtractParts(state, Layout::Ring);
}
BENCHMARK(BM_ExtractPartsOfOneRing)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
