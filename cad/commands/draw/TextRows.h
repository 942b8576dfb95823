#pragma once
// One row of single-line text, as TEXT and the multi-line text place it: a
// row after the first goes one row below the point it is given.

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <string>

class CQVKCurves;
class CTextStyle;

struct TextRow {
    const CTextStyle* style = nullptr;
    double angle = 0.0;  // radians
    double length = 0.0;
    double height = 0.0;
    int32_t mode = 2;       // placement mode (alignment code)
    double spacing = 1.3;   // rows apart, in text heights
    bool nextLine = false;  // the point moves one row down first
};

// The placement the next text of TEXT and TEXTC takes, kept on the view
// between runs (CadViewCore::KeptRecord). A height of 0 stands for the
// default text height option.
struct TextPlacement {
    int32_t mode = 2;  // Left
    double angle = 0.0;
    double height = 0.0;
    double length = 0.0;
    std::string styleName = "Standard";
};

// Builds the row at point and appends it to target on the current layer (an
// empty text appends nothing but still takes its row); point is left at the
// row's position.
void MakeTextLine(const std::string& text, CPoint2D& point, const TextRow& row, CQVKCurves& target);
