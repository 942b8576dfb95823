// Rigid and uniform transforms of one entity: mirror, rotate, scale. Each
// transforms the paths, then the kind record, then lets the kind rebuild, and
// always ends by dropping the caches and setting the geometry-changed flag.

#include "core/model/CCurve.h"
#include "core/model/CCurveTransformInternal.h"
#include "core/model/CFramedPicture.h"
#include "core/model/CRegion.h"
#include "core/model/CurveTransformHooks.h"
#include "core/model/EntityGeometryOps.h"
#include "core/model/ModelTolerance.h"
#include "core/model/TextLayout.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathTransform.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A mirrored text reads upside down beyond a quarter turn; the bound itself
// counts as readable.
constexpr double kReadableLimit = 1.570796326794897;
// Mirrored leaders keep their angle within a quarter turn either side.
constexpr double kLeaderAngleLimit = 1.570796326794897;

// MirrorText reads this one switch for every text it mirrors: off moves the insertion point to
// keep the text readable, on toggles the style flags instead.
bool g_mirrorTextReversal = false;

// The normal (nx, ny) has unit length, or stays zero when the two points coincide; a reflection
// then moves nothing, because every distance along the normal comes out as zero.
struct MirrorLine {
    CPoint2D a;
    double len = 0.0;
    double t = 0.0;
    double nx = 0.0;
    double ny = 0.0;
};

// The normal is the line's direction turned a quarter turn clockwise. From (0,0) to (2,0): len 2,
// t 0, normal (0,-1). Its sign does not matter to the reflections, which multiply by it twice.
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

// Codes not listed count as Middle, for which MirrorText leaves the insertion point where the
// reflection put it. A new alignment code that starts or ends at its insertion point has to be
// listed here.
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

// The fields are passed by value, but their pointers reach into the entity's own record, so the
// edits are permanent. The drawn geometry is stale until the caller runs RebuildTextGeometry.
void MirrorText(TextFields f, const CPoint2D& a, const CPoint2D& b)
{
    double angle = *f.angle;
    CCurve::MirrorAngle(angle, a, b);
    NormalizeAngleInRange(angle, -kPi, kPi);
    CCurve::MirrorPoint(*f.insertPoint, a, b);
    const bool upsideDown = angle > kReadableLimit || angle < -kReadableLimit;
    // A mirrored text is the text at the mirrored angle with its glyphs flipped across the
    // baseline, or equally at that angle plus a half turn with them flipped along it. The branch
    // picks whichever form has the readable angle. The flags toggle, so a second mirror undoes the
    // first.
    if (g_mirrorTextReversal) {
        if (upsideDown) {
            angle += kPi;
            f.style->backwards = f.style->backwards ? 0 : 1;
        } else {
            f.style->upsideDown = f.style->upsideDown ? 0 : 1;
        }
    } else if (upsideDown) {
        const double w = *f.width;
        // The half turn below would swing the text to the other side of its insertion point, so
        // the point first moves to the far end. Text at (1,0), angle 0, width 3, mirrored about
        // the y axis: the point goes to (-1,0) with angle pi, then to (-4,0). After the turn the
        // text covers -4 to -1, the mirror image of 1 to 4.
        switch (AnchorOf(*f.alignment)) {
        case TextAnchor::Start:
            f.insertPoint->x += w * std::cos(angle);
            f.insertPoint->y += w * std::sin(angle);
            break;
        case TextAnchor::End:
            // A text anchored at its end runs back from the insertion point, so the shift goes
            // against the baseline direction.
            f.insertPoint->x += w * std::cos(angle + kPi);
            f.insertPoint->y += w * std::sin(angle + kPi);
            break;
        case TextAnchor::Middle: break;
        }
        angle += kPi;
    }
    *f.angle = angle;
}

// A smart shape turned or mirrored is no longer a rectangle of its kind: it
// keeps its outline as a polyline.
void SmartShapeToPolyline(CCurve& c)
{
    // The outline has to exist before the record is dropped, since after that only the path
    // describes the shape. Callers transform the path afterwards and rely on it being there.
    if (!c.path)
        c.path.reset(c.BuildSmartShapePath());
    c.record.reset();
    c.kind = CurveKind::Polyline;
}
}  // namespace

// --- shared with the separate-factor scale ------------------------------------------------------

