// Commands that do their work in a dialog and end: the math polylines, the
// properties of the selection, the options sheet and the current text style.

#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandDialogs.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/TextRows.h"
#include "cad/commands/edit/EditCommands.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/StringTable.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Runs commands that open one dialog, apply its answer and finish within a single Run call. Each
// class takes its dialog from GetCommandDialogs; when that entry is unset it prints this text and
// returns -1 before changing anything. Otherwise Run leaves through ResetCommand, whether the
// dialog was confirmed or cancelled. RegisterDialogCommands ties the keywords and menu entries to
// the classes, and the math keywords share one class that tells them apart by the keyword it
// receives.
constexpr const char* kNotAvailable = "Impossible to apply the command";

struct MathPolylineRow {
    const char* keyword;
    MathPolylineForm form;
    CommandMenuEntry menu;
};

// Read twice: registration takes keyword and menu, Run takes keyword and form. The array size must
// equal the number of rows, because a spare element would hold a null keyword, which Run would
// compare with a std::string.
constexpr std::array<MathPolylineRow, 4> kMathPolylines{{
    {"MATH_PLINE_C", MathPolylineForm::Cartesian, {.id = 34178, .text = "Cartesian: y = f(x)", .send = MenuSend::Run}},
    {"MATH_PLINE_CP",
     MathPolylineForm::CartesianParametric,
     {.id = 34180, .text = "Cartesian parametric: x = f(t) ; y = g(t)", .send = MenuSend::Run}},
    {"MATH_PLINE_P",
     MathPolylineForm::Polar,
     {.id = 34182, .text = "Polar: r = f(a)  with r=radius; a=angle", .send = MenuSend::Run}},
    {"MATH_PLINE_PP",
     MathPolylineForm::PolarParametric,
     {.id = 34183, .text = "Polar parametric: r = f(t) ; a = g(t) with r=radius; a=angle", .send = MenuSend::Run}},
}};

// Fills the one %i of format: "Modifying %i objects" with 3 gives "Modifying 3 objects".
std::string Counted(const char* format, int count)
{
    return FormatText(format, {MessageArg{static_cast<long long>(count)}});
}

// A polyline through the points the dialog sampled.
class MathPolylineCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        const CommandDialogs& dialogs = GetCommandDialogs();
        if (!dialogs.mathPolyline) {
            core.Print(kNotAvailable);
            return -1;
        }
        // Done before the dialog opens, so the selection is gone even when the user cancels.
        core.UnselectAll(0);
        MathPolylineForm form = MathPolylineForm::Cartesian;
        // MATH_PLINE_P, for example, ends with Polar. A keyword without a row would keep the
        // Cartesian default.
        for (const MathPolylineRow& row : kMathPolylines)
            if (keyword == row.keyword)
                form = row.form;
        const std::optional<CPointList> points = dialogs.mathPolyline(core, form);
        // Cancelling gives no list, and fewer than two points make no segment; both go straight to
        // the reset below.
        if (points && points->GetSize() > 1) {
            core.ClearRubberBands();
            // The line is built in the view's preview curve, because InsertPreviewCurve takes it
            // from there and not as an argument. With three points, BeginPolyline takes the first
            // and AddPoint runs twice.
            CCurve& line = core.CurvaDin1;
            line.BeginPolyline(points->GetAt(0)->x, points->GetAt(0)->y);
            for (int i = 1; i < points->GetSize(); ++i)
                line.AddPoint(points->GetAt(i)->x, points->GetAt(i)->y);
            // The view zooms only when the insertion reports success.
            if (core.InsertPreviewCurve("Created new Math Polyline", "Creating new Math Polyline", 1, 1))
                core.ZoomExtents();
        }
        return core.ResetCommand(1, 1, 0, 1);
    }
};

