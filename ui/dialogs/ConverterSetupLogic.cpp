/*
 * Looks for the converter program folder by folder and raises a too short running time to the
 * minimum. SearchConverter chooses the roots and their order, and SearchConverterFolder examines
 * one folder; the first program found ends the search. Disk errors while testing or listing a
 * folder go into an error code and count as nothing found.
 */
#include "ui/dialogs/ConverterSetupLogic.h"

#include <cctype>
#include <system_error>

namespace {

constexpr int kShortestTimeout = 4;
constexpr std::size_t kLongestEnvironmentValue = 520;

// The casts to unsigned char are needed because std::toupper is undefined for negative values,
// which a plain char may hold.
bool HasPrefixNoCase(const std::string& name, const std::string& prefix)
{
    if (name.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string Joined(const std::string& folder, const std::string& name)
{
    return (std::filesystem::path(folder) / name).string();
}

}  // namespace

std::optional<std::filesystem::path> SearchConverterFolder(const std::string& folder, bool recursive)
{
    if (folder.empty())
        return std::nullopt;
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::path(folder) / kConverterProgramName;
    if (std::filesystem::is_regular_file(program, ec))
        return program;
    // A folder that cannot be listed gives no entries. The call for a sub-folder passes false,
    // which keeps the search one level deep.
    if (recursive)
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (HasPrefixNoCase(name, "ODA"))
                if (auto found = SearchConverterFolder(it->path().string(), false))
                    return found;
        }
    const std::string x86 = " (x86)";
    // "C:\Program Files (x86)\Oda" is tried again as "C:\Program Files\Oda". Each such call has a
    // shorter name, so the recursion ends.
    if (const std::size_t at = folder.find(x86); at != std::string::npos) {
        std::string without = folder;
        without.erase(at, x86.size());
        return SearchConverterFolder(without, recursive);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> SearchConverter(const ConverterSearchRoots& roots)
{
    if (!roots.programFiles64.empty()) {
        if (auto found = SearchConverterFolder(roots.programFiles64, true))
            return found;
        if (auto found = SearchConverterFolder(Joined(roots.programFiles64, "Oda"), true))
            return found;
    }
    // Once this root is known its answer is final; programW6432 is reached only when
    // programFiles32 is empty.
    if (!roots.programFiles32.empty()) {
        if (auto found = SearchConverterFolder(roots.programFiles32, true))
            return found;
        return SearchConverterFolder(Joined(roots.programFiles32, "Oda"), false);
    }
    if (roots.programW6432.empty() || roots.programW6432.size() > kLongestEnvironmentValue)
        return std::nullopt;
    if (auto found = SearchConverterFolder(roots.programW6432, true))
        return found;
    return SearchConverterFolder(Joined(roots.programW6432, "Oda"), true);
}

int ConverterTimeoutSeconds(int typed)
{
    return typed < kShortestTimeout ? kShortestTimeout : typed;
}
