#pragma once
// The edges of a triangle mesh and the triangles on each. Meshes are plain
// triangle arrays without shared vertices; the map finds the topology again by
// keying positions as text (CMeshPointKeys). It serves the solid check (open
// edges, neighbours running an edge the same way, edges of more than two
// triangles), the repair of needle triangles by edge flips, and the sharp-edge
// lines of display meshes.
//
// The solid check of a large mesh of floats needs no map: CountEdges gets the
// same counts from the corners' bits.
//
// Two key modes: ordinary keys write an edge as its two end points in a fixed
// order; midpoint keys write the sum of the two ends, which no order changes.
// Midpoint keys join two different edges that share a midpoint (the crossing
// diagonals of a square, say), so every map that finds neighbours or draws
// edges uses ordinary keys.

#include "mesh/CFlatIdTable.h"
#include "mesh/CMeshPointKeys.h"

#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/3d/C3DTriangle.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class C3DTriangle;
class C3DTriangleArray;

// The triangles on one edge. Edge numbers: 0 runs corners 0 -> 1, 1 runs
// 1 -> 2, 2 runs 2 -> 0.
struct C3DEdgeEntry {
    C3DTriangle* first = nullptr;
    C3DTriangle* second = nullptr;
    int32_t firstIndex = -1;
    int32_t secondIndex = -1;
    int32_t firstEdge = -1;
    int32_t secondEdge = -1;
    int32_t further = 0;  // triangles beyond the second
};

// The three defect counts of a mesh's edges.
struct C3DEdgeDefects {
    int32_t open = 0;     // one triangle only
    int32_t flipped = 0;  // two triangles that run the edge the same way
    int32_t crowded = 0;  // more than two triangles
    bool None() const { return open == 0 && flipped == 0 && crowded == 0; }
};

// A mesh's edge count and defect counts.
struct C3DEdgeCounts {
    int32_t edges = 0;
    C3DEdgeDefects defects;
};

class C3DEdgeMap {
public:
    // Ends of an edge closer than this pick their order by more than their text.
    static constexpr double kOrderTolerance = 0.01;
    // Corners this close (Manhattan) are the same corner of two neighbours.
    static constexpr double kSameCorner = 1e-7;
    // Corners this close (Manhattan) are one corner in an edge flip.
    static constexpr double kFlipCorner = 1e-10;

    C3DEdgeMap() = default;
    C3DEdgeMap(const C3DEdgeMap&) = delete;
    C3DEdgeMap& operator=(const C3DEdgeMap&) = delete;

    // Keys from the array's box; then edges 0, 1, 2 of every triangle in order.
    void Build(C3DTriangleArray& triangles, int32_t midpointKeys);
    void Clear();
    bool IsEmpty() const { return m_sequentialIndex ? m_entries.empty() : m_index.Empty(); }
    bool UsesMidpointKeys() const { return m_midpointKeys; }

    // The text key of the edge a-b (the same for b-a).
    std::string EdgeKey(const C3DPoint& a, const C3DPoint& b) const;
    // The text key of one position.
    std::string PointKey(const C3DPoint& p) const;

    void AddEdge(const C3DPoint& a, const C3DPoint& b, C3DTriangle* triangle, int32_t triangleIndex, int32_t edge);
    // Adds edges 0, 1, 2 of a triangle.
    void AddTriangle(C3DTriangle* triangle, int32_t triangleIndex);
    // Entry number of the edge, or -1.
    int32_t FindEdge(const C3DPoint& a, const C3DPoint& b) const;
    bool RemoveEdge(const C3DPoint& a, const C3DPoint& b);
    // The neighbour across a-b: null when the edge is unknown, null with edge
    // -1 when the edge has further triangles; else the other of its two (and
    // its edge number).
    C3DTriangle* OtherTriangle(const C3DPoint& a, const C3DPoint& b, const C3DTriangle* triangle, int32_t& edge) const;
    // Empties the entries and numbers the keys again from 0.
    void Reindex();

    int32_t GetEdgeCount() const { return static_cast<int32_t>(m_sequentialIndex ? m_entries.size() : m_index.Size()); }
    const C3DEdgeEntry& GetEntry(int32_t index) const { return m_entries[static_cast<std::size_t>(index)]; }
    // The entries in number order (those of removed edges are empty).
    using EntryBlock = std::vector<C3DEdgeEntry, CMeshBlockAllocator<C3DEdgeEntry>>;
    const EntryBlock& Entries() const { return m_entries; }

    C3DEdgeDefects CountEdgeDefects() const;
    // The two ends of an edge of a triangle, in the triangle's direction.
    static void GetEdgePoints(const C3DTriangle& triangle, int32_t edge, C3DPoint& start, C3DPoint& end);
    // Appends, for every edge of one triangle only, in entry order, its start
    // and its end as its triangle runs it; an edge whose ends coincide
    // (within kSameCorner) is left out.
    void CollectOpenEdges(C3DPointArray& starts, C3DPointArray& ends) const;
    // The counts that Build (array, 0), GetEdgeCount and CountEdgeDefects give,
    // with no map kept: counted from the vertex numbers (CMeshVertexIds) and
    // the edges sorted by those, or through the map when a number joins
    // coordinates that differ.
    static C3DEdgeCounts CountEdges(C3DTriangleArray& triangles);
    // 1 when the mesh is closed: no open, flipped or crowded edge.
    int32_t CheckClosed(int32_t& open, int32_t& flipped, int32_t& crowded) const;
    // The same check under the name the triangle array asks it by.
    int32_t CountDefects(int32_t& open, int32_t& flipped, int32_t& crowded) const
    {
        return CheckClosed(open, flipped, crowded);
    }
    // Flips needle triangles away with their neighbour across the long side, at
    // most one flip a pass and at most maxPasses passes (negative: as many as
    // there are needles). 1 when no needle is left.
    int32_t RepairNeedles(C3DTriangleArray& triangles, int32_t maxPasses);

private:
    uint64_t KeyOf(const C3DPoint& a, const C3DPoint& b);
    void AddEdgeKey(uint64_t key, C3DTriangle* triangle, int32_t triangleIndex, int32_t edge);
    // Makes the key table of a map whose keys are still their entry numbers.
    void MakeIndex();
    std::optional<uint32_t> EntryOf(uint64_t key) const;
    static void AddToEntry(C3DEdgeEntry& e, C3DTriangle* triangle, int32_t triangleIndex, int32_t edge);
    std::optional<uint64_t> FindKeyOf(const C3DPoint& a, const C3DPoint& b) const;
    // True when a is written first in an ordinary key.
    bool FirstOf(const C3DPoint& a, uint32_t ia, const C3DPoint& b, uint32_t ib) const;

    bool m_midpointKeys = false;
    CMeshPointKeys m_points;
    struct KeyHash {
        std::size_t operator()(uint64_t key) const { return static_cast<std::size_t>(MixBits64(key)); }
    };
    // Edge key to entry number.
    CFlatIdTable<uint64_t, KeyHash> m_index;
    // Set by a midpoint Build: key n is entry n and m_index is not made yet
    // (most maps are only walked); any removal or renumbering makes it.
    bool m_sequentialIndex = false;
    EntryBlock m_entries;
};
