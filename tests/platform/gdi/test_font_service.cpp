#include "platform/base/Encoding.h"
#include "platform/gdi/FontService.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path Fixture()
{
    return TestDataFolder() / "fonts" / "DejaVuSans.ttf";
}

// The fixture is the only font: every face name finds it.
CFreeTypeFontService& Service()
{
    static CFreeTypeFontService service(false);
    return service;
}

LogFont Font(const std::string& face, int32_t height, int32_t weight = 0)
{
    LogFont f;
    f.lfFaceName = face;
    f.lfHeight = height;
    f.lfWeight = weight;
    return f;
}

FontMetricsReference ReadReference(const std::vector<std::string>& texts)
{
    return ReadFontMetricsReference(Fixture(), texts);
}

}  // namespace

class FontServiceTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(Service().AddFontFile(Fixture())); }
};

// Texts as the text code holds them: UTF-8, "%%d" already the degree sign.
TEST_F(FontServiceTest, ExtentsAscentAndDescentAgreeWithTheFontFileWithinAPixel)
{
    const std::vector<std::string> texts = {"Hello",
                                            "12\u00B0",
                                            "\u00B1"
                                            "0.5 \u00D8"
                                            "20",
                                            "WAVE wave",
                                            "i",
                                            "Left aligned text",
                                            "\u00C0\u00E9\u00EE\u00F5\u00FC",
                                            ""};
    const FontMetricsReference ref = ReadReference(texts);
    ASSERT_EQ(ref.advances.size(), texts.size());
    ASSERT_GT(ref.unitsPerEm, 0);
    struct Case {
        const char* face;
        int32_t height;
        int32_t weight;
    };
    // The measuring height of texts (thin weight for metrics, bold for bold styles), and view sizes.
    const Case cases[] = {{"Arial", -100, 0},        {"OmbrixT", -100, 100}, {"Times New Roman", -100, 900},
                          {"Courier New", -37, 400}, {"Arial", -12, 0},      {"", -250, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
        const double em = -c.height;
        const auto metrics = Service().GetMetrics(Font(c.face, c.height, c.weight));
        ASSERT_TRUE(metrics.has_value());
        EXPECT_NEAR(metrics->ascent, ref.ascent * em / ref.unitsPerEm, 1.0);
        EXPECT_NEAR(metrics->descent, ref.descent * em / ref.unitsPerEm, 1.0);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(texts[i]);
            const auto extent = Service().GetTextExtent(Font(c.face, c.height, c.weight), texts[i]);
            ASSERT_TRUE(extent.has_value());
            EXPECT_NEAR(extent->cx, ref.advances[i] * em / ref.unitsPerEm, 1.0);
            EXPECT_EQ(extent->cy, metrics->Height());
        }
    }
}

// A character of two or three bytes is one advance, not two or three.
TEST_F(FontServiceTest, CharactersNotBytesAreMeasured)
{
    const LogFont f = Font("Arial", -100);
    const double degree = *Service().GetTextWidth(f, "\u00B0");
    const double euro = *Service().GetTextWidth(f, "\u20AC");
    EXPECT_GT(degree, 0);
    EXPECT_NEAR(*Service().GetTextWidth(f, "1\u00B0\u20AC"), *Service().GetTextWidth(f, "1") + degree + euro, 1e-9);
    // A stray byte is one character, read as a Windows-1252 byte (0x80 is the euro sign).
    EXPECT_NEAR(*Service().GetTextWidth(f, "\x80"), euro, 1e-9);
    EXPECT_EQ(CountUtf8Characters("12\u00B0\u20AC\x80"), 5u);
}

TEST_F(FontServiceTest, APositiveHeightIsTheCellHeight)
{
    const auto byCell = Service().GetMetrics(Font("Arial", 116));
    ASSERT_TRUE(byCell.has_value());
    EXPECT_NEAR(byCell->Height(), 116, 1);
    // Height 0 takes a small default size rather than failing.
    const auto byDefault = Service().GetMetrics(Font("Arial", 0));
    ASSERT_TRUE(byDefault.has_value());
    EXPECT_GT(byDefault->Height(), 0);
}

TEST(FontServiceWithoutFonts, NoFontGivesNoMeasure)
{
    CFreeTypeFontService empty(false);
    EXPECT_FALSE(empty.GetMetrics(Font("Arial", -100)).has_value());
    EXPECT_FALSE(empty.GetTextExtent(Font("Arial", -100), "x").has_value());
    EXPECT_FALSE(empty.AddFontFile(TestDataFolder() / "fonts" / "DejaVuSans.LICENSE"));
}
