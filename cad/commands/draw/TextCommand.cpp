// Text: TEXT places single-line texts, one row below the other, each line
// typed its own undo step. Multi-line text (TEXTM), curved text (TEXTC) and
// the regeneration of texts are not available yet; TEXTM checks the layers
// first.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/drawing/CCadDrawing.h"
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

std::string BuildTextPrompt(const CadCommandState& s)
{
    const PlacementMode& m = kModes[static_cast<std::size_t>(s.textMode)];
    return FormatText("Specify the %s point of the text or the placement mode "
                      "[Align/Fit/Left/Center/Middle/Right/Expand/TL/TC/TR/ML/MC/MR/BL/BC/BR] <%s>: ",
                      {MessageArg{std::string(m.pointName)}, MessageArg{std::string(m.word)}});
}

double DefaultHeight(CadViewCore& core)
{
    return core.Options().AltezzaTestoDefault;
}

class TextCommand : public StepCommand {
public:
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        return core.GetStep() == kStepFirstPoint && ModeOfEntry(token) >= 0;
    }
    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        core.State().textMode = ModeOfEntry(option);
        core.SetStepPromptText(kStepFirstPoint, BuildTextPrompt(core.State()), 0);
        return true;
    }
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        CadCommandState& s = core.State();
        switch (core.GetStep()) {
        case kStepFirstPoint:
            m_first = point;
            core.SetPickedPoint(point);
            if (TakesFinalPoint(s.textMode))
                core.SetStepPromptText(kStepFinalPoint, "Specify final point of text: ", 0);
            else
                AskAngle(core);
            return true;
        case kStepFinalPoint:
        case kStepAngle:
            if (PointDistance(m_first, point) <= geometry_tol::kLength)
                return true;  // no direction: the step stays
            s.textAngle = std::atan2(point.y - m_first.y, point.x - m_first.x);
            s.textLength = PointDistance(m_first, point);
            core.ClearRubberBands();
            ApplyHeightRule(core);
            return true;
        case kStepHeight:
            if (PointDistance(m_first, point) <= geometry_tol::kLength)
                return true;
            core.ClearRubberBands();
            s.textHeight = PointDistance(m_first, point);
            AskText(core);
            return true;
        case kStepText:
            // The following lines start at the click.
            m_first = point;
            core.SetPickedPoint(point);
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
        if (step != kStepFinalPoint && step != kStepAngle && step != kStepHeight)
            return false;
        core.CurvaDin1.MakeSegment(m_first, point, CurveKind::Line);
        return true;
    }
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CadCommandState& s = core.State();
        switch (core.GetStep()) {
        case kStepAngle: {
            double angle = s.textAngle;
            if (text.empty() || core.GetAngleValue(text, angle))
                s.textAngle = angle;
            s.textLength = 0.0;
            core.ClearRubberBands();
            ApplyHeightRule(core);
            return true;
        }
        case kStepHeight: {
            double height = CurrentHeight(core);
            if (!text.empty() && core.GetValue(text, height, 1.0))
                s.textHeight = height < geometry_tol::kLength ? DefaultHeight(core) : height;
            AskText(core);
            return true;
        }
        case kStepText:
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
        if (step == kStepAngle || step == kStepHeight || step == kStepText)
            return OnValue(core, std::string());
        return false;
    }

protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter&) override
    {
        return {BuildTextPrompt(core.State()), CommandStepKind::Text};
    }

private:
    double CurrentHeight(CadViewCore& core) const
    {
        const double h = core.State().textHeight;
        return h > geometry_tol::kLength ? h : DefaultHeight(core);
    }
    static const CTextStyle* CurrentStyle(CadViewCore& core)
    {
        CQVKCurves* curves = core.GetCurves();
        return curves ? curves->FindTextStyle(core.State().textStyleName) : nullptr;
    }
    void AskAngle(CadViewCore& core)
    {
        core.SetStepPromptText(kStepAngle,
                               FormatText("Specify rotation angle of text <%.2f°>: ",
                                          {MessageArg{core.State().textAngle * 180.0 / std::numbers::pi}}),
                               0);
    }
    // A style of fixed height gives the height (Align fits the baseline and
    // takes none); otherwise it is asked.
    void ApplyHeightRule(CadViewCore& core)
    {
        CadCommandState& s = core.State();
        const CTextStyle* style = CurrentStyle(core);
        const bool fixed = style && style->height > geometry_tol::kLength;
        if (fixed || s.textMode == 0) {
            if (fixed && s.textMode != 0)
                s.textHeight = style->height;
            AskText(core);
            return;
        }
        core.SetPickedPoint(m_first);
        core.SetStepPromptText(kStepHeight,
                               FormatText("Specify text height <%.2f>: ", {MessageArg{CurrentHeight(core)}}), 0);
    }
    // The text is taken as typed: one entry, its case and blanks kept.
    void AskText(CadViewCore& core)
    {
        core.State().commandId = kCommandText;
        core.SetMultiTokenMode(0);
        core.SetStepPromptText(kStepText, "Insert the Text: ", 0);
    }
    void InsertTextLine(CadViewCore& core, const std::string& text)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        if (!d || !curves)
            return;
        CadCommandState& s = core.State();
        curves->SetAllGeometryChanged(false);
        d->BeginRead();
        const CTextStyle* style = CurrentStyle(core);
        const double height = CurrentHeight(core);
        if (m_nextLine && s.textMode != 0) {
            const double down = s.textAngle - std::numbers::pi / 2;
            m_first.x += kRowSpacing * height * std::cos(down);
            m_first.y += kRowSpacing * height * std::sin(down);
        }
        CCurve scratch;
        TextParams params{text, m_first, s.textAngle, s.textLength, height, s.textMode, style};
        MakeText(scratch, params);
        if (m_nextLine && s.textMode == 0) {
            // Aligned rows differ in height: the gap follows the two rows' fonts.
            double ascent = 0.8;
            double descent = 0.2;
            MeasureFontMetrics(style ? style->fontFace : std::string("Arial"), ascent, descent);
            const CCurve* last = curves->GetSize() > 0 ? curves->GetAt(curves->GetSize() - 1) : nullptr;
            const double lastHeight = last && last->kind == CurveKind::Text ? GetTextHeight(*last) : 0.0;
            const double gap = kRowSpacing * (ascent * GetTextHeight(scratch) + descent * lastHeight);
            const double down = s.textAngle - std::numbers::pi / 2;
            m_first.x += gap * std::cos(down);
            m_first.y += gap * std::sin(down);
            params.insertPoint = m_first;
            MakeText(scratch, params);
        }
        curves->InsertCurveCopy(&scratch, nullptr, -998);
        d->EndRead();
        core.SaveUndoText("New text line inserted", "Inserting a new text line", 1);
        core.OfferTextAsRegions(1);
        core.RefreshView(false);
        m_nextLine = true;
        AskText(core);
    }

    CPoint2D m_first;
    bool m_nextLine = false;
};

}  // namespace

void RegisterTextCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "TEXT", .commandId = kCommandText, .firstStep = kStepFirstPoint, .prompt = ""},
                 &MakeCommand<TextCommand>);
    RegisterNotYetAvailable(registry, {{"REGEN_TEXT"}, {"TEXTM", true}, {"TEXTC"}});
}
