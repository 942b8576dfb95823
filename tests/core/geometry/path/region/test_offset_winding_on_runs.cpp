// The winding count of a raw offset whose pieces hold runs (their stretches
// of straight lines packed into polyline edges) must answer every part
// exactly as on the same pieces exploded into line records: the same side
// and winding, swept for many parts at once and cast one by one. A part on
// a run names the run edge and the position its segment takes in the piece
// exploded; the parts lie at the middles of segments, a little way along
// them, at their starts (where the segment before, on the same run, ends)
// and at and beside the crossings of the pieces, where another piece (or
// the same piece further on) runs along the part and the order of pieces
// and positions decides which side it lies on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/region/PathOffsetWinding.h"
#include "core/geometry/path/region/PathRegion.h"
#include "tests/core/geometry/path/PathTestHelpers.h"
#include "tests/core/geometry/path/RegionShapes.h"
#include "tests/core/geometry/path/region/PieceRuns.h"

namespace {

using region_geos::kPi;
using Answer = PathOffsetWinding::Answer;
using Query = PathOffsetWinding::Query;
using Side = PathOffsetWinding::Side;

using piece_runs::PiecesPtr;

PathPoint start_point(const PathEdge* e)
{
    PathPoint p{};
    path_edge_start_point(e, &p);
    return p;
}

PathPoint end_point(const PathEdge* e)
{
    PathPoint p{};
    path_edge_end_point(e, &p);
    return p;
}

// The edge of each piece that carries each exploded position: a run carries
// as many as its segments, any other edge one.
std::vector<std::vector<const PathEdge*>> carriers(const PathList* pieces)
{
    std::vector<std::vector<const PathEdge*>> out;
    for (PathNode* n = path_list_first(pieces); n; n = n->next) {
        std::vector<const PathEdge*>& piece = out.emplace_back();
        for (PathNode* en = path_list_first(static_cast<const PathChain*>(n->data)->edges); en; en = en->next) {
            const auto* e = static_cast<const PathEdge*>(en->data);
            const int32_t count = e->path->kind == PATH_POLYLINE ? path_edge_segment_count(e) : 1;
            for (int32_t k = 0; k < count; ++k)
                piece.push_back(e);
        }
    }
    return out;
}

// The lines of the pieces stored forward: a line read backward (direction
// -1, as the offset into a reversed input reads its lines) gets its body
// reversed and direction 1, which reads the same ends, so that its
// stretches pack into runs.
void store_lines_forward(PathList* pieces)
{
    for (PathNode* n = path_list_first(pieces); n; n = n->next) {
        for (PathNode* en = path_list_first(static_cast<PathChain*>(n->data)->edges); en; en = en->next) {
            auto* e = static_cast<PathEdge*>(en->data);
            PathObj* p = e->path;
            if (p->kind != PATH_LINE || e->direction != -1 || p->start.t != 0.0 || p->end.t != 1.0)
                continue;
            PathLineBody& body = *path_line_body_of(p);
            std::swap(body.p0, body.p1);
            e->direction = 1;
        }
    }
}

// Parts on the line records of the pieces: at the middle of every line, a
// little way along it from each end, at its start, and at and just beside
// every crossing the hits on it mark, each with the line's unit tangent.
std::vector<Query> parts_of(const PathList* pieces)
{
    std::vector<Query> out;
    int32_t ci = 0;
    for (PathNode* n = path_list_first(pieces); n; n = n->next, ++ci) {
        const auto* piece = static_cast<const PathChain*>(n->data);
        std::vector<const PathEdge*> edges;
        for (PathNode* en = path_list_first(piece->edges); en; en = en->next)
            edges.push_back(static_cast<const PathEdge*>(en->data));
        auto add = [&](int32_t pos, double f) {
            const PathEdge* e = edges[static_cast<std::size_t>(pos)];
            const PathPoint a = start_point(e);
            const PathPoint b = end_point(e);
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (!(len > 0.0))
                return;
            const PathPoint t{(b.x - a.x) / len, (b.y - a.y) / len};
            out.push_back(Query{e, ci, pos, PathPoint{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)}, t});
        };
        for (int32_t pos = 0; pos < static_cast<int32_t>(edges.size()); ++pos) {
            if (edges[static_cast<std::size_t>(pos)]->path->kind != PATH_LINE)
                continue;
            for (double f : {0.5, 1e-3, 1.0 - 1e-3, 0.0})
                add(pos, f);
        }
        for (PathNode* h = path_list_first(piece->hits); h; h = h->next) {
            const auto* hit = static_cast<const EdgeHit*>(h->data);
            if (!hit->edge || hit->edge->path->kind != PATH_LINE)
                continue;
            int32_t pos = 0;
            while (pos < static_cast<int32_t>(edges.size()) && edges[static_cast<std::size_t>(pos)] != hit->edge)
                ++pos;
            if (pos == static_cast<int32_t>(edges.size()))
                continue;
            // The crossing itself, and the points just before and after it.
            const PathPoint a = start_point(hit->edge);
            const PathPoint b = end_point(hit->edge);
            const double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
            if (!(len2 > 0.0))
                continue;
            add(pos, 0.0);
            out.back().point = hit->point;
            const double f = ((hit->point.x - a.x) * (b.x - a.x) + (hit->point.y - a.y) * (b.y - a.y)) / len2;
            for (double g : {f - 1e-6, f + 1e-6, f - 1e-3, f + 1e-3}) {
                if (g >= 0.0 && g <= 1.0)
                    add(pos, g);
            }
        }
    }
    return out;
}

