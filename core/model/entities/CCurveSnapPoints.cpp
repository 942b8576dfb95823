// Object-snap candidates of one entity (end, mid, centre, quadrant,
// perpendicular, tangent, nearest, node, insertion and vertex points), the
// first and last piece of an open entity as a path, distances to the drawn
// path, and the purge test for degenerate entities.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/EntitySnap.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/KindOpsSnap.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// A snap request enters through FindSnapPoints, which tests the cursor against the curve and then
// runs one Snap method for each kind of snap the mask asks for. Those methods get candidate points
// from the entity kind's SnapPoints, let NearestOffer pick the one closest to the cursor, and hand
// that single winner to the caller's list. The Append functions compute the points and are shared
// by the kinds' answers, with SnapBoundaries widening the search to a region's islands. The
// end-segment, distance and degeneracy methods stand beside this flow and read the entity's path
// or data directly.
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The four quadrant angles of a circle.
constexpr double kQuadrantAngles[] = {0.0, kPi / 2.0, kPi, 3.0 * kPi / 2.0};

bool KindIn(int16_t kind, std::initializer_list<int16_t> kinds)
{
    for (const int16_t k : kinds)
        if (k == kind)
            return true;
    return false;
}

// The nearest of the points offered so far; with tol > 0 only points within
// the tolerance square around the cursor count.
class NearestOffer {
public:
    // A tol of zero or less switches the square test off, so callers pass -1.0 when the nearest
    // point should win however far it lies from the cursor.
    NearestOffer(double x, double y, double tol) : m_x(x), m_y(y), m_tol(tol) {}

    void operator()(double cx, double cy)
    {
        // A NaN coordinate would pass both comparisons below, because they are false for NaN, and
        // would become the winner, so non-finite points are dropped first.
        if (!std::isfinite(cx) || !std::isfinite(cy))
            return;
        // The test is a square, not a circle: with tol 5 a point offset by (4, 4) still counts,
        // although it lies about 5.66 away.
        if (m_tol > 0.0 && (std::fabs(cx - m_x) > m_tol || std::fabs(cy - m_y) > m_tol))
            return;
        const double d2 = (cx - m_x) * (cx - m_x) + (cy - m_y) * (cy - m_y);
        // Of points at equal distance the first one offered stays, so repeated points do no harm
        // and the order of offering settles ties.
        if (d2 >= m_best)
            return;
        m_best = d2;
        m_point = CPoint2D(cx, cy);
        m_found = true;
    }
    void operator()(const CPoint2D& p) { (*this)(p.x, p.y); }

    // Hands the winner to the list under the entity key; false when there is none.
    bool Hand(CSnapCandidateList& list, int32_t type, int32_t id) const
    {
        // m_point means nothing until an offer has been accepted, hence the separate flag.
        if (!m_found)
            return false;
        list.AddCandidate(m_x, m_y, m_point.x, m_point.y, type, SnapEntityKey(id));
        return true;
    }

private:
    double m_x;
    double m_y;
    double m_tol;
    // The start value is also an outer limit: a point whose squared distance reaches it is never
    // accepted, even with the tolerance off.
    double m_best = kSnapStartSquaredDistance;
    CPoint2D m_point;
    bool m_found = false;
};

std::optional<CPoint2D> PathStart(const PathObj* p)
{
    PathPoint q{};
    if (!p || !path_start_point(p, &q))
        return std::nullopt;
    return CPoint2D(q.x, q.y);
}

std::optional<CPoint2D> PathEnd(const PathObj* p)
{
    PathPoint q{};
    if (!p || !path_end_point(p, &q))
        return std::nullopt;
    return CPoint2D(q.x, q.y);
}

// Gives the foot of (x, y) on the path, or nothing for a null path or a failed projection. The
// curve parameter is required by the call but not used here.
std::optional<CPoint2D> Projection(const PathObj* p, double x, double y)
{
    PathParam param{};
    PathPoint foot{};
    if (!p || !path_project_point(p, {x, y}, &param, &foot))
        return std::nullopt;
    return CPoint2D(foot.x, foot.y);
}

