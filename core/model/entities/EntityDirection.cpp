// Reversing entities and moving the start of closed contours.

#include "core/model/entities/EntityDirection.h"

#include "core/geometry/path/base/PathVector.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolyWalk.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * kPi;

// The vertices of a polyline path by global index, each with the bulge of the
// segment that starts at it.
std::vector<PathVertex> ReadVertices(const PathObj* p)
{
    std::vector<PathVertex> out;
    const int n = path_vertex_count(p);
    out.reserve(static_cast<std::size_t>(std::max(n, 0)));
    PathPoint first{};
    if (!path_first_point(p, &first))
        return out;
    // The bulge of the newest vertex is provisional: it is filled in when the segment leaving that
    // vertex is read, and the last vertex keeps 0. Segments with bulges 0.5 and 0.2 give the
    // vertex bulges 0.5, 0.2, 0.
    out.push_back({first.x, first.y, 0.0});
    for (int i = 0; i + 1 < n; ++i) {
        PathSegment seg{};
        if (!poly_body_segment(path_poly_body_of(p), i, &seg))
            break;
        out.back().bulge = seg.bulge;
        out.push_back({seg.p1.x, seg.p1.y, 0.0});
    }
    return out;
}

// Writes vertices back by global index into every block slot holding them.
void WriteVertices(PathObj* p, const std::vector<PathVertex>& vertices)
{
    path_walk::blocks(path_poly_body_of(p), [&](PathVertexBlock* block, int32_t offset) {
        for (int32_t k = 0; block->vertices && k < block->count; ++k) {
            // The block's offset plus the slot gives the global index. Slots beyond the end of the
            // list keep their old contents.
            const auto g = static_cast<std::size_t>(offset + k);
            if (g < vertices.size())
                block->vertices[k] = vertices[g];
        }
        return true;
    });
}

// Appends the part of an arc segment from angle a over the signed sweep w to end.
void AppendPartialArc(PathObj* out, const CSegment& s, double a, double w, const PathPoint& end)
{
    // The arc is fixed by three points, the first being the current end of out, which must
    // therefore already lie at angle a. The sign of w puts the middle point on the right side:
    // centre (0, 0), radius 2, a = 0 and w = pi/2 give about (1.41, 1.41).
    const PathPoint mid{s.cx + s.radius * std::cos(a + w / 2.0), s.cy + s.radius * std::sin(a + w / 2.0)};
    path_poly_add_arc_3pt(out, mid, end);
}

// The signed sweep from angle a to angle b in the arc's sense of rotation.
double SweepInSense(double a, double b, double sense)
{
    // Shifts b by whole turns until it lies ahead of a in the given sense. With sense 1, a = 3 and
    // b = -3, b becomes about 3.283 and the sweep about 0.283, not -6.
    if (sense > 0.0) {
        if (b < a)
            b += std::ceil((a - b) / kTwoPi) * kTwoPi;
    } else if (b > a) {
        b -= std::ceil((b - a) / kTwoPi) * kTwoPi;
    }
    double w = b - a;
    // A start angle outside the range of atan2 can leave b more than a turn ahead: a = -4 and b =
    // 3 give 7, cut to about 0.717.
    if (std::fabs(w) > kTwoPi)
        w = (std::fabs(w) - kTwoPi) * sense;
    return w;
}

// Writes only the middle and the end, so out must already end at the start of s. Calls therefore
// have to follow the order of the contour.
void AppendWholeSegment(PathObj* out, const CSegment& s)
{
    if (!s.arc) {
        path_poly_add_vertex(out, {s.ex, s.ey});
        return;
    }
    const ArcPointSet pts = ArcPoints(s.cx, s.cy, s.radius, s.startAngle, s.sweep);
    path_poly_add_arc_3pt(out, pts.middle, {s.ex, s.ey});
}
}  // namespace

void Reverse(CCurve& c, PathObj* p)
{
    if (!p)
        p = c.GetPath();
    if (!p)
        return;
    if (p->kind == PATH_LINE) {
        PathLineBody* body = path_line_body_of(p);
        if (body)
            std::swap(body->p0, body->p1);
        return;
    }
    if (p->kind != PATH_POLYLINE)
        return;
    // Works from a copy, since writing in place would overwrite vertices still to be read.
    const std::vector<PathVertex> old = ReadVertices(p);
    const std::size_t n = old.size();
    if (n < 2)
        return;
    std::vector<PathVertex> reversed(n);
    // Bulges shift by one place because they belong to the segment's starting vertex: A, B, C with
    // bulges 0.5, 0.2, 0 become C, B, A with -0.2, -0.5, 0.
    for (std::size_t k = 0; k < n; ++k) {
        reversed[k].x = old[n - 1 - k].x;
        reversed[k].y = old[n - 1 - k].y;
        // Segment k runs old segment n - 2 - k backwards.
        reversed[k].bulge = k + 1 < n ? -old[n - 2 - k].bulge : 0.0;
    }
    WriteVertices(p, reversed);
    path_update_box(p);
}

PathObj* ReversedPolylinePath(const PathObj* path)
{
    // Each segment keeps its arc, bent the other way.
    std::vector<PathVertex> v = PolylineVertexList(path);
    if (v.empty())
        return nullptr;
    const std::size_t n = v.size();
    std::vector<PathVertex> r(n);
    for (std::size_t k = 0; k < n; ++k) {
        r[k] = v[n - 1 - k];
        // Replaces the bulge copied along with the vertex, which belongs to the neighbouring
        // segment; the last vertex starts no segment and gets 0.
        r[k].bulge = k + 1 < n ? -v[n - 2 - k].bulge : 0.0;
    }
    return PolylinePathOf(r);
}

