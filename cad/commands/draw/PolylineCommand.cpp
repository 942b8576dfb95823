// PLINE and DLINE (a double line about the path given). The polylines of a
// mathematical function (MATH_PLINE_*) are drawn through their dialog, in
// edit/DialogCommands.cpp.
//
// The polyline is kept as its vertices, each with the segment that leads to
// it (straight, or an arc through a middle point); the rubber band CurvaDin1
// is rebuilt from them with the temporary segment to the cursor.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StagedEdit.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/draw/DoubleLine.h"
#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/draw/DrawSupport.h"
#include "cad/commands/region/RegionOffers.h"
#include "core/geometry/CSegment.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// Draws a polyline segment by segment, driven by numbered steps. OnMove turns the cursor into a
// candidate segment in m_temp, OnPoint appends that arc or a straight segment, and OnValue reads
// options and numbers that choose the next step or append a computed segment. Changes to the
// vertices are followed by Rebuild, because InsertPolyline copies the rubber band CurvaDin1 and
// not the vertices. core.Punti mirrors the vertex points and has to grow and shrink with them. For
// DLINE the same path is the middle line about which the sides are built.
constexpr int32_t kCommandPolyline = 21;
constexpr int32_t kCommandDoubleLine = 22;
constexpr int32_t kStepStartPoint = 115;
constexpr int32_t kStepNextPoint = 116;
constexpr int32_t kStepLength = 117;
// The arc options go on through the bare step numbers 119 to 135: 119 to 123 begin with the
// included angle, 124 to 127 with the centre, 128 and 129 with the tangent direction, 130 to 133
// with the radius, 134 and 135 with a second point. A completed arc returns here.
constexpr int32_t kStepArc = 118;
constexpr int32_t kStepLeftOffset = 136;
constexpr int32_t kStepRightOffset = 137;
constexpr int32_t kStepTerminators = 138;
constexpr int32_t kStepTerminatorType = 139;
constexpr int32_t kStepBreak = 140;

constexpr const char* kArcPrompt =
    "Specify end point of arc or [Angle/CEnter/CLose/Direction/Line/Radius/Second pt/Undo]: ";

// A vertex with the segment that leads to it.
struct Vertex {
    CPoint2D point;
    // The middle point has a meaning only when this is set. The first vertex has no segment
    // leading to it, so its flag is not read.
    bool arc = false;
    CPoint2D middle;  // a point of the arc between the previous vertex and this one
};

// A straight segment to the point.
Vertex LineTo(const CPoint2D& point)
{
    Vertex v;
    v.point = point;
    return v;
}

CPoint2D Along(const CPoint2D& p, double angle, double length)
{
    // The angle is in radians: from (1,2), an angle of pi/2 and a length of 3 give (1,5).
    return CPoint2D(p.x + length * std::cos(angle), p.y + length * std::sin(angle));
}

// The arc of a builder as a segment from start: its far end and a middle point.
std::optional<Vertex> ArcFrom(CCurve& arc, const CPoint2D& start)
{
    CSegment s;
    // The builder's curve must have an arc as its first segment; a curve without a path or with a
    // straight one gives no vertex.
    if (!arc.path || !arc.GetSegment(s, 0, true) || !s.arc)
        return std::nullopt;
    const CPoint2D a(s.sx, s.sy);
    const CPoint2D b(s.ex, s.ey);
    Vertex v;
    v.arc = true;
    // The stored arc may run either way, so the end farther from start is the new vertex: with
    // start (0,0), a (5,0) and b (0,0), a is taken. On a tie it is b.
    v.point = PointDistance(a, start) <= PointDistance(b, start) ? b : a;
    // Half the sweep lies on the arc whichever end was chosen. For centre (0,0), radius 2, start
    // angle 0 and sweep pi/2 the middle is about (1.41,1.41).
    const double m = s.startAngle + s.sweep * 0.5;
    v.middle = CPoint2D(s.cx + s.radius * std::cos(m), s.cy + s.radius * std::sin(m));
    return v;
}

