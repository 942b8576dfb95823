#include "mesh/C3DEdgeMap.h"

#include "mesh/CMeshVertexIds.h"

#include "core/geometry/3d/C3DTriangle.h"

#include <algorithm>
#include <cmath>

namespace {

uint64_t PairKey(uint32_t first, uint32_t second)
{
    return static_cast<uint64_t>(first) << 32 | second;
}

// The counts of a mesh numbered with every number exact. An edge is the pair (lower, higher number) of
// its ends, as the map's ordinary key is one key for either direction; its
// triangles are taken in the map's order (by triangle, then edge).
C3DEdgeCounts CountNumberedEdges(const CMeshVertexIds& ids)
{
    const std::span<const uint32_t> corner = ids.CornerIds();
    const std::size_t codes = corner.size();
    const auto ends = [&corner](uint32_t code) {
        const uint32_t a = corner[code];
        const uint32_t b = corner[code % 3 == 2 ? code - 2 : code + 1];
        return std::pair<uint32_t, uint32_t>(std::min(a, b), std::max(a, b));
    };
    // Bucket the edges by their lower end (a counting sort), each record the
    // higher end over the edge's code, so that sorting a bucket groups each
    // edge with its triangles in order.
    std::vector<uint32_t, CMeshBlockAllocator<uint32_t>> start(ids.Count() + 1, 0);
    for (uint32_t code = 0; code < codes; ++code)
        ++start[ends(code).first + 1];
    for (std::size_t v = 1; v < start.size(); ++v)
        start[v] += start[v - 1];
    std::vector<uint64_t, CMeshBlockAllocator<uint64_t>> records(codes);
    {
        std::vector<uint32_t, CMeshBlockAllocator<uint32_t>> next(start.begin(), start.end() - 1);
        for (uint32_t code = 0; code < codes; ++code) {
            const auto [low, high] = ends(code);
            records[next[low]++] = static_cast<uint64_t>(high) << 32 | code;
        }
    }
    C3DEdgeCounts counts;
    for (std::size_t v = 0; v + 1 < start.size(); ++v) {
        const auto begin = records.begin() + start[v], end = records.begin() + start[v + 1];
        // Codes go in rising order: a bucket is sorted but for its higher ends.
        if (end - begin > 16) {
            std::sort(begin, end);
        } else {
            for (auto i = begin + 1; i < end; ++i)
                for (auto j = i; j > begin && *(j - 1) > *j; --j)
                    std::swap(*(j - 1), *j);
        }
        for (auto group = begin; group != end;) {
            auto last = group + 1;
            while (last != end && *last >> 32 == *group >> 32)
                ++last;
            ++counts.edges;
            const auto n = last - group;
            if (n == 1)
                ++counts.defects.open;
            if (n > 2)
                ++counts.defects.crowded;
            if (n >= 2) {
                const uint32_t first = static_cast<uint32_t>(*group), second = static_cast<uint32_t>(*(group + 1));
                // The two start corners, as the map compares them.
                if (ids.Position(corner[first]).ManhattanDistance(ids.Position(corner[second])) <
                    C3DEdgeMap::kSameCorner)
                    ++counts.defects.flipped;
            }
            group = last;
        }
    }
    return counts;
}

}  // namespace

C3DEdgeCounts C3DEdgeMap::CountEdges(C3DTriangleArray& triangles)
{
    // A number joining distinct coordinates could order an edge's ends one way
    // in one triangle and the other way in the next, as the map does: such a
    // mesh goes through the map.
    if (triangles.size() < 0xffffffffu / 3) {
        C3DBox box;
        CMeshVertexIds ids;
        ids.Build(triangles.Triangles(), CMeshPointKeys::DigitsForBox(triangles.GetExtents(box)));
        if (ids.AllExact())
            return CountNumberedEdges(ids);
    }
    C3DEdgeMap map;
    map.Build(triangles, 0);
    return {map.GetEdgeCount(), map.CountEdgeDefects()};
}

