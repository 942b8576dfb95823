/*
 * Paints the list pictures with QPainter and works out the image number under which a list finds
 * each one. BuildListImages appends marks, states and swatches in the same order that MarkImage,
 * StateImage and SwatchImage count in, so a change on one side must be made on the other. The six
 * pictogram helpers set pen and brush themselves, draw at the left end of the pixmap and turn
 * mostly grey when their flag is false.
 */
#include "ui/framework/LayerListPictures.h"

#include "core/settings/CColorPalette.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

namespace {

// Must match the number of LayerStatePicture values: FirstSwatch() counts on twelve state
// pictures, two for each.
constexpr int kStateCount = 6;
constexpr int kLastPaletteIndex = 255;

const QColor kOutline(40, 40, 40);
const QColor kMuted(150, 150, 150);
const QColor kMutedFill(205, 205, 205);

QPixmap Blank()
{
    QPixmap picture(kListPictureWidth, kListPictureHeight);
    // A new pixmap holds undefined pixels, so it is cleared before anything is painted.
    picture.fill(Qt::transparent);
    return picture;
}

void Bulb(QPainter& p, bool on)
{
    // Glass, then the screw base; a lit bulb glows yellow.
    p.setPen(QPen(on ? kOutline : kMuted, 1));
    p.setBrush(on ? QColor(255, 220, 0) : kMutedFill);
    p.drawEllipse(QRectF(3.5, 1.5, 9, 9));
    p.setBrush(on ? QColor(120, 120, 120) : kMutedFill);
    // Half coordinates centre a one-pixel pen on a pixel, which keeps straight edges sharp under
    // antialiasing.
    p.drawRect(QRectF(5.5, 10.5, 5, 4));
}

void Pencil(QPainter& p, bool on)
{
    p.setPen(QPen(on ? kOutline : kMuted, 1));
    p.setBrush(on ? QColor(240, 170, 30) : kMutedFill);
    const QPolygonF body({{11.5, 1.5}, {14.5, 4.5}, {5.5, 13.5}, {2.5, 10.5}});
    p.drawPolygon(body);
    p.setBrush(on ? QColor(60, 60, 60) : kMuted);
    p.drawPolygon(QPolygonF({{2.5, 10.5}, {5.5, 13.5}, {1.5, 14.5}}));
}

void Padlock(QPainter& p, bool locked)
{
    // The shackle closes into the body when locked, stands open to the right when not.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(locked ? kOutline : kMuted, 2));
    // Arc angles count in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse.
    // The open shackle is the same arc moved 4 to the right and 1 up.
    if (locked)
        p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
    else
        p.drawArc(QRectF(8.5, 0.5, 7, 9), 0, 180 * 16);
    p.setPen(QPen(locked ? kOutline : kMuted, 1));
    p.setBrush(locked ? QColor(220, 170, 40) : kMutedFill);
    p.drawRect(QRectF(2.5, 7.5, 11, 7));
}

void DashedFrame(QPainter& p, bool on)
{
    QPen pen(on ? QColor(0, 0, 200) : kMuted, 1, Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 2.5, 12, 11));
    if (on) {
        // Without a pen the handles are plain 3 x 3 squares, centred on two opposite corners of
        // the frame: 0 + 1.5 and 1 + 1.5 give its corner (1.5, 2.5).
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 200));
        p.drawRect(QRectF(0, 1, 3, 3));
        p.drawRect(QRectF(12, 12, 3, 3));
    }
}

void Dot(QPainter& p, bool on)
{
    p.setPen(QPen(on ? kOutline : kMuted, 1));
    p.drawLine(QPointF(8, 1), QPointF(8, 15));
    p.drawLine(QPointF(1, 8), QPointF(15, 8));
    p.setBrush(on ? QColor(220, 0, 0) : kMutedFill);
    p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
}

void Printer(QPainter& p, bool on)
{
    p.setPen(QPen(on ? kOutline : kMuted, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(on ? QColor(110, 110, 130) : kMutedFill);
    p.drawRect(QRectF(1.5, 6.5, 13, 6));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    if (!on) {
        // Not printed: a red cross over it.
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(QPointF(2, 2), QPointF(14, 14));
        p.drawLine(QPointF(14, 2), QPointF(2, 14));
    }
}

void Label(QPainter& p, const QString& text, const QColor& ground)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(ground);
    // Plate and text box share the centre x = 20: the plate runs from 0.5 to 39.5, the text from 0
    // to 40.
    p.drawRoundedRect(QRectF(0.5, 1.5, kListPictureWidth - 9, 13), 2, 2);
    QFont font = p.font();
    // Sized in pixels, not points, because the height of the picture is fixed whatever the screen
    // resolution.
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 1, kListPictureWidth - 8, 14), Qt::AlignCenter, text);
}

}  // namespace

