/*
 * Builds, edits, stores and draws dimensions that measure the angle between two lines, two rays
 * from a vertex, or the ends of an arc. The record holds two sides, a vertex, a radius and two
 * angles, and the measure is the turn from side 1 to side 2. Makers and most edits go through
 * PlaceArc, which finds the vertex and radius and arranges the sides so that the wanted sector is
 * measured. UpdateAngularDimension then derives the angles, the path and the text layout, so it
 * has to run after any change to the sides, vertex or radius. Drawing primitives are built later,
 * on demand. Anchors tie a dimension to the curves it measures, so it can follow them or be
 * matched to them again.
 */
#include "core/model/annotation/CDimAngular.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/CTransform2D.h"
#include "core/model/entities/CCurve.h"
#include "core/model/annotation/CDimAngularLayout.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/KindDimensionOps.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelIO.h"
#include "core/model/entities/TextLayout.h"
#include "platform/base/CMioMemFile.h"

#include <cmath>
#include <numbers>

namespace {

using arcdim::Direction;
using arcdim::Distance;
using arcdim::PointAt;
using arcdim::ReadPoint;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kOneThird = 0.3333333333333333;
// Points and angles closer than this are one.
constexpr double kSame = 1e-7;

// Works on its own copy of the angle and returns it moved into the full turn that begins at start,
// so subtracting start from the result gives the turn from one direction to the other.
double FromStart(double angle, double start)
{
    NormalizeAngleFrom(angle, start);
    return angle;
}

// The intersection of the carriers of the two sides; none when parallel.
std::optional<CPoint2D> CrossingOfSides(const CAngularDimData& d)
{
    const double ux = d.Side1End.x - d.Side1Start.x, uy = d.Side1End.y - d.Side1Start.y;
    const double vx = d.Side2End.x - d.Side2Start.x, vy = d.Side2End.y - d.Side2Start.y;
    const double den = ux * vy - uy * vx;
    // The cross product divided by both lengths is the sine of the angle between the sides, so the
    // tolerance judges the angle and not the size of the drawing. A side of zero length makes the
    // scale 0 and gives no crossing.
    const double scale = std::hypot(ux, uy) * std::hypot(vx, vy);
    if (scale <= 0.0 || std::fabs(den) <= 1e-12 * scale)
        return std::nullopt;
    // t is the position along side 1, not limited to 0..1, because the sides may meet on their
    // extensions. Side 1 from (0,0) to (10,0) and side 2 from (5,5) to (5,1) give den -40 and t =
    // -20 / -40 = 0.5, hence (5,0).
    const double t = ((d.Side2Start.x - d.Side1Start.x) * vy - (d.Side2Start.y - d.Side1Start.y) * vx) / den;
    return DimPoint(d.Side1Start.x + t * ux, d.Side1Start.y + t * uy);
}

// Parallel sides have no crossing, so the vertex already held is kept. Only a vertex at the origin
// is taken as not yet set and replaced by the midpoint between the two side starts.
void FindVertexOfLines(CAngularDimData& d)
{
    if (const auto v = CrossingOfSides(d))
        d.Vertex = *v;
    else if (std::fabs(d.Vertex.x) + std::fabs(d.Vertex.y) < kSame)
        d.Vertex = DimPoint((d.Side1Start.x + d.Side2Start.x) / 2.0, (d.Side1Start.y + d.Side2Start.y) / 2.0);
}

// Whether the direction of p from the centre lies in the sector from start
// over the signed sweep (a point on the centre counts as inside).
bool InSector(const CPoint2D& centre, const CPoint2D& p, double start, double sweep)
{
    if (ManhattanDistance(centre, p) < kSame)
        return true;
    const double a = Direction(centre, p);
    // The start direction belongs to the sector and the end direction does not, so neighbouring
    // sectors do not both claim their common border.
    if (sweep >= 0.0)
        return FromStart(a, start) - start < sweep;
    // A negative sweep is measured from the point's direction forward to start. With start 180 and
    // sweep -120 degrees, a point at 100 is 80 short of start and lies inside; one at 60 is 120
    // short and lies outside.
    return FromStart(start, a) - a < -sweep;
}

// Swaps all that belongs to a side, anchors and reversal flags included, so each side still refers
// to its own curve. ArcReversed toggles with every exchange and so records whether the sides stand
// in their first order; the baseline and continued makers and the anchor following depend on it.
void ExchangeSides(CAngularDimData& d)
{
    std::swap(d.AnchorCurveId1, d.AnchorCurveId2);
    std::swap(d.AnchorIndex1, d.AnchorIndex2);
    std::swap(d.Side1Start, d.Side2Start);
    std::swap(d.Side1End, d.Side2End);
    std::swap(d.Side1Reversed, d.Side2Reversed);
    d.ArcReversed = d.ArcReversed == 1 ? 0 : 1;
}

// Turns a side round and toggles its flag. The flag tells FollowAngularDimAnchors whether to swap
// the ends again after it reads the line afresh from its curve. Side numbers other than 1 and 2
// change nothing.
void ReverseSide(CAngularDimData& d, int side)
{
    if (side == 1) {
        std::swap(d.Side1Start, d.Side1End);
        d.Side1Reversed = d.Side1Reversed ? 0 : 1;
    } else if (side == 2) {
        std::swap(d.Side2Start, d.Side2End);
        d.Side2Reversed = d.Side2Reversed ? 0 : 1;
    }
}

bool IsTwoLines(const CAngularDimData& d)
{
    return d.Definition == static_cast<int16_t>(AngularDefinition::TwoLines);
}

// A point for the sector test that keeps the measured angle of a two-line
// dimension: inside the arc, or for a reflex angle in the gap it leaves.
CPoint2D ChoicePoint(const CAngularDimData& d)
{
    const double sweep = d.EndAngle - d.StartAngle;
    // Only the direction of the point matters. A radius near zero would put it on the vertex,
    // which InSector accepts for every sector, so 1.0 stands in.
    const double r = d.Radius > arcdim::kMinRadius ? d.Radius : 1.0;
    // For an arc from 60 to 360 degrees the gap is 60 wide and its middle lies at 390, that is 30.
    // PlaceArc finds the small sector there, and its reflex step turns it back into the 300 degree
    // one.
    if (sweep > kPi)
        return PointAt(d.Vertex, r, d.EndAngle + (kTwoPi - sweep) / 2.0);
    return PointAt(d.Vertex, r, d.StartAngle + sweep / 2.0);
}

// Only two-line dimensions need this mark, since their sector is chosen among the four formed by
// the crossing lines, none of which exceeds half a turn. The other definitions have just two
// sectors, and the chosen point tells them apart.
bool IsReflex(const CAngularDimData& d)
{
    return IsTwoLines(d) && d.EndAngle - d.StartAngle > kPi;
}

// Places the arc through p; the sector tests take the direction of q.
void PlaceArc(CCurve& c, CAngularDimData& d, const CPoint2D& p, const CPoint2D& q, bool reflex)
{
    // With manual text placement the point given for the arc is also the text position, and it is
    // marked as the user's own.
    if (d.Style.placeTextManually == 1) {
        d.TextPlacedByUser = 1;
        d.TextPos = DimPoint(p.x, p.y);
    }
    if (IsTwoLines(d))
        FindVertexOfLines(d);
    else
        d.Vertex = d.Side1Start;
    // The radius is measured from the vertex just found, so this has to follow the vertex step;
    // any radius set by the caller is replaced.
    d.Radius = Distance(d.Vertex, p);
    if (IsTwoLines(d)) {
        // Each line is turned to run away from the vertex, so its direction is that of a ray.
        // Where the lines cross inside a side, the longer part gives the ray.
        if (Distance(d.Vertex, d.Side1Start) > Distance(d.Vertex, d.Side1End))
            ReverseSide(d, 1);
        if (Distance(d.Vertex, d.Side2Start) > Distance(d.Vertex, d.Side2End))
            ReverseSide(d, 2);
        const double a1 = Direction(d.Side1Start, d.Side1End);
        // Puts the sides in the order that makes the turn from side 1 to side 2 at most half a
        // circle; the four sector tests below count on that.
        if (FromStart(Direction(d.Side2Start, d.Side2End), a1) - a1 > kPi)
            ExchangeSides(d);
    }
    // The directions are taken again because the sides may have been turned or exchanged above.
    const double a1 = Direction(d.Side1Start, d.Side1End);
    const double a2 = FromStart(Direction(d.Side2Start, d.Side2End), a1);
    if (!IsTwoLines(d)) {
        // Two rays leave only two sectors. If q is not in the one from side 1 to side 2,
        // exchanging the sides measures the rest of the circle.
        if (!InSector(d.Vertex, q, a1, a2 - a1))
            ExchangeSides(d);
    } else {
        // Crossing lines form four sectors. With rays at 0 and 60 degrees they are 0..60, 60..180,
        // 180..240 and 240..360, tested in that order. For q at 100 the second applies: side 1
        // turns to 180 and the exchange makes the arc run from 60 to 180, measuring 120.
        if (InSector(d.Vertex, q, a1, a2 - a1)) {
        } else if (InSector(d.Vertex, q, a1 + kPi, a2 - a1 - kPi)) {
            ReverseSide(d, 1);
            ExchangeSides(d);
        } else if (InSector(d.Vertex, q, a1 + kPi, a2 - a1)) {
            ReverseSide(d, 1);
            ReverseSide(d, 2);
        } else if (InSector(d.Vertex, q, a1, a2 - a1 - kPi)) {
            ReverseSide(d, 2);
            ExchangeSides(d);
        }
        // The sector found so far is at most half a turn; exchanging its sides gives the
        // remainder, such as 300 degrees in place of 60. This must come last, because the tests
        // above work on the smaller angle.
        if (reflex)
            ExchangeSides(d);
    }
    UpdateAngularDimension(c);
}

// Places again through p keeping the measured angle.
void Replace(CCurve& c, CAngularDimData& d, const CPoint2D& p, const CPoint2D& choice, bool reflex)
{
    // For definitions other than two lines the arc point itself picks the sector and choice is
    // ignored, so p must lie in the direction of the sector that is to be kept.
    PlaceArc(c, d, p, IsTwoLines(d) ? choice : p, reflex);
}

// An id of 0 means no anchor: FollowAngularDimAnchors leaves such a dimension alone, so a later
// change of the measured curves no longer overwrites its sides.
void ClearAnchors(CAngularDimData& d)
{
    d.AnchorCurveId1 = d.AnchorCurveId2 = 0;
    d.AnchorIndex1 = d.AnchorIndex2 = 0;
}

// UpdateAngularDimension does neither of these steps, so the makers and the anchor following call
// this after it.
void Changed(CCurve& c)
{
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}

// Tells whether the point lies on the far side of the vertex from the arc, half a turn away from
// the angle. A point on the vertex has no direction and counts as not behind.
bool ExtendsPastVertex(const CPoint2D& vertex, const CPoint2D& point, double angle)
{
    if (Distance(vertex, point) < kSame)
        return false;
    return std::fabs(FromStart(Direction(vertex, point) - angle, 0.0) - kPi) < kSame;
}

}  // namespace

