#pragma once
// Fills the ports of the options and snaps sheets.

#include <functional>
#include <vector>

class CViewCad;
class QWidget;

// views lists every open CAD view; afterDialog gives the keyboard back to the
// drawing window.
void InstallSettingsSheetPorts(QWidget* parent, std::function<std::vector<CViewCad*>()> views,
                               std::function<void()> afterDialog);
