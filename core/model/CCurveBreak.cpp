// Breaking an entity between two picked points: the pieces that remain are
// added to a collection, the entity itself stays as it was.

#include "core/model/CCurve.h"
#include "core/model/CCurveTransformInternal.h"
#include "core/model/CQVKCurves.h"
#include "core/model/EntityGeometryOps.h"
#include "core/model/ModelTolerance.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"

#include <cmath>
#include <memory>

namespace {

bool ParamLess(const PathParam& a, const PathParam& b)
{
    return a.span != b.span ? a.span < b.span : a.t < b.t;
}

// The tolerance applies to the parameter t, not to a length, and only picks on the same span are
// compared.
bool ParamSame(const PathParam& a, const PathParam& b)
{
    return a.span == b.span && std::fabs(a.t - b.t) < kModelGeomTolerance;
}

// The part of the path between two parameters (null: its own end) as the
// main path of a copy of the entity; null when that part is too short.
std::unique_ptr<CCurve> PieceOf(CCurve& c, PathObj* drawable, const PathParam* from, const PathParam* to, int16_t kind)
{
    PathObj* part = nullptr;
    if (drawable->kind == PATH_POLYLINE) {
        // A polyline is cut in its body, so that its vertices end at the picks.
        part = path_clone(drawable);
        // The trim works on a clone, so the entity keeps its own path; a clone that could not be
        // trimmed is freed here, and the caller sees null.
        if (part && !path_poly_trim(part, from, to)) {
            path_free(part);
            part = nullptr;
        }
    } else {
        part = path_sub_path(drawable, from, to);
    }
    if (!part)
        return nullptr;
    auto piece = std::make_unique<CCurve>();
    piece->CopyStyle(c);
    piece->layer = c.layer;
    piece->SetPath(part, false, kind);
    return piece;
}

// Curved paths other than lines, arcs and polylines go over as polylines.
void FlattenToPolyline(CCurve& piece)
{
    PathObj* p = piece.GetPath(1);
    // Polyline and line paths stay as they are; any other kind is replaced by its flattened form
    // when the conversion gives one.
    if (!p || p->kind == PATH_POLYLINE || p->kind == PATH_LINE)
        return;
    if (PathObj* flat = PathToPolylinePath(p, ModelLengthTolerance()))
        piece.SetPath(flat, false, CurveKind::Polyline);
}

// Eccentric angle of a point of the ellipse, relative to its axis.
double EccentricAngle(const EllipseGeometry& g, double x, double y)
{
    const double dx = x - g.centre.x;
    const double dy = y - g.centre.y;
    const double c = std::cos(-g.rotation);
    const double s = std::sin(-g.rotation);
    const double lx = dx * c - dy * s;
    const double ly = dx * s + dy * c;
    // With lx = a cos t and ly = b sin t, the ratio a*ly to b*lx is the tangent of t. For a = 2, b
    // = 1 and the local point (1.414, 0.707) both arguments are 1.414, so t is 45 degrees, where
    // the plain polar angle would be about 27. The result lies between -pi and pi.
    return std::atan2(g.a * ly, g.b * lx);
}

}  // namespace

bool CCurve::CanBreak() const
{
    using namespace CurveKind;
    switch (kind) {
    case Line:
    case Arc:
    case Circle:
    case Polyline:
    case Spline:
    case Ellipse:
    case EllipticalArc:
    case SmartShape: return true;
    default: return false;
    }
}

bool CCurve::CanBreakAtPoint()
{
    using namespace CurveKind;
    switch (kind) {
    case Line:
    case Spline:
    case EllipticalArc:
    case SmartShape: return true;
    // One cut in a closed polyline would only open it and leave a single piece, so it needs two
    // points.
    case Polyline: return !IsClosed();
    default: return false;
    }
}