// --- the record ----------------------------------------------------------------------------------

CAngularDimData::CAngularDimData() = default;

// The order and the width of the fields form the stored format and have to match Read exactly; the
// tail common to arc dimensions comes last.
void CAngularDimData::Write(CMemFile& file) const
{
    WriteDimPoint(file, Side1Start);
    WriteDimPoint(file, Side1End);
    WriteDimPoint(file, Side2Start);
    WriteDimPoint(file, Side2End);
    WriteValue(file, Definition);
    WriteValue(file, AnchorCurveId1);
    WriteValue(file, AnchorCurveId2);
    WriteValue(file, AnchorIndex1);
    WriteValue(file, AnchorIndex2);
    WriteValue(file, ArcReversed);
    WriteValue(file, Side1Reversed);
    WriteValue(file, Side2Reversed);
    WriteDimPoint(file, Vertex);
    WriteValue(file, Radius);
    WriteValue(file, StartAngle);
    WriteValue(file, EndAngle);
    WriteArcTail(file);
}

bool CAngularDimData::Read(CMemFile& file)
{
    // Reads into a separate record, so a short tail or a value that is not finite leaves this one
    // as it was.
    CAngularDimData r;
    r.Side1Start = ReadPoint(file);
    r.Side1End = ReadPoint(file);
    r.Side2Start = ReadPoint(file);
    r.Side2End = ReadPoint(file);
    r.Definition = ReadValue<int16_t>(file);
    r.AnchorCurveId1 = ReadValue<int32_t>(file);
    r.AnchorCurveId2 = ReadValue<int32_t>(file);
    r.AnchorIndex1 = ReadValue<int32_t>(file);
    r.AnchorIndex2 = ReadValue<int32_t>(file);
    r.ArcReversed = ReadValue<uint8_t>(file);
    r.Side1Reversed = ReadValue<uint8_t>(file);
    r.Side2Reversed = ReadValue<uint8_t>(file);
    r.Vertex = ReadPoint(file);
    r.Radius = ReadValue<double>(file);
    r.StartAngle = ReadValue<double>(file);
    r.EndAngle = ReadValue<double>(file);
    if (!r.ReadArcTail(file))
        return false;
    if (!arcdim::AllFinite({r.Side1Start.x, r.Side1Start.y, r.Side1End.x, r.Side1End.y, r.Side2Start.x, r.Side2Start.y,
                            r.Side2End.x, r.Side2End.y, r.Vertex.x, r.Vertex.y, r.Radius, r.StartAngle, r.EndAngle}))
        return false;
    *this = r;
    // Generated texts and the text box are derived data and do not come from the file. Clearing
    // them makes BuildAngularDimCache build anew, since it takes an existing text box as a sign
    // that the cache is ready.
    GeneratedTexts->RemoveAllCurves();
    TextBoxPath.reset();
    return true;
}

