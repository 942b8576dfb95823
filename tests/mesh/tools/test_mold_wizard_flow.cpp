// The mold wizard's steps on a 100 x 50 x 40 box: the plane page's refusals
// and questions, the proposed and corrected heights, molds kept while nothing
// changes, the plain split, holes that cannot be drilled, and the molds saved
// standing on Z = 0 as the readers see them.

#include "mesh/tools/MoldWizardFlow.h"

#include "mesh/tools/MoldTexts.h"
#include "tests/mesh/tools/ToolFixtures.h"

#include <gtest/gtest.h>

#include <string>

using namespace tools_test;

namespace {

class MoldWizardFlowTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        ASSERT_TRUE(flow.LoadStl(WriteBoxes("part.stl", {{0, 0, 0, 100, 50, 40}})));
        flow.ChoosePlane(MoldPlane::XY);
    }
    bool Said(int id) const
    {
        for (const ReportedMessage& m : TestReporter().messages)
            if (m.id == id)
                return true;
        return false;
    }
    // Through the first two pages with the proposed heights.
    void BuildNegativeBoxMold()
    {
        ASSERT_EQ(flow.PlaneNext(), MoldStep::Next);
        flow.ComputeMinHeights();
        flow.ProposeHeights();
        ASSERT_EQ(flow.BlocksNext(), MoldStep::Next);
    }
    CMoldWizardFlow flow;
};

double FileVolume(CStlFile& file)
{
    double v = 0.0;
    for (auto& s : file.solids)
        v += mesh_test::Volume(*s);
    return v;
}

}  // namespace

TEST_F(MoldWizardFlowTest, PlanePageRefusesAndAsks)
{
    EXPECT_DOUBLE_EQ(flow.plane.distance, 20.0);
    flow.plane.distance = 90.0;
    EXPECT_EQ(flow.PlaneNext(), MoldStep::Stay);
    EXPECT_TRUE(Said(mold_texts::IDS_MOLD_NO_SECTION));

    // Two pieces: the question, No stays, Yes goes on with only the box offered.
    ASSERT_TRUE(flow.LoadStl(WriteBoxes("two.stl", {{0, 0, 0, 40, 50, 40}, {60, 0, 0, 100, 50, 40}})));
    flow.ChoosePlane(MoldPlane::XY);
    TestReporter().answers = {false, true};
    EXPECT_EQ(flow.PlaneNext(), MoldStep::Stay);
    EXPECT_TRUE(Said(mold_texts::IDS_MOLD_SEVERAL_SECTIONS));
    EXPECT_NE(TestReporter().messages.back().text.find("creates 2 sections"), std::string::npos);
    EXPECT_EQ(flow.PlaneNext(), MoldStep::Next);
    EXPECT_FALSE(flow.ShapedOffered());
}

TEST_F(MoldWizardFlowTest, HeightsProposedLimitedAndCorrected)
{
    ASSERT_EQ(flow.PlaneNext(), MoldStep::Next);
    flow.ComputeMinHeights();
    flow.ProposeHeights();
    EXPECT_DOUBLE_EQ(flow.blocks.heightA, 21.0);
    EXPECT_DOUBLE_EQ(flow.blocks.heightB, 21.0);
    flow.blocks.borderLeft = 0.5;
    flow.LimitBlockValues();
    EXPECT_DOUBLE_EQ(flow.blocks.borderLeft, 1.0);

    // An extrusion of A set afterwards: the kept height is raised, with the message.
    flow.plane.extrusionA = 2.0;
    ASSERT_EQ(flow.PlaneNext(), MoldStep::Next);
    flow.ComputeMinHeights();
    flow.ProposeHeights();
    EXPECT_DOUBLE_EQ(flow.blocks.heightA, 21.0);
    flow.blocks.borderLeft = 15.0;
    ASSERT_EQ(flow.BlocksNext(), MoldStep::Next);
    EXPECT_TRUE(Said(mold_texts::IDS_MOLD_HEIGHT_CORRECTED));
    EXPECT_DOUBLE_EQ(flow.blocks.heightA, 23.0);
    // 130 * 80 * 23 - 100 * 50 * 22
    EXPECT_NEAR(FileVolume(flow.builder.moldA), 129200.0, 129200.0 * 0.001);
}

TEST_F(MoldWizardFlowTest, MoldsKeptUntilAnInputChanges)
{
    BuildNegativeBoxMold();
    const CStlSolid* built = flow.builder.moldA.solids[0].get();
    // Back to the first page and forward again, nothing changed.
    EXPECT_EQ(flow.PlaneNext(), MoldStep::Next);
    bool rebuilt = true;
    EXPECT_TRUE(flow.BuildMolds(rebuilt));
    EXPECT_FALSE(rebuilt);
    EXPECT_EQ(flow.builder.moldA.solids[0].get(), built);
    // A new extrusion of B drops the sections and the molds.
    flow.plane.extrusionB = 1.0;
    EXPECT_EQ(flow.PlaneNext(), MoldStep::Next);
    EXPECT_TRUE(flow.builder.moldA.solids.empty());
    // A changed border on the block page builds again.
    flow.ComputeMinHeights();
    EXPECT_EQ(flow.BlocksNext(), MoldStep::Next);
    flow.blocks.borderTop = 20.0;
    EXPECT_TRUE(flow.BuildMolds(rebuilt));
    EXPECT_TRUE(rebuilt);
}

