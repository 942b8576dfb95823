/*
 * Turns a stack of 3D parts on a rotation axis into milling tool paths. For each entry, sections
 * are cut at steps along the axis and widened by the tool's sample radii, through GEOS or by wide
 * raster pens. Each slice then becomes a turn of rays or a walk round the merged outline with a
 * tilted tool. Slices must be computed in order, since a followed outline starts where the
 * previous path ended and rotations are unwrapped from path to path before the links are added.
 * The finished points are read through a cursor that has to be rewound first.
 */
#include "cam/parts3d/MillingPaths.h"

#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "core/geometry/CPointList.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/GeosConversion.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/Cancellation.h"
#include "platform/base/ProgressPort.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "raster/trace/CRegionRasterMask.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Slices that cannot be told apart from the one before (fraction of the step).
constexpr double kSameSliceFraction = 0.01;
// The fine search of a ray's edge, as a fraction of the angle step.
constexpr double kFineFraction = 0.05;
// Links that turn more than this (radians) retract to the safe radius.
constexpr double kLinkTurn = 0.1;
// Links that move sideways more than this (fraction of the stack's width) retract.
constexpr double kLinkSideways = 0.01;
// Tilts of the follow mode: relaxed toward 0 by this much, searched in these steps.
constexpr double kTiltRelax = 10.0 * kPi / 180.0;
constexpr double kTiltCoarse = 8.0 * kPi / 180.0;
constexpr double kTiltFine = 1.0 * kPi / 180.0;
// An unreachable point this far (fraction of the outline's box) from the last
// reached one makes the tool retract.
constexpr double kFarJump = 0.5;
// The method choice: too few closed contours, or too many contours, pick the raster.
constexpr double kClosedShare = 0.5;
constexpr int kManyContours = 50;
// Segments per quarter circle of the bridges.
constexpr int kBridgeSegments = 3;
// The raster covers the outlines' box grown by this part of its size (and by
// one tool diameter more on every side).
constexpr double kRasterMargin = 0.1;
// Raster pens and traced outlines: at least this many pixels wide, cleaned and
// rounded within this many pixels.
constexpr int kRasterMinPen = 2;
constexpr double kRasterCleanPixels = 2.0;
// The follow mode drops collinear vertices and fits arcs within this.
constexpr double kFollowCleaning = 0.05;
// Arcs fitted to outlines are brought back to straight pieces within this.
constexpr double kArcFlattening = 0.001;

// std::remainder rounds to the nearest whole turn, so the result lies from -pi to pi. For example
// 3.5 becomes 3.5 - 6.283 = -2.783.
double IntoHalfTurn(double a)
{
    a = std::remainder(a, kTwoPi);
    return a;
}

// a moved by whole turns to within half a turn of reference.
double NearAngle(double a, double reference)
{
    // The small slack leaves a difference of exactly half a turn alone, so rounding cannot flip
    // such an angle back and forth. With reference 0, an angle of 7.0 takes one pass and becomes
    // 0.717.
    while (a - reference > kPi + 1e-7)
        a -= kTwoPi;
    while (reference - a > kPi + 1e-7)
        a += kTwoPi;
    return a;
}

// Shoelace sum: positive for a counterclockwise ring, negative for a clockwise one, zero for an
// empty one. The index wraps, so the ring must not need its first point repeated. FollowOutline
// relies on the sign, GrowRings on the size.
double SignedArea(const MillingRing& r)
{
    double s = 0.0;
    for (std::size_t i = 0, n = r.size(); i < n; ++i) {
        const CPoint2D& a = r[i];
        const CPoint2D& b = r[(i + 1) % n];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2.0;
}

// The closing edge from the last point back to the first is counted too, so a 10 by 10 square
// stored as four points gives 40.
double RingLength(const MillingRing& r)
{
    double s = 0.0;
    for (std::size_t i = 0, n = r.size(); i < n; ++i)
        s += std::hypot(r[(i + 1) % n].x - r[i].x, r[(i + 1) % n].y - r[i].y);
    return s;
}

// Starts inside out, so the first Add sets all four limits and a box that never got a point can be
// told by minX > maxX.
struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void Add(const CPoint2D& p)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    bool Empty() const { return minX > maxX; }
};

Box BoxOf(const std::vector<MillingRing>& rings)
{
    Box b;
    for (const auto& r : rings)
        for (const auto& p : r)
            b.Add(p);
    return b;
}

// Where segment p0-p1 crosses segment a-b: the parameter along p0-p1.
std::optional<double> Cross(const CPoint2D& p0, const CPoint2D& p1, const CPoint2D& a, const CPoint2D& b)
{
    const double rx = p1.x - p0.x, ry = p1.y - p0.y;
    const double sx = b.x - a.x, sy = b.y - a.y;
    const double d = rx * sy - ry * sx;
    // Parallel and zero-length segments count as not crossing, which also keeps the divisions
    // below away from zero.
    if (std::fabs(d) < 1e-14)
        return std::nullopt;
    const double qx = a.x - p0.x, qy = a.y - p0.y;
    const double t = (qx * sy - qy * sx) / d;
    const double u = (qx * ry - qy * rx) / d;
    // Both ends are included, so a line through a shared vertex may report it once for each of the
    // two edges. The callers take the largest or smallest parameter, or ask only whether there is
    // one, so the double does no harm.
    if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
        return std::nullopt;
    return t;
}

// Every parameter along p0-p1 where it crosses the rings.
void Crossings(const std::vector<MillingRing>& rings, const CPoint2D& p0, const CPoint2D& p1, std::vector<double>& out)
{
    // The caller's vector is emptied first, so RayProbe can use the same one for the ray and for
    // its opposite.
    out.clear();
    for (const auto& r : rings)
        for (std::size_t i = 0, n = r.size(); i < n; ++i)
            if (const auto t = Cross(p0, p1, r[i], r[(i + 1) % n]))
                out.push_back(*t);
}

bool CrossesRing(const MillingRing& r, const CPoint2D& p0, const CPoint2D& p1)
{
    for (std::size_t i = 0, n = r.size(); i < n; ++i)
        if (Cross(p0, p1, r[i], r[(i + 1) % n]))
            return true;
    return false;
}

bool Inside(const MillingRing& r, const CPoint2D& p)
{
    bool in = false;
    // Even-odd count of the edges to the right of the point. The test on y is true on one side
    // only, so a vertex shared by two edges is not counted twice, and level edges drop out before
    // the division by their zero height. With an empty ring the loop does not start.
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        if ((r[i].y > p.y) != (r[j].y > p.y) && p.x < (r[j].x - r[i].x) * (p.y - r[i].y) / (r[j].y - r[i].y) + r[i].x)
            in = !in;
    return in;
}

// --- GEOS --------------------------------------------------------------------------------------------

GeosGeometryPtr ToPolygon(GEOSContextHandle_t h, const MillingRing& r)
{
    if (r.size() < 3)
        return nullptr;
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size() + 1), 2);
    if (!seq)
        return nullptr;
    // GEOS wants a closed ring, so one coordinate more than the ring has is written and the index
    // wraps to repeat the first point.
    for (std::size_t i = 0; i <= r.size(); ++i) {
        const CPoint2D& p = r[i % r.size()];
        GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), p.x, p.y);
    }
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h, seq);
    if (!shell)
        return nullptr;
    GeosGeometryPtr polygon(GEOSGeom_createPolygon_r(h, shell, nullptr, 0));
    // The polygon owns the shell from here on. A ring that crosses itself is repaired, which may
    // turn it into several polygons or a mixed collection; ExteriorsOf is able to walk both.
    if (polygon && !GEOSisValid_r(h, polygon.get()))
        return GeosGeometryPtr(GEOSMakeValid_r(h, polygon.get()));
    return polygon;
}

// Collects outer rings only: holes are dropped, and so are lines and points that a repair or union
// may leave. Collections are walked recursively, and a null geometry adds nothing.
void ExteriorsOf(GEOSContextHandle_t h, const GEOSGeometry* g, std::vector<MillingRing>& out)
{
    if (!g)
        return;
    const int type = GEOSGeomTypeId_r(h, g);
    if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        for (int i = 0, n = GEOSGetNumGeometries_r(h, g); i < n; ++i)
            ExteriorsOf(h, GEOSGetGeometryN_r(h, g, i), out);
        return;
    }
    if (type != GEOS_POLYGON || GEOSisEmpty_r(h, g))
        return;
    const GEOSGeometry* shell = GEOSGetExteriorRing_r(h, g);
    const GEOSCoordSequence* seq = shell ? GEOSGeom_getCoordSeq_r(h, shell) : nullptr;
    unsigned n = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(h, seq, &n) || n < 4)
        return;
    MillingRing ring;
    // The last GEOS coordinate repeats the first and is left out, because a MillingRing is closed
    // by wrapping its index.
    for (unsigned i = 0; i + 1 < n; ++i) {
        double x = 0.0, y = 0.0;
        GEOSCoordSeq_getXY_r(h, seq, i, &x, &y);
        ring.emplace_back(x, y);
    }
    out.push_back(std::move(ring));
}

