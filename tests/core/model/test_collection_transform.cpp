// Collection-wide transforms, the rectangular and polar arrays, align, the
// general affine transform of single entities and the stretch of picked
// vertices.

#include "EntityShapes.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/kinds/xref/XrefKind.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/EntityProjection.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/curve/PathEval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

using namespace entity_test;

namespace {

// Base of the transform tests, with an own collection per test. New copies are appended behind
// their sources, so the tests find them by index from the number of sources on.
class CollectionTransform : public EntityOpsTest {
protected:
    // A unit line from (0, 0) to (1, 0), selected with grips.
    CCurve* AddSelectedUnitLine()
    {
        CCurve* c = curves.AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
        c->SetSelected(true, 1);
        return c;
    }
    // Collects the start points of the entities from index `first` to the end, which skips the
    // sources. Coordinates are rounded to nine decimals because a turn by pi / 2 leaves residues
    // near 1e-16, and the lists are compared for exact equality.
    std::vector<std::pair<double, double>> StartsFrom(int first)
    {
        std::vector<std::pair<double, double>> out;
        for (int i = first; i < curves.GetSize(); ++i) {
            CPoint2D p;
            EXPECT_TRUE(curves.GetAt(i)->GetEndPoint(0, p));
            out.emplace_back(std::round(p.x * 1e9) / 1e9, std::round(p.y * 1e9) / 1e9);
        }
        return out;
    }

    CQVKCurves curves;
};

// Index 0 asks for the start and index 1, in EndOf, for the end. A failed lookup is recorded as a
// test failure, but the helper still returns a point and the test runs on.
CPoint2D StartOf(CCurve& c)
{
    CPoint2D p;
    EXPECT_TRUE(c.GetEndPoint(0, p));
    return p;
}

CPoint2D EndOf(CCurve& c)
{
    CPoint2D p;
    EXPECT_TRUE(c.GetEndPoint(1, p));
    return p;
}

}  // namespace

TEST_F(CollectionTransform, RectangularArrayPlacesCopiesRowByRow)
{
    AddSelectedUnitLine();
    ASSERT_TRUE(curves.ArrayRectangular(3, 2, 10, 5, 0, 0));
    // The source itself fills the first cell, so 3 columns by 2 rows make 5 copies. Columns run
    // fastest: the rest of the first row comes first, then the whole second row at y = 5.
    EXPECT_EQ(StartsFrom(1), (std::vector<std::pair<double, double>>{{10, 0}, {20, 0}, {0, 5}, {10, 5}, {20, 5}}));
    // The copies are selected like their source; the grips go.
    EXPECT_EQ(curves.CountSelected(), 6);
    EXPECT_FALSE(curves.GetAt(0)->IsSelectedWithGrips());
}

TEST_F(CollectionTransform, RectangularArrayAlongTurnedAxes)
{
    constexpr double kPi = std::numbers::pi;
    AddSelectedUnitLine();
    ASSERT_TRUE(curves.ArrayRectangular(2, 2, 10, 5, kPi / 2, kPi / 2));
    // The first angle turns the column direction from the x axis, so 10 at pi / 2 becomes (0, 10).
    // The second turns the row direction from the y axis, so 5 at pi / 2 becomes (-5, 0). The last
    // copy is the sum of both.
    EXPECT_EQ(StartsFrom(1), (std::vector<std::pair<double, double>>{{0, 10}, {-5, 0}, {-5, 10}}));
}

TEST_F(CollectionTransform, RectangularArrayRefusals)
{
    struct Case {
        const char* name;
        int columns, rows;
        double dx, dy;
        bool selection;
        bool ok;
        int copies;
    };
    // A spacing is required only in a direction with more than one item, and 1e-9 counts as no
    // spacing. A refused call returns false and leaves the single source alone, while 1 x 1 is a
    // success that adds nothing.
    const Case cases[] = {
        {"1 x 1 makes nothing", 1, 1, 0, 0, true, true, 0},
        {"three columns without spacing", 3, 1, 0, 5, true, false, 0},
        {"two rows without spacing", 1, 2, 5, 1e-9, true, false, 0},
        {"no columns", 0, 2, 5, 5, true, false, 0},
        {"negative rows", 2, -1, 5, 5, true, false, 0},
        {"no selection", 2, 2, 5, 5, false, false, 0},
        {"one column ignores dx", 1, 2, 0, 5, true, true, 1},
    };
    for (const Case& c : cases) {
        CQVKCurves local;
        CCurve* e = local.AddNewCurve(nullptr);
        e->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
        e->SetSelected(c.selection, 1);
        EXPECT_EQ(local.ArrayRectangular(c.columns, c.rows, c.dx, c.dy, 0, 0), c.ok) << c.name;
        EXPECT_EQ(local.GetSize(), 1 + c.copies) << c.name;
    }
}

