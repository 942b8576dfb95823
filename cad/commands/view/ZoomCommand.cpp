// ZOOM: a window, a factor, everything, a centre, dynamic or the previous view.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/view/ViewCommands.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>

namespace {

// Changes the visible window in answer to words, numbers or points, with the current step deciding
// how an answer is read. Words go through IsOption and OnOption, numbers through OnValue, picks
// through OnPoint. A pick in the first step hands over to the window gesture; C asks for a centre
// and then a height; D shows a box that OnMove drags or resizes until Confirm zooms to it. Apart
// from the window gesture, the branches finish with ResetCommand once they have zoomed.
constexpr int32_t kCommandZoom = 54;
constexpr int32_t kStepWindow = 208;
constexpr int32_t kStepCentre = 209;
constexpr int32_t kStepHeight = 210;
constexpr int32_t kStepBoxMove = 211;
constexpr int32_t kStepBoxSize = 212;
// The second corner of the window gesture.
constexpr int32_t kStepWindowSecond = 2;
// Factors nearer zero than this zoom by it.
constexpr double kSmallestFactor = 0.001;
// The box of the dynamic zoom shrinks by this much on every side until it fits.
constexpr double kDynamicShrinkPercent = -10.0;

constexpr const char* kWindowPrompt = "Specify window vertices, a zoom factor or [All/Center/Dynamic/Previous]: ";
constexpr const char* kCentrePrompt = "Specify central point of zoom: ";
constexpr const char* kHeightPrompt = "Specify window height <%.4f>: ";
constexpr const char* kBoxPrompt = "Press Left mouse button to modify size, 'Enter' to confirm: ";
constexpr const char* kOppositeCorner = "Pick the opposite corner of the selecting area....";

class ZoomCommand : public StepCommand {
public:
    // Sets by hand the id, first step and prompt that the registry entry below also gives, so the
    // two must stay in agreement.
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        core.SaveInterruptedCommand();
        core.SetCommandId(kCommandZoom);
        core.SetStepPromptText(kStepWindow, kWindowPrompt, 0);
        return true;
    }

    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        const int32_t step = core.GetStep();
        // While the box is shown, whatever is typed counts as an option, and OnOption turns it
        // into a confirmation.
        if (step == kStepBoxMove || step == kStepBoxSize)
            return true;
        return step == kStepWindow && (token == "A" || token == "ALL" || token == "E" || token == "EXTENTS" ||
                                       token == "C" || token == "D" || token == "P" || token == "PREVIOUS");
    }

    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        const int32_t step = core.GetStep();
        if (step == kStepBoxMove || step == kStepBoxSize)
            return Confirm(core);
        if (option == "C")
            return core.SetStepPromptText(kStepCentre, kCentrePrompt, 0) != 0;
        if (option == "D")
            return StartDynamic(core);
        // C and D are dealt with above, so what is left is P or PREVIOUS, or else A, ALL, E and
        // EXTENTS, which all show the extents.
        core.Host().RunViewCommand(option == "P" || option == "PREVIOUS" ? ViewCommand::Previous
                                                                         : ViewCommand::Extents);
        return core.ResetCommand(0, 1, 0, 1) != 0;
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        switch (core.GetStep()) {
        case kStepWindow: {
            // A typed point is the first corner of a window: the engine places it.
            double x = 0.0, y = 0.0;
            if (text.find(',') != std::string::npos && core.ParseCoordinate(text, x, y) == TypedPoint::Point)
                return false;
            double factor = 1.0;
            // Empty text keeps the factor at 1.0; text that cannot be read as a number is left
            // unhandled.
            if (!text.empty() && !core.GetValue(text, factor, 1.0))
                return false;
            // The sign is dropped and zero is kept out: -2 zooms by 2, and 0 zooms by 0.001.
            factor = std::max(std::abs(factor), kSmallestFactor);
            core.Host().ZoomByFactor(factor);
            core.ResetCommand(0, 1, 0, 1);
            return true;
        }
        case kStepHeight: return ZoomToHeight(core, text);
        case kStepBoxMove:
        case kStepBoxSize: return Confirm(core);
        default: return false;
        }
    }

    // Enter is an empty value, so each step falls back on its default: factor 1, the present
    // height, or confirming the box. The centre step has no default and leaves it unhandled.
    bool OnEnter(CadViewCore& core) override { return OnValue(core, std::string()); }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        CadCommandState& s = core.State();
        switch (s.step) {
        case kStepWindow: {
            // The window gesture takes the opposite corner and zooms.
            PointerInput& p = core.Pointer();
            // The corner is kept in drawing and in device coordinates. From here on the command id
            // is the gesture's, so the second corner is not a step of this class.
            p.windowFirst = point;
            p.windowFirstDevice = core.Host().WorldToDevice(point);
            s.commandId = GestureId::ZoomWindow;
            s.step = kStepWindowSecond;
            core.Print(kOppositeCorner);
            return true;
        }
        case kStepCentre: {
            // Kept for ZoomToHeight, which runs only after the height is answered. The prompt
            // offers the present height as the default.
            m_centre = point;
            const CRect2D visible = core.Host().GetVisibleWindow();
            core.SetStepPromptText(kStepHeight, FormatText(kHeightPrompt, {MessageArg{visible.Height()}}), 0);
            return true;
        }
        // Clicks alternate between moving and sizing the box; they do not confirm it.
        case kStepBoxMove:
            s.step = kStepBoxSize;
            core.Host().SetPointerCursor(PointerCursor::Size);
            return true;
        case kStepBoxSize:
            s.step = kStepBoxMove;
            core.Host().SetPointerCursor(PointerCursor::Move);
            return true;
        default: return false;
        }
    }

    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepBoxMove:
            m_boxCentre = point;
            DrawBox(core);
            return true;
        case kStepBoxSize:
            // Left of the centre the width goes negative: the box is the same.
            m_boxWidth = 2.0 * (point.x - m_boxCentre.x);
            DrawBox(core);
            return true;
        default: return false;
        }
    }

