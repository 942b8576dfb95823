// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/annotation/Arrowheads.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/collection/CollectionDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"

#include "ui/styles/StylePreviewImage.h"

#include "ui/views/MarkerCatalogue.h"
#include "core/geometry/CViewMapping.h"
#include "platform/qt/QPainterDevice.h"

#include <algorithm>

namespace {
constexpr ColorRef kWhite = DeviceRgb(255, 255, 255);
constexpr double kTextMarginPercent = 10.0;
constexpr double kPatternMarginPercent = 5.0;
constexpr int kSymbolMargin = 4;
constexpr int kMarkerMargin = 1;
// The arrowhead's size as a part of the picture's width: arrows reach back
// from their tip, the other kinds stand centred on it and are drawn smaller.
constexpr double kArrowSizePart = 0.75;
constexpr double kCentredSizePart = 0.5;
constexpr int kArrowMargin = 2;

// Kinds not listed, unknown numbers among them, are laid out as arrows that reach back from the
// tip.
bool IsCentredOnTip(int kind)
{
    using K = ArrowheadKind;
    for (const K k : {K::Dot, K::ArchTick, K::Oblique, K::Origin, K::Origin2, K::DotSmall, K::DotBlank, K::Small,
                      K::BoxBlank, K::BoxFilled, K::Integral})
        if (kind == static_cast<int>(k))
            return true;
    return false;
}
// Colour 7 draws black on white.
constexpr int16_t kPreviewColour = 7;

// The collection on white through the mapping, with its own line patterns and hatch styles.
QImage DrawCurvesMapped(CQVKCurves& curves, int w, int h, const CViewMapping& mapping)
{
    CQImageDevice device(w, h);
    device.FillSolidRect(DeviceRect{0, 0, w, h}, kWhite);
    // An empty collection gives a plain white picture, and the mapping is not used.
    if (curves.GetSize() == 0)
        return device.Image().copy();
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    dc.backgroundColor = kWhite;
    // Depends on the background colour, so it has to follow that assignment; it lets colour 7 come
    // out black on the white ground.
    dc.UpdateContrastColors();
    dc.linePatterns = curves.GetLinePatternTable();
    dc.hatchStyles = curves.GetHatchStyleTable();
    if (dc.Begin()) {
        curves.DrawAll(dc);
        dc.End();
    }
    // A deep copy, so the picture does not depend on the device, which is destroyed on return.
    return device.Image().copy();
}

// The pattern as the scratch collection's only one, at position 0.
void MakeOnlyPattern(CQVKCurves& curves, const CLinePattern& pattern)
{
    CLinePattern copy = pattern;
    // The scratch table takes no pattern without a name.
    if (copy.name.empty())
        copy.name = "Preview";
    // The table is emptied first so that the pattern lands at position 0, the index the preview
    // curves are given.
    curves.GetLinePatternTable()->RemoveAll();
    curves.GetLinePatternTable()->Add(copy);
}

}  // namespace

QImage DrawCurvesFitted(CQVKCurves& curves, int width, int height, double marginPercent)
{
    // A widget not yet laid out may report a size of 0; at least one pixel keeps the device and
    // the mapping valid.
    const int w = std::max(1, width), h = std::max(1, height);
    CViewMapping mapping;
    if (curves.GetSize() > 0) {
        // The curves were only just built, so their extents are computed before the box is read.
        // The margin is added to the box, not to the picture, and so scales with the content.
        curves.RecalcExtents(false);
        CRect2D box = curves.GetExtentsRect();
        box.InflatePercent(marginPercent);
        mapping.FitRect(CDeviceRect{0, 0, w, h}, box, true);
    }
    return DrawCurvesMapped(curves, w, h, mapping);
}

