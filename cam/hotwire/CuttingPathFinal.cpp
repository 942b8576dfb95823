// The final path of modes 1 and 2: the raw path with its routes grouped and
// connected, and the moves around the foam block and from and to home.

#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/PathSplit.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityProjection.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Points spread along an ascent per unit of its length.
constexpr double kSpreadPerLength = 0.2;
// Climbs lower than this are never merged with another.
constexpr double kGroupMinHeight = 20.0;
// Two climbs merge where they pass within this sideways, by a step up shorter than kGroupStep.
constexpr double kGroupReach = 5.0;
// The step is measured along the slant: 3 sideways leaves up to about 7.4 of height, and close to
// 5 sideways about 6.2.
constexpr double kGroupStep = 8.0;
// Horizontal runs of routes at least this long, flat within kRunFlatness.
constexpr double kRunMinLength = 10.0;
// AlignRouteRuns also uses this as the distance within which a point of a climb counts as the same
// point as an end of a run.
constexpr double kRunFlatness = 0.1;
// Links shorter than this need no test against the parts.
constexpr double kShortLink = 3.0;
// A link this close to the height of an earlier one moves onto that height, so
// that the links between parts line up; the line that finds its new ends
// reaches this far past both of them.
constexpr double kLinkAlign = 5.0;
constexpr double kLinkAlignReach = 2.0;

bool StartOf(CCurve& c, CPoint2D& p)
{
    return c.GetEndPoint(0, p);
}
bool EndOf(CCurve& c, CPoint2D& p)
{
    return c.GetEndPoint(1, p);
}

// Of the heights within kLinkAlign of y, the nearest (the first of equals).
std::optional<double> NearestLinkHeight(const std::vector<double>& heights, double y)
{
    // With heights 100 and 104, a y of 103 gives 104 and a y of 102 gives 100, the earlier of two
    // equally near ones. Nothing is returned when none is within reach.
    std::optional<double> best;
    for (const double h : heights)
        if (std::fabs(h - y) <= kLinkAlign && (!best || std::fabs(h - y) < std::fabs(*best - y)))
            best = h;
    return best;
}

// The one point where a line meets c; none when it meets it more or less often.
std::optional<CPoint2D> SingleIntersection(CCurve& line, CCurve& c)
{
    CPointList hits;
    GetIntersections(line, c, hits, IntersectMode::Plain);
    // A route that bends back meets the line twice, and then there is no telling where to split
    // it.
    if (hits.GetSize() != 1)
        return std::nullopt;
    return CPoint2D(hits.GetAt(0)->x, hits.GetAt(0)->y);
}

// The length along c up to its point nearest to p.
std::optional<double> LengthUpTo(CCurve& c, const CPoint2D& p)
{
    const std::optional<PathProjection> on = ProjectPointNearVertex(c, p.x, p.y, nullptr, 0.0);
    if (!on)
        return std::nullopt;
    return GetLengthAtParam(c, on->segment, on->param);
}

}  // namespace

// Adds a straight two-point element: at the end for a negative index, else before that index.
// Points that coincide add nothing and give false, so a caller that inserts several in a row moves
// its index on just after a true.
bool CCuttingPath::AddFinalElement(const CPoint2D& start, const CPoint2D& end, int32_t role, int32_t bubble,
                                   int insertIndex)
{
    if (PointDistance(start, end) < hotwire_tol::kSamePoint)
        return false;
    CCurve* c =
        insertIndex < 0 ? m_finalPath.GetAt(m_finalPath.AppendEmptyCurve()) : m_finalPath.InsertNewCurveAt(insertIndex);
    c->BeginPolylineSized(start.x, start.y, 4);
    c->AddPoint(end.x, end.y);
    c->CutAttributes().role = role;
    c->CutAttributes().bubble = bubble;
    c->CutAttributes().level = 0;
    return true;
}

