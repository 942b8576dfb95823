// The element filter dialog through its real widgets: rows deleted, one kept,
// all restored, the scale factor from a typed width, the whole file shown
// dotted beside the elements, and the answers (OK, fix by hand, cancel).

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"
#include "ui/framework/EditControls.h"
#include "tests/ui/raster/RasterDialogTestSupport.h"
#include "ui/raster/CDialFilterScaleElements.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fifth point repeats the first and closes the outline. The dialog therefore lists it as a
// closed polyline and can build a part from it.
void AddRectangle(CQVKCurves& curves, double x, double y, double w, double h)
{
    CCurve* c = curves.AddNewCurve(nullptr);
    c->BeginPolyline(x, y);
    c->AddPoint(x + w, y);
    c->AddPoint(x + w, y + h);
    c->AddPoint(x, y + h);
    c->AddPoint(x, y);
}

// Found elements: a rectangle 50 x 20, one 30 x 30, and a line, which is no
// kind the list offers. The whole file holds one more rectangle.
class FilterScaleDialog : public ::testing::Test {
protected:
    FilterScaleDialog()
    {
        // Building parts keeps its settings in the program's settings file.
        std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
        // This rectangle spans 10 to 60 by 10 to 30 and the next one 100 to 130 by 0 to 30. The
        // extents and click positions in the tests are taken from these numbers.
        AddRectangle(m_found, 10, 10, 50, 20);
        AddRectangle(m_found, 100, 0, 30, 30);
        m_found.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 50), CPoint2D(40, 50), CurveKind::Line);
        // The copy is made before the extra rectangle is added, so the whole file holds 3 + 1 = 4
        // curves and the found elements stay at 3.
        m_whole.CopyFrom(m_found);
        AddRectangle(m_whole, 200, 0, 10, 10);
    }
    void Open(FilterScaleMode mode = FilterScaleMode::AsGiven, bool exactlyOne = false)
    {
        // The dialog gets pointers to the fixture's own collections. Tests compare their sizes and
        // extents afterwards to see that the dialog worked on copies.
        m_dialog = std::make_unique<CDialFilterScaleElements>(&m_whole, &m_found, mode, exactlyOne);
        ShowFitted(*m_dialog, *m_dialog->Preview());
    }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < m_dialog->List()->count(); ++i)
            rows.push_back(m_dialog->List()->item(i)->text().toStdString());
        return rows;
    }
    // Both collections are declared before the dialog, so they are destroyed after it and outlive
    // the pointers it was given.
    CQVKCurves m_found;
    CQVKCurves m_whole;
    std::unique_ptr<CDialFilterScaleElements> m_dialog;
};

TEST_F(FilterScaleDialog, DeleteKeepAndRestoreChangeOnlyTheList)
{
    Open();
    EXPECT_EQ(m_dialog->windowTitle().toStdString(), "Filter and optionally scale elements");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"#1 - Closed Polyline", "#2 - Closed Polyline"}))
        << "the line is no element to offer";
    EXPECT_EQ(m_dialog->List()->currentRow(), 0);
    EXPECT_FALSE(m_dialog->RestoreButton()->isEnabled());
    Click(m_dialog->DeleteButton());
    // Rows are numbered by position: after the first is deleted, the former second row becomes #1.
    // A number therefore does not identify an element across changes.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"#1 - Closed Polyline"}));
    EXPECT_TRUE(m_dialog->RestoreButton()->isEnabled());
    Click(m_dialog->RestoreButton());
    EXPECT_EQ(m_dialog->List()->count(), 2);
    EXPECT_FALSE(m_dialog->RestoreButton()->isEnabled());
    m_dialog->List()->setCurrentRow(1);
    Click(m_dialog->KeepButton());
    ASSERT_EQ(m_dialog->List()->count(), 1);
    // The left edge tells the two rectangles apart, 100 against 10, where their row texts could
    // not.
    EXPECT_EQ(m_dialog->Logic().WorkingCurves().GetAt(0)->GetExtents().left, 100.0) << "the 30 x 30 one";
    // The Delete key in the list.
    m_dialog->List()->setFocus();
    QTest::keyClick(m_dialog->List(), Qt::Key_Delete);
    EXPECT_EQ(m_dialog->List()->count(), 0);
    EXPECT_FALSE(m_dialog->OkButton()->isEnabled());
    EXPECT_FALSE(m_dialog->KeepButton()->isEnabled());
    // Cancel with an empty list asks nothing; the caller's elements are as they were.
    Click(m_dialog->CancelButton());
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(TestReporter().messages.empty());
    // Every deletion above touched only the dialog's working copy, so the caller still has 3 and 4
    // curves.
    EXPECT_EQ(m_found.GetSize(), 3);
    EXPECT_EQ(m_whole.GetSize(), 4);
}

