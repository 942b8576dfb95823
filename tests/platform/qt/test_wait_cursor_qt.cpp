// The Qt side of the wait cursor: the override cursor is set while a scope is
// open, once for nested scopes, taken away for a question and given back, and
// never left set by a question asked outside a long step.

#include "platform/base/WaitCursor.h"
#include "platform/qt/QtReporter.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

bool WaitCursorShown()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c != nullptr && c->shape() == Qt::WaitCursor;
}

class QtWaitCursor : public ::testing::Test {
protected:
    void SetUp() override
    {
        while (QGuiApplication::overrideCursor() != nullptr)
            QGuiApplication::restoreOverrideCursor();
        m_previous = SetReporter(&reporter);
    }
    void TearDown() override { SetReporter(m_previous); }
    QtReporter reporter;

private:
    IReporter* m_previous = nullptr;
};

TEST_F(QtWaitCursor, ScopeShowsTheWaitCursorUntilItsEnd)
{
    {
        WaitCursorScope outer;
        EXPECT_TRUE(WaitCursorShown());
        {
            WaitCursorScope inner;
            EXPECT_TRUE(WaitCursorShown());
        }
        EXPECT_TRUE(WaitCursorShown());
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtWaitCursor, AnExceptionInTheStepTakesTheCursorAway)
{
    try {
        WaitCursorScope wait;
        throw std::runtime_error("failed step");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtWaitCursor, AQuestionTakesTheCursorAwayAndGivesItBack)
{
    WaitCursorScope wait;
    GetReporter().SetWaitCursor(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    GetReporter().SetWaitCursor(true);
    EXPECT_TRUE(WaitCursorShown());
    wait.End();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtWaitCursor, AQuestionOutsideALongStepLeavesNoCursor)
{
    GetReporter().SetWaitCursor(false);
    GetReporter().SetWaitCursor(true);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
