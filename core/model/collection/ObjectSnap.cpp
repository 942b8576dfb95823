// The collection-wide object snap: a walk through the drawn entities, 500 per
// timer call, asking each for its own snap points and adding the candidates
// that need two entities (intersections, extended intersections), one
// entity's two ends (extended self-intersection) or the command's rubber-band
// entity (extension, parallel). The costly tests run only on entities under
// the cursor, and the extension and parallel tests only on the one entity
// the cursor has rested on.

#include "core/model/collection/ObjectSnap.h"

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntitySnap.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/dxf/PathDxfContext.h"
#include "core/geometry/path/dxf/PathDxfFile.h"
#include "core/geometry/path/dxf/PathDxfReader.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "platform/base/Reporter.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace {
// Nothing is nearer than this before the first point is offered.
constexpr double kNoDistance = 1e9;
// The self-crossing at the joint of a closed path lies within this share of
// the entity's relative tolerance of both path ends.
constexpr double kJointMarginFactor = 0.1;
// Path record types of the symbol files that become polylines.
constexpr uint32_t kPolylineRecordTypes = 0x3FC;
// The message id of a symbol file that cannot be read.
constexpr int kMsgCannotOpenFile = 0;

// The entity's own snap points, when no other test is installed.
bool OwnSnapPoints(CCurve& c, const EntitySnapQuery& q, CSnapCandidateList& list)
{
    const bool deferred = (q.modes & (SNAP_DEFERRED_PERPENDICULAR | SNAP_DEFERRED_TANGENT)) != 0;
    return c.FindSnapPoints(q.x, q.y, q.aperture, q.modes, q.lastX, q.lastY, list, deferred);
}

SnapTickClock& ClockSlot()
{
    static SnapTickClock clock;
    return clock;
}

uint32_t Now()
{
    if (const SnapTickClock& clock = ClockSlot())
        return clock();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // Cutting to 32 bits wraps about every 49.7 days, so times must be compared by unsigned
    // difference, as Hover does, and not by order.
    return static_cast<uint32_t>(ms.count());
}

EntitySnapTest& TestSlot()
{
    static EntitySnapTest test;
    return test;
}

bool IsDrawn(const CCurve& c)
{
    return (c.flags & CurveFlag::Drawn) != 0;
}

bool IsLive(const CCurve& c)
{
    return !c.IsErased();
}

// Points, inserts and references take part in no pair test.
bool IsPairKind(const CCurve& c)
{
    const int16_t k = c.GetKind();
    return k != CurveKind::Point && k != CurveKind::Insert && k != CurveKind::Xref;
}

bool UnderCursor(CCurve& c, double x, double y, double aperture, bool wide)
{
    return IsPointOnCurve(c, x, y, aperture, wide);
}

// The best point offered so far: taken when strictly nearer to the cursor.
struct Offer {
    double cx = 0.0;
    double cy = 0.0;
    double best = kNoDistance;
    double x = 0.0;
    double y = 0.0;
    bool taken = false;

    // Returns whether the point was taken, so callers record feedback only for the current winner.
    // On a tie the earlier point stays: offers at distances 3, 2 and 2 keep the second.
    bool Take(double px, double py)
    {
        const double d = std::hypot(px - cx, py - cy);
        // Written as a negation so that a distance that is not a number is refused too.
        if (!(d < best))
            return false;
        best = d;
        x = px;
        y = py;
        taken = true;
        return true;
    }
};

// One end of an open entity carried on: the line through its end segment,
// the whole circle of an end arc, or (elliptical arcs) the whole ellipse.
struct Extension {
    PathObjPtr path;
    bool arc = false;
    CPoint2D centre;  // of the end arc segment (0, 0 for a straight one)
    CPoint2D end;     // the entity's end that is carried on
};

