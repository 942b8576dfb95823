/*
 * Turns a measured length or angle into the texts a dimension shows and works out how much room
 * they take. MeasureTexts calls MakeDimensionTexts, which runs the primary and alternate
 * formatters for a linear dimension or the angular one otherwise. These pick texts by tolerance
 * method, round with RoundToIncrement and hand each number to FormatLinearNumber or
 * FormatAngleNumber. The order of the eight texts is a contract between MakeDimensionTexts and
 * MeasureTexts, which addresses them by index. No state is kept between calls.
 */
#include "core/model/styles/DimensionTextFormat.h"

#include "core/model/styles/CDimensionStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {
// Steps smaller than this do not round.
constexpr double kMinRoundStep = 1e-7;
// Rounding bias that keeps x.5 from falling to the lower step.
constexpr double kRoundBias = 0.499999;
// Fractions of an inch round up from just below one half of their unit.
constexpr double kFractionBias = 0.49999;
// Angles are nudged away from zero so that 89.99999999 degrees reads 90.
constexpr double kAngleBias = 1e-9;
// 180/pi; the gradian factor below is 200/pi, as a full turn has 400 gradians.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kGradiansPerRadian = 63.66197723675813;
// Exponents are written with at least this many digits.
constexpr std::size_t kExponentDigits = 3;
// The finest fraction: 1/2^8.
constexpr int16_t kMaxFractionPrecision = 8;

// Two UTF-8 bytes but one code point, so FixedAdvanceFontMetrics counts the sign as one character.
const std::string kDegreeSign = "\xC2\xB0";
const std::string kPlusMinusSign = "\xC2\xB1";
constexpr char kInchMark = '"';

std::string Printf(const char* format, double value)
{
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    // A negative result is an encoding error. Otherwise snprintf returns the length the full text
    // needs, which can exceed the buffer, so the copied length is capped at 511, the last place
    // before the terminator.
    if (n < 0)
        return std::string();
    return std::string(buffer, static_cast<std::size_t>(std::min(n, static_cast<int>(sizeof buffer) - 1)));
}

// printf %.Pf; a precision outside 0..16 is brought into that range.
std::string FixedText(double value, int precision)
{
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", std::clamp(precision, 0, 16));
    return Printf(format, value);
}

// printf %.Pe with a three-digit exponent.
std::string ScientificText(double value, int precision)
{
    char format[16];
    std::snprintf(format, sizeof format, "%%.%de", std::clamp(precision, 0, 16));
    std::string text = Printf(format, value);
    const std::size_t e = text.find('e');
    if (e == std::string::npos || e + 2 > text.size())
        return text;
    // e + 2 skips the 'e' and the exponent's sign. 1250 at precision 2 prints as "1.25e+03": two
    // digits follow the sign, so one zero goes in and the text becomes "1.25e+003". Infinity and
    // NaN print without an 'e' and return unchanged above.
    const std::size_t digits = text.size() - (e + 2);
    if (digits < kExponentDigits)
        text.insert(e + 2, kExponentDigits - digits, '0');
    return text;
}

void StripLeading(std::string& text, char c)
{
    const std::size_t first = text.find_first_not_of(c);
    // A text made of nothing but c becomes empty.
    text.erase(0, first == std::string::npos ? text.size() : first);
}

void StripTrailing(std::string& text, char c)
{
    const std::size_t last = text.find_last_not_of(c);
    text.erase(last == std::string::npos ? 0 : last + 1);
}

// Leading zeros, then trailing zeros (only with decimals) and a trailing point.
void SuppressZeros(std::string& text, int precision, bool leading, bool trailing)
{
    if (leading)
        StripLeading(text, '0');
    if (trailing) {
        // Without decimals the zeros belong to the whole number: "100" must not become "1". With
        // decimals, "0.500" with both flags ends as ".5", and "0.00" ends as an empty text, which
        // callers must expect.
        if (precision > 0)
            StripTrailing(text, '0');
        StripTrailing(text, '.');
    }
}

std::string IntText(const char* format, long value)
{
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    return n < 0 ? std::string() : std::string(buffer);
}

