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
#include "tests/support/ContourFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

class RasterContourTest : public ::testing::Test {
protected:
    // The reporter is declared before m_previous and so is already built when its address is
    // handed to SetReporter. Keep the two in that order.
    RasterContourTest() : m_previous(SetReporter(&reporter))
    {
        // The remembered choice and the run state outlive a test. Without these resets a cancelled
        // run or an earlier answer would carry over into the next one.
        ResetRasterContourChoice();
        ResetPartRunState();
    }
    ~RasterContourTest() override
    {
        // Put back while the reporter member still exists, since members are destroyed only after
        // this body has run.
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
    // For the 100 by 100 box the expected size is 100 divided by 400, 600, 1000, 2000 and 4000 for
    // precisions 0 to 4, and by 200 for values outside that range. The 40 by 20 box at precision 2
    // gives its mean side 30 / 1000 = 0.03. For the box of 10 the same division would give 0.01
    // and 0.0025, and the minimum applies instead.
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
    // The extents must be current before the next line, because the pixel size is worked out from
    // them.
    group.RecalcExtents(false);
    double p = RasterPixelSize(group.extents, kRasterDefaultPrecision);
    EXPECT_DOUBLE_EQ(p, 0.1);
    std::optional<CBitImage> image;
    CViewMapping mapping;
    // The pixel size goes in by reference and may come back larger. The check for 0.1 further down
    // shows that this picture fitted at the first size.
    ASSERT_TRUE(group.RenderToImage(image, mapping, p));
    ASSERT_TRUE(image.has_value());
    // At 0.1 per pixel the square itself takes about 1000 pixels a side; the rest is the margin
    // around it.
    EXPECT_EQ(image->Width(), 1101);
    EXPECT_EQ(image->Height(), 1101);
    EXPECT_DOUBLE_EQ(p, 0.1);
    EXPECT_NEAR(mapping.scaleX, 10.0, 1e-9);
    // The outside, reached from the corner, is dark; so is the inside away
    // from the rim that the edge filter keeps.
    EXPECT_EQ(image->GetIndex(0, 0), image->GetDarkIndex());
    // Pixel 550 is the middle of 0 to 1100, as far from the rim as a pixel can be.
    EXPECT_EQ(image->GetIndex(550, 550), image->GetDarkIndex());
    EXPECT_EQ(image->GetTransparentIndex(), image->GetNearestIndex(DeviceRgb(255, 255, 255)));
}

TEST_F(RasterContourTest, GroupsTooSmallOrPixelsTooFewAreRefused)
{
    // Each case is meant to fail for one reason. A side of 1.5 at 0.01 has plenty of pixels but
    // too small a box, while a side of 10 at 5.0 covers only two pixels before the margin.
    // Comparisons with NaN are false, so a plain "too small" test would not catch the last case.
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
        // RenderToImage gets a copy because it may change the value; the trace below has to start
        // from the size the case gives.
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
    // At this size the square alone would need 100000 x 100000 = 10^10 pixels, so the size has to
    // grow before a picture can be made.
    double p = 1.0;
    ASSERT_TRUE(group.RenderToImage(image, mapping, p));
    EXPECT_GT(p, 1.0);
    // Multiplied in 64 bits, since a product of two 32-bit sides could overflow and pass the limit
    // by wrapping.
    EXPECT_LE(static_cast<uint64_t>(image->Width()) * static_cast<uint64_t>(image->Height()), CBitImage::kMaxPixels);
}

TEST_F(RasterContourTest, EmptyGroupsAndCancelledRunsGiveNothing)
{
    // The reporter would agree to everything, so the refusals below cannot come from its answer.
    // For the empty group it is not even asked.
    reporter.answer = UnresolvedGeometryChoice{RasterChoice::ApplyAll, 0};
    CQVKCurves empty, out;
    EXPECT_FALSE(empty.TraceRasterContour(out));
    EXPECT_EQ(reporter.asked, 0);
    CQVKCurves group;
    SquareOfLines(group, 100);
    // Cancels the shared run state, not just this group. The fixture resets it when the test ends.
    GetPartRunState().abort.Cancel();
    EXPECT_FALSE(group.TraceRasterContour(out));
    EXPECT_EQ(out.GetSize(), 0);
}

TEST_F(RasterContourTest, WithoutAWalkNothingIsTraced)
{
    // Holds only if each test that installs a port puts the former one back. With a port left in
    // place, this test would check nothing useful.
    ASSERT_EQ(GetRasterWalkPort(), nullptr);
    reporter.answer = UnresolvedGeometryChoice{RasterChoice::ApplyAll, 2};
    CQVKCurves group, out;
    SquareOfLines(group, 100);
    EXPECT_FALSE(group.TraceRasterContourOnce(out, 0.1));
    EXPECT_FALSE(group.TraceRasterContour(out));
    EXPECT_EQ(out.GetSize(), 0);
}

// What the contour asked of the walk.
struct WalkRecord {
    int opened = 0;
    // Filled by the port's own scan in Open, not by the walk, so it can serve as an independent
    // expected value. It stays empty if no inner pixel is light.
    std::optional<DevicePoint> firstLight;
    // Taken by Take, and stepped onto, in order.
    std::vector<DevicePoint> taken;
    std::vector<DevicePoint> walked;
    // Sampled on neighbour requests for as long as no step has succeeded, so later calls to Take
    // cannot alter the answer.
    bool takenBeforeFirstStep = false;
};

// A walk over the light pixels, eight neighbours, that records the calls.
class RecordingWalk final : public IRasterWalk {
public:
    RecordingWalk(const CBitImage& image, WalkRecord& record)
        : m_width(image.Width()), m_height(image.Height()), m_record(record)
    {
        // The picture has two indexes, 0 and 1, so flipping the lowest bit of the dark one gives
        // the light one.
        const uint8_t light = static_cast<uint8_t>(image.GetDarkIndex() ^ 1);
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                if (image.GetIndex(x, y) == light)
                    m_left.insert({x, y});
    }
    int32_t Width() const override { return m_width; }
    int32_t Height() const override { return m_height; }
    // Pixels already taken read as 0, and so do positions outside the picture, since neither is in
    // the set.
    int At(int32_t x, int32_t y) const override { return m_left.count({x, y}) ? 1 : 0; }
    void Take(int32_t x, int32_t y) override
    {
        m_record.taken.push_back({x, y});
        m_left.erase({x, y});
    }
    bool TakeFirstNeighbour(int32_t x, int32_t y, DevicePoint& next, std::vector<DevicePoint>& points) override
    {
        if (m_record.walked.empty())
            m_record.takenBeforeFirstStep = !m_record.taken.empty();
        // The four straight neighbours come before the diagonals and the first one left wins, so
        // this order decides the path.
        const std::pair<int32_t, int32_t> around[] = {{x, y + 1},     {x, y - 1},     {x + 1, y},     {x - 1, y},
                                                      {x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}};
        for (const auto& p : around)
            if (m_left.count(p)) {
                // Removing the pixel means that it is stepped onto at most once, so a walk must
                // run out of pixels and end. When none is left, next and points stay untouched.
                m_left.erase(p);
                next = DevicePoint{p.first, p.second};
                points.push_back(next);
                m_record.walked.push_back(next);
                return true;
            }
        return false;
    }

private:
    int32_t m_width;
    int32_t m_height;
    // Refers to the record inside the port, so the port has to outlive every walk it opens.
    WalkRecord& m_record;
    std::set<std::pair<int32_t, int32_t>> m_left;
};

class RecordingWalkPort final : public IRasterWalkPort {
public:
    std::unique_ptr<IRasterWalk> Open(const CBitImage& image) const override
    {
        ++record.opened;
        auto walk = std::make_unique<RecordingWalk>(image, record);
        // Goes column by column from the left, each from y = 1, and skips the outermost pixels.
        // The break leaves only the inner loop; the condition on firstLight ends the outer one.
        for (int32_t x = 1; x < image.Width() - 1 && !record.firstLight; ++x)
            for (int32_t y = 1; y < image.Height() - 1; ++y)
                if (walk->At(x, y) == 1) {
                    record.firstLight = DevicePoint{x, y};
                    break;
                }
        return walk;
    }
    // Mutable because Open is const in the interface but has to count and record.
    mutable WalkRecord record;
};

TEST_F(RasterContourTest, TheWalkStartsAtTheFirstRimPixelAndTakesItFirst)
{
    RecordingWalkPort port;
    IRasterWalkPort* previous = SetRasterWalkPort(&port);
    CQVKCurves group, out;
    SquareOfLines(group, 100);
    const bool traced = group.TraceRasterContourOnce(out, 0.1);
    // The former port is restored before any check, since a failed ASSERT returns early and would
    // leave a pointer to a dead local installed.
    SetRasterWalkPort(previous);
    EXPECT_TRUE(traced);
    EXPECT_EQ(out.GetSize(), 1);
    EXPECT_EQ(port.record.opened, 1);
    // The first rim pixel by columns from the left, taken before any step,
    // so that the walk never comes back onto it.
    ASSERT_TRUE(port.record.firstLight.has_value());
    ASSERT_EQ(port.record.taken.size(), 1u);
    EXPECT_EQ(port.record.taken[0], *port.record.firstLight);
    EXPECT_TRUE(port.record.takenBeforeFirstStep);
    // One side of the square is about 1000 pixels at this size, so a walk that stops after a few
    // steps fails here.
    EXPECT_GT(port.record.walked.size(), 1000u);
    for (const DevicePoint& p : port.record.walked)
        EXPECT_FALSE(p == *port.record.firstLight);
}

TEST_F(RasterContourTest, SnapsFindTheNearestPointOrVertexWithinReach)
{
    CQVKCurves group;
    AddLine(group, 0, 0, 10, 0);
    group.AddNewCurve(nullptr)->MakeCircle(20, 0, 2);
    // The line runs from (0, 0) to (10, 0) and the circle has radius 2 around (20, 0). From (9.5,
    // 0.3) the end (10, 0) is about 0.58 away, within reach. From (5, 0.3) the line is 0.3 away
    // but both ends are 5 away, so only the vertex search fails. From (5, 1) the distance equals
    // the reach exactly, and that does not count as found.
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
        // Starts far from every expected point, so a search that reports success without writing a
        // result fails the comparison.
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
