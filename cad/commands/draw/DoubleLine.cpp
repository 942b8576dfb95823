#include "cad/commands/draw/DoubleLine.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/geometry/path/base/PathNumeric.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/PointDistance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The offset of the centre line, with the closing arc of a closed result put
// right: broken where it crosses itself, the loops there dropped; or plain,
// the offsets of the segments joined as they come.
void AddOffset(CCurve& centre, double distance, CQVKCurves& out, bool breaking = true)
{
    const int before = out.GetSize();
    if (breaking)
        centre.OffsetByDistance(out, distance, false);
    else
        centre.OffsetPiecesByDistance(out, distance, false);
    for (int i = before; i < out.GetSize(); ++i)
        if (CCurve* c = out.GetAt(i); c && c->IsClosed())
            NormalizeClosingArc(*c);
}

// A straight or half-circle terminator from a to b (the half circle turns
// counter-clockwise from a).
void AddTerminator(CQVKCurves& out, const CPoint2D& a, const CPoint2D& b, int32_t type)
{
    CCurve* c = out.AddNewCurve(nullptr);
    if (type == 0)
        c->MakeSegment(a, b, CurveKind::Line);
    else
        c->MakeArcStartEndAngle(a, b, std::numbers::pi);
}

}  // namespace

namespace {

// The terminators asked for between the ends of one open left and one open
// right line, appended to out.
void AddTerminators(const DoubleLineForm& form, CCurve& left, CCurve& right, CQVKCurves& out)
{
    if (form.terminators == 0 || left.IsClosed() || right.IsClosed())
        return;
    CPoint2D leftStart, leftEnd, rightStart, rightEnd;
    left.GetEndPoint(0, leftStart);
    left.GetEndPoint(1, leftEnd);
    right.GetEndPoint(0, rightStart);
    right.GetEndPoint(1, rightEnd);
    if (form.terminators == 1 || form.terminators == 3)
        AddTerminator(out, rightStart, leftStart, form.terminatorType);
    if (form.terminators == 2 || form.terminators == 3)
        AddTerminator(out, leftEnd, rightEnd, form.terminatorType);
}

// The terminators and the joining of the sides out holds (the first
// leftCount of them are the left side).
int FinishDoubleLine(const DoubleLineForm& form, int leftCount, CQVKCurves& out)
{
    if (out.GetSize() == 0)
        return 0;
    if (leftCount == 1 && out.GetSize() == 2)
        AddTerminators(form, *out.GetAt(0), *out.GetAt(1), out);
    out.JoinCurves(geometry_tol::kLength, false);
    return out.GetSize();
}

std::vector<PathVertex> VerticesOf(CCurve& c)
{
    return c.GetPath(1) ? PolylineVertexList(c.GetPath(1)) : std::vector<PathVertex>{};
}

// A polyline through the vertices (the bulge of each starts its segment).
void PolylineOf(const std::vector<PathVertex>& vertices, CCurve& target)
{
    target.BeginPolylineSized(vertices.front().x, vertices.front().y, static_cast<int>(vertices.size()));
    for (std::size_t i = 1; i < vertices.size(); ++i)
        target.AddVertexReservedBulge(vertices[i].x, vertices[i].y, vertices[i - 1].bulge);
    target.UpdatePathBox();
}

// The vertices of the one open offset of the vertices' polyline, empty when
// the offset is not a single open line.
std::vector<PathVertex> SingleOffset(const std::vector<PathVertex>& vertices, double distance)
{
    CCurve line(-1);
    PolylineOf(vertices, line);
    CQVKCurves offsets;
    line.OffsetByDistance(offsets, distance, false);
    if (offsets.GetSize() != 1 || offsets.GetAt(0)->IsClosed())
        return {};
    return VerticesOf(*offsets.GetAt(0));
}

struct Box {
    double xmin, ymin, xmax, ymax;
    bool Meets(const Box& o) const { return xmin <= o.xmax && o.xmin <= xmax && ymin <= o.ymax && o.ymin <= ymax; }
};

// A box holding the segment from a (with its bulge) to b: an arc lies
// within half its chord times |bulge| of the chord, and a sweep past a half
// turn within its radius of its centre, which the chord's box grown by the
// chord's length holds.
Box SegmentBox(const PathVertex& a, const PathVertex& b)
{
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    const double grow = std::fabs(a.bulge) <= 1.0 ? chord * std::fabs(a.bulge) / 2.0 : chord * std::fabs(a.bulge);
    return {std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::max(a.x, b.x) + grow, std::max(a.y, b.y) + grow};
}

// The distance of point p from the straight segment a-b.
double PointToSegment(const PathVertex& p, const PathVertex& a, const PathVertex& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return PointDistance(p.x, p.y, a.x + t * dx, a.y + t * dy);
}

// Whether the segments a0-a1 and b0-b1 (with their bulges) may come within
// reach of each other: by their boxes, and for two straight ones by their
// distance (0 when they cross).
bool SegmentsWithin(const PathVertex& a0, const PathVertex& a1, const PathVertex& b0, const PathVertex& b1,
                    double reach)
{
    Box a = SegmentBox(a0, a1);
    a = {a.xmin - reach, a.ymin - reach, a.xmax + reach, a.ymax + reach};
    if (!a.Meets(SegmentBox(b0, b1)))
        return false;
    if (a0.bulge != 0.0 || b0.bulge != 0.0)
        return true;
    const double s1 = path_side({a0.x, a0.y}, {a1.x, a1.y}, {b0.x, b0.y});
    const double s2 = path_side({a0.x, a0.y}, {a1.x, a1.y}, {b1.x, b1.y});
    const double s3 = path_side({b0.x, b0.y}, {b1.x, b1.y}, {a0.x, a0.y});
    const double s4 = path_side({b0.x, b0.y}, {b1.x, b1.y}, {a1.x, a1.y});
    if (s1 * s2 <= 0.0 && s3 * s4 <= 0.0)
        return true;
    return std::min({PointToSegment(a0, b0, b1), PointToSegment(a1, b0, b1), PointToSegment(b0, a0, a1),
                     PointToSegment(b1, a0, a1)}) < reach;
}

bool NearPoint(const PathVertex& v, const CPoint2D& p, double distance)
{
    return std::fabs(PointDistance(CPoint2D(v.x, v.y), p) - distance) <= geometry_tol::kMinLength;
}

}  // namespace

