// ARRAY and POLAR_ARRAY: copies of the selection in rows and columns or about
// a centre, through their dialogs. A dialog may close for a pick or a
// selection; the keyword then runs again and the dialog reopens with the
// value, as the view keeps the dialog's values. The array's copies are one
// staged edit: the preview shows it and OK commits it.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandDialogs.h"
#include "cad/commands/CommandKeywords.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/edit/DialogPicks.h"
#include "cad/commands/modify/ArrayJobs.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/TransformSelection.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

constexpr int32_t kCommandGridArray = 75;
constexpr int32_t kCommandPolarArray = 77;
constexpr const char* kNotAvailable = "Impossible to apply the command";
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kPreviewGrowPercent = 20.0;
// Grips shown after an array, as after the collection's copies.
constexpr int kGripsAfterArray = 1;

// The jobs keep angles in radians and the prompt shows degrees, so a value of 1.5708 reads as
// 90.00. The two escaped bytes are the degree sign in UTF-8.
std::string AnglePrompt(double radians)
{
    return FormatText("Specify angle <%.2f\xC2\xB0>: ", {MessageArg{radians * kRadiansToDegrees}});
}

std::string DistancePrompt(const char* format, double value)
{
    return FormatText(format, {MessageArg{value}});
}

// The refusal names both the number asked for and the limit, so the user can see how far to go
// down.
std::string TooManyCopies(long long added)
{
    return "This array would add " + std::to_string(added) + " objects; one array adds at most " +
           std::to_string(kArrayAddedLimit) + ".";
}

// Copies made by an array of items (the source among them) of count entities.
long long AddedCopies(long long items, int32_t count)
{
    // The source is one of the items and is not added again: 3 rows by 4 columns of 5 entities add
    // (12 - 1) * 5 = 55.
    return (items - 1) * static_cast<long long>(count);
}

// What the grid and polar arrays do alike around their own dialog, array
// operation and texts.
class ArrayCommandBase : public ImmediateCommand {
protected:
    // previewCaption goes to the preview dialog; message and undoCaption go to the commit.
    struct Texts {
        const char* previewCaption;
        const char* message;
        const char* undoCaption;
    };

    // The array built on the collection's selection.
    virtual bool Build(CQVKCurves& curves) = 0;
    // The dialog's checks again: a script or a stale dialog may hand over
    // values the dialog would have refused.
    virtual std::optional<ArrayProblem> Check(int32_t selected) = 0;
    virtual Texts GetTexts() const = 0;

