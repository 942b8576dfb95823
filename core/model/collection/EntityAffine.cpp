// The general affine transform of one entity: the slant command's shear,
// transforms of the whole collection, block placement, exploding. A general
// map keeps neither circles, angles nor text proportions, so each kind decides
// whether its geometry can follow directly or has to change kind (arc to
// elliptical arc, circle to ellipse, smart shape to polyline, a polyline with
// arcs to separate entities).

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/collection/CollectionKindAnswers.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/curve/PathEval.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kHalfPi = 1.570796326794897;
// A text turned beyond a quarter turn (plus a rounding margin) is flipped to
// read left to right.
constexpr double kBaselineFlipLimit = 1.570796426794897;
// Off-diagonal elements below this keep a smart shape's axes.
constexpr double kAxisTolerance = 1e-7;
// Texts are measured again at this height when their width factor follows.
constexpr double kRemeasureHeight = 100.0;

}  // namespace

// The image of an ellipse C + u cos p + v sin p, u and v its semi-axis
// vectors: centre, semi-axes and the angle of the first axis.
EllipseGeometry MapEllipse(const CTransform2D& t, const EllipseGeometry& g)
{
    EllipseGeometry m;
    CPoint2D centre = g.centre;
    t.TransformXY(centre);
    m.centre = centre;
    double ux = g.a * std::cos(g.rotation), uy = g.a * std::sin(g.rotation);
    double vx = -g.b * std::sin(g.rotation), vy = g.b * std::cos(g.rotation);
    t.TransformVector(ux, uy);
    t.TransformVector(vx, vy);
    // The axes lie where |u cos p + v sin p| is extreme: tan 2p = 2 u.v / (|u|^2 - |v|^2).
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
    return m;
}

// An elliptical arc on the mapped ellipse from the images of the two ends,
// running counter-clockwise from `from` to `to`.
void MakeArcOnEllipse(CCurve& c, const EllipseGeometry& e, const CPoint2D& from, const CPoint2D& to)
{
    double start = std::atan2(from.y - e.centre.y, from.x - e.centre.x) - e.rotation;
    double end = std::atan2(to.y - e.centre.y, to.x - e.centre.x) - e.rotation;
    NormalizeAngleInRange(start, 0.0, kTwoPi);
    NormalizeAngleInRange(end, start, start + kTwoPi);
    c.MakeEllipticalArc(e.centre.x, e.centre.y, e.a, e.b, e.rotation, start, end, false, false);
}

// Replaces a path with arcs by its straight-segment approximation, when the
// transform bends circles: one that keeps them maps arcs exactly.
void StraightenPath(CCurve& c, CEntityPath& p, const CTransform2D& t)
{
    if (!p || p->kind != PATH_POLYLINE || path_matrix_keeps_circles(t.ToPathMatrix()) ||
        IsPolylineAllStraight(c, p.get()))
        return;
    if (PathObj* flat = PathToPolylinePath(p.get(), ModelLengthTolerance()))
        p.reset(flat);
}

namespace {

void MapText(CCurve& c, const CTransform2D& t)
{
    auto f = TextFieldsOf(c);
    if (!f)
        return;
    const double angle0 = *f->angle;
    t.TransformXY(*f->insertPoint);
    if (CTextData* d = c.GetTextData())
        t.TransformXY(d->alignPoint);
    else if (CAttributeData* a = c.GetAttributeData())
        t.TransformXY(a->alignPoint);
    double up = angle0 + kHalfPi;
    double height = f->style->height;
    t.TransformAngleLength(up, height);
    double a = angle0;
    double width = *f->width;
    t.TransformAngleLength(a, width);
    NormalizeAngleInRange(a, -kPi, kPi);
    if (a < -kBaselineFlipLimit || a > kBaselineFlipLimit) {
        f->style->backwards = f->style->backwards ? 0 : 1;
        a += kPi;
        NormalizeAngleInRange(a, -kPi, kPi);
    }
    *f->angle = a;
    height *= std::fabs(std::cos(up - (a + kHalfPi)));
    double slanted = angle0 + kHalfPi - f->style->obliqueAngle;
    t.TransformAngle(slanted);
    double m = slanted - a - kHalfPi;
    NormalizeAngleInRange(m, -kPi, kPi);
    if (m < -kHalfPi || m > kHalfPi) {
        f->style->upsideDown = f->style->upsideDown ? 0 : 1;
        m -= kPi;
        NormalizeAngleInRange(m, -kPi, kPi);
    }
    f->style->obliqueAngle = static_cast<float>(-m);
    f->style->height = static_cast<float>(height);
    // The width factor makes the text keep its mapped width.
    *f->width = width;
    if (RemeasureText(c, kRemeasureHeight)) {
        const double measured = *f->width;
        if (measured > kModelGeomTolerance && width > kModelGeomTolerance)
            f->style->widthFactor = static_cast<float>(f->style->widthFactor * (width / measured));
        *f->width = width;
    }
    RebuildTextGeometry(c);
}

bool SmartShapeKeepsItsAxes(const CTransform2D& t)
{
    return t.IsUniformScale() && std::fabs(t.GetElement(0, 1)) < kAxisTolerance &&
           std::fabs(t.GetElement(1, 0)) < kAxisTolerance;
}

bool HasArcs(CCurve& c, PathObj* p)
{
    return p && p->kind == PATH_POLYLINE && !IsPolylineAllStraight(c, p);
}

}  // namespace

