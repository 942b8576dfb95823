/*
 * Checks the expression evaluator from the outside: a statement goes in as text, and its value,
 * error code and message box text are compared with what is expected. Statements mostly run
 * through one helper that empties the shared test reporter, evaluates, and returns what the
 * evaluator and the reporter hold afterwards. A table covers single statements on fresh
 * evaluators, while separate tests keep one evaluator across several statements to check stored
 * answers, variables and recovery after an error. The last tests throw the exception classes
 * directly, or call the evaluating method that throws instead of showing a box.
 */
#include "core/expr/CExpressionEvaluator.h"
#include "core/expr/ParserExceptions.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// What one statement left behind, seen both from the caller's side (ok, value) and from the user's
// side (code, boxText).
struct Outcome {
    bool ok = false;
    // After a failure this holds the start value -12345 set by Statement, not 0, so a test that
    // compares only the value also notices a statement that failed.
    double value = 0.0;
    int code = 0;         // the id of the box shown, 0 when none
    std::string boxText;  // the whole text of the box
};

// Evaluates one statement and gathers its result together with the box it raised. The evaluator
// comes in by reference, so its variables and answers carry over from one call to the next on the
// same object.
Outcome Statement(CExpressionEvaluator& evaluator, const std::string& text)
{
    // The reporter is shared by the whole process. Without this reset, a box from an earlier
    // statement would be taken for one raised by this statement, and the count checked at the end
    // would be wrong.
    TestReporter().messages.clear();
    Outcome out;
    // A start value that no statement here evaluates to, so a write to the result on the failure
    // path shows up.
    double value = -12345.0;
    out.ok = evaluator.EvaluateToDouble(text, &value);
    out.value = value;
    if (!out.ok) {
        EXPECT_EQ(value, -12345.0) << "a failed statement must leave the result as it was: " << text;
    }
    // Looked at after successes too: a statement that returns a value and still raises a box gets
    // a nonzero code, which the table test rejects.
    if (!TestReporter().messages.empty()) {
        out.code = TestReporter().messages.back().id;
        out.boxText = TestReporter().messages.back().text;
    }
    // One statement may raise one box at most. Since only the last message is copied out, a second
    // one would otherwise go unnoticed.
    EXPECT_LE(TestReporter().messages.size(), 1u);
    return out;
}

// Compares with a relative tolerance for large values and an absolute one below 1. For 170!, about
// 7.26e306, the allowed difference is about 7.26e294, while for an expected 0.0, as in 180° - PI,
// it is 1e-12.
bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// One row of the table. A row with a value expects success and leaves code at 0; a row with
// nullopt expects a failure with the given code.
struct Case {
    // Held as std::string because one row contains a NUL byte: its four bytes are 2, NUL, + and 3,
    // and the expected 2.0 shows that the sum behind the NUL is not computed.
    std::string text;
    std::optional<double> value;  // the result, or the error below
    int code = 0;
    std::string line = {};  // the error line, where the case shows it exactly
};

