/*
 * Carries out the collection's operations on a reference. Transforming and scaling both end in the
 * routine that updates the placement and reloads the entities, so neither needs the target
 * collection. Exploding hands the loaded entities to the target, loading them first if there are
 * none.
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

// Reaches the loaded entities through the kind's own answers. The reference itself is not removed
// here; that is left to the caller.
int ExplodeXref(CCurve& c, CQVKCurves* target)
{
    const CKindOps& ops = GetKindOps(c.kind);
    CQVKCurves* shown = ops.ReferenceCurves(c);
    // No collection and an empty one are treated alike: one reload is tried. The pointer is then
    // fetched again, since the reload may have supplied a collection where there was none.
    if (!shown || shown->GetSize() == 0) {
        ops.ReloadReference(c, "");
        shown = ops.ReferenceCurves(c);
    }
    // After a failed reload shown can still be null, and a missing target is allowed as well; in
    // both cases nothing is appended.
    if (shown && target)
        target->AppendCurves(*shown, false, nullptr, false);
    // The result is 1 even when nothing was appended, so it cannot serve as a count of the
    // entities produced.
    return 1;
}

}  // namespace

bool CXrefCollectionOps::CanExplode(const CCurve&) const
{
    // Says yes without loading anything, so a reference whose file cannot be read is accepted too.
    return true;
}

int CXrefCollectionOps::Explode(CCurve& c, CQVKCurves* target, CUndoStep*, int) const
{
    return ExplodeXref(c, target);
}

void CXrefCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*, CUndoStep*,
                                 int) const
{
    // Scaling becomes a matrix about the centre, so uneven factors such as 2 and 1 take the same
    // way as any other transform.
    TransformReference(c, ScaleTransform(centre, sx, sy));
}

void CXrefCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    TransformReference(c, t);
}
