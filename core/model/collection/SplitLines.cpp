// Split lines: where a cut crosses the parts, its straight or dovetailed
// polyline, the two side regions and their intersection with the parts.

#include "core/model/collection/SplitLines.h"

#include "core/geometry/PointDistance.h"
#include "core/geometry/CPointList.h"
#include "core/geometry/CSegment.h"
#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/intersect/PathHit.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/CQVKCurves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kHalfPi = 1.570796326794897;
constexpr double kQuarterPi = 0.7853981633974485;

// A piece of no or one point has length 0, which is how Update recognises an empty stretch of the
// frame.
double PieceLength(const std::vector<CPoint2D>& piece)
{
    double length = 0.0;
    for (std::size_t i = 1; i < piece.size(); ++i)
        length += PointDistance(piece[i - 1], piece[i]);
    return length;
}

// The point of the closed frame (vertices v0 .. v4 = v0) at parameter t.
CPoint2D FramePoint(const std::vector<CPoint2D>& v, double t)
{
    // The last edge starts at the second vertex from the end. With five vertices t = 4 gives i = 3
    // and f = 1, the closing corner, while t = 2.25 lies a quarter of the way from v2 to v3.
    const int last = static_cast<int>(v.size()) - 2;
    const int i = std::clamp(static_cast<int>(std::floor(t)), 0, last);
    const double f = t - i;
    return CPoint2D(v[static_cast<std::size_t>(i)].x +
                        f * (v[static_cast<std::size_t>(i) + 1].x - v[static_cast<std::size_t>(i)].x),
                    v[static_cast<std::size_t>(i)].y +
                        f * (v[static_cast<std::size_t>(i) + 1].y - v[static_cast<std::size_t>(i)].y));
}

// The frame between two parameters (t0 <= t1).
std::vector<CPoint2D> FramePiece(const std::vector<CPoint2D>& v, double t0, double t1)
{
    std::vector<CPoint2D> piece{FramePoint(v, t0)};
    const int n = static_cast<int>(v.size()) - 1;
    // Only corners strictly between the parameters are added, since both ends are added on their
    // own and would otherwise appear twice. From 0.5 to 2.5 the piece is the point at 0.5, v1, v2
    // and the point at 2.5.
    for (int k = static_cast<int>(std::floor(t0)) + 1; k < n + 1 && k <= t1; ++k)
        if (k > t0 && k < t1)
            piece.push_back(v[static_cast<std::size_t>(k)]);
    piece.push_back(FramePoint(v, t1));
    return piece;
}

}  // namespace

CSplitLine::CSplitLine() = default;

CSplitLine::~CSplitLine() = default;

void CSplitLine::CopyFrom(const CSplitLine& other)
{
    if (this == &other)
        return;
    position = other.position;
    angle = other.angle;
    dovetail = other.dovetail;
    slots = other.slots;
    slotHeight = other.slotHeight;
    rounding = other.rounding;
    valid = other.valid;
    start = other.start;
    end = other.end;
    slotHeightValue = other.slotHeightValue;
    roundingRadius = other.roundingRadius;
    line.Copy(other.line);
    cut.Copy(other.cut);
    sides.CopyFrom(other.sides);
}

