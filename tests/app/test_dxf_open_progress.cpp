// Opening a DXF file from the File menu runs behind its progress window;
// Cancel clicked in that window stops the load: no window opens, the file and
// the drawings already open stay as they were, and nothing is reported.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CViewCad.h"

#include "app/CMainFrame.h"
#include "platform/base/ProgressPort.h"
#include "tests/support/TestSupport.h"
#include "ui/framework/CProgressWindow.h"
#include "ui/framework/ProgressPortQt.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// An R12 drawing of many lines: long enough to load that its window pumps.
std::string ManyLines(int count)
{
    std::string dxf = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i) {
        const std::string y = std::to_string(i % 500);
        dxf += "0\nLINE\n8\n0\n10\n" + std::to_string(i / 500) + "\n20\n" + y + "\n11\n" + std::to_string(i / 500 + 1) +
               "\n21\n" + y + "\n";
    }
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

class PortInstalled {
public:
    PortInstalled() : m_previous(SetProgressPort(&m_port)) {}
    ~PortInstalled() { SetProgressPort(m_previous); }

private:
    QtProgressPort m_port;
    IProgressPort* m_previous;
};

int OpenWith(CMainFrame& frame, const fs::path& file)
{
    frame.chooseOpenFile = [file] { return file.string(); };
    frame.findChild<QAction*>("FileOpen")->trigger();
    QApplication::processEvents();
    return static_cast<int>(frame.MdiArea()->subWindowList().size());
}

TEST(DxfOpenProgress, CancelInTheWindowOpensNothingAndChangesNothing)
{
    PortInstalled port;
    CMainFrame frame("Ombrix");
    frame.show();
    const fs::path small = TestHome() / "small.dxf";
    WriteBytes(small, ManyLines(3));
    ASSERT_EQ(OpenWith(frame, small), 1);
    auto* first = dynamic_cast<CChildFrameCad*>(frame.MdiArea()->subWindowList()[0]);
    ASSERT_NE(first, nullptr);
    const int firstSize = first->GetView()->GetDrawing()->GetCurves()->GetSize();
    EXPECT_EQ(firstSize, 3);
    EXPECT_TRUE(frame.isEnabled());

    const fs::path large = TestHome() / "large.dxf";
    WriteBytes(large, ManyLines(60000));
    const std::string bytes = ReadBytes(large);
    TestReporter().messages.clear();
    // Clicks Cancel as soon as the load shows its window and pumps.
    bool clicked = false, ownerDisabled = false;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        for (CProgressWindow* w : frame.findChildren<CProgressWindow*>()) {
            if (!clicked && w->isVisible()) {
                clicked = true;
                ownerDisabled = !frame.isEnabled();
                QTest::mouseClick(w->CancelButton(), Qt::LeftButton);
            }
        }
    });
    clicker.start(0);
    EXPECT_EQ(OpenWith(frame, large), 1) << "the cancelled file opens no window";
    clicker.stop();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(ownerDisabled) << "the frame is disabled while the file loads";
    EXPECT_TRUE(frame.isEnabled());
    EXPECT_EQ(ReadBytes(large), bytes);
    EXPECT_EQ(first->GetView()->GetDrawing()->GetCurves()->GetSize(), firstSize);
    EXPECT_TRUE(TestReporter().messages.empty()) << TestReporter().messages[0].text;
    for (CProgressWindow* w : frame.findChildren<CProgressWindow*>())
        EXPECT_FALSE(w->isVisible());

    // Without a cancel the same file opens.
    EXPECT_EQ(OpenWith(frame, large), 2);
}

}  // namespace
