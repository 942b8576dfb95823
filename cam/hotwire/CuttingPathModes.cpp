// Modes 1 and 2: safe regions and levels, exit routes, the order of the parts
// and the final path with the moves around the foam block.

#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CandidateIndex.h"
#include "cam/hotwire/HotwireMessages.h"
#include "cam/hotwire/MachineProgramCheck.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityProjection.h"
#include "platform/base/ProgressPort.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Level lines and columns closer than this merge into one.
constexpr double kLaneMerge = 0.21;
// The scans step this finely once they have met a part.
constexpr double kLaneStep = 0.2;
// Steps of the smart grid's lane scan at most: one lane step after another up
// a block as tall as the longest machine's run.
constexpr int kMaxLaneSteps = static_cast<int>(kMaxMachineLengthMM / kLaneStep);
// The bottom level lies this far below the lowest safe region.
constexpr double kBottomLevelGap = 5.0;
// Segments shorter than this never count as crossing an inner safe region.
constexpr double kShortSegment = 5.0;
// A candidate is a corner of the safe region when the direction turns more
// than this (radians).
constexpr double kEntryCornerTurn = 0.7993607974134028;
// Routes whose downward travel differs by more than this are judged by it.
constexpr double kDescentDifference = 3.0;

// Intersects a throwaway two-point path with the curve. Just the outline is tested, so a segment
// lying wholly inside a closed curve without touching it gives false; ShortenRoute adds a
// containment test for that case.
bool Crosses(CCurve& c, const CPoint2D& a, const CPoint2D& b)
{
    CCurve line(-1);
    line.MakeLinePath(a, b);
    CPointList hits;
    GetIntersections(line, c, hits, IntersectMode::Plain);
    return hits.GetSize() > 0;
}

// Whether segment ab comes within kHitRoom of a box. A curve inside the box
// can meet the segment only then, so the indexed searches skip the
// intersection otherwise; the room is far wider than any intersection
// tolerance.
constexpr double kHitRoom = 0.5;
// Compares the box of the segment, not the segment itself, so true is no proof of a hit. Example:
// a segment from (0,0) to (10,10) passes for a box whose left side is at 10.4 (10 + 0.5 >= 10.4)
// and is skipped for one at 10.6.
bool SegmentMayMeet(const CRect2D& box, const CPoint2D& a, const CPoint2D& b)
{
    return std::min(a.x, b.x) - kHitRoom <= box.right && std::max(a.x, b.x) + kHitRoom >= box.left &&
           std::min(a.y, b.y) - kHitRoom <= box.top && std::max(a.y, b.y) + kHitRoom >= box.bottom;
}

// With a box (c's extents), segments far from it are not intersected.
bool CrossesPolyline(CCurve& c, const CPointList& points, int first, const CRect2D* box)
{
    // The first segment tested runs from point first to point first + 1. RouteIsClear passes 1 and
    // so leaves out the piece between points 0 and 1.
    for (int i = first + 1; i < points.GetSize(); ++i) {
        const CPoint2D& a = *points.GetAt(i - 1);
        const CPoint2D& b = *points.GetAt(i);
        if (box != nullptr && !SegmentMayMeet(*box, a, b))
            continue;
        if (Crosses(c, a, b))
            return true;
    }
    return false;
}

void MakePolyline(CCurve& c, const CPointList& points)
{
    // Point 0 is read without a check, so the list must hold at least one point.
    c.BeginPolylineSized(points.GetAt(0)->x, points.GetAt(0)->y, points.GetSize() + 2);
    for (int i = 1; i < points.GetSize(); ++i)
        c.AddPoint(points.GetAt(i)->x, points.GetAt(i)->y);
}

// The largest region of an offset as a plain closed polyline.
std::unique_ptr<CCurve> LargestOutline(CCurve& region, double distance)
{
    // An offset can fall apart into several regions, and the one with the greatest absolute area
    // is kept, whichever way its outline runs. Callers get nullptr when the offset fails, gives
    // nothing, or does not convert to a polyline.
    CQVKCurves result;
    if (!region.OffsetRegion(result, distance) || result.GetSize() == 0)
        return nullptr;
    CCurve* largest = nullptr;
    // Starting below zero lets even a region of area 0 be picked.
    double area = -1;
    for (int i = 0; i < result.GetSize(); ++i) {
        const double a = std::fabs(GetArea(*result.GetAt(i)));
        if (a > area) {
            area = a;
            largest = result.GetAt(i);
        }
    }
    auto outline = std::make_unique<CCurve>(-1);
    outline->Copy(*largest);
    ConvertRegionToPolyline(*outline);
    if (outline->GetKind() != CurveKind::Polyline)
        return nullptr;
    return outline;
}

// Runs of lanes closer than kLaneMerge become one lane at their middle.
std::vector<double> MergeLanes(const std::vector<double>& lanes)
{
    // A run is chained from neighbour to neighbour, so it can be far longer than kLaneMerge.
    // Example: 10.0, 9.8, 9.6, 5.0 gives 9.8 and 5.0. The lanes must come in rising or falling
    // order, and the scans' step of 0.2 is just under the 0.21 limit, so successive lanes of one
    // gap hang together.
    std::vector<double> merged;
    std::size_t i = 0;
    while (i < lanes.size()) {
        std::size_t j = i;
        while (j + 1 < lanes.size() && std::fabs(lanes[j + 1] - lanes[j]) < kLaneMerge)
            ++j;
        merged.push_back((lanes[i] + lanes[j]) / 2.0);
        i = j + 1;
    }
    return merged;
}

// The memo of the exit-route walks over the bubbles as they are now.
std::unique_ptr<ExitRouteMemo> MakeExitRouteMemo(const CCuttingBubbleArray& bubbles)
{
    // This is a snapshot: boxes and candidate counts are copied once, so the memo must be dropped
    // when regions, contours or candidates change. One entry is pushed per bubble, even without
    // outlines, because the memo is addressed by bubble index.
    std::vector<ExitRouteMemo::Part> parts;
    parts.reserve(static_cast<std::size_t>(bubbles.GetSize()));
    for (int i = 0; i < bubbles.GetSize(); ++i) {
        const CCuttingBubble& b = *bubbles.GetAt(i);
        ExitRouteMemo::Part part;
        part.candidates = b.m_candidates.GetSize();
        if (b.m_outerSafeRegion)
            part.outerSafeBox = b.m_outerSafeRegion->GetExtents();
        if (b.m_contour)
            part.contourBox = b.m_contour->GetExtents();
        parts.push_back(part);
    }
    return std::make_unique<ExitRouteMemo>(std::move(parts));
}

