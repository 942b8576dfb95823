/*
 * Gives text its behaviour for grips, moving, hit testing, drawing, snapping and guides.
 * CTextKindOps holds the answers that need only the text record or its path, and
 * CSingleLineTextKindOps adds those for single-line text, mostly by handing the curve to shared
 * text helpers. The insertion point in the record ties them together: it is the first grip, it
 * moves with the record and it is what the guides are given.
 */
#include "core/model/kinds/text/TextKind.h"

#include "core/geometry/CViewMapping.h"
#include "core/geometry/PointDistance.h"
#include "core/geometry/SortedArrays.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathSplineQuery.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/model/base/MirrorTextSetting.h"
#include "core/model/base/ModelTolerance.h"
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
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/SmartGuides.h"
#include "core/model/entities/KindOps.h"
#include "core/model/entities/KindOpsSnap.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "core/model/styles/DimensionTextFormat.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/parts/PartsKindAnswers.h"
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
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

// The insertion point, then the handle that turns the text; a single-line
// text shows its handle only where the view asks for it.
void CTextKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const
{
    if (family == GripFamily::Second) {
        // Without a draw context there is no view to ask, so the handle is left out.
        if (context && context->textHandles)
            AppendTextTurnHandle(c, list);
    } else if (const CTextData* d = c.GetTextData()) {
        AppendInsertPointGrip(d->insertPoint, list);
    }
}

// Both branches use the target position m.to, not the offset: the first family places the text
// there, the other turns it by its handle. The families match those in AppendGrips.
void CSingleLineTextKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    if (m.family == GripFamily::First)
        MoveTextGrip(c, m.to);
    else
        TurnTextHandle(c, m.to);
}

// The measure of a text is the width kept in its record, or 0 without a record.
double CTextKindOps::Measure(CCurve& c) const
{
    return c.GetTextData() ? c.GetTextData()->width : 0.0;
}

void CTextKindOps::MoveRecord(CCurve& c, double dx, double dy) const
{
    if (CTextData* d = c.GetTextData()) {
        // The insertion and alignment points must shift by the same amount, or the text would
        // change its place relative to its alignment.
        TranslatePoint(d->insertPoint, dx, dy);
        TranslatePoint(d->alignPoint, dx, dy);
    }
}

// HitsInside runs first, and HitTestText only if it succeeds, so both must agree for a hit. The
// two output pointers are left unwritten, so a caller must not read a position from them.
bool CSingleLineTextKindOps::HitsShape(CCurve& c, double x, double y, double tol, int*, double*) const
{
    return HitsInside(c, x, y, tol) && HitTestText(c, x, y, tol);
}

// Text counts as closed whatever its path looks like; the path passed in is not examined.
bool CSingleLineTextKindOps::IsClosed(CCurve&, PathObj*) const
{
    return true;
}

void CSingleLineTextKindOps::TransformShape(CCurve& c, const ShapeTransform& t) const
{
    TransformSingleLineText(c, t);
}

// The line pattern and the point list are not used, so a dashed line style does not reach the text
// through this call.
void CSingleLineTextKindOps::DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern*, CPointList&) const
{
    DrawText(c, dc);
}

// Texts take a style as SetTextStyle gives it, so that the undo of a restyle puts each one's own back.
void CSingleLineTextKindOps::ApplyTextStyle(CCurve& c, const CTextStyle& style) const
{
    SetTextStyle(c, style);
}

// Returns a copy that the caller owns, so changes to the outline do not touch the path the curve
// keeps. The result is null when there is no path, and callers must allow for that.
PathObjPtr CTextKindOps::RegionOutline(CCurve& c) const
{
    PathObj* p = c.GetPath(1);
    return p ? PathObjPtr(path_clone(p)) : nullptr;
}

// --- snaps, guides, boxes and what other layers show ------------------------------

std::optional<std::vector<CPoint2D>> CSingleLineTextKindOps::SnapPoints(CCurve& c, SnapKind snap,
                                                                        const SnapQuery& query) const
{
    // Passes this object along, so the helper can turn back to the kind's own methods.
    return TextSnapPoints(*this, c, snap, query);
}

// The grip index is ignored: whichever grip is dragged, the guide is placed at the insertion
// point.
void CSingleLineTextKindOps::GripGuides(CCurve& c, int, GuideWriter& w) const
{
    w.Placed(GuideInsertionPoint(c));
}

// Gives the same guide as GripGuides; neither the index nor the position passed in changes it.
void CSingleLineTextKindOps::SpecialPointGuides(CCurve& c, int, const CPoint2D&, GuideWriter& w) const
{
    w.Placed(GuideInsertionPoint(c));
}
