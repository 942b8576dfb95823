// The closed contour around a picked point: the scratch collection is
// normalised to lines and polylines, loose ends lengthened, pieces cut where
// they meet and dangling pieces pruned; then the contour is followed from
// the piece nearest the point, always taking the sharpest turn.

#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/collection/ContourPieces.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/collection/EntitySplit.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/geometry/PointDistance.h"
#include "platform/base/Cancellation.h"
#include "core/model/collection/CollectionKindAnswers.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// The intersection work runs at this path tolerance near the origin.
constexpr double kTraceTolerance = 1e-12;
// Ends lying on another entity within this are not loose.
constexpr double kOnCurveTolerance = 1e-7;
constexpr double kMarginFactor = 0.1;
// A turn must be at least this large to count (no going straight back).
constexpr double kMinTurn = 0.001;
constexpr double kPi = std::numbers::pi;

bool EscapePressed(int32_t& cancelled)
{
    if (EscapeToken().IsCancelled())
        cancelled = 1;
    return cancelled != 0;
}

double Manhattan(const CPoint2D& a, const CPoint2D& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

void ReverseCurve(CCurve& c)
{
    if (c.GetKind() == CurveKind::Line || c.GetKind() == CurveKind::Polyline)
        Reverse(c);
}

double Wrap(double a, double lo)
{
    while (a < lo)
        a += 2 * kPi;
    while (a >= lo + 2 * kPi)
        a -= 2 * kPi;
    return a;
}

// The angle from the line of sight (point to the piece's nearest point) to
// the piece's course there: positive when the piece runs anticlockwise about
// the point. A nearest point beyond the piece's ends is its nearer end.
std::optional<double> TurnSeenFrom(CCurve& c, double x, double y)
{
    PathParam q{};
    PathPoint foot{};
    PathPoint at{};
    PathPoint tangent{};
    double course = 0.0;
    if (path_project_point(c.GetPath(), {x, y}, &q, &foot) && path_eval_tangent(c.GetPath(), q, &at, &tangent)) {
        course = std::atan2(tangent.y, tangent.x);
    } else {
        CPoint2D s, e;
        if (!c.GetEndPoint(0, s) || !c.GetEndPoint(1, e))
            return std::nullopt;
        const bool atStart = PointDistance(s, CPoint2D(x, y)) <= PointDistance(e, CPoint2D(x, y));
        if (!c.GetEndAngle(atStart ? 0 : 1, course))
            return std::nullopt;
        foot = atStart ? PathPoint{s.x, s.y} : PathPoint{e.x, e.y};
    }
    return Wrap(course - std::atan2(foot.y - y, foot.x - x), -kPi);
}

// The path tolerance for the run, given back on every return.
class TraceToleranceScope {
public:
    TraceToleranceScope() : m_saved(path_tol_get()) { path_tol_set(kTraceTolerance); }
    ~TraceToleranceScope() { path_tol_set(m_saved); }
    TraceToleranceScope(const TraceToleranceScope&) = delete;
    TraceToleranceScope& operator=(const TraceToleranceScope&) = delete;

private:
    double m_saved;
};

enum class TraceMode { Full, Quick, Exploded };

// Pieces filed under the grid cells of their end points; cells are at least
// the join tolerance wide, so a piece whose end lies within it of a point
// is filed in one of the nine cells around that point. The walk reverses
// only pieces it has taken, which it never looks up again.
class EndCellIndex {
public:
    EndCellIndex(const std::vector<CCurve*>& pieces, double tol) : m_cell(std::max(tol, kOnCurveTolerance) * 2.0)
    {
        for (CCurve* c : pieces) {
            CPoint2D s, e;
            if (c->IsErased() || !c->GetEndPoint(0, s) || !c->GetEndPoint(1, e))
                continue;
            m_cells[Key(Cell(s.x), Cell(s.y))].push_back(c);
            if (Key(Cell(s.x), Cell(s.y)) != Key(Cell(e.x), Cell(e.y)))
                m_cells[Key(Cell(e.x), Cell(e.y))].push_back(c);
        }
    }
    std::vector<CCurve*> Near(const CPoint2D& p) const
    {
        std::vector<CCurve*> out;
        const int64_t cx = Cell(p.x), cy = Cell(p.y);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                if (auto it = m_cells.find(Key(cx + dx, cy + dy)); it != m_cells.end())
                    for (CCurve* c : it->second)
                        if (std::find(out.begin(), out.end(), c) == out.end())
                            out.push_back(c);
        return out;
    }

private:
    int64_t Cell(double v) const { return static_cast<int64_t>(std::floor(v / m_cell)); }
    static uint64_t Key(int64_t x, int64_t y)
    {
        return (static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL) ^ static_cast<uint64_t>(y);
    }

    double m_cell;
    std::unordered_map<uint64_t, std::vector<CCurve*>> m_cells;
};

}  // namespace

