/*
 * Works out, draws and hit-tests dimensions whose dimension line is an arc, and keeps the part of
 * the record they share. PlaceTextOnArc copies the record into an ArcGeometry, LayoutArc decides
 * where text, arrowheads and leader go, and the result is copied back. StartArcCache then builds
 * the text from the placed position, so layout has to come first; AddArcPieces and ArcArrowheads
 * turn the same geometry into primitives and arrowheads. They communicate through the two split
 * angles: equal means an unbroken arc, inside the arc means an opening for the text, outside means
 * stubs for arrowheads turned outwards.
 */
#include "core/model/annotation/CDimAngularLayout.h"

#include "core/geometry/CSegment.h"
#include "core/model/annotation/Arrowheads.h"
#include "core/model/entities/CCurve.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/annotation/KindDimensionOps.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/base/ModelIO.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/styles/CDimensionStyle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace arcdim {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRightAngle = 1.570796326794897;

// For these kinds AddArcPieces lets the dimension arc run past its end by extendBeyondTicks.
bool IsTick(int16_t kind)
{
    return kind == 4 || kind == 5 || kind == 18 || kind == 19;
}

// Brings an angle into the turn that begins at start, so that it can be compared with an end angle
// beyond a full turn. With an arc from 350 to 370 degrees, a direction of 5 degrees has to be seen
// as 365 to count as inside.
double FromStart(double angle, double start)
{
    NormalizeAngleFrom(angle, start);
    return angle;
}

// The corners of the rectangle in the rotated-rectangle order.
std::array<CPoint2D, 4> Corners(const CPoint2D& c, double hw, double hh, double angle)
{
    const double co = std::cos(angle), si = std::sin(angle);
    // The corners go round the rectangle, so corner i and corner (i + 1) % 4 bound one side. Both
    // crossing routines rely on this order.
    const std::array<std::pair<double, double>, 4> local = {{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}};
    std::array<CPoint2D, 4> out;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto [dx, dy] = local[i];
        out[i] = CPoint2D(c.x + dx * co - dy * si, c.y + dx * si + dy * co);
    }
    return out;
}

// Parameters in [0, 1] where the segment a-b meets the circle.
std::vector<double> SegmentCircle(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c, double r)
{
    std::vector<double> out;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double fx = a.x - c.x, fy = a.y - c.y;
    const double qa = dx * dx + dy * dy;
    if (qa <= 0.0)
        return out;
    // Putting a + t(b - a) into the circle equation gives a quadratic in t. For a = (-2, 0), b =
    // (2, 0) and a unit circle at the origin, qa = 16, qb = -16 and qc = 3, so the root is 8 and t
    // is 0.25 and 0.75.
    const double qb = 2.0 * (fx * dx + fy * dy);
    const double qc = fx * fx + fy * fy - r * r;
    const double disc = qb * qb - 4.0 * qa * qc;
    if (disc < 0.0)
        return out;
    const double root = std::sqrt(disc);
    // The small tolerance keeps hits on the segment's ends that rounding pushes just outside, and
    // the clamp puts them back on the end. A tangent line gives the same t twice, and the second
    // is dropped below.
    for (double t : {(-qb - root) / (2.0 * qa), (-qb + root) / (2.0 * qa)})
        if (t >= -1e-12 && t <= 1.0 + 1e-12)
            out.push_back(std::clamp(t, 0.0, 1.0));
    if (out.size() == 2 && std::fabs(out[0] - out[1]) < 1e-12)
        out.pop_back();
    return out;
}

bool OnArcSpan(const ArcGeometry& g, double angle)
{
    return FromStart(angle, g.start) <= g.end + kSame;
}

