#pragma once
// Where the outside DWG/DXF converter is looked for, and the limits of its
// set-up: the program-files folders the system names (and the one the
// environment names), each searched directly and in its folders "ODA...".

#include <filesystem>
#include <optional>
#include <string>

inline constexpr const char* kConverterProgramName = "ODAFileConverter.exe";

// The folders searched, in order; empty ones are unknown.
struct ConverterSearchRoots {
    std::string programFiles64;
    std::string programFiles32;
    std::string programW6432;  // the environment's value, used when neither is known
};

// folder/ODAFileConverter.exe; with recursive, also in each sub-folder whose
// name begins with "ODA" (not deeper); a folder named with " (x86)" is also
// searched without it.
std::optional<std::filesystem::path> SearchConverterFolder(const std::string& folder, bool recursive);
std::optional<std::filesystem::path> SearchConverter(const ConverterSearchRoots& roots);
// A running time below 4 seconds becomes 4.
int ConverterTimeoutSeconds(int typed);
