// Entity paths: access, polyline growth, the makers of each kind, and the
// derived drawable paths.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathSplineInterp.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/model/entities/CurveBoxes.h"
#include "core/geometry/path/base/PathTolerance.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Room a polyline gets when its first vertex is placed.
constexpr int32_t kInitialPolylineRoom = 10;
// An arc this short (radius x sweep and sweep) is drawn as its chord.
constexpr double kMinArcLength = 1.0;
constexpr double kMinArcSweep = 0.1;
// Angular step limits of the elliptical-arc approximation.
constexpr double kMaxEllipseStep = 0.3925;
constexpr double kMinEllipseStep = 0.0628;
// Chords finer than this fraction of a path's size are below what its
// coordinates resolve and only multiply points.
constexpr double kRelativeChordFloor = 1e-11;
// A drawn polyline finer than this share of its curve's extent is finer than
// the view draws arcs (at most a thousand steps a turn): it only costs memory.
constexpr double kDrawnChordShare = 2.5e-6;

// A kept outline (a smart shape's) is flattened at the length tolerance, but
// never finer than this share of its extent: that bounds its points at some
// tens of thousands a turn however large the shape is.
constexpr double kKeptChordShare = 1e-8;

// The chord tolerance of a curve's polyline: the drawing's length tolerance,
// but no finer than the share of its extent given (what the view draws, or
// what a kept outline needs) or than the coordinates resolve.
double ChordToleranceFor(const PathObj* p, double extentShare = kDrawnChordShare)
{
    const PathBox b = p->box;
    const double size = std::max({std::fabs(b.xmin), std::fabs(b.xmax), std::fabs(b.ymin), std::fabs(b.ymax)});
    const double extent = std::max(b.xmax - b.xmin, b.ymax - b.ymin);
    return std::max({ModelLengthTolerance(), size * kRelativeChordFloor, extent * extentShare});
}

// A bulge below this is a straight segment.
constexpr double kStraightBulge = 1e-7;

bool IsDerivedKind(int16_t kind)
{
    using namespace CurveKind;
    return kind == ConstructionLine || kind == Ray || kind == Spline || kind == Ellipse || kind == EllipticalArc;
}

PathPolyBody* SingleBlockPolyline(PathObj* p)
{
    if (!p || p->kind != PATH_POLYLINE)
        return nullptr;
    PathPolyBody* body = path_poly_body_of(p);
    return body && !body->more ? body : nullptr;
}

void SetPolylineEnd(PathObj* p, int32_t count)
{
    p->end.t = count - 1;
    p->end.span = std::max(count - 2, 0);
}

// Appends the vertex unless it repeats the last one.
void AddVertexIfNew(PathObj* p, const PathPoint& v)
{
    PathPoint last{};
    if (path_last_point(p, &last) || path_first_point(p, &last))
        if (std::fabs(v.x - last.x) + std::fabs(v.y - last.y) <= path_tol_point())
            return;
    path_poly_add_vertex(p, v);
}

// Bounds the point count of an elliptical arc whose angles were set directly.
constexpr int kMaxEllipseSteps = 100000;

std::vector<PathPoint> PlainPoints(const CSplinePoints& list)
{
    std::vector<PathPoint> out;
    out.reserve(static_cast<std::size_t>(list.GetSize()));
    for (const CPoint2D& p : list)
        out.push_back({p.x, p.y});
    return out;
}
}  // namespace

PathObj* CCurve::GetPath(int mode)
{
    if (mode == 2)
        return derivedPath.get();
    // A smart shape's main path is its outline, made when first asked for
    // (its extents do without it).
    if (kind == CurveKind::SmartShape && !path)
        path.reset(BuildSmartShapePath());
    if (mode == 1)
        return path.get();
    if (IsDerivedKind(kind)) {
        if (!derivedPath)
            BuildDerivedPath();
        return derivedPath.get();
    }
    return path.get();
}

void CCurve::SetPath(PathObj* newPath, bool clone, int kindCode)
{
    if (newPath != path.get()) {
        path.reset(clone && newPath ? path_clone(newPath) : newPath);
    } else if (clone && newPath) {
        path.reset(path_clone(newPath));
    }
    if (kindCode != -1)
        kind = static_cast<int16_t>(kindCode);
    InvalidateCache();
}

PathObj* CCurve::TakePath()
{
    return path.release();
}

