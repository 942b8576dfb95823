/*
 * Holds the state and rules of a colour dialog without any widgets: the code as text, a pending
 * background colour, palette edits and the cell geometry. Open fills the text and the background
 * from the initial code and the options. Ok later turns the text into the chosen code and writes
 * the background back. Palette edits and loaded files go to the palette at once, before Ok.
 * HitTest asks GetCellRect for each cell, so one layout rules both.
 */
#include "ui/styles/CSelectColorLogic.h"

#include "core/settings/COpzioni.h"

namespace {

// Returns a reference: Open and DoubleClickCell read the option through it, and Ok assigns to it.
uint32_t& OptionsBackground(int selector)
{
    return selector == 0 ? GetOptions().CadBGColor : GetOptions().CamBGColor;
}

// Rows of the ten shades: the full colours above, darkest on top, the pale ones below.
constexpr int kShadeRow[10] = {4, 5, 3, 6, 2, 7, 1, 8, 0, 9};
constexpr int kGapPixels = 5;

int Width(const CellRect& r)
{
    return r.right - r.left + 1;
}
int Height(const CellRect& r)
{
    return r.bottom - r.top + 1;
}

}  // namespace

void CSelectColorLogic::Open()
{
    m_palette.m_backgroundSelector = m_backgroundSelector;
    m_editText = CColorPalette::CodeText(m_initialCode);
    m_backgroundColor = OptionsBackground(m_backgroundSelector);
}

void CSelectColorLogic::ClickCell(int index)
{
    if (index > 0)
        m_editText = std::to_string(index);
}

bool CSelectColorLogic::DoubleClickCell(int index)
{
    if (index >= 10 && index <= 255) {
        if (!m_chooseColor)
            return false;
        const auto c = m_chooseColor(m_palette.GetPaletteColor(index));
        if (!c)
            return false;
        m_palette.SetPaletteColor(index, *c);
        return true;
    }
    if (index == -1) {
        if (!m_chooseColor)
            return false;
        const auto c = m_chooseColor(OptionsBackground(m_backgroundSelector));
        if (!c)
            return false;
        m_backgroundColor = *c;
        return true;
    }
    return false;
}

bool CSelectColorLogic::Save()
{
    const auto path = m_chooseFile ? m_chooseFile(true) : std::nullopt;
    return path && m_palette.SaveColorsFile(*path);
}

bool CSelectColorLogic::Load()
{
    const auto path = m_chooseFile ? m_chooseFile(false) : std::nullopt;
    return path && m_palette.LoadColorsFile(*path);
}

void CSelectColorLogic::Ok()
{
    m_chosenCode = CColorPalette::ReadEditedIndex(m_editText);
    m_palette.SetUsed(m_chosenCode, m_showByBoundary != 0);
    OptionsBackground(m_backgroundSelector) = m_backgroundColor;
}

CellRect CSelectColorLogic::GetCellRect(int index) const
{
    if (index >= 1 && index <= 9) {
        const int w = Width(m_baseFrame) / 9;
        const int x = m_baseFrame.left + (index - 1) * w;
        return {x, m_baseFrame.top, x + w - 1, m_baseFrame.top + w - 1};
    }
    if (index >= 250 && index <= 255) {
        const int w = Width(m_baseFrame) / 9;
        const int x = m_greyFrame.left + (index - 250) * w;
        return {x, m_greyFrame.top, x + w - 1, m_greyFrame.top + w - 1};
    }
    // Each column holds ten shades. Index 37 is column 2, shade 7, which kShadeRow puts in row 8.
    // In the default frame cells are 13 by 14 pixels, so its corner is (14 + 26, 30 + 112 + 5) =
    // (40, 147).
    if (index >= 10 && index <= 249) {
        const int cw = Width(m_gridFrame) / 24;
        const int rh = (Height(m_gridFrame) - kGapPixels) / 10;
        const int column = (index - 10) / 10;
        const int row = kShadeRow[(index - 10) % 10];
        const int x = m_gridFrame.left + column * cw;
        const int y = m_gridFrame.top + row * rh + (row >= 5 ? kGapPixels : 0);
        return {x, y, x + cw - 1, y + rh - 1};
    }
    // The right edge lies before the left one, so Contains fails for every point.
    return {0, 0, -1, -1};
}

int CSelectColorLogic::HitTest(int x, int y) const
{
    if (m_backgroundFrame.Contains(x, y))
        return -1;
    for (int i = 1; i < 256; ++i)
        if (GetCellRect(i).Contains(x, y))
            return i;
    return -1;
}
