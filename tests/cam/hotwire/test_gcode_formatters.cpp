/*
 * Pins the exact text that the 4-axis, 2-axis and tangential G-code formatters produce, along with
 * the number and line-break helpers of GCodeText. Most tests build a BlockWriter around one dialog
 * class, set its public fields, append blocks to a string and compare the result line by line. The
 * writer carries state from block to block (block number, last F, last angle, inverse-time mode),
 * so the order of the calls is part of what is tested. Clearing the string between calls drops the
 * text but keeps that state.
 */
#include "cam/hotwire/CDialGCode2Assi.h"
#include "cam/hotwire/CDialGCode4Assi.h"
#include "cam/hotwire/CDialGCodeTC.h"
#include "cam/hotwire/GCodeText.h"
#include "core/settings/IniFilePath.h"
#include "tests/cam/hotwire/GCodeBlockWriters.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"
#include "tests/support/TestSupport.h"

#include <clocale>
#include <locale>

using Lines = std::vector<std::string>;

class GCode4Formatter : public HotwireTest {};

TEST_F(GCode4Formatter, DefaultHeaderIsFourBlocks)
{
    BlockWriter<CDialGCode4Assi> f;
    std::string file;
    f.WriteHeader(file);
    EXPECT_EQ(SplitLines(file), (Lines{"G21", "G17", "G90", "F200.0000"}));
}

// Both locales are switched because text can be formatted through C++ streams or through the C
// library, and either could turn 1.5000 into 1,5000.
TEST_F(GCode4Formatter, NumbersDoNotFollowTheLocale)
{
    // A comma locale for C++ streams, and the C library's when the machine has one.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale object takes ownership of the Comma facet, so the bare new needs no delete.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    const char* cPrevious = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the buffer the pointer
    // refers to.
    const std::string saved = cPrevious ? cPrevious : "C";
    // When this locale is not installed the call returns null and changes nothing; the test then
    // exercises the stream locale alone.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    BlockWriter<CDialGCode4Assi> f;
    std::string file;
    f.WriteFeed(file, 1.5, 2.25, 3, 4);
    // Both locales are put back before the comparison, so a mismatch cannot leave the comma active
    // for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
    std::locale::global(previous);
    EXPECT_EQ(file, "G1X1.5000Y2.2500A3.0000Z4.0000F200.0000\n");
}

TEST_F(GCode4Formatter, SpacingAndNumbering)
{
    // Each case after the first turns on one flag. spaceAfterG puts a blank between words,
    // addSpace also puts one after each axis letter, twoDigit gives G01 and G00, and numbering
    // starts at N100 and goes up by 5.
    struct Case {
        int addSpace, spaceAfterG, twoDigit, numbering;
        Lines expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0, {"G1X10.0000Y20.0000A10.0000Z20.0000F200.0000", "G0X1.0000Y2.0000A3.0000Z4.0000"}},
        {0, 1, 0, 0, {"G1 X10.0000 Y20.0000 A10.0000 Z20.0000 F200.0000", "G0 X1.0000 Y2.0000 A3.0000 Z4.0000"}},
        {1,
         0,
         0,
         0,
         {"G1 X 10.0000 Y 20.0000 A 10.0000 Z 20.0000 F 200.0000", "G0 X 1.0000 Y 2.0000 A 3.0000 Z 4.0000"}},
        {0, 0, 1, 0, {"G01X10.0000Y20.0000A10.0000Z20.0000F200.0000", "G00X1.0000Y2.0000A3.0000Z4.0000"}},
        {0, 0, 0, 1, {"N100G1X10.0000Y20.0000A10.0000Z20.0000F200.0000", "N105G0X1.0000Y2.0000A3.0000Z4.0000"}},
    };
    for (const Case& c : cases) {
        BlockWriter<CDialGCode4Assi> f;
        f.AddSpazio = c.addSpace;
        f.AddSpazioDopoG = c.spaceAfterG;
        f.UsaGXX = c.twoDigit;
        f.AbilitaNumBlocchi = c.numbering;
        // The order is flags first, then UpdateSpacing, then the blocks. Tests that switch only
        // numbering or comments do without this call.
        f.UpdateSpacing();
        std::string file;
        f.WriteFeed(file, 10, 20, 10, 20);
        f.WriteRapid(file, 1, 2, 3, 4, false, false);
        EXPECT_EQ(SplitLines(file), c.expected) << c.addSpace << c.spaceAfterG << c.twoDigit << c.numbering;
    }
}