// Makes a thin closed strip round the segment a-b, wide enough for a union to fuse the two
// outlines it touches. Any result but one single ring is a failure, which makes MergeToSingle give
// up.
std::optional<MillingRing> SegmentBridge(const CPoint2D& a, const CPoint2D& b)
{
    GEOSContextHandle_t h = ThreadGeosContext();
    if (!h)
        return std::nullopt;
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 2, 2);
    GEOSCoordSeq_setXY_r(h, seq, 0, a.x, a.y);
    GEOSCoordSeq_setXY_r(h, seq, 1, b.x, b.y);
    GeosGeometryPtr line(GEOSGeom_createLineString_r(h, seq));
    GeosGeometryPtr buffer(line ? GEOSBuffer_r(h, line.get(), kMillingBridgeHalfWidth, kBridgeSegments) : nullptr);
    std::vector<MillingRing> rings;
    ExteriorsOf(h, buffer.get(), rings);
    if (rings.size() != 1)
        return std::nullopt;
    return rings.front();
}

CPoint2D Polar(double r, double t)
{
    return {r * std::cos(t), r * std::sin(t)};
}

// n points along the closed ring from its first point, the last one on it again.
std::vector<CPoint2D> DivideRing(const MillingRing& r, int n)
{
    std::vector<CPoint2D> out;
    const double length = RingLength(r);
    if (n < 2 || length <= 0.0 || r.empty())
        return out;
    std::size_t edge = 0;
    double walked = 0.0;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the last point back on the first. A ring of length 40 with n = 5
        // gives points at 0, 10, 20, 30 and 40. The distance only grows, so edge and walked carry
        // on from one point to the next.
        const double at = length * i / (n - 1);
        while (edge < r.size()) {
            const CPoint2D& a = r[edge];
            const CPoint2D& b = r[(edge + 1) % r.size()];
            const double e = std::hypot(b.x - a.x, b.y - a.y);
            // The last edge is taken whatever the sum says, so rounding in the walked length
            // cannot lose the final point; the clamp then holds it on the edge.
            if (walked + e >= at - 1e-12 || edge + 1 == r.size()) {
                const double f = e > 0.0 ? std::clamp((at - walked) / e, 0.0, 1.0) : 0.0;
                out.emplace_back(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y));
                break;
            }
            walked += e;
            ++edge;
        }
    }
    return out;
}

// A polyline entity through the points, closed by repeating the first when asked.
void MakePolyline(CCurve& c, const std::vector<CPoint2D>& points, bool closed)
{
    if (points.empty())
        return;
    c.BeginPolyline(points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i)
        c.AddPoint(points[i].x, points[i].y);
    if (closed)
        c.AddPoint(points.front().x, points.front().y);
}

// The entity's outline as points, arcs flattened; a closed outline does not
// repeat its first point.
std::vector<CPoint2D> PointsOf(CCurve& c, bool closed)
{
    std::vector<CPoint2D> out;
    // The flattened path is a separate object that this function has to free, after the vertices
    // have been read from it.
    PathObj* flat = PathToPolylinePath(c.GetPath(), kArcFlattening);
    if (!flat)
        return out;
    CPointList vertices;
    if (c.GetVertices(vertices, flat))
        for (int i = 0; i < vertices.GetSize(); ++i)
            out.emplace_back(vertices.GetAt(i)->x, vertices.GetAt(i)->y);
    path_free(flat);
    if (closed && out.size() > 1 && std::hypot(out.front().x - out.back().x, out.front().y - out.back().y) < 1e-9)
        out.pop_back();
    return out;
}

// The points with their runs that follow a circle within tol made true arcs
// (then flattened finely); with clean first, collinear vertices within clean
// are dropped.
std::vector<CPoint2D> RoundPoints(const std::vector<CPoint2D>& points, bool closed, double tol, double clean = 0.0)
{
    if (points.size() < 3)
        return points;
    CCurve c;
    MakePolyline(c, points, closed);
    if (clean > 0.0)
        RemoveCollinearVertices(c, clean);
    FitArcs(c, tol);
    std::vector<CPoint2D> out = PointsOf(c, closed);
    // When cleaning or fitting collapses the shape below three points (two for an open one), the
    // input is returned unchanged rather than a degenerate outline.
    return out.size() >= (closed ? 3u : 2u) ? out : points;
}

}  // namespace

// --- shared helpers ------------------------------------------------------------------------------------

double MaxCornerDistance(double minX, double minY, double maxX, double maxY)
{
    // Distance from the axis to the farthest corner of a box, so no point in the box lies farther
    // out. A box from -10 to 30 in x and -20 to 20 in y gives hypot(30, 20) = 36.06.
    return std::max({std::hypot(minX, minY), std::hypot(minX, maxY), std::hypot(maxX, minY), std::hypot(maxX, maxY)});
}

// Each ring is grown by itself, so overlapping results are not merged here. A ring that is too
// small, fails in GEOS or vanishes gives no output, so the result can be shorter than the input;
// SliceOutlines compares the two counts to notice that.
std::vector<MillingRing> GrowRings(const std::vector<MillingRing>& rings, double distance)
{
    std::vector<MillingRing> out;
    // At a distance of practically zero the rings are copied as they are, without the repair and
    // the buffering of GEOS.
    if (std::fabs(distance) < kMillingSame) {
        for (const auto& r : rings)
            if (r.size() >= 3)
                out.push_back(r);
        return out;
    }
    GEOSContextHandle_t h = ThreadGeosContext();
    if (!h)
        return out;
    for (const auto& r : rings) {
        GeosGeometryPtr polygon = ToPolygon(h, r);
        if (!polygon)
            continue;
        GeosGeometryPtr grown(GEOSBuffer_r(h, polygon.get(), distance, kMillingBufferSegments));
        std::vector<MillingRing> parts;
        ExteriorsOf(h, grown.get(), parts);
        // The largest piece stands for the grown outline.
        auto largest = std::max_element(parts.begin(), parts.end(), [](const auto& a, const auto& b) {
            return std::fabs(SignedArea(a)) < std::fabs(SignedArea(b));
        });
        if (largest != parts.end())
            out.push_back(std::move(*largest));
    }
    return out;
}

// Overlapping rings become one outline and separate ones stay separate. Only the outer rings
// survive, so a gap fully enclosed by the union disappears.
std::vector<MillingRing> UniteRings(const std::vector<MillingRing>& rings)
{
    std::vector<MillingRing> out;
    GEOSContextHandle_t h = ThreadGeosContext();
    if (!h)
        return out;
    std::vector<GEOSGeometry*> parts;
    // The raw pointers are released because the collection takes them over when it is created.
    // Until then they belong to this function, hence the clean-up when no collection comes back.
    for (const auto& r : rings)
        if (GeosGeometryPtr p = ToPolygon(h, r))
            parts.push_back(p.release());
    if (parts.empty())
        return out;
    GeosGeometryPtr collection(
        GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, parts.data(), static_cast<unsigned>(parts.size())));
    if (!collection) {
        for (GEOSGeometry* g : parts)
            DestroyGeos(g);
        return out;
    }
    GeosGeometryPtr united(GEOSUnaryUnion_r(h, collection.get()));
    ExteriorsOf(h, united.get(), out);
    return out;
}

// Turns a machine point back into the part's own frame by rotating (z, y) through w. For y = 10, z
// = 0, w = 0 the result is x = 0, y = 10, a polar angle of 90 degrees and a tilt of -90. The tilt
// is not wrapped: after several turns it still contains them, so FollowOutline brings it into half
// a turn.
MillingFollowFrame ToFollowFrame(const C3DPoint& point, double* axial)
{
    const double a = point.w;
    MillingFollowFrame f;
    f.x = point.z * std::cos(a) - point.y * std::sin(a);
    f.y = point.y * std::cos(a) + point.z * std::sin(a);
    f.polar = std::atan2(f.y, f.x);
    f.tilt = a - f.polar;
    if (axial)
        *axial = point.x;
    return f;
}

