// Point numbers of the mesh maps against the plain definition they stand
// for: each corner's text key (CMeshPointKeys::Format), the texts numbered in
// the order they are first met. The keys, the edge map in both key modes and
// the vertex map must give the same numbers, texts, lookups, edge entries in
// the same order and corner lists. Cases: the box fixtures with their faults,
// tiny and signed-zero coordinates, edges shorter than the order tolerance,
// and random meshes of 20,000 triangles whose corners share points exactly
// and within the rounding.

#include "MeshFixtures.h"
#include "ReferenceNumbering.h"

#include "mesh/C3DEdgeMap.h"
#include "mesh/C3DVertexMap.h"
#include "mesh/CMeshPointKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using mesh_test::AddBox;
using mesh_test::AddTriangle;
using mesh_test::CornerNumbers;
using mesh_test::FaultyBoxCases;
using mesh_test::MeshCase;
using mesh_test::TextNumbers;

namespace {

// The entries of an edge map: ordinary keys are the two end numbers, the end
// with the larger coordinate (beyond the order tolerance, x then y then z) or
// else the larger text first; midpoint keys the number of the ends' sum.
// Entries in the order the keys are first met, triangles in mesh order.
std::vector<C3DEdgeEntry> ExpectedEntries(C3DTriangleArray& triangles, bool midpoints)
{
    TextNumbers numbers(triangles);
    std::map<std::pair<uint32_t, uint32_t>, std::size_t> index;
    std::vector<C3DEdgeEntry> entries;
    for (std::size_t i = 0; i < triangles.size(); ++i)
        for (int32_t k = 0; k < 3; ++k) {
            const C3DPoint& a = triangles[i]->vertices[k];
            const C3DPoint& b = triangles[i]->vertices[(k + 1) % 3];
            std::pair<uint32_t, uint32_t> key;
            if (midpoints) {
                key = {numbers.Number(a.x + b.x, a.y + b.y, a.z + b.z), 0};
            } else {
                const uint32_t ia = numbers.Number(a), ib = numbers.Number(b);
                const double tol = C3DEdgeMap::kOrderTolerance;
                bool aFirst = numbers.Text(ia) >= numbers.Text(ib);
                if (std::fabs(a.x - b.x) > tol)
                    aFirst = a.x > b.x;
                else if (std::fabs(a.y - b.y) > tol)
                    aFirst = a.y > b.y;
                else if (std::fabs(a.z - b.z) > tol)
                    aFirst = a.z > b.z;
                key = aFirst ? std::pair(ia, ib) : std::pair(ib, ia);
            }
            const auto [at, added] = index.try_emplace(key, entries.size());
            if (added)
                entries.emplace_back();
            C3DEdgeEntry& e = entries[at->second];
            C3DTriangle* t = triangles[i].get();
            if (!e.first)
                e.first = t, e.firstIndex = static_cast<int32_t>(i), e.firstEdge = k;
            else if (!e.second)
                e.second = t, e.secondIndex = static_cast<int32_t>(i), e.secondEdge = k;
            else
                ++e.further;
        }
    return entries;
}

void ExpectSameEntries(std::span<const C3DEdgeEntry> got, const std::vector<C3DEdgeEntry>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t n = 0; n < got.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(got[n].first, expected[n].first);
        EXPECT_EQ(got[n].second, expected[n].second);
        EXPECT_EQ(got[n].firstIndex, expected[n].firstIndex);
        EXPECT_EQ(got[n].secondIndex, expected[n].secondIndex);
        EXPECT_EQ(got[n].firstEdge, expected[n].firstEdge);
        EXPECT_EQ(got[n].secondEdge, expected[n].secondEdge);
        EXPECT_EQ(got[n].further, expected[n].further);
    }
}

