// The progress port that the program installs: the part run's progress shows
// a working dialog whose STOP raises the run's abort flag, and the plain
// progress of collection work shows a progress window whose Cancel raises the
// progress cancel token.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/parts/PartRunState.h"

#include "platform/base/ProgressPort.h"
#include "platform/base/Reporter.h"
#include "platform/qt/QtReporter.h"
#include "ui/framework/CProgressWindow.h"
#include "ui/framework/CWorkingDialog.h"
#include "ui/framework/ProgressPortQt.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PortInstalled {
public:
    PortInstalled() : m_previous(SetProgressPort(&m_port)) {}
    ~PortInstalled() { SetProgressPort(m_previous); }

private:
    QtProgressPort m_port;
    IProgressPort* m_previous;
};

TEST(ProgressPort, PartRunShowsAWorkingDialogWhoseStopAbortsTheRun)
{
    PortInstalled port;
    QMainWindow main;
    main.show();
    QApplication::setActiveWindow(&main);
    ResetPartRunState();
    {
        PartRunProgress progress;
        auto* dialog = main.findChild<CWorkingDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Importing Parts");
        EXPECT_EQ(dialog->StatusText()->text(), "Step #1");
        EXPECT_FALSE(main.isEnabled());
        progress.Set(3, 10);
        EXPECT_FALSE(progress.Cancelled());
        QTest::mouseClick(dialog->StopButton(), Qt::LeftButton);
        EXPECT_TRUE(progress.Cancelled());
        EXPECT_TRUE(GetPartRunState().abort.IsCancelled());
    }
    EXPECT_TRUE(main.isEnabled());
    ResetPartRunState();
}

TEST(ProgressPort, CollectionProgressShowsAWindowWhoseCancelRaisesTheToken)
{
    PortInstalled port;
    QMainWindow main;
    main.show();
    QApplication::setActiveWindow(&main);
    QtReporter reporter(&main);
    IReporter* previous = SetReporter(&reporter);
    ProgressCancelToken().Reset();
    {
        ProgressScope scope("Working in progress.....");
        auto* window = main.findChild<CProgressWindow*>();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "Working in progress.....");
        scope.Set(1, 4);
        EXPECT_EQ(window->PercentLabel()->text(), "25%");
        QTest::mouseClick(window->CancelButton(), Qt::LeftButton);
        EXPECT_TRUE(ProgressCancelToken().IsCancelled());
        EXPECT_TRUE(GetReporter().PumpMessages());
    }
    EXPECT_TRUE(main.isEnabled());
    SetReporter(previous);
    ProgressCancelToken().Reset();
}

}  // namespace
