// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/styles/CTextStyle.h"

#include "ui/styles/TextStyleCombos.h"

#include "ui/styles/StylePreviewImage.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

#include <algorithm>

namespace {
constexpr int kPictureSide = 16;
constexpr const char* kStyleSample = "AaBb";

// A capital T inside a box of side pixels whose top left corner is at (x, y).
void FillT(QPainter& p, double x, double y, double side, const QColor& colour)
{
    // The bar and the stem are both a fifth of the side thick. With side 10 that is 2, and the
    // stem starts at x + 4, which centres it.
    const double bar = side * 0.2;
    p.fillRect(QRectF(x, y, side, bar), colour);
    p.fillRect(QRectF(x + (side - bar) / 2.0, y, bar, side), colour);
}
}  // namespace

void FillTextStyleCombo(QComboBox* combo, const CTextStyleTable& table, QSize previewSize)
{
    // The blocker holds the combo's signals until the function returns, so clearing and refilling
    // do not reach slots as a change of style.
    const QSignalBlocker block(combo);
    combo->setIconSize(previewSize);
    combo->clear();
    // Null and unnamed entries are skipped, so rows and table positions can differ: if entry 1 has
    // no name, entry 2 sits in row 1. Read the item's value, not its row.
    for (int i = 0; i < table.GetSize(); ++i)
        if (const CTextStyle* t = table.GetAt(i); t && !t->name.empty())
            combo->addItem(
                QPixmap::fromImage(DrawTextStylePreview(*t, kStyleSample, previewSize.width(), previewSize.height())),
                QStringLiteral("  ") + QString::fromStdString(t->name), i);
}

QImage DrawOutlineFontPicture(int side)
{
    side = std::max(side, 4);
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // For side 16 each T is 9.92 wide. The grey one starts at (0, 0.8) and the black one at (6.08,
    // 5.28), so the black is painted second over the shared corner.
    const double t = side * 0.62;
    FillT(p, 0.0, side * 0.05, t, QColor(128, 128, 128));
    FillT(p, side - t, side - t - side * 0.05, t, Qt::black);
    return image;
}

void FillFontNameCombo(QComboBox* combo)
{
    const QIcon outline(QPixmap::fromImage(DrawOutlineFontPicture(kPictureSide)));
    combo->setIconSize(QSize(kPictureSide, kPictureSide));
    combo->clear();
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isSmoothlyScalable(family))
            combo->addItem(outline, family);
        else
            combo->addItem(family);
    }
}

void SelectFontName(QComboBox* combo, const std::string& face)
{
    const QString name = QString::fromStdString(face);
    int index = combo->findText(name, Qt::MatchFixedString);
    // The extra item is appended, so its row is count - 1. An empty face adds nothing.
    if (index < 0 && !name.isEmpty()) {
        combo->addItem(name);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}
