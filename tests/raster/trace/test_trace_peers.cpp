// The tracing engine beside independent programs on the same bitmaps: the
// outlines beside potrace's, the skeletons beside skimage's, erosion and
// dilation beside ImageMagick's morphology, letters drawn by pbmtext.

#include "TraceFixtures.h"
#include "core/geometry/CSegment.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "raster/trace/CAutotracer.h"
#include "raster/trace/CPixelMapThinner.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// The first word appended after this prefix picks the script's job: "outlines" in
// CompareWithPotrace, "skeleton" in the skeleton test.
const std::string kPeers = "/usr/bin/python3 " + (TestDataFolder() / "raster" / "trace_peers.py").string();

// Single quotes make the shell take spaces and special characters literally, so the text itself
// must hold no single quote. Letters passes its text here too, through the implicit conversion of
// a string to a path.
std::string Quote(const std::filesystem::path& p)
{
    return "'" + p.string() + "'";
}

// The closed entities as point rings (flattened finely), one block each.
int WriteOutlines(CQVKCurves& curves, const std::filesystem::path& file)
{
    std::ofstream out(file);
    int written = 0;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* c = curves.GetAt(i);
        // Open curves enclose no area and have no counterpart among potrace's polygons, so they
        // stay out of the comparison.
        if (!c->IsClosed())
            continue;
        // At the one drawing unit per pixel that CompareWithPotrace sets up, 0.02 is a fiftieth of
        // a pixel, small beside the 1.5 allowed for the distance.
        PathObj* flat = PathToPolylinePath(c->GetPath(0), 0.02);
        if (!flat)
            continue;
        CCurve ring;
        ring.SetPath(flat, false, CurveKind::Polyline);
        std::vector<CSegment> segments;
        if (!ring.GetSegments(segments, false))
            continue;
        // Start points are enough: in a closed ring the end of the last segment is the start of
        // the first, so the closing point is not repeated.
        for (const CSegment& s : segments)
            out << s.sx << ' ' << s.sy << '\n';
        // The blank line ends a block; without it two rings would run together into one.
        out << '\n';
        ++written;
    }
    return written;
}

// The reading of the script's answer is checked without stopping the test, so the huge defaults
// make the distance and area checks fail as well when no numbers arrive.
struct OutlineMeasure {
    double hausdorff = 1e9;
    double areaError = 1e9;
    int ours = 0;
    int reference = 0;
};

// Runs both tracers on one bitmap and has the Python script measure the two results against each
// other. The files carry the case's name, which must therefore differ from case to case to keep
// their output apart.
OutlineMeasure CompareWithPotrace(const CTraceImage& image, const std::string& name)
{
    const std::filesystem::path pbm = TestHome() / (name + ".pbm");
    const std::filesystem::path ref = TestHome() / (name + ".geojson");
    const std::filesystem::path ours = TestHome() / (name + ".txt");
    tracefix::WritePbm(image, pbm);
    // Polygons only (no curve smoothing), no speck removal: the pixel outline itself.
    CommandOutput("potrace -b geojson -a 0 -t 0 " + Quote(pbm) + " -o " + Quote(ref));
    // One millimetre per pixel: drawing and potrace coordinates are the same.
    auto drawing = tracefix::DrawingWithRaster(image, 25.4);
    CAutotracer engine(TestHome() / "settings.ini");
    engine.SetSource(drawing.get());
    engine.enhanceMode = EnhanceMode::Borders;
    // Half a pixel: the outline runs through the border pixels' centres, half
    // a pixel inside potrace's, so the fits get the other half.
    engine.tolerancePixels = 0.5;
    EXPECT_TRUE(engine.ResetResultDrawing());
    EXPECT_TRUE(engine.PreprocessAll());
    engine.TraceAll();
    WriteOutlines(*engine.Result()->GetCurves(), ours);
    OutlineMeasure m;
    const std::string out = CommandOutput(kPeers + " outlines " + Quote(ref) + " " + Quote(ours));
    // The order of the fields is the script's: distance, area error, then the count of our rings
    // before the reference's. Fewer than four numbers, as from a script that stopped early, fail
    // here with its output shown.
    EXPECT_EQ(std::sscanf(out.c_str(), "%lf %lf %d %d", &m.hausdorff, &m.areaError, &m.ours, &m.reference), 4)
        << name << ": " << out;
    return m;
}

