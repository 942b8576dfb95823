// The section contours an entry hands the lathe and rotating-table writers:
// the contour placed in the stack, the same with the part's safe leads, and the
// kerf offset of it with the leads. The offset is the path library's (the one
// the drawing's Offset command uses), so corners are joined and loops cut off
// as everywhere else; a contour the library cannot offset into one piece is cut
// without kerf (its lead contour) rather than not at all.

#include "cam/hotwire/CheckedSettings.h"
#include "cam/parts3d/CStackedPartEntry.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityProjection.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The snap radius of SnapToContour: this many kerfs plus kSnapSlack.
constexpr double kSnapKerfs = 1.2;
constexpr double kSnapSlack = 0.1;
// Per-mille heights and angles x 100 of the twist graph.
constexpr double kPerMille = 0.001;
constexpr double kGraphAngle = 0.01;

// Reads the first point straight away, so the list must not be empty; OffsetSectionContour guards
// this by refusing contours of fewer than two points.
std::unique_ptr<CCurve> PolylineCurve(const CPointList& points)
{
    auto curve = std::make_unique<CCurve>(-1);
    curve->BeginPolyline(points.GetAt(0)->x, points.GetAt(0)->y);
    for (int i = 1; i < points.GetSize(); ++i)
        curve->AddPoint(points.GetAt(i)->x, points.GetAt(i)->y);
    return curve;
}

// Clears the target before reading the source, so the two must be different polylines. The cache
// is invalidated because the points changed underneath it.
void CopyPoints(const C3DPointArray& from, C3DPolyline& to)
{
    to.RemoveAllPoints();
    for (const auto& p : from)
        to.AddPoint(p->x, p->y, p->z);
    to.InvalidateCache();
}

// In these contours z carries the rotation angle, so this spread tells BuildTwistRotSection
// whether the part turns during the cut. An empty list gives 0.
double SizeZ(const C3DPointArray& points)
{
    if (points.empty())
        return 0.0;
    double lo = points.front()->z, hi = lo;
    for (const auto& p : points) {
        lo = std::min(lo, p->z);
        hi = std::max(hi, p->z);
    }
    return hi - lo;
}

// The smallest x where the horizontal line at y, from x0 to x1, meets the polyline.
std::optional<double> LeftmostCrossing(const CPointList& polyline, double y, double x0, double x1)
{
    std::optional<double> best;
    for (int i = 0; i + 1 < polyline.GetSize(); ++i) {
        const CPoint2D& a = *polyline.GetAt(i);
        const CPoint2D& b = *polyline.GetAt(i + 1);
        // Both ends count as inside, so a line through a shared vertex hits both neighbouring
        // edges; that is harmless because both give the same x.
        if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y))
            continue;
        // A horizontal edge would divide by zero in the interpolation, so its left end is taken
        // instead. Otherwise, for an edge from (0, 0) to (10, 20) and y = 5, x is 0 + 10 * 5 / 20
        // = 2.5.
        const double x = a.y == b.y ? std::min(a.x, b.x) : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
        if (x < x0 || x > x1)
            continue;
        if (!best || x < *best)
            best = x;
    }
    return best;
}

}  // namespace

// Returns null unless the offset ends up as exactly one curve; callers treat null as "use the
// contour without kerf". A collinearTol of 0 keeps every vertex, while a positive one thins the
// contour before it is offset.
std::unique_ptr<CCurve> OffsetSectionContour(const CPointList& contour, double distance, double collinearTol)
{
    if (contour.GetSize() < 2)
        return nullptr;
    std::unique_ptr<CCurve> curve = PolylineCurve(contour);
    if (collinearTol > 0.0)
        RemoveCollinearVertices(*curve, collinearTol);
    CQVKCurves pieces;
    curve->OffsetIntoCollection(pieces, distance, curve->GetPath());
    // The offset may come back in several pieces whose ends meet, so joining is tried before the
    // count decides. Pieces still apart after that, or no piece at all, mean failure.
    if (pieces.GetSize() > 1)
        pieces.JoinCurves(kStackedJoinTolerance, false);
    if (pieces.GetSize() != 1)
        return nullptr;
    auto piece = std::make_unique<CCurve>(-1);
    piece->Copy(*pieces.GetAt(0));
    return piece;
}

// Flattens arcs and other curved parts into straight steps within the tolerance. The list is empty
// when no flat path could be made, so callers must check its size.
CPointList WalkCurvePoints(CCurve& curve, double tolerance)
{
    CPointList out;
    PathObjPtr flat(PathToPolylinePath(curve.GetPath(), tolerance));
    if (flat)
        for (const PathVertex& v : PolylineVertexList(flat.get()))
            out.AddPoint(v.x, v.y);
    return out;
}

