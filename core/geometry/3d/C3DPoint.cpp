/*
 * Carries out the vector arithmetic on 3D points and the editing, sorting and storing of the lists
 * that own them. The length and direction helpers work on x, y and z and leave w out.
 * CornerAngle2D lifts its points to z = 0 and relies on CornerAngle3D. Reading a list fills a
 * separate array point by point and takes it over only at the end.
 */
#include "core/geometry/3d/C3DPoint.h"

#include "core/geometry/GeometryTolerances.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/RecordVersion.h"

#include <algorithm>
#include <cmath>

void C3DPoint::SetMidpoint(const C3DPoint& a, const C3DPoint& b)
{
    *this = C3DPoint((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5, (a.w + b.w) * 0.5);
}

double C3DPoint::Distance(const C3DPoint& other) const
{
    const double dx = other.x - x;
    const double dy = other.y - y;
    const double dz = other.z - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double C3DPoint::ManhattanDistance(const C3DPoint& other) const
{
    // An offset of (3, 4, 0) gives 7 where Distance gives 5, so a limit on this sum is the
    // stricter one.
    return std::fabs(other.z - z) + std::fabs(other.y - y) + std::fabs(other.x - x);
}

bool C3DPoint::IsZeroVector() const
{
    // Each component is judged by itself, so a vector counted as zero here can still be long
    // enough for Normalize3D to scale it.
    return std::fabs(x) <= geometry_tol::kNullVector && std::fabs(y) <= geometry_tol::kNullVector &&
           std::fabs(z) <= geometry_tol::kNullVector;
}

namespace {

// Nearest integer multiple of step, a fraction of one half or more going away from zero.
double SnapValue(double value, double step)
{
    const double q = value / step;
    double whole = 0.0;
    const double fraction = std::modf(q, &whole);
    // With step 5, 7.4 gives q 1.48 and snaps to 5, while 7.5 gives 1.5 and goes up to 10; -7.5
    // goes down to -10.
    if (std::fabs(fraction) >= 0.5)
        whole = q >= 0.0 ? std::ceil(q) : std::floor(q);
    return whole * step;
}

}  // namespace

void C3DPoint::SnapToStep(double step)
{
    // A zero or non-finite step has no grid to snap to.
    if (step == 0.0 || !std::isfinite(step))
        return;
    x = SnapValue(x, step);
    y = SnapValue(y, step);
    z = SnapValue(z, step);
}

void CrossProduct3D(C3DPoint& out, const C3DPoint& a, const C3DPoint& b)
{
    // Kept in locals until all three are known, because writing out.x early would spoil an a or b
    // that is the same object.
    const double cx = a.y * b.z - a.z * b.y;
    const double cy = a.z * b.x - a.x * b.z;
    const double cz = a.x * b.y - a.y * b.x;
    out.x = cx;
    out.y = cy;
    out.z = cz;
}

void Normalize3D(C3DPoint& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A vector that is too short stays short, so a caller can detect it by its length afterwards.
    if (length < geometry_tol::kNullVector)
        return;
    v.x /= length;
    v.y /= length;
    v.z /= length;
}

double Length3D(C3DPoint v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

double CornerAngle3D(const C3DPoint& a1, const C3DPoint& a2, const C3DPoint& b1, const C3DPoint& b2, C3DPoint n)
{
    constexpr double kPi = 3.141592653589793;
    C3DPoint d1 = a2 - a1;
    C3DPoint d2 = b2 - b1;
    Normalize3D(d1);
    Normalize3D(d2);
    // Rounding can push the dot product of unit vectors just outside [-1, 1].
    const double theta = std::acos(std::clamp(Dot3D(d1, d2), -1.0, 1.0));
    C3DPoint c;
    CrossProduct3D(c, d1, d2);
    // For (1, 0, 0) followed by (0, 1, 0) with n along +z, theta is pi / 2 and s is 1, giving pi /
    // 2; the opposite turn gives 3 pi / 2. A straight run has s = 0 and theta = 0 and gets pi from
    // the second branch.
    const double s = Dot3D(n, c);
    return s > 0.0 ? kPi - theta : kPi + theta;
}

double CornerAngle2D(const CPoint2D& a1, const CPoint2D& a2, const CPoint2D& b1, const CPoint2D& b2)
{
    return CornerAngle3D(C3DPoint(a1.x, a1.y, 0.0), C3DPoint(a2.x, a2.y, 0.0), C3DPoint(b1.x, b1.y, 0.0),
                         C3DPoint(b2.x, b2.y, 0.0), C3DPoint(0.0, 0.0, 1.0));
}

bool C3DPointArray::RemovePointAt(int32_t index)
{
    return PtrArrayDeleteItemAt(*this, index);
}

C3DPoint* C3DPointArray::AddNewPoint()
{
    push_back(std::make_unique<C3DPoint>());
    return back().get();
}

int32_t C3DPointArray::AddPointCopy(const C3DPoint& point)
{
    push_back(std::make_unique<C3DPoint>(point));
    return GetSize() - 1;
}

int32_t C3DPointArray::AddPoint(double x, double y, double z)
{
    return AddPointCopy(C3DPoint(x, y, z));
}

int32_t C3DPointArray::AddPointXYZW(double x, double y, double z, double w)
{
    return AddPointCopy(C3DPoint(x, y, z, w));
}

int32_t C3DPointArray::AddPointXYZWMark(double x, double y, double z, double w, uint8_t mark)
{
    C3DPoint point(x, y, z, w);
    point.mark = mark;
    return AddPointCopy(point);
}

bool C3DPointArray::InsertPointCopy(int32_t index, const C3DPoint& point)
{
    if (index < 0 || index > GetSize())
        return false;
    insert(begin() + index, std::make_unique<C3DPoint>(point));
    return true;
}

C3DPointArray& C3DPointArray::CopyFrom(const C3DPointArray& other)
{
    // Without this the removal below would delete the points about to be copied.
    if (&other == this)
        return *this;
    RemoveAllPoints();
    reserve(other.size());
    for (const auto& point : other)
        AddPointCopy(*point);
    return *this;
}

void C3DPointArray::CopyCoordinatesFrom(const C3DPointArray& other)
{
    if (&other == this) {
        // Done in place, so the points keep their addresses while mark and state start again.
        for (auto& point : *this)
            *point = C3DPoint::CopyCoordinates(*point);
        return;
    }
    RemoveAllPoints();
    reserve(other.size());
    for (const auto& point : other)
        push_back(std::make_unique<C3DPoint>(C3DPoint::CopyCoordinates(*point)));
}

void C3DPointArray::SortByY(int32_t ascending)
{
    // Exchange sort with a halving gap; each gap is repeated until a pass exchanges nothing.
    const std::size_t n = size();
    if (n < 2)
        return;
    std::size_t gap = n / 2;
    for (;;) {
        bool exchanged = false;
        for (std::size_t i = 0; i + gap < n; ++i) {
            const double a = (*this)[i]->y;
            const double b = (*this)[i + gap]->y;
            // The strict comparison leaves equal values alone; exchanging them would keep the loop
            // repeating for ever. Pointers are swapped, so each point keeps its address.
            if (ascending ? a > b : a < b) {
                std::swap((*this)[i], (*this)[i + gap]);
                exchanged = true;
            }
        }
        if (exchanged)
            continue;
        if (gap < 2)
            break;
        gap /= 2;
    }
}

bool C3DPoint::Write(CMemFile* file, bool withMark) const
{
    if (!file)
        return false;
    // w and state are not stored, so Read leaves them as they are in the point it fills.
    file->WriteDouble(x);
    file->WriteDouble(y);
    file->WriteDouble(z);
    if (withMark)
        file->WriteUInt8(mark);
    return true;
}

bool C3DPoint::Read(CMemFile* file, bool withMark)
{
    if (!file)
        return false;
    // The values go into locals first, so a short read leaves the point untouched. Starting m from
    // mark keeps the old mark when none is stored.
    double px = 0.0, py = 0.0, pz = 0.0;
    uint8_t m = mark;
    if (!file->ReadDouble(px) || !file->ReadDouble(py) || !file->ReadDouble(pz) || (withMark && !file->ReadUInt8(m)))
        return false;
    x = px, y = py, z = pz, mark = m;
    return true;
}

bool C3DPointArray::Write(CMemFile* file, bool withMarks) const
{
    if (!file)
        return false;
    WriteStringToMemFile(*file, kVersion);
    file->WriteInt32(GetSize());
    for (const auto& point : *this)
        if (!point->Write(file, withMarks))
            return false;
    return true;
}

bool C3DPointArray::Read(CMemFile* file, bool withMarks)
{
    if (!file)
        return false;
    std::string version;
    if (!ReadRecordVersion(*file, kVersion, version))
        return false;
    int32_t count = 0;
    // 24 bytes for a point, or 25 with its mark; the count is checked against this before reserve
    // uses it.
    const std::size_t pointBytes = 3 * sizeof(double) + (withMarks ? 1 : 0);
    if (!file->ReadInt32(count) || !file->CheckCount(count, pointBytes))
        return false;
    // Read whole before the list changes: a short record leaves it as it was.
    C3DPointArray read;
    read.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        if (!read.AddNewPoint()->Read(file, withMarks))
            return false;
    *this = std::move(read);
    return true;
}
