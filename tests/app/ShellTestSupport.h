#pragma once
// Helpers of the shell's gui tests: answering modal windows as they come up and
// writing small drawings.

#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "core/model/entities/CCurve.h"

#include "app/CMainFrame.h"

#include "platform/qt/QtProcessStarter.h"
#include "tests/support/DialogControls.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace shell_test {

// The shell's programs start through the platform's starter, as in the program.
inline QtProcessStarter& RealProcessStarter()
{
    static QtProcessStarter starter;
    return starter;
}
[[maybe_unused]] static const bool kRealStarterInstalled = (SetProcessStarter(&RealProcessStarter()), true);

// Runs action on the first modal window named objectName once it is up (the
// timer keeps looking for timeoutMs; a window that never comes fails the test).
inline void WhenModal(const QString& objectName, std::function<void(QWidget*)> action, int timeoutMs = 30000)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, objectName, action, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == objectName) {
            timer->stop();
            timer->deleteLater();
            action(modal);
            return;
        }
        *waited += 10;
        if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window " << objectName.toStdString();
        }
    });
    timer->start(10);
}

// Runs action on the next modal window of type W (the timer keeps looking for
// timeoutMs; a window that never comes fails the test and names the one up).
template <class W>
void WhenModalOf(std::function<void(W*)> action, int timeoutMs = 30000)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, action, timeoutMs] {
        if (auto* modal = dynamic_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(modal);
            return;
        }
        if ((*waited += 10) > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            QWidget* other = QApplication::activeModalWidget();
            ADD_FAILURE() << "no modal window; up: "
                          << (other ? other->metaObject()->className() + std::string(" ") +
                                          other->objectName().toStdString() + " " + other->windowTitle().toStdString()
                                    : std::string("none"));
        }
    });
    timer->start(10);
}

// The program's main frame among the top-level windows, or null.
inline CMainFrame* FindFrame()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = dynamic_cast<CMainFrame*>(w))
            return frame;
    return nullptr;
}

// Opens menu, a menu of frame's menu bar, with a mouse click on the bar and
// waits until it shows.
inline void OpenBarMenu(CMainFrame& frame, QMenu* menu)
{
    ASSERT_NE(menu, nullptr);
    QMenuBar* bar = frame.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
}

// A menu taller than the screen (a large font, a small screen) scrolls: an
// entry outside its shown part is brought in with the arrow keys, as a user
// would, before the mouse goes to it.
inline void BringIntoMenu(QMenu* menu, QAction* item)
{
    for (qsizetype step = 0; step <= menu->actions().size() && !menu->rect().contains(menu->actionGeometry(item));
         ++step) {
        QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction() == item)
            break;
    }
}

// Whether the whole row of item lies in the shown part of menu, where the
// mouse reaches it.
inline bool ShownInMenu(QMenu* menu, QAction* item)
{
    return menu->rect().contains(menu->actionGeometry(item));
}

// Chooses item of the shown menu: the mouse moves onto it and clicks. A row
// the mouse cannot reach (a column of a tall menu running past the screen's
// edge) is chosen with the keys once the arrows made it the active one.
inline void ClickMenuEntry(QMenu* menu, QAction* item)
{
    BringIntoMenu(menu, item);
    if (!ShownInMenu(menu, item) && menu->activeAction() == item) {
        QTest::keyClick(menu, Qt::Key_Return);
        QApplication::processEvents();
        return;
    }
    const QPoint at = menu->actionGeometry(item).center();
    MovePointer(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
}

// Opens sub, a submenu of the shown menu, the same way, and waits until it shows.
inline void OpenSubmenu(QMenu* menu, QMenu* sub)
{
    ASSERT_NE(sub, nullptr);
    QAction* entry = sub->menuAction();
    BringIntoMenu(menu, entry);
    if (!ShownInMenu(menu, entry) && menu->activeAction() == entry) {
        QTest::keyClick(menu, Qt::Key_Right);
    } else {
        const QPoint at = menu->actionGeometry(entry).center();
        MovePointer(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    }
    ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); })) << sub->objectName().toStdString();
}

