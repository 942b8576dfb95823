// The paired cutting path of tapered parts: contours paired piece by piece
// between their synchro points, then chained nearest first into two lists.

#include "cam/parts3d/CTaperedPath.h"
#include "cam/parts3d/Parts3DMessages.h"

#include "cam/hotwire/CandidateIndex.h"
#include "core/geometry/GeometryTolerances.h"

#include "core/model/collection/SynchroPoints.h"
#include "core/model/collection/EntitySplit.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/settings/COpzioni.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/ProgressPort.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>

namespace {

// Stretches of a contour shorter than this become a single point.
constexpr double kShortestPiece = 0.1;
// Paired points nearer than this share of the cutting tolerance are one.
constexpr double kDuplicateShare = 0.1;
// Face lengths closer than this are equal when the kerfs are shared out.
constexpr double kSameLength = 1e-7;
// Bytes of the smallest path block: version text, start point, side, two empty lists.
constexpr std::size_t kSmallestPathBytes = 4 + 5 + 8 + 8 + 4 + 4 + 4;

double Distance(const CPoint2D& a, const CPoint2D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// This sum is at least the straight distance, so a nearness test with it is the stricter one:
// (0,0) and (3,4) are 7 apart here and 5 by Distance.
double Manhattan(const CPoint2D& a, const CPoint2D& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

// The synchro points are assigned separately after Copy, so the target ends with the source's
// points whatever Copy itself does with them.
void CopyContour(CCurve& target, const CCurve& source)
{
    target.Copy(source);
    target.SyncPoints() = source.GetSyncPoints();
}

// A polyline entity over a path the caller hands over.
std::unique_ptr<CCurve> PieceOf(PathObj* path)
{
    // A null path gives a null curve. The piece that receives it then counts as a single point,
    // with length 0.
    if (!path)
        return nullptr;
    auto c = std::make_unique<CCurve>(-1);
    c->BeginPolyline(0.0, 0.0);
    c->SetPath(path, false, CurveKind::Polyline);
    return c;
}

ContourPiece PointPiece(const CPoint2D& p)
{
    ContourPiece piece;
    piece.point = p;
    return piece;
}

// The piece also records the contour's start point, which stands in for the curve when
// DivideContourPairForSurface finds the pair too short to divide.
ContourPiece WholePiece(CCurve& contour)
{
    ContourPiece piece;
    piece.curve = std::make_unique<CCurve>(-1);
    CopyContour(*piece.curve, contour);
    contour.GetEndPoint(0, piece.point, contour.GetPath(1));
    return piece;
}

PathParam ParamOf(const CSynchroPoint& p)
{
    return PathParam{p.param, p.segment};
}

// The pieces of a contour between its synchro points, in order.
bool CutAtSynchroPoints(CCurve& contour, std::vector<ContourPiece>& pieces)
{
    // The contour must have at least one synchro point, since front() and back() are read
    // unchecked; callers handle the empty case as one whole piece. With n points the result has n
    // + 1 pieces: the run up to the first point, n - 1 runs between neighbours, and the run after
    // the last. Three points give four pieces, so contours with equal counts give lists that can
    // be walked by one index.
    const std::vector<CSynchroPoint>& s = contour.GetSyncPoints();
    PathObj* path = contour.GetPath(1);
    CPoint2D start, end;
    if (!path || !contour.GetEndPoint(0, start, path) || !contour.GetEndPoint(1, end, path))
        return false;
    if (Distance(start, s.front().point) >= kShortestPiece) {
        ContourPiece piece = PointPiece(start);
        piece.curve = PieceOf(SubPathTo(path, ParamOf(s.front())));
        pieces.push_back(std::move(piece));
    } else {
        pieces.push_back(PointPiece(start));
    }
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        ContourPiece piece = PointPiece(s[i + 1].point);
        if (Distance(s[i].point, s[i + 1].point) >= kShortestPiece)
            piece.curve = PieceOf(SubPathBetween(path, ParamOf(s[i]), ParamOf(s[i + 1])));
        pieces.push_back(std::move(piece));
    }
    if (Distance(end, s.back().point) >= kShortestPiece) {
        ContourPiece piece = PointPiece(end);
        piece.curve = PieceOf(SubPathFrom(path, ParamOf(s.back())));
        pieces.push_back(std::move(piece));
    } else {
        pieces.push_back(PointPiece(end));
    }
    return true;
}

double PieceLength(ContourPiece& piece)
{
    // A piece without a curve has length 0, so in a mixed pair the side with the curve decides how
    // finely both are divided.
    return piece.curve ? GetMeasure(*piece.curve) : 0.0;
}

void Divide(ContourPiece& piece, int n, CPointList& out)
{
    // A single point is repeated n times. One side then stands still while the other runs along
    // its curve, and the lists stay matched index by index.
    if (piece.curve) {
        DivideIntoPoints(*piece.curve, out, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        out.AddPoint(piece.point.x, piece.point.y);
}

void Pad(CPointList& list, int n)
{
    // The list must not be empty, which PairPieces checks first. The last point is copied out
    // before the list grows, so the additions do not depend on a pointer into it.
    const CPoint2D last = *list.GetLast();
    while (list.GetSize() < n)
        list.AddCopy(last);
}

void Append(const CPointList& division, CPointList& list, bool skipFirst)
{
    for (int i = skipFirst ? 1 : 0; i < division.GetSize(); ++i)
        list.AddCopy(*division.GetAt(i));
}

}  // namespace

// --- pairing -------------------------------------------------------------------------------------------

bool PairPieces(ContourPiece& left, ContourPiece& right, CPointList& leftList, CPointList& rightList, double step)
{
    // Appends one pair of pieces to two lists that must already be equally long. The refusals all
    // come before the first append of the division, so they leave both lists as they were. The
    // negated comparison also refuses a step that is not a number.
    if (leftList.GetSize() != rightList.GetSize() || !(step > 0.0))
        return false;
    if (!left.curve && !right.curve) {
        leftList.AddCopy(left.point);
        rightList.AddCopy(right.point);
        return leftList.GetSize() == rightList.GetSize();
    }
    // The longer piece sets the count for both sides. With lengths 10 and 4 and a step of 3, the
    // quotients truncate to 3 and 1, so both pieces are asked for 3 + 2 = 5 points. The value
    // stays a double until its range is checked, because converting an oversized double to int is
    // undefined.
    const double steps = std::max(std::trunc(PieceLength(right) / step), std::trunc(PieceLength(left) / step));
    // More points than a list can index is no division.
    if (!(steps < static_cast<double>(INT32_MAX / 2)))
        return false;
    const int n = static_cast<int>(steps) + 2;
    CPointList a, b;
    Divide(left, n, a);
    Divide(right, n, b);
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    // The division may return a different count on the two sides. The first call lengthens the
    // left if it is shorter, the second the right, so at most one of them adds points.
    Pad(a, b.GetSize());
    Pad(b, a.GetSize());
    // The first point of a piece repeats the last one of the piece before, so it is left out once
    // the lists have content. The test is made once, before either append: repeated after the left
    // one, it would drop the right side's very first point.
    const bool skipFirst = !leftList.IsEmpty();
    Append(a, leftList, skipFirst);
    Append(b, rightList, skipFirst);
    return leftList.GetSize() == rightList.GetSize();
}

// A pair goes only when both sides barely move. If one side stands still while the other travels,
// the repeated point is needed to keep the indices matched.
bool RemovePairedDuplicates(CPointList& left, CPointList& right, double distance)
{
    if (left.IsEmpty() || right.IsEmpty() || left.GetSize() != right.GetSize())
        return false;
    for (int k = 0; k + 1 < left.GetSize();) {
        if (Manhattan(*left.GetAt(k + 1), *left.GetAt(k)) < distance &&
            Manhattan(*right.GetAt(k + 1), *right.GetAt(k)) < distance) {
            // The index stays after a removal, so the next point is measured against the one kept
            // and small moves add up. On both sides at x = 0, 0.004, 0.008 and 0.012 with a
            // distance of 0.01, the middle two go and 0.012 stays.
            left.RemoveAt(k + 1);
            right.RemoveAt(k + 1);
        } else {
            ++k;
        }
    }
    return true;
}

// Fills the point lists of two matched records, discarding what they held. Unequal synchro counts
// leave both lists empty; a failure at a later piece leaves the points paired up to there, so the
// lists are usable only after true.
bool PairContourPoints(CCutRegionRecord& left, CCutRegionRecord& right, double step)
{
    left.points.RemoveAll();
    right.points.RemoveAll();
    const std::size_t n = left.contour.GetSyncPoints().size();
    if (n != right.contour.GetSyncPoints().size())
        return false;
    // Without synchro points the two contours are matched from start to end as one piece, and the
    // duplicate removal below is not reached.
    if (n == 0) {
        ContourPiece a = WholePiece(left.contour);
        ContourPiece b = WholePiece(right.contour);
        return PairPieces(a, b, left.points, right.points, step);
    }
    std::vector<ContourPiece> a, b;
    if (!CutAtSynchroPoints(left.contour, a) || !CutAtSynchroPoints(right.contour, b))
        return false;
    // Equal synchro counts gave both sides the same number of pieces, so the index of the left
    // list is valid for the right one.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!PairPieces(a[i], b[i], left.points, right.points, step))
            return false;
    RemovePairedDuplicates(left.points, right.points, kDuplicateShare * GetOptions().CuttingToleranceMM);
    return true;
}

// --- entry points --------------------------------------------------------------------------------------

namespace {

// Positions of the same list point.
constexpr double kSamePoint = 1e-7;
// Markers farther than this are no candidates.
constexpr double kFarMarker = 1e20;
// Path type of one path per part.
constexpr int kPathPerPart = 1;
// Placement types above this place the parts in columns.
constexpr int kLastRowPlacement = 2;

uint8_t Flag(PathPointRole role)
{
    return static_cast<uint8_t>(role);
}

bool Is(const CPoint2D& p, PathPointRole role)
{
    return p.flag == Flag(role);
}

// Reading and removing at the same index works because the points behind move up by one after each
// removal. The caller must keep from + count within the list.
std::vector<CPoint2D> Take(CPointList& list, int from, int count)
{
    std::vector<CPoint2D> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(*list.GetAt(from));
        list.RemoveAt(from);
    }
    return out;
}

void Put(CPointList& list, int at, const std::vector<CPoint2D>& points)
{
    for (const CPoint2D& p : points)
        list.InsertCopy(at++, p);
}

}  // namespace

// Moves the entry of the loop between entry a and closing point b to list point n. A place inside
// the loop turns the loop round; a place outside moves it to hang from n. The refusals come before
// the first change, so false leaves the list untouched. Since the steps depend on indices and
// flags, the same call on the paired list keeps both sides matched.
bool RerootLoop(CPointList& list, int a, int b, int n, int pathType, int placementType)
{
    const int size = list.GetSize();
    if (a < 0 || a >= b || b >= size || n < 0 || n >= size || n == a || n == b)
        return false;
    // With a = 2, b = 6 and n = 4, point 6 is dropped, points 2 to 5 are taken out and turned by
    // two into 4, 5, 2, 3, and a copy of 4 closes the loop. The list keeps its length.
    if (n > a && n < b) {
        // The closing duplicate goes; the loop turns round to start at n.
        list.GetAt(a)->flag = Flag(PathPointRole::OnContour);
        list.RemoveAt(b);
        std::vector<CPoint2D> loop = Take(list, a, b - a);
        std::rotate(loop.begin(), loop.begin() + (n - a), loop.end());
        CPoint2D closing = loop.front();
        loop.front().flag = Flag(PathPointRole::Entry);
        closing.flag = Flag(PathPointRole::Closing);
        loop.push_back(closing);
        Put(list, a, loop);
    } else {
        // The loop hangs from the departure before it and comes back to the
        // return after it; both go with it to n.
        if (a < 1 || b + 1 >= size || !Is(*list.GetAt(a - 1), PathPointRole::Departure) ||
            !Is(*list.GetAt(b + 1), PathPointRole::Return))
            return false;
        // The count covers the loop and the return after it. The departure before the loop stays
        // in the list and becomes an ordinary contour point.
        const int moved = b - a + 2;
        std::vector<CPoint2D> loop = Take(list, a, moved);
        list.GetAt(a - 1)->flag = Flag(PathPointRole::OnContour);
        // Points behind the loop moved up when it was taken out. With a = 3, b = 7 and n = 10, six
        // points are gone, so the target is now at 4 and the loop's entry will be at 5. If n was
        // the old return, at b + 1, the result is a - 1, the departure at the same spot.
        const int at = n > b ? n - moved : n;
        CPoint2D& departure = *list.GetAt(at);
        departure.flag = Flag(PathPointRole::Departure);
        CPoint2D back = departure;
        back.flag = Flag(PathPointRole::Return);
        // The return is a copy of the departure, whose tag belongs to another contour. It takes
        // the loop's tag, as InsertSideLoop does for its returns.
        back.tag2 = loop.front().tag2;
        loop.back() = back;
        Put(list, at + 1, loop);
        a = at + 1;
    }
    // Here the loop hangs from the very first point. The first and last points of the list take
    // one coordinate of the new entry: for an entry at (50, 30), placement type 3 sets their y to
    // 30 and type 2 sets their x to 50, while the other coordinate stays.
    if (a == 1 && pathType == kPathPerPart) {
        const CPoint2D entry = *list.GetAt(1);
        for (CPoint2D* end : {list.GetAt(0), list.GetLast()}) {
            if (placementType > kLastRowPlacement)
                end->y = entry.y;
            else
                end->x = entry.x;
        }
    }
    return true;
}

// Takes the marker nearest to the click, provided it is closer than step, and makes it the entry
// of the loop that now starts at oldEntry. The indices are found on the active side and applied to
// both lists, which are matched point by point. No undo step is pushed here.
bool CTaperedPath::MoveEntryPoint(const CPoint2D& oldEntry, const CPoint2D& click, const CPointList& markers,
                                  double step, int pathType, int placementType)
{
    const CPoint2D* marker = nullptr;
    double nearest = kFarMarker;
    for (const auto& m : markers) {
        const double d = Distance(*m, click);
        if (d < nearest) {
            nearest = d;
            marker = m.get();
        }
    }
    if (!marker || !(nearest < step))
        return false;
    const CPointList& active = m_lists[m_activeSide];
    int entry = -1, closing = -1, target = -1;
    for (int i = 0; i < active.GetSize(); ++i) {
        const CPoint2D& p = *active.GetAt(i);
        // The first flagged point at the old entry is taken as the entry and the last one as the
        // closing point. If the place occurs just once, closing stays -1 and the move is refused.
        if (p.flag != Flag(PathPointRole::OnContour) && Manhattan(p, oldEntry) < kSamePoint) {
            if (entry < 0)
                entry = i;
            else
                closing = i;
        }
        // The last match wins. Choosing the present entry again gives the closing point as target,
        // which RerootLoop refuses.
        if (Manhattan(p, *marker) < kSamePoint)
            target = i;
    }
    if (entry < 0 || closing < 0 || target < 0)
        return false;
    // Both lists or neither.
    std::array<CPointList, 2> lists = m_lists;
    for (CPointList& list : lists)
        if (!RerootLoop(list, entry, closing, target, pathType, placementType))
            return false;
    m_lists = std::move(lists);
    m_modified = true;
    return true;
}

// --- the path ------------------------------------------------------------------------------------------

CTaperedPath::CTaperedPath() : m_name(Parts3DText(IDS_PATH_NAME)) {}

CTaperedPath::~CTaperedPath() = default;

// Turns one face into records of one contour apiece, the outline first and then the islands in
// stored order. PairRegions matches the two sides by index, so both faces must be added in the
// same order. The work is done on copies, so the direction changes do not touch the caller's
// region.
bool CTaperedPath::AddSideRegion(CCurve& region, int side)
{
    if (region.GetKind() != CurveKind::Region || !region.GetPath(1))
        return false;
    std::vector<std::unique_ptr<CCurve>> contours;
    auto outline = std::make_unique<CCurve>(-1);
    outline->BeginPolyline(0.0, 0.0);
    outline->SetPath(region.GetPath(1), true, CurveKind::Polyline);
    outline->SyncPoints() = region.GetSyncPoints();
    contours.push_back(std::move(outline));
    for (int k = 0; k < GetIslandCount(region); ++k) {
        auto island = std::make_unique<CCurve>(-1);
        CopyContour(*island, *GetIsland(region, k));
        contours.push_back(std::move(island));
    }
    CCutRegionArray& regions = GetSideRegions(side);
    for (std::size_t k = 0; k < contours.size(); ++k) {
        CCurve& c = *contours[k];
        const bool clockwise = (k == 0 ? m_outerClockwise : m_islandClockwise) != 0;
        if (clockwise != CCurve::IsPathClockwise(c.GetPath(1))) {
            // The synchro points are turned along with the path so that they still advance along
            // it; CutAtSynchroPoints cuts from one point to the next in list order.
            Reverse(c);
            c.InvalidateCache();
            ReverseSynchroPoints(c);
        }
        CCutRegionRecord* record = regions.AddNew();
        CopyContour(record->contour, c);
        // The number is the array size after the addition, so it starts at 1: an outline with two
        // islands gets 1, 2 and 3 in an empty array. It goes into the list points as tag2 and
        // stays valid when records are deleted and their indices shift.
        record->region = regions.GetSize();
    }
    return true;
}

// The records need their points before BuildPoints can chain them. A failure stops at that pair,
// with the earlier pairs already filled.
bool CTaperedPath::PairRegions(double step)
{
    if (m_regions[0].GetSize() != m_regions[1].GetSize())
        return false;
    for (int i = 0; i < m_regions[0].GetSize(); ++i)
        if (!PairContourPoints(*m_regions[0].GetAt(i), *m_regions[1].GetAt(i), step))
            return false;
    return true;
}

// Inserts the points of record r after list point d, starting at vertex v, then removes the
// record. For a closed ring P0 to P4 with v = 2 and d = 7, indices 8 to 12 receive P2, P3, P4, P1,
// P2, and index 13 a copy of point 7 as the return. An empty list takes d = -1 and gets no return.
bool CTaperedPath::InsertSideLoop(int d, int r, int v, int side)
{
    CPointList& list = GetSidePoints(side);
    CCutRegionArray& regions = GetSideRegions(side);
    if (r < 0 || r >= regions.GetSize())
        return false;
    const CCutRegionRecord& record = *regions.GetAt(r);
    const int m = record.points.GetSize();
    const bool joined = !list.IsEmpty();
    // A loop hangs from a point of the list, or starts an empty one.
    if (v < 0 || v >= m || d < -1 || d > list.GetSize() - 1 || (joined && d < 0))
        return false;
    CPoint2D departure;
    if (joined) {
        // The point is copied because the insertions below change the list; the copy later becomes
        // the return to the same spot.
        departure = *list.GetAt(d);
        list.GetAt(d)->flag = static_cast<uint8_t>(PathPointRole::Departure);
    }
    int at = d + 1;
    const auto insert = [&](const CPoint2D& p, PathPointRole role) {
        CPoint2D q = p;
        q.flag = static_cast<uint8_t>(role);
        q.tag2 = record.region;
        list.InsertCopy(at++, q);
    };
    // The records are closed rings: a loop entered at vertex 0 comes back to
    // it on the ring's last vertex, which closes the loop as vertex v does
    // below for any other entry.
    const bool closedAtLast = m > 1 && Manhattan(*record.points.GetAt(m - 1), *record.points.GetAt(0)) < kSamePoint;
    for (int i = v; i < m; ++i) {
        PathPointRole role = PathPointRole::OnContour;
        if (i == v)
            role = PathPointRole::Entry;
        else if (v == 0 && i == m - 1 && closedAtLast)
            role = PathPointRole::Closing;
        insert(*record.points.GetAt(i), role);
    }
    // Starts at 1 because the ring's last vertex, already inserted, repeats vertex 0. For v = 0
    // the loop does nothing.
    for (int i = 1; i <= v; ++i)
        insert(*record.points.GetAt(i), i == v ? PathPointRole::Closing : PathPointRole::OnContour);
    if (joined)
        insert(departure, PathPointRole::Return);
    // This has to come last: the record's points and number are read through a reference up to the
    // final insertion.
    regions.DeleteAt(r);
    return true;
}

// Both sides take the same indices, as their lists and records are matched. The results are stored
// before they are combined, so a failure on the left does not skip the right.
bool CTaperedPath::InsertRegionLoop(int d, int r, int v)
{
    const bool left = InsertSideLoop(d, r, v, 0);
    const bool right = InsertSideLoop(d, r, v, 1);
    return left && right;
}

namespace {

// The vertices of the region records in a k-d tree, in scan order (records
// in turn, each record's points in turn), so that its nearest vertex (ties
// to the lowest order) is the scan's first strictly nearer one. Records that
// joined the lists are taken out of it.
class RegionVertexTree {
public:
    // Vertices are numbered across the records. Records of 5 and 4 points give first numbers 0 and
    // 5 and a total of 9, so vertex 7 is point 2 of record 1.
    explicit RegionVertexTree(const CCutRegionArray& regions)
    {
        std::vector<CandidateTree::Entry> entries;
        for (int r = 0; r < regions.GetSize(); ++r) {
            const CCutRegionRecord* record = regions.GetAt(r);
            m_records.push_back(record);
            m_first.push_back(static_cast<int32_t>(entries.size()));
            for (const auto& p : record->points)
                entries.push_back({p->x, p->y, static_cast<int32_t>(entries.size()), r});
        }
        // The closing total gives the last record an end too, so Take can read the entry after its
        // owner without a special case.
        m_first.push_back(static_cast<int32_t>(entries.size()));
        m_tree.Build(std::move(entries));
    }

    // The record of the answer is the record's number in the tree; Take turns
    // it into its index in the array now.
    std::optional<RegionVertex> FindNearest(double x, double y) const
    {
        const std::optional<CandidateTree::Found> found = m_tree.FindNearest(x, y);
        if (!found)
            return std::nullopt;
        const CandidateTree::Entry& e = found->entry;
        CPoint2D at = *m_records[static_cast<std::size_t>(e.owner)]->points.GetAt(e.order - m_first[e.owner]);
        return RegionVertex{e.owner, e.order - m_first[e.owner], found->distance, at};
    }

    // Takes the record of tree number `owner` out; its index in regions.
    int Take(const CCutRegionArray& regions, int owner)
    {
        // The vertices must leave the tree before InsertRegionLoop deletes the record, because
        // FindNearest reads the answer's point through the stored record pointer.
        for (int32_t k = m_first[owner]; k < m_first[owner + 1]; ++k)
            m_tree.Remove(k);
        const CCutRegionRecord* record = m_records[static_cast<std::size_t>(owner)];
        // Earlier deletions have shifted the array, so the record is found by its address. If it
        // is not there, the -1 makes InsertSideLoop refuse.
        for (int r = 0; r < regions.GetSize(); ++r)
            if (regions.GetAt(r) == record)
                return r;
        return -1;
    }

private:
    CandidateTree m_tree;
    std::vector<const CCutRegionRecord*> m_records;
    std::vector<int32_t> m_first;  // order of each record's first vertex, then the total
};

}  // namespace

// Chains the paired records into the two lists. The loop nearest to the start point goes first;
// after that, the remaining record with the vertex nearest to a point already in the list is hung
// from that point. Distances are measured on the active side and the other side follows by index.
// Records are used up as they join, so a second build needs the regions added and paired again.
bool CTaperedPath::BuildPoints()
{
    if (m_regions[0].GetSize() != m_regions[1].GetSize())
        return false;
    CancellationToken cancel;
    ProgressRequest request;
    request.kind = ProgressKind::Window;
    request.text = Parts3DText(IDS_PATH_GENERATION);
    request.stop = &cancel;
    std::unique_ptr<IProgressView> progress = OpenProgress(request);
    // The total is taken before the first insertion because the array shrinks with every loop that
    // joins.
    const long long total = m_regions[m_activeSide].GetSize();
    m_lists[0].RemoveAll();
    m_lists[1].RemoveAll();
    CCutRegionArray& regions = m_regions[m_activeSide];
    const std::optional<RegionVertex> first = FindNearestRegionVertex(regions, m_start.x, m_start.y);
    if (!first)
        return false;
    InsertRegionLoop(-1, first->record, first->point);
    long long done = 1;
    progress->SetProgress(done, total);
    const CPointList& list = m_lists[m_activeSide];
    std::optional<RegionVertexTree> tree;
    if (m_search == VertexSearch::Tree) {
        // Built once the first loop joined: it holds the records left.
        tree.emplace(regions);
    }
    while (!regions.IsEmpty() && !cancel.IsCancelled()) {
        std::optional<RegionVertex> best;
        int departure = -1;
        for (int i = 0; i < list.GetSize(); ++i) {
            const CPoint2D& p = *list.GetAt(i);
            const std::optional<RegionVertex> near =
                tree ? tree->FindNearest(p.x, p.y) : FindNearestRegionVertex(regions, p.x, p.y);
            // The strict comparison lets the earliest list point win a tie, so the result does not
            // change between runs on the same input.
            if (near && (!best || near->distance < best->distance)) {
                best = near;
                departure = i;
            }
        }
        if (!best)
            break;
        // The tree answers with its own record number, while InsertRegionLoop expects the present
        // array index, so the translation has to happen before the insertion.
        if (tree)
            best->record = tree->Take(regions, best->record);
        InsertRegionLoop(departure, best->record, best->point);
        progress->SetProgress(++done, total);
        // A false answer sets the same token that the progress request carries, so both ways of
        // stopping end the loop at its next test.
        if (!progress->Pump())
            cancel.Cancel();
    }
    m_modified = false;
    if (cancel.IsCancelled()) {
        // This empties the lists as well as the records, so a cancelled build leaves no partial
        // path behind.
        ClearRegions();
        return false;
    }
    return true;
}

namespace {

// The paired point of the records that the comparison prefers; the first
// found wins a tie.
template <class Better>
bool FindExtremePoint(const CCutRegionArray& regions, CPoint2D& out, Better better)
{
    // The first point found seeds the comparison, so no artificial limit is needed and out stays
    // untouched when the records hold no points. The comparison must be strict for the first point
    // to win a tie.
    bool found = false;
    for (int r = 0; r < regions.GetSize(); ++r)
        for (const auto& p : regions.GetAt(r)->points)
            if (!found || better(*p, out)) {
                out = *p;
                found = true;
            }
    return found;
}

}  // namespace

// Searches the records, not the finished lists, so it has to be asked before BuildPoints uses the
// records up. FindLeftmostPoint has the same condition.
bool CTaperedPath::FindTopmostPoint(CPoint2D& out) const
{
    if (m_regions[m_activeSide].IsEmpty())
        return false;
    return FindExtremePoint(m_regions[m_activeSide], out,
                            [](const CPoint2D& p, const CPoint2D& best) { return p.y > best.y; });
}

bool CTaperedPath::FindLeftmostPoint(CPoint2D& out) const
{
    if (m_regions[m_activeSide].IsEmpty())
        return false;
    return FindExtremePoint(m_regions[m_activeSide], out,
                            [](const CPoint2D& p, const CPoint2D& best) { return p.x < best.x; });
}

void CTaperedPath::ClearRegions()
{
    for (int side = 0; side < 2; ++side) {
        m_regions[side].DeleteAll();
        m_lists[side].RemoveAll();
    }
}

// Appends to out without emptying it. Entry, closing, departure and return points are left out, as
// their flags differ from OnContour; region is the record number kept in tag2, counted from 1.
void CTaperedPath::GetRegionPoints(int region, CPointList& out) const
{
    for (const auto& p : m_lists[m_activeSide])
        if (p->tag2 == region && p->flag == static_cast<uint8_t>(PathPointRole::OnContour))
            out.AddCopy(*p);
}

// --- undo ----------------------------------------------------------------------------------------------

void CTaperedPath::PushUndo()
{
    // Both lists go into one step, so undo and redo restore the two sides together and their
    // indices stay matched.
    m_undo.Push(1, &m_lists[0], &m_lists[1]);
}

bool CTaperedPath::Undo()
{
    return m_undo.Undo(&m_lists[0], &m_lists[1]);
}

bool CTaperedPath::Redo()
{
    return m_undo.Redo(&m_lists[0], &m_lists[1]);
}

void CTaperedPath::ClearUndo()
{
    m_undo.UndoClear();
}

bool CTaperedPath::CanUndo() const
{
    return m_undo.UndoCanUndo();
}

bool CTaperedPath::CanRedo() const
{
    return m_undo.UndoCanRedo();
}

// Appends one pair of divisions per piece pair, sharing total out by length. Returning false
// leaves out unchanged, since the checks precede the first addition.
bool DivideContourPairForSurface(CCurve& left, CCurve& right, int total, std::vector<std::array<CPointList, 2>>& out)
{
    if (left.GetSyncPoints().size() != right.GetSyncPoints().size())
        return false;
    std::vector<ContourPiece> l, r;
    if (left.GetSyncPoints().empty()) {
        l.push_back(WholePiece(left));
        r.push_back(WholePiece(right));
    } else if (!CutAtSynchroPoints(left, l) || !CutAtSynchroPoints(right, r) || l.size() != r.size()) {
        return false;
    }
    const bool whole = left.GetSyncPoints().empty();
    const double both = GetMeasure(left) + GetMeasure(right);
    for (std::size_t i = 0; i < l.size(); ++i) {
        std::array<CPointList, 2> pair;
        const double length = PieceLength(l[i]) + PieceLength(r[i]);
        if (length > ModelLengthTolerance() && both > 0.0) {
            // Lengths of both sides are added together: with total 100, contours measuring 200
            // together and a piece pair of 50, the pair is asked for 25 + 2 = 27 points. A contour
            // without synchro points is one piece and takes the full total.
            const int n = whole ? total : static_cast<int>(length * total / both) + 2;
            Divide(l[i], n, pair[0]);
            Divide(r[i], n, pair[1]);
        } else {
            pair[0].AddCopy(l[i].point);
            pair[1].AddCopy(r[i].point);
        }
        out.push_back(std::move(pair));
    }
    return true;
}

// --- file ----------------------------------------------------------------------------------------------

namespace {

// An unreadable version text fails without a message here; one that was read but differs from the
// known text is reported to the user.
bool ReadKnownVersion(CMemFile& file, const char* known)
{
    std::string version;
    if (!ReadStringFromMemFile(file, version))
        return false;
    if (version == known)
        return true;
    // A block inside a project has no path of its own.
    ReportMessage(IDS_INVALID_FORMAT_VERSION, {std::string()}, MessageType::Error);
    return false;
}

}  // namespace

// The order of the fields is the file format and must match Read. Region records and the undo
// history are not stored.
bool CTaperedPath::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, kVersion);
    file.WriteDouble(m_start.x);
    file.WriteDouble(m_start.y);
    file.WriteInt32(m_activeSide);
    m_lists[0].Write(file);
    m_lists[1].Write(file);
    return true;
}

