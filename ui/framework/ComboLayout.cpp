/*
 * Computes the rectangles of an owner-drawn combo item and maps a click on the layer strip to its
 * cell.
 */
#include "ui/framework/ComboLayout.h"

ComboItemLayout LayoutComboItem(const ComboRect& item, int iconWidth, int iconHeight, int indent,
                                const std::vector<int>& columnWidths)
{
    ComboItemLayout layout;
    // One pixel of air on either side.
    ComboRect work{item.left + 1, item.top, item.right - 1, item.bottom};
    if (iconWidth > 0) {
        const int height = work.bottom - work.top;
        // A lower icon is centred; one as high as the item or higher starts at its top and may
        // reach past the bottom.
        const int top = iconHeight < height ? (work.top + work.bottom - iconHeight) / 2 : work.top;
        layout.icon = ComboRect{work.left, top, work.left + iconWidth, top + iconHeight};
        work.left += indent;
    }
    if (columnWidths.size() <= 1) {
        layout.columns.push_back(work);
        return layout;
    }
    int sum = 0;
    for (std::size_t k = 0; k < columnWidths.size(); ++k) {
        const bool last = k + 1 == columnWidths.size();
        // The last column takes all remaining room, whatever its own width. An item from 0 to 100
        // without an icon and widths 30, 40, 50 gives columns 2..31, 32..71 and 72..99, with
        // separators at 31 and 71.
        const int right = last ? work.right : work.left + sum + columnWidths[k];
        layout.columns.push_back({work.left + sum + 1, work.top, right, work.bottom});
        if (!last)
            layout.separators.push_back(work.left + sum + columnWidths[k]);
        sum += columnWidths[k];
    }
    return layout;
}

std::optional<LayerStripCell> LayerStripCellAt(int x)
{
    if (x < 0 || x >= kLayerStripWidth)
        return std::nullopt;
    return static_cast<LayerStripCell>(x / kLayerStripCellWidth);
}
