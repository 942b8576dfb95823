// Radial and diameter dimensions: record, stream, placing, layout, pieces,
// drawing, transforms and association.

#include "core/model/annotation/CDimRadial.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/annotation/Arrowheads.h"
#include "core/model/annotation/KindDimensionOps.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/base/ModelIO.h"
#include "core/model/entities/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Measures the radius or diameter of a circle and draws it as a line from the circle to a chosen
// end, with one arrowhead, a text and an optional centre mark. The record holds centre, radius,
// direction and distance; the circle point and the line end are computed from these. Makers and
// most edits set them, rebuild the two-point path and call LayoutRadialDimension, which places the
// text and its leader and drops the cached text box. BuildRadialDimCache then makes the text and
// line pieces again for drawing. An associated dimension follows its circle by being made anew
// through Remake.
constexpr double kPi = std::numbers::pi;
// The horizontal line a DXF text position is projected on is this many radii long.
constexpr double kProjectionLength = 100.0;

// Id 0 marks a dimension without association; IsRadialDimAssociated tests for an id above zero.
void ClearAssociation(CRadialDimData& d)
{
    d.AnchorCurveId = 0;
    d.AnchorIndex = 0;
}

// Any earlier record of c is destroyed here, so pointers to it are invalid after this call. The
// kind must be set before GetRadialDimData, which would otherwise return null and break the
// dereference.
CRadialDimData& NewRecord(CCurve& c)
{
    c.Clear(false, false);
    c.record = std::make_unique<CRadialDimData>();
    c.kind = CurveKind::RadialDim;
    return *GetRadialDimData(c);
}

// LayoutRadialDimension does not touch the path, so code that changes the centre, radius, angle or
// distance has to call this as well.
void RebuildPath(CCurve& c, const CRadialDimData& d)
{
    const CPoint2D a = d.CirclePoint(), b = d.LineEnd();
    c.path.reset();
    c.AddPoint(a.x, a.y);
    c.AddPoint(b.x, b.y);
}

// The dimension made again on the target's circle at the same distance from
// the circle and in the same direction; the association is cleared instead
// when the target no longer offers a circle there.
void Remake(CCurve& c, CCurve& target, int segment)
{
    CRadialDimData* d = GetRadialDimData(c);
    double r = 0.0;
    CPoint2D centre;
    if (!CanTakeRadialDim(target, segment) || !GetCircleForRadialDim(target, segment, r, centre)) {
        ClearAssociation(*d);
        return;
    }
    // MakeRadialDimension replaces the record d points to, so the old values are copied first. The
    // copy also keeps the style alive that p.Style points to during the call.
    const CRadialDimData copy(*d);
    // Making the dimension clears the entity, so its flags and erase mark are saved beforehand.
    const uint16_t keptFlags = c.flags;
    const int16_t keptErase = c.eraseMark;
    RadialDimPickParams p;
    p.Entity = &target;
    p.Segment = segment;
    // The gap between circle and line end is kept, not the distance from the centre: radius 10 and
    // distance 15 on a circle grown to radius 20 give 25, still 5 outside.
    p.PickPoint = DimPolar(centre, copy.DimAngle, copy.DimDistance - copy.CircleRadius + r);
    p.TextAngle = copy.TextAngle;
    p.TextAngleSet = copy.TextAngleSet;
    p.Text = copy.Text;
    p.Style = &copy.Style;
    p.Diameter = copy.Diameter;
    MakeRadialDimension(c, p);
    // A follow leaves the entity's selection and erase mark as they were.
    c.flags = static_cast<uint16_t>(keptFlags | CurveFlag::GeometryChanged);
    c.eraseMark = keptErase;
}

}  // namespace

// --- record ---------------------------------------------------------------------------------------

CRadialDimData::CRadialDimData()
    : Centre(DimPoint()), TextLeaderStart(DimPoint()), TextLeaderEnd(DimPoint()),
      DimLinePrims(std::make_unique<CPrimitiveList>()), CentreMarkPrims(std::make_unique<CPrimitiveList>())
{
    TextPos = DimPoint();
}

