// The drawing window's commands on a real view: navigation (keys, wheel,
// history, the growing working area), typed ZOOM, the snap switches, the
// format combos as real widgets, hot keys, the context menu and the recovery
// after a fault, driven with QTest where the user drives them.

#include "tests/ui/views/OpenViewFixture.h"

#include "cad/commands/CadCommand.h"
#include "cad/commands/CommandRegistry.h"
#include "ui/views/CadMenuCommands.h"
#include "ui/views/CadMenus.h"
#include "ui/views/CadFormatCombos.h"
#include "ui/views/CadViewDialogs.h"
#include "ui/views/CDraftingStatusBar.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/styles/CLayerTable.h"
#include "platform/base/InteractionSwitch.h"
#include "platform/base/MemFile.h"
#include "core/settings/CHotKeyTable.h"
#include "core/settings/COpzioni.h"
#include "ui/styles/CFormatCombos.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

namespace {

// Each test starts on the fixture drawing with an empty hot key table and a beep that only counts.
// Input goes in either as real Qt events or through OnCommand with a menu id, and the results are
// read from the view, the command core and the pane text.
class ViewMenus : public OpenViewTest {
protected:
    void SetUp() override
    {
        Open(MakeFixtureCurves());
        m_view->beep = [this] { ++beeps; };
        // The hot key table is shared by the whole process, so it is emptied before and after each
        // test. An assignment left over would change what a plain key does.
        GetHotKeyTable().Clear();
    }
    void TearDown() override
    {
        // Hot keys, the zoom option and the dialog ports all outlive the view. Resetting them
        // keeps the tests independent of the order in which they run.
        GetHotKeyTable().Clear();
        GetOptions().MODO_ZOOM_OLD = 0;
        GetCadViewDialogs() = CadViewDialogs{};
    }
    // The scale is in pixels per drawing unit, so kViewWidth / Scale() is the width of one page in
    // drawing units.
    double Scale() const { return m_view->GetViewMapping().scaleX; }
    CQVKCurves& Curves() { return *m_doc.GetDrawing()->GetCurves(); }
    // Sends one wheel event to the middle of the viewport. Only the angle delta is filled in, as
    // with a plain mouse wheel, where 120 is one notch. sendEvent returns after the event is
    // handled, so callers can check at once.
    void Wheel(int delta, Qt::KeyboardModifiers modifiers)
    {
        const QPoint at(kViewWidth / 2, kViewHeight / 2);
        QWheelEvent event(at, m_view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view->viewport(), &event);
    }
    std::string Pane() const { return m_view->GetCore().Pane().GetText(); }
    int beeps = 0;
};

TEST_F(ViewMenus, ZoomInThenOutIsNotQuiteTheSameScale)
{
    const double before = Scale();
    QTest::keyClick(m_view.get(), Qt::Key_Plus, Qt::KeypadModifier);
    // Zooming in multiplies the scale by 1.5. Zooming out multiplies it by 0.666, and 1.5 x 0.666
    // = 0.999, which is the small loss expected after the pair.
    EXPECT_NEAR(Scale() / before, 1.5, 1e-9);
    QTest::keyClick(m_view.get(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_NEAR(Scale() / before, 0.999, 1e-9);
}

TEST_F(ViewMenus, WheelZoomsOrScrollsByTheOldZoomSwitch)
{
    enum class Does { Zoom, Vertical, Horizontal };
    struct Case {
        int oldMode;
        Qt::KeyboardModifiers modifiers;
        Does does;
    };
    // The old zoom switch exchanges the plain wheel and Shift: whichever does not zoom scrolls up
    // and down. Control scrolls sideways in both modes.
    const Case cases[] = {
        {0, Qt::NoModifier, Does::Zoom},
        {0, Qt::ShiftModifier, Does::Vertical},
        {0, Qt::ControlModifier, Does::Horizontal},
        {1, Qt::NoModifier, Does::Vertical},
        {1, Qt::ShiftModifier, Does::Zoom},
        {1, Qt::ControlModifier, Does::Horizontal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.oldMode << " modifiers " << c.modifiers.toInt());
        GetOptions().MODO_ZOOM_OLD = c.oldMode;
        // Each pass starts from the extents again, so a zoom in one case does not change the room
        // left for the next.
        m_view->ZoomExtents();
        // Room to scroll both ways.
        m_view->ZoomByFactor(3.0);
        QScrollBar* h = m_view->horizontalScrollBar();
        QScrollBar* v = m_view->verticalScrollBar();
        const double scale = Scale();
        const int hv = h->value(), vv = v->value();
        // A negative delta is a turn towards the user: it zooms out to 0.7 of the scale, or moves
        // the scroll bar to a higher value.
        Wheel(-120, c.modifiers);
        EXPECT_NEAR(Scale() / scale, c.does == Does::Zoom ? 0.7 : 1.0, 1e-3);
        if (c.does == Does::Vertical) {
            EXPECT_GT(v->value(), vv);
        }
        if (c.does == Does::Horizontal) {
            EXPECT_GT(h->value(), hv);
        }
    }
}

TEST_F(ViewMenus, PreviousRightAfterOpeningDoesNothing)
{
    // The timer handler is called directly, so the test need not wait for a timer to run out
    // before it takes the opening window.
    m_view->OnTimer(1);
    const CRect2D before = m_view->GetVisibleWindow();
    // With no earlier view to go back to, the command must leave the window as it is and not jump
    // to an empty one.
    m_view->OnCommand(cad_cmd::kPrevious);
    const CRect2D after = m_view->GetVisibleWindow();
    EXPECT_NEAR(after.left, before.left, 1e-9);
    EXPECT_NEAR(after.Width(), before.Width(), 1e-9);
}

TEST_F(ViewMenus, ExtentsAndPreviousFromTheMenus)
{
    m_view->OnTimer(1);
    const CRect2D opened = m_view->GetVisibleWindow();
    m_view->OnCommand(cad_cmd::kZoomIn);
    m_view->OnCommand(cad_cmd::kZoomIn);
    // A single Previous goes back over both zooms: the width expected is the one at opening and
    // not the one after the first zoom.
    m_view->OnCommand(cad_cmd::kPrevious);
    EXPECT_NEAR(m_view->GetVisibleWindow().Width(), opened.Width(), 1e-6);
    m_view->OnCommand(cad_cmd::kZoomIn);
    m_view->OnCommand(cad_cmd::kExtents);
    // Extents works the window out anew instead of fetching a stored one, so the width is compared
    // within two percent and not exactly.
    EXPECT_NEAR(m_view->GetVisibleWindow().Width(), opened.Width(), opened.Width() * 0.02);
}

TEST_F(ViewMenus, ALineScrollAtTheLeftEdgeGrowsAPageUnlessTheLimitsEndThere)
{
    struct Case {
        bool limits;
        bool grows;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.limits);
        m_view->OnCommand(cad_cmd::kExtents);
        QScrollBar* h = m_view->horizontalScrollBar();
        // With the bar at its minimum there is nothing left to scroll inside the present area. The
        // key press has to enlarge the area or do nothing.
        h->setValue(h->minimum());
        CCadDrawing* d = m_doc.GetDrawing();
        d->limitsOn = c.limits ? 1 : 0;
        // The limits are set to the present working area, so its left edge is also the edge of the
        // limits. With limitsOn at 0 they are stored but have no say.
        d->limits = m_view->GetWorldWindow();
        const double left = m_view->GetWorldWindow().left;
        // One page is the visible width in drawing units, and the area should grow to the left by
        // about that much.
        const double page = kViewWidth / Scale();
        QTest::keyClick(m_view.get(), Qt::Key_Left);
        if (c.grows)
            EXPECT_NEAR(m_view->GetWorldWindow().left, left - page, page * 0.05);
        else
            EXPECT_NEAR(m_view->GetWorldWindow().left, left, 1e-9);
        // The limits are switched off again so that they do not hold back the view in a later
        // pass.
        d->limitsOn = 0;
    }
}

TEST_F(ViewMenus, TypedZoomChangesTheViewAndEscapeLeavesIt)
{
    m_view->OnTimer(1);
    const double opened = Scale();
    Type("ZOOM");
    // A plain number is a factor on the present scale, so 2 doubles it. The command ends by
    // itself, as the id 0 below shows.
    Type("2");
    EXPECT_NEAR(Scale() / opened, 2.0, 1e-9);
    EXPECT_EQ(Core().GetCommandId(), 0);
    Type("ZOOM");
    // This brings the view back near the opening scale, which the next factor needs as its
    // starting point.
    Type("A");
    EXPECT_NEAR(Scale() / opened, 1.0, 0.02);
    Type("ZOOM");
    // A factor of zero cannot be used as a scale. The command takes 0.001 instead, so the view
    // becomes very small but stays usable.
    Type("0");
    EXPECT_NEAR(Scale() / opened, 0.001, 1e-5);
    Type("ZOOM");
    Type("E");
    EXPECT_NEAR(Scale() / opened, 1.0, 0.02);
    Type("ZOOM");
    // Escape is sent to the command pane and not to the drawing window, since typed input has the
    // focus there.
    QTest::keyClick(&m_pane, Qt::Key_Escape);
    EXPECT_EQ(Core().GetCommandId(), 0);
}

TEST_F(ViewMenus, ZoomWindowTakesTwoClicksAndGrowsEachSideByFivePercent)
{
    m_view->OnCommand(cad_cmd::kZoomWindow);
    EXPECT_NE(Pane().find("Click a corner of the area you are going to select...."), std::string::npos);
    // The corners are given in drawing units and turned into whole pixels, so the window found
    // below can be off by a fraction of a unit. The tolerances allow for that.
    const QPoint a = At(20, 20), b = At(120, 70);
    QTest::mouseMove(m_view->viewport(), a);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(m_view->viewport(), b);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, b);
    const CRect2D v = m_view->GetVisibleWindow();
    // 100 x 50 grown to 110 x 55, then shown whole in the window's shape.
    EXPECT_NEAR(v.Center().x, 70.0, 1.0);
    EXPECT_NEAR(v.Center().y, 45.0, 1.0);
    EXPECT_GE(v.Width(), 110.0 - 0.5);
    EXPECT_GE(v.Height(), 55.0 - 0.5);
    // Only one side can fit closely, because the window's own shape stretches the other. It is
    // enough that either the width or the height stays within ten percent of the grown size.
    EXPECT_TRUE(v.Width() < 110.0 * 1.1 || v.Height() < 55.0 * 1.1) << v.Width() << " x " << v.Height();
    EXPECT_EQ(Core().GetCommandId(), 0);
}

TEST_F(ViewMenus, SnapSwitchesTurnOffWhatTheyExclude)
{
    ViewSwitches& s = Core().Switches();
    // The switches are written directly, which goes round the exclusions and gives a mixture that
    // the commands would have to sort out.
    s.polarSnap = s.smartPolar = s.ortho = s.radialSnap = 1;
    m_view->OnCommand(cad_cmd::kGridSnap);
    EXPECT_EQ(s.gridSnap, 1);
    EXPECT_EQ(s.polarSnap + s.smartPolar + s.ortho + s.radialSnap + s.rasterSnap, 0);
    m_view->OnCommand(cad_cmd::kGridSnap);
    EXPECT_EQ(s.gridSnap + s.polarSnap + s.smartPolar + s.ortho + s.radialSnap, 0) << "off brings none back";

    s.gridSnap = s.polarSnap = s.ortho = 1;
    // Radial snap excludes less than grid snap does: it turns off grid snap only, while polar snap
    // and ortho may stay on beside it.
    m_view->OnCommand(cad_cmd::kRadialSnap);
    EXPECT_EQ(s.radialSnap, 1);
    EXPECT_EQ(s.gridSnap, 0);
    EXPECT_EQ(s.polarSnap, 1);
    EXPECT_EQ(s.ortho, 1);
    // The check mark in the menu is read from the same switches, so it must follow at once.
    EXPECT_TRUE(m_view->GetCommandUi(cad_cmd::kRadialSnap).checked);

    // A drawing without a background image keeps raster snap off.
    m_view->OnCommand(cad_cmd::kRasterSnap);
    EXPECT_EQ(s.rasterSnap, 0);
}

TEST_F(ViewMenus, EveryTableKeywordReachesTheEngineAsItsKindSays)
{
    // "Shear X axis" sends SHEAR_Y, as the menu text names the axis that stays.
    const CadCommandEntry* shear = FindCadCommand(34001);
    ASSERT_NE(shear, nullptr);
    EXPECT_EQ(shear->keyword, "SHEAR_Y");
    EXPECT_EQ(shear->kind, CadCommandKind::Run);
    m_view->OnCommand(33171);  // Line, kind P
    EXPECT_EQ(Core().GetCommandId(), 9) << Pane();
    m_view->OnCommand(cad_cmd::kEsc);
    m_view->OnCommand(33228);  // Polyline
    // The running command's id is remembered, not compared with a fixed number. What matters is
    // that Undo leaves the same command running.
    const int32_t polyline = Core().GetCommandId();
    EXPECT_NE(polyline, 0);
    Type("0,0");
    Type("10,0");
    // Two points are in by now, so there is a step for the polyline to take back.
    m_view->OnCommand(33152);  // Undo during a polyline is typed: the polyline's own undo
    EXPECT_EQ(Core().GetCommandId(), polyline);
    m_view->OnCommand(cad_cmd::kEsc);
    EXPECT_EQ(Core().GetCommandId(), 0);
}

// --- format combos -------------------------------------------------------------------------------------

class ViewFormat : public ViewMenus {
protected:
    void SetUp() override
    {
        // The base SetUp opens the drawing and creates what m_view points to, so it has to run
        // before the combos are handed over.
        ViewMenus::SetUp();
        m_bar = std::make_unique<QWidget>();
        m_combos = std::make_unique<CFormatCombos>(m_bar.get());
        // The view gets a plain pointer and does not own the combos. The fixture keeps them alive
        // and takes the pointer back in TearDown.
        m_view->SetFormatCombos(m_combos.get());
        m_bar->show();
    }
    void TearDown() override
    {
        // The view must let go of the combos first, as they are destroyed with this fixture while
        // the view may still be there.
        m_view->SetFormatCombos(nullptr);
        GetCadViewDialogs() = CadViewDialogs{};
        ViewMenus::TearDown();
    }
    // Picks the row of value in the combo as the keyboard does.
    void Pick(int combo, int value)
    {
        QComboBox* box = m_combos->Combo(combo);
        // Rows are found by the value stored with them and not by their text or position, so a
        // pick does not depend on the order of the rows.
        const int row = box->findData(value);
        ASSERT_GE(row, 0) << value;
        {
            // The box is first set to a neighbouring row with its signals blocked, so that this
            // preparation does not count as a pick. One arrow key then reaches the wanted row and
            // raises the signals a user would. Row 3 is reached from row 2 with Down; row 0 has
            // none above it, so it is reached from row 1 with Up.
            const QSignalBlocker block(box);
            box->setCurrentIndex(row == 0 ? 1 : row - 1);
        }
        box->setFocus();
        QTest::keyClick(box, row == 0 ? Qt::Key_Up : Qt::Key_Down);
    }
    // Collects lines by kind only, in the order of the collection. Selection, layer and the erased
    // mark are not looked at.
    std::vector<CCurve*> Lines()
    {
        std::vector<CCurve*> out;
        for (int i = 0; i < Curves().GetSize(); ++i)
            if (CCurve* c = Curves().GetAt(i); c && c->kind == CurveKind::Line)
                out.push_back(c);
        return out;
    }
    std::unique_ptr<QWidget> m_bar;
    std::unique_ptr<CFormatCombos> m_combos;
};

TEST_F(ViewFormat, ByLayerLinetypeOnThreeLinesIsOneStepAndUndoGivesEachItsOwn)
{
    // The fixture brings two lines. The third makes the case large enough to show that several
    // entities share one undo step.
    CCurve* third = Curves().AddNewCurve(nullptr);
    third->MakeSegment(CPoint2D(0, 10), CPoint2D(50, 10), CurveKind::Line);
    third->linePattern = -2;
    std::vector<CCurve*> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // Two different patterns are mixed, so an undo that gave all lines the same value back would
    // fail.
    lines[0]->linePattern = -3;
    lines[1]->linePattern = -2;
    lines[2]->linePattern = -3;
    const std::vector<int16_t> own = {-3, -2, -3};
    for (CCurve* c : lines)
        c->SetSelected(true, 1);
    // Brings the combos in line with the selection before the pick, as they would be for a user
    // who has just selected something.
    m_view->ShowSelectionFormat(0);
    const int16_t current = m_view->ScreenContext().currentLinePattern;
    const size_t stepsBefore = m_doc.GetDrawing()->GetUndoHistory().UndoCount();
    Pick(format_combo::kLinetype, format_combo::kByLayer);
    for (CCurve* c : lines)
        EXPECT_EQ(c->linePattern, -1);
    // Three entities changed, but the history grows by one, so a single undo takes the whole pick
    // back.
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().UndoCount(), stepsBefore + 1);
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().GetUndoCaption(), "Modified Linetype in 3 objects");
    // With entities selected the pick applies to them alone. The pattern for new entities stays as
    // it was.
    EXPECT_EQ(m_view->ScreenContext().currentLinePattern, current);
    m_doc.GetDrawing()->Undo();
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i]->linePattern, own[i]) << i;
}