PathObj* CCurve::TakeDerivedPath()
{
    if (IsDerivedKind(kind))
        return derivedPath.release();
    if (kind == CurveKind::SmartShape)
        return path.release();
    return nullptr;
}

void CCurve::SetDerivedPath(PathObj* newPath)
{
    if (IsDerivedKind(kind))
        derivedPath.reset(newPath);
    else if (kind == CurveKind::SmartShape)
        path.reset(newPath);
    else
        path_free(newPath);
}

int CCurve::get_num_tratti_curve(PathObj* p)
{
    if (!p)
        p = GetPath();
    if (!p || p->kind != PATH_POLYLINE)
        return 0;
    return std::max(path_vertex_count(p) - 1, 0);
}

void CCurve::UpdatePathBox(PathObj* p)
{
    if (!p)
        p = GetPath();
    if (p)
        path_update_box(p);
}

// --- polyline growth --------------------------------------------------------------------------

void CCurve::AddPoint(double x, double y)
{
    if (!path) {
        path.reset(path_poly_start({x, y}, kInitialPolylineRoom));
    } else {
        PathPoint last{};
        if (!path_last_point(path.get(), &last))
            path_first_point(path.get(), &last);
        // Only a point near the last one is left out; one that is no number is
        // kept, so that the checks downstream see it instead of a cut corner.
        if (!(std::fabs(x - last.x) + std::fabs(y - last.y) <= path_tol_point()))
            path_poly_add_vertex(path.get(), {x, y});
    }
    GeometryChanged();
}

void CCurve::AddVertexReservedBulge(double x, double y, double bulge)
{
    PathPolyBody* body = SingleBlockPolyline(path.get());
    if (body && body->count >= 1 && body->count < body->capacity) {
        body->vertices[body->count - 1].bulge = bulge;
        body->vertices[body->count] = {x, y, 0.0};
        ++body->count;
        SetPolylineEnd(path.get(), body->count);
        return;
    }
    AddPoint(x, y);
    if (PathPolyBody* grown = SingleBlockPolyline(path.get()); grown && grown->count >= 2)
        grown->vertices[grown->count - 2].bulge = bulge;
}

void CCurve::AddVertexReserved(double x, double y)
{
    AddVertexReservedBulge(x, y, 0.0);
}

void CCurve::InsertVertex(const CPoint2D& point, int after, int mode, PathObj* p)
{
    if (!p)
        p = path.get();
    if (!SingleBlockPolyline(p))
        return;
    // Where the point falls along the path, before the path changes.
    double m = 0.0;
    PathParam param{};
    PathPoint foot{};
    if (path_project_point(p, {point.x, point.y}, &param, &foot))
        m = param.t - std::floor(param.t);
    if (!path_poly_add_vertex(p, {point.x, point.y}))
        return;
    PathPolyBody* body = SingleBlockPolyline(p);
    if (!body)
        return;
    int target = 0;
    if (mode == 0) {
        target = after + 1;
    } else if (mode != -1) {
        if (mode == 1)
            UpdatePathBox(p);
        return;
    }
    const int last = body->count - 1;
    if (target < 0 || target > last)
        return;
    if (target != last) {
        // Every later vertex moves up with the bulge after it, so the split
        // segment's bulge is on both halves.
        for (int i = last; i > target; --i)
            body->vertices[i] = body->vertices[i - 1];
        // The split segment starts at the vertex before the target.
        const double b = target > 0 ? body->vertices[target - 1].bulge : 0.0;
        body->vertices[target].bulge = b;
        if (target > 0 && std::fabs(b) > kStraightBulge) {
            const double sweep = 4.0 * std::atan(b);
            body->vertices[target - 1].bulge = std::tan(m * sweep / 4.0);
            body->vertices[target].bulge = std::tan((1.0 - m) * sweep / 4.0);
        }
        body->vertices[target].x = point.x;
        body->vertices[target].y = point.y;
        if (target == 0)
            body->vertices[0].bulge = 0.0;
    }
    UpdatePathBox(p);
}

void CCurve::AddArc3(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c)
{
    if (!path)
        path.reset(path_poly_start({a.x, a.y}, kInitialPolylineRoom));
    if (path_poly_add_arc_3pt(path.get(), {b.x, b.y}, {c.x, c.y}))
        GeometryChanged();
}

void CCurve::AddTangentArc(double x, double y)
{
    if (path && path_poly_add_arc_tangent(path.get(), {x, y}))
        GeometryChanged();
}