void CRadialDimData::Write(CMemFile& file) const
{
    // Field order and widths are the stream format and must match Read. The measure is left out
    // because it follows from the radius and the Diameter flag.
    WriteValue(file, CircleRadius);
    WriteValue(file, DimDistance);
    WriteValue(file, DimAngle);
    WriteDimPoint(file, Centre);
    WriteValue(file, Diameter);
    WriteValue(file, AnchorCurveId);
    WriteValue(file, AnchorIndex);
    WriteDimPoint(file, TextLeaderStart);
    WriteDimPoint(file, TextLeaderEnd);
    WritePlacedText(file);
}

bool CRadialDimData::Read(CMemFile& file)
{
    // Read into a separate record first, so a failed read returns false without changing this one.
    CRadialDimData staged;
    staged.CircleRadius = ReadDimDouble(file);
    staged.DimDistance = ReadDimDouble(file);
    staged.DimAngle = ReadDimDouble(file);
    staged.Centre = ReadDimPoint(file);
    staged.Diameter = ReadValue<uint8_t>(file);
    staged.AnchorCurveId = ReadValue<int32_t>(file);
    staged.AnchorIndex = ReadValue<int32_t>(file);
    staged.TextLeaderStart = ReadDimPoint(file);
    staged.TextLeaderEnd = ReadDimPoint(file);
    if (!staged.ReadPlacedText(file))
        return false;
    *this = staged;
    // A Diameter value of 1 means diameter; any other value is treated as a radius. For radius 10
    // the measure is 20 or 10.
    Measure = Diameter == 1 ? 2.0 * CircleRadius : CircleRadius;
    return true;
}

bool CRadialDimData::CanTake(CCurve& target, int segment) const
{
    return CanTakeRadialDim(target, segment);
}

std::optional<CPoint2D> CRadialDimData::FirstPoint(const CCurve&) const
{
    return CirclePoint();
}

std::optional<CPoint2D> CRadialDimData::SecondPoint(const CCurve&) const
{
    return CirclePoint();
}

void CRadialDimData::GetArrowheads(const CCurve&, DimensionArrowheads& out) const
{
    out.kind1 = Style.arrow1Kind;
    out.tip1 = CirclePoint();
    // The arrow sits on the circle and turns by half a turn depending on which side of the circle
    // the line lies. A line end exactly on the circle counts as outside, as in the layout.
    out.angle1 = DimDistance < CircleRadius ? DimAngle : DimAngle + kPi;
    // There is no second arrowhead, which a size of zero expresses.
    out.size2 = 0.0;
}

CPoint2D CRadialDimData::CirclePoint() const
{
    return DimPolar(Centre, DimAngle, CircleRadius);
}

CPoint2D CRadialDimData::LineEnd() const
{
    return DimPolar(Centre, DimAngle, DimDistance);
}

void CRadialDimData::Move(CCurve& self, double dx, double dy)
{
    // Radius, angle and distance are relative to the centre, so shifting these points is enough.
    for (CPoint2D* p : {&Centre, &TextPos, &TextLeaderStart, &TextLeaderEnd}) {
        p->x += dx;
        p->y += dy;
    }
    ClearAssociation(*this);
    RebuildPath(self, *this);
    LayoutRadialDimension(self);
}

void CRadialDimData::Rotate(CCurve& self, const CPoint2D& centre, double angle)
{
    // The rotated TextPos matters when the user placed the text; otherwise the layout computes it
    // again. The same holds for an automatic text angle.
    RotatePointAbout(Centre, centre, angle);
    RotatePointAbout(TextPos, centre, angle);
    DimAngle += angle;
    TextAngle += angle;
    ClearAssociation(*this);
    RebuildPath(self, *this);
    LayoutRadialDimension(self);
}

void CRadialDimData::Scale(CCurve& self, const CPoint2D& centre, double factor)
{
    ScalePointAbout(Centre, centre, factor);
    ScalePointAbout(TextPos, centre, factor);
    // Radius and distance grow together, so the line end stays on the same side of the circle, and
    // the measured value changes with them: radius 10 scaled by 2 reads 20.
    CircleRadius *= factor;
    DimDistance *= factor;
    Style.featureScale = static_cast<float>(Style.featureScale * factor);
    ClearAssociation(*this);
    UpdateMeasure(self);
    RebuildPath(self, *this);
    LayoutRadialDimension(self);
}

