#pragma once
// The double line of DLINE: the two lines at the left and right offsets of a
// centre line, closed at its ends by the terminators asked for.

#include <cstdint>

class CCurve;
class CQVKCurves;

// How the double line is made: the offsets of its sides, which ends get a
// terminator (0 none, 1 start, 2 end, 3 both) and of which form (0 a line, 1
// a half circle).
struct DoubleLineForm {
    double left = 5.0;
    double right = 5.0;
    int32_t terminators = 3;
    int32_t terminatorType = 1;
};

// Fills out (emptied first) with the side lines and terminators joined end to
// end; the number of entities made (0 when no offset could be made).
int BuildDoubleLine(CCurve& centre, const DoubleLineForm& form, CQVKCurves& out);
