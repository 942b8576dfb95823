// The rotation-solid tool on its real widgets, run as "TessaroTools 12"
// runs it, its section chosen through the port (scripted here): the rows of
// the circular and the elliptical path, the minimal radius of a closed
// section, a ring created and listed, and the section dropped when the type
// changes.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/CStlRotationSolid.h"
#include "tests/core/model/EntityShapes.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "meshtools/CTessaroCadViewers.h"
#include "meshtools/tools/CDialStlRotationSolid.h"
#include "tests/meshtools/tools/StlDialogTesting.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>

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
            // A 20 x 30 rectangle for a ring; for a cylinder the same without its left side.
            if (closed)
                section.Copy(*entity_test::Polyline({{0, 0}, {20, 0}, {20, 30}, {0, 30}, {0, 0}}));
            else
                section.Copy(*entity_test::Polyline({{0, 0}, {20, 0}, {20, 30}, {0, 30}}));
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

namespace {

struct DrawnLine {
    CPoint2D from;
    CPoint2D to;
};

DrawnLine Ends(CCurve& entity)
{
    DrawnLine line;
    EXPECT_TRUE(entity.GetEndPoint(0, line.from));
    EXPECT_TRUE(entity.GetEndPoint(1, line.to));
    return line;
}

void ExpectLine(CCurve& entity, double x0, double y0, double x1, double y1, const char* what)
{
    const DrawnLine line = Ends(entity);
    EXPECT_NEAR(line.from.x, x0, 1e-9) << what;
    EXPECT_NEAR(line.from.y, y0, 1e-9) << what;
    EXPECT_NEAR(line.to.x, x1, 1e-9) << what;
    EXPECT_NEAR(line.to.y, y1, 1e-9) << what;
}

void TurnWheel(CTessaroCadViewer& view, int delta)
{
    const QPoint at = view.viewport()->rect().center();
    QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

}  // namespace

TEST_F(StlRotationSolidDialog, SectionViewFollowsTheSectionAndRowZero)
{
    RunTool<Dialog>(stl_tool::kRotationSolid, [&](Dialog& d) {
        CTessaroCadViewer* view = d.SectionViewer();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(CContextDialog::ControlId(view), Dialog::kSectionViewId);
        ASSERT_NE(view->drawing, nullptr);
        EXPECT_TRUE(view->isVisible());
        CQVKCurves& drawn = *view->drawing->GetCurves();
        EXPECT_EQ(drawn.GetSize(), 0);

        // An open section for a cylinder: the section with its right edge at
        // the radius and its bottom at 0, two lines closing it against the
        // axis, the axis a tenth of the height past each end.
        Click(d.Button(Dialog::kSelectSectionId));
        ASSERT_EQ(drawn.GetSize(), 4);
        const CRect2D placed = drawn.GetAt(0)->GetExtents();
        EXPECT_NEAR(placed.left, 30.0, 1e-9);
        EXPECT_NEAR(placed.right, 50.0, 1e-9);
        EXPECT_NEAR(placed.bottom, 0.0, 1e-9);
        EXPECT_NEAR(placed.top, 30.0, 1e-9);
        EXPECT_EQ(drawn.GetAt(0)->color, Dialog::kSectionColour);
        ExpectLine(*drawn.GetAt(1), 0, 0, 30, 0, "closing the start");
        ExpectLine(*drawn.GetAt(2), 0, 30, 30, 30, "closing the end");
        ExpectLine(*drawn.GetAt(3), 0, 33, 0, -3, "axis");
        EXPECT_EQ(drawn.GetAt(3)->color, Dialog::kAxisColour);
        const CViewMapping shown = view->GetViewMapping();

        // Typing row 0 moves the section out and refits the view.
        QLineEdit* row0 = d.RadiusEdit(0);
        row0->setFocus();
        row0->selectAll();
        QTest::keyClicks(row0, QStringLiteral("80"));
        ASSERT_EQ(drawn.GetSize(), 4);
        EXPECT_NEAR(drawn.GetAt(0)->GetExtents().right, 80.0, 1e-9);
        ExpectLine(*drawn.GetAt(1), 0, 0, 60, 0, "closing the start at 80");
        const CViewMapping refitted = view->GetViewMapping();
        EXPECT_TRUE(refitted.scaleX != shown.scaleX || refitted.originX != shown.originX);

        // The wheel over the view zooms it.
        const double fitted = view->GetViewMapping().scaleX;
        TurnWheel(*view, 120);
        EXPECT_GT(view->GetViewMapping().scaleX, fitted);

        // A ring: a closed section has no closing lines; another type empties the view first.
        ChooseByKeys(d.Type(), static_cast<int>(StlRotationType::Toroidal));
        EXPECT_EQ(drawn.GetSize(), 0);
        Click(d.Button(Dialog::kSelectSectionId));
        ASSERT_EQ(drawn.GetSize(), 2);
        EXPECT_NEAR(drawn.GetAt(0)->GetExtents().right, 80.0, 1e-9);
        ExpectLine(*drawn.GetAt(1), 0, 33, 0, -3, "axis of the ring");

        // The minimal radius brings the section in to the axis.
        Click(d.Button(Dialog::kMinimalRadiusId));
        EXPECT_NEAR(drawn.GetAt(0)->GetExtents().right, 20.01, 1e-9);
    });
}
