/*
 * Works out per-user folders from environment variables afresh on each call, and matches stored
 * file names to what is on disk. Both folder functions end in the current profile name, so
 * SetProfileName must run before a caller keeps their result. No folder is created here.
 */
#include "platform/base/Folders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace {

// Built on first use, so static initialisers elsewhere can call it; no lock guards later changes.
std::string& ProfileName()
{
    static std::string name = "Ombrix3DM";
    return name;
}

std::string& ProgramName()
{
    static std::string name = "Ombrix";
    return name;
}

std::filesystem::path EnvPath(const char* var)
{
    const char* v = std::getenv(var);
    // An empty variable counts as unset; otherwise the folders built on it would become relative
    // paths.
    if (v == nullptr || *v == '\0')
        return {};
    return std::filesystem::path(v);
}

std::filesystem::path HomeFolder()
{
    auto home = EnvPath("HOME");
    return home.empty() ? std::filesystem::path("/tmp") : home;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The size test comes first because std::equal would read past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const std::string& GetProfileName()
{
    return ProfileName();
}
void SetProfileName(const std::string& profile)
{
    ProfileName() = profile;
}
const std::string& GetProgramName()
{
    return ProgramName();
}
void SetProgramName(const std::string& name)
{
    ProgramName() = name;
}

std::filesystem::path GetDataFolder()
{
    if (auto home = EnvPath("OMBRIX_HOME"); !home.empty())
        return home / GetProfileName();
    auto config = EnvPath("XDG_CONFIG_HOME");
    if (config.empty())
        config = HomeFolder() / ".config";
    return config / GetProfileName();
}

std::filesystem::path GetDocumentsFolder()
{
    if (auto home = EnvPath("OMBRIX_HOME"); !home.empty())
        return home / "Documents" / GetProfileName();
    return HomeFolder() / "Documents" / GetProfileName();
}

std::filesystem::path FindFileNoCase(const std::filesystem::path& folder, const std::string& name)
{
    std::error_code ec;
    const auto exact = folder / name;
    if (std::filesystem::exists(exact, ec))
        return exact;
    // A missing or unreadable folder sets ec, which skips the loop instead of throwing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (EqualNoCase(it->path().filename().string(), name))
            return it->path();
    }
    // Nothing matched: the caller gets a path that may not exist.
    return exact;
}

std::filesystem::path NormalizeStoredPath(const std::string& stored)
{
    std::string s = stored;
    std::replace(s.begin(), s.end(), '\\', '/');
    // "C:\Maps\a.png" becomes "/Maps/a.png", while "C:a.png" becomes the relative "a.png".
    if (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':')
        s.erase(0, 2);
    return std::filesystem::path(s);
}
