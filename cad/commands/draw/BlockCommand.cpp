// Blocks and external references: INSERT and INSERT_PART place a block that
// a dialog chose (of the drawing, or of a part library file), XATTACH and the
// reference steps place an external reference that its dialog loaded, BLOCKS runs the
// blocks manager and BLOCK the block definition dialog. The placement steps
// show the block at the cursor and take, typed or picked on screen, what the
// dialog left to the screen: the insertion point, the scales and the rotation.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandDialogs.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/InsertionSettings.h"
#include "cad/commands/edit/DialogPicks.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/modify/TransformSelection.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/ExternalReference.h"
#include "core/model/collection/KindCollectionOps.h"
#include "platform/base/StringTable.h"
#include "core/model/collection/CQVKCurves.h"

#include <cmath>
#include <numbers>

namespace {

// These ids go to SetCommandId when a pass begins, and the registry entries of both insert
// commands share the first one.
constexpr int32_t kCommandInsertBlock = 104;
constexpr int32_t kCommandInsertXref = 107;
constexpr int32_t kCommandBlockDefinition = 99;
// Angles are held in radians throughout; this factor is applied only where a prompt shows them in
// degrees.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// The ten placement steps in order; the reference's steps are the block's
// moved by kXrefStepShift.
enum class PlacementStep : int32_t {
    // The values run without gaps from 388 to 397, and the range check in Current relies on this
    // order with Insertion first and PreviewRotation last.
    Insertion = 388,
    BasePoint,
    ScaleXY,
    ScaleX,
    ScaleY,
    Rotation,
    PreviewScaleXY,
    PreviewScaleX,
    PreviewScaleY,
    PreviewRotation,
};
// Ten steps shifted by 11 give the reference 399 to 408, clear of the block's 388 to 397, so a
// step number belongs to one kind of placement only.
constexpr int32_t kXrefStepShift = 11;

// The tolerance is absolute and inclusive, so it serves for lengths, factors near 1 and angles in
// radians near 0 alike.
bool Near(double a, double b)
{
    return std::fabs(a - b) <= geometry_tol::kLength;
}

// Factors at or below the tolerance are no factors.
bool IsFactor(double v)
{
    // The absolute value is tested, so negative factors count as valid and only those around zero
    // are refused.
    return std::fabs(v) > geometry_tol::kLength;
}

std::string Prompt(const char* format, double value)
{
    return FormatText(format, {MessageArg{value}});
}

// The placement steps shared by blocks and references; what is placed (its
// settings, its preview and the insertion itself) is the subclass's.
class PlacementSteps : public CadCommand {
public:
    explicit PlacementSteps(int32_t shift) : m_shift(shift) {}

