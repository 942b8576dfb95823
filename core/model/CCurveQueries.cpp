// Read-only questions about one entity's geometry.

#include "core/model/CCurve.h"
#include "core/model/CDimension.h"
#include "core/model/EntityGeometryOps.h"
#include "core/model/ModelTolerance.h"

#include "core/geometry/path/curve/PathEval.h"

#include <cmath>

namespace {
// Coordinates beyond this are garbage and reported as 0.
constexpr double kCoordinateLimit = 1e37;

// NaN fails both comparisons and so becomes 0 as well.
double Sane(double v)
{
    return (v >= -kCoordinateLimit && v <= kCoordinateLimit) ? v : 0.0;
}
}  // namespace

// An entity without a path and an infinite line both give the default box.
CRect2D CCurve::GetExtents()
{
    CRect2D box;
    PathObj* p = GetPath();
    if (!p || IsInfiniteLine())
        return box;
    // The rectangle takes left, top, right, bottom, and its top is the larger y.
    box = CRect2D(p->box.xmin, p->box.ymax, p->box.xmax, p->box.ymin);
    if (kind == CurveKind::MultilineText) {
        if (const CTextData* t = GetTextData())
            box.Inflate(t->style.height, t->style.height);
    }
    if (CDimensionFamilyRecord* d = GetDimensionRecord(*this))
        if (const std::optional<CRect2D> shown = d->ShownExtents(*this)) {
            // Union writes into box, so its first operand is a copy taken beforehand.
            const CRect2D own = box;
            box.Union(own, *shown);
        }
    // Each side is checked by itself, so one bad coordinate leaves the other three intact.
    box = CRect2D(Sane(box.left), Sane(box.top), Sane(box.right), Sane(box.bottom));
    return box;
}

double CCurve::GetRelativeTolerance()
{
    const CRect2D box = GetExtents();
    const double m = std::max(box.Width(), box.Height());
    const double tol = ModelLengthTolerance();
    return tol / (m + tol);
}

// Many kinds are closed or open by definition, but this applies after the path check: without a
// path even a circle gives false.
bool CCurve::IsClosed()
{
    using namespace CurveKind;
    PathObj* p = GetPath();
    if (!p)
        return false;
    switch (kind) {
    case Empty:
    case Line:
    case ConstructionLine:
    case Ray:
    case Point:
    case LinearDim:
    case ArcLengthDim:
    case OrdinateDim:
    case AngularDim:
    case RadialDim:
    case Leader:
    case Insert:
    case Xref:
    case PrintSheet: return false;
    case Circle:
    case Ellipse:
    case SmartShape:
    case Text:
    case TextPicture:
    case RasterImage:
    case Tolerance:
    case Attribute: return true;
    // The spline's own flag is enough; without it the path decides.
    case Spline:
        if (const CSplineData* d = GetSplineData(); d && d->closed)
            return true;
        return path_is_closed(p);
    default: break;
    }
    const double tol = ModelLengthTolerance();
    PathPoint s{};
    PathPoint e{};
    // Ends count as meeting when they differ by less than the tolerance in x and in y separately.
    // At least two segments are required, so one very short segment does not pass as closed by
    // this test.
    if (get_num_tratti_curve(p) >= 2 && path_first_point(p, &s) && path_last_point(p, &e))
        return std::fabs(s.x - e.x) < tol && std::fabs(s.y - e.y) < tol;
    return path_is_closed(p);
}

// 0 asks for the start and any other value for the end. A null path stands for the entity's own, a
// convention the methods below share.
bool CCurve::GetEndPointOfPath(int which, PathPoint& out, PathObj* p)
{
    if (!p)
        p = GetPath();
    if (!p)
        return false;
    return which == 0 ? path_first_point(p, &out) : path_last_point(p, &out);
}

// x and y keep their values when there is no end point, unlike GetEndPoint, which resets its
// output first.
bool CCurve::GetEndPointXY(int which, double& x, double& y, PathObj* p)
{
    PathPoint pt{};
    if (!GetEndPointOfPath(which, pt, p))
        return false;
    x = pt.x;
    y = pt.y;
    return true;
}

