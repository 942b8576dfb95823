// Selection over a collection: clicks, windows, layers, the grip display
// limit, picked-grip pruning and the anchor searches of dimensions.

#include "EntityShapes.h"

#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"

#include "core/geometry/SortedArrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace entity_test;

namespace {

// Base of the selection tests: each test builds its entities in its own fresh collection through
// the helpers here. The pointers they return stay owned by `curves`, so a test does not delete
// them and can use them until the fixture goes.
class CollectionSelect : public EntityOpsTest {
protected:
    CCurve* AddLine(double x0, double y0, double x1, double y1)
    {
        CCurve* c = curves.AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
        return c;
    }
    CCurve* AddCircle(double cx, double cy, double r)
    {
        CCurve* c = curves.AddNewCurve(nullptr);
        c->MakeCircle(cx, cy, r);
        return c;
    }
    // Returns the index of the new layer as an int, while an entity stores its layer as int16_t,
    // so callers cast before assigning it. `on` and `select` are separate flags: a layer can be
    // shown and still refuse selection.
    int AddLayer(const char* name, bool on, bool select, bool lock = false)
    {
        CLayer l(name);
        l.on = on;
        l.select = select;
        l.lock = lock;
        return curves.GetLayerTable()->AddLayer(l, false);
    }
    int Selected() const { return curves.CountSelected(); }

    CQVKCurves curves;
};

}  // namespace

TEST_F(CollectionSelect, WindowsInsideAndCrossing)
{
    CCurve* circle = AddCircle(0, 0, 50);
    CCurve* line = AddLine(0, 0, 10, 0);
    CCurve* far = AddLine(200, 200, 210, 200);
    struct Case {
        const char* name;
        // Corners are given as left, top, right, bottom with y pointing up, so the second number
        // is the larger y.
        CRect2D window;
        bool inside;
        bool circleHit, lineHit, farHit;
    };
    // The circle's box runs from -50 to 50. A window edge at 49.9995 falls 0.0005 short and still
    // counts as containing it, while 49.99 falls 0.01 short and does not; the last two rows pin
    // the tolerance between those gaps. The line ends at x = 10, so a window that stops at x = 5
    // cuts it.
    const Case cases[] = {
        // Inside the circle without touching its border: crossing selects the line only.
        {"crossing inside the circle", CRect2D(-5, 5, 5, -5), false, false, true, false},
        {"inside window around the line", CRect2D(-1, 1, 11, -1), true, false, true, false},
        {"inside window cutting the line", CRect2D(-1, 1, 5, -1), true, false, false, false},
        {"crossing window cutting the line", CRect2D(-1, 1, 5, -1), false, false, true, false},
        {"crossing the circle's border", CRect2D(45, 5, 55, -5), false, true, false, false},
        // Within the containment tolerance of the circle's box.
        {"inside window touching the box", CRect2D(-49.9995, 49.9995, 49.9995, -49.9995), true, true, true, false},
        {"inside window short of the box", CRect2D(-49.99, 49.99, 49.99, -49.99), true, false, true, false},
    };
    for (const Case& c : cases) {
        // Clears what the previous row selected. A window without toggling leaves entities outside
        // it as they were, so a leftover selection would spoil the next row.
        curves.SelectAll(false, 0);
        curves.SelectInWindow(CSelectionWindow{c.window, c.inside, false, 1});
        EXPECT_EQ(circle->IsSelected(), c.circleHit) << c.name;
        EXPECT_EQ(line->IsSelected(), c.lineHit) << c.name;
        EXPECT_EQ(far->IsSelected(), c.farHit) << c.name;
    }
}

TEST_F(CollectionSelect, WindowTogglesAndSkipsWhatThePickFilterRefuses)
{
    CCurve* a = AddLine(0, 0, 1, 0);
    CCurve* b = AddLine(0, 1, 1, 1);
    CCurve* erased = AddLine(0, 2, 1, 2);
    // A non-zero mark is what makes the entity count as erased; it stays in the collection with
    // its geometry intact.
    erased->eraseMark = 3;
    CCurve* hidden = AddLine(0, 3, 1, 3);
    // This layer allows selection but is switched off, so it is the `on` flag alone that keeps the
    // entity out.
    hidden->layer = static_cast<int16_t>(AddLayer("off", false, true));
    CCurve* circle = AddCircle(0.5, 0.5, 0.2);
    // Kinds are numbered from 1, so kind k owns bit k - 1. Clearing the circle's bit in an
    // otherwise full mask refuses circles and lets the other kinds through.
    curves.filterMask = ~(1 << (CurveKind::Circle - 1));
    a->SetSelected(true, 1);
    // The window contains all five entities, so geometry explains none of the refusals below. With
    // toggling on, a goes from selected to unselected and b the other way, while the other three
    // are passed over.
    curves.SelectInWindow(CSelectionWindow{CRect2D(-1, 5, 2, -1), true, true, 1});
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(erased->IsSelected());
    EXPECT_FALSE(hidden->IsSelected());
    EXPECT_FALSE(circle->IsSelected());
}

