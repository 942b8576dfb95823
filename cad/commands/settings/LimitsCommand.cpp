// LIMITS: the drawing limits' corners, and whether points outside are refused.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/settings/SettingsCommands.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/model/collection/CQVKCurves.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>

namespace {

// Sets the drawing limits from two picked corners, or switches them on or off at the first prompt.
// The first corner is kept in m_first while the command moves from the lower-left to the
// upper-right step; the second corner completes the rectangle, which is widened to hold the
// existing geometry. Nothing is written to the drawing until the second corner is accepted or ON
// or OFF is given, and each of these marks the document as modified.
constexpr int32_t kCommandLimits = 109;
constexpr int32_t kStepLowerLeft = 412;
constexpr int32_t kStepUpperRight = 413;
// A second corner nearer the first than this many length tolerances is not taken.
constexpr double kCornerTolerances = 100.0;

class LimitsCommand : public StepCommand {
protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        // Without a drawing the prompt still has to be filled, so it shows 0, 0 and OFF.
        CCadDrawing* drawing = core.Host().GetDrawing();
        const double x = drawing ? drawing->limits.left : 0.0;
        const double y = drawing ? drawing->limits.bottom : 0.0;
        const bool on = drawing && drawing->limitsOn;
        // The order of the arguments follows the placeholders of the registered prompt: two
        // numbers, then the word.
        return {FormatText(row.prompt, {MessageArg{x}, MessageArg{y}, MessageArg{std::string(on ? "ON" : "OFF")}}),
                CommandStepKind::TextDefault};
    }

public:
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        // ON and OFF are words of the first step only; once a corner has been given they are no
        // longer options.
        return core.GetStep() == kStepLowerLeft && (token == "ON" || token == "OFF");
    }

    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        CCadDrawing* drawing = core.Host().GetDrawing();
        if (!drawing || core.GetStep() != kStepLowerLeft)
            return false;
        // Only the switch changes and the stored rectangle stays, so ON brings back the limits set
        // earlier. The view is zoomed for ON but not for OFF.
        if (option == "ON") {
            drawing->limitsOn = 1;
            core.ResetCommand(0, 0, 1, 1);
            core.ZoomExtents();
        } else {
            drawing->limitsOn = 0;
            core.ResetCommand(1, 1, 0, 1);
        }
        core.Host().SetModified();
        return true;
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        CCadDrawing* drawing = core.Host().GetDrawing();
        if (!drawing)
            return false;
        if (core.GetStep() == kStepLowerLeft) {
            // The first corner is only remembered here. The prompt that follows offers the present
            // right and top values, as the drawing still has its old limits.
            m_first = point;
            core.SetStepPromptText(kStepUpperRight,
                                   FormatText("Specify right-top vertex <%.2lf,%.2lf>: ",
                                              {MessageArg{drawing->limits.right}, MessageArg{drawing->limits.top}}),
                                   0);
            return true;
        }
        if (core.GetStep() != kStepUpperRight)
            return false;
        // The point is reported as handled but the step does not change, so the user can pick the
        // second corner again. This keeps a double click from making limits of almost no size.
        if (std::hypot(point.x - m_first.x, point.y - m_first.y) <= kCornerTolerances * path_tol_base())
            return true;
        // Minimum and maximum sort the corners, so they may be picked in any order. From (10,2)
        // and (4,8) come left 4, top 8, right 10 and bottom 2.
        CRect2D picked(std::min(m_first.x, point.x), std::max(m_first.y, point.y), std::max(m_first.x, point.x),
                       std::min(m_first.y, point.y));
        CRect2D limits = picked;
        if (CQVKCurves* curves = drawing->GetCurves(); curves && curves->GetSize() > 0) {
            const CRect2D extents = curves->GetExtents(false);
            // Extents without width and height are ignored. One of the two is enough: a single
            // horizontal line has no height but still widens the limits.
            if (extents.Width() > 0.0 || extents.Height() > 0.0)
                limits.Union(picked, extents);
        }
        // A union can only grow, so a difference in size means that geometry lay outside the
        // picked rectangle. Picking a width of 10 with drawing content reaching 2 further gives 12
        // against 10, and the message appears.
        if (std::fabs(limits.Width() - picked.Width()) > geometry_tol::kLength ||
            std::fabs(limits.Height() - picked.Height()) > geometry_tol::kLength)
            core.Print("Limits expanded to actual drawing size!");
        drawing->limits = limits;
        // Giving the corners also switches the limits on, even if they were off before.
        drawing->limitsOn = 1;
        core.Host().SetModified();
        core.ResetCommand(0, 0, 1, 1);
        core.LeaveExtents();
        core.ZoomExtents();
        return true;
    }

    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepUpperRight)
            return false;
        // Width and height keep their sign, so the rectangle follows the cursor to any side of the
        // first corner: from (10,2) to (4,8) they are -6 and 6.
        core.CurvaDin1.MakeRectangle(m_first, point.x - m_first.x, point.y - m_first.y, 0.0, 0.0);
        core.CurvaDin1.SetColor(1);
        return true;
    }

private:
    CPoint2D m_first;
};

}  // namespace

void RegisterLimitsCommands(CommandRegistry& registry)
{
    // The prompt is a template that MakeFirstPrompt fills with the current corner and the ON or
    // OFF state.
    registry.Add({.keyword = "LIMITS",
                  .commandId = kCommandLimits,
                  .firstStep = kStepLowerLeft,
                  .prompt = "Specify left-buttom vertex <%.2lf,%.2lf> or [ON/OFF] <%s>: ",
                  .menu = {.id = 34054, .text = "Drawing limits", .send = MenuSend::Run}},
                 &MakeCommand<LimitsCommand>);
}
