#pragma once
// Small pictures of styles and symbols, and the plain lists that style lists
// and combo boxes are filled from.
//
// Until entities draw through a device context, previews are drawn here by a
// small rasteriser: entity paths are flattened and their pieces drawn as one
// pixel wide lines into a 32-bit pixel buffer. The pictures serve previews and the symbol fingerprint, so
// they only need to be stable and to tell different drawings apart.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PathObj;

// Colours as 0x00bbggrr.
inline constexpr uint32_t kPreviewWhite = 0x00ffffff;
inline constexpr uint32_t kPreviewBlack = 0x00000000;
inline constexpr uint32_t kPreviewRed = 0x000000ff;
// The system window colour of the list and combo backgrounds.
inline constexpr uint32_t kPreviewWindowColour = 0x00ffffff;
// The mask colour of combo images, RGB(0, 0, 128).
inline constexpr uint32_t kPreviewComboMask = 0x00800000;

// A picture of width x height pixels, rows top-down, 4 bytes a pixel in the
// order blue, green, red, 0.
class CPreviewBitmap {
public:
    CPreviewBitmap() = default;
    // False (and an empty picture) for a size that is not positive or too large.
    bool Create(int width, int height);
    bool IsValid() const { return m_width > 0 && m_height > 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<uint8_t>& Bits() const { return m_bits; }

    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t colour);
    // Pixels [x0, x1) x [y0, y1), clipped.
    void FillRect(int x0, int y0, int x1, int y1, uint32_t colour);
    void DrawLine(int x0, int y0, int x1, int y1, uint32_t colour);
    int CountPixels(uint32_t colour) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_bits;
};

// World to device: device = origin + scale x world, separately in x and y
// (a negative y scale makes y point up). Device coordinates are rounded by
// adding 0.49999 and taking the floor.
struct CPreviewMapping {
    double scaleX = 1.0;
    double scaleY = -1.0;
    double originX = 0.0;
    double originY = 0.0;

    double ToDeviceX(double x) const { return originX + scaleX * x; }
    double ToDeviceY(double y) const { return originY + scaleY * y; }
    static int Round(double v);
    // Equal scales, y up, the world rectangle centred in width x height pixels;
    // a degenerate side is widened first.
    static CPreviewMapping Fit(const CRect2D& world, int width, int height);
};

// The points of a path flattened within tol; empty when it has none.
std::vector<CPoint2D> FlattenPath(const PathObj* path, double tol);
// The flattening tolerance in world units that keeps curves smooth in the
// picture; none when the mapping has no usable scale.
std::optional<double> PreviewFlattening(const CPreviewMapping& mapping);

// Resolves an entity colour code for a preview on a light background: palette
// indexes 1-255 through the default palette (7, white, draws black), every
// other code black.
uint32_t PreviewColour(int colourCode);

// Draws one flattened polyline of world points.
void DrawWorldPolyline(CPreviewBitmap& bitmap, const CPreviewMapping& mapping, const std::vector<CPoint2D>& points,
                       uint32_t colour);

// One entry of a style list or combo box: its text (and second column), the
// value kept with it (a style index or a special code) and its image (-1 none).
struct CStyleListItem {
    std::string text;
    std::string description;
    int value = 0;
    int image = -1;
    // Further columns of lists that have more than two.
    std::vector<std::string> columns = {};
};

// What a list control, combo box or tree shows: items, their images and the
// selected item (-1 none). The user interface copies it into its widgets.
struct CStyleList {
    std::vector<CStyleListItem> items;
    std::vector<CPreviewBitmap> images;
    // Images of a list are drawn transparent where they hold this colour.
    uint32_t maskColour = kPreviewBlack;
    int selected = -1;

    // Empties items and images, keeps the selection index for the caller.
    void Clear();
    // A combo remembers the selected text only when it is one of the fixed
    // entries (values -1, -2, -3).
    std::optional<std::string> RememberComboText() const;
    // Selects the first item whose text begins with text (without regard to
    // case); else, when nothing is selected and there are items, the first.
    void SelectComboText(const std::optional<std::string>& text);
    // Selects the remembered item when keepSelection and there was one, else
    // the last item (nothing for an empty list).
    void SelectListItem(int remembered, bool keepSelection);
    // Adds the picture unless it could not be made; its index or -1.
    int AddImage(CPreviewBitmap bitmap);
    // The value kept with the selected item; -1 when nothing is selected.
    int GetSelectedValue() const;
};
