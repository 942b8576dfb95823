/*
 * Draws the picture of a one-byte tolerance code at whatever size the box has.
 * DrawToleranceCellPicture makes the white image and places the box, DrawToleranceSymbol sets up
 * the painter and picks the shape, and the shapes give their points in a unit square that Unit
 * scales into the box. HasToleranceSymbol is the gate for both, so a new code needs a place in its
 * list as well as a case in the switch; a listed code without a case comes out as a circled
 * letter.
 */
#include "ui/styles/ToleranceSymbols.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Takes over for boxes under 12 wide, where an eighth of the width would be thinner.
constexpr double kMinPenWidth = 1.5;

// Points in the unit square (y down), scaled into the box.
class Unit {
public:
    explicit Unit(const QRectF& box) : m_box(box) {}
    QPointF operator()(double x, double y) const
    {
        return {m_box.left() + x * m_box.width(), m_box.top() + y * m_box.height()};
    }
    // Maps the two opposite corners of the circle's bounding square: radius 0.35 around (0.5, 0.5)
    // in a box 20 wide spans 3 to 17. A box that is not square would give an ellipse.
    QRectF Circle(double cx, double cy, double r) const
    {
        return {operator()(cx - r, cy - r), operator()(cx + r, cy + r)};
    }
    double Size() const { return m_box.width(); }

private:
    QRectF m_box;
};

void Line(QPainter& p, const Unit& u, double x1, double y1, double x2, double y2)
{
    p.drawLine(u(x1, y1), u(x2, y2));
}

// A line from tail to head with a filled head.
void Arrow(QPainter& p, const Unit& u, double x1, double y1, double x2, double y2)
{
    Line(p, u, x1, y1, x2, y2);
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = std::hypot(dx, dy);
    // Without a length there is no direction, and the division below would be by zero.
    if (length <= 0.0)
        return;
    // (ux, uy) points along the line and (-uy, ux) across it. An arrow from (0, 0) to (1, 0) gets
    // its head's base at x = 0.72 with corners 0.1 to either side. The head is sized in the unit
    // square, so it does not shrink with a shorter line.
    const double ux = dx / length, uy = dy / length;
    constexpr double kHead = 0.28, kHalfWidth = 0.1;
    const double bx = x2 - ux * kHead, by = y2 - uy * kHead;
    QPainterPath head;
    head.moveTo(u(x2, y2));
    head.lineTo(u(bx - uy * kHalfWidth, by + ux * kHalfWidth));
    head.lineTo(u(bx + uy * kHalfWidth, by - ux * kHalfWidth));
    head.closeSubpath();
    p.fillPath(head, p.pen().color());
}

void CircledLetter(QPainter& p, const Unit& u, char letter)
{
    p.drawEllipse(u.Circle(0.5, 0.5, 0.48));
    QFont font = p.font();
    // A box 20 wide gives 12 pixels. The floor of 1 is there because Qt takes only pixel sizes
    // above zero.
    font.setPixelSize(std::max(1, static_cast<int>(u.Size() * 0.62)));
    font.setBold(true);
    p.setFont(font);
    const QRectF inside(u(0.0, 0.0), u(1.0, 1.0));
    p.drawText(inside, Qt::AlignCenter, QString(QChar(letter)).toUpper());
}

}  // namespace

bool HasToleranceSymbol(uint8_t code)
{
    // Lower case only, without o and q.
    static const std::string kCodes = "abcdefghijklmnprstu";
    return code != 0 && kCodes.find(static_cast<char>(code)) != std::string::npos;
}

