// Hatch pattern import, hatch families, style previews and the style lists.

#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/CColorPalette.h"
#include "platform/base/CMioMemFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Tests what the style tables take in and what they show: hatch definitions parsed into styles,
// families kept beside them, preview pictures, and the lists that fill combos, list controls and
// trees. A test builds a style or table in memory, runs the import, render or fill call, and then
// compares fields, pixels or item texts. The small helpers reduce a list or a bitmap row to a
// plain value, so one comparison covers content and order. Cases in tables carry a label that is
// printed on failure. Where silence is expected, the message log of the test reporter is cleared
// just before the call.
constexpr double kDeg = std::numbers::pi / 180.0;

// Flattens the list to its texts in row order, so comparing the result also checks the order and
// that no extra row exists.
std::vector<std::string> Texts(const CStyleList& list)
{
    std::vector<std::string> out;
    for (const auto& item : list.items)
        out.push_back(item.text);
    return out;
}

// The values travel with the rows and are what the caller gets back for a choice: table indices
// from 0, or negative codes for fixed rows.
std::vector<int> Values(const CStyleList& list)
{
    std::vector<int> out;
    for (const auto& item : list.items)
        out.push_back(item.value);
    return out;
}

// Runs of pixels of the colour along row y.
int RunsInRow(const CPreviewBitmap& b, int y, uint32_t colour)
{
    int runs = 0;
    // A run is counted at its left end only. Black at x = 3, 4, 5 and 9 gives 2 runs. The test for
    // x == 0 comes first, so no pixel left of the bitmap is read.
    for (int x = 0; x < b.Width(); ++x)
        if (b.GetPixel(x, y) == colour && (x == 0 || b.GetPixel(x - 1, y) != colour))
            ++runs;
    return runs;
}

int CountInRow(const CPreviewBitmap& b, int y, uint32_t colour)
{
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (int x = 0; x < b.Width(); ++x)
        n += b.GetPixel(x, y) == colour;
    return n;
}

// --- pattern import -------------------------------------------------------------------------------

struct ImportedLine {
    // Kept in degrees as in the definition text; the style holds radians, so the check multiplies
    // by kDeg.
    double angleDegrees;
    double deltaY;
    const char* patternName;  // "Unnamed": solid
    // Counts pen steps, not dashes: a dash and a gap give 3, because the start point is a step of
    // its own. A solid line has 0.
    int steps;
};

