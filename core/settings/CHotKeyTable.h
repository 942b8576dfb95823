#pragma once
// Keyboard shortcuts of the CAD commands: packed key value -> command text, kept in
// "CadKeys.acc" of the data folder as lines "\"<value>\",\"<command>\"".
//
// Packed value: bits 0-7 key code (1-10 digits 0-9, 11-36 letters A-Z, 37-48 F1-F12,
// 49 Tab, 50 Insert, 51 Delete), bit 8 Alt, bit 9 Shift, bit 10 Ctrl.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

class CScriptCommandTable;

class CHotKeyTable {
public:
    static constexpr int kFirstKey = 1;
    static constexpr int kLastKey = 51;

    void SetFilePath(const std::filesystem::path& path) { m_path = path; }
    const std::filesystem::path& GetFilePath() const { return m_path; }

    // Shortcuts of user commands ("M_...") that the command table does not hold are
    // dropped. False for a missing file (no message) or an unreadable one (reported).
    bool Load(const CScriptCommandTable& commands);
    bool Load();  // against the program-wide command table
    // CR LF lines; an unwritable file is reported and left as it was.
    bool Save() const;

    void Clear() { m_map.clear(); }
    int GetCount() const { return static_cast<int>(m_map.size()); }
    void SetCommand(int32_t packed, const std::string& command);
    std::string GetCommand(int32_t packed) const;
    std::string GetCommandForKeys(int key, bool alt, bool shift, bool ctrl) const;
    int32_t FindShortcut(const std::string& command) const;

    static int32_t PackShortcut(int key, bool alt, bool shift, bool ctrl);
    static void UnpackShortcut(int32_t packed, int& key, bool& alt, bool& shift, bool& ctrl);
    static std::string GetKeyText(int32_t packed);
    static std::string GetKeyTextParts(int key, bool alt, bool shift, bool ctrl);
    static bool IsAllowedShortcut(int key, bool alt, bool shift, bool ctrl);

private:
    std::filesystem::path m_path;
    std::map<std::string, std::string> m_map;  // decimal packed value -> command
};

// The program-wide table.
CHotKeyTable& GetHotKeyTable();
