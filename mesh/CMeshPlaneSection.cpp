/*
 * Cuts a triangle mesh with a plane and delivers the crossing segments as points, curves or 3D
 * polylines. Each output first stores the solid, point and normal in members, then has
 * ComputeSegments fill m_segments, and gives up if too few were found. The chaining methods use
 * m_segments up as they join ends, so a step that needs the raw segments has to run before them. A
 * height index can narrow horizontal cuts to one band of triangles, and a hashed grid of segment
 * ends replaces full scans where the coordinates fit; both are arranged to keep the order a plain
 * walk would give.
 */
#include "mesh/CMeshPlaneSection.h"

#include "mesh/CStlSolid.h"

#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/CPointList.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace {

const C3DPoint kUp(0.0, 0.0, 1.0);
// Distance a chain's first point may start from the front match.
constexpr double kNoMatch = 1e20;
// Cells of the end grids are a little larger than the gap they serve, so
// that two points closer than the gap always lie in neighbouring cells
// whatever the rounding of their cell numbers.
constexpr double kCellOverGap = 1.01;
// Cell numbers beyond this are not kept exactly: such cuts take the plain scans.
constexpr double kMaxCellNumber = 1e15;

}  // namespace

// The ends of the segments of a cut filed by cells of a grid, for the
// look-up of every end closer than a gap to a point: a superset, in no
// particular order, that the caller measures and orders itself.
class SegmentEndGrid {
public:
    // For a gap of 0.001 a cell is 0.00101 wide, so ends closer than the gap differ by at most one
    // cell number on each axis.
    explicit SegmentEndGrid(double gap) : m_cell(gap * kCellOverGap) {}

    // False when a point lies too far out for whole cell numbers.
    bool Fits(const std::vector<std::pair<C3DPoint, C3DPoint>>& segments) const
    {
        // The limit also keeps the casts in KeyOf within 64 bits. With a gap of 0.001 it is
        // reached at about 1.01e12 units, with 1e-7 at about 1.01e8. Ends that are not finite pass
        // here because Add leaves them out.
        for (const auto& s : segments)
            for (const C3DPoint* p : {&s.first, &s.second})
                for (double v : {p->x, p->y, p->z})
                    if (std::isfinite(v) && std::fabs(v / m_cell) > kMaxCellNumber)
                        return false;
        return true;
    }
    // Files end (0 first, 1 second) of segment id; ends that are not finite
    // are never near anything and are left out.
    void Add(const C3DPoint& p, std::uint32_t id, int end)
    {
        // Segment and end share one number: the second end of segment 5 is stored as 11, and
        // ForEachNear gets 5 and 1 back by dividing by two.
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
            m_cells[KeyOf(p)].push_back(id * 2 + static_cast<std::uint32_t>(end));
    }
    // Calls visit(id, end) for every end filed in the cells around p.
    template <class Visit>
    void ForEachNear(const C3DPoint& p, Visit&& visit) const
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return;
        const Key k = KeyOf(p);
        // The 27 cells are the point's own and those touching it. A Manhattan distance below the
        // gap means that no axis differs by more, so no such end can lie further out.
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = m_cells.find(Key{k.x + dx, k.y + dy, k.z + dz});
                    if (it == m_cells.end())
                        continue;
                    for (const std::uint32_t e : it->second)
                        visit(e / 2, static_cast<int>(e % 2));
                }
    }

private:
    struct Key {
        std::int64_t x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        // Equal keys hash alike, which the map needs. Different cells may share a hash; operator==
        // then tells them apart.
        std::size_t operator()(const Key& k) const
        {
            std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<std::uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
            h ^= static_cast<std::uint64_t>(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
            return static_cast<std::size_t>(h);
        }
    };
    Key KeyOf(const C3DPoint& p) const
    {
        // Floor keeps the cells equally wide across zero: a plain cast would put -0.5 and 0.5 both
        // in cell 0.
        return {static_cast<std::int64_t>(std::floor(p.x / m_cell)),
                static_cast<std::int64_t>(std::floor(p.y / m_cell)),
                static_cast<std::int64_t>(std::floor(p.z / m_cell))};
    }

    double m_cell;
    // Packed end numbers by cell; a cell without ends has no entry, so memory follows the number
    // of ends and not the size of the part.
    std::unordered_map<Key, std::vector<std::uint32_t>, KeyHash> m_cells;
};