// Comment lines and the free header and footer texts neither carry a block number nor use one up.
// G90 is N110 and the F block after two more lines of comment is N115, with no gap. The header
// text goes ahead of the generated G21.
TEST_F(GCode4Formatter, NumberedHeaderSkipsTextAndComments)
{
    BlockWriter<CDialGCode4Assi> f;
    f.AbilitaNumBlocchi = 1;
    f.AddCommenti = 1;
    f.Header = "(first)\r\n(second)";
    f.Footer = "M30";
    std::string file;
    f.WriteHeader(file);
    f.WriteFooter(file);
    EXPECT_EQ(SplitLines(file),
              (Lines{";Begin Header section", "(first)", "(second)", "N100G21", "N105G17", "N110G90",
                     ";End Header section", "N115F200.0000", ";Begin Footer section", "M30", ";End Footer section"}));
}

// With comments on, an empty footer gives not even the begin and end lines that frame a footer
// text.
TEST_F(GCode4Formatter, EmptyFooterWritesNothing)
{
    BlockWriter<CDialGCode4Assi> f;
    f.AddCommenti = 1;
    std::string file;
    f.WriteFooter(file);
    EXPECT_EQ(file, "");
}

// A value loses its sign only if all its printed decimals are zero. Millimetres print four
// decimals, so -0.00001 becomes 0.0000 while -0.001 stays -0.0010; inches print six, so the value
// has to be smaller to vanish.
TEST_F(GCode4Formatter, NegativeZeroLosesItsSign)
{
    struct Case {
        int unit;
        double value;
        std::string expected;
    };
    const Case cases[] = {
        {0, -0.00001, "G0X0.0000Y0.0000A0.0000Z0.0000"},
        {0, -0.0, "G0X0.0000Y0.0000A0.0000Z0.0000"},
        {1, -0.0000001, "G0X0.000000Y0.000000A0.000000Z0.000000"},
        {0, -0.001, "G0X-0.0010Y-0.0010A-0.0010Z-0.0010"},
    };
    for (const Case& c : cases) {
        GetUnitOfMeasure().SetCode(c.unit);
        BlockWriter<CDialGCode4Assi> f;
        std::string file;
        f.WriteRapid(file, c.value, c.value, c.value, c.value, true, true);
        EXPECT_EQ(file, c.expected + "\n") << c.value;
    }
}

// Offsets and speed are held in millimetres, coordinates arrive in the current unit. The offset
// 25.4 becomes 1 in, so X 1 is written as 2; 50.8 becomes 2 in, so Y 1 is written as 3; and 200
// mm/min becomes 200 / 25.4 = 7.874016.
TEST_F(GCode4Formatter, InchesConvertSpeedAndOffsets)
{
    GetUnitOfMeasure().SetCode(1);
    BlockWriter<CDialGCode4Assi> f;
    f.OffsetX = 25.4;
    f.OffsetY = 50.8;
    std::string file;
    f.WriteHeader(file);
    f.WriteFeed(file, 1, 1, 1, 1);
    EXPECT_EQ(SplitLines(file),
              (Lines{"G20", "G17", "G90", "F7.874016", "G1X2.000000Y3.000000A2.000000Z3.000000F7.874016"}));
}

// The F in the header does not count as already given: the first feed repeats F200, the second
// leaves it out. A speed of 50 writes its own F, and -1 writes none. With UsaUnSoloF off, the F
// comes back even on a plain feed.
TEST_F(GCode4Formatter, OneFOnlyAndGivenSpeeds)
{
    BlockWriter<CDialGCode4Assi> f;
    std::string file;
    f.WriteHeader(file);
    file.clear();
    f.WriteFeed(file, 0, 0, 0, 0);
    f.WriteFeed(file, 1, 0, 1, 0);
    f.WriteFeedAtSpeed(file, 2, 0, 2, 0, 50);
    f.WriteFeedAtSpeed(file, 3, 0, 3, 0, -1);
    f.UsaUnSoloF = 0;
    f.WriteFeed(file, 4, 0, 4, 0);
    EXPECT_EQ(SplitLines(file), (Lines{"G1X0.0000Y0.0000A0.0000Z0.0000F200.0000", "G1X1.0000Y0.0000A1.0000Z0.0000",
                                       "G1X2.0000Y0.0000A2.0000Z0.0000F50.0000", "G1X3.0000Y0.0000A3.0000Z0.0000",
                                       "G1X4.0000Y0.0000A4.0000Z0.0000F200.0000"}));
}

