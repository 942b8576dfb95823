// What a new user meets in a fresh home: the data files the build puts beside
// the program (units, dimension arrowheads) reached by New and DXF R12 export,
// tool bars of pictures, object snap with its common kinds ticked, and the
// drawing window's "?" menu.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CDraftingStatusBar.h"
#include "ui/views/CViewCad.h"
#include "core/model/drawing/CCadDrawing.h"
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "app/MainFrameStatusBar.h"
#include "app/MainFrameToolBars.h"
#include "app/UiLanguage.h"
#include "core/settings/COpzioni.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/RegistryFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

void ClickDialogOk(QWidget* dialog)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// The messages shown so far that say a file could not be found or opened.
std::vector<std::string> MissingFileMessages()
{
    std::vector<std::string> found;
    for (const ReportedMessage& m : TestReporter().messages)
        if (m.text.find("not found") != std::string::npos || m.text.find("Impossible to open") != std::string::npos)
            found.push_back(m.text);
    return found;
}

// The program started as installed: its data files are the ones the build put
// beside the running program, not the source tree's.
TEST(FreshHome, NewUnitsAndDxfR12ExportReadTheDataInstalledBesideTheProgram)
{
    const fs::path program = QCoreApplication::applicationDirPath().toStdString();
    for (const char* name : {"Ombrix.uni", "DimArrows.dxf", "CadComm.cmd", "PSize.ini", "OSMarkers.dxf"})
        EXPECT_TRUE(fs::is_regular_file(program / name)) << name;
    ASSERT_FALSE(fs::exists(GetDataFolder() / "Ombrix.uni"));
    ASSERT_TRUE(StoreLanguage(1));               // the language is asked once, before the frame
    GetCadProgramState().defaultSheetWidth = 0;  // New asks for the unit and the sheet
    TestReporter().messages.clear();

    ShellOptions options;  // no program folder given: the running program's
    options.startupPanel = false;
    COmbrixApp shell(options);
    ASSERT_TRUE(shell.InitInstance());
    CMainFrame& frame = *shell.MainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    // File > New: the unit list holds the installed units.
    QStringList units;
    WhenModal("NewCadDrawing", [&units](QWidget* dialog) {
        auto* unit = dialog->findChild<QComboBox*>("NewDrawingUnit");
        ASSERT_NE(unit, nullptr);
        for (int i = 0; i < unit->count(); ++i)
            units << unit->itemText(i);
        ClickDialogOk(dialog);
    });
    ChooseFromMenus(frame, {"FileMenu"}, "FileNew");
    ASSERT_TRUE(QTest::qWaitFor([&frame] { return !frame.MdiArea()->subWindowList().isEmpty(); }));
    EXPECT_TRUE(units.contains("millimeter")) << units.join(",").toStdString();
    EXPECT_TRUE(units.contains("inch")) << units.join(",").toStdString();

    // Insert > Export > DXF r12: the arrowheads are merged, with no message.
    const fs::path dxf = TestHome() / "exported.dxf";
    TestReporter().chosenSaveFile = dxf.string();
    ChooseCommand(frame, {"CadMenu_Insert", "CadMenu_Insert_Export"}, 33155);
    ASSERT_TRUE(QTest::qWaitFor([&dxf] { return fs::exists(dxf); }));
    EXPECT_NE(ReadBytes(dxf).find("_ARCHTICK"), std::string::npos);
    EXPECT_EQ(MissingFileMessages(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(GetDataFolder() / "DimArrows.dxf"));

    TestReporter().chosenSaveFile.clear();
    for (QMdiSubWindow* w : frame.MdiArea()->subWindowList())
        if (auto* child = dynamic_cast<CChildFrameCad*>(w))
            child->GetDocument()->SetModifiedFlag(false);
    frame.close();
    shell.ExitInstance();
}

// Every button of every bar shows a picture of its own, no text, and its
// command's name as its tip.
TEST(FreshHome, EveryToolBarButtonShowsItsOwnPictureAndItsName)
{
    CMainFrame frame("Ombrix");
    CChildFrameCad* child = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowWithNewDrawing(frame, child));
    std::map<QString, QString> pictures;  // image bytes -> the button that has it
    int buttons = 0;
    for (int id : frame.ToolBarIds()) {
        CToolBarEx* bar = frame.ToolBar(id);
        for (QAction* action : bar->actions()) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            if (!button)
                continue;  // a format list in its place
            ++buttons;
            const QString name = bar->windowTitle() + "/" + action->objectName();
            EXPECT_FALSE(action->icon().isNull()) << name.toStdString();
            EXPECT_NE(button->toolButtonStyle(), Qt::ToolButtonTextOnly) << name.toStdString();
            EXPECT_FALSE(action->toolTip().trimmed().isEmpty()) << name.toStdString();
            EXPECT_TRUE(action->toolTip().startsWith(
                ToolBarButtonText(action->data().toInt()).remove(QRegularExpression("\\.+$"))))
                << name.toStdString() << ": " << action->toolTip().toStdString();
            const QImage image = action->icon().pixmap(QSize(20, 20)).toImage().convertToFormat(QImage::Format_ARGB32);
            const QString key = QString::fromLatin1(
                QByteArray(reinterpret_cast<const char*>(image.constBits()), static_cast<int>(image.sizeInBytes()))
                    .toBase64());
            // The same picture on two commands would not tell them apart.
            const auto [at, fresh] = pictures.emplace(key, name);
            if (!fresh && at->second.section('/', 1) != name.section('/', 1))
                ADD_FAILURE() << name.toStdString() << " looks like " << at->second.toStdString();
        }
    }
    EXPECT_GT(buttons, 40);
}

