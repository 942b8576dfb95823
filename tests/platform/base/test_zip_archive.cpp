// Archives of several named entries: what is written reads back (here and with
// unzip), and hostile or damaged archives give nothing and write nothing.

#include "platform/base/ZipArchive.h"

#include "tests/support/TestSupport.h"
#include "tests/support/ZipBomb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A short text and a long run of one character, which deflates well. Other tests rely on the
// names, the order and the size of 5000. If the writer fails, the result is empty.
std::vector<uint8_t> TwoEntryArchive()
{
    CZipArchiveWriter writer;
    EXPECT_TRUE(writer.Add("Main.ini", std::string("[Main]\nVersion=v1.00\n")));
    EXPECT_TRUE(writer.Add("Curve_0.cur", std::string(5000, 'c')));
    return writer.Finish().value_or(std::vector<uint8_t>{});
}

// An archive whose one entry is stored under placeholder (any bare name), with
// the name then replaced, in the local header and the central directory alike,
// by name of the same length: names no writer of ours would store.
std::vector<uint8_t> ArchiveNamed(const std::string& name, const std::string& content = "payload")
{
    // The same length keeps the sizes and offsets recorded in the archive valid after the swap.
    // The checksum covers the content and not the name, so it stays valid too.
    const std::string placeholder(name.size(), 'Q');
    CZipArchiveWriter writer;
    EXPECT_TRUE(writer.Add(placeholder, content));
    std::vector<uint8_t> bytes = writer.Finish().value_or(std::vector<uint8_t>{});
    int replaced = 0;
    // The copy returns the place just after the written name, so the next search goes on from
    // there and ends when no placeholder is left.
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), placeholder.begin(), placeholder.end())) != bytes.end(); ++replaced)
        at = std::copy(name.begin(), name.end(), at);
    // One match in the local header and one in the central directory. Content that held the same
    // run of Qs would be changed too and raise this count.
    EXPECT_EQ(replaced, 2);
    return bytes;
}

bool FolderIsEmpty(const std::filesystem::path& folder)
{
    return std::filesystem::is_empty(folder);
}

}  // namespace

TEST(ZipArchive, EntriesReadBackByNameInTheirOrder)
{
    const auto reader = CZipArchiveReader::Open(TwoEntryArchive());
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->Entries().size(), 2u);
    EXPECT_EQ(reader->Entries()[0].name, "Main.ini");
    EXPECT_EQ(reader->Entries()[1].name, "Curve_0.cur");
    EXPECT_EQ(reader->Entries()[1].size, 5000u);
    EXPECT_LT(reader->Entries()[1].storedSize, 5000u);  // deflated
    EXPECT_TRUE(reader->Contains("Main.ini"));
    EXPECT_FALSE(reader->Contains("main.ini"));
    EXPECT_EQ(reader->Extract("Main.ini", 1000), Bytes("[Main]\nVersion=v1.00\n"));
    EXPECT_EQ(reader->Extract("Curve_0.cur", 5000), Bytes(std::string(5000, 'c')));
    // An unknown name gives an empty optional, which differs from an entry without bytes.
    EXPECT_FALSE(reader->Extract("Curve_1.cur", 5000));
}

TEST(ZipArchive, EntriesOverTheBoundAreRefused)
{
    const auto reader = CZipArchiveReader::Open(TwoEntryArchive());
    ASSERT_TRUE(reader);
    // The bound is inclusive: 5000 lets this entry through in the test above, and 4999 is one byte
    // short.
    EXPECT_FALSE(reader->Extract("Curve_0.cur", 4999));
    const std::filesystem::path folder = TestHome() / "out";
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_FALSE(reader->ExtractTo("Curve_0.cur", folder, 4999, &error));
    EXPECT_FALSE(error.empty());
    // The refusal must not leave a partial file behind.
    EXPECT_TRUE(FolderIsEmpty(folder));
}