// Joins n copies of s, and gives an empty string when n is zero or negative. It builds the
// statements that are too long to write out, such as 100000 opening brackets.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Each statement on a fresh evaluator.
const std::vector<Case>& Cases()
{
    // Built once, on the first call. Rows on grouping are chosen so that a wrong order changes the
    // result: 7%2^2 is 7%(2^2) = 3, where grouping to the left would give (7%2)^2 = 1, and 2*3%2
    // is 2*(3%2) = 2 rather than 6%2 = 0. A sign binds tighter than a power or a factorial, so
    // -2^2 is 4 and -3! is refused as the factorial of a negative number.
    static const std::vector<Case> cases = {
        // Statement shape: what follows the expression is ignored.
        {"2+3;4", 5.0},
        {"3(2)", 3.0},
        {"2 3", 2.0},
        {"2 3 + 1", 3.0},
        {" \t12.5\r\n", 12.5},
        {"5.", 5.0},
        {".", 0.0},
        {".25", 0.25},
        {"1e5", 1.0},  // a number has no exponent: 1, then a name that is passed over
        {"   ", std::nullopt, 1004, "Syntax error 1004 : Mathematic expression expected"},
        {";", std::nullopt, 1004, "Syntax error 1004 : Mathematic expression expected"},
        {"2+", std::nullopt, 1004},
        {")", std::nullopt, 1004},
        // Grouping: * and / to the left, ^ and % to the right.
        {"8/4/2", 1.0},
        {"6/2*3", 9.0},
        {"2*3/4", 1.5},
        {"1-2-3", -4.0},
        {"2^3^2", 512.0},
        {"-2^2", 4.0},
        {"2^-1", 0.5},
        {"7%2^2", 3.0},
        {"2^3%2", 2.0},
        {"2*3%2", 2.0},
        {"9%5%3", 1.0},
        {"-7%3", -1.0},
        {"2+3*4^2", 50.0},
        {"(2+3)*4", 20.0},
        {"--3", 3.0},
        {"+-+3", -3.0},
        // Functions, constants and the degree sign (U+00B0 in UTF-8).
        {"SIN(30)", 0.5},
        {"COS(60)", 0.5},
        {"TAN(45)", 1.0},
        {"ATAN(1)", 45.0},
        {"ASIN(1)", 90.0},
        {"ACOS(-1)", 180.0},
        {"DEG(PI)", 180.0},
        {"RAD(180)", 3.141592653589793},
        {"30\xC2\xB0", 0.5235987755982988},
        {"180\xC2\xB0 - PI", 0.0},
        {"ABS(-2.5)", 2.5},
        {"SQRT(16)", 4.0},
        {"LN(E)", 1.0},
        {"LOG(1000)", 3.0},
        {"LOGN(8,2)", 3.0},
        {"EXP(0)", 1.0},
        {"COSH(0)+SINH(0)+TANH(0)", 1.0},
        {"POW(2,10)", 1024.0},
        {"POW(0,0)", 1.0},
        {"0^0", 1.0},
        {"(-2)^3", -8.0},
        {"ACOS(1.5)", std::nullopt, 2006},
        {"ASIN(-1.5)", std::nullopt, 2006},
        {"SQRT(-1)", std::nullopt, 2007},
        {"(-8)^(1/3)", std::nullopt, 2007, "Mathematic error 2007 : Parameter must be positive"},
        // Factorials and counting.
        {"5!", 120.0},
        {"0!", 1.0},
        {"3!!", 720.0},
        {"170!", 7.257415615307999e306},
        {"2.5!", std::nullopt, 2008, "Mathematic error 2008 : Parameter must be an integer"},
        {"-1!", std::nullopt, 2005, "Mathematic error 2005 : A factorial is defined for positive integers"},
        {"-3!", std::nullopt, 2005},
        {"NCP(5,2)", 10.0},
        {"NAP(5,2)", 20.0},
        {"NCP(5,0)", 1.0},
        {"NCP(0,0)", 1.0},
        {"NAP(5,5)", 120.0},
        {"NCP(200,1)", 200.0},
        {"NCP(200,199)", 200.0},
        {"NCP(1000,500)", 2.7028824094543655e299},
        {"NCP(2,5)", std::nullopt, 2004, "Mathematic error 2004 : 'p' must be smaller than 'n'"},
        {"NCP(-1,0)", std::nullopt, 2002, "Mathematic error 2002 : 'n' must be positive"},
        {"NAP(5,-1)", std::nullopt, 2003, "Mathematic error 2003 : 'p' must be positive"},
        {"NCP(5.5,1)", std::nullopt, 2008},
        {"NAP(5,1.5)", std::nullopt, 2008},
        // Argument lists.
        {"NCP(5)", std::nullopt, 4001, "Parameter error 4001 : Too few parameters. ',' expected"},
        {"SIN(1,2)", std::nullopt, 4002, "Parameter error 4002 : Too many parameters. ')' expected"},
        {"SIN(1", std::nullopt, 1003, "Syntax error 1003 : ')' expected"},
        {"(1+2", std::nullopt, 1003},
        {"SUM(1,2,3,4)", std::nullopt, 9001, "Parser error 9001 : Warning: Function not supported yet ('sum')"},
        {"PRODUCT(1,2,3,4)", std::nullopt, 9001, "Parser error 9001 : Warning: Function not supported yet ('product')"},
        {"SUM(1,2)", std::nullopt, 4001},
        // Names.
        {"sin(30)", std::nullopt, 3002, "Function error 3002 : Implicit multiplication not supported"},
        {"SIN 30", std::nullopt, 3003, "Function error 3003 : Illegal use of function name ('SIN')"},
        {"PI = 3", std::nullopt, 5001, "Variable error 5001 : Cannot assign a constant ('PI')"},
        {"E=1", std::nullopt, 5001},
        {"2 = 3", std::nullopt, 5002, "Variable error 5002 : Cannot assign a literal"},
        {"q", std::nullopt, 5003, "Variable error 5003 : Undefined variable 'q'"},
        {"pi", std::nullopt, 5003},
        {"2 + c = 3", 5.0},
        {"a = b = 4", 4.0},
        // Answers of a fresh evaluator.
        {"ANS(1)", std::nullopt, 6001, "Domain error 6001 : The answer requested was not found"},
        {"ANS(0)", std::nullopt, 6002, "Domain error 6002 : The answer requested was not found"},
        {"ANS(1.5)", std::nullopt, 6003, "Domain error 6003 : The answer requested was not found"},
        // Characters and numbers.
        {"1.2.3", std::nullopt, 1002, "Syntax error 1002 : Digit expected"},
        {"2#3", std::nullopt, 1001, "Syntax error 1001 : Unexpected character '#'"},
        {"2\xC3\xA9", std::nullopt, 1001, "Syntax error 1001 : Unexpected character '\xC3\xA9'"},
        {"2\xE2\x82\xAC", std::nullopt, 1001, "Syntax error 1001 : Unexpected character '\xE2\x82\xAC'"},
        {"2\xB0", std::nullopt, 1001},
        {"2\xC2", std::nullopt, 1001},
        {std::string("2\0+3", 4), 2.0},
        // Division by zero.
        {"1/0", std::nullopt, 2001, "Mathematic error 2001 : Division by 0"},
        {"7%0", std::nullopt, 2001},
        {"1/(2-2)", std::nullopt, 2001},
        {"LOGN(8,0)", std::nullopt, 2001},
        {"LOGN(8,-2)", std::nullopt, 2007},
        {"LOGN(-8,2)", std::nullopt, 2007},
        // No result that is not finite, and no statement that runs away.
        {"LN(0)", std::nullopt, 2007},
        {"LOG(0)", std::nullopt, 2007},
        {"LOGN(0,2)", std::nullopt, 2007},
        {"LOGN(8,1)", std::nullopt, 2001},
        {"EXP(1000)", std::nullopt, 2009, "Mathematic error 2009 : Result out of range"},
        {"COSH(1000)", std::nullopt, 2009},
        {"171!", std::nullopt, 2009},
        {"1000000000000!", std::nullopt, 2009},
        {"NAP(171,171)", std::nullopt, 2009},
        {"NCP(100000,50000)", std::nullopt, 2009},
        {"NCP(1000000000000,500000000000)", std::nullopt, 2009},
        {"0^-1", std::nullopt, 2009},
        {"10^400", std::nullopt, 2009},
        {"1e308*10", 1.0},
        {"10^300*10^10", std::nullopt, 2009},
        {"10^300/10^-10", std::nullopt, 2009},
        {"10^308+10^308", std::nullopt, 2009},
        {"1" + std::string(400, '0'), std::nullopt, 2009},
        {"0." + std::string(400, '0') + "1", 0.0},
        {"a = 10^400", std::nullopt, 2009},
        // Nesting.
        {Repeat("(", 200) + "1" + Repeat(")", 200), 1.0},
        {Repeat("(", 300) + "1" + Repeat(")", 300), std::nullopt, 1005, "Syntax error 1005 : Expression too complex"},
        {Repeat("(", 100000), std::nullopt, 1005},
        {Repeat("-", 100000) + "1", std::nullopt, 1005},
        {Repeat("2^", 100000) + "1", std::nullopt, 1005},
        {Repeat("2%", 100000) + "1", std::nullopt, 1005},
        {Repeat("a=", 100000) + "1", std::nullopt, 1005},
        {Repeat("ABS(", 100000), std::nullopt, 1005},
        {Repeat("1+", 100000) + "1", 100001.0},
        {Repeat("2/", 100000) + "1", 0.0},  // grouped to the left: halves until it underflows
    };
    // Returning a reference is fine because the table is static and outlives the call.
    return cases;
}

}  // namespace

