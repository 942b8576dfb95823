// Corner numbers from the bits of float coordinates, or from the text keys
// where a coordinate is no float: the numbering by text keys at every size of
// mesh, and edge counts equal to the edge map's on meshes with faults, tiny
// and signed-zero coordinates, and on meshes whose coordinates are not floats;
// a cube of 25.4 mm through the point count and the edge count.

#include "MeshFixtures.h"
#include "ReferenceNumbering.h"

#include "mesh/C3DEdgeMap.h"
#include "mesh/CMeshPointKeys.h"
#include "mesh/CMeshVertexIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using mesh_test::AddBox;
using mesh_test::AddTriangle;
using mesh_test::FaultyBoxCases;
using mesh_test::MeshCase;

namespace {

// Floats around the places where rounding to a key could join two of them:
// zeros of both signs, tiny values, the magnitude from which bits are keys and
// its neighbours, halves of the rounding step, large values and infinities.
std::vector<float> BoundaryFloats(int32_t digits)
{
    const double q = std::pow(10.0, -digits);
    const float from = static_cast<float>(CMeshVertexIds::BitsKeyMagnitude(digits));
    std::vector<float> values = {0.0f,     -0.0f, std::numeric_limits<float>::denorm_min(), 1e-30f, 1e-13f, 1.0f,
                                 123.456f, 1e7f,  std::numeric_limits<float>::infinity()};
    for (const double base : {q, q / 2, 1.5 * q, 2.5 * q, 0.7 * q, static_cast<double>(from), 3.0 * from})
        for (float f = static_cast<float>(base), k = 0; k < 4; ++k) {
            values.push_back(f);
            f = std::nextafter(f, 0.0f);
        }
    for (float f = from, k = 0; k < 4; ++k) {
        values.push_back(f);
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    }
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; ++i)
        values.push_back(-values[i]);
    return values;
}

C3DEdgeCounts MapCounts(C3DTriangleArray& triangles)
{
    C3DEdgeMap map;
    map.Build(triangles, 0);
    return {map.GetEdgeCount(), map.CountEdgeDefects()};
}

}  // namespace

TEST(MeshVertexIds, NumbersJoinExactlyWhatTheTextKeysJoin)
{
    for (const int32_t digits : {0, 4, 9, 12, 20, CMeshPointKeys::kMaxDigits}) {
        SCOPED_TRACE(digits);
        const std::vector<float> values = BoundaryFloats(digits);
        // One corner per value on x, and one per value on z beside a fixed x.
        C3DTriangleArray triangles;
        std::vector<C3DPoint> corners;
        for (const float v : values) {
            corners.emplace_back(v, 1.0f, 2.0f);
            corners.emplace_back(3.0f, -0.0f, v);
        }
        while (corners.size() % 3 != 0)
            corners.push_back(corners.front());
        for (std::size_t i = 0; i < corners.size(); i += 3)
            triangles.AddTriangle(corners[i], corners[i + 1], corners[i + 2]);
        CMeshVertexIds ids;
        ids.Build(triangles.Triangles(), digits);
        mesh_test::TextNumbers numbers(digits);
        const std::vector<uint32_t> expected = mesh_test::CornerNumbers(triangles, numbers);
        const auto id = ids.CornerIds();
        ASSERT_EQ(std::vector<uint32_t>(id.begin(), id.end()), expected);
        EXPECT_EQ(ids.Count(), numbers.Count());
    }
}

