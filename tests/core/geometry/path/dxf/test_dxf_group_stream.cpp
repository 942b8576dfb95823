// The group stream every DXF reader reads through: line ends, values cut at
// a width, group codes that are no integer, marks across buffer refills and
// the text encoding chosen by the file's release.

#include <gtest/gtest.h>

#include <string>

#include "core/geometry/path/dxf/PathDxfGroupStream.h"
#include "tests/support/TestSupport.h"

namespace {

// Hands the bytes over with their length, so a zero byte among them would not end the input early.
// Callers keep the string in a variable that outlives the stream.
void Open(PathDxfGroupStream& s, const std::string& bytes)
{
    s.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(DxfGroupStream, LineEndsWidthsAndCodes)
{
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        const std::string e = end;
        // The code lines carry what the stream must allow for: leading blanks in "  0", a plus
        // sign and a trailing blank in "+2 ". "x1" is no integer, and "last" has no line end.
        const std::string bytes = "  0" + e + "SECTION" + e + "+2 " + e + "ENTITIES" + e + "x1" + e + "last";
        PathDxfGroupStream s;
        Open(s, bytes);
        int32_t code = -1;
        // Six bytes hold five characters and the closing zero, so "SECTION" comes back as "SECTI".
        char value[6];
        ASSERT_EQ(s.ReadCode(&code), PathDxfGroupStream::CodeResult::Ok);
        EXPECT_EQ(code, 0);
        ASSERT_TRUE(s.ReadLine(value, sizeof value));
        EXPECT_STREQ(value, "SECTI");  // cut at the width, the rest of the line read past
        ASSERT_EQ(s.ReadCode(&code), PathDxfGroupStream::CodeResult::Ok);
        EXPECT_EQ(code, 2);
        s.Mark();
        std::string text;
        ASSERT_TRUE(s.ReadLine(text, 64));
        EXPECT_EQ(text, "ENTITIES");
        s.ReturnToMark();
        ASSERT_TRUE(s.ReadLine(text, 64));
        EXPECT_EQ(text, "ENTITIES");
        // The refused line is used up all the same: the next ReadLine gives the line after "x1".
        EXPECT_EQ(s.ReadCode(&code), PathDxfGroupStream::CodeResult::NotACode);
        ASSERT_TRUE(s.ReadLine(text, 64));  // a last line without an end
        EXPECT_EQ(text, "last");
        EXPECT_EQ(s.ReadCode(&code), PathDxfGroupStream::CodeResult::End);
    }
    // None of these may pass as the number it begins with: 1.5 is not 1, "12 3" is not 12, and the
    // last one is larger than an int32_t can hold.
    for (const std::string bad : {"1.5\n", "\n", "12 3\n", "999999999999\n"}) {
        PathDxfGroupStream s;
        Open(s, bad);
        int32_t code = 0;
        EXPECT_EQ(s.ReadCode(&code), PathDxfGroupStream::CodeResult::NotACode) << bad;
    }
}

TEST(DxfGroupStream, MarksAcrossRefillsOfAFile)
{
    std::string bytes;
    for (int i = 0; i < 30000; ++i)
        bytes += "10\n" + std::to_string(i) + "\n";
    const auto file = TestHome() / "long.dxf";
    WriteBytes(file, bytes);
    PathDxfGroupStream s;
    ASSERT_TRUE(s.OpenFile(file));
    EXPECT_EQ(s.Size(), static_cast<int64_t>(bytes.size()));
    int32_t code = 0;
    std::string value;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(s.ReadCode(&code), PathDxfGroupStream::CodeResult::Ok);
        ASSERT_TRUE(s.ReadLine(value, 32));
    }
    // The mark stands before pair 100, at byte 590. The loop then reads up to pair 29998, some
    // 258000 bytes further on, before the stream goes back.
    s.Mark();
    for (int i = 100; i < 29999; ++i) {
        ASSERT_EQ(s.ReadCode(&code), PathDxfGroupStream::CodeResult::Ok);
        ASSERT_TRUE(s.ReadLine(value, 32));
        ASSERT_EQ(value, std::to_string(i));
    }
    s.ReturnToMark();
    ASSERT_EQ(s.ReadCode(&code), PathDxfGroupStream::CodeResult::Ok);
    ASSERT_TRUE(s.ReadLine(value, 32));
    EXPECT_EQ(value, "100");
    EXPECT_FALSE(s.OpenFile(TestHome()));  // a folder is no file
}

TEST(DxfGroupStream, EncodingFollowsTheRelease)
{
    // The first two releases are read as Windows-1252, where 0xE9 is an e with acute accent and
    // 0x80 the euro sign. The bytes of the other two are UTF-8 already and pass unchanged.
    struct Case {
        const char* version;
        std::string raw;
        std::string utf8;
    } cases[] = {
        {"AC1009", "caf\xE9", "caf\xC3\xA9"},
        {"AC1018", "\x80", "\xE2\x82\xAC"},
        {"AC1021", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"AC1032", "\xE2\x82\xAC", "\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string bytes = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + std::string(c.version) +
                                  "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n1\n" + c.raw + "\n";
        PathDxfGroupStream s;
        Open(s, bytes);
        s.DetectEncoding();
        EXPECT_EQ(s.Tell(), 0);
        int32_t code = 0;
        std::string value;
        // Seven pairs lead up to the value under test: SECTION, HEADER, $ACADVER, the version,
        // ENDSEC, SECTION and ENTITIES.
        for (int i = 0; i < 7; ++i) {
            ASSERT_EQ(s.ReadCode(&code), PathDxfGroupStream::CodeResult::Ok);
            ASSERT_TRUE(s.ReadLine(value, 64));
        }
        ASSERT_EQ(s.ReadCode(&code), PathDxfGroupStream::CodeResult::Ok);
        ASSERT_TRUE(s.ReadLine(value, 64));
        EXPECT_EQ(value, c.utf8);
    }
    // A multi-byte character that does not fit the width is left out whole.
    PathDxfGroupStream s;
    // 0xE9 turns into two bytes of UTF-8, so the text needs four and the closing zero a fifth. The
    // buffer has four, and half a character must not be written.
    const std::string bytes = "ab\xE9\n";
    Open(s, bytes);
    char value[4];
    ASSERT_TRUE(s.ReadLine(value, sizeof value));
    EXPECT_STREQ(value, "ab");
}
