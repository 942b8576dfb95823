// Entity measures: length or stored value, signed area, centroid.

#include "core/model/CCurve.h"
#include "core/model/CDimension.h"
#include "core/model/CRegion.h"
#include "core/model/EntityGeometryOps.h"
#include "core/model/ModelTolerance.h"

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

// Twice the signed area of the polygon through the segment ends, positive when clockwise. The unit
// square (0,0), (1,0), (1,1), (0,1) runs counter-clockwise and gives -2.
double ChordSum(const std::vector<CSegment>& segs, bool closed)
{
    double sum = 0.0;
    for (const CSegment& s : segs)
        sum += s.sy * s.ex - s.sx * s.ey;
    // An open path is closed by the chord from its last end back to its first start.
    if (!closed && !segs.empty())
        sum += segs.back().ey * segs.front().sx - segs.back().ex * segs.front().sy;
    return sum;
}

// The area between an arc's chord and the arc of radius r and included angle s.
double ArcCapArea(double r, double s)
{
    // Sector less triangle: with r = 2 and a quarter turn this is 3.1416 - 2 = 1.1416.
    const auto cap = [r](double a) { return r * r * a / 2.0 - r * r * std::cos(a / 2.0) * std::sin(a / 2.0); };
    if (s < std::numbers::pi)
        return cap(s);
    // From a half turn on, the cap is the full disc less the cap of the remaining angle. With r =
    // 2 and three quarters of a turn that is 12.5664 - 1.1416 = 11.4248.
    return std::numbers::pi * r * r - cap(2.0 * std::numbers::pi - s);
}
}  // namespace

// The meaning of the number depends on the kind: a circumference, a text width, a dimension's
// measurement or a path length. Kinds without a measure, and missing data, give 0.
double CCurve::GetMeasure()
{
    using namespace CurveKind;
    if (kind <= 0 || kind > PrintSheet || kind == ConstructionLine || kind == Ray || kind == Point ||
        kind == Unused24 || kind == PrintSheet)
        return 0.0;
    switch (kind) {
    case Circle: {
        double r = 0.0;
        return path && path_arc_radius(path.get(), &r) ? 2.0 * std::numbers::pi * r : 0.0;
    }
    case Text:
    case MultilineText: return GetTextData() ? GetTextData()->width : 0.0;
    case Attribute: return GetAttributeData() ? GetAttributeData()->width : 0.0;
    default: break;
    }
    // This range test relies on the dimension kinds having consecutive values from LinearDim to
    // RadialDim.
    if (kind >= LinearDim && kind <= RadialDim) {
        bool angular = false;
        // The angular flag is dropped here, so callers have to tell an angle from a length by the
        // entity's kind.
        return GetDimensionMeasurement(*this, angular);
    }
    if (kind == Tolerance) {
        CSegment seg;
        // Index 1 is the second segment of the drawn path.
        return GetSegment(seg, 1, false) ? seg.Length() : 0.0;
    }
    PathObj* p = GetPath();
    return p ? path_length(p) : 0.0;
}

double CCurve::GetArea()
{
    using namespace CurveKind;
    switch (kind) {
    // For these kinds a path that is not a polyline path counts as area 0.
    case Arc:
    case Polyline:
    case Spline:
    case Ellipse:
    case EllipticalArc:
    case SmartShape: return GetPathArea(GetPath(), true);
    case Circle: {
        double r = 0.0;
        return path && path_arc_radius(path.get(), &r) ? std::numbers::pi * r * r : 0.0;
    }
    case Region: {
        // The outline less its islands.
        double area = GetPathArea(GetPath(1), true);
        // Each area is taken as absolute, so the direction an island is drawn in does not matter:
        // an outline of 100 with islands of 10 and 5 gives 85.
        for (int i = 0; i < ::GetIslandCount(*this); ++i)
            if (CCurve* island = ::GetIsland(*this, i))
                area -= GetPathArea(island->GetPath(1), true);
        return area;
    }
    default: return 0.0;
    }
}

