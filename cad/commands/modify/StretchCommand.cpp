// STRETCH: the wholly selected objects moved, and the vertices that the
// selection caught on the others moved with them.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/GripCommands.h"
#include "cad/commands/PointerInput.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/modify/DisplacementSteps.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "cad/commands/modify/TransformSelection.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/StringTable.h"

#include <memory>
#include <vector>

namespace {

constexpr int32_t kCommandStretch = 67;
constexpr int32_t kStepBasePoint = 262;
constexpr int kGripLimit = 10;
constexpr int32_t kStepVertexFinal = 316;
constexpr int32_t kStepVertexBase = 317;

std::string Counted(const char* format, int n, int v)
{
    return FormatText(format, {MessageArg{static_cast<long long>(n)}, MessageArg{static_cast<long long>(v)}});
}

// Whether the stretch was done; a vertex move that an entity refuses
// changes nothing.
bool StretchSelected(CadViewCore& core, double dx, double dy)
{
    CCadDrawing* d = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    if (!d || !curves)
        return false;
    const CSelectedGripArray& vertices = core.Pointer().pickedVertices;
    curves->SetAllGeometryChanged(false);
    if (!curves->CanMoveGripGroups(dx, dy, vertices)) {
        PrintRefusal(core);
        return false;
    }
    std::vector<CCurve*> selected;
    for (int i = 0; i < curves->GetSize(); ++i)
        if (CCurve* c = curves->GetAt(i); c && !c->IsErased() && c->IsSelected())
            selected.push_back(c);
    const int n = static_cast<int>(selected.size());
    const int v = vertices.GetSize();
    ModifyCommit commit(*d);
    CUndoStep* step = d->SetUndoAction(UndoAction::Stretch);
    bool moved = false;
    {
        CCadDrawing::ReadScope reading(*d);
        moved = curves->MoveGripGroups(dx, dy, vertices);
        if (moved)
            for (CCurve* c : selected) {
                c->MoveCurve(dx, dy);
                step->AddCurveId(c->id);
            }
    }
    if (!moved) {
        commit.Revert();
        PrintRefusal(core);
        return false;
    }
    core.Print(Counted("Stretch %i full objects and %i vertices", n, v));
    for (int i = 0; i < v; ++i)
        step->AddStretchVertex(vertices.GetAt(i)->entityId, vertices.GetAt(i)->gripIndex);
    step->SetStretch(dx, dy);
    commit.Close(core, std::string(), Counted("Stretching %i full objects and %i vertices", n, v), false);
    curves->RegenAssociatedDimensions(1, nullptr);
    curves->LimitGrips(kGripLimit);
    return true;
}

// The entities whose vertices were picked, each once.
std::vector<const CCurve*> CaughtEntities(CQVKCurves& curves, const CSelectedGripArray& vertices)
{
    std::vector<const CCurve*> out;
    int32_t last = 0;
    for (int i = 0; i < vertices.GetSize(); ++i) {
        const int32_t id = vertices.GetAt(i)->entityId;
        if (id == last)
            continue;
        last = id;
        if (const CCurve* c = curves.FindCurveById(id))
            out.push_back(c);
    }
    return out;
}

// The stretch by (dx, dy) staged on copies, as StretchSelected makes it:
// the entities whose vertices were caught with those vertices moved, the
// selected ones moved whole (unless only the vertices move); a vertex move
// that an entity refuses leaves it as it is.
void StageStretch(CadViewCore& core, double dx, double dy, StagedEdit& edit, bool selectedToo = true)
{
    CQVKCurves* curves = core.GetCurves();
    if (!curves)
        return;
    const CSelectedGripArray& vertices = core.Pointer().pickedVertices;
    const std::unique_ptr<CQVKCurves> caught = CQVKCurves::CreateSharingTables(curves);
    for (const CCurve* c : CaughtEntities(*curves, vertices))
        caught->AppendCurveKeepId(c);
    if (caught->CanMoveGripGroups(dx, dy, vertices))
        caught->MoveGripGroups(dx, dy, vertices);
    for (int i = 0; i < caught->GetSize(); ++i)
        if (const CCurve* live = curves->FindCurveById(caught->GetAt(i)->id))
            edit.Modify(*live).Copy(*caught->GetAt(i));
    for (int i = 0; selectedToo && i < curves->GetSize(); ++i)
        if (CCurve* c = curves->GetAt(i); c && !c->IsErased() && c->IsSelected())
            edit.Modify(*c).MoveCurve(dx, dy);
}

class StretchCommand : public DisplacementSteps {
public:
    StretchCommand() : DisplacementSteps(kStepBasePoint) {}

