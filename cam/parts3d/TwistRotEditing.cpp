// Editing the generator curves of a TwistRot part: each operation answers 1
// when it changed the curve and 0 when it refused (the curve as it was).

#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/TwistRotGeometry.h"
#include "cam/parts3d/TwistRotMessages.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace twistrot;

namespace {

constexpr double kPi = std::numbers::pi;
// Slant angles are held within 80 degrees.
constexpr double kMaxSlant = 1.3962634015954636;
// Scale factors below this are refused.
constexpr double kMinScale = 0.001;
// The ends of a section quarter lie at least this apart in x and in y.
constexpr double kMinQuarterSpan = 1.0;
// A vertex nearer than this to the axis ends a polygon profile.
constexpr double kAxisReach = 1e-7;

enum TwistRotMessage : int {
    IDS_CLOSED_GENERATOR = 64736,
};

// Keeps the line through about along the direction in place and slides the rest parallel to it.
// With direction (1, 0), about at the origin and 45 degrees, (0, 3) lies 3 across and moves to (3,
// 3). The direction must have unit length, and callers limit the angle because the tangent grows
// without bound towards 90 degrees. The curve comes back as a polyline.
void ShearCurve(CCurve& curve, const CPoint2D& about, double dirX, double dirY, double angle)
{
    Points p = FlatVertices(curve);
    const double t = std::tan(angle);
    // Shift along the direction, in proportion to the distance across it.
    for (CPoint2D& v : p) {
        const double across = -(v.x - about.x) * dirY + (v.y - about.y) * dirX;
        v.x += dirX * across * t;
        v.y += dirY * across * t;
    }
    SetPolyline(curve, p);
}

// Mirrors about the middle height of the extents, so the curve stays within the same box.
int FlipVertically(CCurve& c)
{
    if (c.GetKind() <= 0)
        return 0;
    const CRect2D box = c.GetExtents();
    const double cy = (box.top + box.bottom) / 2;
    c.Mirror(CPoint2D(0, cy), CPoint2D(1, cy));
    // Mirroring swaps the upper and lower ends; reversing makes a curve that ran upwards run
    // upwards again.
    ReverseDirection(c);
    return 1;
}

// Heights do not change here, so unlike the vertical flip the direction can stay.
int FlipHorizontally(CCurve& c)
{
    if (c.GetKind() <= 0)
        return 0;
    const CRect2D box = c.GetExtents();
    const double cx = (box.left + box.right) / 2;
    c.Mirror(CPoint2D(cx, 0), CPoint2D(cx, 1));
    return 1;
}

int MoveAcross(CCurve& c, double dx)
{
    if (c.GetKind() <= 0)
        return 0;
    c.MoveCurve(dx, 0);
    return 1;
}

// Signs are dropped, so a negative factor scales without mirroring: -2 and 2 count as an even
// scale of 2. Uneven factors go through ScaleCurveXY, which leaves a polyline.
int ScaleAbout0(CCurve& c, double kx, double ky)
{
    if (c.GetKind() <= 0 || std::fabs(kx) < kMinScale)
        return 0;
    kx = std::fabs(kx);
    ky = std::fabs(ky);
    if (std::fabs(kx - ky) >= 1e-7)
        CTwistRotPart::ScaleCurveXY(c, CPoint2D(0, 0), kx, ky);
    else
        c.Scale(CPoint2D(0, 0), kx);
    return 1;
}

// Facets have one more end point than their number, so 4 facets ask for 5 points, and n below 1 is
// treated as one facet. A curve of zero length is refused because it cannot be divided.
int MakeFacets(CCurve& c, int n)
{
    if (c.GetKind() <= 0)
        return 0;
    const Points p = FlatVertices(c);
    if (p.size() < 2 || !(PolylineLength(p) > 0))
        return 0;
    SetPolyline(c, DividePolyline(p, std::max(n, 1) + 1));
    return 1;
}

void ReverseIfDownward(CCurve& curve)
{
    CPoint2D a, b;
    if (curve.GetEndPoint(0, a) && curve.GetEndPoint(1, b) && a.y > b.y)
        ReverseDirection(curve);
}

}  // namespace

