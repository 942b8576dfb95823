// The point list of a finished cutting path, its cut program and its G-code files
// (four-axis, two-axis and the controller hand-over).
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CDialGCode2Assi.h"
#include "cam/hotwire/CDialGCode4Assi.h"
#include "cam/hotwire/CutProgram.h"
#include "cam/hotwire/CutSettings.h"
#include "cam/hotwire/GCodeText.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "cam/hotwire/MachineFileMessages.h"
#include "cam/hotwire/MachineProgramCheck.h"
#include "cam/hotwire/WriteCutProgram.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/model/entities/CCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Points closer than this (as |dx| + |dy|) are one point of an element.
constexpr double kSameElementPoint = 1e-7;
// A dwell point this near (mm) to a path point pauses the wire there.
constexpr double kDwellDistance = 0.01;
// Points of one flattening batch.
constexpr int32_t kFlattenBatch = 10;

// Scans the dwell list for a point strictly nearer than kDwellDistance and stops at the first hit;
// an empty list gives false. The points tested are flattened ones, so a dwell point on a curve
// counts only where the flattening put a point close to it.
bool NearDwellPoint(const CPointList& dwell, const CPoint2D& p)
{
    for (const auto& d : dwell)
        if (PointDistance(*d, p) < kDwellDistance)
            return true;
    return false;
}

}  // namespace

// Turns an element's role into the flag its points carry through BuildPointList into
// BuildCutProgram. Roles from 0 up give 0, a feed move. The three safe roles give 2 or 0 depending
// on their option, and the other negative roles give 1.
int CCuttingPath::GetMoveFlag(int32_t role) const
{
    if (role >= 0)
        return 0;
    switch (role) {
    case PathRole::SafeUp: return m_options.fastSafeUp ? 2 : 0;
    case PathRole::SafeLeft: return m_options.fastSafeLeft ? 2 : 0;
    case PathRole::SafeRight: return m_options.fastSafeRight ? 2 : 0;
    default: return 1;
    }
}

// Flattens the elements in order into one list, each point carrying its element's move flag. Null
// elements and those without a path are passed over. False means that maxPoints was exceeded, and
// the list is then left empty instead of cut short.
bool CCuttingPath::BuildPointList(const CQVKCurves& elements, CPointList& list, double tolerance, bool applyAdvanced,
                                  std::size_t maxPoints) const
{
    list.RemoveAll();
    const CAdvancedPathSettings& adv = m_advancedSettings;
    for (int i = 0; i < elements.GetSize(); ++i) {
        CCurve* element = elements.GetAt(i);
        PathObj* path = element != nullptr ? element->GetPath() : nullptr;
        if (path == nullptr)
            continue;
        const auto flag = static_cast<uint8_t>(GetMoveFlag(element->GetCutAttributes().role));
        // Inline paths are continuous: an element starts where the one before ended.
        const bool skipFirst = i > 0 && m_options.mode == PathMode::Inline;
        // The cursor carries the position from one batch to the next, so it is set once per
        // element, outside the loop.
        PathParam cursor{};
        path_get_end_param(path, nullptr, &cursor, true);
        PathPoint batch[kFlattenBatch];
        bool done = false;
        bool firstBatch = true;
        bool havePrevious = false;
        PathPoint previous{0, 0};
        while (!done) {
            int32_t count = 0;
            done = path_flatten(path, nullptr, &cursor, tolerance, true, batch, nullptr, kFlattenBatch, &count);
            // Later batches start by repeating the point that ended the batch before, so they are
            // read from index 1. Two full batches of 10 thus give 19 points.
            for (int32_t k = firstBatch ? 0 : 1; k < count; ++k) {
                const PathPoint& p = batch[k];
                if (!havePrevious) {
                    havePrevious = true;
                    previous = p;
                    // The dropped point has already become previous, so a near copy right behind
                    // it is dropped as well.
                    if (skipFirst)
                        continue;
                } else if (std::fabs(p.x - previous.x) + std::fabs(p.y - previous.y) <= kSameElementPoint) {
                    continue;
                }
                previous = p;
                // Tested before adding: exactly maxPoints points pass and the next one fails. The
                // count is taken before RemoveClosePoints thins the list and leaves out the home
                // points.
                if (static_cast<std::size_t>(list.GetSize()) >= maxPoints) {
                    list.RemoveAll();
                    return false;
                }
                list.AddPoint(p.x, p.y, flag);
            }
            if (count > 0)
                firstBatch = false;
            // A batch with no more than the repeated point makes no progress; without this exit
            // the loop could run forever.
            if (count <= 1 && !done)
                break;
        }
    }
    // The mapping with index 0 is applied to the path points first. The home points are mapped as
    // they are put in, so adding them before the loop would map them twice.
    if (applyAdvanced) {
        for (const auto& p : list) {
            p->x = adv.MapXMM(p->x, 0);
            p->y = adv.MapYMM(p->y, 0);
        }
        if (adv.m_applyHomeIn)
            list.InsertPoint(0, adv.MapXMM(adv.m_xHomeIn[0], 0), adv.MapYMM(adv.m_yHomeIn[0], 0), 1);
        if (adv.m_applyHomeOut)
            list.AddPoint(adv.MapXMM(adv.m_xHomeOut[0], 0), adv.MapYMM(adv.m_yHomeOut[0], 0), 1);
    }
    // Runs over the whole list, home points included, whereas the test in the loop compares points
    // of one element only.
    list.RemoveClosePoints(tolerance);
    return true;
}

