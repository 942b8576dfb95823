// Rigid and uniform transforms of one entity: mirror, rotate, scale. Each
// transforms the paths, then the kind record, then lets the kind rebuild, and
// always ends by dropping the caches and setting the geometry-changed flag.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/KindOpsClasses.h"
#include "core/model/base/MirrorTextSetting.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/entities/EntityKindAnswers.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathTransform.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
// A mirrored text reads upside down beyond a quarter turn; the bound itself
// counts as readable.
constexpr double kReadableLimit = 1.570796326794897;

bool g_mirrorTextReversal = false;

struct MirrorLine {
    CPoint2D a;
    double len = 0.0;
    double t = 0.0;
    double nx = 0.0;
    double ny = 0.0;
};

MirrorLine MirrorLineOf(const CPoint2D& a, const CPoint2D& b)
{
    MirrorLine m;
    m.a = a;
    m.len = std::hypot(b.x - a.x, b.y - a.y);
    m.t = std::atan2(b.y - a.y, b.x - a.x);
    if (m.len > 0.0) {
        m.nx = (b.y - a.y) / m.len;
        m.ny = (a.x - b.x) / m.len;
    }
    return m;
}

// Where the insertion point of a text sits along its baseline.
enum class TextAnchor { Start, End, Middle };

TextAnchor AnchorOf(int32_t alignment)
{
    switch (alignment) {
    case 0:
    case 1:
    case 2:
    case 6:
    case 7:
    case 10:
    case 13: return TextAnchor::Start;
    case 5:
    case 9:
    case 12:
    case 15: return TextAnchor::End;
    default: return TextAnchor::Middle;
    }
}

void MirrorText(TextFields f, const CPoint2D& a, const CPoint2D& b)
{
    double angle = *f.angle;
    CCurve::MirrorAngle(angle, a, b);
    NormalizeAngleInRange(angle, -kPi, kPi);
    CCurve::MirrorPoint(*f.insertPoint, a, b);
    const bool upsideDown = angle > kReadableLimit || angle < -kReadableLimit;
    if (g_mirrorTextReversal) {
        if (upsideDown) {
            angle += kPi;
            f.style->backwards = f.style->backwards ? 0 : 1;
        } else {
            f.style->upsideDown = f.style->upsideDown ? 0 : 1;
        }
    } else if (upsideDown) {
        const double w = *f.width;
        switch (AnchorOf(*f.alignment)) {
        case TextAnchor::Start:
            f.insertPoint->x += w * std::cos(angle);
            f.insertPoint->y += w * std::sin(angle);
            break;
        case TextAnchor::End:
            f.insertPoint->x += w * std::cos(angle + kPi);
            f.insertPoint->y += w * std::sin(angle + kPi);
            break;
        case TextAnchor::Middle: break;
        }
        angle += kPi;
    }
    *f.angle = angle;
}

}  // namespace

// --- shared with the separate-factor scale ------------------------------------------------------

std::optional<TextFields> TextFieldsOf(CCurve& c)
{
    if (c.kind == CurveKind::Text) {
        if (CTextData* d = c.GetTextData())
            return TextFields{&d->insertPoint, &d->angle, &d->width, &d->alignment, &d->style};
    } else if (c.kind == CurveKind::Attribute) {
        if (CAttributeData* d = c.GetAttributeData())
            return TextFields{&d->insertPoint, &d->angle, &d->width, &d->alignment, &d->style};
    }
    return std::nullopt;
}

void RebuildTextGeometry(CCurve& c)
{
    UpdateTextGeometry(c);
}

void RemakeTwoPoint(CCurve& c, const CPoint2D& s, const CPoint2D& e)
{
    const int16_t kind = c.kind;
    const uint16_t flags = c.flags;
    const int16_t erase = c.eraseMark;
    c.MakeSegment(s, e, kind);
    c.flags = flags;
    c.eraseMark = erase;
}

std::optional<CircleGeometry> CircleOf(CCurve& c)
{
    PathObj* main = c.GetPath(1);
    CircleGeometry g;
    PathPoint centre{};
    double start = 0.0, sweep = 0.0;
    int32_t dir = 0;
    if (!main || !path_arc_data(main, &centre, &g.radius, &start, &sweep, &dir))
        return std::nullopt;
    g.centre = CPoint2D(centre.x, centre.y);
    return g;
}

