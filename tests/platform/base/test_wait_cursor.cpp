// The one wait-cursor scope: the reporter hears of it once, at the outermost
// scope's start and end, however the scopes end.

#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Keeps the cursor calls in order, so that a test can compare the whole sequence: {true, false}
// means switched on once and off once.
class CursorRecorder final : public IReporter {
public:
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return false; }
    void SetWaitCursor(bool on) override { calls.push_back(on); }
    std::vector<bool> calls;
};

class WaitCursorScopeTest : public ::testing::Test {
protected:
    // SetReporter returns the reporter it replaces. TearDown puts that one back, since the
    // recorder dies with the fixture and must not stay installed.
    void SetUp() override { m_previous = SetReporter(&recorder); }
    void TearDown() override { SetReporter(m_previous); }
    CursorRecorder recorder;

private:
    IReporter* m_previous = nullptr;
};

TEST_F(WaitCursorScopeTest, NestedScopesTellTheReporterOnceEachWay)
{
    {
        WaitCursorScope outer;
        EXPECT_TRUE(WaitCursorScope::Active());
        {
            WaitCursorScope inner;
        }
        // The inner scope has ended here, but the outer one still holds the cursor.
        EXPECT_TRUE(WaitCursorScope::Active());
    }
    EXPECT_FALSE(WaitCursorScope::Active());
    EXPECT_EQ(recorder.calls, (std::vector<bool>{true, false}));
}

TEST_F(WaitCursorScopeTest, EndingEarlyEndsOnce)
{
    {
        WaitCursorScope wait;
        wait.End();
        EXPECT_FALSE(WaitCursorScope::Active());
        // Neither this second End nor the destructor after it may report again, or the list would
        // hold more than one false.
        wait.End();
    }
    EXPECT_EQ(recorder.calls, (std::vector<bool>{true, false}));
}

TEST_F(WaitCursorScopeTest, AnExceptionLeavesNoWaitCursor)
{
    // Unwinding destroys the scope before the exception is caught, so its destructor has to switch
    // the cursor off.
    EXPECT_THROW(
        {
            WaitCursorScope wait;
            throw std::runtime_error("failed step");
        },
        std::runtime_error);
    EXPECT_FALSE(WaitCursorScope::Active());
    EXPECT_EQ(recorder.calls, (std::vector<bool>{true, false}));
}

}  // namespace
