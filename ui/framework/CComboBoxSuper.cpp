/*
 * Draws combo box items itself, with the same routine for the closed box and the drop-down list.
 * Colour, image index and value are stored as item data under private roles, gathered by
 * GetItemRecord, turned into rectangles by LayoutOf and painted by DrawItem. The drop-down gets
 * there through a delegate, the closed box through paintEvent. The layer variant reads an item's
 * value as a layer index and turns clicks on the closed box into changes of that layer.
 */
#include "ui/framework/CComboBoxSuper.h"

#include "core/model/styles/CLayerTable.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

// Offsets from Qt::UserRole keep these clear of Qt's own roles, which hold the text among others.
constexpr int kColourRole = Qt::UserRole + 11;
constexpr int kImageRole = Qt::UserRole + 12;
constexpr int kValueRole = Qt::UserRole + 13;
const QColor kSeparatorColour(192, 192, 192);

// ComboRect's right and bottom lie just outside the area, while QRect's corners lie inside it:
// left 0 and right 20 become a QRect from 0 to 19, 20 pixels wide.
QRect ToQRect(const ComboRect& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Draws the drop-down's items as the box draws its own.
class CComboSuperDelegate final : public QStyledItemDelegate {
public:
    // The box is also the delegate's QObject parent, so the delegate goes with it and m_box stays
    // valid.
    explicit CComboSuperDelegate(CComboBoxSuper* box) : QStyledItemDelegate(box), m_box(box) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_box->DrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The width still follows the item's text; only the height is fixed.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), CComboBoxSuper::kItemHeight);
    }

private:
    CComboBoxSuper* m_box;
};

}  // namespace

CComboBoxSuper::CComboBoxSuper(QWidget* parent)
    : QComboBox(parent), m_columnWidths(kDefaultColumns, kDefaultColumnWidth)
{
    setItemDelegate(new CComboSuperDelegate(this));
}

std::optional<ComboItemRecord> CComboBoxSuper::GetItemRecord(int index) const
{
    if (index < 0 || index >= count())
        return std::nullopt;
    ComboItemRecord r;
    const QVariant colour = itemData(index, kColourRole);
    // A colour never set reads as an invalid QVariant. That is how an item set to black differs
    // from one without a colour, which takes the ink's text colour.
    if (colour.isValid()) {
        r.colour = colour.value<QColor>();
        r.ownColour = true;
    }
    const QVariant image = itemData(index, kImageRole);
    // An invalid QVariant would convert to 0, which is a real image index, so "no image" needs its
    // own -1.
    r.image = image.isValid() ? image.toInt() : -1;
    r.value = itemData(index, kValueRole).toInt();
    return r;
}

void CComboBoxSuper::SetItemImage(int index, int image)
{
    if (index < 0 || index >= count())
        return;
    setItemData(index, image, kImageRole);
    update();
}

void CComboBoxSuper::SetItemColor(int index, const QColor& colour)
{
    if (index < 0 || index >= count())
        return;
    setItemData(index, colour, kColourRole);
    update();
}

void CComboBoxSuper::SetItemValue(int index, int32_t value)
{
    if (index >= 0 && index < count())
        setItemData(index, value, kValueRole);
}

int32_t CComboBoxSuper::GetItemValue(int index) const
{
    const auto r = GetItemRecord(index);
    // An item whose value was never set also gives 0, so 0 alone does not tell whether the index
    // was valid.
    return r ? r->value : 0;
}

void CComboBoxSuper::SetColumnCount(int count)
{
    // Columns that remain keep their widths and only added ones get the default; a negative count
    // is taken as 0.
    m_columnWidths.resize(static_cast<std::size_t>(std::max(count, 0)), kDefaultColumnWidth);
    update();
}

void CComboBoxSuper::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < static_cast<int>(m_columnWidths.size()))
        m_columnWidths[static_cast<std::size_t>(column)] = width;
    update();
}

