// Layer, block and style tables and their stored forms.

#include "core/model/collection/CBlockTable.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Serialises a table and hands the raw bytes over. Tests write a table, read it back and write it
// again, so two equal byte vectors show that the reader lost nothing the writer stores.
template <class Table>
std::vector<uint8_t> TableBlock(const Table& t)
{
    CMioMemFile f;
    t.WriteToMemFile(f);
    return f.Detach();
}

// Add refuses a name already in the table with -1, so a table cannot produce the clash itself. The
// block is therefore put together by hand as version string, record count and then the records.
// Reading keeps all three records and numbers the later ones, where Add would have turned them
// away.
TEST(StyleTables, ClashingNamesReadBackNumbered)
{
    CTextStyleTable texts;
    CTextStyle title;
    title.name = "Title";
    texts.Add(title);
    EXPECT_EQ(texts.Add(title), -1);
    // A block holding Title twice (and a third time) as an older program could write it.
    CMioMemFile f;
    WriteStringToMemFile(f, "v1.00");
    f.WriteInt32(3);
    for (int i = 0; i < 3; ++i)
        title.Write(f, true);
    f.SeekToBegin();
    CTextStyleTable read;
    ASSERT_TRUE(read.ReadFromMemFile(f));
    ASSERT_EQ(read.GetSize(), 4);  // and "Standard" made again
    EXPECT_EQ(read.GetAt(0)->name, "Title");
    EXPECT_EQ(read.GetAt(1)->name, "Title_1");
    EXPECT_EQ(read.GetAt(2)->name, "Title_2");
    EXPECT_EQ(read.GetAt(3)->name, "Standard");
    // Lookup ignores case for the numbered names too, so the renamed record can be reached at once
    // by its new name.
    EXPECT_NE(read.FindByName("TITLE_1"), nullptr);
}

// The count promises two records. The first is good, the second announces v1.01, and that is
// enough for the read to return false although one style was already readable. The user gets a
// single message about it, not one for each level of reading.
TEST(StyleTables, ANewerRecordFailsTheWholeBlock)
{
    CMioMemFile f;
    WriteStringToMemFile(f, "v1.00");
    f.WriteInt32(2);
    CTextStyle a;
    a.name = "A";
    a.Write(f, true);
    WriteStringToMemFile(f, "v1.01");  // a record this program cannot read
    f.WriteInt32(0);
    f.SeekToBegin();
    // The reporter collects messages across calls, so it is emptied first; otherwise the count of
    // 1 below could include messages from earlier work.
    TestReporter().messages.clear();
    CTextStyleTable t;
    EXPECT_FALSE(t.ReadFromMemFile(f));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_INVALID_FORMAT_VERSION);
}

// The pattern length adds up the sizes of the numbers without their signs: 0.5 + 0.25 + 0 + 0.25 =
// 1.0. Four numbers give five pen steps, so step indexes do not run level with the positions in
// the definition.
TEST(StyleTables, LinePatternFromDefinition)
{
    CLinePattern p;
    p.SetFromDefinition("0.5,-0.25,0,-0.25");
    EXPECT_EQ(p.solid, 0);
    EXPECT_DOUBLE_EQ(p.patternLength, 1.0);
    ASSERT_EQ(p.penSteps.GetSize(), 5);
    EXPECT_EQ(p.penSteps.GetAt(1)->flag, 1);
    EXPECT_EQ(p.penSteps.GetAt(2)->flag, 0);
    EXPECT_EQ(p.hasOffsets, 0);
}

