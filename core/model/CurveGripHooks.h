#pragma once
// Grips of the kinds whose records live with their own code (pictures, raster
// images, dimensions, tolerances, leaders, inserts, references, print sheets).
// Those kinds install their answers here; until a kind has done so it offers
// no grips and a grip move leaves it as it is.

#include <functional>

class CCurve;
class CPointList;
class CVisitTracker;
struct CDrawContext;
struct GripMoveOutputs;

struct CCurveGripHooks {
    // Appends the first family of the entity to the list.
    std::function<void(CCurve&, CPointList&)> gripPoints;
    // Moves first-family grip `index` to (x, y).
    std::function<void(CCurve&, double x, double y, int index, const GripMoveOutputs&, CVisitTracker*)> moveGripPoint;
    // Fills the entity's own second grip list (it is empty when called).
    std::function<void(CCurve&, CDrawContext*)> secondaryGripPoints;
    // Moves second-family grip `index` to (x, y); the entity's own second list
    // is built when this is called.
    std::function<void(CCurve&, double x, double y, int index, CDrawContext*, const GripMoveOutputs&, CVisitTracker*)>
        moveSecondaryGripPoint;
};

// The installed hooks (all empty until the kinds install theirs).
CCurveGripHooks& GetCurveGripHooks();

// Whether the kind's grips are answered through the hooks above.
bool IsHookedGripKind(int kind);
