#pragma once
// The value prompts of one CAD view: the point, integer, number and text a
// script asks for, the ON/OFF question of a switch, and the two-point value
// entry (a click at a value step gives the first point, the second click
// types the distance or the direction into the step that asked). Each runs as
// a step of the engine over the interrupted command and keeps its answer here.

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <string>

// What the prompts ask of the engine that runs them.
class ValuePromptPort {
public:
    virtual ~ValuePromptPort() = default;
    virtual int32_t PromptStep() const = 0;
    // Puts the running command aside and asks prompt at step under commandId.
    virtual void AskOverRunningCommand(int32_t commandId, int32_t step, const std::string& prompt) = 0;
    virtual void AskAtStep(int32_t step, const std::string& prompt) = 0;
    // Asks for a second point at step, the rubber band running from first.
    virtual void AskSecondPoint(const CPoint2D& first, int32_t step, const std::string& prompt) = 0;
    virtual void ShowPointPair(const CPoint2D& first, const CPoint2D& second) = 0;
    // The prompt is answered: the interrupted command goes on (with its points
    // when restorePoints), or the view is idle. A point prompt was given its point.
    virtual void EndPrompt(bool restorePoints, bool pointGiven) = 0;
    // The switch is answered: the interrupted command goes on, or the view is
    // idle; the view and its status bar show the switch.
    virtual void EndSwitchPrompt() = 0;
    // The step at returnStep takes value as if typed, the second point given at point.
    virtual void TypeValueAt(int32_t returnStep, const CPoint2D& point, double value) = 0;
    // The entry is refused: message (if any) and the prompt again.
    virtual void RefuseEntry(const std::string& message) = 0;
    // The typed readers of the command line (see CadViewCore).
    virtual int GetIntValue(const std::string& text, int32_t& value) = 0;
    virtual bool GetValue(const std::string& text, double& value, double factor) = 0;
    virtual bool RefuseBeyondRange(double value, const std::string& typed) = 0;
};

class ValuePrompts {
public:
    // The step of the text prompt: its answer is read whole, spaces included.
    static constexpr int32_t kStepText = 180;
    // The step of the two-point value entry's second point.
    static constexpr int32_t kStepPickValue = 274;

    explicit ValuePrompts(ValuePromptPort& engine) : m_engine(engine) {}
    ValuePrompts(const ValuePrompts&) = delete;
    ValuePrompts& operator=(const ValuePrompts&) = delete;

    // --- prompts of scripts (the answer waits in the slot of its kind) ---
    void PromptPoint(const std::string& prompt);
    void PromptInt(const std::string& prompt);
    void PromptIntDefault(const std::string& prompt, int16_t value);
    void PromptLong(const std::string& prompt);
    void PromptLongDefault(const std::string& prompt, int32_t value);
    void PromptDouble(const std::string& prompt);
    void PromptDoubleDefault(const std::string& prompt, double value);
    void PromptText(const std::string& prompt);
    void PromptTextDefault(const std::string& prompt, const std::string& value);
    int16_t PromptedInt() const { return static_cast<int16_t>(m_int); }
    int32_t PromptedLong() const { return m_long; }
    double PromptedDouble() const { return m_double; }
    const std::string& PromptedText() const { return m_text; }

    // Asks ON or OFF for the switch sw (the answer sets it).
    int StartOnOff(int32_t* sw);
    // The two-point value entry from its first point: mode 0 a distance, 1 a
    // direction in degrees, typed into the running step when the second
    // point is given.
    void StartPickValue(int mode, const CPoint2D& first);

    // A typed answer at the running step: false when the step is none of these prompts'.
    bool Answer(const std::string& token);
    // The pointer at the running step: false when the step is none of these prompts'.
    bool Move(const CPoint2D& point);
    bool Click(const CPoint2D& point);

private:
    void Ask(int32_t commandId, int32_t step, const std::string& prompt);

    ValuePromptPort& m_engine;
    int32_t m_int = 0;
    int32_t m_long = 0;
    double m_double = 0.0;
    std::string m_text;
    int32_t* m_switch = nullptr;
    // The two-point value entry: its first point, what it measures and the step that asked.
    CPoint2D m_pickFirst;
    int32_t m_pickMode = 0;
    int32_t m_pickReturnStep = 0;
};
