/*
 * Draws the model space of a DXF database on a render device and works out the boxes, view scale,
 * fonts and text positions this takes. DxfPaint clears the window, clips, and hands each entity to
 * a Painter, which drops what lies outside the clip box, settles pen and line type, and sends
 * nearly every outline through DashTo. Blocks and dimensions come back into the same entity method
 * with a composed placement and one more level of depth. The pen, the line type and the dash
 * position are shared state, so they must be set before a shape starts. Extents feeds both this
 * culling and the zoom that fits the drawing into the window.
 */
#include "exchange/dxf/DxfPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/geometry/PointDistance.h"
#include "core/model/entities/CCurve.h"
#include "exchange/dxf/DxfText.h"
#include "platform/gdi/FontFallback.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = 0.017453292519943295;
// Bulges are multiplied by this and truncated, so one below 0.0001 in size counts as a straight
// edge. That keeps the arc formulas away from a sine near zero, which would give an enormous
// radius.
constexpr double kBulgeScale = 10000.0;
// Patterns shorter than this many device units draw solid.
constexpr double kMinPatternDevice = 5.0;
// Measured in the entity's own coordinates, before placement and view scale.
constexpr double kMinDashStep = 0.001;
// Arcs: one piece per 5 device units of the full circle, 8 to 100 pieces.
constexpr double kPiecesPerUnit = 0.2;
constexpr int kMinPieces = 8;
constexpr int kMaxPieces = 100;
// Ten degrees in radians: the arrowhead opens this far to either side of the leader's first
// segment.
constexpr double kLeaderArrowAngle = 0.17453292519943295;
constexpr double kTinyValue = 1e-6;
constexpr double kSplineSame = 1e-8;
constexpr int kSplineSteps = 10;
// Taken once from the window's width and height, so a fitted drawing has about half of it free on
// each side.
constexpr int kDeviceMargin = 10;
// Angle steps that land this close to the end are the end itself.
constexpr double kAngleSame = 1e-9;
// Negative because a font height below zero asks for the character height, not the cell height
// with its internal leading.
constexpr double kTextFontFactor = -1.5;
constexpr int kMinFontHeight = 2;
// Hatches: at most this many lines of one family are drawn (a denser family
// draws nothing rather than stall the view); solid fills are lines a device
// unit apart.
constexpr long kMaxHatchLines = 4096;

// Cuts towards zero on both sides, so -0.7 and 0.7 both give 0. The bulge tests rely on this to
// treat small negative and positive bulges alike.
long Trunc(double v)
{
    return static_cast<long>(std::trunc(v));
}

struct Vec {
    double x = 0.0, y = 0.0;
};

// Scales first, then turns counter-clockwise, then moves. With a scale of 2 and a rotation of 90
// degrees the point (1, 0) lands at (ox, oy + 2). Block builds its composed placements for exactly
// this order.
Vec Place(const DxfPlacement& pl, double x, double y)
{
    const double a = pl.rotation * kDegToRad;
    const double px = pl.sx * x, py = pl.sy * y;
    return {pl.ox + std::cos(a) * px - std::sin(a) * py, pl.oy + std::sin(a) * px + std::cos(a) * py};
}

