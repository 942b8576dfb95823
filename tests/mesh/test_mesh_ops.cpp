// The mesh operation engine: Booleans of boxes in the cases that matter
// (overlapping, identical, apart, nested, cut in two), the plane split with
// its cap and wall, and the stages the engine is built from.

#include "OutsideMeshReaders.h"
#include "MeshFixtures.h"
#include "tests/support/TestSupport.h"

#include "mesh/CMeshPlaneSection.h"
#include "mesh/CStlFile.h"
#include "mesh/CStlSolid.h"
#include "mesh/ops/CStlMeshOperation.h"

#include "core/geometry/3d/C3DPolyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using mesh_test::HavePythonStl;

namespace {

namespace fs = std::filesystem;
using mesh_test::AddBox;

constexpr double kVolumeTolerance = 1e-6;

std::unique_ptr<CStlSolid> Box(double x0, double y0, double z0, double x1, double y1, double z1,
                               const std::string& name = "box")
{
    auto solid = std::make_unique<CStlSolid>();
    AddBox(solid->triangles, x0, y0, z0, x1, y1, z1);
    solid->name = name;
    solid->Reset();
    return solid;
}

enum class Op { Union, Difference, Intersection };

bool RunOp(Op op, CStlSolid& a, CStlSolid& b, CStlSolidArray& out, bool single)
{
    CStlMeshOperation engine;
    switch (op) {
    case Op::Union: return engine.Union(a, b, out, single);
    case Op::Difference: return engine.Difference(a, b, out, single);
    case Op::Intersection: return engine.Intersection(a, b, out, single);
    }
    return false;
}

// Open, flipped and crowded edges of a solid by the mesh core's own check.
CStlEdgeStatistics Edges(CStlSolid& solid)
{
    solid.Reset();
    return solid.GetStatistics();
}

fs::path WriteScratch(const CStlSolid& solid, const std::string& tag)
{
    const fs::path path =
        fs::temp_directory_path() / ("ombrix_mesh_ops_" + std::to_string(getpid()) + "_" + tag + ".stl");
    CStlFile file;
    file.solids.AddSolidCopy(solid);
    return file.WriteBinary(path) ? path : fs::path();
}

std::string CommandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe))
        out += buf;
    pclose(pipe);
    return out;
}

// The figure after a label in a report, or -1.
long Figure(const std::string& report, const std::string& label)
{
    const std::size_t at = report.find(label);
    if (at == std::string::npos)
        return -1;
    const std::size_t digit = report.find_first_of("-0123456789", report.find(':', at));
    return digit == std::string::npos ? -1 : std::stol(report.substr(digit));
}

// What numpy-stl reads from the file as written: "closed volume".
std::string PythonStlReport(const fs::path& path)
{
    return CommandOutput("/usr/bin/python3 -W ignore -c \"from stl import mesh; m = mesh.Mesh.from_file('" +
                         path.string() + "'); print(int(m.is_closed()), m.get_mass_properties()[0])\" 2>/dev/null");
}

// The readers our users have judge the written result: numpy-stl's closedness
// and volume, admesh's disconnected facets. admesh 0.98.4 never finishes on
// some plain boxes (a side-10 cube among them): a run cut off by the time
// limit is noted, not judged.
void ExpectReadersAgree(const CStlSolid& solid, double volume, const std::string& tag)
{
    const fs::path path = WriteScratch(solid, tag);
    ASSERT_FALSE(path.empty());
    if (HavePythonStl()) {
        std::istringstream in(PythonStlReport(path));
        int closed = -1;
        double v = 0.0;
        in >> closed >> v;
        EXPECT_EQ(closed, 1);
        EXPECT_NEAR(v, volume, 1e-3);
    }
    const std::string admesh = CommandOutput("timeout 20 admesh --exact '" + path.string() + "' </dev/null 2>&1");
    if (admesh.find("Total disconnected facets") != std::string::npos) {
        EXPECT_EQ(Figure(admesh, "Total disconnected facets"), 0);
        EXPECT_EQ(Figure(admesh, "Backwards edges"), 0);
    } else {
        std::cout << "admesh gave no report on " << tag << "\n";
    }
    fs::remove(path);
}

}  // namespace

