/*
 * Applies a general transform to a point by mapping its centre and shifting the entity there, so
 * scale and rotation change where it lies but not its shape.
 */
#include "core/model/kinds/point/PointKind.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/parts/PartsKindAnswers.h"

#include <cmath>
#include <numbers>

void CPointCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    // The point's path is a tiny stand-in circle: it moves with the point
    // and keeps its shape.
    PathPoint centre{};
    // The centre is read from the path, not the record; without a path or a centre nothing
    // changes.
    if (c.path && path_arc_centre(c.path.get(), &centre)) {
        CPoint2D to(centre.x, centre.y);
        t.TransformXY(to);
        // MoveCurve wants an offset: a centre at (10, 5) mapped to (20, 10) moves by (10, 5).
        c.MoveCurve(to.x - centre.x, to.y - centre.y);
        // Assigned after the move, so the record ends on the mapped position exactly.
        if (CPointData* d = c.GetPointData())
            d->position = to;
    }
}
