#pragma once
// User commands: one script function under a command name of its own ("M_..."),
// one small INI file per command (name + ".ucm") in the user-commands folder, and up
// to 40 numbered menu places.

#include "core/settings/CScriptFile.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CScriptCommandTable {
public:
    static constexpr int kMenuPlaces = 40;
    static constexpr int kNoMenuPlace = 999;

    // Folder of the scripts; script paths in the command files are relative to it.
    void SetMacroFolder(const std::filesystem::path& folder) { m_macroFolder = folder; }
    const std::filesystem::path& GetMacroFolder() const { return m_macroFolder; }

    // Reloads the table from the folder's ".ucm" files. A command whose script or
    // function is missing is left out of the table; its file stays, so that a script
    // put back (or a drive mounted again) brings the command back.
    void Load(const std::filesystem::path& folder);

    int GetCount() const { return static_cast<int>(m_names.size()); }
    std::string GetName(int index) const;
    int Find(const std::string& name, std::string* scriptFile = nullptr, std::string* function = nullptr,
             int* language = nullptr, std::string* menuName = nullptr) const;
    bool GetCommandInfo(int index, std::string* name, std::string* scriptFile, std::string* function, int* language,
                        std::string* menuName) const;
    std::string FindByFunction(const std::string& scriptFile, const std::string& function, int language) const;
    static std::string MakeKey(const std::string& scriptFile, const std::string& function, int language);
    std::string LookupText(const std::string& menuName) const;

    // Writes the command's file and reloads; the index of the last command, or -1
    // when the file cannot be created (reported; the table is unchanged).
    int AddCommand(const std::string& name, const std::string& scriptFile, const std::string& function, int language,
                   const std::string& menuName);
    bool RemoveAt(int index);
    bool RemoveCommand(const std::string& name);

    int GetHighestMenuPosition() const { return m_highestPlace; }
    bool GetMenuSlot(int place, std::string* name, std::string* menuName) const;
    void MoveMenuSlot(int place, int distance);
    bool WriteMenuPosition(const std::string& name, int place) const;

    // Creates the loader of a script; tests put in their own.
    virtual std::unique_ptr<CScriptFile> MakeScriptFile() const { return std::make_unique<CScriptFile>(); }
    virtual ~CScriptCommandTable() = default;

    static constexpr const char* kExtension = ".ucm";

private:
    std::filesystem::path CommandFile(const std::string& name) const;
    std::filesystem::path AbsoluteScript(const std::string& stored) const;
    std::string RelativeScript(const std::string& scriptFile) const;

    std::vector<std::string> m_names;
    std::vector<std::string> m_scriptFiles;
    std::vector<std::string> m_functions;
    std::vector<int> m_languages;
    std::vector<std::string> m_menuNames;
    std::vector<std::string> m_menuPlaces = std::vector<std::string>(kMenuPlaces);
    std::map<std::string, std::string> m_functionMap;
    std::map<std::string, std::string> m_menuMap;
    std::filesystem::path m_folder;
    std::filesystem::path m_macroFolder;
    int m_highestPlace = -1;
};

// The program-wide table.
CScriptCommandTable& GetScriptCommandTable();
