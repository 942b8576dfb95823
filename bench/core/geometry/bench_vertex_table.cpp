// Welding the corners of triangle soups into unique vertices: the blocked table
// against the same rule on one plain sorted array.

#include "core/geometry/3d/C3DVertexTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

enum StreamKind { kOrdered = 0, kNoisy = 1, kShuffled = 2 };

// The corners of a wavy grid mesh of about `triangles` triangles, three per
// triangle, as an STL file delivers them: in grid order; with each corner rounded
// on its own, as from single-precision facets; or with the triangles in random
// order, as after a mesh operation.
std::vector<C3DPoint> GridMeshCorners(int64_t triangles, int64_t kind)
{
    const double noise = kind == kNoisy ? 1e-7 : 0.0;
    const int n = static_cast<int>(std::sqrt(static_cast<double>(triangles) / 2.0)) + 1;
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    auto vertex = [&](int i, int j) {
        const double x = i * 0.37;
        const double y = j * 0.29;
        C3DPoint p(x, y, std::sin(x * 0.1) * std::cos(y * 0.13) * 20.0);
        if (noise > 0) {
            p.x += jitter(rng);
            p.y += jitter(rng);
            p.z += jitter(rng);
        }
        return p;
    };
    std::vector<C3DPoint> corners;
    corners.reserve(static_cast<std::size_t>(n) * n * 6);
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j + 1 < n; ++j) {
            for (const auto& [a, b] :
                 {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 0}, std::pair{1, 1}, std::pair{0, 1}})
                corners.push_back(vertex(i + a, j + b));
        }
    }
    if (kind == kShuffled) {
        const std::size_t count = corners.size() / 3;
        for (std::size_t t = count; t > 1; --t) {
            const std::size_t other = std::uniform_int_distribution<std::size_t>(0, t - 1)(rng);
            for (std::size_t k = 0; k < 3; ++k)
                std::swap(corners[(t - 1) * 3 + k], corners[other * 3 + k]);
        }
    }
    return corners;
}

// The rule on a single sorted pointer array, one record and one neighbour list
// allocated per entry: bisection, then an insertion that moves every later entry.
class PlainSortedTable {
public:
    void Add(C3DVertexRecord& record)
    {
        const C3DPoint& key = record.position;
        int32_t lo = 0;
        int32_t hi = static_cast<int32_t>(m_entries.size()) - 1;
        int32_t mid = hi / 2;
        int32_t last = mid;
        int32_t c = -1;
        while (hi >= lo) {
            c = C3DVertexTable::CompareKeys(key, m_entries[mid]->record.position);
            last = mid;
            if (c == 0)
                return;
            if (c < 0)
                hi = mid - 1;
            else
                lo = mid + 1;
            mid = (lo + hi) / 2;
        }
        auto entry = std::make_unique<Entry>();
        record.neighbours = &entry->neighbours;
        entry->record = record;
        m_entries.insert(m_entries.begin() + (c > 0 ? last + 1 : last), std::move(entry));
    }
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        C3DVertexRecord record;
        std::vector<uint32_t> neighbours;
    };
    std::vector<std::unique_ptr<Entry>> m_entries;
};

void BM_VertexTableWeld(benchmark::State& state)
{
    const std::vector<C3DPoint> corners = GridMeshCorners(state.range(0), state.range(1));
    int32_t unique = 0;
    for (auto _ : state) {
        C3DVertexTable table;
        for (const C3DPoint& p : corners) {
            C3DVertexRecord record;
            record.position = p;
            table.AddUnique(record);
        }
        unique = table.GetSize();
        benchmark::DoNotOptimize(unique);
    }
    state.counters["corners"] = static_cast<double>(corners.size());
    state.counters["unique"] = unique;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * corners.size()));
}

void BM_PlainSortedArrayWeld(benchmark::State& state)
{
    const std::vector<C3DPoint> corners = GridMeshCorners(state.range(0), state.range(1));
    std::size_t unique = 0;
    for (auto _ : state) {
        PlainSortedTable table;
        for (const C3DPoint& p : corners) {
            C3DVertexRecord record;
            record.position = p;
            table.Add(record);
        }
        unique = table.size();
        benchmark::DoNotOptimize(unique);
    }
    state.counters["corners"] = static_cast<double>(corners.size());
    state.counters["unique"] = static_cast<double>(unique);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * corners.size()));
}

void BM_VertexTableFind(benchmark::State& state)
{
    const std::vector<C3DPoint> corners = GridMeshCorners(state.range(0), kOrdered);
    C3DVertexTable table;
    for (const C3DPoint& p : corners) {
        C3DVertexRecord record;
        record.position = p;
        table.AddUnique(record);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        bool found = false;
        benchmark::DoNotOptimize(table.Find(corners[i], found));
        i = (i + 7919) % corners.size();
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Arguments: triangles, stream kind (0 ordered, 1 noisy, 2 shuffled).
BENCHMARK(BM_VertexTableWeld)
    ->Args({10'000, kOrdered})
    ->Args({100'000, kOrdered})
    ->Args({1'000'000, kOrdered})
    ->Args({1'000'000, kNoisy})
    ->Args({100'000, kShuffled})
    ->Args({1'000'000, kShuffled})
    ->Unit(benchmark::kMillisecond);
// Shuffled streams make every insertion move half the plain array: it is left at
// sizes where it still ends in reasonable time.
BENCHMARK(BM_PlainSortedArrayWeld)
    ->Args({10'000, kOrdered})
    ->Args({100'000, kOrdered})
    ->Args({1'000'000, kOrdered})
    ->Args({100'000, kShuffled})
    ->Args({300'000, kShuffled})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VertexTableFind)->Arg(1'000'000);