// Expects an index from 10 to 249. The tens choose the hue in steps of 15 degrees; the last digit
// chooses the brightness by pairs, and an odd digit mixes the colour halfway to white. Index 30
// has hue 30 and value 1 and gives (255, 127, 0); index 31 gives (255, 191, 127).
ColorRef HueColour(int index)
{
    const int k = index - 10;
    const double hue = (k / 10) * 15.0;
    const int shade = k % 10;
    static constexpr double kValues[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
    const double v = kValues[shade / 2];
    // Full saturation at value 1, by the hue's sector.
    double r = 0, g = 0, b = 0;
    const double h = hue / 60.0;
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    switch (sector) {
    case 0: r = 1, g = f, b = 0; break;
    case 1: r = 1 - f, g = 1, b = 0; break;
    case 2: r = 0, g = 1, b = f; break;
    case 3: r = 0, g = 1 - f, b = 1; break;
    case 4: r = f, g = 0, b = 1; break;
    default: r = 1, g = 0, b = 1 - f; break;
    }
    auto channel = [&](double c) {
        const double full = (shade % 2) ? c * 0.5 + 0.5 : c;
        // The small addend keeps a product that should be whole, such as 0.6 * 255 = 153, from
        // being cut to the number below by rounding error.
        return static_cast<int>(std::trunc(full * v * 255.0 + 1e-9));
    };
    return DeviceRgb(channel(r), channel(g), channel(b));
}

// Lives for one DxfPaint call, which fills it as an aggregate by position. A field added or moved
// here must be matched in that initialiser. It borrows the database, device, view and line type
// records, so none of them may go away while it paints.
struct Painter {
    DxfDatabase& db;
    IRenderDevice& dc;
    const DxfViewRecord& view;
    bool have_pen = false;
    Pen pen;
    // Dashed lines.
    Vec last;
    // Distance already walked into the pattern, in the entity's own units. It is carried from one
    // segment to the next so that dashes run on around corners.
    double phase = 0.0;
    // Decided once, at the start of each path, and kept until the next start.
    bool dashes = false;
    const DxfLineTypeRecord* line_type = nullptr;
    double lt_scale = 1.0;

    DevicePoint Map(const DxfPlacement& pl, double x, double y) const
    {
        const Vec p = Place(pl, x, y);
        return DxfMapPoint(view, p.x, p.y);
    }
    // Device units per world unit. The placement's own scale is not in it, so callers that need it
    // multiply it in themselves.
    double Scale() const { return view.zoom * view.base_scale; }

    // Only exact white and exact black are swapped, to stay visible against the background; a
    // near-white grey such as 254 passes unchanged. In monochrome the colour number has no effect.
    ColorRef ViewColour(int number) const
    {
        ColorRef c = DxfColorOf(number);
        const ColorRef white = DeviceRgb(255, 255, 255), black = DeviceRgb(0, 0, 0);
        if (view.monochrome)
            return view.dark ? white : black;
        if (c == white && !view.dark)
            return black;
        if (c == black && view.dark)
            return white;
        return c;
    }

    // Resolves the colour number through the layer; false when hidden.
    bool Colour(const DxfEntityHeader& h, int& number) const
    {
        number = h.color;
        if (const DxfLayerRecord* l = DxfLayerByHandle(db, h.layer)) {
            if (l->on == 0 || (l->flags & 1))
                return false;
            // Both 0 and 256 take the layer's colour here. Inside a block Entity has already
            // replaced a 0 with the colour of the insert, so a 0 that arrives here had no insert
            // to take it from.
            if (number == 0 || number == 256)
                number = l->color;
            else if (l->color < 0)
                return false;
        } else if (number >= 256) {
            // Without a layer record 256 has nothing to refer to and becomes 0, which the colour
            // table holds as white.
            number = 0;
        }
        return true;
    }

    // Skips the device call when the pen is unchanged. The cache is right only while pens are set
    // through this method; one selected on dc directly would go unnoticed and the next matching
    // call would leave it in place.
    void SetPen(ColorRef colour, int32_t width)
    {
        if (have_pen && pen.color == colour && pen.width == width)
            return;
        pen = Pen{PenStyle::Solid, width, colour};
        have_pen = true;
        dc.SetPen(pen);
    }

    // --- dashed lines -----------------------------------------------------------------------

    double PatternLength() const { return line_type ? line_type->pattern_length * lt_scale : 0.0; }
    // The walked length of one repeat: the dashes themselves, whatever the
    // file says the pattern's length is.
    double DashSum() const
    {
        double sum = 0.0;
        for (double d : line_type->dashes)
            sum += std::fabs(d) * lt_scale;
        return sum;
    }

    // A start moves the device there and restarts the pattern; a later call draws from the last
    // point to this one. Lengths are measured before placement, so a block inserted at twice the
    // size shows dashes twice as long. The pen and line type must be set before the start call.
    void DashTo(const DxfPlacement& pl, double x, double y, bool start)
    {
        const Vec p{x, y};
        if (start) {
            const DevicePoint d = Map(pl, x, y);
            dc.MoveTo(d.x, d.y);
            phase = 0.0;
            // At a scale of 20 a pattern 0.25 long covers 5 device units and is dashed, while one
            // of 0.2 covers 4 and is solid. The order of the tests matters, because DashSum reads
            // through line_type. A positive sum is also what keeps the walk below from dividing by
            // zero or looping without end.
            dashes = PatternLength() * Scale() >= kMinPatternDevice && line_type && DashSum() > 0.0;
            last = p;
            return;
        }
        if (!dashes) {
            const DevicePoint d = Map(pl, x, y);
            dc.LineTo(d.x, d.y);
            last = p;
            return;
        }
        const double dx = p.x - last.x, dy = p.y - last.y;
        const double length = std::hypot(dx, dy);
        // The last point is left where it was, so a run of tiny steps adds up until it is long
        // enough to draw.
        if (length < kMinDashStep)
            return;
        const double total = DashSum();
        const double at = std::fmod(phase, total);
        // Find the dash the walk starts in and how far into it.
        std::size_t k = 0;
        double into = at;
        // With dashes 0.5 and -0.25 and a phase of 0.6, the first dash is used up and the walk
        // starts 0.1 into the gap, with 0.15 of it left.
        while (k < line_type->dashes.size() && into >= std::fabs(line_type->dashes[k]) * lt_scale) {
            into -= std::fabs(line_type->dashes[k]) * lt_scale;
            ++k;
        }
        double walked = 0.0;
        while (walked < length) {
            // Reached after the last dash of the list, and also when rounding in the search above
            // ran past the end.
            if (k >= line_type->dashes.size())
                k = 0;
            const double dash = line_type->dashes[k] * lt_scale;
            const double left = std::fabs(dash) - into;
            // Goes to the end of the current dash or of the segment, whichever comes first. A dash
            // of length zero gives a step of zero, but the test further down still moves on to the
            // next one.
            const double step = std::min(left, length - walked);
            walked += std::max(step, 0.0);
            const DevicePoint d = Map(pl, last.x + dx * walked / length, last.y + dy * walked / length);
            if (dash >= 0.0) {
                dc.LineTo(d.x, d.y);
            } else {
                dc.MoveTo(d.x, d.y);
                // With a pen of width 0 the point a gap step reaches gets a pixel. A zero-length
                // dash that follows therefore shows as a dot, although its own LineTo covers no
                // distance.
                if (pen.width == 0)
                    dc.SetPixel(d.x, d.y, pen.color);
            }
            if (step >= left) {
                ++k;
                into = 0.0;
            } else {
                into += step;
            }
        }
        // Keeps only the remainder: a pattern of 0.75 at phase 0.6 after a segment of length 1
        // goes on at 0.1.
        phase = std::fmod(phase + length, total);
        last = p;
    }

    // Counts pieces for a whole circle; arcs use the same angle step and so need fewer. A radius
    // of 1 at a scale of 20 has a circumference of about 125.7 device units and gets 26 pieces.
    int Pieces(double radius) const
    {
        const int n = static_cast<int>(std::ceil(std::fabs(2.0 * kPi * radius) * Scale() * kPiecesPerUnit));
        return std::clamp(n, kMinPieces, kMaxPieces);
    }

    // Takes angles in radians and runs counter-clockwise. Without start it goes on from the
    // current path instead of lifting the pen.
    void Arc(const DxfPlacement& pl, double cx, double cy, double r, double a0, double a1, bool start)
    {
        const int n = Pieces(r * pl.sx);
        const double step = 2.0 * kPi / n;
        // An arc from 350 to 10 degrees is walked as 350 to 370. A full circle is passed as 0 to a
        // whole turn and is not changed by this.
        while (a1 < a0)
            a1 += 2.0 * kPi;
        DashTo(pl, cx + r * std::cos(a0), cy + r * std::sin(a0), start);
        for (int k = 1; a0 + k * step < a1 - kAngleSame; ++k)
            DashTo(pl, cx + r * std::cos(a0 + k * step), cy + r * std::sin(a0 + k * step), false);
        // The end is computed from its own angle, not from a sum of steps, so the arc meets it
        // whatever the piece count.
        DashTo(pl, cx + r * std::cos(a1), cy + r * std::sin(a1), false);
    }

    // The limits t0 and t1 are ellipse parameters, not polar angles, and axis turns the major
    // axis. The perimeter is estimated as pi times the sum of the half axes, which for equal axes
    // is the circumference that Pieces uses.
    void Ellipse(const DxfPlacement& pl, double cx, double cy, double a, double b, double t0, double t1, double axis)
    {
        int n = static_cast<int>(std::ceil((a + b) * pl.sx * kPi * Scale() * kPiecesPerUnit));
        n = std::clamp(n, kMinPieces, kMaxPieces);
        const double step = 2.0 * kPi / n;
        while (t1 < t0)
            t1 += 2.0 * kPi;
        auto at = [&](double t, bool first) {
            const double x = a * std::cos(t), y = b * std::sin(t);
            DashTo(pl, cx + std::cos(axis) * x - std::sin(axis) * y, cy + std::sin(axis) * x + std::cos(axis) * y,
                   first);
        };
        at(t0, true);
        for (int k = 1; t0 + k * step < t1 - kAngleSame; ++k)
            at(t0 + k * step, false);
        at(t1, false);
    }

    // The arc of a bulge from p to q, continuing the polyline.
    void Bulge(const DxfPlacement& pl, const Vec& p, const Vec& q, double bulge)
    {
        // A bulge is the tangent of a quarter of the arc's angle, positive when counter-clockwise.
        // From (0, 0) to (2, 0) a bulge of 1 gives half a turn, radius 1 and centre (1, 0), and
        // the arc passes through (1, -1).
        const double angle = 4.0 * std::atan(bulge);
        const double chord = std::hypot(q.x - p.x, q.y - p.y);
        // A negative bulge makes the radius negative too. Together with the changed phi this puts
        // the centre on the right side of the chord with the same formula, and only the length of
        // the radius is used after that.
        const double radius = chord / 2.0 / std::sin(angle / 2.0);
        const double phi = std::atan2(q.y - p.y, q.x - p.x) + (kPi - angle) / 2.0;
        const Vec c{p.x + radius * std::cos(phi), p.y + radius * std::sin(phi)};
        double a0 = std::atan2(p.y - c.y, p.x - c.x), a1 = std::atan2(q.y - c.y, q.x - c.x);
        const double r = std::fabs(radius);
        const int n = Pieces(r * pl.sx);
        const double step = 2.0 * kPi / n;
        if (bulge > 0) {
            while (a1 < a0)
                a1 += 2.0 * kPi;
            for (int k = 1; a0 + k * step < a1 - kAngleSame; ++k)
                DashTo(pl, c.x + r * std::cos(a0 + k * step), c.y + r * std::sin(a0 + k * step), false);
        } else {
            // A clockwise arc counts its angle down, so here the start is raised above the end,
            // the mirror of the branch above.
            while (a0 < a1)
                a0 += 2.0 * kPi;
            for (int k = 1; a0 - k * step > a1 + kAngleSame; ++k)
                DashTo(pl, c.x + r * std::cos(a0 - k * step), c.y + r * std::sin(a0 - k * step), false);
        }
        // Ends on the vertex itself, so the next segment starts there and no rounding error builds
        // up along the polyline.
        DashTo(pl, q.x, q.y, false);
    }

    void Polyline(const DxfPlacement& pl, const DxfPolylineData& d)
    {
        // Vertices are walked from the last stored to the first, and a segment takes the bulge of
        // the vertex it leaves in that order. Extents reverses the list in the same way; if only
        // one of them changed, the bulges would belong to different segments in the box and on the
        // screen.
        std::vector<DxfVertex> v(d.vertices.rbegin(), d.vertices.rend());
        // For a flag value of exactly 64 the second to fourth vertices of the reversed list are
        // left out. The size test keeps the erase inside the list.
        if (d.flags == 64 && v.size() >= 4)
            v.erase(v.begin() + 1, v.begin() + 4);
        if (v.empty())
            return;
        DashTo(pl, v[0].x, v[0].y, true);
        auto segment = [&](const DxfVertex& a, const DxfVertex& b) {
            if (Trunc(a.bulge * kBulgeScale) != 0)
                Bulge(pl, {a.x, a.y}, {b.x, b.y}, a.bulge);
            else
                DashTo(pl, b.x, b.y, false);
        };
        for (std::size_t i = 1; i < v.size(); ++i)
            segment(v[i - 1], v[i]);
        // The closing segment uses the bulge of the last vertex walked.
        if (d.flags & 1)
            segment(v.back(), v.front());
    }

    // Draws a cubic curve through the fit points, or through the control points when there are no
    // fit points. It solves for the tangent at each point so that direction and curvature run on
    // smoothly, then samples each span. End tangents and closed curves are handled with one helper
    // point before and after the list, whose spans are computed but not drawn.
    void Spline(const DxfPlacement& pl, const DxfSplineData& d)
    {
        const auto& stored = d.fit.empty() ? d.control : d.fit;
        std::vector<Vec> q;
        for (auto it = stored.rbegin(); it != stored.rend(); ++it)
            q.push_back({it->x, it->y});
        if (q.size() < 2)
            return;
        const bool closed = d.flags & 1;
        const bool st = std::fabs(d.start_tangent.x) > kTinyValue || std::fabs(d.start_tangent.y) > kTinyValue;
        const bool et = std::fabs(d.end_tangent.x) > kTinyValue || std::fabs(d.end_tangent.y) > kTinyValue;
        const bool before = closed || st, after = closed || et;
        const std::size_t n0 = q.size();
        auto dist = [](const Vec& a, const Vec& b) { return PointDistance(a.x, a.y, b.x, b.y); };
        Vec pre, post;
        // The neighbours beyond the joint are the second and the last but one point. This fits a
        // closed list whose last point repeats the first.
        if (closed) {
            pre = q[n0 - 2];
            post = q[1];
        } else {
            const double l0 = dist(q[0], q[1]), l1 = dist(q[n0 - 2], q[n0 - 1]);
            // The helper point lies one end span away along the tangent, so the added span has a
            // length similar to its neighbour when the tangent is a unit vector.
            pre = {q[0].x - l0 * d.start_tangent.x, q[0].y - l0 * d.start_tangent.y};
            post = {q[n0 - 1].x + l1 * d.end_tangent.x, q[n0 - 1].y + l1 * d.end_tangent.y};
        }
        if (before)
            q.insert(q.begin(), pre);
        if (after)
            q.push_back(post);
        const std::size_t n = q.size();
        std::vector<Vec> D(n - 1);
        std::vector<double> r(n - 1, 1.0);
        for (std::size_t i = 0; i + 1 < n; ++i)
            D[i] = {q[i + 1].x - q[i].x, q[i + 1].y - q[i].y};
        for (std::size_t i = 0; i + 2 < n; ++i) {
            const double next = std::hypot(D[i + 1].x, D[i + 1].y);
            // Ratio of a span's length to the next one's: 0.5 for spans of 2 and 4. Repeated
            // points would divide by zero and count as equal spans. The last ratio stays 1, which
            // the end row of the system depends on.
            r[i] = next > 0.0 ? std::hypot(D[i].x, D[i].y) / next : 1.0;
        }
        // Tridiagonal system, solved for X and Y at once.
        std::vector<double> a(n, 0.0), b(n, 0.0), c(n, 0.0);
        std::vector<Vec> rhs(n);
        // The first and last rows ask for no curvature at the ends, that is 2 * T0 + r0 * T1 = 3 *
        // D0 at the start.
        b[0] = 2.0;
        c[0] = n > 1 ? r[0] : 0.0;
        rhs[0] = {3 * D[0].x, 3 * D[0].y};
        for (std::size_t i = 1; i + 1 < n; ++i) {
            a[i] = 1.0;
            // The inner rows make the second derivative agree on both sides of a point. The ratio
            // comes in because each span has its own parameter from 0 to 1, whatever its length.
            b[i] = 2.0 * r[i - 1] * (1.0 + r[i - 1]);
            c[i] = r[i - 1] * r[i - 1] * r[i];
            const double s = r[i - 1] * r[i - 1];
            rhs[i] = {3 * (s * D[i].x + D[i - 1].x), 3 * (s * D[i].y + D[i - 1].y)};
        }
        a[n - 1] = 1.0;
        b[n - 1] = 2.0;
        rhs[n - 1] = {3 * D[n - 2].x, 3 * D[n - 2].y};
        // Forward elimination: each row loses its term left of the diagonal. The back substitution
        // below relies on it and runs from the last row up.
        for (std::size_t i = 1; i < n; ++i) {
            const double m = b[i - 1] != 0.0 ? a[i] / b[i - 1] : 0.0;
            b[i] -= m * c[i - 1];
            rhs[i] = {rhs[i].x - m * rhs[i - 1].x, rhs[i].y - m * rhs[i - 1].y};
        }
        std::vector<Vec> T(n);
        for (std::size_t i = n; i-- > 0;) {
            const Vec next = i + 1 < n ? T[i + 1] : Vec{};
            const double cc = i + 1 < n ? c[i] : 0.0;
            T[i] = b[i] != 0.0 ? Vec{(rhs[i].x - cc * next.x) / b[i], (rhs[i].y - cc * next.y) / b[i]} : Vec{};
        }
        std::vector<Vec> pts;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const Vec p0 = q[i], p1 = q[i + 1], t0 = T[i];
            // T[i + 1] is scaled for the span that leaves that point. The ratio converts it to the
            // present span's parameter, without which the curve would change speed wrongly at
            // uneven spacing.
            const Vec t1{r[i] * T[i + 1].x, r[i] * T[i + 1].y};
            for (int k = 0; k <= kSplineSteps; ++k) {
                const double t = static_cast<double>(k) / kSplineSteps;
                const double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t;
                const double h01 = -2 * t * t * t + 3 * t * t, h11 = t * t * t - t * t;
                const Vec p{h00 * p0.x + h10 * t0.x + h01 * p1.x + h11 * t1.x,
                            h00 * p0.y + h10 * t0.y + h01 * p1.y + h11 * t1.y};
                // Neighbouring spans share a point. Dropping the second copy gives 11 points for
                // the first span and 10 for each later one, and the trimming below counts on those
                // numbers.
                if (k == 0 && !pts.empty() && std::fabs(pts.back().x - p.x) < kSplineSame &&
                    std::fabs(pts.back().y - p.y) < kSplineSame)
                    continue;
                pts.push_back(p);
            }
        }
        // Cuts off the spans of the helper points. Three points of a closed curve become five with
        // the helpers, which give 41 samples, and samples 10 to 30 are drawn.
        const std::size_t first = before ? kSplineSteps : 0;
        const std::size_t end = after && pts.size() >= kSplineSteps ? pts.size() - kSplineSteps : pts.size();
        for (std::size_t i = first; i < end; ++i)
            DashTo(pl, pts[i].x, pts[i].y, i == first);
    }

    // The loops of a hatch as closed point rings, bulges as arc pieces.
    std::vector<std::vector<Vec>> HatchRings(const DxfHatchData& d, const DxfPlacement& pl) const
    {
        // Unlike a polyline's vertices, loop vertices are used in stored order, and each loop
        // closes from its last vertex to its first.
        std::vector<std::vector<Vec>> rings;
        for (const DxfHatchLoop& loop : d.loops) {
            const auto& v = loop.vertices;
            std::vector<Vec> ring;
            for (std::size_t i = 0; i < v.size(); ++i) {
                const DxfVertex& a = v[i];
                const DxfVertex& b = v[(i + 1) % v.size()];
                ring.push_back({a.x, a.y});
                if (Trunc(a.bulge * kBulgeScale) == 0)
                    continue;
                const double angle = 4.0 * std::atan(a.bulge);
                const double chord = std::hypot(b.x - a.x, b.y - a.y);
                // Two vertices at the same place have no chord to build an arc on, so the vertex
                // alone stands.
                if (chord < kTinyValue)
                    continue;
                const double radius = chord / 2.0 / std::sin(angle / 2.0);
                const double phi = std::atan2(b.y - a.y, b.x - a.x) + (kPi - angle) / 2.0;
                const Vec c{a.x + radius * std::cos(phi), a.y + radius * std::sin(phi)};
                const double a0 = std::atan2(a.y - c.y, a.x - c.x);
                // The arc gets its share of a full circle's pieces, at least two, so a bulged edge
                // always adds a point off its chord. Half a circle at 27 pieces gets 13 and adds
                // 12 points between the vertices.
                const int n =
                    std::max(2, static_cast<int>(Pieces(std::fabs(radius) * pl.sx) * std::fabs(angle) / (2.0 * kPi)));
                for (int k = 1; k < n; ++k) {
                    // The angle keeps its sign, so a negative bulge is followed clockwise without
                    // a separate branch.
                    const double t = a0 + angle * k / n;
                    ring.push_back({c.x + std::fabs(radius) * std::cos(t), c.y + std::fabs(radius) * std::sin(t)});
                }
            }
            // Fewer than three points enclose nothing.
            if (ring.size() >= 3)
                rings.push_back(std::move(ring));
        }
        return rings;
    }

    // One family of parallel lines through base, offset apart, clipped to the
    // rings (inside: an odd number of crossings), dashed by the list.
    void HatchFamily(const DxfPlacement& pl, const std::vector<std::vector<Vec>>& rings, double angle_deg,
                     const Vec& base, const Vec& offset, const std::vector<double>& dash_list)
    {
        // u runs along the lines and n points to their left. Line k passes through base + k *
        // offset, so the distance between neighbours is the part of the offset along n. All of
        // this is in the hatch's own coordinates; only HatchRun maps to the device.
        const double a = angle_deg * kDegToRad;
        const Vec u{std::cos(a), std::sin(a)}, n{-u.y, u.x};
        const double spacing = offset.x * n.x + offset.y * n.y;
        // An offset that runs along the lines would put them all on one another, and the divisions
        // below would fail.
        if (std::fabs(spacing) < kTinyValue)
            return;
        const double shift = offset.x * u.x + offset.y * u.y;
        double lo = 1e300, hi = -1e300;
        for (const auto& ring : rings)
            for (const Vec& p : ring) {
                const double s = (p.x - base.x) * n.x + (p.y - base.y) * n.y;
                lo = std::min(lo, s);
                hi = std::max(hi, s);
            }
        // Keeps the lines that can touch the rings. With a spacing of 0.5 and rings reaching from
        // 1.2 to 2.6 along n, k runs from 3 to 5. Taking the smaller and larger quotient also
        // covers a negative spacing.
        const double k0 = std::ceil(std::min(lo / spacing, hi / spacing));
        const double k1 = std::floor(std::max(lo / spacing, hi / spacing));
        // Written with a negation so that a limit that is not a number ends here as well.
        if (!(k1 >= k0) || k1 - k0 > kMaxHatchLines)
            return;
        double period = 0.0;
        for (double d : dash_list)
            period += std::fabs(d);
        std::vector<double> cuts;
        for (double k = k0; k <= k1; k += 1.0) {
            const Vec o{base.x + k * offset.x, base.y + k * offset.y};
            cuts.clear();
            for (const auto& ring : rings)
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    const Vec& p = ring[i];
                    const Vec& q = ring[(i + 1) % ring.size()];
                    const double sp = (p.x - o.x) * n.x + (p.y - o.y) * n.y;
                    const double sq = (q.x - o.x) * n.x + (q.y - o.y) * n.y;
                    // A point on the line counts with the positive side. A corner that the line
                    // passes through is thus not counted twice, each ring yields an even number of
                    // cuts, and sp - sq below cannot be zero.
                    if ((sp < 0.0) == (sq < 0.0))
                        continue;
                    const double f = sp / (sp - sq);
                    const Vec x{p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f};
                    cuts.push_back((x.x - o.x) * u.x + (x.y - o.y) * u.y);
                }
            // Cuts of all rings are sorted together, so a ring inside another one splits the run
            // and leaves a hole. The pairs below are the stretches inside.
            std::sort(cuts.begin(), cuts.end());
            // The dashes start at the line's own origin, shifted along by k steps.
            const double start = k * shift;
            for (std::size_t i = 0; i + 1 < cuts.size(); i += 2)
                HatchRun(pl, o, u, cuts[i], cuts[i + 1], start, period, dash_list);
        }
    }

    void HatchRun(const DxfPlacement& pl, const Vec& o, const Vec& u, double t0, double t1, double start, double period,
                  const std::vector<double>& dash_list)
    {
        auto at = [&](double t) { return Map(pl, o.x + u.x * t, o.y + u.y * t); };
        // No dashes, as for a solid fill, means one unbroken line.
        if (period < kTinyValue) {
            const DevicePoint p = at(t0), q = at(t1);
            dc.MoveTo(p.x, p.y);
            dc.LineTo(q.x, q.y);
            return;
        }
        // Back to the start of the pattern's period that holds t0.
        double t = t0 - std::fmod(std::fmod(t0 - start, period) + period, period);
        while (t < t1) {
            for (double dash : dash_list) {
                const double end = t + std::fabs(dash);
                // Dashes are cut to the run at both ends, gaps are only walked over, and a dash of
                // zero length becomes one pixel.
                if (dash >= 0.0 && end >= t0 && t <= t1) {
                    const DevicePoint p = at(std::max(t, t0)), q = at(std::min(end, t1));
                    dc.MoveTo(p.x, p.y);
                    if (dash == 0.0)
                        dc.SetPixel(p.x, p.y, pen.color);
                    else
                        dc.LineTo(q.x, q.y);
                }
                t = end;
                if (t >= t1)
                    break;
            }
        }
    }

    // A hatch: its pattern's lines inside its loops, or for a solid one lines
    // a device unit apart.
    void Hatch(const DxfPlacement& pl, const DxfHatchData& d)
    {
        const std::vector<std::vector<Vec>> rings = HatchRings(d, pl);
        if (rings.empty())
            return;
        if (d.solid) {
            // Converts one device unit back to the hatch's units: 0.05 at a scale of 20 in an
            // unscaled placement. The lower bound avoids a division by zero for a block scaled
            // flat.
            const double unit = 1.0 / std::max(Scale() * std::min(std::fabs(pl.sx), std::fabs(pl.sy)), kTinyValue);
            HatchFamily(pl, rings, 0.0, {0.0, 0.0}, {0.0, unit}, {});
            return;
        }
        for (const DxfHatchPatternLine& line : d.lines)
            HatchFamily(pl, rings, line.angle, {line.base.x, line.base.y}, {line.offset.x, line.offset.y}, line.dashes);
    }

    // Fills with the colour of the current pen, so SetPen has to come first. The old brush goes
    // back because DxfPaint sets an empty one for everything else.
    void Filled(const std::vector<DevicePoint>& pts)
    {
        const Brush old = dc.GetBrush();
        dc.SetBrush(Brush::Solid(pen.color));
        dc.Polygon(pts);
        dc.SetBrush(old);
    }

    // Takes phi in degrees. The entities inside set their own pen and line type, so nothing drawn
    // after this call can count on the ones set before it.
    void Block(const DxfBlock& block, const DxfPlacement& outer, double ix, double iy, double kx, double ky, double phi,
               int colour, int depth)
    {
        // Composed placement of the block's entities.
        DxfPlacement pl;
        pl.rotation = outer.rotation + phi;
        pl.sx = outer.sx * kx;
        pl.sy = outer.sy * ky;
        const double pr = phi * kDegToRad;
        const double bx = kx * block.record.base.x, by = ky * block.record.base.y;
        // The insertion point less the scaled and turned base, so that the base lands on the
        // insertion point. For base (1, 0), scale 2, 90 degrees and insertion at (5, 5) the offset
        // is (5, 3), and the base is placed 2 above it.
        const Vec off{ix - (std::cos(pr) * bx - std::sin(pr) * by), iy - (std::sin(pr) * bx + std::cos(pr) * by)};
        const Vec o = Place(outer, off.x, off.y);
        pl.ox = o.x;
        pl.oy = o.y;
        for (const DxfEntity& e : block.entities.entities)
            Entity(e, pl, true, colour, depth + 1);
    }

    void Entity(const DxfEntity& e, const DxfPlacement& pl, bool nested, int by_block, int depth);
    void Text(const DxfEntity& e, const DxfPlacement& pl, bool mtext);
    void TextAt(const DxfTextOutput& out, double alpha, const std::string& text);
};

