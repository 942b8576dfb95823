// Linear dimensions: record, stream, placing, layout, pieces, drawing,
// transforms and association.

#include "core/model/annotation/CDimLinear.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/annotation/Arrowheads.h"
#include "core/model/annotation/KindDimensionOps.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/entities/TextLayout.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The text angle range of a linear dimension: -pi/2 itself reads as +pi/2.
constexpr double kTextAngleLow = -1.570796226794897;
// Rounded up in its last digit, so the double nearest to pi/2 is not above it and stays unchanged.
constexpr double kTextAngleHigh = 1.570796326794897;
// Auxiliary segments are this many times the extent of the data long.
constexpr double kAuxiliaryLength = 10.0;

// Whole turns of pi into the range; the range's ends are not quite pi apart,
// and stepping by its width would leave -pi/2 a hair short of +pi/2.
double ReadableTextAngle(double angle)
{
    // An angle that is not finite or is beyond 100 radians gives level text.
    if (!std::isfinite(angle) || std::fabs(angle) > 100.0)
        return 0.0;
    const double step = std::numbers::pi;
    // A half turn leaves the text on the same line but the right way up: 2.0 becomes about -1.14,
    // and pi becomes 0. In the step after this one, -pi/2 lies 1e-7 below the range and becomes
    // +pi/2.
    if (angle > kTextAngleHigh)
        angle -= std::ceil((angle - kTextAngleHigh) / step) * step;
    if (angle < kTextAngleLow)
        angle += std::ceil((kTextAngleLow - angle) / step) * step;
    return angle;
}

bool IsTick(int16_t arrowKind)
{
    // Kinds whose end of the dimension line may run on past the extension line;
    // BuildLinearDimCache asks this for each end.
    return arrowKind == 4 || arrowKind == 5 || arrowKind == 18 || arrowKind == 19;
}

CPoint2D Offset(const CPoint2D& p, const CPoint2D& u, double d)
{
    // u must have length 1 for d to be a distance; a negative d goes the other way.
    return DimPoint(p.x + u.x * d, p.y + u.y * d);
}

CPoint2D Direction(double angle)
{
    return DimPoint(std::cos(angle), std::sin(angle));
}

// The first point where the centred segment through p (angle, half length)
// meets the other centred segment.
std::optional<CPoint2D> MeetCentred(const CPoint2D& p, double a, const CPoint2D& q, double b, double half)
{
    // Both segments are finite, so parallel ones, or ones that would cross further than half from
    // their centres, give no point and the caller needs a fallback.
    CCurve s1, s2;
    MakeLineCenteredAt(s1, p, a, half);
    MakeLineCenteredAt(s2, q, b, half);
    const CPointList hits = DimIntersections(s1, s2);
    if (hits.IsEmpty())
        return std::nullopt;
    return DimPoint(hits.GetAt(0)->x, hits.GetAt(0)->y);
}

void RebuildPath(CCurve& c, const CLinearDimData& d)
{
    // The entity's path runs from the first definition point along the dimension line to the
    // second. It is a copy of these four points and must be made again when one of them changes.
    c.path.reset();
    c.AddPoint(d.DefPoint1.x, d.DefPoint1.y);
    c.AddPoint(d.DimLineStart.x, d.DimLineStart.y);
    c.AddPoint(d.DimLineEnd.x, d.DimLineEnd.y);
    c.AddPoint(d.DefPoint2.x, d.DefPoint2.y);
}

void ClearAssociation(CLinearDimData& d)
{
    // Id 0 means that an end hangs on nothing: FollowLinearDimEnd leaves it alone and
    // IsLinearDimEndDetached reports it as detached.
    d.AnchorCurveId1 = d.AnchorCurveId2 = d.AnchorIndex1 = d.AnchorIndex2 = 0;
}

// Takes in the derived points too. An unset split or leader pair holds two equal points, and equal
// points stay equal under these transforms, so the pair still reads as unset.
template <class Fn>
void ForEachPoint(CLinearDimData& d, Fn fn)
{
    for (CPoint2D* p : {&d.DefPoint1, &d.DefPoint2, &d.DimLineStart, &d.DimLineEnd, &d.SplitPoint1, &d.SplitPoint2,
                        &d.TextLeaderStart, &d.TextLeaderEnd, &d.TextPos})
        fn(*p);
}

CLinearDimData& EnsureRecord(CCurve& c)
{
    // An entity of another kind, or with a record of another type, gets a fresh record; only then
    // can the last line follow the pointer without a test.
    if (!GetLinearDimData(c) || c.GetKind() != CurveKind::LinearDim) {
        c.record = std::make_unique<CLinearDimData>();
        c.kind = CurveKind::LinearDim;
    }
    return *GetLinearDimData(c);
}

}  // namespace

// --- record ---------------------------------------------------------------------------------------

CLinearDimData::CLinearDimData()
    : DefPoint1(DimPoint()), DefPoint2(DimPoint()), DimLineStart(DimPoint()), DimLineEnd(DimPoint()),
      SplitPoint1(DimPoint()), SplitPoint2(DimPoint()), TextLeaderStart(DimPoint()), TextLeaderEnd(DimPoint()),
      DimLinePrims(std::make_unique<CPrimitiveList>()), ExtLinePrims(std::make_unique<CPrimitiveList>())
{
    TextPos = DimPoint();
}

void CLinearDimData::Write(CMemFile& file) const
{
    // The order is the format, and Read takes the fields back one by one in the same order; the
    // placed text closes the record.
    WriteDimPoint(file, DefPoint1);
    WriteDimPoint(file, DefPoint2);
    WriteValue(file, AnchorCurveId1);
    WriteValue(file, AnchorCurveId2);
    WriteValue(file, AnchorIndex1);
    WriteValue(file, AnchorIndex2);
    WriteDimPoint(file, DimLineStart);
    WriteDimPoint(file, DimLineEnd);
    WriteDimPoint(file, SplitPoint1);
    WriteDimPoint(file, SplitPoint2);
    WriteDimPoint(file, TextLeaderStart);
    WriteDimPoint(file, TextLeaderEnd);
    WriteValue(file, Angle);
    WriteValue(file, Orientation);
    WriteValue(file, ObliqueAngle);
    WriteValue(file, Oblique);
    WritePlacedText(file);
}

