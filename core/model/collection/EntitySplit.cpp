// Splitting entities at path positions.

#include "core/model/collection/EntitySplit.h"

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/collection/CollectionKindAnswers.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A whole arc this short and flat is added as its chord.
constexpr double kMinArcLength = 1.0;
// Lies on the sweep as an absolute angle in radians. An arc becomes a chord only when it stays
// below both limits.
constexpr double kMinArcSweep = 0.1;

// One segment in path order. For a straight segment only start, end and arc matter; the sign of
// sweep gives the turning direction that AddPart follows.
struct PolySegment {
    PathPoint start;
    PathPoint end;
    bool arc = false;
    PathPoint centre{};
    double radius = 0.0;
    double startAngle = 0.0;
    double sweep = 0.0;
};

int SegmentCountOf(const PathObj* p)
{
    // A path without vertices would give -1, so the count stops at 0.
    return std::max(path_vertex_count(p) - 1, 0);
}

std::optional<PolySegment> SegmentOf(const PathObj* p, int i)
{
    // The two end points come from the polyline body and the arc data from a second call. An index
    // the body refuses gives no segment, and the loops below then skip it.
    PathSegment raw{};
    PolySegment s;
    if (!poly_body_segment(path_poly_body_of(p), i, &raw))
        return std::nullopt;
    s.start = raw.p0;
    s.end = raw.p1;
    int32_t direction = 0;
    path_poly_segment(p, i, &s.arc, &s.centre, nullptr, &s.radius, &s.startAngle, &s.sweep, &direction);
    return s;
}

// The segment a position lies on: its span when the value lies on that
// segment, otherwise the segment of the value itself.
int SegmentOfPosition(const PathObj* p, const PathParam& pos)
{
    const int n = SegmentCountOf(p);
    // A vertex belongs to two segments, and the span says which one is meant. With span 1 and t
    // 2.0 the answer is segment 1, where rounding down would give 2.
    if (pos.span >= 0 && pos.span < n && pos.t >= pos.span - kModelGeomTolerance &&
        pos.t <= pos.span + 1 + kModelGeomTolerance)
        return pos.span;
    // The end of the path has t equal to n, so it is pulled back to the last segment: with n 4 and
    // t 4.0 the result is 3. The inner max keeps the bounds in order for a path without segments.
    return std::clamp(static_cast<int>(std::floor(pos.t)), 0, std::max(n - 1, 0));
}

bool Near(const PathPoint& a, const PathPoint& b)
{
    // This measures true distance, while SubPathBuilder::Same compares x and y separately, so the
    // two can differ for points right at the tolerance.
    return std::hypot(a.x - b.x, a.y - b.y) <= kModelGeomTolerance;
}

// Grows a polyline path, merging vertices closer than 1e-7 in both x and y.
class SubPathBuilder {
public:
    // m_last mirrors the end of the growing path and moves on only when an add succeeds, so each
    // merge test compares with a vertex that is really there. If the path could not be created,
    // the adds do nothing and Take gives null.
    explicit SubPathBuilder(const PathPoint& first) : m_path(path_poly_new(first)), m_last(first) {}

