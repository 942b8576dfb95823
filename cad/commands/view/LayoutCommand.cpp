// The printing layouts: the manager, a new layout and the current one edited
// in the print settings sheet; the clean screen of the main frame.

#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandDialogs.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/print/PrintCommands.h"
#include "cad/commands/view/ViewCommands.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/entities/CCurve.h"

#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr const char* kNotAvailable = "Impossible to apply the command";
// A new layout starts on A4 upright less the margins the printing area page leaves.
constexpr const char* kNewLayoutPaper = "A4";
constexpr double kNewLayoutWidth = 195.0;
constexpr double kNewLayoutHeight = 257.0;
// The view grows by half of its size at a time until the area fits.
constexpr double kZoomGrowth = 0.25;
constexpr int kMaxZoomGrowths = 60;

int NewLayout(CadViewCore& core);

// The drawing a layout command works in, with its collection.
struct LayoutTarget {
    CCadDrawing& drawing;
    CQVKCurves& curves;
};

// The drawing whose layouts are edited. Without the print settings sheet the
// command is refused; without a drawing it ends. `result` is then what the
// command returns.
std::optional<LayoutTarget> FindLayoutTarget(CadViewCore& core, int& result)
{
    if (!GetCommandDialogs().printSheet) {
        core.Print(kNotAvailable);
        result = -1;
        return std::nullopt;
    }
    CCadDrawing* drawing = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    if (!drawing || !curves) {
        result = core.ResetCommand(0, 1, 0, 1);
        return std::nullopt;
    }
    return LayoutTarget{*drawing, *curves};
}

// The sheet of the current layout, or the collection's active one when the
// remembered one is gone; null when there is none.
CCurve* CurrentLayout(CQVKCurves& curves)
{
    for (int i = 0; i < curves.GetSize(); ++i)
        if (CCurve* c = curves.GetAt(i); c && !c->IsErased() && IsActivePrintSheet(*c))
            return c;
    return nullptr;
}

// Grows the visible window about its centre until it holds w x h, then zooms to it.
void ShowRoomFor(CadViewCore& core, double w, double h)
{
    CRect2D visible = core.Host().GetVisibleWindow();
    if (!(std::fabs(visible.Width()) > 0.0 && std::fabs(visible.Height()) > 0.0))
        return;
    bool grown = false;
    for (int i = 0; i < kMaxZoomGrowths && (std::fabs(visible.Width()) < w || std::fabs(visible.Height()) < h); ++i) {
        visible.Inflate(std::fabs(visible.Width()) * kZoomGrowth, std::fabs(visible.Height()) * kZoomGrowth);
        grown = true;
    }
    if (grown)
        core.Host().ZoomToRect(visible);
}

class LayoutsCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        const CommandDialogs& dialogs = GetCommandDialogs();
        if (!dialogs.layoutsManager) {
            core.Print(kNotAvailable);
            return -1;
        }
        core.UnselectAll(0);
        if (dialogs.layoutsManager(core))
            return NewLayout(core);
        core.Switches().showPrintArea = 1;
        core.RefreshView(false);
        return core.ResetCommand(0, 1, 0, 1);
    }
};

class NewLayoutCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override { return NewLayout(core); }
};

