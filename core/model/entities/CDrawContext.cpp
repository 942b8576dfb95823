/*
 * Turns the colour, line pattern, lineweight and text style of entities into the pens, brushes,
 * fonts and world transforms of a device during one drawing pass. Begin resets the pass state and
 * saves the device context, and End closes the pass. In between, the resolving methods leave
 * results for each other: the colour lookup stores the index and the pattern lookup the pattern
 * that by-colour and by-linetype lineweights read, so both must run before the width is asked for.
 * The selecting methods remember what was last chosen, and without a device they mostly just keep
 * that record.
 */
#include "core/model/entities/CDrawContext.h"

#include "core/model/entities/CCurve.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/CFontSizeFactors.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CLineweightTable.h"
#include "platform/gdi/FontFallback.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// Width of a by-line-pattern pen: millimetres to hundredths, rounded as the
// lineweight table rounds.
constexpr double kHundredthsPerMM = 100.0;
constexpr double kLineweightRounding = 0.49;
constexpr double kMMPerLineweightUnit = 0.01;
constexpr int32_t kBoldWeight = 900;

// Built once on first use and then shared, so Palette() can hand out a reference even when the
// context has no palette of its own.
const CColorPalette& DefaultPalette()
{
    static const CColorPalette palette = [] {
        CColorPalette p;
        const auto& table = CColorPalette::GetDefaultTable();
        for (int i = 0; i < CColorPalette::kSize; ++i)
            p.SetPaletteColor(i, table[static_cast<std::size_t>(i)]);
        return p;
    }();
    return palette;
}

bool SameFace(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The casts to unsigned char are required: toupper is undefined for negative values, which
    // plain char can hold for non-ASCII bytes.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

WorldTransform ToDeviceTransform(const CTransform2D& t)
{
    const CWorldTransform w = t.ToWorldTransform();
    return WorldTransform{w.eM11, w.eM12, w.eM21, w.eM22, w.eDx, w.eDy};
}

}  // namespace

// Returns a changeable reference to the one program-wide lookup. It stays empty until somebody
// assigns it, which is why FindSymbol tests it before calling.
SymbolLookup& ProgramSymbolLibrary()
{
    static SymbolLookup library;
    return library;
}

const CColorPalette& CDrawContext::Palette() const
{
    return palette ? *palette : DefaultPalette();
}

void CDrawContext::UpdateContrastColors()
{
    // The three channels count equally, giving a sum from 0 to 765; a sum exactly at the limit
    // still counts as dark.
    const int sum = RedOf(backgroundColor) + GreenOf(backgroundColor) + BlueOf(backgroundColor);
    darkBackground = sum <= kDarkBackgroundMaxSum;
    if (darkBackground) {
        contrastColor =
            DeviceRgb(255 - RedOf(backgroundColor), 255 - GreenOf(backgroundColor), 255 - BlueOf(backgroundColor));
        blackOrWhite = DeviceRgb(255, 255, 255);
    } else {
        contrastColor = backgroundColor;
        blackOrWhite = DeviceRgb(0, 0, 0);
    }
}

int CDrawContext::Begin()
{
    // A pass cannot nest: a second Begin returns 0 before touching anything, so the saved device
    // state of the running pass is not overwritten.
    if (inPass)
        return 0;
    inPass = true;
    UpdateContrastColors();
    if (device) {
        device->SetBkColor(backgroundColor);
        device->SetBkMode(BackgroundMode::Transparent);
    }
    previousBrushKnown = false;
    previousFontKnown = false;
    // Layers and the block and insert state below are cleared at each start, so a caller has to
    // supply them after Begin; until then by-layer values use their fallbacks.
    layers = nullptr;
    penStyle = 0;
    penWidth = 0;
    penColor = 0;
    if (device) {
        previousPen = device->GetPen();
        device->SetPen(Pen{PenStyle::Solid, 0, DeviceRgb(0, 0, 0)});
        penSelected = true;
    }
    // Needs darkBackground, so the contrast colours must have been updated first.
    if (palette)
        palette->SetWhiteBlackEntries(darkBackground);
    constructionLineColor = GetOptions().ColoreRGBLineaCostruzione;
    // Zero is a real override, unlike -1: both GetEntityPenWidth and SelectPen then use width 0,
    // the thinnest device line, whatever the entity asks for.
    if (lineweights && !lineweights->m_applyToScreen)
        lineweightOverride = 0;
    currentPattern = nullptr;
    resolvedColorIndex = 0;
    gripList.clear();
    blockColor = kFallbackColor;
    blockLinePattern = -3;
    blockLineweight = 0;
    insideInsert = false;
    referenceDepth = 0;
    if (device) {
        // Saved before the clip and the view transform are set, so that RestoreDC in End removes
        // both.
        savedDC = device->SaveDC();
        if (deviceClip)
            device->IntersectClipRect(*deviceClip);
    }
    ResetTransform();
    return 1;
}

