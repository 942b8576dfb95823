#include "platform/base/FileIO.h"
#include "platform/base/Folders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <vector>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::ptrdiff_t EntriesIn(const std::filesystem::path& folder)
{
    return std::distance(std::filesystem::directory_iterator(folder), {});
}

// The two ways of saving: the one-call writer, and the streaming writer fed in
// small pieces with a large one in between (beyond its buffer).
using SaveFn = std::function<bool(const std::filesystem::path&, const std::string&, std::string*)>;

bool SaveWhole(const std::filesystem::path& path, const std::string& bytes, std::string* err)
{
    return WriteFileAtomic(path, bytes.data(), bytes.size(), err);
}

bool SaveStreamed(const std::filesystem::path& path, const std::string& bytes, std::string* err)
{
    AtomicFileWriter out;
    if (!out.Open(path, err))
        return false;
    const std::size_t head = std::min<std::size_t>(bytes.size(), 10);
    for (std::size_t i = 0; i < head; ++i)
        out.Write(bytes.data() + i, 1);
    out.Write(bytes.data() + head, bytes.size() - head);
    return out.Commit(err);
}

struct Saver {
    const char* name;
    SaveFn save;
};

const Saver kSavers[] = {{"WriteFileAtomic", SaveWhole}, {"AtomicFileWriter", SaveStreamed}};

// Runs body in a child process and returns its exit status (or -1 when it died).
int InChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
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

TEST(FileIO, SavingThroughALinkReplacesItsTargetAndKeepsTheLink)
{
    for (const Saver& saver : kSavers) {
        SCOPED_TRACE(saver.name);
        const auto home = TestHome() / saver.name;
        std::filesystem::create_directories(home / "real");
        const auto target = home / "real" / "drawing.vk1";
        Spit(target, "old");
        // An absolute link, a relative one into another folder, and a chain of two.
        std::filesystem::create_symlink(target, home / "abs.vk1");
        std::filesystem::create_symlink("real/drawing.vk1", home / "rel.vk1");
        std::filesystem::create_symlink("abs.vk1", home / "chain.vk1");
        for (const char* link : {"abs.vk1", "rel.vk1", "chain.vk1"}) {
            const std::string bytes = std::string("saved through ") + link;
            std::string err;
            ASSERT_TRUE(saver.save(home / link, bytes, &err)) << link << ": " << err;
            EXPECT_TRUE(std::filesystem::is_symlink(home / link)) << link;
            EXPECT_EQ(Slurp(target), bytes) << link;
        }
        // No temporary file left in either folder.
        EXPECT_EQ(EntriesIn(home), 4);
        EXPECT_EQ(EntriesIn(home / "real"), 1);
        // A link whose target does not exist yet gets the target created.
        std::filesystem::create_symlink("real/new.vk1", home / "dangling.vk1");
        ASSERT_TRUE(saver.save(home / "dangling.vk1", "fresh", nullptr));
        EXPECT_TRUE(std::filesystem::is_symlink(home / "dangling.vk1"));
        EXPECT_EQ(Slurp(home / "real" / "new.vk1"), "fresh");
    }
}

TEST(FileIO, ReadOnlyFilesAreRefusedAndLeftAsTheyWere)
{
    for (const Saver& saver : kSavers) {
        SCOPED_TRACE(saver.name);
        const auto home = TestHome() / saver.name;
        std::filesystem::create_directories(home);
        const auto path = home / "locked.vk1";
        Spit(path, "old");
        chmod(path.c_str(), 0444);
        std::filesystem::create_symlink("locked.vk1", home / "link.vk1");
        for (const char* name : {"locked.vk1", "link.vk1"}) {
            std::string err;
            EXPECT_FALSE(saver.save(home / name, "new", &err)) << name;
            EXPECT_EQ(err, "the file is read-only") << name;
        }
        EXPECT_EQ(Slurp(path), "old");
        EXPECT_TRUE(std::filesystem::is_symlink(home / "link.vk1"));
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(EntriesIn(home), 2);
    }
}