// Builds the carried-on curve for one end: atEnd false is the start, true the end. Nothing comes
// back when the entity has no path, no such end point or no usable direction there.
std::optional<Extension> ExtensionAt(CCurve& c, bool atEnd)
{
    PathObj* p = c.GetPath();
    if (!p)
        return std::nullopt;
    Extension ext;
    if (!c.GetEndPoint(atEnd ? 1 : 0, ext.end, p))
        return std::nullopt;
    if (c.GetKind() == CurveKind::EllipticalArc) {
        if (auto whole = EllipseOfCurve(c)) {
            ext.path.reset(path_ellipse_new({whole->centre.x, whole->centre.y}, whole->a, whole->b, whole->rotation));
            ext.arc = true;
            ext.centre = whole->centre;
        }
    } else {
        // At least one, so the index stays at 0 or above for a path that reports no segments. With
        // 3 segments the end uses index 2 and the start index 0.
        const int n = std::max(1, c.get_num_tratti_curve(p));
        CSegment seg;
        if (c.GetSegment(seg, atEnd ? n - 1 : 0, true, p)) {
            if (seg.arc) {
                ext.path.reset(path_circle_new({seg.cx, seg.cy}, seg.radius));
                ext.arc = true;
                ext.centre = CPoint2D(seg.cx, seg.cy);
            } else if (std::hypot(seg.ex - seg.sx, seg.ey - seg.sy) > kModelGeomTolerance) {
                ext.path.reset(path_line_new({seg.sx, seg.sy}, {seg.ex, seg.ey}));
            }
        }
        if (!ext.path) {
            // Curves without segments go on along their end tangent.
            double tx = 0.0, ty = 0.0;
            if (c.GetEndTangent(atEnd ? 1 : 0, tx, ty, p) && std::hypot(tx, ty) > kModelGeomTolerance)
                ext.path.reset(path_line_new_dir({ext.end.x, ext.end.y}, {tx, ty}));
        }
    }
    if (!ext.path)
        return std::nullopt;
    return ext;
}

// The end nearer to the point (a tie takes the end).
std::optional<Extension> NearerExtension(CCurve& c, double x, double y)
{
    CPoint2D s, e;
    PathObj* p = c.GetPath();
    if (!p || !c.GetEndPoint(0, s, p) || !c.GetEndPoint(1, e, p))
        return std::nullopt;
    const double ds = (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y);
    const double de = (e.x - x) * (e.x - x) + (e.y - y) * (e.y - y);
    // With the start at distance 5 and the end at 3, 25 < 9 fails and the end is chosen.
    return ExtensionAt(c, !(ds < de));
}

std::vector<CPoint2D> Meetings(const PathObj* a, const PathObj* b)
{
    CPointList out;
    CollectPathIntersections(a, b, out, IntersectMode::General);
    std::vector<CPoint2D> points;
    for (const auto& p : out)
        points.emplace_back(p->x, p->y);
    return points;
}

// The point itself when it lies on the entity, else the entity's extended end.
CPoint2D FootPoint(CCurve& c, const CPoint2D& point, const Extension& ext)
{
    return IsPointOnCurve(c, point.x, point.y, ModelLengthTolerance()) ? point : ext.end;
}

// What a taken extension point records for the view.
struct ExtensionRecord {
    SnapPayload payload;

    // The feedback order is foot a, foot b, centre a, centre b, each as x then y. The two values
    // tell for each side whether an arc or ellipse was carried on.
    void Set(const CPoint2D& footA, const CPoint2D& footB, bool arcA, bool arcB, const CPoint2D& centreA,
             const CPoint2D& centreB)
    {
        payload.value1 = arcA ? 1 : 0;
        payload.value2 = arcB ? 1 : 0;
        payload.feedback = {footA.x, footA.y, footB.x, footB.y, centreA.x, centreA.y, centreB.x, centreB.y};
    }
};

