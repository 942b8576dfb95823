#include "cad/commands/region/RegionCommands.h"

#include "cad/commands/CadViewCore.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"

void RegisterRegionCommands(CommandRegistry& registry)
{
    RegisterRegionMakingCommands(registry);
    RegisterRegionBooleanCommands(registry);
    RegisterRegionEditCommands(registry);
    RegisterRegionByPointCommands(registry);
}

CCurve* PickRegionAt(CadViewCore& core, const CPoint2D& point)
{
    int32_t id = 0;
    CQVKCurves* curves = core.GetCurves();
    CCurve* e = core.SelezionaEx(point, false, 0, &id) == 1 && curves ? curves->FindCurveById(id) : nullptr;
    if (e && e->GetKind() != CurveKind::Region) {
        e->SetSelected(false, 0);
        return nullptr;
    }
    return e;
}
