#pragma once
// What the cutting project's pages draw in their previews, built as curves
// so that a page only hands them to its viewer: the block with the placed
// faces, the cutting paths of one face, the grid of copies, and the block
// between the two towers seen from above or from the side.

#include <cstdint>
#include <vector>

class CParts3D;
class CPointList;
class CQVKCurves;
struct PathMarker;

// Which faces a preview shows: the reference face, the other one, or both.
enum class ShownSides { Reference = 0, Other = 1, Both = 2 };

namespace parts3d_view {
inline constexpr int16_t kBlockFill = 2;
inline constexpr uint8_t kBlockTransparency = 90;
inline constexpr uint8_t kTopBlockTransparency = 80;
inline constexpr int16_t kReferenceFill = 3;
inline constexpr int16_t kOtherFill = 4;
inline constexpr uint8_t kSideTransparency = 75;
inline constexpr int16_t kMachineFill = 254;
inline constexpr uint8_t kMachineTransparency = 50;
inline constexpr int16_t kPathColour = 1;
inline constexpr int16_t kRapidColour = 3;
inline constexpr int16_t kTowerColour = 1;
inline constexpr int16_t kAxisColour = 5;
// A block or a machine is drawn once both its sides pass this.
inline constexpr double kMinDrawn = 1.0;
// The axes of the side view reach this far past what they show.
inline constexpr double kAxisOverhang = 10.0;
inline constexpr double kMarkerSize = 5.0;
}  // namespace parts3d_view

// One polyline per run of equal flags, each starting at the last point of
// the run before it; runs of nonzero flags in the rapid colour. A run of the
// first point alone stays on that point, so that every run is there.
void AddFlagPolylines(CQVKCurves& out, const CPointList& points);

// The block (when both its sides pass kMinDrawn) and each part's faces at
// its placement, reference faces first in each part.
void DrawPlacedParts(CParts3D& project, ShownSides view, CQVKCurves& out);
// The cutting paths of side 0 or 1 as polylines; with paths entered from
// outside, the connections between them (and the lead-in of the first one
// when the parts lie in rows).
void DrawPathLines(CParts3D& project, int side, CQVKCurves& out);

// The path markers as selected point entities (they are drawn as grips),
// each carrying its path index as the part tag; the entity id of each marker,
// in the markers' order.
std::vector<int32_t> DrawPathMarkers(const std::vector<PathMarker>& markers, CQVKCurves& out);

// The grid page: the grid block and, once the grid was computed, the faces
// in every cell (or once each when the grid is off) with each face's final
// path.
void DrawGridView(CParts3D& project, ShownSides view, bool computed, CQVKCurves& out);

// The block between the towers from above: the machine's area, the block
// at its offset X and right gap, the span of each carriage's path along its
// tower, and each part's outline from face to face (once per grid column).
void DrawBlockTopView(CParts3D& project, CQVKCurves& out);

struct SideViewShown {
    bool referenceFaces = true;
    bool otherFaces = false;
    bool leftCarriage = false;
    bool rightCarriage = false;
};
// The machine's X-Y plane: axes, the machine's area, the block at its
// offsets, the faces asked for with their final paths and the carriages'
// paths asked for.
void DrawBlockSideView(CParts3D& project, const SideViewShown& shown, CQVKCurves& out);
