// The raster contour: pixel sizes, the cleaned picture of a group, the traced
// outline pulled back onto the pieces, and the run's choice.

#include "core/model/parts/RasterContour.h"

#include "core/geometry/CViewMapping.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/parts/PartRunState.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/image/BitImage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

void AddLine(CQVKCurves& c, double x1, double y1, double x2, double y2)
{
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(x1, y1), CPoint2D(x2, y2), CurveKind::Line);
}

// The square of the given side from the origin as four lines, the top one
// broken by a gap of the given width about its middle (none for 0).
void SquareOfLines(CQVKCurves& c, double side, double gap = 0.0)
{
    AddLine(c, 0, 0, side, 0);
    AddLine(c, side, 0, side, side);
    AddLine(c, 0, side, 0, 0);
    if (gap > 0.0) {
        AddLine(c, side, side, side / 2 + gap / 2, side);
        AddLine(c, side / 2 - gap / 2, side, 0, side);
    } else {
        AddLine(c, side, side, 0, side);
    }
}

// Scripts the "Unresolved geometry" answers and counts the questions.
class ChoiceReporter final : public IReporter {
public:
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return false; }
    std::optional<UnresolvedGeometryChoice> ChooseUnresolvedGeometry(const UnresolvedGeometryChoice& preset,
                                                                     const void*) override
    {
        ++asked;
        presets.push_back(preset);
        return answer;
    }
    int asked = 0;
    std::vector<UnresolvedGeometryChoice> presets;
    std::optional<UnresolvedGeometryChoice> answer;
};

class RasterContourTest : public ::testing::Test {
protected:
    RasterContourTest() : m_previous(SetReporter(&reporter))
    {
        ResetRasterContourChoice();
        ResetPartRunState();
    }
    ~RasterContourTest() override
    {
        SetReporter(m_previous);
        ResetRasterContourChoice();
        ResetPartRunState();
    }
    ChoiceReporter reporter;

private:
    IReporter* m_previous;
};

TEST_F(RasterContourTest, PixelSizeFollowsThePrecision)
{
    struct Case {
        CRect2D box;
        int precision;
        double p;
    } cases[] = {
        {CRect2D(0, 100, 100, 0), 0, 0.25},          {CRect2D(0, 100, 100, 0), 1, 100.0 / 600.0},
        {CRect2D(0, 100, 100, 0), 2, 0.1},           {CRect2D(0, 100, 100, 0), 3, 0.05},
        {CRect2D(0, 100, 100, 0), 4, 0.025},         {CRect2D(0, 100, 100, 0), 5, 0.5},
        {CRect2D(0, 100, 100, 0), -1, 0.5},          {CRect2D(0, 20, 40, 0), 2, 0.03},
        {CRect2D(0, 10, 10, 0), 2, kRasterMinPixel}, {CRect2D(0, 10, 10, 0), 4, kRasterMinPixel},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RasterPixelSize(c.box, c.precision), c.p, 1e-12) << c.precision << " " << c.box.Width();
}

TEST_F(RasterContourTest, AHundredSquareAtMediumIsDrawnInto1101Pixels)
{
    CQVKCurves group;
    SquareOfLines(group, 100);
    group.RecalcExtents(false);
    double p = RasterPixelSize(group.extents, kRasterDefaultPrecision);
    EXPECT_DOUBLE_EQ(p, 0.1);
    std::optional<CBitImage> image;
    CViewMapping mapping;
    ASSERT_TRUE(group.RenderToImage(image, mapping, p));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->Width(), 1101);
    EXPECT_EQ(image->Height(), 1101);
    EXPECT_DOUBLE_EQ(p, 0.1);
    EXPECT_NEAR(mapping.scaleX, 10.0, 1e-9);
    // The outside, reached from the corner, is dark; so is the inside away
    // from the rim that the edge filter keeps.
    EXPECT_EQ(image->GetIndex(0, 0), image->GetDarkIndex());
    EXPECT_EQ(image->GetIndex(550, 550), image->GetDarkIndex());
    EXPECT_EQ(image->GetTransparentIndex(), image->GetNearestIndex(DeviceRgb(255, 255, 255)));
}