// Sorts the picks along the path, then builds what lies outside them by kind: paths are cut by
// PieceOf, while circles and ellipses are rebuilt as arcs from their geometry. Returns true only
// when at least one piece went into the target; this entity is not altered.
bool CCurve::BreakBetween(CQVKCurves& target, const CBreakPick& first, const CBreakPick& second)
{
    // Two picks at one place leave nothing to take out.
    if (ParamSame(first.param, second.param))
        return false;
    // From here p1 is the earlier pick, so the order in which the user picked does not change
    // which stretch is taken out.
    const PathParam p1 = ParamLess(first.param, second.param) ? first.param : second.param;
    const PathParam p2 = ParamLess(first.param, second.param) ? second.param : first.param;
    PathObj* drawable = GetPath(0);
    if (!drawable)
        return false;
    using namespace CurveKind;
    // The arcs built below start as fresh entities and get this entity's style only here. They are
    // locals, so the target must not keep the pointer it is given.
    const auto add = [&](CCurve& piece) {
        piece.CopyStyle(*this);
        target.InsertCurveCopy(&piece, nullptr, layer);
    };
    switch (kind) {
    case Line:
    case Arc:
    case Polyline:
    case Spline:
    case SmartShape: {
        // Splines and smart shapes do not keep their kind: their pieces become polylines, which is
        // why they are flattened below.
        const int16_t pieceKind = kind == Line || kind == Arc ? kind : Polyline;
        // The first piece runs from the path's start to p1, the second from p2 to its end. Either
        // is null when its pick leaves too little on that side.
        auto a = PieceOf(*this, drawable, nullptr, &p1, pieceKind);
        auto b = PieceOf(*this, drawable, &p2, nullptr, pieceKind);
        if (a && pieceKind == Polyline)
            FlattenToPolyline(*a);
        if (b && pieceKind == Polyline)
            FlattenToPolyline(*b);
        // On a closed path of four spans with picks at the middle of spans 0 and 2, b holds the
        // rest of span 2 and span 3, and a holds the first half of span 0. Appending a after b
        // gives one run through the closing point. If only one of them exists there is nothing to
        // join, and it is added alone below.
        if (pieceKind == Polyline && IsClosed() && a && b) {
            // The stretch over the closing point is one piece.
            PathObj* joined = b->TakePath();
            AppendPathToPath(a->GetPath(1), joined);
            b->SetPath(joined, false, Polyline);
            b->UpdatePathBox();
            add(*b);
            return true;
        }
        if (a)
            add(*a);
        if (b)
            add(*b);
        return a || b;
    }
    case Circle: {
        auto g = CircleOf(*this);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!g || !GetPointAtParam(p1, x1, y1) || !GetPointAtParam(p2, x2, y2))
            return false;
        CCurve arc;
        // Starts at the later pick and ends at the earlier one; with the direction fixed, swapping
        // them would keep the stretch that is to be removed.
        if (!arc.MakeArcStartCenterEndDirected(CPoint2D(x2, y2), g->centre, CPoint2D(x1, y1), 1))
            return false;
        add(arc);
        return true;
    }
    case Ellipse: {
        auto g = EllipseOfCurve(*this);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!g || !GetPointAtParam(p1, x1, y1) || !GetPointAtParam(p2, x2, y2))
            return false;
        CCurve arc;
        // Runs from the later pick to the earlier, as for the circle, but the ends are given as
        // eccentric angles rather than points.
        arc.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, EccentricAngle(*g, x2, y2),
                              EccentricAngle(*g, x1, y1), true, true);
        add(arc);
        return true;
    }
    case EllipticalArc: {
        auto g = EllipseOfCurve(*this);
        const CEllipticalArcData* d = GetEllipticalArcData();
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!g || !d || !GetPointAtParam(p1, x1, y1) || !GetPointAtParam(p2, x2, y2))
            return false;
        double t1 = EccentricAngle(*g, x1, y1);
        double t2 = EccentricAngle(*g, x2, y2);
        // The angles come from atan2, while the arc may run beyond pi. On an arc from 5.5 to 7
        // radians, a pick at 6 comes back as about -0.28; counted from the arc's start it is 6
        // again, so the differences below can be compared with the tolerance.
        NormalizeAngleFrom(t1, d->startAngle);
        NormalizeAngleFrom(t2, d->startAngle);
        bool any = false;
        // A pick on the arc's start leaves no first piece, and one on its end no second, so no
        // arcs of zero sweep are added.
        if (t1 - d->startAngle > kModelGeomTolerance) {
            CCurve a;
            a.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, d->startAngle, t1, true, true);
            add(a);
            any = true;
        }
        if (d->endAngle - t2 > kModelGeomTolerance) {
            CCurve b;
            b.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, t2, d->endAngle, true, true);
            add(b);
            any = true;
        }
        // False when the picks were the two ends of the arc, since nothing would remain.
        return any;
    }
    default: return false;
    }
}
