/*
 * Answers the editing, picking, snapping and drawing questions for a multi-line text, whose shape
 * is a polyline frame held as path 1 and whose height and width sit in a separate text record.
 * Grip edits and transforms change the frame first. Where the text depends on the new size, the
 * layout is then redone from frame and record together, so that step has to come last. Guides,
 * grips and reversal work on the frame alone.
 */
#include "core/model/kinds/multilinetext/MultilineTextKind.h"

#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolyWalk.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/model/base/MirrorTextSetting.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveGripsInternal.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CCurveTransformInternal.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityCollector.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityDisplay.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/EntitySnap.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/KindOpsSnap.h"
#include "core/model/entities/SmartGuides.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "core/model/styles/DimensionTextFormat.h"
#include "core/settings/CFontSizeFactors.h"
#include "core/settings/COpzioni.h"
#include "platform/base/Encoding.h"
#include "platform/gdi/FontFallback.h"
#include "platform/gdi/FreeTypeOutlineService.h"
#include "platform/gdi/Glyph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// A multi-line text's frame is a polyline whose vertex moves like one; the
// text is laid out again inside the moved frame.
void MoveMultilineTextGrip(CCurve& c, const CPoint2D& p, int index, CVisitTracker* store)
{
    // The vertex has to move before the copy below is taken, because the rebuild works from that
    // copy and would otherwise see the old frame.
    MovePolylineGripPoint(c, p.x, p.y, index, store);
    {
        // The rebuild writes into c while reading its source, so it is given a separate copy; the
        // block ends the copy's life as soon as the rebuild is done.
        CCurve scratch(-1);
        scratch.Copy(c);
        GetKindOps(c.GetKind()).RebuildFromCopy(c, scratch);
    }
    // The text ends up selected whatever its state was before the move.
    c.SetSelected(true, 0);
}

}  // namespace

// The index means a frame vertex for the first grip family and a frame segment for the other one.
// AppendGrips lists its points by the same split, so the two methods must be changed together or a
// dragged grip would move the wrong part.
void CMultilineTextKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MoveMultilineTextGrip(c, m.to, m.index, m.store);
    else
        MoveMultilineTextSegment(c, m.to, m.index, m.dx, m.dy, m.store);
}

void CMultilineTextKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    if (family == GripFamily::First)
        AppendPathVertices(c.GetPath(1), list);
    else
        AppendSegmentMidpoints(c, c.GetPath(1), list);
}

double CMultilineTextKindOps::Measure(CCurve& c) const
{
    // The measure of a text is the width in its record, not the length of the frame; without a
    // record it is 0.
    return c.GetTextData() ? c.GetTextData()->width : 0.0;
}

bool CMultilineTextKindOps::HitsShape(CCurve& c, double x, double y, double tol, int*, double*) const
{
    // The extents test comes first, so a point outside the grown box never reaches the text test.
    // The segment and parameter outputs are not filled in.
    return InGrownExtents(c, x, y, tol) && HitTestText(c, x, y, tol);
}

// Texts are not taken by their nearest point.
std::optional<std::vector<CPoint2D>> CMultilineTextKindOps::SnapPoints(CCurve& c, SnapKind snap,
                                                                       const SnapQuery& query) const
{
    if (snap == SnapKind::Nearest)
        return std::nullopt;
    // The other snap kinds get the general answer of the base class.
    return CKindOps::SnapPoints(c, snap, query);
}

void CMultilineTextKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    switch (t.kind) {
    case ShapeTransformKind::Mirror: {
        // Without a frame neither the reflection nor the reversal takes place, so the two steps
        // stay paired.
        if (PathObj* frame = c.GetPath(1)) {
            c.MirrorPath(t.a, t.b, frame);
            // The frame runs the other way after a reflection; reversing it
            // keeps the text reading as before.
            ReversePolylinePath(c);
        }
        break;
    }
    case ShapeTransformKind::Rotate: {
        // A turn changes no size, so the text record keeps its height and only the frame path is
        // rotated.
        c.RotatePath(t.centre, t.angle, c.GetPath(1));
        break;
    }
    case ShapeTransformKind::Scale: {
        // The frame and the text height take the same factor so that the text keeps its proportion
        // to the frame: with a factor of 2, a height of 2.5 becomes 5.
        c.ScalePath(t.centre, t.factor, c.GetPath(1));
        if (CTextData* d = c.GetTextData())
            d->style.height = static_cast<float>(d->style.height * t.factor);
        // Has to follow both changes above, since the layout depends on the scaled frame as well
        // as the new height.
        UpdateTextGeometry(c);
        break;
    }
    }
}

void CMultilineTextKindOps::ReverseDirection(CCurve& c) const
{
    Reverse(c, c.GetPath(1));
    // What was cached belongs to the old direction of the frame, so it is dropped once the path
    // has been reversed.
    c.InvalidateCache();
}

void CMultilineTextKindOps::DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern*, CPointList&) const
{
    DrawCurvedText(c, &dc);
}

void CMultilineTextKindOps::GripGuides(CCurve& c, int g, GuideWriter& w) const
{
    AddVertexGuides(c, c.GetPath(1), g, w);
}

void CMultilineTextKindOps::SpecialPointGuides(CCurve& c, int, const CPoint2D& P, GuideWriter& w) const
{
    // The guides start from the foot of P on the frame, so the index of the special point is not
    // needed.
    AddPathFootGuides(c, c.GetPath(1), P, w);
}

void CMultilineTextKindOps::ApplyTextStyle(CCurve& c, const CTextStyle& style) const
{
    SetTextStyle(c, style);
}