// Works on the flattened vertices, since an arc scaled unevenly would no longer be an arc.
void CTwistRotPart::ScaleCurveXY(CCurve& curve, const CPoint2D& centre, double kx, double ky)
{
    Points p = FlatVertices(curve);
    for (CPoint2D& v : p) {
        v.x = centre.x + (v.x - centre.x) * kx;
        v.y = centre.y + (v.y - centre.y) * ky;
    }
    SetPolyline(curve, p);
}

// Takes n points at even heights between the curve's two ends; from 0 to 10 with n = 5 the heights
// are 0, 2.5, 5, 7.5 and 10. The ends are taken as they are. Inner heights take the largest x, so
// an undercut disappears behind the outermost point. On failure the output is empty.
bool CTwistRotPart::SampleCurveByHeight(CPointList& out, CCurve& curve, int n)
{
    out.RemoveAll();
    const Points p = FlatVertices(curve);
    if (p.size() < 2 || n < 2)
        return false;
    const CPoint2D a = p.front(), b = p.back();
    out.AddPoint(a.x, a.y);
    for (int i = 1; i + 1 < n; ++i) {
        const double y = a.y + (b.y - a.y) * i / (n - 1);
        const auto crossings = CrossingsY(p, y);
        // A height that the curve does not cross gives no point, and a partial list would break
        // the even spacing, so the whole sampling fails.
        if (crossings.empty()) {
            out.RemoveAll();
            return false;
        }
        double x = crossings.front().point.x;
        for (const Crossing& c : crossings)
            x = std::max(x, c.point.x);
        out.AddPoint(x, y);
    }
    out.AddPoint(b.x, b.y);
    return true;
}

// Samples into a separate list, so points stays untouched when the result is false.
bool CTwistRotPart::ResamplePointList(CPointList& points, int n)
{
    if (points.GetSize() < 2)
        return false;
    Points through;
    for (const auto& p : points)
        through.emplace_back(p->x, p->y);
    CCurve polyline;
    SetPolyline(polyline, through);
    CPointList resampled;
    if (!SampleCurveByHeight(resampled, polyline, n))
        return false;
    points.RemoveAll();
    points.Append(resampled, true);
    return true;
}

// Builds the right half of a regular polygon, running from the axis at the bottom to the axis at
// the top. A square of side 10, rotated, gives (0, -5), (5, -5), (5, 5) and (0, 5); unrotated it
// gives about (0, -7.07), (7.07, 0) and (0, 7.07).
int CTwistRotPart::MakePolygonRevolutionCurve(int sides, double sideLength, bool rotated)
{
    if (sides < 3 || !(sideLength > 0))
        return 0;
    const int q = std::clamp(params.activeQuadrant, 0, 3);
    // The radius of the circle through the vertices: half a side divided by the sine of half the
    // angle it spans.
    const double r = sideLength / std::sin(kPi / sides) / 2;
    const auto vertex = [&](int i) {
        // Counting starts at the bottom, at -90 degrees; rotated adds half a step, which turns a
        // bottom corner into a flat bottom side.
        const double t = i * 2 * kPi / sides + (rotated ? kPi / sides : 0.0) - kPi / 2;
        return CPoint2D(r * std::cos(t), r * std::sin(t));
    };
    Points p;
    const CPoint2D v0 = vertex(0);
    p.emplace_back(0.0, v0.y);
    if (rotated || sides % 2 != 0)
        p.push_back(v0);
    for (int i = 1; i <= sides; ++i) {
        // The first vertex past the axis is pulled onto it at its own height, which closes a flat
        // top. A top vertex that should lie on the axis may come out with a tiny positive x, so
        // the loop ends on kAxisReach, not on zero.
        CPoint2D v = vertex(i);
        if (v.x <= 0)
            v.x = 0;
        p.push_back(v);
        if (v.x < kAxisReach)
            break;
    }
    SetPolyline(revolutionCurves[q], p);
    // The custom height is kept for quadrant 0 alone; the other quadrants leave it as it is.
    if (q == 0)
        params.originalCustomHeight = BoundsOf(p).Height();
    return 1;
}

