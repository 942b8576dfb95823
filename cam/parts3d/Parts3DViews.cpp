// The previews of the cutting project's pages as curves (see Parts3DViews.h).

#include "cam/parts3d/Parts3DViews.h"

#include "cam/parts3d/CParts3D.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace parts3d_view;

namespace {

// The entity already lies in the collection when it is returned, so callers build its geometry in
// place.
CCurve* NewEntity(CQVKCurves& out, int16_t colour)
{
    CCurve* c = out.GetAt(out.AppendEmptyCurve());
    c->layer = 0;
    c->SetColor(colour);
    return c;
}

// A closed outline through the corners as a filled region; null when the
// corners make none.
CCurve* AddRegion(CQVKCurves& out, std::initializer_list<std::pair<double, double>> corners, int16_t fill,
                  uint8_t transparency)
{
    CPointList points;
    for (auto [x, y] : corners)
        points.AddPoint(x, y);
    CCurve region(-1);
    if (MakeRegionFromPoints(region, points, false, false, false) != 1)
        return nullptr;
    // The style goes on before the insertion so that the copy carries it. The local region ends
    // with this function, and callers get the inserted copy, which they may still move.
    SetHatchStyle(region, -1);
    SetFillColor(region, fill);
    SetFillTransparency(region, transparency);
    const int index = out.InsertCurveCopy(&region, nullptr, CQVKCurves::kCurrentLayer);
    return index < 0 ? nullptr : out.GetAt(index);
}

CCurve* AddRectangle(CQVKCurves& out, double x0, double y0, double x1, double y1, int16_t fill, uint8_t transparency)
{
    // The first corner is repeated at the end to close the outline.
    return AddRegion(out, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, fill, transparency);
}

void AddFace(CQVKCurves& out, const CCurve& face, double dx, double dy, int16_t fill)
{
    const int index = out.InsertCurveCopy(&face, nullptr, CQVKCurves::kCurrentLayer);
    if (index < 0)
        return;
    // Only the inserted copy is moved and filled; the project's own face stays as it is.
    CCurve& copy = *out.GetAt(index);
    copy.MoveCurve(dx, dy);
    SetHatchStyle(copy, -1);
    SetFillColor(copy, fill);
    SetFillTransparency(copy, kSideTransparency);
}

void AddSegment(CQVKCurves& out, double x0, double y0, double x1, double y1, int16_t colour)
{
    CCurve* c = NewEntity(out, colour);
    c->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
    c->SetColor(colour);
}

void AddBlockRectangle(CQVKCurves& out, double x0, double y0, double length, double height)
{
    // Both sides must exceed the limit, so a block of 500 by 1.0 is not drawn.
    if (length > kMinDrawn && height > kMinDrawn)
        AddRectangle(out, x0, y0, x0 + length, y0 + height, kBlockFill, kBlockTransparency);
}

// Where the copy of column c and row r lies relative to the part's placement.
std::pair<double, double> GridCellShift(const CParts3D& project, int c, int r)
{
    // Half the spacing goes before the first cell, and the margin counts in Y only. With cellX
    // 100, spacing 10 and shiftX 3, column 2 lies at 200 + 5 + 3 = 208.
    const CParts3DGrid& g = project.m_grid;
    return {c * g.cellX + project.m_gridSpacingX * 0.5 + g.shiftX,
            r * g.cellY + project.m_gridSpacingY * 0.5 + g.margin + g.shiftY};
}

// Each part's face of the given kind (0 reference, 1 other) in every grid
// cell, or once at its placement when the grid is off, moved by (dx, dy).
void AddFacesInCells(CParts3D& project, int kind, double dx, double dy, CQVKCurves& out)
{
    // With the grid off, one column and one row with a zero shift let the same loops draw each
    // part once.
    const bool grid = project.IsGridOn();
    const int columns = grid ? project.m_gridColumns : 1;
    const int rows = grid ? project.m_gridRows : 1;
    const int16_t fill = kind == 0 ? kReferenceFill : kOtherFill;
    for (int i = 0; i < project.GetSize(); ++i) {
        CTaperedPart& part = *project.GetAt(i);
        const CCurve& face = kind == 0 ? part.GetReferenceSide() : part.GetOtherSide();
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) {
                const auto [cx, cy] = grid ? GridCellShift(project, c, r) : std::pair{0.0, 0.0};
                AddFace(out, face, part.m_placeX + dx + cx, part.m_placeY + dy + cy, fill);
            }
    }
}

