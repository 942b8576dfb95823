#pragma once
// Fills the drawing window's ports of the text, hatch and line style managers.

#include <functional>

class QWidget;

void InstallStyleManagerPorts(QWidget* parent, std::function<void()> afterDialog);
