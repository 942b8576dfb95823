// Containment, closure and shape tests.

#include "core/model/entities/EntityContain.h"

#include "core/model/entities/CCurve.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {
// Rise of the test ray per unit of the extents' width plus height. Never
// horizontal, so rows of vertices aligned along x are not met edge-on.
constexpr double kEntityRaySlope = 0.8103727714748784;
// A hundredth of the entity slope: a path 10 wide and 5 high has s = 15, so its ray rises about
// 0.12, where ContainsPoint would rise about 12.2 for the same box. It must stay non-zero for the
// same reason as the slope above.
constexpr double kPathRaySlope = 0.008103727714748784;
// Ray hits closer than this are one hit (a vertex reported by both segments).
constexpr double kHitMergeDistance = 1e-7;
// Slack of the extents test of ContainsCurve.
constexpr double kExtentsMargin = 1e-7;
// A bulge beyond this marks an arc segment.
constexpr double kArcBulge = 1e-7;
constexpr double kPi = std::numbers::pi;

// Sorts and thins the caller's own list, so the raw hits are gone afterwards. An even count, zero
// included, means outside: three hits of which two coincide leave 2 and give false.
bool OddAfterMerging(CPointList& hits)
{
    hits.SortByX(true);
    hits.RemoveClosePoints(kHitMergeDistance);
    return hits.GetSize() % 2 == 1;
}

bool IsPolylineOrRegion(const CCurve& e)
{
    return e.GetKind() == CurveKind::Polyline || e.GetKind() == CurveKind::Region;
}

// The changed flag and the cache reset follow only a move that succeeded; otherwise the entity
// stays unmarked.
void MoveVertexOf(CCurve& e, int index, double x, double y)
{
    if (MovePolylineVertex(e.GetPath(1), index, x, y)) {
        e.SetGeometryChanged(true);
        e.InvalidateCache();
    }
}

// One name covers the inclusive range first to last, so the table depends on the numeric order of
// the CurveKind values. GetKindName takes the first range that fits, so ranges should not overlap.
struct KindName {
    int16_t first;
    int16_t last;
    int id;
    const char* text;
};
// The names by kind with their string table ids; the English text stands in
// while the table holds no entry of that id.
constexpr KindName kKindNames[] = {
    {CurveKind::Line, CurveKind::Line, 63206, "Line"},
    {CurveKind::ConstructionLine, CurveKind::ConstructionLine, 63202, "Construction line"},
    {CurveKind::Ray, CurveKind::Ray, 63203, "Ray"},
    {CurveKind::Arc, CurveKind::Arc, 63207, "Arc"},
    {CurveKind::Circle, CurveKind::Circle, 63204, "Circle"},
    {CurveKind::Polyline, CurveKind::Polyline, 63208, "Polyline"},
    {CurveKind::Spline, CurveKind::Spline, 63205, "Spline"},
    {CurveKind::Ellipse, CurveKind::Ellipse, 63209, "Ellipse"},
    {CurveKind::EllipticalArc, CurveKind::EllipticalArc, 63210, "Elliptical Arc"},
    {CurveKind::Point, CurveKind::Point, 63211, "Point"},
    {CurveKind::SmartShape, CurveKind::SmartShape, 63212, "Smart Shape"},
    {CurveKind::Region, CurveKind::Region, 63338, "Region"},
    {CurveKind::Text, CurveKind::TextPicture, 63451, "Text"},
    {CurveKind::RasterImage, CurveKind::RasterImage, 63629, "Raster image"},
    {CurveKind::LinearDim, CurveKind::Leader, 63687, "Dimension"},
    {CurveKind::Insert, CurveKind::Insert, 63770, "Block"},
    {CurveKind::Attribute, CurveKind::Attribute, 63800, "Attribute"},
    {CurveKind::Xref, CurveKind::Xref, 63821, "External Reference file (XRef)"},
    {CurveKind::PrintSheet, CurveKind::PrintSheet, 63868, "Print area"},
};
}  // namespace

