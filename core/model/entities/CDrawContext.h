#pragma once
// The state of one drawing pass of entities onto a render device: the device
// and view mapping, the tables that resolve an entity's colour, line pattern and
// lineweight, the pen, brushes and font currently selected (cached so that runs
// of entities with equal attributes make no new ones), the by-block state of the
// insert being expanded, the overrides of previews and printing, and the
// switches of optional overlays. Views also keep here the attributes that new
// entities receive; drawing never reads those.

#include "core/geometry/CRect2D.h"
#include "core/geometry/CTransform2D.h"
#include "core/geometry/CViewMapping.h"
#include "platform/gdi/RenderDevice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CCurve;
class CColorPalette;
class CLineweightTable;
class CLayer;
class CLayerTable;
class CLinePattern;
class CLinePatternTable;
class CHatchStyle;
class CHatchStyleTable;
class CTextStyle;
class CQVKCurves;
class CEntityCollector;
class CPlacedSymbol;

// Looks a symbol up by name in a symbol library; null when it has none.
using SymbolLookup = std::function<const CPlacedSymbol*(const std::string& name)>;

// The program-wide symbol library, asked after the drawing's own.
SymbolLookup& ProgramSymbolLibrary();

struct CDrawContext {
    // Background sums of the three channels up to this are dark.
    static constexpr int kDarkBackgroundMaxSum = 382;
    // Pens wider than this many pixels are cut back on screen (not when printing).
    static constexpr int32_t kMaxScreenPenWidth = 20;
    // Fonts taller than this many device pixels are refused.
    static constexpr int32_t kMaxFontPixels = 10000;
    // Face names are cut to this many characters, as font descriptions hold them.
    static constexpr std::size_t kMaxFaceNameLength = 31;
    // Below this many degrees of rotation texts are only translated.
    static constexpr double kAngleTolerance = 1e-7;
    static constexpr int16_t kFallbackColor = 7;

    CDrawContext() = default;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    // 1, or 0 when a pass is open already.
    int Begin();
    void End();

    ColorRef GetEntityColor(const CCurve& entity);
    int16_t GetEntityPatternIndex(const CCurve& entity) const;
    const CLinePattern* GetLinePattern(int16_t index);
    const CLinePattern* GetEntityPattern(const CCurve& entity);
    const CHatchStyle* GetHatchStyle(int16_t index);
    int32_t GetEntityPenWidth(const CCurve& entity);
    double GetEntityLineweightMM(const CCurve& entity);
    int32_t LineweightToPixels(int16_t lineweight) const;
    double ScaleToDrawing(double value) const;

    void SelectPen(PenStyle style, int32_t width, ColorRef color);
    void SelectEntityPen(const CCurve& entity);
    void SelectBrush(ColorRef color);
    void SelectSecondBrush(ColorRef color);
    // 1, or 0 (nothing changed) when the font would be too tall. The face is
    // the installed family that draws the style's font and the text's characters.
    int SelectFont(const CTextStyle& style, std::string_view text = {});
    void SetFontUnderline(bool on);
    void SetTextTransform(double x, double y, double angle);
    void SetPictureTransform(double x, double y, const CTransform2D& transform);
    void ResetTransform();
    const CPlacedSymbol* FindSymbol(const std::string& name) const;
    void UpdateContrastColors();

    bool IsPrinting() const { return printing1 || printing2; }
    bool InPass() const { return inPass; }
    // The palette colours are read from (the program's default one without a
    // palette of the drawing).
    const CColorPalette& Palette() const;
    const LogFont& FontDescription() const { return fontDescription; }
    // The device's font before the pass selected its first one (labels of
    // grips and synchro points are written in it).
    LogFont PreviousFont() const { return previousFontKnown || !device ? previousFont : device->GetFont(); }

