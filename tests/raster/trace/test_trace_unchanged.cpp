// Loading a raster into the drawing and into the tracer, preprocessing it and
// tracing it give what the per-pixel loader gave: digests of every loaded
// byte, of the preprocessed map and picture and of every traced piece, on the
// fixtures and on a generated page, in every enhance mode. The expected
// digests were taken from the per-pixel loader (a raster copied through
// per-pixel calls, borders counted neighbour by neighbour); a mismatch prints
// the digest now given.

#include "TraceFixtures.h"
#include "core/geometry/CSegment.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "platform/image/TiffEncoder.h"
#include "raster/trace/CAutotracer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

namespace {

// Ten pixels to the millimetre, so one pixel is 0.1 drawing units.
constexpr double kDpi = 254.0;
// Chord error of the flattened paths in the digest, in drawing units (a tenth of a pixel).
constexpr double kFlattening = 0.01;

// FNV-1a over bytes and over numbers printed to 12 significant digits, so
// that the last bit of a coordinate does not decide.
class Digest {
public:
    // The length goes in first, so that the same bytes split differently between two calls, {1, 2}
    // {3} or {1} {2, 3}, give different digests.
    void Bytes(std::span<const uint8_t> bytes)
    {
        Count(bytes.size());
        for (uint8_t b : bytes)
            Byte(b);
    }
    void Count(uint64_t n)
    {
        // Shifting takes the lowest byte first on every machine, so the digest does not depend on
        // the byte order in memory.
        for (int i = 0; i < 8; ++i)
            Byte(static_cast<uint8_t>(n >> (8 * i)));
    }
    void Number(double v)
    {
        char text[40];
        // Negative zero compares equal to 0.0 and is replaced by it, or it would print as "-0" and
        // change the digest. The semicolon separates numbers: 1 and 23 would otherwise read like
        // 12 and 3. The longest text is about 20 characters, so 40 hold it.
        const int n = std::snprintf(text, sizeof text, "%.12g;", v == 0.0 ? 0.0 : v);
        for (int i = 0; i < n; ++i)
            Byte(static_cast<uint8_t>(text[i]));
    }
    void Rect(const CRect2D& r)
    {
        Number(r.left);
        Number(r.bottom);
        Number(r.right);
        Number(r.top);
    }
    uint64_t Value() const { return m_hash; }

private:
    void Byte(uint8_t b)
    {
        // FNV-1a mixes the byte in before it multiplies; swapping the two lines gives another hash
        // and breaks every expected digest. The product wraps modulo 2^64, which unsigned
        // arithmetic guarantees.
        m_hash ^= b;
        m_hash *= 0x100000001b3ull;
    }
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

// Feeds one drawing's raster fields into the digest. The order of the calls is part of the digest:
// adding, dropping or moving a field changes all the loaded values in the table.
void AddRaster(Digest& d, const CCadDrawing& drawing)
{
    d.Count(static_cast<uint64_t>(drawing.rasterWidth));
    d.Count(static_cast<uint64_t>(drawing.rasterHeight));
    d.Number(drawing.rasterDpi);
    d.Number(drawing.rasterUnitsPerPixel);
    d.Rect(drawing.rasterFrame);
    d.Rect(drawing.rasterFrameCopy);
    d.Bytes(drawing.rasterBytes);
    d.Bytes(drawing.RasterIndexes());
    d.Count(drawing.rasterPalette.size());
    for (uint32_t c : drawing.rasterPalette)
        d.Count(c);
    // The flag tells a null picture from one that is there, and keeps the bytes of this picture
    // from being taken for those of the next.
    d.Count(drawing.rasterImage ? 1 : 0);
    if (drawing.rasterImage)
        d.Bytes(drawing.rasterImage->Rgba().Bytes());
    d.Count(drawing.rasterBitmap ? 1 : 0);
    if (drawing.rasterBitmap)
        d.Bytes(drawing.rasterBitmap->Rgba().Bytes());
}

void AddSegments(Digest& d, CCurve& curve)
{
    std::vector<CSegment> segments;
    // A curve without pieces still adds its count of 0, so it leaves a trace in the digest.
    curve.GetSegments(segments, true);
    d.Count(segments.size());
    for (const CSegment& s : segments) {
        d.Count(s.arc);
        for (double v : {s.sx, s.sy, s.ex, s.ey})
            d.Number(v);
        // Centre, radius and sweep go in for arcs only; the arc flag counted before them keeps the
        // two layouts apart.
        if (s.arc)
            for (double v : {s.cx, s.cy, s.radius, s.sweep})
                d.Number(v);
    }
}

// Each entity's kind, extents and pieces, and the pieces of its path
// flattened (circles and ellipses have no pieces of their own).
uint64_t TracedDigest(CQVKCurves& curves)
{
    Digest d;
    d.Count(static_cast<uint64_t>(curves.GetSize()));
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* c = curves.GetAt(i);
        d.Count(static_cast<uint64_t>(c->GetKind()));
        d.Rect(c->GetExtents());
        AddSegments(d, *c);
        CCurve flat;
        // A null result adds nothing: the entity then counts by its kind, extents and own pieces
        // alone.
        if (PathObj* path = PathToPolylinePath(c->GetPath(0), kFlattening)) {
            flat.SetPath(path, false, CurveKind::Polyline);
            AddSegments(d, flat);
        }
    }
    return d.Value();
}

// Discs, rings, bars and frames on a grid of cells, as on a scanned page.
CTraceImage Page(int32_t side, int32_t cell)
{
    return tracefix::FromShape(side, side, [side, cell](double x, double y) {
        const int32_t c = static_cast<int32_t>(x), r = static_cast<int32_t>(y);
        // Cells are numbered row by row and the number modulo 4 picks the shape. In Page(1000,
        // 250) pixel (600, 300) lies in column 2 of row 1, so i = 2 + 1 * 4 = 6 and 6 % 4 = 2
        // gives a bar.
        const int32_t i = c / cell + (r / cell) * (side / cell);
        // The pixel's centre measured from the middle of its cell: from -124.5 to 124.5 in a cell
        // of 250.
        const double u = c % cell - cell / 2 + 0.5, v = r % cell - cell / 2 + 0.5;
        // The sizes below are given for a cell of 250 and scaled by s: in a cell of 100, s is 0.4
        // and the disc's radius 90 becomes 36. No shape reaches further than 100 * s from the
        // middle along either axis, while the cell's edge is at 125 * s, so shapes in neighbouring
        // cells never touch.
        const double d = std::hypot(u, v), s = cell / 250.0;
        const double box = std::max(std::fabs(u), std::fabs(v));
        switch (i % 4) {
        case 0: return d < 90 * s;
        case 1: return d > 60 * s && d < 95 * s;
        case 2: return std::fabs(v) < 12 * s && std::fabs(u) < 100 * s;
        default: return box < 100 * s && box > 85 * s;
        }
    });
}

// The page in grey levels (a palette of 256 greys, the shapes dark, the paper
// a ramp of light greys), to go through the threshold.
CTraceImage GreyPage(int32_t side, int32_t cell)
{
    CTraceImage page = Page(side, cell);
    CTraceImage grey;
    grey.width = grey.height = side;
    // The factor repeats the level in all three colour bytes: 0x80 becomes 0x808080. Index and
    // grey level are thus the same number.
    for (uint32_t i = 0; i < 256; ++i)
        grey.image.palette.push_back(i * 0x010101);
    grey.image.indexes.resize(page.image.indexes.size());
    for (int32_t r = 0; r < side; ++r)
        for (int32_t c = 0; c < side; ++c) {
            const std::size_t k = static_cast<std::size_t>(r) * side + c;
            // Shapes take the levels 0 to 99 and paper 150 to 249, so the gap between them leaves
            // room for a threshold. At c = 20, r = 5 a shape pixel gets 145 % 100 = 45 and a paper
            // pixel 150 + 25 = 175.
            grey.image.indexes[k] =
                static_cast<uint8_t>(page.image.indexes[k] ? (c * 7 + r) % 100 : 150 + (c + r) % 100);
        }
    return grey;
}

// The page as true colour, too many colours for a palette.
std::vector<uint8_t> ColourPageTiff(int32_t side, int32_t cell)
{
    const CTraceImage page = Page(side, cell);
    std::optional<CRgbaBitmap> bitmap = CRgbaBitmap::Create(side, side);
    for (int32_t r = 0; r < side; ++r)
        for (int32_t c = 0; c < side; ++c) {
            const bool on = page.At(c, r) == 1;
            // The shade runs from 0 to 89, which keeps the sums below within a byte: paper has red
            // 200 to 244, green 166 to 255 and blue 180 to 249, while in shapes no channel exceeds
            // 89.
            const auto shade = static_cast<uint8_t>((c * 3 + r * 5) % 90);
            bitmap->Set(c, r,
                        on ? RgbaPixel{shade, static_cast<uint8_t>(shade / 2), static_cast<uint8_t>(c % 60), 255}
                           : RgbaPixel{static_cast<uint8_t>(200 + shade / 2), static_cast<uint8_t>(255 - shade),
                                       static_cast<uint8_t>(180 + r % 70), 255});
        }
    return EncodeRgbTiff(*bitmap, kDpi);
}

// Loads a picture as a drawing's raster. The two rings come with empty bytes and the path of a
// real file; the generated pictures bring their bytes and a bare file name.
std::unique_ptr<CCadDrawing> Loaded(const std::vector<uint8_t>& bytes, const std::filesystem::path& file)
{
    auto d = std::make_unique<CCadDrawing>();
    d->Attach("", nullptr);
    d->rasterFile = file.string();
    d->rasterBytes = bytes;
    EXPECT_EQ(d->LoadRaster(true), 1) << file;
    return d;
}

// One digest for each stage, in the order the stages run, so the first that differs shows where a
// change set in.
struct Expected {
    uint64_t loaded;
    uint64_t preprocessed;
    uint64_t traced;
};

struct Setup {
    const char* name;
    // Inserting a picture anywhere but at the end shifts the indexes used in the table.
    int picture;  // index into the pictures below
    EnhanceMode mode;
    int32_t erodeSteps;  // 0 none, negative: dilation
    bool zone;           // a zone inside the picture, else all of it
};

struct Case {
    Setup setup;
    Expected expected;
};

}  // namespace

