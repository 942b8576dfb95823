// The drawing's undo history: depth, erase marks, created entities, property
// changes, transforms replayed through the entity operations, snapshots.

#include "core/geometry/CTransform2D.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/kinds/dimension/DimensionKind.h"
#include "core/model/kinds/line/LineKind.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CTextStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <vector>
#include <string>

namespace {

// The new curve joins the list before it has a shape, and MakeSegment then turns it into a line.
// Callers use the returned pointer but never delete it.
CCurve* AddLine(CQVKCurves& c, double x0, double y0, double x1, double y1)
{
    CCurve* e = c.AddNewCurve(nullptr);
    e->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
    return e;
}

// End index 0 is the start point. It is read from the entity on each call, so a check after an
// undo or redo sees the current geometry.
CPoint2D StartOf(CCurve& e)
{
    double x = 0, y = 0;
    e.GetEndPointXY(0, x, y);
    return CPoint2D(x, y);
}

// One static map serves the recording operations and the checks. It outlives a single case, so it
// has to be cleared before each one.
std::map<int32_t, std::string>& AppliedStyles()
{
    static std::map<int32_t, std::string> applied;
    return applied;
}

// A kind's operations that record the styles applied to its entities.
template <class Kind>
class RecordingStyleOps : public Kind {
public:
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override { AppliedStyles()[c.id] = style.name; }
    void ApplyDimensionStyle(CCurve& c, const CDimensionStyle& style) const override
    {
        // The negated id keeps this entry apart from the text style of the same entity: entity 2
        // has its text style under 2 and its dimension style under -2.
        AppliedStyles()[-c.id] = style.name;
    }
};

// Starts each test from two horizontal lines, id 1 at y = 0 and id 2 at y = 5, already pushed as a
// step of their own.
struct Fixture {
    CCadDrawing d;
    Fixture()
    {
        d.Attach("", nullptr);
        AddLine(*d.curves, 0, 0, 10, 0);
        AddLine(*d.curves, 0, 5, 10, 5);
        // Closes the step that holds the two lines. Without this push the test's first undo would
        // not stand for its edit alone.
        d.PushUndo();
    }
    // Takes a position in the list, not an id: id 1 is at index 0. Once id 1 is removed from the
    // list, At(0) gives the line with id 2.
    CCurve& At(int i) { return *d.curves->GetAt(i); }
    int Live() const { return d.curves->CountLive(); }
};

TEST(UndoHistory, DepthTenKeepsTenUndoableSteps)
{
    CCadDrawing d;
    d.Attach("", nullptr);
    ASSERT_EQ(d.GetUndoHistory().UndoCount(), 1u);  // the base
    // Eleven steps are one more than the default depth holds, so the oldest must fall out of the
    // history.
    for (int i = 0; i < 11; ++i) {
        AddLine(*d.curves, i, 0, i, 1);
        d.SetUndoAction(UndoAction::Created);
        d.PushUndo();
    }
    int undone = 0;
    while (d.GetUndoHistory().CanUndo()) {
        d.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 10);
    // The eleventh undo does nothing: the oldest line stays.
    const int before = d.curves->GetSize();
    d.Undo();
    EXPECT_EQ(d.curves->GetSize(), before);
    // Eleven lines were added and ten steps undone, which leaves one line that no step can take
    // back.
    EXPECT_EQ(before, 1);
}

// A smaller depth keeps the newest steps: undoing them still restores the
// lines one by one, and the oldest are gone.
TEST(UndoHistory, LoweringTheMaximumDropsTheOldestSteps)
{
    CCadDrawing d;
    d.Attach("", nullptr);
    d.SetUndoDepth(50);
    for (int i = 0; i < 8; ++i) {
        AddLine(*d.curves, i, 0, i, 1);
        d.SetUndoAction(UndoAction::Created);
        d.PushUndo();
    }
    // Eight pushed steps and the base make nine entries.
    ASSERT_EQ(d.GetUndoHistory().UndoCount(), 9u);
    d.GetUndoHistory().SetDepth(5);
    EXPECT_EQ(d.GetUndoHistory().GetDepth(), 5);
    // The count includes the entry that serves as base, so a depth of 5 leaves 5 undoable steps
    // and 1 base.
    EXPECT_EQ(d.GetUndoHistory().UndoCount(), 6u);
    int undone = 0;
    while (d.GetUndoHistory().CanUndo()) {
        d.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 5);
    // Dropping steps from the history does not touch the drawing: of the eight lines, undo takes
    // back five and three stay.
    EXPECT_EQ(d.curves->CountLive(), 3);
    // Raising it again keeps what is there.
    d.GetUndoHistory().SetDepth(50);
    // The five undone steps wait on the redo side, and changing the depth must not clear them.
    EXPECT_EQ(d.GetUndoHistory().RedoCount(), 5u);
}

TEST(UndoHistory, CaptionsOfBaseAndNewest)
{
    CCadDrawing d;
    d.Attach("", nullptr);
    EXPECT_EQ(d.GetUndoHistory().GetUndoCaption(), "");
    AddLine(*d.curves, 0, 0, 1, 1);
    d.SetUndoAction(UndoAction::Created);
    d.PushUndo();
    // The caption goes to the newest pushed step, so it is set after PushUndo, not before.
    d.GetUndoHistory().SetCaption("Line");
    EXPECT_EQ(d.GetUndoHistory().GetUndoCaption(), "Line");
    d.Undo();
    // The caption travels with its step from the undo side to the redo side.
    EXPECT_EQ(d.GetUndoHistory().GetRedoCaption(), "Line");
}

// Each case edits the fixture's two lines (ids 1 and 2) and records the edit;
// check tells whether the state after undo is the state before the edit and
// redo brings the edit back.
struct EdgeCase {
    const char* name;
    // Has to push its own step, because the loop calls Undo right after it.
    std::function<void(Fixture&)> edit;
    std::function<void(Fixture&)> afterUndo;
    std::function<void(Fixture&)> afterRedo;
};

TEST(UndoHistory, EdgeCases)
{
    const EdgeCase cases[] = {
        {"erased twice by two steps",
         [](Fixture& f) {
             f.d.DeleteCurveById(1);
             f.d.PushUndo();
             // Takes the first erase back, so the entity is live again when the second erase
             // reaches it.
             f.d.Undo();
             // Erased again by a new step: it finds the entity marked by the first one.
             f.d.DeleteCurveById(1);
             EXPECT_EQ(f.d.GetCurrentStep()->reErasedIds.size(), 1u);
             f.d.PushUndo();
         },
         [](Fixture& f) { EXPECT_FALSE(f.At(0).IsErased()); },
         [](Fixture& f) {
             EXPECT_TRUE(f.At(0).IsErased());
             EXPECT_FALSE(f.At(1).IsErased());
         }},
        {"created ids kept on redo",
         [](Fixture& f) {
             f.d.SetUndoAction(UndoAction::Created);
             AddLine(*f.d.curves, 0, 9, 1, 9);
             AddLine(*f.d.curves, 0, 8, 1, 8);
             AddLine(*f.d.curves, 0, 7, 1, 7);
             // The first one made is gone again before the push: the others still count.
             f.d.curves->RemoveCurveById(3);
             f.d.PushUndo();
         },
         [](Fixture& f) { EXPECT_EQ(f.d.curves->GetSize(), 2); },
         [](Fixture& f) {
             // The fixture's two lines plus the two that survived until the push. The line with id
             // 3 must not return.
             ASSERT_EQ(f.d.curves->GetSize(), 4);
             // The ids are those given at creation. Renumbering on redo would break later steps
             // that refer to entities by id.
             EXPECT_EQ(f.At(2).id, 4);
             EXPECT_EQ(f.At(3).id, 5);
         }},
        {"property slot left unchanged",
         [](Fixture& f) {
             f.At(1).SetColor(4);
             CUndoStep* s = f.d.SetUndoAction(UndoAction::Properties);
             s->RecordProperty(f.At(0), UndoProperty::Colour, f.At(0).color);
             s->RecordProperty(f.At(1), UndoProperty::Lineweight, f.At(1).lineweight);
             // Old values are recorded per entity, but a new value is set once for the whole step.
             s->SetNewProperty(UndoProperty::Colour, 5);
             s->SetNewProperty(UndoProperty::Lineweight, 30);
             f.At(0).SetColor(5);
             f.At(1).SetColor(5);
             f.At(1).lineweight = 30;
             f.d.PushUndo();
         },
         [](Fixture& f) {
             EXPECT_EQ(f.At(0).color, -1);
             EXPECT_EQ(f.At(1).color, 5);  // its colour slot was -10
             EXPECT_EQ(f.At(1).lineweight, -1);
         },
         [](Fixture& f) {
             EXPECT_EQ(f.At(0).color, 5);
             EXPECT_EQ(f.At(1).lineweight, 30);
         }},
        {"style copies put back and given again",
         [](Fixture& f) {
             // Entity 2 is made a dimension so that only it takes dimension styles.
             f.At(1).kind = CurveKind::LinearDim;
             CTextStyle before, after;
             before.name = "Before";
             after.name = "After";
             CDimensionStyle dimBefore, dimAfter;
             dimBefore.name = "DimBefore";
             dimAfter.name = "DimAfter";
             CUndoStep* s = f.d.SetUndoAction(UndoAction::Properties);
             s->RecordTextStyle(f.At(0), before);
             s->RecordDimensionStyle(f.At(1), dimBefore);
             s->RecordProperty(f.At(1), UndoProperty::Colour, f.At(1).color);
             s->SetNewTextStyle(after);
             s->SetNewDimensionStyle(dimAfter);
             before.name = "changed after recording";  // the step keeps its own copy
             f.d.PushUndo();
             // Three values were recorded but there are two records: the dimension style and the
             // colour of entity 2 share one.
             EXPECT_EQ(s->propertyRecords.size(), 2u);
         },
         [](Fixture&) {
             EXPECT_EQ(AppliedStyles()[1], "Before");
             EXPECT_EQ(AppliedStyles()[-2], "DimBefore");
             // No old text style was recorded for entity 2, so undo must not apply one to it.
             EXPECT_EQ(AppliedStyles().count(2), 0u);
         },
         [](Fixture&) {
             EXPECT_EQ(AppliedStyles()[1], "After");
             // The new text style belongs to the step, so redo gives it to entity 2 as well,
             // although undo had none to put back there.
             EXPECT_EQ(AppliedStyles()[2], "After");
             EXPECT_EQ(AppliedStyles()[-2], "DimAfter");
             // The line's recording operations would store a dimension style under -1, so the
             // missing key shows that redo did not apply one to the line.
             EXPECT_EQ(AppliedStyles().count(-1), 0u);
         }},
        {"mirror undone and redone by the same mirror",
         [](Fixture& f) {
             CUndoStep* s = f.d.SetUndoAction(UndoAction::Mirror);
             // The step only stores the axis and the ids; the entity itself is mirrored by the
             // separate call below, and both must use the same axis. Across y = -1 the start goes
             // from y = 0 to y = -2, and the same mirror takes it back to 0.
             s->SetMirror(CPoint2D(0, -1), CPoint2D(10, -1));
             s->AddCurveId(1);
             f.At(0).Mirror(CPoint2D(0, -1), CPoint2D(10, -1));
             f.d.PushUndo();
         },
         [](Fixture& f) {
             EXPECT_NEAR(StartOf(f.At(0)).y, 0.0, 1e-12);
             EXPECT_NEAR(StartOf(f.At(0)).x, 0.0, 1e-12);
         },
         [](Fixture& f) { EXPECT_NEAR(StartOf(f.At(0)).y, -2.0, 1e-12); }},
        {"rotation replayed backwards",
         [](Fixture& f) {
             CUndoStep* s = f.d.SetUndoAction(UndoAction::Rotate);
             s->SetRotate(CPoint2D(0, 0), M_PI / 2);
             s->AddCurveId(2);
             f.At(1).Rotate(CPoint2D(0, 0), M_PI / 2);
             f.d.PushUndo();
         },
         [](Fixture& f) {
             EXPECT_NEAR(StartOf(f.At(1)).x, 0.0, 1e-9);
             EXPECT_NEAR(StartOf(f.At(1)).y, 5.0, 1e-9);
         },
         [](Fixture& f) { EXPECT_NEAR(StartOf(f.At(1)).x, -5.0, 1e-9); }},
        {"move by a vector",
         [](Fixture& f) {
             CUndoStep* s = f.d.SetUndoAction(UndoAction::Move);
             // The start goes from (0, 0) to (3, 4). The vector must match the MoveCurve call
             // below, because undo and redo work from the step's values.
             s->SetMove(3, 4);
             s->AddCurveId(1);
             f.At(0).MoveCurve(3, 4);
             f.d.PushUndo();
         },
         [](Fixture& f) { EXPECT_NEAR(StartOf(f.At(0)).x, 0.0, 1e-12); },
         [](Fixture& f) { EXPECT_NEAR(StartOf(f.At(0)).y, 4.0, 1e-12); }},
        {"modified record restored",
         [](Fixture& f) {
             CUndoStep* s = f.d.SetUndoAction(UndoAction::Modify);
             // Must come before the line is reshaped, since the record is what brings the old
             // geometry back. Redo needs the new geometry too, as the check for x = 7 shows.
             s->RecordCurve(&f.At(0), 1);
             f.At(0).MakeSegment(CPoint2D(7, 7), CPoint2D(8, 8), CurveKind::Line);
             f.d.PushUndo();
         },
         [](Fixture& f) { EXPECT_NEAR(StartOf(f.At(0)).x, 0.0, 1e-12); },
         [](Fixture& f) { EXPECT_NEAR(StartOf(f.At(0)).x, 7.0, 1e-12); }},
        {"snapshot after a snapshot of the step before",
         [](Fixture& f) {
             // Saves the state before the edit. Undoing a snapshot step needs that earlier
             // snapshot to go back to, as the next case shows by leaving this call out.
             f.d.SaveFullCurvesUndo();
             f.d.SetUndoAction(UndoAction::Snapshot);
             f.d.curves->RemoveCurveById(2);
             f.d.PushUndo();
         },
         [](Fixture& f) { EXPECT_EQ(f.d.curves->GetSize(), 2); },
         [](Fixture& f) { EXPECT_EQ(f.d.curves->GetSize(), 1); }},
        {"snapshot without one before changes nothing",
         [](Fixture& f) {
             f.d.SetUndoAction(UndoAction::Snapshot);
             f.d.curves->RemoveCurveById(2);
             f.d.PushUndo();
         },
         [](Fixture& f) { EXPECT_EQ(f.d.curves->GetSize(), 1); },
         [](Fixture& f) { EXPECT_EQ(f.d.curves->GetSize(), 1); }},
    };
    // Styles applied through the kinds' operations, by entity id (dimension styles under -id).
    auto lineOps = std::make_unique<RecordingStyleOps<CLineKindOps>>();
    auto dimensionOps = std::make_unique<RecordingStyleOps<CLinearDimKindOps>>();
    // Registering hands back the operations that were in place. They are kept so that they can be
    // registered again after the loop.
    std::unique_ptr<CKindOps> savedLine = RegisterKindOps(CurveKind::Line, std::move(lineOps));
    std::unique_ptr<CKindOps> savedDimension = RegisterKindOps(CurveKind::LinearDim, std::move(dimensionOps));
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppliedStyles().clear();
        // A new drawing for each case makes the ids start again at 1 and 2, which the edits and
        // checks rely on.
        Fixture f;
        c.edit(f);
        f.d.Undo();
        c.afterUndo(f);
        f.d.Redo();
        c.afterRedo(f);
    }
    // The registration reaches beyond this test. Without putting the old operations back, later
    // tests would have the styles of these two kinds recorded instead of applied.
    RegisterKindOps(CurveKind::Line, std::move(savedLine));
    RegisterKindOps(CurveKind::LinearDim, std::move(savedDimension));
}

