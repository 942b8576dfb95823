// The parts of the pointer side on their own, with no engine behind them:
// the snapping pipeline over a scripted step, the tooltip's labels and
// reference lines, and the pointer controller's press hit test, double click
// and right click over a port that records what it was asked.

#include "CommandTestHost.h"
#include "cad/commands/EditingTooltip.h"
#include "cad/commands/PointerController.h"
#include "cad/commands/SnapPipeline.h"
#include "core/geometry/CPointList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The step the pipeline snaps for, set by the test.
struct ScriptedSnapPort : SnapPort {
    // Every question of the pipeline about the running step is answered from this plain value, so
    // a test alters a step by writing its fields, even between two calls of Snap.
    SnapStep step;
    COpzioni options;
    CQVKCurves* curves = nullptr;
    // Borrowed from the test: the array has to live as long as the pointer stays set. Null stands
    // for a step that offers no picked vertices.
    const CSelectedGripArray* vertices = nullptr;
    int found = 0;

    SnapStep CurrentStep() const override { return step; }
    const COpzioni& SnapOptions() const override { return options; }
    CQVKCurves* SnapCurves() const override { return curves; }
    // World units, not pixels. It is the reach of a picked vertex: a cursor at (2.3, 2.2) is 0.36
    // from (2, 2) and is held, one at (3, 3) is 1.41 away and is not.
    double SnapPickDistance() const override { return 0.7; }
    int32_t CaptureBoxPixels() const override { return options.PickBoxSizePixel; }
    const CSelectedGripArray* VertexTargets() const override { return vertices; }
    CCurve* SearchBand() override { return nullptr; }
    void CandidatesFound() override { ++found; }
};

// What the pointer asked of the engine, in order.
struct RecordingPointerPort : PointerPort {
    CadCommandState state;
    COpzioni options;
    CQVKCurves* curves = nullptr;
    CCurve band, gripLine, window;
    CPointList polygon;
    // Methods that leave no entry here, such as MouseMove or RefreshView, can be called by the
    // controller any number of times without upsetting a test that compares the whole list.
    std::vector<std::string> calls;

    CadCommandState& State() override { return state; }
    COpzioni& Options() override { return options; }
    CQVKCurves* GetCurves() const override { return curves; }
    CCurve& RubberBand() override { return band; }
    CCurve& GripReadOut() override { return gripLine; }
    CCurve& WindowRegion() override { return window; }
    const CPointList& PolygonPoints() const override { return polygon; }
    void Print(const std::string& message) override { calls.push_back("print " + message); }
    void PrintPrompt(const std::string& prompt) override { calls.push_back("prompt " + prompt); }
    void ReportEditOffObjects(int, int) override { calls.push_back("edit-off"); }
    void RecoverFromException(const std::string& place, const std::string&) override
    {
        calls.push_back("exception " + place);
    }
    void ClickAndFollow(const CPoint2D&) override { calls.push_back("click"); }
    void MouseMove(const CPoint2D&) override {}
    int RunCommandString(const std::string& text) override
    {
        calls.push_back("run " + text);
        return 1;
    }
    // Only the carriage return is told apart; any other key leaves the same entry, so a test can't
    // see from the list which one it was.
    void OnChar(char32_t key, bool) override { calls.push_back(key == U'\r' ? "enter" : "key"); }
    void StartVertexStretch(const CPoint2D&) override { calls.push_back("stretch"); }
    int ResetCommand(int, int, int, int) override
    {
        calls.push_back("reset");
        // Besides the entry, the command really ends in the recorded state, so code that looks at
        // State() after the reset finds no command running. CancelCommand below only records and
        // leaves the id as it was.
        state.commandId = 0;
        return 1;
    }
    void CancelCommand(int) override { calls.push_back("cancel"); }
    void ClearDynamicElements() override {}
    void ResumeInterruptedCommand(int) override {}
    void RefreshView(bool) override {}
    void ZoomExtents() override { calls.push_back("extents"); }
    CUndoStep* GetCurrentUndoRecord() override { return nullptr; }
    void SaveUndoText(const std::string&, const std::string& caption, int) override
    {
        calls.push_back("undo " + caption);
    }
};

