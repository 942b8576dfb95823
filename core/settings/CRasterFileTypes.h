#pragma once
// The raster file types offered when a drawing is printed to an image file, with the
// colour depths each one can hold.

#include <string>
#include <vector>

class CRasterFileTypes {
public:
    // Depth bits: 1 black/white, 2 grey scale, 4 256 colours, 8 16M colours.
    static constexpr int kDepthBlackWhite = 1;
    static constexpr int kDepthGrey = 2;
    static constexpr int kDepth256 = 4;
    static constexpr int kDepth16M = 8;

    CRasterFileTypes();

    int GetCount() const { return static_cast<int>(m_extensions.size()); }
    const std::string& GetExtension(int index) const { return m_extensions.at(index); }
    const std::string& GetDescription(int index) const { return m_descriptions.at(index); }
    // "<description>|*.<ext>||"
    std::string GetFilter(int index) const;
    // 0 (TIF) when no type has the extension (compared without regard to case).
    int IndexOfExtension(const std::string& extension) const;
    bool SupportsDepth(int index, int depthBit) const;
    // Items of the depth box: text and item data (the bit's number), in bit order.
    std::vector<std::pair<std::string, int>> GetDepthItems(int index) const;

private:
    std::vector<std::string> m_extensions;
    std::vector<std::string> m_descriptions;
    std::vector<int> m_depths;
};
