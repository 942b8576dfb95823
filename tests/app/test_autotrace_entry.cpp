// The drawing window's "AutoTrace a Background image" through the program's
// menus: a scan as background, the AutoTrace dialog driven through its own
// widgets, and OK adding the traced elements as one undo step.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"
#include "tests/app/ShellTestSupport.h"
#include "platform/image/TiffEncoder.h"

#include "app/CMainFrame.h"
#include "tests/support/TestSupport.h"
#include "ui/raster/CDialAutotraceElements.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

namespace fs = std::filesystem;

// SetUp passes m_frame and m_child to the shell helper, and a fatal failure there makes GoogleTest
// skip the test body, so the tests use m_child without checking it. Each test then loads the scan,
// drives the dialog through Choose and compares the drawing with its state before.
class AutotraceEntry : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(shell_test::ShowWithNewDrawing(m_frame, m_child)); }
    CCadDrawing& Drawing() { return *m_child->GetDocument()->GetDrawing(); }
    int Live() { return shell_test::LiveCurveCount(Drawing()); }
    // A scan of two rings as the drawing's background, 0.1 mm per pixel.
    void GiveScan()
    {
        const int32_t w = 200, h = 100;
        std::vector<uint8_t> indexes(static_cast<std::size_t>(w) * h, 0);
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c) {
                // Distances run from the pixel's centre, hence the 0.5. Pixel (78, 50) lies about
                // 28.5 from the first centre, inside 26 to 32, so it gets index 1, black in the
                // palette below. Pixel (50, 50) lies about 0.7 away and stays white, which leaves
                // the ring hollow.
                const double a = std::hypot(c + 0.5 - 50, r + 0.5 - 50);
                const double b = std::hypot(c + 0.5 - 150, r + 0.5 - 50);
                if ((a >= 26 && a <= 32) || (b >= 26 && b <= 32))
                    indexes[static_cast<std::size_t>(r) * w + c] = 1;
            }
        // The code here only names the path; the picture itself goes in as encoded bytes. Both are
        // set before LoadRaster. At 254 dots per inch a pixel is 25.4 / 254 = 0.1 mm, so the scan
        // measures 20 x 10 mm.
        Drawing().rasterFile = (TestHome() / "scan.tif").string();
        Drawing().rasterBytes = EncodePaletteTiff(indexes, w, h, {0xffffff, 0x000000}, 254.0);
        ASSERT_TRUE(Drawing().LoadRaster(true));
    }
    void Choose(int id, std::function<void(CDialAutotraceElements&)> inDialog)
    {
        // The handler is armed in beforeClick, so it is waiting before the click that opens the
        // dialog.
        shell_test::ChooseCommand(m_frame, {"CadMenu_Foam_cutting"}, id, {.beforeClick = [&] {
                                      shell_test::WhenDialogOpens(std::move(inDialog), m_dialogSeen,
                                                                  shell_test::OnReject::AnswerYes);
                                  }});
    }

    CMainFrame m_frame{"Ombrix"};
    CChildFrameCad* m_child = nullptr;
    bool m_dialogSeen = false;
};

TEST_F(AutotraceEntry, TraceAllAndOkAddOneUndoStep)
{
    GiveScan();
    // A new drawing starts with its sheet frame.
    const int before = Live();
    Choose(34214, [](CDialAutotraceElements& d) {
        QTest::mouseClick(d.PreprocessButton(), Qt::LeftButton);
        QTest::mouseClick(d.TraceAllButton(), Qt::LeftButton);
        // One entry per ring. EXPECT does not leave the lambda, so OK is still clicked when the
        // count is wrong.
        EXPECT_EQ(d.List()->count(), 2);
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(m_dialogSeen);
    EXPECT_EQ(Live(), before + 2);
    EXPECT_EQ(Drawing().GetUndoHistory().GetUndoCaption(), "Adding 2 traced elements");
    // A single Undo has to remove both elements.
    Drawing().Undo();
    EXPECT_EQ(Live(), before);
}

TEST_F(AutotraceEntry, CancelAddsNothing)
{
    GiveScan();
    const int before = Live();
    // Compared with its earlier value, so the test need not assume an empty history after setup.
    const bool couldUndo = Drawing().GetUndoHistory().CanUndo();
    Choose(34214, [](CDialAutotraceElements& d) {
        QTest::mouseClick(d.PreprocessButton(), Qt::LeftButton);
        QTest::mouseClick(d.TraceAllButton(), Qt::LeftButton);
        TestReporter().answer = true;
        d.reject();
    });
    // Without this check the test would also pass if the dialog never opened, since nothing would
    // have changed.
    ASSERT_TRUE(m_dialogSeen);
    EXPECT_EQ(Live(), before);
    EXPECT_EQ(Drawing().GetUndoHistory().CanUndo(), couldUndo);
}

}  // namespace
