// The tracing engine: circles, arcs, splines and polylines from pixel chains,
// the short-chain filter, the result drawing copied in memory, and the
// settings record.

#include "TraceFixtures.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniBatch.h"
#include "raster/trace/CAutotracer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// 0.1 mm per pixel.
constexpr double kDpi = 254.0;

// Keeps the source drawing together with the engine that was given a plain pointer to it. Members
// are destroyed in reverse order, so the engine goes first; keep the drawing declared above it.
struct Traced {
    std::unique_ptr<CCadDrawing> drawing;
    std::unique_ptr<CAutotracer> engine;
    CQVKCurves& Result() { return *engine->Result()->GetCurves(); }
};

// Takes a new engine through the full sequence: source, mode, tuning, empty result drawing,
// preprocessing, tracing. tune runs after the mode is set and before any work, so it can change
// whatever the later steps read. The checks are EXPECT because ASSERT needs a function that
// returns void.
Traced TraceAll(const CTraceImage& image, EnhanceMode mode, const std::function<void(CAutotracer&)>& tune = {})
{
    Traced t;
    t.drawing = tracefix::DrawingWithRaster(image, kDpi);
    t.engine = std::make_unique<CAutotracer>(TestHome() / "settings.ini");
    t.engine->SetSource(t.drawing.get());
    t.engine->enhanceMode = mode;
    if (tune)
        tune(*t.engine);
    EXPECT_TRUE(t.engine->ResetResultDrawing());
    EXPECT_TRUE(t.engine->PreprocessAll());
    t.engine->TraceAll();
    return t;
}

}  // namespace

// At 0.1 mm per pixel the 100 x 50 raster covers 10 x 5 mm. Rows count downwards while y grows
// upwards, so the centre of pixel (0, 0) is at x = 0.05 and y = 5 - 0.05 = 4.95, and that of the
// last pixel at (9.95, 0.05).
TEST(Autotracer, PixelCentresMapOntoTheRasterFrame)
{
    auto drawing = tracefix::DrawingWithRaster(tracefix::Blank(100, 50), kDpi);
    CAutotracer engine(TestHome() / "settings.ini");
    engine.SetSource(drawing.get());
    EXPECT_NEAR(engine.PixelSize(), 0.1, 1e-12);
    const CPoint2D a = engine.PixelToDrawing({0, 0});
    EXPECT_NEAR(a.x, 0.05, 1e-9);
    EXPECT_NEAR(a.y, 4.95, 1e-9);
    const CPoint2D b = engine.PixelToDrawing({99, 49});
    EXPECT_NEAR(b.x, 9.95, 1e-9);
    EXPECT_NEAR(b.y, 0.05, 1e-9);
    // The tolerance is honoured to a hundredth of a pixel.
    engine.tolerancePixels = 1.2345;
    // 1.2345 pixels become 1.23, which gives 0.123 mm; the unrounded value would be 0.12345 and
    // miss the limit of 1e-12.
    EXPECT_NEAR(engine.TraceTolerance(), 0.1 * 1.23, 1e-12);
}

// A radius of 50 pixels is 5.0 mm. The centre is expected at 7.05 rather than 7.0 because column
// 70 stands for its pixel centre, (70 + 0.5) * 0.1. The slack of 0.1 mm is one pixel.
TEST(Autotracer, ThinRingBecomesOneCircle)
{
    Traced t = TraceAll(tracefix::ThinCircle(140, 70, 70, 50), EnhanceMode::None);
    ASSERT_EQ(t.Result().GetSize(), 1);
    CCurve* c = t.Result().GetAt(0);
    ASSERT_EQ(c->GetKind(), CurveKind::Circle);
    const CRect2D e = c->GetExtents();
    EXPECT_NEAR((e.right - e.left) / 2, 5.0, 0.1);
    EXPECT_NEAR((e.top - e.bottom) / 2, 5.0, 0.1);
    EXPECT_NEAR((e.left + e.right) / 2, 7.05, 0.1);
    EXPECT_EQ(t.engine->resultState, static_cast<int32_t>(EnhanceMode::None));
}

