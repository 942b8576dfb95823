#include "cam/hotwire/LastOutputFolder.h"

std::filesystem::path& LastOutputFolder()
{
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path ChooseOutputFile(const std::string& name, const std::string& extension, const std::string& filter,
                                       const std::string& defaultExtension)
{
    const std::filesystem::path proposed = LastOutputFolder() / (name + extension);
    const std::string chosen = GetReporter().ChooseFileToSave(proposed.string(), filter, defaultExtension);
    if (chosen.empty())
        return {};
    const std::filesystem::path path(chosen);
    LastOutputFolder() = path.parent_path();
    return path;
}
