// Arc fitting of polyline contours.

#include "core/model/EntityArcFit.h"

#include "core/model/CCurve.h"
#include "core/model/EntityContain.h"
#include "core/model/EntityGeometryOps.h"
#include "core/model/ModelTolerance.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {
// Paths of fewer segments are not worth fitting.
constexpr int kMinFitSegments = 5;
// A path must be this many tolerances wide and high.
constexpr double kMinBoxInTolerances = 10.0;
// Arcs are sampled at this share of the tolerance.
constexpr double kSampleShare = 0.5;
// Circles larger than this are straight stretches, not arcs.
constexpr double kMaxFitRadius = 6000.0;
// A half arc shorter than this many tolerances (|dx| + |dy|) stays straight.
constexpr double kMinHalfArcInTolerances = 2.0;
// A short arc (chords below this) on a large circle (above this) stays straight.
constexpr double kShortArcChord = 1.0;
constexpr double kShortArcRadius = 10.0;
// Quarter points of a run that closes on itself.
constexpr double kFirstQuarter = 0.25;
constexpr double kThirdQuarter = 0.75;
// The fitted box may differ from the original by this many tolerances.
constexpr double kAcceptInTolerances = 4.0;

struct Pt {
    double x;
    double y;
};

double Dist(const Pt& a, const Pt& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

double Manhattan(const Pt& a, const Pt& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

std::optional<Pt> Centre(const Pt& a, const Pt& b, const Pt& c)
{
    // The result is empty when two of the points coincide or all three lie on a line, and callers
    // have to allow for that.
    const auto centre = ArcCentreThrough3Points(CPoint2D(a.x, a.y), CPoint2D(b.x, b.y), CPoint2D(c.x, c.y));
    if (!centre)
        return std::nullopt;
    return Pt{centre->x, centre->y};
}

// The sample points of a polyline path: its vertices, arcs flattened within
// half the tolerance; none when a flattened arc still holds an arc.
std::optional<std::vector<Pt>> SamplePath(const PathObj* p, double tol)
{
    std::vector<Pt> v;
    PathPoint first{};
    if (!path_first_point(p, &first))
        return std::nullopt;
    v.push_back({first.x, first.y});
    // Points closer to the last kept one than the model tolerance are dropped, so neighbouring
    // samples stay distinct.
    const auto add = [&](double x, double y) {
        if (Dist(v.back(), {x, y}) >= kModelGeomTolerance)
            v.push_back({x, y});
    };
    const int n = path_vertex_count(p) - 1;
    for (int i = 0; i < n; ++i) {
        PathSegment seg{};
        bool isArc = false;
        if (!poly_body_segment(path_poly_body_of(p), i, &seg) ||
            !path_poly_segment(p, i, &isArc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
            return std::nullopt;
        if (!isArc) {
            add(seg.p1.x, seg.p1.y);
            continue;
        }
        PathObjPtr arc(path_arc_new_bulge(seg.p0, seg.p1, seg.bulge));
        PathObjPtr flat(arc ? PathToPolylinePath(arc.get(), tol * kSampleShare) : nullptr);
        if (!flat)
            return std::nullopt;
        // The first vertex of the flattened arc is the segment's start, which is in the list
        // already, so just the segment ends are added.
        const int m = path_vertex_count(flat.get()) - 1;
        for (int k = 0; k < m; ++k) {
            bool flatArc = false;
            PathPoint end{};
            if (!path_poly_segment(flat.get(), k, &flatArc, nullptr, &end, nullptr, nullptr, nullptr, nullptr) ||
                flatArc)
                return std::nullopt;
            add(end.x, end.y);
        }
    }
    return v;
}

// How far a sample may lie off the circle, and the radii allowed for a run, both limits included.
struct FitLimits {
    double tol;
    double rMin;
    double rMax;
};

// The last index e > d + 1 such that V[d..e] lies on one circle within the
// tolerance; none when even V[d..d+2] does not.
std::optional<int> ArcRunEnd(const std::vector<Pt>& v, int d, const FitLimits& lim)
{
    const int n = static_cast<int>(v.size());
    std::optional<int> end;
    // The run grows by one point at a time, and its circle is worked out anew through the first,
    // middle and last point: for d = 0 and j = 4 through points 0, 2 and 4. The first failure ends
    // the search and leaves end at the last j that passed.
    for (int j = d + 2; j < n; ++j) {
        const auto c = Centre(v[static_cast<std::size_t>(d)], v[static_cast<std::size_t>((d + j) / 2)],
                              v[static_cast<std::size_t>(j)]);
        if (!c)
            break;
        const double rc = Dist(v[static_cast<std::size_t>(d)], *c);
        if (rc < lim.rMin || rc > lim.rMax)
            break;
        bool onCircle = true;
        for (int k = d; k <= j && onCircle; ++k) {
            const Pt& pk = v[static_cast<std::size_t>(k)];
            if (std::fabs(Dist(pk, *c) - rc) > lim.tol)
                onCircle = false;
            if (k < j) {
                const Pt& pn = v[static_cast<std::size_t>(k + 1)];
                // Chord middles are tested too, because points on a circle alone do not make an
                // arc. The corners of a square on a circle of radius 10 all fit, but its sides
                // have their middles about 7.07 from the centre, so a tol of 1 rejects it.
                const Pt mid{(pk.x + pn.x) / 2.0, (pk.y + pn.y) / 2.0};
                if (std::fabs(Dist(mid, *c) - rc) > lim.tol)
                    onCircle = false;
            }
        }
        if (!onCircle)
            break;
        // The run must not fold back on itself.
        const Pt& a = v[static_cast<std::size_t>(j - 2)];
        const Pt& b = v[static_cast<std::size_t>(j - 1)];
        const Pt& e = v[static_cast<std::size_t>(j)];
        // The distance across two steps must exceed each step alone. Two steps of length 5 that
        // turn by more than 120 degrees end less than 5 apart and stop the run.
        const double span = Dist(e, a);
        if (!(span >= Dist(b, a) + kModelGeomTolerance && span >= Dist(e, b) + kModelGeomTolerance))
            break;
        end = j;
    }
    return end;
}

// Collects the fitted path in a temporary curve: the first point begins the polyline and later
// ones extend it. Take hands the path over, and whoever calls it must then give it to a curve or
// free it.
class FitBuilder {
public:
    void Add(const Pt& p)
    {
        if (!m_out.GetPath(1))
            m_out.BeginPolyline(p.x, p.y);
        else
            m_out.AddPoint(p.x, p.y);
    }
    void AddArc(const Pt& a, const Pt& m, const Pt& b)
    {
        // An arc goes on from the last point of the path, so a path that has been begun must end
        // at a. An empty one is begun there.
        if (!m_out.GetPath(1))
            m_out.BeginPolyline(a.x, a.y);
        m_out.AddArc3(CPoint2D(a.x, a.y), CPoint2D(m.x, m.y), CPoint2D(b.x, b.y));
    }
    PathObj* Path() { return m_out.GetPath(1); }
    PathObj* Take() { return m_out.TakePath(); }

private:
    CCurve m_out{-1};
};

// A run that closes on itself becomes two arcs through its quarter points.
void AddClosedRun(FitBuilder& out, const std::vector<Pt>& v, int d, int e)
{
    const Pt& a = v[static_cast<std::size_t>(d)];
    const Pt& m = v[static_cast<std::size_t>((d + e) / 2)];
    if (!(std::fabs(m.x - a.x) > kModelGeomTolerance || std::fabs(m.y - a.y) > kModelGeomTolerance))
        return;
    // One arc through three points cannot describe a run whose ends meet, hence the split at the
    // middle. For d = 0 and e = 8 the middle is 4, q1 is 2 and q3 is 6, giving the arcs 0-2-4 and
    // 4-6-8.
    const int q1 = d + static_cast<int>(std::floor(kFirstQuarter * (e - d)));
    const int q3 = d + static_cast<int>(std::floor(kThirdQuarter * (e - d)));
    out.AddArc(a, v[static_cast<std::size_t>(q1)], m);
    out.AddArc(m, v[static_cast<std::size_t>(q3)], v[static_cast<std::size_t>(e)]);
}

// The fitted path of the sample points; strict applies the size rules of the
// plain fitting (the tracing variant emits every run as one arc).
PathObj* FitPoints(const std::vector<Pt>& v, const FitLimits& lim, bool strict)
{
    FitBuilder out;
    const int n = static_cast<int>(v.size());
    int d = 0;
    while (d < n) {
        if (d >= n - 2) {
            out.Add(v[static_cast<std::size_t>(d)]);
            ++d;
            continue;
        }
        // The steps below add what follows v[d], so the first sample has to be put in beforehand.
        if (d == 0)
            out.Add(v[0]);
        const std::optional<int> run = ArcRunEnd(v, d, lim);
        if (!run) {
            // No arc starts at d, so a straight step leads to the next sample and the search
            // begins again from there.
            out.Add(v[static_cast<std::size_t>(d + 1)]);
            ++d;
            continue;
        }
        const int e = *run;
        const Pt& a = v[static_cast<std::size_t>(d)];
        const Pt& m = v[static_cast<std::size_t>((d + e) / 2)];
        const Pt& b = v[static_cast<std::size_t>(e)];
        const double tol = lim.tol;
        if (strict &&
            (Manhattan(a, m) < kMinHalfArcInTolerances * tol || Manhattan(b, m) < kMinHalfArcInTolerances * tol)) {
            // Every sample of a run too small for an arc is kept as a straight vertex.
            for (int k = d + 1; k <= e; ++k)
                out.Add(v[static_cast<std::size_t>(k)]);
        } else if (strict && (std::fabs(b.x - a.x) >= tol || std::fabs(b.y - a.y) >= tol)) {
            // The ends are at least tol apart here, so the run is open. Two halves of 0.4 on a
            // circle of radius 20 add up to 0.8 and become one straight step to b; on a radius of
            // 5 they would become an arc.
            const auto c = Centre(a, m, b);
            if (Dist(m, a) + Dist(b, m) < kShortArcChord && c && Dist(a, *c) > kShortArcRadius)
                out.Add(b);
            else
                out.AddArc(a, m, b);
        } else if (!strict &&
                   (std::fabs(b.x - a.x) > kModelGeomTolerance || std::fabs(b.y - a.y) > kModelGeomTolerance)) {
            out.AddArc(a, m, b);
        } else {
            AddClosedRun(out, v, d, e);
        }
        // The last sample of a run is the first of the next, so neighbouring pieces share a
        // vertex. A run spans at least two steps, so the loop moves on.
        d = e;
    }
    return out.Take();
}

double BoxWidth(const PathObj* p)
{
    return p->box.xmax - p->box.xmin;
}

double BoxHeight(const PathObj* p)
{
    return p->box.ymax - p->box.ymin;
}

void ReplaceMainPath(CCurve& c, PathObj* fitted)
{
    // The kind is read before the paths go and is set again with the new one, so a region stays a
    // region. The old path must not be used after this, which is why FitArcs measures its drift
    // first.
    const int16_t kind = c.GetKind();
    c.FreePaths();
    c.SetPath(fitted, false, kind);
    c.SetGeometryChanged(true);
}
}  // namespace

std::optional<CPoint2D> ArcCentreThrough3Points(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c)
{
    // Taking b and c relative to a puts one point at the origin and leaves two linear equations
    // for the centre.
    const double bx = b.x - a.x, by = b.y - a.y;
    const double cx = c.x - a.x, cy = c.y - a.y;
    const double lb = std::hypot(bx, by);
    const double lc = std::hypot(cx, cy);
    const double lbc = std::hypot(c.x - b.x, c.y - b.y);
    if (lb < kModelGeomTolerance || lc < kModelGeomTolerance || lbc < kModelGeomTolerance)
        return std::nullopt;
    // This equals 2 * lb * lc times the sine of the angle at a, so comparing it with a multiple of
    // lb * lc tests the angle, whatever the size of the triangle.
    const double det = 2.0 * (bx * cy - by * cx);
    // Collinear within rounding: the circle would be beyond any drawing.
    if (std::fabs(det) <= kModelGeomTolerance * lb * lc)
        return std::nullopt;
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    // For a = (0,0), b = (2,0) and c = (0,2), det is 8 and both squares are 4, which gives the
    // centre (1,1).
    return CPoint2D(a.x + (cy * b2 - by * c2) / det, a.y + (bx * c2 - cx * b2) / det);
}

void FitArcs(CCurve& c, double tol, PathObj* p, bool force)
{
    // With a null p the curve's own paths are fitted. In a region the outline and each island are
    // fitted separately, so one may be replaced while another stays as it is. A p that is passed
    // in should belong to c, because the result replaces the path of c.
    if (!p) {
        if (c.GetKind() == CurveKind::Region) {
            if (PathObj* outline = c.GetPath(1))
                FitArcs(c, tol, outline, force);
            for (CCurve* island : GetIslands(c))
                if (island && island->GetPath(1))
                    FitArcs(*island, tol, island->GetPath(1), force);
            return;
        }
        p = c.GetPath();
    }
    if (!p || p->kind != PATH_POLYLINE)
        return;
    // Without force, a path that has arcs already is left alone.
    if (!force && !IsPolylineAllStraight(c, p))
        return;
    if (path_vertex_count(p) - 1 < kMinFitSegments)
        return;
    // Both sides must be large enough: a tol of 0.1 asks for a box of at least 1 by 1.
    if (BoxWidth(p) < kMinBoxInTolerances * tol || BoxHeight(p) < kMinBoxInTolerances * tol)
        return;
    const std::optional<std::vector<Pt>> v = SamplePath(p, tol);
    if (!v)
        return;
    PathObjPtr fitted(FitPoints(*v, {tol, 0.0, kMaxFitRadius}, true));
    if (!fitted)
        return;
    // The box helpers read the stored box, so it has to be brought up to date before the
    // comparison.
    path_update_box(fitted.get());
    const double drift =
        std::fabs(BoxWidth(fitted.get()) - BoxWidth(p)) + std::fabs(BoxHeight(fitted.get()) - BoxHeight(p));
    // The changes in width and height are added up. For a tol of 0.1, changes of 0.3 and 0.2 make
    // 0.5, which is above 0.4, so the fit is dropped and c keeps its path.
    if (drift > kAcceptInTolerances * tol)
        return;
    ReplaceMainPath(c, fitted.release());
}

void FitArcsInRadiusRange(CCurve& c, double tol, double rMin, double rMax)
{
    // Unlike FitArcs, this takes the main path alone, arcs included, and has no test of box size
    // or drift: whatever path the fit returns replaces the old one.
    PathObj* p = c.GetPath(1);
    if (!p || p->kind != PATH_POLYLINE || path_vertex_count(p) - 1 < kMinFitSegments)
        return;
    const std::optional<std::vector<Pt>> v = SamplePath(p, tol);
    if (!v)
        return;
    PathObj* fitted = FitPoints(*v, {tol, rMin, rMax}, false);
    if (!fitted)
        return;
    path_update_box(fitted);
    ReplaceMainPath(c, fitted);
}
