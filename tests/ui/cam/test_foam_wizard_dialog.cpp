// The foam-cutting wizard through its widgets: the parts page's edits and
// buttons, the nesting page's block size (a refused one keeps the user on
// the page), the path page's engines that survive going back and forth, the
// question before an edited path is lost, and the letters of "Cut a text".

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/FoamWizard.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"

#include "tests/cam/hotwire/HotwireFixtures.h"
#include "tests/support/FixtureTextFonts.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/views/previews/PreviewInput.h"
#include "tests/ui/cam/FoamWizardInput.h"
#include "ui/cam/CDialCutText.h"
#include "ui/cam/CWizardFoamCutting.h"
#include "ui/cam/CWizardFoamCuttingPage3.h"
#include "ui/framework/EditControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

using dialog_test::Control;

// Steps through the foam-cutting wizard by pressing controls found by their numeric ids, then
// checks the sheet's data, the path engines, the settings file and the messages reported. Most
// tests open a sheet on a row of rectangles and move with Next through page 0 (parts), 1 (nesting)
// and 2 (paths); later pages work on what the earlier ones left in the sheet. The reporter is
// shared between tests and answers the questions, so its answer is set and its messages cleared
// before a step that is checked for them. Steps that open a modal window need a timer armed
// beforehand, because the click does not return until that window closes.
void Click(QWidget& page, int id)
{
    QWidget* w = Control(page, id);
    // A fatal assertion ends just this helper; the calling test carries on after a failed click.
    ASSERT_NE(w, nullptr) << id;
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << id;
    // The centre suits push buttons. A check box can be wider than its text, so the tests click
    // those near the left edge, at (8, 8), instead.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

using foam_wizard_test::SheetButton;
using foam_wizard_test::Type;

using preview_test::DragMarker;

// Gives every test an empty settings file and a reporter that answers No. The sheet holds the
// store as a raw pointer, so a sheet must be gone before the store is.
class FoamWizardDialog : public testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<IniFilePath>(TestHome() / "wizard.ini");
        // The file name is the same for every test; removing it keeps settings written by an
        // earlier one from changing the defaults.
        fs::remove(store->GetPath());
        TestReporter().messages.clear();
        TestReporter().answer = false;
        TestReporter().answers.clear();
    }
    // The sheet on regions of these sizes, shown.
    std::unique_ptr<CWizardFoamCuttingSheet> Open(std::initializer_list<std::pair<double, double>> sizes)
    {
        // Lays the rectangles side by side with gaps of 10: widths 100, 50 and 30 start at x = 0,
        // 110 and 170. This collection dies on return while the sheet lives on, so the sheet must
        // not refer to it.
        CQVKCurves entities;
        double x = 0;
        for (auto [w, h] : sizes) {
            AddRegion(entities, RectanglePoints(x, 0, w, h));
            x += w + 10;
        }
        auto sheet = std::make_unique<CWizardFoamCuttingSheet>(nullptr, store.get());
        // EXPECT is used because the ASSERT macros need a function returning void.
        EXPECT_TRUE(sheet->FillPartList(entities, false));
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return sheet;
    }
    std::unique_ptr<IniFilePath> store;
};

}  // namespace

