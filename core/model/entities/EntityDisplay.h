#pragma once
// Program-wide settings of the overlays that entity drawing adds on screen:
// grips, grip numbers, point crosses and the markers of start points,
// directions and synchro points; and where the grips of an entity come from.

#include "core/geometry/CPointList.h"
#include "platform/gdi/RenderDevice.h"

#include <array>
#include <cstdint>
#include <functional>

class CCurve;
class COpzioni;

struct CEntityDisplaySettings {
    // Grips are never drawn smaller than this half-size.
    static constexpr int32_t kMinGripHalfSize = 2;

    int32_t gripHalfSize = 6;
    ColorRef gripColor1 = DeviceRgb(0, 0, 255);  // main grips
    ColorRef gripColor2 = DeviceRgb(0, 255, 0);  // second-family grips
    ColorRef gripColor3 = DeviceRgb(0, 0, 255);  // direction grips
    bool showGripNumbers = false;
    int32_t pointCrossHalf = 3;
    // The overlay squares and marks; no dialog changes them.
    int32_t overlayMarkerHalf = 0;
    std::array<ColorRef, 3> overlayColors{0, 0, 0};

    // Grip lists of an entity (appended; emptied first when clear is set). The
    // entity editing code installs its own; the defaults below give the vertices
    // of the drawable path, the segment midpoints and no direction grips.
    std::function<bool(CCurve&, CPointList&, bool clear)> gripPoints;
    // Fills the entity's own second grip list when it is empty.
    std::function<void(CCurve&)> specialPoints;
    std::function<void(CCurve&, CPointList&, bool clear)> directionGrips;
};

// The settings of this program run.
CEntityDisplaySettings& EntityDisplay();
// Takes grip size and point size from the options (the grip colours are the
// defaults until the options carry them).
void LoadEntityDisplay(const COpzioni& options);
