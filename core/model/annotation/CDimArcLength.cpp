/*
 * Keeps, lays out, draws and edits a dimension that shows the length of a circular arc on a second
 * arc about the same centre. The record holds the measured arc as centre, radius and
 * counter-clockwise angles in radians, and DimRadius says where the dimension arc lies. Creation
 * swaps a fresh record into the curve, fills in the arc and runs the layout, which ends in
 * Rebuild; edits change the stored numbers and reach Rebuild too. Drawing uses line pieces from a
 * cache made on demand. An anchor id and segment index tie the dimension to the entity it
 * measures, and are dropped, put back or searched for as that entity changes.
 */
#include "core/model/annotation/CDimArcLength.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/CTransform2D.h"
#include "core/model/entities/CCurve.h"
#include "core/model/annotation/CDimAngularLayout.h"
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

namespace {

using arcdim::Direction;
using arcdim::Distance;
using arcdim::PointAt;
using arcdim::ReadPoint;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kOneThird = 0.3333333333333333;
// Serves both as the tolerance on matrix elements in Slant and as the distance below which two
// points count as one in the arc search.
constexpr double kSame = 1e-7;
// The arc length mark of the dimension text.
constexpr const char* kArcSymbol = "A";

// Counts a region's islands after its own path, so that the indexes below the result cover the
// region-wide numbers SegmentAt takes. A path of 4 segments with islands of 1 and 3 gives 8,
// indexes 0 to 7.
int SegmentCount(CCurve& e)
{
    int n = e.get_num_tratti_curve(e.GetPath(1));
    if (e.GetKind() == CurveKind::Region)
        for (int i = 0; i < GetIslandCount(e); ++i)
            if (CCurve* island = GetIsland(e, i))
                n += island->get_num_tratti_curve(island->GetPath(1));
    return n;
}

void Changed(CCurve& c)
{
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}

// Measure, path and text layout again for the stored arcs.
void Rebuild(CCurve& c, CArcLengthDimData& d)
{
    // The length comes from the measured radius, not from DimRadius, so dragging the dimension arc
    // in or out leaves it alone. A sweep of 1.5 on radius 10 gives 15. UpdateMeasure holds the
    // same formula; change the two together.
    d.Measure = (d.EndAngle - d.StartAngle) * d.ArcRadius;
    // The old path has to go before the points are added, or the new outline would be appended to
    // it. The outline runs from the measured start to the dimension arc, along that arc, and back
    // to the measured end.
    c.path.reset();
    c.FreeDerivedPath();
    const CPoint2D s0 = GetArcLengthDimStart(c);
    const CPoint2D d0 = GetArcLengthDimArcStart(c);
    const CPoint2D s1 = GetArcLengthDimEnd(c);
    c.AddPoint(s0.x, s0.y);
    c.AddPoint(d0.x, d0.y);
    c.AddArc(d.ArcCenter.x, d.ArcCenter.y, d.DimRadius, d.StartAngle, d.EndAngle - d.StartAngle, 1, false);
    c.AddPoint(s1.x, s1.y);
    if (c.path)
        c.UpdatePathBox(c.path.get());
    FitArcLengthDimText(c);
}

// The start is normalised first because the end is then placed relative to it. The sweep is later
// taken as end minus start, so the two must not be normalised independently.
void NormaliseAngles(CArcLengthDimData& d)
{
    NormalizeAngleInRange(d.StartAngle, 0.0, kTwoPi);
    NormalizeAngleFrom(d.EndAngle, d.StartAngle);
}

}  // namespace

// --- the record ----------------------------------------------------------------------------------

CArcLengthDimData::CArcLengthDimData() = default;

// The order and types here are the stored format and must match Read field by field, with the
// shared tail last.
void CArcLengthDimData::Write(CMemFile& file) const
{
    WriteValue(file, ArcRadius);
    WriteValue(file, StartAngle);
    WriteValue(file, EndAngle);
    WriteDimPoint(file, ArcCenter);
    WriteValue(file, AnchorCurveId);
    WriteValue(file, AnchorIndex);
    WriteValue(file, DimRadius);
    WriteArcTail(file);
}

