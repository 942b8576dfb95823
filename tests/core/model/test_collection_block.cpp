// The collection block and the entity records inside it.

#include "core/model/collection/CBlockTable.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/StringTable.h"
#include "tests/core/model/ModelTestHelpers.h"
#include "tests/support/TestSupport.h"

#include "core/geometry/path/curve/PathEval.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

using model_test::Bytes;

namespace {

// Checks the byte form of a collection block and of its entity records, then the operations on a
// collection in memory. Most block tests build bytes by hand or through model_test::BlockBytes,
// read them with ReadBlock and compare either the entities or the bytes written back. Blocks built
// on SharedBlockHeader hold no tables, so they are read into a collection that shares an owner's
// tables. Refused reads are checked twice: by the messages in the global TestReporter, which is
// cleared first, and by the collection still holding what it held before.
const char* const kNewerVersionText =
    "The file '' has an invalid format version, you need to get a newer version of ombrix to open it.";

// A file that cannot be opened gives an empty vector rather than an error, so a test that loops
// over the bytes must first assert that there are some, or it would pass without checking
// anything.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads from the start of the bytes. With clearFirst left at true a successful read replaces the
// entities already there; with false it appends to them.
bool ReadBlock(CQVKCurves& c, const std::vector<uint8_t>& bytes, bool clearFirst = true)
{
    CMioMemFile f(bytes, 0);
    return c.ReadFromMemFile(f, false, clearFirst, false, false);
}

// A block as a collection that borrows its tables stores it: no table blocks.
Bytes SharedBlockHeader(const std::string& version)
{
    // The tag and version go in raw, while the unit names go through Str. The entity count comes
    // straight after this header, so callers append an I32 count and then that many records.
    Bytes b;
    b.Raw("qvk").Raw(version).U8(0).F64(1.0).Str("millimeter").Str("mm").F64(1.0).F64(1.0);
    return b;
}

// Writes the common head of a record of whatever kind is passed, not just of lines, and returns
// the same Bytes so that the caller can chain the body. A headerSize other than 20 gives the
// 18-byte form.
Bytes& LineRecordHeader(Bytes& b, int32_t id, int16_t kind, int headerSize)
{
    // These fields take 4 + 5 * 2 = 14 bytes; the branches below add 6 or 4 to make 20 or 18. The
    // closing 3 is the colour that OlderRecordLayouts expects back.
    b.I32(id).I16(kind).I16(0).I16(-1).I16(-1).I16(3);
    if (headerSize == 20)
        b.I16(0).F32(1.0f);
    else
        b.I16(0).I16(0);  // the low half of the pattern scale only
    return b;
}

TEST(CollectionBlock, DefaultBlockStartsWithTagUnitsAndTables)
{
    const CQVKCurves c;
    const std::vector<uint8_t> bytes = model_test::BlockBytes(c);
    Bytes expected;
    expected.Raw("qvk").Raw("V0.03").U8(0).F64(1.0).Str("millimeter").Str("mm").F64(1.0).F64(1.0);
    // The same opening spelled out as literal bytes, so that the check of tag, version and the
    // zero byte does not depend on the Bytes helper.
    const uint8_t head[] = {0x71, 0x76, 0x6B, 0x56, 0x30, 0x2E, 0x30, 0x33, 0x00};
    ASSERT_GE(bytes.size(), expected.data.size());
    EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof head), 0);
    EXPECT_TRUE(std::equal(expected.data.begin(), expected.data.end(), bytes.begin()));
    // Then the empty line pattern and hatch style tables.
    Bytes tables;
    // The third table opens with a count of one, since a new collection is not without entries
    // there. The comparison stops at that count and leaves the entry itself unchecked.
    tables.Str("v1.00").I32(0).Str("v1.00").I32(0).Str("v1.00").I32(1);
    EXPECT_TRUE(std::equal(tables.data.begin(), tables.data.end(), bytes.begin() + expected.data.size()));
    // It ends with an empty block table and no entities.
    Bytes tail;
    tail.Str("v1.00").I32(0).I32(0);
    EXPECT_TRUE(std::equal(tail.data.begin(), tail.data.end(), bytes.end() - tail.data.size()));
}

TEST(CollectionBlock, LineRecordSizeDependsOnTheStream)
{
    CCurve line(1);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 2), CurveKind::Line);
    CMioMemFile undo;
    line.WriteToMemFile(undo);
    // 20 bytes of header, 2 of erase mark, 1 reserved byte and four doubles: 20 + 2 + 1 + 32 = 55.
    // The backup form below drops the erase mark, which gives 53.
    EXPECT_EQ(undo.GetLength(), 55u);
    CMioMemFile backup;
    backup.m_nFileForm = 1;
    line.WriteToMemFile(backup);
    EXPECT_EQ(backup.GetLength(), 53u);
}

