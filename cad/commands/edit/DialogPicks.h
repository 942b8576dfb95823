#pragma once
// Picks for dialogs: a dialog closes, the user gives a value in the drawing,
// and the dialog's keyword runs again to reopen it with the value filled in.

#include "core/geometry/CPoint2D.h"

#include <string>

class CadViewCore;

// Step 307: the clicked point goes to target (which must outlive the pick),
// then keyword runs again. The running command id stays, so that the
// reopened dialog knows it comes back from a pick.
void PickPointFor(CadViewCore& core, const std::string& keyword, const std::string& prompt, CPoint2D& target);