void CCurve::AddArc(double cx, double cy, double r, double startAngle, double sweep, int /*direction*/, bool reverse)
{
    const ArcPointSet pts = ArcPoints(cx, cy, r, startAngle, sweep);
    const CPoint2D s(pts.start.x, pts.start.y);
    const CPoint2D m(pts.middle.x, pts.middle.y);
    const CPoint2D e(pts.end.x, pts.end.y);
    if (std::fabs(r * sweep) >= kMinArcLength || std::fabs(sweep) >= kMinArcSweep) {
        if (reverse)
            AddArc3(e, m, s);
        else
            AddArc3(s, m, e);
        return;
    }
    const CPoint2D& first = reverse ? e : s;
    const CPoint2D& second = reverse ? s : e;
    if (!path)
        AddPoint(first.x, first.y);
    AddPoint(second.x, second.y);
}

void CCurve::AddArcToPoint(double cx, double cy, double r, double startAngle, double sweep, int /*unused*/, double ex,
                           double ey)
{
    const ArcPointSet pts = ArcPoints(cx, cy, r, startAngle, sweep);
    if (std::fabs(r * sweep) >= kMinArcLength || std::fabs(sweep) >= kMinArcSweep) {
        AddArc3(CPoint2D(pts.start.x, pts.start.y), CPoint2D(pts.middle.x, pts.middle.y), CPoint2D(ex, ey));
        return;
    }
    if (!path)
        AddPoint(pts.start.x, pts.start.y);
    AddPoint(ex, ey);
}

void CCurve::AddArcFromSegment(const CSegment& segment, bool reverse)
{
    AddArc(segment.cx, segment.cy, segment.radius, segment.startAngle, segment.sweep, segment.direction, reverse);
}

void CCurve::AddSegment(const CSegment& segment)
{
    if (segment.arc)
        AddArcFromSegment(segment, false);
    else
        AddPoint(segment.ex, segment.ey);
}

// --- makers -------------------------------------------------------------------------------------

void CCurve::MakeLinePath(const CPoint2D& a, const CPoint2D& b)
{
    FreePaths();
    path.reset(path_line_new({a.x, a.y}, {b.x, b.y}));
    GeometryChanged();
}

void CCurve::SetArcPathFwd(double cx, double cy, double r, double startAngle, double sweep, int /*direction*/)
{
    FreePaths();
    // Always counter-clockwise: a clockwise sweep is the same arc from its other end.
    if (sweep < 0.0) {
        startAngle += sweep;
        sweep = -sweep;
    }
    // A whole turn is a circle: made from its centre it keeps the centre exact,
    // where the arc form would move it by the rounding of sin(2 pi).
    if (sweep >= kTwoPi - path_tol_base())
        path.reset(path_circle_new({cx, cy}, r));
    else
        path.reset(path_arc_new({cx, cy}, r, startAngle, sweep, 1));
    GeometryChanged();
}

void CCurve::SetArcPath(double cx, double cy, double r, double startAngle, double endAngle, int direction)
{
    double sweep = endAngle - startAngle;
    if (sweep <= 0.0)
        sweep += kTwoPi * std::ceil((-sweep + kModelGeomTolerance) / kTwoPi);
    SetArcPathFwd(cx, cy, r, startAngle, sweep, direction);
}

void CCurve::MakeArcPathCenter(const CPoint2D& centre, const CPoint2D& start, const CPoint2D& end, int direction)
{
    FreePaths();
    path.reset(path_arc_new_centre({{centre.x, centre.y}, {start.x, start.y}, {end.x, end.y}, direction}));
    GeometryChanged();
}

void CCurve::MakeCircle(double cx, double cy, double r)
{
    FreePaths();
    path.reset(path_circle_new({cx, cy}, r));
    kind = CurveKind::Circle;
    GeometryChanged();
}

void CCurve::MakeEllipse(double cx, double cy, double a, double b, double rotation)
{
    FreePaths();
    if (kind != CurveKind::Ellipse || !GetEllipseData())
        record = std::make_unique<CEllipseData>();
    kind = CurveKind::Ellipse;
    GetEllipseData()->ellipse = EllipseValues{CPoint2D(cx, cy), a, b, rotation};
    // The path is made of these values when first asked for.
    LetPathWait();
    GeometryChanged();
}

