// The own buttons: layouts and picture choices alone, clicks and keys through the
// real widgets.

#include "ui/framework/ButtonRules.h"
#include "ui/framework/OwnButtons.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Checks the buttons on two levels: plain functions that work out positions and picture numbers
// from their arguments, then live widgets that must reach the same answers through events. Enter
// and Leave send hover events straight to a widget, so the outcome does not hang on where the real
// pointer is, while QTest supplies presses, releases and keys. Tests that check the focus first
// wait for their window to become active, since a widget has the keyboard focus only in an active
// window.
void Enter(QWidget* w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    // sendEvent runs the handler before it returns and takes no ownership, so the event can live
    // on the stack and the caller can check the new state at once.
    QApplication::sendEvent(w, &e);
}

void Leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(ButtonRules, IconPlacement)
{
    // Without a caption the icon is centred.
    const IconButtonLayout alone = LayoutIconButton({0, 0, 100, 30}, 16, 16, 0, false, false);
    // Half of what the icon leaves free: (100 - 16) / 2 = 42 across and (30 - 16) / 2 = 7 down.
    EXPECT_EQ(alone.icon.left, 42);
    EXPECT_EQ(alone.icon.top, 7);
    EXPECT_EQ(alone.captionShift, 0);
    // With a caption it stands left of the centred caption, never left of 2.
    const IconButtonLayout beside = LayoutIconButton({0, 0, 100, 30}, 16, 16, 40, false, false);
    // A centred caption of 40 would start at 30, but the icon covers 17 to 33, so the caption has
    // to shift to stay clear of it.
    EXPECT_EQ(beside.icon.left, 17);
    EXPECT_EQ(beside.captionShift, 19);
    // A caption of 100 fills the whole width, so the lower limit decides the place.
    EXPECT_EQ(LayoutIconButton({0, 0, 100, 30}, 16, 16, 100, false, false).icon.left, 2);
    // Pressing moves a normal button's content by one pixel; a check button's stays.
    const IconButtonLayout pressed = LayoutIconButton({0, 0, 100, 30}, 16, 16, 0, true, false);
    EXPECT_EQ(pressed.icon.left, 43);
    EXPECT_EQ(pressed.pressedOffset, 1);
    EXPECT_EQ(LayoutIconButton({0, 0, 100, 30}, 16, 16, 0, true, true).pressedOffset, 0);

    // The arguments are pressed, then hovering. Pressed wins when both hold: picture 1, not 2.
    EXPECT_EQ(HoverButtonImage(false, false), 0);
    EXPECT_EQ(HoverButtonImage(true, true), 1);
    EXPECT_EQ(HoverButtonImage(false, true), 2);
    // Here the first argument is the check, and checked with hovering has a picture of its own, 3,
    // instead of one state hiding the other.
    EXPECT_EQ(HoverToggleButtonImage(true, true), 3);
    EXPECT_EQ(HoverToggleButtonImage(true, false), 1);
    EXPECT_EQ(HoverToggleButtonImage(false, true), 2);
}

