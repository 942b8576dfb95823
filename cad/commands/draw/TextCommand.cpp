// Text: TEXT places single-line texts, one row below the other, each line
// typed its own undo step; TEXTC lays one text along the path of a base
// entity; REGEN_TEXT lays out again every text whose style was changed.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/TextRows.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/region/RegionOffers.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/COpzioni.h"
#include "platform/base/StringTable.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kCommandText = 61;
constexpr int32_t kStepFirstPoint = 232;
constexpr int32_t kStepFinalPoint = 233;
constexpr int32_t kStepAngle = 234;
constexpr int32_t kStepHeight = 235;
constexpr int32_t kStepText = 236;
// Rows of TEXT lie this many text heights apart.
constexpr double kRowSpacing = 1.3;

struct PlacementMode {
    const char* word;   // shown in the prompts
    const char* typed;  // what selects it
    const char* pointName;
};
// By alignment code.
constexpr std::array<PlacementMode, kTextAlignmentCount> kModes{{
    {"Align", "A", "initial"},
    {"Fit", "F", "initial"},
    {"Left", "L", "left"},
    {"Center", "C", "center"},
    {"Middle", "M", "mid"},
    {"Right", "R", "right"},
    {"Expand", "E", "initial"},
    {"TL", "TL", "top-left"},
    {"TC", "TC", "top-center"},
    {"TR", "TR", "top-right"},
    {"ML", "ML", "middle-left"},
    {"MC", "MC", "middle"},
    {"MR", "MR", "middle-right"},
    {"BL", "BL", "bottom-left"},
    {"BC", "BC", "bottom-center"},
    {"BR", "BR", "bottom-right"},
}};

// The index found is the alignment code itself, so "C" gives 3 and "MC" gives 11. Only the short
// form matches: "Center" gives -1. The order of kModes is therefore fixed, since TakesFinalPoint,
// the default mode 2 and the Align test in TextRows.cpp all rely on these numbers.
int ModeOfEntry(const std::string& token)
{
    for (std::size_t i = 0; i < kModes.size(); ++i)
        if (token == kModes[i].typed)
            return static_cast<int>(i);
    return -1;
}

// Align, Fit and Expand take the baseline from a final point.
bool TakesFinalPoint(int mode)
{
    return mode == 0 || mode == 1 || mode == 6;
}

// Callers write through the reference, so a mode, angle or height chosen in one run is what the
// next prompt offers, in TEXT as well as in TEXTC.
TextPlacement& Placement(CadViewCore& core)
{
    return core.KeptRecord<TextPlacement>();
}

std::string BuildTextPrompt(const TextPlacement& s)
{
    // The mode is used as an index without a check, so it must stay between 0 and 15.
    const PlacementMode& m = kModes[static_cast<std::size_t>(s.mode)];
    return FormatText("Specify the %s point of the text or the placement mode "
                      "[Align/Fit/Left/Center/Middle/Right/Expand/TL/TC/TR/ML/MC/MR/BL/BC/BR] <%s>: ",
                      {MessageArg{std::string(m.pointName)}, MessageArg{std::string(m.word)}});
}

double DefaultHeight(CadViewCore& core)
{
    return core.Options().AltezzaTestoDefault;
}

// The height last given, else the program's default.
double CurrentHeight(CadViewCore& core)
{
    const double h = Placement(core).height;
    return h > geometry_tol::kLength ? h : DefaultHeight(core);
}

// The result can be null, for instance when the view has no curves. AskHeightUnlessFixed then
// treats the height as free and asks for it.
const CTextStyle* CurrentStyle(CadViewCore& core)
{
    CQVKCurves* curves = core.GetCurves();
    // The format bar's text style, where the window has one.
    const std::string name = core.Host().GetCurrentTextStyle().value_or(Placement(core).styleName);
    return curves ? curves->FindTextStyle(name) : nullptr;
}

