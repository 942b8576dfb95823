/*
 * Routes what is asked of a dimension, tolerance frame or leader to the record behind the entity,
 * which is looked up afresh on each call. The methods at the end are thin: many forward to the
 * local helpers above them. CDimensionKindOps holds the answers of the whole family, and the
 * derived kinds differ mainly in hit testing, measuring and whether they count as closed. Code
 * that edits a record directly must also lay it out again, mark the geometry changed and drop the
 * cache, as ApplyDimensionTextStyle does.
 */
#include "core/model/kinds/dimension/DimensionKind.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/model/annotation/Arrowheads.h"
#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimAngularLayout.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/annotation/KindDimensionOps.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/CColorPalette.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Encoding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Every kind of the family answers through its record; an entity of the
// family without a record is left as it is.

double DimensionMeasure(CCurve& c)
{
    // The measurement call needs this flag as an output, but it is dropped here: the caller gets
    // the bare number.
    bool angular = false;
    return GetDimensionMeasurement(c, angular);
}

void MoveDimension(CCurve& c, double dx, double dy)
{
    if (auto* r = GetDimensionRecord(c))
        r->Move(c, dx, dy);
}

bool UpdateDimensionAssociation(CCurve& c, CQVKCurves& curves, int flag)
{
    if (!GetDimensionRecord(c))
        return false;
    // The changed flag is borrowed to learn whether this update alone did anything, so its earlier
    // state is saved and cleared first. If it was set before and the anchors bring no change, the
    // answer is false, yet the flag is set again below so that the earlier change is not lost.
    const bool before = c.IsGeometryChanged() != 0;
    c.SetGeometryChanged(false);
    FollowDimAnchors(c, curves, flag != 0, nullptr);
    const bool changed = c.IsGeometryChanged() != 0;
    if (before)
        c.SetGeometryChanged(true);
    return changed;
}

void RebindDimensionAssociation(CCurve& c, CQVKCurves& curves, int flag)
{
    if (GetDimensionRecord(c))
        ReassociateDimension(c, curves, flag != 0);
}

void AppendDimensionGrips(CCurve& c, CPointList& list)
{
    if (auto* r = GetDimensionRecord(c))
        r->GripPoints(c, list);
}

void MoveDimensionGrip(CCurve& c, double x, double y, int index)
{
    if (auto* r = GetDimensionRecord(c))
        r->MoveGrip(c, x, y, index);
}

void FillDimensionSecondaryGrips(CCurve& c)
{
    // The points go into the entity's own grip list, not into one supplied by the caller.
    if (auto* r = GetDimensionRecord(c))
        r->SecondaryGripPoints(c, c.GripPoints());
}

void MoveDimensionSecondaryGrip(CCurve& c, double x, double y, int index, const GripMoveOutputs& out)
{
    if (auto* r = GetDimensionRecord(c)) {
        // The record may return no anchor, and the caller may not want one; the output is written
        // only when both are there, so it otherwise keeps its old value.
        const std::optional<CPoint2D> anchor = r->MoveSecondaryGrip(c, x, y, index);
        if (anchor && out.anchor)
            *out.anchor = *anchor;
    }
}

// The measuring kinds are hit on their text box.
bool HitsMeasuringDimension(CCurve& c, double x, double y, double tol)
{
    return GetDimensionData(c) && PickDimension(c, x, y, tol);
}

const CTextStyle* DimensionTextStyle(const CCurve& c)
{
    // The pointer leads into the record itself, so it is good only as long as the record lives,
    // and later style changes show through it.
    if (auto* r = GetDimensionRecord(c))
        return &r->Style.textStyle;
    return nullptr;
}

void ApplyDimensionTextStyle(CCurve& c, const CTextStyle& style)
{
    if (auto* r = GetDimensionRecord(c)) {
        // The style has to be in place before Layout runs, or the text would be laid out with the
        // old one. The cache is dropped last, once the new layout stands.
        r->Style.textStyle = style;
        r->Layout(c);
        c.SetGeometryChanged(true);
        c.InvalidateCache();
    }
}

// A click inside the annotation, inside the text frame, or on the frame when it is drawn.
bool PickTest(CCurve& c, double x, double y, double tol)
{
    CLeaderData* d = GetLeaderData(c);
    if (!d)
        return false;
    // An empty text list is passed over before its extents are asked for, so only real text can be
    // hit here.
    if (d->GeneratedTexts && d->GeneratedTexts->GetSize() > 0 &&
        d->GeneratedTexts->GetExtents(false).ContainsPoint(x, y))
        return true;
    if (!d->TextFramePath)
        return false;
    // The inside of the frame counts even when the frame is not drawn. Drawing it matters only for
    // the test further down, which adds a band of width tol around the line, so a click just
    // outside an undrawn frame misses.
    if (PathContainsPoint(c, d->TextFramePath.get(), CPoint2D(x, y)))
        return true;
    if (d->Settings.drawFrameText == 0)
        return false;
    CCurve frame;
    // The temporary curve gets a clone, so the record keeps its own frame path.
    frame.SetPath(path_clone(d->TextFramePath.get()), false, CurveKind::Polyline);
    return frame.IsPointOnCurve(x, y, tol);
}

}  // namespace

