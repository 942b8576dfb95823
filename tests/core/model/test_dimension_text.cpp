// Dimension value texts: the number formats, the composed texts and their sizes.

#include "core/model/styles/DimensionTextFormat.h"
#include "core/model/styles/CDimensionStyle.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace {
// Written as UTF-8 bytes, so the expected text does not depend on the encoding of the source file.
// Being a separate string also matters: a digit directly after the escape in one literal, as in 45
// degrees 30 minutes, would be read as part of it.
const std::string kDeg = "\xC2\xB0";
const std::string kPm = "\xC2\xB1";

// One row of the table below. The fields from value to zeroInches stand in the order of the
// FormatLinearNumber arguments, and rows are filled by position.
struct LinearCase {
    // Becomes part of the gtest name, so it must be unique within the table and made of letters
    // and digits.
    const char* name;
    double value;
    // 0 is scientific, 1 decimal, 2 engineering (feet and decimal inches), 3 architectural (feet
    // and fractional inches) and 4 fractional.
    int16_t format;
    int16_t precision;
    char separator;
    // True suppresses the zero before the separator, so 0.5 becomes ".500". A value of 0 without
    // decimals then has nothing left and gives an empty text.
    bool leading;
    // True strips zeros at the end of the decimals: "12,50" becomes "12,5". Zeros of the whole
    // part stay, so 100 remains "100".
    bool trailing;
    // True leaves out feet that are zero: 6.5 is written as 6.5" without a leading 0'. The next
    // flag does the same for inches, so 24 becomes 2'.
    bool zeroFeet;
    bool zeroInches;
    std::string expected;
};

class LinearNumber : public testing::TestWithParam<LinearCase> {};

TEST_P(LinearNumber, Formats)
{
    const LinearCase& c = GetParam();
    // Starts filled, so a formatter that appended to the string or left it alone would fail, above
    // all in the row that expects an empty text.
    std::string out = "previous";
    FormatLinearNumber(c.value, c.format, c.precision, c.separator, c.leading, c.trailing, c.zeroFeet, c.zeroInches,
                       out);
    EXPECT_EQ(out, c.expected);
}

// For the formats with feet the value is in inches: 30.5 is 2 times 12 plus 6.5, giving 2'-6.5" or
// 2'-6 1/2". Fractions come out reduced, as in 3/4 for 0.75. The scientific exponent has a sign
// and three digits, and its mantissa follows the same precision, separator and trailing-zero rules
// as decimals.
INSTANTIATE_TEST_SUITE_P(
    Table, LinearNumber,
    testing::Values(LinearCase{"DecimalComma", 12.5, 1, 2, ',', false, false, false, false, "12,50"},
                    LinearCase{"DecimalCommaTrailing", 12.5, 1, 2, ',', false, true, false, false, "12,5"},
                    LinearCase{"DecimalWholeTrailing", 100.0, 1, 0, '.', false, true, false, false, "100"},
                    LinearCase{"DecimalLeading", 0.5, 1, 3, '.', true, false, false, false, ".500"},
                    LinearCase{"DecimalZeroLeading", 0.0, 1, 0, '.', true, false, false, false, ""},
                    LinearCase{"Scientific", 1250.0, 0, 2, '.', false, true, false, false, "1.25E+003"},
                    LinearCase{"ScientificWhole", 1000.0, 0, 2, '.', false, true, false, false, "1E+003"},
                    LinearCase{"ScientificKept", 1250.0, 0, 4, '.', false, false, false, false, "1.2500E+003"},
                    LinearCase{"ScientificSmall", 0.00125, 0, 2, ',', false, false, false, false, "1,25E-003"},
                    LinearCase{"Engineering", 30.5, 2, 1, '.', false, false, false, false, "2'-6.5\""},
                    LinearCase{"EngineeringNoFeet", 6.5, 2, 1, '.', false, false, true, false, "6.5\""},
                    LinearCase{"EngineeringNoInches", 24.0, 2, 2, '.', false, false, false, true, "2'"},
                    LinearCase{"Architectural", 30.5, 3, 4, '.', false, false, false, false, "2'-6 1/2\""},
                    LinearCase{"ArchitecturalWhole", 30.0, 3, 4, '.', false, false, false, false, "2'-6 \""},
                    LinearCase{"ArchitecturalFraction", 0.25, 3, 4, '.', false, false, true, true, "1/4\""},
                    LinearCase{"ArchitecturalNoCarry", 6.9999, 3, 4, '.', false, false, true, true, "6 1/1\""},
                    LinearCase{"Fractional", 3.75, 4, 3, '.', false, false, false, false, "3 3/4"},
                    LinearCase{"FractionalLeading", 0.75, 4, 3, '.', true, false, false, false, "3/4"},
                    LinearCase{"FractionalWhole", 3.0, 4, 3, '.', false, false, false, false, "3 "}),
    [](const testing::TestParamInfo<LinearCase>& info) { return std::string(info.param.name); });

