// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "cam/hotwire/CCuttingPath.h"

#include "app/CMainFrame.h"
#include "app/CuttingExportMenu.h"
#include "ui/cam/CuttingExportMenu.h"

// Gives the main frame its cutting export items by passing AddCuttingExportItems two getters, one
// for the cutting path and one for the cut parts. Each getter looks up the active CAD window when
// it is called, so the items follow the window in use, and returns null when there is no window or
// no document. The frame is held by reference and must outlive the items.
void AddCuttingExportMenu(CMainFrame& frame)
{
    AddCuttingExportItems(
        &frame,
        [&frame]() -> CCuttingPath* {
            CChildFrameCad* child = frame.ActiveCadFrame();
            return child != nullptr && child->GetDocument() != nullptr ? child->GetDocument()->GetCuttingPath()
                                                                       : nullptr;
        },
        [&frame]() -> const CQVKCurves* {
            CChildFrameCad* child = frame.ActiveCadFrame();
            return child != nullptr && child->GetDocument() != nullptr ? child->GetDocument()->GetCuttingParts()
                                                                       : nullptr;
        });
}
