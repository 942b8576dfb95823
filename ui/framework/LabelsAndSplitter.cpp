/*
 * Draws two kinds of label and a bar that resizes the controls beside it. The font label keeps its
 * own font description and paints its text itself, while the link label changes its palette and
 * font and leaves painting to QLabel. Controls are added to the splitter by number, with flags
 * that tell which edges follow the bar, and they narrow the limits of the drag. A press records
 * the start, each move tests the new place against the limits before shifting controls and bar,
 * and the release ends the drag with its signals.
 */
#include "ui/framework/LabelsAndSplitter.h"

#include "ui/framework/CContextDialog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

CFontStatic::CFontStatic(QWidget* parent) : QLabel(parent) {}

void CFontStatic::SetFont(const QString& face, int height, const QColor& colour, unsigned styleFlags)
{
    m_face = face;
    m_height = height;
    m_colour = colour;
    SetFontStyle(styleFlags);
}

// The style flags only switch on: a call without kBold leaves bold as it was. The alignment is set
// anew each time, kCentred winning over kRight, and is left when neither is given.
void CFontStatic::SetFontStyle(unsigned flags)
{
    m_bold = m_bold || (flags & kBold);
    m_italic = m_italic || (flags & kItalic);
    m_underline = m_underline || (flags & kUnderline);
    m_strikeOut = m_strikeOut || (flags & kStrikeOut);
    m_antialiased = m_antialiased || (flags & kAntialiased);
    m_alignment = (flags & kCentred) ? Qt::AlignHCenter : ((flags & kRight) ? Qt::AlignRight : Qt::AlignLeft);
}

QFont CFontStatic::DescribedFont() const
{
    QFont font(m_face);
    // A negative height counts by its size, and 0 becomes 1, because Qt refuses a pixel size of 0
    // or less.
    font.setPixelSize(std::max(1, std::abs(m_height)));
    font.setBold(m_bold);
    font.setItalic(m_italic);
    font.setUnderline(m_underline);
    font.setStrikeOut(m_strikeOut);
    font.setStyleStrategy(m_antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

void CFontStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(DescribedFont());
    painter.setPen(m_colour);
    painter.drawText(rect(), int(m_alignment | Qt::AlignVCenter), text());
}

CColorLinkStatic::CColorLinkStatic(QWidget* parent) : QLabel(parent), m_colour(palette().color(QPalette::WindowText))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void CColorLinkStatic::ApplyLook()
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_colour);
    setPalette(pal);
    update();
}

CColorLinkStatic& CColorLinkStatic::SetText(const QString& text)
{
    setText(text);
    return *this;
}

CColorLinkStatic& CColorLinkStatic::SetTextColor(const QColor& colour)
{
    m_colour = colour;
    ApplyLook();
    return *this;
}

CColorLinkStatic& CColorLinkStatic::SetFontSize(int size)
{
    QFont f = font();
    f.setPointSize(std::max(1, size));
    setFont(f);
    return *this;
}

CColorLinkStatic& CColorLinkStatic::SetFontName(const QString& face)
{
    QFont f = font();
    f.setFamily(face.left(kMaxFaceLength));
    setFont(f);
    return *this;
}

CColorLinkStatic& CColorLinkStatic::SetLink(bool on)
{
    m_link = on;
    return *this;
}

CColorLinkStatic& CColorLinkStatic::SetLinkCursor(const QCursor& cursor)
{
    setCursor(cursor);
    return *this;
}