    // Starts at once with selected objects or caught vertices; otherwise the
    // selection first, collecting vertices.
    int Start(CadViewCore& core, const std::string& keyword, const KeywordStarter& row) override
    {
        CQVKCurves* curves = core.GetCurves();
        const bool any = (curves && curves->CountSelected() > 0) || core.Pointer().pickedVertices.GetSize() > 0;
        if (!any) {
            core.Pointer().stretchSelection = true;
            core.SelectFirstFor(keyword, SelectionFirstPrompt(row.selectionFirst, false));
            return 1;
        }
        KeywordStarter now = row;
        now.selectionFirst = nullptr;
        return DisplacementSteps::Start(core, keyword, now);
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.Pointer().stretchSelection = false;
        HideGrips(core);
    }

    void StageDisplacement(CadViewCore& core, double dx, double dy, StagedEdit& edit) override
    {
        StageStretch(core, dx, dy, edit);
    }
    bool ShowsDisplacementLine() const override { return true; }

    void Apply(CadViewCore& core, double dx, double dy) override { StretchSelected(core, dx, dy); }
};

// The vertex stretch that a press on a grip starts while vertices are picked:
// the picked vertices follow the cursor from the press as the staged edit,
// and a click puts them down ("B" takes another base point first).
class VertexStretchCommand : public CadCommand {
public:
    explicit VertexStretchCommand(const CPoint2D& base) : m_base(base) {}

    int Start(CadViewCore&, const std::string&, const KeywordStarter&) override { return 1; }
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        return core.GetStep() == kStepVertexFinal && token == "B";
    }
    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        if (!IsOption(core, option))
            return false;
        core.ClearDynamicElements();
        core.RefreshView(false);
        core.SetStepPromptText(kStepVertexBase, "Specify base point : ", 0);
        return true;
    }
    bool OnValue(CadViewCore& core, const std::string& text) override { return OnOption(core, text); }
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepVertexFinal:
            // Only the picked vertices move: nothing stays selected.
            core.UnselectAll(0);
            StretchSelected(core, point.x - m_base.x, point.y - m_base.y);
            core.ResetCommand(1, 1, 0, 1);
            return true;
        case kStepVertexBase:
            m_base = point;
            core.SetPickedPoint(point);
            core.SetStepPromptText(kStepVertexFinal, "Specify final point or [Base point]: ", 0);
            return true;
        default: return false;
        }
    }
    bool OnMove(CadViewCore& core, const CPoint2D& cursor) override
    {
        if (!CadCommand::OnMove(core, cursor))
            return false;
        // The entities as they were caught give way to the staged edit.
        core.stretchCollection.RemoveAllCurves();
        core.CurvaDin1.MakeSegment(core.PickedPoint(), cursor, CurveKind::Line);
        return true;
    }

protected:
    // At the final point: the picked vertices moved from the base point to
    // the cursor, as the click there moves them (only the vertices: the
    // click drops the selection first).
    bool BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) override
    {
        if (core.GetStep() != kStepVertexFinal)
            return false;
        StageStretch(core, point.x - m_base.x, point.y - m_base.y, edit, false);
        return true;
    }

private:
    CPoint2D m_base;
};

}  // namespace

std::unique_ptr<CadCommand> MakeVertexStretch(const CPoint2D& base)
{
    return std::make_unique<VertexStretchCommand>(base);
}

void RegisterStretchCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "STRETCH",
                  .commandId = kCommandStretch,
                  .firstStep = kStepBasePoint,
                  .prompt = "Specify base point or [Displacement] <Displacement>: ",
                  .selectionFirst = "stretching ",
                  .menu = {.id = 33864, .text = "Stretch", .send = MenuSend::Run}},
                 &MakeCommand<StretchCommand>);
}