// Offers where two extensions meet (inside the window), where a's path meets
// b's extension and where b's path meets a's extension; the taken point
// records the feedback of both.
void OfferExtensionPair(CCurve& a, const Extension& ea, CCurve& b, const Extension& eb, const CRect2D& window,
                        Offer& offer, ExtensionRecord& record)
{
    // Extensions can meet very far from the drawing, so only meetings inside the window are
    // offered. The two loops below need no window because their points must lie on an entity.
    for (const CPoint2D& p : Meetings(ea.path.get(), eb.path.get()))
        if (window.ContainsPoint(p.x, p.y) && offer.Take(p.x, p.y))
            record.Set(FootPoint(a, p, ea), FootPoint(b, p, eb), ea.arc, eb.arc, ea.centre, eb.centre);
    const double tol = ModelLengthTolerance();
    // The arc flag for a is false even when its end is an arc, because here a itself is met and
    // not its extension.
    for (const CPoint2D& p : Meetings(a.GetPath(), eb.path.get()))
        if (IsPointOnCurve(a, p.x, p.y, tol) && offer.Take(p.x, p.y))
            record.Set(FootPoint(a, p, ea), FootPoint(b, p, eb), false, eb.arc, ea.centre, eb.centre);
    for (const CPoint2D& p : Meetings(b.GetPath(), ea.path.get()))
        if (IsPointOnCurve(b, p.x, p.y, tol) && offer.Take(p.x, p.y))
            record.Set(FootPoint(a, p, ea), FootPoint(b, p, eb), ea.arc, false, ea.centre, eb.centre);
}

// The rubber-band polyline without the segment that follows the cursor.
std::unique_ptr<CCurve> WithoutLastVertex(CCurve& r)
{
    auto copy = std::make_unique<CCurve>(-1);
    copy->Copy(r);
    copy->RemoveLastVertex();
    return copy;
}

bool IsPolyline(const CCurve& c)
{
    return c.GetKind() == CurveKind::Polyline;
}

// The hover rule: a target under the cursor is acquired once the cursor has
// stayed on it for more than the hover time. True when it was acquired now.
bool Hover(int target, int segment, int& candidate, int& candidateSegment, int& acquired, int& acquiredSegment,
           bool& timing, uint32_t& start)
{
    // Target and segment must both match. ExtensionSnap keeps the segment at -1 on all sides, so
    // there only the target decides; ParallelSnap tells the segments of one entity apart.
    const bool isCandidate = target == candidate && segment == candidateSegment;
    const bool isAcquired = target == acquired && segment == acquiredSegment;
    if (isCandidate && !isAcquired && timing) {
        // The unsigned difference survives the wrap of the 32-bit clock: start 4294967290 and now
        // 10 give 16 milliseconds. Reaching exactly the hover time is not yet enough.
        if (static_cast<uint32_t>(Now() - start) > kSnapHoverMilliseconds) {
            acquired = target;
            acquiredSegment = segment;
            timing = false;
            return true;
        }
        return false;
    }
    // Starts timing afresh when the cursor reaches a new target. On a target already acquired
    // nothing changes, so a timer running for another target goes on.
    if (!(isCandidate && timing) && !isAcquired) {
        candidate = target;
        candidateSegment = segment;
        timing = true;
        start = Now();
    }
    return false;
}
}  // namespace

// --- memory, clock and entity test ------------------------------------------------------------------

ObjectSnapMemory& GetObjectSnapMemory()
{
    static ObjectSnapMemory memory;
    return memory;
}

void ResetObjectSnapMemory()
{
    GetObjectSnapMemory() = ObjectSnapMemory{};
}

SnapTickClock SetObjectSnapClock(SnapTickClock clock)
{
    SnapTickClock previous = std::move(ClockSlot());
    ClockSlot() = std::move(clock);
    return previous;
}

const EntitySnapTest& GetEntitySnapTest()
{
    return TestSlot();
}

EntitySnapTest SetEntitySnapTest(EntitySnapTest test)
{
    EntitySnapTest previous = std::move(TestSlot());
    TestSlot() = std::move(test);
    return previous;
}