bool CArcLengthDimData::Read(CMemFile& file)
{
    // Reads into a local record, so that a failure on the way leaves this one untouched.
    CArcLengthDimData r;
    r.ArcRadius = ReadValue<double>(file);
    r.StartAngle = ReadValue<double>(file);
    r.EndAngle = ReadValue<double>(file);
    r.ArcCenter = ReadPoint(file);
    r.AnchorCurveId = ReadValue<int32_t>(file);
    r.AnchorIndex = ReadValue<int32_t>(file);
    r.DimRadius = ReadValue<double>(file);
    if (!r.ReadArcTail(file))
        return false;
    // The tail reader checks only its own values; the numbers read here need their own test before
    // they are taken over.
    if (!arcdim::AllFinite({r.ArcRadius, r.StartAngle, r.EndAngle, r.ArcCenter.x, r.ArcCenter.y, r.DimRadius}))
        return false;
    *this = r;
    // Texts and text box are derived, not stored. Clearing the box also makes the next cache build
    // run, since that build stops early while a box exists.
    GeneratedTexts->RemoveAllCurves();
    TextBoxPath.reset();
    return true;
}

void CArcLengthDimData::UpdateMeasure(const CCurve& /*self*/)
{
    Measure = (EndAngle - StartAngle) * ArcRadius;
}

bool CArcLengthDimData::BuildCache(CCurve& self, CDrawContext* dc)
{
    return BuildArcLengthDimCache(self, dc) != 0;
}

bool CArcLengthDimData::CanTake(CCurve& target, int segment) const
{
    return CanTakeArcLengthDim(target, segment) != 0;
}

// --- whole-entity changes ------------------------------------------------------------------------

void CArcLengthDimData::Move(CCurve& self, double dx, double dy)
{
    // The angles and radii do not depend on position, so the centre and the text are the only
    // stored points to shift; Rebuild derives the rest.
    for (CPoint2D* p : {&ArcCenter, &TextPos}) {
        p->x += dx;
        p->y += dy;
    }
    Rebuild(self, *this);
}

void CArcLengthDimData::Rotate(CCurve& self, const CPoint2D& centre, double angle)
{
    // Turning the dimension by itself breaks its tie to the measured entity.
    // FollowArcLengthDimAnchor saves the id and index beforehand and restores them when the
    // dimension changes along with its entity.
    AnchorCurveId = AnchorIndex = 0;
    RotatePointAbout(ArcCenter, centre, angle);
    RotatePointAbout(TextPos, centre, angle);
    // Both ends turn by the same angle, so the sweep and with it the measure stay the same. The
    // angles may leave the range 0 to 2 pi here.
    StartAngle += angle;
    EndAngle += angle;
    TextAngle += angle;
    Rebuild(self, *this);
}

void CArcLengthDimData::Scale(CCurve& self, const CPoint2D& centre, double factor)
{
    AnchorCurveId = AnchorIndex = 0;
    ScalePointAbout(ArcCenter, centre, factor);
    ScalePointAbout(TextPos, centre, factor);
    // Both radii grow together, so the measure grows by the factor as well. The feature scale
    // follows, which keeps sizes such as the extension line offset in proportion.
    ArcRadius *= factor;
    DimRadius *= factor;
    Style.featureScale = static_cast<float>(Style.featureScale * factor);
    Rebuild(self, *this);
}

void CArcLengthDimData::Mirror(CCurve& self, const CPoint2D& a, const CPoint2D& b)
{
    AnchorCurveId = AnchorIndex = 0;
    CCurve::MirrorPoint(ArcCenter, a, b);
    CCurve::MirrorPoint(TextPos, a, b);
    MirrorArcAngles(a, b);
    Rebuild(self, *this);
}

void CArcLengthDimData::ScaleXY(CCurve& self, const CPoint2D& centre, double sx, double sy)
{
    // An unequal scaling would make the arc elliptical: the arc keeps its
    // shape at the mean scale, its centre and angles follow the scaling.
    AnchorCurveId = AnchorIndex = 0;
    // The geometric mean of the two scales: 4 and 1 give 2. The absolute value keeps the root real
    // when one of them is negative.
    const double g = std::sqrt(std::fabs(sx * sy));
    CCurve::ScalePointXY(ArcCenter, centre, sx, sy);
    CCurve::ScalePointXY(TextPos, centre, sx, sy);
    ArcRadius *= g;
    DimRadius *= g;
    CCurve::ScaleAngleXY(StartAngle, sx, sy);
    CCurve::ScaleAngleXY(EndAngle, sx, sy);
    // A negative product is a reflection and reverses the arc's sense. With sx -1 and sy 1 an arc
    // from 0 to 90 degrees maps to 180 and 90; swapped, it runs counter-clockwise from 90 to 180.
    if (sx * sy < 0.0) {
        std::swap(StartAngle, EndAngle);
        NormaliseAngles(*this);
    }
    NormaliseAngles(*this);
    Style.featureScale = static_cast<float>(Style.featureScale * g);
    LayoutArcLengthDimension(self, TextPos);
}

