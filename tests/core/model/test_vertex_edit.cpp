// Moving picked vertices by kind, inserting a vertex where the user clicks and
// removing the vertex clicked on.

#include "EntityShapes.h"

#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/VertexEdit.h"

#include "core/geometry/SortedArrays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace entity_test;

namespace {

// Reads path 1 unless another path is passed in, as islands need. A closed ring lists its first
// point again at the end, so a square yields five entries, not four.
std::vector<std::pair<double, double>> Vertices(CCurve& c, PathObj* p = nullptr)
{
    std::vector<std::pair<double, double>> out;
    for (const PathVertex& v : PolylineVertexList(p ? p : c.GetPath(1)))
        out.emplace_back(v.x, v.y);
    return out;
}

// Uses EXPECT_TRUE because ASSERT_TRUE needs a function returning void. When the making fails, the
// test is marked failed but still gets the curve back.
std::unique_ptr<CCurve> SplineThrough(std::initializer_list<std::pair<double, double>> pts)
{
    auto c = std::make_unique<CCurve>(1);
    CPointList list;
    for (const auto& [x, y] : pts)
        list.AddPoint(x, y);
    EXPECT_TRUE(c->MakeSplineThroughPoints(&list));
    return c;
}

// A curve without spline data yields an empty list, so a lost spline shows up as a failed
// comparison and not as a null access.
std::vector<std::pair<double, double>> ControlPoints(CCurve& c)
{
    std::vector<std::pair<double, double>> out;
    if (const CSplineData* d = c.GetSplineData())
        for (const CPoint2D& p : d->points)
            out.emplace_back(p.x, p.y);
    return out;
}

// A 20 x 20 square region with a triangular island.
void MakeRegionWithIsland(CCurve& r)
{
    // A failed ASSERT here leaves just this helper; the calling test goes on with the region as it
    // then stands.
    auto outline = Square(0, 0, 20);
    ASSERT_EQ(MakeRegion(r, *outline, true, false, false), 1);
    auto island = Polyline({{5, 5}, {10, 5}, {5, 10}, {5, 5}});
    ASSERT_EQ(AddIsland(r, *island, false, false, false), 1);
}

using Points = std::vector<std::pair<double, double>>;

// Moves change the shape in place, so a new line or square is made for each case. The offset is
// (1, 2) throughout.
TEST(MovePickedVertices, ByKind)
{
    struct Case {
        const char* name;
        std::vector<int> picked;
        Points expected;
    };
    // Line ends: 0 the start, any other number the end.
    const std::vector<Case> lineCases = {
        {"start", {0}, {{1, 2}, {5, 0}}},
        {"end", {1}, {{0, 0}, {6, 2}}},
        {"both ends move the whole line", {0, 1}, {{1, 2}, {6, 2}}},
        {"an end listed twice moves twice", {1, 1}, {{0, 0}, {7, 4}}},
    };
    for (const Case& c : lineCases) {
        auto l = Line(0, 0, 5, 0);
        // The offset is applied once per entry in the list, not once per vertex: with {1, 1} the
        // end (5, 0) becomes (5+1+1, 0+2+2) = (7, 4).
        l->MovePickedVertices(1, 2, c.picked);
        CPoint2D s, e;
        ASSERT_TRUE(l->GetEndPoint(0, s, l->GetPath(1)));
        ASSERT_TRUE(l->GetEndPoint(1, e, l->GetPath(1)));
        EXPECT_EQ(l->GetKind(), CurveKind::Line) << c.name;
        EXPECT_EQ((Points{{s.x, s.y}, {e.x, e.y}}), c.expected) << c.name;
        EXPECT_EQ(l->IsGeometryChanged(), 1) << c.name;
    }
    // The square's vertices are 0 to 4, and 4 repeats 0. Picking either one has to move both, or
    // the ring would open. An index past the last vertex is ignored and leaves the square as it
    // was.
    const std::vector<Case> polyCases = {
        {"inner vertex", {2}, {{0, 0}, {10, 0}, {11, 12}, {0, 10}, {0, 0}}},
        {"first vertex takes the closing one", {0}, {{1, 2}, {10, 0}, {10, 10}, {0, 10}, {1, 2}}},
        {"closing vertex takes the first", {4}, {{1, 2}, {10, 0}, {10, 10}, {0, 10}, {1, 2}}},
        {"beyond the last vertex", {9}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
    };
    for (const Case& c : polyCases) {
        auto sq = Square(0, 0, 10);
        sq->MovePickedVertices(1, 2, c.picked);
        EXPECT_EQ(Vertices(*sq), c.expected) << c.name;
    }
}

// For these kinds the check and the move differ: CanMovePickedVertices answers true, yet the move
// leaves the start at (0, 0). True therefore means "not refused" and does not promise that
// something changes.
TEST(MovePickedVertices, InfiniteLinesAndCirclesStay)
{
    for (int16_t kind : {CurveKind::ConstructionLine, CurveKind::Ray}) {
        CCurve c(1);
        c.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), kind);
        const CRect2D before = c.GetExtents();
        EXPECT_TRUE(c.CanMovePickedVertices(3, 3, {0, 1}));
        c.MovePickedVertices(3, 3, {0, 1});
        CPoint2D s;
        ASSERT_TRUE(c.GetEndPoint(0, s, c.GetPath(1)));
        EXPECT_EQ(s.x, 0);
        EXPECT_EQ(s.y, 0);
        (void)before;
    }
}