bool ContainsPoint(CCurve& e, const CPoint2D& p)
{
    const CRect2D r = e.GetExtents();
    const double s = r.Width() + r.Height();
    CCurve ray(-1);
    // The far end must lie outside the entity for the parity to tell about p. It is placed s
    // beyond the right edge: a box 10 wide and 5 high with right = 10 gives s = 15, and p = (2, 1)
    // gets a ray to about (25, 13.16).
    ray.MakeSegment(p, CPoint2D(r.right + s, p.y + kEntityRaySlope * s), CurveKind::Line);
    CPointList hits;
    GetIntersections(e, ray, hits, IntersectMode::Plain);
    return OddAfterMerging(hits);
}

bool PathContainsPoint(CCurve& e, const PathObj* path, const CPoint2D& p)
{
    if (!path)
        return false;
    // The length s comes from the box of the one path, while the right edge below comes from the
    // whole entity. Only this path is intersected, so the entity's other contours do not affect
    // the parity.
    const double s = (path->box.xmax - path->box.xmin) + (path->box.ymax - path->box.ymin);
    const CRect2D r = e.GetExtents();
    CCurve ray(-1);
    ray.MakeSegment(p, CPoint2D(r.right + s, p.y + kPathRaySlope * s), CurveKind::Line);
    CPointList hits;
    CollectPathIntersections(path, ray.GetPath(), hits, IntersectMode::Plain);
    return OddAfterMerging(hits);
}

// Works because a connected curve that starts inside t and never meets its boundary cannot leave
// it. The tests run from cheap to costly: boxes, then one ray, then the full intersection of both
// entities.
bool ContainsCurve(CCurve& t, CCurve& o)
{
    const CRect2D tr = t.GetExtents();
    const CRect2D orr = o.GetExtents();
    // TessaroTools goes to the start point and the crossings without the boxes.
    if (!IsTessaroTools() && (tr.left - kExtentsMargin > orr.left || tr.bottom - kExtentsMargin > orr.bottom ||
                              tr.right + kExtentsMargin < orr.right || tr.top + kExtentsMargin < orr.top))
        return false;
    CPoint2D start;
    // An entity that yields no start point counts as not contained.
    if (!o.GetEndPoint(0, start) || !ContainsPoint(t, start))
        return false;
    // The start is the whole of a point entity, so the ray test has already settled it.
    if (o.GetKind() == CurveKind::Point)
        return true;
    CPointList hits;
    GetIntersections(t, o, hits, IntersectMode::Plain);
    return hits.IsEmpty();
}

bool IsSimpleClosed(CCurve& e)
{
    if (e.GetKind() == CurveKind::Region || e.GetKind() == CurveKind::Point)
        return false;
    PathObj* p = e.GetPath(1);
    if (!p || !e.IsClosed())
        return false;
    // One record per crossing: a single one already makes the contour cross itself.
    return PathSelfCrossings(p).empty();
}

// Keeps the number of segments and reshapes the first or last one, whereas AppendClosingVertex
// leaves the existing vertices in place and adds one.
void CloseByMovingEnd(CCurve& e, int which)
{
    if (!IsPolylineOrRegion(e) || e.IsClosed())
        return;
    CPoint2D target;
    if (!e.GetEndPoint(which != 0 ? 0 : 1, target))
        return;
    // The segment count doubles as the index of the last vertex, since n segments join vertices 0
    // to n: with 3 segments the last vertex is number 3.
    MoveVertexOf(e, which != 0 ? e.get_num_tratti_curve(e.GetPath(1)) : 0, target.x, target.y);
}

void AppendClosingVertex(CCurve& e)
{
    if (!IsPolylineOrRegion(e) || e.IsClosed())
        return;
    CPoint2D start;
    if (e.GetEndPoint(0, start))
        e.AddPoint(start.x, start.y);
}

void SnapClosingVertex(CCurve& e)
{
    PathObj* p = e.GetPath(1);
    // Goes by the kind of the path, not of the entity, so other entities drawn by a polyline path
    // are handled too, smart shapes excepted. An open path is left alone; otherwise its last
    // vertex would be pulled across the gap.
    if (!p || p->kind != PATH_POLYLINE || e.GetKind() == CurveKind::SmartShape || !e.IsClosed())
        return;
    CPoint2D start;
    if (e.GetEndPoint(0, start, p))
        MoveVertexOf(e, e.get_num_tratti_curve(p), start.x, start.y);
}

