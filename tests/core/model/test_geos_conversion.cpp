// Entities to GEOS and back, GEOS buffers and unions of collections.

#include "core/geometry/CGeosGeometryArray.h"
#include "tests/support/TestSupport.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/collection/GeosConversion.h"

#include "EntityShapes.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

// Checks the conversion of entities to GEOS geometries and back, and the buffers, unions and
// exploded lines of entities and collections. AddSquare fills most of the source collections;
// results are judged by their kind, count, box or area. Direct GEOS calls take their context from
// ThreadGeosContext, and GeosGeometryPtr owns the geometries. Where an operation must fail,
// several tests also check that the target is still what it was.
void AddSquare(CQVKCurves& c, double x, double y, double s, bool region)
{
    CCurve* e = c.AddNewCurve(nullptr);
    e->BeginPolyline(x, y);
    e->AddPoint(x + s, y);
    e->AddPoint(x + s, y + s);
    e->AddPoint(x, y + s);
    // Repeats the first point, which closes the polyline; the region below is made from this
    // closed outline.
    e->AddPoint(x, y);
    if (region) {
        // The square is turned into a region in place, so its outline is first copied to a
        // separate entity to read from.
        CCurve outline(-1);
        outline.Copy(*e);
        // A failure here leaves only AddSquare; the calling test carries on with the unconverted
        // square.
        ASSERT_TRUE(e->MakeRegionFromCurve(outline));
    }
}

// Asks Python for a reference value. Error output is dropped, so without Python or Shapely the
// result is empty and the caller has to fall back on its own number. The expression stands inside
// double quotes in the command and must not contain any itself.
std::string Shapely(const std::string& expr)
{
    const std::string cmd = "/usr/bin/python3 -c \"from shapely.geometry import box; print(" + expr + ")\" 2>/dev/null";
    return CommandOutput(cmd);
}

class GeosTest : public entity_test::EntityOpsTest {};

TEST_F(GeosTest, GeometryClassOfEntities)
{
    struct Case {
        const char* name;
        int type;  // GEOS type id, -1 for none
    };
    CQVKCurves c;
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    AddSquare(c, 0, 0, 10, false);
    c.AddNewCurve(nullptr)->MakeCircle(0, 0, 5);
    AddSquare(c, 0, 0, 10, true);
    c.AddNewCurve(nullptr)->SetAsPoint(3, 4, 0, 0, 5.0, "", 0.0);
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::ConstructionLine);
    // GEOS numbers its types 0 for a point, 1 for a line string, 2 for a linear ring and 3 for a
    // polygon. Closed outlines give a ring; only the region gives a polygon. The rows must keep
    // the order in which the entities were added, as the loop pairs them by index.
    const Case cases[] = {{"line", 1},   {"closed polyline", 2}, {"circle", 2},
                          {"region", 3}, {"point", 0},           {"construction line", -1}};
    GEOSContextHandle_t h = ThreadGeosContext();
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < c.GetSize(); ++i) {
        SCOPED_TRACE(cases[i].name);
        GeosGeometryPtr g(c.GetAt(i)->ToGeos());
        if (cases[i].type < 0) {
            EXPECT_EQ(g, nullptr);
            continue;
        }
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(GEOSGeomTypeId_r(h, g.get()), cases[i].type);
    }
}

TEST_F(GeosTest, ClosedPolylineRingClosesExactly)
{
    CCurve c(1);
    c.BeginPolyline(0, 0);
    c.AddPoint(10, 0);
    c.AddPoint(10, 10);
    c.AddPoint(0, 10);
    // Misses the start point by 1e-9. The entity counts as closed, but a GEOS ring needs identical
    // first and last coordinates, so the conversion has to close the gap itself.
    c.AddPoint(1e-9, 0);
    ASSERT_TRUE(c.IsClosed());
    GeosGeometryPtr g(c.ToGeos());
    ASSERT_NE(g, nullptr);
    GEOSContextHandle_t h = ThreadGeosContext();
    EXPECT_EQ(GEOSGeomTypeId_r(h, g.get()), 2);
    EXPECT_EQ(GEOSisRing_r(h, g.get()), 1);
}

