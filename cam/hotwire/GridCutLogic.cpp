/*
 * Lays copies of one part's cutting path in equal cells and links them into a single path over the
 * foam block. A fill puts the part's regions, path, dwell points and kerf in place; CreateGridPath
 * then limits and stores the settings, sizes the cell, builds the path in the engine and ends with
 * the home-out and the preview. Cell sizes and the bottom gap stay in members, so RebuildPreview
 * depends on the last CreateGridPath. From NormalizeParts on, parts and path are shifted by the
 * same amounts, which keeps them aligned.
 */
#include "cam/hotwire/GridCutLogic.h"

#include "cam/hotwire/FoamCutShared.h"
#include "cam/hotwire/CutLinks.h"
#include "cam/hotwire/HotwireMessages.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"
#include "core/model/collection/CQVKCurves.h"

#include <algorithm>
#include <memory>

namespace {

// The line pattern that draws a continuous line whatever the layer says.
constexpr int16_t kContinuousPattern = -3;

CRect2D ExtentsOf(CQVKCurves& curves)
{
    curves.RecalcExtents(false);
    return curves.GetExtentsRect();
}

// The one point where the element, lengthened by reach at one end, crosses
// the cell's outline.
bool CrossingOfCell(const CCurve& element, bool atEnd, double reach, CCurve& cell, CPoint2D& at)
{
    // Lengthening a copy leaves the element as it is. With no crossing or several, at is not
    // written, so the caller keeps the end point it had.
    CCurve scratch(-1);
    scratch.Copy(element);
    if (!scratch.Lengthen(reach, atEnd))
        return false;
    CPointList hits;
    GetIntersections(scratch, cell, hits, IntersectMode::Plain);
    if (hits.GetSize() != 1)
        return false;
    at = CPoint2D(hits.GetAt(0)->x, hits.GetAt(0)->y);
    return true;
}

void StyleAsPart(CCurve& c, int fillColour, int transparency)
{
    c.SetColor(0);
    c.linePattern = kContinuousPattern;
    c.lineweight = 0;
    SetHatchStyle(c, -1);
    SetFillTransparency(c, static_cast<uint8_t>(transparency));
    SetFillColor(c, static_cast<int16_t>(fillColour));
}

}  // namespace

void AddBlockPreview(CQVKCurves& preview, double left, double bottom, double width, double height)
{
    CCurve outline(-1);
    CCurve* block = preview.AddNewCurve(nullptr);
    if (outline.MakeRectangle(CPoint2D(left, bottom), width, height, 0, 0) && block->MakeRegionFromCurve(outline)) {
        StyleAsPart(*block, CGridCutLogic::kBlockFillColour, CGridCutLogic::kFillTransparency);
    } else {
        // The curve was added before its shape was known to work, so a failed one is taken out
        // again.
        preview.RemoveCurveAt(preview.GetSize() - 1);
    }
    // Measured with the block already in: in an otherwise empty preview, a left edge at 10 and a
    // width of 100 give a right of 110 and a horizontal axis ending at 120.
    const CRect2D b = ExtentsOf(preview);
    for (const CPoint2D end : {CPoint2D(b.right + 10, 0), CPoint2D(0, b.top + 10)}) {
        CCurve* axis = preview.AddNewCurve(nullptr);
        axis->MakeSegment(CPoint2D(0, 0), end, CurveKind::Line);
        axis->SetColor(CGridCutLogic::kAxisColour);
        axis->CutAttributes().penStyle = CGridCutLogic::kAxisPen;
    }
}

namespace {

// Saved settings are found by these key names, so renaming one loses the value stored under the
// old name. The application value has no key in this table.
constexpr StoredCutValue<GridCutValues> kGridCutKeys[] = {
    {"XSizeMM", &GridCutValues::blockWidth},
    {"YSizeMM", &GridCutValues::blockHeight},
    {"XOffsetMM", &GridCutValues::offsetX},
    {"YOffsetMM", &GridCutValues::offsetY},
    {"BackToHome", &GridCutValues::backToHome},
    {"XNum", &GridCutValues::columns},
    {"YNum", &GridCutValues::rows},
    {"XSpaceMM", &GridCutValues::columnSpace},
    {"YSpaceMM", &GridCutValues::rowSpace},
    {"SafeMM", &GridCutValues::safe},
    {"ApplyFast", &GridCutValues::applyFast},
    {"EVIDENZIA_FRECCE", &GridCutValues::showArrows},
};

}  // namespace