void CAngularDimData::UpdateMeasure(const CCurve& /*self*/)
{
    Measure = EndAngle - StartAngle;
}

bool CAngularDimData::BuildCache(CCurve& self, CDrawContext* dc)
{
    return BuildAngularDimCache(self, dc) != 0;
}

bool CAngularDimData::CanTake(CCurve& target, int segment) const
{
    return CanTakeAngularDim(target, segment) != 0;
}

// --- whole-entity changes ------------------------------------------------------------------------

void CAngularDimData::Move(CCurve& self, double dx, double dy)
{
    // The vertex has to move along with the sides because UpdateAngularDimension uses it as it
    // stands. The radius and the angles are unaffected by a shift, and the anchors are kept,
    // unlike in the other transformations.
    for (CPoint2D* p : {&Side1Start, &Side1End, &Side2Start, &Side2End, &Vertex, &TextPos}) {
        p->x += dx;
        p->y += dy;
    }
    UpdateAngularDimension(self);
}

void CAngularDimData::Rotate(CCurve& self, const CPoint2D& centre, double angle)
{
    ClearAnchors(*this);
    for (CPoint2D* p : {&Side1Start, &Side1End, &Side2Start, &Side2End, &Vertex, &TextPos})
        RotatePointAbout(*p, centre, angle);
    StartAngle += angle;
    EndAngle += angle;
    TextAngle += angle;
    UpdateAngularDimension(self);
}

void CAngularDimData::Scale(CCurve& self, const CPoint2D& centre, double factor)
{
    ClearAnchors(*this);
    for (CPoint2D* p : {&Side1Start, &Side1End, &Side2Start, &Side2End, &Vertex, &TextPos})
        ScalePointAbout(*p, centre, factor);
    Radius *= factor;
    // Offsets, extensions and baseline spacing are multiplied by featureScale, so scaling it keeps
    // them in proportion to the enlarged arc.
    Style.featureScale = static_cast<float>(Style.featureScale * factor);
    UpdateAngularDimension(self);
}

void CAngularDimData::Mirror(CCurve& self, const CPoint2D& a, const CPoint2D& b)
{
    ClearAnchors(*this);
    // The reflex state and the choice point are read from the old angles, so both must be taken
    // before any point is mirrored. The choice point is then mirrored too, so it marks the same
    // sector in the new position.
    const bool reflex = IsReflex(*this);
    CPoint2D choice = ChoicePoint(*this);
    CCurve::MirrorPoint(choice, a, b);
    for (CPoint2D* p : {&Side1Start, &Side1End, &Side2Start, &Side2End, &Vertex, &TextPos})
        CCurve::MirrorPoint(*p, a, b);
    MirrorArcAngles(a, b);
    // The point lies at the unchanged radius from the mirrored vertex, so PlaceArc arrives at the
    // same radius again. It lies a third of the way along the arc, like the arc grip.
    const CPoint2D through = PointAt(Vertex, Radius, StartAngle + (EndAngle - StartAngle) / 3.0);
    Replace(self, *this, through, choice, reflex);
}

void CAngularDimData::ScaleXY(CCurve& self, const CPoint2D& centre, double sx, double sy)
{
    ClearAnchors(*this);
    const bool reflex = IsReflex(*this);
    CPoint2D choice = ChoicePoint(*this);
    CCurve::ScalePointXY(choice, centre, sx, sy);
    for (CPoint2D* p : {&Side1Start, &Side1End, &Side2Start, &Side2End, &Vertex, &TextPos})
        CCurve::ScalePointXY(*p, centre, sx, sy);
    // One factor has to serve for lengths in all directions, so the geometric mean is used: scales
    // of 4 and 1 give 2. The absolute value keeps the root real when one axis is flipped.
    const double g = std::sqrt(std::fabs(sx * sy));
    Radius *= g;
    Style.featureScale = static_cast<float>(Style.featureScale * g);
    // The arc is put through the transformed text position, so the final radius is the distance
    // from the vertex to the text.
    Replace(self, *this, TextPos, choice, reflex);
}

void CAngularDimData::Slant(CCurve& self, const CTransform2D& transform)
{
    ClearAnchors(*this);
    const bool reflex = IsReflex(*this);
    CPoint2D choice = ChoicePoint(*this);
    transform.TransformPoint(choice);
    for (CPoint2D* p : {&Side1Start, &Side1End, &Side2Start, &Side2End, &Vertex, &TextPos})
        transform.TransformPoint(*p);
    // The same geometric mean as in ScaleXY, taken from the two diagonal elements of the
    // transformation.
    const double f = std::sqrt(std::fabs(transform.GetElement(0, 0) * transform.GetElement(1, 1)));
    Radius *= f;
    Style.featureScale = static_cast<float>(Style.featureScale * f);
    Replace(self, *this, TextPos, choice, reflex);
}