CRect2D ListBounds(const CPointList& list)
{
    CRect2D r;
    bool first = true;
    for (const auto& p : list) {
        // The first point seeds the rectangle; otherwise the default corners could widen the
        // bounds. An empty list returns the default rectangle.
        if (first)
            r = CRect2D(p->x, p->y, p->x, p->y);
        r.left = std::min(r.left, p->x);
        r.right = std::max(r.right, p->x);
        r.bottom = std::min(r.bottom, p->y);
        r.top = std::max(r.top, p->y);
        first = false;
    }
    return r;
}

}  // namespace

void AddFlagPolylines(CQVKCurves& out, const CPointList& points)
{
    struct Run {
        uint8_t flag;
        std::vector<CPoint2D> points;
    };
    std::vector<Run> runs;
    for (int k = 0; k < points.GetSize(); ++k) {
        const CPoint2D& p = *points.GetAt(k);
        // A segment takes the flag of the point it ends on. Points A to E with flags 0, 0, 1, 1, 0
        // give the runs A-B, B-C-D and D-E, so the lines join without gaps and B-C is already
        // drawn as rapid.
        if (k == 0 || p.flag != points.GetAt(k - 1)->flag) {
            runs.push_back({p.flag, {}});
            if (k > 0)
                runs.back().points.push_back(*points.GetAt(k - 1));
        }
        runs.back().points.push_back(p);
    }
    for (Run& run : runs) {
        // This can only be the first run, as later ones start with two points. Doubling its point
        // gives a polyline of two vertices and no length.
        if (run.points.size() == 1)
            run.points.push_back(run.points.front());
        // Built from the vertices as they are: the polyline's own point adding
        // leaves out a vertex on the one before.
        std::vector<PathPoint> vertices;
        for (const CPoint2D& p : run.points)
            vertices.push_back({p.x, p.y});
        NewEntity(out, run.flag != 0 ? kRapidColour : kPathColour)
            ->SetPath(path_poly_from_points(vertices.data(), static_cast<int32_t>(vertices.size())), false,
                      CurveKind::Polyline);
    }
}

void DrawPlacedParts(CParts3D& project, ShownSides view, CQVKCurves& out)
{
    AddBlockRectangle(out, 0.0, 0.0, project.m_blockX, project.m_blockY);
    for (int i = 0; i < project.GetSize(); ++i) {
        CTaperedPart& part = *project.GetAt(i);
        // Each test excludes just the opposite single view, so Both passes the two of them.
        if (view != ShownSides::Other)
            AddFace(out, part.GetReferenceSide(), part.m_placeX, part.m_placeY, kReferenceFill);
        if (view != ShownSides::Reference)
            AddFace(out, part.GetOtherSide(), part.m_placeX, part.m_placeY, kOtherFill);
    }
}