TEST(ExpressionEvaluator, StatementsGiveTheirValueOrTheirError)
{
    for (const Case& c : Cases()) {
        // Some rows are 100000 characters or longer, so the trace shows only the first 60.
        const std::string shown = c.text.size() > 60 ? c.text.substr(0, 60) + "..." : c.text;
        SCOPED_TRACE(shown);
        // Made anew inside the loop because rows depend on an empty state: ANS(1) must fail with
        // 6001 although earlier rows succeeded, and q must be undefined whatever other rows
        // assigned.
        CExpressionEvaluator evaluator;
        const Outcome out = Statement(evaluator, c.text);
        if (c.value) {
            // A failed ASSERT leaves the whole test, so the rows after it are not run; the EXPECT
            // checks let the loop go on.
            ASSERT_TRUE(out.ok) << out.boxText;
            EXPECT_TRUE(Near(out.value, *c.value)) << out.value << " != " << *c.value;
            EXPECT_EQ(out.code, 0);
            EXPECT_TRUE(out.boxText.empty());
        } else {
            ASSERT_FALSE(out.ok);
            EXPECT_EQ(out.code, c.code) << out.boxText;
            // The box starts with the statement as typed and a blank line; the error line follows.
            const std::string prefix = c.text + "\n\n";
            // Must hold before the text is cut below, since substr throws when the box is shorter
            // than the prefix.
            ASSERT_EQ(out.boxText.compare(0, prefix.size(), prefix), 0);
            const std::string line = out.boxText.substr(prefix.size());
            // The number printed in the line must match the id of the box. The blank before it and
            // the colon after it keep it from matching inside a longer number.
            EXPECT_NE(line.find(" " + std::to_string(c.code) + " : "), std::string::npos) << line;
            // Rows without a line are held to their code alone.
            if (!c.line.empty()) {
                EXPECT_EQ(line, c.line);
            }
        }
    }
}