void CArcLengthDimData::Slant(CCurve& self, const CTransform2D& transform)
{
    const double m00 = transform.GetElement(0, 0), m01 = transform.GetElement(0, 1);
    const double m10 = transform.GetElement(1, 0), m11 = transform.GetElement(1, 1);
    // Only maps that keep circles circular and axes on axes.
    if (std::fabs(m01) > kSame || std::fabs(m10) > kSame || std::fabs(std::fabs(m00) - std::fabs(m11)) > kSame)
        return;
    const double f = std::sqrt(std::fabs(m00 * m11));
    // Taken before the centre and angles change, because it is computed from them. It is
    // transformed as a point and later tells the layout how far out the dimension arc lies.
    CPoint2D through = GetArcLengthDimArcStart(self);
    AnchorCurveId = AnchorIndex = 0;
    transform.TransformPoint(ArcCenter);
    transform.TransformPoint(through);
    ArcRadius *= f;
    DimRadius *= f;
    transform.TransformAngle(StartAngle);
    transform.TransformAngle(EndAngle);
    // A negative determinant is a reflection. Diagonal elements 2 and -2 give a factor of 2 and
    // turn 0 to 90 degrees into 0 and -90; the swap restores the counter-clockwise order.
    if (m00 * m11 - m01 * m10 < 0.0)
        std::swap(StartAngle, EndAngle);
    NormaliseAngles(*this);
    Style.featureScale = static_cast<float>(Style.featureScale * f);
    LayoutArcLengthDimension(self, through);
}

void CArcLengthDimData::GripPoints(CCurve& self, CPointList& list)
{
    // This order is the index MoveGrip switches on: 0 and 1 are the measured ends, 2 to 4 lie on
    // the dimension arc, 5 is the text.
    for (const CPoint2D& p : {GetArcLengthDimStart(self), GetArcLengthDimEnd(self), GetArcLengthDimArcStart(self),
                              GetArcLengthDimArcEnd(self), GetArcLengthDimArcGripPoint(self), TextPos})
        list.AddPoint(p.x, p.y);
}

void CArcLengthDimData::SecondaryGripPoints(CCurve& self, CPointList& list)
{
    // MoveSecondaryGrip hands index 0 to the base class and takes 1 as the centre, so the base
    // points must come first.
    CDimensionData::SecondaryGripPoints(self, list);
    list.AddPoint(ArcCenter.x, ArcCenter.y);
}

std::optional<CPoint2D> CArcLengthDimData::MoveSecondaryGrip(CCurve& self, double x, double y, int index)
{
    if (index == 0)
        return CDimensionData::MoveSecondaryGrip(self, x, y, index);
    // The centre carries the whole dimension along.
    if (index == 1)
        self.MoveCurve(x - ArcCenter.x, y - ArcCenter.y);
    return std::nullopt;
}

