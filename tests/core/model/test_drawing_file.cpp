// The drawing file: layout, versions, plain and compressed saves, failures
// that keep the old file, damaged streams, backups and side files.

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CCadDrawingList.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/CRasterCalibration.h"

#include "platform/base/FileIO.h"
#include "platform/base/StringTable.h"
#include "platform/base/ZipImage.h"
#include "platform/gdi/RecordingDevice.h"
#include "platform/image/TiffEncoder.h"
#include "tests/core/model/ModelTestHelpers.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipBomb.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Two save times an hour apart. They have to differ, or a test could not tell a newly written time
// from an old one.
constexpr int32_t kClockA = 1700000000;
constexpr int32_t kClockB = 1700003600;

// The curve belongs to the collection; the returned pointer is for changing or selecting it and is
// not deleted by the caller.
CCurve* AddLine(CQVKCurves& c, double x0, double y0, double x1, double y1)
{
    CCurve* e = c.AddNewCurve(nullptr);
    e->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
    return e;
}

// Pins both times that a save writes. The creation time is a stored value that a new clock does
// not alter, so it is set as well; otherwise byte comparisons would depend on when the test runs.
void UseClock(CCadDrawing& d, int32_t t)
{
    d.clock = [t] { return t; };
    d.created = t;
}

std::vector<uint8_t> Bytes(const fs::path& p)
{
    std::vector<uint8_t> out;
    // EXPECT rather than ASSERT, because gtest's fatal checks need a function returning void.
    // Callers that depend on the content check its size themselves.
    EXPECT_TRUE(ReadWholeFile(p, out));
    return out;
}

// The plain stream in memory, without a file. Tests take it before and after a refused read and
// compare the two, which covers whatever a save writes, and not just the fields a test happens to
// name. The drawing needs a fixed clock for that.
std::vector<uint8_t> StreamOf(CCadDrawing& d)
{
    CMioMemFile f;
    f.m_nFileForm = 1;
    EXPECT_TRUE(d.WriteToMemFile(f, false));
    return std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength());
}

// The stream of d as an older version writes it: without the file history
// before V0.03, without the file information in V0.01.
std::vector<uint8_t> OlderStream(CCadDrawing& d, const std::string& version)
{
    // Writes the leading blocks again on their own to measure where the history starts and ends in
    // the full stream. This holds as long as WriteToMemFile begins with header, extents and
    // history in that order; by the layout test the history starts at 9 + 32 = 41.
    CMioMemFile head;
    head.m_nFileForm = 1;
    CCadDrawing::WriteHeader(head);
    d.WriteExtentsBlock(head);
    const std::size_t historyStart = head.GetLength();
    d.fileHistory.Write(head);
    const std::size_t historyEnd = head.GetLength();
    std::vector<uint8_t> all = StreamOf(d);
    // The version is five characters straight after the three magic bytes. The terminating zero
    // behind it stays as written.
    std::memcpy(all.data() + 3, version.data(), 5);
    if (version != "V0.03")
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(historyStart),
                  all.begin() + static_cast<std::ptrdiff_t>(historyEnd));
    if (version == "V0.01") {
        // File information: two strings, four times and the reserved words.
        const std::size_t info = 4 + d.createdBy.size() + 4 + GetProgramTitleText().size() + 4 + 4 + 16;
        // The block is the last of the stream, so shortening the vector removes it. With the
        // creator "maker" it is 4 + 5 + 4 + 24 = 37 bytes plus the program title. A block written
        // after it, or a field added to it, has to be counted here too.
        all.resize(all.size() - info);
    }
    return all;
}

// Gives each test an empty drawing with a fixed clock. Tests read files back into a second
// drawing, so that what they check comes from the file and not from memory; such a drawing needs
// UseClock of its own when its bytes are compared.
class DrawingFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clipboard files go to this folder, and the clipboard test expects their paths below it.
        SetTempFolder(TestHome() / "Temp");
        UseClock(d, kClockA);
        d.Attach("", nullptr);
    }
    CCadDrawing d;
};

TEST_F(DrawingFile, EmptyDrawingLayout)
{
    const fs::path p = TestHome() / "empty.vk1";
    ASSERT_TRUE(d.SaveFile(p.string(), false));
    const std::vector<uint8_t> b = Bytes(p);
    const uint8_t head[] = {0x76, 0x6B, 0x31, 0x56, 0x30, 0x2E, 0x30, 0x33, 0x00};
    // The comparisons below read up to byte 41 + 9 = 50 with memcmp, which checks no bounds, so
    // the size is settled first.
    ASSERT_GT(b.size(), 50u);
    EXPECT_EQ(std::memcmp(b.data(), head, sizeof head), 0);
    const uint8_t history[] = {0x05, 0x00, 0x00, 0x00, 0x76, 0x31, 0x2E, 0x30, 0x30};
    // Nine bytes of header and 32 of extents come before the history, which opens with a length
    // word of 5 and five characters.
    EXPECT_EQ(std::memcmp(b.data() + 9 + 32, history, sizeof history), 0);
    // The raster block follows the collection block: exactly one 0 word.
    CMioMemFile prefix;
    // Builds the start of the file from the separate block writers, in file order. Its length is
    // then the offset of the raster block, whatever size the collection has.
    prefix.m_nFileForm = 1;
    CCadDrawing::WriteHeader(prefix);
    d.WriteExtentsBlock(prefix);
    d.fileHistory.Write(prefix);
    d.precision.Write(prefix);
    d.curves->WriteToMemFile(prefix, false, false);
    const std::size_t raster = prefix.GetLength();
    // Compared before the offset is used: if a block moved or changed its length, this fails here
    // rather than as a puzzling mismatch in the raster block.
    ASSERT_EQ(std::memcmp(b.data(), prefix.Data(), raster), 0);
    // After the 0 word stands the length 5 and its five characters. A second 0 word would put a
    // zero where the 5 is expected.
    const uint8_t rasterBlock[] = {0, 0, 0, 0, 0x05, 0, 0, 0, 'v', '1', '.', '0', '0'};
    EXPECT_EQ(std::memcmp(b.data() + raster, rasterBlock, sizeof rasterBlock), 0);
}

TEST_F(DrawingFile, TwoSavesDifferOnlyInTheSaveTime)
{
    AddLine(*d.curves, 0, 0, 10, 10);
    const fs::path a = TestHome() / "a.vk1", b = TestHome() / "b.vk1";
    ASSERT_TRUE(d.SaveFile(a.string(), false));
    UseClock(d, kClockB);
    // UseClock has moved the creation time to the later clock too. It is put back, since otherwise
    // the creation bytes would differ as well as the save time.
    d.created = kClockA;
    ASSERT_TRUE(d.SaveFile(b.string(), false));
    const std::vector<uint8_t> x = Bytes(a), y = Bytes(b);
    ASSERT_EQ(x.size(), y.size());
    // The time of this save sits before the four reserved words at the end.
    const std::size_t modifiedAt = x.size() - 20;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (i < modifiedAt || i >= modifiedAt + 4) {
            ASSERT_EQ(x[i], y[i]) << "byte " << i;
        }
    }
    // The loop skips these four bytes, so this check shows that they hold the second clock and not
    // just something different.
    int32_t t = 0;
    std::memcpy(&t, y.data() + modifiedAt, 4);
    EXPECT_EQ(t, kClockB);
}

TEST_F(DrawingFile, OlderVersionsRead)
{
    AddLine(*d.curves, 1, 2, 3, 4);
    d.createdBy = "maker";
    for (const char* version : {"V0.01", "V0.02", "V0.03"}) {
        SCOPED_TRACE(version);
        const std::vector<uint8_t> s = OlderStream(d, version);
        CCadDrawing r;
        CMioMemFile f(s, 0);
        // The form must be the one the stream was written with, here 1 as in StreamOf.
        f.m_nFileForm = 1;
        ASSERT_TRUE(r.ReadFromMemFile(f, false));
        ASSERT_EQ(r.curves->GetSize(), 1);
        // A V0.01 stream carries no file information, so the reader fills in the program title as
        // the creator. The later two versions bring "maker" along.
        EXPECT_EQ(r.createdBy, std::string(version) == "V0.01" ? GetProgramTitleText() : "maker");
        // Nothing left over means the reader skipped exactly the blocks that the older version
        // lacks. A reader that expected a missing block would misread what follows.
        EXPECT_EQ(f.BytesLeft(), 0u);
    }
}

TEST_F(DrawingFile, RefusedHeadersChangeNothing)
{
    AddLine(*d.curves, 0, 0, 1, 1);
    const fs::path p = TestHome() / "x.vk1";
    ASSERT_TRUE(d.SaveFile(p.string(), false));
    std::vector<uint8_t> bytes = Bytes(p);
    struct Case {
        const char* name;
        const char* patch;  // five bytes from offset 3
        std::string message;
    };
    const Case cases[] = {
        {"newer version", "V0.04",
         "The file '" + p.string() +
             "' has an invalid format version, you need to get a newer version of ombrix to open it."},
        {"foreign magic", "X0.03", "Unknown file format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = bytes;
        // Both patches replace five characters: "V0.04" raises the version number, while "X0.03"
        // spoils the letter before it. The first must be reported as too new, the second as no
        // drawing at all.
        std::memcpy(b.data() + 3, c.patch, 5);
        ASSERT_TRUE(WriteFileAtomic(p, b.data(), b.size()));
        CCadDrawing r;
        r.Attach("", nullptr);
        // A line already in memory makes a lost or replaced collection visible: the count has to
        // stay 1 after both readers.
        AddLine(*r.curves, 5, 5, 6, 6);
        TestReporter().messages.clear();
        EXPECT_EQ(r.ReadFile(p.string(), false), 0);
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].text, c.message);
        EXPECT_EQ(r.curves->GetSize(), 1);
        EXPECT_EQ(r.LoadFile(p.string()), 0);
        EXPECT_EQ(r.curves->GetSize(), 1);
        // Refusing a file must not alter it either, as a user may still open it with another
        // version of the program.
        EXPECT_EQ(Bytes(p), b);
    }
}

