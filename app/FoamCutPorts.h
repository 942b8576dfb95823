#pragma once
// The cut dialogs behind the drawing window's foam cutting entries, installed
// into its dialog ports at start-up, and the importers of geometry from files
// with their dialogs and the outside converter.

#include <functional>
#include <string>

class QWidget;

void InstallFoamCutPorts(QWidget& frame);

// "Cut Parts" of the start-up panel: the parts of a file, then the Simple cut
// on them. True when the user chose to fix the file's elements by hand and
// they were saved as a drawing and opened (openDrawing: true when it opened).
bool CutPartsFromFile(QWidget& frame, const std::function<bool(const std::string& path)>& openDrawing);

// "Cut Nested Parts" of the start-up panel: the regions of a file, then the
// foam-cutting wizard on them. True as for CutPartsFromFile.
bool CutNestedPartsFromFile(QWidget& frame, const std::function<bool(const std::string& path)>& openDrawing);
// "Cut Along Vector" of the start-up panel: the longest polyline of a file,
// then the Along-vector cut on it; true as for CutPartsFromFile.
bool CutAlongVectorFromFile(QWidget& frame, const std::function<bool(const std::string& path)>& openDrawing);
// "Cut a New Tapered part" (2363): the left and the right side imported from
// files, then the tapered part dialog on them. True as for CutPartsFromFile.
bool CutNewTaperedPartFromFiles(QWidget& frame, const std::function<bool(const std::string& path)>& openDrawing);
// "Tangential Cut" of the Cutting menu and of the start-up panel.
void RunTangentialCut(QWidget* parent);
