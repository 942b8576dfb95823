// The walk's joint of two lines takes lines over [0, 1] with their ranges
// known; any other range goes the general way. Both must make the joint
// path_line_pair_joint_gap makes, bit for bit, whatever the choice (crossing,
// nearly in line, doubling back), the directions and the ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathJoint.h"
#include "tests/core/geometry/path/PathTestHelpers.h"

namespace {

using path_test::PathFixture;

struct Pair {
    const char* name;
    PathPoint a0, a1;  // the first edge, in its direction
    PathPoint b0, b1;  // the second
};

struct Range {
    const char* name;
    double start;
    double end;
};

// The line of an edge from p to q read in `direction`, over the range: the
// range's points are p and q (a range from 0 or -0 to 1 has them as its body).
PathObj* edge_line(const PathPoint& p, const PathPoint& q, int32_t direction, const Range& r)
{
    const PathPoint from = direction == 1 ? p : q;
    const PathPoint to = direction == 1 ? q : p;
    PathObj* line = nullptr;
    if (r.start == 0.0 && r.end == 1.0) {
        line = path_line_new(from, to);
    } else {
        const double w = r.end - r.start;
        const PathPoint d{(to.x - from.x) / w, (to.y - from.y) / w};
        line = path_line_new(PathPoint{from.x - r.start * d.x, from.y - r.start * d.y},
                             PathPoint{from.x + (1.0 - r.start) * d.x, from.y + (1.0 - r.start) * d.y});
    }
    line->start = PathParam{r.start, 1};
    line->end = PathParam{r.end, 2};
    path_update_box(line);
    return line;
}

std::vector<uint64_t> bits(const PathObj* line, bool box)
{
    const PathLineBody& b = *path_line_body_of(line);
    std::vector<double> v{b.p0.x, b.p0.y, b.p1.x, b.p1.y};
    if (box)
        v.insert(v.end(), {line->box.xmin, line->box.ymin, line->box.xmax, line->box.ymax});
    std::vector<uint64_t> out(v.size());
    std::memcpy(out.data(), v.data(), sizeof(double) * v.size());
    return out;
}

class UnitLineJointsTest : public PathFixture {};

TEST_F(UnitLineJointsTest, WalkJointOfLinesMakesTheGeneralJointWhateverTheRanges)
{
    const Pair pairs[] = {
        {"crossing past a gap", {0.0, -1e-9}, {1.0, 0.0}, {1.0 + 3e-7, 0.0}, {1.0 + 3e-7, 2.0}},
        {"corner at the origin", {-1.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {0.0, -1.0}},
        {"corner on signed zeros", {-1.0, -1.0}, {-1.0, -0.0}, {-1.0, -0.0}, {-0.0, -0.0}},
        {"nearly in line", {0.0, 0.0}, {1.0, 1e-7}, {1.0, 1e-7}, {2.0, 0.0}},
        {"nearly in line across zero", {-1.0, 2e-7}, {0.0, 0.0}, {0.0, 0.0}, {1.0, -1e-7}},
        {"doubling back", {0.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}, {0.0, 1e-12}},
    };
    const Range ranges[] = {{"[0, 1]", 0.0, 1.0}, {"[-0, 1]", -0.0, 1.0}, {"[0.25, 0.75]", 0.25, 0.75}};
    for (const Pair& p : pairs) {
        for (const int32_t d1 : {1, -1}) {
            for (const int32_t d2 : {1, -1}) {
                for (const Range& r1 : ranges) {
                    for (const Range& r2 : ranges) {
                        SCOPED_TRACE(std::string(p.name) + ", directions " + std::to_string(d1) + " " +
                                     std::to_string(d2) + ", ranges " + r1.name + " " + r2.name);
                        PathObj* a = edge_line(p.a0, p.a1, d1, r1);
                        PathObj* b = edge_line(p.b0, p.b1, d2, r2);
                        PathObj* ref_a = edge_line(p.a0, p.a1, d1, r1);
                        PathObj* ref_b = edge_line(p.b0, p.b1, d2, r2);
                        const PathLineJoint j = path_line_pair_join_in_walk(a, d1, b, d2, -1.0);
                        const double ref_gap = path_line_pair_joint_gap(ref_a, d1, ref_b, d2);
                        EXPECT_EQ(std::memcmp(&j.gap, &ref_gap, sizeof ref_gap), 0) << j.gap << " against " << ref_gap;
                        EXPECT_TRUE(j.second_moved);
                        // The first line with its box; the second's box is the
                        // walk's to bring up to date.
                        EXPECT_EQ(bits(a, true), bits(ref_a, true));
                        EXPECT_EQ(bits(b, false), bits(ref_b, false));
                        for (PathObj* line : {a, b, ref_a, ref_b})
                            path_free(line);
                    }
                }
            }
        }
    }
}

}  // namespace