namespace {
// Whether the values still describe the elliptical path: the path's points at
// t = 0, 0.5, 1 and 1.5 (where the path made of them has the ends of its axes)
// lie where the values put those ends, up to rounding. A path changed without
// its values fails this.
bool ValuesDescribePath(const EllipseValues& e, const PathObj* p)
{
    const double magnitude = std::fabs(e.centre.x) + std::fabs(e.centre.y) + std::fabs(e.a) + std::fabs(e.b);
    if (!std::isfinite(magnitude))
        return false;
    const double tol = geometry_tol::kLength + magnitude * geometry_tol::kRoundingShare;
    const double co = std::cos(e.rotation), si = std::sin(e.rotation);
    // Axis ends in the ellipse's own frame: +a, +b, -a, -b.
    const double local[4][2] = {{e.a, 0.0}, {0.0, e.b}, {-e.a, 0.0}, {0.0, -e.b}};
    for (int q = 0; q < 4; ++q) {
        PathParam at{0.5 * q, 0};
        path_param_normalise_span(p, &at);
        PathPoint got{};
        if (!path_point_at_param(p, at, &got))
            return false;
        const double x = e.centre.x + co * local[q][0] - si * local[q][1];
        const double y = e.centre.y + si * local[q][0] + co * local[q][1];
        if (!(std::fabs(got.x - x) <= tol && std::fabs(got.y - y) <= tol))
            return false;
    }
    return true;
}
}  // namespace

std::optional<EllipseValues> CCurve::GetEllipseValues() const
{
    // A path still to be made will be made of the kept values.
    if (pathWaits) {
        if (const CEllipseData* d = GetEllipseData())
            return d->ellipse;
        if (const CEllipticalArcData* d = GetEllipticalArcData())
            return d->ellipse;
    }
    const PathObj* p = path.get();
    if (!p || p->kind != PATH_ELLIPSE)
        return std::nullopt;
    const EllipseValues* kept = nullptr;
    if (kind == CurveKind::Ellipse) {
        if (const CEllipseData* d = GetEllipseData())
            kept = &d->ellipse;
    } else if (kind == CurveKind::EllipticalArc) {
        if (const CEllipticalArcData* d = GetEllipticalArcData())
            kept = &d->ellipse;
    } else {
        return std::nullopt;
    }
    if (kept && ValuesDescribePath(*kept, p))
        return *kept;
    EllipseValues e;
    PathPoint centre{};
    if (!path_curve_query(p, &centre, &e.a, &e.b, &e.rotation))
        return std::nullopt;
    e.centre = CPoint2D(centre.x, centre.y);
    return e;
}

void CCurve::MakeEllipticalArc(double cx, double cy, double a, double b, double rotation, double startAngle,
                               double endAngle, bool startParametric, bool endParametric)
{
    FreePaths();
    if (!GetEllipticalArcData() || kind != CurveKind::EllipticalArc)
        record = std::make_unique<CEllipticalArcData>();
    const auto toParametric = [&](double theta) {
        if (b == 0.0)
            return theta;
        double t = std::atan2(std::tan(theta) * a / b, 1.0);
        // Bring the parametric angle to the quadrant of the geometric one.
        for (int guard = 0; guard < 8 && std::fabs(t - theta) > std::numbers::pi / 2.0; ++guard)
            t += t < theta ? std::numbers::pi : -std::numbers::pi;
        return t;
    };
    if (!startParametric)
        startAngle = toParametric(startAngle);
    if (!endParametric)
        endAngle = toParametric(endAngle);
    kind = CurveKind::EllipticalArc;
    NormalizeAngleInRange(startAngle, 0.0, kTwoPi);
    // An end less than a turn after the start stays as given, so that a stored
    // arc reads back as written: taking a turn off and adding it back moves it
    // by a rounding step.
    if (!(endAngle >= startAngle && endAngle < startAngle + kTwoPi)) {
        NormalizeAngleInRange(endAngle, 0.0, kTwoPi);
        if (startAngle > endAngle)
            endAngle += kTwoPi * std::ceil((startAngle - endAngle) / kTwoPi);
    }
    auto* data = static_cast<CEllipticalArcData*>(record.get());
    data->startAngle = startAngle;
    data->endAngle = endAngle;
    data->ellipse = EllipseValues{CPoint2D(cx, cy), a, b, rotation};
    LetPathWait();
    GeometryChanged();
}

