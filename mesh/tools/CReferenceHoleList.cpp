/*
 * Cleans, fills and drills a list of holes. Check first drops holes by their centre and then
 * settles conflicts pair by pair, which can delete, merge or alter holes. PlaceAutomatically works
 * out the places in a list of its own and rebuilds the holes from them and the model. DrillAll
 * hands the holes to CReferenceHole::Apply one after the other and reports failures by index, so
 * those indices hold only until the list changes.
 */
#include "mesh/tools/CReferenceHoleList.h"

#include "mesh/CStlFile.h"

#include "core/geometry/CPointList.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityEditOps.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>

namespace {

bool Near(double a, double b, double tolerance)
{
    return std::abs(a - b) < tolerance;
}

}  // namespace

ReferenceHoleCheck CReferenceHoleList::Check(CCurve& outline)
{
    ReferenceHoleCheck check;
    const double t = ModelLengthTolerance();
    const auto outside = std::remove_if(holes.begin(), holes.end(), [&](const CReferenceHole& h) {
        CPoint2D centre;
        centre.x = h.x;
        centre.y = h.y;
        return !ContainsPoint(outline, centre);
    });
    // The count has to be taken before the erase, which moves the end of the list.
    check.outside = static_cast<int>(holes.end() - outside);
    holes.erase(outside, holes.end());

    std::size_t i = 0;
    // The hole at i is compared with the later ones until it is removed or the list ends. A merge
    // writes the kept sizes into the later hole, so these are what the following comparisons see.
    while (i < holes.size()) {
        bool removed = false;
        for (std::size_t j = i + 1; j < holes.size() && !removed; ++j) {
            CReferenceHole& a = holes[i];
            CReferenceHole& b = holes[j];
            const double d = std::hypot(b.x - a.x, b.y - a.y);
            if (d >= t) {
                // Two holes of diameter 6 with centres 10 apart conflict, as 10 is less than 12;
                // from 12 on both stay.
                if (d < a.diameter + b.diameter) {
                    removed = true;
                    ++check.overlapping;
                }
                continue;
            }
            const bool sameA = Near(a.depthA, b.depthA, t);
            const bool sameB = Near(a.depthB, b.depthB, t);
            if (Near(a.diameter, b.diameter, t)) {
                b.diameter = a.diameter;
                b.depthA = std::max(a.depthA, b.depthA);
                b.depthB = std::max(a.depthB, b.depthB);
                removed = true;
                ++check.overlapping;
            } else if (sameA && sameB) {
                b.diameter = std::max(a.diameter, b.diameter);
                removed = true;
                ++check.overlapping;
            } else if (sameA || sameB) {
                // For coaxial holes of diameter 6 and 8 with depths 5 and 5 in A but 3 and 7 in B,
                // the hole of diameter 6 gets depth 0 in A and keeps 3 in B. Both stay in the
                // list, so the inner loop goes on.
                CReferenceHole& smaller = a.diameter < b.diameter ? a : b;
                (sameA ? smaller.depthA : smaller.depthB) = 0.0;
                ++check.corrected;
            }
        }
        // After the erase the next hole stands at i, so i must not advance or that hole would be
        // skipped.
        if (removed)
            holes.erase(holes.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    return check;
}

bool CReferenceHoleList::PlaceAutomatically(CCurve& outline, MoldShape shape, int count, double distance,
                                            const CReferenceHole& model)
{
    struct Place {
        double x, y;
    };
    std::vector<Place> places;
    if (shape == MoldShape::Box && (count == 4 || count == 6 || count == 8)) {
        const CRect2D r = outline.GetExtents();
        // The minimum and maximum make the inset work whichever way round the rectangle stores its
        // edges.
        const double left = std::min(r.left, r.right) + distance;
        const double right = std::max(r.left, r.right) - distance;
        const double bottom = std::min(r.top, r.bottom) + distance;
        const double top = std::max(r.top, r.bottom) - distance;
        const double cx = (r.left + r.right) / 2.0;
        const double cy = (r.top + r.bottom) / 2.0;
        places = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
        if (count == 6) {
            // The extra pair goes on the two longer sides. An outline from (0, 0) to (200, 100)
            // with distance 10 gets (100, 10) and (100, 90); a square counts as tall and gets the
            // left and right middles.
            if (std::abs(r.top - r.bottom) >= std::abs(r.right - r.left))
                places.insert(places.end(), {{left, cy}, {right, cy}});
            else
                places.insert(places.end(), {{cx, bottom}, {cx, top}});
        } else if (count == 8) {
            places.insert(places.end(), {{cx, bottom}, {cx, top}, {left, cy}, {right, cy}});
        }
    } else {
        if (count < 1)
            return false;
        CQVKCurves shrunk;
        if (!outline.OffsetRegion(shrunk, -distance) || shrunk.GetSize() == 0)
            return false;
        shrunk.SortClosedByArea(false);
        CCurve* path = shrunk.GetAt(0);
        CPointList points;
        if (path == nullptr || DivideIntoPoints(*path, points, count + 1) <= 0 || points.GetSize() < count)
            return false;
        for (int k = 0; k < count; ++k)
            places.push_back({points.GetAt(k)->x, points.GetAt(k)->y});
    }
    // The old holes go only here, after the last return that reports failure.
    holes.clear();
    for (const Place& p : places) {
        CReferenceHole hole = model;
        hole.x = p.x;
        hole.y = p.y;
        holes.push_back(hole);
    }
    return true;
}

std::vector<int> CReferenceHoleList::DrillAll(CStlFile& moldA, CStlFile& moldB, double plane) const
{
    std::vector<int> missed;
    // One step more than holes: the window never shows full before the last hole is done.
    const auto steps = static_cast<long long>(holes.size()) + 1;
    GetReporter().SetProgress(0, steps);
    for (std::size_t i = 0; i < holes.size(); ++i) {
        // A failed hole does not stop the rest. Later holes are cut from what the earlier ones
        // left, since Apply replaces the first solid of a mold.
        if (!holes[i].Apply(moldA, moldB, plane))
            missed.push_back(static_cast<int>(i));
        GetReporter().SetProgress(static_cast<long long>(i) + 1, steps);
    }
    return missed;
}
