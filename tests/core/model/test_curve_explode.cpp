// Exploding entities into simpler ones, and their conversion to polyline
// entities.

#include "EntityShapes.h"

#include "core/model/collection/CBlockTable.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/kinds/insert/InsertKind.h"
#include "core/model/kinds/xref/XrefKind.h"

#include "core/geometry/path/curve/PathEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

using namespace entity_test;

namespace {

using CurveExplode = EntityOpsTest;

// Signed sweep of an arc entity's one arc segment.
double SweepOf(CCurve& arc)
{
    // GetPath(1) hands over the path and index 0 picks its first segment. EXPECT_TRUE is used
    // because ASSERT_TRUE needs a function returning void; if the fetch fails, the test is marked
    // failed and the sweep is whatever CSegment starts with. A positive sweep turns
    // counterclockwise, a negative one clockwise.
    CSegment s;
    EXPECT_TRUE(arc.GetSegment(s, 0, true, arc.GetPath(1)));
    return s.sweep;
}

}  // namespace

// The curves here carry a kind number but no geometry, so CanExplode has to decide from the kind,
// and for inserts from the kind's registered operations.
TEST_F(CurveExplode, WhichKindsExplode)
{
    namespace K = CurveKind;
    for (int16_t k = 0; k <= 29; ++k) {
        CCurve c(1);
        c.kind = k;
        // Two of the conditions are ranges over the numeric values of the kinds. A kind added
        // between Arc and EllipticalArc, or between SmartShape and MultilineText, would therefore
        // be expected to explode without this line being touched.
        const bool expected = k == K::Line || (k >= K::Arc && k <= K::EllipticalArc) ||
                              (k >= K::SmartShape && k <= K::MultilineText) || k == K::Xref;
        EXPECT_EQ(CanExplode(c), expected) << k;
    }
    // An insert explodes when its block exists and allows it.
    CQVKCurves owner;
    CBlockDef block(&owner);
    // Stands in for the lookup of an insert's block. The test changes the block pointer between
    // checks to choose the answer, and null plays an insert whose block does not exist. The
    // pointer does not own the block.
    class FakeInsertOps : public CInsertKindOps {
    public:
        CBlockDef* block = nullptr;
        CBlockDef* InsertBlock(const CCurve&) const override { return block; }
    };
    auto fake = std::make_unique<FakeInsertOps>();
    // The reference is taken before the pointer is moved into the registry. Moving a unique_ptr
    // leaves the object where it is, so ops still reaches the fake while it is registered.
    FakeInsertOps& ops = *fake;
    ops.block = &block;
    auto previous = RegisterKindOps(CurveKind::Insert, std::move(fake));
    CCurve insert(1);
    insert.kind = CurveKind::Insert;
    EXPECT_TRUE(CanExplode(insert));
    // The check above passes with byte1 as the block's constructor left it; setting it to 0
    // withdraws the permission to explode.
    block.byte1 = 0;
    EXPECT_FALSE(CanExplode(insert));
    ops.block = nullptr;
    EXPECT_FALSE(CanExplode(insert));
    // Registration reaches beyond this test, and the fake is tied to a block on this stack, so the
    // former operations go back. The checks above are EXPECTs, which do not return early, so a
    // failed one still gets here.
    RegisterKindOps(CurveKind::Insert, std::move(previous));
}

