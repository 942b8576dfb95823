/*
 * Carries uneven scaling and general transforms over to a dimension when they are applied through
 * its collection. Both work by changing the entity's own record, so the target collection, undo
 * step and expected count go unused and no entity is added here.
 */
#include "core/model/kinds/dimension/DimensionKind.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/base/ModelIO.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/CColorPalette.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Every kind of the family answers through its record; an entity of the
// family without a record is left as it is.

void ScaleDimensionXY(CCurve& c, const CPoint2D& centre, double sx, double sy)
{
    // The two factors stay separate down to the record; scaling by a single factor takes another
    // way, through CDimensionKindOps::TransformShape.
    if (auto* r = GetDimensionRecord(c))
        r->ScaleXY(c, centre, sx, sy);
}

void TransformDimension(CCurve& c, const CTransform2D& t)
{
    // A general matrix goes to the record's Slant, whereas mirroring and rotating have calls of
    // their own in TransformShape.
    if (auto* r = GetDimensionRecord(c))
        r->Slant(c, t);
}

}  // namespace

void CDimensionCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*, CUndoStep*,
                                      int) const
{
    ScaleDimensionXY(c, centre, sx, sy);
}

void CDimensionCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    TransformDimension(c, t);
}