// "n/d" of the fraction f at the given precision, reduced; empty when it rounds
// to nothing. A fraction that rounds to a whole unit reads "1/1": the whole
// part is not carried.
std::string FractionText(double f, int16_t precision)
{
    // A value too large for its whole part to be carried (TruncToLong) comes
    // here whole: it has no fraction to show.
    if (!(std::fabs(f) < 1.0))
        return std::string();
    const int p = std::clamp<int>(precision, 0, kMaxFractionPrecision);
    // The denominator is 2^p. For f = 0.375 at precision 4, d is 16 and n is trunc(6.49999) = 6,
    // which the loop below reduces to 3/8.
    long d = static_cast<long>(std::trunc(std::pow(2.0, p)));
    long n = static_cast<long>(std::trunc(f * static_cast<double>(d) + kFractionBias));
    // Negative fractions end here too, so only positive ones give a text.
    if (n <= 0)
        return std::string();
    // d is a power of two, so 2 is the only factor the two can share. The test d > 1 stops the
    // loop at a whole unit: 4/4 becomes 1/1.
    while (n % 2 == 0 && d > 1) {
        n /= 2;
        d /= 2;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%ld/%ld", n, d);
    return buffer;
}

double BiasedAwayFromZero(double v)
{
    return v > 0.0 ? v + kAngleBias : v - kAngleBias;
}

// Whole part of a finite value as an integer; values out of range give 0.
long TruncToLong(double value)
{
    const double t = std::trunc(value);
    // The negated comparison also catches NaN, for which every ordinary comparison is false. The
    // limit lies just under 2^53, up to which a double holds every integer exactly.
    if (!(std::fabs(t) < 9.0e15))
        return 0;
    return static_cast<long>(t);
}

std::string RemoveUnderlineCodes(std::string text)
{
    // This is no printf format, so the code really is three characters long: two percent signs and
    // a u.
    static constexpr std::string_view kCode = "%%u";
    // The search resumes at pos because the erase has moved the following text there; codes that
    // directly follow each other are all removed.
    for (std::size_t pos = text.find(kCode); pos != std::string::npos; pos = text.find(kCode, pos))
        text.erase(pos, kCode.size());
    return text;
}
}  // namespace

double RoundToIncrement(double value, double step)
{
    // With step 0.25, 2.4 gives trunc(9.6 + 0.499999) = 10 steps, so 2.5. An exact half stays on
    // the lower step: 2.5 with step 1 gives trunc(2.999999) = 2. The test also keeps a zero step
    // out of the division.
    if (step >= kMinRoundStep)
        return step * std::trunc(value / step + kRoundBias);
    return value;
}

void ApplyDecimalSeparator(char separator, std::string& text)
{
    if (separator != '.')
        std::replace(text.begin(), text.end(), '.', separator);
}

