/*
 * Checks the history that lets a running command go back one step. Each step shown is pushed with
 * its prompt, flag and two points; StepBack drops the newest record, gives the view the points of
 * the one before and has it show that prompt again. The view pushes the steps it is given into the
 * same history, so a re-entered step comes in a second time and must still be held once. With a
 * single record left there is nothing to go back to, and the command is cancelled.
 */
#include "cad/commands/CCommandStepHistory.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A CAD view that records what a step back asks of it and, as the real view
// does, records the steps it is given in its history.
class RecordingView : public ICommandStepView {
public:
    explicit RecordingView(CCommandStepHistory& history) : m_history(history) {}

    void CancelCommand(int flag) override
    {
        calls.push_back("cancel");
        if (flag != 0)
            commandLine.push_back("Action cancelled");
        runningCommand = 0;
    }
    int SetStepPrompt(int32_t step, int32_t promptId, int32_t flag) override
    {
        // The record takes the points the view holds at this moment, so points set after this call
        // would not be in it.
        m_history.PushPromptStep(step, promptId, flag, picked, last);
        calls.push_back("prompt " + std::to_string(step) + " " + std::to_string(promptId) + " " + std::to_string(flag));
        return 1;
    }
    int SetStepPromptText(int32_t step, const std::string& prompt, int32_t flag) override
    {
        m_history.PushTextStep(step, prompt, flag, picked, last);
        calls.push_back("text " + std::to_string(step) + " [" + prompt + "] " + std::to_string(flag));
        return 1;
    }
    void SetPickedPoint(CPoint2D point) override { picked = point; }
    void SetLastPoint(CPoint2D point) override { last = point; }
    void ClearDynamicElements() override { calls.push_back("clear"); }
    int GetRunningCommand() const override { return runningCommand; }
    void RedrawNow() override { calls.push_back("redraw"); }
    std::string LoadPromptText(int32_t promptId) const override
    {
        // An unknown id gives an empty text. Ids 500 to 502 need none here, as their steps are
        // re-entered by id.
        const auto it = prompts.find(promptId);
        return it == prompts.end() ? std::string() : it->second;
    }

    std::vector<std::string> calls;
    std::vector<std::string> commandLine;
    CPoint2D picked;
    CPoint2D last;
    // Not one of the polyline commands, so a step back clears the dynamic elements unless a test
    // changes this.
    int runningCommand = 5;
    std::map<int32_t, std::string> prompts{{100, "Specify radius of circle <%.4f>: "},
                                           {101, "Specify offset distance <%.4f> or [Through]: "}};

private:
    // Not owned: the history has to outlive the view, so the tests declare it first.
    CCommandStepHistory& m_history;
};

}  // namespace

TEST(CommandSteps, SameStepIsRecordedOnceAnotherKindAgain)
{
    CCommandStepHistory h;
    const CPoint2D p(1, 2);
    EXPECT_EQ(h.PushPromptStep(24, 500, 1, p, p), 0);
    // Step and kind decide what counts as the same step. The other prompt id and flag make no
    // difference, and -1 says that nothing was added; otherwise the new record's index comes back.
    EXPECT_EQ(h.PushPromptStep(24, 501, 0, p, p), -1);
    EXPECT_EQ(h.GetSize(), 1);
    EXPECT_EQ(h.PushTextStep(24, "Next point: ", 0, p, p), 1);
    EXPECT_EQ(h.GetSize(), 2);
    EXPECT_EQ(h.GetAt(1)->kind, CommandStepKind::Text);
    EXPECT_EQ(h.PushRealDefaultStep(24, 100, p, p), 2);
    EXPECT_EQ(h.GetAt(2)->flag, 0);
    EXPECT_TRUE(h.HasSteps());
    h.RemoveAll();
    EXPECT_FALSE(h.HasSteps());
}

TEST(CommandSteps, StepBackOnEmptyAndSingleRecord)
{
    CCommandStepHistory h;
    RecordingView view(h);
    // An empty history returns 0 and leaves the view alone.
    EXPECT_EQ(h.StepBack(view), 0);
    EXPECT_TRUE(view.calls.empty());

    h.PushPromptStep(1, 500, 0, CPoint2D(), CPoint2D());
    // The only record has none before it, so the command is cancelled with a flag other than 0,
    // which writes the message.
    EXPECT_EQ(h.StepBack(view), 1);
    EXPECT_FALSE(h.HasSteps());
    EXPECT_EQ(view.calls, (std::vector<std::string>{"cancel"}));
    EXPECT_EQ(view.commandLine, (std::vector<std::string>{"Action cancelled"}));
}

