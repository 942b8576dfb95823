/*
 * Tests the background writer and the zip functions by their results: bytes go in through
 * BeginWrite, may be compressed by StartCompression, and must come back unchanged through
 * BeginRead or out of a saved archive. The input is pseudo-random but repeatable, so a failing
 * size fails again on the next run. Many of the save tests also count the entries of the folder
 * afterwards, because a temporary file left behind would show up nowhere else. The zip tests feed
 * the extractor oversized, falsified and damaged images and expect a refusal, then show that a
 * sound image still passes.
 */
#include "platform/base/CBackgroundFileWriter.h"
#include "platform/base/StringTable.h"
#include "platform/base/ZipImage.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipBomb.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <random>

namespace {

// The fixed seed gives the same bytes for the same n on each call, so a test can build its
// expected contents separately. Seven equally likely values carry about 2.8 bits a byte, so
// deflate shrinks the data but cannot reduce it to almost nothing.
std::vector<uint8_t> Pattern(std::size_t n)
{
    std::vector<uint8_t> v(n);
    std::mt19937 rng(7);
    for (auto& b : v)
        b = static_cast<uint8_t>(rng() % 7);  // compressible, not trivial
    return v;
}

// Leaves the file position behind the last byte written, which is why the tests can use position 0
// as proof that BeginRead rewinds.
void Fill(CBackgroundFileWriter& w, const std::vector<uint8_t>& bytes, uint32_t grow = 1024)
{
    CMioMemFile* f = w.BeginWrite(grow);
    f->Write(bytes.data(), bytes.size());
}

// Sizes the result by the whole length but reads from the current position, so the file must be
// rewound first. Position checks have to come before this call, since reading moves the position
// to the end.
std::vector<uint8_t> Contents(CMioMemFile* f)
{
    std::vector<uint8_t> out(f->GetLength());
    f->Read(out.data(), out.size());
    return out;
}

}  // namespace

TEST(BackgroundFileWriter, CompressesOnlyAbove1000Bytes)
{
    // The two sizes sit on either side of the limit: 1000 bytes stay plain, 1001 are compressed.
    for (std::size_t n : {std::size_t(1000), std::size_t(1001)}) {
        CBackgroundFileWriter w;
        std::mutex lock;
        w.SetLock(&lock);
        const auto bytes = Pattern(n);
        Fill(w, bytes);
        w.StartCompression();
        CMioMemFile* f = w.BeginRead();
        ASSERT_NE(f, nullptr);
        // IsCompressed still answers true after BeginRead has handed out the expanded bytes, so it
        // tells what was done to the contents, not the form of the file being read.
        EXPECT_EQ(w.IsCompressed(), n > 1000) << n;
        EXPECT_EQ(f->GetPosition(), 0u);
        EXPECT_EQ(Contents(f), bytes) << n;
    }
}

TEST(BackgroundFileWriter, SecondReadGivesTheSameExpandedFileRewound)
{
    CBackgroundFileWriter w;
    const auto bytes = Pattern(50000);
    Fill(w, bytes);
    w.StartCompression();
    w.StartCompression();  // queues behind the first and finds it compressed
    CMioMemFile* a = w.BeginRead();
    ASSERT_NE(a, nullptr);
    // Moves off the start, so that position 0 below can only come from the second BeginRead.
    a->Seek(100, CMemFile::begin);
    CMioMemFile* b = w.BeginRead();
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->GetPosition(), 0u);
    EXPECT_EQ(Contents(b), bytes);
    // Reading has no closing call here; the state remains after both reads.
    EXPECT_EQ(w.GetState(), CBackgroundFileWriter::StateReading);
}

TEST(BackgroundFileWriter, ReadWithoutCompressionRewinds)
{
    CBackgroundFileWriter w;
    Fill(w, Pattern(10));
    CMioMemFile* f = w.BeginRead();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetPosition(), 0u);
    EXPECT_FALSE(w.IsCompressed());
}

