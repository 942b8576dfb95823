// The joint walk leaves the box of a line or arc rebuilt as the second of a
// joint for the next joint, which rebuilds it again; where that next joint
// leaves it as it is (the arc alone moves, the pair is declined), its box is
// made then. Every box must come out as the joints made one by one and a box
// pass make it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using path_test::kPi;
using path_test::PathFixture;
using region_test::chain_of;
using region_test::ChainPtr;
using region_test::Piece;
using region_test::same_bits;

class WalkArcBoxesTest : public PathFixture {};

// The expected result comes from a second chain joined one joint at a time and then boxed in a
// separate pass. The measured chain gets no such pass before its boxes are compared, so a box the
// walk left out of date shows up as a difference.
TEST_F(WalkArcBoxesTest, BoxesLeftByAJointComeOutAsTheJointsOneByOneMakeThem)
{
    // Every gap drawn below is 1e-7, a hundredth of this join distance, so the ends count as
    // meeting and are joined.
    const double jd = 1e-5;
    struct Case {
        const char* name;
        // A maker and not a ready list: joining rewrites the paths in place, so each of the two
        // chains needs newly made objects.
        std::function<std::vector<Piece>()> pieces;
    };
    const Case cases[] = {
        {"a line moved by its first joint, then a half circle leaving along it: the arc alone moves",
         [] {
             // The second line starts 1e-7 past the first one's end, so the first joint moves it.
             // It then runs along y = 0 into (2, 0), where the arc about (2, 1) leaves in the same
             // direction.
             return std::vector<Piece>{{path_line_new({-1, -1}, {0, 0}), 1},
                                       {path_line_new({1e-7, 0}, {2, 0}), 1},
                                       {path_arc_new({2, 1}, 1.0, -kPi / 2, kPi, 1), 1},
                                       {path_line_new({2, 2}, {0, 2}), 1}};
         }},
        {"an arc moved by its first joint, then a corner: the pair declined",
         [] {
             // The line ends 1e-7 above the arc's start at (2, 0), so the first joint moves the
             // arc. The corner piece at (3, 1), the arc's other end, then makes the next pair one
             // that is neither line nor arc.
             return std::vector<Piece>{{path_line_new({0, 0}, {2, 1e-7}), 1},
                                       {path_arc_new({2, 1}, 1.0, -kPi / 2, kPi / 2, 1), 1},
                                       {path_corner_new({3, 1}, {0, 1}, {0, 1}), 1},
                                       {path_line_new({3, 1}, {3, 3}), 1}};
         }},
        {"arcs after arcs, then a line",
         [] {
             // The arcs' fourth argument is a sweep, not an end angle: the third arc goes from
             // angle pi by -pi/2, from (1, 2) to (2, 3), clockwise.
             return std::vector<Piece>{{path_arc_new({0, 0}, 1.0, 0.0, kPi / 2, 1), 1},
                                       {path_arc_new({0, 2}, 1.0, -kPi / 2, kPi / 2, 1), 1},
                                       {path_arc_new({2, 2}, 1.0, kPi, -kPi / 2, 1), 1},
                                       {path_line_new({2, 3 + 1e-7}, {-1, 3}), 1}};
         }},
        {"lines and arcs round a closed outline, read backward",
         [] {
             // With direction -1 this line is read from (0, 1e-7) to (2, 0), so the outline's only
             // gap lies between its last end, (0, 0), and its first start.
             return std::vector<Piece>{{path_line_new({2, 0}, {0, 1e-7}), -1},
                                       {path_arc_new({2, 1}, 1.0, -kPi / 2, kPi / 2, 1), 1},
                                       {path_line_new({3, 3}, {3, 1}), -1},
                                       {path_arc_new({2, 3}, 1.0, 0.0, kPi, 1), 1},
                                       {path_line_new({1, 3}, {0, 0}), 1}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChainPtr measured = chain_of(c.pieces());
        const double gap = path_chain_measure_joints(measured.get(), jd);
        ChainPtr stepwise = chain_of(c.pieces());
        const double largest = region_test::stepwise_joints(stepwise->edges, jd);
        path_chain_update_box(stepwise.get());
        EXPECT_TRUE(same_bits(gap, largest)) << gap << " " << largest;
        // The loop below stops at the shorter list, so without this check surplus edges would go
        // unnoticed.
        ASSERT_EQ(measured->edges->count, stepwise->edges->count);
        int i = 0;
        for (PathNode *a = measured->edges->head, *b = stepwise->edges->head; a && b; a = a->next, b = b->next, ++i) {
            PathObj* pa = static_cast<PathEdge*>(a->data)->path;
            const PathObj* pb = static_cast<const PathEdge*>(b->data)->path;
            EXPECT_TRUE(same_bits(pa->box, pb->box)) << i;
            if (pa->kind == PATH_LINE) {
                EXPECT_TRUE(same_bits(*path_line_body_of(pa), *path_line_body_of(pb))) << i;
            } else if (pa->kind == PATH_ARC) {
                EXPECT_TRUE(same_bits(path_arc_body_of(pa)->seg, path_arc_body_of(pb)->seg)) << i;
            }
            // Rebuilding the box from the finished body must change nothing. This catches a stale
            // box even if both chains had the same one.
            const PathBox kept = pa->box;
            path_update_box(pa);
            EXPECT_TRUE(same_bits(kept, pa->box)) << i;
        }
        EXPECT_TRUE(same_bits(measured->box, stepwise->box));
    }
}

}  // namespace
