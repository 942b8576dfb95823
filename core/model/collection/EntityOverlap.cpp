// Overlap, duplicate and spike tests of part preparation.

#include "core/model/collection/EntityOverlap.h"

#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/collection/EntitySplit.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {
// Ends this close (beyond the tolerance's 1 %) are a meeting, not an overlap.
constexpr double kMeetingFactor = 1.01;
// Lengths and areas of duplicates may differ by this many tolerances.
constexpr double kDuplicateMeasureFactor = 5.0;
// Self-crossings this close (in path parameter) to the ends are the closing.
constexpr double kSpikeEndMargin = 0.001;
// The two passes of one crossing lie this close (|dx| + |dy|).
constexpr double kSpikePointMatch = 0.001;
// Markers: the outer circle's radius as a share of the entity's size, the
// inner one's as a share of the outer.
constexpr double kMarkerShare = 0.01;
constexpr double kInnerMarkerShare = 0.2;
constexpr int kMarkerColour = 1;
constexpr int32_t kHighlightPenWidth = 3;

std::optional<CPoint2D> EndOf(CCurve& c, int which)
{
    CPoint2D p;
    if (!c.GetEndPoint(which, p))
        return std::nullopt;
    return p;
}

// The place of (x, y) on the entity's path, vertex-snapped as the trims take it.
std::optional<PathParam> PositionOn(CCurve& c, const CPoint2D& p)
{
    const auto pr = ProjectPointNearVertex(c, p.x, p.y, nullptr, kVertexSnapTolerance);
    if (!pr)
        return std::nullopt;
    return PathParam{pr->param, pr->segment};
}

// Keeps the part of c from the point to its end (fromPoint) or from its start
// to the point; false (c unchanged) when it cannot be cut there.
bool KeepPart(CCurve& c, const CPoint2D& at, bool fromPoint)
{
    PathObj* p = c.GetPath(1);
    if (!p)
        return false;
    if (p->kind == PATH_LINE) {
        const auto s = EndOf(c, 0);
        const auto e = EndOf(c, 1);
        if (!s || !e)
            return false;
        c.MakeLinePath(fromPoint ? at : *s, fromPoint ? *e : at);
        return true;
    }
    const auto pos = PositionOn(c, at);
    if (!pos || p->kind != PATH_POLYLINE)
        return false;
    PathObj* piece = fromPoint ? SubPathFrom(p, *pos) : SubPathTo(p, *pos);
    if (!piece)
        return false;
    const int16_t kind = c.GetKind();
    c.FreePaths();
    c.SetPath(piece, false, kind);
    c.SetGeometryChanged(true);
    return true;
}

// A copy of c lengthened by d at its open ends: straight pieces along the end
// directions. Closed entities and kinds without a line or polyline path are
// copied as they are.
void LengthenedCopy(CCurve& c, double d, CCurve& out)
{
    out.Copy(c);
    PathObj* p = c.GetPath();
    if (!p || c.IsClosed())
        return;
    if (p->kind == PATH_LINE) {
        CCurve asPolyline(-1);
        const auto s = EndOf(c, 0);
        const auto e = EndOf(c, 1);
        if (!s || !e)
            return;
        asPolyline.MakeTwoPointPolyline(*s, *e);
        MakeExtendedPolyline(out, asPolyline, d);
        return;
    }
    if (p->kind == PATH_POLYLINE) {
        CCurve extended(-1);
        if (MakeExtendedPolyline(extended, c, d))
            out.SetPath(extended.TakePath(), false, CurveKind::Polyline);
    }
}

// Drops a zero-length segment k of the entity's polyline path: vertex k + 1
// goes and vertex k takes over the bulge of the segment that started there.
void DropZeroSegment(CCurve& e, int k)
{
    PathObj* p = e.GetPath(1);
    const int n = path_vertex_count(p);
    if (!p || k < 0 || k + 1 >= n)
        return;
    std::vector<PathVertex> v;
    PathPoint first{};
    path_first_point(p, &first);
    v.push_back({first.x, first.y, 0.0});
    for (int i = 0; i + 1 < n; ++i) {
        PathSegment seg{};
        if (!poly_body_segment(path_poly_body_of(p), i, &seg))
            return;
        v.back().bulge = seg.bulge;
        v.push_back({seg.p1.x, seg.p1.y, 0.0});
    }
    v[static_cast<std::size_t>(k)].bulge = v[static_cast<std::size_t>(k + 1)].bulge;
    v.erase(v.begin() + k + 1);
    std::vector<PathPoint> points;
    for (const PathVertex& x : v)
        points.push_back({x.x, x.y});
    PathObj* rebuilt = path_poly_from_points(points.data(), static_cast<int32_t>(points.size()));
    if (!rebuilt)
        return;
    PathPolyBody* body = path_poly_body_of(rebuilt);
    for (std::size_t i = 0; i < v.size() && static_cast<int32_t>(i) < body->count; ++i)
        body->vertices[i].bulge = v[i].bulge;
    path_update_box(rebuilt);
    const int16_t kind = e.GetKind();
    e.SetPath(rebuilt, false, kind);
}

