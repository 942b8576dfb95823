/*
 * Carries values between the dialogs, the settings file and a CTwistRotPart, and runs the editing
 * of that part. The free functions convert and correct panel values; the editor changes the part,
 * rebuilds its mesh through Apply and keeps the undo history. m_generated records whether the last
 * build succeeded and gates the STL export, while m_modified records unsaved changes and decides
 * whether closing asks. A change made directly in the parameters reaches the mesh and the history
 * only with a later Apply(true).
 */
#include "cam/parts3d/TwistRotPartEditor.h"
#include "cam/parts3d/SafePointDrag.h"

#include "core/settings/IniFilePath.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr int kSliderRange = 1000;
constexpr double kMinPolygonEdge = 1.0;

std::string FileFilter()
{
    // The filter text has two conversions, one in the label and one in the pattern, hence the
    // extension twice.
    return FormatText(TwistRotText(twistrot_msg::kPartFileFilter),
                      {std::string(CTwistRotPart::kFileExtension), std::string(CTwistRotPart::kFileExtension)});
}

double AtLeast(double value, double least)
{
    // Written so that a NaN fails the comparison and becomes the least value; std::max(value,
    // least) would return the NaN.
    return value >= least ? value : least;
}

}  // namespace

// --- display switches --------------------------------------------------------------------------

namespace {

// The one list of keys, used for both reading and writing so that the two cannot drift apart. The
// keys are the names in the settings file: renaming one loses the value users have stored under
// it.
template <class Visit>
void ForEachDisplayKey(TwistRotDisplay& d, Visit&& visit)
{
    visit("SHOW_XY_GRID", d.showXYGrid);
    visit("SHOW_XZ_GRID", d.showXZGrid);
    visit("SHOW_YZ_GRID", d.showYZGrid);
    visit("MostraCutOut2D", d.cutOut2D);
    visit("MostraMinAxis2D", d.minAxis2D);
    visit("MostraTwist2D", d.twist2D);
    visit("MostraAsse2D_0", d.axis2D[0]);
    visit("MostraAsse2D_1", d.axis2D[1]);
    visit("MostraWarning2D", d.warning2D);
    visit("MostraConvessi2D", d.concavities2D);
    visit("MostraRotazioni2D", d.watermark2D);
    visit("MostraPuntiTaglio2D", d.cutPoints2D);
    visit("MostraWarning3D", d.warning3D);
    visit("MostraWM3D", d.watermark3D);
    visit("ApplySmoothing3D", d.smoothing3D);
}

}  // namespace

void TwistRotDisplay::Read(const IniFilePath& ini)
{
    // The current value is passed as the default, so a missing key leaves the switch as it was.
    ForEachDisplayKey(*this, [&ini](const char* key, int& v) { v = ini.IniReadInt(kSection, key, v); });
}

void TwistRotDisplay::Write(const IniFilePath& ini) const
{
    // The visitor takes non-const references, which a const object cannot give, so the keys are
    // walked over a copy.
    TwistRotDisplay copy = *this;
    ForEachDisplayKey(copy, [&ini](const char* key, int& v) { ini.IniWriteInt(kSection, key, v); });
}

// --- panel -------------------------------------------------------------------------------------

TwistRotPanel PanelOfPart(const CTwistRotPart& part)
{
    const TwistRotParameters& p = part.params;
    // The quadrant indexes four-element arrays; the clamp keeps a stored value outside 0 to 3 from
    // reading past them.
    const int q = std::clamp(p.activeQuadrant, 0, 3);
    TwistRotPanel panel;
    panel.axisDistance = p.axisDistance[q];
    panel.height = p.height;
    panel.bulge = p.bulge[q];
    panel.rotations = p.rotationsNumber;
    panel.kxy = p.kxyAxes;
    panel.optimizePosition = p.optimizePosition != 0;
    panel.twistMode = p.twistMode != 0;
    // The part holds its angles in radians, the panel in degrees; PanelIntoPart converts them
    // back.
    for (int e = 0; e < 2; ++e) {
        panel.twistDegrees[e] = p.twistAngle[e] * kDegreesPerRadian;
        panel.cutout[e] = p.cutoutOffset[e];
        panel.minAxis[e] = p.minAxisDist[e];
        panel.safeOffset[e] = p.safeOffset[e];
        panel.safeAngleDegrees[e] = p.safeAngle[e] * kDegreesPerRadian;
    }
    return panel;
}

