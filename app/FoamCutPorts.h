#pragma once
// The cut dialogs behind the drawing window's foam cutting entries, installed
// into its dialog ports at start-up, and the importers of geometry from files
// with their dialogs and the outside converter.

class CMainFrame;
class QWidget;

void InstallFoamCutPorts(QWidget& frame);

// "Cut Parts" of the start-up panel: the parts of a file, then the Simple cut
// on them. True when the user chose to fix the file's elements by hand and
// they were opened as a drawing instead.
bool CutPartsFromFile(CMainFrame& frame);
