// RECTANG (with normal, chamfered or filleted corners) and SHAPE1 (a shape
// symmetric about the axes asked first).

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"
#include "core/geometry/GeometryTolerances.h"
#include "platform/base/StringTable.h"

#include <cmath>

namespace {

// Both commands register under this one id; their step numbers don't overlap, with 147 to 153
// handled by RectangleCommand and 154 to 160 by ShapeCommand.
constexpr int32_t kCommandRectangle = 24;
constexpr int32_t kStepFirstCorner = 147;
constexpr int32_t kStepOtherCorner = 148;
constexpr int32_t kStepFirstChamfer = 149;
constexpr int32_t kStepSecondChamfer = 150;
constexpr int32_t kStepFilletRadius = 151;
constexpr int32_t kStepWidth = 152;
constexpr int32_t kStepHeight = 153;
constexpr int32_t kStepSymmetry = 154;
constexpr int32_t kStepShapeFirst = 155;
constexpr int32_t kStepShapeCorner = 156;
constexpr int32_t kStepShapeWidth = 157;
constexpr int32_t kStepShapeHeight = 158;
constexpr int32_t kStepFilletX = 159;
constexpr int32_t kStepFilletY = 160;

// Shown by both commands at their corner step; the bracketed option is answered with "D" in either
// OnValue.
constexpr const char* kOtherCorner = "Specify other corner point or  [Dimension]";
constexpr EditCaption kNewRectangle{"New rectangle inserted", "Inserting a new rectangle"};
constexpr EditCaption kNewShape{"New smart shape inserted", "Inserting a new smart shape"};

// Zero counts as positive, so a typed size keeps its full length when the cursor is exactly level
// with the first point, instead of collapsing to nothing.
double Sign(double v)
{
    return v < 0.0 ? -1.0 : 1.0;
}

// The typed sizes, shared by both commands.
class SizedShapeCommand : public StepCommand {
protected:
    // The step is a parameter because each command has its own width step. Calling this again with
    // the same step is also how a rejected size is asked again.
    void WidthPrompt(CadViewCore& core, int32_t step)
    {
        core.SetStepPromptText(
            step, FormatText("Specify width of rectangle <%.4f>: ", {MessageArg{core.Defaults().rectangleWidth}}), 0);
    }
    void HeightPrompt(CadViewCore& core, int32_t step)
    {
        core.SetStepPromptText(
            step, FormatText("Specify height of rectangle <%.4f>: ", {MessageArg{core.Defaults().rectangleHeight}}), 0);
    }
    // A typed size: false (asked again) while it is below the length tolerance.
    static bool ReadSize(CadViewCore& core, const std::string& text, double& value)
    {
        // The result of the read is not used; what counts is the value it leaves behind, so a
        // stored default that stays unchanged passes if it is large enough. Only the magnitude is
        // tested, so -3 passes as well as 3.
        draw::ReadLength(core, text, value);
        return std::fabs(value) >= ModelLengthTolerance();
    }
    // The edit of the click at point, or of the typed sizes: inserted, and
    // the command ends either way.
    void InsertAt(CadViewCore& core, const CPoint2D& point, const EditCaption& caption)
    {
        // The commit comes before the end of the command because the geometry depends on the
        // current step and on m_first, which belong to the running command.
        CommitAt(core, point, caption);
        draw::EndAndRepeat(core);
    }
    // For an edit the caller has already filled, where no cursor position is involved; InsertAt is
    // the counterpart for a click.
    static void Insert(CadViewCore& core, const StagedEdit& edit, const EditCaption& caption)
    {
        core.CommitEdit(edit, caption.message, caption.caption);
        draw::EndAndRepeat(core);
    }