// Brings a drawn curve into the generator's position: right of the axis, lowest point at height 0,
// running upwards. The work is done on a copy, and the stored curve is replaced at the end.
int CTwistRotPart::SetRevolutionCurve(const CCurve& source)
{
    const int q = std::clamp(params.activeQuadrant, 0, 3);
    CCurve& r = revolutionCurves[q];
    if (source.GetKind() <= 0)
        return 0;
    CCurve copy;
    copy.Copy(source);
    if (q == 0)
        params.originalCustomHeight = copy.GetExtents().Height();
    // A closed curve is reported but still taken.
    if (copy.IsClosed())
        ReportMessage(IDS_CLOSED_GENERATOR, {}, MessageType::Information);
    CRect2D box = copy.GetExtents();
    // A curve whose middle lies left of the axis is mirrored to the right, so that less of it
    // needs to be shifted.
    if ((box.left + box.right) / 2 < 0) {
        copy.Mirror(CPoint2D(0, 0), CPoint2D(0, 1));
        box = copy.GetExtents();
    }
    // The shift brings the leftmost point onto the axis. If both ends would then lie beyond the
    // minimum distance, the whole curve moves out further: with left = -3, a minimum of 2 and ends
    // at 4 and 1, the shift grows from 3 to 5.5 and the leftmost point lands at 2.5. A curve
    // already right of the axis keeps its x.
    double a = box.left < 0 ? -box.left : 0.0;
    CPoint2D s, e;
    if (a > 0 && copy.GetEndPoint(0, s) && copy.GetEndPoint(1, e) && s.x + a > params.minAxisDistInternal &&
        e.x + a > params.minAxisDistInternal)
        a += params.minAxisDistInternal + 0.5;
    copy.MoveCurve(a, -box.bottom);
    // Needed after the mirroring and moving too, since neither changes which end is the lower one.
    ReverseIfDownward(copy);
    r.Copy(copy);
    return 1;
}

int CTwistRotPart::FlipRevolutionCurveVertically()
{
    return FlipVertically(revolutionCurves[std::clamp(params.activeQuadrant, 0, 3)]);
}

int CTwistRotPart::FlipRevolutionCurveHorizontally()
{
    return FlipHorizontally(revolutionCurves[std::clamp(params.activeQuadrant, 0, 3)]);
}

int CTwistRotPart::MoveRevolutionCurve(double dx)
{
    return MoveAcross(revolutionCurves[std::clamp(params.activeQuadrant, 0, 3)], dx);
}

int CTwistRotPart::ScaleRevolutionCurve(double kx, double ky)
{
    return ScaleAbout0(revolutionCurves[std::clamp(params.activeQuadrant, 0, 3)], kx, ky);
}

// Slides the points along the line between the curve's ends, in proportion to their distance from
// that line. With the line vertical and 45 degrees, a point 2 to its right moves down by 2, while
// points on the line stay. The ends of the working curve are preferred when there is one.
int CTwistRotPart::SlantRevolutionCurveHorizontally(double angle)
{
    const int q = std::clamp(params.activeQuadrant, 0, 3);
    CCurve& r = revolutionCurves[q];
    if (r.GetKind() <= 0)
        return 0;
    angle = std::clamp(angle, -kMaxSlant, kMaxSlant);
    const bool haveWorking = workingRevolutionCurves[q].GetKind() > 0;
    CPoint2D a = haveWorking ? GetWorkingEndPoint(q, 0) : CPoint2D(0, 0);
    CPoint2D b = haveWorking ? GetWorkingEndPoint(q, 1) : CPoint2D(0, 0);
    if (!haveWorking && (!r.GetEndPoint(0, a) || !r.GetEndPoint(1, b)))
        return 0;
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // The direction is divided by this length, so ends that coincide are refused.
    if (len < 1e-12)
        return 0;
    ShearCurve(r, CPoint2D((a.x + b.x) / 2, (a.y + b.y) / 2), (b.x - a.x) / len, (b.y - a.y) / len, angle);
    return 1;
}