// Works in passes over the triangles: measure the heights, choose the bands, count the entries per
// band, then write them. Counting first lets all bands share one array without gaps.
CMeshHeightIndex::CMeshHeightIndex(const CStlSolid& solid) : m_solid(&solid)
{
    const auto triangles = solid.triangles.Triangles();
    std::vector<std::pair<double, double>> spans(triangles.size());
    double sumSpan = 0.0;
    std::size_t bounded = 0;
    bool any = false;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        C3DBox box;
        triangles[i].GetExtents(box);
        spans[i] = {box.minZ, box.maxZ};
        // These triangles have no usable height. They are kept out of the range and the average,
        // listed on their own for heights outside the range, and filed in every band for heights
        // inside it.
        if (!std::isfinite(box.minZ) || !std::isfinite(box.maxZ)) {
            m_unbounded.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        // The first finite triangle sets the range; starting from the members' zeros would stretch
        // it to height 0 for a solid lying wholly above or below.
        m_low = any ? std::min(m_low, box.minZ) : box.minZ;
        m_high = any ? std::max(m_high, box.maxZ) : box.maxZ;
        any = true;
        sumSpan += box.maxZ - box.minZ;
        ++bounded;
    }
    // Bands about as tall as a triangle on average: most triangles are filed
    // in one or two bands, and a band holds few triangles beyond its own.
    std::size_t bands = 1;
    // A flat solid, or one without finite extents, keeps a single band and the default width of 1,
    // so Band never divides by zero.
    if (bounded > 0 && m_high > m_low) {
        // With heights from 0 to 10 and triangles 0.5 tall on average, this gives 20 bands of 0.5,
        // provided there are at least 20 finite triangles. The second term keeps the divisor above
        // zero when the triangles are all horizontal.
        const double span = std::max(sumSpan / static_cast<double>(bounded), (m_high - m_low) / kMaxBands);
        bands = std::clamp<std::size_t>(static_cast<std::size_t>((m_high - m_low) / span), 1,
                                        std::min<std::size_t>(bounded, kMaxBands));
        m_width = (m_high - m_low) / static_cast<double>(bands);
    }
    std::vector<std::uint32_t> counts(bands + 1, 0);
    const auto bandsOf = [&](std::size_t i) {
        const auto [low, high] = spans[i];
        if (!std::isfinite(low) || !std::isfinite(high))
            return std::pair<int, int>(0, static_cast<int>(bands) - 1);
        return std::pair<int, int>(Band(low), Band(high));
    };
    // Counts go one slot further on, so that the running sum turns them into starts: bands with 2,
    // 1 and 3 entries give 0, 2, 3, 6. The last value is the total.
    m_starts.assign(bands + 1, 0);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const auto [first, last] = bandsOf(i);
        for (int b = first; b <= last; ++b)
            ++m_starts[static_cast<std::size_t>(b) + 1];
    }
    for (std::size_t b = 0; b < bands; ++b)
        m_starts[b + 1] += m_starts[b];
    m_entries.resize(m_starts.back());
    // One write position per band. Triangles are visited in the solid's order, so the numbers
    // within a band come out increasing, which Candidates promises.
    std::vector<std::uint32_t> next(m_starts.begin(), m_starts.end() - 1);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const auto [first, last] = bandsOf(i);
        for (int b = first; b <= last; ++b)
            m_entries[next[static_cast<std::size_t>(b)]++] = static_cast<std::uint32_t>(i);
    }
}

int CMeshHeightIndex::Band(double z) const
{
    // Rounding keeps this monotone in z: a triangle from low to high is filed
    // in every band from Band(low) to Band(high), which holds Band(z) for
    // every z between them.
    const double at = std::floor((z - m_low) / m_width);
    const int last = BandCount() - 1;
    // The negated test also sends a value that is not a number to band 0.
    if (!(at > 0.0))
        return 0;
    // The top height falls one past the end: for 0 to 10 in 20 bands, z = 10 gives 20 and is
    // brought back to 19. Comparing as doubles comes first, so that a huge value is never cast to
    // int.
    return at >= static_cast<double>(last) ? last : static_cast<int>(at);
}