// Fills curve and points in step, so the same index means the same path position in both: curve in
// the part's frame, points in the machine's. Neither repeats the other's in-between points
// separately; they are made once and added to both.
void PathPointsToCurve(const MillingPath& path, std::vector<CPoint2D>& curve, std::vector<C3DPoint>& points)
{
    curve.clear();
    points.clear();
    const auto vertex = [&curve](const C3DPoint& q) {
        const double c = std::cos(q.w), s = std::sin(q.w);
        curve.emplace_back(q.z * c - q.y * s, q.z * s + q.y * c);
    };
    for (std::size_t i = 0; i < path.size(); ++i) {
        const C3DPoint& q = path[i];
        if (i > 0) {
            const C3DPoint& p = path[i - 1];
            // The number of pieces grows with the distance and with the turn. A Distance of 3 with
            // a turn of 0.1 gives (3 + 10) x 2 = 26 pieces. Blending the machine values before the
            // rotation makes a turning move show as the bend it really is, not as a straight
            // chord.
            const int n = static_cast<int>((p.Distance(q) + std::fabs(q.w - p.w) * 100.0) * 2.0);
            for (int k = 1; k < n; ++k) {
                const double f = static_cast<double>(k) / n;
                const C3DPoint m(p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), p.z + f * (q.z - p.z),
                                 p.w + f * (q.w - p.w));
                vertex(m);
                points.push_back(m);
            }
        }
        vertex(q);
        points.push_back(C3DPoint::CopyCoordinates(q));
    }
}

// --- one entry -----------------------------------------------------------------------------------------

struct CMillingJob::Slicing {
    // Works on references, so the stack, the entry and the output must outlive it. Prepare has to
    // run before any slice, because until then D is 0 and the tool samples are empty.
    Slicing(CStackedParts& s, CStackedPartEntry& e, MillingEntryPaths& o) : stack(s), entry(e), out(o) {}

    CStackedParts& stack;
    CStackedPartEntry& entry;
    MillingEntryPaths& out;
    double D = 0.0;
    double rMin = 0.0;
    // The smallest distance from the axis the tool centre may take. The huge negative value stands
    // for no limit, so std::max can be used without asking whether the limit is on.
    double floor = -1e20;
    double spacing = 1.0;
    double stackWidth = 0.0;
    double safe = 0.0;
    int passes = 1;
    std::array<MillingToolSample, kMillingToolSampleCount> samples{};

    struct Cached {
        double position;
        double radius;
        std::vector<MillingRing> rings;
    };
    // Grown sections of recent slices, found by position and radius. Neighbouring slices may ask
    // for the same position through different tool samples, and then the section need not be cut
    // and grown again.
    std::vector<Cached> cache;

    // Fills the working values of the slicing from the stack and the entry.
    void Prepare()
    {
        const StackedMillingSettings& w = stack.workingMilling;
        D = w.ToolDiameterMM;
        rMin = GetMinimumToolRadius(entry);
        floor = entry.millingEnableZDeepLimit ? entry.millingZDeepLimitMM : -1e20;
        // Held above zero because the spacing is a divisor wherever points are counted.
        spacing = std::max(GetAngularPointSpacing(entry), 1e-3);
        passes = stack.GetAccuracyPassCount();
        samples = GetToolSamples(entry);
        const CRect2D side = stack.GetSideViewRect();
        stackWidth = std::fabs(side.right - side.left);
        safe = w.SafeMM;
    }

    // A section contour of the part; an open one (a bad mesh) keeps its ends apart.
    struct Contour {
        std::vector<CPoint2D> points;
        bool closed = true;
    };

    // The placed section contours at axial position a of the entry (stack units).
    std::optional<std::vector<Contour>> Contours(double a) const
    {
        std::vector<Contour> contours;
        // Undoes the entry's axial scale to get a height in the part's own units; a scale of 0
        // counts as 1. The matching kxy scale is applied to the section points further down.
        const double h = a / (entry.kz != 0.0 ? entry.kz : 1.0);
        if (CStlPart* stl = entry.GetStlPart()) {
            std::vector<StlSectionCurve> cut;
            if (!stl->GetSectionContours(cut, h, false, false))
                return std::nullopt;
            for (const auto& c : cut) {
                Contour r;
                r.closed = c.closed;
                for (int i = 0; i < c.points.GetSize(); ++i)
                    r.points.emplace_back(c.points.GetAt(i)->x, c.points.GetAt(i)->y);
                auto& q = r.points;
                if (q.size() > 1 && std::hypot(q.front().x - q.back().x, q.front().y - q.back().y) < 1e-9)
                    q.pop_back();
                // Two-point contours are kept here because the raster can still stroke them.
                // Section drops them later, since they enclose nothing.
                if (q.size() >= 2)
                    contours.push_back(std::move(r));
            }
        } else if (CTwistRotPart* twist = entry.GetTwistRotPart()) {
            CCurve curve;
            const bool sections = entry.millingApplyRounding != 0;
            // The wanted kind of section is tried first and the other kind serves as a fallback,
            // so the call fails only when neither can be made.
            if (!twist->GetSectionAtHeight(curve, h, sections) && !twist->GetSectionAtHeight(curve, h, !sections))
                return std::nullopt;
            CPointList vertices;
            if (!curve.GetVertices(vertices))
                return std::nullopt;
            Contour r;
            for (int i = 0; i < vertices.GetSize(); ++i)
                r.points.emplace_back(vertices.GetAt(i)->x, vertices.GetAt(i)->y);
            auto& q = r.points;
            if (q.size() > 1 && std::hypot(q.front().x - q.back().x, q.front().y - q.back().y) < 1e-9)
                q.pop_back();
            if (q.size() < 3)
                return std::nullopt;
            contours.push_back(std::move(r));
        } else {
            return std::nullopt;
        }
        const double c = std::cos(entry.angle), s = std::sin(entry.angle);
        for (auto& r : contours)
            for (auto& p : r.points) {
                // Scaling comes before the turn by the entry's angle. With kxy = 2 and a quarter
                // turn, the point (3, 0) becomes (6, 0) and then (0, 6).
                const double x = p.x * entry.kxy, y = p.y * entry.kxy;
                p = {x * c - y * s, x * s + y * c};
            }
        // The facets of an STL section are rounded into arcs within the entry's tolerance.
        if (entry.GetStlPart() && entry.millingRoundingTolMM > kMillingSame)
            for (auto& r : contours)
                r.points = RoundPoints(r.points, r.closed, entry.millingRoundingTolMM);
        return contours;
    }

    // The placed section at a as closed outlines.
    std::optional<std::vector<MillingRing>> Section(double a) const
    {
        auto contours = Contours(a);
        if (!contours)
            return std::nullopt;
        std::vector<MillingRing> rings;
        // Open contours go in as if closed, the gap being bridged by a straight edge. Only the
        // raster methods treat them as open, so they read Contours directly.
        for (auto& c : *contours)
            if (c.points.size() >= 3)
                rings.push_back(std::move(c.points));
        return rings;
    }

    // The section at a grown by r, from the cache when it was built before.
    bool SliceOutlines(std::vector<MillingRing>& result, double a, double r, bool show, int slice)
    {
        // Sections more than D behind the position asked for are dropped, which keeps the cache
        // short as the slices advance. With D = 10 a request at 50 removes those below 40.
        std::erase_if(cache, [&](const Cached& c) { return c.position < a - D; });
        bool found = false;
        // A slice that is shown needs its plain section, which the cache does not hold, so it is
        // cut afresh.
        if (!show)
            for (const auto& c : cache)
                if (std::fabs(c.position - a) < kMillingSame && std::fabs(c.radius - r) < kMillingSame) {
                    result.insert(result.end(), c.rings.begin(), c.rings.end());
                    found = true;
                }
        if (found)
            return true;
        const auto section = Section(a);
        if (!section || section->empty())
            return false;
        if (show)
            for (const auto& ring : *section)
                out.sectionOutlines.push_back({slice, ring});
        std::vector<MillingRing> grown = GrowRings(*section, r);
        // A different count means that an outline vanished or failed while growing. A path made
        // from the rest would ignore part of the section, so the slice fails and the caller can
        // try another method.
        if (grown.size() != section->size())
            return false;
        if (!show)
            cache.push_back({a, r, grown});
        result.insert(result.end(), grown.begin(), grown.end());
        return true;
    }

    // With a depth limit, a section lying wholly within rMin needs no outline work: one full turn
    // at rMin is stored as the path. Rings not yet grown get D / 2 added first. With D = 10 and
    // rMin = 20, a plain section reaching 12 counts as 17 and is thin, while one reaching 16
    // counts as 21 and is not.
    bool ThinSlice(const std::vector<MillingRing>& rings, double z, bool grown)
    {
        if (!entry.millingEnableZDeepLimit || rMin <= 1e-7 || rings.empty())
            return false;
        const Box b = BoxOf(rings);
        double x = MaxCornerDistance(b.minX, b.minY, b.maxX, b.maxY);
        if (!grown)
            x += D / 2.0;
        if (x >= rMin)
            return false;
        out.paths.push_back({C3DPoint(z, 0.0, rMin, 0.0), C3DPoint(z, 0.0, rMin, kTwoPi)});
        return true;
    }

