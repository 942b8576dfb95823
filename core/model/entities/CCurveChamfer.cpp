// Chamfer of two lines and of the corner between two straight segments of a
// polyline.

#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/base/ModelTolerance.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace {
// Two directions seen from the corner count as one within this angle.
constexpr double kSameDirection = 0.1;

// The remainder brings the difference into half a turn either way, so angles on both sides of the
// wrap still match: 3.1 and -3.1 differ by 6.2 but count as about 0.08 apart.
bool SameDirection(double a, double b)
{
    return std::fabs(std::remainder(a - b, 2.0 * std::numbers::pi)) < kSameDirection;
}

// Foot of p on the segment a-b; none when it falls outside.
std::optional<CPoint2D> ProjectOnSegment(const CPoint2D& a, const CPoint2D& b, const CPoint2D& p)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 < kModelGeomTolerance * kModelGeomTolerance)
        return std::nullopt;
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    // Converts the length tolerance into a fraction of the segment, so a foot just past an end is
    // still accepted. It is returned as computed, not moved back onto the end.
    const double slack = kModelGeomTolerance / std::sqrt(len2);
    if (t < -slack || t > 1.0 + slack)
        return std::nullopt;
    return CPoint2D(a.x + t * dx, a.y + t * dy);
}

// Crossing of the two lines, extended; none for parallel lines.
std::optional<CPoint2D> CrossLines(const CPoint2D& p, double ux, double uy, const CPoint2D& q, double vx, double vy)
{
    const double den = ux * vy - uy * vx;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    // Collinear lines and zero directions also give none, since they define no single corner.
    if (std::fabs(den) <= kModelGeomTolerance * lu * lv)
        return std::nullopt;
    const double s = ((q.x - p.x) * vy - (q.y - p.y) * vx) / den;
    return CPoint2D(p.x + s * ux, p.y + s * uy);
}

// Which end of a line remains, and whether it reaches past the chamfer point.
void EndWords(const CPoint2D& s, const CPoint2D& e, const CPoint2D& corner, double dir, double reach, bool cut,
              int32_t& keepStart, int32_t& passes)
{
    // An end lying on the corner has no usable direction and is not counted as being on the picked
    // side.
    const double ds = PointDistance(corner, s), de = PointDistance(corner, e);
    const bool sIn = ds > kModelGeomTolerance && SameDirection(std::atan2(s.y - corner.y, s.x - corner.x), dir);
    const bool eIn = de > kModelGeomTolerance && SameDirection(std::atan2(e.y - corner.y, e.x - corner.x), dir);
    double kept = 0.0;
    // With both ends on the picked side the farther one stays. For a line (2,0)-(10,0), corner
    // (0,0) and reach 3, the end at distance 10 remains, so keepStart is 0 and passes becomes 1.
    if (sIn && eIn) {
        keepStart = ds >= de ? 1 : 0;
        kept = std::max(ds, de);
    } else if (sIn) {
        keepStart = 1;
        kept = ds;
    } else if (eIn) {
        keepStart = 0;
        kept = de;
    } else {
        keepStart = 0;
    }
    // passes is only ever raised here, so the caller has to zero it first.
    if (cut && (sIn || eIn) && kept > reach)
        passes = 1;
}
}  // namespace

bool CCurve::LineFromSegment(CCurve& source, int i)
{
    // A plain line is copied whole and i is not looked at.
    if (source.kind == CurveKind::Line) {
        Copy(source);
        return true;
    }
    if (source.kind != CurveKind::Polyline)
        return false;
    CSegment seg;
    if (i < 0 || !source.GetSegment(seg, i, false) || seg.arc)
        return false;
    MakeSegment(CPoint2D(seg.sx, seg.sy), CPoint2D(seg.ex, seg.ey), CurveKind::Line);
    // MakeSegment turns a very short segment into a point, which is reported as failure although
    // this curve has already been overwritten.
    return kind == CurveKind::Line;
}

