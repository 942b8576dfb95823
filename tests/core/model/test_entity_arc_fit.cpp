// Arc fitting of long sampled outlines: the segments each input turns into
// are pinned, so that a faster walk over the runs gives the very same path.

#include "EntityShapes.h"

#include "core/model/entities/EntityArcFit.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {
using namespace entity_test;

using Points = std::vector<std::pair<double, double>>;

// A repeatable noise source in [-1, 1], the same on every platform.
class Noise {
public:
    explicit Noise(uint64_t seed) : m_state(seed) {}
    double Next()
    {
        // The unsigned product wraps modulo 2^64, which the language defines, so the sequence
        // depends on nothing but the seed and the number of draws.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Dropping 11 bits leaves 53, which a double holds exactly. Divided by 2^53 they give 0 up
        // to just below 1, then -1 up to just below 1: a shifted state of 2^52 gives 0.5 and so 0.
        return static_cast<double>(m_state >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
    }

private:
    uint64_t m_state;
};

// The first point opens the polyline and each later one adds a straight segment. Nothing is closed
// here: a closed outline has to repeat its first point at the end.
std::unique_ptr<CCurve> FromPoints(const Points& pts)
{
    auto c = std::make_unique<CCurve>(1);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (i == 0)
            c->BeginPolyline(pts[i].first, pts[i].second);
        else
            c->AddPoint(pts[i].first, pts[i].second);
    }
    return c;
}

