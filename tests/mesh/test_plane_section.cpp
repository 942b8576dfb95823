// Plane sections of solids: a box cut into one closed curve of the right
// area, the three outputs, the chaining rules and failed cuts.

#include "MeshFixtures.h"

#include "mesh/CMeshPlaneSection.h"
#include "mesh/CStlFile.h"

#include "core/geometry/CPointList.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/3d/C3DPolyline.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

using mesh_test::AddBox;
using mesh_test::AddTriangle;
using mesh_test::MakeBoxSolid;

TEST(MeshPlaneSection, BoxCutAtMidHeightIsOneClosedCurve)
{
    CStlSolid box;
    MakeBoxSolid(box, 20, 30, 40);
    for (SectionChaining chaining : {SectionChaining::General, SectionChaining::Simple}) {
        SCOPED_TRACE(chaining == SectionChaining::General ? "general" : "simple");
        C3DPolylineList out;
        CMeshPlaneSection section;
        ASSERT_TRUE(section.SectionToPolylines(box, C3DPoint(0, 0, 20), out, false, chaining));
        ASSERT_EQ(out.size(), 1u);
        C3DPolyline& curve = *out[0];
        EXPECT_TRUE(curve.front()->IsEqual(*curve.back()));
        EXPECT_NEAR(curve.GetAbsArea(), 600.0, 1e-9);
        for (const auto& p : curve)
            EXPECT_DOUBLE_EQ(p->z, 20.0);
        // Already closed: close adds nothing.
        C3DPolylineList closed;
        ASSERT_TRUE(section.SectionToPolylines(box, C3DPoint(0, 0, 20), closed, true, chaining));
        EXPECT_EQ(closed[0]->GetSize(), curve.GetSize());
    }
}

TEST(MeshPlaneSection, PlanesBesideTheSolidFail)
{
    CStlSolid box;
    MakeBoxSolid(box, 20, 30, 40);
    C3DPolylineList out;
    out.AddNewPolyline();
    CMeshPlaneSection section;
    EXPECT_FALSE(section.SectionToPolylines(box, C3DPoint(0, 0, 50), out, true, SectionChaining::General));
    EXPECT_TRUE(out.empty());
    CPointList points;
    points.AddPoint(1, 1);
    EXPECT_FALSE(section.SectionToPoints(box, C3DPoint(0, 0, -1), points));
    EXPECT_EQ(points.GetSize(), 1);  // untouched
    CQVKCurves curves;
    EXPECT_FALSE(section.SectionToCurves(box, C3DPoint(0, 0, 41), curves, nullptr));
    EXPECT_EQ(curves.GetSize(), 0);
}

TEST(MeshPlaneSection, FewerThanThreeCrossingsFail)
{
    CStlSolid two;
    AddTriangle(two.triangles, {0, 0, 0}, {1, 0, 2}, {0, 1, 2});
    AddTriangle(two.triangles, {5, 0, 0}, {6, 0, 2}, {5, 1, 2});
    C3DPolylineList out;
    CMeshPlaneSection section;
    EXPECT_FALSE(section.SectionToPolylines(two, C3DPoint(0, 0, 1), out, false, SectionChaining::General));
    AddTriangle(two.triangles, {9, 0, 0}, {10, 0, 2}, {9, 1, 2});
    EXPECT_TRUE(section.SectionToPolylines(two, C3DPoint(0, 0, 1), out, false, SectionChaining::General));
    EXPECT_EQ(out.size(), 3u);  // three open chains, each delivered
}

TEST(MeshPlaneSection, CurvesAndPointsOfACut)
{
    CStlSolid box;
    MakeBoxSolid(box, 20, 30, 40);
    CQVKCurves curves;
    CPointList starts;
    CMeshPlaneSection section;
    ASSERT_TRUE(section.SectionToCurves(box, C3DPoint(0, 0, 10), curves, &starts));
    ASSERT_EQ(curves.GetSize(), 1);
    CCurve* c = curves.GetAt(0);
    EXPECT_EQ(c->GetKind(), CurveKind::Polyline);
    EXPECT_NEAR(CCurve::GetPathArea(c->GetPath(1), true), 600.0, 1e-9);
    // One start per segment: a wall corner and a diagonal crossing per wall.
    EXPECT_EQ(starts.GetSize(), 8);
    CPointList all;
    ASSERT_TRUE(section.SectionToPoints(box, C3DPoint(0, 0, 10), all));
    EXPECT_EQ(all.GetSize(), 8);  // one start point per segment
}

