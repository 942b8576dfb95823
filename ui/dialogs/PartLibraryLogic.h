#pragma once
// The part-library folder as the part dialog shows it: its sub-folders and
// library files (drawings "*.vk1") in a tree, folders numbered from 1 and
// files from 100001 in the order they are met, each folder's sub-folders
// (with their contents) before its files.

#include <filesystem>
#include <string>
#include <vector>

struct PartLibraryItem {
    static constexpr int kFirstFolder = 1;
    static constexpr int kFirstFile = 100001;

    int number = 0;
    int parent = -1;   // index of the parent item; -1 at the top
    std::string name;  // a folder's name, a file's name without extension
    std::filesystem::path path;
    bool IsFolder() const { return number < kFirstFile; }
};

// Folders whose name begins with "." are left out; file names match
// case-insensitively. Entries of a folder in name order.
std::vector<PartLibraryItem> ScanPartLibrary(const std::filesystem::path& root);
// The index of the item with that number; -1 when none has it.
int FindPartLibraryItem(const std::vector<PartLibraryItem>& items, int number);
