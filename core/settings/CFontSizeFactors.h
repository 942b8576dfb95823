#pragma once
// Size factors of font faces: nominal height / measured ink height of "Pp", measured
// once per face and kept in "FontsSizeK.txt" of the data folder between runs.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Draws "Pp" in black on white into a width x height bitmap with the face at a
// character height of charHeight pixels (cell excluded, thin weight, no antialiasing);
// pixels row by row, non-zero where ink is. False when nothing could be drawn.
using FontRenderHook =
    std::function<bool(const std::string& face, int width, int height, int charHeight, std::vector<uint8_t>& pixels)>;

class CFontSizeFactors {
public:
    static constexpr int kBitmapWidth = 700;
    static constexpr int kBitmapHeight = 500;
    static constexpr int kCharHeight = 300;

    CFontSizeFactors() = default;
    // Writes the table back to its file when a file was loaded.
    ~CFontSizeFactors();
    CFontSizeFactors(const CFontSizeFactors&) = delete;
    CFontSizeFactors& operator=(const CFontSizeFactors&) = delete;

    // Remembers the path and reads its lines; an unreadable file leaves the table empty.
    void Load(const std::filesystem::path& path);
    // Writes every pair; false (reported) when the file cannot be written.
    bool Save() const;

    // The stored factor, or a newly measured one (stored then). A stored text that is
    // no usable number is measured again.
    double GetFontSizeFactor(const std::string& face);
    double MeasureFontSizeFactor(const std::string& face) const;
    // The factor of a rendered bitmap (the scan of the ink's top and bottom rows).
    static double FactorFromPixels(const std::vector<uint8_t>& pixels, int width, int height, int charHeight);

    void SetRenderHook(FontRenderHook hook) { m_render = std::move(hook); }
    const std::map<std::string, std::string>& GetMap() const { return m_map; }
    int GetMeasureCount() const { return m_measureCount; }

private:
    std::map<std::string, std::string> m_map;
    std::filesystem::path m_path;
    FontRenderHook m_render;
    mutable int m_measureCount = 0;
};

// The program-wide table, and its getter.
CFontSizeFactors& GetFontSizeFactors();
double GetFontSizeFactor(const std::string& face);
