#pragma once
// The machine-file items of the main frame's Cutting menu, on the cutting path of
// the active drawing.

class CMainFrame;

void AddCuttingExportMenu(CMainFrame& frame);
