// The point list of a finished cutting path and its G-code files (four-axis,
// two-axis and the controller hand-over).
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CDialGCode2Assi.h"
#include "cam/hotwire/CDialGCode4Assi.h"
#include "cam/hotwire/CGCodeStrategy.h"
#include "cam/hotwire/CMachineSettings.h"
#include "cam/hotwire/CheckedSettings.h"
#include "cam/hotwire/GCodeText.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "cam/hotwire/MachineFileMessages.h"
#include "cam/hotwire/MachineProgramCheck.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"

#include <algorithm>
#include <cmath>

namespace {

// Points closer than this (as |dx| + |dy|) are one point of an element.
constexpr double kSameElementPoint = 1e-7;
// A dwell point this near (mm) to a path point pauses the wire there.
constexpr double kDwellDistance = 0.01;
// Points of one flattening batch.
constexpr int32_t kFlattenBatch = 10;

std::string OneDecimal(double mm)
{
    return FormatFixed(GetUnitOfMeasure().FromMM(mm), 1);
}

bool NearDwellPoint(const CPointList& dwell, const CPoint2D& p)
{
    for (const auto& d : dwell)
        if (PointDistance(*d, p) < kDwellDistance)
            return true;
    return false;
}

}  // namespace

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

void CCuttingPath::BuildPointList(const CQVKCurves& elements, CPointList& list, double tolerance,
                                  bool applyAdvanced) const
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
            for (int32_t k = firstBatch ? 0 : 1; k < count; ++k) {
                const PathPoint& p = batch[k];
                if (!havePrevious) {
                    havePrevious = true;
                    previous = p;
                    if (skipFirst)
                        continue;
                } else if (std::fabs(p.x - previous.x) + std::fabs(p.y - previous.y) <= kSameElementPoint) {
                    continue;
                }
                previous = p;
                list.AddPoint(p.x, p.y, flag);
            }
            if (count > 0)
                firstBatch = false;
            if (count <= 1 && !done)
                break;
        }
    }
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
    list.RemoveClosePoints(tolerance);
}

void CCuttingPath::SetControllerDialect(CDialGCode4Assi& f)
{
    f.NomeAsseHL = "X";
    f.NomeAsseVL = "Y";
    f.NomeAsseHR = "U";
    f.NomeAsseVR = "V";
    f.NomeFiloOn = "M3";
    f.NomeFiloOff = "M5";
    f.AddCommenti = 1;
    f.PrefissoCommento = "(";
    f.PostfissoCommento = ")";
    f.Header.clear();
    f.Footer = "M30";
    f.AbilitaNumBlocchi = 0;
    f.AddSpazio = 0;
    f.AddSpazioDopoG = 1;
    f.UsaGXX = 1;
    f.UpdateSpacing();
}

