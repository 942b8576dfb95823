/*
 * Checks how typed text is read as lengths, angles, points and leading integers. Each suite is a
 * table of rows: a case struct holds the text and the expected outcome, and one parameterised test
 * body runs for every row. The length, angle and point bodies build a fresh evaluator and a reader
 * on it, so no row depends on another. They seed the output variables before the call, which lets
 * a row also show what the reader writes or leaves alone. The integer suite calls a free function
 * that returns an optional instead.
 */
#include "cad/commands/TypedValues.h"
#include "core/expr/CExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// An absolute tolerance, so the same bound applies to 0.01 degrees and to 1676.4 millimetres.
constexpr double kTol = 1e-9;

struct LengthCase {
    const char* name;
    std::string text;
    // Millimetres in one drawing unit, used to convert feet and inches: 5'6" is 66 inches or
    // 1676.4 mm, which stays 1676.4 with factor 1.0 and becomes 66 with 25.4.
    double unitFactor;
    bool ok;
    // Compared only when ok is true; the 0.0 in the failing rows is a filler.
    double value;
};

class TypedLength : public testing::TestWithParam<LengthCase> {};

TEST_P(TypedLength, ReadsFeetInchesAndExpressions)
{
    const LengthCase& c = GetParam();
    CExpressionEvaluator evaluator;
    TypedValueReader reader(evaluator, c.unitFactor);
    // No row expects -1, so a successful read that forgot to write its result would show, even
    // where the right answer is zero.
    double v = -1.0;
    EXPECT_EQ(reader.ParseLength(c.text, v), c.ok);
    if (c.ok) {
        EXPECT_NEAR(v, c.value, kTol);
    }
}