void CSplitLine::Update(CQVKCurves& parts)
{
    // Cleared first and set only at the very end, so each early return below leaves a line that
    // Apply ignores.
    valid = false;
    line.Clear(false, false);
    cut.Clear(false, false);
    sides.RemoveAllCurves();
    NormalizeAngleInRange(angle, -kHalfPi, kHalfPi);

    // The line's length, the span and the frame are all derived from these extents, so they must
    // be current.
    parts.RecalcExtents(false);
    const CRect2D box = parts.extents;
    const double reach = kSplitLineShare * std::max(box.Width(), box.Height());
    line.MakeSegment(position, CPoint2D(position.x + reach * std::cos(angle), position.y + reach * std::sin(angle)),
                     CurveKind::ConstructionLine);
    // The kind tells whether the segment could be made.
    if (line.GetKind() != CurveKind::ConstructionLine)
        return;

    // The construction line runs on forever: a line through the position
    // that reaches past the parts on both sides stands in for it.
    const CPoint2D centre = box.Center();
    // No point of the box is farther from its centre than half the diagonal, so this length
    // reaches past the box from any position. For a 300 by 400 box and a position 100 from its
    // centre it is 500 + 100 + 10 = 610, where the farthest corner is at most 350 away.
    const double span = std::hypot(box.Width(), box.Height()) + PointDistance(position, centre) + kSplitFrameMargin;
    CCurve across(-1);
    across.MakeSegment(CPoint2D(position.x - span * std::cos(angle), position.y - span * std::sin(angle)),
                       CPoint2D(position.x + span * std::cos(angle), position.y + span * std::sin(angle)),
                       CurveKind::Line);
    CPointList crossings;
    for (int i = 0; i < parts.GetSize(); ++i) {
        CCurve* part = parts.GetAt(i);
        if (part && !part->IsErased())
            GetIntersections(*part, across, crossings, IntersectMode::Plain);
    }
    // One crossing gives no stretch to cut, as it cannot supply both a start and an end.
    if (crossings.GetSize() < 2)
        return;
    std::vector<CPoint2D> points;
    for (const auto& p : crossings)
        points.push_back(*p);
    // The crossings are sorted by the coordinate that changes more along the line: y at 60
    // degrees, x at 30. On an upright line the x values are nearly equal and would give no usable
    // order.
    const bool byY = angle >= kQuarterPi || angle <= -kQuarterPi;
    std::stable_sort(points.begin(), points.end(),
                     [byY](const CPoint2D& a, const CPoint2D& b) { return byY ? a.y < b.y : a.x < b.x; });
    // Only the outermost crossings count, so a single cut runs through all the parts and over the
    // gaps between them.
    start = points.front();
    end = points.back();
    if (PointDistance(start, end) < ModelLengthTolerance())
        return;
    // Needs start and end from above, and must come before the sides, whose outlines begin with a
    // copy of the cut.
    if (!BuildCut())
        return;

    const double m = kSplitFrameMargin;
    // Five vertices with the first repeated, so frame parameters run from 0 to 4 and both ends are
    // the same corner.
    const std::vector<CPoint2D> frame = {CPoint2D(box.left - m, box.bottom - m),
                                         CPoint2D(box.right + m, box.bottom - m), CPoint2D(box.right + m, box.top + m),
                                         CPoint2D(box.left - m, box.top + m), CPoint2D(box.left - m, box.bottom - m)};
    CCurve frameCurve;
    frameCurve.BeginPolyline(frame[0].x, frame[0].y);
    for (std::size_t i = 1; i < frame.size(); ++i)
        frameCurve.AddPoint(frame[i].x, frame[i].y);
    PathHitListPtr hits = path_hit_list_new();
    if (!hits || path_intersect(frameCurve.GetPath(1), across.GetPath(1), hits.get()) <= 0)
        return;
    CSortedKeyArray params;
    for (PathNode* node = path_list_first(hits.get()); node; node = path_node_next(node))
        if (const auto* hit = path_node_data_as<PathHit>(node))
            params.AddUnique(hit->p1.span, hit->p1.t, 0);
    if (params.GetSize() < 2)
        return;
    // The lowest and highest hits divide the frame into two ways round. With t0 = 0.5 and t1 = 2.5
    // the middle piece goes from the bottom edge over the right-hand corners to the top edge; the
    // tail and the head together go round the left.
    const double t0 = params.GetAt(0)->key, t1 = params.GetAt(params.GetSize() - 1)->key;
    const double tol = ModelLengthTolerance();
    const std::vector<CPoint2D> head = FramePiece(frame, 0.0, t0);
    const std::vector<CPoint2D> middle = FramePiece(frame, t0, t1);
    const std::vector<CPoint2D> tail = FramePiece(frame, t1, static_cast<double>(frame.size() - 1));
    if (PieceLength(middle) < tol)
        return;
    std::vector<CPoint2D> other;
    // A hit on the first corner leaves the tail or the head without length, and the other one is
    // then the whole way round.
    if (PieceLength(tail) < tol) {
        other = head;
    } else if (PieceLength(head) < tol) {
        other = tail;
    } else {
        // Round the frame's first corner: the tail, then the head after its
        // first point (the same corner).
        other = tail;
        other.insert(other.end(), head.begin() + 1, head.end());
    }
    if (PieceLength(other) < tol)
        return;
    // Both regions are tried even if the first fails, but Apply needs the pair, so one failure
    // makes the line invalid.
    const bool first = AddSideRegion(other);
    const bool second = AddSideRegion(middle);
    valid = first && second;
}

void CSplitLine::UpdateForEntity(CCurve& entity)
{
    // A collection of one entry lets a single entity go through the same Update as a set of parts.
    std::unique_ptr<CQVKCurves> one = CQVKCurves::CreateLimited(1);
    one->AddCurveLimited(&entity, false);
    Update(*one);
}