// Moves vertex i onto the point and drops the zero-length segment that the
// move leaves beside it, so that no empty piece is taken for a crossing.
void MoveVertexOntoCrossing(CCurve& e, int i, const CPoint2D& at)
{
    PathObj* p = e.GetPath(1);
    if (!MovePolylineVertex(p, i, at.x, at.y))
        return;
    const auto vertexAt = [&](int k) -> std::optional<CPoint2D> {
        PathPoint q{};
        if (k < 0 || k >= path_vertex_count(p) || !path_point_at_param(p, {static_cast<double>(k), k}, &q))
            return std::nullopt;
        return CPoint2D(q.x, q.y);
    };
    const auto before = vertexAt(i - 1);
    const auto after = vertexAt(i + 1);
    if (before && PointDistance(*before, at) <= kModelGeomTolerance)
        DropZeroSegment(e, i - 1);
    else if (after && PointDistance(*after, at) <= kModelGeomTolerance)
        DropZeroSegment(e, i);
    e.SetGeometryChanged(true);
    e.InvalidateCache();
}

bool Within(double a, double b, double tol)
{
    return std::fabs(a - b) <= tol;
}
}  // namespace

bool IsCoveredBy(CCurve& s, CCurve& r, double tol, CoverDirection direction)
{
    const auto start = EndOf(s, 0);
    const auto end = EndOf(s, 1);
    if (!start || !end)
        return false;
    if (DistanceToCurve(r, start->x, start->y) > tol || DistanceToCurve(r, end->x, end->y) > tol)
        return false;
    // A line is judged as the stretch of it that s spans, on a copy: what lies
    // beyond s's ends stays with the line.
    CCurve stretch(-1);
    CCurve* along = &r;
    if (r.GetKind() == CurveKind::Line) {
        stretch.MakeTwoPointPolyline(*start, *end);
        along = &stretch;
    }
    if (!PointAtDistance(*along, GetMeasure(*along) / 2.0))
        return false;
    if (direction == CoverDirection::Any)
        return true;
    const auto from = ProjectPointNearVertex(*along, start->x, start->y, nullptr, kVertexSnapTolerance);
    const auto to = ProjectPointNearVertex(*along, end->x, end->y, nullptr, kVertexSnapTolerance);
    if (!from || !to)
        return false;
    const bool sameWay = to->param > from->param;
    return direction == CoverDirection::Same ? sameWay : !sameWay;
}

bool TrimOverlap(CCurve& s, CCurve& r, double tol)
{
    const double g = kMeetingFactor * tol + kModelGeomTolerance;
    const auto sStart = EndOf(s, 0);
    const auto sEnd = EndOf(s, 1);
    const auto rStart = EndOf(r, 0);
    const auto rEnd = EndOf(r, 1);
    if (!sStart || !sEnd || !rStart || !rEnd)
        return false;
    struct Pairing {
        CPoint2D a;  // an end of s
        CPoint2D b;  // an end of r
        CPoint2D cut;
        bool sKeepsFromCut;
        bool rKeepsFromCut;
    };
    const Pairing pairings[] = {
        {*sStart, *rStart, *rStart, true, true},
        {*sEnd, *rStart, *sEnd, false, true},
        {*sStart, *rEnd, *rEnd, true, false},
        {*sEnd, *rEnd, *rEnd, false, false},
    };
    for (const Pairing& p : pairings) {
        if (!(PointDistance(p.a, p.b) > g) || !(DistanceToCurve(s, p.b.x, p.b.y) < tol) ||
            !(DistanceToCurve(r, p.a.x, p.a.y) < tol))
            continue;
        // Both cuts on copies first, so that a failure leaves both entities whole.
        CCurve newS(-1);
        CCurve newR(-1);
        newS.Copy(s);
        newR.Copy(r);
        if (!KeepPart(newS, p.cut, p.sKeepsFromCut) || !KeepPart(newR, p.cut, p.rKeepsFromCut))
            return false;
        for (auto [target, cut] : {std::pair{&s, &newS}, std::pair{&r, &newR}}) {
            target->SetPath(cut->TakePath(), false, -1);
            target->SetGeometryChanged(true);
        }
        return true;
    }
    return false;
}

