#pragma once
// Part archives changed behind the program's back, for the tests of damaged
// and hostile part files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace parts3d_test {

// Rewrites an archive through Python's zipfile: every entry of the original
// but name, then name with the given bytes (a Python expression). Names go as
// given, even unsafe ones: the entry is replaced or added.
inline void RewriteArchive(const std::filesystem::path& from, const std::filesystem::path& to, const std::string& name,
                           const std::string& pythonBytes)
{
    const std::string script = "import zipfile; src = zipfile.ZipFile('" + from.string() +
                               "'); dst = zipfile.ZipFile('" + to.string() +
                               "', 'w'); [dst.writestr(i, src.read(i)) for i in src.namelist() if i != '" + name +
                               "']; dst.writestr('" + name + "', " + pythonBytes + "); dst.close()";
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\"").c_str()), 0);
}

}  // namespace parts3d_test
