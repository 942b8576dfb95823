/*
 * A path, either an elliptical arc or a given polyline, is held in m_path and turned into a
 * drawing and into a program for a cutter that rotates with its direction of travel. UpdatePicture
 * offsets the path to both sides for the arms and moves path and arms together so that their
 * common box starts at the offset. It moves m_path itself, so it has to run before the program is
 * built if the offset is to count. BuildCutProgram then pairs each segment with a rotary angle,
 * and the write methods turn the steps into text, with the machine limits checked before a file is
 * written.
 */
#include "cam/hotwire/TangentialCutLogic.h"

#include "cam/hotwire/CDialGCodeTC.h"
#include "cam/hotwire/CutProgram.h"
#include "cam/hotwire/CutSettings.h"
#include "cam/hotwire/CutDialogMessages.h"
#include "cam/hotwire/CutLogicBase.h"
#include "cam/hotwire/FoamCutShared.h"
#include "cam/hotwire/GCodeText.h"
#include "cam/hotwire/HotwireMessages.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "cam/hotwire/MachineProgramCheck.h"
#include "cam/hotwire/WriteCutProgram.h"
#include "core/geometry/CSegment.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "core/model/collection/CQVKCurves.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// A full turn less the noise of a typed 360 degrees.
constexpr double kFullTurn = 6.283185207179586;
// In radians, about 0.06 degrees; a smaller difference between start and end angle counts as no
// arc.
constexpr double kMinSweep = 0.001;
constexpr double kDegrees = 57.29577951308232;
constexpr double kMarkerSize = 5.0;
constexpr int kFillTransparency = 75;
constexpr const char* kNoSegmentText = "the path has no line or arc that the cutter can follow";

// An elliptical arc about the origin as a polyline fitted with arcs.
void MakeArcPolyline(CCurve& c, double rx, double ry, double from, double to)
{
    c.MakeEllipticalArc(0, 0, rx, ry, 0, from, to, false, false);
    Explode(c, nullptr, nullptr, 0);
}

void FitToCuttingTolerance(CCurve& c)
{
    FitArcs(c, GetOptions().CuttingToleranceMM);
}

// b brought within half a turn of a.
double Near(double a, double b)
{
    // In degrees, a = 170 and b = -170 give b = 190, so their mean is 180, the direction between
    // them. Without this the mean would be 0, pointing the opposite way.
    while (b - a > kPi)
        b -= 2 * kPi;
    while (b - a < -kPi)
        b += 2 * kPi;
    return b;
}

CRect2D Union(const CRect2D& a, const CRect2D& b)
{
    CRect2D u;
    u.Union(a, b);
    return u;
}

CRect2D ExtentsOf(CQVKCurves& curves)
{
    curves.RecalcExtents(false);
    return curves.GetExtentsRect();
}

}  // namespace

CTangentialCutLogic::CTangentialCutLogic()
{
    PreviewCurves(m_preview);
}

namespace {

using V = TangentialCutValues;
// Reading and writing share this table, so a value added here is both stored and read back.
constexpr StoredCutValue<V> kTangentialKeys[] = {
    {"XRadiusMM", &V::xRadius},   {"YRadiusMM", &V::yRadius}, {"StartAngle", &V::startAngle},
    {"EndAngle", &V::endAngle},   {"XOffsetMM", &V::offsetX}, {"YOffsetMM", &V::offsetY},
    {"ZCutMM", &V::zCut},         {"ZSafeMM", &V::zSafe},     {"ArmLeftMM", &V::armLeft},
    {"ArmRightMM", &V::armRight},
};

}  // namespace

void CTangentialCutLogic::ReadSettings(const IniFilePath& store)
{
    ReadStoredCutValues<V>(store, kSection, kTangentialKeys, values);
}

void CTangentialCutLogic::WriteSettings(const IniFilePath& store) const
{
    WriteStoredCutValues<V>(store, kSection, kTangentialKeys, values);
}

bool CTangentialCutLogic::HasPath()
{
    return m_path.GetKind() > 0 && m_path.GetPath() != nullptr;
}

