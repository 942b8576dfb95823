// The parts-splitting and lightening-holes dialogs through their real widgets
// offscreen (list, edits, buttons, the child view's grips and measure), and
// REGION_SPLIT / REGION_ADD_LH typed into a real CAD view.

// The dialogs' model headers come before any Qt header.
#include "ui/views/previews/CDialSideAllegg.h"
#include "ui/views/previews/CDialSplitLines.h"
#include "core/settings/COpzioni.h"
#include "tests/ui/views/OpenViewFixture.h"

#include "ui/views/previews/EditDialogRows.h"
#include "ui/views/previews/RegionEditDialogs.h"
#include "core/model/entities/CRegion.h"
#include "platform/base/CaughtException.h"
#include "platform/base/Reporter.h"
#include "ui/framework/EditControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A closed square region of side at (x, y).
void AppendRectRegion(CQVKCurves& c, double x, double y, double w, double h)
{
    // The outline is a scratch curve that never enters the container; MakeRegion builds the region
    // in the new curve from it.
    CCurve outline(-1);
    outline.BeginPolyline(x, y);
    outline.AddPoint(x + w, y);
    outline.AddPoint(x + w, y + h);
    outline.AddPoint(x, y + h);
    // The first corner is given again so that the outline ends where it starts.
    outline.AddPoint(x, y);
    // An ASSERT leaves only the function it stands in, so a failure here ends this helper while
    // the calling test runs on.
    ASSERT_EQ(MakeRegion(*c.AddNewCurve(nullptr), outline, true, false, false), 1);
}