TEST(HatchPatternImport, DefinitionLines)
{
    const struct {
        const char* what;
        std::vector<std::string> lines;
        double scale;
        // An empty list means that no input line was usable and the import must fail. Lines with
        // fewer than five numbers, and values that are not finite or overflow to infinity (1e999),
        // yield no hatch line.
        std::vector<ImportedLine> expected;
    } cases[] = {
        {"two solid families",
         {"45,0,0,0,3.175", "135,0,0,0,3.175"},
         5.0 / 3.175,
         {{45, 3.175, "Unnamed", 0}, {135, 3.175, "Unnamed", 0}}},
        {"dashed", {"0,0,0,0,6.35,3.175,-3.175"}, 1.0, {{0, 6.35, "Imported#1", 3}}},
        {"short lines skipped", {"0,0,0", "", "; a comment", "90,0,0,0,10"}, 1.0, {{90, 10, "Unnamed", 0}}},
        {"blanks before numbers", {" 30, 1, 2, 0.5, 8 , 1"}, 1.0, {{30, 8, "Unnamed", 0}}},
        {"blanks before the dashes", {"0,0,0,0,8, 2,-1 ignored"}, 1.0, {{0, 8, "Imported#1", 3}}},
        {"zero spacing does not count",
         {"0,0,0,0,0", "90,0,0,0,20"},
         1.0,
         {{0, 0, "Unnamed", 0}, {90, 20, "Unnamed", 0}}},
        {"not a number", {"nan,0,0,0,1", "inf,0,0,0,1", "0,0,0,0,1e999"}, 1.0, {}},
        {"numbered by line", {"x", "0,0,0,0,10,5,-5"}, 1.0, {{0, 10, "Imported#2", 3}}},
    };
    for (const auto& c : cases) {
        CHatchStyleTable t;
        // The number in a name such as Imported#2 counts the input lines, skipped ones included:
        // after the unusable line "x", the dashed line is the second.
        const bool added = t.ImportPatPattern("P", "Desc", c.lines, "Fam");
        EXPECT_EQ(added, !c.expected.empty()) << c.what;
        if (c.expected.empty()) {
            // A failed import must not leave an empty style behind. There is nothing further to
            // inspect, so the case ends here.
            EXPECT_EQ(t.GetSize(), 0) << c.what;
            continue;
        }
        // Stored as "P" and looked up as "p": names are matched without regard to case.
        const CHatchStyle* s = t.FindByName("p");
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->description, "Desc");
        EXPECT_EQ(s->family, "Fam");
        EXPECT_NEAR(s->scale, c.scale, 1e-9) << c.what;
        // Stops the test on a mismatch, because the loop below indexes both lists with the same i.
        ASSERT_EQ(s->lines.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const CHatchLine& l = s->lines[i];
            EXPECT_NEAR(l.angle, c.expected[i].angleDegrees * kDeg, 1e-12) << c.what;
            EXPECT_DOUBLE_EQ(l.deltaY, c.expected[i].deltaY) << c.what;
            EXPECT_EQ(l.colour, -1);
            EXPECT_EQ(l.lineweight, 25);
            EXPECT_EQ(l.linePattern.name, c.expected[i].patternName) << c.what;
            EXPECT_EQ(l.linePattern.penSteps.GetSize(), c.expected[i].steps) << c.what;
        }
    }
}

TEST(HatchPatternImport, DashesAndOrigins)
{
    CHatchStyleTable t;
    // The fields are angle, origin x and y, shift along the line, spacing between lines, and then
    // the dash lengths. Each value differs from its neighbours, so a swapped field shows up.
    ASSERT_TRUE(t.ImportPatPattern("Dash", "", {"0,1.5,-2,0.5,6.35,3.175,-3.175"}, ""));
    const CHatchLine& l = t.GetAt(0)->lines[0];
    EXPECT_DOUBLE_EQ(l.offsetX, 1.5);
    EXPECT_DOUBLE_EQ(l.offsetY, -2.0);
    EXPECT_DOUBLE_EQ(l.deltaX, 0.5);
    const CPointList& p = l.linePattern.penSteps;
    ASSERT_EQ(p.GetSize(), 3);
    // Each x is the length of a step, not a position. The pen starts at 0, draws 3.175, then moves
    // 3.175 with the pen up. The minus sign of the gap turns into pen 0, and the length itself is
    // stored positive.
    const double x[] = {0, 3.175, 3.175};
    const int pen[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(p.GetAt(i)->x, x[i]);
        EXPECT_EQ(p.GetAt(i)->flag, pen[i]);
    }
    EXPECT_EQ(l.linePattern.solid, 0);
}