    // --- what the pass draws on and with ------------------------------------------------------
    IRenderDevice* device = nullptr;
    const CViewMapping* mapping = nullptr;
    const CRect2D* visibleBox = nullptr;  // null: no culling, no infinite lines
    bool infiniteLines = true;
    ColorRef backgroundColor = DeviceRgb(255, 255, 255);
    ColorRef contrastColor = 0;
    ColorRef blackOrWhite = 0;
    bool darkBackground = false;
    bool previewPen = false;
    int64_t colorOverride = -1;       // an RGB, or -1
    int32_t lineweightOverride = -1;  // pixels, or -1
    int16_t patternOverride = -1;
    double unitFactor = 1.0;       // A
    double unitScale = 1.0;        // B
    double lineweightScale = 1.0;  // C
    bool printing1 = false;
    bool printing2 = false;

    int32_t penStyle = -1;
    int32_t penWidth = -1;
    int64_t penColor = -1;
    ColorRef constructionLineColor = 0;

    // --- attributes of new entities (kept for the views) ---------------------------------------
    int16_t currentLinePattern = -1;
    int16_t currentLineweight = -1;
    float currentPatternScale = 1.0f;
    int16_t currentColor = -1;
    int16_t currentFillColor = 1;
    uint8_t currentFillTransparency = 50;
    int16_t currentHatchStyle = -1;
    double currentHatchScale = 1.0;
    double currentHatchAngle = 0.0;
    int32_t selectionFilterMask = -1;
    std::string currentTextStyleName = "Standard";
    std::string currentDimensionStyleName = "Standard";
    int32_t currentPointSymbol = 0;
    int32_t currentPointAbsoluteSize = 0;
    double currentPointSize = 1.0;
    std::string currentPointSymbolName;
    double currentPointRotation = 0.0;

    // --- switches ------------------------------------------------------------------------------
    bool fills = true;
    bool glyphs = true;
    bool textHandles = false;    // single-line texts offer their rotation grip
    SymbolLookup symbolLibrary;  // the drawing's, may be empty
    CLinePatternTable* linePatterns = nullptr;
    CHatchStyleTable* hatchStyles = nullptr;
    CColorPalette* palette = nullptr;
    CLineweightTable* lineweights = nullptr;
    CLayerTable* layers = nullptr;
    const CLinePattern* currentPattern = nullptr;
    int resolvedColorIndex = 0;
    const CHatchStyle* currentHatch = nullptr;
    bool keepGripList = false;
    std::vector<CCurve*> gripList;
    CEntityCollector* snapCollector = nullptr;
    int snapCollectorLimit = 0;
    bool primitiveColorOn = false;
    ColorRef primitiveColor = 0;
    const CTextStyle* currentTextStyle = nullptr;

    int16_t blockColor = kFallbackColor;
    int16_t blockLinePattern = -3;
    int16_t blockLineweight = 0;
    bool insideInsert = false;
    const CLayer* insertLayer = nullptr;
    bool skipLayerTest = false;
    int16_t referenceDepth = 0;

    bool printLayouts = false;
    bool selectDrawnLayouts = true;
    bool tiling = false;
    int32_t activeSheetId = 0;
    // The id above was found by an earlier drawing pass (not set by the caller):
    // the next pass looks for the active sheet again.
    bool activeSheetFromPass = false;
    CRect2D extraExtents;
    bool viewRotation = false;
    double rotationAngle = 0.0;
    double rotationCentreX = 0.0;
    double rotationCentreY = 0.0;
    const DeviceRect* deviceClip = nullptr;
    int32_t minimumTextHeight = 6;
    bool texts = true;
    bool startPoints = false;
    bool markers = false;
    bool dots = false;
    bool selectionPattern = true;
    bool polylineVertices = false;
    bool directions = false;
    bool regionGrips = false;
    bool synchroPoints = false;
    bool synchroLabels = false;
    bool regionStarts = false;
    bool regionDirections = false;

private:
    void ApplyTransform(const CTransform2D& transform);
    void SelectBrushSlot(int slot, ColorRef color);
    void RestoreBrushAndFont();
    LogFont DeviceFont() const;

    bool inPass = false;
    bool penSelected = false;
    Pen previousPen;
    bool brushSelected[2] = {false, false};
    int64_t brushColor[2] = {-1, -1};
    bool previousBrushKnown = false;
    Brush previousBrush;
    bool fontSelected = false;
    bool previousFontKnown = false;
    LogFont previousFont;
    LogFont fontDescription;
    std::string installedFace;  // the family the device draws fontDescription's face with
    int savedDC = 0;
};
