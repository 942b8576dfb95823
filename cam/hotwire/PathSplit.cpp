/*
 * Splitting works on a flat list of segments: they are shared out between a head and a rest list
 * while their lengths are summed, and the one segment that holds the distance is cut in two. Both
 * lists become new paths before c or tail is given either.
 */
#include "cam/hotwire/PathSplit.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityEditOps.h"

#include <vector>

bool SplitAtDistance(CCurve& c, double along, CCurve& tail)
{
    std::vector<CSegment> segs;
    if (!c.GetSegments(segs, true) || segs.empty())
        return false;
    std::vector<CSegment> head, rest;
    double acc = 0.0;
    bool split = false;
    for (const CSegment& s : segs) {
        const double length = s.Length();
        if (split) {
            rest.push_back(s);
        } else if (along <= acc + length - hotwire_tol::kSamePoint) {
            // With two lines of length 10 and along 15, the first goes whole to head, and here d
            // is 5 and f 0.5.
            const double d = along - acc;
            if (d <= hotwire_tol::kSamePoint) {
                rest.push_back(s);
            } else {
                double x = 0.0, y = 0.0;
                if (!s.PointAtDistance(d, x, y))
                    return false;
                const double f = d / length;
                CSegment a = s, b = s;
                a.ex = b.sx = x;
                a.ey = b.sy = y;
                if (s.arc) {
                    a.sweep = s.sweep * f;
                    // The second sweep is the remainder, so the two parts add up to the whole arc.
                    b.sweep = s.sweep - a.sweep;
                    b.startAngle = s.startAngle + a.sweep;
                }
                a.UpdateMidPoint();
                b.UpdateMidPoint();
                head.push_back(a);
                rest.push_back(b);
            }
            split = true;
        } else {
            head.push_back(s);
        }
        acc += length;
    }
    // A distance at or before the start leaves head empty, one at or past the end leaves rest
    // empty.
    if (head.empty() || rest.empty())
        return false;
    PathObj* headPath = PolylineFromSegments(head);
    PathObj* restPath = PolylineFromSegments(rest);
    if (headPath == nullptr || restPath == nullptr) {
        path_free(headPath);
        path_free(restPath);
        return false;
    }
    c.SetPath(headPath, false, CurveKind::Polyline);
    tail.SetPath(restPath, false, CurveKind::Polyline);
    c.InvalidateCache();
    tail.InvalidateCache();
    return true;
}
