/*
 * Holds an ordered array of separately allocated points and measures, searches, sorts, edits and
 * stores them; segment crossing, a two-sided visit tracker and scratch buffers follow. Points
 * enter through AddCopy or InsertCopy, which copy the caller's record to the heap, so a pointer to
 * a point survives growth and sorting of the array until that point is removed. Code that changes
 * which points belong drops the cached object first, while moves and sorts leave it. The extreme
 * searches share FindExtreme, the sorts share GapSort, and the file readers check the stored count
 * before they empty the list.
 */
#include "core/geometry/CPointList.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "platform/base/MemFile.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// File sizes of one point in the two memory-file forms.
constexpr std::size_t kXYBytes = 2 * sizeof(double);
// 17 bytes: the fields are written one by one, so no struct padding is counted.
constexpr std::size_t kXYFlagBytes = 2 * sizeof(double) + 1;

}  // namespace

// ---- membership ---------------------------------------------------------------

void CPointList::RemoveAll()
{
    DeleteCache();
    PtrArrayDeleteAll(m_points);
}

void CPointList::RemoveAt(int index)
{
    DeleteCache();
    PtrArrayDeleteItemAt(m_points, index);
}

void CPointList::RemoveLast()
{
    // Tested here because GetSize() - 1 would be -1 for an empty list; the cache also stays in
    // that case.
    if (!m_points.empty())
        RemoveAt(GetSize() - 1);
}

int CPointList::Append(const CPointList& other, bool keep)
{
    // Must come before RemoveAll: without keep, a list appended to itself would otherwise empty
    // its own source.
    if (&other == this)
        return 0;
    if (!keep)
        RemoveAll();
    // One allocation up front, so the array does not regrow while the copies are added.
    m_points.reserve(m_points.size() + other.m_points.size());
    for (const auto& p : other.m_points)
        AddCopy(*p);
    return other.GetSize();
}

CPointList& CPointList::CopyFrom(const CPointList& other)
{
    // For a list copied from itself Append does nothing, so the points stay as they are.
    Append(other, false);
    return *this;
}

int CPointList::AddCopy(const CPoint2D& point)
{
    DeleteCache();
    m_points.push_back(std::make_unique<CPoint2D>(point));
    return GetSize() - 1;
}

bool CPointList::InsertCopy(int index, const CPoint2D& point)
{
    // The cache goes before the index is checked, so even a refused insert discards it.
    DeleteCache();
    // An index equal to the size is allowed and appends.
    if (index < 0 || index > GetSize())
        return false;
    m_points.insert(m_points.begin() + index, std::make_unique<CPoint2D>(point));
    return true;
}

int CPointList::AddPoint(double x, double y, uint8_t flag)
{
    return AddCopy(CPoint2D(x, y, flag));
}

int CPointList::AddPointEx(double x, double y, int32_t tag)
{
    // The flag keeps its default of 1; only tag1 differs from a point made by AddPoint.
    CPoint2D p(x, y);
    p.tag1 = tag;
    return AddCopy(p);
}

bool CPointList::InsertPoint(int index, double x, double y, uint8_t flag)
{
    return InsertCopy(index, CPoint2D(x, y, flag));
}

// ---- queries -------------------------------------------------------------------

CRect2D CPointList::GetBounds() const
{
    CRect2D r;
    // An empty list has no first point to start from, so the default rectangle is returned.
    if (m_points.empty())
        return r;
    // Starting from a real point, not from zeros, keeps the origin out of the bounds of a list
    // that lies away from it.
    const CPoint2D& first = *m_points.front();
    r.left = r.right = first.x;
    r.top = r.bottom = first.y;
    for (const auto& p : m_points) {
        r.left = std::min(r.left, p->x);
        r.right = std::max(r.right, p->x);
        // Y points up here: bottom takes the smallest y and top the largest.
        r.bottom = std::min(r.bottom, p->y);
        r.top = std::max(r.top, p->y);
    }
    return r;
}

