#pragma once
// What the fuzz targets of the part archives and of other files read from
// disk share: a reporter that says nothing, a run folder of this process with
// its own Temp folder, and the checks that nothing is left behind.

#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"
#include "SilentReporter.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace archive_fuzz {

using ::SilentReporter;

// The run folder named by the prefix, made once with the program's Temp
// folder inside it.
inline const std::filesystem::path& RunFolder(const char* prefix)
{
    static const std::filesystem::path folder = [prefix] {
        auto f = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
        std::filesystem::create_directories(f / "Temp");
        SetTempFolder(f / "Temp");
        return f;
    }();
    return folder;
}

inline bool IsEmptyFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec) && std::filesystem::is_empty(folder, ec);
}

}  // namespace archive_fuzz
