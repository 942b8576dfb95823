#pragma once
// File and folder helpers: cleaning work folders, inventing names that do not exist
// yet, listing folders, relative paths of referenced files.
//
// Names are UTF-8. Wildcard patterns take "*" (any run of characters) and "?" (one
// character) and match without regard to case; "*.*" matches every name, as it did
// where the program's data files come from.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Whether a file name matches a wildcard pattern.
bool MatchFileNamePattern(std::string_view name, std::string_view pattern);

// Deletes each file (not folder) of folder whose name matches pattern. Entries go in
// name order; once a deletion fails, the result is false and nothing further is
// deleted. A file without write permission is read-only and is not deleted. False at
// once for an empty folder; true for a missing one (nothing was tried).
bool DeleteFilesByPattern(const std::filesystem::path& folder, std::string_view pattern);

// Deletes every file of folder and, unless keepSubfolders, every subfolder with its
// contents (a link is removed, never followed). Same result rules as above.
bool DeleteFolderContents(const std::filesystem::path& folder, bool keepSubfolders);

// Empties folder and removes it. True when both succeeded (or the folder was not there).
bool RemoveFolder(const std::filesystem::path& folder);

// Replaces each of * blank : \ | . " < > / ? by "-"; an empty text becomes "Unnamed".
void MakeValidFileName(std::string& text);

// Appends the name of each non-folder entry that matches the last element of
// wildcardPath ("folder/*.vk1"), in name order; without extension unless withExtension.
void ListFiles(std::vector<std::string>& names, const std::filesystem::path& wildcardPath, bool withExtension);

// Appends the name of each folder entry that matches, in name order.
void ListSubfolders(std::vector<std::string>& names, const std::filesystem::path& wildcardPath);

// The path itself when nothing of that name exists; else the first free name of the
// sequence Part.vk1 -> Part_1.vk1 -> Part_2.vk1 ... (a number of one or two digits
// behind the last underscore counts up; Part_100.vk1 goes on as Part_100_1.vk1).
std::filesystem::path MakeUniqueFileName(const std::filesystem::path& path);
// One step of that sequence on a bare name: Part -> Part_1, Part_1 -> Part_2.
std::string NextNumberedName(const std::string& name);

// prefix followed by the smallest number n from 1 up whose folder does not exist, and "/".
std::filesystem::path MakeUniqueFolderName(const std::filesystem::path& prefix);

// The target file's path relative to the base file's folder, beginning "./" or "../".
// When none exists (one path absolute and the other relative, an empty path, a base
// folder above a relative start) result is the target unchanged and the return is false.
bool MakeRelativePath(const std::filesystem::path& target, std::filesystem::path& result,
                      const std::filesystem::path& baseFile);

// relativePath (backslashes taken as separators) resolved against the base file's
// folder and normalised to an absolute path. On failure (an empty path) result is
// relativePath unchanged and the return is false.
bool MakeAbsolutePath(const std::filesystem::path& relativePath, std::filesystem::path& result,
                      const std::filesystem::path& baseFile);

// Size in bytes; 0 when the file cannot be opened for reading (or is a folder).
uint64_t GetFileLength(const std::filesystem::path& path);

// Last modification in seconds since 1970; false when the entry's status cannot be read.
bool GetFileModifiedTime(const std::filesystem::path& path, int64_t& time);

// The path chosen in a save dialog with the extension of the selected filter in place
// of the typed one. filterPattern is the filter's pattern ("*.png", also "*.png;*.PNG"
// or a whole "PNG image (*.png)"): its first pattern counts. A pattern whose
// extension is empty or holds a wildcard ("*.*") leaves the path unchanged, as does a
// path without a file name.
std::filesystem::path GetSavePathWithFilterExt(const std::filesystem::path& chosenPath, std::string_view filterPattern);