void C3DEdgeMap::Build(C3DTriangleArray& triangles, int32_t midpointKeys)
{
    Clear();
    m_midpointKeys = midpointKeys != 0;
    C3DBox box;
    m_points.Reset(triangles.GetExtents(box));
    // Midpoint keys are one a edge (three a triangle, each shared by two);
    // positions about half as many as triangles in a closed mesh.
    m_points.Reserve(m_midpointKeys ? triangles.size() * 3 / 2 + 16 : triangles.size() / 2 + 16);
    // Room for every edge of the mesh (three a triangle) and some spare.
    m_entries.reserve(triangles.size() * 4 + 50);
    const std::span<C3DTriangle> all = triangles.Triangles();
    if (!m_midpointKeys) {
        // The corners numbered in one go, in the order AddTriangle would
        // number them; then the edges' keys a batch at a time, their slots
        // prefetched ahead of the lookups.
        const std::vector<uint32_t> ids = m_points.InternCorners(all);
        m_index.Reserve(all.size() * 3 / 2 + 50);
        constexpr std::size_t kBatch = 64;
        uint64_t keys[kBatch];
        std::size_t hashes[kBatch];
        for (std::size_t first = 0; first < ids.size(); first += kBatch) {
            const std::size_t count = std::min(kBatch, ids.size() - first);
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t j = first + k, i = j / 3, c = j % 3, n = c == 2 ? j - 2 : j + 1;
                const C3DPoint& a = all[i].vertices[c];
                const C3DPoint& b = all[i].vertices[n - 3 * i];
                keys[k] = FirstOf(a, ids[j], b, ids[n]) ? PairKey(ids[j], ids[n]) : PairKey(ids[n], ids[j]);
                hashes[k] = m_index.HashOf(keys[k]);
                m_index.Prefetch(hashes[k]);
            }
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t j = first + k;
                const auto [index, added] =
                    m_index.FindOrInsertHashed(keys[k], hashes[k], static_cast<uint32_t>(m_entries.size()));
                if (added)
                    m_entries.emplace_back();
                AddToEntry(m_entries[*index], &all[j / 3], static_cast<int32_t>(j / 3), static_cast<int32_t>(j % 3));
            }
        }
        return;
    }
    // Every edge's midpoint key numbered in one go. The numbers follow the
    // order the keys are first met, as the entries do: on an empty map the
    // entry of key n is entry n.
    const std::vector<uint32_t> keys = m_points.InternEdgeSums(all);
    for (std::size_t j = 0; j < keys.size(); ++j) {
        if (keys[j] == m_entries.size())
            m_entries.emplace_back();
        AddToEntry(m_entries[keys[j]], &all[j / 3], static_cast<int32_t>(j / 3), static_cast<int32_t>(j % 3));
    }
    m_sequentialIndex = true;
}

void C3DEdgeMap::MakeIndex()
{
    if (!m_sequentialIndex)
        return;
    m_sequentialIndex = false;
    m_index.InsertSequence(static_cast<uint32_t>(m_entries.size()));
}

std::optional<uint32_t> C3DEdgeMap::EntryOf(uint64_t key) const
{
    if (m_sequentialIndex)
        return key < m_entries.size() ? std::optional<uint32_t>(static_cast<uint32_t>(key)) : std::nullopt;
    const uint32_t* index = m_index.Find(key);
    return index ? std::optional<uint32_t>(*index) : std::nullopt;
}

void C3DEdgeMap::Clear()
{
    m_points.Clear();
    m_index.Clear();
    m_sequentialIndex = false;
    m_entries.clear();
}

bool C3DEdgeMap::FirstOf(const C3DPoint& a, uint32_t ia, const C3DPoint& b, uint32_t ib) const
{
    if (std::fabs(a.x - b.x) > kOrderTolerance)
        return a.x > b.x;
    if (std::fabs(a.y - b.y) > kOrderTolerance)
        return a.y > b.y;
    if (std::fabs(a.z - b.z) > kOrderTolerance)
        return a.z > b.z;
    // "a:b" against "b:a": the larger text of the two ends goes first.
    return m_points.Text(ia) >= m_points.Text(ib);
}

uint64_t C3DEdgeMap::KeyOf(const C3DPoint& a, const C3DPoint& b)
{
    if (m_midpointKeys)
        return m_points.Intern(a.x + b.x, a.y + b.y, a.z + b.z);
    const uint32_t ia = m_points.Intern(a.x, a.y, a.z);
    const uint32_t ib = m_points.Intern(b.x, b.y, b.z);
    return FirstOf(a, ia, b, ib) ? PairKey(ia, ib) : PairKey(ib, ia);
}

std::optional<uint64_t> C3DEdgeMap::FindKeyOf(const C3DPoint& a, const C3DPoint& b) const
{
    if (m_midpointKeys)
        return m_points.Find(a.x + b.x, a.y + b.y, a.z + b.z);
    const std::optional<uint32_t> ia = m_points.Find(a.x, a.y, a.z);
    const std::optional<uint32_t> ib = m_points.Find(b.x, b.y, b.z);
    if (!ia || !ib)
        return std::nullopt;
    return FirstOf(a, *ia, b, *ib) ? PairKey(*ia, *ib) : PairKey(*ib, *ia);
}

