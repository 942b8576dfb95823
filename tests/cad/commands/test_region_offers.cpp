// The smart region offers after a drawn polyline and after an import, with
// the question box's answers scripted.

#include "tests/cad/commands/RegionTestSupport.h"

#include "cad/commands/region/RegionOffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kQuestionOnlyRegions = 64722;
constexpr int kQuestionIsland = 64724;
constexpr int kQuestionRegion = 64725;

struct OfferFixture : RegionSquaresFixture {
    OfferFixture() { TestReporter().answers.clear(); }
    ~OfferFixture() { TestReporter().answers.clear(); }
    // A closed square polyline drawn as the polyline command inserts it.
    int DrawSquare(double x, double y, double side)
    {
        core->CurvaDin1.BeginPolyline(x, y);
        core->CurvaDin1.AddPoint(x + side, y);
        core->CurvaDin1.AddPoint(x + side, y + side);
        core->CurvaDin1.AddPoint(x, y + side);
        core->CurvaDin1.AddPoint(x, y);
        const int inserted = core->InsertPreviewCurve("New polyline inserted", "Inserting a new polyline", 1, 1);
        if (inserted)
            OfferRegionForLastEntity(*core);  // as a drawn polyline gets it
        return inserted;
    }
    int Live(int16_t kind)
    {
        int n = 0;
        for (int i = 0; i < Curves().GetSize(); ++i)
            if (CCurve* c = Curves().GetAt(i); c && !c->IsErased() && c->GetKind() == kind)
                ++n;
        return n;
    }
};

struct OptionCase {
    int option;
    std::vector<bool> answers;
    bool asked;
    bool region;
};

// A closed polyline with no region under it: only the region question.
TEST(RegionOffers, RegionOfferFollowsItsOption)
{
    const std::vector<OptionCase> cases{
        {0, {}, false, false}, {1, {true}, true, true},   {1, {false}, true, false},
        {2, {}, false, true},  {3, {true}, false, false},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.option);
        OfferFixture f;
        f.options.SmartRegionTipoRegione = c.option;
        TestReporter().answers = c.answers;
        ASSERT_EQ(f.DrawSquare(0, 0, 10), 1);
        const std::vector<int> ids = f.MessageIds();
        EXPECT_EQ(ids == std::vector<int>{kQuestionRegion}, c.asked);
        EXPECT_EQ(f.Live(CurveKind::Region), c.region ? 1 : 0);
        EXPECT_EQ(f.Live(CurveKind::Polyline), c.region ? 0 : 1);
        if (c.region) {
            EXPECT_TRUE(f.PaneHas("1 Region(s) created")) << f.Text();
        }
    }
}

// Inside a region the polyline becomes its island: the erasure and the
// island are two undo steps.
TEST(RegionOffers, ClosedPolylineInARegionBecomesItsIsland)
{
    OfferFixture f;
    f.options.SmartRegionTipoIsola = 2;
    CCurve& region = f.AddSquareRegion(0, 0, 100);
    f.drawing.ResetUndoStep();
    ASSERT_EQ(f.DrawSquare(40, 40, 20), 1);
    EXPECT_TRUE(f.MessageIds().empty());
    EXPECT_EQ(GetIslandCount(region), 1);
    EXPECT_EQ(f.Live(CurveKind::Polyline), 0);
    EXPECT_TRUE(f.PaneHas("1 objects converted to island")) << f.Text();
    EXPECT_TRUE(f.PaneHas("Added a new Island to Region"));
    EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Adding new Island to Region");
    // One undo step gives back the polyline and the region without its island.
    f.drawing.Undo();
    CCurve* r = f.Curves().FindCurveById(region.id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(GetIslandCount(*r), 0);
    EXPECT_EQ(f.Live(CurveKind::Polyline), 1);
}

// No to the island question asks the region question for the same element.
TEST(RegionOffers, NoToTheIslandAsksTheRegionQuestion)
{
    OfferFixture f;
    CCurve& region = f.AddSquareRegion(0, 0, 100);
    f.drawing.ResetUndoStep();
    TestReporter().answers = {false, true};
    ASSERT_EQ(f.DrawSquare(40, 40, 20), 1);
    EXPECT_EQ(f.MessageIds(), (std::vector<int>{kQuestionIsland, kQuestionRegion}));
    EXPECT_EQ(GetIslandCount(region), 0);
    EXPECT_EQ(f.Live(CurveKind::Region), 2);
    EXPECT_EQ(f.Live(CurveKind::Polyline), 0);
}

// An import of open elements only: Yes to the first question changes
// nothing and the second question never comes.
TEST(RegionOffers, ImportOfOpenElementsChangesNothing)
{
    OfferFixture f;
    f.AddLine(0, 0, 10, 0);
    f.AddLine(20, 0, 20, 10);
    TestReporter().answers = {true, true};
    EXPECT_EQ(OfferRegionsAfterImport(*f.core), 1);
    const std::vector<int> ids = f.MessageIds();
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kQuestionOnlyRegions), 0);
    EXPECT_EQ(f.Curves().CountLive(), 2);
    EXPECT_EQ(f.Live(CurveKind::Region), 0);
}

// Closed lines imported: with both import options at Always only the first
// entity and the regions stay, and no question is asked.
TEST(RegionOffers, ImportKeepsOnlyRegionsWhenAlways)
{
    OfferFixture f;
    f.options.SmartRegionTipoImportazioneCreaRegioni = 2;
    f.options.SmartRegionTipoImportazioneSoloRegioni = 2;
    f.AddLine(-50, -50, -40, -50);
    f.AddLine(0, 0, 10, 0);
    f.AddLine(10, 0, 10, 10);
    f.AddLine(10, 10, 0, 10);
    f.AddLine(0, 10, 0, 0);
    EXPECT_EQ(OfferRegionsAfterImport(*f.core), 1);
    EXPECT_TRUE(f.MessageIds().empty());
    EXPECT_EQ(f.Live(CurveKind::Region), 1);
    EXPECT_EQ(f.Curves().CountLive(), 2);
    EXPECT_EQ(f.Curves().GetAt(0)->GetKind(), CurveKind::Line);
}

}  // namespace