// Opens Tools > Object snap with the mouse and reads its check marks.
std::map<int, bool> ObjectSnapMarks(CMainFrame& frame)
{
    std::map<int, bool> marks;
    QMenu* tools = frame.findChild<QMenu*>("CadMenu_Tools");
    QMenu* snaps = frame.findChild<QMenu*>("CadMenu_Tools_Object_snap");
    if (!tools || !snaps) {
        ADD_FAILURE() << "no Tools > Object snap";
        return marks;
    }
    OpenBarMenu(frame, tools);
    for (QAction* a : tools->actions())
        if (a->objectName() == "Cmd33757")
            marks[33757] = a->isChecked();
    const QPoint at = tools->actionGeometry(snaps->menuAction()).center();
    QTest::mouseMove(tools, at);
    QTest::mouseClick(tools, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(QTest::qWaitFor([snaps] { return snaps->isVisible(); }));
    for (QAction* a : snaps->actions())
        if (a->objectName().startsWith("Cmd"))
            marks[a->objectName().mid(3).toInt()] = a->isChecked();
    snaps->hide();
    tools->hide();
    return marks;
}

TEST(FreshHome, ObjectSnapStartsWithItsCommonKindsAndLaterWithTheStoredOnes)
{
    constexpr int kEnable = 33757, kEnd = 33788, kMid = 33159, kCentre = 33160, kQuadrant = 33161,
                  kIntersection = 33162;
    const struct {
        const char* what;
        int stored;  // -1: nothing stored yet
        std::set<int> ticked;
    } cases[] = {
        {"fresh home", -1, {kEnable, kEnd, kMid, kCentre, kIntersection}},
        {"quadrant stored", 0x8, {kEnable, kQuadrant}},
    };
    for (const auto& c : cases) {
        if (c.stored >= 0) {
            CSnapSwitches stored;
            stored.TipoObjectSnap = c.stored;
            ASSERT_TRUE(stored.Save());
        }
        CMainFrame frame("Ombrix");
        CChildFrameCad* child = nullptr;
        ASSERT_NO_FATAL_FAILURE(ShowWithNewDrawing(frame, child));
        std::set<int> ticked;
        for (const auto& [id, on] : ObjectSnapMarks(frame))
            if (on)
                ticked.insert(id);
        EXPECT_EQ(ticked, c.ticked) << c.what;
        child->GetDocument()->SetModifiedFlag(false);
    }
}

// A new drawing window starts with every snap switch the snaps sheet stored,
// not only object snap: the drafting bar's buttons show them.
TEST(FreshHome, ANewDrawingStartsWithTheStoredSnapSwitches)
{
    CSnapSwitches stored;
    stored.AbilitaGridSnap = 1;
    stored.AbilitaSnapOrto = 1;
    stored.AbilitaRadialSnap = 1;
    stored.AbilitaPolarSnap = 0;
    stored.AbilitaSmartPolarSnap = 0;
    stored.AbilitaObjectSnap = 0;
    fs::create_directories(IniFilePath().GetPath().parent_path());
    ASSERT_TRUE(stored.Save());
    CMainFrame frame("Ombrix");
    CChildFrameCad* child = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowWithNewDrawing(frame, child));
    auto* bar = dynamic_cast<CDraftingStatusBar*>(frame.StatusBar()->findChild<QWidget*>("DraftingStatusBar"));
    ASSERT_NE(bar, nullptr);
    const std::map<int, bool> expected = {{33210, true},  {33756, true},  {33780, true},
                                          {33211, false}, {33882, false}, {33757, false}};
    for (const auto& [command, on] : expected) {
        QToolButton* button = bar->Button(command);
        ASSERT_NE(button, nullptr) << command;
        EXPECT_EQ(button->isChecked(), on) << button->text().toStdString();
    }
    child->GetDocument()->SetModifiedFlag(false);
    CSnapSwitches{}.Save();
}

// The drawing window's "?" menu holds the help and no developer's test entry.
TEST(FreshHome, TheQuestionMarkMenuHoldsOnlyTheHelp)
{
    CMainFrame frame("Ombrix");
    CChildFrameCad* child = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowWithNewDrawing(frame, child));
    QMenu* menu = frame.findChild<QMenu*>("CadMenu_?");
    ASSERT_NE(menu, nullptr);
    OpenBarMenu(frame, menu);
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            entries << a->text();
    menu->hide();
    EXPECT_EQ(entries, QStringList{"Shows Help"});
}

}  // namespace
