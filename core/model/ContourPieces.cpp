/*
 * Compares contour pieces within a tolerance, and joins, closes or trims them. Most edits read a
 * piece as a list of segments, build a new polyline path from it and set that path on the curve,
 * so a line or arc edited this way is a polyline afterwards. The comparisons measure sample points
 * or end points of one piece against the path of the other. Edits that return a bool give false
 * when they cannot be done.
 */
#include "core/model/ContourPieces.h"

#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/model/CCurve.h"
#include "core/model/CQVKCurves.h"
#include "core/model/EntityDirection.h"
#include "core/model/EntityEditOps.h"
#include "core/model/EntityGeometryOps.h"
#include "core/model/EntityProjection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Points along a piece at which it is compared with another: every vertex and
// the middle and quarter points of every segment.
std::vector<CPoint2D> SamplePoints(CCurve& c)
{
    std::vector<CPoint2D> out;
    std::vector<CSegment> segs;
    if (!GetPathSegments(c, segs)) {
        PathObj* p = c.GetPath();
        if (!p)
            return out;
        PathObj* poly = PathToPolylinePath(p, 1e-3);
        if (!poly)
            return out;
        // The temporary curve is there so that GetPathSegments can read the flattened path; the
        // piece itself is not changed.
        CCurve tmp(-1);
        tmp.SetPath(poly, false, CurveKind::Polyline);
        GetPathSegments(tmp, segs);
    }
    for (const CSegment& s : segs) {
        out.emplace_back(s.sx, s.sy);
        const double len = s.Length();
        // The end of a segment is left to the next one, which starts there, and the last end is
        // added after the loop. A single straight segment from 0 to 8 gives 0, 2, 4, 6 and then 8.
        for (double f : {0.25, 0.5, 0.75}) {
            double x = 0.0, y = 0.0;
            if (s.PointAtDistance(f * len, x, y))
                out.emplace_back(x, y);
        }
    }
    if (!segs.empty())
        out.emplace_back(segs.back().ex, segs.back().ey);
    return out;
}

bool EndPoints(CCurve& c, CPoint2D& s, CPoint2D& e)
{
    return c.GetEndPoint(0, s) && c.GetEndPoint(1, e);
}

bool Crosses(CCurve& a, CCurve& b)
{
    PathObj* pa = a.GetPath();
    PathObj* pb = b.GetPath();
    if (!pa || !pb)
        return false;
    PathHitListPtr hits = path_hit_list_new();
    return hits && path_intersect(pa, pb, hits.get()) > 0;
}

}  // namespace

bool PointsCloser(const CPoint2D& a, const CPoint2D& b, double tol)
{
    // The comparison is strict: points exactly tol apart are not close, and a tol of 0 matches
    // nothing.
    return std::hypot(a.x - b.x, a.y - b.y) < tol;
}

bool MakePolylinePiece(CCurve& c)
{
    if (c.GetKind() == CurveKind::Polyline)
        return c.GetPath() != nullptr;
    if (c.GetKind() != CurveKind::Line && c.GetKind() != CurveKind::Arc)
        return false;
    std::vector<CSegment> segs;
    if (!GetPathSegments(c, segs) || segs.empty())
        return false;
    PathObj* p = PolylineFromSegments(segs);
    if (!p)
        return false;
    c.SetPath(p, false, CurveKind::Polyline);
    c.InvalidateCache();
    return true;
}

bool HasOnlyStraightSegments(CCurve& c)
{
    std::vector<CSegment> segs;
    if (!GetPathSegments(c, segs))
        return false;
    // An empty segment list counts as straight, since no segment in it is an arc.
    return std::none_of(segs.begin(), segs.end(), [](const CSegment& s) { return s.arc != 0; });
}

bool ClosePath(CCurve& c)
{
    CPoint2D s, e;
    if (!EndPoints(c, s, e) || c.IsClosed())
        return false;
    if (!MakePolylinePiece(c))
        return false;
    // The start was read before the conversion and now becomes the last vertex as well: an open
    // path (0,0), (4,0), (4,3) gets a fourth vertex (0,0).
    c.AddPoint(s.x, s.y);
    c.InvalidateCache();
    return true;
}

bool AppendCurvePath(CCurve& target, CCurve& source)
{
    std::vector<CSegment> a, b;
    // Both pieces are read before anything is set, so a failure leaves the target as it was.
    if (!GetPathSegments(target, a) || !GetPathSegments(source, b) || b.empty())
        return false;
    // The partner's course goes on from the target's last vertex: a gap
    // below the join tolerance closes by moving the partner's first vertex
    // there (an arc keeps its bulge).
    a.insert(a.end(), b.begin(), b.end());
    PathObj* p = PolylineFromSegments(a);
    if (!p)
        return false;
    target.SetPath(p, false, CurveKind::Polyline);
    target.InvalidateCache();
    target.SetGeometryChanged(true);
    return true;
}