namespace {
// The spline through the record's points: open (variant 0), closed (1) or with
// the record's end tangents (2).
PathObj* SplinePathOf(const CSplineData& data, int variant)
{
    const std::vector<PathPoint> pts = PlainPoints(data.points);
    const int32_t n = static_cast<int32_t>(pts.size());
    if (variant == 0)
        return path_spline_through(pts.data(), n);
    if (variant == 1)
        return path_spline_closed(pts.data(), n, PATH_KNOTS_CENTRIPETAL);
    const PathPoint st{data.startTangentX, data.startTangentY};
    const PathPoint et{data.endTangentX, data.endTangentY};
    return path_spline_fit(pts.data(), n, PATH_KNOTS_CENTRIPETAL, &st, PATH_END_VECTOR, &et, PATH_END_VECTOR);
}
}  // namespace

bool CCurve::MakeSplineFromRecord(int variant, bool wait)
{
    FreePaths();
    auto* data = GetSplineData();
    data->points.RemoveClosePoints(ModelLengthTolerance());
    if (data->points.GetSize() < 2) {
        record.reset();
        return false;
    }
    kind = CurveKind::Spline;
    data->hasTangents = variant == 2 ? 1 : 0;
    data->closed = variant == 1 ? 1 : 0;
    if (wait)
        LetPathWait();
    else
        path.reset(SplinePathOf(*data, variant));
    GeometryChanged();
    return wait || path.Peek() != nullptr;
}

PathObjPtr CCurve::NewPathFromRecord() const
{
    const EllipseValues* e = nullptr;
    if (const CEllipseData* d = GetEllipseData())
        e = &d->ellipse;
    else if (const CEllipticalArcData* d = GetEllipticalArcData())
        e = &d->ellipse;
    if (e)
        return PathObjPtr(path_ellipse_new({e->centre.x, e->centre.y}, e->a, e->b, e->rotation));
    // A spline takes the variant its record's words name, as it was read.
    if (const CSplineData* d = GetSplineData())
        return PathObjPtr(SplinePathOf(*d, d->hasTangents ? 2 : d->closed ? 1 : 0));
    return nullptr;
}

void CCurve::MakeWaitingPath() const
{
    pathWaits = false;
    path.m_path = NewPathFromRecord();
}

namespace {
// Spline makers reuse the record of a spline and make one otherwise.
CSplineData& SplineRecordFor(CCurve& c)
{
    if (c.kind != CurveKind::Spline || !c.record)
        c.record = std::make_unique<CSplineData>();
    c.kind = CurveKind::Spline;
    return *static_cast<CSplineData*>(c.record.get());
}
}  // namespace

bool CCurve::MakeSplineThroughPoints(CPointList* points)
{
    const int16_t oldKind = kind;
    CSplineData& data = SplineRecordFor(*this);
    if (points) {
        points->RemoveClosePoints(ModelLengthTolerance());
        data.points.CopyFrom(*points);
    }
    if (!MakeSplineFromRecord(0)) {
        kind = oldKind == CurveKind::Spline ? CurveKind::Spline : oldKind;
        return false;
    }
    return true;
}

bool CCurve::MakeClosedSpline(CPointList* points)
{
    const int16_t oldKind = kind;
    CSplineData& data = SplineRecordFor(*this);
    if (points) {
        points->RemoveClosePoints(ModelLengthTolerance());
        data.points.CopyFrom(*points);
    }
    if (!MakeSplineFromRecord(1)) {
        kind = oldKind;
        return false;
    }
    return true;
}

bool CCurve::MakeSplineWithTangents(CPointList* points, double stx, double sty, double etx, double ety)
{
    const int16_t oldKind = kind;
    CSplineData& data = SplineRecordFor(*this);
    if (points) {
        points->RemoveClosePoints(ModelLengthTolerance());
        data.points.CopyFrom(*points);
    }
    data.startTangentX = stx;
    data.startTangentY = sty;
    data.endTangentX = etx;
    data.endTangentY = ety;
    if (!MakeSplineFromRecord(2)) {
        kind = oldKind;
        return false;
    }
    return true;
}

void CCurve::SetAsPoint(double x, double y, int32_t displayMode, int32_t displayWord, double size,
                        const std::string& label, double value4)
{
    FreePaths();
    if (!GetPointData() || kind != CurveKind::Point)
        record = std::make_unique<CPointData>();
    kind = CurveKind::Point;
    auto* data = static_cast<CPointData*>(record.get());
    data->displayMode = displayMode;
    data->displayWord = displayWord;
    data->size = size;
    data->label = label;
    data->value4 = value4;
    data->value5 = 0.0;
    data->position = CPoint2D(x, y);
    path.reset(path_arc_new({x, y}, 0.0, 0.0, kTwoPi, 1));
    GeometryChanged();
}

