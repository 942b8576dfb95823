/*
 * Paints push buttons by hand on top of QPushButton, which still handles pressing and clicks.
 * Setters and mouse events change a few state fields and call update(); the paint handlers then
 * rebuild the whole look from those fields. Several buttons keep a checked, flat or hover flag of
 * their own beside Qt's property of a similar name, so the Qt getter and the member here can
 * differ.
 */
#include "ui/framework/OwnButtons.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

ButtonBox BoxOf(const QRect& r)
{
    return {r.left(), r.top(), r.width(), r.height()};
}

// Space between picture and caption.
constexpr int kBitmapGap = 5;

}  // namespace

CIconButton::CIconButton(QWidget* parent) : QPushButton(parent)
{
    // Makes Qt repaint the button when the pointer enters or leaves.
    setAttribute(Qt::WA_Hover);
}

// Returns 0 when the icon is set and 1 when a null icon or empty size clears it. The lower-case
// setIcon is Qt's; m_iconSize is kept as well because layout and painting read it.
int CIconButton::SetIcon(const QIcon& icon, const QSize& size)
{
    if (icon.isNull() || size.isEmpty()) {
        setIcon(QIcon());
        m_iconSize = QSize();
        update();
        return 1;
    }
    setIcon(icon);
    m_iconSize = size;
    setIconSize(size);
    update();
    return 0;
}

void CIconButton::SetFlat(bool flat, bool repaint)
{
    // This is separate from Qt's own flat property, which stays as it was.
    m_flat = flat;
    if (repaint)
        update();
}

void CIconButton::SetCheck(bool check, bool repaint)
{
    if (!isCheckable())
        return;
    setChecked(check);
    if (repaint)
        update();
}

// The pressed test must stay the same as the one in paintEvent, or frame and contents would
// disagree. The caption is measured with the flags it is drawn with, so wrapped text gives the
// width of its widest line.
IconButtonLayout CIconButton::CurrentLayout() const
{
    const bool pressed = isCheckable() ? (isDown() || isChecked()) : isDown();
    const int captionWidth =
        text().isEmpty() ? 0 : fontMetrics().boundingRect(rect(), Qt::TextWordWrap | Qt::AlignCenter, text()).width();
    return LayoutIconButton(BoxOf(rect()), m_iconSize.width(), m_iconSize.height(), captionWidth, pressed,
                            isCheckable());
}

void CIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    QRect r = rect();
    const bool pressed = isCheckable() ? (isDown() || isChecked()) : isDown();
    if (!m_flat && (hasFocus() || isDefault())) {
        painter.setPen(Qt::black);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        // The bevel and the focus frame below use the reduced rectangle, so they stay inside the
        // black border.
        r.adjust(1, 1, -1, -1);
    }
    painter.fillRect(r, pal.button());
    if (pressed) {
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (!m_flat || m_hovering) {
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
    const IconButtonLayout layout = CurrentLayout();
    if (!icon().isNull()) {
        const QPixmap pixmap = icon().pixmap(m_iconSize, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        painter.drawPixmap(layout.icon.left, layout.icon.top, pixmap);
    }
    if (!text().isEmpty()) {
        // Moving only the left edge shifts the centred text by half as much: a captionShift of 20
        // moves it 10 pixels right.
        QRect caption = rect().adjusted(layout.captionShift, 0, 0, 0);
        caption.translate(layout.pressedOffset, layout.pressedOffset);
        // A disabled caption looks engraved: a light copy one pixel down and right, then the dark
        // text over it.
        if (!isEnabled()) {
            painter.setPen(pal.color(QPalette::Light));
            painter.drawText(caption.translated(1, 1), Qt::TextWordWrap | Qt::AlignCenter, text());
            painter.setPen(pal.color(QPalette::Dark));
        } else {
            painter.setPen(pal.color(QPalette::ButtonText));
        }
        painter.drawText(caption, Qt::TextWordWrap | Qt::AlignCenter, text());
    }
    if (!m_flat && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void CIconButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    // Only flat buttons track hovering, since the others show their raised edge all the time.
    if (m_flat && !m_hovering) {
        m_hovering = true;
        update();
    }
}

void CIconButton::EndHover()
{
    if (m_flat && m_hovering) {
        m_hovering = false;
        update();
    }
}

void CIconButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    EndHover();
}

// The pointer may still be over the button here; the raised edge then stays away until it enters
// again.
void CIconButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    EndHover();
}

void CIconButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // This event arrives for enabling too, hence the second test.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        EndHover();
}

CGradientButton::CGradientButton(QWidget* parent) : QPushButton(parent) {}

void CGradientButton::SetType(Type type)
{
    m_type = type;
    // The mark must go now, because SetCheck ignores any button that is not a toggle and could not
    // clear it later.
    if (type == Type::Plain)
        m_checked = false;
    update();
}

void CGradientButton::SetTextStyle(TextStyle style)
{
    m_textStyle = style;
    update();
}