    // The array of the dialog's values, one undo step.
    int Execute(CadViewCore& core, const std::string& keyword)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        if (!d || !curves)
            return core.ResetCommand(0, 1, 0, 1);
        if (!core.CheckLayerStates(keyword))
            return 1;
        // Check is given the selection as it is now, not as it was when the dialog opened, and may
        // correct values in the job before the array is built.
        if (const std::optional<ArrayProblem> problem = Check(curves->CountSelected())) {
            core.Print(problem->message);
            return core.ResetCommand(0, 1, 0, 1);
        }
        StagedEdit edit;
        const Texts t = GetTexts();
        // Up to here the drawing is untouched: StageArray works on copies, and only CommitEdit
        // puts the new entities in.
        if (StageArray(*curves, edit)) {
            if (core.CommitEdit(edit, t.message, t.undoCaption, false)) {
                // Grips and extents are brought up to date only after a successful commit, when
                // the collection really holds the new entities.
                curves->LimitGrips(kGripsAfterArray);
                curves->RecalcExtents(false);
            }
        } else {
            PrintRefusal(core);
        }
        return core.ResetCommand(1, 1, 0, 1);
    }

    // The array's new entities staged in edit, built on copies of the
    // selection, as the preview shows them and the commit adds them; the
    // extents of the selection and its copies, or none when the array
    // refuses (nothing staged).
    std::optional<CRect2D> StageArray(CQVKCurves& curves, StagedEdit& edit)
    {
        // A scratch collection owned by this call. The array is built in it, so a refusal or a
        // cancelled preview leaves the collection of the drawing without any trace of the copies.
        const std::unique_ptr<CQVKCurves> work = CQVKCurves::CreateSharingTables(&curves);
        work->AppendCurves(curves, true, nullptr, false);
        // Build works on the selection of the collection it is given, so everything in the scratch
        // collection has to be selected.
        work->SelectAll(true, 0);
        // Taken before Build, as this is the index of the first new entity. With 5 sources in a 3
        // by 4 array, the entries from 5 to 59 are the 55 new ones. This relies on Build adding at
        // the end.
        const int sources = work->GetSize();
        if (!Build(*work))
            return std::nullopt;
        for (int i = sources; i < work->GetSize(); ++i) {
            const CCurve& piece = *work->GetAt(i);
            // The copies go in selected, as their sources are.
            edit.AddCopy(piece).SetSelected(piece.IsSelected(), 1);
        }
        // The scratch collection holds the sources and the copies, so the extents cover the whole
        // array.
        work->RecalcExtents(false);
        return work->GetExtentsRect();
    }

    // The array shown as its staged edit in the rubber band, then confirmed.
    int Preview(CadViewCore& core, const std::string& keyword)
    {
        CQVKCurves* curves = core.GetCurves();
        if (!curves)
            return core.ResetCommand(0, 1, 0, 1);
        // A failed layer check runs the keyword again here, while Execute simply returns.
        if (!core.CheckLayerStates(keyword))
            return core.ParseCommand(keyword, 0);
        const CommandDialogs& dialogs = GetCommandDialogs();
        // The values are checked before the dialog is looked for, so a problem with them is the
        // message shown even where no preview dialog is installed.
        if (const std::optional<ArrayProblem> problem = Check(curves->CountSelected());
            problem || !dialogs.arrayPreview) {
            core.Print(problem ? problem->message : kNotAvailable);
            return core.ResetCommand(0, 1, 0, 1);
        }
        StagedEdit edit;
        const std::optional<CRect2D> extents = StageArray(*curves, edit);
        if (!extents) {
            PrintRefusal(core);
            return core.ResetCommand(0, 1, 0, 1);
        }
        core.ShowEdit(edit);
        CRect2D shown = *extents;
        // The margin keeps the outermost copies off the edge of the view.
        shown.InflatePercent(kPreviewGrowPercent);
        core.Host().ZoomToRect(shown);
        core.RefreshView(false);
        const ArrayPreviewAnswer answer = dialogs.arrayPreview(core, GetTexts().previewCaption);
        // The rubber band is cleared before the answer is looked at, so no preview is left behind
        // whichever way it goes.
        core.ClearDynamicElements();
        switch (answer) {
        // OK does not commit the edit that was shown: Execute checks the values again and stages
        // the array anew from the same job.
        case ArrayPreviewAnswer::Ok: return Execute(core, keyword);
        // Running the keyword again reopens the array dialog, which finds its values in the kept
        // record.
        case ArrayPreviewAnswer::Modify: core.Host().RedrawNow(); return core.ParseCommand(keyword, 0);
        default: return core.ResetCommand(0, 1, 0, 1);
        }
    }

    // Ends the dialog's run for the answers every array dialog has.
    int Finish(CadViewCore& core, const std::string& keyword, ArrayDialogAnswer answer)
    {
        switch (answer) {
        case ArrayDialogAnswer::Ok: return Execute(core, keyword);
        case ArrayDialogAnswer::Preview: return Preview(core, keyword);
        case ArrayDialogAnswer::SelectObjects:
            // The selection is made first and the keyword then runs again, which brings the dialog
            // back with a new count of selected objects.
            core.SelectFirstFor(keyword, SelectionFirstPrompt("Array", false));
            return 1;
        default: core.ClearPendingCommand(); return core.ResetCommand(0, 1, 0, 1);
        }
    }

    // The running command ends; the array's command runs with the dialog.
    static CQVKCurves* Begin(CadViewCore& core, int32_t commandId)
    {
        // The reset ends the command that was running, so the id of the array can be set only
        // after it.
        core.ResetCommand(0, 1, 1, 0);
        core.SetCommandId(commandId);
        return core.GetCurves();
    }
};