bool CCurve::MakeSmartShapeRect(const CPoint2D& corner, double w, double h, int32_t shapeWord, double dx, double dy)
{
    Clear(false, false);
    record = std::make_unique<CSmartShapeData>();
    kind = CurveKind::SmartShape;
    const double tol = ModelLengthTolerance();
    if (std::fabs(w) < tol || std::fabs(h) < tol) {
        kind = CurveKind::Empty;
        record.reset();
        return false;
    }
    auto* data = static_cast<CSmartShapeData*>(record.get());
    data->corners.AddPoint(corner.x, corner.y);
    data->corners.AddPoint(corner.x + w, corner.y);
    data->corners.AddPoint(corner.x + w, corner.y + h);
    data->corners.AddPoint(corner.x, corner.y + h);
    data->shapeWord = shapeWord;
    data->cornerDx.fill(dx);
    data->cornerDy.fill(dy);
    GeometryChanged();
    return true;
}

void CCurve::SetSmartShape(const CSmartShapeData& source)
{
    FreePaths();
    record = std::make_unique<CSmartShapeData>(source);
    kind = CurveKind::SmartShape;
    GeometryChanged();
}

CPoint2D CCurve::GetSmartShapeCenter() const
{
    const CSmartShapeData* data = GetSmartShapeData();
    CPoint2D c;
    if (!data || data->corners.GetSize() == 0)
        return c;
    for (const auto& p : data->corners) {
        c.x += p->x;
        c.y += p->y;
    }
    c.x /= data->corners.GetSize();
    c.y /= data->corners.GetSize();
    return c;
}

namespace {
// The most vertices AppendPathToPath adds to a polyline for the source: its
// start point, one for each straight segment and two for each arc (through
// its middle point). The arcs are told by their bulges where the source is
// one block of vertices, else every segment is taken for one.
int64_t AppendedVertexBound(const PathObj* source)
{
    if (!source)
        return 0;
    if (source->kind != PATH_POLYLINE)
        return 2;
    const int64_t segments = std::max(path_vertex_count(source) - 1, 0);
    const PathPolyBody* body = path_poly_body_of(source);
    if (!body || body->more || body->count - 1 != segments)
        return 1 + 2 * segments;
    int64_t arcs = 0;
    for (int32_t i = 0; i + 1 < body->count; ++i)
        arcs += body->vertices[i].bulge != 0.0 ? 1 : 0;
    return 1 + segments + arcs;
}

// Walks a smart shape's outline: from corner 0's out-point, for corners 1, 2,
// 3 and 0 in turn, the corner's in-point (onPoint), its smoothing curve when
// one can be built (onCorner, a temporary spline entity) and its out-point.
// False unless the record holds exactly 4 points.
template <class OnPoint, class OnCorner>
bool WalkSmartShape(const CSmartShapeData* data, OnPoint onPoint, OnCorner onCorner)
{
    if (!data || data->corners.GetSize() != 4)
        return false;
    CPoint2D P[4];
    for (int k = 0; k < 4; ++k)
        P[k] = *data->corners.GetAt(k);
    // Horizontal sides: corners 0, 1 on P0-P1, corners 2, 3 on P2-P3; vertical
    // sides: corners 0, 3 on P0-P3, corners 1, 2 on P1-P2.
    const int hNeighbour[4] = {1, 0, 3, 2};
    const int vNeighbour[4] = {3, 2, 1, 0};
    CPoint2D hPoint[4];
    CPoint2D vPoint[4];
    for (int k = 0; k < 4; ++k) {
        const CPoint2D& h = P[hNeighbour[k]];
        const CPoint2D& v = P[vNeighbour[k]];
        const double hLen = std::hypot(h.x - P[k].x, h.y - P[k].y);
        const double vLen = std::hypot(v.x - P[k].x, v.y - P[k].y);
        const double hx = std::fabs(h.x - P[k].x);
        const double vy = std::fabs(v.y - P[k].y);
        const double dx = std::min(data->cornerDx[static_cast<std::size_t>(k)], std::max(0.0, hx / 2.0 - 1.0));
        const double dy = std::min(data->cornerDy[static_cast<std::size_t>(k)], std::max(0.0, vy / 2.0 - 1.0));
        hPoint[k] =
            hLen > 0.0 ? CPoint2D(P[k].x + (h.x - P[k].x) * dx / hLen, P[k].y + (h.y - P[k].y) * dx / hLen) : P[k];
        vPoint[k] =
            vLen > 0.0 ? CPoint2D(P[k].x + (v.x - P[k].x) * dy / vLen, P[k].y + (v.y - P[k].y) * dy / vLen) : P[k];
    }
    // The side from the previous corner and the side to the next one: for
    // corners 0 and 2 the previous side is vertical, for 1 and 3 horizontal.
    const auto inPoint = [&](int k) { return (k % 2 == 0) ? vPoint[k] : hPoint[k]; };
    const auto outPoint = [&](int k) { return (k % 2 == 0) ? hPoint[k] : vPoint[k]; };
    onPoint(outPoint(0));
    for (int step = 1; step <= 4; ++step) {
        const int k = step % 4;
        const CPoint2D in = inPoint(k);
        const CPoint2D out = outPoint(k);
        onPoint(in);
        const int prev = (k + 3) % 4;
        const int next = (k + 1) % 4;
        CCurve corner(-1);
        if (corner.MakeSplineCorner(P[prev], P[k], P[next], P[k], std::hypot(in.x - P[k].x, in.y - P[k].y),
                                    std::hypot(out.x - P[k].x, out.y - P[k].y)))
            onCorner(corner);
        onPoint(out);
    }
    return true;
}
}  // namespace