    // --- radial ------------------------------------------------------------------------------------
    bool RayProbe(const std::vector<MillingRing>& rings, double t, double length, double& distance) const
    {
        std::vector<double> hits;
        const CPoint2D origin(0.0, 0.0);
        Crossings(rings, origin, Polar(length, t), hits);
        if (!hits.empty()) {
            // Hits are fractions of the ray, so the largest one is the outermost crossing. The
            // depth limit is applied last and can only move the tool outwards.
            distance = std::max(*std::max_element(hits.begin(), hits.end()) * length, floor);
            return true;
        }
        // When the ray misses, the section may lie wholly on the far side of the axis. The nearest
        // crossing there is returned as a negative distance: an outline from 5 to 15 along +x,
        // probed towards -x, gives -5, so the tool passes the axis until it touches.
        Crossings(rings, origin, Polar(length, t + kPi), hits);
        if (hits.empty())
            return false;
        distance = std::max(-*std::min_element(hits.begin(), hits.end()) * length, floor);
        return true;
    }

    bool RayRadialPath(const std::vector<MillingRing>& rings, double z)
    {
        if (rings.empty())
            return false;
        if (ThinSlice(rings, z, true))
            return true;
        const Box b = BoxOf(rings);
        const double length = MaxCornerDistance(b.minX, b.minY, b.maxX, b.maxY);
        return RadialPath([&](double t, double& r) { return RayProbe(rings, t, length, r); }, length, z);
    }

    // One turn of rays: probe(t, distance) finds the tool centre's distance at
    // rotation t; length sets the angle step.
    template <class Probe>
    bool RadialPath(const Probe& probe, double length, double z)
    {
        // The rays are spaced so that the arc between them at the given length is about one tool
        // diameter. A length of 50 with D = 10 gives 314.16 / 10, cut to 31 rays. At least one ray
        // is cast for tiny sections.
        const int n = std::max(1, static_cast<int>(length * kTwoPi / D));
        const double dt = kTwoPi / n;
        const double fine = dt * kFineFraction;
        MillingPath path;
        double r0 = 0.0, t0 = 0.0;
        bool lastHit = false;
        const auto append = [&](double r, double t) {
            path.push_back(C3DPoint(z, 0.0, r, t));
            r0 = r;
            t0 = t;
        };
        // Stops short of the full turn, because the closing point is added after the loop from the
        // first one.
        for (int k = 0; k * dt < kTwoPi - 1e-7; ++k) {
            const double t = k * dt;
            double r = 0.0;
            const bool hitHere = probe(t, r);
            bool hit = hitHere;
            double at = t;
            bool refined = false;
            if (!path.empty()) {
                // The outline was lost between the previous ray and this one. The fine search runs
                // back from this ray, so its first hit is close to the edge where the outline
                // ends, and that point takes the place of the missed ray.
                if (!hitHere && lastHit) {
                    for (double u = t - fine; u > t - dt + 1e-12; u -= fine)
                        if (probe(u, r)) {
                            at = u;
                            hit = refined = true;
                            break;
                        }
                } else if (hitHere && !lastHit) {
                    // The outline came back between the two rays. Searching forwards from the
                    // previous ray finds its near edge, which is added before the point of this
                    // ray.
                    double ru = 0.0;
                    for (double u = t - dt; u < t - 1e-12; u += fine)
                        if (probe(u, ru)) {
                            append(ru, u);
                            break;
                        }
                    refined = true;
                }
            }
            lastHit = hitHere;
            if (hit) {
                // The first point and those next to an edge are kept however short the move, as
                // they mark where the outline begins or ends.
                bool keep = path.empty() || refined;
                if (!path.empty()) {
                    // Estimated length of the move, as the change in distance plus the arc at the
                    // larger radius. From 50 to 51 over 0.2 radians it is 1 + 10.2 = 11.2; with a
                    // spacing of 2 that makes 5 steps, so 4 points are probed in between.
                    const double m = std::fabs(r - r0) + (at - t0) * std::max(std::fabs(r), std::fabs(r0));
                    const int steps = static_cast<int>(m / spacing);
                    for (int j = 1; j < steps; ++j) {
                        const double u = t0 + j * (at - t0) / steps;
                        double ru = 0.0;
                        // Points in between are probed again rather than blended, so they lie on
                        // the outline. They leave r0 and t0 alone, because the loop still measures
                        // its angles from the last full point.
                        if (probe(u, ru))
                            path.push_back(C3DPoint(z, 0.0, ru, u));
                    }
                    keep = keep || m > spacing;
                }
                // A move no longer than the spacing is left out, but r0 and t0 stay at the last
                // kept point, so a run of small moves adds up until it is long enough.
                if (keep)
                    append(r, at);
            }
            // Reached when the first ray hits nothing: the path then starts at the depth limit, or
            // on the axis if that is not positive. This gives the later rays a point to measure
            // from.
            if (path.empty())
                append(floor > 0.0 ? floor : 0.0, t);
        }
        if (path.empty())
            return false;
        const C3DPoint first = path.front();
        // Closes the turn at the starting distance but one turn further on. Repeating the first
        // angle instead would make the rotation run back.
        path.push_back(C3DPoint(z, 0.0, first.z, first.w + kTwoPi));
        out.paths.push_back(std::move(path));
        return true;
    }

    // --- follow ------------------------------------------------------------------------------------
    bool EnclosesAxis(const MillingRing& r) const
    {
        Box b;
        for (const auto& p : r)
            b.Add(p);
        // The box test is a cheap first filter and also demands that the ring reaches past the
        // axis on all four sides, so a ring that only touches it does not count.
        return b.minX < -1e-7 && b.maxX > 1e-7 && b.minY < -1e-7 && b.maxY > 1e-7 && Inside(r, CPoint2D(0.0, 0.0));
    }

    // Joins separate outlines by thin bridges so that the tool can follow them as one closed path.
    // If a ring encloses the axis, the others are tied to it; otherwise the nearest neighbours are
    // linked one after another. It takes a copy because the rings are reordered. Nothing is
    // returned when the union is not exactly one piece.
    std::optional<MillingRing> MergeToSingle(std::vector<MillingRing> rings) const
    {
        if (rings.empty())
            return std::nullopt;
        if (rings.size() == 1)
            return rings.front();
        std::vector<MillingRing> joined;
        const auto axis = std::find_if(rings.begin(), rings.end(), [&](const auto& r) { return EnclosesAxis(r); });
        if (axis != rings.end()) {
            std::rotate(rings.begin(), axis, axis + 1);
            joined.push_back(rings.front());
            for (std::size_t i = 1; i < rings.size(); ++i) {
                // About one point for every 2 mm, and never fewer than three: a ring of length 40
                // gives 20 + 3 = 23.
                const int n = static_cast<int>(RingLength(rings[i]) * 0.5 + 3);
                CPoint2D nearest;
                double best = 1e20;
                MillingRing closed = rings[i];
                closed.push_back(closed.front());
                for (const auto& p : DivideRing(rings[i], n))
                    if (const double d = std::hypot(p.x, p.y); d < best) {
                        best = d;
                        nearest = p;
                    }
                // The bridge runs from the ring's point nearest the axis to the axis itself. The
                // first ring encloses the axis, so the bridge is bound to meet it.
                const auto bridge = SegmentBridge(nearest, CPoint2D(0.0, 0.0));
                if (!bridge)
                    return std::nullopt;
                joined.push_back(rings[i]);
                joined.push_back(*bridge);
            }
        } else {
            std::vector<std::vector<CPoint2D>> points;
            for (const auto& r : rings)
                points.push_back(DivideRing(r, static_cast<int>(RingLength(r) / spacing + 2)));
            std::vector<bool> used(rings.size(), false);
            std::vector<std::size_t> in = {0};
            used[0] = true;
            joined.push_back(rings[0]);
            // In each round the shortest gap between a joined ring and one still free is bridged,
            // and the free ring joins the set. After size - 1 rounds all are connected. The cost
            // grows with the product of the point counts, which the spacing controls.
            for (std::size_t step = 1; step < rings.size(); ++step) {
                double best = 1e20;
                std::size_t found = 0;
                CPoint2D pa, pb;
                for (std::size_t a : in)
                    for (const auto& p : points[a])
                        for (std::size_t o = 0; o < rings.size(); ++o) {
                            if (used[o])
                                continue;
                            for (const auto& q : points[o])
                                if (const double d = std::hypot(p.x - q.x, p.y - q.y); d < best) {
                                    best = d;
                                    found = o;
                                    pa = p;
                                    pb = q;
                                }
                        }
                // No pair was found, for instance because the free rings have no length and so
                // gave no points.
                if (best >= 1e20)
                    return std::nullopt;
                const auto bridge = SegmentBridge(pa, pb);
                if (!bridge)
                    return std::nullopt;
                joined.push_back(*bridge);
                joined.push_back(rings[found]);
                used[found] = true;
                in.push_back(found);
            }
        }
        std::vector<MillingRing> united = UniteRings(joined);
        if (united.size() != 1)
            return std::nullopt;
        return united.front();
    }

