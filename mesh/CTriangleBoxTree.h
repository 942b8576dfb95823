#pragma once
// A tree of boxes over the triangles of a mesh, for the searches that would
// otherwise test every triangle: the triangles whose boxes overlap a box
// (C3DBox::Overlaps, with its slack) and the triangles a ray may hit. Each
// search answers the triangle numbers in rising order, so that a caller that
// walks them meets the triangles in the order of the plain loop over the
// array, and finds the same ones.
//
// The tree holds numbers and boxes, not the triangles: it is built again when
// the triangles change. It may also be built from the triangles' boxes alone
// (a triangle's box diagonal is its size), for lists that are not one block.

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/C3DPoint.h"

#include <cstdint>
#include <span>
#include <vector>

class C3DTriangle;

class CTriangleBoxTree {
public:
    // Triangles per leaf.
    static constexpr std::size_t kLeafSize = 8;

    void Build(std::span<const C3DTriangle> triangles);
    // The same tree from each triangle's box (C3DTriangle::GetExtents).
    void Build(std::vector<C3DBox> boxes);
    void Clear();
    bool Empty() const { return m_nodes.empty(); }
    std::size_t TriangleCount() const { return m_order.size(); }

    // The triangles whose boxes overlap box (C3DBox::Overlaps), in rising order.
    void FindOverlapping(const C3DBox& box, std::vector<uint32_t>& out) const;
    // Every triangle that C3DTriangle::MeetRay or IntersectRay may find from origin along
    // direction (its box, grown by the slack of the hit test, meets the ray
    // ahead of the origin), in rising order; others besides may be in the list.
    void FindAlongRay(const C3DPoint& origin, const C3DPoint& direction, std::vector<uint32_t>& out) const;

private:
    struct Node {
        C3DBox box;
        uint32_t first = 0;  // leaf: first position in m_order; inner: the left child
        uint32_t count = 0;  // leaf: triangles; inner: 0 (the right child follows the left's subtree)
        uint32_t right = 0;  // inner: the right child
    };
    // Deeper than any tree of 2^32 triangles split at the median.
    static constexpr std::size_t kMaxDepth = 64;
    uint32_t BuildNode(uint32_t first, uint32_t count);
    template <class Test>
    void Collect(const Test& test, bool rayBoxes, std::vector<uint32_t>& out) const;

    std::vector<Node> m_nodes;
    std::vector<uint32_t> m_order;    // triangle numbers, grouped by leaf
    std::vector<C3DBox> m_boxes;      // each triangle's box
    std::vector<C3DBox> m_rayBoxes;   // each triangle's box grown by the hit test's slack
    std::vector<C3DPoint> m_centres;  // box centres, for the split
};
