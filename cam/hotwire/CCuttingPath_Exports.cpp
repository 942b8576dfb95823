// The DXF, DAT, HPGL, cut-file and simulator exports of a finished cutting path.
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CDialCutFile.h"
#include "cam/hotwire/CMachineSettings.h"
#include "cam/hotwire/CheckedSettings.h"
#include "cam/hotwire/GCodeText.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "cam/hotwire/MachineFileMessages.h"
#include "cam/hotwire/MachineProgramCheck.h"
#include "cam/hotwire/OutsidePrograms.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/FileException.h"
#include "core/settings/FileUtils.h"
#include "exchange/dxf/DxfExport.h"
#include "exchange/hpgl/HpglUnits.h"
#include "platform/base/Folders.h"

#include <cerrno>
#include <vector>

namespace {

constexpr int16_t kCutColour = 1;
constexpr int16_t kMoveColour = 3;
// HPGL: a line break after every this many points.
constexpr int kHpglPointsPerLine = 10;

// Splits by the sign of the role: PathRole::Cut (0) gives colour 1, PathRole::LeadIn (-1) gives
// colour 3. The Lines form colours by move flag instead, so a safe move whose fast switch is off
// is colour 1 there but colour 3 here.
int16_t ColourOfRole(int32_t role)
{
    return role < 0 ? kMoveColour : kCutColour;
}

// The new entity stays in the collection and the pointer is only for finishing it, so callers must
// not delete it.
CCurve* NewEntity(CQVKCurves& out, int16_t colour)
{
    CCurve* c = out.GetAt(out.AppendEmptyCurve());
    c->layer = 0;
    c->SetColor(colour);
    return c;
}

// An empty list gives null instead of an empty polyline, so each caller tests the result before
// making an entity.
PathObj* PolylineOf(const std::vector<PathPoint>& points)
{
    return points.empty() ? nullptr : path_poly_from_points(points.data(), static_cast<int32_t>(points.size()));
}

MachineProgram ProgramOfPoints(const CPointList& points)
{
    return PointListProgram(points);
}

std::string DatText(const std::string& title, const CPointList& points)
{
    return PointListDatText(title, points);
}

}  // namespace

// Takes over positions only. The move flags are dropped, so cutting and linking points are held to
// the same machine limits.
MachineProgram PointListProgram(const CPointList& points)
{
    MachineProgram program;
    for (const auto& p : points)
        program.AddPoint(p->x, p->y);
    return program;
}

std::string PointListDatText(const std::string& title, const CPointList& points)
{
    // The points are in millimetres and are converted only as the text is made: with inches as the
    // unit, 25.4 mm is written as 1.0000000.
    const bool inch = GetUnitOfMeasure().IsInch();
    std::string text = title + "\n\n";
    for (const auto& p : points) {
        const double x = inch ? p->x / CUnitOfMeasure::kMMPerInch : p->x;
        const double y = inch ? p->y / CUnitOfMeasure::kMMPerInch : p->y;
        text += FormatFixed(x, 7) + "\t" + FormatFixed(y, 7) + "\n";
    }
    return text;
}

namespace {

// Draws moves with pen 3 and cutting with pen 2. A point's flag describes the stretch that ends at
// it, so a flagged point in mid-path gives "SP3;PDx,y;SP2;": pen 3 for that stretch, then pen 2
// again for the cutting that follows.
std::string HpglText(const CPointList& points)
{
    std::string text = "IN;\nSP3;";
    for (int i = 0; i < points.GetSize(); ++i) {
        const CPoint2D& p = *points.GetAt(i);
        // Point 1 needs no pen change because the opening text has already selected pen 3. From
        // point 2 on, pen 2 may be in use and has to be swapped.
        if (p.flag != 0 && i > 1)
            text += "SP3;";
        // Only the first point is reached with the pen up. Everything after it is drawn, links
        // included, because the wire's path is one continuous line.
        text += (i == 0 ? "PU" : "PD") + std::to_string(MmToPlotterUnits(p.x)) + "," +
                std::to_string(MmToPlotterUnits(p.y)) + ";";
        if (p.flag != 0 && i > 0)
            text += "SP2;";
        // Index 0 also meets this test, so the first line ends after a single point and the later
        // ones hold ten: points 1 to 10, 11 to 20 and so on.
        if (i % kHpglPointsPerLine == 0)
            text += "\n";
    }
    text += "SP0;\n";
    return text;
}

}  // namespace

