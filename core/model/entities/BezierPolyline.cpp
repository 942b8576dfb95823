// A polyline from the control points of a piecewise Bezier curve (splines read
// from exchange files): each segment is halved recursively until its control
// points lie close enough to its chord.

#include "core/model/entities/CCurve.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"

#include <cmath>
#include <vector>

namespace {
// The flag bit of control points that already form segments with their own weights.
constexpr int kBezierSegmentsWeighted = 0x4;
// Degrees from this on are refused.
constexpr int kMaxBezierDegreeExclusive = 9;
// Halving stops at this depth whatever the flatness: at most 2^7 pieces a segment.
constexpr int kMaxFlattenDepth = 7;

// Weighted mean of two points. Weights that add up to zero, such as 1 and -1, would divide by
// zero, so the plain midpoint is taken instead.
CPoint2D Combine(const CPoint2D& p, const CPoint2D& q, double wp, double wq)
{
    const double w = wp + wq;
    if (w == 0.0)
        return CPoint2D((p.x + q.x) / 2.0, (p.y + q.y) / 2.0);
    return CPoint2D((p.x * wp + q.x * wq) / w, (p.y * wp + q.y * wq) / w);
}

// An index past the end is cut to the size, so the point is appended and the iterator stays within
// the vector.
void InsertAt(std::vector<CPoint2D>& v, std::size_t index, const CPoint2D& p)
{
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(std::min(index, v.size())), p);
}
}  // namespace

// Halves one segment by repeated averaging of neighbours, one round per level, and leaves both
// halves in out as 2n + 1 points that share the middle one. For a cubic, out grows from 2 points
// to 4, 6 and then 7: entries 0 to 3 are the left half, 3 to 6 the right. Callers start with an
// empty out and level 0. The weights are counted from the start of the segment, not from the start
// of points.
void SplitBezierHalves(const std::vector<CPoint2D>& points, int first, const double* weights, int n,
                       std::vector<CPoint2D>& out, int level)
{
    const int count = static_cast<int>(points.size());
    if (first < 0 || n < 1)
        return;
    if (level == 0) {
        if (first + n >= count)
            return;
        out.push_back(points[static_cast<std::size_t>(first)]);
        out.push_back(points[static_cast<std::size_t>(first + n)]);
    }
    // Each round keeps both end points beside its averages, so the list grows by one per level: a
    // cubic reads 4 points at level 0 and 5 at level 1.
    if (first + n + level >= count)
        return;
    std::vector<CPoint2D> L;
    L.reserve(static_cast<std::size_t>(n + level + 2));
    L.push_back(points[static_cast<std::size_t>(first)]);
    for (int i = 0; i < n + level; ++i) {
        const CPoint2D& p = points[static_cast<std::size_t>(first + i)];
        const CPoint2D& q = points[static_cast<std::size_t>(first + i + 1)];
        if (level == 0 && weights)
            L.push_back(Combine(p, q, weights[i], weights[i + 1]));
        else
            L.push_back(Combine(p, q, 1.0, 1.0));
    }
    L.push_back(points[static_cast<std::size_t>(first + n + level)]);
    const int d = level + 1;
    if (d < n) {
        InsertAt(out, static_cast<std::size_t>(d), L[static_cast<std::size_t>(d)]);
        // The insertion above has already lengthened out, so d is counted back from the new size.
        // For a cubic at d = 2 this is 5 - 2 = 3, just before the right-hand point of the round
        // before.
        InsertAt(out, out.size() - static_cast<std::size_t>(d), L[L.size() - static_cast<std::size_t>(level) - 2]);
        SplitBezierHalves(L, 0, nullptr, n, out, d);
    } else {
        // In the last round L has 2n + 1 entries and out has 2n, so index n is the centre of both:
        // the point where the halves meet.
        InsertAt(out, L.size() / 2, L[L.size() / 2]);
    }
}