TEST_F(CollectionTransform, PolarArrayModes)
{
    constexpr double kPi = std::numbers::pi;
    struct Case {
        const char* name;
        // `count` includes the source, so a successful row yields one copy fewer than the number
        // of items.
        int mode, count;
        double fill, step;
        bool ok;
        std::vector<double> angles;  // of the copies' base points, degrees
    };
    // Mode 0 divides the fill by the count: half a turn over 4 items gives 45 degrees, so the last
    // item stands at 135 and not at 180. Mode 1 takes count and step, and the count -3 works as 3.
    // Mode 2 gets the count from fill over step, 90 / 30 = 3, and the sign of the fill sets the
    // direction.
    const Case cases[] = {
        {"mode 0 full turn", 0, 4, 2 * kPi, 0, true, {90, 180, -90}},
        {"mode 0 half turn", 0, 4, kPi, 0, true, {45, 90, 135}},
        {"mode 0 without count", 0, 0, kPi, 0, false, {}},
        {"mode 1 by step", 1, -3, 0, kPi / 4, true, {45, 90}},
        {"mode 1 without step", 1, 3, 0, 1e-9, false, {}},
        // Three items turning clockwise.
        {"mode 2 clockwise fill", 2, 0, -kPi / 2, kPi / 6, true, {-30, -60}},
        {"mode 2 without fill", 2, 0, 0, kPi / 6, false, {}},
        {"unknown mode", 5, 3, kPi, kPi, false, {}},
    };
    for (const Case& c : cases) {
        CQVKCurves local;
        CCurve* e = local.AddNewCurve(nullptr);
        e->MakeSegment(CPoint2D(10, 0), CPoint2D(11, 0), CurveKind::Line);
        e->SetSelected(true, 1);
        // The point (10, 0) is the base point that travels around the centre, and it coincides
        // with the start of the line. Every copy is shifted by the way this point has moved.
        EXPECT_EQ(local.ArrayPolar(CPoint2D(0, 0), false, 10, 0, c.mode, c.count, c.fill, c.step), c.ok) << c.name;
        ASSERT_EQ(local.GetSize(), 1 + static_cast<int>(c.angles.size())) << c.name;
        for (std::size_t k = 0; k < c.angles.size(); ++k) {
            CCurve& copy = *local.GetAt(static_cast<int>(k) + 1);
            const CPoint2D s = StartOf(copy);
            // atan2 answers between -180 and 180 degrees, which is why the third copy of the full
            // turn is listed as -90 and not as 270.
            EXPECT_NEAR(std::atan2(s.y, s.x) * 180 / kPi, c.angles[k], 1e-9) << c.name;
            EXPECT_NEAR(std::hypot(s.x, s.y), 10, 1e-9) << c.name;
            // Moved, not turned: the copy keeps its direction.
            const CPoint2D end = EndOf(copy);
            EXPECT_NEAR(end.x - s.x, 1, 1e-9) << c.name;
        }
    }
}

TEST_F(CollectionTransform, PolarArrayTurnsItemsWhenAsked)
{
    constexpr double kPi = std::numbers::pi;
    CCurve* e = curves.AddNewCurve(nullptr);
    e->MakeSegment(CPoint2D(10, 0), CPoint2D(11, 0), CurveKind::Line);
    e->SetSelected(true, 1);
    // Two items over half a turn are 90 degrees apart. With turning on, the whole line goes around
    // the centre: (10, 0) lands on (0, 10) and (11, 0) on (0, 11), so the copy points up.
    ASSERT_TRUE(curves.ArrayPolar(CPoint2D(0, 0), true, 10, 0, 0, 2, kPi, 0));
    ASSERT_EQ(curves.GetSize(), 2);
    const CPoint2D s = StartOf(*curves.GetAt(1));
    const CPoint2D end = EndOf(*curves.GetAt(1));
    EXPECT_NEAR(s.x, 0, 1e-9);
    EXPECT_NEAR(s.y, 10, 1e-9);
    EXPECT_NEAR(end.y, 11, 1e-9);
}

