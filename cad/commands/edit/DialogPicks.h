#pragma once
// Picks for dialogs: a dialog closes, the user gives a value in the drawing,
// and the dialog's keyword runs again to reopen it with the value filled in.
// Every target must outlive the pick (the view's dialog records do).

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"

#include <string>

class CadViewCore;

// Step 307: the clicked point goes to target (which must outlive the pick),
// then keyword runs again. The running command id stays, so that the
// reopened dialog knows it comes back from a pick.
void PickPointFor(CadViewCore& core, const std::string& keyword, const std::string& prompt, CPoint2D& target);
// Step 305: a typed length or expression, or two clicks (their distance).
void PickDistanceFor(CadViewCore& core, const std::string& keyword, const std::string& prompt, double& target);
// Step 306: a typed angle in degrees, or two clicks (their direction); the
// target takes radians.
void PickAngleFor(CadViewCore& core, const std::string& keyword, const std::string& prompt, double& target);
// Steps 308 and 309: two clicked vertices; each target that is given takes
// its part (second minus first vertex, and the rectangle they span).
void PickVectorFor(CadViewCore& core, const std::string& keyword, const std::string& prompt, double* dx, double* dy,
                   CRect2D* rect);
