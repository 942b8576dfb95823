// The files of a cutting project, written from its output lists: four-axis
// G-code, the ".cut" script, each carriage path as DXF, DAT and HPGL, the
// block report and the simulator's hand-over file. Every machine file passes
// the machine check before a byte is written; an old file stays otherwise.

#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/Parts3DViews.h"

#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CDialCutFile.h"
#include "cam/hotwire/CDialGCode4Assi.h"
#include "cam/hotwire/CGCodeStrategy.h"
#include "cam/hotwire/CutRegionRecord.h"
#include "cam/hotwire/GCodeText.h"
#include "cam/hotwire/MachineProgramCheck.h"
#include "cam/hotwire/OutsidePrograms.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/settings/CHtmlTemplateFiller.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/FileException.h"
#include "core/settings/FileUtils.h"
#include "exchange/dxf/DxfExport.h"
#include "exchange/hpgl/HpglUnits.h"
#include "platform/base/Folders.h"
#include "platform/base/WaitCursor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace {

// Wire moves shorter than this (mm) give no inverse-time block.
constexpr double kShortestTimedMove = 0.001;
// A final point this near a machine marker is a corner to dwell on.
constexpr double kDwellReach = 0.01;
// Lengths up to this count as none when the speed is scaled.
constexpr double kShortestScaledLength = 1.0;
constexpr int16_t kRapidColour = 3;
constexpr int16_t kCutColour = 1;
constexpr double kDxfPointSize = 5.0;
// HPGL: a line break after the 1st, 11th, 21st ... point.
constexpr int kHpglPointsPerLine = 10;
constexpr int kHpglRapidPen = 3;
constexpr int kHpglCutPen = 2;

double Distance(const CPoint2D& a, const CPoint2D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Takes any marker within reach, not the nearest; an empty list gives false.
bool NearAny(const CPoint2D& p, const CPointList& list)
{
    for (const auto& q : list)
        if (Distance(p, *q) <= kDwellReach)
            return true;
    return false;
}

CCurve* NewEntity(CQVKCurves& out, int16_t colour)
{
    CCurve* c = out.GetAt(out.AppendEmptyCurve());
    c->layer = 0;
    c->SetColor(colour);
    return c;
}

int16_t ColourOfFlag(uint8_t flag)
{
    return flag == 1 ? kRapidColour : kCutColour;
}

// Type 0 draws one polyline that does not tell rapid from cut, type 1 leaves the split by flag to
// AddFlagPolylines, type 2 draws one line per move and type 3 one point per position. Any other
// type adds nothing. The list must not be empty, as type 0 reads its first point.
void BuildSideDxf(CQVKCurves& out, const CPointList& points, int type)
{
    switch (type) {
    case 0: {
        CCurve* c = NewEntity(out, 0);
        c->BeginPolyline(points.GetAt(0)->x, points.GetAt(0)->y);
        for (int k = 1; k < points.GetSize(); ++k)
            c->AddPoint(points.GetAt(k)->x, points.GetAt(k)->y);
        break;
    }
    case 1: AddFlagPolylines(out, points); break;
    case 2:
        for (int k = 0; k + 1 < points.GetSize(); ++k) {
            const CPoint2D& a = *points.GetAt(k);
            const CPoint2D& b = *points.GetAt(k + 1);
            // The flag of a point describes the move that leads to it, so a line takes the colour
            // of its end point.
            NewEntity(out, ColourOfFlag(b.flag))->MakeSegment(a, b, CurveKind::Line);
        }
        break;
    case 3:
        for (const auto& p : points)
            NewEntity(out, ColourOfFlag(p->flag))->SetAsPoint(p->x, p->y, 0, 0, kDxfPointSize, std::string(), 0.0);
        break;
    default: break;
    }
}

std::string SideHpglText(const CPointList& points)
{
    std::string text = "IN;\n";
    for (int k = 0; k < points.GetSize(); ++k) {
        const CPoint2D& p = *points.GetAt(k);
        // A pen is selected for the first point and then only where the flag changes.
        if (k == 0 || p.flag != points.GetAt(k - 1)->flag)
            text += "SP" + std::to_string(p.flag == 1 ? kHpglRapidPen : kHpglCutPen) + ";";
        // Only the first point is approached with the pen up. Later rapid moves are drawn as well
        // and are told apart by their pen.
        text += (k == 0 ? "PU" : "PD") + std::to_string(MmToPlotterUnits(p.x)) + "," +
                std::to_string(MmToPlotterUnits(p.y)) + ";";
        if (k % kHpglPointsPerLine == 0)
            text += "\n";
    }
    return text;
}

}  // namespace

