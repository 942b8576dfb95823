#pragma once
// The questions a click asks of one entity: the shared nearest-candidate test
// of grips and snaps and the grip searches over an entity's three grip families.

#include "core/geometry/CPointList.h"
#include "core/geometry/CRect2D.h"

#include <cstdint>
#include <functional>
#include <vector>

class CCurve;
class CSelectedGripArray;

// (x2 - x1)^2 + (y2 - y1)^2.
inline double SquaredDistance(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return dx * dx + dy * dy;
}

// The candidate (cx, cy) is taken when it lies within tol of (px, py) on both
// axes (no box test for tol <= 0) and nearer than best (a squared distance);
// it then becomes (ox, oy) and best its squared distance.
bool OfferCandidatePoint(double tol, double cx, double cy, double px, double py, double& best, double& ox, double& oy);

// Grip hits below this squared-distance step count as equally near.
inline constexpr double kGripTieStep = 1e-7;

// The three grip families of one entity as the grip code builds them.
struct GripFamilies {
    const CPointList* first = nullptr;   // defining points; null when they could not be built
    const CPointList* second = nullptr;  // midpoints, centres, handles
    const CPointList* third = nullptr;   // radius grips of an arc
};

// The nearest active grip over the families: indexes start at -1, the
// overall nearest is named by the last family whose index is set.
struct GripSearchResult {
    bool found = false;
    int first = -1;
    int second = -1;
    int third = -1;
    double x = 0.0;
    double y = 0.0;
};
GripSearchResult FindGripInFamilies(const GripFamilies& families, double x, double y, double tol);

// Every grip near the point, per family as grip indexes; the second family
// is asked only when the first had no take (splines excepted), and then only
// its nearest grip counts, taking the place of a spline's last first-family take.
struct GripHitLists {
    std::vector<int32_t> first;
    std::vector<int32_t> second;
    std::vector<int32_t> third;
    double x = 0.0;
    double y = 0.0;
};
// buildSecond is called when the second family is needed and returns it.
GripHitLists CollectGripHitsInFamilies(const CPointList* first, const std::function<const CPointList*()>& buildSecond,
                                       const CPointList* third, bool isSpline, double x, double y, double tol);

// Picks the active grips of the list inside the window (grown by the
// rectangle's containment tolerance) into the set under the entity's id;
// with toggle a grip already picked is dropped instead.
void SelectGripsInWindowRect(const CPointList& grips, int32_t entityId, const CRect2D& window, bool toggle,
                             CSelectedGripArray& set);