// Each pick asked for by the dialog ends this run, and the keyword starts a new one afterwards.
// Whatever must survive in between therefore belongs in the kept job and not in a member of this
// class.
class GridArrayCommand : public ArrayCommandBase {
protected:
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        const CommandDialogs& dialogs = GetCommandDialogs();
        // Tested before Begin, so the running command is not reset when there is no dialog to
        // show.
        if (!dialogs.gridArray) {
            core.Print(kNotAvailable);
            return -1;
        }
        // The view owns the record and m_job only points to it. Check and Build read through this
        // pointer, so it has to be set before Finish can lead to them.
        m_job = &core.KeptRecord<GridArrayJob>();
        GridArrayJob& job = *m_job;
        // Second half of the pick of one angle for both directions: the run before let the pick
        // write rowAngle and set the flag. A picked 0.5 is now copied to columnAngle, and the flag
        // is cleared so that later runs leave the two angles independent.
        if (job.sameAngle) {
            job.columnAngle = job.rowAngle;
            job.sameAngle = false;
        }
        CQVKCurves* curves = Begin(core, kCommandGridArray);
        job.selectedCount = curves ? curves->CountSelected() : 0;
        const ArrayDialogAnswer answer = dialogs.gridArray(core, job);
        switch (answer) {
        case ArrayDialogAnswer::PickRowOffset:
            // The pick is handed the field of the kept job itself, so the new value is in place
            // when the keyword runs again.
            PickDistanceFor(core, keyword, DistancePrompt("Specify row spacing <%.3f>: ", job.rowOffset),
                            job.rowOffset);
            return 1;
        case ArrayDialogAnswer::PickColumnOffset:
            PickDistanceFor(core, keyword, DistancePrompt("Specify column offset <%.3f>: ", job.columnOffset),
                            job.columnOffset);
            return 1;
        case ArrayDialogAnswer::PickUnitCell:
            // One pick fills both spacings, the column offset first and the row offset second.
            PickVectorFor(core, keyword, "Specify unit cell: ", &job.columnOffset, &job.rowOffset, nullptr);
            return 1;
        case ArrayDialogAnswer::PickRowAngle:
            PickAngleFor(core, keyword, AnglePrompt(job.rowAngle), job.rowAngle);
            return 1;
        case ArrayDialogAnswer::PickColumnAngle:
            PickAngleFor(core, keyword, AnglePrompt(job.columnAngle), job.columnAngle);
            return 1;
        case ArrayDialogAnswer::PickSameAngle:
            // The prompt offers the column angle, but the pick writes the row angle; the flag
            // makes the next run copy it across.
            PickAngleFor(core, keyword, AnglePrompt(job.columnAngle), job.rowAngle);
            job.sameAngle = true;
            return 1;
        default: return Finish(core, keyword, answer);
        }
    }
    bool Build(CQVKCurves& curves) override
    {
        const GridArrayJob& j = *m_job;
        // Mind the order of the arguments: columns come before rows in the counts and offsets, but
        // the row angle comes before the column angle.
        return curves.ArrayRectangular(j.columns, j.rows, j.columnOffset, j.rowOffset, j.rowAngle, j.columnAngle);
    }
    std::optional<ArrayProblem> Check(int32_t selected) override
    {
        // The limit on added objects depends on this count, so it is refreshed before the check.
        m_job->selectedCount = selected;
        return CheckGridArray(*m_job, ModelLengthTolerance());
    }
    Texts GetTexts() const override { return {"Rectangular array", "Rectangular array inserted", "Rectangular array"}; }

private:
    GridArrayJob* m_job = nullptr;
};

// Works as the grid array does, with its own kept job: each pick writes a field of the job and the
// keyword then runs again. There is no angle shared between two fields, so nothing is left over
// from one run to the next.
class PolarArrayCommand : public ArrayCommandBase {
protected:
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        const CommandDialogs& dialogs = GetCommandDialogs();
        if (!dialogs.polarArray) {
            core.Print(kNotAvailable);
            return -1;
        }
        m_job = &core.KeptRecord<PolarArrayJob>();
        PolarArrayJob& job = *m_job;
        CQVKCurves* curves = Begin(core, kCommandPolarArray);
        job.selectedCount = curves ? curves->CountSelected() : 0;
        const ArrayDialogAnswer answer = dialogs.polarArray(core, job);
        switch (answer) {
        case ArrayDialogAnswer::PickCentre:
            PickPointFor(core, keyword, "Specify central point: ", job.centre);
            return 1;
        case ArrayDialogAnswer::PickBasePoint:
            PickPointFor(core, keyword, "Specify base point for selected objects: ", job.basePoint);
            return 1;
        case ArrayDialogAnswer::PickFillAngle:
            PickAngleFor(core, keyword, AnglePrompt(job.fillAngle), job.fillAngle);
            return 1;
        case ArrayDialogAnswer::PickStepAngle:
            PickAngleFor(core, keyword, AnglePrompt(job.stepAngle), job.stepAngle);
            return 1;
        default: return Finish(core, keyword, answer);
        }
    }
    bool Build(CQVKCurves& curves) override
    {
        const PolarArrayJob& j = *m_job;
        // The method is passed as a plain number, so the values of PolarArrayMethod have to agree
        // with those ArrayPolar expects.
        return curves.ArrayPolar(j.centre, j.rotateItems, j.basePoint.x, j.basePoint.y, static_cast<int>(j.method),
                                 j.items, j.fillAngle, j.stepAngle);
    }
    std::optional<ArrayProblem> Check(int32_t selected) override
    {
        m_job->selectedCount = selected;
        return CheckPolarArray(*m_job);
    }
    Texts GetTexts() const override { return {"Polar Array", "Polar Array inserted", "Polar Array"}; }

private:
    PolarArrayJob* m_job = nullptr;
};

}  // namespace

