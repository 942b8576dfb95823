// Laying line patterns along lines, arcs, circles and paths into a primitive
// list: the phase of a run (element and length used of it) flows across the
// joins of one entity's pieces, so dashes turn corners.

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/styles/CLinePattern.h"

#include <cmath>
#include <numbers>

namespace {

// Pieces, lengths and angles below this are nothing.
constexpr double kRunEpsilon = 1e-7;
// A pattern shorter than this many length tolerances is drawn continuous.
constexpr double kMinPatternTolerances = 10.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Angle of "no previous vertex yet" in the offset arc walk.
constexpr double kNoAngle = 999.9;

}  // namespace

// Tests the pattern's own unscaled length, so a drawing scale does not change the answer. False
// for a null pattern, for one with solid set and for one shorter than the minimum; callers then
// draw plain lines, arcs or circles.
bool CPrimitiveList::PatternApplies(const CLinePattern* pattern)
{
    return pattern && pattern->solid == 0 && kMinPatternTolerances * LengthTolerance <= pattern->patternLength;
}

// Fills m_scaled, which every run walks. With adjustLength and a fitLength above the epsilon, the
// pattern is stretched or squeezed until a whole number of repeats fills fitLength; a negative
// fitLength turns this off. A pattern of length 4 at scale 1 on a length of 10 gives trunc(2.5 +
// 0.5) = 3 repeats of 3.333, so factor is 0.833.
void CPrimitiveList::PreparePattern(const CLinePattern& pattern, double fitLength, double scale)
{
    const double total = pattern.patternLength;
    const double c = scale * pattern.scale;
    double factor = c;
    m_scaledLength = c * total;
    if (pattern.adjustLength && fitLength > kRunEpsilon && c * total > kRunEpsilon) {
        // The floor of one repeat keeps n from being 0 when the piece is shorter than half a
        // pattern: the whole pattern is then squeezed into it.
        const int n = std::max(1, static_cast<int>(std::trunc(fitLength / (c * total) + 0.5)));
        m_scaledLength = fitLength / n;
        factor = m_scaledLength / total;
    }
    m_scaled.RemoveAll();
    for (int i = 0; i < pattern.penSteps.GetSize(); ++i) {
        const CPoint2D* e = pattern.penSteps.GetAt(i);
        // The sideways offset in y takes the same factor as the length in x, so the shapes of an
        // offset pattern keep their proportions.
        m_scaled.AddPoint(e->x * factor, e->y * factor, e->flag);
    }
}

// m_element is the last element finished, so the one in progress is the next, wrapping after the
// last. The -1 set by BeginRun therefore gives element 0. On an empty pattern the 0 returned is no
// valid index, which is why AdvanceRun and AdvanceRunArc leave first.
int CPrimitiveList::NextElement() const
{
    const int n = m_scaled.GetSize();
    return n > 0 ? (m_element + 1) % n : 0;
}

// Puts the phase at the start of the pattern. It leaves m_scaled alone, so PreparePattern has to
// have filled that for the same pattern before the run is advanced.
void CPrimitiveList::BeginRun(double x, double y, int16_t color)
{
    m_current.Set(x, y, 1);
    m_element = -1;
    m_consumed = 0.0;
    m_needsStart = true;
    m_emitted = false;
    m_runColor = color;
}

void CPrimitiveList::AdvanceRun(double x, double y, bool hasOffsets, bool last)
{
    if (m_scaled.GetSize() == 0)
        return;
    if (hasOffsets)
        AdvanceRunOffset(x, y, last);
    else
        AdvanceRunPlain(x, y);
}

// The end point comes in beside the angles so that the run's position after the arc is the joint
// as the caller knows it, and a line that follows starts from there.
void CPrimitiveList::AdvanceRunArc(double cx, double cy, double r, double start, double sweep, double ex, double ey,
                                   bool hasOffsets, bool last)
{
    if (m_scaled.GetSize() == 0)
        return;
    if (hasOffsets)
        AdvanceRunArcOffset(cx, cy, r, start, sweep, ex, ey, last);
    else
        AdvanceRunArcPlain(cx, cy, r, start, sweep, ex, ey);
}

