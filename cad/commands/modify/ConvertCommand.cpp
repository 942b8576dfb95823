// Conversions of the selection: to arcs (TO_ARCS), to segments by a tolerance
// or a count (TO_SEGMENTS, TO_N_SEGMENTS), the lines joined where they meet
// (CONNSEL); TO_SPLINE (polylines made splines through their vertices).

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/ConnectLines.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/collection/UndoHistory.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// Converts the selected entities, either with a value the user types or accepts, or at once for
// splines. The typed values live in the shared command defaults, so each prompt offers the last
// one used and an empty answer repeats it. Both segment commands clean up their value in Run and
// pass a small conversion to ConvertSelectedPolylines, which handles selection, undo and messages.
// Those conversions change the polyline in place, whereas TO_SPLINE adds a new entity and erases
// the old one.
constexpr int32_t kCommandToArcs = 31;
constexpr int32_t kCommandConnect = 32;
constexpr int32_t kCommandToSegments = 129;
constexpr int32_t kCommandToSegmentCount = 130;
constexpr int32_t kStepOnlyPolylines = 173;
constexpr int32_t kStepArcsTolerance = 174;
constexpr int32_t kStepConnectTolerance = 175;
constexpr int32_t kStepSegmentTolerance = 439;
constexpr int32_t kStepSegmentCount = 440;

constexpr const char* kSegments = "Conversion to segments";
// The finest tolerance of TO_SEGMENTS.
constexpr double kFinestSegmentTolerance = 0.0001;

// Every selected polyline changed by convert, as one undo step.
template <typename Convert>
void ConvertSelectedPolylines(CadViewCore& core, Convert convert)
{
    // The polylines are counted up front because the number goes into the messages and into each
    // undo record. With none selected it returns before any message or undo step, and the caller
    // still ends its command.
    CQVKCurves* curves = core.GetCurves();
    CCadDrawing* d = core.Host().GetDrawing();
    const int n = curves ? curves->CountSelectedOfKind(CurveKind::Polyline) : 0;
    if (!d || n == 0)
        return;
    curves->SetAllGeometryChanged(false);
    const MessageArg count{static_cast<long long>(n)};
    core.Print(FormatText("Converted to segments %i polylines", {count}));
    ModifyCommit commit(*d);
    CUndoStep* step = d->SetUndoAction(UndoAction::EraseModify);
    {
        CCadDrawing::ReadScope gate(*d);
        for (int i = 0; i < curves->GetSize(); ++i) {
            CCurve* c = curves->GetAt(i);
            // Other kinds of entity in the selection are passed over, by the same kind test that
            // produced n.
            if (!c || c->IsErased() || !c->IsSelected() || c->GetKind() != CurveKind::Polyline)
                continue;
            // Recorded before convert runs, so that the undo step holds the unconverted polyline.
            step->RecordCurve(c, n);
            convert(*c);
            c->SetSelected(true, 1);
        }
    }
    // Reached after the block above has ended the read scope; TO_SPLINE keeps the same order with
    // an explicit reset.
    commit.Close(core, std::string(), FormatText("Converting to segments %i polylines", {count}), false);
}

// Moves between two prompts: T leads from the yes/no question to the tolerance, and the tolerance
// leads back to the question. Only an answer to the question starts the conversion.
class ToArcsCommand : public StepCommand {
public:
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CommandDefaults& d = core.Defaults();
        if (core.GetStep() == kStepArcsTolerance) {
            double t = d.toArcsTolerance;
            // Empty or unreadable text leaves the stored tolerance as it was. The sign is ignored,
            // so -0.5 is stored as 0.5.
            if (!text.empty() && core.ParseLength(text, t))
                d.toArcsTolerance = std::fabs(t);
            // The prompt is built again so that it shows the current Y or N. Its wording repeats
            // the one registered for TO_ARCS, and the two have to be changed together.
            core.SetStepPromptText(kStepOnlyPolylines,
                                   FormatText("Apply only to polyline [Yes/No] <%s> or [Tolerance]: ",
                                              {MessageArg{std::string(d.toArcsOnlyPolylines ? "Y" : "N")}}),
                                   0);
            return true;
        }
        if (core.GetStep() != kStepOnlyPolylines)
            return false;
        // Tested before the yes/no check, which would turn T away as an unknown answer.
        if (text == "T") {
            core.SetStepPromptText(kStepArcsTolerance,
                                   FormatText("Specify tolerance <%.8f>: ", {MessageArg{d.toArcsTolerance}}), 0);
            return true;
        }
        // Only the first letter counts, so both Y and YES mean yes. Other text returns false and
        // changes no setting.
        if (!text.empty() && text[0] != 'N' && text[0] != 'Y')
            return false;
        // An empty answer keeps the stored choice and goes on to convert with it.
        if (!text.empty())
            d.toArcsOnlyPolylines = text[0] == 'Y' ? 1 : 0;
        ConvertSelectedToArcs(core, d.toArcsTolerance, d.toArcsOnlyPolylines != 0);
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }

protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        // The question takes letters, hence the text kind of step with a default, where the
        // commands below use a number kind.
        return {FormatText(row.prompt, {MessageArg{std::string(core.Defaults().toArcsOnlyPolylines ? "Y" : "N")}}),
                CommandStepKind::TextDefault};
    }
};

class ConnectCommand : public StepCommand {
public:
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (core.GetStep() != kStepConnectTolerance)
            return false;
        double& t = core.Defaults().connectTolerance;
        double typed = t;
        // The reference t writes straight into the defaults, so a typed tolerance is also offered
        // next time. Empty or unreadable text connects with the stored one.
        if (!text.empty() && core.ParseLength(text, typed))
            t = std::fabs(typed);
        ConnectSelectedLines(core, t);
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }

protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {FormatText(row.prompt, {MessageArg{core.Defaults().connectTolerance}}), CommandStepKind::RealDefault};
    }
};

// A typed value and a bare Enter both end in Run, which brings the stored tolerance into range
// before using it.
class ToSegmentsCommand : public StepCommand {
public:
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (core.GetStep() != kStepSegmentTolerance)
            return false;
        double& last = core.Defaults().toSegmentsTolerance;
        double value = last;
        // A value that cannot be read does not stop the command: the last tolerance stays and the
        // conversion runs with it.
        if (core.GetValue(text, value, 1.0))
            last = value;
        Run(core);
        return true;
    }
    bool OnEnter(CadViewCore& core) override
    {
        if (core.GetStep() != kStepSegmentTolerance)
            return false;
        Run(core);
        return true;
    }

protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {FormatText(row.prompt, {MessageArg{core.Defaults().toSegmentsTolerance}}),
                CommandStepKind::RealDefault};
    }

private:
    static void Run(CadViewCore& core)
    {
        double& last = core.Defaults().toSegmentsTolerance;
        last = std::fabs(last);
        // Written as a negated test so that a NaN is replaced too. A stored -0.5 becomes 0.5,
        // while 0 and 0.00005 become 0.0001. The result goes back into the defaults, so the next
        // prompt shows the tolerance really used.
        if (!(last > kFinestSegmentTolerance))
            last = kFinestSegmentTolerance;
        const double tolerance = last;
        ConvertSelectedPolylines(core, [tolerance](CCurve& c) { ArcsToSegments(c, tolerance); });
        core.ResetCommand(1, 1, 0, 1);
    }
};

// Works like ToSegmentsCommand with a whole number, except that a refused number keeps the prompt
// open instead of converting with the last one.
class ToSegmentCountCommand : public StepCommand {
public:
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (core.GetStep() != kStepSegmentCount)
            return false;
        int32_t& last = core.Defaults().toSegmentsCount;
        int32_t value = last;
        if (core.GetIntValue(text, value) < 0)
            return true;  // out of range: the message was shown, the prompt stays
        last = value;
        Run(core);
        return true;
    }
    bool OnEnter(CadViewCore& core) override
    {
        if (core.GetStep() != kStepSegmentCount)
            return false;
        Run(core);
        return true;
    }

protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {FormatText(row.prompt, {MessageArg{static_cast<long long>(core.Defaults().toSegmentsCount)}}),
                CommandStepKind::IntDefault};
    }

private:
    static void Run(CadViewCore& core)
    {
        int32_t& last = core.Defaults().toSegmentsCount;
        // INT32_MIN has no positive counterpart in 32 bits and std::abs would overflow on it, so
        // it becomes INT32_MAX. A stored -8 becomes 8, and 0 is raised to 1 below, so the count is
        // at least 1.
        last = last == INT32_MIN ? INT32_MAX : std::abs(last);
        if (last <= 1)
            last = 1;
        const int32_t count = last;
        ConvertSelectedPolylines(core, [count](CCurve& c) { ResamplePolyline(c, count); });
        core.ResetCommand(1, 1, 0, 1);
    }
};

constexpr int32_t kPolylineFilter = 0x20;