// A picture has no vertices to drag one by one, so the picked index does not matter, even 7. The
// reference point goes from (5, 5) by (3, -1) to (8, 4), and the extents shift along without
// changing width.
TEST(MovePickedVertices, PicturesMoveWhole)
{
    for (int picked : {0, 2, 7}) {
        CCurve pic(1);
        MakeTextPicture(pic, {}, CPoint2D(5, 5), 20.0, 10.0, 0.0, 1.0, 1.0, 0);
        // Extents are compared with those taken before the move, so the test need not know how
        // they follow from size and scale.
        const CRect2D before = pic.GetExtents();
        pic.MovePickedVertices(3, -1, {picked});
        const CTextPictureData* d = GetTextPictureData(pic);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->reference.x, 8) << picked;
        EXPECT_EQ(d->reference.y, 4) << picked;
        EXPECT_NEAR(pic.GetExtents().left, before.left + 3, 1e-9) << picked;
        EXPECT_NEAR(pic.GetExtents().Width(), before.Width(), 1e-9) << picked;
    }
}

// Two neighbouring control points may not coincide. Point 1 at (10, 5) moved by (-10, -5) would
// land on point 0, and point 2 at (20, 0) moved by (10, 5) would land on point 3 at (30, 5).
TEST(MovePickedVertices, SplinePointsKeepApart)
{
    struct Case {
        const char* name;
        int picked;
        double dx;
        double dy;
        bool can;
        Points expected;
    };
    // Control points (0,0) (10,5) (20,0) (30,5).
    const std::vector<Case> cases = {
        {"free drag", 1, 0, 2, true, {{0, 0}, {10, 7}, {20, 0}, {30, 5}}},
        {"onto the point before", 1, -10, -5, false, {{0, 0}, {10, 5}, {20, 0}, {30, 5}}},
        {"first onto the second", 0, 10, 5, false, {{0, 0}, {10, 5}, {20, 0}, {30, 5}}},
        {"onto the last point", 2, 10, 5, false, {{0, 0}, {10, 5}, {20, 0}, {30, 5}}},
    };
    for (const Case& c : cases) {
        auto s = SplineThrough({{0, 0}, {10, 5}, {20, 0}, {30, 5}});
        EXPECT_EQ(s->CanMovePickedVertices(c.dx, c.dy, {c.picked}), c.can) << c.name;
        // The move is made even where the check said no. It has to refuse by itself and leave
        // every control point in place, unlike the move of region vertices, which goes ahead.
        s->MovePickedVertices(c.dx, c.dy, {c.picked});
        EXPECT_EQ(s->GetKind(), CurveKind::Spline) << c.name;
        EXPECT_EQ(ControlPoints(*s), c.expected) << c.name;
    }
}