void DrawPathLines(CParts3D& project, int side, CQVKCurves& out)
{
    CTaperedPathArray& paths = project.GetPaths();
    const bool fromOutside = project.m_pathType == static_cast<int32_t>(PartsPathType::PerPart);
    // The comparison relies on the order of the enum: placements up to and including RowCentre
    // count as rows, so a new value inserted before it would get the lead-in as well.
    const bool inRows = project.m_placementType <= static_cast<int32_t>(PartsPlacement::RowCentre);
    const CPoint2D* previous = nullptr;
    for (int i = 0; i < paths.GetSize(); ++i) {
        const CPointList& points = paths.GetAt(i)->GetSidePoints(side);
        // A path too short to draw also leaves the previous point alone, so the next connection
        // starts at the last path that was drawn.
        if (points.GetSize() < 2)
            continue;
        CCurve* line = NewEntity(out, kPathColour);
        line->BeginPolyline(points.GetAt(0)->x, points.GetAt(0)->y);
        for (int k = 1; k < points.GetSize(); ++k)
            line->AddPoint(points.GetAt(k)->x, points.GetAt(k)->y);
        const CPoint2D& first = *points.GetAt(0);
        // Connections run from first point to first point, not from the end of one path to the
        // start of the next. The lead-in is level: with a safe distance of 20 and a first point at
        // (5, 30), it goes from (-20, 30) to (5, 30).
        if (fromOutside) {
            if (previous)
                AddSegment(out, previous->x, previous->y, first.x, first.y, kRapidColour);
            else if (inRows)
                AddSegment(out, -project.m_safeDistance, first.y, first.x, first.y, kRapidColour);
        }
        previous = &first;
    }
}

std::vector<int32_t> DrawPathMarkers(const std::vector<PathMarker>& markers, CQVKCurves& out)
{
    std::vector<int32_t> ids;
    for (const PathMarker& m : markers) {
        CCurve point(-1);
        point.SetAsPoint(m.at.x, m.at.y, 0, 0, kMarkerSize, std::string(), 0.0);
        // The path index, the kind of end and the region travel with the entity, so the dragged
        // point can be traced back to its marker's place in the project.
        point.CutAttributes().partTag = m.path;
        point.CutAttributes().w0 = static_cast<int32_t>(m.end);
        point.CutAttributes().w1 = m.region;
        const int index = out.InsertCurveCopy(&point, nullptr, CQVKCurves::kCurrentLayer);
        CCurve* c = out.GetAt(index);
        c->SetSelected(true, 1);
        ids.push_back(c->id);
    }
    return ids;
}

void DrawGridView(CParts3D& project, ShownSides view, bool computed, CQVKCurves& out)
{
    AddBlockRectangle(out, 0.0, 0.0, project.m_gridBlockX, project.m_gridBlockY);
    // Faces and final paths depend on the computed grid, so until then the block stands alone.
    if (!computed)
        return;
    for (int kind = 0; kind < 2; ++kind) {
        if ((kind == 0 && view == ShownSides::Other) || (kind == 1 && view == ShownSides::Reference))
            continue;
        if (project.IsGridOn()) {
            AddFacesInCells(project, kind, 0.0, 0.0, out);
        } else {
            for (int i = 0; i < project.GetSize(); ++i) {
                CTaperedPart& part = *project.GetAt(i);
                AddFace(out, kind == 0 ? part.GetReferenceSide() : part.GetOtherSide(), part.m_placeX, part.m_placeY,
                        kind == 0 ? kReferenceFill : kOtherFill);
            }
        }
        // The path is drawn without a shift and so are the faces above, which matches paths built
        // by ComputeGrid, where the block offsets are zero.
        AddFlagPolylines(out, project.m_final[kind]);
    }
}