TEST(CollectionBlock, RefusedHeadersLeaveTheCollectionUntouched)
{
    // In the short header the zero byte and the first four bytes of the 2.0 stand where the five
    // version characters belong, so the tag is right but no version can be recognised.
    struct {
        const char* name;
        std::string header;
        int messageId;
        std::string text;
    } cases[] = {
        {"newer version", "qvkV0.04", IDS_INVALID_FORMAT_VERSION, kNewerVersionText},
        {"wrong tag", "xyzV0.03", IDS_UNKNOWN_FILE_FORMAT, "Unknown file format"},
        {"short header", "qvk", IDS_UNKNOWN_FILE_FORMAT, "Unknown file format"},
    };
    for (const auto& c : cases) {
        TestReporter().messages.clear();
        CQVKCurves collection;
        model_test::FillKindsCollection(collection);
        const std::vector<uint8_t> before = model_test::BlockBytes(collection);
        Bytes b;
        // The units differ from those of a default collection, so a reader that took them over
        // before refusing the header would change the bytes compared at the end.
        b.Raw(c.header).U8(0).F64(2.0).Str("inch").Str("in").F64(25.4).F64(1.0);
        EXPECT_FALSE(ReadBlock(collection, b.data)) << c.name;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << c.name;
        EXPECT_EQ(TestReporter().messages[0].id, c.messageId) << c.name;
        EXPECT_EQ(TestReporter().messages[0].text, c.text) << c.name;
        EXPECT_EQ(model_test::BlockBytes(collection), before) << c.name;
    }
}

