// BREAK_P and BREAK, CHAMFER and FILLET through typed entries and clicks:
// what stays of the entity, the joined corner, the polyline corners measured
// by shapely, the refusals that leave the file as it was, and undo byte for byte.

#include "tests/cad/commands/ModifyTestSupport.h"

#include "core/model/styles/CLayerTable.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

TEST(BreakAtPoint, SplitsALineOrRefusesAtItsEnds)
{
    struct Case {
        const char* name;
        const char* point;
        bool splits;
    };
    // A break at either end would leave a piece without length, so those two rows expect a
    // refusal; (4,0) divides the line into lengths 4 and 6.
    for (const Case& t : {Case{"start", "0,0", false}, Case{"end", "10,0", false}, Case{"middle", "4,0", true}}) {
        SCOPED_TRACE(t.name);
        ModifyFixture f;
        f.AddLine(0, 0, 10, 0, true);
        // Taken after the line is added, so the same bytes serve both checks below: the refusal
        // that changes nothing and the undo of a real break.
        const std::vector<char> before = f.FileBytes();
        f.Run("BREAK_P");
        EXPECT_EQ(f.core->GetStep(), 285);
        EXPECT_EQ(f.LastLine(), "Specify break point: ");
        f.Run(t.point);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        if (!t.splits) {
            EXPECT_TRUE(f.PaneHas("Impossible to apply the command"));
            EXPECT_EQ(f.FileBytes(), before);
            continue;
        }
        const std::vector<CCurve*> live = f.Live();
        ASSERT_EQ(live.size(), 2u);
        EXPECT_TRUE(Near(EndOf(*live[0], 1), 4, 0));
        EXPECT_TRUE(Near(EndOf(*live[1], 0), 4, 0));
        EXPECT_EQ(f.Caption(), "Breaking object");
        EXPECT_TRUE(f.PaneHas("Object broken"));
        f.Run("U");
        EXPECT_EQ(f.FileBytes(), before);
    }
}

TEST(BreakAtPoint, WithoutASelectionPicksTheObjectFirst)
{
    ModifyFixture f;
    f.AddLine(0, 0, 10, 0);
    f.Run("BREAK_P");
    // With nothing selected the command starts one step earlier, at 284. The first click answers
    // that step by choosing the line, and the second, at the same place, is the break point.
    EXPECT_EQ(f.core->GetStep(), 284);
    f.Click(6, 0);
    EXPECT_EQ(f.core->GetStep(), 285);
    f.Click(6, 0);
    EXPECT_EQ(f.Live().size(), 2u);
}

TEST(Break, CircleLosesTheArcForwardFromTheFirstPoint)
{
    struct Case {
        const char* name;
        double first, second;  // angles of the picks, degrees
        double keptShare;      // of the circumference
    };
    // The removed arc runs counterclockwise from the first pick to the second. From 45 to 135 it
    // takes 90 degrees and leaves 0.75 of the circle; from 135 to 45 it passes through 0, takes
    // 270 and leaves 0.25.
    for (const Case& t : {Case{"before the seam", 45, 135, 0.75}, Case{"through the seam", 135, 45, 0.25}}) {
        SCOPED_TRACE(t.name);
        ModifyFixture f;
        CCurve* circle = f.Curves().AddNewCurve(nullptr);
        circle->MakeCircle(0, 0, 5);
        const std::vector<char> before = f.FileBytes();
        f.Run("BREAK");
        const auto at = [](double degrees) {
            return CPoint2D(5 * std::cos(degrees * kPi / 180), 5 * std::sin(degrees * kPi / 180));
        };
        f.Click(at(t.first).x, at(t.first).y);
        EXPECT_EQ(f.core->GetStep(), 289);
        EXPECT_EQ(f.core->movePreview1.GetSize(), 3);
        f.Click(at(t.second).x, at(t.second).y);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        const std::vector<CCurve*> live = f.Live();
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(live[0]->GetKind(), CurveKind::Arc);
        EXPECT_NEAR(GetMeasure(*live[0]), t.keptShare * 2 * kPi * 5, 1e-6);
        // What stays starts at the second point and ends at the first.
        EXPECT_TRUE(Near(EndOf(*live[0], 0), at(t.second).x, at(t.second).y));
        EXPECT_TRUE(Near(EndOf(*live[0], 1), at(t.first).x, at(t.first).y));
        f.Run("U");
        EXPECT_EQ(f.FileBytes(), before);
    }
}

