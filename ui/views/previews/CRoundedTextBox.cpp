/*
 * Paints the label, sizing its box from the painter's current font and restoring the painter's
 * state afterwards.
 */
#include "ui/views/previews/CRoundedTextBox.h"

#include <QFontMetrics>
#include <QPainter>

void CRoundedTextBox::Draw(QPainter& painter) const
{
    painter.save();
    const QFontMetrics metrics(painter.font());
    const QRect text = metrics.boundingRect(m_text);
    // The font's line height sets the box height whatever the letters: text 50 wide at height 14
    // gives 56 by 20.
    const QRect box(m_topLeft, QSize(text.width() + 2 * kPadding, metrics.height() + 2 * kPadding));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(frameColour);
    painter.setBrush(fillColour);
    painter.drawRoundedRect(box, kRadius, kRadius);
    painter.setPen(textColour);
    painter.drawText(box.adjusted(kPadding, kPadding, -kPadding, -kPadding), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    painter.restore();
}
