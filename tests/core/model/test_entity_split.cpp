// Splitting entities at positions along their paths.

#include "EntityShapes.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/EntitySplit.h"

#include "core/geometry/path/curve/PathEval.h"

#include <vector>

namespace {
using namespace entity_test;

// Checks that entities are cut at given positions into the right pieces, in the right order and of
// the right kind. Most tests turn points into path positions with PositionsOf, pass these to
// SplitAtPositions with an empty collection, and read the pieces back by index. Start and End give
// the end points of an entity or piece. The sub-path functions, which cut a bare path instead of
// an entity, are tested directly.
class EntitySplitting : public EntityOpsTest {};

// Positions of points on the entity's path, in the order given.
std::vector<PathParam> PositionsOf(CCurve& c, std::initializer_list<PathPoint> points)
{
    std::vector<PathParam> out;
    for (const PathPoint& p : points) {
        PathParam param{};
        PathPoint foot{};
        // A failed projection is reported but still adds an entry, so the result keeps one
        // position for each point. ASSERT_TRUE cannot be used here, since it returns without a
        // value.
        EXPECT_TRUE(path_project_point(c.GetPath(), p, &param, &foot));
        out.push_back(param);
    }
    return out;
}

PathPoint Start(CCurve& c)
{
    CPoint2D p;
    c.GetEndPoint(0, p);
    return {p.x, p.y};
}

PathPoint End(CCurve& c)
{
    CPoint2D p;
    c.GetEndPoint(1, p);
    return {p.x, p.y};
}

TEST_F(EntitySplitting, ClosedPolylineNeedsTwoCuts)
{
    auto square = Square(0, 0, 10);
    CQVKCurves target;
    // A closed path has no ends, so a single cut would only open it. That counts as no split, and
    // the target stays empty.
    EXPECT_FALSE(SplitAtPositions(*square, target, PositionsOf(*square, {{5, 0}}), false));
    EXPECT_EQ(target.GetSize(), 0);

    ASSERT_TRUE(SplitAtPositions(*square, target, PositionsOf(*square, {{10, 5}, {5, 10}}), false));
    ASSERT_EQ(target.GetSize(), 2);
    CCurve& first = *target.GetAt(0);
    CCurve& second = *target.GetAt(1);
    EXPECT_EQ(SegmentCount(first), 2);  // (10, 5) - (10, 10) - (5, 10)
    // The second runs from (5, 10) round through the start vertex (0, 0) to (10, 5).
    EXPECT_EQ(SegmentCount(second), 4);
    EXPECT_NEAR(Start(second).x, 5.0, 1e-9);
    EXPECT_NEAR(End(second).y, 5.0, 1e-9);
    CPointList v;
    second.GetVertices(v);
    // The start vertex must survive as an ordinary vertex inside the second piece; the piece is
    // not broken there.
    EXPECT_TRUE(v.HasPointNear(CPoint2D(0, 0), 1e-9));
    // The first piece measures 5 + 5 = 10 and the second 5 + 10 + 10 + 5 = 30, together the
    // square's outline of 40.
    EXPECT_NEAR(GetMeasure(first) + GetMeasure(second), 40.0, 1e-9);
}

TEST_F(EntitySplitting, OpenPolylineAtAVertexAndAtItsStart)
{
    auto e = Polyline({{0, 0}, {10, 0}, {10, 10}});
    CQVKCurves target;
    // Position 1.0 on segment 0 is the end of that segment, the vertex (10, 0). Both pieces must
    // meet exactly there, hence the comparisons without a tolerance.
    ASSERT_TRUE(SplitAtPositions(*e, target, {PathParam{1.0, 0}}, false));
    ASSERT_EQ(target.GetSize(), 2);
    EXPECT_EQ(End(*target.GetAt(0)).x, 10.0);
    EXPECT_EQ(End(*target.GetAt(0)).y, 0.0);
    EXPECT_EQ(Start(*target.GetAt(1)).x, 10.0);
    EXPECT_EQ(Start(*target.GetAt(1)).y, 0.0);

    CQVKCurves atStart;
    ASSERT_TRUE(SplitAtPositions(*e, atStart, {PathParam{0.0, 0}}, false));
    ASSERT_EQ(atStart.GetSize(), 1) << "no zero-length head";
    EXPECT_EQ(SegmentCount(*atStart.GetAt(0)), 2);
}

TEST_F(EntitySplitting, CircleInThreeCounterClockwiseArcs)
{
    auto circle = Circle(0, 0, 10);
    CQVKCurves target;
    const PathPoint cuts[] = {{10, 0}, {0, 10}, {-10, 0}};
    // The last argument asks for selected pieces: with true each arc has its grips, while the arc
    // test below passes false and expects no selection.
    ASSERT_TRUE(SplitAtPositions(*circle, target, PositionsOf(*circle, {cuts[0], cuts[1], cuts[2]}), true));
    ASSERT_EQ(target.GetSize(), 3);
    // The third arc runs from (-10, 0) through the bottom back to (10, 0), so it sweeps half the
    // circle and the three add up to 2 pi.
    const double sweeps[] = {kPi / 2, kPi / 2, kPi};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        CCurve& arc = *target.GetAt(k);
        EXPECT_EQ(arc.GetKind(), CurveKind::Arc);
        EXPECT_TRUE(arc.IsSelectedWithGrips());
        CSegment s;
        ASSERT_TRUE(arc.GetSegment(s, 0, false));
        EXPECT_NEAR(s.sweep, sweeps[k], 1e-9);
        EXPECT_NEAR(s.sx, cuts[k].x, 1e-9);
        // The index wraps round, so the third arc has to end at the first cut.
        EXPECT_NEAR(s.ey, cuts[(k + 1) % 3].y, 1e-9);
    }
}

