// CHAMFER and FILLET: the corner of two lines (or of two segments of one
// polyline, or every corner of a polyline) cut straight or rounded. With
// trim the picked entities are cut back or extended and joined with the
// bevel or arc into one polyline; without it only the bevel or arc is added.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/modify/EditPicks.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/modify/ModifyCommit.h"
#include "cad/commands/modify/SelectionGrips.h"
#include "core/geometry/CSegment.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/collection/ContourPieces.h"
#include "core/model/collection/UndoHistory.h"
#include "platform/base/StringTable.h"
#include "core/model/collection/CQVKCurves.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Both commands share one class, and IsChamfer compares the running id with the chamfer one to
// tell them apart.
constexpr int32_t kCommandChamfer = 73;
constexpr int32_t kCommandFillet = 74;
// The step is the state of the dialogue: OnOption, OnValue, OnEnter and OnPoint each branch on it.
// Chamfer and fillet have separate numbers even for steps that behave alike.
constexpr int32_t kStepChamferFirstLine = 290;
constexpr int32_t kStepChamferPolyline = 291;
constexpr int32_t kStepFirstDistance = 292;
constexpr int32_t kStepSecondDistance = 293;
constexpr int32_t kStepAngleDistance = 294;
constexpr int32_t kStepChamferAngle = 295;
constexpr int32_t kStepChamferTrim = 296;
constexpr int32_t kStepChamferMethod = 297;
constexpr int32_t kStepChamferSecondLine = 298;
constexpr int32_t kStepFilletFirstLine = 299;
constexpr int32_t kStepFilletPolyline = 300;
constexpr int32_t kStepFilletRadius = 301;
constexpr int32_t kStepFilletTrim = 302;
constexpr int32_t kStepFilletSecondLine = 303;
// Pick filters: lines and polylines; polylines only; every kind.
constexpr int32_t kChamferSelectionFilter = 0x21;
constexpr int32_t kPolylineFilter = 0x20;
constexpr int32_t kAllKinds = -1;
// Layer code of an insertion on the drawing's current layer.

constexpr const char* kChamferPrompt = "Select first line or [Undo/Polyline/Distance/Angle/Trim/mEthod/Multiple]: ";
constexpr const char* kFilletPrompt = "Select first line or [Undo/Polyline/Radius/Trim/Multiple]: ";
constexpr const char* kRefused = "Impossible to apply the command";

// A picked entity with the place of the pick.
struct Hit {
    int32_t id = 0;
    int32_t segment = 0;
    // The click itself, not its projection; the corner construction receives it as the pick point
    // for that piece.
    CPoint2D point;
};

// One corner's construction: the points where the two pieces end, which end
// of each stays, and the piece between them (none for a sharp corner).
struct Corner {
    // A belongs to the entity picked first and B to the one picked second, whatever their order
    // along a polyline.
    CPoint2D pointA;
    CPoint2D pointB;
    // Nonzero means the start of the piece stays and its end moves to the corner; zero means the
    // end stays and the start moves.
    int keepStartA = 0;
    int keepStartB = 0;
    // Built to run from pointA to pointB. The joins in Pair rely on that direction.
    CCurve piece{-1};
    // Set when the two points lie closer than the model tolerance; piece is then left unbuilt.
    bool null = false;
};

// Cuts a copy back or on to its corner point, as a polyline when asked.
bool CutTo(CCurve& copy, const CPoint2D& point, int keepStart, bool asPolyline)
{
    // Coincident vertices are removed first, so that the end being moved belongs to a segment with
    // a real length.
    RemoveDuplicateVertices(copy, geometry_tol::kLength);
    // Lines, arcs and polylines can have an end moved as they are. Other kinds must become
    // polylines first, and a failed conversion stops the cut.
    if ((asPolyline || (copy.GetKind() != CurveKind::Line && copy.GetKind() != CurveKind::Arc &&
                        copy.GetKind() != CurveKind::Polyline)) &&
        copy.GetKind() != CurveKind::Polyline && !ConvertToPolyline(copy))
        return false;
    return copy.MoveEndTo(point, keepStart ? 1 : 0);
}