    // Set by the click at the first step; all sizes are measured from it. In ShapeCommand it is
    // the centre instead of a corner while shapeCentreMode is set.
    CPoint2D m_first;
    // ShapeCommand::BuildEdit reads this at the corner step to take the size from the defaults and
    // only the direction from the cursor.
    bool m_dimensions = false;  // width and height were typed
};

// A click gives the first corner, then a second click finishes, or "D" leads through typed width
// and height. The corner options at the first step are stored in the command defaults and then
// start RECTANG again, so they carry over to later rectangles.
class RectangleCommand : public SizedShapeCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepFirstCorner:
            m_first = point;
            core.SetStepPromptText(kStepOtherCorner, kOtherCorner, 0);
            return true;
        case kStepOtherCorner:
        // At the height step a click also finishes: the width stays as typed and the height comes
        // from the clicked point. The width step accepts no click.
        case kStepHeight: InsertAt(core, point, kNewRectangle); return true;
        default: return false;
        }
    }
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CommandDefaults& d = core.Defaults();
        switch (core.GetStep()) {
        case kStepFirstCorner:
            if (text == "C") {
                core.SetStepPromptText(kStepFirstChamfer,
                                       FormatText("Specify first chamfer distance for rectangles <%.4f>: ",
                                                  {MessageArg{d.chamferDistance1}}),
                                       0);
            } else if (text == "F") {
                core.SetStepPromptText(
                    kStepFilletRadius,
                    FormatText("Specify fillet radius for rectangles <%.4f>: ", {MessageArg{d.filletRadius}}), 0);
            } else if (text == "N") {
                // The mode has to be stored before RECTANG is run again, since MakeFirstPrompt
                // reads it to show the current letter.
                d.rectangleCornerMode = 0;
                core.ParseCommand("RECTANG", 1);
            } else {
                return false;
            }
            return true;
        case kStepOtherCorner:
            if (text != "D")
                return false;
            m_dimensions = true;
            WidthPrompt(core, kStepWidth);
            return true;
        case kStepFirstChamfer:
            draw::ReadLength(core, text, d.chamferDistance1);
            // Chamfer mode is already on after the first distance, so leaving at the next prompt
            // keeps it together with the second distance stored earlier.
            d.rectangleCornerMode = 1;
            core.SetStepPromptText(
                kStepSecondChamfer,
                FormatText("Specify second chamfer distance for rectangles <%.4f>: ", {MessageArg{d.chamferDistance2}}),
                0);
            return true;
        case kStepSecondChamfer:
            draw::ReadLength(core, text, d.chamferDistance2);
            core.ParseCommand("RECTANG", 1);
            return true;
        case kStepFilletRadius:
            // A radius that was read is made positive, so -2.5 becomes 2.5. Fillet mode is set
            // below whether or not the read succeeded, with whatever radius is stored.
            if (draw::ReadLength(core, text, d.filletRadius))
                d.filletRadius = std::fabs(d.filletRadius);
            d.rectangleCornerMode = 2;
            core.ParseCommand("RECTANG", 1);
            return true;
        case kStepWidth:
            if (!ReadSize(core, text, d.rectangleWidth))
                WidthPrompt(core, kStepWidth);
            else
                HeightPrompt(core, kStepHeight);
            return true;
        case kStepHeight: {
            if (!ReadSize(core, text, d.rectangleHeight)) {
                HeightPrompt(core, kStepHeight);
                return true;
            }
            // With both sizes typed there is no cursor to give a direction, so the signs of the
            // stored sizes decide it: from (10, 20), a width of 30 and a height of 15 reach (40,
            // 35).
            StagedEdit edit;
            Build(core, edit.Add(), d.rectangleWidth, d.rectangleHeight);
            Insert(core, edit, kNewRectangle);
            return true;
        }
        default: return false;
        }
    }

protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        // Indexed by rectangleCornerMode, so the order must match the numbers set in OnValue and
        // used in Build: 0 is N, 1 is C, 2 is F. A mode outside 0 to 2 shows N, in line with
        // Build's default case.
        static const char letters[] = {'N', 'C', 'F'};
        const int32_t mode = core.Defaults().rectangleCornerMode;
        const int m = mode >= 0 && mode <= 2 ? mode : 0;
        return {FormatText(row.prompt, {MessageArg{static_cast<long long>(letters[m])}}), CommandStepKind::IntDefault};
    }

    // The rectangle from the first corner to the cursor, or of the typed width.
    bool BuildEdit(CadViewCore& core, const CPoint2D& cursor, StagedEdit& edit) override
    {
        const CommandDefaults& d = core.Defaults();
        switch (core.GetStep()) {
        case kStepOtherCorner:
        // While the width is being typed there is no accepted size yet, so the preview still
        // follows the cursor in both directions.
        case kStepWidth: Build(core, edit.Add(), cursor.x - m_first.x, cursor.y - m_first.y); return true;
        case kStepHeight:
            // The cursor picks the side and the height, the typed value the width. With the first
            // corner at (10, 10), width 30 and the cursor at (4, 25), w is -30 and h is 15.
            Build(core, edit.Add(), Sign(cursor.x - m_first.x) * d.rectangleWidth, cursor.y - m_first.y);
            return true;
        default: return false;
        }
    }

