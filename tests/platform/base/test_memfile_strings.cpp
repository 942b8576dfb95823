/*
 * Checks how text is stored in a memory file: a four-byte little-endian length, then that many
 * Windows-1252 characters with no closing zero. Writing converts from UTF-8 and reading converts
 * back. A length that the data cannot satisfy makes the read fail, yet the characters that were
 * there are still handed over.
 */
#include "platform/base/CMioMemFile.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Bytes(const CMemFile& f)
{
    return std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength());
}

CMioMemFile FileOf(std::vector<uint8_t> bytes)
{
    return CMioMemFile(std::move(bytes), 0);
}

}  // namespace

TEST(MemFileStrings, WrittenAsLengthAndCharacters)
{
    CMioMemFile f;
    WriteStringToMemFile(f, "abc");
    EXPECT_EQ(Bytes(f), (std::vector<uint8_t>{3, 0, 0, 0, 0x61, 0x62, 0x63}));
    CMioMemFile e;
    WriteStringToMemFile(e, "");
    EXPECT_EQ(Bytes(e), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(MemFileStrings, TextIsWindows1252InTheFile)
{
    CMioMemFile f;
    // The literal is split because a hex escape takes every hex digit that follows it, so the 1
    // would otherwise join \xAC. The stored length counts bytes in the file: four bytes of UTF-8
    // become 2.
    WriteStringToMemFile(f, "\xE2\x82\xAC"
                            "1");  // euro sign, one byte in the file
    EXPECT_EQ(Bytes(f), (std::vector<uint8_t>{2, 0, 0, 0, 0x80, 0x31}));
    f.SeekToBegin();
    EXPECT_EQ(ReadStringFromMemFile(f), "\xE2\x82\xAC"
                                        "1");
}

TEST(MemFileStrings, ZeroByteCutsTheTextButAllBytesAreConsumed)
{
    auto f = FileOf({5, 0, 0, 0, 0x61, 0x62, 0x00, 0x63, 0x64});
    EXPECT_EQ(ReadStringFromMemFile(f), "ab");
    // 4 length bytes and 5 characters are passed, although the text has only two, so whatever
    // follows is read from its right place.
    EXPECT_EQ(f.GetPosition(), 9u);
    EXPECT_FALSE(f.Failed());
}

TEST(MemFileStrings, BadLengthsAreFormatErrors)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string text;
    } cases[] = {
        {"at the very end", {}, ""},
        {"length cut short", {3, 0}, ""},
        {"length beyond the data", {5, 0, 0, 0, 0x61, 0x62}, "ab"},
        {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 0x61}, "a"},
    };
    for (auto& c : cases) {
        auto f = FileOf(c.bytes);
        // A starting value that no case expects shows that a failed read replaces the text as
        // well.
        std::string text = "unchanged";
        EXPECT_FALSE(ReadStringFromMemFile(f, text)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_TRUE(f.Failed()) << c.name;
        EXPECT_EQ(f.GetPosition(), f.GetLength()) << c.name;
    }
}

TEST(MemFileStrings, CreatedByClassName)
{
    EXPECT_NE(dynamic_cast<CMioMemFile*>(CreateMemFileByClassName("CMioMemFile").get()), nullptr);
    EXPECT_NE(dynamic_cast<CMioMemFile2*>(CreateMemFileByClassName("CMioMemFile2").get()), nullptr);
    EXPECT_EQ(CreateMemFileByClassName("CFile"), nullptr);
    EXPECT_EQ(CMioMemFile().m_nFileForm, 0);
}
