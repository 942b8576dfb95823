// Scaling one entity by separate factors along x and y. Circles and arcs do
// not stay circular, so kinds change where they cannot follow exactly.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/collection/CollectionKindAnswers.h"

#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathTransform.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {
constexpr double kPi = std::numbers::pi;
// The factors count as one when their sizes differ by less than this.
constexpr double kUniformTolerance = 1e-7;
// A scaled text turned beyond a quarter turn (plus a rounding margin) is
// flipped to read left to right.
constexpr double kBaselineFlipLimit = 1.570796426794897;
constexpr double kUpFlipLimit = 1.570796326794897;

bool HasArcSegments(const PathObj* p)
{
    const int32_t n = path_vertex_count(p);
    for (int32_t i = 0; i + 1 < n; ++i) {
        bool isArc = false;
        PathPoint c{}, e{};
        double r = 0.0, a = 0.0, sw = 0.0;
        int32_t dir = 0;
        if (path_poly_segment(p, i, &isArc, &c, &e, &r, &a, &sw, &dir) && isArc)
            return true;
    }
    return false;
}

}  // namespace

bool IsUniform(double sx, double sy)
{
    return std::fabs(std::fabs(sx) - std::fabs(sy)) < kUniformTolerance;
}

PathMatrix ScaleMatrix(const CPoint2D& c, double sx, double sy)
{
    PathMatrix m = path_matrix_identity();
    path_matrix_scale_about({c.x, c.y}, sx, sy, &m);
    return m;
}

// A closed outline under uneven scaling: its arcs would not stay arcs, so a
// path with arcs is first replaced by a polyline within the length tolerance.
// The entity's main path (p, owned by it) is transformed or replaced.
void ScaleOutlineXY(CCurve& owner, const CPoint2D& centre, double sx, double sy)
{
    PathObj* p = owner.GetPath(1);
    if (!p)
        return;
    if (!IsUniform(sx, sy) && p->kind == PATH_POLYLINE && HasArcSegments(p)) {
        constexpr int32_t kBatch = 256;
        PathPoint points[kBatch];
        PathParam cursor{};
        path_get_end_param(p, nullptr, &cursor, true);
        CCurve flat(-1);
        bool started = false;
        for (bool done = false; !done;) {
            int32_t count = 0;
            done = path_flatten(p, nullptr, &cursor, ModelLengthTolerance(), true, points, nullptr, kBatch, &count);
            // Every batch after the first repeats the last point of the one before.
            for (int32_t i = started ? 1 : 0; i < count; ++i) {
                if (!started) {
                    flat.BeginPolyline(points[i].x, points[i].y);
                    started = true;
                } else {
                    flat.AddPoint(points[i].x, points[i].y);
                }
            }
        }
        if (!started || !flat.GetPath(1))
            return;
        owner.SetPath(flat.GetPath(1), true, -1);
        p = owner.GetPath(1);
    }
    path_transform(p, ScaleMatrix(centre, sx, sy));
    owner.UpdatePathBox(p);
}