int CPointList::FindNearestIndex(const CPoint2D& point) const
{
    int best = -1;
    double bestDist = 0.0;
    for (int i = 0; i < GetSize(); ++i) {
        const double d = PointDistance(*m_points[static_cast<std::size_t>(i)], point);
        // best < 0 admits the first point whatever its distance; after that the strict comparison
        // keeps the earliest of equally near points.
        if (best < 0 || d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    return best;
}

bool CPointList::FindNearest(const CPoint2D& point, CPoint2D& nearest) const
{
    const int i = FindNearestIndex(point);
    if (i < 0)
        return false;
    // Copies the whole record, tags and value included; nearest is left untouched when the list is
    // empty.
    nearest = *m_points[static_cast<std::size_t>(i)];
    return true;
}

bool CPointList::FindNearestBeyond(const CPoint2D& point, CPoint2D& nearest) const
{
    double bestDist = 1e12;
    const CPoint2D* best = nullptr;
    for (const auto& p : m_points) {
        const double d = PointDistance(*p, point);
        // Skips points that coincide with the given one, so a point of the list can be used to
        // look up its nearest distinct neighbour.
        if (d > LengthTolerance && d < bestDist) {
            best = p.get();
            bestDist = d;
        }
    }
    if (best == nullptr)
        return false;
    nearest = *best;
    return true;
}

bool CPointList::HasPointNear(const CPoint2D& point, double distance) const
{
    return std::any_of(m_points.begin(), m_points.end(),
                       [&](const auto& p) { return PointDistance(*p, point) < distance; });
}

// Returns the first match in list order, which need not be the nearest one. With distance 1,
// points at x = 0.9 and 0.1 and a search at x = 0, the result is index 0.
int CPointList::FindIndex(const CPoint2D& point, double distance) const
{
    for (int i = 0; i < GetSize(); ++i) {
        const CPoint2D& p = *m_points[static_cast<std::size_t>(i)];
        if (distance != 0.0 ? PointDistance(p, point) < distance : (p.x == point.x && p.y == point.y))
            return i;
    }
    return -1;
}

// Better must be a strict comparison, so that the first of equal points wins. For y values 5, 7, 3
// FindLowestY writes tag3 = 0 into the first point and 2 into the third, and leaves the second
// alone. The returned pointer still belongs to the list.
template <class Better>
CPoint2D* CPointList::FindExtreme(Better better)
{
    CPoint2D* best = nullptr;
    for (int i = 0; i < GetSize(); ++i) {
        CPoint2D* p = m_points[static_cast<std::size_t>(i)].get();
        if (best == nullptr || better(*p, *best)) {
            best = p;
            best->tag3 = i;
        }
    }
    return best;
}

CPoint2D* CPointList::FindLowestY()
{
    return FindExtreme([](const CPoint2D& a, const CPoint2D& b) { return a.y < b.y; });
}

CPoint2D* CPointList::FindHighestY()
{
    return FindExtreme([](const CPoint2D& a, const CPoint2D& b) { return a.y > b.y; });
}

CPoint2D* CPointList::FindLowestX()
{
    return FindExtreme([](const CPoint2D& a, const CPoint2D& b) { return a.x < b.x; });
}

CPoint2D* CPointList::FindHighestX()
{
    return FindExtreme([](const CPoint2D& a, const CPoint2D& b) { return a.x > b.x; });
}

// The unit square (0,0), (1,0), (1,1), (0,1) runs counter-clockwise and gives terms 0, -1, -1, 0,
// so the result is -1.
double CPointList::SignedArea() const
{
    const std::size_t n = m_points.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const CPoint2D& a = *m_points[i];
        // The modulo joins the last point to the first; it is not evaluated for an empty list,
        // because the loop then does not run.
        const CPoint2D& b = *m_points[(i + 1) % n];
        sum += b.x * a.y - a.x * b.y;
    }
    return sum * 0.5;
}

// Measures the open chain: the stretch from the last point back to the first is not included,
// unlike in SignedArea. Fewer than two points give 0.
double CPointList::Length() const
{
    double length = 0.0;
    for (std::size_t i = 1; i < m_points.size(); ++i)
        length += PointDistance(*m_points[i - 1], *m_points[i]);
    return length;
}

// Adds up the falling steps only; climbs do not offset them. Y values 5, 3, 4, 1 give -2 and -3,
// returned as 5.
double CPointList::TotalDescent() const
{
    double descent = 0.0;
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        const double dy = m_points[i]->y - m_points[i - 1]->y;
        if (dy < 0.0)
            descent += dy;
    }
    return std::fabs(descent);
}