TEST(BackgroundFileWriter, SavesAZipWithOneEntryThatReadsBack)
{
    const auto path = TestHome() / "drawing.vk1";
    // Both passes use the same path, so the second save also has to replace the archive of the
    // first.
    for (bool compressedFirst : {false, true}) {
        CBackgroundFileWriter w;
        const auto bytes = Pattern(1001);
        Fill(w, bytes);
        if (compressedFirst)
            w.StartCompression();
        ASSERT_TRUE(w.SaveToFile(path, true)) << w.GetLastError();
        // An independent tool checks the archive first, so an error shared by the project's own
        // packing and unpacking cannot hide. The quotes keep a path with spaces in one shell
        // argument.
        const std::string listing = CommandOutput("unzip -l '" + path.string() + "'");
        EXPECT_NE(listing.find("a.dat"), std::string::npos) << listing;
        EXPECT_NE(listing.find("1 file"), std::string::npos) << listing;
        const std::string extracted = CommandOutput("unzip -p '" + path.string() + "' a.dat");
        // Built from iterators because the pattern contains zero bytes, at which a C string would
        // end.
        EXPECT_EQ(extracted, std::string(bytes.begin(), bytes.end()));

        std::vector<uint8_t> back;
        const std::string file = ReadBytes(path);
        ASSERT_TRUE(IsZipSignature(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
        // The bound equals the entry size exactly, so it is inclusive: 1001 bytes pass with a
        // bound of 1001.
        ASSERT_TRUE(
            ZipExtractFirstEntry(reinterpret_cast<const uint8_t*>(file.data()), file.size(), back, bytes.size()));
        EXPECT_EQ(back, bytes);
    }
}

TEST(BackgroundFileWriter, LargeSavesShowProgress)
{
    CBackgroundFileWriter w;
    Fill(w, Pattern(300000), 1 << 16);
    ASSERT_TRUE(w.SaveToFile(TestHome() / "big.vk1", true));
    // Must be an ASSERT, since the next line indexes the first element.
    ASSERT_EQ(TestReporter().progressTexts.size(), 1u);
    EXPECT_EQ(TestReporter().progressTexts[0], "File writing in progess...");
    // With false the same contents are saved silently, so the count of texts stays at 1.
    ASSERT_TRUE(w.SaveToFile(TestHome() / "big2.vk1", false));
    EXPECT_EQ(TestReporter().progressTexts.size(), 1u);
}

TEST(BackgroundFileWriter, FailedSaveLeavesTheOldFile)
{
    const auto folder = TestHome() / "sub";
    std::filesystem::create_directory(folder);
    // The target is a folder that cannot be replaced by a file.
    const auto target = folder / "busy";
    std::filesystem::create_directory(target);
    // The temporary stream closes at the end of the statement, so "keep" is on disk before the
    // save. An entry inside also stops the folder from being replaced as an empty one could be.
    std::ofstream(target / "inside") << "keep";
    CBackgroundFileWriter w;
    Fill(w, Pattern(5000));
    EXPECT_FALSE(w.SaveToFile(target, false));
    EXPECT_FALSE(w.GetLastError().empty());
    EXPECT_EQ(ReadBytes(target / "inside"), "keep");
    // One entry means that only "busy" is left and the failed save removed its temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    // The contents are still there and save elsewhere.
    EXPECT_TRUE(w.SaveToFile(folder / "ok.vk1", false));
}

TEST(BackgroundFileWriter, SavesThroughALinkOntoItsTarget)
{
    std::filesystem::create_directory(TestHome() / "real");
    const auto target = TestHome() / "real" / "drawing.vk1";
    std::ofstream(target) << "old";
    const auto link = TestHome() / "drawing.vk1";
    // A relative link is resolved from the folder that holds it, not from the working directory,
    // so the save has to do the same.
    std::filesystem::create_symlink("real/drawing.vk1", link);
    const auto bytes = Pattern(5000);
    CBackgroundFileWriter w;
    Fill(w, bytes);
    ASSERT_TRUE(w.SaveToFile(link, false)) << w.GetLastError();
    // Renaming onto the link itself would turn it into a regular file and leave "old" in the
    // target.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    const std::string file = ReadBytes(target);
    std::vector<uint8_t> back;
    ASSERT_TRUE(ZipExtractFirstEntry(reinterpret_cast<const uint8_t*>(file.data()), file.size(), back, bytes.size()));
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(TestHome() / "real"), {}), 1);
}

