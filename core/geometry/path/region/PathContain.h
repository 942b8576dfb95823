// Where a point lies against chains and paths, signed area terms, and the
// rightmost point of a chain.
//
// Answers use the codes of PathRegion.h: PATH_INSIDE (0, in the material:
// inside a counter-clockwise chain, outside a clockwise one; left of an open
// chain), PATH_OUTSIDE (1; right of an open chain), PATH_ON_BOUNDARY (2) and
// PATH_UNDECIDED (3).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathPolyBlock.h"
#include "core/geometry/path/region/PathBoxIndex.h"
#include "core/geometry/path/region/PathRegion.h"

// One path in a counting pass of the ray casting, the ray being the line
// `ray` from the point 10 units along +x: Next after adding the path's
// crossings to *count (nothing for a path the ray cannot reach), OnPath when
// a hit lies within 10 x the base tolerance of the point, Retry when the ray
// meets an end of the path, touches it or runs along it.
enum class PathRayStep { Next, OnPath, Retry };

// Ray casting over a list of paths (PathObj): 0 inside (odd crossings), 1
// outside, 2 within 10 x the base tolerance of a path. A ray that meets a path
// end, touches a path or runs along one is cast again with the paths turned
// by 2.1 degrees about the point; 3 when a full turn of such steps never
// gives a clean count.
int32_t path_point_in_paths(const PathList* paths, const PathPoint& point);

// path_point_in_paths over a fixed list of paths asked about many points:
// the boundary band and the first counting pass read only the paths whose
// boxes reach the horizontal ray (through a box index), which is all the
// plain casting would count; a long polyline among them is read through
// rows of its segments by height (made on first use), so that only the
// segments that can meet the ray's carrier or hold the point in their band
// are read, in the order and under the merging rules of the whole walk. A
// ray that must be turned is cast again by the plain casting over the whole
// list. The answers are those of path_point_in_paths on the same list. The
// paths (their vertices too) and the tolerances must stay as they were when
// the locator was made.
class PathPolyRows;
struct PathPolyRowsNamed;
struct PathRowRecord;

class PathPointLocator {
public:
    explicit PathPointLocator(std::vector<const PathObj*> paths);
    // As above with the paths' boxes read already (boxes[i] the box of
    // paths[i], NaN for a path without a body), the first `plain_queries`
    // points read every box in turn instead of an index (see PathBoxIndex).
    PathPointLocator(std::vector<const PathObj*> paths, std::vector<PathBox> boxes, int32_t plain_queries);
    // Where a long polyline path's block holds the vertices of a block whose
    // runs a scan read (its vertex k that block's vertex k + shift), its
    // rows are made of those runs (the answers stay the same). One entry per
    // path (null runs: none); set before the first question.
    struct RowSource {
        const PathBlockRunEnds* runs = nullptr;
        int32_t shift = 0;
    };
    void set_row_sources(std::vector<RowSource> sources) { row_sources_ = std::move(sources); }
    int32_t locate(const PathPoint& point);
    // As locate, with `retry` deciding where the horizontal ray runs through
    // a vertex or along a path (locate alone turns the ray over every path).
    int32_t locate(const PathPoint& point, const std::function<int32_t(const PathPoint&)>& retry);
    // The boundary band of locate alone: whether the point lies within 10 x
    // the base tolerance of a path. `read` (optional) receives the number
    // of paths the index named.
    bool near_boundary(const PathPoint& point, std::size_t* read = nullptr);
    // Whether the point lies within that band of path i (of the paths given),
    // read off its rows where it has them.
    bool near_path(int32_t i, const PathPoint& point);

    ~PathPointLocator();
    PathPointLocator(const PathPointLocator&) = delete;
    PathPointLocator& operator=(const PathPointLocator&) = delete;

private:
    // The paths the horizontal ray from the point can reach into
    // candidates_ (a box grown by the index margin reaches every path whose
    // band holds the point), and whether the point lies in one's band.
    bool band_holds(const PathPoint& point);
    // The rows of path i when it is a long polyline (made on first use),
    // else null.
    PathPolyRows* rows_of(int32_t i);
    PathRayStep ray_step(int32_t i, const PathPoint& point, int32_t* count);