void FormatLinearNumber(double value, int16_t format, int16_t precision, char separator, bool suppressLeading,
                        bool suppressTrailing, bool suppressZeroFeet, bool suppressZeroInches, std::string& out)
{
    switch (format) {
    case 0: {
        std::string text = ScientificText(value, precision);
        if (suppressLeading)
            StripLeading(text, '0');
        if (suppressTrailing) {
            // The mantissa is split off because stripping the whole text would eat into the
            // exponent: "1.500e+010" must become "1.5e+010", not lose its last zero.
            const std::size_t e = text.find('e');
            std::string mantissa = text.substr(0, e);
            const std::string rest = e == std::string::npos ? std::string() : text.substr(e);
            // At precision 0 the mantissa of zero is the single digit "0", which has to stay.
            if (mantissa.size() > 1)
                StripTrailing(mantissa, '0');
            StripTrailing(mantissa, '.');
            text = mantissa + rest;
        }
        std::replace(text.begin(), text.end(), 'e', 'E');
        ApplyDecimalSeparator(separator, text);
        out = text;
        return;
    }
    case 1: {
        std::string text = FixedText(value, precision);
        SuppressZeros(text, precision, suppressLeading, suppressTrailing);
        ApplyDecimalSeparator(separator, text);
        out = text;
        return;
    }
    case 2: {
        const long t = TruncToLong(value);
        // The value counts inches. For 30.5, t is 30, so feet are 2 and inches are 0.5 + 6 = 6.5,
        // which reads 2'-6.50" at precision 2. A value beyond the range of TruncToLong has t = 0
        // and is written wholly as inches.
        const double inches = value - static_cast<double>(t) + static_cast<double>(t % 12);
        const long feet = t / 12;
        std::string text = (suppressZeroFeet && feet == 0) ? std::string() : IntText("%ld'", feet);
        std::string inchText;
        // Inches count as zero when they are smaller than one unit of the last decimal: at
        // precision 2, 24.005 leaves 0.005, below 0.01, and reads 2'.
        if (!(suppressZeroInches && std::fabs(inches) < std::pow(10.0, -precision))) {
            inchText = FixedText(inches, precision);
            SuppressZeros(inchText, precision, suppressLeading, suppressTrailing);
        }
        // Zero suppression can also empty the inches. The dash and the inch mark depend on the
        // finished text, so neither is left standing alone.
        if (!inchText.empty()) {
            if (!text.empty())
                text += '-';
            text += inchText;
            text += kInchMark;
        }
        ApplyDecimalSeparator(separator, text);
        out = text;
        return;
    }
    // Takes the value apart as in format 2 but writes the rest of an inch as a fraction: 30.5
    // gives 2'-6 1/2". There is no decimal point, so the separator and the suppression of leading
    // and trailing decimals play no part.
    case 3: {
        const long t = TruncToLong(value);
        const long u = t % 12;
        const double f = value - static_cast<double>(t);
        const long feet = t / 12;
        std::string text = (suppressZeroFeet && feet == 0) ? std::string() : IntText("%ld'", feet);
        // The blank parts the whole inches from the fraction, so it goes away with them: 24.5 with
        // zero inches suppressed reads 2'-1/2".
        const std::string inchText = (suppressZeroInches && u == 0) ? std::string() : IntText("%ld ", u);
        const std::string fraction = FractionText(f, precision);
        if (!text.empty() && (!inchText.empty() || !fraction.empty()))
            text += '-';
        text += inchText;
        text += fraction;
        if (!inchText.empty() || !fraction.empty())
            text += kInchMark;
        out = text;
        return;
    }
    case 4: {
        const long t = TruncToLong(value);
        // Here suppressLeading drops a whole part of zero: 0.5 reads "1/2" instead of "0 1/2".
        // Zero itself then gives an empty text.
        const std::string whole = (suppressLeading && t == 0) ? std::string() : IntText("%ld ", t);
        out = whole + FractionText(value - static_cast<double>(t), precision);
        return;
    }
    default: return;
    }
}

void FormatAngleNumber(double radians, int16_t format, int16_t precision, char separator, bool suppressLeading,
                       bool suppressTrailing, std::string& out)
{
    switch (format) {
    case 0: {
        // The number is finished before the sign is added, since SuppressZeros strips only at the
        // very ends of the text.
        std::string text = FixedText(BiasedAwayFromZero(radians * kDegreesPerRadian), precision);
        SuppressZeros(text, precision, suppressLeading, suppressTrailing);
        text += kDegreeSign;
        ApplyDecimalSeparator(separator, text);
        out = text;
        return;
    }
    case 1: {
        // The parts below are truncated, not rounded, so a tiny error would show: 89.9999999995
        // would split into 89 degrees and 59 minutes. The nudge lifts it just past 90.
        const double d = BiasedAwayFromZero(radians * kDegreesPerRadian);
        const long D = TruncToLong(d);
        const double m = (d - static_cast<double>(D)) * 60.0;
        const long M = TruncToLong(m);
        const double s = (m - static_cast<double>(M)) * 60.0;
        std::string seconds;
        // Precision selects the parts shown: 0 gives degrees only, 1 and 2 add minutes, 3 and 4
        // add whole seconds, and from 5 on the seconds have precision - 4 decimals.
        if (precision > 2) {
            const int p = precision == 3 ? 4 : precision;
            const int decimals = p - 4;
            char format[32];
            if (suppressLeading)
                std::snprintf(format, sizeof format, "%%.%df", decimals);
            else
                std::snprintf(format, sizeof format, "%%0%d.%df", decimals == 0 ? 2 : decimals + 3, decimals);
            seconds = Printf(format, s);
            if (suppressTrailing) {
                // Whole seconds keep their zeros, or 30 would turn into 3.
                if (p > 4)
                    StripTrailing(seconds, '0');
                StripTrailing(seconds, '.');
                // Unpadded zero seconds such as "0.00" are down to "0" by now. Emptying them drops
                // the inch mark too and lets zero minutes vanish below.
                if (seconds == "0")
                    seconds.clear();
            }
            if (!seconds.empty()) {
                seconds += kInchMark;
                ApplyDecimalSeparator(separator, seconds);
            }
        }
        // The degree sign belongs to the second branch, so suppressed zero degrees take their sign
        // with them.
        std::string text = (suppressLeading && D == 0) ? std::string() : IntText("%ld", D) + kDegreeSign;
        if (precision > 0) {
            // Unsuppressed minutes have two digits, as in 05'. With suppression, zero minutes stay
            // only when seconds follow, so that the seconds keep their place: 12 degrees 0'30".
            if (!suppressTrailing)
                text += IntText("%2.2ld'", M);
            else if (M != 0 || !seconds.empty())
                text += IntText("%ld'", M);
        }
        out = text + seconds;
        return;
    }
    case 2: {
        std::string text = FixedText(BiasedAwayFromZero(radians * kGradiansPerRadian), precision);
        SuppressZeros(text, precision, suppressLeading, suppressTrailing);
        text += 'g';
        ApplyDecimalSeparator(separator, text);
        out = text;
        return;
    }
    case 3: {
        // The input is already in radians, so it is neither converted nor nudged.
        std::string text = FixedText(radians, precision);
        SuppressZeros(text, precision, suppressLeading, suppressTrailing);
        text += 'r';
        ApplyDecimalSeparator(separator, text);
        out = text;
        return;
    }
    default: return;
    }
}

