// The rotations of an STL part chosen by hand.

#include "cam/parts3d/StlPartRotationsEditor.h"

#include "cam/parts3d/CStlPart.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// A full turn in radians, for bringing typed angles down and for mirroring the rotation lines of
// the section view.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Degrees in a radian: multiplied for display and divided by to get back to the radians that
// rotations store.
constexpr double kDegrees = 180.0 / std::numbers::pi;
// The axes of the section view run beyond the solid by this share of X + Y size.
constexpr double kAxisMargin = 0.1;
// Efficiencies are judged only over cut regions of more than this area.
constexpr double kMinCutRegionTotal = 1.0;

// The angle graph: X = degrees x kGraphDegreeScale (angle x 100 in radians),
// Y = per mille of the part's height.
constexpr double kGraphDegreeScale = 1.7453292519943295;
// The angle axis begins and ends on a multiple of this many degrees.
constexpr double kGraphQuarter = 90.0;
// Half of kGraphQuarter, so every second tick falls on a quarter turn and gets the long mark and
// the label.
constexpr double kGraphTickStep = 45.0;
constexpr double kGraphAxisOverrun = 10.0;
constexpr double kGraphMajorTick = 20.0;
constexpr double kGraphMinorTick = 10.0;
constexpr double kGraphTextHeight = 10.0;
constexpr int kGraphAngleTextAlignment = 8;
constexpr int kGraphHeightTextAlignment = 12;
constexpr double kGraphHeightLabelX = -30.0;
// One height tick per twentieth of the part's height, whatever that height is.
constexpr double kGraphHeightStepShare = 0.05;
constexpr int kGraphMainPenWidth = 4;
constexpr int kGraphPenWidth = 2;
constexpr int kDottedPen = 2;

// The curve belongs to out; the reference is returned so that a caller can set the pen of the line
// just added. Colour 0 leaves the colour a new curve has.
CCurve& AddLine(CQVKCurves& out, const CPoint2D& a, const CPoint2D& b, int colour = 0)
{
    CCurve& c = *out.AddNewCurve(nullptr);
    c.MakeTwoPointPolyline(a, b);
    if (colour > 0)
        c.SetColor(colour);
    return c;
}

// Draws the points as they come and does not close them: a ring looks closed only when its last
// point repeats the first. Fewer than two points add nothing, and colour 0 leaves the new curve's
// own colour.
void AddOutline(CQVKCurves& out, const CPointList& points, int colour, int penWidth)
{
    if (points.GetSize() < 2)
        return;
    CCurve& c = *out.AddNewCurve(nullptr);
    c.BeginPolyline(points.GetAt(0)->x, points.GetAt(0)->y);
    for (int k = 1; k < points.GetSize(); ++k)
        c.AddPoint(points.GetAt(k)->x, points.GetAt(k)->y);
    c.UpdatePathBox();
    if (colour > 0)
        c.SetColor(colour);
    c.CutAttributes().penWidth = penWidth;
}

// Fills one ring. The curve has to be in the list before it can be turned into a region, so a ring
// that gives no region is taken out again and leaves no empty curve behind.
void AddFilledRegion(CQVKCurves& out, const StlContour& ring, int fill, int transparency)
{
    if (ring.GetSize() < 3)
        return;
    CCurve& region = *out.AddNewCurve(nullptr);
    if (MakeRegionFromPoints(region, ring, false, false, false) <= 0) {
        out.RemoveLastCurve();
        return;
    }
    region.SetColor(fill);
    SetFillColor(region, static_cast<int16_t>(fill));
    SetFillTransparency(region, static_cast<uint8_t>(transparency));
}

void AddText(CQVKCurves& out, const std::string& text, const CPoint2D& at, int alignment)
{
    TextParams params;
    params.content = text;
    params.insertPoint = at;
    params.height = kGraphTextHeight;
    params.alignment = alignment;
    MakeText(*out.AddNewCurve(nullptr), params);
}

// The format must take an int and then a double, in that order, since snprintf cannot check it
// here. Text beyond 63 characters is cut off.
std::string Printf(const char* format, int i, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, i, v);
    return buf;
}

}  // namespace

