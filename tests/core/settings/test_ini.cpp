/*
 * Checks the INI store on three levels: IniFilePath, whose writes go straight to the file,
 * IniBatch, which holds its writes until Commit, and the ini_text functions, which work on a
 * string alone. Most tests put raw bytes in a file through the IniFile helper, call the store, and
 * compare the file byte for byte, because line ends, encoding and untouched text are part of what
 * is promised. Text is Windows-1252 in the file and UTF-8 in memory. The later tests deal with
 * permissions, links, threads and processes; forked children report to the parent through their
 * exit code only.
 */
#include "core/settings/IniBatch.h"
#include "core/settings/IniFilePath.h"

#include "platform/base/Folders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A store on a file of its own in the test's home folder.
struct IniFile {
    // Empty content leaves the file uncreated, which is how tests get a missing file. The bytes
    // are written after the store is built, so the reads must look at the file when they are
    // called. An absolute name replaces the home folder when the two are joined.
    explicit IniFile(const std::string& content = {}, const std::string& name = "test.ini")
        : path(TestHome() / name), ini(path)
    {
        if (!content.empty())
            WriteBytes(path, content);
    }
    // Gives the raw bytes, without the store's decoding or trimming.
    std::string Text() const { return ReadBytes(path); }

    // Must stay declared before ini: members are initialised in this order, and ini is built from
    // path.
    fs::path path;
    IniFilePath ini;
};

// A folder of its own in memory (tmpfs) when the system has one, else in the test's home.
struct MemoryFolder {
    MemoryFolder()
    {
        // mkdtemp overwrites the six X in place, so the template has to be a writable string, and
        // that string then holds the folder's real name. It returns null when the folder cannot be
        // made, for example without /dev/shm.
        std::string tmpl = "/dev/shm/ombrix-test-XXXXXX";
        path = mkdtemp(tmpl.data()) != nullptr ? fs::path(tmpl) : TestHome();
    }
    ~MemoryFolder()
    {
        // The error code keeps remove_all from throwing out of the destructor. The test's home
        // folder is left alone, as it was not created here.
        std::error_code ec;
        if (path != TestHome())
            fs::remove_all(path, ec);
    }
    // A copy would delete the same folder a second time, or while the first object still uses it.
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;
    fs::path path;
};

// Tests that write to the default path call this first, because the store does not create missing
// folders; see FailsWhenTheFolderIsMissing.
fs::path SettingsFolder()
{
    const fs::path folder = GetDataFolder();
    fs::create_directories(folder);
    return folder;
}

}  // namespace

// --- the settings file -------------------------------------------------------------

TEST(IniSettingsFile, DefaultPathIsDataFolderProgramNameAndIni)
{
    const IniFilePath ini;
    EXPECT_EQ(ini.GetPath(), GetDataFolder() / (GetProgramName() + ".INI"));
    // An empty path means the default file, just like giving no path at all.
    const IniFilePath fromEmpty{fs::path()};
    EXPECT_EQ(fromEmpty.GetPath(), ini.GetPath());
}

TEST(IniSettingsFile, MissingFileGivesDefaultsAndFirstWriteCreatesIt)
{
    SettingsFolder();
    const IniFilePath ini;
    // The reads below must meet a missing file, otherwise the defaults would prove nothing.
    ASSERT_FALSE(fs::exists(ini.GetPath()));
    EXPECT_EQ(ini.IniReadInt("Options", "Count", 42), 42);
    EXPECT_EQ(ini.IniReadString("Options", "Name", "millimeter"), "millimeter");
    EXPECT_DOUBLE_EQ(ini.IniReadDouble("Options", "Scale", 1.5), 1.5);

    EXPECT_TRUE(ini.IniWriteInt("Options", "Count", 30));
    ASSERT_TRUE(fs::exists(ini.GetPath()));
    // The first write creates both the section header and the key, with CR LF line ends.
    EXPECT_EQ(ReadBytes(ini.GetPath()), "[Options]\r\nCount=30\r\n");
    // A fresh object has to get the 30 from the disk, so the value was not merely kept in memory.
    EXPECT_EQ(IniFilePath().IniReadInt("Options", "Count", 0), 30);
}

TEST(IniSettingsFile, FoundWithoutRegardToCase)
{
    // The default name ends in ".INI", which is a different file on a file system that respects
    // case. The existing file has to be found and used all the same.
    const fs::path lower = SettingsFolder() / (GetProgramName() + ".ini");
    WriteBytes(lower, "[TheApp]\r\nValue=7\r\n");
    const IniFilePath ini;
    EXPECT_EQ(ini.GetPath(), lower);
    EXPECT_EQ(ini.IniReadInt("TheApp", "Value", 0), 7);
    EXPECT_TRUE(ini.IniWriteInt("TheApp", "Value", 8));
    EXPECT_EQ(ReadBytes(lower), "[TheApp]\r\nValue=8\r\n");
    // A second file in the other spelling would split the settings between the two.
    EXPECT_FALSE(fs::exists(SettingsFolder() / (GetProgramName() + ".INI")));
}