TEST_F(CollectionSelect, EndlessLinesAreCrossedButNeverInside)
{
    CCurve* ray = curves.AddNewCurve(nullptr);
    ray->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Ray);
    // Both points that define the ray lie in this window, yet it is not inside, because the ray
    // runs on past (1, 0) without end. The second window starts at x = 5, beyond those points, and
    // is still crossed.
    curves.SelectInWindow(CSelectionWindow{CRect2D(-1, 1, 1, -1), true, false, 1});
    EXPECT_FALSE(ray->IsSelected());
    curves.SelectInWindow(CSelectionWindow{CRect2D(5, 1, 6, -1), false, false, 1});
    EXPECT_TRUE(ray->IsSelected());
}

TEST_F(CollectionSelect, LimitGripsHidesAllOrNone)
{
    // One count at the limit and one just above it: 10 selected entities keep their grips under a
    // limit of 10, and the eleventh takes the grips from all of them, not only from itself.
    for (int n : {10, 11}) {
        CQVKCurves c;
        for (int i = 0; i < n; ++i) {
            CCurve* e = c.AddNewCurve(nullptr);
            e->MakeSegment(CPoint2D(i, 0), CPoint2D(i, 1), CurveKind::Line);
            e->SetSelected(true, 1);
        }
        c.LimitGrips(10);
        int withGrips = 0;
        for (int i = 0; i < n; ++i)
            withGrips += c.GetAt(i)->IsSelectedWithGrips() ? 1 : 0;
        // The limit acts on the grip display alone; the number of selected entities is the same
        // before and after.
        EXPECT_EQ(c.CountSelected(), n);
        EXPECT_EQ(withGrips, n == 10 ? 10 : 0) << n;
    }
}

TEST_F(CollectionSelect, PointPicks)
{
    CCurve* a = AddLine(0, 0, 10, 0);
    CCurve* b = AddLine(0, 0, 10, 0);
    CCurve* c = AddLine(0, 5, 10, 5);
    // Point picks look at entities marked as drawn in the view. The mark is set by hand here
    // because no drawing takes place, and clearing it on c further down makes c unpickable.
    for (CCurve* e : {a, b, c})
        e->SetDrawnInView(true);

    // An impossible starting value, so that the 0 checked below must have been written by the
    // search.
    int segment = -7;
    // a and b coincide and are equally near, and the one that was added first wins.
    EXPECT_EQ(curves.FindCurveAtPoint(5, 0.01, 0.1, false, &segment), a);
    EXPECT_EQ(segment, 0);
    // The point is 3 away from a and b and 2 away from c, far outside the tolerance of 0.1.
    EXPECT_EQ(curves.FindCurveAtPoint(5, 3, 0.1, false), nullptr);
    b->SetSelected(true, 0);
    // The last argument narrows the search to selected entities, so b is found although a comes
    // before it.
    EXPECT_EQ(curves.FindCurveAtPoint(5, 0.01, 0.1, true), b);

    // Two overlapping lines: no single answer.
    EXPECT_EQ(curves.FindSingleCurveAtPoint(5, 0, 0.1), nullptr);
    EXPECT_EQ(curves.FindSingleCurveAtPoint(5, 5, 0.1), c);
    c->SetDrawnInView(false);
    EXPECT_EQ(curves.FindSingleCurveAtPoint(5, 5, 0.1), nullptr);

    // The lists start with a stray 99 to show that the call replaces their contents instead of
    // appending.
    std::vector<int32_t> ids{99}, segments{99};
    std::vector<int16_t> kinds;
    CPointList params;
    // The four lists run in parallel: entry i of each describes the same hit. The return value is
    // the number of hits, in collection order.
    EXPECT_EQ(curves.CollectCurvesAtPoint(2.5, 0, 0.1, ids, &segments, &params, &kinds, false), 2);
    EXPECT_EQ(ids, (std::vector<int32_t>{a->id, b->id}));
    EXPECT_EQ(segments, (std::vector<int32_t>{0, 0}));
    ASSERT_EQ(params.GetSize(), 2);
    EXPECT_EQ(params.GetAt(0)->y, 0.0);
    EXPECT_EQ(kinds, (std::vector<int16_t>{CurveKind::Line, CurveKind::Line}));
    // Lists the caller does not want can be null. With the last argument true only the selected b
    // is left, and `ids` is refilled from scratch.
    EXPECT_EQ(curves.CollectCurvesAtPoint(2.5, 0, 0.1, ids, nullptr, nullptr, nullptr, true), 1);
    EXPECT_EQ(ids, (std::vector<int32_t>{b->id}));
}

