/*
 * Works on files and folders by name: wildcard matching, listing, deleting, finding free names,
 * and converting between relative and absolute paths. Listing and deleting both go through
 * ListEntries, which takes a sorted snapshot of one folder and tells links apart from real
 * folders; wildcard tests run on decoded code points. DeleteFolderContents and RemoveFolder call
 * each other to clear a tree, and neither goes through a link. The path conversions are computed
 * on the text of the paths, and file system errors come back as return values instead of
 * exceptions.
 */
#include "core/settings/FileUtils.h"

#include "platform/base/Folders.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Code points of UTF-8 text; a byte that starts no valid sequence stands for itself.
std::vector<char32_t> DecodeUtf8(std::string_view s)
{
    std::vector<char32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        }
        // A length of 0 marks a byte that cannot start a character, and a sequence running past
        // the end of the text is refused before its bytes are read.
        bool ok = len > 0 && i + len <= s.size();
        // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            // Invalid bytes are kept apart from every real character.
            out.push_back(0x110000 + c);
            // Only one byte is skipped, so a valid character right after a broken one is still
            // recognised.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Covers ASCII and the Latin-1 capitals, whose small letters lie 0x20 higher. 0xD7 is the
// multiplication sign and has no small form. Other alphabets are compared exactly.
char32_t FoldCase(char32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    return c;
}

bool MatchCodePoints(const std::vector<char32_t>& name, const std::vector<char32_t>& pattern)
{
    // Greedy walk that falls back to the last "*": linear in practice, never recursive.
    std::size_t n = 0, p = 0;
    // starP is the last star seen and starN the place in the name where the text after that star
    // is being tried. For "a.b.txt" against "*.txt", the try at the first dot fails on "b", and
    // the star then grows until the second dot fits.
    std::size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for no characters at all.
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            // On a mismatch the last star takes one more character and the rest of the pattern
            // starts over behind it.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up; stars still left in the pattern can stand for nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Snapshot of one folder entry. A link to a folder has isLink and leadsToFolder set but not
// isFolder, and this difference keeps deletion from descending into the link's target.
struct Entry {
    fs::path path;
    std::string name;
    bool isLink = false;
    bool isFolder = false;       // the entry itself is a folder (not through a link)
    bool leadsToFolder = false;  // a folder, or a link that leads to one
};

// Serves only for sorting; name matching uses FoldCase.
std::string FoldedKey(const std::string& name)
{
    std::string key;
    key.reserve(name.size());
    for (char c : name)
        key.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    return key;
}

// The entries of a folder in name order (case ignored first), so that what happens
// after a failure does not depend on the order the file system keeps.
std::vector<Entry> ListEntries(const fs::path& folder)
{
    // The whole list is gathered before any caller acts on it, so deleting entries cannot disturb
    // a running iteration. A folder that cannot be opened gives an empty list, and an error on the
    // way ends the list at that point.
    std::vector<Entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        Entry e;
        e.path = it->path();
        e.name = e.path.filename().string();
        std::error_code sec;
        // symlink_status looks at the link itself, while status below follows it. A link whose
        // target is gone leads to no folder and is handled like a file.
        const auto ls = fs::symlink_status(e.path, sec);
        e.isLink = !sec && fs::is_symlink(ls);
        e.isFolder = !sec && fs::is_directory(ls);
        e.leadsToFolder = e.isFolder || (e.isLink && fs::is_directory(fs::status(e.path, sec)) && !sec);
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const std::string ka = FoldedKey(a.name), kb = FoldedKey(b.name);
        // Names that differ only in case fall back to the exact comparison, so "A" and "a" have a
        // fixed order too.
        return ka != kb ? ka < kb : a.name < b.name;
    });
    return entries;
}

