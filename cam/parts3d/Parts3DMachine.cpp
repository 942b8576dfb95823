// What the machine runs of a cutting project: the final lists on the block
// faces (once, or a grid of copies), the wire extended to the two carriage
// planes, the limits test, the output lists, and the block's place between
// the towers.

#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/Parts3DMessages.h"

#include "core/model/entities/EntityIntersect.h"
#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"

#include <algorithm>
#include <cmath>

namespace {

// Markers nearer than this to a final point are that point.
constexpr double kMarkerSnap = 0.01;
// Lengths within this of a limit are inside it.
constexpr double kLimitTolerance = 1e-7;
// The block rectangle grows by this before rapid moves are told apart.
constexpr double kRapidMargin = 1.0;
// The carriage paths keep this far from the machine's zero after Optimize.
constexpr double kOptimizeMargin = 5.0;
// A carriage distance this much above the block width leaves room for both gaps.
constexpr double kTowerRoom = 20.0;
// Carriage distances closer than this are one.
constexpr double kSameDistance = 1e-7;

// Grid marks of a point: coordinates that do not follow the cell shift.
bool KeepsY(const CPoint2D& p)
{
    // Such a y is a lead height: ReplicateGrid puts the lead height of the row in its place
    // instead of shifting it with the cell.
    return p.tag1 == 1;
}
bool KeepsX(const CPoint2D& p)
{
    // Such an x belongs to the lane beside a cell: ReplicateGrid replaces it with leadX, and
    // ComputeGridCell leaves the point out of the cell size in per-part mode.
    return p.tag2 == 1;
}
CPoint2D Marked(double x, double y, uint8_t flag, bool keepY, bool keepX)
{
    CPoint2D p(x, y, flag);
    p.tag1 = keepY ? 1 : 0;
    p.tag2 = keepX ? 1 : 0;
    return p;
}
CPoint2D Unmarked(const CPoint2D& q, uint8_t flag)
{
    return Marked(q.x, q.y, flag, false, false);
}

// The list must hold at least one point, since the first one seeds the rectangle. Here y grows
// upwards, so bottom is the smallest y.
CRect2D Bounds(const CPointList& list)
{
    CRect2D r(list.GetAt(0)->x, list.GetAt(0)->y, list.GetAt(0)->x, list.GetAt(0)->y);
    for (const auto& p : list) {
        r.left = std::min(r.left, p->x);
        r.right = std::max(r.right, p->x);
        r.bottom = std::min(r.bottom, p->y);
        r.top = std::max(r.top, p->y);
    }
    return r;
}

CRect2D Grown(CRect2D r, const CRect2D& other)
{
    r.left = std::min(r.left, other.left);
    r.right = std::max(r.right, other.right);
    r.bottom = std::min(r.bottom, other.bottom);
    r.top = std::max(r.top, other.top);
    return r;
}

CRect2D Inflated(CRect2D r, double dx, double dy)
{
    r.left -= dx;
    r.right += dx;
    r.bottom -= dy;
    r.top += dy;
    return r;
}

// Tests the straight segment against both faces' curves. A curve without a path is skipped, as
// ComputeGridCell leaves its test curve empty when the cell has too few points.
bool SegmentMeets(double x0, double y0, double x1, double y1, std::array<CCurve, 2>& curves)
{
    CCurve segment(-1);
    segment.BeginPolyline(x0, y0);
    segment.AddPoint(x1, y1);
    for (CCurve& c : curves) {
        if (!c.GetPath(1))
            continue;
        CPointList hits;
        GetIntersections(segment, c, hits, IntersectMode::Plain);
        if (!hits.IsEmpty())
            return true;
    }
    return false;
}

// A move counts as rapid only when both its ends lie beyond the same side. One that goes from left
// of the block to above it stays a cut, because the straight line between them may cross the
// corner, and moves below the block stay cuts too. The flag is set on the end point of the move,
// so the first point of the list keeps its own.
void MarkRapidMoves(CPointList& list, const CRect2D& block)
{
    for (int k = 0; k + 1 < list.GetSize(); ++k) {
        const CPoint2D& a = *list.GetAt(k);
        CPoint2D& b = *list.GetAt(k + 1);
        const bool above = a.y > block.top && b.y > block.top;
        const bool left = a.x < block.left && b.x < block.left;
        const bool right = a.x > block.right && b.x > block.right;
        b.flag = above || left || right ? 1 : 0;
    }
}

}  // namespace

