#pragma once
// The machine-file items of the Cutting menu: the customize, speed, strategy,
// tolerance and slow-move settings, and, on the document's last cutting path, its
// exports, its settings and the hand-over to the outside controller.

#include <functional>

class CCuttingPath;
class CQVKCurves;
class QMainWindow;
class QMenu;

// The path the export items work on; null while there is none.
using LastCuttingPathProvider = std::function<CCuttingPath*()>;
// The parts that path was made from (the picture shows them); null: none.
using LastCuttingPartsProvider = std::function<const CQVKCurves*()>;

// Finds the frame's menu whose object name is "CuttingMenu" (makes it when there is
// none) and appends the items. Item object names: "CustomizeGCode4", "CustomizeGCode2",
// "CustomizeGCodeTC", "CuttingSpeed", "GCodeStrategy", "CuttingTolerance", "NoG0",
// "CustomizeDxf", "Preview3DSettings", "ExportGCode4", "ExportGCode2", "ExportDxf",
// "ExportDat", "ExportHpgl", "ExportCutFile", "ExportPicture", "CutPreview3D",
// "PathSettings", "RunController".
QMenu* AddCuttingExportItems(QMainWindow* frame, LastCuttingPathProvider lastPath,
                             LastCuttingPartsProvider lastParts = {});
