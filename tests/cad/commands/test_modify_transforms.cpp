// MOVE, ROTATE, SCALE, NUSCALE, the shears, ALIGN, MOVE_UCS_ORIGIN and the
// inquiries DIST, ID and AREA through typed strings: what each does to the
// drawing, its messages and captions, its remembered defaults, the refusals
// that leave the drawing as it was, and the undo that gives back the drawing
// byte for byte.

#include "CommandTestHost.h"
#include "cad/commands/PointerInput.h"

#include "core/model/collection/UndoHistory.h"
#include "core/geometry/CSegment.h"
#include "platform/base/CMioMemFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

struct TransformFixture : CommandFixture {
    TransformFixture()
    {
        // A fixed clock, so that no time read through it can make two streams of the same drawing
        // differ.
        drawing.clock = [] { return int32_t{1700000000}; };
        // The view is given as left, top, right, bottom. The move-origin test computes its
        // expected window from these numbers, so changing them changes that test too.
        host.zooms.push_back(CRect2D(-50, 50, 50, -50));
    }

    // Runs the entry as typed on the command line. Entities the test added
    // directly are part of the drawing before it, not new ones of its step.
    void Run(const char* entry)
    {
        drawing.GetCurrentStep()->startId = Curves().nextId;
        core->RunCommandString(entry);
    }
    void Type(std::initializer_list<const char*> entries)
    {
        for (const char* e : entries)
            Run(e);
    }
    // The drawing as it would be written to a file. Tests take it before a command and compare it
    // after a refusal or an undo, which catches changes that a look at single coordinates would
    // miss.
    std::vector<uint8_t> Stream()
    {
        CMioMemFile f;
        f.m_nFileForm = 1;
        EXPECT_TRUE(drawing.WriteToMemFile(f, false));
        // The bytes are copied out because the memory file ends with this function.
        return std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength());
    }
    CCurve& AddSquare(double x, double y, double side, bool selected = true)
    {
        CCurve* c = Curves().AddNewCurve(nullptr);
        // Runs counterclockwise from the lower left corner and returns to it, so the polyline has
        // four segments and the closing side is drawn like the others.
        c->BeginPolyline(x, y);
        c->AddPoint(x + side, y);
        c->AddPoint(x + side, y + side);
        c->AddPoint(x, y + side);
        c->AddPoint(x, y);
        if (selected)
            c->SetSelected(true, 1);
        return *c;
    }
    static CPoint2D End(CCurve& c, int which)
    {
        // If the curve has no such end, the expectation fails but the test goes on with the point
        // as constructed, so read the first failure reported, not the coordinate mismatch after
        // it.
        CPoint2D p;
        EXPECT_TRUE(c.GetEndPoint(which, p));
        return p;
    }
    int UndoCount() { return drawing.GetUndoHistory().CanUndo() ? 1 : 0; }
    std::string UndoCaption() { return drawing.GetUndoHistory().GetUndoCaption(); }
};

std::vector<CPoint2D> Vertices(CCurve& c)
{
    std::vector<CSegment> segs;
    EXPECT_TRUE(c.GetSegments(segs, true));
    std::vector<CPoint2D> out;
    // Taking the start of each segment gives a closed square four points, not five, because the
    // closing corner is already the start of the first segment.
    for (const CSegment& s : segs)
        out.emplace_back(s.sx, s.sy);
    return out;
}

// The area of the polygon through the vertices, computed by shapely.
double ShapelyArea(const std::vector<CPoint2D>& points)
{
    std::ostringstream wkt;
    // 17 significant digits are enough to give a double back unchanged, so the text adds no error
    // to the area.
    wkt.precision(17);
    wkt << "POLYGON((";
    for (const CPoint2D& p : points)
        wkt << p.x << ' ' << p.y << ',';
    // A WKT ring must end where it began, and Vertices leaves that repeat out, so the first point
    // is added here. The list must not be empty, since front() is read.
    wkt << points.front().x << ' ' << points.front().y << "))";
    const std::string out = CommandOutput("/usr/bin/python3 -c \"from shapely import wkt; print(wkt.loads('" +
                                          wkt.str() + "').area)\" 2>/dev/null");
    // Errors of the Python run are discarded, so a missing interpreter or module shows up as empty
    // output and becomes NaN, which the caller has to test before comparing.
    return out.empty() ? std::nan("") : std::stod(out);
}

