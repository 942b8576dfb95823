// The offset and mirror tool on its real widgets, run as "TessaroTools 5"
// runs it: the simulated and the real offset, a flat result refused,
// mirroring about the origin and about the solid's centre, reloading, and
// files that cannot be used.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"

#include "meshtools/tools/CDialStlInfo.h"
#include "meshtools/tools/CDialStlOffsetMirror.h"
#include "tests/meshtools/tools/StlDialogTesting.h"
#include "tests/support/WidgetInput.h"
#include "ui/framework/EditControls.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {

using namespace dialog_test;
using namespace tools_test;
using Dialog = CDialStlOffsetMirror;

class StlOffsetMirrorDialog : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        MillimetreFiles();
        box = WriteBoxes("box.stl", {{0, 0, 0, 100, 50, 10}});
        TestReporter().messages.clear();
        TestReporter().chosenFile = box.string();
    }
    ProgramVariantScope variant{ProgramVariant::TessaroTools};
    fs::path box;
};

C3DBox Extents(Dialog& d)
{
    return d.Tool().file.solids[0]->GetExtents();
}

void ExpectBox(const C3DBox& b, std::array<double, 6> want)
{
    const double got[6] = {b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-4) << i;
}

}  // namespace

TEST_F(StlOffsetMirrorDialog, SimulatedOffsetFlatRefusedAndReload)
{
    RunTool<Dialog>(stl_tool::kOffsetMirror, [&](Dialog& d) {
        EXPECT_EQ(d.OffsetEdit()->text(), QStringLiteral("1.00"));
        EXPECT_TRUE(d.Radio(Dialog::kRealOffsetId)->isChecked());
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 1u);
        ClickRadio(d, Dialog::kSimulatedOffsetId);
        Click(d.Button(Dialog::kApplyOffsetId));
        // Each face of the box out by 1 mm, the centre kept.
        ExpectBox(Extents(d), {-1, 101, -1, 51, -1, 11});

        // Shrinking the 12 mm thickness by 2 x 6 would leave a flat solid: refused.
        Retype(d.OffsetEdit(), QStringLiteral("-6"));
        Click(d.Button(Dialog::kApplyOffsetId));
        ASSERT_FALSE(TestReporter().messages.empty());
        EXPECT_EQ(TestReporter().messages.back().id, 64705);
        ExpectBox(Extents(d), {-1, 101, -1, 51, -1, 11});

        const fs::path out = TestHome() / "offset.stl";
        TestReporter().chosenSaveFile = out.string();
        Click(d.Button(Dialog::kSaveAsId));
        CStlFile back;
        ASSERT_TRUE(back.Read(out));
        ExpectBox(back.solids[0]->GetExtents(), {-1, 101, -1, 51, -1, 11});

        Click(d.Button(Dialog::kReloadId));
        ExpectBox(Extents(d), {0, 100, 0, 50, 0, 10});
    });
}

TEST_F(StlOffsetMirrorDialog, RealOffsetAndMirrors)
{
    RunTool<Dialog>(stl_tool::kOffsetMirror, [&](Dialog& d) {
        // Along the vertex normals: the corners move out along their mean normal.
        Click(d.Button(Dialog::kApplyOffsetId));
        const C3DBox grown = Extents(d);
        EXPECT_GT(grown.SizeX(), 100.0);
        EXPECT_GT(grown.SizeZ(), 10.0);
        Click(d.Button(Dialog::kReloadId));

        // About the solid's centre the box stays where it was.
        Click(d.Button(Dialog::kApplyMirrorId));
        ExpectBox(Extents(d), {0, 100, 0, 50, 0, 10});
        // About the origin the XY plane sends z 0..10 to -10..0.
        ChooseByKeys(d.Reference(), 0);
        Click(d.Button(Dialog::kApplyMirrorId));
        ExpectBox(Extents(d), {0, 100, 0, 50, -10, 0});
        ClickRadio(d, Dialog::kPlaneYZId);
        Click(d.Button(Dialog::kApplyMirrorId));
        ExpectBox(Extents(d), {-100, 0, 0, 50, -10, 0});
        // The triangles keep their outward turn: the check finds nothing.
        bool seen = false;
        OnNextModal<CDialStlInfo>(seen, [](CDialStlInfo& info) {
            EXPECT_EQ(info.Field(2459)->text(), QStringLiteral("0"));
            EXPECT_EQ(info.Field(2460)->text(), QStringLiteral("0"));
            EXPECT_EQ(info.Field(2453)->text(), QStringLiteral("50000.00 mmc"));
        });
        Click(d.Button(Dialog::kInfoId));
        EXPECT_TRUE(seen);
        EXPECT_NEAR(d.Tool().file.solids[0]->GetVolume(false), 50000.0, 1e-6);
    });
}

TEST_F(StlOffsetMirrorDialog, FilesThatCannotBeUsed)
{
    ExpectNoDialogForBadFiles(stl_tool::kOffsetMirror);
}
