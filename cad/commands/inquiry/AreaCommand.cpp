// AREA: the area and perimeter of a polygon given vertex by vertex or of
// objects, with areas added and subtracted.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/inquiry/InquiryCommands.h"
#include "core/model/entities/CRegion.h"
#include "platform/base/StringTable.h"

namespace {

constexpr int32_t kCommandArea = 83;
// The step held by the view decides which handler takes an input: a first vertex, an object pick,
// or the further vertices.
constexpr int32_t kStepFirstVertex = 321;
constexpr int32_t kStepObjects = 322;
constexpr int32_t kStepNextVertex = 323;

enum class AreaMode { None, Add, Subtract };

// Appends a copy of source to target. Copy overwrites the id as well, so the id the new curve had
// in target is saved first and put back; otherwise the copy would carry the id of its source.
void CopyInto(CQVKCurves& target, const CCurve& source)
{
    CCurve* c = target.AddNewCurve(nullptr);
    const int32_t id = c->id;
    c->Copy(source);
    c->id = id;
}

// The vertices gather in core.Punti, and OnMove turns them into a region in movePreview2. OnEnter
// measures that region instead of working from the points. In the Add and Subtract modes the
// measured regions move on to movePreview1 and the command keeps asking for areas; with no mode it
// ends after the first valid result.
class AreaCommand : public StepCommand {
public:
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        // The letters count as options at the first vertex only; at the other steps this class
        // does not claim them.
        return core.GetStep() == kStepFirstVertex && (token == "O" || token == "A" || token == "S");
    }

    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        if (option == "O") {
            // The mode is left as it is, so areas of picked objects go into the same running total
            // as areas given by vertices.
            core.SetStepPromptText(kStepObjects, ModeLabel() + "Select objects: ", 0);
            return true;
        }
        // IsOption lets through just O, A and S, so what is not A here is S. The total is not
        // reset by the switch: 10 added and then 4 subtracted gives 6.
        m_mode = option == "A" ? AreaMode::Add : AreaMode::Subtract;
        AskFirstVertex(core, false);
        return true;
    }

    // Any entry at the object step goes back to the vertices, out of the modes.
    bool OnValue(CadViewCore& core, const std::string&) override
    {
        if (core.GetStep() != kStepObjects)
            return false;
        m_mode = AreaMode::None;
        core.SetStepPromptText(kStepFirstVertex, "Specify first vertex or [Object/Add/Subtract]: ", 0);
        return true;
    }

    bool OnEnter(CadViewCore& core) override
    {
        // Enter at the object step does the same as a typed entry: back to the first vertex with
        // no mode.
        if (core.GetStep() == kStepObjects)
            return OnValue(core, std::string());
        if (core.GetStep() != kStepNextVertex)
            return false;
        // The points can go before the measuring, since the area is read from the region that the
        // last OnMove left in movePreview2.
        core.Punti.RemoveAll();
        core.ClearRubberBands();
        CQVKCurves& preview = core.movePreview2;
        // OnMove leaves either a region or the bare outline as the last curve. The bare outline
        // means fewer than three vertices, or vertices that make no region, and both are reported
        // as an invalid area. Enter after two vertices ends up here.
        CCurve* region = preview.GetSize() > 0 ? preview.GetAt(preview.GetSize() - 1) : nullptr;
        if (!region || region->kind != CurveKind::Region) {
            core.Print("Invalid area");
            preview.RemoveAllCurves();
            // With a mode on, an invalid outline costs only that outline: the total stays and the
            // next first vertex is asked for.
            if (m_mode == AreaMode::None)
                core.ResetCommand(0, 1, 0, 1);
            else
                AskFirstVertex(core, true);
            return true;
        }
        const double area = GetArea(*region);
        core.Print(
            FormatText("Area = %.3lf    Perimeter = %.3lf", {MessageArg{area}, MessageArg{GetMeasure(*region)}}));
        if (m_mode == AreaMode::None) {
            core.ResetCommand(0, 1, 0, 1);
            return true;
        }
        // The measured areas stay in view while the total grows.
        CopyInto(core.movePreview1, *region);
        // region points into this collection, so it may be emptied only after the copy above; the
        // area is already held in a local.
        preview.RemoveAllCurves();
        AddToTotal(core, area);
        AskFirstVertex(core, true);
        return true;
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepFirstVertex:
            // Each polygon starts with an empty list, so no vertex of the one before can get into
            // its outline.
            core.Punti.RemoveAll();
            core.Punti.AddCopy(point);
            core.SetStepPromptText(kStepNextVertex, "Specify next vertex or 'Enter' for Total area: ", 0);
            return true;
        case kStepNextVertex:
            core.Punti.AddCopy(point);
            core.SetLastPoint(point);
            // The outline with the new vertex at once, as the next move would show it.
            OnMove(core, point);
            return true;
        case kStepObjects: PickObject(core, point); return true;
        default: return false;
        }
    }

    // Rebuilds the preview from the vertices given so far. The cursor is not part of the outline;
    // it only ends the line drawn from the last vertex. The list holds at least one point here,
    // because OnPoint stores the first vertex before it sets this step.
    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepNextVertex)
            return false;
        CQVKCurves& preview = core.movePreview2;
        preview.RemoveAllCurves();
        const CPointList& points = core.Punti;
        CCurve* outline = preview.AddNewCurve(nullptr);
        outline->BeginPolyline(points.GetAt(0)->x, points.GetAt(0)->y);
        for (int i = 1; i < points.GetSize(); ++i)
            outline->AddPoint(points.GetAt(i)->x, points.GetAt(i)->y);
        // The first vertex is added again at the end to close the outline.
        outline->AddPoint(points.GetAt(0)->x, points.GetAt(0)->y);
        CCurve region;
        // Two vertices enclose nothing, so the region is tried from three on. If it cannot be
        // made, the outline stays in the preview as it is.
        if (points.GetSize() >= 3 && region.MakeRegionFromCurve(*outline)) {
            region.SetColor(5);
            // The fill colour tells an area to be subtracted from one that is added or simply
            // measured.
            SetFillColor(region, m_mode == AreaMode::Subtract ? 1 : 4);
            SetFillTransparency(region, 70);
            // The outline is dropped only now that the region is built from it. The region is then
            // the last curve of the preview, where OnEnter looks for it.
            preview.RemoveAllCurves();
            CopyInto(preview, region);
        }
        const CPoint2D& last = *points.GetLast();
        core.CurvaDin1.MakeSegment(last, point, CurveKind::Line);
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.Punti.RemoveAll(); }