// A copied dimension style shares nothing with its source.
TEST(StyleTables, DimensionStyleCopyIsDeep)
{
    CDimensionStyle source;
    source.dimLinePattern.SetFromDefinition("2,-1");
    // The symbol is reached through a pointer and owns a curve collection. This is the part that a
    // memberwise copy would share, so the source gets a curve here before it is copied.
    source.dimLinePattern.symbols.emplace_back().symbol->curves.AddNewCurve(nullptr)->MakeCircle(0, 0, 1);
    source.textStyle.fontFace = "DejaVu Sans";
    CDimensionStyle copy;
    copy.Copy(source);
    EXPECT_DOUBLE_EQ(copy.dimLinePattern.patternLength, 3.0);
    // From here on the copy alone is changed: its pattern, the curves of its symbol and its font.
    // The source must still show length 3.0 (2 + 1), one curve and its first font; a shared symbol
    // would show two curves.
    copy.dimLinePattern.SetFromDefinition("5,-5");
    copy.dimLinePattern.symbols[0].symbol->curves.AddNewCurve(nullptr)->MakeCircle(1, 1, 1);
    copy.textStyle.fontFace = "Other";
    EXPECT_DOUBLE_EQ(source.dimLinePattern.patternLength, 3.0);
    EXPECT_EQ(source.dimLinePattern.symbols[0].symbol->curves.GetSize(), 1);
    EXPECT_EQ(source.textStyle.fontFace, "DejaVu Sans");
}

// Each table goes through write, read and write again. Comparing the second block with the first
// covers every stored field at once, also those that have no check of their own here.
TEST(StyleTables, StylesRoundTripThroughTheirBlocks)
{
    CLinePatternTable patterns;
    CLinePattern dash;
    dash.name = "Dash";
    dash.SetFromDefinition("2,-1");
    dash.symbols.emplace_back().spacing = 4.0;
    dash.symbols.back().symbol->curves.AddNewCurve(nullptr)->MakeCircle(0, 0, 1);
    patterns.Add(dash);
    const std::vector<uint8_t> bytes = TableBlock(patterns);
    CMioMemFile f(bytes, 0);
    CLinePatternTable back;
    ASSERT_TRUE(back.ReadFromMemFile(f));
    ASSERT_EQ(back.GetSize(), 1);
    EXPECT_DOUBLE_EQ(back.GetAt(0)->patternLength, 3.0);
    ASSERT_EQ(back.GetAt(0)->symbols.size(), 1u);
    EXPECT_EQ(back.GetAt(0)->symbols[0].symbol->curves.GetSize(), 1);
    const std::vector<uint8_t> again = TableBlock(back);
    // The offset of the first differing byte is compared with the block size, so a failure prints
    // where the two blocks part instead of just saying that they differ.
    EXPECT_EQ(std::mismatch(again.begin(), again.end(), bytes.begin(), bytes.end()).first - again.begin(),
              static_cast<std::ptrdiff_t>(bytes.size()));

    CHatchStyleTable hatches;
    CHatchStyle h;
    h.name = "Brick";
    // The hatch line takes a whole line pattern by value, symbol and curve included, so this block
    // also tests a pattern nested inside another style's record.
    h.lines.emplace_back().linePattern = dash;
    h.symbolPatterns.emplace_back().deltaX = 3.0;
    hatches.Add(h);
    const std::vector<uint8_t> hb = TableBlock(hatches);
    CMioMemFile hf(hb, 0);
    CHatchStyleTable hback;
    ASSERT_TRUE(hback.ReadFromMemFile(hf));
    EXPECT_EQ(TableBlock(hback), hb);

    CDimensionStyleTable dims;
    CDimensionStyle arch;
    arch.name = "Arch";
    arch.prefix = "R";
    arch.linearFormat = 3;
    dims.Add(arch);
    const std::vector<uint8_t> db = TableBlock(dims);
    CMioMemFile df(db, 0);
    CDimensionStyleTable dback;
    ASSERT_TRUE(dback.ReadFromMemFile(df));
    // The style was added as "Arch" and is looked up as "arch". The assertion must come before the
    // next line, which uses the pointer.
    ASSERT_NE(dback.FindByName("arch"), nullptr);
    EXPECT_EQ(dback.FindByName("arch")->prefix, "R");
    EXPECT_EQ(TableBlock(dback), db);
}

