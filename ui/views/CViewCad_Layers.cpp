// The layers manager of the drawing window: reached by the LAYER keyword, the
// Format menu and the layer combo's manager entry, all through one port.

#include "cad/commands/CadViewCore.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadViewDialogs.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"

bool CViewCad::LayersDialog()
{
    const CadViewDialogs::Port& port = GetCadViewDialogs().layers;
    CadViewCore& core = *m_core;
    if (!port) {
        core.Print("Impossible to apply the command");
        core.ReprintPrompt();
        return false;
    }
    const bool ok = RunViewDialog([&] { return port(*this); });
    CCadDrawing* d = GetDrawing();
    CQVKCurves* curves = d ? d->GetCurves() : nullptr;
    if (!ok || !curves) {
        viewport()->update();
        return ok;
    }
    // Entities on layers switched off or made unselectable leave the selection.
    curves->DeselectUnselectable();
    d->SetModified();
    core.Host().SetModified();
    FillFormatCombos();
    curves->RegenDependentCurves();
    RefreshView(false);
    return true;
}