QImage DrawTextStylePreview(const CTextStyle& style, const std::string& sample, int width, int height)
{
    CQVKCurves curves;
    CCurve* text = curves.AddNewCurve(nullptr);
    TextParams params;
    params.content = sample;
    params.insertPoint = CPoint2D(10, 10);
    params.width = 100;
    params.height = 10;
    params.alignment = 2;
    // Only the address is passed, so the preview shows the style being edited without adding it to
    // a table.
    params.style = &style;
    MakeText(*text, params);
    text->color = kPreviewColour;
    CCurve* point = curves.AddNewCurve(nullptr);
    // A point on the text's insert point shows where the text is anchored. It also belongs to the
    // extents, so the fitted view takes it in.
    point->SetAsPoint(10, 10, 0, 0, 1.0, std::string(), 0.0);
    point->color = kPreviewColour;
    return DrawCurvesFitted(curves, width, height, kTextMarginPercent);
}

QImage DrawLinePatternPreview(const CLinePattern& pattern, double patternScale, int width, int height)
{
    CQVKCurves curves;
    MakeOnlyPattern(curves, pattern);
    // Set on the scratch collection only, so trying out a scale leaves the drawing alone.
    curves.globalPatternScale = patternScale;
    CCurve* circle = curves.AddNewCurve(nullptr);
    circle->MakeCircle(-50, 100, 90);
    CCurve* outline = curves.AddNewCurve(nullptr);
    // The radius of 90 is half the height of 180, so the short sides become half circles. The
    // pattern can thus be judged on a full circle, on arcs joined to straight runs, and on a plain
    // line.
    outline->MakeRoundedRectangle(CPoint2D(100, 10), 310, 180, 90);
    CCurve* line = curves.AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(450, 100), CPoint2D(150, 100), CurveKind::Line);
    for (CCurve* c : {circle, outline, line}) {
        c->linePattern = 0;
        c->color = kPreviewColour;
    }
    return DrawCurvesFitted(curves, width, height, kPatternMarginPercent);
}

QImage DrawLinePatternSample(const CLinePattern& pattern, int width, int height)
{
    const int w = std::max(1, width), h = std::max(1, height);
    CQVKCurves curves;
    MakeOnlyPattern(curves, pattern);
    CCurve* line = curves.AddNewCurve(nullptr);
    // One unit is one pixel here and nothing is fitted, so samples of different patterns show
    // their dashes at the same scale. The line keeps 2 pixels clear at either end.
    line->MakeSegment(CPoint2D(2, 0), CPoint2D(w - 2, 0), CurveKind::Line);
    line->linePattern = 0;
    line->color = kPreviewColour;
    CViewMapping mapping;
    mapping.scaleX = 1.0;
    mapping.scaleY = -1.0;
    mapping.originY = -h / 2.0;
    return DrawCurvesMapped(curves, w, h, mapping);
}

QImage DrawHatchStylePreview(const CHatchStyle& style, int width, int height)
{
    const int w = std::max(1, width), h = std::max(1, height);
    CQVKCurves curves;
    // Cleared so that the style takes position 0, which SetHatchStyle uses below.
    curves.GetHatchStyleTable()->RemoveAll();
    CHatchStyle copy = style;
    if (copy.name.empty())
        copy.name = "Preview";
    curves.GetHatchStyleTable()->Add(copy);
    CCurve outer, island;
    // The corner (10, 10) lands on the left edge and the bottom pixel row through the origins set
    // below. For a 300 by 300 picture the rectangle is 274 by 281 units.
    outer.MakeRectangle(CPoint2D(10, 10), std::max(1, w - 26), std::max(1, h - 19), 0, 0);
    CCurve* region = curves.AddNewCurve(nullptr);
    if (MakeRegion(*region, outer, false, false, false) > 0) {
        // The island shows how the hatch goes round a hole. It needs a picture over 201 pixels
        // both ways, since its size is what remains after 201: 99 by 99 units at 300.
        if (w > 201 && h > 201 && island.MakeRectangle(CPoint2D(100, 100), w - 201, h - 201, 0, 0))
            AddIsland(*region, island, false, false, false);
        SetHatchStyle(*region, 0);
        SetFillTransparency(*region, 100);
        region->color = kPreviewColour;
    }
    // One unit a pixel and not fitted, so the hatch spacing looks the same at any preview size,
    // and a larger picture shows more of it.
    CViewMapping mapping;
    mapping.scaleX = 1.0;
    mapping.scaleY = -1.0;
    mapping.originX = -10.0;
    mapping.originY = h + 9.0;
    return DrawCurvesMapped(curves, w, h, mapping);
}

