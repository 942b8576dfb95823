#include "cad/commands/draw/DrawSupport.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/PointDistance.h"

namespace draw {

void SetArcStatusFromPreview(CadViewCore& core)
{
    CSegment s;
    if (!core.CurvaDin1.path || !core.CurvaDin1.GetSegment(s, 0, true) || !s.arc) {
        core.State().previewStatus.clear();
        return;
    }
    SetArcStatus(core, s.radius, s.sweep, PointDistance(s.sx, s.sy, s.ex, s.ey));
}

}  // namespace draw