void CGradientButton::SetBitmap(const QPixmap& bitmap, const QColor& transparent)
{
    m_bitmap = bitmap;
    // Pixels of the given colour are cut out, so the button's ground shows through them.
    if (!m_bitmap.isNull())
        m_bitmap.setMask(m_bitmap.createMaskFromColor(transparent));
    update();
}

void CGradientButton::SetCheck(bool checked)
{
    if (m_type != Type::Toggle)
        return;
    // Only the button's own flag changes; Qt's checked property and its toggled signal are not
    // involved.
    m_checked = checked;
    update();
}

int CGradientButton::CaptionLeft() const
{
    if (m_bitmap.isNull())
        return 0;
    const int right = kBitmapGap + m_bitmap.width();
    // A bitmap 16 wide puts the caption at 5 + 16 = 21, or at 26 in the Ellipsis style.
    return m_textStyle == TextStyle::Ellipsis ? right + kBitmapGap : right;
}

QString CGradientButton::ShownCaption() const
{
    const int available = width() - CaptionLeft();
    if (m_textStyle == TextStyle::None || available <= 0)
        return QString();
    QFont font = this->font();
    // Measured in the heavy weight that paintEvent uses for a checked button, or the wider text
    // could overrun its area.
    if (m_checked)
        font.setWeight(QFont::Black);
    return QFontMetrics(font).elidedText(text(), Qt::ElideRight, available);
}

void CGradientButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Caption and picture are painted by hand below, so the style gets neither.
    option.text.clear();
    option.icon = QIcon();
    if (m_checked || isDown())
        option.state |= QStyle::State_Sunken;
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    // Contents move only while the button is held down; a checked toggle at rest looks sunken with
    // its contents in place.
    const int shift = isDown() ? 1 : 0;
    if (!m_bitmap.isNull()) {
        const int x = m_textStyle != TextStyle::None ? kBitmapGap : (width() - m_bitmap.width()) / 2;
        const int y = (height() - m_bitmap.height()) / 2;
        if (isEnabled())
            painter.drawPixmap(x + shift, y + shift, m_bitmap);
        else
            painter.drawPixmap(x, y, QIcon(m_bitmap).pixmap(m_bitmap.size(), QIcon::Disabled));
    }
    const QString caption = ShownCaption();
    if (caption.isEmpty())
        return;
    QFont font = this->font();
    if (m_checked)
        font.setWeight(QFont::Black);
    painter.setFont(font);
    // This width equals the space ShownCaption shortened the text to, so the two must change
    // together.
    const QRect area(CaptionLeft() + shift, shift, width() - CaptionLeft(), height());
    const Qt::Alignment align =
        Qt::AlignVCenter | (m_textStyle == TextStyle::Centred ? Qt::AlignHCenter : Qt::AlignLeft);
    painter.setPen(palette().color(isEnabled() ? QPalette::ButtonText : QPalette::Dark));
    painter.drawText(area, int(align), caption);
}

void CGradientButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A toggle flips only when released over itself.
    if (m_type == Type::Toggle && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        SetCheck(!m_checked);
    // The base class emits clicked() from here, so connected slots already see the flipped state.
    QPushButton::mouseReleaseEvent(event);
    update();
}

CHoverButton::CHoverButton(QWidget* parent, int images) : QPushButton(parent), m_images(images)
{
    setAttribute(Qt::WA_Hover);
}

bool CHoverButton::LoadBitmaps(const QPixmap& strip)
{
    m_strip = strip;
    // The strip holds m_images equal pictures side by side, so that count must not be 0: 96 x 24
    // with four images gives 24 x 24 each, which also becomes the button's size.
    m_imageSize = QSize(strip.width() / m_images, strip.height());
    resize(m_imageSize);
    update();
    return true;
}

void CHoverButton::SetToolTipText(const QString& text, bool activate)
{
    // Switching off discards the text, so it must be passed again to switch the tip back on.
    setToolTip(activate ? text : QString());
}

int CHoverButton::CurrentImage() const
{
    return HoverButtonImage(isDown(), m_hovering);
}

void CHoverButton::paintEvent(QPaintEvent*)
{
    if (m_strip.isNull())
        return;
    QPainter painter(this);
    // Copies one picture out of the strip; the base class paints nothing, so the button shows no
    // caption.
    painter.drawPixmap(QPoint(0, 0), m_strip,
                       QRect(CurrentImage() * m_imageSize.width(), 0, m_imageSize.width(), m_imageSize.height()));
}

void CHoverButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    m_hovering = true;
    update();
}

void CHoverButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    m_hovering = false;
    update();
}

CHoverButton2::CHoverButton2(QWidget* parent) : CHoverButton(parent, 4) {}

void CHoverButton2::SetChecked(bool checked)
{
    // Qt's isChecked() does not follow this flag.
    m_checked = checked;
    update();
}

int CHoverButton2::CurrentImage() const
{
    // Being held down plays no part here, unlike in the base class: the picture depends on the
    // checked flag and hovering.
    return HoverToggleButtonImage(m_checked, IsHovering());
}