// A run goes from the first pick, kept in m_first, to the second pick, where Pair does the work;
// the polyline option goes through PolylineCorners instead. Distances, angle, radius, trim and
// method live in the shared command defaults, which Prepare does not reset. Continue then either
// asks for the next corner or ends the command.
class FilletCommand : public StepCommand {
public:
    bool IsOption(const CadViewCore& core, const std::string& token) const override
    {
        switch (core.GetStep()) {
        case kStepChamferFirstLine:
            return token == "P" || token == "D" || token == "A" || token == "T" || token == "E" || token == "M" ||
                   token == "U";
        case kStepFilletFirstLine: return token == "P" || token == "R" || token == "T" || token == "M" || token == "U";
        case kStepChamferTrim:
        case kStepFilletTrim:
        // Any word counts as an answer at these prompts. One that is not recognised leaves the
        // setting as it was and brings back the first prompt.
        case kStepChamferMethod: return !token.empty();
        default: return false;
        }
    }

    bool OnOption(CadViewCore& core, const std::string& option) override
    {
        CommandDefaults& v = core.Defaults();
        switch (core.GetStep()) {
        case kStepChamferTrim:
        case kStepFilletTrim:
            // Anything other than T or N keeps the present mode.
            if (option == "T" || option == "N")
                v.trimMode = option == "T" ? 1 : 0;
            core.UnselectAll(0);
            ShowFirstPrompt(core);
            return true;
        case kStepChamferMethod:
            if (option == "D" || option == "A")
                v.chamferMethod = option == "A" ? 1 : 0;
            core.UnselectAll(0);
            ShowFirstPrompt(core);
            return true;
        default: break;
        }
        // From here on the step is one of the two first-line steps, because IsOption offers tokens
        // nowhere else outside the cases handled above.
        const bool chamfer = IsChamfer(core);
        if (option == "P") {
            // The filter narrows picking to polylines until a pick succeeds or Enter ends the
            // command; both put it back to every kind.
            core.SetSelectionFilter(kPolylineFilter);
            core.SetStepPromptText(chamfer ? kStepChamferPolyline : kStepFilletPolyline, "Select polyline: ", 1);
        } else if (option == "D" || option == "A") {
            // Choosing Distance or Angle also switches the method at once, even if the values that
            // follow are merely confirmed with Enter.
            v.chamferMethod = option == "A" ? 1 : 0;
            core.SetStepPromptText(
                option == "A" ? kStepAngleDistance : kStepFirstDistance,
                FormatText("Specify first chamfer distance <%.3f>: ", {MessageArg{v.chamferDistance1}}), 0);
        } else if (option == "R") {
            core.SetStepPromptText(
                kStepFilletRadius,
                FormatText("Specify fillet radius for rectangles <%.4f>: ", {MessageArg{v.filletRadius}}), 0);
        } else if (option == "T") {
            core.SetStepPromptText(chamfer ? kStepChamferTrim : kStepFilletTrim,
                                   FormatText("Enter Trim option [Trim/No trim] <%s>: ",
                                              {MessageArg{std::string(v.trimMode ? "Trim" : "No trim")}}),
                                   0);
        } else if (option == "E") {
            core.SetStepPromptText(kStepChamferMethod,
                                   FormatText("Specify method [Distance/Angle] <%s>: ",
                                              {MessageArg{std::string(v.chamferMethod ? "Angle" : "Distance")}}),
                                   0);
        } else if (option == "M") {
            // Stays on until the command is started again, since Prepare is what clears it.
            m_multiple = true;
            core.UnselectAll(0);
            ShowFirstPrompt(core);
        } else if (option == "U") {
            CCadDrawing* d = core.Host().GetDrawing();
            // Undo is limited to corners made in this run. After two of them, two uses take both
            // back and a third leaves older drawing steps alone.
            if (d && m_changes > 0 && d->GetUndoHistory().CanUndo()) {
                --m_changes;
                d->Undo();
            }
            core.UnselectAll(0);
            ShowFirstPrompt(core);
        }
        return true;
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        CommandDefaults& v = core.Defaults();
        const int32_t step = core.GetStep();
        if (step == kStepChamferAngle) {
            double radians = 0.0;
            // Text that is not an angle returns false, leaving the stored angle and the step as
            // they were.
            if (!core.GetAngleValue(text, radians))
                return false;
            // The angle is kept in radians between 0 and pi: an entry of 200 degrees is stored as
            // 180, one of -10 as 0.
            v.chamferAngle = std::clamp(radians, 0.0, std::numbers::pi);
            core.UnselectAll(0);
            ShowFirstPrompt(core);
            return true;
        }
        if (step != kStepFirstDistance && step != kStepSecondDistance && step != kStepAngleDistance &&
            step != kStepFilletRadius)
            return false;
        double value = 0.0;
        if (!core.GetValue(text, value, 1.0))
            return false;
        // The sign is dropped, so -5 sets a distance or radius of 5.
        value = std::fabs(value);
        if (step == kStepFilletRadius) {
            v.filletRadius = value;
            ShowFirstPrompt(core);
        } else if (step == kStepSecondDistance) {
            v.chamferDistance2 = value;
            core.UnselectAll(0);
            ShowFirstPrompt(core);
        } else {
            v.chamferDistance1 = value;
            // The first distance becomes the default for the second: typing 4 and then Enter gives
            // 4 and 4. In the angle method the second distance is left alone.
            if (step == kStepFirstDistance)
                v.chamferDistance2 = value;
            AskNextValue(core, step);
        }
        return true;
    }