void ExpectPoint(const CPoint2D& p, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

TEST(Move, EnterTwiceRepeatsTheLastDisplacement)
{
    TransformFixture f;
    CCurve& line = f.AddLine(0, 0, 1, 1, true);
    f.Type({"MOVE", "D", "2,3"});
    ExpectPoint(TransformFixture::End(line, 0), 2, 3);
    EXPECT_TRUE(f.PaneHas("Moved 1 objects"));
    EXPECT_EQ(f.UndoCaption(), "Moving 1 objects");
    // Enter in place of a base point leads to the displacement prompt, which offers the last one;
    // the next Enter accepts it. The start goes from (2,3) to (4,6).
    f.Type({"MOVE", ""});
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify displacement <2.000,3.000>: ");
    f.Type({""});
    ExpectPoint(TransformFixture::End(line, 0), 4, 6);
    EXPECT_EQ(f.core->GetCommandId(), 0);
}

TEST(Move, EnterAtTheSecondPointMovesByTheBasePoint)
{
    TransformFixture f;
    CCurve& line = f.AddLine(0, 0, 1, 1, true);
    f.Type({"MOVE", "5,-2"});
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify second point or <use first point as displacement>: ");
    // The copies hang at the cursor by the base point.
    f.core->MouseMove(CPoint2D(6, -1));
    ASSERT_EQ(f.core->movePreview1.GetSize(), 1);
    // The cursor at (6,-1) is (1,1) away from the base (5,-2), so the copy of a line starting at
    // (0,0) starts at (1,1).
    ExpectPoint(TransformFixture::End(*f.core->movePreview1.GetAt(0), 0), 1, 1);
    f.Type({""});
    // Enter uses the base point as the displacement, whatever the preview showed: the end (1,1)
    // moves by (5,-2) to (6,-1).
    ExpectPoint(TransformFixture::End(line, 1), 6, -1);
    EXPECT_EQ(f.core->movePreview1.GetSize(), 0);
}

TEST(Move, UnreadableDisplacementEndsWithoutChange)
{
    TransformFixture f;
    f.AddLine(0, 0, 1, 1, true);
    const std::vector<uint8_t> before = f.Stream();
    // The malformed entry ends the command rather than bringing the prompt back, and the stream
    // shows that nothing was moved.
    f.Type({"MOVE", "D", "1,,x"});
    EXPECT_EQ(f.core->GetCommandId(), 0);
    EXPECT_EQ(f.Stream(), before);
}

TEST(Rotate, ReferenceThenNewAngleTurnsByTheDifference)
{
    struct Case {
        const char* name;
        std::vector<const char*> entries;
    };
    // Both rows turn the line by 90 - 30 = 60 degrees. In the second, the new angle is the
    // direction from (1,1) to (1,2), which is 90.
    const Case cases[] = {
        {"typed reference 30, new angle 90", {"ROTATE", "0,0", "R", "30", "90"}},
        {"typed reference 30, new angle by two points", {"ROTATE", "0,0", "R", "30", "P", "1,1", "1,2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformFixture f;
        CCurve& line = f.AddLine(0, 0, 10, 0, true);
        for (const char* e : c.entries)
            f.Run(e);
        ExpectPoint(TransformFixture::End(line, 1), 10 * std::cos(std::numbers::pi / 3),
                    10 * std::sin(std::numbers::pi / 3));
        EXPECT_EQ(f.UndoCaption(), "Rotating 1 objects");
    }
}

TEST(Rotate, ReferenceByTwoClicks)
{
    TransformFixture f;
    CCurve& line = f.AddLine(0, 0, 10, 0, true);
    f.Type({"ROTATE", "0,0", "R"});
    f.core->DispatchClick(CPoint2D(1, 1));
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify second point: ");
    // The second click is 10 across and 10 * tan(30 degrees) up from the first, so the reference
    // is 30 degrees, and the 90 typed later turns by 60 as in the table above.
    f.core->DispatchClick(CPoint2D(1 + 10, 1 + 10 * std::tan(std::numbers::pi / 6)));
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify new angle or [Points]: ");
    f.Type({"90"});
    ExpectPoint(TransformFixture::End(line, 1), 10 * std::cos(std::numbers::pi / 3),
                10 * std::sin(std::numbers::pi / 3));
}

TEST(Rotate, CopyKeepsTheOriginalSelectedAndTheCopyNot)
{
    TransformFixture f;
    CCurve& line = f.AddLine(0, 0, 10, 0, true);
    f.Type({"ROTATE", "0,0", "C"});
    EXPECT_TRUE(f.PaneHas("Rotate a copy of selected objects"));
    // Once C is taken, the prompt no longer offers Copy.
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify rotation angle or [Reference/Points] <0.00°>: ");
    f.Type({"90"});
    ASSERT_EQ(f.Curves().GetSize(), 2);
    EXPECT_TRUE(line.IsSelected());
    ExpectPoint(TransformFixture::End(line, 1), 10, 0);
    CCurve& copy = *f.Curves().GetAt(1);
    EXPECT_FALSE(copy.IsSelected());
    ExpectPoint(TransformFixture::End(copy, 1), 0, 10);
    EXPECT_TRUE(f.PaneHas("Copied and rotated 1 objects"));
    EXPECT_EQ(f.UndoCaption(), "Copying and rotating 1 objects");
    // The default of the next run is the angle given.
    f.Type({"ROTATE", "0,0"});
    // The angle is remembered but the choice to copy is not: Copy is on offer again for the new
    // run.
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify rotation angle or [Copy/Reference/Points] <90.00°>: ");
}

TEST(Rotate, CopiesFollowTheCursorAndAClickAtTheCentreIsIgnored)
{
    TransformFixture f;
    CCurve& line = f.AddLine(0, 0, 10, 0, true);
    f.Type({"ROTATE", "0,0"});
    // The direction from the centre to the cursor sets the angle, not the distance: (0,3) is 90
    // degrees, and the far end stays 10 away from the centre.
    f.core->MouseMove(CPoint2D(0, 3));
    ASSERT_EQ(f.core->movePreview1.GetSize(), 1);
    ExpectPoint(TransformFixture::End(*f.core->movePreview1.GetAt(0), 1), 0, 10);
    f.core->MouseMove(CPoint2D(-2, 0));
    // The preview is turned from the original each time. Adding 180 degrees to the 90 already
    // shown would have put the end at (0,-10).
    ExpectPoint(TransformFixture::End(*f.core->movePreview1.GetAt(0), 1), -10, 0);
    // A click on the centre has no direction to take an angle from, so the command stays open and
    // the line keeps its place. The next click, straight below, turns it by -90 degrees.
    f.core->DispatchClick(CPoint2D(0, 0));
    EXPECT_EQ(f.core->GetCommandId(), 65);
    ExpectPoint(TransformFixture::End(line, 1), 10, 0);
    f.core->DispatchClick(CPoint2D(0, -4));
    ExpectPoint(TransformFixture::End(line, 1), 0, -10);
}

TEST(Scale, TypedFactorsAndTheReference)
{
    struct Case {
        const char* name;
        std::vector<const char*> entries;
        double factor;
        const char* nextPrompt;
    };
    // The three reference rows come to 2.5 by new length over old: 25 / 10, then 10 over the 4
    // between (0,0) and (0,4), then the 10 between (1,1) and (1,11) over a typed 4.
    const Case cases[] = {
        {"negative factor taken by its size", {"SCALE", "0,0", "-2"}, 2.0, "<2.00>"},
        {"reference 10, new length 25", {"SCALE", "0,0", "R", "10", "25"}, 2.5, "<2.50>"},
        {"reference by two points", {"SCALE", "0,0", "R", "0,0", "0,4", "10"}, 2.5, "<2.50>"},
        {"new length by two points", {"SCALE", "0,0", "R", "4", "P", "1,1", "1,11"}, 2.5, "<2.50>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformFixture f;
        CCurve& line = f.AddLine(1, 0, 2, 0, true);
        for (const char* e : c.entries)
            f.Run(e);
        ExpectPoint(TransformFixture::End(line, 1), 2 * c.factor, 0);
        EXPECT_EQ(f.UndoCaption(), "Scaling 1 objects");
        // A second run shows the factor that was remembered; for the negative entry that is its
        // size, 2.00, without the sign.
        f.Type({"SCALE", "0,0"});
        EXPECT_NE(f.core->GetCurrentPrompt().find(c.nextPrompt), std::string::npos) << f.core->GetCurrentPrompt();
    }
}

// A factor that flattens the selection is refused: the drawing, its file and
// the default of the next prompt stay as they were.
TEST(Scale, FactorNearZeroIsRefused)
{
    struct Case {
        const char* name;
        std::vector<const char*> entries;
    };
    // The tiny factor is refused just as zero is. In the last row the x factor 2 has already been
    // accepted when y is refused, so this also checks that no half of the scaling is left behind.
    const Case cases[] = {
        {"SCALE 0", {"SCALE", "0,0", "0"}},
        {"SCALE 0.00000001", {"SCALE", "0,0", "0.00000001"}},
        {"SCALE copy 0", {"SCALE", "0,0", "C", "0"}},
        {"NUSCALE x 0", {"NUSCALE", "0,0", "0"}},
        {"NUSCALE y 0", {"NUSCALE", "0,0", "2", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformFixture f;
        f.AddLine(1, 0, 2, 3, true);
        const std::vector<uint8_t> before = f.Stream();
        const int size = f.Curves().GetSize();
        for (const char* e : c.entries)
            f.Run(e);
        EXPECT_TRUE(f.PaneHas("Impossible to apply the command"));
        EXPECT_EQ(f.core->GetCommandId(), 0);
        EXPECT_EQ(f.Curves().GetSize(), size);
        EXPECT_EQ(f.Stream(), before);
        // A refused run must not leave an empty step, or the next undo would appear to do nothing.
        EXPECT_FALSE(f.drawing.GetUndoHistory().CanUndo());
    }
    TransformFixture f;
    f.AddLine(1, 0, 2, 3, true);
    // The refused 0 must not become the default either, so the second run still offers 1.00.
    f.Type({"SCALE", "0,0", "0", "SCALE", "0,0"});
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify scale factor or [Copy/Reference] <1.00>: ");
}

// The preview factor makes the copies' width plus height four times the
// cursor's distance; copies without extent are not rescaled, and a click
// then applies no infinite factor.
TEST(Scale, PreviewFollowsTheCursorOnlyWithAFiniteFactor)
{
    TransformFixture f;
    CCurve& line = f.AddLine(0, 0, 2, 2, true);
    f.Type({"SCALE", "0,0"});
    f.core->MouseMove(CPoint2D(4, 0));
    ASSERT_EQ(f.core->movePreview1.GetSize(), 1);
    // The copy is 2 wide and 2 high, 4 together. Four times the cursor's distance of 4 is 16, so
    // the factor is 16 / 4 = 4 and the end (2,2) goes to (8,8).
    ExpectPoint(TransformFixture::End(*f.core->movePreview1.GetAt(0), 1), 8, 8);
    f.core->DispatchClick(CPoint2D(4, 0));
    ExpectPoint(TransformFixture::End(line, 1), 8, 8);

    TransformFixture g;
    // Both ends coincide, so width plus height is zero and the division behind the preview factor
    // would have no finite result. The click has to leave the point at (3,3).
    CCurve& dot = g.AddLine(3, 3, 3, 3, true);
    g.Type({"SCALE", "0,0"});
    g.core->MouseMove(CPoint2D(5, 0));
    g.core->DispatchClick(CPoint2D(5, 0));
    const CPoint2D p = TransformFixture::End(dot, 0);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    ExpectPoint(p, 3, 3);
}

TEST(ScaleXY, EachFactorReachesTheSelectionOnce)
{
    struct Case {
        const char* name;
        std::vector<const char*> entries;
        double x, y;
        int steps;
    };
    // A clicked x factor is applied at once as a step of its own, so y makes a second one. A typed
    // x factor waits for y, and both go into a single step, even when y is clicked.
    const Case cases[] = {
        {"both typed", {"NUSCALE", "0,0", "2", "3"}, 20, 30, 1},
        // Typed points act as a move and a click: x 2 from the width, y 2 from the height.
        {"both clicked", {"NUSCALE", "0,0", "10,5", "7,10"}, 20, 20, 2},
        {"x clicked, y typed", {"NUSCALE", "0,0", "10,5", "3"}, 20, 30, 2},
        {"x typed, y clicked", {"NUSCALE", "0,0", "2", "7,10"}, 20, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformFixture f;
        // The id is kept instead of a reference, so the checks after the undo do not depend on the
        // same curve object still being there.
        const int32_t id = f.AddLine(0, 0, 10, 10, true).id;
        for (const char* e : c.entries)
            f.Run(e);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        ExpectPoint(TransformFixture::End(*f.Curves().FindCurveById(id), 1), c.x, c.y);
        EXPECT_EQ(f.UndoCaption(), "Scaling 1 objects");
        int steps = 0;
        // Undoing until nothing is left counts the steps, and the end must then be back at
        // (10,10), so no factor was applied outside the history.
        while (f.drawing.GetUndoHistory().CanUndo()) {
            f.drawing.Undo();
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
        ExpectPoint(TransformFixture::End(*f.Curves().FindCurveById(id), 1), 10, 10);
    }
}

// A vertical line has no width: the X preview stays, and a click scales by 1.
TEST(ScaleXY, NoWidthNoRescale)
{
    TransformFixture f;
    CCurve& line = f.AddLine(0, 0, 0, 10, true);
    f.Type({"NUSCALE", "0,0"});
    f.core->MouseMove(CPoint2D(5, 5));
    ASSERT_EQ(f.core->movePreview1.GetSize(), 1);
    ExpectPoint(TransformFixture::End(*f.core->movePreview1.GetAt(0), 1), 0, 10);
    // The typed point acts as a click and settles x with a factor of 1, since no width can be
    // measured; the 2 is then the y factor and takes the end from 10 to 20.
    f.Type({"5,5", "2"});
    const CPoint2D p = TransformFixture::End(line, 1);
    EXPECT_TRUE(std::isfinite(p.x));
    ExpectPoint(p, 0, 20);
}

TEST(Shear, AreasKeptOrScaledByTheCosine)
{
    struct Case {
        const char* keyword;
        double areaFactor;
    };
    // A plain shear slides points along one direction and keeps the area at 100. The _A forms also
    // keep the length of the slanted sides, so at 45 degrees the height, and with it the area,
    // shrinks by cos 45 to about 70.71.
    const Case cases[] = {{"SHEAR_Y", 1.0}, {"SHEAR_Y_A", std::cos(std::numbers::pi / 4)},
                          {"SHEAR_X", 1.0}, {"SHEAR_X_A", std::cos(std::numbers::pi / 4)},
                          {"SHEAR", 1.0},   {"SHEAR_A", std::cos(std::numbers::pi / 4)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        TransformFixture f;
        CCurve& square = f.AddSquare(2, 1, 10);
        const std::string keyword = c.keyword;
        // These two shear along a line of free direction, so they ask for its angle, 30, before
        // the shear angle; the others have a fixed axis and take the shear angle directly.
        if (keyword == "SHEAR" || keyword == "SHEAR_A")
            f.Type({c.keyword, "0,0", "30", "45"});
        else
            f.Type({c.keyword, "0,0", "45"});
        EXPECT_EQ(f.UndoCaption(), "Shearing 1 objects");
        EXPECT_TRUE(f.PaneHas("Sheared 1 objects"));
        const std::vector<CPoint2D> v = Vertices(square);
        const double area = ShapelyArea(v);
        // The skip returns from the whole test, so without shapely the keywords after the first
        // are not run at all.
        if (std::isnan(area))
            GTEST_SKIP() << "/usr/bin/python3 with shapely is not installed";
        EXPECT_NEAR(area, 100.0 * c.areaFactor, 1e-9);
    }
}

TEST(Shear, CursorAtFortyFiveDegreesGivesTheSpecifiedMaps)
{
    TransformFixture f;
    CCurve& line = f.AddLine(4, 0, 4, 1, true);
    // The click (5,3) is 3 across and 3 up from the base (2,0), a shear of 45 degrees. The point
    // (4,0) lies 2 to the right of the base and so rises by 2.
    f.Type({"SHEAR_Y", "2,0", "5,3"});
    ExpectPoint(TransformFixture::End(line, 0), 4, 2);  // y' = y + (x - px)
    TransformFixture g;
    CCurve& other = g.AddLine(4, 0, 4, 1, true);
    g.Type({"SHEAR_Y_A", "2,0", "5,3"});
    const double s = std::sqrt(0.5);
    // The same point keeps its distance of 2 from the base and is swung to 45 degrees, which puts
    // it at about (3.41, 1.41).
    ExpectPoint(TransformFixture::End(other, 0), 2 + s * 2, s * 2);
}

TEST(Shear, AnglesAreBroughtIntoRangeAndLimited)
{
    TransformFixture f;
    f.AddLine(4, 0, 4, 1, true);
    // A shear by 90 degrees has no finite result, so the angle is held to 88.20, and that limited
    // value is what the next run offers.
    f.Type({"SHEAR_Y", "0,0", "90"});
    f.Type({"SHEAR_Y", "0,0"});
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify shear angle <88.20°>: ");
    // 135 and -45 degrees are the same direction up to half a turn, and the value is stored as
    // -45. SHEAR_X then offers it, so the two commands share this default.
    f.Type({"135"});
    f.Type({"SHEAR_X", "0,0"});
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify shear angle <-45.00°>: ");
    f.Type({""});
    f.Type({"SHEAR", "0,0"});
    // The angle of the reference line has a default of its own, still 0.00 although shear angles
    // have been given.
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify second point for reference line or line angle <0.00°>: ");
}

TEST(Align, UnitSquareOntoTwoPointsWithScaling)
{
    TransformFixture f;
    CCurve& square = f.AddSquare(0, 0, 1);
    // The points pair up as source then target: (0,0) goes to (5,5) and (1,0) to (5,7). The source
    // pair is 1 apart and the target pair 2 and upright, so the square turns by 90 degrees and,
    // with Y, doubles.
    f.Type({"ALIGN", "0,0", "5,5", "1,0", "5,7"});
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Scale objects based on alignment points <Yes/No> [N]: ");
    f.Type({"Y"});
    EXPECT_TRUE(f.PaneHas("Objects aligned"));
    EXPECT_EQ(f.UndoCaption(), "Align");
    const std::vector<CPoint2D> v = Vertices(square);
    ASSERT_EQ(v.size(), 4u);
    ExpectPoint(v[0], 5, 5);
    ExpectPoint(v[1], 5, 7);
    // The corner (1,1) turns to (-1,1), doubles to (-2,2) and moves by (5,5) to (3,7).
    ExpectPoint(v[2], 3, 7);
    ExpectPoint(v[3], 3, 5);
}

TEST(Align, CoincidentPointsAreRefusedAtTheClick)
{
    TransformFixture f;
    f.AddSquare(0, 0, 1);
    const std::vector<uint8_t> before = f.Stream();
    // The second source point repeats the first, which gives no direction to align by, so the
    // command stays at step 313 and asks again.
    f.Type({"ALIGN", "0,0", "5,5", "0,0"});
    EXPECT_EQ(f.core->GetStep(), 313);
    // Here (1,0) is accepted, but the second target repeats the first target and is held back in
    // the same way at step 314.
    f.Type({"1,0", "5,5"});
    EXPECT_EQ(f.core->GetStep(), 314);
    f.Type({"ESC"});
    EXPECT_EQ(f.Stream(), before);
}

TEST(MoveOrigin, EverythingMovesByMinusThePointAndTheViewFollows)
{
    TransformFixture f;
    CCurve& line = f.AddLine(10, 5, 20, 5);
    CCurve& circle = *f.Curves().AddNewCurve(nullptr);
    circle.MakeCircle(12, 7, 1);
    // Choosing the present origin moves nothing and must not add a step. Neither curve is
    // selected, so the run below also shows that the command works on the whole drawing.
    f.Type({"MOVE_UCS_ORIGIN", "0,0"});
    EXPECT_FALSE(f.drawing.GetUndoHistory().CanUndo());
    f.Type({"MOVE_UCS_ORIGIN", "10,5"});
    ExpectPoint(TransformFixture::End(line, 0), 0, 0);
    ExpectPoint(TransformFixture::End(line, 1), 10, 0);
    EXPECT_EQ(f.UndoCaption(), "New origin point");
    // The same picture: the visible window moved with the drawing.
    const CRect2D shown = f.host.GetVisibleWindow();
    // The window moves by (-10,-5) like the curves: left from -50 to -60, top from 50 to 45.
    EXPECT_DOUBLE_EQ(shown.left, -60);
    EXPECT_DOUBLE_EQ(shown.top, 45);
}

// Objects on a locked layer are not changed: the command is refused at once
// and the drawing's file stays as it was.
TEST(TransformRefusal, LockedLayerLeavesTheFileUnchanged)
{
    const std::vector<std::vector<const char*>> runs = {
        {"MOVE", "D", "1,1"},         {"ROTATE", "0,0", "30"},  {"SCALE", "0,0", "2"},
        {"NUSCALE", "0,0", "2", "3"}, {"SHEAR_Y", "0,0", "30"}, {"ALIGN", "0,0", "5,5", "1,0", "5,7", "Y"},
        {"STRETCH", "0,0", "1,1"},
    };
    for (const std::vector<const char*>& run : runs) {
        SCOPED_TRACE(run.front());
        TransformFixture f;
        f.AddLine(0, 0, 10, 5, true);
        // The layer is locked after the line has been added and selected, so the refusal has to
        // come from the command and not from an empty selection.
        f.CurrentLayer().lock = 1;
        const std::vector<uint8_t> before = f.Stream();
        // The full list is entered even though the command is refused, so the points and numbers
        // that come after must leave the drawing alone as well.
        for (const char* e : run)
            f.Run(e);
        EXPECT_EQ(f.Stream(), before);
        EXPECT_FALSE(f.drawing.GetUndoHistory().CanUndo());
    }
}

// The file before a command and after its undo are the same, byte for byte:
// for the steps that keep whole records on any drawing, for the moves (which
// undo by the opposite offset) on coordinates that sums keep exact.
TEST(TransformUndo, GivesBackTheDrawingByteForByte)
{
    struct Case {
        const char* name;
        std::vector<const char*> entries;
        // Set for the two moves. Their offsets and the coordinates they act on are whole numbers
        // and simple binary fractions such as 2.5 and -0.25, so adding and then subtracting gives
        // the same bits.
        bool dyadicOnly = false;
    };
    const Case cases[] = {
        {"MOVE", {"MOVE", "D", "2.5,-0.25"}, true},
        {"MOVE_UCS_ORIGIN", {"MOVE_UCS_ORIGIN", "10.5,-4.25"}, true},
        {"SCALE", {"SCALE", "1,1", "3.3"}},
        {"SCALE copy", {"SCALE", "1,1", "C", "0.3"}},
        {"ROTATE copy", {"ROTATE", "1,1", "C", "33"}},
        {"NUSCALE", {"NUSCALE", "1,1", "3", "0.7"}},
        {"NUSCALE clicked x", {"NUSCALE", "1,1", "10,5", "0.7"}},
        {"SHEAR_Y", {"SHEAR_Y", "1,1", "30"}},
        {"SHEAR_A", {"SHEAR_A", "1,1", "17", "30"}},
        {"ALIGN", {"ALIGN", "0,0", "5,5", "1,0", "5,7", "Y"}},
        {"COPY_ALIGN", {"COPY_ALIGN", "0,0", "5,5", "1,0", "5,7", "N"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformFixture f;
        f.AddLine(0, 0, 10, 5, true);
        f.AddSquare(2, 2, 4);
        // The arc's end points come from sines and cosines and are not such exact values, so a
        // move and its opposite could differ in the last bit.
        if (!c.dyadicOnly) {
            CCurve& arc = *f.Curves().AddNewCurve(nullptr);
            arc.MakeArcCenterRadiusAngles(CPoint2D(3, 3), 2, 0.25, 2.0);
            arc.SetSelected(true, 1);
        }
        CCurve& circle = *f.Curves().AddNewCurve(nullptr);
        circle.MakeCircle(-3, 4, 1.5);
        circle.SetSelected(true, 1);
        // Done before the bytes are taken, so that extents brought up to date later cannot be
        // mistaken for a change left by the command.
        f.Curves().RecalcExtents(false);
        const std::vector<uint8_t> before = f.Stream();
        for (const char* e : c.entries)
            f.Run(e);
        EXPECT_TRUE(f.drawing.GetUndoHistory().CanUndo());
        // Guards the final comparison, which would also pass if the command had done nothing.
        EXPECT_NE(f.Stream(), before);
        // A loop, because one entry list can make more than one step: the clicked x of NUSCALE is
        // undone separately from its y.
        while (f.drawing.GetUndoHistory().CanUndo())
            f.Type({"U"});
        EXPECT_EQ(f.Stream(), before);
    }
}

TEST(RotateUndo, GivesBackTheCoordinates)
{
    TransformFixture f;
    CCurve& line = f.AddLine(0.3, 0.7, 10, 5, true);
    f.Type({"ROTATE", "1,1", "33", "U"});
    // The plain rotation is compared within a tolerance instead of by bytes, and for that reason
    // it has no row in the table above.
    ExpectPoint(TransformFixture::End(line, 0), 0.3, 0.7, 1e-9);
    ExpectPoint(TransformFixture::End(line, 1), 10, 5, 1e-9);
}

// A crossing window over one end of a line and around a circle: the circle
// moves whole, the line's end alone; the undo gives the file back.
TEST(Stretch, WholeObjectsAndCaughtVertices)
{
    TransformFixture f;
    const int32_t line = f.AddLine(0, 0, 10, 0).id;
    CCurve& circle = *f.Curves().AddNewCurve(nullptr);
    circle.MakeCircle(20, 0, 2);
    f.host.RefreshView(false);
    const std::vector<uint8_t> before = f.Stream();
    // What the crossing window of the stretch selection collects.
    const CRect2D window(8, 3, 25, -3);
    f.Curves().SelectInWindow(CSelectionWindow{window, true, false, 1});
    // Selecting the curves does not say which ends were caught, so the vertices are collected
    // separately with the same window; STRETCH needs both.
    f.Curves().SelectGripsInWindow(window.left, window.top, window.right, window.bottom, 0,
                                   f.core->Pointer().pickedVertices);
    // The one vertex is the line's end. The circle adds none and is counted as a full object in
    // the message below.
    ASSERT_EQ(f.core->Pointer().pickedVertices.GetSize(), 1);
    f.Type({"STRETCH", "0,0"});
    // The preview: the line's copy stretches, the circle's copy moves.
    f.core->MouseMove(CPoint2D(2, 0));
    ASSERT_EQ(f.core->movePreview1.GetSize(), 2);
    // The cursor is 2 to the right of the base: the caught end goes from 10 to 12, and the
    // circle's left edge from 18 to 20.
    ExpectPoint(TransformFixture::End(*f.core->movePreview1.GetAt(0), 1), 12, 0);
    EXPECT_NEAR(f.core->movePreview1.GetAt(1)->GetExtents().left, 20, 1e-9);
    f.Type({"5,1"});
    EXPECT_TRUE(f.PaneHas("Stretch 1 full objects and 1 vertices")) << f.Text();
    EXPECT_EQ(f.UndoCaption(), "Stretching 1 full objects and 1 vertices");
    CCurve& l = *f.Curves().FindCurveById(line);
    ExpectPoint(TransformFixture::End(l, 0), 0, 0);
    // The final displacement (5,1) is applied to the original end at (10,0), not to the preview,
    // which already stood at 12.
    ExpectPoint(TransformFixture::End(l, 1), 15, 1);
    CRect2D box = f.Curves().GetAt(1)->GetExtents();
    // The circle moved whole by the same (5,1): its left edge from 18 to 23 and its top from 2 to
    // 3.
    EXPECT_DOUBLE_EQ(box.left, 23);
    EXPECT_DOUBLE_EQ(box.top, 3);
    f.Type({"U"});
    EXPECT_EQ(f.Stream(), before);
}

TEST(Stretch, NothingSelectedStartsTheSelectionCollectingVertices)
{
    TransformFixture f;
    // Left unselected on purpose, so STRETCH has to begin with its own selection and turn on the
    // collecting of vertices that the test above did by hand.
    f.AddLine(0, 0, 10, 0);
    f.Type({"STRETCH"});
    EXPECT_TRUE(f.core->Pointer().stretchSelection);
    EXPECT_EQ(f.core->GetCurrentPrompt(),
              "Select objects for stretching , then press 'Enter' or 'Esc' to cancel the action....");
}

TEST(Lengthen, ModesAtThePickedEnd)
{
    struct Case {
        const char* name;
        std::vector<const char*> entries;
        CPoint2D pick;
        CPoint2D start, end;
    };
    // The pick chooses the end that moves: at x = 0.5 the start goes out to -2, at 3.5 the far end
    // changes. 50 percent of 4 leaves 2, and the clicks (1,1) and (4,5) are 5 apart, so 4 grows to
    // 9.
    const Case cases[] = {
        {"total 10 on a line of 4", {"LENGTHEN", "T", "10"}, {3.5, 0}, {0, 0}, {10, 0}},
        {"delta 2 near the start", {"LENGTHEN", "DE", "2"}, {0.5, 0}, {-2, 0}, {4, 0}},
        {"percent 50", {"LENGTHEN", "P", "50"}, {3.5, 0}, {0, 0}, {2, 0}},
        {"delta by two clicks 5 apart", {"LENGTHEN", "DE", "1,1", "4,5"}, {3.5, 0}, {0, 0}, {9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransformFixture f;
        const int32_t id = f.AddLine(0, 0, 4, 0).id;
        f.host.RefreshView(false);
        const std::vector<uint8_t> before = f.Stream();
        for (const char* e : c.entries)
            f.Run(e);
        EXPECT_EQ(f.core->GetCurrentPrompt(), "Select the object to lengthen or [Undo]: ");
        f.core->DispatchClick(c.pick);
        CCurve& line = *f.Curves().FindCurveById(id);
        ExpectPoint(TransformFixture::End(line, 0), c.start.x, c.start.y);
        ExpectPoint(TransformFixture::End(line, 1), c.end.x, c.end.y);
        EXPECT_EQ(f.UndoCaption(), "Modifying object length");
        EXPECT_TRUE(f.PaneHas("Object length modified"));
        // The empty entry ends LENGTHEN first, so this U is the undo of the drawing and not the
        // command's own Undo option.
        f.Type({"", "U"});
        EXPECT_EQ(f.Stream(), before);
    }
}

TEST(Lengthen, UndoTakesBackThisRunsChangesOnly)
{
    TransformFixture f;
    const int32_t other = f.AddLine(0, 5, 4, 5, true).id;
    // This step lies below those of LENGTHEN in the history and is there to be left alone by the
    // undos that follow.
    f.Type({"MOVE", "D", "1,0"});
    const int32_t id = f.AddLine(0, 0, 4, 0).id;
    f.host.RefreshView(false);
    f.Type({"LENGTHEN", "DE", "1"});
    // The line grows by 1 with each pick, so the picks move along with it: 3.9, 4.9 and 5.9 are
    // near ends at 4, 5 and 6, and the last change brings it to 7.
    for (int i = 0; i < 3; ++i)
        f.core->DispatchClick(CPoint2D(3.9 + i, 0));
    ExpectPoint(TransformFixture::End(*f.Curves().FindCurveById(id), 1), 7, 0);
    // Entered while LENGTHEN is running, these take back two of the three changes, from 7 to 5.
    f.Type({"U", "U"});
    ExpectPoint(TransformFixture::End(*f.Curves().FindCurveById(id), 1), 5, 0);
    // The first U removes the last change of this run. The second finds none left and must not
    // reach back to the MOVE.
    f.Type({"U", "U"});
    ExpectPoint(TransformFixture::End(*f.Curves().FindCurveById(id), 1), 4, 0);
    // The move before LENGTHEN stays.
    ExpectPoint(TransformFixture::End(*f.Curves().FindCurveById(other), 0), 1, 5);
    // Picking before an option prints the length.
    f.Type({"", "LENGTHEN"});
    f.core->DispatchClick(CPoint2D(2, 0));
    EXPECT_TRUE(f.PaneHas("Length = 4.000"));
}

TEST(Lengthen, RefusedChangeLeavesNoStep)
{
    TransformFixture f;
    const int32_t id = f.AddLine(0, 0, 4, 0).id;
    f.host.RefreshView(false);
    const std::vector<uint8_t> before = f.Stream();
    // Taking 10 from a line of length 4 would leave less than nothing, so the pick is refused: the
    // line stays, and no step is recorded.
    f.Type({"LENGTHEN", "DE", "-10"});
    f.core->DispatchClick(CPoint2D(3.5, 0));
    EXPECT_TRUE(f.PaneHas("Impossible to apply the command"));
    EXPECT_FALSE(f.drawing.GetUndoHistory().CanUndo());
    EXPECT_EQ(f.Stream(), before);
    ExpectPoint(TransformFixture::End(*f.Curves().FindCurveById(id), 1), 4, 0);
}

TEST(Inquiry, DistanceAndPoint)
{
    TransformFixture f;
    // The point (-1,-1) lies down and to the left, at a distance of the square root of 2. The
    // angle is reported as -135, signed, and not as 225.
    f.Type({"DIST", "0,0", "-1,-1"});
    EXPECT_TRUE(f.PaneHas("Distance = 1.414    Angle = -135.00°    Delta X = -1.000    Delta Y = -1.000")) << f.Text();
    f.Type({"ID", "2.5,-3"});
    EXPECT_TRUE(f.PaneHas("X = 2.500    Y = -3.000"));
    EXPECT_FALSE(f.drawing.GetUndoHistory().CanUndo());
}

TEST(Inquiry, AreaTotalsAddAndSubtract)
{
    TransformFixture f;
    CCurve& circle = *f.Curves().AddNewCurve(nullptr);
    // The radius is chosen so that the circle's area is 3, which keeps the totals below whole
    // numbers.
    const double r = std::sqrt(3.0 / std::numbers::pi);
    circle.MakeCircle(30, 30, r);
    f.host.RefreshView(false);
    // Enter closes the outline from the last vertex back to the first, so the perimeter of 8
    // includes a side that was never entered.
    f.Type({"AREA", "A", "0,0", "2,0", "2,2", "0,2", ""});
    EXPECT_TRUE(f.PaneHas("Area = 4.000    Perimeter = 8.000")) << f.Text();
    EXPECT_EQ(f.core->GetCurrentPrompt(), "(Mode ADD) Specify first vertex or [Object/Subtract]: ");
    // This rectangle is 3 by 2, so adding its 6 to the 4 from before makes a total of 10; the mode
    // stays on ADD between outlines.
    f.Type({"5,0", "8,0", "8,2", "5,2", ""});
    EXPECT_TRUE(f.PaneHas("Total Area = 10.000"));
    f.Type({"S", "O"});
    EXPECT_EQ(f.core->GetCurrentPrompt(), "(Mode SUBTRACT) Select objects: ");
    // The click is on the circle's line at its rightmost point, not inside it. In subtract mode
    // its 3 comes off the total, 10 - 3 = 7.
    f.core->DispatchClick(CPoint2D(30 + r, 30));
    EXPECT_TRUE(f.PaneHas("Area = 3.000    Circumference = "));
    EXPECT_TRUE(f.PaneHas("Total Area = 7.000")) << f.Text();
    // Fewer than three vertices make no area.
    f.Type({"ESC", "AREA", "0,0", "1,1", ""});
    EXPECT_TRUE(f.PaneHas("Invalid area"));
    EXPECT_FALSE(f.drawing.GetUndoHistory().CanUndo());
}

}  // namespace
