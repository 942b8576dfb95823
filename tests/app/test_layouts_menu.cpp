// Printing layouts, New drawing and file information through the main
// window's menus with the mouse: a new layout made in the layouts manager and
// the print settings sheet, printed into the PDF file printer; the New
// drawing dialog choosing unit and sheet, and cancelled.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CStampaSheet.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadViewDialogs.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/CUnitOfMeasure.h"

#include "app/CMainFrame.h"
#include "tests/app/ShellTestSupport.h"
#include "platform/base/Folders.h"
#include "platform/qt/QtPrinterService.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/CDialNewCadDrawing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Answers the modal windows as they come up, in turn: each step waits for a
// modal window of its name. A window the script does not expect is closed
// after a while, so that a wrong script fails instead of waiting for ever.
class ModalScript {
public:
    using Step = std::pair<QString, std::function<void(QWidget*)>>;
    // The time is counted from construction or from the last answered step, not from when the
    // unexpected window came up.
    static constexpr int kPatienceMs = 20000;
    // The script must exist before the menu item is clicked: a modal window blocks inside that
    // click, and only the timer, run by the window's own event loop, gets to answer it. The
    // timer's handler holds this object's address, and the connection ends with the timer.
    explicit ModalScript(std::deque<Step> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(20);
        m_waiting.start();
    }
    // A step leaves the queue before its action runs, so this tells that the expected windows came
    // up, not that the actions succeeded.
    bool Done() const { return m_steps.empty(); }
    // Names of the modal windows met while steps remained, with immediate repeats dropped; the
    // tests print them when a script was not finished.
    QStringList seen;

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // A finished script does nothing more, so it can stay in scope while a later one answers
        // the next windows.
        if (!modal || m_steps.empty())
            return;
        if (seen.isEmpty() || seen.back() != modal->objectName())
            seen << modal->objectName();
        // A window with another name is left alone until the patience runs out, as the expected
        // one may still follow. The step stays queued after the reject, so Done() remains false
        // and the test fails.
        if (modal->objectName() != m_steps.front().first) {
            if (m_waiting.elapsed() > kPatienceMs)
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            return;
        }
        m_waiting.restart();
        // Moved into a local because pop_front destroys the queued element while its function is
        // still to be called.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step.second(modal);
    }
    std::deque<Step> m_steps;
    QTimer m_timer;
    QElapsedTimer m_waiting;
};

void ClickButton(QWidget* window, const char* name)
{
    auto* b = window->findChild<QPushButton*>(name);
    // A failed assertion leaves only this helper; the calling step goes on.
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

void ClickOk(QWidget* window)
{
    auto* box = window->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Clicks four pixels from the left edge, on the indicator, because the middle of a box stretched
// wider than its label can lie outside the part that reacts.
void ClickBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));
}

// Runs each test on a shown main frame with the Qt printer service. The service, the dialog hooks
// and the default sheet size are program-wide, so SetUp replaces them and TearDown has to undo
// that before the next test.
class LayoutsMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        static QtPrinterService service;
        m_previousService = GetPrinterService();
        SetPrinterService(&service);
        // With a default sheet set, File > New makes the drawing without asking; the second test
        // clears the width to bring the dialog up.
        GetCadProgramState().defaultSheetWidth = 270;
        GetCadProgramState().defaultSheetHeight = 200;
        m_frame.show();
        // The frame is a member and so is built before SetUp runs: this copy holds the hooks as
        // they stand after its construction.
        m_saved = GetCadViewDialogs();
        // Answers the file question without a window. The hook holds the fixture's address, so it
        // must not outlive the fixture.
        GetCadViewDialogs().choosePdfFile = [this](CViewCad&, const std::string&) { return m_pdf.string(); };
    }
    void TearDown() override
    {
        GetCadViewDialogs() = m_saved;
        SetPrinterService(m_previousService);
        GetCadProgramState().defaultSheetWidth = 0;
        GetCadProgramState().defaultSheetHeight = 0;
    }
    // Opens the menus in turn with the mouse and clicks the item.
    void Choose(std::vector<const char*> menus, const QString& item)
    {
        shell_test::ChooseFromMenus(m_frame, menus, item, {.mustBeEnabled = true});
    }
    // Needs m_child, which only the first test sets.
    CQVKCurves& Curves() const { return *m_child->GetDocument()->GetDrawing()->GetCurves(); }

    IPrinterService* m_previousService = nullptr;
    CMainFrame m_frame{"Ombrix"};
    CChildFrameCad* m_child = nullptr;
    CadViewDialogs m_saved;
    fs::path m_pdf = TestHome() / "layout.pdf";
};

