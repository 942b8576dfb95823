#pragma once
// What tolerance frames and leaders share with the dimension kinds: the
// colour of the generated texts, the dimension-line colour and pattern, the
// pattern scale of generated lines and the drawing of the generated entities
// with the style's text fill.

#include "core/model/styles/CDimensionStyle.h"
#include "platform/gdi/RenderDevice.h"

#include <cstdint>

class CCurve;
class CLinePattern;
class CPrimitiveList;
class CQVKCurves;
struct CDrawContext;

namespace annotation {

// Every generated text (and tolerance frame) takes the style's text colour,
// the owner's colour word when that is -2.
void RecolourTexts(const CCurve& owner, const CDimensionStyle& style, CQVKCurves& generated);
// Colour index and pattern (null: continuous) of the dimension line.
void DimensionLineStyle(const CCurve& owner, const CDimensionStyle& style, CDrawContext& dc, int16_t& colour,
                        const CLinePattern*& pattern);
// The scale the line pattern of generated lines runs at.
double PatternScale(const CCurve& owner, CDrawContext& dc, const CLinePattern* pattern);
// Arrowhead fill: the colour index through the context's palette.
ColorRef ArrowColour(CDrawContext& dc, int16_t colour);
// Draws the generated entities with the style's text fill behind them.
void DrawGenerated(CCurve& owner, const CDimensionStyle& style, CQVKCurves& generated, CDrawContext& dc);

// Draws the owner's line pieces: dotted pens when it is selected, the
// entity colour as primitive colour, the style's dimension-line lineweight
// unless the context forces one; the context is put back after.
void DrawOwnLines(CCurve& owner, const CDimensionStyle& style, CDrawContext& dc, CPrimitiveList& lines);

}  // namespace annotation
