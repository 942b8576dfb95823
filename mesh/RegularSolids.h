#pragma once
// The generated solids of the solid-creation tools: prisms, pyramids and their
// frustums over regular n-gons, cylinders, cones and cone frustums over
// circles and ellipses, ellipsoids and tori, and solids swept around the z
// axis from a drawn section.
//
// Every shape is built upright (base in z0, top in z1, centred where asked)
// and wound counter-clockwise seen from outside. Curves are flattened within a
// chord tolerance; a radius below the model's length tolerance is refused.
// The Add... forms append a solid to the list and take it away again when the
// build fails, so a refused shape leaves the list as it was.

#include "core/geometry/3d/C3DPoint.h"

#include <cstdint>
#include <vector>

class CCurve;
class CPointList;
class CStlSolid;
class CStlSolidArray;

// --- building blocks ------------------------------------------------------------------------------

// Bands between two 3D rings of one point count, triangles (r1[i], r1[i+1],
// r2[i+1]) and (r2[i+1], r2[i], r1[i]); those that would collapse where the
// rings touch are left out. False when the counts differ.
bool AddRingBand(CStlSolid& solid, const std::vector<C3DPoint>& r1, const std::vector<C3DPoint>& r2);

// n + 1 points of the regular n-gon of outer radius R around (cx, cy), counter-
// clockwise, the last repeating the first, with its bottom edge parallel to x.
bool RegularPolygonPoints(CPointList& out, int32_t n, double cx, double cy, double radius);
// The outer radius of the regular n-gon of edge length L.
double RegularPolygonRadius(int32_t n, double edge);
// The ellipse as a polyline within the chord tolerance; false when a radius is
// below the model's length tolerance.
bool MakeEllipseCurve(CCurve& out, double cx, double cy, double rx, double ry, double rotation, double tolerance);
// The vertices of a polyline or region running counter-clockwise (an open
// polyline is read as if its ends were joined), with close the start repeated
// at the end, simplified within tolerance / 2 and its arcs made straight
// within tolerance. False for other kinds.
bool PolylinePointsOfCurve(const CCurve& curve, CPointList& out, double tolerance, bool close);
// Replaces the solid's triangles by the loft between two polygons of equal
// point count (lower one at the lower height, either order), with both caps.
bool LoftPolygons(CStlSolid& solid, const CPointList& p, const CPointList& q, double zp, double zq);
bool ExtrudeCurve(CStlSolid& solid, const CCurve& curve, double z0, double z1, double tolerance);
// The loft between two closed curves, both resampled evenly to the point count
// the finer of them needs.
bool LoftCurves(CStlSolid& solid, const CCurve& curve0, const CCurve& curve1, double z0, double z1, double tolerance);

// --- polygonal shapes -------------------------------------------------------------------------------

bool AddPrismByEdge(CStlSolidArray& list, int32_t n, double cx, double cy, double z0, double z1, double edge);
bool AddPrismByRadius(CStlSolidArray& list, int32_t n, double cx, double cy, double z0, double z1, double radius);
bool AddPyramidByEdge(CStlSolidArray& list, int32_t n, double cx, double cy, double z0, double z1, double edge);
bool AddPyramidByRadius(CStlSolidArray& list, int32_t n, double cx, double cy, double z0, double z1, double radius);
bool AddPyramidFrustumByEdge(CStlSolidArray& list, int32_t n, double cx, double cy, double z0, double z1, double edge0,
                             double edge1);
bool AddPyramidFrustumByRadius(CStlSolidArray& list, int32_t n, double cx, double cy, double z0, double z1,
                               double radius0, double radius1);

// --- round shapes -----------------------------------------------------------------------------------

bool AddCylinder(CStlSolidArray& list, double cx, double cy, double r, double z0, double z1, double tolerance);
bool AddEllipticalCylinder(CStlSolidArray& list, double cx, double cy, double rx, double ry, double z0, double z1,
                           double tolerance);
bool AddCone(CStlSolidArray& list, double cx, double cy, double r, double z0, double z1, double tolerance);
bool AddEllipticalCone(CStlSolidArray& list, double cx, double cy, double rx, double ry, double z0, double z1,
                       double tolerance);
bool AddConeFrustum(CStlSolidArray& list, double cx, double cy, double r0, double r1, double z0, double z1,
                    double tolerance);
bool AddEllipticalConeFrustum(CStlSolidArray& list, double cx, double cy, double rx0, double ry0, double rx1,
                              double ry1, double z0, double z1, double tolerance);

// --- ellipsoid and torus ----------------------------------------------------------------------------

// Semi-axes a (x), b (y), c (z) about the origin, then moved by (dx, dy, dz)
// unless every part of the move is within half the tolerance.
bool AddEllipsoidSolid(CStlSolidArray& list, double dx, double dy, double dz, double a, double b, double c,
                       double tolerance);
bool BuildEllipsoid(CStlSolid& solid, double dx, double dy, double dz, double a, double b, double c, double tolerance);
// Path ellipse a (x), b (y) around z; profile ellipse p (radial), q (along z)
// turned in its plane by profileAngle. Refused when the profile reaches within
// kTorusAxisClearance of the z axis.
bool AddTorusSolid(CStlSolidArray& list, double dx, double dy, double dz, double a, double b, double p, double q,
                   double profileAngle, double tolerance);
bool BuildTorus(CStlSolid& solid, double dx, double dy, double dz, double a, double b, double p, double q,
                double profileAngle, double tolerance);
inline constexpr double kTorusAxisClearance = 0.001;
// The band between a ring scaled by s0 at z0 and the same-sized ring scaled by
// s1 at z1 (x and y scaled).
bool AddScaledBand(CStlSolid& solid, const CPointList& p, const CPointList& q, double z0, double z1, double s0,
                   double s1);

// --- rotation solids --------------------------------------------------------------------------------

// The four half-axes of the elliptical path a section is swept along.
struct RotationRadii {
    double xPlus = 0.0;
    double xMinus = 0.0;
    double yPlus = 0.0;
    double yMinus = 0.0;
};

// Steps per quarter: n / 4 rounded up for n edges along the path, or for n = 0
// as many as keep a chord of the largest radius within about tolerance / 2
// of it (never fewer than 4).
int32_t RotationStepsPerQuarter(int32_t n, double tolerance, double largestRadius);

// A ring with the cross-section of a closed polyline (refused when it is not
// narrower than the smallest radius).
bool AddToroidalRotationSolid(CStlSolidArray& list, double dx, double dy, double dz, const RotationRadii& radii,
                              const CCurve& section, double tolerance, int32_t n);
bool BuildToroidalRotationSolid(CStlSolid& solid, double dx, double dy, double dz, const RotationRadii& radii,
                                const CCurve& section, double tolerance, int32_t n);
// A body of revolution from an open polyline, solid up to the axis: ends off
// the axis are carried to it and closed by fans.
bool AddCylindricRotationSolid(CStlSolidArray& list, double dx, double dy, double dz, const RotationRadii& radii,
                               const CCurve& section, double tolerance, int32_t n);
bool BuildCylindricRotationSolid(CStlSolid& solid, double dx, double dy, double dz, const RotationRadii& radii,
                                 const CCurve& section, double tolerance, int32_t n);
// One quarter of the sweep: section x outwards from the inner ellipse
// (radii RX - W, RY - W), section y along z.
bool SweepSectionQuarter(CStlSolid& solid, const CPointList& section, double angle0, double angle1, int32_t steps,
                         double radiusX, double radiusY, double width);