TEST(Autotracer, ShortChainFilterCountsCornersNotPixels)
{
    // A long straight line has two corners; a staircase has many.
    CTraceImage line = tracefix::Blank(120, 20);
    // The line is 110 pixels long, far above the limit of 4 set below, so its removal can only
    // come from its two corners being counted.
    for (int32_t c = 5; c < 115; ++c)
        tracefix::SetPixel(line, c, 10, true);
    CTraceImage stairs = tracefix::Blank(60, 40);
    for (int step = 0; step < 4; ++step)
        for (int32_t c = 0; c < 8; ++c) {
            tracefix::SetPixel(stairs, 5 + step * 8 + c, 5 + step * 6, true);
            // Each riser ends one row above the next tread and one column to its left: the first
            // covers column 12 down to row 10, and the second tread starts at (13, 11). That
            // diagonal contact joins the stairs into one chain. The last tread has no riser.
            for (int32_t r = 0; r < 6 && step < 3; ++r)
                tracefix::SetPixel(stairs, 5 + step * 8 + 7, 5 + step * 6 + r, true);
        }
    const struct {
        const char* name;
        const CTraceImage* image;
        bool filter;
        int entities;
    } cases[] = {
        {"line, filter off", &line, false, 1},
        {"line, filter on", &line, true, 0},
        {"staircase, filter off", &stairs, false, 1},
        {"staircase, filter on", &stairs, true, 1},
    };
    for (const auto& c : cases) {
        Traced t = TraceAll(*c.image, EnhanceMode::None, [&c](CAutotracer& e) {
            e.params.EliminaCorti = c.filter ? 1 : 0;
            e.params.EliminaCortiLenPix = 4;
        });
        EXPECT_EQ(t.Result().GetSize(), c.entities) << c.name;
    }
}

// The outline runs through pixel centres, so it measures 299 x 199 pixels, or 29.9 x 19.9 mm. Its
// area is about 595 and not 600, which is why the check below allows one per cent, 6.0.
TEST(Autotracer, RectangleOutlineIsAClosedPolylineOfFourLines)
{
    CTraceImage image = tracefix::Blank(320, 220);
    for (int32_t c = 10; c < 310; ++c) {
        tracefix::SetPixel(image, c, 10, true);
        tracefix::SetPixel(image, c, 209, true);
    }
    for (int32_t r = 10; r < 210; ++r) {
        tracefix::SetPixel(image, 10, r, true);
        tracefix::SetPixel(image, 309, r, true);
    }
    Traced t = TraceAll(image, EnhanceMode::None);
    ASSERT_EQ(t.Result().GetSize(), 1);
    CCurve* c = t.Result().GetAt(0);
    ASSERT_EQ(c->GetKind(), CurveKind::Polyline);
    EXPECT_TRUE(c->IsClosed());
    std::vector<CSegment> segments;
    ASSERT_TRUE(c->GetSegments(segments, true));
    EXPECT_EQ(segments.size(), 4u);
    for (const CSegment& s : segments)
        EXPECT_FALSE(s.arc);
    // The absolute value keeps the check independent of the direction in which the outline was
    // walked.
    const double area = std::fabs(GetArea(*c));
    EXPECT_NEAR(area, 30.0 * 20.0, 0.01 * 600.0);
    EXPECT_EQ(c->color, 1);
}

TEST(Autotracer, FittersRefuseWhatTheirLimitsExclude)
{
    auto drawing = tracefix::DrawingWithRaster(tracefix::Blank(400, 400), kDpi);
    CAutotracer engine(TestHome() / "settings.ini");
    engine.SetSource(drawing.get());
    ASSERT_TRUE(engine.ResetResultDrawing());
    const double t = engine.TraceTolerance();
    // A gentle open curve sampled every pixel along x.
    auto curve = [](int n) {
        CPointList l;
        for (int i = 0; i < n; ++i) {
            const double x = i * 0.1;
            l.AddPoint(x, 2.0 * std::sin(x / 8.0));
        }
        return l;
    };
    const struct {
        const char* name;
        int points;
        bool spline;
    } cases[] = {{"29 points: never a spline", 29, false}, {"300 points", 300, true}};
    for (const auto& c : cases) {
        const CPointList d = curve(c.points);
        EXPECT_EQ(engine.FitSpline(d, d, t), c.spline) << c.name;
    }
    // Fewer than 10 points are never a circle or an ellipse.
    CPointList nine;
    // The first and last points coincide on the unit circle, so the shape itself fits perfectly
    // and the number of points is what gets it refused.
    for (int i = 0; i <= 8; ++i)
        nine.AddPoint(std::cos(i * 2 * M_PI / 8), std::sin(i * 2 * M_PI / 8));
    EXPECT_FALSE(engine.FitCircle(nine, t));
    EXPECT_FALSE(engine.FitEllipse(nine, t));
    // The one curve is the spline through 300 points: a successful fit stores its curve in the
    // result drawing, and the refused fits must leave nothing behind.
    EXPECT_EQ(engine.Result()->GetCurves()->GetSize(), 1);
}