// The properties dialog on the selection, one undo step when it changed it.
class PropertyCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        const CommandDialogs& dialogs = GetCommandDialogs();
        if (!dialogs.properties) {
            core.Print(kNotAvailable);
            return -1;
        }
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        // Without a selection the dialog does not open and the command simply ends.
        if (!d || !curves || curves->CountSelected() == 0)
            return core.ResetCommand(0, 1, 0, 1);
        curves->SetAllGeometryChanged(false);
        // The selected records are kept first: the dialog changes the entities themselves.
        ModifyCommit commit(*d);
        // Ids are kept instead of pointers, and the same list serves the records before and after
        // the dialog. Empty slots and erased entities are left out.
        std::vector<int32_t> ids;
        for (int i = 0; i < curves->GetSize(); ++i)
            if (CCurve* c = curves->GetAt(i); c && c->IsSelected() && !c->IsErased())
                ids.push_back(c->id);
        const std::vector<std::vector<uint8_t>> before = ModifyCommit::Records(*curves, ids);
        // Each entity is announced to the commit before the dialog can alter it.
        for (int32_t id : ids)
            commit.Commit().Modify(id);
        // Counted before the dialog, so the messages give the number selected when it opened.
        const int selected = curves->CountSelected();
        // The dialog's answer and a comparison of record contents choose one of three ends. A
        // property that is changed and then set back gives equal records, so it counts as no
        // change; one differing record among five is enough to close the commit as an undo step.
        if (!dialogs.properties(core))
            commit.RevertIfChanged(*curves, ids, before);  // cancelled: every record as it was
        else if (ModifyCommit::Records(*curves, ids) == before)
            commit.Drop();  // OK without a change: no undo step
        else
            commit.Close(core, Counted("Modifying %i objects", selected), Counted("Modifed %i objects", selected),
                         true);
        core.RefreshView(false);
        return core.ResetCommand(1, 1, 0, 1);
    }
};

class OptionsCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        const CommandDialogs& dialogs = GetCommandDialogs();
        if (!dialogs.options) {
            core.Print(kNotAvailable);
            return -1;
        }
        // Nothing is read back from the dialog here, so applying the options is left to the dialog
        // itself.
        dialogs.options(core);
        return core.ResetCommand(0, 1, 0, 1);
    }
};

// The current text style edited on a copy; OK puts it back into the table
// under its (possibly new) name, which becomes the current one.
class CurrentTextStyleCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        const CommandDialogs& dialogs = GetCommandDialogs();
        if (!dialogs.textStyle) {
            core.Print(kNotAvailable);
            return -1;
        }
        CQVKCurves* curves = core.GetCurves();
        CTextStyleTable* table = curves ? curves->GetTextStyleTable() : nullptr;
        // The host's current style comes first; the name kept for text placement stands in when
        // the host has none.
        const std::string current =
            core.Host().GetCurrentTextStyle().value_or(core.KeptRecord<TextPlacement>().styleName);
        // A missing table or an unknown name leaves style null, and the command ends without a
        // dialog.
        CTextStyle* style = table ? table->FindByName(current) : nullptr;
        if (style) {
            // Cancelling only discards this copy. The style pointer is used again after OK, so the
            // table entry must stay in place while the dialog is open.
            CTextStyle edited = *style;
            if (dialogs.textStyle(core, edited)) {
                // A new name that another style holds gets a free one.
                if (StyleNameKey(edited.name) != StyleNameKey(style->name))
                    table->MakeUniqueName(edited);
                *style = edited;
                // The entry was overwritten in place, perhaps with another name, so the name index
                // must be built anew before the next lookup.
                table->RebuildIndex();
                // Uses edited.name after MakeUniqueName may have altered it. The kept record and
                // the host get the same name, so both sources that the next run can read agree.
                core.KeptRecord<TextPlacement>().styleName = edited.name;
                core.Host().SetCurrentTextStyle(edited.name);
                if (CCadDrawing* d = core.Host().GetDrawing())
                    d->SetModified();
                core.Host().SetModified();
                core.Host().ShowSelectionFormat();
            }
        }
        return core.ResetCommand(0, 1, 0, 1);
    }
};

}  // namespace

void RegisterDialogCommands(CommandRegistry& registry)
{
    // One factory serves all rows; only the keyword handed to Run tells the resulting commands
    // apart.
    for (const MathPolylineRow& row : kMathPolylines)
        registry.Add({.keyword = row.keyword, .menu = row.menu}, &MakeCommand<MathPolylineCommand>);
    registry.Add({.keyword = "PROPERTY",
                  .menu = {.id = 34071, .text = "Properties....", .send = MenuSend::Run, .enabledByView = true}},
                 &MakeCommand<PropertyCommand>);
    registry.Add({.keyword = "OPTIONS", .menu = {.id = 34061, .text = "Options....", .send = MenuSend::Run}},
                 &MakeCommand<OptionsCommand>);
    registry.Add(
        {.keyword = "CSTYLE",
         .menu = {.id = 34063, .text = "Modify current Text Style", .send = MenuSend::Run, .enabledByView = true}},
        &MakeCommand<CurrentTextStyleCommand>);
}