void CGridCutLogic::ReadSettings(const IniFilePath& store)
{
    ReadCutSettings<GridCutValues>(store, kSection, kGridCutKeys, values);
}

// The limits change values itself, not just what is stored, so CreateGridPath goes on with at
// least one row and one column.
void CGridCutLogic::WriteSettings(const IniFilePath& store)
{
    GridCutValues& v = values;
    v.blockWidth = std::max(v.blockWidth, 1.0);
    v.blockHeight = std::max(v.blockHeight, 1.0);
    v.columns = std::max(v.columns, 1);
    v.rows = std::max(v.rows, 1);
    WriteCutSettings<GridCutValues>(store, kSection, kGridCutKeys, v);
}

void CGridCutLogic::InitFromPath(const CCuttingPath& source)
{
    // Starting from the engine's own options keeps those that are not taken over from the source.
    CuttingPathOptions options = m_engine.Options();
    options.mode = source.GetMode();
    options.safeDistance = source.Options().safeDistance;
    m_engine.SetOptions(options);
    m_engine.SetPartsOffset(source.GetPartsOffsetX(), source.GetPartsOffsetY());
}

void CGridCutLogic::FillFromCut(const CQVKCurves& parts, const CCuttingPath& source, double sourceKerf)
{
    m_partDrawing.RemoveAllCurves();
    m_partDrawing.AppendCurves(parts, false, nullptr, false);
    FillFromPath(source.GetPartsOriginX(), source.GetPartsOriginY(), source, sourceKerf);
}

void CGridCutLogic::FillFromBlock(const CQVKCurves& block, double dx, double dy, const CCuttingPath& source,
                                  double sourceKerf)
{
    m_partDrawing.RemoveAllCurves();
    for (int i = 0; i < block.GetSize(); ++i)
        if (const CCurve* c = block.GetAt(i); c->kind == CurveKind::Region && !c->IsErased())
            m_partDrawing.InsertCurveCopy(c, nullptr, CQVKCurves::kCurrentLayer);
    FillFromPath(dx, dy, source, sourceKerf);
}

// The part drawing has to be filled before this call, since MoveAll shifts what is there now. Path
// and dwell points are copied unshifted: they already lie where the parts are being moved to.
void CGridCutLogic::FillFromPath(double dx, double dy, const CCuttingPath& source, double sourceKerf)
{
    m_partDrawing.MoveAll(dx, dy);
    m_partPath.RemoveAllCurves();
    m_partPath.AppendCurves(source.GetPath(), false, nullptr, false);
    kerf = sourceKerf;
    dwellPoints.RemoveAll();
    dwellPoints.Append(source.GetDwellPoints(), true);
    InitFromPath(source);
}

// With a kerf of 2 and a drawing whose left edge is at 15, everything moves by -13 in x. Path and
// dwell points take the drawing's shift, not one measured from the path, so their distance to the
// parts is kept.
void CGridCutLogic::NormalizeParts()
{
    const CRect2D e = ExtentsOf(m_partDrawing);
    const double dx = kerf - e.left;
    const double dy = kerf - e.bottom;
    m_partDrawing.MoveAll(dx, dy);
    m_partPath.MoveAll(dx, dy);
    dwellPoints.Offset(dx, dy);
}

// Expects lead lines as the first and last curves. Their outer ends are run out to the cell
// outline, polylines from and to the upper-left corner are put around them, and entry and exit
// both come back as that corner.
void CGridCutLogic::JoinToCellCorner(CQVKCurves& local, CPoint2D& entry, CPoint2D& exit) const
{
    CCurve* first = local.GetAt(0);
    CCurve* last = local.GetAt(local.GetSize() - 1);
    first->GetEndPoint(0, entry);
    last->GetEndPoint(1, exit);
    CCurve cell(-1);
    cell.MakeRectangle(CPoint2D(0, 0), m_cellWidth, m_cellHeight, 0, 0);
    // Width plus height exceeds the cell's diagonal, so an end inside the cell is lengthened past
    // the outline whatever its direction.
    const double reach = m_cellWidth + m_cellHeight;
    // Without a single crossing the lead line keeps its length, and the joining polyline goes to
    // its own end point.
    if (CrossingOfCell(*first, false, reach, cell, entry))
        first->MoveGripPoint(entry.x, entry.y, 0);
    if (CrossingOfCell(*last, true, reach, cell, exit))
        last->MoveGripPoint(exit.x, exit.y, last->get_num_tratti_curve());
    const CPoint2D corner(0, m_cellHeight);
    CCurve* in = local.InsertNewCurveAt(0);
    in->BeginPolyline(corner.x, corner.y);
    in->AddPoint(entry.x, entry.y);
    CCurve* out = local.AddNewCurve(nullptr);
    out->BeginPolyline(exit.x, exit.y);
    out->AddPoint(corner.x, corner.y);
    local.RenumberIds();
    entry = corner;
    exit = corner;
}

