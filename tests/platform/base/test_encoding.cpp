/*
 * Converts text between code page 1252 and UTF-8 in both directions and compares exact bytes.
 * Valid characters without a place in the code page become a question mark, while malformed input
 * passes through unchanged.
 */
#include "platform/base/Encoding.h"

#include <gtest/gtest.h>

TEST(Encoding, EveryCp1252ByteSurvivesTheTripThroughUtf8)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_TRUE(IsCp1252Representable(utf8));
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Encoding, KnownCharacters)
{
    struct Case {
        const char* name;
        std::string cp1252;
        std::string utf8;
    } cases[] = {
        {"ascii", "abc", "abc"},        {"euro", "\x80", "\xE2\x82\xAC"},    {"e acute", "\xE9", "\xC3\xA9"},
        {"degree", "\xB0", "\xC2\xB0"}, {"oe ligature", "\x9C", "\xC5\x93"}, {"undefined byte", "\x81", "\xC2\x81"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.name;
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.name;
    }
}

TEST(Encoding, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // The literal is split because a "b" straight after \xAD would be read as another hex digit.
    // Three bytes form one character, hence a single question mark.
    EXPECT_EQ(Utf8ToCp1252("a\xE4\xB8\xAD"
                           "b"),
              "a?b");  // CJK
    EXPECT_FALSE(IsCp1252Representable("\xE4\xB8\xAD"));
}

TEST(Encoding, MalformedUtf8IsKeptByteForByte)
{
    // E9 announces a three-byte sequence, but "y" cannot continue one.
    EXPECT_EQ(Utf8ToCp1252("x\xE9y"), "x\xE9y");              // a lone Latin-1 byte
    EXPECT_EQ(Utf8ToCp1252("\xC3"), "\xC3");                  // cut sequence
    EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "\xED\xA0\x80");  // surrogate
}
