#pragma once
// The pointer side of the command engine: what a CAD view remembers between
// mouse messages (presses, drags, the hover copy, the selection window, the
// grip hits and drag copies; PointerController runs them), what the snapping
// found for the tooltip and the painting, the labels drawn over the view, and
// the snapping rules themselves as plain functions of points.

#include "cad/commands/CommandState.h"
#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"
#include "core/geometry/SortedArrays.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/SmartGuides.h"
#include "platform/image/RasterPage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A window client position in pixels.
struct ViewPixel {
    int32_t x = 0;
    int32_t y = 0;
};

// Where the view's window lies and how far it is scrolled, in the device
// pixels of its client area: what the scrolling at the window's edges needs.
struct ViewScrollState {
    // The window's outer edges, scroll bars included (right and bottom lie
    // just past the last pixel).
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t verticalBarWidth = 0;     // the bar along the right edge
    int32_t horizontalBarHeight = 0;  // the bar along the bottom edge
    ViewPixel position;               // the scroll position and its range
    ViewPixel minimum;
    ViewPixel maximum;
};

// Line scrolls of the view: the horizontal scroll code in the low byte, the
// vertical one in the high byte, 0xFF for no scrolling on that bar.
namespace ScrollCode {
inline constexpr int LineLeft = 0xFF00;
inline constexpr int LineRight = 0xFF01;
inline constexpr int LineUp = 0x00FF;
inline constexpr int LineDown = 0x01FF;
}  // namespace ScrollCode

struct EdgeScroll {
    int code = 0;
    int pixels = 0;  // the line's size
};

// The line scroll that a drag with a held button asks for when the pointer
// nears an edge of the window, or pulls on while the view stands at an end of
// its scroll range; none when the view is to pan. delta: the drag's anchor
// minus the pointer.
std::optional<EdgeScroll> EdgeScrollRule(const ViewScrollState& view, const ViewPixel& pointer, const ViewPixel& delta);

// Key and button bits of the mouse messages.
namespace MouseFlag {
inline constexpr int Left = 0x1;
inline constexpr int Right = 0x2;
inline constexpr int Shift = 0x4;
inline constexpr int Control = 0x8;
inline constexpr int Middle = 0x10;
}  // namespace MouseFlag

// The built-in gestures run as command ids of their own while no command runs.
namespace GestureId {
inline constexpr int32_t Idle = 0;
inline constexpr int32_t ZoomWindow = 3;
inline constexpr int32_t SelectionWindow = 4;
inline constexpr int32_t Pan = 5;
inline constexpr int32_t DragSelection = 6;
inline constexpr int32_t GripPressed = 7;
inline constexpr int32_t GripsDragged = 8;
inline constexpr int32_t VertexStretch = 80;
}  // namespace GestureId

// How a drag follows the mouse.
enum class DragKind : int32_t { None = 0, Selection = 1, Grips = 2 };

// The cursors the view shows while no button is held, and while one is.
enum class PointerCursor { Arrow, Held, Move, Size };

// A text label drawn over the view, last of the dynamic elements.
struct CScreenLabel {
    std::vector<std::string> lines;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t background = 0xE1FFFF;  // 0x00BBGGRR: a pale yellow
    std::string font = "Verdana";
    int32_t fontHeight = 12;
    int32_t fontWeight = 100;
};

// What the last pass of the snapping pipeline found, for the tooltip and painting.
struct SnapOutcome {
    bool polarActive = false;
    bool polarSnapped = false;
    bool guideSnapped = false;
    bool orthoActive = false;
    bool radialActive = false;
    bool radialSnapped = false;
    bool parallelHolding = false;
    bool tracked = false;
    int32_t objectSnapKind = 0;  // the candidate's kind bit; 0 when none held the cursor
    bool onGrip = false;
    CPoint2D gripPoint;
};

struct PointerInput {
    PointerInput();
    ~PointerInput();
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;

