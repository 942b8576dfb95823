/*
 * Checks the colour palette, the line weight table, the combo box lists built from both, and the
 * reset done by a point record. Lookups are compared with fixed entries, including codes out of
 * range. The binary forms are written to disk or memory, read back and, for line weights, damaged
 * on purpose to see that the table stays as it was. Messages raised on failure are collected by
 * TestReporter() and counted.
 */
#include "core/settings/CColorPalette.h"
#include "core/settings/CLineweightTable.h"
#include "core/settings/COpzioni.h"

#include "core/geometry/CPoint2D.h"
#include "platform/base/CMioMemFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Supplies fixed answers to MarkUsedColors, in the order colour, kind, fill colour. The virtual
// functions keep it from being an aggregate, hence the constructor.
struct FakeEntity final : IColoredEntity {
    FakeEntity(int c, int k, int f) : color(c), kind(k), fill(f) {}
    int GetColor() const override { return color; }
    int GetKind() const override { return kind; }
    int GetFillColor() const override { return fill; }
    int color, kind, fill;
};

}  // namespace

// --- palette ---------------------------------------------------------------------------

TEST(CColorPalette, DefaultTableEntries)
{
    const CColorPalette p;
    struct Case {
        int index, r, g, b;
    };
    const Case cases[] = {{1, 255, 0, 0},       {7, 0, 0, 0},      {9, 192, 192, 192}, {10, 255, 0, 0},
                          {11, 255, 127, 127},  {12, 204, 0, 0},   {19, 76, 38, 38},   {20, 255, 63, 0},
                          {101, 127, 255, 129}, {249, 76, 38, 47}, {250, 51, 51, 51},  {255, 255, 255, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(p.GetPaletteColor(c.index), MakeRGB(c.r, c.g, c.b)) << c.index;
    // Codes outside 0 to 255, among them the special codes -1 and -2, have no table entry and give
    // 0.
    for (int code : {-1, -2, 256})
        EXPECT_EQ(p.GetPaletteColor(code), 0u);
    EXPECT_EQ(CColorPalette::GetColorName(6), "Purple");
    EXPECT_EQ(CColorPalette::GetColorName(42), "Color 42");
}

TEST(CColorPalette, NearestColour)
{
    CColorPalette p;
    // Pure red is both entry 1 and entry 10, and the lower index wins. The same rule gives 0 for
    // white once the switch below has made low entries white, although entry 255 still matches.
    EXPECT_EQ(p.FindNearestColor(MakeRGB(255, 0, 0)), 1);
    EXPECT_EQ(p.FindNearestColor(MakeRGB(255, 255, 255)), 255);
    p.SetWhiteBlackEntries(true);
    EXPECT_EQ(p.FindNearestColor(MakeRGB(255, 255, 255)), 0);
    EXPECT_EQ(p.GetPaletteColor(7), MakeRGB(255, 255, 255));
    // ContainsColor needs an exact match: 204, 0, 0 is entry 12, while 1, 2, 3 has merely near
    // neighbours.
    EXPECT_TRUE(p.ContainsColor(MakeRGB(204, 0, 0)));
    EXPECT_FALSE(p.ContainsColor(MakeRGB(1, 2, 3)));
}

TEST(CColorPalette, EditedIndexTexts)
{
    // Numbers are held within 0 to 255, so "300" gives 255 and "-5" gives 0. A typed negative
    // number therefore cannot produce the special codes; those come from the names alone.
    const std::pair<const char*, int> cases[] = {{"300", 255},    {"abc", 0}, {"ByBoundary", -1}, {"ByLayer", -1},
                                                 {"ByBlock", -2}, {"-5", 0},  {"42", 42}};
    for (const auto& [text, code] : cases)
        EXPECT_EQ(CColorPalette::ReadEditedIndex(text), code) << text;
}

TEST(CColorPalette, BlockFilesAndShortReads)
{
    CColorPalette p;
    p.SetPaletteColor(200, MakeRGB(1, 2, 3));
    const fs::path f = TestHome() / "a.cco";
    ASSERT_TRUE(p.SaveColorsFile(f));
    // 256 entries of 4 bytes each.
    EXPECT_EQ(ReadBytes(f).size(), 1024u);
    CColorPalette q;
    ASSERT_TRUE(q.LoadColorsFile(f));
    EXPECT_EQ(q.GetPaletteColor(200), MakeRGB(1, 2, 3));

    const fs::path small = TestHome() / "small.cco";
    // Sixteen bytes make four entries. The first byte of an entry is red, so the entries read as
    // red 10 to 13 with no green or blue.
    std::string bytes(16, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i) * 4] = static_cast<char>(10 + i);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(small, std::ios::binary) << bytes;
    CColorPalette r;
    ASSERT_TRUE(r.LoadColorsFile(small));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.GetPaletteColor(i), MakeRGB(10 + i, 0, 0));
    // A short file is accepted: entries beyond its end keep their default colours. ASSERT stops at
    // the first mismatch instead of reporting up to 252 of them.
    for (int i = 4; i < 256; ++i)
        ASSERT_EQ(r.GetPaletteColor(i), CColorPalette::GetDefaultTable()[i]) << i;

    EXPECT_FALSE(r.LoadColorsFile(TestHome() / "none.cco"));
    EXPECT_FALSE(r.SaveColorsFile(TestHome() / "no" / "x.cco"));
    // One message for the failed load and one for the failed save. The short file above adds none.
    EXPECT_EQ(TestReporter().messages.size(), 2u);
    EXPECT_EQ(r.ReadPalette(nullptr), 0);
}

