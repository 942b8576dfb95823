// The general affine transform of one entity (placing blocks, aligning,
// shearing exploded glyphs) and the move of picked vertices. Circles and
// ellipses are followed exactly; circular arcs inside polylines and regions
// are followed exactly under transforms that keep circles and are otherwise
// replaced by straight pieces within the length tolerance.

#include "core/model/CCurve.h"
#include "core/model/CCurveTransformInternal.h"
#include "core/model/CRegion.h"
#include "core/model/CurveTransformHooks.h"
#include "core/model/EntityGeometryOps.h"
#include "core/model/ModelTolerance.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/curve/PathEval.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool KeepsCircles(const CTransform2D& t)
{
    return path_matrix_keeps_circles(t.ToPathMatrix());
}

// The image of an ellipse C + u cos p + v sin p with u, v its semi-axis
// vectors: new centre, semi-axes, axis angle, and how a parameter of the old
// ellipse maps to the new one (p' = shift + sign p).
struct MappedEllipse {
    CPoint2D centre;
    double a = 0.0;
    double b = 0.0;
    double rotation = 0.0;
    double shift = 0.0;
    double sign = 1.0;
};

MappedEllipse MapEllipse(const CTransform2D& t, const EllipseGeometry& g)
{
    MappedEllipse m;
    m.centre = g.centre;
    t.TransformXY(m.centre);
    double ux = g.a * std::cos(g.rotation), uy = g.a * std::sin(g.rotation);
    double vx = -g.b * std::sin(g.rotation), vy = g.b * std::cos(g.rotation);
    t.TransformVector(ux, uy);
    t.TransformVector(vx, vy);
    // The point at parameter p is u cos p + v sin p; the axes lie where its
    // length is extreme: tan 2p = 2 u.v / (|u|^2 - |v|^2).
    const double uv = ux * vx + uy * vy;
    const double uu = ux * ux + uy * uy;
    const double vv = vx * vx + vy * vy;
    const double p0 = 0.5 * std::atan2(2.0 * uv, uu - vv);
    const double ax = ux * std::cos(p0) + vx * std::sin(p0);
    const double ay = uy * std::cos(p0) + vy * std::sin(p0);
    const double bx = -ux * std::sin(p0) + vx * std::cos(p0);
    const double by = -uy * std::sin(p0) + vy * std::cos(p0);
    m.a = std::hypot(ax, ay);
    m.b = std::hypot(bx, by);
    m.rotation = std::atan2(ay, ax);
    // Parameter p of the old ellipse is p - p0 on the major axis frame; a
    // reflection runs the minor axis the other way.
    const double cross = ax * by - ay * bx;
    m.sign = cross >= 0.0 ? 1.0 : -1.0;
    m.shift = -m.sign * p0;
    return m;
}

// Flattens arc segments when the transform bends circles, then maps.
void MapPolylinePath(PathObjPtr& p, const CTransform2D& t)
{
    if (!p)
        return;
    if (!KeepsCircles(t) && p->kind == PATH_POLYLINE) {
        bool hasArc = false;
        for (const PathVertex& v : PolylineVertexList(p.get()))
            hasArc = hasArc || std::fabs(v.bulge) > kModelGeomTolerance;
        if (hasArc)
            if (PathObj* flat = PathToPolylinePath(p.get(), ModelLengthTolerance()))
                p.reset(flat);
    }
    t.ApplyToPath(p.get());
}

void MapTwoPoint(CCurve& c, const CTransform2D& t)
{
    CPoint2D s, e;
    if (c.GetEndPoint(0, s, c.GetPath(1)) && c.GetEndPoint(1, e, c.GetPath(1))) {
        t.TransformXY(s);
        t.TransformXY(e);
        RemakeTwoPoint(c, s, e);
    }
}

void MapText(CCurve& c, const CTransform2D& t)
{
    auto f = TextFieldsOf(c);
    if (!f)
        return;
    const double angle0 = *f->angle;
    double width = *f->width;
    double unit = 1.0;
    double along = angle0;
    t.TransformAngleLength(along, unit);
    t.TransformXY(*f->insertPoint);
    if (CTextData* d = c.GetTextData())
        t.TransformXY(d->alignPoint);
    else if (CAttributeData* a = c.GetAttributeData())
        t.TransformXY(a->alignPoint);
    double newAngle = angle0;
    t.TransformAngleLength(newAngle, width);
    *f->angle = newAngle;
    *f->width = width;
    // The height follows the scale across the baseline.
    if (unit > 0.0)
        f->style->height = static_cast<float>(f->style->height * std::fabs(t.Determinant()) / unit);
    if (t.Determinant() < 0.0)
        f->style->backwards = f->style->backwards ? 0 : 1;
    RebuildTextGeometry(c);
}

