/*
 * Gives the elliptical arc the answers it doesn't share with the whole ellipse: moving and
 * lengthening its ends, mirroring, rotating, scaling, and its direction. The shape lives in the
 * record as an ellipse plus a start and an end parameter angle, the sweep running from start to
 * end with growing angle. Shape edits read both, compute new values and call MakeEllipticalArc,
 * which writes the record again. Reversal and end direction work on the drawn path instead.
 */
#include "core/model/kinds/ellipticalarc/EllipticalArcKind.h"

#include "core/geometry/PointDistance.h"
#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathFlatten.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/intersect/PathIntersect.h"
#include "core/geometry/path/offset/PathOffset.h"
#include "core/model/base/MirrorTextSetting.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/parts/PartsKindAnswers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The elliptical-arc length iteration stops once a step moves the end less
// than this fraction of the length tolerance.
constexpr double kEllipseStepFraction = 0.1;
// Upper bound of its rounds; each round shrinks the step or gives up.
constexpr int kMaxEllipseRounds = 200;

}  // namespace

bool CEllipticalArcKindOps::IsOpenPath(CCurve&) const
{
    return true;
}

bool CEllipticalArcKindOps::MoveEndTo(CCurve& c, const CPoint2D& point, bool atEnd) const
{
    const auto ellipse = EllipsePathOf(c);
    const CEllipticalArcData* data = c.GetEllipticalArcData();
    if (!ellipse || !data)
        return false;
    // The point is projected onto the whole ellipse, not onto the arc, so the end can also move
    // beyond the arc's present sweep.
    PathObjPtr full(path_ellipse_new(ellipse->centre, ellipse->a, ellipse->b, ellipse->rotation));
    PathParam param{};
    PathPoint foot{};
    if (!full || !path_project_point(full.get(), {point.x, point.y}, &param, &foot))
        return false;
    // The geometric angle in the ellipse's own frame; the arc maker turns it into its parameter.
    const double a = std::atan2(foot.y - ellipse->centre.y, foot.x - ellipse->centre.x) - ellipse->rotation;
    const double start = data->startAngle, stop = data->endAngle;
    c.MakeEllipticalArc(ellipse->centre.x, ellipse->centre.y, ellipse->a, ellipse->b, ellipse->rotation,
                        atEnd ? start : a, atEnd ? a : stop, !atEnd, atEnd);
    return true;
}

bool CEllipticalArcKindOps::CanLengthen(CCurve&) const
{
    return true;
}

// No direct formula gives the angle for a wanted arc length, so the end is moved in steps and the
// arc measured after each one. Success means that the next step would be negligible; in every
// other case c ends up as it came in. L is a divisor and must not be zero.
bool CEllipticalArcKindOps::LengthenBy(CCurve& c, double d, bool atEnd, double L, double target) const
{
    const std::optional<EllipsePathValues> g = EllipsePathOf(c);
    const CEllipticalArcData* data = c.GetEllipticalArcData();
    if (!g || !data)
        return false;
    CCurve whole(-1);
    whole.MakeEllipse(g->centre.x, g->centre.y, g->a, g->b, g->rotation);
    // An arc can't be longer than its whole ellipse, so a target beyond that is refused before
    // anything changes.
    if (GetMeasure(whole) < target)
        return false;
    CCurve saved(-1);
    saved.Copy(c);
    double start = data->startAngle;
    double end = data->endAngle;
    // The first step assumes that length grows evenly with angle: a sweep of 2 radians over length
    // 10, to be lengthened by 1, gives 0.2.
    double delta = (end - start) * d / L;
    bool done = false;
    for (int round = 0; round < kMaxEllipseRounds; ++round) {
        if (ModelLengthTolerance() * kEllipseStepFraction >= std::fabs(delta * (g->a + g->b) / 4.0)) {
            done = true;
            break;
        }
        if (atEnd)
            end += delta;
        else
            start -= delta;
        c.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, start, end, true, true);
        // The next step has to build on the angles as the record now holds them, not on those
        // passed in.
        start = c.GetEllipticalArcData()->startAngle;
        end = c.GetEllipticalArcData()->endAngle;
        const double l = GetMeasure(c);
        if (l < kModelGeomTolerance)
            break;
        // The remaining error is turned into an angle at the arc's present average rate: target
        // 11, measured 10.5 and sweep 2.2 give about 0.105. A negative result shortens an arc that
        // went too far.
        const double next = (target - l) / l * (end - start);
        // A correction larger than the last step means the iteration is moving away from the
        // target, so it gives up.
        if (std::fabs(next) > std::fabs(delta))
            break;
        delta = next;
    }
    if (!done) {
        // The rounds above rebuilt c itself, so a failed search has to put the saved arc back.
        c.Copy(saved);
        return false;
    }
    return true;
}