// Linear formats end at 4 and angular ones at 3. The first number past each range must leave the
// caller's text as it was, not clear it.
TEST(LinearNumberFormat, UnknownFormatLeavesTextUnchanged)
{
    std::string out = "kept";
    FormatLinearNumber(1.0, 5, 2, '.', false, false, false, false, out);
    EXPECT_EQ(out, "kept");
    FormatAngleNumber(1.0, 4, 2, '.', false, false, out);
    EXPECT_EQ(out, "kept");
}

TEST(LinearNumberFormat, HugeValuesShowNoFraction)
{
    // Far beyond the whole parts the fractional formats carry.
    for (const double value : {1e20, -1e20, 1.02768e249})
        for (const int16_t format : {3, 4}) {
            std::string out;
            FormatLinearNumber(value, format, 4, '.', false, false, false, false, out);
            EXPECT_EQ(out.find('/'), std::string::npos) << value << " " << format << ": " << out;
        }
}

TEST(LinearNumberFormat, RoundToIncrement)
{
    // 12.26 / 0.25 is 49.04 and rounds to 49 steps, giving 12.25; 12.38 / 0.25 is 49.52 and rounds
    // to 50, giving 12.5. A zero or tiny increment means no rounding, which also avoids dividing
    // by zero.
    EXPECT_DOUBLE_EQ(RoundToIncrement(12.26, 0.25), 12.25);
    EXPECT_DOUBLE_EQ(RoundToIncrement(12.38, 0.25), 12.5);
    EXPECT_DOUBLE_EQ(RoundToIncrement(12.38, 0.5e-7), 12.38);
    EXPECT_DOUBLE_EQ(RoundToIncrement(12.38, 0.0), 12.38);
}

// Angles come in radians in every format; the conversion to the shown unit is the formatter's
// work.
struct AngleCase {
    const char* name;
    double radians;
    // 0 is decimal degrees, 1 degrees, minutes and seconds, 2 gradians and 3 radians.
    int16_t format;
    // In format 1 it selects how many parts appear: 0 gives degrees, 2 adds minutes, 3 and 4 add
    // seconds, and 6 gives the seconds two decimals. Parts left out are cut, not rounded: 45.5
    // degrees at 0 is 45.
    int16_t precision;
    bool leading;
    bool trailing;
    std::string expected;
};

class AngleNumber : public testing::TestWithParam<AngleCase> {};

TEST_P(AngleNumber, Formats)
{
    const AngleCase& c = GetParam();
    std::string out;
    FormatAngleNumber(c.radians, c.format, c.precision, '.', c.leading, c.trailing, out);
    EXPECT_EQ(out, c.expected);
}

// Radians per degree, so that table rows and tolerances can be written in degrees.
constexpr double kDegree = std::numbers::pi / 180.0;