// pbmtext's letters enlarged; smoothed letters are resampled and thresholded
// again, so that no two strokes touch at a single pixel corner only.
CTraceImage Letters(const std::string& text, int enlarge, bool smooth = false)
{
    const std::filesystem::path pbm = TestHome() / "letters.pbm";
    // The two ways differ in their edges: resizing by 6400 % (enlarge 64) blends grey between
    // pixels and the threshold cuts it into smooth contours, while pamenlarge only repeats pixels,
    // so each becomes a square block with stair-like edges.
    if (smooth)
        CommandOutput("pbmtext " + Quote(text) + " | /usr/bin/convert - -resize " + std::to_string(enlarge * 100) +
                      "% -threshold 50% -compress none " + Quote(pbm));
    else
        CommandOutput("pbmtext " + Quote(text) + " | pamenlarge " + std::to_string(enlarge) + " > " + Quote(pbm));
    // The letters are in memory from here on, so the file may be written over, as the tests do
    // when a case named "letters" writes its own bitmap.
    return tracefix::ReadPbm(pbm);
}

bool PeersInstalled()
{
    return !CommandOutput("command -v potrace pbmtext convert").empty() &&
           CommandOutput("/usr/bin/python3 -c 'import skimage, shapely; print(1)'").find('1') != std::string::npos;
}

}  // namespace

TEST(TracePeers, ClosedOutlinesLieOnPotracesOutlines)
{
    ASSERT_TRUE(PeersInstalled()) << "potrace, netpbm, imagemagick and python3-skimage come with tools/install-deps.sh";
    const CTraceImage disc =
        tracefix::FromShape(260, 260, [](double x, double y) { return std::hypot(x - 130, y - 130) <= 110; });
    // All points within 40 of an inner rectangle with half sides 130 and 80 about (200, 150): a
    // rectangle from 30 to 370 across and 30 to 270 down, its corners rounded with radius 40.
    const CTraceImage rounded = tracefix::FromShape(400, 300, [](double x, double y) {
        const double dx = std::max(std::fabs(x - 200) - 130, 0.0);
        const double dy = std::max(std::fabs(y - 150) - 80, 0.0);
        return std::hypot(dx, dy) <= 40;
    });
    const CTraceImage ring = tracefix::FromShape(300, 300, [](double x, double y) {
        const double d = std::hypot(x - 150, y - 150);
        return d >= 70 && d <= 130;
    });
    const CTraceImage letters = Letters("Ob", 64, true);
    ASSERT_GT(letters.width, 0);
    // A ring has an outer and an inner outline, hence 2. An outline count of 0 means no fixed
    // number: the letters are held only to potrace's count.
    const struct {
        const char* name;
        const CTraceImage* image;
        int outlines;
    } cases[] = {{"disc", &disc, 1}, {"rounded", &rounded, 1}, {"ring", &ring, 2}, {"letters", &letters, 0}};
    for (const auto& c : cases) {
        const OutlineMeasure m = CompareWithPotrace(*c.image, c.name);
        // Distances are in pixels here. Half a pixel of the 1.5 goes to the known inset of our
        // outline from potrace's, the rest to the fits.
        EXPECT_LE(m.hausdorff, 1.5) << c.name;
        EXPECT_LE(m.areaError, 0.02) << c.name;
        EXPECT_EQ(m.ours, m.reference) << c.name;
        if (c.outlines > 0) {
            EXPECT_EQ(m.ours, c.outlines) << c.name;
        }
    }
}