bool CCurve::GetEndPoint(int which, CPoint2D& out, PathObj* p)
{
    out = CPoint2D();
    return GetEndPointXY(which, out.x, out.y, p);
}

// The tangent is the path's derivative as it comes, not scaled to unit length.
bool CCurve::GetEndTangent(int which, double& tx, double& ty, PathObj* p)
{
    if (!p)
        p = GetPath();
    if (!p)
        return false;
    PathPoint d{};
    if (!(which == 0 ? path_start_deriv(p, &d) : path_end_deriv(p, &d)))
        return false;
    tx = d.x;
    ty = d.y;
    return true;
}

// The angle is in radians from -pi to pi: a tangent of (0, 2) gives pi/2. On failure it is set to
// 0.
bool CCurve::GetEndAngle(int which, double& angle, PathObj* p)
{
    double tx = 0.0, ty = 0.0;
    if (!GetEndTangent(which, tx, ty, p)) {
        angle = 0.0;
        return false;
    }
    angle = std::atan2(ty, tx);
    return true;
}

bool CCurve::GetPointAtParam(const PathParam& param, double& x, double& y, PathObj* p)
{
    if (!p)
        p = GetPath();
    PathPoint pt{};
    if (!p || !path_point_at_param(p, param, &pt))
        return false;
    x = pt.x;
    y = pt.y;
    return true;
}

bool CCurve::ProjectPoint(int& segment, double& t, double x, double y, CSegment* segmentOut, PathObj* p)
{
    if (!p)
        p = GetPath();
    if (!p)
        return false;
    PathParam param{};
    PathPoint foot{};
    if (!path_project_point(p, {x, y}, &param, &foot))
        return false;
    segment = param.span;
    t = param.t;
    // The whole part of the parameter is the segment's index, so 2.4 fetches segment 2, with its
    // midpoint computed.
    if (segmentOut)
        GetSegment(*segmentOut, static_cast<int>(std::floor(param.t)), true, p);
    return true;
}

// Counts on the stored path, so for a region this covers the outline and not the islands.
int CCurve::GetVertexSegmentCount()
{
    if (kind != CurveKind::Polyline && kind != CurveKind::Region)
        return 0;
    return get_num_tratti_curve(path.get());
}

bool CCurve::GetSegment(CSegment& out, int i, bool computeArc, PathObj* p)
{
    if (!p)
        p = GetPath();
    if (!p)
        return false;
    // The output is reset before the index is checked, so a failed call leaves a blank segment and
    // not the previous one.
    out = CSegment();
    // A line path is a single segment, and the index is ignored for it.
    if (p->kind == PATH_LINE) {
        PathPoint s{};
        PathPoint e{};
        path_start_point(p, &s);
        path_end_point(p, &e);
        out.sx = s.x;
        out.sy = s.y;
        out.ex = e.x;
        out.ey = e.y;
        if (computeArc)
            out.UpdateMidPoint();
        return true;
    }
    if (p->kind != PATH_POLYLINE || i < 0 || i >= get_num_tratti_curve(p))
        return false;
    bool isArc = false;
    PathPoint centre{};
    PathPoint end{};
    double radius = 0.0, start = 0.0, sweep = 0.0;
    int32_t direction = 0;
    if (!path_poly_segment(p, i, &isArc, &centre, &end, &radius, &start, &sweep, &direction))
        return false;
    PathPoint s{};
    // A polyline segment reports its end but not its start, so the start is taken from the end of
    // the segment before, or from the path's first point for segment 0.
    if (i == 0)
        path_first_point(p, &s);
    else
        path_poly_segment(p, i - 1, nullptr, nullptr, &s, nullptr, nullptr, nullptr, nullptr);
    out.sx = s.x;
    out.sy = s.y;
    out.ex = end.x;
    out.ey = end.y;
    out.arc = isArc ? 1 : 0;
    // Straight segments keep the default values in the arc fields.
    if (isArc) {
        out.cx = centre.x;
        out.cy = centre.y;
        out.radius = radius;
        out.startAngle = start;
        out.sweep = sweep;
        out.direction = direction;
    }
    if (computeArc)
        out.UpdateMidPoint();
    return true;
}

