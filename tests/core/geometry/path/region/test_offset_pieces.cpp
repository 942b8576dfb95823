// The offset of the pieces of a chain offset: path_offset_chains makes each
// edge's offset in the edge's own records where it can, and must give, to
// the last bit, what offsetting every edge with path_offset_edge into fresh
// chains gives (then the gap repair), for every kind of edge and corner
// style, where an edge has no offset, and on the pieces of a drawn outline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/offset/PathOffset.h"
#include "core/geometry/path/region/PathChainOffset.h"
#include "core/geometry/path/region/PathChainRepair.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/RegionTestHelpers.h"

namespace {

using namespace region_test;
using path_test::PathFixture;

// The fraction of the distance up to which the offset bridges gaps.
constexpr double kGapFraction = 0.000174532925199433;

// The pieces offset edge by edge: every edge through path_offset_edge into a
// fresh chain per piece, the runs of a piece rebuilt by proximity once an
// edge has failed, then the gap repair. Consumes the pieces.
PathList* offset_edge_by_edge(PathList* pieces, double distance, const OffsetSpec* options)
{
    const double pt = path_tol_point();
    PathList* result = path_list_new();
    bool running = true;
    for (PathNode* n = pieces->head; n; n = n->next) {
        auto* piece = static_cast<PathChain*>(n->data);
        PathList* fresh = path_list_new();
        for (PathNode* en = path_list_first(piece->edges); en; en = en->next) {
            if (!path_offset_edge(static_cast<const PathEdge*>(en->data), distance, options, fresh)) {
                running = false;
                if (fresh->tail)
                    static_cast<PathEdge*>(fresh->tail->data)->convexity = PATH_CORNER_UNKNOWN;
            }
        }
        if (running) {
            PathChain* chain = path_chain_new(nullptr, fresh);
            chain->origin = piece->origin;
            path_list_append(result, chain);
        } else {
            while (fresh->count > 0) {
                PathList* run = path_list_new();
                path_edges_chain_by_proximity(fresh, pt, run);
                PathChain* chain = path_chain_new(nullptr, run);
                // The last run stands for the piece itself.
                chain->origin = fresh->count == 0 ? piece->origin : piece;
                path_chain_close(chain, 10.0 * pt);
                path_list_append(result, chain);
            }
            path_list_delete(fresh);
        }
        path_chain_free(piece);
    }
    path_list_delete(pieces);
    path_chains_gap_repair(result, distance * kGapFraction);
    return result;
}

// Both lists of offset chains alike to the last bit, but for the records'
// addresses (a source outside the input only has to be there).
void expect_same_offsets(const PathList* got, const PathList* want, const PathChain* input, const char* name)
{
    ASSERT_EQ(got->count, want->count) << name;
    for (PathNode *g = got->head, *w = want->head; g && w; g = g->next, w = w->next) {
        const auto* a = static_cast<const PathChain*>(g->data);
        const auto* b = static_cast<const PathChain*>(w->data);
        EXPECT_EQ(a->closed, b->closed) << name;
        EXPECT_TRUE(same_bits(a->box, b->box)) << name;
        // An extra run names the piece it came from, a record of its own set.
        EXPECT_EQ(a->origin == input->origin || a->origin == input, b->origin == input->origin || b->origin == input)
            << name;
        ASSERT_EQ(a->edges->count, b->edges->count) << name;
        for (PathNode *ge = a->edges->head, *we = b->edges->head; ge && we; ge = ge->next, we = we->next) {
            const auto* x = static_cast<const PathEdge*>(ge->data);
            const auto* y = static_cast<const PathEdge*>(we->data);
            EXPECT_EQ(x->chain, a) << name;
            EXPECT_EQ(x->direction, y->direction) << name;
            EXPECT_EQ(x->flags, y->flags) << name;
            EXPECT_EQ(x->convexity, y->convexity) << name;
            EXPECT_TRUE(x->source && y->source) << name;
            EXPECT_EQ(path_chain_edge_node(input, x->source) != nullptr,
                      path_chain_edge_node(input, y->source) != nullptr)
                << name;
            if (path_chain_edge_node(input, x->source)) {
                EXPECT_EQ(x->source, y->source) << name;
            }
            ASSERT_EQ(x->path->kind, y->path->kind) << name;
            EXPECT_EQ(x->path->tag, y->path->tag) << name;
            EXPECT_TRUE(same_bits(x->path->start.t, y->path->start.t) && same_bits(x->path->end.t, y->path->end.t))
                << name;
            EXPECT_TRUE(x->path->start.span == y->path->start.span && x->path->end.span == y->path->end.span) << name;
            EXPECT_TRUE(same_bits(x->path->box, y->path->box)) << name;
            if (x->path->kind == PATH_LINE) {
                EXPECT_TRUE(same_bits(*path_line_body_of(x->path), *path_line_body_of(y->path))) << name;
            }
            if (x->path->kind == PATH_ARC) {
                EXPECT_TRUE(same_bits(path_arc_body_of(x->path)->seg, path_arc_body_of(y->path)->seg)) << name;
                EXPECT_EQ(path_arc_body_of(x->path)->degenerate, path_arc_body_of(y->path)->degenerate) << name;
            }
        }
    }
}

enum class Kind { Line, Arc, Corner };

struct PieceEdge {
    Kind kind;
    PathPoint a, b;     // ends; for a corner its point and the direction it turns from
    double bulge;       // of an arc
    PathPoint to;       // the direction a corner turns to
    int32_t direction;  // of the edge
};

struct Case {
    const char* name;
    double distance;
    int32_t corner_mode;  // of the options; -1 for none
    std::vector<std::vector<PieceEdge>> pieces;
};

PieceEdge line(PathPoint a, PathPoint b, int32_t direction = 1)
{
    return PieceEdge{Kind::Line, a, b, 0.0, {}, direction};
}

PieceEdge arc(PathPoint a, PathPoint b, double bulge, int32_t direction = 1)
{
    return PieceEdge{Kind::Arc, a, b, bulge, {}, direction};
}

PieceEdge corner(PathPoint at, PathPoint from, PathPoint to)
{
    return PieceEdge{Kind::Corner, at, from, 0.0, to, 1};
}

class OffsetPiecesTest : public PathFixture {};

TEST_F(OffsetPiecesTest, PiecesOffsetAsEdgeByEdge)
{
    ChainPtr input = polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const Case cases[] = {
        {"lines both ways and a round corner",
         1.0,
         -1,
         {{line({0, 0}, {4, 0}), corner({4, 0}, {1, 0}, {0, 1}), line({4, 4}, {4, 0}, -1)}}},
        {"arcs both ways beside lines",
         0.5,
         0,
         {{line({0, 0}, {4, 0}), arc({4, 0}, {6, 2}, 0.4), arc({8, 4}, {6, 2}, -0.3, -1), line({8, 4}, {9, 4})}}},
        {"sharp corners: a quarter, a blunt one and more than half a turn",
         1.0,
         1,
         {{line({0, 0}, {4, 0}), corner({4, 0}, {1, 0}, {0, 1}), line({4, 0}, {4, 4}), corner({4, 4}, {0, 1}, {-1, 1}),
           line({4, 4}, {2, 6}), corner({2, 6}, {-1, 1}, {0.6, -1})}}},
        {"bevelled corners of several pieces",
         2.0,
         2,
         {{line({0, 0}, {4, 0}), corner({4, 0}, {1, 0}, {0, 1}), line({4, 0}, {4, 4})},
          {line({4, 4}, {0, 4}), corner({0, 4}, {-1, 0}, {0, -1}), line({0, 4}, {0, 1})}}},
        {"an arc that shrinks to its centre, then more pieces",
         1.0,
         0,
         {{line({0, 0}, {4, 0}), arc({4, 0}, {5, 0}, -1.0), line({5, 0}, {9, 0})},
          {line({9, 0}, {9, 4}), corner({9, 4}, {0, 1}, {-1, 0}), line({9, 4}, {5, 4})}}},
        {"a line of no length between corners",
         1.0,
         -1,
         {{line({0, 0}, {4, 0}), corner({4, 0}, {1, 0}, {0, 1}), line({4, 0}, {4, 0}), corner({4, 0}, {0, 1}, {-1, 1}),
           line({4, 0}, {2, 2})}}},
        {"a sharp corner that fails first in its piece",
         0.0,
         1,
         {{corner({0, 0}, {1, 0}, {0, 1}), line({0, 0}, {0, 4})}}},
        {"round corners at no distance", 0.0, 0, {{line({0, 0}, {4, 0}), corner({4, 0}, {1, 0}, {0, 1})}}},
    };
    auto make_pieces = [&](const Case& k) {
        PathList* pieces = path_list_new();
        int32_t i = 0;
        for (const auto& piece_edges : k.pieces) {
            PathChain* piece = path_chain_new(nullptr, nullptr);
            piece->origin = input.get();
            for (const PieceEdge& pe : piece_edges) {
                PathObj* path = pe.kind == Kind::Line  ? path_line_new(pe.a, pe.b)
                                : pe.kind == Kind::Arc ? path_arc_new_bulge(pe.a, pe.b, pe.bulge)
                                                       : path_corner_new(pe.a, pe.b, pe.to);
                path->tag = static_cast<uint32_t>(20 + i);
                PathEdge* e = path_edge_new(nullptr, path, pe.direction);
                // Every third edge names an input edge, the others none.
                e->source = i % 3 == 0 ? edge_at(input.get(), i % 4) : nullptr;
                e->flags = (i % 2) ? PATH_EDGE_SIDE_1 : PATH_EDGE_SIDE_2;
                e->convexity = (i % 3) ? PATH_CORNER_TANGENT : PATH_CORNER_CONVEX;
                path_chain_push_edge(piece, e, false);
                ++i;
            }
            path_chain_update_closed(piece);
            path_list_append(pieces, piece);
        }
        return pieces;
    };
    for (const Case& k : cases) {
        OffsetSpec spec{nullptr, k.corner_mode};
        const OffsetSpec* options = k.corner_mode < 0 ? nullptr : &spec;
        ChainList want{offset_edge_by_edge(make_pieces(k), k.distance, options)};
        ChainList got{path_offset_chains(make_pieces(k), k.distance, options, nullptr)};
        expect_same_offsets(got.list, want.list, input.get(), k.name);
    }
}

TEST_F(OffsetPiecesTest, PiecesOfADrawnOutline)
{
    // A comb of filleted and sharp teeth with a slot between every pair, as
    // drawn at user scale: its pieces from the copies, split at its concave
    // corners, in every corner style and on both sides.
    std::vector<Piece> parts;
    const int32_t teeth = 400;
    const double pitch = 3.0;
    PathPoint at{0.0, 0.0};
    auto to = [&](PathPoint p, double bulge = 0.0) {
        parts.push_back(Piece{bulge == 0.0 ? path_line_new(at, p) : path_arc_new_bulge(at, p, bulge), 1});
        at = p;
    };
    for (int32_t i = 0; i < teeth; ++i) {
        const double x = i * pitch;
        to({x + 0.5, 0.0});
        to({x + 0.5, 10.0});
        if (i % 2)
            to({x + 2.0, 10.0}, 0.7);
        else
            to({x + 2.0, 10.0});
        to({x + 2.0, 0.0});
        to({x + pitch, 0.0});
    }
    to({teeth * pitch, -5.0});
    to({0.0, -5.0});
    to({0.0, 0.0});
    ChainPtr outline = chain_of(parts);
    ASSERT_TRUE(outline->closed);
    for (const double distance : {0.2, 1.0})
        for (const int32_t mode : {0, 1, 2}) {
            OffsetSpec spec{nullptr, mode};
            auto pieces_of = [&]() {
                PathList* copy_overrides = path_list_new();
                PathList* piece_overrides = path_list_new();
                PathList* copies = path_offset_copy_edges(outline.get(), distance, nullptr, copy_overrides);
                PathList* pieces =
                    path_offset_split_at_corners(outline.get(), copies, distance, copy_overrides, piece_overrides);
                path_list_delete(copy_overrides);
                path_list_delete(piece_overrides);
                return pieces;
            };
            PathList* pieces = pieces_of();
            ASSERT_GT(pieces->count, teeth);
            // The pieces are whole chains: their boxes and closed flags as
            // the chain records make them.
            for (PathNode* n = pieces->head; n; n = n->next) {
                auto* piece = static_cast<PathChain*>(n->data);
                const PathBox box = piece->box;
                const uint8_t closed = piece->closed;
                path_chain_update_box(piece);
                EXPECT_TRUE(same_bits(box, piece->box));
                path_chain_update_closed(piece);
                EXPECT_EQ(closed, piece->closed);
                for (PathNode* en = piece->edges->head; en; en = en->next)
                    EXPECT_EQ(static_cast<PathEdge*>(en->data)->chain, piece);
            }
            ChainList want{offset_edge_by_edge(pieces, distance, &spec)};
            ChainList got{path_offset_chains(pieces_of(), distance, &spec, nullptr)};
            expect_same_offsets(got.list, want.list, outline.get(), "comb");
        }
}

TEST_F(OffsetPiecesTest, CornerPolygonsAsFromTheirRoundArcs)
{
    // A sharp or bevelled corner is made from the points of its round join
    // arc, read without making the arc: the lines must be those of the arc
    // path_offset makes, to the bit, and none where it makes none.
    struct Corner {
        PathPoint at, from, to;
    };
    const Corner corners[] = {
        {{4, 0}, {1, 0}, {0, 1}},                                         // a quarter turn
        {{-3, 2}, {1, 1}, {-1, 3}},                                       // blunt, at an odd place
        {{1e3, -7}, {1, 0}, {-1, 0.05}},                                  // almost back on itself
        {{0, 0}, {0, 1}, {1, 0}},                                         // turning the other way
        {{2, 2}, {0, 0}, {0, 0}},                                         // no directions: a degenerate arc
        {{std::numeric_limits<double>::quiet_NaN(), 0}, {1, 0}, {0, 1}},  // no number
    };
    for (const Corner& c : corners)
        for (const double d : {1.0, -0.5, 0.0, 250.0, std::numeric_limits<double>::infinity()})
            for (const int32_t mode : {1, 2, 7}) {
                PathObjPtr corner(path_corner_new(c.at, c.from, c.to));
                corner->tag = 77;
                PathObjPtr arc(path_offset_one(corner.get(), d));
                std::vector<PathObj*> want;
                PathPoint pts[4];
                const int32_t k = arc ? path_arc_corner_points(arc.get(), mode == 1 ? 3 : 4, pts) : 0;
                for (int32_t i = 0; i + 1 < k; ++i) {
                    want.push_back(path_line_new(pts[i], pts[i + 1]));
                    path_copy_tag(arc.get(), want.back());
                }
                OffsetSpec spec{nullptr, mode};
                PathList got{nullptr, nullptr, 0};
                const int32_t n = path_offset_edge_path(corner.get(), d, &spec, &got);
                EXPECT_EQ(n, arc ? 1 : 0) << d << " " << mode;
                ASSERT_EQ(got.count, static_cast<int32_t>(want.size())) << d << " " << mode;
                int32_t i = 0;
                for (PathNode* g = got.head; g; g = g->next, ++i) {
                    const auto* x = static_cast<const PathObj*>(g->data);
                    const PathObj* y = want[static_cast<std::size_t>(i)];
                    ASSERT_EQ(x->kind, PATH_LINE);
                    EXPECT_TRUE(same_bits(*path_line_body_of(x), *path_line_body_of(y))) << d << " " << mode;
                    EXPECT_TRUE(same_bits(x->box, y->box)) << d << " " << mode;
                    EXPECT_TRUE(same_bits(x->start.t, y->start.t) && same_bits(x->end.t, y->end.t));
                    EXPECT_EQ(x->tag, y->tag);
                }
                for (PathNode* g = got.head; g; g = g->next)
                    path_free(static_cast<PathObj*>(g->data));
                path_list_clear(&got);
                for (PathObj* w : want)
                    path_free(w);
            }
}

}  // namespace