TEST(Autotracer, SawtoothRemovalAveragesShortSteps)
{
    CPointList c;
    for (int i = 0; i < 6; ++i)
        c.AddPoint(i * 1.0, (i % 2) * 0.2);
    const CPointList s = CAutotracer::RemoveSawtooth(c, 3.0, 3.0);
    ASSERT_EQ(s.GetSize(), c.GetSize());
    EXPECT_DOUBLE_EQ(s.GetAt(0)->y, 0.0);
    // An inner point becomes the mean of its neighbours and twice itself: (0 + 2 * 0.2 + 0) / 4 =
    // 0.1. The end points have a neighbour on one side only and keep their values, 0.0 and 0.2.
    EXPECT_DOUBLE_EQ(s.GetAt(1)->y, (0 + 0.4 + 0) / 4);
    EXPECT_DOUBLE_EQ(s.GetAt(5)->y, 0.2);
    CPointList two;
    two.AddPoint(0, 0);
    two.AddPoint(1, 1);
    EXPECT_EQ(CAutotracer::RemoveSawtooth(two, 3, 3).GetSize(), 2);
}

TEST(Autotracer, TracedPixelsAreNotTracedAgainUntilReset)
{
    Traced t = TraceAll(tracefix::ThinCircle(140, 70, 70, 50), EnhanceMode::None);
    ASSERT_EQ(t.Result().GetSize(), 1);
    // The marks left in the map by the first run outlive the call, so the second run finds no
    // untraced pixels and the ring is not added twice. Clearing the marks makes the same ring
    // traceable again.
    EXPECT_EQ(t.engine->TraceAll(), 0);
    t.engine->Map().ResetMarks();
    EXPECT_EQ(t.engine->TraceAll(), 1);
    // An isolated pixel gives nothing.
    CTraceImage dot = tracefix::Blank(20, 20);
    tracefix::SetPixel(dot, 10, 10, true);
    Traced d = TraceAll(dot, EnhanceMode::None);
    EXPECT_EQ(d.Result().GetSize(), 0);
}

TEST(Autotracer, ResultDrawingIsACopyInMemoryWithoutEntities)
{
    auto drawing = tracefix::DrawingWithRaster(tracefix::ThinCircle(60, 30, 30, 20), kDpi);
    // The source gets an entity of its own, so that an empty result shows that entities are left
    // out of the copy; the last check shows that the source keeps its circle.
    drawing->GetCurves()->AddNewCurve(nullptr)->MakeCircle(1, 1, 1);
    CAutotracer engine(TestHome() / "settings.ini");
    // Without a source nothing happens.
    EXPECT_FALSE(engine.ResetResultDrawing());
    EXPECT_EQ(engine.Result(), nullptr);
    engine.SetSource(drawing.get());
    // Counts the entries below the test directory, subdirectories included. The existence test is
    // needed because the iterator throws on a missing directory.
    const auto tempBefore = std::filesystem::exists(TestHome())
                                ? std::distance(std::filesystem::recursive_directory_iterator(TestHome()), {})
                                : 0;
    ASSERT_TRUE(engine.ResetResultDrawing());
    const auto tempAfter = std::filesystem::exists(TestHome())
                               ? std::distance(std::filesystem::recursive_directory_iterator(TestHome()), {})
                               : 0;
    EXPECT_EQ(tempBefore, tempAfter) << "no file is written for the copy";
    ASSERT_NE(engine.Result(), nullptr);
    EXPECT_EQ(engine.Result()->GetCurves()->GetSize(), 0);
    EXPECT_EQ(engine.Result()->rasterWidth, 60);
    EXPECT_EQ(engine.Result()->rasterHeight, 60);
    EXPECT_EQ(drawing->GetCurves()->GetSize(), 1);
}

