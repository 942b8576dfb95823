// The STL part: loading and placement on the axis, horizontal sections and
// their cache, the quality test, and the section series of the rotation choice.

#include "cam/parts3d/CStlPart.h"
#include "core/geometry/3d/CTransform3D.h"
#include "mesh/CStlFile.h"
#include "platform/base/Cancellation.h"
#include "tests/mesh/MeshFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Resolves a name below parts3d/stl in the test data root. It does not check that the file exists,
// which the missing-file case relies on.
std::filesystem::path Fixture(const std::string& name)
{
    const char* root = std::getenv("OMBRIX_TEST_DATA");
    // Without the variable the path is relative, so it resolves only when the tests run from the
    // directory that holds tests/data.
    return std::filesystem::path(root != nullptr ? root : "tests/data") / "parts3d" / "stl" / name;
}

// A box of the given size standing on z = 0 at the origin corner, turned
// about Z by angle and moved by (dx, dy).
void MakeBoxPart(CStlPart& part, double sx, double sy, double sz)
{
    part.solid.MakeBox(sx, sy, sz);
    part.solid.Reset();
    // After centring, the box spans -sx/2 to sx/2, -sy/2 to sy/2 and 0 to sz, so the tests can
    // count section heights from 0.
    part.CenterOnAxis();
}

using mesh_test::MakeTorus;

bool HavePythonStl()
{
    // Zero means that the shell, the interpreter and the import all succeeded. A missing python3
    // gives another status, and the caller then leaves the comparison out.
    return std::system("/usr/bin/python3 -c 'import stl' >/dev/null 2>&1") == 0;
}

// numpy-stl's box of the file: "minx maxx miny maxy minz maxz".
std::vector<double> NumpyStlBox(const std::filesystem::path& path)
{
    // The reshape turns the triangles into one row of x, y, z per vertex. The comprehension then
    // takes minimum and maximum axis by axis, which fixes the order of the six numbers.
    const std::string out = CommandOutput(
        "/usr/bin/python3 -W ignore -c \"from stl import mesh; m = mesh.Mesh.from_file('" + path.string() +
        "'); v = m.vectors.reshape(-1, 3); print(*[f for a in range(3) for f in (v[:, a].min(), v[:, a].max())])\"");
    std::istringstream in(out);
    std::vector<double> box;
    // Reading stops at the first text that is not a number, so a failing script gives a short or
    // empty list. The caller has to check for six values before it indexes.
    for (double d; in >> d;)
        box.push_back(d);
    return box;
}

// Must stay void because it uses a fatal assertion. That assertion ends only this helper: a failed
// write marks the test as failed, but the caller carries on.
void WriteSolid(CStlSolid& solid, const std::filesystem::path& path)
{
    CStlFile file;
    file.solids.AddSolidCopy(solid);
    ASSERT_TRUE(file.WriteBinary(path));
}

}  // namespace

TEST(StlPart, LoadCentresTheBoxOnTheAxisAtZeroHeight)
{
    CStlPart part;
    ASSERT_TRUE(part.LoadStl(Fixture("cube40.stl"), true));
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_DOUBLE_EQ(part.GetHeight(), 40.0);

    using Placement = void (CStlPart::*)();
    // The null entry stands for plain centring after the load. The others are member functions
    // that must leave the box centred by themselves, since no CenterOnAxis follows them.
    const std::vector<std::pair<const char*, Placement>> placements = {
        {"load", nullptr},
        {"axis from X", &CStlPart::SetAxisFromX},
        {"axis from Y", &CStlPart::SetAxisFromY},
        {"invert axis", &CStlPart::InvertAxis},
    };
    for (const auto& [name, placement] : placements) {
        SCOPED_TRACE(name);
        CStlPart p;
        ASSERT_TRUE(p.LoadStl(Fixture("cube40.stl"), false));
        // A lopsided solid so that every axis change moves the box.
        CTransform3D stretch;
        // The cube of side 40 becomes 40 x 20 x 80. With three different sides, swapping axes
        // changes the extents, which an even cube would hide.
        stretch.Scale(1.0, 0.5, 2.0, 0);
        p.TransformSolid(stretch);
        if (placement != nullptr)
            (p.*placement)();
        else
            p.CenterOnAxis();
        const C3DBox box = p.solid.GetExtents();
        // Minimum and maximum cancel out only when the box is centred on the axis in that
        // direction. In Z the box stands on 0 instead.
        EXPECT_NEAR(box.minX + box.maxX, 0.0, 1e-9);
        EXPECT_NEAR(box.minY + box.maxY, 0.0, 1e-9);
        EXPECT_NEAR(box.minZ, 0.0, 1e-9);
        if (!HavePythonStl())
            continue;
        const std::filesystem::path written = TestHome() / "placed.stl";
        WriteSolid(p.solid, written);
        const std::vector<double> b = NumpyStlBox(written);
        ASSERT_EQ(b.size(), 6u);
        // Binary STL stores coordinates as 32-bit floats, so the values read back are held to 1e-4
        // rather than to the 1e-9 used in memory.
        EXPECT_NEAR(b[0] + b[1], 0.0, 1e-4);
        EXPECT_NEAR(b[2] + b[3], 0.0, 1e-4);
        EXPECT_NEAR(b[4], 0.0, 1e-4);
    }
}