TEST_F(FoamWizardDialog, PartsPageEditsTheSelectedPartAndAll)
{
    auto sheet = Open({{100, 50}, {50, 20}, {30, 10}});
    CWizardFoamCuttingPage1& page = *sheet->Page1();
    auto* list = Control<QTreeWidget>(page, 1000);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(2)->text(4), "#3");
    // An unturned part shows no minus zero.
    EXPECT_EQ(list->topLevelItem(0)->text(3), QString("0.0\u00b0"));
    EXPECT_EQ(page.SelectedRow(), 0);
    EXPECT_FALSE(sheet->Button(CContextPropertySheet::kBackId)->isEnabled());

    // The second row, 30 degrees and a name, by its own button.
    const QRect row = list->visualItemRect(list->topLevelItem(1));
    // The row's rectangle is in viewport coordinates, so the click goes to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(page.SelectedRow(), 1);
    Type(page, 1755, "30");
    Type(page, 2240, "Rib");
    Type(page, 2260, "0");
    Click(page, 2241);
    const CCadDrawing& part = *sheet->Data().parts.GetAt(1);
    // Stored in radians with the sign turned, -30 * pi / 180, while the list and the edit go on
    // showing 30.0.
    EXPECT_DOUBLE_EQ(part.partRotation, -0.5235987755982988);
    EXPECT_EQ(part.partName, "Rib");
    // A typed scale of 0 is raised to this smallest value, so the part never gets a scale of zero.
    EXPECT_DOUBLE_EQ(part.partScale, 0.000001);
    EXPECT_EQ(list->topLevelItem(1)->text(3), QString("30.0\u00b0"));
    EXPECT_EQ(Control<QLineEdit>(page, 1755)->text(), "30.0");
    // Applying the edits updates the row's texts and must not lose the selection.
    EXPECT_EQ(page.SelectedRow(), 1);

    // Copies for every part; 0 becomes 1.
    Type(page, 2269, "0");
    Click(page, 2268);
    Type(page, 2269, "5");
    Click(page, 2268);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->topLevelItem(i)->text(1), "5") << i;
    // Scale and rotation go back to 1 and 0, so that the block size below follows from the plain
    // rectangles.
    Type(page, 2260, "1");
    Click(page, 2245);
    Type(page, 1755, "0");
    Click(page, 2246);

    // Next computes the minimum block of the parts.
    SheetButton(*sheet, CContextPropertySheet::kNextId);
    EXPECT_EQ(sheet->CurrentPage(), 1);
    // The largest part, 100 x 50, decides both sizes, with 3 added to each.
    EXPECT_NEAR(sheet->Data().minBlockWidth, 103.0, 1e-9);
    EXPECT_NEAR(sheet->Data().minBlockHeight, 53.0, 1e-9);
    sheet->reject();
}

TEST_F(FoamWizardDialog, NestingPageRefusesASmallBlockAndStays)
{
    // Written before the sheet opens. The stored width of 600 cannot hold the 700 wide part, while
    // the height of 300 is ample for 100.
    store->IniWriteDouble("WizardFoamCutting", "BlockWidthMM", 600.0);
    store->IniWriteDouble("WizardFoamCutting", "BlockHeightMM", 300.0);
    store->IniWriteDouble("WizardFoamCutting", "MinSpaceMM", 5.0);
    auto sheet = Open({{700, 100}});
    SheetButton(*sheet, CContextPropertySheet::kNextId);
    CWizardFoamCuttingPage2& page = *sheet->Page2();
    ASSERT_EQ(sheet->CurrentPage(), 1);
    // The width is raised to the minimum: 700 plus 11, which equals twice the stored space of 5
    // plus 1. The height already suffices and keeps its stored 300.
    EXPECT_NEAR(Control<CEditLengthPositive>(page, 1753)->GetValue(), 711.0, 1e-9);
    EXPECT_NEAR(Control<CEditLengthPositive>(page, 1754)->GetValue(), 300.0, 1e-9);
    EXPECT_EQ(Control<QLabel>(page, 1169)->text(), "711 mm");
    EXPECT_TRUE(Control(page, 2270)->isEnabled());

    // Too narrow: the message, nothing changes, and Next stays on the page.
    Type(page, 1753, "600");
    SheetButton(*sheet, CContextPropertySheet::kNextId);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64605);
    EXPECT_EQ(sheet->CurrentPage(), 1);
    // The size is checked before it is taken over, so a refusal leaves the data without a block
    // size and without blocks.
    EXPECT_DOUBLE_EQ(sheet->Data().blockWidth, 0.0);
    EXPECT_EQ(sheet->Data().blocks.GetSize(), 0);
    EXPECT_DOUBLE_EQ(store->IniReadDouble("WizardFoamCutting", "BlockWidthMM", 0), 600.0);

    // Exactly the minimum is accepted; the limit itself belongs to the valid range.
    Type(page, 1753, "711");
    Click(page, 2270);
    EXPECT_EQ(sheet->Data().blocks.GetSize(), 1);
    EXPECT_EQ(Control<QComboBox>(page, 1161)->count(), 1);
    // The nesting is now up to date, so its button is off until an input changes.
    EXPECT_FALSE(Control(page, 2270)->isEnabled());
    // Compares pointers: the preview shows the block's own drawing, not a copy.
    EXPECT_EQ(page.Preview()->drawing, sheet->Data().blocks.GetAt(0));
    // A changed label box makes the nesting out of date: Next asks once.
    QTest::mouseClick(Control(page, 1141), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_TRUE(Control(page, 2270)->isEnabled());
    TestReporter().messages.clear();
    TestReporter().answer = false;
    SheetButton(*sheet, CContextPropertySheet::kNextId);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64606);
    // Answering No does not hold the user back; the wizard goes on to the path page.
    EXPECT_EQ(sheet->CurrentPage(), 2);
    sheet->reject();
}

