// Style record files and the style folders: names of files, what a save
// writes and removes, what a load keeps; style comparison.

#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "core/model/styles/StyleFiles.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Lists one level only: a subfolder shows up as a plain name and its contents are not walked. The
// iterator throws if the folder does not exist, so callers create or save it first. A set makes
// comparisons independent of the order in which the disk returns entries.
std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// --- one set of folder cases for the four tables -----------------------------------------------

template <class Table, class Record, bool kStandard>
struct Kind {
    using TableType = Table;
    using RecordType = Record;
    // True where a saved table also writes a "Standard" file although the test added no such
    // style; the expected file set is built from this.
    static constexpr bool kHasStandard = kStandard;
};

// Shared helpers for the typed tests below, which run once per entry in Kinds. A further table
// joins by adding a Kind there, provided its record has a name, a description (unless it is
// CTextStyle) and kFileExtension.
template <class K>
class StyleFolder : public testing::Test {
protected:
    using Table = typename K::TableType;
    using Record = typename K::RecordType;

    // The description is dropped for CTextStyle. The test must be if constexpr: an ordinary if
    // would still compile the assignment for a record type that it excludes.
    static Record Named(const std::string& name, const std::string& description = "")
    {
        Record r;
        r.name = name;
        if constexpr (!std::is_same_v<Record, CTextStyle>)
            r.description = description;
        return r;
    }
    // Returns std::string so that a literal can be joined to it with +, as in "Notes" +
    // this->Ext().
    static std::string Ext() { return Record::kFileExtension; }
    // Names of the styles in table order, "Standard" left out.
    static std::vector<std::string> Names(const Table& t)
    {
        // Leaving out "Standard" lets one expected list serve the tables that have that style and
        // those that do not.
        std::vector<std::string> out;
        for (int i = 0; i < t.GetSize(); ++i)
            if (t.GetAt(i)->name != "Standard")
                out.push_back(t.GetAt(i)->name);
        return out;
    }
};

using Kinds = testing::Types<Kind<CTextStyleTable, CTextStyle, true>, Kind<CDimensionStyleTable, CDimensionStyle, true>,
                             Kind<CLinePatternTable, CLinePattern, false>, Kind<CHatchStyleTable, CHatchStyle, false>>;
TYPED_TEST_SUITE(StyleFolder, Kinds);

TYPED_TEST(StyleFolder, SavedFolderLoadsBackAndHoldsNoNames)
{
    using Table = typename TypeParam::TableType;
    const fs::path folder = TestHome() / "styles";
    Table t;
    // The fixture is a dependent base in a typed test, so its members are reached through this->;
    // a bare Named would not be found.
    t.Add(this->Named("Notes"));
    t.Add(this->Named("Border"));
    ASSERT_TRUE(t.SaveFolder(folder));
    std::set<std::string> expected = {"Notes" + this->Ext(), "Border" + this->Ext()};
    if (TypeParam::kHasStandard)
        expected.insert("Standard" + this->Ext());
    std::set<std::string> files = FilesIn(folder);
    // Families.txt is not a style record, so it is taken out before the comparison. Erasing a name
    // that is not in the set does nothing, so no check per kind is needed.
    files.erase("Families.txt");
    EXPECT_EQ(files, expected);
    // The file holds no name: its bytes do not contain "Notes".
    EXPECT_EQ(ReadBytes(folder / ("Notes" + this->Ext())).find("Notes"), std::string::npos);

    Table back;
    ASSERT_TRUE(back.LoadFolder(folder));
    // Files load in name order.
    EXPECT_EQ(this->Names(back), (std::vector<std::string>{"Border", "Notes"}));
    // Lookup ignores case: "notes" finds the style whose name came back as "Notes". IsEqual on
    // text styles, tested further down, does tell case apart.
    EXPECT_NE(back.FindByName("notes"), nullptr);
}

