// Texts under the cursor and exploded into the regions of their letters,
// with the fixture font; the independent font reader counts the contours.

#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"
#include "platform/gdi/FontService.h"
#include "platform/gdi/FreeTypeOutlineService.h"
#include "tests/support/FixtureTextFonts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Outer contours and holes of each character as the independent reader sees them.
std::vector<std::pair<int, int>> ReferenceContours(const std::string& characters)
{
    // The script gets the font file and the characters as arguments. Each is set in single quotes
    // so that the shell passes it on as one piece, even with blanks in a path.
    const std::string command = "/usr/bin/python3 '" + (TestDataFolder() / "fonts" / "glyph_contours.py").string() +
                                "' '" + FixtureFontFile().string() + "' '" + characters + "'";
    std::string out;
    // If the pipe cannot be opened, the output stays empty and so does the result. The caller
    // asserts one pair per character and so stops there instead of comparing against nothing.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[128];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    std::istringstream in(out);
    std::vector<std::pair<int, int>> r;
    int outers = 0, holes = 0;
    while (in >> outers >> holes)
        r.emplace_back(outers, holes);
    return r;
}

// Each test runs with the fixture font and a length tolerance of 1e-6. The tolerance is a global,
// so it is saved when the fixture object is built, before SetUp changes it, and put back in
// TearDown.
class TextExplode : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fonts.ready);
        LengthTolerance = 1e-6;
    }
    void TearDown() override { LengthTolerance = m_savedTolerance; }

    static void MakeTextEntity(CCurve& c, const std::string& content, double height = 10.0)
    {
        CTextStyle style;
        style.name = "Standard";
        style.fontFace = "DejaVu Sans";
        // A style height of 0 means the style does not fix the height, so the one given in the
        // parameters is used.
        style.height = 0.0f;
        TextParams p;
        p.content = content;
        p.height = height;
        p.alignment = 2;
        // The style is a local variable, so this pointer is good only until the function returns;
        // the entity must not depend on it afterwards.
        p.style = &style;
        MakeText(c, p);
    }

private:
    FixtureTextFonts m_fonts;
    double m_savedTolerance = LengthTolerance;
};

}  // namespace

TEST_F(TextExplode, LettersAreHitNotTheBox)
{
    CCurve text(1);
    MakeTextEntity(text, "H", 20.0);
    const std::vector<TextGlyphOutline> glyphs = GetTextGlyphOutlines(text);
    ASSERT_EQ(glyphs.size(), 1u);
    // A point of the outline itself lies on the edge of the letter, so it must be hit even with a
    // tolerance as small as 0.05.
    const CPoint2D onStem = glyphs[0].contours[0].front();
    EXPECT_TRUE(text.IsPointOnCurve(onStem.x, onStem.y, 0.05));
    // Between the stems above the bar: inside the box, away from the letter.
    double left = 1e9, right = -1e9, top = -1e9;
    for (const CPoint2D& p : glyphs[0].contours[0]) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::max(top, p.y);
    }
    // Halfway across and one unit below the top of an H of height 20 there is neither stem nor
    // bar. A test against the bounding box alone would report a hit here.
    EXPECT_FALSE(text.IsPointOnCurve((left + right) / 2, top - 1.0, 0.05));
    // The corners of the box are not letters either.
    const CRect2D box = text.GetExtents();
    EXPECT_FALSE(text.IsPointOnCurve(box.left, box.bottom, 0.05));
    EXPECT_FALSE(text.IsPointOnCurve(box.right, box.top, 0.05));
}

TEST_F(TextExplode, LettersBecomeRegionsWithTheirHoles)
{
    // The letters are chosen for their contours: "i" falls into two separate parts, while "o" and
    // "B" have holes. No letter occurs twice, because the regions are grouped by letter below.
    const std::string letters = "ioB";
    const std::vector<std::pair<int, int>> reference = ReferenceContours(letters);
    ASSERT_EQ(reference.size(), letters.size());
    CCurve text(1);
    MakeTextEntity(text, letters);
    text.SetColor(3);
    text.layer = 0;
    CQVKCurves target;
    ASSERT_EQ(Explode(text, &target, nullptr, 1), 1);
    // The text itself stays for the caller to erase.
    EXPECT_EQ(text.GetKind(), CurveKind::Text);

    // Each region carries its letter as its name. Grouping by it makes the checks independent of
    // how the letters follow one another in the target, though the order within a letter is kept
    // and used further down.
    std::map<std::string, std::vector<CCurve*>> byLetter;
    for (int i = 0; i < target.GetSize(); ++i) {
        CCurve* r = target.GetAt(i);
        ASSERT_EQ(r->GetKind(), CurveKind::Region);
        EXPECT_EQ(r->color, 3);
        EXPECT_EQ(GetFillColor(*r), 3);
        byLetter[r->name].push_back(r);
    }
    for (std::size_t k = 0; k < letters.size(); ++k) {
        const std::string letter(1, letters[k]);
        const auto& regions = byLetter[letter];
        int islands = 0;
        for (CCurve* r : regions)
            islands += GetIslandCount(*r);
        // Outer contours must match the number of regions, and holes the number of islands summed
        // over all regions of the letter.
        EXPECT_EQ(static_cast<int>(regions.size()), reference[k].first) << letter;
        EXPECT_EQ(islands, reference[k].second) << letter;
        // All regions of one character share its number.
        for (CCurve* r : regions)
            EXPECT_EQ(r->GetCutAttributes().partTag, regions.front()->GetCutAttributes().partTag) << letter;
    }
    // "i": the dot (smaller) is numbered 1, the stem 2; "o" is one region numbered 0.
    const auto& i = byLetter["i"];
    ASSERT_EQ(i.size(), 2u);
    // w16 numbers the parts within one character and is 0 when there is just one, while partTag
    // tells the characters apart. A part is therefore identified by both together.
    EXPECT_EQ(i[0]->GetCutAttributes().w16, 1);
    EXPECT_EQ(i[1]->GetCutAttributes().w16, 2);
    EXPECT_LT(i[0]->GetExtents().Height(), i[1]->GetExtents().Height());
    const auto& o = byLetter["o"];
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0]->GetCutAttributes().w16, 0);
    EXPECT_NE(o[0]->GetCutAttributes().partTag, i[0]->GetCutAttributes().partTag);
}

TEST_F(TextExplode, ConversionToPolylinesGivesTheLetters)
{
    CCurve text(1);
    MakeTextEntity(text, "o");
    CQVKCurves target;
    // Converting works like exploding here: the "o" arrives in the target as one entity with one
    // island, and the source text is left as it was.
    ASSERT_TRUE(text.ConvertToPolylines(target));
    ASSERT_EQ(target.GetSize(), 1);
    EXPECT_EQ(GetIslandCount(*target.GetAt(0)), 1);
    EXPECT_EQ(text.GetKind(), CurveKind::Text);
}