// Lets a lower climb P join a higher one Q nearby on the same level: P keeps its lower part, steps
// across to Q and follows the upper part of Q. Q itself stays unchanged. The descent to P's part
// becomes the same line reversed. Returns whether anything was merged.
bool CCuttingPath::GroupConnections(CQVKCurves& path)
{
    // Points into the path, which stays valid as no element is added or removed while climbs are
    // grouped.
    struct Climb {
        CCurve* element;
        double height;
        CPointList points;  // along it, lowest first
    };
    std::vector<Climb> climbs;
    for (int i = 0; i < path.GetSize(); ++i) {
        CCurve* e = path.GetAt(i);
        if (e->GetCutAttributes().role != PathRole::Ascent)
            continue;
        const double height = e->GetExtents().Height();
        if (height < kGroupMinHeight)
            continue;
        Climb c{e, height, {}};
        // A climb 100 high asks for 100 * 0.2 + 2 = 22 points.
        DivideIntoPoints(*e, c.points, ContourPointCount(height * kSpreadPerLength + 2));
        // Sorted by height, so a lower index means a lower point; the searches below rely on that.
        c.points.SortByY(true);
        climbs.push_back(std::move(c));
    }
    // Lowest first, so a climb joins one at least as high and two climbs never join each other.
    // The changed climbs are those already passed, so the points of the candidates further on
    // still fit their elements.
    std::stable_sort(climbs.begin(), climbs.end(), [](const Climb& a, const Climb& b) { return a.height < b.height; });
    bool merged = false;
    for (std::size_t pi = 0; pi + 1 < climbs.size(); ++pi) {
        Climb& p = climbs[pi];
        const int level = p.element->GetCutAttributes().level;
        CRect2D r = p.element->GetExtents();
        r.Inflate(kGroupReach, kGroupReach);
        int mk = -1, ml = -1;
        Climb* q = nullptr;
        // The highest candidate is tried first and the first fit ends the search. The inflated box
        // rules out climbs too far away before any points are compared.
        for (std::size_t qi = climbs.size() - 1; qi > pi && mk < 0; --qi) {
            Climb& candidate = climbs[qi];
            if (candidate.element->GetCutAttributes().level != level || !r.Overlaps(candidate.element->GetExtents()))
                continue;
            for (int k = 2; k <= p.points.GetSize() - 2 && mk < 0; ++k) {
                const CPoint2D& pk = *p.points.GetAt(k);
                for (int l = 2; l <= candidate.points.GetSize() - 2; ++l) {
                    const CPoint2D& ql = *candidate.points.GetAt(l);
                    // The point on Q has to be the higher one, so that the step across still leads
                    // upwards, and the straight line between the two must not hit a part.
                    if (std::fabs(pk.x - ql.x) < kGroupReach && ql.y > pk.y && PointDistance(pk, ql) < kGroupStep &&
                        !SegmentHitsInnerRegions(pk, ql, level)) {
                        mk = k;
                        ml = l;
                        q = &candidate;
                        break;
                    }
                }
            }
        }
        if (mk < 0)
            continue;
        const CPoint2D ql = *q->points.GetAt(ml);
        // Leaves P as low as the straight line to the point on Q stays free. This step may
        // therefore end up longer than kGroupStep, which limits just the first match.
        while (mk > 1 && !SegmentHitsInnerRegions(*p.points.GetAt(mk - 1), ql, level))
            --mk;
        const CPoint2D pk = *p.points.GetAt(mk);
        // The climb of P up to Pk, across to Ql, then up along Q.
        CCurve upper(-1);
        upper.Copy(*q->element);
        CCurve qHead(-1);
        qHead.Copy(*q->element);
        CPoint2D qStart;
        if (!qHead.GetEndPoint(0, qStart))
            continue;
        const std::optional<PathProjection> onQ = ProjectPointNearVertex(qHead, ql.x, ql.y, nullptr, 0.0);
        const std::optional<PathProjection> onP = ProjectPointNearVertex(*p.element, pk.x, pk.y, nullptr, 0.0);
        if (!onQ || !onP)
            continue;
        CCurve pRest(-1);
        pRest.Copy(*p.element);
        CCurve backup(-1);
        backup.Copy(*p.element);
        const double alongQ = GetLengthAtParam(qHead, onQ->segment, onQ->param);
        const double alongP = GetLengthAtParam(*p.element, onP->segment, onP->param);
        // The split leaves the head in its first argument and the rest in its last: upper becomes
        // Q above the joining point, and P keeps what lies below its own. If either split fails, P
        // is put back from the backup and stays unmerged.
        if (alongQ <= 0.0 || alongP <= 0.0 || !SplitAtDistance(qHead, alongQ, upper) ||
            !SplitAtDistance(*p.element, alongP, pRest)) {
            p.element->Copy(backup);
            continue;
        }
        PathObj* joined = p.element->GetPath(1);
        CCurve::AppendPathToPath(upper.GetPath(1), joined);
        p.element->SetPath(joined, false, -1);
        p.element->UpdatePathBox();
        p.element->InvalidateCache();
        // The part is reached along the same merged line.
        const int32_t bubble = p.element->GetCutAttributes().bubble;
        for (int i = 0; i < path.GetSize(); ++i) {
            CCurve& d = *path.GetAt(i);
            if (d.GetCutAttributes().role == PathRole::Descent && d.GetCutAttributes().bubble == bubble) {
                // Copy overwrites the attributes, so the descent's own are saved and set again;
                // otherwise it would carry the role of an ascent.
                const CCutAttributes words = d.GetCutAttributes();
                d.Copy(*p.element);
                Reverse(d);
                d.CutAttributes() = words;
                break;
            }
        }
        merged = true;
    }
    return merged;
}