// Lays elements from m_current to the given point. With a dash of 3 and a gap of 1, a piece of
// length 5 draws 0 to 3, skips to 4, draws 4 to 5 and leaves m_consumed at 1; the next piece first
// draws the remaining 2 of that dash and then goes on with the gap.
void CPrimitiveList::AdvanceRunPlain(double x, double y)
{
    const double dx = x - m_current.x;
    const double dy = y - m_current.y;
    // m_current stays put here, so a skipped sliver is not lost: the next piece is measured from
    // the old position.
    if (std::abs(dx) + std::abs(dy) < kRunEpsilon)
        return;
    const double length = std::hypot(dx, dy);
    const double ux = dx / length;
    const double uy = dy / length;
    double remaining = length;
    // An element begun on the previous piece is finished first. Its stroke goes on with AddLineTo
    // rather than a new line, so a dash bends round the corner as one stroke.
    if (m_consumed > kRunEpsilon) {
        const CPoint2D& e = *m_scaled.GetAt(NextElement());
        const double rest = e.x - m_consumed;
        // The whole piece lies inside the unfinished element: only the length used grows, and the
        // element stays the current one for the next piece.
        if (length < rest) {
            if (e.flag)
                AddLineTo(x, y);
            m_current.Set(x, y, 1);
            m_consumed += length;
            return;
        }
        const double rx = m_current.x + rest * ux;
        const double ry = m_current.y + rest * uy;
        if (e.flag)
            AddLineTo(rx, ry);
        m_current.Set(rx, ry, 1);
        m_consumed = 0.0;
        m_element = NextElement();
        remaining = length - rest;
    }
    for (;;) {
        const CPoint2D& e = *m_scaled.GetAt(NextElement());
        // The strict comparison leaves an element that ends exactly at the end of the piece
        // unfinished, with m_consumed equal to its length. The next piece then completes it with a
        // rest of 0.
        if (!(e.x < remaining))
            break;
        const double rx = m_current.x + e.x * ux;
        const double ry = m_current.y + e.x * uy;
        if (e.flag) {
            AddLine(m_current.x, m_current.y, rx, ry, m_runColor, false);
            m_needsStart = false;
        }
        m_current.Set(rx, ry, 1);
        m_element = NextElement();
        remaining -= e.x;
    }
    // The piece ends inside this element: a dash is drawn as far as the end, and the length used
    // is kept as the phase for the next piece.
    if (m_scaled.GetAt(NextElement())->flag) {
        AddLine(m_current.x, m_current.y, x, y, m_runColor, false);
        m_needsStart = false;
    }
    m_current.Set(x, y, 1);
    m_consumed = remaining;
}

// Offset patterns are drawn as strokes between vertices at the ends of elements. The vertex is
// remembered with the pen up as well, as the start of a later stroke. After such a move the last
// drawn primitive no longer ends at m_lastEmitted, so forceLine asks for a new line from there
// instead of AddLineTo. The first vertex of a run draws nothing.
void CPrimitiveList::EmitVertex(double x, double y, bool penDown, bool forceLine)
{
    if (penDown && m_emitted) {
        if (m_needsStart || forceLine) {
            AddLine(m_lastEmitted.x, m_lastEmitted.y, x, y, m_runColor, false);
            m_needsStart = false;
        } else {
            AddLineTo(x, y);
        }
    }
    m_lastEmitted.Set(x, y, 1);
    m_emitted = true;
}

