#pragma once
// What the "Select Color" dialog does, apart from its window: the code typed or
// picked, palette edits by double click, the background colour, ".cco" files, and
// the cell layout of the palette view.

#include "core/settings/CColorPalette.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

struct CellRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // inclusive
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

class CSelectColorLogic {
public:
    // The colour chooser: a colour, or nothing on Cancel.
    using ColorChooser = std::function<std::optional<uint32_t>(uint32_t start)>;
    // The file chooser for ".cco" files: a path, or nothing on Cancel.
    using FileChooser = std::function<std::optional<std::filesystem::path>(bool save)>;

    explicit CSelectColorLogic(CColorPalette& palette) : m_palette(palette) {}

    // Frames of the three cell areas and of the background swatch, in pixels.
    CellRect m_gridFrame{14, 30, 331, 179};
    CellRect m_baseFrame{12, 210, 187, 233};
    CellRect m_greyFrame{12, 236, 153, 259};
    CellRect m_backgroundFrame{128, 400, 153, 424};

    void Open();
    void SetEditText(const std::string& text) { m_editText = text; }
    const std::string& GetEditText() const { return m_editText; }
    void ClickCell(int index);
    // True when something changed.
    bool DoubleClickCell(int index);
    void PressByLayer() { m_editText = g_textByLayer; }
    void PressByBlock() { m_editText = g_textByBlock; }
    void PressByBoundary() { m_editText = g_textByBoundary; }
    bool Save();
    bool Load();
    void Reset() { m_palette.ResetToDefault(); }
    void Ok();

    CellRect GetCellRect(int index) const;
    // The palette index under the point; -1 for the background swatch, gaps and outside.
    int HitTest(int x, int y) const;

    CColorPalette& m_palette;
    int m_backgroundSelector = 0;
    int m_initialCode = 0;
    int m_chosenCode = -1;
    int m_showByLayer = 1;
    int m_showByBlock = 1;
    int m_showByBoundary = 0;
    uint32_t m_backgroundColor = 0;
    ColorChooser m_chooseColor;
    FileChooser m_chooseFile;

private:
    std::string m_editText;
};