// A window of 80.5 x 40.5 units over the 805 x 405 pixel client: a pixel is
// 0.1 units, the capture distance of the snaps 12 pixels (1.2 units).
struct PartsFixture {
    // The members are built from top to bottom and each part takes earlier ones as arguments: the
    // pipeline needs the host, the switches, its port and the guide list, the tooltip needs the
    // pipeline, and the pointer needs both. Moving a part above what it takes would hand it an
    // object not yet constructed.
    CCadDrawing drawing;
    TestViewHost host;
    ViewSwitches switches;
    ScriptedSnapPort snapPort;
    RecordingPointerPort pointerPort;
    CQVKCurves guides;
    PointTemplate points;
    SnapPipeline snap{host, switches, snapPort, guides};
    EditingTooltip tooltip{host, switches, snap, points};
    PointerController pointer{host, pointerPort, snap, tooltip};

    PartsFixture()
    {
        // Attach comes before the curve pointers are taken further down. Both ports then get the
        // same list, which stays owned by the drawing, so a line added through AddLine is seen by
        // the snaps and by the press hit test alike.
        drawing.Attach("", nullptr);
        host.drawing = &drawing;
        // Left, top, right, bottom, with y growing upwards. At 0.1 units a pixel the world origin
        // falls on pixel (400, 200), the place where the mouse tests click.
        host.zooms.push_back(CRect2D(-40, 20, 40.5, -20.5));
        snapPort.curves = drawing.curves.get();
        pointerPort.curves = drawing.curves.get();
    }
    CCurve& AddLine(double x1, double y1, double x2, double y2, bool selected)
    {
        CCurve* c = drawing.curves->AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(x1, y1), CPoint2D(x2, y2), CurveKind::Line);
        if (selected)
            c->SetSelected(true, 1);
        return *c;
    }
    // The press hit test at a world point, as a press of the mouse there makes it.
    int PressAt(double x, double y)
    {
        // The press is given twice, as the exact world point in the command state and as a pixel
        // in the call. Both have to name the same place, or the hit test would work on two
        // different cursors.
        pointerPort.state.cursorPoint = CPoint2D(x, y);
        const ViewPixel at = host.WorldToDevice(CPoint2D(x, y));
        return pointer.TrovaCosaHoCliccato(at.x, at.y);
    }
};

// The tolerance takes up the rounding of computed points, such as a cursor at radius 5.5 brought
// back to radius 5. The name tells which row of a table failed.
void ExpectNear(const CPoint2D& p, const CPoint2D& q, const std::string& name)
{
    EXPECT_NEAR(p.x, q.x, 1e-9) << name;
    EXPECT_NEAR(p.y, q.y, 1e-9) << name;
}

}  // namespace

// --- the snapping pipeline ---------------------------------------------------------------------------