PathObj* CCurve::BuildSmartShapePath() const
{
    // The walk first, the outline after: its points and flattened corners are
    // counted before the outline is made with room for all of them, so that
    // an outline of thousands of points is never copied to grow.
    struct Piece {
        CPoint2D point;
        PathObjPtr corner;  // a flattened corner, or null for the point
    };
    std::vector<Piece> pieces;
    int64_t room = 0;
    const bool walked = WalkSmartShape(
        GetSmartShapeData(),
        [&](const CPoint2D& p) {
            pieces.push_back({p, nullptr});
            ++room;
        },
        [&](CCurve& corner) {
            // The corner's own spline, flattened once at the drawing's tolerance
            // but no finer than its size needs: a huge shape must not turn into
            // billions of chords.
            const PathObj* smooth = corner.GetPath(1);
            PathObjPtr flat(smooth ? PathToPolylinePath(smooth, ChordToleranceFor(smooth, kKeptChordShare)) : nullptr);
            if (!flat)
                return;
            room += AppendedVertexBound(flat.get());
            pieces.push_back({CPoint2D(), std::move(flat)});
        });
    if (!walked || pieces.empty() || pieces.front().corner || room > INT32_MAX)
        return nullptr;
    PathObj* outline = path_poly_start({pieces.front().point.x, pieces.front().point.y}, static_cast<int32_t>(room));
    if (!outline)
        return nullptr;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].corner)
            AppendPathToPath(pieces[i].corner.get(), outline);
        else
            AddVertexIfNew(outline, {pieces[i].point.x, pieces[i].point.y});
    }
    path_update_box(outline);
    return outline;
}

bool SmartShapeTightBox(const CCurve& c, PathBox* box)
{
    bool any = false;
    PathBox b{};
    const auto add = [&](const PathBox& more) {
        if (!any)
            b = more;
        b = {std::min(b.xmin, more.xmin), std::min(b.ymin, more.ymin), std::max(b.xmax, more.xmax),
             std::max(b.ymax, more.ymax)};
        any = true;
    };
    const bool walked = WalkSmartShape(
        c.GetSmartShapeData(),
        [&](const CPoint2D& p) {
            add({p.x, p.y, p.x, p.y});
        },
        [&](CCurve& corner) {
            PathBox cornerBox{};
            if (path_tight_box(corner.GetPath(1), &cornerBox))
                add(cornerBox);
        });
    if (!walked || !any)
        return false;
    *box = b;
    return true;
}

void AppendArcToPath(PathObj* path, const CPoint2D& centre, const CPoint2D& end, double radius, double startAngle,
                     double sweep, int /*direction*/)
{
    if (!path)
        return;
    if (std::fabs(radius * sweep) >= kMinArcLength || std::fabs(sweep) >= kMinArcSweep) {
        const ArcPointSet pts = ArcPoints(centre.x, centre.y, radius, startAngle, sweep);
        path_poly_add_arc_3pt(path, pts.middle, {end.x, end.y});
    } else {
        path_poly_add_vertex(path, {end.x, end.y});
    }
}

