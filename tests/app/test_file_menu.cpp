// The File menu over CAD documents: Open shows a drawing maximised above the
// command line, refused files make no window, New takes the default sheet,
// Save as writes where the dialog says, Close closes the window.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cad/views/CChildFrameCad.h"
#include "cad/views/CViewCad.h"
#include "cad/views/CViewCad_EditPanel.h"
#include "core/model/entities/CCurve.h"

#include "app/CMainFrame.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

fs::path WriteDrawing(const std::string& name)
{
    CCadDrawing drawing;
    auto curves = std::make_unique<CQVKCurves>();
    CCurve* c = curves->AddNewCurve(nullptr);
    c->MakeSegment(CPoint2D(0, 0), CPoint2D(100, 50), CurveKind::Line);
    curves->RecalcExtents(false);
    drawing.Attach("", std::move(curves));
    const fs::path path = TestHome() / name;
    EXPECT_TRUE(drawing.SaveFile(path.string(), false));
    return path;
}

void Trigger(CMainFrame& frame, const char* action)
{
    QAction* a = frame.findChild<QAction*>(action);
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
    QApplication::processEvents();
}

TEST(FileMenu, OpenShowsTheDrawingMaximisedAboveTheCommandLine)
{
    CMainFrame frame("Ombrix");
    frame.show();
    const fs::path file = WriteDrawing("PART.VK1");
    frame.chooseOpenFile = [&] { return file.string(); };
    Trigger(frame, "FileOpen");
    const QList<QMdiSubWindow*> windows = frame.MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    auto* child = dynamic_cast<CChildFrameCad*>(windows[0]);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isMaximized());
    EXPECT_EQ(child->windowTitle(), "PART.VK1");
    CViewCad* view = child->GetView();
    CViewCad_EditPanel* pane = child->GetEditPanel();
    ASSERT_TRUE(view && pane);
    EXPECT_LT(view->mapTo(child, QPoint(0, view->height())).y(), pane->mapTo(child, QPoint(0, 0)).y() + 1);
    EXPECT_EQ(pane->GetText(), "Command: ");
    EXPECT_EQ(view->GetDrawing()->GetCurves()->GetSize(), 1);
    // The drawing fills the window as it is once laid out, inside margins of 17 pixels.
    const QSize client = view->viewport()->size();
    const QPoint low = view->WorldToClient(0, 0), high = view->WorldToClient(100, 50);
    const bool widthTight = std::abs(low.x() - 17) <= 2 && std::abs(high.x() - (client.width() - 18)) <= 2;
    const bool heightTight = std::abs(high.y() - 17) <= 2 && std::abs(low.y() - (client.height() - 18)) <= 2;
    EXPECT_TRUE(widthTight || heightTight) << low.x() << "," << low.y() << " " << high.x() << "," << high.y();
    // The drawing is painted in the window.
    const QImage picture = view->PaintNow();
    const QPoint mid = view->WorldToClient(50, 25);
    EXPECT_NE(picture.pixelColor(mid), QColor(255, 255, 255));
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(FileMenu, RefusedFilesOpenNoWindow)
{
    CMainFrame frame("Ombrix");
    frame.show();
    const fs::path whole = WriteDrawing("whole.vk1");
    const std::string bytes = ReadBytes(whole);
    WriteBytes(TestHome() / "x.txt", "text");
    // Cut short inside the entities.
    WriteBytes(TestHome() / "cut.vk1", bytes.substr(0, 40));
    const std::pair<const char*, bool> cases[] = {{"x.txt", true}, {"cut.vk1", false}};
    for (const auto& [name, formatMessage] : cases) {
        TestReporter().messages.clear();
        frame.chooseOpenFile = [&, n = name] { return (TestHome() / n).string(); };
        Trigger(frame, "FileOpen");
        EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty()) << name;
        ASSERT_FALSE(TestReporter().messages.empty()) << name;
        EXPECT_EQ(TestReporter().messages[0].text == "Invalid file format", formatMessage) << name;
    }
    // A cancelled dialog opens nothing and says nothing.
    TestReporter().messages.clear();
    frame.chooseOpenFile = [] { return std::string(); };
    Trigger(frame, "FileOpen");
    EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(FileMenu, NewSaveAsAndClose)
{
    GetCadProgramState().defaultSheetWidth = 270;
    GetCadProgramState().defaultSheetHeight = 200;
    CMainFrame frame("Ombrix");
    frame.show();
    Trigger(frame, "FileNew");
    CChildFrameCad* child = frame.ActiveCadFrame();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->windowTitle(), "Untitled");
    EXPECT_DOUBLE_EQ(child->GetDocument()->GetDrawing()->limits.right, 270);
    std::string proposed;
    const fs::path target = TestHome() / "saved.vk1";
    frame.chooseSaveFile = [&](const std::string& name, const std::string&) {
        proposed = name;
        return target.string();
    };
    Trigger(frame, "FileSaveAs");
    EXPECT_EQ(proposed, "Untitled.vk1");
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(child->GetDocument()->GetPathName(), target.string());
    Trigger(frame, "FileClose");
    EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
    GetCadProgramState().defaultSheetWidth = GetCadProgramState().defaultSheetHeight = 0;
}

TEST(FileMenu, FilterOfTheDialogs)
{
    EXPECT_EQ(DialogFilter("Varnok Cad file VK1 (*.vk1)|*.vk1||"), "Varnok Cad file VK1 (*.vk1)");
    EXPECT_EQ(DialogFilter("A (*.a)|*.a|B (*.b)|*.b||"), "A (*.a);;B (*.b)");
}

}  // namespace
