#pragma once
// The pictures of the layer and layer-filter lists, drawn in code: row marks, the
// six layer states off and on, and colour swatches. Every picture is 48 x 16 on a
// transparent ground; a state's pictogram sits at the left, so that the narrow
// state columns still show it whole.
//
// Where they sit in a list's images: the row marks first (the filter list has its
// funnel, the layer list the blank, current, "XRef" and "MFile" marks), then the
// twelve state pictures in the order On, Add, Lock, Select, Snap, Print, off before
// on, then, when the list has a palette, a swatch for each palette index 1 to 255.

#include <QIcon>
#include <QPixmap>

#include <cstdint>
#include <vector>

class CColorPalette;

enum class LayerStatePicture { On, Add, Lock, Select, Snap, Print };
enum class ListRowMark { Filter, Blank, Current, XRef, MFile };

inline constexpr int kListPictureWidth = 48;
inline constexpr int kListPictureHeight = 16;

QPixmap DrawLayerStatePicture(LayerStatePicture state, bool on);
QPixmap DrawListRowMark(ListRowMark mark);
// rgb as the palette keeps it (red in the low byte).
QPixmap DrawColourSwatch(uint32_t rgb);

// The image numbers of one list's pictures.
struct LayerListImageLayout {
    std::vector<ListRowMark> marks;
    bool swatches = false;

    int FirstState() const { return static_cast<int>(marks.size()); }
    int FirstSwatch() const { return FirstState() + 12; }
    // -1 (no picture) for a mark the list lacks.
    int MarkImage(ListRowMark mark) const;
    // value -1 (any) has no picture; 0 off, anything else on.
    int StateImage(LayerStatePicture state, int32_t value) const;
    // -1 without swatches or outside the palette indexes 1 to 255.
    int SwatchImage(int colour) const;
};

// The filter list: its funnel, then states and swatches (with a palette).
LayerListImageLayout FilterListImageLayout(bool palette);
// The layer list: blank, current, "XRef", "MFile", then states and swatches.
LayerListImageLayout LayerListImageLayoutOf(bool palette);
// The pictures of a layout, in image order; the swatches from the palette.
std::vector<QIcon> BuildListImages(const LayerListImageLayout& layout, const CColorPalette* palette);