void Painter::Entity(const DxfEntity& e, const DxfPlacement& pl, bool nested, int by_block, int depth)
{
    // The check that the data fits the kind has to stay ahead of the switch, whose std::get calls
    // throw on a different alternative.
    const DxfEntityHeader& h = e.header;
    // A block that inserts itself ends at the nesting limit blocks have.
    if (h.skip || h.paper_space > 0 || depth > 50 || !DxfDataFitsKind(h.kind, e.data))
        return;
    // Only top-level entities are tested against the clip box, since the box is scaled and moved
    // but not turned, and inner placements may be turned. An entity without a box, such as a point
    // or an ellipse, is drawn without the test.
    if (!nested) {
        DxfRect box;
        if (DxfEntityExtents(db, e, box)) {
            double x0 = box.left * pl.sx + pl.ox, x1 = box.right * pl.sx + pl.ox;
            double y0 = box.bottom * pl.sy + pl.oy, y1 = box.top * pl.sy + pl.oy;
            if (x0 > x1)
                std::swap(x0, x1);
            if (y0 > y1)
                std::swap(y0, y1);
            if (x1 < view.clip_left || x0 > view.clip_right || y1 < view.clip_bottom || y0 > view.clip_top)
                return;
        }
    }
    if (h.kind == DxfEntityKind::Text || h.kind == DxfEntityKind::MText) {
        Text(e, pl, h.kind == DxfEntityKind::MText);
        return;
    }
    int number = 0;
    DxfEntityHeader header = h;
    // Colour 0 inside a block takes the number resolved for the insert. At the top level by_block
    // is -1 and nothing is replaced.
    if (by_block >= 0 && header.color == 0)
        header.color = static_cast<int16_t>(by_block);
    if (!Colour(header, number))
        return;
    int32_t width = 0;
    const DxfLayerRecord* layer = DxfLayerByHandle(db, h.layer);
    if (view.show_weights) {
        // A weight of -1 means the layer's. Weights are in hundredths, and a positive width of the
        // entity's own takes precedence. A weight of 25 at a scale of 20 and a divisor of 1 gives
        // a pen 5 wide; other negative weights end as 0 in SetPen's argument.
        double w = h.line_weight == -1 && layer ? layer->line_weight : h.line_weight;
        w /= 100.0;
        if (h.width > 0.0)
            w = h.width;
        width = static_cast<int32_t>(Trunc(Scale() * w / (view.weight_divisor != 0.0 ? view.weight_divisor : 1.0)));
    }
    SetPen(ViewColour(number), std::max(width, 0));
    // The entity's own line type comes first, then its layer's. With neither found PatternLength
    // is 0 and lines are solid.
    line_type = DxfLineTypeByHandle(db, h.line_type != 0 ? h.line_type : (layer ? layer->line_type : 0));
    lt_scale = h.line_type_scale;
    switch (h.kind) {
    case DxfEntityKind::Line: {
        const auto& d = std::get<DxfLineData>(e.data);
        DashTo(pl, d.start.x, d.start.y, true);
        DashTo(pl, d.end.x, d.end.y, false);
        break;
    }
    case DxfEntityKind::Point: {
        const auto& d = std::get<DxfPointData>(e.data);
        const DevicePoint p = Map(pl, d.point.x, d.point.y);
        dc.SetPixel(p.x, p.y, pen.color);
        break;
    }
    case DxfEntityKind::Circle: {
        const auto& d = std::get<DxfCircleData>(e.data);
        Arc(pl, d.centre.x, d.centre.y, d.radius, 0.0, 2.0 * kPi, true);
        break;
    }
    case DxfEntityKind::Arc: {
        const auto& d = std::get<DxfArcData>(e.data);
        // Arc angles are stored in degrees, while the ellipse below passes its limits on as they
        // are, in radians.
        Arc(pl, d.centre.x, d.centre.y, d.radius, d.start_angle * kDegToRad, d.end_angle * kDegToRad, true);
        break;
    }
    case DxfEntityKind::Ellipse: {
        const auto& d = std::get<DxfEllipseData>(e.data);
        const double a = std::hypot(d.major_axis.x, d.major_axis.y);
        Ellipse(pl, d.centre.x, d.centre.y, a, a * d.ratio, d.start, d.end, std::atan2(d.major_axis.y, d.major_axis.x));
        break;
    }
    case DxfEntityKind::Spline: Spline(pl, *std::get<DxfBoxed<DxfSplineData>>(e.data)); break;
    case DxfEntityKind::Solid: {
        const auto& c = std::get<DxfSolidData>(e.data).corners;
        // The last two corners are swapped, because a SOLID stores its corners in zigzag order and
        // the outline would otherwise cross itself like a bow tie.
        Filled({Map(pl, c[0].x, c[0].y), Map(pl, c[1].x, c[1].y), Map(pl, c[3].x, c[3].y), Map(pl, c[2].x, c[2].y)});
        break;
    }
    case DxfEntityKind::Polyline: Polyline(pl, std::get<DxfPolylineData>(e.data)); break;
    case DxfEntityKind::Insert: {
        const auto& d = std::get<DxfInsertData>(e.data);
        // A block handle of -1 means the insert is known only by its block's name.
        const DxfBlock* b = d.block != -1 ? DxfBlockByHandle(static_cast<const DxfDatabase&>(db), d.block)
                                          : DxfBlockByName(db, d.block_name);
        if (b)
            Block(*b, pl, d.point.x, d.point.y, d.x_scale, d.y_scale, d.rotation, number, depth);
        break;
    }
    case DxfEntityKind::Dimension: {
        const auto& d = *std::get<DxfBoxed<DxfDimensionData>>(e.data);
        // The contents of a dimension's block already lie at their final place, so they use the
        // dimension's own placement without insertion point, scale or base.
        if (const DxfBlock* b = DxfBlockByHandle(static_cast<const DxfDatabase&>(db), d.block))
            for (const DxfEntity& inner : b->entities.entities)
                Entity(inner, pl, true, number, depth + 1);
        break;
    }
    case DxfEntityKind::Hatch: Hatch(pl, *std::get<DxfBoxed<DxfHatchData>>(e.data)); break;
    case DxfEntityKind::Leader: {
        const auto& d = std::get<DxfLeaderData>(e.data);
        std::vector<Vec> p;
        // Reversed like a polyline, which makes the last stored point the tip that carries the
        // arrowhead.
        for (auto it = d.points.rbegin(); it != d.points.rend(); ++it)
            p.push_back({it->x, it->y});
        for (std::size_t i = 0; i < p.size(); ++i)
            DashTo(pl, p[i].x, p[i].y, i == 0);
        const double size = d.value > kTinyValue ? d.value : db.arrow_size;
        if (p.size() >= 2 && size >= kTinyValue) {
            // Direction from the tip back along the leader. For size 1 and a leader running to the
            // right, the other two corners lie at about (0.985, 0.174) and (0.985, -0.174) from
            // the tip.
            const double dir = std::atan2(p[1].y - p[0].y, p[1].x - p[0].x);
            Filled({Map(pl, p[0].x, p[0].y),
                    Map(pl, p[0].x + size * std::cos(dir + kLeaderArrowAngle),
                        p[0].y + size * std::sin(dir + kLeaderArrowAngle)),
                    Map(pl, p[0].x + size * std::cos(dir - kLeaderArrowAngle),
                        p[0].y + size * std::sin(dir - kLeaderArrowAngle))});
        }
        break;
    }
    default: break;
    }
}