    bool OnEnter(CadViewCore& core) override
    {
        const int32_t step = core.GetStep();
        switch (step) {
        case kStepFirstDistance:
        // Enter keeps the value shown in the prompt and goes on to the next question without
        // storing anything.
        case kStepAngleDistance: AskNextValue(core, step); return true;
        case kStepSecondDistance:
        case kStepChamferAngle:
        case kStepChamferTrim:
        case kStepChamferMethod:
        case kStepFilletRadius:
        case kStepFilletTrim: ShowFirstPrompt(core); return true;
        default:
            // At the picking steps Enter ends the command, so the filter it may have narrowed has
            // to be opened again.
            core.SetSelectionFilter(kAllKinds);
            core.UnselectAll(0);
            core.ResetCommand(1, 1, 0, 1);
            return true;
        }
    }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        const int32_t step = core.GetStep();
        const bool chamfer = IsChamfer(core);
        switch (step) {
        case kStepChamferFirstLine:
        case kStepFilletFirstLine: {
            // A miss, or an entity of a kind not taken, stays at this step and repeats the prompt.
            if (const std::optional<Hit> hit = PickOf(core, point, chamfer ? kKindsLines : kKindsFillet)) {
                // Ids and points are stored rather than an entity pointer; Pair looks the entity
                // up again after the second click.
                m_first = *hit;
                HideGrips(core);
                core.SetStepPromptText(chamfer ? kStepChamferSecondLine : kStepFilletSecondLine,
                                       "Select second line: ", 1);
            } else {
                core.ReprintPrompt();
            }
            return true;
        }
        case kStepChamferSecondLine:
        case kStepFilletSecondLine:
        case kStepChamferPolyline:
        case kStepFilletPolyline: {
            const bool polyline = step == kStepChamferPolyline || step == kStepFilletPolyline;
            const std::optional<Hit> hit =
                PickOf(core, point, polyline ? kKindsPolyline : (chamfer ? kKindsLines : kKindsFillet));
            if (!hit) {
                // The first pick is still held, so a missed second click can simply be repeated.
                core.ReprintPrompt();
                return true;
            }
            HideGrips(core);
            core.SetSelectionFilter(kAllKinds);
            bool done = false;
            if (polyline)
                done = PolylineCorners(core, hit->id, chamfer);
            else
                done = Pair(core, m_first, *hit, chamfer);
            // Counted only on success, when one undo step has been recorded, so that the Undo
            // option matches the steps it may take back.
            if (done)
                ++m_changes;
            else
                core.Print(kRefused);
            // Runs after a refusal as well: without Multiple a refused corner ends the command.
            Continue(core);
            return true;
        }
        // A click at a distance or angle prompt starts the two-point entry.
        case kStepFirstDistance:
        case kStepSecondDistance:
        case kStepAngleDistance:
        case kStepFilletRadius: core.StartPickValue(0, point); return true;
        // The first argument is 1 for the angle and 0 for the lengths above.
        case kStepChamferAngle: core.StartPickValue(1, point); return true;
        default: return false;
        }
    }

