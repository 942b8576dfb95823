/*
 * Exercises a single triangle (normal, degenerate and needle checks, extremes, centroid, edge
 * test, transform) and then the array that holds such triangles. Corners are often overwritten
 * directly after a triangle is built, which separates results that follow the corners at once,
 * such as normal and centroid, from the array's box, which is kept until it is reset or the array
 * is transformed. The needle repair runs against a recording edge map whose static members are
 * shared by the whole program, so a test sets the ones it depends on before each run.
 */
#include "core/geometry/3d/C3DTriangle.h"
#include "core/geometry/3d/CTransform3D.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

// The tolerance is absolute and leaves room for rounding: sin(pi) in double is about 1.2e-16, not
// 0. The name only labels a failure, so table-driven callers can tell which row broke.
void ExpectXYZ(const C3DPoint& p, double x, double y, double z, const char* name = "")
{
    EXPECT_NEAR(p.x, x, 1e-12) << name;
    EXPECT_NEAR(p.y, y, 1e-12) << name;
    EXPECT_NEAR(p.z, z, 1e-12) << name;
}

C3DTriangle Tri(C3DPoint a, C3DPoint b, C3DPoint c)
{
    return C3DTriangle(a, b, c);
}

// The corners are written through the returned pointer when the triangle is already in the array,
// so the array gets no notice of them.
void AddTriangle(C3DTriangleArray& array, C3DPoint a, C3DPoint b, C3DPoint c)
{
    C3DTriangle* t = array.AddNewTriangle();
    t->vertices[0] = a;
    t->vertices[1] = b;
    t->vertices[2] = c;
}

}  // namespace