// --- G-code ------------------------------------------------------------------------------------------

CutProgramText CParts3D::BuildGCode(const CDialGCode4Assi& formatter, const CutSettings& settings,
                                    const CGCodeStrategy& strategy)
{
    const CPointList& left = m_output[0];
    const CPointList& right = m_output[1];
    // Each step pairs the left and right points of the same index, so lists of unequal length
    // cannot make a program.
    if (left.GetSize() != right.GetSize() || left.IsEmpty()) {
        CutProgramText none;
        none.error = "the two carriage paths differ in length";
        return none;
    }
    // The speed, mm/s, scaled to the length the strategy measures.
    double speed = settings.cuttingSpeedMMPerMin / 60.0;
    const double ll = GetCutLength(left);
    const double lr = GetCutLength(right);
    // The length for which the set speed is meant: the longer wire path on the block faces when
    // extrapolating, otherwise the longer carriage path.
    const double reference = strategy.APPLY_SPEED_EXTRAPOLATION != 0
                                 ? std::max(GetCutLength(m_final[0]), GetCutLength(m_final[1]))
                                 : std::max(ll, lr);
    // Stays at -1 for a type outside 0 to 5, which switches the scaling off; type 6 is handled as
    // inverse time further down.
    double measured = -1.0;
    switch (strategy.TipoCalcoloF) {
    case 0: measured = ll; break;
    case 1: measured = lr; break;
    case 2: measured = std::max(ll, lr); break;
    case 3: measured = std::min(ll, lr); break;
    case 4: measured = (ll + lr) / 2.0; break;
    case 5: measured = ll + lr; break;
    default: break;
    }
    if (measured > kShortestScaledLength && reference > kShortestScaledLength)
        speed *= measured / reference;
    // Applied after the scaling, so the limit holds for the speed that is really written.
    if (strategy.APPLY_SPEED_LIMIT != 0 && speed >= strategy.SpeedLimitMM_Sec)
        speed = strategy.SpeedLimitMM_Sec;
    const bool inverseTime = strategy.TipoCalcoloF == 6;

    CutSettings cut = settings;
    // Back to mm per minute, the unit of the settings; the local speed stays in mm per second.
    cut.cuttingSpeedMMPerMin = speed * 60.0;
    cut.towerDistanceMM = m_carriageDistance;
    cut.materialThicknessMM = m_blockZ;
    cut.machineSizeXMM = m_carriageRunX;
    cut.machineSizeYMM = m_carriageRunY;
    cut.warmingPause = strategy.AddWarmingPause != 0;
    cut.warmingPauseText = strategy.WarmingPause_Text;
    cut.dwellOnCorners = strategy.AddDwellCommandOnCorners != 0;
    cut.dwellText = strategy.DwellCommandOnCorners_Text;

    CutProgram program;
    program.materialOriginXMM = m_blockOffsetX;
    program.materialOriginYMM = m_blockOffsetY;
    program.materialWidthMM = m_gridBlockX;
    program.materialHeightMM = m_gridBlockY;
    program.towerOffsetLeftMM = m_leftGap;
    program.towerOffsetRightMM = m_rightGap;
    // With a home-in point, output 0 is that point and output k belongs to final point k - 1.
    const int homeShift = m_advanced.m_applyHomeIn != 0 ? 1 : 0;
    const int finals = std::min(m_final[0].GetSize(), m_final[1].GetSize());
    bool modeWritten = false;
    std::optional<std::array<CPoint2D, 2>> previous;
    for (int k = 0; k < left.GetSize(); ++k) {
        const CPoint2D& a = *left.GetAt(k);
        const CPoint2D& b = *right.GetAt(k);
        CutStep step;
        step.at = ToolPosition{a.x, a.y, b.x, b.y, 0.0};
        bool rapid = a.flag != 0;
        std::optional<double> feed = -1.0;  // one speed for the whole file: its F is in the header
        std::array<CPoint2D, 2> measuredAt{a, b};
        if (inverseTime) {
            // Times come from the wire on the block faces where there is one.
            const int i = k - homeShift;
            // The home points have no counterpart on the block faces, so they are measured at the
            // carriages.
            if (i >= 0 && i < finals)
                measuredAt = {*m_final[0].GetAt(i), *m_final[1].GetAt(i)};
            // An empty feed marks a step without a time. The first point has no move before it, so
            // it keeps the empty feed and is written as rapid.
            feed.reset();
            if (previous) {
                // G93 switches the machine to inverse-time feed. It goes in once, ahead of the
                // first move that gets a time.
                if (!modeWritten) {
                    CutStep mode;
                    mode.kind = CutStepKind::Block;
                    mode.text = "G93";
                    program.blocks.push_back(mode);
                    modeWritten = true;
                }
                const double d =
                    std::max(Distance(measuredAt[0], (*previous)[0]), Distance(measuredAt[1], (*previous)[1]));
                // A skipped point leaves previous as it is, so the next distance still starts from
                // the last written point and no length is lost. The test also keeps the division
                // below away from zero.
                if (d < kShortestTimedMove)
                    continue;
                // In this mode F is the number of such moves per minute: 10 mm at 5 mm/s gives 60
                // * 5 / 10 = 30, a move of two seconds. The longer of the two face moves sets the
                // time.
                feed = 60.0 * speed / d;
            }
            if (!feed)
                rapid = true;
        }
        step.kind = rapid ? CutStepKind::Rapid : CutStepKind::Feed;
        // A rapid step carries no feed, even where a time was worked out for it.
        step.feed = rapid ? std::nullopt : feed;
        if (k < finals)
            step.dwell = NearAny(*m_final[0].GetAt(k), m_machineMarkers[0]) ||
                         NearAny(*m_final[1].GetAt(k), m_machineMarkers[1]);
        program.blocks.push_back(step);
        if (inverseTime)
            previous = measuredAt;
    }
    return WriteCutProgram(program, cut, formatter);
}

