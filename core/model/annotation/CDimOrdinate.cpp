// Ordinate dimensions: record, stream, layout of the jogged leader, drawing,
// transforms and association.

#include "core/model/annotation/CDimOrdinate.h"

#include "core/geometry/CTransform2D.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/base/ModelIO.h"
#include "core/model/entities/TextLayout.h"

#include <cmath>
#include <numbers>

namespace {

// Measures one coordinate of a feature point from a datum and shows it as text at the end of a
// bent leader, which is kept as the entity's own path. Makers, grips and transforms change the
// record's points and then reach LayoutOrdinateDimension, which takes the measure again, builds
// the four path points and drops the cached text box. A missing box tells BuildOrdinateDimCache to
// build the text again at the next draw. The association is an entity id with an anchor index:
// transforms and moving the feature grip clear it, while following the anchor keeps it.
constexpr double kPi = std::numbers::pi;
// Three quarters of a turn: straight down, for a leader that leaves its feature point towards
// smaller y.
constexpr double kDown = 4.71238898038469;
// The leader ray towards the text box is this many times the text's size long.
constexpr double kRayLength = 10.0;

// Hands the two points to fn by reference, so each transform is one call with its own point
// operation. With Origin at x = 0 and FeaturePoint at x = 10, a move by 5 makes an X dimension
// read 15.
template <class Fn>
void ForEachMovingPoint(COrdinateDimData& d, Fn fn)
{
    // The datum is the drawing's: transforms of the dimension leave it.
    fn(d.FeaturePoint);
    fn(d.LeaderEnd);
}

// Id 0 stands for no association, as IsOrdinateDimAssociated tests for an id above zero.
// Transforms call this because the moved feature point need no longer lie on the entity it was
// taken from.
void ClearAssociation(COrdinateDimData& d)
{
    d.AnchorCurveId = 0;
    d.AnchorIndex = 0;
}

// Keeps a record of the right type and otherwise makes a new one. Kind and record are set together
// because GetOrdinateDimData checks both, and the dereference at the end relies on that.
COrdinateDimData& EnsureRecord(CCurve& c)
{
    if (!GetOrdinateDimData(c)) {
        c.record = std::make_unique<COrdinateDimData>();
        c.kind = CurveKind::OrdinateDim;
    }
    return *GetOrdinateDimData(c);
}

}  // namespace

// --- record ---------------------------------------------------------------------------------------

COrdinateDimData::COrdinateDimData() : Origin(DimPoint()), FeaturePoint(DimPoint()), LeaderEnd(DimPoint())
{
    TextPos = DimPoint();
}

void COrdinateDimData::Write(CMemFile& file) const
{
    // The order and the value widths are the stream format, so they must match Read field by
    // field.
    WriteDimPoint(file, Origin);
    WriteDimPoint(file, FeaturePoint);
    WriteDimPoint(file, LeaderEnd);
    WriteValue(file, AnchorCurveId);
    WriteValue(file, AnchorIndex);
    WriteValue(file, Axis);
    WriteValue(file, TextAngleSet);
    WriteValue(file, TextAngle);
    WriteStringToMemFile(file, Text);
    Style.Write(file, true);
}

bool COrdinateDimData::Read(CMemFile& file)
{
    // The fields go into a separate record that is assigned at the end, so a stream that fails
    // part way returns false and leaves this record unchanged.
    COrdinateDimData staged;
    staged.Origin = ReadDimPoint(file);
    staged.FeaturePoint = ReadDimPoint(file);
    staged.LeaderEnd = ReadDimPoint(file);
    staged.AnchorCurveId = ReadValue<int32_t>(file);
    staged.AnchorIndex = ReadValue<int32_t>(file);
    staged.Axis = ReadValue<int32_t>(file);
    staged.TextAngleSet = ReadValue<uint8_t>(file);
    staged.TextAngle = ReadDimDouble(file);
    if (file.Failed() || !ReadStringFromMemFile(file, staged.Text) || file.Failed())
        return false;
    if (!staged.Style.Read(file, true) || file.Failed())
        return false;
    *this = staged;
    // Neither Measure nor TextPos is in the stream; both are derived here from the points just
    // read.
    MeasureFromAxis();
    return true;
}

bool COrdinateDimData::CanTake(CCurve& target, int) const
{
    return IsOrdinateDimensionable(target);
}

std::optional<int> COrdinateDimData::FindAnchorIndex(CCurve& target, const CPoint2D& point) const
{
    return FindOrdinateAnchorIndex(target, point);
}