// Everything is read into locals and assigned at the end, so a failed read leaves the path as it
// was.
bool CTaperedPath::Read(CMemFile& file)
{
    if (!ReadKnownVersion(file, kVersion))
        return false;
    double x = 0.0, y = 0.0;
    int32_t side = 0;
    if (!file.ReadDouble(x) || !file.ReadDouble(y) || !file.ReadInt32(side))
        return false;
    // The side indexes arrays of two elements, so another value would reach outside them. The file
    // is marked as failed as well, because the read itself succeeded.
    if (side != 0 && side != 1) {
        file.SetFailed();
        return false;
    }
    CPointList left, right;
    if (left.Read(file) < 0 || right.Read(file) < 0)
        return false;
    m_start.x = x;
    m_start.y = y;
    m_activeSide = side;
    m_lists[0] = std::move(left);
    m_lists[1] = std::move(right);
    // The old history belongs to the replaced lists. The loaded lists are pushed as the first
    // state of a new one.
    ClearUndo();
    PushUndo();
    return true;
}

// --- array ---------------------------------------------------------------------------------------------

CTaperedPath* CTaperedPathArray::AddNew()
{
    // The array owns the path. The returned pointer survives later additions, because growth moves
    // the owning pointers and not the paths.
    m_paths.push_back(std::make_unique<CTaperedPath>());
    return m_paths.back().get();
}