    std::vector<const PathObj*> paths_;
    PathBoxIndex index_;
    std::vector<int32_t> candidates_;
    PathObjPtr ray_;
    // Per path: 0 rows not asked for yet, 1 made, 2 none (the path is read
    // whole).
    std::vector<uint8_t> rows_state_;
    std::vector<std::shared_ptr<PathPolyRows>> rows_;
    // The rows made, one for each body that was not a copy of another.
    std::vector<std::shared_ptr<PathPolyRows>> made_rows_;
    std::vector<PathPolyRowsNamed> row_segments_;
    std::vector<PathRowRecord> row_records_;
    std::vector<RowSource> row_sources_;
};

// path_chain_point_inside for many points against one chain: the chain's
// orientation is read once (at the first test), and after a few tests of a
// long chain its paths are read through a point locator. The answers are those of
// path_chain_point_inside; the chain and the tolerances must stay as they
// were while the test is used.
class PathChainPointTest {
public:
    explicit PathChainPointTest(const PathChain* chain);
    // With the chain's orientation (path_chain_orientation) already known.
    PathChainPointTest(const PathChain* chain, int32_t orientation);
    int32_t inside(const PathPoint& point);

private:
    const PathChain* chain_;
    bool oriented_ = false;
    bool positive_ = false;
    int32_t tests_ = 0;  // plain tests made, up to kChainLocatorTests
    std::unique_ptr<PathPointLocator> locator_;
};

PathRayStep path_ray_cast_step(const PathObj* path, const PathObj* ray, const PathPoint& point, int32_t* count);
// The boundary band of the ray casting: the point lies within 10 x the base
// tolerance of the path.
bool path_point_near_path(const PathObj* path, const PathPoint& point);
// path_point_in_paths on the chain's edge paths, whatever its orientation (0
// geometrically inside).
int32_t path_chain_point_inside_geometric(const PathChain* chain, const PathPoint& point);

// path_chain_point_inside_geometric for each of the points, in one pass over
// the chain's paths (a point the first ray cannot decide is tested alone):
// for a few points against a long chain.
std::vector<int32_t> path_chain_points_inside_geometric(const PathChain* chain, const std::vector<PathPoint>& points);
// For each of the points, whether some point of the chain may lie within
// `reach` of it, in one pass over the chain's paths: 0 only where none does
// (within a margin of rounding); 1 wherever one does, and for some whose
// nearest lies a little farther (up to 2.5 times the reach).
std::vector<uint8_t> path_chain_points_near(const PathChain* chain, const std::vector<PathPoint>& points, double reach);
// A geometric answer in the material sense of a chain: inside and outside
// exchanged unless the chain runs counter-clockwise (`positive`).
int32_t path_material_answer(int32_t geometric, bool positive);
// path_point_in_paths on the chain's edge paths, in the material sense of the
// chain's orientation (0 and 1 exchanged unless it is counter-clockwise).
int32_t path_chain_point_inside(const PathChain* chain, const PathPoint& point);
// Crossing parity over every path of every chain (0 odd, 1 even), 2 on a
// path, 3 when no ray decides.
int32_t path_chains_point_inside(const PathList* chains, const PathPoint& point);
// Closed chain: path_chain_point_inside; open chain: the side rule (0 left,
// 1 right of the nearest point's direction, 2 on it, 3 no nearest point).
int32_t path_chain_point_side(const PathChain* chain, const PathPoint& point);
// First chain closed: path_chains_point_inside in the first chain's material
// sense; open: the side rule against the nearest chain of the list.
int32_t path_chains_point_side(const PathList* chains, const PathPoint& point);

// Crossings of one path with the ray from the point towards +x: the number of
// crossings (a tangent contact counts 2), -1 when the point lies on the path
// (on_boundary mode; ignored otherwise), -2 when the ray cannot decide.
int32_t path_path_ray_count(const PathObj* path, const PathPoint& point, bool on_boundary);
// The same along the direction (cos c, sin s).
int32_t path_path_ray_count_dir(const PathObj* path, const PathPoint& point, double c, double s, bool on_boundary);

// Greatest x reached by the chain's edges; the probe (optional) receives the
// edge and parameter of that point. 0 for a chain without edges (probe edge
// null). With `runs`, what a walk over the chain as it is now gathered of its
// runs (PathRunsRight), read where it is known instead of walking them again.
double path_chain_rightmost_point(const PathChain* chain, EdgeMark* probe, const PathRunsRight* runs = nullptr);
// One line edge's step of that search: its end farther right replaces the
// point (x, mark) found so far when it lies beyond it.
void path_line_edge_rightmost_step(PathEdge* edge, double* x, EdgeMark* mark);
