/*
 * Makes small two-colour pictures for the tracing tests and converts them to and from text rows,
 * PBM files and drawings. Blank sets up the palette and a zeroed index array; the other makers
 * begin with it and go through SetPixel, so index 1 is foreground whichever source a picture came
 * from. Indexes lie row by row from the top row down. DrawingWithRaster encodes the picture as a
 * palette TIFF in memory and lets the drawing load that, so a test can begin at the drawing stage.
 */
#include "TraceFixtures.h"

#include "core/model/collection/CQVKCurves.h"
#include "platform/image/TiffEncoder.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace tracefix {

CTraceImage Blank(int32_t width, int32_t height)
{
    CTraceImage image;
    image.width = width;
    image.height = height;
    image.image.palette = {0xffffff, 0x000000};
    image.image.indexes.assign(static_cast<std::size_t>(width) * height, 0);
    return image;
}

CTraceImage FromRows(const std::vector<std::string>& rows)
{
    // The first row alone sets the width, so the other rows must be at least as long; what sticks
    // out beyond it is ignored. No rows give a 0 x 0 image.
    CTraceImage image =
        Blank(rows.empty() ? 0 : static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
    for (int32_t r = 0; r < image.height; ++r)
        for (int32_t c = 0; c < image.width; ++c)
            SetPixel(image, c, r, rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#');
    return image;
}

std::vector<std::string> ToRows(const CTraceImage& image)
{
    std::vector<std::string> rows;
    for (int32_t r = 0; r < image.height; ++r) {
        std::string row;
        for (int32_t c = 0; c < image.width; ++c)
            row += IsSet(image, c, r) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

bool IsSet(const CTraceImage& image, int32_t c, int32_t r)
{
    return image.At(c, r) == 1;
}

void SetPixel(CTraceImage& image, int32_t c, int32_t r, bool on)
{
    // Pixels outside the image are dropped, so a circle that runs over the edge is simply cut.
    if (c >= 0 && r >= 0 && c < image.width && r < image.height)
        image.image.indexes[static_cast<std::size_t>(r) * image.width + c] = on ? 1 : 0;
}

CTraceImage FromShape(int32_t width, int32_t height, const std::function<bool(double x, double y)>& inside)
{
    CTraceImage image = Blank(width, height);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            SetPixel(image, c, r, inside(c + 0.5, r + 0.5));
    return image;
}

CTraceImage ThinCircle(int32_t size, double cx, double cy, int32_t radius)
{
    CTraceImage image = Blank(size, size);
    const int32_t x0 = static_cast<int32_t>(cx);
    const int32_t y0 = static_cast<int32_t>(cy);
    int32_t x = radius;
    int32_t y = 0;
    // err is the midpoint test in whole numbers: while it is negative x stays, otherwise x drops
    // by one. Radius 50 starts at -49, and the first step to y = 1 makes it -46.
    int32_t err = 1 - radius;
    while (x >= y) {
        const int32_t pts[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto& p : pts)
            SetPixel(image, x0 + p[0], y0 + p[1], true);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
    return image;
}

void WritePbm(const CTraceImage& image, const std::filesystem::path& file)
{
    std::ofstream out(file, std::ios::binary);
    out << "P1\n" << image.width << ' ' << image.height << '\n';
    for (int32_t r = 0; r < image.height; ++r) {
        for (int32_t c = 0; c < image.width; ++c)
            out << (IsSet(image, c, r) ? '1' : '0');
        out << '\n';
    }
}

CTraceImage ReadPbm(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    in >> magic;
    auto skipComments = [&in]() {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string line;
            std::getline(in, line);
            in >> std::ws;
        }
    };
    skipComments();
    int32_t w = 0;
    int32_t h = 0;
    in >> w;
    skipComments();
    in >> h;
    if (!in || w <= 0 || h <= 0 || (magic != "P1" && magic != "P4"))
        return {};
    CTraceImage image = Blank(w, h);
    if (magic == "P1") {
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c) {
                // A file that ends early leaves ch at 0, so the remaining pixels become
                // background.
                char ch = 0;
                in >> ch;
                SetPixel(image, c, r, ch == '1');
            }
    } else {
        // One whitespace byte ends the header; skipping more could swallow packed pixels that look
        // like whitespace.
        in.get();
        // Rows are padded to whole bytes: 10 pixels take 2 bytes, and column 9 is bit 6 of the
        // second.
        const int32_t rowBytes = (w + 7) / 8;
        std::vector<char> row(static_cast<std::size_t>(rowBytes));
        for (int32_t r = 0; r < h; ++r) {
            in.read(row.data(), rowBytes);
            for (int32_t c = 0; c < w; ++c)
                SetPixel(image, c, r, (static_cast<uint8_t>(row[static_cast<std::size_t>(c / 8)]) >> (7 - c % 8)) & 1);
        }
    }
    return image;
}

std::unique_ptr<CCadDrawing> DrawingWithRaster(const CTraceImage& image, double dpi)
{
    auto d = std::make_unique<CCadDrawing>();
    d->Attach("", nullptr);
    d->rasterFile = "scan.tif";
    d->rasterBytes = EncodePaletteTiff(image.image.indexes, image.width, image.height, image.image.palette, dpi);
    d->LoadRaster(true);
    return d;
}

}  // namespace tracefix
