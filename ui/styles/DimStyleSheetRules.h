#pragma once
// The rules of the dimension style sheet that need no window: the samples of
// the precision lists, which tolerance controls a method enables, and the
// check of a style's name.

#include <array>
#include <optional>
#include <string>

class CDimensionStyleTable;

enum class DimStyleMessage : int { NameRequired = 63392, NameExists = 63656 };
std::string DimStyleMessageText(DimStyleMessage id);

// The nine samples (precision 0 to 8) of the value 0 in a linear format
// (0 Scientific, 1 Decimal, 2 Engineering, 3 Architectural, 4 Fractional; any
// other value as Decimal) and in an angular one (0 decimal degrees, 1 degrees
// minutes seconds, 2 gradians, 3 radians).
std::array<std::string, 9> LinearPrecisionSamples(int format);
std::array<std::string, 9> AngularPrecisionSamples(int format);

// What the tolerance page enables for a method (0 None, 1 Symmetrical,
// 2 Deviation, 3 Limits, 4 Basic) and the primary and alternate formats.
struct ToleranceEnabling {
    bool precision = false;  // also upper value, text height scale and vertical position
    bool lower = false;
    bool leadingTrailing = false;
    bool feetInches = false;
    bool altPrecision = false;
    bool altLeadingTrailing = false;
    bool altFeetInches = false;
};
ToleranceEnabling ToleranceEnablingFor(int method, int primaryFormat, bool alternateShown, int alternateFormat);

// The name leaving the General page (trimmed by the caller): none when it may
// be kept. The style's own starting name is allowed in any letter case; a new
// style has none.
std::optional<DimStyleMessage> CheckDimStyleName(const std::string& name,
                                                 const std::optional<std::string>& startingName, bool nameEditable,
                                                 const CDimensionStyleTable& programStyles);