// Axis distance and bulge go to the quadrant active now, so activeQuadrant must not change between
// PanelOfPart and this call, or one quadrant's values land in another. The mesh is not rebuilt
// here.
void PanelIntoPart(const TwistRotPanel& panel, CTwistRotPart& part)
{
    TwistRotParameters& p = part.params;
    const int q = std::clamp(p.activeQuadrant, 0, 3);
    p.axisDistance[q] = panel.axisDistance;
    p.height = panel.height;
    p.bulge[q] = panel.bulge;
    // Rotations and kxy are raised to their minimums here, so the part may differ from the panel
    // afterwards.
    p.rotationsNumber = std::max(panel.rotations, kTwistRotMinRotations);
    p.kxyAxes = AtLeast(panel.kxy, kTwistRotMinKxy);
    p.optimizePosition = panel.optimizePosition ? 1 : 0;
    p.twistMode = panel.twistMode ? 1 : 0;
    for (int e = 0; e < 2; ++e) {
        p.twistAngle[e] = panel.twistDegrees[e] * kRadiansPerDegree;
        p.cutoutOffset[e] = panel.cutout[e];
        p.minAxisDist[e] = panel.minAxis[e];
        p.safeOffset[e] = panel.safeOffset[e];
        p.safeAngle[e] = panel.safeAngleDegrees[e] * kRadiansPerDegree;
    }
}

int WatermarkLevel(int sliderPosition, int sections)
{
    if (sections <= 0)
        return -1;
    const int pos = std::clamp(sliderPosition, 0, kSliderRange);
    // The slider runs opposite to the sections: position 0 gives the last one, 1000 gives section
    // 0. With 11 sections, position 250 gives 10 * 750 / 1000 = 7, the fraction being cut off. No
    // sections gives -1.
    return (sections - 1) * (kSliderRange - pos) / kSliderRange;
}

// Each item carries its quadrant number because the place in the list is not enough: with the 180
// degree quadrant left out by symmetry, quadrant 3 is the third item, at index 2.
std::vector<std::pair<int, std::string>> QuadrantItems(const TwistRotParameters& params)
{
    std::vector<std::pair<int, std::string>> items{{0, "Main - 0\u00b0 quadrant"}, {1, "90\u00b0 quadrant"}};
    if (!params.multiquadrant180Symmetry)
        items.emplace_back(2, "180\u00b0 quadrant");
    if (!params.multiquadrant270Symmetry)
        items.emplace_back(3, "270\u00b0 quadrant");
    return items;
}

// --- prompts -----------------------------------------------------------------------------------

int CTwistRotPrompts::ReadInt(const std::string& key, int fallback) const
{
    // A key without a value proposes the default.
    if (m_ini.IniReadString(kSection, key, "").empty())
        return fallback;
    return m_ini.IniReadInt(kSection, key, fallback);
}

double CTwistRotPrompts::ReadDouble(const std::string& key, double fallback) const
{
    if (m_ini.IniReadString(kSection, key, "").empty())
        return fallback;
    const double v = m_ini.IniReadDouble(kSection, key, fallback);
    // Text that reads as infinity or NaN is replaced by the default, so the prompt proposes a
    // finite number.
    return std::isfinite(v) ? v : fallback;
}

void CTwistRotPrompts::Write(const std::string& key, int value) const
{
    m_ini.IniWriteInt(kSection, key, value);
}

void CTwistRotPrompts::Write(const std::string& key, double value) const
{
    m_ini.IniWriteDouble(kSection, key, value);
}

// Brings typed values to a polygon that can be drawn: 2 edges of length -0.4 become 3 edges of
// length 1. The finite test comes first because std::max would let a NaN through.
std::pair<int, double> CorrectedPolygon(int edges, double length)
{
    const double a = std::isfinite(length) ? std::fabs(length) : kMinPolygonEdge;
    return {std::max(edges, 3), std::max(a, kMinPolygonEdge)};
}