protected:
    void Prepare(CadViewCore& core, const std::string&, int) override
    {
        core.UnselectAll(0);
        m_multiple = false;
        // Starting from zero keeps the Undo option from reaching changes made before this run.
        m_changes = 0;
    }

private:
    enum class Kinds { Lines, Fillet, Polyline };
    static constexpr Kinds kKindsLines = Kinds::Lines;
    static constexpr Kinds kKindsFillet = Kinds::Fillet;
    static constexpr Kinds kKindsPolyline = Kinds::Polyline;

    static bool IsChamfer(const CadViewCore& core) { return core.GetCommandId() == kCommandChamfer; }

    // Every setting returns here after its answer, so the prompt and step always match the running
    // command.
    static void ShowFirstPrompt(CadViewCore& core)
    {
        if (IsChamfer(core))
            core.SetStepPromptText(kStepChamferFirstLine, kChamferPrompt, 1);
        else
            core.SetStepPromptText(kStepFilletFirstLine, kFilletPrompt, 1);
    }

    static void AskNextValue(CadViewCore& core, int32_t step)
    {
        const CommandDefaults& v = core.Defaults();
        // The distance method goes on to the second distance; the angle method, the only other
        // caller, goes on to the angle.
        if (step == kStepFirstDistance)
            core.SetStepPromptText(
                kStepSecondDistance,
                FormatText("Specify second chamfer distance <%.3f>: ", {MessageArg{v.chamferDistance2}}), 0);
        else
            core.SetStepPromptText(kStepChamferAngle,
                                   FormatText("Specify chamfer angle from the first line <%.2f°>: ",
                                              {MessageArg{v.chamferAngle * 180.0 / std::numbers::pi}}),
                                   0);
    }

    // The entity under the click when it is of the kinds the step takes; an
    // entity of another kind is left unselected and ignored.
    static std::optional<Hit> PickOf(CadViewCore& core, const CPoint2D& point, Kinds kinds)
    {
        const std::optional<EditPick> pick = PickForEdit(core, point);
        // The collection is not tested again, because PickForEdit returns a pick only after
        // finding the entity in it.
        CCurve* e = pick ? core.GetCurves()->FindCurveById(pick->id) : nullptr;
        if (!e)
            return std::nullopt;
        const int16_t k = e->GetKind();
        // Chamfer takes lines and polylines only, while fillet leaves the decision to the entity
        // through CanFillet.
        const bool accepted = kinds == Kinds::Polyline ? k == CurveKind::Polyline
                              : kinds == Kinds::Lines  ? k == CurveKind::Line || k == CurveKind::Polyline
                                                       : e->CanFillet();
        if (!accepted) {
            e->SetSelected(false, 0);
            return std::nullopt;
        }
        return Hit{pick->id, pick->segment, point};
    }

    void Continue(CadViewCore& core)
    {
        core.UnselectAll(0);
        if (m_multiple) {
            // The id is set again before the prompt, and the filter returns to the one the command
            // starts with: lines and polylines for chamfer, every kind for fillet.
            core.SetCommandId(IsChamfer(core) ? kCommandChamfer : kCommandFillet);
            core.SetSelectionFilter(IsChamfer(core) ? kChamferSelectionFilter : kAllKinds);
            ShowFirstPrompt(core);
        } else {
            core.SetSelectionFilter(kAllKinds);
            core.ResetCommand(1, 1, 0, 1);
        }
    }

    bool MakeCorner(CadViewCore& core, CCurve& a, CCurve& b, const Hit& first, const Hit& second, bool chamfer,
                    Corner& corner);
    bool Pair(CadViewCore& core, const Hit& first, const Hit& second, bool chamfer);
    bool PolylineCorners(CadViewCore& core, int32_t id, bool chamfer);

    bool m_multiple = false;
    int m_changes = 0;  // changes of this run that its Undo option may take back
    // Valid only from an accepted first pick until the second one is handled.
    Hit m_first;
};