std::optional<TextFields> TextFieldsOf(CCurve& c)
{
    // The result holds pointers into the entity's record: writing through them changes the entity,
    // and they are good only as long as that record lives. Multiline text gets no fields here and
    // is handled separately by the transforms.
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

void RemakeTwoPoint(CCurve& c, const CPoint2D& s, const CPoint2D& e)
{
    // MakeSegment builds the entity anew, so the flags and the erase mark are saved first and put
    // back after. Passing the old kind keeps a ray a ray and a construction line a construction
    // line.
    const int16_t kind = c.kind;
    const uint16_t flags = c.flags;
    const int16_t erase = c.eraseMark;
    c.MakeSegment(s, e, kind);
    c.flags = flags;
    c.eraseMark = erase;
}

// Reads the circle from its main path rather than from a record. The start, sweep and direction
// are fetched only because the query delivers them. Without a path, or when the query fails, the
// result is empty and callers leave the geometry alone.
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

// The query writes the semi-axes and axis angle straight into the result; only the centre needs
// converting. Empty on a missing path or a failed query, as in CircleOf.
std::optional<EllipseGeometry> EllipseOfCurve(CCurve& c)
{
    PathObj* main = c.GetPath(1);
    EllipseGeometry g;
    PathPoint centre{};
    if (!main || !path_curve_query(main, &centre, &g.a, &g.b, &g.rotation))
        return std::nullopt;
    g.centre = CPoint2D(centre.x, centre.y);
    return g;
}

// --- point, angle and path operations -------------------------------------------------------

void MirrorPointAbout(CPoint2D& p, const CPoint2D& a, const CPoint2D& b)
{
    const MirrorLine m = MirrorLineOf(a, b);
    // d is the signed distance from the line, and taking it off twice lands on the other side. For
    // the line (0,0) to (2,0) and the point (3,4), the normal is (0,-1) and d is -4, so y becomes
    // 4 - 8 = -4.
    const double d = (p.x - a.x) * m.nx + (p.y - a.y) * m.ny;
    p.x -= 2.0 * d * m.nx;
    p.y -= 2.0 * d * m.ny;
}

void RotatePointAbout(CPoint2D& p, const CPoint2D& centre, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Both offsets are taken before p is written, because each new coordinate needs both old ones.
    // A positive angle turns from +x towards +y: (2,0) about (1,0) by a quarter turn gives (1,1).
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    p.x = centre.x + dx * c - dy * s;
    p.y = centre.y + dx * s + dy * c;
}

// A negative factor puts the point on the opposite side of the centre: x = 3 about 1 with factor
// -1 gives -1. Scale depends on this for its half turns.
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
    // A line at 90 degrees takes 30 to 150. The result is not wrapped, so callers that need a
    // fixed range normalise it themselves. Only the direction of the line counts, not its
    // position.
    angle = 2.0 * MirrorLineOf(a, b).t - angle;
}

// Same reflection as for a point, but without subtracting a: a direction such as a spline tangent
// must not depend on where the line lies.
void CCurve::MirrorVector(double& dx, double& dy, const CPoint2D& a, const CPoint2D& b)
{
    const MirrorLine m = MirrorLineOf(a, b);
    const double d = dx * m.nx + dy * m.ny;
    dx -= 2.0 * d * m.nx;
    dy -= 2.0 * d * m.ny;
}

void CCurve::MirrorPath(const CPoint2D& a, const CPoint2D& b, PathObj* p)
{
    // A null path means the entity's own GetPath(0). A caller passing GetPath(1) therefore falls
    // back to that path too when it gets null, instead of doing nothing. RotatePath and ScalePath
    // follow the same rule.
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
    // The sum is not wrapped, so repeated rotations can carry a stored angle beyond a full turn.
    value += angle;
}