TEST_F(CollectionTransform, AlignInPlaceOrByCopies)
{
    CCurve* line = AddSelectedUnitLine();
    // Coincident source points are refused.
    EXPECT_FALSE(curves.AlignSelection(CPoint2D(0, 0), CPoint2D(0, 0), CPoint2D(1, 1), CPoint2D(2, 2), true, nullptr));
    EXPECT_EQ(curves.GetSize(), 1);

    // Without a step: a transformed copy, deselected; the source stays.
    ASSERT_TRUE(curves.AlignSelection(CPoint2D(0, 0), CPoint2D(1, 0), CPoint2D(5, 5), CPoint2D(5, 7), true, nullptr));
    ASSERT_EQ(curves.GetSize(), 2);
    CCurve* copy = curves.GetAt(1);
    EXPECT_FALSE(copy->IsSelected());
    EXPECT_TRUE(line->IsSelected());
    EXPECT_NEAR(EndOf(*copy).x, 5, 1e-9);
    EXPECT_NEAR(EndOf(*copy).y, 7, 1e-9);
    EXPECT_NEAR(EndOf(*line).x, 1, 1e-12);

    // With a step the selection itself is placed, without scaling here.
    CUndoStep step;
    ASSERT_TRUE(curves.AlignSelection(CPoint2D(0, 0), CPoint2D(1, 0), CPoint2D(5, 5), CPoint2D(5, 7), false, &step));
    EXPECT_EQ(curves.GetSize(), 2);
    // The step keeps the entity as it was before.
    EXPECT_EQ(std::vector<int32_t>(step.curveIds.begin(), step.curveIds.end()), std::vector<int32_t>{line->id});
    // Without scaling the line keeps its length of 1, so its end stops at (5, 6) on the way to the
    // target point (5, 7).
    EXPECT_NEAR(StartOf(*line).x, 5, 1e-9);
    EXPECT_NEAR(EndOf(*line).y, 6, 1e-9);
}

TEST_F(CollectionTransform, WholeCollectionAndErasedEntities)
{
    CCurve* live = curves.AddNewCurve(nullptr);
    live->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    CCurve* erased = curves.AddNewCurve(nullptr);
    erased->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    // The two entities start out identical, so from here on any difference between them shows
    // which operations pass over erased entities.
    erased->eraseMark = 2;

    // Moving reaches erased entities, but mirroring does not: the live start goes from 1 to -1
    // across the y axis and the erased one stays at 1.
    curves.MoveAll(1, 0);
    EXPECT_NEAR(StartOf(*erased).x, 1, 1e-12);
    curves.MirrorAll(CPoint2D(0, 0), CPoint2D(0, 1));
    EXPECT_NEAR(StartOf(*live).x, -1, 1e-12);
    EXPECT_NEAR(StartOf(*erased).x, 1, 1e-12);

    CTransform2D shift;
    shift.Translate(0, 3);
    // TransformAll treats erased entities by the sort of transform. A pure shift reaches them,
    // giving (1, 3), while the quarter turn below leaves them there and takes the live start from
    // (-1, 3) to (-3, -1).
    curves.TransformAll(shift);
    EXPECT_NEAR(StartOf(*erased).y, 3, 1e-12);
    CTransform2D turn;
    turn.Rotate(std::numbers::pi / 2);
    curves.TransformAll(turn);
    EXPECT_NEAR(StartOf(*erased).y, 3, 1e-12);
    EXPECT_NEAR(StartOf(*live).x, -3, 1e-9);
    // An identity transform leaves the coordinates as they are.
    curves.TransformAll(CTransform2D());
    EXPECT_NEAR(StartOf(*live).x, -3, 1e-9);

    // Rotating and scaling through their own methods do reach erased entities: (1, 3) turns to
    // (-1, -3) and doubles to (-2, -6).
    curves.RotateAll(CPoint2D(0, 0), std::numbers::pi);
    curves.ScaleAll(CPoint2D(0, 0), 2);
    EXPECT_NEAR(StartOf(*erased).x, -2, 1e-9);
    EXPECT_NEAR(StartOf(*erased).y, -6, 1e-9);
}