// Works through the selection by index, creating a spline for each suitable polyline and erasing
// the polyline. All of it goes into one undo step.
class PolylinesToSplinesCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* c = core.GetCurves();
        if (!d || !c)
            return -1;
        core.ResetCommand(0, 0, 0, 0);
        // Without a selected polyline, the rest of the selection is dropped and picking is limited
        // by the polyline filter until the keyword runs again.
        if (c->CountSelectedOfKind(CurveKind::Polyline) == 0) {
            core.UnselectAll(0);
            core.SetSelectionFilter(kPolylineFilter);
            core.SelectFirstFor(keyword, SelectionFirstPrompt("Select Polylines to convert to Splines, then press "
                                                              "'Enter' or 'Esc' to cancel the action....",
                                                              true));
            return 1;
        }
        // Sets the filter back once there is something to convert, so that it does not stay on for
        // later selections.
        core.SetSelectionFilter(-1);
        ModifyCommit commit(*d);
        CUndoStep* step = d->SetUndoAction(UndoAction::EraseModify);
        // Held in an optional so that it can be ended by hand before the commit is closed, without
        // putting the whole loop in a block.
        std::optional<CCadDrawing::ReadScope> reading(std::in_place, *d);
        int converted = 0;
        // The size is fixed before the loop, because the splines are added to the same collection
        // while it runs and must not be visited.
        const int size = c->GetSize();
        for (int i = 0; i < size; ++i) {
            CCurve* e = c->GetAt(i);
            if (!e || e->IsErased() || !e->IsSelected() || e->kind != CurveKind::Polyline)
                continue;
            CPointList points;
            // Polylines with two vertices or fewer stay as they are and are not counted.
            if (!e->GetVertices(points) || points.GetSize() <= 2)
                continue;
            const bool closed = e->IsClosed();
            const int32_t id = e->id;
            CCurve* spline = c->AddNewCurve(nullptr);
            // Copy takes over the source's id along with the rest, so the new entity's own id is
            // saved here and put back afterwards; otherwise two entities would share one id.
            const int32_t newId = spline->id;
            spline->Copy(*c->GetAt(i));
            spline->id = newId;
            // Erased only after the copy has been made, and entered in the undo step so that the
            // polyline can come back.
            c->EraseAt(i, step->eraseStep, &step->reErasedIds);
            bool smooth = false;
            // Asked separately for each closed polyline. A no still converts it, but as an
            // ordinary spline through its points with no smoothing where they meet.
            if (closed)
                smooth = GetReporter().AskYesNo(
                    0, FormatText("The Polyline with Id=%li is closed.", {MessageArg{static_cast<long long>(id)}}) +
                           "\nWill you convert it to a Spline with Smothed First/Last point?");
            if (smooth) {
                // The closed spline joins its ends by itself, so the repeated last vertex goes: A,
                // B, C, D, A is passed on as A, B, C, D.
                points.RemoveLast();
                spline->MakeClosedSpline(&points);
            } else {
                spline->MakeSplineThroughPoints(&points);
            }
            ++converted;
        }
        reading.reset();
        const MessageArg n{static_cast<long long>(converted)};
        commit.Close(core, FormatText("%i Polyline(s) converted to Spline(s)", {n}),
                     FormatText("Conversion of %i Polyline(s) to Spline(s)", {n}), true);
        return core.ResetCommand(1, 1, 0, 1);
    }
};

}  // namespace

void RegisterConvertCommands(CommandRegistry& registry)
{
    // The placeholder in each prompt has to match the argument its MakeFirstPrompt supplies: %s
    // for the letter here, %.8f for the tolerances and %i for the count.
    registry.Add({.keyword = "TO_ARCS",
                  .commandId = kCommandToArcs,
                  .firstStep = kStepOnlyPolylines,
                  .prompt = "Apply only to polyline [Yes/No] <%s> or [Tolerance]: ",
                  .reset = true,
                  .selectionFirst = "conversion to arcs",
                  .menu = {.id = 33241, .text = "Polyline: convert little adiacent segments to arcs"}},
                 &MakeCommand<ToArcsCommand>);
    registry.Add({.keyword = "CONNSEL",
                  .commandId = kCommandConnect,
                  .firstStep = kStepConnectTolerance,
                  .prompt = "Specify tolerance <%.8f>: ",
                  .reset = true,
                  .selectionFirst = "lines connecting",
                  .checkLayersFirst = true,
                  .menu = {.id = 33243, .text = "Connect lines"}},
                 &MakeCommand<ConnectCommand>);
    registry.Add({.keyword = "TO_SEGMENTS",
                  .commandId = kCommandToSegments,
                  .firstStep = kStepSegmentTolerance,
                  .prompt = "Specify tolerance <%.8f>: ",
                  .reset = true,
                  .selectionFirst = kSegments,
                  .selectionPromptWhole = true,
                  .needsPolyline = true,
                  .menu = {.id = 34160, .text = "Polyline: approximate arcs to segments", .send = MenuSend::Run}},
                 &MakeCommand<ToSegmentsCommand>);
    registry.Add({.keyword = "TO_N_SEGMENTS",
                  .commandId = kCommandToSegmentCount,
                  .firstStep = kStepSegmentCount,
                  .prompt = "Specify the number of segments <%i>: ",
                  .reset = true,
                  .selectionFirst = kSegments,
                  .selectionPromptWhole = true,
                  .needsPolyline = true,
                  .menu = {.id = 34161,
                           .text = "Polyline: approximate to N segments (all with the same length)",
                           .send = MenuSend::Run}},
                 &MakeCommand<ToSegmentCountCommand>);
    // Registers no selection text or polyline requirement, because Run checks the selection and
    // asks for it itself.
    registry.Add(
        {.keyword = "TO_SPLINE", .menu = {.id = 34173, .text = "Polyline: convert to Spline", .send = MenuSend::Run}},
        &MakeCommand<PolylinesToSplinesCommand>);
}