void CRadialDimData::Mirror(CCurve& self, const CPoint2D& a, const CPoint2D& b)
{
    MirrorPointAbout(Centre, a, b);
    MirrorPointAbout(TextPos, a, b);
    CCurve::MirrorAngle(DimAngle, a, b);
    CCurve::MirrorAngle(TextAngle, a, b);
    NormalizeAngleInRange(DimAngle, 0.0, 2.0 * kPi);
    NormalizeAngleInRange(TextAngle, 0.0, 2.0 * kPi);
    ClearAssociation(*this);
    RebuildPath(self, *this);
    LayoutRadialDimension(self);
}

void CRadialDimData::ScaleXY(CCurve& self, const CPoint2D& centre, double sx, double sy)
{
    // ScalePolarXY changes the angle it is given, so the radius and the length each start from
    // their own copy of the old angle.
    double t = DimAngle;
    double radius = CircleRadius;
    CCurve::ScalePolarXY(radius, t, sx, sy);
    double t2 = DimAngle;
    double length = DimDistance;
    CCurve::ScalePolarXY(length, t2, sx, sy);
    CircleRadius = radius;
    DimDistance = length;
    CCurve::ScalePointXY(Centre, centre, sx, sy);
    // The line end is rebuilt from the scaled centre, angle and length, and the call below takes
    // distance and direction from this point again.
    TextPos = DimPolar(Centre, t, DimDistance);
    Style.featureScale = static_cast<float>(Style.featureScale * std::sqrt(std::fabs(sx * sy)));
    ClearAssociation(*this);
    SetRadialDimLinePoint(self, TextPos);
}

void CRadialDimData::Slant(CCurve& self, const CTransform2D& transform)
{
    // Both points are computed from Centre, so they must be taken before Centre itself is
    // transformed.
    CPoint2D a = CirclePoint(), b = LineEnd();
    transform.TransformPoint(Centre);
    transform.TransformPoint(a);
    transform.TransformPoint(b);
    transform.TransformPoint(TextPos);
    // The radius becomes the distance between the transformed centre and circle point. The leading
    // :: is needed because the member DimDistance hides the free function of that name.
    CircleRadius = ::DimDistance(Centre, a);
    ClearAssociation(*this);
    SetRadialDimLinePoint(self, b);
}

void CRadialDimData::GripPoints(CCurve&, CPointList& list)
{
    const CPoint2D a = CirclePoint(), b = LineEnd();
    list.AddPoint(a.x, a.y);
    list.AddPoint(b.x, b.y);
    list.AddPoint(TextPos.x, TextPos.y);
}

void CRadialDimData::MoveGrip(CCurve& self, double x, double y, int index)
{
    const CPoint2D p = DimPoint(x, y);
    // The cases follow the order of GripPoints: circle point, line end, text. For the first, a
    // position closer to the centre than the tolerance is ignored, since it gives no usable
    // direction; the line keeps its length otherwise. None of these grips changes the centre or
    // radius, so the association is kept.
    switch (index) {
    case 0:
        // The circle point turns the dimension about the centre.
        if (ManhattanDistance(p, Centre) >= kDimPointTolerance)
            SetRadialDimLinePoint(self, DimPolar(Centre, std::atan2(y - Centre.y, x - Centre.x), DimDistance));
        break;
    case 1: SetRadialDimLinePoint(self, p); break;
    case 2:
        TextPos = p;
        // Without this mark the layout would replace the position just set by its automatic one.
        TextPlacedByUser = 1;
        LayoutRadialDimension(self);
        break;
    default: break;
    }
}

void CRadialDimData::SecondaryGripPoints(CCurve& self, CPointList& list)
{
    CDimensionData::SecondaryGripPoints(self, list);
    list.AddPoint(Centre.x, Centre.y);
}

std::optional<CPoint2D> CRadialDimData::MoveSecondaryGrip(CCurve& self, double x, double y, int index)
{
    if (index == 0) {
        CDimensionData::MoveSecondaryGrip(self, x, y, index);
    } else if (index == 1) {
        // A centre moved by hand no longer belongs to the associated circle. Radius, angle and
        // distance are kept, so circle point and line end shift along with it.
        ClearAssociation(*this);
        Centre = DimPoint(x, y);
        RebuildPath(self, *this);
        LayoutRadialDimension(self);
    }
    return std::nullopt;
}