// The first point where the segment from a to b crosses the rectangle.
std::optional<CPoint2D> FirstRectangleCrossing(const CPoint2D& a, const CPoint2D& b, const std::array<CPoint2D, 4>& r)
{
    std::optional<double> best;
    const double ux = b.x - a.x, uy = b.y - a.y;
    for (std::size_t i = 0; i < 4; ++i) {
        const CPoint2D& p = r[i];
        const CPoint2D& q = r[(i + 1) % 4];
        const double vx = q.x - p.x, vy = q.y - p.y;
        const double den = ux * vy - uy * vx;
        if (std::fabs(den) < 1e-15)
            continue;
        // t runs along a-b and s along the rectangle side; both must lie in [0, 1] for a real
        // crossing. The smallest t is the crossing nearest to a. Parallel sides are skipped above,
        // which also means that a zero-length a-b finds nothing.
        const double t = ((p.x - a.x) * vy - (p.y - a.y) * vx) / den;
        const double s = ((p.x - a.x) * uy - (p.y - a.y) * ux) / den;
        if (t >= 0.0 && t <= 1.0 && s >= 0.0 && s <= 1.0 && (!best || t < *best))
            best = t;
    }
    if (!best)
        return std::nullopt;
    return CPoint2D(a.x + *best * ux, a.y + *best * uy);
}

}  // namespace

CPoint2D PointAt(const CPoint2D& centre, double r, double angle)
{
    return DimPoint(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle));
}

// The result lies between -pi and pi, whatever turn the arc's own angles are in, so callers pass
// it through FromStart before comparing it with them. Coinciding points give 0.
double Direction(const CPoint2D& from, const CPoint2D& to)
{
    return std::atan2(to.y - from.y, to.x - from.x);
}