// Where the drop along ab from a bubble lands: the lowest hit on another
// part's outer safe region, ties to the first part and its first hit as the
// plain scan has them. Only the parts whose boxes the segment passes are
// intersected, lowest box first, until a box begins above the lowest hit found.
ExitRouteMemo::Landing FindLanding(const CCuttingBubbleArray& bubbles, const ExitRouteMemo& memo, int bubble,
                                   const CPoint2D& a, const CPoint2D& b)
{
    // Each passed part is stored with the lowest height at which a hit on it is expected, its box
    // bottom less kHitRoom. Sorting by that height lets the search stop early.
    std::vector<std::pair<double, int>> passed;
    for (int i = 0; i < bubbles.GetSize(); ++i) {
        const std::optional<CRect2D>& box = memo.PartAt(i).outerSafeBox;
        if (i == bubble || !bubbles.GetAt(i)->m_outer || !box)
            continue;
        if (SegmentMayMeet(*box, a, b))
            passed.emplace_back(box->bottom - kHitRoom, i);
    }
    std::sort(passed.begin(), passed.end());
    ExitRouteMemo::Landing landing;
    double lowest = 1e30;
    for (const auto& [bottom, i] : passed) {
        // The remaining parts begin even higher, so none of them can hold a lower hit.
        if (bottom > lowest)
            break;
        CCurve line(-1);
        line.MakeLinePath(a, b);
        CPointList hits;
        GetIntersections(line, *bubbles.GetAt(i)->m_outerSafeRegion, hits, IntersectMode::Plain);
        for (const auto& h : hits) {
            // Parts are visited by height and not by index, so a tie needs the index test to give
            // the same winner as the plain loop in WalkRouteStep. Example: hits at y = 40 on part
            // 5 and then on part 2 end with part 2. Equal hits on the same part keep the first.
            if (h->y < lowest || (h->y == lowest && i < landing.bubble)) {
                lowest = h->y;
                landing.hit = CPoint2D(h->x, h->y);
                landing.bubble = i;
            }
        }
    }
    return landing;
}

}  // namespace

void CCuttingBubble::CollectSafeCandidates(int processingTime, double cuttingTolerance)
{
    m_candidates.RemoveAll();
    if (!m_outerSafeRegion)
        return;
    // The arcs are fitted into the stored region itself, so this has to come before the outline is
    // divided if the candidates are to lie on the fitted outline.
    FitArcs(*m_outerSafeRegion, cuttingTolerance);
    if (m_innerSafeRegion)
        FitArcs(*m_innerSafeRegion, cuttingTolerance);
    // The spacing sets how fine the route search is: processing time 1 gives 3.0, 2 gives 2.0 and
    // other values give 5.0. An outline 300 long at spacing 5.0 passes 300 / 5 + 2 = 62 to
    // ContourPointCount.
    const double step = processingTime == 1 ? 3.0 : processingTime == 2 ? 2.0 : 5.0;
    const int k = ContourPointCount(GetMeasure(*m_outerSafeRegion) / step + 2.0);
    // With a count of two or less the list stays empty, and SearchExitRoute then reports failure
    // for an outer part.
    if (k > 2) {
        DivideIntoPoints(*m_outerSafeRegion, m_candidates, k);
        // The last point repeats the first on the closed outline.
        m_candidates.RemoveLast();
    }
}

void CCuttingBubble::SelectEntryCandidates(CPointList& out, int connectionsType, int processingTime)
{
    // A fixed entry is returned alone and skips the filters below. Otherwise connections type 1
    // takes corners in the upper part, type 2 all upper candidates and other types the first
    // candidate; the result is then filtered by visibility and thinned.
    out.RemoveAll();
    if (m_entryFixed) {
        out.AddPoint(m_fixedEntry.x, m_fixedEntry.y);
        return;
    }
    const CRect2D e = m_contour->GetExtents();
    const double h = e.Height();
    auto upperPoints = [&] {
        // The limit is measured on the contour, although the candidates lie on the region around
        // it. With a contour from y = 0 to 100, candidates from y = 75 upwards count.
        for (const auto& c : m_candidates)
            if (c->y >= e.bottom + 0.75 * h)
                out.AddCopy(*c);
    };
    if (connectionsType == 1) {
        const int n = m_candidates.GetSize();
        // The height limit drops from 75 to 60 and then 45 percent of the contour's height, and
        // the first round that finds a corner ends the search.
        for (int r = 0; r < 3 && out.IsEmpty(); ++r) {
            const double threshold = e.bottom + h * (0.75 - 0.15 * r);
            for (int i = 0; i < n; ++i) {
                const CPoint2D& c = *m_candidates.GetAt(i);
                if (c.y < threshold)
                    continue;
                // At the ends of the list the neighbours are asked for as -1 and n, so this relies
                // on GetAt accepting both indices.
                const CPoint2D& prev = *m_candidates.GetAt(i - 1);
                const CPoint2D& next = *m_candidates.GetAt(i + 1);
                double turn =
                    std::fabs(std::atan2(c.y - prev.y, c.x - prev.x) - std::atan2(next.y - c.y, next.x - c.x));
                while (turn > 2 * std::numbers::pi)
                    turn -= 2 * std::numbers::pi;
                if (turn > kEntryCornerTurn)
                    out.AddCopy(c);
            }
        }
        if (out.IsEmpty())
            upperPoints();
    } else if (connectionsType == 2) {
        upperPoints();
    } else if (m_candidates.GetSize() > 0) {
        out.AddCopy(*m_candidates.GetAt(0));
    }
    // Only candidates that see the sky past their own contour.
    for (int i = out.GetSize() - 1; i >= 0; --i) {
        // The loop runs backwards because RemoveAt shifts the later points. The test line goes
        // straight up from 1.0 above the candidate to 10.0 above the contour.
        const CPoint2D& c = *out.GetAt(i);
        if (Crosses(*m_contour, CPoint2D(c.x, c.y + 1.0), CPoint2D(c.x, e.top + 10.0)))
            out.RemoveAt(i);
    }
    const int limit = processingTime == 0 ? 5 : processingTime == 1 ? 20 : processingTime == 2 ? 40 : 25;
    // Each removal moves the next point into place i before i grows, so a pass drops about every
    // second point and keeps the first and last. Example with limit 5: 12 points become 7, then 4.
    // The result can therefore be well below the limit.
    while (out.GetSize() > limit) {
        for (int i = 1; i < out.GetSize() - 1; ++i)
            out.RemoveAt(i);
    }
    // If the filter removed everything, the first candidate is used without the visibility test,
    // so a part with candidates still gets an entry to try.
    if (out.IsEmpty() && m_candidates.GetSize() > 0)
        out.AddCopy(*m_candidates.GetAt(0));
}

