// Drawing a whole collection (plain, rotated, placed), the active print sheet
// on top, entity geometry of a collection into a primitive list, and the
// object-snap markers.

#include "core/model/collection/CollectionDrawing.h"

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/KindOps.h"

#include <cmath>
#include <numbers>

namespace {

// Marker drawings are drawn in this world box about the point.
constexpr double kMarkerWorldHalf = 5.0;
constexpr int32_t kSnapLineweight = 2;
// Step in radians, not pixels: a quarter circle, about 1.571, is drawn with 158 chords whatever
// its size on the screen.
constexpr double kGuideStep = 0.01;
// Angles beyond this are not angles (atan2 of garbage).
constexpr double kAngleLimit = 100.0;
constexpr ColorRef kGuideColour = DeviceRgb(255, 191, 127);

// Puts the context's layer table and print-layout switch back after a pass.
struct PassScope {
    CDrawContext& dc;
    CLayerTable* layers;
    bool printLayouts;
    PassScope(CDrawContext& context, CLayerTable* table)
        : dc(context), layers(context.layers), printLayouts(context.printLayouts)
    {
        dc.layers = table;
        dc.printLayouts = false;
    }
    ~PassScope()
    {
        if (layers)
            dc.layers = layers;
    }
};

// Draws the shapes of one marker layer through a mapping of its own that fits the 10 by 10 world
// box into a square reaching halfSize pixels each way from the point. The view's mapping serves
// just to place that square, so a marker keeps its screen size at any zoom. With halfSize 20, ten
// world units cover 40 pixels, four to the unit.
void DrawMarkerLayer(CQVKCurves& markers, IRenderDevice& device, const CViewMapping& mapping, const CPoint2D& point,
                     const std::string& layerName, int32_t halfSize, ColorRef colour, int32_t lineweight)
{
    const int32_t x = mapping.ToDeviceX(point.x), y = mapping.ToDeviceY(point.y);
    CViewMapping fitted;
    fitted.FitRect(CDeviceRect{x - halfSize, y - halfSize, x + halfSize, y + halfSize},
                   CRect2D(-kMarkerWorldHalf, kMarkerWorldHalf, kMarkerWorldHalf, -kMarkerWorldHalf), true);
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &fitted;
    dc.infiniteLines = true;
    dc.colorOverride = colour;
    dc.lineweightOverride = lineweight;
    dc.Begin();
    for (int i = 0; i < markers.GetSize(); ++i) {
        CCurve* c = markers.GetAt(i);
        // Entities are matched by the name of their layer, not its index; a name that no entity's
        // layer bears draws nothing and reports nothing.
        if (c && markers.GetLayerName(c->layer) == layerName)
            c->Draw(dc);
    }
    dc.End();
}

// The first active sheet of a pass wins, not the one an earlier pass found
// (the user may have made another current since); an id the caller set stays.
void BeginSheetPass(CDrawContext& dc)
{
    if (dc.activeSheetFromPass)
        dc.activeSheetId = 0;
    dc.activeSheetFromPass = false;
}

void EndSheetPass(CDrawContext& dc)
{
    dc.activeSheetFromPass = dc.activeSheetId != 0;
}

}  // namespace

void CQVKCurves::DrawAll(CDrawContext& dc)
{
    BeginSheetPass(dc);
    bool sheets = false;
    {
        PassScope scope(dc, m_layers);
        // The scope has already switched dc.printLayouts off, so what the caller asked for must be
        // read from the copy the scope saved.
        sheets = scope.printLayouts;
        for (CCurve* c : m_curves)
            if (c->eraseMark <= 0)
                c->Draw(dc);
    }
    // The sheet comes after the loop so that it lies over the entities, and after the scope has
    // ended.
    if (sheets)
        DrawCurrentPrintSheet(dc);
    EndSheetPass(dc);
}

void CQVKCurves::DrawAllRotated(CDrawContext& dc, double angle)
{
    // Worked out once here, since every entity turns by the same angle.
    const double c = std::cos(angle), s = std::sin(angle);
    BeginSheetPass(dc);
    bool sheets = false;
    {
        PassScope scope(dc, m_layers);
        sheets = scope.printLayouts;
        for (CCurve* e : m_curves)
            if (e->eraseMark < 1)
                e->DrawRotated(dc, c, s);
    }
    if (sheets)
        DrawCurrentPrintSheet(dc);
    EndSheetPass(dc);
}

// Draws the collection as a placed part of something else: c and s are the cosine and sine of the
// rotation. It starts no sheet pass and draws no sheet on top, so the activeSheetId of the
// surrounding pass is not reset.
void CQVKCurves::DrawTransformed(CDrawContext& dc, const CPoint2D& position, double scale, double c, double s)
{
    PassScope scope(dc, m_layers);
    for (CCurve* e : m_curves)
        if (e->eraseMark < 1)
            e->DrawTransformed(dc, position, scale, c, s);
}

