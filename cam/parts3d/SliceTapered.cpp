/*
 * Turns the contours of a slice's two faces into pairs of outlines, and each pair into a tapered
 * part whose sides are tied together by synchro points. Data flows from BuildTaperedOutlines,
 * which offsets and pairs the contours, through AlignStartPoints, which gives partners the same
 * direction and matching starts, to MakeTaperedPart, which copies one pair into a part. That order
 * matters, because the part takes its sides with the starts they have at that moment. Partners are
 * tied only by position: equal indexes in the outline lists, the island lists and the synchro
 * point lists, so whatever is dropped from one list must leave the other too.
 */
#include "cam/parts3d/SliceTapered.h"

#include "cam/parts3d/CCutSide.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/SliceUntapered.h"

#include "core/geometry/CPointList.h"
#include "core/geometry/CSegment.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/SynchroPoints.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// Copies keep the layer of their source.

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A start pair farther apart than this share of both boxes' size is no match.
constexpr double kStartPairShare = 0.2;
// Closest vertices this far apart send the search to densified contours.
constexpr double kStartVertexGap = 0.1;
// Densified contours: points per millimetre of length, and at least this many.
constexpr double kDensityPerMM = 0.2;
constexpr int kMinimumDensePoints = 500;
// Points a projection source is divided into.
constexpr int kProjectionPoints = 10;
// Sampling step of the tapering limit: share of both lengths, and at least 1.
constexpr double kLimitStepShare = 0.0005;
constexpr double kLimitMinimumStep = 1.0;

