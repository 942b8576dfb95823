// The pick lists on the real view, offscreen: a click on three entities at
// once lists them, and the chosen one blinks in XOR over the drawing; the
// answer "?" of the named steps, typed into the command line, opens the
// lists of named clipboards, selections and views, which act on the drawing.

#include "ui/views/CViewCad.h"

#include "cad/commands/CommandDialogs.h"
#include "ui/views/CadViewDialogs.h"
#include "ui/dialogs/CDialSelectSingleObject.h"
#include "core/settings/COpzioni.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityContain.h"
#include "tests/ui/views/OpenViewFixture.h"
#include "ui/dialogs/CDialSelectClipboard.h"
#include "ui/dialogs/CDialSelectObject.h"
#include "ui/dialogs/CDialSelectView.h"
#include "ui/dialogs/SelectionLists.h"
#include "tests/support/WidgetInput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// Runs act on the first modal dialog of kind D that opens (the poll runs
// inside the dialog's own event loop); answered says whether one opened.
template <class D>
std::shared_ptr<bool> WhenOpen(QObject* owner, std::function<void(D&)> act)
{
    // Shared between the timer's lambda and the caller, so it stays valid whichever of them goes
    // first.
    auto answered = std::make_shared<bool>(false);
    // The owner deletes the timer if no such dialog opens; until then it goes on looking every 10
    // ms.
    auto* poll = new QTimer(owner);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answered, act] {
        auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before act runs, because act can process events itself and a further tick would
        // start it a second time. The timer is inside its own signal here, so it is deleted later
        // and not at once.
        poll->stop();
        poll->deleteLater();
        *answered = true;
        act(*dialog);
    });
    poll->start();
    return answered;
}

// Opens a view with four known lines and the pick lists installed. The dialogs are modal, so each
// test first sets up WhenOpen and then makes the click or types the command; that call returns
// once the prepared action has closed the dialog.
class NamedListsTest : public OpenViewTest {
protected:
    void SetUp() override
    {
        NoDoubleClicks();
        SetTempFolder(TestHome() / "Temp");
        InstallSelectionLists(nullptr, [] {});
        // Three lines through (50, 50), and a short one elsewhere.
        auto curves = std::make_unique<CQVKCurves>();
        const std::pair<CPoint2D, CPoint2D> lines[] = {{CPoint2D(0, 50), CPoint2D(100, 50)},
                                                       {CPoint2D(50, 0), CPoint2D(50, 100)},
                                                       {CPoint2D(0, 0), CPoint2D(100, 100)},
                                                       {CPoint2D(150, 10), CPoint2D(190, 10)}};
        // One point on each line, well away from the other lines, so a changed pixel there belongs
        // to that line. The crossing at (50, 50) could not tell the three apart.
        const CPoint2D probes[] = {CPoint2D(20, 50), CPoint2D(50, 20), CPoint2D(80, 80), CPoint2D(170, 10)};
        for (int i = 0; i < 4; ++i) {
            CCurve* c = curves->AddNewCurve(nullptr);
            c->MakeSegment(lines[i].first, lines[i].second, CurveKind::Line);
            c->SetColor(7);
            c->linePattern = -3;
            c->lineweight = 0;
            // Keyed by id because the list shows ids, and its row order need not follow the order
            // in which the lines were added.
            m_probe[c->id] = probes[i];
        }
        // Hands the curves over to the opened drawing; from here on they are reached through
        // Curves().
        Open(std::move(curves));
    }
    void TearDown() override
    {
        // The hooks are global and would otherwise carry over into the next test.
        GetCommandDialogs() = CommandDialogs{};
        GetCadViewDialogs().selectSingleObject = nullptr;
    }