void CAngularDimData::GripPoints(CCurve& self, CPointList& list)
{
    // MoveGrip tells the grips apart by their place in this list: 0 and 1 are the definition
    // points, 2 to 4 lie on the arc and 5 is the text. A change of order has to be made in both.
    for (const CPoint2D& p :
         {GetAngularDimFirstPoint(self), GetAngularDimSecondPoint(self), GetAngularDimArcStart(self),
          GetAngularDimArcPoint(self), GetAngularDimArcGripPoint(self), TextPos})
        list.AddPoint(p.x, p.y);
}

void CAngularDimData::MoveGrip(CCurve& self, double x, double y, int index)
{
    const CPoint2D p = DimPoint(x, y);
    // Both are taken before the grip changes a side or the radius, because they describe the angle
    // that is to be kept.
    const bool reflex = IsReflex(*this);
    const CPoint2D choice = ChoicePoint(*this);
    switch (index) {
    case 0:
    case 1: {
        ClearAnchors(*this);
        const CPoint2D current = index == 0 ? GetAngularDimFirstPoint(self) : GetAngularDimSecondPoint(self);
        CPoint2D& start = index == 0 ? Side1Start : Side2Start;
        CPoint2D& end = index == 0 ? Side1End : Side2End;
        // The side point that is the definition point moves; a point on the
        // line's inside moves the far end.
        if (IsTwoLines(*this) && ManhattanDistance(start, current) < kSame)
            start = p;
        else
            end = p;
        // The angles and radius are still the old ones here, so the arc goes on passing through
        // its former grip point while the side swings to the new position.
        Replace(self, *this, GetAngularDimArcGripPoint(self), choice, reflex);
        break;
    }
    case 2:
    case 3:
    case 4:
        // Only the distance from the vertex counts. The grip point is computed with the new radius
        // but the old angles, so dragging sideways or across a side does not switch to another
        // sector.
        Radius = Distance(Vertex, p);
        Replace(self, *this, GetAngularDimArcGripPoint(self), choice, reflex);
        break;
    case 5:
        TextPos = p;
        TextPlacedByUser = 1;
        UpdateAngularDimension(self);
        break;
    default: return;
    }
}

void CAngularDimData::SecondaryGripPoints(CCurve& self, CPointList& list)
{
    CDimensionData::SecondaryGripPoints(self, list);
    list.AddPoint(Vertex.x, Vertex.y);
}

std::optional<CPoint2D> CAngularDimData::MoveSecondaryGrip(CCurve& self, double x, double y, int index)
{
    // The numbers follow SecondaryGripPoints, where the grip of the base class comes first and the
    // vertex is added after it as 1.
    if (index == 0)
        return CDimensionData::MoveSecondaryGrip(self, x, y, index);
    if (index != 1)
        return std::nullopt;
    // The vertex moves alone: both sides start there, and the arc passes
    // through the point a third along its old sweep, measuring the angle it
    // measured before (the reflex one stays reflex).
    const bool reflex = IsReflex(*this);
    const CPoint2D through = GetAngularDimArcGripPoint(self);
    ClearAnchors(*this);
    Side1Start = DimPoint(x, y);
    Side2Start = DimPoint(x, y);
    Replace(self, *this, through, through, reflex);
    return std::nullopt;
}

// --- makers --------------------------------------------------------------------------------------

namespace {

// Turns the curve into an angular dimension with text and style set but no geometry. The caller
// has to fill in the definition and sides before the arc is placed. Without a style the default
// one is used.
CAngularDimData& StartAngular(CCurve& c, const std::string& text, double textAngle, uint8_t textAngleSet,
                              const CDimensionStyle* style)
{
    // The caller's values may live in the record about to be replaced.
    const std::string expanded = ExpandTextCodes(text);
    CDimensionStyle copied = style ? *style : CDimensionStyle();
    c.Clear(false, false);
    auto d = std::make_unique<CAngularDimData>();
    d->Text = expanded;
    d->Style.Copy(copied);
    d->TextAngle = textAngle;
    d->TextAngleSet = textAngleSet;
    // The record stays where it is on the heap when the curve takes ownership, so the reference
    // remains valid until the curve's record is replaced.
    CAngularDimData& ref = *d;
    c.record = std::move(d);
    c.kind = CurveKind::AngularDim;
    return ref;
}

void MakeTwoLines(CCurve& c, const AngularDimPickParams& p, const CPoint2D& choice)
{
    // The lines and ids are read before StartAngular clears the curve, so they are still available
    // if the curve being made is one of those picked. A side without an entity keeps default
    // points and id 0.
    CPoint2D s1 = DimPoint(), e1 = DimPoint(), s2 = DimPoint(), e2 = DimPoint();
    if (p.entity1)
        GetLineForAngularDim(*p.entity1, p.segment1, s1, e1);
    if (p.entity2)
        GetLineForAngularDim(*p.entity2, p.segment2, s2, e2);
    const int32_t id1 = p.entity1 ? p.entity1->id : 0;
    const int32_t id2 = p.entity2 ? p.entity2->id : 0;
    CAngularDimData& d = StartAngular(c, p.text, p.textAngle, p.textAngleSet, p.style);
    d.Definition = static_cast<int16_t>(AngularDefinition::TwoLines);
    d.Side1Start = DimPoint(s1.x, s1.y);
    d.Side1End = DimPoint(e1.x, e1.y);
    d.Side2Start = DimPoint(s2.x, s2.y);
    d.Side2End = DimPoint(e2.x, e2.y);
    d.AnchorCurveId1 = id1;
    d.AnchorCurveId2 = id2;
    d.AnchorIndex1 = p.segment1;
    d.AnchorIndex2 = p.segment2;
    PlaceArc(c, d, p.arcLocation, choice, p.reflex);
    Changed(c);
}

}  // namespace

