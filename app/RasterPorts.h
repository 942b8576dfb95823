#pragma once
// The raster dialogs behind the drawing window's ports, the tracing and the
// element filter dialogs of the cutting side's importers, and the picture
// stage of contour assembly.

class QWidget;

void InstallRasterPorts(QWidget& frame);

// The importers' tracing and element filter dialogs.
void InstallRasterImportPorts(QWidget& frame);

// The program-wide import switches of the Cutting menu, off at start and
// kept in no file: show the element filter dialog for every vector import,
// and show the tracing dialog instead of tracing raster files silently.
bool& ShowVectorSelectionDialog();
bool& ShowAdvancedRasterDialog();