double Distance(const CPoint2D& a, const CPoint2D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

std::vector<CPoint2D> ArcRectangleCrossings(const ArcGeometry& g, const CPoint2D& centre, double halfWidth,
                                            double halfHeight, double angle)
{
    std::vector<CPoint2D> out;
    // Without a usable radius there is no arc to cross; LayoutArc then sees an empty result, the
    // same as for text lying clear of the arc.
    if (g.radius <= kMinRadius)
        return out;
    const std::array<CPoint2D, 4> r = Corners(centre, halfWidth, halfHeight, angle);
    for (std::size_t i = 0; i < 4; ++i) {
        const CPoint2D& a = r[i];
        const CPoint2D& b = r[(i + 1) % 4];
        for (double t : SegmentCircle(a, b, g.centre, g.radius)) {
            const CPoint2D p(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
            if (!OnArcSpan(g, Direction(g.centre, p)))
                continue;
            // A crossing through a corner counts once.
            const bool known = std::any_of(out.begin(), out.end(), [&](const CPoint2D& o) {
                return std::fabs(o.x - p.x) + std::fabs(o.y - p.y) < 1e-9;
            });
            if (!known)
                out.push_back(p);
        }
    }
    return out;
}

void LayoutArc(ArcGeometry& g, const CDimensionStyle& style, const DimensionTextSizes& sizes, uint8_t textAngleSet,
               uint8_t textPlacedByUser)
{
    const double s = style.featureScale;
    const double W = sizes.widths[8];
    const double H = sizes.heights[8];
    const double R = g.radius;
    const double sweep = g.end - g.start;
    const double mid = g.start + sweep / 2.0;
    const CPoint2D M = PointAt(g.centre, R, mid);
    const double gap = style.textOffset * s;
    // Text above the line and aligned with it needs no room within the arc: its size counts as
    // zero in the fit test, and the arc is not opened for it.
    const bool aboveAligned = style.textVerticalPlacement == 1 && style.textAlignment == 1;

    // An angle set explicitly is kept. Otherwise placement along an extension line wins over
    // alignment; aligned text that is not placed by the user gets its angle further down, once its
    // position is known.
    if (textAngleSet == 0) {
        if (style.textHorizontalPlacement == 3)
            g.textAngle = g.start;
        else if (style.textHorizontalPlacement == 4)
            g.textAngle = g.end;
        else if (style.textAlignment == 0)
            g.textAngle = 0.0;
        else if (textPlacedByUser != 0)
            g.textAngle = Direction(g.centre, g.textPos) + kRightAngle;
    }

    const double F = 4.0 * s * style.arrowSize;
    // The diagonal is used rather than the width, so the fit test does not depend on how the text
    // is turned. F, G and L are all lengths, L being measured along the arc.
    const double G = aboveAligned ? 0.0 : std::hypot(W, H);
    const double L = R * sweep;
    // T and A tell whether the text and the arrowheads stay within the arc.
    bool T = true, A = true;
    // Here the text is not a candidate for moving out, so only the arrowheads can give way.
    if (textPlacedByUser != 0 || style.fitOption == 4) {
        if (F > L)
            A = false;
    } else {
        switch (style.fitOption) {
        case 0:
            // When both do not fit together, the larger one stays if it fits alone, and the other
            // moves out. With G = 6, F = 5 and L = 10, the sum of 11 is too long, so the text
            // stays and the arrowheads go outside. With L = 4 neither fits alone and both go out.
            if (G + F > L) {
                if (G > F) {
                    if (G < L) {
                        A = false;
                    } else {
                        T = false;
                        if (F >= L)
                            A = false;
                    }
                } else if (F < L) {
                    T = false;
                } else {
                    A = false;
                    if (G >= L)
                        T = false;
                }
            }
            break;
        case 1:
            // The arrowheads give way first; the text follows only if it is too long even by
            // itself.
            if (G + F > L)
                A = false;
            if (G > L)
                T = false;
            break;
        case 2:
            // The reverse of option 1: the text gives way first, and the arrowheads only if they
            // do not fit alone.
            if (G + F > L)
                T = false;
            if (F > L)
                A = false;
            break;
        case 3:
            // Text and arrowheads stay together, either both inside or both outside.
            if (G + F > L)
                T = A = false;
            break;
        default: break;
        }
    }

    if (textPlacedByUser == 0) {
        if (T) {
            const int16_t h = style.textHorizontalPlacement;
            if (h == 3 || h == 4) {
                // Half the width is added because the position is the centre of the text. With
                // offset 0.1, extension 0.2, scale 1 and W = 2, the centre lies 1.3 beyond the arc
                // on the extension line.
                const double N = (style.textOffset + style.extendBeyondDimLines) * s + W / 2.0;
                g.textPos = PointAt(g.centre, R + N, h == 3 ? g.start : g.end);
            } else {
                g.textPos = M;
            }
            if (style.textVerticalPlacement != 0) {
                g.textPos.x += H / 2.0 * std::cos(g.textAngle + kRightAngle);
                g.textPos.y += std::fabs(H / 2.0 * std::sin(g.textAngle + kRightAngle));
            }
        } else if (style.textMovedPlacement == 1) {
            g.textPos = PointAt(g.centre, R + gap + G / 2.0, mid);
        } else if (style.textMovedPlacement == 0) {
            // Places the text beside the arc's end, on the same radius. F / 2 is exactly the
            // length of the stub for an outside arrowhead, so the text clears it. With gap 0.1, G
            // = 2, F = 0.8 and R = 10, N is 1.5, which is 0.15 radians past the end. For values of
            // textMovedPlacement other than 0 and 1 the text keeps its earlier position.
            double N = gap + G / 2.0;
            if (!A && style.suppressArrowsIfNoFit == 0)
                N += F / 2.0;
            const double d = R > kMinRadius ? N / R : 0.0;
            g.textPos = PointAt(g.centre, R, g.end + d);
            if (textAngleSet == 0)
                g.textAngle = 0.0;
        }
        // Aligned text follows the tangent at its final position, so this has to come after the
        // moves above.
        if (style.textAlignment != 0 && textAngleSet == 0)
            g.textAngle = Direction(g.centre, g.textPos) + kRightAngle;
    }
    NormalizeAngleInRange(g.textAngle, -kTextAngleLimit, kTextAngleLimit);

    const double hw = W / 2.0 + gap;
    const double hh = H / 2.0 + gap;
    g.split1 = g.split2 = 0.0;
    if (!A) {
        if (style.suppressArrowsIfNoFit == 0) {
            // Each stub is two arrow sizes long, turned into an angle by dividing by the radius:
            // scale 1, arrow size 0.5 and R = 10 give 0.1 radians.
            const double e = R > kMinRadius ? 2.0 * s * style.arrowSize / R : 0.0;
            g.split1 = g.start - e;
            g.split2 = g.end + e;
        }
    } else {
        // Only exactly two crossings bound a clear opening; with any other number the splits stay
        // equal and the arc is drawn whole. The box includes the text gap, so the arc stops short
        // of the letters.
        const std::vector<CPoint2D> x = ArcRectangleCrossings(g, g.textPos, hw, hh, g.textAngle);
        if (x.size() == 2) {
            const double a = FromStart(Direction(g.centre, x[0]), g.start);
            const double b = FromStart(Direction(g.centre, x[1]), g.start);
            g.split1 = std::min(a, b);
            g.split2 = std::max(a, b);
        }
    }
    if (aboveAligned)
        g.split1 = g.split2 = 0.0;

    g.leaderStart = DimPoint();
    g.leaderEnd = DimPoint();
    // An arc short enough to lie wholly within the text box crosses no side of it, so the lack of
    // crossings alone does not prove that the text is away from the arc. Text centred on the arc
    // therefore gets no leader.
    const bool onArc = std::fabs(Distance(g.centre, g.textPos) - R) <= ModelLengthTolerance() &&
                       (R <= kMinRadius || OnArcSpan(g, Direction(g.centre, g.textPos)));
    if (ArcRectangleCrossings(g, g.textPos, hw, hh, g.textAngle).empty() && !onArc) {
        const CPoint2D S = PointAt(g.centre, R, A ? g.start : g.split1);
        const CPoint2D E = PointAt(g.centre, R, A ? g.end : g.split2);
        // The leader starts at the arc's middle when the text is closer to it than the first end
        // is, otherwise at the end nearer to the text.
        if (Distance(g.textPos, M) < Distance(S, M))
            g.leaderStart = M;
        else
            g.leaderStart = Distance(g.textPos, S) < Distance(g.textPos, E) ? S : E;
        const auto crossing = FirstRectangleCrossing(g.leaderStart, g.textPos, Corners(g.textPos, hw, hh, g.textAngle));
        // With no crossing the leader gets zero length, which AddArcPieces leaves out.
        g.leaderEnd = crossing ? DimPoint(crossing->x, crossing->y) : g.leaderStart;
    }
}

void AddArcPieces(CPrimitiveList& list, const ArcGeometry& g, const CDimensionStyle& style, const CLinePattern* pattern,
                  double scale, int16_t colour)
{
    const double s = style.featureScale;
    const double R = g.radius;
    if (std::fabs(g.split1 - g.split2) >= kSame) {
        double b1 = g.start, b2 = g.end;
        // The extension goes to the side of the arc's end away from the piece, so its direction
        // flips when the split lies outside the arc.
        if (style.extendBeyondTicks > 0.0f && R > kMinRadius) {
            const double t = s * style.extendBeyondTicks / R;
            if (IsTick(style.arrow1Kind))
                b1 = g.split1 > g.start ? g.start - t : g.start + t;
            if (IsTick(style.arrow2Kind))
                b2 = g.split2 > g.end ? g.end - t : g.end + t;
        }
        // Each piece runs from an arc end to its split, so the sign of the sweep covers both
        // cases: into the arc up to the text opening, or outwards as a stub. With outside stubs
        // nothing is drawn between the two ends.
        if (style.suppressDimLine1 == 0)
            list.AddStyledArc(g.centre.x, g.centre.y, R, b1, g.split1 - b1, pattern, scale, colour);
        if (style.suppressDimLine2 == 0)
            list.AddStyledArc(g.centre.x, g.centre.y, R, b2, g.split2 - b2, pattern, scale, colour);
    } else {
        list.AddStyledArc(g.centre.x, g.centre.y, R, g.start, g.end - g.start, pattern, scale, colour);
    }
    if (ManhattanDistance(g.leaderStart, g.leaderEnd) > kSame) {
        // Text on the arc's own radius gets a leader that continues along the circle; elsewhere it
        // is a straight line. The curved one takes the shorter way round, hence the correction for
        // sweeps above half a turn.
        if (std::fabs(Distance(g.centre, g.textPos) - R) >= kSame) {
            list.AddStyledLine(g.leaderStart.x, g.leaderStart.y, g.leaderEnd.x, g.leaderEnd.y, pattern, scale, colour);
        } else {
            const double a1 = Direction(g.centre, g.leaderStart);
            double sweep = FromStart(Direction(g.centre, g.leaderEnd), a1) - a1;
            if (sweep > kPi)
                sweep -= kTwoPi;
            list.AddStyledArc(g.centre.x, g.centre.y, R, a1, sweep, pattern, scale, colour);
        }
    }
}

void ArcArrowheads(const ArcGeometry& g, const CDimensionStyle& style, DimensionArrowheads& out)
{
    // A negative kind means no arrowhead; DrawArcArrowheads skips it.
    out.kind1 = out.kind2 = -1;
    const bool equal = std::fabs(g.split1 - g.split2) < kSame;
    if (style.suppressArrowsIfNoFit != 0 && equal)
        return;
    const double z = style.featureScale * style.arrowSize;
    // Half the angle an arrowhead spans on the arc. Turning the arrowhead from the tangent by this
    // much lays it along the chord, so that its tail also meets the arc. Size 1 on radius 10 gives
    // 0.05 radians.
    const double k = g.radius > kMinRadius ? z / g.radius / 2.0 : 0.0;
    if (style.suppressDimLine1 == 0) {
        out.kind1 = style.arrow1Kind;
        out.size1 = z;
        out.tip1 = PointAt(g.centre, g.radius, g.start);
        // An arrowhead within the arc points back out at the extension line; when the split lies
        // before the start it sits on the stub and points the opposite way.
        out.angle1 = (equal || g.split1 >= g.start) ? g.start - kRightAngle + k : g.start + kRightAngle - k;
    }
    if (style.suppressDimLine2 == 0) {
        out.kind2 = style.arrow2Kind;
        out.size2 = z;
        out.tip2 = PointAt(g.centre, g.radius, g.end);
        out.angle2 = (equal || g.split2 < g.end) ? g.end + kRightAngle - k : g.end - kRightAngle + k;
    }
}

void DrawArcArrowheads(CDrawContext& dc, const ArcGeometry& g, const CDimensionStyle& style, int16_t colour)
{
    DimensionArrowheads a;
    ArcArrowheads(g, style, a);
    const ColorRef fill = DimensionArrowColour(dc, colour);
    if (a.kind1 >= 0)
        DrawArrowhead(dc, static_cast<uint32_t>(a.kind1), a.size1, a.tip1, a.angle1, fill);
    if (a.kind2 >= 0)
        DrawArrowhead(dc, static_cast<uint32_t>(a.kind2), a.size2, a.tip2, a.angle2, fill);
}

void DrawArcDimension(CCurve& c, CDrawContext& dc, CDimensionData& d, const ArcGeometry& g,
                      CPrimitiveList& extensionLines, CPrimitiveList& arcPieces,
                      std::initializer_list<CPoint2D> definitionPoints)
{
    // The context is shared with whatever is drawn next, so the fields changed here are saved and
    // put back before the generated part is drawn.
    const bool savedPreview = dc.previewPen;
    const bool savedOn = dc.primitiveColorOn;
    const ColorRef savedColour = dc.primitiveColor;
    const int32_t savedOverride = dc.lineweightOverride;
    if (c.IsSelected())
        dc.previewPen = true;
    dc.primitiveColor = dc.GetEntityColor(c);
    // The style's lineweight applies only when the caller has not already forced one; -1 stands
    // for no override.
    if (savedOverride == -1 && d.Style.extLineWeight >= 0)
        dc.lineweightOverride = dc.LineweightToPixels(d.Style.extLineWeight);
    extensionLines.Draw(dc, &c);
    for (const CPoint2D& p : definitionPoints)
        c.DrawDimensionPoint(dc, p);
    // Reset first, so that an extension line weight does not carry over to the arc when the style
    // sets no weight for the dimension line. The weight chosen next also holds for the frame and
    // the arrowheads.
    dc.lineweightOverride = savedOverride;
    if (savedOverride == -1 && d.Style.dimLineWeight >= 0)
        dc.lineweightOverride = dc.LineweightToPixels(d.Style.dimLineWeight);
    arcPieces.Draw(dc, &c);
    if (d.Style.drawTextFrame == 1 && d.TextBoxPath && dc.device && dc.mapping)
        CCurve::DrawPath(*dc.device, *dc.mapping, d.TextBoxPath.get());
    int16_t colour = 7;
    const CLinePattern* pattern = nullptr;
    GetDimensionLineStyle(c, dc, colour, pattern);
    DrawArcArrowheads(dc, g, d.Style, colour);
    dc.lineweightOverride = savedOverride;
    dc.previewPen = savedPreview;
    dc.primitiveColorOn = savedOn;
    dc.primitiveColor = savedColour;
    DrawDimensionGenerated(c, dc);
}

// Tests the arc's centre, the inside of the text box and, if a frame is shown, its outline. The
// arc and the extension lines are not tested here. Without a text box only the centre can be hit.
bool HitArcDimension(CCurve& c, const CDimensionData& d, const CPoint2D& centre, double x, double y, double tol)
{
    if (std::fabs(x - centre.x) + std::fabs(y - centre.y) < tol)
        return true;
    if (!d.TextBoxPath)
        return false;
    if (PathContainsPoint(c, d.TextBoxPath.get(), CPoint2D(x, y)))
        return true;
    if (d.Style.drawTextFrame == 0)
        return false;
    // A temporary polyline borrows the general curve test for the frame. It gets a clone of the
    // path, so the record's own box is left alone.
    CCurve box;
    box.SetPath(path_clone(d.TextBoxPath.get()), false, CurveKind::Polyline);
    return box.IsPointOnCurve(x, y, tol);
}

bool SegmentAt(CCurve& e, int i, CSegment& out)
{
    return GetKindDimensionOps(e.GetKind()).DimSegment(e, i, out);
}

CPoint2D ReadPoint(CMemFile& file)
{
    const double x = ReadValue<double>(file);
    const double y = ReadValue<double>(file);
    return DimPoint(x, y);
}

// ReadArcTail uses this to refuse stored NaN or infinite values, which would otherwise spread
// through every angle and position computed from them.
bool AllFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

}  // namespace arcdim

// --- the shared record part -------------------------------------------------------------------

arcdim::ArcGeometry CArcDimensionData::Geometry() const
{
    arcdim::ArcGeometry g;
    g.centre = DimArcCentre();
    g.radius = DimArcRadius();
    g.start = StartAngle;
    g.end = EndAngle;
    g.split1 = SplitAngle1;
    g.split2 = SplitAngle2;
    g.leaderStart = TextLeaderStart;
    g.leaderEnd = TextLeaderEnd;
    g.textPos = TextPos;
    g.textAngle = TextAngle;
    return g;
}

void CArcDimensionData::GetArrowheads(const CCurve& /*self*/, DimensionArrowheads& out) const
{
    arcdim::ArcArrowheads(Geometry(), Style, out);
}

bool CArcDimensionData::HitTest(CCurve& c, double x, double y, double tol)
{
    const auto* d = dynamic_cast<const CArcDimensionData*>(c.GetRecord());
    return d && arcdim::HitArcDimension(c, *d, d->DimArcCentre(), x, y, tol);
}

void CArcDimensionData::PlaceTextOnArc()
{
    // The old box belongs to the old text position. StartArcCache makes the new one, and until
    // then HitArcDimension can only hit the centre.
    TextBoxPath.reset();
    const DimensionTextSizes sizes = MeasureOwnTexts();
    arcdim::ArcGeometry g = Geometry();
    arcdim::LayoutArc(g, Style, sizes, TextAngleSet, TextPlacedByUser);
    // Only layout results are copied back; centre, radius and the start and end angles are input
    // to the layout and stay as they were.
    TextPos = g.textPos;
    TextAngle = g.textAngle;
    SplitAngle1 = g.split1;
    SplitAngle2 = g.split2;
    TextLeaderStart = g.leaderStart;
    TextLeaderEnd = g.leaderEnd;
}

void CArcDimensionData::StartArcCache(CCurve& self)
{
    if (!DimLinePrims)
        DimLinePrims = std::make_unique<CPrimitiveList>();
    if (!ExtLinePrims)
        ExtLinePrims = std::make_unique<CPrimitiveList>();
    // The measure comes first because the texts sized below can contain it. The box and the text
    // block must use the same sizes, position and angle, or the frame would not match the text.
    UpdateMeasure(self);
    const DimensionTextSizes sizes = MeasureOwnTexts();
    TextBoxPath = MakeDimensionTextBox(Style, sizes, TextPos, TextAngle);
    BuildDimensionTextBlock(self, *this, TextPos, TextAngle, sizes, !IsAngular());
    DimLinePrims->RemoveAll();
    ExtLinePrims->RemoveAll();
}

// Mirrors the arc's ends and the text angle only. The split angles and the leader are not
// mirrored; PlaceTextOnArc computes them afresh.
void CArcDimensionData::MirrorArcAngles(const CPoint2D& a, const CPoint2D& b)
{
    double start = StartAngle, end = EndAngle;
    CCurve::MirrorAngle(start, a, b);
    CCurve::MirrorAngle(end, a, b);
    NormalizeAngleInRange(start, 0.0, arcdim::kTwoPi);
    NormalizeAngleInRange(end, 0.0, arcdim::kTwoPi);
    // Mirroring reverses the direction of travel, so the ends change places to keep the arc
    // counter-clockwise. Mirrored in the x axis, -10 to 30 degrees becomes 10 and 330; swapped,
    // that is 330 to 10, and the loop raises the end to 370.
    std::swap(start, end);
    while (start > end)
        end += arcdim::kTwoPi;
    StartAngle = start;
    EndAngle = end;
    CCurve::MirrorAngle(TextAngle, a, b);
    NormalizeAngleInRange(TextAngle, 0.0, arcdim::kTwoPi);
}

// ReadArcTail takes the values back in this order, so a change here, or in what WritePlacedText
// writes, needs the same change there.
void CArcDimensionData::WriteArcTail(CMemFile& file) const
{
    WriteValue(file, SplitAngle1);
    WriteValue(file, SplitAngle2);
    WriteDimPoint(file, TextLeaderStart);
    WriteDimPoint(file, TextLeaderEnd);
    WritePlacedText(file);
}

// Values go straight into the members, so a false result can leave the record partly overwritten.
// A caller that must keep the old record on failure has to read into a separate one.
bool CArcDimensionData::ReadArcTail(CMemFile& file)
{
    SplitAngle1 = ReadValue<double>(file);
    SplitAngle2 = ReadValue<double>(file);
    TextLeaderStart = arcdim::ReadPoint(file);
    TextLeaderEnd = arcdim::ReadPoint(file);
    TextAngleSet = ReadValue<uint8_t>(file);
    TextAngle = ReadValue<double>(file);
    TextPlacedByUser = ReadValue<uint8_t>(file);
    TextPos = arcdim::ReadPoint(file);
    if (file.Failed() || !ReadStringFromMemFile(file, Text) || !Style.Read(file, true) || file.Failed())
        return false;
    return arcdim::AllFinite({SplitAngle1, SplitAngle2, TextLeaderStart.x, TextLeaderStart.y, TextLeaderEnd.x,
                              TextLeaderEnd.y, TextAngle, TextPos.x, TextPos.y});
}