// Shortens the way between two neighbouring parts of one level: where a descent follows an ascent,
// both are cut at a low height and joined by a straight link instead of meeting at the top. The
// heights of the links made so far are kept, so that later ones can line up with them.
bool CCuttingPath::ConnectBubbles(CQVKCurves& path)
{
    const double minimum = m_options.minConnectDistance;
    bool linked = false;
    std::vector<double> linkHeights;
    for (int i = 0; i + 1 < path.GetSize(); ++i) {
        CCurve& ascent = *path.GetAt(i);
        CCurve& descent = *path.GetAt(i + 1);
        if (ascent.GetCutAttributes().role != PathRole::Ascent ||
            descent.GetCutAttributes().role != PathRole::Descent ||
            ascent.GetCutAttributes().level != descent.GetCutAttributes().level)
            continue;
        const double ascentLength = GetMeasure(ascent);
        if (ascentLength < minimum || GetMeasure(descent) < minimum)
            continue;
        const int level = ascent.GetCutAttributes().level;
        CPointList points;
        const int n = ContourPointCount(ascentLength * kSpreadPerLength);
        // Fewer than five points leave too little between the ends to choose from. An ascent 100
        // long gets 20 points.
        if (n < 5 || DivideIntoPoints(ascent, points, n) < 5)
            continue;
        const double top = points.GetAt(-1)->y;
        const CRect2D de = descent.GetExtents();
        for (int h = 2; h <= points.GetSize() - 2; ++h) {
            CPoint2D at = *points.GetAt(h);
            // A link has to lie at least the minimum distance below the top; once a point comes
            // closer than that, the scan for this pair ends.
            if (top - at.y < minimum)
                break;
            // The lowest height from which the next route is reached straight.
            CCurve across(-1);
            // Reaches 10 past the descent on both sides, so that a route at the very edge of its
            // box is still crossed.
            across.MakeLinePath(CPoint2D(de.left - 10.0, at.y), CPoint2D(de.right + 10.0, at.y));
            std::optional<CPoint2D> x = SingleIntersection(across, descent);
            if (!x || (PointDistance(*x, at) >= kShortLink && SegmentHitsInnerRegions(at, *x, level)))
                continue;
            // The points divide the ascent evenly, so the length follows from the index: for 100
            // long with 20 points, point 4 lies at 100 * 4 / 19, about 21.05.
            std::optional<double> alongAscent = ascentLength * h / (n - 1);
            // With an earlier link at 100, a link found at 103 tries to move to 100. The two ends
            // and the length along the ascent change together after all the tests pass; otherwise
            // the link stays at 103.
            if (const std::optional<double> earlier = NearestLinkHeight(linkHeights, at.y)) {
                // Both routes must be met once at that height, by a link that stays free.
                CCurve shifted(-1);
                shifted.MakeSegment(CPoint2D(x->x, *earlier), CPoint2D(at.x, *earlier), CurveKind::Line);
                // Routes may slant, so at the other height they can lie just outside the old ends;
                // the longer line still meets them.
                if (shifted.Lengthen(kLinkAlignReach, true) && shifted.Lengthen(kLinkAlignReach, false)) {
                    const std::optional<CPoint2D> onAscent = SingleIntersection(shifted, ascent);
                    const std::optional<CPoint2D> onDescent = SingleIntersection(shifted, descent);
                    if (onAscent && onDescent && !SegmentHitsInnerRegions(*onAscent, *onDescent, level)) {
                        if (const std::optional<double> along = LengthUpTo(ascent, *onAscent)) {
                            at = *onAscent;
                            x = onDescent;
                            alongAscent = along;
                        }
                    }
                }
            }
            const std::optional<double> alongDescent = LengthUpTo(descent, *x);
            if (!alongDescent)
                continue;
            // The ascent keeps its lower part and ascentRest takes the unused top. The backup is
            // needed because the ascent is already cut when the split of the descent can still
            // fail.
            CCurve ascentBackup(-1), ascentRest(-1), descentHead(-1);
            ascentBackup.Copy(ascent);
            ascentRest.Copy(ascent);
            descentHead.Copy(descent);
            if (!SplitAtDistance(ascent, *alongAscent, ascentRest))
                continue;
            // The descent keeps its part from the link point down.
            if (!SplitAtDistance(descentHead, *alongDescent, descent)) {
                ascent.Copy(ascentBackup);
                continue;
            }
            // The descent now starts where the ascent ends.
            CPointList v;
            descent.GetVertices(v);
            // The link has no element of its own: the end of the ascent becomes the first vertex
            // of the descent, so the first stretch of the descent is the link.
            v.InsertPoint(0, at.x, at.y);
            descent.BeginPolylineSized(v.GetAt(0)->x, v.GetAt(0)->y, v.GetSize() + 2);
            for (int k = 1; k < v.GetSize(); ++k)
                descent.AddPoint(v.GetAt(k)->x, v.GetAt(k)->y);
            // Stored after both splits have succeeded, so that later links line up just with ones
            // that exist. The break then limits each pair to one link, the lowest that was found.
            linkHeights.push_back(at.y);
            linked = true;
            break;
        }
    }
    return linked;
}