    // Options exist only at the insertion-point step. Elsewhere the same letters are not claimed
    // here, and At reports steps outside the range as BasePoint so that they fail this test too.
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        if (At(core) != PlacementStep::Insertion)
            return false;
        const InsertionPlacement& p = Placement();
        // A uniform block or reference has one factor for both axes, so the options for a single
        // axis are withheld.
        if (token == "PX" || token == "PY" || token == "X" || token == "Y")
            return !Uniform();
        // The base point is measured as a plain offset in the drawing, which equals an offset
        // inside the block only while the preview is unrotated and at scale 1.
        if (token == "B")
            return Near(p.workRotation, 0.0) && Near(p.workScaleX, 1.0) && Near(p.workScaleY, 1.0);
        return token == "PS" || token == "PR" || token == "S" || token == "R";
    }
    // Switches to the step that reads the chosen value and changes no setting itself. The tokens
    // are those IsOption accepted, so the last branch is left with "R". Since pickInsertion stays
    // set, Continue comes back to the insertion point once the value is given.
    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        InsertionPlacement& p = Placement();
        const CPoint2D at = Insertion();
        // The current insertion point becomes the anchor, because OnMove draws its line from the
        // picked point while the factor or angle is being shown.
        core.SetPickedPoint(at);
        core.AddFirstPointGuides(at, true);
        core.Add45Guides(at, false);
        if (option == "PX")
            Enter(core, PlacementStep::PreviewScaleX,
                  Prompt("Specify preview scale factor for X axis <%.5lf>: ", p.workScaleX));
        else if (option == "PY")
            Enter(core, PlacementStep::PreviewScaleY,
                  Prompt("Specify preview scale factor for Y axis <%.5lf>: ", p.workScaleY));
        else if (option == "X")
            Enter(core, PlacementStep::ScaleX, Prompt("Specify scale factor for X axis <%.5lf>: ", p.scaleX));
        else if (option == "Y")
            Enter(core, PlacementStep::ScaleY, Prompt("Specify scale factor for Y axis <%.5lf>: ", p.scaleY));
        else if (option == "B") {
            // Object snaps find the points of the block while its base point is picked.
            if (CQVKCurves* snap = core.Host().GetSnapCollection()) {
                // The snap collection is emptied first so that it holds just the curves of the
                // previewed object; OnPoint empties it again after the pick.
                snap->RemoveAllCurves();
                if (const CQVKCurves* shown = PreviewEntities(core))
                    snap->AppendCurves(*shown, false, nullptr, false);
            }
            Enter(core, PlacementStep::BasePoint, "Specify block base point: ");
        } else if (option == "PS")
            Enter(core, PlacementStep::PreviewScaleXY,
                  Prompt("Specify preview scale factor for XY axis <%.5lf>: ", p.workScaleX));
        else if (option == "PR")
            Enter(core, PlacementStep::PreviewRotation,
                  Prompt("Specify preview rotation angle <%.2lf°>: ", p.workRotation * kDegrees));
        else if (option == "S")
            Enter(core, PlacementStep::ScaleXY, Prompt("Specify scale factor for XY axis <%.5lf>: ", p.scaleX));
        else
            Enter(core, PlacementStep::Rotation, Prompt("Specify rotation angle <%.2lf°>: ", p.rotation * kDegrees));
        return true;
    }
    // Takes a click as the answer to the current step. For scales and rotation the point itself is
    // not measured here: the working values that OnMove last derived from the cursor are adopted.
    // Clearing the matching pick flag keeps Continue from asking for that value again.
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        const std::optional<PlacementStep> step = Current(core);
        if (!step)
            return false;
        InsertionPlacement& p = Placement();
        switch (*step) {
        case PlacementStep::Insertion:
            Insertion() = point;
            // With this flag down, Continue passes the insertion step and goes on to the scales;
            // until then, every value step leads back to the insertion point.
            p.pickInsertion = false;
            break;
        case PlacementStep::BasePoint:
            if (CQVKCurves* snap = core.Host().GetSnapCollection())
                snap->RemoveAllCurves();
            // The candidates go together with the curves they came from, so no later pick snaps to
            // the preview that was loaded for this step.
            core.ClearSnapCandidates();
            // The base point moves by the distance from the insertion point to the pick. With the
            // insertion at (100, 50), the base at (0, 0) and a pick at (103, 54), the base becomes
            // (3, 4).
            BasePoint().x += point.x - Insertion().x;
            BasePoint().y += point.y - Insertion().y;
            break;
        case PlacementStep::ScaleXY:
            // The working factors become the accepted ones, and both scale flags drop since one
            // pick settled both axes.
            p.scaleX = p.workScaleX;
            p.scaleY = p.workScaleY;
            p.pickScale = p.pickYScale = false;
            break;
        case PlacementStep::ScaleX:
            p.scaleX = p.workScaleX;
            p.pickScale = false;
            break;
        case PlacementStep::ScaleY:
            p.scaleY = p.workScaleY;
            p.pickYScale = false;
            break;
        case PlacementStep::Rotation:
            p.rotation = p.workRotation;
            p.pickRotation = false;
            break;
        default: break;  // the preview values stay as the mouse set them
        }
        // Set before Continue so that the next step's rubber band starts at the insertion point
        // and not at the point just clicked.
        core.SetPickedPoint(Insertion());
        Continue(core);
        return true;
    }
    // Takes typed text, or the empty text OnEnter passes, as the answer to a value step. Returning
    // false declines the text, so it can still be read as a point; returning true means it was
    // dealt with here, even if the number was unreadable and the prompt was repeated.
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        const std::optional<PlacementStep> step = Current(core);
        if (!step || *step == PlacementStep::Insertion || *step == PlacementStep::BasePoint || IsPointEntry(text))
            return false;  // a typed point acts as a click
        InsertionPlacement& p = Placement();
        if (*step == PlacementStep::Rotation || *step == PlacementStep::PreviewRotation) {
            double& angle = *step == PlacementStep::Rotation ? p.rotation : p.workRotation;
            // Parsing works on a copy, so an empty or unreadable entry leaves the angle as it was,
            // and the step still completes with that angle.
            double radians = angle;
            if (!text.empty() && core.GetAngleValue(text, radians))
                angle = radians;
            // The final rotation overwrites the working one, which the cursor may have changed,
            // because preview and insertion both read the working value. The preview rotation
            // touches neither p.rotation nor the flag, so the final angle can still be asked for.
            if (*step == PlacementStep::Rotation) {
                p.workRotation = p.rotation;
                p.pickRotation = false;
            }
            Continue(core);
            return true;
        }
        // An empty entry takes the factor the prompt shows.
        double v = DefaultOf(*step);
        // An unreadable number keeps the same step active and changes nothing.
        if (!text.empty() && !core.GetValue(text, v, 1.0)) {
            core.ReprintPrompt();
            return true;
        }
        if (!IsFactor(v))
            return false;  // goes on as a typed point
        switch (*step) {
        case PlacementStep::ScaleXY:
            // Accepted and working factors are set together: prompts show the accepted ones, while
            // the inserted object is built from the working ones. Typing 2 makes all four equal to
            // 2.
            p.scaleX = p.scaleY = p.workScaleX = p.workScaleY = v;
            p.pickScale = p.pickYScale = false;
            break;
        case PlacementStep::ScaleX:
            p.scaleX = p.workScaleX = v;
            p.pickScale = false;
            break;
        case PlacementStep::ScaleY:
            p.scaleY = p.workScaleY = v;
            p.pickScale = p.pickYScale = false;
            break;
        // The preview steps change working factors only and leave the pick flags alone, so a scale
        // the dialog left to the screen is still asked for after the insertion point.
        case PlacementStep::PreviewScaleXY: p.workScaleX = p.workScaleY = v; break;
        case PlacementStep::PreviewScaleX: p.workScaleX = v; break;
        case PlacementStep::PreviewScaleY: p.workScaleY = v; break;
        default: break;
        }
        Continue(core);
        return true;
    }
    // Enter alone at a scale or rotation step is an empty entry and accepts the value in the
    // prompt. The insertion and base points have no such default, so Enter is declined there.
    bool OnEnter(CadViewCore& core) override
    {
        const std::optional<PlacementStep> step = Current(core);
        if (!step || *step == PlacementStep::Insertion || *step == PlacementStep::BasePoint)
            return false;
        return OnValue(core, std::string());
    }
    // Turns the cursor position into the working value of the current step and rebuilds the
    // preview from it. A following click adopts exactly what was shown, as OnPoint copies these
    // working values.
    bool OnMove(CadViewCore& core, const CPoint2D& cursor) override
    {
        const std::optional<PlacementStep> step = Current(core);
        // The preview must stand still while its base point is picked, since the pick is measured
        // against the insertion point it is drawn at.
        if (!step || *step == PlacementStep::BasePoint)
            return false;
        InsertionPlacement& p = Placement();
        const CPoint2D at = Insertion();
        switch (*step) {
        case PlacementStep::Insertion: Insertion() = cursor; break;
        case PlacementStep::ScaleXY:
        // The distance from the insertion point is the factor itself: a cursor 3 across and 4 up
        // gives a scale of 5.
        case PlacementStep::PreviewScaleXY: p.workScaleX = p.workScaleY = PointDistance(at, cursor); break;
        case PlacementStep::ScaleX:
        // The signed offset is the factor, so a cursor on the left gives a negative one: with the
        // insertion at x 100 and the cursor at x 97 it is -3.
        case PlacementStep::PreviewScaleX: p.workScaleX = cursor.x - at.x; break;
        case PlacementStep::ScaleY:
        case PlacementStep::PreviewScaleY: p.workScaleY = cursor.y - at.y; break;
        // The remaining steps are the two rotations. The angle is counter-clockwise from the X
        // axis in radians; a cursor straight above the insertion point gives pi/2, shown as 90
        // degrees in a prompt.
        default: p.workRotation = std::atan2(cursor.y - at.y, cursor.x - at.x); break;
        }
        BuildPreview(core);
        // While the insertion point follows the cursor there is no fixed anchor, so the line is
        // drawn for the other steps only.
        if (*step != PlacementStep::Insertion)
            core.CurvaDin1.MakeSegment(core.PickedPoint(), cursor, CurveKind::Line);
        return true;
    }

    // (Re)enters the insertion-point step, or moves on to the scales.
    void Continue(CadViewCore& core)
    {
        // Has to come first: it sets the settings pointer that Placement, Uniform and the other
        // accessors dereference.
        BeginContinue(core);
        InsertionPlacement& p = Placement();
        // A separate Y factor, such as one left from an earlier use, must not distort an object
        // that scales uniformly.
        if (Uniform())
            p.workScaleY = p.workScaleX;
        if (!p.pickInsertion) {
            AskScale(core);
            return;
        }
        // The same condition as for "B" in IsOption; the two must agree, or the prompt would offer
        // a base point that the command refuses.
        const bool basePoint = Near(p.workRotation, 0.0) && Near(p.workScaleX, 1.0) && Near(p.workScaleY, 1.0);
        const char* prompt =
            basePoint
                ? (Uniform() ? "Specify insertion point or [Basepoint/Scale/Rotate/PScale/PRotate]: "
                             : "Specify insertion point or [Basepoint/Scale/X/Y/Z/Rotate/PScale/PX/PY/PZ/PRotate]: ")
                : (Uniform() ? "Specify insertion point or [Scale/Rotate/PScale/PRotate]: "
                             : "Specify insertion point or [Scale/X/Y/Z/Rotate/PScale/PX/PY/PZ/PRotate]: ");
        Enter(core, PlacementStep::Insertion, prompt);
    }