// Shifts points sideways by their height above or below one fixed end.
int CTwistRotPart::SlantRevolutionCurveVertically(double angle)
{
    const int q = std::clamp(params.activeQuadrant, 0, 3);
    CCurve& r = revolutionCurves[q];
    if (r.GetKind() <= 0)
        return 0;
    angle = std::clamp(angle, -kMaxSlant, kMaxSlant);
    const bool haveWorking = workingRevolutionCurves[q].GetKind() > 0;
    // The sign picks the fixed end. On a curve running upwards, 45 degrees holds an upper end at
    // height 10 and moves a point at height 4 by -6; a negative angle holds the lower end, and
    // points above it move left as well.
    const int end = angle >= 0 ? 1 : 0;
    CPoint2D about = haveWorking ? GetWorkingEndPoint(q, end) : CPoint2D(0, 0);
    if (!haveWorking && !r.GetEndPoint(end, about))
        return 0;
    ShearCurve(r, about, 1.0, 0.0, angle);
    return 1;
}

namespace {

// A twist or axis generator from a drawn curve: running upwards from (0, 0),
// as high as revolution curve 0, sampled by height when it turns back down.
int SetHeightCurve(CCurve& target, const CCurve& source, double height, int levels)
{
    CCurve copy;
    copy.Copy(source);
    CPoint2D s, e;
    if (!copy.GetEndPoint(0, s) || !copy.GetEndPoint(1, e))
        return 0;
    target.Clear(false, false);
    if (s.y > e.y) {
        ReverseDirection(copy);
        // The start changed with the direction, and the move below needs the new one.
        copy.GetEndPoint(0, s);
    }
    const CRect2D box = copy.GetExtents();
    copy.MoveCurve(-s.x, -box.bottom);
    // Stretches the height alone, so a curve drawn 50 high for a part of 200 gets a factor of 4
    // while its x offsets stay. A flat curve has no height to divide by and is not stretched.
    if (box.Height() > 0)
        CTwistRotPart::ScaleCurveXY(copy, CPoint2D(0, 0), 1.0, height / box.Height());
    const Points divided = DividePolyline(FlatVertices(copy), std::max(levels, 2));
    bool monotonic = true;
    // The divided points serve just for this test. When none is lower than the one before, the
    // copy itself is stored, with its own shape.
    for (std::size_t i = 1; i < divided.size(); ++i)
        monotonic = monotonic && divided[i].y >= divided[i - 1].y;
    if (monotonic) {
        target.Copy(copy);
        return 1;
    }
    CPointList samples;
    if (!CTwistRotPart::SampleCurveByHeight(samples, copy, std::max(levels, 2)))
        return 0;
    Points through;
    for (const auto& p : samples)
        through.emplace_back(p->x, p->y);
    // Sampling gives points at even heights; those that lie on a straight line within the model
    // tolerance are dropped again.
    SetPolyline(target, RemoveCollinear(through, ModelLengthTolerance()));
    return 1;
}

}  // namespace

// The height comes from revolution curve 0 at the time of the call, so that curve has to be set
// first.
int CTwistRotPart::SetTwistCurve(const CCurve& curve)
{
    return SetHeightCurve(twistCurve, curve, revolutionCurves[0].GetExtents().Height(), GetLevelCount());
}

int CTwistRotPart::SetAxisCurve(int plane, const CCurve& curve)
{
    if (plane != 0 && plane != 1)
        return 0;
    return SetHeightCurve(axisCurves[plane], curve, revolutionCurves[0].GetExtents().Height(), GetLevelCount());
}

