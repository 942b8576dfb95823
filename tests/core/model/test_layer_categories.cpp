// Layer categories: what a rule picks, new names, and the category block of
// ".lca" files and drawings, byte for byte, with refusals that change nothing.

#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/CLayerCategory.h"
#include "core/model/styles/CLayerNameMap.h"
#include "core/model/styles/CLayerTable.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Goes through an in-memory file, so a test can compare what Write produces without touching the
// disk. The string is built from a byte range, which keeps embedded zero bytes; the counts and
// small numbers in the block are full of them.
std::string BytesOf(const CLayerCategoryList& list)
{
    CMioMemFile file;
    list.Write(file);
    const std::vector<uint8_t> bytes = file.Detach();
    return std::string(bytes.begin(), bytes.end());
}

// Appends the length as four bytes in the machine's own byte order, then the characters with no
// terminator. "v1.00" therefore takes 4 + 5 = 9 bytes.
void PutString(std::string& out, const std::string& text)
{
    const auto n = static_cast<uint32_t>(text.size());
    out.append(reinterpret_cast<const char*>(&n), 4);
    out += text;
}

// Appends the four bytes of the value as they lie in memory, so -1 becomes four FF bytes.
void PutInt(std::string& out, int32_t v)
{
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// Two categories that use every field of a rule.
CLayerCategoryList Sample()
{
    // The tests depend on these exact contents: NewerVersionsAreRefusedNamingTheFile computes byte
    // offsets from the five letters of "Walls", and others expect two categories. Change the name
    // or the order here and those offsets must change too.
    CLayerCategoryList list;
    CLayerCategory& walls = list.AddNew();
    walls.name = "Walls";
    walls.autoSelect = 1;
    CLayerFilterRule& r = walls.AddNewRule();
    r.initialId = 2;
    r.finalId = 40;
    r.layerName = "W*";
    // The flags alternate between 1 and 0, so a reader that swapped two neighbours would give
    // different bytes when the list is written again.
    r.on = 1;
    r.add = 0;
    r.lock = 1;
    r.select = 0;
    r.snap = 1;
    r.print = 0;
    r.colour = 3;
    r.linePattern = "Dash*";
    r.lineweight = 35;
    r.fileName = "Current drawing";
    r.fileType = 0;
    // A second rule left at its defaults makes the rule count larger than one, so reading has to
    // find where the first rule ends.
    walls.AddNewRule();
    // AddNew has already given the category a generated name, which is overwritten here. With no
    // rules added, this category also covers a rule count of zero.
    list.AddNew().name = "Empty";
    return list;
}

// Sets the two fields besides the name that the matching tests look at; the flags, colour and
// lineweight stay as the CLayer constructor leaves them.
CLayer Layer(const std::string& name, int32_t id)
{
    CLayer layer(name);
    layer.id = id;
    layer.linePatternName = "Solid line";
    return layer;
}

}  // namespace

TEST(LayerCategories, EmptyListIsThirteenBytes)
{
    // Four length bytes, the five characters of the version and a four-byte count of zero make the
    // 13 bytes.
    std::string expected;
    PutString(expected, "v1.00");
    PutInt(expected, 0);
    EXPECT_EQ(BytesOf(CLayerCategoryList()), expected);
    EXPECT_EQ(expected.size(), 13u);
}

TEST(LayerCategories, BlockLayoutFieldByField)
{
    // The expected bytes are put together by hand, not by calling Write on a part, so a change of
    // field order or width fails here even if Read was changed to match it.
    CLayerCategoryList list;
    CLayerCategory& c = list.AddNew();
    c.autoSelect = 1;
    c.AddNewRule();
    std::string expected;
    PutString(expected, "v1.00");
    PutInt(expected, 1);
    PutString(expected, "v1.00");
    // No name was assigned, so the block holds the one AddNew generated for the first category of
    // an empty list.
    PutString(expected, "Category 1");
    PutInt(expected, 1);
    // The rules form a versioned record of their own inside the category, and the rule below
    // carries yet another version. One category with one rule thus holds four version texts,
    // counting the list's.
    PutString(expected, "v1.00");
    PutInt(expected, 1);
    PutString(expected, "v1.00");
    // From here on come the defaults of a new rule: -1 in the numbers and "*" in the texts.
    // MatchTable shows that a rule with these values lets any of its layers pass.
    PutInt(expected, -1);
    PutInt(expected, -1);
    PutString(expected, "*");
    for (int i = 0; i < 7; ++i)
        PutInt(expected, -1);
    PutString(expected, "*");
    PutInt(expected, -1);
    PutString(expected, "*");
    PutInt(expected, -1);
    EXPECT_EQ(BytesOf(list), expected);
}

