// With two drawings open and the second on screen, the cutting commands and
// dialogs leave the second one the drawing the frame works on: the path goes
// into it, and the next Save writes it and nothing else.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"

#include "app/CMainFrame.h"
#include "app/MdiTabBar.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialCutText.h"
#include "ui/cam/CDialSimpleCut.h"
#include "ui/cam/CWizardFoamCutting.h"
#include "ui/framework/ProgressPortQt.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

// Two closed 10 x 10 squares at (0, 0) and (20, 0).
fs::path WriteSquares(const fs::path& path)
{
    CCadDrawing drawing;
    auto curves = std::make_unique<CQVKCurves>();
    shell_test::AddTwoSquares(*curves);
    curves->RecalcExtents(false);
    drawing.Attach("", std::move(curves));
    EXPECT_TRUE(drawing.SaveFile(path.string(), false));
    return path;
}

// The frame shown and active with FIRST.VK1 (a line) and SECOND.VK1 (two
// squares) opened, the second on screen; long work shows the program's
// progress windows, as in the program.
class ActiveDrawingKept : public ::testing::Test {
public:
    void SetUp() override
    {
        static QtProgressPort windows;
        m_previousPort = SetProgressPort(&windows);
        fs::create_directories(IniFilePath().GetPath().parent_path());
        m_frame.showMaximized();
        m_frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_frame));
        m_firstFile = WriteDrawing(TestHome() / "kept" / "FIRST.VK1");
        m_secondFile = WriteSquares(TestHome() / "kept" / "SECOND.VK1");
        for (const fs::path& file : {m_firstFile, m_secondFile}) {
            m_frame.chooseOpenFile = [file] { return file.string(); };
            m_frame.findChild<QAction*>("FileOpen")->trigger();
            QApplication::processEvents();
        }
        ASSERT_EQ(m_frame.MdiArea()->subWindowList().size(), 2);
        for (QMdiSubWindow* w : m_frame.MdiArea()->subWindowList()) {
            auto* child = dynamic_cast<CChildFrameCad*>(w);
            ASSERT_NE(child, nullptr);
            (child->GetDocument()->GetPathName() == m_firstFile.string() ? m_first : m_second) = child;
        }
        ASSERT_TRUE(m_first && m_second);
        // The user goes to the first drawing and back by the tabs.
        CMdiTabBar* tabs = m_frame.TabBar();
        ASSERT_TRUE(tabs->isVisible());
        for (CChildFrameCad* target : {m_first, m_second})
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->WindowOfTab(i) == target) {
                    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
                    QApplication::processEvents();
                }
        ASSERT_EQ(m_frame.ActiveCadFrame(), m_second);
        m_firstBytes = ReadBytes(m_firstFile);
    }
    void TearDown() override { SetProgressPort(m_previousPort); }
    // The second drawing is the one on screen and the one the frame works on,
    // once the events settle.
    void ExpectSecondKept(const char* after)
    {
        QTest::qWait(50);
        EXPECT_EQ(m_frame.ActiveCadFrame(), m_second) << after;
        EXPECT_EQ(m_frame.MdiArea()->activeSubWindow(), m_second) << after;
        EXPECT_TRUE(m_frame.windowTitle().contains("SECOND.VK1"))
            << after << ": " << m_frame.windowTitle().toStdString();
    }
    // File > Save with the mouse writes the second drawing, never the first.
    void ExpectSaveWritesTheSecond(const char* after)
    {
        const auto stamp = fs::last_write_time(m_secondFile);
        m_second->GetDocument()->SetModifiedFlag(true);
        QTest::qWait(20);
        ChooseFromMenus(m_frame, {"FileMenu"}, "FileSave");
        EXPECT_EQ(ReadBytes(m_firstFile), m_firstBytes) << after;
        EXPECT_NE(fs::last_write_time(m_secondFile), stamp) << after;
        EXPECT_FALSE(m_second->GetDocument()->IsModified()) << after;
    }

    CQVKCurves& Second() { return *m_second->GetDocument()->GetDrawing()->GetCurves(); }

    IProgressPort* m_previousPort = nullptr;
    CMainFrame m_frame{"Ombrix"};
    fs::path m_firstFile, m_secondFile;
    std::string m_firstBytes;
    CChildFrameCad* m_first = nullptr;
    CChildFrameCad* m_second = nullptr;
};

TEST_F(ActiveDrawingKept, MakeCuttingPathWorksInTheDrawingOnScreen)
{
    const int firstBefore = LiveCurveCount(*m_first->GetDocument()->GetDrawing());
    const int secondBefore = LiveCurveCount(*m_second->GetDocument()->GetDrawing());
    ChooseFromMenus(m_frame, {"CuttingMenu", "MakeCuttingPathMenu"}, "MakeCuttingPathInline");
    for (const ReportedMessage& m : TestReporter().messages)
        ADD_FAILURE() << m.id << ": " << m.text;
    EXPECT_GT(LiveCurveCount(*m_second->GetDocument()->GetDrawing()), secondBefore);
    EXPECT_EQ(LiveCurveCount(*m_first->GetDocument()->GetDrawing()), firstBefore);
    ExpectSecondKept("Make cutting path");
    ExpectSaveWritesTheSecond("Make cutting path");
}

TEST_F(ActiveDrawingKept, ClosingTheCuttingDialogsKeepsTheDrawingOnScreen)
{
    struct Case {
        const char* name;
        std::function<void(ActiveDrawingKept&)> run;
    };
    const Case cases[] = {
        {"Cut a Text",
         [](ActiveDrawingKept& t) {
             bool seen = false;
             WhenModalOf<CDialCutText>([&seen](CDialCutText* d) {
                 seen = true;
                 ClickButton(d, "Exit");
             });
             ChooseFromMenus(t.m_frame, {"CuttingMenu"}, "CutAText");
             EXPECT_TRUE(seen);
         }},
        {"Simple cut",
         [](ActiveDrawingKept& t) {
             for (CCurve* c : {t.Second().GetAt(0), t.Second().GetAt(1)})
                 c->SetSelected(true, 1);
             bool seen = false;
             ChooseCommand(t.m_frame, {"CadMenu_Foam_cutting"}, 34192, {.beforeClick = [&] {
                               WhenDialogOpens<CDialSimpleCut>(
                                   [](CDialSimpleCut& d) {
                                       // The path made, then Close.
                                       ClickControl(d, 2250);
                                       ClickControl(d, 2);
                                   },
                                   seen, OnReject::AnswerYes);
                           }});
             EXPECT_TRUE(seen);
         }},
        {"Foam cutting wizard",
         [](ActiveDrawingKept& t) {
             for (CCurve* c : {t.Second().GetAt(0), t.Second().GetAt(1)})
                 c->SetSelected(true, 1);
             bool seen = false;
             WhenModalOf<CWizardFoamCuttingSheet>([&seen](CWizardFoamCuttingSheet* sheet) {
                 seen = true;
                 QTest::mouseClick(sheet->Button(2), Qt::LeftButton);
             });
             ChooseCommand(t.m_frame, {"CadMenu_Foam_cutting"}, 34193);
             EXPECT_TRUE(QTest::qWaitFor([&seen] { return seen; }));
         }},
    };
    for (const Case& c : cases) {
        c.run(*this);
        ExpectSecondKept(c.name);
        ExpectSaveWritesTheSecond(c.name);
    }
}

}  // namespace
