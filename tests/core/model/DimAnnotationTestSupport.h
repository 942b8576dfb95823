#pragma once
// The font fixture that tolerance frames, leaders and the measuring dimension
// kinds are laid out with in tests: the one fixture font answers every face,
// the symbol face of the frames included.

#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CDimensionStyle.h"
#include "platform/base/CMioMemFile.h"
#include "platform/gdi/FontService.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dim_test {

inline CFreeTypeFontService& FixtureFonts()
{
    static CFreeTypeFontService service(false);
    static const bool loaded = service.AddFontFile(TestDataFolder() / "fonts" / "DejaVuSans.ttf");
    (void)loaded;
    return service;
}

// Installs the fixture fonts and a length tolerance for the test's duration.
class FixtureFontTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetTextFontService(&FixtureFonts());
        savedTolerance = LengthTolerance;
        LengthTolerance = 1e-6;
    }
    void TearDown() override
    {
        SetTextFontService(nullptr);
        LengthTolerance = savedTolerance;
    }
    double savedTolerance = 0.0;
};

// A style with round numbers: text height 2.5, scale 1, gap 1, arrows 2.5.
inline CDimensionStyle PlainStyle()
{
    CDimensionStyle s;
    s.featureScale = 1.0f;
    s.textHeight = 2.5f;
    s.textOffset = 1.0f;
    s.arrowSize = 2.5f;
    s.textStyle.fontFace = "DejaVu Sans";
    s.textStyle.height = 0.0f;
    return s;
}

// The whole entity record as the drawing file holds it.
inline std::vector<uint8_t> EntityBytes(const CCurve& c)
{
    CMioMemFile f;
    c.WriteToMemFile(f);
    return f.Detach();
}

inline std::vector<uint8_t> ReadAndWriteAgain(const std::vector<uint8_t>& bytes, CCurve& into)
{
    CMioMemFile in(bytes, 0);
    EXPECT_EQ(into.ReadRecord(in, "V0.03"), RecordStatus::Ok);
    EXPECT_EQ(in.BytesLeft(), 0u);
    return EntityBytes(into);
}

// Every proper prefix of the record is refused as a format error.
inline void ExpectEveryCutRefused(const std::vector<uint8_t>& bytes)
{
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        CMioMemFile in(cut, 0);
        CCurve c;
        EXPECT_EQ(c.ReadRecord(in, "V0.03"), RecordStatus::FormatError) << "cut at " << n << " of " << bytes.size();
    }
}

}  // namespace dim_test