namespace {
struct LinearFlags {
    bool leading;
    bool trailing;
    bool zeroFeet;
    bool zeroInches;
};

// Returns the number by value so that it can be joined into longer texts. An unknown format gives
// an empty text, because out starts empty.
std::string Linear(double x, int16_t format, int16_t precision, char separator, const LinearFlags& f)
{
    std::string out;
    FormatLinearNumber(x, format, precision, separator, f.leading, f.trailing, f.zeroFeet, f.zeroInches, out);
    return out;
}
}  // namespace

void FormatPrimaryTexts(const CDimensionStyle& style, const std::string& userText, double measured,
                        DimensionTextSet& texts)
{
    texts.value.clear();
    texts.upper.clear();
    texts.lower.clear();
    // A user text stands alone: prefix, surrounding texts and tolerances are not added to it.
    if (!userText.empty()) {
        texts.value = userText;
        return;
    }
    // The scale applies to the measured length only, not to the tolerances: 10 measured at scale 2
    // with a tolerance of 0.1 shows 20 and 0.1.
    const double v = measured * style.linearScale;
    // Narrowed to a single char because ApplyDecimalSeparator swaps one byte for another.
    const char sep = static_cast<char>(style.decimalSeparator);
    const LinearFlags L{style.suppressLeading != 0, style.suppressTrailing != 0, style.suppressZeroFeet != 0,
                        style.suppressZeroInches != 0};
    const LinearFlags T{style.tolSuppressLeading != 0, style.tolSuppressTrailing != 0, style.tolSuppressZeroFeet != 0,
                        style.tolSuppressZeroInches != 0};
    const auto value = [&] {
        return Linear(RoundToIncrement(v, style.roundOff), style.linearFormat, style.linearPrecision, sep, L);
    };
    const auto tol = [&](double x) { return Linear(x, style.linearFormat, style.tolerancePrecision, sep, T); };
    switch (style.toleranceMethod) {
    case 0:
    case 4: texts.value = value(); break;
    // A symmetric tolerance needs one text, so only upper is filled and toleranceLower is not
    // read.
    case 1:
        texts.value = value();
        texts.upper = " " + kPlusMinusSign + tol(style.toleranceUpper);
        break;
    case 2:
        texts.value = value();
        texts.upper = " +" + tol(style.toleranceUpper);
        texts.lower = " -" + tol(style.toleranceLower);
        break;
    // Limits replace the value: 10 with tolerances 0.2 and 0.1 gives 10.2 and 9.9. They are
    // rounded like the value but use the precision and zero suppression of the tolerances.
    case 3:
        texts.upper = tol(RoundToIncrement(v + style.toleranceUpper, style.roundOff));
        texts.lower = tol(RoundToIncrement(v - style.toleranceLower, style.roundOff));
        break;
    default: break;
    }
    // This runs for every method, so with limits value still carries the prefix and the
    // surrounding texts though it has no number.
    texts.value = style.prefix + style.textBefore + texts.value + style.textAfter;
    texts.suffix = style.suffix;
}