// Two thinning methods may lay their lines on different pixels, so the test compares what both
// must preserve: the number of connected parts and of closed loops.
TEST(TracePeers, SkeletonsHaveTheReferenceComponentsAndLoops)
{
    ASSERT_TRUE(PeersInstalled());
    const CTraceImage ring = tracefix::FromShape(120, 120, [](double x, double y) {
        const double d = std::hypot(x - 60, y - 60);
        return d >= 25 && d <= 45;
    });
    // Despite the name the two rings do not touch: the upper one ends at 60 + 38 = 98 and the
    // lower begins at 140 - 38 = 102, which makes two components with a loop each.
    const CTraceImage eight = tracefix::FromShape(120, 200, [](double x, double y) {
        const double a = std::hypot(x - 60, y - 60);
        const double b = std::hypot(x - 60, y - 140);
        return (a >= 20 && a <= 38) || (b >= 20 && b <= 38);
    });
    const CTraceImage bars = tracefix::FromShape(200, 100, [](double x, double y) {
        return (y > 20 && y < 32 && x > 20 && x < 180) || (y > 60 && y < 75 && x > 30 && x < 150);
    });
    const CTraceImage letters = Letters("Ob8", 8);
    const struct {
        const char* name;
        const CTraceImage* image;
    } cases[] = {{"ring", &ring}, {"eight", &eight}, {"bars", &bars}, {"letters", &letters}};
    for (const auto& c : cases) {
        const std::filesystem::path in = TestHome() / (std::string(c.name) + ".pbm");
        const std::filesystem::path out = TestHome() / (std::string(c.name) + "-skeleton.pbm");
        tracefix::WritePbm(*c.image, in);
        // Skeletonize works in place, so it gets a copy and the case's bitmap stays whole.
        CTraceImage skeleton = *c.image;
        CPixelMapThinner thinner;
        bool aborted = false;
        ASSERT_TRUE(thinner.Skeletonize(skeleton, PixelZone{0, 0, skeleton.width, skeleton.height}, false, aborted));
        tracefix::WritePbm(skeleton, out);
        // The start values differ between reference and ours, so that numbers never read could not
        // pass as equal.
        int refComponents = -1, refLoops = -1, components = -2, loops = -2;
        const std::string text = CommandOutput(kPeers + " skeleton " + Quote(in) + " " + Quote(out));
        ASSERT_EQ(std::sscanf(text.c_str(), "%d %d %d %d", &refComponents, &refLoops, &components, &loops), 4)
            << c.name << ": " << text;
        EXPECT_EQ(components, refComponents) << c.name;
        EXPECT_EQ(loops, refLoops) << c.name;
    }
}

TEST(TracePeers, ErosionAndDilationEqualImageMagicksSquareMorphology)
{
    ASSERT_TRUE(PeersInstalled());
    CTraceImage image = Letters("Ab", 3);
    // A margin keeps the shapes off the edge, where the zone stops.
    CTraceImage framed = tracefix::Blank(image.width + 8, image.height + 8);
    for (int32_t r = 0; r < image.height; ++r)
        for (int32_t c = 0; c < image.width; ++c)
            tracefix::SetPixel(framed, c + 4, r + 4, tracefix::IsSet(image, c, r));
    const std::filesystem::path in = TestHome() / "morph.pbm";
    tracefix::WritePbm(framed, in);
    const struct {
        const char* name;
        const char* method;
        bool erode;
        int steps;
    } cases[] = {{"erode 1", "Erode", true, 1}, {"dilate 1", "Dilate", false, 1}, {"dilate 2", "Dilate", false, 2}};
    // Square:1 is the 3 by 3 square, so each step reaches all eight neighbours; the number after
    // the method repeats it, as the steps argument does on our side.
    for (const auto& c : cases) {
        const std::filesystem::path ref = TestHome() / "morph-ref.pbm";
        // The foreground is black in the file: ImageMagick works on white, hence the negations.
        CommandOutput("/usr/bin/convert " + Quote(in) + " -negate -morphology " + c.method + ":" +
                      std::to_string(c.steps) + " Square:1 -negate -compress none " + Quote(ref));
        const CTraceImage expected = tracefix::ReadPbm(ref);
        ASSERT_EQ(expected.width, framed.width) << c.name;
        CTraceImage ours = framed;
        const PixelZone zone{0, 0, ours.width, ours.height};
        ASSERT_TRUE(c.erode ? CPixelMap::Erode(ours, c.steps, zone) : CPixelMap::Dilate(ours, c.steps, zone));
        EXPECT_EQ(tracefix::ToRows(ours), tracefix::ToRows(expected)) << c.name;
    }
}