void Painter::Text(const DxfEntity& e, const DxfPlacement& pl, bool mtext)
{
    const DxfTextData& d = *std::get<DxfBoxed<DxfTextData>>(e.data);
    int number = 0;
    if (!Colour(e.header, number))
        return;
    const DxfTextFont font =
        DxfMakeTextFont(view, d, DxfTextStyleByHandle(db, d.style), pl, mtext, dc.GetDeviceCaps(DeviceCap::LogPixelsY));
    if (std::abs(font.height) < kMinFontHeight)
        return;
    const std::string text = DxfTranslateControlCodes(d.text);
    LogFont lf;
    // Only the height is taken over. Slanted text is turned by the world transform in TextAt, so a
    // font escapement set here as well would turn it twice.
    lf.lfHeight = font.height;
    lf.lfFaceName = ResolveInstalledFamily(kDxfTextFace, text);
    const LogFont previous = dc.GetFont();
    dc.SetFont(lf);
    dc.SetTextColor(ViewColour(number));
    dc.SetBkMode(BackgroundMode::Transparent);
    if (!mtext) {
        // A TEXT rotation is in degrees and added to the placement's; the MTEXT branch below works
        // in radians.
        const double alpha = (pl.rotation + d.rotation) * kDegToRad;
        const DxfPoint3& anchor = DxfTextUsesSecondPoint(d.justification) ? d.second : d.point;
        const DeviceSize size = dc.GetTextExtent(text);
        TextAt(DxfPlaceText(d.justification, Map(pl, anchor.x, anchor.y), size.cx, size.cy, alpha), alpha, text);
    } else {
        double rho = d.rotation;
        // With no rotation given, the second point serves as a direction vector for the text.
        if (std::fabs(rho) < kTinyValue && (std::fabs(d.second.x) > kTinyValue || std::fabs(d.second.y) > kTinyValue))
            rho = std::atan2(d.second.y, d.second.x);
        const double alpha = pl.rotation * kDegToRad + rho;
        // For MTEXT width_factor holds the width of the text box, not a stretch of the letters. A
        // result of 0 leaves paragraphs unwrapped.
        const int32_t wrap = static_cast<int32_t>(Trunc(d.width_factor * Scale() * pl.sx));
        int k = 0;
        for (const std::string& paragraph : DxfSplitMText(text)) {
            const auto lines =
                DxfWrapParagraph(paragraph, wrap, [&](const std::string& s) { return dc.GetTextExtent(s).cx; });
            for (const std::string& line : lines) {
                // The line counter runs on across paragraphs. Each line is placed 1.5 text heights
                // below the one before, at right angles to the text: at height 2 without rotation,
                // 0, 3 and 6 down.
                const double step = k++ * 1.5 * d.height;
                const DevicePoint anchor = Map(pl, d.point.x + step * std::sin(rho), d.point.y - step * std::cos(rho));
                const DeviceSize size = dc.GetTextExtent(line);
                TextAt(DxfPlaceText(d.justification, anchor, size.cx, size.cy, alpha), alpha, line);
            }
        }
    }
    dc.SetFont(previous);
}

