#pragma once
// Line-wise reading and writing of the program's small Windows-1252 text files
// (units, shortcuts, font factors, templates). Text in memory is UTF-8.

#include "core/settings/FileException.h"

#include <filesystem>
#include <string>
#include <vector>

// The file's lines without their ends; CR LF, LF and CR all end a line. False (and
// cause set) when the file cannot be read.
bool ReadTextFileLines(const std::filesystem::path& path, std::vector<std::string>& lines,
                       FileErrorCause* cause = nullptr);

// Writes text (UTF-8, lines already ended) as Windows-1252, replacing the file safely:
// on failure the old file stays as it was. False (and cause set) on failure.
bool WriteTextFile(const std::filesystem::path& path, const std::string& text, FileErrorCause* cause = nullptr);