// In the row with decimal seconds, 45 + 30/60 + 7.25/3600 degrees comes back as 45 degrees, 30
// minutes, 07.25 seconds: the seconds are padded to two digits. A quarter turn is 100 gradians.
// With trailing suppression, minutes that are zero disappear.
INSTANTIATE_TEST_SUITE_P(
    Table, AngleNumber,
    testing::Values(AngleCase{"Degrees", std::numbers::pi / 2, 0, 0, false, false, "90" + kDeg},
                    AngleCase{"DegreesTrailing", std::numbers::pi / 2, 0, 0, false, true, "90" + kDeg},
                    AngleCase{"DegreesHalf", 30.5 * kDegree, 0, 2, false, true, "30.5" + kDeg},
                    AngleCase{"DmsDegreesOnly", 45.5 * kDegree, 1, 0, false, false, "45" + kDeg},
                    AngleCase{"DmsMinutes", 45.5 * kDegree, 1, 2, false, false, "45" + kDeg + "30'"},
                    AngleCase{"DmsSeconds", 45.5 * kDegree, 1, 4, false, false, "45" + kDeg + "30'00\""},
                    AngleCase{"DmsPrecisionThree", 45.5 * kDegree, 1, 3, false, false, "45" + kDeg + "30'00\""},
                    AngleCase{"DmsDecimalSeconds", (45.0 + 30.0 / 60 + 7.25 / 3600) * kDegree, 1, 6, false, false,
                              "45" + kDeg + "30'07.25\""},
                    AngleCase{"DmsSuppressedZeroMinutes", 45.0 * kDegree, 1, 2, false, true, "45" + kDeg},
                    AngleCase{"Gradians", std::numbers::pi / 2, 2, 1, false, false, "100.0g"},
                    AngleCase{"Radians", 1.5, 3, 2, false, false, "1.50r"}),
    [](const testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

// Common starting point: decimal numbers with two places and no zeros suppressed, so 10 reads
// "10.00". Everything else keeps the style's defaults, and each test sets what it is about.
CDimensionStyle DecimalStyle()
{
    CDimensionStyle s;
    s.linearFormat = 1;
    s.linearPrecision = 2;
    s.suppressLeading = 0;
    s.suppressTrailing = 0;
    return s;
}

// The pieces are returned separately so that the tolerances can be stacked between value and
// suffix. The prefix is already joined to the value, while the suffix stays apart; upper and lower
// bring their own sign and a leading space.
TEST(DimensionTexts, DeviationTolerances)
{
    CDimensionStyle s = DecimalStyle();
    s.toleranceMethod = 2;
    s.toleranceUpper = 0.1;
    s.toleranceLower = 0.05;
    s.tolerancePrecision = 2;
    s.prefix = "R";
    s.suffix = " mm";
    DimensionTextSet t;
    FormatPrimaryTexts(s, "", 10.0, t);
    EXPECT_EQ(t.value, "R10.00");
    EXPECT_EQ(t.upper, " +0.10");
    EXPECT_EQ(t.lower, " -0.05");
    EXPECT_EQ(t.suffix, " mm");
}

// Method 1 needs a single tolerance text and leaves lower empty. Method 3 replaces the value by
// its limits, 10 + 0.1 and 10 - 0.2, written with the tolerance precision: "10.1", not "10.10".
TEST(DimensionTexts, SymmetricalAndLimits)
{
    CDimensionStyle s = DecimalStyle();
    s.toleranceMethod = 1;
    s.toleranceUpper = 0.1;
    s.tolerancePrecision = 1;
    DimensionTextSet t;
    FormatPrimaryTexts(s, "", 10.0, t);
    EXPECT_EQ(t.upper, " " + kPm + "0.1");
    EXPECT_TRUE(t.lower.empty());

    s.toleranceMethod = 3;
    s.toleranceLower = 0.2;
    // Reuses the filled set, so the empty value also shows that old contents are cleared.
    FormatPrimaryTexts(s, "", 10.0, t);
    EXPECT_EQ(t.value, "");
    EXPECT_EQ(t.upper, "10.1");
    EXPECT_EQ(t.lower, "9.8");
}

TEST(DimensionTexts, ScaleRoundOffAndSurroundingTexts)
{
    CDimensionStyle s = DecimalStyle();
    s.linearScale = 2.0;
    s.roundOff = 0.25;
    s.textBefore = "<";
    s.textAfter = ">";
    DimensionTextSet t;
    // Scale comes before rounding: 6.13 times 2 is 12.26, which rounds to 12.25. The other order
    // would round 6.13 to 6.25 and end at 12.50.
    FormatPrimaryTexts(s, "", 6.13, t);
    EXPECT_EQ(t.value, "<12.25>");
}

TEST(DimensionTexts, AlternateUnitsAfterThePrimaryValue)
{
    CDimensionStyle s = DecimalStyle();
    s.showAlternateUnits = 1;
    s.altMultiplier = 25.4;
    s.altFormat = 1;
    s.altPrecision = 2;
    s.altPlacement = 0;
    DimensionTextSet t;
    // 10 times 25.4 is 254. The opening bracket belongs to the value and the closing one to the
    // suffix, so tolerances fall inside the brackets. The two spaces separate it from the primary
    // value on the same line and vanish when it has its own line.
    FormatAlternateTexts(s, "", 10.0, t);
    EXPECT_EQ(t.value, "  [254.00");
    EXPECT_EQ(t.suffix, "]");
    s.altPlacement = 1;
    FormatAlternateTexts(s, "", 10.0, t);
    EXPECT_EQ(t.value, "[254.00");
}

TEST(DimensionTexts, AlternateUnitsOffLeaveSuffixAlone)
{
    CDimensionStyle s = DecimalStyle();
    s.showAlternateUnits = 0;
    // Filled in the order value, upper, lower, suffix. With alternate units off the first three
    // are cleared and the suffix is not touched, so a caller must not take it as empty.
    DimensionTextSet t{"a", "b", "c", "kept"};
    FormatAlternateTexts(s, "", 10.0, t);
    EXPECT_EQ(t.value, "");
    EXPECT_EQ(t.upper, "");
    EXPECT_EQ(t.lower, "");
    EXPECT_EQ(t.suffix, "kept");
}

TEST(DimensionTexts, UserTextReplacesEverything)
{
    CDimensionStyle s = DecimalStyle();
    s.toleranceMethod = 2;
    s.showAlternateUnits = 1;
    s.prefix = "P";
    // Slots 0 to 3 hold the primary value, upper, lower and suffix, and 4 to 7 the same for the
    // alternate units. User text goes into slot 0 as it is, without the prefix, and the others
    // stay empty despite the tolerance and alternate settings.
    const std::array<std::string, 8> linear = MakeDimensionTexts(s, "ABC", 10.0, true);
    EXPECT_EQ(linear[0], "ABC");
    for (std::size_t i = 1; i < linear.size(); ++i)
        EXPECT_EQ(linear[i], "") << i;
    const std::array<std::string, 8> angular = MakeDimensionTexts(s, "ABC", 1.0, false);
    EXPECT_EQ(angular[0], "ABC");
    EXPECT_EQ(angular[1], "");
}

// Tolerances of an angle are in radians too and are shown in the angular format. Unlike the linear
// ones they have no leading space, and 0.25 degrees at one decimal reads 0.3.
TEST(DimensionTexts, AngularDeviation)
{
    CDimensionStyle s = DecimalStyle();
    s.angularFormat = 0;
    s.angularPrecision = 0;
    s.toleranceMethod = 2;
    s.tolerancePrecision = 1;
    s.toleranceUpper = 0.5 * kDegree;
    s.toleranceLower = 0.25 * kDegree;
    s.linearScale = 3.0;  // angles ignore it
    DimensionTextSet t;
    FormatAngularTexts(s, "", std::numbers::pi / 4, t);
    EXPECT_EQ(t.value, "45" + kDeg);
    EXPECT_EQ(t.upper, "+0.5" + kDeg);
    EXPECT_EQ(t.lower, "-0.3" + kDeg);
}

// Widths and heights use the eight text slots plus index 8 for the whole block. Upper and lower
// tolerances are stacked, so the wider of them counts for the width and their sum for the height:
// here 2.5 + 2.5 against a value height of 5.
TEST(DimensionTexts, MeasuredSizesOnOneLineAndTwo)
{
    CDimensionStyle s = DecimalStyle();
    s.textHeight = 2.5f;
    s.featureScale = 2.0f;
    s.toleranceMethod = 2;
    s.toleranceUpper = 0.1;
    s.toleranceLower = 0.05;
    s.tolerancePrecision = 2;
    s.toleranceTextScale = 0.5f;
    s.showAlternateUnits = 1;
    s.altPlacement = 0;
    s.textStyle.widthFactor = 1.0f;
    const FixedAdvanceFontMetrics metrics(0.5);
    // unit = 2 * 2.5 * 0.01 = 0.05 drawing units per font unit; a character is 50 units wide.
    const DimensionTextSizes same = MeasureTexts(s, metrics, "", 10.0, true);
    EXPECT_DOUBLE_EQ(same.widths[0], 5 * 50 * 0.05);        // "10.00"
    EXPECT_DOUBLE_EQ(same.widths[1], 0.5 * 6 * 50 * 0.05);  // " +0.10" at tolerance scale
    EXPECT_DOUBLE_EQ(same.heights[0], 100 * 0.05);
    EXPECT_DOUBLE_EQ(same.heights[1], 0.5 * 100 * 0.05);
    const double line = same.widths[0] + same.widths[3] + same.widths[4] + same.widths[7] +
                        std::max(same.widths[1], same.widths[2]) + std::max(same.widths[5], same.widths[6]);
    EXPECT_DOUBLE_EQ(same.widths[8], line);
    EXPECT_DOUBLE_EQ(same.heights[8], std::max(same.heights[1] + same.heights[2], same.heights[0]));

    s.altPlacement = 1;
    // Measured again rather than reused, because the alternate text loses its two leading spaces
    // on a line of its own. The block is now as wide as the wider line and as high as both lines
    // together.
    const DimensionTextSizes below = MeasureTexts(s, metrics, "", 10.0, true);
    EXPECT_DOUBLE_EQ(below.heights[8], std::max(below.heights[1] + below.heights[2], below.heights[0]) +
                                           std::max(below.heights[4], below.heights[5] + below.heights[6]));
    const double primary = below.widths[0] + below.widths[3] + std::max(below.widths[1], below.widths[2]);
    const double alternate = below.widths[4] + below.widths[7] + std::max(below.widths[5], below.widths[6]);
    EXPECT_DOUBLE_EQ(below.widths[8], std::max(primary, alternate));
}

TEST(DimensionTexts, UnderlineCodesAreNotMeasured)
{
    CDimensionStyle s = DecimalStyle();
    s.textHeight = 1.0f;
    s.featureScale = 1.0f;
    const FixedAdvanceFontMetrics metrics(1.0);
    const DimensionTextSizes plain = MeasureTexts(s, metrics, "AB", 0.0, true);
    // %%u switches underlining and takes no room. Each character is 1 wide here, so counting the
    // code would give 5 instead of 2; the fixed value 2.0 keeps both results from being wrong in
    // the same way.
    const DimensionTextSizes coded = MeasureTexts(s, metrics, "%%uAB", 0.0, true);
    EXPECT_DOUBLE_EQ(plain.widths[0], coded.widths[0]);
    EXPECT_DOUBLE_EQ(plain.widths[0], 2.0);
}
}  // namespace
