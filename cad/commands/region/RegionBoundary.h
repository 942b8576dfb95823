#pragma once
// Finding a region's boundary around a point the user clicked, without
// picking the boundary objects: a coarse flood fill on a two-colour picture
// of the view localises the area, then a search of the entities near it
// follows the closed outline (exactly, bridging gaps, or loosely). The
// planar edge graph gives the faces around the point with their holes.
// Regions and islands made from these boundaries take the view's hatch.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CadViewCore;
class CCurve;
class CQVKCurves;

// The three searches of a scratch collection around a point, in the order
// they are tried.
enum class BoundaryPass { Exact, Bridging, Loose };

// The picture the flood fill draws: the world window it shows and its size
// in pixels.
struct FloodFillGrid {
    CRect2D world;
    int width = 0;
    int height = 0;
};

// The world window around the closed area that holds point, drawn from the
// live entities of curves (on layers that are on): nullopt when the fill
// leaks out of an open boundary, starts on a line or outside the picture.
// A tolerance larger than a pixel coarsens the picture so that gaps below
// it close.
std::optional<CRect2D> FloodFillWindow(CQVKCurves& curves, const FloodFillGrid& grid, const CPoint2D& point,
                                       double tolerance);

// One search: the live entities on layers that are on overlapping window
// are copied into a scratch collection and searched. cancelled: the user
// pressed Escape.
bool FindBoundaryPass(CQVKCurves& curves, const CRect2D& window, const CPoint2D& point, double tolerance,
                      BoundaryPass pass, CCurve& boundary, bool& cancelled);

// The boundary around point for the view: the flood-fill window, then the
// passes in order; the first that succeeds wins. A failure beeps once.
bool FindBoundaryAtPoint(CadViewCore& core, const CPoint2D& point, double tolerance, CCurve& boundary);

// The closed boundaries of the edge-graph face holding point (its outer
// loop and its holes) appended to target, built from the entities drawn in
// the view (the selected ones only when asked).
bool FindBoundaryFaces(CadViewCore& core, const CPoint2D& point, CQVKCurves& target, double tolerance,
                       bool selectedOnly);

// The selected entities of curves joined into one simple closed boundary
// within tolerance; used: the ids of the entities it took.
bool JoinToClosedBoundary(CQVKCurves& curves, CCurve& boundary, std::vector<int32_t>& used, double tolerance);
// Joined first; otherwise the largest face around the centre of the
// selection (clipped to the visible window), with every selected id used.
bool BuildBoundaryFromSelection(CadViewCore& core, CCurve& boundary, std::vector<int32_t>& used, double tolerance);

// Gives a new region the view's current fill and hatch.
void ApplyRegionFill(CadViewCore& core, CCurve& region);
// The closed pieces of an entity as copies: a closed entity (or a region) is
// its own single piece; an open one gives none.
void ClosedPieces(CCurve& source, CQVKCurves& out);
// One change of the drawing that a region command makes, committed as one
// undo step: the entities removed go, copies of added are put on the current
// layer as they are, and changeRegion (when set) changes the live region
// regionId, its old record kept for undo.
struct RegionChange {
    std::vector<int32_t> removed;
    std::vector<const CCurve*> added;
    int32_t regionId = -1;
    std::function<void(CCurve&)> changeRegion;
    // Printed before the step's own message, in order.
    std::vector<std::string> messages;
};
// Commits change with its message and undo caption. False when an entity it
// names is gone: "Impossible to generate the object", the drawing as it was.
bool CommitRegionChange(CadViewCore& core, const RegionChange& change, const std::string& message,
                        const std::string& caption);
// Removes the entities of removed and adds islands to the region regionId as
// one undo step "Adding new Island to Region" (converted: the count of
// objects its message names); with newRegions, those go on the current layer
// with the current fill in the same step.
bool CommitIslands(CadViewCore& core, int32_t regionId, std::vector<int32_t> removed,
                   const std::vector<CCurve*>& islands, int converted, CQVKCurves* newRegions = nullptr);

// Puts regions, each with the current fill, on the current layer in the place
// of source as one undo step ("%i Region(s) created") and ends the command.
void ReplaceWithRegions(CadViewCore& core, CCurve& source, CQVKCurves& regions);

// Each appends a region (or adds an island to the region of regionId) on
// success; the caller records the undo step.
bool RegionFromPoint(CadViewCore& core, const CPoint2D& point);
bool IslandFromPoint(CadViewCore& core, int32_t regionId, const CPoint2D& point);
bool RegionFromPointTopo(CadViewCore& core, const CPoint2D& point, bool islandDetection);
bool IslandFromPointTopo(CadViewCore& core, int32_t regionId, const CPoint2D& point);

// The region under a click, selected; null when the click hits no region
// (anything else it hit is deselected again).
CCurve* PickRegionAt(CadViewCore& core, const CPoint2D& point);
