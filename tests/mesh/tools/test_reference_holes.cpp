// Reference holes drilled into two box molds meeting at the parting plane:
// the volume each mold loses (numpy-stl on the written file), admesh's
// verdict, where the cylinder runs for the depth cases, and the molds kept as
// they were when the hole cannot be drilled.

#include "mesh/tools/CReferenceHole.h"

#include "mesh/CStlFile.h"
#include "tests/mesh/tools/ToolFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace tools_test;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The z height where the molds touch: the top of moldA's box and the bottom of moldB's. Depths are
// measured from here, down into A and up into B.
constexpr double kPlane = 0.0;

class ReferenceHoleTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        AddBoxSolid(moldA, -20.0, 0.0);
        AddBoxSolid(moldB, 0.0, 20.0);
    }
    // Each box measures 100 x 100 x 20 mm, so a whole mold holds 200000 mm3. The triangles go
    // straight into the solid's list, and Reset follows once the list is complete.
    static void AddBoxSolid(CStlFile& mold, double z0, double z1)
    {
        CStlSolid* solid = mold.solids.AddNewSolid();
        mesh_test::AddBox(solid->triangles, 0, 0, z0, 100, 100, z1);
        solid->Reset();
    }
    CStlFile moldA;
    CStlFile moldB;
};

// Measures the first solid alone; a mold without solids counts as 0 instead of being indexed.
double VolumeOf(CStlFile& mold)
{
    return mold.solids.empty() ? 0.0 : mesh_test::Volume(*mold.solids[0]);
}

// The volume numpy-stl reads from the mold written as a file; admesh must find
// no facet left unconnected.
double ReadersVolume(const CStlFile& mold, const std::string& tag)
{
    const fs::path path = TestHome() / (tag + ".stl");
    EXPECT_TRUE(mold.WriteBinary(path));
    if (HaveAdmesh()) {
        // A report without the expected figure is printed and does not fail the test, so the
        // volume check below still runs.
        const std::string report = Admesh(path, "-e");
        if (report.find("disconnected facets") != std::string::npos)
            EXPECT_EQ(AdmeshFigure(report, "Total disconnected facets"), 0) << tag;
        else
            std::cout << "admesh gave no report on " << tag << "\n";
    }
    // A volume of -1 means that no reading was made; the caller compares volumes when the result
    // is 0 or more.
    return HavePythonStl() ? PythonStlVolume(path) : -1.0;
}

}  // namespace

TEST_F(ReferenceHoleTest, CylinderSpanForTheDepths)
{
    struct Case {
        const char* what;
        double depthA, depthB;
        double bottom, top;
    };
    // The cylinder stops exactly at a blind depth, but overshoots by 10 mm where it has to leave
    // the material. With no depth into A it starts at 0 - 10 = -10; through A it runs to -20 - 10
    // = -30. At 19.95 the remaining 0.05 counts as through, and the overshoot is added to the
    // depth given: -19.95 - 10 = -29.95.
    const Case cases[] = {
        {"6 and 6", 6, 6, -6, 6},
        {"no depth into A", 0, 6, -10, 6},
        {"A to its bottom goes through", 20, 6, -30, 6},
        {"A within the tolerance of its bottom", 19.95, 6, -29.95, 6},
        {"B to its top goes through", 6, 20, -6, 30},
        {"no depth into B", 6, 0, -6, 10},
    };
    const C3DBox boxA = moldA.solids.GetExtents();
    const C3DBox boxB = moldB.solids.GetExtents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReferenceHole hole;
        hole.x = 50;
        hole.y = 50;
        hole.depthA = c.depthA;
        hole.depthB = c.depthB;
        const CReferenceHole::Span span = hole.CylinderSpan(boxA, boxB, kPlane, CStlSettings().tolerance);
        EXPECT_NEAR(span.bottom, c.bottom, 1e-9);
        EXPECT_NEAR(span.top, c.top, 1e-9);
    }
}

