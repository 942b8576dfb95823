// DEL_VERTEX, ADD_VERTEX, MOVE_START_POINT, INVERT_ROT, TO_SEGMENTS and
// TO_N_SEGMENTS through typed entries and clicks, with their undo steps.

#include "tests/cad/commands/ModifyTestSupport.h"

#include "core/geometry/path/curve/PathEval.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

int VertexCount(CCurve& c)
{
    CPointList points;
    c.GetVertices(points);
    return points.GetSize();
}

TEST(DeleteVertex, TypedNumberCountsFromOne)
{
    struct Case {
        const char* name;
        const char* typed;
        int vertices;  // after
    };
    // "3" names the last vertex, (10, 10), so the polyline then ends at (10, 0). "7" is refused
    // with a message, while zero, a negative number and text without digits end the command
    // quietly and leave the vertices as they were.
    for (const Case& t : {Case{"last", "3", 2}, Case{"zero ends", "0", 3}, Case{"negative ends", "-2", 3},
                          Case{"no digits end", "X", 3}, Case{"beyond", "7", 3}}) {
        SCOPED_TRACE(t.name);
        ModifyFixture f;
        CCurve& p = f.AddPolyline({{0, 0}, {10, 0}, {10, 10}});
        p.SetSelected(true, 1);
        const std::vector<char> before = f.FileBytes();
        f.Run("DEL_VERTEX");
        EXPECT_EQ(f.core->GetStep(), 426);
        EXPECT_EQ(f.LastLine(), "Select the vertex to delete or specify its numerical index: ");
        f.Run(t.typed);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        EXPECT_EQ(VertexCount(p), t.vertices);
        if (t.vertices == 2) {
            EXPECT_TRUE(Near(EndOf(p, 1), 10, 0));
            EXPECT_EQ(f.Caption(), "Deleting vertex");
            EXPECT_TRUE(f.PaneHas("Vertex deleted"));
            // Takes the deletion back, so the byte comparison below holds for this case as well as
            // for those that must change nothing.
            f.Run("U");
        }
        EXPECT_EQ(f.PaneHas("Impossible to apply the command"), std::string(t.name) == "beyond");
        EXPECT_EQ(f.FileBytes(), before);
    }
}

TEST(DeleteVertex, ObjectThatCannotLoseOneIsUnselectedAndAnotherAsked)
{
    ModifyFixture f;
    CCurve* circle = f.Curves().AddNewCurve(nullptr);
    circle->MakeCircle(50, 50, 5);
    circle->SetSelected(true, 1);
    // Added unselected, so the circle is all the command finds selected at its start; the first
    // click below supplies this polyline instead.
    CCurve& p = f.AddPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    f.Run("DEL_VERTEX");
    EXPECT_EQ(f.core->GetStep(), 425);
    EXPECT_FALSE(circle->IsSelected());
    EXPECT_EQ(f.LastLine(), "Select the object to which you want to delete a vertex: ");
    f.Click(5, 0);
    EXPECT_EQ(f.core->GetStep(), 426);
    // At step 426 a click picks a vertex, no longer an object. The third of four goes, so the end
    // at (0, 10) stays.
    f.Click(10, 10);
    EXPECT_EQ(VertexCount(p), 3);
    EXPECT_TRUE(Near(EndOf(p, 1), 0, 10));
}

TEST(AddVertex, ClickOnASegmentInsertsIt)
{
    ModifyFixture f;
    CCurve& p = f.AddPolyline({{0, 0}, {10, 0}, {10, 10}});
    p.SetSelected(true, 1);
    const std::vector<char> before = f.FileBytes();
    f.Run("ADD_VERTEX");
    EXPECT_EQ(f.core->GetStep(), 428);
    f.Run("4,0");
    EXPECT_EQ(VertexCount(p), 4);
    EXPECT_EQ(f.Caption(), "Adding new vertex");
    EXPECT_TRUE(f.PaneHas("New vertex added"));
    f.Run("U");
    EXPECT_EQ(f.FileBytes(), before);
}

TEST(MoveStartPoint, CircleBecomesAClosedPolylineFromTheClick)
{
    ModifyFixture f;
    CCurve* circle = f.Curves().AddNewCurve(nullptr);
    circle->MakeCircle(0, 0, 5);
    const std::vector<char> before = f.FileBytes();
    f.Run("MOVE_START_POINT");
    EXPECT_EQ(f.core->GetStep(), 429);
    f.Click(0, 5);
    EXPECT_EQ(circle->GetKind(), CurveKind::Polyline);
    // The model opens the circle at its point at angle 0 and restarts it at the click.
    EXPECT_NEAR(GetMeasure(*circle), 2 * kPi * 5, 1e-9);
    EXPECT_TRUE(Near(EndOf(*circle, 0), 0, 5));
    EXPECT_TRUE(circle->IsClosed());
    EXPECT_EQ(f.Caption(), "Moving starting point");
    EXPECT_TRUE(f.PaneHas("Starting point moved"));
    // Empty space: refused, and the command waits for the next curve.
    f.Click(40, 40);
    EXPECT_TRUE(f.PaneHas("Impossible to apply the command"));
    EXPECT_EQ(f.core->GetStep(), 429);
    EXPECT_EQ(f.State().selectionState, SelectionState::Selecting);
    f.Run("ESC");
    // One U is enough, because the refused click on empty space must not leave an undo step of its
    // own.
    f.Run("U");
    EXPECT_EQ(f.FileBytes(), before);
}

