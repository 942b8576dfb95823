#pragma once
// What the 2D cut dialogs share without their windows: the preview's axes and
// block size text, the path copied into a preview, the scale limits, and the
// G-code file for the outside controller chosen in their application box.

#include "core/geometry/CRect2D.h"

#include <filesystem>
#include <string>

class CCuttingPath;
class CQVKCurves;
class IniFilePath;

namespace foam_cut {

inline constexpr const char* kControllerSection = "FoamCuttingWizard";
inline constexpr const char* kControllerKey = "IndController";
inline constexpr double kMinScale = 0.000001;
inline constexpr double kMaxScale = 1000000.0;
inline constexpr int kAxisColour = 252;
// The screen pen style word of a dotted line.
inline constexpr int kDottedPen = 2;

double ClampScale(double scale);

// Two dotted axis lines from (0, 0) past the frame's right and top edges.
void AddAxes(CQVKCurves& preview, const CRect2D& frame);
// "Minimal foam block size = W x H" of the frame plus 1 in each direction.
std::string BlockSizeText(const CRect2D& frame);
// "Minimal foam block size = W x H" of what a cut spans (its contours, the kerf
// included), each side rounded up to the figure shown (whole millimetres,
// tenths of an inch): a block of the size named holds the whole cut.
std::string CutBlockSizeText(double width, double height);
// What the cut of parts spanning frame spans: the engine's contours once it has
// them, else the frame grown by half the kerf on each side when it is applied;
// never less than the frame.
CRect2D CutSpan(const CRect2D& frame, const CCuttingPath& engine, bool applyKerf, double kerf);
// Copies of the path's elements appended to the preview.
void CopyPath(CQVKCurves& preview, const CQVKCurves& path);

// The stored application; -1 when the value is none of the three.
int ReadApplication(const IniFilePath& store);
// The application stored as the controller setting.
void WriteApplication(const IniFilePath& store, int application);
// The name of the hand-over file in the Temp folder for the application.
std::filesystem::path ApplicationTempFile(int application);
// The controller's G-code of the engine's path into file, the material origin
// set first; on success the application is stored as the controller setting.
// With no application chosen nothing is written and -1 is stored. 1 written,
// 0 not.
int WriteApplicationFile(CCuttingPath& engine, int application, double originX, double originY,
                         const std::filesystem::path& file, const IniFilePath& store);
// Starts the outside program of the application (the dialect table's row) with
// a written file; an index outside the box starts the maker's controller, as
// the stored setting always did.
void RunApplicationController(const std::filesystem::path& file, int application);

}  // namespace foam_cut