private:
    // The rectangle of the corner mode from the first corner.
    void Build(CadViewCore& core, CCurve& rectangle, double w, double h)
    {
        const CommandDefaults& d = core.Defaults();
        switch (d.rectangleCornerMode) {
        case 1: rectangle.MakeRectangle(m_first, w, h, d.chamferDistance1, d.chamferDistance2); break;
        case 2: rectangle.MakeRoundedRectangle(m_first, w, h, d.filletRadius); break;
        // Plain corners are a chamfered rectangle with both distances zero; the stored distances
        // and radius are left alone, so they return when their mode is chosen again.
        default: rectangle.MakeRectangle(m_first, w, h, 0.0, 0.0); break;
        }
    }
};

// Asks for the symmetry first, then for a vertex or centre, then for the other corner. Unlike in
// RectangleCommand, typed sizes don't insert anything: they lead back to the corner step, where a
// click chooses the direction and finishes.
class ShapeCommand : public SizedShapeCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepShapeFirst:
            m_first = point;
            core.SetStepPromptText(kStepShapeCorner, kOtherCorner, 0);
            return true;
        case kStepShapeCorner: InsertAt(core, point, kNewShape); return true;
        default: return false;
        }
    }
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CommandDefaults& d = core.Defaults();
        switch (core.GetStep()) {
        case kStepSymmetry: {
            // The position of a letter is the stored symmetry number: N 0, H 1, V 2, B 3.
            // MakeFirstPrompt uses the same order, so both lists must change together.
            static const std::string letters = "NHVB";
            // Empty text is accepted and keeps the stored symmetry. The length is tested first
            // because find alone is given just the first character, so "HX" would otherwise pass
            // as "H".
            if (text.size() > 1 || (text.size() == 1 && letters.find(text[0]) == std::string::npos))
                return false;
            if (text.size() == 1)
                d.shapeSymmetry = static_cast<int32_t>(letters.find(text[0]));
            FirstPointPrompt(core);
            // Set only on leaving the symmetry question; the later returns to the first-point
            // prompt, after "C", "V" or the Y radius, don't touch the selection state.
            core.SetSelectionState(SelectionState::FirstPoint);
            return true;
        }
        case kStepShapeFirst:
            if (text == "F") {
                core.SetStepPromptText(kStepFilletX,
                                       FormatText("Specify X fillet radius <%.4f>: ", {MessageArg{d.shapeFilletX}}), 0);
            } else if (text == "C" || text == "V") {
                // "V" means vertex here, while at the symmetry step it selects an axis. The step
                // stays the same and the prompt is shown again, now offering the other choice.
                d.shapeCentreMode = text == "C" ? 1 : 0;
                FirstPointPrompt(core);
            } else {
                return false;
            }
            return true;
        case kStepShapeCorner:
            if (text != "D")
                return false;
            m_dimensions = true;
            WidthPrompt(core, kStepShapeWidth);
            return true;
        case kStepShapeWidth:
            if (!ReadSize(core, text, d.rectangleWidth))
                WidthPrompt(core, kStepShapeWidth);
            else
                HeightPrompt(core, kStepShapeHeight);
            return true;
        case kStepShapeHeight:
            if (!ReadSize(core, text, d.rectangleHeight))
                HeightPrompt(core, kStepShapeHeight);
            else
                core.SetStepPromptText(kStepShapeCorner, kOtherCorner, 0);
            return true;
        case kStepFilletX:
            // The sign is dropped only after a successful read. Either way the Y radius is asked
            // next, and then the first point again.
            if (draw::ReadLength(core, text, d.shapeFilletX))
                d.shapeFilletX = std::fabs(d.shapeFilletX);
            core.SetStepPromptText(kStepFilletY,
                                   FormatText("Specify Y fillet radius <%.4f>: ", {MessageArg{d.shapeFilletY}}), 0);
            return true;
        case kStepFilletY:
            if (draw::ReadLength(core, text, d.shapeFilletY))
                d.shapeFilletY = std::fabs(d.shapeFilletY);
            FirstPointPrompt(core);
            return true;
        default: return false;
        }
    }