void MapRegion(CCurve& c, const CTransform2D& t)
{
    MapPolylinePath(c.path, t);
    if (CRegionData* d = GetRegionData(c)) {
        t.TransformXY(d->referencePoint);
        for (int i = 0; i < d->GetIslandCount(); ++i)
            if (CCurve* island = d->GetIsland(i)) {
                MapPolylinePath(island->path, t);
                island->InvalidateCache();
            }
    }
}

}  // namespace

void CCurve::Slant(const CTransform2D& t, CQVKCurves* target, CUndoStep* /*step*/, int /*expectedCount*/)
{
    using namespace CurveKind;
    if (t.IsIdentity())
        return;
    if (t.IsTranslation()) {
        MoveCurve(t.GetElement(0, 2), t.GetElement(1, 2));
        return;
    }
    switch (kind) {
    case ConstructionLine:
    case Ray: MapTwoPoint(*this, t); break;
    case Arc:
    case Polyline: {
        const bool bends = !KeepsCircles(t);
        MapPolylinePath(path, t);
        if (kind == Arc && bends)
            kind = Polyline;
        break;
    }
    case Circle:
        if (auto g = CircleOf(*this)) {
            const EllipseGeometry e{g->centre, g->radius, g->radius, 0.0};
            const MappedEllipse m = MapEllipse(t, e);
            if (std::fabs(m.a - m.b) <= ModelLengthTolerance() * std::max(1.0, m.a))
                MakeCircle(m.centre.x, m.centre.y, m.a);
            else
                MakeEllipse(m.centre.x, m.centre.y, m.a, m.b, m.rotation);
        }
        break;
    case Ellipse:
        if (auto g = EllipseOfCurve(*this)) {
            const MappedEllipse m = MapEllipse(t, *g);
            MakeEllipse(m.centre.x, m.centre.y, m.a, m.b, m.rotation);
        }
        break;
    case EllipticalArc: {
        auto g = EllipseOfCurve(*this);
        CEllipticalArcData* d = GetEllipticalArcData();
        if (g && d) {
            const MappedEllipse m = MapEllipse(t, *g);
            double start = m.shift + m.sign * d->startAngle;
            double end = m.shift + m.sign * d->endAngle;
            // A reflected arc runs the other way: its ends trade places.
            if (m.sign < 0.0)
                std::swap(start, end);
            NormalizeAngleInRange(start, 0.0, kTwoPi);
            while (end < start)
                end += kTwoPi;
            while (end - start > kTwoPi)
                end -= kTwoPi;
            MakeEllipticalArc(m.centre.x, m.centre.y, m.a, m.b, m.rotation, start, end, true, true);
        }
        break;
    }
    case Spline:
        if (CSplineData* d = GetSplineData()) {
            for (auto& p : d->points)
                t.TransformXY(*p);
            if (d->hasTangents) {
                t.TransformVector(d->startTangentX, d->startTangentY);
                t.TransformVector(d->endTangentX, d->endTangentY);
                MakeSplineWithTangents(nullptr, d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY);
            } else if (d->closed) {
                MakeClosedSpline(nullptr);
            } else {
                MakeSplineThroughPoints(nullptr);
            }
        }
        break;
    case Point: {
        // The point's path is a tiny stand-in circle: it moves with the
        // point and keeps its shape.
        PathPoint centre{};
        if (path && path_arc_centre(path.get(), &centre)) {
            CPoint2D to(centre.x, centre.y);
            t.TransformXY(to);
            MoveCurve(to.x - centre.x, to.y - centre.y);
        }
        break;
    }
    case SmartShape:
        // A mapped shape is no longer a rectangle of its kind.
        if (!path)
            path.reset(BuildSmartShapePath());
        record.reset();
        kind = Polyline;
        MapPolylinePath(path, t);
        break;
    case Region: MapRegion(*this, t); break;
    case Text:
    case Attribute: MapText(*this, t); break;
    case MultilineText: t.ApplyToPath(path.get()); break;
    case Line: t.ApplyToPath(path.get()); break;
    case Empty: break;
    default:
        if (GetCurveTransformHooks().slant)
            GetCurveTransformHooks().slant(*this, t, target);
        break;
    }
    if (derivedPath && kind != Spline && kind != Ellipse && kind != EllipticalArc && !IsInfiniteLine())
        FreeDerivedPath();
    InvalidateCache();
    SetGeometryChanged(true);
}

