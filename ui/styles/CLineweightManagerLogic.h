#pragma once
// What the "Lineweight manager" does, apart from its window: the list of codes and its
// buttons, the colour associations, ".lwe" files, and the snapshot that Cancel restores.

#include "core/settings/CLineweightTable.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CColorPalette;

class CLineweightManagerLogic {
public:
    // The value prompt: prompt, unit text, decimals, initial value -> a value or nothing.
    using ValuePrompt = std::function<std::optional<double>(const std::string& prompt, const std::string& unit,
                                                            int decimals, double initial)>;
    using FileChooser = std::function<std::optional<std::filesystem::path>(bool save)>;

    explicit CLineweightManagerLogic(CLineweightTable& table) : m_table(table) {}

    void Open() { m_table.TakeSnapshot(); }
    // Codes of the list's rows, in order.
    std::vector<int> GetRowCodes() const;
    std::vector<std::string> GetRowTexts() const;
    int RowOfCode(int code) const;

    bool CanModify(int row) const;
    bool CanRemove(int row) const { return CanModify(row); }
    bool CanSetDefault(int row) const;

    bool NewLineweight();
    bool ModifyLineweight(int row);
    bool RemoveLineweight(int row);
    bool SetAsDefault(int row);
    void SetUnit(int unit);
    void ApplyToColors(const std::vector<int>& colors, int code);
    bool Save();
    bool Load();
    void Ok(int row);
    void Cancel() { m_table.RestoreSnapshot(); }

    CLineweightTable& m_table;
    CColorPalette* m_palette = nullptr;
    ValuePrompt m_prompt;
    FileChooser m_chooseFile;
};
