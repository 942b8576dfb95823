#pragma once
// One straight or circular piece of an entity's path in plain numbers, so that
// contours can be measured, walked and compared without the path library; and
// the owning list of such pieces.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/PtrArray.h"

#include <cmath>
#include <cstdint>

struct CSegment {
    uint8_t arc = 0;  // 0 straight, otherwise a circular arc
    double cx = 0.0;  // arc centre
    double cy = 0.0;
    double ex = 0.0;  // end point
    double ey = 0.0;
    double sx = 0.0;  // start point
    double sy = 0.0;
    double mx = 0.0;  // mid point, kept by UpdateMidPoint
    double my = 0.0;
    double radius = 0.0;
    double startAngle = 0.0;  // radians
    double sweep = 0.0;       // signed, radians
    int32_t direction = 0;    // orientation word of the arc as the path library gives it
    int32_t ownerTag = 0;

    // Straight piece, owner tag 0; the numbers stay.
    void Clear();
    void UpdateMidPoint();
    double Length() const;
    // The point at distance d along the piece; false when the piece is shorter
    // than d or than 1e-7.
    bool PointAtDistance(double d, double& x, double& y) const;

    // Direction of travel at the start and at the end, radians. A straight piece
    // answers atan2 of (end - start) for both. An arc is asked of a scratch entity
    // of the entity class Curve: built with id -1, its arc path set with
    // SetArcPathFwd(cx, cy, radius, startAngle, sweep, direction), and read with
    // GetEndAngle(0 or 1, angle, nullptr).
    template <class Curve>
    double StartAngle() const
    {
        return EndDirection<Curve>(0);
    }
    template <class Curve>
    double EndAngle() const
    {
        return EndDirection<Curve>(1);
    }

    // Same centre, and a and b are the arc's ends in the order its direction word
    // gives (direction <= 0: a is the end point; > 0: a is the start point); all
    // within a Manhattan distance of 1e-7. False for straight pieces.
    bool IsSameArc(const CPoint2D& centre, const CPoint2D& a, const CPoint2D& b) const;
    // Same centre and radius within 1e-7. False for straight pieces.
    bool IsSameCircle(const CPoint2D& centre, double r) const;

private:
    template <class Curve>
    double EndDirection(int which) const
    {
        if (arc == 0)
            return std::atan2(ey - sy, ex - sx);
        Curve curve(-1);
        curve.SetArcPathFwd(cx, cy, radius, startAngle, sweep, direction);
        double angle = 0.0;
        curve.GetEndAngle(which, angle, nullptr);
        return angle;
    }
};

class CSegmentList {
public:
    CSegmentList() = default;
    CSegmentList(const CSegmentList&) = delete;
    CSegmentList& operator=(const CSegmentList&) = delete;
    CSegmentList(CSegmentList&&) noexcept = default;
    CSegmentList& operator=(CSegmentList&&) noexcept = default;
    virtual ~CSegmentList() = default;

    int GetSize() const { return static_cast<int>(m_segments.size()); }
    bool IsEmpty() const { return m_segments.empty(); }
    // Wrapped around the closed ring: -1 is the last piece; null when empty.
    CSegment* GetAt(std::ptrdiff_t index) const { return PtrArrayGetAtWrapped(m_segments, index); }
    const OwningPtrArray<CSegment>& Segments() const { return m_segments; }

    // Appends a copy; returns its index.
    int AddCopy(const CSegment& segment);
    // 0 <= index <= size; false (nothing inserted) otherwise.
    bool InsertCopy(int index, const CSegment& segment);
    // Nothing for an index outside 0 .. size - 1.
    void RemoveAt(int index);
    void RemoveAll();

private:
    OwningPtrArray<CSegment> m_segments;
};