// Works through the phase as AdvanceRunPlain does, but each finished element gives one vertex, set
// off sideways by its y, instead of a dash along the line.
void CPrimitiveList::AdvanceRunOffset(double x, double y, bool last)
{
    const double dx = x - m_current.x;
    const double dy = y - m_current.y;
    if (std::abs(dx) + std::abs(dy) < kRunEpsilon)
        return;
    const double length = std::hypot(dx, dy);
    const double ux = dx / length;
    const double uy = dy / length;
    // Offsets go to the left of the direction of travel.
    const double nx = -uy;
    const double ny = ux;
    double remaining = length;
    bool previousUp = false;
    if (m_consumed > kRunEpsilon) {
        const CPoint2D& e = *m_scaled.GetAt(NextElement());
        const double rest = e.x - m_consumed;
        // No element ends on this piece, so it gets no vertex; the stroke to the next vertex cuts
        // straight across the corner.
        if (length < rest) {
            m_current.Set(x, y, 1);
            m_consumed += length;
            return;
        }
        const double bx = m_current.x + rest * ux;
        const double by = m_current.y + rest * uy;
        EmitVertex(bx + e.y * nx, by + e.y * ny, e.flag != 0, false);
        previousUp = e.flag == 0;
        m_current.Set(bx, by, 1);
        m_consumed = 0.0;
        m_element = NextElement();
        remaining = length - rest;
    }
    for (;;) {
        const CPoint2D& e = *m_scaled.GetAt(NextElement());
        if (!(e.x < remaining))
            break;
        const double bx = m_current.x + e.x * ux;
        const double by = m_current.y + e.x * uy;
        EmitVertex(bx + e.y * nx, by + e.y * ny, e.flag != 0, previousUp);
        previousUp = e.flag == 0;
        m_current.Set(bx, by, 1);
        m_element = NextElement();
        remaining -= e.x;
    }
    // At the end of the run an unfinished pen-down element is drawn to the end point itself,
    // without an offset. On earlier pieces it stays open, since its vertex falls on a later one.
    if (last && m_scaled.GetAt(NextElement())->flag && m_emitted)
        EmitVertex(x, y, true, previousUp);
    m_current.Set(x, y, 1);
    m_consumed = remaining;
}

void CPrimitiveList::AdvanceRunArcPlain(double cx, double cy, double r, double start, double sweep, double ex,
                                        double ey)
{
    double arcLength = std::abs(r * sweep);
    if (arcLength < kRunEpsilon)
        return;
    // Signed angle per unit of length, so lengths of elements turn into angles in the direction of
    // travel. A radius of 2 with a sweep of -pi/2 has length pi and k = -0.5.
    const double k = sweep / arcLength;
    double a = start;
    if (m_consumed > kRunEpsilon) {
        const CPoint2D& e = *m_scaled.GetAt(NextElement());
        const double rest = e.x - m_consumed;
        if (rest > arcLength) {
            if (e.flag)
                AddArc(cx, cy, r, a, sweep, m_runColor, false);
            m_current.Set(ex, ey, 1);
            m_consumed += arcLength;
            return;
        }
        if (e.flag)
            AddArc(cx, cy, r, a, rest * k, m_runColor, false);
        m_consumed = 0.0;
        m_element = NextElement();
        arcLength -= rest;
        a += rest * k;
    }
    for (;;) {
        const CPoint2D& e = *m_scaled.GetAt(NextElement());
        if (!(e.x < arcLength))
            break;
        if (e.flag) {
            AddArc(cx, cy, r, a, k * e.x, m_runColor, false);
            m_needsStart = false;
        }
        m_element = NextElement();
        a += k * e.x;
        arcLength -= e.x;
    }
    if (m_scaled.GetAt(NextElement())->flag) {
        AddArc(cx, cy, r, a, k * arcLength, m_runColor, false);
        m_needsStart = false;
    }
    m_consumed = arcLength;
    // The walk itself uses only angles; the position is set for the piece that follows.
    m_current.Set(ex, ey, 1);
}