protected:
    // The shape from its first point to the cursor.
    bool BuildEdit(CadViewCore& core, const CPoint2D& cursor, StagedEdit& edit) override
    {
        // Only the corner step has a shape to build; while width or height is being typed, nothing
        // is drawn.
        if (core.GetStep() != kStepShapeCorner)
            return false;
        const CommandDefaults& d = core.Defaults();
        const double dx = cursor.x - m_first.x;
        const double dy = cursor.y - m_first.y;
        const bool centred = d.shapeCentreMode != 0;
        // From a centre the cursor marks only half the size, so the offset is doubled: centre (10,
        // 10) and cursor (13, 12) give w 6 and h 4, with the corner at (7, 8).
        double w = centred ? 2.0 * dx : dx;
        double h = centred ? 2.0 * dy : dy;
        // Typed sizes are full sizes, so they replace the doubled offsets and are not doubled
        // themselves. Typed 30 by 15 with the cursor up and to the left gives w -30 and h 15.
        if (m_dimensions) {
            w = Sign(dx) * d.rectangleWidth;
            h = Sign(dy) * d.rectangleHeight;
        }
        const double tol = ModelLengthTolerance();
        // A shape too thin in either direction is left out: the step still counts as handled, but
        // the edit stays empty. This is the usual state just after the first click, when the
        // cursor is still on that point.
        if (std::fabs(w) <= tol || std::fabs(h) <= tol)
            return true;
        // Subtracting half of a signed size works in every direction: with centre (50, 50), w -30
        // and h 15, the corner is (65, 42.5) and the shape runs left to x 35.
        const CPoint2D corner = centred ? CPoint2D(m_first.x - w / 2.0, m_first.y - h / 2.0) : m_first;
        edit.Add().MakeSmartShapeRect(corner, w, h, d.shapeSymmetry, d.shapeFilletX, d.shapeFilletY);
        return true;
    }
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        static const char* const letters[] = {"N", "H", "V", "B"};
        const int32_t symmetry = core.Defaults().shapeSymmetry;
        // A stored number outside 0 to 3 falls back to N, which keeps the array index valid.
        const int m = symmetry >= 0 && symmetry <= 3 ? symmetry : 0;
        return {FormatText(row.prompt, {MessageArg{std::string(letters[m])}}), CommandStepKind::TextDefault};
    }

private:
    // Shared by the symmetry, centre or vertex, and Y radius answers, so each returns to the same
    // step. The option offered is the mode not in use at the moment.
    static void FirstPointPrompt(CadViewCore& core)
    {
        core.SetStepPromptText(kStepShapeFirst,
                               core.Defaults().shapeCentreMode ? "Specify the center point or [Vertex/Fillet]: "
                                                               : "Specify first vertex or [Center/Fillet]: ",
                               0);
    }
};

}  // namespace

// The placeholder in each prompt must fit the argument its MakeFirstPrompt passes: a character
// code for %c in RECTANG, a string for %s in SHAPE1. The RECTANG keyword is also the text
// RectangleCommand passes to ParseCommand to start again, so the two must stay equal.
void RegisterRectangleCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "RECTANG",
                  .commandId = kCommandRectangle,
                  .firstStep = kStepFirstCorner,
                  .prompt = "Specify first corner point or [Chamfer/Fillet/Normal] <%c>: ",
                  .reset = true,
                  .menu = {.id = 33231, .text = "Rectangle"}},
                 &MakeCommand<RectangleCommand>);
    registry.Add({.keyword = "SHAPE1",
                  .commandId = kCommandRectangle,
                  .firstStep = kStepSymmetry,
                  .prompt = "Enter symmetric axis option [Horizontal/Vertical/None/Both] <%s>: ",
                  .reset = true,
                  .menu = {.id = 33232, .text = "Smart Shape"}},
                 &MakeCommand<ShapeCommand>);
}