int BuildDoubleLine(CCurve& centre, const DoubleLineForm& form, CQVKCurves& out)
{
    out.RemoveAllCurves();
    // Positive offsets lie to the right of the path's direction: the side at
    // +left offset and the one at -right offset are the two walls.
    int leftCount = 0, rightCount = 0;
    if (form.breakCrossings) {
        AddOffset(centre, form.left, out);
        leftCount = out.GetSize();
        AddOffset(centre, -form.right, out);
        rightCount = out.GetSize() - leftCount;
    } else {
        AddOffset(centre, -form.right, out, false);
        rightCount = out.GetSize();
        AddOffset(centre, form.left, out, false);
        leftCount = out.GetSize() - rightCount;
    }
    if (out.GetSize() == 0)
        return 0;
    if (leftCount == 1 && rightCount == 1) {
        const int left = form.breakCrossings ? 0 : 1;
        AddTerminators(form, *out.GetAt(left), *out.GetAt(1 - left), out);
    } else if (form.terminators != 0) {
        // A side broken into pieces, or gone where the line folds back on
        // itself: the terminators join the ends of the whole plain sides.
        CQVKCurves ends;
        AddOffset(centre, -form.right, ends, false);
        AddOffset(centre, form.left, ends, false);
        if (ends.GetSize() == 2)
            AddTerminators(form, *ends.GetAt(1), *ends.GetAt(0), out);
    }
    out.JoinCurves(geometry_tol::kLength, false);
    return out.GetSize();
}

bool DoubleLinePreview::HeadFits(const std::vector<PathVertex>& vertices, const DoubleLineForm& form)
{
    // The kept part runs to the last drawn vertex; the bulge there belongs to
    // the segment that follows the cursor.
    const std::size_t n = vertices.size() - 1;
    bool same = m_key.size() == n && m_left == form.left && m_right == form.right;
    for (std::size_t i = 0; same && i < n; ++i)
        same = m_key[i].x == vertices[i].x && m_key[i].y == vertices[i].y &&
               (i + 1 == n || m_key[i].bulge == vertices[i].bulge);
    if (same)
        return m_sides[0].usable && m_sides[1].usable;
    m_key.assign(vertices.begin(), vertices.end() - 1);
    m_key.back().bulge = 0.0;
    m_left = form.left;
    m_right = form.right;
    const double distances[2] = {form.left, -form.right};
    for (int s = 0; s < 2; ++s) {
        m_sides[s].head = SingleOffset(m_key, distances[s]);
        m_sides[s].usable = m_sides[s].head.size() >= 2;
    }
    return m_sides[0].usable && m_sides[1].usable;
}

