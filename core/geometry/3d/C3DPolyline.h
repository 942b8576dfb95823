#pragma once
// The 3D polyline that the 3D code passes around (profiles, sections, contours
// of solids) and the owning list of them. A polyline is closed when its last
// point repeats its first; the normal, area and triangulation assume that.
// Box, area, normal and centroid are cached: code that moves or adds points
// calls InvalidateCache afterwards (the point list itself does not).

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/C3DGeometryObject.h"
#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/PtrArray.h"

#include <cstdint>
#include <optional>

class C3DTriangleArray;
class CTransform3D;

// The tolerances of the polyline operations.
namespace polyline3d_tol {
// A normal shorter than this before scaling is no normal.
inline constexpr double kNormal = 1e-7;
// A fan triangle's normal farther than this from the polyline's is a turn the wrong way.
inline constexpr double kFanNormal = 0.5;
// Three points closer than this (Manhattan) are not judged for collinearity.
inline constexpr double kCollinearSpacing = 0.1;
// The largest turning angle a convex split accepts (pi less half a degree).
inline constexpr double kSplitAngle = 3.132866;
}  // namespace polyline3d_tol

class C3DPolyline : public C3DGeometryObject, public C3DPointArray {
public:
    C3DPolyline() = default;
    C3DPolyline(const C3DPolyline&) = delete;
    C3DPolyline& operator=(const C3DPolyline&) = delete;

    void InvalidateCache();

    // The box of the points, computed again while it is all zero.
    C3DBox GetExtents();
    // Unit normal by Newell's sums (one cross product for a closed triangle);
    // none for fewer than 4 points or a normal shorter than kNormal.
    std::optional<C3DPoint> GetNormal();
    // Area in the plane of the normal, signed as the points turn seen from the
    // dominant axis of the normal; 0 without a normal.
    double GetArea();
    double GetAbsArea();
    // Signed areas of the projections on the coordinate planes.
    double GetAreaXY() const;
    double GetAreaXZ() const;
    double GetAreaYZ() const;
    // Centroid in the polyline's plane; the first point when there is no
    // normal (or fewer than 3 points).
    C3DPoint GetCentroid();
    // Centroids of the projections; the third coordinate is 0.
    C3DPoint GetCentroidXY() const;
    C3DPoint GetCentroidXZ() const;
    C3DPoint GetCentroidYZ() const;

    // Point i and point n - 1 - i change places.
    void Reverse();
    // Some three consecutive points (the last triple wrapping to the second
    // point), pairwise at least kCollinearSpacing apart, whose middle lies on
    // the line through the other two.
    bool HasCollinearVertex() const;
    void TransformPoints(const CTransform3D& transform);
    // Appends a copy of the first point unless the last one equals it.
    void Close();
    // Copies of source[first..last], then Close; true when more than 3 points result.
    bool AppendRangeAndClose(const C3DPointArray& source, int32_t first, int32_t last);

    // On one of the segments (IsPointOnSegment3D).
    bool IsPointOnBoundary(const C3DPoint& point) const;
    // Inside the closed loop by the sum of the angles its segments subtend at
    // the point, signed about the plane normal. A point on the boundary gets
    // onBoundary; a loop of 3 points or fewer, or without a normal, holds nothing.
    bool ContainsPoint(const C3DPoint& point, bool onBoundary);
    // Every point of other strictly inside this loop, and its box inside this
    // one's grown by C3DBox::kContainSlack.
    bool ContainsPolyline(C3DPolyline& other);

    // Triangles (p[i], p[i+1], centroid); a polyline of at most 4 points gives
    // the one triangle of its first three. With check, a fan that would turn
    // against the normal anywhere appends nothing and fails.
    bool FanTriangulate(C3DTriangleArray& triangles, bool check);
    // Splits a copy into convex pieces and fans each. On failure the triangle
    // array is emptied.
    bool Triangulate(C3DTriangleArray& triangles);

private:
    C3DBox m_box;  // all zero: not computed
    double m_area = 0.0;
    bool m_areaValid = false;
    C3DPoint m_normal;
    bool m_normalValid = false;
    C3DPoint m_centroid;
    bool m_centroidValid = false;
};

class C3DPolylineList : public C3DGeometryObject, public OwningPtrArray<C3DPolyline> {
public:
    C3DPolylineList() = default;
    C3DPolylineList(const C3DPolylineList&) = delete;
    C3DPolylineList& operator=(const C3DPolylineList&) = delete;

    int32_t GetSize() const { return static_cast<int32_t>(size()); }
    C3DPolyline* AddNewPolyline();
    // A new polyline with copies of the given one's points.
    C3DPolyline* AddCopy(const C3DPolyline& polyline);
    void RemoveAt(int32_t index);
    void RemoveLast();
    void RemoveAllPolylines() { PtrArrayDeleteAll(*this); }
    // By |area|, smallest first when ascending.
    void SortByArea(bool ascending);
    // Deletes every polyline whose normal faces away from direction (n . d
    // below 1e-7); polylines without a normal stay. Nothing for a zero direction.
    void RemoveFacingAway(const C3DPoint& direction);
    // Moves to target the loops that neither lie in another loop nor hold
    // one (largest first); loops with holes and their holes stay.
    void ExtractLoneContours(C3DPolylineList& target);
    // Each polyline either fans into triangles (and leaves the list) or is cut
    // at its first reflex corner into pieces appended to the list and visited
    // later. False when a polyline has no normal, a cut leaves a piece of
    // fewer than 4 points, or rotating without a cut goes on too long.
    bool SplitConvex(C3DTriangleArray& triangles);
};