TEST_F(LayoutsMenu, ANewLayoutFromTheManagerPrintsIntoThePdfFile)
{
    m_child = m_frame.FileNew();
    ASSERT_NE(m_child, nullptr);
    CCurve* line = Curves().AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(100, 0), CurveKind::Line);
    Curves().RecalcExtents(false);
    // Counted after the line was added, so that the layout alone accounts for the one extra curve
    // expected below.
    const int before = Curves().GetSize();
    ModalScript script({
        {"LayoutsManager", [](QWidget* w) { ClickButton(w, "LayoutsNew"); }},
        {"PrintSheet",
         [](QWidget* w) {
             auto* sheet = static_cast<CStampaSheet*>(w);
             auto* name = sheet->findChild<QLineEdit*>("PrintSheetName");
             name->selectAll();
             QTest::keyClicks(name, "To PDF");
             // Placed where the sheet says, not picked in the drawing.
             sheet->Tabs()->setCurrentIndex(1);
             // A click toggles the box, so this step counts on it starting ticked.
             ClickBox(sheet->findChild<QCheckBox*>("PrintSheetPick"));
             sheet->Tabs()->setCurrentIndex(2);
             auto* printers = sheet->findChild<QComboBox*>("PrintSheetPrinterName");
             const int pdf = printers->findText(kPdfFilePrinterName);
             ASSERT_GE(pdf, 0);
             printers->setCurrentIndex(pdf);
             // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so
             // the signal is sent by hand to let the sheet react to the new printer.
             emit printers->activated(pdf);
             ClickOk(sheet);
         }},
    });
    Choose({"CadMenu_Tools", "CadMenu_Tools_Printing"}, "Cmd34040");
    ASSERT_TRUE(script.Done()) << script.seen.join(",").toStdString();
    ASSERT_EQ(Curves().GetSize(), before + 1);
    // The new layout is looked for at the end of the collection, one place after the curves that
    // were there before.
    CCurve* made = Curves().GetAt(Curves().GetSize() - 1);
    ASSERT_NE(GetPrintSheetData(*made), nullptr);
    EXPECT_TRUE(IsActivePrintSheet(*made));
    EXPECT_EQ(GetPrintSheetData(*made)->name, "To PDF");
    EXPECT_EQ(GetPrintSheetData(*made)->paperFormat, "A4");
    // The stored size is smaller than the A4 sheet of 210 x 297: 210 - 15 = 195 wide and 297 - 40
    // = 257 high. The second test expects the same figures as drawing limits.
    EXPECT_DOUBLE_EQ(GetPrintSheetData(*made)->paperWidth, 195.0);
    EXPECT_DOUBLE_EQ(GetPrintSheetData(*made)->paperHeight, 257.0);

    // File > Print: the print dialog, then the PDF file.
    ModalScript print({{"PrintRange", [](QWidget* w) { ClickOk(w); }}});
    Choose({"FileMenu"}, "Cmd57607");
    ASSERT_TRUE(print.Done()) << print.seen.join(",").toStdString();
    ASSERT_TRUE(fs::exists(m_pdf));
    // A4 in points of 1/72 inch: 210 / 25.4 * 72 is about 595 and 297 / 25.4 * 72 about 842. The
    // wrapper is needed because an assertion failing inside a helper does not stop the test by
    // itself.
    ASSERT_NO_FATAL_FAILURE(shell_test::ExpectPdfPages(m_pdf, 1, 595.0, 842.0));

    // Modify current Printing layout, cancelled: the layout stays as it was.
    ModalScript cancel({{"PrintSheet", [](QWidget* w) {
                             auto* box = w->findChild<QDialogButtonBox*>();
                             QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                         }}});
    Choose({"CadMenu_Tools", "CadMenu_Tools_Printing"}, "Cmd34046");
    EXPECT_TRUE(cancel.Done());
    EXPECT_EQ(GetPrintSheetData(*made)->name, "To PDF");
}

