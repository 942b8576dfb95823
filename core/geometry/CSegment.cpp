/*
 * Measures and walks one straight or circular path piece and manages a list that owns copies of
 * such pieces. The arc flag picks the formula: the two ends for a straight piece; centre, radius
 * and signed sweep for an arc. Length() feeds PointAtDistance(), while the mid point is stored
 * data that goes stale after an edit until UpdateMidPoint() runs again.
 */
#include "core/geometry/CSegment.h"

#include <memory>

namespace {

constexpr double kSegmentTolerance = 1e-7;

double Manhattan(double ax, double ay, double bx, double by)
{
    return std::fabs(ax - bx) + std::fabs(ay - by);
}

}  // namespace

void CSegment::Clear()
{
    arc = 0;
    ownerTag = 0;
}

void CSegment::UpdateMidPoint()
{
    if (arc != 0) {
        ownerTag = 0;
        const double angle = startAngle + sweep * 0.5;
        mx = cx + radius * std::cos(angle);
        my = cy + radius * std::sin(angle);
    } else {
        mx = (sx + ex) * 0.5;
        my = (sy + ey) * 0.5;
    }
}

double CSegment::Length() const
{
    if (arc != 0)
        return std::fabs(sweep * radius);
    return std::hypot(ex - sx, ey - sy);
}

bool CSegment::PointAtDistance(double d, double& x, double& y) const
{
    const double length = Length();
    // The second test also keeps the divisions by length below away from zero.
    if (length < d || length < kSegmentTolerance)
        return false;
    if (arc != 0) {
        // The signed sweep carries the direction of travel: with radius 2 and sweep -pi/2 the
        // length is pi, so d = pi/2 lands pi/4 clockwise from startAngle.
        const double angle = d / length * sweep + startAngle;
        x = cx + radius * std::cos(angle);
        y = cy + radius * std::sin(angle);
    } else {
        const double f = d / length;
        x = sx + (ex - sx) * f;
        y = sy + (ey - sy) * f;
    }
    return true;
}

bool CSegment::IsSameArc(const CPoint2D& centre, const CPoint2D& a, const CPoint2D& b) const
{
    if (arc == 0 || Manhattan(cx, cy, centre.x, centre.y) >= kSegmentTolerance)
        return false;
    const bool aIsStart = direction > 0;
    const double ax = aIsStart ? sx : ex;
    const double ay = aIsStart ? sy : ey;
    const double bx = aIsStart ? ex : sx;
    const double by = aIsStart ? ey : sy;
    return Manhattan(a.x, a.y, ax, ay) < kSegmentTolerance && Manhattan(b.x, b.y, bx, by) < kSegmentTolerance;
}

bool CSegment::IsSameCircle(const CPoint2D& centre, double r) const
{
    return arc != 0 && Manhattan(cx, cy, centre.x, centre.y) < kSegmentTolerance &&
           std::fabs(radius - r) < kSegmentTolerance;
}

int CSegmentList::AddCopy(const CSegment& segment)
{
    // Each piece is its own heap object, so pointers from GetAt() survive growth of the array.
    m_segments.push_back(std::make_unique<CSegment>(segment));
    return GetSize() - 1;
}

bool CSegmentList::InsertCopy(int index, const CSegment& segment)
{
    if (index < 0 || index > GetSize())
        return false;
    m_segments.insert(m_segments.begin() + index, std::make_unique<CSegment>(segment));
    return true;
}

void CSegmentList::RemoveAt(int index)
{
    PtrArrayDeleteItemAt(m_segments, index);
}

void CSegmentList::RemoveAll()
{
    PtrArrayDeleteAll(m_segments);
}