bool CLinearDimData::Read(CMemFile& file)
{
    // Read into a fresh record, so that a stream cut short changes nothing.
    CLinearDimData staged;
    staged.DefPoint1 = ReadDimPoint(file);
    staged.DefPoint2 = ReadDimPoint(file);
    staged.AnchorCurveId1 = ReadValue<int32_t>(file);
    staged.AnchorCurveId2 = ReadValue<int32_t>(file);
    staged.AnchorIndex1 = ReadValue<int32_t>(file);
    staged.AnchorIndex2 = ReadValue<int32_t>(file);
    staged.DimLineStart = ReadDimPoint(file);
    staged.DimLineEnd = ReadDimPoint(file);
    staged.SplitPoint1 = ReadDimPoint(file);
    staged.SplitPoint2 = ReadDimPoint(file);
    staged.TextLeaderStart = ReadDimPoint(file);
    staged.TextLeaderEnd = ReadDimPoint(file);
    staged.Angle = ReadDimDouble(file);
    staged.Orientation = ReadValue<int16_t>(file);
    staged.ObliqueAngle = ReadDimDouble(file);
    staged.Oblique = ReadValue<uint8_t>(file);
    // The fields above are not checked one at a time; the result of this last step decides whether
    // the staged record is taken over.
    if (!staged.ReadPlacedText(file))
        return false;
    *this = staged;
    // Worked out from the two line ends just read, so that number and geometry agree.
    Measure = DimDistance(DimLineStart, DimLineEnd);
    return true;
}

bool CLinearDimData::CanTake(CCurve& target, int) const
{
    return IsDimensionable(target);
}

std::optional<int> CLinearDimData::FindAnchorIndex(CCurve& target, const CPoint2D& point) const
{
    return FindDimAnchorIndex(target, point);
}

std::optional<std::pair<int, CPoint2D>> CLinearDimData::FindNearestAnchor(CCurve& target, const CPoint2D& point) const
{
    return FindNearestDimAnchor(target, point);
}

void CLinearDimData::SetFirstAnchorPoint(CCurve& self, const CPoint2D& point, int32_t id, int32_t index)
{
    SetLinearDimFirstPoint(self, point, id, index);
}

void CLinearDimData::SetSecondAnchorPoint(CCurve& self, const CPoint2D& point, int32_t id, int32_t index)
{
    SetLinearDimSecondPoint(self, point, id, index);
}

void CLinearDimData::GetArrowheads(const CCurve&, DimensionArrowheads& out) const
{
    // LayoutLinearDimension puts SplitPoint1 on the start of the line when arrows do not fit and
    // are to be left out. Finding it there, this returns with out as the caller set it.
    if (Style.suppressArrowsIfNoFit != 0 && ManhattanDistance(SplitPoint1, DimLineStart) < kDimPointTolerance)
        return;
    const bool split = ManhattanDistance(SplitPoint1, SplitPoint2) >= kDimPointTolerance;
    // Each head points from the inner end of its piece to its tip. On an unsplit line from 0 to 10
    // the heads point to pi and 0. With arrows outside, the split points lie beyond the ends, say
    // at -5 and 15, and the same formula turns the heads inwards, to 0 and pi.
    const CPoint2D& from1 = split ? SplitPoint1 : DimLineEnd;
    const CPoint2D& from2 = split ? SplitPoint2 : DimLineStart;
    // Suppressing one half of the dimension line takes its arrowhead away as well.
    if (Style.suppressDimLine1 == 0) {
        out.kind1 = Style.arrow1Kind;
        out.tip1 = DimLineStart;
        out.angle1 = std::atan2(DimLineStart.y - from1.y, DimLineStart.x - from1.x);
    }
    if (Style.suppressDimLine2 == 0) {
        out.kind2 = Style.arrow2Kind;
        out.tip2 = DimLineEnd;
        out.angle2 = std::atan2(DimLineEnd.y - from2.y, DimLineEnd.x - from2.x);
    }
}

void CLinearDimData::Move(CCurve& self, double dx, double dy)
{
    ForEachPoint(*this, [&](CPoint2D& p) {
        p.x += dx;
        p.y += dy;
    });
    // A dimension moved by itself has left the entities it measured, so it stops following them.
    // FollowLinearDimAnchors, which moves it along with an entity, saves the anchors first and
    // sets them again.
    ClearAssociation(*this);
    RebuildPath(self, *this);
    LayoutLinearDimension(self);
}

void CLinearDimData::Rotate(CCurve& self, const CPoint2D& centre, double angle)
{
    ForEachPoint(*this, [&](CPoint2D& p) { RotatePointAbout(p, centre, angle); });
    // The three angles take the same turn as the points. The layout then brings the text angle
    // back into the readable range, so level text turned by pi is level again.
    Angle += angle;
    ObliqueAngle += angle;
    TextAngle += angle;
    ClearAssociation(*this);
    RebuildPath(self, *this);
    LayoutLinearDimension(self);
}

// An even scaling keeps the angles, so the line ends can be scaled directly and need no new
// placing. The layout measures them again: a length of 10 scaled by 2 shows 20.
void CLinearDimData::Scale(CCurve& self, const CPoint2D& centre, double factor)
{
    ForEachPoint(*this, [&](CPoint2D& p) { ScalePointAbout(p, centre, factor); });
    Style.featureScale = static_cast<float>(Style.featureScale * factor);
    ClearAssociation(*this);
    RebuildPath(self, *this);
    LayoutLinearDimension(self);
}

void CLinearDimData::Mirror(CCurve& self, const CPoint2D& a, const CPoint2D& b)
{
    ForEachPoint(*this, [&](CPoint2D& p) { MirrorPointAbout(p, a, b); });
    CCurve::MirrorAngle(Angle, a, b);
    CCurve::MirrorAngle(TextAngle, a, b);
    // Angles are kept in one full turn here; the half in which text reads upright is chosen later,
    // by the layout.
    NormalizeAngleInRange(Angle, 0.0, kTwoPi);
    NormalizeAngleInRange(TextAngle, 0.0, kTwoPi);
    ClearAssociation(*this);
    RebuildPath(self, *this);
    LayoutLinearDimension(self);
}

void CLinearDimData::ScaleXY(CCurve& self, const CPoint2D& centre, double sx, double sy)
{
    ForEachPoint(*this, [&](CPoint2D& p) { CCurve::ScalePointXY(p, centre, sx, sy); });
    // One size factor has to serve both directions, so it takes the geometric mean: sx = 9 and sy
    // = 1 make text and arrows 3 times as large.
    Style.featureScale = static_cast<float>(Style.featureScale * std::sqrt(std::fabs(sx * sy)));
    // Horizontal, vertical and aligned dimensions get their angle again in SetLinearDimLinePoint;
    // a rotated one keeps the angle it has, so that must be scaled here.
    if (Orientation == LinearOrientation::Rotated)
        CCurve::ScaleAngleXY(Angle, sx, sy);
    if (Oblique)
        CCurve::ScaleAngleXY(ObliqueAngle, sx, sy);
    ClearAssociation(*this);
    // Through the scaled dimension line itself: the text may sit off the line,
    // and placing the line through it would shift the line at every scaling.
    SetLinearDimLinePoint(self, DimMidpoint(DimLineStart, DimLineEnd));
}

