/*
 * Answers for a whole ellipse wherever it differs from the elliptical arc, with which it shares
 * CEllipticKindOps. Its transforms take the ellipse's values out of the curve, change them and
 * build the ellipse anew, so the curve stays a true ellipse. The other answers follow from its
 * being one closed outline: it has no end points to snap to, and its path serves as both region
 * outline and face contour.
 */
#include "core/model/kinds/ellipse/EllipseKind.h"

#include "core/geometry/3d/C3DPolylineObject.h"
#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/SortedArrays.h"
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
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurveBoxes.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityFaces.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/EntitySnap.h"
#include "core/model/entities/KindOpsSnap.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/parts/PartsKindAnswers.h"
#include "platform/base/Reporter.h"

#include <GL/glu.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

}  // namespace

std::optional<CPoint2D> CEllipseKindOps::Centroid(CCurve& c) const
{
    PathPoint centre{};
    double a = 0.0, b = 0.0, rot = 0.0;
    // The path is checked before it is queried, and a failed query gives no centroid. By symmetry
    // the centre is the centroid, so the axes and rotation are fetched only because the query
    // returns them.
    if (!c.path || !path_curve_query(c.path.get(), &centre, &a, &b, &rot))
        return std::nullopt;
    return CPoint2D(centre.x, centre.y);
}

EllipseValues* CEllipseKindOps::EllipseRecord(CCurve& c) const
{
    CEllipseData* d = c.GetEllipseData();
    // The pointer leads into the entity's own data, so writing through it changes the entity; it
    // is null when there is no ellipse data.
    return d ? &d->ellipse : nullptr;
}

bool CEllipseKindOps::IsClosed(CCurve&, PathObj*) const
{
    return true;
}

std::optional<std::vector<CPoint2D>> CEllipseKindOps::SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const
{
    // A whole ellipse has no ends, so this snap is answered here and never reaches the shared
    // elliptic code.
    if (snap == SnapKind::End)
        return std::nullopt;
    return CEllipticKindOps::SnapPoints(c, snap, query);
}

void CEllipseKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    switch (t.kind) {
    case ShapeTransformKind::Mirror: {
        // If no ellipse can be read from the curve, it is left as it is; the same holds for
        // rotating and scaling. Mirroring keeps lengths, so a and b pass through unchanged while
        // centre and rotation are both mirrored.
        if (auto g = EllipseOfCurve(c)) {
            CPoint2D at = g->centre;
            c.MirrorPoint(at, t.a, t.b);
            g->centre = at;
            c.MirrorAngle(g->rotation, t.a, t.b);
            c.MakeEllipse(g->centre.x, g->centre.y, g->a, g->b, g->rotation);
        }
        break;
    }
    case ShapeTransformKind::Rotate: {
        if (auto g = EllipseOfCurve(c)) {
            CPoint2D at = g->centre;
            c.RotatePoint(at, t.centre, t.angle);
            g->centre = at;
            // Turning the centre alone would leave the axes pointing the old way, so the angle is
            // added to the rotation too. The sum is passed on without being brought back into one
            // turn.
            c.MakeEllipse(g->centre.x, g->centre.y, g->a, g->b, g->rotation + t.angle);
        }
        break;
    }
    case ShapeTransformKind::Scale: {
        if (auto g = EllipseOfCurve(c)) {
            CPoint2D at = g->centre;
            c.ScalePoint(at, t.centre, t.factor);
            g->centre = at;
            // A negative factor is a half turn about the centre.
            const double turn = t.factor < 0.0 ? kPi : 0.0;
            // The absolute value keeps the axes positive. With a = 4, b = 1, rotation 0 and factor
            // -2, the new ellipse gets 8, 2 and a rotation of pi: the same outline as without the
            // turn, but with its axis pointing the other way.
            c.MakeEllipse(g->centre.x, g->centre.y, g->a * std::fabs(t.factor), g->b * std::fabs(t.factor),
                          g->rotation + turn);
        }
        break;
    }
    }
}

PathObjPtr CEllipseKindOps::RegionOutline(CCurve& c) const
{
    // The caller gets a copy of its own, so changes to the outline don't reach the ellipse.
    return PathCopy(c, 0);
}

std::vector<CFaceContour> CEllipseKindOps::FaceContours(CCurve& c) const
{
    // The contour refers to the entity by address, so it must not outlive it.
    return {CFaceContour{&c, c.GetPath(0), true, false}};
}

bool CEllipseKindOps::CanTessellate(CCurve&) const
{
    return true;
}

ProfileTake CEllipseKindOps::ClosedOutlineTake(CCurve&) const
{
    return ProfileTake::CopyExploded;
}

const char* CEllipseKindOps::TracedElementName(CCurve&) const
{
    return "Ellipse";
}