TEST(FileIO, LongFileNamesSave)
{
    for (const Saver& saver : kSavers) {
        SCOPED_TRACE(saver.name);
        const auto home = TestHome() / saver.name;
        std::filesystem::create_directories(home);
        // Up to the longest name a folder holds, in one-byte and two-byte characters.
        for (std::size_t length : {200u, 248u, 250u, 255u}) {
            const std::string name = std::string(length - 4, 'n') + ".vk1";
            std::string err;
            ASSERT_TRUE(saver.save(home / name, "first", &err)) << length << ": " << err;
            ASSERT_TRUE(saver.save(home / name, "second", &err)) << length << ": " << err;
            EXPECT_EQ(Slurp(home / name), "second") << length;
        }
        std::string wide;
        while (wide.size() + 2 <= 254)
            wide += "\xC3\xA9";  // e acute
        ASSERT_TRUE(saver.save(home / wide, "accented", nullptr));
        EXPECT_EQ(Slurp(home / wide), "accented");
        EXPECT_EQ(EntriesIn(home), 5);
    }
}

TEST(FileIO, TemporaryNamesFitTheFolderLimit)
{
    EXPECT_EQ(ShortTempName("a.vk1", ".XXXXXX", 255), ".a.vk1.XXXXXX");
    const std::string longName(255, 'x');
    EXPECT_EQ(ShortTempName(longName, ".XXXXXX", 255).size(), 255u);
    // A cut never splits a character: two-byte characters lose a whole one.
    std::string wide;
    for (int i = 0; i < 127; ++i)
        wide += "\xC3\xA9";
    const std::string cut = ShortTempName(wide, ".XXXXXX", 255);
    EXPECT_EQ(cut.size(), 1 + 246 + 7u);
    EXPECT_EQ(cut.substr(1, 246), wide.substr(0, 246));
}