TEST(IniSettingsFile, GivenPathIsUsedAloneAndTheSettingsFileStaysUntouched)
{
    SettingsFolder();
    const IniFilePath settings;
    ASSERT_TRUE(settings.IniWriteString("General", "Version", "1"));
    // Compared again after the write to the other file, to show that the two stores share nothing.
    const std::string before = ReadBytes(settings.GetPath());

    // No folder or extension is added to a given name.
    const fs::path other = TestHome() / "Main";
    const IniFilePath part(other);
    EXPECT_EQ(part.GetPath(), other);
    EXPECT_TRUE(part.IniWriteString("General", "Version", "2"));
    EXPECT_EQ(ReadBytes(other), "[General]\r\nVersion=2\r\n");
    EXPECT_EQ(ReadBytes(settings.GetPath()), before);
    EXPECT_EQ(settings.IniReadString("General", "Version", ""), "1");
}

// --- integers ------------------------------------------------------------------------

TEST(IniReadInt, StoredTexts)
{
    struct Case {
        const char* name;
        const char* stored;
        int32_t expected;
    };
    // Reading stops at the first character that is not a digit, so "12abc" gives 12 and "0x10"
    // gives 0. A text without a number gives 0, but an empty or blank one gives the default. The
    // default 555 differs from every parsed result, so the two outcomes cannot be mixed up. Values
    // outside 32 bits stop at the nearest limit.
    const Case cases[] = {
        {"negative", "-1", -1},
        {"digits then letters", "12abc", 12},
        {"no digit", "abc", 0},
        {"empty gives default", "", 555},
        {"blanks only give default", "   ", 555},
        {"plus sign", "+17", 17},
        {"sign alone", "-", 0},
        {"blanks around", "  33  ", 33},
        {"smallest", "-2147483648", std::numeric_limits<int32_t>::min()},
        {"too large is clamped", "99999999999", std::numeric_limits<int32_t>::max()},
        {"too small is clamped", "-99999999999", std::numeric_limits<int32_t>::min()},
        {"hex is not read", "0x10", 0},
    };
    for (const Case& c : cases) {
        IniFile f(std::string("[S]\r\nK=") + c.stored + "\r\n");
        EXPECT_EQ(f.ini.IniReadInt("S", "K", 555), c.expected) << c.name;
    }
}

TEST(IniWriteInt, FormatsSignedDecimal)
{
    IniFile f;
    // The smallest value has no positive counterpart in 32 bits, so a formatter that simply
    // negates the number would overflow here.
    EXPECT_TRUE(f.ini.IniWriteInt("S", "Min", std::numeric_limits<int32_t>::min()));
    EXPECT_TRUE(f.ini.IniWriteInt("S", "Neg", -1));
    EXPECT_EQ(f.Text(), "[S]\r\nMin=-2147483648\r\nNeg=-1\r\n");
    EXPECT_EQ(f.ini.IniReadInt("S", "Min", 0), std::numeric_limits<int32_t>::min());
}

// --- texts ---------------------------------------------------------------------------

TEST(IniReadString, LongValueAndDefaultAreCutAt998Characters)
{
    // 1200 characters are well above the limit, which holds for the stored value and for the
    // default alike.
    const std::string longValue(1200, 'x');
    IniFile f("[S]\r\nK=" + longValue + "\r\n");
    EXPECT_EQ(f.ini.IniReadString("S", "K", ""), longValue.substr(0, 998));
    EXPECT_EQ(f.ini.IniReadString("S", "Missing", longValue), longValue.substr(0, 998));

    // Characters, not bytes: a default of two-byte characters keeps 998 of them.
    std::string accents;
    for (int i = 0; i < 1000; ++i)
        accents += "\xC3\xA0";  // a grave
    const std::string cut = f.ini.IniReadString("S", "Missing", accents);
    // 1000 characters take 2000 bytes; 998 of them are kept, which makes 1996 bytes. A cut at 998
    // bytes would leave only 499 characters.
    EXPECT_EQ(cut.size(), 998u * 2);

    // Accented values are cut by characters too (one byte each in the file).
    IniFile g("[S]\r\nK=" + std::string(1200, '\xE0') + "\r\n", "g.ini");
    // Each byte E0 in the file becomes two bytes in memory, so the limit is counted in characters
    // here as well. The second store has a file name of its own because both live in the same home
    // folder.
    EXPECT_EQ(g.ini.IniReadString("S", "K", "").size(), 998u * 2);
}

TEST(IniReadString, BlanksAroundNamesAndValuesAreNotPartOfThem)
{
    IniFile f("  [ Options ]  \r\n\t Name \t=  millimeter  \t\r\n");
    EXPECT_EQ(f.ini.IniReadString("Options", "Name", "?"), "millimeter");
    // The names passed by the caller are trimmed just like those in the file, so blanks on either
    // side do not prevent a match.
    EXPECT_EQ(f.ini.IniReadString(" Options", "Name ", "?"), "millimeter");
}

TEST(IniReadString, NamesMatchWithoutRegardToCase)
{
    // The section is stored with the capital letter, byte C0, and asked for below with the small
    // one, C3 A0 in UTF-8. The name must therefore be converted and folded before it is compared.
    IniFile f("[CDialStlPart]\r\nLastFolder=/tmp\r\n[Citt\xC0]\r\nPerch\xC8=1\r\n");
    EXPECT_EQ(f.ini.IniReadString("cdialstlpart", "LASTFOLDER", ""), "/tmp");
    // Accented letters of the code page fold too.
    EXPECT_EQ(f.ini.IniReadInt("citt\xC3\xA0", "PERCH\xC3\x88", 0), 1);
}

