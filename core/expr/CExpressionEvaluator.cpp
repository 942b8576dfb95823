/*
 * Evaluates a statement while reading it: no syntax tree is built, and each parse method returns
 * the number for the stretch of text it consumed. Control descends from sums through products,
 * powers, modulo and postfix marks to a single operand, then climbs back with m_token holding the
 * first token the level did not use. An operand starts by fetching its own token, so no method
 * reads past an operator before asking for its right side. A refused statement leaves by
 * exception, which EvaluateToDouble turns into a message. Reset clears the reading state for each
 * statement, while variables and answers survive it.
 */
#include "core/expr/CExpressionEvaluator.h"

#include "core/expr/ParserExceptions.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <system_error>

namespace {

// The double nearest to 1/180: degrees become radians as x * pi * kOneOver180.
constexpr double kOneOver180 = 0.005555555555555556;
// A negative base takes only exponents this close to a whole number.
constexpr double kWholeExponentTolerance = 1e-7;

// The order of this table is the order of the function list.
enum class Function {
    Abs,
    Acos,
    Ans,
    Asin,
    Atan,
    Cos,
    Cosh,
    Deg,
    Exp,
    Ln,
    Log,
    Logn,
    Nap,
    Ncp,
    Product,
    Pow,
    Rad,
    Sin,
    Sinh,
    Sqrt,
    Sum,
    Tan,
    Tanh,
    Count
};

// ParseFunction casts an index in this list straight to Function, so a name and its enumerator
// must hold the same place: SQRT is index 19 in both.
constexpr const char* kFunctionNames[] = {"ABS", "ACOS", "ANS",  "ASIN", "ATAN", "COS", "COSH",    "DEG",
                                          "EXP", "LN",   "LOG",  "LOGN", "NAP",  "NCP", "PRODUCT", "POW",
                                          "RAD", "SIN",  "SINH", "SQRT", "SUM",  "TAN", "TANH"};
// Catches a name or enumerator added on one side only. It compares counts, so two swapped entries
// would still compile and call each other's code.
static_assert(std::size(kFunctionNames) == static_cast<std::size_t>(Function::Count));

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Doubles from 2^53 upwards have no fraction bits left, so they all count as whole.
bool IsWhole(double x)
{
    return x == std::floor(x);
}

// Bytes of the UTF-8 character that begins with lead: 1 for ASCII and for bytes that
// cannot begin a character.
std::size_t Utf8Length(unsigned char lead)
{
    // The ranges leave out bytes that UTF-8 does not use as a lead: 0xC0, 0xC1 and 0xF5 upwards
    // fall through to 1, as do continuation bytes.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

}  // namespace

// Counts one level of nesting for as long as it lives.
class CExpressionEvaluator::NestingGuard {
public:
    explicit NestingGuard(CExpressionEvaluator& evaluator) : m_evaluator(evaluator)
    {
        // The test comes before the increment because a constructor that throws gets no destructor
        // call; the count stays balanced. With a limit of 256, the 257th open level is the one
        // refused.
        if (m_evaluator.m_depth >= kMaxNestingDepth)
            throw CExpressionTooComplexException(m_evaluator.Position());
        ++m_evaluator.m_depth;
    }
    // Also runs while an exception unwinds, so each level gives back exactly what it took.
    ~NestingGuard() { --m_evaluator.m_depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    CExpressionEvaluator& m_evaluator;
};

CExpressionEvaluator::CExpressionEvaluator() : m_pi(std::numbers::pi), m_e(std::numbers::e)
{
    // The initializer list has already set m_pi and m_e, which InitConstants copies into the
    // variable map.
    Reset(std::string());
    InitFunctionNames();
    InitConstants();
    ClearAnswers();
}

CExpressionEvaluator::~CExpressionEvaluator()
{
    Reset(std::string());
}

void CExpressionEvaluator::InitFunctionNames()
{
    m_functionNames.assign(std::begin(kFunctionNames), std::end(kFunctionNames));
}

void CExpressionEvaluator::InitConstants()
{
    // The constants live in the same map as user variables, so a lookup needs no special case.
    // What keeps them constant is the name test in ParsePrimary before an assignment.
    m_variables["E"] = m_e;
    m_variables["PI"] = m_pi;
}

void CExpressionEvaluator::ClearAnswers()
{
    m_answers.clear();
}

void CExpressionEvaluator::Reset(const std::string& text)
{
    // Keeps its own copy of the text, so the offsets in m_position stay valid for the whole parse.
    // Variables, answers and function names are deliberately not touched here.
    m_text = text;
    m_token = Token::End;
    m_name.clear();
    m_number = 0.0;
    m_position = 0;
    m_end = false;
    m_depth = 0;
}

int32_t CExpressionEvaluator::Position() const
{
    // Clamps instead of wrapping to a negative number when the text is longer than an int32_t can
    // index. The value lies just past the last token read, not at its start.
    return static_cast<int32_t>(std::min<std::size_t>(m_position, std::numeric_limits<int32_t>::max()));
}

double CExpressionEvaluator::Checked(double value) const
{
    // Refuses both infinity and NaN. Because literals, operator results and function results pass
    // through here, the values stored as variables and answers are finite.
    if (!std::isfinite(value))
        throw CResultOutOfRangeException(Position());
    return value;
}

bool CExpressionEvaluator::EvaluateToDouble(std::string text, double* result)
{
    if (text.empty())
        return false;
    int code = 0;
    std::string line;
    // Fills code and line together through the captured references, so that each handler below
    // supplies only the wording of its family.
    const auto format = [&](const char* pattern, const CVCalcParserException& e) {
        code = e.GetCode();
        line = FormatText(pattern, {static_cast<long long>(e.GetCode()), e.GetMessage()});
    };
    try {
        const double value = Evaluate(text);
        // Written only after Evaluate has returned, which is what keeps *result unchanged on
        // failure. With a null result the statement still runs, and its assignments and answer are
        // kept.
        if (result != nullptr)
            *result = value;
        return true;
    } catch (const CSyntaxException& e) {
        format("Syntax error %d : %s", e);
    } catch (const CMathematicException& e) {
        format("Mathematic error %d : %s", e);
    } catch (const CFunctionException& e) {
        format("Function error %d : %s", e);
    } catch (const CParameterException& e) {
        format("Parameter error %d : %s", e);
    } catch (const CVariableException& e) {
        format("Variable error %d : %s", e);
    } catch (const CDomainException& e) {
        format("Domain error %d : %s", e);
    } catch (const CParserException& e) {
        // The families are siblings, so the order of these handlers does not matter among
        // themselves; only the catch-all has to come last.
        format("Parser error %d : %s", e);
    } catch (...) {
        // Reached by exceptions from outside the parser families, such as a failed allocation. The
        // code passed to the reporter then stays 0.
        line = "Unknown parser internal error";
    }
    GetReporter().ShowMessage(code, text + "\n\n" + line, MessageType::Error);
    return false;
}

double CExpressionEvaluator::Evaluate(const std::string& text)
{
    Reset(text);
    const double value = ParseSum();
    // Stored after parsing, so ANS(1) inside a statement means the previous statement's value, not
    // its own. A statement that throws adds no answer, but assignments it had already completed
    // remain.
    m_answers.push_front(value);
    return value;
}

void CExpressionEvaluator::NextToken()
{
    const std::size_t size = m_text.size();
    // m_end can be set while the last real token is still being handed out; it is the following
    // call that reports End. From then on each call reports End again.
    if (size == 0 || m_end) {
        m_token = Token::End;
        return;
    }
    while (m_position < size && IsBlank(static_cast<unsigned char>(m_text[m_position])))
        ++m_position;
    if (m_position >= size) {
        m_end = true;
        m_token = Token::End;
        return;
    }
    const std::size_t start = m_position;
    const auto c = static_cast<unsigned char>(m_text[m_position++]);
    if (m_position >= size)
        m_end = true;

    switch (c) {
    case '\0':
    case ';':
        // The statement ends here; what follows is never read.
        m_end = true;
        m_token = Token::End;
        return;
    case '!':
    case '%':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
    case '=':
    // The enumerators for these characters equal their character codes, so the cast is enough. A
    // new operator needs both a case here and an enumerator with that value.
    case '^': m_token = static_cast<Token>(c); return;
    default: break;
    }

    // The degree sign is two bytes in UTF-8, 0xC2 0xB0. The second byte is tested before it is
    // consumed, so another character starting with 0xC2 still reaches the error at the end intact.
    if (c == 0xC2 && m_position < size && static_cast<unsigned char>(m_text[m_position]) == 0xB0) {
        if (++m_position >= size)
            m_end = true;
        m_token = Token::Degree;
        return;
    }

    if (c == '.' || IsDigit(c)) {
        // Remembers whether a full stop has been seen: .5 and 5. are accepted, while 1.5.2 throws
        // at its second full stop. There is no exponent notation, so 1e5 reads as the number 1
        // followed by the name e5.
        bool dot = c == '.';
        while (!m_end) {
            const auto next = static_cast<unsigned char>(m_text[m_position]);
            if (next == '.') {
                if (dot) {
                    ++m_position;
                    m_token = Token::End;
                    throw CDigitExpectedException(Position());
                }
                dot = true;
            } else if (!IsDigit(next)) {
                break;
            }
            if (++m_position >= size)
                m_end = true;
        }
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_position;
        double value = 0.0;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        // A non-zero digit before the full stop means the number is too large: a 1 followed by 400
        // zeros throws. With only zeros there, the number is too small instead, and 0. followed by
        // 400 zeros and a 1 becomes 0.
        if (ec == std::errc::result_out_of_range) {
            // Too large for a double, or so small that it rounds to nothing.
            if (std::any_of(first, std::find(first, last, '.'), [](char d) { return d != '0'; }))
                throw CResultOutOfRangeException(Position());
            value = 0.0;
        } else if (ec != std::errc()) {
            value = 0.0;  // a lone full stop
        }
        m_number = value;
        m_token = Token::Number;
        return;
    }

    if (IsNameStart(c)) {
        // Digits may follow the first letter, so PI2 is one name and not PI followed by 2.
        while (!m_end) {
            const auto next = static_cast<unsigned char>(m_text[m_position]);
            if (!IsNameStart(next) && !IsDigit(next))
                break;
            if (++m_position >= size)
                m_end = true;
        }
        m_name.assign(m_text, start, m_position - start);
        m_token = Token::Name;
        return;
    }

    // Quote the whole character, not just its first byte.
    std::size_t length = 1;
    const std::size_t wanted = Utf8Length(c);
    // Takes only real continuation bytes (binary 10xxxxxx), so a character cut short by the end of
    // the text or by another character is quoted as far as it goes.
    while (length < wanted && start + length < size &&
           (static_cast<unsigned char>(m_text[start + length]) & 0xC0) == 0x80)
        ++length;
    m_position = start + length;
    if (m_position >= size)
        m_end = true;
    m_token = Token::End;
    throw CUnexpectedCharacterException(m_text.substr(start, length), Position());
}

double CExpressionEvaluator::ParseSum()
{
    // On return m_token is the token that ended the product. Sums group to the left: 10-4-3 is 6-3
    // = 3.
    double left = ParseProduct();
    for (;;) {
        switch (m_token) {
        case Token::Plus: left = Checked(left + ParseProduct()); break;
        case Token::Minus: left = Checked(left - ParseProduct()); break;
        // An assignment to a bare name is consumed in ParsePrimary, so an = seen here follows
        // something else, as in 2=3 or A+1=2.
        case Token::Assign: throw CLiteralAssignationException(Position());
        default: return left;
        }
    }
}

double CExpressionEvaluator::ParseProduct()
{
    // Groups to the left, as written arithmetic does: 8/4/2 is (8/4)/2.
    double left = ParsePower();
    for (;;) {
        if (m_token == Token::Times) {
            const double right = ParsePower();
            left = Checked(right * left);
        } else if (m_token == Token::Divide) {
            const double right = ParsePower();
            // Also true for -0.0. The right operand has been read completely by now, so the
            // reported position lies after it.
            if (right == 0.0)
                throw CDivisionByZeroException(Position());
            left = Checked(left / right);
        } else {
            return left;
        }
    }
}

double CExpressionEvaluator::ParsePower()
{
    double left = ParseModulo();
    while (m_token == Token::Power) {
        NestingGuard guard(*this);
        // Calling itself for the right side groups powers to the right: 2^3^2 is 2^9 = 512, not
        // 8^2 = 64. The sign belongs to the operand, so -2^2 is (-2)^2 = 4.
        const double right = ParsePower();
        left = Power(left, right);
    }
    return left;
}

double CExpressionEvaluator::ParseModulo()
{
    double left = ParsePostfix();
    while (m_token == Token::Modulo) {
        NestingGuard guard(*this);
        // The right side is a whole power expression, so % also groups to the right: 17%10%4 is
        // 17%2 = 1. On the left it binds tighter than ^, so 2^7%4 is 2^3 = 8, whereas 7%2^3 is 7%8
        // = 7.
        const double right = ParsePower();
        left = Modulo(left, right);
    }
    return left;
}

double CExpressionEvaluator::ParsePostfix()
{
    double left = ParsePrimary();
    for (;;) {
        switch (m_token) {
        // ParsePrimary returns a literal with m_token still on it, so this case is also what moves
        // past the operand's own number. Without it, no operator after a literal would be seen.
        case Token::Number:
            // A number right after an operand is passed over.
            NextToken();
            break;
        case Token::Degree:
            NextToken();
            left = Checked(left * m_pi * kOneOver180);
            break;
        case Token::Factorial:
            NextToken();
            // The sign has already been applied to the operand, so -3! asks for the factorial of
            // -3 and is refused. Marks repeat from left to right: 3!! is 6! = 720.
            left = Factorial(left);
            break;
        default: return left;
        }
    }
}

double CExpressionEvaluator::ParsePrimary()
{
    NextToken();
    switch (m_token) {
    case Token::Number: return Checked(m_number);
    case Token::Name: break;
    case Token::Open: {
        NestingGuard guard(*this);
        const double value = ParseSum();
        if (m_token != Token::Close)
            throw CClosingParenthesisExpectedException(Position());
        // Moves past the parenthesis so that the caller finds the next operator in m_token, as
        // after a name or a function call.
        NextToken();
        return value;
    }
    case Token::Plus: {
        NestingGuard guard(*this);
        return ParsePrimary();
    }
    case Token::Minus: {
        NestingGuard guard(*this);
        return -ParsePrimary();
    }
    default: throw CMathematicExpressionExpectedException(Position());
    }

    // A copy is needed because m_name is overwritten by the next name read: in A=B it holds B by
    // the time A is stored.
    const std::string name = m_name;
    // The match is case-sensitive. Function names are tested before variables, so SIN=3 ends in
    // ParseFunction as an illegal use of the name and can never create a variable.
    const auto function = std::find(m_functionNames.begin(), m_functionNames.end(), name);
    if (function != m_functionNames.end())
        return ParseFunction(static_cast<std::size_t>(function - m_functionNames.begin()));

    NextToken();
    if (m_token == Token::Open)
        throw CImplicitMultiplicationException(Position());
    if (m_token == Token::Assign) {
        if (name == "PI" || name == "E")
            throw CConstantAssignationException(name, Position());
        NestingGuard guard(*this);
        const double value = ParseSum();
        // Stored once the right side has succeeded, so A=1/0 leaves an old A alone. The assignment
        // is itself an operand: A=B=3 sets both, and 2+A=3+4 stores 7 and yields 9.
        m_variables[name] = value;
        return value;
    }
    const auto it = m_variables.find(name);
    if (it == m_variables.end())
        throw CUndefinedVariableException(name, Position());
    return it->second;
}

void CExpressionEvaluator::ExpectArgumentSeparator()
{
    if (m_token != Token::Comma)
        throw CTooFewParametersException(Position());
}

void CExpressionEvaluator::ExpectClosingParenthesis()
{
    if (m_token == Token::Close) {
        NextToken();
        return;
    }
    // A comma here means one argument too many, as in ABS(1,2); anything else, including the end
    // of the text, is a missing parenthesis.
    if (m_token == Token::Comma)
        throw CTooManyParametersException(Position());
    throw CClosingParenthesisExpectedException(Position());
}

double CExpressionEvaluator::ParseFunction(std::size_t index)
{
    const std::string& name = m_functionNames[index];
    NextToken();
    if (m_token != Token::Open)
        throw CIllegalUseOfFonctionNameException(name, Position());
    // Counts the function's argument list as one level until the method returns, which covers all
    // its arguments.
    NestingGuard guard(*this);

    const auto function = static_cast<Function>(index);
    // Sines, cosines and tangents take degrees and their inverses return degrees, so SIN(90) is 1
    // and ASIN(1) is 90. The hyperbolic functions use their argument as it is.
    const double toRadians = m_pi * kOneOver180;
    const auto toDegrees = [this](double radians) { return radians * 180.0 / m_pi; };

    double value = 0.0;
    switch (function) {
    case Function::Abs: value = std::fabs(ParseSum()); break;
    case Function::Acos:
    case Function::Asin: {
        const double x = ParseSum();
        if (x < -1.0 || x > 1.0)
            throw CParameterOutOfRangeException(Position());
        value = toDegrees(function == Function::Acos ? std::acos(x) : std::asin(x));
        break;
    }
    case Function::Ans: value = Answer(ParseSum()); break;
    case Function::Atan: value = toDegrees(std::atan(ParseSum())); break;
    case Function::Cos: value = std::cos(ParseSum() * toRadians); break;
    case Function::Cosh: value = std::cosh(ParseSum()); break;
    case Function::Deg: value = toDegrees(ParseSum()); break;
    case Function::Exp: value = std::exp(ParseSum()); break;
    case Function::Ln:
    case Function::Log: {
        const double x = ParseSum();
        // A logarithm of 0 has no finite value.
        if (x <= 0.0)
            throw CMathParameterMustBePositiveException(Position());
        value = function == Function::Ln ? std::log(x) : std::log10(x);
        break;
    }
    case Function::Logn: {
        const double x = ParseSum();
        ExpectArgumentSeparator();
        const double n = ParseSum();
        // Both arguments are read before either is checked, so LOGN(0) reports a missing parameter
        // rather than a bad one. The second argument is the base: LOGN(8,2) is 3.
        if (x <= 0.0)
            throw CMathParameterMustBePositiveException(Position());
        if (n == 0.0)
            throw CDivisionByZeroException(Position());
        if (n < 0.0)
            throw CMathParameterMustBePositiveException(Position());
        if (n == 1.0)
            throw CDivisionByZeroException(Position());  // ln 1 is 0
        value = std::log(x) / std::log(n);
        break;
    }
    case Function::Nap:
    case Function::Ncp: {
        const double n = ParseSum();
        ExpectArgumentSeparator();
        const double p = ParseSum();
        value = function == Function::Nap ? Arrangements(n, p) : Combinations(n, p);
        break;
    }
    case Function::Pow: {
        const double a = ParseSum();
        ExpectArgumentSeparator();
        const double b = ParseSum();
        value = Power(a, b);
        break;
    }
    case Function::Rad: value = ParseSum() * toRadians; break;
    case Function::Sin: value = std::sin(ParseSum() * toRadians); break;
    case Function::Sinh: value = std::sinh(ParseSum()); break;
    case Function::Sqrt: {
        const double x = ParseSum();
        if (x < 0.0)
            throw CMathParameterMustBePositiveException(Position());
        value = std::sqrt(x);
        break;
    }
    case Function::Sum:
    case Function::Product:
        // Four arguments are read, then refused: these were never finished.
        ParseSum();
        for (int i = 1; i < 4; ++i) {
            ExpectArgumentSeparator();
            ParseSum();
        }
        throw CFunctionNotSupportedException(function == Function::Sum ? "sum" : "product", Position());
    // TAN(90) gives a huge finite number, because no double is exactly half of pi.
    case Function::Tan: value = std::tan(ParseSum() * toRadians); break;
    case Function::Tanh: value = std::tanh(ParseSum()); break;
    // Every name now in the table has a case above; this answers for an entry added without one.
    default: throw CUnknownFunctionCalledException(name, Position());
    }
    // Runs before the parenthesis test, so EXP(1000 without its closing parenthesis reports the
    // overflow.
    value = Checked(value);
    ExpectClosingParenthesis();
    return value;
}

double CExpressionEvaluator::Factorial(double x) const
{
    if (x < 0.0)
        throw CFactorialDefForPositiveIntsException(Position());
    if (!IsWhole(x))
        throw CMathParameterMustBeAnIntegerException(Position());
    if (x == 0.0)
        return 1.0;
    // Stops at the first overflow: a large argument never loops long.
    double result = x;
    // For 5! the result goes 5, 20, 60, 120 with k = 4, 3, 2; for 1! the loop does not run. Beyond
    // 2^53, subtracting 1 may leave k unchanged, and then only the overflow in Checked ends the
    // loop.
    for (double k = std::floor(x) - 1.0; k >= 2.0; k -= 1.0)
        result = Checked(result * k);
    return result;
}

namespace {

void CheckArrangementArguments(double n, double p, int32_t position)
{
    // Once all four tests pass, 0 <= p <= n and both are whole. The loops of both callers rely on
    // this for factors that never fall below 1.
    if (n < 0.0)
        throw CNMustBePositiveException(position);
    if (p < 0.0)
        throw CPMustBePositiveException(position);
    if (!IsWhole(n) || !IsWhole(p))
        throw CMathParameterMustBeAnIntegerException(position);
    if (p > n)
        throw CPMustBeSmallerThanNException(position);
}

}  // namespace

double CExpressionEvaluator::Arrangements(double n, double p) const
{
    CheckArrangementArguments(n, p, Position());
    // n (n-1) ... (n-p+1), stopping at the first overflow; the factors are at least 1,
    // so a long product overflows within a few steps.
    double result = 1.0;
    // NAP(5,2) is 5 * 4 = 20. With p = 0 the loop does not run and the result is 1.
    for (double i = 0.0; i < p; i += 1.0)
        result = Checked(result * (n - i));
    return result;
}

double CExpressionEvaluator::Combinations(double n, double p) const
{
    CheckArrangementArguments(n, p, Position());
    // The product of (n-k+i)/i for i = 1..k stays whole at every step and, with k the
    // smaller of p and n-p, at least doubles, so it overflows soon when it overflows at all.
    const double k = std::min(p, n - p);
    double result = 1.0;
    for (double i = 1.0; i <= k; i += 1.0) {
        const double factor = n - k + i;
        const double product = result * factor;
        // Multiplying first keeps the division exact: NCP(5,2) goes 1*4/1 = 4, then 4*5/2 = 10.
        // Dividing first is used only when the product overflows, since the quotient may still fit
        // in a double.
        result = Checked(std::isfinite(product) ? product / i : result / i * factor);
    }
    return result;
}

double CExpressionEvaluator::Power(double a, double b) const
{
    // Serves both ^ and POW. It stops cases such as (-8)^0.5, which have no real result, with a
    // parameter error; 0^-1 passes this test, becomes infinite and is refused by Checked.
    if (a < 0.0 && std::fabs(b - std::trunc(b)) > kWholeExponentTolerance)
        throw CMathParameterMustBePositiveException(Position());
    if (a == 0.0 && b == 0.0)
        return 1.0;
    return Checked(std::pow(a, b));
}

double CExpressionEvaluator::Modulo(double a, double b) const
{
    if (b == 0.0)
        throw CDivisionByZeroException(Position());
    // fmod accepts fractions and gives the result the sign of the dividend: 7.5%2 is 1.5 and -7%3
    // is -1.
    return Checked(std::fmod(a, b));
}

double CExpressionEvaluator::Answer(double n) const
{
    // Users count answers from 1 and the deque from 0, so ANS(1) is the newest. The sign is tested
    // first: ANS(0.5) gives k = -0.5 and fails as not positive, while ANS(1.5) fails as not whole.
    const double k = n - 1.0;
    if (k < 0.0)
        throw CDomParameterMustBePositiveException(Position());
    if (!IsWhole(k))
        throw CDomParameterMustBeAnIntegerException(Position());
    // Compared as doubles before the cast, because converting a double too large for size_t would
    // be undefined.
    if (k >= static_cast<double>(m_answers.size()))
        throw CAnswerRequestedNotFoundException(Position());
    return m_answers[static_cast<std::size_t>(k)];
}