// The arc counterpart of AdvanceRunOffset: vertices at the ends of elements are joined by straight
// strokes, not by arcs. On a radius of 10 an offset of 2 puts the vertex at radius 8 when the
// sweep is positive and at 12 when it is negative.
void CPrimitiveList::AdvanceRunArcOffset(double cx, double cy, double r, double start, double sweep, double ex,
                                         double ey, bool last)
{
    double arcLength = std::abs(r * sweep);
    if (arcLength < kRunEpsilon)
        return;
    const double k = sweep / arcLength;
    // Left of the direction of travel: toward the centre on a counter-clockwise arc.
    const double side = sweep > 0.0 ? -1.0 : 1.0;
    const auto vertex = [&](double angle, double offset, bool penDown, bool forceLine) {
        const double rr = r + side * offset;
        EmitVertex(cx + rr * std::cos(angle), cy + rr * std::sin(angle), penDown, forceLine);
    };
    double a = start;
    bool previousUp = false;
    if (m_consumed > kRunEpsilon) {
        const CPoint2D& e = *m_scaled.GetAt(NextElement());
        const double rest = e.x - m_consumed;
        if (rest > arcLength) {
            m_current.Set(ex, ey, 1);
            m_consumed += arcLength;
            return;
        }
        a += rest * k;
        vertex(a, e.y, e.flag != 0, false);
        previousUp = e.flag == 0;
        m_consumed = 0.0;
        m_element = NextElement();
        arcLength -= rest;
    }
    for (;;) {
        const CPoint2D& e = *m_scaled.GetAt(NextElement());
        if (!(e.x < arcLength))
            break;
        a += k * e.x;
        vertex(a, e.y, e.flag != 0, previousUp);
        previousUp = e.flag == 0;
        m_element = NextElement();
        arcLength -= e.x;
    }
    if (last && m_scaled.GetAt(NextElement())->flag && m_emitted)
        EmitVertex(ex, ey, true, previousUp);
    m_consumed = arcLength;
    m_current.Set(ex, ey, 1);
}

void CPrimitiveList::CloseTo(double x, double y)
{
    // AddLineTo goes on from an earlier primitive, so an empty list has nothing to close. The
    // closing line is drawn without the pattern.
    if (!m_items.empty())
        AddLineTo(x, y);
}

void CPrimitiveList::AddStyledLine(double x1, double y1, double x2, double y2, const CLinePattern* pattern,
                                   double scale, int16_t color)
{
    if (pattern && pattern->patternLength > kRunEpsilon)
        PreparePattern(*pattern, pattern->adjustLength ? std::hypot(x2 - x1, y2 - y1) : -1.0, scale);
    if (!PatternApplies(pattern)) {
        AddLine(x1, y1, x2, y2, color, false);
        return;
    }
    // A pattern that applies but has fewer than two elements draws nothing at all, not a
    // continuous line.
    if (pattern->penSteps.GetSize() < 2)
        return;
    BeginRun(x1, y1, color);
    AdvanceRun(x2, y2, pattern->hasOffsets != 0, true);
}

// Goes on with the run in progress, so it relies on the scaled pattern and phase left by an
// earlier PreparePattern and BeginRun. It never marks its piece as the last, so an offset stroke
// still open at the end is not drawn out to it.
void CPrimitiveList::AddStyledLineTo(double x, double y, const CLinePattern* pattern)
{
    if (PatternApplies(pattern))
        AdvanceRun(x, y, pattern->hasOffsets != 0, false);
    else
        AddLineTo(x, y);
}