// Builds the full closed outline around (0, 0), with the same radius and starting angle as the
// revolution polygon. A square of side 10 is about 14.14 wide unrotated and 10 wide rotated.
int CTwistRotPart::MakePolygonRotationCurve(int sides, double sideLength, bool rotated)
{
    if (sides < 3 || !(sideLength > 0))
        return 0;
    const double r = sideLength / std::sin(kPi / sides) / 2;
    Points p;
    for (int i = 0; i <= sides; ++i) {
        const double t = i * 2 * kPi / sides + (rotated ? kPi / sides : 0.0) - kPi / 2;
        p.emplace_back(r * std::cos(t), r * std::sin(t));
    }
    // The angle after a full turn gives slightly different coordinates, so the last vertex is set
    // equal to the first to close the outline exactly.
    p.back() = p.front();
    SetPolyline(rotationCurve, p);
    params.originalCustomWidth = BoundsOf(p).Width();
    return 1;
}

int CTwistRotPart::FlipRotationCurveVertically()
{
    return FlipVertically(rotationCurve);
}

int CTwistRotPart::FlipRotationCurveHorizontally()
{
    return FlipHorizontally(rotationCurve);
}

// The stored width follows the curve; it takes the absolute factor because ScaleAbout0 ignores the
// sign too.
int CTwistRotPart::ScaleRotationCurve(double kx, double ky)
{
    if (!ScaleAbout0(rotationCurve, kx, ky))
        return 0;
    params.originalCustomWidth *= std::fabs(kx);
    return 1;
}

// Turns about (0, 0) by an angle in radians; a positive quarter turn takes (1, 0) to (0, 1).
int CTwistRotPart::RotateRotationCurve(double angle)
{
    if (rotationCurve.GetKind() <= 0)
        return 0;
    Points p = FlatVertices(rotationCurve);
    const double c = std::cos(angle), s = std::sin(angle);
    for (CPoint2D& v : p)
        v = CPoint2D(v.x * c - v.y * s, v.x * s + v.y * c);
    SetPolyline(rotationCurve, p);
    return 1;
}

int CTwistRotPart::FlipTwistCurveVertically()
{
    return FlipVertically(twistCurve);
}

int CTwistRotPart::FlipTwistCurveHorizontally()
{
    return FlipHorizontally(twistCurve);
}

int CTwistRotPart::MoveTwistCurve(double dx)
{
    return MoveAcross(twistCurve, dx);
}

int CTwistRotPart::ScaleTwistCurve(double kx, double ky)
{
    return ScaleAbout0(twistCurve, kx, ky);
}

// The fixed point is (0, 0), so what lies at height 0 stays and the shift grows with the height.
int CTwistRotPart::SlantTwistCurveVertically(double angle)
{
    if (twistCurve.GetKind() <= 0)
        return 0;
    ShearCurve(twistCurve, CPoint2D(0, 0), 1.0, 0.0, std::clamp(angle, -kMaxSlant, kMaxSlant));
    return 1;
}

// Planes other than 0 and 1 answer 0 before the array is indexed; the other axis curve operations
// do the same.
int CTwistRotPart::FlipAxisCurveVertically(int plane)
{
    return plane == 0 || plane == 1 ? FlipVertically(axisCurves[plane]) : 0;
}

int CTwistRotPart::FlipAxisCurveHorizontally(int plane)
{
    return plane == 0 || plane == 1 ? FlipHorizontally(axisCurves[plane]) : 0;
}

int CTwistRotPart::MoveAxisCurve(int plane, double dx)
{
    return plane == 0 || plane == 1 ? MoveAcross(axisCurves[plane], dx) : 0;
}

int CTwistRotPart::ScaleAxisCurve(int plane, double kx, double ky)
{
    return plane == 0 || plane == 1 ? ScaleAbout0(axisCurves[plane], kx, ky) : 0;
}

int CTwistRotPart::SlantAxisCurveVertically(int plane, double angle)
{
    // The plane is tested first, and the short circuit keeps an invalid one from indexing the
    // array.
    if ((plane != 0 && plane != 1) || axisCurves[plane].GetKind() <= 0)
        return 0;
    ShearCurve(axisCurves[plane], CPoint2D(0, 0), 1.0, 0.0, std::clamp(angle, -kMaxSlant, kMaxSlant));
    return 1;
}