TEST_F(GeosTest, SmallRegionAndBadInputGiveNoGeometry)
{
    CQVKCurves c;
    AddSquare(c, 0, 0, 0.2, true);
    // A region with sides of 0.2, an area of 0.04, is too small to convert, while the one with
    // sides of 10 above gives a polygon.
    EXPECT_EQ(c.GetAt(0)->ToGeos(), nullptr);
    CCurve bad(1);
    bad.BeginPolyline(0, 0);
    // One coordinate that is not a number is enough to refuse the whole polyline.
    bad.AddPoint(std::nan(""), 1);
    EXPECT_EQ(bad.ToGeos(), nullptr);
}

TEST_F(GeosTest, PolygonBackToRegionWithIslands)
{
    GEOSContextHandle_t h = ThreadGeosContext();
    GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
    GeosGeometryPtr g(GEOSWKTReader_read_r(h, reader, "POLYGON((0 0,20 0,20 20,0 20,0 0),(5 5,10 5,10 10,5 10,5 5))"));
    // The geometry belongs to the caller and does not need its reader any longer.
    GEOSWKTReader_destroy_r(h, reader);
    ASSERT_NE(g, nullptr);
    CCurve c(7);
    c.SetColor(3);
    ASSERT_TRUE(c.FromGeos(g.get()));
    EXPECT_EQ(c.GetKind(), CurveKind::Region);
    // The conversion replaces the shape but keeps the entity's id.
    EXPECT_EQ(c.id, 7);
    // The inner ring of the polygon becomes an island of the region.
    EXPECT_EQ(GetIslandCount(c), 1);
}

// Multi-points, collections and empty buffers used to leave an empty entity
// and report success.
TEST_F(GeosTest, GeometriesOfNoSingleEntityLeaveTheEntityUnchanged)
{
    const char* wkts[] = {"MULTIPOINT((0 0),(1 1))", "GEOMETRYCOLLECTION(POINT(0 0))",
                          "MULTIPOLYGON(((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))"};
    GEOSContextHandle_t h = ThreadGeosContext();
    for (const char* wkt : wkts) {
        SCOPED_TRACE(wkt);
        GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
        GeosGeometryPtr g(GEOSWKTReader_read_r(h, reader, wkt));
        GEOSWKTReader_destroy_r(h, reader);
        ASSERT_NE(g, nullptr);
        CCurve c(1);
        c.MakeSegment(CPoint2D(0, 0), CPoint2D(3, 0), CurveKind::Line);
        EXPECT_FALSE(c.FromGeos(g.get()));
        EXPECT_EQ(c.GetKind(), CurveKind::Line);
    }
    CQVKCurves src;
    AddSquare(src, 0, 0, 10, false);
    CCurve target(1);
    target.MakeSegment(CPoint2D(0, 0), CPoint2D(3, 0), CurveKind::Line);
    // The square's sides are only 5 from its centre, so shrinking it by 6 leaves nothing. An empty
    // buffer counts as a failure.
    EXPECT_FALSE(target.Buffer(*src.GetAt(0), -6.0, 8));
    EXPECT_EQ(target.GetKind(), CurveKind::Line);
}

TEST_F(GeosTest, BufferOfASquareIsTwelveByTwelve)
{
    CQVKCurves src;
    AddSquare(src, 0, 0, 10, false);
    CCurve b(1);
    ASSERT_TRUE(b.Buffer(*src.GetAt(0), 1.0, 8));
    EXPECT_EQ(b.GetKind(), CurveKind::Region);
    const CRect2D box = b.GetExtents();
    // A distance of 1 on both sides makes 10 + 2 = 12.
    EXPECT_NEAR(box.Width(), 12.0, 1e-6);
    EXPECT_NEAR(box.Height(), 12.0, 1e-6);
    // The square, four strips of 10 by 1 along its sides and four quarter circles at the corners:
    // 100 + 40 + pi = 143.14. With 8 segments to a quarter the corners add up to about 3.12
    // instead of pi, which the tolerance of 0.05 allows for.
    double expected = 100.0 + 40.0 + M_PI;
    const std::string s = Shapely("box(0,0,10,10).buffer(1, 8).area");
    if (!s.empty())
        expected = std::stod(s);
    // The absolute value makes the check independent of the outline's direction.
    EXPECT_NEAR(std::fabs(CCurve::GetPathArea(b.GetPath(1), true)), expected, 0.05);
}

