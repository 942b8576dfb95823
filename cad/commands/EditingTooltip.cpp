// The live feedback beside the cursor while a step asks for a point: a label
// with the snap aid that holds the cursor and the distance and angle from the
// last point, and a temporary dimension of the segment from the picked point.

#include "cad/commands/EditingTooltip.h"
#include "cad/commands/CadViewHost.h"
#include "cad/commands/PointTemplate.h"
#include "cad/commands/SnapPipeline.h"
#include "cad/commands/ViewSwitches.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/CSnapCandidateList.h"
#include "core/settings/COpzioni.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr int32_t kCommandXline = 10;
constexpr int32_t kStepsWithoutFeedback[] = {167, 245, 409, 416};
// Label placement, in pixels.
constexpr int kLabelOffset = 10;
// An estimate, used only to decide whether the label still fits to the right of the cursor.
constexpr int kLabelCharWidth = 7;
constexpr int kLengthLabelLeft = 25;
constexpr int kAngleLabelRight = 5;
constexpr int kAngleLabelLeft = 15;
// The dimension stands off the segment by this share of the visible width;
// shorter segments than a tenth of it get none.
constexpr double kReferenceOffsetShare = 0.05;
constexpr double kShortestReferenceShare = 0.1;
// Below this angle the angle label sits beside the horizontal line.
constexpr double kNarrowAngle = std::numbers::pi / 20.0;

double Degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

}  // namespace

EditingTooltip::EditingTooltip(const ICadViewHost& host, const ViewSwitches& switches, const SnapPipeline& snap,
                               const PointTemplate& points)
    : m_host(host), m_switches(switches), m_snap(snap), m_points(points)
{
}

void EditingTooltip::AddLabel(const std::string& text, int x, int y)
{
    CScreenLabel label;
    label.lines.push_back(text);
    label.x = x;
    label.y = y;
    m_labels.push_back(std::move(label));
}

// Drops labels and lines together, whereas Update clears them separately because some of its early
// returns leave the lines as they are.
void EditingTooltip::Clear()
{
    m_labels.clear();
    m_referenceLines.RemoveAllCurves();
}

void EditingTooltip::Update(const TooltipStep& s, const COpzioni& o)
{
    // Labels go before any test, so that no early return leaves an old one beside the cursor.
    m_labels.clear();
    if (!m_host.IsInteractive() && s.commandId != GestureId::DragSelection)
        return;
    CQVKCurves& lines = m_referenceLines;
    if (s.selectionState == SelectionState::Selecting) {
        lines.RemoveAllCurves();
        return;
    }
    // Idle and pan ask for no point, so they get feedback only while a rubber band or a window is
    // shown.
    if ((s.commandId == GestureId::Idle || s.commandId == GestureId::Pan) && !s.bandShown && !s.windowShown) {
        lines.RemoveAllCurves();
        return;
    }
    // Returns without clearing the reference lines, unlike the cases around it.
    if (s.commandId == kCommandXline)
        return;
    for (int32_t step : kStepsWithoutFeedback)
        if (s.step == step) {
            lines.RemoveAllCurves();
            return;
        }
    if (o.VisualizzaTooltipSuCursore) {
        const double d = PointDistance(s.lastPoint, s.cursorPoint);
        const double a = Degrees(std::atan2(s.cursorPoint.y - s.lastPoint.y, s.cursorPoint.x - s.lastPoint.x));
        char text[256];
        // From (0, 0) to (3, 4) this reads "5.0000 < 53.13" and a degree sign, which is the two
        // UTF-8 bytes C2 B0. The angle runs from -180 to 180.
        std::snprintf(text, sizeof text, "%s%.4lf < %.2lf\xC2\xB0", SnapLabel().c_str(), d, a);
        const ViewPixel at = m_host.WorldToDevice(s.cursorPoint);
        int w = 0, h = 0;
        m_host.GetClientSize(w, h);
        const int length = static_cast<int>(std::string(text).size());
        int x = at.x + kLabelOffset;
        // The length is in bytes, so the degree sign counts twice. A label of 16 bytes takes 112
        // pixels, and in a window 800 wide it moves to the left once the cursor passes x = 678.
        if (w < at.x + kLabelCharWidth * length + kLabelOffset)
            x = at.x - kLabelCharWidth * length;
        AddLabel(text, x, at.y + kLabelOffset);
    }

    lines.RemoveAllCurves();
    if (o.VisualizzaLineediRiferimento && s.bandShown)
        AddReferenceLines(s, kReferenceOffsetShare * m_host.GetVisibleWindow().Width());
}