TEST(UndoHistory, ScaleStepRefusesFactorsItCannotRevert)
{
    CUndoStep s;
    // A scale by 2 is reverted by a scale by 0.5, but a factor this close to zero has no usable
    // inverse.
    EXPECT_FALSE(s.SetScale(CPoint2D(), 1e-7));
    // The size of the factor decides, not its sign: a tiny negative one is refused as well.
    EXPECT_FALSE(s.SetScale(CPoint2D(), -1e-8));
    EXPECT_FALSE(s.SetScale(CPoint2D(), std::nan("")));
    // A refused factor leaves the step without an action, so there is nothing half set for an undo
    // to run.
    EXPECT_EQ(s.GetAction(), UndoAction::None);
    EXPECT_TRUE(s.SetScale(CPoint2D(1, 1), 2.0));
    EXPECT_EQ(s.GetAction(), UndoAction::Scale);
}

TEST(UndoHistory, ModifiedEntityGoneMakesTheStepInvalid)
{
    Fixture f;
    CUndoStep* s = f.d.SetUndoAction(UndoAction::Modify);
    s->RecordCurve(&f.At(0), 1);
    f.At(0).SetColor(6);
    f.d.PushUndo();
    // Removes the line directly from the list, after the push, so the step now refers to an entity
    // that no longer exists.
    f.d.curves->RemoveCurveById(1);
    f.d.Undo();
    EXPECT_EQ(f.At(0).id, 2);
    EXPECT_NEAR(StartOf(f.At(0)).y, 5.0, 1e-12);
    f.d.Redo();  // the invalid step does nothing any more
    EXPECT_EQ(f.d.curves->GetSize(), 1);
}

