#pragma once
// How a curve is stroked: solid, or a repeated run of pen steps (advance,
// sideways offset, pen up or down), with symbols repeated along the curve; and
// the table of them that every collection owns.

#include "core/geometry/CPointList.h"
#include "core/model/styles/StylePreview.h"
#include "core/model/styles/StyleSymbol.h"
#include "core/model/styles/StyleTable.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CMemFile;
class CSymbol;

class CLinePatternSymbol {
public:
    CLinePatternSymbol();
    CLinePatternSymbol(const CLinePatternSymbol& other);
    CLinePatternSymbol& operator=(const CLinePatternSymbol& other);
    ~CLinePatternSymbol();

    CStyleSymbolSlot<CSymbol> symbol;
    double scale = 1.0;
    double offset = 0.0;
    double spacing = 10.0;
    double angle = 0.0;  // radians
    int32_t alignToTangent = 1;
};

class CLinePattern {
public:
    CLinePattern() = default;
    explicit CLinePattern(std::string patternName) : name(std::move(patternName)) {}
    CLinePattern(const CLinePattern& other) { Copy(other); }
    CLinePattern& operator=(const CLinePattern& other)
    {
        if (this != &other)
            Copy(other);
        return *this;
    }
    virtual ~CLinePattern() = default;

    void Copy(const CLinePattern& other);
    bool Read(CMemFile& file, bool withName);
    bool Write(CMemFile& file, bool withName) const;
    // Recomputes patternLength and hasOffsets.
    void UpdateDerived();
    // Pen steps from a comma-separated list: v >= 0 a dash of v, v < 0 a gap of -v.
    void SetFromDefinition(const std::string& text);
    // Every step after the first draws.
    bool HasNoGaps() const;

    // One ".lnp" file: the record without its name, which is the file's base name.
    bool LoadFromFile(const std::filesystem::path& path);
    bool SaveToFile(const std::filesystem::path& path) const;
    static std::string GetVersion() { return kVersion; }

    // A horizontal line across cx x cy pixels stroked with this pattern, one
    // drawing unit a pixel.
    bool MakePreviewBitmap(CPreviewBitmap& bitmap, int cx, int cy) const;
    // Strokes the straight piece from -> to with the pen steps (and, with
    // withSymbols, the symbols) at the given scale; phase shifts the pattern's
    // start back along the piece.
    void StrokeToPreview(CPreviewBitmap& bitmap, const CPreviewMapping& mapping, const CPoint2D& from,
                         const CPoint2D& to, double patternScale, double phase, uint32_t colour,
                         bool withSymbols) const;
    // The editor's list of symbol elements: name, then scale, spacing, offset,
    // angle in degrees ("%.4f") and "Yes"/"No" for the alignment; 16 x 16 previews.
    bool FillSymbolList(CStyleList& list, bool keepSelection) const;

    static constexpr const char* kVersion = "v1.00";
    static constexpr const char* kFileExtension = ".lnp";

    std::string name = "Unnamed";
    std::string description;
    double scale = 1.0;
    double lineweightByLinetype = 0.25;
    int32_t solid = 1;
    CPointList penSteps;  // x advance, y offset, flag 1 pen down
    double patternLength = 0.0;
    int32_t hasOffsets = 0;
    std::vector<CLinePatternSymbol> symbols;
    int32_t adjustLength = 0;
};

class CLinePatternTable : public CStyleTable<CLinePattern, false> {
public:
    bool LoadFolder(const std::filesystem::path& folder);
    bool SaveFolder(const std::filesystem::path& folder) const;

    // 150 x 16 previews; with withSolidEntry first "Solid line" (value -3),
    // then the valid patterns (value: index).
    bool FillListCtrl(CStyleList& list, bool keepSelection, bool withSolidEntry) const;
    // "ByLayer" (-1, showing the layer's pattern), "ByBlock" (-2), "Solid line"
    // (-3), the valid patterns, and with withMore "more Linetypes....." (-4).
    void FillCombo(CStyleList& combo, int layerPatternIndex, int imageWidth, bool withMore) const;
    // "Solid line" and the valid patterns without symbols.
    void FillGaplessCombo(CStyleList& combo) const;
    static int GetComboValue(const CStyleList& combo) { return combo.GetSelectedValue(); }

    // "Solid line", "ByBlock", "ByLayer" for -3, -2, -1; the name of a valid
    // index; empty otherwise.
    std::string GetPatternName(int code) const;
    void ClearName(int index);
};