TEST_F(CollectionTransform, SlantByKind)
{
    constexpr double kPi = std::numbers::pi;
    CTransform2D stretch;
    // Doubles x and keeps y. The circle of radius 3 around (1, 0) so becomes an ellipse around (2,
    // 0) with half axes 6 and 3.
    stretch.ScaleAbout(CPoint2D(0, 0), 2, 1);

    // A circle under unequal scaling becomes the ellipse it maps onto.
    auto circle = Circle(1, 0, 3);
    circle->ApplyTransform(stretch, nullptr);
    ASSERT_EQ(circle->GetKind(), CurveKind::Ellipse);
    PathPoint centre{};
    double a = 0, b = 0, rotation = 0;
    ASSERT_TRUE(path_curve_query(circle->GetPath(1), &centre, &a, &b, &rotation));
    EXPECT_NEAR(centre.x, 2, 1e-9);
    // Compared as larger and smaller, because either of the two half axes may be reported first.
    EXPECT_NEAR(std::max(a, b), 6, 1e-9);
    EXPECT_NEAR(std::min(a, b), 3, 1e-9);

    // A circle turned and scaled uniformly keeps its shape but, turned, is
    // kept as an ellipse of equal radii.
    auto round = Circle(1, 0, 3);
    CTransform2D similar;
    similar.RotateAbout(CPoint2D(0, 0), 0.3);
    similar.ScaleAbout(CPoint2D(0, 0), 2, 2);
    round->ApplyTransform(similar, nullptr);
    EXPECT_EQ(round->GetKind(), CurveKind::Ellipse);
    ASSERT_TRUE(path_curve_query(round->GetPath(1), &centre, &a, &b, &rotation));
    EXPECT_NEAR(a, 6, 1e-9);
    EXPECT_NEAR(b, 6, 1e-9);

    // A smart shape under any non-trivial transform becomes a polyline and stays one.
    CCurve shape(1);
    ASSERT_TRUE(shape.MakeSmartShapeRect(CPoint2D(0, 0), 4, 2, 0, 0, 0));
    shape.ApplyTransform(similar, nullptr);
    EXPECT_EQ(shape.GetKind(), CurveKind::Polyline);
    // The record of the smart shape goes with its kind; a polyline has none, so nothing is left
    // that could rebuild the old shape.
    EXPECT_EQ(shape.GetRecord(), nullptr);
    shape.ApplyTransform(stretch, nullptr);
    EXPECT_EQ(shape.GetKind(), CurveKind::Polyline);

    // An arc under a shear becomes the elliptical arc through the mapped points.
    auto arc = Arc(0, 0, 5, 0, kPi);
    CTransform2D shear;
    // This shear moves points along x only, so the highest point of the arc keeps y = 5.
    shear.Shear(0, 0.4);
    arc->ApplyTransform(shear, nullptr);
    EXPECT_EQ(arc->GetKind(), CurveKind::EllipticalArc);
    CPoint2D top(0, 5);
    shear.TransformXY(top);
    EXPECT_NEAR(arc->GetExtents().top, 5, 1e-5);
    ASSERT_TRUE(path_curve_query(arc->GetPath(1), &centre, &a, &b, &rotation));
    // Checks that the mapped top lies on the new ellipse: the offset from the centre is turned
    // back by the ellipse's rotation and divided by the half axes. A point on the ellipse then has
    // squares that add up to 1.
    const double ux = top.x - centre.x, uy = top.y - centre.y;
    const double along = (ux * std::cos(rotation) + uy * std::sin(rotation)) / a;
    const double across = (-ux * std::sin(rotation) + uy * std::cos(rotation)) / b;
    EXPECT_NEAR(along * along + across * across, 1.0, 1e-9);
}

TEST_F(CollectionTransform, SlantedEllipticalArcKeepsItsMappedEnds)
{
    struct Case {
        const char* name;
        CTransform2D t;
    };
    std::vector<Case> cases(3);
    cases[0].name = "stretch";
    cases[0].t.ScaleAbout(CPoint2D(1, 1), 1, 3);
    cases[1].name = "mirror";
    cases[1].t.MirrorAbout(CPoint2D(0, 0), CPoint2D(1, 2));
    cases[2].name = "shear";
    cases[2].t.Shear(1, 0.5);
    for (const Case& c : cases) {
        CCurve e(1);
        e.MakeEllipticalArc(2, 1, 4, 2, 0.3, 0.5, 2.0, true, true);
        // The ends are read and mapped before the entity changes, since the expected points have
        // to come from the original arc.
        CPoint2D s = StartOf(e), end = EndOf(e);
        c.t.TransformXY(s);
        c.t.TransformXY(end);
        e.ApplyTransform(c.t, nullptr);
        ASSERT_EQ(e.GetKind(), CurveKind::EllipticalArc) << c.name;
        // A reflected arc runs the other way round.
        const bool flipped = c.t.Determinant() < 0;
        const CPoint2D ns = StartOf(e), ne = EndOf(e);
        // The determinant is positive for the stretch and the shear and negative for the mirror
        // alone. There the mapped old end is the new start, and the mapped old start the new end.
        EXPECT_NEAR(ns.x, flipped ? end.x : s.x, 1e-7) << c.name;
        EXPECT_NEAR(ns.y, flipped ? end.y : s.y, 1e-7) << c.name;
        EXPECT_NEAR(ne.x, flipped ? s.x : end.x, 1e-7) << c.name;
        EXPECT_NEAR(ne.y, flipped ? s.y : end.y, 1e-7) << c.name;
    }
}