bool CParts3D::WriteGCode(const std::filesystem::path& path, const CDialGCode4Assi& formatter)
{
    if (m_output[0].GetSize() != m_output[1].GetSize())
        return false;
    WaitCursorScope busy;
    const CutProgramText text = BuildGCode(formatter, CutSettings::FromStore(), CGCodeStrategy());
    // A refusal while building is reported with the path, and the file is not opened for it.
    if (text.error)
        return ReportRefusedMachineFile(path, *text.error);
    // G-code is held to the carriage runs of this project, whereas the files of a single side take
    // their limits from the settings.
    MachineLimits limits;
    limits.travelXMM = m_carriageRunX;
    limits.travelYMM = m_carriageRunY;
    return WriteCheckedMachineFile(path, text.text, text.program, limits);
}

bool CParts3D::WriteGCodeFile(const std::filesystem::path& path)
{
    CDialGCode4Assi formatter = CDialGCode4Assi::FromStore();
    // The stored dialect is used as it is; only its parameter lines are set to the axis names.
    formatter.Parameters = ParameterLines::AxisNames;
    return WriteGCode(path, formatter);
}

bool CParts3D::WriteGCodeForSimulator(const std::filesystem::path& path)
{
    // Same controller dialect as WriteGCodeForController, but with axis names in the parameter
    // lines instead of the material.
    return WriteGCode(path,
                      CDialGCode4Assi::ControllerDialect(CDialGCode4Assi::FromStore(), ParameterLines::AxisNames));
}

bool CParts3D::WriteGCodeForController(const std::filesystem::path& path)
{
    return WriteGCode(path, CDialGCode4Assi::ControllerDialect(CDialGCode4Assi::FromStore(), ParameterLines::Material));
}