QImage DrawSymbolPreview(const CSymbol* symbol, int width, int height)
{
    const int w = std::max(1, width), h = std::max(1, height);
    CQImageDevice device(w, h);
    device.FillSolidRect(DeviceRect{0, 0, w, h}, kWhite);
    // Without a symbol the picture stays white.
    if (symbol)
        const_cast<CSymbol*>(symbol)->Draw(device, w / 2, h / 2, std::max(w, h) - 2 * kSymbolMargin, 0.0, false);
    return device.Image().copy();
}

QImage DrawMarkerPicture(const std::string& name, int side)
{
    // At least 2 pixels, so that half the side less the margin does not become negative.
    const int w = std::max(2, side);
    CQImageDevice device(w, w);
    device.FillSolidRect(DeviceRect{0, 0, w, w}, kWhite);
    CViewMapping mapping;
    mapping.scaleX = 1.0;
    mapping.scaleY = 1.0;
    DrawNamedMarker(MarkerCatalogue(), device, mapping, CPoint2D(w / 2, w / 2), name, w / 2 - kMarkerMargin,
                    DeviceRgb(0, 0, 0));
    return device.Image().copy();
}

QImage DrawSnapKindPicture(int kindBit, int side)
{
    // The marker catalogue is looked up by name, and a snap kind's name is its bit written as a
    // decimal number: bit 4 asks for "4".
    return DrawMarkerPicture(std::to_string(kindBit), side);
}

QImage DrawArrowheadPicture(int kind, int width, int height)
{
    // The least width of 5 leaves one pixel between the two margins.
    const int w = std::max(2 * kArrowMargin + 1, width), h = std::max(1, height);
    CQImageDevice device(w, h);
    device.FillSolidRect(DeviceRect{0, 0, w, h}, kWhite);
    // One unit a pixel, y up from the bottom edge.
    CViewMapping mapping;
    mapping.scaleX = 1.0;
    mapping.scaleY = -1.0;
    mapping.originY = h;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    dc.backgroundColor = kWhite;
    dc.UpdateContrastColors();
    if (!dc.Begin())
        return device.Image().copy();
    constexpr ColorRef kBlack = DeviceRgb(0, 0, 0);
    device.SetPen(Pen{PenStyle::Solid, 0, kBlack});
    const double y = h / 2.0;
    const bool centred = IsCentredOnTip(kind);
    const double size = w * (centred ? kCentredSizePart : kArrowSizePart);
    // A centred head is moved back by half its size so that it stays in the picture. At width 40
    // an arrow is 30 long with its tip at 37; a centred head is 20 wide around 27 and so also ends
    // at 37.
    const double tipX = w - kArrowMargin - 1.0 - (centred ? size / 2.0 : 0.0);
    // The shaft is drawn first, so the head lies over its end.
    device.MoveTo(mapping.ToDeviceX(kArrowMargin), mapping.ToDeviceY(y));
    device.LineTo(mapping.ToDeviceX(tipX), mapping.ToDeviceY(y));
    // Negative kinds are drawn as kind 0, because the conversion to unsigned would turn them into
    // huge numbers.
    DrawArrowhead(dc, static_cast<uint32_t>(std::max(kind, 0)), size, CPoint2D(tipX, y), 0.0, kBlack);
    dc.End();
    return device.Image().copy();
}