std::string CCuttingPath::BuildPathDat(const std::string& title) const
{
    CPointList points;
    // No point limit is passed, so the default maximum applies and the result needs no test.
    BuildPointList(GetPath(), points, CheckedCuttingToleranceMM(), true);
    return DatText(title, points);
}

std::string CCuttingPath::BuildPathHpgl() const
{
    CPointList points;
    BuildPointList(GetPath(), points, CheckedCuttingToleranceMM(), true);
    return HpglText(points);
}

// Appends the path's entities to out in one of six forms; a form number without a case of its own
// takes the last branch. Pass an empty collection, since the inch scaling at the end is applied to
// the whole of out, not just to what was added here.
void CCuttingPath::BuildPathDxf(CQVKCurves& out, int form) const
{
    const double tolerance = CheckedCuttingToleranceMM();
    const CAdvancedPathSettings& adv = m_advancedSettings;
    const CQVKCurves& path = GetPath();
    // The home points are mapped to the left tower like the path itself. Only the Polylines and
    // SinglePolyline forms use them: Points and Lines get their home points from BuildPointList,
    // and the two remaining forms have no home moves.
    const PathPoint homeIn{adv.MapXMM(adv.m_xHomeIn[0], 0), adv.MapYMM(adv.m_yHomeIn[0], 0)};
    const PathPoint homeOut{adv.MapXMM(adv.m_xHomeOut[0], 0), adv.MapYMM(adv.m_yHomeOut[0], 0)};

    // The elements moved into the left tower's plane.
    CQVKCurves copies;
    for (int i = 0; i < path.GetSize(); ++i)
        copies.AppendCurveKeepId(path.GetAt(i));
    CQVKCurves transformed;
    adv.TransformCurves(&copies, &transformed, 0);

    // One element flattened and mapped, its first point kept.
    const auto flattened = [&](int i) {
        CQVKCurves one;
        one.AppendCurveKeepId(path.GetAt(i));
        CPointList points;
        // The advanced mapping is off here because the loop below applies it. Switching it on
        // would map each point twice and add the home points to every single element.
        BuildPointList(one, points, tolerance, false);
        std::vector<PathPoint> mapped;
        for (const auto& p : points)
            mapped.push_back({adv.MapXMM(p->x, 0), adv.MapYMM(p->y, 0)});
        return mapped;
    };

    switch (static_cast<DxfPathForm>(form)) {
    case DxfPathForm::Points:
    case DxfPathForm::Lines: {
        CPointList points;
        BuildPointList(path, points, tolerance, true);
        for (int i = 0; i < points.GetSize(); ++i) {
            const CPoint2D& p = *points.GetAt(i);
            // Both forms share one point list: n points give n point entities, or n - 1 lines,
            // since the first point has no predecessor.
            if (form == 0) {
                NewEntity(out, kCutColour)->SetAsPoint(p.x, p.y, 0, 0, 5.0, std::string(), 0.0);
            } else if (i > 0) {
                // The flag of the end point decides the colour of the line arriving there.
                NewEntity(out, p.flag != 0 ? kMoveColour : kCutColour)
                    ->MakeSegment(*points.GetAt(i - 1), p, CurveKind::Line);
            }
        }
        break;
    }
    case DxfPathForm::Polylines: {
        for (int i = 0; i < transformed.GetSize(); ++i) {
            CCurve* element = transformed.GetAt(i);
            const int index = out.AppendCurveKeepId(element);
            out.GetAt(index)->layer = 0;
            // The role is read from the untransformed path at the same index, so TransformCurves
            // must give one output per input, in the same order.
            out.GetAt(index)->SetColor(ColourOfRole(path.GetAt(i)->GetCutAttributes().role));
        }
        CPoint2D first, last;
        if (adv.m_applyHomeIn && transformed.GetSize() > 0 && transformed.GetAt(0)->GetEndPoint(0, first))
            NewEntity(out, kMoveColour)->MakeTwoPointPolyline(CPoint2D(homeIn.x, homeIn.y), first);
        if (adv.m_applyHomeOut && transformed.GetSize() > 0 &&
            transformed.GetAt(transformed.GetSize() - 1)->GetEndPoint(1, last))
            NewEntity(out, kMoveColour)->MakeTwoPointPolyline(last, CPoint2D(homeOut.x, homeOut.y));
        break;
    }
    case DxfPathForm::PolylinesOfLines: {
        for (int i = 0; i < path.GetSize(); ++i) {
            PathObj* poly = PolylineOf(flattened(i));
            if (poly != nullptr)
                NewEntity(out, ColourOfRole(path.GetAt(i)->GetCutAttributes().role))
                    ->SetPath(poly, false, CurveKind::Polyline);
        }
        break;
    }
    case DxfPathForm::SinglePolyline: {
        // Stays null for an empty path without a home-in move; the tests below then add no entity.
        PathObj* whole = nullptr;
        CPoint2D first;
        if (adv.m_applyHomeIn)
            whole = path_poly_new(homeIn);
        else if (transformed.GetSize() > 0 && transformed.GetAt(0)->GetEndPoint(0, first))
            // Without the home-in move the polyline starts where the first element does.
            whole = path_poly_new({first.x, first.y});
        for (int i = 0; i < transformed.GetSize(); ++i)
            CCurve::AppendPathToPath(transformed.GetAt(i)->GetPath(), whole);
        if (adv.m_applyHomeOut && whole != nullptr)
            whole = path_append_point(whole, homeOut);
        if (whole != nullptr)
            NewEntity(out, kCutColour)->SetPath(whole, false, CurveKind::Polyline);
        break;
    }
    case DxfPathForm::SinglePolylineOfLines:
    default: {
        // Consecutive elements meet in a common point, which flattening lists twice. An exact
        // repeat is skipped: (0,0) (10,0) followed by (10,0) (10,5) gives three points. Ends that
        // differ even by rounding are both kept.
        std::vector<PathPoint> all;
        for (int i = 0; i < path.GetSize(); ++i)
            for (const PathPoint& p : flattened(i))
                if (all.empty() || p.x != all.back().x || p.y != all.back().y)
                    all.push_back(p);
        if (PathObj* poly = PolylineOf(all))
            NewEntity(out, kCutColour)->SetPath(poly, false, CurveKind::Polyline);
        break;
    }
    }
    // Scaling comes last, about the origin, because all the forms above work in millimetres: 254
    // mm becomes 10.
    if (GetUnitOfMeasure().IsInch())
        out.ScaleAll(CPoint2D(0, 0), 1.0 / CUnitOfMeasure::kMMPerInch);
}