std::string CCuttingPath::BuildGCode4Axes(CDialGCode4Assi& f, int headerForm) const
{
    const double tolerance = CheckedCuttingToleranceMM();
    CPointList points;
    BuildPointList(GetPath(), points, tolerance, false);
    const C3DPreviewSetting machine;
    const CGCodeStrategy strategy;
    const CAdvancedPathSettings& adv = m_advancedSettings;

    std::string file;
    f.WriteHeader(file);

    // The box of the interior points, grown from the zero rectangle.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 1; i + 1 < points.GetSize(); ++i) {
        const CPoint2D& p = *points.GetAt(i);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double width = m_materialWidth >= 0 ? m_materialWidth : (maxX - minX) - m_materialOriginX;
    const double height = m_materialHeight >= 0 ? m_materialHeight : (maxY - minY) - m_materialOriginY;
    const double distance = machine.DistanzaCarrelliMM;
    const double thickness = machine.MaterialThicknessMM;
    const double towerOffset = (distance - thickness) / 2.0;
    if (f.AddCommenti) {
        // The values the comment lines carry to the controller and the simulator.
        const CUnitOfMeasure& unit = GetUnitOfMeasure();
        for (const auto& [name, mm] :
             {std::pair{"towerDistance", distance}, std::pair{"materialWidth", width},
              std::pair{"materialHeight", height}, std::pair{"materialThickness", thickness},
              std::pair{"towerOffset", towerOffset}, std::pair{"materialOffsetX", m_materialOriginX},
              std::pair{"materialOffsetY", m_materialOriginY}, std::pair{"machineSizeX", machine.MaxXCarrelloMM},
              std::pair{"machineSizeY", machine.MaxYCarrelloMM}})
            f.RecordParameter(name, unit.FromMM(mm));
    }
    const std::string size = OneDecimal(width) + ";" + OneDecimal(height) + ";" + OneDecimal(thickness);
    if (headerForm == 0) {
        f.WriteComment(file, "param, AxisNames=" + f.NomeAsseHL + f.NomeAsseVL + f.NomeAsseHR + f.NomeAsseVR);
        f.WriteComment(file, "param, towerDistance=" + OneDecimal(distance));
        f.WriteComment(file, "param, towerOffsetL=" + OneDecimal(towerOffset));
        f.WriteComment(file, "param, towerOffsetR=" + OneDecimal(towerOffset));
        f.WriteComment(file, "param, materialSize=" + size);
        f.WriteComment(file,
                       "param, materialOffset=" + OneDecimal(m_materialOriginX) + ";" + OneDecimal(m_materialOriginY));
        f.WriteComment(file, "param, machineSizeX=" + OneDecimal(machine.MaxXCarrelloMM));
        f.WriteComment(file, "param, machineSizeY=" + OneDecimal(machine.MaxYCarrelloMM));
    } else if (headerForm == 1) {
        f.WriteComment(file, "param, towerDistance=" + OneDecimal(distance));
        f.WriteComment(file, "param, towerOffsetXY=" + OneDecimal(towerOffset));
        f.WriteComment(file, "param, towerOffsetUV=" + OneDecimal(towerOffset));
        f.WriteComment(file, "param, materialSize=" + size);
        f.WriteComment(file, "param, materialOffset=" + OneDecimal(m_materialOriginX) + ";" +
                                 OneDecimal(m_materialOriginY) + ";" + OneDecimal(-(distance - towerOffset)));
        f.WriteComment(file, "param, materialKind=Foam");
        f.WriteComment(file, "param, materialName=Example2");
        f.WriteComment(file, "param, machineSizeX=" + OneDecimal(0) + ";" + OneDecimal(machine.MaxXCarrelloMM));
        f.WriteComment(file, "param, machineSizeY=" + OneDecimal(0) + ";" + OneDecimal(machine.MaxYCarrelloMM));
        f.WriteComment(file, "param, machineSizeU=" + OneDecimal(0) + ";" + OneDecimal(machine.MaxXCarrelloMM));
        f.WriteComment(file, "param, machineSizeV=" + OneDecimal(0) + ";" + OneDecimal(machine.MaxYCarrelloMM));
    }

    f.WriteComment(file, "Switch On Hot wire");
    f.WriteBlock(file, f.NomeFiloOn);
    if (strategy.AddWarmingPause) {
        f.WriteComment(file, "Warming Pause");
        f.WriteBlock(file, strategy.WarmingPause_Text);
    }
    if (adv.m_applyHomeIn) {
        f.WriteComment(file, "Go Home");
        f.WriteRapid(file, adv.MapX(adv.m_xHomeIn[0], 0), adv.MapY(adv.m_yHomeIn[0], 0), adv.MapX(adv.m_xHomeIn[1], 1),
                     adv.MapY(adv.m_yHomeIn[1], 1), true, true);
    }
    f.WriteComment(file, "Start Cutting Blocks");
    const int last = points.GetSize() - 1;
    for (int i = 0; i <= last; ++i) {
        const CPoint2D& p = *points.GetAt(i);
        const double hl = adv.MapX(p.x, 0), vl = adv.MapY(p.y, 0);
        const double hr = adv.MapX(p.x, 1), vr = adv.MapY(p.y, 1);
        const bool rapid = m_options.rapidLinks ? (p.flag == 1 || i == 0) : p.flag == 2;
        if (rapid)
            f.WriteRapid(file, hl, vl, hr, vr, false, false);
        else
            f.WriteFeed(file, hl, vl, hr, vr);
        if (i > 0 && i < last && strategy.AddDwellCommandOnCorners && NearDwellPoint(m_dwellPoints, p))
            f.WriteBlock(file, strategy.DwellCommandOnCorners_Text);
    }
    f.WriteComment(file, "End Cutting Blocks");
    if (adv.m_applyHomeOut) {
        f.WriteComment(file, "Go Home");
        f.WriteRapid(file, adv.MapX(adv.m_xHomeOut[0], 0), adv.MapY(adv.m_yHomeOut[0], 0),
                     adv.MapX(adv.m_xHomeOut[1], 1), adv.MapY(adv.m_yHomeOut[1], 1), true, true);
    }
    f.WriteComment(file, "Switch Off Hot wire");
    f.WriteBlock(file, f.NomeFiloOff);
    f.WriteFooter(file);
    return file;
}