// The block faces lie at a and b along the wire, the carriages at 0 and distance; both results are
// points of the same straight line. With a = 100, b = 600 and distance = 1000, t0 is -0.2 and t1
// is 1.8, so face x values 0 and 50 become -10 and 90. a and b must differ.
std::array<CPoint2D, 2> ExtendWireLine(const CPoint2D& left, const CPoint2D& right, double a, double b, double distance)
{
    const double t0 = -a / (b - a);
    const double t1 = (distance - a) / (b - a);
    CPoint2D l(left.x + t0 * (right.x - left.x), left.y + t0 * (right.y - left.y), left.flag);
    CPoint2D r(left.x + t1 * (right.x - left.x), left.y + t1 * (right.y - left.y), right.flag);
    return {l, r};
}

// --- final lists -------------------------------------------------------------------------------------

bool CParts3D::BuildFinalSidePoints(int s)
{
    // The list is built in part coordinates. BuildMachinePaths later adds the block offset, or
    // lets ReplicateGrid lay out the copies.
    CPointList& out = m_final[s];
    out.RemoveAll();
    // Relies on the order of PartsPlacement: the values up to RowCentre are the row layouts.
    const bool rows = m_placementType <= static_cast<int32_t>(PartsPlacement::RowCentre);
    if (m_pathType == static_cast<int32_t>(PartsPathType::Single)) {
        if (m_paths.GetSize() != 1)
            return false;
        const CPointList& list = m_paths.GetAt(0)->GetSidePoints(s);
        for (int k = 0; k < list.GetSize(); ++k)
            out.AddCopy(Unmarked(*list.GetAt(k), k == 0 ? 1 : 0));
    } else {
        // The travel point above the block opens and closes a row cut, as high
        // as the parts' own lead points; the block offset comes with the list's move.
        const CPoint2D travel = Marked(0.0, m_safeDistance + m_blockY, 1, true, true);
        if (rows)
            out.AddCopy(travel);
        for (int p = 0; p < m_paths.GetSize(); ++p) {
            const CPointList& list = m_paths.GetAt(p)->GetSidePoints(s);
            for (int k = 0; k < list.GetSize(); ++k) {
                const bool end = k == 0 || k == list.GetSize() - 1;
                const CPoint2D& q = *list.GetAt(k);
                // Only the first and last point of a part are pinned for the grid: in a row their
                // y is, so they follow the lead height of the row; in other placements their x is,
                // so they follow the lane.
                out.AddCopy(Marked(q.x, q.y, k == 0 ? 1 : 0, end && rows, end && !rows));
            }
        }
        if (rows)
            out.AddCopy(travel);
    }
    // Has to come after the list is complete, because markers snap to its points.
    SnapMarkersToPath(s);
    return !out.IsEmpty();
}

void CParts3D::SnapMarkersToPath(int s)
{
    CPointList& snapped = m_snappedMarkers[s];
    snapped.RemoveAll();
    const CPointList& path = m_final[s];
    for (const auto& marker : m_markers[s]) {
        const CPoint2D* best = nullptr;
        double bestDistance = 0.0;
        for (const auto& p : path) {
            const double d = std::hypot(p->x - marker->x, p->y - marker->y);
            // A later point wins only when it is nearer by more than kMarkerSnap, so near ties
            // keep the earlier point of the path: after a distance of 0.500, one of 0.495 changes
            // nothing.
            if (!best || d < bestDistance - kMarkerSnap) {
                best = p.get();
                bestDistance = d;
            }
        }
        if (best)
            snapped.AddPoint(best->x, best->y);
    }
    // Flagged points inside a part's path become markers as they stand. The first and last point
    // are passed over, since the first is flagged for the travel into the part and both are leads.
    for (int p = 0; p < m_paths.GetSize(); ++p) {
        const CPointList& list = m_paths.GetAt(p)->GetSidePoints(s);
        for (int k = 1; k + 1 < list.GetSize(); ++k)
            if (list.GetAt(k)->flag != 0)
                snapped.AddPoint(list.GetAt(k)->x, list.GetAt(k)->y);
    }
}