// Paths that are neither lines nor polylines give false and an empty list.
bool CCurve::GetSegments(std::vector<CSegment>& out, bool computeArc, PathObj* p)
{
    out.clear();
    if (!p)
        p = GetPath();
    if (!p)
        return false;
    if (p->kind == PATH_LINE) {
        CSegment s;
        GetSegment(s, 0, computeArc, p);
        out.push_back(s);
        return true;
    }
    if (p->kind != PATH_POLYLINE)
        return false;
    const int n = get_num_tratti_curve(p);
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        CSegment s;
        // A segment that cannot be read is left out, so the list may be shorter than n and its
        // positions need not match path indices.
        if (GetSegment(s, i, computeArc, p))
            out.push_back(s);
    }
    return true;
}

// A path of n segments gives n + 1 points, so one whose last segment returns to the start lists
// that point twice. With keep set, points are appended to those already in the list.
bool CCurve::GetVertices(CPointList& out, PathObj* p, bool keep)
{
    if (!keep)
        out.RemoveAll();
    if (!p)
        p = GetPath();
    if (!p)
        return false;
    if (kind == CurveKind::Line && p->kind == PATH_LINE) {
        PathPoint s{};
        PathPoint e{};
        path_start_point(p, &s);
        path_end_point(p, &e);
        out.AddPoint(s.x, s.y);
        out.AddPoint(e.x, e.y);
        return true;
    }
    if (p->kind != PATH_POLYLINE)
        return false;
    PathPoint first{};
    if (path_first_point(p, &first))
        out.AddPoint(first.x, first.y);
    const int n = get_num_tratti_curve(p);
    for (int i = 0; i < n; ++i) {
        PathPoint e{};
        if (path_poly_segment(p, i, nullptr, nullptr, &e, nullptr, nullptr, nullptr, nullptr))
            out.AddPoint(e.x, e.y);
    }
    return true;
}

// Compares distances to the vertices, not to the segments between them.
bool CCurve::FindNearestVertex(double x, double y, CPoint2D& out, int& index, PathObj* p)
{
    if (!p)
        p = GetPath();
    if (!p || p->kind != PATH_POLYLINE)
        return false;
    PathPoint best{};
    if (!path_first_point(p, &best))
        return false;
    index = 0;
    double bestD = std::hypot(best.x - x, best.y - y);
    const int n = get_num_tratti_curve(p);
    for (int i = 0; i < n; ++i) {
        PathPoint e{};
        if (!path_poly_segment(p, i, nullptr, nullptr, &e, nullptr, nullptr, nullptr, nullptr))
            continue;
        const double d = std::hypot(e.x - x, e.y - y);
        // The strict comparison keeps the earlier vertex on a tie, so the shared point of a closed
        // path is reported as index 0 and not as n.
        if (d < bestD) {
            bestD = d;
            best = e;
            // Segment i ends at vertex i + 1, since vertex 0 is the path's first point.
            index = i + 1;
        }
    }
    out = CPoint2D(best.x, best.y);
    return true;
}

// The list is emptied first, and the result tells whether any point was found.
bool CCurve::GetNodePoints(CPointList& out)
{
    using namespace CurveKind;
    out.RemoveAll();
    switch (kind) {
    case Line:
    case ConstructionLine:
    case Ray: {
        PathPoint s{};
        PathPoint e{};
        if (path && path_start_point(path.get(), &s) && path_end_point(path.get(), &e)) {
            out.AddPoint(s.x, s.y);
            out.AddPoint(e.x, e.y);
        }
        break;
    }
    case Circle:
    // A point entity is read like a circle, through the centre of its arc path.
    case Point: {
        PathPoint c{};
        if (path && path_arc_centre(path.get(), &c))
            out.AddPoint(c.x, c.y);
        break;
    }
    case Spline:
        // A spline gives its stored points, not those of the drawn curve. Without spline data the
        // list stays empty.
        if (const CSplineData* d = GetSplineData())
            out.Append(d->points, true);
        break;
    default: GetVertices(out, GetPath(), false); break;
    }
    return !out.IsEmpty();
}
