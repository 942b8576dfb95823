// The documents' common base (numbers, print area, tiling settings) and the
// button drawn from a bitmap of four images in the palette's colours.

#include "ui/views/CDocCad.h"
#include "ui/views/CMappedBitmapButton.h"
#include "ui/views/CMyDocument.h"
#include "tests/support/OneToOneGrab.h"
#include "tests/support/TestSupport.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DocumentBase, EveryDocumentTakesTheNextNumberOfTheRun)
{
    // Other tests in the same process may have created documents already, so the numbers are
    // checked relative to the count at the start.
    const int before = CMyDocument::CreatedCount();
    auto first = std::make_unique<CMyDocument>();
    EXPECT_EQ(first->DocumentNumber(), before + 1);
    {
        // A CAD document is one of them.
        CDocCad cad;
        EXPECT_EQ(cad.DocumentNumber(), before + 2);
    }
    first.reset();
    // Closed documents do not give their numbers back.
    CMyDocument third;
    EXPECT_EQ(third.DocumentNumber(), before + 3);
    // The count is of documents ever created: three here, although only the last is still alive.
    EXPECT_EQ(CMyDocument::CreatedCount(), before + 3);
    EXPECT_EQ(third.flag, 0);
    EXPECT_TRUE(third.printArea.IsNull() || third.printArea.IsEmpty());
    EXPECT_EQ(third.printArea.Width(), 0.0);
    EXPECT_EQ(third.tiling.overlapX, 0.0);
    EXPECT_EQ(third.tiling.overlapY, 0.0);
    EXPECT_FALSE(third.tiling.continuousSheet);
}

TEST(MappedBitmapButton, ImageOfEachState)
{
    // Pressed wins over focused, and focused over disabled. All three together give image 1,
    // focused and disabled give 2, and disabled alone gives 3.
    const struct {
        bool pressed, focused, disabled;
        int image;
    } cases[] = {
        {false, false, false, 0}, {true, false, false, 1}, {true, true, true, 1},
        {false, true, false, 2},  {false, true, true, 2},  {false, false, true, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MappedButtonImage(c.pressed, c.focused, c.disabled), c.image) << c.pressed << c.focused << c.disabled;
}

constexpr int kImageWidth = 10;
constexpr int kImageHeight = 8;
const QColor kRed(200, 0, 0);

// Four images in the four standard colours, each with a red pixel that no mapping touches.
QString WriteButtonBitmap()
{
    // The images lie side by side in a strip of 40 by 8 pixels, with image i starting at x = 10 *
    // i. Each is filled with a different standard colour, so the colour shown tells which image
    // was drawn.
    QImage bitmap(4 * kImageWidth, kImageHeight, QImage::Format_RGB32);
    const QColor standard[] = {QColor(192, 192, 192), QColor(0, 0, 0), QColor(255, 255, 255), QColor(128, 128, 128)};
    QPainter painter(&bitmap);
    for (int i = 0; i < 4; ++i)
        painter.fillRect(i * kImageWidth, 0, kImageWidth, kImageHeight, standard[i]);
    // The painter must be finished before the pixels are set directly and the image is saved.
    painter.end();
    for (int i = 0; i < 4; ++i)
        bitmap.setPixelColor(i * kImageWidth + 1, 1, kRed);
    const QString file = QString::fromStdString((TestHome() / "button.png").string());
    // ASSERT can't be used in a function that returns a value, so a failed save is only recorded
    // here.
    EXPECT_TRUE(bitmap.save(file));
    return file;
}

// The shift changes only the red part, for example Button from 10 to 110 with a shift of 100. The
// four roles stay different from each other and from the red marker pixel.
QPalette ButtonPalette(int shift)
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(10 + shift, 20, 30));
    palette.setColor(QPalette::ButtonText, QColor(40 + shift, 50, 60));
    palette.setColor(QPalette::Light, QColor(70 + shift, 80, 90));
    palette.setColor(QPalette::Dark, QColor(100 + shift, 110, 120));
    return palette;
}

// The default point lies inside the filled area, away from the marker pixel at (1, 1).
QColor Shown(QWidget& button, QPoint at = QPoint(5, 5))
{
    return GrabAtOneToOne(button).pixelColor(at);
}

TEST(MappedBitmapButton, DrawsTheImageOfItsStateInThePalettesColours)
{
    const QString file = WriteButtonBitmap();
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    // A second widget that can hold the focus, so the button can be shown without it and start
    // with image 0.
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    auto* button = new CMappedBitmapButton(&window);
    button->setPalette(ButtonPalette(0));
    layout->addWidget(other);
    layout->addWidget(button);
    ASSERT_TRUE(button->LoadBitmap(file));
    // The button takes the size of one image, so a point in the widget is the same point in the
    // image.
    button->SizeToContent();
    EXPECT_EQ(button->ImageCount(), 4);
    EXPECT_EQ(button->size(), QSize(kImageWidth, kImageHeight));
    window.show();
    window.activateWindow();
    // Keyboard focus needs an active window. Without this wait the hasFocus check below could
    // fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    const QPalette palette = ButtonPalette(0);
    EXPECT_EQ(Shown(*button), palette.color(QPalette::Button));
    // Colours other than the standard ones stay as drawn.
    EXPECT_EQ(Shown(*button, QPoint(1, 1)), kRed);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Shown(*button), palette.color(QPalette::ButtonText));
    // The release must come before the focus step, since the pressed image would hide the focused
    // one.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));

    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(Shown(*button), palette.color(QPalette::Light));

    // Qt takes the focus from a widget that is disabled. That is why image 3 appears here and not
    // image 2, which a focused and disabled button would show.
    button->setEnabled(false);
    EXPECT_EQ(Shown(*button), palette.color(QPalette::Dark));

    // New system colours: the same images in the new colours.
    button->setEnabled(true);
    other->setFocus();
    // Pixels already mapped no longer have the standard colours, so the new palette has to be
    // applied to the bitmap as it was loaded.
    button->setPalette(ButtonPalette(100));
    EXPECT_EQ(Shown(*button), ButtonPalette(100).color(QPalette::Button));
    EXPECT_EQ(Shown(*button, QPoint(1, 1)), kRed);
}

TEST(MappedBitmapButton, ABitmapThatDoesNotLoadLeavesNoImages)
{
    CMappedBitmapButton button;
    EXPECT_FALSE(button.LoadBitmap(QString::fromStdString((TestHome() / "missing.png").string())));
    EXPECT_EQ(button.ImageCount(), 0);
    // Too narrow for four images.
    QImage narrow(3, 8, QImage::Format_RGB32);
    narrow.fill(Qt::black);
    const QString file = QString::fromStdString((TestHome() / "narrow.png").string());
    ASSERT_TRUE(narrow.save(file));
    EXPECT_FALSE(button.LoadBitmap(file));
    EXPECT_EQ(button.ImageCount(), 0);
    // It still paints, showing nothing of its own.
    button.resize(10, 8);
    EXPECT_FALSE(button.grab().isNull());
}

}  // namespace