TEST_F(CollectionSelect, PickOfNothingHidesGripsOfALargeSelection)
{
    for (int i = 0; i < 11; ++i)
        AddLine(i, 0, i, 1)->SetSelected(true, 1);
    // Even a pick that hits nothing applies the grip limit: 11 selected entities are too many to
    // show grips, so they lose them but stay selected.
    EXPECT_EQ(curves.FindCurveAtPoint(100, 100, 0.1, false), nullptr);
    for (int i = 0; i < 11; ++i) {
        EXPECT_TRUE(curves.GetAt(i)->IsSelected());
        EXPECT_FALSE(curves.GetAt(i)->IsSelectedWithGrips());
    }
}

TEST_F(CollectionSelect, SelectAllAndByLayer)
{
    // Despite its name this layer has its lock flag off; what refuses selection is `select` being
    // false.
    const int16_t locked = static_cast<int16_t>(AddLayer("locked out", true, false));
    const int16_t other = static_cast<int16_t>(AddLayer("other", true, true));
    CCurve* onZero = AddLine(0, 0, 1, 0);
    CCurve* onLocked = AddLine(0, 1, 1, 1);
    onLocked->layer = locked;
    CCurve* onOther = AddLine(0, 2, 1, 2);
    onOther->layer = other;
    CCurve* sheet = AddLine(0, 3, 1, 3);
    // The kind is overwritten after the line is built, which gives a print sheet with ordinary
    // line geometry.
    sheet->kind = CurveKind::PrintSheet;

    // The result is 4, the number of entities in the collection, although the sheet and the entity
    // on the refusing layer stay unselected. It cannot be read as the number selected.
    EXPECT_EQ(curves.SelectAll(true, 1), 4);
    EXPECT_TRUE(onZero->IsSelected());
    EXPECT_FALSE(onLocked->IsSelected());
    EXPECT_FALSE(sheet->IsSelected());
    // Setting the flag on the entity itself bypasses the layer check, and deselecting everything
    // has to reach such an entity too.
    onLocked->SetSelected(true, 1);
    curves.SelectAll(false, 1);
    EXPECT_EQ(Selected(), 0);

    curves.SelectByLayer(other, true, 1);
    EXPECT_TRUE(onOther->IsSelected());
    EXPECT_FALSE(onZero->IsSelected());
    onZero->SetSelected(true, 1);
    // Deselecting by layer deselects on every layer.
    curves.SelectByLayer(other, false, 1);
    EXPECT_EQ(Selected(), 0);

    // The name is matched without regard to case, and the layer's refusal of selection does not
    // apply on this path. A name that is not found leaves the selection as it was, hence the count
    // of 1 below.
    curves.SelectByLayerName("LOCKED OUT", true, 0);
    EXPECT_TRUE(onLocked->IsSelected());
    curves.SelectByLayerName("no such layer", true, 0);
    EXPECT_EQ(Selected(), 1);

    // Inverting selects with grips, even though the selection it replaces had been made without
    // them. The print sheet is left out here as it is in SelectAll.
    curves.InvertSelection();
    EXPECT_FALSE(onLocked->IsSelected());
    EXPECT_TRUE(onZero->IsSelected());
    EXPECT_TRUE(onZero->IsSelectedWithGrips());
    EXPECT_FALSE(sheet->IsSelected());
    // Mode 0 keeps the selected entities and takes away their grips.
    curves.ReselectWithMode(0);
    EXPECT_TRUE(onZero->IsSelected());
    EXPECT_FALSE(onZero->IsSelectedWithGrips());
}

