// Rigid and uniform transforms of one entity: mirror, rotate, scale. Each
// transforms the paths, then the kind record, then lets the kind rebuild, and
// always ends by dropping the caches and setting the geometry-changed flag.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/MirrorTextSetting.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/entities/EntityKindAnswers.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathTransform.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
// A mirrored text reads upside down beyond a quarter turn; the bound itself
// counts as readable.
constexpr double kReadableLimit = 1.570796326794897;

// Shared by the whole program and read by MirrorText at the moment of mirroring, so changing it
// later does not alter text that is already mirrored.
bool g_mirrorTextReversal = false;

struct MirrorLine {
    CPoint2D a;
    double len = 0.0;
    double t = 0.0;
    double nx = 0.0;
    double ny = 0.0;
};

// Gives the unit normal of the line and its direction angle. When both points coincide the
// division is skipped and the normal stays (0, 0), so mirroring a point about such a line leaves
// it where it was instead of producing NaN.
MirrorLine MirrorLineOf(const CPoint2D& a, const CPoint2D& b)
{
    MirrorLine m;
    m.a = a;
    m.len = std::hypot(b.x - a.x, b.y - a.y);
    m.t = std::atan2(b.y - a.y, b.x - a.x);
    if (m.len > 0.0) {
        m.nx = (b.y - a.y) / m.len;
        m.ny = (a.x - b.x) / m.len;
    }
    return m;
}

// Where the insertion point of a text sits along its baseline.
enum class TextAnchor { Start, End, Middle };

// Alignment codes not listed here count as Middle, which makes MirrorText turn the text in place
// without moving its insertion point.
TextAnchor AnchorOf(int32_t alignment)
{
    switch (alignment) {
    case 0:
    case 1:
    case 2:
    case 6:
    case 7:
    case 10:
    case 13: return TextAnchor::Start;
    case 5:
    case 9:
    case 12:
    case 15: return TextAnchor::End;
    default: return TextAnchor::Middle;
    }
}

// Mirrors the baseline angle and the insertion point, then corrects the result so that the glyphs
// follow the reversal setting. The angle must be brought into -pi..pi first, because the
// upside-down test compares it directly with plus and minus a quarter turn.
void MirrorText(TextFields f, const CPoint2D& a, const CPoint2D& b)
{
    double angle = *f.angle;
    CCurve::MirrorAngle(angle, a, b);
    NormalizeAngleInRange(angle, -kPi, kPi);
    CCurve::MirrorPoint(*f.insertPoint, a, b);
    const bool upsideDown = angle > kReadableLimit || angle < -kReadableLimit;
    if (g_mirrorTextReversal) {
        if (upsideDown) {
            // A half turn together with a flipped backwards flag still runs the text the same way
            // from its insertion point, so the point needs no shift here, unlike in the branch
            // without reversal.
            angle += kPi;
            f.style->backwards = f.style->backwards ? 0 : 1;
        } else {
            f.style->upsideDown = f.style->upsideDown ? 0 : 1;
        }
    } else if (upsideDown) {
        const double w = *f.width;
        switch (AnchorOf(*f.alignment)) {
        case TextAnchor::Start:
            // The half turn below would swing the text to the other side of its insertion point,
            // so the point first moves to the far end of the baseline. For example, text at (10,
            // 0) with angle 0 and width 4, mirrored about the y axis, gets angle pi and point
            // (-10, 0). The point then moves to (-14, 0), and the turned text covers -14 to -10 as
            // it should.
            f.insertPoint->x += w * std::cos(angle);
            f.insertPoint->y += w * std::sin(angle);
            break;
        case TextAnchor::End:
            f.insertPoint->x += w * std::cos(angle + kPi);
            f.insertPoint->y += w * std::sin(angle + kPi);
            break;
        case TextAnchor::Middle: break;
        }
        angle += kPi;
    }
    *f.angle = angle;
}

}  // namespace

// --- shared with the separate-factor scale ------------------------------------------------------

std::optional<TextFields> TextFieldsOf(CCurve& c)
{
    // The pointers lead straight into the entity's own record, so writing through them changes the
    // entity, and they dangle once that record is replaced. Other kinds, or a missing record, give
    // nullopt.
    if (c.kind == CurveKind::Text) {
        if (CTextData* d = c.GetTextData())
            return TextFields{&d->insertPoint, &d->angle, &d->width, &d->alignment, &d->style};
    } else if (c.kind == CurveKind::Attribute) {
        if (CAttributeData* d = c.GetAttributeData())
            return TextFields{&d->insertPoint, &d->angle, &d->width, &d->alignment, &d->style};
    }
    return std::nullopt;
}

void RebuildTextGeometry(CCurve& c)
{
    UpdateTextGeometry(c);
}

