// The drawing window's "Import Polylines from many file trypes..." on a scan,
// through the program's menus and the importers' ports: the Cutting menu's
// switch shows the tracing dialog, which traces the rings and hands them over
// on OK; with the switch off the scan is traced silently; an image that
// cannot be read, or holds nothing to trace, is reported and changes nothing.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "app/RasterPorts.h"
#include "tests/support/TestSupport.h"
#include "ui/raster/CDialAutotrace2.h"
#include "ui/raster/CDialFilterScaleElements.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;

// The file dialog's kinds: five vector kinds (plots fifth), then GIF, BMP,
// TIF, PCX, PNG.
constexpr int kPlotFilter = 4;
constexpr int kPngFilter = 9;

// Runs action on every modal window of type W that comes up until the test
// ends (each once); the count says how many came.
template <class W>
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(W&)> action) : m_action(std::move(action))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<W*>(QApplication::activeModalWidget());
            if (modal == nullptr || modal == m_last)
                return;
            m_last = modal;
            ++count;
            m_action(*modal);
        });
        m_timer.start(10);
    }
    int count = 0;

private:
    std::function<void(W&)> m_action;
    QTimer m_timer;
    W* m_last = nullptr;
};

class RasterImportEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowAdvancedRasterDialog() = false;
        ShowVectorSelectionDialog() = false;
        fs::create_directories(IniFilePath().GetPath().parent_path());
        ASSERT_NO_FATAL_FAILURE(shell_test::ShowWithNewDrawing(m_frame, m_child));
    }
    void TearDown() override
    {
        ShowAdvancedRasterDialog() = false;
        ShowVectorSelectionDialog() = false;
    }
    CCadDrawing& Drawing() { return *m_child->GetDocument()->GetDrawing(); }
    int Live() { return shell_test::LiveCurveCount(Drawing()); }
    QMenu* OpenBarMenu(const char* name)
    {
        QMenuBar* bar = m_frame.menuBar();
        auto* menu = m_frame.findChild<QMenu*>(name);
        if (menu == nullptr)
            return nullptr;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
        return QTest::qWaitFor([&] { return menu->isVisible(); }) ? menu : nullptr;
    }
    void ClickItem(QMenu* menu, QAction* item)
    {
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    // The Cutting menu's switch of the tracing dialog.
    void ToggleTracingDialogSwitch()
    {
        QMenu* menu = OpenBarMenu("CuttingMenu");
        ASSERT_NE(menu, nullptr);
        QAction* item = menu->findChild<QAction*>("Cmd34234");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text().toStdString(), "Show advanced dialog when you import Raster elements...");
        EXPECT_EQ(item->isChecked(), ShowAdvancedRasterDialog());
        ClickItem(menu, item);
    }
    // The Cutting menu's switch of the element filter dialog.
    void ToggleFilterDialogSwitch()
    {
        QMenu* menu = OpenBarMenu("CuttingMenu");
        ASSERT_NE(menu, nullptr);
        QAction* item = menu->findChild<QAction*>("Cmd34233");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text().toStdString(), "Show selection dialog when you import Vectorial elements...");
        EXPECT_EQ(item->isChecked(), ShowVectorSelectionDialog());
        ClickItem(menu, item);
    }
    // Insert > Import > "Import Polylines from many file trypes...", the file
    // dialog answered with the image.
    void ImportPolylines(const fs::path& image, int kind = kPngFilter)
    {
        auto fileDialog = std::make_shared<ModalWatch<QFileDialog>>([image, kind](QFileDialog& dialog) {
            auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            types->setCurrentIndex(kind);
            // The dialog proposes the file of the last import; the new one
            // replaces that choice before its name is typed.
            dialog.selectFile(QString::fromStdString(image.string()));
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(image.string()));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QMenu* insert = OpenBarMenu("CadMenu_Insert");
        ASSERT_NE(insert, nullptr);
        auto* import = m_frame.findChild<QMenu*>("CadMenu_Insert_Import");
        ASSERT_NE(import, nullptr);
        ClickItem(insert, import->menuAction());
        ASSERT_TRUE(QTest::qWaitFor([&] { return import->isVisible(); }));
        QAction* item = import->findChild<QAction*>("Cmd34269");
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        ClickItem(import, item);
        EXPECT_EQ(fileDialog->count, 1);
    }
    bool Reported(int id) const
    {
        for (const ReportedMessage& m : TestReporter().messages)
            if (m.id == id)
                return true;
        return false;
    }

    CMainFrame m_frame{"Ombrix"};
    CChildFrameCad* m_child = nullptr;
};

fs::path Rings()
{
    return TestDataFolder() / "raster" / "two_rings.png";
}