TEST_F(CollectionSelect, PrunedGripListKeepsUnselectedEntitiesOnly)
{
    CCurve* kept = AddLine(0, 0, 1, 0);
    CCurve* selected = AddLine(0, 1, 1, 1);
    selected->SetSelected(true, 1);
    CSelectedGripArray grips;
    grips.Add(kept->id, 0, CPoint2D(0, 0));
    grips.Add(kept->id, 1, CPoint2D(1, 0));
    grips.Add(selected->id, 0, CPoint2D(0, 1));
    grips.Add(selected->id, 1, CPoint2D(1, 1));
    // No entity has this id, so the entry stands for a grip whose entity is gone.
    grips.Add(999, 0, CPoint2D());
    // Of five entries two remain: those of the selected entity and the one without an entity are
    // dropped, and the survivors keep their order.
    curves.PruneGripList(grips);
    ASSERT_EQ(grips.GetSize(), 2);
    EXPECT_EQ(grips.GetAt(0)->entityId, kept->id);
    EXPECT_EQ(grips.GetAt(1)->gripIndex, 1);
}

TEST_F(CollectionSelect, RadialAndArcSegmentAnchors)
{
    constexpr double kPi = std::numbers::pi;
    AddLine(0, 0, 3, 0);
    // Two straight segments, then the arc of centre (10, 5) and radius 5.
    CCurve* poly = curves.AddNewCurve(nullptr);
    poly->BeginPolyline(0, 0);
    poly->AddPoint(5, 0);
    poly->AddPoint(10, 0);
    // The arc begins at (10, 0), where the last point already is, so no joining segment appears
    // and the arc is segment 2, after segments 0 and 1.
    poly->AddArc(10, 5, 5, -kPi / 2, kPi / 2, 1, false);
    CCurve* circle = AddCircle(-20, 0, 4);

    // An anchor is a pair of entity id and segment index; (0, 0) means that nothing matched, as
    // for the radius that is 0.001 off below.
    EXPECT_EQ(curves.FindRadialAnchor(CPoint2D(10, 5), 5), std::make_pair(poly->id, 2));
    EXPECT_EQ(curves.FindRadialAnchor(CPoint2D(-20, 0), 4), std::make_pair(circle->id, 0));
    EXPECT_EQ(curves.FindRadialAnchor(CPoint2D(10, 5), 5.001), std::make_pair(0, 0));

    CSegment arc;
    ASSERT_TRUE(poly->GetSegment(arc, 2, true));
    EXPECT_EQ(curves.FindArcSegmentAnchor(arc), std::make_pair(poly->id, 2));
    CSegment reversed = arc;
    // Only the ends change places, while centre and radius stay. The strict search compares start
    // with start and so finds nothing; the either-way search accepts the swapped ends.
    std::swap(reversed.sx, reversed.ex);
    std::swap(reversed.sy, reversed.ey);
    EXPECT_EQ(curves.FindArcSegmentAnchor(reversed), std::make_pair(0, 0));
    EXPECT_EQ(curves.FindArcSegmentAnchorEitherWay(reversed), std::make_pair(poly->id, 2));
}

TEST_F(CollectionSelect, RegionSegmentsNumberOnThroughItsIslands)
{
    constexpr double kPi = std::numbers::pi;
    CCurve* r = curves.AddNewCurve(nullptr);
    // Outline and island are local curves outside the collection, so the region is the only entity
    // that can answer the search.
    CCurve outline(-1);
    outline.BeginPolyline(0, 0);
    outline.AddPoint(20, 0);
    outline.AddPoint(20, 20);
    outline.AddPoint(0, 20);
    outline.AddPoint(0, 0);
    ASSERT_EQ(MakeRegion(*r, outline, true, false, false), 1);
    // Island of 3 segments whose second is a half circle of centre (10, 10).
    CCurve island(-1);
    island.BeginPolyline(5, 10);
    island.AddPoint(8, 10);
    island.AddArc(10, 10, 2, kPi, -kPi, -1, false);
    island.AddPoint(5, 10);
    ASSERT_EQ(AddIsland(*r, island, false, false, false), 1);
    ASSERT_EQ(SegmentCount(*GetIsland(*r, 0)), 3);
    // The outline's four segments are numbered 0 to 3 and the island goes on with 4, 5 and 6. Its
    // half circle is its second segment, hence 5.
    EXPECT_EQ(curves.FindRadialAnchor(CPoint2D(10, 10), 2), std::make_pair(r->id, 5));
}