// The part starts with a valid box 30 high. Each refused load must return false, say why, and
// leave that box in place, which the triangle count and the height show.
TEST(StlPart, RefusedFilesLeaveThePartAsItWas)
{
    CStlPart part;
    MakeBoxPart(part, 10.0, 20.0, 30.0);
    const int triangles = part.solid.triangles.GetSize();

    struct Case {
        const char* name;
        std::filesystem::path file;
        int id;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"two solids", Fixture("two_cubes.stl"), IDS_STL_PART_SURFACES, "includes 2 surfaces"},
        {"missing file", Fixture("no_such.stl"), IDS_STL_PART_READ_FAILED, "I cannot read the Stl file"},
        // No to the defect question: the new triangles once stayed in place.
        {"declined open mesh", Fixture("cube40_open_side.stl"), IDS_STL_PART_MESH_ERRORS,
         "The surface has some errors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestReporter().messages.clear();
        // The reporter answers No to questions, which is what makes the load of the open mesh
        // fail. The same file is accepted further down with the answer Yes.
        TestReporter().answer = false;
        EXPECT_FALSE(part.LoadStl(c.file, true));
        bool said = false;
        // Id and text have to match in the same message; other messages beside it do not matter.
        for (const ReportedMessage& m : TestReporter().messages)
            said = said || (m.id == c.id && m.text.find(c.text) != std::string::npos);
        EXPECT_TRUE(said);
        EXPECT_EQ(part.solid.triangles.GetSize(), triangles);
        EXPECT_DOUBLE_EQ(part.GetHeight(), 30.0);
    }
    // Yes takes the defective mesh.
    TestReporter().answer = true;
    EXPECT_TRUE(part.LoadStl(Fixture("cube40_open_side.stl"), true));
    // A closed cube with two triangles per side has 12; the fixture lacks one of them, so 11 shows
    // that the new mesh has replaced the box.
    EXPECT_EQ(part.solid.triangles.GetSize(), 11);
}

TEST(StlPart, CenterOnBottomSectionMovesTheLargestOutlineOntoTheAxis)
{
    CStlPart part;
    part.solid.MakeBox(10.0, 10.0, 10.0);
    CTransform3D move;
    // MakeBox puts a corner at the origin, so the moved box is centred at (35, -15) and both
    // coordinates have to change to reach the axis.
    move.Translate(30.0, -20.0, 0.0, 0);
    part.solid.Transform(move);
    part.solid.Reset();
    part.cutoutOffset[0] = 0.2;  // cut at 0.5 all the same
    ASSERT_TRUE(part.CenterOnBottomSection());
    const C3DBox box = part.solid.GetExtents();
    EXPECT_NEAR(box.minX + box.maxX, 0.0, 1e-6);
    EXPECT_NEAR(box.minY + box.maxY, 0.0, 1e-6);

    // A thin plate below the cut height: no section, nothing moves.
    CStlPart flat;
    flat.solid.MakeBox(10.0, 10.0, 0.3);
    flat.solid.Reset();
    EXPECT_FALSE(flat.CenterOnBottomSection());
    // The corner still at x = 0 shows that the failed call moved nothing; a centred plate would
    // begin at -5.
    EXPECT_NEAR(flat.solid.GetExtents().minX, 0.0, 1e-12);
}