// A dimension style takes its default sizes from the global drawing scale at the moment it is
// constructed, so the scale has to be set before the declaration of s and no longer matters
// afterwards.
TEST(StyleTables, DimensionStyleDefaultsFollowTheDrawingScale)
{
    const double saved = GlobalDrawingScale();
    GlobalDrawingScale() = 2.0;
    const CDimensionStyle s;
    // The global is put back before the checks, because the ASSERT further down can leave the test
    // early and later tests would then run at scale 2.0.
    GlobalDrawingScale() = saved;
    EXPECT_EQ(s.baselineSpacing, 2.5f);
    EXPECT_EQ(s.arrowSize, 1.0f);
    EXPECT_EQ(s.extLineOffset, 0.5f);
    EXPECT_EQ(s.textHeight, 2.5f);
    EXPECT_EQ(s.fixedExtLineLength, 2.0f);
    EXPECT_TRUE(s.name.empty());
    EXPECT_EQ(s.textStyle.name, "Standard");
    // A style made on its own has no name, while a new table already holds one style named
    // "Standard".
    const CDimensionStyleTable t;
    ASSERT_EQ(t.GetSize(), 1);
    EXPECT_EQ(t.GetAt(0)->name, "Standard");
}

TEST(StyleTables, DimensionStyleFileFormStartsWithItsVersion)
{
    CDimensionStyle s;
    s.description = "metric";
    CMioMemFile f;
    s.Write(f, false);
    const std::vector<uint8_t> bytes = f.Detach();
    // Strings are stored as a 32-bit length, low byte first, followed by their characters: 5 and
    // "v1.00", then 6 and "metric". In this form no name stands between the version and the
    // description.
    const uint8_t head[] = {5, 0, 0, 0, 'v', '1', '.', '0', '0', 6, 0, 0, 0, 'm', 'e', 't', 'r', 'i', 'c'};
    // The size is asserted first because std::equal takes the length from head and would read past
    // a shorter block.
    ASSERT_GE(bytes.size(), sizeof head);
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), bytes.begin()));
}

// --- layers ----------------------------------------------------------------------------------

TEST(LayerTable, LookupsAndOutOfRangeIndexes)
{
    CLayerTable t;
    t.AddLayer(CLayer("Layer1"), false);
    EXPECT_EQ(t.AddLayer(CLayer("layer1"), false), -1);
    // An index just past the end is answered with layer "0", while -1 gives a nameless layer of
    // colour 7. Callers therefore get a layer to read in both cases, and must look at the name to
    // tell them apart.
    EXPECT_EQ(t.GetLayer(t.GetSize())->name, "0");
    EXPECT_TRUE(t.GetLayer(-1)->name.empty());
    EXPECT_EQ(t.GetLayer(-1)->colour, 7);
    CLayer off("Off");
    off.on = 0;
    // SetSnap(0) leaves a layer that is off as it is, but SetSnap(1) also turns the layer on. Code
    // that sets the snap flag must expect this side effect.
    off.SetSnap(0);
    EXPECT_EQ(off.on, 0);
    off.SetSnap(1);
    EXPECT_EQ(off.on, 1);
}

// Three layers named A with ids 40, 41 and 42 come back as A, A_1 and A_2 with ids 1, 2 and 3.
// Stored ids do not survive reading, so anything that refers to a layer by its old id has to be
// matched before or during the read.
TEST(LayerTable, ReadingRenamesClashesAndRenumbersIds)
{
    CMioMemFile f;
    WriteStringToMemFile(f, "v1.00");
    f.WriteInt32(0);
    f.WriteInt32(3);
    for (int i = 0; i < 3; ++i) {
        CLayer a("A");
        a.id = 40 + i;
        a.WriteToMemFile(f);
    }
    f.SeekToBegin();
    CLayerTable t;
    ASSERT_TRUE(t.ReadFromMemFile(f));
    ASSERT_EQ(t.GetSize(), 3);
    EXPECT_EQ(t.GetLayer(0)->name, "A");
    EXPECT_EQ(t.GetLayer(1)->name, "A_1");
    EXPECT_EQ(t.GetLayer(2)->name, "A_2");
    EXPECT_EQ(t.GetLayer(0)->id, 1);
    EXPECT_EQ(t.GetLayer(2)->id, 3);
    EXPECT_EQ(t.IndexOfLayerId(2), 1);
}

