// Read-only questions about one entity's geometry.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"

#include "core/model/entities/CurveBoxes.h"
#include "core/model/entities/EntityKindAnswers.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSplineQuery.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {
// Coordinates beyond this are garbage and reported as 0.
constexpr double kCoordinateLimit = 1e37;
// Relative rounding margin of boxes computed from a curve's equation.
constexpr double kBoxRounding = 1e-14;

// NaN fails both comparisons, so it becomes 0 just as an infinity or a value past the limit does.
double Sane(double v)
{
    return (v >= -kCoordinateLimit && v <= kCoordinateLimit) ? v : 0.0;
}

}  // namespace

// The angles are parametric and in radians, and t0 <= t1 is expected, because the extremes are
// searched from t0 upwards and no further than t1. With whole set, t0 and t1 are not used.
PathBox EllipseArcBox(const PathPoint& c, double a, double b, double rot, double t0, double t1, bool whole)
{
    const double cr = std::cos(rot), sr = std::sin(rot);
    // The points are computed: a margin of a few rounding steps keeps the box
    // around every point another evaluation of the curve gives.
    const double margin = kBoxRounding * (std::fabs(c.x) + std::fabs(c.y) + std::fabs(a) + std::fabs(b));
    if (whole) {
        // Half the width and height of the full rotated ellipse, taken from the amplitudes of x(t)
        // and y(t). With a = 2, b = 1 and rot = 0 they are 2 and 1; a quarter turn swaps them.
        const double hx = std::hypot(a * cr, b * sr) + margin, hy = std::hypot(a * sr, b * cr) + margin;
        return {c.x - hx, c.y - hy, c.x + hx, c.y + hy};
    }
    const auto at = [&](double t) {
        const double x = a * std::cos(t), y = b * std::sin(t);
        return PathPoint{c.x + x * cr - y * sr, c.y + x * sr + y * cr};
    };
    const PathPoint s = at(t0);
    // The box starts as the single start point and not as zeros, which would pull the origin into
    // it.
    PathBox box{s.x, s.y, s.x, s.y};
    const auto add = [&](const PathPoint& p) {
        box = {std::min(box.xmin, p.x), std::min(box.ymin, p.y), std::max(box.xmax, p.x), std::max(box.ymax, p.y)};
    };
    add(at(t1));
    // x' = 0 and y' = 0 each hold at one angle and that angle plus pi.
    for (const double base : {std::atan2(-b * sr, a * cr), std::atan2(b * cr, a * sr)}) {
        // Starts at the first angle base + k * pi that is not below t0. With base = 0 and t0 = 1,
        // ceil(0.318) is 1 and t is pi; with t1 = 4 that is the only extreme added, since 2 pi
        // lies past the end.
        for (double t = base + std::ceil((t0 - base) / std::numbers::pi) * std::numbers::pi; t <= t1;
             t += std::numbers::pi)
            add(at(t));
    }
    return {box.xmin - margin, box.ymin - margin, box.xmax + margin, box.ymax + margin};
}

// Returns the shared bits themselves, not 0 or 1: mask 6 against filterBits 2 gives 2. Test the
// result for nonzero.
int32_t MatchesFilter(const CCurve& c, int32_t mask)
{
    return mask & GetKindOps(c.GetKind()).Facts().filterBits;
}

// The kind's own box comes first and the path's box is the fallback; text margin and shown extents
// then widen it. An infinite line, or an entity with neither box, returns the default rectangle
// before any widening.
CRect2D CCurve::GetExtents()
{
    CRect2D box;
    if (IsInfiniteLine())
        return box;
    if (const std::optional<PathBox> own = GetKindOps(kind).GeometryBox(*this)) {
        // The rectangle takes left, top, right, bottom with y pointing up, so ymax goes second.
        box = CRect2D(own->xmin, own->ymax, own->xmax, own->ymin);
    } else {
        PathObj* p = GetPath();
        if (!p)
            return box;
        box = CRect2D(p->box.xmin, p->box.ymax, p->box.xmax, p->box.ymin);
    }
    // The margin is one text height on each side. It is added before the union below, so the shown
    // extents are not inflated.
    if (kind == CurveKind::MultilineText) {
        if (const CTextData* t = GetTextData())
            box.Inflate(t->style.height, t->style.height);
    }
    if (CKindRecord* r = GetRecord())
        if (const std::optional<CRect2D> shown = r->ShownExtents(*this)) {
            // The copy keeps the input of the union apart from the rectangle it writes.
            const CRect2D own = box;
            box.Union(own, *shown);
        }
    // Done last so that it covers every source above. Each side is judged alone: one bad side
    // becomes 0 while the others keep their values.
    box = CRect2D(Sane(box.left), Sane(box.top), Sane(box.right), Sane(box.bottom));
    return box;
}

// Expresses the length tolerance as a fraction of the larger side: a tolerance of 0.01 and a size
// of 0.99 give 0.01. With a positive tolerance, the added tol makes a size of 0 give 1 instead of
// a division by zero.
double CCurve::GetRelativeTolerance()
{
    const CRect2D box = GetExtents();
    const double m = std::max(box.Width(), box.Height());
    const double tol = ModelLengthTolerance();
    return tol / (m + tol);
}

// With two or more segments the ends are compared, x and y separately, so a gap smaller than the
// tolerance still counts as closed. A single segment, or a path whose ends cannot be had, is left
// to path_is_closed.
bool CKindOps::IsClosed(CCurve& c, PathObj* p) const
{
    const double tol = ModelLengthTolerance();
    PathPoint s{};
    PathPoint e{};
    if (c.get_num_tratti_curve(p) >= 2 && path_first_point(p, &s) && path_last_point(p, &e))
        return std::fabs(s.x - e.x) < tol && std::fabs(s.y - e.y) < tol;
    return path_is_closed(p);
}

