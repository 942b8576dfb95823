// Points at equal distances along an entity, as plain point lists for the
// cutting and part code; the Divide and Measure commands place point entities
// from the same walk (collection/DivideMeasure.cpp).

#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityDivide.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSegment.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2.0;
// Entities shorter than this have no measure to walk.
constexpr double kMinMeasure = 1.0;
// Point-list flag of the points produced here.
constexpr uint8_t kPointFlag = 1;
}  // namespace

double DirectionAt(const CSegment& s, double x, double y)
{
    if (!s.arc)
        return std::atan2(s.ey - s.sy, s.ex - s.sx);
    const double a = std::atan2(y - s.cy, x - s.cx);
    return a + (s.sweep >= 0.0 ? kHalfPi : -kHalfPi);
}

void WalkWithCarry(const std::vector<CSegment>& segs, double h, long limit, const std::function<void(WalkPoint)>& put)
{
    double carry = 0.0;
    long produced = 0;
    for (const CSegment& s : segs) {
        const double l = s.Length();
        if (!(l > h - carry)) {
            carry += l;
            continue;
        }
        double d = h - carry;
        for (;;) {
            double x = 0.0, y = 0.0;
            if ((limit < 0 || produced < limit) && s.PointAtDistance(d, x, y))
                put({x, y, DirectionAt(s, x, y)});
            ++produced;
            const double rest = l - d;
            if (rest > h) {
                d += h;
                continue;
            }
            carry = rest;
            break;
        }
    }
}

bool LineEnds(CCurve& c, PathPoint& s, PathPoint& e)
{
    PathObj* p = c.GetPath(1);
    return p && path_start_point(p, &s) && path_end_point(p, &e);
}

bool IsPathKindForDivide(int16_t kind)
{
    using namespace CurveKind;
    return kind == Arc || (kind >= Polyline && kind <= EllipticalArc) || kind == SmartShape || kind == Region ||
           kind == TextPicture || kind == RasterImage;
}

bool GetPathSegments(CCurve& c, std::vector<CSegment>& out)
{
    out.clear();
    PathObj* p = c.GetPath();
    if (p && p->kind == PATH_ARC && c.GetKind() == CurveKind::Arc) {
        PathSegment seg = path_arc_body_of(p)->seg;
        CSegment s;
        s.sx = seg.p0.x;
        s.sy = seg.p0.y;
        PathPoint centre{};
        PathPoint end{};
        s.arc = path_seg_arc_data(seg, &centre, &end, &s.radius, &s.startAngle, &s.sweep, &s.direction) ? 1 : 0;
        s.cx = centre.x;
        s.cy = centre.y;
        s.ex = end.x;
        s.ey = end.y;
        s.UpdateMidPoint();
        out.push_back(s);
        return true;
    }
    return c.GetSegments(out, true, p);
}

namespace {
// The cases the two list forms share; false when the kind's own walk is needed.
bool DivideShared(CCurve& c, CPointList& out, int n, int& result)
{
    using namespace CurveKind;
    result = 0;
    // Fewer than two points cannot hold both ends.
    if (!c.GetPath(1) || n < 2)
        return true;
    const int16_t k = c.GetKind();
    if (GetMeasure(c) < kMinMeasure) {
        const CRect2D box = c.GetExtents();
        CPoint2D s, e;
        if (c.GetEndPoint(0, s) && c.GetEndPoint(1, e) && box.ContainsPoint(s.x, s.y) && box.ContainsPoint(e.x, e.y)) {
            for (int i = 0; i < n; ++i)
                out.AddPoint(s.x + i * (e.x - s.x) / (n - 1), s.y + i * (e.y - s.y) / (n - 1), kPointFlag);
        } else {
            const CPoint2D m = box.Center();
            for (int i = 0; i < n; ++i)
                out.AddPoint(m.x, m.y, kPointFlag);
        }
        result = n;
        return true;
    }
    if (k < Line || k > RasterImage || k == ConstructionLine || k == Ray || k == Text || k == MultilineText)
        return true;
    if (k == Line) {
        PathPoint s{}, e{};
        if (!LineEnds(c, s, e))
            return true;
        for (int i = 0; i < n; ++i)
            out.AddPoint(s.x + i * (e.x - s.x) / (n - 1), s.y + i * (e.y - s.y) / (n - 1), kPointFlag);
        result = n;
        return true;
    }
    if (k == Circle) {
        PathPoint centre{};
        double r = 0.0;
        if (!path_arc_centre(c.GetPath(1), &centre) || !path_arc_radius(c.GetPath(1), &r))
            return true;
        for (int i = 1; i <= n; ++i) {
            const double a = i * kTwoPi / n;
            out.AddPoint(centre.x + r * std::cos(a), centre.y + r * std::sin(a), kPointFlag);
        }
        result = n;
        return true;
    }
    if (k == Point) {
        PathPoint pos{};
        if (!path_arc_centre(c.GetPath(1), &pos))
            return true;
        for (int i = 0; i < n; ++i)
            out.AddPoint(pos.x, pos.y, kPointFlag);
        result = n;
        return true;
    }
    return false;
}
// What both divisions share: the kinds divided alike, a path without
// segments (n copies of its start, 0), and the first point. The segments and
// the step are left for the walk; none when the division is already done.
std::optional<double> DivideStart(CCurve& c, CPointList& out, int n, std::vector<CSegment>& segs, int& result)
{
    result = 0;
    if (DivideShared(c, out, n, result))
        return std::nullopt;
    PathObj* p = c.GetPath();
    if (!p || !GetPathSegments(c, segs))
        return std::nullopt;
    if (segs.empty()) {
        PathPoint s{};
        if (path_start_point(p, &s))
            for (int i = 0; i < n; ++i)
                out.AddPoint(s.x, s.y, kPointFlag);
        return std::nullopt;
    }
    out.AddPoint(segs.front().sx, segs.front().sy, kPointFlag);
    return path_length(p) / (n - 1);
}
}  // namespace

int DivideIntoPoints(CCurve& c, CPointList& out, int n)
{
    int result = 0;
    std::vector<CSegment> segs;
    const std::optional<double> step = DivideStart(c, out, n, segs, result);
    if (!step)
        return result;
    const double h = *step;
    WalkWithCarry(segs, h, n - 2, [&](WalkPoint w) { out.AddPoint(w.x, w.y, kPointFlag); });
    out.AddPoint(segs.back().ex, segs.back().ey, kPointFlag);
    return n;
}

int DivideIntoPointsKeepVertices(CCurve& c, CPointList& out, int n)
{
    int result = 0;
    std::vector<CSegment> segs;
    const std::optional<double> step = DivideStart(c, out, n, segs, result);
    if (!step)
        return result;
    const double h = *step;
    int interior = 1;
    for (const CSegment& s : segs) {
        const double l = s.Length();
        // A point is placed only while the rest of the segment after it exceeds h.
        for (double d = h; l - d > h && interior < n - 1; d += h) {
            double x = 0.0, y = 0.0;
            if (s.PointAtDistance(d, x, y))
                out.AddPoint(x, y, kPointFlag);
            ++interior;
        }
        out.AddPoint(s.ex, s.ey, kPointFlag);
    }
    return n;
}