    // The tool is tested as a line from the point q outwards; the outline is already widened by
    // the tool's radius, so a line is enough. The first stretch, given by shortening, is left out
    // because q lies on the outline itself and would count as a crossing. With the depth limit on,
    // q measured along the tool must also be at least rMin from the axis, the same value that
    // FollowPath later stores as z.
    bool ToolClearsAt(const MillingRing& r, const CPoint2D& q, double polar, double tilt, double reach,
                      double shortening) const
    {
        const double a = polar + tilt;
        const double c = std::cos(a), s = std::sin(a);
        if (CrossesRing(r, CPoint2D(q.x + shortening * c, q.y + shortening * s),
                        CPoint2D(q.x + reach * c, q.y + reach * s)))
            return false;
        return !entry.millingEnableZDeepLimit || q.x * c + q.y * s >= rMin;
    }

    // Tries angles on both sides of the current tilt with growing distance, so the smallest change
    // that works is taken. With a step of 8 degrees it goes +8, -8, +16, -16 up to 176. On failure
    // the tilt keeps its old value, which lets a second search start from the same place.
    bool SearchClearAngle(const MillingRing& r, const CPoint2D& q, double polar, double& tilt, double reach,
                          double step) const
    {
        if (step >= kPi)
            return false;
        for (double h = step; h < kPi; h += step)
            for (const double t : {IntoHalfTurn(tilt + h), IntoHalfTurn(tilt - h)})
                if (ToolClearsAt(r, q, polar, t, reach, 1.0)) {
                    tilt = t;
                    return true;
                }
        return false;
    }

    struct FollowPoint {
        CPoint2D q;
        double tilt;
        double polar;
        // Set on the first reachable point after one or more were dropped. FollowPath passes it on
        // as the mark of the path point, and AppendFollowPoint then checks the jump.
        bool skipped;
    };

    // A length that carries a line from any point of the ring out of its box in every direction. A
    // box from -10 to 30 and -20 to 20 gives 80, while its diagonal is only 56.6.
    double Reach(const MillingRing& r) const
    {
        Box b;
        for (const auto& p : r)
            b.Add(p);
        return std::fabs(b.minX) + std::fabs(b.maxY) + std::fabs(b.maxX) + std::fabs(b.minY);
    }

    // Walks the outline at the point spacing and finds a tilt at which the tool is clear for each
    // point. The tilt is carried from point to point to avoid needless turning. Points that cannot
    // be reached are dropped, and the call fails only if none is left.
    bool FollowOutline(MillingRing r, std::vector<FollowPoint>& points, int& failures)
    {
        double p0 = 0.0, t0 = 0.0, tilt = 0.0;
        // The newest path of this entry that has points gives the direction and tilt to start
        // from, so the tool moves on to this slice with little turning.
        for (auto it = out.paths.rbegin(); it != out.paths.rend(); ++it)
            if (!it->empty()) {
                const MillingFollowFrame f = ToFollowFrame(it->back());
                p0 = f.polar;
                t0 = f.tilt;
                break;
            }
        Box b;
        for (const auto& p : r)
            b.Add(p);
        const double ray = (b.maxX - b.minX) + (b.maxY - b.minY);
        // The start lies in line with the previous slice's last point.
        std::size_t edge = 0;
        double far = -1.0;
        const CPoint2D origin(0.0, 0.0), end = Polar(ray, p0);
        for (std::size_t i = 0; i < r.size(); ++i)
            if (const auto t = Cross(origin, end, r[i], r[(i + 1) % r.size()]); t && *t > far) {
                far = *t;
                edge = i;
            }
        if (far >= 0.0) {
            MillingRing turned;
            // The ring is rebuilt to begin at the crossing, followed by its vertices from the end
            // of the crossed edge all the way round. If the ray met nothing, the ring keeps its
            // own start and the tilt begins at 0.
            turned.push_back(Polar(far * ray, p0));
            for (std::size_t k = 1; k <= r.size(); ++k)
                turned.push_back(r[(edge + k) % r.size()]);
            r = std::move(turned);
            tilt = IntoHalfTurn(t0);
        }
        // Makes the outline run clockwise. The first point stays in place, since it was chosen to
        // line up with the previous slice.
        if (SignedArea(r) > 0.0) {
            std::reverse(r.begin() + 1, r.end());
        }
        // The added 2 covers the repeated end point and the rounding down, so the gaps stay below
        // the spacing: a length of 100 with a spacing of 3 gives 35 points, 34 gaps of 2.94.
        const int n = static_cast<int>(RingLength(r) / spacing) + 2;
        const double reach = Reach(r);
        bool skipped = false;
        for (const CPoint2D& q : DivideRing(r, n)) {
            const double polar = std::atan2(q.y, q.x);
            if (ToolClearsAt(r, q, polar, tilt, reach, 1.0)) {
                // Once tilted, the tool is eased back towards 0 whenever there is room, by 10
                // degrees a point at most. A tilt of 25 becomes 15, then 5, then 0. If the relaxed
                // angle is blocked, the present one stays, as it has just been found clear.
                if (std::fabs(tilt) > 1e-7) {
                    const double relaxed =
                        tilt > 0.0 ? tilt - std::min(tilt, kTiltRelax) : tilt + std::min(-tilt, kTiltRelax);
                    if (ToolClearsAt(r, q, polar, relaxed, reach, 1.0))
                        tilt = relaxed;
                }
            } else if (!SearchClearAngle(r, q, polar, tilt, reach, kTiltCoarse) &&
                       !SearchClearAngle(r, q, polar, tilt, reach, kTiltFine)) {
                ++failures;
                skipped = true;
                continue;
            }
            points.push_back({q, tilt, polar, skipped});
            skipped = false;
        }
        return !points.empty();
    }

    // Adds only the points between l and p, about one for each unit of change in y, blending the
    // angle and radius in the y-z plane instead of the straight line. A change in y from 0 to 4
    // adds three points; less than 1 adds none.
    void Interpolate(MillingPath& path, const C3DPoint& l, const C3DPoint& p) const
    {
        const int n = static_cast<int>(std::fabs(p.y - l.y));
        if (n < 1)
            return;
        const double al = std::atan2(l.y, l.z);
        // Brings the second angle within half a turn of the first, so the blend goes the short way
        // round.
        const double ap = NearAngle(std::atan2(p.y, p.z), al);
        const double rl = std::hypot(l.y, l.z), rp = std::hypot(p.y, p.z);
        const double dx = (p.x - l.x) / n, dc = (p.w - l.w) / n;
        for (int i = 1; i < n; ++i) {
            const double a = al + i * (ap - al) / n;
            const double rho = rl + i * (rp - rl) / n;
            path.push_back(C3DPoint(l.x + i * dx, rho * std::sin(a), rho * std::cos(a), l.w + i * dc));
        }
    }

    // Samples a straight machine move and tests the tool at each sample. The count grows with both
    // distance and turn: 20 across with 1 radian at D = 10 gives 2 samples, at one third and two
    // thirds of the way. Moves that come to less than one sample pass without a test.
    bool CheckStepLine(const MillingRing& r, const C3DPoint& l, const C3DPoint& p) const
    {
        const double e = std::hypot(p.y - l.y, p.z - l.z);
        const int g = static_cast<int>(e * std::fabs(p.w - l.w) / D);
        if (g < 1)
            return true;
        const double reach = Reach(r);
        for (int i = 1; i <= g; ++i) {
            const double f = static_cast<double>(i) / (g + 1);
            const C3DPoint m(l.x + f * (p.x - l.x), l.y + f * (p.y - l.y), l.z + f * (p.z - l.z),
                             l.w + f * (p.w - l.w));
            const MillingFollowFrame ff = ToFollowFrame(m);
            // The first tool diameter is left out of the test here, as points in the middle of a
            // jump need not lie on the outline.
            if (!ToolClearsAt(r, CPoint2D(ff.x, ff.y), ff.polar, ff.tilt, reach, D))
                return false;
        }
        return true;
    }

    // Looks for a turning direction in which the jump from l to p is clear, and stores the chosen
    // rotation in p. On failure p gets its old rotation back, because the caller then plans
    // another move.
    bool CheckStep(const MillingRing& r, const C3DPoint& l, C3DPoint& p) const
    {
        const double original = p.w;
        if (std::fabs(p.w - l.w) > kPi)
            p.w += p.w > l.w ? -kTwoPi : kTwoPi;
        if (CheckStepLine(r, l, p))
            return true;
        const double towards = p.w;
        // The other way round: with l at 0 and p at 0.5, the second try turns to 0.5 - 6.283 =
        // -5.783.
        p.w += towards > l.w ? -kTwoPi : kTwoPi;
        if (CheckStepLine(r, l, p))
            return true;
        p.w = original;
        return false;
    }

