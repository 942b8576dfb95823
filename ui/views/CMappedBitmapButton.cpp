/*
 * Draws a push button from a strip of state pictures. Loading reads the file, recolours the whole
 * strip to the palette and cuts it into images, and painting picks one by the button's present
 * state. The image list is either empty or holds all four, which the size and paint methods rely
 * on. The file name is kept so that a palette change can repeat the whole path.
 */
#include "ui/views/CMappedBitmapButton.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>

namespace {

// The standard colours of button bitmaps and the palette roles they stand for.
struct ColourMap {
    QRgb standard;
    QPalette::ColorRole role;
};
constexpr ColourMap kColourMap[] = {
    {qRgb(0, 0, 0), QPalette::ButtonText},
    {qRgb(128, 128, 128), QPalette::Dark},
    {qRgb(192, 192, 192), QPalette::Button},
    {qRgb(255, 255, 255), QPalette::Light},
};

}  // namespace

int MappedButtonImage(bool pressed, bool focused, bool disabled)
{
    if (pressed)
        return 1;
    if (focused)
        return 2;
    return disabled ? 3 : 0;
}

QImage MapButtonColours(const QImage& source, const QPalette& palette)
{
    // The fixed 32-bit format makes each pixel one QRgb, which the cast of the scan lines below
    // depends on.
    QImage mapped = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < mapped.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(mapped.scanLine(y));
        for (int x = 0; x < mapped.width(); ++x) {
            // Pixels are compared without their alpha, which is put back after the change:
            // 0x80C0C0C0 matches the light grey entry and keeps its 0x80.
            const QRgb opaque = row[x] | 0xFF000000u;
            for (const ColourMap& entry : kColourMap) {
                if (opaque == entry.standard) {
                    const QRgb colour = palette.color(QPalette::Active, entry.role).rgb();
                    row[x] = (row[x] & 0xFF000000u) | (colour & 0x00FFFFFFu);
                    break;
                }
            }
        }
    }
    return mapped;
}

std::vector<QImage> SplitButtonImages(const QImage& bitmap)
{
    std::vector<QImage> images;
    // Integer division drops leftover columns at the right: a strip 67 pixels wide gives four
    // images of 16, and one 3 pixels wide gives width 0 and so no images.
    const int width = bitmap.width() / CMappedBitmapButton::kImageCount;
    if (width <= 0 || bitmap.height() <= 0)
        return images;
    for (int i = 0; i < CMappedBitmapButton::kImageCount; ++i)
        images.push_back(bitmap.copy(i * width, 0, width, bitmap.height()));
    return images;
}

CMappedBitmapButton::CMappedBitmapButton(QWidget* parent) : QPushButton(parent) {}

bool CMappedBitmapButton::LoadBitmap(const QString& file)
{
    // The old images go first, so a failed load leaves none behind, and a later palette change
    // then does not try the file again.
    m_images.clear();
    m_file = file;
    QImage bitmap;
    if (file.isEmpty() || !bitmap.load(file))
        return false;
    m_images = SplitButtonImages(MapButtonColours(bitmap, palette()));
    update();
    return !m_images.empty();
}

void CMappedBitmapButton::SizeToContent()
{
    if (!m_images.empty())
        resize(m_images.front().size());
}

int CMappedBitmapButton::CurrentImage() const
{
    return MappedButtonImage(isDown(), hasFocus(), !isEnabled());
}

QSize CMappedBitmapButton::sizeHint() const
{
    return m_images.empty() ? QPushButton::sizeHint() : m_images.front().size();
}

void CMappedBitmapButton::paintEvent(QPaintEvent*)
{
    const int image = CurrentImage();
    if (image >= ImageCount())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_images[static_cast<std::size_t>(image)]);
}

// The stored images no longer contain the standard colours once mapped, so they cannot serve as
// the source for a new palette.
void CMappedBitmapButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // New system colours: the bitmap is mapped again from its file.
    if (event->type() == QEvent::PaletteChange && ImageCount() == kImageCount)
        LoadBitmap(m_file);
    // Other changes, such as enabling or disabling, can select a different image and need a
    // repaint too.
    update();
}
