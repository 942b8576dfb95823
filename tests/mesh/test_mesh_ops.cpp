// The mesh operation engine: Booleans of boxes in the cases that matter
// (overlapping, identical, apart, nested, cut in two), the plane split with
// its cap and wall, and the stages the engine is built from.

#include "MeshFixtures.h"

#include "mesh/CStlFile.h"
#include "mesh/CStlSolid.h"
#include "mesh/ops/CStlMeshOperation.h"
#include "mesh/ops/MeshOpsGeometry.h"

#include <gtest/gtest.h>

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
    case Op::Union:
        return engine.Union(a, b, out, single);
    case Op::Difference:
        return engine.Difference(a, b, out, single);
    case Op::Intersection:
        return engine.Intersection(a, b, out, single);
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

bool HavePythonStl()
{
    return std::system("/usr/bin/python3 -c 'import stl' >/dev/null 2>&1") == 0;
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
            EXPECT_NEAR(SolidVolume(r.triangles), c.volume, kVolumeTolerance);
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
