/*
 * Supplies the size, merge, growth and containment arithmetic of the box. The point and segment
 * tests all end in the coordinate form of ContainsPoint, so one slack applies to them all.
 */
#include "core/geometry/3d/C3DBox.h"

#include "core/geometry/3d/C3DPoint.h"

#include <algorithm>

double C3DBox::MaxSize() const
{
    return std::max({SizeX(), SizeY(), SizeZ()});
}

void C3DBox::Union(const C3DBox& a, const C3DBox& b)
{
    // An unset box is not skipped: its zeros merged with x from 5 to 8 give 0 to 8.
    const C3DBox u{std::min(a.minX, b.minX), std::max(a.maxX, b.maxX), std::min(a.minY, b.minY),
                   std::max(a.maxY, b.maxY), std::min(a.minZ, b.minZ), std::max(a.maxZ, b.maxZ)};
    *this = u;
}

void C3DBox::Inflate(double percent)
{
    // Taken before the bounds move: 0 to 10 at 5 percent gives dx 0.5, hence -0.5 to 10.5.
    const double dx = SizeX() * percent * 0.01;
    const double dy = SizeY() * percent * 0.01;
    const double dz = SizeZ() * percent * 0.01;
    minX -= dx, maxX += dx;
    minY -= dy, maxY += dy;
    minZ -= dz, maxZ += dz;
}

C3DPoint C3DBox::GetCenter() const
{
    return C3DPoint((minX + maxX) * 0.5, (minY + maxY) * 0.5, (minZ + maxZ) * 0.5);
}

bool C3DBox::ContainsPoint(double x, double y, double z) const
{
    return minX - kContainSlack < x && x < maxX + kContainSlack && minY - kContainSlack < y &&
           y < maxY + kContainSlack && minZ - kContainSlack < z && z < maxZ + kContainSlack;
}

bool C3DBox::ContainsPoint(const C3DPoint& p) const
{
    return ContainsPoint(p.x, p.y, p.z);
}

bool C3DBox::ContainsSegment(const C3DPoint& a, const C3DPoint& b) const
{
    return ContainsPoint(a) && ContainsPoint(b);
}
