/*
 * Runs each test in a fresh temporary home with a fresh reporter, and offers helpers for commands
 * and files. InstallTestEnvironment first moves the user folders to a folder of the whole process,
 * then registers a listener that switches to a folder per test and back. The listener and the
 * accessors share g_home and g_reporter, so TestHome names an existing folder only while a test
 * runs.
 */
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace {

CapturingReporter g_reporter;
std::filesystem::path g_home;

std::filesystem::path MakeTempFolder(const char* prefix)
{
    // mkdtemp overwrites the six X in place, so it needs a writable string and not a literal.
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return tmpl;
}

// Each entry gets its owner rights before the iterator steps into it, so a locked subfolder can
// still be entered and emptied. Errors land in ec and do not throw.
void RemoveFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    // Tests may leave read-only files behind on purpose.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(folder, ec);
}

// The user's folders as Qt, fontconfig and the program find them. Pointed at an
// empty folder, nothing an earlier run or the user left there (settings, file
// dialog history, fonts, font configuration) reaches a test.
void PointUserFoldersAt(const std::filesystem::path& home)
{
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / ".local" / "state").c_str(), 1);
}

// The folder the user folders point at outside the tests (while the program
// starts, lists its tests and ends); removed at exit.
struct ProcessHome {
    ProcessHome() : folder(MakeTempFolder("ombrix-test-run-")) { PointUserFoldersAt(folder); }
    ~ProcessHome()
    {
        // A forked child that exits (a death test) leaves the folder to its parent.
        if (getpid() == owner)
            RemoveFolder(folder);
    }
    std::filesystem::path folder;
    // Taken when the object is built; a forked child copies the parent's number, so its own
    // getpid() differs in the destructor.
    pid_t owner = getpid();
};

// Built on the first call, which also redirects the user folders; later calls only return it.
ProcessHome& GetProcessHome()
{
    static ProcessHome home;
    return home;
}

class PerTestEnvironment final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        g_home = MakeTempFolder("ombrix-test-");
        setenv("OMBRIX_HOME", g_home.c_str(), 1);
        PointUserFoldersAt(g_home);
        // Assigning over the same object drops what the last test left, while references from
        // TestReporter() stay valid.
        g_reporter = CapturingReporter();
        SetReporter(&g_reporter);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        SetReporter(nullptr);
        RemoveFolder(g_home);
        unsetenv("OMBRIX_HOME");
        // The test's folder is gone by now, so the variables must name one that still exists.
        PointUserFoldersAt(GetProcessHome().folder);
    }
};

}  // namespace

CapturingReporter& TestReporter()
{
    return g_reporter;
}

std::filesystem::path TestHome()
{
    return g_home;
}

// Collects standard output only. A command that cannot be started and one that prints nothing both
// give an empty string.
std::string CommandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

FontMetricsReference ReadFontMetricsReference(const std::filesystem::path& fontFile,
                                              const std::vector<std::string>& texts)
{
    // The single quotes make the shell pass spaces and $ on unchanged; paths and texts must hold
    // no single quote themselves.
    std::string command = "/usr/bin/python3 '" + (TestDataFolder() / "fonts" / "win_metrics.py").string() + "' '" +
                          fontFile.string() + "'";
    for (const std::string& t : texts)
        command += " '" + t + "'";
    std::istringstream in(CommandOutput(command));
    FontMetricsReference r;
    in >> r.ascent >> r.descent >> r.unitsPerEm;
    double v = 0;
    // Whatever follows the first three numbers is an advance; with no output at all the list stays
    // empty.
    while (in >> v)
        r.advances.push_back(v);
    return r;
}

std::filesystem::path TestDataFolder()
{
    // A variable set to nothing counts as unset. The fallback depends on the working directory,
    // which must then contain tests/data.
    if (const char* dir = std::getenv("OMBRIX_TEST_DATA"); dir != nullptr && *dir != '\0')
        return dir;
    return std::filesystem::current_path() / "tests" / "data";
}

void IsolateUserFolders()
{
    GetProcessHome();
}

void InstallTestEnvironment()
{
    IsolateUserFolders();
    // The listener list takes ownership, hence the bare new. This has to happen before
    // RUN_ALL_TESTS, or the tests run without their own home.
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestEnvironment);
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // A bare file name has no parent, and there is no folder to create for it.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