void CArcLengthDimData::MoveGrip(CCurve& self, double x, double y, int index)
{
    const CPoint2D p = DimPoint(x, y);
    const bool moved = TextPlacedByUser != 0;
    // Saved in locals because the remake for grips 0 and 1 replaces the very record this method
    // runs on. For the same reason the lambda takes the record as an argument instead of using
    // members.
    const CPoint2D textPos = TextPos;
    auto putTextBack = [&](CArcLengthDimData& d) {
        if (!moved)
            return;
        d.TextPos = textPos;
        d.TextPlacedByUser = 1;
        Rebuild(self, d);
    };
    switch (index) {
    case 0:
    case 1: {
        ArcLengthDimParams params;
        params.centre = ArcCenter;
        params.startAngle = StartAngle;
        params.endAngle = EndAngle;
        const double a = Direction(ArcCenter, p);
        if (index == 0) {
            // Whole turns are taken off until the start is not beyond the end. With the end at
            // 1.0, a pointer at angle 2.0 gives a start of -4.283 and a sweep of 5.283.
            params.startAngle = a;
            while (params.startAngle > params.endAngle)
                params.startAngle -= kTwoPi;
        } else {
            // The end is raised by whole turns instead: start 3.0 and pointer angle 1.0 give an
            // end of 7.283.
            params.endAngle = a;
            while (params.endAngle < params.startAngle)
                params.endAngle += kTwoPi;
        }
        // The measured radius follows the pointer too, so dragging one end also moves the other
        // one in or out.
        params.radius = Distance(ArcCenter, p);
        params.arcLocation = GetArcLengthDimArcStart(self);
        params.textAngle = TextAngle;
        params.textAngleSet = TextAngleSet;
        params.text = Text;
        const CDimensionStyle style = Style;
        params.style = &style;
        // The new record starts without an anchor, so reshaping the arc by its ends detaches the
        // dimension. From here on no member may be used; the record is fetched again from the
        // curve.
        MakeArcLengthDimensionFull(self, params);
        if (CArcLengthDimData* d = GetArcLengthDimData(self))
            putTextBack(*d);
        break;
    }
    case 2:
    case 3:
    case 4:
        // Grips on the dimension arc change only its radius. With manual placement the layout also
        // moves the text to the pointer, so a text the user had placed is put back afterwards.
        LayoutArcLengthDimension(self, p);
        putTextBack(*this);
        break;
    case 5:
        TextPos = p;
        // The flag is what makes later grip moves restore this position.
        TextPlacedByUser = 1;
        Rebuild(self, *this);
        break;
    default: return;
    }
}

// --- geometry ------------------------------------------------------------------------------------

CArcLengthDimData* GetArcLengthDimData(const CCurve& c)
{
    // Null for a curve of another kind, or one whose record has another type; callers must test
    // the result.
    if (c.GetKind() != CurveKind::ArcLengthDim)
        return nullptr;
    return dynamic_cast<CArcLengthDimData*>(c.GetRecord());
}

int CanTakeArcLengthDim(CCurve& e, int i)
{
    return GetKindDimensionOps(e.GetKind()).TakesArcLengthDim(e, i) ? 1 : 0;
}

// Returns 0 for a straight or absent segment and leaves the outputs unwritten, so callers either
// test the result or set the values beforehand.
int GetArcLengthDimArc(CCurve& e, int i, double& radius, double& startAngle, double& endAngle, CPoint2D& centre)
{
    CSegment s;
    if (!arcdim::SegmentAt(e, i, s) || s.arc == 0)
        return 0;
    const double w = std::fabs(s.sweep);
    // A clockwise segment starts at its larger angle. Start 2.0 with a sweep of 0.5 becomes 1.5 to
    // 2.0, so the direction it was drawn in no longer matters.
    if (s.direction <= 0) {
        startAngle = s.startAngle - w;
        endAngle = s.startAngle;
    } else {
        startAngle = s.startAngle;
        endAngle = s.startAngle + w;
    }
    while (startAngle > endAngle)
        endAngle += kTwoPi;
    radius = s.radius;
    centre = DimPoint(s.cx, s.cy);
    return 1;
}

namespace {

CArcLengthDimData& StartArcLength(CCurve& c, const std::string& text, double textAngle, uint8_t textAngleSet,
                                  const CDimensionStyle* style)
{
    // Text and style are copied before Clear, since the arguments may refer to the record this
    // curve is about to give up.
    const std::string expanded = ExpandTextCodes(text);
    CDimensionStyle copied = style ? *style : CDimensionStyle();
    c.Clear(false, false);
    auto d = std::make_unique<CArcLengthDimData>();
    d->Text = expanded;
    d->Style.Copy(copied);
    d->TextAngle = textAngle;
    d->TextAngleSet = textAngleSet;
    // Taken before the pointer is moved from; the object itself stays where it is, so the
    // reference holds until the curve gets another record.
    CArcLengthDimData& ref = *d;
    c.record = std::move(d);
    // Without the kind, GetArcLengthDimData would return null and the layout that follows would do
    // nothing.
    c.kind = CurveKind::ArcLengthDim;
    return ref;
}

}  // namespace