TEST(MeshPlaneSection, ExactTopHeightStillTestsTheTriangles)
{
    // A tetrahedron-like fan whose side triangles reach z = 5 exactly at their top.
    CStlSolid solid;
    AddBox(solid.triangles, 0, 0, 0, 10, 10, 5);
    CMeshPlaneSection section;
    C3DPolylineList out;
    EXPECT_TRUE(section.SectionToPolylines(solid, C3DPoint(0, 0, 5 - 1e-12), out, false, SectionChaining::General));
}

TEST(MeshPlaneSection, AnyPlaneCutsToo)
{
    CStlSolid box;
    MakeBoxSolid(box, 20, 30, 40);
    C3DPolylineList out;
    CMeshPlaneSection section;
    ASSERT_TRUE(
        section.CutToPolylines(box, C3DPoint(10, 0, 0), C3DPoint(1, 0, 0), out, false, SectionChaining::General));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0]->GetAbsArea(), 30.0 * 40.0, 1e-9);
    C3DPoint n(1, 1, 0);
    Normalize3D(n);
    ASSERT_TRUE(section.CutToPolylines(box, C3DPoint(10, 10, 0), n, out, false, SectionChaining::General));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0]->GetAbsArea(), std::sqrt(2.0) * 20.0 * 40.0, 1e-9);
}

TEST(MeshPlaneSection, GapsGiveOpenChainsThatCloseOnRequest)
{
    // Four faces of a box (the walls) less one wall: the cut is an open U.
    CStlSolid walls;
    AddBox(walls.triangles, 0, 0, 0, 10, 10, 10);
    walls.triangles.erase(walls.triangles.begin() + 8, walls.triangles.begin() + 10);  // the back wall
    for (SectionChaining chaining : {SectionChaining::General, SectionChaining::Simple}) {
        C3DPolylineList out;
        CMeshPlaneSection section;
        ASSERT_TRUE(section.SectionToPolylines(walls, C3DPoint(0, 0, 5), out, false, chaining));
        std::size_t points = 0;
        for (const auto& p : out) {
            EXPECT_FALSE(p->front()->IsEqual(*p->back()));
            points += p->size();
        }
        C3DPolylineList closed;
        ASSERT_TRUE(section.SectionToPolylines(walls, C3DPoint(0, 0, 5), closed, true, chaining));
        for (const auto& p : closed)
            EXPECT_TRUE(p->front()->IsEqual(*p->back()));
        EXPECT_GT(points, 0u);
    }
}

namespace {

// The same bits, so that -0.0 and 0.0 or two NaNs are told apart as a file would.
bool SameBits(const C3DPoint& a, const C3DPoint& b)
{
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 && std::memcmp(&a.y, &b.y, sizeof(double)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(double)) == 0;
}

void ExpectSamePolylines(C3DPolylineList& a, C3DPolylineList& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        ASSERT_EQ(a[k]->size(), b[k]->size()) << "polyline " << k;
        for (std::size_t j = 0; j < a[k]->size(); ++j)
            ASSERT_TRUE(SameBits(*(*a[k])[j], *(*b[k])[j])) << "polyline " << k << " point " << j;
    }
}

