// Bubbles from regions: kerf, orientation, translated copies, candidate and
// corner points, and the nearest free candidate search.

#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/HotwireMessages.h"
#include "cam/hotwire/MachineProgramCheck.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/ShapeCompare.h"
#include "core/model/collection/KindCollectionOps.h"
#include "platform/base/ProgressPort.h"
#include "core/model/collection/CQVKCurves.h"

#include <cmath>
#include <numbers>

// Turns regions into the contours to be cut and finds the nearest point at which an uncut one can
// be entered. AddParts refuses a batch with a non-finite point, has CollectInputs name each region
// by its shape, and hands the regions to AddRegion one by one. With a kerf, AddRegion offsets the
// region and comes back through AddParts with the kerf switched off; without one it stores the
// outline and the islands as bubbles, each with its candidate points. The names pass through the
// offset, so the bubbles of equal regions end up with equal names. The candidate searches work on
// the lists filled there.
CCuttingBubble::CCuttingBubble() = default;
CCuttingBubble::~CCuttingBubble() = default;

// Takes the grip points of the contour and adds division points at a step of 2.5 % of width plus
// height, but at least 5. A 300 by 100 rectangle has a step of 10 and, with its length of 800,
// asks for 81 points; one of 100 by 60 would get 4, is raised to 5, and asks for 65.
void CCuttingBubble::CollectCandidatePoints(double cuttingTolerance)
{
    // Cleared before the test, so that a bubble without a contour ends with no candidates instead
    // of earlier ones.
    m_candidates.RemoveAll();
    if (!m_contour)
        return;
    // Works on the contour itself, so it comes before the grip points, extents and length are
    // read: these have to describe the shape that is cut.
    FitArcs(*m_contour, cuttingTolerance);
    m_contour->GetGripPoints(m_candidates, false);
    const CRect2D e = m_contour->GetExtents();
    double step = 0.025 * (e.Width() + e.Height());
    // Written as a negation so that a step that is no number also becomes 5 and the division below
    // stays valid.
    if (!(step > 5.0))
        step = 5.0;
    const int n = ContourPointCount(GetMeasure(*m_contour) / step + 1.0);
    if (n > 2)
        DivideIntoPoints(*m_contour, m_candidates, n);
}

// The range is tested before the cast, because casting a double that does not fit an int is
// undefined. Negative values and NaN give 0, fractions are cut off (80.9 gives 80), and large
// values stop at kMaxContourPoints.
int ContourPointCount(double count)
{
    if (!(count >= 0.0))
        return 0;
    return count < kMaxContourPoints ? static_cast<int>(count) : kMaxContourPoints;
}

// The array keeps ownership. Each bubble has its own allocation, so the returned pointer stays
// valid while more are added, until that bubble is deleted.
CCuttingBubble* CCuttingBubbleArray::AddNew()
{
    m_bubbles.push_back(std::make_unique<CCuttingBubble>());
    return m_bubbles.back().get();
}

// An index out of range is ignored. The bubbles behind the deleted one move down by one, while
// indexes stored elsewhere, such as m_parent, are not adjusted.
void CCuttingBubbleArray::DeleteAt(int index)
{
    if (index >= 0 && index < GetSize())
        m_bubbles.erase(m_bubbles.begin() + index);
}

// Searches the candidates of all bubbles not yet cut, leaving out those near a used point. The
// winner is then refined on its contour, so the result holds both the listed candidate and the
// point that may lie nearer to a.
std::optional<CCuttingBubbleArray::FreeCandidate>
CCuttingBubbleArray::FindNearestFreeCandidate(const CPoint2D& a, const CPointList& used) const
{
    FreeCandidate found;
    double best = 1e30;
    for (int i = 0; i < GetSize(); ++i) {
        const CCuttingBubble& bubble = *m_bubbles[static_cast<std::size_t>(i)];
        if (bubble.m_cut)
            continue;
        for (const auto& c : bubble.m_candidates) {
            const double d = PointDistance(*c, a);
            // The distance is compared first, so the used points are searched just for a candidate
            // that would win. The strict comparison keeps the first of two equally near ones.
            if (d < best && !used.HasPointNear(*c, hotwire_tol::kUsedPoint)) {
                found.candidate = CPoint2D(c->x, c->y);
                best = d;
                found.bubble = i;
            }
        }
    }
    if (found.bubble < 0)
        return std::nullopt;
    // This is the distance to the candidate, not to the refined point. The point starts as the
    // candidate and so remains usable when the refinement finds nothing better.
    found.distance = best;
    found.point = found.candidate;
    RefineNearestPoint(*m_bubbles[static_cast<std::size_t>(found.bubble)]->m_contour, a, found.point);
    return found;
}

