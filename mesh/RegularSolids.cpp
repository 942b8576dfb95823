/*
 * Builds triangle solids (prisms, pyramids, cylinders, cones, frustums, ellipsoids, tori and
 * rotation solids) and appends them to a list of solids. The Add functions go through AppendBuilt,
 * directly or through another Add function, and it removes the new solid again when its builder
 * fails. Curves are first flattened to counterclockwise point lists; these are then lofted between
 * two heights, scaled up to a pole, or placed as rings along an ellipse and joined by bands.
 * Winding depends on that point order and on which ring is passed first. The Build functions work
 * around the origin and move the finished solid last.
 */
#include "mesh/RegularSolids.h"

#include "mesh/CStlSolid.h"
#include "mesh/ConeSolid.h"

#include "core/geometry/CPointList.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/3d/C3DTriangle.h"
#include "core/geometry/3d/CTransform3D.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/collection/KindCollectionOps.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using Ring = std::vector<C3DPoint>;

// Two mesh points are one when their coordinates differ by less than this in sum.
constexpr double kSamePoint = 1e-7;
// A section end this close to x = 0 lies on the axis side.
constexpr double kOnAxis = 1e-7;
// A path radius this close to an axis-touching section's width is taken as the width.
constexpr double kRadiusSnap = 0.01;

double Manhattan(const C3DPoint& a, const C3DPoint& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

// A negated zero becomes a plain one: mirrored halves and points on the axes
// then share their coordinates bit for bit, as readers of single-precision
// STL files compare them.
void ClearNegativeZeros(CStlSolid& solid)
{
    for (C3DTriangle& t : solid.triangles.Triangles()) {
        for (C3DPoint& v : t.vertices) {
            // In the default rounding mode -0.0 + 0.0 gives +0.0 and other values stay as they
            // are. Compiler options that let x + 0.0 be folded to x would cancel this step.
            v.x += 0.0;
            v.y += 0.0;
            v.z += 0.0;
        }
        // The corners were changed directly, so the triangle's caches are reset after the write.
        t.ResetCaches();
    }
}

// A list whose ends meet within kSamePoint ends on its first point exactly, so
// that the band and the cap of a loft share the closing edge.
void SnapClosure(CPointList& points)
{
    const int n = points.GetSize();
    if (n < 2)
        return;
    CPoint2D* first = points.GetAt(0);
    CPoint2D* last = points.GetAt(n - 1);
    // The last point is overwritten with the first one's coordinates; a list whose ends lie
    // farther apart is left open.
    if (std::fabs(first->x - last->x) + std::fabs(first->y - last->y) < kSamePoint) {
        last->x = first->x;
        last->y = first->y;
    }
}

// cos and sin, exact at whole quarter turns: the rings where two quarters of a
// sweep meet, and the ends of a quarter that are mirrored, then coincide exactly.
std::pair<double, double> CosSin(double angle)
{
    constexpr double q = std::numbers::pi / 2;
    constexpr double c[4] = {1, 0, -1, 0};
    constexpr double s[4] = {0, 1, 0, -1};
    // The comparison is exact on purpose: it catches angles formed as k * pi / 2, while nearby
    // ones go to the library functions. Negative k is needed because atan2 returns -pi / 2 for a
    // ring on the negative y axis; there k = -1 gives index 7 % 4 = 3, that is cos 0 and sin -1.
    for (int k = -4; k <= 4; ++k)
        if (angle == k * q)
            return {c[(k + 8) % 4], s[(k + 8) % 4]};
    return {std::cos(angle), std::sin(angle)};
}

// Runs an Add... builder: the solid it appends goes again when the build fails.
template <class Build>
bool AppendBuilt(CStlSolidArray& list, Build build)
{
    // The builder fills the solid in place inside the list. It must not append to the same list,
    // because a failure removes whatever is last.
    CStlSolid* solid = list.AddNewSolid();
    if (build(*solid)) {
        ClearNegativeZeros(*solid);
        // The extents are reset only after the zeros were cleared, the last change made to the
        // corners here.
        solid->triangles.extents.Reset();
        solid->Reset();
        return true;
    }
    list.pop_back();
    return false;
}

// Joins edge i of p to edge i of q by two triangles that share the diagonal a-c. With
// counterclockwise points and zp below zq the normals point outwards. The caller guarantees that q
// has as many points as p.
void AddSideBand(CStlSolid& solid, const CPointList& p, const CPointList& q, double zp, double zq)
{
    for (int i = 0; i + 1 < p.GetSize(); ++i) {
        const CPoint2D* p0 = p.GetAt(i);
        const CPoint2D* p1 = p.GetAt(i + 1);
        const CPoint2D* q0 = q.GetAt(i);
        const CPoint2D* q1 = q.GetAt(i + 1);
        const C3DPoint a(p0->x, p0->y, zp), b(p1->x, p1->y, zp), c(q1->x, q1->y, zq), d(q0->x, q0->y, zq);
        solid.triangles.AddTriangle(a, b, c);
        solid.triangles.AddTriangle(c, d, a);
    }
}

// The 2D points placed in the XZ plane (x along x, y along z), turned about z
// by angle and moved to (ox, oy, 0).
Ring PlaceSection(const CPointList& points, double angle, double ox, double oy)
{
    // For example the section point (2, 5), turned by pi / 2 and placed at (0, 3), becomes (0, 5,
    // 5): its x runs along the y axis and its y becomes the height.
    const auto [c, s] = CosSin(angle);
    Ring ring;
    ring.reserve(static_cast<std::size_t>(points.GetSize()));
    for (int i = 0; i < points.GetSize(); ++i) {
        const CPoint2D* p = points.GetAt(i);
        ring.emplace_back(ox + p->x * c, oy + p->x * s, p->y);
    }
    return ring;
}

// The offset is dropped only when none of its three parts exceeds the limit; one larger part moves
// the solid by the full vector, small parts included.
void MoveUnlessSmall(CStlSolid& solid, double dx, double dy, double dz, double limit)
{
    if (std::fabs(dx) <= limit && std::fabs(dy) <= limit && std::fabs(dz) <= limit)
        return;
    CTransform3D move;
    move.Translate(dx, dy, dz, 0);
    solid.Transform(move);
}

// A quarter elliptical arc from angle 0 to pi / 2 as a polyline within tolerance.
bool QuarterArcPoints(double rx, double ry, double tolerance, CPointList& out)
{
    CCurve arc;
    // The arc is open, so the point list is asked for without a closing vertex. The inner block
    // ends the scoped tolerance before the points are read, and an arc that did not become a
    // polyline is turned down by PolylinePointsOfCurve.
    arc.MakeEllipticalArc(0.0, 0.0, rx, ry, 0.0, 0.0, std::numbers::pi / 2, true, true);
    {
        const ScopedLengthTolerance scoped(tolerance);
        Explode(arc, nullptr, nullptr, 0);
    }
    return PolylinePointsOfCurve(arc, out, tolerance, false);
}

bool RadiiUsable(std::initializer_list<double> radii)
{
    // Zero and negative radii fail for a positive model tolerance, and so does NaN, since a
    // comparison with it is false.
    return std::all_of(radii.begin(), radii.end(), [](double r) { return r >= ModelLengthTolerance(); });
}

}  // namespace