// The v1.00 record is written field by field and ends after the text "note". The reader must stop
// there, which the check for no bytes left confirms, and must leave the pattern name untouched;
// "stale" is set beforehand to make that visible.
TEST(LayerTable, OlderRecordHasNoPatternName)
{
    CMioMemFile f;
    WriteStringToMemFile(f, "v1.00");
    WriteStringToMemFile(f, "Old");
    for (int i = 0; i < 7; ++i)
        f.WriteInt32(1);
    f.WriteInt16(2);
    f.WriteInt16(25);
    f.WriteInt32(9);
    WriteStringToMemFile(f, "note");
    f.SeekToBegin();
    CLayer l;
    l.linePatternName = "stale";
    ASSERT_TRUE(l.ReadFromMemFile(f));
    EXPECT_EQ(l.name, "Old");
    EXPECT_EQ(l.linePattern, 2);
    EXPECT_EQ(l.text1, "note");
    EXPECT_EQ(l.linePatternName, "stale");
    EXPECT_EQ(f.BytesLeft(), 0u);
}

TEST(LayerTable, ClearedNamesKeepTheirSlot)
{
    CQVKCurves c;
    // The new table already has layer "0" at index 0, so A to D get the indexes 1 to 4 and the
    // curve below on layer 3 lies on C.
    for (const char* n : {"A", "B", "C", "D"})
        c.GetLayerTable()->AddLayer(CLayer(n), false);
    CCurve* e = c.AddNewCurve(nullptr);
    e->layer = 3;
    EXPECT_FALSE(c.GetLayerTable()->ClearLayerName(0));  // the current layer
    // Clearing empties the name but keeps the entry, so the size stays 5. Removing the entry would
    // shift D to index 3 and put curves on the wrong layer, since curves refer to layers by index.
    EXPECT_TRUE(c.GetLayerTable()->ClearLayerName(3));
    EXPECT_EQ(c.GetLayerTable()->GetSize(), 5);
    c.CountLayerUse(true);
    EXPECT_EQ(e->layer, 0);  // moved in this pass, counted in the next
    EXPECT_EQ(c.GetLayerTable()->GetLayer(0)->useCount, 0);
    c.CountLayerUse(true);
    EXPECT_EQ(c.GetLayerTable()->GetLayer(0)->useCount, 1);
}

TEST(LayerTable, LayerFilesRoundTripAndAFailedLoadKeepsTheTable)
{
    CLayerTable t;
    CLayer walls("Walls");
    walls.colour = 3;
    t.AddLayer(walls, false);
    const std::filesystem::path file = TestHome() / "layers.lay";
    ASSERT_TRUE(t.SaveLayersFile(file));
    CLayerTable back;
    ASSERT_TRUE(back.LoadLayersFile(file));
    ASSERT_NE(back.FindLayer("walls"), nullptr);
    EXPECT_EQ(back.FindLayer("walls")->colour, 3);
    // Cutting the file to 20 bytes makes the read fail part way. The table must still hold the two
    // layers it had, "0" and Walls, so a load may replace them only once the whole file has been
    // read.
    std::filesystem::resize_file(file, 20);
    TestReporter().messages.clear();
    EXPECT_FALSE(back.LoadLayersFile(file));
    EXPECT_EQ(back.GetSize(), 2);
    EXPECT_FALSE(back.LoadLayersFile(TestHome() / "missing.lay"));
    EXPECT_EQ(TestReporter().messages.back().id, IDS_FILE_OPEN_FAILED);
}

// --- blocks ----------------------------------------------------------------------------------

