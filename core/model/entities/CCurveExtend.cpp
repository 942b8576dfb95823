// Where an open entity ends: the prolongation beyond the end nearer a pick
// (for the extend command to intersect with its boundaries) and moving one
// end onto a point, which trims or extends the entity.

#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Works out the geometry beyond an open line, arc, elliptical arc or polyline. A pick given as
// segment and parameter is turned into a choice of end, and the receiving entity is then built as
// the prolongation that leaves that end. Straight ends run on for the given length, while circular
// and elliptical ones follow the rest of their own curve and ignore that length. Moving an end is
// handed to the operations object of the entity's kind, and the cache is dropped only when that
// reports success.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// An arc prolongation stops this far (radians) short of closing its circle.
constexpr double kArcExtensionGap = 0.1;

// The part of the path up to (segment, t): its length.
double LengthUpTo(CCurve& c, int segment, double t)
{
    PathObj* p = c.GetPath();
    // Without a path the length is zero, which makes MakeExtension choose the start.
    if (!p)
        return 0.0;
    if (p->kind == PATH_POLYLINE)
        return GetLengthAtParam(c, segment, t, p);
    const PathParam to{t, segment};
    return path_length_between(p, nullptr, &to);
}

}  // namespace

std::optional<EllipsePathValues> EllipsePathOf(CCurve& c)
{
    const std::optional<EllipseValues> e = c.GetEllipseValues();
    if (!e)
        return std::nullopt;
    return EllipsePathValues{{e->centre.x, e->centre.y}, e->a, e->b, e->rotation};
}

double AngleFrom(double cx, double cy, const CPoint2D& p)
{
    return std::atan2(p.y - cy, p.x - cx);
}

// The sweep from angle a0 to a1 turning the way of the sign: (0, 2 pi] or [-2 pi, 0).
double SweepTowards(double a0, double a1, bool ccw)
{
    // Equal angles give a full turn, not zero. Counter-clockwise from 5.5 to 0.5 the difference is
    // -5.0, which one added turn makes 1.283.
    double s = ccw ? a1 - a0 : a0 - a1;
    while (s <= 0.0)
        s += kTwoPi;
    while (s > kTwoPi)
        s -= kTwoPi;
    return ccw ? s : -s;
}

CPoint2D OnCircle(const CSegment& s, const CPoint2D& p)
{
    // The point moves along its ray from the centre. At the centre itself atan2 gives 0, so the
    // result is the circle's point at angle 0.
    const double a = AngleFrom(s.cx, s.cy, p);
    return CPoint2D(s.cx + s.radius * std::cos(a), s.cy + s.radius * std::sin(a));
}

bool CCurve::CanExtend()
{
    using namespace CurveKind;
    // A closed entity has no free end. MakeExtension tests the kind but not this, so callers ask
    // here first.
    return (kind == Line || kind == Arc || kind == EllipticalArc || kind == Polyline) && !IsClosed();
}

bool CCurve::MakeExtension(CCurve& source, const CPoint2D& /*pick*/, int segment, double param, double length,
                           bool& atEnd)
{
    using namespace CurveKind;
    const int16_t k = source.GetKind();
    if (k != Line && k != Arc && k != Polyline && k != EllipticalArc)
        return false;
    CPoint2D s, e;
    if (!source.GetEndPoint(0, s) || !source.GetEndPoint(1, e))
        return false;
    // Polyline segments differ in length, so the pick is judged by length along the curve: with
    // segments of 1 and 9, a pick 2 along still takes the start. A pick exactly halfway takes the
    // start too.
    atEnd = k == Line ? param > 0.5 : LengthUpTo(source, segment, param) > GetMeasure(source) / 2.0;

    if (k == Line) {
        // The added tolerance keeps the divisions below defined for a line of no length; the
        // prolongation comes out shorter by a negligible factor.
        const double len = PointDistance(s, e) + ModelLengthTolerance();
        const double ux = (e.x - s.x) / len, uy = (e.y - s.y) / len;
        const CPoint2D from = atEnd ? e : s;
        const double sign = atEnd ? 1.0 : -1.0;
        MakeSegment(from, CPoint2D(from.x + sign * ux * length, from.y + sign * uy * length), Line);
        return true;
    }
    if (k == EllipticalArc) {
        const auto ellipse = EllipsePathOf(source);
        const CEllipticalArcData* data = source.GetEllipticalArcData();
        if (!ellipse || !data)
            return false;
        // The rest of the ellipse runs from the end angle round to the start angle, so the start
        // is raised by whole turns until it is not below the end. An arc from 0.5 to 2.0 gives one
        // from 2.0 to 6.783.
        double start = data->startAngle;
        while (start < data->endAngle)
            start += kTwoPi;
        Clear(false, false);
        MakeEllipticalArc(ellipse->centre.x, ellipse->centre.y, ellipse->a, ellipse->b, ellipse->rotation,
                          data->endAngle, start, true, true);
        // The new arc leaves from the source's end. For the other end it must begin at the
        // source's start, so it becomes a polyline and is reversed.
        if (!atEnd) {
            if (!ConvertToPolyline(*this))
                return false;
            ReverseDirection(*this);
        }
        return true;
    }
    // Arcs and polylines continue their last (or first) segment.
    const int n = source.get_num_tratti_curve();
    CSegment seg;
    if (n < 1 || !source.GetSegment(seg, atEnd ? n - 1 : 0, true))
        return false;
    if (seg.arc) {
        const double sweep = kTwoPi - std::fabs(seg.sweep) - kArcExtensionGap;
        // Leaving the end keeps the segment's turning direction; leaving the start goes the
        // opposite way. A quarter turn of 1.571 leaves 6.283 - 1.571 - 0.1 = 4.612, negative at
        // the start.
        const double signedSweep = (seg.sweep >= 0.0) == atEnd ? sweep : -sweep;
        const CPoint2D from = atEnd ? CPoint2D(seg.ex, seg.ey) : CPoint2D(seg.sx, seg.sy);
        return MakeArcStartCenterAngle(from, CPoint2D(seg.cx, seg.cy), signedSweep);
    }
    const double len = std::hypot(seg.ex - seg.sx, seg.ey - seg.sy);
    // Too short a segment has no usable direction, and dividing by its length could fail.
    if (len < kModelGeomTolerance)
        return false;
    const double ux = (seg.ex - seg.sx) / len, uy = (seg.ey - seg.sy) / len;
    if (atEnd)
        MakeSegment(CPoint2D(seg.ex, seg.ey), CPoint2D(seg.ex + ux * length, seg.ey + uy * length), Line);
    else
        MakeSegment(CPoint2D(seg.sx, seg.sy), CPoint2D(seg.sx - ux * length, seg.sy - uy * length), Line);
    return true;
}

// The answer of kinds that do not override it: the end cannot be moved.
bool CKindOps::MoveEndTo(CCurve&, const CPoint2D&, bool) const
{
    return false;
}

bool CCurve::MoveEndTo(const CPoint2D& point, int end)
{
    if (!GetKindOps(kind).MoveEndTo(*this, point, end != 0))
        return false;
    InvalidateCache();
    SetGeometryChanged(true);
    return true;
}
