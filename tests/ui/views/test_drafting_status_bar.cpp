// The drafting toggles of the status bar on a real view: the pressed states
// follow the view's switches at every event that reaches the bar, the
// buttons keep their widths, and each tip is one line.

#include "tests/ui/views/OpenViewFixture.h"

#include "ui/views/CDraftingStatusBar.h"
#include "ui/views/CadMenuCommands.h"

#include <QHelpEvent>
#include <QToolButton>

#include <memory>

namespace {

class DraftingStatusBar : public OpenViewTest {
protected:
    void SetUp() override
    {
        Open(MakeFixtureCurves());
        m_bar = std::make_unique<CDraftingStatusBar>(*m_view);
        m_bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_bar.get()));
    }
    void TearDown() override { m_bar.reset(); }
    bool Blue(int command) const { return m_bar->Button(command)->styleSheet().contains("0, 0, 255"); }

    std::unique_ptr<CDraftingStatusBar> m_bar;
};

TEST_F(DraftingStatusBar, ASwitchChangedBehindItsBackShowsAtTheNextEventThroughTheBar)
{
    ViewSwitches& s = Core().Switches();
    QToolButton* osnap = m_bar->Button(cad_cmd::kObjectSnap);
    QToolButton* hatch = m_bar->Button(33819);
    const bool wasOn = s.objectSnap != 0;
    ASSERT_EQ(osnap->isChecked(), wasOn);
    // Nothing tells the bar: the state changes under it.
    s.objectSnap = wasOn ? 0 : 1;
    EXPECT_EQ(osnap->isChecked(), wasOn);
    // A click on the bar beside its buttons is enough.
    m_bar->resize(m_bar->width() + 200, m_bar->height());
    QTest::mouseClick(m_bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(m_bar->width() - 5, m_bar->height() / 2));
    EXPECT_EQ(osnap->isChecked(), !wasOn);
    // The colour waits for the view's refresh.
    EXPECT_EQ(Blue(cad_cmd::kObjectSnap), wasOn);
    m_bar->RefreshFromView();
    EXPECT_EQ(Blue(cad_cmd::kObjectSnap), !wasOn);
    // So is the tip asked of another of its buttons.
    s.objectSnap = wasOn ? 1 : 0;
    const QPoint at = hatch->rect().center();
    QHelpEvent tip(QEvent::ToolTip, at, hatch->mapToGlobal(at));
    QApplication::sendEvent(hatch, &tip);
    EXPECT_EQ(osnap->isChecked(), wasOn);
    // A click after such a change switches from the view's state, not from the button's.
    s.objectSnap = wasOn ? 0 : 1;
    QTest::mouseClick(osnap, Qt::LeftButton);
    EXPECT_EQ(s.objectSnap != 0, wasOn);
    EXPECT_EQ(osnap->isChecked(), wasOn);
    EXPECT_EQ(Blue(cad_cmd::kObjectSnap), wasOn);
    EXPECT_TRUE(m_view->hasFocus() || !QApplication::focusWidget());
}

TEST_F(DraftingStatusBar, ButtonsKeepTheirWidthsInTheirOrder)
{
    std::vector<QToolButton*> buttons;
    for (const CDraftingStatusBar::Toggle& t : CDraftingStatusBar::kToggles)
        buttons.push_back(m_bar->Button(t.command));
    const int snap = m_bar->Button(33210)->width();
    const int lwt = m_bar->Button(33810)->width();
    const int ortho = m_bar->Button(33756)->width();
    EXPECT_EQ(m_bar->Button(33156)->width(), snap);
    EXPECT_LT(lwt, snap);
    EXPECT_LT(snap, ortho);
    // 40, 45 and 50 dialog units: in proportion within a pixel's rounding.
    EXPECT_NEAR(lwt * 50.0 / 40.0, ortho, 2.0);
    EXPECT_NEAR(snap * 50.0 / 45.0, ortho, 2.0);
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(CDraftingStatusBar::kToggles[i].text);
        EXPECT_EQ(buttons[i]->height(), buttons[0]->height());
        EXPECT_EQ(buttons[i]->text().toStdString(), CDraftingStatusBar::kToggles[i].text);
        if (i > 0) {
            EXPECT_GT(buttons[i]->x(), buttons[i - 1]->x());
        }
    }
}

TEST_F(DraftingStatusBar, EachTipIsTheFirstLineOfItsCommandsText)
{
    for (const CDraftingStatusBar::Toggle& t : CDraftingStatusBar::kToggles) {
        SCOPED_TRACE(t.text);
        const CadCommandEntry* entry = FindCadCommand(t.command);
        ASSERT_NE(entry, nullptr);
        const QString tip = m_bar->Button(t.command)->toolTip();
        EXPECT_FALSE(tip.isEmpty());
        EXPECT_FALSE(tip.contains('\n'));
        EXPECT_TRUE(QString::fromUtf8(entry->text.data(), static_cast<int>(entry->text.size())).startsWith(tip));
    }
    EXPECT_EQ(m_bar->Button(cad_cmd::kObjectSnap)->toolTip().toStdString(), "Enable Object snap");
    EXPECT_TRUE(CDraftingStatusBar::ToolTipText(0).isEmpty());
    EXPECT_EQ(CDraftingStatusBar::FirstLine("Grid Snap\nSnaps points to the grid").toStdString(), "Grid Snap");
    EXPECT_EQ(CDraftingStatusBar::FirstLine("Ortho\r\nSecond").toStdString(), "Ortho");
    EXPECT_EQ(CDraftingStatusBar::FirstLine("\nOnly after").toStdString(), "");
}

}  // namespace