TEST(UndoHistory, EraseStepNumbersComeOncePerStep)
{
    CCadDrawing d;
    d.Attach("", nullptr);
    d.SetUndoAction(UndoAction::Erase);
    // No push lies between the two calls, so both work on the same open step and one number is
    // used.
    d.SetUndoAction(UndoAction::Erase);
    EXPECT_EQ(d.eraseStepCounter, 1);
    // Changing the open step to the other erasing action takes a further number, even without a
    // push.
    d.SetUndoAction(UndoAction::EraseBlocks);
    EXPECT_EQ(d.eraseStepCounter, 2);
    // The last number: the next erasing step empties the history and starts again at 1.
    d.eraseStepCounter = 32767;
    // Closes the open step, so that the next erase action has to ask for a new number.
    d.PushUndo();
    EXPECT_EQ(d.SetUndoAction(UndoAction::Erase)->eraseStep, 1);
}

TEST(UndoHistory, CountersFollowPushUndoAndRedo)
{
    Fixture f;
    // The fixture has already pushed a step, so the counters are compared with this starting value
    // and not with zero.
    const int save = f.d.changesSinceSave;
    f.d.SetUndoAction(UndoAction::Created);
    AddLine(*f.d.curves, 1, 1, 2, 2);
    f.d.PushUndo();
    EXPECT_EQ(f.d.changesSinceSave, save + 1);
    f.d.Undo();
    EXPECT_EQ(f.d.changesSinceSave, save);
    // Both counters are measured against the same start value: they advance together on a push and
    // step back together on an undo.
    EXPECT_EQ(f.d.changesSinceBackup, save);
}

}  // namespace

