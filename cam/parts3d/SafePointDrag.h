#pragma once
// The safe points of the rotary parts' 2D previews: where the wire enters
// and leaves a cut path, drawn as grips the user drags. Both part dialogs
// draw them and take the dropped position back the same way.

#include "core/geometry/CPoint2D.h"

#include <cstdint>

class CQVKCurves;

// Drawn size of a safe point's grip.
inline constexpr double kSafePointGripSize = 5.0;

// A selected point entity at safe, linked to the line (lineId) from the cut
// path's end to it; returns its id.
int32_t AddSafePointMarker(CQVKCurves& out, const CPoint2D& safe, int32_t lineId);

// The safe offset and angle (radians) that put the safe point of a path end
// where it was dropped.
struct SafePointPlacement {
    double offset = 0.0;
    double angle = 0.0;
};
SafePointPlacement SafePointFromDrop(const CPoint2D& pathEnd, const CPoint2D& dropped);
