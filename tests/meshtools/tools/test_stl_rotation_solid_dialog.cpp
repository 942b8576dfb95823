// The rotation-solid tool on its real widgets, run as "TessaroTools 12"
// runs it, its section chosen through the port (scripted here): the rows of
// the circular and the elliptical path, the minimal radius of a closed
// section, a ring created and listed, and the section dropped when the type
// changes.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/CStlRotationSolid.h"
#include "tests/core/model/EntityShapes.h"

#include "meshtools/tools/CDialStlRotationSolid.h"
#include "tests/meshtools/tools/StlDialogTesting.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using namespace dialog_test;
using namespace tools_test;
using Dialog = CDialStlRotationSolid;

class StlRotationSolidDialog : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        MillimetreFiles();
        SetStlSectionChooser([this](int, bool closed, CCurve& section) {
            askedClosed.push_back(closed);
            section.Copy(*entity_test::Polyline({{0, 0}, {20, 0}, {20, 30}, {0, 30}, {0, 0}}));
            return true;
        });
    }
    void TearDown() override { SetStlSectionChooser(nullptr); }
    ProgramVariantScope variant{ProgramVariant::TessaroTools};
    std::vector<bool> askedClosed;
};

}  // namespace

TEST_F(StlRotationSolidDialog, RingFromAClosedSectionAtItsMinimalRadius)
{
    RunTool<Dialog>(stl_tool::kRotationSolid, [&](Dialog& d) {
        // The circular path shows one radius row.
        EXPECT_TRUE(d.Check(Dialog::kCircularId)->isChecked());
        EXPECT_TRUE(d.RadiusRowShown(0));
        EXPECT_FALSE(d.RadiusRowShown(1));
        EXPECT_EQ(d.RadiusLabel(0)->text(), QStringLiteral("Radius Torus:"));
        EXPECT_FALSE(d.Button(Dialog::kCreateId)->isEnabled());
        EXPECT_FALSE(d.Button(Dialog::kMinimalRadiusId)->isEnabled());

        ChooseByKeys(d.Type(), static_cast<int>(StlRotationType::Toroidal));
        Click(d.Button(Dialog::kSelectSectionId));
        ASSERT_EQ(askedClosed, std::vector<bool>{true});
        EXPECT_TRUE(d.Button(Dialog::kCreateId)->isEnabled());

        // The elliptical path: four rows, each with its own caption.
        QTest::mouseClick(d.Check(Dialog::kCircularId), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        EXPECT_FALSE(d.Check(Dialog::kCircularId)->isChecked());
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE(d.RadiusRowShown(row)) << row;
        EXPECT_EQ(d.RadiusLabel(3)->text(), QStringLiteral("Radius Torus #2 Neg (y-):"));

        Click(d.Button(Dialog::kMinimalRadiusId));
        for (int row = 0; row < 4; ++row)
            EXPECT_DOUBLE_EQ(d.RadiusEdit(row)->GetValue(), 20.01) << row;

        d.NameEdit()->setText(QStringLiteral("ring"));
        Click(d.Button(Dialog::kCreateId));
        ASSERT_EQ(d.GetSolidsGroup()->meshes.size(), 1u);
        QTreeWidgetItem* item = TreeItem(d, QStringLiteral("Stl Solids"), 0);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(0), QStringLiteral("ring"));
        EXPECT_EQ(d.Tool().Entry(0)->name, "ring.stl");
        // The ring's hole is as wide as the clearance left at the axis.
        const C3DBox box = d.Tool().Entry(0)->solids[0]->GetExtents();
        EXPECT_NEAR(box.maxX, 20.01, 1e-6);
        EXPECT_NEAR(box.SizeZ(), 30.0, 1e-9);

        // Another type drops the section: nothing to create until one is chosen.
        ChooseByKeys(d.Type(), static_cast<int>(StlRotationType::Cylindric));
        EXPECT_FALSE(d.Button(Dialog::kCreateId)->isEnabled());
        EXPECT_FALSE(d.Button(Dialog::kMinimalRadiusId)->isEnabled());
    });
}