std::optional<std::pair<int, CPoint2D>> COrdinateDimData::FindNearestAnchor(CCurve& target, const CPoint2D& point) const
{
    return FindNearestOrdinateAnchor(target, point);
}

void COrdinateDimData::SetFirstAnchorPoint(CCurve& self, const CPoint2D& point, int32_t id, int32_t index)
{
    SetOrdinateFeaturePoint(self, point, id, index);
}

void COrdinateDimData::Move(CCurve& self, double dx, double dy)
{
    ForEachMovingPoint(*this, [&](CPoint2D& p) {
        p.x += dx;
        p.y += dy;
    });
    ClearAssociation(*this);
    LayoutOrdinateDimension(self);
}

void COrdinateDimData::Rotate(CCurve& self, const CPoint2D& centre, double angle)
{
    // Axis stays the same while the points turn, so the same coordinate is measured at the new
    // place. With the datum at (0, 0), a feature point (10, 0) turned a quarter turn about it
    // lands on (0, 10), and an X dimension then reads 0.
    ForEachMovingPoint(*this, [&](CPoint2D& p) { RotatePointAbout(p, centre, angle); });
    ClearAssociation(*this);
    LayoutOrdinateDimension(self);
}

void COrdinateDimData::Scale(CCurve& self, const CPoint2D& centre, double factor)
{
    ForEachMovingPoint(*this, [&](CPoint2D& p) { ScalePointAbout(p, centre, factor); });
    // The layout multiplies the arrow size and the offsets by this scale, so they keep their
    // proportion to the scaled points.
    Style.featureScale = static_cast<float>(Style.featureScale * factor);
    ClearAssociation(*this);
    LayoutOrdinateDimension(self);
}

void COrdinateDimData::Mirror(CCurve& self, const CPoint2D& a, const CPoint2D& b)
{
    ForEachMovingPoint(*this, [&](CPoint2D& p) { MirrorPointAbout(p, a, b); });
    // An automatic text angle is chosen again by the layout, so mirroring matters just for an
    // angle that was set explicitly.
    if (TextAngleSet) {
        CCurve::MirrorAngle(TextAngle, a, b);
        NormalizeAngleInRange(TextAngle, 0.0, 2.0 * kPi);
    }
    ClearAssociation(*this);
    LayoutOrdinateDimension(self);
}

void COrdinateDimData::ScaleXY(CCurve& self, const CPoint2D& centre, double sx, double sy)
{
    ForEachMovingPoint(*this, [&](CPoint2D& p) { CCurve::ScalePointXY(p, centre, sx, sy); });
    // One style scale has to stand for two factors, so their geometric mean is used: sx = 4 and sy
    // = 1 give 2. The absolute value keeps the root defined when one factor is negative.
    Style.featureScale = static_cast<float>(Style.featureScale * std::sqrt(std::fabs(sx * sy)));
    ClearAssociation(*this);
    LayoutOrdinateDimension(self);
}

void COrdinateDimData::Slant(CCurve& self, const CTransform2D& transform)
{
    ForEachMovingPoint(*this, [&](CPoint2D& p) { transform.TransformPoint(p); });
    ClearAssociation(*this);
    LayoutOrdinateDimension(self);
}

void COrdinateDimData::GripPoints(CCurve&, CPointList& list)
{
    // The order fixes the indexes MoveGrip takes: 0 for the feature point, 1 for the leader end.
    list.AddPoint(FeaturePoint.x, FeaturePoint.y);
    list.AddPoint(LeaderEnd.x, LeaderEnd.y);
}

void COrdinateDimData::MoveGrip(CCurve& self, double x, double y, int index)
{
    // Moving the feature point breaks the link to its anchor; moving the leader end leaves the
    // link alone. Other indexes return before anything is laid out.
    if (index == 0) {
        FeaturePoint = DimPoint(x, y);
        ClearAssociation(*this);
    } else if (index == 1) {
        LeaderEnd = DimPoint(x, y);
    } else {
        return;
    }
    UpdateOrdinateDimension(self);
}

CPoint2D COrdinateDimData::TextAngleHandle() const
{
    if (TextBoxPath)
        return CDimensionData::TextAngleHandle();
    // Without a built text box the handle is put at half the Manhattan distance between the two
    // points, measured from the leader end along the text angle: (0, 0) and (4, 10) give 7.
    const double L = (std::fabs(FeaturePoint.x - LeaderEnd.x) + std::fabs(FeaturePoint.y - LeaderEnd.y)) / 2.0;
    return DimPolar(LeaderEnd, TextAngle, L);
}