TEST_F(FilterScaleDialog, AWidthOfAHundredOnAnElementFiftyWideDoublesEverythingOnOk)
{
    Open();
    m_dialog->List()->setCurrentRow(0);
    EXPECT_EQ(m_dialog->WidthEdit()->text().toStdString(), "50.00");
    EXPECT_EQ(m_dialog->HeightEdit()->text().toStdString(), "20.00");
    // The element is 50 wide, so asking for 100 gives the factor 100 / 50 = 2. The factor applies
    // to both directions, and the height shown goes from 20 to 40.
    Type(m_dialog->WidthEdit(), "100");
    Click(m_dialog->RescaleWidthButton());
    EXPECT_DOUBLE_EQ(m_dialog->ScaleFactor(), 2.0);
    EXPECT_EQ(m_dialog->HeightEdit()->text().toStdString(), "40.00");
    // A height below the length tolerance changes nothing.
    Type(m_dialog->HeightEdit(), "0");
    Click(m_dialog->RescaleHeightButton());
    EXPECT_DOUBLE_EQ(m_dialog->ScaleFactor(), 2.0);
    Click(m_dialog->OkButton());
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(m_dialog->ManualFix());
    CQVKCurves* kept = m_dialog->GetScaledElements();
    ASSERT_EQ(kept->GetSize(), 2);
    const CRect2D a = kept->GetAt(0)->GetExtents();
    // Positions are multiplied as well as sizes: the rectangle from 10 to 60 becomes 20 to 120,
    // and the second one's top goes from 30 to 60.
    EXPECT_DOUBLE_EQ(a.left, 20.0) << "scaled about the origin";
    EXPECT_DOUBLE_EQ(a.right, 120.0);
    EXPECT_DOUBLE_EQ(kept->GetAt(1)->GetExtents().top, 60.0);
    // Asked again, the same elements, not scaled twice.
    EXPECT_DOUBLE_EQ(m_dialog->GetScaledElements()->GetAt(0)->GetExtents().right, 120.0);
    EXPECT_EQ(m_found.GetAt(0)->GetExtents().right, 60.0) << "the caller's elements stay";
}

TEST_F(FilterScaleDialog, TheWholeFileShownDottedIsNeverHandedOver)
{
    Open();
    Click(m_dialog->WholeFileCheck());
    EXPECT_EQ(m_dialog->List()->count(), 2);
    // The four copies include the line that the list drops, because the file is shown as it is.
    // They come after the listed elements, so index 5 is the last of them.
    ASSERT_EQ(m_dialog->Logic().WorkingCurves().GetSize(), 6) << "two elements and the file's four";
    CCurve* dotted = m_dialog->Logic().WorkingCurves().GetAt(5);
    EXPECT_EQ(dotted->GetCutAttributes().penStyle, 2);
    EXPECT_EQ(m_dialog->Logic().WorkingCurves().GetAt(0)->GetCutAttributes().penWidth, 5) << "selected, file shown";
    EXPECT_EQ(m_dialog->Logic().WorkingCurves().GetAt(1)->GetCutAttributes().penWidth, 3);
    Click(m_dialog->OkButton());
    CQVKCurves* kept = m_dialog->GetScaledElements();
    ASSERT_EQ(kept->GetSize(), 2);
    for (int i = 0; i < kept->GetSize(); ++i) {
        // Pen style and width serve only the display in the dialog. The hand-over sets both back
        // to 0 and leaves out the four copies.
        EXPECT_EQ(kept->GetAt(i)->GetCutAttributes().penStyle, 0);
        EXPECT_EQ(kept->GetAt(i)->GetCutAttributes().penWidth, 0);
    }
}

