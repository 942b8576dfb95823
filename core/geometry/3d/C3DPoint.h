#pragma once
// The point and vector of all 3D code, and the shared vector helpers on it.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/PtrArray.h"

#include <cstdint>
#include <type_traits>

class CMemFile;
class CTransform3D;

// A flat record: large arrays of these (mesh vertices, cutting paths) are copied
// as blocks, so it carries no virtual table and allocates nothing.
struct C3DPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;    // fourth coordinate; the rotary outputs keep the axis angle here (radians)
    uint8_t mark = 0;  // set and tested by the cutting outputs
    int32_t state = 1;

    C3DPoint() = default;
    C3DPoint(double px, double py, double pz) : x(px), y(py), z(pz) {}
    C3DPoint(double px, double py, double pz, double pw) : x(px), y(py), z(pz), w(pw) {}

    // A new point with the four coordinates of source only (mark 0, state 1).
    static C3DPoint CopyCoordinates(const C3DPoint& source) { return C3DPoint(source.x, source.y, source.z, source.w); }

    // (a + b) / 2 in all four coordinates; mark 0, state 1.
    void SetMidpoint(const C3DPoint& a, const C3DPoint& b);

    // Measures and tests look at x, y and z only.
    double Distance(const C3DPoint& other) const;
    double ManhattanDistance(const C3DPoint& other) const;
    bool IsEqual(const C3DPoint& other) const { return ManhattanDistance(other) < 1e-7; }
    bool IsZeroVector() const;

    // x, y, z to the nearest multiple of step, halves away from zero. A step of 0
    // (or not finite) leaves the point as it is.
    void SnapToStep(double step);
    // Image of (x, y, z); w, mark and state start again (0, 0, 1).
    void Transform(const CTransform3D& transform);

    // x, y, z as three doubles, then with withMark the mark as one byte.
    // False without a file; Read also when the bytes are not all there.
    bool Write(CMemFile* file, bool withMark) const;
    bool Read(CMemFile* file, bool withMark);
};

static_assert(std::is_trivially_copyable_v<C3DPoint>, "C3DPoint is copied as a block");

// Sum and difference in all four coordinates; mark 0, state 1.
inline C3DPoint operator+(const C3DPoint& a, const C3DPoint& b)
{
    return C3DPoint(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline C3DPoint operator-(const C3DPoint& a, const C3DPoint& b)
{
    return C3DPoint(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}

// Scale factors and offsets of the 3D scene.
struct C3DScaleOffset {
    double factorX = 1.0;
    double factorY = 1.0;
    double factorZ = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double offsetZ = 0.0;
};

// out.xyz = a x b; out's other members stay as they were. out may alias a or b.
void CrossProduct3D(C3DPoint& out, const C3DPoint& a, const C3DPoint& b);
// Unit length, unless the vector is shorter than 1e-10 (then unchanged).
void Normalize3D(C3DPoint& v);
double Length3D(C3DPoint v);
// Dot product of x, y, z.
inline double Dot3D(const C3DPoint& a, const C3DPoint& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Angle in radians at a corner from the incoming direction a1->a2 to the outgoing
// direction b1->b2, seen along n: pi for a straight run, less for a
// counter-clockwise turn about n, more for a clockwise one.
double CornerAngle3D(const C3DPoint& a1, const C3DPoint& a2, const C3DPoint& b1, const C3DPoint& b2, C3DPoint n);
// The same in the plane, seen from +z.
double CornerAngle2D(const CPoint2D& a1, const CPoint2D& a2, const CPoint2D& b1, const CPoint2D& b2);

// Ordered, owning list of 3D points (3D polylines, contours, cutting paths).
// Each point is allocated on its own, so a pointer to it stays valid until the
// point is removed or the array emptied.
class C3DPointArray : public OwningPtrArray<C3DPoint> {
public:
    C3DPointArray() = default;
    C3DPointArray(const C3DPointArray&) = delete;
    C3DPointArray& operator=(const C3DPointArray&) = delete;
    C3DPointArray(C3DPointArray&&) = default;
    C3DPointArray& operator=(C3DPointArray&&) = default;

    int32_t GetSize() const { return static_cast<int32_t>(size()); }

    // Deletes every point and frees the storage.
    void RemoveAllPoints() { PtrArrayDeleteAll(*this); }
    // False (nothing changed) for an index outside [0, size).
    bool RemovePointAt(int32_t index);
    // Appends a default point for the caller to fill.
    C3DPoint* AddNewPoint();
    // Each returns the new point's index.
    int32_t AddPointCopy(const C3DPoint& point);
    int32_t AddPoint(double x, double y, double z);
    int32_t AddPointXYZW(double x, double y, double z, double w);
    int32_t AddPointXYZWMark(double x, double y, double z, double w, uint8_t mark);
    // A copy of every member at index; false (nothing changed) outside [0, size].
    bool InsertPointCopy(int32_t index, const C3DPoint& point);
    // Exact copies of the other array's points, mark and state included.
    C3DPointArray& CopyFrom(const C3DPointArray& other);
    // Copies of the coordinates only (mark 0, state 1).
    void CopyCoordinatesFrom(const C3DPointArray& other);
    // By y, ascending when the flag is nonzero. Equal values keep no particular order.
    void SortByY(int32_t ascending);

    // The version text of the list record that this program writes and the newest it reads.
    static constexpr const char* kVersion = "v1.00";
    // "v1.00", the 32-bit count, then every point (C3DPoint::Write with withMarks).
    bool Write(CMemFile* file, bool withMarks) const;
    // The record Write writes. A newer version (message 64033), a count that
    // is negative or larger than the bytes left, or a short point refuse the
    // record: false, and the list keeps the points it had.
    bool Read(CMemFile* file, bool withMarks);
};