// --- the search -------------------------------------------------------------------------------------

CSnapCandidateList& CQVKCurves::GetSnapCandidates()
{
    if (!m_snapCandidates)
        m_snapCandidates = std::make_unique<CSnapCandidateList>();
    return *m_snapCandidates;
}

// Runs one slice of the search: the entity walk first, then the rubber-band tests, which are
// repeated on each call however far the walk got. Candidates go to the collection's list, and the
// position reached goes to the memory shared by all collections.
bool CQVKCurves::SearchForOSnap(double x, double y, double aperture, int32_t modes, double lastX, double lastY,
                                CCurve* rubberBand, int32_t option, const SnapSearchContext* context)
{
    CSnapCandidateList& list = GetSnapCandidates();
    // Comes before the early return, so old candidates still go away while no mode is set or the
    // context is not ready.
    list.RemoveExpired();
    if (!context || !context->ready || modes == 0)
        return false;
    ObjectSnapMemory& memory = GetObjectSnapMemory();
    const int count = GetSize();
    const int resume = memory.resumeIndex;
    // The stored index is one past the last entity visited, so the walk resumes one entity
    // earlier: 500 gives 499. A finished walk stores the count, which fails the range test and
    // starts over at 0, as does an index beyond a collection that has shrunk.
    int i = resume - 1 >= 0 && resume < count ? resume - 1 : 0;
    const EntitySnapQuery query{x, y, aperture, modes, lastX, lastY, option, context};
    const EntitySnapTest& test = GetEntitySnapTest();
    bool found = false;
    int examined = 0;
    for (; i < count && examined < kSnapEntitiesPerCall; ++i) {
        CCurve* e = GetAt(i);
        if (!e || !IsDrawn(*e) || !IsLive(*e))
            continue;
        // Counted only after the skips, so undrawn and erased entities do not use up the share:
        // behind 600 undrawn ones the same call still examines up to 500 drawn ones.
        ++examined;
        // The test stands left of the ||, so it runs for its effect on the list even when
        // something was found before.
        found = (test ? test(*e, query, list) : OwnSnapPoints(*e, query, list)) || found;
        if (!IsPairKind(*e))
            continue;
        if (modes & SNAP_INTERSECTION) {
            found = IntersectionSnap(x, y, aperture, *e, i);
            if (e->GetKind() == CurveKind::Region) {
                const int islands = GetIslandCount(*e);
                // Islands get the region's index, so they too are paired with the entities after
                // the region; their candidates carry the island's own id.
                for (int k = 0; k < islands; ++k)
                    if (CCurve* island = GetIsland(*e, k))
                        found = IntersectionSnap(x, y, aperture, *island, i);
            }
        }
        if (modes & SNAP_EXT_INTERSECTION)
            found = ExtendedIntersectionSnap(x, y, aperture, i);
        if (modes & SNAP_EXT_SELF_INTERSECTION)
            found = ExtendedSelfIntersectionSnap(x, y, aperture, i);
    }
    if (rubberBand && rubberBand->GetKind() > 0) {
        if (IsPolyline(*rubberBand) && !rubberBand->IsClosed()) {
            // With the last vertex left in, the cursor would be offered the very end it is
            // dragging.
            auto copy = WithoutLastVertex(*rubberBand);
            copy->flags |= CurveFlag::Drawn;
            found = (test ? test(*copy, query, list) : OwnSnapPoints(*copy, query, list)) || found;
        }
        if (modes & SNAP_EXTENSION)
            found = ExtensionSnap(x, y, aperture, rubberBand);
        if (modes & SNAP_PARALLEL)
            found = ParallelSnap(x, y, aperture, rubberBand);
    }
    memory.resumeIndex = std::max(i, 0);
    return found;
}