TEST(IniReadString, MissingSectionOrKeyGivesDefault)
{
    IniFile f("[A]\r\nK=1\r\n[B]\r\nL=2\r\n");
    EXPECT_EQ(f.ini.IniReadString("C", "K", "d"), "d");
    EXPECT_EQ(f.ini.IniReadString("A", "L", "d"), "d");  // L belongs to B
    EXPECT_EQ(f.ini.IniReadString("B", "L", "d"), "2");
}

TEST(IniReadString, KeysBeforeTheFirstSectionBelongToNone)
{
    IniFile f("K=stray\r\n[A]\r\nK=1\r\n");
    EXPECT_EQ(f.ini.IniReadString("A", "K", ""), "1");
}

TEST(IniReadString, FirstOfDuplicateKeysWinsAndIsTheOneReplaced)
{
    // The third header repeats the first section in another case. Reads take the first match over
    // both parts, and the write changes that same line. The later K=2 and K=3 stay in the file but
    // remain hidden behind it.
    IniFile f("[A]\r\nK=1\r\nK=2\r\n[a]\r\nK=3\r\nJ=4\r\n");
    EXPECT_EQ(f.ini.IniReadString("A", "K", ""), "1");
    // A key only in the repeated section is still found.
    EXPECT_EQ(f.ini.IniReadString("A", "J", ""), "4");
    EXPECT_TRUE(f.ini.IniWriteString("A", "K", "9"));
    EXPECT_EQ(f.Text(), "[A]\r\nK=9\r\nK=2\r\n[a]\r\nK=3\r\nJ=4\r\n");
}

TEST(IniReadString, AcceptsCrLfLfAndCrLineEnds)
{
    // The last text mixes all three line ends and has no break after its final line.
    const char* files[] = {"[A]\r\nX=1\r\n[B]\r\nY=two\r\n", "[A]\nX=1\n[B]\nY=two\n", "[A]\rX=1\r[B]\rY=two\r",
                           "[A]\nX=1\r\n[B]\rY=two"};
    for (const char* text : files) {
        IniFile f(text);
        EXPECT_EQ(f.ini.IniReadInt("A", "X", 0), 1) << text;
        EXPECT_EQ(f.ini.IniReadString("B", "Y", ""), "two") << text;
    }
}

TEST(IniReadString, ByteOrderMarkBeforeFirstSectionIsSkipped)
{
    // Without skipping these three bytes the first line would not start with "[", and the section
    // would not be found.
    IniFile f("\xEF\xBB\xBF[General]\r\nVersion=3\r\n");
    EXPECT_EQ(f.ini.IniReadInt("General", "Version", 0), 3);
}

TEST(IniText, Windows1252InTheFileUtf8InMemory)
{
    IniFile f;
    ASSERT_TRUE(f.ini.IniWriteString("Citt\xC3\xA0", "Unit\xC3\xA9", "\xE2\x82\xAC 5 \xC3\xB8"));
    // Each accented letter takes one byte here, and the euro sign becomes 80, so the file is
    // shorter than the UTF-8 text that was passed in.
    EXPECT_EQ(f.Text(), "[Citt\xE0]\r\nUnit\xE9=\x80 5 \xF8\r\n");
    EXPECT_EQ(f.ini.IniReadString("Citt\xC3\xA0", "Unit\xC3\xA9", ""), "\xE2\x82\xAC 5 \xC3\xB8");

    // A file written on the original platform reads back as UTF-8.
    IniFile g("[S]\r\nName=Sch\xF6n \x93quoted\x94\r\n", "g.ini");
    EXPECT_EQ(g.ini.IniReadString("S", "Name", ""), "Sch\xC3\xB6n \xE2\x80\x9Cquoted\xE2\x80\x9D");
}

// --- reals ---------------------------------------------------------------------------

TEST(IniReadDouble, DefaultComesBackRoundedToEightDecimals)
{
    IniFile f;
    struct Case {
        double def;
        double expected;
    };
    // A default comes back as if it had been written with eight decimals and read again, so a
    // missing key and a key saved with that default give the same number. 0.000000004 is less than
    // half of the last decimal and becomes 0, while 2.123456789 is rounded up to 2.12345679.
    const Case cases[] = {{1.5, 1.5}, {0.000000004, 0.0}, {0.000000001, 0.0}, {2.123456789, 2.12345679}, {-2.5, -2.5}};
    for (const Case& c : cases)
        EXPECT_EQ(f.ini.IniReadDouble("S", "Missing", c.def), c.expected) << c.def;
}

TEST(IniReadDouble, StoredTexts)
{
    struct Case {
        const char* stored;
        double expected;
    };
    // Only a point separates decimals: "3,75" ends at the comma and gives 3. Letters after the
    // number are ignored, and a text without a number gives 0, not the default of 99.
    const Case cases[] = {
        {"3,75", 3.0}, {"0.50000000", 0.5}, {"-2.50000000", -2.5}, {"1e3", 1000.0}, {"abc", 0.0},
        {".5x", 0.5},  {"+.25", 0.25},      {"12.5mm", 12.5},      {"  7", 7.0},
    };
    for (const Case& c : cases) {
        IniFile f(std::string("[S]\r\nK=") + c.stored + "\r\n");
        EXPECT_EQ(f.ini.IniReadDouble("S", "K", 99.0), c.expected) << c.stored;
    }
    // An empty stored value is a text, not a missing key: it reads as 0.
    IniFile e("[S]\r\nK=\r\n", "e.ini");
    EXPECT_EQ(e.ini.IniReadDouble("S", "K", 99.0), 0.0);
}