void FormatAlternateTexts(const CDimensionStyle& style, const std::string& userText, double measured,
                          DimensionTextSet& texts)
{
    texts.value.clear();
    texts.upper.clear();
    texts.lower.clear();
    // suffix is not cleared here, so a caller that reuses a set keeps its old one;
    // MakeDimensionTexts passes a fresh set.
    if (!userText.empty() || style.showAlternateUnits == 0)
        return;
    const double k = style.altMultiplier;
    // The multiplier applies to the tolerances below as well, unlike linearScale. With k = 25.4
    // and scale 1, 2 becomes 50.8 and a tolerance of 0.01 becomes 0.254.
    const double v = measured * style.linearScale * k;
    const char sep = static_cast<char>(style.decimalSeparator);
    const LinearFlags A{style.altSuppressLeading != 0, style.altSuppressTrailing != 0, style.altSuppressZeroFeet != 0,
                        style.altSuppressZeroInches != 0};
    const LinearFlags AT{style.altTolSuppressLeading != 0, style.altTolSuppressTrailing != 0,
                         style.altTolSuppressZeroFeet != 0, style.altTolSuppressZeroInches != 0};
    const auto value = [&] {
        return Linear(RoundToIncrement(v, style.altRoundOff), style.altFormat, style.altPrecision, sep, A);
    };
    const auto tol = [&](double x) { return Linear(x, style.altFormat, style.altTolerancePrecision, sep, AT); };
    switch (style.toleranceMethod) {
    case 0:
    case 4: texts.value = value(); break;
    case 1:
        texts.value = value();
        texts.upper = " " + kPlusMinusSign + tol(style.toleranceUpper * k);
        break;
    case 2:
        texts.value = value();
        texts.upper = " +" + tol(style.toleranceUpper * k);
        texts.lower = " -" + tol(style.toleranceLower * k);
        break;
    case 3:
        texts.upper = tol(RoundToIncrement(style.toleranceUpper * k + v, style.altRoundOff));
        texts.lower = tol(RoundToIncrement(v - style.toleranceLower * k, style.altRoundOff));
        break;
    default: break;
    }
    // The bracket opens in value and closes in suffix, so the tolerances drawn between them lie
    // inside the brackets.
    texts.value = "[" + style.altPrefix + texts.value;
    texts.suffix = style.altSuffix + "]";
    // The blanks keep the alternate text apart from the primary one; MeasureTexts adds up their
    // widths for this placement.
    if (style.altPlacement == 0)
        texts.value = "  " + texts.value;
}

void FormatAngularTexts(const CDimensionStyle& style, const std::string& userText, double radians,
                        DimensionTextSet& texts)
{
    texts.value.clear();
    texts.upper.clear();
    texts.lower.clear();
    if (!userText.empty()) {
        texts.value = userText;
        return;
    }
    const char sep = static_cast<char>(style.decimalSeparator);
    const auto G = [&](double x, int16_t precision, bool leading, bool trailing) {
        std::string out;
        FormatAngleNumber(x, style.angularFormat, precision, sep, leading, trailing, out);
        return out;
    };
    const auto value = [&] {
        return G(RoundToIncrement(radians, style.roundOff), style.angularPrecision, style.angularSuppressLeading != 0,
                 style.angularSuppressTrailing != 0);
    };
    // Tolerances go through the same conversion as the angle, so they are radians as well. In
    // format 1 tolerancePrecision decides whether they show minutes and seconds.
    const auto tol = [&](double x) {
        return G(x, style.tolerancePrecision, style.tolSuppressLeading != 0, style.tolSuppressTrailing != 0);
    };
    switch (style.toleranceMethod) {
    case 0:
    case 4: texts.value = value(); break;
    case 1:
        texts.value = value();
        texts.upper = kPlusMinusSign + tol(style.toleranceUpper);
        break;
    case 2:
        texts.value = value();
        texts.upper = "+" + tol(style.toleranceUpper);
        texts.lower = "-" + tol(style.toleranceLower);
        break;
    case 3:
        texts.upper = tol(RoundToIncrement(radians + style.toleranceUpper, style.roundOff));
        texts.lower = tol(RoundToIncrement(radians - style.toleranceLower, style.roundOff));
        break;
    default: break;
    }
    // Unlike the linear texts, an angle does not take textBefore and textAfter.
    texts.value = style.prefix + texts.value;
    texts.suffix = style.suffix;
}

