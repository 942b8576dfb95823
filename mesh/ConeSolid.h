#pragma once
// Cone solids over a closed contour: the base polygon at the lower height,
// the apex above a given point at the higher one, the base closed by a cap.
// The tapered-part previews show them; each builder leaves the array as it
// was when nothing could be built.

#include <cstdint>
#include <utility>

class CCurve;
class CPointList;
class CStlSolid;
class CStlSolidArray;

extern double LengthTolerance;

// Puts the program-wide length tolerance back when the scope ends: curves are
// flattened under a chord tolerance of their own.
class ScopedLengthTolerance {
public:
    explicit ScopedLengthTolerance(double value) : m_saved(std::exchange(LengthTolerance, value)) {}
    ~ScopedLengthTolerance() { LengthTolerance = m_saved; }
    ScopedLengthTolerance(const ScopedLengthTolerance&) = delete;
    ScopedLengthTolerance& operator=(const ScopedLengthTolerance&) = delete;

private:
    double m_saved;
};

// A cone over the circle of the radius around (cx, cy); the circle's polygon
// keeps within tolerance of it.
bool AddConeSolid(CStlSolidArray& solids, double cx, double cy, double radius, double z1, double z2, double tolerance);
// A cone over a closed polyline or region (its islands dropped).
bool AddConeSolidFromContour(CStlSolidArray& solids, const CCurve& contour, double cx, double cy, double z1, double z2,
                             double tolerance);
bool AddConeSolidFromPoints(CStlSolidArray& solids, const CPointList& base, double cx, double cy, double z1, double z2);
// Replaces the solid's triangles by the cone's; false with fewer than 3 base points.
bool BuildConeSolid(CStlSolid& solid, const CPointList& base, double cx, double cy, double z1, double z2);
// The polygon of the points at height z, closed and tessellated, appended to the solid.
bool AddPolygonCap(CStlSolid& solid, const CPointList& points, double z, bool reverse);
// The contour's vertices running clockwise; with close the start point ends the
// list again; a tolerance above 0 straightens the outline within it.
bool ContourToPointList(const CCurve& contour, CPointList& out, double tolerance, bool close);
// out becomes the polyline of the circle within tolerance; false when the
// radius is below the model's length tolerance.
bool MakeCircleContour(CCurve& out, double cx, double cy, double radius, double tolerance);