namespace {

// A horizontal run of a descent: the vertex indexes of its two ends.
struct RouteRun {
    // A descent with several level stretches has one record for each, sharing the element and
    // differing in the first index. The indexes stay valid because the alignment moves vertices
    // without adding or removing any.
    CCurve* element;
    int first;
    CPoint2D a, b;
    int32_t bubble, level;
};

// Draws the element again through the given points and keeps its attributes across the rebuild.
// The list must hold at least one point, as the first is read without a test.
void SetVertices(CCurve& c, const CPointList& v)
{
    const CCutAttributes words = c.GetCutAttributes();
    c.BeginPolylineSized(v.GetAt(0)->x, v.GetAt(0)->y, v.GetSize() + 2);
    for (int k = 1; k < v.GetSize(); ++k)
        c.AddPoint(v.GetAt(k)->x, v.GetAt(k)->y);
    c.CutAttributes() = words;
}

// The foot of p on the line through a and b.
CPoint2D FootOnLine(const CPoint2D& p, const CPoint2D& a, const CPoint2D& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    // The factor is not limited to the segment: for a at (0,100), b at (50,100) and p at (60,103)
    // it is 1.2 and the foot is (60,100), beyond b. If a and b coincide, the foot is a.
    const double t = l2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
    return CPoint2D(a.x + t * dx, a.y + t * dy);
}

}  // namespace