// How ChooseFromMenus clicks the entry it found.
struct MenuClick {
    bool mustBeEnabled = false;           // the entry is checked to be enabled first
    std::function<void()> beforeClick{};  // runs once the entry is found, just before the click
};

// Opens the menu of frame's bar named menus[0], then each submenu named after
// it in turn, and clicks the entry named entry of the last one, all with the
// mouse.
inline void ChooseFromMenus(CMainFrame& frame, const std::vector<const char*>& menus, const QString& entry,
                            const MenuClick& how = {})
{
    ASSERT_FALSE(menus.empty());
    QMenu* menu = frame.findChild<QMenu*>(menus[0]);
    ASSERT_NE(menu, nullptr) << menus[0];
    OpenBarMenu(frame, menu);
    if (::testing::Test::HasFatalFailure())
        return;
    for (std::size_t i = 1; i < menus.size(); ++i) {
        QMenu* sub = frame.findChild<QMenu*>(menus[i]);
        ASSERT_NE(sub, nullptr) << menus[i];
        OpenSubmenu(menu, sub);
        if (::testing::Test::HasFatalFailure())
            return;
        menu = sub;
    }
    QAction* item = menu->findChild<QAction*>(entry);
    ASSERT_NE(item, nullptr) << entry.toStdString();
    if (how.mustBeEnabled) {
        ASSERT_TRUE(item->isEnabled()) << entry.toStdString();
    }
    if (how.beforeClick)
        how.beforeClick();
    ClickMenuEntry(menu, item);
}

// The same for the entry of command id, named "Cmd<id>".
inline void ChooseCommand(CMainFrame& frame, const std::vector<const char*>& menus, int id, const MenuClick& how = {})
{
    ChooseFromMenus(frame, menus, QString("Cmd%1").arg(id), how);
}

// What WhenDialogOpens does before rejecting a dialog the steps left open.
enum class OnReject { Quietly, AnswerYes };

// Waits on the event loop (triesLeft times 10 ms) for a modal dialog of type
// D; once it is up, sets seen, runs steps in it and rejects it if it is still
// open. A dialog that never comes leaves seen false.
template <class D>
void WhenDialogOpens(std::function<void(D&)> steps, bool& seen, OnReject onReject, int triesLeft = 200)
{
    seen = false;
    QTimer::singleShot(10, [steps, seenAt = &seen, onReject, triesLeft] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (triesLeft > 0)
                WhenDialogOpens<D>(steps, *seenAt, onReject, triesLeft - 1);
            return;
        }
        *seenAt = true;
        steps(*dialog);
        if (dialog->isVisible()) {
            if (onReject == OnReject::AnswerYes)
                TestReporter().answer = true;
            dialog->reject();
        }
    });
}

// Shows frame and opens a new drawing window in it on the default sheet, which
// new drawings keep taking without asking. Returns once the frame's layout and
// the drawing view's size have settled, so that what a test records of the
// view stays as it is.
inline void ShowWithNewDrawing(CMainFrame& frame, CChildFrameCad*& child)
{
    GetCadProgramState().defaultSheetWidth = 270;
    GetCadProgramState().defaultSheetHeight = 200;
    ASSERT_TRUE(ShowSettled(frame));
    child = frame.FileNew();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(WaitForStableSizes({&frame, child, child->GetView()->viewport()}));
}

// Answers the program's import file dialog with the HPGL plot at path (the
// fifth kind of its list).
inline void ChoosePlotFile(QWidget* fileDialog, const std::filesystem::path& path)
{
    auto* types = fileDialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(4);
    auto* name = fileDialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path.string()));
    QTest::keyClick(name, Qt::Key_Return);
}