    void AddVertex(const PathPoint& v)
    {
        if (!m_path || Same(v))
            return;
        if (path_poly_add_vertex(m_path.get(), v))
            m_last = v;
    }
    void AddArc(const PathPoint& through, const PathPoint& end)
    {
        if (!m_path || Same(end))
            return;
        // When no arc can be made through the three points, the path still reaches the end by a
        // straight piece, so the next segment connects.
        if (path_poly_add_arc_3pt(m_path.get(), through, end))
            m_last = end;
        else
            AddVertex(end);
    }
    // A whole segment: arcs through their middle, short flat ones as chords.
    void AddWhole(const PolySegment& s)
    {
        // Radius 5 with sweep 0.05 has length 0.25 and becomes a chord; radius 100 with the same
        // sweep has length 5 and stays an arc. Written as a negated >=, the test also sends a
        // sweep that is not a number to the chord.
        if (!s.arc || !(std::fabs(s.radius * s.sweep) >= kMinArcLength || std::fabs(s.sweep) >= kMinArcSweep)) {
            AddVertex(s.end);
            return;
        }
        const ArcPointSet pts = ArcPoints(s.centre.x, s.centre.y, s.radius, s.startAngle, s.sweep);
        AddArc(pts.middle, s.end);
    }
    // The part of segment s from a to b (both on it), when they are apart.
    void AddPart(const PolySegment& s, const PathPoint& a, const PathPoint& b)
    {
        if (Near(a, b))
            return;
        if (!s.arc) {
            AddVertex(b);
            return;
        }
        // The angles are recomputed from the points, and atan2 jumps at half a turn, so the end
        // angle is shifted by a full turn where needed to run the way of the sweep.
        // Counter-clockwise from 2.967 to -2.967, the end becomes 3.316, the width 0.349 and the
        // middle 3.142; unshifted, the middle would be 0, on the opposite side. Unlike AddWhole,
        // short parts stay arcs here.
        const double a0 = std::atan2(a.y - s.centre.y, a.x - s.centre.x);
        double a1 = std::atan2(b.y - s.centre.y, b.x - s.centre.x);
        if (s.sweep > 0.0 && a1 < a0)
            a1 += kTwoPi;
        else if (s.sweep < 0.0 && a1 > a0)
            a1 -= kTwoPi;
        double w = a1 - a0;
        if (std::fabs(w) > kTwoPi)
            w -= w > 0.0 ? kTwoPi : -kTwoPi;
        const double m = a0 + w / 2.0;
        AddArc({s.centre.x + s.radius * std::cos(m), s.centre.y + s.radius * std::sin(m)}, b);
    }
    // Hands the path to the caller with its box brought up to date. The builder is empty
    // afterwards and ignores further adds. The result may hold just the first vertex, when every
    // later point merged with it.
    PathObj* Take()
    {
        if (m_path)
            path_update_box(m_path.get());
        return m_path.release();
    }

private:
    bool Same(const PathPoint& v) const
    {
        return std::fabs(v.x - m_last.x) < kModelGeomTolerance && std::fabs(v.y - m_last.y) < kModelGeomTolerance;
    }
    PathObjPtr m_path;
    PathPoint m_last;
};

}  // namespace

// Gives no point when the path cannot be evaluated there, so callers must test the result before
// using it.
std::optional<PathPoint> PointAt(const PathObj* p, const PathParam& pos)
{
    PathPoint pt{};
    if (!path_point_at_param(p, pos, &pt))
        return std::nullopt;
    return pt;
}

namespace {

bool IsPolylinePath(const PathObj* p)
{
    // Null is accepted and refused here, which lets the sub-path functions take a null path.
    return p && p->kind == PATH_POLYLINE && SegmentCountOf(p) > 0;
}

}  // namespace

// The new piece has style but no geometry yet. Callers build the shape next and call MarkPiece
// last.
CCurve* NewSplitPiece(CQVKCurves& target, const CCurve& source)
{
    CCurve* piece = target.AddNewCurve(nullptr);
    piece->CopyStyle(source);
    return piece;
}

// After building: the makers clear the flag word.
void MarkPiece(CCurve& piece, bool select)
{
    if (select)
        piece.SetSelected(true, 1);
}