// The partial readers take the units, or the tables, of a saved drawing and
// none of its entities, plain or compressed; a file that is no drawing reads
// nothing.
TEST_F(DrawingFile, PartialReadersTakeUnitsAndTablesOnly)
{
    AddLine(*d.curves, 0, 0, 10, 0);
    // Changed before the save, so that the fresh drawings below can have these units from the file
    // and nowhere else.
    d.curves->unitFactor = 25.4;
    d.curves->unitName = "inch";
    ASSERT_GE(d.curves->GetLayerTable()->AddLayer(CLayer("Parts"), false), 0);
    for (bool compressed : {false, true}) {
        const fs::path p = TestHome() / (compressed ? "z.vk1" : "p.vk1");
        ASSERT_TRUE(d.SaveFile(p.string(), compressed));
        // Each partial reader gets its own new drawing. With a shared one, the count of 0 curves
        // or the layer could come from the other reader.
        CCadDrawing units;
        ASSERT_TRUE(units.ReadUnitsFromFile(p.string())) << compressed;
        EXPECT_DOUBLE_EQ(units.curves->unitFactor, 25.4);
        EXPECT_EQ(units.curves->unitName, "inch");
        EXPECT_EQ(units.curves->GetSize(), 0);
        CCadDrawing tables;
        ASSERT_TRUE(tables.ReadTablesFromFile(p.string())) << compressed;
        // Checked for null first, because the next line calls through the pointer.
        ASSERT_NE(tables.curves->GetLayerTable(), nullptr);
        EXPECT_NE(tables.curves->GetLayerTable()->FindLayer("Parts"), nullptr);
        EXPECT_EQ(tables.curves->GetSize(), 0);
    }
    const fs::path text = TestHome() / "x.vk1";
    WriteBytes(text, "not a drawing");
    CCadDrawing none;
    // A short text file fails at the header. The last check below covers a path with no file
    // behind it, which also has to return false and not throw.
    EXPECT_FALSE(none.ReadUnitsFromFile(text.string()));
    EXPECT_FALSE(none.ReadTablesFromFile(text.string()));
    EXPECT_FALSE(none.ReadTablesFromFile((TestHome() / "missing.vk1").string()));
}

// A drawing of smart shapes of every kind saves the bytes it always saved
// (the extents block from their boxes, their records as they are) without
// building one outline, and the file read back saves them again.
TEST_F(DrawingFile, SmartShapesSaveTheirBytesWithoutTheirOutlines)
{
    // The number of shapes appended; the loop further down visits exactly these.
    const int n = model_test::AppendSmartShapesOfEveryKind(*d.curves);
    d.fileHistory.m_time = kClockA;  // stamped when the drawing is made
    const fs::path fixture = TestDataFolder() / "model" / "smart_shapes.vk1";
    const fs::path saved = TestHome() / "shapes.vk1";
    ASSERT_TRUE(d.SaveFile(saved.string(), false));
    // Set this variable to write the fixture anew after an intended change of format. In such a
    // run the comparison below reads back the file just copied and proves nothing, so run again
    // without it.
    if (std::getenv("OMBRIX_WRITE_FIXTURES"))
        fs::copy_file(saved, fixture, fs::copy_options::overwrite_existing);
    const std::vector<uint8_t> expected = Bytes(fixture);
    ASSERT_FALSE(expected.empty());
    const std::vector<uint8_t> bytes = Bytes(saved);
    // The form of mismatch with four iterators stops at the shorter range, so unequal lengths are
    // no problem. An offset equal to the fixture's size means its bytes were matched to the end.
    const auto diff = std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end());
    EXPECT_EQ(diff.first - bytes.begin(), static_cast<std::ptrdiff_t>(expected.size())) << "first difference";
    EXPECT_EQ(bytes.size(), expected.size());
    // Peek returns the outline without making one, so null shows that neither the extents nor the
    // records of the save needed it.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(d.curves->GetAt(i)->path.Peek(), nullptr) << i;

    CCadDrawing r;
    UseClock(r, kClockA);
    ASSERT_EQ(r.ReadFile(fixture.string(), false), 1);
    ASSERT_TRUE(r.SaveFile((TestHome() / "again.vk1").string(), false));
    // The two collections are compared without the drawing's other blocks, so a difference here
    // lies in the entity records or the tables written with them.
    CMioMemFile original, reread;
    original.m_nFileForm = reread.m_nFileForm = 1;
    ASSERT_TRUE(d.curves->WriteToMemFile(original, false, false));
    ASSERT_TRUE(r.curves->WriteToMemFile(reread, false, false));
    ASSERT_EQ(reread.GetLength(), original.GetLength());
    EXPECT_EQ(std::memcmp(reread.Data(), original.Data(), original.GetLength()), 0);
    // Reading and saving again must not have built an outline either.
    for (int i = 0; i < r.curves->GetSize(); ++i)
        EXPECT_EQ(r.curves->GetAt(i)->path.Peek(), nullptr) << i;
}

TEST_F(DrawingFile, CompressedSaveHoldsThePlainStream)
{
    AddLine(*d.curves, 0, 0, 10, 0);
    const fs::path plain = TestHome() / "p.vk1", packed = TestHome() / "z.vk1";
    ASSERT_TRUE(d.SaveFile(plain.string(), false));
    ASSERT_TRUE(d.SaveFile(packed.string(), true));
    const std::vector<uint8_t> z = Bytes(packed);
    ASSERT_TRUE(IsZipSignature(z.data(), z.size()));
    std::vector<uint8_t> inner;
    // The last argument caps the unpacked size, here at 1 GiB, so a damaged size cannot make the
    // test allocate without bound.
    ASSERT_TRUE(ZipExtractFirstEntry(z.data(), z.size(), inner, 1u << 30));
    // Equal bytes are possible because both saves take their time from the fixed clock.
    EXPECT_EQ(inner, Bytes(plain));
    // The archive lists one entry, "a.dat".
    const std::string listing = TestHome() / "list.txt";
    // Lists the entry names with the unzip command, one to a line, so the archive is judged by a
    // program other than our own reader. The command has to be installed where the tests run.
    ASSERT_EQ(std::system(("unzip -Z1 '" + packed.string() + "' > '" + listing + "'").c_str()), 0);
    EXPECT_EQ(ReadBytes(listing), "a.dat\n");
    CCadDrawing r;
    ASSERT_EQ(r.LoadFile(packed.string()), 1);
    EXPECT_EQ(r.curves->GetSize(), 1);
}

TEST_F(DrawingFile, ArchiveWithAnotherEntryNameOpens)
{
    AddLine(*d.curves, 0, 0, 10, 0);
    const std::vector<uint8_t> s = StreamOf(d);
    std::vector<uint8_t> image;
    // Same stream, different entry name: the reader has to take the archive's first entry whatever
    // it is called.
    ASSERT_TRUE(ZipCreateImage(s.data(), s.size(), "drawing.bin", image));
    const fs::path p = TestHome() / "other.vk1";
    ASSERT_TRUE(WriteFileAtomic(p, image.data(), image.size()));
    CCadDrawing r;
    ASSERT_EQ(r.LoadFile(p.string()), 1);
    EXPECT_EQ(r.curves->GetSize(), 1);
}

TEST_F(DrawingFile, FailingSaveKeepsOldFileAndCounter)
{
    const fs::path p = TestHome() / "ro.vk1";
    // A recognisable old content, read back after each failed save. The file is made read-only
    // next; since renaming over it would need rights on the folder alone, the save must heed the
    // file's own mode.
    WriteBytes(p, "old contents");
    ::chmod(p.c_str(), 0444);
    // The second kind of failure: the parent of this path is an ordinary file, so nothing can be
    // created below it.
    const fs::path blocked = TestHome() / "ro.vk1" / "inner.vk1";  // a file, not a folder
    for (bool compressed : {false, true})
        for (const fs::path& target : {p, blocked}) {
            SCOPED_TRACE(target.string() + (compressed ? " compressed" : " plain"));
            // Each round makes a new change, so the counter is above 0 and a failed save that
            // cleared it would be noticed.
            AddLine(*d.curves, 0, 0, 1, 1);
            d.PushUndo();
            const int before = d.changesSinceSave;
            ASSERT_GT(before, 0);
            TestReporter().messages.clear();
            EXPECT_FALSE(d.SaveFile(target.string(), compressed));
            ASSERT_EQ(TestReporter().messages.size(), 1u);
            EXPECT_EQ(TestReporter().messages[0].id, IDS_FILE_SAVE_FAILED);
            // The counter is what says that work is unsaved. Clearing it after a failure would let
            // the drawing be taken for saved.
            EXPECT_EQ(d.changesSinceSave, before);
            EXPECT_EQ(ReadBytes(p), "old contents");
        }
    const fs::path good = TestHome() / "good.vk1";
    ASSERT_TRUE(d.SaveFile(good.string(), false));
    // The good save at the end shows that the failures left nothing behind that blocks later
    // saves, and that success is what resets the counter.
    EXPECT_EQ(d.changesSinceSave, 0);
}

// A stream cut anywhere, in the collection or in a block after it, is
// refused and leaves the drawing in memory as it was.
TEST_F(DrawingFile, DamagedStreamsKeepTheDrawing)
{
    for (int i = 0; i < 3; ++i)
        AddLine(*d.curves, i, 0, i, 5);
    // A view and the limits are written after the collection, so cuts near the end fall into these
    // blocks, when the entities have already been read.
    d.namedViews.Add("top", CRect2D());
    d.limitsOn = 1;
    const std::vector<uint8_t> s = StreamOf(d);
    // Runs from an empty stream to one byte short of the whole. The whole stream is left out, as
    // it is valid.
    for (std::size_t cut = 0; cut < s.size(); ++cut) {
        CCadDrawing r;
        r.Attach("", nullptr);
        AddLine(*r.curves, 9, 9, 10, 10);
        CMioMemFile f(std::vector<uint8_t>(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(cut)), 0);
        f.m_nFileForm = 1;
        TestReporter().messages.clear();
        ASSERT_FALSE(r.ReadFromMemFile(f, false)) << cut;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << cut;
        ASSERT_EQ(r.curves->GetSize(), 1) << cut;
        // The line in memory starts at x = 9, those in the stream at 0, 1 and 2. The value
        // therefore tells whether the old line is still there, which the count alone would not.
        double x = 0, y = 0;
        ASSERT_TRUE(r.curves->GetAt(0)->GetEndPointXY(0, x, y));
        ASSERT_EQ(x, 9.0) << cut;
        // Blocks after the collection must be undone too: limits and views stay at their empty
        // state even when the cut comes behind them.
        ASSERT_EQ(r.limitsOn, 0) << cut;
        ASSERT_EQ(r.namedViews.GetCount(), 0u) << cut;
    }
}