std::span<const std::uint32_t> CMeshHeightIndex::Candidates(double z) const
{
    // Outside the range no finite triangle can meet the plane. A height that is not a number fails
    // both comparisons and ends here too.
    if (!(z >= m_low && z <= m_high))
        return m_unbounded;
    const auto b = static_cast<std::size_t>(Band(z));
    // The result is a view into the index, not a copy, so it is valid only as long as the index
    // is.
    return std::span<const std::uint32_t>(m_entries).subspan(m_starts[b], m_starts[b + 1] - m_starts[b]);
}

// Refills m_segments from m_solid, m_point and m_normal, which the caller must have set. Segments
// come out in the solid's triangle order, and the chaining methods use that order to choose starts
// and settle ties.
bool CMeshPlaneSection::ComputeSegments()
{
    m_segments.clear();
    using geometry_tol::kLength;
    // With an axis-aligned plane, triangles beside it are passed over unasked.
    double C3DPoint::*axis = nullptr;
    // Null pointers mean no axis filter. A normal along a negative axis also leaves them null: the
    // cut still works, but asks each triangle and does not use the index.
    double C3DBox::*low = nullptr;
    double C3DBox::*high = nullptr;
    if (std::fabs(m_normal.z - 1.0) < kLength)
        axis = &C3DPoint::z, low = &C3DBox::minZ, high = &C3DBox::maxZ;
    else if (std::fabs(m_normal.y - 1.0) < kLength)
        axis = &C3DPoint::y, low = &C3DBox::minY, high = &C3DBox::maxY;
    else if (std::fabs(m_normal.x - 1.0) < kLength)
        axis = &C3DPoint::x, low = &C3DBox::minX, high = &C3DBox::maxX;
    const auto cross = [&](const C3DTriangle& t) {
        if (axis) {
            C3DBox box;
            t.GetExtents(box);
            const double v = m_point.*axis;
            // Only clear misses are skipped; a triangle that just touches the plane at its lowest
            // or highest point still goes to the exact test.
            if (v < box.*low || v > box.*high)
                return;
        }
        C3DPoint first, second;
        if (IntersectTrianglePlane3D(t, m_point, m_normal, first, second))
            m_segments.emplace_back(first, second);
    };
    const auto triangles = m_solid->triangles.Triangles();
    // The index is matched by the solid's address, so one built for another solid is passed over
    // and the full walk is used. Its candidates come in increasing order, which gives the same
    // segment order as that walk.
    if (m_index != nullptr && &m_index->Solid() == m_solid && axis == &C3DPoint::z && std::isfinite(m_point.z)) {
        for (const std::uint32_t i : m_index->Candidates(m_point.z))
            cross(triangles[i]);
    } else {
        for (const C3DTriangle& t : triangles)
            cross(t);
    }
    // At least three segments must be found, the fewest sides a closed outline can have.
    return m_segments.size() > kMinSegments;
}

bool CMeshPlaneSection::SectionToPoints(const CStlSolid& solid, C3DPoint point, CPointList& out)
{
    m_solid = &solid;
    m_point = point;
    m_normal = kUp;
    if (!ComputeSegments())
        return false;
    // Emptied only after a successful cut, so a failed one leaves the caller's points in place.
    out.RemoveAll();
    for (const auto& s : m_segments)
        out.AddPoint(s.first.x, s.first.y, 1);
    return true;
}

bool CMeshPlaneSection::SectionToCurves(const CStlSolid& solid, C3DPoint point, CQVKCurves& out, CPointList* points)
{
    m_solid = &solid;
    m_point = point;
    m_normal = kUp;
    if (!ComputeSegments())
        return false;
    // Taken before the clean-up and the chaining, which remove segments. Starts closer than 0.1 to
    // a listed point are left out, so this list is a thinned one and not the corners of the
    // curves.
    if (points) {
        points->RemoveAll();
        for (const auto& s : m_segments)
            if (!points->HasPointNear(CPoint2D(s.first.x, s.first.y), kListedPointGap))
                points->AddPoint(s.first.x, s.first.y, 1);
    }
    RemoveDuplicateSegments();
    ChainToCurves(out);
    return true;
}

