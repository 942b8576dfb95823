/*
 * Answers font size factor queries from a map of face to factor text, measuring a face through the
 * render hook when the map has no usable value. Load remembers the file and fills the map, and the
 * destructor writes the map back to it. The hook has to be set before the first query, because the
 * fallback factor 1.0 is stored like a measured one.
 */
#include "core/settings/CFontSizeFactors.h"

#include "core/settings/CsvRecordParser.h"
#include "core/settings/IniFilePath.h"
#include "core/settings/TextFile.h"

#include <cmath>
#include <cstdio>

CFontSizeFactors::~CFontSizeFactors()
{
    // Without a remembered path there is nowhere to write, so measured factors are dropped.
    if (!m_path.empty())
        Save();
}

void CFontSizeFactors::Load(const std::filesystem::path& path)
{
    m_path = path;
    if (path.empty())
        return;
    std::vector<std::string> lines;
    if (!ReadTextFileLines(path, lines))
        return;
    const CsvRecordParser parser;
    // Taken by value: the two Parse calls work through the same record, the first giving the face
    // and the second the factor.
    for (std::string record : lines) {
        record.push_back('\n');
        std::string face, factor;
        if (parser.Parse(record, face) && parser.Parse(record, factor))
            m_map[face] = factor;
    }
}

bool CFontSizeFactors::Save() const
{
    const CsvRecordParser parser;
    std::string text;
    for (const auto& [face, factor] : m_map) {
        std::string record;
        parser.AppendText(record, face);
        parser.AppendText(record, factor);
        record.pop_back();
        text += record + "\r\n";
    }
    FileErrorCause cause = FileErrorCause::none;
    if (!WriteTextFile(m_path, text, &cause)) {
        ReportFileException(m_path.string(), cause);
        return false;
    }
    return true;
}

double CFontSizeFactors::GetFontSizeFactor(const std::string& face)
{
    if (const auto it = m_map.find(face); it != m_map.end()) {
        const double f = IniParseDouble(it->second);
        if (std::isfinite(f) && f > 0.0)
            return f;
    }
    const double f = MeasureFontSizeFactor(face);
    char buf[64];
    // The text keeps six decimals, so the first call returns the full quotient and later ones the
    // rounded value.
    std::snprintf(buf, sizeof buf, "%.6lf", f);
    m_map[face] = buf;
    return f;
}

double CFontSizeFactors::FactorFromPixels(const std::vector<uint8_t>& pixels, int width, int height, int charHeight)
{
    // Too few pixels for the stated size would make the row scan read past the end.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height)
        return 1.0;
    const auto rowHasInk = [&](int y) {
        for (int x = 0; x < width; ++x)
            if (pixels[static_cast<std::size_t>(y) * width + x])
                return true;
        return false;
    };
    int top = height;
    for (int y = 0; y < height; ++y)
        if (rowHasInk(y)) {
            top = y + 1;
            break;
        }
    int bottom = -1;
    for (int y = height - 1; y >= 0; --y)
        if (rowHasInk(y)) {
            bottom = y - 1;
            break;
        }
    // Both limits lie one row inside the ink. With ink in rows 100 to 312, top is 101, bottom 311
    // and d 210, so a charHeight of 300 gives about 1.428571. A blank bitmap leaves top at height
    // and bottom at -1; d is then negative and the factor 1.0.
    const int d = bottom - top;
    if (d > 0 && d < height)
        return static_cast<double>(charHeight) / d;
    return 1.0;
}

double CFontSizeFactors::MeasureFontSizeFactor(const std::string& face) const
{
    ++m_measureCount;
    std::vector<uint8_t> pixels;
    if (!m_render || !m_render(face, kBitmapWidth, kBitmapHeight, kCharHeight, pixels))
        return 1.0;
    return FactorFromPixels(pixels, kBitmapWidth, kBitmapHeight, kCharHeight);
}

CFontSizeFactors& GetFontSizeFactors()
{
    // Destroyed at program exit, which is when the loaded file is written back.
    static CFontSizeFactors table;
    return table;
}

double GetFontSizeFactor(const std::string& face)
{
    return GetFontSizeFactors().GetFontSizeFactor(face);
}
