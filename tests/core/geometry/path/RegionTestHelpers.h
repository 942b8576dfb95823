// Builders and owners for the tests of the edge, chain and region records.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathChainMeasure.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace region_test {

using path_test::kPi;

struct ChainDeleter {
    void operator()(PathChain* c) const { path_chain_free(c); }
};
using ChainPtr = std::unique_ptr<PathChain, ChainDeleter>;

struct RegionDeleter {
    void operator()(PathRegion* r) const { path_region_free(r); }
};
using RegionPtr = std::unique_ptr<PathRegion, RegionDeleter>;

struct EdgeDeleter {
    void operator()(PathEdge* e) const { path_edge_free(e); }
};
using EdgePtr = std::unique_ptr<PathEdge, EdgeDeleter>;

// One piece of a hand-made chain: a path (taken over) and its direction.
struct Piece {
    PathObj* path;
    int32_t direction;
};

inline ChainPtr chain_of(const std::vector<Piece>& pieces)
{
    PathList* edges = path_list_new();
    for (const Piece& p : pieces)
        path_list_append(edges, path_edge_new(nullptr, p.path, p.direction));
    return ChainPtr(path_chain_new(nullptr, edges));
}

// Line edges through the points; closed back to the first point when asked.
inline ChainPtr polygon(const std::vector<PathPoint>& pts, bool close = true)
{
    std::vector<Piece> pieces;
    const std::size_t n = pts.size();
    const std::size_t m = close ? n : n - 1;
    for (std::size_t i = 0; i < m; ++i)
        pieces.push_back(Piece{path_line_new(pts[i], pts[(i + 1) % n]), 1});
    return chain_of(pieces);
}

// Owner of a result list that frees its items with it; null stands for none.
template <typename T, void (*Free)(T*)>
struct OwnedList {
    PathList* list = nullptr;
    OwnedList() = default;
    explicit OwnedList(PathList* l) : list(l) {}
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ~OwnedList() { path_list_free(list, Free); }
    int32_t count() const { return list ? list->count : 0; }
    T* at(int i) const
    {
        PathNode* n = path_list_first(list);
        for (int k = 0; k < i && n; ++k)
            n = n->next;
        return static_cast<T*>(path_node_data(n));
    }
    void add(T* item) const { path_list_append(list, item); }
};

using ChainList = OwnedList<PathChain, path_chain_free>;

// Regions, with the signed area of all their chains together.
struct RegionList : OwnedList<PathRegion, path_region_free> {
    using OwnedList::OwnedList;
    double area() const
    {
        double a = 0.0;
        for (PathNode* n = path_list_first(list); n; n = n->next)
            a += path_chains_total_area(static_cast<PathRegion*>(n->data)->chains);
        return a;
    }
};

inline PathChain* chain_at(const PathRegion* r, int i)
{
    PathNode* n = path_list_first(r->chains);
    for (int k = 0; k < i && n; ++k)
        n = n->next;
    return static_cast<PathChain*>(path_node_data(n));
}

inline PathChain* first_chain(const PathRegion* r)
{
    return chain_at(r, 0);
}

inline PathChain* first_chain(const RegionPtr& r)
{
    return chain_at(r.get(), 0);
}

// A region bounded by one polygon.
inline RegionPtr region_of(const std::vector<PathPoint>& pts)
{
    return RegionPtr(path_region_of_chain(polygon(pts).release()));
}

// Axis-aligned square, counter-clockwise from its lower-left corner.
inline std::vector<PathPoint> square_pts(double x, double y, double side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

inline std::vector<PathPoint> square_pts(double side)
{
    return square_pts(0.0, 0.0, side);
}

// The same polygon with every line body stored backward and its edge reversed:
// geometrically the same chain, read through direction -1.
inline ChainPtr polygon_reversed_bodies(const std::vector<PathPoint>& pts)
{
    std::vector<Piece> pieces;
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i)
        pieces.push_back(Piece{path_line_new(pts[(i + 1) % n], pts[i]), -1});
    return chain_of(pieces);
}

inline std::vector<PathPoint> unit_square()
{
    return {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
}

inline std::vector<PathPoint> reversed(std::vector<PathPoint> pts)
{
    std::vector<PathPoint> out(pts.rbegin(), pts.rend());
    return out;
}

// Circle of radius r about c as two half-arc edges, counter-clockwise for ccw.
inline ChainPtr circle_chain(const PathPoint& c, double r, bool ccw = true)
{
    const PathPoint a{c.x + r, c.y};
    const PathPoint b{c.x - r, c.y};
    const double bulge = ccw ? 1.0 : -1.0;
    return chain_of({Piece{path_arc_new_bulge(a, b, bulge), 1}, Piece{path_arc_new_bulge(b, a, bulge), 1}});
}

// Moves every edge path of the chain and refreshes its box.
inline void translate_chain(PathChain* chain, const PathPoint& v)
{
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next)
        path_translate(static_cast<PathEdge*>(n->data)->path, v);
    path_chain_update_box(chain);
}