// Something in every block: entities, palette, lineweights, a named view, a
// category, limits and the file information.
void FillEveryBlock(CCadDrawing& d)
{
    // The test below checks these contents one by one after reading: three curves, one view, one
    // category with one rule, palette entry 3, lineweight code 33, the limits flag and the
    // creator. Change both places together.
    AddLine(*d.curves, 0, 0, 10, 5);
    d.curves->AddNewCurve(nullptr)->MakeCircle(5, 5, 2);
    AddLine(*d.curves, -3, 7, 4, -1);
    d.namedViews.Add("top", CRect2D(0, 10, 10, 0));
    CLayerCategory& cut = d.categories.AddNew();
    cut.name = "Cut";
    cut.AddNewRule().layerName = "C*";
    d.palette.SetPaletteColor(3, 0x123456);
    d.lineweights.InsertCode(33);
    d.limits = CRect2D(-1, 20, 30, -2);
    d.limitsOn = 1;
    d.createdBy = "maker";
}

// Every cut of a saved drawing, plain and compressed and of each older
// version, is refused with the format message through the file reader, and
// the drawing in memory stays as it was; the whole file reads.
TEST_F(DrawingFile, EveryCutOfASavedFileIsRefusedAloud)
{
    FillEveryBlock(d);
    struct Form {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Form> forms;
    const fs::path saved = TestHome() / "whole.vk1";
    // A cut in the compressed form damages the archive, a cut in the plain form damages a block,
    // so the two fail at different stages but must give the same message.
    for (bool compressed : {false, true}) {
        ASSERT_TRUE(d.SaveFile(saved.string(), compressed));
        forms.push_back({compressed ? "compressed" : "plain", Bytes(saved)});
    }
    // The older streams differ in which blocks they lack, and so in where a short file may be
    // mistaken for a complete older one.
    forms.push_back({"V0.02", OlderStream(d, "V0.02")});
    forms.push_back({"V0.01", OlderStream(d, "V0.01")});

    CCadDrawing r;
    // The fixed clock makes two streams of this drawing comparable; with running time they would
    // differ after a second.
    UseClock(r, kClockB);
    r.Attach("", nullptr);
    // One drawing serves for all the cuts. Any trace a refused read leaves would remain and show
    // in the next comparison.
    AddLine(*r.curves, 9, 9, 10, 10);
    r.namedViews.Add("kept", CRect2D(1, 2, 3, 4));
    const std::vector<uint8_t> before = StreamOf(r);
    const fs::path p = TestHome() / "cut.vk1";
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        for (std::size_t cut = 0; cut < form.bytes.size(); ++cut) {
            WriteBytes(p, std::string(form.bytes.begin(), form.bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
            TestReporter().messages.clear();
            ASSERT_EQ(r.ReadFile(p.string(), false), 0) << cut;
            ASSERT_EQ(TestReporter().messages.size(), 1u) << cut;
            ASSERT_EQ(TestReporter().messages[0].text, "Unknown file format") << cut;
            // Compares the whole stream, so a change in any saved block is caught. ASSERT stops at
            // the first bad cut, whose length is printed, in place of repeating the failure for
            // thousands of others.
            ASSERT_EQ(StreamOf(r), before) << cut;
        }
        WriteBytes(p, std::string(form.bytes.begin(), form.bytes.end()));
        // The positive half: the uncut file must read without a message, or a reader that refused
        // everything would pass the loop above.
        CCadDrawing whole;
        TestReporter().messages.clear();
        ASSERT_EQ(whole.ReadFile(p.string(), false), 1);
        EXPECT_TRUE(TestReporter().messages.empty());
        EXPECT_EQ(whole.curves->GetSize(), 3);
        EXPECT_EQ(whole.limitsOn, 1);
        EXPECT_EQ(whole.namedViews.GetCount(), 1u);
        ASSERT_EQ(whole.categories.GetCount(), 1);
        ASSERT_EQ(whole.categories.GetAt(0)->rules.size(), 1u);
        EXPECT_EQ(whole.categories.GetAt(0)->rules[0].layerName, "C*");
        EXPECT_EQ(whole.palette.GetPaletteColor(3), 0x123456u);
        EXPECT_GE(whole.lineweights.FindCode(33), 0);
        EXPECT_EQ(whole.createdBy, std::string(form.name) == "V0.01" ? GetProgramTitleText() : "maker");
    }
}

// Linux reports ru_maxrss in kilobytes, hence the factor 1024. The value is a peak and does not
// fall when memory is freed, so a difference of two readings shows growth beyond the earlier peak.
std::size_t PeakResidentBytes()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

// Files that are no drawing, though some begin like one, and things that are
// no files are refused with a message at once, without being read whole: by
// the full reader and by the partial ones.
TEST_F(DrawingFile, FilesThatAreNoDrawingAreRefusedQuickly)
{
    // The length 9 is given so that the terminating zero is included; the plain constructor would
    // stop before it.
    const std::string header("vk1V0.03", 9);
    // A fixed seed gives the same garbage in each run, so a failure can be repeated.
    std::mt19937 random(38);
    const auto garbage = [&](std::size_t n) {
        std::string out(n, '\0');
        for (char& c : out)
            c = static_cast<char>(random() & 0xFF);
        return out;
    };
    std::vector<uint8_t> garbageArchive;
    {
        // The archive itself is valid and its entry starts with a proper header. It gets through
        // unpacking and is refused while its blocks are read.
        const std::string inner = header + garbage(2000);
        ASSERT_TRUE(
            ZipCreateImage(reinterpret_cast<const uint8_t*>(inner.data()), inner.size(), "a.dat", garbageArchive));
    }
    // 1 GiB of zeros in some 1 MB, its size told in its headers or understated.
    const std::vector<uint8_t> bomb = ZipOfZeros(1024, 1u << 30), quietBomb = ZipOfZeros(1024, 1u << 20);
    // An empty result would turn these cases into tests of an empty file, which is refused too,
    // and nobody would notice.
    ASSERT_FALSE(bomb.empty());
    ASSERT_FALSE(quietBomb.empty());
    // 2 GiB, reached by extending a small file. The extension is a hole that reads as zeros and
    // takes hardly any disk space.
    constexpr uint64_t kSparseBytes = uint64_t{2} << 30;
    enum class Make { Bytes, Folder, Fifo, Sparse, Device };
    struct Case {
        const char* name;
        Make make;
        std::string bytes;  // the content, or the first bytes of a sparse file
        int message;
        // Refused before any block: the partial readers refuse it too. (They
        // read only the blocks they need, not the garbage after them.)
        bool refusedAtItsStart;
    };
    // The rows with false begin with a usable header, plain or inside an archive, so a partial
    // reader may be content with them. The others fail at opening, unpacking or at the first
    // bytes.
    const Case cases[] = {
        {"header and garbage", Make::Bytes, header + garbage(3000), IDS_UNKNOWN_FILE_FORMAT, false},
        {"header and zeros", Make::Bytes, header + std::string(4096, '\0'), IDS_UNKNOWN_FILE_FORMAT, false},
        {"header and ones", Make::Bytes, header + std::string(4096, '\xff'), IDS_UNKNOWN_FILE_FORMAT, false},
        {"extents and garbage", Make::Bytes, header + std::string(32, '\0') + garbage(500), IDS_UNKNOWN_FILE_FORMAT,
         false},
        {"archive signature and garbage", Make::Bytes, "PK\3\4" + garbage(3000), IDS_UNKNOWN_FILE_FORMAT, true},
        {"archive of garbage", Make::Bytes, std::string(garbageArchive.begin(), garbageArchive.end()),
         IDS_UNKNOWN_FILE_FORMAT, false},
        {"archive of 1 GiB", Make::Bytes, std::string(bomb.begin(), bomb.end()), IDS_UNKNOWN_FILE_FORMAT, true},
        {"archive of 1 GiB stating 1 MiB", Make::Bytes, std::string(quietBomb.begin(), quietBomb.end()),
         IDS_UNKNOWN_FILE_FORMAT, true},
        {"folder", Make::Folder, "", IDS_FILE_OPEN_FAILED, true},
        {"fifo", Make::Fifo, "", IDS_FILE_OPEN_FAILED, true},
        {"sparse 2 GB", Make::Sparse, "", IDS_UNKNOWN_FILE_FORMAT, true},
        {"sparse 2 GB archive", Make::Sparse, "PK\3\4", IDS_UNKNOWN_FILE_FORMAT, true},
        {"device", Make::Device, "", IDS_FILE_OPEN_FAILED, true},
    };
    AddLine(*d.curves, 0, 0, 1, 1);
    const std::vector<uint8_t> before = StreamOf(d);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbered names keep the cases apart; one name would clash, since a folder or a fifo
        // cannot simply be overwritten with bytes.
        fs::path p = TestHome() / ("refused" + std::to_string(++n) + ".vk1");
        switch (c.make) {
        case Make::Bytes: WriteBytes(p, c.bytes); break;
        case Make::Folder: ASSERT_TRUE(fs::create_directory(p)); break;
        // Opening a fifo for reading normally blocks until a writer comes, so a reader that did
        // not look at the kind of file first would hang here.
        case Make::Fifo: ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); break;
        case Make::Sparse:
            WriteBytes(p, c.bytes);
            ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(kSparseBytes)), 0);
            break;
        // Reading this device never reaches an end, so waiting for one would run out of memory.
        case Make::Device: p = "/dev/zero"; break;
        }
        // Taken just before the readers run. The limit of 100 MiB leaves room for ordinary
        // allocations, but is far below the 1 or 2 GiB that a file read or unpacked whole would
        // add.
        const std::size_t peakBefore = PeakResidentBytes();
        TestReporter().messages.clear();
        EXPECT_EQ(d.LoadFile(p.string()), 0);
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, c.message);
        // The drawing keeps the line it had, checked through its stream.
        EXPECT_EQ(StreamOf(d), before);

        if (c.refusedAtItsStart) {
            TestReporter().messages.clear();
            CRect2D box;
            // Unlike the two readers below, this one gives a message also when the file cannot be
            // opened, so exactly one is expected in each of these cases.
            EXPECT_FALSE(d.ReadFileExtents(p.string(), box));
            EXPECT_EQ(TestReporter().messages.size(), 1u);
            // The partial readers fail silently on what cannot be opened, aloud on
            // what is no drawing.
            const std::size_t said = c.message == IDS_FILE_OPEN_FAILED ? 0 : 1;
            CCadDrawing units, tables;
            TestReporter().messages.clear();
            EXPECT_FALSE(units.ReadUnitsFromFile(p.string()));
            EXPECT_EQ(TestReporter().messages.size(), said);
            TestReporter().messages.clear();
            EXPECT_FALSE(tables.ReadTablesFromFile(p.string()));
            EXPECT_EQ(TestReporter().messages.size(), said);
        }
        // Nothing was read whole: the 2 GB files would show here.
        EXPECT_LT(PeakResidentBytes() - peakBefore, std::size_t{100} << 20);
        if (c.make == Make::Bytes) {
            EXPECT_EQ(ReadBytes(p), c.bytes);
        }
    }
}