// Joins two rings point by point. A quad whose two rings meet at one corner shrinks to a single
// triangle, and one that meets at both corners adds nothing, so points on the rotation axis give
// no triangles without area. A closed tube needs rings that repeat their first point at the end,
// because the last point is not linked back. For a counterclockwise section the ring further along
// the sweep must come first, or the faces turn inwards.
bool AddRingBand(CStlSolid& solid, const Ring& r1, const Ring& r2)
{
    // Tested before anything is added, so rings of unequal length leave the solid unchanged.
    if (r1.size() != r2.size())
        return false;
    for (std::size_t i = 0; i + 1 < r1.size(); ++i) {
        if (Manhattan(r2[i + 1], r1[i + 1]) > kSamePoint)
            solid.triangles.AddTriangle(r1[i], r1[i + 1], r2[i + 1]);
        if (Manhattan(r2[i], r1[i]) > kSamePoint)
            solid.triangles.AddTriangle(r2[i + 1], r2[i], r1[i]);
    }
    return true;
}

// --- building blocks ------------------------------------------------------------------------------

double RegularPolygonRadius(int32_t n, double edge)
{
    // Half an edge spans the angle pi / n at the centre, so edge / 2 = radius * sin(pi / n). A
    // hexagon with edge 10 gives 5 / 0.5 = 10.
    return n < 3 ? 0.0 : (edge / 2.0) / std::sin(std::numbers::pi / n);
}