// A new point starts with tag1 = 1, its own first hit, so GetHitCount reads 3 after three calls
// that find the same point. The stored coordinates remain those of the first hit.
void CPointList::AddOrCount(const CPoint2D& point, double distance)
{
    const int i = FindIndex(point, distance);
    if (i >= 0)
        ++m_points[static_cast<std::size_t>(i)]->tag1;
    else
        AddPointEx(point.x, point.y, 1);
}

int32_t CPointList::GetHitCount(const CPoint2D& point, double distance) const
{
    const int i = FindIndex(point, distance);
    return i >= 0 ? m_points[static_cast<std::size_t>(i)]->tag1 : 0;
}

// ---- edits in place ------------------------------------------------------------

void CPointList::Offset(double dx, double dy)
{
    for (auto& p : m_points) {
        p->x += dx;
        p->y += dy;
    }
}

// The angle is in radians and turns counter-clockwise with y up. The offsets from the centre are
// taken into locals first, because both new coordinates need the old x and y.
void CPointList::Rotate(double angle, double cx, double cy)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (auto& p : m_points) {
        const double x = p->x - cx;
        const double y = p->y - cy;
        p->x = cx + x * c - y * s;
        p->y = cy + y * c + x * s;
    }
}

// Turns about the origin, with cosine and sine supplied by the caller. They must satisfy c*c + s*s
// = 1, or the points are scaled as well. With c = 0 and s = 1, (1,0) becomes (0,1).
void CPointList::RotateCosSin(double c, double s)
{
    for (auto& p : m_points) {
        const double x = p->x;
        const double y = p->y;
        p->x = c * x - s * y;
        p->y = s * x + c * y;
    }
}

// A factor of 1 changes nothing, 0 collapses the points onto the centre, and a negative one also
// mirrors them through it.
void CPointList::ScaleAbout(const CPoint2D& centre, double factor)
{
    for (auto& p : m_points) {
        p->x = centre.x + (p->x - centre.x) * factor;
        p->y = centre.y + (p->y - centre.y) * factor;
    }
}

void CPointList::RemoveClosePoints(double distance)
{
    DeleteCache();
    if (m_points.size() < 2)
        return;
    // One pass: each point is measured against the last one kept before it.
    std::size_t kept = 1;
    // The first point always stays. With distance 1 and x values 0, 0.6, 1.2 the second is
    // dropped, and the third stays because it is measured against 0, not 0.6.
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        if (PointDistance(*m_points[i], *m_points[kept - 1]) < distance)
            continue;
        // Moving the pointer down frees the dropped point in that slot and leaves a null behind.
        // When nothing has been dropped yet the point is already in place.
        if (kept != i)
            m_points[kept] = std::move(m_points[i]);
        ++kept;
    }
    // Cuts off the tail of moved-from null pointers; the other methods dereference each entry
    // without a test.
    m_points.resize(kept);
}

