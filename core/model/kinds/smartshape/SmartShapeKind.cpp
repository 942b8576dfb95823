/*
 * Answers for a closed outline kept as four corners and a symmetry type, with the drawn path built
 * from that record. Grip moves and scaling edit the record, while mirroring and rotating drop it
 * and carry on with the path as a polyline. Corners are numbered 0 to 3 and side k runs from
 * corner k to the next, wrapping at the end. Drawing, area, centroid and face contours work on the
 * path, but the bounding box comes from the corner curves without it.
 */
#include "core/model/kinds/smartshape/SmartShapeKind.h"

#include "core/geometry/3d/C3DPolylineObject.h"
#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/offset/PathOffset.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/model/base/MirrorTextSetting.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveGripsInternal.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurveBoxes.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityCollector.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityDisplay.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityFaces.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityPlacedSymbol.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/EntitySnap.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/KindOpsSnap.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CLinePattern.h"
#include "core/settings/COpzioni.h"
#include "platform/base/Reporter.h"

#include <GL/glu.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// Which corners of a smart shape offer a grip, by its symmetry type.
bool SmartCornerActive(int type, int corner)
{
    // Type 0 frees all four corners, type 1 corners 0 and 1, type 2 corners 0 and 3, and type 3
    // none. The corners left out follow another one or move only with a side.
    switch (corner) {
    case 0: return type != 3;
    case 1: return type == 0 || type == 1;
    case 2: return type == 0;
    default: return type == 0 || type == 2;
    }
}

// A smart-shape side shorter than this many length tolerances is a smoothing
// piece: the whole outline is the target.
constexpr double kShortSideFactor = 100.0;

// A smart shape turned or mirrored is no longer a rectangle of its kind: it
// keeps its outline as a polyline.
void SmartShapeToPolyline(CCurve& c)
{
    // The path is built from the record, so this has to come before the reset. A path that already
    // exists is kept as it is.
    if (!c.path)
        c.path.reset(c.BuildSmartShapePath());
    c.record.reset();
    c.kind = CurveKind::Polyline;
}

// The symmetry type of a smart shape, its corners and its centre.
void MoveSmartShapeGrip(CCurve& c, const CPoint2D& p, int index)
{
    CSmartShapeData* d = c.GetSmartShapeData();
    // The pointers below index four corners, so a record with any other number is left untouched.
    if (!d || d->corners.GetSize() != 4)
        return;
    // Read before any corner moves: the mirrored positions below are measured from the centre as
    // it was.
    const CPoint2D centre = c.GetSmartShapeCenter();
    const int type = d->shapeWord;
    CPoint2D* k[4] = {d->corners.GetAt(0), d->corners.GetAt(1), d->corners.GetAt(2), d->corners.GetAt(3)};
    if (index >= 0 && index <= 3) {
        const double dx = p.x - centre.x;
        const double dy = p.y - centre.y;
        CPoint2D* corner = k[index];
        // Type 0 moves the corner freely, type 2 only in x and type 1 only in y. Type 3 matches
        // none of these tests, so a corner index changes nothing.
        if (type == 0 || type == 2)
            corner->x = p.x;
        if (type == 0 || type == 1)
            corner->y = p.y;
        // The partner across the centre gets the mirrored height: corner 0 pairs with 3, and
        // corner 1 with 2. With the centre at y 10, dragging corner 0 to y 14 puts corner 3 at y
        // 6.
        if (type == 1)
            k[index == 0 ? 3 : 2]->y = centre.y - dy;
        // The same in x, with corner 0 paired with 1 and corner 3 with 2. With the centre at x 10,
        // a drag to x 13 puts the partner at x 7.
        if (type == 2)
            k[index == 0 ? 1 : 2]->x = centre.x - dx;
    } else if (index >= 4 && index <= 7) {
        // Indices 4 to 7 are the side middles, listed after the four corners. The old grip
        // position is worked out from the corners, so it must be fetched before they change; the
        // move is the difference from it.
        CPointList grips;
        c.GetGripPoints(grips, true);
        if (grips.GetSize() <= index)
            return;
        const CPoint2D g = *grips.GetAt(index);
        const bool vertical = type == 1 || type == 3;
        const bool horizontal = type == 2 || type == 3;
        switch (index) {
        // Grips 4 and 6 belong to sides 0-1 and 2-3 and move them in y only. In types 1 and 3 the
        // opposite side moves the other way by the same amount, which keeps the centre in place:
        // dragging grip 4 by 2 adds 2 to the y of corners 0 and 1 and takes 2 from corners 2 and
        // 3.
        case 4:
        case 6: {
            const double dy = p.y - g.y;
            const int a0 = index == 4 ? 0 : 2, a1 = index == 4 ? 1 : 3;
            const int b0 = index == 4 ? 2 : 0, b1 = index == 4 ? 3 : 1;
            k[a0]->y += dy;
            k[a1]->y += dy;
            if (vertical) {
                k[b0]->y -= dy;
                k[b1]->y -= dy;
            }
            break;
        }
        // Grips 5 and 7 belong to sides 1-2 and 3-0 and move them in x only. Types 2 and 3 move
        // the opposite side by the same amount the other way.
        default: {
            const double dx = p.x - g.x;
            const int a0 = index == 5 ? 1 : 3, a1 = index == 5 ? 2 : 0;
            const int b0 = index == 5 ? 3 : 1, b1 = index == 5 ? 0 : 2;
            k[a0]->x += dx;
            k[a1]->x += dx;
            if (horizontal) {
                k[b0]->x -= dx;
                k[b1]->x -= dx;
            }
            break;
        }
        }
    }
    // The built path still follows the old corners and has to go, or drawing and queries would
    // keep using the former outline.
    c.FreePaths();
    c.InvalidateCache();
}

