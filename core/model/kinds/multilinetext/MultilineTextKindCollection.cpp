/*
 * Handles a multi-line text where it is exploded, turned into polylines, scaled unevenly, mapped
 * by a general transform or converted for parts. Scaling and mapping each bring the text height
 * and the frame path up to date and then refresh what is derived from them. The conversions are
 * left to shared text helpers.
 */
#include "core/model/kinds/multilinetext/MultilineTextKind.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CollectionKindAnswers.h"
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
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/parts/ContourAssembly.h"
#include "core/model/parts/PartExtraction.h"
#include "core/model/parts/PartRunState.h"
#include "core/model/parts/PartsKindAnswers.h"
#include "platform/base/Encoding.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// Maps the text's height and frame through t. Without a text record nothing is changed, the frame
// included.
void MapCurvedText(CCurve& c, const CTransform2D& t)
{
    CTextData* d = c.GetTextData();
    if (!d)
        return;
    // The height follows a horizontal segment of its length.
    CCurve probe(-1);
    // With a height of 2, a transform that stretches x by 3 gives a probe of length 6 and so a
    // height of 6, while one that stretches only y leaves it at 2. Shifts and rotations do not
    // alter the length.
    probe.MakeSegment(CPoint2D(0.0, 0.0), CPoint2D(d->style.height, 0.0), CurveKind::Line);
    probe.ApplyTransform(t, nullptr);
    d->style.height = static_cast<float>(GetMeasure(probe));
    // Straightening is given the transform together with the path as it was, so it has to run
    // before the points are mapped.
    StraightenPath(c, c.path, t);
    t.ApplyToPath(c.path.get());
    // The box and the text offset depend on the mapped path and the new height, so they are
    // refreshed last.
    c.UpdatePathBox();
    UpdateCurvedTextOffset(c);
}

}  // namespace

bool CMultilineTextCollectionOps::CanExplode(const CCurve&) const
{
    return true;
}

int CMultilineTextCollectionOps::Explode(CCurve& c, CQVKCurves* target, CUndoStep*, int) const
{
    return ExplodeText(c, target);
}

bool CMultilineTextCollectionOps::ConvertToPolylines(CCurve& c, CQVKCurves& target) const
{
    return ConvertText(c, target);
}

void CMultilineTextCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*,
                                          CUndoStep*, int) const
{
    // One height has to stand for two factors, so it takes their geometric mean: sx = 4 and sy = 1
    // double it. The absolute value keeps the root real when one factor is negative.
    if (CTextData* d = c.GetTextData())
        d->style.height = static_cast<float>(d->style.height * std::sqrt(std::fabs(sx * sy)));
    // The frame is flattened as a region outline is when it has arcs.
    ScaleOutlineXY(c, centre, sx, sy);
    UpdateTextGeometry(c);
}

void CMultilineTextCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    MapCurvedText(c, t);
}

bool CMultilineTextCollectionOps::SplitAtPositions(CCurve&, CQVKCurves&, const std::vector<PathParam>&, bool) const
{
    // A text is not cut at positions; the answer is false and the target gets no pieces.
    return false;
}

bool CMultilineTextPartsOps::ConvertForParts(CCurve& e, CQVKCurves&, CQVKCurves& out, bool forParts) const
{
    // The result goes to the second collection, unlike a line's, which goes to the first. True is
    // returned whatever the conversion produced.
    ConvertTextCopy(e, out, forParts);
    return true;
}
