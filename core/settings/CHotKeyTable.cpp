/*
 * Maps packed key combinations to command texts and keeps them in a text file. SetFilePath comes
 * before Load or Save, since both work on the remembered path. The map is keyed by the decimal
 * text of the packed value, so lookups go through PackShortcut and std::to_string. The remaining
 * static functions turn a combination into display text and decide which combinations may be
 * assigned.
 */
#include "core/settings/CHotKeyTable.h"

#include "core/settings/CScriptCommandTable.h"
#include "core/settings/CsvRecordParser.h"
#include "core/settings/TextFile.h"

#include <cstdlib>
#include <system_error>

namespace {

constexpr int32_t kAltBit = 1 << 8;
constexpr int32_t kShiftBit = 1 << 9;
constexpr int32_t kCtrlBit = 1 << 10;

bool IsUserCommand(const std::string& command)
{
    // Needs at least the two characters "M_", with the M in either case.
    return command.size() > 1 && (command[0] == 'M' || command[0] == 'm') && command[1] == '_';
}

}  // namespace

CHotKeyTable& GetHotKeyTable()
{
    static CHotKeyTable table;
    return table;
}

bool CHotKeyTable::Load()
{
    return Load(GetScriptCommandTable());
}

bool CHotKeyTable::Load(const CScriptCommandTable& commands)
{
    // Cleared before the file is looked at, so a failed load leaves an empty table and not the
    // previous shortcuts.
    Clear();
    std::error_code ec;
    if (!std::filesystem::exists(m_path, ec))
        return false;
    std::vector<std::string> lines;
    FileErrorCause cause = FileErrorCause::none;
    if (!ReadTextFileLines(m_path, lines, &cause)) {
        ReportFileException(m_path.string(), cause);
        return false;
    }
    const CsvRecordParser parser;
    for (std::string record : lines) {
        record.push_back('\n');
        std::string key, command;
        if (!parser.Parse(record, key) || !parser.Parse(record, command))
            continue;
        // Only user commands are checked against the command table; other command texts are taken
        // as they are.
        if (IsUserCommand(command) && commands.Find(command) < 0)
            continue;
        // When a key occurs on several lines, the last one kept wins.
        m_map[key] = command;
    }
    return true;
}

bool CHotKeyTable::Save() const
{
    std::string text;
    for (const auto& [key, command] : m_map)
        text += "\"" + key + "\",\"" + command + "\"\r\n";
    FileErrorCause cause = FileErrorCause::none;
    if (!WriteTextFile(m_path, text, &cause)) {
        ReportFileException(m_path.string(), cause);
        return false;
    }
    return true;
}

void CHotKeyTable::SetCommand(int32_t packed, const std::string& command)
{
    const std::string key = std::to_string(packed);
    // An empty command removes the shortcut, so SetCommand stores no empty entries.
    if (command.empty())
        m_map.erase(key);
    else
        m_map[key] = command;
}

std::string CHotKeyTable::GetCommand(int32_t packed) const
{
    const auto it = m_map.find(std::to_string(packed));
    return it == m_map.end() ? std::string() : it->second;
}

std::string CHotKeyTable::GetCommandForKeys(int key, bool alt, bool shift, bool ctrl) const
{
    return GetCommand(PackShortcut(key, alt, shift, ctrl));
}

int32_t CHotKeyTable::FindShortcut(const std::string& command) const
{
    // The keys are ordered as text, so for a command with several shortcuts "1037" is found before
    // "550". The -1 for no match cannot collide with a result of PackShortcut, which is never
    // negative.
    for (const auto& [key, cmd] : m_map)
        if (cmd == command)
            return static_cast<int32_t>(std::strtol(key.c_str(), nullptr, 10));
    return -1;
}

int32_t CHotKeyTable::PackShortcut(int key, bool alt, bool shift, bool ctrl)
{
    // The mask keeps the key code out of the modifier bits. Ctrl+C is key 13 plus 1024, giving
    // 1037; Shift+F2 is 38 plus 512, giving 550.
    return (key & 0xFF) | (alt ? kAltBit : 0) | (shift ? kShiftBit : 0) | (ctrl ? kCtrlBit : 0);
}

void CHotKeyTable::UnpackShortcut(int32_t packed, int& key, bool& alt, bool& shift, bool& ctrl)
{
    key = packed & 0xFF;
    alt = (packed & kAltBit) != 0;
    shift = (packed & kShiftBit) != 0;
    ctrl = (packed & kCtrlBit) != 0;
}

std::string CHotKeyTable::GetKeyText(int32_t packed)
{
    int key = 0;
    bool alt = false, shift = false, ctrl = false;
    UnpackShortcut(packed, key, alt, shift, ctrl);
    return GetKeyTextParts(key, alt, shift, ctrl);
}

std::string CHotKeyTable::GetKeyTextParts(int key, bool alt, bool shift, bool ctrl)
{
    // A key code outside 1-51 leaves the text empty, so only the modifier prefixes appear.
    std::string text;
    if (key >= 1 && key <= 10)
        text = std::string(1, static_cast<char>('0' + key - 1));
    else if (key >= 11 && key <= 36)
        text = std::string(1, static_cast<char>('A' + key - 11));
    else if (key >= 37 && key <= 48)
        text = "F" + std::to_string(key - 36);
    else if (key == 49)
        text = "Tab";
    else if (key == 50)
        text = "Ins";
    else if (key == 51)
        text = "Canc";
    // Each prefix goes in front of the text so far, so all three together read "Ctrl+Alt+Shift+C".
    if (shift)
        text = "Shift+" + text;
    if (alt)
        text = "Alt+" + text;
    if (ctrl)
        text = "Ctrl+" + text;
    return text;
}

bool CHotKeyTable::IsAllowedShortcut(int key, bool alt, bool shift, bool ctrl)
{
    if (key < kFirstKey || key > kLastKey)
        return false;
    const bool lettersOn = key >= 11;
    // Without a modifier: F2-F5, F7-F12 and Tab. F1, F6, digits, letters, Ins and Canc are
    // refused.
    if (!alt && !shift && !ctrl)
        return (key >= 38 && key <= 41) || (key >= 43 && key <= 48) || key == 49;
    // Shift alone adds the letters and F1 to that set; F6 stays refused.
    if (!alt && shift && !ctrl)
        return (key >= 11 && key <= 41) || (key >= 43 && key <= 48) || key == 49;
    if (!alt && !shift && ctrl) {
        // Refused with Ctrl alone: 0, A, C, N, P, S, V, Y, Z, F4, Tab and Ins.
        switch (key) {
        case 1:
        case 11:
        case 13:
        case 24:
        case 26:
        case 29:
        case 32:
        case 35:
        case 36:
        case 40:
        case 49:
        case 50: return false;
        default: return true;
        }
    }
    // Alt alone refuses F4, Tab and Ins.
    if (alt && !shift && !ctrl)
        return key != 40 && key != 49 && key != 50;
    if (alt && !shift && ctrl)
        return true;
    return lettersOn;  // Shift with Ctrl, Alt or both: letters onwards
}
