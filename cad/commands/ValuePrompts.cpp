/*
 * Runs value questions as numbered steps of the engine and collects their answers. A Prompt call
 * fills the slot with its default, if it has one, and has the engine ask; the answer then comes
 * back through Answer or Click, which look at the engine's current step to know what was asked. An
 * accepted answer is stored before EndPrompt, so the slot is ready when the interrupted command
 * goes on. The two-point entry also remembers the step that asked, because its result is typed
 * back into that step.
 */
#include "cad/commands/ValuePrompts.h"

#include "cad/commands/TypedValues.h"
#include "core/geometry/GeometryTolerances.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;

// Answer and Click tell the prompts apart by these numbers alone, so each must differ from the
// others and from kStepText and kStepPickValue.
constexpr int32_t kStepPoint = 176;
constexpr int32_t kStepInt = 177;
constexpr int32_t kStepLong = 178;
constexpr int32_t kStepDouble = 179;
constexpr int32_t kStepOnOff = 204;

// The command ids the prompts run under.
constexpr int32_t kCmdPoint = 33;
constexpr int32_t kCmdInt = 34;
constexpr int32_t kCmdLong = 35;
constexpr int32_t kCmdDouble = 36;
constexpr int32_t kCmdText = 37;

}  // namespace

void ValuePrompts::Ask(int32_t commandId, int32_t step, const std::string& prompt)
{
    m_engine.AskOverRunningCommand(commandId, step, prompt);
}

void ValuePrompts::PromptPoint(const std::string& prompt)
{
    Ask(kCmdPoint, kStepPoint, prompt);
}

void ValuePrompts::PromptInt(const std::string& prompt)
{
    Ask(kCmdInt, kStepInt, prompt);
}

void ValuePrompts::PromptIntDefault(const std::string& prompt, int16_t value)
{
    // Stored before asking: an empty answer leaves the slot alone, and that is how the default
    // gets accepted.
    m_int = value;
    Ask(kCmdInt, kStepInt, FormatText("%s <%i>: ", {MessageArg{prompt}, MessageArg{static_cast<long long>(value)}}));
}

void ValuePrompts::PromptLong(const std::string& prompt)
{
    Ask(kCmdLong, kStepLong, prompt);
}

void ValuePrompts::PromptLongDefault(const std::string& prompt, int32_t value)
{
    m_long = value;
    Ask(kCmdLong, kStepLong, FormatText("%s <%li>: ", {MessageArg{prompt}, MessageArg{static_cast<long long>(value)}}));
}

void ValuePrompts::PromptDouble(const std::string& prompt)
{
    Ask(kCmdDouble, kStepDouble, prompt);
}

void ValuePrompts::PromptDoubleDefault(const std::string& prompt, double value)
{
    m_double = value;
    Ask(kCmdDouble, kStepDouble, FormatText("%s <%lf>: ", {MessageArg{prompt}, MessageArg{value}}));
}

void ValuePrompts::PromptText(const std::string& prompt)
{
    Ask(kCmdText, kStepText, prompt);
}

void ValuePrompts::PromptTextDefault(const std::string& prompt, const std::string& value)
{
    m_text = value;
    Ask(kCmdText, kStepText, FormatText("%s <%s>: ", {MessageArg{prompt}, MessageArg{value}}));
}

int ValuePrompts::StartOnOff(int32_t* sw)
{
    // The pointer is kept until the answer arrives, so the switch must live that long. With null
    // the prompt shows OFF and the answer changes nothing.
    m_switch = sw;
    const bool on = sw && *sw == 1;
    m_engine.AskAtStep(kStepOnOff,
                       FormatText("Specify on/off grid mode [ON/OFF] <%s>: ", {MessageArg{on ? "ON" : "OFF"}}));
    return 1;
}

void ValuePrompts::StartPickValue(int mode, const CPoint2D& first)
{
    m_pickFirst = first;
    // Must be read before AskSecondPoint, which moves the engine on to kStepPickValue.
    m_pickReturnStep = m_engine.PromptStep();
    m_pickMode = mode;
    m_engine.AskSecondPoint(first, kStepPickValue, "Specify second point: ");
}

bool ValuePrompts::Answer(const std::string& token)
{
    switch (m_engine.PromptStep()) {
    case kStepInt: {
        int32_t v = m_int;
        const int r = m_engine.GetIntValue(token, v);
        // The reader accepts 32 bits, but PromptedInt returns 16. An entry of 40000 reads well,
        // exceeds 32767 and is refused, with m_int unchanged.
        if (r > 0 && (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())) {
            m_engine.RefuseEntry("Value out of range: " + token);
            return true;
        }
        if (r < 0) {
            // The message is empty because the reader has already shown its own.
            m_engine.RefuseEntry(std::string());
            return true;
        }
        if (r > 0)
            m_int = v;
        m_engine.EndPrompt(true, false);
        return true;
    }
    case kStepLong: {
        int32_t v = m_long;
        const int r = m_engine.GetIntValue(token, v);
        if (r < 0) {
            m_engine.RefuseEntry(std::string());
            return true;
        }
        if (r > 0)
            m_long = v;
        m_engine.EndPrompt(true, false);
        return true;
    }
    case kStepDouble: {
        double v = m_double;
        if (!token.empty() && m_engine.GetValue(token, v, 1.0)) {
            if (m_engine.RefuseBeyondRange(v, token)) {
                m_engine.RefuseEntry(std::string());
                return true;
            }
            m_double = v;
        }
        m_engine.EndPrompt(true, false);
        return true;
    }
    case kStepText:
        // An empty answer keeps the default, while one of blanks only is trimmed and stores an
        // empty text.
        if (!token.empty())
            m_text = TrimBlanks(token);
        m_engine.EndPrompt(true, false);
        return true;
    case kStepOnOff:
        if (m_switch && token == "ON")
            *m_switch = 1;
        else if (m_switch && token == "OFF")
            *m_switch = 0;
        m_engine.EndSwitchPrompt();
        return true;
    // Typed text at the point step or at the second-point step is not taken here.
    default: return false;
    }
}

bool ValuePrompts::Move(const CPoint2D& point)
{
    if (m_engine.PromptStep() != kStepPickValue)
        return false;
    m_engine.ShowPointPair(m_pickFirst, point);
    return true;
}

bool ValuePrompts::Click(const CPoint2D& point)
{
    switch (m_engine.PromptStep()) {
    case kStepPoint: m_engine.EndPrompt(false, true); return true;
    case kStepPickValue: {
        // The value as if typed at the step that asked for it.
        const double dx = point.x - m_pickFirst.x, dy = point.y - m_pickFirst.y;
        double value = std::hypot(dx, dy);
        // From (0,0) to (3,4) the distance is 5 and, in mode 1, the direction is about 53.13
        // degrees. Directions run from -180 to 180; points closer than the length tolerance give
        // 0.
        if (m_pickMode == 1)
            value = value < geometry_tol::kLength ? 0.0 : std::atan2(dy, dx) * kRadiansToDegrees;
        m_engine.TypeValueAt(m_pickReturnStep, point, value);
        return true;
    }
    default: return false;
    }
}