// Moves each point onto the offset curve in x and y only and leaves z alone, which is how a
// turning contour keeps its angle at each point. A point with nothing in reach stays where it was.
void SnapToContour(C3DPointArray& points, CCurve& piece, double kerf)
{
    // For a kerf of 2 the radius is 1.2 * 2 + 0.1 = 2.5: a point 2 away from the curve snaps, one
    // 3 away does not.
    const double b = kSnapKerfs * kerf + kSnapSlack;
    CPointList vertices;
    piece.GetVertices(vertices);
    for (const auto& p : points) {
        if (const auto foot = NearestPathPoint(piece.GetPath(), p->x, p->y)) {
            const double dx = foot->point.x - p->x, dy = foot->point.y - p->y;
            if (std::fabs(dx) <= b && std::fabs(dy) <= b && std::hypot(dx, dy) <= b) {
                p->x = foot->point.x;
                p->y = foot->point.y;
                continue;
            }
        }
        CPoint2D nearest;
        // Reached when there is no foot point on the path or it lies out of reach; the closest
        // vertex is the second choice, under the same radius.
        if (vertices.FindNearest(CPoint2D(p->x, p->y), nearest) && std::hypot(nearest.x - p->x, nearest.y - p->y) < b) {
            p->x = nearest.x;
            p->y = nearest.y;
        }
    }
}

// --- the entry's sections ------------------------------------------------------------------------------

bool CStackedPartEntry::BuildCutSection(int index, double kerfOffset, C3DPolyline& contour, C3DPolyline& lead,
                                        C3DPolyline& offset, bool noLeadOut) const
{
    // Cleared before any check, and the builders refuse a section before adding points, so a false
    // result leaves all three polylines empty.
    contour.RemoveAllPoints();
    lead.RemoveAllPoints();
    offset.RemoveAllPoints();
    if (index < 0 || index >= GetSectionCount())
        return false;
    const bool built = m_stl ? BuildStlSection(index, kerfOffset, contour, lead, offset, noLeadOut)
                             : BuildTwistRotSection(index, kerfOffset, contour, lead, offset, noLeadOut);
    if (!built)
        return false;
    // Turning over comes last, since the builders add placement and safe leads in the upright
    // position. All three polylines get the same treatment and so stay aligned with each other.
    for (C3DPolyline* p : {&contour, &lead, &offset}) {
        ApplyTurnOver(*p);
        p->InvalidateCache();
    }
    return true;
}

// Turns a flat contour into wire positions: x and y are kept and z becomes the rotation's angle at
// that y.
void CStackedPartEntry::AppendContourPoints(int index, const CPointList& contour, C3DPolyline& out) const
{
    CStlRotation& rotation = m_stl->rotations[index];
    const double length = m_stl->GetHeight();
    for (const auto& p : contour)
        out.AddPoint(p->x, p->y, rotation.GetAngleAt(p->y, length));
    // Without twist there is no law to follow between the contour points, so no extra points are
    // needed.
    if (!rotation.twisted)
        return;
    // The graph is built on first need; a graph of fewer than two points counts as not built yet.
    if (rotation.twistGraph.GetSize() < 2)
        rotation.RebuildTwistGraph();
    // Where the twist law bends, the wire must be at the law's own angle.
    const CRect2D box = contour.GetBounds();
    const double lo = m_stl->cutoutOffset[0] + kStackedProfileEndMargin;
    const double hi = length - m_stl->cutoutOffset[0] - kStackedProfileEndMargin;
    // The first and last graph points are the ends of the law, not bends, so a graph of three
    // points gives one candidate.
    for (int k = 1; k + 1 < rotation.twistGraph.GetSize(); ++k) {
        const CPoint2D& v = *rotation.twistGraph.GetAt(k);
        const double h = length * v.y * kPerMille;
        if (!(h > lo && h < hi))
            continue;
        const auto x =
            LeftmostCrossing(contour, h, box.left - kStackedProfileLineReach, box.right + kStackedProfileLineReach);
        if (x)
            out.AddPoint(*x, h, v.x * kGraphAngle);
    }
}