void CLinearDimData::Slant(CCurve& self, const CTransform2D& transform)
{
    ForEachPoint(*this, [&](CPoint2D& p) { transform.TransformPoint(p); });
    ClearAssociation(*this);
    // After a slant the transformed ends need not lie square, or at the oblique angle, to the
    // line. Placing the line again through its middle finds ends that do.
    SetLinearDimLinePoint(self, DimMidpoint(DimLineStart, DimLineEnd));
}

void CLinearDimData::GripPoints(CCurve&, CPointList& list)
{
    // MoveGrip reads its index by this order: 0 and 1 the definition points, 2 and 3 the line's
    // ends, 4 the text. The functions that follow anchors also count on 0 and 1.
    for (const CPoint2D* p : {&DefPoint1, &DefPoint2, &DimLineStart, &DimLineEnd, &TextPos})
        list.AddPoint(p->x, p->y);
}

void CLinearDimData::MoveGrip(CCurve& self, double x, double y, int index)
{
    const CPoint2D p = DimPoint(x, y);
    switch (index) {
    case 0:
    case 1: {
        // The moved end leaves the entity it sat on; the other keeps its own.
        (index == 0 ? DefPoint1 : DefPoint2) = p;
        (index == 0 ? AnchorCurveId1 : AnchorCurveId2) = 0;
        (index == 0 ? AnchorIndex1 : AnchorIndex2) = 0;
        // The line goes through its old middle, and both ends are found again, which brings the
        // moved end's extension line along.
        SetLinearDimLinePoint(self, DimMidpoint(DimLineStart, DimLineEnd));
        break;
    }
    case 2:
    // Either end of the line drags the whole line: it is placed through p, and the definition
    // points stay.
    case 3: SetLinearDimLinePoint(self, p); break;
    case 4:
        TextPos = p;
        // From here on the layout leaves the text's place and angle to the user. The line does not
        // change, so a new layout is enough.
        TextPlacedByUser = 1;
        LayoutLinearDimension(self);
        break;
    default: break;
    }
}

void CLinearDimData::UpdateMeasure(const CCurve&)
{
    Measure = DimDistance(DimLineStart, DimLineEnd);
}

bool CLinearDimData::BuildCache(CCurve& self, CDrawContext* dc)
{
    return BuildLinearDimCache(self, dc) == 1;
}

// --- makers ---------------------------------------------------------------------------------------

CLinearDimData* GetLinearDimData(const CCurve& c)
{
    if (c.GetKind() != CurveKind::LinearDim)
        return nullptr;
    return dynamic_cast<CLinearDimData*>(c.GetRecord());
}

void MakeLinearDimensionFull(CCurve& c, LinearDimParams params)
{
    c.Clear(false, false);
    CLinearDimData& d = EnsureRecord(c);
    d.Text = ExpandTextCodes(params.Text);
    d.DefPoint1 = DimPoint(params.DefPoint1.x, params.DefPoint1.y);
    d.DefPoint2 = DimPoint(params.DefPoint2.x, params.DefPoint2.y);
    d.Angle = params.Angle;
    d.Orientation = params.Orientation;
    d.TextAngle = params.TextAngle;
    d.TextAngleSet = params.TextAngleSet;
    if (params.Style)
        d.Style.Copy(*params.Style);
    d.AnchorCurveId1 = params.AnchorCurveId1;
    d.AnchorCurveId2 = params.AnchorCurveId2;
    d.AnchorIndex1 = params.AnchorIndex1;
    d.AnchorIndex2 = params.AnchorIndex2;
    // Comes after the fields above because it reads the definition points, angle, orientation and
    // style to find the two ends of the line.
    SetLinearDimLinePoint(c, params.LinePoint);
    FinishDimensionChange(c);
}

void MakeLinearDimension(CCurve& c, LinearDimPickParams params)
{
    c.Clear(false, false);
    CLinearDimData& d = EnsureRecord(c);
    d.Text = ExpandTextCodes(params.Text);
    double angle = params.Angle;
    if (params.Entity) {
        CPoint2D p1 = d.DefPoint1, p2 = d.DefPoint2;
        int i1 = 0, i2 = 0;
        // The angle goes in by reference and may come back changed, so the record takes it after
        // this call and not straight from the parameters.
        GetLinearDimDefPoints(*params.Entity, params.Segment, params.PickPoint, angle, params.Orientation, p1, p2, i1,
                              i2);
        d.DefPoint1 = DimPoint(p1.x, p1.y);
        d.DefPoint2 = DimPoint(p2.x, p2.y);
        d.AnchorIndex1 = i1;
        d.AnchorIndex2 = i2;
        // The same id at both ends lets FollowLinearDimAnchors handle them together and move the
        // dimension as a whole.
        d.AnchorCurveId1 = d.AnchorCurveId2 = params.Entity->id;
    }
    d.Angle = angle;
    d.Orientation = params.Orientation;
    d.TextAngle = params.TextAngle;
    d.TextAngleSet = params.TextAngleSet;
    if (params.Style)
        d.Style.Copy(*params.Style);
    SetLinearDimLinePoint(c, params.PickPoint);
    FinishDimensionChange(c);
}

namespace {

void Reassociate(CLinearDimData& d, CQVKCurves* curves)
{
    if (!curves)
        return;
    curves->FindDimensionAnchors(d.DefPoint1, d.DefPoint2, d.AnchorCurveId1, d.AnchorCurveId2, d.AnchorIndex1,
                                 d.AnchorIndex2);
}

}  // namespace

// Keeps the base's first definition point and measures from there to the new point, on a line set
// further out than the base's.
void MakeBaselineLinearDimension(CCurve& c, CQVKCurves* curves, const CCurve& base, const CPoint2D& point, int steps)
{
    const CLinearDimData* b = GetLinearDimData(base);
    if (!b)
        return;
    c.Copy(base);
    CLinearDimData& d = *GetLinearDimData(c);
    d.DefPoint2 = DimPoint(point.x, point.y);
    Reassociate(d, curves);
    // A rotated dimension keeps the angle copied from the base; an aligned one would turn towards
    // the new second point.
    d.Orientation = LinearOrientation::Rotated;
    const double step = static_cast<double>(d.Style.featureScale) * d.Style.baselineSpacing * steps;
    const CPoint2D through =
        Offset(DimMidpoint(b->DimLineStart, b->DimLineEnd), DimUnit(b->DefPoint1, b->DimLineStart), step);
    SetLinearDimLinePoint(c, through);
    FinishDimensionChange(c);
}

