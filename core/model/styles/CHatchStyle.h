#pragma once
// The named fill of a region: families of parallel lines each stroked with a
// line pattern, grids of symbols, and an optional flood fill; and the table of
// them that every collection owns.

#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/StyleTable.h"

#include <memory>
#include <string>
#include <vector>

class CMemFile;
class CSymbol;

class CHatchLine {
public:
    CHatchLine() = default;
    bool Read(CMemFile& file);
    bool Write(CMemFile& file) const;

    CLinePattern linePattern;
    int16_t colour = -1;      // negative: by boundary
    int16_t lineweight = 25;  // negative: by boundary
    double angle = 0.0;
    double deltaX = 0.0;
    double deltaY = 10.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
};

class CHatchSymbolPattern {
public:
    CHatchSymbolPattern();
    CHatchSymbolPattern(const CHatchSymbolPattern& other);
    CHatchSymbolPattern& operator=(const CHatchSymbolPattern& other);
    ~CHatchSymbolPattern();
    bool Read(CMemFile& file);
    bool Write(CMemFile& file) const;

    std::unique_ptr<CSymbol> symbol;
    int16_t colour = -1;
    int16_t lineweight = 25;
    double symbolScale = 1.0;
    double symbolAngle = 0.0;
    double xAngle = 0.0;
    double deltaYAngle = 0.0;
    double deltaX = 0.0;
    double deltaY = 20.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
};

class CHatchStyle {
public:
    CHatchStyle() = default;
    virtual ~CHatchStyle() = default;
    CHatchStyle(const CHatchStyle&) = default;
    CHatchStyle& operator=(const CHatchStyle&) = default;
    void Copy(const CHatchStyle& other) { *this = other; }

    bool Read(CMemFile& file, bool withName);
    bool Write(CMemFile& file, bool withName) const;

    std::string name;
    std::string description;
    std::string family;
    double scale = 1.0;
    double angle = 0.0;
    int32_t applyFloodFill = 0;
    int16_t fillColour = 1;
    uint8_t fillTransparency = 50;
    std::vector<CHatchLine> lines;
    std::vector<CHatchSymbolPattern> symbolPatterns;
};

class CHatchStyleTable : public CStyleTable<CHatchStyle, false> {
public:
    std::vector<std::string>& GetFamilies() { return m_families; }
    void ClearName(int index);

private:
    std::vector<std::string> m_families;
};