bool CKindCollectionOps::PrepareForContour(CCurve&) const
{
    return false;
}

// Curved kinds become the polyline of their region outline, keeping id and style.
bool ReplaceByRegionPolyline(CCurve& c)
{
    CCurve poly(c.id);
    if (!RegionPolylineFromCurve(c, poly, false, false))
        return false;
    const int32_t id = c.id;
    CCurve style(-1);
    style.CopyStyle(c);
    c.Copy(poly);
    c.CopyStyle(style);
    c.id = id;
    return true;
}

void CQVKCurves::PrepareForContour()
{
    for (int i = GetSize() - 1; i >= 0; --i)
        if (!GetKindCollectionOps(GetAt(i)->GetKind()).PrepareForContour(*GetAt(i)))
            RemoveCurveAt(i);
}

void CQVKCurves::ExtendLooseEnds(double extension)
{
    if (extension < kOnCurveTolerance)
        return;
    for (CCurve* c : m_curves) {
        if (EscapePressed(cancelled))
            return;
        CPoint2D s, e;
        if (c->IsClosed() || !c->GetEndPoint(0, s) || !c->GetEndPoint(1, e))
            continue;
        const auto loose = [&](const CPoint2D& p) {
            for (CCurve* o : m_curves) {
                if (o == c)
                    continue;
                CRect2D b = o->GetExtents();
                b.Inflate(kOnCurveTolerance, kOnCurveTolerance);
                if (b.ContainsPoint(p.x, p.y) && o->IsPointOnCurve(p.x, p.y, kOnCurveTolerance))
                    return false;
            }
            return true;
        };
        const bool looseStart = loose(s);
        const bool looseEnd = loose(e);
        if (looseStart)
            c->Lengthen(extension, false);
        if (looseEnd)
            c->Lengthen(extension, true);
    }
}

void CQVKCurves::SplitAtIntersections()
{
    CQVKCurves source;
    source.CopyAllFrom(*this);
    const int n = source.GetSize();
    // Built aside and taken only when complete.
    std::unique_ptr<CQVKCurves> built = CreateSharingTables(this);
    std::vector<std::vector<PathParam>> lists(static_cast<std::size_t>(n));
    const double tol = ModelLengthTolerance();
    // A position of an end on another entity, unless it is a vertex.
    const auto addEndOn = [&](CCurve& onto, std::vector<PathParam>& list, const CPoint2D& p) {
        if (!onto.IsPointOnCurve(p.x, p.y, tol))
            return;
        PathParam q{};
        PathPoint foot{};
        if (!path_project_point(onto.GetPath(), {p.x, p.y}, &q, &foot))
            return;
        const double above = q.t - std::floor(q.t);
        if (above > kOnCurveTolerance && q.t > onto.GetPath()->start.t && q.t < onto.GetPath()->end.t)
            list.push_back(q);
    };
    for (int i = 0; i < n; ++i) {
        if (EscapePressed(cancelled))
            return;
        CCurve* a = source.GetAt(i);
        if (!a->GetPath())
            continue;
        std::vector<PathParam>& la = lists[static_cast<std::size_t>(i)];
        const double ma = kMarginFactor * a->GetRelativeTolerance();
        for (int j = i + 1; j < n; ++j) {
            CCurve* b = source.GetAt(j);
            if (!b->GetPath() || !a->GetExtents().Overlaps(b->GetExtents()))
                continue;
            std::vector<PathParam>& lb = lists[static_cast<std::size_t>(j)];
            IntersectPathsWithMargins(a->GetPath(), b->GetPath(), la, lb, ma, kMarginFactor * b->GetRelativeTolerance(),
                                      true, true, true);
            CPoint2D s, e;
            if (a->GetEndPoint(0, s) && a->GetEndPoint(1, e)) {
                addEndOn(*b, lb, s);
                addEndOn(*b, lb, e);
            }
            if (b->GetEndPoint(0, s) && b->GetEndPoint(1, e)) {
                addEndOn(*a, la, s);
                addEndOn(*a, la, e);
            }
        }
        std::sort(la.begin(), la.end(), [](const PathParam& x, const PathParam& y) { return x.t < y.t; });
        std::vector<PathParam> cuts;
        for (const PathParam& q : la)
            if (cuts.empty() || std::fabs(q.t - cuts.back().t) > kOnCurveTolerance)
                cuts.push_back(q);
        if (cuts.empty() || !SplitAtPositions(*a, *built, cuts, false))
            built->InsertCurveCopy(a, nullptr, CQVKCurves::kCurrentLayer);
    }
    AdoptEntitiesOf(*built);
    // Arcs cut from circles come back as arcs; the trace follows polylines.
    for (CCurve* c : m_curves)
        if (c->GetKind() == CurveKind::Arc)
            MakePolylinePiece(*c);
}