TEST(HatchPatternImport, AnExistingNameAddsNothingSilently)
{
    CHatchStyleTable t;
    ASSERT_TRUE(t.ImportPatPattern("Brick", "", {"0,0,0,0,10"}, ""));
    TestReporter().messages.clear();
    // The name differs from the stored one in case only, which is enough to refuse it. The caller
    // learns this from the return value alone.
    EXPECT_FALSE(t.ImportPatPattern("BRICK", "", {"45,0,0,0,10"}, ""));
    EXPECT_EQ(t.GetSize(), 1);
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(HatchPatternImport, FileTextSplitsIntoPatterns)
{
    // Mixes the line endings CR LF, LF and a lone CR, and leaves the last line without one. The
    // first line stands before any header and belongs to no pattern.
    const std::string text = "; header\r\n*Brick, Brick wall\r\n0,0,0,0,6.35\r\n90,0,0,6.35,6.35,6.35,-6.35\r\n"
                             "*Empty\r\n;nothing\r\n*Lines,L\n45,0,0,0,2\r90,0,0,0,2";
    CHatchStyleTable t;
    // Three headers, but *Empty has only a comment below it and adds no style, so the result
    // counts the styles added.
    EXPECT_EQ(t.ImportPatFileText(text, "Masonry"), 2);
    ASSERT_EQ(t.GetSize(), 2);
    EXPECT_EQ(t.GetAt(0)->name, "Brick");
    // The blank after the comma in the header is not part of the description.
    EXPECT_EQ(t.GetAt(0)->description, "Brick wall");
    EXPECT_EQ(t.GetAt(0)->lines.size(), 2u);
    EXPECT_EQ(t.GetAt(1)->name, "Lines");
    EXPECT_EQ(t.GetAt(1)->lines.size(), 2u);
    EXPECT_EQ(t.GetAt(1)->family, "Masonry");
}

TEST(HatchPatternImport, IndentedHeadersStartPatterns)
{
    CHatchStyleTable t;
    // Blanks or a tab may precede the star. Text before the first header is dropped, and a header
    // without a comma still names a pattern.
    EXPECT_EQ(t.ImportPatFileText("stray\n  *A, first\n0,0,0,0,1\n\t*B\n45,0,0,0,10\n", ""), 2);
    ASSERT_EQ(t.GetSize(), 2);
    EXPECT_EQ(t.GetAt(0)->description, "first");
    EXPECT_EQ(t.GetAt(0)->lines.size(), 1u);
    EXPECT_EQ(t.GetAt(1)->name, "B");
}

// --- families -------------------------------------------------------------------------------------

TEST(HatchFamilies, RenameLoadSaveAndBlocks)
{
    CHatchStyleTable t;
    t.AddFamily("Stone");
    t.AddFamily("Wood");
    // The renamed family moves to the end of the list: Stone, Wood becomes Wood, Rock. Code that
    // holds a family's position must look it up again.
    t.RenameFamily("Stone", "Rock");
    EXPECT_EQ(t.GetFamilies(), (std::vector<std::string>{"Wood", "Rock"}));
    // Renaming a family that is not in the list adds neither name.
    t.RenameFamily("Glass", "Clear");
    EXPECT_EQ(t.GetFamilies().size(), 2u);

    const auto folder = TestHome() / "HatchStyles";
    ASSERT_TRUE(t.SaveFolder(folder));
    // One family per line in list order, with CR LF after the last one too.
    EXPECT_EQ(ReadBytes(CHatchStyleTable::GetFamiliesPath(folder)), "Wood\r\nRock\r\n");
    CHatchStyleTable back;
    ASSERT_TRUE(back.LoadFolder(folder));
    EXPECT_EQ(back.GetFamilies(), t.GetFamilies());

    TestReporter().messages.clear();
    // A missing file empties the list that was loaded before and reports nothing, so a folder
    // without families does not keep those of the previous one.
    EXPECT_FALSE(back.LoadFamilies(TestHome() / "none"));
    EXPECT_TRUE(back.GetFamilies().empty());
    EXPECT_TRUE(TestReporter().messages.empty());

    // A block of two styles of family A gives the families A, A and no other style.
    CHatchStyleTable two;
    CHatchStyle s;
    s.family = "A";
    s.name = "One";
    two.Add(s);
    s.name = "Two";
    two.Add(s);
    CMioMemFile f;
    two.WriteToMemFile(f);
    // Writing leaves the position behind the data, and reading starts at the current position.
    f.SeekToBegin();
    CHatchStyleTable read;
    // Present beforehand to show that reading a block replaces the families rather than adding to
    // them.
    read.AddFamily("Old");
    ASSERT_TRUE(read.ReadFromMemFile(f));
    EXPECT_EQ(read.GetFamilies(), (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(read.GetSize(), 2);
}

// --- previews --------------------------------------------------------------------------------------

TEST(StylePreviews, LinePatternStrokes)
{
    const struct {
        const char* what;
        const char* definition;  // empty: solid
        // At one pixel per unit, "10,-10" repeats every 20 pixels: 5 repeats of 10 inked pixels
        // make 50. Dots every 10 pixels make 10. The tolerance of 6 used below still keeps the
        // three cases apart: 94 and up, 44 to 56, and 4 to 16.
        int inkOnMiddleRow;
    } cases[] = {
        {"solid", "", 100},
        {"half dashes", "10,-10", 50},
        {"dots", "0,-10", 10},
    };
    for (const auto& c : cases) {
        CLinePattern p;
        // Without a definition the pattern stays as constructed, which is a solid line.
        if (*c.definition)
            p.SetFromDefinition(c.definition);
        CPreviewBitmap b;
        ASSERT_TRUE(p.MakePreviewBitmap(b, 100, 20));
        EXPECT_NEAR(CountInRow(b, 10, kPreviewBlack), c.inkOnMiddleRow, 6) << c.what;
        // Row 3 is well above the middle row 10, so ink there would mean that a flat pattern had
        // left its line.
        EXPECT_EQ(CountInRow(b, 3, kPreviewBlack), 0) << c.what;
    }
    // Sideways steps leave the middle row.
    CLinePattern zig;
    // The steps are entered by hand here instead of through SetFromDefinition, so the solid flag
    // has to be cleared as well.
    zig.solid = 0;
    zig.penSteps.AddPoint(0, 0, 0);
    zig.penSteps.AddPoint(5, 5, 1);
    zig.penSteps.AddPoint(5, 0, 1);
    // Must follow the last step and precede the preview.
    zig.UpdateDerived();
    CPreviewBitmap b;
    ASSERT_TRUE(zig.MakePreviewBitmap(b, 100, 20));
    EXPECT_GT(CountInRow(b, 6, kPreviewBlack), 0);
}

TEST(StylePreviews, LinePatternSymbolsAreDrawnAlongTheLine)
{
    CLinePattern p;
    CLinePatternSymbol& e = p.symbols.emplace_back();
    // The tick reaches 4 units to either side of the line. Row 7 is 3 pixels from the middle row
    // 10, so it meets the ticks but not the line itself, and 100 / 20 gives 5 of them.
    e.symbol->curves.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, -4), CPoint2D(0, 4), CurveKind::Line);
    e.spacing = 20.0;
    p.UpdateDerived();
    CPreviewBitmap b;
    ASSERT_TRUE(p.MakePreviewBitmap(b, 100, 20));
    // Ticks every 20 pixels across the line.
    EXPECT_EQ(RunsInRow(b, 7, kPreviewBlack), 5);
}

TEST(StylePreviews, TextSampleFollowsTheWidth)
{
    CTextStyle s;
    CPreviewBitmap narrow, wide;
    ASSERT_TRUE(s.MakePreviewBitmap(narrow, 70, 20, true));
    // One pixel wider than 70 is enough to switch to the longer sample text.
    ASSERT_TRUE(s.MakePreviewBitmap(wide, 71, 20, true));
    // Two edges of each letter's cell cross the middle row: 4 letters against
    // 8 (neighbouring edges of the smaller wide picture may touch).
    EXPECT_EQ(RunsInRow(narrow, 10, kPreviewBlack), 8);
    EXPECT_GE(RunsInRow(wide, 10, kPreviewBlack), 14);
    // A picture without width is refused with false.
    EXPECT_FALSE(s.MakePreviewBitmap(wide, 0, 20, true));
}

TEST(StylePreviews, HatchLinesFillAndColours)
{
    CHatchStyle s;
    CHatchLine& l = s.lines.emplace_back();
    l.deltaY = 10.0;
    l.colour = -1;
    CPreviewBitmap b;
    ASSERT_TRUE(s.MakePreviewBitmap(b, 50, 50, 0, 0, true));
    // Horizontal lines every 10 pixels, drawn across.
    int fullRows = 0;
    // Rows 0 and 49 are left out because the outline runs along them. Spacing 10 in 50 pixels
    // leaves four lines in between, and 45 of 50 pixels is enough for a row to count as drawn
    // across.
    for (int y = 1; y < 49; ++y)
        fullRows += CountInRow(b, y, kPreviewBlack) >= 45;
    EXPECT_EQ(fullRows, 4);

    // By boundary with a colour code takes that colour.
    ASSERT_TRUE(s.MakePreviewBitmap(b, 50, 50, 0, 3, true));
    EXPECT_GT(b.CountPixels(PreviewColour(3)), 100);

    CHatchStyle fill;
    // This style has no hatch lines, so the colour at the centre can come from the fill alone.
    fill.applyFloodFill = 1;
    fill.fillColour = 1;
    fill.fillTransparency = 0;
    ASSERT_TRUE(fill.MakePreviewBitmap(b, 40, 40, 2, 0, true));
    EXPECT_EQ(b.GetPixel(20, 20), PreviewColour(1));
    EXPECT_EQ(b.GetPixel(0, 0), kPreviewWhite);
    // Half transparent over white gives a mixture, hence a pixel that is neither the full colour
    // nor white.
    fill.fillTransparency = 50;
    ASSERT_TRUE(fill.MakePreviewBitmap(b, 40, 40, 2, 0, true));
    EXPECT_NE(b.GetPixel(20, 20), PreviewColour(1));
    EXPECT_NE(b.GetPixel(20, 20), kPreviewWhite);

    // Absurd densities draw the outline only and end.
    CHatchStyle dense;
    // Spacing 1e-9 over 50 pixels would mean 5e10 lines, a loop that would not end in reasonable
    // time. The second line and the symbol pattern put the same question for 50000 repeats and for
    // symbols.
    dense.lines.emplace_back().deltaY = 1e-9;
    dense.lines.emplace_back().deltaY = 1e-3;
    dense.symbolPatterns.emplace_back().deltaX = 1e-3;
    ASSERT_TRUE(dense.MakePreviewBitmap(b, 50, 50, 0, 0, true));
}

// --- lists -----------------------------------------------------------------------------------------

TEST(StyleLists, TextStyleCombosAndList)
{
    CTextStyleTable t;
    CTextStyle notes;
    notes.name = "Notes";
    t.Add(notes);
    t.Add(CTextStyle());  // unnamed: never listed
    CStyleList combo;
    // A new table already holds Standard at index 0, so Notes gets 1. The closing row that opens
    // the full dialog has -4, outside the range of indices.
    t.FillToolbarCombo(combo);
    EXPECT_EQ(Texts(combo), (std::vector<std::string>{"  Standard", "  Notes", "  more Text Styles....."}));
    EXPECT_EQ(Values(combo), (std::vector<int>{0, 1, -4}));
    EXPECT_EQ(combo.images[0].Width(), 40);
    EXPECT_EQ(combo.maskColour, kPreviewComboMask);
    EXPECT_EQ(combo.selected, 0);

    // Refills the same list object: two items, not five, show that the old rows are removed first.
    // The dialog variant has no closing row and narrower pictures.
    t.FillDialogCombo(combo, true);
    EXPECT_EQ(combo.items.size(), 2u);
    EXPECT_EQ(combo.images[0].Width(), 30);

    CStyleList list;
    // With false the selection goes to the last row; with true, as below, the row selected before
    // the call is kept.
    ASSERT_TRUE(t.FillListCtrl(list, false));
    EXPECT_EQ(list.selected, 1);  // the last item
    EXPECT_EQ(list.images[1].Width(), 75);
    list.selected = 0;
    ASSERT_TRUE(t.FillListCtrl(list, true));
    EXPECT_EQ(list.selected, 0);
}

TEST(StyleLists, LinePatternLists)
{
    CLinePatternTable t;
    CLinePattern dash("Dash");
    dash.description = "Dashes";
    dash.SetFromDefinition("5,-5");
    t.Add(dash);
    CLinePattern marks("Marks");
    marks.symbols.emplace_back();
    t.Add(marks);
    t.Add(CLinePattern("Gone"));
    // Clearing the name hides the pattern from the lists but keeps its slot, so the indices of
    // other patterns stay valid.
    t.ClearName(2);

    CStyleList list;
    // The last argument adds the solid line in front. It is not an entry of the table and has the
    // value -3.
    ASSERT_TRUE(t.FillListCtrl(list, false, true));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Solid line", "Dash", "Marks"}));
    EXPECT_EQ(Values(list), (std::vector<int>{-3, 0, 1}));
    EXPECT_EQ(list.items[1].description, "Dashes");
    EXPECT_EQ(list.images.size(), 3u);
    EXPECT_EQ(list.images[0].Width(), 150);

    CStyleList combo;
    // The second argument is the index of the layer's pattern, here 0 for Dash, and decides the
    // picture of the by-layer row.
    t.FillCombo(combo, 0, 60, true);
    EXPECT_EQ(Texts(combo), (std::vector<std::string>{"  " + g_textByLayer, "  " + g_textByBlock, "  Solid line",
                                                      "  Dash", "  Marks", "  more Linetypes....."}));
    EXPECT_EQ(Values(combo), (std::vector<int>{-1, -2, -3, 0, 1, -4}));
    // By layer shows the layer's pattern, by block the solid line.
    EXPECT_NE(combo.images[0].Bits(), combo.images[1].Bits());
    EXPECT_EQ(combo.images[1].Bits(), combo.images[2].Bits());
    // A fixed entry stays selected over a refill.
    combo.selected = 2;
    // Index 5 names no pattern in this table of three slots, and the by-layer picture is then the
    // solid line.
    t.FillCombo(combo, 5, 60, false);
    EXPECT_EQ(combo.selected, 2);
    // Translates the selected row into its value: row 2 is the solid line, hence -3.
    EXPECT_EQ(CLinePatternTable::GetComboValue(combo), -3);
    EXPECT_EQ(combo.images[0].Bits(), combo.images[1].Bits());

    // Dash is listed and Marks, which carries a symbol, is left out. By layer, by block and the
    // closing row are missing too.
    t.FillGaplessCombo(combo);
    EXPECT_EQ(Texts(combo), (std::vector<std::string>{"  Solid line", "  Dash"}));
    EXPECT_EQ(combo.selected, 0);
}

TEST(StyleLists, LinePatternSymbolList)
{
    CLinePattern p;
    CLinePatternSymbol& e = p.symbols.emplace_back();
    e.symbol->name = "Tick";
    e.angle = std::numbers::pi / 2;
    e.alignToTangent = 0;
    CStyleList list;
    ASSERT_TRUE(p.FillSymbolList(list, false));
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].text, "Tick");
    // The first three columns come from the pattern symbol's defaults and the spacing among them
    // is 10. The angle is stored as pi / 2 and shown in degrees, and alignToTangent 0 reads "No".
    EXPECT_EQ(list.items[0].columns, (std::vector<std::string>{"1.0000", "10.0000", "0.0000", "90.0000", "No"}));
    EXPECT_EQ(list.items[0].value, 0);
    EXPECT_EQ(list.images[0].Width(), 16);
}

