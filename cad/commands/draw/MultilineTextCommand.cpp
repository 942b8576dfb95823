// TEXTM: the rows of the multi-line text sheet placed in the drawing, all
// together (spaced by the sheet's interlinear factor, one undo step) or each
// row at its own insertion point. The rows follow the cursor in the paste
// buffer until they are placed.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandDialogs.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/TextRows.h"
#include "cad/commands/modify/TransformSelection.h"
#include "cad/commands/region/RegionOffers.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/COpzioni.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kCommandMultilineText = 62;
constexpr int32_t kStepInsertionPoint = 237;
constexpr int32_t kStepFinalPoint = 238;
constexpr int32_t kStepAngle = 239;
constexpr int32_t kStepLength = 240;
// Angles stay in radians, as atan2 gives them; the factor is for the prompt, where pi/2 shows as
// 90.00.
constexpr double kDegrees = 180.0 / std::numbers::pi;

class MultilineTextCommand : public CadCommand {
public:
    int Start(CadViewCore& core, const std::string& keyword, const KeywordStarter&) override
    {
        if (!core.CheckLayerStates(keyword)) {
            core.CancelCommand(1);
            return -1;
        }
        const CommandDialogs& dialogs = GetCommandDialogs();
        // The dialog is a callback that may not be set, so it is tested before the command resets
        // anything.
        if (!dialogs.multilineText) {
            core.Print("Impossible to apply the command");
            return -1;
        }
        core.ResetCommand(0, 1, 1, 0);
        MultilineTextJob& job = core.KeptRecord<MultilineTextJob>();
        // A cancelled dialog and a sheet of empty rows end alike: a reset, and 1 as for a command
        // that ran.
        if (!dialogs.multilineText(core, job) || job.NonEmptyRows() == 0) {
            core.ResetCommand(0, 1, 1, 1);
            return 1;
        }
        // Comes after the dialog, because StyleHeight looks up the style the dialog put in the
        // job.
        job.PrepareForPlacement(StyleHeight(core));
        core.SetRunningKeyword(keyword);
        // With an empty paste buffer this first call inserts nothing: it takes the first row and
        // asks for its place.
        NextRow(core);
        return 1;
    }
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        MultilineTextJob& job = core.KeptRecord<MultilineTextJob>();
        switch (core.GetStep()) {
        case kStepInsertionPoint:
            job.insertionPoint = point;
            core.SetPickedPoint(point);
            // The kind decides what is still asked once the insertion point is known: 2 an angle,
            // 3 a length, 4 a second point that gives both. Other kinds have all they need, so the
            // row goes in at once.
            switch (job.insertionKind) {
            case 2:
                core.SetStepPromptText(
                    kStepAngle,
                    FormatText("Specify rotation angle of text <%.2f°>: ", {MessageArg{job.angle * kDegrees}}), 0);
                break;
            case 3:
                core.SetStepPromptText(kStepLength,
                                       FormatText("Specify text length <%.2f>: ", {MessageArg{job.length}}), 0);
                break;
            case 4: core.SetStepPromptText(kStepFinalPoint, "Specify final insertion point of text: ", 0); break;
            default: NextRow(core); break;
            }
            return true;
        case kStepFinalPoint:
            // The click's own point is not read: OnMove has already put the cursor's angle and
            // length in the job, and the click makes them the defaults for the rows that follow.
            job.angleDefault = job.angle;
            job.lengthDefault = job.length;
            NextRow(core);
            return true;
        case kStepAngle:
            job.angleDefault = job.angle;
            NextRow(core);
            return true;
        case kStepLength:
            job.lengthDefault = job.length;
            NextRow(core);
            return true;
        default: return false;
        }
    }
    bool OnMove(CadViewCore& core, const CPoint2D& cursor) override
    {
        MultilineTextJob& job = core.KeptRecord<MultilineTextJob>();
        const int32_t step = core.GetStep();
        switch (step) {
        case kStepInsertionPoint: job.insertionPoint = cursor; break;
        case kStepFinalPoint:
            // From an insertion point of (10,10) a cursor at (13,14) gives an angle of 0.927
            // radians, 53.13 degrees, and a length of 5.
            job.angle = std::atan2(cursor.y - job.insertionPoint.y, cursor.x - job.insertionPoint.x);
            job.length = PointDistance(job.insertionPoint, cursor);
            break;
        case kStepAngle:
            job.angle = std::atan2(cursor.y - job.insertionPoint.y, cursor.x - job.insertionPoint.x);
            break;
        case kStepLength: job.length = PointDistance(job.insertionPoint, cursor); break;
        default: return false;
        }
        BuildRows(core);
        // The guide line starts at the picked point, which this row has only after its insertion
        // step.
        if (step != kStepInsertionPoint)
            core.CurvaDin1.MakeSegment(core.PickedPoint(), cursor, CurveKind::Line);
        return true;
    }
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        const int32_t step = core.GetStep();
        if ((step != kStepAngle && step != kStepLength) || IsPointEntry(text))
            return false;
        MultilineTextJob& job = core.KeptRecord<MultilineTextJob>();
        if (step == kStepAngle) {
            // Starts from the default, so an empty or unreadable entry does not stop the command:
            // the row takes the previous angle. The length below works the same way.
            double radians = job.angleDefault;
            if (!text.empty() && core.GetAngleValue(text, radians))
                job.angleDefault = radians;
            job.angle = job.angleDefault;
        } else {
            double length = job.lengthDefault;
            if (!text.empty() && core.GetValue(text, length, 1.0))
                job.lengthDefault = length;
            job.length = job.lengthDefault;
        }
        // The buffer still holds the rows drawn for the last cursor position; without this rebuild
        // NextRow would insert those instead of the typed angle or length.
        BuildRows(core);
        NextRow(core);
        return true;
    }
    bool OnEnter(CadViewCore& core) override
    {
        const int32_t step = core.GetStep();
        return (step == kStepAngle || step == kStepLength) && OnValue(core, std::string());
    }

