/*
 * Answers the questions about an attribute that need nothing but the entity: its grips, its
 * length, its outline and how its record moves. Three of the four work from the CAttributeData
 * record and the outline from the path. An entity without a record gives no insertion grip,
 * measures 0 and ignores a move.
 */
#include "core/model/kinds/attribute/AttributeKind.h"

#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/CTransform2D.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/model/base/MirrorTextSetting.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/collection/EntitySplit.h"
#include "core/model/collection/UndoHistory.h"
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
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/EntitySnap.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/KindOpsSnap.h"
#include "core/model/entities/SmartGuides.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "core/model/styles/DimensionTextFormat.h"
#include "core/settings/CFontSizeFactors.h"
#include "core/settings/COpzioni.h"
#include "platform/base/Encoding.h"
#include "platform/base/Reporter.h"
#include "platform/gdi/FontFallback.h"
#include "platform/gdi/FreeTypeOutlineService.h"
#include "platform/gdi/Glyph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

// The insertion point, then the handle that turns the text.
void CAttributeKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    // The second family gets the turning handle, whose helper receives the entity itself. Every
    // other family gets the insertion point, and only if the record exists, because the point is
    // read from it.
    if (family == GripFamily::Second)
        AppendTextTurnHandle(c, list);
    else if (const CAttributeData* d = c.GetAttributeData())
        AppendInsertPointGrip(d->insertPoint, list);
}

double CAttributeKindOps::Measure(CCurve& c) const
{
    // The length of an attribute is the width stored in its record, not a value worked out from
    // the path, so it is only as current as that record.
    return c.GetAttributeData() ? c.GetAttributeData()->width : 0.0;
}

void CAttributeKindOps::MoveRecord(CCurve& c, double dx, double dy) const
{
    // Only the two points in the record are shifted here; the path is not touched by this method.
    if (CAttributeData* d = c.GetAttributeData()) {
        // Insertion and alignment point take the same shift, which keeps their offset. Points (0,
        // 0) and (4, 0) moved by (1, 2) become (1, 2) and (5, 2); moving just one would change how
        // the text sits against its alignment.
        TranslatePoint(d->insertPoint, dx, dy);
        TranslatePoint(d->alignPoint, dx, dy);
    }
}

PathObjPtr CAttributeKindOps::RegionOutline(CCurve& c) const
{
    // The caller receives a copy of path 1, so changing the outline does not alter the entity.
    return PathCopy(c, 1);
}