bool CSplitLine::AddSideRegion(std::vector<CPoint2D> piece)
{
    if (piece.size() < 2)
        return false;
    CPoint2D a = piece.front(), b = piece.back();
    // The outline follows the cut from start to end, so the piece has to begin near the end and
    // finish near the start. The two pairings are compared by their summed distances, and a piece
    // that begins at the start is reversed; otherwise the outline would cross itself.
    if (PointDistance(a, start) + PointDistance(b, end) < PointDistance(b, start) + PointDistance(a, end)) {
        std::reverse(piece.begin(), piece.end());
        a = piece.front();
        b = piece.back();
    }
    // The loop is the cut, the jump out to the frame, the way round it and the return to the start
    // point.
    CCurve outline;
    outline.Copy(cut);
    outline.AddPoint(a.x, a.y);
    for (std::size_t i = 1; i < piece.size(); ++i)
        outline.AddPoint(piece[i].x, piece[i].y);
    outline.AddPoint(start.x, start.y);
    CCurve* region = sides.AddNewCurve(nullptr);
    if (MakeRegion(*region, outline, true, false, false))
        return true;
    // The entity was added before it was known to work; left in place, a failed one would spoil
    // the count of two that Apply tests.
    sides.RemoveLastCurve();
    return false;
}

bool CSplitLine::BuildCut()
{
    slotHeightValue = 0.0;
    roundingRadius = 0.0;
    if (!dovetail) {
        cut.MakeTwoPointPolyline(start, end);
        return cut.GetKind() == CurveKind::Polyline;
    }
    // The corrected number is written back to the field, not just used here.
    if (slots < 1)
        slots = 1;
    const int n = slots;
    const double length = PointDistance(start, end);
    // Each slot advances the walk below by e in all, apart from the two outer edges, and the
    // height cancels out, so the total is (n + 0.5) * e, exactly the length. Two slots on a length
    // of 250 give e = 100.
    const double e = length / (n + 0.5);
    switch (slotHeight) {
    case SlotHeight::Small: slotHeightValue = e * 0.2; break;
    case SlotHeight::Large: slotHeightValue = e * 0.5; break;
    default: slotHeightValue = e * 0.3333333333333333; break;
    }
    const double h = slotHeightValue;
    switch (rounding) {
    case SlotRounding::None: roundingRadius = 0.0; break;
    case SlotRounding::Small: roundingRadius = h * 0.125; break;
    case SlotRounding::Large: roundingRadius = h * 0.25; break;
    default: roundingRadius = h * 0.16666666666666666; break;
    }
    // In the frame of the start point, x along the cut and y to its left.
    const double edge = e / 4.0 + (e / 2.0 + h / 2.0) / 2.0;
    double x = 0.0;
    // The walk makes 4n + 2 points with the start, which never exceeds 6n for one slot or more: 10
    // against 12 for two slots.
    cut.BeginPolylineSized(start.x, start.y, 6 * n);
    auto add = [&](double px, double py) { cut.AddPoint(start.x + px, start.y + py); };
    x += edge;
    add(x, 0.0);
    // Stepping back by h / 2 on both flanks makes the slot wider at the top than at its foot,
    // which locks the pieces together. With e = 100 and h = 50 the first edge ends at 62.5, the
    // top runs from 37.5 to 112.5, the foot closes at 87.5 and the next slot opens at 162.5; the
    // second slot closes at 187.5 and the last edge ends at 250.
    for (int k = 0; k < n; ++k) {
        x -= h / 2.0;
        add(x, h);
        x += e / 2.0 + h / 2.0;
        add(x, h);
        x -= h / 2.0;
        add(x, 0.0);
        x += k + 1 < n ? e / 2.0 + h / 2.0 : edge;
        add(x, 0.0);
    }
    if (roundingRadius > ModelLengthTolerance())
        RoundSlotCorners();
    // The points were laid out along the x axis from the start, so turning them about the start,
    // after any rounding, brings the last one onto the end.
    cut.Rotate(start, std::atan2(end.y - start.y, end.x - start.x));
    return cut.GetKind() == CurveKind::Polyline;
}