// The same parts on the packed copy: the record at exploded position k of
// piece c becomes the edge of the packed piece c carrying it, at the same
// position.
std::vector<Query> mapped(const std::vector<Query>& parts, const PathList* packed, int32_t* on_runs)
{
    const std::vector<std::vector<const PathEdge*>> at = carriers(packed);
    std::vector<Query> out = parts;
    *on_runs = 0;
    for (Query& q : out) {
        q.own = at[static_cast<std::size_t>(q.chain)][static_cast<std::size_t>(q.position)];
        *on_runs += q.own->path->kind == PATH_POLYLINE ? 1 : 0;
    }
    return out;
}

// The answers the count gives the parts, swept all at once and cast one by
// one (as right_winding answers them).
struct Counts {
    std::vector<Answer> swept;
    std::vector<Answer> cast;
};

Counts count(const PathList* pieces, double distance, const std::vector<Query>& parts)
{
    Counts c;
    PathOffsetWinding raw;
    if (!raw.build(pieces, distance))
        return c;
    c.swept = raw.right_windings(parts);
    for (const Query& q : parts) {
        int32_t w = 0;
        const Side side = raw.right_winding(q.own, q.chain, q.position, q.point, q.tangent, &w);
        c.cast.push_back(Answer{side, side == Side::Counted ? w : 0});
    }
    return c;
}

void expect_same_answers(const std::vector<Answer>& got, const std::vector<Answer>& want,
                         const std::vector<Query>& parts, const std::string& name)
{
    ASSERT_EQ(got.size(), want.size()) << name;
    int32_t wrong = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const bool same =
            got[i].side == want[i].side && (got[i].side != Side::Counted || got[i].winding == want[i].winding);
        if (same)
            continue;
        if (++wrong <= 5) {
            ADD_FAILURE() << name << ": part " << i << " (piece " << parts[i].chain << ", position "
                          << parts[i].position << ", at " << parts[i].point.x << ", " << parts[i].point.y
                          << ") answers side " << static_cast<int>(got[i].side) << " winding " << got[i].winding
                          << ", exploded " << static_cast<int>(want[i].side) << " winding " << want[i].winding;
        }
    }
    EXPECT_EQ(wrong, 0) << name;
}

// A closed ring of radius r about the origin through n points, its radius
// waving by `wave` `waves` times round.
std::vector<PathPoint> wavy_ring(int n, double r, double wave, int waves)
{
    std::vector<PathPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        const double rho = r + wave * std::sin(waves * a);
        pts.push_back(PathPoint{rho * std::cos(a), rho * std::sin(a)});
    }
    return pts;
}