TEST(StyleLists, HatchListsAndTree)
{
    CHatchStyleTable t;
    // B1 has its family in lower case, which must not keep it out of the list for "Brick".
    for (const auto& [name, family] : {std::pair{"B1", "brick"}, {"S1", "Stone"}, {"B2", "Brick"}}) {
        CHatchStyle s;
        s.name = name;
        s.family = family;
        t.Add(s);
    }
    t.AddFamily("Brick");
    t.AddFamily("Stone");
    CStyleList list;
    ASSERT_TRUE(t.FillListCtrl(list, false, "Brick", 0));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"B1", "B2"}));
    // The values are indices into the table, not rows: B2 is in row 1 but has index 2, because S1
    // lies between.
    EXPECT_EQ(Values(list), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.images[0].Width(), 50);
    ASSERT_TRUE(t.FillListCtrl(list, false, "", 0));
    EXPECT_EQ(list.items.size(), 3u);

    CStyleList combo;
    t.FillCombo(combo, 0);
    EXPECT_EQ(combo.items.front().text, "  No Style");
    EXPECT_EQ(combo.items.front().value, -1);
    // The row for no style has no picture, so from here on the picture index is one less than the
    // row: row 1 uses image 0.
    EXPECT_EQ(combo.items.front().image, -1);
    EXPECT_EQ(combo.items.back().text, "  more Hatch Styles....");
    EXPECT_EQ(combo.items.back().value, -4);
    EXPECT_EQ(combo.items[1].image, 0);
    EXPECT_EQ(combo.images[0].Width(), 40);

    CStyleList tree;
    t.FillFamilyTree(tree);
    EXPECT_EQ(Texts(tree), (std::vector<std::string>{"All", "Brick", "Stone"}));
    // The value only separates the root from the families. Both families carry 1, so a family is
    // identified by its text.
    EXPECT_EQ(Values(tree), (std::vector<int>{-1, 1, 1}));
}

