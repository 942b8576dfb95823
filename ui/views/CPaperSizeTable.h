#pragma once
// The named paper sizes of "PSize.ini" (data folder), one paper a line: the
// name in double quotes, width and height in millimetres and a flag for the
// papers most commonly used. The paper combos of the print settings are
// built from it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct PaperSize {
    std::string name;
    double width = 0.0;  // millimetres
    double height = 0.0;
    bool common = false;
};

// One item of a paper combo: its text and its data (index + 1 upright,
// -(index + 1) rotated).
struct PaperComboItem {
    std::string text;
    int32_t data = 0;
};

struct PaperComboFill {
    std::vector<PaperComboItem> items;
    int selected = -1;  // -1: none
};

struct PaperChoice {
    std::string name;
    double width = 0.0;
    double height = 0.0;
    bool rotated = false;
};

class CPaperSizeTable {
public:
    // Fallback when a paper is not found: A4 upright.
    static constexpr double kFallbackWidth = 210.0;
    static constexpr double kFallbackHeight = 297.0;

    // Reads "PSize.ini" of the data folder.
    CPaperSizeTable();
    // A file that cannot be opened is reported and leaves the table empty; a
    // malformed line is reported and skipped.
    explicit CPaperSizeTable(const std::filesystem::path& file);

    const std::vector<PaperSize>& Papers() const { return m_papers; }
    // By name, ignoring case; nullopt (and the fallback size for the caller) when unknown.
    std::optional<PaperSize> GetPaperSize(const std::string& name) const;
    // The smallest paper holding width x height; with allowRotated a paper
    // turned by a quarter may win (its sides come back swapped).
    std::optional<PaperChoice> FindBestFit(double width, double height, bool allowRotated, bool onlyCommon) const;
    // The combo items and the one to select for the current name and printing
    // area (previousData: the data of the item selected before the refill).
    PaperComboFill FillCombo(bool onlyCommon, const std::string& currentName, double areaWidth, double areaHeight,
                             std::optional<int32_t> previousData = std::nullopt) const;
    // The paper an item's data stands for.
    std::optional<PaperChoice> Selection(int32_t data) const;

private:
    std::vector<PaperSize> m_papers;
};