// Gives n + 1 counterclockwise points, the first repeated at the end. With n below 3 the list
// comes back empty.
bool RegularPolygonPoints(CPointList& out, int32_t n, double cx, double cy, double radius)
{
    out.RemoveAll();
    if (n < 3)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        // The extra pi / n turns the polygon by half a step, which sets the edge between the last
        // and the first corner upright on the +x side. A square gets its corners at 45, 135, 225
        // and 315 degrees, so its sides run parallel to the axes.
        const double a = i * 2.0 * std::numbers::pi / n + std::numbers::pi / n;
        out.AddPoint(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    // The first point is copied, not computed again from an angle of a full turn, so the ends
    // match exactly.
    out.AddCopy(*out.GetAt(0));
    return true;
}

bool MakeEllipseCurve(CCurve& out, double cx, double cy, double rx, double ry, double rotation, double tolerance)
{
    // The radii are checked against the model tolerance before the scoped one is set up.
    if (!RadiiUsable({rx, ry}))
        return false;
    out.MakeEllipse(cx, cy, rx, ry, rotation);
    const ScopedLengthTolerance scoped(tolerance);
    Explode(out, nullptr, nullptr, 0);
    // The curve kind is what tells whether the flattening worked.
    return out.GetKind() == CurveKind::Polyline;
}

// Works on a copy, so the source curve keeps its arcs and direction. The output list is cleared
// only after the kind and path checks, so those failures leave its old contents in place.
bool PolylinePointsOfCurve(const CCurve& curve, CPointList& out, double tolerance, bool close)
{
    const int16_t kind = curve.GetKind();
    if (kind != CurveKind::Polyline && kind != CurveKind::Region)
        return false;
    CCurve copy;
    copy.Copy(curve);
    if (kind == CurveKind::Region)
        ConvertRegionToPolyline(copy);
    if (copy.GetPath() == nullptr)
        return false;
    // Side bands and sweeps take their outward side from the point order, so a clockwise path is
    // reversed here.
    if (CCurve::IsPathClockwise(copy.GetPath()))
        Reverse(copy);
    if (close && !copy.IsClosed())
        AppendClosingVertex(copy);
    // Simplifying comes before splitting: straight runs lose their spare vertices and short
    // segments become arcs again, so the number of points follows from this call's tolerance and
    // not from how finely the curve was divided before.
    RemoveCollinearVertices(copy, tolerance / 2.0);
    FitArcs(copy, tolerance / 2.0);
    ArcsToSegments(copy, tolerance);
    out.RemoveAll();
    if (!copy.GetVertices(out))
        return false;
    SnapClosure(out);
    return true;
}

bool LoftPolygons(CStlSolid& solid, const CPointList& p, const CPointList& q, double zp, double zq)
{
    // Earlier triangles go first, so a refused call leaves the solid empty.
    PtrArrayDeleteAll(solid.triangles);
    if (p.GetSize() < 3 || q.GetSize() != p.GetSize())
        return false;
    const CPointList* lower = &p;
    const CPointList* upper = &q;
    // The lower polygon must come first for the side faces to point outwards. With zp = 5 and zq =
    // 0 both the polygons and the heights are exchanged, so each polygon keeps its own height.
    if (zp > zq) {
        std::swap(lower, upper);
        std::swap(zp, zq);
    }
    AddSideBand(solid, *lower, *upper, zp, zq);
    AddPolygonCap(solid, *lower, zp, true);
    AddPolygonCap(solid, *upper, zq, false);
    return true;
}

bool ExtrudeCurve(CStlSolid& solid, const CCurve& curve, double z0, double z1, double tolerance)
{
    CPointList points;
    // An open curve is closed here, since both caps need a closed outline.
    if (!PolylinePointsOfCurve(curve, points, tolerance, true))
        return false;
    // The same list serves both ends, so the point counts match and the walls stand upright.
    return LoftPolygons(solid, points, points, z0, z1);
}

// Lofts between two curves that may flatten into different numbers of segments. The first loop
// prepares both and finds the larger count, and the second resamples both to it, because
// LoftPolygons joins points by index and refuses unequal lists. No closing vertex is added, so the
// curves should come in closed.
bool LoftCurves(CStlSolid& solid, const CCurve& curve0, const CCurve& curve1, double z0, double z1, double tolerance)
{
    const CCurve* sources[2] = {&curve0, &curve1};
    CCurve copies[2];
    int segments = 0;
    for (int k = 0; k < 2; ++k) {
        const int16_t kind = sources[k]->GetKind();
        if (kind != CurveKind::Polyline && kind != CurveKind::Region)
            return false;
        CCurve& c = copies[k];
        c.Copy(*sources[k]);
        if (kind == CurveKind::Region)
            ConvertRegionToPolyline(c);
        if (c.GetPath() == nullptr)
            return false;
        if (CCurve::IsPathClockwise(c.GetPath()))
            Reverse(c);
        RemoveCollinearVertices(c, tolerance / 2.0);
        FitArcs(c, tolerance / 2.0);
        // Counting is done on a second copy; the prepared curve is kept for the loop below.
        CCurve counted;
        counted.Copy(c);
        ArcsToSegments(counted, tolerance);
        segments = std::max(segments, counted.GetVertexSegmentCount());
    }
    CPointList points[2];
    for (int k = 0; k < 2; ++k) {
        ArcsToSegments(copies[k], tolerance);
        // Both curves get the same figure: counts of 24 and 40 lead to 39 in both calls.
        if (!ResamplePolyline(copies[k], segments - 1) || !copies[k].GetVertices(points[k]))
            return false;
        SnapClosure(points[k]);
    }
    return LoftPolygons(solid, points[0], points[1], z0, z1);
}

// --- polygonal shapes -------------------------------------------------------------------------------

bool AddPrismByRadius(CStlSolidArray& list, int32_t n, double cx, double cy, double z0, double z1, double radius)
{
    // The steps are chained with &&, so a polygon with fewer than three corners stops before the
    // loft and AppendBuilt takes the solid out again.
    return AppendBuilt(list, [&](CStlSolid& solid) {
        CPointList polygon;
        return RegularPolygonPoints(polygon, n, cx, cy, radius) && LoftPolygons(solid, polygon, polygon, z0, z1);
    });
}

bool AddPrismByEdge(CStlSolidArray& list, int32_t n, double cx, double cy, double z0, double z1, double edge)
{
    // The count is checked first because RegularPolygonRadius answers 0 below three corners; the
    // list is then not touched at all.
    return n >= 3 && AddPrismByRadius(list, n, cx, cy, z0, z1, RegularPolygonRadius(n, edge));
}

bool AddPyramidByRadius(CStlSolidArray& list, int32_t n, double cx, double cy, double z0, double z1, double radius)
{
    return AppendBuilt(list, [&](CStlSolid& solid) {
        CPointList polygon;
        return RegularPolygonPoints(polygon, n, cx, cy, radius) && BuildConeSolid(solid, polygon, cx, cy, z0, z1);
    });
}

bool AddPyramidByEdge(CStlSolidArray& list, int32_t n, double cx, double cy, double z0, double z1, double edge)
{
    return n >= 3 && AddPyramidByRadius(list, n, cx, cy, z0, z1, RegularPolygonRadius(n, edge));
}

bool AddPyramidFrustumByRadius(CStlSolidArray& list, int32_t n, double cx, double cy, double z0, double z1,
                               double radius0, double radius1)
{
    return AppendBuilt(list, [&](CStlSolid& solid) {
        CPointList first, second;
        // Corner i of both polygons lies at the same angle, so matching edges are parallel and
        // each side face is a flat trapezoid.
        return RegularPolygonPoints(first, n, cx, cy, radius0) && RegularPolygonPoints(second, n, cx, cy, radius1) &&
               LoftPolygons(solid, first, second, z0, z1);
    });
}

bool AddPyramidFrustumByEdge(CStlSolidArray& list, int32_t n, double cx, double cy, double z0, double z1, double edge0,
                             double edge1)
{
    // Each end gets its radius from its own edge length, both with the same corner count.
    return n >= 3 && AddPyramidFrustumByRadius(list, n, cx, cy, z0, z1, RegularPolygonRadius(n, edge0),
                                               RegularPolygonRadius(n, edge1));
}

// --- round shapes -----------------------------------------------------------------------------------

bool AddEllipticalCylinder(CStlSolidArray& list, double cx, double cy, double rx, double ry, double z0, double z1,
                           double tolerance)
{
    return AppendBuilt(list, [&](CStlSolid& solid) {
        CCurve ellipse;
        // The ellipse is already a polyline when ExtrudeCurve gets it; that call simplifies it and
        // splits it again with the same tolerance.
        return MakeEllipseCurve(ellipse, cx, cy, rx, ry, 0.0, tolerance) &&
               ExtrudeCurve(solid, ellipse, z0, z1, tolerance);
    });
}

bool AddCylinder(CStlSolidArray& list, double cx, double cy, double r, double z0, double z1, double tolerance)
{
    return AddEllipticalCylinder(list, cx, cy, r, r, z0, z1, tolerance);
}

bool AddEllipticalCone(CStlSolidArray& list, double cx, double cy, double rx, double ry, double z0, double z1,
                       double tolerance)
{
    return AppendBuilt(list, [&](CStlSolid& solid) {
        CCurve ellipse;
        CPointList base;
        // The base outline is closed before BuildConeSolid receives it, along with the centre and
        // both heights.
        return MakeEllipseCurve(ellipse, cx, cy, rx, ry, 0.0, tolerance) &&
               PolylinePointsOfCurve(ellipse, base, tolerance, true) && BuildConeSolid(solid, base, cx, cy, z0, z1);
    });
}

bool AddCone(CStlSolidArray& list, double cx, double cy, double r, double z0, double z1, double tolerance)
{
    return AddEllipticalCone(list, cx, cy, r, r, z0, z1, tolerance);
}

bool AddEllipticalConeFrustum(CStlSolidArray& list, double cx, double cy, double rx0, double ry0, double rx1,
                              double ry1, double z0, double z1, double tolerance)
{
    return AppendBuilt(list, [&](CStlSolid& solid) {
        CCurve first, second;
        // Ellipses of different size can need different segment counts, so this goes through
        // LoftCurves and not straight to LoftPolygons.
        return MakeEllipseCurve(first, cx, cy, rx0, ry0, 0.0, tolerance) &&
               MakeEllipseCurve(second, cx, cy, rx1, ry1, 0.0, tolerance) &&
               LoftCurves(solid, first, second, z0, z1, tolerance);
    });
}

bool AddConeFrustum(CStlSolidArray& list, double cx, double cy, double r0, double r1, double z0, double z1,
                    double tolerance)
{
    return AddEllipticalConeFrustum(list, cx, cy, r0, r0, r1, r1, z0, z1, tolerance);
}

// --- ellipsoid and torus ----------------------------------------------------------------------------

bool AddScaledBand(CStlSolid& solid, const CPointList& p, const CPointList& q, double z0, double z1, double s0,
                   double s1)
{
    if (p.GetSize() < 3 || q.GetSize() != p.GetSize())
        return false;
    // Scaling is about the origin, so the rings must be centred there; the caller moves the solid
    // afterwards.
    for (int i = 0; i + 1 < p.GetSize(); ++i) {
        const CPoint2D* p0 = p.GetAt(i);
        const CPoint2D* p1 = p.GetAt(i + 1);
        const CPoint2D* q0 = q.GetAt(i);
        const CPoint2D* q1 = q.GetAt(i + 1);
        const C3DPoint a(s0 * p0->x, s0 * p0->y, z0), b(s0 * p1->x, s0 * p1->y, z0);
        const C3DPoint c(s1 * q1->x, s1 * q1->y, z1), d(s1 * q0->x, s1 * q0->y, z1);
        solid.triangles.AddTriangle(a, b, c);
        solid.triangles.AddTriangle(c, d, a);
    }
    return true;
}

// Builds the upper half from rings stacked along a quarter profile that runs from (a, 0) to (0,
// c), then mirrors it. Each profile point supplies a height and the factor by which the a-by-b
// base ring shrinks, so x and y shrink alike.
bool BuildEllipsoid(CStlSolid& solid, double dx, double dy, double dz, double a, double b, double c, double tolerance)
{
    PtrArrayDeleteAll(solid.triangles);
    // Profile and ring each get half the tolerance, as their errors combine on the surface.
    const double h = tolerance / 2.0;
    if (!RadiiUsable({a, b, c}))
        return false;
    CPointList profile, ring;
    CCurve ellipse;
    if (!QuarterArcPoints(a, c, h, profile) || profile.GetSize() < 2 || !MakeEllipseCurve(ellipse, 0, 0, a, b, 0, h) ||
        !PolylinePointsOfCurve(ellipse, ring, h, false) || ring.GetSize() < 3)
        return false;
    const int m = profile.GetSize();
    const double x0 = profile.GetAt(0)->x;
    for (int k = 0; k + 1 < m; ++k) {
        // Dividing by the first x makes the lowest ring exactly full size. With x0 = 10 and a
        // profile x of 5 the factor is 0.5, which takes the ring point (10, 0) to (5, 0).
        const double sk = profile.GetAt(k)->x / x0;
        const double sk1 = profile.GetAt(k + 1)->x / x0;
        // The first height is set to exactly zero so that the half and its mirrored copy share the
        // same equator.
        const double zk = k == 0 ? 0.0 : profile.GetAt(k)->y;
        // Every step but the last adds a band. With five profile points, k = 0 to 2 give bands and
        // k = 3 the fan to the pole, where a band would have triangles without area.
        if (k + 2 < m) {
            if (!AddScaledBand(solid, ring, ring, zk, profile.GetAt(k + 1)->y, sk, sk1))
                return false;
            continue;
        }
        const C3DPoint pole(0.0, 0.0, c);
        for (int i = 0; i + 1 < ring.GetSize(); ++i) {
            const CPoint2D* r0 = ring.GetAt(i);
            const CPoint2D* r1 = ring.GetAt(i + 1);
            solid.triangles.AddTriangle(C3DPoint(sk * r0->x, sk * r0->y, zk), C3DPoint(sk * r1->x, sk * r1->y, zk),
                                        pole);
        }
    }
    // The mirroring comes before the move, while the open rim still lies at z = 0.
    solid.AddMirroredCopyZ(true);
    MoveUnlessSmall(solid, dx, dy, dz, h);
    return true;
}

bool AddEllipsoidSolid(CStlSolidArray& list, double dx, double dy, double dz, double a, double b, double c,
                       double tolerance)
{
    return AppendBuilt(list, [&](CStlSolid& solid) { return BuildEllipsoid(solid, dx, dy, dz, a, b, c, tolerance); });
}

// Sweeps a tilted elliptical profile along a quarter of the a-by-b ellipse and mirrors that
// quarter twice to get the full ring.
bool BuildTorus(CStlSolid& solid, double dx, double dy, double dz, double a, double b, double p, double q,
                double profileAngle, double tolerance)
{
    PtrArrayDeleteAll(solid.triangles);
    const double h = tolerance / 2.0;
    if (!RadiiUsable({a, b, p, q}))
        return false;
    CPointList path, profile;
    CCurve ellipse;
    if (!QuarterArcPoints(a, b, h, path) || path.GetSize() < 2 ||
        !MakeEllipseCurve(ellipse, 0, 0, p, q, profileAngle, h) || !PolylinePointsOfCurve(ellipse, profile, h, false))
        return false;
    // w is the reach of the tilted profile towards +x, measured on its points. It has to stay
    // below both path radii by the clearance, or the inner ellipse used for the ring directions
    // would shrink to nothing.
    double w = -1e300;
    for (int i = 0; i < profile.GetSize(); ++i)
        w = std::max(w, profile.GetAt(i)->x);
    if (w > a - kTorusAxisClearance || w > b - kTorusAxisClearance)
        return false;
    const int m = path.GetSize();
    const auto ringAt = [&](int j) {
        double x = path.GetAt(j)->x, y = path.GetAt(j)->y;
        double angle;
        // The two end rings are put exactly into the planes y = 0 and x = 0, so that the mirrored
        // quarters meet them without a gap.
        if (j == 0) {
            y = 0.0;
            angle = 0.0;
        } else if (j == m - 1) {
            x = 0.0;
            angle = std::numbers::pi / 2;
        } else {
            // The ring faces along the line from the inner ellipse to the path point at the same
            // parameter u. For a = b = 10, w = 2 and u = 60 degrees the path point is (5, 8.66),
            // the inner point (4, 6.93) and the angle again 60 degrees. The clamp keeps a ratio
            // rounded just above 1 from making acos return NaN.
            const double u = std::acos(std::clamp(x / a, -1.0, 1.0));
            const double ix = (a - w) * std::cos(u), iy = (b - w) * std::sin(u);
            angle = std::atan2(y - iy, x - ix);
        }
        return PlaceSection(profile, angle, x, y);
    };
    // The ring further along goes first to turn the faces outwards. Inner rings are computed twice
    // from the same input, so neighbouring bands share their corners.
    for (int j = 0; j + 1 < m; ++j)
        if (!AddRingBand(solid, ringAt(j + 1), ringAt(j)))
            return false;
    // The first copy makes a half of the quarter and the second a whole; both must precede the
    // move, because the seams lie in the axis planes.
    solid.AddMirroredCopyY(true);
    solid.AddMirroredCopyX(true);
    MoveUnlessSmall(solid, dx, dy, dz, h);
    return true;
}

bool AddTorusSolid(CStlSolidArray& list, double dx, double dy, double dz, double a, double b, double p, double q,
                   double profileAngle, double tolerance)
{
    return AppendBuilt(
        list, [&](CStlSolid& solid) { return BuildTorus(solid, dx, dy, dz, a, b, p, q, profileAngle, tolerance); });
}

// --- rotation solids --------------------------------------------------------------------------------

int32_t RotationStepsPerQuarter(int32_t n, double tolerance, double largestRadius)
{
    // A given n counts steps for the full turn and is rounded up to whole quarters: 10 gives 13 /
    // 4 = 3, so 12 steps in all. A negative n yields less than one step, which SweepSectionQuarter
    // refuses.
    if (n != 0)
        return (n + 3) / 4;
    // With tolerance 0.01 and radius 10 this is acos(0.9995), about 0.0316, and pi / (4 * 0.0316)
    // rounds down to 24 steps.
    const double chord = std::acos(std::clamp(1.0 - tolerance / (2.0 * largestRadius), -1.0, 1.0));
    // Written as a negation so that NaN as well as zero takes the minimum of four steps.
    if (!(chord > 0.0))
        return 4;
    return std::max<int32_t>(4, static_cast<int32_t>(std::floor(std::numbers::pi / (4.0 * chord))));
}

// Sweeps the section from angle0 to angle1. Its x = 0 side follows the inner ellipse and its far
// side the given radii, with a radius of 10 and a width of 3 putting it between 7 and 10 at angle
// 0. An open section also gets triangles from its two ends to the axis.
bool SweepSectionQuarter(CStlSolid& solid, const CPointList& section, double angle0, double angle1, int32_t steps,
                         double radiusX, double radiusY, double width)
{
    const int count = section.GetSize();
    if (count < 2 || steps < 1)
        return false;
    const CPoint2D* first = section.GetAt(0);
    const CPoint2D* last = section.GetAt(count - 1);
    const bool open = std::hypot(first->x - last->x, first->y - last->y) > kSamePoint;
    const double innerX = radiusX - width, innerY = radiusY - width;
    const double step = (angle1 - angle0) / steps;
    const auto ringAt = [&](double u) {
        const auto [cu, su] = CosSin(u);
        const double ox = radiusX * cu, oy = radiusY * su;
        const double ix = innerX * cu, iy = innerY * su;
        return PlaceSection(section, std::atan2(oy - iy, ox - ix), ix, iy);
    };
    for (int32_t w = 0; w < steps; ++w) {
        const double u = angle0 + w * step;
        // The last step takes angle1 itself, since a summed angle could miss the quarter turn that
        // CosSin matches exactly and open a seam to the next quarter.
        const double v = w + 1 == steps ? angle1 : angle0 + (w + 1) * step;
        const Ring ringU = ringAt(u);
        const Ring ringV = ringAt(v);
        if (!AddRingBand(solid, ringV, ringU))
            return false;
        if (!open)
            continue;
        // Closes the underside between the axis and the first point, facing down, which requires
        // the section to start at its lower end. An end already on the axis does not move between
        // the rings and needs no triangle.
        if (Manhattan(ringU.front(), ringV.front()) > kSamePoint)
            solid.triangles.AddTriangle(C3DPoint(0, 0, ringU.front().z), ringV.front(), ringU.front());
        // The same for the top, with the two ring points exchanged so that it faces up.
        if (Manhattan(ringU.back(), ringV.back()) > kSamePoint)
            solid.triangles.AddTriangle(C3DPoint(0, 0, ringU.back().z), ringU.back(), ringV.back());
    }
    return true;
}

namespace {

// The section's copy moved so that its box starts at the origin, and the box's width.
bool PrepareSection(const CCurve& section, bool closed, CCurve& copy, double& width)
{
    // The section must be a polyline, open or closed exactly as the caller asks.
    if (section.GetKind() != CurveKind::Polyline)
        return false;
    copy.Copy(section);
    if (copy.GetPath() == nullptr || copy.IsClosed() != closed)
        return false;
    const CRect2D box = copy.GetExtents();
    // A box from x = 2 to 5 with its bottom at -1 is moved by (-2, 1) and has width 3. Afterwards
    // x counts from the inner side and the lowest height is 0.
    copy.MoveCurve(-box.left, -box.bottom);
    width = box.Width();
    return true;
}

bool SweepFourQuarters(CStlSolid& solid, const CPointList& points, const RotationRadii& r, int32_t steps, double width)
{
    constexpr double q = std::numbers::pi / 2;
    // Neighbouring quarters share the radius on the axis between them. At pi / 2 both use yPlus,
    // and the exact zero cosine cancels the differing x radii, so the seam rings coincide.
    return SweepSectionQuarter(solid, points, 0, q, steps, r.xPlus, r.yPlus, width) &&
           SweepSectionQuarter(solid, points, q, 2 * q, steps, r.xMinus, r.yPlus, width) &&
           SweepSectionQuarter(solid, points, 2 * q, 3 * q, steps, r.xMinus, r.yMinus, width) &&
           SweepSectionQuarter(solid, points, 3 * q, 4 * q, steps, r.xPlus, r.yMinus, width);
}

double Smallest(const RotationRadii& r)
{
    return std::min({r.xPlus, r.xMinus, r.yPlus, r.yMinus});
}

double Largest(const RotationRadii& r)
{
    return std::max({r.xPlus, r.xMinus, r.yPlus, r.yMinus});
}

}  // namespace

bool BuildToroidalRotationSolid(CStlSolid& solid, double dx, double dy, double dz, const RotationRadii& radii,
                                const CCurve& section, double tolerance, int32_t n)
{
    PtrArrayDeleteAll(solid.triangles);
    CCurve copy;
    double width = 0.0;
    // The width must be strictly below the smallest radius, which keeps the hole around the axis
    // open.
    if (!PrepareSection(section, true, copy, width) || !(width < Smallest(radii)))
        return false;
    // The largest radius needs the finest division, and its step count is used in all four
    // quarters so that they match.
    const int32_t steps = RotationStepsPerQuarter(n, tolerance, Largest(radii));
    CPointList points;
    if (!PolylinePointsOfCurve(copy, points, tolerance, false) ||
        !SweepFourQuarters(solid, points, radii, steps, width))
        return false;
    MoveUnlessSmall(solid, dx, dy, dz, tolerance);
    return true;
}

bool AddToroidalRotationSolid(CStlSolidArray& list, double dx, double dy, double dz, const RotationRadii& radii,
                              const CCurve& section, double tolerance, int32_t n)
{
    return AppendBuilt(list, [&](CStlSolid& solid) {
        return BuildToroidalRotationSolid(solid, dx, dy, dz, radii, section, tolerance, n);
    });
}

bool BuildCylindricRotationSolid(CStlSolid& solid, double dx, double dy, double dz, const RotationRadii& given,
                                 const CCurve& section, double tolerance, int32_t n)
{
    PtrArrayDeleteAll(solid.triangles);
    CCurve copy;
    double width = 0.0;
    if (!PrepareSection(section, false, copy, width))
        return false;
    CPoint2D s, e;
    if (!copy.GetEndPoint(0, s) || !copy.GetEndPoint(1, e))
        return false;
    const bool touches = s.x < kOnAxis || e.x < kOnAxis;
    // The radii are changed on a copy; the caller's values stay as given.
    RotationRadii radii = given;
    if (touches)
        for (double* r : {&radii.xPlus, &radii.xMinus, &radii.yPlus, &radii.yMinus})
            if (std::fabs(*r - width) <= kRadiusSnap)
                *r = width;
    const double rmin = Smallest(radii);
    // A section that touches x = 0 may be as wide as the smallest radius, as its ends then lie on
    // the axis. Otherwise some distance must remain. A width of 5 with radius 5.005 is snapped to
    // 5 above and passes.
    if (touches ? !(rmin >= width - kOnAxis) : !(width < rmin))
        return false;
    // Ends off the axis are carried to it by a horizontal piece; arcs are made
    // straight first so that the section is a plain vertex run.
    if (s.x > kOnAxis || e.x > kOnAxis) {
        ArcsToSegments(copy, tolerance);
        CPointList vertices;
        if (!copy.GetVertices(vertices) || vertices.GetSize() < 2)
            return false;
        CPointList extended;
        // A start at (2, 0) gets (0, 0) put before it, and the end is treated likewise at its own
        // height.
        if (s.x > kOnAxis)
            extended.AddPoint(0.0, s.y);
        for (int i = 0; i < vertices.GetSize(); ++i)
            extended.AddCopy(*vertices.GetAt(i));
        if (e.x > kOnAxis)
            extended.AddPoint(0.0, e.y);
        copy.BeginPolylineSized(extended.GetAt(0)->x, extended.GetAt(0)->y, extended.GetSize());
        for (int i = 1; i < extended.GetSize(); ++i)
            copy.AddVertexReserved(extended.GetAt(i)->x, extended.GetAt(i)->y);
        copy.UpdatePathBox();
        // The end points are read again from the rebuilt path, because the order test below uses
        // them.
        if (!copy.GetEndPoint(0, s) || !copy.GetEndPoint(1, e))
            return false;
    }
    // The lower end comes first, since the sweep closes the front end as the underside and the
    // back end as the top.
    if (s.y > e.y)
        Reverse(copy);
    const int32_t steps = RotationStepsPerQuarter(n, tolerance, Largest(radii));
    CPointList points;
    if (!PolylinePointsOfCurve(copy, points, tolerance, false) ||
        !SweepFourQuarters(solid, points, radii, steps, width))
        return false;
    MoveUnlessSmall(solid, dx, dy, dz, tolerance);
    return true;
}

bool AddCylindricRotationSolid(CStlSolidArray& list, double dx, double dy, double dz, const RotationRadii& radii,
                               const CCurve& section, double tolerance, int32_t n)
{
    // A refused section or radius leaves the list at its former length.
    return AppendBuilt(list, [&](CStlSolid& solid) {
        return BuildCylindricRotationSolid(solid, dx, dy, dz, radii, section, tolerance, n);
    });
}
