#include "ui/dialogs/CalculatorLogic.h"

#include <charconv>

void CalculatorLogic::Execute()
{
    double value = 0.0;
    if (!m_evaluator.EvaluateToDouble(m_command, &value)) {
        m_result.clear();
        return;
    }
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 12);
    m_result = ec == std::errc() ? std::string(text, end) : std::string();
}

void CalculatorLogic::CopyResultToCommand()
{
    // Without a result the statement stays, so that it can be mended.
    if (CanPaste())
        m_command = m_result;
}