namespace {

void ScaleTextXY(CCurve& c, TextFields f, const CPoint2D& centre, double sx, double sy)
{
    const double a = *f.angle;
    const double h = f.style->height;
    const double w = *f.width;
    const double o = f.style->obliqueAngle;
    CCurve::ScalePointXY(*f.insertPoint, centre, sx, sy);
    double h1 = h;
    double v = a + kPi / 2.0;
    CCurve::ScalePolarXY(h1, v, sx, sy);
    double w1 = w;
    double a1 = a;
    CCurve::ScalePolarXY(w1, a1, sx, sy);
    NormalizeAngleInRange(a1, -kPi, kPi);
    if (a1 < -kBaselineFlipLimit || a1 > kBaselineFlipLimit) {
        f.style->backwards = f.style->backwards ? 0 : 1;
        a1 += kPi;
        NormalizeAngleInRange(a1, -kPi, kPi);
    }
    *f.angle = a1;
    const double height = h1 * std::fabs(std::cos(v - (a1 + kPi / 2.0)));
    double s1 = a + kPi / 2.0 - o;
    CCurve::ScaleAngleXY(s1, sx, sy);
    double d = s1 - a1 - kPi / 2.0;
    NormalizeAngleInRange(d, -kPi, kPi);
    if (d < -kUpFlipLimit || d > kUpFlipLimit) {
        f.style->upsideDown = f.style->upsideDown ? 0 : 1;
        d -= kPi;
        NormalizeAngleInRange(d, -kPi, kPi);
    }
    f.style->obliqueAngle = static_cast<float>(-d);
    // The layout measures a text in proportion to its height, so the width the
    // new height gives is the old one scaled by the height ratio; the width
    // factor makes up the rest. Alignments that fit the text between two
    // points keep their width.
    const int32_t al = *f.alignment;
    if (al != 0 && al != 1 && al != 6 && w > kModelGeomTolerance && h > kModelGeomTolerance) {
        const double measured = w * height / h;
        if (measured > kModelGeomTolerance)
            f.style->widthFactor = static_cast<float>(f.style->widthFactor * (w1 / measured));
    }
    f.style->height = static_cast<float>(height);
    *f.width = w1;
    RebuildTextGeometry(c);
}
}  // namespace

void CCurve::ScalePointXY(CPoint2D& p, const CPoint2D& centre, double sx, double sy)
{
    p.x = centre.x + (p.x - centre.x) * sx;
    p.y = centre.y + (p.y - centre.y) * sy;
}

void CCurve::ScaleAngleXY(double& angle, double sx, double sy)
{
    angle = std::atan2(sy * std::sin(angle), sx * std::cos(angle));
}

void CCurve::ScalePolarXY(double& length, double& angle, double sx, double sy)
{
    const double x = length * std::cos(angle) * sx;
    const double y = length * std::sin(angle) * sy;
    length = std::hypot(x, y);
    angle = std::atan2(y, x);
}

void CCurve::ScalePathXY(const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* /*step*/,
                         int /*expectedCount*/, PathObj* p)
{
    if (!p)
        p = GetPath(0);
    if (!p)
        return;
    // The undo history records the entity here once it lands.
    if (IsUniform(sx, sy) || p->kind != PATH_POLYLINE || !HasArcSegments(p)) {
        path_transform(p, ScaleMatrix(centre, sx, sy));
        UpdatePathBox(p);
        return;
    }
    std::vector<CSegment> segs;
    if (!target || !GetSegments(segs, true, p) || segs.empty())
        return;
    const int first = AppendPolylinePieces(*this, segs, *target);
    for (int i = first; i < target->GetSize(); ++i)
        target->GetAt(i)->ScaleXY(centre, sx, sy, target, nullptr, 1);
    // With an undo step the collection erases it under the step's number once
    // the history lands; until then the erase mark alone.
    eraseMark = 1;
}

void CCurve::ScaleXY(const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                     int expectedCount)
{
    GetKindCollectionOps(kind).ScaleXY(*this, centre, sx, sy, target, step, expectedCount);
    InvalidateCache();
    SetGeometryChanged(true);
}

void CKindCollectionOps::ScaleXY(CCurve&, const CPoint2D&, double, double, CQVKCurves*, CUndoStep*, int) const {}

void ScaleXYTwoPointLine(CCurve& c, const CPoint2D& centre, double sx, double sy)
{
    CPoint2D s, e;
    if (c.GetEndPoint(0, s, c.GetPath(1)) && c.GetEndPoint(1, e, c.GetPath(1))) {
        CCurve::ScalePointXY(s, centre, sx, sy);
        CCurve::ScalePointXY(e, centre, sx, sy);
        RemakeTwoPoint(c, s, e);
    }
}

void ScaleXYSingleLineText(CCurve& c, const CPoint2D& centre, double sx, double sy)
{
    if (auto f = TextFieldsOf(c))
        ScaleTextXY(c, *f, centre, sx, sy);
}