TEST_F(ViewFormat, ALayerPickRefusesTheEntityOnALockedLayer)
{
    CLayerTable& layers = *Curves().GetLayerTable();
    CLayer locked("Locked");
    locked.lock = 1;
    const int lockedIndex = layers.AddLayer(locked, false);
    CLayer target("Target");
    const int targetIndex = layers.AddLayer(target, false);
    ASSERT_GE(lockedIndex, 0);
    ASSERT_GE(targetIndex, 0);
    // The two layers were added after the combos had been filled. Without this call Pick would
    // find no row for the new index.
    m_view->FillFormatCombos();
    std::vector<CCurve*> lines = Lines();
    lines[1]->SetLayer(static_cast<int16_t>(lockedIndex));
    lines[0]->SetSelected(true, 1);
    lines[1]->SetSelected(true, 1);
    const int currentBefore = layers.GetCurrentLayer();
    Pick(format_combo::kLayer, targetIndex);
    EXPECT_EQ(lines[0]->GetLayer(), targetIndex);
    EXPECT_EQ(lines[1]->GetLayer(), lockedIndex);
    // The refused line also loses its selection, so what stays selected is what was really
    // changed.
    EXPECT_FALSE(lines[1]->IsSelected());
    // The message counts the refused entities against all selected ones: one of two here.
    EXPECT_NE(Pane().find("1 objects of 2 selected have Layer with 'Edit=off' state"), std::string::npos);
    EXPECT_EQ(layers.GetCurrentLayer(), currentBefore);
}

