/*
 * Holds a fixed table of seven raster formats in three parallel vectors, filled by the constructor
 * and then read by index. IndexOfExtension turns an extension into that index, and the filter
 * text, the depth test and the list of depth items all take it.
 */
#include "core/settings/CRasterFileTypes.h"

#include <cctype>

CRasterFileTypes::CRasterFileTypes()
{
    // The last number is the sum of the depth bits: 15 is all four, 7 (1+2+4) leaves out 16M
    // colours for GIF, and 11 (1+2+8) leaves out 256 colours for JPEG.
    const struct {
        const char* ext;
        const char* description;
        int depths;
    } kTypes[] = {{"tif", "File TIF (*.tif)", 15}, {"gif", "File GIF (*.gif)", 7},  {"bmp", "File Bitmap (*.bmp)", 15},
                  {"pcx", "File PCX (*.pcx)", 15}, {"png", "File PNG (*.png)", 15}, {"tga", "File TGA (*.tga)", 15},
                  {"jpg", "File JPEG (*.jpg)", 11}};
    for (const auto& t : kTypes) {
        m_extensions.emplace_back(t.ext);
        m_descriptions.emplace_back(t.description);
        m_depths.push_back(t.depths);
    }
}

std::string CRasterFileTypes::GetFilter(int index) const
{
    return GetDescription(index) + "|*." + GetExtension(index) + "||";
}

int CRasterFileTypes::IndexOfExtension(const std::string& extension) const
{
    std::string e = extension;
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < GetCount(); ++i)
        if (m_extensions[i] == e)
            return i;
    return 0;
}

bool CRasterFileTypes::SupportsDepth(int index, int depthBit) const
{
    if (index < 0 || index >= GetCount())
        return false;
    return (m_depths[index] & depthBit) != 0;
}

std::vector<std::pair<std::string, int>> CRasterFileTypes::GetDepthItems(int index) const
{
    static const char* const kTexts[] = {"Black/White", "Grey scale", "256 colors", "16M colors"};
    std::vector<std::pair<std::string, int>> items;
    // The item data is the bit's number, not its mask: JPEG (11) gives the items 0, 1 and 3.
    for (int bit = 0; bit < 4; ++bit)
        if (SupportsDepth(index, 1 << bit))
            items.emplace_back(kTexts[bit], bit);
    return items;
}
