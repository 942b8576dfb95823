// The raster contour on the pixel map's walk: the walk itself on small
// pictures, and the outlines that contour assembly's last stage traces with
// it, pulled back onto the pieces.

#include "raster/trace/CPixelMapWalk.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/parts/ContourAssembly.h"
#include "core/model/parts/PartRunState.h"
#include "core/model/parts/RasterContour.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/image/BitImage.h"
#include "tests/support/ContourFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

constexpr ColorRef kBlack = DeviceRgb(0, 0, 0);
constexpr ColorRef kWhite = DeviceRgb(255, 255, 255);

// '#' dark, anything else light.
CBitImage FromRows(const std::vector<std::string>& rows, ColorRef dark = kBlack, ColorRef light = kWhite)
{
    auto image =
        CBitImage::Create(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), dark, light, 1);
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            image->SetIndex(x, y, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' ? 0 : 1);
    return *image;
}

// The walk from a start as the raster contour makes it: the start taken
// first, then one neighbour after another until none is left.
std::vector<DevicePoint> Walk(IRasterWalk& walk, DevicePoint start)
{
    std::vector<DevicePoint> points{start};
    walk.Take(start.x, start.y);
    DevicePoint next = start;
    while (walk.TakeFirstNeighbour(next.x, next.y, next, points) && points.size() < 1000) {
    }
    return points;
}

std::vector<DevicePoint> Walk(const CBitImage& image, DevicePoint start)
{
    std::unique_ptr<IRasterWalk> walk = CPixelMapWalkPort().Open(image);
    return walk ? Walk(*walk, start) : std::vector<DevicePoint>{};
}

TEST(PixelMapWalk, TheLightPixelsAreTheOnesWalked)
{
    struct Case {
        const char* name;
        ColorRef dark;
        ColorRef light;
    } cases[] = {
        {"black and white", kBlack, kWhite},
        {"dark entry last", kWhite, kBlack},
        {"coloured", DeviceRgb(10, 200, 30), DeviceRgb(250, 250, 200)},
    };
    for (const Case& c : cases) {
        // '#' is index 0, the rest index 1; the entry of index 1 is c.light.
        CBitImage picture = FromRows({"......", ".####.", ".#..#.", ".####.", "......"}, c.dark, c.light);
        std::unique_ptr<IRasterWalk> walk = CPixelMapWalkPort().Open(picture);
        ASSERT_NE(walk, nullptr) << c.name;
        EXPECT_EQ(walk->Width(), 6) << c.name;
        EXPECT_EQ(walk->Height(), 5) << c.name;
        const bool lightIsOne = RedOf(c.light) >= RedOf(c.dark);
        EXPECT_EQ(walk->At(0, 0), lightIsOne ? 1 : 0) << c.name;
        EXPECT_EQ(walk->At(1, 1), lightIsOne ? 0 : 1) << c.name;
        EXPECT_EQ(walk->At(2, 2), lightIsOne ? 1 : 0) << c.name;
        EXPECT_EQ(walk->At(-1, 2), 0) << c.name;
        EXPECT_EQ(walk->At(6, 0), 0) << c.name;
    }
}

TEST(PixelMapWalk, RingsAreWalkedOnceRoundFromTheStart)
{
    // Down the first column first: the map's neighbour order tries south,
    // north, east and west before the diagonals.
    const std::vector<DevicePoint> expected = {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3},
                                               {4, 3}, {4, 2}, {4, 1}, {3, 1}, {2, 1}};
    EXPECT_EQ(Walk(FromRows({"######", "#....#", "#.##.#", "#....#", "######"}), {1, 1}), expected);
}