void CTaperedPathArray::Undo()
{
    for (auto& p : m_paths)
        p->Undo();
}

void CTaperedPathArray::Redo()
{
    for (auto& p : m_paths)
        p->Redo();
}

void CTaperedPathArray::PushUndo()
{
    for (auto& p : m_paths)
        p->PushUndo();
}

bool CTaperedPathArray::CanUndo() const
{
    // The first path answers for the whole array, which holds as long as the paths push and undo
    // their steps together through the array's methods.
    return !m_paths.empty() && m_paths.front()->CanUndo();
}

bool CTaperedPathArray::CanRedo() const
{
    return !m_paths.empty() && m_paths.front()->CanRedo();
}

bool CTaperedPathArray::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, kVersion);
    file.WriteInt32(static_cast<int32_t>(m_paths.size()));
    for (const auto& p : m_paths)
        if (!p->Write(file))
            return false;
    return true;
}

bool CTaperedPathArray::Read(CMemFile& file)
{
    // The array is emptied before reading, so a failed read leaves it empty, unlike a single path,
    // which keeps its content.
    RemoveAll();
    int32_t count = 0;
    // The count is checked against the smallest block size before any path is created, so a
    // damaged count does not start a long run of allocations.
    if (!ReadKnownVersion(file, kVersion) || !file.ReadInt32(count) || !file.CheckCount(count, kSmallestPathBytes))
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!AddNew()->Read(file)) {
            RemoveAll();
            return false;
        }
    return true;
}

