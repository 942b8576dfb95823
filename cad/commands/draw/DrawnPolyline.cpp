/*
 * Inserts CurvaDin1 as the finished polyline or, in double-line mode, the sides built about it
 * from the command defaults. When something was inserted with undo on, the region offer follows.
 */
#include "cad/commands/draw/DrawnPolyline.h"

#include "cad/commands/CadViewCore.h"
#include "cad/commands/draw/DoubleLine.h"
#include "cad/commands/region/RegionOffers.h"

int InsertDrawnPolyline(CadViewCore& core, const std::string& message, const std::string& caption, int withUndo,
                        int print)
{
    int inserted = 0;
    if (core.State().doubleLineMode && core.CurvaDin1.path) {
        CQVKCurves sides;
        const CommandDefaults& d = core.State().defaults;
        BuildDoubleLine(core.CurvaDin1,
                        {d.dlineLeftOffset, d.dlineRightOffset, d.dlineTerminators, d.dlineTerminatorType,
                         d.breakIntersecting != 0},
                        sides);
        inserted = core.InsertPreviewCurve(message, caption, withUndo, print, &sides);
    } else {
        // Double-line mode without a path comes here too, so InsertPreviewCurve deals with the
        // missing path.
        inserted = core.InsertPreviewCurve(message, caption, withUndo, print);
    }
    // A drawn polyline may become an island or a region at once.
    if (inserted && withUndo)
        OfferRegionForLastEntity(core);
    return inserted;
}
