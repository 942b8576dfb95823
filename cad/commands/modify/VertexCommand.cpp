// DEL_VERTEX and ADD_VERTEX: a vertex removed from, or added to, a polyline,
// a spline or a region, picked by a click or (removal) typed by its number.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/EditPicks.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/VertexEdit.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr int32_t kCommandDeleteVertex = 115;
constexpr int32_t kCommandAddVertex = 116;
// Each command runs in two phases: an object step, where a click selects the entity, and a vertex
// step, where the edit is made. The handlers tell the phases apart by these step numbers.
constexpr int32_t kStepDeleteObject = 425;
constexpr int32_t kStepDeleteVertex = 426;
constexpr int32_t kStepAddObject = 427;
constexpr int32_t kStepAddVertex = 428;

// The typed vertex number: leading blanks, an optional sign, then digits; 0 without digits.
long VertexNumber(const std::string& text)
{
    std::size_t i = 0;
    // The cast matters because isspace and isdigit are undefined for negative char values, which
    // letters outside ASCII can have.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    // The sign is read and stepped over in one expression. "-3" gives -3, "+3" and "3x" give 3,
    // and "x" gives 0, since reading stops at the first character that is not a digit.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 1000000000L; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// One class serves both commands. Begin chooses between the object and the vertex step from the
// current selection, and Apply carries out the edit that OnPoint or OnValue hands it as a lambda.
class VertexCommand : public StepCommand {
public:
    explicit VertexCommand(bool adding) : m_adding(adding) {}

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        // Typed input counts in the removal's vertex step alone; a new vertex needs a position, so
        // the adding steps pass the text on.
        if (core.GetStep() != kStepDeleteVertex)
            return false;
        const long number = VertexNumber(text);
        // Text without digits reads as 0 and lands here with negative numbers: the command ends
        // and the entity is left as it was.
        if (number <= 0) {
            core.ResetCommand(1, 1, 0, 1);
            return true;
        }
        // The user counts vertices from 1 and RemoveVertex from 0, so a typed 1 removes index 0.
        Apply(core, [&](CCurve& e) { return RemoveVertex(e, static_cast<int>(number - 1)); });
        return true;
    }

    bool OnEnter(CadViewCore& core) override
    {
        if (core.GetStep() != kStepDeleteVertex)
            return false;
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepDeleteObject:
        case kStepAddObject:
            // The pick's result is not looked at, because Begin reads the selection again: a
            // missed click or an unsuitable entity brings back the object prompt.
            core.SelezionaEx(point, false, 1);
            Begin(core);
            return true;
        case kStepDeleteVertex: Apply(core, [&](CCurve& e) { return RemoveVertexNear(e, point); }); return true;
        case kStepAddVertex: Apply(core, [&](CCurve& e) { return InsertVertexNear(e, point); }); return true;
        default: return false;
        }
    }

protected:
    // The text and the number passed in stay unused, since Begin picks its own prompt. An entity
    // selected before the command started goes straight to the vertex step if it can take the
    // edit.
    std::optional<int> AskForOneObject(CadViewCore& core, const std::string&, int) override
    {
        Begin(core);
        return 1;
    }

private:
    // The vertex step when the first selected entity can take the edit, else
    // the object step with nothing selected.
    void Begin(CadViewCore& core)
    {
        core.SetCommandId(m_adding ? kCommandAddVertex : kCommandDeleteVertex);
        CQVKCurves* curves = core.GetCurves();
        CCurve* e = curves ? curves->GetFirstSelected() : nullptr;
        if (e && (m_adding ? CanInsertVertex(*e) : CanRemoveVertex(*e))) {
            if (m_adding)
                core.SetStepPromptText(kStepAddVertex, "Specify the point where the new vertex will be inserted: ", 0);
            else
                core.SetStepPromptText(kStepDeleteVertex,
                                       "Select the vertex to delete or specify its numerical index: ", 0);
        } else {
            // The unsuitable entity must be deselected, or GetFirstSelected could return it again
            // after the next click. A non-null e implies that curves is non-null too.
            if (e)
                curves->SelectAll(false, 0);
            if (m_adding)
                core.SetStepPromptText(kStepAddObject, "Select the object to which you want to add a vertex: ", 1);
            else
                core.SetStepPromptText(kStepDeleteObject,
                                       "Select the object to which you want to delete a vertex: ", 1);
        }
        core.RefreshView(false);
    }

    // Opens a change on the first selected entity, runs the edit, then closes the change when the
    // edit returns true and reverts it otherwise. The edit receives the live entity, not a copy.
    template <typename Edit>
    void Apply(CadViewCore& core, Edit edit)
    {
        CQVKCurves* curves = core.GetCurves();
        CCurve* e = curves ? curves->GetFirstSelected() : nullptr;
        // The null cases chain: no entity gives no change, and no change gives no drawing, so the
        // edit is skipped and just the reset at the end runs.
        const std::unique_ptr<ModifyCommit> change = e ? BeginEntityChange(core, *e) : nullptr;
        if (CCadDrawing* d = change ? core.Host().GetDrawing() : nullptr) {
            bool done = false;
            {
                // A backup written meanwhile must never see a half-changed entity.
                CCadDrawing::ReadScope gate(*d);
                done = edit(*e);
            }
            // The inner block has ended the read scope, so Close and Revert run without it.
            if (done) {
                if (m_adding)
                    change->Close(core, "New vertex added", "Adding new vertex", true);
                else
                    change->Close(core, "Vertex deleted", "Deleting vertex", true);
            } else {
                core.Print("Impossible to apply the command");
                change->Revert();
            }
        }
        // Reached on every path, so one start of the command edits at most one vertex.
        core.ResetCommand(1, 1, 0, 1);
    }

    bool m_adding;
};

}  // namespace

void RegisterVertexCommands(CommandRegistry& registry)
{
    // A lambda builds the command because the constructor needs the flag; false stands for removal
    // and true for adding, and it must match the command id and first step beside it.
    registry.Add({.keyword = "DEL_VERTEX",
                  .commandId = kCommandDeleteVertex,
                  .firstStep = kStepDeleteObject,
                  .menu = {.id = 34081, .text = "Delete vertex", .send = MenuSend::Run}},
                 [] { return std::unique_ptr<CadCommand>(std::make_unique<VertexCommand>(false)); });
    registry.Add({.keyword = "ADD_VERTEX",
                  .commandId = kCommandAddVertex,
                  .firstStep = kStepAddObject,
                  .menu = {.id = 34080, .text = "Add new vertex", .send = MenuSend::Run}},
                 [] { return std::unique_ptr<CadCommand>(std::make_unique<VertexCommand>(true)); });
}
