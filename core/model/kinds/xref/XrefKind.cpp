/*
 * Answers the entity questions for a drawing placed by reference. The placement lives in the
 * entity's reference record, and the loaded entities are a product of that placement and the file.
 * A general transform therefore changes the record and then loads the entities again, while a
 * plain move shifts record and loaded entities together and skips the loading. The grips work
 * through the insertion point alone.
 */
#include "core/model/kinds/xref/XrefKind.h"

#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/collection/KindTransformChain.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/ExternalReference.h"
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
#include "core/settings/FileUtils.h"
#include "platform/base/Encoding.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// Empty when the entity carries no reference record, so that the grip helpers get "no point"
// instead of a made-up position.
std::optional<CPoint2D> InsertionPointOf(const CCurve& c)
{
    if (!GetXrefData(c))
        return std::nullopt;
    return GetXrefInsertPoint(c);
}

}  // namespace

// Does nothing for an entity without a reference record. The order matters: the record must hold
// the new placement before the reload, because the entities are loaded again from it. Each call
// costs a reload, so several transforms are cheaper combined into one.
void TransformReference(CCurve& c, const CTransform2D& t)
{
    if (CXrefData* d = GetXrefData(c)) {
        d->ApplyTransform(t);
        ReloadXref(c, std::string());
    }
}

void CXrefKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    // The shape transform is first turned into a matrix, so entity and collection transforms end
    // in the same routine.
    TransformReference(c, AffineOf(t));
}

void CXrefKindOps::MoveRecord(CCurve& c, double dx, double dy) const
{
    // The outline has moved with the paths already; the loaded entities
    // move with the placement without reading the file again.
    if (CXrefData* d = GetXrefData(c)) {
        // The same translation goes to the placement and to the loaded entities. Moving only one
        // of them would leave the entities shown away from where the next reload puts them.
        CTransform2D t;
        t.Translate(dx, dy);
        d->placement.Multiply(t);
        d->Curves().TransformAll(t);
    }
}

// The insertion point is the reference's one grip.
void CXrefKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    AppendInsertionGrip(family, InsertionPointOf(c), list);
}

void CXrefKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    // The insertion point is read afresh from the record at each move, and the copy of the entity
    // handed in is not needed.
    MoveInsertionGrip(c, InsertionPointOf(c), m);
}

void CXrefKindOps::RefreshReferenceLayers(CCurve& c) const
{
    SaveXrefLayerStates(c);
}

void CXrefKindOps::ReloadReference(CCurve& c, const std::string& base) const
{
    ReloadXref(c, base);
}

CQVKCurves* CXrefKindOps::ReferenceCurves(const CCurve& c) const
{
    // The caller gets a pointer to the loaded collection, not a copy, and has to allow for null.
    return GetXrefCurves(c);
}

bool CXrefKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}

// References offer no snap points, as block inserts do not.
std::optional<std::vector<CPoint2D>> CXrefKindOps::SnapPoints(CCurve&, SnapKind, const SnapQuery&) const
{
    return std::nullopt;
}

// References move whole, as blocks do.
void CXrefKindOps::MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>&) const
{
    // The list of picked vertices is ignored: picking a single vertex shifts the whole reference
    // by dx, dy.
    c.MoveCurve(dx, dy);
}
