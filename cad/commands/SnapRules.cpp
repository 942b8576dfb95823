// The point rules of the cursor snapping: grid, polar, ortho, parallel,
// radial and the pixels of the background image. Each works on world points
// only, so that the pipeline and the tests share them.

#include "cad/commands/PointerInput.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "platform/image/RasterPage.h"

#include <array>
#include <cstdint>

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Brings an angle into one turn from 0. fmod keeps the sign of its argument, so a negative
// remainder gets a full turn added: -pi/2 becomes 3 pi/2.
double NormalisedAngle(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0.0 ? a + kTwoPi : a;
}

double DirectionOf(const CPoint2D& base, const CPoint2D& p)
{
    return NormalisedAngle(std::atan2(p.y - base.y, p.x - base.x));
}

CPoint2D Along(const CPoint2D& base, double distance, double angle)
{
    return CPoint2D(base.x + distance * std::cos(angle), base.y + distance * std::sin(angle));
}

// Rounds to the nearest multiple of step, halves away from zero: half a step with the sign of v is
// added and the quotient cut toward zero. With step 10, 14 gives 19 / 10, cut to 1, so 10; -15
// gives -20 / 10, so -20. The step must not be zero.
double RoundToStep(double v, double step)
{
    return std::trunc((v + std::copysign(step / 2.0, v)) / step) * step;
}

}  // namespace

// The shorter way round between two angles. 0.1 and 6.2 lie 6.1 apart as numbers, but a full turn
// less leaves about 0.083. One turn either way is enough because the rules here pass angles
// already brought into one turn.
double AngleDeviation(double a, double b)
{
    const double d = a - b;
    return std::min({std::fabs(d), std::fabs(d - kTwoPi), std::fabs(d + kTwoPi)});
}

// Takes no capture distance: once both grid sizes pass the test, the point moves to a grid node
// however far it is. The size test also keeps the divisor in RoundToStep away from zero.
bool SnapToGrid(CPoint2D& p, const GridSnapSettings& grid)
{
    if (grid.sizeX < geometry_tol::kLength || grid.sizeY < geometry_tol::kLength)
        return false;
    const double c = std::cos(grid.angle), s = std::sin(grid.angle);
    const double dx = p.x - grid.offsetX, dy = p.y - grid.offsetY;
    // Into the grid's own axes, rounded, and back.
    const double u = RoundToStep(dx * c + dy * s, grid.sizeX);
    // Turned by -angle on the way in and by +angle on the way out. With a 10 x 10 grid at 90
    // degrees and no offset, (12, 3) becomes u = 3 and v = -12, rounds to 0 and -10, and comes
    // back as (10, 0).
    const double v = RoundToStep(-dx * s + dy * c, grid.sizeY);
    p = CPoint2D(grid.offsetX + u * c - v * s, grid.offsetY + u * s + v * c);
    return true;
}

// Keeps the distance from base and only turns the point about it. On false, p is left as it was.
bool SnapPolar(CPoint2D& p, const CPoint2D& base, const PolarSnapSettings& polar, double capture)
{
    const double d = PointDistance(base, p);
    if (d < geometry_tol::kLength || polar.step < geometry_tol::kLength)
        return false;
    const double a = DirectionOf(base, p);
    // Half a step is added before the cut, so the cut rounds. The extra turn keeps the sum
    // positive for a start within one turn, since trunc would round a negative one the other way.
    // With start 0, step pi/4 and a = 0.9, the quotient is about 9.65, n is 9, and 9 pi/4 comes
    // back to pi/4.
    const double n = std::trunc((a + kTwoPi - polar.start + polar.step / 2.0) / polar.step);
    double best = NormalisedAngle(polar.start + n * polar.step);
    double deviation = AngleDeviation(best, a);
    // The extra angles count from the start angle too. One replaces the stepped direction only
    // when it is strictly nearer, so a tie keeps the direction found first.
    for (double extra : polar.moreAngles) {
        const double c = NormalisedAngle(polar.start + extra);
        if (const double dev = AngleDeviation(c, a); dev < deviation) {
            best = c;
            deviation = dev;
        }
    }
    // Distance times angle is the arc the point would travel, so capture is a length and the
    // angular window narrows with distance: a capture of 5 allows 0.05 radians at distance 100.
    if (d * deviation > capture)
        return false;
    p = Along(base, d, best);
    return true;
}

// Turns the point to the nearest of the four grid directions at its present distance, with no
// capture limit.
bool SnapOrtho(CPoint2D& p, const CPoint2D& base, double gridAngle)
{
    const double d = PointDistance(base, p);
    if (d < geometry_tol::kLength)
        return false;
    const double a = DirectionOf(base, p);
    // Counts quarter turns, rounded by the added eighth of a turn. With gridAngle 0, a = 0.7 gives
    // 4.95, so n = 4 and the direction is 0; a = 0.8 gives 5.01, so n = 5 and the direction is
    // pi/2.
    const double n = std::trunc((a + kTwoPi - gridAngle + std::numbers::pi / 4.0) * 2.0 / std::numbers::pi);
    p = Along(base, d, NormalisedAngle(gridAngle + n * std::numbers::pi / 2.0));
    return true;
}