ComboItemLayout CComboBoxSuper::LayoutOf(int index, const QRect& rect) const
{
    const auto record = GetItemRecord(index);
    int iconWidth = 0;
    int iconHeight = 0;
    int indent = 0;
    // The image index was stored unchecked, so it is tested against the images here. DrawItem uses
    // the same index without a test of its own and relies on zero sizes giving no icon.
    if (!m_images.empty() && record && record->image >= 0 && record->image < static_cast<int>(m_images.size())) {
        iconWidth = m_images[static_cast<std::size_t>(record->image)].width();
        iconHeight = m_images[static_cast<std::size_t>(record->image)].height();
        // Taken from the first image, not this item's, so that items with icons of different
        // widths share one indent.
        indent = m_images.front().width();
    }
    // Adds 1 because QRect's right and bottom are inclusive: a rectangle at 0 of width 100 has
    // right 99 and is passed on as 100.
    return LayoutComboItem({rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, iconWidth, iconHeight,
                           indent, m_columnWidths);
}

void CComboBoxSuper::DrawItem(QPainter& painter, int index, const QRect& rect, bool selected) const
{
    DrawItem(painter, index, rect, selected, {palette().base().color(), QColor(0, 0, 0)});
}

void CComboBoxSuper::DrawItem(QPainter& painter, int index, const QRect& rect, bool selected,
                              const ComboItemInk& ink) const
{
    if (count() == 0 || index < 0 || index >= count())
        return;
    painter.save();
    const QPalette& pal = palette();
    painter.fillRect(rect, selected ? pal.highlight().color() : ink.background);
    // The order of precedence is the item's own colour, then the highlight's text colour when
    // selected, then the ink's.
    QColor text = selected ? pal.highlightedText().color() : ink.text;
    const auto record = GetItemRecord(index);
    // An item of its own colour keeps it when selected.
    if (record && (!selected || record->ownColour))
        text = record->ownColour ? record->colour : ink.text;
    const ComboItemLayout layout = LayoutOf(index, rect);
    if (layout.icon)
        painter.drawPixmap(ToQRect(*layout.icon).topLeft(), m_images[static_cast<std::size_t>(record->image)]);
    painter.setPen(text);
    // The text goes into the first column only, and front() needs the layout to hold at least one.
    painter.drawText(ToQRect(layout.columns.front()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     itemText(index));
    painter.setPen(kSeparatorColour);
    for (int x : layout.separators)
        painter.drawLine(x, rect.top(), x, rect.bottom());
    painter.restore();
}

void CComboBoxSuper::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are emptied so that the style contributes only the frame and arrow; DrawItem
    // then fills the edit field.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Never drawn as selected in the closed box. With no current item the index is -1 and DrawItem
    // returns at once.
    DrawItem(painter, currentIndex(), field, false);
}

void CComboBoxLayer::SelectCurrentLayer()
{
    if (!m_view)
        return;
    // Compared with the items' values, not their positions, so the list may be in any order; the
    // first match wins.
    const int current = m_view->Layers().GetCurrentLayer();
    for (int i = 0; i < count(); ++i) {
        if (GetItemValue(i) == current) {
            setCurrentIndex(i);
            return;
        }
    }
}

void CComboBoxLayer::mousePressEvent(QMouseEvent* event)
{
    const auto cell = LayerStripCellAt(event->position().toPoint().x());
    const int item = currentIndex();
    // Any click that is not a left click on a state cell of a selected item goes to the base
    // class, which opens the list as usual.
    if (!m_view || !cell || item < 0 || event->button() != Qt::LeftButton) {
        QComboBox::mousePressEvent(event);
        return;
    }
    // The base class is not called from here on, so switching a state does not open the list.
    event->accept();
    const int index = GetItemValue(item);
    // The pointer is used without a test, so each item's value must be the index of an existing
    // layer.
    CLayer* layer = m_view->Layers().GetLayer(index);
    // Any non-zero state counts as set and becomes 0; 0 becomes 1.
    const auto flip = [](int32_t v) { return v ? 0 : 1; };
    switch (*cell) {
    case LayerStripCell::On: layer->SetOn(flip(layer->on)); break;
    case LayerStripCell::Add: layer->SetAdd(flip(layer->add)); break;
    case LayerStripCell::Lock: layer->SetLock(flip(layer->lock)); break;
    case LayerStripCell::Select: layer->SetSelect(flip(layer->select)); break;
    case LayerStripCell::Snap: layer->SetSnap(flip(layer->snap)); break;
    case LayerStripCell::Print: layer->SetPrint(flip(layer->print)); break;
    case LayerStripCell::Colour: m_view->EditLayerColour(index); break;
    // Moving the current mark affects two strips, the old layer's and the new one's, so the whole
    // list is filled again. The return skips the single-strip redraw and LayerStatesChanged.
    case LayerStripCell::Current:
        m_view->Layers().SetCurrentLayer(index);
        m_view->FillLayerCombo();
        return;
    }
    // The item's image is its own strip, without the current mark until the next fill.
    if (item < static_cast<int>(Images().size()))
        Images()[static_cast<std::size_t>(item)] = m_view->DrawStateStrip(index);
    update();
    m_view->LayerStatesChanged();
}
