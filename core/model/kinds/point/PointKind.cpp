/*
 * Answers the per-kind questions for a point entity: grips, snaps, guides, drawing and the trivial
 * geometry queries. The point has a record with its position, label and display settings, and also
 * a small circular path, so some answers read the record while others take the centre of the path.
 * Both must therefore describe the same place. Methods that read the record do nothing when the
 * entity has none.
 */
#include "core/model/kinds/point/PointKind.h"

#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveGripsInternal.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurveBoxes.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityCollector.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDisplay.h"
#include "core/model/entities/EntityDrawHelpers.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/EntitySnap.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/KindOpsSnap.h"
#include "core/model/entities/SmartGuides.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/parts/PartsKindAnswers.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CLinePattern.h"
#include "core/settings/COpzioni.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

void MovePointGrip(CCurve& c, const CPoint2D& p, const GripMoveOutputs& out)
{
    const CPointData* d = c.GetPointData();
    if (!d)
        return;
    // Copied by value because SetAsPoint sets up the point anew while d still points into the
    // entity; the old display settings and label are then handed back with the new position.
    const CPointData keep = *d;
    c.SetAsPoint(p.x, p.y, keep.displayMode, keep.displayWord, keep.size, keep.label, keep.value4);
    // The guide runs from the reference to the new place, and is left alone when the caller gave
    // no reference.
    if (out.reference)
        SetGuideLine(out.guide, *out.reference, p);
}

}  // namespace

void CPointKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    // Any family other than First moves the label, matching AppendGrips, where Second yields the
    // label's handle.
    if (m.family == GripFamily::First)
        MovePointGrip(c, m.to, m.outputs);
    else
        MovePointLabel(c, m.to, m.outputs);
}

// The point, then its label's handle.
void CPointKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const
{
    if (family == GripFamily::Second) {
        AppendPointLabelHandle(c, list, context);
        return;
    }
    if (const CPointData* d = c.GetPointData())
        list.AddPoint(d->position.x, d->position.y);
}

// A point has no extent, so its length is zero.
double CPointKindOps::Measure(CCurve&) const
{
    return 0.0;
}

// Shifts the record alone; the path is not moved here.
void CPointKindOps::MoveRecord(CCurve& c, double dx, double dy) const
{
    // The made-at position stands for the path in the stored form.
    if (CPointData* d = c.GetPointData())
        TranslatePoint(d->position, dx, dy);
}

bool CPointKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}

// The path is a tiny circle, so its arc centre is the point itself.
void CPointKindOps::NodePoints(CCurve& c, CPointList& out) const
{
    AddArcCentre(c, out);
}

// A point is its own centre, node and nearest point.
std::optional<std::vector<CPoint2D>> CPointKindOps::SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const
{
    // Three snaps share one answer, the centre. Among the others, those that IsOwnPointSnap
    // accepts give no result at all, and the remainder fall back to the general handling in
    // CKindOps.
    switch (snap) {
    case SnapKind::Centre:
    case SnapKind::Node:
    case SnapKind::Nearest: return CentreOf(c);
    default: return IsOwnPointSnap(snap) ? std::nullopt : CKindOps::SnapPoints(c, snap, query);
    }
}

void CPointKindOps::DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern*, CPointList&) const
{
    const CPointData* pd = c.GetPointData();
    if (!pd)
        return;
    // With displayWord 0 the marker takes the pen's colour, forced through the primitive colour;
    // otherwise the entity's own colour is used and the cached drawing is taken.
    if (pd->displayWord == 0) {
        // These three context values are shared with whatever is drawn next, so they are saved
        // here and put back after the marker.
        const bool savedOn = dc.primitiveColorOn;
        const ColorRef savedColor = dc.primitiveColor;
        const bool savedPreview = dc.previewPen;
        dc.primitiveColor = static_cast<ColorRef>(dc.penColor);
        dc.primitiveColorOn = true;
        // Selection can only switch the preview pen on; a preview already running stays on for
        // unselected points too.
        if ((c.flags & CurveFlag::Selected) != 0)
            dc.previewPen = true;
        c.DrawPointMarker(dc);
        dc.primitiveColorOn = savedOn;
        dc.primitiveColor = savedColor;
        dc.previewPen = savedPreview;
    } else {
        dc.primitiveColor = dc.GetEntityColor(c);
        c.DrawPointCached(dc);
    }
}

// Takes the centre from the path passed in, not from the entity's own.
void CPointKindOps::OverlayGripPoints(CCurve&, CPointList& out, const PathObj* p) const
{
    AddArcPathCentre(out, p);
}

// There is no direction at a point to be perpendicular to, so every query gets an empty result.
std::optional<CPoint2D> CPointKindOps::PerpendicularFoot(CCurve&, PathObj*, double, double, double, double) const
{
    return std::nullopt;
}

// The segment number is ignored, since there is one centre whichever is asked for.
std::optional<CPoint2D> CPointKindOps::CenterPoint(CCurve& c, int) const
{
    return ArcPathCentre(c);
}

// Every grip gives the same guide, placed at the centre.
void CPointKindOps::GripGuides(CCurve& c, int, GuideWriter& w) const
{
    w.Placed(GetCenterPoint(c, 0));
}

void CPointKindOps::SpecialPointGuides(CCurve& c, int, const CPoint2D&, GuideWriter& w) const
{
    w.Placed(GetCenterPoint(c, 0));
}
