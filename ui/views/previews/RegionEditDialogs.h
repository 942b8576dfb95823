#pragma once
// The CAD view's way into the region-editing dialogs: each runs modally over
// a copy of one region and reports whether the user confirmed.

#include <functional>
#include <string>

class QDialog;
class QWidget;
class CCurve;
class CLighteningHoleArray;
class CSplitLineArray;

bool RunSplitLinesDialog(QWidget* parent, CCurve& region, CSplitLineArray& lines, const std::string& unit);
// Entity drawing numbers no vertices while the dialog is open.
bool RunLighteningHolesDialog(QWidget* parent, CCurve& region, CLighteningHoleArray& holes, const std::string& unit);

// Called with each region dialog once it is shown (tests drive it from here).
std::function<void(QDialog&)> SetRegionDialogShownHook(std::function<void(QDialog&)> hook);
