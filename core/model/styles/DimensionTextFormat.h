#pragma once
// The value text of a dimension: numbers in the linear and angular formats of a
// dimension style (rounding, zero suppression, separators, feet and inches,
// fractions, angle units), the up to eight texts of a dimension, and their size
// in drawing units. Text is UTF-8.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

class CDimensionStyle;

// step * trunc(value / step + 0.499999) for a step of at least 1e-7; the value
// unchanged otherwise.
double RoundToIncrement(double value, double step);

// Formats 0 scientific, 1 decimal, 2 engineering, 3 architectural, 4
// fractional; any other format leaves out unchanged. Scientific exponents
// carry a sign and three digits ("1.25E+003").
void FormatLinearNumber(double value, int16_t format, int16_t precision, char separator, bool suppressLeading,
                        bool suppressTrailing, bool suppressZeroFeet, bool suppressZeroInches, std::string& out);

// Formats 0 decimal degrees, 1 degrees minutes seconds, 2 gradians, 3 radians;
// any other format leaves out unchanged.
void FormatAngleNumber(double radians, int16_t format, int16_t precision, char separator, bool suppressLeading,
                       bool suppressTrailing, std::string& out);

// Every '.' becomes the separator (nothing to do for '.').
void ApplyDecimalSeparator(char separator, std::string& text);

// The four texts of one line of a dimension.
struct DimensionTextSet {
    std::string value;
    std::string upper;
    std::string lower;
    std::string suffix;
};

// The primary value with prefix, surrounding texts, tolerances and suffix.
// value, upper and lower are emptied first; suffix is set only when the
// measured value is formatted.
void FormatPrimaryTexts(const CDimensionStyle& style, const std::string& userText, double measured,
                        DimensionTextSet& texts);
// The alternate-unit value in brackets; nothing when a user text is given or
// alternate units are off.
void FormatAlternateTexts(const CDimensionStyle& style, const std::string& userText, double measured,
                          DimensionTextSet& texts);
// The angle of an angular dimension; no alternate part.
void FormatAngularTexts(const CDimensionStyle& style, const std::string& userText, double radians,
                        DimensionTextSet& texts);

// Size of a text in font units, for a font of the given face, weight and
// character height.
class IFontMetrics {
public:
    virtual ~IFontMetrics() = default;
    virtual std::pair<double, double> TextExtent(const std::string& face, bool bold, double height,
                                                 const std::string& text) const = 0;
};

// Every character (UTF-8 code point) advances by the same fraction of the
// height: a stand-in until real font metrics are at hand.
class FixedAdvanceFontMetrics : public IFontMetrics {
public:
    explicit FixedAdvanceFontMetrics(double advanceFactor = 0.6) : m_advance(advanceFactor) {}
    std::pair<double, double> TextExtent(const std::string& face, bool bold, double height,
                                         const std::string& text) const override;

private:
    double m_advance;
};

// Widths and heights in drawing units: entries 0-7 for the eight texts
// (primary value, upper, lower, suffix, then the alternate ones), entry 8 for
// the whole.
struct DimensionTextSizes {
    std::array<double, 9> widths{};
    std::array<double, 9> heights{};
};

// The eight texts of a dimension: primary and alternate for a linear one,
// angular texts otherwise.
std::array<std::string, 8> MakeDimensionTexts(const CDimensionStyle& style, const std::string& userText,
                                              double measured, bool linear);

DimensionTextSizes MeasureTexts(const CDimensionStyle& style, const IFontMetrics& metrics, const std::string& userText,
                                double measured, bool linear);
