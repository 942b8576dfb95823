/*
 * Does the arithmetic of an axis-aligned rectangle whose y axis points up, so that top is normally
 * at least bottom. SetFromCorners puts the sides in order, while the other methods take them as
 * they are. Comparisons allow small tolerances, and four zeros stand for no rectangle.
 */
#include "core/geometry/CRect2D.h"

#include "platform/base/MemFile.h"

#include <algorithm>
#include <cmath>

CRect2D& CRect2D::SetEmpty()
{
    left = top = right = bottom = 0.0;
    return *this;
}

void CRect2D::Reset()
{
    SetEmpty();
}

CRect2D& CRect2D::SetFromCorners(double x1, double y1, double x2, double y2)
{
    left = std::min(x1, x2);
    right = std::max(x1, x2);
    top = std::max(y1, y2);
    bottom = std::min(y1, y2);
    return *this;
}

// The arguments are copies, so the rectangle itself may be passed as one of them.
bool CRect2D::Intersect(CRect2D a, CRect2D b)
{
    left = std::max(a.left, b.left);
    right = std::min(a.right, b.right);
    top = std::min(a.top, b.top);
    bottom = std::max(a.bottom, b.bottom);
    // Rectangles that just touch, or miss by less than the tolerance, still count; left may then
    // slightly exceed right.
    if (right - left > -kOverlapTolerance && top - bottom > -kOverlapTolerance)
        return true;
    SetEmpty();
    return false;
}

bool CRect2D::Overlaps(CRect2D rect) const
{
    return std::min(right, rect.right) - std::max(left, rect.left) > -kOverlapTolerance &&
           std::min(top, rect.top) - std::max(bottom, rect.bottom) > -kOverlapTolerance;
}

// A null rectangle is not skipped: its zeros stretch the result to the origin.
void CRect2D::Union(CRect2D a, CRect2D b)
{
    left = std::min(a.left, b.left);
    top = std::max(a.top, b.top);
    right = std::max(a.right, b.right);
    bottom = std::min(a.bottom, b.bottom);
}

bool CRect2D::ContainsPoint(double x, double y) const
{
    return left - kContainTolerance < x && x < right + kContainTolerance && bottom - kContainTolerance < y &&
           y < top + kContainTolerance;
}

bool CRect2D::ContainsRect(CRect2D rect) const
{
    // Two opposite corners are enough, because the sides are parallel to the axes.
    return ContainsPoint(rect.left, rect.bottom) && ContainsPoint(rect.right, rect.top);
}

bool CRect2D::IsNull() const
{
    return std::fabs(left) < kNullTolerance && std::fabs(top) < kNullTolerance && std::fabs(right) < kNullTolerance &&
           std::fabs(bottom) < kNullTolerance;
}

bool CRect2D::IsEmpty() const
{
    // Both extents must vanish, so a level or upright line is not empty.
    return std::fabs(Width()) < kNullTolerance && std::fabs(Height()) < kNullTolerance;
}

void CRect2D::InflatePercent(double p)
{
    // The percentage applies to each side: width 200 with p = 10 moves left and right by 20 each,
    // giving 240.
    Inflate(Width() * p * 0.01, Height() * p * 0.01);
}

void CRect2D::Inflate(double dx, double dy)
{
    left -= dx;
    right += dx;
    top += dy;
    bottom -= dy;
}

void CRect2D::Offset(double dx, double dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

CRect2D& CRect2D::Assign(CRect2D rect)
{
    *this = rect;
    return *this;
}

CPoint2D CRect2D::Center() const
{
    return CPoint2D((left + right) * 0.5, (top + bottom) * 0.5);
}

bool CRect2D::Write(CMemFile& file) const
{
    // Read expects this same order: left, right, bottom, top.
    file.WriteDouble(left);
    file.WriteDouble(right);
    file.WriteDouble(bottom);
    file.WriteDouble(top);
    return true;
}

bool CRect2D::Read(CMemFile& file)
{
    // All four or none: a short block leaves the rectangle as it was.
    if (!file.CheckCount(4, sizeof(double)))
        return false;
    file.ReadDouble(left);
    file.ReadDouble(right);
    file.ReadDouble(bottom);
    file.ReadDouble(top);
    return true;
}
