// HPGL output: see CHpglWriter.h. Only instructions CHpglReader understands
// are written, so a plot file reads back as the same geometry.

#include "exchange/hpgl/CHpglWriter.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/CCurve.h"
#include "core/model/CDrawContext.h"
#include "core/model/CQVKCurves.h"
#include "core/model/CRegion.h"
#include "core/model/EntityGeometryOps.h"
#include "core/settings/CColorPalette.h"
#include "platform/base/FileIO.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

void AppendFormat(std::string& out, const char* format, auto... values)
{
    char buffer[96];
    const int n = std::snprintf(buffer, sizeof buffer, format, values...);
    if (n > 0)
        out.append(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

}  // namespace

CHpglWriter::CHpglWriter(Asker asker) : m_asker(std::move(asker)) {}

bool CHpglWriter::Ask(HpglQuestion question, int32_t& answer)
{
    if (answer == -1)
        answer = (m_asker && m_asker(question)) ? 1 : 0;
    return answer == 1;
}

std::string CHpglWriter::ExportToString(CQVKCurves& collection)
{
    m_collection = &collection;
    m_out.clear();
    m_out += "IN;\n";
    CColorPalette palette;
    CDrawContext context;
    context.layers = collection.GetLayerTable();
    context.linePatterns = collection.GetLinePatternTable();
    context.hatchStyles = collection.GetHatchStyleTable();
    context.palette = &palette;
    WriteCurves(collection, context);
    m_out += "SP0;\n";
    return std::move(m_out);
}

bool CHpglWriter::Export(const std::filesystem::path& fileName, CQVKCurves& collection, std::string* error)
{
    // Open first: a file that cannot be written leaves no work done and the old one untouched.
    AtomicFileWriter out;
    if (!out.Open(fileName, error))
        return false;
    const std::string text = ExportToString(collection);
    if (!out.Write(text)) {
        if (error)
            *error = out.GetError();
        return false;
    }
    return out.Commit(error);
}

void CHpglWriter::SelectPen(HpglRgb color)
{
    const int pen = HpglPenFromColor(color);
    if (pen == m_currentPen)
        return;
    AppendFormat(m_out, "SP%i;", pen);
    m_currentPen = pen;
}

void CHpglWriter::SetPenWidth(double widthMm)
{
    if (std::fabs(widthMm - m_currentPenWidth) <= kPenWidthTolerance)
        return;
    AppendFormat(m_out, "PW%.2lf;", widthMm);
    m_currentPenWidth = widthMm;
}

void CHpglWriter::PenAndWidth(const CCurve& entity, CDrawContext& context)
{
    const ColorRef rgb = context.GetEntityColor(entity);
    SelectPen(HpglRgb{static_cast<uint8_t>(RedOf(rgb)), static_cast<uint8_t>(GreenOf(rgb)),
                      static_cast<uint8_t>(BlueOf(rgb))});
    SetPenWidth(context.GetEntityLineweightMM(entity));
}

void CHpglWriter::WriteDot(double x, double y)
{
    AppendFormat(m_out, "PU%i,%i;PD;", MmToNearestPlotterUnits(x), MmToNearestPlotterUnits(y));
    m_out += "PU;\n";
}

void CHpglWriter::AppendVertex(double x, double y, bool& listOpen)
{
    m_out += listOpen ? "," : "PD";
    listOpen = true;
    AppendFormat(m_out, "%i,%i", MmToNearestPlotterUnits(x), MmToNearestPlotterUnits(y));
}

void CHpglWriter::WriteArcSegment(const CSegment& segment, bool& listOpen)
{
    const int direction = segment.sweep < 0.0 ? -1 : 1;
    if (Ask(HpglQuestion::FlattenArcs, m_arcAnswer)) {
        CCurve arc;
        arc.SetArcPathFwd(segment.cx, segment.cy, segment.radius, segment.startAngle, std::fabs(segment.sweep),
                          direction);
        PathObjPtr flat(PathToPolylinePath(arc.GetPath(), m_flatteningTolerance));
        std::vector<CSegment> pieces;
        if (flat && arc.GetSegments(pieces, false, flat.get())) {
            for (const CSegment& piece : pieces)
                AppendVertex(piece.ex, piece.ey, listOpen);
        } else {
            AppendVertex(segment.ex, segment.ey, listOpen);
        }
        return;
    }
    if (listOpen)
        m_out += ";";
    AppendFormat(m_out, "AA%i,%i,%.4lf;", MmToNearestPlotterUnits(segment.cx), MmToNearestPlotterUnits(segment.cy),
                 std::fabs(segment.sweep) * direction * kDegreesPerRadian);
    listOpen = false;
}

void CHpglWriter::WritePath(const PathObj* path)
{
    std::vector<CSegment> segments;
    CCurve reader;
    if (!path || path->kind != PATH_POLYLINE || !reader.GetSegments(segments, true, const_cast<PathObj*>(path)) ||
        segments.empty()) {
        m_out += "\n";
        return;
    }
    PathPoint start{};
    if (!path_start_point(path, &start)) {
        m_out += "\n";
        return;
    }
    AppendFormat(m_out, "PU%i,%i;PD;", MmToNearestPlotterUnits(start.x), MmToNearestPlotterUnits(start.y));
    bool listOpen = false;
    for (const CSegment& segment : segments) {
        if (segment.arc)
            WriteArcSegment(segment, listOpen);
        else
            AppendVertex(segment.ex, segment.ey, listOpen);
    }
    if (listOpen)
        m_out += ";";
    m_out += "\n";
}

void CHpglWriter::WriteCircleAsPolyline(CCurve& entity)
{
    PathObjPtr flat(PathToPolylinePath(entity.GetPath(), m_flatteningTolerance));
    WritePath(flat.get());
}

void CHpglWriter::WriteCurve(CCurve& entity, CDrawContext& context)
{
    switch (entity.GetKind()) {
    case CurveKind::Line: {
        PenAndWidth(entity, context);
        PathPoint a{}, b{};
        const PathObj* p = entity.GetPath();
        if (p && path_start_point(p, &a) && path_end_point(p, &b)) {
            AppendFormat(m_out, "PU%i,%i;", MmToNearestPlotterUnits(a.x), MmToNearestPlotterUnits(a.y));
            AppendFormat(m_out, "PD%i,%i;\n", MmToNearestPlotterUnits(b.x), MmToNearestPlotterUnits(b.y));
        }
        break;
    }
    case CurveKind::Arc:
    case CurveKind::Polyline:
    case CurveKind::Spline:
    case CurveKind::Ellipse:
    case CurveKind::EllipticalArc:
    case CurveKind::SmartShape: {
        PenAndWidth(entity, context);
        const PathObj* p = entity.GetPath();
        // A lone arc path is written as a one-segment polyline so that it keeps its AA form.
        if (p && p->kind == PATH_ARC) {
            PathPoint centre{}, start{};
            double radius = 0.0, startAngle = 0.0, swept = 0.0;
            int32_t direction = 0;
            if (path_arc_data(p, &centre, &radius, &startAngle, &swept, &direction) && path_start_point(p, &start) &&
                !Ask(HpglQuestion::FlattenArcs, m_arcAnswer)) {
                AppendFormat(m_out, "PU%i,%i;PD;", MmToNearestPlotterUnits(start.x), MmToNearestPlotterUnits(start.y));
                AppendFormat(m_out, "AA%i,%i,%.4lf;", MmToNearestPlotterUnits(centre.x),
                             MmToNearestPlotterUnits(centre.y),
                             std::fabs(swept) * (direction < 0 ? -1 : 1) * kDegreesPerRadian);
                m_out += "\n";
            } else {
                PathObjPtr flat(PathToPolylinePath(p, m_flatteningTolerance));
                WritePath(flat.get());
            }
        } else {
            WritePath(p);
        }
        break;
    }
    case CurveKind::Circle: {
        PenAndWidth(entity, context);
        PathPoint centre{};
        double radius = 0.0, startAngle = 0.0, swept = 0.0;
        int32_t direction = 0;
        if (!path_arc_data(entity.GetPath(), &centre, &radius, &startAngle, &swept, &direction))
            break;
        if (Ask(HpglQuestion::FlattenCircles, m_circleAnswer)) {
            WriteCircleAsPolyline(entity);
        } else {
            AppendFormat(m_out, "PU%i,%i;CI%i;\n", MmToNearestPlotterUnits(centre.x), MmToNearestPlotterUnits(centre.y),
                         MmToNearestPlotterUnits(radius));
        }
        break;
    }
    case CurveKind::Point: {
        // No pen change: the dot keeps the pen of the entity before it.
        const PathObj* p = entity.GetPath();
        PathPoint centre{};
        if (p && (path_arc_centre(p, &centre) || path_start_point(p, &centre)))
            WriteDot(centre.x, centre.y);
        break;
    }
    case CurveKind::Region: {
        PenAndWidth(entity, context);
        WritePath(entity.GetPath());
        if (const CRegionData* region = GetRegionData(entity)) {
            for (int i = 0; i < region->GetIslandCount(); ++i)
                if (CCurve* island = region->GetIsland(i))
                    WritePath(island->GetPath());
        }
        break;
    }
    default: break;
    }
}

void CHpglWriter::WriteCurves(const CQVKCurves& curves, CDrawContext& context)
{
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* entity = curves.GetAt(i);
        if (entity && !entity->IsErased())
            WriteCurve(*entity, context);
    }
}