TEST(PixelMapWalk, ChainsEndWhereNothingIsLeft)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        DevicePoint start;
        std::vector<DevicePoint> walked;
    } cases[] = {
        {"a single pixel", {"###", "#.#", "###"}, {1, 1}, {{1, 1}}},
        // The start is taken first: the walk never turns back onto it.
        {"two pixels", {"###", "#.#", "#.#", "###"}, {1, 1}, {{1, 1}, {1, 2}}},
        {"a thin diagonal one way only",
         {"#####", "#.###", "##.##", "###.#", "#####"},
         {1, 1},
         {{1, 1}, {2, 2}, {3, 3}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Walk(FromRows(c.rows), c.start), c.walked) << c.name;
    // A dark pixel is not one to walk, and a pixel taken is gone.
    std::unique_ptr<IRasterWalk> walk = CPixelMapWalkPort().Open(FromRows({"###", "#.#", "###"}));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->At(0, 0), 0);
    EXPECT_EQ(walk->At(1, 1), 1);
    walk->Take(1, 1);
    walk->Take(-5, 99);
    EXPECT_EQ(walk->At(1, 1), 0);
    std::vector<DevicePoint> points;
    DevicePoint next{7, 7};
    EXPECT_FALSE(walk->TakeFirstNeighbour(0, 0, next, points));
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(next, (DevicePoint{7, 7}));
}

// --- the raster contour with the walk installed ---------------------------------------------------

class RasterContourWalkTest : public ::testing::Test {
protected:
    RasterContourWalkTest() : m_previous(SetReporter(&reporter)), m_previousPort(SetRasterWalkPort(&m_port))
    {
        ResetRasterContourChoice();
        ResetPartRunState();
    }
    ~RasterContourWalkTest() override
    {
        SetRasterWalkPort(m_previousPort);
        SetReporter(m_previous);
        ResetRasterContourChoice();
        ResetPartRunState();
    }
    ChoiceReporter reporter;

private:
    CPixelMapWalkPort m_port;
    IReporter* m_previous;
    IRasterWalkPort* m_previousPort;
};

// The one contour traced, with its area and box.
struct Traced {
    int count = 0;
    double area = 0.0;
    CRect2D box;
    bool closed = false;
};

Traced TraceOnce(CQVKCurves& group, double p)
{
    CQVKCurves out;
    Traced t;
    if (!group.TraceRasterContourOnce(out, p))
        return t;
    t.count = out.GetSize();
    CCurve* c = out.GetAt(0);
    t.area = std::abs(GetArea(*c));
    t.box = c->GetExtents();
    t.closed = c->IsClosed();
    return t;
}

TEST_F(RasterContourWalkTest, TracedOutlinesArePulledOntoThePieces)
{
    struct Case {
        const char* name;
        double gap;
    } cases[] = {
        {"closed square", 0.0},
        {"mouth of one pixel", 0.1},
        {"mouth narrower than two pixels", 0.15},
    };
    for (const Case& c : cases) {
        CQVKCurves group;
        SquareOfLines(group, 100, c.gap);
        const Traced t = TraceOnce(group, 0.1);
        ASSERT_EQ(t.count, 1) << c.name;
        EXPECT_TRUE(t.closed) << c.name;
        // The corners snap onto the pieces' vertices.
        EXPECT_NEAR(t.box.left, 0.0, 1e-9) << c.name;
        EXPECT_NEAR(t.box.bottom, 0.0, 1e-9) << c.name;
        EXPECT_NEAR(t.box.right, 100.0, 1e-9) << c.name;
        EXPECT_NEAR(t.box.top, 100.0, 1e-9) << c.name;
        EXPECT_NEAR(t.area, 10000.0, 1.0) << c.name;
    }
}

TEST_F(RasterContourWalkTest, CirclesComeBackAsArcsOnTheCircle)
{
    CQVKCurves group;
    group.AddNewCurve(nullptr)->MakeCircle(50, 50, 40);
    const Traced t = TraceOnce(group, 0.1);
    ASSERT_EQ(t.count, 1);
    EXPECT_NEAR(t.area, M_PI * 1600.0, M_PI * 1600.0 * 0.01);
    EXPECT_NEAR(t.box.left, 10.0, 0.5);
    EXPECT_NEAR(t.box.right, 90.0, 0.5);
}

TEST_F(RasterContourWalkTest, WideOpenShapesGiveNoContour)
{
    // A U whose mouth is the whole top side: the outside floods its inside.
    CQVKCurves group;
    AddLine(group, 0, 100, 0, 0);
    AddLine(group, 0, 0, 100, 0);
    AddLine(group, 100, 0, 100, 100);
    CQVKCurves out;
    EXPECT_FALSE(group.TraceRasterContourOnce(out, 0.1));
    EXPECT_EQ(out.GetSize(), 0);
}

