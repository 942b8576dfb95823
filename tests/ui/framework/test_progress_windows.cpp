// The three progress windows through their real widgets, offscreen: figures,
// the owner's state, responsiveness during UI-thread work, STOP and Cancel by
// mouse, Escape, the position event and the Escape token.

#include "platform/base/Cancellation.h"
#include "platform/base/ProgressPort.h"
#include "ui/framework/CProgressWindow.h"
#include "ui/framework/CProgressWindowLogic.h"
#include "ui/framework/CWorkingDialog.h"
#include "ui/framework/ProgressPortQt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

TEST(ProgressFigures, PercentOfTheWindowAndOfTheWorkingDialogs)
{
    struct WindowCase {
        int pos, low, high, percent;
    } windowCases[] = {
        {0, 0, 100, 0},   {42, 0, 100, 42}, {100, 0, 100, 100}, {150, 0, 100, 50},
        {200, 0, 100, 0}, {15, 10, 20, 50}, {7, 7, 7, 0},       {3, 5, 5, 0},  // an empty range shows 0
    };
    for (const WindowCase& c : windowCases)
        EXPECT_EQ(ProgressWindowPercent(c.pos, c.low, c.high), c.percent) << c.pos << " of " << c.low << ".." << c.high;
    EXPECT_EQ(ProgressPercentText(42), "42%");

    struct WorkingCase {
        long long done, total;
        int percent;
    } workingCases[] = {{5, 0, 0}, {150, 100, 100}, {-3, 10, 0}, {1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {5, -1, 0}};
    for (const WorkingCase& c : workingCases)
        EXPECT_EQ(WorkingDialogPercent(c.done, c.total), c.percent) << c.done << " of " << c.total;
}

// A main window that counts its paints and the ticks of a timer, to show
// that the work behind a progress window leaves the program alive.
class LiveWindow : public QMainWindow {
public:
    LiveWindow()
    {
        resize(400, 300);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++ticks;
            update();
        });
        m_timer.start(10);
    }
    int ticks = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        QMainWindow::paintEvent(e);
    }

private:
    QTimer m_timer;
};

void BusyFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
    }
}

TEST(ProgressWindow, TextOfPositionsAndCancelTwice)
{
    QMainWindow owner;
    owner.show();
    CProgressWindow window;
    EXPECT_EQ(window.PercentLabel()->text(), " 0 %");
    ASSERT_TRUE(window.Create(&owner));
    window.SetRange(0, 100);
    const std::pair<int, const char*> cases[] = {{100, "100%"}, {150, "50%"}, {0, "0%"}, {42, "42%"}};
    for (const auto& [pos, text] : cases) {
        window.SetPos(pos);
        EXPECT_EQ(window.PercentLabel()->text(), text) << pos;
    }
    EXPECT_EQ(window.windowTitle(), "Loading in progress...");
    // An empty range is shown as 0 % and never divides.
    window.SetRange(5, 5);
    window.SetPos(5);
    EXPECT_EQ(window.PercentLabel()->text(), "0%");
    window.SetRange(0, 100);

    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsCancelled());
    EXPECT_TRUE(window.IsCancelled());
    // Escape and Enter cancel too and keep the window.
    CProgressWindow keys;
    keys.Create(&owner);
    QTest::keyClick(&keys, Qt::Key_Escape);
    EXPECT_TRUE(keys.IsCancelled());
    EXPECT_TRUE(keys.isVisible());
    CProgressWindow enter;
    enter.Create(&owner);
    QTest::keyClick(enter.CancelButton(), Qt::Key_Return);
    EXPECT_TRUE(enter.IsCancelled());
}

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
    std::map<QObject*, int> paints;
};