bool CMeshPlaneSection::SectionToPolylines(const CStlSolid& solid, C3DPoint point, C3DPolylineList& out, bool close,
                                           SectionChaining chaining)
{
    return CutToPolylines(solid, point, kUp, out, close, chaining);
}

bool CMeshPlaneSection::CutToPolylines(const CStlSolid& solid, C3DPoint point, C3DPoint normal, C3DPolylineList& out,
                                       bool close, SectionChaining chaining)
{
    m_solid = &solid;
    m_point = point;
    m_normal = normal;
    // The chaining methods add their lines through this pointer, so it must be set before they
    // run. The list has to outlive the call only.
    m_output = &out;
    out.RemoveAllPolylines();
    if (!ComputeSegments())
        return false;
    // The close flag is not passed to nearest chaining, which keeps closed loops alone and so has
    // no open chain to close.
    if (chaining == SectionChaining::Simple)
        ChainSegmentsSimple(close);
    else if (chaining == SectionChaining::Nearest)
        ChainSegmentsNearest();
    else
        ChainSegments(close);
    return true;
}

bool CMeshPlaneSection::SectionAtZ(const CStlSolid& solid, C3DPoint point, C3DPolylineList& out)
{
    return CutToPolylines(solid, point, C3DPoint(0.0, 0.0, 1.0), out, true, SectionChaining::Nearest);
}

bool CMeshPlaneSection::SectionAtY(const CStlSolid& solid, C3DPoint point, C3DPolylineList& out)
{
    return CutToPolylines(solid, point, C3DPoint(0.0, 1.0, 0.0), out, true, SectionChaining::Nearest);
}

bool CMeshPlaneSection::SectionAtX(const CStlSolid& solid, C3DPoint point, C3DPolylineList& out)
{
    return CutToPolylines(solid, point, C3DPoint(1.0, 0.0, 0.0), out, true, SectionChaining::Nearest);
}

// Keeps the first of each set of equal segments and the order of the rest. Direction does not
// matter: A-B and B-A are one segment.
void CMeshPlaneSection::RemoveRepeatedSegments()
{
    const auto same = [](const C3DPoint& a, const C3DPoint& b) { return a.ManhattanDistance(b) < kSamePoint; };
    SegmentEndGrid grid(kSamePoint);
    if (grid.Fits(m_segments)) {
        // Each segment still there drops every later one that repeats it: a
        // repeat starts near one of its ends.
        const std::size_t n = m_segments.size();
        // Filing the starts is enough: the start of a repeat lies at one end of the original or
        // the other, and both are looked up below.
        for (std::size_t k = 0; k < n; ++k)
            grid.Add(m_segments[k].first, static_cast<std::uint32_t>(k), 0);
        std::vector<char> dropped(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (dropped[i])
                continue;
            const auto& a = m_segments[i];
            const auto drop = [&](std::uint32_t j, int) {
                // Only later segments are dropped, and a dropped one drops nothing itself.
                // Closeness does not carry over: A near B and B near C need not put A near C, so
                // letting B act would remove more than the plain scan does.
                if (j <= i || dropped[j])
                    return;
                const auto& b = m_segments[j];
                if ((same(a.first, b.first) && same(a.second, b.second)) ||
                    (same(a.first, b.second) && same(a.second, b.first)))
                    dropped[j] = 1;
            };
            grid.ForEachNear(a.first, drop);
            grid.ForEachNear(a.second, drop);
        }
        // Closes the gaps in one pass, in place and in order, instead of shifting the tail for
        // each dropped segment.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (!dropped[k])
                m_segments[kept++] = m_segments[k];
        m_segments.resize(kept);
        return;
    }
    // Plain comparison of all pairs for coordinates too large for the grid. After a removal j
    // stays put, because the next segment has moved into its place.
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        for (std::size_t j = i + 1; j < m_segments.size();) {
            const auto& a = m_segments[i];
            const auto& b = m_segments[j];
            if ((same(a.first, b.first) && same(a.second, b.second)) ||
                (same(a.first, b.second) && same(a.second, b.first)))
                RemoveSegment(j);
            else
                ++j;
        }
}