bool CTangentialCutLogic::MakeEllipticalPath()
{
    const TangentialCutValues& v = values;
    const double toll = GetOptions().TollUnits;
    // Both radii must be below the tolerance to be refused; a single zero radius passes as a flat
    // ellipse.
    if ((v.xRadius < toll && v.yRadius < toll) || std::fabs(v.startAngle - v.endAngle) < kMinSweep) {
        GetReporter().ShowMessage(cut_dialog_msg::kNullArc, cut_dialog_msg::kNullArcText, MessageType::Error);
        return false;
    }
    // Arcs are built from the smaller to the larger angle. A start of 90 and an end of 0 degrees
    // give the arc from 0 to 90, which is then reversed so that the cut begins at 90.
    const bool reversed = v.startAngle > v.endAngle;
    CCurve path(-1);
    // A difference of more than one turn also ends here and gives just one ellipse, starting at
    // the start angle.
    if (std::fabs(v.startAngle - v.endAngle) > kFullTurn) {
        // A whole ellipse in two halves, so that each is a proper arc.
        MakeArcPolyline(path, v.xRadius, v.yRadius, v.startAngle, v.startAngle + kPi);
        CCurve second(-1);
        MakeArcPolyline(second, v.xRadius, v.yRadius, v.startAngle + kPi, v.startAngle + 2 * kPi);
        // Each half is fitted before they are joined, so no fitted arc can run across the joint.
        FitToCuttingTolerance(path);
        FitToCuttingTolerance(second);
        PathObj* joined = path.GetPath(1);
        CCurve::AppendPathToPath(second.GetPath(1), joined);
        path.SetPath(joined, false, CurveKind::Polyline);
        // The path has grown by the second half, so its box and cached data are renewed before it
        // is used.
        path.UpdatePathBox();
        path.InvalidateCache();
        if (reversed)
            Reverse(path);
    } else {
        MakeArcPolyline(path, v.xRadius, v.yRadius, std::min(v.startAngle, v.endAngle),
                        std::max(v.startAngle, v.endAngle));
        if (reversed)
            Reverse(path);
        FitToCuttingTolerance(path);
    }
    // The member is replaced only at the end, so a refused arc leaves the earlier path in place.
    m_path.Copy(path);
    return true;
}

bool CTangentialCutLogic::SetPath(const CCurve& polyline)
{
    CCurve copy(-1);
    copy.Copy(polyline);
    // The copy is tested before m_path is touched, so a curve without a path does not replace the
    // present one.
    if (copy.GetKind() <= 0 || copy.GetPath() == nullptr)
        return false;
    m_path.Copy(copy);
    return true;
}

void CTangentialCutLogic::UpdatePicture()
{
    m_leftArms.RemoveAllCurves();
    m_rightArms.RemoveAllCurves();
    if (!HasPath())
        return;
    const TangentialCutValues& v = values;
    const double toll = GetOptions().TollUnits;
    // Each side gives one curve when its offset works; an arm of no length has none to give.
    const auto arms = [&](CQVKCurves& side, double distance, int colour) {
        // An arm without length counts as working, so it cannot turn the status of the other side
        // into a failure.
        if (std::fabs(distance) < toll)
            return true;
        m_path.OffsetIntoCollection(side, distance, m_path.GetPath());
        for (int i = 0; i < side.GetSize(); ++i)
            side.GetAt(i)->SetColor(colour);
        // An offset that vanishes or breaks into several pieces is a failure. Its pieces stay in
        // the collection, so they still count in the box and are drawn.
        return side.GetSize() == 1;
    };
    // The sign picks the side of the path: negative for the left arm, positive for the right one.
    const bool leftOk = arms(m_leftArms, -v.armLeft, kLeftArmColour);
    const bool rightOk = arms(m_rightArms, v.armRight, kRightArmColour);
    // This case is tested first, because two arms without length both report success and would
    // otherwise read as Ok.
    if (std::fabs(v.armLeft) < toll && std::fabs(v.armRight) < toll)
        m_armStatus = ArmStatus::NoArms;
    else if (leftOk && rightOk)
        m_armStatus = ArmStatus::Ok;
    else
        m_armStatus = !leftOk && !rightOk ? ArmStatus::BothFailed
                      : leftOk            ? ArmStatus::RightFailed
                                          : ArmStatus::LeftFailed;

    // The box takes in the arms as well as the path, since they sweep over foam beside the cut.
    CRect2D e = m_path.GetExtents();
    for (CQVKCurves* side : {&m_leftArms, &m_rightArms})
        if (side->GetSize() > 0)
            e = Union(e, ExtentsOf(*side));
    // With a left edge at -50 and an offset of 10 everything moves by 60. A second call with the
    // same values finds the edge at 10 and moves by 0, so repeated calls do not drift.
    const double dx = v.offsetX - e.left;
    const double dy = v.offsetY - e.bottom;
    m_path.MoveCurve(dx, dy);
    for (CQVKCurves* side : {&m_leftArms, &m_rightArms}) {
        if (side->GetSize() > 0) {
            side->MoveAll(dx, dy);
            side->RecalcExtents(false);
        }
    }
    // The box is moved by the same amounts as the curves; its width and height give the block
    // size.
    m_block = CRect2D(e.left + dx, e.top + dy, e.right + dx, e.bottom + dy);
    RebuildPreview();
}

