// Texts of an imported drawing (tests/data/dxf/texts: styles whose fonts are
// not installed, a rotated text, a CJK text, a multi-line heading) keep every
// field through "Save as" to a drawing file and reopening.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "exchange/dxf/DxfImport.h"
#include "tests/support/TestSupport.h"

namespace {

// Loads a DXF sample into one drawing, saves it, reopens the result in a second drawing and
// compares the texts of both. Texts collects the curves that carry text data in list order, and
// the test pairs them by index, so the order has to survive the save as well. This tolerance
// serves the lengths, positions, angles and factors; contents, fonts, kinds and alignments must be
// equal.
constexpr double kSameLength = 1e-6;

std::vector<CCurve*> Texts(const CCadDrawing& d)
{
    std::vector<CCurve*> out;
    // Empty places in the list are skipped. The curves are not copied, so the drawing has to
    // outlive the returned pointers.
    for (int i = 0; i < d.GetCurves()->GetSize(); ++i)
        if (CCurve* c = d.GetCurves()->GetAt(i); c && c->GetTextData())
            out.push_back(c);
    return out;
}

}  // namespace

TEST(DxfTexts, ImportedTextsKeepTheirFieldsThroughTheDrawingFile)
{
    SetTempFolder(TestHome() / "Temp");
    CCadDrawing imported;
    imported.Attach("", nullptr);
    std::string path = (TestDataFolder() / "dxf" / "texts" / "texts.dxf").string();
    ASSERT_EQ(LoadDxfFile(imported, path, true), 1);
    const std::vector<CCurve*> before = Texts(imported);
    // Six texts and the two lines of the heading.
    ASSERT_EQ(before.size(), 8u);

    const std::string saved = (TestHome() / "texts.vk1").string();
    ASSERT_TRUE(imported.SaveFile(saved, false));
    CCadDrawing reopened;
    reopened.Attach("", nullptr);
    ASSERT_NE(reopened.ReadFile(saved, false), 0);
    const std::vector<CCurve*> after = Texts(reopened);
    // Fatal, because the loop below uses the indexes of the first list for the second.
    ASSERT_EQ(after.size(), before.size());

    for (std::size_t i = 0; i < before.size(); ++i) {
        const CTextData& a = *before[i]->GetTextData();
        const CTextData& b = *after[i]->GetTextData();
        // Names the text in a failure message, as an index alone would say little.
        SCOPED_TRACE(a.content);
        EXPECT_EQ(after[i]->GetKind(), before[i]->GetKind());
        EXPECT_EQ(b.content, a.content);
        EXPECT_NEAR(b.style.height, a.style.height, kSameLength);
        // Two heights of 0 would pass the comparison above, so a lost height is ruled out
        // separately.
        EXPECT_GT(b.style.height, 0.0f);
        EXPECT_NEAR(b.style.widthFactor, a.style.widthFactor, kSameLength);
        EXPECT_EQ(b.style.fontFace, a.style.fontFace);
        EXPECT_NEAR(b.angle, a.angle, kSameLength);
        EXPECT_EQ(b.alignment, a.alignment);
        EXPECT_NEAR(b.insertPoint.x, a.insertPoint.x, kSameLength);
        EXPECT_NEAR(b.insertPoint.y, a.insertPoint.y, kSameLength);
        EXPECT_NEAR(b.alignPoint.x, a.alignPoint.x, kSameLength);
        EXPECT_NEAR(b.alignPoint.y, a.alignPoint.y, kSameLength);
        EXPECT_NEAR(b.width, a.width, kSameLength);
        // The frame: the box the text takes.
        const CRect2D ra = before[i]->GetExtents(), rb = after[i]->GetExtents();
        EXPECT_NEAR(rb.left, ra.left, kSameLength);
        EXPECT_NEAR(rb.right, ra.right, kSameLength);
        EXPECT_NEAR(rb.top, ra.top, kSameLength);
        EXPECT_NEAR(rb.bottom, ra.bottom, kSameLength);
    }
}
