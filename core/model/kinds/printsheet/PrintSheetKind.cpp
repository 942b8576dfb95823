/*
 * Shifts the pages of a print sheet when their grips are dragged and keeps its record in step,
 * while shape transforms and vertex moves leave it alone. AppendGrips and MoveGrip share one
 * numbering: up to four frame corners, then eight points on the extents of the tiles. MoveGrip
 * calls AppendGrips to find where the dragged grip was, then applies the same shift to the margins
 * and the tiles. The centre, margins and tiles belong to the CPrintSheetData record, and without
 * it the moves do nothing.
 */
#include "core/model/kinds/printsheet/PrintSheetKind.h"

#include "core/geometry/CPageTiling.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/SortedStringArrays.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/collection/EntitySplit.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/SmartGuides.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <optional>

void CPrintSheetKindOps::MoveRecord(CCurve& c, double dx, double dy) const
{
    if (CPrintSheetData* d = GetPrintSheetData(c)) {
        d->centre.x += dx;
        d->centre.y += dy;
        // The tiles are thrown away, not shifted, so none stay laid out for the old centre. Until
        // tiles exist again, AppendGrips offers no page grips.
        d->Tiles().RemoveAllCurves();
    }
}

// The frame's corners, and the page grips; a print sheet has no second family.
void CPrintSheetKindOps::AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext*) const
{
    if (family != GripFamily::First)
        return;
    CPrintSheetData* d = GetPrintSheetData(c);
    CPointList corners;
    if (d && c.GetVertices(corners, c.GetPath(1)))
        for (int i = 0; i < 4 && i < corners.GetSize(); ++i)
            list.AddCopy(*corners.GetAt(i));
    // Pages placed by the margins, not centred, offer grips on their extents
    // that shift them: the middles of the sides, then the corners.
    if (!d || d->printCentred != 0 || d->Tiles().GetSize() == 0)
        return;
    // The extents are brought up to date before they are read, as the eight page grips are all
    // taken from this one rectangle.
    d->Tiles().RecalcExtents(false);
    const CRect2D r = d->Tiles().GetExtentsRect();
    const double mx = (r.left + r.right) / 2.0;
    const double my = (r.bottom + r.top) / 2.0;
    // The order is part of the numbering MoveGrip relies on: after four corners, index 4 is the
    // top middle, 7 the left middle, 8 the top left corner and 11 the bottom left.
    for (const CPoint2D& p :
         {CPoint2D(mx, r.top), CPoint2D(r.right, my), CPoint2D(mx, r.bottom), CPoint2D(r.left, my),
          CPoint2D(r.left, r.top), CPoint2D(r.right, r.top), CPoint2D(r.right, r.bottom), CPoint2D(r.left, r.bottom)})
        list.AddPoint(p.x, p.y);
}

void CPrintSheetKindOps::MoveGrip(CCurve& c, CCurve&, const GripMove& m) const
{
    if (m.family != GripFamily::First)
        return;
    const double x = m.to.x, y = m.to.y;
    const int index = m.index;
    CPrintSheetData* d = GetPrintSheetData(c);
    // The frame corners are not dragged; a page grip places the pages by the margins.
    if (!d || index < 4)
        return;
    // This has to come before the AppendGrips call, which leaves out the page grips while
    // printCentred is set.
    d->printCentred = 0;
    CPointList grips;
    AppendGrips(c, GripFamily::First, grips, nullptr);
    if (index >= grips.GetSize())
        return;
    const double dx = x - grips.GetAt(index)->x;
    const double dy = y - grips.GetAt(index)->y;
    // Ombrix's page grid lies at minus the margins, TessaroTools' at plus them.
    const double sign = IsTessaroTools() ? 1.0 : -1.0;
    // The margins are kept in paper units, so the shift is converted first. If a dx of 50 converts
    // to 5, the left margin falls by 5 with sign -1 and rises by 5 with sign 1.
    d->leftMargin += sign * d->DrawingToPaper(dx);
    d->bottomMargin += sign * d->DrawingToPaper(dy);
    // The tiles take the unconverted drawing shift, the same for whichever grip was dragged, so
    // the pages move together and keep their size.
    d->Tiles().MoveAll(dx, dy);
    d->Tiles().RecalcExtents(false);
}

void CPrintSheetKindOps::RefreshInCollection(CQVKCurves& collection, const CDrawContext* context) const
{
    UpdatePrintSheets(collection, context);
}

void CPrintSheetKindOps::RefreshBeforeOverlay(CCurve& c, CQVKCurves& collection, CDrawContext& dc) const
{
    RefreshPrintSheet(c, collection, dc);
}

double CPrintSheetKindOps::Measure(CCurve&) const
{
    return 0.0;
}

bool CPrintSheetKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}

void CPrintSheetKindOps::TransformShape(CCurve&, const ShapeTransform&) const {}

// A print sheet's vertices stay where they are.
void CPrintSheetKindOps::MovePickedVertices(CCurve&, double, double, const std::vector<int>&) const {}

void CPrintSheetKindOps::GripGuides(CCurve& c, int g, GuideWriter& w) const
{
    AddFrameGripGuides(c, g, w);
}

void CPrintSheetKindOps::SpecialPointGuides(CCurve& c, int n, const CPoint2D& P, GuideWriter& w) const
{
    AddFrameSpecialPointGuides(c, n, P, w);
}