TEST(MeshVertexIds, CoordinatesThatAreNoFloatsAreNumberedByTheirTexts)
{
    struct Case {
        const char* name;
        void (*make)(C3DTriangleArray&);
        bool allExact;
    };
    const Case cases[] = {
        {"0.1 is no float",
         [](C3DTriangleArray& t) {
             AddTriangle(t, {0, 0, 0}, {1, 0, 0}, {0, 0.1, 0});
         },
         true},
        {"not a number",
         [](C3DTriangleArray& t) {
             AddTriangle(t, {0, 0, 0}, {1, 0, 0}, {0, std::nan(""), 0});
         },
         true},
        {"a cube of 25.4 and one within its rounding",
         [](C3DTriangleArray& t) {
             AddBox(t, 0, 0, 0, 25.4, 25.4, 25.4);
             AddBox(t, 0, 0, 0, 25.4 * (1 + 1e-15), 25.4, 25.4);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C3DTriangleArray triangles;
        c.make(triangles);
        triangles.extents.Reset();
        CMeshVertexIds ids;
        ids.Build(triangles.Triangles(), 12);
        mesh_test::TextNumbers numbers(12);
        const std::vector<uint32_t> expected = mesh_test::CornerNumbers(triangles, numbers);
        const auto id = ids.CornerIds();
        EXPECT_EQ(std::vector<uint32_t>(id.begin(), id.end()), expected);
        EXPECT_EQ(ids.Count(), numbers.Count());
        EXPECT_EQ(ids.AllExact(), c.allExact);
        for (uint32_t n = 0; n < ids.Count(); ++n) {
            const C3DPoint p = ids.Position(n);
            EXPECT_EQ(numbers.Number(p), n) << "the first corner numbered " << n;
        }
    }
}

TEST(MeshVertexIds, ACubeOf25Point4MillimetresThroughEveryCaller)
{
    // An inch cube in millimetres: 25.4 is no float, so the bits cannot number it.
    CStlSolid solid;
    mesh_test::MakeBoxSolid(solid, 25.4, 25.4, 25.4);
    std::swap(solid.triangles[5]->vertices[1], solid.triangles[5]->vertices[2]);
    solid.Reset();
    EXPECT_EQ(solid.GetPointCount(), 8);
    const C3DEdgeCounts counts = C3DEdgeMap::CountEdges(solid.triangles);
    EXPECT_EQ(counts.edges, 18);
    EXPECT_EQ(counts.defects.open, 0);
    EXPECT_EQ(counts.defects.flipped, 3);
    EXPECT_EQ(counts.defects.crowded, 0);
    const C3DEdgeCounts map = MapCounts(solid.triangles);
    EXPECT_EQ(counts.edges, map.edges);
    EXPECT_EQ(counts.defects.flipped, map.defects.flipped);
}

TEST(MeshVertexIds, TinyCoordinatesSharingAKeyAreNotExact)
{
    C3DTriangleArray triangles;
    AddTriangle(triangles, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    AddTriangle(triangles, {1e-13f, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    AddTriangle(triangles, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    CMeshVertexIds ids;
    ids.Build(triangles.Triangles(), 12);
    const auto id = ids.CornerIds();
    EXPECT_EQ(id[0], id[3]);  // (0, 0, 0) and (1e-13, 0, 0) share "0.000000000000,..."
    EXPECT_FALSE(ids.IsExact(id[0]));
    EXPECT_TRUE(ids.IsExact(id[1]));
    EXPECT_FALSE(ids.AllExact());
    EXPECT_EQ(id[1], id[6]);
    EXPECT_EQ(ids.Count(), 5u);
}

TEST(MeshVertexIds, SeparateTrianglesOfEverySmallCountAreNumbered)
{
    // Triangles sharing no corner (a soup of facets): a batch then brings
    // three new positions a triangle, more than the first table holds, and
    // every corner has a number of its own, in order.
    for (int n = 1; n <= 70; ++n) {
        SCOPED_TRACE(n);
        C3DTriangleArray triangles;
        for (int i = 0; i < n; ++i) {
            const float x = static_cast<float>(3 * i);
            AddTriangle(triangles, {x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0});
        }
        CMeshVertexIds ids;
        ids.Build(triangles.Triangles(), 4);
        const auto id = ids.CornerIds();
        std::vector<uint32_t> own(static_cast<std::size_t>(3 * n));
        for (std::size_t c = 0; c < own.size(); ++c)
            own[c] = static_cast<uint32_t>(c);
        ASSERT_EQ(std::vector<uint32_t>(id.begin(), id.end()), own);
    }
}

TEST(MeshVertexIds, EdgeCountsEqualTheMapsOnFaultyMeshes)
{
    const MeshCase more[] = {
        {"tiny coordinates that share keys",
         [](C3DTriangleArray& t) {
             AddBox(t, 0, 0, 0, 1, 1, 1);
             AddTriangle(t, {1e-13f, 0, 0}, {0, -1, 0}, {0, 0, -1});
         }},
        {"coordinates that are no floats",
         [](C3DTriangleArray& t) {
             AddBox(t, 0, 0, 0, 0.1, 0.2, 0.3);
             t.erase(t.begin());
         }},
        {"an edge shorter than one corner's reach",
         [](C3DTriangleArray& t) {
             AddTriangle(t, {0, 0, 0}, {1e-8f, 0, 0}, {0, 1, 0});
             AddTriangle(t, {1e-8f, 0, 0}, {0, 0, 0}, {0, -1, 0});
             AddTriangle(t, {100, 0, 0}, {0, 1, 0}, {0, -1, 0});
         }},
    };
    std::vector<MeshCase> cases = FaultyBoxCases();
    cases.insert(cases.end(), std::begin(more), std::end(more));
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        C3DTriangleArray triangles;
        c.make(triangles);
        triangles.extents.Reset();
        const C3DEdgeCounts expected = MapCounts(triangles);
        const C3DEdgeCounts counts = C3DEdgeMap::CountEdges(triangles);
        EXPECT_EQ(counts.edges, expected.edges);
        EXPECT_EQ(counts.defects.open, expected.defects.open);
        EXPECT_EQ(counts.defects.flipped, expected.defects.flipped);
        EXPECT_EQ(counts.defects.crowded, expected.defects.crowded);
    }
}
