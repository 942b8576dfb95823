// The printing layouts manager: its logic on a drawing (rows, the buttons a
// row allows, clones' names, undo steps) and the dialog through its widgets.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/entities/CCurve.h"

#include "ui/dialogs/CDialLayoutsManager.h"
#include "ui/dialogs/LayoutsManagerLogic.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Holds the model a test works on. The logic and the dialog change this same model, so a test
// declares it before them and reads the results back through it.
struct Drawing {
    CCadDrawing drawing;
    Drawing() { drawing.Attach("", nullptr); }
    CQVKCurves& Curves() { return *drawing.GetCurves(); }
    // Puts a layout straight into the collection, without going through the logic under test. A
    // layout is a curve that carries print sheet data, so the curve's id is all a test needs to
    // find it again.
    int32_t AddLayout(const std::string& name)
    {
        CCurve* c = Curves().AddNewCurve(nullptr);
        PrintSheetValues v;
        v.name = name;
        v.paperWidth = 100;
        v.paperHeight = 50;
        MakePrintSheet(*c, Curves(), v);
        // Left inactive, so a test sees for itself how the current layout gets chosen.
        SetPrintSheetActive(*c, false);
        return c->id;
    }
    // The id must belong to a layout still in the drawing, since both lookups are dereferenced at
    // once.
    std::string NameOf(int32_t id) { return GetPrintSheetData(*Curves().FindCurveById(id))->name; }
};

// Finds a button by its Qt object name among the dialog's children at any depth, so the names used
// in the tests must match those the dialog gives its buttons.
QPushButton* Button(CDialLayoutsManager& d, const char* name)
{
    auto* b = d.findChild<QPushButton*>(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
}

}  // namespace

// Nothing is added to the drawing here, so the single row comes from the logic itself. It is the
// current one, which is why deleting is refused, and the refusal must leave the row in place.
TEST(LayoutsManagerLogic, ADrawingWithoutLayoutsGetsTheDefaultOneWhichCannotBeDeleted)
{
    Drawing d;
    CLayoutsManagerLogic logic(d.drawing);
    const std::vector<LayoutRow> rows = logic.Rows();
    // An assertion rather than an expectation, because the lines below index the first row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].current);
    EXPECT_EQ(rows[0].type, "All");
    EXPECT_FALSE(logic.CanDelete(rows[0].id));
    EXPECT_FALSE(logic.Delete(rows[0].id));
    EXPECT_EQ(logic.Rows().size(), 1u);
}

// Writes the print sheet data directly and checks the texts a row derives from it. The automatic
// flag picks between "All" and "Selection". The format joins a paper part and an output part, each
// with its own fallback.
TEST(LayoutsManagerLogic, RowsShowTypeAndFormatOfEachLayout)
{
    struct Case {
        const char* name;
        bool full;
        bool raster;
        const char* paper;
        const char* printer;
        const char* type;
        const char* format;
    };
    // An empty paper name turns into "Custom." and is joined with "on", while a named paper is
    // joined with "su". In the last case the printer is still "Office", yet the row says "Raster
    // file": the raster flag wins over the printer name.
    const Case cases[] = {
        {"named paper", false, false, "A4", "Office", "Selection", "A4 su Office"},
        {"custom size", false, false, "", "Office", "Selection", "Custom. on Office"},
        {"raster file", true, true, "A3", "Office", "All", "A3 su Raster file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new drawing for each case keeps the list at exactly one row.
        Drawing d;
        const int32_t id = d.AddLayout(c.name);
        CPrintSheetData& r = *GetPrintSheetData(*d.Curves().FindCurveById(id));
        r.automatic = c.full;
        r.rasterOutput = c.raster;
        r.paperFormat = c.paper;
        r.description = "about it";
        SetDeviceModeName(r.deviceMode, c.printer);
        CLayoutsManagerLogic logic(d.drawing);
        const std::vector<LayoutRow> rows = logic.Rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, c.name);
        EXPECT_EQ(rows[0].type, c.type);
        EXPECT_EQ(rows[0].format, c.format);
        EXPECT_EQ(rows[0].description, "about it");
    }
}