bool CParts3D::BuildMachinePaths()
{
    WaitCursorScope busy;
    bool ok = BuildFinalSidePoints(0) && BuildFinalSidePoints(1);
    if (ok && !IsGridOn()) {
        // Without a grid the block is just the minimal size, and the needed size is the same.
        m_gridBlockX = m_gridNeededX = m_minimalX;
        m_gridBlockY = m_gridNeededY = m_minimalY;
        m_grid.margin = 0.0;
        for (int s = 0; s < 2; ++s) {
            // The markers were snapped before this move, so they have to take the same offset as
            // the final points to stay on them.
            m_final[s].Offset(m_blockOffsetX, m_blockOffsetY);
            m_machineMarkers[s] = m_snappedMarkers[s];
            m_machineMarkers[s].Offset(m_blockOffsetX, m_blockOffsetY);
        }
    } else if (ok) {
        // Side 0 seeds the cell and the shifts, and side 1 then widens them. Both calls must be
        // done before either side is replicated, or the two faces would be laid out on different
        // cells.
        ComputeGridCell(0);
        ComputeGridCell(1);
        ok = ReplicateGrid(0) && ReplicateGrid(1);
    }
    // The points of the two faces belong together by index, one wire position each. Lists of
    // different length cannot be paired, so both are dropped.
    if (!ok || m_final[0].GetSize() != m_final[1].GetSize()) {
        m_final[0].RemoveAll();
        m_final[1].RemoveAll();
        return false;
    }
    return true;
}

// --- grid --------------------------------------------------------------------------------------------