TEST_F(RasterContourTest, GroupsTooSmallOrPixelsTooFewAreRefused)
{
    struct Case {
        const char* name;
        double side;
        double p;
    } cases[] = {
        {"box under 2 after the margin", 1.5, 0.01},
        {"fewer than 5 pixels a side", 10.0, 5.0},
        {"a pixel size that is no number", 10.0, std::nan("")},
    };
    for (const Case& c : cases) {
        CQVKCurves group;
        SquareOfLines(group, c.side);
        std::optional<CBitImage> image;
        CViewMapping mapping;
        double p = c.p;
        EXPECT_FALSE(group.RenderToImage(image, mapping, p)) << c.name;
        CQVKCurves out;
        EXPECT_FALSE(group.TraceRasterContourOnce(out, c.p)) << c.name;
        EXPECT_EQ(out.GetSize(), 0) << c.name;
    }
}

TEST_F(RasterContourTest, OversizedPicturesRetryWithLargerPixels)
{
    CQVKCurves group;
    SquareOfLines(group, 100000);
    std::optional<CBitImage> image;
    CViewMapping mapping;
    double p = 1.0;
    ASSERT_TRUE(group.RenderToImage(image, mapping, p));
    EXPECT_GT(p, 1.0);
    EXPECT_LE(static_cast<uint64_t>(image->Width()) * static_cast<uint64_t>(image->Height()), CBitImage::kMaxPixels);
}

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
    t.area = std::abs(c->GetArea());
    t.box = c->GetExtents();
    t.closed = c->IsClosed();
    return t;
}

TEST_F(RasterContourTest, TracedOutlinesArePulledOntoThePieces)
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

TEST_F(RasterContourTest, CirclesComeBackAsArcsOnTheCircle)
{
    CQVKCurves group;
    group.AddNewCurve(nullptr)->MakeCircle(50, 50, 40);
    const Traced t = TraceOnce(group, 0.1);
    ASSERT_EQ(t.count, 1);
    EXPECT_NEAR(t.area, M_PI * 1600.0, M_PI * 1600.0 * 0.01);
    EXPECT_NEAR(t.box.left, 10.0, 0.5);
    EXPECT_NEAR(t.box.right, 90.0, 0.5);
}

TEST_F(RasterContourTest, WideOpenShapesGiveNoContour)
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

TEST_F(RasterContourTest, TheRunChoiceDecidesWhetherToAskAndTrace)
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

TEST_F(RasterContourTest, ThePrecisionIsAskedWithTheStoredValueAndKept)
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

TEST_F(RasterContourTest, EmptyGroupsAndCancelledRunsGiveNothing)
{
    reporter.answer = UnresolvedGeometryChoice{RasterChoice::ApplyAll, 0};
    CQVKCurves empty, out;
    EXPECT_FALSE(empty.TraceRasterContour(out));
    EXPECT_EQ(reporter.asked, 0);
    CQVKCurves group;
    SquareOfLines(group, 100);
    GetPartRunState().abort.Cancel();
    EXPECT_FALSE(group.TraceRasterContour(out));
    EXPECT_EQ(out.GetSize(), 0);
}

TEST_F(RasterContourTest, SnapsFindTheNearestPointOrVertexWithinReach)
{
    CQVKCurves group;
    AddLine(group, 0, 0, 10, 0);
    group.AddNewCurve(nullptr)->MakeCircle(20, 0, 2);
    struct Case {
        const char* name;
        CPoint2D at;
        double reach;
        bool vertex;
        bool found;
        CPoint2D expected;
    } cases[] = {
        {"point on the line", CPoint2D(5, 0.3), 1.0, false, true, CPoint2D(5, 0)},
        {"vertex of the line", CPoint2D(9.5, 0.3), 1.0, true, true, CPoint2D(10, 0)},
        {"point on the circle", CPoint2D(20, 2.5), 1.0, false, true, CPoint2D(20, 2)},
        {"nothing within reach", CPoint2D(5, 3), 1.0, false, false, CPoint2D()},
        {"vertex out of reach", CPoint2D(5, 0.3), 1.0, true, false, CPoint2D()},
        {"reach is strict", CPoint2D(5, 1), 1.0, false, false, CPoint2D()},
    };
    for (const Case& c : cases) {
        CPoint2D out(-99, -99);
        const bool found =
            c.vertex ? group.SnapToNearestVertex(c.at, c.reach, out) : group.SnapToNearestPoint(c.at, c.reach, out);
        EXPECT_EQ(found, c.found) << c.name;
        if (c.found) {
            EXPECT_NEAR(out.x, c.expected.x, 1e-9) << c.name;
            EXPECT_NEAR(out.y, c.expected.y, 1e-9) << c.name;
        }
    }
}

}  // namespace