// Each mode leaves its own code from 0 to 4 in resultState. A failed run on a drawing without a
// raster must leave -1, which no mode uses.
TEST(Autotracer, PreprocessingModesSetTheResultState)
{
    const CTraceImage disc =
        tracefix::FromShape(60, 60, [](double x, double y) { return std::hypot(x - 30, y - 30) < 20; });
    const struct {
        EnhanceMode mode;
        int32_t state;
    } cases[] = {{EnhanceMode::Borders, 0},
                 {EnhanceMode::ExternalBorders, 1},
                 {EnhanceMode::AllMeanLines, 2},
                 {EnhanceMode::ClosedMeanLines, 3},
                 {EnhanceMode::None, 4}};
    for (const auto& c : cases) {
        Traced t = TraceAll(disc, c.mode);
        EXPECT_TRUE(t.engine->preprocessed);
        EXPECT_EQ(t.engine->resultState, c.state);
    }
    // A drawing without a raster cannot be preprocessed.
    CCadDrawing empty;
    empty.Attach("", nullptr);
    CAutotracer engine(TestHome() / "settings.ini");
    engine.SetSource(&empty);
    EXPECT_FALSE(engine.PreprocessAll());
    EXPECT_FALSE(engine.preprocessed);
    EXPECT_EQ(engine.resultState, -1);
}

TEST(Autotracer, ThresholdSplitsGreyRasters)
{
    // A grey ramp: the threshold decides how many columns are foreground.
    CTraceImage ramp;
    // The picture is built by hand because Blank gives a palette of two colours. Palette entry i
    // is the grey with i in all three channels, and column c uses entry c, so a column's number is
    // also its grey level.
    ramp.width = 256;
    ramp.height = 4;
    for (int i = 0; i < 256; ++i)
        ramp.image.palette.push_back(static_cast<uint32_t>(i * 0x010101));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 256; ++c)
            ramp.image.indexes.push_back(static_cast<uint8_t>(c));
    auto drawing = tracefix::DrawingWithRaster(ramp, kDpi);
    for (int level : {64, 128, 200, 999}) {
        CAutotracer engine(TestHome() / "settings.ini");
        engine.SetSource(drawing.get());
        engine.threshold = level;
        const std::optional<CTraceImage> two = engine.SourceTwoColourImage();
        ASSERT_TRUE(two);
        EXPECT_EQ(two->image.palette, (std::vector<uint32_t>{0xffffff, 0x000000}));
        // Counting the first row is enough, as the four rows are equal. Level 64 makes columns 0
        // to 63 foreground, 64 in number. Level 999 gives 255 and not 256, so pure white stays
        // background however high the level is.
        EXPECT_EQ(std::count(two->image.indexes.begin(), two->image.indexes.begin() + 256, uint8_t{1}),
                  std::min(level, 255))
            << level;
    }
}