private:
    std::string ModeLabel() const
    {
        switch (m_mode) {
        case AreaMode::Add: return "(Mode ADD) ";
        case AreaMode::Subtract: return "(Mode SUBTRACT) ";
        default: return std::string();
        }
    }

    // Asks for the next first vertex and offers only the modes that are not on. The label is left
    // out right after an option is chosen and shown when an area is finished.
    void AskFirstVertex(CadViewCore& core, bool withLabel)
    {
        std::string prompt = withLabel ? ModeLabel() : std::string();
        switch (m_mode) {
        case AreaMode::Add: prompt += "Specify first vertex or [Object/Subtract]: "; break;
        case AreaMode::Subtract: prompt += "Specify first vertex or [Object/Add]: "; break;
        default: prompt += "Specify first vertex or [Object/Add/Subtract]: "; break;
        }
        core.SetStepPromptText(kStepFirstVertex, prompt, 0);
    }

    void AddToTotal(CadViewCore& core, double area)
    {
        // The sign comes from the mode alone: with a total of 12.5, an area of 4 gives 16.5 in Add
        // and 8.5 in Subtract. Nothing keeps the total from going below zero.
        m_total += m_mode == AreaMode::Subtract ? -area : area;
        core.Print(FormatText("Total Area = %.3lf", {MessageArg{m_total}}));
    }

    void PickObject(CadViewCore& core, const CPoint2D& point)
    {
        int32_t id = 0;
        // A pick that does not find exactly one object changes nothing, and the step stays open
        // for another try.
        if (core.SelezionaEx(point, false, 1, &id) != 1)
            return;
        CQVKCurves* curves = core.GetCurves();
        CCurve* picked = curves ? curves->FindCurveById(id) : nullptr;
        if (!picked)
            return;
        const double area = GetArea(*picked);
        const char* format = picked->kind == CurveKind::Circle ? "Area = %.3lf    Circumference = %.3lf"
                                                               : "Area = %.3lf    Perimeter = %.3lf";
        core.Print(FormatText(format, {MessageArg{area}, MessageArg{GetMeasure(*picked)}}));
        // The pick selected the object just to identify it, so the selection is cleared before the
        // command ends or goes on.
        core.UnselectAll(0);
        if (m_mode == AreaMode::None) {
            core.ResetCommand(0, 1, 0, 1);
            return;
        }
        AddToTotal(core, area);
        // The step is still the object step, so the prompt is shown again and further objects can
        // be picked into the total.
        core.ReprintPrompt();
    }

    AreaMode m_mode = AreaMode::None;
    // The running sum of the Add and Subtract modes; a measurement with no mode leaves it alone.
    double m_total = 0.0;
};

}  // namespace

void RegisterAreaCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "AREA",
                  .commandId = kCommandArea,
                  .firstStep = kStepFirstVertex,
                  .prompt = "Specify first vertex or [Object/Add/Subtract]: ",
                  .menu = {.id = 33896, .text = "Area", .send = MenuSend::Run}},
                 &MakeCommand<AreaCommand>);
}
