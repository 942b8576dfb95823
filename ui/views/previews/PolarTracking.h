#pragma once
// Polar tracking of a grip dragged alone in the editing dialogs' views: the
// direction from the grip's base to the cursor snaps to the nearest multiple
// of the polar increment (or to an additional angle) when the cursor is close
// enough to that ray.

#include "core/geometry/CPoint2D.h"

#include <optional>
#include <vector>

struct PolarSettings {
    double increment = 0.0;  // radians
    double baseAngle = 0.0;  // radians
    bool useAdditional = false;
    std::vector<double> additional;  // radians, counted from baseAngle
};

// The cursor put on the tracked ray at its distance from base; none when the
// cursor is off every ray by more than tolerance (world units).
std::optional<CPoint2D> TrackPolar(const CPoint2D& base, const CPoint2D& cursor, const PolarSettings& settings,
                                   double tolerance);