// X runs along the block and Y from one tower to the other: the second carriage lies at Y = 0, the
// first at Y = distance. The reference faces are drawn on the block's far edge, the side of the
// first carriage.
void DrawBlockTopView(CParts3D& project, CQVKCurves& out)
{
    const double distance = project.m_carriageDistance;
    const double runX = project.m_carriageRunX;
    const double W = project.m_blockZ;
    const double L = project.m_gridBlockX;
    AddRegion(out, {{0, 0}, {0, distance}, {runX, distance}, {runX, 0}, {0, 0}}, kMachineFill, kMachineTransparency);
    // The region is built at the origin and then moved, and it can be null when the block has no
    // usable size, hence the test.
    if (CCurve* block = AddRegion(out, {{0, 0}, {0, W}, {L, W}, {L, 0}, {0, 0}}, kBlockFill, kTopBlockTransparency))
        block->MoveCurve(project.m_blockOffsetX, project.m_rightGap);
    // Each carriage's span along its tower, thick enough to be seen.
    const auto weight = static_cast<int16_t>(std::trunc(2.0 * (distance + W)));
    for (auto [c, y] : {std::pair{0, distance}, {1, 0.0}}) {
        // Without points there is no span, and the default bounds would draw a false one.
        if (project.m_carriage[c].IsEmpty())
            continue;
        const CRect2D span = ListBounds(project.m_carriage[c]);
        CCurve* tower = NewEntity(out, kTowerColour);
        tower->MakeSegment(CPoint2D(span.left, y), CPoint2D(span.right, y), CurveKind::Line);
        tower->SetColor(kTowerColour);
        // The weight grows with the scene so that the line stays visible: a distance of 1000 and a
        // block of 400 give 2800.
        tower->lineweight = weight;
    }
    const bool grid = project.IsGridOn();
    const int copies = grid ? project.m_gridColumns : 1;
    for (int i = 0; i < project.GetSize(); ++i) {
        CTaperedPart& part = *project.GetAt(i);
        CRect2D R = part.GetReferenceExtents();
        CRect2D O = part.GetOtherExtents();
        // R and O are local copies, so the offset does not reach the part's own extents.
        R.Offset(project.m_blockOffsetX, 0.0);
        O.Offset(project.m_blockOffsetX, 0.0);
        for (int c = 0; c < copies; ++c) {
            // The outline joins the extents of the two faces, so a taper shows as slanted ends. A
            // reference face from 10 to 50 and another from 20 to 40 with W = 300 give (10, 300),
            // (50, 300), (40, 0), (20, 0).
            CCurve* outline = AddRegion(out, {{R.left, W}, {R.right, W}, {O.right, 0}, {O.left, 0}, {R.left, W}},
                                        kReferenceFill, kSideTransparency);
            if (!outline)
                continue;
            // Row 0 is enough, because rows differ in Y of the block's plane, which cannot be seen
            // from above.
            const double dx = part.m_placeX + (grid ? GridCellShift(project, c, 0).first : 0.0);
            outline->MoveCurve(dx, project.m_rightGap);
        }
    }
}

void DrawBlockSideView(CParts3D& project, const SideViewShown& shown, CQVKCurves& out)
{
    const double L = project.m_gridBlockX;
    const double H = project.m_gridBlockY;
    const double ox = project.m_blockOffsetX;
    const double oy = project.m_blockOffsetY;
    // The axis covers the block at its offset plus the overhang: a length of 500 at offset 20 is
    // drawn from -10 to 530.
    AddSegment(out, -kAxisOverhang, 0.0, L + ox + kAxisOverhang, 0.0, kAxisColour);
    AddSegment(out, 0.0, -kAxisOverhang, 0.0, project.m_safeDistance + H + oy + kAxisOverhang, kAxisColour);
    if (project.m_carriageRunX > kMinDrawn && project.m_carriageRunY > kMinDrawn)
        AddRectangle(out, 0.0, 0.0, project.m_carriageRunX, project.m_carriageRunY, kMachineFill, kMachineTransparency);
    AddBlockRectangle(out, ox, oy, L, H);
    if (shown.referenceFaces) {
        // The faces are shifted by the block offsets but the final paths are not, so the paths
        // must have been built with these same offsets in place. After ComputeGrid, which builds
        // at zero, the two agree only if the offsets are zero.
        AddFacesInCells(project, 0, ox, oy, out);
        AddFlagPolylines(out, project.m_final[0]);
    }
    if (shown.leftCarriage)
        AddFlagPolylines(out, project.m_carriage[0]);
    if (shown.otherFaces) {
        AddFacesInCells(project, 1, ox, oy, out);
        AddFlagPolylines(out, project.m_final[1]);
    }
    if (shown.rightCarriage)
        AddFlagPolylines(out, project.m_carriage[1]);
}