TEST_F(CollectionSelect, GripHitsOverTheDrawnGripList)
{
    // Two lines meeting at (10, 0) and a third far away, all showing grips.
    CCurve* a = AddLine(0, 0, 10, 0);
    CCurve* b = AddLine(10, 0, 10, 10);
    AddLine(100, 100, 110, 100);  // not drawn with grips
    CDrawContext dc;
    // Neither line is selected: being in this list is what makes the grips of an entity count for
    // the searches below.
    dc.gripList = {a, b};

    CGripHitArrays hits;
    double gx = 0, gy = 0;
    // A shared end: each line reports its own grip.
    ASSERT_TRUE(curves.CollectGripHits(10.01, 0, 0.1, hits, &gx, &gy, dc));
    // Hits follow the order of the drawn list. The shared point is grip 1 of a, its end, and grip
    // 0 of b, its start; the position returned is that of the grip, 10, not the 10.01 asked for.
    EXPECT_EQ(hits.ids1, (std::vector<int32_t>{a->id, b->id}));
    EXPECT_EQ(hits.indexes1, (std::vector<int32_t>{1, 0}));
    EXPECT_TRUE(hits.ids2.empty());
    EXPECT_DOUBLE_EQ(gx, 10.0);

    // The midpoint of a: a second-family hit empties the other families.
    ASSERT_TRUE(curves.CollectGripHits(5, 0, 0.1, hits, &gx, &gy, dc));
    EXPECT_TRUE(hits.ids1.empty());
    EXPECT_EQ(hits.ids2, (std::vector<int32_t>{a->id}));
    // A miss also clears what the previous call left in the arrays, so old hits cannot be taken
    // for new ones.
    EXPECT_FALSE(curves.CollectGripHits(50, 50, 0.1, hits, &gx, &gy, dc));
    EXPECT_TRUE(hits.ids2.empty());

    // The first entity of the list with a grip there; none for tol 0.
    int first = 0, second = 0, third = 0;
    EXPECT_EQ(curves.FindGripAtPoint(10, 0.01, 0.1, &first, &second, &third, &gx, &gy, dc), a);
    // The grip is reported in the output of its own family, and -1 in the second shows that this
    // family had no hit.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(curves.FindGripAtPoint(10, 0, 0.0, &first, &second, &third, &gx, &gy, dc), nullptr);
    // An entity missing from the drawn list is never asked.
    EXPECT_EQ(curves.FindGripAtPoint(100, 100, 0.1, &first, &second, &third, &gx, &gy, dc), nullptr);
}

TEST_F(CollectionSelect, GripsInAWindowOrPolygonOfUnselectedEntities)
{
    CCurve* a = AddLine(0, 0, 10, 0);
    CCurve* selected = AddLine(1, 1, 2, 1);
    CCurve* circle = AddCircle(2, 0, 1);  // no selectable vertices
    selected->SetSelected(true, 0);

    CSelectedGripArray grips;
    // The window reaches to x = 3 and contains a's start but not its end at x = 10. The other line
    // lies wholly inside and gives nothing, since it is already selected as an entity.
    curves.SelectGripsInWindow(-1, 2, 3, -1, 0, grips);
    ASSERT_EQ(grips.GetSize(), 1);
    EXPECT_EQ(grips.GetAt(0)->entityId, a->id);
    EXPECT_EQ(grips.GetAt(0)->gripIndex, 0);
    (void)circle;

    // Toggling picks the other end and drops the picked one.
    curves.SelectGripsInWindow(-1, 2, 11, -1, 1, grips);
    // The window now contains both ends of a. The start was in the list and is removed, the end
    // was not and is added, so the size stays 1.
    ASSERT_EQ(grips.GetSize(), 1);
    EXPECT_EQ(grips.GetAt(0)->gripIndex, 1);

    // A closed square polygon around the far end only.
    CCurve square(-1);
    square.BeginPolyline(9, -1);
    square.AddPoint(11, -1);
    square.AddPoint(11, 1);
    square.AddPoint(9, 1);
    square.AddPoint(9, -1);
    CSelectedGripArray inPolygon;
    // Here the entity is asked directly instead of the collection. The second argument turns on
    // toggling, so repeating the call with true removes the grip that this one added.
    a->SelectGripsInPolygon(square, false, inPolygon);
    ASSERT_EQ(inPolygon.GetSize(), 1);
    EXPECT_EQ(inPolygon.GetAt(0)->gripIndex, 1);
    a->SelectGripsInPolygon(square, true, inPolygon);
    EXPECT_EQ(inPolygon.GetSize(), 0);
}