// Controls are found by object name, "c" plus the id: 1109 is looked up as "c1109". The class W
// takes part in the search, so a control of another class under that name counts as not found. The
// check is an EXPECT because an ASSERT cannot stand in a function that returns a value; Click and
// TypeInto therefore assert the pointer again before using it.
template <typename W = QWidget>
W* Control(QWidget& dialog, int id)
{
    W* w = dialog.findChild<W*>(QString("c%1").arg(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// The click goes through the widget's own mouse handling and not through a call to its slot, so a
// disabled button ignores it as it would for a user.
void Click(QWidget& dialog, int id)
{
    QPushButton* b = Control<QPushButton>(dialog, id);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Selecting all and deleting first makes the new text replace the old one; otherwise "30" would be
// added to whatever the edit already held. The text then arrives key by key, through the edit's
// normal input path.
void TypeInto(QWidget& dialog, int id, const char* text)
{
    QLineEdit* e = Control<QLineEdit>(dialog, id);
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

// Blank cells are dropped, so a row compares equal to just the texts it shows, however many
// columns the list has. A row that does not exist gives an empty list and does not fail by itself.
QStringList Row(QTreeWidget& list, int row)
{
    QStringList out;
    if (QTreeWidgetItem* item = list.topLevelItem(row))
        for (int i = 0; i < list.columnCount(); ++i)
            if (!item->text(i).isEmpty())
                out << item->text(i);
    return out;
}

// The highlighted entity of the preview drawing: the one showing grips.
CCurve* Highlighted(CCadDrawing& d)
{
    // The loop condition also covers a drawing without curves, which gives null like a drawing
    // with nothing highlighted. With several highlighted entities the first in container order is
    // returned.
    CQVKCurves* c = d.GetCurves();
    for (int i = 0; c && i < c->GetSize(); ++i)
        if (CCurve* e = c->GetAt(i); e && !e->IsErased() && e->IsSelectedWithGrips())
            return e;
    return nullptr;
}

// The defining points of an entity: its first-family grips.
std::vector<CPoint2D> Grips(CCurve& e)
{
    // The points are copied out, so a vector taken before a move keeps the old positions and can
    // be compared with one taken afterwards.
    CPointList list;
    e.GetGripPoints(list, true);
    std::vector<CPoint2D> out;
    for (int i = 0; i < list.GetSize(); ++i)
        out.push_back(*list.GetAt(i));
    return out;
}

// Runs the splitting dialog on one 100 x 60 region with an empty list of lines. The tests act on
// the widgets and then read m_lines, which the dialog edits in place through the pointer it is
// given. Messages go to a capturing reporter, whose answer field decides how questions are
// answered.
class SplitDialogTest : public ::testing::Test {
protected:
    SplitDialogTest()
    {
        AppendRectRegion(m_source, 0, 0, 100, 60);
        m_dialog.sourceCurves = &m_source;
        m_dialog.lines = &m_lines;
        // The source and the list are handed over before the dialog is shown and initialised;
        // OnInitDialog is called by hand here, once the window has its size.
        EXPECT_TRUE(ShowSettled(m_dialog, QSize(1000, 700)));
        m_dialog.OnInitDialog();
        // The child view maps the preview to its size: points are read once it settled.
        EXPECT_TRUE(WaitForStableSizes({&m_dialog, m_dialog.View().viewport()}));
        // The earlier reporter is kept because m_reporter dies with the fixture; the destructor
        // puts the old one back while m_reporter still exists.
        m_previous = SetReporter(&m_reporter);
    }
    ~SplitDialogTest() override { SetReporter(m_previous); }

    // Client point of a world point in the child view, painted first so that
    // its mapping is the one the user sees.
    QPoint ViewPoint(const CPoint2D& p)
    {
        m_dialog.View().PaintNow();
        return m_dialog.View().WorldToClient(p);
    }
    // The pointer is moved to the point before the click, so the view gets the same move and press
    // as from a real mouse. The point is in viewport coordinates, as ViewPoint returns it.
    void ClickView(QPoint at)
    {
        QWidget* vp = m_dialog.View().viewport();
        MovePointer(vp, at);
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at);
    }

    // The dialog holds pointers to m_source and m_lines. Both are declared before it and so are
    // destroyed after it; keep that order.
    CQVKCurves m_source;
    CSplitLineArray m_lines;
    CDialSplitLines m_dialog{"mm"};
    CapturingReporter m_reporter;
    IReporter* m_previous = nullptr;
};

// What the ids do shows in the effects checked here: 1579 adds a line, 1065 applies the controls
// to the selected line, 1580 removes a line, 1254 is the dovetail box and 1255 the number of
// slots.
TEST_F(SplitDialogTest, AddShowsTheRowAndTypedZeroSlotsStoreOne)
{
    EXPECT_FALSE(Control(m_dialog, 1109)->isEnabled());
    Click(m_dialog, 1579);
    ASSERT_EQ(m_lines.GetSize(), 1);
    // These are the values of a line added with untouched controls: 90 degrees and three slots,
    // placed at x = 50, the middle of the 100 wide region.
    EXPECT_EQ(Row(m_dialog.List(), 0), (QStringList{"1", "90.00\u00b0", "3", "b", "b"}));
    EXPECT_TRUE(m_lines.GetAt(0)->valid);
    EXPECT_NEAR(m_lines.GetAt(0)->position.x, 50.0, 1e-9);
    // The remove buttons follow the selection, not the row count.
    EXPECT_TRUE(Control(m_dialog, 1109)->isEnabled());
    TypeInto(m_dialog, 1255, "0");
    TypeInto(m_dialog, 1257, "30");
    Click(m_dialog, 1579);
    ASSERT_EQ(m_lines.GetSize(), 2);
    // The typed 0 is raised to 1 in the stored line, and the row below shows the stored number,
    // not the typed one.
    EXPECT_EQ(edit_rows::SlotsOf(*m_lines.GetAt(1)), 1);
    EXPECT_EQ(Row(m_dialog.List(), 1), (QStringList{"2", "90.00\u00b0", "1", "b", "b"}));
    // Without the dovetail the slot controls are off and the row is short.
    QTest::mouseClick(Control<QCheckBox>(m_dialog, 1254), Qt::LeftButton);
    EXPECT_FALSE(Control(m_dialog, 1255)->isEnabled());
    // The line added last is the selected one, so this rewrites row 1. Its dovetail cells become
    // blank and Row leaves them out, which is why two texts remain of five.
    Click(m_dialog, 1065);
    EXPECT_EQ(Row(m_dialog.List(), 1), (QStringList{"2", "90.00\u00b0"}));
    Click(m_dialog, 1580);
    EXPECT_EQ(m_lines.GetSize(), 1);
}

// Moving a grip takes two clicks, not a drag: the first click picks the grip up, pointer moves
// carry it, and the second click drops it. The drop writes the handle's position and angle back to
// the line in m_lines.
TEST_F(SplitDialogTest, GripClickMoveClickSetsPositionAndAngle)
{
    Click(m_dialog, 1579);
    CCurve* handle = Highlighted(m_dialog.PreviewDrawing());
    ASSERT_NE(handle, nullptr);
    const std::vector<CPoint2D> grips = Grips(*handle);
    // The handle of a cutting line has two defining points: the first gives the line's position,
    // and the direction from first to second gives its angle.
    ASSERT_EQ(grips.size(), 2u);
    ClickView(ViewPoint(grips[0]));
    ASSERT_EQ(m_dialog.View().GetPickMode(), CChildViewSplitLines::PickMode::MovingGrips);
    const QPoint to = ViewPoint(CPoint2D(40, 20));
    MovePointer(m_dialog.View().viewport(), to);
    ClickView(to);
    EXPECT_EQ(m_dialog.View().GetPickMode(), CChildViewSplitLines::PickMode::Idle);
    const CSplitLine& line = *m_lines.GetAt(0);
    // The pixel is converted back to world units because (40, 20) was rounded to a whole pixel.
    // The drop lands on that pixel's world point, so comparing with (40, 20) itself would fail at
    // a tolerance of 1e-9.
    const CPoint2D dropped = m_dialog.View().ClientToWorld(to);
    EXPECT_NEAR(line.position.x, dropped.x, 1e-9);
    EXPECT_NEAR(line.position.y, dropped.y, 1e-9);
    // The angle is read from the handle's two defining points as the move left them.
    const std::vector<CPoint2D> after = Grips(*Highlighted(m_dialog.PreviewDrawing()));
    ASSERT_EQ(after.size(), 2u);
    // The stored angle is in radians, while the list shows degrees.
    EXPECT_NEAR(line.angle, std::atan2(after[1].y - after[0].y, after[1].x - after[0].x), 1e-9);
    EXPECT_NEAR(after[0].x, dropped.x, 1e-9);
    EXPECT_TRUE(m_dialog.IsModified());
    // The grip move went into the preview's own undo history.
    EXPECT_TRUE(m_dialog.PreviewDrawing().GetUndoHistory().CanUndo());
}

TEST_F(SplitDialogTest, EscMidMoveRestoresThePreviewAndKeepsTheDialog)
{
    Click(m_dialog, 1579);
    CCurve* handle = Highlighted(m_dialog.PreviewDrawing());
    ASSERT_NE(handle, nullptr);
    // The entity is looked up again by id after each step, so the checks do not depend on a
    // pointer staying valid while the move is made and taken back.
    const int32_t id = handle->id;
    const CPoint2D start = Grips(*handle).at(0);
    ClickView(ViewPoint(start));
    MovePointer(m_dialog.View().viewport(), ViewPoint(CPoint2D(10, 10)));
    const CPoint2D moved = Grips(*m_dialog.PreviewDrawing().GetCurves()->FindCurveById(id)).at(0);
    // The preview already follows the pointer before the drop, so there is a real change for Esc
    // to take back.
    EXPECT_GT(std::hypot(moved.x - start.x, moved.y - start.y), 1.0);
    // The key goes to the dialog, where Esc would normally reject it. While a grip is moving, Esc
    // ends the move instead and the dialog stays open.
    QTest::keyClick(&m_dialog, Qt::Key_Escape);
    EXPECT_TRUE(m_dialog.isVisible());
    const CPoint2D back = Grips(*m_dialog.PreviewDrawing().GetCurves()->FindCurveById(id)).at(0);
    EXPECT_NEAR(back.x, start.x, 1e-9);
    EXPECT_NEAR(back.y, start.y, 1e-9);
    // The step opened for the move must be left empty: a current step still exists, but it has no
    // action and there is nothing to undo.
    const CUndoStep* step = m_dialog.PreviewDrawing().GetCurrentStep();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetAction(), UndoAction::None);
    EXPECT_FALSE(m_dialog.PreviewDrawing().GetUndoHistory().CanUndo());
    EXPECT_EQ(m_dialog.View().GetPickMode(), CChildViewSplitLines::PickMode::Idle);
    // The line itself was not touched by the unfinished move and still has its starting position.
    EXPECT_NEAR(m_lines.GetAt(0)->position.x, 50.0, 1e-9);
}

// The added line is a change that Cancel would lose, so the dialog asks first. An answer of false
// means No and leaves both dialog and list alone; true means Yes and closes the dialog as
// rejected.
TEST_F(SplitDialogTest, CancelAsksAndNoKeepsEverything)
{
    Click(m_dialog, 1579);
    m_reporter.answer = false;
    QTest::mouseClick(m_dialog.findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    // Exactly one question is asked for one press of Cancel.
    ASSERT_EQ(m_reporter.messages.size(), 1u);
    EXPECT_EQ(m_reporter.messages[0].id, 64532);
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(m_lines.GetSize(), 1);
    m_reporter.answer = true;
    QTest::mouseClick(m_dialog.findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.result(), QDialog::Rejected);
    // Yes: the list is back as it was when the dialog opened.
    EXPECT_EQ(m_lines.GetSize(), 0);
}

TEST_F(SplitDialogTest, MeasureInTheChildView)
{
    Click(m_dialog, 1019);
    EXPECT_EQ(m_dialog.StatusLine().text(), "Click the first point of the segment to measure...");
    const QPoint a = ViewPoint(CPoint2D(0, 0));
    ClickView(a);
    // Client y grows downwards, so this is 30 pixels right and 40 up, a segment of 50 pixels.
    const QPoint b = a + QPoint(30, -40);
    MovePointer(m_dialog.View().viewport(), b);
    EXPECT_EQ(m_dialog.View().GetRubberBand().GetKind(), CurveKind::Line);
    ClickView(b);
    // The expected numbers come from the two pixels through the view's own mapping, so the test
    // holds at whatever scale the dialog's layout gives the view.
    const CPoint2D wa = m_dialog.View().ClientToWorld(a), wb = m_dialog.View().ClientToWorld(b);
    const double dx = wb.x - wa.x, dy = wb.y - wa.y;
    char expected[128];
    std::snprintf(expected, sizeof expected, "dx = %.3f mm, dy = %.3f mm, d = %.3f mm, alpha = %.2f\u00b0", dx, dy,
                  std::hypot(dx, dy), std::atan2(dy, dx) * 57.29577951308232);
    EXPECT_EQ(m_dialog.StatusLine().text().toStdString(), expected);
    // The second click ends the measure: the step returns to 0 and the rubber band, a line while
    // the second point was awaited, is gone. The result stays in the status line.
    EXPECT_EQ(m_dialog.View().GetMeasureStep(), 0);
    EXPECT_EQ(m_dialog.View().GetRubberBand().GetKind(), 0);
}

// One step in multiplies the scroll area by 1.5 and cuts the result to a whole number, so a width
// of 333 would become 499. After one step in, 1016 brings back the fitted size exactly.
TEST_F(SplitDialogTest, ZoomButtonsAndWheel)
{
    CChildViewSplitLines& view = m_dialog.View();
    const ScrollExtent fit = view.GetTotalSize();
    Click(m_dialog, 1017);
    EXPECT_EQ(view.GetTotalSize().cx, static_cast<int>(fit.cx * 1.5));
    Click(m_dialog, 1016);
    EXPECT_EQ(view.GetTotalSize(), fit);
    // A wheel turn away from the view changes nothing.
    const ScrollExtent before = view.GetTotalSize();
    EXPECT_EQ(view.OnMouseWheel(0, 120, view.mapToGlobal(QPoint(-50, -50))), 0);
    EXPECT_EQ(view.GetTotalSize(), before);
    // One wheel notch is 120. The handler returns 0 whether it zooms or not, so only the total
    // size tells the two cases apart.
    EXPECT_EQ(view.OnMouseWheel(0, 120, view.mapToGlobal(QPoint(20, 20))), 0);
    EXPECT_EQ(view.GetTotalSize().cx, static_cast<int>(before.cx * 1.5));
}

// True as soon as one pixel is not pure white, that is, when something was drawn on the paper.
bool Inked(const QImage& frame)
{
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixelColor(x, y) != QColor(Qt::white))
                return true;
    return false;
}

// The paint cache gets its bitmaps from a replaceable maker, which here fails on purpose. Painting
// must still give a picture with the region in it, and the failure must not be retried without end
// on every paint.
TEST(ChildView, CacheThatCannotBeMadeIsTriedBoundedlyAndThePaintGoesOn)
{
    CCadDrawing d;
    auto curves = std::make_unique<CQVKCurves>();
    AppendRectRegion(*curves, 0, 0, 10, 10);
    d.Attach("", std::move(curves));
    CChildViewSplitLines view;
    view.drawing = &d;
    view.resize(300, 200);
    view.show();
    QApplication::processEvents();
    struct Case {
        const char* name;
        int screensMade;  // calls that succeed before every call fails
    };
    for (const Case c : {Case{"no bitmap at all", 0}, Case{"a frame but no cache", 1}}) {
        int calls = 0;
        // With screensMade 0 even the first request gets null; with 1 the first request gets a
        // bitmap and the later ones null. The counter starts at zero for each case.
        view.GetPaintCache().maker = [&calls, c](int w, int h) -> std::unique_ptr<CViewBitmap> {
            if (calls++ >= c.screensMade)
                return nullptr;
            return std::make_unique<CViewBitmap>(w, h);
        };
        // Bitmaps left from earlier paints are dropped, so the next paint has to ask the maker.
        view.GetPaintCache().Free();
        // The attempt counter runs on from one case to the next, so only the difference from this
        // value is checked.
        const int attemptsBefore = view.GetPaintCache().CacheAttempts();
        view.ZoomExtents();
        const QImage frame = view.PaintNow();
        ASSERT_FALSE(frame.isNull()) << c.name;
        EXPECT_TRUE(Inked(frame)) << c.name;
        EXPECT_FALSE(view.GetPaintCache().HasCache()) << c.name;
        const int first = calls;
        // The bound is one request for the frame plus kBitmapAttempts tries.
        EXPECT_LE(first, 1 + CViewCad::kBitmapAttempts) << c.name;
        // Without a frame each of these two paints may ask for one again, which allows 2 more
        // calls. With the frame already made they may ask for nothing.
        view.PaintNow();
        view.PaintNow();
        // Later paints ask again at most for the frame, never for the cache.
        EXPECT_LE(calls - first, c.screensMade ? 0 : 2) << c.name;
        EXPECT_LE(view.GetPaintCache().CacheAttempts() - attemptsBefore, 1) << c.name;
    }
}

// Runs the region commands in an open view. The commands bring up their dialogs themselves, so
// each test first sets a hook that works the dialog's buttons when it is shown.
class RegionCommandTest : public OpenViewTest {
protected:
    RegionCommandTest() { m_previous = SetReporter(&m_reporter); }
    ~RegionCommandTest() override
    {
        // The hooks capture locals of the test by reference, so the hook must be cleared before
        // another test can open a dialog.
        SetRegionDialogShownHook({});
        SetReporter(m_previous);
    }
    // Erased entities can still be in the container with only a flag set, so they must be skipped
    // to count what the user sees.
    int LiveRegions()
    {
        int n = 0;
        CQVKCurves* c = m_doc.GetDrawing()->GetCurves();
        for (int i = 0; i < c->GetSize(); ++i)
            if (CCurve* e = c->GetAt(i); e && !e->IsErased() && e->GetKind() == CurveKind::Region)
                ++n;
        return n;
    }
    // Absolute values are summed, so the sign GetArea gives a region cannot make two areas cancel
    // out.
    double LiveArea()
    {
        double a = 0.0;
        CQVKCurves* c = m_doc.GetDrawing()->GetCurves();
        for (int i = 0; i < c->GetSize(); ++i)
            if (CCurve* e = c->GetAt(i); e && !e->IsErased() && e->GetKind() == CurveKind::Region)
                a += std::fabs(GetArea(*e));
        return a;
    }
    CapturingReporter m_reporter;
    IReporter* m_previous = nullptr;
};

// Straight and dovetailed (the dialog's default of three slots) cuts.
class RegionSplitTest : public RegionCommandTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RegionSplitTest, SplitPicksTheRegionAndOkReplacesItInOneUndoStep)
{
    const bool dovetail = GetParam();
    auto curves = std::make_unique<CQVKCurves>();
    AppendRectRegion(*curves, 0, 0, 100, 60);
    Open(std::move(curves));
    bool shown = false;
    // The hook runs inside the click that picks the region, so by the time that click returns the
    // dialog has been worked through and closed. An ASSERT in the lambda ends only the lambda.
    SetRegionDialogShownHook([&](QDialog& dialog) {
        shown = true;
        auto* split = dynamic_cast<CDialSplitLines*>(&dialog);
        ASSERT_NE(split, nullptr);
        // The dovetail is on when the dialog opens, so the straight case switches it off.
        if (!dovetail)
            QTest::mouseClick(Control<QCheckBox>(dialog, 1254), Qt::LeftButton);
        Click(dialog, 1579);
        EXPECT_EQ(split->List().topLevelItemCount(), 1);
        QTest::mouseClick(dialog.findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    Type("REGION_SPLIT");
    EXPECT_NE(m_pane.GetText().find("Select a region"), std::string::npos) << m_pane.GetText();
    m_view->PaintNow();
    // The region is picked on its outline: (0, 30) is the middle of its left edge.
    MovePointer(m_view->viewport(), At(0, 30));
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, At(0, 30));
    ASSERT_TRUE(shown) << m_pane.GetText();
    EXPECT_EQ(LiveRegions(), 2);
    // The pieces together keep the full 100 x 60 = 6000, so nothing is lost or counted twice along
    // the cut.
    EXPECT_NEAR(LiveArea(), 6000.0, 1e-3);
    if (dovetail) {
        // The slots interlock: the side that carries them is the larger.
        std::vector<double> areas;
        CQVKCurves* c = m_doc.GetDrawing()->GetCurves();
        for (int i = 0; i < c->GetSize(); ++i)
            if (CCurve* e = c->GetAt(i); e && !e->IsErased() && e->GetKind() == CurveKind::Region)
                areas.push_back(std::fabs(GetArea(*e)));
        ASSERT_EQ(areas.size(), 2u);
        // A straight cut at x = 50 would give 3000 and 3000, with no difference. A gap above 100
        // shows that the slots were really cut.
        EXPECT_GT(std::fabs(areas[0] - areas[1]), 100.0);
    }
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().GetUndoCaption(), "Splitting region");
    EXPECT_NE(m_pane.GetText().find("Region splitted"), std::string::npos) << m_pane.GetText();
    // One undo is enough to bring the single region back, so removing the old region and adding
    // both pieces form one step.
    Type("U");
    EXPECT_EQ(LiveRegions(), 1) << m_pane.GetText();
    EXPECT_NEAR(LiveArea(), 6000.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cuts, RegionSplitTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The returned text becomes part of the test's name; googletest
                             // accepts only letters, digits and underscores there.
                             return info.param ? "Dovetail" : "Straight";
                         });

// The region is selected beforehand, so the command goes straight to the dialog without asking for
// a pick. The line is placed at 500, while the region ends at x = 100, so OK is pressed with a
// line that meets nothing.
TEST_F(RegionCommandTest, ACutThatGivesNoPiecesChangesNothing)
{
    auto curves = std::make_unique<CQVKCurves>();
    AppendRectRegion(*curves, 0, 0, 100, 60);
    curves->GetAt(0)->SetSelected(true, 1);
    Open(std::move(curves));
    const std::size_t undoBefore = m_doc.GetDrawing()->GetUndoHistory().UndoCount();
    SetRegionDialogShownHook([&](QDialog& dialog) {
        // A line beside the region cuts nothing.
        TypeInto(dialog, 1257, "500");
        Click(dialog, 1579);
        QTest::mouseClick(dialog.findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    Type("REGION_SPLIT");
    EXPECT_EQ(LiveRegions(), 1);
    EXPECT_NEAR(LiveArea(), 6000.0, 1e-6);
    // A refused cut must leave no empty entry in the undo history either.
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().UndoCount(), undoBefore);
    EXPECT_NE(m_pane.GetText().find("Impossible to apply the command"), std::string::npos) << m_pane.GetText();
}

TEST_F(RegionCommandTest, CancelledOrEmptyDialogsLeaveTheDrawing)
{
    auto curves = std::make_unique<CQVKCurves>();
    AppendRectRegion(*curves, 0, 0, 100, 60);
    curves->GetAt(0)->SetSelected(true, 1);
    Open(std::move(curves));
    const std::size_t undoBefore = m_doc.GetDrawing()->GetUndoHistory().UndoCount();
    int shown = 0;
    SetRegionDialogShownHook([&](QDialog& dialog) {
        ++shown;
        if (shown == 1) {
            // OK with no line: nothing to cut.
            QTest::mouseClick(dialog.findChild<QPushButton*>("OK"), Qt::LeftButton);
        } else {
            Click(dialog, 1579);
            m_reporter.answer = true;
            QTest::mouseClick(dialog.findChild<QPushButton*>("Cancel"), Qt::LeftButton);
        }
    });
    Type("REGION_SPLIT");
    // The region is selected again so that the second command also opens its dialog at once.
    m_doc.GetDrawing()->GetCurves()->GetAt(0)->SetSelected(true, 1);
    Type("REGION_SPLIT");
    // Without this count the test would also pass if no dialog had ever opened, since the drawing
    // would then be unchanged anyway.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(LiveRegions(), 1);
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().UndoCount(), undoBefore);
}

TEST_F(RegionCommandTest, HolesAreCutOutOfTheSelectedRegion)
{
    auto curves = std::make_unique<CQVKCurves>();
    AppendRectRegion(*curves, 0, 0, 100, 60);
    curves->GetAt(0)->SetSelected(true, 1);
    Open(std::move(curves));
    GetOptions().MOSTRA_INDICE_VERTICI = 1;
    // The start value -1 is neither of the option's two values here, so a hook that never ran
    // cannot pass for an option switched off.
    int numberingWhileOpen = -1;
    SetRegionDialogShownHook([&](QDialog& dialog) {
        numberingWhileOpen = GetOptions().MOSTRA_INDICE_VERTICI;
        TypeInto(dialog, 2064, "20");
        TypeInto(dialog, 2067, "10");
        Click(dialog, 1105);
        QTest::mouseClick(dialog.findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    Type("REGION_ADD_LH");
    // The command turns vertex numbering off while its dialog is open and puts back the user's
    // setting of 1 afterwards.
    EXPECT_EQ(numberingWhileOpen, 0);
    EXPECT_EQ(GetOptions().MOSTRA_INDICE_VERTICI, 1);
    // The hole is 20 x 10, so 200 of the 6000 is cut away and 5800 stays.
    EXPECT_NEAR(LiveArea(), 6000.0 - 200.0, 1e-3);
    Type("U");
    EXPECT_NEAR(LiveArea(), 6000.0, 1e-6);
}

// Runs the holes dialog on a region whose size each test chooses, so Open must be called before
// any control is used. The source and the list are declared before the dialog, which points to
// them, and so outlive it.
class HolesDialogTest : public ::testing::Test {
protected:
    void Open(double w, double h)
    {
        AppendRectRegion(m_source, 0, 0, w, h);
        m_dialog.sourceCurves = &m_source;
        m_dialog.holes = &m_holes;
        EXPECT_TRUE(ShowSettled(m_dialog, QSize(1000, 700)));
        m_dialog.OnInitDialog();
        // The child view maps the preview to its size: points are read once it settled.
        EXPECT_TRUE(WaitForStableSizes({&m_dialog, m_dialog.View().viewport()}));
    }
    CQVKCurves m_source;
    CLighteningHoleArray m_holes;
    CDialSideAllegg m_dialog{"mm"};
};

// Sizes below one are raised to 1 when the hole is added. A 1 x 1 hole is 1/6000 of the region,
// about 0.017 percent, which agrees with the 0.0% in the row. The saving label stays empty until
// there is a hole.
TEST_F(HolesDialogTest, SmallSizesAreTakenAsOne)
{
    Open(100, 60);
    EXPECT_TRUE(m_dialog.SavingLabel().text().isEmpty());
    TypeInto(m_dialog, 2064, "0.5");
    TypeInto(m_dialog, 2067, "0.5");
    Click(m_dialog, 1105);
    ASSERT_EQ(m_holes.GetSize(), 1);
    EXPECT_EQ(m_holes.GetAt(0)->kind, HoleKind::Rectangle);
    EXPECT_DOUBLE_EQ(m_holes.GetAt(0)->width, 1.0);
    EXPECT_DOUBLE_EQ(m_holes.GetAt(0)->height, 1.0);
    EXPECT_EQ(Row(m_dialog.List(), 0), (QStringList{"1", "1.00 mm", "0.0%"}));
    EXPECT_FALSE(m_dialog.SavingLabel().text().isEmpty());
}

// Each double click on a row changes the hole to another shape, and after kHoleShapeCount of them
// the cycle is back at the first. The saved area must match again too, so the hole is the same
// size as before and not just of the same type.
TEST_F(HolesDialogTest, NineDoubleClicksBringTheShapeBack)
{
    Open(100, 60);
    Click(m_dialog, 1579);
    ASSERT_EQ(m_holes.GetSize(), 1);
    const int shape = m_holes.GetAt(0)->type;
    const double saved = m_holes.GetAt(0)->savedArea;
    QTreeWidget& list = m_dialog.List();
    for (int i = 0; i < edit_rows::kHoleShapeCount; ++i) {
        // The row's place is asked for on every turn, since a change of the hole may rebuild or
        // move the row.
        const QRect r = list.visualItemRect(list.topLevelItem(0));
        // What the window system sends for a double click: press, release,
        // double click, release.
        QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QApplication::processEvents();
        // On every turn but the last the shape must differ from the first, so a cycle that closes
        // too early fails here.
        if (i + 1 < edit_rows::kHoleShapeCount) {
            EXPECT_NE(m_holes.GetAt(0)->type, shape) << i;
        }
    }
    EXPECT_EQ(m_holes.GetAt(0)->type, shape);
    EXPECT_NEAR(m_holes.GetAt(0)->savedArea, saved, 1e-9);
}

// The region is only 4 high, so a wall of 5 leaves no room for a hole. Neither the array nor the
// list on screen may then get an entry.
TEST_F(HolesDialogTest, AHoleTooThinForItsWallIsNeverListed)
{
    Open(100, 4);
    TypeInto(m_dialog, 1755, "5");
    Click(m_dialog, 1579);
    EXPECT_EQ(m_holes.GetSize(), 0);
    EXPECT_EQ(m_dialog.List().topLevelItemCount(), 0);
}

}  // namespace

namespace {

class ViewZoomTest : public OpenViewTest {};

// The argument 50 doubles the visible width, so the drawing appears at half its scale, about the
// same centre.
TEST_F(ViewZoomTest, WorkingAreaGrowsAboutTheCentreAndLimitsRefuse)
{
    Open(MakeFixtureCurves());
    const CRect2D before = m_view->GetVisibleWindow();
    ASSERT_TRUE(m_view->EnlargeWorkingArea(50));
    const CRect2D after = m_view->GetVisibleWindow();
    EXPECT_NEAR(after.Width(), 2.0 * before.Width(), 0.02 * before.Width());
    EXPECT_NEAR(after.Center().x, before.Center().x, 0.01 * before.Width());
    EXPECT_NEAR(after.Center().y, before.Center().y, 0.01 * before.Width());

    // With limits applied a rectangle one unit beyond them changes nothing.
    CCadDrawing* d = m_doc.GetDrawing();
    // The rectangle is given as left, top, right, bottom, so the limits are x from 0 to 200 and y
    // from 0 to 100.
    d->limitsOn = 1;
    d->limits = CRect2D(0, 100, 200, 0);
    m_view->ZoomToRect(CRect2D(0, 100, 200, 0));
    const CRect2D inside = m_view->GetVisibleWindow();
    m_view->ZoomToRect(CRect2D(-1, 50, 100, 0));
    const CRect2D refused = m_view->GetVisibleWindow();
    // Exact equality is right here because a refused zoom does not touch the window at all.
    EXPECT_EQ(refused.left, inside.left);
    EXPECT_EQ(refused.right, inside.right);
    // Growing past the limits falls back to the whole drawing.
    EXPECT_FALSE(m_view->EnlargeWorkingArea(50));
    // A false return does not mean that nothing happened: the growth was refused, but the view now
    // shows the extents.
    EXPECT_TRUE(m_view->ShowsExtents());
    d->limitsOn = 0;
}

TEST_F(ViewZoomTest, PastItsScrollLimitTheViewKeepsTheScrollAreaAndComesBackToIt)
{
    Open(MakeFixtureCurves());
    // The low limit lets a few zooms of 1.5 reach deep zoom, the state in which the scroll area no
    // longer grows.
    m_view->SetScrollLimit(20000);
    EXPECT_EQ(m_view->GetScrollLimit(), 20000);
    CRect2D entered = m_view->GetVisibleWindow();
    int zooms = 0;
    // The window is stored before each zoom, so after the loop "entered" is the last one outside
    // deep zoom. The bound of 40 ends the loop if the limit never takes effect.
    while (!m_view->InDeepZoom() && zooms < 40) {
        entered = m_view->GetVisibleWindow();
        ASSERT_LE(m_view->TotalWidth(), 20000);
        m_view->ZoomByFactor(1.5);
        ++zooms;
    }
    ASSERT_TRUE(m_view->InDeepZoom()) << "never passed the limit";
    // The zoom that passed the limit shrank the window 1.5 times about its centre.
    const CRect2D first = m_view->GetVisibleWindow();
    EXPECT_NEAR(first.Width(), entered.Width() / 1.5, 1e-3 * first.Width());
    EXPECT_NEAR(first.Center().x, entered.Center().x, 0.01 * first.Width());
    EXPECT_NEAR(first.Center().y, entered.Center().y, 0.01 * first.Width());
    const int total = m_view->TotalWidth();
    EXPECT_LE(total, 20000);
    for (int i = 0; i < 3; ++i) {
        const double before = m_view->GetVisibleWindow().Width();
        // The point (10, 10) is near a corner, so a zoom about the cursor would clearly shift the
        // centre.
        m_view->ZoomByFactor(1.5, QPoint(10, 10));
        // Deep zoom zooms about the centre, whatever the cursor.
        EXPECT_NEAR(m_view->GetVisibleWindow().Width(), before / 1.5, 1e-3 * before);
        EXPECT_NEAR(m_view->GetVisibleWindow().Center().x, first.Center().x, 0.01 * first.Width());
        // In deep zoom only the window shrinks; the scroll area keeps its width.
        EXPECT_EQ(m_view->TotalWidth(), total);
    }
    // Out again: the last step out of deep zoom is at the scale it began from,
    // zoomed out once, about the same point.
    int outs = 0;
    while (m_view->InDeepZoom() && outs < 10) {
        m_view->ZoomByFactor(1.0 / 1.5);
        ++outs;
    }
    // With W the width of "entered", the way in went to W / 1.5 and then by three more zooms to W
    // / 1.5^4. Three steps out lead back to W / 1.5. The fourth leaves deep zoom, starting from W
    // itself, and so ends at 1.5 W.
    EXPECT_EQ(outs, 4);
    const CRect2D back = m_view->GetVisibleWindow();
    EXPECT_NEAR(back.Width(), entered.Width() * 1.5, 1e-3 * back.Width());
    EXPECT_NEAR(back.Center().x, entered.Center().x, 0.01 * back.Width());
    // The Extents zoom leaves deep zoom too.
    for (int i = 0; i < zooms + 2; ++i)
        m_view->ZoomByFactor(1.5);
    // The view had come back one step wider than "entered", so two zooms in are enough to pass the
    // limit again and zooms + 2 surely do.
    ASSERT_TRUE(m_view->InDeepZoom());
    m_view->ZoomExtents();
    EXPECT_FALSE(m_view->InDeepZoom());
}

// Forty doublings shrink the window about 1.1e12 times. The width must stay finite and positive
// and follow the exact factor within one percent.
TEST_F(ViewZoomTest, ZoomsInWithoutLimit)
{
    Open(MakeFixtureCurves());
    // Far past the largest scroll area (a magnification of 2^40).
    const CRect2D start = m_view->GetVisibleWindow();
    for (int i = 0; i < 40; ++i)
        m_view->ZoomByFactor(2.0);
    const CRect2D v = m_view->GetVisibleWindow();
    EXPECT_TRUE(std::isfinite(v.Width()));
    EXPECT_GT(v.Width(), 0.0);
    EXPECT_NEAR(v.Width(), start.Width() / std::pow(2.0, 40), 0.01 * start.Width() / std::pow(2.0, 40));
    // The mapping must still agree with the window: scale times visible width gives the client
    // width to within two pixels.
    EXPECT_NEAR(m_view->GetViewMapping().scaleX * v.Width(), m_view->ClientWidth(), 2.0);
}

}  // namespace
