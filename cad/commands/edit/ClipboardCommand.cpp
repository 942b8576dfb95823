// The clipboard of the CAD views: CUTCLIP, COPYCLIP and COPYBASE write the
// selection into the transfer file, PASTECLIP and PASTEORIG read it back into
// this view (at the cursor or where the entities were).

#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/CommandStrings.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/edit/EditCommands.h"
#include "cad/commands/edit/TransferFile.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

namespace {

constexpr int32_t kCommandPaste = 26;
constexpr int32_t kCommandCopyWithBasePoint = 27;
constexpr int32_t kStepPastePoint = 161;
constexpr int32_t kStepInsertionPoint = 162;

std::string Counted(const char* format, int count)
{
    return FormatText(format, {MessageArg{static_cast<long long>(count)}});
}

// The transfer file of the drawing's selection with the base offset; a
// failure is shown (with the file's name) and gives false.
bool WriteSelection(CadViewCore& core, const CPoint2D& base)
{
    CQVKCurves* curves = core.GetCurves();
    if (!curves)
        return false;
    // This is a reference to an offset shared by the commands here: PlacePasteBuffer subtracts it
    // when the entities are pasted.
    PasteBaseOffset() = base;
    std::string error;
    if (WriteTransferFile(*curves, base, error))
        return true;
    core.Print(error);
    GetReporter().ShowMessage(0, error, MessageType::Error);
    return false;
}

// The paste buffer moved so that its paste reference point lies at point.
void PlacePasteBuffer(CadViewCore& core, const CPoint2D& point)
{
    CQVKCurves& buffer = core.pasteBuffer;
    // An empty buffer has no extents to place, so it is left alone.
    if (buffer.GetSize() == 0)
        return;
    // The extents are taken afresh on every call because the buffer itself has been moved by the
    // call before. The shift is thus measured from where the entities are now, and repeated mouse
    // moves do not add up.
    buffer.RecalcExtents(false);
    const CRect2D box = buffer.GetExtentsRect();
    const CPoint2D& base = PasteBaseOffset();
    // With the box corner at (10, 10), the base offset (2, 3) and the point (50, 50) the shift is
    // (38, 37). The corner lands on (48, 47), which puts the reference point exactly on (50, 50).
    // A second call with the same point moves nothing.
    buffer.MoveAll(point.x - box.left - base.x, point.y - box.bottom - base.y);
}

// Reads the transfer file into the paste buffer, in the drawing's units.
void ReadIntoPasteBuffer(CadViewCore& core)
{
    const CQVKCurves* curves = core.GetCurves();
    // The factor 1.0 stands in when the view has no curves.
    ReadTransferFile(core.pasteBuffer, curves ? curves->unitFactor : 1.0);
    core.pasteBuffer.SelectAll(false, 0);
}

// The paste buffer appended to the drawing as one undo step.
void InsertPastedCurves(CadViewCore& core)
{
    const int count = core.pasteBuffer.GetSize();
    // Nothing read from the file means a message and no undo step.
    if (count == 0) {
        core.PrintString(IDS_ACTION_NOT_COMPLETED);
        return;
    }
    if (core.InsertPasteBuffer(Counted("Pasted %i objects", count), Counted("Pasting of %i objects", count)))
        core.Host().ShowSelectionFormat();  // pasted entities may bring new layers and styles
}

// The paste's start shared by PASTECLIP and PASTEORIG.
void BeginPaste(CadViewCore& core)
{
    core.UnselectAll(0);
    if (CQVKCurves* curves = core.GetCurves())
        curves->SetAllGeometryChanged(false);
    // PASTEORIG is registered without a command id, so the id is set here for both commands.
    core.SetCommandId(kCommandPaste);
    ReadIntoPasteBuffer(core);
}

// Cutting is a copy followed by a deletion, and the deletion runs only if the copy was written.
// All ways out after the commit is opened either drop or close it.
class CutCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        // These tests come before the commit is opened, so returning here leaves nothing to drop.
        if (!d || !curves || !core.CheckLayerStates(keyword))
            return -1;
        ModifyCommit commit(*d);
        int count = 0;
        bool written = false;
        {
            CCadDrawing::ReadScope reading(*d);
            // Nothing is erased unless the entities are safe in the file.
            written = WriteSelection(core, CPoint2D(0, 0));
            count = written ? d->DeleteSelected(false) : 0;
        }
        // WriteSelection has already shown the error, so only the commit is dropped and the
        // command reset.
        if (!written) {
            commit.Drop();
            return core.ResetCommand(0, 1, 0, 1);
        }
        if (count == 0) {
            // Nothing erased: no undo step.
            commit.Drop();
            core.Print(Counted("Cut %i objects", count));
        } else {
            commit.Close(core, Counted("Cut %i objects", count), Counted("Cutting of %i objects", count), true);
        }
        core.Print(std::string());
        core.RefreshView(false);
        return core.ResetCommand(1, 1, 0, 0);
    }
};