// A slot of half width r: two half circles of `n` chords, their centres
// `length` apart on the x axis, joined by straight sides each cut into
// `side` collinear lines, counter-clockwise.
std::vector<PathPoint> slot(double length, double r, int n, int side)
{
    std::vector<PathPoint> pts;
    for (int end = 0; end < 2; ++end) {
        const double cx = end == 0 ? 0.5 * length : -0.5 * length;
        for (int i = 0; i <= n; ++i) {
            const double a = -0.5 * kPi + end * kPi + kPi * i / n;
            pts.push_back(PathPoint{cx + r * std::cos(a), r * std::sin(a)});
        }
        // The side from this end's last point to the other end's first.
        const double y = end == 0 ? r : -r;
        for (int k = 1; k < side; ++k) {
            const double f = static_cast<double>(k) / side;
            pts.push_back(PathPoint{(end == 0 ? 0.5 : -0.5) * length * (1.0 - 2.0 * f), y});
        }
    }
    return pts;
}

struct Case {
    std::string name;
    std::vector<PathPoint> points;
    double distance;
    bool shrunk;         // the input reversed: the offset goes into it
    bool some_opposite;  // pieces run back along each other
    bool runs = true;    // the packer makes runs whatever their longest
};

class OffsetWindingOnRunsTest : public path_test::PathFixture {};

TEST_F(OffsetWindingOnRunsTest, PartsOnRunsCountAsOnTheRecordsTheyExplodeInto)
{
    std::vector<Case> cases;
    // A few hundred vertices: the outlines sampled coarsely, each side cut
    // into collinear lines, so that their offsets have straight stretches.
    cases.push_back(Case{
        "lobed 400", piece_runs::subdivided(region_geos::lobed_ring(50, false, PathPoint{0, 0}, 0.0).outer.points, 8),
        1.0, false, false});
    cases.push_back(Case{"wavy 600", piece_runs::subdivided(wavy_ring(60, 40.0, 1.5, 12), 10), 1.0, false, false});
    cases.push_back(Case{"lobed 20000", region_geos::lobed_ring(20000, false, PathPoint{0, 0}, 0.0).outer.points, 1.0,
                         false, false});
    cases.push_back(Case{"wavy 20000", wavy_ring(20000, 40.0, 1.5, 60), 1.0, false, false});
    cases.push_back(Case{"toothed 8000", region_geos::toothed(PathPoint{0, 0}, 60, 3, 5, 1.5, 40, 8000, true).points,
                         1.0, false, false});
    cases.push_back(Case{"comb cut", piece_runs::subdivided(region_geos::comb_outline(12, 1.0, 6.0, 2.0).points, 8),
                         0.3, false, false});
    // Each outline grown, and shrunk: the input reversed first.
    const std::size_t outlines = cases.size();
    for (std::size_t i = 0; i < outlines; ++i) {
        Case shrunk = cases[i];
        cases[i].name += " grown";
        shrunk.name += " shrunk";
        shrunk.shrunk = true;
        cases.push_back(shrunk);
    }
    // The outlines the stages on runs share (lobed rings grown, shrunk and
    // grown past their valleys' radius, toothed outlines, a comb, a cross of
    // sides cut into many pieces). Some have a join arc at nearly every
    // corner, or sides of one line each, and few runs or none.
    for (const piece_runs::Case& o : piece_runs::outlines())
        cases.push_back(Case{o.name, o.points, o.distance, o.reversed, false, false});
    // Shrunk by its half width, the offsets of the slot's two sides lie on
    // one another, running opposite ways.
    cases.push_back(Case{"thin slot shrunk", slot(10.0, 0.5, 40, 60), 0.5, true, true});
    cases.push_back(Case{"slot shrunk", slot(10.0, 0.5, 40, 60), 0.3, true, false});
    // A hexagon shrunk to almost nothing: its sides' offsets all pass within
    // a sliver of its centre.
    std::vector<PathPoint> hexagon;
    for (int i = 0; i < 6; ++i)
        hexagon.push_back(PathPoint{5.0 * std::cos(i * kPi / 3.0), 5.0 * std::sin(i * kPi / 3.0)});
    cases.push_back(Case{"hexagon shrunk to almost nothing", piece_runs::subdivided(hexagon, 40),
                         5.0 * std::cos(kPi / 6.0) - 1e-9, true, false});
    int32_t runs_seen = 0;
    int32_t parts_on_runs = 0;
    for (const Case& c : cases) {
        region_test::ChainPtr input = piece_runs::run_ring(c.points);
        if (c.shrunk)
            path_chain_reverse(input.get());
        // The crossings of the pieces, found as the winding count's caller
        // finds them, give parts where pieces run along each other.
        PiecesPtr records(piece_runs::raw_pieces(input.get(), c.distance));
        ASSERT_TRUE(records) << c.name;
        ASSERT_TRUE(piece_runs::resolve_hits(input.get(), c.distance, records.get())) << c.name;
        store_lines_forward(records.get());
        const std::vector<Query> parts = parts_of(records.get());
        const Counts want = count(records.get(), c.distance, parts);
        ASSERT_EQ(want.swept.size(), parts.size()) << c.name;
        int32_t opposite = 0;
        for (const Answer& a : want.swept)
            opposite += a.side == Side::Opposite ? 1 : 0;
        if (c.some_opposite) {
            EXPECT_GT(opposite, 0) << c.name;
        }
        for (const int32_t longest : {0, 2, 3, 7}) {
            const std::string name = c.name + ", longest " + std::to_string(longest);
            PiecesPtr packed(piece_runs::copy_pieces(records.get()));
            const int32_t made = piece_runs::pack_piece_runs(packed.get(), longest);
            if (c.runs) {
                EXPECT_GT(made, 0) << name;
            }
            runs_seen += made;
            int32_t on_runs = 0;
            const std::vector<Query> packed_parts = mapped(parts, packed.get(), &on_runs);
            parts_on_runs += on_runs;
            const Counts got = count(packed.get(), c.distance, packed_parts);
            expect_same_answers(got.swept, want.swept, parts, name + ", swept");
            expect_same_answers(got.cast, want.cast, parts, name + ", cast");
        }
    }
    EXPECT_GT(runs_seen, 0);
    EXPECT_GT(parts_on_runs, 0);
}