void CParts3D::ComputeGridCell(int s)
{
    CPointList copy;
    const bool perPart = m_pathType == static_cast<int32_t>(PartsPathType::PerPart);
    for (const auto& p : m_final[s])
        if (!(perPart && KeepsX(*p)))
            copy.AddCopy(*p);
    if (copy.IsEmpty())
        return;
    CCurve& test = m_gridTestCurves[s];
    test.Clear(false, false);
    // The test curve keeps the points from the third to the third last, without two points at each
    // end; six points are the fewest that leave a segment, from index 2 to index 3.
    if (!perPart && copy.GetSize() >= 6) {
        test.BeginPolyline(copy.GetAt(2)->x, copy.GetAt(2)->y);
        for (int k = 3; k <= copy.GetSize() - 3; ++k)
            test.AddPoint(copy.GetAt(k)->x, copy.GetAt(k)->y);
    }
    const CRect2D bounds = Bounds(copy);
    if (s == 0) {
        m_grid.united = bounds;
        m_grid.shiftX = -bounds.left;
        m_grid.shiftY = -bounds.bottom;
        // The cell is the part extent plus one spacing: 200 wide with a spacing of 10 gives 210,
        // and three columns then need 630.
        m_grid.cellX = bounds.Width() + m_gridSpacingX;
        m_grid.cellY = bounds.Height() + m_gridSpacingY;
        m_gridNeededX = m_gridColumns * m_grid.cellX;
        m_gridNeededY = m_gridRows * m_grid.cellY;
    } else {
        // From here on the box covers both faces. Taking the larger value each time means side 1
        // can widen what side 0 set but not shrink it.
        const CRect2D U = Grown(m_grid.united, bounds);
        m_grid.united = U;
        m_grid.shiftX = std::max(m_grid.shiftX, -U.left);
        m_grid.shiftY = std::max(m_grid.shiftY, -U.bottom);
        m_grid.shiftedUnited = U;
        m_grid.shiftedUnited.Offset(m_grid.shiftX, m_grid.shiftY);
        m_grid.cellX = std::max(m_grid.cellX, U.Width() + m_gridSpacingX);
        m_grid.cellY = std::max(m_grid.cellY, U.Height() + m_gridSpacingY);
        m_gridNeededX = std::max(m_gridNeededX, m_gridColumns * m_grid.cellX);
        m_gridNeededY = std::max(m_gridNeededY, m_gridRows * m_grid.cellY);
    }
    if (m_gridNeededX - kLimitTolerance > m_gridBlockX || m_gridNeededY - kLimitTolerance > m_gridBlockY) {
        ReportParts3D(IDS_GRID_BLOCK_TOO_SMALL, MessageType::Information);
        // Growing to 1.0 more than needed also keeps the message from coming twice: after a growth
        // for side 0, side 1 reports only if it needs more than that extra.
        m_gridBlockX = std::max(m_gridBlockX, m_gridNeededX + 1.0);
        m_gridBlockY = std::max(m_gridBlockY, m_gridNeededY + 1.0);
    }
    // The connection is judged once, on side 1, when the test curves of both faces exist. Per-part
    // cells have no test curves.
    if (s != 1 || perPart)
        return;
    // Can the home point reach the top cell's entry without crossing a part?
    const CRect2D& U = m_grid.united;
    const CRect2D outer = Inflated(U, m_gridSpacingX / 2.0 + m_safeDistance, m_gridSpacingY / 2.0 + m_safeDistance);
    const CPoint2D p0 = *copy.GetAt(0);
    // Three probes leave the first point of the cell, straight up, left and right to the edge of
    // the outer rectangle. A hit on the curve of either face closes that way.
    const bool vertical = SegmentMeets(p0.x, p0.y, p0.x, outer.top, m_gridTestCurves);
    const bool left = SegmentMeets(p0.x, p0.y, outer.left, p0.y, m_gridTestCurves);
    const bool right = SegmentMeets(p0.x, p0.y, outer.right, p0.y, m_gridTestCurves);
    m_grid.freeVertical = !vertical;
    const double cx = U.Center().x;
    // 1 means the right side, 0 the left. A home point in the left half goes left unless that way
    // is closed, and one in the right half goes right unless that is closed.
    m_grid.connectionSide = (p0.x < cx && left) || (p0.x >= cx && !right) ? 1 : 0;
    if (vertical && left && right) {
        ReportParts3D(IDS_GRID_HOME_NOT_CONNECTED, MessageType::Error);
        m_grid.connectionSide = -1;
    }
}