TEST_F(RasterImportEntry, TheTracingDialogShowsTheRingsAndOkImportsTheLongest)
{
    ToggleTracingDialogSwitch();
    ASSERT_TRUE(ShowAdvancedRasterDialog());
    const int before = Live();
    int rows = -1;
    ModalWatch<CDialAutotrace2> tracing([&](CDialAutotrace2& dialog) {
        rows = dialog.List()->count();
        EXPECT_EQ(dialog.windowTitle().toStdString(), "AutoTrace elements");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    ImportPolylines(Rings());
    EXPECT_EQ(tracing.count, 1);
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(Reported(64688)) << "two polylines, the longest kept";
    ASSERT_EQ(Live(), before + 1);
    CCurve* imported = Drawing().GetCurves()->GetAt(Drawing().GetCurves()->GetSize() - 1);
    EXPECT_EQ(imported->GetKind(), CurveKind::Polyline);
    EXPECT_TRUE(imported->IsClosed());
    const CRect2D e = imported->GetExtents();
    EXPECT_NEAR(e.right - e.left, 58.0, 2.0) << "a ring of the 1 mm a pixel scan";
    EXPECT_TRUE(ShowAdvancedRasterDialog());
}

TEST_F(RasterImportEntry, DontShowAgainSwitchesTheDialogOffAndTheNextScanIsTracedSilently)
{
    ToggleTracingDialogSwitch();
    ModalWatch<CDialAutotrace2> tracing([](CDialAutotrace2& dialog) {
        QTest::mouseClick(dialog.DontShowCheck(), Qt::LeftButton);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    ImportPolylines(Rings());
    EXPECT_EQ(tracing.count, 1);
    EXPECT_FALSE(ShowAdvancedRasterDialog());
    QMenu* menu = OpenBarMenu("CuttingMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->findChild<QAction*>("Cmd34234")->isChecked());
    menu->close();

    // A new drawing: the entry takes drawings of at most one entity.
    m_child = m_frame.FileNew();
    ASSERT_NE(m_child, nullptr);
    const int before = Live();
    TestReporter().messages.clear();
    ImportPolylines(Rings());
    EXPECT_EQ(tracing.count, 1) << "no dialog the second time";
    EXPECT_EQ(Live(), before + 1);
}

TEST_F(RasterImportEntry, AnImageThatCannotBeReadIsReportedAndChangesNothing)
{
    ToggleTracingDialogSwitch();
    const fs::path damaged = TestHome() / "damaged.png";
    fs::copy_file(TestDataFolder() / "raster" / "truncated.png", damaged);
    const std::string bytes = ReadBytes(damaged);
    const int before = Live();
    const bool couldUndo = Drawing().GetUndoHistory().CanUndo();
    ModalWatch<CDialAutotrace2> tracing([](CDialAutotrace2& dialog) { dialog.done(QDialog::Rejected); });
    ImportPolylines(damaged);
    EXPECT_EQ(tracing.count, 0);
    ASSERT_FALSE(TestReporter().messages.empty());
    const ReportedMessage& m = TestReporter().messages.front();
    EXPECT_EQ(m.id, 64703);
    EXPECT_EQ(m.text.substr(0, m.text.find('\n')), "Impossible to load this image (too big?).");
    EXPECT_GT(m.text.size(), m.text.find('\n') + 1) << "the reason on a second line";
    EXPECT_EQ(Live(), before);
    EXPECT_EQ(Drawing().GetUndoHistory().CanUndo(), couldUndo);
    EXPECT_EQ(ReadBytes(damaged), bytes);
}

TEST_F(RasterImportEntry, ABlankScanTracedSilentlySaysThatNoPolylineWasFound)
{
    const int before = Live();
    ImportPolylines(TestDataFolder() / "raster" / "blank.png");
    EXPECT_TRUE(Reported(64687)) << "No valid Polylines found";
    EXPECT_EQ(Live(), before);
}

TEST_F(RasterImportEntry, TheFilterDialogKeepsTheChosenPolylineOfAPlot)
{
    // Two open polylines in plotter units (40 a millimetre): 50 mm and 100 mm long.
    const fs::path plot = TestHome() / "two.plt";
    WriteBytes(plot, "IN;SP1;PU0,0;PD2000,0;PU0,4000;PD4000,4000;PU;\n");
    ToggleFilterDialogSwitch();
    ASSERT_TRUE(ShowVectorSelectionDialog());
    const int before = Live();
    int rows = -1;
    ModalWatch<CDialFilterScaleElements> filter([&](CDialFilterScaleElements& dialog) {
        rows = dialog.List()->count();
        // The shorter one, though the importer would keep the longest.
        for (int row = 0; row < dialog.List()->count(); ++row)
            if (dialog.Logic().ScaledSize(dialog.List()->item(row)->data(Qt::UserRole).toInt())->first < 60)
                dialog.List()->setCurrentRow(row);
        QTest::mouseClick(dialog.KeepButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.DontShowCheck(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, dialog.DontShowCheck()->height() / 2));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    ImportPolylines(plot, kPlotFilter);
    EXPECT_EQ(filter.count, 1);
    EXPECT_EQ(rows, 2);
    ASSERT_EQ(Live(), before + 1);
    const CRect2D e = Drawing().GetCurves()->GetAt(Drawing().GetCurves()->GetSize() - 1)->GetExtents();
    EXPECT_NEAR(e.right - e.left, 50.0, 1e-6);
    EXPECT_FALSE(ShowVectorSelectionDialog()) << "don't show again";
}

}  // namespace