// The two flags work separately: the first drops OffsetX from X and A, the second drops OffsetY
// from Y and Z. With offsets 5 and 7, the last call (true, false) keeps X1 and A3 but moves Y2 to
// Y9 and Z4 to Z11.
TEST_F(GCode4Formatter, HomeRapidIgnoresOffsetsAlsoInSlowMoves)
{
    BlockWriter<CDialGCode4Assi> f;
    f.OffsetX = 5;
    f.OffsetY = 7;
    std::string file;
    f.WriteRapid(file, 1, 2, 3, 4, true, true);
    f.WriteRapid(file, 1, 2, 3, 4, false, false);
    f.Settings().slowRapids = true;
    f.WriteRapid(file, 1, 2, 3, 4, true, true);
    f.WriteRapid(file, 1, 2, 3, 4, true, false);
    EXPECT_EQ(SplitLines(file), (Lines{"G0X1.0000Y2.0000A3.0000Z4.0000", "G0X6.0000Y9.0000A8.0000Z11.0000",
                                       "G1X1.0000Y2.0000A3.0000Z4.0000F200.0000", "G1X1.0000Y9.0000A3.0000Z11.0000"}));
}

TEST_F(GCode4Formatter, InverseTimeSlowMovesUntilG94)
{
    // With this option WriteRapid gives G1 blocks, which take a feed, so the inverse-time F can
    // show up in a rapid.
    GetOptions().NO_G0 = 1;
    BlockWriter<CDialGCode4Assi> f;
    f.Header = "G93";  // raw header text does not switch the mode
    std::string file;
    f.WriteHeader(file);
    EXPECT_FALSE(f.IsInverseTime());
    file.clear();
    // WriteBlock does switch the mode, in contrast to the header text above.
    f.WriteBlock(file, "G93");
    // Left tower moves 5 (3-4-5), right tower 10: F = 200 / 10.
    f.WriteRapid(file, 3, 4, 6, 8, false, false);
    // No move at all: divided by the smallest move, 0.001.
    f.WriteRapid(file, 3, 4, 6, 8, false, false);
    f.WriteBlock(file, "G94");
    f.WriteRapid(file, 0, 0, 0, 0, false, false);
    EXPECT_EQ(SplitLines(file),
              (Lines{"G93", "G1X3.0000Y4.0000A6.0000Z8.0000F20.0000", "G1X3.0000Y4.0000A6.0000Z8.0000F200000.0000",
                     "G94", "G1X0.0000Y0.0000A0.0000Z0.0000"}));
}

// The first writer lives in its own scope, so the second one can get its values only from the
// settings store, which its constructor reads.
TEST_F(GCode4Formatter, SettingsRoundTripWithLineBreaks)
{
    {
        BlockWriter<CDialGCode4Assi> f;
        f.Header = "G40\r\nG49";
        f.NomeAsseHR = "U";
        f.OffsetX = 1.25;
        ASSERT_TRUE(f.SaveSettings());
    }
    // An INI value takes up one line, so line breaks are stored as the mark <CR>.
    EXPECT_EQ(IniFilePath().IniReadString("GCode4Assi", "Header", ""), "G40<CR>G49");
    BlockWriter<CDialGCode4Assi> g;
    EXPECT_EQ(g.Header, "G40\r\nG49");
    EXPECT_EQ(g.NomeAsseHR, "U");
    EXPECT_DOUBLE_EQ(g.OffsetX, 1.25);
    std::string file;
    g.WriteHeader(file);
    EXPECT_EQ(SplitLines(file).front(), "G40");
    EXPECT_EQ(SplitLines(file)[1], "G49");
}

class GCode2Formatter : public HotwireTest {};

// The 2-axis writer lets a G93 block through as text and gives the slow move after it no
// inverse-time F, unlike the 4-axis writer.
TEST_F(GCode2Formatter, BlocksCommentsAndNoInverseTime)
{
    BlockWriter<CDialGCode2Assi> f;
    f.AddCommenti = 1;
    std::string file;
    f.WriteComment(file, "Start Cutting Blocks");
    f.WriteFeed(file, 10, 20);
    f.WriteFeed(file, 11, 20);
    f.Settings().slowRapids = true;
    f.WriteBlock(file, "G93");
    f.WriteRapid(file, 0, 0, true, true);
    EXPECT_EQ(SplitLines(file), (Lines{"; Start Cutting Blocks", "G1X10.0000Y20.0000F200.0000", "G1X11.0000Y20.0000",
                                       "G93", "G1X0.0000Y0.0000"}));
}

TEST_F(GCode2Formatter, HeaderWritesTheSettingsItHolds)
{
    BlockWriter<CDialGCode2Assi> f;
    f.AbilitaNumBlocchi = 1;  // in memory only: writing does not read the stored values again
    std::string file;
    f.WriteHeader(file);
    EXPECT_EQ(SplitLines(file), (Lines{"N100G21", "N105G17", "N110G90", "N115F200.0000"}));
}