std::string C3DEdgeMap::PointKey(const C3DPoint& p) const
{
    return m_points.Format(p.x, p.y, p.z);
}

std::string C3DEdgeMap::EdgeKey(const C3DPoint& a, const C3DPoint& b) const
{
    if (m_midpointKeys)
        return m_points.Format(a.x + b.x, a.y + b.y, a.z + b.z);
    const std::string ta = PointKey(a);
    const std::string tb = PointKey(b);
    bool aFirst = ta >= tb;
    if (std::fabs(a.x - b.x) > kOrderTolerance)
        aFirst = a.x > b.x;
    else if (std::fabs(a.y - b.y) > kOrderTolerance)
        aFirst = a.y > b.y;
    else if (std::fabs(a.z - b.z) > kOrderTolerance)
        aFirst = a.z > b.z;
    return aFirst ? ta + ":" + tb : tb + ":" + ta;
}

void C3DEdgeMap::AddEdge(const C3DPoint& a, const C3DPoint& b, C3DTriangle* triangle, int32_t triangleIndex,
                         int32_t edge)
{
    AddEdgeKey(KeyOf(a, b), triangle, triangleIndex, edge);
}

void C3DEdgeMap::AddEdgeKey(uint64_t key, C3DTriangle* triangle, int32_t triangleIndex, int32_t edge)
{
    // Midpoint keys are numbered as their entries are made: a new key is the next entry.
    if (m_sequentialIndex && key <= m_entries.size()) {
        if (key == m_entries.size())
            m_entries.emplace_back();
        AddToEntry(m_entries[key], triangle, triangleIndex, edge);
        return;
    }
    MakeIndex();
    const auto [index, added] = m_index.FindOrInsert(key, static_cast<uint32_t>(m_entries.size()));
    if (added)
        m_entries.emplace_back();
    AddToEntry(m_entries[*index], triangle, triangleIndex, edge);
}

void C3DEdgeMap::AddToEntry(C3DEdgeEntry& e, C3DTriangle* triangle, int32_t triangleIndex, int32_t edge)
{
    if (!e.first) {
        e.first = triangle, e.firstIndex = triangleIndex, e.firstEdge = edge;
    } else if (!e.second) {
        e.second = triangle, e.secondIndex = triangleIndex, e.secondEdge = edge;
    } else {
        ++e.further;
    }
}

void C3DEdgeMap::AddTriangle(C3DTriangle* triangle, int32_t triangleIndex)
{
    const C3DPoint* v = triangle->vertices;
    if (m_midpointKeys) {
        AddEdge(v[0], v[1], triangle, triangleIndex, 0);
        AddEdge(v[1], v[2], triangle, triangleIndex, 1);
        AddEdge(v[2], v[0], triangle, triangleIndex, 2);
        return;
    }
    // Each corner keyed once for the two edges it ends.
    const uint32_t id[3] = {m_points.Intern(v[0].x, v[0].y, v[0].z), m_points.Intern(v[1].x, v[1].y, v[1].z),
                            m_points.Intern(v[2].x, v[2].y, v[2].z)};
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t n = (k + 1) % 3;
        const uint64_t key = FirstOf(v[k], id[k], v[n], id[n]) ? PairKey(id[k], id[n]) : PairKey(id[n], id[k]);
        AddEdgeKey(key, triangle, triangleIndex, k);
    }
}

int32_t C3DEdgeMap::FindEdge(const C3DPoint& a, const C3DPoint& b) const
{
    const std::optional<uint64_t> key = FindKeyOf(a, b);
    if (!key)
        return -1;
    const std::optional<uint32_t> index = EntryOf(*key);
    return index ? static_cast<int32_t>(*index) : -1;
}

bool C3DEdgeMap::RemoveEdge(const C3DPoint& a, const C3DPoint& b)
{
    const std::optional<uint64_t> key = FindKeyOf(a, b);
    if (!key)
        return false;
    MakeIndex();
    const uint32_t* index = m_index.Find(*key);
    if (!index)
        return false;
    m_entries[*index] = C3DEdgeEntry();
    m_index.Erase(*key);
    return true;
}