// A style of fixed height gives the height (Align fits the baseline and takes
// none): false, the caller asks for the text. Otherwise the height is asked
// at heightStep from the first point, and true.
bool AskHeightUnlessFixed(CadViewCore& core, const CPoint2D& first, int32_t heightStep)
{
    TextPlacement& s = Placement(core);
    const CTextStyle* style = CurrentStyle(core);
    const bool fixed = style && style->height > geometry_tol::kLength;
    if (fixed || s.mode == 0) {
        if (fixed && s.mode != 0)
            s.height = style->height;
        return false;
    }
    core.SetPickedPoint(first);
    core.SetStepPromptText(heightStep, FormatText("Specify text height <%.2f>: ", {MessageArg{CurrentHeight(core)}}),
                           0);
    return true;
}

// The steps run from the first point to a final point or an angle, then to the height unless the
// style fixes it, then to the text. The text step repeats after each line until an empty entry
// ends the command.
class TextCommand : public StepCommand {
public:
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        // Mode letters count only in the first step. In the text step an entry such as "C" is
        // refused here, so that it can be inserted as text.
        return core.GetStep() == kStepFirstPoint && ModeOfEntry(token) >= 0;
    }
    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        // This relies on IsOption having accepted the token: a -1 stored here would index outside
        // kModes when the prompt is built.
        Placement(core).mode = ModeOfEntry(option);
        core.SetStepPromptText(kStepFirstPoint, BuildTextPrompt(Placement(core)), 0);
        return true;
    }
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        TextPlacement& s = Placement(core);
        switch (core.GetStep()) {
        case kStepFirstPoint:
            m_first = point;
            core.SetPickedPoint(point);
            if (TakesFinalPoint(s.mode))
                core.SetStepPromptText(kStepFinalPoint, "Specify final point of text: ", 0);
            else
                AskAngle(core);
            return true;
        // The final point and a clicked angle are measured alike, from m_first. With m_first at
        // (0, 0) and a click at (3, 4) the angle is about 0.927 radians and the length 5.
        case kStepFinalPoint:
        case kStepAngle:
            if (PointDistance(m_first, point) <= geometry_tol::kLength)
                return true;  // no direction: the step stays
            s.angle = std::atan2(point.y - m_first.y, point.x - m_first.x);
            s.length = PointDistance(m_first, point);
            core.ClearRubberBands();
            ApplyHeightRule(core);
            return true;
        case kStepHeight:
            // A click on the start point would store a height near zero, which CurrentHeight takes
            // as not given, so the step waits for another point.
            if (PointDistance(m_first, point) <= geometry_tol::kLength)
                return true;
            core.ClearRubberBands();
            s.height = PointDistance(m_first, point);
            AskText(core);
            return true;
        case kStepText:
            // The following lines start at the click.
            m_first = point;
            core.SetPickedPoint(point);
            // Without this the next line would be placed one row below the click and not at it.
            m_nextLine = false;
            core.ClearRubberBands();
            AskText(core);
            return true;
        default: return false;
        }
    }
    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        // In these three steps the point is measured from m_first, so a line from there shows what
        // a click would give. The other steps have nothing to measure.
        if (step != kStepFinalPoint && step != kStepAngle && step != kStepHeight)
            return false;
        core.CurvaDin1.MakeSegment(m_first, point, CurveKind::Line);
        return true;
    }
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        TextPlacement& s = Placement(core);
        switch (core.GetStep()) {
        case kStepAngle: {
            double angle = s.angle;
            // An empty entry keeps the angle shown in the prompt, and so does one that
            // GetAngleValue refuses.
            if (text.empty() || core.GetAngleValue(text, angle))
                s.angle = angle;
            // A typed angle brings no length. Clearing it keeps the length of an earlier click
            // from reaching the new row.
            s.length = 0.0;
            core.ClearRubberBands();
            ApplyHeightRule(core);
            return true;
        }
        case kStepHeight: {
            double height = CurrentHeight(core);
            // An empty entry leaves the kept height as it is, so CurrentHeight goes on giving the
            // value shown. A typed zero or negative height, such as -3, is below the tolerance and
            // stores the default height.
            if (!text.empty() && core.GetValue(text, height, 1.0))
                s.height = height < geometry_tol::kLength ? DefaultHeight(core) : height;
            AskText(core);
            return true;
        }
        case kStepText:
            // The empty entry is the way out of the repeating text step; nothing is inserted for
            // it.
            if (text.empty()) {
                core.ResetCommand(0, 1, 1, 1);
                return true;
            }
            InsertTextLine(core, text);
            return true;
        default: return false;
        }
    }
    bool OnEnter(CadViewCore& core) override
    {
        const int32_t step = core.GetStep();
        // In these steps Enter is the same as an empty entry. The first and the final point have
        // no default, so Enter is not taken there.
        if (step == kStepAngle || step == kStepHeight || step == kStepText)
            return OnValue(core, std::string());
        return false;
    }

protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter&) override
    {
        return {BuildTextPrompt(Placement(core)), CommandStepKind::Text};
    }

private:
    void AskAngle(CadViewCore& core)
    {
        core.SetStepPromptText(kStepAngle,
                               FormatText("Specify rotation angle of text <%.2f°>: ",
                                          {MessageArg{Placement(core).angle * 180.0 / std::numbers::pi}}),
                               0);
    }
    void ApplyHeightRule(CadViewCore& core)
    {
        if (!AskHeightUnlessFixed(core, m_first, kStepHeight))
            AskText(core);
    }
    // The text is taken as typed: one entry, its case and blanks kept.
    void AskText(CadViewCore& core)
    {
        core.SetCommandId(kCommandText);
        core.SetMultiTokenMode(0);
        core.SetStepPromptText(kStepText, "Insert the Text: ", 0);
    }
    void InsertTextLine(CadViewCore& core, const std::string& text)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        // Without a drawing or its curves the line is dropped and the step stays as it was.
        if (!d || !curves)
            return;
        TextPlacement& s = Placement(core);
        curves->SetAllGeometryChanged(false);
        ModifyCommit commit(*d);
        {
            // The inner block ends the read scope before the commit is closed. Style, row and
            // insertion all use the drawing's data and stay inside it.
            CCadDrawing::ReadScope reading(*d);
            const TextRow row{CurrentStyle(core), s.angle,   s.length, CurrentHeight(core), s.mode,
                              kRowSpacing,        m_nextLine};
            // MakeTextLine moves m_first itself, so the rows add up without a line counter. At
            // height 2.5 and angle 0 a first row at y = 100 is followed by rows at 96.75 and 93.5,
            // each 1.3 x 2.5 lower.
            MakeTextLine(text, m_first, row, *curves);
        }
        commit.Close(core, "New text line inserted", "Inserting a new text line", true);
        OfferTextAsRegions(core, 1);
        core.RefreshView(false);
        // Set only once a line has gone in, so the first line, or the first after a click, stands
        // at the point itself.
        m_nextLine = true;
        AskText(core);
    }

    // The point that angle, length and height are measured from, and later the position of the
    // latest row.
    CPoint2D m_first;
    bool m_nextLine = false;
};

constexpr int32_t kCommandCurvedText = 63;
constexpr int32_t kStepBase = 241;
constexpr int32_t kStepCurvedMode = 242;
constexpr int32_t kStepCurvedHeight = 243;
constexpr int32_t kStepCurvedText = 244;
constexpr int32_t kStepReverse = 245;
// Lines, arcs, circles, polylines, splines, ellipses, regions, texts and the like.
constexpr int32_t kCurvedTextBaseFilter = 0x7DF9;

std::string BuildCurvedTextPrompt(const TextPlacement& s)
{
    return FormatText("Specify text placement option "
                      "[Align/Fit/Left/Center/Middle/Right/Expand/TL/TC/TR/ML/MC/MR/BL/BC/BR] <%s>: ",
                      {MessageArg{std::string(kModes[static_cast<std::size_t>(s.mode)].word)}});
}