void MakeContinuedLinearDimension(CCurve& c, CQVKCurves* curves, const CCurve& previous, const CPoint2D& point)
{
    const CLinearDimData* p = GetLinearDimData(previous);
    if (!p)
        return;
    // Both values are read out before c.Copy, so nothing depends on p once c has a new record.
    const CPoint2D through = DimMidpoint(p->DimLineStart, p->DimLineEnd);
    const CPoint2D start = p->DefPoint2;
    c.Copy(previous);
    CLinearDimData& d = *GetLinearDimData(c);
    // The chain goes on where the previous dimension ended, and the line runs through the previous
    // line's middle, so the two stay level.
    d.DefPoint1 = start;
    d.DefPoint2 = DimPoint(point.x, point.y);
    Reassociate(d, curves);
    // With 1, text that does not fit stands beside the middle of its own line; with 0 it would go
    // past the line's end, where the next dimension of the chain has its place.
    d.Style.textMovedPlacement = 1;
    d.Orientation = LinearOrientation::Rotated;
    SetLinearDimLinePoint(c, through);
    FinishDimensionChange(c);
}

int ReattachLinearDimension(CCurve& c, CCurve& target, int segment)
{
    const CLinearDimData* d = GetLinearDimData(c);
    if (!d || !IsDimensionable(target))
        return 0;
    // MakeLinearDimension clears c before it reads its parameters, and params.Style is a pointer,
    // so the values must come from a copy outside the entity.
    const CLinearDimData copy(*d);
    LinearDimPickParams params;
    params.Entity = &target;
    params.Segment = segment;
    params.PickPoint = DimMidpoint(copy.DimLineStart, copy.DimLineEnd);
    params.Angle = copy.Angle;
    params.Orientation = copy.Orientation;
    params.TextAngle = copy.TextAngle;
    params.TextAngleSet = copy.TextAngleSet;
    params.Text = copy.Text;
    params.Style = &copy.Style;
    MakeLinearDimension(c, params);
    return 1;
}

void SetLinearDimOblique(CCurve& c, int flag, double angle)
{
    CLinearDimData* d = GetLinearDimData(c);
    if (!d)
        return;
    d->Oblique = flag != 0 ? 1 : 0;
    d->ObliqueAngle = angle;
    // Placed through its own middle, the line stays where it is while its ends slide to where the
    // extension lines now meet it.
    SetLinearDimLinePoint(c, DimMidpoint(d->DimLineEnd, d->DimLineStart));
    FinishDimensionChange(c);
}

void SetLinearDimLinePoint(CCurve& c, const CPoint2D& point)
{
    // Turns a point the line shall pass through into the line's two ends. The orientation settles
    // the line's angle, the oblique setting the direction of the extension lines, and each end is
    // where the two directions cross. Path and layout follow, as both depend on the ends.
    CLinearDimData* d = GetLinearDimData(c);
    if (!d)
        return;
    const CPoint2D p = DimPoint(point.x, point.y);
    // With manual placing, the point given for the line is also where the text goes.
    if (d->Style.placeTextManually == 1) {
        d->TextPlacedByUser = 1;
        d->TextPos = p;
    }
    // Sizes the auxiliary segments so that they reach across the drawing at hand: definition
    // points 30 apart and a line point 20 away give L = 50 and a half length of 500.
    const double L = DimDistance(d->DefPoint1, d->DefPoint2) + DimDistance(p, d->DefPoint1);
    const double half = kAuxiliaryLength * L;
    switch (d->Orientation) {
    case LinearOrientation::Automatic: {
        // The side on which the point lies chooses the direction. For definition points (0, 0) and
        // (10, 2) and angle 0, the point (5, 8) has its vertical crossing the segment and its
        // horizontal missing it, so the angle stays 0. For (15, 1) it is the other way round, and
        // a quarter turn makes the dimension vertical. If both cross or neither does, the angle is
        // kept.
        CCurve definition, along, across;
        definition.MakeSegment(d->DefPoint1, d->DefPoint2, CurveKind::Line);
        MakeLineCenteredAt(along, p, d->Angle, half);
        MakeLineCenteredAt(across, p, d->Angle + kHalfPi, half);
        const bool crossesAlong = !DimIntersections(definition, along).IsEmpty();
        const bool crossesAcross = !DimIntersections(definition, across).IsEmpty();
        if (crossesAlong && !crossesAcross) {
            d->Angle += kHalfPi;
            NormalizeAngleInRange(d->Angle, 0.0, kTwoPi);
        }
        // The choice is stored as the orientation, so later placings keep it instead of choosing
        // again.
        d->Orientation = std::fabs(std::sin(d->Angle)) >= kDimPointTolerance ? LinearOrientation::Vertical
                                                                             : LinearOrientation::Horizontal;
        break;
    }
    case LinearOrientation::Horizontal: d->Angle = 0.0; break;
    case LinearOrientation::Vertical: d->Angle = kHalfPi; break;
    case LinearOrientation::Aligned:
        // Two equal definition points give atan2(0, 0), which is 0.
        d->Angle = std::atan2(d->DefPoint2.y - d->DefPoint1.y, d->DefPoint2.x - d->DefPoint1.x);
        break;
    default: break;
    }
    // Extension lines stand square to the dimension line unless an oblique angle replaces their
    // direction.
    double e = d->Angle + kHalfPi;
    if (d->Oblique == 1) {
        double o = d->ObliqueAngle;
        NormalizeAngleInRange(o, 0.0, kTwoPi);
        // Whole half turns at once: a stored angle far out must not spin.
        if (e - o > std::numbers::pi)
            o += std::ceil((e - o - std::numbers::pi) / std::numbers::pi) * std::numbers::pi;
        // Half turns reverse the direction but keep the same line, so the crossings do not change:
        // with e = 4.0, o = 0.2 becomes about 3.34.
        e = o;
    }
    // When the directions are parallel, or cross beyond the auxiliary segments, the definition
    // point itself becomes the end of the line.
    d->DimLineStart = MeetCentred(p, d->Angle, d->DefPoint1, e, half).value_or(d->DefPoint1);
    d->DimLineEnd = MeetCentred(p, d->Angle, d->DefPoint2, e, half).value_or(d->DefPoint2);
    d->DimLineStart = DimPoint(d->DimLineStart.x, d->DimLineStart.y);
    d->DimLineEnd = DimPoint(d->DimLineEnd.x, d->DimLineEnd.y);
    d->Measure = DimDistance(d->DimLineStart, d->DimLineEnd);
    // Read back from the ends, so the angle points from the first to the second: a horizontal
    // dimension whose first point lies on the right gets pi, not 0. The layout uses this to tell
    // which way leads out of the line.
    d->Angle = std::atan2(d->DimLineEnd.y - d->DimLineStart.y, d->DimLineEnd.x - d->DimLineStart.x);
    RebuildPath(c, *d);
    LayoutLinearDimension(c);
}