void CheckNumbering(C3DTriangleArray& triangles)
{
    TextNumbers numbers(triangles);
    const std::vector<uint32_t> expected = CornerNumbers(triangles, numbers);
    const std::size_t distinct = numbers.Count();

    CMeshPointKeys keys;
    C3DBox box;
    keys.Reset(triangles.GetExtents(box));
    EXPECT_EQ(keys.InternCorners(triangles.Triangles()), expected);
    ASSERT_EQ(keys.Count(), numbers.Count());
    for (uint32_t id = 0; id < numbers.Count(); ++id)
        EXPECT_EQ(keys.Text(id), numbers.Text(id)) << id;
    std::size_t c = 0;
    for (const C3DTriangle& t : triangles.Triangles())
        for (const C3DPoint& v : t.vertices) {
            EXPECT_EQ(keys.Find(v.x, v.y, v.z), expected[c]);
            EXPECT_EQ(keys.Intern(v.x, v.y, v.z), expected[c]);
            ++c;
        }
    EXPECT_EQ(keys.Find(1e9, -1e9, 1e9), std::nullopt);
    EXPECT_EQ(keys.Intern(1e9, -1e9, 1e9), numbers.Number(1e9, -1e9, 1e9));

    for (const bool midpoints : {false, true}) {
        SCOPED_TRACE(midpoints ? "midpoint keys" : "ordinary keys");
        C3DEdgeMap map;
        map.Build(triangles, midpoints ? 1 : 0);
        const std::vector<C3DEdgeEntry> entries = ExpectedEntries(triangles, midpoints);
        ExpectSameEntries(map.Entries(), entries);
        EXPECT_EQ(map.GetEdgeCount(), static_cast<int32_t>(entries.size()));
        // Every edge is found from either end, as its entry.
        for (std::size_t n = 0; n < entries.size(); ++n) {
            C3DPoint a, b;
            C3DEdgeMap::GetEdgePoints(*entries[n].first, entries[n].firstEdge, a, b);
            EXPECT_EQ(map.FindEdge(a, b), static_cast<int32_t>(n));
            EXPECT_EQ(map.FindEdge(b, a), static_cast<int32_t>(n));
        }
    }

    // The vertex map: each corner's list holds the corners of its number, in
    // corner order, whether asked by corner or by position.
    C3DVertexMap corners;
    corners.Build(triangles);
    ASSERT_EQ(corners.GetSize(), static_cast<int32_t>(distinct));
    std::vector<std::vector<uint32_t>> lists(distinct);
    for (std::size_t k = 0; k < expected.size(); ++k)
        lists[expected[k]].push_back(
            C3DVertexMap::CornerCode(static_cast<uint32_t>(k / 3), static_cast<uint32_t>(k % 3)));
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const std::span<const uint32_t> at = corners.CornersAt(k / 3, static_cast<uint32_t>(k % 3));
        EXPECT_EQ(std::vector<uint32_t>(at.begin(), at.end()), lists[expected[k]]) << k;
        const std::span<const uint32_t> found = corners.Find(triangles[k / 3]->vertices[k % 3]);
        EXPECT_EQ(found.data(), at.data());
    }
}

// A mesh of n triangles whose corners are drawn from a pool of float points;
// some pool points have a twin that differs only below the key rounding
// (tiny coordinates, zeros of either sign), or just above it.
void RandomMesh(C3DTriangleArray& triangles, std::size_t n, uint32_t seed, bool floats)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
    std::uniform_int_distribution<int> kind(0, 9);
    std::vector<C3DPoint> pool;
    for (int i = 0; i < 4000; ++i) {
        C3DPoint p(coordinate(random), coordinate(random), coordinate(random));
        if (floats)
            p = C3DPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        switch (kind(random)) {
        case 0: p.x = 0.0; break;
        case 1: p.y = -0.0; break;
        case 2: p.z = 1e-13f; break;  // rounds to zero at ten decimals
        case 3: p.x = 0.25; break;    // shares x with many others exactly
        default: break;
        }
        pool.push_back(p);
        C3DPoint twin = p;
        switch (kind(random)) {
        case 0: twin.z = p.z == 1e-13f ? -3e-14f : twin.z; break;
        case 1: twin.y = p.y == 0.0 ? 2e-12f : twin.y; break;
        case 2: twin.x = std::nextafter(static_cast<float>(p.x), 1e9f); break;  // a distinct key
        default: continue;
        }
        pool.push_back(twin);
    }
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    for (std::size_t i = 0; i < n; ++i)
        AddTriangle(triangles, pool[pick(random)], pool[pick(random)], pool[pick(random)]);
    triangles.extents.Reset();
}

}  // namespace