// General chaining by the plain scan of every segment left: repeats in
// either direction dropped, then each chain started at the first segment
// left and grown at both ends by the nearest end (earlier segment, its
// start first, on a tie) closer than the chain gap.
void ChainByScan(std::vector<std::pair<C3DPoint, C3DPoint>> segments, C3DPolylineList& out)
{
    const auto same = [](const C3DPoint& a, const C3DPoint& b) {
        return a.ManhattanDistance(b) < CMeshPlaneSection::kSamePoint;
    };
    for (std::size_t i = 0; i < segments.size(); ++i)
        for (std::size_t j = i + 1; j < segments.size();) {
            const auto& a = segments[i];
            const auto& b = segments[j];
            if ((same(a.first, b.first) && same(a.second, b.second)) ||
                (same(a.first, b.second) && same(a.second, b.first)))
                segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(j));
            else
                ++j;
        }
    while (!segments.empty()) {
        C3DPolyline* chain = out.AddNewPolyline();
        chain->AddPointCopy(segments[0].first);
        chain->AddPointCopy(segments[0].second);
        segments.erase(segments.begin());
        for (;;) {
            const C3DPoint first = *chain->front(), last = *chain->back();
            double bestFront = 1e20, bestBack = 1e20;
            std::size_t front = 0, back = 0;
            bool frontAtStart = false, backAtStart = false;
            for (std::size_t k = 0; k < segments.size(); ++k) {
                const auto& s = segments[k];
                if (const double d = first.ManhattanDistance(s.first); d < bestFront)
                    bestFront = d, front = k, frontAtStart = true;
                if (const double d = first.ManhattanDistance(s.second); d < bestFront)
                    bestFront = d, front = k, frontAtStart = false;
                if (const double d = last.ManhattanDistance(s.first); d < bestBack)
                    bestBack = d, back = k, backAtStart = true;
                if (const double d = last.ManhattanDistance(s.second); d < bestBack)
                    bestBack = d, back = k, backAtStart = false;
            }
            bool useFront = bestFront < CMeshPlaneSection::kChainGap;
            const bool useBack = bestBack < CMeshPlaneSection::kChainGap;
            if (!useFront && !useBack)
                break;
            if (useFront && useBack && front == back)
                useFront = false;
            if (useBack) {
                chain->AddPointCopy(backAtStart ? segments[back].second : segments[back].first);
                segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(back));
                if (useFront && front > back)
                    --front;
            }
            if (useFront) {
                chain->InsertPointCopy(0, frontAtStart ? segments[front].second : segments[front].first);
                segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(front));
            }
            if (chain->front()->ManhattanDistance(*chain->back()) < geometry_tol::kLength)
                break;
        }
    }
}

// Heights worth cutting a solid at: every vertex height (a plane through a
// vertex or along an edge), the band edges of its index and their
// neighbours, points between and heights beside the solid.
std::vector<double> HeightsToTry(const CStlSolid& solid, const CMeshHeightIndex& index)
{
    std::set<double> heights;
    for (const C3DTriangle& t : solid.triangles.Triangles())
        for (const C3DPoint& p : t.vertices)
            if (std::isfinite(p.z))
                heights.insert(p.z);
    std::vector<double> vertices(heights.begin(), heights.end());
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (double z : vertices) {
        low = std::min(low, z);
        high = std::max(high, z);
    }
    if (!vertices.empty()) {
        const int bands = index.BandCount();
        for (int b = 0; b <= bands; ++b) {
            const double edge = low + (high - low) * b / bands;
            heights.insert(edge);
            heights.insert(std::nextafter(edge, -1e300));
            heights.insert(std::nextafter(edge, 1e300));
        }
        for (std::size_t i = 1; i < vertices.size(); i += std::max<std::size_t>(1, vertices.size() / 200))
            heights.insert((vertices[i - 1] + vertices[i]) / 2.0);
        heights.insert(low - 1.0);
        heights.insert(high + 1.0);
    }
    std::vector<double> out(heights.begin(), heights.end());
    if (out.size() > 1500) {  // a spread of them keeps big meshes quick
        std::vector<double> some;
        for (std::size_t i = 0; i < out.size(); i += out.size() / 1500 + 1)
            some.push_back(out[i]);
        out = std::move(some);
    }
    return out;
}

// Every output of a cut through the index equals the walk of every triangle:
// the same segments in the same order, bit for bit, and the same verdict.
void ExpectIndexedCutsAsWalked(const CStlSolid& solid, const std::string& name)
{
    SCOPED_TRACE(name);
    const CMeshHeightIndex index(solid);
    std::size_t cut = 0;
    for (const double z : HeightsToTry(solid, index)) {
        CMeshPlaneSection walk;
        CMeshPlaneSection indexed(&index);
        CPointList pa, pb;
        const bool walked = walk.SectionToPoints(solid, C3DPoint(1, 2, z), pa);
        ASSERT_EQ(indexed.SectionToPoints(solid, C3DPoint(1, 2, z), pb), walked) << "z " << z;
        const auto& sa = walk.Segments();
        const auto& sb = indexed.Segments();
        ASSERT_EQ(sa.size(), sb.size()) << "z " << z;
        for (std::size_t k = 0; k < sa.size(); ++k)
            ASSERT_TRUE(SameBits(sa[k].first, sb[k].first) && SameBits(sa[k].second, sb[k].second))
                << "z " << z << " segment " << k;
        if (walked) {
            C3DPolylineList general;
            ASSERT_TRUE(indexed.SectionToPolylines(solid, C3DPoint(1, 2, z), general, false, SectionChaining::General));
            C3DPolylineList scanned;
            ChainByScan(sa, scanned);
            ExpectSamePolylines(general, scanned);
        }
        for (SectionChaining chaining : {SectionChaining::General, SectionChaining::Simple, SectionChaining::Nearest}) {
            C3DPolylineList a, b;
            ASSERT_EQ(walk.SectionToPolylines(solid, C3DPoint(1, 2, z), a, false, chaining),
                      indexed.SectionToPolylines(solid, C3DPoint(1, 2, z), b, false, chaining));
            ExpectSamePolylines(a, b);
        }
        cut += walked ? 1 : 0;
    }
    EXPECT_GT(cut, 0u);  // the heights did cut the solid
}

}  // namespace