QPixmap DrawLayerStatePicture(LayerStatePicture state, bool on)
{
    QPixmap picture = Blank();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    switch (state) {
    case LayerStatePicture::On: Bulb(p, on); break;
    case LayerStatePicture::Add: Pencil(p, on); break;
    case LayerStatePicture::Lock: Padlock(p, on); break;
    case LayerStatePicture::Select: DashedFrame(p, on); break;
    case LayerStatePicture::Snap: Dot(p, on); break;
    case LayerStatePicture::Print: Printer(p, on); break;
    }
    return picture;
}

QPixmap DrawListRowMark(ListRowMark mark)
{
    QPixmap picture = Blank();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    switch (mark) {
    case ListRowMark::Blank: break;
    case ListRowMark::Filter:
        p.setPen(QPen(kOutline, 1));
        p.setBrush(QColor(0, 140, 170));
        p.drawPolygon(QPolygonF({{1.5, 2.5}, {14.5, 2.5}, {9.5, 8.5}, {9.5, 14.5}, {6.5, 12.5}, {6.5, 8.5}}));
        break;
    case ListRowMark::Current:
        p.setPen(QPen(QColor(0, 90, 0), 1));
        p.setBrush(QColor(0, 170, 0));
        p.drawPolygon(QPolygonF({{2.5, 2.5}, {13.5, 8}, {2.5, 13.5}}));
        break;
    case ListRowMark::XRef: Label(p, QStringLiteral("XRef"), QColor(0, 90, 180)); break;
    case ListRowMark::MFile: Label(p, QStringLiteral("MFile"), QColor(150, 60, 0)); break;
    }
    return picture;
}

QPixmap DrawColourSwatch(uint32_t rgb)
{
    QPixmap picture = Blank();
    QPainter p(&picture);
    p.setPen(QPen(kOutline, 1));
    // An rgb of 0x00FF8000 is read as red 0, green 128, blue 255.
    p.setBrush(QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
    p.drawRect(1, 2, kListPictureWidth - 4, kListPictureHeight - 5);
    return picture;
}

int LayerListImageLayout::MarkImage(ListRowMark mark) const
{
    const auto at = std::find(marks.begin(), marks.end(), mark);
    return at == marks.end() ? -1 : static_cast<int>(at - marks.begin());
}

int LayerListImageLayout::StateImage(LayerStatePicture state, int32_t value) const
{
    if (value < 0)
        return -1;
    // In the layer list, with four marks, Lock is state 2, so its pictures are 4 + 4 = 8 for off
    // and 9 for on.
    return FirstState() + 2 * static_cast<int>(state) + (value ? 1 : 0);
}

int LayerListImageLayout::SwatchImage(int colour) const
{
    if (!swatches || colour < 1 || colour > kLastPaletteIndex)
        return -1;
    // Colour 1 takes the first swatch: with four marks that is image 16, and colour 255 is image
    // 270.
    return FirstSwatch() + colour - 1;
}

LayerListImageLayout FilterListImageLayout(bool palette)
{
    return {{ListRowMark::Filter}, palette};
}

LayerListImageLayout LayerListImageLayoutOf(bool palette)
{
    return {{ListRowMark::Blank, ListRowMark::Current, ListRowMark::XRef, ListRowMark::MFile}, palette};
}

namespace {

// A chosen row shows its pictures as they are: a swatch tinted by the selection
// would show another colour.
QIcon Untinted(const QPixmap& picture)
{
    QIcon icon(picture);
    icon.addPixmap(picture, QIcon::Selected);
    return icon;
}

}  // namespace

// The result holds the marks and 12 states, and 255 more with swatches: 271 for the layer list. A
// layout with swatches needs a palette here, because SwatchImage counts on them without knowing
// whether they were built.
std::vector<QIcon> BuildListImages(const LayerListImageLayout& layout, const CColorPalette* palette)
{
    std::vector<QIcon> images;
    for (const ListRowMark mark : layout.marks)
        images.push_back(Untinted(DrawListRowMark(mark)));
    for (int s = 0; s < kStateCount; ++s) {
        // Off comes first, so that StateImage reaches the on picture by adding 1.
        for (const bool on : {false, true})
            images.push_back(Untinted(DrawLayerStatePicture(static_cast<LayerStatePicture>(s), on)));
    }
    if (layout.swatches && palette) {
        for (int i = 1; i <= kLastPaletteIndex; ++i)
            images.push_back(Untinted(DrawColourSwatch(palette->GetPaletteColor(i))));
    }
    return images;
}