// The text is output at its point and turned about it by alpha
// (counter-clockwise as seen): along the text runs (cos, -sin) on the
// device, towards the descenders (sin, cos).
void Painter::TextAt(const DxfTextOutput& out, double alpha, const std::string& text)
{
    dc.SetTextAlign(out.align);
    if (std::fabs(alpha) < kTinyValue) {
        dc.TextOut(out.point.x, out.point.y, text);
        return;
    }
    const WorldTransform outer = dc.GetWorldTransform();
    const double c = std::cos(alpha), s = std::sin(alpha);
    const double px = out.point.x, py = out.point.y;
    WorldTransform turn{c, -s, s, c, 0.0, 0.0};
    // The shift keeps the output point fixed under the turn. At 90 degrees and point (10, 20) it
    // is (-10, 30), and the point maps to itself.
    turn.eDx = px - (px * turn.eM11 + py * turn.eM21);
    turn.eDy = py - (px * turn.eM12 + py * turn.eM22);
    // The turn applies first and the transform already on the device second. The outer one is put
    // back below, or the next text would be turned as well.
    dc.SetWorldTransform(DxfComposeTransforms(turn, outer));
    dc.TextOut(out.point.x, out.point.y, text);
    dc.SetWorldTransform(outer);
}

// The flag is needed because a fresh box has no value that means empty; the first box replaces
// whatever was there. Top is the larger y here, as in world coordinates.
void Union(DxfRect& into, const DxfRect& r, bool& first)
{
    if (first) {
        into = r;
        first = false;
        return;
    }
    into.top = std::max(into.top, r.top);
    into.left = std::min(into.left, r.left);
    into.bottom = std::min(into.bottom, r.bottom);
    into.right = std::max(into.right, r.right);
}

