/*
 * Checks how a point in the drawing becomes a selected entity. The fixture's window sets the
 * scale, and with it the pick distance; SelezionaEx then returns 1 for a pick, 0 when nothing is
 * in reach and -1 when the chooser is cancelled. A single hit is selected or toggled directly,
 * while several hits wait for the host's scripted answer.
 */
#include "CommandTestHost.h"

#include <gtest/gtest.h>

namespace {

// Two lines crossing at (5, 5) and one apart, in a window of 100 units over
// 805 pixels: the pick distance is 7 pixels, about 0.87 units.
struct PickFixture : CommandFixture {
    CCurve* diagonal = nullptr;
    CCurve* vertical = nullptr;
    CCurve* apart = nullptr;

    PickFixture()
    {
        host.zooms.push_back(CRect2D(0, 0, 100, 50));
        diagonal = &AddLine(0, 0, 10, 10);
        vertical = &AddLine(5, 0, 5, 10);
        apart = &AddLine(50, 0, 60, 0);
        host.RefreshView(false);
    }
};

TEST(Pick, DistanceFollowsTheMapping)
{
    PickFixture f;
    EXPECT_NEAR(f.core->PickDistance(), 7.0 * 100.0 / 805.0, 1e-12);
    // A box size of 2 reaches 3 pixels, about 0.37 units here.
    f.options.PickBoxSizePixel = 2;
    EXPECT_NEAR(f.core->PickDistance(), 3.0 * 100.0 / 805.0, 1e-12);
}

TEST(Pick, OneEntityUnderThePointIsSelected)
{
    PickFixture f;
    int32_t id = -1;
    int32_t segment = -1;
    // Half a unit off the line is within the reach of 0.87; the 1.0 tried below is not.
    EXPECT_EQ(f.core->SelezionaEx(CPoint2D(55, 0.5), false, 1, &id, &segment), 1);
    EXPECT_EQ(id, f.apart->id);
    EXPECT_EQ(segment, 0);
    EXPECT_TRUE(f.apart->IsSelected());
    EXPECT_TRUE(f.host.chooserOffers.empty());
    // A toggle unselects it again; beyond the distance nothing is picked.
    EXPECT_EQ(f.core->SelezionaEx(CPoint2D(55, 0.5), true, 1), 1);
    EXPECT_FALSE(f.apart->IsSelected());
    EXPECT_EQ(f.core->SelezionaEx(CPoint2D(55, 1.0), false, 1), 0);
    EXPECT_FALSE(f.apart->IsSelected());
}

TEST(Pick, SeveralEntitiesGoToTheChooser)
{
    PickFixture f;
    // Cancelled: nothing changes.
    EXPECT_EQ(f.core->SelezionaEx(CPoint2D(5, 5), false, 1), -1);
    ASSERT_EQ(f.host.chooserOffers.size(), 1u);
    // The rows are offered in the order the lines were added, so the zero-based answer 1 below
    // means the vertical line.
    EXPECT_EQ(f.host.chooserOffers[0], (std::vector<int32_t>{f.diagonal->id, f.vertical->id}));
    EXPECT_FALSE(f.diagonal->IsSelected());
    EXPECT_FALSE(f.vertical->IsSelected());
    // The second row chosen.
    f.host.chooserAnswer = 1;
    int32_t id = -1;
    EXPECT_EQ(f.core->SelezionaEx(CPoint2D(5, 5), false, 1, &id), 1);
    EXPECT_EQ(id, f.vertical->id);
    EXPECT_TRUE(f.vertical->IsSelected());
    EXPECT_FALSE(f.diagonal->IsSelected());
}

TEST(Pick, EntitiesNotDrawnAreNotPicked)
{
    PickFixture f;
    f.apart->SetDrawnInView(false);
    EXPECT_EQ(f.core->SelezionaEx(CPoint2D(55, 0), false, 1), 0);
    // Refreshing marks the line as drawn again, so the same point now finds it.
    f.host.RefreshView(false);
    EXPECT_EQ(f.core->SelezionaEx(CPoint2D(55, 0), false, 1), 1);
}

}  // namespace
