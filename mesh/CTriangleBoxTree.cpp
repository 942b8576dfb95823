/*
 * Sorts triangle numbers into a binary tree by halving them at the median centre until a leaf
 * holds at most kLeafSize, then answers searches by skipping the subtrees whose box fails a test.
 * Both builds end in BuildNode, which reorders m_order so that a node's triangles lie side by
 * side, and both searches run through Collect with a test of their own. Each triangle has a plain
 * box for overlap searches and a grown one for rays; node boxes enclose the grown ones and so
 * serve both. Build must run again after the mesh changes, since the boxes are copies.
 */
#include "mesh/CTriangleBoxTree.h"

#include "core/geometry/3d/C3DTriangle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The hit test accepts a point outside the triangle by 1e-9 of its
// barycentric coordinates, which is a distance of at most a few times 1e-9 of
// its size: a box grown by far more than that holds every hit.
constexpr double kRayGrowthShare = 1e-7;
// The fixed part gives thickness even to the box of a tiny triangle, where the share of its size
// would come to almost nothing.
constexpr double kRayGrowth = 1e-7;

C3DBox Grown(C3DBox box, double by)
{
    box.minX -= by, box.maxX += by;
    box.minY -= by, box.maxY += by;
    box.minZ -= by, box.maxZ += by;
    return box;
}

double Coordinate(const C3DPoint& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// A ray ready for many box tests: its origin and the reciprocals of its
// direction per axis (an axis it does not move along is marked still).
struct RayProbe {
    double origin[3];
    double inverse[3];
    bool still[3];
};

// The direction need not have unit length: distances come out in multiples of it, and the box test
// looks only at their order and sign.
RayProbe MakeProbe(const C3DPoint& origin, const C3DPoint& direction)
{
    RayProbe probe{};
    for (int axis = 0; axis < 3; ++axis) {
        const double d = Coordinate(direction, axis);
        probe.origin[axis] = Coordinate(origin, axis);
        probe.still[axis] = d == 0.0;
        probe.inverse[axis] = probe.still[axis] ? 0.0 : 1.0 / d;
    }
    return probe;
}

// Whether the ray meets the box at a distance of 0 or more.
bool RayMeetsBox(const RayProbe& ray, const C3DBox& box)
{
    // Narrows the stretch of the ray lying between the box's planes, axis by axis. Starting at 0
    // rejects boxes behind the origin and accepts one around it. If x allows 1 to 2 and y allows 3
    // to 4, near becomes 3 and far 2, so the ray misses.
    double near = 0.0;
    double far = std::numeric_limits<double>::infinity();
    const double mins[3] = {box.minX, box.minY, box.minZ};
    const double maxs[3] = {box.maxX, box.maxY, box.maxZ};
    for (int axis = 0; axis < 3; ++axis) {
        const double o = ray.origin[axis];
        // Without movement along an axis there is no crossing to compute, and the stored
        // reciprocal of 0 would wrongly shrink the stretch to distance 0. The origin must simply
        // lie between the two planes.
        if (ray.still[axis]) {
            if (o < mins[axis] || o > maxs[axis])
                return false;
            continue;
        }
        double t1 = (mins[axis] - o) * ray.inverse[axis];
        double t2 = (maxs[axis] - o) * ray.inverse[axis];
        // A negative direction reaches the upper plane first.
        if (t1 > t2)
            std::swap(t1, t2);
        near = std::max(near, t1);
        far = std::min(far, t2);
        if (near > far)
            return false;
    }
    return true;
}

}  // namespace

void CTriangleBoxTree::Clear()
{
    m_nodes.clear();
    m_order.clear();
    m_boxes.clear();
    m_rayBoxes.clear();
    m_centres.clear();
}

void CTriangleBoxTree::Build(std::span<const C3DTriangle> triangles)
{
    std::vector<C3DBox> boxes(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i)
        triangles[i].GetExtents(boxes[i]);
    Build(std::move(boxes));
}

// An empty list leaves a cleared tree, whose searches find nothing. The order, grown boxes and
// centres must all be filled before BuildNode, which reads them.
void CTriangleBoxTree::Build(std::vector<C3DBox> boxes)
{
    Clear();
    const std::size_t n = boxes.size();
    if (n == 0)
        return;
    m_boxes = std::move(boxes);
    m_order.resize(n);
    m_rayBoxes.resize(n);
    m_centres.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const C3DBox& b = m_boxes[i];
        m_order[i] = static_cast<uint32_t>(i);
        // The box diagonal, as C3DTriangle::GetSize.
        const double size = std::sqrt(b.SizeX() * b.SizeX() + b.SizeY() * b.SizeY() + b.SizeZ() * b.SizeZ());
        // A triangle of size 10 has its box grown by 1e-7 + 1e-6 = 1.1e-6 on every side.
        m_rayBoxes[i] = Grown(b, kRayGrowth + kRayGrowthShare * size);
        m_centres[i] = b.GetCenter();
    }
    // Only a first guess: 100 triangles reserve 26 nodes, while halving them makes 16 leaves and
    // 31 nodes. The vector then grows during the build.
    m_nodes.reserve(2 * (n / kLeafSize + 1));
    BuildNode(0, static_cast<uint32_t>(n));
    m_centres.clear();
    m_centres.shrink_to_fit();
}

