#pragma once
// Fills the ports of the selection lists: the chooser of a click that hits
// several entities (the view's), and the lists behind the answer "?" of the
// command engine's named steps: named selections, named clipboards (with
// their pictures) and named views (whose removals reach the drawing at once).

#include <functional>

class QWidget;

// parent: the window the lists open over; afterDialog gives the keyboard back
// to the drawing window.
void InstallSelectionLists(QWidget* parent, std::function<void()> afterDialog);
