#pragma once
// What the number and name edits let through and how their keys step a value,
// kept apart from the widgets so that the rules are tested without a window.

#include <cstdint>
#include <string>
#include <string_view>

class CUnitOfMeasure;

enum class EditStepKey { PageUp, PageDown, Up, Down };

// A real value after one key step: a share of the value (a tenth for the page keys,
// a hundredth for the arrows) or at least 2.5 and 0.5; an empty value goes to 1 or
// -1. Positive fields never go below 0 and stay at 0 on a decrease.
double StepRealValue(double value, EditStepKey key, bool positive);

// An integer after one key step: 10 for the page keys, 1 for the arrows.
int32_t StepIntValue(int32_t value, EditStepKey key, bool positive);

// The value with that many decimals (clamped to 0..15), always with a point.
std::string FormatDecimals(double value, int decimals);

// A length in millimetres as a length field shows it in the user's unit: decimals
// 0 or more fixed, below 0 the unit's own (2 for millimetres, 3 for inches). The
// value is lifted by a thousandth of the last decimal so that a value that prints
// as ...5 rounds up (in Ombrix).
std::string FormatLengthText(double valueMM, int decimals, const CUnitOfMeasure& unit);
// With raw the value is shown as given, not converted, with decimals (2 when below
// 1). TessaroTools adds no lift: it shows the value exactly as computed.
std::string FormatLengthText(double valueMM, int decimals, const CUnitOfMeasure& unit, bool raw);

// The decimal point of number texts ('.' in the locale the program runs in).
char DecimalSeparator();

// Typed characters. Control characters (below 32) always pass.
bool NumberCharPasses(char32_t c, bool allowMinus, bool allowSeparator);
bool FileNameCharPasses(char32_t c);
bool StyleNameCharPasses(char32_t c);

// A filter of either forbidden or allowed characters; setting one set empties the
// other. Both empty: everything passes.
class CCharFilter {
public:
    void SetForbidden(std::u32string_view chars);
    void SetAllowed(std::u32string_view chars);
    bool Passes(char32_t c) const;
    // The text without the characters that would not pass.
    std::u32string Strip(std::u32string_view text) const;

    const std::u32string& Forbidden() const { return m_forbidden; }
    const std::u32string& Allowed() const { return m_allowed; }

private:
    std::u32string m_forbidden;
    std::u32string m_allowed;
};