bool GetLinearDimDefPoints(CCurve& picked, int segment, const CPoint2D& pick, double& angle, int16_t orientation,
                           CPoint2D& point1, CPoint2D& point2, int& index1, int& index2)
{
    // The kind of the picked entity decides how its definition points and anchor indices are
    // found, so a new kind is added in its own operations and not here.
    return GetKindDimensionOps(picked.GetKind())
        .LinearDefPoints(picked, segment, pick, angle, orientation, point1, point2, index1, index2);
}

// --- layout ---------------------------------------------------------------------------------------

double GetLinearDimTextChord(CCurve& c, double width, double height)
{
    // Returns the length of dimension line that the text takes up, and on the way sets the split
    // points that open the gap in the line. The text angle must be settled before, because the box
    // is turned by it.
    CLinearDimData* d = GetLinearDimData(c);
    if (!d)
        return 0.0;
    const int16_t hp = d->Style.textHorizontalPlacement;
    // With these two placements the text stands over an extension line and takes nothing from the
    // dimension line.
    if (hp == 3 || hp == 4)
        return 0.0;
    const double g = static_cast<double>(d->Style.textOffset) * d->Style.featureScale;
    const CPoint2D centre = d->TextPlacedByUser ? d->TextPos : DimMidpoint(d->DimLineStart, d->DimLineEnd);
    CCurve box, line;
    // The box holds the text gap on every side: width 20, height 4 and gap 1 give half sizes of 11
    // and 3, and a level line through the middle is cut over a length of 22.
    MakeRotatedRectangle(box, centre, g + width / 2.0, g + height / 2.0, d->TextAngle);
    line.MakeSegment(d->DimLineStart, d->DimLineEnd, CurveKind::Line);
    d->SplitPoint1 = DimPoint();
    d->SplitPoint2 = DimPoint();
    const CPointList hits = DimIntersections(box, line);
    if (hits.GetSize() == 2) {
        const CPoint2D a = DimPoint(hits.GetAt(0)->x, hits.GetAt(0)->y);
        const CPoint2D b = DimPoint(hits.GetAt(1)->x, hits.GetAt(1)->y);
        // The line is broken only for vertical placement 0. Otherwise the length is still
        // reported, but the line stays whole.
        if (d->Style.textVerticalPlacement == 0) {
            // SplitPoint1 has to be the one nearer the start, because the first piece is drawn
            // from it to that end.
            const bool firstNearer = DimDistance(a, d->DimLineStart) < DimDistance(b, d->DimLineStart);
            d->SplitPoint1 = firstNearer ? a : b;
            d->SplitPoint2 = firstNearer ? b : a;
        }
        return DimDistance(a, b);
    }
    // Without two crossings but with an end inside the box, the line is shorter than the text. The
    // full width is returned, so that the fit test finds too little room.
    if (ContainsPoint(box, d->DimLineStart) || ContainsPoint(box, d->DimLineEnd))
        return width + 2.0 * g;
    return 0.0;
}