void CRadialDimData::UpdateMeasure(const CCurve&)
{
    Measure = Diameter == 1 ? 2.0 * CircleRadius : CircleRadius;
}

bool CRadialDimData::BuildCache(CCurve& self, CDrawContext* dc)
{
    return BuildRadialDimCache(self, dc) == 1;
}

// --- makers and queries ---------------------------------------------------------------------------

CRadialDimData* GetRadialDimData(const CCurve& c)
{
    if (c.GetKind() != CurveKind::RadialDim)
        return nullptr;
    return dynamic_cast<CRadialDimData*>(c.GetRecord());
}

void MakeRadialDimension(CCurve& c, RadialDimPickParams params)
{
    CRadialDimData& d = NewRecord(c);
    d.Text = ExpandTextCodes(params.Text);
    if (params.Entity) {
        double r = 0.0;
        CPoint2D centre;
        if (GetCircleForRadialDim(*params.Entity, params.Segment, r, centre)) {
            d.CircleRadius = r;
            d.Centre = DimPoint(centre.x, centre.y);
        }
        // The association is the entity's id with the segment number, the same pair that
        // FollowRadialDimAnchor later hands to Remake.
        d.AnchorCurveId = params.Entity->id;
        d.AnchorIndex = params.Segment;
    }
    d.Diameter = params.Diameter;
    d.TextAngle = params.TextAngle;
    d.TextAngleSet = params.TextAngleSet;
    if (params.Style)
        d.Style.Copy(*params.Style);
    // Has to come after the centre, radius and style, as it measures from the centre and reads the
    // style's text placing.
    SetRadialDimLinePoint(c, params.PickPoint);
    FinishDimensionChange(c);
}

void MakeRadialDimensionFull(CCurve& c, RadialDimParams params)
{
    CRadialDimData& d = NewRecord(c);
    d.Text = ExpandTextCodes(params.Text);
    d.Centre = DimPoint(params.Centre.x, params.Centre.y);
    d.CircleRadius = DimDistance(params.Centre, params.CirclePoint);
    d.TextPos = DimPoint(params.TextPos.x, params.TextPos.y);
    // Set before the line is placed, so that SetRadialDimLinePoint keeps the given text position
    // even if the style asks for manual placing.
    d.TextPlacedByUser = 1;
    d.Diameter = params.Diameter;
    d.TextAngle = params.TextAngle;
    d.TextAngleSet = params.TextAngleSet;
    if (params.Style)
        d.Style.Copy(*params.Style);
    CCurve radius, horizontal;
    radius.MakeSegment(d.Centre, params.CirclePoint, CurveKind::Line);
    MakeLineCenteredAt(horizontal, d.TextPos, 0.0, kProjectionLength * d.CircleRadius);
    CPointList hits;
    GetIntersections(radius, horizontal, hits, IntersectMode::General);
    // The line end is where the horizontal through the text meets the radius. With centre (0, 0),
    // circle point (6, 8) and text at (20, 4) they meet at (3, 4), so the distance is 5 within a
    // radius of 10. Without a hit, the midpoint between text and circle point is used: (13, 10)
    // for a text at (20, 12).
    const CPoint2D pick =
        hits.IsEmpty() ? DimMidpoint(d.TextPos, params.CirclePoint) : DimPoint(hits.GetAt(0)->x, hits.GetAt(0)->y);
    SetRadialDimLinePoint(c, pick);
    FinishDimensionChange(c);
}

bool CanTakeRadialDim(CCurve& target, int segment)
{
    // The answer depends on the entity kind, so it comes from that kind's operations; the circle
    // lookup below is dispatched the same way.
    return GetKindDimensionOps(target.GetKind()).TakesRadialDim(target, segment);
}

bool GetCircleForRadialDim(CCurve& target, int segment, double& radius, CPoint2D& centre)
{
    return GetKindDimensionOps(target.GetKind()).RadialCircle(target, segment, radius, centre);
}

CPoint2D GetRadialDimPoint(const CCurve& c)
{
    const CRadialDimData* d = GetRadialDimData(c);
    return d ? d->CirclePoint() : DimPoint();
}