// The number of items with the source among them. It is the given count, or for FillAndStep the
// whole steps that fit in the fill angle: a fill of 3.0 and a step of 0.8 give 3.75, cut to 3.
// Signs are dropped, so the direction of turning does not matter.
long long PolarArrayJob::ItemCount() const
{
    // Widened before the absolute value is taken, since the lowest 32-bit number has no positive
    // counterpart in 32 bits.
    if (method != PolarArrayMethod::FillAndStep)
        return std::llabs(static_cast<long long>(items));
    // A step of practically zero gives no items instead of a division by zero.
    if (std::fabs(stepAngle) < kModelGeomTolerance)
        return 0;
    // Far beyond any array that passes the checks, and still a number.
    constexpr double kMostItems = 1e15;
    // The cap is applied while the value is still a double, because converting one outside the
    // range of long long is undefined.
    return static_cast<long long>(std::min(std::fabs(fillAngle / stepAngle), kMostItems));
}

// Returns the first problem found, with the field it belongs to, or nothing if the array may be
// built. The job is corrected in place, so the caller goes on with the values that were checked.
std::optional<ArrayProblem> CheckGridArray(GridArrayJob& job, double lengthTolerance)
{
    // Counts of zero or less become 1, which stands for the source alone.
    job.rows = std::max(job.rows, 1);
    job.columns = std::max(job.columns, 1);
    // A spacing is needed only when there is a second row to place, and the same goes for columns
    // below. Negative spacings pass, as only the size is compared.
    if (job.rows > 1 && std::fabs(job.rowOffset) < lengthTolerance)
        return ArrayProblem{ArrayField::RowOffset, "Enter a not null value for 'Row offset'"};
    if (job.columns > 1 && std::fabs(job.columnOffset) < lengthTolerance)
        return ArrayProblem{ArrayField::ColumnOffset, "Enter a not null value for 'Column offset'"};
    // The counts are widened before they are multiplied: 100000 rows by 100000 columns is ten
    // thousand million, too much for 32 bits.
    const long long added =
        AddedCopies(static_cast<long long>(job.rows) * static_cast<long long>(job.columns), job.selectedCount);
    // An array that adds exactly the limit is still accepted.
    if (added > kArrayAddedLimit)
        return ArrayProblem{ArrayField::Rows, TooManyCopies(added)};
    return std::nullopt;
}

std::optional<ArrayProblem> CheckPolarArray(PolarArrayJob& job)
{
    // A negative count is taken as its positive value. The lowest 32-bit number cannot be negated,
    // so it becomes the largest one.
    if (job.items < 0)
        job.items = job.items == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -job.items;
    // A method may use the item count, the step angle or both. Only FillAndStep does without the
    // count and only ItemsAndFill does without the step, so each check below applies only to a
    // value its method uses.
    const bool byItems = job.method != PolarArrayMethod::FillAndStep;
    const bool byStep = job.method != PolarArrayMethod::ItemsAndFill;
    if (byItems && job.items < 2)
        return ArrayProblem{ArrayField::Items, "Enter at least 2 for 'Total number of items'"};
    // This has to come before ItemCount is relied on, which divides by the step angle for
    // FillAndStep.
    if (byStep && std::fabs(job.stepAngle) < kModelGeomTolerance)
        return ArrayProblem{ArrayField::StepAngle, "Enter a not null value for 'Angle between items'"};
    // FillAndStep is not covered here, but a fill angle of zero gives it 0 items and the next
    // check refuses it.
    if (!byStep && std::fabs(job.fillAngle) < kModelGeomTolerance)
        return ArrayProblem{ArrayField::FillAngle, "Enter a not null value for 'Angle to fill'"};
    // The source is one item, so fewer than two would add nothing: a fill of 0.5 with a step of
    // 0.4 holds 1 item and is refused.
    if (!byItems && job.ItemCount() < 2)
        return ArrayProblem{ArrayField::FillAngle, "The angle to fill holds fewer than 2 items"};
    const long long added = AddedCopies(job.ItemCount(), job.selectedCount);
    // The problem is put on the field that sets the number of items: the count where the method
    // has one, otherwise the step angle.
    if (added > kArrayAddedLimit)
        return ArrayProblem{byItems ? ArrayField::Items : ArrayField::StepAngle, TooManyCopies(added)};
    return std::nullopt;
}

void RegisterArrayCommands(CommandRegistry& registry)
{
    // Neither entry gives a command id or a first step: Begin sets the id when the keyword runs,
    // and the dialogs take the place of the steps.
    registry.Add({.keyword = "ARRAY", .menu = {.id = 33884, .text = "Grid Array", .send = MenuSend::Run}},
                 &MakeCommand<GridArrayCommand>);
    registry.Add({.keyword = "POLAR_ARRAY", .menu = {.id = 33885, .text = "Polar Array", .send = MenuSend::Run}},
                 &MakeCommand<PolarArrayCommand>);
}
