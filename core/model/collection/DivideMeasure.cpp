// The Divide and Measure commands: point entities placed at equal distances
// along an entity, through the walk of EntityDivide.h.

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityDivide.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSegment.h"

#include <cmath>
#include <numbers>

namespace {
// Turns a curve into evenly spaced point entities, either by a number of parts or by a step
// length. Lines and circles are solved by direct formulas; the other accepted kinds are broken
// into segments and handed to WalkWithCarry, whose callback receives a position and direction for
// each point. Both routes end in PlacePoint, which adds to the target collection. Unsuitable input
// is turned away with 0 before the first point is added.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

void PlacePoint(CQVKCurves& target, double x, double y, double angle, const CPointEntityParams& params)
{
    target.AddNewCurve(nullptr)->SetAsPoint(x, y, params.displayMode, params.displayWord, params.size, params.label,
                                            angle);
}
}  // namespace

int DivideWithPoints(CCurve& c, CQVKCurves* target, int n, const CPointEntityParams& params)
{
    using namespace CurveKind;
    if (!c.GetPath(1) || !target)
        return 0;
    if (c.GetKind() == Line) {
        PathPoint s{}, e{};
        if (n < 2 || !LineEnds(c, s, e))
            return 0;
        // The ends get no point, so n parts need n - 1 points: length 10 with n = 4 gives h = 2.5
        // and points at 2.5, 5 and 7.5.
        const double L = std::hypot(e.x - s.x, e.y - s.y);
        const double h = L / n;
        const double ux = (e.x - s.x) / L, uy = (e.y - s.y) / L;
        const double angle = params.baseAngle + (params.align ? std::atan2(uy, ux) : 0.0);
        for (int i = 1; i < n; ++i)
            PlacePoint(*target, s.x + i * h * ux, s.y + i * h * uy, angle, params);
        return n - 1;
    }
    if (c.GetKind() == Circle) {
        PathPoint centre{};
        double r = 0.0;
        if (n < 1 || !path_arc_centre(c.GetPath(1), &centre) || !path_arc_radius(c.GetPath(1), &r))
            return 0;
        // A circle has no ends, so n parts take n points; the last falls at a full turn, on the
        // angle 0 position. With align, the point is turned by its radial angle a, not by the
        // tangent.
        for (int i = 1; i <= n; ++i) {
            const double a = i * kTwoPi / n;
            PlacePoint(*target, centre.x + r * std::cos(a), centre.y + r * std::sin(a),
                       params.align ? a + params.baseAngle : params.baseAngle, params);
        }
        return n;
    }
    if (!IsPathKindForDivide(c.GetKind()) || n < 1)
        return 0;
    PathObj* p = c.GetPath();
    const double h = p ? path_length(p) / n : 0.0;
    std::vector<CSegment> segs;
    // Written as a negated comparison so that a NaN step is refused too, along with a missing
    // path, which leaves h at 0.
    if (!(h >= kModelGeomTolerance) || !GetPathSegments(c, segs) || segs.empty())
        return 0;
    const bool closed = c.IsClosed();
    const int N = closed ? n : n - 1;
    const auto angleOf = [&](double direction) { return params.baseAngle + (params.align ? direction : 0.0); };
    if (closed)
        PlacePoint(*target, segs.back().ex, segs.back().ey,
                   angleOf(DirectionAt(segs.back(), segs.back().ex, segs.back().ey)), params);
    WalkWithCarry(segs, h, N, [&](WalkPoint w) { PlacePoint(*target, w.x, w.y, angleOf(w.direction), params); });
    return N;
}

int MeasureWithPoints(CCurve& c, CQVKCurves* target, double s, const CPointEntityParams& params)
{
    using namespace CurveKind;
    const int16_t k = c.GetKind();
    // The negated test refuses a NaN step as well as zero and negative ones.
    if (!c.GetPath(1) || !target || k < Line || k > RasterImage || !(s > 0.0))
        return 0;
    if (k == Line) {
        PathPoint a{}, e{};
        if (!LineEnds(c, a, e))
            return 0;
        const double L = std::hypot(e.x - a.x, e.y - a.y);
        // Rounding down leaves any remainder at the far end: length 10 with s = 3 gives points at
        // 3, 6 and 9, while s = 2.5 gives four, the last on the end point.
        const double count = std::floor(L / s);
        if (count < 1.0)
            return 0;
        const double ux = (e.x - a.x) / L, uy = (e.y - a.y) / L;
        const double angle = params.baseAngle + (params.align ? std::atan2(uy, ux) : 0.0);
        const int C = static_cast<int>(count);
        for (int i = 1; i <= C; ++i)
            PlacePoint(*target, a.x + i * s * ux, a.y + i * s * uy, angle, params);
        return C;
    }
    if (k == Circle) {
        PathPoint centre{};
        double r = 0.0;
        if (!path_arc_centre(c.GetPath(1), &centre) || !path_arc_radius(c.GetPath(1), &r) || !(r > 0.0))
            return 0;
        const double step = s / r;
        int placed = 0;
        // Starts with a point at angle 0, so even a step longer than the circumference places one.
        // Each angle is computed from the count, which keeps rounding from building up. With r = 1
        // and s = 2 the angles are 0, 2, 4 and 6; 8 exceeds a full turn, so 4 is returned.
        for (double a = 0.0; placed == 0 || a < kTwoPi; a = ++placed * step)
            PlacePoint(*target, centre.x + r * std::cos(a), centre.y + r * std::sin(a),
                       params.align ? a + params.baseAngle : params.baseAngle, params);
        return placed;
    }
    if (k == ConstructionLine || k == Ray || k == Point || k == Region || k == Text || k == MultilineText)
        return 0;
    std::vector<CSegment> segs;
    if (!GetPathSegments(c, segs))
        return 0;
    int placed = 0;
    // No point count is worked out beforehand here, so the callback counts the points as it places
    // them.
    WalkWithCarry(segs, s, -1, [&](WalkPoint w) {
        PlacePoint(*target, w.x, w.y, params.baseAngle + (params.align ? w.direction : 0.0), params);
        ++placed;
    });
    return placed;
}
