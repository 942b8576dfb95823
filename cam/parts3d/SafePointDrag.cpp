/*
 * Draws a safe point as a selected grip and turns its dropped position back into polar settings.
 */
#include "cam/parts3d/SafePointDrag.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"

#include <cmath>
#include <string>

int32_t AddSafePointMarker(CQVKCurves& out, const CPoint2D& safe, int32_t lineId)
{
    CCurve* point = out.AddNewCurve(nullptr);
    point->SetAsPoint(safe.x, safe.y, 0, 0, kSafePointGripSize, std::string(), kSafePointGripSize);
    point->SetSelected(true, 1);
    point->CutAttributes().partTag = lineId;
    return point->id;
}

SafePointPlacement SafePointFromDrop(const CPoint2D& pathEnd, const CPoint2D& dropped)
{
    // A path end at (10, 0) and a drop at (13, 4) give offset 5 and angle 0.927; a drop on the end
    // itself gives 0 and 0.
    return {std::hypot(dropped.x - pathEnd.x, dropped.y - pathEnd.y),
            std::atan2(dropped.y - pathEnd.y, dropped.x - pathEnd.x)};
}