CRect2D CCuttingPath::GetSafeRegionsExtents() const
{
    // A negative level switches off the level filter in GetLevelExtents.
    return GetLevelExtents(-1);
}

CRect2D CCuttingPath::GetLevelExtents(int level) const
{
    CRect2D all;
    // The first box is assigned rather than united, so the default rectangle cannot stretch the
    // result. If no part qualifies, that default rectangle is returned.
    bool any = false;
    for (int i = 0; i < m_bubbles.GetSize(); ++i) {
        const CCuttingBubble& b = *m_bubbles.GetAt(i);
        if (!b.m_outer || !b.m_outerSafeRegion || (level >= 0 && b.m_level != level))
            continue;
        if (any)
            all.Union(all, b.m_outerSafeExtents);
        else
            all = b.m_outerSafeExtents;
        any = true;
    }
    return all;
}

bool CCuttingPath::SegmentHitsInnerRegion(const CPoint2D& a, const CPoint2D& b, int bubble)
{
    CCuttingBubble* k = m_bubbles.GetAt(bubble);
    // A missing bubble or one without an inner region counts as not hit.
    return k != nullptr && k->m_innerSafeRegion && Crosses(*k->m_innerSafeRegion, a, b);
}

bool CCuttingPath::SegmentHitsInnerRegions(const CPoint2D& a, const CPoint2D& b, int level)
{
    // Short pieces are let through without any test, whatever they cross. A negative level tests
    // the parts of all levels.
    if (PointDistance(a, b) < kShortSegment)
        return false;
    const bool indexed = m_inlineSearch == InlineSearch::SpatialIndex;
    for (int i = 0; i < m_bubbles.GetSize(); ++i) {
        const CCuttingBubble& k = *m_bubbles.GetAt(i);
        if (indexed && k.m_innerSafeRegion && !SegmentMayMeet(k.m_innerSafeRegion->GetExtents(), a, b))
            continue;
        if (k.m_outer && (level < 0 || k.m_level == level) && SegmentHitsInnerRegion(a, b, i))
            return true;
    }
    return false;
}

int CCuttingPath::BuildSafeRegions()
{
    // Returns 1 when the regions are ready, -1 when the outer regions of two parts cross, which
    // PrepareSafeRegions answers with a smaller distance, and 0 when an outline fails or the user
    // cancels. The three passes share one progress bar of 3n steps.
    const int n = m_bubbles.GetSize();
    m_progress = OpenProgress({ProgressKind::Working, "", HotwireText(IDS_PATH_STEP_3), CancelToken()});
    Progress(0, 3LL * n);
    for (int i = 0; i < n; ++i) {
        CCuttingBubble& b = *m_bubbles.GetAt(i);
        if (!b.m_outer || b.m_candidates.GetSize() <= 1)
            continue;
        for (int k = 0; k < n; ++k) {
            CCuttingBubble& other = *m_bubbles.GetAt(k);
            // An outer part loses that status when its first candidate lies inside the contour of
            // a part that is not outer. The change takes effect at once, so a part demoted here
            // can itself demote a later one. The candidates are those from before this call, since
            // new ones are collected further down.
            if (k != i && !other.m_outer && other.m_contour &&
                ContainsPoint(*other.m_contour, *b.m_candidates.GetAt(0))) {
                b.m_outer = 0;
                break;
            }
        }
        Progress(i + 1, 3LL * n);
    }
    m_safeHeight = m_block.top + m_options.safeUp;
    for (int i = 0; i < n && !Cancelled(); ++i) {
        CCuttingBubble& b = *m_bubbles.GetAt(i);
        if (!b.m_outer)
            continue;
        if (!b.m_region || b.m_region->GetKind() != CurveKind::Region)
            return 0;
        CCurve outline(-1);
        outline.Copy(*b.m_region);
        // Removing index 0 moves the next island there, so the loop ends when none is left. The
        // offsets then follow just the outside of the part.
        while (GetIslandCount(outline) > 0)
            RemoveIsland(outline, 0);
        b.m_outerSafeRegion = LargestOutline(outline, m_workingSafeDistance);
        // The inner region lies 0.5 closer to the part. Routes run along points of the outer
        // region but are tested against the inner one, so following the outer outline does not
        // count as a collision. With a distance of 5, the two lie at 5 and 4.5.
        b.m_innerSafeRegion = LargestOutline(outline, m_workingSafeDistance - 0.5);
        if (!b.m_outerSafeRegion || !b.m_innerSafeRegion)
            return 0;
        // WalkRouteStep depends on this direction: on a clockwise outline, rising candidate
        // indices climb the left side and descend the right side.
        if (!CCurve::IsPathClockwise(b.m_outerSafeRegion->GetPath(1)))
            Reverse(*b.m_outerSafeRegion);
        b.m_outerSafeExtents = b.m_outerSafeRegion->GetExtents();
        b.m_innerSafeExtents = b.m_innerSafeRegion->GetExtents();
        b.CollectSafeCandidates(m_options.processingTime, CuttingTolerance());
        Progress(n + i + 1, 3LL * n);
    }
    for (int i = 0; i < n && !Cancelled(); ++i) {
        CCuttingBubble& a = *m_bubbles.GetAt(i);
        if (!a.m_outer)
            continue;
        for (int j = i + 1; j < n; ++j) {
            CCuttingBubble& b = *m_bubbles.GetAt(j);
            // The comparison of extents spares the costly intersection for parts that lie apart.
            if (!b.m_outer || !a.m_outerSafeExtents.Overlaps(b.m_outerSafeExtents))
                continue;
            CPointList hits;
            GetIntersections(*a.m_outerSafeRegion, *b.m_outerSafeRegion, hits, IntersectMode::Plain);
            if (hits.GetSize() > 0)
                return -1;
        }
        Progress(2LL * n + i + 1, 3LL * n);
    }
    // A cancel merely ends the loops above, so it has to be turned into 0 here.
    return Cancelled() ? 0 : 1;
}