void CCurve::RotateVector(double& dx, double& dy, double angle)
{
    CPoint2D v(dx, dy);
    // Turning about a default-constructed point stands for turning about the origin, so the vector
    // changes direction but keeps its length.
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

CCurveTransformHooks& GetCurveTransformHooks()
{
    // One table for the whole program, created on the first call and handed out by reference so
    // that handlers can be installed in it. The transforms test each entry before calling it, so
    // an entry may stay empty.
    static CCurveTransformHooks hooks;
    return hooks;
}

bool TransformedThroughHooks(int kind)
{
    using namespace CurveKind;
    // Mirror, Rotate and Scale return early for these kinds, so a case added for one of them in
    // their switches would never run.
    switch (kind) {
    case LinearDim:
    case ArcLengthDim:
    case OrdinateDim:
    case AngularDim:
    case RadialDim:
    case Tolerance:
    case Leader:
    case Insert:
    case Xref: return true;
    default: return false;
    }
}

// --- mirror ------------------------------------------------------------------------------------

namespace {

// An angle brought into [0, 2 pi].
double NormalizedTurn(double angle)
{
    constexpr double kTurn = 2.0 * std::numbers::pi;
    // fmod keeps the sign of its first operand, so -pi/2 comes through unchanged and gains one
    // turn to become 3 pi/2. A tiny negative value can round up to the full turn, which is why the
    // upper bound belongs to the range.
    angle = std::fmod(angle, kTurn);
    return angle < 0.0 ? angle + kTurn : angle;
}

}  // namespace

void CCurve::Mirror(const CPoint2D& a, const CPoint2D& b)
{
    const MirrorLine m = MirrorLineOf(a, b);
    // Two points this close give no dependable direction, so the entity stays as it is and is not
    // even marked as changed.
    if (m.len < ModelLengthTolerance())
        return;
    // The caches are dropped and the changed flag is set even when no handler is installed.
    if (TransformedThroughHooks(kind)) {
        if (GetCurveTransformHooks().mirror)
            GetCurveTransformHooks().mirror(*this, a, b);
        InvalidateCache();
        SetGeometryChanged(true);
        return;
    }
    using namespace CurveKind;
    switch (kind) {
    case ConstructionLine:
    case Ray: {
        CPoint2D s, e;
        // The end points are copied out before the segment is remade. If either cannot be read,
        // the geometry stays as it was.
        if (GetEndPoint(0, s, GetPath(1)) && GetEndPoint(1, e, GetPath(1))) {
            MirrorPoint(s, a, b);
            MirrorPoint(e, a, b);
            RemakeTwoPoint(*this, s, e);
        }
        break;
    }
    case Circle:
        if (auto g = CircleOf(*this)) {
            MirrorPoint(g->centre, a, b);
            MakeCircle(g->centre.x, g->centre.y, g->radius);
        }
        break;
    case Spline:
        if (CSplineData* d = GetSplineData()) {
            // The stored points are moved in place, then the curve is rebuilt from the record.
            // Tangents are tested before closed, so a spline with both is remade with its
            // tangents.
            for (auto& p : d->points)
                MirrorPoint(*p, a, b);
            if (d->hasTangents) {
                MirrorVector(d->startTangentX, d->startTangentY, a, b);
                MirrorVector(d->endTangentX, d->endTangentY, a, b);
                MakeSplineWithTangents(nullptr, d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY);
            } else if (d->closed) {
                MakeClosedSpline(nullptr);
            } else {
                MakeSplineThroughPoints(nullptr);
            }
        }
        break;
    case Ellipse:
        if (auto g = EllipseOfCurve(*this)) {
            MirrorPoint(g->centre, a, b);
            MirrorAngle(g->rotation, a, b);
            MakeEllipse(g->centre.x, g->centre.y, g->a, g->b, g->rotation);
        }
        break;
    case EllipticalArc: {
        auto g = EllipseOfCurve(*this);
        CEllipticalArcData* d = GetEllipticalArcData();
        if (g && d) {
            // The start and end parameters are measured from the major axis, so the old axis angle
            // is added before it is mirrored and the new one taken off after. The line's angle
            // cancels out and each parameter just changes sign: 0 to pi/2 becomes 0 and -pi/2,
            // passed on in swapped order as -pi/2 to 0.
            double start = d->startAngle + g->rotation;
            double end = d->endAngle + g->rotation;
            MirrorPoint(g->centre, a, b);
            MirrorAngle(g->rotation, a, b);
            MirrorAngle(start, a, b);
            MirrorAngle(end, a, b);
            start -= g->rotation;
            end -= g->rotation;
            // A reflection reverses the arc: the old end is the new start.
            MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation, end, start, true, true);
        }
        break;
    }
    case SmartShape:
        // The conversion comes first because it guarantees a path. The switch has already chosen
        // this case, so changing the kind inside it is harmless to the control flow.
        SmartShapeToPolyline(*this);
        MirrorPath(a, b);
        break;
    case Text:
    case Attribute:
        if (auto f = TextFieldsOf(*this)) {
            MirrorText(*f, a, b);
            RebuildTextGeometry(*this);
        }
        break;
    case MultilineText:
        if (PathObj* frame = GetPath(1)) {
            MirrorPath(a, b, frame);
            // The frame runs the other way after a reflection; reversing it
            // keeps the text reading as before.
            ReversePolylinePath(*this);
        }
        break;
    case Region:
        MirrorPath(a, b, GetPath(1));
        // Each island is a curve with its own path, so mirroring the outer boundary does not carry
        // it along. The reference point sits in the record and has to follow as well.
        ForEachIsland(*this, [&](CCurve& island) { island.MirrorPath(a, b, island.GetPath(1)); });
        if (CRegionData* d = GetRegionData(*this))
            MirrorPoint(d->referencePoint, a, b);
        break;
    case TextPicture:
        if (CTextPictureData* d = GetTextPictureData(*this)) {
            MirrorPoint(d->reference, a, b);
            // With a vertical line, angle 0 mirrors to pi, and the added half turn brings it back
            // to 0. The frame is then remade from the record, so the record must be complete
            // first.
            MirrorAngle(d->angle, a, b);
            // The picture is not turned over: it stays readable, upside down.
            d->angle = NormalizedTurn(d->angle + std::numbers::pi);
            UpdatePictureFrame(*this);
        }
        break;
    case RasterImage:
        if (CRasterImageData* d = GetRasterImageData(*this)) {
            MirrorPoint(d->reference, a, b);
            MirrorAngle(d->angle, a, b);
            // Unlike the text picture, no half turn is added: with a vertical line an image at
            // angle 0 ends at pi.
            d->angle = NormalizedTurn(d->angle);
            UpdateRasterFrame(*this);
        }
        break;
    // A print sheet does not move, yet it still passes through the common ending and is marked as
    // changed. Rotate and Scale treat it the same way.
    case PrintSheet: break;
    default: MirrorPath(a, b); break;
    }
    InvalidateCache();
    SetGeometryChanged(true);
}

