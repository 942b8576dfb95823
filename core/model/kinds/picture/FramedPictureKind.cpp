/*
 * Gives the answers shared by the text picture and the raster image, both of which keep a
 * reference point, size, angle and further transform in a record, with a frame path beside it. The
 * shared methods reach the record through FrameOf, whose fields are references, so writing to them
 * changes the record itself. The path must then agree with the record: it is either given the same
 * change directly or rebuilt by RemakeFramePath. The two derived classes supply the record lookup
 * and the rebuild for their own kind.
 */
#include "core/model/kinds/picture/FramedPictureKind.h"

#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathArea.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/region/PathContain.h"
#include "core/model/base/MirrorTextSetting.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurveBoxes.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/EntitySnap.h"
#include "core/model/entities/KindOpsSnap.h"
#include "core/model/entities/RichTextRenderer.h"
#include "core/model/entities/SmartGuides.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/entities/VertexEdit.h"
#include "platform/base/MemFile.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <numbers>
#include <optional>
#include <system_error>
#include <vector>

namespace {

// An angle brought into [0, 2 pi].
double NormalizedTurn(double angle)
{
    constexpr double kTurn = 2.0 * std::numbers::pi;
    // fmod keeps the sign of the angle, so a negative rest needs one more turn: -pi/2 becomes 3
    // pi/2, and 5 pi becomes pi. A tiny negative rest can round up to the full turn, so the upper
    // end of the range can be reached.
    angle = std::fmod(angle, kTurn);
    return angle < 0.0 ? angle + kTurn : angle;
}

}  // namespace

void CFramedPictureKindOps::MoveRecord(CCurve& c, double dx, double dy) const
{
    // The optional is const, but its reference still leads to the record, so the shift is stored
    // there. Only the record is moved here, not the frame path.
    if (const std::optional<Frame> f = FrameOf(c))
        TranslatePoint(f->reference, dx, dy);
}

bool CFramedPictureKindOps::HitsShape(CCurve& c, double x, double y, double tol, int*, double*) const
{
    return HitsInside(c, x, y, tol);
}

bool CFramedPictureKindOps::IsClosed(CCurve&, PathObj*) const
{
    // The frame counts as closed whichever path is passed in.
    return true;
}

std::optional<std::vector<CPoint2D>> CFramedPictureKindOps::SnapPoints(CCurve& c, SnapKind snap,
                                                                       const SnapQuery& query) const
{
    // Tangent snaps depend on the point the user is drawing from, query.base; the other kinds get
    // the base class answer.
    if (snap == SnapKind::Tangent)
        return ArcTangents(c, query.base);
    return CKindOps::SnapPoints(c, snap, query);
}

void CFramedPictureKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    switch (t.kind) {
    case ShapeTransformKind::Mirror: {
        if (const std::optional<Frame> f = FrameOf(c)) {
            c.MirrorPoint(f->reference, t.a, t.b);
            c.MirrorAngle(f->angle, t.a, t.b);
            // A picture that must stay readable gets an extra half turn: a mirrored angle of 3
            // pi/2 becomes 5 pi/2 and is brought back to pi/2, while a raster image keeps 3 pi/2.
            f->angle = NormalizedTurn(StaysReadableMirrored() ? f->angle + std::numbers::pi : f->angle);
            // The path is rebuilt, not reflected, so it has to wait until the reference point and
            // the angle have their final values.
            RemakeFramePath(c);
        }
        break;
    }
    case ShapeTransformKind::Rotate: {
        const std::optional<Frame> f = FrameOf(c);
        if (!f)
            return;
        // With no further transform, the path, the angle and the reference point can each take the
        // turn directly, and they stay in step without a rebuild.
        if (f->transform.IsIdentity()) {
            c.RotatePath(t.centre, t.angle, c.GetPath(1));
            c.AddRotation(f->angle, t.angle);
            c.RotatePoint(f->reference, t.centre, t.angle);
        } else {
            // With a further transform the stored angle is left alone and the turn is added to the
            // transform. It turns about the origin because that transform works about the
            // picture's centre; the move around t.centre is made by the reference point alone.
            f->transform.RotateAbout(CPoint2D(0.0, 0.0), t.angle);
            c.RotatePoint(f->reference, t.centre, t.angle);
            RemakeFramePath(c);
        }
        break;
    }
    case ShapeTransformKind::Scale: {
        // Path and record are scaled separately by the same factor about the same centre, so no
        // rebuild is needed: at 0.5, a 40 by 30 frame becomes 20 by 15. An even scale changes no
        // angle, so the angle and the transform stay as they are.
        c.ScalePath(t.centre, t.factor, c.GetPath(1));
        if (const std::optional<Frame> f = FrameOf(c)) {
            f->width *= t.factor;
            f->height *= t.factor;
            c.ScalePoint(f->reference, t.centre, t.factor);
        }
        break;
    }
    }
}

std::optional<CFramedPictureKindOps::Frame> CTextPictureKindOps::FrameOf(CCurve& c) const
{
    CTextPictureData* d = GetTextPictureData(c);
    // The frame holds references into the record, not copies, so it must not be kept longer than
    // the record lives. Without a record the result is empty, and the callers skip their changes
    // to it.
    return d ? std::optional<Frame>(Frame{d->reference, d->width, d->height, d->angle, d->transform}) : std::nullopt;
}

void CTextPictureKindOps::RemakeFramePath(CCurve& c) const
{
    UpdatePictureFrame(c);
}

std::optional<CFramedPictureKindOps::Frame> CRasterImageKindOps::FrameOf(CCurve& c) const
{
    CRasterImageData* d = GetRasterImageData(c);
    // Binds the same five values as the text picture does, but from the raster image's own record.
    return d ? std::optional<Frame>(Frame{d->reference, d->width, d->height, d->angle, d->transform}) : std::nullopt;
}

void CRasterImageKindOps::RemakeFramePath(CCurve& c) const
{
    UpdateRasterFrame(c);
}

PathObjPtr CFramedPictureKindOps::RegionOutline(CCurve& c) const
{
    return PathCopy(c, 1);
}

void CFramedPictureKindOps::GripGuides(CCurve& c, int g, GuideWriter& w) const
{
    AddFrameGripGuides(c, g, w);
}

void CFramedPictureKindOps::SpecialPointGuides(CCurve& c, int n, const CPoint2D& P, GuideWriter& w) const
{
    AddFrameSpecialPointGuides(c, n, P, w);
}

// Moves the whole picture whichever vertices were picked, because the frame is derived from the
// record and its corners cannot move apart. Shifting the reference point and rebuilding the path
// keeps size and angle unchanged.
void CFramedPictureKindOps::MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>&) const
{
    if (const std::optional<Frame> f = FrameOf(c)) {
        f->reference.x += dx;
        f->reference.y += dy;
        RemakeFramePath(c);
    }
}
