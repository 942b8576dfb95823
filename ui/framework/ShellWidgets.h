#pragma once
// Small window helpers of the shell: the percentage box, placing a window over the
// main window, and one-line texts that never wrap.

#include <filesystem>
#include <optional>
#include <string>

class QComboBox;
class QString;
class QWidget;

// 0 to 85 % in steps of 5, then 90 to 100 %; the entry selected before stays selected.
void FillPercentCombo(QComboBox* combo);

// Places and sizes window inside mainWindow's rectangle (the screen's work area when
// there is none), widthFraction of its width. Nothing for a null window.
void FitWindowToMainFrame(QWidget* window, double widthFraction, QWidget* mainWindow);

// Left-aligned labels lower than 20 pixels get no word wrap, so one-line texts never
// break into a hidden second line.
void SetStaticNoWrap(QWidget* dialog);
// The start of the dialog and page bases: Ombrix's short labels stop wrapping
// (SetStaticNoWrap); TessaroTools leaves every label's wrapping as the dialog made it.
void SetProgramStaticNoWrap(QWidget* dialog);

// Scroll-bar sizes of the platform's style, one pixel more for the flat look of this
// platform's windows.
int GetVScrollBarWidth();
int GetHScrollBarHeight();

// A file of the data folder chosen in an open or save box for one file type
// (extension without the dot); a saved name without extension gets it.
std::optional<std::filesystem::path> ChooseDataFile(QWidget* parent, bool save, const QString& filter,
                                                    const std::string& extension);
