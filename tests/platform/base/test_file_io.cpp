#include "platform/base/FileIO.h"
#include "platform/base/Folders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>

namespace {

std::string Slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Spit(const std::filesystem::path& p, const std::string& s)
{
    std::ofstream(p, std::ios::binary) << s;
}

}  // namespace

TEST(FileIO, WriteReplacesTheFileWhole)
{
    const auto path = TestHome() / "a.bin";
    Spit(path, "old contents");
    std::string err;
    ASSERT_TRUE(WriteFileAtomic(path, "new", 3, &err)) << err;
    EXPECT_EQ(Slurp(path), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(TestHome()), {}), 1);
}

TEST(FileIO, AFailedWriteLeavesTheOldFileAndNoLitter)
{
    const auto path = TestHome() / "a.bin";
    Spit(path, "old contents");
    // Let the disk "fill up" after a few bytes.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string big(4096, 'x');
    std::string err;
    const bool ok = WriteFileAtomic(path, big.data(), big.size(), &err);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(Slurp(path), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(TestHome()), {}), 1);
}

TEST(FileIO, WriteIntoAMissingFolderFails)
{
    std::string err;
    EXPECT_FALSE(WriteFileAtomic(TestHome() / "no" / "such" / "f", "x", 1, &err));
    EXPECT_FALSE(err.empty());
}

TEST(Folders, OmbrixHomeHoldsDataAndDocuments)
{
    EXPECT_EQ(GetDataFolder(), TestHome() / "Ombrix3DM");
    EXPECT_EQ(GetDocumentsFolder(), TestHome() / "Documents" / "Ombrix3DM");
}

TEST(Folders, OwnFilesAreFoundWithoutRegardToCase)
{
    Spit(TestHome() / "Ombrix.INI", "x");
    EXPECT_EQ(FindFileNoCase(TestHome(), "ombrix.ini"), TestHome() / "Ombrix.INI");
    EXPECT_EQ(FindFileNoCase(TestHome(), "other.ini"), TestHome() / "other.ini");
}

TEST(Folders, StoredWindowsPathsAreNormalised)
{
    EXPECT_EQ(NormalizeStoredPath("C:\\Parts\\a.vk1"), std::filesystem::path("/Parts/a.vk1"));
    EXPECT_EQ(NormalizeStoredPath("Sub\\b.dxf"), std::filesystem::path("Sub/b.dxf"));
}
