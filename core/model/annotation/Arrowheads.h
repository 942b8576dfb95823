#pragma once
// The arrowheads that end dimension and leader lines: the twenty kinds with
// their keywords (the names the DXF exchange uses), display names and
// pictures, and the drawing of one arrowhead on a drawing context.

#include "core/geometry/CPoint2D.h"
#include "platform/gdi/RenderDevice.h"

#include <array>
#include <cstdint>
#include <string>

struct CDrawContext;
class IDxfPrimitiveSink;

// Stored as a 16-bit number in dimension styles.
enum class ArrowheadKind : uint32_t {
    ClosedFilled = 0,
    ClosedBlank = 1,
    Closed = 2,
    Dot = 3,
    ArchTick = 4,
    Oblique = 5,
    Open = 6,
    Origin = 7,
    Origin2 = 8,
    Open90 = 9,
    Open30 = 10,
    DotSmall = 11,
    DotBlank = 12,
    Small = 13,
    BoxBlank = 14,
    BoxFilled = 15,
    DatumBlank = 16,
    DatumFilled = 17,
    Integral = 18,
    None = 19,
};
inline constexpr int kArrowheadKindCount = 20;

// Display names and keywords by kind code.
class CArrowheadCatalog {
public:
    CArrowheadCatalog();
    // The keyword of the kind; that of kind 0 for any kind outside 1..19.
    std::string GetKeyword(int16_t kind) const;
    // The first kind whose keyword matches the name in any letter case; 0 when none does.
    int FindKeyword(const std::string& name) const;
    const std::string& GetDisplayName(int kind) const;
    // Picture resource of the kind in the image combo (kinds 7 and 8 swapped).
    static int GetBitmapId(int kind);
    int GetCount() const { return kArrowheadKindCount; }

private:
    std::array<std::string, kArrowheadKindCount> m_names;
    std::array<std::string, kArrowheadKindCount> m_keywords;
};

// Fill of the hollow kinds: white on paper, the background on screen.
ColorRef ArrowheadBlankColor(const CDrawContext& dc);

// One arrowhead of the size with its tip at the point, pointing in the direction
// (radians). Outlines use the pen selected; fills take the colour given (the
// hollow kinds the blank colour). Kinds 9 and from 19 up draw nothing.
void DrawArrowhead(CDrawContext& dc, uint32_t kind, double size, CPoint2D tip, double direction, ColorRef color);

// A closed filled arrow as one four-cornered SOLID of a DXF drawing.
void WriteArrowheadSolid(IDxfPrimitiveSink& sink, double size, CPoint2D tip, double direction);