// Moves the stored curve so that the chosen end of the working curve would come to x = 0. With
// that end at 12 and the curve reaching to 40, it moves left by 12 and then reaches to 28.
int CTwistRotPart::AttachRevolutionCurveToAxis(int end)
{
    const int q = std::clamp(params.activeQuadrant, 0, 3);
    CCurve& r = revolutionCurves[q];
    if (r.GetKind() <= 0 || workingRevolutionCurves[q].GetKind() <= 0)
        return 0;
    const double x = GetWorkingEndPoint(q, end == 0 ? 0 : 1).x;
    // At least 1 unit of the curve must remain right of the axis; an end at 12 with a right edge
    // of 12.5 is refused with a message.
    if (r.GetExtents().right - x < 1.0) {
        ReportTwistRot(twistrot_msg::kNotValidForCurve, MessageType::Information);
        return 0;
    }
    r.MoveCurve(-x, 0);
    return 1;
}

int CTwistRotPart::MakeRevolutionCurveFacets(int n)
{
    return MakeFacets(revolutionCurves[std::clamp(params.activeQuadrant, 0, 3)], n);
}

int CTwistRotPart::MakeRotationCurveFacets(int n)
{
    return MakeFacets(rotationCurve, n);
}

int CTwistRotPart::MakeTwistCurveFacets(int n)
{
    return MakeFacets(twistCurve, n);
}

int CTwistRotPart::MakeAxisCurveFacets(int plane, int n)
{
    return plane == 0 || plane == 1 ? MakeFacets(axisCurves[plane], n) : 0;
}

// Switching off makes quadrant 0 active again and leaves the other curves stored. Switching on
// copies quadrant 0 to the other three, but asks first if quadrant 1 already has a curve; the
// answer no keeps the curves while the mode stays on.
void CTwistRotPart::EnableMultiquadrant(bool on)
{
    params.enableMultiquadrant = on ? 1 : 0;
    if (!on) {
        params.activeQuadrant = 0;
        return;
    }
    if (revolutionCurves[1].GetKind() > 0 &&
        !GetReporter().AskYesNo(twistrot_msg::kApplyMainToQuadrants, TwistRotText(twistrot_msg::kApplyMainToQuadrants)))
        return;
    for (int q = 1; q < 4; ++q) {
        params.revolutionKind[q] = params.revolutionKind[0];
        params.axisDistance[q] = params.axisDistance[0];
        params.bulge[q] = params.bulge[0];
        revolutionCurves[q].Copy(revolutionCurves[0]);
    }
}

// Accepts a closed outline and stores it centred on (0, 0). The checks come before the assignment,
// so a refusal leaves the section as it was. Islands are reported, and the outline is used without
// them.
int CTwistRotPart::SetRotationCurve(const CCurve& source)
{
    if (source.GetKind() <= 0)
        return 0;
    CCurve outline;
    outline.Copy(source);
    if (outline.GetKind() == CurveKind::Region) {
        if (GetIslandCount(outline) > 0)
            ReportTwistRot(twistrot_msg::kIslandsDropped, MessageType::Information);
        ConvertRegionToPolyline(outline);
    }
    Points p = FlatVertices(outline);
    // A closed triangle has four vertices, as the first is repeated at the end, so fewer cannot
    // enclose an area.
    if (p.size() < 4 || std::hypot(p.front().x - p.back().x, p.front().y - p.back().y) > ModelLengthTolerance())
        return 0;
    const CRect2D box = BoundsOf(p);
    if (box.Width() < ModelLengthTolerance() || box.Height() < ModelLengthTolerance())
        return 0;
    const CPoint2D centre = box.Center();
    for (CPoint2D& v : p)
        v = CPoint2D(v.x - centre.x, v.y - centre.y);
    // The ends may still differ within the tolerance; this makes them equal.
    p.back() = p.front();
    SetPolyline(rotationCurve, p);
    params.originalCustomWidth = box.Width();
    return 1;
}