TEST(LayerCategories, FileRoundTripsByteForByteAndLoadingAppends)
{
    const CLayerCategoryList sample = Sample();
    const auto path = TestHome() / "c.lca";
    ASSERT_TRUE(sample.SaveFile(path));
    const std::string saved = ReadBytes(path);
    // The file is the bare block: SaveFile adds nothing before or after what Write produces.
    EXPECT_EQ(saved, BytesOf(sample));

    CLayerCategoryList loaded;
    ASSERT_TRUE(loaded.LoadFile(path));
    EXPECT_EQ(BytesOf(loaded), saved);
    const auto again = TestHome() / "again.lca";
    ASSERT_TRUE(loaded.SaveFile(again));
    EXPECT_EQ(ReadBytes(again), saved);

    // Loading adds to what the list holds, so the same two categories come in again: 2 + 2 = 4,
    // and index 2 is the second "Walls".
    ASSERT_TRUE(loaded.LoadFile(path));
    ASSERT_EQ(loaded.GetCount(), 4);
    EXPECT_EQ(loaded.GetAt(2)->name, "Walls");
    EXPECT_EQ(loaded.GetAt(2)->rules, sample.GetAt(0)->rules);
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(LayerCategories, SavedDrawingKeepsTheBlockByteForByte)
{
    SetTempFolder(TestHome() / "Temp");
    CCadDrawing d;
    d.Attach("", nullptr);
    const CLayerCategoryList sample = Sample();
    CMioMemFile copy;
    sample.Write(copy);
    // Writing leaves the position at the end of the memory file; without going back to the start,
    // Read would find no bytes.
    copy.SeekToBegin();
    // Read into an empty list serves as the way to copy the sample into the drawing.
    ASSERT_TRUE(d.categories.Read(copy));
    const auto path = (TestHome() / "d.vk1").string();
    ASSERT_TRUE(d.SaveFile(path, false));
    CCadDrawing back;
    ASSERT_EQ(back.ReadFile(path, false), 1);
    EXPECT_EQ(BytesOf(back.categories), BytesOf(sample));
    // Read again into the same drawing: the file's categories, not twice.
    ASSERT_EQ(back.ReadFile(path, false), 1);
    // Unlike LoadFile on a list, which appends, reading a drawing replaces its categories: still 2
    // after the second read, not 4.
    EXPECT_EQ(back.categories.GetCount(), 2);
}

// Drawings saved before categories had rules kept a name and a name pattern each.
TEST(LayerCategories, EarlierBlockReadsAsOneRuleEach)
{
    // The earlier block starts with the same "v1.00" and count as the current one, so the version
    // cannot tell them apart. The difference comes after the count: here a plain name and pattern,
    // in the current form another version text.
    std::string block;
    PutString(block, "v1.00");
    PutInt(block, 2);
    PutString(block, "Cut");
    PutString(block, "C*");
    PutString(block, "All");
    PutString(block, "*");
    CMioMemFile file(std::vector<uint8_t>(block.begin(), block.end()), 0);
    CLayerCategoryList list;
    ASSERT_TRUE(list.Read(file));
    // The block has to be used up exactly; a reader that took too few bytes would leave the rest
    // to be misread as whatever follows.
    EXPECT_EQ(file.BytesLeft(), 0u);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(0)->name, "Cut");
    ASSERT_EQ(list.GetAt(0)->rules.size(), 1u);
    EXPECT_EQ(list.GetAt(0)->rules[0].layerName, "C*");
    // "C*" accepts "cables" because case is ignored. The cast gives the temporary layer an
    // address, and it lives until the whole expression ends, so Match may look at it but must not
    // keep the pointer.
    EXPECT_TRUE(list.GetAt(0)->Match(&static_cast<const CLayer&>(Layer("cables", 3)), 0));
    EXPECT_FALSE(list.GetAt(0)->Match(&static_cast<const CLayer&>(Layer("walls", 3)), 0));
}