void DrawToleranceSymbol(QPainter& p, const QRectF& box, uint8_t code)
{
    if (!HasToleranceSymbol(code) || box.width() <= 0.0)
        return;
    // Pen, brush, font and antialiasing all change below, the font in CircledLetter. No path may
    // return before the restore, or the caller's painter keeps these settings.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Qt::black);
    pen.setWidthF(std::max(kMinPenWidth, box.width() / 8.0));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const Unit u(box);
    switch (code) {
    case 'u':  // straightness
        Line(p, u, 0.0, 0.5, 1.0, 0.5);
        break;
    case 'c':  // flatness
        p.drawPolygon(QPolygonF({u(0.25, 0.3), u(1.0, 0.3), u(0.75, 0.7), u(0.0, 0.7)}));
        break;
    case 'e':  // circularity
        p.drawEllipse(u.Circle(0.5, 0.5, 0.45));
        break;
    case 'g':  // cylindricity
        p.drawEllipse(u.Circle(0.5, 0.5, 0.32));
        Line(p, u, 0.0, 0.95, 0.38, 0.05);
        Line(p, u, 0.62, 0.95, 1.0, 0.05);
        break;
    case 'k':  // profile of a line
        p.drawArc(QRectF(u(0.05, 0.25), u(0.95, 1.15)), 0, 180 * 16);
        // Qt counts angles in sixteenths of a degree, from three o'clock counter-clockwise, so 180
        // * 16 is the upper half. The ellipse reaches y = 1.15, outside the box, but its upper
        // half stays between 0.25 and 0.7.
        break;
    case 'd':  // profile of a surface
        p.drawChord(QRectF(u(0.05, 0.25), u(0.95, 1.15)), 0, 180 * 16);
        break;
    case 'a':  // angularity
        Line(p, u, 0.0, 0.9, 1.0, 0.9);
        Line(p, u, 0.0, 0.9, 0.9, 0.1);
        break;
    case 'b':  // perpendicularity
        Line(p, u, 0.0, 0.95, 1.0, 0.95);
        Line(p, u, 0.5, 0.95, 0.5, 0.05);
        break;
    case 'f':  // parallelism
        Line(p, u, 0.05, 0.95, 0.45, 0.05);
        Line(p, u, 0.55, 0.95, 0.95, 0.05);
        break;
    case 'j':  // position
        p.drawEllipse(u.Circle(0.5, 0.5, 0.32));
        Line(p, u, 0.0, 0.5, 1.0, 0.5);
        Line(p, u, 0.5, 0.0, 0.5, 1.0);
        break;
    case 'r':  // concentricity
        p.drawEllipse(u.Circle(0.5, 0.5, 0.46));
        p.drawEllipse(u.Circle(0.5, 0.5, 0.24));
        break;
    case 'i':  // symmetry
        Line(p, u, 0.0, 0.5, 1.0, 0.5);
        Line(p, u, 0.2, 0.25, 0.8, 0.25);
        Line(p, u, 0.2, 0.75, 0.8, 0.75);
        break;
    case 'h':  // circular runout
        Arrow(p, u, 0.2, 0.95, 0.8, 0.1);
        break;
    case 't':  // total runout
        Arrow(p, u, 0.0, 0.95, 0.5, 0.1);
        Arrow(p, u, 0.45, 0.95, 0.95, 0.1);
        Line(p, u, 0.0, 0.95, 0.45, 0.95);
        break;
    case 'n':  // diameter
        p.drawEllipse(u.Circle(0.5, 0.5, 0.35));
        Line(p, u, 0.1, 0.9, 0.9, 0.1);
        break;
    default:  // m, l, s: material conditions; p: projected tolerance zone
        CircledLetter(p, u, static_cast<char>(code));
        break;
    }
    p.restore();
}

QImage DrawToleranceCellPicture(uint8_t code, int width, int height)
{
    // An image without width or height is null and cannot be painted on.
    const int w = std::max(1, width), h = std::max(1, height);
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    if (!HasToleranceSymbol(code))
        return image;
    QPainter p(&image);
    // A cell 60 by 40 gives side 20 and bottom 30, so the box starts at (20, 10). The width does
    // not limit the side: a cell narrower than half its height cuts the picture off.
    const double side = h / 2.0;
    const double bottom = h - h / 4.0;
    DrawToleranceSymbol(p, QRectF((w - side) / 2.0, bottom - side, side, side), code);
    return image;
}