// Adds the caps of the arcs to the area of the chord polygon. With absolute false the sign gives
// the orientation, positive for clockwise, which IsPathClockwise relies on.
double CCurve::GetPathArea(const PathObj* p, bool absolute)
{
    if (!p || p->kind != PATH_POLYLINE)
        return 0.0;
    // Owns the translated copy that p may point to, so it has to live until the end of the method.
    PathObjPtr shifted;
    PathPoint first{};
    // Moving a path does not change its area but keeps the products small. At coordinates near 1e7
    // they reach 1e14, where neighbouring doubles are already about 0.016 apart.
    if (path_first_point(p, &first) && (first.x > kAreaShiftThreshold || first.y > kAreaShiftThreshold)) {
        shifted.reset(path_clone_translated(p, {-first.x, -first.y}));
        if (shifted)
            p = shifted.get();
    }
    // The scratch entity just gives access to GetSegments, which reads the path passed in and does
    // not change it.
    CCurve scratch(-1);
    std::vector<CSegment> segs;
    scratch.GetSegments(segs, true, const_cast<PathObj*>(p));
    const bool closed = path_is_closed(p);
    const double f = ChordSum(segs, closed) / 2.0;
    bool clockwise = f > 0.0;
    double magnitude = std::fabs(f);
    // A circle made of two half arcs has chords that cancel to 0, so their sum cannot give a
    // direction. The polygon through the midpoints can, and the two caps then supply the whole
    // area.
    if (magnitude < kFlatArea && !segs.empty()) {
        // Made of arcs only: orient by the polygon through the arc midpoints.
        std::vector<CSegment> fine;
        for (const CSegment& s : segs) {
            if (s.arc) {
                // Both halves keep the arc fields of the original segment, which is harmless
                // because ChordSum reads end points alone.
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
        // An arc that turns the same way as the boundary bulges outwards and adds its cap; one
        // that turns the other way cuts in and takes it off. The sign set here is for a
        // counter-clockwise boundary and is flipped for a clockwise one.
        const double a = ArcCapArea(s.radius, std::fabs(s.sweep)) * (s.direction >= 0 ? 1.0 : -1.0);
        magnitude += clockwise ? -a : a;
    }
    if (absolute)
        return std::fabs(magnitude);
    return clockwise ? magnitude : -magnitude;
}

// A missing or non-polyline path counts as clockwise, while a polyline of zero area does not.
bool CCurve::IsPathClockwise(const PathObj* p)
{
    if (!p || p->kind != PATH_POLYLINE)
        return true;
    return GetPathArea(p, false) > 0.0;
}

// Sums edge by edge, weighting by signed area. On failure neither out nor area is written.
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
            // A single arc is enough to have the whole path converted within the length tolerance,
            // because the sums below treat each segment as its chord.
            flat.reset(PathToPolylinePath(p, ModelLengthTolerance()));
            segs.clear();
            if (flat)
                scratch.GetSegments(segs, false, flat.get());
            // Refilling segs invalidates the loop's iterators, so the loop has to end here.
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
    // Without area there is nothing to divide by, as with a path that runs out and back along one
    // line.
    if (a2 == 0.0)
        return false;
    // Both sums carry the sign of the area, so the direction of the path cancels out. A
    // counter-clockwise square of side 2 at the origin has cx = -24 and area -4, giving 6 and then
    // x = 1.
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
    // A single point is returned as it is, whatever its weight, even 0.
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
    // Weights may be signed and cancel out, as 5 and -5 do. Otherwise (0, 0) with weight 3 and (4,
    // 0) with weight 1 give (1, 0).
    if (sw == 0.0)
        return false;
    out = CPoint2D(sx / sw, sy / sw);
    return true;
}

// Circles and ellipses answer with their centre, the path kinds with the centroid of the enclosed
// area. Other kinds, regions among them, give false.
bool CCurve::GetCentroid(CPoint2D& out)
{
    using namespace CurveKind;
    switch (kind) {
    case Circle: {
        PathPoint c{};
        if (!path || !path_arc_centre(path.get(), &c))
            return false;
        out = CPoint2D(c.x, c.y);
        return true;
    }
    case Ellipse: {
        PathPoint c{};
        double a = 0.0, b = 0.0, rot = 0.0;
        if (!path || !path_curve_query(path.get(), &c, &a, &b, &rot))
            return false;
        out = CPoint2D(c.x, c.y);
        return true;
    }
    case Polyline:
    case Spline:
    case SmartShape: return GetPathCentroid(GetPath(), out, nullptr);
    default: return false;
    }
}