TEST(Break, SecondPointOffTheLineRemovesUpToTheNearerEnd)
{
    ModifyFixture f;
    CCurve& line = f.AddLine(0, 0, 10, 0);
    f.Run("BREAK");
    f.Click(3, 0);
    // The pick (3,5) lies beside the line, closer to the end at (0,0) than to the one at (10,0),
    // so the part from x = 0 to 3 goes.
    f.Click(3, 5);
    // The result is read through the reference from AddLine, so this check counts on the command
    // changing that curve in place.
    EXPECT_TRUE(Near(EndOf(line, 0), 3, 0));
    EXPECT_TRUE(Near(EndOf(line, 1), 10, 0));
    // Between two points on it: two pieces; "F" picks the first point again.
    f.Run("BREAK");
    // This first point is given up by the F that follows. The one that counts is (4,0.2), which is
    // brought onto the line at (4,0), so 3 to 4 and 8 to 10 remain.
    f.Click(5, 0);
    f.Run("F");
    EXPECT_EQ(f.core->GetStep(), 288);
    f.Click(4, 0.2);
    f.Click(8, 0);
    const std::vector<CCurve*> live = f.Live();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_TRUE(Near(EndOf(*live[0], 1), 4, 0));
    EXPECT_TRUE(Near(EndOf(*live[1], 0), 8, 0));
}

// Two lines meeting at (10, 0): one along the x axis, one up from it.
struct Corner : ModifyFixture {
    CCurve* first = nullptr;
    CCurve* second = nullptr;
    int16_t otherLayer = 0;

    Corner()
    {
        CLayer other("Other");
        // The new layer is not made current, as the chamfer test checks, so a result drawn on the
        // current layer can be told from one that kept the layer of its lines.
        otherLayer = static_cast<int16_t>(Curves().GetLayerTable()->AddLayer(other, false));
        first = &AddLine(0, 0, 10, 0);
        second = &AddLine(10, 0, 10, 10);
        for (CCurve* c : {first, second})
            c->SetLayer(otherLayer);
        // The colours differ so that a joined corner shows which line it took its colour from; the
        // chamfer test expects 3, that of the line picked first.
        first->SetColor(3);
        second->SetColor(5);
    }
};

TEST(Chamfer, ZeroDistancesJoinTheLinesOnTheCurrentLayer)
{
    Corner f;
    const std::vector<char> before = f.FileBytes();
    f.Run("CHAMFER");
    ASSERT_EQ(f.core->GetCommandId(), 73);
    f.Click(5, 0);
    EXPECT_EQ(f.LastLine(), "Select second line: ");
    f.Click(10, 5);
    EXPECT_EQ(f.core->GetCommandId(), 0);
    const std::vector<CCurve*> live = f.Live();
    // The two lines are replaced by one polyline of two segments, 10 + 10 long, with no bevel
    // between them because both distances are zero.
    ASSERT_EQ(live.size(), 1u);
    CCurve& joined = *live[0];
    EXPECT_EQ(joined.GetKind(), CurveKind::Polyline);
    EXPECT_EQ(joined.layer, f.Curves().GetLayerTable()->GetCurrentLayer());
    EXPECT_NE(joined.layer, f.otherLayer);
    EXPECT_EQ(joined.color, 3);
    EXPECT_EQ(joined.GetVertexSegmentCount(), 2);
    EXPECT_NEAR(GetMeasure(joined), 20, 1e-9);
    EXPECT_EQ(f.Caption(), "Chamferring vertex");
    EXPECT_TRUE(f.PaneHas("Vertex chamferred"));
    f.Run("U");
    EXPECT_EQ(f.FileBytes(), before);
}

