/*
 * Exercises path records through allocation, deep copy and release, along with the block pools,
 * the vertex arrays and the list that carry them. The builders at the top make one record per kind
 * with known values; the tests then clone it, alter or free one side, and read the other to prove
 * that nothing is shared. The live counters of the pools outlast a single test, and the fixture
 * expects them at zero after each one, so a test must free every record it makes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"

namespace {

// A path with a body of the given kind filled with recognisable values.
PathObj* make_line()
{
    PathObj* p = path_alloc();
    // This body is allocated apart from the record, so it counts in the line body pool. The tests
    // of pool counts and of lines with a body apart depend on that.
    PathLineBody* b = line_body_alloc();
    b->p0 = {1, 2};
    b->p1 = {3, 4};
    p->kind = PATH_LINE;
    p->body = b;
    // A position is a parameter t followed by a span index, so the end here is t 1 in span 2.
    p->start = {0, 1};
    p->end = {1, 2};
    p->box = {1, 2, 3, 4};
    p->tag = 77;
    return p;
}

PathObj* make_arc()
{
    PathObj* p = path_alloc();
    PathArcBody* b = arc_body_alloc();
    b->seg = PathSegment{{0, 0}, 1.0, {2, 0}};
    b->degenerate = 1;
    p->kind = PATH_ARC;
    p->body = b;
    p->start = {0, 0};
    p->end = {1.5, 1};
    p->tag = 5;
    return p;
}

PathObj* make_corner()
{
    PathObj* p = path_alloc();
    auto* b = static_cast<PathCornerBody*>(path_mem_alloc(sizeof(PathCornerBody)));
    *b = PathCornerBody{{1, 1}, {1, 0}, {0, 1}};
    p->kind = PATH_CORNER;
    p->body = b;
    p->start = {0, 0};
    p->end = {1, 0};
    return p;
}

// Fills count vertices from x0 on, so count must not exceed capacity. The last vertex gets bulge 0
// because no segment starts there: (3, 3, 3.0) gives x 3, 4, 5 with bulges 0.1, 0.2, 0.
PathVertexBlock* make_block(int32_t capacity, int32_t count, double x0)
{
    auto* blk = static_cast<PathVertexBlock*>(path_mem_alloc(sizeof(PathVertexBlock)));
    blk->vertices = path_vertices_alloc(capacity);
    blk->capacity = capacity;
    blk->count = count;
    for (int32_t i = 0; i < count; ++i)
        blk->vertices[i] = PathVertex{x0 + i, 0.5 * i, i < count - 1 ? 0.1 * (i + 1) : 0.0};
    return blk;
}

// A polyline of three blocks: 4 vertices, then 3 and 2 continuing from the
// last vertex of the block before.
PathObj* make_poly(bool with_more)
{
    PathObj* p = path_alloc();
    auto* b = static_cast<PathPolyBody*>(path_mem_alloc(sizeof(PathPolyBody)));
    // Room for 6 with only 4 in use, so that a clone which confused capacity with count would be
    // noticed.
    b->vertices = path_vertices_alloc(6);
    b->capacity = 6;
    b->count = 4;
    for (int32_t i = 0; i < 4; ++i)
        b->vertices[i] = PathVertex{double(i), 0.0, 0.25};
    b->more = nullptr;
    if (with_more) {
        b->more = path_list_new();
        path_list_append(b->more, make_block(3, 3, 3.0));
        path_list_append(b->more, make_block(2, 2, 5.0));
    }
    p->kind = PATH_POLYLINE;
    p->body = b;
    p->start = {0, 0};
    // The end parameter equals the number of segments and the span is the zero-based index of the
    // last one: 3 + 2 + 1 = 6 segments end at t 6 in span 5, the first block alone at t 3 in span
    // 2.
    p->end = {with_more ? 6.0 : 3.0, with_more ? 5 : 2};
    return p;
}

// Ellipses and splines use the same body, so the kind can be chosen by the caller while the
// contents stay the same.
PathObj* make_spline(bool with_marks, int32_t kind = PATH_SPLINE)
{
    PathObj* p = path_alloc();
    auto* b = static_cast<PathSplineBody*>(path_mem_alloc(sizeof(PathSplineBody)));
    b->count = 4;
    b->order = 3;
    // The sizes follow from count and order: 4 control points of three doubles make 12, and 4 + 3
    // knots make 7. Changing count or order means changing both arrays and the sizes compared in
    // the clone test.
    b->control = static_cast<double*>(path_mem_alloc(sizeof(double) * 12));
    b->knots = static_cast<double*>(path_mem_alloc(sizeof(double) * 7));
    for (int i = 0; i < 12; ++i)
        b->control[i] = i + 0.5;
    // The end knots repeat three times, as often as the order. A span is the index of the knot
    // that opens its interval: span 2 covers 0 to 1 and span 3 covers 1 to 2, which is why the
    // path starts in span 2, ends in span 3, and the mark at t 1.5 lies in span 3.
    const double knots[7] = {0, 0, 0, 1, 2, 2, 2};
    std::memcpy(b->knots, knots, sizeof knots);
    b->offset = 0.75;
    // Null marks with a count of -1 stand for marks not computed yet, a state distinct from a
    // computed result with no marks.
    b->marks = nullptr;
    b->mark_count = -1;
    if (with_marks) {
        b->mark_count = 2;
        b->marks = static_cast<PathMark*>(path_mem_alloc(sizeof(PathMark) * 2));
        b->marks[0] = PathMark{0.5, 0.25, 2};
        b->marks[1] = PathMark{-1.5, 1.5, 3};
    }
    p->kind = kind;
    p->body = b;
    p->start = {0, 2};
    p->end = {2, 3};
    return p;
}

// A block of n vertices holds n - 1 segments, and each further block repeats the joint with the
// one before, so every block adds count - 1. Without further blocks the list is null and
// path_list_first has to return null for it.
int32_t segment_count(const PathPolyBody* b)
{
    int32_t n = b->count - 1;
    for (PathNode* node = path_list_first(b->more); node; node = path_node_next(node))
        n += path_node_data_as<PathVertexBlock>(node)->count - 1;
    return n;
}

// Checks the pools after each test. A failed ASSERT leaves the test before its frees, so the
// counters then fail here as well and stay raised for later tests in the same process.
class PathObjTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Every test releases what it made: the pools are back to empty.
        EXPECT_EQ(path_obj_pool()->live, 0);
        EXPECT_EQ(path_line_body_pool()->live, 0);
        EXPECT_EQ(path_arc_body_pool()->live, 0);
    }
};

}  // namespace

TEST_F(PathObjTest, NewPathIsAnEmptyLine)
{
    PathObj* p = path_alloc();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, PATH_LINE);
    // A fresh record has the line kind but no body, so the kind alone does not promise a body to
    // read.
    EXPECT_EQ(p->body, nullptr);
    EXPECT_EQ(p->tag, 0u);
    EXPECT_EQ(path_obj_pool()->live, 1);
    path_free(p);
}

TEST_F(PathObjTest, FreeOfNullAndFreeBodyClearsThePointer)
{
    path_free(nullptr);
    path_free_body(nullptr);
    PathObj* p = make_spline(true);
    // Clearing the pointer is what keeps the later path_free from releasing the same body twice.
    path_free_body(p);
    EXPECT_EQ(p->body, nullptr);
    path_free_body(p);  // a second call finds nothing to release
    path_free(p);
}

TEST_F(PathObjTest, LineAndArcClonesAreIndependent)
{
    PathObj* line = make_line();
    PathObj* lc = path_clone(line);
    ASSERT_NE(lc, nullptr);
    EXPECT_NE(lc->body, line->body);
    EXPECT_EQ(path_line_body_of(lc)->p1.y, 4.0);
    EXPECT_EQ(lc->tag, 77u);
    EXPECT_EQ(lc->end.span, 2);
    EXPECT_EQ(lc->box.xmax, 3.0);
    path_free(line);  // the source goes first, the clone stays usable
    EXPECT_EQ(path_line_body_of(lc)->p0.x, 1.0);
    path_free(lc);

    PathObj* arc = make_arc();
    PathObj* ac = path_clone(arc);
    ASSERT_NE(ac, nullptr);
    path_free(ac);  // the clone goes first, the source stays usable
    EXPECT_EQ(path_arc_body_of(arc)->seg.bulge, 1.0);
    EXPECT_EQ(path_arc_body_of(arc)->degenerate, 1);
    // A second copy, taken after the first was freed, shows that releasing a clone takes nothing
    // from its source.
    PathObj* ac2 = path_clone(arc);
    EXPECT_EQ(path_arc_body_of(ac2)->seg.p1.x, 2.0);
    EXPECT_EQ(path_arc_body_of(ac2)->degenerate, 1);
    EXPECT_EQ(ac2->end.t, 1.5);
    path_free(ac2);
    path_free(arc);
}

// A line made in one block: its body lies in the record's block, is never
// counted as a line body and goes with the record; a body installed in its
// place is released as any other.
TEST_F(PathObjTest, LineInOneBlock)
{
    PathObj* plain = path_alloc();
    // The room is the space for a line body inside the record's own block. A record from
    // path_alloc has none, and a null path is answered with null.
    EXPECT_EQ(path_line_room(plain), nullptr);
    EXPECT_EQ(path_line_room(nullptr), nullptr);
    path_free(plain);

    PathObj* p = path_line_alloc();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, PATH_LINE);
    EXPECT_EQ(p->tag, 0u);
    ASSERT_NE(path_line_room(p), nullptr);
    EXPECT_EQ(p->body, path_line_room(p));
    EXPECT_EQ(path_line_body_of(p)->p1.x, 0.0);
    EXPECT_EQ(path_obj_pool()->live, 1);
    EXPECT_EQ(path_line_body_pool()->live, 0);
    *path_line_body_of(p) = PathLineBody{{1, 2}, {3, 4}};

    // The copy of a line is one block of its own.
    PathObj* c = path_clone(p);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->body, path_line_room(c));
    EXPECT_NE(c->body, p->body);
    EXPECT_EQ(path_line_body_of(c)->p1.y, 4.0);
    EXPECT_EQ(path_line_body_pool()->live, 0);

    // Dropping the body keeps the room; a body put in its place is the
    // caller's, released by kind.
    path_free_body(p);
    EXPECT_EQ(p->body, nullptr);
    EXPECT_NE(path_line_room(p), nullptr);
    PathLineBody* own = line_body_alloc();
    own->p0 = {5, 6};
    p->body = own;
    EXPECT_EQ(path_line_body_pool()->live, 1);
    // The body now differs from the room, so release has to give it back to its pool, taking the
    // count from 1 to 0, and then free the record with its unused room.
    path_free(p);
    EXPECT_EQ(path_line_body_pool()->live, 0);
    // The copy outlives its source.
    EXPECT_EQ(path_line_body_of(c)->p0.x, 1.0);
    path_free(c);
}

// A line whose body was made apart (an older record, a caller's body) is
// copied into one block too.
TEST_F(PathObjTest, CloneOfALineWithABodyApartIsOneBlock)
{
    PathObj* line = make_line();
    PathObj* c = path_clone(line);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->body, path_line_room(c));
    // The one live body belongs to the source; a clone that allocated its own apart would make it
    // 2.
    EXPECT_EQ(path_line_body_pool()->live, 1);
    path_free(line);
    EXPECT_EQ(path_line_body_of(c)->p1.x, 3.0);
    path_free(c);

    // A line without a body has nothing to copy.
    PathObj* empty = path_alloc();
    EXPECT_EQ(path_clone(empty), nullptr);
    path_free(empty);
}

TEST_F(PathObjTest, CornerCloneCopiesThreeVectors)
{
    PathObj* c = make_corner();
    PathObj* cc = path_clone(c);
    ASSERT_NE(cc, nullptr);
    EXPECT_NE(cc->body, c->body);
    // Changes the source after the copy: its dir1 becomes (5, 5) while the clone must still read 1
    // for y.
    path_corner_body_of(c)->dir1 = {5, 5};
    EXPECT_EQ(path_corner_body_of(cc)->dir1.y, 1.0);
    EXPECT_EQ(path_corner_body_of(cc)->point.x, 1.0);
    path_free(c);
    path_free(cc);
}

TEST_F(PathObjTest, PolylineCloneCopiesEveryBlockInOrder)
{
    for (bool with_more : {false, true}) {
        SCOPED_TRACE(with_more);
        PathObj* p = make_poly(with_more);
        PathObj* c = path_clone(p);
        ASSERT_NE(c, nullptr);
        const PathPolyBody* sb = path_poly_body_of(p);
        const PathPolyBody* cb = path_poly_body_of(c);
        EXPECT_EQ(cb->capacity, sb->capacity);
        EXPECT_EQ(cb->count, sb->count);
        EXPECT_NE(cb->vertices, sb->vertices);
        EXPECT_EQ(segment_count(cb), segment_count(sb));
        EXPECT_EQ(segment_count(cb), with_more ? 6 : 3);
        if (!with_more) {
            EXPECT_EQ(cb->more, nullptr);
        } else {
            ASSERT_NE(cb->more, nullptr);
            // The loop below stops at the shorter list, so the count is asserted first; otherwise
            // missing blocks would pass unnoticed.
            ASSERT_EQ(cb->more->count, 2);
            PathNode* sn = path_list_first(sb->more);
            PathNode* cn = path_list_first(cb->more);
            for (; sn && cn; sn = path_node_next(sn), cn = path_node_next(cn)) {
                auto* s = path_node_data_as<PathVertexBlock>(sn);
                auto* d = path_node_data_as<PathVertexBlock>(cn);
                EXPECT_NE(s, d);
                EXPECT_EQ(d->count, s->count);
                EXPECT_EQ(d->capacity, s->capacity);
                for (int32_t i = 0; i < s->count; ++i) {
                    EXPECT_EQ(d->vertices[i].x, s->vertices[i].x);
                    EXPECT_EQ(d->vertices[i].y, s->vertices[i].y);
                    // The bulge of a block's last vertex belongs to no segment, so the clone is
                    // not held to its value.
                    if (i < s->count - 1) {
                        EXPECT_EQ(d->vertices[i].bulge, s->vertices[i].bulge);
                    }
                }
            }
        }
        // Editing the source leaves the clone alone.
        path_poly_body_of(p)->vertices[1].x = 99;
        EXPECT_EQ(cb->vertices[1].x, 1.0);
        path_free(p);
        EXPECT_EQ(cb->vertices[3].x, 3.0);
        path_free(c);
    }
}

TEST_F(PathObjTest, SplineCloneKeepsMarksOnlyWhenComputed)
{
    for (bool with_marks : {false, true}) {
        SCOPED_TRACE(with_marks);
        PathObj* s = make_spline(with_marks, PATH_ELLIPSE);
        PathObj* c = path_clone(s);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, PATH_ELLIPSE);
        const PathSplineBody* sb = path_spline_body_of(s);
        const PathSplineBody* cb = path_spline_body_of(c);
        EXPECT_EQ(cb->count, 4);
        EXPECT_EQ(cb->order, 3);
        EXPECT_EQ(cb->offset, 0.75);
        EXPECT_NE(cb->control, sb->control);
        EXPECT_EQ(std::memcmp(cb->control, sb->control, sizeof(double) * 12), 0);
        EXPECT_EQ(std::memcmp(cb->knots, sb->knots, sizeof(double) * 7), 0);
        if (with_marks) {
            ASSERT_EQ(cb->mark_count, 2);
            ASSERT_NE(cb->marks, sb->marks);
            EXPECT_EQ(cb->marks[1].value, -1.5);
            EXPECT_EQ(cb->marks[1].t, 1.5);
            EXPECT_EQ(cb->marks[1].span, 3);
        } else {
            // The clone must carry over -1 and not 0, or it would claim marks that were computed
            // and found empty.
            EXPECT_EQ(cb->mark_count, -1);
            EXPECT_EQ(cb->marks, nullptr);
        }
        path_free(s);
        EXPECT_EQ(cb->knots[3], 1.0);
        path_free(c);
    }
}

TEST_F(PathObjTest, CloneOfAnInconsistentBodyFailsAndReleasesEverything)
{
    PathObj* p = make_poly(false);
    path_poly_body_of(p)->count = 9;  // more vertices than fit
    EXPECT_EQ(path_clone(p), nullptr);
    // Only the source is left: whatever the failed clone had allocated as a record is already
    // returned.
    EXPECT_EQ(path_obj_pool()->live, 1);
    // Only the count was falsified and the array of 6 is untouched, so putting 4 back makes the
    // body consistent again before its release.
    path_poly_body_of(p)->count = 4;
    path_free(p);
    EXPECT_EQ(path_clone(nullptr), nullptr);
}

TEST_F(PathObjTest, CopyTag)
{
    PathObj* a = make_line();
    PathObj* b = path_alloc();
    path_copy_tag(a, b);
    EXPECT_EQ(b->tag, 77u);
    path_free(a);
    path_free(b);
}

TEST_F(PathObjTest, PoolsWithoutCapacityKeepNothing)
{
    PathObj* ps[5];
    for (auto& p : ps)
        p = make_line();
    EXPECT_EQ(path_obj_pool()->live, 5);
    EXPECT_EQ(path_line_body_pool()->live, 5);
    // Still null with five records live: a pool without capacity sets up no slots for kept blocks.
    EXPECT_EQ(path_obj_pool()->slots, nullptr);
    for (auto& p : ps)
        path_free(p);
    EXPECT_EQ(path_obj_pool()->live, 0);
    EXPECT_EQ(path_line_body_pool()->live, 0);
}

TEST_F(PathObjTest, PoolWithCapacityRecyclesBlocks)
{
    // Starts with nothing live, a capacity of 2 and no slots; the slots appear once blocks are
    // allocated.
    PathPool pool{0, 2, nullptr};
    int destroyed = 0;
    // A static can be used in the lambda without a capture, and only a lambda without captures
    // converts to a plain function pointer. It is pointed at the local count on each run.
    static int* counter;
    counter = &destroyed;
    auto destroy = [](void*) { ++*counter; };

    void* a = path_pool_alloc(&pool, 16);
    void* b = path_pool_alloc(&pool, 16);
    void* c = path_pool_alloc(&pool, 16);
    EXPECT_EQ(pool.live, 3);
    ASSERT_NE(pool.slots, nullptr);
    path_pool_release(&pool, b, destroy);
    EXPECT_EQ(pool.live, 2);
    // The destroy callback runs at release, even though the pool keeps the block's memory for
    // reuse.
    EXPECT_EQ(destroyed, 1);
    // The kept block is handed out again.
    void* d = path_pool_alloc(&pool, 16);
    EXPECT_EQ(d, b);
    path_pool_release(&pool, nullptr, destroy);  // null: nothing happens
    EXPECT_EQ(pool.live, 3);
    path_pool_release(&pool, a, destroy);
    path_pool_release(&pool, c, destroy);
    EXPECT_EQ(pool.live, 1);
    path_pool_release(&pool, d, destroy);
    // Last block back: kept blocks and slots are freed, each block destroyed once.
    EXPECT_EQ(pool.live, 0);
    EXPECT_EQ(pool.slots, nullptr);
    // Counts releases, not blocks: b, a, c and d make 4, though b and d are the same memory. The
    // null release adds nothing.
    EXPECT_EQ(destroyed, 4);
}

TEST_F(PathObjTest, AllocatorServesZeroBytesAsThirtyTwo)
{
    auto* p = static_cast<unsigned char*>(path_mem_alloc(0));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 32);  // the sanitizer checks the whole block is ours
    EXPECT_EQ(p[31], 0xAB);
    path_mem_free(p);
    path_mem_free(nullptr);
}

TEST_F(PathObjTest, VertexArrays)
{
    EXPECT_EQ(path_vertices_alloc(0), nullptr);
    EXPECT_EQ(path_vertices_alloc(-3), nullptr);
    // At 24 bytes a vertex this count needs about 51.5 billion bytes, far beyond 32 bits, and must
    // be refused like zero and negative counts.
    EXPECT_EQ(path_vertices_alloc(INT32_MAX), nullptr);

    PathVertex* v = path_vertices_alloc(2);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[1].bulge, 0.0);
    v[0] = {1, 2, 0.5};
    v[1] = {3, 4, 0};
    // Takes the old and the new count, keeps the first 2 vertices and zeroes the added ones. On
    // success g replaces v, which must not be used or freed any more.
    PathVertex* g = path_vertices_realloc(v, 2, 4);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g[1].y, 4.0);
    EXPECT_EQ(g[3].x, 0.0);
    g[2] = {5, 6, 0};
    // A refused size leaves the array valid.
    EXPECT_EQ(path_vertices_realloc(g, 4, -1), nullptr);

    // A segment is read from two neighbours: point and bulge from vertex i, the end point from
    // vertex i + 1, which must exist.
    const PathSegment s = path_vertex_segment(g, 0);
    EXPECT_EQ(s.p0.x, 1.0);
    EXPECT_EQ(s.bulge, 0.5);
    EXPECT_EQ(s.p1.y, 4.0);
    // Writes the start point and bulge into vertex 1 and only the point into vertex 2, whose own
    // bulge belongs to the next segment and stays 0.
    path_vertex_put_segment(g, 1, PathSegment{{7, 8}, -0.25, {9, 10}});
    EXPECT_EQ(g[1].x, 7.0);
    EXPECT_EQ(g[1].bulge, -0.25);
    EXPECT_EQ(g[2].y, 10.0);
    EXPECT_EQ(g[2].bulge, 0.0);
    path_vertices_free(g);
    path_vertices_free(nullptr);
}

TEST_F(PathObjTest, ListFreeWithPathFreeReleasesEveryPathOnce)
{
    PathList* list = path_list_new();
    path_list_append(list, make_line());
    path_list_append(list, nullptr);  // handed to path_free as null
    path_list_append(list, make_spline(false));
    path_list_append(list, make_poly(true));
    // Four entries but three records, since the null entry stands for no path.
    EXPECT_EQ(path_obj_pool()->live, 3);
    path_list_free(list, path_free);
    EXPECT_EQ(path_obj_pool()->live, 0);
}

TEST_F(PathObjTest, KindsAndSplineKinds)
{
    EXPECT_FALSE(path_kind_is_spline(PATH_LINE));
    EXPECT_FALSE(path_kind_is_spline(PATH_ARC));
    EXPECT_FALSE(path_kind_is_spline(PATH_POLYLINE));
    EXPECT_FALSE(path_kind_is_spline(PATH_CORNER));
    EXPECT_TRUE(path_kind_is_spline(PATH_ELLIPSE));
    EXPECT_TRUE(path_kind_is_spline(PATH_SPLINE));
    // Layout the segment routines rely on.
    static_assert(sizeof(PathSegment) == 5 * sizeof(double));
    // With no padding, the five doubles from vertex i on are its x, y and bulge and the next x and
    // y, the same order as in a PathSegment.
    static_assert(sizeof(PathVertex) == 3 * sizeof(double));
    static_assert(sizeof(PathLineBody) == 4 * sizeof(double));
}