protected:
    // The accessors return references into the kept settings record, so the steps write their
    // results straight into it.
    virtual InsertionPlacement& Placement() const = 0;
    virtual CPoint2D& Insertion() const = 0;
    virtual CPoint2D& BasePoint() const = 0;
    virtual bool Uniform() const = 0;
    // The command id and what the start of every pass clears.
    virtual void BeginContinue(CadViewCore& core) = 0;
    // The scale step moves the picked point to the insertion point (blocks).
    virtual bool ScaleStepMovesPickedPoint() const = 0;
    // The rubber band: the placed object at the insertion point, when there is one to show.
    virtual void BuildPreview(CadViewCore& core) = 0;
    // The curves inside the previewed object, or null when nothing is previewed; the base point
    // step offers them to object snap.
    virtual const CQVKCurves* PreviewEntities(CadViewCore& core) = 0;
    virtual void Insert(CadViewCore& core) = 0;

    // Adds the shift that Current takes away again: Rotation is 393 for a block and 404 for a
    // reference.
    void Enter(CadViewCore& core, PlacementStep step, const std::string& prompt)
    {
        core.SetStepPromptText(static_cast<int32_t>(step) + m_shift, prompt, 0);
    }

private:
    // Gives the step without its shift, or nothing when the running step is not one of this
    // placement's ten, which makes the handlers decline the input.
    std::optional<PlacementStep> Current(const CadViewCore& core) const
    {
        const int32_t step = core.GetStep() - m_shift;
        if (step < static_cast<int32_t>(PlacementStep::Insertion) ||
            step > static_cast<int32_t>(PlacementStep::PreviewRotation))
            return std::nullopt;
        return static_cast<PlacementStep>(step);
    }
    PlacementStep At(const CadViewCore& core) const { return Current(core).value_or(PlacementStep::BasePoint); }
    // Must return the same value as the prompt of each step displays, since an empty entry is
    // taken from here. The default case covers the preview steps for XY and for X.
    double DefaultOf(PlacementStep step) const
    {
        const InsertionPlacement& p = Placement();
        switch (step) {
        case PlacementStep::ScaleXY:
        case PlacementStep::ScaleX: return p.scaleX;
        case PlacementStep::ScaleY: return p.scaleY;
        case PlacementStep::PreviewScaleY: return p.workScaleY;
        default: return p.workScaleX;
        }
    }
    // First link of the chain run after the insertion point: scale, then Y scale, then rotation,
    // then Insert. Each link is skipped when its flag is down, so with nothing left to the screen
    // the object is placed at once.
    void AskScale(CadViewCore& core)
    {
        InsertionPlacement& p = Placement();
        if (!p.pickScale) {
            AskYScaleOrRotation(core);
            return;
        }
        // When the dialog supplied the insertion point, no click has set the picked point, so the
        // anchor and guides are placed here.
        if (ScaleStepMovesPickedPoint()) {
            core.SetPickedPoint(Insertion());
            core.AddFirstPointGuides(Insertion(), true);
            core.Add45Guides(Insertion(), false);
        }
        if (Uniform())
            Enter(core, PlacementStep::ScaleXY, Prompt("Specify scale factor for XY axis <%.5lf>: ", p.scaleX));
        else
            Enter(core, PlacementStep::ScaleX, Prompt("Specify scale factor for X axis <%.5lf>: ", p.scaleX));
    }
    // Reached again through Continue after each answer, so the Y factor comes before the rotation,
    // and Insert runs only when no flag is left.
    void AskYScaleOrRotation(CadViewCore& core)
    {
        InsertionPlacement& p = Placement();
        if (p.pickYScale)
            Enter(core, PlacementStep::ScaleY, Prompt("Specify scale factor for Y axis <%.5lf>: ", p.scaleY));
        else if (p.pickRotation)
            Enter(core, PlacementStep::Rotation, Prompt("Specify rotation angle <%.2lf°>: ", p.rotation * kDegrees));
        else
            Insert(core);
    }

    int32_t m_shift;
};

