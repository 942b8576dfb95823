#pragma once
// The transforms of the kinds whose records live with their own code
// (regions, pictures, raster images, dimensions, tolerances, leaders, inserts,
// references). Those kinds install their answers here; until a kind has done
// so the transform changes nothing of it but its caches and its
// geometry-changed flag.

#include "core/geometry/CPoint2D.h"

#include <functional>

class CCurve;
class CQVKCurves;
class CTransform2D;

struct CCurveTransformHooks {
    // Reflection about the line through a and b.
    std::function<void(CCurve&, const CPoint2D& a, const CPoint2D& b)> mirror;
    std::function<void(CCurve&, const CPoint2D& centre, double angle)> rotate;
    std::function<void(CCurve&, const CPoint2D& centre, double factor)> scale;
    // Target receives replacement entities.
    std::function<void(CCurve&, const CPoint2D& centre, double sx, double sy, CQVKCurves* target)> scaleXY;
    // Translation of the record's points (the paths have moved already).
    std::function<void(CCurve&, double dx, double dy)> move;
    // General affine transform of the record (the paths have been mapped).
    std::function<void(CCurve&, const CTransform2D&, CQVKCurves* target)> slant;
    // A dimension rebuilt from the entities it is associated with (found in
    // the collection by id); true when it changed.
    std::function<bool(CCurve&, CQVKCurves&, int flag)> updateAssociation;
    // A dimension searching its anchors again in the collection.
    std::function<void(CCurve&, CQVKCurves&, int flag)> rebindAssociation;
    // A reference's own layer table becomes a copy of its drawing's.
    std::function<void(CCurve&)> refreshXrefLayers;
};

CCurveTransformHooks& GetCurveTransformHooks();

// The kinds whose mirror, rotation, scale and separate-axis scale are left
// entirely to the hooks above (dimensions, tolerances, leaders, inserts,
// references); their move goes to the move hook after the paths have moved.
bool TransformedThroughHooks(int kind);

// The program-wide text-reversal setting of the mirror: off keeps mirrored
// texts readable, on mirrors them through their style's flags. Off at start-up.
bool GetMirrorTextReversal();
void SetMirrorTextReversal(bool on);
// Puts the text-reversal setting back to its start-up value (a new session, a test).
void ResetMirrorTextReversal();
