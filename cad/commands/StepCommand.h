#pragma once
// The common start of a step command: the checks its starter row asks for
// (objects first, the layer check, the reset), the command's own preparation,
// then its first step with its prompt. A command class overrides the hooks for
// what its own start does beyond the row; its steps come as the input handlers
// of CadCommand.

#include "cad/commands/CadCommand.h"
#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandKeywords.h"
#include "cad/commands/CCommandStepHistory.h"

#include <initializer_list>
#include <optional>
#include <string>

class StepCommand : public CadCommand {
public:
    int Start(CadViewCore& core, const std::string& keyword, const KeywordStarter& row) override;

protected:
    // The first prompt with the command's current default, and how the step
    // history keeps it (a step back shows the prompt without the default).
    struct FirstPrompt {
        std::string text;
        CommandStepKind kind = CommandStepKind::Text;  // Text: no default
    };

    // What the start does after the reset and before the first step.
    virtual void Prepare(CadViewCore& /*core*/, const std::string& /*keyword*/, int /*selected*/) {}
    // The first step's prompt; the row's prompt as it is unless overridden.
    virtual FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row);
    // Commands that work on one selected object: with anything else selected
    // they ask for one object and return the start's result.
    virtual std::optional<int> AskForOneObject(CadViewCore& /*core*/, const std::string& /*keyword*/, int /*selected*/)
    {
        return std::nullopt;
    }
    // After the first step has been entered.
    virtual void AfterFirstStep(CadViewCore& /*core*/) {}
};

// An immediate command: it does its work when started and has no steps of its
// own (a switch it asks about is the engine's ON/OFF prompt).
class ImmediateCommand : public CadCommand {
public:
    int Start(CadViewCore& core, const std::string& keyword, const KeywordStarter& row) override
    {
        (void)row;
        return Run(core, keyword);
    }

protected:
    virtual int Run(CadViewCore& core, const std::string& keyword) = 0;
};

// A command whose keyword is known but whose work has not arrived yet: after
// the checks that come first, it says it cannot be applied.
class NotYetAvailableCommand : public CadCommand {
public:
    int Start(CadViewCore& core, const std::string& keyword, const KeywordStarter& row) override;
};

// Registration rows of not-yet-available keywords: the layer check first, and
// the objects they ask for when nothing is selected.
struct NotYetAvailable {
    const char* keyword = "";
    bool layerCheck = false;
    const char* selectionFirst = nullptr;
    bool selectionPromptWhole = false;
};

// A command's steps are an enum class whose values are the engine's step
// numbers (prompts, the step history and scripts know the numbers).
template <typename Step>
constexpr int32_t StepNumber(Step step)
{
    return static_cast<int32_t>(step);
}

template <typename Step>
Step CurrentStep(const CadViewCore& core)
{
    return static_cast<Step>(core.GetStep());
}

template <typename Step>
int EnterStep(CadViewCore& core, Step step, const std::string& prompt, int32_t selecting = 0)
{
    return core.SetStepPromptText(static_cast<int32_t>(step), prompt, selecting);
}

// A step that lets the user select objects first: the command rests (its id
// put aside) at step 0 with prompt, the selection kept to filter when one is
// given, and goes on at resumeStep of commandId when Enter ends the selection.
void SelectThenResume(CadViewCore& core, const std::string& prompt, int32_t commandId, int32_t resumeStep,
                      std::optional<int32_t> filter = std::nullopt);

// Whether the dialog of commandId runs again after a pick in the drawing it
// asked for (the pick keeps the command's id as the pending one).
bool ReturnsFromPick(const CadViewCore& core, int32_t commandId);

class CommandRegistry;
void RegisterNotYetAvailable(CommandRegistry& registry, std::initializer_list<NotYetAvailable> rows);