// A newer version of any of the four records is refused with the file's path, and
// nothing is appended.
TEST(LayerCategories, NewerVersionsAreRefusedNamingTheFile)
{
    const std::string saved = BytesOf(Sample());
    // Offsets of the version texts: list, first category, its rule list, its first rule.
    const std::size_t list = 4, category = 4 + 5 + 4 + 4, rules = category + 5 + 4 + 5 + 4 + 4;
    // Each offset skips a four-byte length to land on the "v". The list's is 4, the category's 4 +
    // 5 + 4 + 4 = 17, the rule list's 17 + 5 + 4 + 5 + 4 + 4 = 39 and the rule's 39 + 5 + 4 + 4 =
    // 52.
    const std::size_t rule = rules + 5 + 4 + 4;
    for (const std::size_t at : {list, category, rules, rule}) {
        SCOPED_TRACE(at);
        std::string bytes = saved;
        // Guards the offsets: if the layout or the sample changes, the test stops here instead of
        // damaging some other field and failing for a misleading reason.
        ASSERT_EQ(bytes.substr(at, 5), "v1.00");
        // Changes the last digit, turning "v1.00" into "v1.01".
        bytes[at + 4] = '1';
        const auto path = TestHome() / "newer.lca";
        WriteBytes(path, bytes);
        CLayerCategoryList target;
        // One category is there beforehand, so the count must stay 1 even when the refused version
        // sits deep in a rule and its category is already partly read.
        target.AddNew();
        // The reporter keeps messages from the previous round; clearing it makes the count of one
        // below belong to this load.
        TestReporter().messages.clear();
        EXPECT_FALSE(target.LoadFile(path));
        EXPECT_EQ(target.GetCount(), 1);
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, IDS_INVALID_FORMAT_VERSION);
        EXPECT_EQ(TestReporter().messages[0].text,
                  "The file '" + path.string() +
                      "' has an invalid format version, you need to get a newer version of ombrix to open it.");
    }
    // An older version reads.
    std::string older = saved;
    // The three changes turn the list's "v1.00" into "v0.09". The nested records keep their
    // versions, so this covers an older list record by itself.
    older[list + 3] = '0';
    older[list + 4] = '9';
    older[list + 1] = '0';
    const auto path = TestHome() / "older.lca";
    WriteBytes(path, older);
    CLayerCategoryList read;
    EXPECT_TRUE(read.LoadFile(path));
    EXPECT_EQ(read.GetCount(), 2);
}

// Every cut of a saved file, a layers file and bytes of no format are refused with
// a message that names the file; the list stays as it was.
TEST(LayerCategories, DamagedOrForeignFilesChangeNothing)
{
    const std::string saved = BytesOf(Sample());
    CLayerTable layers;
    layers.AddLayer(CLayer("Walls"), false);
    const auto layFile = TestHome() / "layers.lay";
    ASSERT_TRUE(layers.SaveLayersFile(layFile));
    std::vector<std::string> inputs;
    // Starts with a cut of 0, the empty file, and stops one byte short of the full length, since
    // the whole file would load.
    for (std::size_t cut = 0; cut < saved.size(); ++cut)
        inputs.push_back(saved.substr(0, cut));
    inputs.push_back(ReadBytes(layFile));
    inputs.push_back("not a categories file at all");
    // A complete block with one byte too many is refused as well, so reading the categories
    // successfully is not enough: the file must end there.
    inputs.push_back(saved + "x");
    const auto path = TestHome() / "bad.lca";
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.size());
        WriteBytes(path, input);
        // Starting from a filled list lets the byte comparison catch a changed category as well as
        // an added one.
        CLayerCategoryList target = Sample();
        const std::string before = BytesOf(target);
        TestReporter().messages.clear();
        EXPECT_FALSE(target.LoadFile(path));
        EXPECT_EQ(BytesOf(target), before);
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_NE(TestReporter().messages[0].text.find(path.string()), std::string::npos)
            << TestReporter().messages[0].text;
    }
    // A file that does not exist gets the message for a failed open, not one about its format.
    CLayerCategoryList target;
    TestReporter().messages.clear();
    EXPECT_FALSE(target.LoadFile(TestHome() / "missing.lca"));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_FILE_OPEN_FAILED);
}