class BlockPlacement : public PlacementSteps {
public:
    BlockPlacement() : PlacementSteps(0) {}

    // Runs the dialog for the keyword and then enters the first open step. It returns -1 when the
    // dialog is not available or was not accepted, and 1 once placement has begun or, with nothing
    // left to pick, has already been completed.
    int Start(CadViewCore& core, const std::string& keyword, const KeywordStarter&) override
    {
        const CommandDialogs& dialogs = GetCommandDialogs();
        // Both keywords create this class, so the keyword alone decides which dialog runs and
        // whether Insert may repeat.
        m_fromLibrary = keyword == "INSERT_PART";
        if (m_fromLibrary ? !dialogs.insertPartBlock : !dialogs.insertBlock) {
            core.Print("Impossible to apply the command");
            return -1;
        }
        core.UnselectAll(0);
        core.ResetCommand(0, 1, 1, 0);
        core.SetRunningKeyword(keyword);
        BlockInsertion& s = core.KeptRecord<BlockInsertion>();
        CQVKCurves* curves = core.GetCurves();
        // Only the part library dialog takes the drawing's pattern scale; 1.0 stands in when there
        // is no curve collection.
        const bool ok = m_fromLibrary ? dialogs.insertPartBlock(core, s, curves ? curves->globalPatternScale : 1.0)
                                      : dialogs.insertBlock(core, s);
        if (!ok) {
            core.ResetCommand(0, 1, 1, 1);
            return -1;
        }
        Continue(core);
        return 1;
    }

protected:
    InsertionPlacement& Placement() const override { return m_settings->placement; }
    CPoint2D& Insertion() const override { return m_settings->insertion; }
    CPoint2D& BasePoint() const override { return m_settings->basePoint; }
    bool Uniform() const override { return m_settings->uniform; }
    void BeginContinue(CadViewCore& core) override
    {
        // Fetched anew on every pass; the pointer is null before the first one, so no accessor may
        // be used before Continue.
        m_settings = &core.KeptRecord<BlockInsertion>();
        core.ClearRubberBands();
        core.SetCommandId(kCommandInsertBlock);
    }
    bool ScaleStepMovesPickedPoint() const override { return true; }
    void BuildPreview(CadViewCore& core) override
    {
        CQVKCurves& band = core.movePreview1;
        // Emptying the band first keeps at most one insert in it, which is why PreviewEntities can
        // look at index 0.
        band.RemoveAllCurves();
        const BlockInsertion& s = *m_settings;
        if (!s.block)
            return;
        const InsertionPlacement& p = s.placement;
        // The offset passed is the chosen base point relative to the block's own: a block base of
        // (10, 0) and a chosen base of (13, 4) give (3, 4).
        MakeInsert(*band.AddNewCurve(nullptr), *s.block, true, band, s.insertion, s.basePoint.x - s.block->baseX,
                   s.basePoint.y - s.block->baseY, p.workScaleX, p.workScaleY, p.workRotation, false);
    }
    const CQVKCurves* PreviewEntities(CadViewCore& core) override
    {
        CQVKCurves& band = core.movePreview1;
        return band.GetSize() > 0 ? GetInsertCurves(*band.GetAt(0)) : nullptr;
    }
    // Places the block and ends the command, or starts the next round for a repeated library part.
    // Without a drawing, curves or a block it reports this and resets the command, leaving the
    // drawing unchanged.
    void Insert(CadViewCore& core) override
    {
        BlockInsertion& s = *m_settings;
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        if (!d || !curves || !s.block) {
            core.Print("Impossible to apply the command");
            core.ResetCommand(1, 1, 0, 1);
            return;
        }
        curves->SetAllGeometryChanged(false);
        const InsertionPlacement& p = s.placement;
        std::string message = "Block inserted";
        std::string caption = "Inserting block";
        ModifyCommit commit(*d);
        {
            // The inner braces end the read scope before the commit is closed below.
            CCadDrawing::ReadScope read(*d);
            CCurve insert;
            // Built from the same working scales, rotation and base offset as the preview, so the
            // placed block matches what was last shown.
            MakeInsert(insert, *s.block, !s.ownBlock, *curves, s.insertion, s.basePoint.x - s.block->baseX,
                       s.basePoint.y - s.block->baseY, p.workScaleX, p.workScaleY, p.workRotation, true);
            // The insert is a local object: exploding it passes on its parts, otherwise a copy of
            // it is added to the drawing.
            if (s.explode) {
                Explode(insert, curves, core.GetCurrentUndoRecord(), 0);
                message = "Exploded block inserted";
                caption = "Inserting exploded block";
            } else {
                curves->InsertCurveCopy(&insert, nullptr, CQVKCurves::kCurrentLayer);
            }
        }
        commit.Close(core, message, caption, true);
        if (s.repeat && m_fromLibrary) {
            core.RefreshView(false);
            // The record is restored before Continue, which decides from its pick flags what to
            // ask; those flags were lowered during the round just finished. Returning here skips
            // the final reset, so the command keeps running.
            s.RestoreCopy();
            Continue(core);
            return;
        }
        core.Host().ShowSelectionFormat();
        core.ResetCommand(1, 1, 0, 1);
    }

private:
    BlockInsertion* m_settings = nullptr;
    bool m_fromLibrary = false;
};

