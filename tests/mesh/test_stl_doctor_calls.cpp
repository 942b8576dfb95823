// The calls the check-and-repair tool makes, without its window: read a
// file, check its edges, close its holes, write it, and read the result back.

#include "OutsideMeshReaders.h"
#include "mesh/CStlFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using mesh_test::AdmeshFigure;

namespace {

namespace fs = std::filesystem;

// Runs a whole repair on three mesh fixtures and judges the result from the file it wrote, not
// from the solid in memory. RunDoctor carries both edge counts, the repair's answer, the volume
// and the triangle count out of its two file objects, and the test compares them per fixture. The
// order of steps matters: the edges are counted before the holes are closed, and the file is
// written after.
struct DoctorResult {
    CStlEdgeStatistics before;
    bool repaired = false;
    CStlEdgeStatistics after;
    double volume = 0;
    std::size_t triangles = 0;
};

// Read, check, repair every solid, write, and measure what was written.
DoctorResult RunDoctor(const fs::path& input, const fs::path& output)
{
    DoctorResult r;
    CStlFile file;
    EXPECT_TRUE(file.Read(input)) << input;
    EXPECT_EQ(file.solids.size(), 1u);
    CStlSolid& solid = *file.solids[0];
    r.before = solid.GetStatistics();
    // Repairs the solid inside file, which the reference stands for, so the write below stores the
    // repaired triangles.
    r.repaired = solid.CloseHoles();
    EXPECT_TRUE(file.WriteBinary(output));
    CStlFile back;
    EXPECT_TRUE(back.Read(output));
    r.after = back.solids[0]->GetStatistics();
    r.volume = back.solids[0]->GetVolume(false);
    r.triangles = back.solids[0]->triangles.size();
    return r;
}

}  // namespace

TEST(StlDoctorCalls, ReadCheckCloseWrite)
{
    struct Case {
        const char* file;
        int openBefore;
        std::size_t triangles;
    } cases[] = {{"cube10_open.stl", 4, 12}, {"cube10.stl", 0, 12}, {"openscad_drilled.stl", 0, 0}};
    for (const auto& c : cases) {
        const fs::path output = TestHome() / (std::string("fixed_") + c.file);
        const DoctorResult r = RunDoctor(TestDataFolder() / "mesh" / c.file, output);
        EXPECT_EQ(r.before.open, c.openBefore) << c.file;
        EXPECT_TRUE(r.repaired) << c.file;
        EXPECT_EQ(r.after.open, 0) << c.file;
        EXPECT_EQ(r.after.flipped, 0) << c.file;
        EXPECT_EQ(r.after.overused, 0) << c.file;
        // A count of 0 marks a fixture whose triangle count and volume are not compared; for the
        // two cubes they must be 12 and 1000.
        if (c.triangles) {
            EXPECT_EQ(r.triangles, c.triangles) << c.file;
            EXPECT_NEAR(r.volume, 1000.0, 1e-6) << c.file;
        }
        // Asks the shell first, so the test also runs where admesh is not installed.
        if (std::system("command -v admesh >/dev/null 2>&1") == 0) {
            const std::string report = CommandOutput("admesh --exact '" + output.string() + "' 2>&1");
            EXPECT_EQ(AdmeshFigure(report, "Total disconnected facets"), 0) << report;
            EXPECT_EQ(AdmeshFigure(report, "Backwards edges"), 0) << report;
        }
    }
}