void CDrawContext::RestoreBrushAndFont()
{
    if (!device)
        return;
    if (previousBrushKnown)
        device->SetBrush(previousBrush);
    if (fontSelected && previousFontKnown)
        device->SetFont(previousFont);
}

void CDrawContext::End()
{
    inPass = false;
    if (device && penSelected)
        device->SetPen(previousPen);
    penSelected = false;
    currentPattern = nullptr;
    resolvedColorIndex = 0;
    if (device && savedDC > 0)
        device->RestoreDC(savedDC);
    savedDC = 0;
    // Must run while the known and selected flags still hold, since they tell which objects were
    // captured; only then may they be cleared.
    RestoreBrushAndFont();
    previousBrushKnown = false;
    brushSelected[0] = brushSelected[1] = false;
    brushColor[0] = brushColor[1] = -1;
    fontSelected = false;
    previousFontKnown = false;
    fontDescription = LogFont{};
    installedFace.clear();
}

// Resolves by-block (-2) and by-layer (-1) to a palette index, then to a device colour. An entity
// with -2 inside a block of colour 5 gets 5; if the block itself is -1, it takes the colour of the
// insert's layer, and outside an insert the fallback.
ColorRef CDrawContext::GetEntityColor(const CCurve& entity)
{
    int index = entity.color;
    if (index == -2) {
        const int b = blockColor;
        if (b == -2)
            index = kFallbackColor;
        else if (b == -1)
            index = (insertLayer && insideInsert) ? insertLayer->colour : kFallbackColor;
        else
            index = b;
    } else if (index == -1) {
        if (primitiveColorOn)
            return primitiveColor;
        // An index beyond the table draws as layer 0 would, without being stored.
        if (layers && layers->GetSize() > 0) {
            const int li = entity.layer < layers->GetSize() ? entity.layer : 0;
            index = layers->GetLayer(li)->colour;
        } else {
            index = kFallbackColor;
        }
    }
    // Stored before the override is looked at, so by-colour lineweights still follow the entity's
    // own index when everything is drawn in one colour.
    resolvedColorIndex = index;
    if (colorOverride != -1)
        return static_cast<ColorRef>(colorOverride);
    return palette ? palette->GetPaletteColor(index) : DeviceRgb(0, 0, 0);
}

// Follows the same chain as the colour, from entity to block or layer, with -3 when nothing
// applies. GetLinePattern turns any negative index into a null pattern.
int16_t CDrawContext::GetEntityPatternIndex(const CCurve& entity) const
{
    if (patternOverride != -1)
        return patternOverride;
    const int16_t p = entity.linePattern;
    if (p == -2) {
        if (blockLinePattern != -2 && blockLinePattern != -1)
            return blockLinePattern;
        if (blockLinePattern == -1 && insertLayer && insideInsert)
            return insertLayer->linePattern;
        return -3;
    }
    if (p == -1) {
        if (layers && layers->GetSize() > 0) {
            const int li = entity.layer < layers->GetSize() ? entity.layer : 0;
            return layers->GetLayer(li)->linePattern;
        }
        return -3;
    }
    return p;
}

const CLinePattern* CDrawContext::GetLinePattern(int16_t index)
{
    // Also remembered as the current pattern, which GetEntityLineweightMM reads for by-linetype
    // widths.
    currentPattern = (linePatterns && index >= 0) ? linePatterns->GetAt(index) : nullptr;
    return currentPattern;
}

const CLinePattern* CDrawContext::GetEntityPattern(const CCurve& entity)
{
    return GetLinePattern(GetEntityPatternIndex(entity));
}

const CHatchStyle* CDrawContext::GetHatchStyle(int16_t index)
{
    currentHatch = (hatchStyles && index >= 0) ? hatchStyles->GetAt(index) : nullptr;
    return currentHatch;
}