int CCuttingPath::WriteGCode4Axes(const std::filesystem::path& fileName, CDialGCode4Assi& formatter,
                                  int headerForm) const
{
    WaitCursorScope wait;
    // A file that cannot be created is found before any work is done.
    if (!CanCreateFile(fileName))
        return 0;
    if (auto why = CheckPathIsFinite(GetPath())) {
        ReportRefusedMachineFile(fileName, *why);
        return 0;
    }
    const std::string text = BuildGCode4Axes(formatter, headerForm);
    return WriteCheckedMachineFile(fileName, text, formatter.Program(), MachineLimits::FromSettings()) ? 1 : 0;
}

int CCuttingPath::ExportGCode4Axes()
{
    if (GetPath().GetSize() == 0)
        return 0;
    const std::filesystem::path file =
        ChooseOutputFile(m_pathName, ".nc", MachineFileMessageText(IDS_GCODE_FILE_FILTER), "*.nc");
    if (file.empty())
        return 0;
    CDialGCode4Assi formatter;
    return WriteGCode4Axes(file, formatter, 0);
}

int CCuttingPath::WriteControllerGCode(const std::filesystem::path& fileName) const
{
    if (GetPath().GetSize() == 0)
        return 0;
    CDialGCode4Assi formatter;
    SetControllerDialect(formatter);
    return WriteGCode4Axes(fileName, formatter, 0);
}

int CCuttingPath::WritePlanetCncGCode(const std::filesystem::path& fileName) const
{
    if (GetPath().GetSize() == 0)
        return 0;
    CDialGCode4Assi formatter;
    SetControllerDialect(formatter);
    return WriteGCode4Axes(fileName, formatter, 1);
}

std::string CCuttingPath::BuildGCode2Axes(CDialGCode2Assi& f) const
{
    CPointList points;
    BuildPointList(GetPath(), points, CheckedCuttingToleranceMM(), false);
    const CGCodeStrategy strategy;
    const CAdvancedPathSettings& adv = m_advancedSettings;
    std::string file;
    f.WriteHeader(file);
    f.WriteComment(file, "Switch On Hot wire");
    f.WriteBlock(file, f.NomeFiloOn);
    if (strategy.AddWarmingPause) {
        f.WriteComment(file, "Warming Pause");
        f.WriteBlock(file, strategy.WarmingPause_Text);
    }
    if (adv.m_applyHomeIn) {
        f.WriteComment(file, "Go Home");
        f.WriteRapid(file, adv.MapX(adv.m_xHomeIn[0], 0), adv.MapY(adv.m_yHomeIn[0], 0), true, true);
    }
    f.WriteComment(file, "Start Cutting Blocks");
    const int last = points.GetSize() - 1;
    for (int i = 0; i <= last; ++i) {
        const CPoint2D& p = *points.GetAt(i);
        const bool rapid = m_options.rapidLinks ? (p.flag == 1 || i == 0) : p.flag == 2;
        if (rapid)
            f.WriteRapid(file, adv.MapX(p.x, 0), adv.MapY(p.y, 0), false, false);
        else
            f.WriteFeed(file, adv.MapX(p.x, 0), adv.MapY(p.y, 0));
        if (i > 0 && i < last && strategy.AddDwellCommandOnCorners && NearDwellPoint(m_dwellPoints, p))
            f.WriteBlock(file, strategy.DwellCommandOnCorners_Text);
    }
    f.WriteComment(file, "End Cutting Blocks");
    if (adv.m_applyHomeOut) {
        f.WriteComment(file, "Go Home");
        f.WriteRapid(file, adv.MapX(adv.m_xHomeOut[0], 0), adv.MapY(adv.m_yHomeOut[0], 0), true, true);
    }
    f.WriteComment(file, "Switch Off Hot wire");
    f.WriteBlock(file, f.NomeFiloOff);
    f.WriteFooter(file);
    return file;
}

int CCuttingPath::WriteGCode2Axes(const std::filesystem::path& fileName) const
{
    WaitCursorScope wait;
    if (!CanCreateFile(fileName))
        return 0;
    if (auto why = CheckPathIsFinite(GetPath())) {
        ReportRefusedMachineFile(fileName, *why);
        return 0;
    }
    CDialGCode2Assi formatter;
    const std::string text = BuildGCode2Axes(formatter);
    return WriteCheckedMachineFile(fileName, text, formatter.Program(), MachineLimits::FromSettings()) ? 1 : 0;
}

int CCuttingPath::ExportGCode2Axes()
{
    if (GetPath().GetSize() == 0)
        return 0;
    const std::filesystem::path file =
        ChooseOutputFile(m_pathName, ".nc", MachineFileMessageText(IDS_GCODE_FILE_FILTER), "*.nc");
    if (file.empty())
        return 0;
    return WriteGCode2Axes(file);
}
