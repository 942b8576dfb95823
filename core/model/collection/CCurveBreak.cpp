// Breaking an entity between two picked points: the pieces that remain are
// added to a collection, the entity itself stays as it was.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/collection/CollectionKindAnswers.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"

#include <cmath>
#include <memory>

namespace {

bool ParamLess(const PathParam& a, const PathParam& b)
{
    return a.span != b.span ? a.span < b.span : a.t < b.t;
}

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
    if (!p || p->kind == PATH_POLYLINE || p->kind == PATH_LINE)
        return;
    if (PathObj* flat = PathToPolylinePath(p, ModelLengthTolerance()))
        piece.SetPath(flat, false, CurveKind::Polyline);
}

}  // namespace

// Eccentric angle of a point of the ellipse, relative to its axis.
double EccentricAngle(const EllipseGeometry& g, double x, double y)
{
    const double dx = x - g.centre.x;
    const double dy = y - g.centre.y;
    const double c = std::cos(-g.rotation);
    const double s = std::sin(-g.rotation);
    const double lx = dx * c - dy * s;
    const double ly = dx * s + dy * c;
    return std::atan2(g.a * ly, g.b * lx);
}

bool CCurve::CanBreak() const
{
    return GetKindCollectionOps(kind).Facts().breakable;
}

bool CKindCollectionOps::CanBreakAtPoint(CCurve&) const
{
    return false;
}

bool CCurve::CanBreakAtPoint()
{
    return GetKindCollectionOps(kind).CanBreakAtPoint(*this);
}

// A piece left by a break takes the entity's style and layer.
void AddBreakPiece(CCurve& c, CQVKCurves& target, CCurve& piece)
{
    piece.CopyStyle(c);
    target.InsertCurveCopy(&piece, nullptr, c.layer);
}

// Lines and arcs keep their kind; the pieces of the other kinds that break
// along their drawn path are polylines.
bool BreakDrawnPath(CCurve& c, CQVKCurves& target, PathObj* drawable, const PathParam& p1, const PathParam& p2)
{
    using namespace CurveKind;
    const int16_t pieceKind = c.kind == Line || c.kind == Arc ? c.kind : Polyline;
    auto a = PieceOf(c, drawable, nullptr, &p1, pieceKind);
    auto b = PieceOf(c, drawable, &p2, nullptr, pieceKind);
    if (a && pieceKind == Polyline)
        FlattenToPolyline(*a);
    if (b && pieceKind == Polyline)
        FlattenToPolyline(*b);
    if (pieceKind == Polyline && c.IsClosed() && a && b) {
        // The stretch over the closing point is one piece.
        PathObj* joined = b->TakePath();
        CCurve::AppendPathToPath(a->GetPath(1), joined);
        b->SetPath(joined, false, Polyline);
        b->UpdatePathBox();
        AddBreakPiece(c, target, *b);
        return true;
    }
    if (a)
        AddBreakPiece(c, target, *a);
    if (b)
        AddBreakPiece(c, target, *b);
    return a || b;
}

bool CKindCollectionOps::BreakBetween(CCurve&, CQVKCurves&, PathObj*, const PathParam&, const PathParam&) const
{
    return false;
}

bool CCurve::BreakBetween(CQVKCurves& target, const CBreakPick& first, const CBreakPick& second)
{
    // Two picks at one place leave nothing to take out.
    if (ParamSame(first.param, second.param))
        return false;
    const PathParam p1 = ParamLess(first.param, second.param) ? first.param : second.param;
    const PathParam p2 = ParamLess(first.param, second.param) ? second.param : first.param;
    PathObj* drawable = GetPath(0);
    if (!drawable)
        return false;
    return GetKindCollectionOps(kind).BreakBetween(*this, target, drawable, p1, p2);
}