TEST(CollectionBlock, KindsFixtureReadsAndWritesBackByteIdentical)
{
    // Set this variable only when the stored form is meant to change: the fixture is then
    // rewritten from the current code before it is read, and the comparisons below run against
    // those new bytes.
    if (std::getenv("OMBRIX_WRITE_FIXTURES")) {
        CQVKCurves made;
        model_test::FillKindsCollection(made);
        const std::vector<uint8_t> bytes = model_test::BlockBytes(made);
        std::filesystem::create_directories(model_test::KindsFixturePath().parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the fixture is read back.
        std::ofstream(model_test::KindsFixturePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::vector<uint8_t> fixture = ReadFileBytes(model_test::KindsFixturePath());
    ASSERT_FALSE(fixture.empty());
    CQVKCurves c;
    ASSERT_TRUE(ReadBlock(c, fixture));
    EXPECT_EQ(c.GetSize(), 14);
    const std::vector<uint8_t> back = model_test::BlockBytes(c);
    // The form with four iterators stops at the shorter range, so differing lengths cannot run
    // past an end, and a failure shows the offset of the first byte that differs.
    const auto diff = std::mismatch(back.begin(), back.end(), fixture.begin(), fixture.end());
    EXPECT_EQ(diff.first - back.begin(), static_cast<std::ptrdiff_t>(fixture.size())) << "first difference";
    // And what is built in memory today writes the same bytes.
    CQVKCurves made;
    model_test::FillKindsCollection(made);
    EXPECT_EQ(model_test::BlockBytes(made), fixture);
}

TEST(CollectionBlock, KindsFixtureReadsBackWhatItHolds)
{
    CQVKCurves c;
    ASSERT_TRUE(ReadBlock(c, ReadFileBytes(model_test::KindsFixturePath())));
    // The position in this array is the position in the collection, and later tests pick entities
    // by it: index 2 is kind 3, for instance. Kind 12, the region, is not in the fixture.
    const int16_t kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 26};
    for (int i = 0; i < c.GetSize(); ++i)
        EXPECT_EQ(c.GetAt(i)->kind, kinds[i]) << i;
    // nextId holds the last id handed out, not the one to come: an emptied counter is 0 and the
    // first entity added then gets 1.
    EXPECT_EQ(c.nextId, c.GetAt(c.GetSize() - 1)->id);
    const CCurve* line = c.GetAt(0);
    EXPECT_EQ(line->layer, 1);
    EXPECT_EQ(line->color, 5);
    EXPECT_EQ(line->lineweight, 35);
    EXPECT_EQ(line->patternScale, 2.5f);
    EXPECT_EQ(c.GetLayerName(1), "Walls");
    EXPECT_EQ(c.GetLayerTable()->GetLayer(1)->linePatternName, "Dash");
    ASSERT_NE(c.GetBlockTable()->Find("DOOR"), nullptr);
    // The block is stored as "DOOR" and found as "door", so the lookup ignores case.
    EXPECT_EQ(c.GetBlockTable()->Find("door")->entities->GetSize(), 1);
    EXPECT_EQ(c.GetAt(11)->GetTextData()->content, "Façade 1:50");
    EXPECT_EQ(c.GetAt(11)->GetTextData()->style.name, "Title");
    EXPECT_EQ(c.GetAt(13)->GetAttributeData()->value, "A-17");
    EXPECT_EQ(c.GetAt(9)->GetPointLabel(), "Marker");
    EXPECT_TRUE(c.FindTextStyle("title"));
    EXPECT_NEAR(GetMeasure(*c.GetAt(4)), 8.0 * 3.141592653589793, 1e-9);
}

TEST(CollectionBlock, FixtureCutAtAnyByteFailsCleanly)
{
    const std::vector<uint8_t> fixture = ReadFileBytes(model_test::KindsFixturePath());
    ASSERT_FALSE(fixture.empty());
    CQVKCurves c;
    // One entity of its own makes a loss visible: ReadBlock asks to clear first, yet a failed read
    // has to leave this line in place.
    CCurve* keep = c.AddNewCurve(nullptr);
    keep->MakeSegment(CPoint2D(1, 1), CPoint2D(2, 2), CurveKind::Line);
    const std::vector<uint8_t> before = model_test::BlockBytes(c);
    // Runs over each proper prefix, from no bytes to one byte short of the whole. The same
    // collection serves for the entire loop, and the ASSERTs stop at the first bad length instead
    // of reporting thousands.
    for (std::size_t n = 0; n < fixture.size(); ++n) {
        TestReporter().messages.clear();
        const std::vector<uint8_t> cut(fixture.begin(), fixture.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_FALSE(ReadBlock(c, cut)) << n;
        ASSERT_FALSE(TestReporter().messages.empty()) << n;
        ASSERT_EQ(model_test::BlockBytes(c), before) << n;
    }
}

TEST(CollectionBlock, OlderRecordLayouts)
{
    // "V0.02": 20-byte header, erase mark, no reserved byte.
    Bytes v2 = SharedBlockHeader("V0.02");
    v2.I32(1);
    // The end point (3, 4) gives a length of 5, and (6, 8) in the older block gives 10. A field
    // read two bytes out of step would spoil these lengths.
    LineRecordHeader(v2, 7, 1, 20).I16(0).F64(0).F64(0).F64(3).F64(4);
    // "V0.01": 18-byte header: the pattern scale keeps its high bytes (1.0).
    Bytes v1 = SharedBlockHeader("V0.01");
    v1.I32(1);
    LineRecordHeader(v1, 8, 1, 18).I16(0).F64(0).F64(0).F64(6).F64(8);
    struct {
        const char* name;
        Bytes& block;
        int32_t id;
        double length;
    } cases[] = {{"V0.02", v2, 7, 5.0}, {"V0.01", v1, 8, 10.0}};
    for (auto& c : cases) {
        // The owner is declared before the collection that borrows its tables, so it is destroyed
        // after it.
        CQVKCurves owner;
        auto shared = CQVKCurves::CreateSharingTables(&owner);
        ASSERT_TRUE(ReadBlock(*shared, c.block.data)) << c.name;
        ASSERT_EQ(shared->GetSize(), 1) << c.name;
        EXPECT_EQ(shared->GetAt(0)->id, c.id) << c.name;
        EXPECT_EQ(shared->GetAt(0)->color, 3) << c.name;
        EXPECT_EQ(shared->GetAt(0)->patternScale, 1.0f) << c.name;
        EXPECT_NEAR(GetMeasure(*shared->GetAt(0)), c.length, 1e-12) << c.name;
        // The version is not taken over from the block: having read an older layout, the
        // collection still reports the current one.
        EXPECT_EQ(shared->GetVersion(), "V0.03") << c.name;
    }
}

TEST(CollectionBlock, CompleteButUnusableRecordsAreDropped)
{
    Bytes b = SharedBlockHeader("V0.03");
    // The count covers the records that will be dropped too. Each must be written to its end,
    // because the reader finds the next record where the last one stopped.
    b.I32(6);
    LineRecordHeader(b, 1, 0, 20).I16(0).U8(0);   // empty kind
    // Kind 24 is kept although it brings no geometry: its body here is just the erase mark and the
    // reserved byte, and the entity read has no path.
    LineRecordHeader(b, 2, 24, 20).I16(0).U8(0);  // no kind; kept? no: 24 is a kind
    LineRecordHeader(b, 3, 7, 20)
        .I16(0)
        .U8(0)
        .I32(1)
        .F64(1)
        .F64(1)  // a spline of one point
        .I32(0)
        .I32(0)
        .F64(0)
        .F64(0)
        .F64(0)
        .F64(0);
    LineRecordHeader(b, 4, 1, 20).I16(0).U8(0).F64(0).F64(0).F64(1).F64(0);
    // Read to their ends, values beyond the stored range: a coordinate that is
    // not a number, one larger than the range.
    LineRecordHeader(b, 5, 1, 20).I16(0).U8(0).F64(std::nan("")).F64(0).F64(1).F64(0);
    // The circle tests read centres at 1.6e11 successfully, so the limit lies somewhere between
    // that and this 2e12.
    LineRecordHeader(b, 6, 1, 20).I16(0).U8(0).F64(0).F64(0).F64(2e12).F64(0);
    CQVKCurves owner;
    auto shared = CQVKCurves::CreateSharingTables(&owner);
    TestReporter().messages.clear();
    // Dropping records does not fail the block. Of the six, 1 (empty kind), 3 (one point), 5 (not
    // a number) and 6 (too large) go, which leaves 2 and 4.
    ASSERT_TRUE(ReadBlock(*shared, b.data));
    ASSERT_EQ(shared->GetSize(), 2);
    EXPECT_EQ(shared->GetAt(0)->kind, 24);
    EXPECT_EQ(shared->GetAt(0)->GetPath(), nullptr);
    EXPECT_EQ(shared->GetAt(1)->id, 4);
    // Those beyond the range are told once.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    // Two records were out of range but gave one message between them; the empty kind and the
    // spline of one point were dropped without a message.
    EXPECT_EQ(TestReporter().messages[0].id, IDS_RECORDS_OUT_OF_RANGE);
}

TEST(CollectionBlock, RecordsThatCannotBeReadFailTheBlock)
{
    struct {
        const char* name;
        Bytes block;
    } cases[] = {{"region record cut short", SharedBlockHeader("V0.03")},
                 {"line with a coordinate that is not a number, cut short", SharedBlockHeader("V0.03")},
                 {"count larger than the bytes left", SharedBlockHeader("V0.03")}};
    cases[0].block.I32(1);
    // The region's fields end after the centroid's x.
    LineRecordHeader(cases[0].block, 1, 12, 20).F64(0);
    cases[1].block.I32(1);
    // Refused before its end, a record leaves the rest out of step.
    LineRecordHeader(cases[1].block, 1, 1, 20).I16(0).U8(0).F64(std::nan("")).F64(0).F64(1);
    // A million records are announced and no byte follows, so the count must be refused rather
    // than believed.
    cases[2].block.I32(1000000);
    for (auto& c : cases) {
        TestReporter().messages.clear();
        CQVKCurves owner;
        auto shared = CQVKCurves::CreateSharingTables(&owner);
        // This entity must outlast the failed read, although the read is asked to clear first.
        shared->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
        EXPECT_FALSE(ReadBlock(*shared, c.block.data)) << c.name;
        EXPECT_EQ(shared->GetSize(), 1) << c.name;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << c.name;
        // The cut record with a bad coordinate is reported as an unknown format, not as out of
        // range: dropping a record is possible only when its end can be reached.
        EXPECT_EQ(TestReporter().messages[0].id, IDS_UNKNOWN_FILE_FORMAT) << c.name;
    }
}

TEST(CollectionBlock, RegisteredRecordsReadAndWriteThroughTheirInterface)
{
    // The smallest record that can make the round trip: Read and Write must handle the same four
    // bytes, or whatever follows the record in the block would be read out of step.
    class CTagRecord : public CKindRecord {
    public:
        std::unique_ptr<CKindRecord> Clone() const override { return std::make_unique<CTagRecord>(*this); }
        bool Read(CMemFile& file) override { return file.ReadInt32(tag); }
        void Write(CMemFile& file) const override { file.WriteInt32(tag); }
        int32_t tag = 0;
    };
    // A stand-in record under a registered kind; the kind's own maker is put back after.
    const KindRecordFactory previous =
        RegisterKindRecord(CurveKind::Tolerance, [] { return std::make_unique<CTagRecord>(); });
    CQVKCurves c;
    CCurve* e = c.AddNewCurve(nullptr);
    e->BeginPolyline(0, 0);
    e->AddPoint(4, 0);
    // The kind is set after the path is built, and it is what picks the factory when the block is
    // read back.
    e->kind = CurveKind::Tolerance;
    auto rec = std::make_unique<CTagRecord>();
    rec->tag = 1234;
    e->record = std::move(rec);
    const std::vector<uint8_t> bytes = model_test::BlockBytes(c);
    CQVKCurves back;
    ASSERT_TRUE(ReadBlock(back, bytes));
    ASSERT_EQ(back.GetSize(), 1);
    // The cast holds because the factory registered above makes a CTagRecord for this kind.
    EXPECT_EQ(static_cast<CTagRecord*>(back.GetAt(0)->GetRecord())->tag, 1234);
    EXPECT_EQ(model_test::BlockBytes(back), bytes);
    // The registration outlives the test, so tests run later in the same process would otherwise
    // get CTagRecord for this kind.
    RegisterKindRecord(CurveKind::Tolerance, previous);
}

TEST(CollectionBlock, BackupFormLeavesTheEraseMarkOut)
{
    CCurve e(3);
    e.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    e.eraseMark = 6;
    CMioMemFile backup;
    backup.m_nFileForm = 1;
    e.WriteToMemFile(backup);
    // Writing leaves the position at the end of the file. The file also keeps its form of 1, which
    // tells the reader that no erase mark is there; otherwise it would take two bytes of the next
    // fields for one.
    backup.SeekToBegin();
    CCurve back(-1);
    ASSERT_EQ(back.ReadRecord(backup, "V0.03"), RecordStatus::Ok);
    EXPECT_EQ(back.eraseMark, 0);
    EXPECT_EQ(back.id, 3);

    CMioMemFile undo;
    e.WriteToMemFile(undo);
    undo.SeekToBegin();
    ASSERT_EQ(back.ReadRecord(undo, "V0.03"), RecordStatus::Ok);
    EXPECT_EQ(back.eraseMark, 6);
}

TEST(CollectionBlock, CircleStoredClockwiseReadsBackCounterClockwise)
{
    Bytes b = SharedBlockHeader("V0.03");
    b.I32(1);
    // Centre (2, 3), radius 1.5, angles 0 to a full turn, direction -1. Turning a whole circle
    // round changes none of its points; a clockwise arc is different, and the circle tests expect
    // its -1 to be written back.
    LineRecordHeader(b, 1, 5, 20).I16(0).U8(0).F64(2).F64(3).F64(1.5).F64(0).F64(6.283185307179586).I32(-1);
    CQVKCurves owner;
    auto shared = CQVKCurves::CreateSharingTables(&owner);
    ASSERT_TRUE(ReadBlock(*shared, b.data));
    int32_t dir = 0;
    ASSERT_TRUE(path_arc_direction(shared->GetAt(0)->GetPath(), &dir));
    EXPECT_EQ(dir, 1);
    EXPECT_NEAR(GetArea(*shared->GetAt(0)), 3.141592653589793 * 2.25, 1e-9);
}

TEST(CollectionBlock, SelectedOnlyWritesTheSelection)
{
    CQVKCurves c;
    model_test::FillKindsCollection(c);
    CQVKCurves none;
    // With nothing selected the result is still a complete block, which reads successfully and
    // holds no entities.
    ASSERT_TRUE(ReadBlock(none, model_test::BlockBytes(c, true)));
    EXPECT_EQ(none.GetSize(), 0);
    c.GetAt(2)->SetSelected(true, 0);
    c.GetAt(5)->SetSelected(true, 0);
    // Being selected is not enough: of the two selected entities just the one at index 2 is left
    // to write.
    c.GetAt(5)->eraseMark = 2;  // erased: never written
    CQVKCurves one;
    ASSERT_TRUE(ReadBlock(one, model_test::BlockBytes(c, true)));
    ASSERT_EQ(one.GetSize(), 1);
    EXPECT_EQ(one.GetAt(0)->kind, CurveKind::Ray);
}

TEST(CollectionBlock, UndoSnapshotWritesFromTheIdOnwardWithErasedBlocks)
{
    CQVKCurves c;
    model_test::FillKindsCollection(c);
    c.GetBlockTable()->Add(&c, "Window")->name = "Window";
    std::list<std::string> reErased;
    c.GetBlockTable()->EraseAt(1, 4, reErased);
    CMioMemFile snapshot;
    // The id itself is left out: of 14 entities, the ones after index 10 are 11, 12 and 13, hence
    // the 3 read back.
    ASSERT_TRUE(c.WriteFromId(snapshot, c.GetAt(10)->id));
    snapshot.SeekToBegin();
    CQVKCurves back;
    ASSERT_TRUE(back.ReadFromMemFile(snapshot, false, true, false, false));
    EXPECT_EQ(back.GetSize(), 3);
    EXPECT_EQ(back.GetBlockTable()->GetSize(), 2);
    // The erased block travels in the snapshot with its mark, so that undo can bring it back; the
    // ordinary block written below leaves it out and holds one.
    EXPECT_EQ(back.GetBlockTable()->GetAt(1)->eraseMark, 4);

    CQVKCurves plain;
    ASSERT_TRUE(ReadBlock(plain, model_test::BlockBytes(c)));
    EXPECT_EQ(plain.GetBlockTable()->GetSize(), 1);

    CMioMemFile last;
    // Nothing comes after the last id, and WriteFromId reports that by returning false.
    EXPECT_FALSE(c.WriteFromId(last, c.GetAt(c.GetSize() - 1)->id));
}

TEST(CollectionBlock, TablesOnlyAndUnitsOnly)
{
    CQVKCurves source;
    model_test::FillKindsCollection(source);
    source.SetUnits("inch", "in", 25.4);
    const std::vector<uint8_t> bytes = model_test::BlockBytes(source);
    CQVKCurves tables;
    // Each partial read gets a file of its own, since both must start at the first byte.
    CMioMemFile f1(bytes, 0);
    ASSERT_TRUE(tables.ReadTablesOnly(f1));
    EXPECT_EQ(tables.GetSize(), 0);
    EXPECT_EQ(tables.GetLayerTable()->GetSize(), 2);
    EXPECT_EQ(tables.unitName, "inch");
    CQVKCurves units;
    CMioMemFile f2(bytes, 0);
    ASSERT_TRUE(units.ReadUnitsOnly(f2));
    EXPECT_EQ(units.unitAbbrev, "in");
    EXPECT_EQ(units.unitFactor, 25.4);
    // Still the single layer a new collection starts with, where reading the tables gave two: this
    // read stops before them.
    EXPECT_EQ(units.GetLayerTable()->GetSize(), 1);
}

TEST(CollectionBlock, ReadingWithoutClearingAppends)
{
    CQVKCurves source;
    source.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    const std::vector<uint8_t> bytes = model_test::BlockBytes(source);
    CQVKCurves c;
    c.AddNewCurve(nullptr)->MakeCircle(0, 0, 1);
    ASSERT_TRUE(ReadBlock(c, bytes, false));
    ASSERT_EQ(c.GetSize(), 2);
    EXPECT_EQ(c.GetAt(0)->kind, CurveKind::Circle);
    EXPECT_EQ(c.GetAt(1)->kind, CurveKind::Line);
    // Read again with clearing, the block's entities take the place of all others.
    ASSERT_TRUE(ReadBlock(c, bytes, true));
    ASSERT_EQ(c.GetSize(), 1);
    EXPECT_EQ(c.GetAt(0)->kind, CurveKind::Line);
}

TEST(CollectionBlock, BlocksNestedPastTheLimitAreRefused)
{
    // A symbol in a line pattern holds a collection block of its own: nest
    // them deeper than any drawing does.
    std::vector<uint8_t> inner;
    {
        CQVKCurves leaf;
        inner = model_test::BlockBytes(leaf);
    }
    // Builds a block with one line pattern whose symbol holds the given block. The inner block
    // goes in as it is, without a length before it, so the fields after it are found only if it is
    // read exactly to its end.
    const auto wrap = [](const std::vector<uint8_t>& block) {
        Bytes b;
        b.Raw("qvk").Raw("V0.03").U8(0).F64(1.0).Str("m").Str("m").F64(1.0).F64(1.0);
        b.Str("v1.00").I32(1);  // one line pattern
        b.Str("v1.00").Str("").I32(0).I32(1).F64(1).F64(0.25).I32(0).Str("v1.00").I32(1);
        b.Str("v1.00").Str("v1.00");  // element version, symbol version
        b.data.insert(b.data.end(), block.begin(), block.end());
        b.Str("sym").F64(1).F64(0).F64(10).F64(0).I32(1).Str("P");
        b.Str("v1.00").I32(0).Str("v1.00").I32(0).Str("v1.00").I32(0).Str("v1.00").I32(0).I32(0);
        b.Str("v1.00").I32(0).I32(0);
        return b.data;
    };
    // One level must be accepted first: this shows that the bytes wrap makes are well formed, so
    // the refusal below is due to the depth.
    std::vector<uint8_t> shallow = wrap(inner);
    CQVKCurves ok;
    ASSERT_TRUE(ReadBlock(ok, shallow));
    ASSERT_EQ(ok.GetLinePatternTable()->GetSize(), 1);
    std::vector<uint8_t> deep = inner;
    // Each turn puts the previous block inside a new one, so the innermost lies 40 levels down
    // while the size grows by a fixed amount per turn.
    for (int i = 0; i < 40; ++i)
        deep = wrap(deep);
    CQVKCurves refused;
    EXPECT_FALSE(ReadBlock(refused, deep));
}

// --- collection operations -------------------------------------------------------------------

TEST(Collection, IdSearchAndInsertionIndex)
{
    CQVKCurves c;
    // Starts as true so that the check below proves the call itself sets it to false on an empty
    // collection.
    bool found = true;
    EXPECT_EQ(c.FindIdPosition(5, &found), 0);
    EXPECT_FALSE(found);
    c.ResetIdCounter();
    EXPECT_EQ(c.nextId, 0);
    c.RemoveLastCurve();
    for (int i = 0; i < 5; ++i)
        c.AddNewCurve(nullptr);  // ids 1..5
    EXPECT_EQ(c.FindIdPosition(3, &found), 2);
    EXPECT_TRUE(found);
    // An id that is not there gives the place where it would be inserted: 9 comes after ids 1 to
    // 5, so position 5, the end.
    EXPECT_EQ(c.FindIdPosition(9, &found), 5);
    EXPECT_FALSE(found);
    c.GetAt(1)->id = 40;  // out of order: the linear fallback finds it
    EXPECT_EQ(c.IndexOfId(40), 1);
    EXPECT_EQ(c.IndexOfId(41), -1);
}

TEST(Collection, InsertedCopiesTakeTheirLayerByCode)
{
    CQVKCurves c;
    c.GetLayerTable()->AddLayer(CLayer("A"), false);
    c.GetLayerTable()->AddLayer(CLayer("B"), false);
    c.GetLayerTable()->SetCurrentLayer(2);
    CCurve src(1);
    src.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    src.layer = 1;
    const struct {
        int code;
        int16_t layer;
    } cases[] = {{-999, 1}, {-998, 2}, {0, 0}, {3, 0}, {-5, 0}};
    // Code -999 keeps the source's layer 1 and -998 takes the current layer 2. Other codes are
    // layer indices, and those outside the table's 0 to 2, such as 3 and -5, fall back to layer 0.
    for (const auto& k : cases) {
        const int index = c.InsertCurveCopy(&src, nullptr, k.code);
        EXPECT_EQ(c.GetAt(index)->layer, k.layer) << k.code;
    }
    EXPECT_EQ(c.GetLayerName(3), "");
    EXPECT_EQ(c.GetLayerByIndex(3), nullptr);
}

TEST(Collection, EraseAndRestoreMarks)
{
    CQVKCurves c;
    for (int i = 0; i < 3; ++i)
        c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, i), CPoint2D(1, i), CurveKind::Line);
    // Collects the ids of entities erased again while they still carry an older mark. An entity
    // has room for one mark, so this list is what ties it to the later step.
    std::list<int32_t> reErased;
    c.EraseAt(0, 5, &reErased);
    EXPECT_EQ(c.GetAt(0)->eraseMark, 5);
    EXPECT_EQ(c.CountLive(), 2);
    // A positive mark means erased; restoring turns 5 into -5, which counts as live but remembers
    // the step.
    EXPECT_EQ(c.RestoreErased(5, &reErased), 1);
    EXPECT_EQ(c.GetAt(0)->eraseMark, -5);
    c.EraseAt(0, 6, &reErased);  // already marked: listed, made positive
    ASSERT_EQ(reErased.size(), 1u);
    EXPECT_EQ(c.GetAt(0)->eraseMark, 5);
    // No entity carries mark 6; this one is found through the list, and its own mark goes from 5
    // back to -5.
    EXPECT_EQ(c.RestoreErased(6, &reErased), 1);
    EXPECT_EQ(c.GetAt(0)->eraseMark, -5);
    // The high bit asks for redo instead of undo: the entity listed for step 6 becomes erased
    // again, from -5 to 5.
    const int16_t redo = static_cast<int16_t>(0x8000 | 6);
    c.RestoreErased(redo, &reErased);
    EXPECT_EQ(c.GetAt(0)->eraseMark, 5);
    c.GetAt(1)->eraseMark = -2;
    // Entity 0, with mark 5, is deleted. The one with -2 is live, so it stays, moves to index 0
    // and has its mark reset to 0.
    EXPECT_EQ(c.PurgeErased(), 1);
    EXPECT_EQ(c.GetSize(), 2);
    EXPECT_EQ(c.GetAt(0)->eraseMark, 0);
}

TEST(Collection, RemovingSelectedPrintAreasOnlyWhenAsked)
{
    CQVKCurves c;
    CCurve* area = c.AddNewCurve(nullptr);
    area->kind = CurveKind::PrintSheet;
    area->SetSelected(true, 0);
    CCurve* line = c.AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    line->SetSelected(true, 0);
    // Both entities are selected, but without the flag the print sheet is passed over and just the
    // line goes.
    EXPECT_EQ(c.RemoveSelected(false), 1);
    EXPECT_EQ(c.GetSize(), 1);
    EXPECT_EQ(c.RemoveSelected(true), 1);
    EXPECT_EQ(c.GetSize(), 0);
}

TEST(Collection, RemovalWaitsForTheWriter)
{
    CQVKCurves c;
    c.AddNewCurve(nullptr);
    // A non-zero busy stands for a writer at work; RemoveAllCurves has to hold off until it
    // returns to 0.
    c.busy.store(1);
    std::thread writer([&c] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        c.busy.store(0);
    });
    const auto start = std::chrono::steady_clock::now();
    c.RemoveAllCurves();
    const auto waited = std::chrono::steady_clock::now() - start;
    // Joined before the checks, because destroying a thread that is still joinable ends the
    // program.
    writer.join();
    // The bound is below the 300 ms of the sleep because the thread may already have slept a
    // little when the clock was started. Without waiting, the time would be close to zero.
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_EQ(c.GetSize(), 0);
}

