#include "mesh/ops/CMeshBoxTree.h"

#include <algorithm>
#include <cmath>

namespace {

C3DBox Merge(const C3DBox& a, const C3DBox& b)
{
    C3DBox r;
    r.minX = std::min(a.minX, b.minX);
    r.maxX = std::max(a.maxX, b.maxX);
    r.minY = std::min(a.minY, b.minY);
    r.maxY = std::max(a.maxY, b.maxY);
    r.minZ = std::min(a.minZ, b.minZ);
    r.maxZ = std::max(a.maxZ, b.maxZ);
    return r;
}

bool Overlap(const C3DBox& a, const C3DBox& b, double margin)
{
    return std::max(a.minX, b.minX) - std::min(a.maxX, b.maxX) <= margin &&
           std::max(a.minY, b.minY) - std::min(a.maxY, b.maxY) <= margin &&
           std::max(a.minZ, b.minZ) - std::min(a.maxZ, b.maxZ) <= margin;
}

// The ray meets the box grown by margin somewhere from its origin on. inv
// holds 1 / direction per axis (infinite along an axis the ray does not move on).
bool RayMeetsBox(const C3DBox& b, const double o[3], const double inv[3], double margin)
{
    const double lo[3] = {b.minX - margin, b.minY - margin, b.minZ - margin};
    const double hi[3] = {b.maxX + margin, b.maxY + margin, b.maxZ + margin};
    double t0 = 0.0, t1 = INFINITY;
    for (int k = 0; k < 3; ++k) {
        if (std::isinf(inv[k])) {
            if (o[k] < lo[k] || o[k] > hi[k])
                return false;
            continue;
        }
        double a = (lo[k] - o[k]) * inv[k];
        double c = (hi[k] - o[k]) * inv[k];
        if (a > c)
            std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        if (t0 > t1)
            return false;
    }
    return true;
}

}  // namespace

void CMeshBoxTree::Build(const std::vector<C3DBox>& boxes)
{
    m_nodes.clear();
    m_order.resize(boxes.size());
    if (boxes.empty())
        return;
    std::vector<C3DPoint> centres(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        m_order[i] = static_cast<int32_t>(i);
        const C3DBox& b = boxes[i];
        centres[i] = C3DPoint((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, (b.minZ + b.maxZ) / 2);
    }
    m_nodes.reserve(boxes.size() / kLeafSize * 2 + 2);
    BuildNode(boxes, centres, 0, static_cast<int32_t>(boxes.size()));
}

int32_t CMeshBoxTree::BuildNode(const std::vector<C3DBox>& boxes, std::vector<C3DPoint>& centres, int32_t first,
                                int32_t count)
{
    const int32_t index = static_cast<int32_t>(m_nodes.size());
    m_nodes.emplace_back();
    C3DBox box = boxes[static_cast<std::size_t>(m_order[static_cast<std::size_t>(first)])];
    for (int32_t i = 1; i < count; ++i)
        box = Merge(box, boxes[static_cast<std::size_t>(m_order[static_cast<std::size_t>(first + i)])]);
    m_nodes[static_cast<std::size_t>(index)].box = box;
    if (count <= kLeafSize) {
        m_nodes[static_cast<std::size_t>(index)].first = first;
        m_nodes[static_cast<std::size_t>(index)].count = count;
        return index;
    }
    // Split at the median of the centres along the box's longest side.
    const double sx = box.SizeX(), sy = box.SizeY(), sz = box.SizeZ();
    const int axis = sx >= sy && sx >= sz ? 0 : (sy >= sz ? 1 : 2);
    const auto key = [&centres, axis](int32_t i) {
        const C3DPoint& c = centres[static_cast<std::size_t>(i)];
        return axis == 0 ? c.x : (axis == 1 ? c.y : c.z);
    };
    auto begin = m_order.begin() + first;
    auto mid = begin + count / 2;
    std::nth_element(begin, mid, begin + count, [&key](int32_t a, int32_t b) { return key(a) < key(b); });
    const int32_t left = BuildNode(boxes, centres, first, count / 2);
    const int32_t right = BuildNode(boxes, centres, first + count / 2, count - count / 2);
    m_nodes[static_cast<std::size_t>(index)].left = left;
    m_nodes[static_cast<std::size_t>(index)].right = right;
    return index;
}

void CMeshBoxTree::Query(const C3DBox& box, double margin, std::vector<int32_t>& out) const
{
    out.clear();
    if (m_nodes.empty())
        return;
    int32_t stack[128];
    int32_t top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = m_nodes[static_cast<std::size_t>(stack[--top])];
        if (!Overlap(n.box, box, margin))
            continue;
        if (n.left < 0) {
            for (int32_t i = 0; i < n.count; ++i)
                out.push_back(m_order[static_cast<std::size_t>(n.first + i)]);
            continue;
        }
        stack[top++] = n.left;
        stack[top++] = n.right;
    }
    // Leaf boxes are tested by the caller with its own predicate; the order is the list's.
    std::sort(out.begin(), out.end());
}

void CMeshBoxTree::QueryRay(const C3DPoint& origin, const C3DPoint& direction, double margin,
                            std::vector<int32_t>& out) const
{
    out.clear();
    if (m_nodes.empty())
        return;
    const double o[3] = {origin.x, origin.y, origin.z};
    const double inv[3] = {direction.x != 0.0 ? 1.0 / direction.x : INFINITY,
                           direction.y != 0.0 ? 1.0 / direction.y : INFINITY,
                           direction.z != 0.0 ? 1.0 / direction.z : INFINITY};
    int32_t stack[128];
    int32_t top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = m_nodes[static_cast<std::size_t>(stack[--top])];
        if (!RayMeetsBox(n.box, o, inv, margin))
            continue;
        if (n.left < 0) {
            for (int32_t i = 0; i < n.count; ++i)
                out.push_back(m_order[static_cast<std::size_t>(n.first + i)]);
            continue;
        }
        stack[top++] = n.left;
        stack[top++] = n.right;
    }
    // Ray tests count hits: the order of the candidates does not change a count.
}