TEST(ZipArchive, AnEntryInflatingFarBeyondItsBoundStopsAtIt)
{
    // "a.dat" of 64 MiB of zeros, stated truly and stated as 1000 bytes.
    for (const uint32_t stated : {64u << 20, 1000u}) {
        const std::vector<uint8_t> bomb = ZipOfZeros(64, stated);
        ASSERT_FALSE(bomb.empty());
        const auto reader = CZipArchiveReader::Open(bomb);
        ASSERT_TRUE(reader);
        // The bound is 1 MiB. The true size is already above it, but a stated 1000 is below it, so
        // looking at the stated size alone would not stop this entry.
        EXPECT_FALSE(reader->Extract("a.dat", 1u << 20)) << stated;
    }
}

TEST(ZipArchive, WriterTakesBareNamesOnceOnly)
{
    CZipArchiveWriter writer;
    // Separators, drive colons and control characters are refused, and so are two dots in a row
    // even inside a name, as in "a..b".
    for (const char* bad : {"", "..", "../x", "a/b", "/etc/x", "a\\b", "C:x", "a..b", "tab\tname"})
        EXPECT_FALSE(writer.Add(bad, std::string("x"))) << bad;
    EXPECT_TRUE(writer.Add("a.cur", std::string("x")));
    EXPECT_FALSE(writer.Add("a.cur", std::string("y")));
    EXPECT_TRUE(writer.Add("empty.cur", std::string()));
    const auto bytes = writer.Finish();
    ASSERT_TRUE(bytes);
    const auto reader = CZipArchiveReader::Open(*bytes);
    ASSERT_TRUE(reader);
    // The refused names and the refused second "a.cur" leave no entry behind.
    ASSERT_EQ(reader->Entries().size(), 2u);
    // An entry of no bytes fits a bound of 0 and gives an empty vector, not an empty optional.
    EXPECT_EQ(reader->Extract("empty.cur", 0), std::vector<uint8_t>{});
}

// Opening such an archive succeeds, and the name is listed unchanged so that a caller can see it.
// The refusal comes when the entry is asked for, both in memory and to a folder.
TEST(ZipArchive, HostileNamesAreListedButNeverExtracted)
{
    const std::filesystem::path root = TestHome() / "root";
    // The target lies one level down, so that a name climbing one level would land in root, where
    // the test can look for it.
    const std::filesystem::path folder = root / "inner";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        std::filesystem::path outside;  // where a careless extraction would write
    };
    // Joined to the folder, "../x" and "a/../../x" both lead to root/x, while an absolute name
    // such as "/etc/x" replaces the folder altogether in a std::filesystem join.
    const Case cases[] = {
        {"../x", root / "x"},
        {"/etc/x", "/etc/x"},
        {"..\\x", root / "x"},
        {"a/../../x", root / "x"},
    };
    for (const Case& c : cases) {
        const auto reader = CZipArchiveReader::Open(ArchiveNamed(c.name));
        ASSERT_TRUE(reader) << c.name;
        ASSERT_EQ(reader->Entries().size(), 1u);
        EXPECT_EQ(reader->Entries()[0].name, c.name);
        EXPECT_FALSE(reader->Extract(c.name, 1000)) << c.name;
        EXPECT_FALSE(reader->ExtractTo(c.name, folder, 1000)) << c.name;
        EXPECT_TRUE(FolderIsEmpty(folder)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(c.outside)) << c.name;
    }
}

TEST(ZipArchive, DamagedOrForeignBytesAreNoArchive)
{
    const std::vector<uint8_t> good = TwoEntryArchive();
    // A failed helper gives an empty vector, for which the iterator end() - 10 below would be out
    // of range, so the test stops here in that case.
    ASSERT_GT(good.size(), 100u);
    const std::vector<uint8_t> cases[] = {
        {},
        Bytes("not a zip archive at all, just some text\n"),
        Bytes("PK\x03\x04 looks like one but is not"),
        std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),  // truncated: no end record
        std::vector<uint8_t>(good.begin(), good.end() - 10),                 // end record cut
    };
    for (const auto& bytes : cases)
        EXPECT_FALSE(CZipArchiveReader::Open(bytes)) << bytes.size();
}

