// Foam letters from a typed text, with the fixture font; the independent font
// reader counts each letter's contours and measures its area.

#include <gtest/gtest.h>

#include "cam/hotwire/CCutText.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"
#include "core/settings/IniFilePath.h"
#include "platform/gdi/FontService.h"
#include "platform/gdi/FreeTypeOutlineService.h"
#include "tests/support/FixtureTextFonts.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

namespace {

// The font member is constructed before SetUp runs and lives as long as the test. A failed ASSERT
// in SetUp keeps the test body from running, so no letter is built without the fixture font. The
// CutTextRules tests build no letters and do without this class.
class CutText : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_fonts.ready); }
    static CutTextSettings Fixture(const std::string& text)
    {
        // Fields not set here keep their defaults. The height of 40 enters the line step worked
        // out further down.
        CutTextSettings s;
        s.fontName = "DejaVu Sans";
        s.height = 40.0;
        s.text = text;
        return s;
    }

private:
    FixtureTextFonts m_fonts;
};

// Sums over the regions of one letter. The two bounds start at HUGE_VAL so that the first region's
// box always replaces them.
struct Letter {
    int outers = 0;
    int holes = 0;
    double area = 0.0;
    double bottom = HUGE_VAL;
    double left = HUGE_VAL;
};

// The letters of a drawing by group, in the order they first appear.
std::vector<Letter> Letters(CCadDrawing& d)
{
    // The map leads from a region's partTag to its letter's place in the vector. This keeps the
    // order of first appearance, whereas walking the map would give the order of the tags.
    std::vector<Letter> out;
    std::map<int32_t, std::size_t> index;
    CQVKCurves& c = *d.GetCurves();
    for (int i = 0; i < c.GetSize(); ++i) {
        CCurve& r = *c.GetAt(i);
        if (r.kind != CurveKind::Region)
            continue;
        const int32_t group = r.GetCutAttributes().partTag;
        // The count test has to come before index[group], which would insert a 0 for an unknown
        // tag and so add the region to the first letter. The size before emplace_back is the new
        // letter's position.
        if (!index.count(group)) {
            index[group] = out.size();
            out.emplace_back();
        }
        // The reference is fetched again for each region, since a later emplace_back may move the
        // vector's elements.
        Letter& l = out[index[group]];
        ++l.outers;
        // Each region adds one outer contour and its islands as holes. An "i" made of stem and dot
        // thus gives two outers and no hole, a "B" one outer and two holes.
        l.holes += GetIslandCount(r);
        l.area += GetArea(r);
        const PathObj* p = r.GetPath(1);
        // A letter of several regions keeps the lowest and leftmost values among them.
        l.bottom = std::min(l.bottom, p->box.ymin);
        l.left = std::min(l.left, p->box.xmin);
    }
    return out;
}

std::string Python(const std::string& script)
{
    // Each call overwrites the same script file. Standard error is merged into the result, so a
    // Python failure shows up as text that the number extraction in the caller rejects.
    const std::filesystem::path file = TestHome() / "glyphs.py";
    WriteBytes(file, script);
    return CommandOutput("/usr/bin/python3 '" + file.string() + "' 2>&1");
}

}  // namespace

// "AB8i": per letter the contours the font reader finds, and each letter's
// area against A's within 1 % of the reader's.
TEST_F(CutText, LettersMatchTheFont)
{
    const std::string characters = "AB8i";
    auto drawing = BuildCutTextDrawing(Fixture(characters));
    const std::vector<Letter> letters = Letters(*drawing);
    // This has to be an ASSERT: the loops below use the same index for letters and characters.
    ASSERT_EQ(letters.size(), 4u);
    std::ostringstream script;
    // The script prints the contour counts first, outers then holes for each letter, with newlines
    // turned into spaces, and after them one area ratio per letter. The pen's area is signed by
    // contour direction, hence abs. Dividing by the first letter's area cancels the scale between
    // font units and the drawing.
    script << "from fontTools.ttLib import TTFont\nfrom fontTools.pens.areaPen import AreaPen\n"
           << "import subprocess, sys\n"
           << "font = TTFont('" << FixtureFontFile().string() << "')\n"
           << "gs = font.getGlyphSet(); cmap = font.getBestCmap()\n"
           << "areas = []\n"
           << "for ch in '" << characters << "':\n"
           << "    pen = AreaPen(gs); gs[cmap[ord(ch)]].draw(pen); areas.append(abs(pen.value))\n"
           << "print(subprocess.run([sys.executable, '" << (TestDataFolder() / "fonts" / "glyph_contours.py").string()
           << "', '" << FixtureFontFile().string() << "', '" << characters
           << "'], capture_output=True, text=True).stdout.replace('\\n', ' '))\n"
           << "print(' '.join('%.9f' % (a / areas[0]) for a in areas))\n";
    // Extraction skips all white space, so the two printed lines read as one run of numbers: eight
    // counts, then four ratios. The two loops must keep that order.
    std::istringstream in(Python(script.str()));
    for (std::size_t i = 0; i < letters.size(); ++i) {
        int outers = 0, holes = 0;
        ASSERT_TRUE(in >> outers >> holes);
        EXPECT_EQ(letters[i].outers, outers) << characters[i];
        EXPECT_EQ(letters[i].holes, holes) << characters[i];
    }
    for (std::size_t i = 0; i < letters.size(); ++i) {
        double ratio = 0.0;
        // The first ratio is 1 by construction, so only the letters after "A" really test the
        // area.
        ASSERT_TRUE(in >> ratio);
        EXPECT_NEAR(letters[i].area / letters[0].area, ratio, 0.01 * ratio) << characters[i];
    }
    // "i" has a dot: two pieces of one letter in a row.
    EXPECT_TRUE(CutTextHasGroupedLetters(*drawing->GetCurves()));
    // "A" and "B" are one region each, so no two neighbours belong to the same letter.
    EXPECT_FALSE(CutTextHasGroupedLetters(*BuildCutTextDrawing(Fixture("AB"))->GetCurves()));
}

