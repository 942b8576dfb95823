#pragma once
// The raster dialogs behind the drawing window's ports, and the picture stage
// of contour assembly.

class QWidget;

void InstallRasterPorts(QWidget& frame);