// The raw offset written with runs, as the offset's walk writes it, counts
// as the same offset written as records, before either is trimmed.
TEST_F(OffsetWindingOnRunsTest, TheRawOffsetWrittenWithRunsCountsAsWrittenAsRecords)
{
    int32_t parts_on_runs = 0;
    for (const piece_runs::Case& c : piece_runs::outlines()) {
        region_test::ChainPtr input = piece_runs::input_of(c);
        PiecesPtr records(piece_runs::raw_pieces(input.get(), c.distance));
        PiecesPtr runs(piece_runs::raw_pieces(input.get(), c.distance, PathPieceForm::Runs));
        ASSERT_TRUE(records && runs) << c.name;
        // Piece for piece, the runs explode into as many records.
        const std::vector<std::vector<const PathEdge*>> record_places = carriers(records.get());
        const std::vector<std::vector<const PathEdge*>> run_places = carriers(runs.get());
        ASSERT_EQ(run_places.size(), record_places.size()) << c.name;
        for (std::size_t i = 0; i < run_places.size(); ++i)
            ASSERT_EQ(run_places[i].size(), record_places[i].size()) << c.name << ", piece " << i;
        const std::vector<Query> parts = parts_of(records.get());
        int32_t on_runs = 0;
        const std::vector<Query> run_parts = mapped(parts, runs.get(), &on_runs);
        parts_on_runs += on_runs;
        const Counts want = count(records.get(), c.distance, parts);
        const Counts got = count(runs.get(), c.distance, run_parts);
        ASSERT_EQ(want.swept.size(), parts.size()) << c.name;
        expect_same_answers(got.swept, want.swept, parts, c.name + ", swept");
        expect_same_answers(got.cast, want.cast, parts, c.name + ", cast");
    }
    EXPECT_GT(parts_on_runs, 0);
}