// Only stores its arguments. The section list stays empty and both current indexes stay -1 until
// Start runs.
CStlRotationsEditor::CStlRotationsEditor(CStlPart& part, bool twisted) : m_part(part), m_twisted(twisted) {}

// The list is normalised and its flags are set before anything reads it. Even when the sections
// fail, the remaining state is still set up, so the editor stays consistent and the result only
// reports the failure.
bool CStlRotationsEditor::Start()
{
    CStlRotationArray& rotations = m_part.rotations;
    rotations.Normalize();
    rotations.custom = 1;
    rotations.twisted = m_twisted ? 1 : 0;
    if (m_twisted)
        rotations.UpdateTwistCurves();
    const bool made = m_part.MakeSections(m_sections, kStlRotationEditorSections);
    // With all 21 sections this is index 10, the middle one; an empty list gives -1.
    m_section = m_sections.GetSize() > 0 ? m_sections.GetSize() / 2 : -1;
    // A negative number counts as not yet known and is taken from the sections, which is why they
    // are cut first. A number already held by the part is kept.
    if (m_twisted && m_part.mainRotationsNumber < 0)
        m_part.mainRotationsNumber = m_part.CountTwistedFaces(m_sections);
    m_rotation = rotations.IsEmpty() ? -1 : 0;
    return made;
}

int CStlRotationsEditor::RotationCount() const
{
    return m_part.rotations.GetSize();
}

// The empty list is tested first because std::clamp needs a lower bound no greater than the upper
// one, and here the upper one would be -1.
void CStlRotationsEditor::SetCurrentSection(int i)
{
    m_section = m_sections.GetSize() == 0 ? -1 : std::clamp(i, 0, m_sections.GetSize() - 1);
}

// Unlike a section index, a negative index here means no rotation and is not raised to 0. An index
// past the end gives the last rotation.
void CStlRotationsEditor::SetCurrentRotation(int i)
{
    m_rotation = RotationCount() == 0 || i < 0 ? -1 : std::min(i, RotationCount() - 1);
}

double CStlRotationsEditor::SectionHeight() const
{
    return m_section >= 0 ? m_sections[m_section].height : 0.0;
}

std::vector<std::string> CStlRotationsEditor::SectionEntries() const
{
    std::vector<std::string> out;
    for (int i = 0; i < m_sections.GetSize(); ++i)
        out.push_back("#" + std::to_string(i + 1) +
                      " - z: " + GetUnitOfMeasure().FormatWithUnit(m_sections[i].height, 2, 3));
    return out;
}

// A plain rotation has one angle for the whole part. A twisted one is read at the current
// section's height, so its shown value changes with the section; callers check that a section is
// current first.
double CStlRotationsEditor::ShownAngleDegrees(int k)
{
    CStlRotation& r = m_part.rotations[k];
    return (m_twisted ? r.GetAngleAt(SectionHeight(), m_part.GetHeight()) : r.angle) * kDegrees;
}

std::vector<std::string> CStlRotationsEditor::RotationEntries()
{
    std::vector<std::string> out;
    // Twisted angles are read at the current section's height.
    if (m_twisted && m_section < 0)
        return out;
    for (int k = 0; k < RotationCount(); ++k) {
        std::string entry = Printf("#%i = %.2f\xC2\xB0", k + 1, ShownAngleDegrees(k));
        if (m_twisted && m_part.rotations[k].mainRotation != 0)
            entry += " M";
        out.push_back(std::move(entry));
    }
    return out;
}

// Brings everything that depends on the rotation list up to date after a change. An empty list
// skips the profiles but still evaluates the sections, so their results do not keep describing
// deleted rotations.
bool CStlRotationsEditor::Recompute()
{
    CStlRotationArray& rotations = m_part.rotations;
    if (!rotations.IsEmpty() && !rotations.ComputeProfiles(m_part, false))
        return false;
    for (int k = 0; k < rotations.GetSize(); ++k) {
        CStlRotation& r = rotations[k];
        // Rotations left without a usable cut path get a second, individual attempt below.
        if (r.cutPath.GetSize() > 1)
            continue;
        // A half profile that already has points is kept: BuildProfile runs only when it is
        // missing, and the cut path is built only when one of the two holds.
        if (r.halfProfile.GetSize() > 1 || r.BuildProfile())
            r.BuildCutPath(m_part);
    }
    // Comes last because the cut regions depend on the cut paths made above.
    m_part.EvaluateSections(m_sections, false);
    return true;
}