TEST(PointNumbering, WholeMeshMatchesCornerByCorner)
{
    const MeshCase more[] = {
        {"edges shorter than the order tolerance",
         [](C3DTriangleArray& t) {
             AddBox(t, 0, 0, 0, 0.004f, 0.003f, 0.002f);
             AddBox(t, 0.004f, 0, 0, 0.008f, 0.003f, 0.002f);
         }},
        {"half rounding steps and their neighbours",
         [](C3DTriangleArray& t) {
             AddBox(t, 0, 0, 0, 1, 1, 1);
             for (int k = 0; k < 6; ++k) {
                 const double half = (k + 0.5) * 1e-12;
                 const double below = std::nextafter(half, 0.0), above = std::nextafter(half, 1.0);
                 AddTriangle(t, {half, below, above}, {above, half, below}, {below, above, half});
             }
         }},
        {"a small mesh far from the origin",
         [](C3DTriangleArray& t) { AddBox(t, 1e6, -1e6, 1e6, 1e6 + 0.001, -1e6 + 0.002, 1e6 + 0.003); }},
        {"an infinite coordinate",
         [](C3DTriangleArray& t) {
             AddBox(t, 0, 0, 0, 1, 1, 1);
             const double inf = std::numeric_limits<double>::infinity();
             AddTriangle(t, {inf, 0, 0}, {1, 0, 0}, {0, -inf, 1});
             AddTriangle(t, {inf, 0, 0}, {0, -inf, 1}, {1, 1, 1});
         }},
        {"coordinates that are not floats", [](C3DTriangleArray& t) { AddBox(t, 0.1, 0.2, 0.3, 1.7, 2.9, 3.1); }},
        {"random float mesh of 20,000 triangles", [](C3DTriangleArray& t) { RandomMesh(t, 20000, 84, true); }},
        {"random double mesh", [](C3DTriangleArray& t) { RandomMesh(t, 3000, 85, false); }},
    };
    std::vector<MeshCase> cases = FaultyBoxCases();
    cases.insert(cases.end(), std::begin(more), std::end(more));
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        C3DTriangleArray triangles;
        c.make(triangles);
        CheckNumbering(triangles);
    }
}

TEST(PointNumbering, EmptyMesh)
{
    C3DTriangleArray none;
    CMeshPointKeys keys;
    C3DBox box;
    keys.Reset(none.GetExtents(box));
    EXPECT_TRUE(keys.InternCorners(none.Triangles()).empty());
    EXPECT_EQ(keys.Count(), 0u);
    C3DEdgeMap map;
    map.Build(none, 1);
    EXPECT_TRUE(map.IsEmpty());
    C3DVertexMap corners;
    corners.Build(none);
    EXPECT_EQ(corners.GetSize(), 0);
    EXPECT_TRUE(corners.Find(C3DPoint(0, 0, 0)).empty());
}

TEST(PointNumbering, MidpointMapTakesTrianglesAndRemovalsAfterItsBuild)
{
    C3DTriangleArray box;
    AddBox(box, 0, 0, 0, 10, 20, 30);
    C3DEdgeMap map;
    map.Build(box, 1);
    ASSERT_EQ(map.GetEdgeCount(), 18);
    // A triangle added after the build lands on the entries of its edges.
    C3DTriangle copy = *box[0];
    map.AddTriangle(&copy, 12);
    EXPECT_EQ(map.GetEdgeCount(), 18);
    const int32_t first = map.FindEdge(copy.vertices[0], copy.vertices[1]);
    ASSERT_GE(first, 0);
    EXPECT_EQ(map.GetEntry(first).further, 1);
    // A triangle with new edges makes new entries after the others.
    C3DTriangle apart(C3DPoint(50, 0, 0), C3DPoint(60, 0, 0), C3DPoint(50, 10, 0));
    map.AddTriangle(&apart, 13);
    EXPECT_EQ(map.GetEdgeCount(), 21);
    EXPECT_EQ(map.FindEdge(apart.vertices[1], apart.vertices[0]), 18);
    // Removing an edge forgets only that one; renumbering keeps the others.
    const C3DPoint a = box[5]->vertices[0], b = box[5]->vertices[1];
    const int32_t removed = map.FindEdge(a, b);
    ASSERT_GE(removed, 0);
    EXPECT_TRUE(map.RemoveEdge(b, a));
    EXPECT_EQ(map.FindEdge(a, b), -1);
    EXPECT_EQ(map.GetEdgeCount(), 20);
    EXPECT_EQ(map.FindEdge(apart.vertices[2], apart.vertices[0]), 20);
    map.Reindex();
    EXPECT_EQ(map.Entries().size(), 20u);
    for (int k = 0; k < 3; ++k)
        EXPECT_GE(map.FindEdge(apart.vertices[k], apart.vertices[(k + 1) % 3]), 0);
    EXPECT_EQ(map.FindEdge(a, b), -1);
}