void CQVKCurves::DrawCurrentPrintSheet(CDrawContext& dc)
{
    // Id 0 means no sheet. An id that is not found in this collection gives null as well, and both
    // cases draw nothing.
    CCurve* sheet = dc.activeSheetId != 0 ? FindCurveById(dc.activeSheetId) : nullptr;
    if (!sheet)
        return;
    GetKindOps(sheet->kind).RefreshBeforeOverlay(*sheet, *this, dc);
    // The entity pass ran with this switch off, so it must be on before the sheet itself is drawn.
    dc.printLayouts = true;
    sheet->Draw(dc);
}

void CQVKCurves::AddAllToPrimitiveList(CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                                       const CPoint2D& rotationCentre)
{
    // The size of the scale is tested without its sign, so mirrored placements with a negative
    // scale pass, while one shrunk to almost nothing adds no primitives.
    if (std::abs(scale) < kMinPlacementScale)
        return;
    for (CCurve* e : m_curves)
        if (e->eraseMark < 1)
            AddToPrimitiveList(*e, list, dx, dy, scale, c, s, rotationCentre);
}

// Draws the marker first and then, for the types in kGuidedSnapTypes, the dotted guides to the
// snap point. Both entries of the guides array are drawn, so a guided snap needs the two of them
// filled.
void DrawSnapMarker(CQVKCurves& markers, IRenderDevice& device, const CViewMapping& mapping, const SnapMarker& snap,
                    int32_t halfSize, ColorRef colour)
{
    // The marker drawing names its layers after the type number in decimal: type 256 draws the
    // layer called "256".
    DrawMarkerLayer(markers, device, mapping, snap.point, std::to_string(snap.type), halfSize, colour, kSnapLineweight);
    bool guided = false;
    for (const int32_t t : kGuidedSnapTypes)
        guided = guided || snap.type == t;
    if (!guided)
        return;
    // The device is shared with the caller, so its pen is put back below; a return added in
    // between would leave the dotted pen selected.
    const Pen saved = device.GetPen();
    device.SetPen(Pen{PenStyle::Dot, 0, kGuideColour});
    for (const SnapGuide& g : snap.guides) {
        if (g.arc) {
            DrawArcBetween(device, mapping, g.reference, snap.point, g.centre);
        } else {
            device.MoveTo(mapping.ToDeviceX(g.reference.x), mapping.ToDeviceY(g.reference.y));
            device.LineTo(mapping.ToDeviceX(snap.point.x), mapping.ToDeviceY(snap.point.y));
        }
    }
    device.SetPen(saved);
}

void DrawNamedMarker(CQVKCurves& markers, IRenderDevice& device, const CViewMapping& mapping, const CPoint2D& point,
                     const std::string& name, int32_t halfSize, ColorRef colour)
{
    DrawMarkerLayer(markers, device, mapping, point, name, halfSize, colour, 0);
}

void DrawArcBetween(IRenderDevice& device, const CViewMapping& mapping, const CPoint2D& from, const CPoint2D& to,
                    const CPoint2D& centre)
{
    double a1 = std::atan2(from.y - centre.y, from.x - centre.x);
    double a2 = std::atan2(to.y - centre.y, to.x - centre.x);
    // Written as negated comparisons so that NaN, which fails every comparison, is turned away
    // too. The loops below need this: adding a turn to minus infinity would never bring it up to
    // zero.
    if (!(std::abs(a1) <= kAngleLimit) || !(std::abs(a2) <= kAngleLimit))
        return;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    while (a1 < 0.0)
        a1 += kTwoPi;
    while (a2 < 0.0)
        a2 += kTwoPi;
    if (a1 > a2)
        std::swap(a1, a2);
    // The angles now lie in order, so a span over half a turn means the short way crosses angle
    // zero. With 0.1 and 6.0 the span is 5.9; the arc becomes 6.0 to 6.383, a sweep of 0.383.
    if (a2 - a1 > std::numbers::pi) {
        const double t = a1 + kTwoPi;
        a1 = a2;
        a2 = t;
    }
    // The radius is taken from the first point alone. If the second lies at another distance from
    // the centre, the arc ends at its angle but not on the point itself.
    const double r = std::hypot(from.x - centre.x, from.y - centre.y);
    auto at = [&](double a) {
        return DevicePoint{mapping.ToDeviceX(centre.x + r * std::cos(a)),
                           mapping.ToDeviceY(centre.y + r * std::sin(a))};
    };
    const DevicePoint p0 = at(a1);
    device.MoveTo(p0.x, p0.y);
    // Counted steps: adding 0.01 over and over drifts.
    const int steps = static_cast<int>(std::ceil((a2 - a1) / kGuideStep));
    for (int i = 1; i < steps; ++i) {
        const double a = a1 + i * kGuideStep;
        // The rounded-up step count can reach the end angle through rounding; stopping here keeps
        // the arc from running past it.
        if (a >= a2)
            break;
        const DevicePoint p = at(a);
        device.LineTo(p.x, p.y);
    }
    // The last chord goes to the exact end angle, since the sweep is seldom a whole number of
    // steps. Equal angles give no steps, and just this line of no length is drawn.
    const DevicePoint p2 = at(a2);
    device.LineTo(p2.x, p2.y);
}