// The work behind the window pays for every paint: the window paints only
// when the percentage text or the filled length of the bar in pixels changes,
// and a pump with nothing new paints nothing.
TEST(ProgressWindow, PaintsOnlyWhatChanges)
{
    QMainWindow owner;
    owner.show();
    CProgressWindow window;
    ASSERT_TRUE(window.Create(&owner));
    window.SetRange(0, 1000000);
    window.SetPos(0);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_GT(window.Bar()->width(), 100);
    // One percent is several pixels of the bar; one millionth none.
    struct Case {
        const char* name;
        std::vector<int> positions;
        bool barPaints, labelPaints;
        const char* text;
    };
    const Case cases[] = {
        {"pumps at the same position", {0, 0, 0, 0, 0}, false, false, "0%"},
        {"steps that move no pixel", {1, 2, 3, 10, 20, 30}, false, false, "0%"},
        {"one percent", {10000}, true, true, "1%"},
        {"the same percent again", {10000, 10001, 10002}, false, false, "1%"},
        {"half way", {500000}, true, true, "50%"},
        {"to the end", {1000000}, true, true, "100%"},
    };
    PaintCounter counter;
    for (QObject* o : {static_cast<QObject*>(&window), static_cast<QObject*>(window.Bar()),
                       static_cast<QObject*>(window.PercentLabel()), static_cast<QObject*>(window.CancelButton())})
        o->installEventFilter(&counter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counter.paints.clear();
        for (int pos : c.positions) {
            window.SetPos(pos);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(window.PercentLabel()->text(), c.text);
        EXPECT_EQ(counter.paints[window.Bar()] > 0, c.barPaints) << counter.paints[window.Bar()];
        EXPECT_EQ(counter.paints[window.PercentLabel()] > 0, c.labelPaints) << counter.paints[window.PercentLabel()];
        // At most one paint of each for one change, and never the button.
        EXPECT_LE(counter.paints[window.Bar()], 1);
        EXPECT_LE(counter.paints[window.PercentLabel()], 1);
        EXPECT_EQ(counter.paints[window.CancelButton()], 0);
    }
    // A new text lays nothing out again: the bar keeps its size.
    EXPECT_EQ(window.PercentLabel()->width(), window.PercentLabel()->minimumWidth());
}

TEST(ProgressWindow, PositionEventMovesTheBar)
{
    CProgressWindow window;
    window.Create(nullptr);
    QCoreApplication::postEvent(&window, new ProgressPositionEvent(30));
    window.IsCancelled();  // pumps
    EXPECT_EQ(window.Bar()->value(), 30);
    EXPECT_EQ(window.PercentLabel()->text(), "30%");
}

// The three windows, each made over an owner by one call.
using MakeProgressWindow = std::function<std::unique_ptr<QWidget>(QWidget*)>;
std::vector<std::pair<const char*, MakeProgressWindow>> ProgressWindowKinds(CancellationToken& token)
{
    return {
        {"progress window",
         [](QWidget* owner) {
             auto w = std::make_unique<CProgressWindow>();
             w->Create(owner);
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"working dialog",
         [&token](QWidget* owner) {
             return std::make_unique<CWorkingDialog>(&token, "Working...", "Progress status :", owner);
         }},
        {"working bar", [](QWidget* owner) { return std::make_unique<CWorkingBarDialog>("Progress status :", owner); }},
    };
}

// The owner is disabled while a window is shown and enabled after, unless it
// was disabled before; for each of the three windows.
TEST(ProgressWindows, OwnerIsDisabledWhileShown)
{
    CancellationToken token;
    for (const auto& [name, make] : ProgressWindowKinds(token)) {
        for (const bool enabledBefore : {true, false}) {
            QMainWindow owner;
            owner.show();
            owner.setEnabled(enabledBefore);
            {
                std::unique_ptr<QWidget> window = make(&owner);
                EXPECT_FALSE(owner.isEnabled()) << name;
                EXPECT_TRUE(window->isVisible()) << name;
                EXPECT_TRUE(window->isEnabled()) << name << ": the window itself takes input";
            }
            EXPECT_EQ(owner.isEnabled(), enabledBefore) << name;
        }
    }
}

// The widget that had the keyboard focus in the owner has it again once the
// window is gone: disabling the owner took it away, and left to itself the
// owner gives it to its first widget (in the program, another drawing's).
TEST(ProgressWindows, TheOwnersFocusWidgetIsGivenBack)
{
    CancellationToken token;
    for (const auto& [name, make] : ProgressWindowKinds(token)) {
        QMainWindow owner;
        auto* central = new QWidget(&owner);
        auto* first = new QLineEdit(central);
        auto* second = new QLineEdit(central);
        second->move(0, 40);
        owner.setCentralWidget(central);
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
        second->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(owner.focusWidget(), second);
        {
            std::unique_ptr<QWidget> window = make(&owner);
            QApplication::processEvents();
        }
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
        QApplication::processEvents();
        EXPECT_EQ(owner.focusWidget(), second) << name;
        EXPECT_NE(owner.focusWidget(), first) << name;
    }
}

// Two seconds of work on the UI thread, calling the window between steps:
// timers and paints of the main window are still served.
TEST(ProgressWindows, WorkBehindAWindowKeepsTimersAndPaints)
{
    enum class Kind { Working, Window };
    for (const Kind kind : {Kind::Working, Kind::Window}) {
        LiveWindow main;
        main.show();
        QApplication::processEvents();
        const int ticksBefore = main.ticks, paintsBefore = main.paints;
        CancellationToken stop;
        std::unique_ptr<CWorkingDialog> working;
        std::unique_ptr<CProgressWindow> window;
        if (kind == Kind::Working) {
            working = std::make_unique<CWorkingDialog>(&stop, "Working...", "Progress status :", &main);
        } else {
            window = std::make_unique<CProgressWindow>();
            window->Create(&main);
            window->SetRange(0, 200);
        }
        for (int step = 0; step < 200; ++step) {
            BusyFor(10);
            if (working) {
                working->PumpMessages();
                working->SetProgress(step, 200);
            } else {
                window->SetPos(step);
            }
        }
        // About 200 ticks of 10 ms are due; the pumps between 10 ms steps serve most.
        EXPECT_GT(main.ticks - ticksBefore, 100) << static_cast<int>(kind);
        EXPECT_GT(main.paints - paintsBefore, 20) << static_cast<int>(kind);
    }
}

// STOP or Cancel clicked with the mouse during the work stops it at the next
// step.
TEST(ProgressWindows, ClickOnStopOrCancelStopsAtTheNextStep)
{
    for (const bool working : {true, false}) {
        QMainWindow main;
        main.show();
        CancellationToken stop;
        std::unique_ptr<CWorkingDialog> dialog;
        std::unique_ptr<CProgressWindow> window;
        QPushButton* button = nullptr;
        if (working) {
            dialog = std::make_unique<CWorkingDialog>(&stop, "Working...", "Progress status :", &main);
            button = dialog->StopButton();
        } else {
            window = std::make_unique<CProgressWindow>();
            window->Create(&main);
            window->SetRange(0, 100);
            button = window->CancelButton();
        }
        int clickedAfter = -1, steps = 0;
        for (int step = 0; step < 100; ++step) {
            if (working ? stop.IsCancelled() : window->IsCancelled())
                break;
            ++steps;
            if (step == 10) {
                QTimer::singleShot(0, button, [&, button, step] {
                    clickedAfter = step;
                    QTest::mouseClick(button, Qt::LeftButton);
                });
            }
            if (working) {
                dialog->PumpMessages();
                dialog->SetProgress(step, 100);
            } else {
                window->SetPos(step);
            }
        }
        EXPECT_EQ(clickedAfter, 10) << working;
        EXPECT_EQ(steps, 11) << working;
        if (working)
            EXPECT_FALSE(dialog->isVisible()) << "STOP hides the working dialog";
        else
            EXPECT_TRUE(window->isVisible()) << "Cancel leaves the window to the work";
    }
}

// Escape on a working dialog: with a token it acts as STOP; without one it is
// ignored and the window stays (it used to hide the window and let the work
// run on unseen).
TEST(WorkingDialog, EscapeStopsWithATokenAndIsIgnoredWithout)
{
    QMainWindow main;
    main.show();
    CancellationToken token;
    token.Cancel();
    {
        CWorkingDialog dialog(&token, "Working...", "Progress status :", &main);
        EXPECT_FALSE(token.IsCancelled()) << "the token starts lowered";
        EXPECT_TRUE(dialog.StopButton()->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(token.IsCancelled());
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(main.isEnabled()) << "the main window waits for the end of the work";
    }
    EXPECT_TRUE(main.isEnabled());
    {
        CWorkingDialog dialog(nullptr, "Working...", "Progress status :", &main);
        EXPECT_FALSE(dialog.StopButton()->isEnabled());
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            QTest::keyClick(&dialog, key);
            EXPECT_TRUE(dialog.isVisible()) << key;
        }
        dialog.close();
        EXPECT_TRUE(dialog.isVisible()) << "the close box without a token";
        dialog.SetProgress(5, 0);
        EXPECT_EQ(dialog.Bar()->value(), 0);
        dialog.SetProgress(150, 100);
        EXPECT_EQ(dialog.Bar()->value(), 100);
    }
}

TEST(ProgressPort, OpensTheThreeKindsAndTheEscapeTokenFollowsTheKey)
{
    QMainWindow main;
    main.show();
    QApplication::setActiveWindow(&main);
    QtProgressPort port;
    IProgressPort* previous = SetProgressPort(&port);
    CancellationToken stop;
    {
        std::unique_ptr<IProgressView> view = OpenProgress({ProgressKind::Window, "Saving", {}, &stop});
        auto* window = main.findChild<CProgressWindow*>();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "Saving");
        EXPECT_FALSE(main.isEnabled());
        view->SetProgress(500, 1000);
        EXPECT_EQ(window->PercentLabel()->text(), "50%");
        QTest::mouseClick(window->CancelButton(), Qt::LeftButton);
        EXPECT_TRUE(stop.IsCancelled()) << "Cancel raises the caller's token";
    }
    EXPECT_TRUE(main.isEnabled());
    {
        std::unique_ptr<IProgressView> view =
            OpenProgress({ProgressKind::Working, "Importing Parts", "Step #1", &stop});
        auto* dialog = main.findChild<CWorkingDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Importing Parts");
        EXPECT_EQ(dialog->StatusText()->text(), "Step #1");
        EXPECT_FALSE(stop.IsCancelled());
        QTest::mouseClick(dialog->StopButton(), Qt::LeftButton);
        EXPECT_TRUE(stop.IsCancelled());
    }
    {
        std::unique_ptr<IProgressView> view = OpenProgress({ProgressKind::WorkingBar, {}, "Phase", nullptr});
        auto* bar = main.findChild<CWorkingBarDialog*>();
        ASSERT_NE(bar, nullptr);
        view->SetProgress(1, 4);
        EXPECT_EQ(bar->Bar()->value(), 25);
        EXPECT_TRUE(view->Pump());
    }
    SetProgressPort(previous);

    EscapeKeyFilter filter;
    qApp->installEventFilter(&filter);
    EscapeToken().Reset();
    QTest::keyPress(&main, Qt::Key_Escape);
    EXPECT_TRUE(EscapeToken().IsCancelled()) << "raised while Escape is down";
    QTest::keyRelease(&main, Qt::Key_Escape);
    EXPECT_FALSE(EscapeToken().IsCancelled());
    qApp->removeEventFilter(&filter);
}

}  // namespace