TEST(Autotracer, PreprocessingAgainGivesWhatAFreshEngineGives)
{
    // One engine keeps its map and preprocessed picture from run to run, and
    // traces in between (which marks and clears the map); each run must give
    // what a new engine gives for it alone.
    const CTraceImage image = tracefix::FromShape(90, 70, [](double x, double y) {
        // The shape is a disc and, apart from it, an angle: a bar over rows 10 to 19 and columns
        // 55 to 79, with a leg over columns 55 to 61 down to row 59.
        return std::hypot(x - 30, y - 35) < 20 || (x > 55 && x < 80 && y > 10 && y < 60 && !(x > 62 && y > 20));
    });
    auto drawing = tracefix::DrawingWithRaster(image, kDpi);
    // The order matters: zones shrink and grow again, modes alternate, and a run with erosion is
    // followed by one without. Pixels or settings left over from one run would then show up in the
    // next comparison.
    const struct {
        EnhanceMode mode;
        int32_t erodeSteps;
        PixelZone zone;
    } runs[] = {
        {EnhanceMode::Borders, 0, {0, 0, 90, 70}},
        {EnhanceMode::ExternalBorders, 0, {20, 5, 75, 50}},
        {EnhanceMode::AllMeanLines, 0, {0, 0, 90, 70}},
        {EnhanceMode::Borders, 0, {30, 30, 60, 65}},
        {EnhanceMode::None, 0, {0, 0, 90, 70}},
        {EnhanceMode::Borders, 1, {0, 0, 90, 70}},
        {EnhanceMode::ExternalBorders, 0, {0, 0, 90, 70}},
    };
    CAutotracer kept(TestHome() / "settings.ini");
    kept.SetSource(drawing.get());
    ASSERT_TRUE(kept.ResetResultDrawing());
    for (const auto& run : runs) {
        CAutotracer fresh(TestHome() / "settings.ini");
        fresh.SetSource(drawing.get());
        ASSERT_TRUE(fresh.ResetResultDrawing());
        for (CAutotracer* e : {&kept, &fresh}) {
            e->enhanceMode = run.mode;
            e->erodeOn = run.erodeSteps != 0;
            e->erodeSteps = run.erodeSteps;
            ASSERT_TRUE(e->Preprocess(run.zone));
        }
        const int mode = static_cast<int>(run.mode);
        EXPECT_EQ(kept.Map().Data(), fresh.Map().Data()) << mode;
        EXPECT_EQ(kept.Map().ForegroundIndex(), fresh.Map().ForegroundIndex()) << mode;
        EXPECT_EQ(kept.ResultImage().image.indexes, fresh.ResultImage().image.indexes) << mode;
        EXPECT_EQ(kept.ResultImage().image.palette, fresh.ResultImage().image.palette) << mode;
        EXPECT_EQ(kept.resultState, fresh.resultState) << mode;
        EXPECT_EQ(std::vector<double>({kept.zone.left, kept.zone.bottom, kept.zone.right, kept.zone.top}),
                  std::vector<double>({fresh.zone.left, fresh.zone.bottom, fresh.zone.right, fresh.zone.top}))
            << mode;
        // This comes after the comparisons because tracing marks the map. It leaves the kept
        // engine with a used map for the next run, and a count above 0 shows that the maps
        // compared were not blank.
        EXPECT_GT(kept.TraceAll(), 0) << mode;
    }
}

TEST(AutotraceParams, KeysDefaultsAndTheSaveSwitchThatIsNeverWritten)
{
    const std::filesystem::path file = TestHome() / "settings.ini";
    EXPECT_EQ(CAutotraceParams::Keys().size(), 25u);
    CAutotraceParams p(file);
    // Loading must end with the defaults here, so the file may not hold differing values from an
    // earlier test.
    EXPECT_EQ(p, CAutotraceParams());
    p.UseArcs = 0;
    p.SplineMinStep = 7.5;
    p.Save = 1;
    ASSERT_TRUE(p.Store(file));
    const IniBatch ini(file);
    EXPECT_FALSE(ini.HasKey("AutotraceSettings", "Save"));
    for (const auto& k : CAutotraceParams::Keys()) {
        if (k.name != "Save") {
            EXPECT_TRUE(ini.HasKey("AutotraceSettings", k.name)) << k.name;
        }
    }
    // Real values are written with eight decimals, so 7.5 is stored as 7.50000000; the text is
    // compared because the number alone would not show the format.
    EXPECT_EQ(ini.ReadString("AutotraceSettings", "SplineMinStep", ""), "7.50000000");
    // Store read "Save" back from the file (absent: the record's own value stays).
    EXPECT_EQ(p.Save, 1);
    CAutotraceParams q(file);
    EXPECT_EQ(q.UseArcs, 0);
    EXPECT_DOUBLE_EQ(q.SplineMinStep, 7.5);
    // The 1 set in p did not reach the file, so a record loaded from it has the default 0.
    EXPECT_EQ(q.Save, 0);
    q.SetDefaults();
    EXPECT_EQ(q, CAutotraceParams());
}
