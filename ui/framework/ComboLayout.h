#pragma once
// Where an owner-drawn combo item's icon, texts and column lines go, apart from the
// painting, and which state cell of the layer list's strip a click hits.

#include <optional>
#include <vector>

struct ComboRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct ComboItemLayout {
    std::optional<ComboRect> icon;   // where the icon goes, when the item shows one
    std::vector<ComboRect> columns;  // the text of column 0 goes in the first
    std::vector<int> separators;     // x of the grey lines between columns
};

// item: the item's rectangle. iconWidth, iconHeight: the item's image (0 when it shows
// none); indent: the width of the list's first image, by which the text moves right.
ComboItemLayout LayoutComboItem(const ComboRect& item, int iconWidth, int iconHeight, int indent,
                                const std::vector<int>& columnWidths);

// The state cells of a layer's strip in the layer list, 20 pixels each from the left.
enum class LayerStripCell { On, Add, Lock, Select, Snap, Print, Colour, Current };
inline constexpr int kLayerStripCellWidth = 20;
inline constexpr int kLayerStripWidth = 8 * kLayerStripCellWidth;
// The cell at x, none beyond the strip.
std::optional<LayerStripCell> LayerStripCellAt(int x);