// One run of indexes covers the outline and then the island. The outline's closing vertex does not
// use up a number of its own, so the island's vertex 0 has index 4 and its second vertex index 5.
TEST(MovePickedVertices, RegionBoundariesStayClosedAndValid)
{
    CCurve r(1);
    MakeRegionWithIsland(r);
    // Outline vertices 0..4 (4 the closing one), island from 4 on.
    r.MovePickedVertices(-1, -1, {0});
    // Front and back are both read because picking index 0 must carry the closing vertex along.
    EXPECT_EQ(Vertices(r).front(), std::make_pair(-1.0, -1.0));
    EXPECT_EQ(Vertices(r).back(), std::make_pair(-1.0, -1.0));

    // Dragging the island's second vertex across the outline is done by the
    // move but refused by the test.
    EXPECT_FALSE(r.CanMovePickedVertices(30, 0, {5}));
    // The island's second vertex is at (10, 5). Moving it by 2 gives (12, 5), inside the 20 wide
    // outline; moving it by 30 gives (40, 5), outside.
    EXPECT_TRUE(r.CanMovePickedVertices(2, 0, {5}));
    // MoveRegionVertices reports false for the invalid result but keeps the moved vertex, so it is
    // tried on a copy. The last check shows that the copy has its own island: the vertex in r is
    // still at (10, 5).
    CCurve copy(1);
    copy.Copy(r);
    EXPECT_FALSE(copy.MoveRegionVertices(30, 0, {5}));
    EXPECT_EQ(Vertices(*GetIsland(copy, 0))[1], std::make_pair(40.0, 5.0));
    EXPECT_EQ(Vertices(*GetIsland(r, 0))[1], std::make_pair(10.0, 5.0));
}

// The grip names its curve by id and sits on the corner (10, 0). The test reads sq after the move,
// so the collection has to change that very entity: (10+5, 0) = (15, 0).
TEST(MovePickedVertices, CollectionReplaysThroughTheEntity)
{
    CQVKCurves curves;
    CCurve* sq = curves.AddNewCurve(nullptr);
    sq->Copy(*Square(0, 0, 10));
    CSelectedGripArray grips;
    grips.Add(sq->id, 1, CPoint2D(10, 0));
    ASSERT_TRUE(curves.CanMoveGripGroups(5, 0, grips));
    curves.MoveGripGroups(5, 0, grips);
    EXPECT_EQ(Vertices(*sq)[1], std::make_pair(15.0, 0.0));
}

// Where the new vertex goes depends on the click: between the ends of the nearest segment, or
// before the start or after the end of an open polyline. In the closed square (-4, 5) is nearest
// the left side, so it goes between (0, 10) and the closing (0, 0), which stays last.
TEST(InsertVertexNear, Polylines)
{
    struct Case {
        const char* name;
        bool closed;
        CPoint2D click;
        bool inserted;
        Points expected;
    };
    const Points open = {{0, 0}, {10, 0}, {10, 10}};
    const std::vector<Case> cases = {
        {"into a segment", false, CPoint2D(5, 1), true, {{0, 0}, {5, 1}, {10, 0}, {10, 10}}},
        {"on a vertex inserts nothing", false, CPoint2D(10, 0), false, open},
        {"on the start inserts nothing", false, CPoint2D(0, 0), false, open},
        {"beyond the end appends", false, CPoint2D(10, 14), true, {{0, 0}, {10, 0}, {10, 10}, {10, 14}}},
        {"before the start prepends", false, CPoint2D(-4, 0), true, {{-4, 0}, {0, 0}, {10, 0}, {10, 10}}},
        {"closed: into the nearest segment",
         true,
         CPoint2D(-4, 5),
         true,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-4, 5}, {0, 0}}},
    };
    for (const Case& c : cases) {
        auto p = c.closed ? Square(0, 0, 10) : Polyline({{0, 0}, {10, 0}, {10, 10}});
        // A single grip point serves as a marker. An insertion must empty the grip list, as the
        // old grips no longer match the vertices, while a refused click must leave the one grip
        // there.
        p->GripPoints().AddPoint(1, 1);
        const Points before = Vertices(*p);
        // This check looks at the curve and not at the click, so it is true even in the cases
        // where the click inserts nothing.
        EXPECT_TRUE(CanInsertVertex(*p));
        EXPECT_EQ(InsertVertexNear(*p, c.click), c.inserted) << c.name;
        EXPECT_EQ(Vertices(*p), c.inserted ? c.expected : before) << c.name;
        EXPECT_EQ(p->GetGripPoints().GetSize(), c.inserted ? 0 : 1) << c.name;
    }
}