// Unlike the free search, this one also considers bubbles already cut and points already used.
// Without any candidate it returns false with bubbleIndex at -1, and b, distance and pointIndex
// are left as the caller had them.
bool CCuttingBubbleArray::FindNearestCandidate(const CPoint2D& a, CPoint2D& b, double& distance, int& bubbleIndex,
                                               int& pointIndex) const
{
    double best = 1e30;
    bubbleIndex = -1;
    for (int i = 0; i < GetSize(); ++i) {
        const CPointList& list = m_bubbles[static_cast<std::size_t>(i)]->m_candidates;
        for (int k = 0; k < list.GetSize(); ++k) {
            const double d = PointDistance(*list.GetAt(k), a);
            if (d < best) {
                best = d;
                b = CPoint2D(list.GetAt(k)->x, list.GetAt(k)->y);
                bubbleIndex = i;
                pointIndex = k;
            }
        }
    }
    if (bubbleIndex < 0)
        return false;
    distance = best;
    return true;
}

// Finds the segment b lies on, then projects a onto that segment alone; b moves just when the
// result is nearer. On a line from (0,0) to (10,0) with b at (5,0) and a at (4,3), b becomes (4,0)
// and the distance falls from 3.16 to 3. A nearer point on another segment is not looked for.
bool RefineNearestPoint(CCurve& entity, const CPoint2D& a, CPoint2D& b)
{
    int segment = 0;
    double t = 0.0;
    if (!entity.ProjectPoint(segment, t, b.x, b.y))
        return false;
    CSegment s;
    if (!entity.GetSegment(s, segment, true))
        return false;
    CCurve piece(-1);
    if (s.arc)
        piece.SetArcPathFwd(s.cx, s.cy, s.radius, s.startAngle, s.sweep, s.direction);
    else
        piece.MakeLinePath(CPoint2D(s.sx, s.sy), CPoint2D(s.ex, s.ey));
    const std::optional<PathProjection> d = ProjectPointNearVertex(piece, a.x, a.y, nullptr, 0.0);
    if (!d)
        return false;
    const CPoint2D onPiece(d->x, d->y);
    if (PointDistance(onPiece, a) < PointDistance(b, a)) {
        b = onPiece;
        return true;
    }
    return false;
}

// Writes on each entity the index of the first input of the same shape, so the caller's collection
// is changed. Regions A, B, A get the names 0, 1, 0, two inputs are stored, and the duplicates
// flag is set. Entities that are not regions are stored without comparison.
void CCuttingPath::CollectInputs(CQVKCurves& entities)
{
    m_inputs.RemoveAllCurves();
    m_duplicatesPresent = 0;
    for (int i = 0; i < entities.GetSize(); ++i) {
        CCurve* e = entities.GetAt(i);
        int same = -1;
        if (e->GetKind() == CurveKind::Region) {
            for (int k = 0; k < m_inputs.GetSize() && same < 0; ++k) {
                CCurve* input = m_inputs.GetAt(k);
                if (input->GetKind() == CurveKind::Region && GetIslandCount(*input) == GetIslandCount(*e) &&
                    IsSameRegionShape(*input, *e, hotwire_tol::kSameShape))
                    same = k;
            }
        }
        if (same >= 0) {
            m_duplicatesPresent = 1;
            e->name = std::to_string(same);
            continue;
        }
        const int index = m_inputs.InsertCurveCopy(e, nullptr, CQVKCurves::kCurrentLayer);
        e->name = std::to_string(index);
    }
}

void CCuttingPath::CollectCornerPoints(CCurve& entity, double dx, double dy)
{
    std::vector<CSegment> all;
    if (!entity.GetSegments(all, true))
        return;
    // A closing vertex repeated in place makes a segment without a direction.
    std::vector<CSegment> segs;
    for (const CSegment& s : all)
        if (s.Length() >= hotwire_tol::kSamePoint)
            segs.push_back(s);
    if (segs.empty())
        return;
    constexpr double kPi = std::numbers::pi;
    // The index wraps round, so the last segment is compared with the first and a corner at the
    // contour's start counts too.
    for (std::size_t i = 0; i < segs.size(); ++i) {
        const CSegment& s = segs[i];
        const CSegment& next = segs[(i + 1) % segs.size()];
        double turn = next.StartAngle<CCurve>() - s.EndAngle<CCurve>();
        // Brings the turn into half a circle either way: from 170 to -170 degrees the difference
        // is -340, which becomes a turn of 20.
        while (turn > kPi)
            turn -= 2 * kPi;
        while (turn < -kPi)
            turn += 2 * kPi;
        if (std::fabs(turn) > hotwire_tol::kCornerTurn)
            m_cornerPoints.AddPoint(s.ex + m_partsOffsetX + dx, s.ey + m_partsOffsetY + dy, 1);
    }
}