std::filesystem::path CParts3D::StartSimulation()
{
    const std::filesystem::path temp = GetDocumentsFolder() / "Temp";
    std::error_code ec;
    // The error code only keeps this call from throwing. A folder that could not be made shows up
    // when the file is written.
    std::filesystem::create_directories(temp, ec);
    static std::minstd_rand random(
        static_cast<std::minstd_rand::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Picks one of the letters a to v. The generator is static, so it is seeded once and later
    // calls continue its sequence.
    const char letter = static_cast<char>('a' + random() % 22);
    const std::filesystem::path file = MakeUniqueFileName(temp / (std::string("Exch") + letter + ".bin"));
    // An empty path tells the caller that no simulator was started.
    if (!WriteGCodeForSimulator(file))
        return {};
    // The file is not deleted here, since the simulator reads it after this call.
    RunCutSimulator(file);
    return file;
}

// --- other machine files -----------------------------------------------------------------------------

bool CParts3D::WriteCutFile(const std::filesystem::path& path, const CDialCutFile& cutFile)
{
    if (m_output[0].GetSize() != m_output[1].GetSize() || m_output[0].IsEmpty())
        return false;
    // Only a result of 1 counts as written.
    return cutFile.WriteCutFile(path, m_output[0], m_output[1]) == 1;
}

bool CParts3D::WriteSideDat(const std::filesystem::path& path, int side)
{
    // Side 0 is the left carriage; any other value takes the right one.
    const CPointList& points = m_output[side == 0 ? 0 : 1];
    // A single point makes no move, so there is nothing to write.
    if (points.GetSize() <= 1)
        return false;
    WaitCursorScope busy;
    // The text and the program to be checked come from the same points, so the check judges what
    // the file will contain.
    return WriteCheckedMachineFile(path, PointListDatText(path.stem().string(), points), PointListProgram(points),
                                   MachineLimits::FromSettings());
}

bool CParts3D::WriteSideHpgl(const std::filesystem::path& path, int side)
{
    const CPointList& points = m_output[side == 0 ? 0 : 1];
    if (points.GetSize() <= 1)
        return false;
    WaitCursorScope busy;
    // Checked before the text is made: plotter units of a far point would not fit.
    const MachineProgram program = PointListProgram(points);
    return WriteCheckedMachineFile(path, SideHpglText(points), program, MachineLimits::FromSettings());
}

bool CParts3D::WriteSideDxf(const std::filesystem::path& path, int side)
{
    const CPointList& points = m_output[side == 0 ? 0 : 1];
    if (points.GetSize() <= 1)
        return false;
    WaitCursorScope busy;
    // The exporter writes the DXF itself, so the check is called here directly, ahead of building
    // any entity. It sees the points in mm, before the inch scaling.
    if (auto why = CheckMachineProgram(PointListProgram(points), MachineLimits::FromSettings()))
        return ReportRefusedMachineFile(path, *why);
    if (!CanCreateFile(path))
        return false;
    CQVKCurves entities;
    BuildSideDxf(entities, points, m_dxfType);
    // Scaling about the origin converts positions and lengths alike, so the drawing keeps its
    // place relative to the machine's zero.
    if (GetUnitOfMeasure().IsInch())
        entities.ScaleAll(CPoint2D(0, 0), CUnitOfMeasure::kInchPerMM);
    DxfExportOptions options;
    options.arrows_file = DxfDefaultArrowsFile();
    if (!DxfExportCurves(entities, path, options)) {
        ReportFileException(path.string(), FileErrorCause::generic);
        return false;
    }
    return true;
}

// --- block report ------------------------------------------------------------------------------------

bool CParts3D::WriteBlockReport(const std::filesystem::path& templateFolder, int language,
                                const std::filesystem::path& report) const
{
    // Language 0 takes the Italian template, any other value the English one.
    const char* name = language == 0 ? "Report2_ita.thtm" : "Report2_eng.thtm";
    CHtmlTemplateFiller filler(templateFolder / name, report);
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    // The project holds mm; the report shows the unit chosen by the user, with its name after the
    // number.
    const auto length = [&unit](double mm) { return unit.FormatLength(mm) + " " + unit.GetUnitName(); };
    // The keys have to match the field names of both templates. Length and height come from the
    // grid block, which BuildMachinePaths sets even without a grid, so it must have run before the
    // report.
    const std::pair<const char*, double> values[] = {
        {"FoamWidth", m_blockZ},         {"FoamLength", m_gridBlockX},
        {"FoamHeight", m_gridBlockY},    {"CarriageDist", m_carriageDistance},
        {"CNCMaxX", m_carriageRunX},     {"CNCMaxY", m_carriageRunY},
        {"FromLeftCarriage", m_leftGap}, {"FromRightCarriage", m_rightGap},
        {"OX", m_blockOffsetX},          {"OY", m_blockOffsetY},
    };
    for (const auto& [key, mm] : values)
        filler.SetValue(key, length(mm));
    return filler.Generate();
}
