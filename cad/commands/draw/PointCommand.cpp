// POINT and MPOINT (one point, or points until Esc), and DIVIDE and MEASURE,
// which put points along an object.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"
#include "cad/commands/StagedEdit.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CDrawingCommit.h"
#include "core/model/entities/EntityEditOps.h"

#include <cmath>

namespace {

constexpr int32_t kCommandPoint = 20;
constexpr int32_t kStepPoint = 109;
constexpr int32_t kStepPoints = 110;
// The rotation of the point just given, after POINT's and MPOINT's point.
constexpr int32_t kStepPointRotation = 197;
constexpr int32_t kStepPointsRotation = 198;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr int32_t kStepDivideObject = 111;
constexpr int32_t kStepDivideCount = 112;
constexpr int32_t kStepMeasureObject = 113;
constexpr int32_t kStepMeasureLength = 114;

constexpr const char* kDivide = "Select object to divide/measure: ";

// The form of the points the commands make: the view's point template.
CPointEntityParams PointForm(const PointTemplate& s)
{
    CPointEntityParams p;
    p.displayMode = s.pointDisplayMode;
    p.displayWord = s.pointDisplayWord;
    p.size = s.pointSize;
    p.label = s.pointLabel;
    p.baseAngle = s.pointRotation;
    return p;
}

// A point where the user clicks; with the template's rotation asked, the
// rotation step follows: the point turns towards the cursor, and a click or
// a typed angle places it.
class PointCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        if (IsRotationStep(step)) {
            core.Points().pointRotation = std::atan2(point.y - m_point.y, point.x - m_point.x);
            PlaceTurned(core);
            return true;
        }
        if (step != kStepPoint && step != kStepPoints)
            return false;
        if (core.Points().pointStyle == 1) {
            AskRotation(core, point, step == kStepPoints);
            return true;
        }
        CommitAt(core, point, {"New point inserted", "Inserting a new point"});
        Next(core, step == kStepPoint);
        return true;
    }
    // A typed angle (or Enter, for the last one) at the rotation step.
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (!IsRotationStep(core.GetStep()))
            return false;
        double angle = core.Points().pointRotation;
        if (!text.empty() && core.GetAngleValue(text, angle))
            core.Points().pointRotation = angle;
        PlaceTurned(core);
        return true;
    }
    bool OnEnter(CadViewCore& core) override { return OnValue(core, std::string()); }
    // The rubber band of the rotation step only: elsewhere the point appears where it is clicked.
    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        return IsRotationStep(core.GetStep()) && CadCommand::OnMove(core, point);
    }

protected:
    // At a point step the point at point; at the rotation step the point
    // given turned towards point, with the line to point as the guide.
    bool BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) override
    {
        if (IsRotationStep(core.GetStep())) {
            core.Points().MakePoint(edit.Add(), m_point, std::atan2(point.y - m_point.y, point.x - m_point.x));
            edit.Guide().MakeSegment(m_point, point, CurveKind::Line);
            return true;
        }
        const PointTemplate& t = core.Points();
        edit.Add().SetAsPoint(point.x, point.y, t.pointDisplayMode, t.pointDisplayWord, t.pointSize, t.pointLabel,
                              t.pointRotation);
        return true;
    }

private:
    static bool IsRotationStep(int32_t step) { return step == kStepPointRotation || step == kStepPointsRotation; }
    void AskRotation(CadViewCore& core, const CPoint2D& point, bool points)
    {
        m_point = point;
        core.SetPickedPoint(point);
        core.SetLastPoint(point);
        core.SetStepPromptText(points ? kStepPointsRotation : kStepPointRotation,
                               FormatText("Specify rotation angle <%.2lf\xC2\xB0>: ",
                                          {MessageArg{core.Points().pointRotation * kRadiansToDegrees}}),
                               0);
    }
    // The point given, turned by the template's rotation, as one undo step.
    void PlaceTurned(CadViewCore& core)
    {
        StagedEdit edit;
        core.Points().MakePoint(edit.Add(), m_point, core.Points().pointRotation);
        core.CommitEdit(edit, "New point inserted", "Inserting a new point");
        Next(core, core.GetStep() == kStepPointRotation);
    }
    // One point: the command ends (and repeats under MULTIPLE); MPOINT asks for the next.
    static void Next(CadViewCore& core, bool one)
    {
        if (one) {
            draw::EndAndRepeat(core);
            return;
        }
        core.ClearRubberBands();
        core.SetStepPromptText(kStepPoints, "Specify point", 0);
        core.Host().RedrawNow();
    }

    CPoint2D m_point;
};