// --- editor ------------------------------------------------------------------------------------

CTwistRotPartEditor::CTwistRotPartEditor(CTwistRotPart* callerPart)
    : m_owned(callerPart ? nullptr : std::make_unique<CTwistRotPart>()), m_part(callerPart ? callerPart : m_owned.get())
{
    // The editor works on the caller's part, or on one it owns when given null; m_part points to
    // it in both cases. Nothing is generated here, so a part that arrives with solids counts as
    // generated.
    m_generated = !m_part->m_mesh.solids.empty();
    rememberedTwistMode = m_part->params.twistMode;
}

CTwistRotPartEditor::~CTwistRotPartEditor() = default;

bool CTwistRotPartEditor::Apply(bool snapshot)
{
    m_generated = m_part->Generate();
    // The snapshot is pushed after the change, and also when generation failed, so settings that
    // make no part can still be undone and redone.
    if (snapshot)
        m_history.Push(PartUndoTraits::kPart, CPartUndoSubject{m_part, nullptr});
    m_modified = true;
    return m_generated;
}

void CTwistRotPartEditor::RestartHistory()
{
    m_history.Reset(PartUndoTraits::kPart, CPartUndoSubject{m_part, nullptr});
}

bool CTwistRotPartEditor::Undo()
{
    CPartUndoSubject subject{m_part, nullptr};
    if (!m_history.CanUndo() || !m_history.Undo(subject))
        return false;
    // The history brings back the part's state and the mesh is then rebuilt from it. No snapshot
    // here: pushing one would make the undo itself a new step. True means a step was taken, not
    // that the part could be generated.
    Apply(false);
    return true;
}

bool CTwistRotPartEditor::Redo()
{
    CPartUndoSubject subject{m_part, nullptr};
    if (!m_history.CanRedo() || !m_history.Redo(subject))
        return false;
    Apply(false);
    return true;
}

bool CTwistRotPartEditor::Open()
{
    const std::string chosen = GetReporter().ChooseFileToOpen(filePath.string(), FileFilter());
    if (chosen.empty())
        return false;
    return OpenFile(chosen);
}

bool CTwistRotPartEditor::OpenFile(const fs::path& path)
{
    filePath = path;
    const bool read = m_part->LoadFromArchive(path);
    // Generated even after a failed read, so that m_generated matches what the part now holds.
    m_generated = m_part->Generate();
    // The history starts anew only for a file that was read, so undo cannot lead back into the
    // part edited before it.
    if (read)
        RestartHistory();
    return read;
}

bool CTwistRotPartEditor::Save()
{
    // SaveAs sets the path and calls Save again, which then finds it filled, so the two calls do
    // not loop.
    if (filePath.empty())
        return SaveAs();
    // The part reports a file it cannot write itself.
    if (!m_part->SaveToArchive(filePath))
        return false;
    m_modified = false;
    return true;
}

bool CTwistRotPartEditor::SaveAs()
{
    // The dialog takes the default extension without its dot, hence the address of the second
    // character; the whole constant is appended below when the chosen name has no extension.
    const std::string chosen =
        GetReporter().ChooseFileToSave(filePath.string(), FileFilter(), &CTwistRotPart::kFileExtension[1]);
    if (chosen.empty())
        return false;
    filePath = chosen;
    if (filePath.extension().empty())
        filePath += CTwistRotPart::kFileExtension;
    return Save();
}

bool CTwistRotPartEditor::ExportStl()
{
    // Tested before the dialog so that nobody picks a file for nothing; ExportStlTo tests again
    // because it can be called directly with a path.
    if (!m_generated || m_part->m_mesh.solids.empty()) {
        GetReporter().ShowMessage(0, kTwistRotExportRefusedText, MessageType::Warning);
        return false;
    }
    const std::string chosen =
        GetReporter().ChooseFileToSave("Part.stl", TwistRotText(twistrot_msg::kStlFileFilter), "stl");
    if (chosen.empty())
        return false;
    return ExportStlTo(chosen);
}