    CCadDrawing& Drawing() { return *m_doc.GetDrawing(); }
    CQVKCurves& Curves() { return *Drawing().GetCurves(); }
    void Click(const QPoint& p)
    {
        // Moves to the point first, so the view has the cursor there before the button goes down.
        QTest::mouseMove(m_view->viewport(), p);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }
    // Whether the two pictures differ within 2 pixels of the world point.
    bool DiffersNear(const QImage& a, const QImage& b, const CPoint2D& world) const
    {
        // Compares a 5 x 5 block around the pixel, which allows for rounding in the conversion
        // from world to screen.
        const QPoint at = At(world.x, world.y);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (a.pixelColor(at + QPoint(dx, dy)) != b.pixelColor(at + QPoint(dx, dy)))
                    return true;
        return false;
    }
    int32_t RowId(CDialSelectSingleObject& d, int row) { return d.List()->topLevelItem(row)->text(1).toInt(); }
    // The view's picture without a highlight, then with one blink step.
    std::pair<QImage, QImage> Blink(CDialSelectSingleObject& d)
    {
        // Clears the highlight so the first picture shows the bare drawing. Both pictures are deep
        // copies, so painting the second cannot change the first.
        m_view->DrawHighlight(nullptr, nullptr, true, 0);
        const QImage plain = m_view->PaintNow().copy();
        d.BlinkOnce();
        return {plain, m_view->PaintNow().copy()};
    }
    void ClickRow(QListWidget* list, int row, bool twice = false)
    {
        // The rectangle is in viewport coordinates, so the event has to go to the list's viewport
        // and not to the list itself.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void SaveClipboard(const std::string& name, CCurve& entity)
    {
        // The clipboard file takes the selected entities, so everything else is deselected first.
        // The entity is deselected afterwards to leave no selection for the test's own steps.
        Curves().SelectAll(false, 0);
        entity.SetSelected(true, 0);
        ASSERT_TRUE(Drawing().WriteClipboardFile(name, 0, 0));
        entity.SetSelected(false, 0);
    }
    CCurve& Line(int index) { return *Curves().GetAt(index); }

    std::map<int32_t, CPoint2D> m_probe;
};

// The click at (50, 50) meets three lines, and the fourth lies too far off to be listed. The body
// of the lambda runs while the click is still waiting for the dialog to close.
TEST_F(NamedListsTest, AClickOnThreeEntitiesListsThemAndTheChosenOneBlinks)
{
    int32_t chosen = -1;
    auto answered = WhenOpen<CDialSelectSingleObject>(m_view.get(), [this, &chosen](CDialSelectSingleObject& d) {
        QTreeWidget* list = d.List();
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->headerItem()->text(0), "Element type");
        EXPECT_EQ(list->headerItem()->text(1), "Element Id");
        EXPECT_EQ(list->columnWidth(0), 120);
        EXPECT_EQ(list->columnWidth(1), 100);
        EXPECT_EQ(d.pos(), d.screen()->geometry().topLeft());
        for (int row = 0; row < 3; ++row) {
            const CCurve* c = Curves().FindCurveById(RowId(d, row));
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(list->topLevelItem(row)->text(0).toStdString(), GetKindName(c->GetKind()));
        }
        // The first row is chosen and blinks: red taken away, green drawn, and so on.
        EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
        EXPECT_TRUE(list->topLevelItem(0)->isSelected());
        EXPECT_TRUE(d.BlinkRunning());
        const int32_t first = RowId(d, 0);
        const int32_t third = RowId(d, 2);
        auto [plain, lit] = Blink(d);
        EXPECT_TRUE(m_view->GetHighlight().shown);
        // The highlight points at a copy owned by the dialog, so it has to be cleared before the
        // dialog goes away; the last check of the test looks at that.
        EXPECT_EQ(m_view->GetHighlight().first, &d.BlinkingCopy());
        EXPECT_EQ(m_view->GetHighlight().colour, DeviceRgb(0, 255, 0));
        // The chosen line must change on screen and another candidate must not, which proves that
        // the blinking concerns one entity.
        EXPECT_TRUE(DiffersNear(plain, lit, m_probe[first]));
        EXPECT_FALSE(DiffersNear(plain, lit, m_probe[third]));
        d.BlinkOnce();
        EXPECT_EQ(m_view->GetHighlight().colour, DeviceRgb(255, 0, 0));

        // Choosing the third row moves the blinking there, from its start.
        const QRect rect = list->visualItemRect(list->topLevelItem(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        // A new choice starts the count again, so the first colour drawn on the new entity is
        // green once more.
        EXPECT_EQ(d.BlinkCount(), 0);
        std::tie(plain, lit) = Blink(d);
        EXPECT_EQ(m_view->GetHighlight().colour, DeviceRgb(0, 255, 0));
        EXPECT_TRUE(DiffersNear(plain, lit, m_probe[third]));
        EXPECT_FALSE(DiffersNear(plain, lit, m_probe[first]));
        // A double click takes it.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        // Kept for the check after the dialog: the line with this id, and no other of the four,
        // must be selected.
        chosen = third;
    });
    Click(At(50, 50));
    ASSERT_TRUE(*answered);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Line(i).IsSelected(), Line(i).id == chosen) << i;
    // The view no longer draws the dialog's copies.
    EXPECT_FALSE(m_view->GetHighlight().shown);
}

// A single hit needs no choice. Should the list open after all, the prepared action rejects it, so
// the test fails instead of hanging in the modal loop.
TEST_F(NamedListsTest, AClickOnOneEntityTakesItWithoutTheList)
{
    auto answered = WhenOpen<CDialSelectSingleObject>(m_view.get(), [](CDialSelectSingleObject& d) { d.reject(); });
    Click(At(170, 10));
    // Gives the 10 ms poll several chances to see a dialog before its absence is taken as proven.
    QTest::qWait(50);
    EXPECT_FALSE(*answered);
    EXPECT_TRUE(Line(3).IsSelected());
}

TEST_F(NamedListsTest, QuestionMarkWithTwoClipboardsShowsTheListAndPastesTheChosenOne)
{
    SaveClipboard("right", Line(3));
    SaveClipboard("cross", Line(1));
    // Keeps the low 24 bits, the three colour components, for the comparison with the picture's
    // corner pixel.
    const ColorRef background = static_cast<ColorRef>(GetOptions().CadBGColor & 0xFFFFFFu);
    auto answered = WhenOpen<CDialSelectClipboard>(m_view.get(), [background](CDialSelectClipboard& d) {
        ASSERT_EQ(d.List()->count(), 2);
        EXPECT_EQ(d.List()->item(0)->text(), "cross");  // sorted
        EXPECT_EQ(d.List()->item(1)->text(), "right");
        EXPECT_TRUE(d.List()->item(0)->isSelected());
        // The chosen clipboard's picture: the CAD background with the line on it.
        const QImage& picture = d.Preview()->Picture();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.pixelColor(0, 0), QColor(RedOf(background), GreenOf(background), BlueOf(background)));
        // A copy of the first preview, because picture refers to the image that changes when the
        // other row is chosen.
        const QImage first = picture.copy();
        const QPoint second = d.List()->visualItemRect(d.List()->item(1)).center();
        QTest::mouseClick(d.List()->viewport(), Qt::LeftButton, Qt::NoModifier, second);
        EXPECT_FALSE(d.Preview()->Picture().isNull());
        EXPECT_NE(d.Preview()->Picture(), first);
        QTest::mouseDClick(d.List()->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    });
    Type("PASTECLIPNAMED");
    Type("?");
    ASSERT_TRUE(*answered);
    // Four lines and the pasted one, which is added at the end and so has index 4.
    ASSERT_EQ(Curves().GetSize(), 5);
    const CCurve& pasted = *Curves().GetAt(4);
    CPoint2D start;
    const_cast<CCurve&>(pasted).GetEndPoint(0, start);
    // The line was saved with base point (0, 0) and comes back where it was, starting at (150,
    // 10).
    EXPECT_DOUBLE_EQ(start.x, 150.0);
    EXPECT_DOUBLE_EQ(start.y, 10.0);
    EXPECT_EQ(Core().GetCommandId(), 0);
}

// With one clipboard the answer "?" leaves nothing to choose, so it is pasted at once and the user
// is told in the command pane.
TEST_F(NamedListsTest, QuestionMarkWithOneClipboardPastesItWithItsMessage)
{
    SaveClipboard("only", Line(3));
    auto answered = WhenOpen<CDialSelectClipboard>(m_view.get(), [](CDialSelectClipboard& d) { d.reject(); });
    Type("PASTECLIPNAMED");
    Type("?");
    QTest::qWait(30);
    EXPECT_FALSE(*answered);
    EXPECT_EQ(Curves().GetSize(), 5);
    EXPECT_NE(Core().Pane().GetText().find("Only one clipboard exists, I automatically select it"), std::string::npos);
}

TEST_F(NamedListsTest, QuestionMarkWithTwoSelectionsRestoresTheChosenOne)
{
    for (int i : {0, 3}) {
        Curves().SelectAll(false, 0);
        Line(i).SetSelected(true, 0);
        ASSERT_TRUE(Drawing().SaveSelectionSet(i == 0 ? "left" : "right"));
    }
    Curves().SelectAll(false, 0);
    auto answered = WhenOpen<CDialSelectObject>(m_view.get(), [](CDialSelectObject& d) {
        ASSERT_EQ(d.List()->count(), 2);
        EXPECT_EQ(d.windowTitle(), "Select object :");
        const QPoint second = d.List()->visualItemRect(d.List()->item(1)).center();
        QTest::mouseClick(d.List()->viewport(), Qt::LeftButton, Qt::NoModifier, second);
        QTest::keyClick(d.List(), Qt::Key_Return);
    });
    Type("RESTORESEL");
    Type("?");
    ASSERT_TRUE(*answered);
    EXPECT_FALSE(Line(0).IsSelected());
    EXPECT_TRUE(Line(3).IsSelected());
}

// Remove acts on the drawing at once, not when the dialog is accepted. Cancel therefore leaves the
// removals in place and just refrains from changing the view.
TEST_F(NamedListsTest, RemovingEveryViewDisablesOkAndRemoveAndCancelKeepsTheRemovals)
{
    Drawing().SaveNamedView("a", CRect2D(0, 10, 10, 0));
    Drawing().SaveNamedView("b", CRect2D(100, 50, 200, 0));
    Drawing().SaveNamedView("c", CRect2D(40, 60, 60, 40));
    const int changes = Drawing().changesSinceSave;
    const CRect2D shown = m_view->GetVisibleWindow();
    auto answered = WhenOpen<CDialSelectView>(m_view.get(), [this](CDialSelectView& d) {
        ASSERT_EQ(d.List()->count(), 3);
        EXPECT_TRUE(d.OkButton()->isEnabled());
        EXPECT_TRUE(d.RemoveButton()->isEnabled());
        EXPECT_FALSE(d.Preview()->Picture().isNull());
        for (int left = 3; left > 0; --left) {
            // A row has to be chosen again before each removal, as the buttons stay disabled while
            // none is.
            ClickRow(d.List(), 0);
            EXPECT_TRUE(d.RemoveButton()->isEnabled());
            QTest::mouseClick(d.RemoveButton(), Qt::LeftButton);
            EXPECT_EQ(d.List()->count(), left - 1);
            // No row is chosen after a removal.
            EXPECT_FALSE(d.OkButton()->isEnabled());
            EXPECT_FALSE(d.RemoveButton()->isEnabled());
        }
        EXPECT_EQ(d.Removed(), 3);
        EXPECT_EQ(Drawing().namedViews.GetCount(), 0u);
        d.reject();
    });
    Type("RESTOREVIEW");
    Type("?");
    ASSERT_TRUE(*answered);
    EXPECT_EQ(Drawing().namedViews.GetCount(), 0u);
    // Removing views counts as a change to the drawing, so it will be offered for saving.
    EXPECT_GT(Drawing().changesSinceSave, changes);
    EXPECT_EQ(m_view->GetVisibleWindow().left, shown.left);
    EXPECT_EQ(Core().GetCommandId(), 0);
}

TEST_F(NamedListsTest, TheChosenViewIsShown)
{
    Drawing().SaveNamedView("a", CRect2D(0, 10, 10, 0));
    Drawing().SaveNamedView("b", CRect2D(150, 20, 190, 0));
    auto answered = WhenOpen<CDialSelectView>(m_view.get(), [this](CDialSelectView& d) {
        ClickRow(d.List(), 1);
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    Type("RESTOREVIEW");
    Type("?");
    ASSERT_TRUE(*answered);
    const CRect2D shown = m_view->GetVisibleWindow();
    // The window may be wider than the stored view, because it has to match the shape of the
    // screen area. It must contain 150 to 190, and staying under 100 wide shows that it really
    // moved in on the view.
    EXPECT_LE(shown.left, 150.0 + 1e-6);
    EXPECT_GE(shown.right, 190.0 - 1e-6);
    EXPECT_LT(shown.Width(), 100.0);
    EXPECT_EQ(Drawing().namedViews.GetCount(), 2u);
}

}  // namespace

namespace {

// XOR drawing takes a colour away by drawing it a second time, so each tick has to erase exactly
// what the one before drew.
TEST(SingleObjectBlink, EachTickTakesAwayTheColourItFindsAndDrawsTheNext)
{
    SingleObjectBlink blink;
    const ColorRef red = DeviceRgb(255, 0, 0);
    const ColorRef green = DeviceRgb(0, 255, 0);
    const std::pair<ColorRef, ColorRef> expected[] = {{red, green}, {green, red}, {red, green}};
    for (const auto& [erase, draw] : expected) {
        const SingleObjectBlink::Tick tick = blink.Next();
        EXPECT_EQ(tick.erase, erase);
        EXPECT_EQ(tick.draw, draw);
    }
    // After three ticks the next one would erase green, so finding red here proves that Reset went
    // back to the start.
    blink.Reset();
    EXPECT_EQ(blink.Next().erase, red);
}

}  // namespace