void MakeAngularDimensionFull(CCurve& c, const AngularDimParams& p)
{
    CAngularDimData& d = StartAngular(c, p.text, p.textAngle, p.textAngleSet, p.style);
    d.Definition = static_cast<int16_t>(AngularDefinition::ThreePoints);
    // Both sides start at the vertex, which is where PlaceArc takes it from for every definition
    // other than two lines.
    d.Side1Start = d.Side2Start = DimPoint(p.vertex.x, p.vertex.y);
    d.Side1End = DimPoint(p.first.x, p.first.y);
    d.Side2End = DimPoint(p.second.x, p.second.y);
    SetAngularDimArcPoint(c, p.arcLocation);
    Changed(c);
}

void MakeAngularDimension(CCurve& c, const AngularDimPickParams& p)
{
    MakeTwoLines(c, p, p.arcLocation);
}

void MakeArcAngularDimension(CCurve& c, const ArcAngleDimPickParams& p)
{
    CPoint2D s1 = DimPoint(), e1 = DimPoint(), s2 = DimPoint(), e2 = DimPoint();
    uint8_t clockwise = 0;
    if (p.entity)
        GetArcForAngularDim(*p.entity, p.segment, s1, e1, s2, e2, clockwise);
    const int32_t id = p.entity ? p.entity->id : 0;
    CAngularDimData& d = StartAngular(c, p.text, p.textAngle, p.textAngleSet, p.style);
    d.Definition = static_cast<int16_t>(AngularDefinition::Arc);
    d.Side1Start = DimPoint(s1.x, s1.y);
    d.Side1End = DimPoint(e1.x, e1.y);
    d.Side2Start = DimPoint(s2.x, s2.y);
    d.Side2End = DimPoint(e2.x, e2.y);
    // Has to be set before the arc is placed: if the location lies outside the arc's own sector,
    // PlaceArc exchanges the sides and toggles this flag.
    d.ArcReversed = clockwise;
    d.AnchorCurveId1 = d.AnchorCurveId2 = id;
    d.AnchorIndex1 = d.AnchorIndex2 = p.segment;
    SetAngularDimArcPoint(c, p.arcLocation);
    Changed(c);
}

void MakeBaselineAngularDimension(CCurve& c, const CCurve& previous, const CPoint2D& point, int steps)
{
    const CAngularDimData* prev = GetAngularDimData(previous);
    // Copying would destroy the source if both were the same curve, so that case is refused.
    if (!prev || &c == &previous)
        return;
    const uint8_t reversed = prev->ArcReversed;
    c.Copy(previous);
    CAngularDimData* d = GetAngularDimData(c);
    if (!d)
        return;
    d->Definition = static_cast<int16_t>(AngularDefinition::ThreePoints);
    ClearAnchors(*d);
    // The new dimension is made of two rays, so both sides must start at the vertex. The ends
    // already lie in the right directions from it.
    d->Side1Start = d->Side2Start = d->Vertex;
    (reversed == 1 ? d->Side1End : d->Side2End) = DimPoint(point.x, point.y);
    // Each step moves the arc outward by the scaled spacing: scale 2, spacing 4 and 3 steps add 24
    // to the radius. Zero steps keep the radius.
    d->Radius += static_cast<double>(d->Style.featureScale) * d->Style.baselineSpacing * steps;
    UpdateAngularDimension(c);
    Changed(c);
}

void MakeContinuedAngularDimension(CCurve& c, const CCurve& previous, const CPoint2D& point)
{
    const CAngularDimData* prev = GetAngularDimData(previous);
    if (!prev || &c == &previous)
        return;
    const uint8_t reversed = prev->ArcReversed;
    const CPoint2D previousSecond = prev->Side2End;
    c.Copy(previous);
    CAngularDimData* d = GetAngularDimData(c);
    if (!d)
        return;
    d->Definition = static_cast<int16_t>(AngularDefinition::ThreePoints);
    ClearAnchors(*d);
    d->Side1Start = d->Side2Start = d->Vertex;
    // In first order the new angle begins where the previous one ended: after an arc from 0 to 40
    // degrees, a point at 90 gives 40 to 90.
    if (reversed == 0) {
        d->Side1End = previousSecond;
        d->Side2End = DimPoint(point.x, point.y);
    } else {
        // With exchanged sides the chain runs the other way. Side 1 still holds the end to share,
        // so the new point goes into side 2 and the exchange puts both in order: after 40 to 80, a
        // point at 10 gives 10 to 40.
        d->Side2End = DimPoint(point.x, point.y);
        ExchangeSides(*d);
        // The exchange has just cleared the flag. Setting it again lets the next continued
        // dimension go on in the same direction.
        d->ArcReversed = 1;
    }
    UpdateAngularDimension(c);
    Changed(c);
}

// --- geometry ------------------------------------------------------------------------------------

CAngularDimData* GetAngularDimData(const CCurve& c)
{
    // Null for a curve of another kind or without a matching record; the functions below rely on
    // this to do nothing for such curves.
    if (c.GetKind() != CurveKind::AngularDim)
        return nullptr;
    return dynamic_cast<CAngularDimData*>(c.GetRecord());
}

int CanTakeAngularDim(CCurve& e, int i, int* isArc, double* direction)
{
    return GetKindDimensionOps(e.GetKind()).TakesAngularDim(e, i, isArc, direction) ? 1 : 0;
}

int GetArcForAngularDim(CCurve& e, int i, CPoint2D& side1Start, CPoint2D& side1End, CPoint2D& side2Start,
                        CPoint2D& side2End, uint8_t& clockwise)
{
    CSegment s;
    if (!arcdim::SegmentAt(e, i, s) || s.arc == 0)
        return 0;
    side1Start = side2Start = DimPoint(s.cx, s.cy);
    // Side 1 gets the end from which the arc runs counterclockwise, whatever its own direction,
    // because the measure is always taken from side 1 to side 2. The flag keeps the original
    // direction.
    if (s.direction <= 0) {
        side1End = DimPoint(s.ex, s.ey);
        side2End = DimPoint(s.sx, s.sy);
        clockwise = 1;
    } else {
        side1End = DimPoint(s.sx, s.sy);
        side2End = DimPoint(s.ex, s.ey);
        clockwise = 0;
    }
    return 1;
}