bool DoubleLinePreview::SpliceSide(const std::vector<PathVertex>& vertices, const Side& side, double distance,
                                   CQVKCurves& out)
{
    // The tail: the segment the kept part ends with (shared) and the one to
    // the cursor.
    const std::size_t n = vertices.size();
    const std::vector<PathVertex> tailCentre(vertices.end() - 3, vertices.end());
    const std::vector<PathVertex> tail = SingleOffset(tailCentre, distance);
    if (tail.size() < 3)
        return false;
    const std::vector<PathVertex>& head = side.head;
    // The ends of the shared segment's offset must be its square ends: the
    // head's last point at the last drawn vertex, the tail's first at the one
    // before.
    const PathVertex& sharedStart = vertices[n - 3];
    if (!NearPoint(head.back(), CPoint2D(vertices[n - 2].x, vertices[n - 2].y), std::fabs(distance)) ||
        !NearPoint(tail.front(), CPoint2D(sharedStart.x, sharedStart.y), std::fabs(distance)))
        return false;
    // The shared segment's offset from where the head's join left it to
    // where the tail's join ends it: the sweeps of the two parts less the
    // whole one. A flattened or vanished arc part sends the whole offset.
    const double headBulge = head[head.size() - 2].bulge, tailBulge = tail.front().bulge;
    if (sharedStart.bulge == 0.0 ? headBulge != 0.0 || tailBulge != 0.0
                                 : headBulge * sharedStart.bulge <= 0.0 || tailBulge * sharedStart.bulge <= 0.0)
        return false;
    const double sweep = path_atan4(headBulge) + path_atan4(tailBulge) - path_atan4(sharedStart.bulge);
    if (sharedStart.bulge != 0.0 && sweep * sharedStart.bulge <= 0.0)
        return false;
    // A straight shared segment must still run forward between the joins.
    const PathVertex& from = head[head.size() - 2];
    const PathVertex& sharedEnd = vertices[n - 2];
    if (sharedStart.bulge == 0.0 &&
        (tail[1].x - from.x) * (sharedEnd.x - sharedStart.x) + (tail[1].y - from.y) * (sharedEnd.y - sharedStart.y) <=
            0.0)
        return false;
    std::vector<PathVertex> joined(head.begin(), head.end() - 1);
    joined.back().bulge = sharedStart.bulge == 0.0 ? 0.0 : std::tan(sweep / 4.0);
    joined.insert(joined.end(), tail.begin() + 1, tail.end());
    PolylineOf(joined, *out.AddNewCurve(nullptr));
    return true;
}

int DoubleLinePreview::Build(CCurve& centre, const DoubleLineForm& form, CQVKCurves& out)
{
    m_lastCached = false;
    const std::vector<PathVertex> vertices =
        centre.GetKind() == CurveKind::Polyline && !centre.IsClosed() ? VerticesOf(centre) : std::vector<PathVertex>{};
    if (vertices.size() < 4 || !form.breakCrossings || !HeadFits(vertices, form))
        return BuildDoubleLine(centre, form, out);
    // The full offset trims where the line comes within twice the offset of
    // itself: the new segments must keep clear of every segment of the kept
    // part but the shared one.
    const std::size_t n = vertices.size();
    const double reach = 2.0 * std::max(std::fabs(form.left), std::fabs(form.right)) + geometry_tol::kMinLength;
    for (std::size_t i = 0; i + 3 < n; ++i)
        if (SegmentsWithin(vertices[n - 2], vertices[n - 1], vertices[i], vertices[i + 1], reach))
            return BuildDoubleLine(centre, form, out);
    out.RemoveAllCurves();
    if (!SpliceSide(vertices, m_sides[0], form.left, out) || !SpliceSide(vertices, m_sides[1], -form.right, out))
        return BuildDoubleLine(centre, form, out);
    m_lastCached = true;
    return FinishDoubleLine(form, 1, out);
}