TYPED_TEST(StyleFolder, NamesThatAreNoFileNamesStayInsideTheFolder)
{
    using Table = typename TypeParam::TableType;
    // The extra level "inner" gives a name that climbs out of the folder a place to land where the
    // test can see it: "../x" taken literally would end up beside "styles".
    const fs::path folder = TestHome() / "inner" / "styles";
    fs::create_directories(folder);
    Table t;
    t.Add(this->Named("../x"));
    t.Add(this->Named("a/b"));
    t.Add(this->Named("a b"));  // makes the same file name as a/b
    ASSERT_TRUE(t.SaveFolder(folder));
    EXPECT_FALSE(fs::exists(TestHome() / "inner" / ("x" + this->Ext())));
    // Stronger than the check above: nothing at all may appear next to the folder, whatever its
    // name or extension.
    EXPECT_EQ(FilesIn(TestHome() / "inner"), std::set<std::string>{"styles"});
    std::set<std::string> files = FilesIn(folder);
    // Two dots and a slash turn into one dash apiece, so "../x" becomes "---x".
    EXPECT_TRUE(files.count("---x" + this->Ext()));
    EXPECT_TRUE(files.count("a-b" + this->Ext()));
    // The slash and the space both become a dash, so two styles want "a-b". The second file gets
    // the suffix "_1" instead of overwriting the first. Which style gets which file is not checked
    // here.
    EXPECT_TRUE(files.count("a-b_1" + this->Ext()));
}

TYPED_TEST(StyleFolder, SaveRemovesOnlyStaleFilesOfItsExtension)
{
    using Table = typename TypeParam::TableType;
    const fs::path folder = TestHome() / "styles";
    WriteBytes(folder / ("Old" + this->Ext()), "stale");
    WriteBytes(folder / "readme.txt", "kept");
    // A folder whose name ends in the style extension. Removal of stale entries must go by more
    // than the extension, or this one would be lost.
    fs::create_directories(folder / ("Sub" + this->Ext()));
    Table t;
    t.Add(this->Named("New"));
    ASSERT_TRUE(t.SaveFolder(folder));
    const std::set<std::string> files = FilesIn(folder);
    EXPECT_FALSE(files.count("Old" + this->Ext()));
    EXPECT_TRUE(files.count("New" + this->Ext()));
    EXPECT_TRUE(files.count("readme.txt"));
    EXPECT_TRUE(files.count("Sub" + this->Ext()));
}

TYPED_TEST(StyleFolder, AFailedSaveLosesNoOldFile)
{
    using Table = typename TypeParam::TableType;
    const fs::path folder = TestHome() / "styles";
    WriteBytes(folder / ("Old" + this->Ext()), "old");
    // A folder where a style's file should go: that file cannot be written.
    fs::create_directories(folder / ("Blocked" + this->Ext()) / "inside");
    Table t;
    t.Add(this->Named("Blocked"));
    t.Add(this->Named("New"));
    // Earlier messages are dropped so that messages[0] below belongs to this save.
    TestReporter().messages.clear();
    EXPECT_FALSE(t.SaveFolder(folder));
    // "Old" matches no style in the table, so a successful save would delete it as stale. It
    // survives because one style could not be written.
    EXPECT_EQ(ReadBytes(folder / ("Old" + this->Ext())), "old");
    EXPECT_TRUE(fs::exists(folder / ("Blocked" + this->Ext()) / "inside"));
    // One blocked style does not keep the others from being written; the failure shows in the
    // return value and the message.
    EXPECT_TRUE(fs::exists(folder / ("New" + this->Ext())));
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages[0].id, IDS_FILE_SAVE_FAILED);
}