int CCuttingPath::PrepareSafeRegions()
{
    // Repeats the build with half the distance until no outer regions cross, but not below 1.0.
    // Example: 3 is followed by 1.5 and then 1.0, and a crossing at 1.0 is an error. The lowered
    // distance stays in m_workingSafeDistance and also sets the steps of the smart grid.
    bool lowered = false;
    for (;;) {
        const int r = BuildSafeRegions();
        m_progress.reset();
        if (r == 1) {
            if (lowered)
                ReportHotwire(IDS_SAFE_DISTANCE_LOWERED, MessageType::Information);
            return 1;
        }
        if (r == 0) {
            if (!Cancelled())
                HotwireBeep();
            return 0;
        }
        // The limit just above 1.0 ends the loop: at exactly 1.0 the max below would give 1.0
        // again forever.
        if (m_workingSafeDistance >= 1.0000001) {
            m_workingSafeDistance = std::max(1.0, m_workingSafeDistance / 2.0);
            lowered = true;
            continue;
        }
        ReportHotwire(IDS_PARTS_TOO_NEAR, MessageType::Error);
        return 0;
    }
}

void CCuttingPath::SetLevelsTopDown()
{
    // Two lines make a single band with index 0. CreatePathTopDown does not call AssignLevels, so
    // the parts need to have level 0 for the walks and for OrderBubbles. Just the y of a level
    // point is used; x is a filler.
    m_levels.RemoveAll();
    m_levels.AddPoint(0.0, m_safeHeight);
    m_levels.AddPoint(0.0, GetSafeRegionsExtents().bottom - kBottomLevelGap);
}

bool CCuttingPath::FindRowObstacle(double y, double& bottom) const
{
    // Reports the first part in list order whose inner extents cover y, which need not be the
    // lowest one. The scan moves below it and asks again, so overlapping parts are passed one
    // after another.
    for (int i = 0; i < m_bubbles.GetSize(); ++i) {
        const CCuttingBubble& b = *m_bubbles.GetAt(i);
        if (b.m_outer && b.m_innerSafeRegion && b.m_innerSafeExtents.bottom <= y && y <= b.m_innerSafeExtents.top) {
            bottom = b.m_innerSafeExtents.bottom;
            return true;
        }
    }
    return false;
}

bool CCuttingPath::FindColumnObstacle(double x, double& right, int level) const
{
    // The counterpart of FindRowObstacle for x, limited to the parts of one level. The levels must
    // have been assigned before.
    for (int i = 0; i < m_bubbles.GetSize(); ++i) {
        const CCuttingBubble& b = *m_bubbles.GetAt(i);
        if (b.m_outer && b.m_innerSafeRegion && b.m_level == level && b.m_innerSafeExtents.left <= x &&
            x <= b.m_innerSafeExtents.right) {
            right = b.m_innerSafeExtents.right;
            return true;
        }
    }
    return false;
}

bool CCuttingPath::SetLevelsSmartGrid()
{
    // Scans downwards in coarse steps of 2w until it meets a part, jumps 0.1 below that part, and
    // then records each free height at the fine step. MergeLanes turns every gap into one line at
    // its middle. Example: with parts above y = 60 and below y = 50, the heights 59.9 to 50.1 are
    // recorded and give a level at 55.
    const double w = m_workingSafeDistance;
    std::vector<double> lanes = {m_safeHeight};
    double y = m_blockHeight + m_partsOffsetY - 2 * w;
    const double low = m_partsOffsetY - w;
    bool reached = false;
    int steps = 0;
    while (y > low) {
        // A block taller than any machine, or one so far off that a step no
        // longer lowers the height, gets no grid: the top-down levels serve it.
        if (++steps > kMaxLaneSteps)
            return false;
        const double before = y;
        double bottom = 0.0;
        if (FindRowObstacle(y, bottom)) {
            y = bottom - 0.1;
            reached = true;
        } else if (reached) {
            lanes.push_back(y);
            y -= kLaneStep;
        } else {
            y -= 2 * w;
        }
        // Written as a negation so that a height that is not a number also ends the scan.
        if (!(y < before))
            return false;
    }
    // The old levels are replaced after the scan has succeeded; the early returns above leave them
    // as they were.
    m_levels.RemoveAll();
    for (double l : MergeLanes(lanes))
        m_levels.AddPoint(0.0, l);
    m_levels.AddPoint(0.0, GetSafeRegionsExtents().bottom - kBottomLevelGap);
    // The top and bottom lines alone would be the same as the top-down levels, so at least one
    // line between them is required.
    return m_levels.GetSize() > 2;
}

void CCuttingPath::AssignLevels()
{
    for (int i = 0; i + 1 < m_levels.GetSize(); ++i) {
        // Levels run from top to bottom, and a part belongs to the band whose two lines enclose
        // its inner extents strictly. Example: with lines at 110, 55 and -5, a part from 60 to 100
        // gets level 0 and one from 5 to 50 gets level 1. A part that fits no band keeps the level
        // it had.
        const double upper = m_levels.GetAt(i)->y, lower = m_levels.GetAt(i + 1)->y;
        for (int k = 0; k < m_bubbles.GetSize(); ++k) {
            CCuttingBubble& b = *m_bubbles.GetAt(k);
            if (b.m_innerSafeRegion && b.m_innerSafeExtents.top < upper && b.m_innerSafeExtents.bottom > lower)
                b.m_level = i;
        }
    }
}

