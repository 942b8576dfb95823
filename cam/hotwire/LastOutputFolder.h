#pragma once
// The folder that every path export proposes, shared by all of them while the
// program runs, and the one road by which exports and cut dialogs choose the
// file they write.

#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include <filesystem>
#include <functional>
#include <string>

std::filesystem::path& LastOutputFolder();

// A save dialog put in place of the reporter's (tests, hosts): gets the proposed
// file and the filter, gives the chosen file or empty when cancelled.
using SaveFileHost = std::function<std::string(const std::string& proposed, const std::string& filter)>;

// What the save dialog proposes, and whether the chosen folder becomes the last
// output folder.
struct OutputFileRequest {
    std::filesystem::path proposed;
    std::string filter;
    std::string defaultExtension;
    bool remembersFolder = true;
};

// The save dialog of the host when there is one, else the reporter's. Empty when
// cancelled (the last output folder stays then).
std::filesystem::path ChooseOutputFile(const OutputFileRequest& request, const SaveFileHost& host = {});

// The save dialog of an export: proposes LastOutputFolder() + name + extension;
// the chosen folder becomes the last output folder. Empty when cancelled.
std::filesystem::path ChooseOutputFile(const std::string& name, const std::string& extension, const std::string& filter,
                                       const std::string& defaultExtension);

// The controller file of a cut dialog: proposes "Untitled.nc" in the documents
// folder with the G-code filter and no default extension; the last output folder
// is left as it is.
std::filesystem::path ChooseControllerFile(const SaveFileHost& host);