// --- rotate ------------------------------------------------------------------------------------

void CCurve::Rotate(const CPoint2D& centre, double angle)
{
    // There is no shortcut for a zero angle: the entity is still rebuilt and marked as changed.
    if (TransformedThroughHooks(kind)) {
        if (GetCurveTransformHooks().rotate)
            GetCurveTransformHooks().rotate(*this, centre, angle);
        InvalidateCache();
        SetGeometryChanged(true);
        return;
    }
    using namespace CurveKind;
    switch (kind) {
    case ConstructionLine:
    case Ray: {
        CPoint2D s, e;
        if (GetEndPoint(0, s, GetPath(1)) && GetEndPoint(1, e, GetPath(1))) {
            RotatePoint(s, centre, angle);
            RotatePoint(e, centre, angle);
            RemakeTwoPoint(*this, s, e);
        }
        break;
    }
    case Circle:
        if (auto g = CircleOf(*this)) {
            RotatePoint(g->centre, centre, angle);
            MakeCircle(g->centre.x, g->centre.y, g->radius);
        }
        break;
    case Spline:
        if (CSplineData* d = GetSplineData()) {
            for (auto& p : d->points)
                RotatePoint(*p, centre, angle);
            if (d->hasTangents) {
                RotateVector(d->startTangentX, d->startTangentY, angle);
                RotateVector(d->endTangentX, d->endTangentY, angle);
                MakeSplineWithTangents(nullptr, d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY);
            } else if (d->closed) {
                MakeClosedSpline(nullptr);
            } else {
                MakeSplineThroughPoints(nullptr);
            }
        }
        break;
    case Ellipse:
        if (auto g = EllipseOfCurve(*this)) {
            RotatePoint(g->centre, centre, angle);
            MakeEllipse(g->centre.x, g->centre.y, g->a, g->b, g->rotation + angle);
        }
        break;
    case EllipticalArc: {
        auto g = EllipseOfCurve(*this);
        CEllipticalArcData* d = GetEllipticalArcData();
        if (g && d) {
            // The parameters are relative to the axis, which turns with the arc.
            const double start = d->startAngle;
            const double end = d->endAngle;
            RotatePoint(g->centre, centre, angle);
            MakeEllipticalArc(g->centre.x, g->centre.y, g->a, g->b, g->rotation + angle, start, end, true, true);
        }
        break;
    }
    case SmartShape:
        SmartShapeToPolyline(*this);
        RotatePath(centre, angle);
        break;
    case Text:
    case Attribute:
        if (auto f = TextFieldsOf(*this)) {
            // Rotation does no readability correction, so a text may end upside down; only Mirror
            // moves the insertion point to avoid that.
            AddRotation(*f->angle, angle);
            RotatePoint(*f->insertPoint, centre, angle);
            RebuildTextGeometry(*this);
        }
        break;
    case MultilineText: RotatePath(centre, angle, GetPath(1)); break;
    case Region:
        RotatePath(centre, angle, GetPath(1));
        ForEachIsland(*this, [&](CCurve& island) { island.RotatePath(centre, angle, island.GetPath(1)); });
        if (CRegionData* d = GetRegionData(*this))
            RotatePoint(d->referencePoint, centre, angle);
        break;
    case TextPicture:
    case RasterImage: {
        CTextPictureData* text = GetTextPictureData(*this);
        CRasterImageData* image = GetRasterImageData(*this);
        // Picking the pointers once lets both picture kinds share the code below. With neither
        // record present, reference is null and the case ends before transform is dereferenced.
        CPoint2D* reference = text ? &text->reference : image ? &image->reference : nullptr;
        double* turn = text ? &text->angle : image ? &image->angle : nullptr;
        CTransform2D* transform = text ? &text->transform : image ? &image->transform : nullptr;
        if (!reference)
            break;
        // The turn is stored in one place only. With an identity transform it goes into the angle
        // and the frame path is turned directly; otherwise it goes into the transform, the angle
        // stays, and the frame is remade from the record.
        if (transform->IsIdentity()) {
            RotatePath(centre, angle, GetPath(1));
            AddRotation(*turn, angle);
            RotatePoint(*reference, centre, angle);
        } else {
            // The rotation centre acts on the reference point alone, in the next step; the
            // transform itself turns about the origin.
            transform->RotateAbout(CPoint2D(0.0, 0.0), angle);
            RotatePoint(*reference, centre, angle);
            if (text)
                UpdatePictureFrame(*this);
            else
                UpdateRasterFrame(*this);
        }
        break;
    }
    case PrintSheet: break;
    default: RotatePath(centre, angle); break;
    }
    InvalidateCache();
    SetGeometryChanged(true);
}