int GetLineForAngularDim(CCurve& e, int i, CPoint2D& start, CPoint2D& end)
{
    return GetKindDimensionOps(e.GetKind()).AngularLine(e, i, start, end) ? 1 : 0;
}

void SetAngularDimArcPoint(CCurve& c, const CPoint2D& arcLocation, bool reflex)
{
    if (CAngularDimData* d = GetAngularDimData(c))
        PlaceArc(c, *d, arcLocation, arcLocation, reflex);
}

// Takes the sides, vertex and radius as they are and chooses no sector; the measure is the turn
// from side 1 to side 2. The path runs from the first definition point along the arc to the
// second, leaving out connecting lines of practically no length.
void UpdateAngularDimension(CCurve& c)
{
    CAngularDimData* d = GetAngularDimData(c);
    if (!d)
        return;
    d->StartAngle = Direction(d->Side1Start, d->Side1End);
    d->EndAngle = FromStart(Direction(d->Side2Start, d->Side2End), d->StartAngle);
    d->Measure = d->EndAngle - d->StartAngle;
    c.path.reset();
    c.FreeDerivedPath();
    const CPoint2D first = GetAngularDimFirstPoint(c);
    const CPoint2D arcStart = GetAngularDimArcStart(c);
    if (ManhattanDistance(first, arcStart) > kSame)
        c.AddPoint(first.x, first.y);
    c.AddPoint(arcStart.x, arcStart.y);
    c.AddArc(d->Vertex.x, d->Vertex.y, d->Radius, d->StartAngle, d->EndAngle - d->StartAngle, 1, false);
    const CPoint2D second = GetAngularDimSecondPoint(c);
    if (ManhattanDistance(second, GetAngularDimArcPoint(c)) > kSame)
        c.AddPoint(second.x, second.y);
    if (c.path)
        c.UpdatePathBox(c.path.get());
    LayoutAngularDimension(c);
}

void LayoutAngularDimension(CCurve& c)
{
    CAngularDimData* d = GetAngularDimData(c);
    if (!d)
        return;
    // Text before and after the value may come in with a copied style; it is removed at every
    // layout.
    d->Style.textBefore.clear();
    d->Style.textAfter.clear();
    d->PlaceTextOnArc();
}

PathObjPtr BuildAngularDimTextBox(CCurve& c, const DimensionTextSizes* sizes)
{
    CAngularDimData* d = GetAngularDimData(c);
    return d ? d->BuildTextBox(c, sizes) : nullptr;
}

int BuildAngularDimCache(CCurve& c, CDrawContext* dc)
{
    CAngularDimData* d = GetAngularDimData(c);
    if (!d)
        return 0;
    // The text box doubles as the mark of a finished cache. While it exists the drawing context is
    // not consulted, so the primitives keep the colours and patterns they were built with.
    if (d->TextBoxPath)
        return 1;
    d->StartArcCache(c);

    const auto [dimColour, extColour, dimPattern, ext1, ext2, scale] = ResolveDimensionLineStyles(c, dc, d->Style);
    const arcdim::ArcGeometry g = d->Geometry();
    arcdim::AddArcPieces(*d->DimLinePrims, g, d->Style, dimPattern, scale, dimColour);

    const double s = d->Style.featureScale;
    const double R = d->Radius;
    for (int k = 1; k <= 2; ++k) {
        const double angle = k == 1 ? d->StartAngle : d->EndAngle;
        const CPoint2D D = k == 1 ? GetAngularDimFirstPoint(c) : GetAngularDimSecondPoint(c);
        const double dist = Distance(D, d->Vertex);
        const bool behind = ExtendsPastVertex(d->Vertex, D, angle);
        double r = R;
        if (d->Style.extendBeyondDimLines > 0.0f) {
            const double x = s * d->Style.extendBeyondDimLines;
            // r is where the extension line ends, a little past the arc as seen from the
            // definition point. With radius 50 and extension 2 it is 52 for a point at distance 30
            // and 48 for one at 80.
            r = (R > dist || behind) ? R + x : R - x;
        }
        double q = dist;
        if (d->Style.fixedLengthExtLines == 1) {
            const double y = s * d->Style.fixedExtLineLength;
            // A fixed length is measured back from the arc and not from the definition point, so
            // the distance of that point only decides the direction.
            q = R > dist ? R - y : R + y;
        } else if (d->Style.extLineOffset > 0.0f) {
            const double o = s * d->Style.extLineOffset;
            // Leaves a gap at the definition point: with offset 1 a point at 30 starts the line at
            // 31 when the arc is at 50. A point behind the vertex is on the other side, so the
            // line starts just past the vertex.
            q = behind ? o : (R > dist ? dist + o : dist - o);
        }
        const bool suppressed = (k == 1 ? d->Style.suppressExtLine1 : d->Style.suppressExtLine2) != 0;
        const CPoint2D arcEnd = PointAt(d->Vertex, R, angle);
        if (suppressed || ManhattanDistance(arcEnd, D) <= kSame)
            continue;
        const CPoint2D a = PointAt(d->Vertex, q, angle);
        const CPoint2D b = PointAt(d->Vertex, r, angle);
        d->ExtLinePrims->AddStyledLine(a.x, a.y, b.x, b.y, k == 1 ? ext1 : ext2, scale, extColour);
    }
    return 1;
}

int DrawAngularDimension(CCurve& c, CDrawContext& dc)
{
    CAngularDimData* d = GetAngularDimData(c);
    if (!d || !BuildAngularDimCache(c, &dc))
        return 0;
    arcdim::DrawArcDimension(c, dc, *d, d->Geometry(), *d->ExtLinePrims, *d->DimLinePrims,
                             {d->Vertex, GetAngularDimFirstPoint(c), GetAngularDimSecondPoint(c)});
    return 1;
}

// Exchanges the stored sides only. Angles and path stay as they were until UpdateAngularDimension
// runs; the same holds for ReverseAngularDimSide.
void SwapAngularDimSides(CCurve& c)
{
    if (CAngularDimData* d = GetAngularDimData(c))
        ExchangeSides(*d);
}

void ReverseAngularDimSide(CCurve& c, int side)
{
    if (CAngularDimData* d = GetAngularDimData(c))
        ReverseSide(*d, side);
}