TEST_F(ViewFormat, TheComboShowsTheSelectionsValues)
{
    struct Case {
        int colourA, colourB;
        bool empty;
    };
    // Colours 1 and 3 have no common value, so the box shows no row, which Qt reports as index -1.
    // Two lines of colour 4 show 4.
    for (const Case c : {Case{1, 3, true}, Case{4, 4, false}}) {
        SCOPED_TRACE(c.colourA);
        std::vector<CCurve*> lines = Lines();
        // The selection of the pass before is cleared first.
        Curves().SelectAll(false, 0);
        lines[0]->SetColor(c.colourA);
        lines[1]->SetColor(c.colourB);
        lines[0]->SetSelected(true, 1);
        lines[1]->SetSelected(true, 1);
        m_view->ShowSelectionFormat(0);
        QComboBox* colour = m_combos->Combo(format_combo::kColour);
        EXPECT_EQ(colour->currentIndex() < 0, c.empty);
        if (!c.empty) {
            EXPECT_EQ(colour->currentData().toInt(), c.colourA);
        }
        // Both lines lie on the same layer, so the layer combo shows it even while the colour
        // combo is empty.
        EXPECT_EQ(m_combos->SelectedValue(format_combo::kLayer), lines[0]->GetLayer());
    }
}

TEST_F(ViewFormat, ColourWithNothingSelectedBecomesTheCurrentColour)
{
    // Changing a current value does not touch any entity, so it must not add an undo step either.
    const size_t stepsBefore = m_doc.GetDrawing()->GetUndoHistory().UndoCount();
    Pick(format_combo::kColour, 5);
    EXPECT_EQ(m_view->ScreenContext().currentColor, 5);
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().UndoCount(), stepsBefore);
    // A new line then gets it.
    const int before = Curves().GetSize();
    Type("LINE");
    Type("100,100");
    Type("120,100");
    // An empty line is Enter, which ends the LINE command after its one segment.
    Type("");
    ASSERT_EQ(Curves().GetSize(), before + 1);
    EXPECT_EQ(Curves().GetAt(before)->color, 5);
}