void CColorLinkStatic::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Only links tell their parent about clicks.
    if (m_link && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// A flag on the side away from the bar holds that edge still; a flag on the side next to the bar
// makes that edge follow it. With kLeft and kRight before a vertical bar the left edge stays and
// the right one follows, so the control resizes; with kRight alone both follow and it shifts
// whole.
SplitterEdges SplitterEdgesThatMove(bool beforeBar, int flags, SplitterOrientation orientation)
{
    const bool horizontal = orientation == SplitterOrientation::Horizontal;
    const bool firstFlag = flags & (horizontal ? SplitterFlags::kTop : SplitterFlags::kLeft);
    const bool secondFlag = flags & (horizontal ? SplitterFlags::kBottom : SplitterFlags::kRight);
    if (beforeBar)
        return {!firstFlag, secondFlag};
    return {firstFlag, !secondFlag};
}

bool SplitterPositionAllowed(int first, int second, int limitFirst, int limitSecond)
{
    return first > limitFirst && second < limitSecond;
}

CSplitterBar::CSplitterBar(QWidget* parent) : QWidget(parent) {}

void CSplitterBar::SetOrientation(SplitterOrientation orientation)
{
    m_orientation = orientation;
    setCursor(orientation == SplitterOrientation::Horizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

QWidget* CSplitterBar::Control(int id) const
{
    if (!parentWidget())
        return nullptr;
    for (QWidget* w : parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != this && CContextDialog::ControlId(w) == id)
            return w;
    }
    return nullptr;
}

void CSplitterBar::Add(std::vector<Entry>& list, int id, int flags, bool beforeBar)
{
    list.push_back({id, flags});
    if (m_limits.isNull() && parentWidget())
        m_limits = parentWidget()->rect();
    const QWidget* control = Control(id);
    if (!control)
        return;
    const QRect r = control->geometry();
    if (IsVertical()) {
        // The bar may not pass the outer edge of an added control: with controls at left 10 and 30
        // before it, the limit is 30.
        if (beforeBar)
            m_limits.setLeft(std::max(m_limits.left(), r.left()));
        else
            m_limits.setRight(std::min(m_limits.right(), r.right()));
    } else {
        if (beforeBar)
            m_limits.setTop(std::max(m_limits.top(), r.top()));
        else
            m_limits.setBottom(std::min(m_limits.bottom(), r.bottom()));
    }
}

void CSplitterBar::AddLeftTopControl(int id, int flags)
{
    Add(m_before, id, flags, true);
}

void CSplitterBar::AddRightBottomControl(int id, int flags)
{
    Add(m_after, id, flags, false);
}

void CSplitterBar::UpdateDragLimits()
{
    if (!parentWidget())
        return;
    // Starts again from the parent's present size, so the limits can widen as well as shrink.
    // Unlike in Add, only controls whose outer edge is held by its flag count; one that moves
    // along with the bar sets no limit.
    m_limits = parentWidget()->rect();
    const bool vertical = IsVertical();
    for (const Entry& e : m_before) {
        const QWidget* c = Control(e.id);
        if (c && (e.flags & (vertical ? SplitterFlags::kLeft : SplitterFlags::kTop))) {
            if (vertical)
                m_limits.setLeft(std::max(m_limits.left(), c->geometry().left()));
            else
                m_limits.setTop(std::max(m_limits.top(), c->geometry().top()));
        }
    }
    for (const Entry& e : m_after) {
        const QWidget* c = Control(e.id);
        if (c && (e.flags & (vertical ? SplitterFlags::kRight : SplitterFlags::kBottom))) {
            if (vertical)
                m_limits.setRight(std::min(m_limits.right(), c->geometry().right()));
            else
                m_limits.setBottom(std::min(m_limits.bottom(), c->geometry().bottom()));
        }
    }
}

void CSplitterBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Emitted before the start position is read and the limits are used, so a directly connected
    // slot may still call UpdateDragLimits or lay out the controls.
    emit DragStateChanged(true);
    m_dragging = true;
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressTopLeft = pos();
    grabMouse();
}

void CSplitterBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Measured in global coordinates, because the bar moves under the pointer, and from the press
    // rather than the last event, so refused moves cause no drift.
    const QPoint moved = event->globalPosition().toPoint() - m_pressGlobal;
    QRect bar = geometry();
    bar.moveTopLeft(IsVertical() ? QPoint(m_pressTopLeft.x() + moved.x(), m_pressTopLeft.y())
                                 : QPoint(m_pressTopLeft.x(), m_pressTopLeft.y() + moved.y()));
    // QRect::right() is the last pixel inside, hence the added 1. With limits 0 and 199, a bar 4
    // pixels wide may stand from 1 to 194.
    const bool allowed = IsVertical()
                             ? SplitterPositionAllowed(bar.left(), bar.right() + 1, m_limits.left(), m_limits.right())
                             : SplitterPositionAllowed(bar.top(), bar.bottom() + 1, m_limits.top(), m_limits.bottom());
    // A refused place is skipped, not clamped, so a fast drag can leave the bar short of the
    // limit.
    if (!allowed)
        return;
    // The controls have already followed the earlier moves, so only the difference from the
    // present place is added: pointer offsets of 5 and then 12 give steps of 5 and 7.
    const int step = IsVertical() ? bar.left() - x() : bar.top() - y();
    const auto apply = [&](const std::vector<Entry>& list, bool beforeBar) {
        for (const Entry& e : list) {
            QWidget* c = Control(e.id);
            if (!c)
                continue;
            const SplitterEdges edges = SplitterEdgesThatMove(beforeBar, e.flags, m_orientation);
            QRect r = c->geometry();
            if (IsVertical()) {
                r.setLeft(r.left() + (edges.first ? step : 0));
                r.setRight(r.right() + (edges.second ? step : 0));
            } else {
                r.setTop(r.top() + (edges.first ? step : 0));
                r.setBottom(r.bottom() + (edges.second ? step : 0));
            }
            c->setGeometry(r);
        }
    };
    apply(m_before, true);
    apply(m_after, false);
    setGeometry(bar);
}

void CSplitterBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Listeners hear this while the bar still counts as dragging and holds the mouse; DragEnded
    // and SplitMoved follow once both are undone.
    emit DragStateChanged(false);
    releaseMouse();
    m_dragging = false;
    emit DragEnded();
    if (parentWidget())
        parentWidget()->update();
    // The position is relative to the bar itself, not to its parent.
    emit SplitMoved(event->position().toPoint());
}

void CSplitterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
}