TYPED_TEST(StyleFolder, LoadingSkipsBadFilesAndAMissingFolderChangesNothing)
{
    using Table = typename TypeParam::TableType;
    const fs::path folder = TestHome() / "styles";
    Table t;
    t.Add(this->Named("Good"));
    ASSERT_TRUE(t.SaveFolder(folder));
    // Cut short, and one of a newer program.
    WriteBytes(folder / ("Short" + this->Ext()), ReadBytes(folder / ("Good" + this->Ext())).substr(0, 12));
    // The length 9 is given explicitly because the literal contains zero bytes, at which a plain C
    // string would end. It is a four-byte little-endian length of 5 followed by the five
    // characters "v1.01".
    WriteBytes(folder / ("Newer" + this->Ext()), std::string("\x05\0\0\0v1.01", 9) + "rest");
    TestReporter().messages.clear();
    Table back;
    // Unreadable files are skipped and do not make the load fail; the result is still true with
    // two bad files present.
    ASSERT_TRUE(back.LoadFolder(folder));
    EXPECT_EQ(this->Names(back), std::vector<std::string>{"Good"});
    // The cut file may leave messages too, so the version message is searched for instead of being
    // expected at a fixed position.
    bool sawVersion = false;
    for (const auto& m : TestReporter().messages)
        if (m.id == IDS_INVALID_FORMAT_VERSION) {
            sawVersion = true;
            EXPECT_NE(m.text.find("Newer" + this->Ext()), std::string::npos) << m.text;
        }
    EXPECT_TRUE(sawVersion);

    EXPECT_FALSE(back.LoadFolder(TestHome() / "missing"));
    // The table still holds what the previous load gave it, so a failed load must not empty it
    // first.
    EXPECT_EQ(this->Names(back), std::vector<std::string>{"Good"});
}

TYPED_TEST(StyleFolder, ARecordFileThatDoesNotReadLeavesTheRecord)
{
    using Record = typename TypeParam::RecordType;
    const fs::path file = TestHome() / ("Cut" + this->Ext());
    Record full = this->Named("Full", "kept");
    ASSERT_TRUE(full.SaveToFile(file));
    const std::string bytes = ReadBytes(file);
    // Dropping just the last byte makes the read fail as late as possible, after nearly the whole
    // record has been taken in. That is the hardest case for leaving the target untouched.
    WriteBytes(file, bytes.substr(0, bytes.size() - 1));
    Record r = this->Named("Before", "kept");
    TestReporter().messages.clear();
    EXPECT_FALSE(r.LoadFromFile(file));
    EXPECT_EQ(r.name, "Before");
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages.back().id, IDS_UNKNOWN_FILE_FORMAT);
    EXPECT_FALSE(r.LoadFromFile(TestHome() / ("missing" + this->Ext())));
    // The list is not cleared between the two loads, so back() is what picks out the message of
    // the second one.
    EXPECT_EQ(TestReporter().messages.back().id, IDS_FILE_OPEN_FAILED);
}

// --- file names ----------------------------------------------------------------------------------

TEST(StyleFilePath, NamesBecomeFilesDirectlyInTheFolder)
{
    // Replacement is one dash per character, so the length is kept: the six characters after "a"
    // in the last case give six dashes. Dots are replaced too, as in "v1.00", which leaves the
    // extension's dot as the only one. An empty name falls back to "Unnamed".
    const fs::path folder = "/data/TextStyles";
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Notes", "Notes.tst"}, {"../x", "---x.tst"},     {"a/b\\c", "a-b-c.tst"}, {"", "Unnamed.tst"},
        {"..", "--.tst"},       {"C:evil", "C-evil.tst"}, {"v1.00", "v1-00.tst"},  {"a?*<>|\"", "a------.tst"},
    };
    for (const auto& c : cases) {
        const fs::path p = StyleFilePath(folder, c.name, ".tst");
        EXPECT_EQ(p, folder / c.file) << c.name;
        // A separator left in the name would make the path deeper, and its parent would then no
        // longer be the folder.
        EXPECT_EQ(p.parent_path(), folder) << c.name;
    }
}

// --- comparison ----------------------------------------------------------------------------------