TEST(IniWriteDouble, FormatsWithEightDecimalsAndAPoint)
{
    IniFile f;
    EXPECT_TRUE(f.ini.IniWriteDouble("S", "Third", 1.0 / 3.0));
    EXPECT_TRUE(f.ini.IniWriteDouble("S", "Big", 12345678.9));
    // The digits round to zero but the minus sign stays in the text.
    EXPECT_TRUE(f.ini.IniWriteDouble("S", "TinyNeg", -0.000000001));
    EXPECT_TRUE(f.ini.IniWriteDouble("S", "Half", 0.5));
    EXPECT_EQ(f.Text(), "[S]\r\nThird=0.33333333\r\nBig=12345678.90000000\r\nTinyNeg=-0.00000000\r\n"
                        "Half=0.50000000\r\n");
    // What was saved is the eight-decimal text, so the exact third does not come back.
    EXPECT_EQ(f.ini.IniReadDouble("S", "Third", 0.0), 0.33333333);
}

TEST(IniWriteDouble, IndependentOfTheNumericLocale)
{
    // These locales write a comma as the decimal sign. The standard formatting and parsing
    // functions follow LC_NUMERIC, so code relying on them would store "2,50000000" and read back
    // only 2.
    const char* tried[] = {"de_DE.UTF-8", "de_DE.utf8", "it_IT.UTF-8", "fr_FR.UTF-8"};
    const char* set = nullptr;
    for (const char* name : tried) {
        // setlocale returns null for a locale that is not installed; the first one available is
        // enough.
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            set = name;
            break;
        }
    }
    IniFile f;
    const bool written = f.ini.IniWriteDouble("S", "K", 2.5);
    const double back = f.ini.IniReadDouble("S", "K", 0.0);
    const double missing = f.ini.IniReadDouble("S", "Missing", 1.25);
    // The locale belongs to the whole process, so it is put back before the checks and before the
    // skip leaves the test.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_TRUE(written);
    EXPECT_EQ(f.Text(), "[S]\r\nK=2.50000000\r\n");
    EXPECT_EQ(back, 2.5);
    EXPECT_EQ(missing, 1.25);
    // The checks above have already run by now; the skip only tells that they did not run under a
    // comma locale.
    if (set == nullptr)
        GTEST_SKIP() << "no comma locale installed; checked under the C locale only";
}