bool CCuttingPath::AddRegion(CCurve& entity, int applyKerf)
{
    if (entity.GetKind() != CurveKind::Region)
        return false;
    const double ox = GetPartsOriginX();
    const double oy = GetPartsOriginY();

    CollectCornerPoints(entity, ox, oy);
    for (int i = 0; i < GetIslandCount(entity); ++i)
        if (CCurve* island = GetIsland(entity, i))
            CollectCornerPoints(*island, ox, oy);

    // The contour moves by half the kerf, as the cut spreads to both sides of the path: a kerf of
    // 1.2 offsets by 0.6. A kerf within the cutting tolerance is ignored.
    if (applyKerf && std::fabs(m_kerf) > CuttingTolerance()) {
        CQVKCurves offset;
        if (!entity.OffsetRegion(offset, m_kerf / 2.0) || offset.GetSize() == 0)
            return false;
        // One region can give several; all take its name, which keeps copies recognisable after
        // the offset.
        for (int i = 0; i < offset.GetSize(); ++i)
            offset.GetAt(i)->name = entity.name;
        return AddParts(offset, 0, 0);
    }

    CQVKCurves pieces;
    Explode(entity, &pieces, nullptr, 0);
    // The outline and the islands come first; anything after them (hatch
    // lines) is not a boundary.
    const int count = std::min(pieces.GetSize(), 1 + GetIslandCount(entity));
    if (count == 0)
        return false;
    int parent = -1;
    for (int k = 0; k < count; ++k) {
        CCurve& piece = *pieces.GetAt(k);
        piece.SetLayer(0);
        piece.MoveCurve(ox, oy);
        // Outline and islands have separate direction options, so each piece is compared with its
        // own before it is reversed.
        const bool wanted = (k == 0 ? m_options.outerClockwise : m_options.islandsClockwise) != 0;
        if (wanted != CCurve::IsPathClockwise(piece.GetPath(1)))
            Reverse(piece);
        CCuttingBubble* b = m_bubbles.AddNew();
        b->m_contour = std::make_unique<CCurve>(-1);
        b->m_contour->Copy(piece);
        // Outline 3-0 and islands 3-1, 3-2 and so on for input 3. The hand edits find copies by
        // comparing these names.
        b->m_name = entity.name + "-" + std::to_string(k);
        b->CollectCandidatePoints(CuttingTolerance());
        // Islands refer to their outline by index, which works because piece 0 is added first. The
        // outline also keeps the whole region, moved to the origin like its contours, since entity
        // itself stays in place.
        if (m_options.mode > PathMode::Inline) {
            if (k == 0) {
                b->m_outer = 1;
                b->m_islandCount = count - 1;
                b->m_region = std::make_unique<CCurve>(-1);
                b->m_region->Copy(entity);
                b->m_region->MoveCurve(ox, oy);
                parent = m_bubbles.GetSize() - 1;
            } else {
                b->m_parent = parent;
            }
        }
    }
    return true;
}

bool CCuttingPath::AddParts(CQVKCurves& entities, int applyKerf, int showProgress)
{
    // A point that is no number would be dropped or moved on the way to the
    // machine: such parts are refused as a whole, before anything is added.
    if (auto why = CheckCurvesAreFinite(entities, "part")) {
        ReportNonFiniteContour(*why);
        return false;
    }
    // When the kerf pass comes back here the inputs are already recorded, so the offset regions
    // keep the names of their source.
    if (m_inputs.GetSize() == 0)
        CollectInputs(entities);
    const long long n = entities.GetSize();
    if (showProgress) {
        m_ownCancel.Reset();
        m_progress = OpenProgress({ProgressKind::Working, "", HotwireText(IDS_PATH_STEP_1), CancelToken()});
        Progress(0, n);
    }
    bool result = true;
    // A region that fails does not stop the others: the result turns false while the rest are
    // still added.
    for (int i = 0; i < entities.GetSize() && !Cancelled(); ++i) {
        if (!AddRegion(*entities.GetAt(i), applyKerf))
            result = false;
        if (showProgress)
            Progress(i + 1, n);
    }
    if (showProgress && !Cancelled()) {
        bool crossing = false;
        for (int i = 0; i < m_bubbles.GetSize() && !crossing; ++i) {
            for (int j = i + 1; j < m_bubbles.GetSize() && !crossing; ++j) {
                CPointList hits;
                GetIntersections(*m_bubbles.GetAt(i)->m_contour, *m_bubbles.GetAt(j)->m_contour, hits,
                                 IntersectMode::Plain);
                crossing = hits.GetSize() > 0;
            }
        }
        if (crossing) {
            m_progress.reset();
            ReportHotwire(IDS_PATHS_INTERSECTING, MessageType::Information);
            m_progress = OpenProgress({ProgressKind::Working, "", HotwireText(IDS_PATH_STEP_1), CancelToken()});
            // Crossing contours cannot stay separate: the bubbles are dropped and built again from
            // the union of the offset regions. The kerf is already in that union, hence the 0
            // passed to AddRegion.
            m_bubbles.DeleteAll();
            CQVKCurves offset;
            for (int i = 0; i < entities.GetSize() && !Cancelled(); ++i) {
                CCurve* e = entities.GetAt(i);
                if (e->GetKind() == CurveKind::Region)
                    e->OffsetRegion(offset, m_kerf / 2.0);
                Progress(i + 1, 2 * n);
            }
            CQVKCurves united;
            united.UniteRegions(offset, true, false);
            result = true;
            for (int j = 0; j < united.GetSize() && !Cancelled(); ++j) {
                if (!AddRegion(*united.GetAt(j), 0))
                    result = false;
                Progress(offset.GetSize() + j + 1, 2 * n);
            }
        }
    }
    const bool cancelled = Cancelled();
    if (showProgress)
        m_progress.reset();
    if (cancelled) {
        Reset();
        return false;
    }
    return result;
}
