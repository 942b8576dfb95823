#pragma once
// What the calculator dialog does, without the window: one evaluator for as long as
// the dialog is open, the statement typed and the result shown.

#include "core/expr/CExpressionEvaluator.h"

#include <string>

class CalculatorLogic {
public:
    // Evaluates the command text. The result text is the value with twelve decimals,
    // or empty when the statement failed (its message has been shown) or was empty,
    // so that a stale or meaningless number is never offered for pasting.
    void Execute();
    // The command text becomes the result text, when there is one.
    void CopyResultToCommand();
    // Whether there is a result to paste into the command line.
    bool CanPaste() const { return !m_result.empty(); }

    std::string& Command() { return m_command; }
    const std::string& Command() const { return m_command; }
    const std::string& Result() const { return m_result; }

private:
    std::string m_command;
    std::string m_result;
    CExpressionEvaluator m_evaluator;
};