class XrefPlacementSteps : public PlacementSteps {
public:
    XrefPlacementSteps() : PlacementSteps(kXrefStepShift) {}
    // Does no work because the reference dialog has already run by then; ContinueXrefInsertion
    // begins the steps by calling Continue directly.
    int Start(CadViewCore&, const std::string&, const KeywordStarter&) override { return 0; }

protected:
    InsertionPlacement& Placement() const override { return m_settings->placement; }
    CPoint2D& Insertion() const override { return m_settings->insertion; }
    CPoint2D& BasePoint() const override { return m_settings->basePoint; }
    bool Uniform() const override { return m_settings->uniform; }
    void BeginContinue(CadViewCore& core) override
    {
        m_settings = &core.KeptRecord<XrefInsertion>();
        core.SetCommandId(kCommandInsertXref);
    }
    bool ScaleStepMovesPickedPoint() const override { return false; }
    // Preview and insertion both take their position, base offset, scales and rotation from here,
    // so they cannot differ. Without a loaded drawing the offset is counted from (0, 0).
    XrefPlacement Where() const
    {
        const XrefInsertion& s = *m_settings;
        const CPoint2D base = s.loaded ? s.loaded->precision.m_point : CPoint2D(0, 0);
        const InsertionPlacement& p = s.placement;
        return XrefPlacement{s.insertion,  s.basePoint.x - base.x, s.basePoint.y - base.y,
                             p.workScaleX, p.workScaleY,           p.workRotation};
    }
    // Draws from the drawing already loaded in memory, so moving the cursor does not go through
    // the file name; with none loaded the band stays empty.
    void BuildPreview(CadViewCore& core) override
    {
        CQVKCurves& band = core.movePreview1;
        band.RemoveAllCurves();
        const XrefInsertion& s = *m_settings;
        if (!s.loaded)
            return;
        const CQVKCurves* curves = core.GetCurves();
        MakeXrefFromDrawing(*band.AddNewCurve(nullptr), *s.loaded, curves ? curves->globalPatternScale : 1.0, Where());
    }
    const CQVKCurves* PreviewEntities(CadViewCore& core) override
    {
        CQVKCurves& band = core.movePreview1;
        return band.GetSize() > 0 ? GetXrefCurves(*band.GetAt(0)) : nullptr;
    }
    void Insert(CadViewCore& core) override
    {
        XrefInsertion& s = *m_settings;
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        if (!d || !curves) {
            core.ResetCommand(1, 1, 0, 1);
            return;
        }
        curves->SetAllGeometryChanged(false);
        ModifyCommit commit(*d);
        {
            CCadDrawing::ReadScope read(*d);
            // Unlike a block, the reference is created directly in the drawing's collection and
            // then filled in place.
            CCurve* reference = curves->AddNewCurve(nullptr);
            MakeXref(*reference, s.fileName, s.pathType, s.referenceType, Where(), d->filePath);
        }
        commit.Close(core, "External Reference (XRef) inserted", "Inserting External Reference (XRef)", true);
        core.ResetCommand(1, 1, 0, 1);
        // Released last, since Where still reads the loaded drawing's point while the reference is
        // made.
        s.loaded.reset();
    }

private:
    XrefInsertion* m_settings = nullptr;
};