TEST_F(FoamWizardDialog, PathPageKeepsItsPathsUntilANewNestingAndAsksBeforeLosingEdits)
{
    auto sheet = Open({{80, 80}, {80, 80}, {80, 80}});
    SheetButton(*sheet, CContextPropertySheet::kNextId);
    CWizardFoamCuttingPage2& nestingPage = *sheet->Page2();
    Type(nestingPage, 1753, "200");
    Type(nestingPage, 1754, "110");
    Type(nestingPage, 1162, "10");
    // The nesting button is not pressed; Next does the nesting itself. Two squares of 80 fit side
    // by side in a width of 200, but three need 240 and a second row needs 160 of the 110 height,
    // hence two blocks.
    SheetButton(*sheet, CContextPropertySheet::kNextId);
    ASSERT_EQ(sheet->CurrentPage(), 2);
    ASSERT_EQ(sheet->Data().blocks.GetSize(), 2);
    CWizardFoamCuttingPage3& page = *sheet->Page3();
    auto* blocks = Control<QComboBox>(page, 1161);
    ASSERT_EQ(blocks->count(), 2);
    // Engines are indexed from 0, path names count from 1.
    EXPECT_EQ(page.Paths().EngineAt(1)->GetPathName(), "Path_2");
    EXPECT_FALSE(sheet->Button(CContextPropertySheet::kNextId)->isVisible());
    EXPECT_TRUE(sheet->Button(CContextPropertySheet::kFinishId)->isVisible());
    // Writing the file stays disabled until a path has been computed.
    EXPECT_FALSE(Control(page, 1918)->isEnabled());

    // Unticked before computing, since the block margin of 0.0 is expected in this state.
    if (Control<QCheckBox>(page, 1141)->isChecked())
        QTest::mouseClick(Control(page, 1141), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    Click(page, 2250);
    // Kept as a pointer so that later comparisons can tell the same engine from a new one with an
    // equal path.
    CCuttingPath* first = page.Paths().Engine();
    const int made = first->GetPath().GetSize();
    ASSERT_GT(made, 0);
    EXPECT_TRUE(Control(page, 1918)->isEnabled());
    EXPECT_DOUBLE_EQ(first->GetBlockMargin(), 0.0);

    // Back and Next without a new nesting: the path is still there.
    SheetButton(*sheet, CContextPropertySheet::kBackId);
    EXPECT_EQ(sheet->CurrentPage(), 1);
    SheetButton(*sheet, CContextPropertySheet::kNextId);
    EXPECT_EQ(sheet->CurrentPage(), 2);
    EXPECT_EQ(page.Paths().Engine(), first);
    EXPECT_EQ(first->GetPath().GetSize(), made);
    EXPECT_EQ(blocks->currentIndex(), 0);

    // Block 2 has its own engine; block 1 keeps its path.
    blocks->setCurrentIndex(1);
    // Nothing has been computed for this block, so its engine is still empty.
    EXPECT_EQ(page.Paths().Engine()->GetPath().GetSize(), 0);
    blocks->setCurrentIndex(0);
    EXPECT_EQ(page.Paths().Engine()->GetPath().GetSize(), made);

    // An edit not written: Cancel asks, No keeps the wizard open.
    QTest::mouseClick(Control(page, 1142), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    CQVKCurves& preview = *page.Paths().Preview().GetCurves();
    int32_t marker = -1;
    // Finds the first Point curve; -1 means there is none. The id just proves that markers are
    // shown, as the drag below aims at the home point's coordinates.
    for (int i = 0; i < preview.GetSize() && marker < 0; ++i)
        if (preview.GetAt(i)->GetKind() == CurveKind::Point)
            marker = preview.GetAt(i)->id;
    ASSERT_GE(marker, 0);
    const CPoint2D home = first->GetHomePoint();
    DragMarker(*page.Preview(), home, CPoint2D(home.x - 20, home.y + 15));
    ASSERT_TRUE(first->IsEdited());
    EXPECT_TRUE(Control(page, 1449)->isEnabled());
    TestReporter().messages.clear();
    TestReporter().answer = false;
    // Button 2 is Cancel. The reporter answers No, so the sheet has to stay visible.
    QTest::mouseClick(sheet->Button(2), Qt::LeftButton);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64598);
    EXPECT_TRUE(sheet->isVisible());

    // Written for the controller, it goes without a question.
    const fs::path written = TestHome() / "wizard-block1.nc";
    // Replaces the file dialog and ignores the proposed names. It captures the path by reference,
    // so the path must live as long as the page can call it.
    page.chooseSaveFile = [&](const std::string&, const std::string&) { return written.string(); };
    Control<QComboBox>(page, 1916)->setCurrentIndex(0);
    Click(page, 1918);
    ASSERT_TRUE(fs::exists(written));
    // The default of -1 tells a missing key from the stored index 0.
    EXPECT_EQ(store->IniReadInt("FoamCuttingWizard", "IndController", -1), 0);
    TestReporter().messages.clear();
    // Writing the file settles the earlier edit, so Finish closes the sheet without the question
    // that Cancel raised.
    SheetButton(*sheet, CContextPropertySheet::kFinishId);
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(FoamWizardDialog, PathSettingsOkStoresThemAndRebuildsTheBlocksFinalPath)
{
    auto sheet = Open({{80, 80}, {80, 80}});
    SheetButton(*sheet, CContextPropertySheet::kNextId);
    CWizardFoamCuttingPage2& nestingPage = *sheet->Page2();
    Type(nestingPage, 1753, "200");
    Type(nestingPage, 1754, "110");
    Type(nestingPage, 1162, "10");
    SheetButton(*sheet, CContextPropertySheet::kNextId);
    ASSERT_EQ(sheet->CurrentPage(), 2);
    CWizardFoamCuttingPage3& page = *sheet->Page3();
    Control<QComboBox>(page, 2215)->setCurrentIndex(1);
    Click(page, 2250);
    CCuttingPath* engine = page.Paths().Engine();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->GetMode(), 1);
    // Starting from 0 matters, because the key press below toggles the box and would otherwise
    // switch the option off.
    ASSERT_EQ(engine->Options().cutBottomSlice, 0);
    const int made = engine->GetPath().GetSize();
    // The preview may hold curves besides the path, so the test compares how much both grow and
    // not their totals.
    const int previewCurves = page.Paths().Preview().GetCurves()->GetSize();
    ASSERT_GT(made, 0);

    bool answered = false;
    // Armed before the click, because the settings window runs its own event loop inside it; the
    // timer fires in that loop and answers from there.
    QTimer::singleShot(50, [&] {
        QWidget* settings = QApplication::activeModalWidget();
        // If no other modal window is on top, nothing is pressed and the assertion on `answered`
        // reports it.
        if (settings == nullptr || settings == sheet.get())
            return;
        // "Cut also Bottom Slice", by key: the box is wider than its text.
        QWidget* slice = Control(*settings, 1145);
        slice->setFocus();
        QTest::keyClick(slice, Qt::Key_Space);
        QTest::mouseClick(Control(*settings, 1), Qt::LeftButton);
        answered = true;
    });
    Click(page, 1009);
    ASSERT_TRUE(answered);
    EXPECT_EQ(engine->Options().cutBottomSlice, 1);
    EXPECT_EQ(store->IniReadInt("WizardFoamCuttingPage3", "TagliaSotto", -1), 1);
    // The slice's moves join the block's final path and the preview at once.
    const int added = engine->GetPath().GetSize() - made;
    EXPECT_GT(added, 0);
    EXPECT_EQ(page.Paths().Preview().GetCurves()->GetSize() - previewCurves, added);
    // Marks the path as written, so that Finish has no unsaved path to ask about.
    page.Paths().MarkExported();
    SheetButton(*sheet, CContextPropertySheet::kFinishId);
}

// "Ai" has an i of two pieces: the answer to the question decides whether
// the wizard gets two parts or three; an empty text opens no wizard.
TEST_F(FoamWizardDialog, LettersOfCutATextReachTheWizardGroupedOrNot)
{
    FixtureTextFonts fonts;
    ASSERT_TRUE(fonts.ready);
    store->IniWriteString("Font", "FontName", "DejaVu Sans");
    store->IniWriteDouble("Font", "Altezza", 20.0);
    // Connects the text dialog to the real wizard, which runs modally inside the button's click.
    GetCutTextPorts().wizard = [](QWidget* parent, CQVKCurves& letters, bool grouped) {
        return RunFoamCuttingWizard(parent, letters, grouped);
    };
    CDialCutText d(nullptr, store.get());
    d.show();
    auto* text = d.findChild<QPlainTextEdit*>("Text");
    std::vector<int> partCounts;
    // Must be called before each click that may open the wizard. The timer fires inside the modal
    // loop, notes the number of parts and rejects the sheet, which lets the click return.
    const auto inspect = [&] {
        QTimer::singleShot(50, [&] {
            auto* sheet = qobject_cast<CWizardFoamCuttingSheet*>(QApplication::activeModalWidget());
            // Without a wizard on top nothing is recorded, which the empty text below relies on.
            if (sheet == nullptr)
                return;
            partCounts.push_back(sheet->Data().parts.GetSize());
            sheet->reject();
        });
    };
    for (const bool yes : {true, false}) {
        text->setPlainText("Ai");
        TestReporter().messages.clear();
        TestReporter().answer = yes;
        inspect();
        QTest::mouseClick(d.findChild<QPushButton*>("AdvancedCutting"), Qt::LeftButton);
        ASSERT_FALSE(TestReporter().messages.empty());
        EXPECT_EQ(TestReporter().messages[0].id, 64603);
    }
    // Yes groups the stem and dot of the i, giving A and i; No leaves A, stem and dot as three
    // parts.
    EXPECT_EQ(partCounts, (std::vector<int>{2, 3}));

    text->setPlainText("");
    inspect();
    QTest::mouseClick(d.findChild<QPushButton*>("AdvancedCutting"), Qt::LeftButton);
    // Longer than the timer's 50 ms, so it fires here, while the variables it captures still
    // exist, and has had its chance to find a wizard.
    QTest::qWait(100);
    EXPECT_EQ(partCounts.size(), 2u);
    // This fixture has no teardown for the ports, so the test clears the shared one itself.
    GetCutTextPorts() = CutTextPorts{};
    QTest::mouseClick(d.findChild<QPushButton*>("Exit"), Qt::LeftButton);
}