void COrdinateDimData::SecondaryGripPoints(CCurve& self, CPointList& list)
{
    // The base adds its grip first, which gives Origin the index 1 that MoveSecondaryGrip expects.
    CDimensionData::SecondaryGripPoints(self, list);
    list.AddPoint(Origin.x, Origin.y);
}

std::optional<CPoint2D> COrdinateDimData::MoveSecondaryGrip(CCurve& self, double x, double y, int index)
{
    // In this kind the text sits at the leader end, so TextPos is brought into line before the
    // base works on its own grip.
    TextPos = LeaderEnd;
    if (index == 0) {
        CDimensionData::MoveSecondaryGrip(self, x, y, index);
    } else if (index == 1) {
        // Moving the datum changes the measured value but not the feature point, so the
        // association can stay.
        Origin = DimPoint(x, y);
        LayoutOrdinateDimension(self);
    }
    return std::nullopt;
}

void COrdinateDimData::UpdateMeasure(const CCurve&)
{
    MeasureFromAxis();
}

void COrdinateDimData::MeasureFromAxis()
{
    // Other axis values keep the value they have.
    if (Axis == OrdinateAxis::X)
        Measure = std::fabs(FeaturePoint.x - Origin.x);
    else if (Axis == OrdinateAxis::Y)
        Measure = std::fabs(FeaturePoint.y - Origin.y);
    TextPos = LeaderEnd;
}

bool COrdinateDimData::BuildCache(CCurve& self, CDrawContext* dc)
{
    return BuildOrdinateDimCache(self, dc) == 1;
}

// --- makers and layout ----------------------------------------------------------------------------

COrdinateDimData* GetOrdinateDimData(const CCurve& c)
{
    // Null for another kind or another record type, so callers may pass any entity and test the
    // result.
    if (c.GetKind() != CurveKind::OrdinateDim)
        return nullptr;
    return dynamic_cast<COrdinateDimData*>(c.GetRecord());
}

void MakeOrdinateDimensionFull(CCurve& c, OrdinateDimParams params)
{
    c.Clear(false, false);
    c.kind = CurveKind::OrdinateDim;
    COrdinateDimData& d = EnsureRecord(c);
    d.Text = ExpandTextCodes(params.Text);
    d.Origin = DimPoint(params.Origin.x, params.Origin.y);
    d.FeaturePoint = DimPoint(params.FeaturePoint.x, params.FeaturePoint.y);
    d.LeaderEnd = DimPoint(params.LeaderEnd.x, params.LeaderEnd.y);
    d.Axis = params.Axis;
    d.TextAngle = params.TextAngle;
    d.TextAngleSet = params.TextAngleSet;
    if (params.Style)
        d.Style.Copy(*params.Style);
    d.AnchorCurveId = params.AnchorCurveId;
    d.AnchorIndex = params.AnchorIndex;
    // An automatic axis is resolved in this call, which therefore has to come after the points are
    // set.
    UpdateOrdinateDimension(c);
    FinishDimensionChange(c);
}

void MakeContinuedOrdinateDimension(CCurve& c, CQVKCurves* curves, const CCurve& previous, const CPoint2D& point)
{
    const COrdinateDimData* p = GetOrdinateDimData(previous);
    if (!p)
        return;
    // Taken by value before c is overwritten; the placing below compares the new point with these
    // previous ones.
    const CPoint2D Fp = p->FeaturePoint, Lp = p->LeaderEnd;
    c.Copy(previous);
    COrdinateDimData& d = *GetOrdinateDimData(c);
    d.FeaturePoint = DimPoint(point.x, point.y);
    if (curves)
        curves->FindOrdinateAnchor(d.FeaturePoint, d.AnchorCurveId, d.AnchorIndex);
    const double h = static_cast<double>(d.Style.featureScale) * d.Style.baselineSpacing;
    // The new leader end moves on in the direction of the new point by at least one spacing h, or
    // as far as the point itself. With the previous feature and leader end both at x = 0 and h =
    // 10, a point at 4 gives 10, one at 25 gives 25 and one at -4 gives -10. The other coordinate
    // is kept, so the texts stay in one row.
    if (d.Axis == OrdinateAxis::X)
        d.LeaderEnd.x = point.x >= Fp.x ? std::max(point.x, Lp.x + h) : std::min(point.x, Lp.x - h);
    else if (d.Axis == OrdinateAxis::Y)
        d.LeaderEnd.y = point.y >= Fp.y ? std::max(point.y, Lp.y + h) : std::min(point.y, Lp.y - h);
    LayoutOrdinateDimension(c);
    FinishDimensionChange(c);
}