// BLOCKS: the blocks manager; inserts and references follow what it changed.
class BlocksManagerCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        const CommandDialogs& dialogs = GetCommandDialogs();
        if (!dialogs.blocksManager) {
            core.Print("Impossible to apply the command");
            return -1;
        }
        core.RefreshView(false);
        // Dependent curves are regenerated only when the dialog returns true; the command is reset
        // in either case.
        if (dialogs.blocksManager(core))
            if (CQVKCurves* curves = core.GetCurves())
                curves->RegenDependentCurves();
        return core.ResetCommand(1, 1, 0, 1);
    }
};

// BLOCK: the block definition dialog, which may close for a pick of its base
// point or for a selection and is opened again afterwards.
class BlockDefinitionCommand : public ImmediateCommand {
protected:
    // Can run several times for one definition. The job lives in a kept record, so what was
    // entered survives while the dialog is closed for a pick or a selection.
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        const CommandDialogs& dialogs = GetCommandDialogs();
        if (!dialogs.blockDefinition) {
            core.Print("Impossible to apply the command");
            return -1;
        }
        BlockDefinitionJob& job = core.KeptRecord<BlockDefinitionJob>();
        job.reopened = ReturnsFromPick(core, kCommandBlockDefinition);
        // Only a fresh start clears the job and takes the drawing's units; doing so after a pick
        // would discard the entries and the point just picked.
        if (!job.reopened)
            if (const CQVKCurves* curves = core.GetCurves())
                job.ResetForNewBlock(curves->unitName, curves->unitAbbrev, curves->unitFactor);
        core.ResetCommand(0, 1, 1, 0);
        core.SetCommandId(kCommandBlockDefinition);
        switch (dialogs.blockDefinition(core, job)) {
        case BlockDefinitionAnswer::PickBasePoint:
            // The keyword is handed on so that this command runs again after the pick, with the
            // point delivered into the job's base point.
            PickPointFor(core, keyword, "Specify block base point: ", job.basePoint);
            return 1;
        case BlockDefinitionAnswer::SelectObjects:
            core.SelectFirstFor(keyword, SelectionFirstPrompt("Block", false));
            return 1;
        default:
            // Any other answer finishes the definition, so the pending command is dropped and the
            // dialog does not open again.
            core.ClearPendingCommand();
            core.ResetCommand(1, 1, 0, 1);
            return 1;
        }
    }
};

