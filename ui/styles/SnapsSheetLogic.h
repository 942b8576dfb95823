#pragma once
// What the "Snaps Management" sheet edits, apart from its pages: the snap
// modes with their geometry. The sheet works on its own copy; the caller takes
// the values in before and back after OK.

#include "core/geometry/CPointList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class COpzioni;
class CSnapSwitches;

enum class SnapMode { Grid, Ortho, Polar, SmartPolar, Object, Radial, Raster };

// The messages of refused pages.
enum class SnapsMessage : int { SpacingNull = 63317, IncrementNull = 63318, RadialSpacingNull = 63319 };
std::string SnapsMessageText(SnapsMessage id);

struct CSnapsSheetValues {
    static constexpr double kMinValue = 1e-7;

    // Grid.
    int32_t gridSnap = 0;
    int32_t gridShown = 0;
    double gridX = 10.0;
    double gridY = 10.0;
    double gridBaseX = 0.0;
    double gridBaseY = 0.0;
    double gridAngle = 0.0;      // radians
    int32_t squareSpacing = -1;  // 0 rectangular, 1 isometric (equal spacings)
    // Ortho.
    int32_t orthoSnap = 0;
    // Polar.
    int32_t polarSnap = 0;
    int32_t smartPolar = 0;
    int32_t smartPolar45 = 0;
    double polarIncrement = 0.0;  // radians
    double polarStart = 0.0;      // radians
    int32_t polarRelative = 0;
    int32_t moreAngles = 0;
    CPointList extraAngles;  // x: radians
    // Object.
    int32_t objectSnap = 1;
    int32_t objectKinds = 0;
    // Radial.
    int32_t radialSnap = 0;
    double radialSpacing = 10.0;
    // Raster.
    int32_t rasterSnap = 0;
    int32_t rasterAvailable = 1;

    CSnapsSheetValues() = default;
    CSnapsSheetValues(const CSnapsSheetValues& other) { *this = other; }
    CSnapsSheetValues& operator=(const CSnapsSheetValues& other);

    // Ticking a mode's switch clears the modes it excludes; clearing one does nothing else.
    void SetMode(SnapMode mode, bool on);
    bool ModeOn(SnapMode mode) const;

    // The geometry of the store and the switches in, and back after OK (with
    // the cursor direction along the grid).
    void TakeFrom(const CSnapSwitches& switches, const COpzioni& options);
    void PutBack(CSnapSwitches& switches, COpzioni& options) const;
};

// Grid angle typed in degrees, in radians brought into -pi/2 .. pi/2 by steps of pi.
double GridAngleFromDegrees(double degrees);
// Extra polar angles typed in degrees: radians, ascending, without any closer
// than 1e-7 to the one before.
CPointList ExtraAnglesFromDegrees(const std::vector<double>& degrees);
// The page that refuses to be left with these values, with its message.
std::optional<SnapsMessage> GridPageRefusal(double x, double y);
