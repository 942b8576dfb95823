#pragma once
// The three steps that MOVE and STRETCH share: a base point or a typed
// displacement, then the displacement or the second point. The copies that
// follow the cursor and the change itself are the command's own.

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
    // Fills the previews with copies at the base point.
    virtual void FillPreviews(CadViewCore& core) = 0;
    // The cursor moved the previews on by (dx, dy).
    virtual void MovePreviews(CadViewCore& core, double dx, double dy) = 0;
    // The change by (dx, dy); the command ends afterwards.
    virtual void Apply(CadViewCore& core, double dx, double dy) = 0;

private:
    void AskDisplacement(CadViewCore& core);
    void Finish(CadViewCore& core, double dx, double dy);

    int32_t m_first;
    CPoint2D m_base;
    CPoint2D m_previewAt;
};
