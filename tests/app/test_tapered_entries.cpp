// The tapered part entries of the program's menus: the drawing window's
// "Create a new Tapered Part" opens the tapered part dialog on the first two
// parts (no longer the AutoTrace dialog), with the offset question deciding
// how the sides are centred; "Browse Tapered Parts" and the Cutting menu's
// "Go Tapered Parts Archive" open the archive.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "cam/parts3d/CTaperedPart.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialTaperedArchive.h"
#include "ui/cam/CDialTaperedPart.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TaperedEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestReporter().messages.clear();
        TestReporter().answers.clear();
        TestReporter().answer = false;
        ASSERT_NO_FATAL_FAILURE(shell_test::ShowWithNewDrawing(m_frame, m_child));
    }
    CCadDrawing& Drawing() { return *m_child->GetDocument()->GetDrawing(); }
    bool Asked(int id) const
    {
        for (const ReportedMessage& m : TestReporter().messages)
            if (m.id == id && m.question)
                return true;
        return false;
    }

    CMainFrame m_frame{"Ombrix"};
    CChildFrameCad* m_child = nullptr;
};

}  // namespace

TEST_F(TaperedEntries, NewTaperedPartOpensThePartDialogOnTheFirstTwoParts)
{
    CQVKCurves& curves = *Drawing().GetCurves();
    const int first = curves.GetSize();
    shell_test::AddTwoSquares(curves);
    for (int i = first; i < curves.GetSize(); ++i)
        curves.GetAt(i)->SetSelected(true, 1);
    curves.RecalcExtents(false);
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        TestReporter().messages.clear();
        // The first question is the offset's; leaving the untouched part asks nothing.
        TestReporter().answers = {keep};
        bool seen = false;
        double otherCentreX = -1;
        double referenceCentreX = -1;
        shell_test::ChooseCommand(m_frame, {"CadMenu_Foam_cutting"}, 34216, {.beforeClick = [&] {
                                      shell_test::WhenDialogOpens<CDialTaperedPart>(
                                          [&](CDialTaperedPart& dialog) {
                                              CTaperedPart& part = dialog.Part();
                                              referenceCentreX = part.GetReferenceExtents().Center().x;
                                              otherCentreX = part.GetOtherExtents().Center().x;
                                          },
                                          seen, shell_test::OnReject::Quietly);
                                  }});
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }));
        EXPECT_TRUE(Asked(64637));
        EXPECT_NEAR(referenceCentreX, 0.0, 1e-9);
        // Together the squares keep their 20 apart; alone each is centred.
        EXPECT_NEAR(otherCentreX, keep ? 20.0 : 0.0, 1e-9);
    }
}

TEST_F(TaperedEntries, BrowseAndTheCuttingMenuOpenTheArchive)
{
    bool seen = false;
    shell_test::ChooseCommand(m_frame, {"CadMenu_Foam_cutting"}, 34217, {.beforeClick = [&] {
                                  shell_test::WhenDialogOpens<CDialBrowseTaperedParts>(
                                      [](CDialBrowseTaperedParts&) {}, seen, shell_test::OnReject::Quietly);
                              }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }));

    auto* newPart = m_frame.findChild<QAction*>("CutNewTaperedPart");
    ASSERT_NE(newPart, nullptr);
    EXPECT_EQ(newPart->text(), "Cut a New Tapered part");
    auto* archive = m_frame.findChild<QAction*>("GoTaperedPartsArchive");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->text(), "Go Tapered Parts Archive");
    seen = false;
    shell_test::WhenDialogOpens<CDialBrowseTaperedParts>([](CDialBrowseTaperedParts&) {}, seen,
                                                         shell_test::OnReject::Quietly);
    archive->trigger();
    EXPECT_TRUE(seen);
}