// Deletes one non-folder entry; a regular file without write permission counts as
// read-only and stays, as it would where the program comes from.
bool DeleteFileEntry(const Entry& e)
{
    std::error_code ec;
    // The write permission is not checked for links, because removing one leaves its target alone.
    if (!e.isLink) {
        const auto st = fs::symlink_status(e.path, ec);
        if (ec)
            return false;
        if (fs::is_regular_file(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none)
            return false;
    }
    // remove gives false without an error when the entry has already gone; that counts as a
    // failure here.
    return fs::remove(e.path, ec) && !ec;
}

// Runs the step on the folder's entries in order, stopping at the first that fails;
// false for an empty folder path or a failed step.
template <typename Step>
bool EachEntryUntilFailure(const fs::path& folder, Step step)
{
    if (folder.empty())
        return false;
    for (const Entry& e : ListEntries(folder)) {
        if (!step(e))
            return false;
    }
    return true;
}

// The file-name pattern of a wildcard path and the folder it searches ("." when
// it names none); false when there is no pattern.
bool SplitWildcard(const fs::path& wildcardPath, std::string& pattern, fs::path& folder)
{
    pattern = wildcardPath.filename().string();
    if (pattern.empty())
        return false;
    folder = wildcardPath.has_parent_path() ? wildcardPath.parent_path() : fs::path(".");
    return true;
}

bool Exists(const fs::path& p)
{
    // The link is not followed, so a link without a target still occupies its name.
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

std::size_t CountCodePoints(std::string_view s)
{
    return DecodeUtf8(s).size();
}

std::vector<std::string> PathElements(const fs::path& p)
{
    // Empty elements, such as the one after a trailing slash, and "." are dropped so that equal
    // folders compare equal. The root "/" stays as an element of its own.
    std::vector<std::string> out;
    for (const auto& el : p) {
        const std::string s = el.string();
        if (!s.empty() && s != ".")
            out.push_back(s);
    }
    return out;
}

}  // namespace

bool MatchFileNamePattern(std::string_view name, std::string_view pattern)
{
    // Decoding first lets "?" stand for one whole character instead of one byte of it.
    const auto n = DecodeUtf8(name);
    const auto p = DecodeUtf8(pattern);
    if (MatchCodePoints(n, p))
        return true;
    // A trailing ".*" also matches names without any extension ("*.*" matches all).
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
        return MatchCodePoints(n, DecodeUtf8(pattern.substr(0, pattern.size() - 2)));
    return false;
}

bool DeleteFilesByPattern(const fs::path& folder, std::string_view pattern)
{
    // Folders, links to folders and names that do not match count as done, so only a failed
    // deletion stops the run. Files deleted before it stay deleted.
    return EachEntryUntilFailure(folder, [&](const Entry& e) {
        return e.leadsToFolder || !MatchFileNamePattern(e.name, pattern) || DeleteFileEntry(e);
    });
}

// With keepSubfolders, links to folders are kept as well as real folders.
bool DeleteFolderContents(const fs::path& folder, bool keepSubfolders)
{
    return EachEntryUntilFailure(folder, [&](const Entry& e) {
        if (!e.leadsToFolder)
            return DeleteFileEntry(e);
        if (keepSubfolders)
            return true;
        // A link is removed itself; what it leads to is not ours to empty.
        return e.isLink ? DeleteFileEntry(e) : RemoveFolder(e.path);
    });
}

bool RemoveFolder(const fs::path& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    // Must come before the contents are touched: listing through the link would empty the folder
    // it leads to.
    if (fs::is_symlink(fs::symlink_status(folder, ec))) {
        fs::remove(folder, ec);
        return !ec && !Exists(folder);
    }
    const bool ok = DeleteFolderContents(folder, false);
    // Tried even if some contents could not be deleted, which does no harm because remove refuses
    // a folder that is not empty.
    fs::remove(folder, ec);
    // Success is judged by whether the folder is gone, so one that did not exist to begin with
    // also gives true.
    return ok && !Exists(folder);
}

// Spaces and dots are replaced as well, so "Part 1.dxf" becomes "Part-1-dxf"; add the extension
// afterwards. All replaced characters are single ASCII bytes, which leaves UTF-8 letters whole.
void MakeValidFileName(std::string& text)
{
    static constexpr std::string_view kInvalid = "* :\\|.\"<>/?";
    for (char& c : text) {
        if (kInvalid.find(c) != std::string_view::npos)
            c = '-';
    }
    if (text.empty())
        text = "Unnamed";
}

void ListFiles(std::vector<std::string>& names, const fs::path& wildcardPath, bool withExtension)
{
    std::string pattern;
    fs::path folder;
    if (!SplitWildcard(wildcardPath, pattern, folder))
        return;
    for (const Entry& e : ListEntries(folder)) {
        if (e.leadsToFolder || !MatchFileNamePattern(e.name, pattern))
            continue;
        // Names are appended to what the list already holds. stem removes only the last extension:
        // "a.tar.gz" gives "a.tar".
        names.push_back(withExtension ? e.name : fs::path(e.name).stem().string());
    }
}

void ListSubfolders(std::vector<std::string>& names, const fs::path& wildcardPath)
{
    std::string pattern;
    fs::path folder;
    if (!SplitWildcard(wildcardPath, pattern, folder))
        return;
    for (const Entry& e : ListEntries(folder)) {
        if (e.leadsToFolder && MatchFileNamePattern(e.name, pattern))
            names.push_back(e.name);
    }
}

// At most two characters after the last underscore count as a number: "part_9" gives "part_10",
// while "part_2024" gives "part_2024_1". Leading zeros are lost, so "part_07" gives "part_8".
std::string NextNumberedName(const std::string& name)
{
    const std::size_t us = name.rfind('_');
    // Zero stands for no usable number, so "part_0" becomes "part_0_1". Two digits at most also
    // keep the sum small.
    int number = 0;
    if (us != std::string::npos && CountCodePoints(std::string_view(name).substr(us + 1)) <= 2) {
        for (std::size_t i = us + 1; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
            number = number * 10 + (name[i] - '0');
    }
    if (number > 0)
        return name.substr(0, us) + "_" + std::to_string(number + 1);
    return name + "_1";
}

fs::path MakeUniqueFileName(const fs::path& path)
{
    // With "a.txt" and "a_1.txt" present the result is "a_2.txt"; the folder and extension are
    // kept. A free or empty path comes back unchanged, and nothing is created.
    fs::path current = path;
    // Each step yields a name not tried before, and only existing names make a step,
    // so this ends.
    while (!current.empty() && Exists(current))
        current = current.parent_path() / (NextNumberedName(current.stem().string()) + current.extension().string());
    return current;
}

fs::path MakeUniqueFolderName(const fs::path& prefix)
{
    // The number is joined straight to the prefix: "tmp/job" gives "tmp/job1/" if that is free.
    // The closing slash makes parent_path() of the result name the new folder itself. Creating it
    // is left to the caller.
    const std::string base = prefix.string();
    for (uint64_t n = 1;; ++n) {
        const std::string candidate = base + std::to_string(n);
        if (!Exists(candidate))
            return fs::path(candidate + "/");
    }
}

bool MakeRelativePath(const fs::path& target, fs::path& result, const fs::path& baseFile)
{
    // Set first, so that after false the result still holds the target as it was given.
    result = target;
    if (target.empty() || baseFile.empty())
        return false;
    const fs::path t = target.lexically_normal();
    const fs::path b = baseFile.lexically_normal();
    if (t.is_absolute() != b.is_absolute() || t.root_name() != b.root_name())
        return false;
    // The base is a file, so the path starts from its folder. For target "/p/b/t.dxf" and base
    // "/p/a/x.prj" the elements "/" and "p" are common, "a" gives one "..", and the result is
    // "../b/t.dxf".
    const std::vector<std::string> from = PathElements(b.parent_path());
    const std::vector<std::string> to = PathElements(t.parent_path());
    std::size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    // Climbing out of a ".." of a relative base would need the name of a folder we do not know.
    for (std::size_t i = common; i < from.size(); ++i) {
        if (from[i] == "..")
            return false;
    }
    // A target in or below the base's folder gets a leading ".", as in "./b/t.dxf", which marks it
    // as relative.
    fs::path rel = common == from.size() ? fs::path(".") : fs::path();
    for (std::size_t i = common; i < from.size(); ++i)
        rel /= "..";
    for (std::size_t i = common; i < to.size(); ++i)
        rel /= to[i];
    rel /= t.filename();
    result = rel;
    return true;
}

bool MakeAbsolutePath(const fs::path& relativePath, fs::path& result, const fs::path& baseFile)
{
    // As in MakeRelativePath, the input is handed back when no conversion is possible.
    result = relativePath;
    if (relativePath.empty())
        return false;
    const fs::path rel = NormalizeStoredPath(relativePath.string());
    std::error_code ec;
    // Joining with an absolute path drops the base folder, so a stored absolute path is kept. A
    // relative base file is completed from the current directory.
    const fs::path full = fs::absolute(baseFile.parent_path() / rel, ec);
    if (ec || full.empty())
        return false;
    // Resolves "." and ".." in the text alone, so "/p/a/../b/t.dxf" becomes "/p/b/t.dxf" without
    // looking at the disk.
    result = full.lexically_normal();
    return true;
}

uint64_t GetFileLength(const fs::path& path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return 0;
    // Opening the file tests that it can be read, which asking for the size alone would not show.
    // Zero therefore means an empty file, a folder or an unreadable file alike.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<uint64_t>(size);
}

bool GetFileModifiedTime(const fs::path& path, int64_t& time)
{
    std::error_code ec;
    const auto ft = fs::last_write_time(path, ec);
    if (ec)
        return false;
    const auto sys = std::chrono::file_clock::to_sys(ft);
    // Whole seconds since the start of 1970 in UTC. floor rounds to the earlier second before that
    // date too, where a plain cast would round towards it. On failure time is left unset.
    time = std::chrono::floor<std::chrono::seconds>(sys).time_since_epoch().count();
    return true;
}

fs::path GetSavePathWithFilterExt(const fs::path& chosenPath, std::string_view filterPattern)
{
    // From "plan.bmp" and "Images (*.png;*.jpg)" the steps below reach "*.png;*.jpg", then
    // "*.png", then ".png", and return "plan.png".
    if (chosenPath.filename().empty() || chosenPath.stem().empty())
        return chosenPath;
    std::string_view pattern = filterPattern;
    // A whole filter text "PNG image (*.png)": its patterns stand in the parentheses.
    const std::size_t open = pattern.rfind('(');
    if (open != std::string_view::npos) {
        const std::size_t close = pattern.find(')', open);
        if (close != std::string_view::npos)
            pattern = pattern.substr(open + 1, close - open - 1);
    }
    const std::size_t first = pattern.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return chosenPath;
    pattern = pattern.substr(first);
    // Only the first pattern of the list decides the extension.
    pattern = pattern.substr(0, pattern.find_first_of("; \t"));
    const std::size_t slash = pattern.find_last_of("/\\");
    if (slash != std::string_view::npos)
        pattern = pattern.substr(slash + 1);
    const std::size_t dot = pattern.rfind('.');
    if (dot == std::string_view::npos)
        return chosenPath;
    const std::string_view ext = pattern.substr(dot);
    // Patterns such as "*.*" or "*." name no definite extension, so the chosen path stays as
    // typed.
    if (ext.size() < 2 || ext.find_first_of("*?") != std::string_view::npos)
        return chosenPath;
    fs::path result = chosenPath;
    result.replace_extension(fs::path(std::string(ext)));
    return result;
}
