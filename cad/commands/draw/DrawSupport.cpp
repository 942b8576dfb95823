/*
 * Puts radius, sweep and chord of a curve's first path segment into the preview status, or empties
 * it for a non-arc.
 */
#include "cad/commands/draw/DrawSupport.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/PointDistance.h"

namespace draw {

void SetArcStatusOf(CadViewCore& core, CCurve& arc)
{
    CSegment s;
    if (!arc.path || !arc.GetSegment(s, 0, true) || !s.arc) {
        core.SetPreviewStatus({});
        return;
    }
    SetArcStatus(core, s.radius, s.sweep, PointDistance(s.sx, s.sy, s.ex, s.ey));
}

}  // namespace draw