TEST(Collection, MissingTextStyleFallsBackToARecreatedStandard)
{
    CQVKCurves c;
    // Removing the entities empties the text style table as well, so the lookup below finds not
    // even the standard style and has to make it.
    c.RemoveAllCurves();
    EXPECT_EQ(c.GetTextStyleTable()->GetSize(), 0);
    CTextStyle* s = c.FindTextStyle("Nope");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "Standard");
}

TEST(Collection, PaperLengthsUseTheDefaultScaleForNegativeScales)
{
    CQVKCurves c;
    c.unitFactor = 10.0;
    c.defaultScale = 50.0;
    // The length is multiplied by unitFactor and divided by the scale: 100 * 10 / 50 = 20, and
    // with an explicit scale of 2, 100 * 10 / 2 = 500. The way back is 20 * 50 / 10 = 100.
    EXPECT_DOUBLE_EQ(c.ToPaperLength(100, -1), 20.0);
    EXPECT_DOUBLE_EQ(c.ToPaperLength(100, 2), 500.0);
    EXPECT_DOUBLE_EQ(c.ToDrawingLength(20, -1), 100.0);
}

TEST(Collection, ExtentsOfLiveEntities)
{
    CQVKCurves c;
    EXPECT_TRUE(c.GetExtents(false).IsNull());
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(-1, -2), CPoint2D(3, 4), CurveKind::Line);
    CCurve* erased = c.AddNewCurve(nullptr);
    erased->MakeSegment(CPoint2D(100, 100), CPoint2D(200, 200), CurveKind::Line);
    erased->eraseMark = 1;
    // The erased line reaches out to 200, so a box that took it in would show at once on the right
    // and top sides.
    c.RecalcExtents(false);
    const CRect2D box = c.GetExtents(false);
    EXPECT_EQ(box.left, -1.0);
    // The y axis points up, so top is the larger y.
    EXPECT_EQ(box.top, 4.0);
    EXPECT_EQ(box.right, 3.0);
    EXPECT_EQ(box.bottom, -2.0);
}