void CQVKCurves::PruneDanglingPieces()
{
    const double tol = ModelLengthTolerance();
    bool removed = true;
    while (removed && !cancelled) {
        removed = false;
        std::vector<int> drop;
        for (int i = 0; i < GetSize(); ++i) {
            if (EscapePressed(cancelled))
                return;
            CCurve* e = GetAt(i);
            CPoint2D s, en;
            PathObj* pe = e->GetPath();
            if (!pe || e->IsClosed() || !e->GetEndPoint(0, s) || !e->GetEndPoint(1, en))
                continue;
            CRect2D box = e->GetExtents();
            box.Inflate(10 * tol, 10 * tol);
            const double me = kMarginFactor * e->GetRelativeTolerance();
            bool startOk = false, endOk = false, crossing = false;
            for (int j = 0; j < GetSize() && !crossing && !(startOk && endOk); ++j) {
                CCurve* f = GetAt(j);
                PathObj* pf = f->GetPath();
                if (j == i || !pf || !box.Overlaps(f->GetExtents()))
                    continue;
                CPoint2D fs, fe;
                if (f->GetEndPoint(0, fs) && f->GetEndPoint(1, fe)) {
                    startOk = startOk || Manhattan(s, fs) < tol || Manhattan(s, fe) < tol;
                    endOk = endOk || Manhattan(en, fs) < tol || Manhattan(en, fe) < tol;
                }
                if (startOk && endOk)
                    break;
                const double mf = kMarginFactor * f->GetRelativeTolerance();
                PathHitListPtr hits = path_hit_list_new();
                if (!hits || path_intersect(pe, pf, hits.get()) <= 0)
                    continue;
                for (PathNode* n = path_list_first(hits.get()); n; n = path_node_next(n)) {
                    const auto* h = path_node_data_as<PathHit>(n);
                    if (!h || h->p2.t < pf->start.t - mf || h->p2.t > pf->end.t + mf)
                        continue;
                    if (std::fabs(h->p1.t - pe->start.t) < me)
                        startOk = true;
                    else if (std::fabs(h->p1.t - pe->end.t) < me)
                        endOk = true;
                    else if (h->p1.t > pe->start.t + me && h->p1.t < pe->end.t - me)
                        crossing = true;
                }
            }
            if (!(startOk && endOk) && !crossing)
                drop.push_back(i);
        }
        for (auto it = drop.rbegin(); it != drop.rend(); ++it)
            RemoveCurveAt(*it);
        removed = !drop.empty();
    }
}