bool ConnectsToGroup(CCurve& e, const std::vector<CCurve*>& group, double tol)
{
    const auto eStart = EndOf(e, 0);
    const auto eEnd = EndOf(e, 1);
    CRect2D grown = e.GetExtents();
    const double margin = 2.0 * tol + kModelGeomTolerance;
    grown.Inflate(margin, margin);
    for (CCurve* m : group) {
        if (!m || !grown.Overlaps(m->GetExtents()))
            continue;
        const auto mStart = EndOf(*m, 0);
        const auto mEnd = EndOf(*m, 1);
        if (eStart && eEnd && mStart && mEnd &&
            (PointDistance(*eStart, *mEnd) <= tol || PointDistance(*eEnd, *mStart) <= tol ||
             PointDistance(*eStart, *mStart) <= tol || PointDistance(*eEnd, *mEnd) <= tol))
            return true;
        CCurve longE(-1);
        CCurve longM(-1);
        LengthenedCopy(e, tol, longE);
        LengthenedCopy(*m, tol, longM);
        CPointList hits;
        GetIntersections(longE, longM, hits, IntersectMode::Plain);
        if (!hits.IsEmpty())
            return true;
    }
    return false;
}

bool IsDuplicateOf(CCurve& a, CCurve& b, double tol)
{
    const CRect2D ra = a.GetExtents();
    const CRect2D rb = b.GetExtents();
    if (!Within(ra.left, rb.left, tol) || !Within(ra.top, rb.top, tol) || !Within(ra.right, rb.right, tol) ||
        !Within(ra.bottom, rb.bottom, tol))
        return false;
    CPoint2D ca;
    CPoint2D cb;
    if (GetCentroid(a, ca) && GetCentroid(b, cb) && PointDistance(ca, cb) > tol)
        return false;
    if (!Within(GetMeasure(a), GetMeasure(b), kDuplicateMeasureFactor * tol) ||
        !Within(GetArea(a), GetArea(b), kDuplicateMeasureFactor * tol))
        return false;
    const auto verticesOn = [tol](CCurve& from, CCurve& on) {
        CPointList v;
        from.GetVertices(v);
        for (const auto& p : v)
            if (DistanceToCurve(on, p->x, p->y) > tol)
                return false;
        return true;
    };
    return verticesOn(a, b) && verticesOn(b, a);
}

bool RemoveSpikes(CCurve& e)
{
    std::vector<SelfCrossing> list = FindCurveSelfIntersections(e, kSpikeEndMargin);
    int spikes = 0;
    int repairs = 0;
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        const auto a = EvalPointAtParam(e, list[i].param);
        const auto b = EvalPointAtParam(e, list[i + 1].param);
        if (!a || !b || std::fabs(a->x - b->x) + std::fabs(a->y - b->y) >= kSpikePointMatch)
            continue;
        ++spikes;
        if (std::abs(list[i].segment - list[i + 1].segment) != 1)
            continue;
        // The vertex the two neighbouring segments share goes to the crossing,
        // which cuts off the part that ran out and back.
        MoveVertexOntoCrossing(e, std::max(list[i].segment, list[i + 1].segment), *a);
        list = FindCurveSelfIntersections(e, kSpikeEndMargin);
        if (list.empty())
            ++repairs;
    }
    return repairs == spikes;
}

void MarkSelfIntersections(CCurve& e, CQVKCurves& target)
{
    const std::vector<SelfCrossing> list = FindCurveSelfIntersections(e, kSpikeEndMargin);
    const CRect2D box = e.GetExtents();
    const double d = kMarkerShare * std::max(box.Width(), box.Height());
    for (const SelfCrossing& pass : list) {
        const auto p = EvalPointAtParam(e, pass.param);
        if (!p)
            continue;
        for (const double r : {d, kInnerMarkerShare * d}) {
            CCurve* marker = target.AddNewCurve(nullptr);
            marker->MakeCircle(p->x, p->y, r);
            marker->SetColor(kMarkerColour);
            marker->CutAttributes().penWidth = kHighlightPenWidth;
        }
    }
}

bool CopyPathAsPolyline(CCurve& source, CCurve& target)
{
    PathObj* p = source.GetPath(1);
    PathObj* copy = p ? path_clone(p) : nullptr;
    target.Clear(false, false);
    target.SetPath(copy, false, CurveKind::Polyline);
    return true;
}
