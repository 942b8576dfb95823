#pragma once
// A small label with rounded corners beside the cursor: text in a frame on a
// light background, placed by its top-left corner in window pixels.

#include <QColor>
#include <QPoint>
#include <QString>

class QPainter;

class CRoundedTextBox {
public:
    static constexpr int kPadding = 3;
    static constexpr int kRadius = 4;

    CRoundedTextBox(const QString& text, QPoint topLeft) : m_text(text), m_topLeft(topLeft) {}

    const QString& Text() const { return m_text; }
    QPoint TopLeft() const { return m_topLeft; }
    void Draw(QPainter& painter) const;

    QColor textColour{0, 0, 0};
    QColor fillColour{255, 255, 225};
    QColor frameColour{128, 128, 128};

private:
    QString m_text;
    QPoint m_topLeft;
};