// The cut counter tells a cached answer from a new cut. A height 0.005 from the stored one is
// served from the cache, while one 0.011 away is cut again.
TEST(StlPart, SectionsComeFromTheCacheWithinTheGap)
{
    CStlPart part;
    MakeBoxPart(part, 20.0, 30.0, 40.0);
    std::vector<StlSectionCurve> a, b;
    ASSERT_TRUE(part.GetSectionContours(a, 10.000, true, false));
    ASSERT_TRUE(part.GetSectionContours(b, 10.005, true, false));
    EXPECT_EQ(part.GetSectionCutCount(), 1);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(std::abs(ContourSignedArea(b[0].points)), 600.0, 1e-9);
    EXPECT_TRUE(IsContourClosed(b[0].points));
    // Just beyond the gap is cut again; a change of the solid empties the cache.
    std::vector<StlSectionCurve> c;
    ASSERT_TRUE(part.GetSectionContours(c, 10.011, true, false));
    EXPECT_EQ(part.GetSectionCutCount(), 2);
    // Moving the axis shifts the solid against it, so contours stored before the move would lie in
    // the wrong place.
    part.MoveAxisTo(1.0, 0.0);
    EXPECT_EQ(part.GetSectionCacheSize(), 0);
}

TEST(StlPart, TinySectionContoursAreNeitherReturnedNorCached)
{
    CStlPart part;
    // A sliver 0.5 x 0.1: area 0.05.
    part.solid.MakeBox(0.5, 0.1, 5.0);
    part.solid.Reset();
    std::vector<StlSectionCurve> out;
    // The call still returns true: cutting succeeded, and the empty list only says that no contour
    // was large enough to keep.
    ASSERT_TRUE(part.GetSectionContours(out, 2.0, false, false));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(part.GetSectionCacheSize(), 0);
}

TEST(StlPart, NestedContoursDropWhenAsked)
{
    // A box inside a larger one (a hollow part's inner wall).
    CStlPart part;
    part.solid.MakeBox(40.0, 40.0, 10.0);
    CStlSolid inner;
    inner.MakeBox(10.0, 10.0, 10.0);
    CTransform3D move;
    // The inner box covers 15 to 25 in x and y, well inside 0 to 40, and has the same height, so a
    // cut at 5 meets both walls.
    move.Translate(15.0, 15.0, 0.0, 0);
    inner.Transform(move);
    part.solid.triangles.AppendCopies(inner.triangles);
    part.solid.Reset();
    std::vector<StlSectionCurve> all, outer;
    ASSERT_TRUE(part.GetSectionContours(all, 5.0, false, false));
    EXPECT_EQ(all.size(), 2u);
    // The cache hands back contours as an earlier call stored them, so the request without nested
    // contours needs a fresh cut.
    part.ClearSectionCache();
    ASSERT_TRUE(part.GetSectionContours(outer, 5.0, false, true));
    ASSERT_EQ(outer.size(), 1u);
    // The remaining contour has 40 x 40 = 1600, so it is the inner one of 100 that was dropped.
    EXPECT_NEAR(std::abs(ContourSignedArea(outer[0].points)), 1600.0, 1e-9);
}