bool CCurve::IsClosed()
{
    PathObj* p = GetPath();
    // An empty entity is never closed.
    if (!p || kind == CurveKind::Empty)
        return false;
    return GetKindOps(kind).IsClosed(*this, p);
}

// A which of 0 means the first end and any other value the last. A null p stands for the entity's
// own path, as in the queries below that take one.
bool CCurve::GetEndPointOfPath(int which, PathPoint& out, PathObj* p)
{
    if (!p)
        p = GetPath();
    if (!p)
        return false;
    return which == 0 ? path_first_point(p, &out) : path_last_point(p, &out);
}

// x and y are written only on success, so the caller's values survive a failure.
bool CCurve::GetEndPointXY(int which, double& x, double& y, PathObj* p)
{
    PathPoint pt{};
    if (!GetEndPointOfPath(which, pt, p))
        return false;
    x = pt.x;
    y = pt.y;
    return true;
}

// The reset comes first, so unlike GetEndPointXY a failure leaves the default point in out.
bool CCurve::GetEndPoint(int which, CPoint2D& out, PathObj* p)
{
    out = CPoint2D();
    return GetEndPointXY(which, out.x, out.y, p);
}

// The derivative is handed on without scaling it to unit length; a caller that needs a unit vector
// must normalize it.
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

// The angle is in radians from -pi to pi and does not depend on the derivative's length: (0, 2)
// gives pi/2. A failure sets 0, which is also a valid angle, so check the return value.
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

// Gives the position on the path as segment and t; the foot point itself is not returned. Both
// stay untouched when the projection fails.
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
    if (segmentOut)
        GetSegment(*segmentOut, static_cast<int>(std::floor(param.t)), true, p);
    return true;
}

// Reads the path member directly instead of asking GetPath. Kinds other than these two give 0 even
// if their path is a polyline.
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
    // Clearing first means that a failure further down leaves an empty segment, not the caller's
    // old one.
    out = CSegment();
    // A line path is one segment, so i is not looked at here.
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
    // The path tells where a segment ends, not where it starts, so the start is the end of the one
    // before: segment 3 starts where segment 2 ends. Segment 0 has none before it and takes the
    // path's first point.
    PathPoint s{};
    if (i == 0)
        path_first_point(p, &s);
    else
        path_poly_segment(p, i - 1, nullptr, nullptr, &s, nullptr, nullptr, nullptr, nullptr);
    out.sx = s.x;
    out.sy = s.y;
    out.ex = end.x;
    out.ey = end.y;
    out.arc = isArc ? 1 : 0;
    // A straight segment keeps the defaults in these fields; read them only when arc is 1.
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
        // A segment that cannot be read is left out, so a position in the list matches the path's
        // index only while none is missing.
        if (GetSegment(s, i, computeArc, p))
            out.push_back(s);
    }
    return true;
}

// With keep set the points are appended to those already in out; otherwise out is emptied even if
// the call then fails.
bool CCurve::GetVertices(CPointList& out, PathObj* p, bool keep)
{
    if (!keep)
        out.RemoveAll();
    if (!p)
        p = GetPath();
    if (!p)
        return false;
    // TessaroTools lists polyline paths only.
    if (kind == CurveKind::Line && p->kind == PATH_LINE && !IsTessaroTools()) {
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
    // The first point plus one end per segment makes n + 1 points. Where the last segment returns
    // to the start, that point is listed twice: a square of four segments gives five.
    const int n = get_num_tratti_curve(p);
    for (int i = 0; i < n; ++i) {
        PathPoint e{};
        if (path_poly_segment(p, i, nullptr, nullptr, &e, nullptr, nullptr, nullptr, nullptr))
            out.AddPoint(e.x, e.y);
    }
    return true;
}

// Index 0 is the path's first point and index i + 1 the end of segment i, the numbering
// GetVertices gives an emptied list when every point can be read.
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
        // The strict comparison keeps the earlier vertex on a tie, so where a path ends exactly on
        // its start, index 0 wins over the last one.
        if (d < bestD) {
            bestD = d;
            best = e;
            index = i + 1;
        }
    }
    out = CPoint2D(best.x, best.y);
    return true;
}

void CKindOps::NodePoints(CCurve& c, CPointList& out) const
{
    // TessaroTools lists no vertices of a line; its nodes are still its ends.
    if (IsTessaroTools() && c.GetKind() == CurveKind::Line) {
        AddPathEnds(c, out);
        return;
    }
    c.GetVertices(out, c.GetPath(), false);
}

// Both ends are fetched before either is added, so the list gains two points or none. It is not
// cleared here.
void AddPathEnds(CCurve& c, CPointList& out)
{
    PathPoint s{};
    PathPoint e{};
    if (c.path && path_start_point(c.path.get(), &s) && path_end_point(c.path.get(), &e)) {
        out.AddPoint(s.x, s.y);
        out.AddPoint(e.x, e.y);
    }
}

void AddArcCentre(CCurve& c, CPointList& out)
{
    PathPoint centre{};
    if (c.path && path_arc_centre(c.path.get(), &centre))
        out.AddPoint(centre.x, centre.y);
}

// The list is emptied here because a kind's NodePoints may only append, as the line case does
// through AddPathEnds. False means that no node was found.
bool GetNodePoints(CCurve& c, CPointList& out)
{
    out.RemoveAll();
    GetKindOps(c.GetKind()).NodePoints(c, out);
    return !out.IsEmpty();
}