bool CQVKCurves::TraceAroundPoint(double x, double y, CCurve& result)
{
    const double tol = ModelLengthTolerance();
    double best = std::numeric_limits<double>::max();
    for (CCurve* c : m_curves)
        if (!c->IsErased() && c->GetPath())
            best = std::min(best, c->DistanceToPath(x, y));
    // Several pieces may be nearest (a vertex shared by two pieces, or points
    // at the same distance all round): the one whose course runs most nearly
    // across the line of sight from the point leads around it; among equals
    // the first in the collection, so that the choice never depends on the
    // rounding of the distances.
    CCurve* nearest = nullptr;
    double turn = 0.0;
    double across = -1.0;
    for (CCurve* c : m_curves) {
        if (c->IsErased() || !c->GetPath() || c->DistanceToPath(x, y) > best + tol)
            continue;
        const std::optional<double> t = TurnSeenFrom(*c, x, y);
        if (!t)
            continue;
        const double a = std::fabs(std::sin(*t));
        if (a > across + kMinTurn) {
            across = a;
            turn = *t;
            nearest = c;
        }
    }
    if (!nearest || across <= 0.0)
        return false;
    if (!(turn > 0.0))
        ReverseCurve(*nearest);
    const auto append = [&](CCurve& piece) {
        // A line adds its end vertex in place: rebuilding the whole course
        // for every piece made long outlines quadratic.
        CPoint2D end;
        if (piece.GetKind() == CurveKind::Line && result.GetKind() == CurveKind::Polyline && piece.GetEndPoint(1, end))
            result.AddPoint(end.x, end.y);
        else
            AppendCurvePath(result, piece);
        piece.eraseMark = 1;
    };
    CPoint2D start;
    if (!nearest->GetEndPoint(0, start))
        return false;
    result.Clear(false, false);
    result.BeginPolyline(start.x, start.y);
    append(*nearest);
    // The pieces by the cells of their end points: a step looks only at the
    // pieces that end near the contour's end, not at every piece.
    const EndCellIndex ends(m_curves, tol);
    const auto clearMarks = [&] {
        for (CCurve* c : m_curves)
            c->eraseMark = 0;
    };
    for (;;) {
        CPoint2D s, e;
        if (!result.GetEndPoint(0, s) || !result.GetEndPoint(1, e))
            return false;
        if (Manhattan(s, e) <= tol)
            return true;
        // Escape while following: the open contour is no success.
        if (EscapePressed(cancelled))
            return false;
        double endAngle = 0.0;
        result.GetEndAngle(1, endAngle);
        const double back = endAngle + kPi;
        CCurve* chosen = nullptr;
        bool reverse = false;
        double smallest = std::numeric_limits<double>::max();
        for (CCurve* c : ends.Near(e)) {
            CPoint2D cs, ce;
            if (c->IsErased() || !c->GetEndPoint(0, cs) || !c->GetEndPoint(1, ce))
                continue;
            const auto consider = [&](double direction, bool rev) {
                const double a = Wrap(back - direction, 0.0);
                if (a > kMinTurn && a < smallest) {
                    smallest = a;
                    chosen = c;
                    reverse = rev;
                }
            };
            double angle = 0.0;
            if (Manhattan(cs, e) < tol && c->GetEndAngle(0, angle))
                consider(angle, false);
            if (Manhattan(ce, e) < tol && c->GetEndAngle(1, angle))
                consider(angle + kPi, true);
        }
        if (!chosen) {
            clearMarks();
            return false;
        }
        if (reverse)
            ReverseCurve(*chosen);
        append(*chosen);
    }
}

namespace {

bool RunTrace(CQVKCurves& c, double x, double y, CCurve& result, double extension, TraceMode mode)
{
    c.cancelled = 0;
    if (mode == TraceMode::Exploded) {
        for (int i = c.GetSize() - 1; i >= 0; --i) {
            CQVKCurves pieces;
            if (CanExplode(*c.GetAt(i)) && Explode(*c.GetAt(i), &pieces, nullptr, 1) == 1) {
                c.RemoveCurveAt(i);
                c.AppendCurves(pieces, false, nullptr, false);
            }
        }
    }
    c.PrepareForContour();
    if (mode == TraceMode::Quick) {
        CCurve* smallest = nullptr;
        double area = 0.0;
        for (int i = 0; i < c.GetSize(); ++i) {
            CCurve* e = c.GetAt(i);
            if (!e->IsClosed() || !ContainsPoint(*e, CPoint2D(x, y)))
                continue;
            const double a = CCurve::GetPathArea(e->GetPath(1), true);
            if (!smallest || a < area) {
                smallest = e;
                area = a;
            }
        }
        if (smallest && area > 0.0) {
            const int32_t id = result.id;
            result.Copy(*smallest);
            result.id = id;
            return true;
        }
    }
    TraceToleranceScope tolerance;
    if (EscapePressed(c.cancelled))
        return false;
    c.RecalcExtents(false);
    const CRect2D box = c.GetExtents(false);
    c.MoveAll(-box.left, -box.bottom);
    if (mode != TraceMode::Quick) {
        if (!c.cancelled)
            c.ExtendLooseEnds(extension);
        if (!c.cancelled)
            c.SplitAtIntersections();
        if (!c.cancelled)
            c.PruneDanglingPieces();
    }
    if (c.cancelled)
        return false;
    const bool ok = c.TraceAroundPoint(x - box.left, y - box.bottom, result);
    if (ok)
        result.MoveCurve(box.left, box.bottom);
    return ok && !c.cancelled;
}

}  // namespace

bool CQVKCurves::TraceContour(double x, double y, CCurve& result, double extension)
{
    return RunTrace(*this, x, y, result, extension, TraceMode::Full);
}

bool CQVKCurves::TraceContourQuick(double x, double y, CCurve& result)
{
    return RunTrace(*this, x, y, result, 0.0, TraceMode::Quick);
}

bool CQVKCurves::TraceContourExploded(double x, double y, CCurve& result, double extension)
{
    return RunTrace(*this, x, y, result, extension, TraceMode::Exploded);
}