void CGridCutLogic::AppendPartPath(CQVKCurves& path, const CQVKCurves& local, double dx, double dy) const
{
    // Only curves from this index on are shifted and styled; the links already in the path keep
    // their place and look.
    const int first = path.GetSize();
    path.AppendCurves(local, false, nullptr, false);
    for (int i = first; i < path.GetSize(); ++i) {
        CCurve* c = path.GetAt(i);
        c->MoveCurve(dx, dy);
        c->SetLayer(0);
        c->linePattern = kContinuousPattern;
        SetHatchStyle(*c, -1);
        c->SetColor(cut_link::kCutColour);
        c->CutAttributes().role = cut_link::kCutRole;
    }
}

// Works in the coordinates of one cell first, then places the copies with the grid's lower-left
// corner at the origin, and last moves the whole path onto the block.
void CGridCutLogic::CreateGridPath(GridBlockSizing sizing, const IniFilePath& store)
{
    m_engine.SetKerf(kerf);
    WriteSettings(store);
    GridCutValues& v = values;

    CQVKCurves local;
    local.CopyFrom(m_partPath);
    const CRect2D e = m_partPath.GetSize() > 0 ? ExtentsOf(m_partPath) : CRect2D();
    // Half the spacing goes on each side of the part path: a path 80 wide with a spacing of 10
    // gets a cell of 90, starts at 5 and ends up 10 away from its neighbour.
    const double dx = v.columnSpace * 0.5 - e.left;
    const double dy = v.rowSpace * 0.5 - e.bottom;
    local.MoveAll(dx, dy);
    CPointList dwell(dwellPoints);
    dwell.Offset(dx, dy);

    const CRect2D cellExtents = local.GetSize() > 0 ? ExtentsOf(local) : CRect2D();
    m_cellWidth = cellExtents.Width() + v.columnSpace;
    m_cellHeight = cellExtents.Height() + v.rowSpace;
    const double width = GridWidth();
    const double height = GridHeight();
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    m_gridWidthText = unit.FormatWithUnit(width, 0, 2);
    m_gridHeightText = unit.FormatWithUnit(height, 0, 2);

    // The tolerance keeps a grid that fills the block exactly from raising the question through
    // rounding.
    const bool tooSmall =
        width - hotwire_tol::kSamePoint > v.blockWidth || height - hotwire_tol::kSamePoint > v.blockHeight;
    if (sizing == GridBlockSizing::Grow || (tooSmall && GetReporter().AskYesNo(kTooSmallBlock, kTooSmallBlockText))) {
        // A side that is already large enough stays as it is. The settings were written above, so
        // an enlarged size is in values but not yet in the store.
        v.blockWidth = std::max(v.blockWidth, width + 1);
        v.blockHeight = std::max(v.blockHeight, height + 1);
    }

    m_cellParts.CopyFrom(m_partDrawing);
    m_cellParts.MoveAll(dx, dy);

    // Every copy starts and ends at its cell's upper-left corner when the part
    // path has lead lines to extend; otherwise at the lower-left corner.
    CPoint2D entry(0, 0);
    CPoint2D exit(0, 0);
    if (local.GetSize() > 2)
        JoinToCellCorner(local, entry, exit);
    m_cellPath.CopyFrom(local);

    m_engine.Reset();
    m_engine.SetRapidLinks(1);
    CQVKCurves& path = m_engine.GetPath();
    CPointList cellDwells;
    // Home is the corner where two travel lanes meet: one above the grid at height + safe, one
    // left of it at -safe.
    const CPoint2D home(-v.safe, height + v.safe);
    const bool linkCut = v.applyFast == 0;
    const auto linkTo = [&](const CPoint2D& target, bool cut) {
        AddCutLink(path, LastPathPoint(path, home), target, cut);
    };

    for (int k = 0; k < v.rows; ++k) {
        // Rows run from the top down and odd ones run backwards: with three columns the order is
        // 0, 1, 2, then 2, 1, 0. The next row so starts in the column where the last one ended.
        const double rowY = (v.rows - 1 - k) * m_cellHeight;
        const bool odd = k % 2 != 0;
        for (int i = 0; i < v.columns; ++i) {
            const int c = odd ? v.columns - 1 - i : i;
            const double colX = c * m_cellWidth;
            const CPoint2D start(colX + entry.x, rowY + entry.y);
            const double endX = colX + exit.x;
            if (k == 0 && i == 0) {
                linkTo(home, linkCut);
                linkTo(CPoint2D(0, height + v.safe), linkCut);
            }
            // Cells of the top row are entered from the lane above, and a later row that begins at
            // the leftmost column from the left lane. Other cells are reached straight from the
            // previous cell's exit.
            if (k == 0)
                linkTo(CPoint2D(start.x, height + v.safe), linkCut);
            else if (c == 0 && i == 0)
                linkTo(CPoint2D(-v.safe, start.y), linkCut);
            // Cut whatever applyFast says, because the way from a lane or from the previous cell
            // can lead through foam.
            linkTo(start, true);
            AppendPartPath(path, local, colX, rowY);
            // A row that ends at the left, and the last row wherever it ends, leaves to the left
            // lane; from the right end this is a cut back across the whole row. Top row cells
            // before the last one go up to the upper lane instead.
            if (i == v.columns - 1 && (k == v.rows - 1 || c == 0))
                linkTo(CPoint2D(-v.safe, LastPathPoint(path, home).y), true);
            else if (i < v.columns - 1 && k == 0)
                linkTo(CPoint2D(endX, height + v.safe), true);
            // Each round adds another set in cell coordinates, and only that new set may get this
            // cell's shift.
            const int firstDwell = cellDwells.GetSize();
            cellDwells.Append(dwell, true);
            for (int d = firstDwell; d < cellDwells.GetSize(); ++d) {
                cellDwells.GetAt(d)->x += colX;
                cellDwells.GetAt(d)->y += rowY;
            }
        }
    }
    if (v.backToHome)
        linkTo(home, linkCut);

    // The grid hangs from the block's top: a block 200 high with a grid of 180 leaves 20 below.
    // When the user keeps a block that is too low, the gap is negative and the grid reaches below
    // the block.
    m_bottomGap = v.blockHeight - height;
    path.MoveAll(v.offsetX, v.offsetY + m_bottomGap);
    cellDwells.Offset(v.offsetX, v.offsetY + m_bottomGap);
    m_engine.SetDwellPoints(cellDwells);
    AdjustHomeOut();
    RebuildPreview();
}