bool SnapParallel(CPoint2D& p, const CPoint2D& base, double theta, double capture)
{
    const double d = PointDistance(base, p);
    if (d < geometry_tol::kLength)
        return false;
    const double a = DirectionOf(base, p);
    // Counts half turns, so the point may go either way along the line through base at theta.
    const double n = std::trunc((a + kTwoPi - theta + std::numbers::pi / 2.0) / std::numbers::pi);
    const double c = NormalisedAngle(theta + n * std::numbers::pi);
    const double deviation = AngleDeviation(c, a);
    // A point already on the line counts as no snap, and p stays untouched.
    if (deviation < geometry_tol::kLength || d * deviation > capture)
        return false;
    p = Along(base, d, c);
    return true;
}

bool SnapRadial(CPoint2D& p, const CPoint2D& base, double spacing, double capture)
{
    const double d = PointDistance(base, p);
    if (d < geometry_tol::kLength || spacing < geometry_tol::kLength)
        return false;
    // At least one spacing, so the point cannot fall onto base. With spacing 10, d = 27 gives 30,
    // while d = 3 rounds to 0 and is raised to 10; the capture test then compares the 7 it would
    // move.
    const double r = std::max(spacing, spacing * std::trunc(d / spacing + 0.5));
    if (std::fabs(d - r) > capture)
        return false;
    p = Along(base, r, std::atan2(p.y - base.y, p.x - base.x));
    return true;
}

namespace {

// How much each pixel of the 5 x 5 neighbourhood adds to a dark pixel's score.
constexpr std::array<std::array<int, 5>, 5> kRasterKernel{{
    {0, 0, 6, 0, 0},
    {0, 3, 10, 3, 0},
    {6, 10, 20, 10, 6},
    {0, 3, 10, 3, 0},
    {0, 0, 6, 0, 0},
}};
// Added for each pair of dark neighbours that meet at a corner.
constexpr int64_t kRasterCornerBonus = 10;
constexpr int kWhiteSum = 3 * 255;

// Reads the image as darkness, 0 for white up to 765 for black. It holds only a reference, so the
// image must outlive it.
class DarknessGrid {
public:
    explicit DarknessGrid(const CRasterPage& image) : m_image(image) {}
    // 765 less the sum of the colour values; nothing outside the image.
    int operator()(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_image.Width() || y >= m_image.Height())
            return 0;
        const RgbaPixel c = m_image.At(x, y);
        return kWhiteSum - (c.r + c.g + c.b);
    }
    // A pixel counts as dark as soon as one colour value is below 255; the alpha value plays no
    // part.
    bool Dark(int x, int y) const { return (*this)(x, y) > 0; }

private:
    const CRasterPage& m_image;
};

// Weighs the darkness of the 5 x 5 pixels centred on x, y, so a pixel inside a stroke beats one at
// its edge. A lone black pixel scores 20 * 765 = 15300.
int64_t RasterScore(const DarknessGrid& dark, int x, int y)
{
    int64_t score = 0;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            if (const int weight = kRasterKernel[row][column])
                score += static_cast<int64_t>(weight) * dark(x + column - 2, y + row - 2);
    // Rows run downwards: "below" is the next row.
    const bool left = dark.Dark(x - 1, y), right = dark.Dark(x + 1, y);
    const bool above = dark.Dark(x, y - 1), below = dark.Dark(x, y + 1);
    // Each bool counts as 0 or 1: dark pixels to the left and below add 10, and all four sides
    // dark add 40.
    score += kRasterCornerBonus * ((left && below) + (right && below) + (left && above) + (right && above));
    return score;
}

}  // namespace

bool SnapToRaster(CPoint2D& p, const CRasterPage& image, const CRect2D& frame, double pickDistance)
{
    // Written as negated comparisons so that a NaN size is refused as well.
    if (image.IsEmpty() || !(frame.Width() > 0.0) || !(frame.Height() > 0.0))
        return false;
    const double unitX = frame.Width() / image.Width(), unitY = frame.Height() / image.Height();
    // World y grows upwards and pixel rows downwards, so rows are measured from the top of the
    // frame. floor puts a point just left of the frame in column -1, where a plain cast would give
    // 0.
    const double cursorX = std::floor((p.x - frame.left) / unitX), cursorY = std::floor((frame.top - p.y) / unitY);
    // Far outside the image nothing can be dark (and the pixel numbers would overflow).
    const double reach = kRasterSnapMaxRadius + 2.0;
    if (cursorX < -reach || cursorY < -reach || cursorX > image.Width() + reach || cursorY > image.Height() + reach)
        return false;
    const int cx = static_cast<int>(cursorX), cy = static_cast<int>(cursorY);
    // The search radius in pixels, taken from the pixel width for both axes: a pick distance of 7
    // with pixels 2 wide gives 4.5, cut to 4, unless the cap is lower.
    const int radius = static_cast<int>(std::min<double>(kRasterSnapMaxRadius, pickDistance / unitX + 1.0));
    const DarknessGrid dark(image);
    // Of equal scores the cursor's own pixel wins, then one on its row or
    // column, then the first found.
    bool found = false;
    int64_t bestScore = 0;
    int bestRank = -1;
    int bestX = 0, bestY = 0;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (!dark.Dark(x, y))
                continue;
            const int64_t score = RasterScore(dark, x, y);
            const int rank = x == cx && y == cy ? 2 : (x == cx || y == cy ? 1 : 0);
            if (!found || score > bestScore || (score == bestScore && rank > bestRank)) {
                found = true;
                bestScore = score;
                bestRank = rank;
                bestX = x;
                bestY = y;
            }
        }
    if (!found || bestScore <= 0)
        return false;
    // The half pixel places the point at the centre of the chosen pixel instead of its corner.
    p = CPoint2D(frame.left + (bestX + 0.5) * unitX, frame.top - (bestY + 0.5) * unitY);
    return true;
}