namespace {

void AppendPolylinePiece(CQVKCurves& target, const CCurve& source, PathObj* path, bool select)
{
    // The path is only lent: SplitPath keeps it in a smart pointer and frees it after this call.
    const int index = target.AddCurveWithStyle(source.layer, source.color, source.linePattern, source.lineweight,
                                               source.patternScale, path);
    if (CCurve* piece = target.GetAt(index)) {
        piece->kind = CurveKind::Polyline;
        MarkPiece(*piece, select);
    }
}

struct EllipseData {
    PathPoint centre;
    double a;
    double b;
    double rotation;
};

// The eccentric angle of a point of the ellipse.
double EccentricAngle(const EllipseData& el, const PathPoint& p)
{
    // The offset from the centre is turned back by the rotation and scaled by each axis, which
    // makes the ellipse a unit circle. With a 4, b 2, no rotation and the offset (2.828, 1.414),
    // both scaled values are 0.707 and the angle is 0.785, while the plain direction would be
    // 0.464. A zero axis is left unscaled to avoid dividing by it.
    const double dx = p.x - el.centre.x;
    const double dy = p.y - el.centre.y;
    const double u = dx * std::cos(el.rotation) + dy * std::sin(el.rotation);
    const double v = -dx * std::sin(el.rotation) + dy * std::cos(el.rotation);
    return std::atan2(el.b > 0.0 ? v / el.b : v, el.a > 0.0 ? u / el.a : u);
}

// Cuts a polyline path into head, middle pieces and tail. Two positions give up to three pieces on
// an open entity and two on a closed one, where tail and head are joined. Needs at least one
// position, in increasing order; pieces no longer than the tolerance are left out.
bool SplitPath(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions, bool select)
{
    PathObj* p = e.GetPath();
    if (!IsPolylinePath(p))
        return false;
    const bool closed = e.IsClosed();
    const auto longEnough = [](const PathObj* piece) { return piece && path_length(piece) > kModelGeomTolerance; };
    PathObjPtr head(SubPathTo(p, positions.front()));
    // On a closed entity the head is held back, because it continues the tail across the start
    // point.
    if (!closed && longEnough(head.get()))
        AppendPolylinePiece(target, e, head.get(), select);
    for (std::size_t k = 0; k + 1 < positions.size(); ++k) {
        PathObjPtr piece(SubPathBetween(p, positions[k], positions[k + 1]));
        if (longEnough(piece.get()))
            AppendPolylinePiece(target, e, piece.get(), select);
    }
    PathObjPtr tail(SubPathFrom(p, positions.back()));
    if (closed && tail && head) {
        // The piece through the start point stays one piece.
        PathObj* grown = tail.release();
        CCurve::AppendPathToPath(head.get(), grown);
        path_update_box(grown);
        tail.reset(grown);
    }
    if (longEnough(tail.get()))
        AppendPolylinePiece(target, e, tail.get(), select);
    return true;
}
}  // namespace

bool SplitEllipse(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions, bool select)
{
    EllipseData el{};
    if (!e.GetPath(1) || !path_curve_query(e.GetPath(1), &el.centre, &el.a, &el.b, &el.rotation))
        return false;
    // All angles are found before any piece is made, so a point that cannot be taken leaves target
    // untouched.
    std::vector<double> angles;
    for (const PathParam& pos : positions) {
        const auto pt = PointAt(e.GetPath(), pos);
        if (!pt)
            return false;
        angles.push_back(EccentricAngle(el, *pt));
    }
    std::vector<std::pair<double, double>> spans;
    if (e.GetKind() == CurveKind::Ellipse) {
        // The modulo closes the round: three angles give the spans 0 to 1, 1 to 2 and 2 to 0, the
        // last one passing through the start.
        for (std::size_t k = 0; k < angles.size(); ++k)
            spans.emplace_back(angles[k], angles[(k + 1) % angles.size()]);
    } else {
        const CEllipticalArcData* data = e.GetEllipticalArcData();
        if (!data)
            return false;
        // An open arc keeps its own stored end angles for the outer pieces, so n positions give n
        // + 1 spans.
        spans.emplace_back(data->startAngle, angles.front());
        for (std::size_t k = 0; k + 1 < angles.size(); ++k)
            spans.emplace_back(angles[k], angles[k + 1]);
        spans.emplace_back(angles.back(), data->endAngle);
    }
    for (const auto& [from, to] : spans) {
        CCurve* piece = NewSplitPiece(target, e);
        piece->MakeEllipticalArc(el.centre.x, el.centre.y, el.a, el.b, el.rotation, from, to, true, true);
        MarkPiece(*piece, select);
    }
    return true;
}