void UpdateOrdinateDimension(CCurve& c)
{
    COrdinateDimData* d = GetOrdinateDimData(c);
    if (!d)
        return;
    // The larger offset of the leader decides: from (0, 0) to (2, 10) it runs mainly upwards, so x
    // is measured. Equal offsets give Y. The result is stored, so later grip moves do not switch
    // the axis.
    if (d->Axis == OrdinateAxis::Automatic)
        d->Axis = std::fabs(d->LeaderEnd.y - d->FeaturePoint.y) > std::fabs(d->LeaderEnd.x - d->FeaturePoint.x)
                      ? OrdinateAxis::X
                      : OrdinateAxis::Y;
    GetOrdinateMeasure(c);
    LayoutOrdinateDimension(c);
}

double GetOrdinateMeasure(CCurve& c)
{
    COrdinateDimData* d = GetOrdinateDimData(c);
    if (!d)
        return 0.0;
    d->UpdateMeasure(c);
    return d->Measure;
}

void LayoutOrdinateDimension(CCurve& c)
{
    COrdinateDimData* d = GetOrdinateDimData(c);
    if (!d)
        return;
    CDimensionStyle& st = d->Style;
    st.textBefore.clear();
    st.textAfter.clear();
    // BuildOrdinateDimCache returns early while this box exists, so a change that skipped the
    // reset would leave the old text on screen.
    d->TextBoxPath.reset();
    GetOrdinateMeasure(c);
    const DimensionTextSizes sizes = MeasureDimensionTexts(st, d->Text, d->Measure, true);
    const double W8 = sizes.widths[8], H8 = sizes.heights[8];
    const double s = st.featureScale;
    const double g = static_cast<double>(st.textOffset) * s;

    // Axes other than X are laid out as Y (no code path stores another).
    const bool xAxis = d->Axis == OrdinateAxis::X;
    double t = 0.0;
    if (xAxis) {
        // t is the direction of the leader's straight parts, from the feature point towards the
        // text: up or down for X, left or right for Y.
        t = d->LeaderEnd.y < d->FeaturePoint.y ? kDown : kHalfPi;
        if (!d->TextAngleSet)
            d->TextAngle = kHalfPi;
    } else {
        t = d->LeaderEnd.x < d->FeaturePoint.x ? kPi : 0.0;
        if (!d->TextAngleSet)
            d->TextAngle = 0.0;
    }
    NormalizeAngleInRange(d->TextAngle, -kHalfPi, kHalfPi);
    d->TextPos = d->LeaderEnd;

    CCurve box, ray;
    MakeRotatedRectangle(box, d->LeaderEnd, g + W8 / 2.0, g + H8 / 2.0, d->TextAngle);
    c.path.reset();
    // S leaves a gap between the feature point and the start of the leader.
    const CPoint2D S = DimPolar(d->FeaturePoint, t, s * st.extLineOffset);
    MakeLineFromPointAngle(ray, d->LeaderEnd, t + kPi, kRayLength * (W8 + H8));
    const CPointList hits = DimIntersections(ray, box);
    // Q is where the leader meets the padded text box, found by running back from the box centre.
    // Unless there is exactly one hit, the leader runs to the centre itself.
    const CPoint2D Q = hits.GetSize() == 1 ? DimPoint(hits.GetAt(0)->x, hits.GetAt(0)->y) : d->LeaderEnd;
    const double a = s * st.arrowSize;
    const CPoint2D T = DimPolar(Q, t + kPi, a);
    double k = a;
    if (xAxis)
        k = std::max(a, std::fabs(T.y - S.y) - a);
    else
        k = std::max(a, std::fabs(T.x - S.x) - a);
    // K is where the leader bends. For X with feature (0, 0), leader end (5, 20), start gap 1,
    // arrow size 2 and a box reaching 4 below its centre: S is (0, 1), Q is (5, 16), T is (5, 14),
    // k is 13 - 2 = 11 and K is (0, 12). The slanted part then runs from K to T. The lower bound a
    // keeps a straight piece at the start when S and T are close.
    const CPoint2D K = DimPolar(S, t, k);
    for (const CPoint2D* p : {&S, &K, &T, &Q})
        c.AddPoint(p->x, p->y);
    c.InvalidateCache();
}

PathObjPtr BuildOrdinateDimTextBox(CCurve& c, const DimensionTextSizes* sizes)
{
    COrdinateDimData* d = GetOrdinateDimData(c);
    if (!d)
        return nullptr;
    d->TextPos = d->LeaderEnd;
    return d->BuildTextBox(c, sizes);
}

