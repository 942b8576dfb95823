// The generation of a TwistRot part: working profiles and section levels,
// rotation cuts, twist and axis samples, sections, cut tracks and the mesh.

#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/TwistRotGeometry.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/EntityEditOps.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <numbers>

using namespace twistrot;

namespace {

// Turns a radius-over-height profile, a set of flat cuts around the axis, a twist and an axis
// offset into a stack of section polygons and a triangle mesh. Generate runs the steps in order,
// and each one reads members that earlier steps filled. Profiles are trimmed and sampled into
// levels (x is the radius, y the height), and twist and axis are then sampled once per level. The
// cuts yield section corners where neighbouring cut lines cross. One section per level is then
// scaled, twisted and shifted, its edges are recorded as cut tracks, and BuildMesh joins the
// sections. Changing the level count after the twist or axis was sampled would break the shared
// level index.
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Below this a chord or a height left after the cutouts cannot be cut.
constexpr double kMinCutLength = 0.01;
// Edges and midpoints nearer than this to nothing or to the axis give no track point.
constexpr double kTrackMinLength = 0.1;
// A turn of a section below this (z of the cross product) is a concave corner.
constexpr double kConcaveTurn = -0.1;
// Profile corners that get a wireframe ring: turns between these.
constexpr double kCornerTurnMin = 0.6283185307179586;
// The limits are 36 and 324 degrees, symmetric about half a turn. The difference of two atan2
// results can come out near a full turn for an almost straight run, and the upper limit rejects
// that case.
constexpr double kCornerTurnMax = 5.654866776461628;
// Up to this many cuts the wireframe shows the cut lines.
constexpr int kMaxWireframeCuts = 30;

// The cut count of a section with arcs is brought under its most by
// dividing the chord tolerance by this, at most that many times.
constexpr double kCutToleranceShrink = 0.75;
// Each pass multiplies the tolerance by 4/3, so 64 passes raise it about 10^8 times. The limit
// also ends the loop for a zero tolerance, which no division can make grow.
constexpr int kMaxCutCountPasses = 64;

// Works on a copy, so the caller's curve stays as it is. A curve that cannot be split into
// segments counts as having no arcs.
bool HasArcSegments(const CCurve& curve)
{
    CCurve copy;
    copy.Copy(curve);
    std::vector<CSegment> segments;
    if (!copy.GetSegments(segments, false))
        return false;
    return std::any_of(segments.begin(), segments.end(), [](const CSegment& s) { return s.arc != 0; });
}

// fmod keeps the sign of its argument, so a negative remainder is lifted by one turn: -π/2 becomes
// 3π/2.
double WrapTwoPi(double a)
{
    a = std::fmod(a, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    return a;
}

// Leaves z alone. Cut points keep their line direction in z, so a caller that turns such a point
// has to add the angle to z itself.
void RotateZ(C3DPoint& p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // The new x waits in a local because the y line still needs the old p.x.
    const double x = p.x * c - p.y * s;
    p.y = p.x * s + p.y * c;
    p.x = x;
}

// Sum of the axis differences, including z. It is never smaller than the straight distance, so a
// value under a tolerance proves the points are at least that close.
double Manhattan(const C3DPoint& a, const C3DPoint& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

// Cross product of the edges a-b and b-c: positive for a left turn, negative for a right turn. It
// grows with the edge lengths, so limits on it are areas and not angles. For (0,0), (1,0), (1,1)
// it gives 1.
double TurnZ(const C3DPoint& a, const C3DPoint& b, const C3DPoint& c)
{
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

}  // namespace

// --- profiles and levels -------------------------------------------------------------------------------

bool CTwistRotPart::BuildLineArcRevolutionCurve(int q)
{
    // The profile runs from the bottom end to the top end as a straight line or as an arc through
    // three points. Quadrants other than 0 may read quadrant 0 or quadrant q - 2, so those have to
    // be built first.
    CCurve& r = revolutionCurves[q];
    r.Clear(false, false);
    // Kept so that a custom profile used later with a height mode other than 1 is scaled to this
    // height.
    params.originalCustomHeight = params.height;
    if ((q == 2 && params.multiquadrant180Symmetry) || (q == 3 && params.multiquadrant270Symmetry)) {
        r.Copy(revolutionCurves[q - 2]);
        return true;
    }
    double c = 1.0;
    const double d0 = params.axisDistance[q][0], d1 = params.axisDistance[q][1];
    // Scales the quadrant so that its larger end distance equals the greatest radius of quadrant
    // 0. With a radius of 50 there and distances 20 and 40, c is 1.25 and the ends move to 25 and
    // 50. The bulge takes the same factor below.
    if (q > 0 && params.multiquadrantForceInsideRot && std::max(d0, d1) > 0)
        c = revolutionCurves[0].GetExtents().right / std::max(d0, d1);
    const CPoint2D bottom(c * d0, 0.0), top(c * d1, params.height);
    if (std::hypot(top.x - bottom.x, top.y - bottom.y) < kMinCutLength)
        return false;
    // Without a bulge the three points would lie on one line, which defines no arc, so the chord
    // itself is used.
    if (std::fabs(params.bulge[q]) < 1e-7) {
        SetPolyline(r, {bottom, top});
        return true;
    }
    // The chord direction turned back by a right angle. For a vertical chord this is 0, so a
    // positive bulge moves the middle point away from the axis.
    const double a = std::atan2(params.height, c * d1 - c * d0) - kPi / 2;
    const CPoint2D middle((bottom.x + top.x) / 2 + c * params.bulge[q] * std::cos(a),
                          (bottom.y + top.y) / 2 + c * params.bulge[q] * std::sin(a));
    return r.MakeArc3Points(bottom, middle, top);
}

// Resizes in place the profile already held in revolutionCurves[q]. Quadrant 0 settles the height
// of the part and the others are fitted to it, so it has to come first. An empty profile fails.
bool CTwistRotPart::PrepareCustomRevolutionCurve(int q)
{
    CCurve& r = revolutionCurves[q];
    if ((q == 2 && params.multiquadrant180Symmetry) || (q == 3 && params.multiquadrant270Symmetry)) {
        r.Copy(revolutionCurves[q - 2]);
        return r.GetKind() > 0;
    }
    if (r.GetKind() <= 0)
        return false;
    if (q == 0) {
        // In mode 1 the wanted height rules; in the other modes the height remembered from before
        // does.
        const double target = params.revolutionHeightMode == 1 ? params.height : params.originalCustomHeight;
        const double h = r.GetExtents().Height();
        // Only y is scaled, so the radii stay. Targets or profiles no higher than 1 are left
        // unscaled, which also keeps the division away from zero.
        if (target > 1 && h > 1 && std::fabs(target / h - 1) > 1e-7)
            ScaleCurveXY(r, CPoint2D(0, 0), 1.0, target / h);
        // The part is as high as the profile it was given.
        if (params.revolutionHeightMode == 0)
            params.height = r.GetExtents().Height();
        return true;
    }
    const double h0 = revolutionCurves[0].GetExtents().Height();
    const double hq = r.GetExtents().Height();
    if (hq <= 0)
        return false;
    // This scaling is uniform and changes the radii along with the height. The forced fit below
    // then corrects x alone, so the height matched here survives.
    r.Scale(CPoint2D(0, 0), h0 / hq);
    if (params.multiquadrantForceInsideRot) {
        const double rq = r.GetExtents().right;
        if (rq > 0)
            ScaleCurveXY(r, CPoint2D(0, 0), revolutionCurves[0].GetExtents().right / rq, 1.0);
    }
    return true;
}

// Trims the flattened profile by the cutouts, keeps its ends away from the axis and stores the
// result, with its lowest point at y = 0, as the working profile.
bool CTwistRotPart::ApplyCutoutsAndMinAxisDist(int q)
{
    CCurve& r = revolutionCurves[q];
    const CRect2D box = r.GetExtents();
    const double c0 = params.cutoutOffset[0], c1 = params.cutoutOffset[1];
    // With a height of 100 and cutouts of 60 and 40 nothing remains, and the generation stops
    // here.
    if (box.top - c1 - c0 < kMinCutLength)
        return false;
    Points w = FlatVertices(r);
    if (w.size() < 2)
        return false;
    if (c1 > kMinCutLength)
        w = KeepUpToFirstCrossingY(w, box.top - c1);
    // Both cuts measure from the box taken before trimming, so removing the top does not shift the
    // place of the bottom cut.
    if (c0 > kMinCutLength)
        w = KeepFromLastCrossingY(w, box.bottom + c0);
    if (w.size() < 2)
        return false;
    // A top end nearer to the axis than allowed is cut back to where the profile crosses the
    // minimum distance. A point at that distance and the former top height follows, so the profile
    // keeps its height. When the trim changes nothing, no point is added.
    if (w.back().x < params.minAxisDist[1]) {
        const double topBefore = BoundsOf(w).top;
        const Points cut = KeepUpToHighestCrossingX(w, params.minAxisDist[1]);
        if (cut.size() != w.size() || cut.back().x != w.back().x) {
            w = cut;
            w.emplace_back(params.minAxisDist[1], topBefore);
        }
    }
    // The same for the bottom end, with the new point put in front so that the order from bottom
    // to top holds.
    if (w.front().x < params.minAxisDist[0]) {
        const double bottomBefore = BoundsOf(w).bottom;
        const Points cut = KeepFromLowestCrossingX(w, params.minAxisDist[0]);
        if (cut.size() != w.size() || cut.front().x != w.front().x) {
            w = cut;
            w.insert(w.begin(), CPoint2D(params.minAxisDist[0], bottomBefore));
        }
    }
    const double down = BoundsOf(w).bottom;
    for (CPoint2D& p : w)
        p.y -= down;
    // The untrimmed profile moves by the same amount and stays aligned with the working one. After
    // a bottom cutout of 10 on a profile that starts at its lowest point, its bottom lies at -10,
    // which BuildLinearTwist reads back.
    r.MoveCurve(0, -down);
    SetPolyline(workingRevolutionCurves[q], w);
    return true;
}

// Divides the working profile into levels, puts its corners back on them and then applies the
// distance and concavity corrections, which may rewrite both the levels and the working profile.
bool CTwistRotPart::SampleRevolutionProfile(int q)
{
    CPointList& levels = m_levels[q];
    levels.RemoveAll();
    if ((q == 2 && params.multiquadrant180Symmetry) || (q == 3 && params.multiquadrant270Symmetry)) {
        levels.CopyFrom(m_levels[q - 2]);
        return true;
    }
    // The count comes from quadrant 0 whichever quadrant is sampled, so that the quadrants start
    // from a common measure.
    const Points w0 = FlatVertices(workingRevolutionCurves[0]);
    const double length = PolylineLength(w0);
    // The length loses its fraction before the division and the quotient is cut as well: a length
    // of 100.7 with a step of 3 gives 33. The result is then held between 3 and kMaxLevels.
    int n = static_cast<int>(static_cast<int>(length) / params.levelStep);
    n = std::min(n, kMaxLevels);
    if (n <= 3)
        n = 3;
    m_sampledLevelCount = n;
    const Points w = FlatVertices(workingRevolutionCurves[q]);
    for (const CPoint2D& p : DividePolyline(w, n))
        levels.AddPoint(p.x, p.y);
    m_levelStepLength = 1.5 * length / n;
    // The profile's corners are kept exactly.
    for (std::size_t v = 1; v + 1 < w.size(); ++v) {
        // The nearest sample is moved onto the corner instead of adding one, so the level count
        // stays. If two corners pick the same sample, the later one wins.
        const int i = levels.FindNearestIndex(w[v]);
        if (i >= 0) {
            levels.GetAt(i)->x = w[v].x;
            levels.GetAt(i)->y = w[v].y;
        }
    }
    bool changed = false;
    if (!ApplyMinInternalDistance(q, changed) || !FixConcavities(q, changed))
        return false;
    // After a correction the levels are the truth, so the working profile is rebuilt from them,
    // without the points on straight runs.
    if (changed && levels.GetSize() > 2) {
        Points kept;
        for (const auto& p : levels)
            kept.emplace_back(p->x, p->y);
        SetPolyline(workingRevolutionCurves[q], RemoveCollinear(kept, ModelLengthTolerance()));
        const double bottom = workingRevolutionCurves[q].GetExtents().bottom;
        // A correction can remove the lowest samples. Both curves and the levels then drop
        // together, so that height 0 is again the bottom in all three.
        if (bottom > ModelLengthTolerance()) {
            revolutionCurves[q].MoveCurve(0, -bottom);
            workingRevolutionCurves[q].MoveCurve(0, -bottom);
            levels.Offset(0, -bottom);
        }
    }
    return true;
}

// Keeps the inner part of the profile at least minAxisDistInternal from the axis. Samples nearer
// than that are dropped, and points at exactly that distance mark where the profile goes in and
// comes out. The number of levels can change; changed is set here but never cleared.
bool CTwistRotPart::ApplyMinInternalDistance(int q, bool& changed)
{
    CPointList& levels = m_levels[q];
    const double d = params.minAxisDistInternal;
    const int n = levels.GetSize();
    if (n < 2 || d <= 0)
        return true;
    // If the bottom end may lie nearer than d, the stretch where the radius rises from that end is
    // exempt. Otherwise the check begins at the first sample.
    int first = 0;
    if (params.minAxisDist[0] < d)
        while (first + 1 < n && levels.GetAt(first + 1)->x >= levels.GetAt(first)->x)
            ++first;
    // The mirror case from the top: walk down while the radius rises, and exempt that stretch.
    int last = n - 1;
    if (params.minAxisDist[1] < d)
        while (last > 0 && levels.GetAt(last - 1)->x >= levels.GetAt(last)->x)
            --last;
    if (first >= last)
        return true;
    Points kept;
    for (int i = 0; i < first; ++i)
        kept.emplace_back(levels.GetAt(i)->x, levels.GetAt(i)->y);
    bool inside = false;
    for (int i = first; i < n; ++i) {
        const CPoint2D p(levels.GetAt(i)->x, levels.GetAt(i)->y);
        if (i < last && p.x < d) {
            if (!inside && !kept.empty()) {
                const CPoint2D a = kept.back();
                // Linear interpolation at x = d. From (10,0) to (2,8) with d = 6 the point is
                // (6,4).
                if (a.x != p.x)
                    kept.emplace_back(d, a.y + (p.y - a.y) * (d - a.x) / (p.x - a.x));
            }
            inside = true;
            changed = true;
            continue;
        }
        if (inside) {
            // The way out is measured from the last dropped sample. kept.back() would be the entry
            // point, which does not lie on this edge.
            const CPoint2D a(levels.GetAt(i - 1)->x, levels.GetAt(i - 1)->y);
            if (a.x != p.x && p.x >= d)
                kept.emplace_back(d, a.y + (p.y - a.y) * (d - a.x) / (p.x - a.x));
            inside = false;
        }
        kept.push_back(p);
    }
    if (changed) {
        levels.RemoveAll();
        for (const CPoint2D& p : kept)
            levels.AddPoint(p.x, p.y);
    }
    return true;
}

// Sections read the quadrants by one level index, so their level lists need equal lengths.
// Resampling is done only when a quadrant has a custom profile or a bulge above a tenth of the
// height, such as 12 on 100.
bool CTwistRotPart::EqualizeQuadrantLevels()
{
    if (!params.enableMultiquadrant)
        return true;
    const auto isCopy = [&](int q) {
        return (q == 2 && params.multiquadrant180Symmetry) || (q == 3 && params.multiquadrant270Symmetry);
    };
    bool needed = false;
    for (int q = 0; q < 4; ++q)
        if (!isCopy(q) &&
            (params.revolutionKind[q] == 1 || (params.height > 0 && std::fabs(params.bulge[q]) / params.height > 0.1)))
            needed = true;
    if (!needed)
        return true;
    // The line and arc quadrants keep their count when they agree on one.
    int count = -1;
    // If the line and arc quadrants share one count, only the custom ones are resampled to it. If
    // they differ, or there are none, every quadrant that is not a copy goes to
    // m_sampledLevelCount.
    bool agree = true;
    for (int q = 0; q < 4; ++q) {
        if (isCopy(q) || params.revolutionKind[q] != 0)
            continue;
        if (count < 0)
            count = m_levels[q].GetSize();
        else if (count != m_levels[q].GetSize())
            agree = false;
    }
    if (!agree || count < 0)
        count = m_sampledLevelCount;
    // The copies are taken after their originals were resampled.
    for (int q = 0; q < 4; ++q) {
        if (isCopy(q) || (agree && params.revolutionKind[q] != 1))
            continue;
        if (!ResamplePointList(m_levels[q], count))
            return false;
    }
    for (int q = 2; q < 4; ++q)
        if (isCopy(q))
            m_levels[q].CopyFrom(m_levels[q - 2]);
    return true;
}

// Returns the lowest of equally wide levels, because the comparison is strict, and -1 when there
// are no levels.
int CTwistRotPart::FindMaxRadiusLevel() const
{
    int best = -1;
    for (int i = 0; i < m_levels[0].GetSize(); ++i)
        if (best < 0 || m_levels[0].GetAt(i)->x > m_levels[0].GetAt(best)->x)
            best = i;
    return best;
}

// Read from the working profile of quadrant 0, not from its samples. Sections are scaled by the
// ratio of a level's radius to this value.
double CTwistRotPart::MaxRadius() const
{
    return const_cast<CCurve&>(workingRevolutionCurves[0]).GetExtents().right;
}

// An index outside the list is clamped to the nearest end, and an empty list gives 0. LevelRadius
// follows the same rule.
double CTwistRotPart::LevelHeight(int level) const
{
    const int n = m_levels[0].GetSize();
    return n == 0 ? 0.0 : m_levels[0].GetAt(std::clamp(level, 0, n - 1))->y;
}

double CTwistRotPart::LevelRadius(int level) const
{
    const int n = m_levels[0].GetSize();
    return n == 0 ? 0.0 : m_levels[0].GetAt(std::clamp(level, 0, n - 1))->x;
}

// --- rotation cuts -------------------------------------------------------------------------------------

double CTwistRotPart::EllipseTangentAngle(double a) const
{
    // The ellipse has the half axes r and r / k, so its tangent at parameter a is (-sin a, cos a /
    // k). The code takes the opposite vector and adds half a turn. For k = 2 and a = 0 this gives
    // -π/2 + π = π/2, straight up.
    const double k = params.kxyAxes;
    if (std::fabs(k - 1.0) < 1e-7)
        return a + kPi / 2;
    return std::atan2(-std::cos(a) / k, std::sin(a)) + kPi;
}

// Converts the ellipse parameter into the angle at which the point is seen from the centre. For k
// = 2 a parameter of 45 degrees is seen at about 26.6 degrees. The result can be negative, so the
// caller wraps it.
double CTwistRotPart::EllipsePolarAngle(double a) const
{
    const double k = params.kxyAxes;
    if (std::fabs(k - 1.0) < 1e-7)
        return a;
    return std::atan2(-k * std::cos(a), std::sin(a)) + kPi / 2;
}

// For a custom rotation the count is the number of stored cuts, so it is valid only after
// BuildCustomRotation has filled them.
int CTwistRotPart::GetCutCount() const
{
    if (params.rotationKind == 0)
        return params.rotationsNumber;
    if (params.rotationKind == 1)
        return m_cuts.GetSize();
    return 0;
}

double CTwistRotPart::GetCutAngle(int cut) const
{
    const int count = GetCutCount();
    if (count <= 0)
        return 0.0;
    // Wraps in both directions: with 6 cuts, -1 becomes 5 and 6 becomes 0.
    cut = ((cut % count) + count) % count;
    // The stored z is the edge direction. On a counter-clockwise ring, a quarter turn back from it
    // points outwards.
    if (params.rotationKind == 1)
        return m_cuts[cut]->z - kPi / 2;
    if (params.rotationKind != 0)
        return 0.0;
    const double a = cut * kTwoPi / params.rotationsNumber;
    if (!params.optimizePosition)
        return a;
    const double b = GetBottomTwistAngle(), t = GetTopTwistAngle();
    // In the twist modes other than 0 the placement is adjusted only if the bottom and top twist
    // agree; with a changing twist the even spacing stays.
    if (params.twistMode != 0 && std::fabs(t - b) >= 1e-7)
        return a;
    // Takes the mean of the ellipse parameter and its polar angle, for example 45 and 26.6 degrees
    // giving 35.8. In mode 1 the bottom twist is removed first and added again afterwards. Both
    // angles are wrapped before the mean, because values a full turn apart would average to the
    // opposite side.
    const double g = WrapTwoPi(params.twistMode == 1 ? a - b : a);
    const double h = WrapTwoPi(EllipsePolarAngle(g));
    return WrapTwoPi((h + g) / 2 + (params.twistMode == 1 ? b : 0.0));
}

// Gives the point where a cut touches the section at a level and the direction of the cut line
// there. The cut index wraps, so cut + 1 after the last is the first. The modulo requires at least
// one cut.
void CTwistRotPart::GetCutPoint(int cut, int level, C3DPoint& point, double& tangent) const
{
    const int count = GetCutCount();
    cut = ((cut % count) + count) % count;
    const double y = LevelHeight(level), r = LevelRadius(level);
    // The inner max keeps the upper limit at 0 or more when there are no levels; std::clamp
    // requires ordered limits.
    const double tw = GetTwistAngleAtLevel(std::clamp(level, 0, std::max(0, GetLevelCount() - 1)));
    if (params.rotationKind == 0) {
        // In mode 1 the twist is added to the ellipse parameter, so the cut slides around an
        // ellipse that stands still. In mode 0 the finished point and its tangent are turned as a
        // rigid whole.
        const double a = GetCutAngle(cut) + (params.twistMode == 1 ? tw : 0.0);
        point = C3DPoint(r * std::cos(a), r / params.kxyAxes * std::sin(a), y);
        tangent = EllipseTangentAngle(a);
        if (params.twistMode == 0) {
            RotateZ(point, tw);
            tangent += tw;
        }
        return;
    }
    const C3DPoint& c = *m_cuts[cut];
    const double big = MaxRadius();
    // The stored cut belongs to the greatest radius and shrinks in proportion to the level's
    // radius.
    const double f = big > 0 ? r / big : 0.0;
    point = C3DPoint(c.x * f, c.y * f, y);
    // The turn counts from the bottom twist, so a level with that same twist keeps the stored
    // direction.
    tangent = c.z + tw - GetBottomTwistAngle();
    RotateZ(point, tw - GetBottomTwistAngle());
}

// A section corner is the crossing of two neighbouring cut lines. Coinciding touch points give
// that point. The midpoint stands in when the second point does not advance, advances by more than
// half a turn, or when the lines are parallel, as with two opposite cuts.
C3DPoint CTwistRotPart::GetCutCorner(int cut, int level) const
{
    C3DPoint a, b;
    double ta = 0, tb = 0;
    GetCutPoint(cut, level, a, ta);
    GetCutPoint(cut + 1, level, b, tb);
    C3DPoint middle;
    middle.SetMidpoint(a, b);
    if (Manhattan(a, b) < 1e-7)
        return a;
    const double a1 = std::atan2(a.y, a.x);
    double a2 = std::atan2(b.y, b.x);
    // Lifts the second angle above the first, so the difference reads as a counter-clockwise
    // advance even across the jump of atan2 at ±π.
    while (a2 < a1)
        a2 += kTwoPi;
    if (std::fmod(a2 - a1, kTwoPi) < 1e-7 || a2 - a1 > kPi)
        return middle;
    // The crossing of the two cut lines.
    const double ux = std::cos(ta), uy = std::sin(ta), vx = std::cos(tb), vy = std::sin(tb);
    const double det = ux * vy - uy * vx;
    if (std::fabs(det) < 1e-12)
        return middle;
    // Distance along the first line to the crossing. For cuts touching a unit circle at (1,0) and
    // (0,1), det and s are both 1 and the corner is (1,1).
    const double s = ((b.x - a.x) * vy - (b.y - a.y) * vx) / det;
    return C3DPoint(a.x + s * ux, a.y + s * uy, a.z);
}

// Takes the corners at the widest level as the template that BuildSectionsAndCuts scales down for
// the other levels, and stores them as a closed ring too.
bool CTwistRotPart::BuildSectionTemplate()
{
    const int m = FindMaxRadiusLevel();
    if (m < 0)
        return false;
    m_sectionTemplate.RemoveAllPoints();
    const int multi = params.enableMultiquadrant;
    // Switched off while the corners are computed and restored below. A return placed in between
    // would leave the parameter changed.
    params.enableMultiquadrant = 0;
    for (int i = 0; i < GetCutCount(); ++i)
        m_sectionTemplate.AddPointCopy(GetCutCorner(i, m));
    params.enableMultiquadrant = multi;
    m_sectionTemplate.InvalidateCache();
    Points ring;
    for (const auto& p : m_sectionTemplate)
        ring.emplace_back(p->x, p->y);
    if (!ring.empty())
        ring.push_back(ring.front());
    SetPolyline(m_realCutSection, ring);
    return true;
}

// Builds evenly numbered cuts tangent to an ellipse with the half axes r and r / k. It uses the
// levels and the twist, so both have to be ready. The parameter optimizeCutCount is reset on the
// way.
bool CTwistRotPart::BuildSimpleRotation()
{
    rotationCurve.Clear(false, false);
    m_realCutSection.Clear(false, false);
    m_cuts.RemoveAllPoints();
    params.optimizeCutCount = 0;
    if (FindMaxRadiusLevel() < 0)
        return false;
    const double r = MaxRadius(), k = params.kxyAxes;
    rotationCurve.MakeEllipse(0, 0, r, r / k, 0);
    ConvertToPolyline(rotationCurve);
    const double bottomTwist = GetBottomTwistAngle();
    for (int i = 0; i < params.rotationsNumber; ++i) {
        const double a = GetCutAngle(i) + (params.twistMode == 1 ? bottomTwist : 0.0);
        // The third coordinate is not a height here: it carries the direction of the cut line.
        C3DPoint p(r * std::cos(a), r / k * std::sin(a), EllipseTangentAngle(a));
        if (params.twistMode == 0) {
            RotateZ(p, bottomTwist);
            // RotateZ does not touch z, so the stored direction is turned separately.
            p.z += bottomTwist;
        }
        m_cuts.AddPointCopy(p);
    }
    if (!BuildSectionTemplate())
        return false;
    // Remembered as the target width for a custom shape used later with size mode 1.
    params.originalCustomWidth = rotationCurve.GetExtents().Width();
    return true;
}

bool CTwistRotPart::BuildCustomRotation()
{
    // The section shape: scaled to size, counter-clockwise, made convex.
    if (rotationCurve.GetKind() <= 0)
        return false;
    // Size mode 1 scales to the remembered width, the other modes to the diameter of the working
    // profile.
    const double target = params.rotationSizeMode == 1 ? params.originalCustomWidth : 2 * MaxRadius();
    const double w = rotationCurve.GetExtents().Width();
    if (target > 1 && w > 1 && std::fabs(target / w - 1) > 1e-7)
        rotationCurve.Scale(CPoint2D(0, 0), target / w);
    Points ring = FlatVertices(rotationCurve);
    // The closing point is dropped because the ring steps below wrap by index, and a repeated
    // point would become an edge without length.
    if (ring.size() > 1 && std::hypot(ring.front().x - ring.back().x, ring.front().y - ring.back().y) < 1e-7)
        ring.pop_back();
    // A negative area means clockwise. Edge directions, outward normals and turn tests all rely on
    // counter-clockwise order.
    if (SignedArea(ring) < 0)
        std::reverse(ring.begin(), ring.end());
    ring = MakeConvex(ring, ModelLengthTolerance());
    const Points convex = ring;
    double tolerance = params.optimizeCutTolerance;
    ring = RemoveCollinearRing(convex, tolerance);
    // Arcs of the shape become as many cuts as their chords within the
    // tolerance: the tolerance grows until they are few enough.
    if (HasArcSegments(rotationCurve))
        for (int pass = 0; pass<kMaxCutCountPasses&& static_cast<int>(ring.size())> params.maxCutCount; ++pass) {
            // A tolerance of 0.3 becomes 0.4 and then about 0.53. Each pass starts again from the
            // convex ring, so deviations do not add up. A shape without arcs skips this loop and
            // may exceed maxCutCount.
            tolerance /= kCutToleranceShrink;
            ring = RemoveCollinearRing(convex, tolerance);
        }
    if (ring.size() < 3)
        return false;
    Points closed = ring;
    closed.push_back(ring.front());
    SetPolyline(m_realCutSection, closed);

    m_cuts.RemoveAllPoints();
    const double offset = params.twistMode == 1 ? GetBottomTwistAngle() : 0.0;
    const std::size_t n = ring.size();
    // The first cut: the edge whose midpoint lies nearest the ray at the offset angle.
    std::size_t first = 0;
    double best = 1e30;
    const double ux = std::cos(offset), uy = std::sin(offset);
    for (std::size_t i = 0; i < n; ++i) {
        const CPoint2D& a = ring[i];
        const CPoint2D& b = ring[(i + 1) % n];
        const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        // A midpoint behind the origin is measured to the origin and not to the line extended
        // backwards. With offset 0, midpoints (10,0) and (-10,0) are 0 and 10 away, so the
        // opposite edge cannot tie.
        const double along = std::max(0.0, mx * ux + my * uy);
        const double dist = std::hypot(mx - along * ux, my - along * uy);
        if (dist < best) {
            best = dist;
            first = i;
        }
    }
    for (std::size_t j = 0; j < n; ++j) {
        const CPoint2D& a = ring[(first + j) % n];
        const CPoint2D& b = ring[(first + j + 1) % n];
        // One cut per edge: its midpoint, with the edge direction in z as GetCutPoint expects.
        m_cuts.AddPoint((a.x + b.x) / 2, (a.y + b.y) / 2, std::atan2(b.y - a.y, b.x - a.x));
    }
    return BuildSectionTemplate();
}

// --- twist and axis ------------------------------------------------------------------------------------

double CTwistRotPart::GetTwistAngleAtLevel(int level) const
{
    // Samples hold the twist as an arc length at the greatest radius of the untrimmed profile, and
    // the scale turns it into an angle. With a radius of 50, a sample of 25 means 0.5 radians.
    // Levels outside the list have no twist.
    if (level < 0 || level >= m_twistSamples.GetSize())
        return 0.0;
    return m_twistSamples.GetAt(level)->x * m_twistScale;
}

// Mode 0 stretches the curve over the height of the working profile. In the other modes its size
// stays and it only moves down by the bottom cutout.
bool CTwistRotPart::FitToPart(const CCurve& source, CCurve& fitted, int heightMode)
{
    fitted.Copy(source);
    if (heightMode == 0) {
        const CRect2D part = workingRevolutionCurves[0].GetExtents();
        const CRect2D box = fitted.GetExtents();
        fitted.MoveCurve(0, part.bottom - box.bottom);
        // Scaling is about y = 0, so the bottom just placed stays put because the working profile
        // starts at 0.
        if (box.Height() > 0)
            ScaleCurveXY(fitted, CPoint2D(0, 0), 1.0, part.Height() / box.Height());
    } else if (params.cutoutOffset[0] > ModelLengthTolerance()) {
        fitted.MoveCurve(0, -params.cutoutOffset[0]);
    }
    return true;
}

bool CTwistRotPart::BuildLinearTwist()
{
    const double r0 = revolutionCurves[0].GetExtents().right;
    // Written as a negation so that a radius that is not a number is refused as well as zero; the
    // scale divides by it.
    if (!(r0 > 0))
        return false;
    m_twistScale = 1.0 / r0;
    const double a0 = params.twistAngle[0], a1 = params.twistAngle[1];
    const CRect2D rev = revolutionCurves[0].GetExtents();
    SetPolyline(twistCurve, {CPoint2D(a0 * r0, 0), CPoint2D(a1 * r0, rev.Height())});
    CCurve working;
    if (!FitToPart(twistCurve, working, params.twistHeightMode))
        return false;
    m_twistSamples.RemoveAll();
    const int n = m_levels[0].GetSize();
    // The angle grows by equal steps per level index, not per height. A single level gets step 0
    // instead of a division by zero.
    double start = a0, step = n > 1 ? (a1 - a0) / (n - 1) : 0.0;
    if (params.twistHeightMode == 1 && rev.Height() > 0) {
        const double s = (a1 - a0) / rev.Height();
        // In this mode the twist belongs to the uncut height, so the part begins partway into it.
        // For a height of 100, a bottom at -10 and angles from 0 to 2, s is 0.02 and the start is
        // 0.2.
        start = a0 + s * std::fabs(rev.bottom);
        const double end = a0 + s * workingRevolutionCurves[0].GetExtents().top;
        // Over n levels the last one reaches the end angle.
        step = n > 1 ? (end - start) / (n - 1) : 0.0;
    }
    for (int i = 0; i < n; ++i)
        m_twistSamples.AddPoint((start + i * step) * r0, m_levels[0].GetAt(i)->y);
    return true;
}

bool CTwistRotPart::SampleCustomCurve(CCurve& curve, int heightMode, CPointList& samples, CCurve& working)
{
    const int n = m_levels[0].GetSize();
    // When the curve keeps its own height and the part has cutouts, the curve is trimmed like the
    // profile and moved down, so that it still matches the remaining part. Otherwise FitToPart
    // places it.
    if (heightMode == 1 &&
        (params.cutoutOffset[0] > ModelLengthTolerance() || params.cutoutOffset[1] > ModelLengthTolerance())) {
        Points w = FlatVertices(curve);
        if (w.size() < 2)
            return false;
        // Taken before trimming, so the top cut is measured from the original top.
        const CRect2D box = BoundsOf(w);
        if (params.cutoutOffset[0] > ModelLengthTolerance())
            w = KeepFromLastCrossingY(w, params.cutoutOffset[0]);
        if (params.cutoutOffset[1] > ModelLengthTolerance())
            w = KeepUpToFirstCrossingY(w, box.top - params.cutoutOffset[1]);
        if (params.cutoutOffset[0] > ModelLengthTolerance())
            for (CPoint2D& p : w)
                p.y -= params.cutoutOffset[0];
        CCurve cut;
        SetPolyline(cut, w);
        if (!SampleCurveByHeight(samples, cut, n))
            return false;
        Points through;
        for (const auto& p : samples)
            through.emplace_back(p->x, p->y);
        SetPolyline(working, RemoveCollinear(through, ModelLengthTolerance()));
        return true;
    }
    CCurve fitted;
    FitToPart(curve, fitted, heightMode);
    if (!SampleCurveByHeight(samples, fitted, n))
        return false;
    working.Copy(fitted);
    return true;
}

// Reads x of the given curve as an arc length at the greatest radius, the same convention as the
// linear twist.
bool CTwistRotPart::BuildCustomTwist()
{
    const double r0 = revolutionCurves[0].GetExtents().right;
    if (!(r0 > 0) || twistCurve.GetKind() <= 0)
        return false;
    m_twistScale = 1.0 / r0;
    CCurve working;
    return SampleCustomCurve(twistCurve, params.twistHeightMode, m_twistSamples, working);
}

// Fills one offset per level: plane 0 is added to x of the sections, plane 1 to y. A custom axis
// needs a curve; otherwise the axis is a vertical line with zero offsets.
bool CTwistRotPart::BuildAxis(int plane)
{
    CPointList& samples = m_axisSamples[plane];
    samples.RemoveAll();
    CCurve working;
    if (params.axisKind[plane] == 1)
        return axisCurves[plane].GetKind() > 0 &&
               SampleCustomCurve(axisCurves[plane], params.axisHeightMode[plane], samples, working);
    SetPolyline(axisCurves[plane], {CPoint2D(0, 0), CPoint2D(0, revolutionCurves[0].GetExtents().Height())});
    for (const auto& p : m_levels[0])
        samples.AddPoint(0, p->y);
    return true;
}

// --- sections, tracks and mesh -------------------------------------------------------------------------

bool CTwistRotPart::BuildSectionsAndCuts()
{
    // Builds one section per level by one of two routes. If the twist slides the cuts around the
    // ellipse, the shape differs by level and the corners are computed anew each time. Otherwise
    // one template is scaled and turned.
    m_sectionConcavityWarning = 0;
    m_sections.RemoveAllPolylines();
    m_cutEdgeLines.RemoveAllPolylines();
    m_cutTracks.RemoveAllPolylines();
    const int n = GetLevelCount();
    const bool multi = params.enableMultiquadrant != 0;
    const auto radius = [&](int q, int level) {
        const CPointList& l = m_levels[multi ? q : 0];
        return l.GetSize() == 0 ? 0.0 : l.GetAt(std::clamp(level, 0, l.GetSize() - 1))->x;
    };
    const auto axisOffset = [&](C3DPolyline& s, int level) {
        if (params.axisKind[0] != 1 && params.axisKind[1] != 1)
            return;
        const double dx = level < m_axisSamples[0].GetSize() ? m_axisSamples[0].GetAt(level)->x : 0.0;
        const double dy = level < m_axisSamples[1].GetSize() ? m_axisSamples[1].GetAt(level)->x : 0.0;
        for (auto& p : s) {
            p->x += dx;
            p->y += dy;
        }
    };
    if (params.rotationKind == 0 && params.twistMode == 1) {
        params.twistMode = 1;
        for (int i = 0; i < n; ++i) {
            C3DPolyline* s = m_sections.AddNewPolyline();
            params.enableMultiquadrant = 0;
            for (int c = 0; c < GetCutCount(); ++c)
                s->AddPointCopy(GetCutCorner(c, i));
            params.enableMultiquadrant = multi ? 1 : 0;
            if (multi) {
                const double r0 = radius(0, i);
                for (auto& p : *s) {
                    // GetCutCorner already applied the radius of quadrant 0, so it is divided out.
                    // Positive x takes quadrant 0 and the rest 2; positive y takes 1 and the rest
                    // 3. With radii 40 and 30 in quadrants 0 and 2, a corner at x = -40 moves to
                    // -30.
                    const double fx = r0 > 0 ? radius(p->x > 0 ? 0 : 2, i) / r0 : 0.0;
                    const double fy = r0 > 0 ? radius(p->y > 0 ? 1 : 3, i) / r0 : 0.0;
                    p->x *= fx;
                    p->y *= fy;
                    p->z = LevelHeight(i);
                }
            }
            axisOffset(*s, i);
            s->InvalidateCache();
        }
    } else {
        // Written back to the parameters, so a custom rotation also continues with mode 0, the
        // rigid turn.
        params.twistMode = 0;
        const double big = MaxRadius();
        for (int i = 0; i < n; ++i) {
            C3DPolyline* s = m_sections.AddNewPolyline();
            for (const auto& p : m_sectionTemplate) {
                C3DPoint v = *p;
                if (multi) {
                    // The template has the size of the greatest radius: at a level with half that
                    // radius the coordinates halve.
                    v.x *= big > 0 ? radius(v.x > 0 ? 0 : 2, i) / big : 0.0;
                    v.y *= big > 0 ? radius(v.y > 0 ? 1 : 3, i) / big : 0.0;
                } else {
                    const double f = big > 0 ? radius(0, i) / big : 0.0;
                    v.x *= f;
                    v.y *= f;
                }
                v.z = LevelHeight(i);
                s->AddPointCopy(v);
            }
            // Done before the axis offset because the correction measures angles about the origin,
            // which has to be the centre of the section.
            if (SectionHasConcavity(*s)) {
                if (params.fixSectionConcavities)
                    FixSectionConcavities(*s);
                else
                    m_sectionConcavityWarning = 1;
            }
            const double tw = GetTwistAngleAtLevel(i);
            if (std::fabs(tw) >= 1e-7)
                for (auto& p : *s)
                    RotateZ(*p, tw);
            // Comes after the twist; turning an already shifted section would swing its centre
            // around the origin.
            axisOffset(*s, i);
            s->InvalidateCache();
        }
    }
    if (m_sections.GetSize() == 0)
        return false;
    BuildCutTracks();
    return true;
}

// Track v follows the edge from vertex v - 1 to v through the levels, storing the distance from
// the origin, the height and the outward angle. The tracks are created from the first section, so
// vertices need the same index in each section.
void CTwistRotPart::BuildCutTracks()
{
    for (int i = 0; i < m_sections.GetSize(); ++i) {
        const C3DPolyline& s = *m_sections[i];
        C3DPolyline* edges = m_cutEdgeLines.AddNewPolyline();
        if (i == 0)
            for (int v = 0; v < s.GetSize(); ++v)
                m_cutTracks.AddNewPolyline();
        const int count = std::min(s.GetSize(), m_cutTracks.GetSize());
        for (int v = 0; v < count; ++v) {
            const C3DPoint& a = *s[(v + s.GetSize() - 1) % s.GetSize()];
            const C3DPoint& b = *s[v];
            const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
            const double ex = b.x - a.x, ey = b.y - a.y;
            // A very short edge or a midpoint near the origin gives no reliable direction and is
            // skipped. Positions in a track therefore need not equal level numbers.
            if (std::hypot(ex, ey) < kTrackMinLength || std::hypot(mx, my) < kTrackMinLength)
                continue;
            const double t = std::atan2(ey, ex);
            double u = t - kPi / 2;
            C3DPolyline& track = *m_cutTracks[v];
            if (i > 0 && track.GetSize() > 0) {
                const double last = track.back()->z;
                // Keeps the angle within half a turn of the previous one, so the track does not
                // jump. After 3.0, an angle of -3.1 becomes about 3.18.
                while (u - last > kPi)
                    u -= kTwoPi;
                while (last - u > kPi)
                    u += kTwoPi;
            }
            // Projects the midpoint onto the outward normal, which gives the distance of the whole
            // cut line. For the midpoint (3,4) and angle 0 it is 3.
            const double distance = std::hypot(mx, my) * std::cos(u - std::atan2(my, mx));
            track.AddPoint(distance, a.z, u);
            edges->AddPoint(mx, my, t);
        }
    }
}

namespace {

// A section ring with its coincident neighbours taken as one point: owner[i]
// is the merged point that stands for vertex i. Writing the merged points
// back through the owners restores every vertex in its own place.
struct MergedRing {
    std::vector<C3DPoint> points;
    std::vector<int> owner;
};

// A vertex is compared with the merged point, not with its direct predecessor, so a chain of small
// steps cannot merge points that lie far apart.
MergedRing MergeCoincident(const std::vector<C3DPoint>& ring)
{
    const double tol = ModelLengthTolerance();
    MergedRing m;
    for (const C3DPoint& p : ring) {
        // A point absorbs the next ones while they lie on it.
        if (!m.points.empty() && Manhattan(m.points.back(), p) < tol) {
            m.owner.push_back(static_cast<int>(m.points.size()) - 1);
            continue;
        }
        m.owner.push_back(static_cast<int>(m.points.size()));
        m.points.push_back(p);
    }
    // Across the wrap-around the last point absorbs the first.
    if (m.points.size() > 1 && Manhattan(m.points.back(), m.points.front()) < tol) {
        const int last = static_cast<int>(m.points.size()) - 1;
        // Erasing the first point shifts the indices down by one, and its vertices pass to the
        // last point. With four points, owners 0, 1, 2, 3 become 2, 0, 1, 2.
        for (int& o : m.owner)
            o = o == 0 ? last - 1 : o - 1;
        m.points.erase(m.points.begin());
    }
    return m;
}

// Restores the original vertex count. The merged points may have moved since, but their number
// must be unchanged or the owners would point wrongly.
std::vector<C3DPoint> Expand(const MergedRing& m)
{
    std::vector<C3DPoint> ring;
    ring.reserve(m.owner.size());
    for (const int o : m.owner)
        ring.push_back(m.points[o]);
    return ring;
}

std::vector<C3DPoint> RingOf(const C3DPolyline& s)
{
    std::vector<C3DPoint> ring;
    for (const auto& p : s)
        ring.push_back(*p);
    return ring;
}

// Takes the ring as closed by wrapping the index. Fewer than three points have no turn and count
// as not concave.
bool HasConcaveTurn(const std::vector<C3DPoint>& p)
{
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i)
        if (TurnZ(p[i], p[(i + 1) % n], p[(i + 2) % n]) < kConcaveTurn)
            return true;
    return false;
}

// Edges that do not advance counter-clockwise about the axis collapse to
// their midpoints; whether one did.
bool CollapseBackwardEdges(std::vector<C3DPoint>& p)
{
    bool changed = false;
    const std::size_t n = p.size();
    for (std::size_t c = 0; c < n; ++c) {
        C3DPoint& a = p[c];
        C3DPoint& b = p[(c + 1) % n];
        // Edges already collapsed are passed over; otherwise they would report a change in each
        // pass and the caller would never stop early.
        if (Manhattan(a, b) < 1e-7)
            continue;
        const double a1 = std::atan2(a.y, a.x);
        double a2 = std::atan2(b.y, b.x);
        while (a2 < a1)
            a2 += kTwoPi;
        while (a2 > a1 + kTwoPi)
            a2 -= kTwoPi;
        if (std::fmod(a2 - a1, kTwoPi) < 1e-7 || a2 - a1 > kPi) {
            C3DPoint middle;
            middle.SetMidpoint(a, b);
            // Both ends move at once, so the next edge in this same pass already starts from the
            // midpoint.
            a = middle;
            b = middle;
            changed = true;
        }
    }
    return changed;
}

// Concave corners moved onto the chord of their neighbours; whether one moved
// farther than a track step.
bool PullConcaveCorners(std::vector<C3DPoint>& p)
{
    bool changed = false;
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        const C3DPoint& a = p[i];
        C3DPoint& b = p[(i + 1) % n];
        const C3DPoint& c = p[(i + 2) % n];
        if (TurnZ(a, b, c) >= kConcaveTurn)
            continue;
        const double dx = c.x - a.x, dy = c.y - a.y, len2 = dx * dx + dy * dy;
        // Foot of the corner on the chord, kept between its ends. For (0,0), (5,1), (10,0) the
        // turn is -10 and the corner drops to (5,0). If both neighbours coincide, the corner moves
        // onto them.
        const double t = len2 > 0 ? std::clamp(((b.x - a.x) * dx + (b.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
        const double nx = a.x + t * dx, ny = a.y + t * dy;
        if (std::hypot(nx - b.x, ny - b.y) > kTrackMinLength)
            changed = true;
        b.x = nx;
        b.y = ny;
    }
    return changed;
}

// Writes only x and y, so the height stays. The ring must not have more points than the section.
void WriteRing(C3DPolyline& s, const std::vector<C3DPoint>& ring)
{
    for (std::size_t i = 0; i < ring.size(); ++i) {
        s[static_cast<int>(i)]->x = ring[i].x;
        s[static_cast<int>(i)]->y = ring[i].y;
    }
    s.InvalidateCache();
}

}  // namespace

// Duplicates are merged first: an edge without length makes the cross product zero and would hide
// the corner it sits on.
bool CTwistRotPart::SectionHasConcavity(const C3DPolyline& s) const
{
    return HasConcaveTurn(MergeCoincident(RingOf(s)).points);
}

// First removes edges that run backwards, then pulls in concave corners. Vertices end up
// coincident rather than deleted, since tracks and mesh pair sections by vertex index.
void CTwistRotPart::FixSectionConcavities(C3DPolyline& s) const
{
    const int passes = std::max(1, GetCutCount());
    MergedRing merged = MergeCoincident(RingOf(s));
    // The work happens in the condition: it repeats until a pass changes nothing, at most once per
    // cut.
    for (int pass = 0; pass < passes && CollapseBackwardEdges(merged.points); ++pass) {
    }
    // Collapsed edges left new coincident points. Expanding before merging again keeps an owner
    // for each original vertex.
    merged = MergeCoincident(Expand(merged));
    for (int pass = 0; pass < passes && PullConcaveCorners(merged.points); ++pass) {
    }
    WriteRing(s, Expand(merged));
}

// Closes the ends with fans around the axis, joins neighbouring sections with triangles and
// collects wireframe lines as paired start and end points. The sections must already exist.
bool CTwistRotPart::BuildMesh()
{
    m_mesh.solids.clear();
    m_wireStarts.RemoveAllPoints();
    m_wireEnds.RemoveAllPoints();
    CStlSolid& solid = *m_mesh.solids.AddNewSolid();
    C3DTriangleArray& triangles = solid.triangles;
    const int levels = m_sections.GetSize();
    if (levels == 0)
        return false;
    const auto line = [&](const C3DPoint& a, const C3DPoint& b) {
        m_wireStarts.AddPointCopy(a);
        m_wireEnds.AddPointCopy(b);
    };
    const auto axisAt = [&](int level, double z) {
        const double x = level < m_axisSamples[0].GetSize() ? m_axisSamples[0].GetAt(level)->x : 0.0;
        const double y = level < m_axisSamples[1].GetSize() ? m_axisSamples[1].GetAt(level)->x : 0.0;
        return C3DPoint(x, y, z);
    };
    // Neighbours that coincide (a section shrunk onto the axis) share one
    // point, so that the facets around them meet edge to edge.
    std::vector<std::unique_ptr<C3DPolyline>> snapped;
    // Works on copies, so m_sections keeps its own coordinates.
    for (const auto& section : m_sections) {
        auto& s = *snapped.emplace_back(std::make_unique<C3DPolyline>());
        for (const auto& p : *section)
            s.AddPointCopy(*p);
        const int n = s.GetSize();
        // Copies the exact coordinates forward along a run. The tests below skip edges this short,
        // and leftover differences would open gaps between the facets around them.
        for (int v = 1; v < n; ++v)
            if (Manhattan(*s[v], *s[v - 1]) <= 1e-7)
                *s[v] = *s[v - 1];
        // The run across the wrap-around takes the last point.
        for (int v = 0; n > 1 && v < n - 1 && Manhattan(*s[v], *s[(v + n - 1) % n]) <= 1e-7; ++v)
            *s[v] = *s[(v + n - 1) % n];
    }
    const auto section = [&](int i) -> const C3DPolyline& { return *snapped[i]; };
    const CPoint2D start = GetWorkingEndPoint(0, 0), end = GetWorkingEndPoint(0, 1);
    // A profile that starts at the origin already closes on the axis and needs no cap.
    if (std::fabs(start.x) + std::fabs(start.y) > 1e-7) {
        const C3DPolyline& s = section(0);
        for (int t = 0; t < s.GetSize(); ++t) {
            const C3DPoint& p = *s[t];
            const C3DPoint& prev = *s[(t + s.GetSize() - 1) % s.GetSize()];
            if (Manhattan(p, prev) <= 1e-7)
                continue;
            // The ring runs counter-clockwise, so this order faces down. The top cap swaps the
            // first two points to face up.
            triangles.AddTriangle(p, prev, axisAt(0, prev.z));
            line(p, prev);
        }
    }
    if (std::fabs(end.x) + std::fabs(end.y) > 1e-7) {
        const C3DPolyline& s = section(levels - 1);
        for (int t = 0; t < s.GetSize(); ++t) {
            const C3DPoint& p = *s[t];
            const C3DPoint& prev = *s[(t + s.GetSize() - 1) % s.GetSize()];
            if (Manhattan(p, prev) <= 1e-7)
                continue;
            triangles.AddTriangle(prev, p, axisAt(levels - 1, prev.z));
            line(prev, p);
        }
    }
    const bool wireCuts = GetCutCount() <= kMaxWireframeCuts;
    for (int w = 0; w + 1 < levels; ++w) {
        const C3DPolyline& lower = section(w);
        const C3DPolyline& upper = section(w + 1);
        // Vertices are joined by index, so two sections of different size cannot be connected.
        if (lower.GetSize() != upper.GetSize())
            return false;
        bool corner = false;
        if (w + 2 < m_levels[0].GetSize()) {
            const CPoint2D& l0 = *m_levels[0].GetAt(w);
            const CPoint2D& l1 = *m_levels[0].GetAt(w + 1);
            const CPoint2D& l2 = *m_levels[0].GetAt(w + 2);
            // The bend of quadrant 0's profile at level w + 1, which is why the ring is drawn on
            // the upper section. A vertical run followed by a horizontal one bends by 90 degrees
            // and gets one.
            const double turn = std::fmod(
                std::fabs(std::atan2(l1.y - l0.y, l1.x - l0.x) - std::atan2(l2.y - l1.y, l2.x - l1.x)), kTwoPi);
            corner = turn > kCornerTurnMin && turn < kCornerTurnMax;
        }
        const int n = lower.GetSize();
        for (int v = 0; v < n; ++v) {
            const int p = (v + n - 1) % n;
            const C3DPoint &a = *lower[p], &b = *lower[v], &a2 = *upper[p], &b2 = *upper[v];
            // The side face is split along the diagonal from b to a2, both halves facing outwards.
            // If one edge has shrunk to a point, its triangle is left out and the other closes the
            // face.
            if (Manhattan(a, b) > 1e-7)
                triangles.AddTriangle(a, b, a2);
            if (Manhattan(a2, b2) > 1e-7)
                triangles.AddTriangle(b, b2, a2);
            if (wireCuts && std::fabs(a.z - a2.z) > 1e-7) {
                line(a, a2);
                line(b, b2);
            }
            if (corner && Manhattan(a2, b2) > 1e-7)
                line(a2, b2);
        }
    }
    triangles.extents.Reset();
    solid.Reset();
    return true;
}

// Returns the ring at the level nearest to a height: the section corners, or the edge midpoints if
// sections is false.
bool CTwistRotPart::GetSectionAtHeight(CCurve& out, double height, bool sections) const
{
    const int levels = GetLevelCount();
    const C3DPolylineList& list = sections ? m_sections : m_cutEdgeLines;
    if (levels < 2 || list.GetSize() == 0)
        return false;
    // The levels are taken as evenly spread over the height. With a height of 100 and 41 levels
    // the step is 2.5, so a height of 26 gives 10.4 and picks level 10.
    const double step = params.height / (levels - 1);
    const double c = height / step;
    if (c < -1e-7 || c > levels + 1e-7)
        return false;
    // Adding a half rounds to the nearest level, and the clamp keeps values just past either end
    // inside the list.
    const int level = std::clamp(static_cast<int>(c + 0.5), 0, list.GetSize() - 1);
    Points ring;
    for (const auto& p : *list[level])
        ring.emplace_back(p->x, p->y);
    if (ring.size() < 2)
        return false;
    if (std::hypot(ring.front().x - ring.back().x, ring.front().y - ring.back().y) > 1e-7)
        ring.push_back(ring.front());
    SetPolyline(out, ring);
    return true;
}

// --- the pipeline --------------------------------------------------------------------------------------

bool CTwistRotPart::Generate()
{
    // Cleared first, so a failure before BuildMesh leaves an empty mesh and wireframe instead of
    // those of the previous run.
    m_mesh.solids.clear();
    m_wireStarts.RemoveAllPoints();
    m_wireEnds.RemoveAllPoints();
    m_concavitiesFixed = 0;
    const int quadrants = params.enableMultiquadrant ? 4 : 1;
    // Runs upwards because later quadrants scale to quadrant 0 or copy quadrant q - 2 in its
    // finished state.
    for (int q = 0; q < quadrants; ++q) {
        workingRevolutionCurves[q].Clear(false, false);
        bool ok = false;
        if (params.revolutionKind[q] == 0)
            ok = BuildLineArcRevolutionCurve(q);
        else if (params.revolutionKind[q] == 1)
            ok = PrepareCustomRevolutionCurve(q);
        if (!ok)
            return false;
        if (!ApplyCutoutsAndMinAxisDist(q) || !SampleRevolutionProfile(q))
            return false;
    }
    // Has to precede the twist and axis steps, which take their sample count from the levels.
    if (!EqualizeQuadrantLevels())
        return false;
    if (params.twistKind == 0 && !BuildLinearTwist())
        return false;
    if (params.twistKind == 1 && !BuildCustomTwist())
        return false;
    // Follows the twist because the cut points and section corners already include twist angles.
    if (params.rotationKind == 0 && !BuildSimpleRotation())
        return false;
    if (params.rotationKind == 1 && !BuildCustomRotation())
        return false;
    if (params.rotationKind != 0 && params.rotationKind != 1)
        return false;
    for (int plane = 0; plane < 2; ++plane)
        if (!BuildAxis(plane))
            return false;
    if (!BuildSectionsAndCuts())
        return false;
    return BuildMesh();
}
