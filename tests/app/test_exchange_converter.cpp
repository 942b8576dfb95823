// The drawing window's "Import from DWG" through the outside converter that
// the program installs: a stand-in converter gets its argument list and its
// DXF becomes the drawing, named after it; without a converter nothing changes.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/IniFilePath.h"

#include "app/CMainFrame.h"
#include "tests/app/CopyingConverter.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using shell_test::WriteCopyingConverter;

// Runs the drawing window's import command, 34201, against a fresh drawing and checks what becomes
// of the document. SetUp opens the frame and the drawing; each test then writes a converter path
// to the INI file, hands the reporter a file to choose and triggers the command. Afterwards the
// document's path, its live curves and the source's bytes show whether the import took place. All
// of the input must be in place before Trigger, because the command runs to its end inside that
// call.
class ExchangeConverter : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(IniFilePath().GetPath().parent_path());
        // These program-wide values must be set before FileNew, which gives them to the new
        // drawing as its sheet.
        GetCadProgramState().defaultSheetWidth = 270;
        GetCadProgramState().defaultSheetHeight = 200;
        m_frame.convertFolder = TestHome() / "Temp" / "conv";
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
        m_child = m_frame.FileNew();
        ASSERT_NE(m_child, nullptr);
    }
    // Asks the document on each call, so a check after the import sees the drawing the document
    // holds then.
    CCadDrawing& Drawing() { return *m_child->GetDocument()->GetDrawing(); }
    void Trigger(int id)
    {
        QAction* action = m_frame.findChild<QAction*>(QString("Cmd%1").arg(id));
        // A failed ASSERT here leaves only Trigger; the calling test goes on.
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        QApplication::processEvents();
    }

    CMainFrame m_frame{"Ombrix"};
    CChildFrameCad* m_child = nullptr;
};

TEST_F(ExchangeConverter, ImportFromDwgGivesTheArgumentsAndNamesTheDocument)
{
    // The blank in the folder name would show a path split into two arguments.
    const fs::path folder = TestHome() / "with blank";
    const fs::path source = folder / "part.dwg";
    WriteBytes(source, "dwg bytes");
    IniFilePath().IniWriteString("DwgDxfConverter", "NomeFileExeConverter", WriteCopyingConverter(TestHome()).string());
    TestReporter().chosenFile = source.string();
    TestReporter().answer = false;
    Trigger(34201);
    const fs::path out = m_frame.convertFolder / "ConvertTo";
    EXPECT_EQ(ReadBytes(TestHome() / "arguments.txt"),
              folder.string() + "\n" + out.string() + "\nACAD12\nDXF\n0\n0\npart.dwg\n");
    // The converted file is the drawing now: its two lines.
    EXPECT_EQ(Drawing().GetCurves()->CountLive(), 2);
    EXPECT_EQ(m_child->GetDocument()->GetPathName(), (out / "part.vk1").string());
    EXPECT_EQ(ReadBytes(source), "dwg bytes");
}

TEST_F(ExchangeConverter, WithoutAConverterNothingChanges)
{
    const fs::path source = TestHome() / "part.dwg";
    WriteBytes(source, "dwg bytes");
    IniFilePath().IniWriteString("DwgDxfConverter", "NomeFileExeConverter", (TestHome() / "missing").string());
    const std::string name = m_child->GetDocument()->GetPathName();
    const int before = Drawing().GetCurves()->CountLive();
    TestReporter().chosenFile = source.string();
    bool said = false;
    // Queued before Trigger because a message box runs its own event loop inside the command: the
    // timer fires in that loop and accepts the box, so that Trigger can return.
    QTimer::singleShot(0, [&said] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said = box->objectName() == QString("Message%1").arg(CMainFrame::kMsgNoConverter);
            box->accept();
        }
    });
    Trigger(34201);
    EXPECT_TRUE(said);
    EXPECT_EQ(Drawing().GetCurves()->CountLive(), before);
    EXPECT_EQ(m_child->GetDocument()->GetPathName(), name);
    EXPECT_EQ(ReadBytes(source), "dwg bytes");
}

}  // namespace
