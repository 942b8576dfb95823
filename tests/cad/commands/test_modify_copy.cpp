// COPY: a base point and a displacement point, Multiple, and Enter taking
// the base point as the displacement; every copy one undo step.

#include "ModifyTestSupport.h"

#include "core/model/collection/UndoHistory.h"

#include <gtest/gtest.h>

namespace {

TEST(Copy, BasePointAndDisplacementTable)
{
    struct Case {
        const char* name;
        std::vector<const char*> entries;  // after COPY; "@x,y" a click there after a move
        std::vector<CPoint2D> starts;      // of the copies, in order
    };
    // In the first row the base is (2,0) and the click (20,5), so the displacement is (18,5), and
    // the line's start at (0,0) lands there. With Enter or E, the base point itself is that
    // displacement.
    const Case cases[] = {
        {"one copy", {"@2,0", "@20,5"}, {{18, 5}}},
        {"multiple", {"M", "@0,0", "@0,10", "@5,20", "ESC"}, {{0, 10}, {5, 20}}},
        {"Enter: the base point is the displacement", {"@5,5", ""}, {{5, 5}}},
        {"E as Enter", {"@-3,1", "E"}, {{-3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModifyFixture f;
        f.AddLine(0, 0, 10, 0, true);
        f.Run("COPY");
        EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify base point or displacement or [Multiple]: ");
        for (const std::string e : c.entries) {
            if (e == "ESC") {
                f.core->OnChar(27, true);
            } else if (!e.empty() && e[0] == '@') {
                // stod stops at the first character that is no part of a number, so "2,0" reads as
                // 2, and y is read from after the comma.
                const double x = std::stod(e.substr(1));
                const double y = std::stod(e.substr(e.find(',') + 1));
                f.core->MouseMove(CPoint2D(x, y));
                f.Click(x, y);
            } else {
                f.Run(e);
            }
        }
        EXPECT_EQ(f.core->GetCommandId(), 0);
        const std::vector<CCurve*> live = f.Live();
        // The source keeps its place at index 0 and the copies follow in the order they were
        // placed, which the loop below relies on.
        ASSERT_EQ(live.size(), c.starts.size() + 1);
        // The source stays as it was (Esc unselects everything).
        EXPECT_EQ(live[0]->IsSelected(), std::string(c.entries.back()) != "ESC");
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            EXPECT_TRUE(Near(EndOf(*live[i + 1], 0), c.starts[i].x, c.starts[i].y)) << i;
            EXPECT_TRUE(Near(EndOf(*live[i + 1], 1), c.starts[i].x + 10, c.starts[i].y)) << i;
            EXPECT_FALSE(live[i + 1]->IsSelected());
        }
        EXPECT_EQ(f.Caption(), "Copy of 1 objects");
        EXPECT_TRUE(f.PaneHas("Copied 1 objects"));
        // Each copy is its own undo step.
        f.Run("U");
        // One U takes away one copy: after the "multiple" row the source and the copy at (0,10)
        // are left, two curves.
        EXPECT_EQ(f.Live().size(), c.starts.size());
    }
}

TEST(Copy, TypedPointsAtTheDisplacementPlaceTheCopy)
{
    struct Case {
        const char* second;
        CPoint2D start;  // of the copy
    };
    // With the base at (2,0), "@0,-7" and "2,-7" name the same point (2,-7), so both displace by
    // (0,-7); "@5<90" is five units straight up.
    const Case cases[] = {{"@0,-7", {0, -7}}, {"2,-7", {0, -7}}, {"@5<90", {0, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        ModifyFixture f;
        f.AddLine(0, 0, 10, 0, true);
        f.Run("COPY");
        f.Run("2,0");
        EXPECT_EQ(f.core->GetStep(), 164);
        f.Run(c.second);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        const std::vector<CCurve*> live = f.Live();
        ASSERT_EQ(live.size(), 2u);
        EXPECT_TRUE(Near(EndOf(*live[1], 0), c.start.x, c.start.y));
        EXPECT_TRUE(Near(EndOf(*live[1], 1), c.start.x + 10, c.start.y));
    }
}

TEST(Copy, OtherEntriesAtTheDisplacementAreNotTaken)
{
    ModifyFixture f;
    f.AddLine(0, 0, 10, 0, true);
    f.Run("COPY");
    f.Click(0, 0);
    EXPECT_EQ(f.core->GetStep(), 164);
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify displacement point or <Enter> to use first point as displacement: ");
    // XYZ is neither a point nor an option here, so the prompt keeps waiting at step 164 and no
    // copy is made.
    f.Run("XYZ");
    EXPECT_EQ(f.core->GetStep(), 164);
    EXPECT_EQ(f.Live().size(), 1u);
}

}  // namespace
