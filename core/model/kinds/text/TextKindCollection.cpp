/*
 * Hands the collection's operations on a text to the shared text routines, so the text rules
 * themselves live in those routines. Transforming and scaling change the entity where it stands,
 * without using the target collection. Exploding and converting to polylines pass the target on,
 * and their results go back to the caller unaltered. Conversion for parts writes to its output
 * collection alone.
 */
#include "core/model/kinds/text/TextKind.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathBuild.h"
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
#include "core/model/collection/ContourPieces.h"
#include "core/model/collection/EntityOverlap.h"
#include "core/model/collection/EntitySplit.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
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
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/parts/PartsKindAnswers.h"
#include "platform/base/Encoding.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

bool CTextCollectionOps::CanExplode(const CCurve&) const
{
    // No property of the entity is looked at, so even a text without letters answers yes; what
    // comes out is decided in Explode.
    return true;
}

int CTextCollectionOps::Explode(CCurve& c, CQVKCurves* target, CUndoStep*, int) const
{
    // The undo step and the expected count are not used here, so nothing in this method records
    // the change for undo.
    return ExplodeText(c, target);
}

bool CTextCollectionOps::ConvertToPolylines(CCurve& c, CQVKCurves& target) const
{
    return ConvertText(c, target);
}

void CTextCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*, CUndoStep*,
                                 int) const
{
    // The two factors are handed on separately, so uneven scaling is left to the text routine to
    // settle.
    ScaleXYSingleLineText(c, centre, sx, sy);
}

void CTextCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    TransformSingleLineText(c, t);
}

// Texts, pictures and sheets are not split.
bool CTextCollectionOps::SplitAtPositions(CCurve&, CQVKCurves&, const std::vector<PathParam>&, bool) const
{
    // False for every text, with the target left untouched, so a caller must not expect pieces
    // from it.
    return false;
}

bool CTextPartsOps::ConvertForParts(CCurve& e, CQVKCurves&, CQVKCurves& out, bool forParts) const
{
    // The first collection is not touched; whatever the conversion yields goes to out. True comes
    // back even when nothing was added, so a caller that needs outlines has to look at out itself.
    ConvertTextCopy(e, out, forParts);
    return true;
}