double Manhattan(const CPoint2D& a, const CPoint2D& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

double Euclid(const CPoint2D& a, const CPoint2D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Each call reads the path anew, so a list fetched before a contour was rebuilt, reversed or
// restarted no longer describes it.
std::vector<CSegment> Segments(CCurve& c)
{
    std::vector<CSegment> segs;
    c.GetSegments(segs, true, c.GetPath(1));
    return segs;
}

double Length(const std::vector<CSegment>& segs)
{
    double total = 0.0;
    for (const CSegment& s : segs)
        total += s.Length();
    return total;
}

// n points evenly spread along the contour, the start included.
std::vector<CPoint2D> DividePath(CCurve& c, int n)
{
    std::vector<CPoint2D> out;
    const std::vector<CSegment> segs = Segments(c);
    const double total = Length(segs);
    if (segs.empty() || n <= 0 || total <= 0.0)
        return out;
    // The end of the path is left out, since on a closed contour it would repeat the start. A
    // length of 100 with n = 4 gives points at 0, 25, 50 and 75.
    const double step = total / n;
    double walked = 0.0;
    std::size_t k = 0;
    for (int i = 0; i < n; ++i) {
        const double at = step * i;
        // Both k and walked carry over from one point to the next, which works because the
        // distances only grow. Stopping at the last segment keeps rounding in the summed lengths
        // from running past the list.
        while (k + 1 < segs.size() && walked + segs[k].Length() < at) {
            walked += segs[k].Length();
            ++k;
        }
        double x = segs[k].sx, y = segs[k].sy;
        segs[k].PointAtDistance(std::min(at - walked, segs[k].Length()), x, y);
        out.emplace_back(x, y);
    }
    return out;
}

std::vector<CPoint2D> Vertices(CCurve& c)
{
    std::vector<CPoint2D> out;
    for (const CSegment& s : Segments(c))
        out.emplace_back(s.sx, s.sy);
    return out;
}

// Width plus height of the common box. It is never less than the box's diagonal, so it serves both
// as a reach that spans the two contours and as a scale for judging distances between them.
double BoxSize(CCurve& a, CCurve& b)
{
    CRect2D box;
    box.Union(a.GetExtents(), b.GetExtents());
    return box.Width() + box.Height();
}

void AppendCopy(CQVKCurves& target, const CCurve& c)
{
    target.InsertCurveCopy(&c, nullptr, CQVKCurves::kKeepLayer);
}

void CopyAll(CQVKCurves& source, CQVKCurves& target)
{
    for (int i = 0; i < source.GetSize(); ++i)
        AppendCopy(target, *source.GetAt(i));
}

// Pairs each (a, b) and then each island pair up to the smaller island count.
template <class F>
void ForEachContourPair(CCurve& a, CCurve& b, F f, bool equalIslandsOnly)
{
    f(a, b);
    // The islands are read after f has run on the outlines, so the lists reflect whatever f
    // changed there. With equalIslandsOnly, differing counts leave the islands untouched while the
    // outlines have still been handled.
    std::vector<CCurve*> ia = GetIslands(a);
    std::vector<CCurve*> ib = GetIslands(b);
    if (equalIslandsOnly && ia.size() != ib.size())
        return;
    for (std::size_t k = 0; k < std::min(ia.size(), ib.size()); ++k)
        f(*ia[k], *ib[k]);
}

// A region reports success through the flag of the returned point, a plain contour through the
// return value; both failures become an empty result, which callers treat as a contour that can't
// be paired.
std::optional<CPoint2D> Centroid(CCurve& c)
{
    if (c.kind == CurveKind::Region) {
        const CPoint2D p = GetRegionCentroid(c);
        if (p.flag != RegionCentroidState::Valid)
            return std::nullopt;
        return CPoint2D(p.x, p.y);
    }
    CPoint2D p;
    if (!CCurve::GetPathCentroid(c.GetPath(1), p, nullptr))
        return std::nullopt;
    return p;
}

// Counts, for each contour of from, the contours of to that hold its
// centroid; true as soon as one is held by two.
bool CountsDoubt(CQVKCurves& from, CQVKCurves& to, std::vector<int>& counts, std::size_t offset)
{
    for (int i = 0; i < from.GetSize(); ++i) {
        const std::optional<CPoint2D> centroid = Centroid(*from.GetAt(i));
        if (!centroid)
            continue;
        // The offset gives each list its own stretch of the shared counts: with 3 contours in a
        // and 2 in b, a uses slots 0 to 2 and b uses 3 and 4.
        for (int k = 0; k < to.GetSize(); ++k)
            if (ContainsPoint(*to.GetAt(k), *centroid) && ++counts[offset + static_cast<std::size_t>(i)] >= 2)
                return true;
    }
    return false;
}

// The crossing of the perpendicular at p (direction angle) with the other
// contour nearest to p.
std::optional<CPoint2D> ProjectAcross(CCurve& other, const CPoint2D& p, double angle, double reach)
{
    // The direction (cos, sin) turned a quarter gives this unit normal. The probe runs the full
    // reach to both sides of p, because the other contour may lie inside or outside the source.
    const double nx = -std::sin(angle), ny = std::cos(angle);
    CCurve probe(-1);
    probe.MakeSegment(CPoint2D(p.x - nx * reach, p.y - ny * reach), CPoint2D(p.x + nx * reach, p.y + ny * reach),
                      CurveKind::Line);
    CPointList hits;
    GetIntersections(probe, other, hits, IntersectMode::Plain);
    std::optional<CPoint2D> best;
    for (int i = 0; i < hits.GetSize(); ++i)
        if (!best || Euclid(*hits.GetAt(i), p) < Euclid(*best, p))
            best = *hits.GetAt(i);
    return best;
}

bool FindProjectionPairs(CCurve& c0, CCurve& c1, std::vector<CPoint2D>& p0, std::vector<CPoint2D>& p1)
{
    p0.clear();
    p1.clear();
    const CRect2D b0 = c0.GetExtents(), b1 = c1.GetExtents();
    // The contour with the larger box is the one divided, and on a tie it is c0. The references
    // src and dst below put the results back in the caller's order, so p0 belongs to c0 whichever
    // contour was the source.
    const bool firstIsSource = b0.Width() + b0.Height() >= b1.Width() + b1.Height();
    CCurve& source = firstIsSource ? c0 : c1;
    CCurve& other = firstIsSource ? c1 : c0;
    std::vector<CPoint2D> points = DividePath(source, kProjectionPoints);
    if (points.size() > 2) {
        // The first point is the contour's start, which needs no synchro point of its own, and the
        // last is the one just before the path closes. Of the 10 division points 8 remain, at 10
        // to 80 percent of the length.
        points.erase(points.begin());
        points.pop_back();
    }
    const double reach = BoxSize(c0, c1);
    std::vector<CPoint2D>& src = firstIsSource ? p0 : p1;
    std::vector<CPoint2D>& dst = firstIsSource ? p1 : p0;
    for (const CPoint2D& p : points) {
        int segment = 0;
        double t = 0.0;
        CSegment onSource;
        if (!source.ProjectPoint(segment, t, p.x, p.y, &onSource))
            continue;
        const double angle = onSource.StartAngle<CCurve>();
        std::optional<CPoint2D> nearest;
        int s = 0;
        double u = 0.0;
        if (other.ProjectPoint(s, u, p.x, p.y)) {
            double x = 0.0, y = 0.0;
            if (other.GetPointAtParam(PathParam{u, s}, x, y, other.GetPath(1)))
                nearest = CPoint2D(x, y);
        }
        const std::optional<CPoint2D> across = ProjectAcross(other, p, angle, reach);
        // The crossing on the perpendicular is preferred on a tie; the projected point wins only
        // when it is strictly nearer. With neither, the source point is skipped as well, which
        // keeps both lists equally long.
        std::optional<CPoint2D> partner = across;
        if (nearest && (!across || Euclid(*nearest, p) < Euclid(*across, p)))
            partner = nearest;
        if (!partner)
            continue;
        src.push_back(p);
        dst.push_back(*partner);
    }
    return !p0.empty() && p0.size() == p1.size();
}

// Replaces the contour's path with straight segments through the points. Fewer than 3 points can't
// enclose an area, so the side then keeps its old path.
void RebuildFromPoints(CCurve& side, const CPointList& points)
{
    if (points.GetSize() < 3)
        return;
    CCurve polyline(-1);
    polyline.BeginPolyline(points.GetAt(0)->x, points.GetAt(0)->y);
    for (int i = 1; i < points.GetSize(); ++i)
        polyline.AddVertexReserved(points.GetAt(i)->x, points.GetAt(i)->y);
    const CPoint2D& first = *points.GetAt(0);
    const CPoint2D& last = *points.GetAt(points.GetSize() - 1);
    // Closes the path only when the last point isn't exactly the first, so that a list that
    // already repeats its start gains no segment of zero length.
    if (Manhattan(first, last) > 0.0)
        polyline.AddVertexReserved(first.x, first.y);
    side.SetPath(polyline.TakePath(), false, -1);
}

// The lists must correspond index by index: before[i] is where the point was and after[i] where it
// went. Each synchro point takes the new place of the old point nearest to it, so it follows the
// contour as it moves.
void MoveSynchroToNearest(CCurve& side, const CPointList& before, const CPointList& after)
{
    std::vector<CSynchroPoint>& list = side.SyncPoints();
    for (CSynchroPoint& s : list) {
        int best = -1;
        double bestDistance = 0.0;
        for (int i = 0; i < before.GetSize(); ++i) {
            const double d = Euclid(*before.GetAt(i), s.point);
            if (best < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        if (best >= 0)
            s.point = *after.GetAt(best);
    }
    // This has to come after the side's path was rebuilt, because the synchro points also carry a
    // segment number and a parameter, which are meaningful only on the current path.
    RelocateSynchroPoints(side);
}

// One contour's merge; true when it changed.
bool MergeShortSegmentsOfContour(CCurve& c, double length)
{
    std::vector<CSegment> segs = Segments(c);
    // With at least 4 segments the three looked at below are different ones, and a merge still
    // leaves 3, enough for RebuildFromPoints to accept. The loop repeats the test because each
    // merge shortens the list.
    if (segs.size() < 4)
        return false;
    for (const CSegment& s : segs)
        if (s.arc != 0)
            return false;
    bool changed = false;
    for (std::size_t i = 0; segs.size() >= 4 && i < segs.size();) {
        const std::size_t n = segs.size();
        const CSegment& next = segs[(i + 1) % n];
        const CSegment& after = segs[(i + 2) % n];
        // With length 3, segments of 20, 2 and 15 qualify: the first now ends where the 2 ended,
        // and the 2 is removed. Its end moves while its start stays, so its direction changes
        // slightly. The index stays put, so the lengthened segment is tested again with its new
        // neighbours.
        if (segs[i].Length() > 2.0 * length && next.Length() < length && after.Length() > 2.0 * length) {
            segs[i].ex = next.ex;
            segs[i].ey = next.ey;
            segs.erase(segs.begin() + static_cast<std::ptrdiff_t>((i + 1) % n));
            changed = true;
            continue;
        }
        ++i;
    }
    if (!changed)
        return false;
    CPointList points;
    for (const CSegment& s : segs)
        points.AddPoint(s.sx, s.sy);
    // The first segment may have lost its start to the last one's run-on.
    *points.GetAt(0) = CPoint2D(segs.back().ex, segs.back().ey);
    RebuildFromPoints(c, points);
    return true;
}

}  // namespace

void MergeShortSegments(CCurve& entity, double length)
{
    MergeShortSegmentsOfContour(entity, length);
    for (CCurve* island : GetIslands(entity))
        MergeShortSegmentsOfContour(*island, length);
}

std::vector<CPoint2D> CollectCorners(CCurve& c, double angle, ContourOrigin origin)
{
    std::vector<CPoint2D> out;
    const std::vector<CSegment> segs = Segments(c);
    const std::size_t n = segs.size();
    for (std::size_t i = 0; i < n; ++i) {
        const CSegment& a = segs[i];
        const CSegment& b = segs[(i + 1) % n];
        // An offset may put an arc where the face had a sharp corner. The junction from straight
        // to arc stands for that corner if the arc sweeps far enough, and its far junction is
        // skipped, so one rounded corner gives one point rather than two.
        if (origin == ContourOrigin::Offset) {
            if (a.arc == 0 && b.arc != 0) {
                if (std::fabs(b.sweep) > angle)
                    out.emplace_back(a.ex, a.ey);
                continue;
            }
            if (a.arc != 0 || b.arc != 0)
                continue;
        }
        double out_ = a.EndAngle<CCurve>();
        double in = b.StartAngle<CCurve>();
        // Both loops bring the two headings to within one full turn of each other, since segment
        // angles may differ by whole turns.
        while (out_ > in + kTwoPi)
            out_ -= kTwoPi;
        while (in > out_ + kTwoPi)
            in -= kTwoPi;
        const double h = std::fabs(out_ - in);
        // The upper bound catches headings on either side of zero. From 350 to 10 degrees h is
        // 340, a real turn of 20, and the 25 degree limit rejects it because 340 exceeds 335; from
        // 350 to 80 h is 270, a real turn of 90, and the 80 degree limit accepts it because 270 is
        // below 280.
        const bool corner =
            origin == ContourOrigin::Offset ? angle < h && h < kTwoPi - angle : angle <= h && h <= kTwoPi - angle;
        if (corner)
            out.emplace_back(a.ex, a.ey);
    }
    return out;
}

// Only the counts are compared, not where the corners lie. If one contour shows 4 corners and the
// other 3 at 80 degrees, but both show 4 at 55, the lists of 55 degrees are used. Callers pair the
// points by index, so both contours should already run the same way from matching starts.
bool FindCornerPairs(CCurve& c0, CCurve& c1, ContourOrigin origin, std::vector<CPoint2D>& p0, std::vector<CPoint2D>& p1)
{
    for (double angle : kCornerAngles) {
        p0 = CollectCorners(c0, angle, origin);
        p1 = CollectCorners(c1, angle, origin);
        if (!p0.empty() && p0.size() == p1.size())
            return true;
    }
    return false;
}

// Compares every point of a with every point of b, so the cost grows with the product of the
// sizes. The result is empty when either list is.
std::optional<std::pair<CPoint2D, CPoint2D>> FindClosestPointPair(const std::vector<CPoint2D>& a,
                                                                  const std::vector<CPoint2D>& b)
{
    std::optional<std::pair<CPoint2D, CPoint2D>> best;
    double bound = 1e20;
    for (const CPoint2D& p : a)
        for (const CPoint2D& q : b) {
            const double d = Euclid(p, q);
            if (d < bound) {
                bound = d;
                best = std::make_pair(p, q);
            }
        }
    return best;
}

void MakeCounterClockwise(CCurve& a, CCurve& b)
{
    for (CCurve* c : {&a, &b})
        if (CCurve::IsPathClockwise(c->GetPath(1)))
            Reverse(*c, c->GetPath(1));
}

void AlignStartPointPair(CCurve& a, CCurve& b, ContourOrigin origin)
{
    std::vector<CPoint2D> ca, cb;
    // The result is ignored on purpose here: even when the counts never agree, the lists of the
    // smallest angle are good enough to look for one close pair.
    FindCornerPairs(a, b, origin, ca, cb);
    std::optional<std::pair<CPoint2D, CPoint2D>> pair;
    if (!ca.empty() && !cb.empty()) {
        pair = FindClosestPointPair(ca, cb);
        // The limit is relative to size: for a common box of 100 by 50 the size is 150, and a
        // corner pair 30 or more apart is given up in favour of the vertices.
        if (pair && Euclid(pair->first, pair->second) / BoxSize(a, b) >= kStartPairShare)
            pair.reset();
    }
    if (!pair) {
        std::vector<CPoint2D> va = Vertices(a), vb = Vertices(b);
        pair = FindClosestPointPair(va, vb);
        if (pair && Euclid(pair->first, pair->second) >= kStartVertexGap) {
            for (auto [c, v] : {std::pair<CCurve*, std::vector<CPoint2D>*>{&a, &va}, {&b, &vb}}) {
                // Contours up to 2500 mm get 500 points, longer ones one per 5 mm, so 4000 mm
                // gives 800. The points are added to the vertices rather than replacing them, so
                // the second search can't end with a wider gap than the first.
                const int n = std::max(static_cast<int>(Length(Segments(*c)) * kDensityPerMM), kMinimumDensePoints);
                const std::vector<CPoint2D> dense = DividePath(*c, n);
                v->insert(v->end(), dense.begin(), dense.end());
            }
            pair = FindClosestPointPair(va, vb);
        }
    }
    if (!pair)
        return;
    SetPolylineStartPoint(a, pair->first.x, pair->first.y);
    SetPolylineStartPoint(b, pair->second.x, pair->second.y);
}

bool MatchContours(CQVKCurves& a, CQVKCurves& b, CQVKCurves& outA, CQVKCurves& outB, bool pairAlone, CQVKCurves& united)
{
    outA.RemoveAllCurves();
    outB.RemoveAllCurves();
    std::vector<int> counts(static_cast<std::size_t>(a.GetSize() + b.GetSize()), 0);
    // Both directions are tested before anything is paired, so a doubtful set leaves no
    // half-filled outputs. The union is made from copies, and a and b stay as they were.
    if (CountsDoubt(a, b, counts, 0) || CountsDoubt(b, a, counts, static_cast<std::size_t>(a.GetSize()))) {
        CQVKCurves work;
        CopyAll(a, work);
        CopyAll(b, work);
        united.RemoveAllCurves();
        MergeOutlines(work, united);
        CopyAll(united, outA);
        CopyAll(united, outB);
        return true;
    }
    CQVKCurves restA, restB;
    CopyAll(a, restA);
    CopyAll(b, restB);
    while (restA.GetSize() > 0) {
        CCurve& c = *restA.GetAt(0);
        const std::optional<CPoint2D> centroid = Centroid(c);
        // A contour without a centroid is dropped from the working copy without reaching either
        // output, even with pairAlone.
        if (!centroid) {
            restA.RemoveCurveAt(0);
            continue;
        }
        int partner = -1;
        // A single remaining candidate needs no distance comparison, but it must still pass the
        // overlap test below.
        if (restB.GetSize() == 1) {
            partner = 0;
        } else {
            double bound = 1e20;
            for (int k = 0; k < restB.GetSize();) {
                const std::optional<CPoint2D> other = Centroid(*restB.GetAt(k));
                if (!other) {
                    restB.RemoveCurveAt(k);
                    continue;
                }
                if (Euclid(*centroid, *other) < bound) {
                    bound = Euclid(*centroid, *other);
                    partner = k;
                }
                ++k;
            }
        }
        // Only the nearest candidate is tested for overlap. If it fails, it stays in restB for
        // later contours, while a used partner is removed so that it can't be paired twice. The
        // copies are made before the removals because c and the partner are read from the working
        // lists.
        if (partner >= 0 && c.GetExtents().Overlaps(restB.GetAt(partner)->GetExtents())) {
            AppendCopy(outA, c);
            AppendCopy(outB, *restB.GetAt(partner));
            restB.RemoveCurveAt(partner);
        } else if (pairAlone) {
            AppendCopy(outA, c);
            AppendCopy(outB, c);
        }
        restA.RemoveCurveAt(0);
    }
    if (pairAlone)
        for (int k = 0; k < restB.GetSize(); ++k) {
            AppendCopy(outA, *restB.GetAt(k));
            AppendCopy(outB, *restB.GetAt(k));
        }
    return false;
}

// Entities that aren't both regions, or that have no islands, need no pairing and count as
// success. The islands are matched on copies and written back only at the end, which is what
// leaves both regions unchanged on a false result.
bool MatchIslands(CCurve& a, CCurve& b)
{
    if (a.kind != CurveKind::Region || b.kind != CurveKind::Region)
        return true;
    if (GetIslandCount(a) == 0 && GetIslandCount(b) == 0)
        return true;
    CQVKCurves ia, ib, pa, pb, united;
    for (CCurve* island : GetIslands(a))
        AppendCopy(ia, *island);
    for (CCurve* island : GetIslands(b))
        AppendCopy(ib, *island);
    if (MatchContours(ia, ib, pa, pb, false, united))
        return false;
    // Both lists have the same length by now, so later steps that require equal island counts will
    // include these islands.
    GetRegionData(a)->SetIslands(pa);
    GetRegionData(b)->SetIslands(pb);
    return true;
}

void CleanSynchroPointPair(CCurve& a, CCurve& b)
{
    std::vector<CSynchroPoint>& sa = a.SyncPoints();
    std::vector<CSynchroPoint>& sb = b.SyncPoints();
    if (sa.size() != sb.size()) {
        sa.clear();
        sb.clear();
        return;
    }
    // Segment number plus parameter gives one position along the path: 0.5 into segment 2 is 2.5,
    // which lies before 0.2 into segment 3.
    const auto after = [](const CSynchroPoint& p, const CSynchroPoint& q) {
        return p.segment + p.param > q.segment + q.param;
    };
    for (std::size_t i = 0; i < sa.size();) {
        const std::size_t next = (i + 1) % sa.size();
        if (next == i)
            break;
        // A pair is dropped when either side is too tight, since the two points belong to one wire
        // position. The order test skips the step from the last point back to the first, where the
        // position naturally falls.
        const bool tooNear = Euclid(sa[i].point, sa[next].point) < kSynchroMinimumSpacingMM ||
                             Euclid(sb[i].point, sb[next].point) < kSynchroMinimumSpacingMM;
        const bool backwards = next != 0 && (after(sa[i], sa[next]) || after(sb[i], sb[next]));
        if (tooNear || backwards) {
            sa.erase(sa.begin() + static_cast<std::ptrdiff_t>(next));
            sb.erase(sb.begin() + static_cast<std::ptrdiff_t>(next));
            // Removing the first pair shifts the others down by one. With three pairs and i = 2,
            // pair 0 goes and i becomes 1, still the same pair, which is then compared with the
            // new first one.
            if (next < i)
                --i;
            continue;
        }
        ++i;
    }
}

void CleanSynchroPoints(CTaperedPart& part)
{
    ForEachContourPair(part.GetStoredSide(0), part.GetStoredSide(1), CleanSynchroPointPair, true);
}

bool MakeSynchroPoints(CTaperedPart& part, CCurve& c0, CCurve& c1, SynchroType type, ContourOrigin origin)
{
    std::vector<CPoint2D> p0, p1;
    bool found = false;
    bool automatic = false;
    switch (type) {
    case SynchroType::Smart:
        found = FindCornerPairs(c0, c1, origin, p0, p1) || FindProjectionPairs(c0, c1, p0, p1);
        automatic = !found;
        break;
    case SynchroType::SharpPoints:
        found = FindCornerPairs(c0, c1, origin, p0, p1);
        automatic = !found;
        break;
    case SynchroType::Faces: found = FindProjectionPairs(c0, c1, p0, p1); break;
    case SynchroType::None: break;
    }
    // The automatic points are set through the part, not on c0 and c1 alone. The true result tells
    // MakeTaperedPart not to go on to the islands.
    if (automatic) {
        std::string message;
        part.AutoCreateSynchroPoints(kSynchroCornerAngleWide, message);
        return true;
    }
    c0.SyncPoints().clear();
    c1.SyncPoints().clear();
    if (!found)
        return false;
    CPoint2D s0, s1;
    c0.GetEndPoint(0, s0, c0.GetPath(1));
    c1.GetEndPoint(0, s1, c1.GetPath(1));
    for (std::size_t i = 0; i < p0.size(); ++i) {
        // The pair is skipped when either point is near its side's start, because setting only the
        // other would shift the index pairing of every later point.
        if (Manhattan(p0[i], s0) <= kSynchroStartClearanceMM || Manhattan(p1[i], s1) <= kSynchroStartClearanceMM)
            continue;
        AddSynchroPoint(c0, p0[i].x, p0[i].y, kSynchroStartClearanceMM, true);
        AddSynchroPoint(c1, p1[i].x, p1[i].y, kSynchroStartClearanceMM, true);
    }
    return false;
}

int LimitTaperingAngleOfPair(CCurve& side0, CCurve& side1, double maxAngle, double thickness)
{
    // The sideways distance a wire may cover over the thickness: 45 degrees over 10 mm allows 10
    // mm, 10 degrees about 1.76 mm.
    const double maxDistance = std::tan(maxAngle) * thickness;
    // The step stays at 1 mm up to a combined length of 2000 mm; 6000 mm gives 3 mm, which bounds
    // the number of samples on long contours.
    const double step =
        std::max((Length(Segments(side0)) + Length(Segments(side1))) * kLimitStepShare, kLimitMinimumStep);
    CCutSide cut0(side0), cut1(side1);
    if (!SampleSidePair(cut0, cut1, step) || cut0.Points().GetSize() <= 2)
        return 0;
    CPointList moved0, moved1;
    // The moves are made on copies because the sampled originals are needed afterwards to find
    // which sample each synchro point sat on. The loop relies on both sides having the same number
    // of samples.
    moved0.CopyFrom(cut0.Points());
    moved1.CopyFrom(cut1.Points());
    int changed = 0;
    for (int k = 0; k < moved0.GetSize(); ++k) {
        CPoint2D& p0 = *moved0.GetAt(k);
        CPoint2D& p1 = *moved1.GetAt(k);
        const double d = Euclid(p0, p1);
        if (d < maxDistance || d <= 0.0)
            continue;
        const bool p0InSide1 = ContainsPoint(side1, p0);
        // The point to move is chosen by which side lies inside the other, and it slides along the
        // line between the two. With p0 at (20, 0), p1 at (0, 0) and a limit of 10, p0 moves to
        // (10, 0). The tests see the unmoved contours, as the sides are rebuilt only after the
        // loop.
        if (p0InSide1 && !ContainsPoint(side0, p1)) {
            p0 = CPoint2D(p1.x + (p0.x - p1.x) * maxDistance / d, p1.y + (p0.y - p1.y) * maxDistance / d);
            changed |= 1;
        } else if (!p0InSide1) {
            p1 = CPoint2D(p0.x + (p1.x - p0.x) * maxDistance / d, p0.y + (p1.y - p0.y) * maxDistance / d);
            changed |= 2;
        }
    }
    if (changed & 1) {
        RebuildFromPoints(side0, moved0);
        MoveSynchroToNearest(side0, cut0.Points(), moved0);
    }
    if (changed & 2) {
        RebuildFromPoints(side1, moved1);
        MoveSynchroToNearest(side1, cut1.Points(), moved1);
    }
    return changed;
}

// Without an offset every contour is copied; with one, only regions are carried on. The short
// segments are merged on a copy, so the face itself keeps them.
void OffsetFaceContours(CQVKCurves& face, const TaperedSettings& settings, CQVKCurves& out)
{
    out.RemoveAllCurves();
    if (settings.offsetMM < kTaperedMinimumOffsetMM) {
        CopyAll(face, out);
        return;
    }
    const bool corners = settings.synchroType == SynchroType::Smart || settings.synchroType == SynchroType::SharpPoints;
    for (int i = 0; i < face.GetSize(); ++i) {
        CCurve& c = *face.GetAt(i);
        if (c.kind != CurveKind::Region)
            continue;
        if (!corners) {
            c.OffsetRegion(out, settings.offsetMM);
            continue;
        }
        CCurve merged(-1);
        merged.Copy(c);
        MergeShortSegments(merged, kShortSegmentMM);
        merged.OffsetRegion(out, settings.offsetMM);
    }
}

bool BuildTaperedOutlines(CQVKCurves& bottomFace, CQVKCurves& topFace, const TaperedSettings& settings,
                          CQVKCurves& united, CQVKCurves& taperedBottom, CQVKCurves& taperedTop)
{
    CQVKCurves top, bottom;
    OffsetFaceContours(topFace, settings, top);
    OffsetFaceContours(bottomFace, settings, bottom);
    bool unitedFlag = false;
    united.RemoveAllCurves();
    taperedBottom.RemoveAllCurves();
    taperedTop.RemoveAllCurves();
    if (settings.forceToUntapered != 0) {
        CQVKCurves work;
        CopyAll(top, work);
        CopyAll(bottom, work);
        MergeOutlines(work, united);
        CopyAll(united, taperedBottom);
        CopyAll(united, taperedTop);
        unitedFlag = true;
    } else {
        unitedFlag = MatchContours(bottom, top, taperedBottom, taperedTop, true, united);
        // One doubtful island pair turns the whole slice to the united outline, discarding the
        // pairs already matched. The flag in the loop condition then ends the loop, because the
        // lists it was walking have been refilled.
        for (int i = 0; i < taperedBottom.GetSize() && !unitedFlag; ++i)
            if (!MatchIslands(*taperedBottom.GetAt(i), *taperedTop.GetAt(i))) {
                CQVKCurves work;
                CopyAll(bottom, work);
                CopyAll(top, work);
                united.RemoveAllCurves();
                MergeOutlines(work, united);
                taperedBottom.RemoveAllCurves();
                taperedTop.RemoveAllCurves();
                CopyAll(united, taperedBottom);
                CopyAll(united, taperedTop);
                unitedFlag = true;
            }
    }
    for (auto [list, fill] :
         {std::pair<CQVKCurves*, int>{&taperedTop, kTaperedTopFillColor}, {&taperedBottom, kTaperedBottomFillColor}})
        for (int i = 0; i < list->GetSize(); ++i) {
            SetFillColor(*list->GetAt(i), static_cast<int16_t>(fill));
            if (CRegionData* data = GetRegionData(*list->GetAt(i)))
                data->fillTransparency = kUntaperedFillTransparency;
        }
    return unitedFlag;
}

void AlignStartPoints(CQVKCurves& taperedBottom, CQVKCurves& taperedTop, const TaperedSettings& settings)
{
    if (taperedBottom.GetSize() != taperedTop.GetSize())
        return;
    const ContourOrigin origin =
        settings.offsetMM < kTaperedMinimumOffsetMM ? ContourOrigin::Plain : ContourOrigin::Offset;
    for (int i = 0; i < taperedBottom.GetSize(); ++i)
        ForEachContourPair(
            *taperedBottom.GetAt(i), *taperedTop.GetAt(i),
            [&](CCurve& a, CCurve& b) {
                // The direction is settled first, so that the start chosen next is the final one
                // and the points of both contours follow each other in the same sense.
                MakeCounterClockwise(a, b);
                AlignStartPointPair(a, b, origin);
            },
            false);
}

void MakeTaperedPart(CTaperedPart& part, CCurve& bottom, CCurve& top, const TaperedSettings& settings)
{
    part.m_width = settings.thickness;
    part.GetStoredSide(0).Copy(bottom);
    part.GetStoredSide(1).Copy(top);
    const ContourOrigin origin =
        settings.offsetMM < kTaperedMinimumOffsetMM ? ContourOrigin::Plain : ContourOrigin::Offset;
    CCurve& s0 = part.GetStoredSide(0);
    CCurve& s1 = part.GetStoredSide(1);
    // The outlines come first, and the islands are handled one by one only when no automatic
    // points were set and the counts match.
    if (!MakeSynchroPoints(part, s0, s1, settings.synchroType, origin)) {
        std::vector<CCurve*> i0 = GetIslands(s0), i1 = GetIslands(s1);
        if (i0.size() == i1.size())
            for (std::size_t k = 0; k < i0.size(); ++k)
                MakeSynchroPoints(part, *i0[k], *i1[k], settings.synchroType, origin);
    }
    CleanSynchroPoints(part);
    if (settings.limitTaperingAngle == 0)
        return;
    // A requested limit of 5 degrees is raised to 10.
    const double angle = std::max(settings.maxTaperingAngle, kMinimumTaperingLimit);
    int changed = 0;
    ForEachContourPair(
        s0, s1, [&](CCurve& a, CCurve& b) { changed |= LimitTaperingAngleOfPair(a, b, angle, settings.thickness); },
        true);
    // The bits gather the changes of the outline and all island pairs, so one moved island is
    // enough to copy the entire side back. Without this the caller's outline would differ from the
    // part that is cut.
    if (changed & 1)
        bottom.Copy(s0);
    if (changed & 2)
        top.Copy(s1);
    // The limit may have moved synchro points closer together or changed their order along the
    // rebuilt path, so the spacing and order are enforced again.
    CleanSynchroPoints(part);
}
