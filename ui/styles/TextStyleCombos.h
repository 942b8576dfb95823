#pragma once
// The boxes that choose text styles and fonts. Text style boxes show each
// style's sample as the item's picture; the font name boxes of the text style
// dialog and the multi-line text sheet list the screen's font families,
// outline faces with the outline-face picture and bitmap faces without one.

#include <QImage>
#include <QSize>

#include <string>

class CTextStyleTable;
class QComboBox;

// Items "  " + name with the style's sample, the table position as the item's value.
void FillTextStyleCombo(QComboBox* combo, const CTextStyleTable& table, QSize previewSize);

// The outline-face picture: two overlapping capital Ts, grey behind black, on white.
QImage DrawOutlineFontPicture(int side);
// The families, items side pixels high.
void FillFontNameCombo(QComboBox* combo);
// Selects the face (its name without regard to case); one the system does not
// offer is kept as an extra item and selected, an empty one leaves no selection.
void SelectFontName(QComboBox* combo, const std::string& face);
