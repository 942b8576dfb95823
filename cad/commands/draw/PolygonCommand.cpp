// POLYGON: a regular polygon of the number of sides asked first, about a
// centre or on an edge.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"
#include "core/geometry/PointDistance.h"
#include "platform/base/StringTable.h"

#include <numbers>

namespace {

// Asks for a number of sides, then for a centre, a circle kind and a radius, or after E for the
// two ends of an edge, and inserts the polygon they give. A clicked radius or edge end is turned
// into a polygon by BuildEdit, which chooses the construction from the current step. A typed
// radius has no cursor to give a direction, so OnValue builds that polygon itself at a fixed
// angle. The side count, circle kind and typed radius are kept in the view's command defaults and
// offered again, while the centre and first edge end belong to the command.
constexpr int32_t kCommandPolygon = 23;
constexpr int32_t kStepSides = 141;
constexpr int32_t kStepCenter = 142;
constexpr int32_t kStepInscribed = 143;
constexpr int32_t kStepRadius = 144;
constexpr int32_t kStepFirstEdgeEnd = 145;
constexpr int32_t kStepSecondEdgeEnd = 146;
constexpr EditCaption kNewPolygon{"New polygon inserted", "Inserting a new polygon"};
// The side counts a polygon takes: every cursor move builds the whole outline,
// so a count beyond the last one would stall the window.
constexpr int32_t kFewestSides = 3;
constexpr int32_t kMostSides = 1024;

class PolygonCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        CommandDefaults& d = core.Defaults();
        switch (core.GetStep()) {
        case kStepCenter:
            m_centre = point;
            core.SetStepPromptText(kStepInscribed,
                                   FormatText("Enter an option [Inscribed in circle/Circumscribed about circle] <%s>: ",
                                              {MessageArg{std::string(d.polygonCircumscribed ? "C" : "I")}}),
                                   0);
            return true;
        case kStepFirstEdgeEnd:
            m_first = point;
            core.SetStepPromptText(kStepSecondEdgeEnd, "Specify second endpoint of edge: ", 0);
            return true;
        case kStepRadius:
        case kStepSecondEdgeEnd:
            // Commits while the step is still the radius or edge step, because BuildEdit reads the
            // step; ending the command first would leave it nothing to build.
            CommitAt(core, point, kNewPolygon);
            draw::EndAndRepeat(core);
            return true;
        default: return false;
        }
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CommandDefaults& d = core.Defaults();
        switch (core.GetStep()) {
        case kStepSides: {
            // Read into a copy, so a refused count never becomes the default: after typing 2 the
            // message appears and the earlier count is still offered.
            int32_t sides = d.polygonSides;
            const int read = core.GetIntValue(text, sides);
            if (read < 0) {
                core.ReprintPrompt();
                return true;
            }
            if (sides < kFewestSides || sides > kMostSides) {
                core.Print(FormatText("Requires an integer between %d and %d.",
                                      {MessageArg{static_cast<long long>(kFewestSides)},
                                       MessageArg{static_cast<long long>(kMostSides)}}));
                core.ReprintPrompt();
                return true;
            }
            d.polygonSides = sides;
            core.SetStepPromptText(kStepCenter, "Specify center point of polygon or [Edge]: ", 0);
            return true;
        }
        case kStepCenter:
            // Anything but E is reported as not taken, and the step keeps waiting for a centre.
            if (text != "E")
                return false;
            core.SetStepPromptText(kStepFirstEdgeEnd, "Specify first endpoint of edge: ", 0);
            return true;
        case kStepInscribed:
            // An empty entry keeps the remembered kind; other text is turned down before the step
            // changes.
            if (text == "I" || text == "C")
                d.polygonCircumscribed = text == "C" ? 1 : 0;
            else if (!text.empty())
                return false;
            core.SetStepPromptText(kStepRadius, FormatText("Specify radius of circle <%.4f>: ", {MessageArg{d.radius}}),
                                   0);
            return true;
        case kStepRadius: {
            // A comma marks a coordinate pair such as 10,5, which is not a length.
            if (!text.empty() && text.find(',') != std::string::npos)
                return false;
            draw::ReadLength(core, text, d.radius);
            // A typed radius: an odd polygon has a vertex straight up, an even one a level top side.
            const int n = d.polygonSides;
            // Inscribed, 5 sides start at 90 degrees and 6 sides at 90 + 30 = 120. Circumscribed,
            // half a side's angle is added again: 90 + 36 = 126 and 120 + 30 = 150. The tests on n
            // keep the divisions from a zero count.
            double start = std::numbers::pi / 2.0;
            if (n > 0 && n % 2 == 0)
                start += std::numbers::pi / n;
            if (n > 0 && d.polygonCircumscribed)
                start += std::numbers::pi / n;
            StagedEdit edit;
            edit.Add().MakeRegularPolygon(n, m_centre, d.radius, d.polygonCircumscribed != 0, start);
            core.CommitEdit(edit, kNewPolygon.message, kNewPolygon.caption);
            draw::EndAndRepeat(core);
            return true;
        }
        default: return false;
        }
    }

protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        // The registered prompt holds a number placeholder, filled here with the remembered side
        // count.
        return {FormatText(row.prompt, {MessageArg{static_cast<long long>(core.Defaults().polygonSides)}}),
                CommandStepKind::IntDefault};
    }

    // The polygon with the cursor at cursor: on the radius, or on the edge.
    bool BuildEdit(CadViewCore& core, const CPoint2D& cursor, StagedEdit& edit) override
    {
        const CommandDefaults& d = core.Defaults();
        if (core.GetStep() == kStepRadius) {
            // The cursor gives both size and turn: from a centre at (0,0), a cursor at (3,4) makes
            // a radius of 5 and a start direction of 53.13 degrees. The default radius is left as
            // it was.
            edit.Add().MakeRegularPolygon(d.polygonSides, m_centre, PointDistance(m_centre, cursor),
                                          d.polygonCircumscribed != 0, draw::Direction(m_centre, cursor));
            edit.Guide().MakeSegment(m_centre, cursor, CurveKind::Line);
            return true;
        }
        if (core.GetStep() == kStepSecondEdgeEnd) {
            edit.Add().MakeRegularPolygonFromEdge(d.polygonSides, m_first, cursor);
            return true;
        }
        // The earlier steps have no outline to build yet.
        return false;
    }

private:
    // Set at the centre step and read by both the clicked and the typed radius.
    CPoint2D m_centre;
    CPoint2D m_first;
};

}  // namespace

void RegisterPolygonCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "POLYGON",
                  .commandId = kCommandPolygon,
                  .firstStep = kStepSides,
                  .prompt = "Enter number of sides <%i>: ",
                  .reset = true,
                  .menu = {.id = 33230, .text = "Polygon"}},
                 &MakeCommand<PolygonCommand>);
}
