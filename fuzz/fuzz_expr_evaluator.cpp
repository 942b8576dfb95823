// Arbitrary bytes as typed statements, one a line, a few per evaluator so that
// variables and answers carry from one statement to the next.

#include "core/expr/CExpressionEvaluator.h"
#include "core/expr/ParserExceptions.h"

#include "platform/base/Reporter.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Statements one evaluator sees before a fresh one takes over.
constexpr int kStatementsPerEvaluator = 4;

class SilentReporter final : public IReporter {
public:
    void ShowMessage(int, const std::string& text, MessageType) override { lastText = text; }
    bool AskYesNo(int, const std::string&) override { return false; }
    std::string lastText;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentReporter reporter;
    SetReporter(&reporter);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto evaluator = std::make_unique<CExpressionEvaluator>();
    int statements = 0;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string statement(input.substr(start, end - start));
        start = end + 1;

        if (++statements > kStatementsPerEvaluator) {
            evaluator = std::make_unique<CExpressionEvaluator>();
            statements = 1;
        }
        // Every other statement goes through the boxed path, the rest through the throwing one.
        if (statements % 2 == 0) {
            reporter.lastText.clear();
            double value = 0.5;
            const bool ok = evaluator->EvaluateToDouble(statement, &value);
            Check(std::isfinite(value));
            Check(ok || value == 0.5);
            Check(ok || statement.empty() || reporter.lastText.compare(0, statement.size(), statement) == 0);
        } else {
            try {
                Check(std::isfinite(evaluator->Evaluate(statement)));
            } catch (const CVCalcParserException& e) {
                Check(e.GetCode() > 1000 && e.GetCode() < 10000);
                Check(e.GetPosition() >= 0 && static_cast<std::size_t>(e.GetPosition()) <= statement.size());
            }
        }
    }
    SetReporter(nullptr);
    return 0;
}
