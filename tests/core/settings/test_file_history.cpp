/*
 * Checks that a file history survives writing and reading through a memory file, and how it
 * numbers items, treats damaged records and removes files. An object takes its settings from the
 * ini file when it is made; Read then replaces them with those in the record. The memory file has
 * one position, so it must be set back to the start between Write and Read.
 */
#include "core/settings/CFileHistorySettings.h"

#include "core/settings/IniFilePath.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Folders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const CMemFile& f)
{
    return std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength());
}

}  // namespace

TEST(CFileHistorySettings, TakesSettingsWhenMadeAndRoundTripsByteForByte)
{
    fs::create_directories(GetDataFolder());
    IniFilePath().IniWriteInt("FileHistory", "NumMaxItems", 5);
    IniFilePath().IniWriteString("FileHistory", "CartellaCustom", "C:\\H");
    CFileHistorySettings h;
    // Changed after h was made, so h must still say 5. The 9 is also what r starts with below,
    // which proves that its 5 comes from the record.
    IniFilePath().IniWriteInt("FileHistory", "NumMaxItems", 9);
    EXPECT_EQ(h.m_maxItems, 5);
    EXPECT_EQ(h.m_customFolder, "C:\\H");
    h.AddItem().m_path = "a.vk1";
    h.AddItem().m_path = "b.vk1";
    CMioMemFile f;
    h.Write(f);
    const auto first = Bytes(f);

    CFileHistorySettings r;
    f.SeekToBegin();
    ASSERT_TRUE(r.Read(f));
    EXPECT_EQ(r.m_maxItems, 5);
    EXPECT_EQ(r.GetCount(), 2);
    CMioMemFile g;
    r.Write(g);
    EXPECT_EQ(Bytes(g), first);
}

// The next number is the last item's plus one, 7+1 = 8, and not one more than the highest, which
// would be 10.
TEST(CFileHistorySettings, NextNumberFollowsTheLastItemRead)
{
    CFileHistorySettings h;
    for (int n : {4, 9, 7})
        h.AddItem().m_number = n;
    CMioMemFile f;
    h.Write(f);
    f.SeekToBegin();
    CFileHistorySettings r;
    ASSERT_TRUE(r.Read(f));
    EXPECT_EQ(r.AddItem().m_number, 8);
}

TEST(CFileHistorySettings, VersionsAndDamagedRecords)
{
    // Count and written are separate so that a record can promise more items than it holds. The
    // five numbers are 0 to 4, all different, so the 1 found in m_maxItems at the end shows which
    // of them it was read from.
    const auto record = [](const std::string& version, int32_t count, int32_t written) {
        auto f = std::make_unique<CMioMemFile>();
        WriteStringToMemFile(*f, version);
        for (int i = 0; i < 5; ++i)
            f->WriteInt32(i);
        WriteStringToMemFile(*f, "");
        f->WriteInt32(count);
        for (int i = 0; i < written; ++i) {
            WriteStringToMemFile(*f, "v1.00");
            f->WriteInt32(i + 1);
            f->WriteInt32(0);
            WriteStringToMemFile(*f, "x");
        }
        f->SeekToBegin();
        return f;
    };
    // One item and the current maximum are the state that the three refused reads must leave
    // untouched.
    CFileHistorySettings h;
    h.AddItem().m_path = "keep";
    const int32_t maxBefore = h.m_maxItems;

    EXPECT_FALSE(h.Read(*record("v1.01", 0, 0)));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64033);
    EXPECT_EQ(TestReporter().messages[0].text,
              "The file '' has an invalid format version, you need to get a newer version of ombrix to open it.");
    EXPECT_FALSE(h.Read(*record("v1.00", 1000000, 0)));  // count beyond the bytes there
    EXPECT_FALSE(h.Read(*record("v1.00", 3, 2)));        // cut short in the items
    EXPECT_EQ(h.GetCount(), 1);
    EXPECT_EQ(h.GetAt(0).m_path, "keep");
    EXPECT_EQ(h.m_maxItems, maxBefore);

    // An older version is accepted, and its two items replace "keep" instead of joining it.
    ASSERT_TRUE(h.Read(*record("v0.99", 2, 2)));
    EXPECT_EQ(h.GetCount(), 2);
    EXPECT_EQ(h.m_maxItems, 1);
}

TEST(CFileHistorySettings, RemoveAllDeletesOnlyExistingFiles)
{
    CFileHistorySettings h;
    const fs::path there = TestHome() / "there.vk1";
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // looked for.
    std::ofstream(there) << "x";
    h.AddItem().m_path = there.string();
    h.AddItem().m_path = (TestHome() / "missing.vk1").string();
    h.AddItem();
    EXPECT_TRUE(h.GetAt(0).FileExists());
    EXPECT_FALSE(h.GetAt(2).FileExists());
    // Passing true deletes the files too. The missing file and the item without a path must not
    // stop it, and numbering starts again at 1.
    h.RemoveAll(true);
    EXPECT_FALSE(fs::exists(there));
    EXPECT_EQ(h.GetCount(), 0);
    EXPECT_EQ(h.AddItem().m_number, 1);
}