// Stands apart from the table because an error row there needs a box. Text of blanks only does
// raise one, with code 1004; a text of no characters fails without any.
TEST(ExpressionEvaluator, EmptyTextFailsSilently)
{
    CExpressionEvaluator evaluator;
    const Outcome out = Statement(evaluator, "");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.code, 0);
    EXPECT_TRUE(TestReporter().messages.empty());
}

// Compares the whole box in one piece, statement and blank line included.
TEST(ExpressionEvaluator, DivisionByZeroBoxIsExact)
{
    CExpressionEvaluator evaluator;
    const Outcome out = Statement(evaluator, "1/0");
    EXPECT_EQ(out.boxText, "1/0\n\nMathematic error 2001 : Division by 0");
}

// Follows the list of answers through several statements. After 7 and 8 it reads 8, 7 from the
// newest; ANS(2) gives 7 and is itself stored, so it then reads 7, 8, 7. The order of these lines
// therefore matters: an added successful statement shifts the numbers after it.
TEST(ExpressionEvaluator, AnswersAreNewestFirstAndOnlyForSuccess)
{
    CExpressionEvaluator evaluator;
    EXPECT_EQ(Statement(evaluator, "7").value, 7.0);
    EXPECT_EQ(Statement(evaluator, "8").value, 8.0);
    EXPECT_EQ(Statement(evaluator, "ANS(2)").value, 7.0);
    // The answer of ANS(2) went in front.
    EXPECT_EQ(Statement(evaluator, "ANS(1)").value, 7.0);
    // Four answers exist here, 7, 7, 8, 7 from the newest, so this reaches the very first
    // statement.
    EXPECT_EQ(Statement(evaluator, "ANS(4)").value, 7.0);
    // The previous line made it five answers, so the sixth is just past the end.
    EXPECT_EQ(Statement(evaluator, "ANS(6)").code, 6001);
    // A failed statement adds no answer.
    EXPECT_EQ(Statement(evaluator, "1/0").code, 2001);
    // Gives 7*2 only if neither of the two failures before it was stored.
    EXPECT_EQ(Statement(evaluator, "ANS(1)*2").value, 14.0);
}

// Variables stay in the evaluator between statements, and a and A are different names.
TEST(ExpressionEvaluator, VariablesLastAndAreCaseSensitive)
{
    CExpressionEvaluator evaluator;
    EXPECT_EQ(Statement(evaluator, "a = 4").value, 4.0);
    EXPECT_EQ(Statement(evaluator, "a*2").value, 8.0);
    EXPECT_EQ(Statement(evaluator, "A*2").code, 5003);
    // Assignment groups to the right: c gets 3 first, then b gets the value of that assignment, so
    // b + c is 6 below.
    EXPECT_EQ(Statement(evaluator, "b = c = 3").value, 3.0);
    EXPECT_EQ(Statement(evaluator, "b + c").value, 6.0);
    // The right side is read with the old value 4 before 5 is stored.
    EXPECT_EQ(Statement(evaluator, "a = a + 1").value, 5.0);
    EXPECT_EQ(Statement(evaluator, "PI").value, 3.141592653589793);
    EXPECT_EQ(Statement(evaluator, "E").value, 2.718281828459045);
}

// A failure does not undo what the statement had already done: the bracketed assignment is
// complete before the unknown name is met.
TEST(ExpressionEvaluator, FailedStatementKeepsItsCompletedAssignments)
{
    CExpressionEvaluator evaluator;
    EXPECT_EQ(Statement(evaluator, "(a = 2) + zz").code, 5003);
    EXPECT_EQ(Statement(evaluator, "a").value, 2.0);
    // Only the statement that read a has been stored, so a second answer would have to come from
    // the failed one.
    EXPECT_EQ(Statement(evaluator, "ANS(2)").code, 6001);
    // An assignment whose value is refused stores nothing.
    EXPECT_EQ(Statement(evaluator, "a = EXP(1000)").code, 2009);
    // Still 2: the overflow in EXP(1000) came before the store.
    EXPECT_EQ(Statement(evaluator, "a").value, 2.0);
}