TEST(StyleIsEqual, TextStyles)
{
    // Each case changes a copy in one respect and states whether the two still count as equal. The
    // lambdas capture nothing, which is what lets them convert to plain function pointers.
    const struct {
        const char* what;
        void (*change)(CTextStyle&);
        bool equal;
    } cases[] = {
        {"nothing", [](CTextStyle&) {}, true},
        {"name", [](CTextStyle& s) { s.name = "Other"; }, false},
        {"name case", [](CTextStyle& s) { s.name = "NOTES"; }, false},
        {"font", [](CTextStyle& s) { s.fontFace = "Courier"; }, false},
        {"font style", [](CTextStyle& s) { s.fontStyle = 1; }, false},
        {"height", [](CTextStyle& s) { s.height = 3.0f; }, false},
        {"height 0 matches any", [](CTextStyle& s) { s.height = 0.0f; }, true},
        {"backwards", [](CTextStyle& s) { s.backwards = 1; }, false},
        {"upside down", [](CTextStyle& s) { s.upsideDown = 1; }, false},
        {"width", [](CTextStyle& s) { s.widthFactor = 1.5f; }, false},
        {"oblique", [](CTextStyle& s) { s.obliqueAngle = 0.2f; }, false},
    };
    for (const auto& c : cases) {
        CTextStyle a;
        a.name = "Notes";
        // Must not be 0, which matches any height: with 0 here the change to 3.0 would compare
        // equal and the "height" case would fail.
        a.height = 2.5f;
        CTextStyle b = a;
        c.change(b);
        EXPECT_EQ(a.IsEqual(b), c.equal) << c.what;
        // Compared from both sides, because a rule such as "height 0 matches any" could easily be
        // applied to one operand alone.
        EXPECT_EQ(b.IsEqual(a), c.equal) << c.what;
    }
}

TEST(StyleIsEqual, DimensionStyles)
{
    // Name, description, and the texts before and after do not count. A line pattern counts by its
    // name and not by its steps, while the nested text style counts by name and font. A case
    // expecting false needs a value different from the default, or its change does nothing.
    const struct {
        const char* what;
        void (*change)(CDimensionStyle&);
        bool equal;
    } cases[] = {
        {"nothing", [](CDimensionStyle&) {}, true},
        {"name", [](CDimensionStyle& s) { s.name = "Other"; }, true},
        {"description", [](CDimensionStyle& s) { s.description = "Other"; }, true},
        {"texts before and after", [](CDimensionStyle& s) { s.textBefore = s.textAfter = "x"; }, true},
        {"dimension line pattern name", [](CDimensionStyle& s) { s.dimLinePattern.name = "Dash"; }, false},
        {"pattern steps only", [](CDimensionStyle& s) { s.extLine1Pattern.SetFromDefinition("1,-1"); }, true},
        {"text style font", [](CDimensionStyle& s) { s.textStyle.fontFace = "Courier"; }, false},
        {"text style name", [](CDimensionStyle& s) { s.textStyle.name = "Other"; }, false},
        {"arrow", [](CDimensionStyle& s) { s.arrow2Kind = 4; }, false},
        {"float within tolerance", [](CDimensionStyle& s) { s.arrowSize += 1e-9f; }, true},
        {"float", [](CDimensionStyle& s) { s.arrowSize = 7.0f; }, false},
        {"double", [](CDimensionStyle& s) { s.altMultiplier = 1.0; }, false},
        {"reserved angle", [](CDimensionStyle& s) { s.reservedAngle = 0.0; }, false},
        {"separator", [](CDimensionStyle& s) { s.decimalSeparator = ','; }, false},
        {"prefix", [](CDimensionStyle& s) { s.prefix = "R"; }, false},
        {"last flag", [](CDimensionStyle& s) { s.altTolSuppressZeroInches = 0; }, false},
    };
    for (const auto& c : cases) {
        CDimensionStyle a;
        a.name = "Arch";
        CDimensionStyle b = a;
        c.change(b);
        EXPECT_EQ(a.IsEqual(b), c.equal) << c.what;
        EXPECT_EQ(b.IsEqual(a), c.equal) << c.what;
    }
}