// The parameter is 0 for PLINE and 1 for DLINE. It is read where the rubber band is rebuilt and
// where the result is inserted; the steps and options are common to both.
template <int32_t DoubleLineMode>
class PolylineCommand : public StepCommand {
public:
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        switch (step) {
        case kStepStartPoint:
            // Replaces any earlier path with a single vertex, from which Last and First can be
            // read.
            m_vertices.assign(1, LineTo(point));
            core.Punti.RemoveAll();
            core.Punti.AddPoint(point.x, point.y);
            m_temp.reset();
            Rebuild(core);
            core.SetStepPromptText(kStepNextPoint, "Specify next point or [Arc/Length]: ", 0);
            return true;
        case kStepNextPoint:
            // A click on the last vertex is taken but adds nothing, so no segment of zero length
            // enters the polyline.
            if (m_vertices.empty() || PointDistance(Last(), point) <= ModelLengthTolerance())
                return true;
            Append(core, LineTo(point));
            NextPointPrompt(core);
            return true;
        case 124:
            // Kept for steps 125 to 127, where the end, the angle or the chord length completes
            // the arc about it.
            m_centre = point;
            core.SetPickedPoint(point);
            core.SetStepPromptText(125, "Specify end point of arc or [Angle/chord Length]: ", 0);
            return true;
        case 128:
            core.CurvaDin2.Clear(false, false);
            // The direction from the last vertex to the click becomes the default, which step 129
            // reads for its preview.
            core.Defaults().arcTangentDirection = draw::Direction(Last(), point);
            core.SetStepPromptText(129, "Specify end point of arc: ", 0);
            return true;
        case 130:
            core.CurvaDin2.Clear(false, false);
            // A clicked radius is its distance from the last vertex, stored where a typed one
            // would go.
            core.Defaults().radius = PointDistance(Last(), point);
            core.SetStepPromptText(131, "Specify end point of arc or [Angle]: ", 0);
            return true;
        case 134:
            m_second = point;
            core.SetStepPromptText(135, "Specify end point of arc: ", 0);
            return true;
        case kStepArc:
        case 120:
        case 121:
        case 123:
        case 125:
        case 126:
        case 127:
        case 129:
        case 131:
        case 133:
        case 135:
            // An arc click keeps the previewed arc, when the cursor gave one.
            if (m_arcValid && m_temp && m_temp->arc) {
                Append(core, *m_temp);
                core.SetStepPromptText(kStepArc, kArcPrompt, 0);
            }
            // With no valid arc the click is still taken: nothing is appended and the same step
            // goes on.
            return true;
        default: return false;
        }
    }

    bool OnMove(CadViewCore& core, const CPoint2D& cursor) override
    {
        const CommandDefaults& d = core.Defaults();
        // Until the start point is given there is nothing to draw from; this also covers DLINE's
        // option steps.
        if (m_vertices.empty())
            return false;
        const CPoint2D last = Last();
        switch (core.GetStep()) {
        case kStepNextPoint:
        case kStepLength:
        case 124:
        case 128:
        case 130:
        // These steps wait for a point or a length, so the candidate is a plain line to the
        // cursor.
        case 134: SetTemp(core, LineTo(cursor)); return true;
        case kStepArc:
            // CurvaDin2 holds the guide line, apart from the polyline in CurvaDin1. The tangent
            // arc has no guide, so that of an earlier step is removed.
            core.CurvaDin2.Clear(false, false);
            PreviewArc(core, TangentArc(core, cursor));
            return true;
        case 119:
            // While the included angle is unknown no arc can be shown, so the candidate goes and a
            // guide line remains.
            SetTemp(core, std::nullopt);
            core.CurvaDin2.MakeSegment(last, cursor, CurveKind::Line);
            return true;
        case 120: {
            CCurve arc;
            // When the builder finds no arc, PreviewArc receives nothing: the candidate disappears
            // and a click is not turned into a segment.
            PreviewArc(core,
                       arc.MakeArcStartEndAngle(last, cursor, d.arcIncludedAngle) ? ArcFrom(arc, last) : std::nullopt);
            return true;
        }
        case 121: {
            core.CurvaDin2.Clear(false, false);
            CCurve arc;
            PreviewArc(core, arc.MakeArcStartCenterAngle(last, cursor, d.arcIncludedAngle) ? ArcFrom(arc, last)
                                                                                           : std::nullopt);
            return true;
        }
        case 122:
        case 131:
        case 132: {
            // The guide is a ray from the last vertex, while the arc ends at the cursor with the
            // remembered radius.
            core.CurvaDin2.MakeSegment(last, cursor, CurveKind::Ray);
            CCurve arc;
            PreviewArc(core, arc.MakeArcStartEndRadius(last, cursor, d.radius) ? ArcFrom(arc, last) : std::nullopt);
            return true;
        }
        case 123:
        case 133:
            // Written before ChordArc is called, because ChordArc takes the direction from the
            // defaults and not from the cursor.
            core.Defaults().arcChordDirection = draw::Direction(last, cursor);
            core.CurvaDin2.MakeSegment(last, cursor, CurveKind::Ray);
            PreviewArc(core, ChordArc(core));
            return true;
        case 125:
        case 126:
        case 127: {
            // The guide starts at the centre here, since the cursor shows the direction in which
            // the arc ends.
            core.CurvaDin2.MakeSegment(m_centre, cursor, CurveKind::Ray);
            CCurve arc;
            PreviewArc(core, arc.MakeArcStartCenterEnd(last, m_centre, cursor) ? ArcFrom(arc, last) : std::nullopt);
            return true;
        }
        case 129: PreviewArc(core, TangentArcWith(last, d.arcTangentDirection, cursor)); return true;
        case 135: {
            core.CurvaDin2.MakeSegment(m_second, cursor, CurveKind::Line);
            CCurve arc;
            PreviewArc(core, arc.MakeArc3Points(last, m_second, cursor) ? ArcFrom(arc, last) : std::nullopt);
            return true;
        }
        default: return false;
        }
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CommandDefaults& d = core.Defaults();
        switch (core.GetStep()) {
        // DLINE asks left offset, right offset, break, terminators and, unless these are none,
        // their type, then joins PLINE at the start point. The break question comes before the
        // terminators although its step number is higher.
        case kStepLeftOffset:
            draw::ReadLength(core, text, d.dlineLeftOffset);
            core.SetStepPromptText(
                kStepRightOffset,
                FormatText("Specify offset of right line from mid line <%.4f>: ", {MessageArg{d.dlineRightOffset}}), 0);
            return true;
        case kStepRightOffset:
            draw::ReadLength(core, text, d.dlineRightOffset);
            core.SetStepPromptText(kStepBreak,
                                   FormatText("Will you break intersecting lines [Yes/No] <%s>: ",
                                              {MessageArg{std::string(d.breakIntersecting ? "Y" : "N")}}),
                                   0);
            return true;
        case kStepBreak:
            // The position in the letters is the stored value: N is 0 and Y is 1.
            if (!ParseOptionLetter(text, "NY", d.breakIntersecting))
                return false;
            // The values 0 to 3 stand for N, S, E and B, in the same order as in the parsing
            // below; both strings have to change together. The mask keeps the index inside the
            // four letters.
            core.SetStepPromptText(kStepTerminators,
                                   FormatText("Specify terminators option [Both/End/None/Start] <%s>: ",
                                              {MessageArg{std::string(1, "NSEB"[d.dlineTerminators & 3])}}),
                                   0);
            core.SetSelectionState(SelectionState::FirstPoint);
            return true;
        case kStepTerminators:
            if (!ParseOptionLetter(text, "NSEB", d.dlineTerminators))
                return false;
            // With no terminators there is no type to ask for.
            if (d.dlineTerminators == 0)
                core.SetStepPromptText(kStepStartPoint, "Specify start point of polyline: ", 0);
            else
                core.SetStepPromptText(kStepTerminatorType,
                                       FormatText("Specify terminators type (Line/Arc] <%s>: ",
                                                  {MessageArg{std::string(d.dlineTerminatorType ? "A" : "L")}}),
                                       0);
            core.SetSelectionState(SelectionState::FirstPoint);
            return true;
        case kStepTerminatorType:
            core.SetSelectionState(SelectionState::FirstPoint);
            if (!ParseOptionLetter(text, "LA", d.dlineTerminatorType))
                return false;
            core.SetStepPromptText(kStepStartPoint, "Specify start point of polyline: ", 0);
            core.SetSelectionState(SelectionState::FirstPoint);
            return true;
        case kStepNextPoint:
            if (text == "A") {
                SetTemp(core, std::nullopt);
                core.SetStepPromptText(kStepArc, kArcPrompt, 0);
            } else if (text == "C") {
                SetTemp(core, std::nullopt);
                // A path too short to close is still finished, without a closing segment.
                if (CanBeClosed())
                    Append(core, LineTo(First()));
                Finish(core);
            } else if (text == "H" || text == "V") {
                // Closing by way of a corner needs two segments; with fewer the entry is taken and
                // nothing changes.
                if (m_vertices.size() < 3)
                    return true;
                SetTemp(core, std::nullopt);
                if (CanBeClosed()) {
                    // With the first vertex at (0,0) and the last at (5,3), H goes through (0,3),
                    // level and then down, while V goes through (5,0), down and then level.
                    const CPoint2D corner = text == "H" ? CPoint2D(First().x, Last().y) : CPoint2D(Last().x, First().y);
                    Append(core, LineTo(corner));
                    Append(core, LineTo(First()));
                }
                Finish(core);
            } else if (text == "L") {
                core.SetStepPromptText(kStepLength,
                                       FormatText("Specify line length <%.4f>: ", {MessageArg{d.chordLength}}), 0);
            } else if (text == "U") {
                Undo(core);
                // Asked again after the undo, because the close options may no longer apply.
                NextPointPrompt(core);
            } else {
                return false;
            }
            return true;
        case kStepLength:
            if (!text.empty() && text.find(',') != std::string::npos)
                return false;
            draw::ReadLength(core, text, d.chordLength);
            if (d.chordLength > ModelLengthTolerance()) {
                SetTemp(core, std::nullopt);
                // The line carries on in the direction in which the path ends: from (4,0) with
                // direction 0 and length 2.5 it reaches (6.5,0). A length within the tolerance
                // adds nothing.
                Append(core, LineTo(Along(Last(), EndDirection(core), d.chordLength)));
            }
            core.SetStepPromptText(kStepNextPoint, "Specify next point or [Arc/Length]: ", 0);
            return true;
        case kStepArc: return ArcOption(core, text);
        case 119:
            core.CurvaDin2.Clear(false, false);
            // An empty entry keeps the remembered angle, while text that is not an angle is
            // refused.
            if (!draw::ReadAngle(core, text, d.arcIncludedAngle) && !text.empty())
                return false;
            // An angle of practically zero has no arc, so the step does not move on.
            if (std::fabs(d.arcIncludedAngle) <= draw::kSamePoint)
                return false;
            core.SetStepPromptText(120, "Specify end point of arc or [Center/Radius]: ", 0);
            return true;
        case 120:
            core.CurvaDin2.Clear(false, false);
            // C is enough here because no close option competes with it; at the main arc step CE
            // and CL have to be told apart.
            if (text == "CE" || text == "C") {
                core.SetStepPromptText(121, "Specify center point of arc: ", 0);
                return true;
            }
            if (text == "R") {
                RadiusPrompt(core, 122);
                return true;
            }
            return false;
        case 122:
            core.CurvaDin2.Clear(false, false);
            if (!text.empty() && text.find(',') != std::string::npos)
                return false;
            draw::ReadLength(core, text, d.radius);
            // A radius within the tolerance is taken as an entry, but the command stays at the
            // radius step.
            if (d.radius > ModelLengthTolerance())
                ChordDirectionPrompt(core, 123);
            return true;
        case 123:
        case 133:
            if (!text.empty() && text.find(',') != std::string::npos)
                return false;
            draw::ReadAngle(core, text, d.arcChordDirection);
            // Both ways here, angle then radius or radius then angle, have left the two values in
            // the defaults, so ChordArc lacks just the direction.
            return AppendArc(core, ChordArc(core));
        case 125:
            if (text == "A") {
                AnglePrompt(core, 126);
                return true;
            }
            if (text == "L") {
                core.SetStepPromptText(127,
                                       FormatText("Specify arc chord length <%.4f>: ", {MessageArg{d.chordLength}}), 0);
                return true;
            }
            return false;
        case 126: {
            if (!text.empty() && text.find(',') != std::string::npos)
                return false;
            draw::ReadAngle(core, text, d.arcIncludedAngle);
            CCurve arc;
            // The centre is fixed and the angle sets how far the arc goes. If no arc results,
            // AppendArc returns false and the step stays.
            return AppendArc(core, arc.MakeArcStartCenterAngle(Last(), m_centre, d.arcIncludedAngle)
                                       ? ArcFrom(arc, Last())
                                       : std::nullopt);
        }
        case 127: {
            if (!text.empty() && text.find(',') != std::string::npos)
                return false;
            // This default is shared with the straight line's length, so a value typed for one is
            // offered for the other.
            draw::ReadLength(core, text, d.chordLength);
            CCurve arc;
            return AppendArc(core, arc.MakeArcStartCenterChord(Last(), m_centre, d.chordLength) ? ArcFrom(arc, Last())
                                                                                                : std::nullopt);
        }
        case 128:
            if (!text.empty() && text.find(',') != std::string::npos)
                return false;
            core.CurvaDin2.Clear(false, false);
            // A typed direction replaces the clicked one, and both lead to step 129.
            draw::ReadAngle(core, text, d.arcTangentDirection);
            core.SetStepPromptText(129, "Specify end point of arc: ", 0);
            return true;
        case 130:
            if (!text.empty() && text.find(',') != std::string::npos)
                return false;
            core.CurvaDin2.Clear(false, false);
            draw::ReadLength(core, text, d.radius);
            core.SetStepPromptText(131, "Specify end point of arc or [Angle]: ", 0);
            return true;
        case 131:
            if (text != "A")
                return false;
            AnglePrompt(core, 132);
            return true;
        case 132:
            if (!text.empty() && text.find(',') != std::string::npos)
                return false;
            draw::ReadAngle(core, text, d.arcIncludedAngle);
            // The radius came at step 130 and the angle just now; the chord direction is the last
            // thing ChordArc needs.
            ChordDirectionPrompt(core, 133);
            return true;
        default: return false;
        }
    }

    bool OnEnter(CadViewCore& core) override
    {
        // Drops the segment to the cursor, so that the vertices given are what gets inserted.
        SetTemp(core, std::nullopt);
        if (m_vertices.size() > 1)
            Finish(core);
        else
            core.ResetCommand(1, 1, 0, 1);
        return true;
    }

    // Esc keeps what was drawn: a polyline with segments is inserted.
    bool OnEscape(CadViewCore& core) override
    {
        const int32_t step = core.GetStep();
        // At these steps nothing has been drawn, so Esc is left to the caller. The flag turns away
        // a second call made while the insertion below is still running.
        if (m_escaping || step == kStepStartPoint || (step >= kStepLeftOffset && step <= kStepBreak))
            return false;
        core.CurvaDin2.Clear(false, false);
        SetTemp(core, std::nullopt);
        // Tested after the guide and candidate are removed, so they disappear even when a lone
        // vertex leaves nothing to keep.
        if (m_vertices.size() < 2)
            return false;
        m_escaping = true;
        InsertPolyline(core);
        // A plain reset instead of Finish's EndAndRepeat, so Esc does not start the command again
        // under MULTIPLE.
        core.ResetCommand(1, 1, 0, 1);
        core.ReplayMouseMove();
        m_escaping = false;
        return true;
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.Punti.RemoveAll();
        core.CurvaDin1.Clear(false, false);
        // OnMove draws as soon as there is a vertex, so one left from an earlier run would give a
        // rubber band before the start point.
        m_vertices.clear();
        m_temp.reset();
    }

    // Needs at least one vertex, as does First; back and front of an empty vector are undefined.
    const CPoint2D& Last() const { return m_vertices.back().point; }
    const CPoint2D& First() const { return m_vertices.front().point; }

    // Two segments, or one that is an arc.
    bool CanBeClosed() const { return m_vertices.size() >= 3 || (m_vertices.size() == 2 && m_vertices[1].arc); }

    void NextPointPrompt(CadViewCore& core)
    {
        core.SetStepPromptText(kStepNextPoint,
                               CanBeClosed() ? "Specify next point or [Arc/Close/close H-v/close v-H/Length/Undo]: "
                                             : "Specify next point or [Arc/Length]: ",
                               0);
    }
    void RadiusPrompt(CadViewCore& core, int32_t step)
    {
        // The radius is asked at step 122 after an angle and at step 130 as the first value, hence
        // the step as a parameter.
        core.SetStepPromptText(step, FormatText("Specify radius of arc <%.4f>: ", {MessageArg{core.Defaults().radius}}),
                               0);
    }
    void AnglePrompt(CadViewCore& core, int32_t step)
    {
        // Stored in radians and shown in degrees: a remembered angle of pi/2 is offered as 90.00.
        core.SetStepPromptText(step,
                               FormatText("Specify included angle <%.2f\xC2\xB0>: ",
                                          {MessageArg{core.Defaults().arcIncludedAngle * draw::kDegrees}}),
                               0);
    }
    void ChordDirectionPrompt(CadViewCore& core, int32_t step)
    {
        core.SetStepPromptText(step,
                               FormatText("Specify direction of chord for arc <%.2f>: ",
                                          {MessageArg{core.Defaults().arcChordDirection * draw::kDegrees}}),
                               0);
    }

    bool ArcOption(CadViewCore& core, const std::string& text)
    {
        if (text == "A") {
            AnglePrompt(core, 119);
        } else if (text == "CE") {
            // The previewed arc belongs to the step being left and would stay in the rubber band
            // until the next cursor move.
            SetTemp(core, std::nullopt);
            core.SetPickedPoint(Last());
            core.SetStepPromptText(124, "Specify center point of arc: ", 0);
        } else if (text == "CL") {
            SetTemp(core, std::nullopt);
            std::optional<Vertex> closing;
            // The closing arc leaves the last vertex along the path's end direction and ends at
            // the first vertex. If the path cannot be closed or no such arc exists, a message is
            // printed and the arc step goes on.
            if (CanBeClosed())
                closing = TangentArcWith(Last(), EndDirection(core), First());
            if (!closing) {
                core.Print(draw::kImpossibleToGenerate);
                core.SetStepPromptText(kStepArc, kArcPrompt, 0);
                return true;
            }
            Append(core, *closing);
            Finish(core);
        } else if (text == "D") {
            SetTemp(core, std::nullopt);
            core.SetStepPromptText(128,
                                   FormatText("Specify the tangent direction for the start point of arc <%.2f>: ",
                                              {MessageArg{core.Defaults().arcTangentDirection * draw::kDegrees}}),
                                   0);
        } else if (text == "L") {
            SetTemp(core, std::nullopt);
            NextPointPrompt(core);
        } else if (text == "R") {
            SetTemp(core, std::nullopt);
            RadiusPrompt(core, 130);
        } else if (text == "S") {
            SetTemp(core, std::nullopt);
            core.SetStepPromptText(134, "Specify second point of arc: ", 0);
        } else if (text == "U") {
            Undo(core);
            core.SetStepPromptText(kStepArc, kArcPrompt, 0);
        } else {
            return false;
        }
        return true;
    }

    // "ParseOptionLetter": the first character among the letters; an empty
    // entry keeps the value.
    static bool ParseOptionLetter(const std::string& text, const char* letters, int32_t& index)
    {
        if (text.empty())
            return true;
        const std::string options(letters);
        // Just the first character counts, and its case matters: "Start" in "NSEB" gives 1. A
        // letter not listed leaves index untouched.
        const std::size_t at = options.find(text[0]);
        if (at == std::string::npos)
            return false;
        index = static_cast<int32_t>(at);
        return true;
    }

    // The direction at the end of the polyline drawn so far; with one vertex,
    // that of the newest entity of the drawing that has one.
    double EndDirection(CadViewCore& core)
    {
        if (m_vertices.size() >= 2) {
            CCurve drawn;
            // Built into a local curve without the candidate, so the cursor's segment cannot
            // influence the direction from which it is itself computed.
            Build(drawn, false);
            double a = 0.0;
            if (drawn.GetEndAngle(1, a))
                return a;
        }
        if (CQVKCurves* curves = core.GetCurves()) {
            // Runs from the end of the list to find the newest entity first, passing over erased
            // ones and those that give no end angle.
            for (int i = curves->GetSize() - 1; i >= 0; --i) {
                CCurve* c = curves->GetAt(i);
                double a = 0.0;
                if (c && !c->IsErased() && c->GetEndAngle(1, a))
                    return a;
            }
        }
        // With nothing to continue from, the direction is along the positive x axis.
        return 0.0;
    }
    static std::optional<Vertex> TangentArcWith(const CPoint2D& start, double direction, const CPoint2D& end)
    {
        CCurve arc;
        if (!arc.MakeArcStartEndTangent(start, end, direction))
            return std::nullopt;
        return ArcFrom(arc, start);
    }
    std::optional<Vertex> TangentArc(CadViewCore& core, const CPoint2D& cursor)
    {
        return TangentArcWith(Last(), EndDirection(core), cursor);
    }
    // The arc of the included angle and radius whose chord runs in the chord direction.
    std::optional<Vertex> ChordArc(CadViewCore& core)
    {
        const CommandDefaults& d = core.Defaults();
        // The chord of an arc is 2r sin(a/2): radius 10 and an angle of pi/2 give 14.14. From
        // (0,0) in direction 0 the arc then ends at (14.14,0).
        const double chord = 2.0 * d.radius * std::sin(d.arcIncludedAngle / 2.0);
        CCurve arc;
        if (!arc.MakeArcStartEndAngle(Last(), Along(Last(), d.arcChordDirection, chord), d.arcIncludedAngle))
            return std::nullopt;
        return ArcFrom(arc, Last());
    }

    void PreviewArc(CadViewCore& core, const std::optional<Vertex>& arc)
    {
        // OnPoint reads this flag, so a click accepts an arc only if the last preview produced
        // one.
        m_arcValid = arc.has_value();
        SetTemp(core, arc);
    }
    // A typed arc: appended for good, or not taken.
    bool AppendArc(CadViewCore& core, const std::optional<Vertex>& arc)
    {
        // Returns before anything changes, so a refused arc leaves the path, the candidate and the
        // step as they were.
        if (!arc)
            return false;
        SetTemp(core, std::nullopt);
        Append(core, *arc);
        core.SetStepPromptText(kStepArc, kArcPrompt, 0);
        return true;
    }

    void Append(CadViewCore& core, const Vertex& v)
    {
        // The candidate started at the old last vertex; kept, it would be drawn again from the new
        // one.
        m_temp.reset();
        m_vertices.push_back(v);
        core.Punti.AddPoint(v.point.x, v.point.y);
        // The view's click, last and picked points move to the new vertex, and Undo moves them
        // back in the same way.
        core.SetClickPoint(v.point);
        core.SetLastPoint(v.point);
        core.SetPickedPoint(v.point);
        Rebuild(core);
    }
    void Undo(CadViewCore& core)
    {
        // The start point is never removed, so Last stays valid and the command can go on from it.
        if (m_vertices.size() < 2)
            return;
        m_temp.reset();
        m_vertices.pop_back();
        // Keeps the view's point list level with the vertices.
        core.Punti.RemoveLast();
        core.SetClickPoint(Last());
        core.SetLastPoint(Last());
        core.SetPickedPoint(Last());
        Rebuild(core);
    }
    void SetTemp(CadViewCore& core, const std::optional<Vertex>& temp)
    {
        m_temp = temp;
        Rebuild(core);
    }
    void Build(CCurve& target, bool withTemp) const
    {
        // Needs at least one vertex; Rebuild checks this and EndDirection asks for two.
        target.BeginPolyline(m_vertices.front().point.x, m_vertices.front().point.y);
        auto add = [&](const CPoint2D& from, const Vertex& v) {
            if (v.arc)
                target.AddArc3(from, v.middle, v.point);
            else
                target.AddPoint(v.point.x, v.point.y);
        };
        // Starts at 1 because each vertex carries the segment that leads to it: four vertices give
        // three segments.
        for (std::size_t i = 1; i < m_vertices.size(); ++i)
            add(m_vertices[i - 1].point, m_vertices[i]);
        // A candidate that ends practically on the last vertex is left out, so that it adds no
        // degenerate segment.
        if (withTemp && m_temp && PointDistance(m_temp->point, Last()) > geometry_tol::kLength)
            add(Last(), *m_temp);
    }
    // The rubber band: the polyline with its temporary segment, and the double
    // line about it while DLINE runs.
    void Rebuild(CadViewCore& core)
    {
        if (m_vertices.empty())
            return;
        Build(core.CurvaDin1, true);
        // The double line needs a path with at least one segment. Its preview goes into
        // movePreview1 and leaves CurvaDin1 as the middle line for the insertion.
        if (DoubleLineMode && core.CurvaDin1.get_num_tratti_curve() > 0) {
            const CommandDefaults& d = core.Defaults();
            m_doubleLine.Build(core.CurvaDin1,
                               {d.dlineLeftOffset, d.dlineRightOffset, d.dlineTerminators, d.dlineTerminatorType,
                                d.breakIntersecting != 0},
                               core.movePreview1);
        }
    }
    // The drawn polyline, or under DLINE the double line about it, as one
    // undo step; then its island or region offer.
    static void InsertPolyline(CadViewCore& core)
    {
        StagedEdit edit;
        // Works from CurvaDin1 alone, so callers have to rebuild it without the candidate first,
        // as Finish and OnEscape do.
        if (DoubleLineMode && core.CurvaDin1.GetPath()) {
            const CommandDefaults& d = core.Defaults();
            CQVKCurves sides;
            BuildDoubleLine(core.CurvaDin1,
                            {d.dlineLeftOffset, d.dlineRightOffset, d.dlineTerminators, d.dlineTerminatorType,
                             d.breakIntersecting != 0},
                            sides);
            // The sides live in a local collection that ends with this method, so they are copied
            // into the edit; entries without a path are skipped.
            for (int i = 0; i < sides.GetSize(); ++i)
                if (sides.GetAt(i)->GetPath())
                    edit.Add().Copy(*sides.GetAt(i));
        } else if (core.CurvaDin1.GetPath()) {
            edit.Add().Copy(core.CurvaDin1);
        }
        // The offer concerns the last entity in the drawing, which would be an older one if
        // nothing had been committed.
        if (core.CommitEdit(edit, "New polyline inserted", "Inserting a new polyline"))
            OfferRegionForLastEntity(core);
    }
    void Finish(CadViewCore& core)
    {
        // Left in place, the candidate would be inserted as a real segment.
        m_temp.reset();
        Rebuild(core);
        InsertPolyline(core);
        draw::EndAndRepeat(core);
    }

    // The first entry is the start point; the others each add a segment.
    std::vector<Vertex> m_vertices;
    std::optional<Vertex> m_temp;
    // Kept between cursor moves and used for the preview; the insertion builds its sides anew.
    DoubleLinePreview m_doubleLine;
    CPoint2D m_centre;
    CPoint2D m_second;
    bool m_arcValid = true;
    bool m_escaping = false;
};

