/*
 * Flattens a folder tree into one list where each item points to its parent by index, -1 at the
 * top level. The recursive scan shares that list and two running counters, so numbering continues
 * across folders. A linear lookup turns a number back into an index.
 */
#include "ui/dialogs/PartLibraryLogic.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool IsLibraryFile(const std::filesystem::path& p)
{
    const std::string name = Lower(p.filename().string());
    // The size test comes first because a shorter name would wrap the subtraction and make compare
    // throw.
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".vk1") == 0;
}

void ScanFolder(const std::filesystem::path& folder, int parent, std::vector<PartLibraryItem>& items, int& folders,
                int& files)
{
    std::vector<std::filesystem::path> subFolders, libraries;
    std::error_code ec;
    // An error ends the loop without throwing, so an unreadable root yields an empty list.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        const std::string name = p.filename().string();
        std::error_code kind;
        if (it->is_directory(kind)) {
            if (!name.empty() && name.front() != '.')
                subFolders.push_back(p);
        } else if (IsLibraryFile(p)) {
            libraries.push_back(p);
        }
    }
    // Directory iteration order is unspecified; sorting keeps numbering repeatable for an
    // unchanged tree.
    std::sort(subFolders.begin(), subFolders.end());
    std::sort(libraries.begin(), libraries.end());
    for (const std::filesystem::path& p : subFolders) {
        items.push_back({++folders, parent, p.filename().string(), p});
        // The folder just pushed is last, so its index becomes its children's parent.
        ScanFolder(p, static_cast<int>(items.size()) - 1, items, folders, files);
    }
    for (const std::filesystem::path& p : libraries)
        items.push_back({++files, parent, p.stem().string(), p});
}

}  // namespace

std::vector<PartLibraryItem> ScanPartLibrary(const std::filesystem::path& root)
{
    std::vector<PartLibraryItem> items;
    // Starts one below because the scan increments before use.
    int folders = PartLibraryItem::kFirstFolder - 1;
    int files = PartLibraryItem::kFirstFile - 1;
    ScanFolder(root, -1, items, folders, files);
    return items;
}

int FindPartLibraryItem(const std::vector<PartLibraryItem>& items, int number)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].number == number)
            return static_cast<int>(i);
    return -1;
}