// Adds the vertices in order along the curve: start, left half, middle, right half, end. The
// halves are visited only when the segment is not flat; a flat one still gives its middle. Weights
// serve the first split alone, as the halves go down without them.
void CCurve::FlattenBezierSegment(const std::vector<CPoint2D>& points, int first, const double* weights, int degree,
                                  double tol, int depth)
{
    const std::size_t firstIndex = static_cast<std::size_t>(first);
    const std::size_t lastIndex = static_cast<std::size_t>(first + degree);
    if (first < 0 || lastIndex >= points.size())
        return;
    const CPoint2D& start = points[firstIndex];
    if (!path)
        BeginPolyline(start.x, start.y);
    else
        AddPoint(start.x, start.y);
    std::vector<CPoint2D> list;
    SplitBezierHalves(points, first, weights, degree, list, 0);
    bool flat = true;
    // At the depth limit the test is skipped and flat stays true, which ends the recursion.
    if (list.size() > 1 && depth < kMaxFlattenDepth) {
        const CPoint2D& a = list.front();
        const CPoint2D& b = list.back();
        PathObjPtr chord(path_line_new({a.x, a.y}, {b.x, b.y}));
        // Ends that nearly coincide, as in a loop, give no usable chord direction, so distances
        // are then taken from the start point.
        const bool degenerate = std::fabs(b.x - a.x) + std::fabs(b.y - a.y) < kModelGeomTolerance;
        for (std::size_t i = 1; i + 1 < list.size() && flat; ++i) {
            PathPoint foot{a.x, a.y};
            if (!degenerate) {
                PathParam param{};
                if (!chord || !path_project_point(chord.get(), {list[i].x, list[i].y}, &param, &foot))
                    continue;
            }
            // The sum of the two offsets is never less than the true distance, so the test errs
            // towards more halving: offsets of 3 and 4 count as 7, not 5.
            if (std::fabs(list[i].x - foot.x) + std::fabs(list[i].y - foot.y) > tol)
                flat = false;
        }
    }
    if (!flat)
        FlattenBezierSegment(list, 0, nullptr, degree, tol, depth + 1);
    if (!list.empty()) {
        const CPoint2D& middle = list[list.size() / 2];
        AddPoint(middle.x, middle.y);
    }
    if (!flat)
        FlattenBezierSegment(list, degree, nullptr, degree, tol, depth + 1);
    AddPoint(points[lastIndex].x, points[lastIndex].y);
}

// The entity is cleared before the arguments are checked, so a refusal leaves it empty. For the
// same reason controlPoints must not be its own grip or marker points, which are emptied before
// they could be read. Trailing points that do not fill a segment are left out.
bool CCurve::MakePolylineFromBezier(const CPointList& controlPoints, const double* weights, int weightCount, int degree,
                                    int flags)
{
    Clear(false, false);
    // A degree below 1 never advances from one segment to the next.
    if (degree < 1 || degree >= kMaxBezierDegreeExclusive || controlPoints.GetSize() < degree + 1)
        return false;
    kind = CurveKind::Polyline;
    std::vector<CPoint2D> pts;
    pts.reserve(static_cast<std::size_t>(controlPoints.GetSize()));
    for (const auto& p : controlPoints)
        pts.emplace_back(p->x, p->y);
    const bool weighted = (flags & kBezierSegmentsWeighted) != 0;
    if (!weighted) {
        // Each segment ends where the next starts: a shared end point is put
        // halfway between the two control points around it.
        for (std::size_t i = static_cast<std::size_t>(degree - 1);
             i + static_cast<std::size_t>(degree) - 1 < pts.size() && i + 1 < pts.size();
             i += static_cast<std::size_t>(degree) + 1) {
            const CPoint2D mid((pts[i].x + pts[i + 1].x) / 2.0, (pts[i].y + pts[i + 1].y) / 2.0);
            pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(i) + 1, mid);
        }
    }
    const int count = static_cast<int>(pts.size());
    const double tol = ModelLengthTolerance();
    std::vector<double> w(static_cast<std::size_t>(degree) + 1, 1.0);
    int segment = 0;
    for (int start = 0; start + degree < count; start += degree, ++segment) {
        for (int k = 0; k <= degree; ++k) {
            double value = 1.0;
            if (weighted) {
                if (weights && start + k < weightCount)
                    value = weights[start + k];
            } else if (weights && start + k < weightCount && k > 0 && k < degree) {
                // Points put in between segments have no weight of their own, so the index steps
                // back by one for each. In the second segment of a cubic, start 3 and k 1 give
                // index 3, the fourth control point as read.
                value = weights[start + k - segment];
            }
            w[static_cast<std::size_t>(k)] = value;
        }
        FlattenBezierSegment(pts, start, weights ? w.data() : nullptr, degree, tol, 0);
    }
    if (!path) {
        kind = CurveKind::Empty;
        return false;
    }
    return true;
}
