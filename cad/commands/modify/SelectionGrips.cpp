/*
 * Reselects what is selected with mode 0, then repaints the view.
 */
#include "cad/commands/modify/SelectionGrips.h"

#include "cad/commands/CadViewCore.h"

void HideGrips(CadViewCore& core)
{
    if (CQVKCurves* curves = core.GetCurves())
        curves->ReselectWithMode(0);
    core.RefreshView(false);
}