bool CParts3D::ReplicateGrid(int s)
{
    const CPointList& finalList = m_final[s];
    if (finalList.GetSize() < 2)
        return false;
    const bool perPart = m_pathType == static_cast<int32_t>(PartsPathType::PerPart);
    const bool rows = m_placementType <= static_cast<int32_t>(PartsPlacement::RowCentre);
    const double sd = m_safeDistance;
    // 1. The source cell.
    CPointList source = finalList;
    // Works on a copy, moved so that the box around both faces starts at 0, 0. Using the common
    // box keeps the two faces in step.
    source.Offset(m_grid.shiftX, m_grid.shiftY);
    CRect2D shifted = m_grid.united;
    shifted.Offset(m_grid.shiftX, m_grid.shiftY);
    const CRect2D outer = Inflated(shifted, m_gridSpacingX / 2.0 + sd, m_gridSpacingY / 2.0 + sd);
    const double rightSide = shifted.right + m_gridSpacingX / 2.0;
    const CPoint2D p0 = *source.GetAt(0);
    if (perPart) {
        for (const auto& p : source)
            if (KeepsX(*p))
                p->x = 0.0;
        if (rows) {
            // The last point of the last part already stands at the lead height of the row, so the
            // closing travel point is not needed between cells.
            source.RemoveLast();
        } else {
            source.InsertCopy(0, Marked(p0.x, outer.top, 1, true, true));
            source.AddCopy(Marked(p0.x, outer.top, 1, true, true));
        }
    } else if (m_grid.freeVertical) {
        // Only y is pinned. The lead point keeps the x of the first point within the cell, so the
        // wire comes straight down to it and goes straight up again.
        source.InsertCopy(0, Marked(p0.x, outer.top, 1, true, false));
        source.AddCopy(Marked(p0.x, outer.top, 1, true, false));
    } else {
        // The way down is closed, so the cell is entered from the side. These points keep the
        // height of the first point, and their pinned x becomes the leadX of the cell.
        const double x = m_grid.connectionSide == 1 ? rightSide : 0.0;
        source.InsertCopy(0, Marked(x, p0.y, 1, false, true));
        source.AddCopy(Marked(x, p0.y, 1, false, true));
        // Inserted after the side points so that the corners end up outermost: the wire comes to
        // the lane at lead height, goes down it, then across into the cell, and leaves the same
        // way back.
        source.InsertCopy(0, Marked(p0.x, outer.top, 1, true, true));
        source.AddCopy(Marked(p0.x, outer.top, 1, true, true));
    }
    // 2.-5. The cells, rows from the top, serpentine.
    CPointList out;
    CPointList& markers = m_machineMarkers[s];
    markers.RemoveAll();
    const int columns = std::max(m_gridColumns, 1);
    const int rowCount = std::max(m_gridRows, 1);
    for (int r = 0; r < rowCount; ++r) {
        // u counts the rows from the bottom while r counts from the top: with three rows, r = 0
        // gives u = 3 and a shift of two cells.
        const int u = rowCount - r;
        const double rowShiftY = (u - 1) * m_grid.cellY + m_gridSpacingY / 2.0;
        // The lead height is the top edge of the row's cells. The top row goes up by the safe
        // distance as well, to clear the block.
        const double rowLeadY = u * m_grid.cellY + (r == 0 ? sd : 0.0);
        int c = 0;
        for (int n = 0; n < columns; ++n) {
            // Odd rows run from right to left: with four columns, row 1 visits 3, 2, 1, 0 and so
            // begins right below the cell where row 0 ended.
            c = r % 2 == 0 ? n : columns - 1 - n;
            const double cellShiftX = c * m_grid.cellX + m_gridSpacingX / 2.0;
            // The lane follows the left edge of the cell, or its right edge when the connection is
            // on the right. A left lane in column 0 moves out of the block by the safe distance.
            double leadX = c * m_grid.cellX;
            if (m_grid.connectionSide == 1)
                leadX = (c + 1) * m_grid.cellX;
            else if (c == 0)
                leadX = -sd;
            if (out.IsEmpty())
                out.AddCopy(Unmarked(CPoint2D(-sd, rowLeadY), 1));
            for (const auto& p : source) {
                const double x = KeepsX(*p) ? leadX : cellShiftX + p->x;
                const double y = KeepsY(*p) ? rowLeadY : rowShiftY + p->y;
                out.AddCopy(Unmarked(CPoint2D(x, y), p->flag));
            }
            // Markers take the same two shifts as the source points, so each copy stays on its
            // path point.
            for (const auto& m : m_snappedMarkers[s])
                markers.AddPoint(m->x + m_grid.shiftX + cellShiftX, m->y + m_grid.shiftY + rowShiftY);
        }
        const double lastY = out.GetLast()->y;
        // After the last row, or a row that ended in column 0, the wire leaves the block on the
        // left at its current height.
        if (r == rowCount - 1 || c == 0) {
            out.AddCopy(Unmarked(CPoint2D(-sd, lastY), 1));
        } else {
            const double leadX = m_grid.connectionSide == 1 ? (c + 1) * m_grid.cellX : c * m_grid.cellX;
            out.AddCopy(Unmarked(CPoint2D(leadX, lastY), 1));
            // Goes down the lane to the lead height of the next row. With cells 100 high, three
            // rows and a safe distance of 20, row 0 leads at 320 and row 1 at 200, so the first
            // drop is 120 and later ones are 100.
            out.AddCopy(Unmarked(CPoint2D(leadX, lastY - m_grid.cellY - (r == 0 ? sd : 0.0)), 1));
        }
    }
    // 6. The grid on the machine.
    m_grid.margin = m_gridBlockY - rowCount * m_grid.cellY;
    out.Offset(m_blockOffsetX, m_grid.margin + m_blockOffsetY);
    markers.Offset(m_blockOffsetX, m_grid.margin + m_blockOffsetY);
    // Added after the offset, so it brings the block offset itself. It needs no margin, as
    // m_gridBlockY is already the full height.
    if (m_gridBackToHome)
        out.AddCopy(Unmarked(CPoint2D(-sd + m_blockOffsetX, sd + m_gridBlockY + m_blockOffsetY), 1));
    // 7. Moves that stay clear of the block are rapid.
    CRect2D block(0.0, m_gridBlockY, m_gridBlockX, 0.0);
    block.Offset(m_blockOffsetX, m_grid.margin + m_blockOffsetY);
    // Sets the flags anew for all points but the first; those copied from the source cell do not
    // survive.
    MarkRapidMoves(out, Inflated(block, kRapidMargin, kRapidMargin));
    // finalList refers to this same list, so nothing may read it after the move.
    m_final[s] = std::move(out);
    return true;
}