TEST_F(ViewFormat, ACancelledMoreDialogChangesNeitherSelectionNorCurrentValue)
{
    std::vector<CCurve*> lines = Lines();
    lines[0]->SetSelected(true, 1);
    const int16_t colour = lines[0]->color;
    m_view->ScreenContext().currentColor = 2;
    int asked = 0;
    // The port plays a dialog that changes the current colour while it is open and puts the old
    // one back before it reports a cancel.
    GetCadViewDialogs().colours = [&](CViewCad& view) {
        ++asked;
        view.ScreenContext().currentColor = 6;  // what the dialog showed, then cancelled
        view.ScreenContext().currentColor = 2;
        return false;
    };
    // The last row of the colour combo carries the same value as the one for linetypes, so this
    // constant opens the colour dialog here.
    Pick(format_combo::kColour, format_combo::kMoreLinetypes);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lines[0]->color, colour);
    EXPECT_EQ(m_view->ScreenContext().currentColor, 2);
    EXPECT_TRUE(lines[0]->IsSelected());
}

// --- hot keys -----------------------------------------------------------------------------------------

TEST_F(ViewMenus, ShiftAndALetterTypesItOrRunsItsHotKey)
{
    // The first number counts keys with A at 11, so L is 22 and Y is 35. F1 is 37, which makes F7
    // 37 + 6 and F12 48. The three flags are Alt, Shift and Ctrl in that order, so this is
    // Shift+A.
    GetHotKeyTable().SetCommand(CHotKeyTable::PackShortcut(11, false, true, false), "LINE");
    // Multi-token mode on: the assignment runs.
    QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(Core().GetCommandId(), 9);
    m_view->OnCommand(cad_cmd::kEsc);
    // Off: the capital goes to the command line.
    Core().SetMultiTokenMode(0);
    QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ShiftModifier);
    // No command may start: the letter only waits at the end of the command line.
    EXPECT_EQ(Core().GetCommandId(), 0);
    EXPECT_EQ(Pane().back(), 'A');
    EXPECT_EQ(beeps, 0);
}