void CSplitLine::RoundSlotCorners()
{
    if (cut.GetKind() != CurveKind::Polyline)
        return;
    std::vector<CSegment> pieces;
    if (!cut.GetSegments(pieces, true))
        return;
    CSegmentList segments;
    for (const CSegment& s : pieces)
        segments.AddCopy(s);
    bool rounded = false;
    // Index i stands for the corner between segments i and i + 1, so the last segment has none. A
    // fillet puts an arc between the two, which moves the follower to i + 2; without one the
    // follower is still at i + 1.
    for (int i = 0; i < segments.GetSize() - 1;) {
        if (cut.FilletPolylineVertex(segments, i, roundingRadius)) {
            rounded = true;
            i += 2;
        } else {
            i += 1;
        }
    }
    // With no corner rounded the cut keeps its sharp polyline; otherwise it is rebuilt from the
    // changed segments.
    if (!rounded)
        return;
    const CSegment* first = segments.GetAt(0);
    cut.BeginPolyline(first->sx, first->sy);
    for (int i = 0; i < segments.GetSize(); ++i)
        cut.AddSegment(*segments.GetAt(i));
}

void CSplitLine::Apply(CQVKCurves& parts)
{
    if (!valid || sides.GetSize() != 2)
        return;
    // Part by part: a part whose pieces do not add up to it (the region
    // engine lost one) stays whole rather than losing material.
    CQVKCurves result;
    for (int i = 0; i < parts.GetSize(); ++i) {
        CCurve* part = parts.GetAt(i);
        // Erased parts do not enter the result, so they are gone once the parts are replaced.
        if (!part || part->IsErased())
            continue;
        // Only regions can be intersected with the sides; other kinds pass through as copies.
        if (part->GetKind() != CurveKind::Region) {
            result.InsertCurveCopy(part, nullptr, CQVKCurves::kCurrentLayer);
            continue;
        }
        std::unique_ptr<CQVKCurves> one = CQVKCurves::CreateLimited(1);
        one->AddCurveLimited(part, false);
        CQVKCurves pieces;
        pieces.IntersectRegions(*one, sides);
        double area = 0.0;
        for (int k = 0; k < pieces.GetSize(); ++k)
            area += std::abs(GetArea(*pieces.GetAt(k)));
        const double whole = std::abs(GetArea(*part));
        // The allowed difference grows with the part but is never less than that for an area of 1:
        // an area of 250000 may differ by 0.25, an area of 0.01 by 0.000001.
        if (pieces.GetSize() == 0 || std::abs(area - whole) > kSplitAreaTolerance * std::max(1.0, whole)) {
            result.InsertCurveCopy(part, nullptr, CQVKCurves::kCurrentLayer);
            continue;
        }
        for (int k = 0; k < pieces.GetSize(); ++k)
            result.InsertCurveCopy(pieces.GetAt(k), nullptr, CQVKCurves::kCurrentLayer);
    }
    if (result.GetSize() == 0)
        return;
    // The parts are touched only now, when the whole result stands ready in its own collection.
    parts.RemoveAllCurves();
    for (int i = 0; i < result.GetSize(); ++i)
        parts.InsertCurveCopy(result.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
}

CSplitLine* CSplitLineArray::GetAt(int i) const
{
    return i >= 0 && i < GetSize() ? m_lines[static_cast<std::size_t>(i)].get() : nullptr;
}

CSplitLine* CSplitLineArray::AddNew()
{
    // The lines are held by pointer, so the returned address stays good when the vector grows,
    // until that line is removed.
    m_lines.push_back(std::make_unique<CSplitLine>());
    return m_lines.back().get();
}

int CSplitLineArray::AddCopy(const CSplitLine& source)
{
    AddNew()->CopyFrom(source);
    return GetSize() - 1;
}

void CSplitLineArray::RemoveAt(int i)
{
    if (i >= 0 && i < GetSize())
        m_lines.erase(m_lines.begin() + i);
}

void CSplitLineArray::CopyFrom(const CSplitLineArray& other)
{
    if (this == &other)
        return;
    m_lines.clear();
    for (const auto& l : other.m_lines)
        AddCopy(*l);
}

void CSplitLineArray::UpdateAllForEntity(CCurve& entity)
{
    for (auto& l : m_lines)
        l->UpdateForEntity(entity);
}

void CSplitLineArray::UpdateAll(CQVKCurves& parts)
{
    for (auto& l : m_lines)
        l->Update(parts);
}

// Each line works on what the lines before it left, so later ones cut pieces already split. The
// sides are those of the last update and are not rebuilt in between.
void CSplitLineArray::ApplyAll(CQVKCurves& parts)
{
    for (auto& l : m_lines)
        l->Apply(parts);
}