TEST(CColorPalette, UsedColoursAndComboItems)
{
    CColorPalette p;
    // Twelve items: ByLayer, ByBlock, colours 1 to 9 and the closing "more" item. The 3 passed in
    // becomes the swatch shown beside ByLayer.
    auto items = p.GetColorComboItems(3, false);
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[0].text, "  ByLayer");
    EXPECT_EQ(items[0].swatch, 3);
    EXPECT_EQ(items[1].code, -2);
    EXPECT_EQ(items[2].code, 1);
    EXPECT_EQ(items[10].code, 9);
    EXPECT_EQ(items[11].code, -4);
    EXPECT_EQ(items[11].text, "  more Colors....");

    // The third entity has a colour of -1 and a fill of 300, both outside the table, so it must
    // add nothing to the lists.
    const FakeEntity a(40, 1, 0), region(2, 12, 77), bad(-1, 12, 300);
    const IColoredEntity* list[] = {&a, &region, &bad};
    p.MarkUsedColors(list);
    EXPECT_TRUE(p.IsUsedByEntities(40));
    EXPECT_TRUE(p.IsUsedByFills(77));
    EXPECT_FALSE(p.IsUsedByEntities(77));
    items = p.GetColorComboItems(-1, false);
    // Colours 40 and 77 join the twelve basic items; colour 2 is already among 1 to 9. The hatch
    // list below gains just the fill colour 77.
    EXPECT_EQ(items.size(), 14u);
    EXPECT_EQ(FindComboItemByCode(items, 40), 11);
    const auto hatch = p.GetHatchColorComboItems(false);
    EXPECT_EQ(hatch.size(), 12u);  // ByBoundary, 1-9, 77, more
    EXPECT_EQ(hatch[0].text, "  ByBoundary");
    EXPECT_EQ(p.GetColorComboFullItems().size(), 259u);
    EXPECT_EQ(SelectNotedComboItem(items, "  ByBlock"), 1);
    EXPECT_EQ(SelectNotedComboItem(items, ""), 0);
}

TEST(CPoint2D, SetFillsTheWholeRecord)
{
    CPoint2D p;
    // Stale values are planted first, so the checks below show that Set resets the tags to -1 and
    // the value to 0 as well as storing its arguments. It returns the point itself, so calls can
    // be chained.
    p.tag1 = 5;
    p.value = 3.0;
    CPoint2D& r = p.Set(1.5, -2.0, 0);
    EXPECT_EQ(&r, &p);
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2.0);
    EXPECT_EQ(p.flag, 0);
    EXPECT_EQ(p.tag1, -1);
    EXPECT_EQ(p.tag2, -1);
    EXPECT_EQ(p.tag3, -1);
    EXPECT_EQ(p.value, 0.0);
}

// --- line weights ----------------------------------------------------------------------