TEST_F(ViewMenus, HotKeysRunViewActionsBeepWhenUnassignedAndLeaveRedoAlone)
{
    GetHotKeyTable().SetCommand(CHotKeyTable::PackShortcut(37 + 6, true, false, true), "GUI_ZOOMIN");  // Ctrl+Alt+F7
    // GUI_ZOOMIN is an action of the view and not a drawing command, so its effect is read from
    // the scale and not from a command id.
    GetHotKeyTable().SetCommand(CHotKeyTable::PackShortcut(35, false, false, true), "LINE");           // Ctrl+Y
    const double before = Scale();
    QTest::keyClick(m_view.get(), Qt::Key_F7, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_NEAR(Scale() / before, 1.5, 1e-9);
    // Ctrl+Alt+Q has no entry in the table. That gives one beep, and the counter stays at one for
    // the rest of the test.
    QTest::keyClick(m_view.get(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(beeps, 1);
    QTest::keyClick(m_view.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Core().GetCommandId(), 0) << "Ctrl+Y is redo, never a hot key";
    EXPECT_EQ(beeps, 1);
}

TEST_F(ViewMenus, MenuItemsShowTheirHotKeyAfterATab)
{
    GetHotKeyTable().SetCommand(CHotKeyTable::PackShortcut(22, false, true, true), "LINE");  // Ctrl+Shift+L
    QMenu menu;
    QAction* line = menu.addAction("Line\tF9");
    // The command id travels in the action's data. Through it the menu item is matched with the
    // hot key stored under the keyword LINE.
    line->setData(33171);
    QAction* arc = menu.addMenu("Arc")->addAction("3 Points");
    arc->setData(33177);
    // The text after the tab is replaced, so the old F9 goes. An item without an assignment, here
    // in a submenu, keeps its text and gets no tab.
    CViewCad::AddHotKeyTextsToMenu(&menu);
    EXPECT_EQ(line->text().toStdString(),
              "Line\t" + CHotKeyTable::GetKeyText(CHotKeyTable::PackShortcut(22, false, true, true)));
    // The literal text is checked as well, because the line above would pass even if GetKeyText
    // named the wrong key.
    EXPECT_EQ(line->text().toStdString(), "Line\tCtrl+Shift+L");
    EXPECT_EQ(arc->text(), "3 Points");
}

// --- context menu ---------------------------------------------------------------------------------------

TEST_F(ViewMenus, TheContextMenuOffersThePromptsOptions)
{
    // Three points are typed because the prompt then offers the Close options too.
    Type("PLINE");
    Type("0,0");
    Type("10,0");
    Type("10,10");
    const std::string prompt = "Specify next point or [Arc/Close/close H-v/close v-H/Length/Undo]: ";
    ASSERT_EQ(Core().GetCurrentPrompt(), prompt);
    std::vector<std::string> texts;
    bool choose = false;
    // The hook stands in for the popup, which would otherwise wait for a user. It notes the texts
    // and returns the id of the chosen item, or 0 for a menu closed without a choice.
    m_view->runContextMenu = [&](QMenu* menu, const QPoint&) {
        texts.clear();
        for (QAction* a : menu->actions())
            texts.push_back(a->text().toStdString());
        return choose ? menu->actions().at(0)->data().toInt() : 0;
    };
    const QPoint at = At(100, 50);
    QTest::mouseMove(m_view->viewport(), at);
    QTest::mouseClick(m_view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    ASSERT_GE(texts.size(), 6u);
    const std::vector<std::string> options = {"Arc", "Close", "close H-v", "close v-H", "Length", "Undo"};
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6), options);
    // The keyword of an option is its capital letters, the part a user would have to type: Arc
    // gives A, while "close H-v" and "close v-H" both give H.
    const std::array<std::string, 10>& words = m_view->OptionKeywords();
    EXPECT_EQ((std::vector<std::string>(words.begin(), words.begin() + 6)),
              (std::vector<std::string>{"A", "C", "H", "H", "L", "U"}));
    EXPECT_EQ(texts[6], "Enter");
    // Opened again at the same prompt: nothing added. The first item types A and Enter.
    const std::vector<std::string> first = texts;
    // The hook reads this flag by reference, so from now on it picks the first item.
    choose = true;
    QTest::mouseClick(m_view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    EXPECT_EQ(texts, first);
    EXPECT_NE(Pane().find(prompt + "A"), std::string::npos);
    // A changed prompt shows that the A was not just written to the pane but taken up by the
    // running command.
    EXPECT_NE(Core().GetCurrentPrompt(), prompt);
}

// --- recovery --------------------------------------------------------------------------------------------

TEST_F(ViewMenus, AFailingCommandLeavesTheSavedFileAsItWasAndTheViewIdle)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ombrix_view_recovery";
    std::filesystem::create_directories(folder);
    const std::string before = (folder / "before.vk1").string(), after = (folder / "after.vk1").string();
    CCadDrawing* d = m_doc.GetDrawing();
    // The reference file is saved before the failing command runs. The file saved afterwards must
    // match it byte for byte, apart from the end that holds the time.
    ASSERT_TRUE(d->SaveFile(before, false));
    // A command that changes the drawing half-way and then throws.
    class FailingCommand : public CadCommand {
    public:
        int Start(CadViewCore& core, const std::string&, const KeywordStarter&) override
        {
            CCadDrawing* drawing = core.Host().GetDrawing();
            CQVKCurves* curves = drawing->GetCurves();
            // The undo step is opened and left open by the exception. It is what the recovery has
            // to work with.
            CUndoStep* step = drawing->SetUndoAction(UndoAction::Modify);
            for (int i = 0; i < 2; ++i) {
                CCurve* c = curves->GetAt(i);
                // Each curve is recorded before it is changed, so the step holds its original
                // state. Recording afterwards would keep the moved and recoloured one.
                step->RecordCurve(c, 1);
                c->MoveCurve(10.0, 5.0);
                c->SetColor(4);
            }
            // A new curve is added as well, so recovery has to take something away and not only
            // put old values back.
            CCurve* added = curves->AddNewCurve(nullptr);
            added->MakeSegment(CPoint2D(-5, -5), CPoint2D(-50, -50), CurveKind::Line);
            throw std::runtime_error("failing on purpose");
        }
    };
    // A copy of the command set gets the extra command. The standard set is put back right after
    // the run, before this local copy goes out of scope.
    CommandRegistry commands = Commands();
    commands.Add("FAILING", [] { return std::make_unique<FailingCommand>(); });
    Core().UseCommands(commands);
    Type("FAILING");
    Core().UseCommands(Commands());
    // The exception must not leave this call, and the core must be free for the next command.
    EXPECT_EQ(Core().GetCommandId(), 0);
    // The path held for drawing on the screen during a command must be dropped too, or a trace of
    // the failed command would stay in the window.
    EXPECT_EQ(Core().CurvaDin1.GetPath(), nullptr);
    ASSERT_TRUE(d->SaveFile(after, false));
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The file ends with the moment of its save (and four words): a second may pass between the two.
    constexpr size_t kSaveTimeBytes = 20;
    std::string was = bytes(before), is = bytes(after);
    // Without these checks, subtracting from a shorter size would wrap round to a huge number in
    // the resize below.
    ASSERT_GT(was.size(), kSaveTimeBytes);
    ASSERT_GT(is.size(), kSaveTimeBytes);
    was.resize(was.size() - kSaveTimeBytes);
    is.resize(is.size() - kSaveTimeBytes);
    EXPECT_EQ(was.size(), is.size());
    // The form with both ends stops at the shorter range, so differing lengths are not read past
    // the end. The size check above covers a file that is only longer.
    const auto diff = std::mismatch(was.begin(), was.end(), is.begin(), is.end());
    EXPECT_TRUE(diff.first == was.end()) << "first difference at byte " << (diff.first - was.begin());
    std::filesystem::remove_all(folder);
}

// --- text style combo ------------------------------------------------------------------------------------

class ViewTextStyle : public ViewFormat {
protected:
    void SetUp() override
    {
        // The base class attaches the combos, then the styles come, then the texts that look them
        // up by name. The combos are filled last, so that they have a row for each new style.
        ViewFormat::SetUp();
        for (const char* name : {"Title", "Notes"}) {
            CTextStyle style;
            style.name = name;
            style.fontFace = "DejaVu Sans";
            style.height = 0.0f;
            Curves().GetTextStyleTable()->Add(style);
        }
        m_texts = {AddText("Title", 0.0), AddText("Notes", 30.0)};
        m_view->FillFormatCombos();
    }
    // The style must already be in the table when this is called, since it is looked up by name
    // here.
    CCurve* AddText(const char* styleName, double y)
    {
        CCurve* c = Curves().AddNewCurve(nullptr);
        TextParams p;
        p.content = "Ab";
        p.height = 5.0;
        p.insertPoint = CPoint2D(10.0, y);
        p.style = Curves().FindTextStyle(styleName);
        MakeText(*c, p);
        return c;
    }
    static std::string StyleOf(const CCurve& c) { return GetTextStyleName(c); }
    // Gives the style's index in the table, which is also the value its combo row carries, so the
    // result can go straight into Pick. The loop steps over places in the table that hold no valid
    // style.
    int Row(const char* name) const
    {
        const CTextStyleTable& table = *m_doc.GetDrawing()->GetCurves()->GetTextStyleTable();
        for (int i = 0; i < table.GetSize(); ++i)
            if (table.IsValidIndex(i) && table.GetAt(i)->name == name)
                return i;
        return -1;
    }
    std::vector<CCurve*> m_texts;
};

TEST_F(ViewTextStyle, APickRestylesTheSelectedTextsAsOneStepAndKeepsTheCurrentStyle)
{
    ASSERT_EQ(StyleOf(*m_texts[0]), "Title");
    ASSERT_EQ(StyleOf(*m_texts[1]), "Notes");
    // The current style is set to something other than the one picked below, so a pick that
    // wrongly changed it would be seen.
    m_view->ScreenContext().currentTextStyleName = "Title";
    for (CCurve* c : m_texts)
        c->SetSelected(true, 1);
    Lines()[0]->SetSelected(true, 1);  // a line carries no text style: neither changed nor counted
    m_view->ShowSelectionFormat(0);
    EXPECT_LT(m_combos->Combo(format_combo::kTextStyle)->currentIndex(), 0) << "two styles show none";
    CDrawingUndoHistory& history = m_doc.GetDrawing()->GetUndoHistory();
    const size_t stepsBefore = history.UndoCount();

    Pick(format_combo::kTextStyle, Row("Notes"));
    EXPECT_EQ(StyleOf(*m_texts[0]), "Notes");
    EXPECT_EQ(StyleOf(*m_texts[1]), "Notes");
    EXPECT_EQ(history.UndoCount(), stepsBefore + 1);
    // Three entities are selected, but only the first text changes: the second has the style
    // already and the line has none. The caption counts changes, not selected entities.
    EXPECT_EQ(history.GetUndoCaption(), "Text style modified in 1 objects");
    EXPECT_EQ(m_view->ScreenContext().currentTextStyleName, "Title") << "the current style stays";
    m_doc.GetDrawing()->Undo();
    EXPECT_EQ(StyleOf(*m_texts[0]), "Title");
    EXPECT_EQ(StyleOf(*m_texts[1]), "Notes");
}

TEST_F(ViewTextStyle, TheStyleTheSelectionHasAlreadyChangesNothingAndBecomesCurrent)
{
    m_view->ScreenContext().currentTextStyleName = "Title";
    m_texts[1]->SetSelected(true, 1);
    m_view->ShowSelectionFormat(0);
    // The combo's text is trimmed before it is compared, so blanks around the name do not matter.
    EXPECT_EQ(m_combos->Combo(format_combo::kTextStyle)->currentText().trimmed(), "Notes");
    const size_t stepsBefore = m_doc.GetDrawing()->GetUndoHistory().UndoCount();
    Pick(format_combo::kTextStyle, Row("Notes"));
    // Nothing was changed, so no empty step may appear in the history.
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().UndoCount(), stepsBefore);
    EXPECT_EQ(StyleOf(*m_texts[0]), "Title");
    // Here the pick does set the current style, unlike a pick that restyles something. With no
    // text left to change, it is taken as a choice for new texts.
    EXPECT_EQ(m_view->ScreenContext().currentTextStyleName, "Notes");
}

// Attributes carry a text style as texts do: a pick restyles them in the same
// step, and undo and redo give every entity exactly the record it had.
TEST_F(ViewTextStyle, AttributesRestyleInOneStepThatUndoAndRedoRestoreExactly)
{
    const auto addAttribute = [&](const char* styleName, double y) {
        CCurve* c = Curves().AddNewCurve(nullptr);
        c->MakeAttribute("PART", "Part number", "A-17", 0, 0, 0, 0, 12, CPoint2D(60.0, y), 0.0, 0.0, 0,
                         *Curves().FindTextStyle(styleName), 4.0);
        return c;
    };
    // Two entities start with Title and two with Notes, a text and an attribute of each. Picking
    // Notes therefore changes two, and the caption says two although four are selected.
    std::vector<CCurve*> restyled = {m_texts[0], addAttribute("Title", 0.0), addAttribute("Notes", 30.0)};
    restyled.push_back(m_texts[1]);
    for (CCurve* c : restyled)
        c->SetSelected(true, 1);
    // Writes each entity as it would be stored and keeps the bytes. Comparing whole records also
    // finds changes in fields that no getter in this test reads.
    const auto records = [&] {
        std::vector<std::vector<uint8_t>> out;
        for (const CCurve* c : restyled) {
            CMemFile f;
            // EXPECT is used because the lambda returns a value, and the ASSERT macros can stand
            // only in functions that return nothing.
            EXPECT_TRUE(c->WriteToMemFile(f));
            out.emplace_back(f.Data(), f.Data() + f.GetLength());
        }
        return out;
    };
    const auto before = records();
    CCadDrawing& drawing = *m_doc.GetDrawing();
    const size_t stepsBefore = drawing.GetUndoHistory().UndoCount();

    Pick(format_combo::kTextStyle, Row("Notes"));
    for (const CCurve* c : restyled)
        EXPECT_EQ(StyleOf(*c), "Notes");
    EXPECT_EQ(drawing.GetUndoHistory().UndoCount(), stepsBefore + 1);
    EXPECT_EQ(drawing.GetUndoHistory().GetUndoCaption(), "Text style modified in 2 objects");
    const auto after = records();

    drawing.Undo();
    // Looking at the style first gives a readable failure. The comparison of records after it
    // would only show bytes.
    EXPECT_EQ(StyleOf(*restyled[1]), "Title");
    EXPECT_EQ(records(), before);
    drawing.Redo();
    EXPECT_EQ(StyleOf(*restyled[1]), "Notes");
    EXPECT_EQ(records(), after);
}

// --- the interaction switch around the view's dialogs --------------------------------------------------

// Pixels of one row that differ between two pictures.
int DifferingOnRow(const QImage& a, const QImage& b, int row)
{
    // Compares up to the narrower of the two widths. The row has to lie inside both pictures, as
    // it is not checked here.
    int n = 0;
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
        n += a.pixel(x, row) != b.pixel(x, row);
    return n;
}

// Behind an open dialog of the view the cross-hair is gone and the switch is
// off; it is on again when the dialog closes, confirmed or cancelled.
TEST_F(ViewFormat, TheViewsDialogsSwitchInteractionOffWhileTheyAreOpen)
{
    QMenuBar bar;
    BuildCadMenus(&bar, [this] { return m_view.get(); });
    CadViewDialogs& dialogs = GetCadViewDialogs();
    // Each case names a way to open a dialog, the port that stands for it and whether it is
    // confirmed, so both ways of closing are covered.
    struct Case {
        const char* path;
        std::function<void()> open;
        CadViewDialogs::Port* port;
        bool ok;
    };
    const auto menu = [&](const char* text) {
        // The returned function is run later, in the loop. It keeps the text pointer by value and
        // the bar by reference, and the bar lives until the end of the test.
        return [&bar, text] {
            QAction* entry = FindAction(bar.actions(), text);
            ASSERT_NE(entry, nullptr) << text;
            entry->trigger();
        };
    };
    const Case cases[] = {
        {"Format > Colors....", menu("Colors...."), &dialogs.colours, true},
        {"Format > Layers....", menu("Layers...."), &dialogs.layers, false},
        {"the colour combo's Other.... row", [&] { Pick(format_combo::kColour, format_combo::kMoreLinetypes); },
         &dialogs.colours, false},
    };
    const QPoint at(kViewWidth / 3, kViewHeight / 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The pointer goes to a nearby place first. From the second case on it may already rest on
        // the target, and then a single move would change nothing.
        QTest::mouseMove(m_view->viewport(), at + QPoint(5, 5));
        QTest::mouseMove(m_view->viewport(), at);
        // The row the pointer reached: at a device pixel ratio other than 1 it
        // moves on the screen's pixels and may stop a logical pixel off.
        const CPoint2D cursor = m_view->GetCursorPoint();
        const int row = m_view->WorldToClient(cursor.x, cursor.y).y();
        // This picture, with the cross-hair drawn, is what both later ones are compared with.
        const QImage withCursor = m_view->PaintNow();
        ASSERT_TRUE(IsInteractionOn());
        int opened = 0;
        bool onWhileOpen = true;
        QImage behind;
        *c.port = [&](CViewCad& view) {
            // These lines run in the middle of the command, the only moment when the state behind
            // an open dialog can be seen. The results are kept in locals and checked after it has
            // closed.
            ++opened;
            onWhileOpen = IsInteractionOn();
            behind = view.PaintNow();
            return c.ok;
        };
        c.open();
        QApplication::processEvents();
        ASSERT_EQ(opened, 1);
        EXPECT_FALSE(onWhileOpen);
        // The horizontal arm of the cross-hair runs along this row, so taking it away changes more
        // than half of the row's pixels.
        EXPECT_GT(DifferingOnRow(withCursor, behind, row), kViewWidth / 2) << "the cross-hair's arm is gone";
        EXPECT_TRUE(IsInteractionOn());
        EXPECT_EQ(DifferingOnRow(withCursor, m_view->PaintNow(), row), 0) << "the cross-hair is back";
    }
}

// --- dialog ports, raster resolution, help and the drafting bar -------------------------------------------

TEST_F(ViewFormat, UnitsAndScaleKeepsBlocksTheirSizeInTheNewUnit)
{
    CBlockTable* blocks = Curves().GetBlockTable();
    ASSERT_NE(blocks, nullptr);
    CBlockDef* block = blocks->Add(&Curves(), "Bolt");
    ASSERT_NE(block, nullptr);
    block->name = "Bolt";
    struct Case {
        bool ok;
        double newFactor;
        double scaleAfter;
    };
    // From millimetres (factor 1): to inches, cancelled, to a unit of half a millimetre.
    for (const Case c : {Case{true, 25.4, 2.0 / 25.4}, Case{false, 25.4, 2.0}, Case{true, 0.5, 4.0}}) {
        SCOPED_TRACE(c.newFactor);
        // Both values are put back for each case, as the run before has changed them.
        block->unitScale = 2.0;
        Curves().unitFactor = 1.0;
        // The dialog changes only the unit factor. Rescaling the blocks is left to the command,
        // which has to compare the factor before and after.
        GetCadViewDialogs().units = [&](CViewCad& view) {
            if (c.ok)
                view.GetDrawing()->GetCurves()->unitFactor = c.newFactor;
            return c.ok;
        };
        m_view->OnCommand(cad_cmd::kUnits);
        EXPECT_NEAR(block->unitScale, c.scaleAfter, 1e-12);
    }
}

TEST_F(ViewFormat, ColourAndLineweightDialogsSetTheCurrentValueAndRefillTheCombos)
{
    struct Case {
        int command;
        bool ok;
        // A pointer to member lets one loop body read and write whichever current value the case
        // is about.
        int16_t CDrawContext::*current;
        int combo;
        int16_t chosen;
    };
    // The first command id opens the colour dialog and the second the lineweight dialog. Each is
    // run once confirmed and once cancelled.
    const Case cases[] = {
        {33742, true, &CDrawContext::currentColor, format_combo::kColour, 5},
        {33742, false, &CDrawContext::currentColor, format_combo::kColour, 6},
        {33745, true, &CDrawContext::currentLineweight, format_combo::kLineweight, 50},
        {33745, false, &CDrawContext::currentLineweight, format_combo::kLineweight, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command * 10 + c.ok);
        // The flag is cleared first, so that its state below comes from this command and not from
        // an earlier case.
        m_doc.SetModifiedFlag(false);
        const int16_t before = m_view->ScreenContext().*c.current;
        int asked = 0;
        const CadViewDialogs::Port port = [&](CViewCad& view) {
            ++asked;
            if (c.ok)
                view.ScreenContext().*c.current = c.chosen;
            return c.ok;
        };
        (c.command == 33742 ? GetCadViewDialogs().colours : GetCadViewDialogs().lineweights) = port;
        m_view->OnCommand(c.command);
        EXPECT_EQ(asked, 1);
        const int16_t expected = c.ok ? c.chosen : before;
        EXPECT_EQ(m_view->ScreenContext().*c.current, expected);
        // The combo must agree with the current value after a cancel as well, when it has to show
        // the old one.
        EXPECT_EQ(m_combos->SelectedValue(c.combo), expected);
        EXPECT_EQ(m_doc.IsModified(), c.ok);
    }
}

TEST_F(ViewFormat, TheHatchColoursMoreRowRunsTheFillColourDialog)
{
    int lineAsked = 0;
    // This port is here only to be counted. The fill colour row must not end up in the dialog for
    // line colours.
    GetCadViewDialogs().colours = [&](CViewCad&) {
        ++lineAsked;
        return false;
    };
    GetCadViewDialogs().hatchColours = [](CViewCad& view) {
        view.ScreenContext().currentFillColor = 3;
        return true;
    };
    const int16_t line = m_view->ScreenContext().currentColor;
    Pick(format_combo::kHatchColour, format_combo::kMoreLinetypes);
    EXPECT_EQ(lineAsked, 0);
    EXPECT_EQ(m_view->ScreenContext().currentFillColor, 3);
    // The line colour is a separate value and must not move along with the fill colour.
    EXPECT_EQ(m_view->ScreenContext().currentColor, line);
}

TEST_F(ViewFormat, ZoomToRasterResolutionShowsOnePixelPerPixel)
{
    struct Case {
        const char* name;
        bool file;
        bool image;
        bool fits;
    };
    GetHotKeyTable().SetCommand(CHotKeyTable::PackShortcut(48, true, false, false), "GUI_ZOOMORIG");  // Alt+F12
    CCadDrawing* d = m_doc.GetDrawing();
    // Both a file name and a loaded image are needed. With either one missing the command leaves
    // the scale exactly as it was.
    for (const Case c : {Case{"no image", true, false, false}, Case{"no file", false, true, false},
                         Case{"raster", true, true, true}}) {
        SCOPED_TRACE(c.name);
        d->rasterFile = c.file ? "background.png" : "";
        d->rasterImage.reset();
        if (c.image)
            d->rasterImage = CRgbaBitmap::Create(400, 200);
        // The frame is 100 units wide and the image 400 pixels, so one image pixel per screen
        // pixel means a scale of 4, and 4 x 100 = 400 below.
        d->rasterFrame = CRect2D(0.0, 50.0, 100.0, 0.0);
        // Every case starts from the extents, so the scale is compared with a known view.
        m_view->OnCommand(cad_cmd::kExtents);
        const double before = Scale();
        m_view->setFocus();
        QTest::keyClick(m_view.get(), Qt::Key_F12, Qt::AltModifier);
        if (c.fits)
            EXPECT_NEAR(Scale() * 100.0, 400.0, 1.0);
        else
            EXPECT_EQ(Scale(), before);
    }
    // The key is assigned in all cases, so the bell stays silent even when there is no raster to
    // zoom to.
    EXPECT_EQ(beeps, 0);
}

TEST_F(ViewMenus, HelpOpensTheRunningCommandsPageOrTheContents)
{
    // No help port is set yet, so the command can only answer in the pane.
    m_view->OnCommand(57670);
    EXPECT_NE(Pane().find("Impossible to apply the command"), std::string::npos) << "no help installed";
    std::vector<std::string> pages;
    GetCadViewDialogs().help = [&](const std::string& page) { pages.push_back(page); };
    m_view->OnCommand(57670);
    Type("LINE");
    m_view->OnCommand(57670);
    // With no command running the page is empty, which asks for the contents. During LINE the page
    // name is built from the running command's keyword.
    EXPECT_EQ(pages, (std::vector<std::string>{"", "::/ACR.LINE.htm"}));
}

TEST_F(ViewMenus, TheDraftingBarShowsTheSwitchesHoweverTheyChange)
{
    auto bar = std::make_unique<CDraftingStatusBar>(*m_view);
    bar->show();
    ViewSwitches& s = Core().Switches();
    // A button counts as pressed only if its check state and its blue colour agree. Testing one of
    // them alone would miss a button that was only half updated.
    const auto pressed = [&](int command) {
        QToolButton* b = bar->Button(command);
        return b->isChecked() && b->styleSheet().contains("0, 0, 255");
    };
    // The menu's commands, the exclusions included.
    s.ortho = 1;
    m_view->OnCommand(cad_cmd::kOrtho);
    m_view->OnCommand(cad_cmd::kOrtho);
    EXPECT_TRUE(pressed(33756));
    m_view->OnCommand(cad_cmd::kGridSnap);
    EXPECT_TRUE(pressed(33210));
    EXPECT_FALSE(pressed(33756)) << "grid snap turned ortho off";
    m_view->OnCommand(cad_cmd::kShowGrid);
    EXPECT_EQ(bar->Button(33156)->isChecked(), m_view->m_showGrid);
    m_view->OnCommand(33810);
    EXPECT_EQ(bar->Button(33810)->isChecked(), m_view->m_applyLineweights);
    // A typed keyword.
    Type("ORTHO");
    Type("ON");
    EXPECT_TRUE(pressed(33756));
    // Its own buttons: OSNAP twice leaves object snap as it was.
    const int32_t objectSnap = s.objectSnap;
    QTest::mouseClick(bar->Button(33757), Qt::LeftButton);
    EXPECT_NE(s.objectSnap, objectSnap);
    EXPECT_EQ(bar->Button(33757)->isChecked(), s.objectSnap != 0);
    QTest::mouseClick(bar->Button(33757), Qt::LeftButton);
    EXPECT_EQ(s.objectSnap, objectSnap);
    EXPECT_EQ(bar->Button(33757)->isChecked(), s.objectSnap != 0);
    // The view outlives its bar.
    bar.reset();
    const int32_t grid = s.gridSnap;
    m_view->OnCommand(cad_cmd::kGridSnap);
    EXPECT_NE(s.gridSnap, grid);
}

}  // namespace

