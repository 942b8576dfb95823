/*
 * Moves, transforms and grips a placed block through its insert record, from which the drawn
 * expansion is rebuilt. A transform changes the record first and then expands it again, while a
 * plain move changes the record alone. Grips depend on the insertion point, which is there only as
 * long as the curve has a record. Block name, block lookup and table binding pass straight to the
 * functions that know the record.
 */
#include "core/model/kinds/insert/InsertKind.h"

#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/SortedStringArrays.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/collection/KindTransformChain.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurveBoxes.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/EntitySnap.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/KindOpsSnap.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/entities/VertexEdit.h"
#include "core/model/styles/CLayerTable.h"
#include "platform/base/Encoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// Tests for the record first, so that the grip calls get an empty optional for a curve without one
// and not a made-up point.
std::optional<CPoint2D> InsertionPointOf(const CCurve& c)
{
    if (!GetInsertData(c))
        return std::nullopt;
    return GetInsertPoint(c);
}

}  // namespace

// The record must take the transform before ExpandInsert runs, because the expansion is built from
// the record; the other way round the drawing would lag one transform behind. A curve without a
// record is left alone.
void TransformInsert(CCurve& c, const CTransform2D& t)
{
    if (CInsertData* d = GetInsertData(c)) {
        d->ApplyTransform(t);
        ExpandInsert(c);
    }
}

// The shape transform is turned into one affine matrix, so moves, turns and scalings all take the
// same path.
void CInsertKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    TransformInsert(c, AffineOf(t));
}

void CInsertKindOps::MoveRecord(CCurve& c, double dx, double dy) const
{
    // The outline has moved with the paths; the expansion follows on demand.
    if (CInsertData* d = GetInsertData(c)) {
        // A translation goes through the same ApplyTransform as any other change. Calling
        // TransformInsert here instead would rebuild the expansion on every move.
        CTransform2D t;
        t.Translate(dx, dy);
        d->ApplyTransform(t);
    }
}

// The insertion point is the insert's one grip.
void CInsertKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    AppendInsertionGrip(family, InsertionPointOf(c), list);
}

// The insertion point is read from the curve as it stands now; the copy is not used.
void CInsertKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    MoveInsertionGrip(c, InsertionPointOf(c), m);
}

std::string CInsertKindOps::InsertBlockName(const CCurve& c) const
{
    return GetInsertBlockName(c);
}

CBlockDef* CInsertKindOps::InsertBlock(const CCurve& c) const
{
    return GetInsertBlock(c);
}

void CInsertKindOps::RebindInsertTables(CCurve& c, CQVKCurves& collection) const
{
    ResetInsertCurves(c, &collection);
}

// The leading :: is needed: without it the name would find this member first, and the call would
// recurse without end.
void CInsertKindOps::ExpandInsert(CCurve& c) const
{
    ::ExpandInsert(c);
}

// An insert counts as open whatever its block contains, even a closed outline.
bool CInsertKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}

// Block inserts and references offer no snap points; they will offer their
// insertion point once their records can say where they sit.
std::optional<std::vector<CPoint2D>> CInsertKindOps::SnapPoints(CCurve&, SnapKind, const SnapQuery&) const
{
    return std::nullopt;
}

// Blocks move whole.
void CInsertKindOps::MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>&) const
{
    // The picked list is not looked at, so an empty one moves the insert just the same.
    c.MoveCurve(dx, dy);
}
