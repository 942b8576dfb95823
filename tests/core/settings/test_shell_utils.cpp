/*
 * Pins the results of the free functions in ShellUtils, mostly with tables of input and expected
 * output. The string, number and date helpers are checked on values alone, while the copy helpers
 * work on real files below TestHome. For those, the state of the disk after a failure matters as
 * much as the returned flag.
 */
#include "core/settings/ShellUtils.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

// A star matches any run, the empty one included. "*ab" on "abab" needs the star to give up its
// first match, since "ab" at the start leaves text over; "*a*a" on "a" fails because both letters
// need a character of their own.
TEST(MatchWildcard, CaseTable)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool ignoreCase;
        bool match;
    };
    const Case cases[] = {
        {"abab", "*ab", false, true},
        {"ab", "a*b*c", false, false},
        {"", "*", false, true},
        {"", "", false, true},
        {"", "a*", false, false},
        {"Test.TXT", "*.txt", true, true},
        {"Test.TXT", "*.txt", false, false},
        {"axxb", "a**b", false, true},
        {"axxb", "a*b", false, true},
        {"ab", "ab", false, true},
        {"abc", "ab", false, false},
        {"WALLS", "W**", false, true},
        {"abc", "a*", false, true},
        {"aXbXc", "a*b*c", false, true},
        {"ab", "*ab*", false, true},
        {"ba", "a*", false, false},
        {"aba", "*a*a", false, true},
        {"a", "*a*a", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.text, c.pattern, c.ignoreCase), c.match) << c.text << " ~ " << c.pattern;
}

TEST(ImageType, ByExtension)
{
    // The two lookups differ on an extension they do not know: for "x.jpeg" the first gives 0 and
    // the second -1. Case does not matter to the first.
    EXPECT_EQ(GetImageTypeFromExt("x.JPG"), 3);
    EXPECT_EQ(GetImageTypeFromExt("x.jpeg"), 0);
    EXPECT_EQ(GetImageTypeFromExt("a/b.Png"), 4);
    EXPECT_EQ(GetImageTypeFromExt("x.tif"), 6);
    EXPECT_EQ(GetImageTypeFromExtOrNone("x.jpeg"), -1);
    EXPECT_EQ(GetImageTypeFromExtOrNone("x.bmp"), 1);
    EXPECT_EQ(GetImageTypeFromExtOrNone("noext"), -1);
}

TEST(SanitizeFileName, CaseTable)
{
    // Outer blanks go, dots and colons become commas, and the other characters tested become
    // hyphens. The two bytes of the accented letter must give one hyphen, so the text has to be
    // walked by UTF-8 character, not by byte.
    const std::pair<const char*, const char*> cases[] = {
        {" a.b:c?d ", "a,b,c-d"},
        {"x*y\\z|w\"v<u>t/s", "x-y-z-w-v-u-t-s"},
        {"caf\xC3\xA9", "caf-"},  // one hyphen for one character
        {"  ", ""},
    };
    for (const auto& [in, out] : cases) {
        std::string s = in;
        SanitizeFileName(s);
        EXPECT_EQ(s, out) << in;
    }
}

TEST(ClampRaise, RaisesThenCaps)
{
    double v = -1.0;
    ClampRaise(v, 0.5, 2.0);
    EXPECT_EQ(v, 0.5);
    v = 3.0;
    ClampRaise(v, 0.5, 2.0);
    EXPECT_EQ(v, 2.0);
}

TEST(DecimalSeparator, CLocaleGivesDot)
{
    EXPECT_EQ(GetDecimalSeparator(), '.');
}

TEST(DateUS, ParseAndFormat)
{
    // Day 1 is 12/31/1899, which puts day 0 at 12/30/1899. The month comes first, so "31/12/2021"
    // fails on month 31, and "2/30/2021" fails on the length of February.
    const DateValue d = ParseDateUS("12/31/1899");
    ASSERT_TRUE(d.valid);
    EXPECT_EQ(d.days, 1.0);
    const DateValue d2 = ParseDateUS("3/4/2021");
    ASSERT_TRUE(d2.valid);
    EXPECT_EQ(d2.days, 44259.0);
    EXPECT_EQ(FormatDateUS(d2), "3/4/2021");
    EXPECT_FALSE(ParseDateUS("2/30/2021").valid);
    EXPECT_FALSE(ParseDateUS("31/12/2021").valid);
    EXPECT_FALSE(ParseDateUS("hello").valid);
    EXPECT_EQ(FormatDateUS({}), "");
}