// The suffix is searched for on the base name, and each clone or removal can be undone on its own.
TEST(LayoutsManagerLogic, ClonesTakeTheNextFreeSuffixAndAreOneUndoStepEach)
{
    Drawing d;
    const int32_t plan = d.AddLayout("Plan");
    CLayoutsManagerLogic logic(d.drawing);
    // Called before the undo steps are counted, so that whatever the first listing does to the
    // drawing stays out of the comparison.
    logic.Rows();
    const std::size_t steps = d.drawing.GetUndoHistory().UndoCount();
    std::vector<int32_t> clones;
    for (int i = 0; i < 3; ++i)
        clones.push_back(logic.Clone(plan));
    EXPECT_EQ(d.NameOf(clones[0]), "Plan_1");
    EXPECT_EQ(d.NameOf(clones[1]), "Plan_2");
    EXPECT_EQ(d.NameOf(clones[2]), "Plan_3");
    // Cloning "Plan_1" does not give "Plan_1_1": its suffix is dropped, and with _1 to _3 taken
    // the next free name is "Plan_4".
    EXPECT_EQ(d.NameOf(logic.Clone(clones[1])), "Plan_4");
    // Three clones of the original plus one clone of a clone make four steps.
    EXPECT_EQ(d.drawing.GetUndoHistory().UndoCount(), steps + 4);
    EXPECT_EQ(d.drawing.GetUndoHistory().GetUndoCaption(), "Inserting new printing layout");
    // A clone is neither current nor the default layout: it can go.
    EXPECT_TRUE(logic.CanDelete(clones[0]));
    EXPECT_TRUE(logic.Delete(clones[0]));
    EXPECT_EQ(d.drawing.GetUndoHistory().GetUndoCaption(), "Removing printing layout");
    // The original and four clones are five layouts, less the removed one. The undo below is made
    // on the drawing, and the logic must list the restored layout again.
    EXPECT_EQ(logic.Rows().size(), 4u);
    d.drawing.Undo();
    EXPECT_EQ(logic.Rows().size(), 5u);
}

TEST(LayoutsManagerLogic, MakeCurrentMovesTheMarkWithoutAnUndoStepAndModifyIsOneStepOnOkOnly)
{
    Drawing d;
    const int32_t a = d.AddLayout("A");
    const int32_t b = d.AddLayout("B");
    CLayoutsManagerLogic logic(d.drawing);
    logic.Rows();
    const std::size_t steps = d.drawing.GetUndoHistory().UndoCount();
    // Exactly one layout holds the mark, so giving it to B takes it from A and at the same time
    // protects B from deletion.
    logic.MakeCurrent(b);
    EXPECT_FALSE(IsActivePrintSheet(*d.Curves().FindCurveById(a)));
    EXPECT_TRUE(IsActivePrintSheet(*d.Curves().FindCurveById(b)));
    EXPECT_FALSE(logic.CanDelete(b));
    EXPECT_EQ(d.drawing.GetUndoHistory().UndoCount(), steps);
    // The callback's result plays the part of OK or Cancel: false means cancelled, so Modify
    // reports false and leaves the undo history alone.
    EXPECT_FALSE(logic.Modify(a, [](CPrintSheetData&) { return false; }));
    EXPECT_EQ(d.drawing.GetUndoHistory().UndoCount(), steps);
    // The callback edits the layout's data in place. The undo step must therefore hold the values
    // from before the call, which the empty description after the undo confirms.
    EXPECT_TRUE(logic.Modify(a, [](CPrintSheetData& r) {
        r.description = "new";
        return true;
    }));
    EXPECT_EQ(d.drawing.GetUndoHistory().UndoCount(), steps + 1);
    EXPECT_EQ(d.drawing.GetUndoHistory().GetUndoCaption(), "Modifying printing layout");
    d.drawing.Undo();
    EXPECT_EQ(GetPrintSheetData(*d.Curves().FindCurveById(a))->description, "");
}

// Follows one session through the widgets. Each click acts on the row selected by the step before
// it, so the order of the steps matters.
TEST(LayoutsManagerDialog, ButtonsFollowTheSelectedRowAndCloneSelectsTheCopy)
{
    Drawing d;
    d.AddLayout("Plan");
    d.AddLayout("Other");
    int edits = 0;
    // Stands in for the dialog that edits a layout: it counts its calls and returns true, as if
    // the user had pressed OK.
    CDialLayoutsManager dialog(d.drawing, [&](CPrintSheetData& r) {
        ++edits;
        r.description = "from the sheet";
        return true;
    });
    dialog.resize(900, 500);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTreeWidget* list = dialog.List();
    // The first layout became the current one; the first row is selected.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "Plan");
    EXPECT_EQ(list->selectedItems().size(), 1);
    EXPECT_TRUE(Button(dialog, "LayoutsModify")->isEnabled());
    // "Plan" is the current layout, so it may be modified but not deleted.
    EXPECT_FALSE(Button(dialog, "LayoutsDelete")->isEnabled());
    // With no row selected only New, Exit (and Help) stay enabled.
    list->clearSelection();
    for (const char* b : {"LayoutsMakeCurrent", "LayoutsModify", "LayoutsDelete", "LayoutsClone"})
        EXPECT_FALSE(Button(dialog, b)->isEnabled()) << b;
    EXPECT_TRUE(Button(dialog, "LayoutsNew")->isEnabled());
    // The second row, chosen with the keyboard.
    list->setFocus();
    // Clearing the selection leaves Qt's current item on the first row, so one Down lands on the
    // second.
    QTest::keyClick(list, Qt::Key_Down);
    // Each row keeps its layout's id in the user role of column 0, which ties the list to the
    // model.
    ASSERT_EQ(dialog.SelectedId(), list->topLevelItem(1)->data(0, Qt::UserRole).toInt());
    EXPECT_TRUE(Button(dialog, "LayoutsDelete")->isEnabled());
    // The copy of "Other" becomes the third row and takes over the selection, so Modify and Make
    // Current below work on "Other_1".
    QTest::mouseClick(Button(dialog, "LayoutsClone"), Qt::LeftButton);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().front()->text(0).toStdString(), "Other_1");
    QTest::mouseClick(Button(dialog, "LayoutsModify"), Qt::LeftButton);
    EXPECT_EQ(edits, 1);
    // Column 3 is the description, so the row must be refreshed after the edit.
    EXPECT_EQ(list->selectedItems().front()->text(3).toStdString(), "from the sheet");
    QTest::mouseClick(Button(dialog, "LayoutsMakeCurrent"), Qt::LeftButton);
    EXPECT_EQ(GetPrintSheetData(*d.Curves().FindCurveById(dialog.SelectedId()))->active, 1);
    // The buttons follow a change of the mark even though the selection has stayed on the same
    // row.
    EXPECT_FALSE(Button(dialog, "LayoutsDelete")->isEnabled());
    list->setFocus();
    // Home goes back to "Plan", which lost the mark to the copy and can now be deleted, leaving
    // two of the three rows.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::mouseClick(Button(dialog, "LayoutsDelete"), Qt::LeftButton);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_FALSE(dialog.NewLayoutAsked());
    // New only records the request and closes the dialog; the flag is there to be read afterwards.
    QTest::mouseClick(Button(dialog, "LayoutsNew"), Qt::LeftButton);
    EXPECT_TRUE(dialog.NewLayoutAsked());
    EXPECT_FALSE(dialog.isVisible());
}