TEST(StlPart, QualityTestVerdicts)
{
    struct Case {
        const char* name;
        const char* fixture;  // null: a plate too flat for any test height
        bool cancel;
        StlQualityVerdict verdict;
        int messageId;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"closed cube", "cube40.stl", false, StlQualityVerdict::Good, IDS_STL_PART_GOOD, "Good Stl"},
        {"open side", "cube40_open_side.stl", false, StlQualityVerdict::Bad, IDS_STL_PART_BAD,
         "Bad Stl: file quality = 0%"},
        // Once "Good Stl" with nothing judged.
        {"no contour", nullptr, false, StlQualityVerdict::NoContours, 0, "no contour"},
        // Once judged on the heights counted before the stop.
        {"cancelled", "cube40_open_side.stl", true, StlQualityVerdict::Cancelled, 0, "no verdict"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStlPart part;
        if (c.fixture != nullptr) {
            // Answering Yes lets the open mesh load, so that the quality test has something to
            // judge.
            TestReporter().answer = true;
            ASSERT_TRUE(part.LoadStl(Fixture(c.fixture), false));
        } else {
            // Empty: no test height meets a triangle.
            part.solid.Reset();
        }
        // Loading may have reported defects already. Clearing here makes the count of one message
        // below apply to the quality test alone.
        TestReporter().messages.clear();
        CancellationToken stop;
        if (c.cancel)
            stop.Cancel();
        const StlQualityResult r = part.TestStlQuality("part", &stop);
        EXPECT_EQ(r.verdict, c.verdict);
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, c.messageId);
        EXPECT_NE(TestReporter().messages[0].text.find(c.text), std::string::npos) << TestReporter().messages[0].text;
        if (c.verdict == StlQualityVerdict::Good) {
            EXPECT_EQ(r.contours, 20);
        }
    }
}

TEST(StlPart, OpenSideIsWhatAdmeshSees)
{
    // The time limit and the empty input keep a hanging or prompting admesh from blocking the run.
    // Errors go into the same output, and a missing program shows by the absent line.
    const std::string out =
        CommandOutput("timeout 20 admesh --exact '" + Fixture("cube40_open_side.stl").string() + "' </dev/null 2>&1");
    if (out.find("Facets with 1 disconnected edge") == std::string::npos)
        GTEST_SKIP() << "admesh not available";
    // admesh counts the facets around the hole; ours counts its open edges.
    EXPECT_NE(out.find("Facets with 1 disconnected edge  :     3"), std::string::npos) << out;
    CStlPart part;
    TestReporter().answer = true;
    ASSERT_TRUE(part.LoadStl(Fixture("cube40_open_side.stl"), false));
    // One missing triangle leaves three open edges, each belonging to a different neighbouring
    // facet. That is why the two counts agree at 3.
    EXPECT_EQ(part.solid.GetStatistics().open, 3);
}

// A height of 100 gives 800 slices, 8 per unit. Twisting takes a third of them, rounded down: 800
// / 3 = 266. Cutout offsets of 10 and 15 leave 75 units, hence 75 * 8 = 600.
TEST(StlPart, MeshSliceCounts)
{
    CStlPart part;
    MakeBoxPart(part, 10.0, 10.0, 100.0);
    EXPECT_EQ(part.GetMeshSliceCount(), 800);
    part.rotations.twisted = 1;
    EXPECT_EQ(part.GetMeshSliceCount(), 266);
    part.rotations.twisted = 0;
    part.cutoutOffset = {10.0, 15.0};
    EXPECT_EQ(part.GetMeshSliceCount(), 600);
}

TEST(StlPart, SectionSeriesHeights)
{
    CStlPart part;
    MakeBoxPart(part, 50.0, 30.0, 200.0);
    CSlicesStlArray sections;
    ASSERT_TRUE(part.MakeSections(sections, 21));
    ASSERT_EQ(sections.GetSize(), 21);
    // The series runs from the top down with a spacing of 200 / 20 = 10. The two end sections are
    // moved inwards by 1, to 199 and 1, because a cut exactly at 200 or 0 would lie in a face of
    // the box.
    EXPECT_NEAR(sections[0].height, 199.0, 1e-9);
    EXPECT_NEAR(sections[20].height, 1.0, 1e-9);
    for (int i = 1; i < 20; ++i)
        EXPECT_NEAR(sections[i].height, 200.0 - 10.0 * i, 1e-9) << i;
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(sections[i].state, SectionState::Computed);
        // Every horizontal cut of the box is 50 x 30 = 1500, so the total also shows that each
        // section is added exactly once.
        EXPECT_NEAR(sections[i].sectionArea, 1500.0, 1e-6);
    }
    EXPECT_NEAR(sections.totalSectionArea, 21 * 1500.0, 1e-6);

    // n = 1 or 2 make three sections.
    for (int n : {1, 2}) {
        CSlicesStlArray s;
        ASSERT_TRUE(part.MakeSections(s, n));
        EXPECT_EQ(s.GetSize(), 3);
    }
    // Too flat for three sections.
    CStlPart flat;
    MakeBoxPart(flat, 10.0, 10.0, 0.15);
    CSlicesStlArray s;
    EXPECT_FALSE(flat.MakeSections(s, 3));
}