// The object to divide is picked: nothing is selected at the start.
class DivideCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        if (step != kStepDivideObject && step != kStepMeasureObject)
            return false;
        if (core.SelezionaEx(point, false, 1, &m_id) != 1)
            return true;
        core.RefreshView(false);
        const CommandDefaults& d = core.Defaults();
        if (step == kStepDivideObject)
            core.SetStepPromptText(
                kStepDivideCount,
                FormatText("Enter the number of segments <%i>: ", {MessageArg{static_cast<long long>(d.segmentCount)}}),
                0);
        else
            core.SetStepPromptText(kStepMeasureLength,
                                   FormatText("Specify length of segment <%.2f>: ", {MessageArg{d.chordLength}}), 0);
        return true;
    }
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CommandDefaults& d = core.Defaults();
        if (core.GetStep() == kStepDivideCount) {
            if (core.GetIntValue(text, d.segmentCount) < 0 || d.segmentCount <= 1) {
                core.ReprintPrompt();
                return true;
            }
            Place(core, [&](CCurve& c, CQVKCurves& target) {
                return DivideWithPoints(c, &target, d.segmentCount, PointForm(core.Points()));
            });
            return true;
        }
        if (core.GetStep() == kStepMeasureLength) {
            draw::ReadLength(core, text, d.chordLength);
            if (std::fabs(d.chordLength) <= draw::UnitTolerance(core)) {
                core.ReprintPrompt();
                return true;
            }
            Place(core, [&](CCurve& c, CQVKCurves& target) {
                return MeasureWithPoints(c, &target, d.chordLength, PointForm(core.Points()));
            });
            return true;
        }
        return false;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override { core.UnselectAll(0); }

private:
    // The points go into the drawing under its reader gate, as one
    // transaction: a fault half-way takes back the points placed before it.
    template <class Placer>
    void Place(CadViewCore& core, Placer place)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        CCurve* picked = curves ? curves->FindCurveById(m_id) : nullptr;
        const auto said = [](int n, const char* format) {
            return FormatText(format, {MessageArg{static_cast<long long>(n)}});
        };
        if (d && picked) {
            CDrawingCommit commit(*d);
            int n = 0;
            {
                CCadDrawing::ReadScope gate(*d);
                n = place(*picked, *curves);
            }
            core.PushCommit(commit, said(n, "Inserted %i points"), said(n, "Inserting %i points"));
        } else {
            // Nothing placed: said, and no undo step.
            core.Print(said(0, "Inserted %i points"));
        }
        core.ResetCommand(1, 1, 0, 1);
        core.UnselectAll(0);
        core.RefreshView(false);
    }

    int32_t m_id = -1;
};

}  // namespace

void RegisterPointCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "POINT",
                  .commandId = kCommandPoint,
                  .firstStep = kStepPoint,
                  .prompt = "Specify point",
                  .reset = true,
                  .menu = {.id = 33223, .text = "Single Point"}},
                 &MakeCommand<PointCommand>);
    registry.Add({.keyword = "MPOINT",
                  .commandId = kCommandPoint,
                  .firstStep = kStepPoints,
                  .prompt = "Specify point",
                  .reset = true,
                  .menu = {.id = 33224, .text = "Multiple Point"}},
                 &MakeCommand<PointCommand>);
    registry.Add({.keyword = "DIVIDE",
                  .commandId = kCommandPoint,
                  .firstStep = kStepDivideObject,
                  .prompt = kDivide,
                  .selecting = 1,
                  .reset = true,
                  .menu = {.id = 33225, .text = "Divide"}},
                 &MakeCommand<DivideCommand>);
    registry.Add({.keyword = "MEASURE",
                  .commandId = kCommandPoint,
                  .firstStep = kStepMeasureObject,
                  .prompt = kDivide,
                  .selecting = 1,
                  .reset = true,
                  .menu = {.id = 33226, .text = "Measure"}},
                 &MakeCommand<DivideCommand>);
}
