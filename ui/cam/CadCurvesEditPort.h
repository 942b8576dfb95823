#pragma once
// Editing a set of curves in the drawing program: the curves go in, and the
// edited set comes back in their place. The application installs the editor
// at start-up; tests may replace it.

#include <functional>

class CQVKCurves;
class QWidget;

// behind is the window that waits meanwhile. True when curves now hold the
// edited set; false leaves them as they were.
using EditCurvesInCad = std::function<bool(QWidget* behind, CQVKCurves& curves)>;
// Empty until the application installs the editor: nothing can be edited then.
EditCurvesInCad& EditCurvesInCadPort();