TEST(CopyFilesByPattern, CopiesMatchesAndKeepsExistingWithoutOverwrite)
{
    const fs::path src = TestHome() / "src", dst = TestHome() / "dst";
    WriteBytes(src / "a.ini", "new a");
    WriteBytes(src / "b.ini", "new b");
    WriteBytes(src / "c.txt", "c");
    WriteBytes(dst / "a.ini", "old a");
    // Leaving an existing file alone still counts as success, so true does not mean that every
    // match was copied.
    EXPECT_TRUE(CopyFilesByPattern("*.ini", src, dst, false));
    EXPECT_EQ(ReadBytes(dst / "a.ini"), "old a");
    EXPECT_EQ(ReadBytes(dst / "b.ini"), "new b");
    EXPECT_FALSE(fs::exists(dst / "c.txt"));
    EXPECT_TRUE(CopyFilesByPattern("*.ini", src, dst, true));
    EXPECT_EQ(ReadBytes(dst / "a.ini"), "new a");
    // A destination folder that does not exist is a failure.
    EXPECT_FALSE(CopyFilesByPattern("*.ini", src, TestHome() / "missing", true));
}

TEST(ScrambleCopyFile, RoundTripsAndDeletesSourceOnlyOnSuccess)
{
    const fs::path src = TestHome() / "in.nc", mid = TestHome() / "mid.bin", back = TestHome() / "back.nc";
    std::string data;
    // Since 7 is odd, i * 7 runs through all 256 byte values every 256 steps, so the round trip
    // covers zero bytes and line ends too.
    for (int i = 0; i < 20000; ++i)
        data.push_back(static_cast<char>(i * 7));
    WriteBytes(src, data);
    ASSERT_TRUE(ScrambleCopyFile(src, mid, false, 0x33));
    EXPECT_NE(ReadBytes(mid), data);
    // The same key undoes the scrambling. The third argument asks for the source to be deleted,
    // which is why mid is gone afterwards.
    ASSERT_TRUE(ScrambleCopyFile(mid, back, true, 0x33));
    EXPECT_EQ(ReadBytes(back), data);
    EXPECT_FALSE(fs::exists(mid));
    EXPECT_FALSE(ScrambleCopyFile(TestHome() / "none", mid, true, 1));
    // Deletion is asked for here too, but the destination cannot be opened, so src must survive.
    EXPECT_FALSE(ScrambleCopyFile(src, TestHome() / "no" / "dir" / "x", true, 1));
    EXPECT_TRUE(fs::exists(src));
}

// On Linux /dev/full opens normally and refuses the data with "no space left". A hundred bytes fit
// in a usual stream buffer, so with buffered output the error may not show before the flush or
// close; the source may be deleted only after that.
TEST(ScrambleCopyFile, FailedWriteKeepsSourceAndFails)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const fs::path src = TestHome() / "in.nc";
    WriteBytes(src, std::string(100, 'x'));
    EXPECT_FALSE(ScrambleCopyFile(src, "/dev/full", true, 0x10));
    EXPECT_TRUE(fs::exists(src));
}

TEST(PercentCombo, EntriesAndSelection)
{
    const auto texts = GetPercentComboTexts();
    // The size is asserted first because fixed indexes follow. The values fit steps of five up to
    // 85% at index 17 (17 * 5), then steps of one from 90% at index 18 to 100% at index 28.
    ASSERT_EQ(texts.size(), 29u);
    EXPECT_EQ(texts.front(), "0%");
    EXPECT_EQ(texts[17], "85%");
    EXPECT_EQ(texts[18], "90%");
    EXPECT_EQ(texts.back(), "100%");
    EXPECT_EQ(texts[FindPercentComboSelection(texts, "45%", true)], "45%");
    EXPECT_EQ(FindPercentComboSelection(texts, "", false), -1);
}