CPoint2D GetRadialDimLineEnd(const CCurve& c)
{
    const CRadialDimData* d = GetRadialDimData(c);
    return d ? d->LineEnd() : DimPoint();
}

// --- layout ---------------------------------------------------------------------------------------

void SetRadialDimLinePoint(CCurve& c, const CPoint2D& pick)
{
    CRadialDimData* d = GetRadialDimData(c);
    if (!d)
        return;
    // With manual placing in the style, the first pick also becomes the text position. Later calls
    // find the mark set and move the line without moving the text.
    if (d->Style.placeTextManually == 1 && d->TextPlacedByUser == 0) {
        d->TextPlacedByUser = 1;
        d->TextPos = DimPoint(pick.x, pick.y);
    }
    // Distance and direction are both taken from the centre: centre (0, 0) and pick (3, 4) give 5
    // and about 0.927 radians. The radius is left as it is.
    d->DimDistance = DimDistance(d->Centre, pick);
    d->DimAngle = std::atan2(pick.y - d->Centre.y, pick.x - d->Centre.x);
    d->UpdateMeasure(c);
    RebuildPath(c, *d);
    LayoutRadialDimension(c);
}

void LayoutRadialDimension(CCurve& c)
{
    CRadialDimData* d = GetRadialDimData(c);
    if (!d)
        return;
    CDimensionStyle& st = d->Style;
    // The prefix is set before the texts are measured, since the measuring takes the style, and
    // the resulting size decides text position and box.
    st.textBefore = d->Diameter == 1 ? kDiameterPrefix : kRadiusPrefix;
    st.textAfter.clear();
    // Dropping the box makes BuildRadialDimCache run in full at the next draw; while it exists,
    // that function returns at once.
    d->TextBoxPath.reset();
    d->UpdateMeasure(c);
    const DimensionTextSizes sizes = MeasureDimensionTexts(st, d->Text, d->Measure, true);
    const double W = sizes.widths[8], H = sizes.heights[8];
    const double s = st.featureScale;
    const double g = static_cast<double>(st.textOffset) * s;
    const bool inside = d->DimDistance < d->CircleRadius;
    // An explicitly set angle is kept. Otherwise alignment 0 gives horizontal text, 1 gives text
    // along the line, and other values follow the line inside the circle and are horizontal
    // outside it.
    if (d->TextAngleSet == 0) {
        if (st.textAlignment == 0)
            d->TextAngle = 0.0;
        else if (inside || st.textAlignment == 1)
            d->TextAngle = d->DimAngle;
        else
            d->TextAngle = 0.0;
    }
    NormalizeAngleInRange(d->TextAngle, -kHalfPi, kHalfPi);
    const CPoint2D B = d->LineEnd();
    if (d->TextPlacedByUser == 0) {
        if (inside) {
            // Inside the circle the text goes from the line end towards the centre, half its width
            // plus the gap away, so its near edge clears the line end.
            d->TextPos = DimPolar(B, d->DimAngle + kPi, g + W / 2.0);
        } else if (st.textAlignment == 1) {
            d->TextPos = DimPolar(B, d->DimAngle, g + W / 2.0);
        } else {
            // Text that does not follow the line is set off sideways, away from the centre. With
            // arrow size 2, offset 1, scale 1 and width 10, m is 5 + 5 = 10, so a line end at (15,
            // 0) right of the centre puts the text at (25, 0). A line end straight above or below
            // the centre sends it left.
            const double m = (2.0 * st.arrowSize + st.textOffset) * s + W / 2.0;
            d->TextPos = DimPoint(B.x > d->Centre.x ? B.x + m : B.x - m, B.y);
        }
        // Raised text moves at right angles to its own direction by the gap plus half its height:
        // gap 1 and height 4 give 3.
        if (st.textVerticalPlacement > 0)
            d->TextPos = DimPolar(d->TextPos, d->TextAngle + kHalfPi, g + H / 2.0);
    }
    // Start and end coincide at first, which stands for no leader: BuildRadialDimCache skips one
    // no longer than the tolerance.
    d->TextLeaderStart = B;
    d->TextLeaderEnd = B;
    CCurve box, leader;
    MakeRotatedRectangle(box, d->TextPos, W / 2.0 + g, H / 2.0 + g, d->TextAngle);
    leader.MakeSegment(B, d->TextPos, CurveKind::Line);
    // The leader aims at the text centre but stops at the padded box. For a line end (15, 0), text
    // at (25, 0), width 10 and gap 1 the box starts at x = 19, so the leader runs from 15 to 19.
    const CPointList hits = DimIntersections(leader, box);
    if (!hits.IsEmpty())
        d->TextLeaderEnd = DimPoint(hits.GetAt(0)->x, hits.GetAt(0)->y);
    c.InvalidateCache();
}