// A large drawing shows as its extents and name; asked for, every object is drawn.
TEST(LayoutsManagerDialog, ALargeDrawingIsPreviewedAsItsExtentsBoxUnlessAllIsAsked)
{
    Drawing d;
    d.drawing.filePath = "/tmp/Big plan.vk1";
    // The loop includes the limit itself, which makes one entity more than the preview draws by
    // default.
    for (int i = 0; i <= CLayoutsPreview::kMaxPreviewEntities; ++i) {
        CCurve* c = d.Curves().AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(i * 0.01, 0), CPoint2D(i * 0.01, 60), CurveKind::Line);
        c->SetColor(3);
    }
    // The curves were added directly, so the extents are brought up to date before the preview
    // needs them for its box.
    d.Curves().RecalcExtents(false);
    CDialLayoutsManager dialog(d.drawing, {});
    dialog.resize(900, 500);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* preview = dialog.findChild<CLayoutsPreview*>("LayoutsPreview");
    ASSERT_NE(preview, nullptr);
    // Pixels of the preview in the box colour (blue) and in the entities' colour (green).
    const auto count = [&] {
        // Grabbing renders the widget afresh, so each count sees its present state.
        const QImage image = preview->grab().toImage();
        int blue = 0, green = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A comparison adds 0 or 1. The channel must exceed both others by more than 60,
                // so white, grey and pale tints count for neither colour: (0,0,255) is blue,
                // (200,200,255) is not.
                blue += c.blue() > c.red() + 60 && c.blue() > c.green() + 60;
                green += c.green() > c.red() + 60 && c.green() > c.blue() + 60;
            }
        return std::pair{blue, green};
    };
    const auto [boxBlue, boxGreen] = count();
    EXPECT_GT(boxBlue, 0);
    EXPECT_EQ(boxGreen, 0) << "the entities of a large drawing are left out";
    auto* showAll = dialog.findChild<QCheckBox*>("LayoutsShowAll");
    ASSERT_NE(showAll, nullptr);
    // Clicks near the left edge at mid height, where the tick box is, since the middle of a wide
    // check box may lie beyond its label.
    QTest::mouseClick(showAll, Qt::LeftButton, Qt::NoModifier, QPoint(4, showAll->height() / 2));
    ASSERT_TRUE(showAll->isChecked());
    // All objects asked for: the drawing's own picture, no extents box.
    const auto [allBlue, allGreen] = count();
    EXPECT_EQ(allBlue, 0);
    // A quarter of the area is far more than a few stray lines would cover, so the entities must
    // really have been drawn.
    EXPECT_GT(allGreen, preview->width() * preview->height() / 4);
    // A larger frame gets a picture of its own size.
    dialog.resize(1600, 1000);
    // Lets the resize reach the preview before it is measured; the threshold is then taken from
    // the new, larger size.
    QApplication::processEvents();
    EXPECT_GT(count().second, preview->width() * preview->height() / 4);
    // Unticked again: the box comes back.
    QTest::mouseClick(showAll, Qt::LeftButton, Qt::NoModifier, QPoint(4, showAll->height() / 2));
    EXPECT_GT(count().first, 0);
}
