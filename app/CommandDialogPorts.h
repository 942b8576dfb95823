#pragma once
// Fills the ports through which the command engine opens its dialogs.

#include <functional>

class QWidget;

// parent: the window the dialogs open over; afterDialog gives the keyboard
// back to the drawing window.
void InstallCommandDialogPorts(QWidget* parent, std::function<void()> afterDialog);