void LayoutLinearDimension(CCurve& c)
{
    // Works out the text's angle and place, the split points and the text leader from the line's
    // ends and the style. The order counts: the angle shapes the text box, the box gives the
    // length taken from the line, and that length decides whether text and arrows fit.
    CLinearDimData* d = GetLinearDimData(c);
    if (!d)
        return;
    CDimensionStyle& st = d->Style;
    st.textBefore.clear();
    st.textAfter.clear();
    // A text box that is present tells BuildLinearDimCache that its pieces are up to date, so it
    // has to go at each new layout.
    d->TextBoxPath.reset();
    d->Measure = DimDistance(d->DimLineStart, d->DimLineEnd);
    const DimensionTextSizes sizes = MeasureDimensionTexts(st, d->Text, d->Measure, true);
    const double W8 = sizes.widths[8], H8 = sizes.heights[8];
    const double s = st.featureScale;
    const double g = static_cast<double>(st.textOffset) * s;
    const int16_t hp = st.textHorizontalPlacement;
    const int16_t vp = st.textVerticalPlacement;
    const int16_t align = st.textAlignment;

    // An angle set by the user, or one of text placed by the user, is kept. Otherwise text over an
    // extension line runs along that line, alignment 0 keeps text level, and the rest follow the
    // dimension line.
    if (!d->TextAngleSet && !d->TextPlacedByUser) {
        if (hp == 3 || hp == 4)
            d->TextAngle = d->Angle + kHalfPi;
        else
            d->TextAngle = align == 0 ? 0.0 : d->Angle;
    }
    d->TextAngle = ReadableTextAngle(d->TextAngle);

    // The room for both arrows, two arrow sizes at each end: size 2.5 at scale 1 needs 10.
    const double w = 4.0 * s * st.arrowSize;
    double D = GetLinearDimTextChord(c, W8, H8);
    // Text above the line and parallel to it takes no length, though its box was measured on the
    // middle of the line.
    if (vp == 1 && align == 1)
        D = 0.0;
    const double F = d->Measure;
    bool textInside = true, arrowsInside = true;
    // Text placed by the user stays put whatever the room, as it does with option 4, so just the
    // arrows can be sent outside.
    if (d->TextPlacedByUser || st.fitOption == 4) {
        if (D + w > F)
            arrowsInside = false;
    } else if (D + w > F) {
        switch (st.fitOption) {
        case 0:
            // Keeps inside the larger of the two that fits alone. For F = 12 and w = 10, a text of
            // D = 11 stays and the arrows go out, while a text of D = 8 goes out and the arrows
            // stay. With F = 9 neither 11 nor 10 fits, and both go out.
            if (D > w) {
                if (D < F)
                    arrowsInside = false;
                else if (w >= F)
                    textInside = arrowsInside = false;
                else
                    textInside = false;
            } else {
                if (w < F)
                    textInside = false;
                else if (D < F)
                    arrowsInside = false;
                else
                    textInside = arrowsInside = false;
            }
            break;
        case 1:
            // Arrows give way first; the text follows only when it is too long for the line even
            // alone.
            arrowsInside = false;
            if (D > F)
                textInside = false;
            break;
        case 2:
            // The reverse of the option above: the text gives way first, and the arrows follow
            // only when they do not fit by themselves.
            textInside = false;
            if (w > F)
                arrowsInside = false;
            break;
        case 3: textInside = arrowsInside = false; break;
        default: break;
        }
    }

    const CPoint2D M = DimMidpoint(d->DimLineStart, d->DimLineEnd);
    const CPoint2D u = Direction(d->Angle);
    if (textInside && !d->TextPlacedByUser) {
        switch (hp) {
        case 1:
        case 2: {
            d->TextPos = M;
            // Moves the text towards one end but leaves that end's arrow its room. With F = 40, w
            // = 10 and D = 10 the shift is 10: the text's middle is then 10 from the end, and 5
            // remain for the arrow. The split points shift too, so the gap stays under the text.
            const double shift = (F - w - D) / 2.0;
            if (shift > 0.0) {
                const CPoint2D v = DimUnit(M, hp == 1 ? d->DimLineStart : d->DimLineEnd);
                d->TextPos = Offset(M, v, shift);
                d->SplitPoint1 = Offset(d->SplitPoint1, v, shift);
                d->SplitPoint2 = Offset(d->SplitPoint2, v, shift);
            }
            break;
        }
        case 3:
        case 4: {
            const CPoint2D& from = hp == 3 ? d->DefPoint1 : d->DefPoint2;
            const CPoint2D& at = hp == 3 ? d->DimLineStart : d->DimLineEnd;
            // The text runs along the extension line, so half its width counts: gap 1, extension 2
            // and width 20 at scale 1 put its middle 13 beyond the end of the dimension line.
            const double lift = (static_cast<double>(st.textOffset) + st.extendBeyondDimLines) * s + W8 / 2.0;
            d->TextPos = Offset(at, DimUnit(from, at), lift);
            break;
        }
        default: d->TextPos = M; break;
        }
        if (vp != 0) {
            // Lifts the text by half its height at right angles to its own direction. Level text
            // of height 4 goes up by 2, and text at pi/2 goes left by 2; the fabs below keeps the
            // vertical part from pointing down.
            const double a = d->TextAngle + kHalfPi;
            d->TextPos.x += H8 / 2.0 * std::cos(a);
            d->TextPos.y += std::fabs(H8 / 2.0 * std::sin(a));
        }
    }
    if (!textInside && !d->TextPlacedByUser) {
        // Text outside is level with this alignment. Its box has turned, so the length it takes
        // has to be measured again before it is used below.
        if (align == 2) {
            d->TextAngle = 0.0;
            D = GetLinearDimTextChord(c, W8, H8);
        }
        switch (st.textMovedPlacement) {
        case 0: {
            // Past the end of the line come the gap, half the text's length and, if arrows are
            // drawn outside, their stub, which is w / 2 long: 1 + 10 + 5 = 16 for D = 20 and w =
            // 10.
            double J = g + D / 2.0;
            if (!arrowsInside && st.suppressArrowsIfNoFit == 0)
                J += w / 2.0;
            d->TextPos = Offset(d->DimLineEnd, u, J);
            break;
        }
        case 1: {
            d->TextPos = M;
            // Half the height of the text box, measured square to the line, is how far the text
            // must go to clear it: 3 for a level box with hh = 3. It goes away from the definition
            // points. Without two crossings a generous 1.5 times the larger half size is used.
            const double hw = g + W8 / 2.0, hh = g + H8 / 2.0;
            CCurve box, across;
            MakeRotatedRectangle(box, M, hw, hh, d->TextAngle);
            MakeLineCenteredAt(across, M, d->Angle + kHalfPi, kAuxiliaryLength * (hw + hh));
            const CPointList hits = DimIntersections(box, across);
            const double J =
                hits.GetSize() == 2 ? DimDistance(*hits.GetAt(0), *hits.GetAt(1)) / 2.0 : 1.5 * std::max(hw, hh);
            if (J > 0.0)
                d->TextPos = Offset(d->TextPos, DimUnit(d->DefPoint1, d->DimLineStart), J);
            break;
        }
        default: break;
        }
        // Text that has left the line needs no gap in it; two equal split points stand for an
        // unbroken line.
        d->SplitPoint1 = DimPoint();
        d->SplitPoint2 = DimPoint();
    }
    if (!arrowsInside) {
        if (st.suppressArrowsIfNoFit != 0) {
            // Split points on the ends themselves are the mark by which GetArrowheads leaves out
            // both heads.
            d->SplitPoint1 = d->DimLineStart;
            d->SplitPoint2 = d->DimLineEnd;
        } else {
            // The pieces now lie outside and run back to the ends. For a line from 0 to 10 with
            // arrow size 2.5 at scale 1, the split points are -5 and 15.
            const double stub = 2.0 * s * st.arrowSize;
            d->SplitPoint1 = Offset(d->DimLineStart, u, -stub);
            d->SplitPoint2 = Offset(d->DimLineEnd, u, stub);
        }
    }
    // Stands after the steps above because it takes back the gap or the stubs they set: with the
    // text above and along it, the line is drawn whole.
    if (vp == 1 && align == 1) {
        d->SplitPoint1 = DimPoint();
        d->SplitPoint2 = DimPoint();
    }

    d->TextLeaderStart = DimPoint();
    d->TextLeaderEnd = DimPoint();
    {
        // Text that has ended up clear of the line gets a leader to it. Touching the line with its
        // box, or having its middle on the line, counts as being there.
        const double hw = g + W8 / 2.0, hh = g + H8 / 2.0;
        CCurve box, line;
        MakeRotatedRectangle(box, d->TextPos, hw, hh, d->TextAngle);
        line.MakeSegment(d->DimLineStart, d->DimLineEnd, CurveKind::Line);
        const bool meets = !DimIntersections(box, line).IsEmpty();
        const bool onLine = line.IsPointOnCurve(d->TextPos.x, d->TextPos.y, ModelLengthTolerance());
        if (!meets && !onLine) {
            const double toStart = DimDistance(d->TextPos, d->DimLineStart);
            const double toEnd = DimDistance(d->TextPos, d->DimLineEnd);
            // Text nearer to both ends than the line is long hangs from the middle, other text
            // from the nearer end. With F = 10, distances of 8 and 6 take the middle, and 14 and 5
            // the second end.
            if (toStart < F && toEnd < F)
                d->TextLeaderStart = M;
            else
                d->TextLeaderStart = toStart < toEnd ? d->DimLineStart : d->DimLineEnd;
            CCurve leader;
            leader.MakeSegment(d->TextLeaderStart, d->TextPos, CurveKind::Line);
            const CPointList hits = DimIntersections(leader, box);
            // The leader stops at the edge of the text box. Without a crossing its two points are
            // equal, and no leader is drawn.
            d->TextLeaderEnd = hits.IsEmpty() ? d->TextLeaderStart : DimPoint(hits.GetAt(0)->x, hits.GetAt(0)->y);
        }
    }
    c.InvalidateCache();
}

// --- pieces and drawing ---------------------------------------------------------------------------

PathObjPtr BuildLinearDimTextBox(CCurve& c, const DimensionTextSizes* sizes)
{
    CLinearDimData* d = GetLinearDimData(c);
    return d ? d->BuildTextBox(c, sizes) : nullptr;
}