// The start and every segment end of the entity's path (a line's two ends).
void AppendPathVertices(CCurve& c, std::vector<CPoint2D>& out)
{
    CPointList v;
    if (c.GetVertices(v) && !v.IsEmpty()) {
        for (const auto& p : v)
            out.push_back(*p);
        return;
    }
    // Without a vertex list the path contributes just its two ends, each left out if the path
    // cannot tell it.
    if (auto s = PathStart(c.GetPath()))
        out.push_back(*s);
    if (auto e = PathEnd(c.GetPath()))
        out.push_back(*e);
}

// The result runs from -pi to pi, so differences of two such angles can be negative and must be
// brought into range before they serve as a sweep.
double AngleOf(const CPoint2D& centre, const CPoint2D& p)
{
    return std::atan2(p.y - centre.y, p.x - centre.x);
}

PathObjPtr LinePath(const CPoint2D& a, const CPoint2D& b)
{
    return PathObjPtr(path_line_new({a.x, a.y}, {b.x, b.y}));
}

}  // namespace

// --- what the kinds' snap answers share ------------------------------------------------------

std::vector<CCurve*> SnapBoundaries(CCurve& c)
{
    // Only a region has islands.
    std::vector<CCurve*> out{&c};
    // The entity itself is always the first entry, even without a path, while islands lacking one
    // are left out. Users of the list therefore still have to cope with a null path. The pointers
    // are borrowed, not owned.
    for (int i = 0; i < GetIslandCount(c); ++i)
        if (CCurve* island = GetIsland(c, i); island && island->GetPath())
            out.push_back(island);
    return out;
}

// A path that is not a polyline yields an empty list, so the centre, quadrant, middle and tangent
// loops built on this simply find nothing for it.
std::vector<CSegment> SnapSegments(CCurve& c)
{
    std::vector<CSegment> segments;
    if (c.GetPath() && c.GetPath()->kind == PATH_POLYLINE)
        c.GetSegments(segments, true);
    return segments;
}

// Adds one centre per arc segment, so two arcs about the same centre add it twice.
void AppendArcCentres(CCurve& c, std::vector<CPoint2D>& out)
{
    for (CCurve* b : SnapBoundaries(c))
        for (const CSegment& s : SnapSegments(*b))
            if (s.arc)
                out.emplace_back(s.cx, s.cy);
}

// Tests the four axis directions against each arc's own sweep. An arc starting at 0.5 rad with a
// sweep of 2.0 covers 0.5 to 2.5 and so offers only the quadrant at pi/2, about 1.57.
void AppendArcQuadrants(CCurve& c, std::vector<CPoint2D>& out)
{
    for (CCurve* b : SnapBoundaries(c))
        for (const CSegment& s : SnapSegments(*b)) {
            if (!s.arc)
                continue;
            for (const double a : kQuadrantAngles)
                if (CCurve::IsAngleInArc(s.startAngle, s.sweep, a))
                    out.emplace_back(s.cx + s.radius * std::cos(a), s.cy + s.radius * std::sin(a));
        }
}

// The tangent points are found for the full circle, and those outside the arc's sweep are then
// dropped, so an arc may give two, one or none.
void AppendArcTangents(const CSegment& s, const CPoint2D& base, std::vector<CPoint2D>& out)
{
    const auto t = TangentPointsFromPoint(base, CPoint2D(s.cx, s.cy), s.radius);
    if (!t)
        return;
    for (const CPoint2D& p : {t->t1, t->t2})
        if (CCurve::IsAngleInArc(s.startAngle, s.sweep, AngleOf(CPoint2D(s.cx, s.cy), p)))
            out.push_back(p);
}