std::optional<EllipseGeometry> EllipseOfCurve(CCurve& c)
{
    return c.GetEllipseValues();
}

// --- point, angle and path operations -------------------------------------------------------

void MirrorPointAbout(CPoint2D& p, const CPoint2D& a, const CPoint2D& b)
{
    const MirrorLine m = MirrorLineOf(a, b);
    const double d = (p.x - a.x) * m.nx + (p.y - a.y) * m.ny;
    p.x -= 2.0 * d * m.nx;
    p.y -= 2.0 * d * m.ny;
}

void RotatePointAbout(CPoint2D& p, const CPoint2D& centre, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    p.x = centre.x + dx * c - dy * s;
    p.y = centre.y + dx * s + dy * c;
}

void ScalePointAbout(CPoint2D& p, const CPoint2D& centre, double f)
{
    p.x = centre.x + (p.x - centre.x) * f;
    p.y = centre.y + (p.y - centre.y) * f;
}

void CCurve::MirrorPoint(CPoint2D& p, const CPoint2D& a, const CPoint2D& b)
{
    MirrorPointAbout(p, a, b);
}

void CCurve::MirrorAngle(double& angle, const CPoint2D& a, const CPoint2D& b)
{
    angle = 2.0 * MirrorLineOf(a, b).t - angle;
}

void CCurve::MirrorVector(double& dx, double& dy, const CPoint2D& a, const CPoint2D& b)
{
    const MirrorLine m = MirrorLineOf(a, b);
    const double d = dx * m.nx + dy * m.ny;
    dx -= 2.0 * d * m.nx;
    dy -= 2.0 * d * m.ny;
}

void CCurve::MirrorPath(const CPoint2D& a, const CPoint2D& b, PathObj* p)
{
    if (!p)
        p = GetPath(0);
    if (p)
        path_mirror(p, {a.x, a.y}, {b.x, b.y});
}

void CCurve::RotatePoint(CPoint2D& p, const CPoint2D& centre, double angle)
{
    RotatePointAbout(p, centre, angle);
}

void CCurve::AddRotation(double& value, double angle)
{
    value += angle;
}

void CCurve::RotateVector(double& dx, double& dy, double angle)
{
    CPoint2D v(dx, dy);
    RotatePointAbout(v, CPoint2D(), angle);
    dx = v.x;
    dy = v.y;
}

void CCurve::RotatePath(const CPoint2D& centre, double angle, PathObj* p)
{
    if (!p)
        p = GetPath(0);
    if (p)
        path_rotate(p, {centre.x, centre.y}, angle);
}

void CCurve::ScalePoint(CPoint2D& p, const CPoint2D& centre, double factor)
{
    ScalePointAbout(p, centre, factor);
}

void CCurve::ScalePath(const CPoint2D& centre, double factor, PathObj* p)
{
    if (!p)
        p = GetPath(0);
    if (p)
        path_scale(p, {centre.x, centre.y}, factor);
}

bool GetMirrorTextReversal()
{
    return g_mirrorTextReversal;
}

void SetMirrorTextReversal(bool on)
{
    g_mirrorTextReversal = on;
}

// --- mirror ------------------------------------------------------------------------------------

void CCurve::Mirror(const CPoint2D& a, const CPoint2D& b)
{
    const MirrorLine m = MirrorLineOf(a, b);
    if (m.len < ModelLengthTolerance())
        return;
    GetKindOps(kind).TransformShape(*this, {.kind = ShapeTransformKind::Mirror, .a = a, .b = b});
    InvalidateCache();
    SetGeometryChanged(true);
}

// --- rotate ------------------------------------------------------------------------------------

void CCurve::Rotate(const CPoint2D& centre, double angle)
{
    GetKindOps(kind).TransformShape(*this, {.kind = ShapeTransformKind::Rotate, .centre = centre, .angle = angle});
    InvalidateCache();
    SetGeometryChanged(true);
}

// --- uniform scale -----------------------------------------------------------------------------

void CCurve::Scale(const CPoint2D& centre, double factor)
{
    GetKindOps(kind).TransformShape(*this, {.kind = ShapeTransformKind::Scale, .centre = centre, .factor = factor});
    InvalidateCache();
    SetGeometryChanged(true);
}

