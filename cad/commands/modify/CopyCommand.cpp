// COPY: copies of the selection, once or many times. The copies follow the
// cursor in the paste buffer from the base point on; each click or typed
// point (or Enter, taking the base point as the displacement) inserts them as
// one undo step.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"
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
            const CRect2D box = FillWithSelection(core);
            m_offset = CPoint2D(point.x - box.left, point.y - box.bottom);
            core.SetStepPromptText(kStepDisplacement, kDisplacementPrompt, 0);
            return true;
        }
        if (core.GetStep() != kStepDisplacement)
            return false;
        Place(core, point);
        // The copies as they lie now come back for the next click.
        CQVKCurves scratch;
        scratch.AppendCurves(core.pasteBuffer, false, nullptr, false);
        InsertCounted(core);
        if (!Continues(core))
            return true;
        core.pasteBuffer.RemoveAllCurves();
        core.pasteBuffer.AppendCurves(scratch, false, nullptr, false);
        return true;
    }
    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepDisplacement)
            return false;
        Place(core, point);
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

private:
    // The paste buffer holds selected copies of the selection; their extents.
    static CRect2D FillWithSelection(CadViewCore& core)
    {
        CQVKCurves& buffer = core.pasteBuffer;
        buffer.RemoveAllCurves();
        if (CQVKCurves* curves = core.GetCurves())
            buffer.AppendCurves(*curves, true, nullptr, false);
        buffer.SelectAll(true, 0);
        buffer.RecalcExtents(false);
        return buffer.GetExtentsRect();
    }
    // The copies moved so that the base point lies at point.
    void Place(CadViewCore& core, const CPoint2D& point) const
    {
        CQVKCurves& buffer = core.pasteBuffer;
        if (buffer.GetSize() == 0)
            return;
        buffer.RecalcExtents(false);
        const CRect2D box = buffer.GetExtentsRect();
        buffer.MoveAll(point.x - box.left - m_offset.x, point.y - box.bottom - m_offset.y);
    }
    // Enter: the base point read as a displacement from the origin.
    void CopyByFirstPoint(CadViewCore& core)
    {
        FillWithSelection(core);
        core.pasteBuffer.MoveAll(m_first.x, m_first.y);
        InsertCounted(core);
        if (Continues(core))
            FillWithSelection(core);
    }
    static void InsertCounted(CadViewCore& core)
    {
        const int count = core.pasteBuffer.GetSize();
        core.InsertPasteBuffer(Counted("Copied %i objects", count), Counted("Copy of %i objects", count));
    }
    // Multiple (or the MULTIPLE repeat) asks for the next displacement;
    // otherwise the command ends: false.
    bool Continues(CadViewCore& core)
    {
        if (m_multiple || core.IsRepeating()) {
            core.SetStepPromptText(kStepDisplacement, kDisplacementPrompt, 0);
            return true;
        }
        core.ResetCommand(1, 1, 0, 1);
        return false;
    }

    bool m_multiple = false;
    CPoint2D m_first;
    CPoint2D m_offset;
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
