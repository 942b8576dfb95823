// Drawing a curve in a second copy started in CAD-dialog mode: the copy finds the
// curve in the exchange file, and of what it writes back the longest path
// replaces the curve. The copy here is this test program itself, running the
// helper case below.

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

// The stand-in CAD-dialog copy: checks that it got the one curve, then "draws"
// three closed polylines of 20, 100 and 40 mm around and closes.
TEST(ShellCadDialogChild, DISABLED_DrawsThreePolylines)
{
    const char* home = std::getenv(kHomeVariable);
    ASSERT_NE(home, nullptr);
    setenv("OMBRIX_HOME", home, 1);
    CQVKCurves received;
    ASSERT_TRUE(ReadExchangeFile(received));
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

TEST(ShellCadDialog, TheLongestOfThreePolylinesComesBack)
{
    fs::create_directories(GetDataFolder());
    setenv(kHomeVariable, TestHome().c_str(), 1);
    CQVKCurves mine;
    CCurve* entity = mine.AddNewCurve(nullptr);
    entity->MakeSegment(CPoint2D(0, 0), CPoint2D(7, 0), CurveKind::Line);

    CadDialogCopy copy;
    copy.program = QCoreApplication::applicationFilePath();
    copy.arguments = {"--gtest_filter=ShellCadDialogChild.DISABLED_DrawsThreePolylines",
                      "--gtest_also_run_disabled_tests"};
    const bool replaced = EditCurveInCadDialog(*entity, false, copy);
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

}  // namespace
