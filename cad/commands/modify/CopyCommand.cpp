// COPY: copies of the selection, once or many times. From the base point on,
// the copies follow the cursor as the command's staged edit; each click or
// typed point (or Enter, taking the base point as the displacement) inserts
// the edit built there as one undo step.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/CommandStrings.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "cad/commands/modify/TransformSelection.h"
#include "cad/commands/StagedEdit.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CDrawingCommit.h"
#include "core/model/entities/KindOps.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

namespace {

constexpr int32_t kCommandCopy = 28;
constexpr int32_t kStepBasePoint = 163;
constexpr int32_t kStepDisplacement = 164;
constexpr const char* kDisplacementPrompt =
    "Specify displacement point or <Enter> to use first point as displacement: ";

std::string Counted(const char* format, int count)
{
    return FormatText(format, {MessageArg{static_cast<long long>(count)}});
}

class CopyCommand : public StepCommand {
public:
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        if (core.GetStep() == kStepBasePoint)
            return token == "M";
        return core.GetStep() == kStepDisplacement && token == "E";
    }
    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        if (option == "E") {
            CopyByFirstPoint(core);
            return true;
        }
        m_multiple = true;
        core.SetStepPromptText(kStepBasePoint, "Specify base point : ", 0);
        return true;
    }
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() == kStepBasePoint) {
            m_first = point;
            core.SetPickedPoint(point);
            core.SetStepPromptText(kStepDisplacement, kDisplacementPrompt, 0);
            return true;
        }
        if (core.GetStep() != kStepDisplacement)
            return false;
        Insert(core, point.x - m_first.x, point.y - m_first.y);
        return true;
    }
    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        if (!CadCommand::OnMove(core, point))
            return false;
        core.CurvaDin1.MakeSegment(m_first, point, CurveKind::Line);
        return true;
    }
    bool OnEnter(CadViewCore& core) override
    {
        if (core.GetStep() != kStepDisplacement)
            return false;
        CopyByFirstPoint(core);
        return true;
    }
    // A typed point is left to the engine, which hands it on as a click at
    // that point; no other entry gives the displacement.
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (core.GetStep() != kStepDisplacement)
            return false;
        if (text.empty())
            return OnEnter(core);
        double x = core.CursorPoint().x;
        double y = core.CursorPoint().y;
        if (core.ParseCoordinate(text, x, y) != TypedPoint::NotAPoint)
            return false;
        core.ReprintPrompt();
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.Defaults().copyOption = 0;
        m_multiple = false;
        HideGrips(core);
    }

    // At the displacement point: copies of the selection moved from the base
    // point to point, the rubber band and the copies a click there inserts.
    bool BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) override
    {
        if (core.GetStep() != kStepDisplacement)
            return false;
        StageCopies(core, point.x - m_first.x, point.y - m_first.y, edit);
        return true;
    }

private:
    static void StageCopies(CadViewCore& core, double dx, double dy, StagedEdit& edit)
    {
        SelectionChange change = Displacement(dx, dy);
        change.copy = true;
        StageSelectionChange(core, change, edit);
    }
    // Enter: the base point read as a displacement from the origin.
    void CopyByFirstPoint(CadViewCore& core) { Insert(core, m_first.x, m_first.y); }
    // The copies moved by (dx, dy) inserted as one undo step; copies the
    // drawing file could not hold are left out with a message.
    void Insert(CadViewCore& core, double dx, double dy)
    {
        StagedEdit edit;
        StageCopies(core, dx, dy, edit);
        const int count = static_cast<int>(edit.Copies().size());
        if (const int dropped = edit.DropUnstorable(); dropped > 0)
            ReportMessage(IDS_OBJECTS_OUT_OF_RANGE, {dropped, geometry_tol::kLargestCoordinate}, MessageType::Warning);
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        if (!d || !curves || edit.Copies().empty()) {
            core.PrintString(IDS_ACTION_NOT_COMPLETED);
        } else {
            // The copies keep their layers: the current layer's states do not refuse them.
            CDrawingCommit commit(*d);
            if (core.StageEdit(edit, commit, false)) {
                // A copied print sheet is numbered among the others.
                GetKindOps(CurveKind::PrintSheet).RefreshInCollection(*curves, nullptr);
                core.PushCommit(commit, Counted("Copied %i objects", count), Counted("Copy of %i objects", count));
                core.RefreshView(false);
            }
        }
        Continues(core);
    }
    // Multiple (or the MULTIPLE repeat) asks for the next displacement;
    // otherwise the command ends.
    void Continues(CadViewCore& core)
    {
        if (m_multiple || core.IsRepeating())
            core.SetStepPromptText(kStepDisplacement, kDisplacementPrompt, 0);
        else
            core.ResetCommand(1, 1, 0, 1);
    }

    bool m_multiple = false;
    CPoint2D m_first;
};

}  // namespace

void RegisterCopyCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "COPY",
                  .commandId = kCommandCopy,
                  .firstStep = kStepBasePoint,
                  .prompt = "Specify base point or displacement or [Multiple]: ",
                  .reset = true,
                  .selectionFirst = "copy",
                  .menu = {.id = 33238, .text = "Copy"}},
                 &MakeCommand<CopyCommand>);
}