bool CCuttingPath::GetColumnsOfLevel(std::vector<double>& xs, int level)
{
    // The same scan as for the rows, from left to right over one level. It starts 2w left of the
    // first line, steps coarsely to the first part and then records the gaps finely. When it
    // returns false, xs is unchanged, and OrderBubbles treats the level as one piece.
    const double w = m_workingSafeDistance;
    const CRect2D e = GetLevelExtents(level);
    std::vector<double> lanes = {e.left - 1};
    double x = e.left - 1 - 2 * w;
    const double xmax = e.right - w;
    bool reached = false;
    int steps = 0;
    while (x < xmax) {
        // As for the rows: a level wider than any machine, or one where a step
        // no longer moves on, gets no columns.
        if (++steps > kMaxLaneSteps)
            return false;
        const double before = x;
        double right = 0.0;
        if (FindColumnObstacle(x, right, level)) {
            x = right + 0.1;
            reached = true;
        } else if (reached) {
            lanes.push_back(x);
            x += kLaneStep;
        } else {
            x += 2 * w;
        }
        if (!(x > before))
            return false;
    }
    xs = MergeLanes(lanes);
    // Lines right of the last useful position are dropped, because the right edge of the block
    // closes the list below. If nothing is left, the left edge of the block opens it, so there is
    // at least one column.
    while (!xs.empty() && xs.back() > xmax)
        xs.pop_back();
    if (xs.empty())
        xs.push_back(m_block.left - 1);
    xs.push_back(m_block.right + 1);
    return xs.size() > 1;
}

bool CCuttingPath::RouteIsClear(const CPointList& route)
{
    // A route of fewer than three points, an empty one included, counts as not clear.
    // TryExitRoutes relies on this after a failed walk. The test uses the contours themselves and
    // not the regions around them.
    if (route.GetSize() < 3)
        return false;
    const bool indexed = m_inlineSearch == InlineSearch::SpatialIndex;
    // The corners of the box of the segments tested: a part far from it is
    // far from each of them.
    CPoint2D low = *route.GetAt(1), high = low;
    for (int i = 2; i < route.GetSize(); ++i) {
        const CPoint2D& p = *route.GetAt(i);
        low = CPoint2D(std::min(low.x, p.x), std::min(low.y, p.y));
        high = CPoint2D(std::max(high.x, p.x), std::max(high.y, p.y));
    }
    for (int i = 0; i < m_bubbles.GetSize(); ++i) {
        CCuttingBubble& b = *m_bubbles.GetAt(i);
        if (!b.m_outer || !b.m_contour)
            continue;
        // The memo exists just during an indexed search, and its box is filled for each bubble
        // that had a contour when the memo was made. The empty rectangle of the plain search is
        // not read, as both uses below depend on indexed.
        const CRect2D box = m_routeMemo ? *m_routeMemo->PartAt(i).contourBox
                            : indexed   ? b.m_contour->GetExtents()
                                        : CRect2D();
        if (indexed && !SegmentMayMeet(box, low, high))
            continue;
        if (CrossesPolyline(*b.m_contour, route, 1, indexed ? &box : nullptr))
            return false;
    }
    return true;
}

void CCuttingPath::KeepBetterRoute(CPointList& best, const CPointList& route, bool& done)
{
    if (route.IsEmpty())
        return;
    if (!best.IsEmpty()) {
        const double a = best.TotalDescent(), b = route.TotalDescent();
        // Example: descents of 12 and 5 differ by 7, so the route with 5 wins even if it is
        // longer; with 12 and 10 the shorter route wins.
        if (std::fabs(a - b) > kDescentDifference) {
            if (!(b < a))
                return;
        } else if (!(route.Length() < best.Length())) {
            return;
        }
    }
    // The collision test comes last because it is the costly one; routes that would lose anyway do
    // not reach it.
    if (!RouteIsClear(route))
        return;
    best.CopyFrom(route);
    // A route hardly longer than its rise cannot be improved much, so the search may stop.
    // Example: straight up from y = 50 to 110 gives 60 / 61, below 1. The added 1.0 leaves room
    // for a small detour and avoids a division by zero on a level route.
    const double rise = best.GetAt(-1)->y - best.GetAt(0)->y + 1.0;
    done = best.Length() / rise < 1.0;
}