TEST(StyleLists, DimensionStyleLists)
{
    CDimensionStyleTable t;
    // Takes index 1 although it is never listed, which is why Arch, in row 1 of the list below,
    // has the value 2.
    t.Add(CDimensionStyle());  // unnamed
    CStyleList combo;
    t.FillCombo(combo);
    EXPECT_EQ(Texts(combo), (std::vector<std::string>{"Standard", "more Dimension Stiles....."}));
    EXPECT_EQ(Values(combo), (std::vector<int>{0, -4}));
    CDimensionStyle arch;
    arch.name = "Arch";
    arch.description = "Architectural";
    t.Add(arch);
    CStyleList list;
    ASSERT_TRUE(t.FillListCtrl(list, false));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Standard", "Arch"}));
    EXPECT_EQ(list.items[1].description, "Architectural");
    EXPECT_EQ(list.items[1].value, 2);
    EXPECT_EQ(list.selected, 1);
}

TEST(StyleLists, PatternGapsAndNames)
{
    const struct {
        // Each step is x, y and pen. Pen 0 on the first step only sets the start; pen 0 on a later
        // step is a gap.
        std::vector<std::tuple<double, double, int>> steps;
        bool noGaps;
    } cases[] = {
        {{{0, 0, 0}, {3, 0, 1}, {2, 1, 1}}, true},
        {{{0, 0, 0}, {3, 0, 1}, {2, 0, 0}}, false},
        {{{0, 0, 1}}, true},
        {{}, true},
    };
    for (const auto& c : cases) {
        CLinePattern p;
        for (const auto& [x, y, pen] : c.steps)
            p.penSteps.AddPoint(x, y, static_cast<uint8_t>(pen));
        EXPECT_EQ(p.HasNoGaps(), c.noGaps);
    }
    CLinePatternTable t;
    for (const char* n : {"A", "B", "C"})
        t.Add(CLinePattern(n));
    EXPECT_EQ(t.GetPatternName(-3), "Solid line");
    // An index outside the table gives an empty name instead of failing.
    EXPECT_EQ(t.GetPatternName(99), "");
    EXPECT_EQ(t.GetPatternName(1), "B");
}

}  // namespace