// Pieces made by hand that run along one another the same way over runs:
// a piece running along another further on in piece order, and a piece
// that loops round and runs along itself again, so that the order of
// positions within it decides which of its two passes lies to the other's
// right.
TEST_F(OffsetWindingOnRunsTest, PiecesRunningAlongEachOtherOnRunsFollowThePieceOrder)
{
    // Every line comes from one input edge, as an offset's lines do: lines
    // of different sources are never packed together.
    const region_test::ChainPtr input = piece_runs::run_ring({{0, 0}, {1, 0}, {1, 1}});
    PathEdge* source = path_chain_first_edge(input.get());
    auto piece = [source](const std::vector<PathPoint>& pts) {
        PathList* edges = path_list_new();
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            PathEdge* e = path_edge_new(nullptr, path_line_new(pts[i], pts[i + 1]), 1);
            e->source = source;
            path_list_append(edges, e);
        }
        return path_chain_new(nullptr, edges);
    };
    auto along = [](double x0, double x1, double y, int steps) {
        std::vector<PathPoint> pts;
        for (int k = 0; k <= steps; ++k)
            pts.push_back(PathPoint{x0 + (x1 - x0) * k / steps, y});
        return pts;
    };
    PiecesPtr records(path_list_new());
    // Along y = 0 from 0 to 10, and again from 2 to 8 the same way, and from
    // 7 back to 3.
    path_list_append(records.get(), piece(along(0.0, 10.0, 0.0, 10)));
    path_list_append(records.get(), piece(along(2.0, 8.0, 0.0, 6)));
    path_list_append(records.get(), piece(along(7.0, 3.0, 0.0, 4)));
    // One piece along y = 1 from 0 to 10, round, and along it again from 2
    // to 8.
    std::vector<PathPoint> loop = along(0.0, 10.0, 1.0, 10);
    loop.push_back(PathPoint{10.0, 2.0});
    for (const PathPoint& p : along(9.0, 1.0, 2.0, 8))
        loop.push_back(p);
    loop.push_back(PathPoint{1.0, 1.5});
    for (const PathPoint& p : along(2.0, 8.0, 1.0, 6))
        loop.push_back(p);
    loop.push_back(PathPoint{8.0, 0.5});
    path_list_append(records.get(), piece(loop));
    const double distance = 0.25;
    const std::vector<Query> parts = parts_of(records.get());
    const Counts want = count(records.get(), distance, parts);
    ASSERT_EQ(want.swept.size(), parts.size());
    // Where two parts lie on one another the same way, the later one (in
    // piece order, or further on in its piece) counts the earlier one as
    // lying to its right, and not the other way round: their windings differ
    // by one. Pieces 0 and 1 overlap at x = 2.5 and 7.5 (piece 2, running
    // back, does not reach there); the loop's two passes at y = 1 too.
    auto winding_at = [&](int32_t chain, int32_t first_position, const PathPoint& at) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].chain == chain && parts[i].position >= first_position && parts[i].point.x == at.x &&
                parts[i].point.y == at.y) {
                EXPECT_EQ(want.swept[i].side, Side::Counted);
                return want.swept[i].winding;
            }
        }
        ADD_FAILURE() << "no part of piece " << chain << " at " << at.x << ", " << at.y;
        return 0;
    };
    for (const double x : {2.5, 7.5}) {
        EXPECT_EQ(std::abs(winding_at(1, 0, PathPoint{x, 0.0}) - winding_at(0, 0, PathPoint{x, 0.0})), 1) << x;
        EXPECT_EQ(std::abs(winding_at(3, 11, PathPoint{x, 1.0}) - winding_at(3, 0, PathPoint{x, 1.0})), 1) << x;
    }
    for (const int32_t longest : {0, 2, 3}) {
        const std::string name = "longest " + std::to_string(longest);
        PiecesPtr packed(piece_runs::copy_pieces(records.get()));
        EXPECT_GT(piece_runs::pack_piece_runs(packed.get(), longest), 0) << name;
        int32_t on_runs = 0;
        const std::vector<Query> packed_parts = mapped(parts, packed.get(), &on_runs);
        EXPECT_GT(on_runs, 0) << name;
        const Counts got = count(packed.get(), distance, packed_parts);
        expect_same_answers(got.swept, want.swept, parts, name + ", swept");
        expect_same_answers(got.cast, want.cast, parts, name + ", cast");
    }
}

}  // namespace
