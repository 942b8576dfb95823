// Part extraction of 20,000 loose pieces: the lines and arcs of 1,000
// rounded slots, shuffled, every second one running backwards. The peer is
// shapely's polygonize of the same pieces, timed by a Python script in the
// same run; the counters give its best time and our time over it.

#include <benchmark/benchmark.h>

#include "core/geometry/path/base/PathObj.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/parts/PartExtraction.h"
#include "platform/base/Reporter.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSlots = 1000;
constexpr int kColumns = 40;
constexpr int kLinesPerSide = 8;
constexpr double kSide = 8.0;
constexpr double kRadius = 2.0;
constexpr double kSpacing = 16.0;
// Chord tolerance of the arcs handed to the peer.
constexpr double kPeerChord = 1e-3;

// One loose piece: a line or a half-circle end of a slot, either way round.
struct Piece {
    bool arc = false;
    CPoint2D a, b;       // line ends
    CPoint2D centre;     // arc
    double start = 0.0;  // arc start angle
    double sweep = 0.0;  // signed
};

std::vector<Piece> MakePieces()
{
    std::vector<Piece> all;
    const double step = kSide / kLinesPerSide;
    for (int s = 0; s < kSlots; ++s) {
        const double x = (s % kColumns) * kSpacing, y = (s / kColumns) * kSpacing;
        for (int i = 0; i < kLinesPerSide; ++i) {
            all.push_back({false, CPoint2D(x + i * step, y), CPoint2D(x + (i + 1) * step, y), {}, 0, 0});
            all.push_back({false,
                           CPoint2D(x + kSide - i * step, y + 2 * kRadius),
                           CPoint2D(x + kSide - (i + 1) * step, y + 2 * kRadius),
                           {},
                           0,
                           0});
        }
        // Each end in two quarters: 20 pieces a slot.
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

const CQVKCurves& Source()
{
    static CQVKCurves source;
    static const bool made = [] {
        for (const Piece& p : MakePieces()) {
            CCurve* c = source.AddNewCurve(nullptr);
            if (!p.arc) {
                c->MakeSegment(p.a, p.b, CurveKind::Line);
                continue;
            }
            c->BeginPolyline(p.centre.x + kRadius * std::cos(p.start), p.centre.y + kRadius * std::sin(p.start));
            c->AddArc(p.centre.x, p.centre.y, kRadius, p.start, p.sweep, p.sweep > 0 ? 1 : -1, false);
        }
        return true;
    }();
    (void)made;
    return source;
}

std::string Run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

double PeerSeconds()
{
    static const double seconds = [] {
        const auto file =
            std::filesystem::temp_directory_path() / ("ombrix_part_extraction_" + std::to_string(getpid()) + ".txt");
        {
            std::ofstream out(file);
            CQVKCurves& source = const_cast<CQVKCurves&>(Source());
            for (int i = 0; i < source.GetSize(); ++i) {
                PathObjPtr flat(PathToPolylinePath(source.GetAt(i)->GetPath(0), kPeerChord));
                for (const PathVertex& v : PolylineVertexList(flat.get()))
                    out << v.x << ' ' << v.y << ' ';
                out << '\n';
            }
        }
        const std::string script = std::string(OMBRIX_SOURCE_DIR) + "/bench/core/model/bench_part_extraction.py";
        const double s = std::atof(Run("/usr/bin/python3 '" + script + "' '" + file.string() + "' 3").c_str());
        std::filesystem::remove(file);
        return s;
    }();
    return seconds;
}

// Questions are answered no and messages dropped, as a user who is away.
class SilentReporter final : public IReporter {
public:
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return false; }
};

void BM_ExtractParts(benchmark::State& state)
{
    SilentReporter silent;
    IReporter* previous = SetReporter(&silent);
    double total = 0.0;
    long long rounds = 0;
    for (auto _ : state) {
        CQVKCurves out;
        const auto t0 = std::chrono::steady_clock::now();
        const_cast<CQVKCurves&>(Source()).ExtractParts(out, false, kDefaultPartTolerance, false, false);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++rounds;
        if (out.GetSize() != kSlots)
            state.SkipWithError(("wrong part count " + std::to_string(out.GetSize())).c_str());
    }
    SetReporter(previous);
    const double peer = PeerSeconds();
    state.counters["shapely_seconds"] = peer;
    state.counters["ratio"] = peer > 0 && rounds > 0 ? total / rounds / peer : 0.0;
}
BENCHMARK(BM_ExtractParts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
