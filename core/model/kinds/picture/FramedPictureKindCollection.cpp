/*
 * Scales and transforms text pictures and raster images, which are placed by a record holding a
 * reference point, width, height, angle and an own transform. An operation fetches the record from
 * the entity, does nothing when it gets null, rewrites the record and then calls the matching
 * frame update, so that call has to stay last. The two kinds share the arithmetic through the
 * helpers at the top, and both refuse to be split.
 */
#include "core/model/kinds/picture/FramedPictureKind.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/base/PathMatrix.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/collection/EntitySplit.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr double kHalfPi = 1.570796326794897;

// A picture's frame under separate scales: width along its angle, height
// across it, the angle itself kept.
void ScaleFrameXY(double& width, double& height, double angle, double sx, double sy)
{
    // The angle goes in through a local that is set afresh for the height, so the second call
    // starts from the true perpendicular whatever the first did to it. With angle 0 the width is
    // scaled along 0 and the height along pi/2.
    double a = angle;
    CCurve::ScalePolarXY(width, a, sx, sy);
    a = angle + std::numbers::pi / 2.0;
    CCurve::ScalePolarXY(height, a, sx, sy);
}

// The frame of a picture or raster image: position, size, angle and the
// record's own transform about its centre.
template <class Record>
void MapFramedRecord(Record& r, const CTransform2D& t)
{
    // A uniform scale keeps the frame rectangular, so new lengths and a new reference are enough
    // and r.transform stays untouched.
    if (t.IsUniformScale()) {
        double a = r.angle;
        t.TransformAngleLength(a, r.width);
        a = r.angle + kHalfPi;
        t.TransformAngleLength(a, r.height);
        t.TransformXY(r.reference);
        return;
    }
    // The shift is stripped because r.transform works about the centre; the reference point takes
    // it through the full t instead. Keeping it in both would move the picture twice.
    CTransform2D linear = t;
    linear.SetElement(0, 2, 0.0);
    linear.SetElement(1, 2, 0.0);
    const double old = r.angle;
    t.TransformXY(r.reference);
    // The frame follows the mapped direction and the transform turns back by the same amount
    // before the linear part is applied. If 10 degrees maps to 40, the angle becomes 40 and the
    // rotation -30, which still add up to the old 10.
    if (r.transform.IsIdentity()) {
        double a = old;
        t.TransformAngle(a);
        r.angle = a;
        r.transform.Rotate(old - a);
    } else {
        r.angle = 0.0;
        r.transform.Rotate(old);
    }
    r.transform.Multiply(linear);
}

}  // namespace

void CTextPictureCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*,
                                        CUndoStep*, int) const
{
    if (CTextPictureData* d = GetTextPictureData(c)) {
        ScaleFrameXY(d->width, d->height, d->angle, sx, sy);
        CCurve::ScalePointXY(d->reference, centre, sx, sy);
        UpdatePictureFrame(c);
    }
}

void CRasterImageCollectionOps::ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves*,
                                        CUndoStep*, int) const
{
    if (CRasterImageData* d = GetRasterImageData(c)) {
        ScaleFrameXY(d->width, d->height, d->angle, sx, sy);
        CCurve::ScalePointXY(d->reference, centre, sx, sy);
        UpdateRasterFrame(c);
    }
}

void CTextPictureCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    if (CTextPictureData* d = GetTextPictureData(c)) {
        MapFramedRecord(*d, t);
        UpdatePictureFrame(c);
    }
}

void CRasterImageCollectionOps::Transform(CCurve& c, const CTransform2D& t, CQVKCurves*) const
{
    if (CRasterImageData* d = GetRasterImageData(c)) {
        d->reserved = 0;
        MapFramedRecord(*d, t);
        UpdateRasterFrame(c);
    }
}

// Refuses for any positions given, and leaves the entity and the collection as they were.
bool CTextPictureCollectionOps::SplitAtPositions(CCurve&, CQVKCurves&, const std::vector<PathParam>&, bool) const
{
    return false;
}

bool CRasterImageCollectionOps::SplitAtPositions(CCurve&, CQVKCurves&, const std::vector<PathParam>&, bool) const
{
    return false;
}
