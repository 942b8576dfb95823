// Drawing curves in a second copy started in CAD-dialog mode: the copy finds the
// curves in the exchange file; of what it writes back the longest path replaces
// a single curve, and a set of curves is replaced by all of it. The copy here is
// this test program itself, running the helper cases below.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/drawing/CCadDrawing.h"
#include "tests/app/ShellTestSupport.h"

#include "app/CadDialogExchange.h"
#include "platform/base/Folders.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;

constexpr const char* kHomeVariable = "OMBRIX_FAKE_CAD_DIALOG_HOME";

// In a stand-in copy: the parent's home, and the curves the parent handed over.
void ReceiveCurves(CQVKCurves& received)
{
    const char* home = std::getenv(kHomeVariable);
    ASSERT_NE(home, nullptr);
    setenv("OMBRIX_HOME", home, 1);
    ASSERT_TRUE(ReadExchangeFile(received));
}

// This test program as the copy, running only the named stand-in case.
CadDialogCopy StandInCopy(const char* name)
{
    CadDialogCopy copy;
    copy.program = QCoreApplication::applicationFilePath();
    copy.arguments = {QString("--gtest_filter=ShellCadDialogChild.%1").arg(name), "--gtest_also_run_disabled_tests"};
    return copy;
}

// The stand-in CAD-dialog copy: checks that it got the one curve, then "draws"
// three closed polylines of 20, 100 and 40 mm around and closes.
TEST(ShellCadDialogChild, DISABLED_DrawsThreePolylines)
{
    CQVKCurves received;
    ReceiveCurves(received);
    ASSERT_EQ(received.GetSize(), 1);

    CQVKCurves drawn;
    const double sides[][2] = {{5, 5}, {30, 20}, {10, 10}};
    double x = 0;
    for (const auto& side : sides) {
        CCurve* c = drawn.AddNewCurve(nullptr);
        ASSERT_TRUE(c->MakeRectangle(CPoint2D(x, 0), side[0], side[1], 0, 0));
        x += 100;
    }
    drawn.RecalcExtents(false);
    ASSERT_TRUE(WriteExchangeFile(drawn));
}

// The stand-in copy for a set: checks that it got the two squares of 10 and
// 20 mm, then hands back both grown by 5 mm and one more of 3 mm.
TEST(ShellCadDialogChild, DISABLED_GrowsTwoSquaresAndAddsOne)
{
    CQVKCurves received;
    ReceiveCurves(received);
    ASSERT_EQ(received.GetSize(), 2);
    CQVKCurves drawn;
    for (int i = 0; i < 2; ++i) {
        const double side = received.GetAt(i)->GetExtents().Width();
        ASSERT_NEAR(side, 10.0 * (i + 1), 1e-9);
        ASSERT_TRUE(drawn.AddNewCurve(nullptr)->MakeRectangle(CPoint2D(0, 0), side + 5, side + 5, 0, 0));
    }
    ASSERT_TRUE(drawn.AddNewCurve(nullptr)->MakeRectangle(CPoint2D(50, 0), 3, 3, 0, 0));
    drawn.RecalcExtents(false);
    ASSERT_TRUE(WriteExchangeFile(drawn));
}

TEST(ShellCadDialog, TheLongestOfThreePolylinesComesBack)
{
    fs::create_directories(GetDataFolder());
    setenv(kHomeVariable, TestHome().c_str(), 1);
    CQVKCurves mine;
    CCurve* entity = mine.AddNewCurve(nullptr);
    entity->MakeSegment(CPoint2D(0, 0), CPoint2D(7, 0), CurveKind::Line);

    const bool replaced = EditCurveInCadDialog(*entity, false, StandInCopy("DISABLED_DrawsThreePolylines"));
    unsetenv(kHomeVariable);
    ASSERT_TRUE(replaced);
    const CRect2D box = entity->GetExtents();
    EXPECT_NEAR(box.Width(), 30.0, 1e-9);
    EXPECT_NEAR(box.Height(), 20.0, 1e-9);
}

TEST(ShellCadDialog, ACopyThatWritesNothingLeavesTheCurve)
{
    fs::create_directories(GetDataFolder());
    CQVKCurves mine;
    CCurve* entity = mine.AddNewCurve(nullptr);
    entity->MakeSegment(CPoint2D(0, 0), CPoint2D(7, 0), CurveKind::Line);
    CadDialogCopy copy;
    copy.program = "/bin/sh";
    copy.arguments = {"-c", QString("rm -f '%1'").arg(QString::fromStdString(CCadDrawing::GetExchangeFilePath()))};
    EXPECT_FALSE(EditCurveInCadDialog(*entity, false, copy));
    EXPECT_NEAR(entity->GetExtents().Width(), 7.0, 1e-9);
}

TEST(ShellCadDialog, AnEditedSetOfCurvesComesBackWhole)
{
    fs::create_directories(GetDataFolder());
    setenv(kHomeVariable, TestHome().c_str(), 1);
    CQVKCurves mine;
    for (double side : {10.0, 20.0})
        ASSERT_TRUE(mine.AddNewCurve(nullptr)->MakeRectangle(CPoint2D(0, 0), side, side, 0, 0));

    const bool edited = EditCurvesInCadDialog(mine, StandInCopy("DISABLED_GrowsTwoSquaresAndAddsOne"));
    unsetenv(kHomeVariable);
    ASSERT_TRUE(edited);
    ASSERT_EQ(mine.GetSize(), 3);
    const double widths[] = {15.0, 25.0, 3.0};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(mine.GetAt(i)->GetExtents().Width(), widths[i], 1e-9) << i;
}

TEST(ShellCadDialog, ACopyThatFailsLeavesTheSetOfCurves)
{
    fs::create_directories(GetDataFolder());
    CQVKCurves mine;
    ASSERT_TRUE(mine.AddNewCurve(nullptr)->MakeRectangle(CPoint2D(0, 0), 10, 10, 0, 0));
    const QString exchange = QString::fromStdString(CCadDrawing::GetExchangeFilePath());
    struct Case {
        const char* name;
        QString program;
        QStringList arguments;
    };
    const Case cases[] = {
        {"no exchange file left", "/bin/sh", {"-c", QString("rm -f '%1'").arg(exchange)}},
        {"the copy does not start", (TestHome() / "no-such-program").c_str(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CadDialogCopy copy;
        copy.program = c.program;
        copy.arguments = c.arguments;
        EXPECT_FALSE(EditCurvesInCadDialog(mine, copy));
        ASSERT_EQ(mine.GetSize(), 1);
        EXPECT_NEAR(mine.GetAt(0)->GetExtents().Width(), 10.0, 1e-9);
    }
}

}  // namespace
