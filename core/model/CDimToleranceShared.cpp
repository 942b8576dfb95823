/*
 * Works out the colours, patterns and fills that a dimension style leaves open, and applies them
 * around the drawing of generated entities and line pieces. In the line colour, line pattern and
 * text fill of the style, -2 refers to the owner and -1 to the owner's layer, which one shared
 * helper looks up. The two drawing functions change device or context state, draw, and then put
 * back what they saved, so no return may be placed between the change and the restore.
 */
#include "core/model/CDimToleranceShared.h"

#include "core/model/CCurve.h"
#include "core/model/CDrawContext.h"
#include "core/model/CLayerTable.h"
#include "core/model/CPrimitiveList.h"
#include "core/model/CQVKCurves.h"
#include "core/model/styles/CLinePattern.h"
#include "core/settings/CColorPalette.h"

namespace annotation {

namespace {
const CLayer* LayerOf(const CCurve& owner, const CDrawContext& dc)
{
    if (!dc.layers || dc.layers->GetSize() <= 0)
        return nullptr;
    // A layer index outside the table falls back to entry 0: with three layers, -1 and 5 both
    // become 0. Callers test the result for null, which also stands for a missing or empty table.
    const int li = owner.layer >= 0 && owner.layer < dc.layers->GetSize() ? owner.layer : 0;
    return dc.layers->GetLayer(li);
}
}  // namespace

void RecolourTexts(const CCurve& owner, const CDimensionStyle& style, CQVKCurves& generated)
{
    const int colour = style.textColour == -2 ? owner.color : style.textColour;
    for (int i = 0; i < generated.GetSize(); ++i) {
        CCurve* e = generated.GetAt(i);
        if (e->GetKind() == CurveKind::Text || e->GetKind() == CurveKind::Tolerance)
            e->SetColor(colour);
    }
}

void DimensionLineStyle(const CCurve& owner, const CDimensionStyle& style, CDrawContext& dc, int16_t& colour,
                        const CLinePattern*& pattern)
{
    colour = style.dimLineColour;
    if (colour == -2) {
        // The owner's colour can itself be -1, which takes a second step: style -2, owner -1 and a
        // layer of colour 3 give 3. Without a layer the colour stays -1.
        colour = owner.color;
        if (colour == -1)
            if (const CLayer* l = LayerOf(owner, dc))
                colour = static_cast<int16_t>(l->colour);
    } else if (colour == -1) {
        if (const CLayer* l = LayerOf(owner, dc))
            colour = static_cast<int16_t>(l->colour);
    }
    // Cleared first, so that -3, and -1 without a layer, come out as null.
    pattern = nullptr;
    switch (style.dimLinePatternIndex) {
    case -3: break;
    case -2: pattern = dc.GetLinePattern(dc.GetEntityPatternIndex(owner)); break;
    case -1:
        if (const CLayer* l = LayerOf(owner, dc))
            pattern = dc.GetLinePattern(l->linePattern);
        break;
    // This pointer leads into the style, so the style must outlive the use of the pattern.
    default: pattern = &style.dimLinePattern; break;
    }
}

double PatternScale(const CCurve& owner, CDrawContext& dc, const CLinePattern* pattern)
{
    if (!pattern)
        return 1.0;
    return dc.ScaleToDrawing(owner.patternScale * pattern->scale * dc.unitFactor);
}

ColorRef ArrowColour(CDrawContext& dc, int16_t colour)
{
    return dc.Palette().GetPaletteColor(colour);
}

void DrawGenerated(CCurve& owner, const CDimensionStyle& style, CQVKCurves& generated, CDrawContext& dc)
{
    if (!dc.device)
        return;
    IRenderDevice& dev = *dc.device;
    const BackgroundMode savedMode = dev.GetBkMode();
    const ColorRef savedColour = dev.GetBkColor();
    const int16_t fill = style.textFillColour;
    if (fill == -11) {
        dev.SetBkMode(BackgroundMode::Opaque);
        dev.SetBkColor(dc.IsPrinting() ? DeviceRgb(255, 255, 255) : dc.backgroundColor);
    } else if (fill == -10) {
        dev.SetBkMode(BackgroundMode::Transparent);
    } else if (fill == -2) {
        dev.SetBkMode(BackgroundMode::Opaque);
        dev.SetBkColor(dc.GetEntityColor(owner));
    } else if (fill == -1) {
        // Without a layer or a palette the device keeps the background it already had.
        if (const CLayer* l = LayerOf(owner, dc); l && dc.palette) {
            dev.SetBkMode(BackgroundMode::Opaque);
            dev.SetBkColor(dc.palette->GetPaletteColor(l->colour));
        }
    } else {
        dev.SetBkMode(BackgroundMode::Opaque);
        dev.SetBkColor(dc.Palette().GetPaletteColor(fill));
    }
    generated.SelectAll(owner.IsSelected(), 0);
    generated.DrawAll(dc);
    dev.SetBkMode(savedMode);
    dev.SetBkColor(savedColour);
}

void DrawOwnLines(CCurve& owner, const CDimensionStyle& style, CDrawContext& dc, CPrimitiveList& lines)
{
    const bool savedPreview = dc.previewPen;
    const bool savedOn = dc.primitiveColorOn;
    const ColorRef savedColour = dc.primitiveColor;
    const int32_t savedOverride = dc.lineweightOverride;
    if (owner.IsSelected())
        dc.previewPen = true;
    dc.primitiveColor = dc.GetEntityColor(owner);
    // Both conditions matter: a lineweight already forced by the context wins, and a negative
    // style weight leaves the override at -1.
    if (dc.lineweightOverride == -1 && style.dimLineWeight >= 0)
        dc.lineweightOverride = dc.LineweightToPixels(style.dimLineWeight);
    lines.Draw(dc, &owner);
    dc.previewPen = savedPreview;
    dc.primitiveColorOn = savedOn;
    dc.primitiveColor = savedColour;
    dc.lineweightOverride = savedOverride;
}

}  // namespace annotation