TEST(IconButton, ClicksChecksHoverAndFocus)
{
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* first = new CIconButton(&dialog);
    auto* second = new CIconButton(&dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    first->setText("Run");
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    EXPECT_EQ(first->SetIcon(QIcon(picture), QSize(16, 16)), 0);
    // The result is a status, not a success flag: a null icon gives 1, a usable one 0.
    EXPECT_EQ(second->SetIcon(QIcon(), QSize(16, 16)), 1);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    QSignalSpy clicks(first, &QPushButton::clicked);
    // A fast second click arrives as a double click and still counts.
    const QPoint at = first->rect().center();
    QTest::mouseClick(first, Qt::LeftButton, {}, at);
    // Qt sends press, release, double click, release for two fast clicks. The last release emits
    // clicked only if the double click has put the button down, otherwise the count would stay at
    // 1.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, first->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(first, &doubleClick);
    QTest::mouseRelease(first, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks.count(), 2);

    EXPECT_TRUE(first->IsFlat());
    Enter(first);
    EXPECT_TRUE(first->IsHovering());
    Leave(first);
    EXPECT_FALSE(first->IsHovering());
    first->SetFlat(false);
    Enter(first);
    EXPECT_FALSE(first->IsHovering());  // only flat buttons hover

    second->setCheckable(true);
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_TRUE(second->GetCheck());
    EXPECT_EQ(second->CurrentLayout().pressedOffset, 0);
    second->SetCheck(false);
    EXPECT_FALSE(second->GetCheck());

    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    first->setEnabled(false);  // the focus goes on to the next stop
    EXPECT_TRUE(second->hasFocus());
}

TEST(GradientButton, ToggleFlipsOnlyWhenReleasedOverIt)
{
    CGradientButton button;
    button.resize(120, 30);
    QPixmap picture(16, 16);
    picture.fill(QColor(255, 0, 255));
    button.SetBitmap(picture);
    button.SetTextStyle(CGradientButton::TextStyle::Ellipsis);
    button.setText("A caption far too long for the little button it sits on");
    button.SetType(CGradientButton::Type::Toggle);
    button.show();
    // U+2026 is the single ellipsis character, so a caption cut with three full stops would fail
    // here.
    EXPECT_TRUE(button.ShownCaption().endsWith(QChar(0x2026)));

    QSignalSpy clicks(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.IsChecked());
    EXPECT_EQ(clicks.count(), 1);
    QTest::mousePress(&button, Qt::LeftButton);
    // The point (300, 100) lies outside the 120 by 30 button, so this press is abandoned and the
    // check from the earlier click stays.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(300, 100));
    EXPECT_TRUE(button.IsChecked());
    button.SetType(CGradientButton::Type::Plain);
    EXPECT_FALSE(button.IsChecked());
    button.SetCheck(true);  // plain buttons have no check
    EXPECT_FALSE(button.IsChecked());
    button.SetTextStyle(CGradientButton::TextStyle::None);
    EXPECT_TRUE(button.ShownCaption().isEmpty());
}

TEST(HoverButtons, StripSizesAndPictures)
{
    // Each class divides the strip by its own number of pictures and takes the size of one: 96 / 3
    // = 32 wide, 96 / 4 = 24 wide.
    QPixmap strip(96, 32);
    strip.fill(Qt::gray);
    CHoverButton three;
    three.LoadBitmaps(strip);
    EXPECT_EQ(three.size(), QSize(32, 32));
    CHoverButton2 four;
    four.LoadBitmaps(strip);
    EXPECT_EQ(four.size(), QSize(24, 32));
    three.show();
    four.show();

    EXPECT_EQ(three.CurrentImage(), 0);
    Enter(&three);
    EXPECT_EQ(three.CurrentImage(), 2);
    QTest::mousePress(&three, Qt::LeftButton);
    EXPECT_EQ(three.CurrentImage(), 1);
    QTest::mouseRelease(&three, Qt::LeftButton);
    // After the release the button still counts as hovered, so picture 0 returns only with the
    // leave event.
    Leave(&three);
    EXPECT_EQ(three.CurrentImage(), 0);

    four.SetChecked(true);
    Enter(&four);
    EXPECT_EQ(four.CurrentImage(), 3);
    four.SetToolTipText("Rotate");
    EXPECT_EQ(four.toolTip(), "Rotate");
}

TEST(IconButton, TheDefaultFrameFollowsTheFocusInADialog)
{
    // A push button becomes the default on receiving the focus only inside a QDialog; under a
    // plain QWidget it is not auto-default.
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* ok = new CIconButton(&dialog);
    auto* other = new CIconButton(&dialog);
    ok->setText("OK");
    other->setText("Other");
    layout->addWidget(ok);
    layout->addWidget(other);
    ok->setDefault(true);
    other->SetFlat(false);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Tab);
    ASSERT_TRUE(other->hasFocus());
    EXPECT_TRUE(other->isDefault());
    EXPECT_FALSE(ok->isDefault());
    // The dialog has just two focus stops, so Tab wraps round to the first and the default goes
    // back with it.
    QTest::keyClick(other, Qt::Key_Tab);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(other->isDefault());
}