// The corner of the two scratch pieces: false, silently, when it cannot be made.
bool FilletCommand::MakeCorner(CadViewCore& core, CCurve& a, CCurve& b, const Hit& first, const Hit& second,
                               bool chamfer, Corner& corner)
{
    const CommandDefaults& v = core.Defaults();
    const double tol = ModelLengthTolerance();
    if (chamfer) {
        // The request carries data both ways: the picks and sizes go in, and ChamferLines writes
        // the two corner points, the ends to keep and the reach flags back into it.
        ChamferRequest r;
        r.other = &b;
        r.pick = first.point;
        r.otherPick = second.point;
        r.d1 = v.chamferDistance1;
        r.d2 = v.chamferDistance2;
        r.angle = v.chamferAngle;
        // Zero selects the two distances, 1 the first distance with the angle.
        r.mode = v.chamferMethod;
        if (!a.ChamferLines(r))
            return false;
        // A chamfer point past the far end of its line cannot be reached.
        const bool cuts = PointDistance(r.point, r.otherPoint) >= tol;
        // Both lines must be able to reach their points. A null chamfer skips the test, since
        // nothing is cut off.
        if (cuts && (!r.passesBeyond || !r.otherPassesBeyond)) {
            core.Print("Too large chamferring distance");
            return false;
        }
        corner.pointA = r.point;
        corner.pointB = r.otherPoint;
        corner.keepStartA = r.keepStart;
        corner.keepStartB = r.otherKeepStart;
        corner.null = PointDistance(r.point, r.otherPoint) < tol;
        if (!corner.null)
            corner.piece.MakeSegment(r.point, r.otherPoint, CurveKind::Line);
        return true;
    }
    int tangentA = 0;
    int tangentB = 0;
    CPoint2D centre;
    CPoint2D sharp;
    // Fills the points and kept ends straight into the corner, where A stands for this curve and B
    // for the other.
    if (!a.ComputeFillet(b, first.point, second.point, v.filletRadius, tangentA, tangentB, centre, corner.pointA,
                         corner.pointB, corner.keepStartA, corner.keepStartB, sharp))
        return false;
    corner.null = PointDistance(corner.pointA, corner.pointB) < tol;
    // Coinciding points need no arc and still count as success. Otherwise the arc starts at pointA
    // and ends at pointB, like the chamfer line.
    return corner.null || corner.piece.MakeMinorArcStartCenterEnd(corner.pointA, centre, corner.pointB);
}