// Builds the node for count entries of m_order from first on and returns its index. It is appended
// before its children, which puts the root at 0, where Collect starts. The count must be at least
// 1.
uint32_t CTriangleBoxTree::BuildNode(uint32_t first, uint32_t count)
{
    const uint32_t index = static_cast<uint32_t>(m_nodes.size());
    m_nodes.emplace_back();
    // Node boxes hold the grown boxes, which hold the plain ones.
    C3DBox box = m_rayBoxes[m_order[first]];
    for (uint32_t i = first + 1; i < first + count; ++i) {
        const C3DBox& b = m_rayBoxes[m_order[i]];
        box.minX = std::min(box.minX, b.minX), box.maxX = std::max(box.maxX, b.maxX);
        box.minY = std::min(box.minY, b.minY), box.maxY = std::max(box.maxY, b.maxY);
        box.minZ = std::min(box.minZ, b.minZ), box.maxZ = std::max(box.maxZ, b.maxZ);
    }
    // The node is reached by index each time, because the recursive calls append to m_nodes and
    // may move it in memory.
    m_nodes[index].box = box;
    if (count <= kLeafSize) {
        m_nodes[index].first = first;
        m_nodes[index].count = count;
        return index;
    }
    // Split at the median of the box centres along the longest side.
    const int axis = box.SizeX() >= box.SizeY() && box.SizeX() >= box.SizeZ() ? 0 : box.SizeY() >= box.SizeZ() ? 1 : 2;
    // Halving by count, not by position, ends the recursion even when all centres coincide: 9
    // triangles always split into 4 and 5.
    const uint32_t half = count / 2;
    const auto split = [&](double C3DPoint::*along) {
        std::nth_element(m_order.begin() + first, m_order.begin() + first + half, m_order.begin() + first + count,
                         [this, along](uint32_t a, uint32_t b) { return m_centres[a].*along < m_centres[b].*along; });
    };
    split(axis == 0 ? &C3DPoint::x : axis == 1 ? &C3DPoint::y : &C3DPoint::z);
    const uint32_t left = BuildNode(first, half);
    const uint32_t right = BuildNode(first + half, count - half);
    // The count stays 0, which is how Collect tells an inner node from a leaf.
    m_nodes[index].first = left;
    m_nodes[index].right = right;
    return index;
}

template <class Test>
void CTriangleBoxTree::Collect(const Test& test, bool rayBoxes, std::vector<uint32_t>& out) const
{
    out.clear();
    if (m_nodes.empty())
        return;
    // Taking an inner node off and adding its two children leaves one entry more, so the stack
    // grows by at most one per level and stays far below this size.
    uint32_t stack[2 * kMaxDepth];
    std::size_t top = 0;
    stack[top++] = 0;
    // Overlap searches use the plain boxes here, so the growth meant for rays adds no triangle to
    // their answer.
    const std::vector<C3DBox>& boxes = rayBoxes ? m_rayBoxes : m_boxes;
    while (top > 0) {
        const Node& node = m_nodes[stack[--top]];
        if (!test(node.box))
            continue;
        if (node.count > 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i)
                if (test(boxes[m_order[i]]))
                    out.push_back(m_order[i]);
            continue;
        }
        stack[top++] = node.right;
        stack[top++] = node.first;
    }
    // Leaves hand over their triangles in tree order, so the promised rising order has to be
    // restored.
    std::sort(out.begin(), out.end());
}

void CTriangleBoxTree::FindOverlapping(const C3DBox& box, std::vector<uint32_t>& out) const
{
    Collect([&box](const C3DBox& b) { return b.Overlaps(box); }, false, out);
}

void CTriangleBoxTree::FindAlongRay(const C3DPoint& origin, const C3DPoint& direction, std::vector<uint32_t>& out) const
{
    const RayProbe ray = MakeProbe(origin, direction);
    Collect([&ray](const C3DBox& b) { return RayMeetsBox(ray, b); }, true, out);
}
