/*
 * Turns a format number into the nine strings a precision list offers, derives the enabled
 * tolerance controls from method and formats, and decides whether a typed style name may be kept.
 * The sample builders lean on two small formatting helpers, one for decimals and one for binary
 * fractions. The functions hold no state between calls, so they can be called in any order. The
 * name check yields an id, which DimStyleMessageText turns into text.
 */
#include "ui/styles/DimStyleSheetRules.h"

#include "core/model/styles/CDimensionStyle.h"

#include <cstdio>

namespace {

constexpr int kArchitectural = 3;
constexpr int kEngineering = 2;

// A format made from a template and the index, then 0 formatted with it.
std::string Sample(const char* templ, int i)
{
    // Formatting runs twice: the first pass puts the digit count in, the second prints 0.0 with
    // the result. Templates therefore double the percent sign meant for the second pass: "%%.%if"
    // with 3 becomes "%.3f" and then "0.000".
    char format[64];
    std::snprintf(format, sizeof format, templ, i);
    char text[64];
    std::snprintf(text, sizeof text, format, 0.0);
    return text;
}

std::string Fraction(const char* templ, int denominator)
{
    char text[64];
    std::snprintf(text, sizeof text, templ, denominator);
    return text;
}

}  // namespace

std::string DimStyleMessageText(DimStyleMessage id)
{
    switch (id) {
    case DimStyleMessage::NameRequired: return "Style name required";
    case DimStyleMessage::NameExists: return "A Dimension Style with this name already exists.";
    }
    return {};
}

std::array<std::string, 9> LinearPrecisionSamples(int format)
{
    std::array<std::string, 9> s;
    for (int i = 0; i < 9; ++i) {
        switch (format) {
        case kEngineering: s[i] = Sample("0'-%%.%if\"", i); break;
        // The denominator is 2 to the power of the precision: 3 gives 1/8 and 8 gives 1/256.
        // Precision 0 has no fraction and is written out.
        case kArchitectural: s[i] = i == 0 ? "0'-0\"" : Fraction("0'-0 1/%i\"", 1 << i); break;
        case 4: s[i] = i == 0 ? "0" : Fraction("0 1/%i", 1 << i); break;
        default: s[i] = Sample("%%.%if", i); break;
        }
    }
    return s;
}

std::array<std::string, 9> AngularPrecisionSamples(int format)
{
    std::array<std::string, 9> s;
    for (int i = 0; i < 9; ++i) {
        switch (format) {
        case 1: {
            // Precisions 1 and 2 share one text, as do 3 and 4, because decimals of a second begin
            // at 5. There i - 4 is the digit count, so 5 gives 0d00'00.0" and 8 gives four
            // decimals.
            static const char* const kFirst[5] = {"0d", "0d00'", "0d00'", "0d00'00\"", "0d00'00\""};
            s[i] = i < 5 ? kFirst[i] : Sample("0d00'0%%0.%if\"", i - 4);
            break;
        }
        case 2: s[i] = Sample("%%.%ifg", i); break;
        case 3: s[i] = Sample("%%.%ifr", i); break;
        default: s[i] = Sample("%%.%if", i); break;
        }
    }
    return s;
}

ToleranceEnabling ToleranceEnablingFor(int method, int primaryFormat, bool alternateShown, int alternateFormat)
{
    // Methods outside 1 to 3 leave the whole set off. Method 2 with primary format 3 enables
    // precision, lower and feetInches but not leadingTrailing, while format 2 enables both zero
    // options. The alternate flags follow the same pattern and also need alternateShown.
    ToleranceEnabling e;
    const bool on = method >= 1 && method <= 3;
    e.precision = on;
    e.lower = method == 2 || method == 3;
    e.leadingTrailing = on && primaryFormat != kArchitectural;
    e.feetInches = on && (primaryFormat == kEngineering || primaryFormat == kArchitectural);
    e.altPrecision = on && alternateShown;
    e.altLeadingTrailing = e.altPrecision && alternateFormat != kArchitectural;
    e.altFeetInches = e.altPrecision && (alternateFormat == kEngineering || alternateFormat == kArchitectural);
    return e;
}

std::optional<DimStyleMessage> CheckDimStyleName(const std::string& name,
                                                 const std::optional<std::string>& startingName, bool nameEditable,
                                                 const CDimensionStyleTable& programStyles)
{
    if (name.empty() && nameEditable)
        return DimStyleMessage::NameRequired;
    // Must come before the table lookup, or a style already in the table would be refused because
    // of its own entry.
    if (startingName && StyleNameKey(*startingName) == StyleNameKey(name))
        return std::nullopt;
    if (programStyles.FindByName(name))
        return DimStyleMessage::NameExists;
    return std::nullopt;
}