int NewLayout(CadViewCore& core)
{
    int refused = 0;
    const std::optional<LayoutTarget> target = FindLayoutTarget(core, refused);
    if (!target)
        return refused;
    CQVKCurves* curves = &target->curves;
    core.UnselectAll(0);
    auto sheet = std::make_unique<CCurve>();
    PrintSheetValues values;
    values.name = MakeUniquePrintSheetName(*curves, "Layout");
    values.paperFormat = kNewLayoutPaper;
    values.paperWidth = kNewLayoutWidth;
    values.paperHeight = kNewLayoutHeight;
    values.centre = curves->GetExtents(false).Center();
    values.scale = curves->defaultScale;
    MakePrintSheet(*sheet, *curves, values);
    CPrintSheetData& record = *GetPrintSheetData(*sheet);
    // The printer of the current layout carries over.
    if (CCurve* current = CurrentLayout(*curves))
        record.deviceMode = GetPrintSheetData(*current)->deviceMode;
    bool pickArea = false;
    if (!GetCommandDialogs().printSheet(core, record, true, pickArea))
        return core.ResetCommand(0, 1, 0, 1);
    if (record.automatic != 0 || !pickArea) {
        UpdatePrintSheet(*sheet, curves, nullptr);
        core.CurvaDin1.Copy(*sheet);
        const int before = curves->GetSize();
        if (core.InsertPreviewCurve("New printing layout inserted", "Inserting new printing layout", 1, 1) &&
            curves->GetSize() > before) {
            CCurve* inserted = curves->GetAt(curves->GetSize() - 1);
            inserted->layer = -1;
            UpdatePrintSheet(*inserted, curves, nullptr);
            SetActivePrintSheet(*curves, inserted->id);
            core.Switches().showPrintArea = 1;
        }
        core.RefreshView(false);
        return core.ResetCommand(1, 1, 0, 1);
    }
    if (core.Switches().showPrintArea) {
        core.Switches().showPrintArea = 0;
        core.RefreshView(false);
    }
    const bool byCorners = record.paperFormat.empty();
    if (!byCorners)
        ShowRoomFor(core, record.PaperToDrawing(record.paperWidth), record.PaperToDrawing(record.paperHeight));
    StartPrintAreaPlacement(core, std::move(sheet), byCorners);
    return 1;
}

// The current layout in the print settings sheet, one undo step on OK.
class LayoutCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        int refused = 0;
        const std::optional<LayoutTarget> target = FindLayoutTarget(core, refused);
        if (!target)
            return refused;
        CCadDrawing* drawing = &target->drawing;
        CQVKCurves* curves = &target->curves;
        CCurve* sheet = CurrentLayout(*curves);
        if (!sheet) {
            sheet = curves->FindCurveById(GetActivePrintSheet(*curves, drawing));
            if (!sheet || !GetPrintSheetData(*sheet))
                return core.ResetCommand(0, 1, 0, 1);
            SetActivePrintSheet(*curves, sheet->id);
        }
        core.UnselectAll(0);
        ModifyCommit commit(*drawing);
        drawing->SetUndoAction(UndoAction::Modify)->RecordCurve(sheet, 0);
        const std::vector<int32_t> ids{sheet->id};
        const std::vector<std::vector<uint8_t>> before = ModifyCommit::Records(*curves, ids);
        bool pickArea = false;
        if (GetCommandDialogs().printSheet(core, *GetPrintSheetData(*sheet), false, pickArea)) {
            UpdatePrintSheet(*sheet, curves, nullptr);
            commit.Close(core, "Printing layout modified", "Modifying printing layout", true);
            core.Switches().showPrintArea = 1;
        } else {
            // Cancelled: the sheet as it was.
            commit.RevertIfChanged(*curves, ids, before);
        }
        core.RefreshView(false);
        return core.ResetCommand(0, 1, 0, 1);
    }
};

// CLEANSCREENON / CLEANSCREENOFF: the main frame shows or leaves its clean
// screen; a second ON or an OFF without ON changes nothing and still resets.
class CleanScreenCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        const CommandDialogs& dialogs = GetCommandDialogs();
        if (!dialogs.cleanScreen) {
            core.Print(kNotAvailable);
            return -1;
        }
        dialogs.cleanScreen(keyword == "CLEANSCREENON");
        return core.ResetCommand(0, 1, 1, 1);
    }
};

}  // namespace

void RegisterLayoutCommands(CommandRegistry& registry)
{
    registry.Add(
        {.keyword = "LAYOUTS", .menu = {.id = 34040, .text = "Printing layouts manager....", .send = MenuSend::Run}},
        &MakeCommand<LayoutsCommand>);
    registry.Add({.keyword = "NEW_LAYOUT", .menu = {.id = 34043, .text = "New Printing layout", .send = MenuSend::Run}},
                 &MakeCommand<NewLayoutCommand>);
    registry.Add(
        {.keyword = "LAYOUT",
         .menu = {.id = 34046, .text = "Modify current Printing layout", .send = MenuSend::Run, .enabledByView = true}},
        &MakeCommand<LayoutCommand>);
    // The menu entry sends ON or OFF by the mode (the drawing window decides).
    registry.Add({.keyword = "CLEANSCREENON", .menu = {.id = 33755, .text = "Clean screen"}},
                 &MakeCommand<CleanScreenCommand>);
    registry.Add({.keyword = "CLEANSCREENOFF"}, &MakeCommand<CleanScreenCommand>);
}