TEST_F(GeosTest, BufferCurveOfALineGivesOneRegion)
{
    CCurve line(1);
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    CQVKCurves out;
    EXPECT_TRUE(out.BufferCurve(line, 1.0, 8, true));
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_EQ(out.GetAt(0)->GetKind(), CurveKind::Region);
    EXPECT_EQ(GetIslandCount(*out.GetAt(0)), 0);
}

TEST_F(GeosTest, UnionRegionsTable)
{
    struct Case {
        const char* name;
        // Corner x, corner y and side length; count tells how many of the rows are filled in.
        double squares[3][3];
        int count;
        int results;
        bool answer;
    };
    // Squares that do not touch are no failure: both come back and the answer is true. The bridge
    // spans 8 to 22 in x, so it overlaps the first square, which ends at 10, and the second, which
    // starts at 20.
    const Case cases[] = {
        {"overlapping squares unite", {{0, 0, 10}, {5, 5, 10}}, 2, 1, true},
        {"square inside another", {{0, 0, 10}, {2, 2, 3}}, 2, 1, true},
        {"disjoint squares stay two", {{0, 0, 10}, {20, 0, 10}}, 2, 2, true},
        {"a bridge joins two far squares", {{0, 0, 10}, {20, 0, 10}, {8, 2, 14}}, 3, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CQVKCurves src;
        for (int i = 0; i < k.count; ++i)
            AddSquare(src, k.squares[i][0], k.squares[i][1], k.squares[i][2], true);
        CQVKCurves out;
        EXPECT_EQ(out.UnionRegions(&src, false, true), k.answer);
        EXPECT_EQ(out.GetSize(), k.results);
    }
}

// The union used to be judged by the whole source's box, so that other
// entities of the drawing made a good union of the selection fail.
TEST_F(GeosTest, UnionIsJudgedByTheUnitedInputsBox)
{
    CQVKCurves src;
    AddSquare(src, 0, 0, 10, true);
    AddSquare(src, 5, 5, 10, true);
    // Stretches the source's box from 15 to 200 but takes no part in the union, so it may change
    // neither the answer nor the number of results.
    src.AddNewCurve(nullptr)->MakeSegment(CPoint2D(100, 100), CPoint2D(200, 200), CurveKind::Line);
    CQVKCurves out;
    EXPECT_TRUE(out.UnionRegions(&src, false, true));
    EXPECT_EQ(out.GetSize(), 1);
}

TEST_F(GeosTest, UnaryUnionOfNothingIsTrue)
{
    CQVKCurves empty;
    CQVKCurves out;
    // Nothing to unite is a success with an empty result, whereas a null source is refused.
    EXPECT_TRUE(out.UnaryUnion(&empty, true));
    EXPECT_EQ(out.GetSize(), 0);
    EXPECT_FALSE(out.UnaryUnion(nullptr, true));
}

TEST_F(GeosTest, UnaryUnionOfOverlappingSquares)
{
    CQVKCurves src;
    AddSquare(src, 0, 0, 10, true);
    AddSquare(src, 5, 5, 10, true);
    CQVKCurves out;
    EXPECT_TRUE(out.UnaryUnion(&src, true));
    ASSERT_EQ(out.GetSize(), 1);
    // The squares share the area from 5 to 10 in both directions: 100 + 100 - 25 = 175.
    EXPECT_NEAR(std::fabs(CCurve::GetPathArea(out.GetAt(0)->GetPath(1), true)), 175.0, 1e-6);
}

TEST_F(GeosTest, AddGeosConvertsEveryPart)
{
    GEOSContextHandle_t h = ThreadGeosContext();
    GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
    GeosGeometryPtr g(GEOSWKTReader_read_r(h, reader, "MULTIPOLYGON(((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))"));
    GEOSWKTReader_destroy_r(h, reader);
    CQVKCurves out;
    // A geometry of two polygons, which a single entity refuses, becomes two entities in a
    // collection.
    EXPECT_TRUE(out.AddGeos(g.get()));
    EXPECT_EQ(out.GetSize(), 2);
    std::unique_ptr<CQVKCurves> made = CQVKCurves::NewCollectionFromGeos(g.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetSize(), 2);
    EXPECT_EQ(CQVKCurves::NewCollectionFromGeos(nullptr), nullptr);
}

}  // namespace

