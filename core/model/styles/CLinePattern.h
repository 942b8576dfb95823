#pragma once
// How a curve is stroked: solid, or a repeated run of pen steps (advance,
// sideways offset, pen up or down), with symbols repeated along the curve; and
// the table of them that every collection owns.

#include "core/geometry/CPointList.h"
#include "core/model/styles/StyleTable.h"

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

    std::unique_ptr<CSymbol> symbol;
    double scale = 1.0;
    double offset = 0.0;
    double spacing = 10.0;
    double angle = 0.0;  // radians
    int32_t alignToTangent = 1;
};

class CLinePattern {
public:
    CLinePattern() = default;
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
    // "Solid line", "ByBlock", "ByLayer" for -3, -2, -1; the name of a valid
    // index; empty otherwise.
    std::string GetPatternName(int code) const;
    void ClearName(int index);
};