TEST_F(FilterScaleDialog, KeepOnlyWithTheWholeFileShownDropsTheDottedCopyToo)
{
    Open();
    Click(m_dialog->WholeFileCheck());
    m_dialog->List()->setCurrentRow(1);
    Click(m_dialog->KeepButton());
    // Of the six curves only the kept one remains: the other element and all four copies of the
    // file are gone.
    EXPECT_EQ(m_dialog->Logic().WorkingCurves().GetSize(), 1);
    EXPECT_EQ(m_dialog->Logic().WorkingCurves().GetAt(0)->GetCutAttributes().penWidth, 5);
}

TEST_F(FilterScaleDialog, OneElementOnlyClickSelectionFixByHandAndCancel)
{
    Open(FilterScaleMode::AsGiven, true);
    EXPECT_EQ(m_dialog->ImportHint()->text().toStdString(), "You must filter to only 1 element");
    // Two rows are listed and exactly one is required, so OK stays locked until a deletion leaves
    // a single row.
    EXPECT_FALSE(m_dialog->OkButton()->isEnabled());
    // A click on the 30 x 30 rectangle's left side selects its row.
    const QPoint at = m_dialog->Preview()->WorldToClient(CPoint2D(100, 15));
    QTest::mouseMove(m_dialog->Preview()->viewport(), at);
    QTest::mouseClick(m_dialog->Preview()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    EXPECT_EQ(m_dialog->List()->currentRow(), 1);
    EXPECT_EQ(m_dialog->WidthEdit()->text().toStdString(), "30.00");
    Click(m_dialog->DeleteButton());
    EXPECT_TRUE(m_dialog->OkButton()->isEnabled());

    // Cancel with rows asks; No stays, and Escape never closes.
    ASSERT_NO_FATAL_FAILURE(ExpectCancelAsksAndEscapeStays(*m_dialog, m_dialog->CancelButton()));

    Click(m_dialog->DontShowCheck());
    // The last message is read, not the first, because the question on cancelling has already left
    // messages in the reporter.
    EXPECT_EQ(TestReporter().messages.back().id, 64718);
    Click(m_dialog->ManualFixButton());
    // Fixing by hand closes the dialog as accepted, just like OK, so a caller must also ask
    // ManualFix() to tell the two apart.
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(m_dialog->ManualFix());
    EXPECT_TRUE(m_dialog->DontShowAgain());
    EXPECT_DOUBLE_EQ(m_dialog->ScaleFactor(), 1.0);
}

TEST_F(FilterScaleDialog, PartsAreBuiltFromClosedElementsAndNoPartCancels)
{
    Open(FilterScaleMode::Parts);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"#1 - Part", "#2 - Part"}));
    // The first dialog is destroyed before the second one is built, so the two never exist
    // together.
    m_dialog.reset();

    CQVKCurves lines;
    lines.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    // A single line encloses nothing and yields no part. The constructor already reports this, and
    // the caller learns of it through LoadFailed().
    CDialFilterScaleElements dialog(&lines, &lines, FilterScaleMode::Parts, false);
    EXPECT_TRUE(dialog.LoadFailed());
    ASSERT_EQ(TestReporter().messages.size(), 1u) << TestReporter().messages[0].text;
    EXPECT_EQ(TestReporter().messages[0].id, 64689);
    // After a failed load exec() must return at once. If it waited for a window, the test would
    // hang here.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected) << "no window to wait for";
    EXPECT_EQ(lines.GetSize(), 1);
}

}  // namespace