bool CCuttingPath::WalkRouteStep(int bubble, const CPoint2D& p, bool random, CPointList& route, int& nextBubble)
{
    // Takes the route past one bubble: to the candidate nearest p, along the outline until the way
    // up is free of this part, and then up to the level line or to the next part in the way, which
    // is returned in nextBubble. On false the route may be left half built, and WalkExitRoute
    // clears it.
    ++m_stepCounter;
    nextBubble = -1;
    CCuttingBubble& k = *m_bubbles.GetAt(bubble);
    const double level = m_levels.GetAt(k.m_level)->y;
    const int n = k.m_candidates.GetSize();
    int f = k.m_candidates.FindNearestIndex(p);
    if (n == 0 || f < 0)
        return false;
    // Must be read before the candidate is added: at this point the route of a first step holds
    // just the entry.
    const bool firstStep = route.GetSize() == 1;
    route.AddCopy(*k.m_candidates.GetAt(f));
    // Whether the line from 1.0 above a candidate up to the level meets the part's own inner
    // region. The answer depends on the level as well, so stored answers hold while levels and
    // regions stay unchanged.
    auto blockedAt = [&](int i) {
        if (m_routeMemo)
            if (const std::optional<bool> known = m_routeMemo->BlockedAbove(bubble, i))
                return *known;
        const CPoint2D& c = *k.m_candidates.GetAt(i);
        const bool hit = SegmentHitsInnerRegion(CPoint2D(c.x, c.y + 1.0), CPoint2D(c.x, level), bubble);
        if (m_routeMemo)
            m_routeMemo->SetBlockedAbove(bubble, i, hit);
        return hit;
    };
    const bool blocked = blockedAt(f);
    int d = 1;
    int last = f;  // the candidate the drop starts from
    if (blocked) {
        if (random) {
            // A random side lets repeated trials from the same entry produce different routes.
            d = NextRandom() <= 16383 ? -1 : 1;
        } else {
            const CPoint2D& c = *k.m_candidates.GetAt(f);
            const CPoint2D& prev = *k.m_candidates.GetAt(f - 1);
            const CPoint2D& next = *k.m_candidates.GetAt(f + 1);
            const bool left = c.x < (k.m_outerSafeExtents.left + k.m_outerSafeExtents.right) / 2.0;
            // On the first step the walk heads for the nearer side: in the left half towards
            // smaller x, in the right half towards larger x. Example: on the left with prev.x = 4
            // and next.x = 6, the difference is 2, so d is -1 and the walk goes towards 4. Where
            // both neighbours share the same x, it goes upwards.
            if (firstStep) {
                if (std::fabs(prev.x - c.x) + std::fabs(next.x - c.x) < hotwire_tol::kSamePoint)
                    d = next.y > prev.y ? 1 : -1;
                else if (left)
                    d = next.x - prev.x < 0 ? 1 : -1;
                else
                    d = next.x - prev.x > 0 ? 1 : -1;
            } else {
                // After landing on a part from below, the walk climbs the nearer side, which on a
                // clockwise outline means rising indices on the left and falling ones on the
                // right.
                d = left ? 1 : -1;
            }
        }
        int i = f;
        for (;;) {
            // Adding n before the second remainder keeps the index valid when walking backwards:
            // from 0 with d = -1 and n = 40 it becomes 39.
            i = ((i + d) % n + n) % n;
            const CPoint2D& c = *k.m_candidates.GetAt(i);
            // Coming back to a point already on the route means going round in a circle, around
            // this part or back to an earlier one. This also ends the loop when no candidate has a
            // free way up.
            if (route.HasPointNear(c, hotwire_tol::kSamePoint))
                return false;
            route.AddCopy(c);
            if (!blockedAt(i))
                break;
        }
        last = i;
    }
    const CPoint2D q = *route.GetAt(-1);
    // After a walk along the outline, the test line is moved 1.0 away from the part: to the left
    // when climbing with d = 1, otherwise to the right. It also starts 0.1 lower. The line runs
    // upwards, so the lowest hit is the first obstacle met.
    const double shift = !blocked ? 0.0 : d == 1 ? -1.0 : 1.0;
    const CPoint2D a(q.x + shift, q.y - 0.1), b(q.x + shift, level);
    CPoint2D hit;
    if (m_routeMemo) {
        // The side belongs to the key, because the same candidate has a different test line for
        // each shift.
        const int side = static_cast<int>(shift);
        if (!m_routeMemo->LandingOf(bubble, last, side))
            m_routeMemo->SetLanding(bubble, last, side, FindLanding(m_bubbles, *m_routeMemo, bubble, a, b));
        const ExitRouteMemo::Landing& landing = *m_routeMemo->LandingOf(bubble, last, side);
        nextBubble = landing.bubble;
        hit = landing.hit;
    } else {
        // The plain search intersects every other outer part and keeps the first of equal hits,
        // the rule that FindLanding reproduces.
        double lowest = 1e30;
        for (int i = 0; i < m_bubbles.GetSize(); ++i) {
            CCuttingBubble& other = *m_bubbles.GetAt(i);
            if (i == bubble || !other.m_outer || !other.m_outerSafeRegion)
                continue;
            CCurve line(-1);
            line.MakeLinePath(a, b);
            CPointList hits;
            GetIntersections(line, *other.m_outerSafeRegion, hits, IntersectMode::Plain);
            for (const auto& h : hits) {
                if (h->y < lowest) {
                    lowest = h->y;
                    hit = CPoint2D(h->x, h->y);
                    nextBubble = i;
                }
            }
        }
    }
    // On a hit the route goes to the hit itself, which carries the sideways shift, and the next
    // step continues from there. Without one it ends on the level line at the unshifted x.
    if (nextBubble >= 0)
        route.AddPoint(hit.x, hit.y);
    else
        route.AddPoint(q.x, level);
    return true;
}

bool CCuttingPath::WalkExitRoute(int bubble, const CPoint2D& entry, bool random, CPointList& route)
{
    // WalkRouteStep counts up from here, so afterwards the counter tells how many bubbles this
    // walk visited.
    m_stepCounter = 0;
    route.RemoveAll();
    route.AddPoint(entry.x, entry.y);
    int current = bubble;
    CPoint2D from = entry;
    // A route that visits more bubbles than there are goes round in circles.
    for (int guard = 0; guard <= 2 * m_bubbles.GetSize() + 2; ++guard) {
        int next = -1;
        if (!WalkRouteStep(current, from, random, route, next) || route.IsEmpty()) {
            // An empty route is the sign of failure for callers that ignore the return value.
            route.RemoveAll();
            return false;
        }
        if (next < 0)
            return true;
        current = next;
        from = *route.GetAt(-1);
    }
    route.RemoveAll();
    return false;
}

bool CCuttingPath::TryExitRoutes(int bubble, const CPoint2D& entry, CPointList& route)
{
    // The walk with fixed rules comes first and gives the route to beat; random walks then try to
    // improve on it or to find one where it failed.
    WalkExitRoute(bubble, entry, false, route);
    if (!RouteIsClear(route))
        route.RemoveAll();
    // Has to be saved before the trials, as each walk resets the counter. More bubbles on the way
    // mean more choices and so more trials: 3 steps at processing time 1 give 18.
    const int s = m_stepCounter;
    const int trials = m_options.processingTime == 0   ? 3 * s
                       : m_options.processingTime == 1 ? 6 * s
                       : m_options.processingTime == 2 ? 10 * s
                                                       : 20;
    bool done = false;
    for (int t = 0; t < trials && !done; ++t) {
        // Entry, candidate and level line make three points. Such a route has no detour that
        // another trial could remove.
        if (route.GetSize() == 2 || route.GetSize() == 3)
            break;
        CPointList trial;
        WalkExitRoute(bubble, entry, true, trial);
        KeepBetterRoute(route, trial, done);
    }
    return !route.IsEmpty();
}

void CCuttingPath::RemoveCollinearRoutePoints(CPointList& route)
{
    // After a removal i stays, so the point that moved up is compared with the same predecessor.
    // The first and last points are kept.
    for (int i = 1; i + 1 < route.GetSize();) {
        const CPoint2D& a = *route.GetAt(i - 1);
        const CPoint2D& b = *route.GetAt(i);
        const CPoint2D& c = *route.GetAt(i + 1);
        double diff = std::fabs(std::atan2(b.y - a.y, b.x - a.x) - std::atan2(c.y - b.y, c.x - b.x));
        // Headings jump at half a turn: 3.1 and -3.1 differ by 6.2, but the real turn is about
        // 0.08.
        if (diff > std::numbers::pi)
            diff = 2 * std::numbers::pi - diff;
        // Points repeated in place have no direction: they go too.
        if (diff < hotwire_tol::kSamePoint || PointDistance(a, b) < hotwire_tol::kSamePoint)
            route.RemoveAt(i);
        else
            ++i;
    }
}