TEST_F(ReferenceHoleTest, DrilledVolumesAndUntouchedMolds)
{
    struct Case {
        const char* what;
        double diameter, depthA, depthB;
        bool emptyB;
        bool result;
        double lossA, lossB;  // of the full cylinder volume; 0: unchanged
    };
    // The squared radius for a diameter of 6. A depth of 6 then removes about 3.1416 * 9 * 6 =
    // 169.6 mm3 from one mold.
    const double r2 = 9.0;
    const Case cases[] = {
        {"6 and 6", 6, 6, 6, false, true, kPi * r2 * 6, kPi * r2 * 6},
        {"no depth into A", 6, 0, 6, false, true, 0, kPi * r2 * 6},
        {"through A", 6, 20, 6, false, true, kPi * r2 * 20, kPi * r2 * 6},
        {"through B", 6, 6, 20, false, true, kPi * r2 * 6, kPi * r2 * 20},
        {"no depth at all", 6, 1e-9, 1e-9, false, true, 0, 0},
        {"empty B is skipped", 6, 6, 6, true, true, kPi * r2 * 6, 0},
        {"a cylinder that cannot be built", 0, 6, 6, false, false, 0, 0},
    };
    const double volumeA = VolumeOf(moldA);
    const double volumeB = VolumeOf(moldB);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row drills its own pair, so moldA and moldB stay whole for the next one. Without
        // the assignment b has no solids, which is the empty mold case.
        CStlFile a, b;
        a = moldA;
        if (!c.emptyB)
            b = moldB;
        // Counted before Apply, which changes the molds in place.
        const std::size_t trianglesA = a.solids[0]->triangles.size();
        CReferenceHole hole;
        hole.x = 50;
        hole.y = 50;
        hole.diameter = c.diameter;
        hole.depthA = c.depthA;
        hole.depthB = c.depthB;
        EXPECT_EQ(hole.Apply(a, b, kPlane), c.result);
        ASSERT_EQ(a.solids.size(), 1u);
        ASSERT_EQ(b.solids.size(), c.emptyB ? 0u : 1u);
        const struct {
            CStlFile& mold;
            double before, loss;
            const char* name;
        } molds[] = {{a, volumeA, c.lossA, "A"}, {b, c.emptyB ? 0.0 : volumeB, c.lossB, "B"}};
        for (const auto& m : molds) {
            SCOPED_TRACE(m.name);
            if (m.mold.solids.empty())
                continue;
            const double lost = m.before - VolumeOf(m.mold);
            // An expected loss of 0 is handled first, because the ratios below divide by it.
            if (m.loss == 0.0) {
                EXPECT_NEAR(lost, 0.0, 1e-9);
                continue;
            }
            // A polygon inside the circle: a little less than the round hole.
            EXPECT_GE(lost / m.loss, 0.95);
            // For a regular polygon with its corners on the circle, the lower bound of 0.95 needs
            // at least 12 sides: 12 give 0.955 of the circle's area, 11 give 0.946. The upper
            // bound leaves room for rounding alone.
            EXPECT_LE(lost / m.loss, 1.0 + 1e-9);
            // The row number and the mold's name keep the files apart, such as hole0A and hole0B.
            const double read = ReadersVolume(m.mold, std::string("hole") + std::to_string(n) + m.name);
            if (read >= 0.0) {
                EXPECT_GE((m.before - read) / m.loss, 0.95);
                // Looser than the check in memory, since binary STL stores coordinates as 32-bit
                // floats.
                EXPECT_LE((m.before - read) / m.loss, 1.0 + 1e-6);
            }
        }
        // An equal volume could also come from a mold cut up into other triangles, so the count
        // must match as well.
        if (c.lossA == 0.0) {
            EXPECT_EQ(a.solids[0]->triangles.size(), trianglesA);
        }
        ++n;
    }
}