bool CArcDimKindOps::HitsRecord(CCurve& c, double x, double y, double tol) const
{
    return CArcDimensionData::HitTest(c, x, y, tol);
}

bool CLeaderKindOps::HitsRecord(CCurve& c, double x, double y, double tol) const
{
    return PickTest(c, x, y, tol);
}

bool CLeaderKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}

// The frame's vertices; the second family is the record's, as for every dimension.
void CToleranceKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const
{
    if (family == GripFamily::First)
        AppendPathVertices(c.GetPath(1), list);
    else
        CDimensionKindOps::AppendGrips(c, family, list, context);
}

double CToleranceKindOps::Measure(CCurve& c) const
{
    CSegment seg;
    // The measure is the length of segment 1 of the frame, or zero when that segment can't be had.
    return c.GetSegment(seg, 1, false) ? seg.Length() : 0.0;
}

bool CToleranceKindOps::HitsShape(CCurve& c, double x, double y, double tol, int*, double*) const
{
    // A hit anywhere inside the frame counts, not just one on its line. The segment and parameter
    // outputs are left unwritten, so callers can't rely on them for this kind.
    return HitsInside(c, x, y, tol);
}

bool CToleranceKindOps::IsClosed(CCurve&, PathObj*) const
{
    return true;
}

void CDimensionKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    auto* r = GetDimensionRecord(c);
    if (!r)
        return;
    switch (t.kind) {
    case ShapeTransformKind::Mirror: r->Mirror(c, t.a, t.b); break;
    case ShapeTransformKind::Rotate: r->Rotate(c, t.centre, t.angle); break;
    case ShapeTransformKind::Scale: r->Scale(c, t.centre, t.factor); break;
    }
}

void CDimensionKindOps::MoveRecord(CCurve& c, double dx, double dy) const
{
    MoveDimension(c, dx, dy);
}

// A dimension's records answer both families of its grips.
void CDimensionKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    // Only the first family fills the caller's list. The second is written to the entity's own
    // grip list and leaves the given one untouched.
    if (family == GripFamily::First)
        AppendDimensionGrips(c, list);
    else
        FillDimensionSecondaryGrips(c);
}

void CDimensionKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    // The outputs are passed on for the second family only; after a first-family move the caller's
    // anchor output is as it was.
    if (m.family == GripFamily::First)
        MoveDimensionGrip(c, m.to.x, m.to.y, m.index);
    else
        MoveDimensionSecondaryGrip(c, m.to.x, m.to.y, m.index, m.outputs);
}

const CTextStyle* CDimensionKindOps::CarriedTextStyle(const CCurve& c) const
{
    return DimensionTextStyle(c);
}

bool CDimensionKindOps::AppliesTextStyle() const
{
    return true;
}

void CDimensionKindOps::ApplyTextStyle(CCurve& c, const CTextStyle& style) const
{
    ApplyDimensionTextStyle(c, style);
}

std::vector<int32_t> CDimensionKindOps::AssociatedIds(const CCurve& c) const
{
    std::vector<int32_t> ids;
    // An id of 0 stands for no associated entity and is skipped. Repeats are kept, so anchors with
    // ids 7, 0 and 7 give 7, 7, and a caller needing distinct ids must sort that out.
    if (const CDimensionFamilyRecord* r = GetDimensionRecord(c))
        for (const DimAnchor& a : r->GetAnchors())
            if (a.id != 0)
                ids.push_back(a.id);
    return ids;
}

bool CDimensionKindOps::FollowChange(CCurve& c, const CDimChangeRecord& change) const
{
    return ApplyDimChange(c, change);
}

void CDimensionKindOps::FollowAssociated(CCurve& c, CQVKCurves& curves, const CDimChangeRecord& change) const
{
    // Unlike UpdateDimensionAssociation, this passes the change record along and leaves the
    // geometry flag as the call sets it, without saving it or reporting a result.
    FollowDimAnchors(c, curves, false, &change);
}

bool CMeasuringDimKindOps::UpdateAssociation(CCurve& c, CQVKCurves& curves, int flag) const
{
    return UpdateDimensionAssociation(c, curves, flag);
}

void CMeasuringDimKindOps::RebindAssociation(CCurve& c, CQVKCurves& curves, int flag) const
{
    RebindDimensionAssociation(c, curves, flag);
}

bool CMeasuringDimKindOps::HitsRecord(CCurve& c, double x, double y, double tol) const
{
    return HitsMeasuringDimension(c, x, y, tol);
}

double CMeasuringDimKindOps::Measure(CCurve& c) const
{
    return DimensionMeasure(c);
}

bool CMeasuringDimKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}
