// The program's reporter answers the contour questions with its picture
// dialogs, and the Cutting menu opens the Laminated cut, through the real
// widgets.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "tests/cam/hotwire/HotwireFixtures.h"

#include "app/AppReporter.h"
#include "app/CMainFrame.h"
#include "app/CuttingMenu.h"
#include "cam/hotwire/LaminatedCutLogic.h"
#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialLaminatedCut.h"
#include "ui/cam/PictureDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs action on the modal window of type W once it is up.
template <class W>
void WhenModalOf(std::function<void(W*)> action, int triesLeft = 300)
{
    // Polls by arming one single-shot timer after another. With the default of 300 tries left
    // there are up to 301 looks 10 ms apart, about three seconds. The action is captured by copy,
    // since the caller's argument is gone when the timer fires. A modal window of another type
    // counts as not up yet.
    QTimer::singleShot(10, [action, triesLeft] {
        if (auto* modal = qobject_cast<W*>(QApplication::activeModalWidget())) {
            action(modal);
            return;
        }
        if (triesLeft > 0)
            WhenModalOf<W>(action, triesLeft - 1);
        else
            ADD_FAILURE() << "no modal window";
    });
}

void ClickControl(QWidget& dialog, int id)
{
    // Buttons carry the object name "ctl" plus their number, for example ctl2364. A missing one
    // fails the test but ends only this helper.
    auto* b = dialog.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id));
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The program's reporter in place for one test.
struct ProgramReporter {
    AppReporter reporter;
    // Declared after reporter, so the object whose address is installed here already exists. The
    // destructor puts the former reporter back before that member is destroyed.
    IReporter* previous = SetReporter(&reporter);
    ~ProgramReporter() { SetReporter(previous); }
};

}  // namespace

TEST(ProgramReporterPictures, PictureQuestionIsAnsweredByTheButtonClicked)
{
    ProgramReporter installed;
    CQVKCurves curves;
    AddSquare(curves, 0, 0, 10);
    // Pairs of button number and expected answer. The two do not run in parallel: button 1 answers
    // 2, button 2 answers 0, button 3 answers 3 and button 4 answers 1.
    for (auto [button, answer] : {std::pair{1, 2}, {2, 0}, {3, 3}, {4, 1}}) {
        PictureQuestion q;
        q.caption = "Full Contour";
        q.message = "Do you want to keep this Red contour as well?";
        q.preview = &curves;
        // Reset in each round, so that a value left by the round before cannot satisfy the check.
        int shownCopies = -1;
        QString caption;
        // Armed before the question is asked, as asking blocks until a button is clicked. That
        // blocking also keeps the round's locals alive while the callback writes to them.
        WhenModalOf<CDialPictureQuestion>([&, button](CDialPictureQuestion* d) {
            shownCopies = d->Drawing().GetCurves()->GetSize();
            caption = d->windowTitle();
            ClickControl(*d, button);
        });
        EXPECT_EQ(GetReporter().AskPictureQuestion(q), answer) << button;
        EXPECT_EQ(shownCopies, 1);
        EXPECT_EQ(caption, "Full Contour");
    }
}

TEST(ProgramReporterPictures, UnresolvedGeometryReturnsTheChoiceAndPrecision)
{
    ProgramReporter installed;
    CQVKCurves curves;
    AddSquare(curves, 0, 0, 10);
    UnresolvedGeometryChoice preset;
    // The preset differs from the answer in one value only. The dialog must open with precision 1,
    // the callback changes the choice from 2 to 1 and leaves the precision alone, so the result
    // has to be choice 1 and precision 1.
    preset.choice = 2;
    preset.precision = 1;
    int shownPrecision = -1;
    WhenModalOf<CDialUnresolvedGeometry>([&](CDialUnresolvedGeometry* d) {
        shownPrecision = d->findChild<QComboBox*>("ctl2478")->currentIndex();
        d->findChild<QComboBox*>("ctl2477")->setCurrentIndex(1);
        ClickControl(*d, 1);
    });
    const std::optional<UnresolvedGeometryChoice> chosen = GetReporter().ChooseUnresolvedGeometry(preset, &curves);
    EXPECT_EQ(shownPrecision, 1);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->choice, 1);
    EXPECT_EQ(chosen->precision, 1);
}

TEST(CuttingMenuLaminated, TheMenuEntryOpensTheLaminatedCut)
{
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    CMainFrame frame("Ombrix");
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QMenu* menu = frame.findChild<QMenu*>("CuttingMenu");
    ASSERT_NE(menu, nullptr);
    QMenuBar* bar = frame.menuBar();
    // The menu bar is one widget, so the click goes to the middle of the area that it gives to
    // this menu's title.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    QAction* item = menu->findChild<QAction*>("CutLaminatedParts");
    ASSERT_NE(item, nullptr);
    // A count cannot be negative, so -1 means that the callback has not run. A path with no
    // elements still ends the wait below and then fails the last check.
    int elements = -1;
    QString title;
    WhenModalOf<CDialLaminatedCut>([&](CDialLaminatedCut* d) {
        title = d->windowTitle();
        ClickControl(*d, 2364);
        // Read before the dialog is closed, because the engine is reached through it.
        elements = d->Logic().Engine().GetPath().GetSize();
        ClickControl(*d, 2);
    });
    const QPoint at = menu->actionGeometry(item).center();
    // QMenu acts on the item under its tracked mouse position, so the pointer is moved there
    // before the click.
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return elements >= 0; }, 10000));
    EXPECT_EQ(title, "Laminated cut");
    EXPECT_GT(elements, 0);
}
