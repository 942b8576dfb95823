#pragma once
// What the dimension tests share: a font service whose texts measure exactly
// (every character 0.6 of the height wide, the height tall), a dimension style
// of round sizes, and a recording drawing context.

#include "core/geometry/CViewMapping.h"
#include "core/model/CDrawContext.h"
#include "core/model/TextLayout.h"
#include "core/model/styles/CDimensionStyle.h"
#include "platform/gdi/FontService.h"
#include "platform/gdi/RecordingDevice.h"

#include <string_view>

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

}  // namespace dim_test
