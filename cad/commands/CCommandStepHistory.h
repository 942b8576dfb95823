#pragma once
// The steps that the running command of a CAD view has entered, so that the user
// can go back one step ("One step back") with the step's prompt and points.

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How a step's prompt was given.
enum class CommandStepKind : int32_t {
    None = -1,
    Text = 0,         // a ready prompt text
    Prompt = 1,       // a prompt string id
    IntDefault = 2,   // a prompt string id formatted with an integer default
    RealDefault = 3,  // ... with a real default
    TextDefault = 4,  // ... with a text default
};

// Running command ids whose rubber bands survive a step back.
inline constexpr int kCommandPline = 21;
inline constexpr int kCommandDline = 22;

class CCommandStep {
public:
    CCommandStep() = default;
    virtual ~CCommandStep() = default;

    void CopyFrom(const CCommandStep& other) { *this = other; }
    // Same kind and step number; nothing else counts.
    bool IsSameStep(const CCommandStep& other) const { return kind == other.kind && step == other.step; }

    CommandStepKind kind = CommandStepKind::None;
    int32_t step = 0;
    std::string promptText;
    int32_t promptId = 0;
    int32_t flag = 0;
    CPoint2D pickedPoint;
    CPoint2D lastPoint;

protected:
    CCommandStep(const CCommandStep&) = default;
    CCommandStep& operator=(const CCommandStep&) = default;
};

// What a step back asks of the CAD view.
class ICommandStepView {
public:
    virtual ~ICommandStepView() = default;
    // Cancels the running command; a nonzero flag prints "Action cancelled" first.
    virtual void CancelCommand(int flag) = 0;
    virtual int SetStepPrompt(int32_t step, int32_t promptId, int32_t flag) = 0;
    virtual int SetStepPromptText(int32_t step, const std::string& prompt, int32_t flag) = 0;
    virtual void SetPickedPoint(CPoint2D point) = 0;
    virtual void SetLastPoint(CPoint2D point) = 0;
    virtual void ClearDynamicElements() = 0;
    // Id of the running command; 0 for none.
    virtual int GetRunningCommand() const = 0;
    // Invalidates, erases and repaints the view at once.
    virtual void RedrawNow() = 0;
    // The prompt text of a string-table id.
    virtual std::string LoadPromptText(int32_t promptId) const = 0;
};

// The prompt of a step entered again: its default value "<...>" and the one
// character after it cut out.
std::string CutPromptDefault(const std::string& prompt);

class CCommandStepHistory {
public:
    CCommandStepHistory() = default;
    virtual ~CCommandStepHistory() = default;

    CCommandStepHistory(const CCommandStepHistory&) = delete;
    CCommandStepHistory& operator=(const CCommandStepHistory&) = delete;

    // Appends a copy unless the newest record is the same step (or a step back
    // is re-entering a step); its index, or -1.
    int AddStep(const CCommandStep& step);

    int PushTextStep(int32_t step, const std::string& prompt, int32_t flag, const CPoint2D& picked,
                     const CPoint2D& last);
    int PushPromptStep(int32_t step, int32_t promptId, int32_t flag, const CPoint2D& picked, const CPoint2D& last);
    int PushIntDefaultStep(int32_t step, int32_t promptId, const CPoint2D& picked, const CPoint2D& last);
    int PushRealDefaultStep(int32_t step, int32_t promptId, const CPoint2D& picked, const CPoint2D& last);
    int PushTextDefaultStep(int32_t step, int32_t promptId, const CPoint2D& picked, const CPoint2D& last);

    bool HasSteps() const { return !m_steps.empty(); }
    int GetSize() const { return static_cast<int>(m_steps.size()); }
    const CCommandStep* GetAt(int index) const;
    // Deletes every record (the view's command reset).
    void RemoveAll() { m_steps.clear(); }

    // "One step back" on the view: 1 when it stepped back or cancelled the
    // command, 0 when there was nothing recorded.
    int StepBack(ICommandStepView& view);

private:
    int PushStep(CommandStepKind kind, int32_t step, const std::string& prompt, int32_t promptId, int32_t flag,
                 const CPoint2D& picked, const CPoint2D& last);

    std::vector<std::unique_ptr<CCommandStep>> m_steps;  // oldest first
    // Set while a step back re-enters a step through the view: that entry is
    // not a new step.
    bool m_reentering = false;
};