void MakeArcLengthDimension(CCurve& c, const ArcLengthDimPickParams& p)
{
    double radius = 0.0, start = 0.0, end = 0.0;
    CPoint2D centre = DimPoint();
    if (p.entity)
        GetArcLengthDimArc(*p.entity, p.segment, radius, start, end, centre);
    const int32_t id = p.entity ? p.entity->id : 0;
    CArcLengthDimData& d = StartArcLength(c, p.text, p.textAngle, p.textAngleSet, p.style);
    d.ArcRadius = radius;
    d.StartAngle = start;
    d.EndAngle = end;
    d.ArcCenter = centre;
    d.AnchorCurveId = id;
    d.AnchorIndex = p.segment;
    // The layout needs the centre and radius to place the dimension arc, so it comes after the arc
    // has been filled in.
    LayoutArcLengthDimension(c, p.arcLocation);
    Changed(c);
}

void MakeArcLengthDimensionFull(CCurve& c, const ArcLengthDimParams& p)
{
    CArcLengthDimData& d = StartArcLength(c, p.text, p.textAngle, p.textAngleSet, p.style);
    d.ArcRadius = p.radius;
    d.StartAngle = p.startAngle;
    d.EndAngle = p.endAngle;
    // Keeps the sweep from being negative: start 5.0 and end 1.0 become 5.0 and 7.283.
    while (d.EndAngle < d.StartAngle)
        d.EndAngle += kTwoPi;
    d.ArcCenter = DimPoint(p.centre.x, p.centre.y);
    LayoutArcLengthDimension(c, p.arcLocation);
    Changed(c);
}

void LayoutArcLengthDimension(CCurve& c, const CPoint2D& arcLocation)
{
    CArcLengthDimData* d = GetArcLengthDimData(c);
    if (!d)
        return;
    // With manual placement a single point fixes both the radius of the dimension arc and the
    // position of the text.
    if (d->Style.placeTextManually == 1) {
        d->TextPlacedByUser = 1;
        d->TextPos = DimPoint(arcLocation.x, arcLocation.y);
    }
    // The lower bound keeps the dimension arc from shrinking onto the centre. With a measured
    // radius of 8 and a location 0.5 away, the radius becomes 1, not 0.5.
    d->DimRadius = std::max(Distance(d->ArcCenter, arcLocation), d->ArcRadius * kMinDimRadiusShare);
    Rebuild(c, *d);
}

void FitArcLengthDimText(CCurve& c)
{
    CArcLengthDimData* d = GetArcLengthDimData(c);
    if (!d)
        return;
    // Settings 0 to 2 overwrite the text before and after on each fit; another value leaves the
    // style's own texts. This is done before the text is placed, so that the layout sees the mark.
    switch (d->Style.arcLengthSymbol) {
    case 0:
        d->Style.textBefore = kArcSymbol;
        d->Style.textAfter.clear();
        break;
    case 1:
        d->Style.textBefore.clear();
        d->Style.textAfter = kArcSymbol;
        break;
    case 2:
        d->Style.textBefore.clear();
        d->Style.textAfter.clear();
        break;
    default: break;
    }
    d->PlaceTextOnArc();
}

PathObjPtr BuildArcLengthDimTextBox(CCurve& c, const DimensionTextSizes* sizes)
{
    CArcLengthDimData* d = GetArcLengthDimData(c);
    return d ? d->BuildTextBox(c, sizes) : nullptr;
}

