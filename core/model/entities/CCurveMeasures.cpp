// Entity measures: length or stored value, signed area, centroid.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathTransform.h"

#include <cmath>
#include <numbers>

namespace {
// Coordinates beyond this are moved near the origin before products are summed.
constexpr double kAreaShiftThreshold = 10000.0;
// A chord polygon flatter than this takes its orientation from the arc midpoints.
constexpr double kFlatArea = 1e-7;

// Returns twice the signed area of the chord polygon, positive for clockwise outlines: the unit
// square walked counter-clockwise from the origin sums to -2. An open path gets the chord from its
// last end back to its first start, so the sum always covers a closed ring.
double ChordSum(const std::vector<CSegment>& segs, bool closed)
{
    double sum = 0.0;
    for (const CSegment& s : segs)
        sum += s.sy * s.ex - s.sx * s.ey;
    if (!closed && !segs.empty())
        sum += segs.back().ey * segs.front().sx - segs.back().ex * segs.front().sy;
    return sum;
}

// The area between an arc's chord and the arc of radius r and included angle s.
double ArcCapArea(double r, double s)
{
    // Sector minus triangle; from a half turn on, the cap is the whole circle less the cap of the
    // remaining angle.
    const auto cap = [r](double a) { return r * r * a / 2.0 - r * r * std::cos(a / 2.0) * std::sin(a / 2.0); };
    if (s < std::numbers::pi)
        return cap(s);
    return std::numbers::pi * r * r - cap(2.0 * std::numbers::pi - s);
}
}  // namespace

double CKindOps::Measure(CCurve& c) const
{
    PathObj* p = c.GetPath();
    return p ? path_length(p) : 0.0;
}

double GetMeasure(CCurve& c)
{
    // Codes that name no kind measure nothing.
    const auto kind = c.GetKind();
    if (kind <= CurveKind::Empty || kind > CurveKind::PrintSheet || kind == CurveKind::Unused24)
        return 0.0;
    return GetKindOps(kind).Measure(c);
}

double CKindOps::Area(CCurve&) const
{
    return 0.0;
}

double GetArea(CCurve& c)
{
    return GetKindOps(c.GetKind()).Area(c);
}

// Takes the area of the chord polygon, then corrects it by the cap of each arc. The signed result
// is positive for clockwise paths; anything but a polyline gives 0.
double CCurve::GetPathArea(const PathObj* p, bool absolute)
{
    if (!p || p->kind != PATH_POLYLINE)
        return 0.0;
    // Owns the translated copy that p may point into, so it must outlive every later use of p.
    // Moving the path leaves its area unchanged but keeps the products small enough not to lose
    // digits in the sum.
    PathObjPtr shifted;
    PathPoint first{};
    if (path_first_point(p, &first) && (first.x > kAreaShiftThreshold || first.y > kAreaShiftThreshold)) {
        shifted.reset(path_clone_translated(p, {-first.x, -first.y}));
        if (shifted)
            p = shifted.get();
    }
    CCurve scratch(-1);
    std::vector<CSegment> segs;
    scratch.GetSegments(segs, true, const_cast<PathObj*>(p));
    const bool closed = path_is_closed(p);
    const double f = ChordSum(segs, closed) / 2.0;
    bool clockwise = f > 0.0;
    double magnitude = std::fabs(f);
    // Two half circles have chords that cancel, so f is 0 and says nothing about direction.
    // Splitting each arc at its midpoint gives a square for radius 1, whose sum still has a sign.
    // Only the orientation comes from it; the magnitude stays that of the chords.
    if (magnitude < kFlatArea && !segs.empty()) {
        // Made of arcs only: orient by the polygon through the arc midpoints.
        std::vector<CSegment> fine;
        for (const CSegment& s : segs) {
            if (s.arc) {
                CSegment a = s;
                a.ex = s.mx;
                a.ey = s.my;
                CSegment b = s;
                b.sx = s.mx;
                b.sy = s.my;
                fine.push_back(a);
                fine.push_back(b);
            } else {
                fine.push_back(s);
            }
        }
        clockwise = ChordSum(fine, closed) / 2.0 > 0.0;
    }
    for (const CSegment& s : segs) {
        if (!s.arc)
            continue;
        // An arc turning the same way as the outline bulges outwards and adds its cap; one turning
        // against it cuts into the polygon and subtracts.
        const double a = ArcCapArea(s.radius, std::fabs(s.sweep)) * (s.direction >= 0 ? 1.0 : -1.0);
        magnitude += clockwise ? -a : a;
    }
    if (absolute)
        return std::fabs(magnitude);
    return clockwise ? magnitude : -magnitude;
}