// Draws from m_block and the arm collections, so UpdatePicture has to fill them first. The block
// is added before the arms and the path.
void CTangentialCutLogic::RebuildPreview()
{
    CQVKCurves& preview = PreviewCurves(m_preview);
    preview.RemoveAllCurves();
    const TangentialCutValues& v = values;
    CCurve outline(-1);
    outline.MakeRectangle(CPoint2D(v.offsetX, v.offsetY), m_block.Width(), m_block.Height(), 0, 0);
    CCurve* block = preview.AddNewCurve(nullptr);
    // When the outline gives no region, the curve added for it is removed, so no empty element
    // stays in the preview.
    if (MakeRegion(*block, outline, false, false, false) <= 0) {
        preview.RemoveCurveAt(preview.GetSize() - 1);
    } else {
        block->SetColor(0);
        block->linePattern = 0;
        block->lineweight = 0;
        SetHatchStyle(*block, -1);
        SetFillTransparency(*block, kFillTransparency);
        SetFillColor(*block, kBlockFillColour);
    }
    foam_cut::AddAxes(preview,
                      CRect2D(v.offsetX, v.offsetY + m_block.Height(), v.offsetX + m_block.Width(), v.offsetY));
    for (CQVKCurves* side : {&m_leftArms, &m_rightArms})
        for (int i = 0; i < side->GetSize(); ++i)
            preview.InsertCurveCopy(side->GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
    if (HasPath()) {
        CCurve* shown = preview.GetAt(preview.InsertCurveCopy(&m_path, nullptr, CQVKCurves::kCurrentLayer));
        if (shown != nullptr)
            shown->SetColor(kPathColour);
        CPoint2D start;
        // A closed path shows no ends, so a point marks where the cut begins.
        if (m_path.IsClosed() && m_path.GetEndPoint(0, start))
            preview.AddNewCurve(nullptr)->SetAsPoint(start.x, start.y, 0, 0, kMarkerSize, "", 0);
    }
    preview.RecalcExtents(false);
}

std::string CTangentialCutLogic::SizeText() const
{
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    return "Minimal Foam size: dx = " + unit.FormatWithUnit(m_block.Width(), 0, 2) +
           " - dy = " + unit.FormatWithUnit(m_block.Height(), 0, 2);
}

std::string CTangentialCutLogic::ArmStatusText() const
{
    const auto problems = [](const char* sides) {
        std::string text = cut_dialog_msg::kArmProblemsText;
        // The message must contain the placeholder: if find came back with npos, replace would
        // throw std::out_of_range.
        return text.replace(text.find("%s"), 2, sides);
    };
    switch (m_armStatus) {
    case ArmStatus::NoArms: return {};
    case ArmStatus::Ok: return cut_dialog_msg::kArmsOkText;
    case ArmStatus::LeftFailed: return problems(cut_dialog_msg::kArmLeftText);
    case ArmStatus::RightFailed: return problems(cut_dialog_msg::kArmRightText);
    case ArmStatus::BothFailed: return problems(cut_dialog_msg::kArmsBothText);
    }
    return {};
}

// Returns one angle more than there are segments, in degrees: the first belongs to the start of
// the path, the one at i + 1 to the end of segment i. The list is empty when the path has no
// segments.
std::vector<double> CTangentialCutLogic::RotaryAngles(CCurve& path)
{
    std::vector<CSegment> segments;
    if (!path.GetSegments(segments, true) || segments.empty())
        return {};
    const std::size_t n = segments.size();
    // The cutter stands across its direction of travel.
    std::vector<double> ts(n), te(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Start and end are kept apart because the direction changes along an arc; on a line both
        // are equal.
        ts[i] = segments[i].StartAngle<CCurve>() + kPi / 2;
        te[i] = segments[i].EndAngle<CCurve>() + kPi / 2;
    }
    const bool closed = path.IsClosed();
    std::vector<double> angles;
    angles.reserve(n + 1);
    // At a corner the cutter takes the bisector of the two directions.
    double a0 = ts[0];
    if (closed)
        a0 = (a0 + Near(a0, te[n - 1])) / 2;
    angles.push_back(a0 * kDegrees);
    for (std::size_t i = 0; i < n; ++i) {
        // For a line going east and then one going north the cutter stands at 90 and 180 degrees,
        // so the corner gets 135. The last end of an open path has no neighbour and keeps its own
        // angle.
        double a = te[i];
        if (i + 1 < n)
            a = (a + Near(a, ts[i + 1])) / 2;
        else if (closed)
            a = (a + Near(a, ts[0])) / 2;
        angles.push_back(a * kDegrees);
    }
    return angles;
}

std::optional<CutProgram> CTangentialCutLogic::BuildCutProgram()
{
    std::vector<CSegment> segments;
    if (!HasPath() || !m_path.GetSegments(segments, true) || segments.empty())
        return std::nullopt;
    // The angles come from the same segments of the same path, so index i + 1 below is always in
    // range.
    const std::vector<double> angles = RotaryAngles(m_path);
    const TangentialCutValues& v = values;
    const auto lift = [](CutStepKind kind, double z, const char* comment) {
        CutStep step{kind, {}, 0.0, z, false, comment, {}, {}};
        return step;
    };
    const auto move = [](CutStepKind kind, double x, double y, double angle, const char* comment) {
        return CutStep{kind, {x, y, 0.0, 0.0, angle}, 0.0, 0.0, false, comment, {}, {}};
    };
    CutProgram program;
    program.kind = CutProgramKind::Tangential;
    program.blocksName = "Cutting";
    // The order matters: the cutter is lifted before any travel, and it is already turned to the
    // first angle above the start point when it goes down into the foam.
    program.before = {lift(CutStepKind::LiftRapid, v.zSafe, "Go SafeZ"), move(CutStepKind::Rapid, 0, 0, 0, "Go Home"),
                      move(CutStepKind::Rapid, segments[0].sx, segments[0].sy, angles[0], "Go to Begin"),
                      lift(CutStepKind::LiftFeed, v.zCut, "Go cutting Z")};
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const CSegment& s = segments[i];
        // The sign of the sweep gives the turning sense: a sweep of -1.57 becomes a clockwise arc.
        const CutStepKind kind = s.arc == 0    ? CutStepKind::Feed
                                 : s.sweep > 0 ? CutStepKind::ArcCCW
                                               : CutStepKind::ArcCW;
        // Each step carries its end point and the angle there, so the cutter turns from the
        // previous angle to this one during the cut.
        CutStep step = move(kind, s.ex, s.ey, angles[i + 1], "");
        step.radius = s.arc == 0 ? 0.0 : s.radius;
        program.blocks.push_back(step);
    }
    // The lift comes first again, so that the way home does not cut through the foam.
    program.after = {lift(CutStepKind::LiftRapid, v.zSafe, "Go SafeZ"), move(CutStepKind::Rapid, 0, 0, 0, "Go Home")};
    return program;
}