// --- uniform scale -----------------------------------------------------------------------------

void CCurve::Scale(const CPoint2D& centre, double factor)
{
    if (TransformedThroughHooks(kind)) {
        if (GetCurveTransformHooks().scale)
            GetCurveTransformHooks().scale(*this, centre, factor);
        InvalidateCache();
        SetGeometryChanged(true);
        return;
    }
    using namespace CurveKind;
    switch (kind) {
    case ConstructionLine:
    case Ray: {
        CPoint2D s, e;
        if (GetEndPoint(0, s, GetPath(1)) && GetEndPoint(1, e, GetPath(1))) {
            ScalePoint(s, centre, factor);
            ScalePoint(e, centre, factor);
            RemakeTwoPoint(*this, s, e);
        }
        break;
    }
    case Circle:
        if (auto g = CircleOf(*this)) {
            ScalePoint(g->centre, centre, factor);
            // The sign of the factor is used up in moving the centre, and a radius must stay
            // positive. A circle at (3,0) with radius 1, scaled by -2 about (1,0), goes to (-3,0)
            // with radius 2.
            MakeCircle(g->centre.x, g->centre.y, g->radius * std::fabs(factor));
        }
        break;
    case Spline:
        if (CSplineData* d = GetSplineData()) {
            for (auto& p : d->points)
                ScalePoint(*p, centre, factor);
            // Copied before the rebuild, because a failed rebuild can leave no record to read the
            // points from. A spline without points falls back to the scale centre.
            const CPoint2D first = d->points.GetSize() > 0 ? *d->points.GetAt(0) : centre;
            bool made = false;
            if (d->hasTangents) {
                // The scaled tangents are passed as arguments and not written to the record first,
                // unlike in Mirror and Rotate, which edit them in place.
                made = MakeSplineWithTangents(nullptr, d->startTangentX * factor, d->startTangentY * factor,
                                              d->endTangentX * factor, d->endTangentY * factor);
            } else if (d->closed) {
                made = MakeClosedSpline(nullptr);
            } else {
                made = MakeSplineThroughPoints(nullptr);
            }
            // Points that collapsed onto each other leave no spline: the
            // entity stays where they went, as a point.
            if (!made && !record)
                SetAsPoint(first.x, first.y, 0, 0, 5.0, std::string(), 0.0);
        }
        break;
    case Ellipse:
        if (auto g = EllipseOfCurve(*this)) {
            ScalePoint(g->centre, centre, factor);
            // A negative factor is a half turn about the centre.
            const double turn = factor < 0.0 ? kPi : 0.0;
            MakeEllipse(g->centre.x, g->centre.y, g->a * std::fabs(factor), g->b * std::fabs(factor),
                        g->rotation + turn);
        }
        break;
    case EllipticalArc: {
        auto g = EllipseOfCurve(*this);
        CEllipticalArcData* d = GetEllipticalArcData();
        if (g && d) {
            // The parameters stay as they are, because uniform scaling keeps the arc's
            // proportions. For a negative factor the half turn of the axis alone carries each
            // point to the opposite side of the centre.
            const double start = d->startAngle;
            const double end = d->endAngle;
            const double turn = factor < 0.0 ? kPi : 0.0;
            ScalePoint(g->centre, centre, factor);
            MakeEllipticalArc(g->centre.x, g->centre.y, g->a * std::fabs(factor), g->b * std::fabs(factor),
                              g->rotation + turn, start, end, true, true);
        }
        break;
    }
    case SmartShape:
        if (const CSmartShapeData* d = GetSmartShapeData()) {
            // Uniform scaling leaves the shape one of its kind, so it stays a smart shape here,
            // while Mirror and Rotate turn it into a polyline. The record is reached through a
            // const pointer, so a copy is scaled and handed back. The corner offsets are lengths
            // and take the factor without the centre.
            CSmartShapeData copy = *d;
            for (auto& p : copy.corners)
                ScalePoint(*p, centre, factor);
            for (double& v : copy.cornerDx)
                v *= factor;
            for (double& v : copy.cornerDy)
                v *= factor;
            SetSmartShape(copy);
        }
        break;
    case Text:
    case Attribute:
        if (auto f = TextFieldsOf(*this)) {
            // The angle needs no change under a uniform scale. Height, width and insertion point
            // must all be scaled before the rebuild so that they agree.
            f->style->height = static_cast<float>(f->style->height * factor);
            ScalePoint(*f->insertPoint, centre, factor);
            *f->width *= factor;
            RebuildTextGeometry(*this);
        }
        break;
    case MultilineText:
        ScalePath(centre, factor, GetPath(1));
        if (CTextData* d = GetTextData())
            d->style.height = static_cast<float>(d->style.height * factor);
        // Comes last, so that the layout sees both the scaled frame and the new text height.
        UpdateTextGeometry(*this);
        break;
    case Region:
        ScalePath(centre, factor, GetPath(1));
        ForEachIsland(*this, [&](CCurve& island) { island.ScalePath(centre, factor, island.GetPath(1)); });
        if (CRegionData* d = GetRegionData(*this))
            ScalePoint(d->referencePoint, centre, factor);
        break;
    case TextPicture:
        // The frame path is scaled directly and not remade from the record, so width, height and
        // reference point have to take the same factor to stay in step with it.
        ScalePath(centre, factor, GetPath(1));
        if (CTextPictureData* d = GetTextPictureData(*this)) {
            d->width *= factor;
            d->height *= factor;
            ScalePoint(d->reference, centre, factor);
        }
        break;
    case RasterImage:
        ScalePath(centre, factor, GetPath(1));
        if (CRasterImageData* d = GetRasterImageData(*this)) {
            d->width *= factor;
            d->height *= factor;
            ScalePoint(d->reference, centre, factor);
        }
        break;
    case PrintSheet: break;
    default: ScalePath(centre, factor); break;
    }
    // Cases that found no data or path also arrive here, so the changed flag does not prove that
    // the geometry moved.
    InvalidateCache();
    SetGeometryChanged(true);
}