// Turns a double-click into a change of the list. Change is a deletion of the current rotation
// followed by the same steps as Add, so both end with the new rotation current.
bool CStlRotationsEditor::Pick(RotationPickAction action, double direction)
{
    // The wire runs across the picked direction.
    const double a = AngleFromPreviewPick(direction + std::numbers::pi / 2.0);
    CStlRotationArray& rotations = m_part.rotations;
    switch (action) {
    case RotationPickAction::Change:
        // Checked before the deletion, so a Change without a current rotation leaves the list as
        // it was.
        if (m_rotation < 0 || m_rotation >= RotationCount())
            return false;
        rotations.DeleteAt(m_rotation);
        [[fallthrough]];
    case RotationPickAction::Add:
        rotations.AddNew()->angle = a;
        Recompute();
        // The new rotation is looked up by its angle, because its place in the list is not assumed
        // to be the one where it was added.
        SetCurrentRotation(rotations.FindNearestAngle(a));
        return true;
    case RotationPickAction::DeletePicked:
        if (!ApplyTwistedPick(rotations, TwistedPickAction::DeletePicked, a))
            return false;
        Recompute();
        SetCurrentRotation(std::max(m_rotation - 1, 0));
        return true;
    case RotationPickAction::Nothing: break;
    }
    return false;
}

// Deleting rotation 3 makes 2 current. Deleting rotation 0 keeps index 0, now the following
// rotation, or gives -1 when the list has become empty.
bool CStlRotationsEditor::DeleteCurrent()
{
    if (m_rotation < 0 || m_rotation >= RotationCount())
        return false;
    m_part.rotations.DeleteAt(m_rotation);
    Recompute();
    SetCurrentRotation(std::max(m_rotation - 1, 0));
    return true;
}

void CStlRotationsEditor::DeleteAll()
{
    m_part.rotations.DeleteAll();
    Recompute();
    m_rotation = -1;
}

// Replaces the rotation by a new one instead of editing its angle, so no profile or path of the
// old angle is carried over.
bool CStlRotationsEditor::SetCurrentAngle(double degrees)
{
    if (m_rotation < 0 || m_rotation >= RotationCount())
        return false;
    double a = degrees / kDegrees;
    // 450 degrees is 7.854 rad; one turn of 6.283 is taken off, leaving 1.571 rad, or 90 degrees.
    while (a > kTwoPi)
        a -= kTwoPi;
    m_part.rotations.DeleteAt(m_rotation);
    m_part.rotations.AddNew()->angle = a;
    Recompute();
    SetCurrentRotation(m_part.rotations.FindNearestAngle(a));
    return true;
}

// Needs a current section even when all sections are used. The flags, the recomputation and the
// choice of rotation 0 follow whether or not the optimiser succeeds, since it may have changed the
// list; the result tells which.
bool CStlRotationsEditor::Optimize(int n, bool geometric, bool local)
{
    if (m_section < 0)
        return false;
    const bool done = local ? m_part.OptimizeRotationsOnSection(m_sections[m_section], n, geometric)
                            : m_part.OptimizeRotations(m_sections, n, geometric);
    m_part.rotations.custom = 1;
    m_part.rotations.twisted = 0;
    Recompute();
    SetCurrentRotation(0);
    return done;
}

// Passes -1 as the reference section when none is wanted. The twist curves are updated before
// Recompute, so the recomputation works with the new twist.
bool CStlRotationsEditor::OptimizeTwisted(bool referenceOnCurrent)
{
    if (m_section < 0)
        return false;
    const bool done = m_part.OptimizeTwistedRotations(m_sections, referenceOnCurrent ? m_section : -1);
    m_part.rotations.custom = 1;
    m_part.rotations.twisted = 1;
    m_part.rotations.UpdateTwistCurves();
    Recompute();
    SetCurrentRotation(0);
    return done;
}

