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

class PerTestEnvironment final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ombrix-test-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        g_home = tmpl;
        setenv("OMBRIX_HOME", g_home.c_str(), 1);
        g_reporter = CapturingReporter();
        SetReporter(&g_reporter);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        SetReporter(nullptr);
        std::error_code ec;
        // Tests may leave read-only files behind on purpose.
        for (auto it = std::filesystem::recursive_directory_iterator(g_home, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::permissions(g_home, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(g_home, ec);
        unsetenv("OMBRIX_HOME");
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
    std::string command = "/usr/bin/python3 '" + (TestDataFolder() / "fonts" / "win_metrics.py").string() + "' '" +
                          fontFile.string() + "'";
    for (const std::string& t : texts)
        command += " '" + t + "'";
    std::istringstream in(CommandOutput(command));
    FontMetricsReference r;
    in >> r.ascent >> r.descent >> r.unitsPerEm;
    double v = 0;
    while (in >> v)
        r.advances.push_back(v);
    return r;
}

std::filesystem::path TestDataFolder()
{
    if (const char* dir = std::getenv("OMBRIX_TEST_DATA"); dir != nullptr && *dir != '\0')
        return dir;
    return std::filesystem::current_path() / "tests" / "data";
}

void InstallTestEnvironment()
{
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestEnvironment);
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