// Moves one end to the foot of (x, y) on the whole ellipse and returns that foot. The other end
// keeps its angle, and the end point, angle and extension passed in aren't used.
std::optional<PathPoint> CEllipticalArcKindOps::LengthenToPoint(CCurve& c, double x, double y, bool atEnd,
                                                                const PathPoint&, double, double) const
{
    PathPoint moved{};
    const std::optional<EllipsePathValues> g = EllipsePathOf(c);
    const CEllipticalArcData* data = c.GetEllipticalArcData();
    if (!g || !data)
        return std::nullopt;
    PathObjPtr whole(path_ellipse_new(g->centre, g->a, g->b, g->rotation));
    PathParam param{};
    if (!whole || !path_project_point(whole.get(), {x, y}, &param, &moved))
        return std::nullopt;
    double t = path_ellipse_angle_at(whole.get(), param);
    const double old = atEnd ? data->endAngle : data->startAngle;
    // Whole turns only: half a turn would name the opposite point.
    while (t - old > kPi)
        t -= kTwoPi;
    // This picks the turn nearest to the old angle, so the end doesn't jump by a full sweep. With
    // the old end at 6.2 and t = 0.1, the gap of 6.1 exceeds pi and t becomes about 6.383.
    while (old - t > kPi)
        t += kTwoPi;
    c.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, atEnd ? data->startAngle : t,
                        atEnd ? t : data->endAngle, true, true);
    return moved;
}

EllipseValues* CEllipticalArcKindOps::EllipseRecord(CCurve& c) const
{
    CEllipticalArcData* d = c.GetEllipticalArcData();
    // The pointer leads into the record, so MoveRecord can shift the centre in place.
    return d ? &d->ellipse : nullptr;
}

void CEllipticalArcKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    switch (t.kind) {
    case ShapeTransformKind::Mirror: {
        auto g = EllipseOfCurve(c);
        CEllipticalArcData* d = c.GetEllipticalArcData();
        if (g && d) {
            // Mirroring applies to directions in the drawing, so the rotation is added first and
            // the mirrored rotation taken off again afterwards. In the x axis, a rotation of 0.2
            // with angles 0.1 and 1.0 becomes, apart from whole turns, -0.2 with -0.1 and -1.0,
            // and the arc is made from -1.0 to -0.1.
            double start = d->startAngle + g->rotation;
            double end = d->endAngle + g->rotation;
            CPoint2D at = g->centre;
            c.MirrorPoint(at, t.a, t.b);
            g->centre = at;
            c.MirrorAngle(g->rotation, t.a, t.b);
            c.MirrorAngle(start, t.a, t.b);
            c.MirrorAngle(end, t.a, t.b);
            start -= g->rotation;
            end -= g->rotation;
            // A reflection reverses the arc: the old end is the new start.
            c.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, end, start, true, true);
        }
        break;
    }
    case ShapeTransformKind::Rotate: {
        auto g = EllipseOfCurve(c);
        CEllipticalArcData* d = c.GetEllipticalArcData();
        if (g && d) {
            // The parameters are relative to the axis, which turns with the arc.
            const double start = d->startAngle;
            const double end = d->endAngle;
            CPoint2D at = g->centre;
            c.RotatePoint(at, t.centre, t.angle);
            g->centre = at;
            c.MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation + t.angle, start, end, true, true);
        }
        break;
    }
    case ShapeTransformKind::Scale: {
        auto g = EllipseOfCurve(c);
        CEllipticalArcData* d = c.GetEllipticalArcData();
        if (g && d) {
            const double start = d->startAngle;
            const double end = d->endAngle;
            // A negative factor also carries every point to the opposite side of the centre of
            // scaling, which equals half a turn. Factor -2 doubles both semi-axes and adds pi to
            // the rotation; the start and end parameters stay as they are.
            const double turn = t.factor < 0.0 ? kPi : 0.0;
            CPoint2D at = g->centre;
            c.ScalePoint(at, t.centre, t.factor);
            g->centre = at;
            c.MakeEllipticalArc(g->centre.x, g->centre.y, g->a * std::fabs(t.factor), g->b * std::fabs(t.factor),
                                g->rotation + turn, start, end, true, true);
        }
        break;
    }
    }
}

void CEllipticalArcKindOps::ReverseDirection(CCurve& c) const
{
    // The record isn't touched: its angles still run the same way, and only the derived path is
    // replaced by the reversed one. If no reversed path comes back, the present one stays.
    PathObj* drawn = c.BuildDerivedPath();
    if (PathObj* reversed = ReversedPolylinePath(drawn))
        c.SetDerivedPath(reversed);
}

std::optional<double> CEllipticalArcKindOps::EndDirection(CCurve& c) const
{
    return DrawnPathEndDirection(c);
}

ProfileTake CEllipticalArcKindOps::OpenProfileTake(CCurve& c) const
{
    return WhileOpen(c, ProfileTake::CopyExploded);
}