// Moves a level stretch of one descent onto the line of a nearly equal one that belongs to another
// part on another level, so that the two lie on one line. Each run moves once at most, onto the
// first that fits, and the ascents that share its points move with it.
void CCuttingPath::AlignRouteRuns(CQVKCurves& path)
{
    std::vector<RouteRun> runs;
    for (int i = 0; i < path.GetSize(); ++i) {
        CCurve* e = path.GetAt(i);
        if (e->GetCutAttributes().role != PathRole::Descent)
            continue;
        CPointList v;
        e->GetVertices(v);
        for (int k = 0; k + 1 < v.GetSize(); ++k) {
            const CPoint2D a = *v.GetAt(k), b = *v.GetAt(k + 1);
            if (PointDistance(a, b) >= kRunMinLength && std::fabs(a.y - b.y) <= kRunFlatness)
                runs.push_back({e, k, a, b, e->GetCutAttributes().bubble, e->GetCutAttributes().level});
        }
    }
    for (RouteRun& d : runs) {
        for (const RouteRun& h : runs) {
            // Also rules out comparing a run with itself.
            if (h.bubble == d.bubble || h.level == d.level)
                continue;
            const CPoint2D e1 = FootOnLine(d.a, h.a, h.b), e2 = FootOnLine(d.b, h.a, h.b);
            // Both ends have to be near the other run's line, not near the run itself, so runs far
            // apart sideways can line up as well. A run at height 103 moves onto one at 100; one
            // at 106 stays.
            if (PointDistance(e1, d.a) > kGroupReach || PointDistance(e2, d.b) > kGroupReach)
                continue;
            CPointList v;
            d.element->GetVertices(v);
            if (d.first + 1 >= v.GetSize())
                continue;
            // The ascents still have their points at the old place and can be found just by these
            // values, so they are kept before the run is changed.
            const CPoint2D old1 = d.a, old2 = d.b;
            v.GetAt(d.first)->x = e1.x;
            v.GetAt(d.first)->y = e1.y;
            v.GetAt(d.first + 1)->x = e2.x;
            v.GetAt(d.first + 1)->y = e2.y;
            SetVertices(*d.element, v);
            // The runs compared later see this one where it now lies: else two
            // runs that each move onto the other would only swap their heights.
            for (RouteRun& r : runs)
                if (r.element == d.element) {
                    r.a = *v.GetAt(r.first);
                    r.b = *v.GetAt(r.first + 1);
                }
            // The climbs keep to the runs they share with the descents: both
            // ends move, so that the climb's run stays level beside the descent's.
            for (int i = 0; i < path.GetSize(); ++i) {
                CCurve& a = *path.GetAt(i);
                if (a.GetCutAttributes().role != PathRole::Ascent)
                    continue;
                CPointList w;
                a.GetVertices(w);
                bool moved = false;
                // Changes the points in the list itself; the ascent is drawn again just when one
                // of them has moved.
                for (const auto& p : w) {
                    const CPoint2D q = *p;
                    if (PointDistance(q, old1) <= kRunFlatness) {
                        p->x = e1.x;
                        p->y = e1.y;
                        moved = true;
                    } else if (PointDistance(q, old2) <= kRunFlatness) {
                        p->x = e2.x;
                        p->y = e2.y;
                        moved = true;
                    }
                }
                if (moved)
                    SetVertices(a, w);
            }
            break;
        }
    }
}

