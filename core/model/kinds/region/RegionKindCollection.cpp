/*
 * Applies transforms, scaling, offsets and explosion to a filled outline together with its
 * islands. Transform and ScaleXY change the entity in place, so outline, islands and the record's
 * reference point have to stay in step. The offset and explode operations leave the entity's
 * boundaries alone and add their results to a collection the caller passes. ConvertForParts either
 * hands over a marked copy or explodes a private one.
 */
#include "core/model/kinds/region/RegionKind.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/offset/PathOffset.h"
#include "core/geometry/path/region/PathChaining.h"
#include "core/geometry/path/region/PathRegion.h"
#include "core/geometry/path/region/PathRegionOffset.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/collection/ContourPieces.h"
#include "core/model/collection/EntityOverlap.h"
#include "core/model/collection/GeosConversion.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/parts/ContourAssembly.h"
#include "core/model/parts/PartExtraction.h"
#include "core/model/parts/PartRunState.h"
#include "core/model/styles/StyleFiles.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/parts/PartsKindAnswers.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/FileUtils.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Encoding.h"
#include "platform/base/Folders.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"
#include "platform/gdi/MemoryDevice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <geos_c.h>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// Layer code of a copy placed on the collection's current layer.

int ExplodeRegion(CCurve& c, CQVKCurves* target)
{
    // A null target is accepted: the answer is 1 with nothing built, the same as after a full
    // explode, so it is not a count of pieces.
    if (!target)
        return 1;
    AppendBoundaryPiece(*target, c, c);
    for (int i = 0; i < GetIslandCount(c); ++i)
        if (const CCurve* island = GetIsland(c, i))
            AppendBoundaryPiece(*target, c, *island);
    // The hatch lines come after the boundaries and take the region's own colour, layer and
    // lineweight. A record without hatch primitives adds boundaries only.
    if (const CRegionData* d = GetRegionData(c); d && d->hatchPrimitives)
        d->hatchPrimitives->ToCurves(*target, c.color, c.layer, c.lineweight);
    return 1;
}

void MapRegion(CCurve& c, const CTransform2D& t)
{
    // StraightenPath is given the transform but must run before ApplyToPath, while the path still
    // holds its old coordinates. The box can only be renewed once the new ones are in place.
    StraightenPath(c, c.path, t);
    t.ApplyToPath(c.path.get());
    c.UpdatePathBox();
    CRegionData* d = GetRegionData(c);
    if (!d)
        return;
    for (int i = 0; i < d->GetIslandCount(); ++i)
        if (CCurve* island = d->GetIsland(i)) {
            // An island is an entity of its own, with its own path, box and cache, so mapping the
            // outline does nothing for it and each step is repeated here.
            StraightenPath(*island, island->path, t);
            t.ApplyToPath(island->path.get());
            island->UpdatePathBox();
            island->InvalidateCache();
        }
    // The stored point is not mapped. Marking it as never computed keeps its old coordinates from
    // passing for current ones.
    d->referencePoint.flag = RegionCentroidState::NeverComputed;
}

}  // namespace

bool CRegionCollectionOps::CanExplode(const CCurve&) const
{
    return true;
}

int CRegionCollectionOps::Explode(CCurve& c, CQVKCurves* target, CUndoStep*, int) const
{
    // An entity that carries primitives is exploded into those alone; its boundaries and hatch are
    // used only when it has none.
    if (c.primitives)
        return PrimitivesToCurves(c, target);
    return ExplodeRegion(c, target);
}

bool CRegionCollectionOps::ConvertToPolylines(CCurve& c, CQVKCurves& target) const
{
    // No polyline is made: a copy of the region itself goes into the target, and the answer is
    // still true.
    target.InsertCurveCopy(&c, nullptr, CQVKCurves::kCurrentLayer);
    return true;
}

bool CRegionCollectionOps::OffsetByDistance(CCurve& c, CQVKCurves& result, double distance) const
{
    // OffsetRegion counts the distance with the opposite sign, so a request for 5 is passed on as
    // -5.
    return c.OffsetRegion(result, -distance);
}

bool CRegionCollectionOps::OffsetPiecesByDistance(CCurve& c, CQVKCurves& result, double distance) const
{
    // Pieces already added stay in result when a later boundary fails, so false does not mean that
    // result is unchanged.
    if (!c.OffsetPathPieces(result, distance, c.GetPath(1)))
        return false;
    const bool outlineClockwise = CCurve::IsPathClockwise(c.GetPath(1));
    for (int i = 0; i < GetIslandCount(c); ++i) {
        CCurve* island = GetIsland(c, i);
        if (!island)
            continue;
        // The side of an offset depends on the direction a path runs in. With distance 2 and a
        // clockwise outline, a counterclockwise island gets 2 and a clockwise one -2, which keeps
        // every boundary moving to the same side of the filled area.
        const double d = CCurve::IsPathClockwise(island->GetPath(1)) != outlineClockwise ? distance : -distance;
        if (!c.OffsetPathPieces(result, d, island->GetPath(1)))
            return false;
    }
    return true;
}

bool CRegionCollectionOps::OffsetThroughPoint(CCurve& c, CQVKCurves& result, const CPoint2D& point) const
{
    // Success is read from the growth of the collection, so entities already in result do not
    // count. Only the outline is offset here; the islands take no part.
    const int before = result.GetSize();
    c.OffsetPathThroughPoint(result, point, c.GetPath(1));
    return result.GetSize() > before;
}

void CRegionCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*, CUndoStep*,
                                   int) const
{
    ScaleOutlineXY(c, centre, sx, sy);
    ForEachIsland(c, [&](CCurve& island) { ScaleOutlineXY(island, centre, sx, sy); });
    // The reference point is scaled about the same centre as the boundaries, where MapRegion marks
    // it for recomputing instead.
    if (CRegionData* d = GetRegionData(c))
        CCurve::ScalePointXY(d->referencePoint, centre, sx, sy);
}

void CRegionCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    MapRegion(c, t);
}

// Regions are parts already (or give their pieces); they leave regionsOnly as it is.
bool CRegionPartsOps::ConvertForParts(CCurve& e, CQVKCurves&, CQVKCurves& out, bool forParts) const
{
    // This changes the entity passed in, not a copy, and comes before both branches so that the
    // copy made in either one carries the new hatch style.
    SetHatchStyle(e, -1);
    if (forParts) {
        const int i = out.InsertCurveCopy(&e, nullptr, CQVKCurves::kCurrentLayer);
        // The index returned by the insertion finds the new copy, so the tag lands on it and not
        // on e.
        out.GetAt(i)->CutAttributes().partTag = kPartTakenOver;
    } else {
        // Exploding a temporary copy keeps e itself out of the operation.
        CCurve copy(-1);
        copy.Copy(e);
        Explode(copy, &out, nullptr, 1);
    }
    return false;
}
