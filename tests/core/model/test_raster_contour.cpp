// The raster contour: pixel sizes, the cleaned picture of a group, the
// snapping of traced points onto the pieces, and runs that trace nothing. The
// traced outlines themselves need the pixel walk of the tracing engine and
// are tested beside it.

#include "core/model/parts/RasterContour.h"

#include "core/geometry/CViewMapping.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/parts/PartRunState.h"
#include "core/model/parts/RasterWalkPort.h"
#include "platform/image/BitImage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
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

TEST_F(RasterContourTest, WithoutAWalkNothingIsTraced)
{
    ASSERT_EQ(GetRasterWalkPort(), nullptr);
    reporter.answer = UnresolvedGeometryChoice{RasterChoice::ApplyAll, 2};
    CQVKCurves group, out;
    SquareOfLines(group, 100);
    EXPECT_FALSE(group.TraceRasterContourOnce(out, 0.1));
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