// The flags and erase mark are copied out before MakeSegment and written back afterwards, so
// whatever it does to them does not last. The kind goes in as an argument, which keeps a ray a
// ray.
void RemakeTwoPoint(CCurve& c, const CPoint2D& s, const CPoint2D& e)
{
    const int16_t kind = c.kind;
    const uint16_t flags = c.flags;
    const int16_t erase = c.eraseMark;
    c.MakeSegment(s, e, kind);
    c.flags = flags;
    c.eraseMark = erase;
}

// Answers only when path 1 exists and reads as an arc; start, sweep and direction are fetched
// because the call demands them, then dropped.
std::optional<CircleGeometry> CircleOf(CCurve& c)
{
    PathObj* main = c.GetPath(1);
    CircleGeometry g;
    PathPoint centre{};
    double start = 0.0, sweep = 0.0;
    int32_t dir = 0;
    if (!main || !path_arc_data(main, &centre, &g.radius, &start, &sweep, &dir))
        return std::nullopt;
    g.centre = CPoint2D(centre.x, centre.y);
    return g;
}

std::optional<EllipseGeometry> EllipseOfCurve(CCurve& c)
{
    return c.GetEllipseValues();
}

// --- point, angle and path operations -------------------------------------------------------

void MirrorPointAbout(CPoint2D& p, const CPoint2D& a, const CPoint2D& b)
{
    // Takes the signed distance d from the line along its normal and steps back twice that far.
    // About the x axis from (0, 0) to (10, 0) the normal is (0, -1), so (3, 4) has d = -4 and
    // lands on (3, -4).
    const MirrorLine m = MirrorLineOf(a, b);
    const double d = (p.x - a.x) * m.nx + (p.y - a.y) * m.ny;
    p.x -= 2.0 * d * m.nx;
    p.y -= 2.0 * d * m.ny;
}

void RotatePointAbout(CPoint2D& p, const CPoint2D& centre, double angle)
{
    // Both offsets are taken before p is written, since the new y still needs the old x.
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    p.x = centre.x + dx * c - dy * s;
    p.y = centre.y + dx * s + dy * c;
}

void ScalePointAbout(CPoint2D& p, const CPoint2D& centre, double f)
{
    p.x = centre.x + (p.x - centre.x) * f;
    p.y = centre.y + (p.y - centre.y) * f;
}

void CCurve::MirrorPoint(CPoint2D& p, const CPoint2D& a, const CPoint2D& b)
{
    MirrorPointAbout(p, a, b);
}

void CCurve::MirrorAngle(double& angle, const CPoint2D& a, const CPoint2D& b)
{
    // Reflecting a direction about a line at angle t gives 2t minus the direction: 30 degrees
    // about a vertical line becomes 180 - 30 = 150. The result is not normalized, so callers that
    // need a range must do that themselves.
    angle = 2.0 * MirrorLineOf(a, b).t - angle;
}

void CCurve::MirrorVector(double& dx, double& dy, const CPoint2D& a, const CPoint2D& b)
{
    // Uses only the normal of the line, not its position, because a direction has no place to
    // measure from.
    const MirrorLine m = MirrorLineOf(a, b);
    const double d = dx * m.nx + dy * m.ny;
    dx -= 2.0 * d * m.nx;
    dy -= 2.0 * d * m.ny;
}

void CCurve::MirrorPath(const CPoint2D& a, const CPoint2D& b, PathObj* p)
{
    // A null path means the entity's path 0, and nothing happens when that is missing too;
    // RotatePath and ScalePath keep the same rule.
    if (!p)
        p = GetPath(0);
    if (p)
        path_mirror(p, {a.x, a.y}, {b.x, b.y});
}

void CCurve::RotatePoint(CPoint2D& p, const CPoint2D& centre, double angle)
{
    RotatePointAbout(p, centre, angle);
}

void CCurve::AddRotation(double& value, double angle)
{
    value += angle;
}

void CCurve::RotateVector(double& dx, double& dy, double angle)
{
    CPoint2D v(dx, dy);
    RotatePointAbout(v, CPoint2D(), angle);
    dx = v.x;
    dy = v.y;
}

void CCurve::RotatePath(const CPoint2D& centre, double angle, PathObj* p)
{
    if (!p)
        p = GetPath(0);
    if (p)
        path_rotate(p, {centre.x, centre.y}, angle);
}

void CCurve::ScalePoint(CPoint2D& p, const CPoint2D& centre, double factor)
{
    ScalePointAbout(p, centre, factor);
}

void CCurve::ScalePath(const CPoint2D& centre, double factor, PathObj* p)
{
    if (!p)
        p = GetPath(0);
    if (p)
        path_scale(p, {centre.x, centre.y}, factor);
}

bool GetMirrorTextReversal()
{
    return g_mirrorTextReversal;
}