void AppendSmartShapeGrips(CCurve& c, CPointList& list)
{
    const CSmartShapeData* d = c.GetSmartShapeData();
    if (!d || d->corners.GetSize() != 4)
        return;
    const int type = d->shapeWord;
    for (int k = 0; k < 4; ++k) {
        const CPoint2D* p = d->corners.GetAt(k);
        // A corner without a grip is still listed, flagged 0, so that the indices of the later
        // grips do not shift. MoveSmartShapeGrip relies on corners at 0 to 3 and side middles at 4
        // to 7.
        list.AddPoint(p->x, p->y, SmartCornerActive(type, k) ? 1 : 0);
    }
    for (int k = 0; k < 4; ++k) {
        const CPoint2D* a = d->corners.GetAt(k);
        // The remainder closes the outline: side 3 runs from corner 3 back to corner 0, and its
        // middle becomes grip 7.
        const CPoint2D* b = d->corners.GetAt((k + 1) % 4);
        list.AddPoint((a->x + b->x) / 2.0, (a->y + b->y) / 2.0);
    }
}

}  // namespace

// A smart shape's short sides are too short to extend: the whole shape is touched.
PathObjPtr CSmartShapeKindOps::TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const
{
    PathObjPtr piece = PickedPiece(c, segment);
    // With a length tolerance of 0.001 the limit is 0.1. The whole path is returned as a clone,
    // because the result is owned by the caller while p is only borrowed.
    if (piece && path_length(piece.get()) < kShortSideFactor * ModelLengthTolerance())
        return PathObjPtr(path_clone(p));
    return ExtendPiece(piece.get(), reach);
}

void CSmartShapeKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    // The split by family must match the one in AppendGrips, since the index counts within the
    // list that family filled. Grips take the new position alone; handles take the offset as well.
    if (m.family == GripFamily::First)
        MoveSmartShapeGrip(c, m.to, m.index);
    else
        MoveSmartShapeHandle(c, m.to, m.index, m.dx, m.dy);
}

void CSmartShapeKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    if (family == GripFamily::First)
        AppendSmartShapeGrips(c, list);
    else
        AppendSmartShapeHandles(c, list);
}

double CSmartShapeKindOps::Area(CCurve& c) const
{
    return CCurve::GetPathArea(c.GetPath(), true);
}

std::optional<CPoint2D> CSmartShapeKindOps::Centroid(CCurve& c) const
{
    CPoint2D out;
    if (!CCurve::GetPathCentroid(c.GetPath(), out, nullptr))
        return std::nullopt;
    return out;
}

