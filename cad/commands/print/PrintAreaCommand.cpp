// Placing a new print area by its centre or by two corners.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/print/PrintCommands.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/entities/CCurve.h"

#include <cmath>

namespace {

// StartPrintAreaPlacement picks one of two routes: the centre step alone, or the first corner
// followed by the second.
constexpr int32_t kCommandPrintArea = 108;
constexpr int32_t kStepCentre = 409;
constexpr int32_t kStepFirstCorner = 410;
constexpr int32_t kStepSecondCorner = 411;
constexpr int16_t kPreviewColour = 1;

// Holds a sheet that is not yet in the drawing, fills in its centre and, for corners, its paper
// size, and then inserts a copy of it. The sheet's other settings pass through unchanged.
class PrintAreaCommand : public CadCommand {
public:
    explicit PrintAreaCommand(std::unique_ptr<CCurve> sheet) : m_sheet(std::move(sheet)) {}

    int Start(CadViewCore&, const std::string&, const KeywordStarter&) override { return 0; }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        CPrintSheetData* d = GetPrintSheetData(*m_sheet);
        if (!d)
            return false;
        switch (core.GetStep()) {
        case kStepCentre:
            // Only the centre moves; paper size and rotation stay as the sheet brought them.
            d->centre.x = point.x;
            d->centre.y = point.y;
            Insert(core);
            return true;
        case kStepFirstCorner:
            m_first = point;
            core.SetStepPromptText(kStepSecondCorner, "Specify second vertex: ", 0);
            return true;
        case kStepSecondCorner: {
            const double dx = point.x - m_first.x, dy = point.y - m_first.y;
            // A second corner practically on the first one is swallowed: the step stays active and
            // waits for another point.
            if (std::fabs(dx) + std::fabs(dy) <= geometry_tol::kLength)
                return true;
            // The corners may come in any order, as the centre is their mean and the size uses
            // absolute differences. Corners (110, 20) and (10, 90) give the centre (60, 55) and
            // 100 by 70 drawing units, which are then converted to paper units.
            d->centre.x = (point.x + m_first.x) * 0.5;
            d->centre.y = (point.y + m_first.y) * 0.5;
            d->paperWidth = d->DrawingToPaper(std::fabs(dx));
            d->paperHeight = d->DrawingToPaper(std::fabs(dy));
            Insert(core);
            return true;
        }
        default: return false;
        }
    }

    // The moves of every step are this command's: no shared rubber band.
    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        const CPrintSheetData* d = GetPrintSheetData(*m_sheet);
        if (!d)
            return true;
        if (core.GetStep() == kStepCentre) {
            // The sheet stores its size in paper units, while the preview is drawn in drawing
            // units.
            const double w = d->PaperToDrawing(d->paperWidth), h = d->PaperToDrawing(d->paperHeight);
            // MakeRectangle starts from a corner, so half the size is taken off the centre: 200 by
            // 100 around (50, 50) starts at (-50, 0). The rotation that follows turns it about the
            // centre.
            core.CurvaDin1.MakeRectangle(CPoint2D(point.x - w * 0.5, point.y - h * 0.5), w, h, 0.0, 0.0);
            if (std::fabs(d->rotation) > geometry_tol::kLength)
                core.CurvaDin1.Rotate(point, d->rotation);
        } else if (core.GetStep() == kStepSecondCorner) {
            core.CurvaDin1.MakeRectangle(m_first, point.x - m_first.x, point.y - m_first.y, 0.0, 0.0);
        } else {
            // At the first corner there is nothing to preview, but the move still counts as
            // handled.
            return true;
        }
        core.CurvaDin1.SetColor(kPreviewColour);
        return true;
    }

private:
    // Passes the sheet through the preview curve into the drawing, then finishes the entity the
    // drawing now holds and makes it the active sheet. If the insertion fails, the command stays
    // at its step.
    void Insert(CadViewCore& core)
    {
        CCadDrawing* drawing = core.Host().GetDrawing();
        CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
        if (!curves)
            return;
        UpdatePrintSheet(*m_sheet, curves, nullptr);
        core.CurvaDin1.Copy(*m_sheet);
        // The insertion hands back no entity, so growth of the list proves that it worked and the
        // last entry is taken as the new sheet.
        const int before = curves->GetSize();
        if (!core.InsertPreviewCurve("New printing layout inserted", "Inserting new printing layout", 1, 1) ||
            curves->GetSize() <= before)
            return;
        CCurve* inserted = curves->GetAt(curves->GetSize() - 1);
        inserted->layer = -1;
        // From here on the work is on the drawing's own entity: it is updated again, and its id,
        // not that of m_sheet, is the one made active.
        UpdatePrintSheet(*inserted, curves, nullptr);
        SetActivePrintSheet(*curves, inserted->id);
        core.Switches().showPrintArea = 1;
        core.ResetCommand(1, 1, 0, 1);
    }

    // Owned by the command and edited in place; the drawing receives a copy.
    std::unique_ptr<CCurve> m_sheet;
    CPoint2D m_first;
};

}  // namespace

void StartPrintAreaPlacement(CadViewCore& core, std::unique_ptr<CCurve> sheet, bool byCorners)
{
    // A null entity or one without print sheet data starts nothing, and the sheet is destroyed on
    // return. OnPoint and OnMove rely on this data.
    if (!sheet || !GetPrintSheetData(*sheet))
        return;
    RunCommandSteps(core, std::make_unique<PrintAreaCommand>(std::move(sheet)), kCommandPrintArea,
                    byCorners ? kStepFirstCorner : kStepCentre,
                    byCorners ? "Specify first vertex: " : "Pick center point of printing area: ");
}

void RunCommandSteps(CadViewCore& core, std::unique_ptr<CadCommand> command, int32_t commandId, int32_t step,
                     const std::string& prompt)
{
    // The order matters: whatever command was running is reset first, then the new one is
    // installed, and the step with its prompt comes last so that neither call before it can
    // replace them.
    core.ResetCommand(0, 0, 0, 0);
    core.RunCommandObject(std::move(command), commandId);
    core.SetStepPromptText(step, prompt, 0);
}
