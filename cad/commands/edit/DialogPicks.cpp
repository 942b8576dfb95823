/*
 * Lets a dialog fetch one value from the drawing and then open again. Each public function goes
 * through StartPick, which holds the dialog's keyword, makes a pick object the running command and
 * sets its step and prompt. The pick accepts input only in its own step, writes the result
 * straight into the caller's target and runs the held keyword through ReturnToDialog. Targets are
 * written only once the input is complete, so an unfinished pick leaves the old values.
 */
#include "cad/commands/edit/DialogPicks.h"

#include "cad/commands/CadCommand.h"
#include "cad/commands/CadViewCore.h"

#include <memory>

namespace {

// A vector pick has two steps because its OnPoint tells the first click from the second by the
// step alone.
constexpr int32_t kStepPickDistance = 305;
constexpr int32_t kStepPickAngle = 306;
constexpr int32_t kStepPickPoint = 307;
constexpr int32_t kStepPickFirstVertex = 308;
constexpr int32_t kStepPickSecondVertex = 309;

// Runs the keyword that asked for the pick again: its dialog reopens.
void ReturnToDialog(CadViewCore& core)
{
    // A local copy, so the text stays valid if ParseCommand changes the held keyword. Handlers
    // call this last and touch no member afterwards, since running another command may replace the
    // pick.
    const std::string keyword = core.PendingKeyword();
    core.ParseCommand(keyword, 0);
}

class PointPick : public CadCommand {
public:
    explicit PointPick(CPoint2D& target) : m_target(target) {}

    // Nothing to prepare: StartPick sets the step and the prompt itself.
    int Start(CadViewCore&, const std::string&, const KeywordStarter&) override { return 0; }
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepPickPoint)
            return false;
        m_target = point;
        core.SetPickedPoint(point);
        ReturnToDialog(core);
        return true;
    }

private:
    CPoint2D& m_target;
};

// A distance or an angle: typed, or given by two clicks through the engine's
// two-point value entry, which comes back here as a typed value.
class ValuePick : public CadCommand {
public:
    // The angle flag picks the step, the kind of two-click entry and the text reader, so the three
    // always match.
    ValuePick(double& target, bool angle) : m_target(target), m_angle(angle) {}

    int Start(CadViewCore&, const std::string&, const KeywordStarter&) override { return 0; }
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != Step())
            return false;
        core.StartPickValue(m_angle ? 1 : 0, point);
        return true;
    }
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (core.GetStep() != Step())
            return false;
        double value = 0.0;
        const bool read = m_angle ? core.GetAngleValue(text, value) : core.GetValue(text, value, 1.0);
        // Text that cannot be read leaves the target alone and asks again; true is returned
        // because the input has been dealt with.
        if (!read) {
            core.ReprintPrompt();
            return true;
        }
        // The value is stored unconverted, so any change of angle unit has to happen in
        // GetAngleValue.
        m_target = value;
        ReturnToDialog(core);
        return true;
    }

private:
    int32_t Step() const { return m_angle ? kStepPickAngle : kStepPickDistance; }

    double& m_target;
    bool m_angle;
};

// Each of the three targets may be null and is then skipped. The differences keep their sign: from
// (2,3) to (10,7) they are 8 and 4, from (2,3) to (1,1) they are -1 and -2.
class VectorPick : public CadCommand {
public:
    VectorPick(double* dx, double* dy, CRect2D* rect) : m_dx(dx), m_dy(dy), m_rect(rect) {}

    int Start(CadViewCore&, const std::string&, const KeywordStarter&) override { return 0; }
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() == kStepPickFirstVertex) {
            m_first = point;
            core.SetPickedPoint(point);
            core.SetLastPoint(point);
            // Changing the step makes the next click the second vertex and lets OnMove start
            // drawing.
            core.SetStepPromptText(kStepPickSecondVertex, "Specify second vertex: ", 0);
            return true;
        }
        if (core.GetStep() != kStepPickSecondVertex)
            return false;
        if (m_dx)
            *m_dx = point.x - m_first.x;
        if (m_dy)
            *m_dy = point.y - m_first.y;
        if (m_rect)
            m_rect->SetFromCorners(m_first.x, m_first.y, point.x, point.y);
        // The preview rectangle must go before the dialog comes back.
        core.ClearRubberBands();
        ReturnToDialog(core);
        return true;
    }
    // The rectangle from the first vertex to the cursor.
    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepPickSecondVertex)
            return false;
        CCurve& band = core.CurvaDin1;
        // Started afresh on each move, with the first corner repeated to close the outline: (2,3),
        // (10,3), (10,7), (2,7), (2,3).
        band.BeginPolyline(m_first.x, m_first.y);
        band.AddPoint(point.x, m_first.y);
        band.AddPoint(point.x, point.y);
        band.AddPoint(m_first.x, point.y);
        band.AddPoint(m_first.x, m_first.y);
        return true;
    }

private:
    double* m_dx;
    double* m_dy;
    CRect2D* m_rect;
    CPoint2D m_first;
};

// Makes the pick the running command: the keyword waits, the command id stays.
void StartPick(CadViewCore& core, const std::string& keyword, std::unique_ptr<CadCommand> pick, int32_t step,
               const std::string& prompt)
{
    core.HoldPendingKeyword(keyword);
    core.RunCommandObject(std::move(pick), core.GetCommandId());
    // Set after the pick has become the running command, so that this step and prompt are the ones
    // in force.
    core.SetStepPromptText(step, prompt, 0);
}

}  // namespace

void PickPointFor(CadViewCore& core, const std::string& keyword, const std::string& prompt, CPoint2D& target)
{
    StartPick(core, keyword, std::make_unique<PointPick>(target), kStepPickPoint, prompt);
}

void PickDistanceFor(CadViewCore& core, const std::string& keyword, const std::string& prompt, double& target)
{
    StartPick(core, keyword, std::make_unique<ValuePick>(target, false), kStepPickDistance, prompt);
}

void PickAngleFor(CadViewCore& core, const std::string& keyword, const std::string& prompt, double& target)
{
    StartPick(core, keyword, std::make_unique<ValuePick>(target, true), kStepPickAngle, prompt);
}

void PickVectorFor(CadViewCore& core, const std::string& keyword, const std::string& prompt, double* dx, double* dy,
                   CRect2D* rect)
{
    StartPick(core, keyword, std::make_unique<VectorPick>(dx, dy, rect), kStepPickFirstVertex, prompt);
}