void NormalizeClosingArc(CCurve& e)
{
    if (e.GetKind() != CurveKind::Polyline || !e.IsClosed())
        return;
    const int n = e.get_num_tratti_curve(e.GetPath(1));
    CSegment seg;
    // Only the last segment is looked at. The comparison is strict, so an arc of exactly half a
    // turn stays as it is.
    if (n < 1 || !e.GetSegment(seg, n - 1, false, e.GetPath(1)) || !seg.arc || !(std::fabs(seg.sweep) > kPi))
        return;
    // Taking off a full turn keeps the start angle and both end points but goes round the other
    // way: a sweep of 270 degrees becomes -90, and -270 becomes 90.
    seg.sweep += seg.sweep > 0.0 ? -2.0 * kPi : 2.0 * kPi;
    // The sweep has just changed sign, so the direction must flip with it to keep the segment
    // consistent.
    seg.direction = -seg.direction;
    // The old arc has to go first, or the new one would be added after it. seg was read before
    // this and still holds the geometry needed.
    e.RemoveLastVertex();
    e.AddArcFromSegment(seg, false);
}

bool IsPolylineAllStraight(CCurve& e, PathObj* p)
{
    if (!p)
        p = e.GetPath();
    if (!p || p->kind != PATH_POLYLINE)
        return false;
    // With fewer than two vertices there are no segments, the loop does not run and the path
    // counts as straight.
    const int n = path_vertex_count(p) - 1;
    for (int i = 0; i < n; ++i) {
        bool isArc = false;
        if (path_poly_segment(p, i, &isArc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) && isArc)
            return false;
    }
    return true;
}

// Not the exact opposite of IsPolylineAllStraight: with no path, or one that is not a polyline
// path, both return false.
bool HasArcSegments(CCurve& e, PathObj* p)
{
    if (!p)
        p = e.GetPath();
    if (!p || p->kind != PATH_POLYLINE)
        return false;
    const int n = path_vertex_count(p) - 1;
    for (int i = 0; i < n; ++i) {
        PathSegment seg{};
        // The bulge is signed by the way the arc bends, so its size is compared; otherwise arcs of
        // one sense would be missed.
        if (poly_body_segment(path_poly_body_of(p), i, &seg) && std::fabs(seg.bulge) > kArcBulge)
            return true;
    }
    return false;
}

bool IsCompoundPolyline(CCurve& e)
{
    if (e.GetKind() != CurveKind::Polyline)
        return false;
    const int n = e.get_num_tratti_curve();
    if (n > 1)
        return true;
    CSegment seg;
    // A lone straight segment is not compound, and neither is a polyline without segments.
    return n == 1 && e.GetSegment(seg, 0, false) && seg.arc;
}

// Compares no vertices: the two diagonals of one square, each a single line, count as the same
// shape.
bool IsSameShape(CCurve& a, CCurve& b)
{
    if (a.GetKind() != b.GetKind() || a.get_num_tratti_curve() != b.get_num_tratti_curve())
        return false;
    const CRect2D ra = a.GetExtents();
    const CRect2D rb = b.GetExtents();
    return std::fabs(ra.left - rb.left) <= kModelGeomTolerance && std::fabs(ra.top - rb.top) <= kModelGeomTolerance &&
           std::fabs(ra.right - rb.right) <= kModelGeomTolerance &&
           std::fabs(ra.bottom - rb.bottom) <= kModelGeomTolerance;
}

std::string GetKindName(int16_t kind)
{
    for (const KindName& k : kKindNames) {
        if (kind < k.first || kind > k.last)
            continue;
        // The table is asked on each call, so nothing is kept here between calls.
        std::string text = GetStringText(k.id);
        return text.empty() ? std::string(k.text) : text;
    }
    return {};
}