    // Appends p with whatever moves are needed to get there. An unmarked point is the direct
    // neighbour of the last one and is simply blended; a marked one comes after dropped points and
    // has to be checked first. p is a copy, because CheckStep may change its rotation.
    void AppendFollowPoint(const MillingRing& r, MillingPath& path, C3DPoint p) const
    {
        if (path.empty()) {
            path.push_back(p);
            return;
        }
        const C3DPoint l = path.back();
        if (!p.mark) {
            // Remembers the sense of the latest real turn in the entry, 1 for a growing rotation
            // and 0 for a falling one.
            if (std::fabs(p.w - l.w) > kMillingSame)
                entry.turnDirection = p.w > l.w ? 1 : 0;
            Interpolate(path, l, p);
        } else if (CheckStep(r, l, p)) {
            // The jump is clear, but p lies farther out, so the tool is raised to that height
            // before it moves across.
            if (p.z > l.z)
                path.push_back(C3DPoint(l.x, l.y, p.z, l.w));
        } else {
            const MillingFollowFrame fl = ToFollowFrame(l), fp = ToFollowFrame(p);
            Box b;
            for (const auto& q : r)
                b.Add(q);
            const double d = std::hypot(fl.x - fp.x, fl.y - fp.y);
            // A long jump that is not clear goes out to half the stack's width plus the safe
            // distance, turns there and comes down at p. For an outline 40 by 60 that applies from
            // a distance of 50. Shorter jumps are blended like ordinary steps.
            if (d / ((b.maxX - b.minX) + (b.maxY - b.minY)) >= kFarJump) {
                const double rr = stackWidth / 2.0 + safe;
                path.push_back(C3DPoint(l.x, l.y, rr, l.w));
                path.push_back(C3DPoint(p.x, p.y, rr, p.w));
            } else {
                Interpolate(path, l, p);
            }
        }
        path.push_back(p);
    }

    // skipCleaning: the outlines are clean already (traced from a raster and rounded).
    bool FollowPath(const std::vector<MillingRing>& rings, double z, bool skipCleaning = false)
    {
        if (rings.empty())
            return false;
        if (ThinSlice(rings, z, true))
            return true;
        std::vector<MillingRing> cleaned;
        if (!skipCleaning)
            for (const MillingRing& r : rings)
                cleaned.push_back(RoundPoints(r, true, kFollowCleaning, kFollowCleaning));
        // The outlines of all tool samples are united first, so that overlapping ones become one
        // piece and only truly separate ones need a bridge.
        const auto merged = MergeToSingle(UniteRings(skipCleaning ? rings : cleaned));
        if (!merged)
            return false;
        // Stored under the index this slice's path gets when it is pushed below, so this line has
        // to come before that one.
        out.sliceOutlines.push_back({static_cast<int>(out.paths.size()), *merged});
        std::vector<FollowPoint> points;
        int failures = 0;
        if (!FollowOutline(*merged, points, failures))
            return false;
        MillingPath path;
        for (const FollowPoint& f : points) {
            double c = f.polar + f.tilt;
            // Without this the rotation would jump by a whole turn wherever the polar angle passes
            // from pi to -pi.
            if (!path.empty())
                c = NearAngle(c, path.back().w);
            // Rotates the outline point by -c into the machine's frame, the reverse of
            // ToFollowFrame. For the point (0, 10) with no tilt, c is 90 degrees and the result is
            // y = 0, z = 10. A tilt shows up as a y that is not zero.
            C3DPoint p(z, f.q.x * std::sin(-c) + f.q.y * std::cos(-c), f.q.x * std::cos(-c) - f.q.y * std::sin(-c), c);
            p.mark = f.skipped ? 1 : 0;
            AppendFollowPoint(*merged, path, p);
        }
        // A single point makes no cut, so a full turn at the minimum radius is added after it.
        if (path.size() <= 1) {
            path.push_back(C3DPoint(z, 0.0, rMin, 0.0));
            path.push_back(C3DPoint(z, 0.0, rMin, kTwoPi));
        }
        out.paths.push_back(std::move(path));
        return true;
    }

    // --- raster ------------------------------------------------------------------------------------
    // A section contour with the radius of the tool sample it was cut for: the
    // raster strokes it with a pen of twice that width.
    struct RasterOutline {
        std::vector<CPoint2D> points;
        bool closed = true;
        double radius = 0.0;
    };

    static std::vector<MillingRing> PointsOfOutlines(const std::vector<RasterOutline>& outlines)
    {
        std::vector<MillingRing> rings;
        for (const auto& o : outlines)
            rings.push_back(o.points);
        return rings;
    }

    // The plain section at a, open contours kept, each tagged with r.
    bool RasterSliceOutlines(std::vector<RasterOutline>& result, double a, double r, bool show, int slice)
    {
        // The contours are not grown here: the tool's radius goes along with each one and becomes
        // the width of the pen. Calls for several samples add to the same list.
        const auto contours = Contours(a);
        if (!contours)
            return false;
        for (const Contour& c : *contours) {
            if (show)
                out.sectionOutlines.push_back({slice, c.points});
            result.push_back({c.points, c.closed, r});
        }
        return true;
    }

    // The outlines drawn black into a new raster over their box grown by a
    // tenth and by D, at the accuracy's resolution times factor: stroked with
    // pens as wide as their samples, filled too when asked (closed ones).
    bool RasterizeOutlines(CRegionRasterMask& mask, const std::vector<RasterOutline>& outlines, bool fill,
                           int factor) const
    {
        const Box b = BoxOf(PointsOfOutlines(outlines));
        if (b.Empty())
            return false;
        // The extra room on every side leaves space for wide pens, whose strokes reach past the
        // contours.
        const double mx = (b.maxX - b.minX) * kRasterMargin + D, my = (b.maxY - b.minY) * kRasterMargin + D;
        if (!mask.Create(GetRasterResolution(entry) * factor,
                         CRect2D(b.minX - mx, b.maxY + my, b.maxX + mx, b.minY - my)))
            return false;
        IRenderDevice* dc = mask.GetDC();
        if (!dc)
            return false;
        dc->SetBrush(Brush::Solid(0));
        for (const RasterOutline& o : outlines) {
            if (o.points.size() < 2)
                continue;
            // A pen as wide as the tool sample paints the places its centre must not enter. With a
            // radius of 5 and cells of 0.1 that is 100 + 1 pixels.
            const int width =
                std::max(kRasterMinPen, static_cast<int>(std::lround(2.0 * o.radius / mask.GetCellSize())) + 1);
            dc->SetPen(Pen{PenStyle::Solid, width, 0});
            CCurve c;
            MakePolyline(c, o.points, o.closed);
            // An open contour has no inside, so it is stroked only.
            if (fill && o.closed && o.points.size() >= 3)
                mask.FillCurve(c);
            else
                mask.TracePath(c);
        }
        return true;
    }

    // The first drawn pixel from the far end of the ray at t towards the axis;
    // without one, the first from the axis outwards on the other side (the
    // tool may pass the axis up to it).
    bool ProbeRaster(const CRegionRasterMask& mask, double t, double length, double& distance) const
    {
        const double c = std::cos(t), s = std::sin(t);
        const CPoint2D origin(0.0, 0.0);
        auto hit = mask.FindFilledPoint(Polar(length, t), origin);
        if (!hit)
            hit = mask.FindFilledPoint(origin, Polar(length, t + kPi));
        if (!hit)
            return false;
        // Projecting the hit on the ray's direction gives the right sign for both searches: a hit
        // at (-4, 0) found from a ray at angle 0 gives -4. The depth limit is applied as in
        // RayProbe.
        distance = std::max(hit->x * c + hit->y * s, floor);
        return true;
    }

    bool RasterRadialPath(const std::vector<RasterOutline>& outlines, double z)
    {
        if (outlines.empty())
            return false;
        const std::vector<MillingRing> plain = PointsOfOutlines(outlines);
        // These outlines are not grown yet, so ThinSlice is told to add the tool's radius.
        if (ThinSlice(plain, z, false))
            return true;
        CRegionRasterMask mask;
        // Drawn at twice the resolution, since the pixel hits become path points directly, without
        // the smoothing a traced outline gets.
        if (!RasterizeOutlines(mask, outlines, false, 2))
            return false;
        const Box b = BoxOf(plain);
        const double length = MaxCornerDistance(b.minX, b.minY, b.maxX, b.maxY);
        // The strokes reach past the outlines' box: rays start at the raster's corner distance.
        const CRect2D& area = mask.GetArea();
        const double reach = MaxCornerDistance(area.left, area.bottom, area.right, area.top);
        // Two lengths are in use: the rays start at the raster's corner to begin outside all
        // strokes, while the plain outlines' size sets the number of rays, as in the ray method.
        return RadialPath([&](double t, double& r) { return ProbeRaster(mask, t, reach, r); }, length, z);
    }