int CCuttingPath::WritePathDat(const std::filesystem::path& fileName) const
{
    WaitCursorScope wait;
    // Coordinates that are no finite numbers are refused before the path is flattened.
    if (auto why = CheckPathIsFinite(GetPath())) {
        ReportRefusedMachineFile(fileName, *why);
        return 0;
    }
    CPointList points;
    BuildPointList(GetPath(), points, CheckedCuttingToleranceMM(), true);
    // The text and the checked program come from the same list, so the positions checked are those
    // written. The title is the file name without its extension: "wing.dat" gives "wing".
    return WriteCheckedMachineFile(fileName, DatText(fileName.stem().string(), points), ProgramOfPoints(points),
                                   MachineLimits::FromSettings())
               ? 1
               : 0;
}

int CCuttingPath::WritePathHpgl(const std::filesystem::path& fileName) const
{
    WaitCursorScope wait;
    if (auto why = CheckPathIsFinite(GetPath())) {
        ReportRefusedMachineFile(fileName, *why);
        return 0;
    }
    CPointList points;
    BuildPointList(GetPath(), points, CheckedCuttingToleranceMM(), true);
    // Checked before the text is made: plotter units of a far point would not fit.
    const MachineProgram program = ProgramOfPoints(points);
    if (auto why = CheckMachineProgram(program, MachineLimits::FromSettings())) {
        ReportRefusedMachineFile(fileName, *why);
        return 0;
    }
    return WriteTextFileCrLf(fileName, HpglText(points)) ? 1 : 0;
}