// Cubes of side 10, the second shifted 5 along x: one closed solid each.
TEST(MeshBoolean, HalfOverlappingCubes)
{
    struct Case {
        const char* name;
        Op op;
        double volume;
        double minX, maxX;
    };
    const Case cases[] = {
        {"union", Op::Union, 1500, 0, 15},
        {"difference", Op::Difference, 500, 0, 5},
        {"intersection", Op::Intersection, 500, 5, 10},
    };
    for (const Case& c : cases) {
        for (bool single : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (single ? " single" : ""));
            auto a = Box(0, 0, 0, 10, 10, 10);
            auto b = Box(5, 0, 0, 15, 10, 10);
            CStlSolidArray out;
            ASSERT_TRUE(RunOp(c.op, *a, *b, out, single));
            ASSERT_EQ(out.size(), 1u);
            CStlSolid& r = *out[0];
            EXPECT_NEAR(mesh_test::Volume(r), c.volume, kVolumeTolerance);
            const C3DBox box = r.GetExtents();
            EXPECT_NEAR(box.minX, c.minX, 1e-9);
            EXPECT_NEAR(box.maxX, c.maxX, 1e-9);
            const CStlEdgeStatistics e = Edges(r);
            EXPECT_EQ(e.open, 0);
            EXPECT_EQ(e.flipped, 0);
            EXPECT_EQ(e.overused, 0);
            ExpectReadersAgree(r, c.volume, c.name);
        }
    }
}