PathObjPtr BuildRadialDimTextBox(CCurve& c, const DimensionTextSizes* sizes)
{
    CRadialDimData* d = GetRadialDimData(c);
    return d ? d->BuildTextBox(c, sizes) : nullptr;
}

int BuildRadialDimCache(CCurve& c, CDrawContext* dc)
{
    CRadialDimData* d = GetRadialDimData(c);
    if (!d)
        return 0;
    if (d->TextBoxPath)
        return 1;
    CDimensionStyle& st = d->Style;
    // The prefix is no part of the stream: a record just read has none yet.
    st.textBefore = d->Diameter == 1 ? kDiameterPrefix : kRadiusPrefix;
    // The piece lists may be absent from a record, so they are made here before being dereferenced
    // below.
    if (!d->DimLinePrims)
        d->DimLinePrims = std::make_unique<CPrimitiveList>();
    if (!d->CentreMarkPrims)
        d->CentreMarkPrims = std::make_unique<CPrimitiveList>();
    d->UpdateMeasure(c);
    const DimensionTextSizes sizes = MeasureDimensionTexts(st, d->Text, d->Measure, true);
    d->TextBoxPath = BuildRadialDimTextBox(c, &sizes);
    BuildDimensionTextBlock(c, *d, d->TextPos, d->TextAngle, sizes, true);

    const auto [dimColour, extColour, dimPattern, ext1, ext2, patternScale] = ResolveDimensionLineStyles(c, dc, st);
    const CPoint2D A = d->CirclePoint(), B = d->LineEnd();
    CPrimitiveList& lines = *d->DimLinePrims;
    // The list is filled from scratch; without clearing it, pieces of the previous layout would be
    // drawn too.
    lines.RemoveAll();
    lines.AddStyledLine(A.x, A.y, B.x, B.y, dimPattern, patternScale, dimColour);
    if (ManhattanDistance(d->TextLeaderStart, d->TextLeaderEnd) > kDimPointTolerance)
        lines.AddStyledLine(d->TextLeaderStart.x, d->TextLeaderStart.y, d->TextLeaderEnd.x, d->TextLeaderEnd.y,
                            dimPattern, patternScale, dimColour);

    CPrimitiveList& marks = *d->CentreMarkPrims;
    marks.RemoveAll();
    const double cx = d->Centre.x, cy = d->Centre.y, r = d->CircleRadius;
    const double m = static_cast<double>(st.featureScale) * st.centerMarkSize;
    // Structured bindings are passed in by name: not every compiler captures them.
    auto mark = [&marks, pattern = ext1, scale = patternScale, colour = extColour](double x0, double y0, double x1,
                                                                                   double y1) {
        marks.AddStyledLine(x0, y0, x1, y1, pattern, scale, colour);
    };
    // Type 2 adds four centre lines around the cross drawn below, with a gap of m between them.
    // For radius 10 and m = 1, each runs from 11 to 2 units from the centre, while the cross
    // reaches 1.
    if (st.centerMarkType == 2) {
        mark(cx - (r + m), cy, cx - 2 * m, cy);
        mark(cx + (r + m), cy, cx + 2 * m, cy);
        mark(cx, cy - (r + m), cx, cy - 2 * m);
        mark(cx, cy + (r + m), cx, cy + 2 * m);
    }
    // The small cross belongs to types 1 and 2; other types leave the list empty.
    if (st.centerMarkType == 1 || st.centerMarkType == 2) {
        mark(cx - m, cy, cx + m, cy);
        mark(cx, cy - m, cx, cy + m);
    }
    return 1;
}

