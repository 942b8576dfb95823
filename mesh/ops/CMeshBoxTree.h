#pragma once
// A bounding-box tree over a list of boxes (the triangles of a working list or
// a solid), so that the near pairs of two meshes and the triangles a ray may
// hit are found without trying every triangle. Queries answer indices in
// ascending order, so a loop over them visits the same items in the same order
// as the plain loop over the whole list would, and gives the same results.

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/C3DPoint.h"

#include <cstdint>
#include <vector>

class CMeshBoxTree {
public:
    // Leaves hold at most this many boxes.
    static constexpr int32_t kLeafSize = 4;

    // Boxes are taken as they are; overlap queries add their own margin.
    void Build(const std::vector<C3DBox>& boxes);
    bool Empty() const { return m_nodes.empty(); }

    // Indices (ascending) of the boxes that overlap box, apart by at most margin on every axis.
    void Query(const C3DBox& box, double margin, std::vector<int32_t>& out) const;
    // Indices (in no particular order) of the boxes the ray from origin along
    // direction may meet (a slab test grown by margin).
    void QueryRay(const C3DPoint& origin, const C3DPoint& direction, double margin, std::vector<int32_t>& out) const;

private:
    struct Node {
        C3DBox box;
        int32_t left = -1;  // child nodes; -1 for a leaf
        int32_t right = -1;
        int32_t first = 0;  // leaf: range of m_order
        int32_t count = 0;
    };
    int32_t BuildNode(const std::vector<C3DBox>& boxes, std::vector<C3DPoint>& centres, int32_t first, int32_t count);

    std::vector<Node> m_nodes;
    std::vector<int32_t> m_order;
};