// Builds the corner on scratch pieces first and then takes one of three ways: add only the bevel
// or arc, rebuild one polyline, or replace two entities by their join. Returning false before
// Close leaves the drawing without the change.
bool FilletCommand::Pair(CadViewCore& core, const Hit& first, const Hit& second, bool chamfer)
{
    CQVKCurves* curves = core.GetCurves();
    CCadDrawing* d = core.Host().GetDrawing();
    CCurve* e1 = curves ? curves->FindCurveById(first.id) : nullptr;
    CCurve* e2 = curves ? curves->FindCurveById(second.id) : nullptr;
    // Picking the same entity twice makes sense only for a polyline, where two different segments
    // can meet.
    if (!d || !e1 || !e2 || (e1 == e2 && e1->GetKind() != CurveKind::Polyline))
        return false;
    CCurve a(-1);
    CCurve b(-1);
    // The corner is worked out on copies of the picked segments alone, so the entities stay
    // untouched until it is known to exist.
    if (chamfer ? !a.LineFromSegment(*e1, first.segment) || !b.LineFromSegment(*e2, second.segment)
                : !a.MakeFilletPiece(*e1, first.segment) || !b.MakeFilletPiece(*e2, second.segment))
        return false;
    Corner corner;
    if (!MakeCorner(core, a, b, first, second, chamfer, corner))
        return false;
    const char* nullMessage = chamfer ? "Null chamferring" : "Null fillet";
    const CommandDefaults& v = core.Defaults();

    // One transaction: a corner that cannot be made gives back what changed.
    ModifyCommit commit(*d);
    if (!v.trimMode) {
        // Without trim the piece is the whole result, so a null corner leaves nothing to add.
        if (corner.null) {
            core.Print(nullMessage);
            return false;
        }
        CCadDrawing::ReadScope gate(*d);
        // The new entity is the only change in this mode; neither picked entity is altered.
        CCurve* added = curves->AddNewCurve(nullptr);
        added->SetPath(corner.piece.TakePath(), false, corner.piece.GetKind());
    } else if (e1 == e2) {
        // Two segments of one polyline: adjacent ones, or its last and first.
        const int n = e1->GetVertexSegmentCount();
        const int i = std::min(first.segment, second.segment);
        const int j = std::max(first.segment, second.segment);
        // With 5 segments, picks on 0 and 4 wrap round. With only 2 segments, 0 and 1 are plain
        // neighbours, hence the test for more than two.
        const bool wraps = i == 0 && j == n - 1 && n > 2;
        // Segments such as 1 and 3 share no corner and are refused.
        if (j - i != 1 && !wraps)
            return false;
        // A null corner is useful in one case: the ends of an open polyline are brought together
        // at a single point. Elsewhere the segments already meet, so nothing would change.
        if (corner.null && !(wraps && !e1->IsClosed())) {
            core.Print(nullMessage);
            return false;
        }
        std::vector<CSegment> segs;
        // The edit is made on a list of segments; the polyline itself is replaced only once the
        // new path has been built.
        if (!e1->GetSegments(segs, true))
            return false;
        // The earlier segment ends where the corner starts; the later one starts where it ends.
        const int earlier = wraps ? j : i;
        const int later = wraps ? i : j;
        // The points are stored by pick, not by position. Clicking segment 3 and then 2 makes 2
        // the earlier one, so its end takes pointB and the start of 3 takes pointA.
        const bool firstIsEarlier = first.segment == earlier;
        const CPoint2D atEarlier = firstIsEarlier ? corner.pointA : corner.pointB;
        const CPoint2D atLater = firstIsEarlier ? corner.pointB : corner.pointA;
        CCurve between(-1);
        if (!corner.null) {
            CCurve piece(-1);
            piece.Copy(corner.piece);
            // The piece runs from the first pick to the second, so it must be turned round when
            // the first pick is the later segment.
            if (!firstIsEarlier)
                ReverseDirection(piece);
            CSegment s;
            if (!piece.GetSegment(s, 0, true))
                return false;
            // The ends are written before the insertion below, while the indexes earlier and later
            // still point at the right segments.
            segs[static_cast<std::size_t>(earlier)].ex = atEarlier.x;
            segs[static_cast<std::size_t>(earlier)].ey = atEarlier.y;
            segs[static_cast<std::size_t>(later)].sx = atLater.x;
            segs[static_cast<std::size_t>(later)].sy = atLater.y;
            // The midpoints are refreshed after the ends have moved, as they would otherwise still
            // describe the uncut segments.
            segs[static_cast<std::size_t>(earlier)].UpdateMidPoint();
            segs[static_cast<std::size_t>(later)].UpdateMidPoint();
            s.UpdateMidPoint();
            // The piece goes between its neighbours: with earlier 1 and later 2 it becomes segment
            // 2 and the old 2 becomes 3. When wrapping it is appended after the last segment and
            // leads back to the start.
            segs.insert(segs.begin() + (wraps ? static_cast<std::ptrdiff_t>(segs.size()) : later), s);
        } else {
            // Both segments are drawn to the corner without a piece; their new ends lie within
            // tolerance of each other.
            segs[static_cast<std::size_t>(earlier)].ex = atEarlier.x;
            segs[static_cast<std::size_t>(earlier)].ey = atEarlier.y;
            segs[static_cast<std::size_t>(later)].sx = atLater.x;
            segs[static_cast<std::size_t>(later)].sy = atLater.y;
            segs[static_cast<std::size_t>(earlier)].UpdateMidPoint();
            segs[static_cast<std::size_t>(later)].UpdateMidPoint();
        }
        // Built before the record is opened, so a failure here leaves the entity as it is.
        PathObj* rebuilt = PolylineFromSegments(segs);
        if (!rebuilt)
            return false;
        // The record has to hold the old path, so it is taken before SetPath.
        commit.Commit().Modify(e1->id);
        CCadDrawing::ReadScope gate(*d);
        e1->SetPath(rebuilt, false, CurveKind::Polyline);
    } else {
        // Two entities: cut back or on, and joined through the corner into one polyline.
        CCurve c1(-1);
        CCurve c2(-1);
        // The originals are only read here. They are deleted further down, after both copies have
        // been cut and joined.
        c1.Copy(*e1);
        c2.Copy(*e2);
        // The first copy receives both joins and must therefore end up a polyline. The second is
        // turned into one beforehand only for a fillet.
        if (!CutTo(c1, corner.pointA, corner.keepStartA, false) ||
            !CutTo(c2, corner.pointB, corner.keepStartB, !chamfer) ||
            (c1.GetKind() != CurveKind::Polyline && !ConvertToPolyline(c1)))
            return false;
        // The first copy runs into the corner, the second out of it.
        bool reverseFirst = corner.keepStartA == 0;
        if (!corner.null) {
            JoinCurvePair(c1, corner.piece, reverseFirst, false);
            // After the first join the copy already runs towards the second entity; reversing it
            // again would put the wrong end at the corner.
            reverseFirst = false;
        }
        // If the second copy kept its start, its end lies at the corner, so it is reversed to lead
        // away from it.
        JoinCurvePair(c1, c2, reverseFirst, corner.keepStartB != 0);
        // The undo action is set before the deletions that belong to it.
        d->SetUndoAction(UndoAction::Erase);
        CCadDrawing::ReadScope gate(*d);
        d->DeleteCurveById(e1->id);
        d->DeleteCurveById(e2->id);
        // One new entity, requested on the current layer, takes the place of the two deleted ones.
        curves->InsertCurveCopy(&c1, nullptr, CQVKCurves::kCurrentLayer);
    }
    // All three ways close the same transaction here, so each makes exactly one undo step.
    if (chamfer)
        commit.Close(core, "Vertex chamferred", "Chamferring vertex", true);
    else
        commit.Close(core, "Vertex filleted", "Filleting vertex", true);
    return true;
}