private:
    // The sheet's style, its height the height of every row (the default
    // text height when it has none).
    static const CTextStyle* Style(CadViewCore& core)
    {
        // A style held by the job wins over one looked up by name. The pointer is borrowed, and it
        // is null when the view has no curves, which is why StyleHeight tests it.
        if (const MultilineTextJob& job = core.KeptRecord<MultilineTextJob>(); job.textStyle)
            return job.textStyle.get();
        CQVKCurves* curves = core.GetCurves();
        return curves ? curves->FindTextStyle(core.KeptRecord<MultilineTextJob>().styleName) : nullptr;
    }
    static double StyleHeight(CadViewCore& core)
    {
        const CTextStyle* style = Style(core);
        const double h = style ? style->height : 0.0;
        return h > geometry_tol::kLength ? h : core.Options().AltezzaTestoDefault;
    }
    // The current row, and with every row placed together the rest below it,
    // into the paste buffer, shown highlighted.
    static void BuildRows(CadViewCore& core)
    {
        MultilineTextJob& job = core.KeptRecord<MultilineTextJob>();
        CQVKCurves& buffer = core.pasteBuffer;
        // Rows of the previous cursor position would otherwise pile up here and be inserted with
        // the new ones.
        buffer.RemoveAllCurves();
        CPoint2D at = job.insertionPoint;
        TextRow row{Style(core), job.angle, job.length, StyleHeight(core), job.alignment, job.interlinear, false};
        const auto place = [&](const std::string& text) {
            // A text may add no curve; without the count, the highlight would fall on the row
            // before it, or on index -1 in an empty buffer.
            const int before = buffer.GetSize();
            MakeTextLine(text, at, row, buffer);
            if (buffer.GetSize() > before)
                buffer.GetAt(buffer.GetSize() - 1)->SetSelected(true, 0);
        };
        place(job.currentRow);
        if (job.manualPlacement)
            return;
        // The lambda holds row by reference, so this reaches the rows below while the first stays
        // on the insertion point.
        row.nextLine = true;
        for (const std::string& text : job.rows)
            place(text);
    }
    // Inserts the rows built, then asks for the next row's place or ends.
    static void NextRow(CadViewCore& core)
    {
        MultilineTextJob& job = core.KeptRecord<MultilineTextJob>();
        core.SetCommandId(kCommandMultilineText);
        int inserted = 0;
        if (core.pasteBuffer.GetSize() > 0) {
            // Counted before the insertion, so the offer at the end does not depend on what is
            // left in the buffer.
            inserted = core.pasteBuffer.GetSize();
            core.InsertPasteBuffer("New text line inserted", "Inserting a new text line");
            // Placed together: the other rows went in with this one.
            if (!job.manualPlacement)
                job.rows.clear();
        }
        // Three rows placed by hand take four calls: three each fetch a row, and the last inserts
        // the third and ends here. Placed together, the second call ends.
        if (job.rows.empty()) {
            job.currentRow.clear();
            core.ResetCommand(1, 1, 0, 1);
            if (inserted > 0)
                OfferTextAsRegions(core, inserted);
            return;
        }
        job.currentRow = job.rows.front();
        // The current row leaves the list at once, since BuildRows draws it and then the whole
        // list; left in, it would be drawn twice.
        job.rows.erase(job.rows.begin());
        core.SetStepPromptText(
            kStepInsertionPoint,
            job.insertionKind == 4 ? "Specify initial insertion point of text: " : "Specify text insertion point: ", 0);
    }
};

}  // namespace

void RegisterMultilineTextCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "TEXTM",
                  .commandId = kCommandMultilineText,
                  .menu = {.id = 33841, .text = "Multiline text", .send = MenuSend::Run}},
                 &MakeCommand<MultilineTextCommand>);
}