void SetMirrorTextReversal(bool on)
{
    g_mirrorTextReversal = on;
}

// --- mirror ------------------------------------------------------------------------------------

void CCurve::Mirror(const CPoint2D& a, const CPoint2D& b)
{
    const MirrorLine m = MirrorLineOf(a, b);
    // A line this short has no dependable direction, so the entity is left untouched and neither
    // its caches nor its changed flag are disturbed.
    if (m.len < ModelLengthTolerance())
        return;
    // The kind decides what is transformed, and the caches are dropped only afterwards, so nothing
    // computed from the old shape outlives the change.
    GetKindOps(kind).TransformShape(*this, {.kind = ShapeTransformKind::Mirror, .a = a, .b = b});
    InvalidateCache();
    SetGeometryChanged(true);
}

// --- rotate ------------------------------------------------------------------------------------

void CCurve::Rotate(const CPoint2D& centre, double angle)
{
    GetKindOps(kind).TransformShape(*this, {.kind = ShapeTransformKind::Rotate, .centre = centre, .angle = angle});
    InvalidateCache();
    SetGeometryChanged(true);
}

// --- uniform scale -----------------------------------------------------------------------------

void CCurve::Scale(const CPoint2D& centre, double factor)
{
    GetKindOps(kind).TransformShape(*this, {.kind = ShapeTransformKind::Scale, .centre = centre, .factor = factor});
    InvalidateCache();
    SetGeometryChanged(true);
}

// Copies the segments out first, because rebuilding the path replaces the source they came from.
// Without any segments the entity stays as it is.
void ReversePolylinePath(CCurve& c)
{
    std::vector<CSegment> segs;
    if (!c.GetSegments(segs, true, c.GetPath(1)) || segs.empty())
        return;
    const CSegment& last = segs.back();
    if (c.GetPath(1)->kind != PATH_POLYLINE) {
        c.MakeLinePath(CPoint2D(last.ex, last.ey), CPoint2D(segs.front().sx, segs.front().sy));
        return;
    }
    const int16_t kind = c.kind;
    c.BeginPolyline(last.ex, last.ey);
    // Each straight segment adds its start point, since its end is already the current point.
    // Segments (0,0)-(5,0) and (5,0)-(5,3) begin at (5,3), then add (5,0) and (0,0).
    for (auto it = segs.rbegin(); it != segs.rend(); ++it) {
        if (it->arc) {
            CSegment arc = *it;
            // The start angle is worked out again from the segment's start point and centre on a
            // copy, leaving the collected segment unchanged.
            arc.startAngle = std::atan2(it->sy - it->cy, it->sx - it->cx);
            c.AddArcFromSegment(arc, true);
        } else {
            c.AddPoint(it->sx, it->sy);
        }
    }
    c.kind = kind;
}

// --- the kinds' transforms -------------------------------------------------------------------

void TransformPoint(const ShapeTransform& t, CPoint2D& p)
{
    switch (t.kind) {
    case ShapeTransformKind::Mirror: MirrorPointAbout(p, t.a, t.b); break;
    case ShapeTransformKind::Rotate: RotatePointAbout(p, t.centre, t.angle); break;
    case ShapeTransformKind::Scale: ScalePointAbout(p, t.centre, t.factor); break;
    }
}

void TransformPath(CCurve& c, const ShapeTransform& t, PathObj* p)
{
    switch (t.kind) {
    case ShapeTransformKind::Mirror: c.MirrorPath(t.a, t.b, p); break;
    case ShapeTransformKind::Rotate: c.RotatePath(t.centre, t.angle, p); break;
    case ShapeTransformKind::Scale: c.ScalePath(t.centre, t.factor, p); break;
    }
}

// Moves the path alone and touches no kind record, so a kind that keeps coordinates in its record
// needs its own handling, as single-line text does below.
void CKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    TransformPath(c, t);
}

// A mirrored text keeps reading as the reversal setting says; a turn adds to
// its angle; a scale changes its height and width with its place.
void TransformSingleLineText(CCurve& c, const ShapeTransform& t)
{
    auto f = TextFieldsOf(c);
    if (!f)
        return;
    switch (t.kind) {
    case ShapeTransformKind::Mirror: MirrorText(*f, t.a, t.b); break;
    case ShapeTransformKind::Rotate:
        c.AddRotation(*f->angle, t.angle);
        c.RotatePoint(*f->insertPoint, t.centre, t.angle);
        break;
    case ShapeTransformKind::Scale:
        f->style->height = static_cast<float>(f->style->height * t.factor);
        c.ScalePoint(*f->insertPoint, t.centre, t.factor);
        *f->width *= t.factor;
        break;
    }
    // Comes last because the box and reference points are derived from the record fields changed
    // above.
    RebuildTextGeometry(c);
}