namespace {
// Grips of both families: the geometry an entity shows, for comparing states.
std::vector<CPoint2D> GripShape(CCurve& e)
{
    std::vector<CPoint2D> out;
    CPointList first;
    // The first family is written to a list passed in, while the second goes to the entity's own
    // grip list. The two are joined in a fixed order, so shapes can be compared index by index.
    e.GetGripPoints(first, true);
    for (int i = 0; i < first.GetSize(); ++i)
        out.push_back(*first.GetAt(i));
    // Empties the entity's own list, or grips left from an earlier call would be counted again.
    // Taking the shape therefore changes the entity's stored grips, though not its geometry.
    e.GripPoints().RemoveAll();
    e.GetSecondaryGripPoints(nullptr);
    for (int i = 0; i < e.GetGripPoints().GetSize(); ++i)
        out.push_back(*e.GetGripPoints().GetAt(i));
    return out;
}

void ExpectSameShape(const std::vector<CPoint2D>& got, const std::vector<CPoint2D>& want, const char* what)
{
    // A failed ASSERT leaves this function at once, which keeps the loop from reading past the end
    // of the shorter list. The calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " grip " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " grip " << i;
    }
}
}  // namespace

// A grip edit recorded with its entities undoes to exactly the old shape and
// redoes by replaying the move; an arc whose end was dragged in many steps
// (its midpoint kept by the drag store) comes back as the arc it was, which a
// replay with the old point cannot give.
TEST(UndoHistory, GripEditsUndoExactlyAndRedoByReplay)
{
    struct Case {
        const char* name;
        std::function<void(CCurve&)> make;
        // Index of the dragged grip in the first family, or -1 when the grip is from the second
        // family. Exactly one of the two indexes is set in each case.
        int first;
        int second;
        CPoint2D from;
        CPoint2D to;
        int steps;
    };
    const std::vector<Case> cases = {
        {"arc end dragged in 50 steps",
         [](CCurve& e) {
             e.BeginPolyline(10, 0);
             // A quarter circle of radius 10 about the origin, from (10, 0) to (0, 10). The drag
             // below starts at that end.
             e.AddArc(0, 0, 10, 0, M_PI / 2, 1, false);
             e.kind = CurveKind::Arc;
         },
         1, -1, CPoint2D(0, 10), CPoint2D(-6, 14), 50},
        {"polyline vertex beside an arc",
         [](CCurve& e) {
             e.BeginPolyline(0, 0);
             e.AddPoint(10, 0);
             // A half circle about (10, 5) from (10, 0) to (10, 10), so the vertex dragged at (10,
             // 0) is also the start of the arc.
             e.AddArc(10, 5, 5, -M_PI / 2, M_PI, 1, false);
             e.AddPoint(0, 10);
         },
         1, -1, CPoint2D(10, 0), CPoint2D(12, -3), 20},
        {"first segment of a closed polyline moved by its midpoint",
         [](CCurve& e) {
             e.BeginPolyline(0, 0);
             e.AddPoint(10, 0);
             e.AddPoint(10, 10);
             e.AddPoint(0, 10);
             // Repeats the first point to close the outline. The first segment's midpoint is (5,
             // 0), where the drag starts.
             e.AddPoint(0, 0);
         },
         -1, 0, CPoint2D(5, 0), CPoint2D(5, -4), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCadDrawing d;
        d.Attach("", nullptr);
        CCurve* e = d.curves->AddNewCurve(nullptr);
        c.make(*e);
        // Puts the creation in its own step, so that undoing the grip edit leaves the entity in
        // the drawing.
        d.PushUndo();
        const std::vector<CPoint2D> old = GripShape(*e);
        const bool closed = e->IsClosed();

        CUndoStep* step = d.SetUndoAction(UndoAction::GripEdit);
        step->SetGripEdit(c.from, c.to);
        // Records the grip and its entity before anything moves, as undo has to return the shape
        // from before the drag. The last argument is true for a grip of the second family.
        step->AddGrip(*e, c.first >= 0 ? c.first : c.second, c.first < 0);
        // The same store goes through the whole drag, so what the first move keeps, such as an
        // arc's midpoint, is there for the later ones. One slot is enough for the one entity.
        CVisitTracker store;
        store.AddSlot();
        for (int i = 1; i <= c.steps; ++i) {
            // Each target is computed from the start point and not added to the last one, so
            // rounding does not build up. In the 50 step case, i = 25 gives (-3, 12) and i = 50
            // gives t = 1, the end point itself.
            const double t = static_cast<double>(i) / c.steps;
            e->MoveGrip(c.from.x + t * (c.to.x - c.from.x), c.from.y + t * (c.to.y - c.from.y), c.first, c.second,
                        nullptr, GripMoveOutputs{}, &store);
        }
        if (closed)
            CloseByMovingEnd(*e, c.second == 0 ? 1 : 0);
        d.PushUndo();
        const std::vector<CPoint2D> dragged = GripShape(*e);

        // The second round shows that a redo leaves the step fit to be undone again with the same
        // result.
        for (int round = 0; round < 2; ++round) {
            d.Undo();
            ExpectSameShape(GripShape(*d.curves->GetAt(0)), old, "undo");
            EXPECT_EQ(d.curves->GetAt(0)->IsClosed(), closed);
            d.Redo();
            ExpectSameShape(GripShape(*d.curves->GetAt(0)), dragged, "redo");
            EXPECT_EQ(d.curves->GetAt(0)->IsClosed(), closed);
        }
    }
}

// A whole-drawing move takes the drawing's own rectangles along; its undo
// and redo move them back and again with the entities.
TEST(UndoHistory, WholeDrawingMoveTakesTheDrawingFramesAlong)
{
    Fixture f;
    // The arguments are left, top, right and bottom, with y pointing up, so top is the larger
    // value.
    f.d.extents = CRect2D(0, 5, 10, 0);
    f.d.rasterFrame = CRect2D(1, 4, 3, 2);
    f.d.namedViews.Add("detail", CRect2D(2, 3, 4, 1));
    CUndoStep* step = f.d.SetUndoAction(UndoAction::MoveAll);
    // Moves the entities only. The drawing's rectangles need the separate call below with the same
    // offsets, and the step needs them in value1 and value2 to replay both.
    f.d.curves->MoveAll(-10, -5);
    f.d.OffsetDrawingFrames(-10, -5);
    step->value1 = -10;
    step->value2 = -5;
    f.d.PushUndo();
    // The named view's left edge goes from 2 to 2 - 10 = -8.
    EXPECT_DOUBLE_EQ(f.d.namedViews.Lookup("detail")->m_rect.left, -8);
    f.d.Undo();
    EXPECT_DOUBLE_EQ(StartOf(*f.d.curves->GetAt(0)).x, 0);
    EXPECT_DOUBLE_EQ(f.d.extents.left, 0);
    EXPECT_DOUBLE_EQ(f.d.rasterFrame.top, 4);
    EXPECT_DOUBLE_EQ(f.d.namedViews.Lookup("detail")->m_rect.left, 2);
    f.d.Redo();
    EXPECT_DOUBLE_EQ(f.d.extents.left, -10);
    // The top edge goes from 4 to 4 - 5 = -1.
    EXPECT_DOUBLE_EQ(f.d.rasterFrame.top, -1);
    EXPECT_DOUBLE_EQ(f.d.namedViews.Lookup("detail")->m_rect.left, -8);
}

// A polyline with arcs that an unequal scale replaces by pieces is erased
// under the step's erase number: its undo brings it back and drops the pieces.
TEST(UndoHistory, PolylineSplitByATransformComesBackOnUndo)
{
    Fixture f;
    CCurve* p = f.d.curves->AddNewCurve(nullptr);
    p->BeginPolyline(0, 0);
    p->AddPoint(10, 0);
    p->AddArc(10, 5, 5, -std::numbers::pi / 2, std::numbers::pi, 0, false);
    f.d.PushUndo();
    const int32_t id = p->id;
    const int size = f.d.curves->GetSize();
    CTransform2D t;
    // Twice the width at the same height turns a circular arc into an elliptical one, which the
    // polyline cannot hold as an arc.
    t.ScaleAbout(CPoint2D(0, 0), 2, 1);
    // Opened before the transform, because ApplyTransform is handed the step and the erased
    // polyline has to be tied to it.
    CUndoStep* step = f.d.SetUndoAction(UndoAction::EraseModify);
    ASSERT_TRUE(p->ApplyTransform(t, f.d.curves.get(), step, 1));
    f.d.PushUndo();
    // The original stays in the list, marked as erased, and the pieces are added to it, so the
    // size grows.
    ASSERT_GT(f.d.curves->GetSize(), size);
    EXPECT_TRUE(f.d.curves->FindCurveById(id)->IsErased());
    f.d.Undo();
    // The old size shows that undo took the pieces out of the list and did not just mark them.
    EXPECT_EQ(f.d.curves->GetSize(), size);
    ASSERT_NE(f.d.curves->FindCurveById(id), nullptr);
    EXPECT_FALSE(f.d.curves->FindCurveById(id)->IsErased());
}

// A restyle of several texts is taken back text by text: each gets its own
// style again, and the redo gives them all the new one.
TEST(UndoHistory, ARestyleOfTextsGivesEachTextItsOwnStyleBack)
{
    CCadDrawing d;
    d.Attach("", nullptr);
    CTextStyle title, notes;
    title.name = "Title";
    notes.name = "Notes";
    std::vector<CCurve*> texts;
    for (const CTextStyle* style : {&title, &notes}) {
        CCurve* c = d.curves->AddNewCurve(nullptr);
        TextParams p;
        p.content = "Ab";
        p.height = 5.0;
        p.style = style;
        MakeText(*c, p);
        texts.push_back(c);
    }
    d.PushUndo();
    CUndoStep* s = d.SetUndoAction(UndoAction::Properties);
    // The old style is read from the text itself, so this must run before SetTextStyle replaces
    // it.
    s->RecordTextStyle(*texts[0], *GetTextStyleRef(*texts[0]));
    s->SetNewTextStyle(notes);
    SetTextStyle(*texts[0], notes);
    d.PushUndo();
    ASSERT_EQ(GetTextStyleName(*texts[0]), "Notes");
    d.Undo();
    EXPECT_EQ(GetTextStyleName(*texts[0]), "Title");
    // The second text had this style from the start and is not in the step, so neither undo nor
    // redo may change it.
    EXPECT_EQ(GetTextStyleName(*texts[1]), "Notes");
    d.Redo();
    EXPECT_EQ(GetTextStyleName(*texts[0]), "Notes");
    EXPECT_EQ(GetTextStyleName(*texts[1]), "Notes");
}