int BuildOrdinateDimCache(CCurve& c, CDrawContext*)
{
    COrdinateDimData* d = GetOrdinateDimData(c);
    if (!d)
        return 0;
    // An existing box means the text is still valid; LayoutOrdinateDimension removes it after a
    // change.
    if (d->TextBoxPath)
        return 1;
    GetOrdinateMeasure(c);
    const DimensionTextSizes sizes = MeasureDimensionTexts(d->Style, d->Text, d->Measure, true);
    d->TextBoxPath = BuildOrdinateDimTextBox(c, &sizes);
    BuildDimensionTextBlock(c, *d, d->LeaderEnd, d->TextAngle, sizes, true);
    return 1;
}

int DrawOrdinateDimension(CCurve& c, CDrawContext& dc)
{
    COrdinateDimData* d = GetOrdinateDimData(c);
    if (!d || BuildOrdinateDimCache(c, &dc) != 1)
        return 0;
    DrawDimensionPath(c, dc);
    {
        DimensionDrawScope scope(c, dc);
        scope.DrawTextFrame(d->TextBoxPath.get());
        scope.DrawDot(d->FeaturePoint);
    }
    DrawDimensionGenerated(c, dc);
    return 1;
}

// --- association ----------------------------------------------------------------------------------

CPoint2D GetOrdinateFeaturePoint(const CCurve& c)
{
    const COrdinateDimData* d = GetOrdinateDimData(c);
    return d ? d->FeaturePoint : DimPoint();
}

void SetOrdinateFeaturePoint(CCurve& c, const CPoint2D& point, int32_t id, int32_t index)
{
    if (!GetOrdinateDimData(c))
        return;
    // Moving grip 0 clears the association, so the new id and index have to be stored after this
    // call.
    c.MoveGripPoint(point.x, point.y, 0);
    if (COrdinateDimData* d = GetOrdinateDimData(c)) {
        d->AnchorCurveId = id;
        d->AnchorIndex = index;
    }
    FinishDimensionChange(c);
}

bool IsOrdinateDimAssociated(const CCurve& c)
{
    const COrdinateDimData* d = GetOrdinateDimData(c);
    return d && d->AnchorCurveId > 0;
}

void FollowOrdinateDimAnchor(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change)
{
    COrdinateDimData* d = GetOrdinateDimData(c);
    CCurve* e = d ? StartDimFollow(c, curves, onlyIfChanged, change) : nullptr;
    if (!e)
        return;
    const auto anchor = GetOrdinateAnchorPoint(*e, d->AnchorIndex);
    if (!anchor)
        return;
    // The feature point takes the whole shift, the leader end just the part along the measured
    // axis: for X, a shift of (3, 2) moves the text by 3 sideways and leaves its height. The
    // fields are written directly, not through Move, which would clear the association being
    // followed.
    const double dx = anchor->x - d->FeaturePoint.x, dy = anchor->y - d->FeaturePoint.y;
    d->FeaturePoint = *anchor;
    if (d->Axis == OrdinateAxis::X)
        d->LeaderEnd.x += dx;
    else if (d->Axis == OrdinateAxis::Y)
        d->LeaderEnd.y += dy;
    LayoutOrdinateDimension(c);
    FinishDimensionChange(c);
}

void ReassociateOrdinateDim(CCurve& c, CQVKCurves& curves, bool onlyIfChanged)
{
    COrdinateDimData* d = GetOrdinateDimData(c);
    // An existing association is never replaced here. The search fills in the id and index alone;
    // no geometry changes, so no layout is needed.
    if (!d || (onlyIfChanged && !c.IsGeometryChanged()) || IsOrdinateDimAssociated(c))
        return;
    curves.FindOrdinateAnchor(d->FeaturePoint, d->AnchorCurveId, d->AnchorIndex);
}

bool IsOrdinateDimensionable(const CCurve& target)
{
    return IsDimensionable(target);
}

int GetOrdinateAnchorCount(CCurve& target)
{
    // The count, lookup and search wrappers pass the same flag, because an index found by a search
    // is stored and later given to GetOrdinateAnchorPoint.
    return GetDimAnchorCount(target, true);
}

std::optional<CPoint2D> GetOrdinateAnchorPoint(CCurve& target, int index)
{
    return GetDimAnchorPoint(target, index, true);
}

std::optional<int> FindOrdinateAnchorIndex(CCurve& target, const CPoint2D& point)
{
    return FindDimAnchorIndex(target, point, true);
}

std::optional<std::pair<int, CPoint2D>> FindNearestOrdinateAnchor(CCurve& target, const CPoint2D& point)
{
    return FindNearestDimAnchor(target, point, true);
}