// --- picked vertices ---------------------------------------------------------------------------

namespace {

// One boundary of the entity whose vertices are being moved, with its own
// vertex numbers.
struct VertexTarget {
    CCurve* boundary;
    std::set<int> local;
};

std::vector<VertexTarget> VertexTargetsOf(CCurve& c, const std::vector<int>& indexes)
{
    std::vector<VertexTarget> out;
    const int16_t k = c.GetKind();
    if (k == CurveKind::Region) {
        for (int n : indexes) {
            RegionLocation at;
            if (!LocateRegionVertex(c, n, at))
                continue;
            auto it =
                std::find_if(out.begin(), out.end(), [&](const VertexTarget& v) { return v.boundary == at.boundary; });
            if (it == out.end()) {
                out.push_back({at.boundary, {}});
                it = out.end() - 1;
            }
            it->local.insert(n - at.base);
        }
        return out;
    }
    if (k == CurveKind::Line || k == CurveKind::Arc || k == CurveKind::Polyline) {
        VertexTarget v{&c, {}};
        for (int n : indexes)
            if (n >= 0)
                v.local.insert(n);
        out.push_back(v);
    }
    return out;
}

// The vertex list after the move; a closed ring moves its closing vertex
// with its first.
std::vector<PathVertex> MovedVertices(CCurve& boundary, const std::set<int>& local, double dx, double dy, bool& moved)
{
    std::vector<PathVertex> v;
    PathObj* p = boundary.GetPath(1);
    if (p && p->kind == PATH_POLYLINE) {
        v = PolylineVertexList(p);
    } else if (p && p->kind == PATH_LINE) {
        PathPoint s{}, e{};
        path_start_point(p, &s);
        path_end_point(p, &e);
        v = {{s.x, s.y, 0.0}, {e.x, e.y, 0.0}};
    }
    moved = false;
    if (v.empty())
        return v;
    const std::size_t n = v.size();
    const bool closed =
        n > 2 && std::fabs(v.front().x - v.back().x) + std::fabs(v.front().y - v.back().y) < kModelGeomTolerance;
    std::set<std::size_t> which;
    for (int i : local) {
        if (i < 0 || static_cast<std::size_t>(i) >= n)
            continue;
        which.insert(static_cast<std::size_t>(i));
        if (closed && (i == 0 || static_cast<std::size_t>(i) == n - 1)) {
            which.insert(0);
            which.insert(n - 1);
        }
    }
    for (std::size_t i : which) {
        v[i].x += dx;
        v[i].y += dy;
        moved = true;
    }
    return v;
}

}  // namespace

bool CCurve::CanMoveVertices(double dx, double dy, const std::vector<int>& indexes)
{
    const double tol = ModelLengthTolerance();
    const std::vector<VertexTarget> targets = VertexTargetsOf(*this, indexes);
    for (const VertexTarget& target : targets) {
        bool moved = false;
        const std::vector<PathVertex> v = MovedVertices(*target.boundary, target.local, dx, dy, moved);
        for (std::size_t i = 0; i + 1 < v.size(); ++i)
            if (std::hypot(v[i + 1].x - v[i].x, v[i + 1].y - v[i].y) < tol)
                return false;
    }
    return !targets.empty();
}

bool CCurve::MoveVertices(double dx, double dy, const std::vector<int>& indexes)
{
    bool any = false;
    for (const VertexTarget& target : VertexTargetsOf(*this, indexes)) {
        bool moved = false;
        const std::vector<PathVertex> v = MovedVertices(*target.boundary, target.local, dx, dy, moved);
        if (!moved)
            continue;
        CCurve& b = *target.boundary;
        if (b.GetKind() == CurveKind::Line)
            b.MakeLinePath(CPoint2D(v[0].x, v[0].y), CPoint2D(v[1].x, v[1].y));
        else
            b.path.reset(PolylinePathOf(v));
        b.UpdatePathBox();
        b.InvalidateCache();
        any = true;
    }
    if (any) {
        FreeDerivedPath();
        InvalidateCache();
        SetGeometryChanged(true);
    }
    return any;
}