// Cuts or rounds every corner that allows it on a working list of segments, then swaps the
// polyline's path once. The undo record is opened only when at least one corner was made.
bool FilletCommand::PolylineCorners(CadViewCore& core, int32_t id, bool chamfer)
{
    const CommandDefaults& v = core.Defaults();
    const double tol = ModelLengthTolerance();
    // Trim must be on and the first size must be above tolerance. The distance method also needs
    // the second distance, the angle method the angle; a fillet needs just its radius.
    const bool nothing = chamfer ? !v.trimMode || v.chamferDistance1 < tol ||
                                       (v.chamferMethod == 0 && v.chamferDistance2 < tol) ||
                                       (v.chamferMethod == 1 && v.chamferAngle < geometry_tol::kLength)
                                 : !v.trimMode || v.filletRadius < tol;
    if (nothing) {
        core.Print(chamfer ? "No Trim or null dimension chamferring has no effect on polylines"
                           : "No Trim or null dimension filleting has no effect on polylines");
        return false;
    }
    CQVKCurves* curves = core.GetCurves();
    CCadDrawing* d = core.Host().GetDrawing();
    CCurve* e = curves ? curves->FindCurveById(id) : nullptr;
    std::vector<CSegment> pieces;
    if (!d || !e || e->GetKind() != CurveKind::Polyline || !e->GetSegments(pieces, true) || pieces.empty())
        return false;
    // The corner calls change this list, while the entity keeps its old path until the new one is
    // complete.
    CSegmentList segments;
    for (const CSegment& s : pieces)
        segments.AddCopy(s);
    // Index i stands for the corner between segment i and the one after it.
    const auto corner = [&](int i) {
        return chamfer ? e->ChamferPolylineCorner(segments, i, v.chamferDistance1, v.chamferDistance2, v.chamferAngle,
                                                  v.chamferMethod)
                       : e->FilletPolylineVertex(segments, i, v.filletRadius);
    };
    int count = 0;
    for (int i = 0; i + 1 < segments.GetSize();) {
        if (corner(i)) {
            ++count;
            // A made corner puts its new segment after i, so the next original segment is two
            // further on. A closed square starts with 4 segments: corners at 0, 2 and 4 bring it
            // to 7, and the loop stops at 6.
            i += 2;
        } else {
            ++i;
        }
    }
    // The loop cannot reach the corner between the last and first segments, so a closed polyline
    // gets it here. For the square this is index 6, and the count becomes 4.
    if (e->IsClosed() && segments.GetSize() > 1 && corner(segments.GetSize() - 1))
        ++count;
    // No corner could be made, so no undo step is recorded and the caller reports the refusal.
    if (count == 0)
        return false;
    // Read after the closing corner, which may have moved the start of the first segment.
    const CSegment* start = segments.GetAt(0);
    CCurve rebuilt(-1);
    rebuilt.BeginPolyline(start->sx, start->sy);
    for (int i = 0; i < segments.GetSize(); ++i)
        rebuilt.AddSegment(*segments.GetAt(i));
    // Opened only now that the new path is ready, and still before the entity changes.
    const std::unique_ptr<ModifyCommit> change = BeginEntityChange(core, *e);
    if (!change)
        return false;
    {
        // The scope covers just the swap of the path and ends before the undo step is closed.
        CCadDrawing::ReadScope gate(*d);
        e->SetPath(rebuilt.TakePath(), false, CurveKind::Polyline);
    }
    const MessageArg n{static_cast<long long>(count)};
    if (chamfer)
        change->Close(core, FormatText("%i vertices chamferred", {n}), FormatText("Chamferring %i vertices", {n}),
                      true);
    else
        change->Close(core, FormatText("%i vertices filleted", {n}), FormatText("Filleting %i vertices", {n}), true);
    return true;
}

}  // namespace

// Both keywords create the same class; the command id and first step given here decide which
// dialogue runs.
void RegisterFilletCommands(CommandRegistry& registry)
{
    registry.Add({.keyword = "CHAMFER",
                  .commandId = kCommandChamfer,
                  .firstStep = kStepChamferFirstLine,
                  .prompt = kChamferPrompt,
                  .selecting = 1,
                  .selectionFilter = kChamferSelectionFilter,
                  .menu = {.id = 33878, .text = "Chamfer", .send = MenuSend::Run}},
                 &MakeCommand<FilletCommand>);
    // No selection filter is given for fillet, because PickOf decides through CanFillet which
    // entities it takes.
    registry.Add({.keyword = "FILLET",
                  .commandId = kCommandFillet,
                  .firstStep = kStepFilletFirstLine,
                  .prompt = kFilletPrompt,
                  .selecting = 1,
                  .menu = {.id = 33881, .text = "Fillet", .send = MenuSend::Run}},
                 &MakeCommand<FilletCommand>);
}