DxfRect ArcBox(double cx, double cy, double r, double a0, double sweep)
{
    // Lets a temporary curve find where the arc reaches its extremes. Its top and bottom are put
    // in order afterwards, so their sense does not matter.
    CCurve scratch(-1);
    scratch.AddArc(cx, cy, r, a0, sweep, sweep >= 0 ? 1 : -1, false);
    const CRect2D e = scratch.GetExtents();
    return {std::max(e.top, e.bottom), std::min(e.left, e.right), std::min(e.top, e.bottom), std::max(e.left, e.right)};
}

// The boxes of the arcs of a vertex list's bulged segments.
void AddBulgeBoxes(const std::vector<DxfVertex>& v, bool closed, DxfRect& out, bool& first)
{
    // An open list must not be empty, since n - 1 is unsigned and would wrap round. Both callers
    // check this first.
    const std::size_t n = v.size();
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const DxfVertex& a = v[i];
        const DxfVertex& b = v[(i + 1) % n];
        if (Trunc(a.bulge * kBulgeScale) == 0)
            continue;
        const double angle = 4.0 * std::atan(a.bulge);
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        const double radius = chord / 2.0 / std::sin(angle / 2.0);
        const double phi = std::atan2(b.y - a.y, b.x - a.x) + (kPi - angle) / 2.0;
        const double cx = a.x + radius * std::cos(phi), cy = a.y + radius * std::sin(phi);
        // The vertices alone do not cover a bulged edge: a bulge of 1 from (0, 0) to (2, 0)
        // reaches down to y = -1. The signed angle serves as the sweep.
        Union(out, ArcBox(cx, cy, std::fabs(radius), std::atan2(a.y - cy, a.x - cx), angle), first);
    }
}