bool CCurve::IsPathClockwise(const PathObj* p)
{
    if (!p || p->kind != PATH_POLYLINE)
        return true;
    // A path of zero area counts as not clockwise, while a missing path or a non-polyline counts
    // as clockwise.
    return GetPathArea(p, false) > 0.0;
}

// Works on straight chords only, so out and area are left untouched whenever it returns false.
bool CCurve::GetPathCentroid(const PathObj* p, CPoint2D& out, double* area)
{
    if (!p || p->kind != PATH_POLYLINE)
        return false;
    CCurve scratch(-1);
    std::vector<CSegment> segs;
    scratch.GetSegments(segs, false, const_cast<PathObj*>(p));
    PathObjPtr flat;
    for (const CSegment& s : segs) {
        if (s.arc) {
            // One arc is enough to replace the whole path by its flattened form; if that fails,
            // the emptied list makes the call return false.
            flat.reset(PathToPolylinePath(p, ModelLengthTolerance()));
            segs.clear();
            if (flat)
                scratch.GetSegments(segs, false, flat.get());
            break;
        }
    }
    if (segs.empty())
        return false;
    double cx = 0.0, cy = 0.0, a2 = 0.0;
    const auto add = [&](double sx, double sy, double ex, double ey) {
        const double c = ex * sy - ey * sx;
        cx += c * (ex + sx);
        cy += c * (sy + ey);
        a2 += c;
    };
    for (const CSegment& s : segs)
        add(s.sx, s.sy, s.ex, s.ey);
    if (!path_is_closed(flat ? flat.get() : p))
        add(segs.back().ex, segs.back().ey, segs.front().sx, segs.front().sy);
    if (a2 == 0.0)
        return false;
    // The sign of a2 cancels, so direction does not matter: a square of side 2 at the origin,
    // counter-clockwise, has cx = -24 and a2 = -8, giving -24 / -4 / 6 = 1.
    out = CPoint2D(cx / (a2 / 2.0) / 6.0, cy / (a2 / 2.0) / 6.0);
    if (area)
        *area = std::fabs(a2 / 2.0);
    return true;
}

bool CCurve::CombineWeightedCentroids(const std::vector<CPoint2D>& points, const std::vector<double>& weights,
                                      CPoint2D& out)
{
    if (points.empty() || weights.size() < points.size())
        return false;
    // A single point is returned as it is, even with a weight of 0.
    if (points.size() == 1) {
        out = points.front();
        return true;
    }
    double sx = 0.0, sy = 0.0, sw = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        sx += weights[i] * points[i].x;
        sy += weights[i] * points[i].y;
        sw += weights[i];
    }
    // Weights of opposite sign can cancel, which leaves no mean to divide out.
    if (sw == 0.0)
        return false;
    out = CPoint2D(sx / sw, sy / sw);
    return true;
}

std::optional<CPoint2D> CKindOps::Centroid(CCurve&) const
{
    return std::nullopt;
}

// Writes out only when the kind's operations give a centroid.
bool GetCentroid(CCurve& c, CPoint2D& out)
{
    const std::optional<CPoint2D> centroid = GetKindOps(c.GetKind()).Centroid(c);
    if (!centroid)
        return false;
    out = *centroid;
    return true;
}