// Each drawn piece becomes its own entity in the target, in path order, and the direction of an
// arc has to survive as the sign of its sweep.
TEST_F(CurveExplode, PolylineGivesLinesAndArcsTurningTheirWay)
{
    constexpr double kPi = std::numbers::pi;
    // The path runs (0,0), (10,0), (10,5), then an arc about (15,5) with radius 5. The arc starts
    // at angle pi, which is (10,5), and sweeps -pi over the top to (20,5). The last point repeats
    // (20,5), so four segments should give three pieces.
    CCurve poly(5);
    poly.BeginPolyline(0, 0);
    poly.AddPoint(10, 0);
    poly.AddPoint(10, 5);
    // Clockwise half circle back down to (10, -5)... turning right from (10, 5).
    poly.AddArc(15, 5, 5, kPi, -kPi, -1, false);
    poly.AddPoint(20, 5);  // zero-length piece, skipped
    poly.layer = 0;
    poly.SetColor(3);
    CQVKCurves target;
    ASSERT_EQ(Explode(poly, &target, nullptr, 1), 1);
    ASSERT_EQ(target.GetSize(), 3);
    EXPECT_EQ(target.GetAt(0)->GetKind(), CurveKind::Line);
    EXPECT_EQ(target.GetAt(1)->GetKind(), CurveKind::Line);
    CCurve* arc = target.GetAt(2);
    ASSERT_EQ(arc->GetKind(), CurveKind::Arc);
    // Sign and size are checked apart: a half circle drawn the other way would still have the size
    // pi, but a positive sweep.
    EXPECT_LT(SweepOf(*arc), 0.0);
    EXPECT_NEAR(std::fabs(SweepOf(*arc)), kPi, 1e-9);
    CPoint2D s, e;
    // The arc must also run the same way as the polyline, from x = 10 to x = 20. Swapping the ends
    // and the sign together would draw the same shape in reverse.
    ASSERT_TRUE(arc->GetEndPoint(0, s));
    ASSERT_TRUE(arc->GetEndPoint(1, e));
    EXPECT_NEAR(s.x, 10, 1e-9);
    EXPECT_NEAR(e.x, 20, 1e-9);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(target.GetAt(i)->color, 3);
    // The polyline itself is left to the caller.
    EXPECT_EQ(poly.GetKind(), CurveKind::Polyline);

    // Pieces all shorter than 1e-7 append nothing and still answer 1.
    CCurve tiny(6);
    tiny.BeginPolyline(0, 0);
    tiny.AddPoint(1e-9, 0);
    CQVKCurves none;
    // The answer 1 means the entity was handled as a set of pieces, not how many there were. Here
    // the single piece is 1e-9 long, so the target stays empty.
    EXPECT_EQ(Explode(tiny, &none, nullptr, 1), 1);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST_F(CurveExplode, RegionGivesOutlineThenIslands)
{
    CCurve region(9);
    CCurve outline(-1);
    SquarePath(outline, 0, 0, 100, false);
    ASSERT_EQ(MakeRegion(region, outline, true, false, false), 1);
    // The islands cover x from 10 to 30 and from 60 to 80, so both lie inside the 100 wide outline
    // and do not touch each other.
    for (double x : {10.0, 60.0}) {
        CCurve island(-1);
        SquarePath(island, x, 10, 20, true);
        ASSERT_EQ(AddIsland(region, island, false, false, false), 1);
    }
    region.SetColor(5);
    CQVKCurves target;
    ASSERT_EQ(Explode(region, &target, nullptr, 1), 1);
    ASSERT_EQ(target.GetSize(), 3);
    // Expected values in output order: the outline first, then the islands as they were added.
    // Both islands are 20 wide, so the left edge is what tells them apart.
    const double widths[] = {100, 20, 20};
    const double lefts[] = {0, 10, 60};
    for (int i = 0; i < 3; ++i) {
        CCurve* piece = target.GetAt(i);
        EXPECT_EQ(piece->GetKind(), CurveKind::Polyline) << i;
        EXPECT_TRUE(piece->IsClosed()) << i;
        EXPECT_EQ(piece->color, 5) << i;
        // A piece is a plain closed polyline and must not bring along a record from the region.
        EXPECT_EQ(piece->GetRecord(), nullptr) << i;
        EXPECT_NEAR(piece->GetExtents().Width(), widths[i], 1e-9) << i;
        EXPECT_NEAR(piece->GetExtents().left, lefts[i], 1e-9) << i;
    }
}

// These kinds answer 0 and add nothing to the target, yet the entity itself has changed into a
// polyline. A caller must look at the kind afterwards, because 0 is also the answer for entities
// that are left alone. Id, colour and name have to survive the change.
TEST_F(CurveExplode, CurvedKindsTurnIntoPolylinesInPlace)
{
    struct Case {
        const char* name;
        std::function<void(CCurve&)> make;
        bool straightOnly;  // arcs and circles become straight pieces
    };
    // ASSERT_TRUE is allowed in these lambdas because they return void. A failure leaves the
    // lambda only, so the loop goes on with that entity.
    const std::vector<Case> cases = {
        {"circle", [](CCurve& c) { c.MakeCircle(0, 0, 5); }, true},
        {"arc", [](CCurve& c) { ASSERT_TRUE(c.MakeArcCenterRadiusAngles(CPoint2D(0, 0), 5, 0.2, 2.0)); }, true},
        {"ellipse", [](CCurve& c) { c.MakeEllipse(0, 0, 5, 2, 0.3); }, false},
        {"elliptical arc", [](CCurve& c) { c.MakeEllipticalArc(0, 0, 5, 2, 0.0, 0.5, 2.0, true, true); }, false},
        {"smart shape", [](CCurve& c) { ASSERT_TRUE(c.MakeSmartShapeRect(CPoint2D(0, 0), 4, 2, 0, 0.5, 0.5)); }, false},
    };
    for (const Case& c : cases) {
        CCurve e(42);
        c.make(e);
        e.SetColor(4);
        e.name = "kept";
        // The polyline takes the place of the drawn path: its box is that path's.
        const PathObj* drawn = e.GetPath(0);
        ASSERT_NE(drawn, nullptr) << c.name;
        // The box is copied by value before Explode replaces the entity's geometry; the path
        // pointer should not be read after that. CRect2D takes left, top, right, bottom, which is
        // why ymax comes second.
        const CRect2D before(drawn->box.xmin, drawn->box.ymax, drawn->box.xmax, drawn->box.ymin);
        CQVKCurves target;
        EXPECT_EQ(Explode(e, &target, nullptr, 1), 0) << c.name;
        EXPECT_EQ(target.GetSize(), 0) << c.name;
        EXPECT_EQ(e.GetKind(), CurveKind::Polyline) << c.name;
        EXPECT_EQ(e.id, 42) << c.name;
        EXPECT_EQ(e.color, 4) << c.name;
        EXPECT_EQ(e.name, "kept") << c.name;
        EXPECT_EQ(e.GetRecord(), nullptr) << c.name;
        const CRect2D after = e.GetExtents();
        EXPECT_NEAR(after.left, before.left, 1e-5) << c.name;
        EXPECT_NEAR(after.top, before.top, 1e-5) << c.name;
        // A bulge of 0 marks a straight segment. The ellipse kinds and the smart shape are left
        // out here because their polylines may hold arcs.
        if (c.straightOnly) {
            for (const PathVertex& v : PolylineVertexList(e.GetPath(1)))
                EXPECT_EQ(v.bulge, 0.0) << c.name;
        }
    }
}

// CanExplode answers true for a line, yet Explode returns 0 for it and adds nothing, so a true
// answer there does not promise new entities.
TEST_F(CurveExplode, KindsThatDoNotExplode)
{
    auto line = Line(0, 0, 1, 1);
    CCurve point(2);
    point.SetAsPoint(1, 1, 0, 0, 1.0, "", 0.0);
    CCurve dimension(3);
    // Built as a line and then relabelled, so the entity has a path to explode but is treated as a
    // dimension.
    dimension.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    dimension.kind = CurveKind::LinearDim;
    CCurve attribute(4);
    attribute.kind = CurveKind::Attribute;
    for (CCurve* c : {line.get(), &point, &dimension, &attribute}) {
        // A fresh target for each entity keeps the size check about that entity alone.
        CQVKCurves target;
        EXPECT_EQ(Explode(*c, &target, nullptr, 1), 0) << c->GetKind();
        EXPECT_EQ(target.GetSize(), 0) << c->GetKind();
    }
}

TEST_F(CurveExplode, ReferenceGivesCopiesOfItsDrawing)
{
    CQVKCurves shown;
    shown.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    shown.AddNewCurve(nullptr)->MakeCircle(0, 0, 2);
    bool loaded = false;
    CQVKCurves empty;
    // Shows the drawing's curves only once ReloadReference has been called. Two curves in the
    // target therefore prove that Explode asked for the reload and read the curves after it.
    class FakeXrefOps : public CXrefKindOps {
    public:
        FakeXrefOps(bool& loaded, CQVKCurves& shown, CQVKCurves& empty)
            : m_loaded(loaded), m_shown(shown), m_empty(empty)
        {
        }
        CQVKCurves* ReferenceCurves(const CCurve&) const override { return m_loaded ? &m_shown : &m_empty; }
        void ReloadReference(CCurve&, const std::string&) const override { m_loaded = true; }

    private:
        // Both overrides are const, but constness does not reach through a reference member, so
        // ReloadReference can still set the test's flag.
        bool& m_loaded;
        CQVKCurves& m_shown;
        CQVKCurves& m_empty;
    };
    auto previous = RegisterKindOps(CurveKind::Xref, std::make_unique<FakeXrefOps>(loaded, shown, empty));
    CCurve xref(1);
    xref.kind = CurveKind::Xref;
    CQVKCurves target;
    EXPECT_EQ(Explode(xref, &target, nullptr, 1), 1);
    // Put back before the ASSERT below, which would leave the test at once on failure and keep a
    // fake registered whose references point at dead locals.
    RegisterKindOps(CurveKind::Xref, std::move(previous));
    EXPECT_TRUE(loaded);
    ASSERT_EQ(target.GetSize(), 2);
    EXPECT_EQ(target.GetAt(1)->GetKind(), CurveKind::Circle);
}

// Exploding an insert is handed to the collection operations, a registry separate from the kind
// operations that CanExplode asks. Before the fake is registered the answer is 0; afterwards it is
// the fake's own 1.
TEST_F(CurveExplode, InsertsGoThroughTheirKindsExplode)
{
    CCurve insert(1);
    insert.kind = CurveKind::Insert;
    CQVKCurves target;
    EXPECT_EQ(Explode(insert, &target, nullptr, 1), 0);
    class FakeInsertOps : public CInsertCollectionOps {
    public:
        int Explode(CCurve&, CQVKCurves* t, CUndoStep*, int) const override
        {
            if (!t)
                return 0;
            t->AddNewCurve(nullptr)->MakeCircle(0, 0, 1);
            return 1;
        }
    };
    auto previous = RegisterKindCollectionOps(CurveKind::Insert, std::make_unique<FakeInsertOps>());
    EXPECT_EQ(Explode(insert, &target, nullptr, 1), 1);
    RegisterKindCollectionOps(CurveKind::Insert, std::move(previous));
    EXPECT_EQ(target.GetSize(), 1);
}

// Rotation changes the kind straight away, and that changes what Explode does: an unrotated smart
// shape turns into a polyline in place and answers 0, while this one gives separate pieces and
// answers 1.
TEST_F(CurveExplode, RotatedSmartShapeIsAPolylineForGood)
{
    CCurve shape(1);
    ASSERT_TRUE(shape.MakeSmartShapeRect(CPoint2D(0, 0), 4, 2, 0, 0.5, 0.5));
    shape.Rotate(CPoint2D(0, 0), 0.5);
    ASSERT_EQ(shape.GetKind(), CurveKind::Polyline);
    // Later edits treat it as the polyline it now is.
    shape.MoveCurve(1, 1);
    EXPECT_EQ(shape.GetKind(), CurveKind::Polyline);
    CQVKCurves target;
    EXPECT_EQ(Explode(shape, &target, nullptr, 1), 1);
    // Four sides alone would give 4 pieces; the corners of size 0.5 have to add more.
    EXPECT_GT(target.GetSize(), 4);
    EXPECT_EQ(shape.GetKind(), CurveKind::Polyline);
    CQVKCurves converted;
    EXPECT_TRUE(shape.ConvertToPolylines(converted));
    ASSERT_EQ(converted.GetSize(), 1);
    EXPECT_EQ(converted.GetAt(0)->GetKind(), CurveKind::Polyline);
}

// --- conversion to polyline entities ------------------------------------------------------------

TEST_F(CurveExplode, ConversionToPolylinesByKind)
{
    // One target collects the results of the whole test, so the indices run on: circle 0, square
    // 1, ellipse 2. Unlike Explode, ConvertToPolylines leaves the source as it was and adds a new
    // entity.
    CQVKCurves target;
    auto circle = Circle(0, 0, 2);
    circle->SetColor(6);
    ASSERT_TRUE(circle->ConvertToPolylines(target));
    ASSERT_EQ(target.GetSize(), 1);
    CCurve* two = target.GetAt(0);
    EXPECT_EQ(two->GetKind(), CurveKind::Polyline);
    EXPECT_EQ(two->color, 6);
    const std::vector<PathVertex> v = PolylineVertexList(two->GetPath(1));
    // Two half circles need three vertices: (2,0), the opposite point, and (2,0) again to close. A
    // bulge is the tangent of a quarter of the sweep, so a half circle gives tan(pi/4) = 1.
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0].x, 2, 1e-12);
    EXPECT_NEAR(v[0].y, 0, 1e-12);
    EXPECT_NEAR(v[2].x, 2, 1e-9);
    EXPECT_NEAR(v[2].y, 0, 1e-9);
    EXPECT_NEAR(v[0].bulge, 1, 1e-9);
    EXPECT_NEAR(v[1].bulge, 1, 1e-9);
    // The circle itself is untouched.
    EXPECT_EQ(circle->GetKind(), CurveKind::Circle);

    // Polylines and regions are copied onto the current layer.
    CLayer current("current");
    const int layer = target.GetLayerTable()->AddLayer(current, false);
    // The current layer is set in the target's own layer table, so the receiving collection
    // decides the layer of the copy, not the source.
    target.GetLayerTable()->SetCurrentLayer(layer);
    auto square = Square(0, 0, 3);
    ASSERT_TRUE(square->ConvertToPolylines(target));
    EXPECT_EQ(target.GetAt(1)->layer, layer);

    // An ellipse becomes a polyline with arcs fitted to it.
    CCurve ellipse(3);
    ellipse.MakeEllipse(0, 0, 50, 20, 0.0);
    ASSERT_TRUE(ellipse.ConvertToPolylines(target));
    CCurve* fitted = target.GetAt(2);
    EXPECT_EQ(fitted->GetKind(), CurveKind::Polyline);
    EXPECT_EQ(ellipse.GetKind(), CurveKind::Ellipse);
    // With no rotation the width is twice the semi-axis of 50. The tolerance is wide because the
    // arcs only approximate the ellipse.
    EXPECT_NEAR(fitted->GetExtents().Width(), 100, 1e-3);

    auto line = Line(0, 0, 1, 0);
    // A refusal must leave the target as it was, still holding three entities.
    EXPECT_FALSE(line->ConvertToPolylines(target));
    EXPECT_EQ(target.GetSize(), 3);
}