class GCodeTCFormatter : public HotwireTest {};

TEST_F(GCodeTCFormatter, FeedsArcsAndAngles)
{
    BlockWriter<CDialGCodeTC> f;
    std::string file;
    f.WriteHeader(file);
    file.clear();
    // Switching the single-F rule off forces an F into the next block; once it is back on, the
    // unchanged speed is left out of the feed, the arcs and the rest.
    f.UsaUnSoloF = 0;
    f.WriteFeed(file, 10, 20, 90);
    f.UsaUnSoloF = 1;
    f.WriteFeed(file, 10, 30, 90);
    f.WriteArcCW(file, 1, 2, 5, 90);
    f.WriteArcCCW(file, 1, 2, 5, 90);
    f.WriteRapidZ(file, 3);
    EXPECT_EQ(SplitLines(file), (Lines{"G1X10.0000Y20.0000A90.0F120.0000", "G1X10.0000Y30.0000A90.0",
                                       "G2X1.0000Y2.0000R5.0000A90.0", "G3X1.0000Y2.0000R5.0000A90.0", "G0Z3.0000"}));
}

// An angle is shifted by full turns to lie within 180 degrees of the last one. After 170, -170
// becomes 190, a turn of 20 instead of 340. From 190, 0 becomes 360 (170 away), but 10 is exactly
// 180 away and stays as it is.
TEST_F(GCodeTCFormatter, RotaryAxisTurnsAtMostHalfATurn)
{
    struct Case {
        std::vector<double> angles;
        std::vector<double> written;
    };
    const Case cases[] = {
        {{170, -170}, {170, 190}}, {{170, -170, 10}, {170, 190, 10}}, {{170, -170, 0}, {170, 190, 360}},
        {{-90, 180}, {-90, -180}}, {{0, 350, 340}, {0, -10, -20}},
    };
    for (const Case& c : cases) {
        // A fresh writer for each case, because the last angle is kept inside it.
        BlockWriter<CDialGCodeTC> f;
        std::vector<double> written;
        for (const double a : c.angles)
            written.push_back(f.NormalizeAngle(a));
        EXPECT_EQ(written, c.written);
    }
    BlockWriter<CDialGCodeTC> f;
    std::string file;
    f.WriteHeader(file);
    file.clear();
    f.WriteFeed(file, 0, 0, 170);
    f.WriteFeed(file, 0, 0, -170);
    EXPECT_EQ(SplitLines(file)[1], "G1X0.0000Y0.0000A190.0");
    // An angle that rounds to zero is written without a minus sign.
    for (const double a : {-0.0, -0.04}) {
        BlockWriter<CDialGCodeTC> g;
        std::string text;
        g.WriteHeader(text);
        text.clear();
        g.UsaUnSoloF = 0;
        g.WriteFeed(text, 0, 0, a);
        EXPECT_EQ(SplitLines(text)[0], "G1X0.0000Y0.0000A0.0F120.0000") << a;
    }
}

TEST_F(GCodeTCFormatter, CommentsHaveOneBlankAndSlowMovesFeed)
{
    BlockWriter<CDialGCodeTC> f;
    f.AddCommenti = 1;
    ASSERT_TRUE(f.SaveSettings());
    GetOptions().NO_G0 = 1;
    std::string file;
    f.WriteHeader(file);
    f.WriteRapid(file, 1, 2, 0);
    f.WriteRapidZ(file, 5);
    const Lines lines = SplitLines(file);
    EXPECT_EQ(lines.front(), "; Begin Header section");
    // The two slow moves are the last two lines. The first carries the F, the second has the same
    // speed and leaves it out.
    EXPECT_EQ(lines[lines.size() - 2], "G1X1.0000Y2.0000A0.0F120.0000");
    EXPECT_EQ(lines.back(), "G1Z5.0000");
}

TEST(GCodeText, FixedNumbersAndStoredLineBreaks)
{
    EXPECT_EQ(FormatFixed(1.23456, 4), "1.2346");
    EXPECT_EQ(FormatFixed(-2.5, 1), "-2.5");
    // The digits must end after the given number of decimals: -0.00001 has five, so it is not
    // taken for -0.0000 with a 1 behind it.
    EXPECT_EQ(RemoveNegativeZero("X-0.0000Y-0.00001Z-0.0000", 4), "X0.0000Y-0.00001Z0.0000");
    EXPECT_EQ(CrToLineBreaks("a<CR>b<CR>"), "a\r\nb\r\n");
    // A bare line feed is stored like a full line break, so it comes back as carriage return and
    // line feed.
    EXPECT_EQ(LineBreaksToCr("a\r\nb\nc"), "a<CR>b<CR>c");
}