bool PiecesTouch(CCurve& c, CCurve& g, double tol)
{
    if (&c == &g || !c.GetPath() || !g.GetPath())
        return false;
    CRect2D box = c.GetExtents();
    // Grown by more than tol, the box cannot rule out a pair that the distance tests below would
    // accept.
    box.Inflate(2 * tol, 2 * tol);
    if (!box.Overlaps(g.GetExtents()))
        return false;
    CPoint2D cs, ce, gs, ge;
    const bool cEnds = EndPoints(c, cs, ce);
    const bool gEnds = EndPoints(g, gs, ge);
    // The pieces may run in either direction, so all four pairings of ends are tried.
    if (cEnds && gEnds &&
        (PointsCloser(cs, gs, tol) || PointsCloser(cs, ge, tol) || PointsCloser(ce, gs, tol) ||
         PointsCloser(ce, ge, tol)))
        return true;
    if (Crosses(c, g))
        return true;
    // Lengthened by tol, an end that stops short of the other piece reaches it.
    if (cEnds && !c.IsClosed() && (g.DistanceToPath(cs.x, cs.y) < tol || g.DistanceToPath(ce.x, ce.y) < tol))
        return true;
    return gEnds && !g.IsClosed() && (c.DistanceToPath(gs.x, gs.y) < tol || c.DistanceToPath(ge.x, ge.y) < tol);
}

bool TouchesAny(CCurve& c, CQVKCurves& group, double tol)
{
    // The group may hold c itself, because PiecesTouch answers false for one and the same object.
    for (int i = 0; i < group.GetSize(); ++i)
        if (PiecesTouch(c, *group.GetAt(i), tol))
            return true;
    return false;
}

bool LiesAlong(CCurve& d, CCurve& f, double tol, int /*type*/)
{
    const std::vector<CPoint2D> pts = SamplePoints(d);
    // Without this test a piece with no samples would pass, as all_of is true for an empty list.
    // The relation works one way: a short line on top of a long one lies along it, but the long
    // one does not lie along the short one.
    if (pts.empty())
        return false;
    return std::all_of(pts.begin(), pts.end(), [&](const CPoint2D& p) { return f.DistanceToPath(p.x, p.y) < tol; });
}

bool TrimSharedEnd(CCurve& d, CCurve& f, double tol, int /*type*/)
{
    if (d.IsClosed())
        return false;
    std::vector<CSegment> segs;
    if (!GetPathSegments(d, segs) || segs.size() < 2)
        return false;
    // A segment is shared when its start, middle and end are all near f. The middle rules out an
    // arc that meets f at its two ends but bulges away between them.
    const auto along = [&](const CSegment& s) {
        double mx = 0.0, my = 0.0;
        s.PointAtDistance(0.5 * s.Length(), mx, my);
        return f.DistanceToPath(s.sx, s.sy) < tol && f.DistanceToPath(s.ex, s.ey) < tol &&
               f.DistanceToPath(mx, my) < tol;
    };
    std::size_t head = 0;
    while (head < segs.size() && along(segs[head]))
        ++head;
    std::size_t tail = 0;
    // The bound leaves out segments already counted in head, so none is counted twice.
    while (tail < segs.size() - head && along(segs[segs.size() - 1 - tail]))
        ++tail;
    // At least one segment must remain. With five segments, head 2 and tail 1, segments 2 and 3
    // are kept; with head 5 nothing would be left and d stays unchanged.
    if ((head == 0 && tail == 0) || head + tail >= segs.size())
        return false;
    std::vector<CSegment> keep(segs.begin() + static_cast<std::ptrdiff_t>(head),
                               segs.end() - static_cast<std::ptrdiff_t>(tail));
    PathObj* p = PolylineFromSegments(keep);
    if (!p)
        return false;
    d.SetPath(p, false, CurveKind::Polyline);
    d.InvalidateCache();
    d.SetGeometryChanged(true);
    return true;
}

bool IsSameContour(CCurve& a, CCurve& b, double tol)
{
    // The boxes first: most pairs differ there already.
    const CRect2D ba = a.GetExtents();
    const CRect2D bb = b.GetExtents();
    if (std::fabs(ba.left - bb.left) >= tol || std::fabs(ba.right - bb.right) >= tol ||
        std::fabs(ba.top - bb.top) >= tol || std::fabs(ba.bottom - bb.bottom) >= tol)
        return false;
    // Both directions are needed, since one alone would accept a contour that follows just a part
    // of the other.
    return a.IsClosed() && b.IsClosed() && LiesAlong(a, b, tol, 0) && LiesAlong(b, a, tol, 0);
}

void JoinCurvePair(CCurve& target, CCurve& partner, bool reverseTarget, bool reversePartner)
{
    // Once the reversals asked for are done, the end of the target has to meet the start of the
    // partner, because the join goes on from the target's last point.
    if (reverseTarget)
        Reverse(target);
    if (partner.GetKind() == CurveKind::Line) {
        CPoint2D far;
        // A line adds just its far end. That is end 1, or end 0 when the line is to be run
        // backwards, so the line itself need not be turned.
        if (partner.GetEndPoint(reversePartner ? 0 : 1, far))
            target.AddPoint(far.x, far.y);
        target.InvalidateCache();
        target.SetGeometryChanged(true);
        return;
    }
    if (partner.GetKind() != CurveKind::Arc && partner.GetKind() != CurveKind::Polyline)
        return;
    if (reversePartner) {
        // The partner itself is altered here: it becomes a polyline and is turned round before its
        // segments are read.
        MakePolylinePiece(partner);
        Reverse(partner);
    }
    AppendCurvePath(target, partner);
}