std::pair<double, double> FixedAdvanceFontMetrics::TextExtent(const std::string& /*face*/, bool /*bold*/, double height,
                                                              const std::string& text) const
{
    std::size_t codePoints = 0;
    // UTF-8 continuation bytes have the top bits 10 and are skipped. "90" with a degree sign is 4
    // bytes but 3 code points, so with an advance of 0.6 and height 100 it is 180 wide.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++codePoints;
    return {static_cast<double>(codePoints) * m_advance * height, height};
}

std::array<std::string, 8> MakeDimensionTexts(const CDimensionStyle& style, const std::string& userText,
                                              double measured, bool linear)
{
    // Both sets start empty, so a formatter that returns early, or is not called for an angle,
    // leaves empty texts behind.
    DimensionTextSet primary;
    DimensionTextSet alternate;
    if (linear) {
        FormatPrimaryTexts(style, userText, measured, primary);
        FormatAlternateTexts(style, userText, measured, alternate);
    } else {
        FormatAngularTexts(style, userText, measured, primary);
    }
    return {primary.value,   primary.upper,   primary.lower,   primary.suffix,
            alternate.value, alternate.upper, alternate.lower, alternate.suffix};
}

DimensionTextSizes MeasureTexts(const CDimensionStyle& style, const IFontMetrics& metrics, const std::string& userText,
                                double measured, bool linear)
{
    // Texts are measured in a font 100 units high and scaled to the style's height.
    constexpr double kFontHeight = 100.0;
    const std::array<std::string, 8> texts = MakeDimensionTexts(style, userText, measured, linear);
    // The factor 0.01 undoes kFontHeight. With textHeight 2.5 and featureScale 2, unit is 0.05,
    // and a text 100 font units high becomes 5 drawing units high.
    const double unit = style.featureScale * style.textHeight * 0.01;
    const bool bold = style.textStyle.fontStyle == 1 || style.textStyle.fontStyle == 3;
    const double widthFactor = style.textStyle.widthFactor;
    DimensionTextSizes sizes;
    auto& w = sizes.widths;
    auto& h = sizes.heights;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Sizes start at zero, so a skipped text adds nothing to the totals.
        if (texts[i].empty())
            continue;
        const auto [cx, cy] =
            metrics.TextExtent(style.textStyle.fontFace, bold, kFontHeight, RemoveUnderlineCodes(texts[i]));
        // These are the upper and lower texts of both lines. Their scale shrinks width and height
        // alike, while widthFactor stretches widths only.
        const bool tolerance = i == 1 || i == 2 || i == 5 || i == 6;
        const double scale = tolerance ? style.toleranceTextScale : 1.0;
        w[i] = widthFactor * scale * cx * unit;
        h[i] = scale * cy * unit;
    }
    if (style.altPlacement == 1) {
        // Upper and lower stand one above the other, so the wider one counts for the width and
        // their heights add up. A value 10 wide with tolerances 3 and 4 wide takes 14.
        const double primary = w[0] + w[3] + std::max(w[1], w[2]);
        const double alternate = w[4] + w[7] + std::max(w[5], w[6]);
        w[8] = primary > alternate ? primary : alternate;
        // The two lines are stacked, so the whole is as wide as the wider line and as high as both
        // together.
        h[8] = std::max(h[1] + h[2], h[0]) + std::max(h[4], h[5] + h[6]);
    } else {
        // Both parts share one line: all widths add up, and the height comes from the primary
        // texts alone.
        w[8] = w[0] + w[3] + w[4] + w[7] + std::max(w[1], w[2]) + std::max(w[5], w[6]);
        h[8] = std::max(h[1] + h[2], h[0]);
    }
    return sizes;
}