// Two closed 10 x 10 squares at (0, 0) and (20, 0), added to curves.
inline void AddTwoSquares(CQVKCurves& curves)
{
    for (double x : {0.0, 20.0}) {
        CCurve* c = curves.AddNewCurve(nullptr);
        c->BeginPolyline(x, 0);
        c->AddPoint(x + 10, 0);
        c->AddPoint(x + 10, 10);
        c->AddPoint(x, 10);
        c->AddPoint(x, 0);
    }
}

// The curves of drawing that are not erased.
inline int LiveCurveCount(CCadDrawing& drawing)
{
    int n = 0;
    for (int i = 0; i < drawing.GetCurves()->GetSize(); ++i)
        n += drawing.GetCurves()->GetAt(i)->IsErased() ? 0 : 1;
    return n;
}

using dialog_test::ClickControl;
using dialog_test::Control;

// Chooses entry as ChooseFromMenus does, runs look in the modal dialog of type W
// it opens, then clicks the dialog's control closeId; returns once look ran
// (the test fails when it did not within 10 s).
template <class W>
void OpenFromMenus(CMainFrame& frame, const std::vector<const char*>& menus, const QString& entry,
                   std::function<void(W&)> look, int closeId)
{
    bool seen = false;
    ChooseFromMenus(frame, menus, entry, {.beforeClick = [&] {
                        WhenModalOf<W>([&seen, look, closeId](W* d) {
                            look(*d);
                            seen = true;
                            ClickControl(*d, closeId);
                        });
                    }});
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }, 10000)) << entry.toStdString();
}

// Clicks the child button of window named name.
inline void ClickButton(QWidget* window, const QString& name)
{
    auto* button = window->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Answers the message box named "Message<id>" with answer.
inline void AnswerMessage(int id, QMessageBox::StandardButton answer)
{
    WhenModal(QString("Message%1").arg(id), [answer](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
    });
}

// New drawings take the default sheet while it lives, as in the program.
struct DefaultSheet {
    DefaultSheet()
    {
        GetCadProgramState().defaultSheetWidth = 270;
        GetCadProgramState().defaultSheetHeight = 200;
    }
    ~DefaultSheet() { GetCadProgramState().defaultSheetWidth = GetCadProgramState().defaultSheetHeight = 0; }
};

// A drawing of some lines saved as a ".vk1" file.
inline std::filesystem::path WriteDrawing(const std::filesystem::path& path, int lines = 1)
{
    CCadDrawing drawing;
    auto curves = std::make_unique<CQVKCurves>();
    for (int i = 0; i < lines; ++i) {
        CCurve* c = curves->AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(0, 10.0 * i), CPoint2D(100, 50 + 10.0 * i), CurveKind::Line);
    }
    curves->RecalcExtents(false);
    drawing.Attach("", std::move(curves));
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(drawing.SaveFile(path.string(), false));
    return path;
}

// The PDF file holds pages pages, the first widthPt by heightPt points
// (within a point), as pdfinfo reads it.
inline void ExpectPdfPages(const std::filesystem::path& pdf, int pages, double widthPt, double heightPt)
{
    const std::string info = CommandOutput("pdfinfo '" + pdf.string() + "' 2>&1");
    std::optional<int> count;
    std::optional<std::pair<double, double>> size;
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key, by, unit;
        if (line.rfind("Pages:", 0) == 0) {
            int n = 0;
            if (words >> key >> n)
                count = n;
        } else if (line.rfind("Page size:", 0) == 0) {
            double w = 0.0, h = 0.0;
            if (words >> key >> key >> w >> by >> h >> unit && by == "x" && unit == "pts")
                size = {w, h};
        }
    }
    ASSERT_TRUE(count.has_value()) << info;
    EXPECT_EQ(*count, pages) << info;
    ASSERT_TRUE(size.has_value()) << info;
    EXPECT_NEAR(size->first, widthPt, 1.0) << info;
    EXPECT_NEAR(size->second, heightPt, 1.0) << info;
}

}  // namespace shell_test
