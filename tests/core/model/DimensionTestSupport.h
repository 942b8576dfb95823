#pragma once
// What the dimension tests share: a font service whose texts measure exactly
// (every character 0.6 of the height wide, the height tall), a dimension style
// of round sizes, and a recording drawing context.

#include "core/geometry/CViewMapping.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CDimensionStyle.h"
#include "platform/base/CMioMemFile.h"
#include "platform/gdi/FontService.h"
#include "platform/gdi/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace dim_test {

class ExactFonts : public IFontService {
public:
    std::optional<DeviceTextMetrics> GetMetrics(const LogFont&) override { return DeviceTextMetrics{80, 20}; }
    std::optional<DeviceSize> GetTextExtent(const LogFont&, std::string_view utf8) override
    {
        int32_t n = 0;
        for (unsigned char ch : utf8)
            if ((ch & 0xC0) != 0x80)
                ++n;
        return DeviceSize{60 * n, 100};
    }
};

// Installs the exact fonts for the life of the object.
struct ExactFontsScope {
    ExactFonts fonts;
    ExactFontsScope() { SetTextFontService(&fonts); }
    ~ExactFontsScope() { SetTextFontService(nullptr); }
    ExactFontsScope(const ExactFontsScope&) = delete;
    ExactFontsScope& operator=(const ExactFontsScope&) = delete;
};

// Scale 1, arrows 2.5, text 10 high (a character is 6 wide), gap 0,
// centred horizontal texts, best fit, no extension-line offsets.
inline CDimensionStyle RoundStyle()
{
    CDimensionStyle s;
    s.name = "Round";
    s.featureScale = 1.0f;
    s.arrowSize = 2.5f;
    s.textHeight = 10.0f;
    s.textOffset = 0.0f;
    s.extLineOffset = 0.0f;
    s.extendBeyondDimLines = 0.0f;
    s.baselineSpacing = 5.0f;
    s.textAlignment = 0;
    s.textVerticalPlacement = 0;
    s.textHorizontalPlacement = 0;
    s.fitOption = 0;
    s.linearPrecision = 0;
    s.linearFormat = 1;
    s.suppressTrailing = 1;
    s.centerMarkSize = 1.0f;
    s.centerMarkType = 0;
    return s;
}

struct RecordingContext {
    CRecordingDevice device;
    CViewMapping mapping;
    CDrawContext dc;
    RecordingContext()
    {
        mapping.scaleX = 1.0;
        mapping.scaleY = -1.0;
        dc.device = &device;
        dc.mapping = &mapping;
    }
};

struct Seg {
    double x0, y0, x1, y1;
};

// The lines of a primitive list in drawing units.
inline std::vector<Seg> LinesOf(const CPrimitiveList& list)
{
    std::vector<Seg> out;
    const CPoint2D o = list.Origin();
    for (const CDrawPrimitive& p : list.Items())
        if (p.type == static_cast<uint8_t>(PrimitiveType::Line))
            out.push_back({o.x + p.f1, o.y + p.f2, o.x + p.f3, o.y + p.f4});
    return out;
}

inline std::vector<uint8_t> RecordBytes(const CKindRecord& r)
{
    CMemFile f;
    r.Write(f);
    return f.Detach();
}

// Each cut of the record's bytes is refused and leaves the record holding them.
inline void ExpectCutsRefused(CKindRecord& r, const std::vector<uint8_t>& bytes,
                              std::initializer_list<std::size_t> cuts)
{
    for (std::size_t cut : cuts) {
        CMemFile shortFile(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), 0);
        EXPECT_FALSE(r.Read(shortFile)) << cut;
        EXPECT_EQ(RecordBytes(r), bytes) << cut;
    }
}

// The entity record written, read into a new entity and written again is
// the same; the entity read is handed back.
inline std::unique_ptr<CCurve> ExpectEntityRoundTrip(const CCurve& c)
{
    CMemFile out;
    EXPECT_TRUE(c.WriteToMemFile(out));
    const std::vector<uint8_t> bytes = out.Detach();
    CMemFile in(bytes, 0);
    auto read = std::make_unique<CCurve>();
    EXPECT_TRUE(read->ReadFromMemFile(in, nullptr, false));
    CMemFile again;
    EXPECT_TRUE(read->WriteToMemFile(again));
    EXPECT_EQ(again.Detach(), bytes);
    return read;
}

}  // namespace dim_test