// With too few rotations the list is left untouched and not normalised, so editing can go on.
bool CStlRotationsEditor::Accept()
{
    if (RotationCount() < kStlMinCustomRotations)
        return false;
    m_part.rotations.Normalize();
    return true;
}

// Efficiency is the section's area as a percentage of the area the cuts leave: 80 out of 100 gives
// 80. A section without a cut region shows 0 instead of dividing by zero.
std::string CStlRotationsEditor::EfficiencyText() const
{
    if (m_section < 0)
        return {};
    const CSliceStl& s = m_sections[m_section];
    const double actual = s.cutRegionArea > 0.0 ? 100.0 * s.sectionArea / s.cutRegionArea : 0.0;
    double areas = 0.0, cuts = 0.0;
    for (int i = 0; i < m_sections.GetSize(); ++i) {
        if (m_sections[i].state != SectionState::Computed)
            continue;
        // The total is a ratio of sums, so large sections weigh more: areas 50 and 10 in cut
        // regions 100 and 10 give 60 / 110, or 54.5, not the mean of 50 and 100.
        areas += m_sections[i].sectionArea;
        cuts += m_sections[i].cutRegionArea;
    }
    if (cuts > kMinCutRegionTotal)
        return FormatText(StlPartText(IDS_STL_PART_EFFICIENCY_TOTAL), {actual, 100.0 * areas / cuts});
    return FormatText(StlPartText(IDS_STL_PART_EFFICIENCY), {actual});
}

// Draws nothing for twisted rotations without a section, as their angles need a height.
void CStlRotationsEditor::AddRotationLines(CQVKCurves& out)
{
    if (m_twisted && m_section < 0)
        return;
    const double r = kStlRotationLineShare * m_part.GetPreviewRadius();
    const auto line = [&](int k) -> CCurve& {
        // The angle is mirrored for the view: a rotation of 90 degrees is drawn at 270, ending at
        // (0, -r).
        const double a = kTwoPi - ShownAngleDegrees(k) / kDegrees;
        return AddLine(out, CPoint2D(0, 0), CPoint2D(r * std::cos(a), r * std::sin(a)), kStlRotationLineColour);
    };
    for (int k = 0; k < RotationCount(); ++k)
        line(k);
    if (m_rotation < 0 || m_rotation >= RotationCount())
        return;
    // The current rotation gets a second line on top of its first one, this time with the wide
    // pen.
    line(m_rotation).CutAttributes().penWidth = kStlCurrentRotationPenWidth;
    if (m_section < 0)
        return;
    std::vector<StlLine> wires;
    m_part.AppendRotationWireLines(m_sections[m_section], m_rotation, r, false, wires);
    for (const StlLine& w : wires)
        AddLine(out, w.a, w.b, kStlRotationOutlineColour).CutAttributes().penWidth = kStlOutlinePenWidth;
}

// Rebuilds the whole picture on each call. The filled regions come after the outlines and the
// rotation lines after both, so the lines are the last curves in the list.
void CStlRotationsEditor::BuildSectionView(CQVKCurves& out, const StlSectionViewSwitches& switches)
{
    out.RemoveAllCurves();
    const C3DBox e = m_part.solid.GetExtents();
    // A solid of 100 by 60 has its axes drawn 16 beyond it on each side.
    const double m = kAxisMargin * (e.SizeX() + e.SizeY());
    AddLine(out, CPoint2D(e.minX - m, 0), CPoint2D(e.maxX + m, 0));
    AddLine(out, CPoint2D(0, e.minY - m), CPoint2D(0, e.maxY + m));
    if (switches.allSections)
        for (int i = 0; i < m_sections.GetSize(); ++i)
            for (const StlContour& ring : m_sections[i].regions)
                AddFilledRegion(out, ring, kStlOtherSectionsFill, kStlOtherSectionsTransparency);
    if (m_section >= 0) {
        const CSliceStl& s = m_sections[m_section];
        for (const StlContour& ring : s.regions)
            AddOutline(out, ring, 0, 0);
        if (switches.cutSection)
            for (const StlContour& ring : s.cutRegions)
                AddOutline(out, ring, kStlCutRegionColour, 0);
        for (const StlContour& ring : s.regions)
            AddFilledRegion(out, ring, kStlSectionFill, switches.cutSection ? 0 : kStlSectionTransparency);
    }
    AddRotationLines(out);
    out.RecalcExtents(false);
}

