#pragma once
// Turns one typed statement into a double: numbers, + - * / % ^, the postfix ! and
// degree sign, parentheses, built-in functions, the constants PI and E, variables
// assigned with = and the answers of earlier statements (ANS). Each owner keeps its
// own evaluator, so variables and answers last as long as that owner.
//
// Text is UTF-8; the degree sign is the character U+00B0.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class CExpressionEvaluator {
public:
    CExpressionEvaluator();
    virtual ~CExpressionEvaluator();

    CExpressionEvaluator(const CExpressionEvaluator&) = delete;
    CExpressionEvaluator& operator=(const CExpressionEvaluator&) = delete;

    // True with the value stored through result. False on an empty text (nothing shown)
    // or on an error, which has then been shown through the reporter as the text, an
    // empty line and the error line. On false, *result is left as it was.
    bool EvaluateToDouble(std::string text, double* result);

    // The value of the statement, or a CVCalcParserException of its family. Tokens left
    // after the expression, and everything after a semicolon, are ignored.
    double Evaluate(const std::string& text);

    // Deeper nesting of parentheses, signs, powers, assignments or function arguments
    // is refused, so that no typed text can exhaust the stack.
    static constexpr int kMaxNestingDepth = 256;

private:
    // Each operator is its own character code; the degree sign is its byte read as signed.
    enum class Token : int32_t {
        Number = 0,
        Name = 1,
        End = 2,
        Factorial = '!',
        Modulo = '%',
        Open = '(',
        Close = ')',
        Times = '*',
        Plus = '+',
        Comma = ',',
        Minus = '-',
        Divide = '/',
        Assign = '=',
        Power = '^',
        Degree = -80,
    };

    class NestingGuard;

    void Reset(const std::string& text);
    void InitFunctionNames();
    void InitConstants();
    void ClearAnswers();

    void NextToken();
    double ParseSum();
    double ParseProduct();
    double ParsePower();
    double ParseModulo();
    double ParsePostfix();
    double ParsePrimary();
    // index: in the function list.
    double ParseFunction(std::size_t index);
    void ExpectArgumentSeparator();
    void ExpectClosingParenthesis();

    double Factorial(double x) const;
    double Arrangements(double n, double p) const;
    double Combinations(double n, double p) const;
    double Power(double a, double b) const;
    double Modulo(double a, double b) const;
    double Answer(double n) const;
    // Refuses a value that is not finite.
    double Checked(double value) const;
    int32_t Position() const;

    std::string m_text;
    Token m_token = Token::End;
    std::string m_name;
    double m_number = 0.0;
    std::size_t m_position = 0;
    bool m_end = false;
    int m_depth = 0;

    double m_pi;
    double m_e;
    std::vector<std::string> m_functionNames;
    std::map<std::string, double> m_variables;
    std::deque<double> m_answers;  // newest first
};