TEST(SnapPipelineAlone, EachModeAppliesOnlyWhereItsStepAllowsIt)
{
    // One row is a cursor position and what Snap has to make of it. The three flags at the end are
    // the expected outcome, checked apart from the point, since a point that did not move doesn't
    // tell which aid was at work.
    struct Case {
        const char* name;
        std::function<void(PartsFixture&)> set;
        SelectionState state;
        bool pointGiven;
        CPoint2D raw, snapped;
        bool ortho, radial, guide;
    };
    // Ortho turns the cursor about the last point and keeps its distance, instead of dropping it
    // onto the axis: (10, 3) lies at about 16.7 degrees, nearest to the horizontal, and becomes
    // (10.44, 0), not (10, 0).
    const double r = std::hypot(10.0, 3.0);
    // The last point is never set, so the expected values count from the origin. In the grid rows
    // 14.9 goes to the nearer node 10, while -5, halfway between 0 and -10, goes to -10. Ortho
    // needs both a given point and a step that is relative to it, which is why it is idle at a
    // first point even with pointGiven set.
    const Case cases[] = {
        {"nothing on", [](PartsFixture&) {}, SelectionState::NextPoint, true, {10, 3}, {10, 3}, false, false, false},
        {"grid while selecting",
         [](PartsFixture& f) { f.switches.gridSnap = 1; },
         SelectionState::Selecting,
         false,
         {14.9, -5},
         {14.9, -5},
         false,
         false,
         false},
        {"grid at a first point",
         [](PartsFixture& f) { f.switches.gridSnap = 1; },
         SelectionState::FirstPoint,
         false,
         {14.9, -5},
         {10, -10},
         false,
         false,
         false},
        {"ortho from the last point",
         [](PartsFixture& f) { f.switches.ortho = 1; },
         SelectionState::NextPoint,
         true,
         {10, 3},
         {r, 0},
         true,
         false,
         false},
        {"ortho before any point",
         [](PartsFixture& f) { f.switches.ortho = 1; },
         SelectionState::NextPoint,
         false,
         {10, 3},
         {10, 3},
         false,
         false,
         false},
        {"ortho at a first point",
         [](PartsFixture& f) { f.switches.ortho = 1; },
         SelectionState::FirstPoint,
         true,
         {10, 3},
         {10, 3},
         false,
         false,
         false},
        {"ortho relative to a press",
         [](PartsFixture& f) { f.switches.ortho = 1; },
         SelectionState::PressRelative,
         true,
         {10, 3},
         {r, 0},
         true,
         false,
         false},
        {"held shift is ortho",
         [](PartsFixture& f) { f.host.shift = true; },
         SelectionState::NextPoint,
         true,
         {10, 3},
         {r, 0},
         true,
         false,
         false},
        {"radial onto the nearest ring",
         [](PartsFixture& f) {
             // Rings lie 5 units apart. The cursor is at radius 5.5, so the ring of radius 5 is
             // 0.5 away, inside the 1.2 units of capture, and the direction is kept: (4.4, 3.3)
             // becomes (4, 3).
             f.switches.radialSnap = 1;
             f.snapPort.options.RadialSnapSpace = 5;
         },
         SelectionState::NextPoint,
         true,
         {5.5 * 0.8, 5.5 * 0.6},
         {4, 3},
         false,
         true,
         false},
        {"radial beyond the capture",
         [](PartsFixture& f) {
             // Radius 7.5 is midway between the rings 5 and 10. Both are 2.5 units off, more than
             // the capture distance, so the point stays and radialSnapped stays false.
             f.switches.radialSnap = 1;
             f.snapPort.options.RadialSnapSpace = 5;
         },
         SelectionState::NextPoint,
         true,
         {7.5 * 0.8, 7.5 * 0.6},
         {7.5 * 0.8, 7.5 * 0.6},
         false,
         false,
         false},
        {"smart polar onto a first point's guide",
         [](PartsFixture& f) {
             // The cursor is 0.4 units above the horizontal guide through the origin, within
             // capture, so only y changes. The row after this one adds the same guides but leaves
             // the switch off, which shows that guides alone don't pull.
             f.switches.smartPolar = 1;
             f.snap.AddFirstPointGuides(CPoint2D(0, 0), true);
         },
         SelectionState::FirstPoint,
         false,
         {5, 0.4},
         {5, 0},
         false,
         false,
         true},
        {"guides without smart polar",
         [](PartsFixture& f) { f.snap.AddFirstPointGuides(CPoint2D(0, 0), true); },
         SelectionState::FirstPoint,
         false,
         {5, 0.4},
         {5, 0.4},
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each row, since switches, guides and the last outcome live in it and
        // would carry over to the next row.
        PartsFixture f;
        c.set(f);
        f.snapPort.step.pointExpected = true;
        f.snapPort.step.selectionState = c.state;
        f.snapPort.step.pointGiven = c.pointGiven;
        ExpectNear(f.snap.Snap(c.raw, false), c.snapped, c.name);
        // Outcome describes the latest Snap, so it is read after the call above and before any
        // other.
        EXPECT_EQ(f.snap.Outcome().orthoActive, c.ortho) << c.name;
        EXPECT_EQ(f.snap.Outcome().radialSnapped, c.radial) << c.name;
        EXPECT_EQ(f.snap.Outcome().guideSnapped, c.guide) << c.name;
    }
}

TEST(SnapPipelineAlone, ATrackedPointGetsARayAndAMarker)
{
    PartsFixture f;
    f.switches.ortho = 1;
    f.snapPort.step.pointExpected = true;
    f.snapPort.step.pointGiven = true;
    f.snapPort.step.selectionState = SelectionState::NextPoint;
    f.snap.Snap(CPoint2D(10, 3), false);
    // A ray and the marker's diamond and cross.
    ASSERT_EQ(f.guides.GetSize(), 4);
    // The count is asserted first, as reading element 0 of a shorter list would go wrong. The ray
    // comes first and the marker's three curves follow it.
    EXPECT_EQ(f.guides.GetAt(0)->GetKind(), CurveKind::Ray);
    // The next pass starts afresh.
    f.switches.ortho = 0;
    // Same cursor, but no aid holds it now. The count falls from 4 to 0 because a pass replaces
    // the guides of the one before and doesn't add to them.
    f.snap.Snap(CPoint2D(10, 3), false);
    EXPECT_EQ(f.guides.GetSize(), 0);
}

TEST(SnapPipelineAlone, PickedVerticesAndSelectedGripsHoldTheCursor)
{
    PartsFixture f;
    CSelectedGripArray vertices;
    // The drawing has no curves yet, so the held position can only come from the point stored in
    // the array, not from looking up an entity.
    vertices.Add(7, 0, CPoint2D(2, 2));
    f.snapPort.vertices = &vertices;
    ExpectNear(f.snap.Snap(CPoint2D(2.3, 2.2), false), CPoint2D(2, 2), "vertex within the pick distance");
    EXPECT_TRUE(f.snap.Outcome().onGrip);
    ExpectNear(f.snap.Snap(CPoint2D(3, 3), false), CPoint2D(3, 3), "vertex beyond it");
    EXPECT_FALSE(f.snap.Outcome().onGrip);
    // The picked vertex is taken away before the line is added, which leaves the line's own grips
    // as the only thing that can hold the next cursor.
    f.snapPort.vertices = nullptr;
    // The line has to be selected for its grips to count. The cursor (10.2, 0.1) is 0.22 from the
    // end at (10, 0).
    f.AddLine(0, 0, 10, 0, true);
    ExpectNear(f.snap.Snap(CPoint2D(10.2, 0.1), false), CPoint2D(10, 0), "grip of a selected line");
    EXPECT_TRUE(f.snap.Outcome().onGrip);
}

// Each condition is left out once before both are met. The drawing is empty throughout, so the
// final true means that the search was made, not that it found a point.
TEST(SnapPipelineAlone, TheSearchNeedsAPointStepAndASnapKind)
{
    PartsFixture f;
    f.switches.snapMask = SNAP_END;
    EXPECT_FALSE(f.snap.Search());
    f.snapPort.step.pointExpected = true;
    f.switches.snapMask = 0;
    EXPECT_FALSE(f.snap.Search());
    f.switches.snapMask = SNAP_END;
    EXPECT_TRUE(f.snap.Search());
}

// --- the tooltip -------------------------------------------------------------------------------------

TEST(EditingTooltipAlone, TheLabelNamesTheSnapAidThatHoldsTheCursor)
{
    // The expected label holds the distance and the angle of the cursor from the origin: (3, 4)
    // gives 5.0000 and atan(4/3) = 53.13 degrees. The two escaped bytes are the degree sign in
    // UTF-8.
    struct Case {
        const char* name;
        std::function<void(ViewSwitches&)> set;
        const char* label;
    };
    const Case cases[] = {
        {"none", [](ViewSwitches&) {}, "5.0000 < 53.13\xC2\xB0"},
        {"ortho", [](ViewSwitches& s) { s.ortho = 1; }, "Ortho Snap : 5.0000 < 53.13\xC2\xB0"},
        {"polar", [](ViewSwitches& s) { s.polarSnap = 1; }, "Polar Snap : 5.0000 < 53.13\xC2\xB0"},
        {"ortho before polar",
         [](ViewSwitches& s) {
             // With both switches on only ortho is named. Radial is different: it is put in front
             // of the other aid with a slash, as the last row shows.
             s.ortho = 1;
             s.polarSnap = 1;
         },
         "Ortho Snap : 5.0000 < 53.13\xC2\xB0"},
        {"smart polar", [](ViewSwitches& s) { s.smartPolar = 1; }, "Smart Polar Snap : 5.0000 < 53.13\xC2\xB0"},
        {"radial", [](ViewSwitches& s) { s.radialSnap = 1; }, "Radial Snap : 5.0000 < 53.13\xC2\xB0"},
        {"radial and ortho",
         [](ViewSwitches& s) {
             s.radialSnap = 1;
             s.ortho = 1;
         },
         "Radial Snap / Ortho Snap : 5.0000 < 53.13\xC2\xB0"},
    };
    for (const Case& c : cases) {
        PartsFixture f;
        // Only the switches are set and Snap is never called here, so the prefix follows the
        // switches and the numbers follow the cursor point in the step, unsnapped.
        c.set(f.switches);
        TooltipStep step;
        step.commandId = 1;
        step.step = 5;
        step.selectionState = SelectionState::NextPoint;
        step.cursorPoint = CPoint2D(3, 4);
        f.tooltip.Update(step, f.snapPort.options);
        // Stops the test before the first label is read from an empty list.
        ASSERT_EQ(f.tooltip.Labels().size(), 1u) << c.name;
        EXPECT_EQ(f.tooltip.Labels()[0].lines[0], c.label) << c.name;
    }
}

TEST(EditingTooltipAlone, StepsWithoutFeedbackDropTheLabelsAndTheLines)
{
    // The last row differs from the first only in its step number, and the third only in its
    // selection state; either difference is enough to suppress the labels and the lines although
    // the band is shown.
    struct Case {
        const char* name;
        int32_t commandId, step;
        SelectionState state;
        bool band;
        size_t labels;
        int lines;
    };
    // With the band shown the dimension adds its lines (a base line, an arc,
    // three lines, three point marks) and two labels.
    const Case cases[] = {
        {"a point step with a band", 1, 5, SelectionState::NextPoint, true, 3, 8},
        {"a point step without a band", 1, 5, SelectionState::NextPoint, false, 1, 0},
        {"selecting", 1, 5, SelectionState::Selecting, true, 0, 0},
        {"idle with nothing shown", GestureId::Idle, 0, SelectionState::NextPoint, false, 0, 0},
        {"a step of its own", 1, 167, SelectionState::NextPoint, true, 0, 0},
    };
    for (const Case& c : cases) {
        PartsFixture f;
        TooltipStep step;
        step.commandId = c.commandId;
        step.step = c.step;
        step.selectionState = c.state;
        step.cursorPoint = CPoint2D(3, 4);
        step.bandShown = c.band;
        f.tooltip.Update(step, f.snapPort.options);
        EXPECT_EQ(f.tooltip.Labels().size(), c.labels) << c.name;
        EXPECT_EQ(f.tooltip.ReferenceLines().GetSize(), c.lines) << c.name;
    }
}

// --- the pointer controller --------------------------------------------------------------------------

TEST(PointerControllerAlone, ThePressDecidesWhatADragMoves)
{
    // The accepted value is what the hit test returns. It is 1 even when nothing lies under the
    // press, and 0 only in the rows with a locked layer, so it doesn't mean that something was
    // hit.
    struct Case {
        const char* name;
        int32_t runningCommand;
        bool shift;
        bool lockedLayer;
        CPoint2D press;
        int accepted;
        DragKind kind;
        int32_t commandAfter;
    };
    // The line runs from (0, 0) to (10, 0) with grips at 0, 5 and 10. Pressing at 2.5 is 25 pixels
    // from the nearest grip and takes the entity. The first row presses right on the middle grip,
    // yet starts no drag because a command is running.
    const Case cases[] = {
        {"a running command", 1, false, false, {5, 0}, 1, DragKind::None, 1},
        {"nothing under the press", 0, false, false, {5, 5}, 1, DragKind::None, 0},
        // Off the grips (the ends and the middle).
        {"a selected entity", 0, false, false, {2.5, 0}, 1, DragKind::Selection, 0},
        {"a grip", 0, false, false, {10, 0}, 1, DragKind::Grips, GestureId::GripPressed},
        {"a grip with shift", 0, true, false, {10, 0}, 1, DragKind::Grips, 0},
        {"an entity on a locked layer", 0, false, true, {2.5, 0}, 0, DragKind::None, 0},
        {"a grip on a locked layer", 0, false, true, {10, 0}, 0, DragKind::None, 0},
    };
    for (const Case& c : cases) {
        PartsFixture f;
        CCurve& line = f.AddLine(0, 0, 10, 0, true);
        // The selected line is moved to a locked layer while it stays selected, so the refusal
        // comes from the lock and not from a missing selection.
        if (c.lockedLayer) {
            CLayer layer("locked");
            layer.lock = 1;
            line.SetLayer(static_cast<int16_t>(f.drawing.curves->GetLayerTable()->AddLayer(layer, false)));
        }
        f.host.RefreshView(false);
        f.pointerPort.state.commandId = c.runningCommand;
        f.host.shift = c.shift;
        EXPECT_EQ(f.PressAt(c.press.x, c.press.y), c.accepted) << c.name;
        EXPECT_EQ(f.pointer.Input().dragKind, static_cast<int32_t>(c.kind)) << c.name;
        EXPECT_EQ(f.pointerPort.state.commandId, c.commandAfter) << c.name;
        // With shift a press on a grip collects the vertex instead of starting the grip command:
        // one vertex is picked and the command id stays 0, while the drag kind is still Grips.
        EXPECT_EQ(f.pointer.Input().vertexPicking, c.shift) << c.name;
        EXPECT_EQ(f.pointer.Input().pickedVertices.GetSize(), c.shift ? 1 : 0) << c.name;
    }
}

// Time is the host's tick, moved by hand, so the test neither waits nor depends on the speed of
// the machine.
TEST(PointerControllerAlone, ADoubleClickAsksForThePropertiesAndAQuickRightClickIsEnter)
{
    PartsFixture f;
    f.pointer.OnLButtonDown(MouseFlag::Left, 400, 200);
    f.host.tick += 100;
    // 100 ticks later and two pixels aside still counts as the second click of a pair. The first
    // press alone leaves no entry in the recorded calls.
    f.pointer.OnLButtonDown(MouseFlag::Left, 402, 201);
    f.pointerPort.options.APPLICA_RIGHTCLICK_ENTER = 1;
    // The limit between a quick and a long right click. The first is held for 100 and becomes
    // Enter, the second for 1000 and opens the context menu.
    f.pointerPort.options.RitardoPopUpMenuMillisec = 300;
    f.pointer.OnRButtonDown(0, 400, 200);
    f.host.tick += 100;
    f.pointer.OnRButtonUp(0, 400, 200);
    f.pointer.OnRButtonDown(0, 400, 200);
    f.host.tick += 1000;
    f.pointer.OnRButtonUp(0, 400, 200);
    const std::vector<std::string> expected = {"run PROPERTY", "enter"};
    // The whole list is compared, so the long right click must add no second "enter"; its menu is
    // counted by the host instead.
    EXPECT_EQ(f.pointerPort.calls, expected);
    EXPECT_EQ(f.host.contextMenus, 1);
}

// The stretch flag protects the vertices for one EndCommand only. The first call clears the flag
// and the drag but keeps the vertex; the second finds the flag down and empties the array.
TEST(PointerControllerAlone, ACommandsEndKeepsTheVerticesAStretchSelectionCaught)
{
    PartsFixture f;
    PointerInput& p = f.pointer.Input();
    p.pickedVertices.Add(7, 0, CPoint2D(2, 2));
    p.stretchSelection = true;
    p.dragKind = static_cast<int32_t>(DragKind::Grips);
    f.pointer.EndCommand();
    EXPECT_EQ(p.pickedVertices.GetSize(), 1);
    EXPECT_FALSE(p.stretchSelection);
    EXPECT_EQ(p.dragKind, 0);
    f.pointer.EndCommand();
    EXPECT_EQ(p.pickedVertices.GetSize(), 0);
}