// XATTACH: a drawing file chosen and set up in the reference dialog, then placed.
class XrefAttachCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        const CommandDialogs& dialogs = GetCommandDialogs();
        if (!dialogs.insertXref) {
            core.Print("Impossible to apply the command");
            return -1;
        }
        core.UnselectAll(0);
        core.ResetCommand(0, 1, 1, 0);
        if (!dialogs.insertXref(core, core.KeptRecord<XrefInsertion>())) {
            // A dialog that was not accepted may have loaded a drawing already; it is released and
            // not kept in the record.
            core.KeptRecord<XrefInsertion>().loaded.reset();
            core.ResetCommand(0, 1, 1, 1);
            return -1;
        }
        return ContinueXrefInsertion(core);
    }
};

}  // namespace

// The XrefInsertion record must be filled before this call, because the first pass reads the
// insertion point, scales and pick flags from it.
int ContinueXrefInsertion(CadViewCore& core)
{
    auto steps = std::make_unique<XrefPlacementSteps>();
    // The reference is taken before the pointer is moved away, since the steps are still needed
    // after RunCommandObject has received them.
    XrefPlacementSteps& placing = *steps;
    core.RunCommandObject(std::move(steps), kCommandInsertXref);
    // Called once the object has been handed over, so that the step it enters belongs to the
    // command that will receive the clicks and typed values.
    placing.Continue(core);
    return 1;
}