// Differs from the polyline in its mode and in the first prompt, which offers the remembered left
// offset.
class DoubleLineCommand : public PolylineCommand<1> {
protected:
    FirstPrompt MakeFirstPrompt(CadViewCore& core, const KeywordStarter& row) override
    {
        return {FormatText(row.prompt, {MessageArg{core.Defaults().dlineLeftOffset}}), CommandStepKind::RealDefault};
    }
};

}  // namespace

void RegisterPolylineCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "PLINE",
                  .commandId = kCommandPolyline,
                  .firstStep = kStepStartPoint,
                  .prompt = "Specify start point of polyline: ",
                  .reset = true,
                  .menu = {.id = 33228, .text = "Polyline"}},
                 &MakeCommand<PolylineCommand<0>>);
    // Starts at the offset questions, and the number in its prompt is filled in by
    // MakeFirstPrompt; PLINE's prompt has no number and its first step is the start point.
    registry.Add({.keyword = "DLINE",
                  .commandId = kCommandDoubleLine,
                  .firstStep = kStepLeftOffset,
                  .prompt = "Specify offset of left line from mid line <%.4f>: ",
                  .reset = true,
                  .menu = {.id = 33229, .text = "Double Polyline"}},
                 &MakeCommand<DoubleLineCommand>);
}
