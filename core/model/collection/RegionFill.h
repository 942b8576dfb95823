#pragma once
// The fill of a region (kind 12) under its outline: a flood fill in a solid or
// semi-transparent colour, or a hatch of the drawing's hatch style (families
// of lines with dash patterns, symbols along the lines, symbol lattices, and
// the style's own flood fill), all clipped to the outline minus the islands.
// Hatch lines are made once per region and kept in the region's cache.

#include "core/geometry/CPoint2D.h"
#include "platform/gdi/RenderDevice.h"

#include <cstdint>
#include <vector>

class CCurve;
class CHatchLine;
class CHatchStyle;
class CHatchSymbolPattern;
class CPrimitiveList;
struct CDrawContext;

// Regions smaller on screen than this many square pixels are not filled
// (0 fills every region; printing sets 0).
int32_t& MinimumFillSize();

// The constant alpha of a fill of the given transparency percent.
uint8_t FillAlpha(int transparency);
// The spacing a family is drawn with: at least 0.1 in size, the sign kept.
double EffectiveHatchSpacing(double spacing);

void DrawRegionFill(CCurve& c, CDrawContext& dc);
void DrawRegionFloodFill(CCurve& c, CDrawContext& dc, bool nested);
int ClipToRegion(CCurve& c, CDrawContext& dc);
void DrawRegionHatch(CCurve& c, CDrawContext& dc);

// The quantities a family's lines are laid out with.
struct HatchFrame {
    double scale = 1.0;    // S
    double shift = 0.0;    // h
    double spacing = 0.0;  // s
    double period = 0.0;   // p
    double angle = 0.0;    // theta
    CPoint2D origin;       // o, rotated
};
// The lattice point next to the centre of the entity's box on the origin's side.
CPoint2D SnapHatchOrigin(const CPoint2D& boxCentre, double period, double spacing, const CPoint2D& origin, double shift,
                         double angle);
// One piece of a hatch line inside the region, from the end nearer the
// line's far start to the other, with the dash phase at its second end.
struct HatchRun {
    CPoint2D from;
    CPoint2D to;
    double phase = 0.0;
};
std::vector<HatchRun> HatchFamilyRuns(CCurve& c, const CDrawContext& dc, const CHatchStyle& style,
                                      const CHatchLine& family);
// Appends the family's lines, clipped to the region, to the list.
void BuildHatchLines(CCurve& c, const CDrawContext& dc, const CHatchStyle& style, const CHatchLine& family,
                     CPrimitiveList& list);
// The lines of every family of the style, in order, as drawing lays them.
void BuildHatchLines(CCurve& c, const CDrawContext& dc, const CHatchStyle& style, CPrimitiveList& list);
// One stamp of a rendered symbol with its hotspot on the world point: source
// pixels of the transparent colour are left out; stamps of 3000 pixels or more
// go in tiles.
void BlitHatchSymbol(CDrawContext& dc, const CPoint2D& at, const CRgbaBitmap& bitmap, int32_t hotspotX,
                     int32_t hotspotY, int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t height,
                     ColorRef transparent);
// The positions of the symbols of one element walked along lines through the
// anchors (step 0: each anchor once).
void WalkHatchAnchors(const CPoint2D& firstAnchor, const CPoint2D& u, const CPoint2D& n, double spacing, double shift,
                      double step, double offset, double reach, std::vector<CPoint2D>& out);