TEST(TraceUnchanged, LoadedRasterPreprocessingAndTracesKeepTheirDigests)
{
    const std::filesystem::path rings = TestDataFolder() / "raster" / "two_rings.png";
    // The same picture as Page(300, 100) with its palette entries in the other order: each index
    // is flipped from 1 to 0 or back, so the shapes are index 0, the dark entry. Taking index 1
    // for the foreground would trace the paper instead.
    CTraceImage darkFirst = Page(300, 100);
    darkFirst.image.palette = {0x102030, 0xf0e0d0};
    for (uint8_t& i : darkFirst.image.indexes)
        i = static_cast<uint8_t>(1 - i);
    const CTraceImage page = Page(1000, 250);
    const CTraceImage grey = GreyPage(400, 100);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::filesystem::path file;
    } pictures[] = {
        {"two rings", {}, rings},
        {"page", EncodePaletteTiff(page.image.indexes, page.width, page.height, page.image.palette, kDpi), "page.tif"},
        {"dark entry first",
         EncodePaletteTiff(darkFirst.image.indexes, darkFirst.width, darkFirst.height, darkFirst.image.palette, kDpi),
         "dark.tif"},
        {"grey page", EncodePaletteTiff(grey.image.indexes, grey.width, grey.height, grey.image.palette, kDpi),
         "grey.tif"},
        {"colour page", ColourPageTiff(300, 100), "colour.tif"},
    };
    // Rows with the same picture share the loaded digest, since it is taken before the mode has
    // any effect. The "dark entry first" and "colour page" rows show the same shapes in the same
    // size, so their preprocessed and traced digests agree as well; only the loaded ones differ.
    const Case cases[] = {
        {{"two rings, borders", 0, EnhanceMode::Borders, 0, false},
         {0x5d09bbe5fcf4ee05ull, 0x82921a8ae4953c8bull, 0x66b271d978d061d5ull}},
        {{"two rings, outer borders", 0, EnhanceMode::ExternalBorders, 0, false},
         {0x5d09bbe5fcf4ee05ull, 0xda727178be3c894eull, 0xf868e4bcd1f33f0dull}},
        {{"two rings, mean lines", 0, EnhanceMode::AllMeanLines, 0, false},
         {0x5d09bbe5fcf4ee05ull, 0x7c386631471ef7b1ull, 0x60457503014facc8ull}},
        {{"two rings, as they are", 0, EnhanceMode::None, 0, false},
         {0x5d09bbe5fcf4ee05ull, 0xe40852cdefae3b7full, 0x1da7d99d682b0f84ull}},
        {{"page, borders", 1, EnhanceMode::Borders, 0, false},
         {0x7e8ef3e5e4ef4b6dull, 0x7570f197568d771full, 0x537be01b62efe727ull}},
        {{"page, outer borders", 1, EnhanceMode::ExternalBorders, 0, false},
         {0x7e8ef3e5e4ef4b6dull, 0xba1dcd45c9558a56ull, 0x4b64d3fef493f479ull}},
        {{"page, borders in a zone", 1, EnhanceMode::Borders, 0, true},
         {0x7e8ef3e5e4ef4b6dull, 0x61b36bc9261598ddull, 0x7a101a99724c152cull}},
        {{"page, outer borders in a zone", 1, EnhanceMode::ExternalBorders, 0, true},
         {0x7e8ef3e5e4ef4b6dull, 0x431c5f42868da088ull, 0xeab8ee0af6c5aa7full}},
        {{"page, borders after erosion", 1, EnhanceMode::Borders, 2, false},
         {0x7e8ef3e5e4ef4b6dull, 0x7cc819e280e332dfull, 0x812a6fd517aef463ull}},
        {{"page, borders after dilation", 1, EnhanceMode::Borders, -1, true},
         {0x7e8ef3e5e4ef4b6dull, 0x30285a9e314c45a1ull, 0xb2e5d043602d96eeull}},
        {{"page, closed mean lines", 1, EnhanceMode::ClosedMeanLines, 0, false},
         {0x7e8ef3e5e4ef4b6dull, 0x08525e3d8c573170ull, 0x9cb1ec68575dc87aull}},
        {{"page, as it is", 1, EnhanceMode::None, 0, false},
         {0x7e8ef3e5e4ef4b6dull, 0x0e4a59c9e6f12cc3ull, 0x1d9cc9c5a54c45a7ull}},
        {{"dark entry first, borders", 2, EnhanceMode::Borders, 0, false},
         {0x4b4ee528004eefddull, 0x351aaebf62521134ull, 0x389116f6fae428cdull}},
        {{"dark entry first, outer borders in a zone", 2, EnhanceMode::ExternalBorders, 0, true},
         {0x4b4ee528004eefddull, 0xb290ed059d3db37cull, 0x79a9d192dd9cce7bull}},
        {{"grey page, borders", 3, EnhanceMode::Borders, 0, false},
         {0xc6d6cefcb0430c01ull, 0x6b730fb670588d34ull, 0xaf218218584e13f9ull}},
        {{"grey page, mean lines after erosion", 3, EnhanceMode::AllMeanLines, 1, false},
         {0xc6d6cefcb0430c01ull, 0xbb8cdf50639c4cb6ull, 0x0ab386e4aae7eb80ull}},
        {{"colour page, borders", 4, EnhanceMode::Borders, 0, false},
         {0x3e8413c75efefc2dull, 0x351aaebf62521134ull, 0x389116f6fae428cdull}},
        {{"colour page, outer borders in a zone", 4, EnhanceMode::ExternalBorders, 0, true},
         {0x3e8413c75efefc2dull, 0xb290ed059d3db37cull, 0x79a9d192dd9cce7bull}},
    };
    for (const auto& [c, expected] : cases) {
        const auto& picture = pictures[c.picture];
        auto drawing = Loaded(picture.bytes, picture.file);
        CAutotracer engine(TestHome() / "settings.ini");
        engine.SetSource(drawing.get());
        engine.enhanceMode = c.mode;
        // A negative step count must switch this on too, as it stands for dilation.
        engine.erodeOn = c.erodeSteps != 0;
        engine.erodeSteps = c.erodeSteps;
        // The result drawing has to be set up before the digest below, which takes in its raster
        // along with the source's.
        ASSERT_TRUE(engine.ResetResultDrawing()) << c.name;
        Digest loaded;
        AddRaster(loaded, *drawing);
        AddRaster(loaded, *engine.Result());
        // Uneven fractions give a zone that cuts through shapes. On the page of 1000 pixels it is
        // {200, 142, 750, 889}: its left edge at 200 crosses the discs of the first column, which
        // reach to about 215.
        const int32_t w = drawing->rasterWidth, h = drawing->rasterHeight;
        const bool done =
            c.zone ? engine.Preprocess(PixelZone{w / 5, h / 7, w - w / 4, h - h / 9}) : engine.PreprocessAll();
        ASSERT_TRUE(done) << c.name;
        // Taken before TraceAll, so that nothing the tracing does to the engine's state can enter
        // this digest.
        Digest preprocessed;
        preprocessed.Bytes(engine.Map().Data());
        preprocessed.Count(static_cast<uint64_t>(engine.Map().ForegroundIndex()));
        preprocessed.Count(static_cast<uint64_t>(engine.ResultImage().width));
        preprocessed.Count(static_cast<uint64_t>(engine.ResultImage().height));
        preprocessed.Bytes(engine.ResultImage().image.indexes);
        for (uint32_t colour : engine.ResultImage().image.palette)
            preprocessed.Count(colour);
        preprocessed.Count(static_cast<uint64_t>(engine.resultState));
        preprocessed.Rect(engine.zone);
        engine.TraceAll();
        const uint64_t traced = TracedDigest(*engine.Result()->GetCurves());
        const Expected now{loaded.Value(), preprocessed.Value(), traced};
        // The text is about 70 characters long, in the form of the table's initialisers, so a new
        // digest can be copied straight into its row.
        char given[80];
        std::snprintf(given, sizeof given, "{0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull}",
                      now.loaded, now.preprocessed, now.traced);
        // These checks do not stop the test, so one run reports all three stages and goes on to
        // the remaining cases.
        EXPECT_EQ(now.loaded, expected.loaded) << c.name << ": " << given;
        EXPECT_EQ(now.preprocessed, expected.preprocessed) << c.name << ": " << given;
        EXPECT_EQ(now.traced, expected.traced) << c.name << ": " << given;
    }
}