TEST(BackgroundFileWriter, RefusesAReadOnlyFile)
{
    const auto path = TestHome() / "locked.vk1";
    std::ofstream(path) << "old";
    // Replace drops the other permission bits, leaving read access for the owner alone.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
    // Both forms: plain contents zipped on save, and an image compressed before.
    for (bool compressedFirst : {false, true}) {
        CBackgroundFileWriter w;
        Fill(w, Pattern(5000));
        if (compressedFirst)
            w.StartCompression();
        EXPECT_FALSE(w.SaveToFile(path, false));
        EXPECT_EQ(w.GetLastError(), "the file is read-only");
        EXPECT_EQ(ReadBytes(path), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(TestHome()), {}), 1);
    }
}

TEST(BackgroundFileWriter, SavesUnderTheLongestFileName)
{
    // 251 characters plus the 4 of the extension make 255, the usual limit for one name. A
    // temporary name made by adding to it would be too long, so it has to be shortened.
    const auto path = TestHome() / (std::string(251, 'd') + ".vk1");
    CBackgroundFileWriter w;
    Fill(w, Pattern(5000));
    ASSERT_TRUE(w.SaveToFile(path, false)) << w.GetLastError();
    // The first save creates the file, this one replaces it.
    ASSERT_TRUE(w.SaveToFile(path, false)) << w.GetLastError();
    EXPECT_TRUE(IsZipSignature(reinterpret_cast<const uint8_t*>(ReadBytes(path).data()), 2));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(TestHome()), {}), 1);
}

TEST(BackgroundFileWriter, EmptyWriterSavesNothing)
{
    CBackgroundFileWriter w;
    EXPECT_FALSE(w.HasData());
    EXPECT_FALSE(w.SaveToFile(TestHome() / "none.vk1", false));
    EXPECT_FALSE(std::filesystem::exists(TestHome() / "none.vk1"));
    // Opening for writing without writing a byte still counts as nothing to save.
    w.BeginWrite(1024);
    EXPECT_FALSE(w.SaveToFile(TestHome() / "none.vk1", false));
    EXPECT_FALSE(std::filesystem::exists(TestHome() / "none.vk1"));
}

// Extraction has no default bound: a caller that names none does not compile.
template <typename... Args>
concept ExtractCallableWith = requires(Args... args)
{
    // A call that does not fit makes the concept false instead of stopping the build, so the
    // missing overload can be asserted.
    ZipExtractFirstEntry(args...);
};
static_assert(!ExtractCallableWith<const uint8_t*, std::size_t, std::vector<uint8_t>&>);
static_assert(ExtractCallableWith<const uint8_t*, std::size_t, std::vector<uint8_t>&, uint64_t>);

TEST(ZipImage, EntryInflatingPastTheBoundFails)
{
    // 64 MB of zeros deflate to some 64 KB.
    const std::vector<uint8_t> zeros(64u << 20, 0);
    std::vector<uint8_t> image;
    ASSERT_TRUE(ZipCreateImage(zeros.data(), zeros.size(), "a.dat", image));
    // The image itself is smaller than the 1 MB bound used below, so the refusal must come from
    // the expanded size.
    ASSERT_LT(image.size(), 1u << 20);
    const std::vector<uint8_t> before = {1, 2, 3};
    std::vector<uint8_t> out = before;
    EXPECT_FALSE(ZipExtractFirstEntry(image.data(), image.size(), out, 1u << 20));
    EXPECT_EQ(out, before);

    // The same with headers that claim a small entry: inflating stops at the bound.
    std::vector<uint8_t> lying = image;
    int patched = 0;
    // 46 is the fixed length of a central directory header. Stopping there keeps each access
    // inside the image, as the furthest is i + 27.
    for (std::size_t i = 0; i + 46 <= lying.size(); ++i) {
        const uint8_t* p = lying.data() + i;
        std::size_t sizeAt = 0;
        if (p[0] == 'P' && p[1] == 'K' && p[2] == 3 && p[3] == 4)
            sizeAt = i + 22;  // local header
        else if (p[0] == 'P' && p[1] == 'K' && p[2] == 1 && p[3] == 2)
            sizeAt = i + 24;  // central directory
        else
            continue;
        lying[sizeAt] = 0x00;
        lying[sizeAt + 1] = 0x00;
        // The size is stored low byte first: 00 00 08 00 is 0x00080000, or 524288. That is below
        // the bound of 1 MB, so a check of the header alone would let the entry through.
        lying[sizeAt + 2] = 0x08;  // 512 KB
        lying[sizeAt + 3] = 0x00;
        ++patched;
    }
    // One local and one central header; another count would mean a missed header or a chance match
    // in the payload.
    ASSERT_EQ(patched, 2);
    EXPECT_FALSE(ZipExtractFirstEntry(lying.data(), lying.size(), out, 1u << 20));
    EXPECT_EQ(out, before);

    EXPECT_TRUE(ZipExtractFirstEntry(image.data(), image.size(), out, zeros.size()));
    EXPECT_EQ(out.size(), zeros.size());
}