void CSmartShapeKindOps::MoveRecord(CCurve& c, double dx, double dy) const
{
    // Only the corners hold positions. The cornerDx and cornerDy values are lengths, as the
    // scaling below shows, and a shift leaves them unchanged.
    if (CSmartShapeData* d = c.GetSmartShapeData())
        for (auto& p : d->corners)
            TranslatePoint(*p, dx, dy);
}

std::optional<PathBox> CSmartShapeKindOps::GeometryBox(CCurve& c) const
{
    // The box of the corner curves themselves: the outline, a polyline of
    // thousands of points a shape, is built when something draws or works
    // on it, never for the box alone.
    PathBox box{};
    if (SmartShapeTightBox(c, &box))
        return box;
    return std::nullopt;
}

bool CSmartShapeKindOps::IsClosed(CCurve&, PathObj*) const
{
    return true;
}

std::optional<std::vector<CPoint2D>> CSmartShapeKindOps::SnapPoints(CCurve& c, SnapKind snap,
                                                                    const SnapQuery& query) const
{
    switch (snap) {
    // The centre comes straight from the record, without the path. Tangent points depend on the
    // query's base point.
    case SnapKind::Centre: return std::vector<CPoint2D>{c.GetSmartShapeCenter()};
    case SnapKind::Tangent: return VertexCircleTangents(c, query.base);
    // Own-point snaps other than the two above get no answer here; the remaining kinds go to the
    // base class.
    default: return IsOwnPointSnap(snap) ? std::nullopt : CKindOps::SnapPoints(c, snap, query);
    }
}

void CSmartShapeKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    switch (t.kind) {
    case ShapeTransformKind::Mirror: {
        // Converting first makes sure there is a path to mirror and drops the record, which
        // describes the shape as it was before.
        SmartShapeToPolyline(c);
        c.MirrorPath(t.a, t.b);
        break;
    }
    case ShapeTransformKind::Rotate: {
        SmartShapeToPolyline(c);
        c.RotatePath(t.centre, t.angle);
        break;
    }
    case ShapeTransformKind::Scale: {
        if (const CSmartShapeData* d = c.GetSmartShapeData()) {
            // Scaling keeps the shape in its own kind, so the record is changed in a copy and
            // handed back through SetSmartShape.
            CSmartShapeData copy = *d;
            for (auto& p : copy.corners)
                c.ScalePoint(*p, t.centre, t.factor);
            // Corner positions scale about the centre, but these lengths take the factor alone.
            // With centre x 10 and factor 2, a corner at x 15 goes to 20, while a cornerDx of 3
            // becomes 6 wherever the centre lies.
            for (double& v : copy.cornerDx)
                v *= t.factor;
            for (double& v : copy.cornerDy)
                v *= t.factor;
            c.SetSmartShape(copy);
        }
        break;
    }
    }
}

PathObjPtr CSmartShapeKindOps::RegionOutline(CCurve& c) const
{
    // The caller gets a path of its own, so changing the region's outline does not alter this
    // shape.
    return PathCopy(c, 0);
}

int CSmartShapeKindOps::BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const
{
    return c.AddPatternedPath(c.GetPath(0), dc, pattern, scale);
}

void CSmartShapeKindOps::DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern*, CPointList&) const
{
    c.DrawPathCached(dc, c.GetPath(0));
}

std::vector<CFaceContour> CSmartShapeKindOps::FaceContours(CCurve& c) const
{
    return {CFaceContour{&c, c.GetPath(0), true, false}};
}

bool CSmartShapeKindOps::CanTessellate(CCurve&) const
{
    return true;
}

void CSmartShapeKindOps::AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale,
                                            double c, double s, const CPoint2D& rotationCentre) const
{
    CCurve::AddPathToPrimitiveList(list, curve.GetPath(0), dx, dy, scale, c, s, rotationCentre, curve.color, false);
}

void CSmartShapeKindOps::DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale,
                                         double c, double s) const
{
    DrawPlacedPath(dc, curve.GetPath(0), position, scale, c, s);
}

std::optional<CPoint2D> CSmartShapeKindOps::PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                                              double fy) const
{
    return FootOnVertexArcs(c, p, qx, qy, fx, fy);
}

ProfileTake CSmartShapeKindOps::ClosedOutlineTake(CCurve&) const
{
    return ProfileTake::CopyExploded;
}
