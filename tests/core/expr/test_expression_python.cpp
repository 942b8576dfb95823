// Arithmetic statements checked against Debian's python3, which evaluates the same
// IEEE operations with its own parser: precedence, grouping and number reading must agree.

#include "core/expr/CExpressionEvaluator.h"
#include "core/expr/ParserExceptions.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kPython = "/usr/bin/python3";
constexpr double kRelativeTolerance = 1e-12;

class StatementMaker {
public:
    explicit StatementMaker(unsigned seed) : m_random(seed) {}

    // Numbers at the scale users type (lengths of a drawing, angles, small counts),
    // always written with a fraction so that python reads every one as a float.
    std::string Number()
    {
        char text[64];
        switch (Pick(4)) {
        case 0: std::snprintf(text, sizeof text, "%d.0", Pick(10)); break;
        case 1: std::snprintf(text, sizeof text, "%d.%d", Pick(1000), Pick(100)); break;
        case 2: std::snprintf(text, sizeof text, "%d.%04d", Pick(100000), Pick(10000)); break;
        default: std::snprintf(text, sizeof text, "0.%03d", Pick(1000)); break;
        }
        return text;
    }

    std::string Expression(int depth)
    {
        if (depth == 0 || Pick(10) < 3)
            return Number();
        if (Pick(6) == 0)
            return "(" + Expression(depth - 1) + ")";
        static const char* const kOperators[] = {"+", "-", "*", "/", "^"};
        const char* op = kOperators[Pick(5)];
        // Exponents stay small so that most statements have a finite value.
        if (op[0] == '^')
            return Expression(depth - 1) + "^" + std::to_string(Pick(4)) + "." + std::to_string(Pick(10));
        const char* space = Pick(3) == 0 ? " " : "";
        return Expression(depth - 1) + space + op + space + Expression(depth - 1);
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    std::mt19937 m_random;
};

// One python run for every statement: a value per line, or "skip" for an error or a
// complex result.
std::vector<std::optional<double>> EvaluateWithPython(const std::vector<std::string>& statements)
{
    const std::filesystem::path folder = TestHome();
    const std::filesystem::path input = folder / "statements.txt";
    const std::filesystem::path script = folder / "evaluate.py";
    {
        std::ofstream out(input);
        for (const std::string& s : statements)
            out << s << "\n";
        std::ofstream py(script);
        py << "import sys\n"
              "for line in open(sys.argv[1]):\n"
              "    try:\n"
              "        v = eval(line.strip().replace('^', '**'), {'__builtins__': {}})\n"
              "        print('skip' if isinstance(v, complex) else repr(float(v)))\n"
              "    except Exception:\n"
              "        print('skip')\n";
    }
    const std::string command = std::string(kPython) + " '" + script.string() + "' '" + input.string() + "'";
    std::vector<std::optional<double>> values;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return values;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text(line);
        if (text.rfind("skip", 0) == 0)
            values.emplace_back();
        else
            values.emplace_back(std::strtod(text.c_str(), nullptr));
    }
    pclose(pipe);
    return values;
}

}  // namespace

TEST(ExpressionEvaluatorAgainstPython, ArithmeticAgrees)
{
    if (!std::filesystem::exists(kPython))
        GTEST_SKIP() << kPython << " is missing";

    StatementMaker maker(20261214);
    std::vector<std::string> statements = {
        // Grouping that users type every day.
        "8.0/4.0/2.0",
        "6.0/2.0*3.0",
        "2.0^3.0^2.0",
        "100.0-25.5-4.5",
        "1.0/3.0*3.0",
        "2.5*4.0/5.0*2.0",
        "(10.0+5.0)*2.0-3.0/4.0",
        "12.7*25.4/0.1",
        "0.1+0.2-0.3",
        "1000.0/7.0/7.0*49.0",
    };
    while (statements.size() < 3000)
        statements.push_back(maker.Expression(1 + static_cast<int>(statements.size() % 6)));

    const std::vector<std::optional<double>> expected = EvaluateWithPython(statements);
    ASSERT_EQ(expected.size(), statements.size()) << "python3 did not answer every statement";

    CExpressionEvaluator evaluator;
    std::size_t compared = 0;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        std::optional<double> ours;
        try {
            ours = evaluator.Evaluate(statements[i]);
        } catch (const CVCalcParserException&) {
        }
        if (!ours || !expected[i])
            continue;
        ++compared;
        const double scale = std::max({std::fabs(*ours), std::fabs(*expected[i]), 1e-300});
        EXPECT_LE(std::fabs(*ours - *expected[i]), kRelativeTolerance * scale)
            << statements[i] << ": " << *ours << " against python's " << *expected[i];
    }
    // Most statements have a value on both sides; a skip of everything would hide a fault.
    EXPECT_GT(compared, statements.size() / 2);
}