TEST(ZipArchive, DamagedEntryDataFailsItsExtraction)
{
    std::vector<uint8_t> bytes = TwoEntryArchive();
    // The deflated 'c's of the second entry: flip one of its bytes.
    const auto reader = CZipArchiveReader::Open(bytes);
    ASSERT_TRUE(reader);
    const std::string name = "Curve_0.cur";
    // The first match is the name in the local header, since the central directory comes after all
    // entries. The entry's data follows that header, so a place shortly after the name is hit.
    const auto header = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    // Without a match the write below would go through the end iterator, so this has to stop the
    // test.
    ASSERT_NE(header, bytes.end());
    *(header + static_cast<std::ptrdiff_t>(name.size()) + 3) ^= 0x5A;
    const auto damaged = CZipArchiveReader::Open(bytes);
    ASSERT_TRUE(damaged);  // the list of entries is intact
    // The damage stays within one entry; the other one still reads back whole.
    EXPECT_EQ(damaged->Extract("Main.ini", 1000), Bytes("[Main]\nVersion=v1.00\n"));
    // The bound of 5000 would admit the sound entry, so only the damaged data can cause this
    // failure.
    EXPECT_FALSE(damaged->Extract(name, 5000));
}

TEST(ZipArchive, SavedArchiveIsReadByUnzipAndReplacesTheOldFile)
{
    const std::filesystem::path path = TestHome() / "part.zip";
    // An older file under the same name makes the save replace something instead of merely
    // creating it.
    WriteBytes(path, "old contents");
    CZipArchiveWriter writer;
    ASSERT_TRUE(writer.Add("Main.ini", std::string("[Main]\n")));
    ASSERT_TRUE(writer.Add("Curve_0.cur", std::string("abc")));
    std::string error;
    ASSERT_TRUE(writer.Save(path, &error)) << error;
    EXPECT_FALSE(writer.Add("late.cur", std::string("x")));  // closed
    // Nothing but the archive in the folder: the temporary file is gone.
    int files = 0;
    // The count works only while the test's home holds nothing else, which is why the folder "x"
    // is made further down, after it.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(TestHome()))
        ++files;
    EXPECT_EQ(files, 1);

    const auto reader = CZipArchiveReader::OpenFile(path, 1u << 20, &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->Extract("Curve_0.cur", 3), Bytes("abc"));
    // This bound is for the archive file as a whole, not for an entry.
    EXPECT_FALSE(CZipArchiveReader::OpenFile(path, 10, &error));  // larger than allowed

    // The check with the outside tool runs only where unzip is installed; elsewhere the test goes
    // on without it.
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        // This option prints bare names, one to a line, in the order in which they were added.
        const std::string listing = CommandOutput("unzip -Z1 '" + path.string() + "'");
        EXPECT_EQ(listing, "Main.ini\nCurve_0.cur\n");
        EXPECT_EQ(CommandOutput("unzip -p '" + path.string() + "' Curve_0.cur"), "abc");
    }

    const std::filesystem::path folder = TestHome() / "x";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(reader->ExtractTo("Curve_0.cur", folder, 100, &error)) << error;
    EXPECT_EQ(ReadBytes(folder / "Curve_0.cur"), "abc");
}

TEST(ZipArchive, SaveIntoAMissingFolderFailsAndLeavesNothing)
{
    CZipArchiveWriter writer;
    ASSERT_TRUE(writer.Add("Main.ini", std::string("[Main]\n")));
    std::string error;
    EXPECT_FALSE(writer.Save(TestHome() / "missing" / "part.zip", &error));
    EXPECT_FALSE(error.empty());
    // Saving does not create the missing folder, so a failed save leaves no trace on disk.
    EXPECT_FALSE(std::filesystem::exists(TestHome() / "missing"));
}