int BuildArcLengthDimCache(CCurve& c, CDrawContext* dc)
{
    CArcLengthDimData* d = GetArcLengthDimData(c);
    if (!d)
        return 0;
    // The text box path doubles as the sign that the cache is built. It must be reset before the
    // line pieces are made again.
    if (d->TextBoxPath)
        return 1;
    d->StartArcCache(c);

    const auto [dimColour, extColour, dimPattern, ext1, ext2, scale] = ResolveDimensionLineStyles(c, dc, d->Style);
    arcdim::AddArcPieces(*d->DimLinePrims, d->Geometry(), d->Style, dimPattern, scale, dimColour);

    const double s = d->Style.featureScale;
    const double R = d->DimRadius;
    // Decides which way is outward for the extension lines, as the dimension arc may lie on either
    // side of the measured one.
    const bool outside = R > d->ArcRadius;
    // The far end passes the dimension arc, away from the measured one. For measured radius 10,
    // scale 1 and extension 1.25, a dimension radius of 15 gives 16.25 and one of 6 gives 4.75.
    double e = R;
    if (d->Style.extendBeyondDimLines > 0.0f)
        e = outside ? R + s * d->Style.extendBeyondDimLines : R - s * d->Style.extendBeyondDimLines;
    // The near end starts on the measured arc. A fixed length overrides the offset and is counted
    // back from the dimension arc: radius 15 and length 3 give 12. Otherwise an offset of 0.5 from
    // measured radius 10 gives 10.5 outside or 9.5 inside.
    double q = d->ArcRadius;
    if (d->Style.fixedLengthExtLines == 1)
        q = outside ? R - s * d->Style.fixedExtLineLength : R + s * d->Style.fixedExtLineLength;
    else if (d->Style.extLineOffset > 0.0f)
        q = d->ArcRadius < R ? d->ArcRadius + s * d->Style.extLineOffset : d->ArcRadius - s * d->Style.extLineOffset;
    for (int k = 1; k <= 2; ++k) {
        if ((k == 1 ? d->Style.suppressExtLine1 : d->Style.suppressExtLine2) != 0)
            continue;
        const double angle = k == 1 ? d->StartAngle : d->EndAngle;
        // Both ends share one angle, which makes the extension line radial.
        const CPoint2D a = PointAt(d->ArcCenter, q, angle);
        const CPoint2D b = PointAt(d->ArcCenter, e, angle);
        d->ExtLinePrims->AddStyledLine(a.x, a.y, b.x, b.y, k == 1 ? ext1 : ext2, scale, extColour);
    }
    return 1;
}

int DrawArcLengthDimension(CCurve& c, CDrawContext& dc)
{
    CArcLengthDimData* d = GetArcLengthDimData(c);
    if (!d || !BuildArcLengthDimCache(c, &dc))
        return 0;
    arcdim::DrawArcDimension(c, dc, *d, d->Geometry(), *d->ExtLinePrims, *d->DimLinePrims,
                             {d->ArcCenter, GetArcLengthDimStart(c), GetArcLengthDimEnd(c)});
    return 1;
}

// --- point queries -------------------------------------------------------------------------------

CPoint2D GetArcLengthDimStart(const CCurve& c)
{
    const CArcLengthDimData* d = GetArcLengthDimData(c);
    return d ? PointAt(d->ArcCenter, d->ArcRadius, d->StartAngle) : DimPoint();
}

CPoint2D GetArcLengthDimEnd(const CCurve& c)
{
    const CArcLengthDimData* d = GetArcLengthDimData(c);
    return d ? PointAt(d->ArcCenter, d->ArcRadius, d->EndAngle) : DimPoint();
}

// Also serves as the arc location when a dimension is remade: it lies DimRadius from the centre,
// so the layout finds the same radius again if the centre has not moved.
CPoint2D GetArcLengthDimArcStart(const CCurve& c)
{
    const CArcLengthDimData* d = GetArcLengthDimData(c);
    return d ? PointAt(d->ArcCenter, d->DimRadius, d->StartAngle) : DimPoint();
}

CPoint2D GetArcLengthDimArcEnd(const CCurve& c)
{
    const CArcLengthDimData* d = GetArcLengthDimData(c);
    return d ? PointAt(d->ArcCenter, d->DimRadius, d->EndAngle) : DimPoint();
}

CPoint2D GetArcLengthDimArcGripPoint(const CCurve& c)
{
    const CArcLengthDimData* d = GetArcLengthDimData(c);
    return d ? PointAt(d->ArcCenter, d->DimRadius, d->StartAngle + (d->EndAngle - d->StartAngle) * kOneThird)
             : DimPoint();
}

// --- associativity -------------------------------------------------------------------------------

int IsArcLengthDimAssociated(const CCurve& c)
{
    const CArcLengthDimData* d = GetArcLengthDimData(c);
    return d && d->AnchorCurveId > 0 ? 1 : 0;
}