double CDrawContext::GetEntityLineweightMM(const CCurve& entity)
{
    int w = entity.lineweight;
    // When printing by colour, the entity's own lineweight is ignored altogether, explicit values
    // included.
    if (IsPrinting() && lineweights && lineweights->m_applyByColorWhenPrinting)
        w = kLwByColor;
    switch (w) {
    case kLwByColor: w = lineweights ? lineweights->GetColorLineweight(resolvedColorIndex) : 0; break;
    case kLwByLinetype:
        // A pattern width of 0.256 mm gives 25.6 + 0.49 = 26.09 and is cut to 26, while 0.255 mm
        // gives 25.99 and stays at 25.
        w = (currentPattern && lineweights)
                ? static_cast<int>(
                      std::trunc(currentPattern->lineweightByLinetype * kHundredthsPerMM + kLineweightRounding))
                : 0;
        break;
    case kLwDefault: w = lineweights ? lineweights->m_defaultCode : 0; break;
    case kLwByBlock:
        if (blockLineweight == -2)
            w = 0;
        else if (blockLineweight == -1)
            w = (insertLayer && insideInsert) ? insertLayer->lineweight : 0;
        else
            w = blockLineweight;
        break;
    case kLwByLayer:
        if (layers && layers->GetSize() > 0) {
            const int li = entity.layer < layers->GetSize() ? entity.layer : 0;
            w = layers->GetLayer(li)->lineweight;
        } else {
            w = 0;
        }
        break;
    // Any other value is already a width in hundredths of a millimetre, so 25 comes out as 0.25
    // mm.
    default: break;
    }
    return w * kMMPerLineweightUnit;
}

int32_t CDrawContext::GetEntityPenWidth(const CCurve& entity)
{
    if (lineweightOverride != -1)
        return lineweightOverride;
    const double mm = GetEntityLineweightMM(entity);
    // The width was just multiplied by the same unit, and dividing it again may fall a hair short
    // of the whole number, so it is rounded rather than truncated.
    return LineweightToPixels(static_cast<int16_t>(std::lround(mm / kMMPerLineweightUnit)));
}

int32_t CDrawContext::LineweightToPixels(int16_t lineweight) const
{
    if (!mapping)
        return 0;
    // Hundredths become millimetres, then drawing units, then pixels: 50 is 0.5 mm, which at
    // unitScale 10 and lineweightScale 1 is a length of 0.05. Only screen widths are capped;
    // printing keeps the full width.
    int32_t px = mapping->LengthToDevice(lineweight * kMMPerLineweightUnit / unitScale * lineweightScale);
    if (!IsPrinting() && px > kMaxScreenPenWidth)
        px = kMaxScreenPenWidth;
    return px;
}

double CDrawContext::ScaleToDrawing(double value) const
{
    return value / unitScale * lineweightScale;
}

void CDrawContext::SelectPen(PenStyle style, int32_t width, ColorRef color)
{
    // The override and the preview dots are applied before the comparison, so the remembered pen
    // is the one really requested from the device.
    if (lineweightOverride != -1)
        width = lineweightOverride;
    if (previewPen) {
        style = PenStyle::Dot;
        width = 0;
    }
    if (static_cast<int32_t>(style) == penStyle && width == penWidth && static_cast<int64_t>(color) == penColor)
        return;
    penStyle = static_cast<int32_t>(style);
    penWidth = width;
    penColor = color;
    if (device) {
        if (!penSelected) {
            previousPen = device->GetPen();
            penSelected = true;
        }
        device->SetPen(Pen{style, width, color});
    }
}

void CDrawContext::SelectEntityPen(const CCurve& entity)
{
    // Kept as a separate statement because the width may depend on the colour index it resolves,
    // and the order in which call arguments are evaluated is not fixed. By-linetype widths also
    // need GetEntityPattern to have run for this entity.
    const ColorRef color = GetEntityColor(entity);
    SelectPen(PenStyle::Solid, GetEntityPenWidth(entity), color);
}

void CDrawContext::SelectBrushSlot(int slot, ColorRef color)
{
    if (!device)
        return;
    if (!brushSelected[slot] || brushColor[slot] != static_cast<int64_t>(color)) {
        brushColor[slot] = color;
        brushSelected[slot] = true;
    }
    if (!previousBrushKnown) {
        previousBrush = device->GetBrush();
        previousBrushKnown = true;
    }
    // Set even when the slot's colour is unchanged, because both slots share the one device brush
    // and the other slot may have been selected since. The slot must be 0 or 1.
    device->SetBrush(Brush::Solid(color));
}

void CDrawContext::SelectBrush(ColorRef color)
{
    SelectBrushSlot(0, color);
}

void CDrawContext::SelectSecondBrush(ColorRef color)
{
    SelectBrushSlot(1, color);
}