TEST(Chamfer, NoTrimWithZeroDistancesIsNull)
{
    Corner f;
    const std::vector<char> before = f.FileBytes();
    f.Run("CHAMFER");
    f.Run("T");
    EXPECT_EQ(f.LastLine(), "Enter Trim option [Trim/No trim] <Trim>: ");
    // Without trimming, the bevel is all the command could add, and at zero distances it has no
    // length, so the run is refused and the bytes stay the same.
    f.Run("N");
    f.Click(5, 0);
    f.Click(10, 5);
    EXPECT_TRUE(f.PaneHas("Null chamferring"));
    EXPECT_TRUE(f.PaneHas("Impossible to apply the command"));
    EXPECT_EQ(f.FileBytes(), before);
    // With distances the bevel is a new line; the two lines stay on their layer.
    f.Run("CHAMFER");
    // The N given in the run before still holds, as no T is entered here: the result is three
    // curves, the two whole lines and the bevel.
    f.Run("D");
    f.Run("2");
    EXPECT_EQ(f.LastLine(), "Specify second chamfer distance <2.000>: ");
    f.Run("3");
    f.Click(5, 0);
    f.Click(10, 5);
    const std::vector<CCurve*> live = f.Live();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[0]->layer, f.otherLayer);
    // The bevel starts 2 back from the corner on the line picked first, at (8,0), and ends 3 up
    // the second, at (10,3).
    EXPECT_TRUE(Near(EndOf(*live[2], 0), 8, 0));
    EXPECT_TRUE(Near(EndOf(*live[2], 1), 10, 3));
    // The trim mode was changed by the N above and outlives its command, so it is put back to 1
    // before the test ends.
    f.core->Defaults().trimMode = 1;
}

TEST(Chamfer, DistanceBeyondTheLineIsRefused)
{
    Corner f;
    const std::vector<char> before = f.FileBytes();
    f.Run("CHAMFER");
    f.Run("D");
    // Enter at the second distance takes the first one as offered, so both are 12, more than the
    // 10 units either line has.
    f.Run("12");
    f.Run("ENTER");
    f.Click(5, 0);
    f.Click(10, 5);
    EXPECT_TRUE(f.PaneHas("Too large chamferring distance")) << f.Text();
    EXPECT_TRUE(f.PaneHas("Impossible to apply the command"));
    EXPECT_EQ(f.FileBytes(), before);
}

TEST(Chamfer, AngleIsKeptBetweenZeroAndHalfATurn)
{
    ModifyFixture f;
    f.Run("CHAMFER");
    f.Run("A");
    f.Run("2");
    EXPECT_EQ(f.LastLine(), "Specify chamfer angle from the first line <0.00°>: ");
    // 200 degrees is over the limit and is cut to 180, stored in radians as pi. No lines are
    // needed, since the options are taken before the first pick.
    f.Run("200");
    EXPECT_NEAR(f.core->Defaults().chamferAngle, kPi, 1e-12);
    EXPECT_EQ(f.core->Defaults().chamferMethod, 1);
    EXPECT_EQ(f.core->GetStep(), 290);
}

// Two clicks at a distance or angle prompt give the value as typed.
TEST(Chamfer, ClickedValuesAreTheDistanceOrDirectionOfTwoPoints)
{
    {
        ModifyFixture f;
        f.Run("FILLET");
        f.Run("R");
        f.Click(1, 1);
        EXPECT_EQ(f.LastLine(), "Specify second point: ");
        // From (1,1) to (4,5) is 3 across and 4 up, so the radius becomes 5.
        f.Click(4, 5);
        EXPECT_NEAR(f.core->Defaults().filletRadius, 5.0, 1e-6);
        EXPECT_EQ(f.core->GetStep(), 299);
    }
    ModifyFixture f;
    f.Run("CHAMFER");
    f.Run("A");
    f.Click(0, 0);
    f.Click(0, 2);
    EXPECT_NEAR(f.core->Defaults().chamferDistance1, 2.0, 1e-6);
    // The pair before gave the distance, 2. This pair answers the angle prompt, where its
    // direction counts and not its length: (0,0) to (1,1) is 45 degrees, pi / 4.
    f.Click(0, 0);
    f.Click(1, 1);
    EXPECT_NEAR(f.core->Defaults().chamferAngle, kPi / 4, 1e-6);
    EXPECT_EQ(f.core->GetStep(), 290);
}

// A closed 10 x 10 square as one polyline.
CCurve& Square(ModifyFixture& f)
{
    // The first point is given again at the end, which makes the fourth side a real segment and
    // the corner at (0,0) one of the four that get worked.
    return f.AddPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
}