TEST(IniNumbers, FormatAndParseHelpers)
{
    EXPECT_EQ(IniFormatInt(0), "0");
    EXPECT_EQ(IniFormatInt(std::numeric_limits<int32_t>::max()), "2147483647");
    EXPECT_EQ(IniFormatDouble(0.0), "0.00000000");
    EXPECT_EQ(IniFormatDouble(1e20), "100000000000000000000.00000000");
    // One minus sign, 309 digits before the point, then the point with eight decimals. Any fixed
    // buffer for the text must hold these 319 characters.
    EXPECT_EQ(IniFormatDouble(-std::numeric_limits<double>::max()).size(), 1u + 309u + 9u);

    struct Case {
        const char* text;
        double expected;
    };
    // A sign must be followed directly by the number, so "+-1" and "- 1" give 0. An exponent
    // without digits is ignored, which leaves 1 for "1e+". Hexadecimal is read here, unlike in
    // IniReadInt: "0x1p4" is 1 times 2 to the power 4, or 16. Values too small for a double become
    // 0, but 4e-320 still fits as a subnormal number.
    const Case cases[] = {
        {"", 0.0},    {"-", 0.0},      {"+-1", 0.0},       {"- 1", 0.0},    {"\t\n -2.5e3xyz", -2500.0},
        {"1e", 1.0},  {"1e+", 1.0},    {".e5", 0.0},       {"0x1p4", 16.0}, {"0x", 0.0},
        {"0xg", 0.0}, {"1e-400", 0.0}, {"4e-320", 4e-320}, {"1,5", 1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IniParseDouble(c.text), c.expected) << '"' << c.text << '"';
    // Too large a number becomes infinity with the sign of the text; it is not clamped as integers
    // are.
    EXPECT_TRUE(std::isinf(IniParseDouble("1e400")));
    EXPECT_GT(IniParseDouble("1e400"), 0.0);
    EXPECT_LT(IniParseDouble("-1e400"), 0.0);
    EXPECT_TRUE(std::isinf(IniParseDouble("Infinity")));
    EXPECT_TRUE(std::isnan(IniParseDouble("nan")));
    // The sign bit is tested because -0.0 and 0.0 compare equal.
    EXPECT_TRUE(std::signbit(IniParseDouble("-0")));
}

// --- keys of point lists -------------------------------------------------------------

TEST(IniKeys, FormattedPointKeySurvivesWriteAndRead)
{
    IniFile f;
    char key[64];
    // Builds "P_#3_x" from the list name and the point's index. The "#" inside a key must not be
    // taken for the start of a remark.
    std::snprintf(key, sizeof key, "%s_#%i_x", "P", 3);
    ASSERT_STREQ(key, "P_#3_x");
    EXPECT_TRUE(f.ini.IniWriteDouble("CPointList", key, 12.5));
    EXPECT_TRUE(f.ini.IniWriteInt("CPointList", "P_NumPunti", 4));
    EXPECT_EQ(f.Text(), "[CPointList]\r\nP_#3_x=12.50000000\r\nP_NumPunti=4\r\n");
    EXPECT_EQ(f.ini.IniReadDouble("CPointList", "P_#3_x", 0.0), 12.5);
    EXPECT_EQ(f.ini.IniReadDouble("CPointList", "p_#3_X", 0.0), 12.5);
    EXPECT_EQ(f.ini.IniReadInt("CPointList", "P_NumPunti", 0), 4);
}

// --- writing -------------------------------------------------------------------------

TEST(IniWrite, ReplacingAValueKeepsEveryOtherByte)
{
    // LF and CR line ends, comments, blank lines, odd spacing, no final line break.
    const std::string before = "; settings\n[Options]\n  Unit = mm   \n\n; keep me\rScale=2\n\n[Other]\nUnit=in";
    IniFile f(before);
    EXPECT_TRUE(f.ini.IniWriteString("options", "UNIT", "inch"));
    // The whole line is replaced, so the old spelling "Unit" and the blanks around it go and the
    // caller's "UNIT" takes over. The line's own LF stays, as does everything outside it,
    // including the key of the same name in [Other].
    EXPECT_EQ(f.Text(), "; settings\n[Options]\nUNIT=inch\n\n; keep me\rScale=2\n\n[Other]\nUnit=in");
    EXPECT_TRUE(f.ini.IniWriteString("Other", "Unit", "cm"));
    // The last line had no line break and does not gain one.
    EXPECT_EQ(f.Text(), "; settings\n[Options]\nUNIT=inch\n\n; keep me\rScale=2\n\n[Other]\nUnit=cm");
}

TEST(IniWrite, NewKeyGoesAfterTheLastLineOfItsSection)
{
    IniFile f("[A]\r\nX=1\r\n; note\r\n\r\n[B]\r\nY=2\r\n");
    EXPECT_TRUE(f.ini.IniWriteInt("A", "Z", 3));
    // The new key follows the last line that is not blank, here the remark, so the empty line
    // still separates the two sections.
    EXPECT_EQ(f.Text(), "[A]\r\nX=1\r\n; note\r\nZ=3\r\n\r\n[B]\r\nY=2\r\n");
}

TEST(IniWrite, NewKeyInLastSectionWithoutFinalLineBreak)
{
    IniFile f("[A]\r\nX=1");
    EXPECT_TRUE(f.ini.IniWriteInt("A", "Y", 2));
    // A line break is added after "X=1" first, or the new key would run into its value.
    EXPECT_EQ(f.Text(), "[A]\r\nX=1\r\nY=2\r\n");
    IniFile g("[A]", "g.ini");
    EXPECT_TRUE(g.ini.IniWriteInt("A", "Y", 2));
    EXPECT_EQ(g.Text(), "[A]\r\nY=2\r\n");
}

TEST(IniWrite, NewSectionIsAppended)
{
    IniFile f("[A]\nX=1");
    EXPECT_TRUE(f.ini.IniWriteString("B", "Y", "v"));
    // New lines end in CR LF even in a file that uses LF, and the existing LF is not converted.
    EXPECT_EQ(f.Text(), "[A]\nX=1\r\n[B]\r\nY=v\r\n");
}

TEST(IniWrite, ValuesWrittenAreSeenByAnotherStoreObject)
{
    IniFile f;
    EXPECT_TRUE(f.ini.IniWriteString("S", "K", "one"));
    // Separate objects on one path must agree after every call, in both directions, so a store may
    // not rely on what it read earlier.
    EXPECT_EQ(IniFilePath(f.path).IniReadString("S", "K", ""), "one");
    EXPECT_TRUE(IniFilePath(f.path).IniWriteString("S", "K", "two"));
    EXPECT_EQ(f.ini.IniReadString("S", "K", ""), "two");
}

TEST(IniWrite, ValueIsCutAtItsFirstLineBreak)
{
    // A line break must not smuggle further keys or sections into the file.
    IniFile f("[S]\r\nK=old\r\n");
    EXPECT_TRUE(f.ini.IniWriteString("S", "K", "first\r\nInjected=1\n[Evil]"));
    EXPECT_EQ(f.Text(), "[S]\r\nK=first\r\n");
    EXPECT_EQ(f.ini.IniReadString("S", "Injected", "none"), "none");
}

TEST(IniWrite, NamesThatCannotBeStoredAreRefused)
{
    const std::string before = "[S]\r\nK=1\r\n";
    IniFile f(before);
    struct Case {
        const char* name;
        const char* section;
        const char* key;
    };
    // Such names would not read back as themselves: "a=b" looks like key "a" with a value starting
    // with "b", and "[x" looks like a header. They are refused outright rather than altered, and
    // the file must be the same after each attempt.
    const Case cases[] = {
        {"empty key", "S", ""},
        {"blank key", "S", "  "},
        {"key with =", "S", "a=b"},
        {"key with newline", "S", "a\nb"},
        {"key opening a section", "S", "[x"},
        {"empty section", "", "K"},
        {"section with ]", "a]b", "K"},
        {"section with CR", "a\rb", "K"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(f.ini.IniWriteString(c.section, c.key, "v")) << c.name;
        EXPECT_EQ(f.Text(), before) << c.name;
    }
}

TEST(IniWrite, NamesOutsideWindows1252AreRefused)
{
    // Both names would be stored as "?mega", the second write overwriting the first.
    const std::string before = "[S]\r\n?mega=1\r\n";
    IniFile f(before);
    // The third name holds a euro sign, which the code page has, and a snowman, which it lacks;
    // one such character is enough to refuse the name.
    const char* names[] = {"\u03A9mega", "\u0416mega", "a\u20ACb\u2603"};
    for (const char* name : names) {
        EXPECT_FALSE(f.ini.IniWriteInt("S", name, 2)) << name;
        EXPECT_FALSE(f.ini.IniWriteInt(name, "K", 2)) << name;
        EXPECT_EQ(f.Text(), before) << name;
        // Nor do they find the key they would have been stored as.
        EXPECT_EQ(f.ini.IniReadInt("S", name, -1), -1) << name;
        EXPECT_EQ(f.ini.IniReadString("S", name, "none"), "none") << name;
    }
    // Names inside the code page, the euro sign among them, still work.
    EXPECT_TRUE(f.ini.IniWriteInt("S", "\u00C9t\u00E9\u20AC", 3));
    EXPECT_EQ(f.ini.IniReadInt("S", "\u00C9t\u00E9\u20AC", 0), 3);
    EXPECT_EQ(f.ini.IniReadInt("S", "?mega", 0), 1);
}

TEST(IniWrite, FailsWhenTheFolderIsMissing)
{
    const IniFilePath ini(TestHome() / "no" / "such" / "folder" / "x.ini");
    EXPECT_FALSE(ini.IniWriteInt("S", "K", 1));
    // The missing parents are not created either, and reading from such a path still gives the
    // default.
    EXPECT_FALSE(fs::exists(TestHome() / "no"));
    EXPECT_EQ(ini.IniReadInt("S", "K", 5), 5);
}

TEST(IniWrite, FailsOnAReadOnlyFileAndLeavesItAsItWas)
{
    const std::string before = "[S]\r\nK=1\r\n";
    IniFile f(before);
    // A save that renames a new file over the old one needs only rights on the folder, which stays
    // writable here. The store therefore has to respect the file's own permissions.
    fs::permissions(f.path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(f.ini.IniWriteInt("S", "K", 2));
    // Adding a key is refused just like changing one.
    EXPECT_FALSE(f.ini.IniWriteInt("S", "New", 2));
    EXPECT_EQ(f.Text(), before);
    EXPECT_EQ(f.ini.IniReadInt("S", "K", 0), 1);
}

TEST(IniWrite, FailsWhenThePathIsAFolder)
{
    fs::create_directory(TestHome() / "dir.ini");
    const IniFilePath ini(TestHome() / "dir.ini");
    EXPECT_FALSE(ini.IniWriteInt("S", "K", 1));
    EXPECT_TRUE(fs::is_directory(TestHome() / "dir.ini"));
    EXPECT_EQ(ini.IniReadInt("S", "K", 4), 4);
}

TEST(IniWrite, LeavesNoTemporaryFilesBehind)
{
    IniFile f;
    // Five saves leave five chances for a forgotten temporary; only test.ini may remain in the
    // folder.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(f.ini.IniWriteInt("S", "K" + std::to_string(i), i));
    int count = 0;
    for (const auto& entry : fs::directory_iterator(TestHome())) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, 1);
}

TEST(IniWrite, KeepsTheFilePermissions)
{
    IniFile f("[S]\r\nK=1\r\n");
    // A file that replaces the old one starts with default permissions, so the old ones have to be
    // carried over. Otherwise a private file could become readable to others after its first save.
    fs::permissions(f.path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    ASSERT_TRUE(f.ini.IniWriteInt("S", "K", 2));
    EXPECT_EQ(fs::status(f.path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(IniWrite, WritesThroughALinkAndKeepsTheLink)
{
    // Renaming a new file onto the link's path would replace the link and leave real.ini with its
    // old value, so the write has to go to the target.
    IniFile target("[S]\r\nK=1\r\n", "real.ini");
    const fs::path link = TestHome() / "link.ini";
    fs::create_symlink(target.path, link);
    const IniFilePath ini(link);
    EXPECT_TRUE(ini.IniWriteInt("S", "K", 2));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(target.Text(), "[S]\r\nK=2\r\n");
}

// A batch writes back only its own keys: what another writer stored between the
// batch's read and its commit stays.
TEST(IniBatch, CommitKeepsKeysWrittenMeanwhile)
{
    IniFile f("[S]\r\nA=1\r\nB=1\r\n");
    // If the batch wrote back the whole text it had read, B would return to 1. Its commit has to
    // apply its own change to the file as it is at that moment.
    IniBatch batch(f.path);
    EXPECT_EQ(batch.ReadInt("S", "A", 0), 1);
    ASSERT_TRUE(f.ini.IniWriteInt("S", "B", 2));  // another writer
    ASSERT_TRUE(batch.WriteInt("S", "A", 3));
    // Pending writes are visible to the batch's own reads before the commit.
    EXPECT_EQ(batch.ReadInt("S", "A", 0), 3);
    ASSERT_TRUE(batch.Commit());
    EXPECT_EQ(f.Text(), "[S]\r\nA=3\r\nB=2\r\n");
}

TEST(IniBatch, RefusesNamesOutsideWindows1252AndReadOnlyFiles)
{
    IniFile f("[S]\r\nK=1\r\n");
    IniBatch batch(f.path);
    EXPECT_FALSE(batch.WriteInt("S", "\xCE\xA9mega", 1));
    EXPECT_FALSE(batch.WriteInt("\xD0\x96", "K", 1));
    // The change is accepted while the file is still writable, so the refusal appears only at
    // Commit. The result of WriteInt alone does not tell that a value was saved.
    ASSERT_TRUE(batch.WriteInt("S", "K", 2));
    fs::permissions(f.path, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_FALSE(batch.Commit());
    EXPECT_EQ(f.Text(), "[S]\r\nK=1\r\n");
}

TEST(IniWrite, ConcurrentWritersLoseNoKey)
{
    IniFile f;
    // Both threads use the same store object. Results are not checked here, because a failed or
    // lost write shows up as a missing key below.
    auto writer = [&f](const std::string& prefix) {
        for (int i = 0; i < 20; ++i)
            f.ini.IniWriteInt("S", prefix + std::to_string(i), i);
    };
    std::thread a(writer, "A"), b(writer, "B");
    // Both threads must have ended before the file is read, and before f, which they hold by
    // reference, goes away.
    a.join();
    b.join();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(f.ini.IniReadInt("S", "A" + std::to_string(i), -1), i);
        EXPECT_EQ(f.ini.IniReadInt("S", "B" + std::to_string(i), -1), i);
    }
}

TEST(IniWrite, WritersInTwoProcessesLoseNoUpdate)
{
    // Each child writes its own keys; an update lost between the read and the
    // rename of the other shows as a missing key.
    constexpr int kWrites = 1000;
    // The race is about locking, not the disk: in memory, where a flush to disk
    // costs nothing, the 2,000 saves take a second instead of half a minute.
    const MemoryFolder folder;
    IniFile f({}, (folder.path / "race.ini").string());  // absolute: TestHome() is not prefixed
    // Through a link, as a settings file often is: the lock must hold for its target.
    const fs::path link = folder.path / "link.ini";
    // The link stores only the file name, which is resolved from the link's own folder.
    fs::create_symlink(f.path.filename(), link);
    pid_t children[2] = {};
    const char* prefixes[2] = {"A", "B"};
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // Each child builds its own store, the first on the file and the second on the link,
            // so nothing in memory can coordinate them.
            const IniFilePath ini(c == 0 ? f.path : link);
            int failed = 0;
            // New keys and a key written over and over, in turns.
            for (int i = 0; i < kWrites; ++i) {
                // Even numbers add keys such as A0 and A2 to [S], while odd ones overwrite a
                // single key in [Last]. With 1000 rounds, each child adds 500 keys and ends with
                // the value 999.
                const bool ok = i % 2 == 0 ? ini.IniWriteInt("S", prefixes[c] + std::to_string(i), i)
                                           : ini.IniWriteInt("Last", prefixes[c], i);
                failed += ok ? 0 : 1;
            }
            // _exit leaves without running destructors or the rest of the test program. A normal
            // return would let the child delete the folder while the other one is still writing.
            _exit(failed == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that ended through a signal counts as failed too, not only one that reported a
        // failed write.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int lost = 0;
    for (const char* prefix : prefixes) {
        for (int i = 0; i < kWrites; i += 2)
            lost += f.ini.IniReadInt("S", prefix + std::to_string(i), -1) == i ? 0 : 1;
        EXPECT_EQ(f.ini.IniReadInt("Last", prefix, -1), kWrites - 1) << prefix;
    }
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    // Only race.ini and link.ini are left, so neither temporaries nor lock files stay behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), {}), 2);
}

// The lock of a write by what the settings folder allows: a folder that can be
// written but not read (so not opened for its lock) refuses the write with a
// message and no change, once per file; a folder that cannot be written fails
// as a read-only file does. Run by a user without the rights to override
// permissions (root in a child that drops to "nobody").
TEST(IniWrite, LockTableByFolderPermissions)
{
    struct Case {
        const char* what;
        fs::perms mode;
        bool written;
        bool message;
    };
    using P = fs::perms;
    // Entering is allowed in all three cases, so the file can always be reached by name. Only the
    // second one gives a message, and neither of the last two may change the file.
    const Case cases[] = {
        {"read, write, enter", P::owner_all, true, false},
        {"write-only", P::owner_write | P::owner_exec, false, true},
        {"read-only", P::owner_read | P::owner_exec, false, false},
    };
    constexpr uid_t kNobody = 65534;
    for (const Case& c : cases) {
        const MemoryFolder memory;
        const fs::path folder = memory.path / "settings";
        fs::create_directory(folder);
        const fs::path file = folder / "s.ini";
        const std::string before = "[S]\r\nK=1\r\n";
        WriteBytes(file, before);
        // The file itself is writable in every case, so only the folder's permissions can decide
        // the outcome.
        fs::permissions(file, P::owner_read | P::owner_write | P::others_read | P::others_write);
        // Root ignores permission bits, so as root the cases would all succeed. The child then has
        // to give up its rights before it writes.
        const bool root = ::geteuid() == 0;
        if (root) {
            // "nobody" must reach the folder and own it.
            fs::permissions(memory.path, P::others_exec, fs::perm_options::add);
            ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
        }
        // Set last, since the steps above still need to create and change things inside the
        // folder.
        fs::permissions(folder, c.mode);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group has to change first, because after setuid the process may no longer do it.
            // Exit code 100 cannot come from the result bits, which add up to 7 at most.
            if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                _exit(100);
            // The child inherits a copy of the parent's messages; clearing them makes the count
            // below cover only its own two writes.
            TestReporter().messages.clear();
            const IniFilePath ini(file);
            const bool first = ini.IniWriteInt("S", "K", 2);
            // A second write to the same file must not repeat the message. In the write-only case
            // one message and no successful writes give the exit code 2.
            const bool second = ini.IniWriteInt("S", "New", 3);
            const std::size_t told = TestReporter().messages.size();
            // Bit 1: the writes went through; bit 2: one message; bit 4: more than one.
            _exit((first && second ? 1 : 0) | (told == 1 ? 2 : 0) | (told > 1 ? 4 : 0));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        const int result = WEXITSTATUS(status);
        ASSERT_NE(result, 100) << c.what;
        // Gives the rights back before the parent reads and lists the folder and the cleanup
        // removes it.
        fs::permissions(folder, P::owner_all);
        EXPECT_EQ((result & 1) != 0, c.written) << c.what;
        EXPECT_EQ((result & 2) != 0, c.message) << c.what;
        EXPECT_EQ(result & 4, 0) << c.what;
        // The file must differ from its old text exactly when the case expects a write, so a
        // refused write may not leave a partial change.
        EXPECT_EQ(ReadBytes(file) == before, !c.written) << c.what;
        if (c.written) {
            EXPECT_EQ(ReadBytes(file), "[S]\r\nK=2\r\nNew=3\r\n") << c.what;
        }
        // Nothing else in the folder: no temporary, no lock file.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << c.what;
    }
}

// --- the text layer ------------------------------------------------------------------

TEST(IniTextLayer, SetThenFindGivesTheValueBack)
{
    // The starts cover an empty text, a bare header, a missing final break, a text without the
    // section, and a repeated section in two spellings.
    const char* starts[] = {"", "[A]", "[A]\r\nK=1", "junk\n\n[B]\rX=2\r", "[a]\nk = 1 \n[A]\nK=2\n"};
    for (const char* start : starts) {
        // The blanks around the value are dropped, so " v " is found as "v".
        const std::string out = ini_text::SetValue(start, "A", "K", " v ");
        EXPECT_EQ(ini_text::FindValue(out, "A", "K"), std::optional<std::string>("v")) << start;
        // Setting the same value again changes nothing.
        EXPECT_EQ(ini_text::SetValue(out, "A", "K", " v "), out) << start;
    }
}

TEST(IniTextLayer, SetLeavesOtherKeysReadable)
{
    std::string text = "[A]\nX=1\n[B]\nY=2\n";
    // SetValue returns a new text and each step works on the last result: first a new key, then a
    // new section, then a changed value.
    text = ini_text::SetValue(text, "B", "Z", "3");
    text = ini_text::SetValue(text, "C", "W", "4");
    text = ini_text::SetValue(text, "A", "X", "5");
    EXPECT_EQ(ini_text::FindValue(text, "A", "X"), std::optional<std::string>("5"));
    EXPECT_EQ(ini_text::FindValue(text, "B", "Y"), std::optional<std::string>("2"));
    EXPECT_EQ(ini_text::FindValue(text, "B", "Z"), std::optional<std::string>("3"));
    EXPECT_EQ(ini_text::FindValue(text, "C", "W"), std::optional<std::string>("4"));
    // X exists only in [A], so a search in the appended section must not find it.
    EXPECT_EQ(ini_text::FindValue(text, "C", "X"), std::nullopt);
}

TEST(IniTextLayer, ListGivesEveryValueAsFindReadsIt)
{
    const std::string texts[] = {
        "",
        "Stray=0\n[A]\nX = 1 \r\n; remark\n\n[B]\rY=2\r[a]\nx=9\nZ=3\n",
        "\xEF\xBB\xBF[Settings]\nToolBarEx1=2;0;1,2\n[Settings]\nToolBarEx1=0\nToolBarEx2=1;1;\n",
    };
    for (const std::string& text : texts) {
        const std::vector<ini_text::Entry> entries = ini_text::ListValues(text);
        // Each entry is what the reader finds, and every entry is there once.
        for (const ini_text::Entry& e : entries)
            EXPECT_EQ(ini_text::FindValue(text, e.section, e.key), std::optional<std::string>(e.value))
                << e.section << "/" << e.key;
        // Setting a key twice leaves one entry, so a list naming a key twice would rebuild into a
        // text with fewer entries. Equal sizes show that there were no duplicates.
        std::string rebuilt;
        for (const ini_text::Entry& e : entries)
            rebuilt = ini_text::SetValue(rebuilt, e.section, e.key, e.value);
        EXPECT_EQ(ini_text::ListValues(rebuilt).size(), entries.size());
    }
    const std::vector<ini_text::Entry> entries = ini_text::ListValues(texts[1]);
    // The stray key belongs to no section and is left out. The later x=9 is hidden by X=1, but Z
    // counts, and its entry carries the spelling of the header it stands under, "a".
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].section + "/" + entries[0].key + "=" + entries[0].value, "A/X=1");
    EXPECT_EQ(entries[1].section + "/" + entries[1].key + "=" + entries[1].value, "B/Y=2");
    EXPECT_EQ(entries[2].section + "/" + entries[2].key + "=" + entries[2].value, "a/Z=3");
    // ToolBarEx1 appears in both parts and counts once; ToolBarEx2 comes from the repeated
    // section.
    EXPECT_EQ(ini_text::ListValues(texts[2]).size(), 2u);
}