// Answers 0 and keeps the present font when the height in pixels exceeds the limit, otherwise 1.
// The text takes part because the installed family can depend on it, so that family is compared as
// well as the style's face.
int CDrawContext::SelectFont(const CTextStyle& style, std::string_view text)
{
    const double worldHeight = style.height * GetFontSizeFactor(style.fontFace);
    const int32_t d = mapping ? mapping->LengthToDevice(worldHeight) : 0;
    if (std::abs(d) > kMaxFontPixels)
        return 0;
    // Font style 1 is bold, 2 italic and 3 both; a weight of 0 leaves the choice to the device.
    const uint8_t italic = (style.fontStyle == 2 || style.fontStyle == 3) ? 1 : 0;
    const int32_t weight = (style.fontStyle == 1 || style.fontStyle == 3) ? kBoldWeight : 0;
    std::string face = style.fontFace.substr(0, kMaxFaceNameLength);
    // The description keeps the style's face; the device gets the installed
    // family that stands for it.
    std::string installed = ResolveInstalledFamily(face, text);
    if (fontSelected && SameFace(fontDescription.lfFaceName, face) && installedFace == installed &&
        fontDescription.lfWeight == weight && fontDescription.lfHeight == -d && fontDescription.lfItalic == italic)
        return 1;
    installedFace = std::move(installed);
    fontDescription = LogFont{};
    fontDescription.lfFaceName = std::move(face);
    fontDescription.lfItalic = italic;
    fontDescription.lfWeight = weight;
    // A negative height asks GDI for the character height rather than the cell height.
    fontDescription.lfHeight = -d;
    if (device) {
        if (!previousFontKnown) {
            previousFont = device->GetFont();
            previousFontKnown = true;
        }
        device->SetFont(DeviceFont());
    }
    fontSelected = true;
    return 1;
}

LogFont CDrawContext::DeviceFont() const
{
    LogFont font = fontDescription;
    font.lfFaceName = installedFace;
    return font;
}

void CDrawContext::SetFontUnderline(bool on)
{
    // Call it after SelectFont, since a newly described font starts without underline.
    fontDescription.lfUnderline = on ? 1 : 0;
    if (device && fontSelected)
        device->SetFont(DeviceFont());
}

void CDrawContext::ApplyTransform(const CTransform2D& transform)
{
    if (device)
        device->SetWorldTransform(ToDeviceTransform(transform));
}

void CDrawContext::SetTextTransform(double x, double y, double angle)
{
    if (!currentTextStyle || !mapping)
        return;
    const CTextStyle& s = *currentTextStyle;
    CTransform2D t;
    // Scale, flips and slant go in first, then rotation, then position, so they act along the
    // text's own axes. The position is part of the transform, so the text itself has to be drawn
    // at the origin.
    t.SetElement(0, 0, s.backwards ? -s.widthFactor : s.widthFactor);
    t.SetElement(1, 1, s.upsideDown ? -1.0 : 1.0);
    t.SetElement(0, 1, std::tan(s.obliqueAngle));
    const double dx = mapping->ToDeviceX(x);
    const double dy = mapping->ToDeviceY(y);
    if (!viewRotation && std::abs(angle) <= kAngleTolerance) {
        t.Translate(dx, dy);
    } else {
        const double r = rotationAngle;
        t.Rotate(angle + r);
        t.Translate(rotationCentreX, rotationCentreY);
        // In a turned view the insertion point must turn as well: with a quarter turn, (10, 0)
        // becomes (0, -10) before the rotation centre is added.
        t.Translate(dx * std::cos(-r) - dy * std::sin(-r), dy * std::cos(-r) + dx * std::sin(-r));
    }
    ApplyTransform(t);
}

void CDrawContext::SetPictureTransform(double x, double y, const CTransform2D& transform)
{
    if (!mapping)
        return;
    CTransform2D t = transform;
    const double dx = mapping->ToDeviceX(x);
    const double dy = mapping->ToDeviceY(y);
    if (viewRotation) {
        const double r = rotationAngle;
        // The view rotation is added after the picture's own transform, so the picture turns as a
        // whole with the drawing.
        t.Rotate(r);
        t.Translate(rotationCentreX, rotationCentreY);
        t.Translate(dx * std::cos(-r) - dy * std::sin(-r), dy * std::cos(-r) + dx * std::sin(-r));
    } else {
        t.Translate(dx, dy);
    }
    ApplyTransform(t);
}

// Puts back the plain view transform, which has to follow drawing done under SetTextTransform or
// SetPictureTransform, or later output would inherit their placement.
void CDrawContext::ResetTransform()
{
    CTransform2D t;
    if (viewRotation) {
        t.Rotate(rotationAngle);
        t.Translate(rotationCentreX, rotationCentreY);
    }
    ApplyTransform(t);
}

const CPlacedSymbol* CDrawContext::FindSymbol(const std::string& name) const
{
    // The context's own library is asked first, so its symbol wins over a program symbol of the
    // same name; a null answer falls through to the program's lookup.
    if (symbolLibrary)
        if (const CPlacedSymbol* s = symbolLibrary(name))
            return s;
    const SymbolLookup& program = ProgramSymbolLibrary();
    return program ? program(name) : nullptr;
}