int DrawRadialDimension(CCurve& c, CDrawContext& dc)
{
    CRadialDimData* d = GetRadialDimData(c);
    // Pieces and text must be up to date before anything is drawn, so the cache is built first, or
    // reused if its text box still exists.
    if (!d || BuildRadialDimCache(c, &dc) != 1)
        return 0;
    const CDimensionStyle& st = d->Style;
    {
        DimensionDrawScope scope(c, dc);
        scope.DrawPrimitives(d->CentreMarkPrims.get(), st.extLineWeight);
        scope.DrawPrimitives(d->DimLinePrims.get(), st.dimLineWeight);
        scope.DrawTextFrame(d->TextBoxPath.get());
        DimensionArrowheads arrow;
        d->GetArrowheads(c, arrow);
        // A negative arrow kind is raised to 0 before the cast, as -1 would turn into a huge
        // unsigned number.
        DrawArrowhead(dc, static_cast<uint32_t>(std::max<int>(arrow.kind1, 0)),
                      static_cast<double>(st.featureScale) * st.arrowSize, arrow.tip1, arrow.angle1,
                      scope.ArrowColour());
    }
    DrawDimensionGenerated(c, dc);
    return 1;
}

// --- association ----------------------------------------------------------------------------------

bool IsRadialDimAssociated(const CCurve& c)
{
    const CRadialDimData* d = GetRadialDimData(c);
    return d && d->AnchorCurveId > 0;
}

void FollowRadialDimAnchor(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change)
{
    CRadialDimData* d = GetRadialDimData(c);
    CCurve* e = d ? StartDimFollow(c, curves, onlyIfChanged, change) : nullptr;
    if (!e)
        return;
    // Remake replaces the record, so d must not be used after this call. The index is passed by
    // value and therefore stays valid.
    Remake(c, *e, d->AnchorIndex);
}

void ReassociateRadialDim(CCurve& c, CQVKCurves& curves, bool onlyIfChanged)
{
    CRadialDimData* d = GetRadialDimData(c);
    // Dimensions that already have an association are left alone, and so are unchanged ones when
    // onlyIfChanged is set.
    if (!d || (onlyIfChanged && !c.IsGeometryChanged()) || IsRadialDimAssociated(c))
        return;
    int32_t id = 0, index = 0;
    curves.FindRadialDimCircle(d->Centre, d->CircleRadius, id, index);
    // No matching circle was found, so the dimension stays as it is, without association.
    if (id < 1)
        return;
    if (CCurve* e = curves.FindCurveById(id))
        RecreateRadialDim(c, *e, index);
}

int RecreateRadialDim(CCurve& c, CCurve& target, int segment)
{
    if (!GetRadialDimData(c) || !CanTakeRadialDim(target, segment))
        return 0;
    // Remake may still clear the association if the target yields no circle for this segment, so a
    // result of 1 means that the target was accepted.
    Remake(c, target, segment);
    return 1;
}

void CQVKCurves::FindRadialDimCircle(const CPoint2D& centre, double radius, int32_t& id, int32_t& index) const
{
    // Both outputs start at zero, and an id of 0 tells the caller that nothing matched.
    id = index = 0;
    // Centre and radius must both agree within the tolerance. The centre is compared by the sum of
    // the x and y differences, so offsets in both directions add up.
    auto matches = [&](double r, double x, double y) {
        return std::fabs(x - centre.x) + std::fabs(y - centre.y) < kDimPointTolerance &&
               std::fabs(r - radius) < kDimPointTolerance;
    };
    for (int i = 0; i < GetSize(); ++i) {
        CCurve* e = GetAt(i);
        if (!IsAnchorCandidate(*this, *e) || !CanTakeRadialDim(*e, -1))
            continue;
        // A circle or an arc is one circle; a polyline offers its own
        // segments, a region its segments by region-wide number, the outline
        // first.
        const int count = std::max(1, GetKindDimensionOps(e->GetKind()).DimSegmentCount(*e));
        for (int s = 0; s < count; ++s) {
            double r = 0.0;
            CPoint2D c;
            // Segments that offer no circle are passed over. The first match in collection order
            // wins, so of several equal circles the earliest is taken.
            if (GetCircleForRadialDim(*e, s, r, c) && matches(r, c.x, c.y)) {
                id = e->id;
                index = s;
                return;
            }
        }
    }
}