TEST_F(CollectionTransform, PickedVerticesMoveInGroups)
{
    CCurve* square = curves.AddNewCurve(nullptr);
    square->BeginPolyline(0, 0);
    square->AddPoint(10, 0);
    square->AddPoint(10, 10);
    square->AddPoint(0, 10);
    square->AddPoint(0, 0);
    CCurve* line = curves.AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(0, 20), CPoint2D(5, 20), CurveKind::Line);
    CCurve* circle = curves.AddNewCurve(nullptr);
    circle->MakeCircle(50, 50, 1);

    CSelectedGripArray grips;
    // Two vertices of the square and one end of the line are picked, so one call has to handle
    // several vertices of an entity as well as several entities.
    grips.Add(square->id, 0, CPoint2D(0, 0));
    grips.Add(square->id, 1, CPoint2D(10, 0));
    grips.Add(line->id, 1, CPoint2D(5, 20));
    // Asking changes nothing: after this check and the move together the picked vertices are at y
    // = -2, not -4.
    ASSERT_TRUE(curves.CanMoveGripGroups(0, -2, grips));
    curves.MoveGripGroups(0, -2, grips);
    std::vector<PathVertex> v = PolylineVertexList(square->GetPath(1));
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].y, -2);
    EXPECT_EQ(v[1].y, -2);
    EXPECT_EQ(v[2].y, 10);
    // The closing vertex goes with the first: the ring stays closed.
    EXPECT_EQ(v[4].y, -2);
    // Only the end of the line was picked, so it drops from 20 to 18 and the line becomes slanted.
    EXPECT_NEAR(EndOf(*line).y, 18, 1e-12);
    EXPECT_NEAR(StartOf(*line).y, 20, 1e-12);

    // A move that would bring a vertex onto its neighbour is refused.
    CSelectedGripArray collapse;
    // Moving (10, 10) by -10 would put it on the next vertex, (0, 10), and leave a segment without
    // length. By -5 it stops at (5, 10), which is allowed.
    collapse.Add(square->id, 2, CPoint2D(10, 10));
    EXPECT_FALSE(curves.CanMoveGripGroups(-10, 0, collapse));
    EXPECT_TRUE(curves.CanMoveGripGroups(-5, 0, collapse));
    CSelectedGripArray round;
    round.Add(circle->id, 0, CPoint2D(51, 50));
    // A circle has no vertices to move: the drag is not refused and leaves it as it was.
    EXPECT_TRUE(curves.CanMoveGripGroups(1, 0, round));
    curves.MoveGripGroups(1, 0, round);
    EXPECT_NEAR(circle->GetExtents().left, 49, 1e-9);
}

TEST_F(CollectionTransform, RegionVerticesMoveOnTheirBoundary)
{
    CCurve* r = curves.AddNewCurve(nullptr);
    CCurve outline(-1);
    outline.BeginPolyline(0, 0);
    outline.AddPoint(20, 0);
    outline.AddPoint(20, 20);
    outline.AddPoint(0, 20);
    outline.AddPoint(0, 0);
    ASSERT_EQ(MakeRegion(*r, outline, true, false, false), 1);
    CCurve island(-1);
    island.BeginPolyline(5, 5);
    island.AddPoint(10, 5);
    island.AddPoint(5, 10);
    island.AddPoint(5, 5);
    ASSERT_EQ(AddIsland(*r, island, false, false, false), 1);
    // Region-wide vertex 5 is the island's second vertex (10, 5): an
    // island's start is not numbered apart.
    r->MovePickedVertices(2, 0, {5});
    // The outline takes the numbers 0 to 4, its closing vertex included. The island's start gets
    // no number of its own, so 5 falls on (10, 5), and the move by 2 puts it at x = 12.
    const std::vector<PathVertex> v = PolylineVertexList(GetIsland(*r, 0)->GetPath(1));
    EXPECT_EQ(v[1].x, 12);
    EXPECT_EQ(r->IsGeometryChanged(), 1);
}