// The curves are drawn before the axes because their extents decide how far the angle axis runs.
// Without rotations the graph still gets an axis of 0 to 360 degrees.
void CStlRotationsEditor::BuildAngleGraph(CQVKCurves& out)
{
    out.RemoveAllCurves();
    const double L = m_part.GetHeight();
    for (int k = 0; k < RotationCount(); ++k) {
        CStlRotation& r = m_part.rotations[k];
        // A twist graph is built here only when the rotation does not have one yet.
        if (r.twistGraph.GetSize() < 2)
            r.RebuildTwistGraph();
        AddOutline(out, r.twistGraph, k == m_rotation ? kStlRotationLineColour : kStlRotationOutlineColour,
                   r.mainRotation != 0 ? kGraphMainPenWidth : kGraphPenWidth);
    }
    // Measured while only the curves are in the list; axes and labels would widen the range.
    out.RecalcExtents(false);
    const CRect2D extents = out.GetExtents(false);
    const double left = out.GetSize() > 0 ? std::min(extents.left, extents.right) : 0.0;
    const double right = out.GetSize() > 0 ? std::max(extents.left, extents.right) : 0.0;
    // The angle axis in whole quarter turns, from at most 0 to at least a full turn.
    const double d0 = std::min(left / kGraphDegreeScale, 0.0);
    const double x0 = kGraphQuarter * std::trunc(d0 / kGraphQuarter);
    const double d1 = std::max(right / kGraphDegreeScale, 360.0);
    // Rounds to the nearest quarter turn: 410 degrees gives 4.56, so 5 quarters or 450, while 400
    // gives 4.44, so 360.
    const double x1 = kGraphQuarter * std::trunc(d1 / kGraphQuarter + 0.5);
    const CPoint2D axisStart(x0 * kGraphDegreeScale - kGraphAxisOverrun, 0.0);
    const CPoint2D axisEnd(x1 * kGraphDegreeScale + kGraphAxisOverrun, 0.0);
    AddLine(out, axisStart, axisEnd);
    // The slack of 1 degree keeps the last tick despite rounding and is too small to let in
    // another. From 0 to 360 there are nine ticks, five of them labelled.
    for (double v = x0; v <= x1 + 1.0; v += kGraphTickStep) {
        const double x = v * kGraphDegreeScale;
        const bool major = static_cast<long long>(std::trunc(v / kGraphTickStep)) % 2 == 0;
        AddLine(out, CPoint2D(x, 0), CPoint2D(x, major ? -kGraphMajorTick : -kGraphMinorTick));
        if (major) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.0f\xC2\xB0", v);
            AddText(out, buf, CPoint2D(x, -kGraphMajorTick), kGraphAngleTextAlignment);
        }
    }
    AddLine(out, CPoint2D(0, -kGraphAxisOverrun), CPoint2D(0, kStlTwistHeightScale + kGraphAxisOverrun));
    // A part without height gets no height scale, since the lines below divide by L.
    if (L > 0.0) {
        const double step = L * kGraphHeightStepShare;
        const int n = static_cast<int>(L / step);
        for (int j = 0; j <= n; ++j) {
            // The ticks stand at the same places for every part and only their labels change: on a
            // part 200 high, tick 5 is labelled 50 and stands at a quarter of the scale.
            const double y = j * step * kStlTwistHeightScale / L;
            AddLine(out, CPoint2D(-kGraphMajorTick, y), CPoint2D(0, y));
            AddText(out, GetUnitOfMeasure().FormatWithUnit(j * step, 2, 3), CPoint2D(kGraphHeightLabelX, y),
                    kGraphHeightTextAlignment);
        }
        if (m_section >= 0) {
            const double y = SectionHeight() * kStlTwistHeightScale / L;
            CCurve& mark = AddLine(out, CPoint2D(axisStart.x, y), CPoint2D(axisEnd.x, y), kStlRotationLineColour);
            mark.CutAttributes().penStyle = kDottedPen;
        }
    }
    // Measured again, now with the axes, ticks and labels.
    out.RecalcExtents(false);
}