// --- point queries -------------------------------------------------------------------------------

CPoint2D GetAngularDimVertex(const CCurve& c)
{
    const CAngularDimData* d = GetAngularDimData(c);
    return d ? d->Vertex : DimPoint();
}

CPoint2D GetAngularDimArcStart(const CCurve& c)
{
    const CAngularDimData* d = GetAngularDimData(c);
    return d ? PointAt(d->Vertex, d->Radius, d->StartAngle) : DimPoint();
}

CPoint2D GetAngularDimArcPoint(const CCurve& c)
{
    const CAngularDimData* d = GetAngularDimData(c);
    return d ? PointAt(d->Vertex, d->Radius, d->EndAngle) : DimPoint();
}

CPoint2D GetAngularDimArcGripPoint(const CCurve& c)
{
    const CAngularDimData* d = GetAngularDimData(c);
    // A third along the sweep keeps this grip apart from both arc ends and from the middle of the
    // arc.
    return d ? PointAt(d->Vertex, d->Radius, d->StartAngle + (d->EndAngle - d->StartAngle) * kOneThird) : DimPoint();
}

namespace {

CPoint2D DefinitionPoint(const CAngularDimData& d, const CPoint2D& start, const CPoint2D& end, const CPoint2D& arcPoint)
{
    if (!IsTwoLines(d))
        return end;
    const double e = Distance(arcPoint, start);
    const double h = Distance(arcPoint, end);
    const double u = Distance(end, start);
    // The two distances add up to the length of the side only if the arc end lies on it. For a
    // side from 0 to 10 an arc end at 4 is returned itself and needs no extension line; one at 15
    // gives the end, and one at -3 the start.
    if (e + h - u < kSame)
        return arcPoint;
    return e >= h ? end : start;
}

}  // namespace

CPoint2D GetAngularDimFirstPoint(const CCurve& c)
{
    const CAngularDimData* d = GetAngularDimData(c);
    return d ? DefinitionPoint(*d, d->Side1Start, d->Side1End, GetAngularDimArcStart(c)) : DimPoint();
}

CPoint2D GetAngularDimSecondPoint(const CCurve& c)
{
    const CAngularDimData* d = GetAngularDimData(c);
    return d ? DefinitionPoint(*d, d->Side2Start, d->Side2End, GetAngularDimArcPoint(c)) : DimPoint();
}

// --- associativity -------------------------------------------------------------------------------

int IsAngularDimAssociated(const CCurve& c)
{
    const CAngularDimData* d = GetAngularDimData(c);
    if (!d)
        return 0;
    // An arc needs one curve and two lines need both. A three-point dimension has no anchors to
    // follow and never counts as associated.
    if (d->Definition == static_cast<int16_t>(AngularDefinition::Arc))
        return d->AnchorCurveId1 > 0 ? 1 : 0;
    if (IsTwoLines(*d))
        return d->AnchorCurveId1 > 0 && d->AnchorCurveId2 > 0 ? 1 : 0;
    return 0;
}

void FollowAngularDimAnchors(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change)
{
    CAngularDimData* d = GetAngularDimData(c);
    if (!d || d->AnchorCurveId1 == 0)
        return;
    CCurve* e1 = curves.FindCurveById(d->AnchorCurveId1);
    CCurve* e2 = curves.FindCurveById(d->AnchorCurveId2);
    // An id whose curve is gone is dropped, but the dimension keeps its last geometry.
    if (!e1)
        d->AnchorCurveId1 = 0;
    if (!e2)
        d->AnchorCurveId2 = 0;
    if (!e1 || !e2)
        return;
    if (onlyIfChanged) {
        const bool c1 = e1->IsGeometryChanged() != 0;
        const bool c2 = e2->IsGeometryChanged() != 0;
        if (c1 != c2) {
            // One line moved without the other: the dimension stays, detached.
            d->AnchorCurveId1 = d->AnchorCurveId2 = 0;
            return;
        }
        if (!c1)
            return;
    }
    const DimChangeCode code = change ? change->code : DimChangeCode::Edited;
    // A change other than an edit is applied to the dimension as a whole, not derived again from
    // the curves. No change record counts as an edit.
    if (code != DimChangeCode::Edited) {
        if (change)
            ApplyDimChange(c, *change);
        return;
    }
    if (d->Definition == static_cast<int16_t>(AngularDefinition::Arc)) {
        const uint8_t before = d->ArcReversed;
        if (!GetArcForAngularDim(*e1, d->AnchorIndex1, d->Side1Start, d->Side1End, d->Side2Start, d->Side2End,
                                 d->ArcReversed)) {
            ClearAnchors(*d);
            return;
        }
        // Reading the arc overwrites the flag with the arc's direction and puts the sides in
        // counterclockwise order. If the flag differs from before, the exchange restores both the
        // former sector and the former flag.
        if (d->ArcReversed != before)
            ExchangeSides(*d);
        d->Vertex = d->Side1Start;
    } else if (IsTwoLines(*d)) {
        if (!GetLineForAngularDim(*e1, d->AnchorIndex1, d->Side1Start, d->Side1End) ||
            !GetLineForAngularDim(*e2, d->AnchorIndex2, d->Side2Start, d->Side2End)) {
            ClearAnchors(*d);
            return;
        }
        // The lines come back in their own direction, so the stored flags repeat the turns made
        // when the arc was placed. The same sector stays measured without choosing one again.
        if (d->Side1Reversed)
            std::swap(d->Side1Start, d->Side1End);
        if (d->Side2Reversed)
            std::swap(d->Side2Start, d->Side2End);
        FindVertexOfLines(*d);
    } else {
        ClearAnchors(*d);
        return;
    }
    UpdateAngularDimension(c);
    Changed(c);
}