// Treats each inner vertex and its two neighbours as a local arc, takes the tangent points from
// base to the circle through the three, and keeps those on the stretch between the neighbours.
// When maxManhattan is set, points farther than that from the entity's real path are dropped too,
// since the fitted circle need not follow it.
void AppendVertexCircleTangents(CCurve& c, const CPoint2D& base, std::vector<CPoint2D>& out,
                                std::optional<double> maxManhattan)
{
    CPointList v;
    if (!c.GetVertices(v) || v.GetSize() < 2)
        return;
    // Repeating the first vertex lets the last one serve as a middle point: a list of four grows
    // to five, and i then runs over 1, 2 and 3.
    if (c.IsClosed())
        v.AddCopy(*v.GetAt(0));
    for (int i = 1; i + 1 < v.GetSize(); ++i) {
        const CPoint2D a = *v.GetAt(i - 1);
        const CPoint2D m = *v.GetAt(i);
        const CPoint2D b = *v.GetAt(i + 1);
        // Three vertices in a straight line have no circle through them; such a triple is skipped
        // and the walk goes on with the next.
        const auto centre = ArcCentreThrough3Points(a, m, b);
        if (!centre)
            continue;
        const double r = std::hypot(a.x - centre->x, a.y - centre->y);
        const auto t = TangentPointsFromPoint(base, *centre, r);
        if (!t)
            continue;
        const double start = AngleOf(*centre, a);
        double sweep = AngleOf(*centre, b) - start;
        double toMiddle = AngleOf(*centre, m) - start;
        // Both angles are brought above zero, as if the arc ran counter-clockwise from a. If m
        // then comes after b, the arc must run the other way. With a at 0, b at 180 and m at -90
        // degrees, toMiddle becomes 270, which exceeds 180, so the sweep turns into -180 and
        // passes through m.
        while (sweep <= 0.0)
            sweep += kTwoPi;
        while (toMiddle <= 0.0)
            toMiddle += kTwoPi;
        if (toMiddle > sweep)
            sweep -= kTwoPi;  // the local arc runs clockwise through m
        for (const CPoint2D& p : {t->t1, t->t2}) {
            if (!CCurve::IsAngleInArc(start, sweep, AngleOf(*centre, p)))
                continue;
            if (maxManhattan && c.ManhattanDistanceToPath(p.x, p.y) > *maxManhattan)
                continue;
            out.push_back(p);
        }
    }
}

// --- the kinds' centre, quadrant and tangent snap points --------------------------------------

// Tangent points on the circles through the entity's vertices.
std::vector<CPoint2D> VertexCircleTangents(CCurve& c, const std::optional<CPoint2D>& base)
{
    // Without a base point there is nothing to draw a tangent from, so the list stays empty.
    std::vector<CPoint2D> out;
    if (base)
        AppendVertexCircleTangents(c, *base, out, std::nullopt);
    return out;
}

std::vector<CPoint2D> CentreOf(CCurve& c)
{
    if (auto centre = GetCenterPoint(c, 0))
        return {*centre};
    return {};
}

// The snaps on the points of the entity's own path: its ends, its vertices
// and its segment middles, which closed curves, points and unbounded lines
// do not offer.
bool IsOwnPointSnap(SnapKind snap)
{
    return snap == SnapKind::End || snap == SnapKind::Vertex || snap == SnapKind::Mid;
}

std::vector<CPoint2D> ArcCentres(CCurve& c)
{
    std::vector<CPoint2D> out;
    AppendArcCentres(c, out);
    return out;
}

std::vector<CPoint2D> ArcQuadrants(CCurve& c)
{
    std::vector<CPoint2D> out;
    AppendArcQuadrants(c, out);
    return out;
}

// Tangent points on the arc segments of the entity's own path.
std::vector<CPoint2D> ArcTangents(CCurve& c, const std::optional<CPoint2D>& base)
{
    std::vector<CPoint2D> out;
    if (base)
        for (const CSegment& s : SnapSegments(c))
            if (s.arc)
                AppendArcTangents(s, *base, out);
    return out;
}