// Contour, lead and offset each go through AppendContourPoints on their own, so angles are worked
// out from the final points of each path. A missing kerf or a failed offset still succeeds, with
// the lead contour as the offset.
bool CStackedPartEntry::BuildStlSection(int index, double kerfOffset, C3DPolyline& contour, C3DPolyline& lead,
                                        C3DPolyline& offset, bool noLeadOut) const
{
    const CStlRotation& rotation = m_stl->rotations[index];
    if (rotation.cutPath.GetSize() < 2)
        return false;
    // The contour scaled about the origin and moved to the part's start.
    CPointList placed = rotation.cutPath;
    // With kz = 2 and a start of 5, a height of 10 lands at 10 * 2 + 5 = 25. Scaling has to come
    // before the shift, or the start itself would be scaled.
    for (const auto& p : placed) {
        p->x *= kxy;
        p->y = p->y * kz + startPosition;
    }
    AppendContourPoints(index, placed, contour);

    // Shared by the lead and offset paths so both get leads by the same rule; noLeadOut leaves out
    // only the second one.
    const auto withLeads = [&](CPointList& path) {
        m_stl->AddSafePoint(path, 0, kxy, kz);
        if (!noLeadOut)
            m_stl->AddSafePoint(path, 1, kxy, kz);
    };
    CPointList leadPath = placed;
    withLeads(leadPath);
    AppendContourPoints(index, leadPath, lead);

    if (std::fabs(kerfOffset) < kStackedSameScale) {
        CopyPoints(lead, offset);
        return true;
    }
    // The offset is taken from the contour without leads; otherwise the lead moves would be
    // shifted and joined as if they were part of the shape. The result gets its own leads
    // afterwards.
    std::unique_ptr<CCurve> piece = OffsetSectionContour(placed, kerfOffset);
    CPointList offsetPath = piece ? WalkCurvePoints(*piece, CheckedCuttingToleranceMM()) : CPointList();
    if (offsetPath.GetSize() < 2) {
        CopyPoints(lead, offset);
        return true;
    }
    withLeads(offsetPath);
    AppendContourPoints(index, offsetPath, offset);
    return true;
}

// The track already holds an angle in z for each point, so unlike the STL case nothing is looked
// up. The work is in keeping those angles through the offset, which the path library does only in
// the plane.
bool CStackedPartEntry::BuildTwistRotSection(int index, double kerfOffset, C3DPolyline& contour, C3DPolyline& lead,
                                             C3DPolyline& offset, bool noLeadOut) const
{
    const C3DPolyline& track = *m_twistRot->m_cutTracks[index];
    if (track.GetSize() < 2)
        return false;
    const CTransform3D place = GetPlacementTransform();
    for (const auto& p : track) {
        C3DPoint q(p->x, p->y, p->z);
        place.TransformPoint(q);
        contour.AddPoint(q.x, q.y, q.z);
    }
    // At this stage the lead is still the bare contour. Every fallback below copies it in that
    // state, so the offset receives its safe points once, in the final loop.
    CopyPoints(contour, lead);
    if (std::fabs(kerfOffset) < kStackedSameScale) {
        CopyPoints(lead, offset);
    } else {
        const double tolerance = CheckedCuttingToleranceMM();
        // Measured on the track itself, before placement. A spread of practically zero means one
        // angle holds for the whole cut.
        const bool turning = SizeZ(track) > kStackedSameScale;
        CPointList plane;
        for (const auto& p : contour)
            plane.AddPoint(p->x, p->y);
        // When the part does not turn, near-collinear vertices are dropped within half the cutting
        // tolerance before offsetting. A turning part passes 0 and is offset from its full
        // contour.
        std::unique_ptr<CCurve> piece = OffsetSectionContour(plane, kerfOffset, turning ? 0.0 : tolerance / 2.0);
        if (!piece) {
            CopyPoints(lead, offset);
        } else if (turning) {
            // One offset point per contour point, so that each keeps its angle.
            CopyPoints(lead, offset);
            SnapToContour(offset, *piece, kerfOffset);
        } else {
            // With a constant angle the number of points is free to change, so the flattened
            // offset is used as it comes and the first point's z serves for all.
            const double z = lead.front()->z;
            for (const auto& p : WalkCurvePoints(*piece, tolerance))
                offset.AddPoint(p->x, p->y, z);
            if (offset.GetSize() < 2)
                CopyPoints(lead, offset);
        }
    }
    for (C3DPolyline* p : {&lead, &offset}) {
        m_twistRot->AddSafePoint(0, *p, kxy, kz);
        if (!noLeadOut)
            m_twistRot->AddSafePoint(1, *p, kxy, kz);
    }
    return true;
}

// Here y runs along the stack's axis, which is Z in the box. Mirroring reflects y about the middle
// of the box; rotating does the same and also negates the angle.
void CStackedPartEntry::ApplyTurnOver(C3DPolyline& polyline) const
{
    if (!mirrorTopDown && !rotateTopDown)
        return;
    const C3DBox box = GetExtents();
    const double cz = (box.minZ + box.maxZ) / 2.0;
    for (const auto& p : polyline) {
        // For a box from 0 to 40 the middle is 20 and y = 5 becomes 35. With both flags set the
        // two reflections cancel, leaving only the negated angle.
        if (mirrorTopDown)
            p->y = 2.0 * cz - p->y;
        if (rotateTopDown) {
            p->y = 2.0 * cz - p->y;
            p->z = -p->z;
        }
    }
}
