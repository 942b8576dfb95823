// Symbols drawn through a drawing context: at a device point with a size in
// pixels (points, previews), or placed in world units (line patterns, hatches).

#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/collection/CSymbol.h"
#include "platform/gdi/RenderDevice.h"

#include <algorithm>
#include <cmath>

namespace {

// Guards the divisions by the larger extent further down, so a symbol with no size draws nothing.
// The world-unit methods also use it as the smallest size or scale worth drawing.
constexpr double kMinSymbolExtent = 1e-7;
constexpr double kAngleEpsilon = 1e-7;
// Below this larger extent a point's cached symbol adds nothing.
constexpr double kPlacementEpsilon = 1e-7;
// Arms of the insertion mark, in pixels before and after the point.
constexpr int32_t kMarkBefore = 4;
constexpr int32_t kMarkAfter = 5;
constexpr ColorRef kMarkColour = DeviceRgb(255, 0, 0);

}  // namespace

// Recomputes the extents at each call, so edits to the entities show in the next drawing. An empty
// symbol gives 0, which the callers take as nothing to draw; one 30 wide and 12 high gives 30.
double CSymbol::LargerExtent()
{
    if (curves.GetSize() == 0)
        return 0.0;
    curves.RecalcExtents(false);
    const CRect2D e = curves.GetExtents(false);
    return std::max(e.Width(), e.Height());
}

void CSymbol::DrawPlaced(CDrawContext& dc, int32_t x, int32_t y, int32_t size, double angle) const
{
    // Drawing recomputes the entities' extents, the cache of a const symbol.
    const_cast<CSymbol*>(this)->DrawInContext(dc, x, y, size, angle);
}

void CSymbol::AddPlacedPrimitives(CPrimitiveList& list, double x, double y, double size, double angle) const
{
    CQVKCurves& all = const_cast<CSymbol*>(this)->curves;
    // The entities are fitted by the same rule as in DrawInContext: with extent 50 and size 20
    // they are added at a scale of 0.4.
    const CRect2D e = all.GetExtents(false);
    const double extent = std::max(e.Width(), e.Height());
    if (extent >= kPlacementEpsilon)
        all.AddAllToPrimitiveList(list, x, y, size / extent, std::cos(angle), std::sin(angle), CPoint2D(0.0, 0.0));
}

void CSymbol::DrawInContext(CDrawContext& dc, int x, int y, int size, double angle)
{
    const double extent = LargerExtent();
    if (size == 0 || extent < kMinSymbolExtent || !dc.device)
        return;
    // The mapping puts symbol point (0, 0) on (x, y), with the y axis flipped. Size 40 over extent
    // 20 gives f = 2; for the point (100, 60) the origin is (-50, 30), and (0 + 50) * 2 = 100, (0
    // - 30) * -2 = 60.
    const double f = size / extent;
    CViewMapping mapping;
    mapping.scaleX = f;
    mapping.scaleY = -f;
    mapping.originX = -x / f;
    mapping.originY = y / f;
    // Both pointers must be put back before returning, because the mapping lent here is a local
    // that ends with the call. The visible box is dropped meanwhile, as it belongs to the mapping
    // being replaced.
    const CViewMapping* savedMapping = dc.mapping;
    const CRect2D* savedBox = dc.visibleBox;
    dc.mapping = &mapping;
    dc.visibleBox = nullptr;
    if (std::abs(angle) > kAngleEpsilon)
        curves.DrawAllRotated(dc, angle);
    else
        curves.DrawAll(dc);
    dc.mapping = savedMapping;
    dc.visibleBox = savedBox;
}

void CSymbol::Draw(IRenderDevice& device, int x, int y, int size, double angle, bool cross)
{
    // The test is made here as well as in DrawInContext, so that an empty symbol starts no pass
    // and gets no insertion mark.
    const double extent = LargerExtent();
    if (size == 0 || extent < kMinSymbolExtent)
        return;
    // This default mapping only serves the context around the call; DrawInContext swaps in the
    // fitted one for the drawing itself.
    CViewMapping mapping;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    dc.Begin();
    DrawInContext(dc, x, y, size, angle);
    dc.End();
    if (cross) {
        // The mark comes after the pass has ended, which puts it on top, and the device gets its
        // former pen back.
        const Pen saved = device.GetPen();
        device.SetPen(Pen{PenStyle::Solid, 0, kMarkColour});
        device.MoveTo(x, y - kMarkBefore);
        device.LineTo(x, y + kMarkAfter);
        device.MoveTo(x - kMarkBefore, y);
        device.LineTo(x + kMarkAfter, y);
        device.SetPen(saved);
    }
}

void CSymbol::DrawTransformed(CDrawContext& dc, const CPoint2D& position, double size, double angle)
{
    DrawTransformedCs(dc, position, size, std::cos(angle), std::sin(angle));
}

void CSymbol::DrawTransformedCs(CDrawContext& dc, const CPoint2D& position, double size, double c, double s)
{
    // The size is compared by its absolute value, so a negative size is passed on as a negative
    // scale.
    const double extent = LargerExtent();
    if (std::abs(size) < kMinSymbolExtent || extent < kMinSymbolExtent)
        return;
    curves.DrawTransformed(dc, position, size / extent, c, s);
}

void CSymbol::DrawTransformedRaw(CDrawContext& dc, const CPoint2D& position, double scale)
{
    if (std::abs(scale) < kMinSymbolExtent)
        return;
    // No extent enters here: scale 2 doubles the symbol whatever its size. Cosine 1 and sine 0
    // mean no turn.
    curves.DrawTransformed(dc, position, scale, 1.0, 0.0);
}

void DrawCurvesToPreview(CQVKCurves& curves, CPreviewBitmap& bitmap, const CPreviewMapping& mapping,
                         std::optional<uint32_t> forcedColour)
{
    // The flattening tolerance follows from the mapping; without one nothing is drawn.
    const std::optional<double> tol = PreviewFlattening(mapping);
    if (!tol)
        return;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* c = curves.GetAt(i);
        if (!c || c->IsErased())
            continue;
        const uint32_t colour = forcedColour ? *forcedColour : PreviewColour(c->color);
        DrawWorldPolyline(bitmap, mapping, FlattenPath(c->GetPath(0), *tol), colour);
    }
}