TEST(LayerCategories, NewNamesTable)
{
    // The new name takes the number of categories plus one, and "~" is added until the name is
    // free, ignoring case. With "Category 3" and "Category 3~" present the count is 2, so number 3
    // is tried: it is taken, "Category 3~" is taken too, and the result is "Category 3~~". Gaps in
    // the numbering are not filled.
    struct Case {
        std::vector<std::string> present;
        std::string next;
    } cases[] = {
        {{}, "Category 1"},
        {{"Category 1", "Category 2"}, "Category 3"},
        {{"Category 2"}, "Category 2~"},
        {{"category 2"}, "Category 2~"},
        {{"Category 2", "Category 2~"}, "Category 3"},
        {{"Category 2", "Category 2~", "Category 3", "Category 4", "Category 4~"}, "Category 6"},
        {{"Category 3", "Category 3~", "Walls"}, "Category 4"},
        {{"Walls", "Category 2", "Category 3"}, "Category 4"},
        {{"Category 2", "x", "Category 3", "Category 3~"}, "Category 5"},
        {{"Category 3~", "Category 3", "Category 3~~"}, "Category 4"},
        {{"Category 3", "Category 3~"}, "Category 3~~"},
    };
    for (const Case& c : cases) {
        CLayerCategoryList list;
        for (const std::string& name : c.present)
            list.AddNew().name = name;
        // Asking for a name must not change the list, so AddNew, called next, has to arrive at the
        // same one.
        EXPECT_EQ(list.MakeNewName(), c.next) << testing::PrintToString(c.present);
        EXPECT_EQ(list.AddNew().name, c.next);
    }
    CLayerCategoryList list;
    list.AddNew().name = "Walls";
    EXPECT_EQ(list.FindByName("WALLS"), list.GetAt(0));
    // The search ignores case but compares whole names; a beginning such as "Wall" finds nothing.
    EXPECT_EQ(list.FindByName("Wall"), nullptr);
    list.RemoveAt(0);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(LayerCategories, MatchTable)
{
    // Most cases test this layer: Id 5, colour 3, lineweight 35, printing off, line type "Dashed".
    // The flags not set here matter as well: the cases "on 0", "lock 0" and "snap 0" rely on a new
    // layer being on, unlocked and open to snapping.
    CLayer walls = Layer("Walls", 5);
    walls.colour = 3;
    walls.lineweight = 35;
    walls.print = 0;
    walls.linePatternName = "Dashed";
    CLayer xref = Layer("XRef|plan|Walls", 7);
    // The file name is kept with the layer, apart from its name, and is what a rule's file pattern
    // is compared with.
    CLayerNameMap::SetFileNameOf(xref, "/d/plan.vk1");
    struct Case {
        const char* name;
        // Changes a rule that otherwise accepts anything, so the result depends on just the fields
        // a case sets.
        std::function<void(CLayerFilterRule&)> set;
        const CLayer* layer;
        // Where the layer comes from: 0 for the drawing itself, 1 for a reference, 2 for a
        // multi-file set. A rule's fileType is compared with it.
        int32_t source;
        bool match;
    } cases[] = {
        {"every field any", [](CLayerFilterRule&) {}, &walls, 0, true},
        {"any, reference", [](CLayerFilterRule&) {}, &xref, 1, true},
        {"any, multi-file", [](CLayerFilterRule&) {}, &xref, 2, true},
        {"empty texts are any too", [](CLayerFilterRule& r) { r.layerName = r.linePattern = r.fileName = ""; }, &walls,
         0, true},
        {"initial 0 and final -1 bound nothing",
         [](CLayerFilterRule& r) {
             r.initialId = 0;
             // Here -1 means no upper limit. Taken as a number it would shut out Id 5.
             r.finalId = -1;
         },
         &walls, 0, true},
        {"initial above the Id", [](CLayerFilterRule& r) { r.initialId = 6; }, &walls, 0, false},
        {"initial equal", [](CLayerFilterRule& r) { r.initialId = 5; }, &walls, 0, true},
        {"final below the Id", [](CLayerFilterRule& r) { r.finalId = 4; }, &walls, 0, false},
        {"final equal", [](CLayerFilterRule& r) { r.finalId = 5; }, &walls, 0, true},
        {"initial 5 final 3",
         [](CLayerFilterRule& r) {
             r.initialId = 5;
             // The limits are not swapped when they are reversed: Id 5 meets the lower limit of 5
             // but lies above the upper limit of 3, so nothing can pass.
             r.finalId = 3;
         },
         &walls, 0, false},
        {"print 0 on a printing-off layer", [](CLayerFilterRule& r) { r.print = 0; }, &walls, 0, true},
        {"print 1 on it", [](CLayerFilterRule& r) { r.print = 1; }, &walls, 0, false},
        {"on 0", [](CLayerFilterRule& r) { r.on = 0; }, &walls, 0, false},
        {"lock 0", [](CLayerFilterRule& r) { r.lock = 0; }, &walls, 0, true},
        {"snap 0", [](CLayerFilterRule& r) { r.snap = 0; }, &walls, 0, false},
        {"colour equal", [](CLayerFilterRule& r) { r.colour = 3; }, &walls, 0, true},
        {"colour other", [](CLayerFilterRule& r) { r.colour = 0; }, &walls, 0, false},
        {"lineweight equal", [](CLayerFilterRule& r) { r.lineweight = 35; }, &walls, 0, true},
        {"lineweight other", [](CLayerFilterRule& r) { r.lineweight = 0; }, &walls, 0, false},
        {"name pattern any case", [](CLayerFilterRule& r) { r.layerName = "w*S"; }, &walls, 0, true},
        {"name pattern other", [](CLayerFilterRule& r) { r.layerName = "Door*"; }, &walls, 0, false},
        {"line type pattern", [](CLayerFilterRule& r) { r.linePattern = "dash*"; }, &walls, 0, true},
        {"line type other", [](CLayerFilterRule& r) { r.linePattern = "Solid*"; }, &walls, 0, false},
        {"Current drawing any case", [](CLayerFilterRule& r) { r.fileName = "CURRENT drawing"; }, &walls, 0, true},
        {"Current drawing on a reference", [](CLayerFilterRule& r) { r.fileName = "current drawing"; }, &xref, 1,
         false},
        {"file pattern of the reference", [](CLayerFilterRule& r) { r.fileName = "*PLAN.vk1"; }, &xref, 1, true},
        {"file pattern on the drawing's own", [](CLayerFilterRule& r) { r.fileName = "*plan*"; }, &walls, 0, false},
        {"file type XRef on a reference", [](CLayerFilterRule& r) { r.fileType = 1; }, &xref, 1, true},
        {"file type XRef on the drawing's own", [](CLayerFilterRule& r) { r.fileType = 1; }, &walls, 0, false},
        {"file type MFile matches only its source", [](CLayerFilterRule& r) { r.fileType = 2; }, &xref, 1, false},
    };
    for (const Case& c : cases) {
        CLayerCategory category;
        c.set(category.AddNewRule());
        EXPECT_EQ(category.Match(c.layer, c.source), c.match) << c.name;
        // A second rule that passes everything makes any category match.
        category.AddNewRule();
        // Rules are alternatives: one that passes is enough, even when the rule before it refused
        // the layer.
        EXPECT_TRUE(category.Match(c.layer, c.source)) << c.name;
    }
    CLayerCategory none;
    EXPECT_FALSE(none.Match(&walls, 0)) << "no rules, no layers";
    none.AddNewRule();
    // A null layer gives no match even with a rule that accepts anything, so Match must check the
    // pointer before it reads a field.
    EXPECT_FALSE(none.Match(nullptr, 0));
}