// Draws a line whose pattern begins at the distance phase along it instead of at its start; phases
// outside one pattern length, negative ones included, are wrapped.
void CPrimitiveList::AddStyledLinePhased(double x1, double y1, double x2, double y2, const CLinePattern* pattern,
                                         double scale, int16_t color, double phase)
{
    if (pattern && pattern->patternLength > kRunEpsilon) {
        PreparePattern(*pattern, pattern->adjustLength ? std::hypot(x2 - x1, y2 - y1) : -1.0, scale);
        const double len = std::hypot(x2 - x1, y2 - y1);
        // Offset patterns run one whole scaled pattern past both ends. Moving the start back by a
        // full repeat leaves the phase along the given line as it was.
        if (pattern->hasOffsets && len > kRunEpsilon) {
            const double ux = (x2 - x1) / len * m_scaledLength;
            const double uy = (y2 - y1) / len * m_scaledLength;
            x1 -= ux;
            y1 -= uy;
            x2 += ux;
            y2 += uy;
        }
    }
    if (!PatternApplies(pattern) || m_scaledLength <= kRunEpsilon) {
        AddLine(x1, y1, x2, y2, color, false);
        return;
    }
    if (pattern->penSteps.GetSize() < 2)
        return;
    // Wraps the phase into 0 up to one pattern length; g is then how far into the pattern the line
    // starts. For length 4 and phase -1, t becomes 3 and g is 1, so with elements 3 and 1 the line
    // starts 1 into the first. For phase 0, g is 4, no element passes it, and the run keeps its
    // fresh state from BeginRun.
    double t = phase - m_scaledLength * std::trunc(phase / m_scaledLength);
    if (t < 0.0)
        t += m_scaledLength;
    const double g = m_scaledLength - std::abs(t);
    BeginRun(x1, y1, color);
    double before = 0.0;
    const int n = m_scaled.GetSize();
    for (int i = 0; i < n; ++i) {
        const double len = m_scaled.GetAt(i)->x;
        if (before + len > g) {
            // One before the element found, because NextElement then returns that element as the
            // one in progress.
            m_element = i - 1;
            m_consumed = g - before;
            break;
        }
        before += len;
    }
    // A line of no length at the start: a run that resumes inside a dash draws its rest with
    // AddLineTo, which needs a primitive ending at this point.
    AddLine(x1, y1, x1, y1, color, false);
    AdvanceRun(x2, y2, pattern->hasOffsets != 0, true);
}

void CPrimitiveList::AddStyledCircle(double cx, double cy, double r, const CLinePattern* pattern, double scale,
                                     int16_t color)
{
    if (pattern && pattern->patternLength > kRunEpsilon)
        PreparePattern(*pattern, kTwoPi * r, scale);
    // A patterned circle is an arc from angle 0 through a full turn; with adjustLength its whole
    // repeats meet at the seam.
    if (PatternApplies(pattern))
        AddStyledArc(cx, cy, r, 0.0, kTwoPi, pattern, scale, color);
    else
        AddCircle(cx, cy, r, color);
}

// Stands apart from the runs: the pattern starts afresh at the start angle, and m_element and
// m_consumed are neither read nor changed. In the offset branch a positive y goes away from the
// centre whatever the sign of the sweep.
void CPrimitiveList::AddStyledArc(double cx, double cy, double r, double start, double sweep,
                                  const CLinePattern* pattern, double scale, int16_t color)
{
    const double arcLength = std::abs(sweep) * r;
    if (pattern && pattern->patternLength > kRunEpsilon)
        PreparePattern(*pattern, arcLength, scale);
    if (!PatternApplies(pattern) || arcLength < kRunEpsilon) {
        AddArc(cx, cy, r, start, sweep, color, false);
        return;
    }
    const int n = m_scaled.GetSize();
    if (n < 2)
        return;
    const double k = sweep / arcLength;
    const double end = start + sweep;
    const auto reached = [&](double u) { return sweep > 0.0 ? u >= end : u <= end; };
    m_runColor = color;
    double u = start;
    if (!pattern->hasOffsets) {
        for (int i = 0; !reached(u); ++i) {
            const CPoint2D& e = *m_scaled.GetAt(i % n);
            double step = k * e.x;
            // The last element is cut at the end of the arc.
            if (reached(u + step))
                step = end - u;
            if (e.flag)
                AddArc(cx, cy, r, u, step, color, false);
            u += step;
        }
        return;
    }
    double previous = kNoAngle;
    bool haveVertex = false;
    CPoint2D last;
    for (int i = 0; !reached(u); ++i) {
        const CPoint2D& e = *m_scaled.GetAt(i % n);
        u += k * e.x;
        if (reached(u))
            u = end;
        // An element that does not advance the angle adds no vertex. The first one passes because
        // kNoAngle is far from the angle, but it only sets the starting vertex; strokes begin with
        // the second.
        if (std::abs(previous - u) > kRunEpsilon) {
            const double vx = cx + (r + e.y) * std::cos(u);
            const double vy = cy + (r + e.y) * std::sin(u);
            if (e.flag && haveVertex)
                AddLine(last.x, last.y, vx, vy, color, false);
            last.Set(vx, vy, 1);
            haveVertex = true;
        }
        previous = u;
    }
}
