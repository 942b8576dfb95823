#pragma once
// The end of a drawn polyline (PLINE, DLINE): CurvaDin1 inserted, or with
// double-line mode on the double line about it, and then the smart region
// offer for what was drawn.

#include <string>

class CadViewCore;

// 1 when something was inserted; "Impossible to generate the object" without a path.
int InsertDrawnPolyline(CadViewCore& core, const std::string& message, const std::string& caption, int withUndo,
                        int print);
