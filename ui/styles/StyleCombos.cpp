/*
 * Fills colour and line weight boxes with a small picture beside each text where one applies, and
 * draws those pictures. Each item carries its code as data. Refilling first notes the text of a
 * selected "by" entry, clears the box, adds the items and then looks for that text again. Numeric
 * choices are not noted, so a caller that wants one back selects it after filling, for colours
 * through SelectComboColor.
 */
#include "ui/styles/StyleCombos.h"

#include <QComboBox>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSwatchSize = 20;
constexpr int kSwatchMargin = 3;
// Screen pixels per hundredth of a millimetre of line weight (96 dpi).
constexpr double kPixelsPerCode = 96.0 / 2540.0;

// The text of the selected item when it is one of the "by" codes, else empty.
QString NotedText(const QComboBox* combo)
{
    if (combo->currentIndex() < 0)
        return {};
    const int code = combo->currentData().toInt();
    return (code == -1 || code == -2 || code == -3) ? combo->currentText() : QString();
}

void SelectNoted(QComboBox* combo, const QString& noted, bool firstWhenNone)
{
    // Matches by prefix, so an entry is found again even if its text has grown at the end. An
    // empty note is a prefix of the first item and selects it; firstWhenNone therefore matters
    // when a noted text has disappeared.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(noted)) {
            combo->setCurrentIndex(i);
            return;
        }
    if (firstWhenNone && combo->count() > 0)
        combo->setCurrentIndex(0);
}

void FillColorItems(QComboBox* combo, const CColorPalette& palette, const std::vector<ColorComboItem>& items)
{
    // Must be read before clear(), which removes the selected item along with the rest.
    const QString noted = NotedText(combo);
    combo->clear();
    combo->setIconSize(QSize(kSwatchSize, kSwatchSize));
    for (const ColorComboItem& item : items) {
        const QString text = QString::fromStdString(item.text);
        // A negative swatch means there is no colour to draw, so the item is text alone.
        if (item.swatch >= 0)
            combo->addItem(QIcon(DrawColorSwatch(palette, item.swatch, kSwatchSize, kSwatchSize, kSwatchMargin)), text,
                           item.code);
        else
            combo->addItem(text, item.code);
    }
    SelectNoted(combo, noted, false);
}

}  // namespace

QPixmap DrawColorSwatch(const CColorPalette& palette, int index, int width, int height, int margin)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    // QRect built from two points includes both corners: size 20 with margin 3 runs from 3 to 16,
    // a fill 14 pixels wide.
    const QRect r(QPoint(margin, margin), QPoint(width - margin - 1, height - margin - 1));
    // Index 7 does not ask the palette: it is drawn half white and half black, with the black
    // triangle at the lower left.
    if (index == 7) {
        p.fillRect(r, Qt::white);
        const QPoint tri[3] = {r.topLeft(), r.bottomLeft(), r.bottomRight()};
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(tri, 3);
    } else {
        const uint32_t c = palette.GetPaletteColor(index);
        p.fillRect(r, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
    // The branch for 7 leaves no pen and a black brush behind. Without resetting both, the outline
    // would be missing and the swatch painted black.
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    return pixmap;
}

QPixmap DrawLineweightSample(int code, int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    // Code 100, one millimetre, gives 3.78 and rounds to 4 pixels. Negative codes count as 0, and
    // the minimum of 1 keeps the thinnest weights visible.
    const int pixels = std::max(1, static_cast<int>(std::lround(std::max(code, 0) * kPixelsPerCode)));
    p.fillRect(QRect(0, height / 2 - pixels / 2, width, pixels), Qt::black);
    return pixmap;
}

void FillColorCombo(QComboBox* combo, const CColorPalette& palette, int layerColor, bool all)
{
    FillColorItems(combo, palette, palette.GetColorComboItems(layerColor, all));
}

void FillHatchColorCombo(QComboBox* combo, const CColorPalette& palette, bool all)
{
    FillColorItems(combo, palette, palette.GetHatchColorComboItems(all));
}

void FillColorComboFull(QComboBox* combo, const CColorPalette& palette)
{
    FillColorItems(combo, palette, palette.GetColorComboFullItems());
}

void SelectComboColor(QComboBox* combo, int code)
{
    // A code that is not in the box leaves the present selection alone.
    const int i = combo->findData(code);
    if (i >= 0)
        combo->setCurrentIndex(i);
}

void FillLineweightCombo(QComboBox* combo, const CLineweightTable& table, bool numericOnly, int sampleWidth,
                         int sampleHeight, int byLayerWeight, int byLinetypeWeight, int byColorWeight)
{
    const QString noted = NotedText(combo);
    combo->clear();
    combo->setIconSize(QSize(sampleWidth, sampleHeight));
    for (const LineweightComboItem& item : table.GetLineweightComboItems(numericOnly)) {
        // This weight affects the picture alone; the item's data stays the original code. The "by"
        // codes borrow the weight passed in for them, while by-block and default use 0 and so show
        // a line one pixel thick.
        int weight = item.code;
        switch (item.code) {
        case kLwByLayer: weight = byLayerWeight; break;
        case kLwByLinetype: weight = byLinetypeWeight; break;
        case kLwByColor: weight = byColorWeight; break;
        case kLwByBlock:
        case kLwDefault: weight = 0; break;
        default: break;
        }
        const QString text = QString::fromStdString(item.text);
        // The manager entry is not a weight, so it gets no sample.
        if (item.code == kLwManager)
            combo->addItem(text, item.code);
        else
            combo->addItem(QIcon(DrawLineweightSample(weight, sampleWidth, sampleHeight)), text, item.code);
    }
    // Unlike the colour boxes, this one falls back to the first item when the noted entry is gone,
    // for example because numericOnly changed the items.
    SelectNoted(combo, noted, true);
}
