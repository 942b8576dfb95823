// WPOLYGON and CPOLYGON: objects selected inside, or crossing, a polygon
// given vertex by vertex. Started while another command selects, it returns
// to that command when the polygon is done.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/select/SelectCommands.h"
#include "core/model/entities/CCurve.h"

namespace {

// Collects the vertices of a selection polygon and, on Enter, selects the objects by it. All state
// lives in the core: Punti holds the vertices, CurvaDin3 the polyline drawn so far and
// polygonRegion the closed preview that follows the cursor. Both ways of starting save the
// interrupted command, set the mode from the keyword and empty these three. OnPoint and the Undo
// option must keep Punti and CurvaDin3 in step, since OnMove and OnEnter build on Punti alone.
constexpr int32_t kCommandPolygonSelection = 46;
constexpr int32_t kStepVertices = 194;

constexpr const char* kVerticesPrompt =
    "Specify vertices of selection polygon, then press 'Enter' to confirm or [Undo] : ";

class PolygonSelectionCommand : public StepCommand {
public:
    // Over a running command only while a press is held (a window being dragged).
    bool StartTransparent(CadViewCore& core, const std::string& keyword) override
    {
        if (core.GetSelectionState() != SelectionState::PressRelative)
            return false;
        // The mode is 1 for WPOLYGON (objects inside) and 0 for CPOLYGON (inside or crossed). It
        // is kept in the defaults, where OnMove and OnEnter read it later.
        core.Defaults().polygonWindowMode = keyword == "WPOLYGON" ? 1 : 0;
        // The running command has to be saved before SetCommandId puts this command's id in its
        // place.
        core.SaveInterruptedCommand();
        core.SetCommandId(kCommandPolygonSelection);
        ClearPolygon(core);
        core.SetStepPromptText(kStepVertices, kVerticesPrompt, 0);
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string& keyword, int) override
    {
        core.SaveInterruptedCommand();
        core.Defaults().polygonWindowMode = keyword == "WPOLYGON" ? 1 : 0;
        ClearPolygon(core);
    }

public:
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        // U counts as an option only while vertices are being given.
        return core.GetStep() == kStepVertices && token == "U";
    }
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepVertices)
            return false;
        // Punti is tested before the new point goes in, so an empty list means that this is the
        // first vertex and the polyline has to be begun rather than extended.
        if (core.Punti.GetSize() == 0)
            core.CurvaDin3.BeginPolyline(point.x, point.y);
        else
            core.CurvaDin3.AddPoint(point.x, point.y);
        core.Punti.AddPoint(point.x, point.y);
        return true;
    }
    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepVertices || core.Punti.GetSize() == 0)
            return false;
        // The polygon closed through the cursor.
        CCurve& region = core.polygonRegion;
        // The preview is rebuilt from Punti at each move, because its last two points change with
        // the cursor. With vertices A and B and the cursor at C it runs A, B, C, A.
        region.BeginPolyline(core.Punti.GetAt(0)->x, core.Punti.GetAt(0)->y);
        for (int i = 1; i < core.Punti.GetSize(); ++i)
            region.AddPoint(core.Punti.GetAt(i)->x, core.Punti.GetAt(i)->y);
        region.AddPoint(point.x, point.y);
        region.AddPoint(core.Punti.GetAt(0)->x, core.Punti.GetAt(0)->y);
        const bool window = core.Defaults().polygonWindowMode != 0;
        region.SetColor(window ? kWindowColour : kCrossingColour);
        // A crossing polygon is shown in the selected state and a window polygon is not, so the
        // two differ by more than their colour.
        region.SetSelected(!window, 0);
        return true;
    }
    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        if (option != "U")
            return false;
        // The first vertex is not removed: with A, B, C an undo leaves A, B and the next leaves A,
        // after which U only repeats the prompt.
        if (core.Punti.GetSize() > 1) {
            core.Punti.RemoveAt(core.Punti.GetSize() - 1);
            // The polyline is cleared and drawn again from the remaining vertices, so that it
            // matches Punti exactly.
            core.CurvaDin3.Clear(false, false);
            core.CurvaDin3.BeginPolyline(core.Punti.GetAt(0)->x, core.Punti.GetAt(0)->y);
            for (int i = 1; i < core.Punti.GetSize(); ++i)
                core.CurvaDin3.AddPoint(core.Punti.GetAt(i)->x, core.Punti.GetAt(i)->y);
            // The click, picked and last points go back to the vertex that is now last; otherwise
            // they would still refer to the removed one.
            const CPoint2D last = *core.Punti.GetAt(core.Punti.GetSize() - 1);
            core.SetClickPoint(last);
            core.SetPickedPoint(last);
            core.SetLastPoint(last);
        }
        core.SetStepPromptText(kStepVertices, kVerticesPrompt, 0);
        return true;
    }
    bool OnEnter(CadViewCore& core) override
    {
        if (core.GetStep() != kStepVertices)
            return false;
        // Fewer than three vertices enclose nothing, so Enter then ends the command without
        // selecting. Otherwise the first vertex is repeated to close the polygon: three vertices
        // become four points.
        if (core.Punti.GetSize() > 2) {
            core.Punti.AddPoint(core.Punti.GetAt(0)->x, core.Punti.GetAt(0)->y);
            core.SelezionaPoligonale(core.Defaults().polygonWindowMode != 0);
        }
        // SelezionaPoligonale is given only the mode, so the polygon must stay in the core until
        // it has returned. Clearing earlier would leave it nothing to select by.
        ClearPolygon(core);
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }

private:
    static constexpr int kWindowColour = 5;
    static constexpr int kCrossingColour = 1;

    static void ClearPolygon(CadViewCore& core)
    {
        // Leftover points would join the next polygon, because OnPoint begins a new polyline only
        // when Punti is empty.
        core.Punti.RemoveAll();
        core.CurvaDin3.Clear(false, false);
        core.polygonRegion.Clear(false, false);
    }
};

}  // namespace

void RegisterPolygonSelectionCommands(CommandRegistry& registry)
{
    // Both keywords share the id, step, prompt and class; only the menu entry differs here. The
    // command tells them apart by the keyword it is started with.
    for (auto [keyword, menu] :
         {std::pair{"WPOLYGON", CommandMenuEntry{.id = 33586, .text = "Select all objects included in polygon"}},
          {"CPOLYGON", CommandMenuEntry{.id = 33811, .text = "Select all objects included or clipped by polygon"}}})
        registry.Add({.keyword = keyword,
                      .commandId = kCommandPolygonSelection,
                      .firstStep = kStepVertices,
                      .prompt = kVerticesPrompt,
                      .menu = menu},
                     &MakeCommand<PolygonSelectionCommand>);
}