// Gathers where the entity crosses itself and where it meets later entities under the cursor, then
// adds at most one candidate, the point nearest to the cursor. Neither entity is extended here.
bool CQVKCurves::IntersectionSnap(double x, double y, double aperture, CCurve& e, int index)
{
    if (!UnderCursor(e, x, y, aperture, false))
        return false;
    Offer offer{x, y};
    PathObj* own = e.GetPath();
    if (own) {
        // The margin is applied to path parameters. With t from 0 to 4 and a margin of 0.001, a
        // hit at 0 and 4 is the joint and is skipped, while one at 0.5 and 3.2 is offered.
        const double m = kJointMarginFactor * e.GetRelativeTolerance();
        PathHitListPtr hits = path_hit_list_new();
        if (hits && path_self_intersect(own, hits.get()) > 0) {
            for (PathNode* node = path_list_first(hits.get()); node; node = path_node_next(node)) {
                const auto* hit = path_node_data_as<PathHit>(node);
                if (!hit)
                    continue;
                // The joint where a closed path meets itself.
                if (!(hit->p1.t > own->start.t + m) && !(hit->p2.t < own->end.t - m))
                    continue;
                offer.Take(hit->point.x, hit->point.y);
            }
        }
    }
    // Starting after the index tests each pair from its lower member: entities 3 and 7 are paired
    // when the walk is at 3.
    for (int j = index + 1; j < GetSize(); ++j) {
        CCurve* f = GetAt(j);
        if (!f || !IsDrawn(*f) || !IsLive(*f) || f->GetKind() == CurveKind::Insert || f->GetKind() == CurveKind::Xref)
            continue;
        if (!UnderCursor(*f, x, y, aperture, false))
            continue;
        CPointList points;
        GetIntersections(e, *f, points, IntersectMode::Plain);
        for (const auto& p : points)
            offer.Take(p->x, p->y);
    }
    if (!offer.taken)
        return false;
    GetSnapCandidates().AddCandidate(x, y, offer.x, offer.y, SNAP_INTERSECTION, SnapEntityKey(e.id));
    return true;
}

// Pairs the entity under the cursor with other open ones that are under the cursor, selected, or
// were examined last, so that extensions of entities lying apart can meet. One end of each is
// carried on, the one nearer to its reference point.
bool CQVKCurves::ExtendedIntersectionSnap(double x, double y, double aperture, int index)
{
    ObjectSnapMemory& memory = GetObjectSnapMemory();
    CCurve* s = GetAt(index);
    // Entity and cursor position are stored together, because a later call needs the end that was
    // near the cursor at that moment. An entity that is not under the cursor returns below without
    // replacing them.
    const auto remember = [&] {
        memory.lastExamined = index;
        memory.lastX = x;
        memory.lastY = y;
    };
    if (!s || !IsDrawn(*s) || !IsPairKind(*s) || !IsLive(*s) || s->IsClosed() ||
        !UnderCursor(*s, x, y, aperture, true)) {
        return false;
    }
    const auto es = NearerExtension(*s, x, y);
    if (!es) {
        remember();
        return false;
    }
    const CRect2D window = GetExtents(false);
    Offer offer{x, y};
    ExtensionRecord record;
    for (int j = 0; j < GetSize(); ++j) {
        CCurve* t = GetAt(j);
        if (j == index || !t || !IsPairKind(*t) || t->IsClosed() || !IsLive(*t) || !IsDrawn(*t))
            continue;
        const bool under = UnderCursor(*t, x, y, aperture, true);
        const bool previous = j == memory.lastExamined;
        if (!under && !t->IsSelected() && !previous)
            continue;
        double px = x, py = y;
        // The remembered entity is judged from where the cursor was when it was examined; with the
        // present position, moving to another entity could switch it to its other end.
        if (previous && !under && !t->IsSelected()) {
            px = memory.lastX;
            py = memory.lastY;
        }
        const auto et = NearerExtension(*t, px, py);
        if (et)
            OfferExtensionPair(*s, *es, *t, *et, window, offer, record);
    }
    // Done only after the loop, which still needs the entity and position of the examination
    // before.
    remember();
    if (!offer.taken)
        return false;
    GetSnapCandidates().AddCandidate(x, y, offer.x, offer.y, SNAP_EXT_INTERSECTION, SnapEntityKey(s->id),
                                     record.payload);
    return true;
}