TEST(MeshHeightIndex, CutsThroughTheIndexMatchTheWalkOfEveryTriangle)
{
    {
        CStlSolid box;
        MakeBoxSolid(box, 20, 30, 40);
        ExpectIndexedCutsAsWalked(box, "box");
    }
    for (const char* file : {"cube10.stl", "cube10_open.stl", "openscad_sphere.stl", "openscad_cylinder.stl",
                             "openscad_drilled.stl", "openscad_union_shifted.stl", "ops_cylinder_block_union.stl"}) {
        CStlFile stl;
        ASSERT_TRUE(stl.Read(TestDataFolder() / "mesh" / file)) << file;
        ASSERT_EQ(stl.solids.GetSize(), 1) << file;
        ExpectIndexedCutsAsWalked(*stl.solids[0], file);
    }
    // A random mesh: triangles of all sizes, flat ones, ones with a vertex or
    // an edge on a shared height, tall ones across the whole solid, and one
    // whose point is not a number (every cut still takes it to the test).
    std::mt19937 random(79);
    std::uniform_real_distribution<double> at(-50.0, 50.0);
    std::uniform_real_distribution<double> size(0.0, 1.0);
    CStlSolid soup;
    for (int i = 0; i < 4000; ++i) {
        const C3DPoint c(at(random), at(random), at(random));
        const double s = i % 97 == 0 ? 60.0 : 3.0 * size(random);
        const auto near = [&] {
            return C3DPoint(c.x + s * size(random), c.y + s * size(random), c.z + s * size(random));
        };
        C3DPoint a = near(), b = near(), d = near();
        if (i % 11 == 0)
            b.z = d.z = a.z;  // flat
        if (i % 13 == 0)
            a.z = std::round(a.z);  // a vertex on a whole height many share
        AddTriangle(soup.triangles, a, b, d);
    }
    AddTriangle(soup.triangles, C3DPoint(0, 0, std::nan("")), C3DPoint(1, 0, 0), C3DPoint(0, 1, 1));
    ExpectIndexedCutsAsWalked(soup, "random");
}

TEST(MeshHeightIndex, BandsHoldFewTrianglesAndOtherPlanesWalkEverything)
{
    // A tall stack of thin boxes: a band takes a small share of the mesh.
    CStlSolid stack;
    for (int i = 0; i < 100; ++i)
        AddBox(stack.triangles, 0, 0, i, 10, 10, i + 1);
    const CMeshHeightIndex index(stack);
    EXPECT_GT(index.BandCount(), 10);
    EXPECT_LE(index.Candidates(50.5).size(), 3u * 12u);
    EXPECT_TRUE(index.Candidates(-1.0).empty());
    EXPECT_TRUE(index.Candidates(101.0).empty());
    // A side plane through an index of the solid: the walk, all of it.
    CMeshPlaneSection indexed(&index), walk;
    C3DPolylineList a, b;
    ASSERT_TRUE(
        indexed.CutToPolylines(stack, C3DPoint(5, 0, 0), C3DPoint(1, 0, 0), a, false, SectionChaining::General));
    ASSERT_TRUE(walk.CutToPolylines(stack, C3DPoint(5, 0, 0), C3DPoint(1, 0, 0), b, false, SectionChaining::General));
    EXPECT_EQ(indexed.Segments().size(), walk.Segments().size());
    // An index of another solid is not used for this one.
    CStlSolid box;
    MakeBoxSolid(box, 20, 30, 40);
    ASSERT_TRUE(indexed.SectionToPolylines(box, C3DPoint(0, 0, 20), a, false, SectionChaining::General));
    EXPECT_NEAR(a[0]->GetAbsArea(), 600.0, 1e-9);
}