bool ArcSegmentFrom3Points(CSegment& out, const CPoint2D& start, const CPoint2D& middle, const CPoint2D& end)
{
    CCurve scratch(-1);
    scratch.AddArc3(start, middle, end);
    return scratch.GetSegment(out, 0, true) && out.arc;
}

void CCurve::AppendPathToPath(const PathObj* source, PathObj*& target)
{
    if (!source || !target)
        return;
    PathPoint s{};
    PathPoint e{};
    // A polyline of one vertex has no last segment: its end is that vertex.
    const bool hasEnd = path_last_point(target, &e) || path_first_point(target, &e);
    if (path_first_point(source, &s) && hasEnd && std::fabs(s.x - e.x) + std::fabs(s.y - e.y) > path_tol_point())
        path_poly_add_vertex(target, s);
    if (source->kind == PATH_LINE) {
        PathPoint end{};
        if (path_end_point(source, &end))
            path_poly_add_vertex(target, end);
        return;
    }
    if (source->kind != PATH_POLYLINE)
        return;
    const int32_t segments = path_vertex_count(source) - 1;
    // Room for all at once keeps long sources linear; no more than they need,
    // so that a target made with room for its sources never grows.
    if (segments > 0)
        path_reserve_points(target, static_cast<int32_t>(std::min<int64_t>(AppendedVertexBound(source), INT32_MAX)));
    for (int32_t i = 0; i < segments; ++i) {
        bool isArc = false;
        PathPoint centre{};
        PathPoint end{};
        double radius = 0.0, start = 0.0, sweep = 0.0;
        int32_t direction = 0;
        if (!path_poly_segment(source, i, &isArc, &centre, &end, &radius, &start, &sweep, &direction))
            continue;
        if (isArc) {
            AppendArcToPath(target, CPoint2D(centre.x, centre.y), CPoint2D(end.x, end.y), radius, start, sweep,
                            direction);
        } else {
            path_poly_add_vertex(target, end);
        }
    }
}

PathObj* CCurve::BuildDerivedPath(const PathObj* from)
{
    const PathObj* main = from ? from : path.get();
    derivedPath.reset();
    if (!main)
        return nullptr;
    if (kind == CurveKind::ConstructionLine || kind == CurveKind::Ray) {
        PathPoint s{};
        PathPoint e{};
        if (!path_start_point(main, &s) || !path_end_point(main, &e))
            return nullptr;
        const double L = 2.0 * path_tol_get_point_factor();
        const double a = std::atan2(e.y - s.y, e.x - s.x);
        const PathPoint end{s.x + L * std::cos(a), s.y + L * std::sin(a)};
        PathPoint start = s;
        if (kind == CurveKind::ConstructionLine)
            start = {s.x - L * std::cos(a), s.y - L * std::sin(a)};
        const PathPoint pts[2] = {start, end};
        derivedPath.reset(path_poly_from_points(pts, 2));
        return derivedPath.get();
    }
    if (kind == CurveKind::EllipticalArc) {
        const CEllipticalArcData* data = GetEllipticalArcData();
        PathPoint c{};
        double a = 0.0, b = 0.0, rot = 0.0;
        if (!data || !path_curve_query(main, &c, &a, &b, &rot))
            return nullptr;
        const double tol = ModelLengthTolerance();
        const double mean = (a + b) / 2.0;
        double d = mean > 0.0 ? 2.0 * std::acos(std::clamp(1.0 - tol / mean, -1.0, 1.0)) : kMaxEllipseStep;
        d = std::clamp(d, kMinEllipseStep, kMaxEllipseStep);
        const auto at = [&](double t) {
            const double x = a * std::cos(t);
            const double y = b * std::sin(t);
            return PathPoint{c.x + x * std::cos(rot) - y * std::sin(rot), c.y + x * std::sin(rot) + y * std::cos(rot)};
        };
        std::vector<PathPoint> pts;
        for (int i = 0; i < kMaxEllipseSteps && data->startAngle + i * d < data->endAngle; ++i)
            pts.push_back(at(data->startAngle + i * d));
        pts.push_back(at(data->endAngle));
        if (pts.size() < 2)
            pts.push_back(pts.front());
        derivedPath.reset(path_poly_from_points(pts.data(), static_cast<int32_t>(pts.size())));
        return derivedPath.get();
    }
    derivedPath.reset(PathToPolylinePath(main, ChordToleranceFor(main)));
    return derivedPath.get();
}