// Meets the extensions of both ends of one entity, as when the outer legs of an open polyline are
// carried on to a corner. Circles and ellipses are turned away by kind as well as by the closed
// test.
bool CQVKCurves::ExtendedSelfIntersectionSnap(double x, double y, double aperture, int index)
{
    CCurve* e = GetAt(index);
    if (!e || !IsDrawn(*e) || !IsPairKind(*e) || e->IsClosed() || e->GetKind() == CurveKind::Circle ||
        e->GetKind() == CurveKind::Ellipse || !UnderCursor(*e, x, y, aperture, true))
        return false;
    const auto start = ExtensionAt(*e, false);
    const auto end = ExtensionAt(*e, true);
    if (!start || !end)
        return false;
    Offer offer{x, y};
    // No window limits these points, unlike two extensions in OfferExtensionPair; the nearest
    // meeting wins, as long as it is below kNoDistance.
    for (const CPoint2D& p : Meetings(start->path.get(), end->path.get()))
        offer.Take(p.x, p.y);
    if (!offer.taken)
        return false;
    ExtensionRecord record;
    record.Set(start->end, end->end, start->arc, end->arc, start->centre, end->centre);
    GetSnapCandidates().AddCandidate(x, y, offer.x, offer.y, SNAP_EXT_SELF_INTERSECTION, SnapEntityKey(e->id),
                                     record.payload);
    return true;
}

// Works in two stages: hovering decides which entity is acquired, then the rubber band's nearer
// end is paired with that one alone. The acquisition outlives the hover, so the cursor may leave
// the entity and follow the extension.
bool CQVKCurves::ExtensionSnap(double x, double y, double aperture, CCurve* r)
{
    if (!r || !IsPairKind(*r) || !r->GetPath() || r->IsClosed())
        return false;
    const auto er = NearerExtension(*r, x, y);
    if (!er)
        return false;
    CRect2D window = GetExtents(false);
    // The rubber band may reach beyond the collection's extents, so its own widen the window;
    // otherwise meetings beside it would be dropped.
    if (IsPolyline(*r))
        window.Union(window, r->GetExtents());
    ObjectSnapMemory& m = GetObjectSnapMemory();
    for (int j = 0; j < GetSize(); ++j) {
        CCurve* k = GetAt(j);
        if (!k || !IsPairKind(*k) || k->IsClosed() || !IsLive(*k) || !UnderCursor(*k, x, y, aperture, true))
            continue;
        // Fresh -1 values match the -1 passed for the segment, so the segment comparisons in Hover
        // hold throughout.
        int candidateSegment = -1, acquiredSegment = -1;
        Hover(j, -1, m.extensionCandidate, candidateSegment, m.extensionAcquired, acquiredSegment, m.extensionTiming,
              m.extensionStart);
    }
    Offer offer{x, y};
    ExtensionRecord record;
    if (CCurve* k = GetAt(m.extensionAcquired); k && IsDrawn(*k)) {
        if (const auto ek = NearerExtension(*k, x, y))
            OfferExtensionPair(*r, *er, *k, *ek, window, offer, record);
    }
    if (IsPolyline(*r) && r->get_num_tratti_curve(r->GetPath(1)) > 2) {
        auto copy = WithoutLastVertex(*r);
        if (UnderCursor(*copy, x, y, aperture, true)) {
            int candidateSegment = -1, acquiredSegment = -1;
            Hover(kSnapRubberBandCopy, -1, m.extensionCandidate, candidateSegment, m.extensionAcquired, acquiredSegment,
                  m.extensionTiming, m.extensionStart);
        }
        if (m.extensionAcquired == kSnapRubberBandCopy) {
            // The copy is carried on from its start, not its nearer end, because its other end is
            // where the moving segment begins.
            if (const auto ec = ExtensionAt(*copy, false))
                OfferExtensionPair(*r, *er, *copy, *ec, window, offer, record);
        }
    }
    if (!offer.taken)
        return false;
    GetSnapCandidates().AddCandidate(x, y, offer.x, offer.y, SNAP_EXTENSION, kSnapMarkerEntity, record.payload);
    return true;
}