TEST_F(CutText, LinesStepDownAndLettersSpreadApart)
{
    // An empty middle line still takes its step.
    CutTextSettings s = Fixture("H\n\nH");
    s.spacingY = 1.2;
    auto lines = BuildCutTextDrawing(s);
    std::vector<Letter> letters = Letters(*lines);
    ASSERT_EQ(letters.size(), 2u);
    const double h = letters[0].bottom;
    // One line step is height times spacingY times 1.5, here 40 * 1.2 * 1.5 = 72. The second H
    // lies two steps down, at -144. Using the same letter twice makes the difference of the
    // bottoms the pure step.
    EXPECT_NEAR(letters[1].bottom - h, -2 * 40.0 * 1.2 * 1.5, 1e-6);

    // Twice the spacing doubles the distance between the letters.
    CutTextSettings plain = Fixture("HH");
    CutTextSettings wide = plain;
    wide.spacingX = 2.0;
    // The temporary drawing lives until the end of the full expression, and a Letter holds plain
    // numbers only, so the results outlast it.
    const std::vector<Letter> a = Letters(*BuildCutTextDrawing(plain));
    const std::vector<Letter> b = Letters(*BuildCutTextDrawing(wide));
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[0].left, a[0].left, 1e-9);
    // Both letters are H, so the left edges are as far apart as the letter origins, and the factor
    // applies to that whole distance. The first letter stays where it was.
    EXPECT_NEAR(b[1].left - b[0].left, 2 * (a[1].left - a[0].left), 1e-6);

    // Empty text still yields a drawing, one without curves.
    EXPECT_EQ(BuildCutTextDrawing(Fixture(""))->GetCurves()->GetSize(), 0);
}

TEST(CutTextRules, ValuesAreKeptInRange)
{
    const double deg = std::numbers::pi / 180;
    struct Case {
        double in, out;
    };
    // The factor is held between 0.1 and 20. A negative one becomes 0.1 and is not mirrored.
    for (const Case& c : {Case{0.05, 0.1}, {0.1, 0.1}, {1.0, 1.0}, {25.0, 20.0}, {-3.0, 0.1}})
        EXPECT_DOUBLE_EQ(ClampCutTextWidthFactor(c.in), c.out) << c.in;
    // Slants are in radians and limited to 60 degrees either way, so 75 degrees comes back as 60.
    for (const Case& c : {Case{75 * deg, 60 * deg}, {-90 * deg, -60 * deg}, {30 * deg, 30 * deg}})
        EXPECT_NEAR(ClampCutTextSlant(c.in), c.out, 1e-12) << c.in;
    // The step is a power of ten that grows with the size. 50 still gets 1, while 51 already gets
    // 10.
    for (const Case& c : {Case{40, 1}, {400, 10}, {4000, 100}, {50, 1}, {51, 10}})
        EXPECT_EQ(CutTextGridStep(c.in), c.out) << c.in;

    struct Split {
        std::string text;
        std::vector<std::string> lines;
    };
    // A line ends at "\n" or "\r\n"; a carriage return on its own stays in the text. A final
    // newline opens no further line, but an empty line in the middle is kept, as the line step
    // needs it.
    const Split splits[] = {
        {"", {}},
        {"one", {"one"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\nc", {"a", "", "c"}},
        {"ab\n", {"ab"}},
        {"x\ry\nz", {"x\ry", "z"}},
    };
    for (const Split& s : splits)
        EXPECT_EQ(SplitCutTextLines(s.text), s.lines) << s.text;
}

TEST(CutTextRules, SettingsComeBackAsStored)
{
    const std::filesystem::path file = TestHome() / "cut_text.ini";
    // Clears what an earlier run may have left. Removing a file that does not exist is no error.
    std::filesystem::remove(file);
    const IniFilePath store(file);
    CutTextSettings s;
    s.height = 12.5;
    s.fontStyle = 1;
    s.text = "FOAM\nCUT";
    s.spacingX = 0.85;
    s.backwards = true;
    ASSERT_TRUE(s.Write(store));
    // A value in an INI file takes a single line, so the newline is stored as a marker and turned
    // back by Read.
    EXPECT_EQ(store.IniReadString("Testo", "Testo", ""), "FOAM@~@~@CUT");
    // The style is stored as a word, not as its number: 1 becomes "Bold" and must come back as 1.
    EXPECT_EQ(store.IniReadString("Font", "FontStyle", ""), "Bold");
    CutTextSettings r;
    r.Read(store);
    EXPECT_DOUBLE_EQ(r.height, 12.5);
    EXPECT_EQ(r.fontStyle, 1);
    EXPECT_EQ(r.text, "FOAM\nCUT");
    EXPECT_DOUBLE_EQ(r.spacingX, 0.85);
    EXPECT_TRUE(r.backwards);
    // Only backwards was set, so this catches the two flags being mixed up.
    EXPECT_FALSE(r.upsideDown);

    // Defaults from an empty file.
    std::filesystem::remove(file);
    CutTextSettings d;
    // The store is only used by its path here, so it still serves after the file is gone, and Read
    // falls back to its defaults.
    d.Read(store);
    EXPECT_EQ(d.fontName, "Arial");
    EXPECT_EQ(d.text, "Demo text");
    EXPECT_DOUBLE_EQ(d.height, 50.0);
}