// The box is in the coordinates the entity is stored in. False means there is none and out must
// not be used; Entity then draws without culling and DxfGetExtents leaves the entity out.
bool Extents(const DxfDatabase& db, const DxfEntity& e, DxfRect& out, int depth)
{
    bool first = true;
    auto add_point = [&](double x, double y) { Union(out, DxfRect{y, x, y, x}, first); };
    switch (e.header.kind) {
    case DxfEntityKind::Line: {
        const auto& d = std::get<DxfLineData>(e.data);
        add_point(d.start.x, d.start.y);
        add_point(d.end.x, d.end.y);
        return true;
    }
    case DxfEntityKind::Circle: {
        const auto& d = std::get<DxfCircleData>(e.data);
        out = {d.centre.y + d.radius, d.centre.x - d.radius, d.centre.y - d.radius, d.centre.x + d.radius};
        return true;
    }
    case DxfEntityKind::Arc: {
        const auto& d = std::get<DxfArcData>(e.data);
        const double a0 = d.start_angle * kDegToRad;
        double a1 = d.end_angle * kDegToRad;
        if (a1 < a0)
            a1 += 2.0 * kPi;
        out = ArcBox(d.centre.x, d.centre.y, d.radius, a0, a1 - a0);
        return true;
    }
    case DxfEntityKind::Solid:
        for (const auto& c : std::get<DxfSolidData>(e.data).corners)
            add_point(c.x, c.y);
        return true;
    case DxfEntityKind::Polyline: {
        const auto& d = std::get<DxfPolylineData>(e.data);
        if (d.vertices.empty())
            return false;
        std::vector<DxfVertex> v(d.vertices.rbegin(), d.vertices.rend());
        for (const auto& p : v)
            add_point(p.x, p.y);
        AddBulgeBoxes(v, (d.flags & 1) != 0, out, first);
        return true;
    }
    case DxfEntityKind::Leader: {
        const auto& d = std::get<DxfLeaderData>(e.data);
        for (const auto& p : d.points)
            add_point(p.x, p.y);
        return !d.points.empty();
    }
    case DxfEntityKind::Hatch: {
        for (const DxfHatchLoop& loop : std::get<DxfBoxed<DxfHatchData>>(e.data)->loops) {
            for (const DxfVertex& v : loop.vertices)
                add_point(v.x, v.y);
            if (!loop.vertices.empty())
                AddBulgeBoxes(loop.vertices, true, out, first);
        }
        return !first;
    }
    case DxfEntityKind::Spline: {
        // Only control points count. A spline given by fit points alone has no box.
        const auto& d = *std::get<DxfBoxed<DxfSplineData>>(e.data);
        for (const auto& p : d.control)
            add_point(p.x, p.y);
        return !d.control.empty();
    }
    case DxfEntityKind::Insert: {
        const auto& d = std::get<DxfInsertData>(e.data);
        const DxfBlock* b = d.block != -1 ? DxfBlockByHandle(db, d.block) : nullptr;
        // The limit ends the recursion for blocks that insert themselves.
        if (!b || depth > 50)
            return false;
        DxfRect inner;
        bool any = false, first_inner = true;
        for (const DxfEntity& be : b->entities.entities) {
            DxfRect r;
            if (Extents(db, be, r, depth + 1)) {
                Union(inner, r, first_inner);
                any = true;
            }
        }
        if (!any)
            return false;
        double xs[2] = {(inner.left - b->record.base.x) * d.x_scale, (inner.right - b->record.base.x) * d.x_scale};
        double ys[2] = {(inner.bottom - b->record.base.y) * d.y_scale, (inner.top - b->record.base.y) * d.y_scale};
        // Turns of up to one degree are treated as none. Beyond that all four corners are turned,
        // and the box around them covers the block but can be larger than it.
        if (std::fabs(d.rotation) > 1.0) {
            const double a = d.rotation * kDegToRad;
            for (double x : xs)
                for (double y : ys)
                    add_point(std::cos(a) * x - std::sin(a) * y + d.point.x,
                              std::sin(a) * x + std::cos(a) * y + d.point.y);
        } else {
            for (double x : xs)
                for (double y : ys)
                    add_point(x + d.point.x, y + d.point.y);
        }
        return true;
    }
    default: return false;
    }
}

}  // namespace

ColorRef DxfColorOf(int index)
{
    // Built on the first call and shared by all later ones. Numbers outside the table are clamped,
    // so a negative one gives entry 0 and 256 gives entry 255, both white.
    static const std::array<ColorRef, 256> table = [] {
        std::array<ColorRef, 256> t{};
        const ColorRef basic[10] = {DeviceRgb(255, 255, 255), DeviceRgb(255, 0, 0),     DeviceRgb(255, 255, 0),
                                    DeviceRgb(0, 255, 0),     DeviceRgb(0, 255, 255),   DeviceRgb(0, 0, 255),
                                    DeviceRgb(255, 0, 255),   DeviceRgb(255, 255, 255), DeviceRgb(128, 128, 128),
                                    DeviceRgb(192, 192, 192)};
        for (int i = 0; i < 10; ++i)
            t[static_cast<std::size_t>(i)] = basic[i];
        for (int i = 10; i < 250; ++i)
            t[static_cast<std::size_t>(i)] = HueColour(i);
        const int greys[6] = {51, 91, 132, 173, 214, 255};
        for (int i = 0; i < 6; ++i)
            t[static_cast<std::size_t>(250 + i)] = DeviceRgb(greys[i], greys[i], greys[i]);
        return t;
    }();
    return table[static_cast<std::size_t>(std::clamp(index, 0, 255))];
}

// Also resets origin, zoom and base scale, so an earlier zoom is lost; the clip box and the other
// view settings stay.
void DxfSetViewWindow(DxfDatabase& db, int32_t x, int32_t y, int32_t width, int32_t height)
{
    DxfViewRecord& v = db.view;
    v.left = x;
    v.top = y;
    v.right = x + width;
    v.bottom = y + height;
    v.origin_x = v.origin_y = 0.0;
    v.base_scale = 20.0;
    v.zoom = 1.0;
    DxfSetView(db, v);
}

DxfViewRecord DxfGetView(const DxfDatabase& db)
{
    return db.view;
}

void DxfSetView(DxfDatabase& db, const DxfViewRecord& view)
{
    db.view = view;
    DxfViewRecord& v = db.view;
    const double s = v.zoom * v.base_scale;
    if (s != 0.0) {
        // These two follow from the window, scale and origin: a window 800 wide at a scale of 20
        // from origin 0 reaches to 40. Writing db.view directly would leave them out of date. At a
        // scale of 0 they keep the values passed in.
        v.world_right = (v.right - v.left) / s + v.origin_x;
        v.world_top = (v.bottom - v.top) / s + v.origin_y;
    }
}

DevicePoint DxfMapPoint(const DxfViewRecord& v, double x, double y)
{
    const double s = v.zoom * v.base_scale;
    // World y runs up and device y down, so y is taken from the bottom edge. With left 0, bottom
    // 600 and a scale of 20 from origin 0, the point (3, 2) maps to (60, 560).
    return {static_cast<int32_t>(v.left + Trunc((x - v.origin_x) * s)),
            static_cast<int32_t>(v.bottom - Trunc((y - v.origin_y) * s))};
}

bool DxfEntityExtents(const DxfDatabase& db, const DxfEntity& entity, DxfRect& out)
{
    if (!DxfDataFitsKind(entity.header.kind, entity.data))
        return false;
    return Extents(db, entity, out, 0);
}

DxfRect DxfGetExtents(const DxfDatabase& db)
{
    // An inside-out box, left far beyond right and bottom far above top. It is returned when
    // nothing counts, and DxfZoomExtents recognises it by its negative width and height.
    DxfRect out{1.1125369292536007e-308, 8.988465674311579e+307, 8.988465674311579e+307, 1.1125369292536007e-308};
    bool first = true;
    for (const DxfEntity& e : db.model_space.entities) {
        if (e.header.paper_space > 0)
            continue;
        if (const DxfLayerRecord* l = DxfLayerByHandle(db, e.header.layer); l && (l->on == 0 || (l->flags & 1)))
            continue;
        DxfRect r;
        if (DxfEntityExtents(db, e, r))
            Union(out, r, first);
    }
    return out;
}