    // The tool-centre outline traced from a raster of the stroked and filled
    // outlines, followed as the grown outline.
    bool RasterOutlinePath(std::vector<RasterOutline> outlines, double z)
    {
        if (outlines.empty())
            return false;
        if (ThinSlice(PointsOfOutlines(outlines), z, false))
            return true;
        // Open contours are closed here, because an unfilled inside would be traced as an outline
        // of its own.
        for (RasterOutline& o : outlines)
            o.closed = true;
        CRegionRasterMask mask;
        if (!RasterizeOutlines(mask, outlines, true, 1))
            return false;
        CQVKCurves traced;
        if (!mask.Vectorise(traced, 0, false))
            return false;
        const double pixels = kRasterCleanPixels * mask.GetCellSize();
        // The rounding tolerance is never finer than two pixels, or the steps of the raster would
        // survive as corners. With cells of 0.05 and an entry tolerance of 0.02 it becomes 0.1.
        const double tol = std::max(entry.millingRoundingTolMM, pixels);
        std::vector<MillingRing> rings;
        for (int i = 0; i < traced.GetSize(); ++i) {
            CCurve* c = traced.GetAt(i);
            if (!c)
                continue;
            const std::vector<CPoint2D> points = PointsOf(*c, true);
            if (points.size() >= 3)
                rings.push_back(RoundPoints(points, true, tol, pixels));
        }
        return !rings.empty() && FollowPath(rings, z, true);
    }

    // --- the slice -----------------------------------------------------------------------------------
    MillingSliceMethod ChooseMethod(double h) const
    {
        CStlPart* stl = entry.GetStlPart();
        if (!stl)
            return MillingSliceMethod::Outlines;
        if (entry.millingGestioneStl == 1)
            return MillingSliceMethod::Raster;
        if (entry.millingGestioneStl != 2)
            return MillingSliceMethod::Outlines;
        int all = 0, closed = 0;
        for (int k = 0; k < passes; ++k) {
            int a = 0, c = 0;
            stl->CountSectionContours(h + samples[static_cast<std::size_t>(k)].offset, a, c);
            all += a;
            closed += c;
        }
        // The counts are summed over all passes. Of 10 contours, 5 closed ones still mean the
        // raster and 6 mean outlines; 50 or more mean the raster in any case. The test for none at
        // all comes first and guards the division.
        if (all == 0 || static_cast<double>(closed) / all <= kClosedShare || all >= kManyContours)
            return MillingSliceMethod::Raster;
        return MillingSliceMethod::Outlines;
    }

    // Gathers the outlines of all tool samples and hands them to one of four path builders. One
    // failed sample fails the slice. On failure no path has been added to the output, so the
    // caller can try another method at once; on success exactly one has.
    bool ComputeSlice(MillingSliceMethod method, bool follow, double z, int slice, bool show)
    {
        if (method == MillingSliceMethod::Raster) {
            std::vector<RasterOutline> outlines;
            for (int k = 0; k < passes; ++k) {
                const MillingToolSample& s = samples[static_cast<std::size_t>(k)];
                // Only the first sample is recorded for display, otherwise each slice would show
                // its section once per pass.
                if (!RasterSliceOutlines(outlines, z + s.offset, s.radius, show && k == 0, slice))
                    return false;
            }
            return follow ? RasterOutlinePath(std::move(outlines), z) : RasterRadialPath(outlines, z);
        }
        std::vector<MillingRing> rings;
        for (int k = 0; k < passes; ++k) {
            const MillingToolSample& s = samples[static_cast<std::size_t>(k)];
            if (!SliceOutlines(rings, z + s.offset, s.radius, show && k == 0, slice))
                return false;
        }
        return follow ? FollowPath(rings, z) : RayRadialPath(rings, z);
    }
};

// --- the job -------------------------------------------------------------------------------------------

CMillingJob::CMillingJob(CStackedParts& stack) : m_stack(stack) {}

// Grows the list when needed and never shrinks it. The index must be within the stack, and growing
// makes references handed out earlier invalid.
MillingEntryPaths& CMillingJob::Ensure(int index)
{
    if (m_entries.size() < static_cast<std::size_t>(m_stack.GetSize()))
        m_entries.resize(static_cast<std::size_t>(m_stack.GetSize()));
    return m_entries[static_cast<std::size_t>(index)];
}

// Null for an index outside the computed entries, so callers can ask before anything has been
// computed. The pointer holds only until the list is resized.
const MillingEntryPaths* CMillingJob::GetEntryPaths(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_entries.size()
               ? &m_entries[static_cast<std::size_t>(index)]
               : nullptr;
}

MillingEntryPaths* CMillingJob::GetEntryPaths(int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < m_entries.size()
               ? &m_entries[static_cast<std::size_t>(index)]
               : nullptr;
}

// Runs the whole job: settings, slices of each entry in turn, then rotations and links. It stops
// at the first entry that fails or is cancelled, and returns true only if all went through.
bool CMillingJob::ComputeMillingPaths(bool keep)
{
    // Cleared first, so a return halfway leaves the stack marked as having no valid paths.
    m_stack.pathsValid = 0;
    if (!PrepareMillingSettings(m_stack, keep))
        return false;
    m_entries.resize(static_cast<std::size_t>(m_stack.GetSize()));
    bool done = true;
    for (int i = 0; i < m_stack.GetSize() && done; ++i)
        done = ComputeEntryPaths(i);
    // The order matters: LinkPaths compares the rotations at the end of one path and the start of
    // the next, which makes sense only after whole turns have been evened out.
    UnwrapAngles();
    LinkPaths();
    m_stack.pathsValid = done ? 1 : 0;
    return done;
}

// Asks for one slice only, working on a scratch output so that the job's stored paths stay as they
// are. Without an entry or usable settings the answer is Outlines.
MillingSliceMethod CMillingJob::ChooseSliceMethod(int index, double z)
{
    CStackedPartEntry* entry = m_stack.GetAt(index);
    if (!entry || !PrepareMillingSettings(m_stack, false))
        return MillingSliceMethod::Outlines;
    MillingEntryPaths scratch;
    Slicing s{m_stack, *entry, scratch};
    s.Prepare();
    return s.ChooseMethod(z / (entry->kz != 0.0 ? entry->kz : 1.0));
}

// Computes a single slice without touching the stored paths. The result has not been unwrapped or
// linked, and a follow path has no earlier slice to line up with.
std::optional<MillingPath> CMillingJob::ComputeSlicePath(int index, MillingSliceMethod method, bool follow, double z)
{
    CStackedPartEntry* entry = m_stack.GetAt(index);
    if (!entry || !PrepareMillingSettings(m_stack, false))
        return std::nullopt;
    MillingEntryPaths scratch;
    Slicing s{m_stack, *entry, scratch};
    s.Prepare();
    // Written as a negated comparison so that a diameter that is not a number is refused along
    // with zero and below.
    if (!(s.D > 0.0) || !s.ComputeSlice(method, follow, z, 0, false) || scratch.paths.empty())
        return std::nullopt;
    return scratch.paths.back();
}