// The steps are the base entity, unless one was selected, then the mode, the height unless the
// style fixes it, the text, and the question of direction. The text is built in CurvaDin1 and
// shown there; only Insert copies it into the drawing, so leaving earlier changes nothing.
class CurvedTextCommand : public StepCommand {
public:
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        if (core.GetStep() == kStepCurvedMode)
            return ModeOfEntry(token) >= 0;
        // Only the letter: a longer word beginning with it is no answer.
        return core.GetStep() == kStepReverse && token == "Y";
    }
    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        if (core.GetStep() == kStepReverse) {
            // The text already built is turned round in place, and Insert then copies it like an
            // unreversed one.
            ReverseDirection(core.CurvaDin1);
            Insert(core);
            return true;
        }
        Placement(core).mode = ModeOfEntry(option);
        ApplyHeightRule(core);
        return true;
    }
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() == kStepBase) {
            // The click on the base is also the point from which a height given by a second click
            // is measured.
            m_first = point;
            core.SetPickedPoint(point);
            int32_t id = 0;
            // Any result other than 1 leaves the step in place, so the user can click again.
            if (core.SelezionaEx(point, false, 0, &id) == 1) {
                const CCurve* base = core.GetCurves()->GetFirstSelected();
                // The selected curve gives the id; the one returned by the pick is used only when
                // no selected curve is found.
                m_baseId = base ? base->id : id;
                core.RefreshView(false);
                AskMode(core);
            }
            return true;
        }
        if (core.GetStep() != kStepCurvedHeight)
            return false;
        if (PointDistance(m_first, point) <= geometry_tol::kLength)
            return true;
        Placement(core).height = PointDistance(m_first, point);
        AskText(core);
        return true;
    }
    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        if (core.GetStep() != kStepCurvedHeight)
            return false;
        core.CurvaDin1.MakeSegment(m_first, point, CurveKind::Line);
        return true;
    }
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        switch (core.GetStep()) {
        case kStepCurvedMode:
            // An empty entry accepts the mode shown in angle brackets.
            if (text.empty())
                ApplyHeightRule(core);
            else
                core.ReprintPrompt();  // no mode: asked again
            return true;
        case kStepCurvedHeight: {
            double height = CurrentHeight(core);
            if (!text.empty() && core.GetValue(text, height, 1.0))
                Placement(core).height = height < geometry_tol::kLength ? DefaultHeight(core) : height;
            AskText(core);
            return true;
        }
        case kStepCurvedText: MakeText(core, text); return true;
        // Everything but the "Y" caught by IsOption comes here, Enter included, and inserts the
        // text in the direction it was built.
        case kStepReverse: Insert(core); return true;
        default: return false;
        }
    }
    bool OnEnter(CadViewCore& core) override
    {
        const int32_t step = core.GetStep();
        // Picking the base is left out: it has no default that Enter could accept.
        if (step == kStepCurvedMode || step == kStepCurvedHeight || step == kStepCurvedText || step == kStepReverse)
            return OnValue(core, std::string());
        return false;
    }

protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter&) override
    {
        return {BuildCurvedTextPrompt(Placement(core)), CommandStepKind::Text};
    }
    // A selected base of a kind that can carry the text is taken; otherwise one is picked.
    std::optional<int> AskForOneObject(CadViewCore& core, const std::string&, int selected) override
    {
        CQVKCurves* curves = core.GetCurves();
        const CCurve* base = curves && selected == 1 ? curves->GetFirstSelected() : nullptr;
        // With a usable base nothing is asked here, and the registered first step is already the
        // mode. Otherwise kStepBase is set by hand and OnPoint leads on to the mode through
        // AskMode.
        if (base && IsCurvedTextBaseKind(*base)) {
            m_baseId = base->id;
            return std::nullopt;
        }
        // OnPoint takes the first selected curve as the base, so an unsuitable selection left
        // standing could be taken instead of the one picked.
        core.UnselectAll(0);
        core.SetSelectionFilter(kCurvedTextBaseFilter);
        core.SetStepPromptText(kStepBase, "Select the base element for curved text", 1);
        return 1;
    }