// Works out the chamfer and writes it into r; trimming the lines is left to the caller. The picks
// are first moved onto their lines, the extended lines give the corner, and each pick then selects
// the side of the corner that is kept. After a false return r may already hold changed picks,
// cleared flags or a first chamfer point, so its results must not be used.
bool CCurve::ChamferLines(ChamferRequest& r)
{
    r.passesBeyond = r.otherPassesBeyond = r.keepStart = r.otherKeepStart = 0;
    if (kind != CurveKind::Line || !r.other || r.other->kind != CurveKind::Line)
        return false;
    CPoint2D s1, e1, s2, e2;
    if (!GetEndPoint(0, s1) || !GetEndPoint(1, e1) || !r.other->GetEndPoint(0, s2) || !r.other->GetEndPoint(1, e2))
        return false;
    // Each pick must project onto its own segment, not merely onto the extended line.
    const auto f1 = ProjectOnSegment(s1, e1, r.pick);
    const auto f2 = ProjectOnSegment(s2, e2, r.otherPick);
    if (!f1 || !f2)
        return false;
    r.pick = *f1;
    r.otherPick = *f2;
    const auto corner = CrossLines(s1, e1.x - s1.x, e1.y - s1.y, s2, e2.x - s2.x, e2.y - s2.y);
    if (!corner)
        return false;
    const CPoint2D I = *corner;
    const double d1 = std::fabs(r.d1), d2 = std::fabs(r.d2), angle = std::fabs(r.angle);
    // The side of each line is where its pick lies; a pick on the corner
    // itself takes the line's farther end.
    const auto sideOf = [&](const CPoint2D& pick, const CPoint2D& s, const CPoint2D& e) {
        if (PointDistance(pick, I) > kModelGeomTolerance)
            return std::atan2(pick.y - I.y, pick.x - I.x);
        const CPoint2D& far = PointDistance(s, I) >= PointDistance(e, I) ? s : e;
        return std::atan2(far.y - I.y, far.x - I.x);
    };
    const double a1 = sideOf(r.pick, s1, e1);
    const double a2 = sideOf(r.otherPick, s2, e2);
    // Mode 0 uses two distances; any other mode uses d1 and an angle. Without a usable d1, or an
    // angle where one is needed, both points become the corner itself and the passes flags stay 0.
    const bool cut = d1 >= kModelGeomTolerance && (r.mode == 0 || angle >= kModelGeomTolerance);
    if (cut) {
        r.point = CPoint2D(I.x + d1 * std::cos(a1), I.y + d1 * std::sin(a1));
        if (r.mode == 0) {
            r.otherPoint = CPoint2D(I.x + d2 * std::cos(a2), I.y + d2 * std::sin(a2));
        } else {
            // From the first chamfer point, turned by the angle off this line
            // towards the other line.
            const double back = a1 + std::numbers::pi;
            std::optional<CPoint2D> hit;
            // Only one turning direction normally leads to the kept side of the other line, so
            // both are tried. With the corner at (0,0), sides at 0 and 90 degrees, d1 = 4 and
            // angle 45, turning by +45 hits (0,-4) and is rejected, while -45 hits (0,4).
            for (const double turn : {angle, -angle}) {
                const double dir = back + turn;
                const auto x = CrossLines(r.point, std::cos(dir), std::sin(dir), I, std::cos(a2), std::sin(a2));
                // The crossing must lie on the picked side of the corner and also ahead of the
                // first point, because CrossLines extends both lines backwards too. Too large an
                // angle meets neither turn's conditions and the chamfer fails.
                if (x && (x->x - I.x) * std::cos(a2) + (x->y - I.y) * std::sin(a2) > 0.0 &&
                    (x->x - r.point.x) * std::cos(dir) + (x->y - r.point.y) * std::sin(dir) > 0.0) {
                    hit = x;
                    break;
                }
            }
            if (!hit)
                return false;
            r.otherPoint = *hit;
        }
    } else {
        r.point = I;
        r.otherPoint = I;
    }
    EndWords(s1, e1, I, a1, PointDistance(I, r.point), cut, r.keepStart, r.passesBeyond);
    EndWords(s2, e2, I, a2, PointDistance(I, r.otherPoint), cut, r.otherKeepStart, r.otherPassesBeyond);
    return true;
}

// Only the segment list is edited; this curve supplies the kind check, and its own path is not
// rebuilt here. The list is left alone until the chamfer has been computed and accepted.
bool CCurve::ChamferPolylineCorner(CSegmentList& segments, int i, double d1, double d2, double angle, int mode)
{
    if (kind != CurveKind::Polyline)
        return false;
    const int n = segments.GetSize();
    if (i < 0 || i >= n)
        return false;
    // The last segment pairs with the first, which gives the closing corner. A list of one segment
    // would pair with itself and is refused below.
    const int next = i + 1 < n ? i + 1 : 0;
    CSegment* first = segments.GetAt(i);
    CSegment* second = segments.GetAt(next);
    if (!first || !second || first->arc || second->arc || next == i)
        return false;
    CCurve a, b;
    // A segment too short to be a line becomes a point here, and ChamferLines then refuses it by
    // kind.
    a.MakeSegment(CPoint2D(first->sx, first->sy), CPoint2D(first->ex, first->ey), CurveKind::Line);
    b.MakeSegment(CPoint2D(second->sx, second->sy), CPoint2D(second->ex, second->ey), CurveKind::Line);
    ChamferRequest r;
    r.other = &b;
    // Midpoints serve as picks because they always project inside their segment and lie on the
    // side to keep.
    r.pick = CPoint2D((first->sx + first->ex) / 2.0, (first->sy + first->ey) / 2.0);
    r.otherPick = CPoint2D((second->sx + second->ex) / 2.0, (second->sy + second->ey) / 2.0);
    r.d1 = d1;
    r.d2 = d2;
    r.angle = angle;
    r.mode = mode;
    // Coinciding points, including the case where no cut was made, would insert a segment of no
    // length.
    if (!a.ChamferLines(r) || PointDistance(r.point, r.otherPoint) < ModelLengthTolerance())
        return false;
    // For (0,0)-(10,0) and (10,0)-(10,10) with distances 2 and 3, the first now ends at (8,0), the
    // second starts at (10,3), and the cut joins those two points.
    first->ex = r.point.x;
    first->ey = r.point.y;
    first->UpdateMidPoint();
    second->sx = r.otherPoint.x;
    second->sy = r.otherPoint.y;
    second->UpdateMidPoint();
    CSegment cut;
    cut.sx = r.point.x;
    cut.sy = r.point.y;
    cut.ex = r.otherPoint.x;
    cut.ey = r.otherPoint.y;
    cut.UpdateMidPoint();
    // The cut goes directly after the first segment. For the closing corner i + 1 equals the old
    // count, so it is placed at the end of the list and leads back to the new start of segment 0.
    return segments.InsertCopy(i + 1, cut);
}