inline void rotate_chain(PathChain* chain, const PathPoint& centre, double angle)
{
    for (PathNode* n = path_list_first(chain->edges); n; n = n->next)
        path_rotate(static_cast<PathEdge*>(n->data)->path, centre, angle);
    path_chain_update_box(chain);
}

inline PathEdge* edge_at(const PathChain* chain, int index)
{
    PathNode* n = path_list_first(chain->edges);
    for (int i = 0; i < index && n; ++i)
        n = n->next;
    return static_cast<PathEdge*>(path_node_data(n));
}

// One segment of a chain as the segment readers show it: its kind, the
// direction it is read in, and its ends in that direction.
struct SegmentRead {
    int32_t kind;
    int32_t direction;
    PathPoint start;
    PathPoint end;
};

inline int32_t segment_count(const PathChain* chain)
{
    int32_t n = 0;
    for (PathNode* node = path_list_first(chain->edges); node; node = node->next)
        n += path_edge_segment_count(static_cast<const PathEdge*>(node->data));
    return n;
}

// The segments of every edge of the chain, in chain order.
inline std::vector<SegmentRead> chain_segments(const PathChain* chain)
{
    std::vector<SegmentRead> out;
    for (PathNode* node = path_list_first(chain->edges); node; node = node->next)
        path_edge_for_each_segment(static_cast<const PathEdge*>(node->data),
                                   [&out](const PathObj& segment, int32_t direction) {
                                       PathPoint a{}, b{};
                                       EXPECT_TRUE(path_start_point(&segment, &a));
                                       EXPECT_TRUE(path_end_point(&segment, &b));
                                       if (direction < 0)
                                           std::swap(a, b);
                                       out.push_back(SegmentRead{segment.kind, direction, a, b});
                                   });
    return out;
}

inline PathPoint start_of(const PathEdge* e)
{
    PathPoint p{};
    EXPECT_TRUE(path_edge_start_point(e, &p));
    return p;
}

inline PathPoint end_of(const PathEdge* e)
{
    PathPoint p{};
    EXPECT_TRUE(path_edge_end_point(e, &p));
    return p;
}

inline PathPoint rotate_point(const PathPoint& p, const PathPoint& c, double angle)
{
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    return PathPoint{c.x + cs * (p.x - c.x) - sn * (p.y - c.y), c.y + sn * (p.x - c.x) + cs * (p.y - c.y)};
}

// Both coordinates within tol; streams further context like EXPECT_NEAR.
inline ::testing::AssertionResult point_near_fmt(const char* ea, const char* eb, const char*, const PathPoint& a,
                                                 const PathPoint& b, double tol)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ea << " = (" << a.x << ", " << a.y << ") and " << eb << " = (" << b.x
                                         << ", " << b.y << ") differ by more than " << tol;
}

#define EXPECT_POINT_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(region_test::point_near_fmt, a, b, tol)

// Whether two values are the same to the bit (-0 is not 0, a NaN is itself).
template <typename T>
bool same_bits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The polyline edges (runs) of a chain.
inline int32_t polyline_edges(const PathChain* chain)
{
    int32_t n = 0;
    for (PathNode* e = path_list_first(chain->edges); e; e = e->next)
        n += static_cast<const PathEdge*>(e->data)->path->kind == PATH_POLYLINE ? 1 : 0;
    return n;
}

// What measuring the joints of a list makes, step by step: the merge pass,
// then each joint in order, then the closing joint when its gap is within
// the join distance. Answers the largest gap.
inline double stepwise_joints(PathList* edges, double jd)
{
    path_edge_list_merge(edges, jd);
    double largest = 0.0;
    for (PathNode* n = edges->head; n && n->next; n = n->next)
        largest = std::max(largest,
                           path_edge_joint_gap(static_cast<PathEdge*>(n->data), static_cast<PathEdge*>(n->next->data)));
    if (edges->count > 1) {
        auto* last = static_cast<PathEdge*>(edges->tail->data);
        auto* first = static_cast<PathEdge*>(edges->head->data);
        PathPoint e{};
        PathPoint s{};
        if (path_edge_end_point(last, &e) && path_edge_start_point(first, &s) &&
            !(std::hypot(e.x - s.x, e.y - s.y) > jd))
            largest = std::max(largest, path_edge_joint_gap(last, first));
    }
    return largest;
}

}  // namespace region_test