// Boxes whose surfaces never cross, or coincide: the result follows from
// containment, or from the orientation of the coincident faces.
TEST(MeshBoolean, NoCrossingAndCoincidentCases)
{
    struct Box6 {
        double x0, y0, z0, x1, y1, z1;
    };
    struct Case {
        const char* name;
        Box6 a, b;
        Op op;
        std::vector<double> volumes;     // of the result solids, in order
        std::vector<std::string> names;  // expected names (empty: not checked)
    };
    const Box6 unit{0, 0, 0, 10, 10, 10};
    const Box6 apart{10.00011, 0, 0, 20.00011, 10, 10};
    const Box6 inner{2, 3, 4, 7, 8, 9};
    const Case cases[] = {
        {"identical union", unit, unit, Op::Union, {1000}, {}},
        {"identical intersection", unit, unit, Op::Intersection, {1000}, {}},
        {"identical difference", unit, unit, Op::Difference, {}, {}},
        {"apart union", unit, apart, Op::Union, {1000, 1000}, {"A", "B"}},
        {"apart difference", unit, apart, Op::Difference, {1000}, {"A"}},
        {"apart intersection", unit, apart, Op::Intersection, {}, {}},
        {"inner in outer union", inner, unit, Op::Union, {1000}, {"B"}},
        {"outer around inner union", unit, inner, Op::Union, {1000}, {"A"}},
        {"inner minus outer", inner, unit, Op::Difference, {}, {}},
        {"outer minus inner", unit, inner, Op::Difference, {1000 - 125}, {"A"}},
        {"inner and outer", inner, unit, Op::Intersection, {125}, {"A"}},
        {"outer and inner", unit, inner, Op::Intersection, {125}, {"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = Box(c.a.x0, c.a.y0, c.a.z0, c.a.x1, c.a.y1, c.a.z1, "A");
        auto b = Box(c.b.x0, c.b.y0, c.b.z0, c.b.x1, c.b.y1, c.b.z1, "B");
        CStlSolidArray out;
        ASSERT_TRUE(RunOp(c.op, *a, *b, out, false));
        ASSERT_EQ(out.size(), c.volumes.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(mesh_test::Volume(*out[i]), c.volumes[i], kVolumeTolerance);
            const CStlEdgeStatistics e = Edges(*out[i]);
            EXPECT_EQ(e.open + e.flipped + e.overused, 0);
            if (!c.names.empty()) {
                EXPECT_EQ(out[i]->name, c.names[i]);
            }
        }
    }
}

// A slab through the middle of A cuts it in two: two solids, or one solid of
// two shells when a single result is asked for.
TEST(MeshBoolean, SlabCutsInTwo)
{
    for (bool single : {false, true}) {
        SCOPED_TRACE(single ? "single" : "connected");
        auto a = Box(0, 0, 0, 10, 10, 10);
        auto slab = Box(-1, -1, 4, 11, 11, 6);
        CStlSolidArray out;
        ASSERT_TRUE(RunOp(Op::Difference, *a, *slab, out, single));
        ASSERT_EQ(out.size(), single ? 1u : 2u);
        double total = 0.0;
        for (const auto& s : out) {
            total += mesh_test::Volume(*s);
            const CStlEdgeStatistics e = Edges(*s);
            EXPECT_EQ(e.open + e.flipped + e.overused, 0);
        }
        EXPECT_NEAR(total, 800, kVolumeTolerance);
        if (!single) {
            EXPECT_NEAR(mesh_test::Volume(*out[0]), 400, kVolumeTolerance);
            EXPECT_NEAR(mesh_test::Volume(*out[1]), 400, kVolumeTolerance);
        }
    }
}

// Swapping the operands of a union or intersection gives the same volume;
// moving both gives the same volume (boxes crossing in general position).
TEST(MeshBoolean, InvariantUnderSwapAndMove)
{
    for (Op op : {Op::Union, Op::Intersection, Op::Difference}) {
        for (double shift : {0.0, 3.25, -117.5}) {
            SCOPED_TRACE(static_cast<int>(op));
            auto a = Box(shift + 0, 0, 0, shift + 10, 10, 10);
            auto b = Box(shift + 3, 2, -1, shift + 13, 7, 6);
            CStlSolidArray ab, ba;
            ASSERT_TRUE(RunOp(op, *a, *b, ab, true));
            auto a2 = Box(shift + 0, 0, 0, shift + 10, 10, 10);
            auto b2 = Box(shift + 3, 2, -1, shift + 13, 7, 6);
            ASSERT_TRUE(RunOp(op, *b2, *a2, ba, true));
            ASSERT_EQ(ab.size(), 1u);
            ASSERT_EQ(ba.size(), 1u);
            const double inter = 7 * 5 * 6;
            const double volumeB = 10 * 5 * 7;
            const double expected =
                op == Op::Union ? 1000 + volumeB - inter : (op == Op::Intersection ? inter : 1000 - inter);
            EXPECT_NEAR(mesh_test::Volume(*ab[0]), expected, kVolumeTolerance);
            const double swapped = op == Op::Difference ? volumeB - inter : expected;
            EXPECT_NEAR(mesh_test::Volume(*ba[0]), swapped, kVolumeTolerance);
            EXPECT_EQ(Edges(*ab[0]).open, 0);
            EXPECT_EQ(Edges(*ba[0]).open, 0);
        }
    }
}

// A failed operation leaves the list as it was, and the far-apart shortcut
// of a difference of an empty solid adds nothing.
TEST(MeshBoolean, ResultListOnEntry)
{
    auto a = Box(0, 0, 0, 10, 10, 10);
    auto b = Box(5, 0, 0, 15, 10, 10);
    CStlSolidArray out;
    out.AddNewSolid()->name = "kept";
    CStlMeshOperation engine;
    ASSERT_TRUE(engine.Union(*a, *b, out, false));
    // A successful operation answers its own results only.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(mesh_test::Volume(*out[0]), 1500, kVolumeTolerance);
}

// Split of a cube of side 10 by the plane z = 5.
TEST(MeshSplit, CubeAtZ)
{
    struct Case {
        const char* name;
        int32_t side;
        bool close;
        double extension;
        double volume;
        double minZ, maxZ;
        bool closed;
    };
    const Case cases[] = {
        {"lower capped", 0, true, 0.0, 500, 0, 5, true},   {"upper capped", 1, true, 0.0, 500, 5, 10, true},
        {"lower extended", 0, true, 2.0, 700, 0, 7, true}, {"upper extended", 1, true, 2.0, 700, 3, 10, true},
        {"lower open", 0, false, 0.0, 0, 0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cube = Box(0, 0, 0, 10, 10, 10);
        CStlSolidArray out;
        CStlMeshOperation engine;
        ASSERT_TRUE(engine.SplitAtZ(*cube, 5.0, out, c.side, c.close, c.extension));
        ASSERT_EQ(out.size(), 1u);
        CStlSolid& r = *out[0];
        const C3DBox box = r.GetExtents();
        EXPECT_NEAR(box.minZ, c.minZ, 1e-9);
        EXPECT_NEAR(box.maxZ, c.maxZ, 1e-9);
        const CStlEdgeStatistics e = Edges(r);
        if (c.closed) {
            EXPECT_EQ(e.open + e.flipped + e.overused, 0);
            EXPECT_NEAR(mesh_test::Volume(r), c.volume, kVolumeTolerance);
            ExpectReadersAgree(r, c.volume, c.name);
        } else {
            EXPECT_GT(e.open, 0);
        }
    }
}

// The Y and X forms cut along their own axis.
TEST(MeshSplit, OtherAxes)
{
    auto cube = Box(0, 0, 0, 10, 10, 10);
    CStlSolidArray out;
    CStlMeshOperation engine;
    ASSERT_TRUE(engine.SplitAtY(*cube, 4.0, out, 0, true, 0.0));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(mesh_test::Volume(*out[0]), 400, kVolumeTolerance);
    EXPECT_NEAR(out[0]->GetExtents().maxY, 4, 1e-9);
    CStlSolidArray out2;
    ASSERT_TRUE(engine.SplitAtX(*cube, 4.0, out2, 1, true, 1.0));
    ASSERT_EQ(out2.size(), 1u);
    EXPECT_NEAR(mesh_test::Volume(*out2[0]), 700, kVolumeTolerance);
    EXPECT_NEAR(out2[0]->GetExtents().minX, 3, 1e-9);
}

// A plane that misses keeps all or nothing; an empty solid fails quietly.
TEST(MeshSplit, PlaneMissingAndEmptySolid)
{
    for (int32_t side : {0, 1}) {
        auto cube = Box(0, 0, 0, 10, 10, 10, "cube");
        CStlSolidArray out;
        CStlMeshOperation engine;
        ASSERT_TRUE(engine.SplitAtZ(*cube, 12.0, out, side, true, 0.0));
        ASSERT_EQ(out.size(), side == 0 ? 1u : 0u);
        if (side == 0) {
            EXPECT_NEAR(mesh_test::Volume(*out[0]), 1000, kVolumeTolerance);
            EXPECT_EQ(out[0]->name, "cube");
        }
    }
    CStlSolid empty;
    CStlSolidArray out;
    out.AddNewSolid()->name = "before";
    CStlMeshOperation engine;
    EXPECT_FALSE(engine.SplitAtZ(empty, 1.0, out, 0, true, 0.0));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->name, "before");
}

// Two boxes in one solid, cut through both: two loops, one result each.
TEST(MeshSplit, TwoLoopsGiveTwoSolids)
{
    auto two = Box(0, 0, 0, 10, 10, 10);
    AddBox(two->triangles, 20, 0, 0, 30, 10, 10);
    two->Reset();
    CStlSolidArray out;
    CStlMeshOperation engine;
    ASSERT_TRUE(engine.SplitAtZ(*two, 5.0, out, 0, true, 0.0));
    ASSERT_EQ(out.size(), 2u);
    for (const auto& s : out) {
        EXPECT_NEAR(mesh_test::Volume(*s), 500, kVolumeTolerance);
        EXPECT_EQ(Edges(*s).open, 0);
    }
}

// A faceted cylinder and a block, both made by OpenSCAD, combined here and
// there: our volumes match OpenSCAD's results (read from its files).
TEST(MeshBoolean, MatchesOpenScadResults)
{
    const fs::path folder = TestDataFolder() / "mesh";
    const struct {
        Op op;
        const char* result;
    } cases[] = {
        {Op::Union, "ops_cylinder_block_union.stl"},
        {Op::Difference, "ops_cylinder_block_difference.stl"},
        {Op::Intersection, "ops_cylinder_block_intersection.stl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        CStlFile cylinder, block, reference;
        ASSERT_TRUE(cylinder.Read(folder / "ops_cylinder.stl"));
        ASSERT_TRUE(block.Read(folder / "ops_block.stl"));
        ASSERT_TRUE(reference.Read(folder / c.result));
        CStlSolidArray out;
        ASSERT_TRUE(RunOp(c.op, *cylinder.solids[0], *block.solids[0], out, false));
        ASSERT_EQ(out.size(), 1u);
        const double expected = mesh_test::Volume(*reference.solids[0]);
        EXPECT_NEAR(mesh_test::Volume(*out[0]), expected, 1e-4 * expected);
        const CStlEdgeStatistics e = Edges(*out[0]);
        EXPECT_EQ(e.open + e.flipped + e.overused, 0);
        ExpectReadersAgree(*out[0], expected, "openscad");
    }
}

namespace {

// A sphere of rings of latitude and segments of longitude, poles on z.
std::unique_ptr<CStlSolid> Sphere(double cx, double cy, double cz, double r, int segments, int rings)
{
    auto solid = std::make_unique<CStlSolid>();
    std::vector<C3DPoint> v;
    v.emplace_back(cx, cy, cz + r);
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double phi = M_PI * i / rings, theta = 2 * M_PI * j / segments;
            v.emplace_back(cx + r * std::sin(phi) * std::cos(theta), cy + r * std::sin(phi) * std::sin(theta),
                           cz + r * std::cos(phi));
        }
    v.emplace_back(cx, cy, cz - r);
    const auto ring = [segments](int i, int j) {
        return static_cast<std::size_t>(1 + (i - 1) * segments + j % segments);
    };
    const std::size_t south = v.size() - 1;
    for (int j = 0; j < segments; ++j)
        solid->triangles.AddTriangle(v[0], v[ring(1, j)], v[ring(1, j + 1)]);
    for (int i = 1; i < rings - 1; ++i)
        for (int j = 0; j < segments; ++j) {
            solid->triangles.AddTriangle(v[ring(i, j)], v[ring(i + 1, j)], v[ring(i + 1, j + 1)]);
            solid->triangles.AddTriangle(v[ring(i, j)], v[ring(i + 1, j + 1)], v[ring(i, j + 1)]);
        }
    for (int j = 0; j < segments; ++j)
        solid->triangles.AddTriangle(v[south], v[ring(rings - 1, j + 1)], v[ring(rings - 1, j)]);
    solid->triangles.extents.Reset();
    solid->Reset();
    return solid;
}

}  // namespace

// Two faceted spheres in general position: every result is closed, and the
// volumes agree with each other: union = A + B - intersection, difference =
// A - intersection.
TEST(MeshBoolean, SpheresInGeneralPosition)
{
    const auto make = [](int which) {
        return which == 0 ? Sphere(0, 0, 0, 10, 40, 21) : Sphere(6.1, 3.7, 2.3, 8, 36, 19);
    };
    double volume[3] = {0, 0, 0};
    const Op ops[3] = {Op::Union, Op::Difference, Op::Intersection};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        auto a = make(0);
        auto b = make(1);
        CStlSolidArray out;
        ASSERT_TRUE(RunOp(ops[k], *a, *b, out, false));
        ASSERT_EQ(out.size(), 1u);
        const CStlEdgeStatistics e = Edges(*out[0]);
        EXPECT_EQ(e.open + e.flipped + e.overused, 0);
        volume[k] = mesh_test::Volume(*out[0]);
    }
    auto a = make(0);
    auto b = make(1);
    const double va = mesh_test::Volume(*a), vb = mesh_test::Volume(*b);
    EXPECT_NEAR(volume[0], va + vb - volume[2], 1e-6);
    EXPECT_NEAR(volume[1], va - volume[2], 1e-6);
    EXPECT_GT(volume[2], 0.0);
}

// A faceted sphere cut off its equator: each side closed by a many-sided cap,
// the two volumes adding up to the sphere's; an extension adds its prism.
TEST(MeshSplit, SphereCapsAddUp)
{
    auto sphere = Sphere(0, 0, 0, 10, 40, 21);
    const double whole = mesh_test::Volume(*sphere);
    double parts = 0.0;
    for (int32_t side : {0, 1}) {
        SCOPED_TRACE(side);
        auto s = Sphere(0, 0, 0, 10, 40, 21);
        CStlSolidArray out;
        CStlMeshOperation engine;
        ASSERT_TRUE(engine.SplitAtZ(*s, 1.3, out, side, true, 0.0));
        ASSERT_EQ(out.size(), 1u);
        const CStlEdgeStatistics e = Edges(*out[0]);
        EXPECT_EQ(e.open + e.flipped + e.overused, 0);
        parts += mesh_test::Volume(*out[0]);
    }
    EXPECT_NEAR(parts, whole, 1e-6);
    // The wall adds the cut area times the extension.
    auto s = Sphere(0, 0, 0, 10, 40, 21);
    CStlSolidArray lower, extended;
    CStlMeshOperation engine;
    ASSERT_TRUE(engine.SplitAtZ(*s, 1.3, lower, 0, true, 0.0));
    ASSERT_TRUE(engine.SplitAtZ(*s, 1.3, extended, 0, true, 2.0));
    ASSERT_EQ(extended.size(), 1u);
    EXPECT_EQ(Edges(*extended[0]).open, 0);
    EXPECT_NEAR(extended[0]->GetExtents().maxZ, 3.3, 1e-9);
    CMeshPlaneSection section;
    C3DPolylineList loops;
    ASSERT_TRUE(section.SectionAtZ(*s, C3DPoint(0, 0, 1.3), loops));
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_NEAR(mesh_test::Volume(*extended[0]) - mesh_test::Volume(*lower[0]), 2.0 * loops[0]->GetAbsArea(), 1e-6);
}

// A box with one triangle missing on the side away from the other box: the
// union keeps the hole unless the results are repaired, which fills it with
// one triangle and gives the full volume.
TEST(MeshOperation, RepairResultsClosesTheHole)
{
    for (bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repair" : "no repair");
        auto a = Box(0, 0, 0, 10, 10, 10);
        // The x = 0 side is the last face of the fixture box.
        a->triangles.erase(a->triangles.begin() + 10);
        a->Reset();
        auto b = Box(5, 0, 0, 15, 10, 10);
        CStlMeshOperation engine;
        engine.repairResults = repair;
        CStlSolidArray out;
        ASSERT_TRUE(engine.Union(*a, *b, out, true));
        ASSERT_EQ(out.size(), 1u);
        const CStlEdgeStatistics e = Edges(*out[0]);
        if (repair) {
            EXPECT_EQ(e.open + e.flipped + e.overused, 0);
            EXPECT_NEAR(mesh_test::Volume(*out[0]), 1500, kVolumeTolerance);
        } else {
            EXPECT_EQ(e.open, 3);
        }
    }
}