TEST_F(DrawingFile, RasterThatDoesNotLoadLeavesNoRaster)
{
    AddLine(*d.curves, 0, 0, 10, 10);
    d.rasterFile = "raster.tif";
    // The signature makes it look like an image, but decoding has to fail for lack of a directory.
    d.rasterBytes = {'I', 'I', 42, 0, 1, 2, 3};  // a TIFF signature and nothing more
    d.rasterFrame.right = 100;
    d.rasterFrame.top = 50;
    const fs::path p = TestHome() / "raster.vk1";
    ASSERT_TRUE(d.SaveFile(p.string(), false));
    CCadDrawing r;
    // A bad image does not make the drawing unreadable: the load succeeds with its entity, and the
    // raster alone is dropped.
    ASSERT_EQ(r.LoadFile(p.string()), 1);
    EXPECT_EQ(r.curves->GetSize(), 1);
    EXPECT_TRUE(r.rasterFile.empty());
    // With the file name cleared there is nothing to load, and the call says so with 0.
    EXPECT_EQ(r.LoadRaster(true), 0);
}

TEST_F(DrawingFile, CalibratedPixelSizeOverridesTheResolution)
{
    auto bitmap = CRgbaBitmap::Create(3, 2);
    ASSERT_TRUE(bitmap);
    const fs::path image = TestHome() / "calibrated.tif";
    // 254 pixels per inch are 25.4 / 254 = 0.1 mm per pixel, so 3 by 2 pixels would be 0.3 by 0.2
    // mm.
    const std::vector<uint8_t> tiff = EncodeTiff(*bitmap, 254.0);
    ASSERT_TRUE(WriteFileAtomic(image, tiff.data(), tiff.size()));
    d.rasterFile = image.string();
    const CRasterCalibration calibration;
    // The calibration is kept in a file, whose folder may not exist yet in a new test home.
    fs::create_directories(calibration.GetPath().parent_path());
    ASSERT_TRUE(calibration.SetPixelDimension(image.string(), 0.5));
    ASSERT_EQ(d.LoadRaster(true), 1);
    // The calibrated 0.5 mm per pixel wins over the 0.1 mm of the image: 3 * 0.5 = 1.5 and 2 * 0.5
    // = 1.0.
    EXPECT_NEAR(d.rasterFrame.right, 1.5, 1e-12);
    EXPECT_NEAR(d.rasterFrame.top, 1.0, 1e-12);
    // Another image keeps its own resolution; a nonsense size is ignored.
    EXPECT_EQ(calibration.GetPixelDimension("other.tif", 0.1), 0.1);
    // Zero would shrink the frame to nothing. It is stored but not used, so the width returns to 3
    // * 0.1 = 0.3.
    ASSERT_TRUE(calibration.SetPixelDimension(image.string(), 0.0));
    ASSERT_EQ(d.LoadRaster(true), 1);
    EXPECT_NEAR(d.rasterFrame.right, 0.3, 1e-12);
    // The calibration file would otherwise remain for later tests. The error code keeps a failed
    // removal from throwing.
    std::error_code ec;
    fs::remove(calibration.GetPath(), ec);
}

TEST_F(DrawingFile, RasterIsStoredAsATiffFile)
{
    auto bitmap = CRgbaBitmap::Create(3, 2);
    ASSERT_TRUE(bitmap);
    bitmap->Set(1, 1, RgbaPixel{255, 0, 0, 255});
    const fs::path image = TestHome() / "under.tif";
    const std::vector<uint8_t> tiff = EncodeTiff(*bitmap, 254.0);
    ASSERT_TRUE(WriteFileAtomic(image, tiff.data(), tiff.size()));
    d.rasterFile = image.string();
    ASSERT_EQ(d.LoadRaster(true), 1);
    EXPECT_NEAR(d.rasterFrame.right, 0.3, 1e-12);  // 3 pixels at a tenth of a millimetre
    EXPECT_NEAR(d.rasterFrame.top, 0.2, 1e-12);
    const fs::path p = TestHome() / "with-raster.vk1";
    ASSERT_TRUE(d.SaveFile(p.string(), false));
    CCadDrawing r;
    // The second drawing gets size and frame from the image inside the drawing file, as it never
    // called LoadRaster on the original.
    ASSERT_EQ(r.LoadFile(p.string()), 1);
    ASSERT_FALSE(r.rasterFile.empty());
    EXPECT_EQ(r.rasterWidth, 3);
    EXPECT_NEAR(r.rasterFrame.right, 0.3, 1e-12);
    const fs::path stored = TestHome() / "stored.tif";
    ASSERT_TRUE(WriteFileAtomic(stored, r.rasterBytes.data(), r.rasterBytes.size()));
    const fs::path info = TestHome() / "info.txt";
    // Lets the tiffinfo command judge the stored bytes, so that a mistake shared by our own
    // encoder and decoder would still show. Its warnings go into the same text, which is printed
    // when a check fails.
    ASSERT_EQ(std::system(("tiffinfo '" + stored.string() + "' > '" + info.string() + "' 2>&1").c_str()), 0);
    const std::string text = ReadBytes(info);
    EXPECT_NE(text.find("Image Width: 3 Image Length: 2"), std::string::npos) << text;
    // The resolution must survive the storing, because the frame is worked out from it when no
    // calibration exists.
    EXPECT_NE(text.find("Resolution: 254, 254 pixels/inch"), std::string::npos) << text;
}

// A 4 x 1 palette image (white, black, red, a blue-grey) loaded under d.
void LoadPaletteRaster(CCadDrawing& d, const fs::path& folder)
{
    const std::vector<uint32_t> palette = {0xffffff, 0x000000, 0xff0000, 0x102040};
    // Indexes 0 to 3 make each pixel show a different palette colour; the last argument 0 leaves
    // out the resolution.
    const std::vector<uint8_t> tiff = EncodePaletteTiff({0, 1, 2, 3}, 4, 1, palette, 0);
    const fs::path image = folder / "palette.tif";
    ASSERT_TRUE(WriteFileAtomic(image, tiff.data(), tiff.size()));
    d.rasterFile = image.string();
    ASSERT_EQ(d.LoadRaster(true), 1);
    // Four colours were given, but an 8-bit index can address 256, so the palette comes back
    // filled up and just its first four entries are compared.
    ASSERT_EQ(d.rasterPalette.size(), 256u);  // an 8-bit image
    ASSERT_TRUE(std::equal(palette.begin(), palette.end(), d.rasterPalette.begin()));
}