TEST_F(MoldWizardFlowTest, SecondRunWithTheSameValuesWorksOnItsOwnPart)
{
    BuildNegativeBoxMold();
    // What was last used is kept for the program run, yet a new run with the
    // same values computes its own part's section and molds.
    CMoldWizardFlow second;
    ASSERT_TRUE(second.LoadStl(WriteBoxes("narrow.stl", {{0, 0, 0, 60, 50, 40}})));
    second.ChoosePlane(MoldPlane::XY);
    ASSERT_EQ(second.PlaneNext(), MoldStep::Next);
    ASSERT_EQ(second.sections.GetSize(), 1);
    const CRect2D section = second.sections.GetAt(0)->GetExtents();
    EXPECT_NEAR(std::fabs(section.right - section.left), 60.0, 1e-6);
    second.ComputeMinHeights();
    second.ProposeHeights();
    ASSERT_EQ(second.BlocksNext(), MoldStep::Next);
    // 90 * 80 * 21 - 60 * 50 * 20
    EXPECT_NEAR(FileVolume(second.builder.moldA), 91200.0, 91200.0 * 1e-3);
    EXPECT_NEAR(FileVolume(flow.builder.moldA), 118400.0, 118400.0 * 1e-3);
}

TEST_F(MoldWizardFlowTest, FailedBuildStaysOnTheBlockPage)
{
    ASSERT_EQ(flow.PlaneNext(), MoldStep::Next);
    flow.ComputeMinHeights();
    flow.ProposeHeights();
    flow.blocks.shape = MoldShape::AroundSection;
    flow.blocks.offset = 1.0;
    // A shaped mold without a section to grow fails to build.
    flow.sections.RemoveAllCurves();
    EXPECT_EQ(flow.BlocksNext(), MoldStep::Stay);
    EXPECT_TRUE(flow.builder.moldA.solids.empty());
    EXPECT_TRUE(flow.builder.moldB.solids.empty());
    EXPECT_FALSE(TestReporter().messages.empty());
}

TEST_F(MoldWizardFlowTest, JustSplitGoesToTheLastPage)
{
    flow.plane.type = MoldType::JustSplit;
    EXPECT_EQ(flow.PlaneNext(), MoldStep::ToLastPage);
    ASSERT_EQ(flow.drilledA.solids.size(), 1u);
    ASSERT_EQ(flow.drilledB.solids.size(), 1u);
    EXPECT_NEAR(FileVolume(flow.drilledA), 100000.0, 1e-3);
}

TEST_F(MoldWizardFlowTest, HolesNotDrilledKeepThePage)
{
    BuildNegativeBoxMold();
    CReferenceHole good;
    // In the border beside the cavity.
    good.x = 7;
    good.y = 7;
    CReferenceHole bad = good;
    bad.x = 100;
    bad.diameter = 0.0;
    flow.holes.holes = {good, bad};
    flow.HolesChanged();
    EXPECT_EQ(flow.HolesNext(), MoldStep::Stay);
    EXPECT_NE(TestReporter().messages.back().text.find(": 2"), std::string::npos);
    flow.holes.holes.pop_back();
    flow.HolesChanged();
    EXPECT_EQ(flow.HolesNext(), MoldStep::Next);
    const double drilled = FileVolume(flow.drilledA);
    EXPECT_LT(drilled, 118400.0 - 0.95 * 3.14159 * 9 * 6);
}

TEST_F(MoldWizardFlowTest, SavedMoldsStandOnZeroAsTheReadersSee)
{
    BuildNegativeBoxMold();
    ASSERT_TRUE(flow.ApplyHoles().empty());
    for (const bool moldA : {true, false}) {
        SCOPED_TRACE(moldA ? "A" : "B");
        const fs::path path = TestHome() / (moldA ? "a.stl" : "b.stl");
        TestReporter().chosenSaveFile = path.string();
        ASSERT_TRUE(flow.SaveMold(moldA));
        EXPECT_EQ(TestReporter().proposedSaveFiles.back(), moldA ? "MoldA" : "MoldB");
        CStlFile read;
        ASSERT_TRUE(read.Read(path));
        const C3DBox box = read.solids.GetExtents();
        EXPECT_NEAR(box.minZ, 0.0, 1e-5);
        EXPECT_NEAR(box.maxZ, 21.0, 1e-5);
        // Cavity up: the part's cut face lies in the top at z 21, the cavity 20 deep.
        EXPECT_TRUE(read.solids[0]->IsPointInside(C3DPoint(50, 40, 0.5)));
        EXPECT_FALSE(read.solids[0]->IsPointInside(C3DPoint(50, 40, 10)));
        if (HavePythonStl()) {
            EXPECT_NEAR(PythonStlVolume(path), 118400.0, 118.4);
        }
        if (HaveAdmesh()) {
            const std::string report = Admesh(path, "-e");
            if (report.find("disconnected facets") != std::string::npos) {
                EXPECT_EQ(AdmeshFigure(report, "Total disconnected facets"), 0);
            }
        }
    }
    // An empty mold: said, nothing written.
    flow.drilledB.solids.clear();
    TestReporter().chosenSaveFile = (TestHome() / "none.stl").string();
    EXPECT_FALSE(flow.SaveMold(false));
    EXPECT_TRUE(Said(mold_texts::IDS_MOLD_EMPTY));
    EXPECT_FALSE(fs::exists(TestHome() / "none.stl"));
}
