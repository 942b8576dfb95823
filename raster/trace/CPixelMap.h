#pragma once
// The pixel map that tracing walks and marks: one byte per pixel of a
// two-colour image (0 background, 1 foreground not yet traced, 2 walked,
// 3 a border during thinning or a walked pixel that still touches untraced
// foreground), the zone operations that clean a two-colour image (borders,
// erosion, dilation) and the contour follower that walks one-pixel chains.

#include "platform/image/PaletteImage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A palette image with its size: the form of the pictures that are traced.
struct CTraceImage {
    int32_t width = 0;
    int32_t height = 0;
    PaletteImage image;

    bool IsTwoColour() const
    {
        return image.palette.size() == 2 &&
               image.indexes.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    uint8_t At(int32_t c, int32_t r) const { return image.indexes[static_cast<std::size_t>(r) * width + c]; }
};

struct PixelPoint {
    int32_t col = 0;
    int32_t row = 0;
    bool operator==(const PixelPoint&) const = default;
};
using CPixelPointArray = std::vector<PixelPoint>;

// Corner pixels of a zone; the operations visit columns x0 + 1 to x1 - 2 and
// rows y0 + 1 to y1 - 2 only, so every visited pixel has all eight neighbours.
struct PixelZone {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
};

enum class NeighbourBit : uint8_t { N = 1, NE = 2, E = 4, SE = 8, S = 16, SW = 32, W = 64, NW = 128 };

class CPixelMap {
public:
    // A 256-entry table of neighbour codes (1 where the code is listed).
    using CodeTable = std::array<uint8_t, 256>;
    static CodeTable MakeTable(std::initializer_list<int> codes);
    // Palette index to map value: 1 for the foreground's indexes, 0 for the others.
    using IndexTable = std::array<uint8_t, 256>;

    // False (the map as it was) unless the image has exactly two palette
    // colours; the foreground is the entry with the smaller red component
    // (index 1 on a tie).
    bool FromImage(const CTraceImage& image);
    // The map of the pixels the table takes to 1, foreground index 1; false
    // (the map as it was) when there are not width x height indexes.
    bool FromIndexes(int32_t width, int32_t height, std::span<const uint8_t> indexes, const IndexTable& table);
    // The borders of that picture inside the zone, as Borders finds them, and
    // 0 outside the zone's inner pixels: one pass over the indexes, with no
    // copy of the picture.
    bool BordersFromIndexes(int32_t width, int32_t height, std::span<const uint8_t> indexes, const IndexTable& table,
                            const PixelZone& zone, bool outer);
    // Foreground where the value is 1 (ToImageAll: any non-zero value); false
    // unless the image has two colours and the map's size.
    bool ToImage(CTraceImage& image) const;
    bool ToImageAll(CTraceImage& image) const;
    // The whole image index 0, then the zone's inner pixels written.
    bool ToImageZone(CTraceImage& image, const PixelZone& zone) const;
    void Clear();

    bool IsEmpty() const { return m_data.empty(); }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t ForegroundIndex() const { return m_foreground; }
    int32_t BackgroundIndex() const { return m_background; }

    // 0 outside the map; set only inside.
    uint8_t GetChecked(int32_t c, int32_t r) const;
    void SetChecked(int32_t c, int32_t r, uint8_t v);
    uint8_t Get(int32_t c, int32_t r) const { return m_data[Index(c, r)]; }
    void Set(int32_t c, int32_t r, uint8_t v) { m_data[Index(c, r)] = v; }
    const std::vector<uint8_t>& Data() const { return m_data; }

    // Sum of the weights of the non-zero neighbours (N 1, NE 2, E 4, ... NW 128).
    int NeighbourCode(int32_t c, int32_t r) const;
    int CountNeighbours(int32_t c, int32_t r) const;
    bool HasNeighbour8(int32_t c, int32_t r) const;
    bool HasNeighbour4(int32_t c, int32_t r) const;
    bool HasBackgroundNeighbour(int32_t c, int32_t r) const;
    // The first neighbour that may still be walked (bit 0 set), bounds checked.
    std::optional<PixelPoint> FindFirstNeighbour(int32_t c, int32_t r) const;
    void KeepBit0();
    void ResetMarks();
    // The pixel itself when it is 1, else the first 1 on the square rings up
    // to the radius (ring corners are not probed).
    std::optional<PixelPoint> FindNearestSet(int32_t c, int32_t r, int32_t radius) const;

    // Zone operations on a two-colour image; false when it has not two colours.
    static bool Borders(CTraceImage& image, const PixelZone& zone, bool outer);
    static bool Erode(CTraceImage& image, int steps, const PixelZone& zone);
    static bool Dilate(CTraceImage& image, int steps, const PixelZone& zone);

    // Thinning steps on the map itself (see CPixelMapThinner).
    void MarkBorders(const PixelZone& zone);
    int ThinPass(const PixelZone& zone, const CodeTable& table);
    void ThinToOnePixel(const PixelZone& zone, const CodeTable& table);
    // Erases open branches until only closed curves are left; the count erased.
    int PruneOpenBranches(const PixelZone& zone);

    // --- contour follower -----------------------------------------------------------------------
    // Walks the chain through the start pixel both ways into the dense list
    // (every pixel passed) and the corner list (where the walk turns); chain
    // pixels that still touch untraced foreground are pushed on the stack.
    // False when the map is empty or the start has no walkable neighbour.
    bool FollowContour(int32_t c, int32_t r, CPixelPointArray& dense, CPixelPointArray& corners,
                       CPixelPointArray& stack);
    void FollowLine(PixelPoint s0, PixelPoint s1, CPixelPointArray& dense, CPixelPointArray& corners,
                    CPixelPointArray& stack);
    bool StepStraight(PixelPoint anchor, PixelPoint previous, PixelPoint current, PixelPoint& next) const;
    bool StepDiagonal(PixelPoint anchor, PixelPoint previous, PixelPoint current, PixelPoint& next,
                      PixelPoint& intermediate) const;
    static bool CloseLoop(CPixelPointArray& dense, CPixelPointArray& corners);
    // The first walkable neighbour, appended to the array and cleared in the map.
    bool TakeFirstNeighbour(int32_t c, int32_t r, PixelPoint& out, CPixelPointArray& array);

private:
    std::size_t Index(int32_t c, int32_t r) const
    {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(c);
    }
    bool Inside(int32_t c, int32_t r) const { return c >= 0 && r >= 0 && c < m_width && r < m_height; }
    bool Walkable(PixelPoint p) const { return (GetChecked(p.col, p.row) & 1) != 0; }
    void ComputeOffsets();
    // The size taken and the data sized to it, its bytes left as they were.
    bool Resize(int32_t width, int32_t height, std::size_t indexes);
    int EraseBranch(int32_t c, int32_t r, int& steps);
    // Writes the map into the image with the value test given.
    template <class Test>
    bool Write(CTraceImage& image, Test isForeground) const;
    // Steps of a rule on the zone of a two-colour image: each step sets every
    // pixel inside the zone to what the rule says of the map before it.
    template <class Rule>
    static bool StepZone(CTraceImage& image, int steps, const PixelZone& zone, Rule rule);

    std::vector<uint8_t> m_data;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_foreground = 1;
    int32_t m_background = 0;
    // N, NE, E, SE, S, SW, W, NW as data offsets.
    std::array<std::ptrdiff_t, 8> m_offsets{};
};