// Builds a whole section from one open quarter by mirroring it twice. A quarter (8, 0), (0, 5)
// becomes (8, 0), (0, 5), (-8, 0), (0, -5), (8, 0).
int CTwistRotPart::SetRotationQuarterCurve(const CCurve& quarter)
{
    CCurve copy;
    copy.Copy(quarter);
    if (copy.GetKind() <= 0 || copy.IsClosed())
        return 0;
    Points p = FlatVertices(copy);
    if (p.size() < 2)
        return 0;
    double dx = p.back().x - p.front().x, dy = p.back().y - p.front().y;
    // The direction tests below rely on clear signs of dx and dy, which this minimum span ensures.
    if (std::fabs(dx) < kMinQuarterSpan || std::fabs(dy) < kMinQuarterSpan)
        return 0;
    // Brought to run left and up: from the x axis to the y axis.
    if (dx > 0 && dy < 0) {
        std::reverse(p.begin(), p.end());
    } else if (dx > 0 && dy > 0) {
        for (CPoint2D& v : p)
            v.x = -v.x;
    } else if (dx < 0 && dy < 0) {
        for (CPoint2D& v : p)
            v.y = -v.y;
    }
    // The last point is moved onto the y axis and the first onto the x axis, so the mirrored parts
    // join without a gap.
    const double mx = -p.back().x, my = -p.front().y;
    for (CPoint2D& v : p)
        v = CPoint2D(v.x + mx, v.y + my);
    // The half section: the quarter and its mirror about the y axis, reversed.
    Points whole = p;
    // Starts one past the last point, because that point lies on the mirror axis and would
    // otherwise appear twice.
    for (auto it = p.rbegin() + 1; it != p.rend(); ++it)
        whole.emplace_back(-it->x, it->y);
    // The whole: the half and its mirror about the x axis, reversed.
    const Points half = whole;
    for (auto it = half.rbegin() + 1; it != half.rend(); ++it)
        whole.emplace_back(it->x, -it->y);
    whole.back() = whole.front();
    CCurve closed;
    SetPolyline(closed, whole);
    CCurve region;
    // A quarter whose mirrored outline yields no region is refused before the stored section is
    // touched.
    if (!region.MakeRegionFromCurve(closed))
        return 0;
    if (!SetRotationCurve(region))
        return 0;
    // Set last, so a refused quarter does not change the kind.
    params.rotationKind = 1;
    return 1;
}

// Cuts the part between the positive x axis and the positive y axis out of the section. False when
// the section does not cross one of them; the output is then not written.
bool CTwistRotPart::GetRotationQuarterCurve(CCurve& out) const
{
    Points ring = FlatVertices(rotationCurve);
    if (ring.size() < 4)
        return false;
    // A negative area means the ring runs clockwise; it is reversed so that the way from the x
    // axis to the y axis is the short one.
    if (SignedArea(ring) < 0)
        std::reverse(ring.begin(), ring.end());
    // Started at its first crossing of the positive x axis.
    const auto onX = CrossingsY(ring, 0.0);
    const auto x = std::find_if(onX.begin(), onX.end(), [](const Crossing& c) { return c.point.x > 0; });
    if (x == onX.end())
        return false;
    Points turned = KeepFrom(ring, *x);
    const Points before = KeepUpTo(ring, *x);
    // The ring is joined again across its old start. That vertex ends the first part and begins
    // the second, so the second is added without it.
    turned.insert(turned.end(), before.begin() + 1, before.end());
    // Ended at its first crossing of the positive y axis.
    const auto onY = CrossingsX(turned, 0.0);
    const auto y = std::find_if(onY.begin(), onY.end(), [](const Crossing& c) { return c.point.y > 0; });
    if (y == onY.end())
        return false;
    SetPolyline(out, KeepUpTo(turned, *y));
    return true;
}

