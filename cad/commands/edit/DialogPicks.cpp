#include "cad/commands/edit/DialogPicks.h"

#include "cad/commands/CadCommand.h"
#include "cad/commands/CadViewCore.h"

#include <memory>

namespace {

constexpr int32_t kStepPickPoint = 307;

class PointPick : public CadCommand {
public:
    explicit PointPick(CPoint2D& target) : m_target(target) {}

    int Start(CadViewCore&, const std::string&, const KeywordStarter&) override { return 0; }
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepPickPoint)
            return false;
        m_target = point;
        core.SetPickedPoint(point);
        const std::string keyword = core.State().pendingKeyword;
        core.ParseCommand(keyword, 0);
        return true;
    }

private:
    CPoint2D& m_target;
};

}  // namespace

void PickPointFor(CadViewCore& core, const std::string& keyword, const std::string& prompt, CPoint2D& target)
{
    CadCommandState& s = core.State();
    s.pendingKeyword = keyword;
    s.pendingCommandId = s.commandId;
    core.RunCommandObject(std::make_unique<PointPick>(target), s.commandId);
    core.SetStepPromptText(kStepPickPoint, prompt, 0);
}