TEST(Collection, LimitedCollectionHoldsBorrowedEntities)
{
    CQVKCurves owner;
    for (int i = 0; i < 4; ++i)
        owner.AddNewCurve(nullptr);
    auto limited = CQVKCurves::CreateLimited(2);
    std::vector<CCurve*> all{owner.GetAt(0), owner.GetAt(1), owner.GetAt(2), owner.GetAt(3)};
    // With a limit of 2 and four entities offered the result is 3: one past the limit, neither the
    // limit nor the number offered.
    EXPECT_EQ(limited->AddCurvesLimited(&all, false), 3);
    limited->RemoveAllCurves();  // does not delete them
    EXPECT_EQ(owner.GetSize(), 4);
    EXPECT_EQ(owner.GetAt(3)->id, 4);
}

TEST(Collection, AppendingMapsLayersAndPatternsByName)
{
    CQVKCurves source;
    model_test::FillKindsCollection(source);
    CQVKCurves target;
    const int n = target.AppendCurves(source, false, nullptr, false);
    EXPECT_EQ(n, source.GetSize());
    EXPECT_EQ(target.GetLayerName(target.GetAt(0)->layer), "Walls");
    // Indices are not carried over: the target had no patterns, so "Dash" is added as its first
    // and the copy points to 0.
    EXPECT_EQ(target.GetAt(0)->linePattern, 0);
    EXPECT_EQ(target.GetLinePatternTable()->GetAt(0)->name, "Dash");
}

TEST(Collection, AppendingRespectsTheLayersAddSwitch)
{
    CQVKCurves source;
    model_test::FillKindsCollection(source);
    // Switches off adding for "Walls", which holds one of the 14 entities; that one is skipped and
    // the other 13 are copied.
    source.GetLayerTable()->GetLayer(1)->add = 0;
    CQVKCurves target;
    TestReporter().messages.clear();
    // The last argument is true here and false in the test above; the count returned covers the
    // copied entities, and the message names the rest.
    const int n = target.AppendCurves(source, false, nullptr, true);
    EXPECT_EQ(n, source.GetSize() - 1);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text, "1 objects of 14 not copied cause Layer status");
}

}  // namespace