TEST_F(DrawingFile, TintOfAPaletteRaster)
{
    LoadPaletteRaster(d, TestHome());
    struct Case {
        uint32_t tint;
        uint8_t expected[4];  // red byte of each pixel; grey tints keep r = g = b
    };
    // Grey by luminance for 0: the integer mean of the three bytes.
    const Case cases[] = {
        {0x000000, {255, 0, 85, (0x10 + 0x20 + 0x40) / 3}},
        {0xffffff, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        // Applied twice to the same drawing. With tint 0 red becomes 255 / 3 = 85 and the last
        // colour (16 + 32 + 64) / 3 = 37; with white each pixel ends at 255.
        d.TintRaster(c.tint);
        ASSERT_TRUE(d.rasterBitmap);
        for (int x = 0; x < 4; ++x) {
            const RgbaPixel p = d.rasterBitmap->At(x, 0);
            EXPECT_EQ(p.r, c.expected[x]) << c.tint << " " << x;
            EXPECT_EQ(p.g, p.r);
            EXPECT_EQ(p.b, p.r);
        }
        // The palette and the source image keep their colours, and the tint goes into rasterBitmap
        // alone. That is what lets another tint start from the original instead of from the
        // previous result.
        EXPECT_EQ(d.rasterPalette[2], 0xff0000u);
        EXPECT_EQ(d.rasterPalette[3], 0x102040u);
        EXPECT_EQ(d.rasterImage->At(2, 0), (RgbaPixel{255, 0, 0, 255}));
    }
    // An image without palette is never tinted.
    CCadDrawing rgb;
    auto bitmap = CRgbaBitmap::Create(2, 1);
    bitmap->Set(0, 0, RgbaPixel{255, 0, 0, 255});
    // Resolution 0 means none, which gives the frame width of 2 mm for two pixels checked below.
    const std::vector<uint8_t> tiff = EncodeTiff(*bitmap, 0);
    const fs::path image = TestHome() / "rgb.tif";
    ASSERT_TRUE(WriteFileAtomic(image, tiff.data(), tiff.size()));
    rgb.rasterFile = image.string();
    ASSERT_EQ(rgb.LoadRaster(true), 1);
    rgb.TintRaster(0);
    // For an image without a palette the tint call leaves the shown pixels as they were, so red
    // stays red.
    EXPECT_EQ(rgb.rasterBitmap->At(0, 0), (RgbaPixel{255, 0, 0, 255}));
    EXPECT_NEAR(rgb.rasterFrame.right, 2.0, 1e-12);  // no resolution: a millimetre per pixel
}

TEST_F(DrawingFile, BilevelPaletteGetsTheLighterColourFirst)
{
    // The file lists black before white. Loading swaps the two entries and has to turn the indexes
    // round with them, or the picture would appear as its negative.
    const std::vector<uint8_t> tiff = EncodePaletteTiff({0, 1, 1}, 3, 1, {0x000000, 0xffffff}, 0);
    const fs::path image = TestHome() / "bilevel.tif";
    ASSERT_TRUE(WriteFileAtomic(image, tiff.data(), tiff.size()));
    d.rasterFile = image.string();
    ASSERT_EQ(d.LoadRaster(true), 1);
    EXPECT_EQ(d.rasterPalette, (std::vector<uint32_t>{0xffffff, 0x000000}));
    EXPECT_EQ(d.rasterBitmap->At(0, 0).r, 0);  // still black on screen
}

// A 1-bit bitmap file of one row: palette black then white, that many
// pixels per metre (0: no resolution), bit i of the row set for white.
std::vector<uint8_t> BilevelBmp(const std::vector<int>& row, int32_t pixelsPerMetre)
{
    std::vector<uint8_t> b;
    // Bitmap files are little-endian, so the low byte goes first whatever machine the test runs
    // on.
    const auto u16 = [&](uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    const auto u32 = [&](uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    // Rows are padded to whole 32-bit words: for 3 pixels (3 + 31) / 32 * 4 gives 4 bytes.
    const auto rowBytes = static_cast<uint32_t>((row.size() + 31) / 32 * 4);
    u16(0x4D42);
    // File header, info header, two palette entries of four bytes and the row: 14 + 40 + 8 + 4 =
    // 66 bytes for three pixels. The pixel data starts at 62, written two words further on.
    u32(14 + 40 + 8 + rowBytes);
    u32(0);
    u32(14 + 40 + 8);
    u32(40);
    u32(static_cast<uint32_t>(row.size()));
    u32(1);
    // One plane, then one bit per pixel, both 16-bit fields; the following 0 stands for no
    // compression.
    u16(1);
    u16(1);
    u32(0);
    u32(rowBytes);
    u32(static_cast<uint32_t>(pixelsPerMetre));
    u32(static_cast<uint32_t>(pixelsPerMetre));
    // Two palette colours in use; the 0 after it means that all of them are important.
    u32(2);
    u32(0);
    u32(0x000000);
    u32(0xffffff);
    std::vector<uint8_t> bits(rowBytes, 0);
    // The leftmost pixel is the highest bit of its byte, so the row 0, 1, 1 becomes 0x60.
    for (std::size_t x = 0; x < row.size(); ++x)
        if (row[x] != 0)
            bits[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

// An image of another kind than TIFF brings its resolution and palette: it is
// placed by them, tints like a TIFF palette image, and keeps its palette in
// the stored image when the drawing is read back.
TEST_F(DrawingFile, PaletteAndResolutionOfOtherImageKinds)
{
    struct Case {
        const char* name;
        int32_t pixelsPerMetre;
        double frameWidth;  // of 3 pixels
    };
    // 100000 pixels per metre make 0.01 mm per pixel, so three pixels are 0.03 mm wide.
    const Case cases[] = {
        {"100 pixels per millimetre", 100000, 0.03},
        {"no resolution: a millimetre per pixel", 0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCadDrawing drawing;
        const fs::path image = TestHome() / "bilevel.bmp";
        const std::vector<uint8_t> bmp = BilevelBmp({0, 1, 1}, c.pixelsPerMetre);
        ASSERT_TRUE(WriteFileAtomic(image, bmp.data(), bmp.size()));
        drawing.rasterFile = image.string();
        ASSERT_EQ(drawing.LoadRaster(true), 1);
        EXPECT_NEAR(drawing.rasterFrame.right, c.frameWidth, 1e-9);
        // The lighter colour comes first; black stays black on screen.
        EXPECT_EQ(drawing.rasterPalette, (std::vector<uint32_t>{0xffffff, 0x000000}));
        // The file's indexes 0, 1, 1 become 1, 0, 0, because the palette was reordered to put
        // white first.
        const std::span<const uint8_t> indexes = drawing.RasterIndexes();
        EXPECT_EQ(std::vector<uint8_t>(indexes.begin(), indexes.end()), (std::vector<uint8_t>{1, 0, 0}));
        drawing.TintRaster(0x8080ff);
        ASSERT_TRUE(drawing.rasterBitmap);
        const RgbaPixel dark = drawing.rasterBitmap->At(0, 0);
        EXPECT_NE(dark, (RgbaPixel{0, 0, 0, 255}));  // tinted
        // The untinted image still holds black, so a further tint starts from the true colours.
        EXPECT_EQ(drawing.rasterImage->At(0, 0), (RgbaPixel{0, 0, 0, 255}));

        const fs::path p = TestHome() / "bmp-raster.vk1";
        ASSERT_TRUE(drawing.SaveFile(p.string(), false));
        // The drawing was tinted before this save. Two palette entries in the stored image show
        // that the indexed original was stored and not the tinted picture.
        EXPECT_EQ(ReadTiffPalette(drawing.rasterBytes).size(), 2u);
        // Pixels per metre times 0.0254 are pixels per inch: 100000 gives 2540, and 0 stays 0 for
        // no resolution.
        EXPECT_NEAR(ReadTiffDpi(drawing.rasterBytes), c.pixelsPerMetre * 0.0254, 1e-6);
        CCadDrawing read;
        ASSERT_EQ(read.LoadFile(p.string()), 1);
        ASSERT_FALSE(read.rasterFile.empty());
        EXPECT_NEAR(read.rasterFrame.right, c.frameWidth, 1e-9);
        EXPECT_EQ(read.rasterPalette, drawing.rasterPalette);
        // The same tint on the drawing read back must give the same pixel, which needs both the
        // palette and its order to have survived.
        read.TintRaster(0x8080ff);
        ASSERT_TRUE(read.rasterBitmap);
        EXPECT_EQ(read.rasterBitmap->At(0, 0), dark);
    }
}

TEST_F(DrawingFile, LargeRasterRectanglesAreDrawnInTiles)
{
    LoadPaletteRaster(d, TestHome());
    CRecordingDevice device;
    // The target is 40000 - 34500 = 5500 units wide and reaches far to the right.
    d.DrawRaster(device, DeviceRect{34500, 0, 40000, 800}, 0);
    int blits = 0;
    for (const std::string& call : device.Calls())
        blits += call.rfind("StretchBlt", 0) == 0 ? 1 : 0;
    EXPECT_EQ(blits, 5);
    // The split can be asked for without drawing. A fifth of 5500 is 1100, and one of the 4 image
    // pixels covers 5500 / 4 = 1375, so each tile is 2475 wide and overlaps its neighbour.
    const auto tiles = CCadDrawing::ComputeRasterTiles(4, 1, DeviceRect{34500, 0, 40000, 800});
    ASSERT_EQ(tiles.size(), 5u);
    // Each tile is a fifth of the width plus one pixel's width.
    for (const auto& t : tiles)
        EXPECT_EQ(t.target.Width(), 1100 + 5500 / 4);
    CRecordingDevice small;
    // Just as wide, 31999 - 26499 = 5500, but ending at 31999: a single blit. The position of the
    // rectangle therefore counts, not its width alone. A new recorder starts the count afresh.
    d.DrawRaster(small, DeviceRect{26499, 0, 31999, 800}, 0);
    blits = 0;
    for (const std::string& call : small.Calls())
        blits += call.rfind("StretchBlt", 0) == 0 ? 1 : 0;
    EXPECT_EQ(blits, 1);
}

// --- backups ----------------------------------------------------------------------------------

TEST_F(DrawingFile, BackupNames)
{
    struct Case {
        const char* path;
        const char* backup;
    };
    // The extension behind the last dot of the file name is replaced. Dots in folder names do not
    // count, so the second row has no extension and, like the last, gets an empty path.
    const Case cases[] = {
        {"/a/b/drawing.vk1", "/a/b/drawing.bck1"},
        {"/a.b/c.d/drawing", ""},
        {"/a.b/c.d/drawing.x.vk1", "/a.b/c.d/drawing.x.bck1"},
        {"drawing", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCadDrawing::GetBackupPath(c.path), c.backup) << c.path;
}

TEST_F(DrawingFile, BackupWritesAndClearsOnlyWhatItHolds)
{
    const fs::path p = TestHome() / "work.vk1";
    // The path is set without a save, since a backup needs to know just where the drawing belongs.
    d.filePath = p.string();
    d.SaveBackup();  // nothing changed: no file
    EXPECT_FALSE(fs::exists(TestHome() / "work.bck1"));
    AddLine(*d.curves, 0, 0, 3, 3);
    d.PushUndo();
    d.SaveBackup();
    ASSERT_TRUE(fs::exists(TestHome() / "work.bck1"));
    // The two counters are separate. A backup clears its own, but the drawing file is still out of
    // date, so the count of unsaved changes has to stay.
    EXPECT_EQ(d.changesSinceBackup, 0);
    EXPECT_GT(d.changesSinceSave, 0);
    CCadDrawing r;
    ASSERT_EQ(r.LoadFile((TestHome() / "work.bck1").string()), 1);
    EXPECT_EQ(r.curves->GetSize(), 1);
}

// The backup is written under its ".bck1.temp" name: a stale one left by an
// interrupted backup is overwritten and goes with the rename; while another
// program holds it, this backup waits for the next tick.
TEST_F(DrawingFile, BackupGoesThroughItsTempName)
{
    const fs::path p = TestHome() / "temp.vk1";
    const fs::path temp = TestHome() / "temp.bck1.temp";
    d.filePath = p.string();
    AddLine(*d.curves, 0, 0, 3, 3);
    d.PushUndo();

    // A flock lock belongs to the open file, not to the process, so this second descriptor can
    // play the other program within one process.
    const int held = ::open(temp.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::write(held, "other", 5), 5);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const int before = d.changesSinceBackup;
    d.SaveBackup();
    EXPECT_FALSE(fs::exists(TestHome() / "temp.bck1"));
    // The held file still has the other program's content: the backup must take the lock before it
    // truncates or writes.
    EXPECT_EQ(ReadBytes(temp), "other");
    // The count is kept, so the postponed backup is still due. Closing the descriptor below
    // releases the lock.
    EXPECT_EQ(d.changesSinceBackup, before);
    ::close(held);

    d.SaveBackup();  // the stale file is taken over
    EXPECT_FALSE(fs::exists(temp));
    CCadDrawing r;
    ASSERT_EQ(r.LoadFile((TestHome() / "temp.bck1").string()), 1);
    EXPECT_EQ(r.curves->GetSize(), 1);
    EXPECT_EQ(d.changesSinceBackup, 0);
}

TEST_F(DrawingFile, FailedBackupKeepsTheOldOne)
{
    const fs::path p = TestHome() / "keep.vk1";
    d.filePath = p.string();
    const fs::path backup = TestHome() / "keep.bck1";
    // An older backup that has to survive: a failed attempt may cost the new copy but not the one
    // already there.
    WriteBytes(backup, "previous backup");
    ::chmod(backup.c_str(), 0444);
    AddLine(*d.curves, 0, 0, 3, 3);
    d.PushUndo();
    const int before = d.changesSinceBackup;
    d.SaveBackup();
    EXPECT_EQ(ReadBytes(backup), "previous backup");
    EXPECT_EQ(d.changesSinceBackup, before);
    // The running flag must be cleared on the way out after a failure too, or it would go on
    // claiming that a backup is under way.
    EXPECT_FALSE(d.backupRunning);
    // The failed attempt has to clean up its temporary file as well.
    for (const auto& e : fs::directory_iterator(TestHome()))
        EXPECT_EQ(e.path().string().find(".temp"), std::string::npos) << e.path();
}

// A drawing whose name fills the folder's limit still gets a backup: beside
// it, beginning as it does, ending in ".bck1", one of its own for each of two
// names that differ only at their end; the crash-recovery open reads it.
TEST_F(DrawingFile, LongestNamesGetBackupsOfTheirOwn)
{
    const std::size_t limit = MaxFileNameBytes(TestHome());
    // The name parts below subtract up to 40 from the limit, which is unsigned and would wrap
    // round if it were smaller.
    ASSERT_GT(limit, 40u);
    struct Case {
        std::string name;
        int lines;
    };
    // A cut never splits a character: two-byte letters run up to the limit,
    // the cut falls inside one of them.
    const std::string stem(limit - 40, 'a');
    std::string wide;
    // 18 letters of two bytes are 36 bytes; with the stem of limit - 40 and ".vk1" the name is
    // exactly as long as the limit.
    for (int i = 0; i < 18; ++i)
        wide += "\xC3\xA9";
    // ".bck1" is one byte longer than ".vk1", so a name at the limit cannot simply change its
    // extension. The first two differ in the last character of the stem, just where a cut would
    // take it away.
    const Case cases[] = {
        {std::string(limit - 5, 'd') + "1.vk1", 1},
        {std::string(limit - 5, 'd') + "2.vk1", 2},
        {stem + wide + ".vk1", 3},
        {std::string(limit - 6, 'e') + ".vk1", 4},  // its backup just fits: no cut
    };
    std::vector<std::string> backups;
    for (const Case& c : cases) {
        ASSERT_LE(c.name.size(), limit);
        CCadDrawing drawing;
        UseClock(drawing, kClockA);
        drawing.Attach("", nullptr);
        // The number of lines marks which drawing a backup came from, so a backup overwritten by
        // another drawing is found when it is read.
        for (int i = 0; i < c.lines; ++i)
            AddLine(*drawing.curves, 0, i, 3, i);
        drawing.PushUndo();
        const fs::path path = TestHome() / c.name;
        // This save also makes the path the drawing's own, which SaveBackup needs to derive the
        // name.
        ASSERT_TRUE(drawing.SaveFileAndTakePath(path.string(), false));
        drawing.SaveBackup();
        EXPECT_EQ(drawing.changesSinceBackup, 0) << c.lines;
        const fs::path backup = CCadDrawing::GetBackupPath(path.string());
        ASSERT_FALSE(backup.empty());
        const std::string name = backup.filename().string();
        EXPECT_EQ(backup.parent_path(), path.parent_path());
        EXPECT_LE(name.size(), limit);
        EXPECT_EQ(backup.extension(), ".bck1");
        EXPECT_EQ(name.substr(0, 20), c.name.substr(0, 20));
        // The letter used is the byte C3 followed by A9. Equal counts of both mean that none was
        // cut in two.
        EXPECT_EQ(std::count(name.begin(), name.end(), '\xC3'), std::count(name.begin(), name.end(), '\xA9'));
        CCadDrawing r;
        ASSERT_EQ(r.LoadFile(backup.string()), 1) << c.lines;
        EXPECT_EQ(r.curves->GetSize(), c.lines);
        backups.push_back(name);
    }
    // These names agree in their first limit - 5 bytes, so cutting alone would give both the same
    // backup.
    EXPECT_NE(backups[0], backups[1]);
    EXPECT_EQ(backups[3], std::string(limit - 6, 'e') + ".bck1");
    // The same name gives the same backup name every time.
    EXPECT_EQ(CCadDrawing::GetBackupPath((TestHome() / cases[0].name).string()), (TestHome() / backups[0]).string());
}

// A save killed half-way leaves its temporary beside the drawing; the next
// save of the drawing removes it, but not the one a save still running holds.
TEST_F(DrawingFile, NextSaveRemovesWhatAKilledSaveLeft)
{
    const fs::path path = TestHome() / "killed.vk1";
    AddLine(*d.curves, 0, 0, 3, 3);
    ASSERT_TRUE(d.SaveFile(path.string(), false));
    // Each child opens a save of the drawing and writes part of it; the first
    // is killed there, the second waits to be killed.
    int ready[2];
    // The pipe tells the parent when a child has its temporary file on disk; without it the kill
    // could come too early.
    ASSERT_EQ(::pipe(ready), 0);
    pid_t children[2] = {};
    // Whatever fails, no child outlives the test.
    struct Reaper {
        pid_t* children;
        ~Reaper()
        {
            // A child already waited for is set to 0 and skipped here. The test for a positive
            // number matters, as kill with pid 0 would signal the whole process group, the test
            // included.
            for (int i = 0; i < 2; ++i)
                if (children[i] > 0 && ::kill(children[i], SIGKILL) == 0)
                    ::waitpid(children[i], nullptr, 0);
        }
    } reaper{children};
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Opened after the fork, so the file and its lock belong to the child and end with it.
            AtomicFileWriter out;
            if (!out.Open(path))
                _exit(1);
            // More than the writer's buffer: bytes on disk, as a long save has.
            const std::vector<uint8_t> half(100000, 0x55);
            out.Write(half.data(), half.size());
            const char one = 1;
            // Sent after the write, so the byte means that there is a partly written temporary
            // file.
            [[maybe_unused]] const ssize_t n = ::write(ready[1], &one, 1);
            // The child must not return, since it would carry on with the test as a second copy of
            // the program.
            for (;;)
                ::pause();
        }
        char got = 0;
        // Waits here before the next fork, so both children hold their files at the same time and
        // neither finds the other's abandoned.
        ASSERT_EQ(::read(ready[0], &got, 1), 1);
    }
    ::kill(children[0], SIGKILL);
    // Once the child has been waited for, its descriptors are closed and its lock is gone, which
    // is what makes its file a leftover.
    ASSERT_EQ(::waitpid(children[0], nullptr, 0), children[0]);
    children[0] = 0;
    // Temporaries are found by their name: a dot, the name of the drawing and another dot in front
    // of the rest.
    auto temporaries = [&] {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(TestHome()))
            if (e.path().filename().string().rfind(".killed.vk1.", 0) == 0)
                found.push_back(e.path());
        return found;
    };
    // Before the save both files are there, the abandoned one and the one in use; otherwise the
    // check for one left would prove little.
    ASSERT_EQ(temporaries().size(), 2u);

    AddLine(*d.curves, 0, 0, 5, 5);
    ASSERT_TRUE(d.SaveFile(path.string(), false));
    const std::vector<fs::path> left = temporaries();
    ASSERT_EQ(left.size(), 1u);
    // The one left is the running save's: its lock is held.
    const int fd = ::open(left[0].c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The lock cannot be had, so the surviving file is that of the living child and not the
    // abandoned one.
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);

    ::kill(children[1], SIGKILL);
    ASSERT_EQ(::waitpid(children[1], nullptr, 0), children[1]);
    children[1] = 0;
    ::close(ready[0]);
    ::close(ready[1]);
    // Now the second child is dead too, and the next save clears its file away.
    ASSERT_TRUE(d.SaveFile(path.string(), false));
    EXPECT_TRUE(temporaries().empty());
    CCadDrawing r;
    ASSERT_EQ(r.LoadFile(path.string()), 1);
    // One line from the start and one added before the second save: the half-written data of the
    // children never became the drawing.
    EXPECT_EQ(r.curves->GetSize(), 2);
}

TEST_F(DrawingFile, NameWithoutDotGetsNoBackup)
{
    d.filePath = (TestHome() / "nodot").string();
    AddLine(*d.curves, 0, 0, 3, 3);
    d.PushUndo();
    // Set to 0 so that a new stamp is visible. Although no backup name can be made, the attempt is
    // recorded with the clock's time and no file appears.
    d.lastBackupTime = 0;
    d.SaveBackup();
    EXPECT_EQ(d.lastBackupTime, kClockA);
    for (const auto& e : fs::directory_iterator(TestHome()))
        EXPECT_NE(e.path().extension(), ".bck1");
}

// --- side files -------------------------------------------------------------------------------

TEST_F(DrawingFile, ClipboardAndSelectionSets)
{
    AddLine(*d.curves, 0, 0, 3, 3)->SetSelected(true, 0);
    AddLine(*d.curves, 5, 0, 8, 3);
    // Characters that separate folders or drives become dashes, so a name typed by the user stays
    // one file name inside the temp folder.
    EXPECT_EQ(d.GetClipboardFilePath("a/b:c", true), (TestHome() / "Temp" / "a-b-c.cpy").string());
    ASSERT_TRUE(d.WriteClipboardFile("a/b:c", 2.5, -1));
    CQVKCurves target;
    CPoint2D base;
    ASSERT_TRUE(d.ReadClipboardFile("a/b:c", base, &target));
    // Two lines exist, but one was selected, and the clipboard takes the selection alone. The base
    // point 2.5, -1 travels with it.
    EXPECT_EQ(target.GetSize(), 1);
    EXPECT_EQ(base.x, 2.5);
    std::vector<std::string> names;
    EXPECT_EQ(d.ListClipboardFiles(names), 1);
    // The listing gives the names as stored, after the replacement and without the extension.
    EXPECT_EQ(names[0], "a-b-c");
    EXPECT_FALSE(d.ReadClipboardFile("missing", base, &target));

    // The first line is still selected from above, so this set holds both.
    d.curves->GetAt(1)->SetSelected(true, 0);
    ASSERT_TRUE(d.SaveSelectionSet("two"));
    // Clears the selection so that the second set holds one line and nothing left from the first.
    d.curves->SelectAll(false, 0);
    d.curves->GetAt(1)->SetSelected(true, 0);
    ASSERT_TRUE(d.SaveSelectionSet("one"));
    d.curves->SelectAll(false, 0);
    ASSERT_TRUE(d.RestoreSelectionSet("one"));
    EXPECT_TRUE(d.curves->GetAt(1)->IsSelectedWithGrips());
    ASSERT_TRUE(d.RestoreSelectionSet("two"));
    // Restoring replaces the selection by the stored set: both lines are selected, the first of
    // them without grips.
    EXPECT_EQ(d.curves->CountSelected(), 2);
    EXPECT_FALSE(d.curves->GetAt(0)->IsSelectedWithGrips());
    EXPECT_EQ(d.ListSelectionSets(names), 2);
    d.curves->RemoveAllCurves();
    // Curves that no longer exist are passed over, and the call still succeeds on an empty
    // drawing.
    EXPECT_TRUE(d.RestoreSelectionSet("two"));
}

TEST_F(DrawingFile, ExchangeFileCountsWhenItsFirstWordIsItsPathLength)
{
    const fs::path p = TestHome() / "CVKV3";
    const std::string s = p.string();
    const int32_t length = static_cast<int32_t>(s.size());
    // Writes the length as the four raw bytes of an int32. It serves as a mark that the file was
    // written for this very path; a copy under a path of other length would not match.
    WriteBytes(p, std::string(reinterpret_cast<const char*>(&length), 4));
    EXPECT_TRUE(CCadDrawing::IsExchangeFileValid(s));
    WriteBytes(p, std::string(4, '\0'));
    EXPECT_FALSE(CCadDrawing::IsExchangeFileValid(s));
    EXPECT_FALSE(CCadDrawing::IsExchangeFileValid((TestHome() / "none").string()));
}

TEST_F(DrawingFile, SymbolFromSelectionLeavesTheDrawingAlone)
{
    CCurve* line = AddLine(*d.curves, 10, 10, 20, 10);
    // A value that the symbol stores differently, as -3, so the test can see whether the
    // conversion touched the drawing's own line.
    line->linePattern = 2;
    line->SetSelected(true, 0);
    const fs::path folder = TestHome() / "Symbols";
    fs::create_directories(folder);
    // The point 10, 10 becomes the origin of the symbol, so the line's start at x = 10 is stored
    // as 0.
    ASSERT_TRUE(d.CreateSymbolFromSelection(10, 10, "dash", folder));
    EXPECT_EQ(line->linePattern, 2);
    double x = 0, y = 0;
    line->GetEndPointXY(0, x, y);
    // The shift was applied to a copy: the line in the drawing still starts at 10.
    EXPECT_EQ(x, 10.0);
    CSymbol s;
    ASSERT_TRUE(s.LoadFile(folder / "dash.vks"));
    ASSERT_EQ(s.curves.GetSize(), 1);
    s.curves.GetAt(0)->GetEndPointXY(0, x, y);
    EXPECT_NEAR(x, 0.0, 1e-12);
    EXPECT_EQ(s.curves.GetAt(0)->linePattern, -3);
}

// --- the list of open drawings ----------------------------------------------------------------

TEST_F(DrawingFile, ListFileNamingADrawingTwiceGivesOneEntry)
{
    CCadDrawingList list;
    ASSERT_EQ(list.AddFile("/x/One.vk1"), 0);
    // Names are compared without regard to case, and a file already listed gives -1 instead of an
    // index.
    EXPECT_EQ(list.AddFile("/x/one.VK1"), -1);
    // AddNew makes an entry without that check, which is how the duplicate gets into the saved
    // list.
    list.AddNew()->filePath = "/x/ONE.vk1";  // a second entry of the same file
    list.AddFile("/x/two.vk1");
    CCadDrawing current;
    current.filePath = "/x/current.vk1";
    const fs::path p = TestHome() / "files.mfl";
    ASSERT_TRUE(list.SaveListFile(p.string(), &current));
    CCadDrawingList read;
    // Reading has to drop the duplicate and leave out the current drawing, whose path is passed
    // in; two entries remain, in their first order.
    ASSERT_TRUE(read.LoadListFile(p.string(), "/x/current.vk1", true));
    ASSERT_EQ(read.GetSize(), 2);
    EXPECT_EQ(read.GetAt(0)->filePath, "/x/One.vk1");
    EXPECT_EQ(read.GetAt(1)->filePath, "/x/two.vk1");
}

TEST_F(DrawingFile, ListReadingStopsAtARefusedRecord)
{
    CCadDrawingList list;
    list.AddFile("/x/a.vk1");
    list.AddFile("/x/b.vk1");
    CMioMemFile f;
    list.WriteList(f, nullptr);
    std::vector<uint8_t> b(f.Data(), f.Data() + f.GetLength());
    // The second record's version: after the list version, count and the first record.
    CMioMemFile first;
    // Writing the first record on its own gives its length, which depends on the path in it.
    list.GetAt(0)->WriteLinkRecord(first);
    const std::size_t second = 9 + 4 + first.GetLength() + 4;
    b[second + 4] = '9';  // "v9.00"
    CCadDrawingList read;
    // An entry present before reading shows that the records are added to the list, as the size of
    // 2 below confirms: this one and the first record.
    read.AddFile("/x/kept.vk1");
    CMioMemFile in(b, 0);
    // A refused record ends the reading but is no failure of the call; what came before it is
    // kept.
    EXPECT_TRUE(read.ReadList(in, "", false));
    ASSERT_EQ(read.GetSize(), 2);
    EXPECT_EQ(read.GetAt(1)->filePath, "/x/a.vk1");
    // A count beyond the bytes there reads what is there.
    std::vector<uint8_t> big(f.Data(), f.Data() + f.GetLength());
    // The count follows the nine bytes of the list version. Its low byte raised from 2 to 255
    // promises far more records than there are, and the reader has to stop at the end of the
    // bytes.
    big[9] = 0xff;
    CMioMemFile in2(big, 0);
    CCadDrawingList read2;
    EXPECT_TRUE(read2.ReadList(in2, "", true));
    EXPECT_EQ(read2.GetSize(), 2);
}

TEST_F(DrawingFile, RemoveOtherUnitsReportsHowMany)
{
    CCadDrawingList list;
    for (double factor : {1.0, 25.4, 1.0}) {
        CCadDrawing* e = list.AddNew();
        // The unit factor is kept in the curve collection, so each entry needs one before a factor
        // can be set.
        e->curves = std::make_unique<CQVKCurves>();
        e->curves->unitFactor = factor;
    }
    TestReporter().messages.clear();
    // False tells that something was removed, here the one entry with 25.4. The second call at the
    // end finds nothing more to remove and returns true.
    EXPECT_FALSE(list.RemoveOtherUnits(1.0));
    EXPECT_EQ(list.GetSize(), 2);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text, "Not inserted 1 file(s) cause different unit");
    EXPECT_TRUE(list.RemoveOtherUnits(1.0));
}

TEST_F(DrawingFile, ListedDrawingsDrawInTheirOwnColoursAndOnlyWhereSeen)
{
    // Three drawings with a line each; the second is hidden, the third lies far away.
    CCadDrawingList list;
    const double places[] = {0.0, 20.0, 1000.0};
    for (double x : places) {
        CCadDrawing* e = list.AddNew();
        e->Attach("", nullptr);
        AddLine(*e->curves, x, 0, x + 10, 0);
    }
    list.GetAt(1)->shown = 0;
    list.colourPerDrawing = 1;

    CRecordingDevice device;
    CViewMapping mapping;
    CColorPalette palette;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    dc.palette = &palette;
    // Left, top, right, bottom, with the top above the bottom as y grows upwards. The lines reach
    // to x = 1010, so all three lie inside.
    const CRect2D visible(-100, 100, 2000, -100);
    dc.visibleBox = &visible;
    // Set to true so that the check after drawing can tell whether DrawAll put it back.
    dc.printLayouts = true;
    // Lists the pens that lines were really drawn with. A pen that is set and not used does not
    // count, and several lines in a row with the same pen count once.
    const auto colourOfLines = [&] {
        std::vector<std::string> pens;
        std::string pen;
        for (const std::string& c : device.Calls()) {
            if (c.rfind("SetPen", 0) == 0)
                pen = c;
            else if (c.rfind("LineTo", 0) == 0 && (pens.empty() || pens.back() != pen))
                pens.push_back(pen);
        }
        return pens;
    };
    list.DrawAll(dc);
    const std::vector<std::string> pens = colourOfLines();
    // Three drawings are in view, but the hidden one draws no line, which leaves two pens.
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_NE(pens[0], pens[1]);  // drawings 0 and 2: palette colours 1 and 3
    // DrawAll changes the context for each drawing and must restore override, layout flag and
    // palette, because the caller goes on drawing with the same context.
    EXPECT_EQ(dc.colorOverride, -1);
    EXPECT_TRUE(dc.printLayouts);
    EXPECT_EQ(dc.palette, &palette);

    // Outside the visible box a drawing draws nothing at all.
    const CRect2D near(-100, 100, 100, -100);
    dc.visibleBox = &near;
    device.Clear();
    list.DrawAll(dc);
    EXPECT_EQ(colourOfLines().size(), 1u);
}

TEST_F(DrawingFile, ListedDrawingsLoadWithTheirLayerStates)
{
    AddLine(*d.curves, 0, 0, 10, 10);
    const fs::path p = TestHome() / "listed.vk1";
    ASSERT_TRUE(d.SaveFile(p.string(), false));
    CCadDrawingList list;
    list.AddFile(p.string());
    list.AddFile((TestHome() / "gone.vk1").string());
    CRect2D box;
    list.GetExtents(box);  // the missing one is asked about (answer no) and dropped
    EXPECT_EQ(list.GetSize(), 1);
    // The box comes from the file that exists, whose line ends at x = 10.
    EXPECT_NEAR(box.right, 10.0, 1e-12);
    // Asking for the extents does not keep the entities in the list; they are loaded by LoadAll
    // further down.
    EXPECT_EQ(list.GetAt(0)->GetCurves(), nullptr);
    CLayer off("0");
    off.on = 0;
    // Replaces the remembered states by one layer "0" that is off. The file was saved without
    // switching it off, so the off state checked below has to come from here.
    list.GetAt(0)->layerStates->RemoveAll();
    list.GetAt(0)->layerStates->AddLayer(off, false);
    EXPECT_TRUE(list.LoadAll(false));
    EXPECT_EQ(list.GetAt(0)->curves->GetLayerTable()->FindLayer("0")->on, 0);
}

TEST_F(DrawingFile, LocatingAReferencedFile)
{
    const fs::path p = TestHome() / "here.vk1";
    WriteBytes(p, "x");
    std::string path = p.string();
    // Neither 0 nor 1, so the check shows that the call has written the value.
    int browsed = -1;
    EXPECT_TRUE(CCurve::LocateReferencedFile(path, browsed));
    EXPECT_EQ(browsed, 0);
    EXPECT_TRUE(TestReporter().messages.empty());

    std::string missing = (TestHome() / "missing.vk1").string();
    const std::string asked = missing;
    // Nobody agreed to browse, so the call fails and the path must stay exactly as it was asked
    // for.
    EXPECT_FALSE(CCurve::LocateReferencedFile(missing, browsed));
    EXPECT_EQ(missing, asked);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text, "Referenced file\n\n" + asked + "\n\nnot found.\nBrowse it?");

    // Now the question is answered with yes and a file is chosen: the path is replaced by that
    // file, and the flag tells the caller that it came from browsing.
    TestReporter().answer = true;
    TestReporter().chosenFile = p.string();
    EXPECT_TRUE(CCurve::LocateReferencedFile(missing, browsed));
    EXPECT_EQ(browsed, 1);
    EXPECT_EQ(missing, p.string());
}

}  // namespace

// --- the program-wide length tolerance ------------------------------------------------------

// Opening a drawing makes its precision the length tolerance, never below the
// floor; a file that does not open, and a drawing of the list that is only
// loaded, leave it as it was.
TEST_F(DrawingFile, OpeningADrawingSetsTheLengthToleranceFromItsPrecision)
{
    // The tolerance is one value for the whole program. It is kept here and put back at the end,
    // since tests run later would otherwise work with 0.5.
    const double saved = LengthTolerance;
    struct Case {
        const char* name;
        double precision;
        double expected;
    } cases[] = {
        {"a precision of its own", 0.001, 0.001},
        {"a precision below the floor", 1e-9, geometry_tol::kMinLength},
        {"no precision", 0.0, geometry_tol::kMinLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddLine(*d.curves, 0, 0, 1, 1);
        d.precision.m_precision = c.precision;
        const fs::path p = TestHome() / "precision.vk1";
        ASSERT_TRUE(d.SaveFile(p.string(), false));
        // None of the expected values, so both a change and the lack of one can be seen.
        LengthTolerance = 0.5;
        CCadDrawing r;
        r.Attach("", nullptr);
        ASSERT_EQ(r.LoadFile(p.string()), 1);
        // The floor applies to the tolerance alone: the drawing keeps the precision as stored,
        // even 0, and would save it unchanged.
        EXPECT_DOUBLE_EQ(r.precision.m_precision, c.precision);
        EXPECT_EQ(LengthTolerance, c.expected);

        // Set back to the marker value: a drawing loaded as part of a list is not the one being
        // edited and must not impose its precision, nor may a file that fails to open.
        LengthTolerance = 0.5;
        CCadDrawing listed;
        listed.filePath = p.string();
        ASSERT_EQ(listed.LoadIfNeeded(true), 1);
        EXPECT_EQ(LengthTolerance, 0.5);
        EXPECT_EQ(r.LoadFile((TestHome() / "missing.vk1").string()), 0);
        EXPECT_EQ(LengthTolerance, 0.5);
    }
    LengthTolerance = saved;
}

// Ellipses, elliptical arcs and splines read from a file keep their values
// alone until their path is asked for: extents and saves do without it, the
// path made later is the one the maker makes, and copies and moves see it.
TEST_F(DrawingFile, OpenedCurvesMakeTheirPathsWhenFirstUsed)
{
    // The first five curves are of the kinds whose path waits until it is needed, and the loops
    // below run over just these indexes.
    d.curves->AddNewCurve(nullptr)->MakeEllipse(10, 20, 4, 2, 0.3);
    d.curves->AddNewCurve(nullptr)->MakeEllipticalArc(-5, 3, 6, 1.5, 1.0, 0.2, 4.0, true, true);
    CPointList through;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {2.0, 3.0}, {4.0, -1.0}, {6.0, 2.0}})
        through.AddPoint(x, y);
    // Each spline maker gets its own copy of the points, made before the first one runs, so that
    // whatever one does to its list cannot reach the others.
    CPointList closed(through), tangents(through);
    ASSERT_TRUE(d.curves->AddNewCurve(nullptr)->MakeSplineThroughPoints(&through));
    ASSERT_TRUE(d.curves->AddNewCurve(nullptr)->MakeClosedSpline(&closed));
    ASSERT_TRUE(d.curves->AddNewCurve(nullptr)->MakeSplineWithTangents(&tangents, 1, 0, 0, -1));
    // The sixth curve is the counterexample: a line has its path at once, so PathWaits must be
    // false for it after reading.
    AddLine(*d.curves, 0, 0, 1, 1);
    const fs::path p = TestHome() / "curves.vk1";
    ASSERT_TRUE(d.SaveFile(p.string(), false));

    CCadDrawing r;
    ASSERT_EQ(r.ReadFile(p.string(), false), 1);
    ASSERT_EQ(r.curves->GetSize(), d.curves->GetSize());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(r.curves->GetAt(i)->PathWaits()) << i;
    EXPECT_FALSE(r.curves->GetAt(5)->PathWaits());

    // Extents from the values, and a save of the same bytes, make no path.
    const CRect2D made = d.curves->GetExtents(false), read = r.curves->GetExtents(false);
    EXPECT_NEAR(read.left, made.left, 1e-9);
    EXPECT_NEAR(read.right, made.right, 1e-9);
    EXPECT_NEAR(read.top, made.top, 1e-9);
    EXPECT_NEAR(read.bottom, made.bottom, 1e-9);
    CMioMemFile original, again;
    original.m_nFileForm = again.m_nFileForm = 1;
    ASSERT_TRUE(d.curves->WriteToMemFile(original, false, false));
    ASSERT_TRUE(r.curves->WriteToMemFile(again, false, false));
    ASSERT_EQ(again.GetLength(), original.GetLength());
    EXPECT_EQ(std::memcmp(again.Data(), original.Data(), original.GetLength()), 0);
    ASSERT_TRUE(r.SaveFile((TestHome() / "curves2.vk1").string(), false));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(r.curves->GetAt(i)->PathWaits()) << i;

    // A copy waits as well; the path each makes is the maker's.
    CCurve copy(-1);
    // A copy taken while the source still waits, used below to show that it can make its path by
    // itself.
    copy.Copy(*r.curves->GetAt(4));
    EXPECT_TRUE(copy.PathWaits());
    for (int i = 0; i < 5; ++i) {
        CCurve& c = *r.curves->GetAt(i);
        const PathObj* mine = c.GetPath(1);
        const PathObj* theirs = d.curves->GetAt(i)->GetPath(1);
        // Asking for the path makes it, and from then on the curve no longer waits.
        ASSERT_NE(mine, nullptr) << i;
        EXPECT_FALSE(c.PathWaits());
        EXPECT_EQ(mine->kind, theirs->kind) << i;
        // Exact comparison on purpose: the path made late comes from the same values by the same
        // steps, so not even the last digit may differ.
        EXPECT_EQ(mine->box.xmin, theirs->box.xmin) << i;
        EXPECT_EQ(mine->box.ymax, theirs->box.ymax) << i;
        PathPoint a{}, b{};
        // The box could agree for a path running the wrong way or ending early, so the end points
        // are compared too.
        ASSERT_TRUE(path_point_at_param(mine, mine->end, &a));
        ASSERT_TRUE(path_point_at_param(theirs, theirs->end, &b));
        EXPECT_EQ(a.x, b.x) << i;
        EXPECT_EQ(a.y, b.y) << i;
    }
    ASSERT_NE(copy.GetPath(1), nullptr);
    EXPECT_EQ(copy.GetPath(1)->box.xmax, d.curves->GetAt(4)->GetPath(1)->box.xmax);

    // A move of a waiting ellipse moves the path made of its values.
    CCadDrawing moved;
    // Read anew, because the curves of the first reading have made their paths by now and would no
    // longer test the waiting case.
    ASSERT_EQ(moved.ReadFile(p.string(), false), 1);
    CCurve& ellipse = *moved.curves->GetAt(0);
    ASSERT_TRUE(ellipse.PathWaits());
    // Moved before any path exists, so the shift has to reach the stored values from which the
    // path is made.
    ellipse.MoveCurve(5, -1);
    ASSERT_NE(ellipse.GetPath(1), nullptr);
    EXPECT_NEAR(ellipse.GetPath(1)->box.xmin, d.curves->GetAt(0)->GetPath(1)->box.xmin + 5, 1e-9);
    EXPECT_NEAR(ellipse.GetPath(1)->box.ymin, d.curves->GetAt(0)->GetPath(1)->box.ymin - 1, 1e-9);
    const std::optional<EllipseValues> values = ellipse.GetEllipseValues();
    ASSERT_TRUE(values.has_value());
    // The ellipse was made at 10, 20 and moved by 5, -1, which gives 15, 19.
    EXPECT_NEAR(values->centre.x, 15, 1e-9);
    EXPECT_NEAR(values->centre.y, 19, 1e-9);
}

