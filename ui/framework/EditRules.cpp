/*
 * Computes what the edit fields show and accept, with no widget involved. The step functions take
 * the current value and a key and return the next value; the format functions turn a value into
 * text; the character tests judge one character at a time, without regard to its place in the
 * text. CCharFilter keeps at most one set of characters in force, and its Strip applies the same
 * test as typing to a whole text.
 */
#include "ui/framework/EditRules.h"

#include "core/model/base/ProgramVariant.h"
#include "core/settings/CUnitOfMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A field holding less than this in size counts as empty: it steps to 1 or -1 in
// place of a share of itself. A rule of the field, not a length comparison.
constexpr double kEmptyFieldValue = 1e-4;
// Decimals that a value is ever shown with.
constexpr int kMaxDecimals = 15;
// The smallest steps of the page and arrow keys, and the shares of the value.
constexpr double kPageStepMin = 2.5;
constexpr double kArrowStepMin = 0.5;
constexpr double kPageShare = 0.1;
constexpr double kArrowShare = 0.01;
constexpr int32_t kIntPageStep = 10;
// A thousandth of the last decimal shown.
constexpr double kRoundingLift = 0.001;
constexpr int kDecimalsMM = 2;
constexpr int kDecimalsInch = 3;

bool Increases(EditStepKey key)
{
    return key == EditStepKey::PageUp || key == EditStepKey::Up;
}

bool IsPageKey(EditStepKey key)
{
    return key == EditStepKey::PageUp || key == EditStepKey::PageDown;
}

bool IsControl(char32_t c)
{
    return c < 32;
}

}  // namespace

double StepRealValue(double value, EditStepKey key, bool positive)
{
    if (std::fabs(value) < kEmptyFieldValue)
        return Increases(key) ? 1.0 : (positive ? 0.0 : -1.0);
    // The share wins only above 25 for page keys and above 50 for arrow keys: Page Up takes 100 to
    // 110, but 10 to 12.5. A negative value has a negative share, so its step is the least one:
    // Page Up takes -100 to -97.5.
    const double share = (IsPageKey(key) ? kPageShare : kArrowShare) * value;
    const double least = IsPageKey(key) ? kPageStepMin : kArrowStepMin;
    const double step = share > least ? share : least;
    const double result = Increases(key) ? value + step : value - step;
    // A decrease past zero stops there: Page Down takes 2 to -0.5, which becomes 0.
    return positive && result <= 0.0 ? 0.0 : result;
}

int32_t StepIntValue(int32_t value, EditStepKey key, bool positive)
{
    const int64_t step = IsPageKey(key) ? kIntPageStep : 1;
    // Worked in 64 bits so that a step up from INT32_MAX cannot overflow before the clamp holds it
    // there.
    int64_t result = Increases(key) ? int64_t{value} + step : int64_t{value} - step;
    result = std::clamp<int64_t>(result, INT32_MIN, INT32_MAX);
    return positive && result < 0 ? 0 : static_cast<int32_t>(result);
}

std::string FormatDecimals(double value, int decimals)
{
    // The largest double has 309 digits before the point; with sign, point, 15 decimals and the
    // closing null it still fits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, kMaxDecimals), value);
    return buffer;
}

std::string FormatLengthText(double valueMM, int decimals, const CUnitOfMeasure& unit)
{
    return FormatLengthText(valueMM, decimals, unit, false);
}

std::string FormatLengthText(double valueMM, int decimals, const CUnitOfMeasure& unit, bool raw)
{
    int n = decimals >= 0 ? decimals : (unit.IsInch() ? kDecimalsInch : kDecimalsMM);
    if (raw)
        n = decimals < 1 ? kDecimalsMM : decimals;
    // TessaroTools shows the value exactly as computed.
    const double lift = IsTessaroTools() ? 0.0 : kRoundingLift / std::pow(10.0, std::min(n, kMaxDecimals));
    // With 2 decimals the lift is 0.00001, so 0.125 becomes 0.12501 and prints as 0.13. It is
    // added before the conversion to the user's unit.
    const double lifted = valueMM + lift;
    if (raw)
        return FormatDecimals(lifted, n);
    if (decimals >= 0)
        return FormatDecimals(unit.FromMM(lifted), decimals);
    return unit.FormatLength(lifted);
}

char DecimalSeparator()
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.2f", 0.0);
    return buffer[1];
}

bool NumberCharPasses(char32_t c, bool allowMinus, bool allowSeparator)
{
    // Backspace, Enter and the like arrive as control characters and must reach the line edit.
    if (IsControl(c) || (c >= U'0' && c <= U'9'))
        return true;
    if (allowMinus && c == U'-')
        return true;
    return allowSeparator && c == static_cast<char32_t>(DecimalSeparator());
}

bool FileNameCharPasses(char32_t c)
{
    static constexpr std::u32string_view kBlocked = U"*:\\|.\"<>/?";
    return c < 128 && kBlocked.find(c) == std::u32string_view::npos;
}

bool StyleNameCharPasses(char32_t c)
{
    static constexpr std::u32string_view kBlocked = U"()[]{}+- !~`'*:\\|.\"<>/?";
    return c < 128 && kBlocked.find(c) == std::u32string_view::npos;
}

void CCharFilter::SetForbidden(std::u32string_view chars)
{
    m_forbidden = chars;
    m_allowed.clear();
}

void CCharFilter::SetAllowed(std::u32string_view chars)
{
    m_allowed = chars;
    m_forbidden.clear();
}

bool CCharFilter::Passes(char32_t c) const
{
    if (IsControl(c))
        return true;
    // The setters leave at most one set filled, so the order of these two tests does not matter.
    if (!m_forbidden.empty())
        return m_forbidden.find(c) == std::u32string::npos;
    if (!m_allowed.empty())
        return m_allowed.find(c) != std::u32string::npos;
    return true;
}

std::u32string CCharFilter::Strip(std::u32string_view text) const
{
    std::u32string out;
    for (char32_t c : text) {
        if (Passes(c))
            out += c;
    }
    return out;
}