TEST(BlockTable, NamesAreFoundAndKeptInOrderWithoutRegardToCase)
{
    CQVKCurves owner;
    CBlockTable& t = *owner.GetBlockTable();
    for (const char* n : {"b", "A", "c"})
        t.Add(&owner, n)->name = n;
    ASSERT_EQ(t.GetSize(), 3);
    EXPECT_EQ(t.GetAt(0)->name, "A");
    EXPECT_EQ(t.GetAt(1)->name, "b");
    EXPECT_EQ(t.GetAt(2)->name, "c");
    t.Add(&owner, "Wall")->name = "Wall";
    EXPECT_NE(t.Find("WALL"), nullptr);
    // A name that differs only in case counts as taken and Add returns null. The chained ->name
    // above is possible only because those names are new.
    EXPECT_EQ(t.Add(&owner, "wall"), nullptr);
    // "B" removes the definition called "b", taking the table from 4 to 3; an unknown name is
    // ignored without effect.
    t.Remove("B");
    EXPECT_EQ(t.GetSize(), 3);
    t.Remove("nothing");
    EXPECT_EQ(t.GetSize(), 3);
}

TEST(BlockTable, EraseMarksOfDefinitions)
{
    CQVKCurves owner;
    CBlockTable& t = *owner.GetBlockTable();
    t.Add(&owner, "A")->name = "A";
    std::list<std::string> reErased;
    t.EraseAt(0, 3, reErased);
    EXPECT_TRUE(t.GetAt(0)->IsErased());
    // Restoring step 3 returns 1 for the one definition brought back, and turns the mark into -3.
    // The negative number remembers the step, which lets the erasure be put back later.
    EXPECT_EQ(t.RestoreErased(3, reErased), 1);
    EXPECT_EQ(t.GetAt(0)->eraseMark, -3);
    // The definition still carries -3 when it is erased again in step 4, and such a case is noted
    // in reErased. The list must be passed on to RestoreErased, as in the next call.
    t.EraseAt(0, 4, reErased);
    ASSERT_EQ(reErased.size(), 1u);
    // Setting the high bit makes the step number negative as an int16_t: 0x8004 becomes -32764.
    // Called this way, the function gives the definition its earlier mark 3 back.
    t.RestoreErased(static_cast<int16_t>(0x8000 | 4), reErased);
    EXPECT_EQ(t.GetAt(0)->eraseMark, 3);
}

TEST(BlockTable, BackupFilesCarryNoEraseMark)
{
    CQVKCurves owner;
    CBlockDef* def = owner.GetBlockTable()->Add(&owner, "A");
    def->name = "A";
    def->eraseMark = -2;
    def->entities->AddNewCurve(nullptr)->MakeCircle(0, 0, 1);
    CMioMemFile backup;
    // The form must be set before writing. The same file object is read afterwards, so writer and
    // reader agree on it; the mark -2 is not carried over, and the empty rest shows that the
    // reader expected no field for it.
    backup.m_nFileForm = 1;
    def->WriteToMemFile(backup);
    backup.SeekToBegin();
    CBlockDef back(&owner);
    ASSERT_TRUE(back.ReadFromMemFile(backup));
    EXPECT_EQ(back.eraseMark, 0);
    EXPECT_EQ(back.name, "A");
    EXPECT_EQ(back.entities->GetSize(), 1);
    EXPECT_EQ(backup.BytesLeft(), 0u);
}

TEST(BlockTable, CopyIsDeep)
{
    CQVKCurves owner;
    CBlockDef src(&owner);
    src.name = "Door";
    src.scale = 2.0;
    src.entities->AddNewCurve(nullptr)->MakeCircle(0, 0, 1);
    CBlockDef copy(&owner);
    copy.Copy(src);
    // The source is emptied after copying, so a copy that shared the entity collection would now
    // be empty too. The layer table, in contrast, is meant to be shared and stays the one of the
    // owner.
    src.entities->RemoveAllCurves();
    EXPECT_EQ(copy.entities->GetSize(), 1);
    EXPECT_EQ(copy.scale, 2.0);
    EXPECT_EQ(copy.entities->GetLayerTable(), owner.GetLayerTable());
}

}  // namespace
