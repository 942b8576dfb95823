#pragma once
// The working triangle of the mesh operations: a triangle of one solid that
// may meet the other solid (or the split plane), with the cut segments and
// single cut points recorded on it, its border split at the cut points, and
// the loops (faces) that cuts and border make. Re-triangulation replaces it by
// pieces, one face at a time; the classification gives each piece a side.

#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/C3DTriangle.h"

#include <cstdint>
#include <utility>
#include <vector>

// The tolerances of the mesh operations. All distances are absolute;
// "Manhattan" is the sum of the coordinate differences.
namespace mesh_ops_tol {
// Two points closer than this (Manhattan) are one point; also the plane tests.
inline constexpr double kSamePoint = 1e-7;
// Point on segment (cross length) and barycentric margins.
inline constexpr double kOnEdge = 1e-9;
// Loop ends closer than this (Euclidean) close a face loop.
inline constexpr double kLoopClose = 1e-9;
// Result solids thinner than this along an axis are dropped.
inline constexpr double kThinSolid = 1e-7;
}  // namespace mesh_ops_tol

// Where a working triangle lies with respect to the other solid.
enum class CutClass : int32_t { Unknown = 0, Inside = 1, Outside = 2 };

class CStlCutTriangle : public C3DTriangle {
public:
    using Segment = std::pair<C3DPoint, C3DPoint>;

    CStlCutTriangle() = default;
    CStlCutTriangle(const C3DPoint& p0, const C3DPoint& p1, const C3DPoint& p2) : C3DTriangle(p0, p1, p2) {}

    // Records R-S (and S-R when both directions is set and R-S is not a single
    // point on an edge) when AcceptCutSegment accepts it.
    void AddCutSegment(const C3DPoint& r, const C3DPoint& s, bool bothDirections);
    // Refuses a segment stored already in this direction and a segment between
    // two vertices; a segment along one edge is refused unless it is a single
    // point (then onEdge is set).
    bool AcceptCutSegment(const C3DPoint& r, const C3DPoint& s, bool& onEdge) const;
    // Records the single point x as a segment of zero length when accepted.
    void AddCutPoint(const C3DPoint& x);
    // Refuses a point at a segment's end or at a vertex.
    bool AcceptCutPoint(const C3DPoint& x) const;

    int32_t GetCutSegmentCount() const { return static_cast<int32_t>(cutSegments.size()); }
    void GetCutSegment(int32_t i, C3DPoint& start, C3DPoint& end) const;
    void RemoveCutSegment(int32_t i);

    // A single cut point at an end of another segment adds nothing.
    void DropPointsOnSegments();
    void DropZeroSegments();

    void AddBorderEdge(const C3DPoint& start, const C3DPoint& end) { borderEdges.emplace_back(start, end); }
    int32_t GetBorderEdgeCount() const { return static_cast<int32_t>(borderEdges.size()); }
    // The border V0-V1, V1-V2, V2-V0, each edge split at the start points of
    // the cut segments lying on it.
    void BuildBorder();

    // Border edges (flag 1), then cut segments (flag 0).
    void BuildLoopEdges();
    int32_t GetLoopEdgeCount() const { return static_cast<int32_t>(loopEdges.size()); }
    // The closed loops of the loop edges (each face to its left, turning
    // counter-clockwise about the triangle's normal), appended to loops; with
    // border first the extraction stops at the first cut edge that would start
    // a loop. Returns the number of loops added.
    int32_t ExtractLoops(C3DPolylineList& loops, bool borderFirst);

    bool touched = false;
    bool coplanar = false;
    CutClass cls = CutClass::Unknown;
    int32_t pieceGroup = -1;
    C3DPoint referenceNormal;

    std::vector<Segment> borderEdges;
    std::vector<Segment> cutSegments;
    struct LoopEdge {
        C3DPoint start;
        C3DPoint end;
        bool border = false;
    };
    std::vector<LoopEdge> loopEdges;
};