// The half circle is given the polyline kind, so it counts as a polyline of one arc segment. A
// straight split would shorten it; the length has to stay 5 times pi, about 15.71.
TEST(InsertVertexNear, ArcSegmentKeepsItsShape)
{
    auto a = Arc(0, 0, 5, 0, kPi);
    a->kind = CurveKind::Polyline;
    const double length = GetMeasure(*a);
    // A click on the arc splits it into two arcs of the same circle.
    ASSERT_TRUE(InsertVertexNear(*a, CPoint2D(5 * std::cos(1.0), 5 * std::sin(1.0))));
    EXPECT_EQ(SegmentCount(*a), 2);
    EXPECT_NEAR(GetMeasure(*a), length, 1e-9);
    // The split is at angle 1, while (0, 5) lies at pi/2, about 1.57. This point therefore tests
    // the second of the two arcs.
    EXPECT_LT(a->DistanceToPath(0, 5), 1e-9);
}

TEST(InsertVertexNear, SplinesAndRegions)
{
    auto s = SplineThrough({{0, 0}, {10, 5}, {20, 0}, {30, 5}});
    EXPECT_FALSE(InsertVertexNear(*s, CPoint2D(10, 5))) << "on a control point";
    // The click lies past the last control point (30, 5), so it is added at the end and the spline
    // now has five points.
    ASSERT_TRUE(InsertVertexNear(*s, CPoint2D(40, 5)));
    EXPECT_EQ(ControlPoints(*s).back(), std::make_pair(40.0, 5.0));
    CPoint2D mid;
    {
        // A point of the curve between the second and third control points.
        auto probe = SplineThrough({{0, 0}, {10, 5}, {20, 0}, {30, 5}, {40, 5}});
        PathParam param{};
        int span = 0;
        double t = 0;
        // Projecting (15, 3) gives a span and a parameter; evaluating these gives mid, a point
        // lying on the curve itself.
        ASSERT_TRUE(probe->ProjectPoint(span, t, 15, 3, nullptr, probe->GetPath(0)));
        param.span = span;
        param.t = t;
        ASSERT_TRUE(probe->GetPointAtParam(param, mid.x, mid.y, probe->GetPath(0)));
    }
    // The clicked point becomes a control point at index 2, between (10, 5) and (20, 0), and the
    // later ones move up: five become six.
    ASSERT_TRUE(InsertVertexNear(*s, mid));
    const Points cp = ControlPoints(*s);
    ASSERT_EQ(cp.size(), 6u);
    EXPECT_NEAR(cp[2].first, mid.x, 1e-12);
    EXPECT_NEAR(cp[2].second, mid.y, 1e-12);

    CCurve r(1);
    MakeRegionWithIsland(r);
    EXPECT_FALSE(InsertVertexNear(r, CPoint2D(20, 20))) << "on a corner";
    // The click is 0.5 from the island's lower edge at y = 5 but 4.5 from the outline's at y = 0.
    // The island grows from four entries to five and the outline keeps its five.
    ASSERT_TRUE(InsertVertexNear(r, CPoint2D(7, 4.5))) << "nearest the island";
    EXPECT_EQ(Vertices(*GetIsland(r, 0)).size(), 5u);
    EXPECT_EQ(Vertices(r).size(), 5u);
}