bool CTwistRotPartEditor::ExportStlTo(const fs::path& path)
{
    if (!m_generated || m_part->m_mesh.solids.empty()) {
        GetReporter().ShowMessage(0, kTwistRotExportRefusedText, MessageType::Warning);
        return false;
    }
    if (m_part->m_mesh.WriteBinary(path))
        return true;
    ReportCannotWriteFile(path.string());
    return false;
}

bool CTwistRotPartEditor::ConfirmClose() const
{
    if (!OwnsPart() || !m_modified)
        return true;
    // The question is whether to exit without saving, so yes means the dialog may close.
    return GetReporter().AskYesNo(twistrot_msg::kExitUnsaved, TwistRotText(twistrot_msg::kExitUnsaved));
}

// Stores the dropped point as offset and angle from the working end point of the active quadrant.
// Only the parameters change: no mesh is rebuilt and no undo step is made. An end other than 0
// counts as end 1.
void CTwistRotPartEditor::MoveSafePoint(int end, const CPoint2D& point)
{
    const int e = end == 0 ? 0 : 1;
    const int q = std::clamp(m_part->params.activeQuadrant, 0, 3);
    const CPoint2D c = m_part->GetWorkingEndPoint(q, e);
    const SafePointPlacement placed = SafePointFromDrop(c, point);
    m_part->params.safeOffset[e] = placed.offset;
    m_part->params.safeAngle[e] = placed.angle;
    m_modified = true;
}

bool CTwistRotPartEditor::RevolutionCustom() const
{
    const int q = std::clamp(m_part->params.activeQuadrant, 0, 3);
    return m_part->params.revolutionKind[q] != 0;
}

// Returns a reference so that callers can set the kind as well as read it; 0 is the simple shape.
// For the revolution it means the active quadrant, picked as in Curve so that kind and curve
// belong together.
int32_t& CTwistRotPartEditor::CurveKind(TwistRotCurve curve)
{
    TwistRotParameters& p = m_part->params;
    switch (curve) {
    case TwistRotCurve::Revolution: return p.revolutionKind[std::clamp(p.activeQuadrant, 0, 3)];
    case TwistRotCurve::Rotation: return p.rotationKind;
    case TwistRotCurve::Twist: return p.twistKind;
    case TwistRotCurve::Axis0: return p.axisKind[0];
    case TwistRotCurve::Axis1: break;
    }
    return p.axisKind[1];
}

CCurve& CTwistRotPartEditor::Curve(TwistRotCurve curve)
{
    CTwistRotPart& part = *m_part;
    switch (curve) {
    case TwistRotCurve::Revolution: return part.revolutionCurves[std::clamp(part.params.activeQuadrant, 0, 3)];
    case TwistRotCurve::Rotation: return part.rotationCurve;
    case TwistRotCurve::Twist: return part.twistCurve;
    case TwistRotCurve::Axis0: return part.axisCurves[0];
    case TwistRotCurve::Axis1: break;
    }
    return part.axisCurves[1];
}

void CTwistRotPartEditor::BackToSimple(TwistRotCurve curve)
{
    // Only the kind is reset; the curve itself is not cleared here. The twist mode is put back
    // before Apply, so both changes fall into one build and one undo step.
    CurveKind(curve) = 0;
    if (curve == TwistRotCurve::Rotation)
        m_part->params.twistMode = rememberedTwistMode;
    Apply(true);
}

bool CTwistRotPartEditor::SetCustomCurve(TwistRotCurve curve, const CCurve& drawn)
{
    // Captured by reference to bring the setter's result out of the lambda; it stays 0, and the
    // call returns false, unless a setter accepts the curve.
    int taken = 0;
    EditCurve(curve, [&](CTwistRotPart& part) {
        switch (curve) {
        case TwistRotCurve::Revolution: taken = part.SetRevolutionCurve(drawn); break;
        case TwistRotCurve::Rotation: taken = part.SetRotationCurve(drawn); break;
        case TwistRotCurve::Twist: taken = part.SetTwistCurve(drawn); break;
        case TwistRotCurve::Axis0: taken = part.SetAxisCurve(0, drawn); break;
        case TwistRotCurve::Axis1: taken = part.SetAxisCurve(1, drawn); break;
        }
    });
    return taken != 0;
}