TEST_F(RasterContourWalkTest, WithoutAWalkNothingIsTraced)
{
    SetRasterWalkPort(nullptr);
    CQVKCurves group, out;
    SquareOfLines(group, 100);
    EXPECT_FALSE(group.TraceRasterContourOnce(out, 0.1));
    EXPECT_EQ(out.GetSize(), 0);
}

TEST_F(RasterContourWalkTest, TheRunChoiceDecidesWhetherToAskAndTrace)
{
    struct Case {
        const char* name;
        std::optional<UnresolvedGeometryChoice> answer;
        bool traced;
        int choiceAfter;
        int askedOnSecondGroup;
    } cases[] = {
        {"skip this one", UnresolvedGeometryChoice{RasterChoice::Skip, 0}, false, RasterChoice::Skip, 1},
        {"skip all", UnresolvedGeometryChoice{RasterChoice::SkipAll, 0}, false, RasterChoice::SkipAll, 0},
        {"apply this one", UnresolvedGeometryChoice{RasterChoice::Apply, 0}, true, RasterChoice::Apply, 1},
        {"apply to all", UnresolvedGeometryChoice{RasterChoice::ApplyAll, 0}, true, RasterChoice::ApplyAll, 0},
        {"cancelled", std::nullopt, false, RasterChoice::NotAsked, 1},
    };
    for (const Case& c : cases) {
        ResetRasterContourChoice();
        reporter.asked = 0;
        reporter.answer = c.answer;
        CQVKCurves group, out;
        SquareOfLines(group, 100);
        EXPECT_EQ(group.TraceRasterContour(out), c.traced) << c.name;
        EXPECT_EQ(out.GetSize(), c.traced ? 1 : 0) << c.name;
        EXPECT_EQ(reporter.asked, 1) << c.name;
        EXPECT_EQ(RasterContourChoice(), c.choiceAfter) << c.name;
        reporter.asked = 0;
        CQVKCurves second;
        group.TraceRasterContour(second);
        EXPECT_EQ(reporter.asked, c.askedOnSecondGroup) << c.name;
    }
}

TEST_F(RasterContourWalkTest, ThePrecisionIsAskedWithTheStoredValueAndKept)
{
    std::filesystem::create_directories(GetDataFolder());
    IniFilePath().IniWriteInt(kRasterSettingsSection, kRasterPrecisionKey, 4);
    reporter.answer = UnresolvedGeometryChoice{RasterChoice::Apply, 1};
    CQVKCurves group, out;
    SquareOfLines(group, 100);
    ASSERT_TRUE(group.TraceRasterContour(out));
    ASSERT_EQ(reporter.presets.size(), 1u);
    EXPECT_EQ(reporter.presets[0].precision, 4);
    EXPECT_EQ(reporter.presets[0].choice, RasterChoice::Apply);
    EXPECT_EQ(RasterContourPrecision(), 1);
    EXPECT_EQ(IniFilePath().IniReadInt(kRasterSettingsSection, kRasterPrecisionKey, -1), 1);
}

TEST_F(RasterContourWalkTest, AssemblyClosesThroughThePictureWhatNothingElseCloses)
{
    RasterContourStage previous =
        SetRasterContourStage([](CQVKCurves& group, CQVKCurves& out) { return group.TraceRasterContour(out); });
    reporter.answer = UnresolvedGeometryChoice{RasterChoice::Apply, 2};
    // A square whose top has a gap wider than the joins and the faces' snaps
    // close (but under a pixel of the picture), and a spur at a corner so
    // that the pieces do not join into one open outline.
    CQVKCurves source;
    SquareOfLines(source, 1000, 0.6);
    AddLine(source, 0, 0, -40, -40);
    CQVKCurves out;
    source.AssembleContours(out, 0.1, false);
    SetRasterContourStage(std::move(previous));
    EXPECT_EQ(reporter.asked, 1);
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_TRUE(out.GetAt(0)->IsClosed());
    EXPECT_NEAR(std::abs(GetArea(*out.GetAt(0))), 1e6, 1000.0);
}

}  // namespace