// --- carriages ---------------------------------------------------------------------------------------

bool CParts3D::ProjectToCarriages()
{
    const CPointList& left = m_final[0];
    const CPointList& right = m_final[1];
    m_carriage[0].RemoveAll();
    m_carriage[1].RemoveAll();
    // A block depth above zero is required because ExtendWireLine divides by it.
    if (left.GetSize() != right.GetSize() || left.IsEmpty() || m_blockZ <= 0.0)
        return false;
    const double a = m_leftGap;
    const double b = m_leftGap + m_blockZ;
    for (int k = 0; k < left.GetSize(); ++k) {
        const std::array<CPoint2D, 2> ends = ExtendWireLine(*left.GetAt(k), *right.GetAt(k), a, b, m_carriageDistance);
        m_carriage[0].AddCopy(ends[0]);
        m_carriage[1].AddCopy(ends[1]);
    }
    const int n = left.GetSize();
    int from = 0, to = n - 1;
    if (m_pathType == static_cast<int32_t>(PartsPathType::PerPart) &&
        m_placementType <= static_cast<int32_t>(PartsPlacement::RowCentre) && n > 2) {
        // The lead points above the block are no part of the cut.
        from = 1;
        to = n - 2;
    }
    // The carriage lists keep every point; only the range from..to counts for the extents that
    // TestPathLimits checks. The n > 2 above keeps at least one point in that range, which Bounds
    // needs.
    for (int c = 0; c < 2; ++c) {
        CPointList covered;
        for (int k = from; k <= to; ++k)
            covered.AddCopy(*m_carriage[c].GetAt(k));
        m_carriageExtents[c] = Bounds(covered);
    }
    return true;
}

bool CParts3D::PrepareOutputs()
{
    m_output[0].RemoveAll();
    m_output[1].RemoveAll();
    if (m_carriage[0].GetSize() != m_carriage[1].GetSize() || m_carriage[0].IsEmpty())
        return false;
    for (int c = 0; c < 2; ++c) {
        CPointList& out = m_output[c];
        const auto add = [&](double x, double y, uint8_t flag) {
            // Home points and path points go through the same mapping, so the output lists stay in
            // one coordinate system.
            out.AddPoint(m_advanced.MapXMM(x, c), m_advanced.MapYMM(y, c), flag);
        };
        // This extra entry moves the path points up by one index, which BuildGCode takes into
        // account with homeShift when it looks up the face points.
        if (m_advanced.m_applyHomeIn)
            add(m_advanced.m_xHomeIn[c], m_advanced.m_yHomeIn[c], 1);
        for (const auto& p : m_carriage[c])
            add(p->x, p->y, p->flag);
        if (m_advanced.m_applyHomeOut)
            add(m_advanced.m_xHomeOut[c], m_advanced.m_yHomeOut[c], 1);
    }
    return true;
}