TEST(StlPart, SeparateRegionsOfOneHeightAddUp)
{
    // Two boxes side by side: once only the last region's hull area was kept.
    CStlPart part;
    ASSERT_TRUE(part.LoadStl(Fixture("cube40.stl"), false));
    CStlSolid second;
    second.MakeBox(10.0, 10.0, 40.0);
    CTransform3D move;
    move.Translate(40.0, 0.0, 0.0, 0);
    second.Transform(move);
    part.solid.triangles.AppendCopies(second.triangles);
    part.solid.Reset();
    CSliceStl s;
    s.height = 20.0;
    ASSERT_TRUE(part.ComputeSectionRegions(s));
    EXPECT_EQ(s.regions.size(), 2u);
    // The section area is the sum over the regions, 1700. The hull of the merged region also
    // covers the gap between the boxes and must therefore be larger.
    EXPECT_NEAR(s.sectionArea, 1600.0 + 100.0, 1e-6);
    // The merged region is the hull around both.
    EXPECT_GT(std::abs(ContourSignedArea(s.mergedRegion)), 1700.0);
}

TEST(StlPart, SectionAreasMatchTheTorusClosedForm)
{
    // A torus's horizontal section at height z is a ring between the radii
    // R -/+ sqrt(r^2 - (z - r)^2); the facets make it a little smaller.
    const double R = 30.0, r = 10.0;
    CStlPart part;
    MakeTorus(part.solid, R, r, 128, 64);
    CSliceStl s;
    s.height = 10.0;  // the widest section: outer 40, inner 20
    ASSERT_TRUE(s.Compute(part.solid, 0.0));
    ASSERT_EQ(s.regions.size(), 2u);
    // The order of the two regions is not assumed; the larger area is taken as the outer ring and
    // the smaller as the inner one.
    const double outer = std::max(std::abs(ContourSignedArea(s.regions[0])), std::abs(ContourSignedArea(s.regions[1])));
    const double inner = std::min(std::abs(ContourSignedArea(s.regions[0])), std::abs(ContourSignedArea(s.regions[1])));
    // The polygon of n sides inscribed in a circle: n/2 r^2 sin(2 pi / n).
    const auto polygon = [](double radius, int n) {
        return n / 2.0 * radius * radius * std::sin(2 * std::numbers::pi / n);
    };
    // The facets matter at this tolerance: for radius 40 and 128 sides the polygon has about
    // 5024.5, while the circle has about 5026.5.
    EXPECT_NEAR(outer, polygon(40.0, 128), 1e-6);
    EXPECT_NEAR(inner, polygon(20.0, 128), 1e-6);
}

TEST(StlPart, ContourPairsMatchByCentroidAndStartAtTheClosestVertices)
{
    // Builds a closed square with its lower left corner at (x, y). The corner order sets the sign
    // of its area: positive when counterclockwise, negative when clockwise.
    auto square = [](double x, double y, double side, bool ccw) {
        StlContour c;
        const std::vector<std::pair<double, double>> corners =
            ccw ? std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}
                : std::vector<std::pair<double, double>>{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (const auto& [u, v] : corners)
            c.AddPoint(x + u * side, y + v * side);
        CloseContour(c);
        return c;
    };
    const StlContourList a = {square(0, 0, 10, true), square(50, 0, 10, true)};
    // Listed in the opposite order to a, with the first square clockwise. The centroids are (55,
    // 5) and (5, 5), so matching has to swap the two and orienting has to reverse one.
    const StlContourList b = {square(51, 1, 8, false), square(1, 1, 8, true)};
    StlContourList ma, mb;
    ASSERT_TRUE(CSliceStl::MatchContours(a, b, ma, mb));
    ASSERT_EQ(mb.size(), 2u);
    EXPECT_NEAR(ContourCentroid(mb[0]).x, 5.0, 1e-9);
    EXPECT_NEAR(ContourCentroid(mb[1]).x, 55.0, 1e-9);
    CSliceStl::OrientPair(ma[1], mb[1]);
    EXPECT_GT(ContourSignedArea(ma[1]), 0.0);
    EXPECT_GT(ContourSignedArea(mb[1]), 0.0);
    int ia = -1, ib = -1;
    ASSERT_TRUE(CSliceStl::FindStartPoints(ma[1], mb[1], ia, ib));
    // All four pairs of corresponding corners are equally close, at the square root of 2, so these
    // checks also fix which of the equal pairs is chosen.
    EXPECT_NEAR(ma[1].GetAt(ia)->x, 50.0, 1e-9);
    EXPECT_NEAR(mb[1].GetAt(ib)->x, 51.0, 1e-9);
    EXPECT_NEAR(mb[1].GetAt(ib)->y, 1.0, 1e-9);
    // Counts that differ do not match.
    StlContourList one = {square(0, 0, 1, true)};
    EXPECT_FALSE(CSliceStl::MatchContours(a, one, ma, mb));
}