int AppendPolylinePieces(const CCurve& source, const std::vector<CSegment>& segments, CQVKCurves& target)
{
    const int first = target.GetSize();
    const auto styled = [&](CCurve* n) {
        n->color = source.color;
        n->layer = source.layer;
        n->linePattern = source.linePattern;
        n->lineweight = source.lineweight;
        n->patternScale = source.patternScale;
        return n;
    };
    CCurve* run = nullptr;
    for (const CSegment& s : segments) {
        if (s.arc) {
            run = nullptr;
            CCurve* arc = target.AddNewCurve(nullptr);
            const double start = std::atan2(s.sy - s.cy, s.sx - s.cx);
            arc->MakeArcCenterRadiusAngles(CPoint2D(s.cx, s.cy), s.radius, start, s.sweep);
            styled(arc);
        } else {
            if (!run) {
                run = styled(target.AddNewCurve(nullptr));
                run->BeginPolyline(s.sx, s.sy);
            }
            run->AddPoint(s.ex, s.ey);
        }
    }
    return first;
}

bool CCurve::ApplyTransform(const CTransform2D& t, CQVKCurves* collection, CUndoStep* step, int undoFlag)
{
    using namespace CurveKind;
    if (t.IsIdentity())
        return true;
    // A split has nowhere to put its pieces without the collection: the
    // entity is left as it is.
    if (!collection && !t.IsUniformScale()) {
        if (kind == Polyline && HasArcs(*this, GetPath(1)))
            return false;
        if (kind == SmartShape && !SmartShapeKeepsItsAxes(t)) {
            PathObjPtr outline(BuildSmartShapePath());
            if (HasArcs(*this, outline.get()))
                return false;
        }
    }
    if (kind == Polyline || (kind == SmartShape && !SmartShapeKeepsItsAxes(t))) {
        if (kind == SmartShape) {
            if (step)
                step->RecordCurve(this, undoFlag);
            if (!path)
                path.reset(BuildSmartShapePath());
            record.reset();
            kind = Polyline;
            step = nullptr;
        }
        const bool done = ApplyTransformToPolyline(t, collection, step, undoFlag);
        InvalidateCache();
        SetGeometryChanged(true);
        return done;
    }
    if (step && path)
        step->RecordCurve(this, undoFlag);
    GetKindCollectionOps(kind).Transform(*this, t, collection);
    InvalidateCache();
    SetGeometryChanged(true);
    return true;
}

void CKindCollectionOps::Transform(CCurve&, const CTransform2D&, CQVKCurves*) const {}

void TransformTwoPointLine(CCurve& c, const CTransform2D& t)
{
    CPoint2D s, e;
    if (c.GetEndPoint(0, s, c.GetPath(1)) && c.GetEndPoint(1, e, c.GetPath(1))) {
        t.TransformXY(s);
        t.TransformXY(e);
        RemakeTwoPoint(c, s, e);
    }
}

void TransformSingleLineText(CCurve& c, const CTransform2D& t)
{
    MapText(c, t);
}

bool CCurve::ApplyTransformToPolyline(const CTransform2D& t, CQVKCurves* collection, CUndoStep* step, int undoFlag,
                                      PathObj* p)
{
    if (!p)
        p = GetPath(1);
    if (!p)
        return true;
    if (p->kind != PATH_POLYLINE || t.IsUniformScale() || IsPolylineAllStraight(*this, p)) {
        if (step)
            step->RecordCurve(this, undoFlag);
        t.ApplyToPath(p);
        UpdatePathBox(p);
        return true;
    }
    std::vector<CSegment> segs;
    if (!collection || !GetSegments(segs, true, p) || segs.empty())
        return false;
    if (step)
        step->RecordCurve(this, undoFlag);
    const int first = AppendPolylinePieces(*this, segs, *collection);
    const int last = collection->GetSize();
    for (int i = first; i < last; ++i)
        collection->GetAt(i)->ApplyTransform(t, collection, nullptr, undoFlag);
    // Erased under the step's erase number, which its undo restores.
    if (step && step->eraseStep > 0)
        collection->EraseById(id, step->eraseStep, nullptr);
    else
        eraseMark = 1;
    return true;
}