TEST(CommandSteps, StepBackReentersThePreviousStepWithItsPoints)
{
    CCommandStepHistory h;
    RecordingView view(h);
    h.PushPromptStep(1, 500, 0, CPoint2D(0, 0), CPoint2D(0, 0));
    h.PushTextStep(2, "Second point: ", 3, CPoint2D(1, 1), CPoint2D(2, 2));
    h.PushPromptStep(3, 502, 0, CPoint2D(5, 5), CPoint2D(6, 6));
    EXPECT_EQ(h.StepBack(view), 1);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"text 2 [Second point: ] 3", "clear", "redraw"}));
    EXPECT_EQ(view.picked.x, 1.0);
    EXPECT_EQ(view.last.x, 2.0);
    // Step 3 is gone, and step 2 stands once although the view has just pushed it again.
    ASSERT_EQ(h.GetSize(), 2);
    EXPECT_EQ(h.GetAt(1)->step, 2);

    // Another step back re-enters the first step through its string id.
    view.calls.clear();
    EXPECT_EQ(h.StepBack(view), 1);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"prompt 1 500 0", "clear", "redraw"}));
    EXPECT_EQ(h.GetSize(), 1);
}

TEST(CommandSteps, RubberBandsStayWhilePolylinesRun)
{
    for (int command : {kCommandPline, kCommandDline, 7}) {
        CCommandStepHistory h;
        RecordingView view(h);
        view.runningCommand = command;
        h.PushPromptStep(1, 500, 0, CPoint2D(), CPoint2D());
        h.PushPromptStep(2, 501, 0, CPoint2D(), CPoint2D());
        h.StepBack(view);
        const bool cleared = std::find(view.calls.begin(), view.calls.end(), "clear") != view.calls.end();
        EXPECT_EQ(cleared, command == 7) << command;
    }
}

TEST(CommandSteps, DefaultValuesAreCutFromReenteredPrompts)
{
    // The cut takes the brackets and the one character after them. Here that is the colon, so the
    // space before "<" and the one after the colon both stay; in the next prompt it is a space.
    EXPECT_EQ(CutPromptDefault("Specify radius of circle <%.4f>: "), "Specify radius of circle  ");
    EXPECT_EQ(CutPromptDefault("Specify offset distance <%.4f> or [Through]: "),
              "Specify offset distance or [Through]: ");
    // A text is left whole when "<" is its first character, when no ">" follows, or when the first
    // ">" stands before the "<".
    EXPECT_EQ(CutPromptDefault("<%i> sides: "), "<%i> sides: ");
    EXPECT_EQ(CutPromptDefault("Number <%i"), "Number <%i");
    EXPECT_EQ(CutPromptDefault("Odd > then <x>"), "Odd > then <x>");
    EXPECT_EQ(CutPromptDefault("Ends <x>"), "Ends ");

    CCommandStepHistory h;
    RecordingView view(h);
    h.PushPromptStep(1, 500, 0, CPoint2D(), CPoint2D());
    h.PushRealDefaultStep(2, 100, CPoint2D(3, 3), CPoint2D(4, 4));
    h.PushPromptStep(3, 502, 0, CPoint2D(), CPoint2D());
    EXPECT_EQ(h.StepBack(view), 1);
    // The step was pushed with id 100 only; its text is loaded from the view, cut, and shown as a
    // text step with flag 0.
    EXPECT_EQ(view.calls[0], "text 2 [Specify radius of circle  ] 0");
    // The re-entry is not a new step: the next step back goes on to step 1.
    ASSERT_EQ(h.GetSize(), 2);
    // The view pushed step 2 as Text, a kind that would otherwise count as a new record beside
    // RealDefault. Were it kept, the next step back would land on step 2 again.
    EXPECT_EQ(h.GetAt(1)->kind, CommandStepKind::RealDefault);
    view.calls.clear();
    EXPECT_EQ(h.StepBack(view), 1);
    EXPECT_EQ(view.calls[0], "prompt 1 500 0");
    // Steps entered after a step back are recorded again.
    EXPECT_EQ(h.PushPromptStep(2, 501, 0, CPoint2D(), CPoint2D()), 1);
}
