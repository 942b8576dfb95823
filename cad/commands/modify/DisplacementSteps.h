#pragma once
// The three steps that MOVE and STRETCH share: a base point or a typed
// displacement, then the displacement or the second point. The command
// stages its change by a displacement (the rubber band at the second point
// shows it, BuildEdit) and applies the change by the displacement given.

#include "cad/commands/StepCommand.h"
#include "core/geometry/CPoint2D.h"

class DisplacementSteps : public StepCommand {
public:
    // firstStep: the base-point step; the displacement step and the
    // second-point step follow it.
    explicit DisplacementSteps(int32_t firstStep) : m_first(firstStep) {}

    bool IsOption(const CadViewCore& core, const std::string& token) const override;
    bool OnOption(CadViewCore& core, const std::string& option) override;
    bool OnValue(CadViewCore& core, const std::string& text) override;
    bool OnEnter(CadViewCore& core) override;
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override;
    bool OnMove(CadViewCore& core, const CPoint2D& point) override;

protected:
    // The change by (dx, dy) staged on copies: the rubber band.
    virtual void StageDisplacement(CadViewCore& core, double dx, double dy, StagedEdit& edit) = 0;
    // Whether the rubber band also shows the line from the base point to the cursor.
    virtual bool ShowsDisplacementLine() const { return false; }
    // The change by (dx, dy); the command ends afterwards.
    virtual void Apply(CadViewCore& core, double dx, double dy) = 0;
    // At the second point: the change by the cursor's displacement from the base point.
    bool BuildEdit(CadViewCore& core, const CPoint2D& point, StagedEdit& edit) override;

private:
    void AskDisplacement(CadViewCore& core);
    void Finish(CadViewCore& core, double dx, double dy);

    int32_t m_first;
    CPoint2D m_base;
};