// Follows the outline from the back of the line, taking the nearest end left, however far it is.
// Each step uses up one segment, so the loops must end.
void CMeshPlaneSection::ChainSegmentsNearest()
{
    // A segment met twice (by two triangles sharing a face, either way round) counts once.
    RemoveRepeatedSegments();
    while (!m_segments.empty()) {
        C3DPolyline* line = m_output->AddNewPolyline();
        line->AddPointCopy(m_segments[0].first);
        line->AddPointCopy(m_segments[0].second);
        RemoveSegment(0);
        while (true) {
            // Reached only if the line has not closed, because closing is tested right after each
            // point is added. The last segment can therefore still complete its loop.
            if (m_segments.empty()) {
                // Open at the end: no outline.
                m_output->RemoveLast();
                break;
            }
            const C3DPoint last = *line->back();
            double best = kNoMatch;
            std::size_t bestIndex = 0;
            bool bestIsStart = true;
            for (std::size_t i = 0; i < m_segments.size(); ++i) {
                const double ds = last.Distance(m_segments[i].first);
                const double de = last.Distance(m_segments[i].second);
                // The strict comparison leaves ties with the earlier segment, and with its start
                // before its end.
                if (ds < best) {
                    best = ds;
                    bestIndex = i;
                    bestIsStart = true;
                }
                if (de < best) {
                    best = de;
                    bestIndex = i;
                    bestIsStart = false;
                }
            }
            const auto& s = m_segments[bestIndex];
            // The far end is added and the near one is not, so a gap is bridged by a straight side
            // from the last point to the far end.
            line->AddPointCopy(bestIsStart ? s.second : s.first);
            RemoveSegment(bestIndex);
            if (line->front()->ManhattanDistance(*line->back()) < kSamePoint) {
                // The first point is repeated at the end, so a triangle has four points. Three
                // points mean a line out and back, which encloses nothing and is removed.
                if (line->size() <= 3)
                    m_output->RemoveLast();
                else
                    line->InvalidateCache();
                break;
            }
        }
    }
}

void CMeshPlaneSection::RemoveDuplicateSegments()
{
    // At most one later copy running the same way goes per segment.
    for (std::size_t i = 0; i + 1 < m_segments.size(); ++i)
        for (std::size_t j = i + 1; j < m_segments.size(); ++j)
            if (m_segments[j].first.ManhattanDistance(m_segments[i].first) < kDuplicateGap &&
                m_segments[j].second.ManhattanDistance(m_segments[i].second) < kDuplicateGap) {
                // Leaving the inner loop after one removal is what limits it to one copy: of three
                // equal segments two stay. Segments running the opposite way are not compared.
                RemoveSegment(j);
                break;
            }
}

// Works in x and y alone and grows each curve at its end only. The first segment that fits is
// taken, not the nearest, so the order of the segments decides where several meet.
void CMeshPlaneSection::ChainToCurves(CQVKCurves& out)
{
    while (!m_segments.empty()) {
        CCurve* curve = out.AddNewCurve(nullptr);
        const C3DPoint start = m_segments[0].first;
        C3DPoint end = m_segments[0].second;
        curve->BeginPolyline(start.x, start.y);
        curve->AddPoint(end.x, end.y);
        RemoveSegment(0);
        for (;;) {
            // Tested before each search, so a curve stops once it is back at its start, even if
            // more segments touch that point. A first segment no longer than the gap is already
            // closed by this test.
            if (std::fabs(end.x - start.x) + std::fabs(end.y - start.y) <= kChainGap)
                break;
            // Here the gap applies to each axis by itself, unlike the summed distance used for the
            // polylines: offsets of 0.0008 in both x and y still match.
            const auto near = [&end](const C3DPoint& p) {
                return std::fabs(p.x - end.x) < kChainGap && std::fabs(p.y - end.y) < kChainGap;
            };
            std::size_t k = 0;
            bool found = false;
            for (; k < m_segments.size() && !found; ++k) {
                if (near(m_segments[k].first)) {
                    end = m_segments[k].second;
                    found = true;
                } else if (near(m_segments[k].second)) {
                    end = m_segments[k].first;
                    found = true;
                }
            }
            if (!found)
                break;
            curve->AddPoint(end.x, end.y);
            // The loop header has advanced k once more after the match, so the segment used is the
            // one before it.
            RemoveSegment(k - 1);
        }
        curve->UpdatePathBox();
    }
}