namespace {

// The GRID keyword and the menu's Show Grid are one switch: the bar, the
// menu check and the painted grid all follow whichever changed it.
TEST_F(ViewMenus, GridTypedOnShowsGridPressedInBlue)
{
    auto bar = std::make_unique<CDraftingStatusBar>(*m_view);
    bar->show();
    QToolButton* grid = bar->Button(33156);
    // The test needs the grid to be off at the start, or the typed ON would prove nothing.
    ASSERT_FALSE(grid->isChecked());
    Type("GRID");
    Type("ON");
    EXPECT_EQ(Core().Switches().gridDisplay, 1);
    EXPECT_TRUE(m_view->GetCommandUi(cad_cmd::kShowGrid).checked);
    EXPECT_TRUE(grid->isChecked());
    EXPECT_TRUE(grid->styleSheet().contains("rgb(0, 0, 255)"));
    // Painting comes before the next check, so that a redraw which put the old state back would be
    // noticed.
    m_view->PaintNow();
    EXPECT_TRUE(m_view->m_showGrid);
    // The menu turns it off again, and the keyword sees it off.
    m_view->OnCommand(cad_cmd::kShowGrid);
    // The menu command writes the same switch that the keyword set. A second copy would still hold
    // 1 here.
    EXPECT_EQ(Core().Switches().gridDisplay, 0);
    EXPECT_FALSE(grid->isChecked());
    // Black is the colour of a button that is not pressed.
    EXPECT_TRUE(grid->styleSheet().contains("rgb(0, 0, 0)"));
    // The grid is off already. Typing OFF must leave it off and not toggle it on again.
    Type("GRID");
    Type("OFF");
    EXPECT_FALSE(m_view->GetCommandUi(cad_cmd::kShowGrid).checked);
}

}  // namespace