// --- kerfs ---------------------------------------------------------------------------------------------

std::array<double, 2> TaperedKerfs(const TaperedKerfSettings& s, double l0, double l1)
{
    // The measures of faces that are hardly there count as 1.
    l0 = std::max(l0, 1.0);
    // The lower limit also keeps the quotient l0 / l1 below free of a division by zero.
    l1 = std::max(l1, 1.0);
    switch (static_cast<TaperedKerfType>(s.type)) {
    case TaperedKerfType::MeanWithWire:
        // Face 0 gets the mean kerf; for face 1 the part beyond the wire is scaled by the root of
        // the length ratio. With mean 2, wire 1 and lengths 400 and 100, the root is 2 and the
        // result 2 * (0.5 + 0.5 * 2) = 3. Equal lengths give the mean on both faces.
        return {s.mean, 2.0 * (s.wire / 2.0 + (s.mean / 2.0 - s.wire / 2.0) * std::sqrt(l0 / l1))};
    case TaperedKerfType::LongerShorter:
        // The margin sends nearly equal lengths to this branch, so rounding noise does not swap
        // the kerfs between the faces.
        if (l0 <= l1 + kSameLength)
            return {s.shorter, s.longer};
        return {s.longer, s.shorter};
    }
    // The type is cast from a stored value, so one that matches no case ends here with zero kerfs.
    return {0.0, 0.0};
}