TEST(StyleIsEqual, ADimensionStyleReadBackIsEqual)
{
    CDimensionStyle a;
    a.name = "Arch";
    a.prefix = "R";
    a.dimLinePattern.name = "Dash";
    a.textStyle.height = 0.0f;
    CMioMemFile f;
    a.Write(f, true);
    // Writing leaves the position at the end of the data, so it is moved back before reading.
    f.SeekToBegin();
    CDimensionStyle b;
    ASSERT_TRUE(b.Read(f, true));
    EXPECT_TRUE(a.IsEqual(b));
    // Checked separately because IsEqual ignores the name of a dimension style.
    EXPECT_EQ(b.name, "Arch");
}

// --- versions of single records ------------------------------------------------------------------

TEST(StyleRecords, OlderVersionsReadNewerAreRefused)
{
    CTextStyle s;
    s.fontFace = "Courier";
    CMioMemFile f;
    // With false the name is left out, so the record begins with its version string.
    s.Write(f, false);
    std::vector<uint8_t> bytes = f.Detach();
    const struct {
        char last;
        bool reads;
    } cases[] = {{'0', true}, {'1', false}};
    for (const auto& c : cases) {
        // Four length bytes come first, then "v1.00" at offsets 4 to 8, so offset 8 is the last
        // digit: '1' there makes the version "v1.01", which is refused.
        bytes[8] = static_cast<uint8_t>(c.last);
        CMioMemFile in(bytes, 0);
        CTextStyle r;
        TestReporter().messages.clear();
        EXPECT_EQ(r.Read(in, false), c.reads) << c.last;
        EXPECT_EQ(TestReporter().messages.empty(), c.reads);
    }
    // "v0.99" compares below "v1.00".
    CMioMemFile older;
    WriteStringToMemFile(older, "v0.99");
    // The first 9 bytes are the old length and version; the body after them is reused unchanged
    // behind the "v0.99" just written.
    older.Write(bytes.data() + 9, bytes.size() - 9);
    older.SeekToBegin();
    CTextStyle r;
    ASSERT_TRUE(r.Read(older, false));
    EXPECT_EQ(r.fontFace, "Courier");
}

TEST(StyleRecords, AHatchStyleWhoseLineDoesNotReadFailsItsTable)
{
    // A table block of two styles whose first holds a line of a newer version:
    // the block fails instead of reading the rest out of step.
    CHatchStyle h;
    h.name = "Brick";
    h.lines.emplace_back();
    CMioMemFile styleBytes;
    h.Write(styleBytes, true);
    std::vector<uint8_t> record = styleBytes.Detach();
    const std::string lineVersion = "v1.00";
    // The line record's version follows the lines block's version and count.
    auto it = std::search(record.begin() + 30, record.end(), lineVersion.begin(), lineVersion.end());
    // The search from offset 30 skips the version at the start of the style record and stops at
    // that of the lines block. Going on from one byte further finds the next match, which belongs
    // to the line itself.
    it = std::search(it + 1, record.end(), lineVersion.begin(), lineVersion.end());
    ASSERT_NE(it, record.end());
    // Turns the line's version into "v1.09" without changing its length, so the bytes around it
    // stay valid.
    it[4] = '9';
    CMioMemFile block;
    WriteStringToMemFile(block, "v1.00");
    block.WriteInt32(2);
    block.Write(record.data(), record.size());
    h.name = "Stone";
    // The second style has no lines and is readable in itself, so the failure can come only from
    // the first.
    h.lines.clear();
    h.Write(block, true);
    block.SeekToBegin();
    TestReporter().messages.clear();
    CHatchStyleTable t;
    EXPECT_FALSE(t.ReadFromMemFile(block));
    // Exactly one message: the bad line is reported once, and reading does not go on to produce
    // further errors from "Stone".
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_INVALID_FORMAT_VERSION);
}

}  // namespace