void ReversePolylinePath(CCurve& c)
{
    std::vector<CSegment> segs;
    if (!c.GetSegments(segs, true, c.GetPath(1)) || segs.empty())
        return;
    const CSegment& last = segs.back();
    if (c.GetPath(1)->kind != PATH_POLYLINE) {
        c.MakeLinePath(CPoint2D(last.ex, last.ey), CPoint2D(segs.front().sx, segs.front().sy));
        return;
    }
    const int16_t kind = c.kind;
    c.BeginPolyline(last.ex, last.ey);
    for (auto it = segs.rbegin(); it != segs.rend(); ++it) {
        if (it->arc) {
            CSegment arc = *it;
            arc.startAngle = std::atan2(it->sy - it->cy, it->sx - it->cx);
            c.AddArcFromSegment(arc, true);
        } else {
            c.AddPoint(it->sx, it->sy);
        }
    }
    c.kind = kind;
}

// --- the kinds' transforms -------------------------------------------------------------------

void TransformPoint(const ShapeTransform& t, CPoint2D& p)
{
    switch (t.kind) {
    case ShapeTransformKind::Mirror: MirrorPointAbout(p, t.a, t.b); break;
    case ShapeTransformKind::Rotate: RotatePointAbout(p, t.centre, t.angle); break;
    case ShapeTransformKind::Scale: ScalePointAbout(p, t.centre, t.factor); break;
    }
}

void TransformPath(CCurve& c, const ShapeTransform& t, PathObj* p)
{
    switch (t.kind) {
    case ShapeTransformKind::Mirror: c.MirrorPath(t.a, t.b, p); break;
    case ShapeTransformKind::Rotate: c.RotatePath(t.centre, t.angle, p); break;
    case ShapeTransformKind::Scale: c.ScalePath(t.centre, t.factor, p); break;
    }
}

void CKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    TransformPath(c, t);
}

// The centre moves; only a scale changes the radius.
void CCircleKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    if (auto g = CircleOf(c)) {
        TransformPoint(t, g->centre);
        const double radius = t.kind == ShapeTransformKind::Scale ? g->radius * std::fabs(t.factor) : g->radius;
        c.MakeCircle(g->centre.x, g->centre.y, radius);
    }
}

void CSplineKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    switch (t.kind) {
    case ShapeTransformKind::Mirror: {
        if (CSplineData* d = c.GetSplineData()) {
            for (CPoint2D& p : d->points)
                c.MirrorPoint(p, t.a, t.b);
            if (d->hasTangents) {
                c.MirrorVector(d->startTangentX, d->startTangentY, t.a, t.b);
                c.MirrorVector(d->endTangentX, d->endTangentY, t.a, t.b);
                c.MakeSplineWithTangents(nullptr, d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY);
            } else if (d->closed) {
                c.MakeClosedSpline(nullptr);
            } else {
                c.MakeSplineThroughPoints(nullptr);
            }
        }
        break;
    }
    case ShapeTransformKind::Rotate: {
        if (CSplineData* d = c.GetSplineData()) {
            for (CPoint2D& p : d->points)
                c.RotatePoint(p, t.centre, t.angle);
            if (d->hasTangents) {
                c.RotateVector(d->startTangentX, d->startTangentY, t.angle);
                c.RotateVector(d->endTangentX, d->endTangentY, t.angle);
                c.MakeSplineWithTangents(nullptr, d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY);
            } else if (d->closed) {
                c.MakeClosedSpline(nullptr);
            } else {
                c.MakeSplineThroughPoints(nullptr);
            }
        }
        break;
    }
    case ShapeTransformKind::Scale: {
        if (CSplineData* d = c.GetSplineData()) {
            for (CPoint2D& p : d->points)
                c.ScalePoint(p, t.centre, t.factor);
            const CPoint2D first = d->points.GetSize() > 0 ? *d->points.GetAt(0) : t.centre;
            bool made = false;
            if (d->hasTangents) {
                made = c.MakeSplineWithTangents(nullptr, d->startTangentX * t.factor, d->startTangentY * t.factor,
                                                d->endTangentX * t.factor, d->endTangentY * t.factor);
            } else if (d->closed) {
                made = c.MakeClosedSpline(nullptr);
            } else {
                made = c.MakeSplineThroughPoints(nullptr);
            }
            // Points that collapsed onto each other leave no spline: the
            // entity stays where they went, as a point.
            if (!made && !c.record)
                c.SetAsPoint(first.x, first.y, 0, 0, 5.0, std::string(), 0.0);
        }
        break;
    }
    }
}

void CEllipseKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    switch (t.kind) {
    case ShapeTransformKind::Mirror: {
        if (auto g = EllipseOfCurve(c)) {
            CPoint2D at = g->centre;
            c.MirrorPoint(at, t.a, t.b);
            g->centre = at;
            c.MirrorAngle(g->rotation, t.a, t.b);
            c.MakeEllipse(g->centre.x, g->centre.y, g->a, g->b, g->rotation);
        }
        break;
    }
    case ShapeTransformKind::Rotate: {
        if (auto g = EllipseOfCurve(c)) {
            CPoint2D at = g->centre;
            c.RotatePoint(at, t.centre, t.angle);
            g->centre = at;
            c.MakeEllipse(g->centre.x, g->centre.y, g->a, g->b, g->rotation + t.angle);
        }
        break;
    }
    case ShapeTransformKind::Scale: {
        if (auto g = EllipseOfCurve(c)) {
            CPoint2D at = g->centre;
            c.ScalePoint(at, t.centre, t.factor);
            g->centre = at;
            // A negative factor is a half turn about the centre.
            const double turn = t.factor < 0.0 ? kPi : 0.0;
            c.MakeEllipse(g->centre.x, g->centre.y, g->a * std::fabs(t.factor), g->b * std::fabs(t.factor),
                          g->rotation + turn);
        }
        break;
    }
    }
}

void CEllipticalArcKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    switch (t.kind) {
    case ShapeTransformKind::Mirror: {
        auto g = EllipseOfCurve(c);
        CEllipticalArcData* d = c.GetEllipticalArcData();
        if (g && d) {
            double start = d->startAngle + g->rotation;
            double end = d->endAngle + g->rotation;
            CPoint2D at = g->centre;
            c.MirrorPoint(at, t.a, t.b);
            g->centre = at;
            c.MirrorAngle(g->rotation, t.a, t.b);
            c.MirrorAngle(start, t.a, t.b);
            c.MirrorAngle(end, t.a, t.b);
            start -= g->rotation;
            end -= g->rotation;
            // A reflection reverses the arc: the old end is the new start.
            c.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, end, start, true, true);
        }
        break;
    }
    case ShapeTransformKind::Rotate: {
        auto g = EllipseOfCurve(c);
        CEllipticalArcData* d = c.GetEllipticalArcData();
        if (g && d) {
            // The parameters are relative to the axis, which turns with the arc.
            const double start = d->startAngle;
            const double end = d->endAngle;
            CPoint2D at = g->centre;
            c.RotatePoint(at, t.centre, t.angle);
            g->centre = at;
            c.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation + t.angle, start, end, true, true);
        }
        break;
    }
    case ShapeTransformKind::Scale: {
        auto g = EllipseOfCurve(c);
        CEllipticalArcData* d = c.GetEllipticalArcData();
        if (g && d) {
            const double start = d->startAngle;
            const double end = d->endAngle;
            const double turn = t.factor < 0.0 ? kPi : 0.0;
            CPoint2D at = g->centre;
            c.ScalePoint(at, t.centre, t.factor);
            g->centre = at;
            c.MakeEllipticalArc(g->centre.x, g->centre.y, g->a * std::fabs(t.factor), g->b * std::fabs(t.factor),
                                g->rotation + turn, start, end, true, true);
        }
        break;
    }
    }
}

// A mirrored text keeps reading as the reversal setting says; a turn adds to
// its angle; a scale changes its height and width with its place.
void TransformSingleLineText(CCurve& c, const ShapeTransform& t)
{
    auto f = TextFieldsOf(c);
    if (!f)
        return;
    switch (t.kind) {
    case ShapeTransformKind::Mirror: MirrorText(*f, t.a, t.b); break;
    case ShapeTransformKind::Rotate:
        c.AddRotation(*f->angle, t.angle);
        c.RotatePoint(*f->insertPoint, t.centre, t.angle);
        break;
    case ShapeTransformKind::Scale:
        f->style->height = static_cast<float>(f->style->height * t.factor);
        c.ScalePoint(*f->insertPoint, t.centre, t.factor);
        *f->width *= t.factor;
        break;
    }
    RebuildTextGeometry(c);
}