TEST_F(CollectionTransform, DimensionsAndReferencesGoThroughTheirKinds)
{
    CCurve* dim = curves.AddNewCurve(nullptr);
    dim->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    // The entity is built as a line and then given its kind, because the test is about which
    // entities are asked and not about their shape.
    dim->kind = CurveKind::RadialDim;
    CCurve* gone = curves.AddNewCurve(nullptr);
    gone->kind = CurveKind::LinearDim;
    gone->eraseMark = 1;
    CCurve* leader = curves.AddNewCurve(nullptr);
    leader->kind = CurveKind::Leader;
    CCurve* xref = curves.AddNewCurve(nullptr);
    xref->kind = CurveKind::Xref;

    std::vector<int32_t> updated, rebound, refreshed;
    // The kinds' operations record which entities they were asked about.
    class RecordingDimensionOps : public CKindOps {
    public:
        // Keeps references to lists that live in the test, so these operations must be
        // unregistered before the test returns.
        RecordingDimensionOps(std::vector<int32_t>& updated, std::vector<int32_t>& rebound)
            : m_updated(updated), m_rebound(rebound)
        {
        }
        // Returning true reports a successful update, and RegenAssociatedDimensions counts it in
        // its result.
        bool UpdateAssociation(CCurve& c, CQVKCurves&, int) const override
        {
            m_updated.push_back(c.id);
            return true;
        }
        void RebindAssociation(CCurve& c, CQVKCurves&, int) const override { m_rebound.push_back(c.id); }

    private:
        std::vector<int32_t>& m_updated;
        std::vector<int32_t>& m_rebound;
    };
    class RecordingXrefOps : public CXrefKindOps {
    public:
        RecordingXrefOps(std::vector<int32_t>& refreshed, CQVKCurves& inner) : m_refreshed(refreshed), m_inner(inner) {}
        void RefreshReferenceLayers(CCurve& c) const override { m_refreshed.push_back(c.id); }
        // Answers with the same inner drawing for whichever reference is asked. The inner drawing
        // holds a reference itself, so following it would go on without end.
        CQVKCurves* ReferenceCurves(const CCurve&) const override { return &m_inner; }

    private:
        std::vector<int32_t>& m_refreshed;
        CQVKCurves& m_inner;
    };
    // A reference that shows a drawing holding itself stops at the depth limit.
    CQVKCurves inner;
    CCurve* innerXref = inner.AddNewCurve(nullptr);
    innerXref->kind = CurveKind::Xref;
    const int16_t recorded[] = {CurveKind::LinearDim, CurveKind::RadialDim, CurveKind::Leader};
    std::vector<std::unique_ptr<CKindOps>> saved;
    // Operations are registered per kind for the whole program, not per collection. Registering
    // hands back the previous ones, which are kept here to be put back later.
    for (const int16_t kind : recorded)
        saved.push_back(RegisterKindOps(kind, std::make_unique<RecordingDimensionOps>(updated, rebound)));
    auto savedXref = RegisterKindOps(CurveKind::Xref, std::make_unique<RecordingXrefOps>(refreshed, inner));

    EXPECT_EQ(curves.RegenAssociatedDimensions(1, nullptr), 1);
    curves.RebindAssociatedDimensions(0);
    curves.RefreshXrefLayers();
    // The earlier operations return before the results are checked. Only EXPECT is used until
    // here, because a failing ASSERT would leave the test early with the recorders still
    // registered and their lists gone.
    for (std::size_t i = 0; i < saved.size(); ++i)
        RegisterKindOps(recorded[i], std::move(saved[i]));
    RegisterKindOps(CurveKind::Xref, std::move(savedXref));
    // The erased linear dimension is skipped, and the leader is not asked either, although a
    // recorder was registered for its kind.
    EXPECT_EQ(updated, (std::vector<int32_t>{dim->id}));
    EXPECT_EQ(rebound, (std::vector<int32_t>{dim->id}));
    // More than two entries show that nested references are followed, and fewer than 100 that the
    // descent ends. The outer reference comes first because it is refreshed before those inside
    // it.
    ASSERT_GT(refreshed.size(), 2u);
    EXPECT_LT(refreshed.size(), 100u);
    EXPECT_EQ(refreshed.front(), xref->id);
}