// The limit is larger than a list size can reach, so the optional holds a program and may be
// dereferenced.
CutProgram CCuttingPath::BuildCutProgram(const CutSettings& settings) const
{
    return *BuildCutProgram(settings, std::numeric_limits<std::size_t>::max());
}

std::optional<CutProgram> CCuttingPath::BuildCutProgram(const CutSettings& settings, std::size_t maxPoints) const
{
    CPointList points;
    // The points stay unmapped here, because towers applies scale and offset for each side and the
    // home moves become steps of their own.
    if (!BuildPointList(GetPath(), points, settings.cuttingToleranceMM, false, maxPoints))
        return std::nullopt;
    const CAdvancedPathSettings& adv = m_advancedSettings;
    // Both towers' positions (mm) of a point; the mapping's offsets are in the output unit.
    const auto towers = [&](double lx, double ly, double rx, double ry) {
        // Index 0 is the left tower and 1 the right. With scale 0.5 and an offset of 10 mm on the
        // right, x = 100 becomes 60 there.
        return ToolPosition{
            lx * adv.m_kx[0] + settings.ToMM(adv.m_ox[0]), ly * adv.m_ky[0] + settings.ToMM(adv.m_oy[0]),
            rx * adv.m_kx[1] + settings.ToMM(adv.m_ox[1]), ry * adv.m_ky[1] + settings.ToMM(adv.m_oy[1])};
    };

    CutProgram program;
    // The box of the interior points, grown from the zero rectangle.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The first and last points are left out of the box; with fewer than three points it stays
    // zero.
    for (int i = 1; i + 1 < points.GetSize(); ++i) {
        const CPoint2D& p = *points.GetAt(i);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    program.materialOriginXMM = m_materialOriginX;
    program.materialOriginYMM = m_materialOriginY;
    // A negative stored size means that it is derived from the box. Interior x from 50 to 200 with
    // an origin of 10 gives (200 - 0) - 10 = 190.
    program.materialWidthMM = m_materialWidth >= 0 ? m_materialWidth : (maxX - minX) - m_materialOriginX;
    program.materialHeightMM = m_materialHeight >= 0 ? m_materialHeight : (maxY - minY) - m_materialOriginY;

    const auto goHome = [](const ToolPosition& at) {
        CutStep step;
        step.kind = CutStepKind::HomeRapid;
        step.at = at;
        step.comment = "Go Home";
        return step;
    };
    if (adv.m_applyHomeIn)
        program.before.push_back(
            goHome(towers(adv.m_xHomeIn[0], adv.m_yHomeIn[0], adv.m_xHomeIn[1], adv.m_yHomeIn[1])));
    const int last = points.GetSize() - 1;
    for (int i = 0; i <= last; ++i) {
        const CPoint2D& p = *points.GetAt(i);
        // With rapidLinks the first point and those flagged 1 are rapid; without it, only those
        // flagged 2.
        const bool rapid = m_options.rapidLinks ? (p.flag == 1 || i == 0) : p.flag == 2;
        // The first and last points never get a dwell, even with a dwell point on them.
        const bool dwell = i > 0 && i < last && NearDwellPoint(m_dwellPoints, p);
        program.blocks.push_back(
            {rapid ? CutStepKind::Rapid : CutStepKind::Feed, towers(p.x, p.y, p.x, p.y), 0.0, 0.0, dwell, {}, {}, {}});
    }
    if (adv.m_applyHomeOut)
        program.after.push_back(
            goHome(towers(adv.m_xHomeOut[0], adv.m_yHomeOut[0], adv.m_xHomeOut[1], adv.m_yHomeOut[1])));
    return program;
}

std::string CCuttingPath::BuildGCode(const CGCodeDialect& dialect) const
{
    const CutSettings settings = CutSettings::FromStore();
    return WriteCutProgram(BuildCutProgram(settings), settings, dialect).text;
}

// Returns 1 once the text is written and 0 otherwise. The whole program is built and checked in
// memory, so a refused one is reported without its text being written.
int CCuttingPath::WriteGCodeFile(const std::filesystem::path& fileName, const CGCodeDialect& dialect) const
{
    WaitCursorScope wait;
    // A file that cannot be created is found before any work is done.
    if (!CanCreateFile(fileName))
        return 0;
    const CheckedCutProgramText out =
        BuildCheckedGCode(dialect, CutSettings::FromStore(), MachineLimits::FromSettings());
    if (out.refusal) {
        ReportRefusedMachineFile(fileName, *out.refusal);
        return 0;
    }
    return WriteTextFileCrLf(fileName, out.text) ? 1 : 0;
}

// Gives either the program text or a refusal saying why there is none, and leaves reporting to the
// caller.
CheckedCutProgramText CCuttingPath::BuildCheckedGCode(const CGCodeDialect& dialect, const CutSettings& settings,
                                                      const MachineLimits& limits) const
{
    // Comes before flattening because comparisons with NaN are false: such a point would pass the
    // duplicate test of BuildPointList.
    if (auto why = CheckPathIsFinite(GetPath()))
        return {{}, std::move(why)};
    const std::optional<CutProgram> program = BuildCutProgram(settings, kMaxProgramPoints);
    if (!program)
        return {{},
                "the path has more than " + std::to_string(kMaxProgramPoints) + " points within the cutting tolerance"};
    return WriteCheckedCutProgram(*program, settings, dialect, limits);
}

// Works on a copy of the formatter, so the caller's header choice stays as it was. Form 0 selects
// the axis names, 1 the material lines, and other values leave the parameter lines out.
int CCuttingPath::WriteGCode4Axes(const std::filesystem::path& fileName, const CDialGCode4Assi& formatter,
                                  int headerForm) const
{
    CDialGCode4Assi dialect = formatter;
    dialect.Parameters = headerForm == 0   ? ParameterLines::AxisNames
                         : headerForm == 1 ? ParameterLines::Material
                                           : ParameterLines::None;
    return WriteGCodeFile(fileName, dialect);
}

int CCuttingPath::ExportGCode(const CGCodeDialect& dialect)
{
    // An empty path ends here, before the user is asked for a file name.
    if (GetPath().GetSize() == 0)
        return 0;
    const std::filesystem::path file =
        ChooseOutputFile(m_pathName, ".nc", MachineFileMessageText(IDS_GCODE_FILE_FILTER), "*.nc");
    if (file.empty())
        return 0;
    return WriteGCodeFile(file, dialect);
}

int CCuttingPath::ExportGCode4Axes()
{
    return ExportGCode(CDialGCode4Assi::FromStore());
}

// Uses the stored four-axis settings with the words ControllerDialect fixes, and the header form
// that names the axes.
int CCuttingPath::WriteControllerGCode(const std::filesystem::path& fileName) const
{
    if (GetPath().GetSize() == 0)
        return 0;
    return WriteGCodeFile(fileName,
                          CDialGCode4Assi::ControllerDialect(CDialGCode4Assi::FromStore(), ParameterLines::AxisNames));
}

// Differs from WriteControllerGCode only in the header form, which here describes the material.
int CCuttingPath::WritePlanetCncGCode(const std::filesystem::path& fileName) const
{
    if (GetPath().GetSize() == 0)
        return 0;
    return WriteGCodeFile(fileName,
                          CDialGCode4Assi::ControllerDialect(CDialGCode4Assi::FromStore(), ParameterLines::Material));
}

int CCuttingPath::WriteGCode2Axes(const std::filesystem::path& fileName) const
{
    return WriteGCodeFile(fileName, CDialGCode2Assi::FromStore());
}

int CCuttingPath::ExportGCode2Axes()
{
    return ExportGCode(CDialGCode2Assi::FromStore());
}