void CCuttingPath::ShortenRoute(CPointList& route)
{
    if (!m_options.shortenRoutes)
        return;
    const bool indexed = m_inlineSearch == InlineSearch::SpatialIndex;
    // A point goes when the straight line between its neighbours stays clear of the inner regions
    // of all outer parts. Starting at 2 keeps the entry and the point after it, and the last point
    // stays as well. After a removal the same index is tried again with the longer line.
    for (int i = 2; i < route.GetSize() - 1;) {
        const CPoint2D& a = *route.GetAt(i - 1);
        const CPoint2D& b = *route.GetAt(i + 1);
        const CPoint2D mid((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
        bool free = true;
        for (int k = 0; k < m_bubbles.GetSize() && free; ++k) {
            CCuttingBubble& bubble = *m_bubbles.GetAt(k);
            if (!bubble.m_outer || !bubble.m_innerSafeRegion)
                continue;
            // The middle lies on the segment: far from the box, neither test holds.
            if (indexed && !SegmentMayMeet(bubble.m_innerSafeRegion->GetExtents(), a, b))
                continue;
            if (Crosses(*bubble.m_innerSafeRegion, a, b) || ContainsPoint(*bubble.m_innerSafeRegion, mid))
                free = false;
        }
        if (free)
            route.RemoveAt(i);
        else
            ++i;
    }
}

bool CCuttingPath::FindExitRoute(int bubble)
{
    // The indexed search keeps what the walks find for the whole search (see
    // FindExitRoutes), or for this one.
    const bool own = m_inlineSearch == InlineSearch::SpatialIndex && !m_routeMemo;
    // A memo made here serves this one search and is dropped afterwards, so it cannot outlive a
    // change to the parts.
    if (own)
        m_routeMemo = MakeExitRouteMemo(m_bubbles);
    const bool found = SearchExitRoute(bubble);
    if (own)
        m_routeMemo.reset();
    return found;
}

bool CCuttingPath::SearchExitRoute(int bubble)
{
    CCuttingBubble& b = *m_bubbles.GetAt(bubble);
    // The old route is cleared first, so a failed search leaves none behind. A part that is not
    // outer succeeds without a route, and OrderBubbles skips it.
    b.m_exitRoutePoints.RemoveAll();
    b.m_exitRoute.reset();
    if (!b.m_outer)
        return true;
    if (b.m_candidates.IsEmpty())
        return false;
    CPointList entries;
    b.SelectEntryCandidates(entries, m_options.connectionsType, m_options.processingTime);
    // The order matters: the loop below stops at the first entry whose route is good enough, and
    // later ones are not tried.
    entries.SortByY(false);
    CPointList best;
    bool done = false;
    for (int i = 0; i < entries.GetSize() && !done; ++i) {
        CPointList route;
        TryExitRoutes(bubble, *entries.GetAt(i), route);
        KeepBetterRoute(best, route, done);
    }
    if (best.IsEmpty())
        return false;
    // AppendContourAt later uses this point to choose where the cut of the contour begins.
    b.m_firstRoutePoint = CPoint2D(best.GetAt(0)->x, best.GetAt(0)->y);
    RemoveCollinearRoutePoints(best);
    ShortenRoute(best);
    if (best.GetSize() <= 1)
        return false;
    b.m_exitRoutePoints.CopyFrom(best);
    b.m_exitRoute = std::make_unique<CCurve>(-1);
    MakePolyline(*b.m_exitRoute, best);
    return true;
}

bool CCuttingPath::FindExitRoutes()
{
    const int n = m_bubbles.GetSize();
    m_progress = OpenProgress({ProgressKind::Working, "", HotwireText(IDS_PATH_STEP_4), CancelToken()});
    Progress(0, n);
    // One memo serves all bubbles, since their regions and levels do not change during this loop.
    // It is reset at the end so that later searches do not read old answers.
    if (m_inlineSearch == InlineSearch::SpatialIndex)
        m_routeMemo = MakeExitRouteMemo(m_bubbles);
    bool found = true;
    for (int i = 0; i < n && found; ++i) {
        // The first part without a route, or a cancel, ends the whole search; parts after it are
        // not searched.
        found = !Cancelled() && SearchExitRoute(i);
        if (found)
            Progress(i + 1, n);
    }
    m_routeMemo.reset();
    m_progress.reset();
    return found;
}

bool CCuttingPath::AppendContourAt(int bubble, const CPoint2D& point)
{
    CCuttingBubble& b = *m_bubbles.GetAt(bubble);
    // The projection is done before anything is appended, so a point that cannot be projected
    // leaves the raw path unchanged.
    const std::optional<PathProjection> at = ProjectPointNearVertex(*b.m_contour, point.x, point.y, nullptr, 0.1);
    if (!at)
        return false;
    CCurve* c = m_rawPath.GetAt(m_rawPath.AppendEmptyCurve());
    c->Copy(*b.m_contour);
    // Read after the append, so contours get rising numbers along the path. A contour that follows
    // one descent in an empty path gets 2.
    c->CutAttributes().role = m_rawPath.GetSize();
    c->CutAttributes().bubble = bubble;
    c->CutAttributes().level = b.m_level;
    if (!SetPolylineStartPoint(*c, at->x, at->y))
        return false;
    m_candidatePoints.Append(b.m_candidates, true);
    return true;
}

bool CCuttingPath::AppendBubbleTopDown(int bubble)
{
    CCuttingBubble& b = *m_bubbles.GetAt(bubble);
    // Adds three curves in cutting order: the exit route reversed as the way in, the contour, and
    // the exit route again as the way out.
    if (!b.m_exitRoute)
        return false;
    const double level = m_levels.GetAt(b.m_level)->y;
    CCurve* descent = m_rawPath.GetAt(m_rawPath.AppendEmptyCurve());
    descent->Copy(*b.m_exitRoute);
    // Exit routes are stored from the part outwards, so the way in needs the opposite direction.
    Reverse(*descent);
    descent->CutAttributes().role = PathRole::Descent;
    descent->CutAttributes().bubble = bubble;
    descent->CutAttributes().level = b.m_level;
    if (!AppendContourAt(bubble, b.m_firstRoutePoint))
        return false;
    CPointList up(b.m_exitRoutePoints);
    const CPoint2D end = *up.GetAt(-1);
    // A vertical piece is added when the route ends off the level line, so that the way out still
    // finishes on it.
    if (std::fabs(end.y - level) > hotwire_tol::kSamePoint)
        up.AddPoint(end.x, level);
    CCurve* ascent = m_rawPath.GetAt(m_rawPath.AppendEmptyCurve());
    MakePolyline(*ascent, up);
    ascent->CutAttributes().role = PathRole::Ascent;
    ascent->CutAttributes().bubble = bubble;
    ascent->CutAttributes().level = b.m_level;
    b.m_cut = 1;
    return true;
}

bool CCuttingPath::OrderBubbles()
{
    // Works in stages: the order is chosen level by level, the curves are appended in that order,
    // and then InsertBubblesInline runs on the result. All earlier results are cleared first.
    const int n = m_bubbles.GetSize();
    m_progress = OpenProgress({ProgressKind::Working, "", HotwireText(IDS_PATH_STEP_5), CancelToken()});
    Progress(0, n);
    m_rawPath.RemoveAllCurves();
    m_finalPath.RemoveAllCurves();
    m_candidatePoints.RemoveAll();
    m_dwellPoints.RemoveAll();
    m_order.clear();
    const CRect2D all = GetBubblesExtents();
    // 1 stands for left to right. The first level starts from the side on which the home point
    // lies.
    int direction = m_homePoint.x < (all.left + all.right) / 2.0 ? 1 : 0;
    double lastX = 0.0;
    // Reads the last route point without a check, so it may be called just for bubbles with an
    // exit route; pickAll filters for that.
    auto topOf = [&](const CCuttingBubble& b) { return b.m_exitRoutePoints.GetAt(-1)->x; };
    // Picks among the bubbles of the level (and column range) until none is left.
    auto pickAll = [&](int level, double xFrom, double xTo, bool inRange) {
        for (;;) {
            int pick = -1;
            for (int i = 0; i < n; ++i) {
                CCuttingBubble& b = *m_bubbles.GetAt(i);
                if (!b.m_outer || b.m_ordered || b.m_level != level || !b.m_exitRoute)
                    continue;
                if (inRange && !(b.m_innerSafeExtents.left >= xFrom && b.m_innerSafeExtents.right <= xTo))
                    continue;
                if (pick < 0) {
                    pick = i;
                    continue;
                }
                const CCuttingBubble& p = *m_bubbles.GetAt(pick);
                const double v = b.m_outerSafeExtents.bottom, pv = p.m_outerSafeExtents.bottom;
                const double x = topOf(b);
                // A part whose bottom lies at least 10.0 higher replaces the current pick: with
                // bottoms at 30 and 45, the one at 45 goes first. Closer bottoms count as equal,
                // and the x where the route ends decides.
                if (v >= pv + 10.0 || (std::fabs(v - pv) < 10.0 && (direction == 1 ? x < lastX : x > lastX)))
                    pick = i;
            }
            if (pick < 0)
                return;
            CCuttingBubble& p = *m_bubbles.GetAt(pick);
            m_order.push_back(pick);
            // The mark takes the bubble out of the next round, which is what ends the loop.
            p.m_ordered = 1;
            p.m_direction = direction;
            lastX = topOf(p);
        }
    };
    for (int e = 0; e + 1 < m_levels.GetSize(); ++e) {
        if (m_options.mode == PathMode::SmartGrid) {
            std::vector<double> lines;
            // Without columns the level is handled as one piece. Otherwise a part is picked in the
            // column that holds its inner extents completely.
            if (!GetColumnsOfLevel(lines, e)) {
                pickAll(e, 0, 0, false);
            } else if (direction == 1) {
                for (std::size_t i = 0; i + 1 < lines.size(); ++i)
                    pickAll(e, lines[i], lines[i + 1], true);
            } else {
                // The index is unsigned, so the loop stops at 1 and reads i - 1 instead of
                // counting below zero.
                for (std::size_t i = lines.size() - 1; i > 0; --i)
                    pickAll(e, lines[i - 1], lines[i], true);
            }
        } else {
            pickAll(e, 0, 0, false);
        }
        // Each level is worked in the opposite direction to the one before.
        direction = 1 - direction;
    }
    bool ok = true;
    long long step = 0;
    for (int32_t b : m_order) {
        if (!ok || Cancelled())
            break;
        ok = AppendBubbleTopDown(b);
        Progress(++step, n);
    }
    m_usedPoints.RemoveAll();
    m_inlineIndex.reset();
    if (ok)
        InsertBubblesInline(step, n);
    // Curves without a start or end point are dropped, backwards so that the removals do not shift
    // curves still to be checked.
    for (int i = m_rawPath.GetSize() - 1; i >= 0; --i) {
        CPoint2D s, e;
        if (!m_rawPath.GetAt(i)->GetEndPoint(0, s) || !m_rawPath.GetAt(i)->GetEndPoint(1, e))
            m_rawPath.RemoveCurveAt(i);
    }
    m_edited = 0;
    m_progress.reset();
    return ok && !Cancelled();
}

bool CCuttingPath::CreatePathTopDown()
{
    if (!PrepareSafeRegions())
        return false;
    SetLevelsTopDown();
    if (!FindExitRoutes()) {
        // A cancel is the user's own choice, so the signal sounds just for a real failure.
        if (!Cancelled())
            HotwireBeep();
        return false;
    }
    // The final path is built even when the ordering failed or was cancelled; the return value
    // alone tells the caller.
    const bool result = OrderBubbles();
    BuildFinalPath();
    return result;
}

bool CCuttingPath::CreatePathSmartGrid()
{
    if (!PrepareSafeRegions())
        return false;
    if (!SetLevelsSmartGrid()) {
        // The mode has to change as well, because OrderBubbles reads it to decide whether to split
        // levels into columns. CreatePathTopDown then builds the regions anew, starting from the
        // distance already reached.
        m_options.mode = PathMode::TopDown;
        return CreatePathTopDown();
    }
    // Must come before the route search, since each walk climbs to the line of its part's level.
    AssignLevels();
    if (!FindExitRoutes()) {
        if (!Cancelled())
            HotwireBeep();
        return false;
    }
    const bool result = OrderBubbles();
    BuildFinalPath();
    return result;
}