C3DTriangle* C3DEdgeMap::OtherTriangle(const C3DPoint& a, const C3DPoint& b, const C3DTriangle* triangle,
                                       int32_t& edge) const
{
    const int32_t index = FindEdge(a, b);
    if (index < 0)
        return nullptr;
    const C3DEdgeEntry& e = GetEntry(index);
    if (e.further > 0) {
        edge = -1;
        return nullptr;
    }
    if (triangle == e.first) {
        edge = e.secondEdge;
        return e.second;
    }
    edge = e.firstEdge;
    return e.first;
}

void C3DEdgeMap::Reindex()
{
    MakeIndex();
    m_entries.assign(m_index.Size(), C3DEdgeEntry());
    uint32_t next = 0;
    m_index.ForEach([&next](uint64_t, uint32_t& index) { index = next++; });
}

C3DEdgeDefects C3DEdgeMap::CountEdgeDefects() const
{
    C3DEdgeDefects d;
    for (const C3DEdgeEntry& e : m_entries) {
        if (e.first && !e.second)
            ++d.open;
        if (e.first && e.second &&
            e.first->vertices[e.firstEdge].ManhattanDistance(e.second->vertices[e.secondEdge]) < kSameCorner)
            ++d.flipped;
        if (e.further > 0)
            ++d.crowded;
    }
    return d;
}

void C3DEdgeMap::GetEdgePoints(const C3DTriangle& triangle, int32_t edge, C3DPoint& start, C3DPoint& end)
{
    start = triangle.vertices[edge];
    end = triangle.vertices[(edge + 1) % 3];
}

void C3DEdgeMap::CollectOpenEdges(C3DPointArray& starts, C3DPointArray& ends) const
{
    for (const C3DEdgeEntry& e : m_entries) {
        if (!e.first || e.second)
            continue;
        C3DPoint start, end;
        GetEdgePoints(*e.first, e.firstEdge, start, end);
        if (start.ManhattanDistance(end) < kSameCorner)
            continue;
        starts.AddPointCopy(start);
        ends.AddPointCopy(end);
    }
}

int32_t C3DEdgeMap::CheckClosed(int32_t& open, int32_t& flipped, int32_t& crowded) const
{
    const C3DEdgeDefects d = CountEdgeDefects();
    open = d.open, flipped = d.flipped, crowded = d.crowded;
    return d.None() ? 1 : 0;
}

int32_t C3DEdgeMap::RepairNeedles(C3DTriangleArray& triangles, int32_t maxPasses)
{
    if (maxPasses < 0)
        maxPasses = triangles.CountNeedles();
    if (maxPasses == 0)
        return 1;
    if (IsEmpty())
        Build(triangles, 0);
    bool flipped = true;
    for (int32_t pass = 0; pass < maxPasses && flipped; ++pass) {
        flipped = false;
        for (std::size_t i = 0; i < triangles.size() && !flipped; ++i) {
            C3DTriangle* s = triangles[i].get();
            int32_t m = 0;
            if (!s || !s->FindNeedleVertex(m))
                continue;
            // The needle's middle corner c lies on its longest side a-b.
            const C3DPoint a = s->vertices[(m + 1) % 3];
            const C3DPoint b = s->vertices[(m + 2) % 3];
            const C3DPoint c = s->vertices[m];
            int32_t edge = -1;
            C3DTriangle* u = OtherTriangle(a, b, s, edge);
            if (!u || u->HasZeroNormal())
                continue;
            int32_t ua = -1;
            for (int k = 0; k < 3; ++k)
                if (u->vertices[k].ManhattanDistance(a) < kFlipCorner)
                    ua = k;
            if (ua < 0)
                continue;
            // Flip the diagonal: u takes c for a, the needle becomes (c, a, g).
            u->vertices[ua] = c;
            u->ResetCaches();
            C3DPoint g = u->vertices[0];
            for (int k = 0; k < 3; ++k)
                if (u->vertices[k].ManhattanDistance(c) > kFlipCorner &&
                    u->vertices[k].ManhattanDistance(b) > kFlipCorner)
                    g = u->vertices[k];
            s->vertices[0] = c;
            s->vertices[1] = a;
            s->vertices[2] = g;
            s->ResetCaches();
            RemoveEdge(a, b);
            Reindex();
            for (std::size_t k = 0; k < triangles.size(); ++k)
                if (triangles[k])
                    AddTriangle(triangles[k].get(), static_cast<int32_t>(k));
            flipped = true;
        }
    }
    return triangles.CountNeedles() == 0 ? 1 : 0;
}