std::vector<CPoint2D> ExtentsMiddle(CCurve& c)
{
    const CRect2D box = c.GetExtents();
    return {CPoint2D((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0)};
}

// The default answer for kinds that do not override it. An empty list means the kind takes the
// snap but has no point now; nullopt means it does not take the snap at all. HandSnapFromBase
// relies on the difference: after an empty list a deferred snap still offers the cursor's foot,
// after nullopt it offers nothing.
std::optional<std::vector<CPoint2D>> CKindOps::SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const
{
    std::vector<CPoint2D> out;
    switch (snap) {
    case SnapKind::End:
        // Ends come from the entity's own path alone, while the vertex, middle, nearest and
        // perpendicular cases below also visit a region's islands.
        for (const auto& p : {PathStart(c.GetPath()), PathEnd(c.GetPath())})
            if (p)
                out.push_back(*p);
        return out;
    case SnapKind::Vertex:
        for (CCurve* b : SnapBoundaries(c))
            AppendPathVertices(*b, out);
        return out;
    case SnapKind::Mid:
        // Each segment is taken by value because UpdateMidPoint changes it.
        for (CCurve* b : SnapBoundaries(c))
            for (CSegment s : SnapSegments(*b)) {
                s.UpdateMidPoint();
                out.emplace_back(s.mx, s.my);
            }
        return out;
    case SnapKind::Nearest:
        for (CCurve* b : SnapBoundaries(c))
            if (auto p = Projection(b->GetPath(), query.cursor.x, query.cursor.y))
                out.push_back(*p);
        return out;
    case SnapKind::Perpendicular:
        // A deferred query carries no base and falls through to the empty list, not to nullopt,
        // which keeps the deferred perpendicular alive.
        if (query.base)
            for (CCurve* b : SnapBoundaries(c))
                if (auto foot = GetPerpendicularFoot(*b, query.base->x, query.base->y, query.cursor.x, query.cursor.y))
                    out.push_back(*foot);
        return out;
    default: return std::nullopt;
    }
}

// Texts refuse the nearest snap, answer the insertion snap with their insertion point, and leave
// the rest to the default answer.
std::optional<std::vector<CPoint2D>> TextSnapPoints(const CKindOps& ops, CCurve& c, SnapKind snap,
                                                    const SnapQuery& query)
{
    if (snap == SnapKind::Nearest)
        return std::nullopt;
    // The qualified name runs the base class version whatever the kind overrides, so an override
    // that forwards to this function does not end up calling itself.
    if (snap != SnapKind::Insertion)
        return ops.CKindOps::SnapPoints(c, snap, query);
    if (const auto f = TextFieldsOf(c))
        return std::vector<CPoint2D>{*f->insertPoint};
    return std::vector<CPoint2D>{};
}

// --- the entity's snap candidates ------------------------------------------------------------

bool CCurve::IsAngleInArc(double startAngle, double sweep, double angle)
{
    // Brings the start into 0 to 2 pi and orders the limits so that lo lies below hi for either
    // direction of sweep. For sweeps of less than a full turn lo ends up above 0 and at most 2 pi.
    double s = std::fmod(startAngle, kTwoPi);
    if (s < 0.0)
        s += kTwoPi;
    double lo = sweep >= 0.0 ? s : s + sweep;
    double hi = sweep >= 0.0 ? s + sweep : s;
    if (lo <= 0.0) {
        lo += kTwoPi;
        hi += kTwoPi;
    }
    double a = std::fmod(angle, kTwoPi);
    if (a < 0.0)
        a += kTwoPi;
    // An arc across the zero direction has hi above 2 pi, so the angle is tried again one turn
    // higher. From 350 degrees with a sweep of 20 the limits are 350 and 370: an angle of 5 fails
    // as it is but passes as 365. Both comparisons are strict, so the arc's exact ends do not
    // count.
    return (a > lo && a < hi) || (a + kTwoPi > lo && a + kTwoPi < hi);
}

bool CCurve::FindSnapPoints(double x, double y, double tol, int32_t mask, double baseX, double baseY,
                            CSnapCandidateList& list, bool deferred)
{
    if (!GetPath() || !(flags & CurveFlag::Drawn) || IsErased())
        return false;
    // This wider gate, twice the tolerance, applies to the node snap only; the other snaps must
    // also pass the narrower test after it.
    if (!::IsPointOnCurve(*this, x, y, 2.0 * tol))
        return false;
    bool any = false;
    if (mask & SNAP_NODE)
        any |= SnapNode(x, y, tol, list);
    if (!::IsPointOnCurve(*this, x, y, tol))
        return false;
    // The |= operator does not short-circuit, so each requested snap runs and can add its own
    // candidate even after an earlier one succeeded.
    if (mask & SNAP_END)
        any |= SnapEndPoints(x, y, tol, list);
    if (mask & SNAP_MID)
        any |= SnapMidPoints(x, y, tol, list);
    if (mask & SNAP_CENTER)
        any |= SnapCenters(x, y, tol, list);
    if (mask & SNAP_QUADRANT)
        any |= SnapQuadrants(x, y, tol, list);
    // Either bit starts the search, but the deferred argument, not the bit, decides which type the
    // candidate gets. The tangent snap below works the same way.
    if (mask & (SNAP_PERPENDICULAR | SNAP_DEFERRED_PERPENDICULAR))
        any |= SnapPerpendicular(x, y, tol, baseX, baseY, list, deferred);
    if (mask & (SNAP_TANGENT | SNAP_DEFERRED_TANGENT))
        any |= SnapTangents(x, y, tol, baseX, baseY, list, deferred);
    if (mask & SNAP_NEAREST)
        any |= SnapNearest(x, y, tol, list);
    if (mask & SNAP_INSERTION)
        any |= SnapInsertion(x, y, tol, list);
    if (mask & SNAP_VERTEX)
        any |= SnapVertices(x, y, tol, list);
    return any;
}

namespace {

// The nearest of the points the entity's kind offers for the snap (within tol
// of the cursor when tol > 0), handed to the list as type under key; false
// when the kind takes no such snap or offers no point.
bool HandKindSnap(CCurve& c, SnapKind snap, const SnapQuery& query, double tol, CSnapCandidateList& list, int32_t type,
                  int32_t key)
{
    const auto points = GetKindOps(c.GetKind()).SnapPoints(c, snap, query);
    if (!points)
        return false;
    // The tolerance is measured from the cursor, never from the base point a query may carry.
    NearestOffer offer(query.cursor.x, query.cursor.y, tol);
    for (const CPoint2D& p : *points)
        offer(p);
    return offer.Hand(list, type, key);
}

// A snap drawn from a base point (perpendicular, tangent). Deferred, it has
// no base yet: the cursor's foot on each boundary is offered beside what the
// kind offers without one.
bool HandSnapFromBase(CCurve& c, SnapKind snap, double x, double y, double baseX, double baseY, bool deferred,
                      CSnapCandidateList& list, int32_t type, int32_t deferredType)
{
    // When deferred, baseX and baseY are ignored and the kind sees a query without a base.
    const SnapQuery query{CPoint2D(x, y), deferred ? std::nullopt : std::optional(CPoint2D(baseX, baseY))};
    const auto points = GetKindOps(c.GetKind()).SnapPoints(c, snap, query);
    if (!points)
        return false;
    NearestOffer offer(x, y, -1.0);
    for (const CPoint2D& p : *points)
        offer(p);
    // With a known base only true feet or tangent points may win. The cursor's own projection is
    // added below for the deferred case alone, where it stands for the place the line will later
    // touch.
    if (!deferred)
        return offer.Hand(list, type, c.id);
    for (CCurve* b : SnapBoundaries(c))
        if (auto p = Projection(b->GetPath(), x, y))
            offer(*p);
    return offer.Hand(list, deferredType, c.id);
}

}  // namespace

// The tolerance is ignored on purpose of reach: once FindSnapPoints has found the cursor on the
// curve, the nearer end is offered even if it is far along a long line. The vertex, middle,
// centre, quadrant and insertion snaps do the same.
bool CCurve::SnapEndPoints(double x, double y, double /*tol*/, CSnapCandidateList& list)
{
    return HandKindSnap(*this, SnapKind::End, {CPoint2D(x, y), std::nullopt}, -1.0, list, SNAP_END, id);
}

bool CCurve::SnapVertices(double x, double y, double /*tol*/, CSnapCandidateList& list)
{
    return HandKindSnap(*this, SnapKind::Vertex, {CPoint2D(x, y), std::nullopt}, -1.0, list, SNAP_VERTEX, id);
}

bool CCurve::SnapMidPoints(double x, double y, double /*tol*/, CSnapCandidateList& list)
{
    return HandKindSnap(*this, SnapKind::Mid, {CPoint2D(x, y), std::nullopt}, -1.0, list, SNAP_MID, id);
}

bool CCurve::SnapCenters(double x, double y, double /*tol*/, CSnapCandidateList& list)
{
    const SnapQuery query{CPoint2D(x, y), std::nullopt};
    bool any = HandKindSnap(*this, SnapKind::Centre, query, -1.0, list, SNAP_CENTER, id);
    // The middle of the extents, kept apart from the arc centres.
    any |= HandKindSnap(*this, SnapKind::ExtentsMiddle, query, -1.0, list, SNAP_CENTER, -id);
    return any;
}

bool CCurve::SnapQuadrants(double x, double y, double /*tol*/, CSnapCandidateList& list)
{
    return HandKindSnap(*this, SnapKind::Quadrant, {CPoint2D(x, y), std::nullopt}, -1.0, list, SNAP_QUADRANT, id);
}

bool CCurve::SnapPerpendicular(double x, double y, double /*tol*/, double baseX, double baseY, CSnapCandidateList& list,
                               bool deferred)
{
    return HandSnapFromBase(*this, SnapKind::Perpendicular, x, y, baseX, baseY, deferred, list, SNAP_PERPENDICULAR,
                            SNAP_DEFERRED_PERPENDICULAR);
}

bool CCurve::SnapTangents(double x, double y, double /*tol*/, double baseX, double baseY, CSnapCandidateList& list,
                          bool deferred)
{
    return HandSnapFromBase(*this, SnapKind::Tangent, x, y, baseX, baseY, deferred, list, SNAP_TANGENT,
                            SNAP_DEFERRED_TANGENT);
}

bool CCurve::SnapNearest(double x, double y, double tol, CSnapCandidateList& list)
{
    return HandKindSnap(*this, SnapKind::Nearest, {CPoint2D(x, y), std::nullopt}, tol, list, SNAP_NEAREST, id);
}

// The tolerance matters here because FindSnapPoints calls this for a cursor up to twice tol from
// the curve; the square test brings the node itself back within tol.
bool CCurve::SnapNode(double x, double y, double tol, CSnapCandidateList& list)
{
    return HandKindSnap(*this, SnapKind::Node, {CPoint2D(x, y), std::nullopt}, tol, list, SNAP_NODE, id);
}

bool CCurve::SnapInsertion(double x, double y, double /*tol*/, CSnapCandidateList& list)
{
    return HandKindSnap(*this, SnapKind::Insertion, {CPoint2D(x, y), std::nullopt}, -1.0, list, SNAP_INSERTION, id);
}

// Returns a new path owned by the caller, or null for a point, a closed entity or one without a
// usable path. The outputs cx and cy are written only when arcFlag becomes 1, so callers must
// check the flag before reading them.
PathObjPtr CCurve::GetFirstSegmentPath(int& arcFlag, double& cx, double& cy)
{
    using namespace CurveKind;
    arcFlag = 0;
    if (kind == Point || !GetPath() || IsClosed())
        return nullptr;
    if (kind == Line || kind == ConstructionLine || kind == Ray)
        return PathObjPtr(GetPath(1) ? path_clone(GetPath(1)) : nullptr);
    // An elliptical arc is not split into segments; its whole path stands for both its first and
    // its last piece.
    if (kind == EllipticalArc)
        return PathObjPtr(path_clone(GetPath()));
    CSegment s;
    if (GetPath()->kind != PATH_POLYLINE || !GetSegment(s, 0, true))
        return nullptr;
    // An arc piece is returned as its full circle, not as the stretch that is drawn.
    if (s.arc) {
        arcFlag = 1;
        cx = s.cx;
        cy = s.cy;
        return PathObjPtr(path_circle_new({s.cx, s.cy}, s.radius));
    }
    CPointList v;
    if (!GetVertices(v) || v.GetSize() < 2)
        return nullptr;
    return LinePath(*v.GetAt(0), *v.GetAt(1));
}

PathObjPtr CCurve::GetLastSegmentPath(int& arcFlag, double& cx, double& cy)
{
    using namespace CurveKind;
    arcFlag = 0;
    if (kind == Point || !GetPath() || IsClosed())
        return nullptr;
    if (kind == Line || kind == ConstructionLine || kind == Ray)
        return PathObjPtr(GetPath(1) ? path_clone(GetPath(1)) : nullptr);
    if (kind == EllipticalArc)
        return PathObjPtr(path_clone(GetPath()));
    const int n = get_num_tratti_curve();
    CSegment s;
    // The count is checked before n - 1 is used, so a path without segments never asks for index
    // -1.
    if (GetPath()->kind != PATH_POLYLINE || n < 1 || !GetSegment(s, n - 1, true))
        return nullptr;
    if (s.arc) {
        arcFlag = 1;
        cx = s.cx;
        cy = s.cy;
        return PathObjPtr(path_circle_new({s.cx, s.cy}, s.radius));
    }
    CPointList v;
    if (!GetVertices(v) || v.GetSize() < 2)
        return nullptr;
    // The line runs from the entity's end back to the vertex before it, mirroring the first piece,
    // which runs from the start inwards.
    return LinePath(*v.GetAt(v.GetSize() - 1), *v.GetAt(v.GetSize() - 2));
}

// If the point cannot be projected, the far distance is returned in place of an error, so a caller
// comparing against a limit sees the path as out of reach.
double CCurve::DistanceToPath(double x, double y)
{
    const auto p = Projection(GetPath(), x, y);
    return p ? std::hypot(p->x - x, p->y - y) : kFarProjectionDistance;
}

// Adds the two axis offsets instead of taking the straight distance: a foot 3 across and 4 up
// gives 7, where DistanceToPath gives 5.
double CCurve::ManhattanDistanceToPath(double x, double y)
{
    const auto p = Projection(GetPath(), x, y);
    return p ? std::fabs(p->x - x) + std::fabs(p->y - y) : kFarProjectionDistance;
}

bool CCurve::IsDegenerate(double minSize)
{
    using namespace CurveKind;
    if (IsErased() || !GetPath(1))
        return true;
    // Construction lines and rays have no extents of their own; points and
    // print sheets are meant to be small.
    if (!KindIn(kind, {ConstructionLine, Ray, Point, PrintSheet})) {
        const CRect2D box = GetExtents();
        if (std::fabs(box.Width()) < minSize && std::fabs(box.Height()) < minSize)
            return true;
    }
    // The range test depends on the numeric order of the kind constants. These kinds need no
    // further data check once they have passed the size test.
    if ((kind >= Line && kind <= Polyline) || KindIn(kind, {Ellipse, Region, Unused24}))
        return false;
    if (kind == Text || kind == MultilineText) {
        const CTextData* t = GetTextData();
        return !t || t->content.empty();
    }
    // An insert counts as degenerate when its block cannot be found.
    if (kind == Insert) {
        return GetKindOps(kind).InsertBlock(*this) == nullptr;
    }
    // The remaining kinds are judged by whether they still have their data record.
    return GetRecord() == nullptr;
}