TEST(Chamfer, PolylineCornersAllGo)
{
    ModifyFixture f;
    CCurve& square = Square(f);
    const std::vector<char> before = f.FileBytes();
    f.Run("CHAMFER");
    f.Run("D");
    f.Run("1");
    f.Run("ENTER");
    f.Run("P");
    EXPECT_EQ(f.LastLine(), "Select polyline: ");
    f.Click(5, 0);
    EXPECT_TRUE(f.PaneHas("4 vertices chamferred")) << f.Text();
    EXPECT_EQ(f.Caption(), "Chamferring 4 vertices");
    // Four shortened sides and four bevels make 8 segments. Each bevel cuts off a triangle of 1 x
    // 1 / 2, so the area falls from 100 to 98.
    EXPECT_EQ(square.GetVertexSegmentCount(), 8);
    EXPECT_NEAR(ShapelyArea(square), 98.0, 1e-9);
    f.Run("U");
    EXPECT_EQ(f.FileBytes(), before);
}

TEST(Fillet, PolylineCornersAreRounded)
{
    ModifyFixture f;
    CCurve& square = Square(f);
    const std::vector<char> before = f.FileBytes();
    f.Run("FILLET");
    f.Run("R");
    EXPECT_EQ(f.LastLine(), "Specify fillet radius for rectangles <5.0000>: ");
    f.Run("1");
    EXPECT_EQ(f.core->Defaults().filletRadius, 1.0);
    f.Run("P");
    f.Click(5, 0);
    EXPECT_TRUE(f.PaneHas("4 vertices filleted")) << f.Text();
    EXPECT_EQ(f.Caption(), "Filleting 4 vertices");
    // 99.142: shapely on the arcs in fine steps, and the entity's own area.
    EXPECT_NEAR(ShapelyArea(square), 100 - 4 + kPi, 1e-4);
    EXPECT_NEAR(ShapelyArea(square), 99.142, 5e-4);
    // At radius 1 a rounded corner loses 1 - pi / 4, so four of them lose 4 - pi. The entity's own
    // area is held to 1e-9, while the polygon shapely gets is made of short chords and needs a
    // wider tolerance.
    EXPECT_NEAR(GetArea(square), 100 - 4 + kPi, 1e-9);
    f.Run("U");
    EXPECT_EQ(f.FileBytes(), before);
}

TEST(Fillet, TwoLinesJoinedByTheArc)
{
    Corner f;
    const std::vector<char> before = f.FileBytes();
    f.Run("FILLET");
    f.Run("R");
    f.Run("2");
    f.Click(5, 0);
    f.Click(10, 5);
    const std::vector<CCurve*> live = f.Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->GetKind(), CurveKind::Polyline);
    EXPECT_EQ(live[0]->GetVertexSegmentCount(), 3);
    // Radius 2 on a right angle takes 2 from either line, leaving 8 and 8, and adds a quarter
    // circle of length 2 * pi / 2 = pi.
    EXPECT_NEAR(GetMeasure(*live[0]), 8 + 8 + kPi, 1e-9);
    EXPECT_EQ(f.Caption(), "Filleting vertex");
    f.Run("U");
    EXPECT_EQ(f.FileBytes(), before);
}

TEST(Fillet, MultipleKeepsAskingAndUndoTakesBackItsOwn)
{
    ModifyFixture f;
    f.AddLine(0, 0, 10, 0);
    f.AddLine(10, 0, 10, 10);
    f.AddLine(0, 20, 10, 20);
    f.AddLine(10, 20, 10, 30);
    const std::vector<char> before = f.FileBytes();
    f.Run("FILLET");
    f.Run("M");
    f.Click(5, 0);
    f.Click(10, 5);
    // In multiple mode the finished corner leads back to step 299 with the command still running,
    // so the next two clicks start on the other pair of lines.
    EXPECT_EQ(f.core->GetCommandId(), 74);
    EXPECT_EQ(f.core->GetStep(), 299);
    EXPECT_EQ(f.State().selectionFilter, -1);
    f.Click(5, 20);
    f.Click(10, 25);
    EXPECT_EQ(f.Live().size(), 2u);
    f.Run("U");
    f.Run("U");
    // Two corners were made, so this U is one more than the run has to give back; the four lines
    // must still match the bytes from before. The command stays open until Enter.
    f.Run("U");
    EXPECT_EQ(f.FileBytes(), before);
    f.Run("ENTER");
    EXPECT_EQ(f.core->GetCommandId(), 0);
}

}  // namespace
