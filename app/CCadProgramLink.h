#pragma once
// The link to Ombrix, the CAD program of the family, for the other programs: a
// picture goes to the copy of Ombrix that runs for this user (through its hand-over
// socket), or starts the installed Ombrix with the file as its argument.
//
// Ombrix counts as installed when its registry names an existing program file
// ("Installazione" / "ExeFileName", written at its every start), or when a program
// file "Ombrix" lies in one of the search folders (this program's folder, then the
// folders of PATH).

#include "ui/views/previews/CadProgramPort.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

inline constexpr const char* kCadProgramProfile = "Ombrix3DM";
inline constexpr const char* kCadProgramName = "Ombrix";

class CCadProgramLink final : public ICadProgramLink {
public:
    // The message when the file reached no CAD program.
    static constexpr const char* kNotHandedOver = "The file could not be opened in Ombrix: it neither runs nor is "
                                                  "installed, or it did not start.\n%1";

    // cadDataFolder: Ombrix's data folder (its registry and its hand-over socket);
    // handOverFolder: where the pictures are written.
    CCadProgramLink(std::filesystem::path cadDataFolder, std::filesystem::path handOverFolder,
                    std::vector<std::filesystem::path> searchFolders);

    // This program's folder, then PATH's folders.
    static std::vector<std::filesystem::path> DefaultSearchFolders(const std::filesystem::path& programFolder);

    bool IsAvailable() override;
    bool OpenFile(const std::filesystem::path& file) override;
    std::filesystem::path HandOverFolder() override { return m_handOverFolder; }

    // Whether a copy of Ombrix answers on its hand-over socket.
    bool FindRunningCadProgram() const;
    // The installed program file; none when Ombrix is not installed.
    std::optional<std::filesystem::path> FindInstalledCadProgram() const;

    // How an installed program is started; true when it started.
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
    // How long a running copy may take to answer.
    int timeoutMs = 5000;

private:
    std::filesystem::path m_cadDataFolder;
    std::filesystem::path m_handOverFolder;
    std::vector<std::filesystem::path> m_searchFolders;
};