void CPointList::RemoveShortestSegment()
{
    DeleteCache();
    if (m_points.size() < 2)
        return;
    // best is the index of the segment's later end, which is the point erased. Of equally short
    // segments the first is taken, and a list of two points is left with one.
    std::size_t best = 1;
    double bestDist = PointDistance(*m_points[0], *m_points[1]);
    for (std::size_t i = 2; i < m_points.size(); ++i) {
        const double d = PointDistance(*m_points[i - 1], *m_points[i]);
        if (d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    m_points.erase(m_points.begin() + static_cast<std::ptrdiff_t>(best));
}

// Only the owning pointers are exchanged, so pointers to points stay valid and the cache is kept.
// Five points use gaps 2 and 1; the last gap compares neighbours until none is out of order, which
// completes the sort. Exchanges across a larger gap can change the relative order of points with
// equal keys.
template <class Key>
void CPointList::GapSort(Key key, bool ascending)
{
    // Exchanges at a halving gap, each gap repeated until a pass exchanges nothing;
    // equal keys never exchange.
    const std::size_t n = m_points.size();
    for (std::size_t gap = n / 2; gap > 0; gap /= 2) {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            for (std::size_t i = 0; i + gap < n; ++i) {
                const double a = key(*m_points[i]);
                const double b = key(*m_points[i + gap]);
                if (ascending ? a > b : a < b) {
                    std::swap(m_points[i], m_points[i + gap]);
                    exchanged = true;
                }
            }
        }
    }
}

void CPointList::SortByX(bool ascending)
{
    GapSort([](const CPoint2D& p) { return p.x; }, ascending);
}

void CPointList::SortByY(bool ascending)
{
    GapSort([](const CPoint2D& p) { return p.y; }, ascending);
}

void CPointList::SortByValue(bool ascending)
{
    GapSort([](const CPoint2D& p) { return p.value; }, ascending);
}

void CPointList::SortByDistance(const CPoint2D& point, bool ascending)
{
    const double px = point.x;
    const double py = point.y;
    // Squared distances order the points just as distances do and need no square root.
    GapSort([px, py](const CPoint2D& p) { return (p.x - px) * (p.x - px) + (p.y - py) * (p.y - py); }, ascending);
}

// ---- memory files ----------------------------------------------------------------

void CPointList::WriteXY(CMemFile& file) const
{
    file.WriteInt32(GetSize());
    for (const auto& p : m_points) {
        file.WriteDouble(p->x);
        file.WriteDouble(p->y);
    }
}

bool CPointList::Load(CMemFile& file)
{
    int32_t count = 0;
    // The count is checked before RemoveAll, so a bad one leaves the list intact. It also bounds
    // the reserve and covers the reads below, whose results are therefore not tested.
    if (!file.ReadInt32(count) || !file.CheckCount(count, kXYBytes))
        return false;
    RemoveAll();
    m_points.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        double x = 0.0;
        double y = 0.0;
        file.ReadDouble(x);
        file.ReadDouble(y);
        // This form stores no flag, so each loaded point gets 1.
        AddPoint(x, y, 1);
    }
    return true;
}

void CPointList::Write(CMemFile& file) const
{
    file.WriteInt32(GetSize());
    for (const auto& p : m_points) {
        file.WriteDouble(p->x);
        file.WriteDouble(p->y);
        file.WriteUInt8(p->flag);
    }
}

int CPointList::Read(CMemFile& file)
{
    int32_t count = 0;
    if (!file.ReadInt32(count) || !file.CheckCount(count, kXYFlagBytes))
        return -1;
    RemoveAll();
    m_points.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        double x = 0.0;
        double y = 0.0;
        uint8_t flag = 0;
        file.ReadDouble(x);
        file.ReadDouble(y);
        file.ReadUInt8(flag);
        AddPoint(x, y, flag);
    }
    return count;
}

// ---- settings --------------------------------------------------------------------

std::string CPointList::ProfileCountKey(std::string_view key)
{
    return std::string(key) + kProfileCountSuffix;
}

// Key "P" with index 2 gives "P_#2_x". Saving and loading both build their names here and in
// ProfileYKey, so a change of format makes stored lists unreadable.
std::string CPointList::ProfileXKey(std::string_view key, int index)
{
    return std::string(key) + "_#" + std::to_string(index) + "_x";
}

std::string CPointList::ProfileYKey(std::string_view key, int index)
{
    return std::string(key) + "_#" + std::to_string(index) + "_y";
}

