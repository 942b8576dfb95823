#pragma once
// The outside DWG/DXF converter behind the drawing window's import and export
// entries, installed into its dialog ports at start-up.

class CMainFrame;

void InstallExchangePorts(CMainFrame& frame);