void FollowArcLengthDimAnchor(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change)
{
    CArcLengthDimData* d = GetArcLengthDimData(c);
    if (!d || d->AnchorCurveId == 0)
        return;
    // Kept aside because applying a change or remaking the dimension can clear or replace the
    // stored anchor.
    const int32_t id = d->AnchorCurveId;
    const int32_t index = d->AnchorIndex;
    CCurve* e = curves.FindCurveById(id);
    // The measured entity is gone, so the dimension stays as it is and becomes detached.
    if (!e) {
        d->AnchorCurveId = d->AnchorIndex = 0;
        return;
    }
    if (onlyIfChanged && !e->IsGeometryChanged())
        return;
    // Without a change record the entity counts as edited, and the arc is read from it afresh. A
    // known move, turn, scaling or mirroring is applied to the dimension itself instead; other
    // codes leave it alone.
    const DimChangeCode code = change ? change->code : DimChangeCode::Edited;
    if (code == DimChangeCode::Edited) {
        double radius = 0.0, start = 0.0, end = 0.0;
        CPoint2D centre;
        if (!CanTakeArcLengthDim(*e, index) || !GetArcLengthDimArc(*e, index, radius, start, end, centre)) {
            // The segment is no arc any more: the dimension stays where it is, detached.
            d->AnchorCurveId = d->AnchorIndex = 0;
            return;
        }
        ArcLengthDimPickParams p;
        p.entity = e;
        p.segment = index;
        p.arcLocation = GetArcLengthDimArcStart(c);
        p.textAngle = d->TextAngle;
        p.textAngleSet = d->TextAngleSet;
        p.text = d->Text;
        const CDimensionStyle style = d->Style;
        p.style = &style;
        MakeArcLengthDimension(c, p);
    } else if (change && (code == DimChangeCode::Mirror || code == DimChangeCode::Move ||
                          code == DimChangeCode::Rotate || code == DimChangeCode::Scale)) {
        ApplyDimChange(c, *change);
    } else {
        return;
    }
    // Fetched again, since the earlier pointer may belong to a replaced record.
    if (CArcLengthDimData* after = GetArcLengthDimData(c)) {
        after->AnchorCurveId = id;
        after->AnchorIndex = index;
    }
}

void ReassociateArcLengthDim(CCurve& c, CQVKCurves& curves, bool onlyIfChanged)
{
    CArcLengthDimData* d = GetArcLengthDimData(c);
    if (!d || (onlyIfChanged && !c.IsGeometryChanged()) || d->AnchorCurveId > 0)
        return;
    int32_t id = 0, index = 0;
    // A detached dimension has only its geometry to go by, so the search compares the centre and
    // both ends. An id of 0 means nothing matched.
    curves.FindArcLengthDimArc(d->ArcCenter, GetArcLengthDimStart(c), GetArcLengthDimEnd(c), id, index);
    if (id > 0)
        if (CCurve* e = curves.FindCurveById(id))
            RecreateArcLengthDim(c, *e, index);
}

int RecreateArcLengthDim(CCurve& c, CCurve& entity, int index)
{
    CArcLengthDimData* d = GetArcLengthDimData(c);
    if (!d || !CanTakeArcLengthDim(entity, index))
        return 0;
    ArcLengthDimPickParams p;
    p.entity = &entity;
    p.segment = index;
    p.arcLocation = GetArcLengthDimArcStart(c);
    p.textAngle = d->TextAngle;
    p.textAngleSet = d->TextAngleSet;
    p.text = d->Text;
    const CDimensionStyle style = d->Style;
    p.style = &style;
    MakeArcLengthDimension(c, p);
    return 1;
}

void CQVKCurves::FindArcLengthDimArc(const CPoint2D& centre, const CPoint2D& start, const CPoint2D& end, int32_t& id,
                                     int32_t& index) const
{
    id = 0;
    index = 0;
    for (int k = 0; k < GetSize(); ++k) {
        CCurve* e = GetAt(k);
        // Segment -1 asks for an arc anywhere in the entity, which skips those without one before
        // their segments are walked.
        if (!PassesPickFilter(*e) || !CanTakeArcLengthDim(*e, -1))
            continue;
        const int n = SegmentCount(*e);
        for (int i = 0; i < n; ++i) {
            double r = 0.0, a0 = 0.0, a1 = 0.0;
            CPoint2D c;
            if (!GetArcLengthDimArc(*e, i, r, a0, a1, c))
                continue;
            // Both sides run counter-clockwise, so start is compared with start even if the entity
            // was drawn clockwise. The first match in collection order wins.
            if (ManhattanDistance(c, centre) < kSame && ManhattanDistance(PointAt(c, r, a0), start) < kSame &&
                ManhattanDistance(PointAt(c, r, a1), end) < kSame) {
                id = e->id;
                index = i;
                return;
            }
        }
    }
}