    ViewPixel pressDevice;       // where the left button last went down
    CPoint2D pressPoint;         // the world point of the last left press
    int32_t leftPressArmed = 0;  // a left press waits for its release
    int32_t dragKind = 0;        // what a drag with the left button held moves (DragKind)
    // The direction of the last segment given, which relative polar snap counts from (radians).
    double lastSegmentDirection = 0.0;
    // The size read-out of the drawing command's preview (radius, chord, ...),
    // shown after the cursor coordinates.
    std::string previewStatus;
    ViewPixel dragAnchorDevice;  // moved on by every pan or drag step
    ViewPixel cursorDevice;      // the device position of the snapped cursor
    ViewPixel pointerDevice;     // where the mouse is, before any snapping
    ViewPixel lastHoverDevice;
    CPoint2D dragAnchorWorld;
    CPoint2D pressWorld;
    CPoint2D lastClicked;
    int32_t pressAccepted = 1;
    int32_t buttonDownInView = 0;
    uint32_t lastLeftPressTick = 0;
    uint32_t lastMiddlePressTick = 0;
    uint32_t lastRightPressTick = 0;
    bool haveLeftPress = false;
    bool haveMiddlePress = false;
    bool haveRightPress = false;
    int32_t savedCommandId = 0;
    bool viewMoving = false;
    uint32_t movingSince = 0;
    bool captured = false;
    bool syntheticMove = false;
    bool baseFromGrip = false;
    bool gripsDraggedMarker = false;
    bool referenceMarker = false;

    // A copy of the entity under a resting cursor, drawn highlighted (one at most).
    CQVKCurves hover;
    int32_t hoverId = 0;
    int32_t hoverBlink = 0;

    // Selection and zoom windows.
    CPoint2D windowFirst;
    CPoint2D windowSecond;
    ViewPixel windowFirstDevice;
    bool stretchSelection = false;

    // Grip editing and drag moves.
    CGripHitArrays gripHits;
    CQVKCurves dragCopies;
    std::vector<int32_t> movedIds;
    CSelectedGripArray pickedVertices;
    bool vertexPicking = false;
    bool lockReportedOnce = false;
    // The status text a step's preview leaves for the read-out.
    std::string stepStatus;
    // The last read-out sent to the status line.
    std::string statusLine;
};

// --- the snapping rules (each returns whether it moved the point) -------------------------------

struct GridSnapSettings {
    double sizeX = 10.0;
    double sizeY = 10.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double angle = 0.0;  // radians
};
// Rounds to the nearest grid node, half a step away from zero.
bool SnapToGrid(CPoint2D& p, const GridSnapSettings& grid);

struct PolarSnapSettings {
    double start = 0.0;  // radians
    double step = 0.0;   // radians
    std::vector<double> moreAngles;
};
bool SnapPolar(CPoint2D& p, const CPoint2D& base, const PolarSnapSettings& polar, double capture);
// The direction is kept to the nearest multiple of a right angle from gridAngle.
bool SnapOrtho(CPoint2D& p, const CPoint2D& base, double gridAngle);
// Along direction theta or its opposite.
bool SnapParallel(CPoint2D& p, const CPoint2D& base, double theta, double capture);
bool SnapRadial(CPoint2D& p, const CPoint2D& base, double spacing, double capture);
// The smallest angular difference of two directions (radians).
double AngleDeviation(double a, double b);

// The search radius of the raster snap never exceeds this many image pixels.
inline constexpr int kRasterSnapMaxRadius = 20;
// Onto the centre of the image pixel that best looks like a line's middle or
// a corner near p: of the dark pixels within the pick distance (plus one
// pixel, at most kRasterSnapMaxRadius) around the pixel under p, the one
// whose neighbourhood is darkest, weighted towards its centre, with a bonus
// for dark neighbours meeting at a corner. The image's rows run top-down over
// the world frame. False, p unchanged, when no pixel there is dark.
bool SnapToRaster(CPoint2D& p, const CRasterPage& image, const CRect2D& frame, double pickDistance);