void CMeshPlaneSection::ChainWith(bool close, const std::function<bool(C3DPolyline&)>& extend)
{
    while (!m_segments.empty()) {
        C3DPolyline* chain = m_output->AddNewPolyline();
        chain->AddPointCopy(m_segments[0].first);
        chain->AddPointCopy(m_segments[0].second);
        RemoveSegment(0);
        bool closed = false;
        // Whenever extend returns true it must have removed a segment, or this loop might not end.
        // Closing is tested only after a step, so a single segment is never taken as closed.
        while (extend(*chain)) {
            if (chain->front()->ManhattanDistance(*chain->back()) < geometry_tol::kLength) {
                closed = true;
                break;
            }
        }
        // An open chain A, B, C becomes A, B, C, A.
        if (!closed && close)
            chain->AddPointCopy(*chain->front());
    }
}

void CMeshPlaneSection::ChainSegments(bool close)
{
    // Copies in either direction count once.
    RemoveRepeatedSegments();
    // The grid is only a faster look-up; the scan after it handles coordinates beyond its range
    // and follows the same rules of choice.
    SegmentEndGrid grid(kChainGap);
    if (grid.Fits(m_segments)) {
        ChainSegmentsByGrid(close, grid);
        return;
    }
    ChainWith(close, [this](C3DPolyline& chain) {
        // Copies, because the chain is changed below while both ends must be matched against its
        // state before the step.
        const C3DPoint first = *chain.front();
        const C3DPoint last = *chain.back();
        double bestFront = kNoMatch, bestBack = kNoMatch;
        std::size_t front = 0, back = 0;
        bool frontAtStart = false, backAtStart = false;
        for (std::size_t k = 0; k < m_segments.size(); ++k) {
            const auto& s = m_segments[k];
            if (const double d = first.ManhattanDistance(s.first); d < bestFront)
                bestFront = d, front = k, frontAtStart = true;
            if (const double d = first.ManhattanDistance(s.second); d < bestFront)
                bestFront = d, front = k, frontAtStart = false;
            if (const double d = last.ManhattanDistance(s.first); d < bestBack)
                bestBack = d, back = k, backAtStart = true;
            if (const double d = last.ManhattanDistance(s.second); d < bestBack)
                bestBack = d, back = k, backAtStart = false;
        }
        bool useFront = bestFront < kChainGap;
        const bool useBack = bestBack < kChainGap;
        if (!useFront && !useBack)
            return false;
        // One segment best for both ends extends the back only.
        if (useFront && useBack && front == back)
            useFront = false;
        // The matched end already lies at the chain's end, so the segment's other end is the one
        // added.
        if (useBack) {
            const auto& s = m_segments[back];
            chain.AddPointCopy(backAtStart ? s.second : s.first);
            RemoveSegment(back);
            // Removing the back segment moves later ones down by one: with back 3 and front 7, the
            // front segment is now at 6.
            if (useFront && front > back)
                --front;
        }
        if (useFront) {
            const auto& s = m_segments[front];
            chain.InsertPointCopy(0, frontAtStart ? s.second : s.first);
            RemoveSegment(front);
        }
        return true;
    });
}