PathObj* SubPathFrom(const PathObj* path, const PathParam& position)
{
    if (!IsPolylinePath(path))
        return nullptr;
    const auto p = PointAt(path, position);
    if (!p)
        return nullptr;
    const int s = SegmentOfPosition(path, position);
    const int n = SegmentCountOf(path);
    SubPathBuilder out(*p);
    // Nothing is added here when the position already sits at the segment's end; the path then
    // starts with the next segment.
    if (const auto seg = SegmentOf(path, s))
        out.AddPart(*seg, *p, seg->end);
    for (int i = s + 1; i < n; ++i)
        if (const auto seg = SegmentOf(path, i))
            out.AddWhole(*seg);
    return out.Take();
}

PathObj* SubPathTo(const PathObj* path, const PathParam& position)
{
    if (!IsPolylinePath(path))
        return nullptr;
    const auto p = PointAt(path, position);
    PathPoint first{};
    if (!p || !path_first_point(path, &first))
        return nullptr;
    const int s = SegmentOfPosition(path, position);
    SubPathBuilder out(first);
    for (int i = 0; i < s; ++i)
        if (const auto seg = SegmentOf(path, i))
            out.AddWhole(*seg);
    if (const auto seg = SegmentOf(path, s)) {
        // A position at the segment's end takes the whole segment, so the path ends at the stored
        // vertex and not at a computed point. For segment 2 that is t 3.0 within the tolerance.
        if (std::fabs(position.t - (s + 1)) <= kModelGeomTolerance || Near(*p, seg->end))
            out.AddWhole(*seg);
        else
            out.AddPart(*seg, seg->start, *p);
    }
    return out.Take();
}

PathObj* SubPathBetween(const PathObj* path, const PathParam& first, const PathParam& second)
{
    if (!IsPolylinePath(path))
        return nullptr;
    const auto p = PointAt(path, first);
    const auto q = PointAt(path, second);
    if (!p || !q)
        return nullptr;
    const int s = SegmentOfPosition(path, first);
    const int t = SegmentOfPosition(path, second);
    // Two positions at one vertex but on different segments pass this test and give a path of a
    // single vertex, which SplitPath drops by its length.
    if (s == t && Near(*p, *q))
        return nullptr;
    SubPathBuilder out(*p);
    const auto segS = SegmentOf(path, s);
    if (!segS)
        return nullptr;
    // On a shared segment one part goes straight from p to q. Across segments it is the rest of
    // the first, the whole ones between, and the start of the last. The first position must come
    // before the second.
    if (s == t) {
        out.AddPart(*segS, *p, *q);
        return out.Take();
    }
    out.AddPart(*segS, *p, segS->end);
    for (int i = s + 1; i < t; ++i)
        if (const auto seg = SegmentOf(path, i))
            out.AddWhole(*seg);
    if (const auto segT = SegmentOf(path, t)) {
        if (Near(*q, segT->end))
            out.AddWhole(*segT);
        else
            out.AddPart(*segT, segT->start, *q);
    }
    return out.Take();
}

bool CKindCollectionOps::SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions,
                                          bool select) const
{
    // The base class treatment gives polylines, and fails for an entity whose path is not a
    // polyline path.
    return SplitPath(e, target, positions, select);
}

bool SplitAtPositions(CCurve& e, CQVKCurves& target, const std::vector<PathParam>& positions, bool select)
{
    const std::size_t n = positions.size();
    // One cut in a closed entity only opens it and separates nothing. Refusing an empty list here
    // also protects the splitters, which read the first and last position unchecked.
    if (n == 0 || (n == 1 && e.IsClosed()))
        return false;
    return GetKindCollectionOps(e.GetKind()).SplitAtPositions(e, target, positions, select);
}