// With no default sheet, File > New asks for the unit and the sheet first.
TEST_F(LayoutsMenu, FileNewAsksUnitAndSheetAndACancelledNewKeepsTheTolerance)
{
    const fs::path data = GetDataFolder();
    // Each row gives a name, a short name and the factor to millimetres. The order matters: inch
    // is the second row, which the key presses below rely on.
    WriteBytes(data / "Ombrix.uni", "\"millimeter\",\"mm\",1,1\n\"inch\",\"in\",25.4,1\n\"meter\",\"m\",1000,1\n");
    WriteBytes(data / "PSize.ini", "\"A3\",297,420,1\n\"A4\",210,297,1\n");
    GetUnitOfMeasure().SetCode(0);
    // Only the width is cleared; the height keeps the 200 from SetUp, so a missing width is enough
    // to make File > New ask.
    GetCadProgramState().defaultSheetWidth = 0;
    // The tolerance is a global that a new drawing changes, so it is kept both for the comparison
    // and for putting it back at the end.
    const double tolerance = LengthTolerance;
    const int windows = static_cast<int>(m_frame.findChildren<CChildFrameCad*>().size());
    ModalScript cancelled({{"NewCadDrawing", [](QWidget* w) {
                                auto* precision = w->findChild<QLineEdit*>("NewDrawingPrecision");
                                precision->selectAll();
                                // A precision unlike the current one is typed before cancelling,
                                // so that a dialog that applied it too early would show in the
                                // tolerance.
                                QTest::keyClicks(precision, "0.3");
                                auto* box = w->findChild<QDialogButtonBox*>();
                                QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                            }}});
    Choose({"FileMenu"}, "FileNew");
    ASSERT_TRUE(cancelled.Done()) << cancelled.seen.join(",").toStdString();
    EXPECT_EQ(static_cast<int>(m_frame.findChildren<CChildFrameCad*>().size()), windows);
    EXPECT_DOUBLE_EQ(LengthTolerance, tolerance);

    ModalScript chosen({{"NewCadDrawing", [](QWidget* w) {
                             auto* unit = w->findChild<QComboBox*>("NewDrawingUnit");
                             unit->setFocus();
                             // Home goes to the first unit whatever was selected before, and one
                             // Down then reaches the second.
                             QTest::keyClick(unit, Qt::Key_Home);
                             QTest::keyClick(unit, Qt::Key_Down);  // inch
                             auto* format = w->findChild<QComboBox*>("NewDrawingFormat");
                             // The sizes are shown in the chosen unit: 210 / 25.4 = 8.27 and 297 /
                             // 25.4 = 11.69. Finding this text therefore also proves that the list
                             // followed the change to inches.
                             const int a4 = format->findText("A4 : 8.27 x 11.69 in");
                             if (a4 < 0) {
                                 QStringList rows;
                                 for (int i = 0; i < format->count(); ++i)
                                     rows << format->itemText(i);
                                 ADD_FAILURE()
                                     << unit->currentText().toStdString() << ": " << rows.join(" | ").toStdString();
                                 // The dialog is closed even on failure, otherwise the click that
                                 // opened it would not return.
                                 static_cast<QDialog*>(w)->reject();
                                 return;
                             }
                             format->setFocus();
                             QTest::keyClick(format, Qt::Key_Home);
                             // Starting from the first row, a4 presses of Down arrive at row a4;
                             // for row 1 that is a single press.
                             for (int i = 0; i < a4; ++i)
                                 QTest::keyClick(format, Qt::Key_Down);
                             auto* precision = w->findChild<QLineEdit*>("NewDrawingPrecision");
                             precision->selectAll();
                             QTest::keyClicks(precision, "0.001");
                             ClickOk(w);
                         }}});
    Choose({"FileMenu"}, "FileNew");
    ASSERT_TRUE(chosen.Done()) << chosen.seen.join(",").toStdString();
    // Child windows are listed in the order they were added to their parent, so the last one is
    // the new drawing.
    CChildFrameCad* child = m_frame.findChildren<CChildFrameCad*>().back();
    CCadDrawing* drawing = child->GetDocument()->GetDrawing();
    EXPECT_EQ(drawing->GetCurves()->unitName, "inch");
    EXPECT_DOUBLE_EQ(drawing->GetCurves()->unitFactor, 25.4);
    EXPECT_DOUBLE_EQ(drawing->precision.m_precision, 0.001);
    // Limits are held in the drawing's unit: 195 mm / 25.4 is about 7.677 inches and 257 mm / 25.4
    // about 10.118.
    EXPECT_NEAR(drawing->limits.right, 195.0 / 25.4, 1e-9);
    EXPECT_NEAR(drawing->limits.top, 257.0 / 25.4, 1e-9);
    EXPECT_DOUBLE_EQ(LengthTolerance, 0.001);
    // Put back because the tolerance outlives this test and would otherwise stay at 0.001 for the
    // following ones.
    LengthTolerance = tolerance;
}

}  // namespace