// Grows the back only and takes the first segment within 0.01, not the nearest. Repeated segments
// are not dropped, so a copy can be followed back the way the chain came.
void CMeshPlaneSection::ChainSegmentsSimple(bool close)
{
    ChainWith(close, [this](C3DPolyline& chain) {
        const C3DPoint last = *chain.back();
        std::size_t k = 0;
        for (; k < m_segments.size(); ++k)
            if (m_segments[k].first.ManhattanDistance(last) < kSimpleChainGap ||
                m_segments[k].second.ManhattanDistance(last) < kSimpleChainGap)
                break;
        if (k == m_segments.size())
            return false;
        // A copy, and both ends are tested: a segment with both ends within the gap adds its
        // second end and then its first.
        const auto s = m_segments[k];
        if (s.first.ManhattanDistance(last) < kSimpleChainGap)
            chain.AddPointCopy(s.second);
        if (s.second.ManhattanDistance(last) < kSimpleChainGap)
            chain.AddPointCopy(s.first);
        RemoveSegment(k);
        return true;
    });
}

void CMeshPlaneSection::ChainSegmentsByGrid(bool close, SegmentEndGrid& grid)
{
    // The scan below, with the ends near a chain's ends found in the grid:
    // the nearest end wins, and of equally near ones the earlier segment,
    // its start before its end, as a scan in order finds them.
    const std::size_t n = m_segments.size();
    for (std::size_t k = 0; k < n; ++k) {
        grid.Add(m_segments[k].first, static_cast<std::uint32_t>(k), 0);
        grid.Add(m_segments[k].second, static_cast<std::uint32_t>(k), 1);
    }
    // Segments are marked and not erased, because the grid holds their positions and erasing would
    // shift them.
    std::vector<char> used(n, 0);
    struct Match {
        double distance = kNoMatch;
        std::uint32_t id = 0;
        int end = 0;
        bool Beats(double d, std::uint32_t i, int e) const
        {
            // The grid visits ends in no set order, so ties are settled here: at equal distance
            // segment 4 beats 9, and the start beats the end of the same segment.
            return d < distance || (d == distance && (i < id || (i == id && e < end)));
        }
    };
    const auto nearest = [&](const C3DPoint& p) {
        Match best;
        grid.ForEachNear(p, [&](std::uint32_t id, int end) {
            if (used[id])
                return;
            const auto& s = m_segments[id];
            const double d = p.ManhattanDistance(end == 0 ? s.first : s.second);
            // The cells also hold ends beyond the gap, so the true distance is checked. With
            // nothing near, the match keeps its distance of 1e20 and fails the tests below.
            if (d < kChainGap && best.Beats(d, id, end))
                best = {d, id, end};
        });
        return best;
    };
    std::size_t next = 0;
    for (;;) {
        // Chains start at the earliest unused segment. The position only moves forward, as a used
        // segment is never freed.
        while (next < n && used[next])
            ++next;
        if (next == n)
            break;
        C3DPolyline* chain = m_output->AddNewPolyline();
        chain->AddPointCopy(m_segments[next].first);
        chain->AddPointCopy(m_segments[next].second);
        used[next] = 1;
        bool closed = false;
        for (;;) {
            // Both ends are matched before either grows, so the point added at the back cannot
            // affect the choice at the front.
            const Match front = nearest(*chain->front());
            const Match back = nearest(*chain->back());
            bool useFront = front.distance < kChainGap;
            const bool useBack = back.distance < kChainGap;
            if (!useFront && !useBack)
                break;
            // One segment best for both ends extends the back only.
            if (useFront && useBack && front.id == back.id)
                useFront = false;
            if (useBack) {
                const auto& s = m_segments[back.id];
                chain->AddPointCopy(back.end == 0 ? s.second : s.first);
                // Marking shifts no positions, so the front match needs no correction here.
                used[back.id] = 1;
            }
            if (useFront) {
                const auto& s = m_segments[front.id];
                chain->InsertPointCopy(0, front.end == 0 ? s.second : s.first);
                used[front.id] = 1;
            }
            if (chain->front()->ManhattanDistance(*chain->back()) < geometry_tol::kLength) {
                closed = true;
                break;
            }
        }
        if (!closed && close)
            chain->AddPointCopy(*chain->front());
    }
    // Leaves the list empty, as the chaining methods that erase segments one by one do.
    m_segments.clear();
}
