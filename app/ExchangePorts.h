#pragma once
// The outside DWG/DXF converter behind the drawing window's import and export
// entries, installed into its dialog ports at start-up.

#include <filesystem>
#include <functional>

class QWidget;

// workFolder gives the folder the converter's work folders go in.
void InstallExchangePorts(QWidget& frame, std::function<std::filesystem::path()> workFolder);