// The drawing is not changed, so no commit is opened. The result of WriteSelection is not needed,
// as it reports a failure itself.
class CopyCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        const CQVKCurves* curves = core.GetCurves();
        core.Print(Counted("Copied %i objects", curves ? curves->CountSelected() : 0));
        core.Print(std::string());
        WriteSelection(core, CPoint2D(0, 0));
        return 1;
    }
};

// Differs from COPYCLIP in the offset stored: the point clicked, measured from the corner of the
// box, becomes the reference point of the later paste.
class CopyWithBasePointCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepInsertionPoint)
            return false;
        if (CQVKCurves* curves = core.GetCurves()) {
            // The box is calculated with true for the offset and again with false after writing,
            // so the collection is not left with the extents used only for this copy.
            curves->RecalcExtents(true);
            const CRect2D box = curves->GetExtentsRect();
            // A click at (12, 13) with the box corner at (10, 10) stores (2, 3), which
            // PlacePasteBuffer takes off again when it places the entities.
            WriteSelection(core, CPoint2D(point.x - box.left, point.y - box.bottom));
            curves->RecalcExtents(false);
        }
        core.ResetCommand(0, 1, 0, 1);
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int selected) override
    {
        core.Print(Counted("Copied %i objects", selected));
        core.Print(std::string());
    }
};

// The paste buffer is its own preview: each mouse move shifts the entities in it, and the click
// inserts them where they then lie.
class PasteCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepPastePoint)
            return false;
        // The buffer is placed once more because the point given need not be the last cursor
        // position.
        PlacePasteBuffer(core, point);
        InsertPastedCurves(core);
        core.ResetCommand(0, 1, 0, 1);
        return true;
    }
    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepPastePoint)
            return false;
        PlacePasteBuffer(core, point);
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        // The file has to be read first, since placing an empty buffer does nothing. Placing it at
        // the cursor puts the entities in position before the first mouse move.
        BeginPaste(core);
        PlacePasteBuffer(core, core.CursorPoint());
    }
    void AfterFirstStep(CadViewCore& core) override { core.SetSelectionState(SelectionState::FirstPoint); }
};

class PasteAtStoredPlaceCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        if (!core.CheckLayerStates(keyword))
            return -1;
        // The reset comes before BeginPaste, which sets the command id and fills the buffer that
        // the insertion reads.
        core.ResetCommand(0, 1, 1, 0);
        BeginPaste(core);
        // PlacePasteBuffer is not called, so the entities keep the coordinates they were read
        // with.
        InsertPastedCurves(core);
        return core.ResetCommand(0, 1, 0, 1);
    }
};

}  // namespace

void RegisterClipboardCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "COPYBASE",
                  .commandId = kCommandCopyWithBasePoint,
                  .firstStep = kStepInsertionPoint,
                  .prompt = "Specify insertion point",
                  .storesRunningKeyword = false,
                  .menu = {.id = 33236, .text = "Copy with Base Point"}},
                 &MakeCommand<CopyWithBasePointCommand>);
    registry.Add({.keyword = "CUTCLIP", .menu = {.id = 33235, .text = "Cut"}}, &MakeCommand<CutCommand>);
    registry.Add({.keyword = "COPYCLIP", .menu = {.id = 33233, .text = "Copy"}}, &MakeCommand<CopyCommand>);
    registry.Add({.keyword = "PASTECLIP",
                  .commandId = kCommandPaste,
                  .firstStep = kStepPastePoint,
                  .prompt = "Specify insertion point",
                  .reset = true,
                  .menu = {.id = 33234, .text = "Paste"}},
                 &MakeCommand<PasteCommand>);
    // Neither a step nor a prompt is given, as the command asks for no point and finishes within
    // Run.
    registry.Add({.keyword = "PASTEORIG", .menu = {.id = 33571, .text = "Paste to Original Coordinates"}},
                 &MakeCommand<PasteAtStoredPlaceCommand>);
}