int CCuttingPath::WritePathDxf(const std::filesystem::path& fileName) const
{
    WaitCursorScope wait;
    // Tested first, so that a target that cannot be created ends the export before the path is
    // flattened and converted.
    if (!CanCreateFile(fileName))
        return 0;
    if (auto why = CheckPathIsFinite(GetPath())) {
        ReportRefusedMachineFile(fileName, *why);
        return 0;
    }
    {
        // Every form places the points of the flattened path (arcs bulge by less than the tolerance).
        CPointList points;
        // The check uses the list with the advanced mapping and the home points, whichever form is
        // written. An applied home point outside the limits therefore refuses even a form that
        // draws no home moves.
        BuildPointList(GetPath(), points, CheckedCuttingToleranceMM(), true);
        if (auto why = CheckMachineProgram(ProgramOfPoints(points), MachineLimits::FromSettings())) {
            ReportRefusedMachineFile(fileName, *why);
            return 0;
        }
    }
    CQVKCurves entities;
    BuildPathDxf(entities, CDialDxfSettingsValues().TipoDXF);
    DxfExportOptions options;
    options.arrows_file = DxfDefaultArrowsFile();
    if (!DxfExportCurves(entities, fileName, options)) {
        ReportFileException(fileName.string(), FileErrorCause::generic);
        return 0;
    }
    return 1;
}

int CCuttingPath::ExportPathDxf()
{
    if (GetPath().GetSize() == 0)
        return 0;
    const auto file = ChooseOutputFile(m_pathName, ".dxf", MachineFileMessageText(IDS_DXF_FILE_FILTER), "*.dxf");
    return file.empty() ? 0 : WritePathDxf(file);
}

int CCuttingPath::ExportPathDat()
{
    if (GetPath().GetSize() == 0)
        return 0;
    const auto file = ChooseOutputFile(m_pathName, ".dat", MachineFileMessageText(IDS_DAT_FILE_FILTER), "*.dat");
    return file.empty() ? 0 : WritePathDat(file);
}

int CCuttingPath::ExportPathHpgl()
{
    if (GetPath().GetSize() == 0)
        return 0;
    const auto file = ChooseOutputFile(m_pathName, ".hgl", MachineFileMessageText(IDS_HPGL_FILE_FILTER), "");
    return file.empty() ? 0 : WritePathHpgl(file);
}

int CCuttingPath::ExportGmfcCutFile()
{
    if (GetPath().GetSize() == 0)
        return 0;
    CDialCutFile dialog;
    // Without a host, or when the host returns false, the export ends before a file name is asked.
    // The host fills in the same dialog object that writes the file below.
    if (!m_cutFileDialogHost || !m_cutFileDialogHost(dialog))
        return 0;
    const auto file = ChooseOutputFile(m_pathName, ".cut", MachineFileMessageText(IDS_CUT_FILE_FILTER), "*.cut");
    if (file.empty())
        return 0;
    WaitCursorScope wait;
    if (auto why = CheckPathIsFinite(GetPath())) {
        ReportRefusedMachineFile(file, *why);
        return 0;
    }
    CPointList points;
    BuildPointList(GetPath(), points, CheckedCuttingToleranceMM(), true);
    return dialog.WriteCutFile(file, points, points);
}

std::filesystem::path CCuttingPath::RunCutPreview(double originX, double originY, double width, double height)
{
    const std::filesystem::path temp = GetDocumentsFolder() / "Temp";
    // With the error code given, a folder that cannot be made does not throw; the failure shows up
    // when the file is written.
    std::error_code ec;
    std::filesystem::create_directories(temp, ec);
    // The remainder is 0 to 21, so the letter runs from 'a' to 'v': 45 gives 1 and "Exchb.bin".
    // This draws from the generator of the route trials, so a preview also moves their random
    // sequence on.
    const char letter = static_cast<char>('a' + NextRandom() % 22);
    const std::filesystem::path file = MakeUniqueFileName(temp / (std::string("Exch") + letter + ".bin"));
    m_materialOriginX = originX;
    m_materialOriginY = originY;
    // Only a negative size is replaced by the foam block's; zero is kept. The four material values
    // are set before the file is written and stay in the engine after the preview.
    m_materialWidth = width >= 0 ? width : m_block.Width();
    m_materialHeight = height >= 0 ? height : m_block.Height();
    if (!WriteControllerGCode(file))
        return {};
    RunCutSimulator(file);
    return file;
}
