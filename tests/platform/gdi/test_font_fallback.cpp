#include "platform/gdi/FontFallback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Installed families by name; the Latin faces have no CJK characters.
class FakeCatalogue : public IFontCatalogue {
public:
    FakeCatalogue(std::set<std::string> latin, std::set<std::string> wide)
        : m_latin(std::move(latin)), m_wide(std::move(wide))
    {
    }
    bool HasFamily(std::string_view family) const override
    {
        const std::string f(family);
        return m_latin.count(f) > 0 || m_wide.count(f) > 0;
    }
    bool Covers(std::string_view family, char32_t c) const override
    {
        const std::string f(family);
        if (m_wide.count(f) > 0)
            return true;
        return m_latin.count(f) > 0 && c < 0x2000;
    }

private:
    std::set<std::string> m_latin;
    std::set<std::string> m_wide;
};

const FakeCatalogue& Debian()
{
    static const FakeCatalogue c({"Liberation Sans", "Liberation Serif", "Liberation Mono", "DejaVu Sans",
                                  "DejaVu Serif", "DejaVu Sans Mono", "Osifont"},
                                 {"WenQuanYi Zen Hei"});
    return c;
}

const FakeCatalogue& DejaVuOnly()
{
    static const FakeCatalogue c({"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"}, {});
    return c;
}

TEST(FontFallback, StyleFontsMapToInstalledFamilies)
{
    const struct {
        const char* styleFont;
        const char* text;
        const FakeCatalogue* fonts;
        const char* family;
    } cases[] = {
        // Shape fonts: a plain sans, a monospaced one for the monospaced shape font.
        {"txt", "Plain", &Debian(), "Liberation Sans"},
        {"txt.shx", "Plain", &Debian(), "Liberation Sans"},
        {"simplex", "Plain", &Debian(), "Liberation Sans"},
        {"SIMPLEX.SHX", "Plain", &Debian(), "Liberation Sans"},
        {"monotxt.shx", "Plain", &Debian(), "Liberation Mono"},
        // TrueType files and family names: their metric twins.
        {"arial.ttf", "Plain", &Debian(), "Liberation Sans"},
        {"ARIALBD.TTF", "Plain", &Debian(), "Liberation Sans"},
        {"Arial", "Plain", &Debian(), "Liberation Sans"},
        {"times.ttf", "Plain", &Debian(), "Liberation Serif"},
        {"Times New Roman", "Plain", &Debian(), "Liberation Serif"},
        {"cour.ttf", "Plain", &Debian(), "Liberation Mono"},
        {"C:\\Windows\\Fonts\\cour.ttf", "Plain", &Debian(), "Liberation Mono"},
        // An installed family is kept as it is, its file extension taken off.
        {"DejaVu Serif", "Plain", &Debian(), "DejaVu Serif"},
        {"Osifont.ttf", "Plain", &Debian(), "Osifont"},
        // Unknown names and no name at all: the plain sans.
        {"gdt.shx", "Plain", &Debian(), "Liberation Sans"},
        {"", "Plain", &Debian(), "Liberation Sans"},
        // Without the twins, the kind's face that is installed.
        {"arial.ttf", "Plain", &DejaVuOnly(), "DejaVu Sans"},
        {"times.ttf", "Plain", &DejaVuOnly(), "DejaVu Serif"},
        {"txt", "Plain", &DejaVuOnly(), "DejaVu Sans"},
        // CJK-only texts go to a face that has the characters, whatever the style names.
        {"arial.ttf", "中文字体", &Debian(), "WenQuanYi Zen Hei"},
        {"txt", "日本語 テキスト", &Debian(), "WenQuanYi Zen Hei"},
        {"Liberation Sans", "图 1", &Debian(), "WenQuanYi Zen Hei"},
        // Latin texts with accents stay in the twin.
        {"arial.ttf", "Ø 25 ±0.1 °C", &Debian(), "Liberation Sans"},
        // No face has the characters: the text keeps the style's family.
        {"arial.ttf", "中文", &DejaVuOnly(), "DejaVu Sans"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveFontFamily(c.styleFont, c.text, *c.fonts), c.family)
            << "style font \"" << c.styleFont << "\", text \"" << c.text << "\"";
}

// Lookup is letter case blind, as the system's is.
TEST(FontFallback, InstalledFamilyIsFoundWhateverTheCase)
{
    class CaseBlind : public IFontCatalogue {
    public:
        bool HasFamily(std::string_view f) const override
        {
            std::string s(f);
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
            return s == "liberation sans";
        }
        bool Covers(std::string_view, char32_t) const override { return true; }
    } fonts;
    EXPECT_EQ(ResolveFontFamily("liberation sans.ttf", "x", fonts), "liberation sans");
}

// With nothing installed the name is passed on rather than dropped.
TEST(FontFallback, NothingInstalledKeepsTheName)
{
    const FakeCatalogue none({}, {});
    EXPECT_EQ(ResolveFontFamily("arial.ttf", "Plain", none), "arial");
    EXPECT_EQ(ResolveFontFamily("txt", "中文", none), "txt");
}

// The system's fonts: every style font of the imported drawings finds an
// installed family with the text's characters.
TEST(FontFallback, SystemFontsDrawEveryStyleFont)
{
    const IFontCatalogue& fonts = SystemFontCatalogue();
    if (!fonts.HasFamily("Liberation Sans"))
        GTEST_SKIP() << "fonts-liberation2 is not installed (tools/install-deps.sh installs it)";
    if (!fonts.HasFamily("WenQuanYi Zen Hei"))
        GTEST_SKIP() << "fonts-wqy-zenhei is not installed (tools/install-deps.sh installs it)";
    const std::vector<std::pair<const char*, const char*>> texts = {
        {"txt", "Plain 12"},       {"simplex", "Plain 12"},  {"arial.ttf", "Plain 12"},
        {"times.ttf", "Plain 12"}, {"cour.ttf", "Plain 12"}, {"arial.ttf", "中文字体"}};
    for (const auto& [styleFont, text] : texts) {
        const std::string family = ResolveInstalledFamily(styleFont, text);
        EXPECT_TRUE(fonts.HasFamily(family)) << styleFont << " -> " << family;
    }
    const std::string cjk = ResolveInstalledFamily("arial.ttf", "中文字体");
    for (char32_t c : std::u32string(U"中文字体"))
        EXPECT_TRUE(fonts.Covers(cjk, c)) << "arial.ttf -> " << cjk;
    EXPECT_EQ(ResolveInstalledFamily("arial.ttf"), "Liberation Sans");
    EXPECT_EQ(ResolveInstalledFamily("times.ttf"), "Liberation Serif");
    EXPECT_EQ(ResolveInstalledFamily("cour.ttf"), "Liberation Mono");
}

}  // namespace