// Without a return to home the home-out is switched off. Otherwise each tower's position moves to
// the path's left edge, unless it is further left already.
void CGridCutLogic::AdjustHomeOut()
{
    CQVKCurves& path = m_engine.GetPath();
    CAdvancedPathSettings a = m_engine.GetAdvancedSettings();
    CPoint2D end;
    if (path.GetSize() == 0 || !a.m_applyHomeOut || !path.GetAt(path.GetSize() - 1)->GetEndPoint(1, end))
        return;
    if (!values.backToHome) {
        a.m_applyHomeOut = 0;
    } else {
        const double left = ExtentsOf(path).left;
        for (int tower = 0; tower < CAdvancedPathSettings::kTowers; ++tower)
            a.m_xHomeOut[tower] = std::min(a.m_xHomeOut[tower], left);
    }
    m_engine.SetAdvancedSettings(a);
}

void CGridCutLogic::RebuildPreview()
{
    CQVKCurves& preview = PreviewCurves();
    preview.RemoveAllCurves();
    const GridCutValues& v = values;
    AddBlockPreview(preview, v.offsetX, v.offsetY, v.blockWidth, v.blockHeight);
    // Rows count from the bottom here, unlike in CreateGridPath; the result is the same because
    // the cells hold equal parts.
    for (int r = 0; r < v.rows; ++r) {
        for (int c = 0; c < v.columns; ++c) {
            const int first = preview.GetSize();
            preview.AppendCurves(m_cellParts, false, nullptr, false);
            for (int i = first; i < preview.GetSize(); ++i) {
                CCurve* part = preview.GetAt(i);
                StyleAsPart(*part, kPartFillColour, kFillTransparency);
                part->MoveCurve(c * m_cellWidth + v.offsetX, r * m_cellHeight + m_bottomGap + v.offsetY);
            }
        }
    }
    // The path already includes the offsets and the gap, so its copies are not shifted again.
    const CQVKCurves& path = m_engine.GetPath();
    for (int i = 0; i < path.GetSize(); ++i)
        preview.InsertCurveCopy(path.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
}