// Gives an empty text when there is no program. No machine limits are passed here; WriteGCode
// takes the checked route instead.
std::string CTangentialCutLogic::BuildGCode(const CGCodeDialect& dialect)
{
    const std::optional<CutProgram> program = BuildCutProgram();
    if (!program)
        return {};
    return WriteCutProgram(*program, CutSettings::FromStore(), dialect).text;
}

// Three results have to be told apart: nothing at all without a path, a refusal with its reason,
// or the text of the program.
std::optional<CheckedCutProgramText> CTangentialCutLogic::BuildCheckedGCode(const CGCodeDialect& dialect,
                                                                            const CutSettings& settings,
                                                                            const MachineLimits& limits)
{
    if (!HasPath())
        return std::nullopt;
    // A path may have no segment to follow: a flat ellipse (one radius 0) keeps
    // its outline but fits to no arcs or lines, and a polyline of one point.
    const std::optional<CutProgram> program = BuildCutProgram();
    if (!program)
        return CheckedCutProgramText{{}, std::string(kNoSegmentText)};
    return WriteCheckedCutProgram(*program, settings, dialect, limits);
}

int CTangentialCutLogic::WriteGCode(const std::filesystem::path& file)
{
    const std::optional<CheckedCutProgramText> out =
        BuildCheckedGCode(CDialGCodeTC::FromStore(), CutSettings::FromStore(), MachineLimits::FromSettings());
    if (!out)
        return 0;
    // A refused program is reported and nothing is written, so a file already at that place is not
    // overwritten by it.
    if (out->refusal) {
        ReportRefusedMachineFile(file, *out->refusal);
        return 0;
    }
    return WriteTextFileCrLf(file, out->text) ? 1 : 0;
}

int CTangentialCutLogic::ExportGCode()
{
    if (!HasPath())
        return 0;
    // The accessor returns a reference, so the documents folder becomes the remembered folder, but
    // only while none is set.
    if (LastOutputFolder().empty())
        LastOutputFolder() = GetDocumentsFolder();
    const std::filesystem::path file =
        ChooseOutputFile(cut_dialog_msg::kPathNameText, ".nc", cut_dialog_msg::kGCodeFilterText, "*.nc");
    // An empty name means that no file was chosen, and nothing is written.
    if (file.empty())
        return 0;
    // Created after the file dialog has closed, so the wait cursor covers only the building and
    // writing.
    WaitCursorScope wait;
    return WriteGCode(file);
}
