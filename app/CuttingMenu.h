#pragma once
// The main frame's Cutting menu: a cutting path of the drawing's closed parts
// in each path mode, and the user defaults of the advanced path settings.

#include <functional>
#include <string>

class CDocCad;
class QMainWindow;
class QMenu;
class QWidget;

// The layer that receives the path, and the colours of its cuts and moves.
inline constexpr const char* kCuttingPathLayer = "Cutting path";
inline constexpr int kCutColour = 1;
inline constexpr int kMoveColour = 3;

// Adds the menu (object name "CuttingMenu") to the frame's menu bar; its
// commands work on the document that activeDocument gives (none: nothing);
// chooseStlFile asks for the file of the STL preview (empty: cancelled).
// openDrawing opens a drawing file (true when it opened) for the sides of a
// new tapered part that the user fixes by hand.
QMenu* AddCuttingMenu(QMainWindow& frame, std::function<CDocCad*()> activeDocument,
                      std::function<std::string()> chooseStlFile,
                      std::function<bool(const std::string& path)> openDrawing = {});

// The solids of an STL file in the 3D preview dialog. False, after the
// reader's message, when the file gives no solid.
bool PreviewStlFile(QWidget* parent, const std::string& path);

// The parts of the document's selected closed entities (all of them when
// none is selected) become a path in that mode, added to the drawing as one
// undo step. False, the drawing as it was, when no path could be made.
bool MakeCuttingPath(CDocCad& document, int mode);

// The "Cut a text" dialog, from the menu and from the start-up panel.
void RunCutTextDialog(QWidget* parent);

// The "Laminated cut" dialog (command 2361), from the menu and from the start-up panel.
void RunLaminatedCutDialog(QWidget* parent);

// "Cut TwistRot part" (2374): the TwistRot part dialog on a new part, from the
// menu and from the start-up panel.
void RunTwistRotPartDialog(QWidget* parent);

// The STL part dialog on a part of its own.
void RunStlPartDialog(QWidget* parent);