// An open polyline of three vertices may lose one, but one of two vertices may not. In the closed
// square, taking vertex 0 away makes (10, 0) the new start, and the closing vertex must follow it,
// so five entries become four.
TEST(RemoveVertex, ByKind)
{
    struct Case {
        const char* name;
        Points shape;
        int index;
        bool removed;
        Points expected;
    };
    const std::vector<Case> cases = {
        {"inner vertex", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, true, {{0, 0}, {10, 10}, {0, 10}}},
        {"last vertex", {{0, 0}, {10, 0}, {10, 10}}, 2, true, {{0, 0}, {10, 0}}},
        {"out of range", {{0, 0}, {10, 0}, {10, 10}}, 3, false, {{0, 0}, {10, 0}, {10, 10}}},
        {"two segments is the least", {{0, 0}, {10, 0}}, 0, false, {{0, 0}, {10, 0}}},
        {"closed: the first keeps the ring closed",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         0,
         true,
         {{10, 0}, {10, 10}, {0, 10}, {10, 0}}},
    };
    for (const Case& c : cases) {
        auto p = std::make_unique<CCurve>(1);
        p->BeginPolyline(c.shape[0].first, c.shape[0].second);
        // Starts at 1 because BeginPolyline has already placed the first point.
        for (std::size_t i = 1; i < c.shape.size(); ++i)
            p->AddPoint(c.shape[i].first, c.shape[i].second);
        EXPECT_EQ(RemoveVertex(*p, c.index), c.removed) << c.name;
        EXPECT_EQ(Vertices(*p), c.expected) << c.name;
    }

    // Splines obey the same limit: three control points may become two, and then CanRemoveVertex
    // turns false.
    auto three = SplineThrough({{0, 0}, {10, 5}, {20, 0}});
    EXPECT_TRUE(CanRemoveVertex(*three));
    EXPECT_TRUE(RemoveVertex(*three, 1));
    EXPECT_EQ(ControlPoints(*three), (Points{{0, 0}, {20, 0}}));
    EXPECT_FALSE(CanRemoveVertex(*three));

    auto line = Line(0, 0, 1, 1);
    EXPECT_FALSE(CanRemoveVertex(*line));
    EXPECT_FALSE(CanInsertVertex(*line));
}

TEST(RemoveVertex, RegionsStayValid)
{
    // Taking the outline's corner next to the island away would leave the
    // island outside.
    CCurve r(1);
    auto outline = Square(0, 0, 20);
    ASSERT_EQ(MakeRegion(r, *outline, true, false, false), 1);
    auto island = Polyline({{17, 17}, {17, 19}, {19, 19}, {19, 17}, {17, 17}});
    ASSERT_EQ(AddIsland(r, *island, true, false, false), 1);
    ASSERT_TRUE(CanRemoveVertex(r));
    const Points before = Vertices(r);
    // Vertex 2 is the corner (20, 20). Without it the outline is a triangle bounded by x + y = 20,
    // and the island's nearest corner (17, 17) has the sum 34. The removal is refused, and the
    // outline must read exactly as before.
    EXPECT_FALSE(RemoveVertex(r, 2));
    EXPECT_EQ(Vertices(r), before);
    EXPECT_FALSE(RemoveVertexNear(r, CPoint2D(5, 5))) << "no vertex there";
    // Removing (0, 0) instead leaves the half where x + y is at least 20, which still holds the
    // island, so the region stays valid.
    EXPECT_TRUE(RemoveVertexNear(r, CPoint2D(0, 0)));
    EXPECT_EQ(Vertices(r).size(), before.size() - 1);
    EXPECT_EQ(IsValidRegion(r), 1);
}

}  // namespace