// Adds the moves outside the parts in seven steps. Their order matters: each later step starts
// from the end the earlier ones have left, and the move from home is put in front of the entry
// move made in step 1. At least two elements and two levels are needed, otherwise nothing is
// added.
bool CCuttingPath::AddSafeMoves()
{
    if (m_finalPath.GetSize() < 2 || m_levels.GetSize() < 2)
        return false;
    const double leftX = m_block.left - m_options.safeLeft;
    const double rightX = m_block.right + m_options.safeRight;
    const double topY = m_block.top + m_options.safeUp;
    const double lastLevel = m_levels.GetAt(-1)->y;
    const CPoint2D upperLeft(leftX, topY), upperRight(rightX, topY), lowerRight(rightX, lastLevel);
    // Left and right are judged by the middle of the bubbles, not of the block, while the side
    // lines come from the block and its margins.
    const CRect2D all = GetBubblesExtents();
    const double centreX = (all.left + all.right) / 2.0;
    const CPoint2D home = m_homePoint;
    auto bubbleOf = [&](int i) { return m_finalPath.GetAt(i)->GetCutAttributes().bubble; };
    // A part with direction 1 is left on the right and entered from the left; any other, or a
    // missing one, the other way round.
    auto exitSide = [&](int bubble) {
        const CCuttingBubble* b = m_bubbles.GetAt(bubble);
        return b != nullptr && b->m_direction == 1 ? rightX : leftX;
    };
    auto entrySide = [&](int bubble) {
        const CCuttingBubble* b = m_bubbles.GetAt(bubble);
        return b != nullptr && b->m_direction == 1 ? leftX : rightX;
    };
    // Reads the path anew at each call, so a step sees the elements that were appended just before
    // it.
    auto lastEnd = [&] {
        CPoint2D e;
        EndOf(*m_finalPath.GetAt(m_finalPath.GetSize() - 1), e);
        return e;
    };
    auto sideRole = [&](double x) { return x > centreX ? PathRole::SafeRight : PathRole::SafeLeft; };

    // 1. Into the first part from its entry side.
    {
        CPoint2D s;
        StartOf(*m_finalPath.GetAt(0), s);
        const int32_t b = bubbleOf(0);
        AddFinalElement(CPoint2D(entrySide(b), s.y), s, PathRole::SafeUp, b, 0);
    }
    // 2. Between parts: along the level, or down the side to a lower level.
    for (int i = 0; i + 1 < m_finalPath.GetSize(); ++i) {
        CCurve& a = *m_finalPath.GetAt(i);
        CCurve& d = *m_finalPath.GetAt(i + 1);
        if (a.GetCutAttributes().role != PathRole::Ascent || d.GetCutAttributes().role != PathRole::Descent)
            continue;
        CPoint2D e, s;
        EndOf(a, e);
        StartOf(d, s);
        // Pairs joined by ConnectBubbles already meet and need no move.
        if (PointDistance(e, s) < hotwire_tol::kSamePoint)
            continue;
        const int32_t level = a.GetCutAttributes().level;
        const int32_t b = a.GetCutAttributes().bubble;
        const int32_t along = level == 0 ? PathRole::SafeUp : PathRole::OtherMove;
        // A higher level number lies further down. The way goes out to the exit side at the height
        // of the ascent's end, along the side to the height of the next start, and in again.
        if (level < d.GetCutAttributes().level) {
            const double side = exitSide(b);
            int at = i + 1;
            // The index advances just for a leg that was added; a leg without length is left out
            // and the others still follow each other correctly.
            at += AddFinalElement(e, CPoint2D(side, e.y), along, b, at) ? 1 : 0;
            at += AddFinalElement(CPoint2D(side, e.y), CPoint2D(side, s.y),
                                  side == rightX ? PathRole::SafeRight : PathRole::SafeLeft, b, at)
                      ? 1
                      : 0;
            AddFinalElement(CPoint2D(side, s.y), s, PathRole::OtherMove, b, at);
        } else {
            AddFinalElement(e, s, along, b, i + 1);
        }
    }
    // 3. Away from the last part.
    if (m_options.mode == PathMode::SmartGrid || m_options.cutBottomSlice || m_options.cutRightSlice ||
        m_options.applyHomeOut) {
        const CPoint2D e = lastEnd();
        const int32_t b = bubbleOf(m_finalPath.GetSize() - 1);
        if (m_options.mode == PathMode::TopDown) {
            // Without slices the path leaves on the side of home. With the bottom slice it leaves
            // on the opposite side, as that slice then crosses back towards home: home on the left
            // means out to the right and back to the left below. The right-side slice needs the
            // right side in either case.
            const bool towardsLeft =
                !m_options.cutRightSlice && ((home.x < centreX) != (m_options.cutBottomSlice != 0));
            AddFinalElement(e, CPoint2D(towardsLeft ? leftX : rightX, e.y), PathRole::SafeUp, b, -1);
        } else {
            AddFinalElement(e, CPoint2D(exitSide(b), e.y), PathRole::OtherMove, b, -1);
        }
    }
    // 4. The right-side slice.
    if (m_options.cutRightSlice) {
        const CPoint2D e = lastEnd();
        const int32_t b = bubbleOf(m_finalPath.GetSize() - 1);
        // Each branch cuts the right side and ends where the next step needs it: at the lower
        // right corner when the bottom slice follows, else at the upper right. From the left, the
        // path first goes over the top.
        if (e.x > centreX && m_options.cutBottomSlice) {
            AddFinalElement(e, upperRight, PathRole::OtherMove, b, -1);
            AddFinalElement(upperRight, lowerRight, PathRole::OtherMove, b, -1);
        } else if (e.x > centreX) {
            AddFinalElement(e, lowerRight, PathRole::OtherMove, b, -1);
            AddFinalElement(lowerRight, upperRight, PathRole::OtherMove, b, -1);
        } else {
            AddFinalElement(e, upperLeft, PathRole::SafeLeft, b, -1);
            AddFinalElement(upperLeft, upperRight, PathRole::SafeUp, b, -1);
            AddFinalElement(upperRight, lowerRight, PathRole::OtherMove, b, -1);
            if (!m_options.cutBottomSlice)
                AddFinalElement(lowerRight, upperRight, PathRole::OtherMove, b, -1);
        }
    }
    // 5. The bottom slice.
    if (m_options.cutBottomSlice) {
        const CPoint2D e = lastEnd();
        const int32_t b = bubbleOf(m_finalPath.GetSize() - 1);
        const CPoint2D down(e.x, lastLevel);
        // Adds nothing when the right-side slice has already ended at the bottom; the cut across
        // then starts right there.
        AddFinalElement(e, down, sideRole(e.x), b, -1);
        AddFinalElement(down, CPoint2D(e.x >= home.x ? leftX : rightX, lastLevel), PathRole::OtherMove, b, -1);
    }
    // 6. From home.
    if (m_options.applyHomeIn) {
        CPoint2D s;
        StartOf(*m_finalPath.GetAt(0), s);
        // Goes in front of the entry move of step 1, whose start is the point read here.
        if (PointDistance(s, home) > hotwire_tol::kSamePoint)
            AddFinalElement(home, s, home.x > centreX ? PathRole::SafeRight : PathRole::SafeLeft, bubbleOf(0), 0);
    }
    // 7. Back home, over the top when home lies on the other side.
    if (m_options.applyHomeOut) {
        CPoint2D e = lastEnd();
        const int32_t b = bubbleOf(m_finalPath.GetSize() - 1);
        // When home lies on the other side, the path first goes vertically to m_safeHeight and
        // across to the side line near home. The end is then read again, so that the last straight
        // move starts from there.
        if ((home.x >= centreX) != (e.x >= centreX)) {
            const CPoint2D up(e.x, m_safeHeight);
            AddFinalElement(e, up, sideRole(e.x), b, -1);
            AddFinalElement(up, CPoint2D(home.x >= centreX ? rightX : leftX, m_safeHeight), PathRole::SafeUp, b, -1);
            e = lastEnd();
        }
        AddFinalElement(e, home, home.x > centreX ? PathRole::SafeRight : PathRole::SafeLeft, b, -1);
    }
    return true;
}

// Starts afresh from a copy, so the raw path keeps the routes as they were found and can be edited
// further. Routes are grouped while still whole: grouping rewrites complete descents and would
// overwrite links made before it. The outer moves come last because they fill the gaps that remain
// between the routes.
bool CCuttingPath::BuildFinalPath()
{
    m_finalPath.CopyFrom(m_rawPath);
    if (m_rawPath.GetSize() > 0) {
        if (m_options.groupRoutes)
            GroupConnections(m_finalPath);
        if (m_options.connectBubbles)
            ConnectBubbles(m_finalPath);
        if (m_options.groupRoutes)
            AlignRouteRuns(m_finalPath);
        AddSafeMoves();
        // After all insertions, so that the ids follow the finished order.
        m_finalPath.RenumberIds();
    }
    // Also runs when the raw path is empty.
    BuildDwellPoints();
    return true;
}
