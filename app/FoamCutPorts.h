#pragma once
// The cut dialogs behind the drawing window's foam cutting entries, installed
// into its dialog ports at start-up.

class QWidget;

void InstallFoamCutPorts(QWidget& frame);