// A variable and an answer made in one evaluator must not be visible in another that is alive at
// the same time.
TEST(ExpressionEvaluator, EvaluatorsShareNothing)
{
    CExpressionEvaluator first;
    CExpressionEvaluator second;
    EXPECT_TRUE(Statement(first, "x = 1").ok);
    EXPECT_EQ(Statement(second, "x").code, 5003);
    EXPECT_EQ(Statement(second, "ANS(1)").code, 6001);
}

// Tests both sides of the limit: exactly kMaxNestingDepth brackets pass, and one more pair gives
// 1005. The last statement shows that depth counted in the refused one does not weigh on the next.
TEST(ExpressionEvaluator, NestingLimitLeavesTheEvaluatorUsable)
{
    CExpressionEvaluator evaluator;
    const std::string deep =
        Repeat("(", CExpressionEvaluator::kMaxNestingDepth) + "1" + Repeat(")", CExpressionEvaluator::kMaxNestingDepth);
    EXPECT_TRUE(Statement(evaluator, deep).ok);
    EXPECT_EQ(Statement(evaluator, "(" + deep + ")").code, 1005);
    EXPECT_EQ(Statement(evaluator, "2*3").value, 6.0);
}

// Checks the class tree of the exceptions. The division error must pass by the handler of the
// syntax family and reach that of its own family, with code, message and position intact.
TEST(EvaluatorExceptions, FamiliesCatchTheirLeaves)
{
    bool caughtAsMathematic = false;
    try {
        try {
            throw CDivisionByZeroException(3);
        } catch (const CSyntaxException&) {
            FAIL() << "a division by zero is no syntax error";
        }
    } catch (const CMathematicException& e) {
        caughtAsMathematic = true;
        EXPECT_EQ(e.GetCode(), 2001);
        EXPECT_EQ(e.GetMessage(), "Division by 0");
        EXPECT_EQ(e.GetPosition(), 3);
    }
    // Shows that the outer handler really ran, as its checks would otherwise be skipped in
    // silence.
    EXPECT_TRUE(caughtAsMathematic);

    try {
        throw CUndefinedVariableException("q", 1);
    } catch (const CVCalcParserException& e) {
        EXPECT_EQ(e.GetCode(), 5003);
        // Works because the exception is caught by reference: the object keeps its real type, so
        // the family between the root and the thrown class can still be found.
        EXPECT_NE(dynamic_cast<const CVariableException*>(&e), nullptr);
    }
}

// Each message puts the given text between quotes unchanged, as the lower-case sum shows.
TEST(EvaluatorExceptions, MessagesQuoteTheirCharacterOrName)
{
    EXPECT_EQ(CUnexpectedCharacterException("#", 0).GetMessage(), "Unexpected character '#'");
    EXPECT_EQ(CUndefinedVariableException("q", 0).GetMessage(), "Undefined variable 'q'");
    EXPECT_EQ(CIllegalUseOfFonctionNameException("SIN", 0).GetMessage(), "Illegal use of function name ('SIN')");
    EXPECT_EQ(CUnknownFunctionCalledException("FOO", 0).GetMessage(), "Unknown function called ('FOO')");
    EXPECT_EQ(CConstantAssignationException("E", 0).GetMessage(), "Cannot assign a constant ('E')");
    EXPECT_EQ(CFunctionNotSupportedException("sum", 0).GetMessage(), "Warning: Function not supported yet ('sum')");
    // Copying into the base type cuts off the derived part, so code and position must be kept in
    // the base to survive.
    const CVCalcParserException copy = CExpressionTooComplexException(7);
    EXPECT_EQ(copy.GetCode(), 1005);
    EXPECT_EQ(copy.GetPosition(), 7);
}

// Calls Evaluate directly, since it lets the exception out where its position can be read. In
// 1+2#3 the # is at index 3, counted from 0; it has been read when the error is raised, so the
// position is 4.
TEST(EvaluatorExceptions, PositionIsTheNextUnreadCharacter)
{
    CExpressionEvaluator evaluator;
    try {
        evaluator.Evaluate("1+2#3");
        // Reached only when nothing was thrown, so a statement that is wrongly accepted fails the
        // test.
        FAIL();
    } catch (const CSyntaxException& e) {
        EXPECT_EQ(e.GetCode(), 1001);
        EXPECT_EQ(e.GetPosition(), 4);
    }
}