namespace {

// A region whose outline crosses itself makes no ring: no geometry, and a
// buffer of it fails with the target as it was.
TEST_F(GeosTest, FailedRingGivesNoGeometryAndNoBuffer)
{
    CQVKCurves c;
    CCurve bow(-1);
    // The edges from (0, 0) to (10, 10) and from (10, 0) to (0, 10) cross at (5, 5).
    bow.BeginPolyline(0, 0);
    bow.AddPoint(10, 10);
    bow.AddPoint(10, 0);
    bow.AddPoint(0, 10);
    bow.AddPoint(0, 0);
    CCurve* r = c.AddNewCurve(nullptr);
    // Making the region succeeds in spite of the crossing; only the conversion to GEOS refuses it.
    ASSERT_TRUE(MakeRegion(*r, bow, false, false, false));
    EXPECT_EQ(r->ToGeos(), nullptr);
    CCurve target(3);
    target.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    EXPECT_FALSE(target.Buffer(*r, 1.0, 8));
    EXPECT_EQ(target.GetKind(), CurveKind::Line);
    CQVKCurves out;
    EXPECT_FALSE(out.BufferCurve(*r, 1.0, 8, true));
    EXPECT_EQ(out.GetSize(), 0);
}

TEST_F(GeosTest, EachThreadHasItsOwnContext)
{
    GEOSContextHandle_t here = ThreadGeosContext();
    GEOSContextHandle_t there = nullptr;
    bool buffered = false;
    // A GEOS context must not be used by two threads at once, so each thread asks for its own. The
    // buffer shows that the worker's context really works there.
    std::thread worker([&] {
        there = ThreadGeosContext();
        CQVKCurves src;
        AddSquare(src, 0, 0, 10, false);
        CCurve b(1);
        buffered = b.Buffer(*src.GetAt(0), 1.0, 8);
    });
    // The worker writes to there and buffered without a lock, so they may be read only after this
    // join.
    worker.join();
    EXPECT_NE(here, nullptr);
    EXPECT_NE(there, nullptr);
    EXPECT_NE(here, there);
    EXPECT_TRUE(buffered);
}

TEST_F(GeosTest, ExplodeToLinesByKind)
{
    struct Case {
        const char* name;
        bool ok;
        int minLines;
    };
    CQVKCurves c;
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    c.AddNewCurve(nullptr)->MakeCircle(0, 0, 5);
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::ConstructionLine);
    // The last number is a lower bound: a circle turns into a chain of chords, and the test does
    // not fix how many.
    const Case cases[] = {{"line", true, 1}, {"circle", true, 8}, {"construction line", false, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        CQVKCurves out;
        EXPECT_EQ(c.GetAt(i)->ExplodeToLines(out, false), cases[i].ok);
        EXPECT_GE(out.GetSize(), cases[i].minLines);
        for (int k = 0; k < out.GetSize(); ++k) {
            EXPECT_EQ(out.GetAt(k)->GetKind(), CurveKind::Line);
            EXPECT_EQ(out.GetAt(k)->linePattern, -3);
        }
    }
}

}  // namespace