void ReassociateAngularDim(CCurve& c, CQVKCurves& curves, bool onlyIfChanged)
{
    CAngularDimData* d = GetAngularDimData(c);
    if (!d || (onlyIfChanged && !c.IsGeometryChanged()) || IsAngularDimAssociated(c))
        return;
    if (d->Definition == static_cast<int16_t>(AngularDefinition::Arc)) {
        int32_t id = 0, index = 0;
        // An id of 0 means nothing was found; the index alone does not tell, since 0 is also a
        // valid one.
        curves.FindAngularDimArc(d->Vertex, GetAngularDimFirstPoint(c), GetAngularDimSecondPoint(c), id, index);
        if (id > 0)
            if (CCurve* e = curves.FindCurveById(id))
                RecreateAngularDim(c, e, index, nullptr, 0);
    } else if (IsTwoLines(*d)) {
        int32_t id1 = 0, index1 = 0, id2 = 0, index2 = 0;
        curves.FindAngularDimLines(d->Side1Start, d->Side1End, id1, index1);
        curves.FindAngularDimLines(d->Side2Start, d->Side2End, id2, index2);
        CCurve* e1 = id1 > 0 ? curves.FindCurveById(id1) : nullptr;
        CCurve* e2 = id2 > 0 ? curves.FindCurveById(id2) : nullptr;
        if (e1 && e2)
            RecreateAngularDim(c, e1, index1, e2, index2);
    }
}

int RecreateAngularDim(CCurve& c, CCurve* entity1, int index1, CCurve* entity2, int index2)
{
    CAngularDimData* d = GetAngularDimData(c);
    if (!d)
        return 0;
    // Making the dimension again destroys the present record, so text, style and angle are copied
    // first, and d must not be used after either maker is called.
    const std::string text = d->Text;
    const CDimensionStyle style = d->Style;
    const double textAngle = d->TextAngle;
    const uint8_t textAngleSet = d->TextAngleSet;
    const CPoint2D location = GetAngularDimArcGripPoint(c);
    if (d->Definition == static_cast<int16_t>(AngularDefinition::Arc) && entity1) {
        ArcAngleDimPickParams p;
        p.entity = entity1;
        p.segment = index1;
        p.arcLocation = location;
        p.textAngle = textAngle;
        p.textAngleSet = textAngleSet;
        p.text = text;
        p.style = &style;
        MakeArcAngularDimension(c, p);
    } else if (IsTwoLines(*d) && entity1 && entity2) {
        AngularDimPickParams p;
        p.entity1 = entity1;
        p.segment1 = index1;
        p.entity2 = entity2;
        p.segment2 = index2;
        p.arcLocation = location;
        p.textAngle = textAngle;
        p.textAngleSet = textAngleSet;
        p.text = text;
        p.style = &style;
        p.reflex = IsReflex(*d);
        // The reflex state and the choice point are both worked out from the old record before
        // MakeTwoLines replaces it.
        MakeTwoLines(c, p, ChoicePoint(*d));
    }
    return 1;
}

int GetAngularDimLineCount(CCurve& e)
{
    if (!CanTakeAngularDim(e, -1))
        return 0;
    return GetKindDimensionOps(e.GetKind()).AngularLineCount(e);
}

int GetAngularDimLineEnds(CCurve& e, CPoint2D& start, CPoint2D& end, int i)
{
    if (!CanTakeAngularDim(e, -1) || !GetKindDimensionOps(e.GetKind()).OffersAngularLineEnds())
        return 0;
    return GetLineForAngularDim(e, i, start, end);
}

int FindAngularDimLine(CCurve& e, const CPoint2D& p1, const CPoint2D& p2, int& index)
{
    index = -1;
    if (!CanTakeAngularDim(e, -1))
        return 0;
    // A quick rejection before the lines are compared one by one. The box is widened by the
    // tolerance so that points on its edge are not lost to rounding.
    CRect2D box = e.GetExtents();
    box.Inflate(kSame, kSame);
    if (!box.ContainsPoint(p1.x, p1.y) && !box.ContainsPoint(p2.x, p2.y))
        return 0;
    const int n = GetAngularDimLineCount(e);
    for (int i = 0; i < n; ++i) {
        CPoint2D a, b;
        if (!GetLineForAngularDim(e, i, a, b))
            continue;
        // The ends may match in either order, because a side may have been turned round since it
        // was taken from its line.
        if ((ManhattanDistance(a, p1) < kSame && ManhattanDistance(b, p2) < kSame) ||
            (ManhattanDistance(a, p2) < kSame && ManhattanDistance(b, p1) < kSame)) {
            index = i;
            return 1;
        }
    }
    return 0;
}

// --- collection searches -------------------------------------------------------------------------

void CQVKCurves::FindAngularDimArc(const CPoint2D& centre, const CPoint2D& point1, const CPoint2D& point2, int32_t& id,
                                   int32_t& index) const
{
    id = 0;
    index = 0;
    // The whole collection is searched with the points as given before they are tried in reverse.
    // Since arcs report their ends counterclockwise, the second pass finds the arc of a dimension
    // that measures the rest of the circle.
    for (const auto& [pa, pb] : {std::pair{point1, point2}, std::pair{point2, point1}}) {
        for (int k = 0; k < GetSize(); ++k) {
            CCurve* e = GetAt(k);
            if (!PassesPickFilter(*e) || !CanTakeArcLengthDim(*e, -1))
                continue;
            const int n = GetKindDimensionOps(e->GetKind()).DimSegmentCount(*e);
            for (int i = 0; i < n; ++i) {
                CPoint2D s1, e1, s2, e2;
                uint8_t clockwise = 0;
                if (!GetArcForAngularDim(*e, i, s1, e1, s2, e2, clockwise))
                    continue;
                if (ManhattanDistance(s1, centre) < kSame && ManhattanDistance(e1, pa) < kSame &&
                    ManhattanDistance(e2, pb) < kSame) {
                    id = e->id;
                    index = i;
                    return;
                }
            }
        }
    }
}

void CQVKCurves::FindAngularDimLines(const CPoint2D& point1, const CPoint2D& point2, int32_t& id, int32_t& index) const
{
    id = 0;
    index = 0;
    for (int k = 0; k < GetSize(); ++k) {
        CCurve* e = GetAt(k);
        if (!PassesPickFilter(*e) || !CanTakeAngularDim(*e, -1))
            continue;
        // The first matching curve in collection order wins. With no match the id stays 0, which
        // is what callers test.
        int found = -1;
        if (FindAngularDimLine(*e, point1, point2, found)) {
            id = e->id;
            index = found;
            return;
        }
    }
}