TEST(InvertDirection, LineIsReversedOneClickAtATime)
{
    ModifyFixture f;
    CCurve& line = f.AddLine(0, 0, 10, 0);
    const std::vector<char> before = f.FileBytes();
    f.Run("INVERT_ROT");
    f.Click(5, 0);
    EXPECT_TRUE(Near(EndOf(line, 0), 10, 0));
    EXPECT_EQ(f.Caption(), "Inverting sense of rotation of curve");
    EXPECT_EQ(f.core->GetStep(), 430);
    f.Click(5, 0);
    EXPECT_TRUE(Near(EndOf(line, 0), 0, 0));
    f.Run("ESC");
    // Each click is its own undo step: the first U takes back the second reversal, the next one
    // the first.
    f.Run("U");
    f.Run("U");
    EXPECT_EQ(f.FileBytes(), before);
}

// An open polyline 100 long: 50 straight, then a half circle of length 50.
CCurve& LineAndArc(ModifyFixture& f)
{
    CCurve& p = f.AddPolyline({{0, 0}, {50, 0}});
    // A half circle of length 50 needs pi * r = 50, so r is about 15.9. The arc starts where the
    // straight part ends, at (50, 0), and finishes at (50, 2r).
    const double r = 50 / kPi;
    CSegment arc;
    ArcSegmentFrom3Points(arc, CPoint2D(50, 0), CPoint2D(50 + r, r), CPoint2D(50, 2 * r));
    p.AddSegment(arc);
    return p;
}

TEST(ToSegments, ToleranceHasAFloorAndBecomesTheDefault)
{
    struct Case {
        const char* typed;
        double used;
    };
    ModifyFixture f;
    CCurve& p = LineAndArc(f);
    ASSERT_NEAR(GetMeasure(p), 100, 1e-9);
    // The order of the cases matters, since ENTER takes the default that "-0.5" left behind. The
    // sign is dropped before the floor of 0.0001 applies: -0.5 gives 0.5, where flooring first
    // would give 0.0001, and -0.00001 becomes 0.00001 and is then raised to 0.0001.
    for (const Case& t : {Case{"0", 0.0001}, Case{"-0.00001", 0.0001}, Case{"-0.5", 0.5}, Case{"ENTER", 0.5}}) {
        SCOPED_TRACE(t.typed);
        p.SetSelected(true, 1);
        f.Run("TO_SEGMENTS");
        ASSERT_EQ(f.core->GetStep(), 439);
        f.Run(t.typed);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        EXPECT_DOUBLE_EQ(f.core->Defaults().toSegmentsTolerance, t.used);
        EXPECT_EQ(f.Caption(), "Converting to segments 1 polylines");
        EXPECT_TRUE(f.PaneHas("Converted to segments 1 polylines"));
    }
    std::vector<CSegment> segments;
    ASSERT_TRUE(p.GetSegments(segments, true));
    for (const CSegment& s : segments)
        EXPECT_FALSE(s.arc);
    p.SetSelected(true, 1);
    f.Run("TO_SEGMENTS");
    EXPECT_EQ(f.LastLine(), "Specify tolerance <0.50000000>: ");
}

TEST(ToSegments, NothingSelectedAsksForPolylines)
{
    ModifyFixture f;
    // The selection is not empty, but a line is no polyline, so the command must not go on to step
    // 440.
    f.AddLine(0, 0, 1, 0, true);
    f.Run("TO_N_SEGMENTS");
    EXPECT_TRUE(f.PaneHas("Conversion to segments")) << f.Text();
    EXPECT_NE(f.core->GetStep(), 440);
}

TEST(ToSegmentCount, EqualPiecesAlongTheOldPath)
{
    ModifyFixture f;
    CCurve& p = LineAndArc(f);
    // The command rewrites p in place, so the path to measure along has to be copied before it
    // runs.
    CCurve old(-1);
    old.Copy(p);
    p.SetSelected(true, 1);
    const std::vector<char> before = f.FileBytes();
    f.Run("TO_N_SEGMENTS");
    EXPECT_EQ(f.LastLine(), "Specify the number of segments <10>: ");
    f.Run("4");
    CPointList points;
    ASSERT_TRUE(p.GetVertices(points));
    ASSERT_EQ(points.GetSize(), 5);
    // Each new vertex is projected onto the old path and its distance from the start measured
    // there: 0, 25, 50, 75 and 100. Vertex 3 thus sits halfway round the arc, at (50 + r, r). The
    // pieces are equal along the path, not as chords: the two across the arc are only about 22.5
    // long.
    for (int i = 0; i < 5; ++i) {
        int segment = 0;
        double t = 0;
        const CPoint2D v(points.GetAt(i)->x, points.GetAt(i)->y);
        ASSERT_TRUE(old.ProjectPoint(segment, t, v.x, v.y));
        const PathParam at{t, segment};
        EXPECT_NEAR(path_length_between(old.GetPath(), nullptr, &at), 25.0 * i, 1e-6) << i;
    }
    f.Run("U");
    EXPECT_EQ(f.FileBytes(), before);

    struct Case {
        const char* typed;
        int used;
    };
    // The sign is dropped and the count is at least 1; ENTER repeats the 1 that "0" stored, so
    // these cases must stay in this order.
    for (const Case& t : {Case{"-4", 4}, Case{"0", 1}, Case{"ENTER", 1}}) {
        SCOPED_TRACE(t.typed);
        p.SetSelected(true, 1);
        f.Run("TO_N_SEGMENTS");
        f.Run(t.typed);
        EXPECT_EQ(f.core->Defaults().toSegmentsCount, t.used);
        EXPECT_EQ(p.GetVertexSegmentCount(), t.used);
    }
}

}  // namespace
