/*
 * Every save here comes down to one overload, which asks the host's dialog or the reporter's for a
 * file and may store its folder in the shared LastOutputFolder(). Exports start from that folder
 * and update it; controller files do neither.
 */
#include "cam/hotwire/LastOutputFolder.h"

#include "cam/hotwire/CutDialogMessages.h"
#include "platform/base/Folders.h"

std::filesystem::path& LastOutputFolder()
{
    // While this is still empty, "wing" with ".cut" is proposed as the bare relative name
    // "wing.cut".
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path ChooseOutputFile(const OutputFileRequest& request, const SaveFileHost& host)
{
    const std::string proposed = request.proposed.string();
    // SaveFileHost has no parameter for the default extension, so only the reporter's dialog
    // receives it.
    const std::string chosen = host
                                   ? host(proposed, request.filter)
                                   : GetReporter().ChooseFileToSave(proposed, request.filter, request.defaultExtension);
    if (chosen.empty())
        return {};
    const std::filesystem::path path(chosen);
    if (request.remembersFolder)
        LastOutputFolder() = path.parent_path();
    return path;
}

std::filesystem::path ChooseOutputFile(const std::string& name, const std::string& extension, const std::string& filter,
                                       const std::string& defaultExtension)
{
    return ChooseOutputFile({LastOutputFolder() / (name + extension), filter, defaultExtension, true});
}

std::filesystem::path ChooseControllerFile(const SaveFileHost& host)
{
    return ChooseOutputFile({GetDocumentsFolder() / "Untitled.nc", cut_dialog_msg::kGCodeFilterText, "", false}, host);
}