namespace {

// Linux reports ru_maxrss in kilobytes. It is a high-water mark that does not fall when memory is
// freed, so a later value is never below an earlier one.
std::size_t PeakResidentBytes()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

}  // namespace

// An entry from outside may inflate only so far beyond its stored bytes: a bomb
// of 1 GiB in 1 MB whose header tells its size is refused before it inflates,
// one whose header understates it stops there, and neither takes the memory.
TEST(ZipImage, ABombIsRefusedWithinItsBound)
{
    // 4 GiB is above the 1 GiB that the bomb expands to, so this bound does not refuse it and the
    // ratio has to.
    constexpr uint64_t kLargest = uint64_t{4} << 30;
    const ZipInflationRatio ratio{64, 16u << 20};
    const std::size_t peakBefore = PeakResidentBytes();
    const std::vector<uint8_t> before = {1, 2, 3};
    // The first value is the true size, the second understates it 1024 times.
    for (const uint32_t stated : {1u << 30, 1u << 20}) {
        SCOPED_TRACE(stated);
        const std::vector<uint8_t> bomb = ZipOfZeros(1024, stated);
        ASSERT_FALSE(bomb.empty());
        ASSERT_LT(bomb.size(), 2u << 20);
        std::vector<uint8_t> out = before;
        EXPECT_FALSE(ZipExtractFirstEntry(bomb.data(), bomb.size(), out, kLargest, ratio));
        EXPECT_EQ(out, before);
    }
    EXPECT_LT(PeakResidentBytes() - peakBefore, std::size_t{100} << 20);

    // The same kind of archive within its bounds is sound; a ratio below its own fails it.
    const std::vector<uint8_t> small = ZipOfZeros(4, 4u << 20);
    std::vector<uint8_t> out;
    // Zeros deflate by roughly 1000 to 1, so 4 MiB take a few KB, and 64 times that is far below 4
    // MiB. With 16 MiB as the second figure the same archive passes.
    EXPECT_FALSE(ZipExtractFirstEntry(small.data(), small.size(), out, kLargest, {64, 0}));
    ASSERT_TRUE(ZipExtractFirstEntry(small.data(), small.size(), out, kLargest, ratio));
    EXPECT_EQ(out, std::vector<uint8_t>(4u << 20, 0));
}

TEST(ZipImage, DamagedImagesFail)
{
    const auto bytes = Pattern(20000);
    std::vector<uint8_t> image;
    ASSERT_TRUE(ZipCreateImage(bytes.data(), bytes.size(), "a.dat", image));
    std::vector<uint8_t> out;
    // Truncated, corrupted payload, and an entry larger than allowed.
    std::vector<uint8_t> cut(image.begin(), image.begin() + image.size() / 2);
    EXPECT_FALSE(ZipExtractFirstEntry(cut.data(), cut.size(), out, bytes.size()));
    std::vector<uint8_t> bad = image;
    // The local header takes 30 bytes and the name "a.dat" 5, so both offsets lie beyond them.
    // Flipping all bits guarantees a changed byte.
    bad[60] ^= 0xFF;
    bad[80] ^= 0xFF;
    EXPECT_FALSE(ZipExtractFirstEntry(bad.data(), bad.size(), out, bytes.size()));
    EXPECT_FALSE(ZipExtractFirstEntry(image.data(), image.size(), out, 100));
    // The untouched image passes with the same output vector, so the refusals above were due to
    // the damage and the bound.
    EXPECT_TRUE(ZipExtractFirstEntry(image.data(), image.size(), out, bytes.size()));
}
