// Arc fitting of polyline contours.

#include "core/model/entities/EntityArcFit.h"

#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSegment.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
// TessaroTools fits larger circles and drops the size rules of the fit.
constexpr double kMaxFitRadiusTessaroTools = 10000.0;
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

double Manhattan(const Pt& a, const Pt& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

// The run walk takes its hundreds of distances per sample point by square
// root, which is several times cheaper than hypot; wherever such a rough
// value comes within this share of a threshold, the decision is taken again
// on hypot, so that every answer is the one hypot gives. Both forms stay
// within a few units in the last place of the true distance.
constexpr double kRoughShare = 1e-12;
// Outside this range of squared lengths the square root form over- or
// underflows, and hypot is used from the start.
constexpr double kRoughSquareMin = 1e-280;
constexpr double kRoughSquareMax = 1e280;

double RoughLength(double dx, double dy)
{
    const double q = dx * dx + dy * dy;
    if (q >= kRoughSquareMin && q <= kRoughSquareMax)
        return std::sqrt(q);
    return std::hypot(dx, dy);
}

double RoughDist(const Pt& a, const Pt& b)
{
    return RoughLength(a.x - b.x, a.y - b.y);
}

// Whether x >= y, when rough values of both decide it; none when they are too
// close to tell (or not numbers).
std::optional<bool> RoughAtLeast(double x, double y)
{
    const double margin = kRoughShare * (std::fabs(x) + std::fabs(y));
    if (x - y > margin)
        return true;
    if (y - x > margin)
        return false;
    return std::nullopt;
}

// The centre of the circle through a, a + (bx, by) and a + (cx, cy), once
// the determinant is known to be far enough from zero.
CPoint2D CentreFromSides(const CPoint2D& a, double bx, double by, double cx, double cy, double det)
{
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    return CPoint2D(a.x + (cy * b2 - by * c2) / det, a.y + (bx * c2 - cx * b2) / det);
}

// Squares of lengths in this range are compared as they are: neither they
// nor their products over- or underflow.
constexpr double kSquareCompareMin = 1e-140;
constexpr double kSquareCompareMax = 1e140;

// ArcCentreThrough3Points with its length tests taken on squared lengths
// (no root at all) when they decide them.
std::optional<Pt> Centre(const Pt& a, const Pt& b, const Pt& c)
{
    const double bx = b.x - a.x, by = b.y - a.y;
    const double cx = c.x - a.x, cy = c.y - a.y;
    const double dx = c.x - b.x, dy = c.y - b.y;
    const double qb = bx * bx + by * by;
    const double qc = cx * cx + cy * cy;
    const double qbc = dx * dx + dy * dy;
    const double det = 2.0 * (bx * cy - by * cx);
    const auto comparable = [](double q) { return q >= kSquareCompareMin && q <= kSquareCompareMax; };
    if (comparable(qb) && comparable(qc) && comparable(qbc)) {
        constexpr double kShortest = kModelGeomTolerance * kModelGeomTolerance;
        const std::optional<bool> longB = RoughAtLeast(qb, kShortest);
        const std::optional<bool> longC = RoughAtLeast(qc, kShortest);
        const std::optional<bool> longBC = RoughAtLeast(qbc, kShortest);
        if (longB && longC && longBC) {
            if (!*longB || !*longC || !*longBC)
                return std::nullopt;
            // The exact test is "not above": a rough tie goes to hypot below.
            if (const std::optional<bool> bent = RoughAtLeast(det * det, kShortest * qb * qc)) {
                if (!*bent)
                    return std::nullopt;
                const CPoint2D centre = CentreFromSides(CPoint2D(a.x, a.y), bx, by, cx, cy, det);
                return Pt{centre.x, centre.y};
            }
        }
    }
    const auto exact = ArcCentreThrough3Points(CPoint2D(a.x, a.y), CPoint2D(b.x, b.y), CPoint2D(c.x, c.y));
    if (!exact)
        return std::nullopt;
    return Pt{exact->x, exact->y};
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
    const auto add = [&](double x, double y) {
        const std::optional<bool> apart = RoughAtLeast(RoughDist(v.back(), {x, y}), kModelGeomTolerance);
        if (apart ? *apart : PointDistance(v.back().x, v.back().y, x, y) >= kModelGeomTolerance)
            v.push_back({x, y});
    };
    const int n = path_vertex_count(p) - 1;
    v.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        PathSegment seg{};
        if (!poly_body_segment(path_poly_body_of(p), i, &seg))
            return std::nullopt;
        if (!path_seg_arc_data(seg, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
            add(seg.p1.x, seg.p1.y);
            continue;
        }
        PathObjPtr arc(path_arc_new_bulge(seg.p0, seg.p1, seg.bulge));
        PathObjPtr flat(arc ? PathToPolylinePath(arc.get(), tol * kSampleShare) : nullptr);
        if (!flat)
            return std::nullopt;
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

struct FitLimits {
    double tol;
    double rMin;
    double rMax;
};

// A candidate circle of a run: its centre and its radius |V[d] - centre|,
// rough, with the hypot value taken only when a decision needs it.
class RunCircle {
public:
    RunCircle(const Pt& centre, const Pt& from) : c(centre), r(RoughDist(from, centre)), m_from(from) {}
    double ExactRadius() const
    {
        if (!m_exact) {
            m_exactR = PointDistance(m_from.x, m_from.y, c.x, c.y);
            m_exact = true;
        }
        return m_exactR;
    }

    Pt c;
    double r;

private:
    Pt m_from;
    mutable double m_exactR = 0.0;
    mutable bool m_exact = false;
};

// Whether p lies within tol of the circle, the one test every point of a run
// must pass; gap is set to the rough distance of p from the circle.
bool NearCircle(const Pt& p, const RunCircle& k, double tol, double& gap)
{
    const double s = RoughDist(p, k.c);
    gap = std::fabs(s - k.r);
    const double margin = kRoughShare * (s + k.r + tol);
    if (gap < tol - margin)
        return true;
    if (gap > tol + margin)
        return false;
    return !(std::fabs(PointDistance(p.x, p.y, k.c.x, k.c.y) - k.ExactRadius()) > tol);
}

// rMin <= radius <= rMax.
bool RadiusInRange(const RunCircle& k, double rMin, double rMax)
{
    const std::optional<bool> aboveMin = RoughAtLeast(k.r, rMin);
    const std::optional<bool> belowMax = RoughAtLeast(rMax, k.r);
    if (aboveMin && belowMax)
        return *aboveMin && *belowMax;
    if ((aboveMin && !*aboveMin) || (belowMax && !*belowMax))
        return false;
    const double r = k.ExactRadius();
    return !(r < rMin || r > rMax);
}

// Share of the probes that may need a fresh test at each step before the
// reference circle moves to the current one.
constexpr std::size_t kRebaseShare = 4;
constexpr std::size_t kRebaseFloor = 8;
// Rounding allowance of the bound, relative to the radii in play: far above
// the few units in the last place the distances carry.
constexpr double kBoundRounding = 1e-12;

// The run walk's memory, reused from run to run.
//
// A run from V[d] grows one point at a time and every step brings a new
// circle, on which every sample point and chord midpoint of the run must lie
// within the tolerance. Testing them all at every step costs the square of
// the run length. The circles of one run move little, so each probe keeps its
// slack (tol minus its distance from the circle) against a reference circle:
// when the current circle is within delta = |c - c_ref| + |r - r_ref| of the
// reference, a probe whose slack exceeds delta lies within the tolerance of
// the current circle as well (triangle inequality), and only the probes whose
// slack delta has reached need the real test. When too many do, the current
// circle becomes the reference.
class RunProbes {
public:
    void Start(const std::vector<Pt>& v, int d)
    {
        m_v = &v;
        m_last = d;
        m_probes.assign(1, v[static_cast<std::size_t>(d)]);
        m_cold.clear();
        m_fresh.clear();
        m_hot.clear();
        m_hasRef = false;
    }

    // True when every probe of V[d..j] passes on the circle; the probes up to
    // V[j] are added first.
    bool Extend(int j, const RunCircle& k, double tol)
    {
        const std::vector<Pt>& v = *m_v;
        const std::size_t before = m_probes.size();
        for (; m_last < j; ++m_last) {
            const Pt& pk = v[static_cast<std::size_t>(m_last)];
            const Pt& pn = v[static_cast<std::size_t>(m_last + 1)];
            m_probes.push_back({(pk.x + pn.x) / 2.0, (pk.y + pn.y) / 2.0});
            m_probes.push_back(pn);
        }
        const double delta = m_hasRef ? RoughDist(k.c, m_refC) + std::fabs(k.r - m_refR) : 0.0;
        if (!m_hasRef || !std::isfinite(delta) || !std::isfinite(k.r) || !std::isfinite(k.c.x) || !std::isfinite(k.c.y))
            return Rebase(k, tol);
        const double reach = delta + kBoundRounding * (k.r + m_refR + tol + delta);
        // No slack exceeds tol: beyond it every probe needs the test.
        if (reach >= tol)
            return Rebase(k, tol);
        double gap = 0.0;
        for (const int i : m_hot)
            if (!NearCircle(m_probes[static_cast<std::size_t>(i)], k, tol, gap))
                return false;
        if (!(m_freshMin > reach)) {
            for (const Slack& f : m_fresh) {
                if (f.slack > reach) {
                    m_cold.push_back(f);
                    std::push_heap(m_cold.begin(), m_cold.end(), SlackAbove{});
                } else {
                    m_hot.push_back(f.index);
                    if (!NearCircle(m_probes[static_cast<std::size_t>(f.index)], k, tol, gap))
                        return false;
                }
            }
            m_fresh.clear();
            m_freshMin = kNoSlack;
        }
        while (!m_cold.empty() && !(m_cold.front().slack > reach)) {
            std::pop_heap(m_cold.begin(), m_cold.end(), SlackAbove{});
            const int i = m_cold.back().index;
            m_cold.pop_back();
            m_hot.push_back(i);
            if (!NearCircle(m_probes[static_cast<std::size_t>(i)], k, tol, gap))
                return false;
        }
        // A new probe's slack against the reference is at least its slack on
        // the current circle less delta. New probes wait unsorted until the
        // reach comes near the least of them.
        for (std::size_t i = before; i < m_probes.size(); ++i) {
            if (!NearCircle(m_probes[i], k, tol, gap))
                return false;
            const double slack = tol - gap - delta;
            if (slack > reach) {
                m_fresh.push_back({slack, static_cast<int>(i)});
                m_freshMin = std::min(m_freshMin, slack);
            } else {
                m_hot.push_back(static_cast<int>(i));
            }
        }
        if (m_hot.size() > m_probes.size() / kRebaseShare + kRebaseFloor)
            return Rebase(k, tol);
        return true;
    }

private:
    struct Slack {
        double slack;
        int index;
    };
    // Orders the heap with the least slack on top.
    struct SlackAbove {
        bool operator()(const Slack& a, const Slack& b) const { return a.slack > b.slack; }
    };
    static constexpr double kNoSlack = std::numeric_limits<double>::infinity();

    // Tests every probe on the circle and, when all pass and the circle is
    // finite, makes it the reference.
    bool Rebase(const RunCircle& k, double tol)
    {
        m_cold.clear();
        m_fresh.clear();
        m_freshMin = kNoSlack;
        m_hot.clear();
        m_hasRef = std::isfinite(k.r) && std::isfinite(k.c.x) && std::isfinite(k.c.y);
        m_refC = k.c;
        m_refR = k.r;
        const double reach = kBoundRounding * (2.0 * k.r + tol);
        for (std::size_t i = 0; i < m_probes.size(); ++i) {
            double gap = 0.0;
            if (!NearCircle(m_probes[i], k, tol, gap))
                return false;
            if (!m_hasRef)
                continue;
            const double slack = tol - gap;
            if (slack > reach) {
                m_fresh.push_back({slack, static_cast<int>(i)});
                m_freshMin = std::min(m_freshMin, slack);
            } else {
                m_hot.push_back(static_cast<int>(i));
            }
        }
        return true;
    }

    const std::vector<Pt>* m_v = nullptr;
    int m_last = 0;              // the last sample point among the probes
    std::vector<Pt> m_probes;    // V[d], mid(d, d + 1), V[d + 1], ...
    std::vector<Slack> m_cold;   // min-heap on slack against the reference
    std::vector<Slack> m_fresh;  // added since the reach last came near them
    double m_freshMin = kNoSlack;
    std::vector<int> m_hot;  // tested at every step until the next rebase
    bool m_hasRef = false;
    Pt m_refC{0.0, 0.0};
    double m_refR = 0.0;
};

// |e - a| exceeds both |b - a| and |e - b| by at least the model tolerance.
bool Unfolded(const Pt& a, const Pt& b, const Pt& e)
{
    constexpr double kMargin = kModelGeomTolerance;
    const std::optional<bool> first = RoughAtLeast(RoughDist(e, a), RoughDist(b, a) + kMargin);
    const std::optional<bool> second = RoughAtLeast(RoughDist(e, a), RoughDist(e, b) + kMargin);
    if (first && second)
        return *first && *second;
    if ((first && !*first) || (second && !*second))
        return false;
    const double span = PointDistance(e.x, e.y, a.x, a.y);
    return span >= PointDistance(b.x, b.y, a.x, a.y) + kMargin && span >= PointDistance(e.x, e.y, b.x, b.y) + kMargin;
}

// The last index e > d + 1 such that V[d..e] lies on one circle within the
// tolerance; none when even V[d..d+2] does not.
std::optional<int> ArcRunEnd(const std::vector<Pt>& v, int d, const FitLimits& lim, RunProbes& probes)
{
    const int n = static_cast<int>(v.size());
    std::optional<int> end;
    probes.Start(v, d);
    const Pt& first = v[static_cast<std::size_t>(d)];
    for (int j = d + 2; j < n; ++j) {
        const auto c = Centre(first, v[static_cast<std::size_t>((d + j) / 2)], v[static_cast<std::size_t>(j)]);
        if (!c)
            break;
        const RunCircle circle(*c, first);
        if (!RadiusInRange(circle, lim.rMin, lim.rMax))
            break;
        // The run must not fold back on itself.
        if (!Unfolded(v[static_cast<std::size_t>(j - 2)], v[static_cast<std::size_t>(j - 1)],
                      v[static_cast<std::size_t>(j)]))
            break;
        if (!probes.Extend(j, circle, lim.tol))
            break;
        end = j;
    }
    return end;
}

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
    RunProbes probes;
    const int n = static_cast<int>(v.size());
    int d = 0;
    while (d < n) {
        if (d >= n - 2) {
            out.Add(v[static_cast<std::size_t>(d)]);
            ++d;
            continue;
        }
        if (d == 0)
            out.Add(v[0]);
        const std::optional<int> run = ArcRunEnd(v, d, lim, probes);
        if (!run) {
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
            for (int k = d + 1; k <= e; ++k)
                out.Add(v[static_cast<std::size_t>(k)]);
        } else if (strict && (std::fabs(b.x - a.x) >= tol || std::fabs(b.y - a.y) >= tol)) {
            const auto c = Centre(a, m, b);
            if (PointDistance(m.x, m.y, a.x, a.y) + PointDistance(b.x, b.y, m.x, m.y) < kShortArcChord && c &&
                PointDistance(a.x, a.y, c->x, c->y) > kShortArcRadius)
                out.Add(b);
            else
                out.AddArc(a, m, b);
        } else if (!strict &&
                   (std::fabs(b.x - a.x) > kModelGeomTolerance || std::fabs(b.y - a.y) > kModelGeomTolerance)) {
            out.AddArc(a, m, b);
        } else {
            AddClosedRun(out, v, d, e);
        }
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
    const int16_t kind = c.GetKind();
    c.FreePaths();
    c.SetPath(fitted, false, kind);
    c.SetGeometryChanged(true);
}
}  // namespace

std::optional<CPoint2D> ArcCentreThrough3Points(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c)
{
    const double bx = b.x - a.x, by = b.y - a.y;
    const double cx = c.x - a.x, cy = c.y - a.y;
    const double lb = std::hypot(bx, by);
    const double lc = std::hypot(cx, cy);
    const double lbc = std::hypot(c.x - b.x, c.y - b.y);
    if (lb < kModelGeomTolerance || lc < kModelGeomTolerance || lbc < kModelGeomTolerance)
        return std::nullopt;
    const double det = 2.0 * (bx * cy - by * cx);
    // Collinear within rounding: the circle would be beyond any drawing.
    if (std::fabs(det) <= kModelGeomTolerance * lb * lc)
        return std::nullopt;
    return CentreFromSides(a, bx, by, cx, cy, det);
}

void FitArcs(CCurve& c, double tol, PathObj* p, bool force)
{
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
    if (!force && !IsPolylineAllStraight(c, p))
        return;
    if (path_vertex_count(p) - 1 < kMinFitSegments)
        return;
    // TessaroTools fits a path of any size, emits every run as arcs and keeps
    // the result however far its box moves.
    if (IsTessaroTools()) {
        const std::optional<std::vector<Pt>> v = SamplePath(p, tol);
        if (!v)
            return;
        PathObj* fitted = FitPoints(*v, {tol, 0.0, kMaxFitRadiusTessaroTools}, false);
        if (!fitted)
            return;
        path_update_box(fitted);
        ReplaceMainPath(c, fitted);
        return;
    }
    if (BoxWidth(p) < kMinBoxInTolerances * tol || BoxHeight(p) < kMinBoxInTolerances * tol)
        return;
    const std::optional<std::vector<Pt>> v = SamplePath(p, tol);
    if (!v)
        return;
    PathObjPtr fitted(FitPoints(*v, {tol, 0.0, kMaxFitRadius}, true));
    if (!fitted)
        return;
    path_update_box(fitted.get());
    const double drift =
        std::fabs(BoxWidth(fitted.get()) - BoxWidth(p)) + std::fabs(BoxHeight(fitted.get()) - BoxHeight(p));
    if (drift > kAcceptInTolerances * tol)
        return;
    ReplaceMainPath(c, fitted.release());
}

void FitArcsInRadiusRange(CCurve& c, double tol, double rMin, double rMax)
{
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