Points CirclePoints(double cx, double cy, double r, int n, double noise = 0.0, uint64_t seed = 1)
{
    Noise rnd(seed);
    Points pts;
    for (int i = 0; i <= n; ++i) {
        // The modulo makes the last angle exactly 0 again, so a circle without noise ends on the
        // very same doubles it began with. An angle of 2 pi would miss them by a rounding step.
        const double a = 2.0 * kPi * (i % n) / n;
        // Each vertex takes its own draw, the closing one too, so a noisy outline generally ends
        // at a slightly different radius from the one it started with.
        const double rr = r + noise * rnd.Next();
        pts.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    return pts;
}

// The radius grows by growth for each radian. Spiral(5, 1.5, 3, n) ends at angle 6 pi, about
// 18.85, with a radius of about 33.3. Since the curvature keeps changing, one arc cannot cover it
// and the fit has to chain several.
Points Spiral(double r0, double growth, double turns, int n)
{
    Points pts;
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * kPi * turns * i / n;
        const double r = r0 + growth * a;
        pts.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

Points Ellipse(double a, double b, int n)
{
    Points pts;
    for (int i = 0; i <= n; ++i) {
        // This is the parametric angle, not the direction from the centre, so the vertices are not
        // evenly spaced along the outline. The modulo closes it exactly.
        const double t = 2.0 * kPi * (i % n) / n;
        pts.emplace_back(a * std::cos(t), b * std::sin(t));
    }
    return pts;
}

// The sine starts and ends at zero. With length 200 and 3 waves one period is about 66.7 long, and
// the bend changes sign every half period, where a single arc cannot carry on.
Points Wave(double length, double amplitude, double waves, int n)
{
    Points pts;
    for (int i = 0; i <= n; ++i) {
        const double x = length * i / n;
        pts.emplace_back(x, amplitude * std::sin(2.0 * kPi * waves * x / length));
    }
    return pts;
}

// A slot: straight sides of a few vertices, half-circle ends of many chords.
Points Slot(double side, double r, int sideSteps, int endChords)
{
    // Each of the four loops stops one step short of its end, because the next one begins with
    // that point; a repeated vertex would make a segment of no length. Slot(8, 2, 8, 400) gives 8
    // + 400 + 8 + 400 points and the closing one, 817 in all.
    Points pts;
    for (int i = 0; i < sideSteps; ++i)
        pts.emplace_back(side * i / sideSteps, 0.0);
    for (int i = 0; i < endChords; ++i) {
        const double a = -kPi / 2 + kPi * i / endChords;
        pts.emplace_back(side + r * std::cos(a), r + r * std::sin(a));
    }
    for (int i = 0; i < sideSteps; ++i)
        pts.emplace_back(side - side * i / sideSteps, 2.0 * r);
    for (int i = 0; i < endChords; ++i) {
        const double a = kPi / 2 + kPi * i / endChords;
        pts.emplace_back(r * std::cos(a), r + r * std::sin(a));
    }
    pts.push_back(pts.front());
    return pts;
}

// A rounded plate with a wavy top, sampled evenly and snapped to a pixel grid
// as a traced raster hands it over.
Points TracedPlate(int n, double pixel)
{
    const double w = 400, h = 300, r = 60;
    // With these sizes the sides are 280 and 180 long and a quarter arc about 94.25, so the
    // outline measures about 1297. With 4000 steps the vertices are some 0.32 apart before
    // snapping.
    const double straightX = w - 2 * r, straightY = h - 2 * r, quarter = kPi * r / 2;
    const double length = 2 * straightX + 2 * straightY + 4 * quarter;
    // Turns a distance along the outline into a point by using up one leg after another. Even legs
    // are sides and odd ones corners, and k / 2 picks the direction or the corner centre. For s =
    // 300 the first side takes 280, and the remaining 20 turn the first corner by 20 / 60 of a
    // radian, giving about (359.6, 3.3).
    const auto at = [&](double s) -> std::pair<double, double> {
        const double legs[] = {straightX, quarter, straightY, quarter, straightX, quarter, straightY, quarter};
        const double corners[][2] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
        double angle = -kPi / 2;
        double x = r, y = 0;
        for (int k = 0; k < 8; ++k) {
            if (s <= legs[k]) {
                if (k % 2 == 0) {
                    const double dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
                    return {x + dx[k / 2] * s, y + dy[k / 2] * s};
                }
                const double a = angle + s / r;
                return {corners[k / 2][0] + r * std::cos(a), corners[k / 2][1] + r * std::sin(a)};
            }
            // The rest of s is now measured from the start of the next leg, so x, y and angle must
            // be moved on to that start as well before the loop continues.
            s -= legs[k];
            if (k % 2 == 0) {
                const double dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
                x += dx[k / 2] * legs[k];
                y += dy[k / 2] * legs[k];
            } else {
                angle += kPi / 2;
                x = corners[k / 2][0] + r * std::cos(angle);
                y = corners[k / 2][1] + r * std::sin(angle);
            }
        }
        // Reached only when rounding in the subtractions leaves a small rest after the last leg;
        // the outline's start is then the right point.
        return {r, 0};
    };
    const auto snap = [pixel](double v) { return std::round(v / pixel) * pixel; };
    Points pts;
    for (int i = 0; i <= n; ++i) {
        auto [x, y] = at(length * (i % n) / n);
        // Only the top side between its corners gets the wave. Its argument runs from 0 to 6 pi,
        // three full periods, so it is zero at both ends and joins the corners without a step. It
        // is added before snapping so that these vertices also lie on the grid.
        if (y > h - 1 && x > r && x < w - r)
            y += 4.0 * std::sin((x - r) / (w - 2 * r) * 6.0 * kPi);
        pts.emplace_back(snap(x), snap(y));
    }
    return pts;
}

// Every vertex turns sharply the other way, from (0, 0) to (2, 3) to (4, 0), so no run suits an
// arc. The pinned result keeps all 200 segments as lines.
Points Zigzag(int n)
{
    Points pts;
    for (int i = 0; i <= n; ++i)
        pts.emplace_back(i * 2.0, (i % 2) * 3.0);
    return pts;
}

// A polyline that already holds arcs: straight runs between quarter arcs.
std::unique_ptr<CCurve> LinesAndArcs()
{
    // The calls add 40 short lines, an arc, 30 lines, an arc and 2 lines, 74 segments in all. That
    // is also the count pinned for the fit that is not forced, while the forced one comes down to
    // 39.
    auto c = std::make_unique<CCurve>(1);
    c->BeginPolyline(0, 0);
    for (int i = 1; i <= 40; ++i)
        c->AddPoint(i * 0.5, 0.01 * std::sin(i * 0.7));
    c->AddArc(20, 10, 10, -kPi / 2, kPi / 2, 1, false);  // to (30, 10)
    for (int i = 1; i <= 30; ++i)
        c->AddPoint(30, 10 + i * 0.5);
    c->AddArc(20, 25, 10, 0, kPi, 1, false);  // to (10, 25)
    c->AddPoint(0, 25);
    c->AddPoint(0, 0);
    return c;
}

// The fitted path as text-free numbers: kind, end point and, for arcs,
// radius and sweep, each to a millionth, folded into one hash.
struct Signature {
    int segments = 0;
    int arcs = 0;
    // The start value is part of the pinned results: a change to it, to the multiplier or to the
    // order in which values are mixed alters every hash in the tables.
    uint64_t hash = 1469598103934665603ULL;
};

Signature SignatureOf(CCurve& c)
{
    std::vector<CSegment> segs;
    c.GetSegments(segs, true, c.GetPath(1));
    Signature s;
    const auto mix = [&s](double v) {
        // Rounding to a millionth hides small differences in the last digits: 1.5 becomes 1500000
        // whether or not its last bit is off. A negative value wraps to unsigned in a defined way.
        const auto q = static_cast<uint64_t>(std::llround(v * 1e6));
        for (int b = 0; b < 8; ++b) {
            // Bytes are taken by shifting, lowest first, so the hash does not depend on the
            // machine's byte order. Multiplying after each byte makes the order of the values
            // count too.
            s.hash ^= (q >> (8 * b)) & 0xFFu;
            s.hash *= 1099511628211ULL;
        }
    };
    for (const CSegment& g : segs) {
        ++s.segments;
        s.arcs += g.arc ? 1 : 0;
        // The kind goes in first, so a line and an arc with the same end point give different
        // hashes even before radius and sweep are added.
        mix(g.arc ? 1.0 : 0.0);
        mix(g.ex);
        mix(g.ey);
        if (g.arc) {
            mix(g.radius);
            mix(g.sweep);
        }
    }
    return s;
}

// The signature printed as a table row, so that a changed one can be read off.
void ExpectSignature(CCurve& c, int segments, int arcs, uint64_t hash)
{
    const Signature s = SignatureOf(c);
    std::ostringstream got;
    got << s.segments << ", " << s.arcs << ", " << s.hash << "ULL";
    // All three are soft checks with the same message, so one run shows the complete new row. The
    // counts tell what sort of change it was; the hash catches a moved end point when the counts
    // still agree.
    EXPECT_EQ(s.segments, segments) << got.str();
    EXPECT_EQ(s.arcs, arcs) << got.str();
    EXPECT_EQ(s.hash, hash) << got.str();
}

class ArcFitPinned : public EntityOpsTest {};

TEST_F(ArcFitPinned, LongOutlinesFitAsBefore)
{
    struct Case {
        const char* name;
        // A function and not a finished entity, because the fit rewrites the path in place and
        // each case needs a fresh input.
        std::function<std::unique_ptr<CCurve>()> make;
        double tol;
        bool force;
        int segments;
        int arcs;
        uint64_t hash;
    };
    // The tolerance is what separates the cases. Chords of 10 degrees on a radius of 20 stay
    // within 20 * (1 - cos 5°), about 0.076, of the circle, so 0.2 still allows one arc. Noise of
    // 0.0167 against 0.05 gives 2 arcs, but 0.045 breaks the same circle into 395 segments.
    const Case cases[] = {
        {"dense closed circle", [] { return FromPoints(CirclePoints(0, 0, 50, 4000)); }, 0.01, false, 2, 1,
         3574782401139853987ULL},
        {"dense circle far from the origin", [] { return FromPoints(CirclePoints(12000, -7000, 80, 3000)); }, 0.02,
         false, 2, 1, 8654308894893539996ULL},
        {"circle of few chords", [] { return FromPoints(CirclePoints(0, 0, 20, 36)); }, 0.2, false, 2, 1,
         4214410523598778667ULL},
        {"spiral", [] { return FromPoints(Spiral(5, 1.5, 3, 3000)); }, 0.05, false, 13, 13, 11808431312028528648ULL},
        {"tight spiral", [] { return FromPoints(Spiral(2, 0.2, 5, 5000)); }, 0.01, false, 18, 18,
         3019701950245044493ULL},
        {"ellipse", [] { return FromPoints(Ellipse(100, 40, 3000)); }, 0.05, false, 17, 17, 6195057426046779664ULL},
        {"slot of lines and dense ends", [] { return FromPoints(Slot(8, 2, 8, 400)); }, 0.0005, false, 18, 2,
         13611486419705663741ULL},
        {"noisy circle, noise a third of the tolerance",
         [] { return FromPoints(CirclePoints(0, 0, 30, 2000, 0.05 / 3, 7)); }, 0.05, false, 2, 2,
         11024633991766297001ULL},
        {"noisy circle, noise near the tolerance", [] { return FromPoints(CirclePoints(0, 0, 30, 2000, 0.045, 11)); },
         0.05, false, 395, 378, 8673247069828789768ULL},
        {"noisy circle, noise above the tolerance", [] { return FromPoints(CirclePoints(0, 0, 30, 1000, 0.08, 5)); },
         0.05, false, 340, 334, 14158046990867924931ULL},
        {"traced plate on a pixel grid", [] { return FromPoints(TracedPlate(4000, 0.05)); }, 0.1, false, 2064, 93,
         4662086629347028312ULL},
        {"wave", [] { return FromPoints(Wave(200, 10, 3, 2000)); }, 0.02, false, 30, 30, 13815293364359929934ULL},
        {"zigzag", [] { return FromPoints(Zigzag(200)); }, 0.1, false, 200, 0, 15604863609419637501ULL},
        {"lines and arcs, forced", [] { return LinesAndArcs(); }, 0.01, true, 39, 8, 1174328635938449377ULL},
        {"lines and arcs, not forced", [] { return LinesAndArcs(); }, 0.01, false, 74, 2, 7419537136282066618ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = c.make();
        FitArcs(*e, c.tol, nullptr, c.force);
        ExpectSignature(*e, c.segments, c.arcs, c.hash);
    }
}

// This variant also takes a lowest and a highest radius, and what falls outside them stays as
// lines.
TEST_F(ArcFitPinned, TracingVariantFitsAsBefore)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCurve>()> make;
        double tol;
        double rMin;
        double rMax;
        int segments;
        int arcs;
        uint64_t hash;
    };
    // The range shows in the counts: a circle of radius 50 with a minimum of 60 keeps its 2000
    // chords, and the spiral, whose radius runs from 5 to about 33, gets arcs only in part. For
    // the huge circle a radius of 1e155 squared would be 1e310, above the largest double of about
    // 1.8e308.
    const Case cases[] = {
        {"traced plate on a pixel grid", [] { return FromPoints(TracedPlate(4000, 0.05)); }, 0.1, 1, 1000, 2064, 98,
         6156751910417195560ULL},
        {"noisy circle", [] { return FromPoints(CirclePoints(0, 0, 30, 2000, 0.03, 3)); }, 0.05, 1, 1000, 1019, 144,
         17380097639840465892ULL},
        {"dense circle, radius below the range", [] { return FromPoints(CirclePoints(0, 0, 50, 2000)); }, 0.01, 60,
         1000, 2000, 0, 8855400569825181807ULL},
        {"spiral", [] { return FromPoints(Spiral(5, 1.5, 3, 3000)); }, 0.05, 10, 30, 794, 9, 16687436458161800947ULL},
        // Squared lengths beyond the range of doubles.
        {"huge circle", [] { return FromPoints(CirclePoints(3e154, -2e154, 1e155, 500)); }, 1e152, 1e150, 1e160, 2, 1,
         605691791952409662ULL},
        // The sampling drops a vertex that is not a number.
        {"circle with a vertex that is not a number",
         [] {
             Points pts = CirclePoints(0, 0, 30, 400);
             // Vertex 200 of 400 steps is the point opposite the start. Comparisons with such a
             // value are false, so it could slip past a plain distance test; the pinned row still
             // expects 2 segments with 1 arc.
             pts[200].first = std::nan("");
             return FromPoints(pts);
         },
         0.05, 1, 1000, 2, 1, 14594424239856000380ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = c.make();
        FitArcsInRadiusRange(*e, c.tol, c.rMin, c.rMax);
        ExpectSignature(*e, c.segments, c.arcs, c.hash);
    }
}

}  // namespace