int BuildLinearDimCache(CCurve& c, CDrawContext* dc)
{
    CLinearDimData* d = GetLinearDimData(c);
    if (!d)
        return 0;
    // The text box stands for the whole cache, and LayoutLinearDimension drops it. A changed style
    // or text therefore shows only after a new layout.
    if (d->TextBoxPath)
        return 1;
    const CDimensionStyle& st = d->Style;
    d->Measure = DimDistance(d->DimLineStart, d->DimLineEnd);
    if (!d->DimLinePrims)
        d->DimLinePrims = std::make_unique<CPrimitiveList>();
    if (!d->ExtLinePrims)
        d->ExtLinePrims = std::make_unique<CPrimitiveList>();
    const DimensionTextSizes sizes = MeasureDimensionTexts(st, d->Text, d->Measure, true);
    d->TextBoxPath = BuildLinearDimTextBox(c, &sizes);
    BuildDimensionTextBlock(c, *d, d->TextPos, d->TextAngle, sizes, true);

    const auto [dimColour, extColour, dimPattern, ext1, ext2, patternScale] = ResolveDimensionLineStyles(c, dc, st);

    CPrimitiveList& lines = *d->DimLinePrims;
    lines.RemoveAll();
    // A zero-length line has no direction: its ticks get no extension.
    const CPoint2D u = DimUnit(d->DimLineStart, d->DimLineEnd);
    const double E = static_cast<double>(st.featureScale) * st.extendBeyondTicks;
    // Ticks let the drawn line overshoot: with E = 1 a line from 0 to 10 is drawn from -1 to 11.
    // DimLineStart and DimLineEnd stay, so the measure does not grow.
    const CPoint2D A = IsTick(st.arrow1Kind) && E > 0.0 ? Offset(d->DimLineStart, u, -E) : d->DimLineStart;
    const CPoint2D B = IsTick(st.arrow2Kind) && E > 0.0 ? Offset(d->DimLineEnd, u, E) : d->DimLineEnd;
    // A split line is two pieces, each from its split point to its own end. This covers both the
    // gap round the text and the stubs of arrows set outside.
    if (ManhattanDistance(d->SplitPoint1, d->SplitPoint2) >= kDimPointTolerance) {
        if (st.suppressDimLine1 == 0)
            lines.AddStyledLine(d->SplitPoint1.x, d->SplitPoint1.y, A.x, A.y, dimPattern, patternScale, dimColour);
        if (st.suppressDimLine2 == 0)
            lines.AddStyledLine(d->SplitPoint2.x, d->SplitPoint2.y, B.x, B.y, dimPattern, patternScale, dimColour);
    } else {
        lines.AddStyledLine(A.x, A.y, B.x, B.y, dimPattern, patternScale, dimColour);
    }
    if (ManhattanDistance(d->TextLeaderStart, d->TextLeaderEnd) > kDimPointTolerance)
        lines.AddStyledLine(d->TextLeaderStart.x, d->TextLeaderStart.y, d->TextLeaderEnd.x, d->TextLeaderEnd.y,
                            dimPattern, patternScale, dimColour);

    CPrimitiveList& ext = *d->ExtLinePrims;
    ext.RemoveAll();
    const double s = st.featureScale;
    // Structured bindings are passed in by name: not every compiler captures them.
    auto extension = [&, patternScale = patternScale, extColour = extColour](const CPoint2D& def, const CPoint2D& at,
                                                                             const CLinePattern* pattern) {
        const CPoint2D f = DimUnit(def, at);
        const CPoint2D end = st.extendBeyondDimLines > 0.0f ? Offset(at, f, s * st.extendBeyondDimLines) : at;
        CPoint2D start = def;
        // For a definition point at (0, 0) and a line end at (0, 10), offset 1 and extension 2
        // draw from (0, 1) to (0, 12). A fixed length of 4 is measured back from the dimension
        // line instead, so it starts at (0, 6).
        if (st.fixedLengthExtLines == 1)
            start = Offset(at, f, -s * st.fixedExtLineLength);
        else if (st.extLineOffset > 0.0f)
            start = Offset(def, f, s * st.extLineOffset);
        ext.AddStyledLine(start.x, start.y, end.x, end.y, pattern, patternScale, extColour);
    };
    if (st.suppressExtLine1 == 0)
        extension(d->DefPoint1, d->DimLineStart, ext1);
    if (st.suppressExtLine2 == 0)
        extension(d->DefPoint2, d->DimLineEnd, ext2);
    return 1;
}

int DrawLinearDimension(CCurve& c, CDrawContext& dc)
{
    CLinearDimData* d = GetLinearDimData(c);
    // Drawing relies on the pieces and the text box, so they are built here if the last layout
    // dropped them.
    if (!d || BuildLinearDimCache(c, &dc) != 1)
        return 0;
    const CDimensionStyle& st = d->Style;
    {
        DimensionDrawScope scope(c, dc);
        scope.DrawPrimitives(d->ExtLinePrims.get(), st.extLineWeight);
        scope.DrawDot(d->DefPoint1);
        scope.DrawDot(d->DefPoint2);
        scope.DrawPrimitives(d->DimLinePrims.get(), st.dimLineWeight);
        scope.DrawTextFrame(d->TextBoxPath.get());
        DimensionArrowheads arrows;
        arrows.size1 = arrows.size2 = static_cast<double>(st.featureScale) * st.arrowSize;
        d->GetArrowheads(c, arrows);
        const ColorRef colour = scope.ArrowColour();
        // GetArrowheads leaves the kind alone for a head that is not to be shown, and a kind below
        // 0 draws nothing.
        if (arrows.kind1 >= 0)
            DrawArrowhead(dc, static_cast<uint32_t>(arrows.kind1), arrows.size1, arrows.tip1, arrows.angle1, colour);
        if (arrows.kind2 >= 0)
            DrawArrowhead(dc, static_cast<uint32_t>(arrows.kind2), arrows.size2, arrows.tip2, arrows.angle2, colour);
    }
    DrawDimensionGenerated(c, dc);
    return 1;
}

// --- grips and association ------------------------------------------------------------------------

CPoint2D GetLinearDimFirstPoint(const CCurve& c)
{
    const CLinearDimData* d = GetLinearDimData(c);
    return d ? d->DefPoint1 : DimPoint();
}

CPoint2D GetLinearDimSecondPoint(const CCurve& c)
{
    const CLinearDimData* d = GetLinearDimData(c);
    return d ? d->DefPoint2 : DimPoint();
}

double GetLinearDimAngle(const CCurve& c)
{
    const CLinearDimData* d = GetLinearDimData(c);
    return d ? d->Angle : 0.0;
}

