// Removing loose and small entities and purging unused table entries.

#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"

#include "EntityShapes.h"

#include <gtest/gtest.h>

namespace {

void AddLine(CQVKCurves& c, double x0, double y0, double x1, double y1)
{
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
}

class CleanupTest : public entity_test::EntityOpsTest {};

// Each case starts from five entities, so remaining shows how many went: in mode 0 the far line,
// in mode 1 the stubs, in mode 2 the crossing line. With mode 1 a maxSize of 0.2 takes only the
// stub of 0.15, while 0.0 sets no limit and takes both, leaving 3.
TEST_F(CleanupTest, RemoveLooseEntitiesByMode)
{
    struct Case {
        const char* name;
        int mode;
        double maxSize;
        int remaining;
    };
    // A closed square, a stub of 0.15 and one of 0.3 touching it with one
    // end, a free line far away, a line crossing the square with free ends.
    const Case cases[] = {
        {"isolated", 0, 0.0, 4},
        {"stubs up to 0.2", 1, 0.2, 4},
        {"all stubs", 1, 0.0, 3},
        {"crossing with free ends", 2, 0.0, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CQVKCurves c;
        CCurve* sq = c.AddNewCurve(nullptr);
        sq->BeginPolyline(0, 0);
        sq->AddPoint(10, 0);
        sq->AddPoint(10, 10);
        sq->AddPoint(0, 10);
        // Repeating the first point closes the square, so it has no loose end of its own.
        sq->AddPoint(0, 0);
        AddLine(c, 10, 5, 10.15, 5);
        AddLine(c, 0, 5, -0.3, 5);
        AddLine(c, 50, 50, 60, 50);
        AddLine(c, 5, -5, 5, 15);
        c.RemoveLooseEntities(k.mode, k.maxSize);
        EXPECT_EQ(c.GetSize(), k.remaining);
    }
}

// The first line is about 0.07 long (0.05 times the root of 2), under the limit of 0.1, and goes.
// The point has no length at all but must stay, so 2 entities remain.
TEST_F(CleanupTest, RemoveSmallCurvesKeepsPoints)
{
    CQVKCurves c;
    AddLine(c, 0, 0, 0.05, 0.05);
    AddLine(c, 0, 0, 5, 0);
    c.AddNewCurve(nullptr)->SetAsPoint(1, 1, 0, 0, 5.0, "", 0.0);
    c.RemoveSmallCurves(0.1);
    EXPECT_EQ(c.GetSize(), 2);
}

// Purging used to delete entries and leave entities and layers pointing
// at whatever entry moved into the freed index.
TEST_F(CleanupTest, PurgingLinePatternsRemapsEntitiesAndLayers)
{
    CQVKCurves c;
    CLinePatternTable* t = c.GetLinePatternTable();
    ASSERT_NE(t, nullptr);
    // Emptying the table first fixes the indices the test relies on: DASH 0, UNUSED 1, DOT 2.
    t->RemoveAll();
    for (const char* name : {"DASH", "UNUSED", "DOT"}) {
        CLinePattern p;
        p.name = name;
        t->Add(p);
    }
    AddLine(c, 0, 0, 1, 0);
    c.GetAt(0)->linePattern = 2;
    CLayer* layer = c.GetLayerTable()->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    // No entity uses DASH, so it survives the purge through this layer's reference.
    layer->linePattern = 0;
    layer->useCount = 1;
    EXPECT_EQ(c.PurgeLinePatterns(), 1);
    ASSERT_EQ(t->GetSize(), 2);
    // Removing UNUSED moves DOT from index 2 to 1. Reading the name through the entity's own index
    // fails if that index was left at 2.
    EXPECT_EQ(t->GetAt(c.GetAt(0)->linePattern)->name, "DOT");
    EXPECT_EQ(t->GetAt(layer->linePattern)->name, "DASH");
}

TEST_F(CleanupTest, PurgingHatchStylesRemapsRegions)
{
    CQVKCurves c;
    CHatchStyleTable* t = c.GetHatchStyleTable();
    t->RemoveAll();
    for (const char* name : {"UNUSED", "CROSS"}) {
        CHatchStyle h;
        h.name = name;
        t->Add(h);
    }
    CCurve outline(-1);
    outline.BeginPolyline(0, 0);
    outline.AddPoint(4, 0);
    outline.AddPoint(4, 4);
    outline.AddPoint(0, 0);
    CCurve* r = c.AddNewCurve(nullptr);
    ASSERT_TRUE(MakeRegion(*r, outline, false, false, false));
    // The region refers to CROSS at index 1. Once UNUSED leaves index 0, the reference has to
    // become 0.
    SetHatchStyle(*r, 1);
    EXPECT_EQ(c.PurgeHatchStyles(), 1);
    ASSERT_EQ(t->GetSize(), 1);
    EXPECT_EQ(GetHatchStyle(*r), 0);
    EXPECT_EQ(t->GetAt(GetHatchStyle(*r))->name, "CROSS");
}

TEST_F(CleanupTest, PurgingTextStylesKeepsTheLastOne)
{
    CQVKCurves c;
    CTextStyleTable* t = c.GetTextStyleTable();
    CTextStyle extra;
    extra.name = "Extra";
    t->Add(extra);
    // Counted after the extra style is added. No entity refers to a style here, yet one entry has
    // to stay, so the purge reports one less than this count.
    const int before = t->GetSize();
    EXPECT_EQ(c.PurgeTextStyles(), before - 1);
    EXPECT_EQ(t->GetSize(), 1);
}

TEST_F(CleanupTest, RemoveDegenerateEntitiesCounts)
{
    CQVKCurves c;
    // The length is about 0.0014, below the tolerance of 0.01.
    AddLine(c, 0, 0, 0.001, 0.001);
    AddLine(c, 0, 0, 5, 0);
    EXPECT_EQ(c.RemoveDegenerateEntities(0.01), 1);
    EXPECT_EQ(c.GetSize(), 1);
}

TEST_F(CleanupTest, ConvexHullRegionOfTwoSquares)
{
    CQVKCurves c;
    for (double x : {0.0, 20.0}) {
        CCurve* sq = c.AddNewCurve(nullptr);
        sq->BeginPolyline(x, 0);
        sq->AddPoint(x + 10, 0);
        sq->AddPoint(x + 10, 10);
        sq->AddPoint(x, 10);
        sq->AddPoint(x, 0);
    }
    CCurve hull(1);
    ASSERT_TRUE(c.MakeConvexHullRegion(hull));
    EXPECT_EQ(hull.GetKind(), CurveKind::Region);
    // The squares span x from 0 to 10 and from 20 to 30, so the hull is 30 by 10. Its area of 300
    // includes the gap; the squares alone would give 200.
    EXPECT_NEAR(CCurve::GetPathArea(hull.GetPath(1), true), 300.0, 1e-6);
}

}  // namespace
