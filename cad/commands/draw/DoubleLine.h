#pragma once
// The double line of DLINE: the two lines at the left and right offsets of a
// centre line, closed at its ends by the terminators asked for.

class CCurve;
class CQVKCurves;
struct CommandDefaults;

// Fills out (emptied first) with the side lines and terminators joined end to
// end; the number of entities made (0 when no offset could be made).
int BuildDoubleLine(CCurve& centre, const CommandDefaults& values, CQVKCurves& out);
