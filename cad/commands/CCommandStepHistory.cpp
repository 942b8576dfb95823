/*
 * Keeps the steps of the running command as a stack and goes back by entering the one below the
 * top again through the view. The Push functions fill a record and hand it to AddStep, which
 * refuses a repeat of the newest step. StepBack drops the current step, replays the previous one
 * and then puts its points back. The view's step setters may push records themselves, so
 * m_reentering is on during the replay.
 */
#include "cad/commands/CCommandStepHistory.h"

// "Radius <5> : " has '<' at 7 and '>' at 9, so 7 to 10 go and "Radius : " is left. A prompt that
// starts with '<', or whose first '>' is missing or stands before it, comes back unchanged.
std::string CutPromptDefault(const std::string& prompt)
{
    const std::size_t p = prompt.find('<');
    if (p == std::string::npos || p == 0)
        return prompt;
    const std::size_t q = prompt.find('>');
    if (q == std::string::npos || q <= p)
        return prompt;
    std::string cut = prompt.substr(0, p);
    if (q + 2 < prompt.size())
        cut += prompt.substr(q + 2);
    return cut;
}

const CCommandStep* CCommandStepHistory::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_steps[static_cast<std::size_t>(index)].get();
}

int CCommandStepHistory::AddStep(const CCommandStep& step)
{
    if (m_reentering)
        return -1;
    if (!m_steps.empty() && m_steps.back()->IsSameStep(step))
        return -1;
    // The history owns its copy on the heap, so a pointer from GetAt survives growth of the
    // vector, but not the removal of its record.
    auto record = std::make_unique<CCommandStep>();
    record->CopyFrom(step);
    m_steps.push_back(std::move(record));
    return GetSize() - 1;
}

int CCommandStepHistory::PushStep(CommandStepKind kind, int32_t step, const std::string& prompt, int32_t promptId,
                                  int32_t flag, const CPoint2D& picked, const CPoint2D& last)
{
    CCommandStep record;
    record.kind = kind;
    record.step = step;
    record.promptText = prompt;
    record.promptId = promptId;
    record.flag = flag;
    record.pickedPoint = picked;
    record.lastPoint = last;
    return AddStep(record);
}

int CCommandStepHistory::PushTextStep(int32_t step, const std::string& prompt, int32_t flag, const CPoint2D& picked,
                                      const CPoint2D& last)
{
    return PushStep(CommandStepKind::Text, step, prompt, 0, flag, picked, last);
}

int CCommandStepHistory::PushPromptStep(int32_t step, int32_t promptId, int32_t flag, const CPoint2D& picked,
                                        const CPoint2D& last)
{
    return PushStep(CommandStepKind::Prompt, step, {}, promptId, flag, picked, last);
}

int CCommandStepHistory::PushIntDefaultStep(int32_t step, int32_t promptId, const CPoint2D& picked,
                                            const CPoint2D& last)
{
    return PushStep(CommandStepKind::IntDefault, step, {}, promptId, 0, picked, last);
}

int CCommandStepHistory::PushRealDefaultStep(int32_t step, int32_t promptId, const CPoint2D& picked,
                                             const CPoint2D& last)
{
    return PushStep(CommandStepKind::RealDefault, step, {}, promptId, 0, picked, last);
}

int CCommandStepHistory::PushTextDefaultStep(int32_t step, int32_t promptId, const CPoint2D& picked,
                                             const CPoint2D& last)
{
    return PushStep(CommandStepKind::TextDefault, step, {}, promptId, 0, picked, last);
}

int CCommandStepHistory::StepBack(ICommandStepView& view)
{
    if (m_steps.empty())
        return 0;
    if (m_steps.size() == 1) {
        RemoveAll();
        view.CancelCommand(1);
        return 1;
    }
    // The newest record is the step the user is in; the one below it is the step to go back to.
    m_steps.pop_back();
    // A copy: the view's calls below may reach back into the history.
    CCommandStep r;
    r.CopyFrom(*m_steps.back());

    m_reentering = true;
    switch (r.kind) {
    case CommandStepKind::Text: view.SetStepPromptText(r.step, r.promptText, r.flag); break;
    case CommandStepKind::Prompt: view.SetStepPrompt(r.step, r.promptId, r.flag); break;
    case CommandStepKind::IntDefault:
    case CommandStepKind::RealDefault:
    case CommandStepKind::TextDefault:
        // The record holds the prompt's id but not the default's value, so the format text is
        // loaded again and its default cut out instead of filled.
        view.SetStepPromptText(r.step, CutPromptDefault(view.LoadPromptText(r.promptId)), 0);
        break;
    case CommandStepKind::None: break;
    }
    m_reentering = false;

    view.SetPickedPoint(r.pickedPoint);
    view.SetLastPoint(r.lastPoint);
    const int command = view.GetRunningCommand();
    // These two commands keep their preview, which the other commands lose here.
    if (command != kCommandPline && command != kCommandDline)
        view.ClearDynamicElements();
    view.RedrawNow();
    return 1;
}