TEST(StlPart, SectionRegionsFromChainedCurves)
{
    // A box with a smaller box inside (a hollow part's inner wall) and a
    // sliver beside it (area 0.05).
    CStlPart part;
    part.solid.MakeBox(40.0, 40.0, 10.0);
    const auto addBox = [&](double sx, double sy, double x, double y) {
        CStlSolid box;
        box.MakeBox(sx, sy, 10.0);
        CTransform3D move;
        move.Translate(x, y, 0.0, 0);
        box.Transform(move);
        part.solid.triangles.AppendCopies(box.triangles);
    };
    addBox(10.0, 10.0, 15.0, 15.0);
    addBox(0.5, 0.1, 50.0, 0.0);
    part.solid.Reset();
    struct Case {
        const char* name;
        bool dropNested;
        bool close;
        std::vector<double> areas;  // largest first
    };
    for (const Case& c : std::vector<Case>{{"all", false, false, {1600.0, 100.0}},
                                           {"all closed", false, true, {1600.0, 100.0}},
                                           {"outer only", true, true, {1600.0}}}) {
        SCOPED_TRACE(c.name);
        part.ClearSectionCache();
        std::vector<StlSectionCurve> out(1);  // appended after what is there
        // The sliver of 0.05 appears in none of the expected lists: it is dropped whether or not
        // nested contours are kept.
        ASSERT_TRUE(part.GetSectionRegions(out, 5.0, c.close, c.dropNested));
        ASSERT_EQ(out.size(), c.areas.size() + 1);
        std::vector<double> areas;
        for (std::size_t i = 1; i < out.size(); ++i) {
            EXPECT_DOUBLE_EQ(out[i].z, 5.0);
            // Regions come back closed even in the cases that do not ask for closing.
            EXPECT_TRUE(out[i].closed);
            EXPECT_EQ(IsContourClosed(out[i].points), true);
            areas.push_back(std::abs(ContourSignedArea(out[i].points)));
        }
        std::sort(areas.rbegin(), areas.rend());
        for (std::size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], c.areas[i], 1e-9);
        EXPECT_EQ(part.GetSectionCacheSize(), static_cast<int>(c.areas.size()));
        // The cache answers both kinds of section within its gap.
        const int cuts = part.GetSectionCutCount();
        std::vector<StlSectionCurve> again, contours;
        // Both heights are 0.004 from the cut at 5.0, so the counter must stand still. In the
        // outer-only case the second call does not ask to drop nested contours, yet gets one: the
        // cache holds the list already filtered.
        ASSERT_TRUE(part.GetSectionRegions(again, 5.004, c.close, c.dropNested));
        ASSERT_TRUE(part.GetSectionContours(contours, 4.996, c.close, false));
        EXPECT_EQ(part.GetSectionCutCount(), cuts);
        EXPECT_EQ(again.size(), c.areas.size());
        EXPECT_EQ(contours.size(), c.areas.size());
    }
    // Beside the solid: no cut, nothing appended, nothing cached.
    part.ClearSectionCache();
    std::vector<StlSectionCurve> none;
    // Height 20 is above the solid, which ends at 10. Here the result is false, unlike a cut whose
    // contours are merely too small.
    EXPECT_FALSE(part.GetSectionRegions(none, 20.0, true, false));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(part.GetSectionCacheSize(), 0);
}
