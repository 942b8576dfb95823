/*
 * Scales, transforms and explodes block inserts for the collection. Scaling and transforming both
 * end in TransformInsert, so the record and its expansion stay in step and no entities are added
 * to the target. Exploding is the one operation that writes there, and CanExplode answers
 * separately whether the block allows it.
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

void CInsertCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*, CUndoStep*,
                                   int) const
{
    // Both factors go into one transform about the centre, so uneven scales need no case of their
    // own. With the centre at (10, 0) and sx = 2, an insertion point at (13, 0) goes to (16, 0).
    TransformInsert(c, ScaleTransform(centre, sx, sy));
}

void CInsertCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    TransformInsert(c, t);
}

// Expands the block into the target with the insert's own colour, line pattern and lineweight
// passed along. The block's explodable mark is not tested here, so ask CanExplode first.
int CInsertCollectionOps::Explode(CCurve& c, CQVKCurves* target, CUndoStep*, int) const
{
    // Without its record an insert has nothing to break into.
    if (!target || !GetInsertData(c))
        return 0;
    ::ExpandInsert(c, target, -1, c.color, c.linePattern, c.lineweight, nullptr);
    // Says that the insert was broken up; it is not the number of entities added.
    return 1;
}

// Only inserts of blocks marked explodable.
bool CInsertCollectionOps::CanExplode(const CCurve& c) const
{
    // The block is found through the operations of the curve's kind. If none is found the answer
    // is no.
    const CBlockDef* block = GetKindOps(c.kind).InsertBlock(c);
    return block && block->byte1 != 0;
}
