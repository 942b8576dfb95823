#pragma once
// The folder that every path export proposes, shared by all of them while the
// program runs, and the steps every export takes before it writes.

#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include <filesystem>
#include <string>

std::filesystem::path& LastOutputFolder();

// The save dialog of an export: proposes LastOutputFolder() + name + extension;
// the chosen folder becomes the last output folder. Empty when cancelled.
std::filesystem::path ChooseOutputFile(const std::string& name, const std::string& extension, const std::string& filter,
                                       const std::string& defaultExtension);
