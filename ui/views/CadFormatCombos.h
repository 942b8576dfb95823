#pragma once
// The eight format combos of the main frame's format bars as the CAD view
// reaches them: the view fills them, selects values by code and hears which
// item the user picked. The frame (or a test) owns the widgets; a combo it
// does not have answers Has() with false and every other call skips it.

#include <functional>
#include <string>
#include <vector>

class CColorPalette;
class CLineweightTable;

// The combos by the command id of each.
namespace format_combo {
inline constexpr int kLinetype = 33690;
inline constexpr int kColour = 33743;
inline constexpr int kLineweight = 33746;
inline constexpr int kLayer = 33750;
inline constexpr int kHatchColour = 33821;
inline constexpr int kHatchTransparency = 33822;
inline constexpr int kHatchStyle = 33827;
inline constexpr int kTextStyle = 33834;
inline constexpr int kAll[] = {kLinetype,          kColour,     kLineweight, kLayer, kHatchColour,
                               kHatchTransparency, kHatchStyle, kTextStyle};

// Item values with a meaning of their own.
inline constexpr int kMixed = -99;         // several values: no selection
inline constexpr int kByLayer = -1;        // linetype, colour
inline constexpr int kByBlock = -2;        // linetype, colour
inline constexpr int kContinuous = -3;     // linetype
inline constexpr int kMoreLinetypes = -4;  // also: more colours, hatch styles, text styles
inline constexpr int kMoreLineweights = -6;
inline constexpr int kLayerManager = -1;  // the layer combo's last row
inline constexpr int kNoFill = -1;        // hatch colour
}  // namespace format_combo

struct FormatComboItem {
    std::string text;
    int value = 0;
};

class ICadFormatCombos {
public:
    virtual ~ICadFormatCombos() = default;
    virtual bool Has(int combo) const = 0;
    // Plain rows: text and value.
    virtual void SetItems(int combo, const std::vector<FormatComboItem>& items) = 0;
    // The colour rows of a palette (colour combo: by layer in the layer's colour, by block,
    // the palette, more...; hatch colour: none, the palette, more...).
    virtual void FillColours(int combo, const CColorPalette& palette, int layerColour) = 0;
    virtual void FillLineweights(const CLineweightTable& table, int byLayer, int byLinetype, int byColour) = 0;
    // Selects the first row of that value; kMixed clears the selection; no row: left as it was.
    virtual void SelectValue(int combo, int value) = 0;
    // Selects the row of that text ("?" clears the selection).
    virtual void SelectText(int combo, const std::string& text) = 0;
    // The selected row's value, or kMixed when none is selected.
    virtual int SelectedValue(int combo) const = 0;
    virtual std::string SelectedText(int combo) const = 0;

    // The user picked a row: the combo, its value and its text.
    std::function<void(int combo, int value, const std::string& text)> onPicked;
    // A combo closed its list: the keyboard goes back to the command line.
    std::function<void()> onClosed;
};