bool CParts3D::TestPathLimits(std::vector<std::string>& problems) const
{
    problems.clear();
    const int labels[2] = {IDS_LEFT_CARRIAGE, IDS_RIGHT_CARRIAGE};
    for (int c = 0; c < 2; ++c) {
        const CRect2D& e = m_carriageExtents[c];
        const std::string label = Parts3DText(labels[c]) + ": ";
        const auto test = [&](const char* axis, double low, double high, double run) {
            // A path longer than the run fits nowhere, so its position is not tested as well. On a
            // run of 600, -10 to 595 is reported only as too long, while -10 to 500 is reported as
            // negative.
            if (high - low > run + kLimitTolerance) {
                problems.push_back(label + FormatText(Parts3DText(IDS_PATH_TOO_LONG), {std::string(axis)}));
                return;
            }
            if (low < -kLimitTolerance)
                problems.push_back(label + FormatText(Parts3DText(IDS_PATH_NEGATIVE), {std::string(axis)}));
            if (high > run + kLimitTolerance)
                problems.push_back(label + FormatText(Parts3DText(IDS_PATH_OUT_OF_RANGE), {std::string(axis)}));
        };
        test("X", e.left, e.right, m_carriageRunX);
        test("Y", e.bottom, e.top, m_carriageRunY);
    }
    return problems.empty();
}

std::string CParts3D::GetTestMessage(const std::vector<std::string>& problems)
{
    if (problems.empty())
        return Parts3DText(IDS_TEST_OK);
    std::string text = Parts3DText(IDS_TEST_NOT_OK);
    for (const std::string& p : problems)
        text += "- " + p + "\n";
    return text;
}

// --- the block between the towers --------------------------------------------------------------------

void CParts3D::FitBlockBetweenTowers()
{
    // A block that leaves no room pushes the carriages apart: 500 wide at a distance of 500 makes
    // the distance 520 and each gap 10.
    if (m_blockZ > m_carriageDistance - kSameDistance)
        m_carriageDistance = m_blockZ + kTowerRoom;
    m_leftGap = m_rightGap = (m_carriageDistance - m_blockZ) / 2.0;
}

void CParts3D::SetLeftGap(double gap)
{
    // Both gaps and the block add up to the carriage distance. A gap too large for that is cut
    // back to the largest that fits: with a distance of 1000 and a block of 600, asking for 450
    // gives 400 on the left and 0 on the right.
    m_leftGap = gap;
    m_rightGap = m_carriageDistance - m_blockZ - gap;
    if (m_rightGap < -kSameDistance) {
        m_leftGap = m_carriageDistance - m_blockZ;
        m_rightGap = 0.0;
    }
}

void CParts3D::SetRightGap(double gap)
{
    // Mirror of SetLeftGap: the right gap is the one asked for and the left one gives way.
    m_rightGap = gap;
    m_leftGap = m_carriageDistance - m_blockZ - gap;
    if (m_leftGap < -kSameDistance) {
        m_rightGap = m_carriageDistance - m_blockZ;
        m_leftGap = 0.0;
    }
}

bool CParts3D::OptimizePlacement()
{
    // The offsets are cleared first so that the extents measured below do not contain the old
    // placement.
    m_blockOffsetX = 0.0;
    m_blockOffsetY = 0.0;
    if (!BuildMachinePaths() || !ProjectToCarriages())
        return false;
    const CRect2D r = Grown(m_carriageExtents[0], m_carriageExtents[1]);
    // Moving both faces by an offset moves both carriage paths by the same amount, so one
    // measurement is enough. A left extent of -12.3 gives 17.3, cut to 17; a path already beyond
    // the margin gets 0 and is not pulled back. The lists still hold the layout without offset, so
    // the new one takes effect at the next BuildMachinePaths.
    m_blockOffsetX = std::max(0.0, std::trunc(kOptimizeMargin - r.left));
    m_blockOffsetY = std::max(0.0, std::trunc(kOptimizeMargin - r.bottom));
    return true;
}