std::string EditingTooltip::SnapLabel() const
{
    const ViewSwitches& sw = m_switches;
    const SnapOutcome& snap = m_snap.Outcome();
    std::string mode;
    // A deferred snap stays in the label if an object snap joins it or no mode below applies;
    // ortho, polar, smart polar and parallel overwrite it.
    if (m_snap.DeferredKind() == SNAP_DEFERRED_PERPENDICULAR)
        mode = "Deferred Perpendicular Snap";
    else if (m_snap.DeferredKind() == SNAP_DEFERRED_TANGENT)
        mode = "Deferred Tangent Snap";
    // The order of the tests is the order of precedence: an object snap hides ortho, which hides
    // polar, and so on down.
    if (snap.objectSnapKind != 0) {
        if (!mode.empty())
            mode += " - ";
        mode += SnapTypeName(snap.objectSnapKind);
    } else if (sw.ortho || snap.orthoActive) {
        mode = "Ortho Snap";
    } else if (sw.polarSnap) {
        mode = "Polar Snap";
    } else if (sw.smartPolar) {
        const std::string& guide = m_snap.GuideText();
        mode = guide.empty() || !snap.guideSnapped ? "Smart Polar Snap" : "Smart Polar Snap (" + guide + ")";
    } else if (snap.parallelHolding) {
        mode = "Parallel Object Snap";
    }
    std::string radial;
    if (sw.radialSnap)
        radial = mode.empty() ? "Radial Snap" : "Radial Snap / ";
    // The separator is added only when something stands before the distance: "Radial Snap : ", or
    // "Radial Snap / Ortho Snap : " with both.
    if (!mode.empty() || !radial.empty())
        mode += " : ";
    return radial + mode;
}

// Draws the dimension of the segment from P to C: a horizontal line from P to H, as long as the
// segment, an arc between H and C for the angle, and a line from A to B, set off by h, for the
// length.
void EditingTooltip::AddReferenceLines(const TooltipStep& s, double h)
{
    CQVKCurves& lines = m_referenceLines;
    const PointTemplate& pt = m_points;
    const CPoint2D P = s.pickedPoint;
    const CPoint2D C = s.cursorPoint;
    const double e = PointDistance(P, C);
    // The limit is a share of the offset, not of the width: with 1000 units visible h is 50, and
    // segments up to 5 get nothing.
    if (!(e > kShortestReferenceShare * h))
        return;
    const double a = std::atan2(C.y - P.y, C.x - P.x);
    const CPoint2D H(P.x + e, P.y);
    const auto addLine = [&lines](const CPoint2D& from, const CPoint2D& to) {
        CCurve* c = lines.AddNewCurve(nullptr);
        c->MakeSegment(from, to, CurveKind::Line);
        c->SetSelected(true, 0);
    };
    // At angle zero H falls on C, so the horizontal line would only cover the segment and the arc
    // would have no extent.
    if (std::fabs(a) > geometry_tol::kLength)
        addLine(P, H);
    if (a > geometry_tol::kLength || a < -geometry_tol::kLength) {
        CCurve* arc = lines.AddNewCurve(nullptr);
        // Start and end swap with the sign, so the arc is given from the lower angle to the
        // higher: at -30 degrees from C up to H.
        const bool built = a > 0.0 ? arc->MakeArcStartCenterEnd(H, P, C) : arc->MakeArcStartCenterEnd(C, P, H);
        // AddNewCurve has already put the arc in the list, so one that could not be built is taken
        // off the end again.
        if (built)
            arc->SetSelected(true, 0);
        else
            lines.RemoveCurveAt(lines.GetSize() - 1);
    }
    double ox = h * std::cos(a + std::numbers::pi / 2.0), oy = h * std::sin(a + std::numbers::pi / 2.0);
    // Keeps the dimension on the side of the segment away from the arc. With h = 50, 30 degrees
    // gives the offset (-25, 43.3) and -30 degrees gives (-25, -43.3).
    if (a < geometry_tol::kLength) {
        ox = -ox;
        oy = -oy;
    }
    const CPoint2D A(P.x + ox, P.y + oy), B(C.x + ox, C.y + oy);
    addLine(P, A);
    addLine(C, B);
    addLine(A, B);
    for (const CPoint2D& m : {H, A, B}) {
        CCurve* c = lines.AddNewCurve(nullptr);
        c->SetAsPoint(m.x, m.y, pt.pointDisplayMode, pt.pointDisplayWord, pt.pointSize, std::string(), 0.0);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.4lf", e);
    const ViewPixel mid = m_host.WorldToDevice(CPoint2D((A.x + B.x) / 2.0, (A.y + B.y) / 2.0));
    AddLabel(text, mid.x - kLengthLabelLeft, mid.y - kLabelOffset);
    std::snprintf(text, sizeof text, "%.2lf\xC2\xB0", Degrees(a));
    // The angle label sits halfway along the arc: at 60 degrees and length 100 it is anchored at
    // 30 degrees, (86.6, 50) from P. Under 9 degrees it would crowd the lines, so it moves to H, a
    // third of h to the side away from the segment.
    CPoint2D anchor = std::fabs(a) >= kNarrowAngle ? CPoint2D(P.x + e * std::cos(a / 2.0), P.y + e * std::sin(a / 2.0))
                                                   : CPoint2D(H.x, a > 0.0 ? H.y - h / 3.0 : H.y + h / 3.0);
    const ViewPixel at = m_host.WorldToDevice(anchor);
    // Up to a length of 2h the label goes right of its anchor, and beyond that to the left.
    AddLabel(text, 2.0 * h >= e ? at.x + kAngleLabelRight : at.x - kAngleLabelLeft, at.y - kLabelOffset);
}