// Works like ExtensionSnap but acquires a segment, not just an entity, and offers the cursor's own
// position with the tangent angle found on the acquired curve. The angle goes into the first
// feedback value.
bool CQVKCurves::ParallelSnap(double x, double y, double aperture, CCurve* r)
{
    if (!r || !IsPairKind(*r) || !r->GetPath() || r->IsClosed())
        return false;
    CSnapCandidateList& list = GetSnapCandidates();
    ObjectSnapMemory& m = GetObjectSnapMemory();
    const auto hasCandidate = [&] { return list.FindByType(SNAP_PARALLEL, kSnapMarkerEntity) >= 0; };
    // The acquisition lasts as long as its candidate.
    if (!hasCandidate() && m.parallelAcquired >= 0)
        m.parallelAcquired = kSnapNoEntity;
    const auto hover = [&](int target, int segment) {
        // A newly acquired target drops the old parallel candidate, so the end of the function can
        // add one with the new angle.
        if (Hover(target, segment, m.parallelCandidate, m.parallelCandidateSegment, m.parallelAcquired,
                  m.parallelAcquiredSegment, m.parallelTiming, m.parallelStart))
            list.RemoveParallel();
    };
    for (int j = 0; j < GetSize(); ++j) {
        CCurve* k = GetAt(j);
        if (!k || !IsPairKind(*k) || !IsLive(*k) || !UnderCursor(*k, x, y, aperture, true))
            continue;
        int segment = 0;
        double t = 0.0;
        if (!k->ProjectPoint(segment, t, x, y))
            continue;
        hover(j, segment);
    }
    std::optional<PathPointAngle> foot;
    if (CCurve* k = GetAt(m.parallelAcquired); k && IsDrawn(*k))
        foot = ProjectPointWithTangent(*k, x, y);
    if (IsPolyline(*r) && r->get_num_tratti_curve(r->GetPath(1)) > 2) {
        auto copy = WithoutLastVertex(*r);
        int segment = 0;
        double t = 0.0;
        if (UnderCursor(*copy, x, y, aperture, true) && copy->ProjectPoint(segment, t, x, y))
            hover(kSnapRubberBandCopy, segment);
        if (m.parallelAcquired == kSnapRubberBandCopy)
            foot = ProjectPointWithTangent(*copy, x, y);
    }
    if (!foot)
        return false;
    if (!hasCandidate()) {
        SnapPayload payload;
        payload.feedback[0] = foot->angle;
        // The cursor position serves as both the asked and the offered point, since a parallel
        // snap fixes a direction and not a place.
        list.AddCandidate(x, y, x, y, SNAP_PARALLEL, kSnapMarkerEntity, payload);
    }
    return true;
}

// --- marker and symbol drawings -------------------------------------------------------------------

