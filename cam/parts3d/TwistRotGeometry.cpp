/*
 * Turns curves into plain point lists and back, and measures, divides, cleans and cuts those
 * lists. FlatVertices is the way in from a CCurve and SetPolyline the way out; the functions
 * between take points by const reference and return their result by value, so they share no state.
 * Cutting takes two steps: a crossing gets a point and a place along the polyline, then KeepUpTo
 * or KeepFrom splits at that place. A Crossing therefore fits only the list it was computed from.
 */
#include "cam/parts3d/TwistRotGeometry.h"

#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityEditOps.h"

#include <algorithm>
#include <cmath>

namespace twistrot {

Points FlatVertices(const CCurve& curve)
{
    Points out;
    if (curve.GetKind() <= 0)
        return out;
    // The conversions below rewrite the curve they are given, so they work on a copy and the
    // caller's curve keeps its arcs.
    CCurve copy;
    copy.Copy(curve);
    ConvertToPolyline(copy);
    ArcsToSegments(copy, kFlattenTolerance);
    CPointList vertices;
    if (!copy.GetVertices(vertices))
        return out;
    for (const auto& p : vertices)
        out.emplace_back(p->x, p->y);
    return out;
}

void SetPolyline(CCurve& curve, const Points& points)
{
    // Cleared before the empty test, so an empty list leaves an empty curve and not the old one.
    curve.Clear(false, false);
    if (points.empty())
        return;
    curve.BeginPolyline(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        curve.AddPoint(points[i].x, points[i].y);
}

CRect2D BoundsOf(const Points& points)
{
    CRect2D box;
    if (points.empty())
        return box;
    // Seeded from the first point: starting from the default box would pull its own corners into
    // the result.
    box.left = box.right = points[0].x;
    box.bottom = box.top = points[0].y;
    for (const CPoint2D& p : points) {
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.bottom = std::min(box.bottom, p.y);
        box.top = std::max(box.top, p.y);
    }
    return box;
}

double PolylineLength(const Points& points)
{
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return length;
}

// Walks the polyline once, carrying seg and before from one target to the next; this works because
// the targets only grow. Fewer than 2 points asked for, or an empty list, gives an empty result.
Points DividePolyline(const Points& points, int n)
{
    Points out;
    if (points.empty() || n < 2)
        return out;
    const double total = PolylineLength(points);
    out.push_back(points.front());
    std::size_t seg = 1;
    double before = 0.0;  // length up to points[seg - 1]
    for (int i = 1; i + 1 < n; ++i) {
        // For (0,0), (4,0), (4,6) and n = 5 the total is 10 and the targets are 2.5, 5 and 7.5.
        // The second lies past the first segment, so before becomes 4, t is 1/6 and the point is
        // (4,1).
        const double at = total * i / (n - 1);
        while (seg + 1 < points.size()) {
            const double l = std::hypot(points[seg].x - points[seg - 1].x, points[seg].y - points[seg - 1].y);
            if (before + l >= at)
                break;
            before += l;
            ++seg;
        }
        const CPoint2D& a = points[seg - 1];
        // The min matters for a single point, where seg = 1 is already past the end; a and b are
        // then the same point and t is 0.
        const CPoint2D& b = points[std::min(seg, points.size() - 1)];
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        const double t = l > 0 ? std::clamp((at - before) / l, 0.0, 1.0) : 0.0;
        out.emplace_back(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    }
    // The end is copied, not interpolated, so rounding cannot move it.
    out.push_back(points.back());
    return out;
}

namespace {

// Distance to the infinite line through a and b, not to the segment: cross product over length.
// When a and b coincide there is no line, and the distance to a is used instead.
double DistanceToLine(const CPoint2D& p, const CPoint2D& a, const CPoint2D& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    if (l < 1e-12)
        return std::hypot(p.x - a.x, p.y - a.y);
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / l;
}

}  // namespace

Points RemoveCollinear(const Points& points, double tol)
{
    if (points.size() < 3)
        return points;
    Points out{points.front()};
    // Each vertex is measured against the last one kept, not its predecessor in the input. With
    // (0,0), (1,0), (2,0), (2,1) the second goes, and the third is then tested against the line
    // from (0,0) to (2,1), 0.89 away, and stays.
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
        if (DistanceToLine(points[i], out.back(), points[i + 1]) > tol)
            out.push_back(points[i]);
    out.push_back(points.back());
    return out;
}

Points RemoveCollinearRing(const Points& ring, double tol)
{
    Points out = ring;
    bool removed = true;
    // Each removal gives two vertices new neighbours, so the scan restarts from the beginning
    // after it. It never goes below a triangle.
    while (removed && out.size() > 3) {
        removed = false;
        for (std::size_t i = 0; i < out.size() && out.size() > 3; ++i) {
            const CPoint2D& a = out[(i + out.size() - 1) % out.size()];
            const CPoint2D& b = out[(i + 1) % out.size()];
            if (DistanceToLine(out[i], a, b) <= tol) {
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                break;
            }
        }
    }
    return out;
}

// Shoelace sum, positive for a counter-clockwise ring: the unit square walked that way gives 1,
// the other way -1.
double SignedArea(const Points& ring)
{
    double area = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const CPoint2D& a = ring[i];
        const CPoint2D& b = ring[(i + 1) % ring.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

// Needs a counter-clockwise ring, because a right turn counts as a corner to remove. The result
// can have fewer than three points: a clockwise triangle comes back with two.
Points MakeConvex(const Points& ring, double tol)
{
    Points out;
    for (const CPoint2D& p : ring)
        if (out.empty() || std::fabs(p.x - out.back().x) + std::fabs(p.y - out.back().y) >= 1e-7)
            out.push_back(p);
    bool removed = true;
    while (removed && out.size() >= 3) {
        removed = false;
        for (std::size_t i = 0; i < out.size() && out.size() >= 3;) {
            const CPoint2D& a = out[i];
            const CPoint2D& b = out[(i + 1) % out.size()];
            const CPoint2D& c = out[(i + 2) % out.size()];
            const double e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - b.x, e2y = c.y - b.y;
            const double cross = e1x * e2y - e1y * e2x;
            // Dividing by both edge lengths makes the test below depend on the sine of the turn
            // and not on the size of the ring. A last point repeating the first gives a zero edge,
            // and the scale test drops it before the division.
            const double scale = std::hypot(e1x, e1y) * std::hypot(e2x, e2y);
            // Collinear or turning clockwise at b: b goes.
            if (scale < 1e-14 || cross / scale < 1e-7 || DistanceToLine(b, a, c) <= tol) {
                out.erase(out.begin() + static_cast<std::ptrdiff_t>((i + 1) % out.size()));
                removed = true;
                // i stays, so a is tested again with its new next corner. The references a, b and
                // c are invalid after the erase.
                continue;
            }
            ++i;
        }
    }
    return out;
}

namespace {

// Finds where segments meet the line, both ends included. Segments lying along it are skipped, so
// a flat run on the line counts through the segments that touch its two ends.
std::vector<Crossing> Crossings(const Points& points, double value, bool horizontal)
{
    std::vector<Crossing> out;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const CPoint2D& a = points[i - 1];
        const CPoint2D& b = points[i];
        const double va = horizontal ? a.y : a.x, vb = horizontal ? b.y : b.x;
        if ((va - value) * (vb - value) > 0 || va == vb)
            continue;
        // A vertex on the line is t = 1 for the segment before it and t = 0 for the one after:
        // both give place 1 for the vertex at index 1, and the second is dropped below.
        const double t = (value - va) / (vb - va);
        // A crossing at a shared vertex is counted once.
        if (t <= 0 && i > 1 && !out.empty() && out.back().place >= static_cast<double>(i - 1) - 1e-12)
            continue;
        out.push_back({CPoint2D(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)), static_cast<double>(i - 1) + t});
    }
    return out;
}

}  // namespace

std::vector<Crossing> CrossingsY(const Points& points, double y)
{
    return Crossings(points, y, true);
}

std::vector<Crossing> CrossingsX(const Points& points, double x)
{
    return Crossings(points, x, false);
}

Points KeepUpTo(const Points& points, const Crossing& at)
{
    const auto seg = static_cast<std::size_t>(at.place);
    // Place 1.5 keeps points 0 and 1 and then adds the crossing. Place 1.0 is point 1 itself,
    // which the distance test keeps from being added twice.
    Points out(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(std::min(seg + 1, points.size())));
    if (std::fabs(out.back().x - at.point.x) + std::fabs(out.back().y - at.point.y) > 1e-12)
        out.push_back(at.point);
    return out;
}

Points KeepFrom(const Points& points, const Crossing& at)
{
    const auto seg = static_cast<std::size_t>(at.place);
    Points out{at.point};
    for (std::size_t i = seg + 1; i < points.size(); ++i)
        if (std::fabs(points[i].x - out.back().x) + std::fabs(points[i].y - out.back().y) > 1e-12)
            out.push_back(points[i]);
    return out;
}

Points KeepUpToFirstCrossingY(const Points& points, double y)
{
    const auto c = CrossingsY(points, y);
    return c.empty() ? points : KeepUpTo(points, c.front());
}

Points KeepFromLastCrossingY(const Points& points, double y)
{
    const auto c = CrossingsY(points, y);
    return c.empty() ? points : KeepFrom(points, c.back());
}

Points KeepUpToHighestCrossingX(const Points& points, double x)
{
    const auto c = CrossingsX(points, x);
    if (c.empty())
        return points;
    // Crossings come in order along the polyline, not by height, so the highest has to be searched
    // for; of equal heights the earliest is taken.
    const auto best = std::max_element(c.begin(), c.end(),
                                       [](const Crossing& a, const Crossing& b) { return a.point.y < b.point.y; });
    return KeepUpTo(points, *best);
}

Points KeepFromLowestCrossingX(const Points& points, double x)
{
    const auto c = CrossingsX(points, x);
    if (c.empty())
        return points;
    const auto best = std::min_element(c.begin(), c.end(),
                                       [](const Crossing& a, const Crossing& b) { return a.point.y < b.point.y; });
    return KeepFrom(points, *best);
}

}  // namespace twistrot