TEST(Triangle3D, NormalFollowsTheCorners)
{
    // The edges (1,0,0) and (0,1,0) cross to (0,0,1): corners running counter-clockwise seen from
    // +z give a normal towards +z. Moving the third corner to (0,-1,0) reverses that turn and the
    // sign.
    C3DTriangle t = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    C3DPoint n;
    ExpectXYZ(t.GetNormal(n), 0, 0, 1);
    t.vertices[2] = C3DPoint(0, -1, 0);  // written directly: nothing stale is kept
    ExpectXYZ(t.GetNormal(n), 0, 0, -1);
    t.ResetCaches();
    ExpectXYZ(t.GetNormal(n), 0, 0, -1);

    // Both edges from the first corner lie along x, so their cross product has length zero. The
    // expected result is a zero vector, not the NaN that dividing by that length would give.
    C3DTriangle flat = Tri({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    ExpectXYZ(flat.GetNormal(n), 0, 0, 0);
    EXPECT_TRUE(flat.HasZeroNormal());
}

TEST(Triangle3D, DegenerateAndNeedleTriangles)
{
    // A needle has three distinct corners on one line, and middle is the index of the corner
    // between the other two: for x values 0, 2, 1 it is 2. Triangles with equal corners are
    // degenerate but not needles. A middle of -1 means the index must still read -1 after the
    // call.
    struct Case {
        const char* name;
        C3DTriangle t;
        bool degenerate;
        bool needle;
        int32_t middle;
    } cases[] = {
        {"proper", Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), false, false, -1},
        {"two equal corners", Tri({0, 0, 0}, {1, 0, 0}, {1, 0, 0.5e-7}), true, false, -1},
        {"all corners equal", Tri({1, 1, 1}, {1, 1, 1}, {1, 1, 1}), true, false, -1},
        {"middle corner last", Tri({0, 0, 0}, {2, 0, 0}, {1, 0, 0}), true, true, 2},
        {"middle corner first", Tri({1, 0, 0}, {0, 0, 0}, {2, 0, 0}), true, true, 0},
        {"middle corner second", Tri({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), true, true, 1},
        {"collinear in space", Tri({0, 0, 0}, {3, 3, 3}, {1, 1, 1}), true, true, 2},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.t.IsDegenerate(), c.degenerate) << c.name;
        int32_t index = -1;
        EXPECT_EQ(c.t.FindNeedleVertex(index), c.needle) << c.name;
        EXPECT_EQ(index, c.middle) << c.name;
    }
    // The two gaps bracket the limit for coincident corners: 0.5e-7 counts as the same point, 2e-7
    // does not.
    EXPECT_TRUE(Tri({0, 0, 0}, {1, 0, 0}, {1, 0, 0.5e-7}).HasCoincidentVertices());
    EXPECT_FALSE(Tri({0, 0, 0}, {1, 0, 0}, {1, 0, 2e-7}).HasCoincidentVertices());
}

TEST(Triangle3D, ExtremesBoxAndCentroid)
{
    // The extremes are spread over the corners, so no single corner gives the box: the first holds
    // the largest y and smallest z, the second the largest x and z and the smallest y.
    const C3DTriangle t = Tri({0, 5, -1}, {3, 0, 2}, {0, 3, 0});
    EXPECT_EQ(t.MinX(), 0.0);
    EXPECT_EQ(t.MaxX(), 3.0);
    EXPECT_EQ(t.MinY(), 0.0);
    EXPECT_EQ(t.MaxY(), 5.0);
    EXPECT_EQ(t.MinZ(), -1.0);
    EXPECT_EQ(t.MaxZ(), 2.0);
    C3DBox box;
    t.GetExtents(box);
    EXPECT_EQ(box.minX, 0.0);
    EXPECT_EQ(box.maxY, 5.0);
    EXPECT_EQ(box.minZ, -1.0);
    EXPECT_EQ(t.GetExtents().maxX, 3.0);

    C3DTriangle c = Tri({0, 0, 0}, {3, 0, 0}, {0, 3, 0});
    C3DPoint centroid;
    ExpectXYZ(c.GetCentroid(centroid), 1, 1, 0);
    EXPECT_EQ(centroid.w, 0.0);
    EXPECT_EQ(centroid.state, 1);
    c.mark = 7;
    // The x values are now 3, 3 and 0, so the mean rises from 3/3 = 1 to 6/3 = 2 without a reset.
    c.vertices[0].x = 3;  // the centroid follows the corners
    ExpectXYZ(c.GetCentroid(centroid), 2, 1, 0);
    c.ResetCaches();
    EXPECT_EQ(c.mark, 0);
}

TEST(Triangle3D, PointOnEdge)
{
    const C3DTriangle t = Tri({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    EXPECT_TRUE(t.IsPointOnEdge(C3DPoint(1, 0, 0)));
    // Midpoint of the slanted edge from (2,0,0) to (0,2,0), so edges that follow no axis are
    // covered too.
    EXPECT_TRUE(t.IsPointOnEdge(C3DPoint(1, 1, 0)));
    EXPECT_TRUE(t.IsPointOnEdge(C3DPoint(0, 1.5, 0)));
    EXPECT_TRUE(t.IsPointOnEdge(C3DPoint(2, 0, 0)));
    // This point is inside the triangle, and the next lies 0.001 above an edge: neither being in
    // the face nor matching an edge in x and y alone is enough.
    EXPECT_FALSE(t.IsPointOnEdge(C3DPoint(0.5, 0.5, 0)));
    EXPECT_FALSE(t.IsPointOnEdge(C3DPoint(1, 0, 0.001)));
}

TEST(Triangle3D, TransformMovesCornersAndClearsTheMark)
{
    C3DTriangle t = Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    t.mark = 3;
    C3DPoint n;
    t.GetNormal(n);
    CTransform3D flip;
    // The half turn about x takes (0,1,0) to (0,-1,0), and the move then lifts it to z = 4. The
    // normal turns over with the corners and is unaffected by the move.
    flip.RotateX(std::numbers::pi, 0);
    flip.Translate(0, 0, 4, 0);
    t.Transform(flip);
    ExpectXYZ(t.vertices[2], 0, -1, 4);
    EXPECT_EQ(t.mark, 0);
    ExpectXYZ(t.GetNormal(n), 0, 0, -1);

    t.mark = 5;
    // The copy constructor carries the mark along, unlike AppendCopies, which leaves it at 0 in
    // the copies.
    const C3DTriangle copy(t);
    EXPECT_EQ(copy.mark, 5);
    ExpectXYZ(copy.GetNormal(n), 0, 0, -1);
    ExpectXYZ(copy.vertices[2], 0, -1, 4);
}

TEST(TriangleArray3D, ExtentsAreCachedAndRecomputed)
{
    C3DTriangleArray array;
    C3DBox box;
    array.GetExtents(box);
    EXPECT_TRUE(box.IsUnset());  // empty: nothing to compute

    AddTriangle(array, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    AddTriangle(array, {-2, 3, 1}, {1, 5, 0}, {0, 1, -4});
    array.GetExtents(box);
    EXPECT_EQ(box.minX, -2.0);
    EXPECT_EQ(box.maxX, 1.0);
    EXPECT_EQ(box.minY, 0.0);
    EXPECT_EQ(box.maxY, 5.0);
    EXPECT_EQ(box.minZ, -4.0);
    EXPECT_EQ(box.maxZ, 1.0);

    array[1]->vertices[0].x = -10;  // cached until reset
    array.GetExtents(box);
    EXPECT_EQ(box.minX, -2.0);
    array.ResetCaches();
    array.GetExtents(box);
    EXPECT_EQ(box.minX, -10.0);

    // No ResetCaches call is needed here: the transform itself must make the old box give way, so
    // -10 + 100 = 90 is read.
    CTransform3D move;
    move.Translate(100, 0, 0, 0);
    array.Transform(move);
    array.GetExtents(box);
    EXPECT_EQ(box.minX, 90.0);
}

TEST(TriangleArray3D, TinyMeshBoxCountsAsNotComputed)
{
    // The box is worked out and returned correctly, but one this small still reads as unset. The
    // array therefore never treats it as cached, and a changed corner shows without the reset that
    // the larger mesh above needs.
    C3DTriangleArray array;
    AddTriangle(array, {0, 0, 0}, {0.000001, 0, 0}, {0, 0.000001, 0});
    C3DBox box;
    array.GetExtents(box);
    EXPECT_TRUE(array.extents.IsUnset());
    array[0]->vertices[1].x = 0.000005;  // recomputed on every request
    array.GetExtents(box);
    EXPECT_EQ(box.maxX, 0.000005);
}

TEST(TriangleArray3D, AppendCopiesCarriesVerticesOnly)
{
    for (int count : {3, 500, 501, 1200}) {
        C3DTriangleArray source;
        for (int i = 0; i < count; ++i) {
            AddTriangle(source, {double(i), 0, 0}, {double(i), 1, 0}, {double(i), 0, 1});
            // The mark and the requested normal give each source triangle some state beyond its
            // vertices, which must not reach the copies.
            source[i]->mark = 9;
            C3DPoint n;
            source[i]->GetNormal(n);
        }
        C3DTriangleArray target;
        // One triangle is already in the target, so copy i is expected at i + 1, behind the
        // existing content.
        AddTriangle(target, {-1, -1, -1}, {-1, 0, 0}, {0, 0, -1});
        target.AppendCopies(source);
        ASSERT_EQ(target.GetSize(), count + 1);
        for (int i = 0; i < count; ++i) {
            const C3DTriangle& t = *target[i + 1];
            EXPECT_EQ(t.vertices[0].x, double(i));
            EXPECT_EQ(t.mark, 0);
            // Different addresses show that the triangles themselves are duplicated and not shared
            // between the two arrays.
            EXPECT_NE(&t, source[i].get());
        }
    }
    // Appending an array to itself doubles it once.
    C3DTriangleArray self;
    AddTriangle(self, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    AddTriangle(self, {5, 0, 0}, {6, 0, 0}, {5, 1, 0});
    // The source grows while it is being read, so the number to copy has to be fixed beforehand.
    // Entry 3 is then the copy of entry 1, with x = 5.
    self.AppendCopies(self);
    ASSERT_EQ(self.GetSize(), 4);
    EXPECT_EQ(self[3]->vertices[0].x, 5.0);
}

TEST(TriangleArray3D, CopyFromReplacesTheTriangles)
{
    C3DTriangleArray source;
    AddTriangle(source, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    C3DTriangleArray target;
    AddTriangle(target, {7, 7, 7}, {8, 7, 7}, {7, 8, 7});
    AddTriangle(target, {7, 7, 7}, {8, 7, 7}, {7, 8, 7});
    C3DBox box;
    // Fills the cached box with the old triangles, minX 7. It survives CopyFrom, so a caller who
    // wants the new extents must call ResetCaches first.
    target.GetExtents(box);
    target.CopyFrom(source);
    ASSERT_EQ(target.GetSize(), 1);
    EXPECT_EQ(target[0]->vertices[1].x, 1.0);
    EXPECT_EQ(target.extents.minX, 7.0);  // the cached box is not touched
    // Copying an array onto itself must not clear it before reading it.
    target.CopyFrom(target);
    EXPECT_EQ(target.GetSize(), 1);
}

TEST(TriangleArray3D, RemoveDegenerateKeepsOrder)
{
    C3DTriangleArray array;
    AddTriangle(array, {0, 0, 0}, {1, 0, 0}, {2, 0, 0});  // needle
    AddTriangle(array, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});  // A
    AddTriangle(array, {0, 0, 0}, {0, 0, 0}, {0, 1, 0});  // two equal corners
    AddTriangle(array, {5, 0, 0}, {6, 0, 0}, {5, 1, 0});  // B
    // Only the collinear triangle counts as a needle, although RemoveDegenerate also drops the one
    // with two equal corners.
    EXPECT_EQ(array.CountNeedles(), 1);
    array.RemoveDegenerate();
    ASSERT_EQ(array.GetSize(), 2);
    EXPECT_EQ(array[0]->vertices[0].x, 0.0);
    EXPECT_EQ(array[1]->vertices[0].x, 5.0);

    C3DTriangleArray bad;
    AddTriangle(bad, {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    AddTriangle(bad, {1, 1, 1}, {1, 1, 1}, {1, 1, 1});
    bad.RemoveDegenerate();
    EXPECT_TRUE(bad.empty());
}

namespace {

// Stands for the mesh edge map of the 3D scene: records the calls made on it and
// removes the needles the way a successful flip pass would.
struct RecordingEdgeMap {
    // RepairNeedles receives the map only as a template argument, so the test has no instance to
    // question and reads the calls from static members. The -1 values mean that no call has been
    // recorded.
    static inline int built = 0;
    static inline int buildFlag = -1;
    static inline int askedNeedles = -1;
    static inline bool repairs = true;

    void Build(C3DTriangleArray&, int flag)
    {
        ++built;
        buildFlag = flag;
    }
    int RepairNeedles(C3DTriangleArray& triangles, int needles)
    {
        askedNeedles = needles;
        if (repairs)
            triangles.RemoveDegenerate();
        // Reports success only if no needle is left, so with repairs switched off the result is 0
        // and the caller must return false.
        return triangles.CountNeedles() == 0 ? 1 : 0;
    }
    int CountDefects(int32_t& open, int32_t& same, int32_t& crowded)
    {
        // Three different figures, so that swapped output arguments would show up in the caller.
        open = 2;
        same = 0;
        crowded = 1;
        return 0;
    }
};

}  // namespace

TEST(TriangleArray3D, RepairNeedlesGoesThroughTheEdgeMap)
{
    C3DTriangleArray clean;
    AddTriangle(clean, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    RecordingEdgeMap::built = 0;
    EXPECT_TRUE(clean.RepairNeedles<RecordingEdgeMap>());
    EXPECT_EQ(RecordingEdgeMap::built, 0);  // no needle: no map

    C3DTriangleArray needles;
    AddTriangle(needles, {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    AddTriangle(needles, {0, 0, 0}, {0, 2, 0}, {0, 1, 0});
    AddTriangle(needles, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // The failing run leaves the needles in place, which lets the same array serve for the
    // successful run below. Two of its three triangles are needles, hence the expected count of 2.
    RecordingEdgeMap::repairs = false;
    EXPECT_FALSE(needles.RepairNeedles<RecordingEdgeMap>());
    EXPECT_EQ(RecordingEdgeMap::built, 1);
    EXPECT_EQ(RecordingEdgeMap::buildFlag, 0);
    EXPECT_EQ(RecordingEdgeMap::askedNeedles, 2);
    RecordingEdgeMap::repairs = true;
    EXPECT_TRUE(needles.RepairNeedles<RecordingEdgeMap>());

    RecordingEdgeMap map;
    int32_t a = -1, b = -1, c = -1;
    EXPECT_FALSE(clean.CountEdgeDefects(map, a, b, c));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 1);
}

TEST(TriangleArray3D, DeletingThroughTheBase)
{
    // The triangle is destroyed through a base class pointer, which needs a virtual destructor in
    // C3DGeometryObject. The null entry must be passed over and removed as well.
    OwningPtrArray<C3DGeometryObject> objects;
    objects.push_back(std::make_unique<C3DTriangle>());
    objects.push_back(nullptr);
    PtrArrayDeleteAll(objects);
    EXPECT_TRUE(objects.empty());
}