// The default for kinds that do not override it: nothing happens.
void CKindOps::ReverseDirection(CCurve&) const {}

void ReverseDirection(CCurve& c)
{
    // Entities without a main path stop here, before the handler of their kind is called.
    if (!c.GetPath(1))
        return;
    GetKindOps(c.GetKind()).ReverseDirection(c);
}

int FindNearestIsland(CCurve& c, double x, double y)
{
    const std::vector<CCurve*> islands = GetIslands(c);
    // Starting from the outline's distance lets an island win only when strictly nearer. With the
    // outline at 5 and islands at 5, 3 and 3 the result is 1, the first of the two at 3.
    double best = DistanceToProjection(c, x, y);
    int found = -1;
    for (std::size_t i = 0; i < islands.size(); ++i) {
        // Null entries are skipped but still counted, so the result is an index into the list from
        // GetIslands.
        if (!islands[i])
            continue;
        const double d = DistanceToProjection(*islands[i], x, y);
        if (d < best) {
            best = d;
            found = static_cast<int>(i);
        }
    }
    return found;
}

bool CKindOps::ReverseAt(CCurve&, double, double) const
{
    return false;
}

bool ReverseAt(CCurve& c, double x, double y)
{
    return GetKindOps(c.GetKind()).ReverseAt(c, x, y);
}

bool CKindOps::SetStartPoint(CCurve&, double, double) const
{
    return false;
}

bool SetStartPoint(CCurve& c, double x, double y)
{
    return GetKindOps(c.GetKind()).SetStartPoint(c, x, y);
}

// Builds a new path from the projected point: the rest of the cut segment, the later segments, the
// earlier ones, then the first part of the cut one. A square cut at parameter 1.25 runs rest of 1,
// 2, 3, 0, start of 1. The old path is kept until the new one is complete, so a failure on the way
// leaves the closed contour as it was.
bool SetPolylineStartPoint(CCurve& c, double x, double y)
{
    PathObj* p = c.GetPath(1);
    if (!p || p->kind != PATH_POLYLINE)
        return false;
    if (!c.IsClosed()) {
        // An open contour can only start at one of its two ends.
        Reverse(c, p);
        return true;
    }
    const std::optional<PathFoot> foot = NearestPathPoint(p, x, y);
    if (!foot)
        return false;
    const PathParam param = foot->param;
    PathPoint q{};
    if (!path_point_at_param(p, param, &q))
        return false;
    CPoint2D start;
    // Compares the requested point itself, not its projection, with the current start; when they
    // coincide there is nothing to rebuild.
    if (c.GetEndPoint(0, start, p) && std::hypot(start.x - x, start.y - y) < ModelLengthTolerance())
        return true;
    std::vector<CSegment> segs;
    if (!c.GetSegments(segs, false, p) || segs.empty())
        return false;
    const int n = static_cast<int>(segs.size());
    // The whole part of the parameter is the segment number. The clamp keeps a parameter at the
    // very end, t = n, on the last segment.
    const int o = std::clamp(static_cast<int>(std::floor(param.t)), 0, n - 1);
    PathObjPtr out(path_poly_new(q));
    if (!out)
        return false;
    const CSegment& cut = segs[static_cast<std::size_t>(o)];
    const double sense = cut.sweep >= 0.0 ? 1.0 : -1.0;
    const PathPoint segEnd{cut.ex, cut.ey};
    const PathPoint segStart{cut.sx, cut.sy};
    // When the new start falls on the end of the cut segment, nothing is left of it here, and
    // adding it would make a segment of no length. The test against segStart below does the same
    // for the other part.
    if (path_point_dist(segEnd, q) > kModelGeomTolerance) {
        if (cut.arc) {
            const double a = std::atan2(q.y - cut.cy, q.x - cut.cx);
            const double b = std::atan2(segEnd.y - cut.cy, segEnd.x - cut.cx);
            AppendPartialArc(out.get(), cut, a, SweepInSense(a, b, sense), segEnd);
        } else {
            path_poly_add_vertex(out.get(), segEnd);
        }
    }
    for (int k = o + 1; k < n; ++k)
        AppendWholeSegment(out.get(), segs[static_cast<std::size_t>(k)]);
    // Wraps round past the old start, leaving out the cut segment, and so ends at its start point.
    for (int k = 0; k < o; ++k)
        AppendWholeSegment(out.get(), segs[static_cast<std::size_t>(k)]);
    if (path_point_dist(q, segStart) > kModelGeomTolerance) {
        if (cut.arc) {
            const double qa = std::atan2(q.y - cut.cy, q.x - cut.cx);
            AppendPartialArc(out.get(), cut, cut.startAngle, SweepInSense(cut.startAngle, qa, sense), q);
        } else {
            path_poly_add_vertex(out.get(), q);
        }
    }
    path_update_box(out.get());
    // From here on p no longer points to a valid path. The segments were copied and out is
    // complete, so nothing below reads the old one; release then gives up ownership of the new
    // path.
    c.FreePaths();
    c.SetPath(out.release(), false, -1);
    c.SetGeometryChanged(true);
    return true;
}