// A file of more than a step of hand-back reads whole while the bytes
// already read go back to the system: every entity arrives and saves as it
// was.
TEST_F(DrawingFile, LargeFileReadsWhileItsBytesAreHandedBack)
{
    // Chosen so that the file is well over one step of hand-back; a smaller record per line would
    // call for more lines.
    constexpr int kLines = 200000;
    for (int i = 0; i < kLines; ++i)
        AddLine(*d.curves, i, 0, i + 1, 2);
    const fs::path p = TestHome() / "large.vk1";
    ASSERT_TRUE(d.SaveFile(p.string(), false));
    // Guards the purpose of the test: were the file smaller than a step, no bytes would be handed
    // back during reading and the rest would pass without testing anything.
    ASSERT_GT(fs::file_size(p), CReleasableFileBytes::kReleaseStep + (1u << 20));
    CCadDrawing r;
    ASSERT_EQ(r.ReadFile(p.string(), false), 1);
    ASSERT_EQ(r.curves->GetSize(), kLines);
    CMioMemFile original, again;
    original.m_nFileForm = again.m_nFileForm = 1;
    ASSERT_TRUE(d.curves->WriteToMemFile(original, false, false));
    ASSERT_TRUE(r.curves->WriteToMemFile(again, false, false));
    ASSERT_EQ(again.GetLength(), original.GetLength());
    // Comparing the written collections covers all 200000 entities at once. A byte handed back
    // before it was read would show here as a wrong value.
    EXPECT_EQ(std::memcmp(again.Data(), original.Data(), original.GetLength()), 0);
    EXPECT_EQ(r.extents.left, d.extents.left);
}