// Replaces all paths of one entry. An entry that is not to be milled succeeds with no paths; a
// section the user agrees to skip does not count as a failure, but stopping does.
bool CMillingJob::ComputeEntryPaths(int index)
{
    CStackedPartEntry* entry = m_stack.GetAt(index);
    if (!entry)
        return false;
    MillingEntryPaths& out = Ensure(index);
    out = {};
    if (CStlPart* stl = entry->GetStlPart(); stl && stl->GetSectionCacheSize() > 5000)
        stl->ClearSectionCache();
    if (!entry->millingApply)
        return true;

    Slicing s{m_stack, *entry, out};
    s.Prepare();
    if (!(s.D > 0.0))
        return false;

    // A TwistRot part is milled from as many sections as the entry asks for.
    CTwistRotPart* twist = entry->GetTwistRotPart();
    const int oldSections = twist ? twist->params.rotationsNumber : 0;
    // The number of sections is only ever raised for milling, never lowered, and both ways out
    // after the change put the old number back and generate the part again.
    const bool raised = twist && oldSections < entry->millingRotationsNumberTwistRot;
    if (raised) {
        twist->params.rotationsNumber = entry->millingRotationsNumberTwistRot;
        if (!twist->Generate()) {
            twist->params.rotationsNumber = oldSections;
            twist->Generate();
            GetReporter().ShowMessage(
                kMillingCannotRegenerate,
                FormatText("The part %s cannot be regenerated with %i sections for milling.",
                           {entry->name, static_cast<long long>(entry->millingRotationsNumberTwistRot)}),
                MessageType::Warning);
            return false;
        }
    }

    const double startMargin = entry->millingDefaultRange ? s.D / 2.0 : entry->millingDistStartMM;
    const double endMargin = entry->millingDefaultRange ? s.D / 2.0 : entry->millingDistEndMM;
    const auto cutout = entry->GetCutoutOffsets();
    const double length = entry->GetExtents().SizeZ();
    // Cutouts are in part units and need the axial scale, while the margins are used as they are.
    // By default half a tool diameter is kept at each end.
    const double first = cutout[0] * entry->kz + startMargin;
    const double last = length - endMargin - cutout[1] * entry->kz;
    const double step = entry->GetMillingStep();
    // The 2 adds the slice at the start and one for the remainder at the end. From 5 to 95 with a
    // step of 20 it is 4.5 + 2, cut to 6: slices at 5, 25, 45, 65, 85 and 95. A step of zero or
    // less gives no slices.
    const int n = step > 0.0 ? static_cast<int>((last - first) / step + 2.0) : 0;
    // Following needs the Y axis and an STL part; everything else is milled by rays with y at 0.
    const bool follow = entry->millingEnableYAxis && entry->GetStlPart();

    CancellationToken stop;
    ProgressRequest request;
    request.kind = ProgressKind::Window;
    request.caption = "Computing path...";
    request.text = FormatText("Part: %s", {entry->name});
    request.stop = &stop;
    bool stopped = false;
    {
        auto progress = OpenProgress(request);
        progress->SetProgress(0, n);
        double previous = 0.0;
        for (int i = 0; i < n && !stopped; ++i) {
            entry->turnDirection = 1;
            const double z = std::min(i * step + first, last);
            // When the range is a whole number of steps, the last slice would be cut twice. From 5
            // to 85 with a step of 20, the sixth position is held to 85, the same as the fifth,
            // and the loop ends.
            if (i > 0 && z - previous < kSameSliceFraction * step)
                break;
            previous = z;
            const MillingSliceMethod method = s.ChooseMethod(z / (entry->kz != 0.0 ? entry->kz : 1.0));
            const MillingSliceMethod other =
                method == MillingSliceMethod::Outlines ? MillingSliceMethod::Raster : MillingSliceMethod::Outlines;
            // The attempts in order: the chosen method, the other method with plain rays, and for
            // follow mode the chosen one once more. Only the first records section outlines, so a
            // fallback does not add them again.
            bool ok = s.ComputeSlice(method, follow, z, i, true) || s.ComputeSlice(other, false, z, i, false) ||
                      (follow && s.ComputeSlice(method, true, z, i, false));
            if (!ok) {
                const std::string text =
                    FormatText("I cannot compute the right Path for section #%i at %s distance.\nWill you continue?",
                               {static_cast<long long>(i + 1), GetUnitOfMeasure().FormatWithUnit(z, 2, 3)});
                // The progress window is closed before the question is asked and opened again
                // afterwards. Yes leaves this section without a path and goes on; no ends the
                // entry.
                progress.reset();
                const bool goOn = GetReporter().AskYesNo(kMillingCannotComputeSection, text);
                if (!goOn)
                    stopped = true;
                progress = OpenProgress(request);
            }
            progress->SetProgress(i + 1, n);
            if (!progress->Pump() || stop.IsCancelled())
                stopped = true;
        }
    }
    // Also reached after a stop, so a cancelled run leaves the part with its own number of
    // sections.
    if (raised) {
        twist->params.rotationsNumber = oldSections;
        twist->Generate();
    }
    return !stopped;
}

// Shifts each path by whole turns so that the rotation carries on from the path before instead of
// winding back. Each entry is handled by itself, and its first path stays as it is.
void CMillingJob::UnwrapAngles()
{
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const CStackedPartEntry* entry = m_stack.GetAt(static_cast<int>(e));
        auto& paths = m_entries[e].paths;
        if (!entry || !entry->millingApply || paths.size() < 2)
            continue;
        double a = paths.front().empty() ? 0.0 : paths.front().back().w;
        for (std::size_t j = 1; j < paths.size(); ++j) {
            // Taken after the previous path was shifted, so the turns add up from slice to slice.
            // If that path is empty, the value from the one before it still holds.
            if (!paths[j - 1].empty())
                a = paths[j - 1].back().w;
            if (paths[j].empty())
                continue;
            const double f = paths[j].front().w;
            // Whole turns to the nearest (rounding down from halves, also below zero, where
            // clockwise follow paths run).
            const double k1 = std::floor(a / kTwoPi + 0.5);
            // Both ends are rounded to whole turns. If the last path ended at 6.283 and this one
            // starts at 0, k1 and k2 are 1 and the path is moved to run from 6.283 to 12.566.
            const double k2 = std::floor((k1 * kTwoPi - f) / kTwoPi + 0.5);
            const double shift = k2 * kTwoPi;
            if (std::fabs(shift) > 1e-7)
                for (C3DPoint& p : paths[j])
                    p.w += shift;
        }
    }
}

// Adds one last point to a path so that the tool can travel to the next one. Going from the end to
// the start means the next path's first point is already known when it is needed.
void CMillingJob::LinkPaths()
{
    const CRect2D side = m_stack.GetSideViewRect();
    const double width = std::fabs(side.right - side.left);
    const double safe = m_stack.workingMilling.SafeMM;
    std::optional<C3DPoint> next;  // in stack positions
    bool gap = false;
    for (std::size_t e = m_entries.size(); e-- > 0;) {
        const CStackedPartEntry* entry = m_stack.GetAt(static_cast<int>(e));
        // An entry that is not milled leaves material in the way, so the path before it must
        // retract to half the stack's width plus the safe distance. At the end of the stack this
        // applies as well.
        if (!entry || !entry->millingApply) {
            gap = true;
            continue;
        }
        const double start = entry->startPosition;
        auto& paths = m_entries[e].paths;
        for (std::size_t j = paths.size(); j-- > 0;) {
            MillingPath& path = paths[j];
            if (path.empty())
                continue;
            const C3DPoint l = path.back();
            if (gap) {
                path.push_back(C3DPoint(l.x, l.y, width / 2.0 + safe, l.w));
                gap = false;
            } else if (next) {
                const C3DPoint& n = *next;
                // A turn or sideways move lifts the tool above the higher of the two ends.
                // Otherwise it moves along the axis at its present height if that is high enough,
                // or rises to the next path's height first. Subtracting start returns to the
                // entry's own positions: 130 in the stack is 30 in an entry that starts at 100.
                if (std::fabs(l.w - n.w) > kLinkTurn || std::fabs(l.y - n.y) > kLinkSideways * width)
                    path.push_back(C3DPoint(l.x, l.y, std::max(l.z, n.z) + safe, l.w));
                else if (l.z >= n.z)
                    path.push_back(C3DPoint(n.x - start, l.y, l.z, l.w));
                else
                    path.push_back(C3DPoint(l.x, l.y, n.z, l.w));
            }
            // The start of this path becomes the target for the one before it, stored as a stack
            // position because that path may belong to another entry.
            next = path.front();
            next->x += start;
        }
    }
}

// --- the run -------------------------------------------------------------------------------------------

bool CMillingJob::SkipEmptyEntries()
{
    while (m_entry < m_entries.size() && m_entries[m_entry].paths.empty())
        ++m_entry;
    return m_entry < m_entries.size();
}

// Has to be called before the first GetNextPathPoint. True means that some entry has paths, not
// that these contain points.
bool CMillingJob::RewindPathPoints()
{
    m_entry = m_path = m_point = 0;
    return SkipEmptyEntries();
}

// Hands out the points of all entries in run order and moves the cursor on by one. After the last
// point it returns false and leaves out unchanged.
bool CMillingJob::GetNextPathPoint(C3DPoint& out)
{
    // Past the end of a path or of an entry's paths: on to the next that has points.
    while (m_entry < m_entries.size()) {
        const auto& paths = m_entries[m_entry].paths;
        if (m_path >= paths.size()) {
            m_path = m_point = 0;
            ++m_entry;
        } else if (m_point >= paths[m_path].size()) {
            m_point = 0;
            ++m_path;
        } else {
            break;
        }
    }
    if (m_entry >= m_entries.size())
        return false;
    out = C3DPoint::CopyCoordinates(m_entries[m_entry].paths[m_path][m_point++]);
    const CStackedPartEntry* entry = m_stack.GetAt(static_cast<int>(m_entry));
    // Paths are stored relative to their entry; the shift into the stack is made on the copy, so
    // reading them again does not add it twice.
    out.x += entry ? entry->startPosition : 0.0;
    return true;
}

// Counts by running the shared cursor to its end, so a reading in progress is lost and the caller
// must rewind before the next one.
int CMillingJob::CountPathPoints()
{
    int n = 0;
    C3DPoint p;
    if (RewindPathPoints())
        while (GetNextPathPoint(p))
            ++n;
    return n;
}