void SetLinearDimFirstPoint(CCurve& c, const CPoint2D& point, int32_t id, int32_t index)
{
    if (!GetLinearDimData(c))
        return;
    // The grip move clears the anchor of the end it moves, so the new id and index go in
    // afterwards. The record is fetched again in case the move replaced it.
    c.MoveGripPoint(point.x, point.y, 0);
    if (CLinearDimData* d = GetLinearDimData(c)) {
        d->AnchorCurveId1 = id;
        d->AnchorIndex1 = index;
    }
    FinishDimensionChange(c);
}

void SetLinearDimSecondPoint(CCurve& c, const CPoint2D& point, int32_t id, int32_t index)
{
    if (!GetLinearDimData(c))
        return;
    // Grip 1 is the second definition point; its anchor too has to be written after the move.
    c.MoveGripPoint(point.x, point.y, 1);
    if (CLinearDimData* d = GetLinearDimData(c)) {
        d->AnchorCurveId2 = id;
        d->AnchorIndex2 = index;
    }
    FinishDimensionChange(c);
}

bool IsLinearDimEndDetached(CCurve& c, CQVKCurves& curves, int end)
{
    const CLinearDimData* d = GetLinearDimData(c);
    if (!d)
        return false;
    const int32_t id = end == 0 ? d->AnchorCurveId1 : d->AnchorCurveId2;
    const int32_t index = end == 0 ? d->AnchorIndex1 : d->AnchorIndex2;
    const CPoint2D& def = end == 0 ? d->DefPoint1 : d->DefPoint2;
    // An end counts as detached when it has no id, when its entity is missing or erased, or when
    // the anchor no longer exists or has moved away from the definition point.
    if (id <= 0)
        return true;
    CCurve* e = curves.FindCurveById(id);
    if (!e || e->IsErased())
        return true;
    const auto anchor = GetDimAnchorPoint(*e, index);
    return !anchor || ManhattanDistance(*anchor, def) > kDimPointTolerance;
}

void ReassociateLinearDim(CCurve& c, CQVKCurves& curves, bool onlyIfChanged)
{
    CLinearDimData* d = GetLinearDimData(c);
    if (!d || (onlyIfChanged && !c.IsGeometryChanged()))
        return;
    // Both ends are tested before either is changed. An end still in place keeps its anchor, even
    // if the search below would find another entity at the same point.
    const bool detached1 = IsLinearDimEndDetached(c, curves, 0);
    const bool detached2 = IsLinearDimEndDetached(c, curves, 1);
    if (!detached1 && !detached2)
        return;
    int32_t id1 = 0, id2 = 0, i1 = 0, i2 = 0;
    curves.FindDimensionAnchors(d->DefPoint1, d->DefPoint2, id1, id2, i1, i2);
    if (detached1) {
        d->AnchorCurveId1 = id1;
        d->AnchorIndex1 = i1;
    }
    if (detached2) {
        d->AnchorCurveId2 = id2;
        d->AnchorIndex2 = i2;
    }
}

void FollowLinearDimEnd(CCurve& c, CQVKCurves& curves, int end, bool onlyIfChanged)
{
    CLinearDimData* d = GetLinearDimData(c);
    if (!d)
        return;
    int32_t& id = end == 0 ? d->AnchorCurveId1 : d->AnchorCurveId2;
    int32_t& index = end == 0 ? d->AnchorIndex1 : d->AnchorIndex2;
    if (id <= 0)
        return;
    CCurve* e = curves.FindCurveById(id);
    // The entity is gone for good, so the end forgets it and keeps its present place.
    if (!e) {
        id = 0;
        index = 0;
        return;
    }
    if (onlyIfChanged && !e->IsGeometryChanged())
        return;
    const auto anchor = GetDimAnchorPoint(*e, index);
    const CPoint2D& def = end == 0 ? d->DefPoint1 : d->DefPoint2;
    // An anchor that cannot be found leaves the end where it is, and one that has not moved needs
    // no new layout.
    if (!anchor || ManhattanDistance(*anchor, def) < kDimPointTolerance)
        return;
    // id and index are references into the record, and the grip move sets them to 0, so their
    // values must be kept aside.
    const int32_t keepId = id, keepIndex = index;
    c.MoveGripPoint(anchor->x, anchor->y, end);
    if (CLinearDimData* after = GetLinearDimData(c)) {
        (end == 0 ? after->AnchorCurveId1 : after->AnchorCurveId2) = keepId;
        (end == 0 ? after->AnchorIndex1 : after->AnchorIndex2) = keepIndex;
    }
    FinishDimensionChange(c);
}

void FollowLinearDimAnchors(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change)
{
    CLinearDimData* d = GetLinearDimData(c);
    if (!d || (d->AnchorCurveId1 == 0 && d->AnchorCurveId2 == 0))
        return;
    // Ends on different entities follow separately, since one entity may have moved and the other
    // not.
    if (d->AnchorCurveId1 != d->AnchorCurveId2) {
        FollowLinearDimEnd(c, curves, 0, onlyIfChanged);
        FollowLinearDimEnd(c, curves, 1, onlyIfChanged);
        return;
    }
    CCurve* e = StartDimFollow(c, curves, onlyIfChanged, change);
    if (!e)
        return;
    // Both anchors are looked up before anything moves; if either is missing the dimension stays
    // as it is, rather than following with one end.
    const auto a1 = GetDimAnchorPoint(*e, d->AnchorIndex1);
    const auto a2 = GetDimAnchorPoint(*e, d->AnchorIndex2);
    if (!a1 || !a2)
        return;
    const double d1x = a1->x - d->DefPoint1.x, d1y = a1->y - d->DefPoint1.y;
    const double d2x = a2->x - d->DefPoint2.x, d2y = a2->y - d->DefPoint2.y;
    if (std::fabs(d1x) + std::fabs(d1y) + std::fabs(d2x) + std::fabs(d2y) < kDimPointTolerance)
        return;
    // Moving the dimension clears both anchors, and moving a grip clears one, so they are saved
    // here and set again at the end.
    const std::array<DimAnchor, 2> saved = d->GetAnchors();
    // Equal shifts mean the entity moved as a whole, so the dimension goes with it, line and text
    // included: two shifts of (5, 0) move everything by (5, 0). With shifts of (0, 0) and (3, 0)
    // only the second grip moves, and the line is placed anew.
    if (std::fabs(d1x - d2x) + std::fabs(d1y - d2y) < kDimPointTolerance) {
        c.MoveCurve(d1x, d1y);
    } else {
        if (std::fabs(d1x) + std::fabs(d1y) > kDimPointTolerance)
            c.MoveGripPoint(a1->x, a1->y, 0);
        if (std::fabs(d2x) + std::fabs(d2y) > kDimPointTolerance)
            c.MoveGripPoint(a2->x, a2->y, 1);
    }
    if (CLinearDimData* after = GetLinearDimData(c))
        after->SetAnchors(saved);
    FinishDimensionChange(c);
}