// ---- segment intersection ---------------------------------------------------------

void MovePointToward(double refX, double refY, CPoint2D& point, double distance)
{
    const double dx = point.x - refX;
    const double dy = point.y - refY;
    const double length = std::hypot(dx, dy);
    // A point on the reference has no direction, and dividing by its zero length would spoil the
    // coordinates.
    if (length == 0.0)
        return;
    // With reference (0,0), point (3,4) and distance 5 the unit direction is (0.6, 0.8), and the
    // point moves to (6,8).
    point.x += dx / length * distance;
    point.y += dy / length * distance;
}

// The segments come by value because their ends may be moved during the passes; the caller's
// points do not change.
bool IntersectSegmentRecords(CSegmentPoints first, CSegmentPoints second, CPoint2D& out, bool touching, bool bounded)
{
    constexpr double t = 0.00001;
    constexpr double m = 1.0000000000000002e-6;
    // Pulling end points back settles within a pass or two. Each pass checks the
    // shortened segments for degeneracy again, and the passes are capped so that no
    // rounding can keep the ends moving for ever.
    constexpr int kMaxPasses = 16;

    CPoint2D& p1 = first.start;
    CPoint2D& p2 = first.end;
    CPoint2D& p3 = second.start;
    CPoint2D& p4 = second.end;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        // Copies of this pass's ends: the pulls below then all use the same positions, even after
        // one end of a segment has moved.
        const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
        const double x3 = p3.x, y3 = p3.y, x4 = p4.x, y4 = p4.y;
        if ((std::fabs(x2 - x1) < t && std::fabs(y2 - y1) < t) || (std::fabs(x4 - x3) < t && std::fabs(y4 - y3) < t))
            return false;

        double X = 0.0;
        double Y = 0.0;
        // Both segments have an x extent, so each is written as y = k*x + c. For (0,0)-(10,10) and
        // (0,10)-(10,0), k is 1 and -1 and c is 0 and 10, which gives X = 5 and Y = 5.
        if (std::fabs(x2 - x1) > t && std::fabs(x4 - x3) > t) {
            const double k1 = (y2 - y1) / (x2 - x1);
            const double k2 = (y4 - y3) / (x4 - x3);
            const double c1 = y1 - x1 * k1;
            const double c2 = y3 - x3 * k2;
            if (std::fabs(k1 - k2) < t)
                return false;
            X = (c2 - c1) / (k1 - k2);
            Y = (k1 * c2 - c1 * k2) / (k1 - k2);
        } else if (std::fabs(y2 - y1) > t && std::fabs(y4 - y3) > t) {
            const double h1 = (x2 - x1) / (y2 - y1);
            const double h2 = (x4 - x3) / (y4 - y3);
            if (std::fabs(h1 - h2) < t)
                return false;
            const double d1 = x1 - y1 * h1;
            const double d2 = x3 - y3 * h2;
            Y = (d2 - d1) / (h1 - h2);
            X = (h1 * d2 - d1 * h2) / (h1 - h2);
        } else {
            // One segment is upright and the other level, so X comes from the upright one and Y
            // from the level one. For (0,2)-(10,2) and (4,0)-(4,5) that is x3 = 4 and y1 = 2.
            X = std::fabs(x2 - x1) >= t ? x3 : x1;
            Y = std::fabs(y2 - y1) >= t ? y3 : y1;
        }

        // Returns before the end-point test, so touching has no effect on infinite lines.
        if (!bounded) {
            out.x = X;
            out.y = Y;
            return true;
        }
        // The margin m lets rounding pass where an upright or level segment has a range of zero
        // width. It must stay smaller than t, or a pulled-back end would still contain the
        // crossing.
        const auto within = [](double v, double a, double b) {
            return v >= std::min(a, b) - m && v <= std::max(a, b) + m;
        };
        if (!within(X, x1, x2) || !within(X, x3, x4) || !within(Y, y1, y2) || !within(Y, y3, y4))
            return false;
        // out is written before the end-point test, so it can hold a crossing even when a later
        // pass returns false.
        out.x = X;
        out.y = Y;
        if (touching)
            return true;

        // A crossing on an end point is no crossing: pull such ends back along their
        // own segment and try again.
        const auto onEnd = [&](const CPoint2D& p) { return std::fabs(p.x - X) < t && std::fabs(p.y - Y) < t; };
        bool moved = false;
        // If the crossing is at x = 0 and P1 = (0,0) is pulled towards (10,0), P1 moves to x =
        // 0.00001. The next pass finds X = 0 below 0.00001 - 0.000001 and returns false.
        if (onEnd(p1)) {
            MovePointToward(x2, y2, p1, -t);
            moved = true;
        }
        if (onEnd(p2)) {
            MovePointToward(x1, y1, p2, -t);
            moved = true;
        }
        if (onEnd(p3)) {
            MovePointToward(x4, y4, p3, -t);
            moved = true;
        }
        if (onEnd(p4)) {
            MovePointToward(x3, y3, p4, -t);
            moved = true;
        }
        if (!moved)
            return true;
    }
    return false;
}

