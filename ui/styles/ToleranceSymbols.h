#pragma once
// The pictures of the geometric tolerance codes: characteristic symbols,
// material conditions, the diameter mark and the projected zone mark, drawn
// with lines and arcs so that they show whether or not the program's symbol
// face is installed.

#include <QImage>
#include <QRectF>

#include <cstdint>

class QPainter;

// Whether the code has a picture (0 and unknown codes have none).
bool HasToleranceSymbol(uint8_t code);
// Draws the code's picture in black inside the square box.
void DrawToleranceSymbol(QPainter& painter, const QRectF& box, uint8_t code);
// A cell: white, the picture half the cell high, centred across and standing
// a quarter of the cell above its bottom.
QImage DrawToleranceCellPicture(uint8_t code, int width, int height);