TEST(FileIO, SavesKeepPermissionsAndNewFilesGet0644)
{
    const auto path = TestHome() / "a.vk1";
    Spit(path, "old");
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(WriteFileAtomic(path, "new", 3));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_TRUE(WriteFileAtomic(TestHome() / "b.vk1", "new", 3));
    ASSERT_EQ(stat((TestHome() / "b.vk1").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(FileIO, WritePastTheFileSizeLimitFailsAndRemovesTheTemporaryFile)
{
    // In a child, so that the limit cannot touch the test program. The signal is
    // ignored as every program's start-up does.
    for (const Saver& saver : kSavers) {
        SCOPED_TRACE(saver.name);
        const auto home = TestHome() / saver.name;
        std::filesystem::create_directories(home);
        const auto path = home / "a.bin";
        Spit(path, "old contents");
        const int status = InChild([&] {
            IgnoreFileSizeSignal();
            rlimit small{};
            getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 4096;
            if (setrlimit(RLIMIT_FSIZE, &small) != 0)
                return 10;
            const std::string big(200000, 'x');
            std::string err;
            if (saver.save(path, big, &err))
                return 11;
            return err == "File too large" ? 0 : 12;
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Slurp(path), "old contents");
        EXPECT_EQ(EntriesIn(home), 1);
    }
}

TEST(AtomicFileWriter, NothingChangesUntilCommit)
{
    const auto path = TestHome() / "a.dxf";
    Spit(path, "old");
    {
        AtomicFileWriter out;
        ASSERT_TRUE(out.Open(path));
        EXPECT_EQ(out.GetTarget(), path);
        EXPECT_TRUE(out.Write(std::string(100000, 'y')));
        EXPECT_EQ(Slurp(path), "old");
        // Destroyed without Commit: discarded.
    }
    EXPECT_EQ(Slurp(path), "old");
    EXPECT_EQ(EntriesIn(TestHome()), 1);

    AtomicFileWriter out;
    ASSERT_TRUE(out.Open(path));
    out.Write("abc", 3);
    out.Discard();
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(Slurp(path), "old");
    EXPECT_EQ(EntriesIn(TestHome()), 1);
    // Reopened after a discard, and moved before the commit.
    ASSERT_TRUE(out.Open(path));
    out.Write("new", 3);
    AtomicFileWriter moved(std::move(out));
    EXPECT_FALSE(out.IsOpen());
    std::string err;
    ASSERT_TRUE(moved.Commit(&err)) << err;
    EXPECT_EQ(Slurp(path), "new");
    EXPECT_EQ(EntriesIn(TestHome()), 1);
}

TEST(AtomicFileWriter, MisuseAndRefusalsFailCleanly)
{
    std::string err;
    AtomicFileWriter never;
    EXPECT_FALSE(never.Write("x", 1));
    EXPECT_FALSE(never.Commit(&err));
    EXPECT_FALSE(err.empty());

    std::filesystem::create_directory(TestHome() / "folder.dxf");
    AtomicFileWriter onFolder;
    EXPECT_FALSE(onFolder.Open(TestHome() / "folder.dxf", &err));
    EXPECT_FALSE(onFolder.IsOpen());
    EXPECT_TRUE(std::filesystem::is_directory(TestHome() / "folder.dxf"));

    AtomicFileWriter missing;
    EXPECT_FALSE(missing.Open(TestHome() / "no" / "such" / "a.dxf", &err));
    EXPECT_EQ(EntriesIn(TestHome()), 1);

    // A file made read-only while the writer is open is still not replaced.
    const auto path = TestHome() / "late.dxf";
    Spit(path, "old");
    AtomicFileWriter late;
    ASSERT_TRUE(late.Open(path));
    late.Write("new", 3);
    chmod(path.c_str(), 0444);
    EXPECT_FALSE(late.Commit(&err));
    EXPECT_EQ(err, "the file is read-only");
    EXPECT_EQ(Slurp(path), "old");
    EXPECT_EQ(EntriesIn(TestHome()), 2);
}

// A fixed temporary name: used as given, refused when it could leave the
// folder or is the target itself, and never truncated while another writer
// holds it.
TEST(AtomicFileWriter, NamedTemporaryFile)
{
    const auto path = TestHome() / "a.bck1";
    Spit(path, "old");
    std::string err;
    for (const char* bad : {"", ".", "..", "../x.temp", "sub/x.temp", "a.bck1"}) {
        AtomicFileWriter out;
        EXPECT_FALSE(out.Open(path, std::string(bad), &err)) << bad;
        EXPECT_FALSE(err.empty()) << bad;
    }
    EXPECT_EQ(Slurp(path), "old");
    EXPECT_EQ(EntriesIn(TestHome()), 1);

    const auto temp = TestHome() / "a.bck1.temp";
    Spit(temp, "stale and longer than the new one");
    {
        AtomicFileWriter first;
        ASSERT_TRUE(first.Open(path, "a.bck1.temp", &err)) << err;
        first.Write("new", 3);
        AtomicFileWriter second;
        EXPECT_FALSE(second.Open(path, "a.bck1.temp", &err));
        EXPECT_EQ(err, "the temporary file is in use");
        ASSERT_TRUE(first.Commit(&err)) << err;
    }
    EXPECT_EQ(Slurp(path), "new");
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_EQ(EntriesIn(TestHome()), 1);
}

// What a save sweeps away before it writes: only the temporary files of its
// own target (its naming pattern) that no live writer holds. A lock held by an
// open descriptor stands for a save still running; anything else named alike
// stays.
TEST(AtomicFileWriter, TheNextSaveRemovesTemporariesThatNoWriterHolds)
{
    namespace fs = std::filesystem;
    const fs::path target = TestHome() / "drawing.vk1";
    Spit(target, "old");
    enum class Entry { File, HeldFile, Folder, Link };
    struct Case {
        const char* name;
        Entry entry;
        bool removed;
    };
    const Case cases[] = {
        {".drawing.vk1.Ab12Cd", Entry::File, true},       // left by a killed save
        {".drawing.vk1.Ef34Gh", Entry::HeldFile, false},  // a save still writing
        {".drawing.vk1.abc", Entry::File, false},         // not six characters
        {".drawing.vk1.ab-12c", Entry::File, false},      // not what mkstemp picks
        {"drawing.vk1.Ab12Cd", Entry::File, false},       // no leading dot
        {".other.vk1.Ab12Cd", Entry::File, false},        // another target's
        {".drawing.vk1.Xy56Zw", Entry::Folder, false},   {".drawing.vk1.Lk78Mn", Entry::Link, false},
        {".drawing.vk1.temp", Entry::File, false},
    };
    std::vector<int> held;
    for (const Case& c : cases) {
        const fs::path p = TestHome() / c.name;
        switch (c.entry) {
        case Entry::File: Spit(p, "stale"); break;
        case Entry::HeldFile: {
            Spit(p, "running");
            const int fd = ::open(p.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            held.push_back(fd);
            break;
        }
        case Entry::Folder: fs::create_directory(p); break;
        case Entry::Link: fs::create_symlink(TestHome() / ".other.vk1.Ab12Cd", p); break;
        }
    }
    for (const Saver& saver : kSavers) {
        std::string err;
        ASSERT_TRUE(saver.save(target, saver.name, &err)) << saver.name << ": " << err;
        EXPECT_EQ(Slurp(target), saver.name);
        for (const Case& c : cases)
            EXPECT_NE(fs::exists(fs::symlink_status(TestHome() / c.name)), c.removed) << saver.name << " " << c.name;
    }
    // The save that was running ends without its rename (killed): its file
    // goes with the next save.
    for (int fd : held)
        ::close(fd);
    EXPECT_EQ(RemoveStaleTemporaries(target), 1);
    EXPECT_FALSE(fs::exists(TestHome() / ".drawing.vk1.Ef34Gh"));
}

// A writer holds its temporary from its creation to its rename: a sweep by
// another save meanwhile leaves it, and the file arrives whole.
TEST(AtomicFileWriter, ALiveWritersTemporaryOutlastsASweep)
{
    const auto target = TestHome() / "part.vk1";
    AtomicFileWriter out;
    ASSERT_TRUE(out.Open(target));
    out.Write("first half, ", 12);
    EXPECT_EQ(RemoveStaleTemporaries(target), 0);
    std::string err;
    ASSERT_TRUE(WriteFileAtomic(target, "other", 5, &err)) << err;
    out.Write("second half", 11);
    ASSERT_TRUE(out.Commit(&err)) << err;
    EXPECT_EQ(Slurp(target), "first half, second half");
    EXPECT_EQ(EntriesIn(TestHome()), 1);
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

TEST(ReleasableFileBytes, ReadsRegularFilesOnlyAndHandsPagesBackFromTheStart)
{
    const auto path = TestHome() / "big.bin";
    constexpr uint64_t kStep = CReleasableFileBytes::kReleaseStep;
    std::string content(2 * kStep + (1 << 20), '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + 3);
    Spit(path, content);
    CReleasableFileBytes bytes;
    std::string err;
    ASSERT_TRUE(bytes.Read(path, UINT64_MAX, &err)) << err;
    ASSERT_EQ(bytes.Size(), content.size());
    EXPECT_EQ(std::memcmp(bytes.Data(), content.data(), content.size()), 0);
    // Nothing goes back for less than a step; then whole pages below the offset.
    EXPECT_EQ(bytes.Release(1000), 0u);
    EXPECT_EQ(bytes.Release(kStep - 1), 0u);
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t gone = bytes.Release(kStep + 5);
    EXPECT_EQ(gone, kStep + 5 - (kStep + 5) % page);
    EXPECT_EQ(bytes.Release(gone + kStep - 1), gone);  // again a whole step first
    EXPECT_EQ(bytes.Release(100), gone);               // never backwards
    // What lies above stays as read.
    EXPECT_EQ(std::memcmp(bytes.Data() + gone, content.data() + gone, content.size() - gone), 0);
    // Moved, the bytes go with the new owner.
    CReleasableFileBytes moved(std::move(bytes));
    EXPECT_EQ(bytes.Data(), nullptr);
    EXPECT_EQ(moved.Size(), content.size());

    // Refused as whole-file reads are: too large, a folder, a FIFO, nothing there.
    CReleasableFileBytes refused;
    EXPECT_FALSE(refused.Read(path, 100, &err));
    EXPECT_EQ(err, "file too large");
    EXPECT_FALSE(refused.Read(TestHome(), UINT64_MAX, &err));
    const auto fifo = TestHome() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(refused.Read(fifo, UINT64_MAX, &err));
    EXPECT_FALSE(refused.Read(TestHome() / "missing.bin", UINT64_MAX, &err));
    EXPECT_EQ(refused.Data(), nullptr);
    // An empty file reads as no bytes.
    Spit(TestHome() / "empty.bin", "");
    EXPECT_TRUE(refused.Read(TestHome() / "empty.bin", UINT64_MAX, &err));
    EXPECT_EQ(refused.Size(), 0u);
}