void DxfZoomExtents(DxfDatabase& db, const DxfRect* rect)
{
    const DxfRect r = rect ? *rect : DxfGetExtents(db);
    DxfViewRecord v = db.view;
    const double w = v.right - v.left, h = v.bottom - v.top;
    // A box without width or height (or none at all) is taken as a unit box.
    double dx = r.right - r.left, dy = r.top - r.bottom;
    // An upright line at x = 3 has no width and becomes a box from 2.5 to 3.5, so it ends up in
    // the middle. A negative width means no box, and the unit box then starts at 0.
    const double left = dx > 0.0 ? r.left : (dx == 0.0 ? r.left - 0.5 : 0.0);
    const double bottom = dy > 0.0 ? r.bottom : (dy == 0.0 ? r.bottom - 0.5 : 0.0);
    if (!(dx > 0.0))
        dx = 1.0;
    if (!(dy > 0.0))
        dy = 1.0;
    // The tighter direction decides. A window of 810 by 610 and a box of 40 by 20 at base scale 20
    // allow 1 across and 1.5 up, so the zoom is 1.
    v.zoom = std::min((w - kDeviceMargin) / (dx * v.base_scale), (h - kDeviceMargin) / (dy * v.base_scale));
    // A window no larger than the margin gives zero or less, which would collapse or mirror the
    // drawing.
    if (!(v.zoom > 0.0))
        v.zoom = 1.0;
    const double s = v.zoom * v.base_scale;
    // Splits the spare height evenly. In the same example 30.5 units are visible for a box of 20,
    // so the origin lies 5.25 below it.
    v.origin_y = bottom - (h / s - dy) / 2.0;
    v.origin_x = left - (w / s - dx) / 2.0;
    DxfSetView(db, v);
}

void DxfPaint(DxfDatabase& db, IRenderDevice& dc, DxfProgressSink* stop)
{
    const DxfViewRecord& v = db.view;
    // Pen, brush and clip region changed below all return to the caller's state with the matching
    // RestoreDC.
    const int saved = dc.SaveDC();
    dc.SetBrush(Brush::Solid(v.dark ? DeviceRgb(0, 0, 0) : DeviceRgb(255, 255, 255)));
    // One unit larger on each side, which puts the rectangle's outline outside the window.
    dc.Rectangle({v.left - 1, v.top - 1, v.right + 1, v.bottom + 1});
    const double clip[4] = {std::max(v.clip_left, -1e12), std::min(v.clip_top, 1e12), std::min(v.clip_right, 1e12),
                            std::max(v.clip_bottom, -1e12)};
    const DevicePoint lt = DxfMapPoint(v, clip[0], clip[1]);
    const DevicePoint rb = DxfMapPoint(v, clip[2], clip[3]);
    dc.IntersectClipRect({lt.x - 1, lt.y - 1, rb.x + 1, rb.y + 1});
    dc.SetBrush(Brush{});
    if (v.live) {
        Painter p{db, dc, v, false, Pen{}, Vec{}, 0.0, false, nullptr, 1.0};
        for (const DxfEntity& e : db.model_space.entities) {
            // Asked before the entity but acted on after it, so the entity in hand is finished and
            // a stop that was already set still lets one be drawn.
            const bool stopping = stop && stop->Cancelled();
            p.Entity(e, DxfPlacement{}, false, -1, 0);
            if (stopping)
                break;
        }
    }
    dc.RestoreDC(saved);
}

DxfTextFont DxfMakeTextFont(const DxfViewRecord& view, const DxfTextData& d, const DxfTextStyleRecord* style,
                            const DxfPlacement& pl, bool mtext, int32_t logpixels_y)
{
    DxfTextFont f;
    const double s = view.zoom * view.base_scale;
    if (d.height <= 0.0 && style) {
        // Without a height of its own the text takes the style's last height, scaled and read as
        // points. A last height of 2.5 at a scale of 20 is 50 points, or -67 at 96 pixels per
        // inch. With no style either, the height comes out as 0 and Text draws nothing.
        const long points = Trunc(pl.sy * style->last_height * s);
        f.height = -static_cast<int32_t>(std::lround(static_cast<double>(points) * logpixels_y / 72.0));
    } else {
        f.height = static_cast<int32_t>(Trunc(d.height * s * pl.sy * kTextFontFactor));
    }
    // The average letter is taken as half as wide as the height. MTEXT is left out because its
    // width_factor is a box width.
    if (!mtext && d.width_factor > 0.0)
        f.width = static_cast<int32_t>(Trunc(d.width_factor * std::abs(f.height) * 0.5));
    double rho = d.rotation;
    if (mtext && std::fabs(rho) < kTinyValue &&
        (std::fabs(d.second.x) > kTinyValue || std::fabs(d.second.y) > kTinyValue))
        rho = std::atan2(d.second.y, d.second.x);
    // Escapement counts tenths of a degree. The long factor is 1800 / pi and converts the radians
    // of MTEXT: 0.5 gives 286. TEXT is in degrees already.
    f.escapement = mtext ? static_cast<int32_t>(Trunc(10.0 * pl.rotation + 572.9577951308232 * rho))
                         : static_cast<int32_t>(Trunc((pl.rotation + d.rotation) * 10.0));
    return f;
}

// The result applies a first and then b, so the order of the arguments matters: a's shift passes
// through b's scale and turn before b's own shift is added.
WorldTransform DxfComposeTransforms(const WorldTransform& a, const WorldTransform& b)
{
    WorldTransform t;
    t.eM11 = a.eM11 * b.eM11 + a.eM12 * b.eM21;
    t.eM12 = a.eM11 * b.eM12 + a.eM12 * b.eM22;
    t.eM21 = a.eM21 * b.eM11 + a.eM22 * b.eM21;
    t.eM22 = a.eM21 * b.eM12 + a.eM22 * b.eM22;
    t.eDx = a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx;
    t.eDy = a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy;
    return t;
}

// Offsets are measured along the text and towards its descenders, then turned by alpha, so they
// stay right for slanted text. From 256 on, j is 256 times the vertical choice plus 0, 1 or 2 for
// left, centre and right. The baseline is taken to lie a fifth of the height above the bottom.
DxfTextOutput DxfPlaceText(uint16_t j, DevicePoint a, int32_t cx, int32_t cy, double alpha)
{
    const double dx = std::sin(alpha), dy = std::cos(alpha);   // towards the descenders
    const double ux = std::cos(alpha), uy = -std::sin(alpha);  // along the text
    auto out = [&](double along, double down) {
        return DevicePoint{static_cast<int32_t>(Trunc(a.x + along * ux + down * dx)),
                           static_cast<int32_t>(Trunc(a.y + along * uy + down * dy))};
    };
    using H = TextHAlign;
    using V = TextVAlign;
    const H hz[3] = {H::Left, H::Center, H::Right};
    switch (j) {
    case 1: return {out(0, 0.2 * cy), {H::Center, V::Bottom}};
    // Right-justified text is placed by its top left corner. For a height of 20 that lies 16 above
    // the anchor, which leaves the bottom 4 below it, as in the baseline cases that align by the
    // bottom.
    case 2: return {out(-cx, -0.8 * cy), {H::Left, V::Top}};
    case 4: return {out(-(cx / 2), -(cy / 2)), {H::Left, V::Top}};
    case 256:
    case 257:
    case 258: return {a, {hz[j - 256], V::Bottom}};
    case 512:
    case 513:
    case 514: return {out(0, -(cy / 2)), {hz[j - 512], V::Top}};
    case 768:
    case 769:
    case 770: return {out(0, -0.17 * cy), {hz[j - 768], V::Top}};
    default: return {out(0, 0.2 * cy), {H::Left, V::Bottom}};
    }
}

std::vector<std::string> DxfWrapParagraph(const std::string& paragraph, int32_t width,
                                          const std::function<int32_t(const std::string&)>& measure)
{
    if (width == 0)
        return {paragraph};
    const std::vector<std::string> words = DxfSplitWords(paragraph);
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < words.size()) {
        // The first word is taken without measuring, so a word wider than the box gets a line to
        // itself and the loop always moves on.
        std::string line = words[i++];
        while (i < words.size()) {
            const std::string longer = line + " " + words[i];
            // The whole line is measured again with the new word, not the word added on, so the
            // width of the space and any fitting between letters are counted. A width below zero
            // puts each word on its own line.
            if (measure(longer) > width)
                break;
            line = longer;
            ++i;
        }
        lines.push_back(line);
    }
    return lines;
}