private:
    void AskMode(CadViewCore& core)
    {
        core.SetStepPromptText(kStepCurvedMode, BuildCurvedTextPrompt(Placement(core)), 0);
    }
    void ApplyHeightRule(CadViewCore& core)
    {
        if (!AskHeightUnlessFixed(core, m_first, kStepCurvedHeight))
            AskText(core);
    }
    void AskText(CadViewCore& core)
    {
        // The text is one entry with its blanks, as in TEXT. MakeText switches the mode back.
        core.SetMultiTokenMode(0);
        core.ClearRubberBands();
        core.RefreshView(false);
        core.SetStepPromptText(kStepCurvedText, "Insert the Text: ", 0);
    }
    void MakeText(CadViewCore& core, const std::string& text)
    {
        // Set back before the first return, so that an empty text or a failed layout does not
        // leave the command line in single-entry mode.
        core.SetMultiTokenMode(1);
        CQVKCurves* curves = core.GetCurves();
        // The base is looked up again by its id, and both a missing and an erased curve end the
        // command. A text cannot be laid out along either.
        const CCurve* base = curves ? curves->FindCurveById(m_baseId) : nullptr;
        if (text.empty() || !base || base->IsErased()) {
            core.ResetCommand(0, 1, 1, 1);
            return;
        }
        CurvedTextParams params{text, CurrentHeight(core), Placement(core).mode, CurrentStyle(core), base};
        // Params point to the style and the base and are used at once. When no text can be built
        // the command ends before the direction is asked.
        if (!MakeCurvedText(core.CurvaDin1, params)) {
            core.ResetCommand(0, 1, 1, 1);
            return;
        }
        core.CurvaDin1.SetSelected(true, 0);
        core.SetStepPromptText(kStepReverse,
                               "Will you draw the text beginning from the end of the Object <Yes/No> [No]: ", 0);
    }
    void Insert(CadViewCore& core)
    {
        StagedEdit edit;
        edit.Add().Copy(core.CurvaDin1);
        if (core.CommitEdit(edit, "New text line inserted", "Inserting a new text line"))
            if (CQVKCurves* curves = core.GetCurves(); curves && curves->GetSize() > 0)
                curves->GetAt(curves->GetSize() - 1)->SetSelected(false, 0);
        core.ResetCommand(1, 1, 0, 1);
    }

    CPoint2D m_first;
    // An id and not a pointer, because several prompts lie between choosing the base and using it.
    int32_t m_baseId = -1;
};

// Applies the text styles as they are now to every text drawn with an
// older state of its style, all in one undo step.
class RegenTextCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = d ? d->GetCurves() : nullptr;
        if (!curves)
            return core.ResetCommand(0, 1, 1, 1);
        // The commit is opened before the undo step is requested, and ApplyTextStyles gets that
        // step along with the change. When no text was out of date the commit is dropped, so an
        // undo step without effect does not remain.
        ModifyCommit commit(*d);
        CUndoStep* step = d->SetUndoAction(UndoAction::Modify);
        const int changed = curves->ApplyTextStyles(step);
        if (changed == 0) {
            commit.Drop();
            return core.ResetCommand(0, 1, 1, 1);
        }
        // The count is known only after the styles were applied, so both captions are formatted
        // here.
        const MessageArg count{static_cast<long long>(changed)};
        commit.Close(core, FormatText("Text Style modification applied to %i texts", {count}),
                     FormatText("Applying Text Style modification to %i texts", {count}), true);
        core.RefreshView(false);
        return core.ResetCommand(1, 1, 0, 1);
    }
};

}  // namespace

void RegisterTextCommands(CommandRegistry& registry)
{
    // The prompt is empty because it depends on the mode kept from the last run; MakeFirstPrompt
    // builds it when the command starts. TEXTC does the same.
    registry.Add({.keyword = "TEXT",
                  .commandId = kCommandText,
                  .firstStep = kStepFirstPoint,
                  .prompt = "",
                  .menu = {.id = 33839, .text = "Single line text", .send = MenuSend::Run}},
                 &MakeCommand<TextCommand>);
    registry.Add({.keyword = "TEXTC",
                  .commandId = kCommandCurvedText,
                  .firstStep = kStepCurvedMode,
                  .prompt = "",
                  .menu = {.id = 33844, .text = "Curved Text on an object", .send = MenuSend::Run}},
                 &MakeCommand<CurvedTextCommand>);
    registry.Add({.keyword = "REGEN_TEXT",
                  .menu = {.id = 33840, .text = "Apply modified styles to Texts", .send = MenuSend::Run}},
                 &MakeCommand<RegenTextCommand>);
}
