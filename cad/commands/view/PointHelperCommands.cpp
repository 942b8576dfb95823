// FROM and M2P: typed while a command waits for a point, they give it a point
// of their own making. FROM takes a temporary base point that relative entry
// then counts from; M2P asks for two points and types their midpoint.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/view/ViewCommands.h"
#include "platform/base/StringTable.h"

namespace {

// Supplies a point to a command that is already running. PointHelper saves that command, then
// Begin puts the helper's own id, step and prompt in its place, and the points picked next arrive
// in OnPoint. FROM ends by leaving its point as the last point, while M2P resumes the saved
// command and sends it the midpoint as typed text. Started on their own, both are refused.
constexpr int32_t kCommandFrom = 53;
constexpr int32_t kCommandMidpoint = 56;
constexpr int32_t kStepFromBase = 207;
constexpr int32_t kStepMidFirst = 215;
constexpr int32_t kStepMidSecond = 216;

constexpr const char* kNotEditing = "Invalid command.... (you must be in editing mode to use it)";
constexpr const char* kFromPrompt = "Specify new base point : ";
constexpr const char* kFromOffset = "... and now you can specify the offset distance (es. @10.0,20.0): ";
constexpr const char* kFirstPrompt = "Specify first point: ";
constexpr const char* kSecondPrompt = "Specify second point: ";

// Both helpers only serve a step that waits for a point.
class PointHelper : public CadCommand {
public:
    // Reached when the keyword starts as a command by itself: no step is waiting for a point, so
    // it is refused without calling Begin.
    int Start(CadViewCore& core, const std::string&, const KeywordStarter&) override
    {
        Refuse(core);
        return -1;
    }

    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        // While objects are being selected no point is awaited. Returning true after the refusal
        // still reports the keyword as handled.
        if (core.GetSelectionState() == SelectionState::Selecting) {
            Refuse(core);
            return true;
        }
        // Must precede Begin, which overwrites the command id and the step of the running command.
        core.SaveInterruptedCommand();
        Begin(core);
        return true;
    }

protected:
    virtual void Begin(CadViewCore& core) = 0;

private:
    static void Refuse(CadViewCore& core)
    {
        core.Print(kNotEditing);
        core.ResetCommand(0, 1, 0, 1);
    }
};

class FromCommand : public PointHelper {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepFromBase)
            return false;
        // Copied first because point is a reference, and the reset below may change what it refers
        // to.
        const CPoint2D base = point;
        core.ResetCommand(0, 1, 1, 1);
        // Set after the reset so that the base is what remains. With a base of 100,50 an entry of
        // @10,20 then gives 110,70.
        core.SetClickPoint(base);
        core.SetCursorPoint(base);
        core.SetLastPoint(base);
        core.Print(kFromOffset);
        return true;
    }

protected:
    void Begin(CadViewCore& core) override
    {
        core.SetCommandId(kCommandFrom);
        core.SetStepPromptText(kStepFromBase, kFromPrompt, 0);
    }
};

class MidpointCommand : public PointHelper {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepMidFirst:
            m_first = point;
            core.SetStepPromptText(kStepMidSecond, kSecondPrompt, 0);
            return true;
        case kStepMidSecond: {
            // For example, 0,0 and 10,4 give 5,2.
            const CPoint2D mid((m_first.x + point.x) / 2.0, (m_first.y + point.y) / 2.0);
            core.ClearDynamicElements();
            // The order matters: the saved command has to be back before the text is run, or the
            // midpoint would be read by M2P itself.
            core.ResumeInterruptedCommand(1);
            // The resumed command takes the midpoint as a typed point.
            core.RunCommandString(FormatText("%lf,%lf", {MessageArg{mid.x}, MessageArg{mid.y}}));
            return true;
        }
        default: return false;
        }
    }

protected:
    void Begin(CadViewCore& core) override
    {
        core.SetCommandId(kCommandMidpoint);
        core.SetStepPromptText(kStepMidFirst, kFirstPrompt, 0);
    }

private:
    // Holds a picked point only from kStepMidFirst on; it is read in kStepMidSecond.
    CPoint2D m_first;
};

}  // namespace

void RegisterPointHelperCommands(CommandRegistry& registry)
{
    // The commandId of both entries has to stay the one that Begin sets.
    registry.Add({.keyword = "FROM",
                  .commandId = kCommandFrom,
                  .storesRunningKeyword = false,
                  .menu = {.id = 33791, .text = "From...", .send = MenuSend::Run, .enabledByView = true}},
                 &MakeCommand<FromCommand>);
    registry.Add(
        {.keyword = "M2P",
         .commandId = kCommandMidpoint,
         .storesRunningKeyword = false,
         .menu = {.id = 33804, .text = "Mid between two points...", .send = MenuSend::Run, .enabledByView = true}},
        &MakeCommand<MidpointCommand>);
}