private:
    bool ZoomToHeight(CadViewCore& core, const std::string& text)
    {
        const CRect2D visible = core.Host().GetVisibleWindow();
        const double visibleHeight = visible.Height();
        double height = visibleHeight;
        // An unreadable height asks again and stays in this step. Empty text keeps the visible
        // height, so the view is only centred anew.
        if (!text.empty() && !core.ParseLength(text, height)) {
            core.ReprintPrompt();
            return true;
        }
        // Written as negated comparisons so that a NaN is turned away along with zero and negative
        // heights, before the division below.
        if (!(height > 0.0) || !(visibleHeight > 0.0)) {
            core.ResetCommand(0, 1, 0, 1);
            return true;
        }
        // In a 200 x 100 view, a height of 50 gives a ratio of 0.5 and a rectangle of 100 x 50
        // about the centre, so the proportions are kept.
        const double ratio = height / visibleHeight;
        // The rectangle below still uses the size read before this zoom, so it does not depend on
        // what the view has become.
        if (ratio > 1.0)
            core.Host().ZoomByFactor(ratio);
        const double halfWidth = ratio * visible.Width() / 2.0, halfHeight = height / 2.0;
        core.Host().ZoomToRect(
            CRect2D(m_centre.x - halfWidth, m_centre.y + halfHeight, m_centre.x + halfWidth, m_centre.y - halfHeight));
        core.ResetCommand(0, 1, 0, 1);
        return true;
    }

    bool StartDynamic(CadViewCore& core)
    {
        ICadViewHost& host = core.Host();
        host.CaptureMouse();
        host.SetPointerCursor(PointerCursor::Move);
        // Read before the extents are shown: the box starts with the size and place of the view
        // the user is leaving.
        m_saved = host.GetVisibleWindow();
        m_boxCentre = m_saved.Center();
        host.RunViewCommand(ViewCommand::Extents);
        const CRect2D all = host.GetVisibleWindow();
        // Shrinks the box until it is no wider and no higher than the extents view; kMaxShrinks
        // ends the loop if it never fits.
        for (int i = 0; i < kMaxShrinks && (m_saved.Width() > all.Width() || m_saved.Height() > all.Height()); ++i)
            m_saved.InflatePercent(kDynamicShrinkPercent);
        // Taken after the shrinking, so the first box drawn already fits.
        m_boxWidth = m_saved.Width();
        core.SetStepPromptText(kStepBoxMove, kBoxPrompt, 0);
        DrawBox(core);
        // In the move step the box centre follows the pointer, so the pointer is put on the centre
        // to keep the box from jumping at the first movement.
        host.MovePointerTo(m_boxCentre);
        return true;
    }

    CRect2D Box() const
    {
        // The height follows the proportions of the saved view: 40 x 20 with a box width of 60
        // gives 30. A view without width counts as square, which avoids dividing by zero.
        const double ratio = m_saved.Width() > 0.0 ? m_saved.Height() / m_saved.Width() : 1.0;
        const double w = m_boxWidth, h = m_boxWidth * ratio;
        CRect2D r;
        r.SetFromCorners(m_boxCentre.x - w / 2.0, m_boxCentre.y - h / 2.0, m_boxCentre.x + w / 2.0,
                         m_boxCentre.y + h / 2.0);
        return r;
    }

    // Draws the rectangle that Box() returns, so the geometry of the two must change together. The
    // fifth point repeats the first to close the outline. CurvaDin3 belongs to the core and is
    // emptied again in Confirm.
    void DrawBox(CadViewCore& core)
    {
        const double ratio = m_saved.Width() > 0.0 ? m_saved.Height() / m_saved.Width() : 1.0;
        const double w = m_boxWidth, h = m_boxWidth * ratio;
        const double cx = m_boxCentre.x, cy = m_boxCentre.y;
        CCurve& box = core.CurvaDin3;
        box.BeginPolyline(cx - w / 2.0, cy - h / 2.0);
        box.AddPoint(cx + w / 2.0, cy - h / 2.0);
        box.AddPoint(cx + w / 2.0, cy + h / 2.0);
        box.AddPoint(cx - w / 2.0, cy + h / 2.0);
        box.AddPoint(cx - w / 2.0, cy - h / 2.0);
        core.Host().RedrawNow();
    }

    bool Confirm(CadViewCore& core)
    {
        // Ends what StartDynamic began: the preview curve is cleared and the mouse capture
        // released before the view changes.
        const CRect2D box = Box();
        core.CurvaDin3.Clear(false, false);
        core.Host().ReleaseMouseCapture();
        core.Host().ZoomToRect(box);
        core.ResetCommand(0, 1, 0, 1);
        return true;
    }

    static constexpr int kMaxShrinks = 200;
    CPoint2D m_centre;
    // Once StartDynamic has run, it serves Box and DrawBox only for its proportions.
    CRect2D m_saved;
    CPoint2D m_boxCentre;
    // Signed: it is negative while the pointer is left of the centre.
    double m_boxWidth = 0.0;
};

}  // namespace

void RegisterZoomCommands(CommandRegistry& registry)
{
    // The menu words start ZOOM and answer its first prompt with D, so the entry leads straight to
    // the dynamic box.
    registry.Add({.keyword = "ZOOM",
                  .commandId = kCommandZoom,
                  .firstStep = kStepWindow,
                  .prompt = kWindowPrompt,
                  .storesRunningKeyword = false,
                  .menu = {.id = 33794, .text = "Dynamic", .send = MenuSend::Run, .words = "ZOOM D"}},
                 &MakeCommand<ZoomCommand>);
}
