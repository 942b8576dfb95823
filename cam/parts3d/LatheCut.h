#pragma once
// The hot-wire cut of a stack of rotary parts, on a lathe (the block turns on a
// horizontal axis) or on a rotating table (a vertical one). Each part is cut
// section by section: the axis turns the block to the section's angle while
// the wire follows the section's kerf-compensated contour with its safe leads.
// The path goes through a stacked G-code formatter: into a file, in the user's
// format or in the controller's, or drawn into curves for the dialog previews.
//
// Files are checked as every machine file is before a byte is written, and
// written through a temporary file; a refused or failed write keeps the old one.
// "Preview.stl" (the stack as one solid, for the simulator) is written beside a
// G-code file when the machine's preview settings ask for it.

#include "cam/hotwire/CutSettings.h"
#include "cam/hotwire/MachineProgramCheck.h"
#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/GCodeStacked.h"

#include <cstdint>
#include <filesystem>
#include <string>

class CCurve;
class CDial3DPreviewSettingValues;
struct CPoint2D;
class CQVKCurves;
class CStackedParts;

// The name of the stack's solid written beside a cut file.
inline constexpr const char* kStackedPreviewStlName = "Preview.stl";
// Angles nearer 0 than this (degrees) need no extend-in turn.
inline constexpr double kStackedNoTurnDeg = 0.01;
// The formatter settings the controller format starts from, for either machine.
inline constexpr StackedMachine kStackedControllerSettings = StackedMachine::Table;
// The hand-over file of the controller buttons, in the Temp folder.
inline constexpr const char* kStackedControllerFileName = "GCodeKestruneFoam.nc";

// The settings of the machine in the stack.
const StackedCutSettings& StackedCutSettingsOf(const CStackedParts& stack, StackedMachine machine);
StackedCutSettings& StackedCutSettingsOf(CStackedParts& stack, StackedMachine machine);

struct StackedCutText {
    std::string text;  // lines end in "\n"
    MachineProgram program;
};

// The G-code of the whole cut; stlLine adds the "param, StlFile=" line.
StackedCutText BuildStackedCut(const CStackedParts& stack, StackedMachine machine, const CDialGCodeStacked& formatter,
                               const CutSettings& cut, const CDial3DPreviewSettingValues& machineValues, bool stlLine);
// The same path drawn into preview, one polyline per part in the part's colour.
void DrawStackedCut(const CStackedParts& stack, StackedMachine machine, CDialGCodeStacked formatter,
                    const CutSettings& cut, CQVKCurves& preview);

// Colours of the cut dialogs' preview (palette indices) and its fills.
inline constexpr int kStackedSideViewColour = 253;
inline constexpr int kStackedBoxColour = 2;
inline constexpr int kStackedAxisColour = 252;
inline constexpr int kStackedWireColour = 1;
inline constexpr int kStackedHomeLegColour = 3;
inline constexpr uint8_t kStackedPreviewFillTransparency = 75;
// The pen width mark of the preview's thick lines (the wire's copies, the home legs).
inline constexpr int kStackedThickPen = 2;

// The preview of the cut dialogs in machine coordinates: the stack's side view
// and box as filled regions, the axis, then either the first section of each
// part (its contour filled, its kerf offset drawn twice) with the home legs, or
// the whole path of the writer; last the two machine axes through the origin.
void BuildStackedCutPreview(const CStackedParts& stack, StackedMachine machine, const CDialGCodeStacked& formatter,
                            const CutSettings& cut, bool firstCutOnly, CQVKCurves& out);
// A line from one point to the other in the home-leg colour, and a thick copy
// of it in the wire colour, which is returned.
CCurve* AddHomeLegSegment(CQVKCurves& out, const CPoint2D& from, const CPoint2D& to);

// The cut into path in the user's format of the machine (formatter null: the
// stored one) or in the given one; false (reported) when it was not written.
bool WriteStackedCutFile(const CStackedParts& stack, StackedMachine machine, const std::filesystem::path& path,
                         const CDialGCodeStacked* formatter = nullptr);
// The same with the machine's values given (not the stored ones).
bool WriteStackedCutFile(const CStackedParts& stack, StackedMachine machine, const std::filesystem::path& path,
                         const CDialGCodeStacked& formatter, const CDial3DPreviewSettingValues& machineValues);
// The cut in the foam-cutting controller's format.
bool WriteStackedControllerFile(const CStackedParts& stack, StackedMachine machine, const std::filesystem::path& path);
// A controller file in the Temp folder handed to the controller (choice 0 or 1,
// the light edition) or to the simulator; the file, or empty when nothing ran.
std::filesystem::path RunStackedCutController(const CStackedParts& stack, StackedMachine machine, int choice);
std::filesystem::path RunStackedCutSimulator(const CStackedParts& stack, StackedMachine machine);
