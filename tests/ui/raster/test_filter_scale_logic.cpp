// The element filter's rules without its window: what is listed, what a
// delete, keep or rescale of an element that is not listed does, and the
// hand-over after OK.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "tests/support/TestSupport.h"
#include "ui/raster/FilterScaleElements.h"

#include <gtest/gtest.h>

namespace {

// Adds a circle of radius 10, a line, and an open polyline 40 wide and 10 high. The line in the
// middle is the kind that is not listed, so dropping it shifts the number of the polyline.
void AddCandidates(CQVKCurves& c)
{
    c.AddNewCurve(nullptr)->MakeCircle(0, 0, 10);
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(5, 0), CurveKind::Line);
    CCurve* open = c.AddNewCurve(nullptr);
    open->BeginPolyline(0, 0);
    open->AddPoint(40, 0);
    open->AddPoint(40, 10);
}

TEST(FilterScaleLogic, RowsNameTheListedKindsAndDropTheOthers)
{
    CQVKCurves found;
    AddCandidates(found);
    // The same collection serves as the whole file and as the found elements, which works because
    // the logic leaves it unchanged.
    CFilterScaleElementsLogic logic(&found, &found, FilterScaleMode::AsGiven, false);
    ASSERT_TRUE(logic.Load(false));
    const std::vector<CFilterScaleElementsLogic::Row> rows = logic.Rebuild();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "#1 - Circle");
    // The polyline is third in the collection but gets number 2, since rows are counted after the
    // line has been dropped.
    EXPECT_EQ(rows[1].text, "#2 - Polyline");
    EXPECT_EQ(logic.ElementCount(), 2);
    EXPECT_EQ(logic.WorkingCurves().GetSize(), 2) << "the line left the working collection";
    EXPECT_EQ(found.GetSize(), 3) << "the caller's collection stays";
    EXPECT_FALSE(logic.Modified());
}

TEST(FilterScaleLogic, AnElementThatIsNotListedChangesNothing)
{
    CQVKCurves found;
    AddCandidates(found);
    CFilterScaleElementsLogic logic(&found, &found, FilterScaleMode::AsGiven, false);
    ASSERT_TRUE(logic.Load(true));
    // The dotted copies of the whole file follow the listed elements.
    const int32_t dotted = logic.WorkingCurves().GetAt(logic.WorkingCurves().GetSize() - 1)->id;
    // Three kinds of wrong id are tried: a curve that exists but is only a copy for display, a
    // negative id, and one that matches no curve. Each call must refuse and leave the elements,
    // the modified flag and the factor as they were.
    for (int32_t id : {dotted, int32_t{-1}, int32_t{987654}}) {
        EXPECT_FALSE(logic.Delete(id)) << id;
        EXPECT_FALSE(logic.KeepOnly(id)) << id;
        EXPECT_FALSE(logic.RescaleByWidth(id, 100.0)) << id;
        EXPECT_FALSE(logic.ScaledSize(id)) << id;
    }
    EXPECT_EQ(logic.ElementCount(), 2);
    EXPECT_FALSE(logic.Modified());
    EXPECT_DOUBLE_EQ(logic.scaleFactor, 1.0);
}

TEST(FilterScaleLogic, RescaleByHeightAndTheHandOverKeepsOnlyTheListedElements)
{
    CQVKCurves found;
    AddCandidates(found);
    CFilterScaleElementsLogic logic(&found, &found, FilterScaleMode::AsGiven, true);
    ASSERT_TRUE(logic.Load(true));
    const int32_t circle = logic.WorkingCurves().GetAt(0)->id;
    // The circle is 20 high, so a height of 5 gives the factor 5 / 20 = 0.25.
    EXPECT_TRUE(logic.RescaleByHeight(circle, 5.0));
    EXPECT_DOUBLE_EQ(logic.scaleFactor, 0.25);
    const auto size = logic.ScaledSize(circle);
    ASSERT_TRUE(size);
    EXPECT_DOUBLE_EQ(size->second, 5.0);
    // The logic was built to accept exactly one element, so the row count passed in decides: two
    // is refused and one is allowed.
    EXPECT_FALSE(logic.OkEnabled(2));
    EXPECT_TRUE(logic.OkEnabled(1));
    CQVKCurves* kept = logic.GetScaledElements();
    // The three display copies are left out of the hand-over, and only the circle and the polyline
    // remain.
    ASSERT_EQ(kept->GetSize(), 2);
    // The circle's top at 10 is scaled to 10 x 0.25 = 2.5.
    EXPECT_DOUBLE_EQ(kept->GetAt(0)->GetExtents().top, 2.5);
}

}  // namespace