TEST(CLineweightTable, NamesAndConversions)
{
    CLineweightTable t;
    EXPECT_EQ(t.GetCount(), 30);
    EXPECT_EQ(t.GetCodeName(t.FindCode(25)), "0.25 mm (Default)");
    EXPECT_EQ(t.GetCodeName(0), "ByLayer");
    EXPECT_EQ(t.GetCodeName(3), "ByLinetype");
    // An index past the end gives an empty name, and the two lookups below answer 0 for an index
    // or colour out of range.
    EXPECT_EQ(t.GetCodeName(99), "");
    EXPECT_EQ(t.GetCode(99), 0);
    EXPECT_EQ(t.GetColorLineweight(300), 0);
    EXPECT_EQ(t.GetColorLineweight(12), 25);
    t.m_unit = 1;
    // The names are ready-made texts, so they are rebuilt after the unit changes. Code 25 is 0.25
    // mm, and 0.25 / 25.4 = 0.0098 is shown as 0.010.
    t.BuildCodeNames();
    EXPECT_EQ(t.GetCodeName(t.FindCode(25)), "0.010'' (Default)");
    const struct {
        double length;
        int unit, code;
    } cases[] = {{0.45, 0, 45}, {0.454, 0, 45}, {0.456, 0, 46}, {0.01, 1, 25}, {0.0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(t.LengthToCode(c.length, c.unit), c.code) << c.length;
}

TEST(CLineweightTable, InsertKeepsOrderAndRefusesDuplicates)
{
    CLineweightTable t;
    ASSERT_TRUE(t.InsertCode(t.LengthToCode(0.45, 0)));
    // The table stays in ascending order, so 45 lands between 40 and 50. Code 25 is already
    // present and is refused, which leaves the count at 30 + 1 = 31.
    const int at = t.FindCode(45);
    EXPECT_EQ(t.GetCode(at - 1), 40);
    EXPECT_EQ(t.GetCode(at + 1), 50);
    EXPECT_FALSE(t.InsertCode(25));
    EXPECT_EQ(t.GetCount(), 31);
    EXPECT_TRUE(t.InsertCode(400));
    EXPECT_EQ(t.GetCode(t.GetCount() - 1), 400);
}

TEST(CLineweightTable, DefaultBlockIs599BytesAndRewritesIdentically)
{
    CLineweightTable t;
    CMioMemFile f;
    ASSERT_EQ(t.WriteTable(&f), 1);
    ASSERT_EQ(f.GetLength(), 599u);
    CLineweightTable r;
    // The receiving table starts out different in unit, default code and one colour weight. The
    // byte comparison can succeed only if ReadTable replaces all three.
    r.m_unit = 1;
    r.m_defaultCode = 5;
    r.SetColorLineweight(3, 70);
    // Writing left the position at the end of the block, so it has to go back before reading.
    f.SeekToBegin();
    ASSERT_EQ(r.ReadTable(&f), 1);
    CMioMemFile g;
    r.WriteTable(&g);
    ASSERT_EQ(g.GetLength(), f.GetLength());
    EXPECT_EQ(0, std::memcmp(f.Data(), g.Data(), f.GetLength()));
    EXPECT_EQ(r.ReadTable(nullptr), 0);
}

TEST(CLineweightTable, RefusesNewerAndDamagedBlocksUnchanged)
{
    CLineweightTable source;
    // The extra code marks the source block. If a refused read were partly applied, the target
    // would show code 45 or a count of 31.
    source.InsertCode(45);
    CMioMemFile good;
    source.WriteTable(&good);
    const std::vector<uint8_t> bytes(good.Data(), good.Data() + good.GetLength());

    // The bytes are taken by value because they are moved into the memory file; the caller's copy
    // remains usable for the next damaged variant.
    const auto expectUnchanged = [](CLineweightTable& t, std::vector<uint8_t> b, const char* what) {
        CMemFile f(std::move(b), 0);
        EXPECT_EQ(t.ReadTable(&f), 0) << what;
        EXPECT_EQ(t.GetCount(), 30) << what;
        EXPECT_EQ(t.FindCode(45), -1) << what;
    };
    CLineweightTable t;
    std::vector<uint8_t> newer = bytes;
    newer[8] = '1';  // "v1.01"
    expectUnchanged(t, newer, "newer");
    EXPECT_EQ(TestReporter().messages.size(), 1u);
    std::vector<uint8_t> huge = bytes;
    // These four bytes form the little-endian count 0x7FFFFFFF, or 2147483647. It is positive, so
    // a test for negative counts would let it through; it has to be compared with the bytes that
    // are left.
    huge[9] = 0xFF;
    huge[10] = 0xFF;
    huge[11] = 0xFF;
    huge[12] = 0x7F;
    expectUnchanged(t, huge, "count beyond the bytes");
    // Here the data runs out in the last three bytes, after the codes have already been read. The
    // table may therefore change only once the whole block has been taken in.
    expectUnchanged(t, std::vector<uint8_t>(bytes.begin(), bytes.end() - 3), "cut short");
    expectUnchanged(t, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100), "cut in the codes");
}

TEST(CLineweightTable, SnapshotRestoresTheTableAsOpened)
{
    CLineweightTable t;
    // Must come before the load, since RestoreSnapshot brings back the state held at this moment:
    // unit 0 and no code 333.
    t.TakeSnapshot();
    CLineweightTable other;
    other.m_unit = 1;
    other.InsertCode(333);
    const fs::path f = TestHome() / "w.lwe";
    ASSERT_TRUE(other.SaveLineweightsFile(f));
    ASSERT_TRUE(t.LoadLineweightsFile(f));
    EXPECT_EQ(t.m_unit, 1);
    // FindCode gives -1 for a missing code, so any index from 0 up means that it was found.
    EXPECT_GE(t.FindCode(333), 0);
    t.RestoreSnapshot();
    EXPECT_EQ(t.m_unit, 0);
    EXPECT_EQ(t.FindCode(333), -1);
    EXPECT_FALSE(t.LoadLineweightsFile(TestHome() / "none.lwe"));
}

TEST(CLineweightTable, ComboItems)
{
    const CLineweightTable t;
    const auto all = t.GetLineweightComboItems(false);
    // The 30 codes plus the closing manager item. Combo texts start with two spaces, unlike the
    // plain names from GetCodeName, so the comparisons must include them.
    EXPECT_EQ(all.size(), 31u);
    EXPECT_EQ(all.back().code, kLwManager);
    EXPECT_EQ(all.front().text, "  ByLayer");
    EXPECT_EQ(t.GetLineweightComboItems(true).size(), 25u);
    const auto basic = t.GetLineweightComboBasicItems();
    EXPECT_EQ(basic.size(), 28u);
    EXPECT_EQ(basic[2].text, "  Default");
    EXPECT_EQ(t.GetBoundaryLineweightComboItems().front().text, "  ByBoundary");
}