namespace {
struct DxfFileCloser {
    void operator()(PathDxfFile* f) const { path_dxf_close(f); }
};
struct DxfRecordFree {
    void operator()(PathDxfEntity* e) const { path_dxf_entity_free(e); }
};

struct SymbolPiece {
    std::unique_ptr<CCurve> entity;
    std::string layer;
};

// One record of a symbol file as an entity; null for types that give none.
std::unique_ptr<CCurve> PieceOfRecord(const PathDxfEntity& record)
{
    PathObjPtr path(path_dxf_path_of_entity(&record));
    if (!path)
        return nullptr;
    auto c = std::make_unique<CCurve>(-1);
    if (record.type == PATH_DXF_LINE) {
        PathPoint a{}, b{};
        if (!path_start_point(path.get(), &a) || !path_end_point(path.get(), &b))
            return nullptr;
        c->MakeSegment(CPoint2D(a.x, a.y), CPoint2D(b.x, b.y), CurveKind::Line);
    } else if (record.type == PATH_DXF_CIRCLE) {
        c->SetPath(path.release(), false, CurveKind::Circle);
    } else if (record.type == PATH_DXF_ARC) {
        PathPoint centre{};
        double r = 0.0, start = 0.0, sweep = 0.0;
        int32_t dir = 0;
        if (!path_arc_data(path.get(), &centre, &r, &start, &sweep, &dir) ||
            !c->MakeArcCenterRadiusAngles(CPoint2D(centre.x, centre.y), r, start, sweep))
            return nullptr;
    } else if (record.type & kPolylineRecordTypes) {
        c->SetPath(path.release(), false, CurveKind::Polyline);
    } else {
        return nullptr;
    }
    // A line from a point to itself is made a point, or nothing: neither is a
    // stroke of a marker.
    if (!c->GetPath(1) || c->GetKind() == CurveKind::Point)
        return nullptr;
    c->SetColor(path_dxf_entity_colour(&record));
    return c;
}
}  // namespace

// Replaces the collection and its layer table by what the symbol file holds. Reading is finished
// before the old content is removed; a readable file without usable records still empties the
// collection.
bool CQVKCurves::LoadSymbolFile(const std::filesystem::path& name)
{
    const auto fail = [&] {
        GetReporter().ShowMessage(kMsgCannotOpenFile, "Impossible to open file " + name.string(), MessageType::Error);
        return false;
    };
    std::unique_ptr<PathDxfFile, DxfFileCloser> file(path_dxf_open(name, PATH_DXF_MODE_READ));
    if (!file || !path_dxf_seek(file.get(), nullptr, PATH_DXF_SEEK_ENTITIES))
        return fail();
    // Read everything aside first: a damaged file leaves the collection as it was.
    std::vector<SymbolPiece> pieces;
    while (PathDxfEntity* raw = path_dxf_read_next(file.get(), nullptr)) {
        std::unique_ptr<PathDxfEntity, DxfRecordFree> record(raw);
        // Group code 8 holds the layer name in DXF. It is taken now because the record is freed at
        // the end of the pass.
        if (auto c = PieceOfRecord(*record))
            pieces.push_back({std::move(c), path_dxf_get_string(record.get(), 8)});
    }
    // A null record ends the loop both at the end of the file and on a read error, so the error is
    // asked for afterwards; pieces read up to then are freed on return.
    if (path_dxf_read_failed(file.get()))
        return fail();
    file.reset();
    RemoveAllCurves();
    CLayerTable* layers = GetLayerTable();
    if (layers)
        layers->RemoveAll();
    for (SymbolPiece& piece : pieces) {
        int16_t layer = 0;
        if (layers) {
            bool found = false;
            int at = layers->FindIndex(piece.layer, found);
            if (!found)
                at = layers->AddLayer(CLayer(piece.layer), false);
            layer = static_cast<int16_t>(std::max(at, 0));
        }
        const int i = AppendEmptyCurve();
        CCurve* c = GetAt(i);
        if (!c)
            continue;
        // The id given by the collection is saved and put back after the copy, so the -1 of the
        // piece cannot replace it.
        const int32_t id = c->id;
        c->Copy(*piece.entity);
        c->id = id;
        c->SetLayer(layer);
    }
    // What the drawing file could not hold is left out, with a message.
    if (RemoveUnstorableFrom(0) == 0)
        RecalcExtents(false);
    return true;
}