// Feet and inches add up before conversion: 5'6" is (5 * 12 + 6) * 25.4 = 1676.4. A part left
// empty beside a mark counts as zero, so a lone mark succeeds with 0, while text with nothing in
// it fails. One unreadable part fails the whole entry, even when the other part is a good number.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedLength,
    testing::Values(LengthCase{"Plain", "12.5", 1.0, true, 12.5}, LengthCase{"Expression", "2*(3+4)", 1.0, true, 14.0},
                    LengthCase{"FeetAndInchesInMillimetres", "5'6\"", 1.0, true, 1676.4},
                    LengthCase{"FeetAndInchesInInches", "5'6\"", 25.4, true, 66.0},
                    LengthCase{"TwoInches", "2\"", 1.0, true, 50.8}, LengthCase{"FeetOnly", "1'", 1.0, true, 304.8},
                    LengthCase{"InchMarkAlone", "\"", 1.0, true, 0.0},
                    LengthCase{"BothPartsEmpty", "'", 1.0, true, 0.0}, LengthCase{"BadFeet", "x'6", 1.0, false, 0.0},
                    LengthCase{"BadInches", "5'y\"", 1.0, false, 0.0}, LengthCase{"Empty", "", 1.0, false, 0.0},
                    LengthCase{"Garbage", "abc", 1.0, false, 0.0}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

struct AngleCase {
    const char* name;
    std::string text;
    bool ok;
    // Also holds for failing rows: it is the value the output must have after the call, whatever
    // ok says.
    double degrees;
};

class TypedAngle : public testing::TestWithParam<AngleCase> {};

TEST_P(TypedAngle, ReadsDegreesMinutesSeconds)
{
    const AngleCase& c = GetParam();
    CExpressionEvaluator evaluator;
    TypedValueReader reader(evaluator, 1.0);
    double v = -1.0;
    EXPECT_EQ(reader.ParseAngle(c.text, v), c.ok);
    // Not guarded by ok, unlike the length test: a failed read has to overwrite the -1 with zero.
    EXPECT_NEAR(v, c.degrees, kTol);
}

// Minutes count as 1/60 and seconds as 1/3600 of a degree: 10D30'36" is 10 + 0.5 + 0.01 = 10.51.
// Minutes alone may pass 60, so 90' gives 1.5. Empty text succeeds here, whereas as a length it
// fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedAngle,
    testing::Values(AngleCase{"Degrees", "45", true, 45.0}, AngleCase{"DegreesMinutes", "30D15'", true, 30.25},
                    AngleCase{"DegreesMinutesSeconds", "10D30'36\"", true, 10.51},
                    AngleCase{"MinutesOnly", "90'", true, 1.5}, AngleCase{"SecondsOnly", "36\"", true, 0.01},
                    // A lower-case d is no mark: the whole text before the minutes mark is the
                    // minutes, which the evaluator reads as far as it can (30).
                    AngleCase{"LowerCaseDIsNoMark", "30d15'", true, 0.5},
                    AngleCase{"EmptySucceedsWithZero", "", true, 0.0}, AngleCase{"BadDegrees", "xD15'", false, 0.0},
                    AngleCase{"Expression", "180/4", true, 45.0}),
    [](const testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

struct PointCase {
    const char* name;
    std::string text;
    // The base that entries starting with @ are measured from, and the start of a direct distance.
    CPoint2D last;
    // Gives a bare distance its direction, and supplies the coordinate left out of an absolute
    // entry such as ",7".
    CPoint2D cursor;
    // NotAPoint is for text that does not begin like a point, such as a command word; Refused is
    // for text that does but cannot be read through.
    TypedPoint result;
    CPoint2D point;  // for Point; else the cursor stays
};

class TypedPointEntry : public testing::TestWithParam<PointCase> {};

TEST_P(TypedPointEntry, PlacesOrRefuses)
{
    const PointCase& c = GetParam();
    CExpressionEvaluator evaluator;
    TypedValueReader reader(evaluator, 1.0);
    // x and y go in as the cursor and come out as the point, so they must be set before the call.
    double x = c.cursor.x;
    double y = c.cursor.y;
    EXPECT_EQ(reader.ParsePoint(c.text, c.last, x, y), c.result);
    // Both NotAPoint and Refused must leave the cursor as it was, with no half-read coordinate
    // written.
    const CPoint2D expected = c.result == TypedPoint::Point ? c.point : c.cursor;
    EXPECT_NEAR(x, expected.x, 1e-9);
    EXPECT_NEAR(y, expected.y, 1e-9);
}

// A direct distance runs from the last point towards the cursor: 10 towards (3, 4), which is 5
// away, gives (6, 8), with or without @. A missing coordinate is taken from the cursor in an
// absolute entry, so ",7" gives (2, 7), but is a zero offset in a relative one, so "@,7" from (1,
// 1) gives (1, 8). Polar entries start at the origin unless @ makes them start at the last point.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedPointEntry,
    testing::Values(PointCase{"RelativePolar", "@10<90", {5, 5}, {0, 0}, TypedPoint::Point, {5, 15}},
                    PointCase{"AbsolutePolar", "10<90", {5, 5}, {0, 0}, TypedPoint::Point, {0, 10}},
                    PointCase{"PolarOtherMark", "10>180", {0, 0}, {3, 3}, TypedPoint::Point, {-10, 0}},
                    PointCase{"PolarWithMinutes",
                              "@2<30D15'",
                              {0, 0},
                              {0, 0},
                              TypedPoint::Point,
                              {2 * std::cos(30.25 * M_PI / 180), 2 * std::sin(30.25 * M_PI / 180)}},
                    PointCase{"DirectDistance", "10", {0, 0}, {3, 4}, TypedPoint::Point, {6, 8}},
                    PointCase{"DirectDistanceRelative", "@10", {0, 0}, {3, 4}, TypedPoint::Point, {6, 8}},
                    PointCase{"DirectDistanceFeet", "5'6\"", {0, 0}, {0, 1}, TypedPoint::Point, {0, 1676.4}},
                    PointCase{"Cartesian", "12,-3.5", {1, 1}, {7, 7}, TypedPoint::Point, {12, -3.5}},
                    PointCase{"OnlyY", ",7", {0, 0}, {2, 3}, TypedPoint::Point, {2, 7}},
                    PointCase{"OnlyX", "4,", {0, 0}, {2, 3}, TypedPoint::Point, {4, 3}},
                    PointCase{"RelativeOnlyY", "@,7", {1, 1}, {9, 9}, TypedPoint::Point, {1, 8}},
                    PointCase{"RelativeOnlyX", "@10,", {1, 1}, {9, 9}, TypedPoint::Point, {11, 1}},
                    PointCase{"RelativeCartesian", "@ 2, 3", {1, 1}, {9, 9}, TypedPoint::Point, {3, 4}},
                    PointCase{"LeadingBlanks", "   +1,2", {0, 0}, {9, 9}, TypedPoint::Point, {1, 2}},
                    PointCase{"Letter", "LINE", {0, 0}, {9, 9}, TypedPoint::NotAPoint, {}},
                    PointCase{"Empty", "", {0, 0}, {9, 9}, TypedPoint::NotAPoint, {}},
                    PointCase{"AtAlone", "@", {0, 0}, {9, 9}, TypedPoint::NotAPoint, {}},
                    PointCase{"DotFirst", ".5,1", {0, 0}, {9, 9}, TypedPoint::NotAPoint, {}},
                    // Looks like a point, but a part cannot be read: refused, nothing placed.
                    PointCase{"UnreadableY", "5,abc", {0, 0}, {9, 9}, TypedPoint::Refused, {}},
                    PointCase{"UnreadableX", "5*,1", {0, 0}, {9, 9}, TypedPoint::Refused, {}},
                    PointCase{"UnreadableDistance", "1+,", {0, 0}, {9, 9}, TypedPoint::Refused, {}},
                    PointCase{"PolarWithoutDistance", "@<45", {0, 0}, {9, 9}, TypedPoint::Refused, {}},
                    PointCase{"PolarBadAngle", "10<zz", {0, 0}, {9, 9}, TypedPoint::Refused, {}},
                    PointCase{"DirectDistanceUnreadable", "5*", {0, 0}, {9, 9}, TypedPoint::Refused, {}}),
    [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

struct IntegerCase {
    const char* name;
    std::string text;
    // Empty only when the number does not fit; text without digits gives 0, not an empty value.
    std::optional<long long> value;
};

class LeadingInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(LeadingInteger, ReadsAsTheCLibrary)
{
    EXPECT_EQ(ReadLeadingInteger(GetParam().text), GetParam().value);
}

// Leading blanks and a sign are accepted and reading stops at the first character that is no
// digit, so " -17abc" gives -17. The lowest long long must still be read as a number, not taken
// for an overflow.
INSTANTIATE_TEST_SUITE_P(Cases, LeadingInteger,
                         testing::Values(IntegerCase{"Plain", "42", 42}, IntegerCase{"Signed", " -17abc", -17},
                                         IntegerCase{"NoDigits", "abc", 0}, IntegerCase{"Plus", "+7", 7},
                                         IntegerCase{"Large", "70000", 70000},
                                         IntegerCase{"Lowest", "-9223372036854775808",
                                                     std::numeric_limits<long long>::min()},
                                         IntegerCase{"TooLarge", "99999999999999999999", std::nullopt}),
                         [](const testing::TestParamInfo<IntegerCase>& info) { return std::string(info.param.name); });

}  // namespace