bool IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       CPoint2D& out, bool touching, bool bounded)
{
    return IntersectSegmentRecords({CPoint2D(x1, y1), CPoint2D(x2, y2)}, {CPoint2D(x3, y3), CPoint2D(x4, y4)}, out,
                                   touching, bounded);
}

// ---- visit tracker ------------------------------------------------------------------

void CVisitTracker::AddSlot()
{
    m_firstFlags.push_back(0);
    m_secondFlags.push_back(0);
    m_firstPoints.AddPoint(0.0, 0.0, 1);
    m_secondPoints.AddPoint(0.0, 0.0, 1);
}

// The cursor keeps its value; it reads as null until enough slots have been added again.
void CVisitTracker::Clear()
{
    m_firstFlags.clear();
    m_secondFlags.clear();
    m_firstPoints.RemoveAll();
    m_secondPoints.RemoveAll();
}

namespace {

// flag is set to 0 first, so the caller gets a defined value even with a null result. The flag
// array is checked separately because it is a public member and may differ in length from the
// points.
CPoint2D* SlotPoint(const std::vector<uint32_t>& flags, const CPointList& points, int32_t cursor, uint32_t& flag)
{
    flag = 0;
    CPoint2D* p = PtrArrayGetAtOrNull(points.Points(), cursor);
    if (p != nullptr && cursor >= 0 && static_cast<std::size_t>(cursor) < flags.size())
        flag = flags[static_cast<std::size_t>(cursor)];
    return p;
}

// Marking is one-way: the flag stays 1 until Clear discards the slots.
void MarkSlot(std::vector<uint32_t>& flags, int32_t cursor)
{
    if (cursor >= 0 && static_cast<std::size_t>(cursor) < flags.size())
        flags[static_cast<std::size_t>(cursor)] = 1;
}

}  // namespace

CPoint2D* CVisitTracker::GetFirst(uint32_t& flag) const
{
    return SlotPoint(m_firstFlags, m_firstPoints, m_cursor, flag);
}

void CVisitTracker::MarkFirst()
{
    MarkSlot(m_firstFlags, m_cursor);
}

CPoint2D* CVisitTracker::GetSecond(uint32_t& flag) const
{
    return SlotPoint(m_secondFlags, m_secondPoints, m_cursor, flag);
}

void CVisitTracker::MarkSecond()
{
    MarkSlot(m_secondFlags, m_cursor);
}

// ---- scratch buffers ------------------------------------------------------------------

void CScratchBufferSet::ReleaseAll()
{
    for (auto& buffer : m_buffers) {
        buffer.clear();
        // clear alone keeps the capacity; this asks for the memory to be given back. Pointers
        // obtained from Reserve are invalid afterwards, but the buffers can be reserved again.
        buffer.shrink_to_fit();
    }
}