TEST_F(EntitySplitting, ArcPiecesArePolylinesAndShortArcsStraight)
{
    auto arc = Arc(0, 0, 10, 0, kPi);
    arc->color = 5;
    arc->layer = 2;
    CQVKCurves target;
    ASSERT_TRUE(SplitAtPositions(*arc, target, PositionsOf(*arc, {{0, 10}}), false));
    ASSERT_EQ(target.GetSize(), 2);
    for (int k = 0; k < 2; ++k) {
        CCurve& piece = *target.GetAt(k);
        // The pieces of an arc are polylines holding one arc segment, unlike those of a circle,
        // which are arcs. Colour and layer come from the source entity.
        EXPECT_EQ(piece.GetKind(), CurveKind::Polyline);
        EXPECT_EQ(piece.color, 5);
        EXPECT_EQ(piece.layer, 2);
        EXPECT_FALSE(piece.IsSelected());
        CSegment s;
        ASSERT_TRUE(piece.GetSegment(s, 0, false));
        EXPECT_EQ(s.arc, 1);
        EXPECT_NEAR(s.sweep, kPi / 2, 1e-9);
    }

    // A flat arc of length 0.5 between two straight segments, cut in the
    // first and last segment: the piece keeps it as its chord.
    auto e = Polyline({{-10, 0}, {0, 0}});
    // The centre (0, 100) with radius 100 and start angle -pi / 2 begins the arc at (0, 0), the
    // end of the line before it. Its length is 100 * 0.005 = 0.5.
    e->AddArc(0, 100, 100, -kPi / 2, 0.005, 1, false);
    ASSERT_EQ(SegmentCount(*e), 2) << "the flat arc was stored as a chord already";
    PathObj* p = e->GetPath(1);
    // A bulge is the tangent of a quarter of the sweep. Writing it into vertex 1, where the flat
    // segment starts, makes sure the source holds an arc; with a chord there already, the loop
    // below would prove nothing.
    path_poly_body_of(p)->vertices[1].bulge = std::tan(0.005 / 4);
    e->AddPoint(10, 1);
    PathObjPtr between(SubPathBetween(p, PathParam{0.5, 0}, PathParam{2.5, 2}));
    ASSERT_TRUE(between);
    for (int i = 0; i + 1 < path_vertex_count(between.get()); ++i) {
        // Starts as true so that a call which leaves it unwritten fails the check.
        bool isArc = true;
        path_poly_segment(between.get(), i, &isArc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_FALSE(isArc) << i;
    }
}

TEST_F(EntitySplitting, LineAtTwoPoints)
{
    auto line = Line(0, 0, 10, 0);
    CQVKCurves target;
    // The cuts at 2, 2 and 7 give pieces of length 2, 5 and 3.
    ASSERT_TRUE(SplitAtPositions(*line, target, PositionsOf(*line, {{2, 0}, {2, 0}, {7, 0}}), false));
    ASSERT_EQ(target.GetSize(), 3) << "the repeated cut adds no piece";
    EXPECT_EQ(target.GetAt(0)->GetKind(), CurveKind::Line);
    EXPECT_NEAR(GetMeasure(*target.GetAt(1)), 5.0, 1e-12);
}

TEST_F(EntitySplitting, SubPaths)
{
    // Three segments of length 10, so position 1.5 lies 15 along the path of 30. From 0.5 to 2.5
    // is 20, and from 1.2 to 1.7 is 5.
    auto e = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    PathObj* p = e->GetPath(1);
    struct {
        const char* name;
        PathObj* piece;
        // A value below 0 marks a case that must give no path at all.
        double length;
    } cases[] = {
        {"from inside segment 1", SubPathFrom(p, {1.5, 1}), 15},
        {"to inside segment 1", SubPathTo(p, {1.5, 1}), 15},
        {"to the end of segment 1", SubPathTo(p, {2.0, 1}), 20},
        {"between segments 0 and 2", SubPathBetween(p, {0.5, 0}, {2.5, 2}), 20},
        {"within one segment", SubPathBetween(p, {1.2, 1}, {1.7, 1}), 5},
        {"one point", SubPathBetween(p, {1.2, 1}, {1.2, 1}), -1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sub-path functions hand over a new path; owning it here frees it on every way out of
        // this pass.
        PathObjPtr owned(c.piece);
        if (c.length < 0) {
            EXPECT_EQ(c.piece, nullptr);
            continue;
        }
        ASSERT_NE(c.piece, nullptr);
        EXPECT_NEAR(path_length(c.piece), c.length, 1e-9);
    }
    auto circle = Circle(0, 0, 1);
    // A closed path has no end to run to, so there is no piece from a position onwards.
    EXPECT_EQ(SubPathFrom(circle->GetPath(1), {0.5, 0}), nullptr);
}

TEST_F(EntitySplitting, KindsThatDoNotSplit)
{
    auto text = Line(0, 0, 1, 0);
    text->kind = CurveKind::Text;
    CQVKCurves target;
    EXPECT_FALSE(SplitAtPositions(*text, target, {PathParam{0.5, 1}}, false));
    auto line = Line(0, 0, 1, 0);
    // An empty list of positions is refused too, instead of giving the whole line back as one
    // piece.
    EXPECT_FALSE(SplitAtPositions(*line, target, {}, false));
    EXPECT_EQ(target.GetSize(), 0);
}

}  // namespace

namespace {
using namespace entity_test;

TEST_F(EntitySplitting, EllipseAndEllipticalArcPieces)
{
    auto ellipse = std::make_unique<CCurve>(1);
    ellipse->MakeEllipse(0, 0, 20, 10, 0.0);
    CQVKCurves target;
    // The cuts lie at the two ends of the long axis and halve the ellipse.
    ASSERT_TRUE(SplitAtPositions(*ellipse, target, PositionsOf(*ellipse, {{20, 0}, {-20, 0}}), false));
    ASSERT_EQ(target.GetSize(), 2);
    const double whole = GetMeasure(*ellipse);
    double sum = 0.0;
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(target.GetAt(k)->GetKind(), CurveKind::EllipticalArc);
        sum += GetMeasure(*target.GetAt(k));
    }
    EXPECT_NEAR(sum, whole, 1e-3 * whole);
    // The upper half first: it runs through (0, 10).
    CPointList v;
    target.GetAt(0)->GetVertices(v);
    EXPECT_TRUE(v.HasPointNear(CPoint2D(0, 10), 0.05));

    // An elliptical arc cut once gives the piece before and the piece after.
    CCurve& upper = *target.GetAt(0);
    // A collection of its own for the halves, as the arc being cut lives in target.
    CQVKCurves halves;
    ASSERT_TRUE(SplitAtPositions(upper, halves, PositionsOf(upper, {{0, 10}}), false));
    ASSERT_EQ(halves.GetSize(), 2);
    EXPECT_NEAR(GetMeasure(*halves.GetAt(0)) + GetMeasure(*halves.GetAt(1)), GetMeasure(upper),
                1e-3 * GetMeasure(upper));
}

}  // namespace
