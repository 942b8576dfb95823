// Painting a DXF drawing database onto a device as it stands, for the DXF
// viewer: the view window and its mapping, extents and zoom, pens and the
// colour table, line-type dashes, every entity kind, and the texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/dxf/DxfDatabase.h"
#include "exchange/dxf/DxfProgress.h"
#include "platform/gdi/RenderDevice.h"

// Extents in the order top (largest Y), left, bottom, right.
struct DxfRect {
    double top = 0.0, left = 0.0, bottom = 0.0, right = 0.0;
};

// An entity point p is drawn at O + R(rotation) (sx p.x, sy p.y).
struct DxfPlacement {
    double ox = 0.0, oy = 0.0, sx = 1.0, sy = 1.0;
    double rotation = 0.0;  // degrees
};

// The RGB of a colour number of the 256-entry colour table.
ColorRef DxfColorOf(int index);

// Device rectangle (x, y, x + width, y + height), origin (0, 0), base scale
// 20, zoom 1.
void DxfSetViewWindow(DxfDatabase& db, int32_t x, int32_t y, int32_t width, int32_t height);
DxfViewRecord DxfGetView(const DxfDatabase& db);
// Copies the record in and derives the world right and top.
void DxfSetView(DxfDatabase& db, const DxfViewRecord& view);
DevicePoint DxfMapPoint(const DxfViewRecord& view, double x, double y);
// The box of the model-space entities that have extents (paper space and
// hidden layers left out); an empty model space gives the reversed box.
DxfRect DxfGetExtents(const DxfDatabase& db);
// False for kinds without extents.
bool DxfEntityExtents(const DxfDatabase& db, const DxfEntity& entity, DxfRect& out);
// Fits the view to the rectangle with a margin of 5 device units; a
// rectangle without width or height is given the smallest size the
// zoom can show instead of a division by zero.
void DxfZoomExtents(DxfDatabase& db, const DxfRect* rect = nullptr);
// Paints the background and the model space; stop asks between entities
// (the entity in hand is finished).
void DxfPaint(DxfDatabase& db, IRenderDevice& device, DxfProgressSink* stop = nullptr);

// --- texts -------------------------------------------------------------------------------------

// The typeface every text is painted in, whatever its style names; the
// installed family that stands for it (and has the text's characters) draws.
inline constexpr const char* kDxfTextFace = "Times New Roman";

// The font of one text: heights in device units (negative: character height).
struct DxfTextFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;  // tenths of a degree
};
// The font of a TEXT (mtext false) or MTEXT; style may be null.
DxfTextFont DxfMakeTextFont(const DxfViewRecord& view, const DxfTextData& text, const DxfTextStyleRecord* style,
                            const DxfPlacement& placement, bool mtext, int32_t logpixels_y);
// Where a text of extent (cx, cy) drawn at angle alpha (radians) is output
// for its anchor's device point, and how it is aligned there.
struct DxfTextOutput {
    DevicePoint point;
    TextAlign align;
};
// The transform that applies a, then b.
WorldTransform DxfComposeTransforms(const WorldTransform& a, const WorldTransform& b);
DxfTextOutput DxfPlaceText(uint16_t justification, DevicePoint anchor, int32_t cx, int32_t cy, double alpha);
// Lines of a paragraph filled greedily up to width (0: the paragraph is one
// line); measure gives the device width of a text.
std::vector<std::string> DxfWrapParagraph(const std::string& paragraph, int32_t width,
                                          const std::function<int32_t(const std::string&)>& measure);
