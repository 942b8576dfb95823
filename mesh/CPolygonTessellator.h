#pragma once
// Planar 3D polygons into triangles, and sets of closed contours into the
// outlines of their union. A thin client of the GLU tessellator (which needs
// no GL context) with two cheaper routes in front of it for polygons whose
// triangulation is known in advance: a reference triangle with points on its
// sides, and the split into convex pieces.
//
// The results are members, valid until the next pass or the tessellator's
// end: tessellators on different threads or nested in each other do not meet.

#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/C3DTriangle.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>

// The one message of a pass that GLU reported errors in.
inline constexpr const char* kTessellationErrorText = "Tessellation error";

class CPolygonTessellator {
public:
    // GL primitive kinds GLU hands to the begin callback.
    enum class Primitive : int32_t { LineLoop = 2, Triangles = 4, TriangleStrip = 5, TriangleFan = 6 };

    CPolygonTessellator() = default;
    ~CPolygonTessellator() = default;
    CPolygonTessellator(const CPolygonTessellator&) = delete;
    CPolygonTessellator& operator=(const CPolygonTessellator&) = delete;

    // One closed polygon (first point repeated last) into triangles: a fan
    // around the reference triangle's centroid when the polygon is that
    // triangle with points on its sides; else the convex split when the
    // polygon has a straight-through vertex or force is set; else GLU.
    bool Tessellate(C3DPolyline& polygon, const C3DTriangle* reference, bool forceConvexSplit);
    // An outer contour and its islands through GLU (positive winding); the
    // needles GLU leaves are flipped away.
    bool TessellateGlu(const C3DPolyline& outer, const C3DPolylineList* islands);
    // The closed outlines of the union of closed contours (non-zero winding).
    bool Outline(const C3DPolylineList& contours);
    void FreeResults();

    static bool IsFanFromReference(const C3DPolyline& polygon, const C3DTriangle& reference);
    // A vertex that lies straight between its neighbours.
    static bool HasStraightThroughVertex(const C3DPolyline& polygon);

    // Turns one primitive's points into triangles or an outline.
    void EmitPrimitive(int32_t type, const C3DPointArray& points);
    // GLU errors reported in the last pass.
    int32_t ErrorCount() const { return m_errors; }

    C3DTriangleArray triangles;
    C3DPolylineList outlines;

private:
    bool FanFromReference(const C3DPolyline& polygon, const C3DTriangle& reference);
    bool RunGlu(const C3DPolyline* outer, const C3DPolylineList* contours, bool outline);
    void AddContour(void* tess, const C3DPolyline& contour);
    void AppendTriangle(const C3DPoint& a, const C3DPoint& b, const C3DPoint& c);

    // The callbacks reach the tessellator through the polygon data.
    friend struct TessCallbacks;
    int32_t m_type = 0;
    C3DPointArray m_current;
    // GLU keeps pointers to the coordinates until the polygon ends: deques never move them.
    std::deque<std::array<double, 3>> m_vertices;
    std::deque<std::array<double, 3>> m_combined;
    int32_t m_errors = 0;
};