namespace {

// The flattened vertices become the knots of a spline, which is then turned back into a polyline.
// Two vertices span just a straight line, so at least three are needed.
int SmoothCurve(CCurve& c)
{
    if (c.GetKind() <= 0)
        return 0;
    const Points p = FlatVertices(c);
    SetPolyline(c, p);
    if (p.size() < 3)
        return 0;
    CPointList knots;
    for (const CPoint2D& v : p)
        knots.AddPoint(v.x, v.y);
    CCurve spline;
    if (!spline.MakeSplineThroughPoints(&knots) || !ConvertToPolyline(spline))
        return 0;
    c.Copy(spline);
    return 1;
}

// Every corner between two straight segments rounded (radius) or cut
// (chamfer length on both sides), the segment after a changed corner skipped.
int ChangeCorners(CCurve& c, double size, bool chamfer)
{
    std::vector<CSegment> pieces;
    if (c.GetKind() != CurveKind::Polyline || !c.GetSegments(pieces, true) || pieces.empty())
        return 0;
    const bool closed = c.IsClosed();
    CSegmentList segments;
    for (const CSegment& s : pieces)
        segments.AddCopy(s);
    int count = 0;
    // Corner i lies between segment i and the next one. Four segments have corners 0 to 2 when
    // open, and also corner 3 when closed, where the last segment meets the first. The size is
    // read again on each turn, as the calls work on the list itself.
    for (int i = 0; i < segments.GetSize() - (closed ? 0 : 1);) {
        const bool done = chamfer ? c.ChamferPolylineCorner(segments, i, size, size, 0, 0)
                                  : c.FilletPolylineVertex(segments, i, size);
        if (done) {
            ++count;
            i += 2;
        } else {
            ++i;
        }
    }
    if (count == 0)
        return 0;
    // Read after the loop, because changing the closing corner of a closed curve can move the
    // start of the first segment.
    const CSegment* start = segments.GetAt(0);
    CCurve rebuilt(-1);
    rebuilt.BeginPolyline(start->sx, start->sy);
    for (int i = 0; i < segments.GetSize(); ++i)
        rebuilt.AddSegment(*segments.GetAt(i));
    c.SetPath(rebuilt.TakePath(), false, CurveKind::Polyline);
    return 1;
}

}  // namespace

int CTwistRotPart::SmoothRevolutionCurve()
{
    return SmoothCurve(revolutionCurves[std::clamp(params.activeQuadrant, 0, 3)]);
}

int CTwistRotPart::FilletRevolutionCurve(double radius)
{
    // The last argument picks between rounding and cutting; here the size is a radius, in the
    // chamfer calls it is the length taken off on both sides.
    return ChangeCorners(revolutionCurves[std::clamp(params.activeQuadrant, 0, 3)], radius, false);
}

int CTwistRotPart::ChamferRevolutionCurve(double length)
{
    return ChangeCorners(revolutionCurves[std::clamp(params.activeQuadrant, 0, 3)], length, true);
}

int CTwistRotPart::SmoothRotationCurve()
{
    return SmoothCurve(rotationCurve);
}

int CTwistRotPart::FilletRotationCurve(double radius)
{
    return ChangeCorners(rotationCurve, radius, false);
}

int CTwistRotPart::ChamferRotationCurve(double length)
{
    return ChangeCorners(rotationCurve, length, true);
}

int CTwistRotPart::SmoothTwistCurve()
{
    return SmoothCurve(twistCurve);
}

int CTwistRotPart::FilletTwistCurve(double radius)
{
    return ChangeCorners(twistCurve, radius, false);
}

int CTwistRotPart::ChamferTwistCurve(double length)
{
    return ChangeCorners(twistCurve, length, true);
}

int CTwistRotPart::SmoothAxisCurve(int plane)
{
    return plane == 0 || plane == 1 ? SmoothCurve(axisCurves[plane]) : 0;
}

int CTwistRotPart::FilletAxisCurve(int plane, double radius)
{
    return plane == 0 || plane == 1 ? ChangeCorners(axisCurves[plane], radius, false) : 0;
}

int CTwistRotPart::ChamferAxisCurve(int plane, double length)
{
    return plane == 0 || plane == 1 ? ChangeCorners(axisCurves[plane], length, true) : 0;
}