// Ties each keyword and its menu entry to the class that runs it. INSERT and INSERT_PART share one
// class and id and are told apart by keyword in Start.
void RegisterBlockCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "INSERT",
                  .commandId = kCommandInsertBlock,
                  .menu = {.id = 34007, .text = "Block....", .send = MenuSend::Run}},
                 &MakeCommand<BlockPlacement>);
    registry.Add({.keyword = "INSERT_PART",
                  .commandId = kCommandInsertBlock,
                  .menu = {.id = 34058, .text = "Block from a Part Library....", .send = MenuSend::Run}},
                 &MakeCommand<BlockPlacement>);
    registry.Add({.keyword = "BLOCKS", .menu = {.id = 34013, .text = "Blocks manager...", .send = MenuSend::Run}},
                 &MakeCommand<BlocksManagerCommand>);
    // No command id is given here; Run sets it itself each time the dialog is about to open.
    registry.Add({.keyword = "BLOCK", .menu = {.id = 33994, .text = "Make Block....", .send = MenuSend::Run}},
                 &MakeCommand<BlockDefinitionCommand>);
    // The id is likewise left out, as the placement steps set it once the dialog has been
    // accepted.
    registry.Add(
        {.keyword = "XATTACH", .menu = {.id = 34014, .text = "External Reference (XRef)....", .send = MenuSend::Run}},
        &MakeCommand<XrefAttachCommand>);
}
