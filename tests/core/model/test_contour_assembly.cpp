// Contour assembly from open pieces, the join of touching pieces and the
// breaking of crossing entities.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/parts/KindPartsOps.h"
#include "core/model/parts/ContourAssembly.h"
#include "core/model/collection/ContourPieces.h"
#include "core/model/parts/EdgeGraph.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/parts/PartRunState.h"
#include "platform/base/Cancellation.h"
#include "platform/base/Reporter.h"

#include "EntityShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pts = std::vector<std::pair<double, double>>;

// Answers the picture questions from a script and records them.
class ScriptedReporter final : public IReporter {
public:
    // Installs itself as the current reporter and remembers the one before. Reporters must
    // therefore be destroyed in reverse order of creation, which local variables do by themselves.
    explicit ScriptedReporter(std::vector<int> answers = {}) : m_answers(std::move(answers))
    {
        m_previous = SetReporter(this);
    }
    ~ScriptedReporter() override { SetReporter(m_previous); }
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return false; }
    // Records the question, then answers it from the script: the first question takes answer 0,
    // the second answer 1. Questions past the end of the script get No, so an empty script refuses
    // everything.
    int AskPictureQuestion(const PictureQuestion& q) override
    {
        captions.push_back(q.caption);
        messages.push_back(q.message);
        const std::size_t i = captions.size() - 1;
        return i < m_answers.size() ? m_answers[i] : PictureAnswer::No;
    }
    // Turns a progress report into a cancel of the part run, which lets a test stop the work from
    // inside. Negative values of done are ignored.
    void SetProgress(long long done, long long) override
    {
        if (cancelAtProgress && done >= 0)
            GetPartRunState().abort.Cancel();
    }
    std::vector<std::string> captions;
    std::vector<std::string> messages;
    bool cancelAtProgress = false;

private:
    std::vector<int> m_answers;
    IReporter* m_previous = nullptr;
};

void AddLine(CQVKCurves& c, double x0, double y0, double x1, double y1)
{
    CCurve* e = c.AddNewCurve(nullptr);
    e->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
}

// Needs at least one point, because front() is read unchecked. A closed shape is given by
// repeating its first point at the end.
void AddPolyline(CQVKCurves& c, const Pts& pts)
{
    CCurve* e = c.AddNewCurve(nullptr);
    e->BeginPolyline(pts.front().first, pts.front().second);
    for (std::size_t i = 1; i < pts.size(); ++i)
        e->AddPoint(pts[i].first, pts[i].second);
}

// Angles are in radians. The direction flag follows the sign of the sweep, so a negative sweep
// runs clockwise. The kind is set by hand after the path is built.
void AddArc(CQVKCurves& c, double cx, double cy, double r, double start, double sweep)
{
    CCurve* e = c.AddNewCurve(nullptr);
    e->SetArcPathFwd(cx, cy, r, start, sweep, sweep > 0 ? 1 : -1);
    e->kind = CurveKind::Arc;
}

// A rectangle of four lines, head to tail, with a gap at the first corner.
void AddRectangleLines(CQVKCurves& c, double x, double y, double w, double h, double gap = 0.0)
{
    // The gap shifts only the start of the first line; the last line still ends at (x, y), so a
    // non-zero gap leaves one corner open.
    AddLine(c, x + gap, y, x + w, y);
    AddLine(c, x + w, y, x + w, y + h);
    AddLine(c, x + w, y + h, x, y + h);
    AddLine(c, x, y + h, x, y);
}

double Area(CCurve& c)
{
    return CCurve::GetPathArea(c.GetPath(), true);
}

CRect2D Box(CCurve& c)
{
    return c.GetExtents();
}

// Clears the shared run state before and after each test, and the escape token after it. Tests
// here cancel runs on purpose, and a token left set would stop the next test's work.
class ContourAssemblyTest : public entity_test::EntityOpsTest {
protected:
    ContourAssemblyTest() { ResetPartRunState(); }
    ~ContourAssemblyTest() override
    {
        ResetPartRunState();
        EscapeToken().Reset();
    }
};

// --- join ---------------------------------------------------------------------------------------

TEST_F(ContourAssemblyTest, JoinCurvesClosesFourLinesIntoOneFiveVertexPolyline)
{
    struct Case {
        const char* name;
        bool reverseOne;
    };
    for (const Case& k : {Case{"head to tail", false}, Case{"one reversed", true}}) {
        SCOPED_TRACE(k.name);
        CQVKCurves c;
        AddLine(c, 0, 0, 10, 0);
        AddLine(c, 10, 0, 10, 10);
        // The reversed line starts at (0, 10), so it meets its neighbours end to end and start to
        // start. The join has to turn pieces round to close the square.
        if (k.reverseOne)
            AddLine(c, 0, 10, 10, 10);
        else
            AddLine(c, 10, 10, 0, 10);
        AddLine(c, 0, 10, 0, 0);
        c.JoinCurves(0.01, false);
        ASSERT_EQ(c.GetSize(), 1);
        CCurve* p = c.GetAt(0);
        EXPECT_EQ(p->GetKind(), CurveKind::Polyline);
        EXPECT_TRUE(p->IsClosed());
        // Four corners plus the repeated start give five vertices, which is four segments plus
        // one.
        EXPECT_EQ(p->GetVertexSegmentCount() + 1, 5);
        EXPECT_NEAR(Area(*p), 100.0, 1e-9);
    }
}

TEST_F(ContourAssemblyTest, JoinCurvesReachesPartnersOnlyThroughTheGrownBox)
{
    struct Case {
        const char* name;
        double length;
        int expected;
    };
    // The box grows by tol percent of the piece's size: 0.1 for 100, 0.001 for 1.
    for (const Case& k : {Case{"long pieces", 100.0, 1}, Case{"short pieces", 1.0, 2}}) {
        SCOPED_TRACE(k.name);
        CQVKCurves c;
        AddLine(c, 0, 0, k.length, 0);
        // The pieces are 0.05 apart in both cases, less than the 0.1 passed as tolerance. Length
        // 100 grows the box by 0.1 and reaches the partner; length 1 grows it by 0.001 and does
        // not.
        AddLine(c, k.length + 0.05, 0, 2 * k.length + 0.05, 0);
        c.JoinCurves(0.1, false);
        EXPECT_EQ(c.GetSize(), k.expected);
    }
}

TEST_F(ContourAssemblyTest, JoinCurvesJoinsTheFirstTwoOfThreePiecesAtOnePoint)
{
    CQVKCurves c;
    AddLine(c, 0, 0, 10, 0);
    AddLine(c, 10, 0, 20, 0);
    AddLine(c, 10, 0, 10, 10);
    c.JoinCurves(0.01, false);
    ASSERT_EQ(c.GetSize(), 2);
    int lines = 0;
    for (int i = 0; i < c.GetSize(); ++i)
        lines += c.GetAt(i)->GetKind() == CurveKind::Line;
    // Exactly one piece is still a plain line, so the other two became a joined curve and the
    // third was not attached to it.
    EXPECT_EQ(lines, 1);
}

TEST_F(ContourAssemblyTest, JoinAtSharedEndsLeavesAThreeWayPointAlone)
{
    CQVKCurves c;
    AddPolyline(c, {{0, 0}, {10, 0}});
    AddPolyline(c, {{10, 0}, {20, 0}});
    AddPolyline(c, {{10, 0}, {10, 10}});
    // Three ends meet at (10, 0), so no end has a single partner. Unlike JoinCurves, which joins
    // two of them, this call leaves all three as they are.
    c.JoinAtSharedEnds(true, 1e-7);
    EXPECT_EQ(c.GetSize(), 3);
}

TEST_F(ContourAssemblyTest, JoinAtSharedEndsFollowsDirectionUnlessReversingIsAllowed)
{
    struct Case {
        bool allowReverse;
        int expected;
    };
    for (const Case& k : {Case{false, 2}, Case{true, 1}}) {
        SCOPED_TRACE(k.allowReverse);
        CQVKCurves c;
        AddPolyline(c, {{0, 0}, {10, 0}});
        AddPolyline(c, {{20, 0}, {10, 0}});
        // Both polylines end at (10, 0). Following direction needs an end that meets a start, so
        // they join only when one of them may be reversed.
        c.JoinAtSharedEnds(k.allowReverse, 1e-7);
        EXPECT_EQ(c.GetSize(), k.expected);
    }
}

TEST_F(ContourAssemblyTest, SortClosedByAreaLeavesOpenEntitiesInPlace)
{
    CQVKCurves c;
    AddPolyline(c, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    AddPolyline(c, {{0, 0}, {50, 50}});
    AddPolyline(c, {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}});
    // With false the largest comes first. The closed areas 1 and 9 trade places between slots 0
    // and 2, while the open entity keeps slot 1.
    c.SortClosedByArea(false);
    EXPECT_NEAR(Area(*c.GetAt(0)), 9.0, 1e-9);
    EXPECT_FALSE(c.GetAt(1)->IsClosed());
    EXPECT_NEAR(Area(*c.GetAt(2)), 1.0, 1e-9);
    c.SortClosedByArea(true);
    EXPECT_NEAR(Area(*c.GetAt(0)), 1.0, 1e-9);
    // After sorting, the sort key of a closed entity holds its area.
    EXPECT_NEAR(c.GetAt(0)->GetCutAttributes().sortKey, 1.0, 1e-9);
}

// --- breaking ------------------------------------------------------------------------------------

TEST_F(ContourAssemblyTest, BreakAtIntersectionsCutsCrossingsOnly)
{
    struct Case {
        const char* name;
        Pts a;
        Pts b;
        // Bit flags: 1 cuts where different entities cross, 2 cuts where an entity crosses itself.
        int what;
        int expected;
    };
    // The counts cover both entities. Two crossing lines give 2 + 2 pieces. The polyline's last
    // side crosses its first near (6.67, 0), which cuts it into three, and the far line makes
    // four.
    const Case cases[] = {
        {"two crossing lines", {{0, 0}, {10, 0}}, {{5, -5}, {5, 5}}, 1, 4},
        {"lines meeting end to end", {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, 1, 2},
        {"self-crossing polyline", {{0, 0}, {10, 0}, {10, 10}, {5, -5}}, {{100, 100}, {110, 100}}, 2, 4},
        {"crossings ignored without bit 1", {{0, 0}, {10, 0}}, {{5, -5}, {5, 5}}, 2, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CQVKCurves c;
        // Two points become a real line and more become a polyline, so the table exercises both
        // kinds.
        if (k.a.size() == 2)
            AddLine(c, k.a[0].first, k.a[0].second, k.a[1].first, k.a[1].second);
        else
            AddPolyline(c, k.a);
        AddLine(c, k.b[0].first, k.b[0].second, k.b[1].first, k.b[1].second);
        EXPECT_TRUE(c.BreakAtIntersections(k.what, false, false, 0, false, false, false));
        EXPECT_EQ(c.GetSize(), k.expected);
    }
}

TEST_F(ContourAssemblyTest, BreakAtIntersectionsDoesNotCutAClosedRectangleAtItsStart)
{
    CQVKCurves c;
    AddPolyline(c, {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}});
    // Start and end coincide at (0, 0), which must count as closure and not as a self-crossing.
    c.BreakAtIntersections(2, false, false, 0, false, false, false);
    EXPECT_EQ(c.GetSize(), 1);
}

TEST_F(ContourAssemblyTest, BreakAtIntersectionsInPlaceCutsOnlyTheSelected)
{
    CQVKCurves c;
    AddLine(c, 0, 0, 10, 0);
    AddLine(c, 5, -5, 5, 5);
    c.GetAt(0)->SetSelected(true, 1);
    c.BreakAtIntersections(1, true, false, 0, true, false, false);
    // The selected line stays (selected, for the caller to delete) beside its
    // two pieces; the unselected one is not cut.
    ASSERT_EQ(c.GetSize(), 4);
    EXPECT_TRUE(c.GetAt(0)->IsSelected());
    EXPECT_FALSE(c.GetAt(1)->IsSelected());
}

TEST_F(ContourAssemblyTest, RebuildDropsConstructionLinesAndPoints)
{
    CQVKCurves c;
    AddLine(c, 0, 0, 10, 0);
    CCurve* pt = c.AddNewCurve(nullptr);
    pt->SetAsPoint(1, 1, 0, 0, 5.0, "", 0.0);
    c.BreakAtIntersections(1, false, false, 0, false, false, false);
    // Nothing crosses the line, yet the point is gone: the rebuild also drops entities when there
    // is no cut to make.
    ASSERT_EQ(c.GetSize(), 1);
    EXPECT_EQ(c.GetAt(0)->GetKind(), CurveKind::Line);
}

// A cancel while rebuilding used to leave only the entities processed so
// far; the rebuild is now made aside and dropped.
TEST_F(ContourAssemblyTest, CancelWhileRebuildingKeepsTheCollection)
{
    class CancelOnSecond final : public IReporter {
    public:
        CancelOnSecond() { m_previous = SetReporter(this); }
        ~CancelOnSecond() override { SetReporter(m_previous); }
        void ShowMessage(int, const std::string&, MessageType) override {}
        bool AskYesNo(int, const std::string&) override { return false; }
        void SetProgress(long long done, long long) override
        {
            // Cancels when progress reports exactly 1, so the stop falls inside the work over the
            // three lines and not before it.
            if (done == 1)
                ProgressCancelToken().Cancel();
        }

    private:
        IReporter* m_previous = nullptr;
    } reporter;
    CQVKCurves c;
    AddLine(c, 0, 0, 10, 0);
    AddLine(c, 5, -5, 5, 5);
    AddLine(c, 20, 0, 30, 0);
    // The call has to report the cancel to its caller by returning false.
    EXPECT_FALSE(c.BreakAtIntersections(1, false, false, 0, false, false, true));
    ASSERT_EQ(c.GetSize(), 3);
    // A length of 10 shows the original line. Had part of the rebuild been kept, the crossing at
    // (5, 0) would have left a piece of length 5.
    EXPECT_NEAR(GetMeasure(*c.GetAt(0)), 10.0, 1e-9);
    // The fixture's cleanup does not name this token, so the test resets it itself.
    ProgressCancelToken().Reset();
}

TEST_F(ContourAssemblyTest, SplitLinesAtCrossingsAddsNothingForTouchingCorners)
{
    CQVKCurves square;
    AddRectangleLines(square, 0, 0, 10, 10);
    CQVKCurves out;
    EXPECT_TRUE(out.SplitLinesAtCrossings(square));
    // Touching corners are no crossings, and having nothing to add still counts as success. The
    // collection stays empty, so the four pieces counted later come from the cross alone.
    EXPECT_EQ(out.GetSize(), 0);
    CQVKCurves cross;
    AddLine(cross, 0, 0, 10, 0);
    AddLine(cross, 5, -5, 5, 5);
    EXPECT_TRUE(out.SplitLinesAtCrossings(cross));
    EXPECT_EQ(out.GetSize(), 4);
}

// --- edge graph export ----------------------------------------------------------------------------

TEST_F(ContourAssemblyTest, EdgeGraphExportByKind)
{
    struct Case {
        const char* name;
        // A negative count means the exact number is not checked, as for the circle, whose edge
        // count depends on how it is approximated.
        int vertices;
        int edges;
        bool approximated;
    };
    CQVKCurves c;
    AddPolyline(c, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    CCurve* circle = c.AddNewCurve(nullptr);
    circle->MakeCircle(0, 0, 5);
    CCurve* point = c.AddNewCurve(nullptr);
    point->SetAsPoint(1, 1, 0, 0, 5.0, "", 0.0);
    // The order must match the order of insertion above, because the index selects both the case
    // and the entity. The square has four vertices and not five, since its repeated start point
    // maps to the same vertex.
    const Case cases[] = {{"closed square", 4, 4, false}, {"circle", -1, -1, true}, {"point", 0, 0, false}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        // A fresh graph for each entity keeps the counts separate.
        std::unique_ptr<CEdgeGraph> g = CreateEdgeGraph();
        bool approximated = false;
        EXPECT_TRUE(AddToEdgeGraph(*c.GetAt(i), *g, approximated));
        EXPECT_EQ(approximated, cases[i].approximated);
        if (cases[i].vertices >= 0) {
            EXPECT_EQ(static_cast<int>(g->Vertices().size()), cases[i].vertices);
            EXPECT_EQ(static_cast<int>(g->InputEdges().size()), cases[i].edges);
        } else {
            // The circle goes in as straight edges. More than eight are required, so a very coarse
            // outline fails.
            EXPECT_GT(g->InputEdges().size(), 8u);
        }
        FreeEdgeGraph(g);
    }
}

TEST_F(ContourAssemblyTest, EscapeStopsTheEdgeGraphExport)
{
    CQVKCurves c;
    AddPolyline(c, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    std::unique_ptr<CEdgeGraph> g = CreateEdgeGraph();
    // Cancelled before the export starts, so the first call must fail and leave the graph without
    // input edges. The call on the whole collection must fail as well while the token is still
    // set.
    EscapeToken().Cancel();
    bool approximated = false;
    EXPECT_FALSE(AddToEdgeGraph(*c.GetAt(0), *g, approximated));
    EXPECT_TRUE(g->InputEdges().empty());
    EXPECT_FALSE(c.AddToEdgeGraph(*g, approximated));
    EscapeToken().Reset();
    FreeEdgeGraph(g);
}

// --- assembly ------------------------------------------------------------------------------------

struct AssemblyCase {
    const char* name;
    // Fills the source collection; a plain function pointer keeps each shape in one row of the
    // table.
    void (*fill)(CQVKCurves&);
    double tol;
    bool multi;
    int contours;
    // Not compared when no contour is expected.
    double largestArea;
    int questions;
};

void FillRectangle(CQVKCurves& c)
{
    AddRectangleLines(c, 0, 0, 10, 5);
}
void FillReversedSide(CQVKCurves& c)
{
    AddLine(c, 0, 0, 10, 0);
    // Runs downwards against the others, so two lines end at (10, 0) and two start at (10, 5).
    AddLine(c, 10, 5, 10, 0);
    AddLine(c, 10, 5, 0, 5);
    AddLine(c, 0, 5, 0, 0);
}
void FillSmallGap(CQVKCurves& c)
{
    AddRectangleLines(c, 0, 0, 10, 5, 0.0005);
}
void FillWiderGap(CQVKCurves& c)
{
    AddRectangleLines(c, 0, 0, 10, 5, 0.05);
}
void FillHash(CQVKCurves& c)
{
    // Each line crosses two others, which cuts it into three pieces. Of the twelve pieces, four
    // bound the square from (0, 0) to (10, 10) and eight are loose ends.
    AddLine(c, -5, 0, 15, 0);
    AddLine(c, -5, 10, 15, 10);
    AddLine(c, 0, -5, 0, 15);
    AddLine(c, 10, -5, 10, 15);
}
void FillSmallU(CQVKCurves& c)
{
    // Closing the top would enclose 1 x 1 = 1. OpenContourFromAreaTwoAsks uses the same shape with
    // depth 2, where the user is asked instead.
    AddPolyline(c, {{0, 1}, {0, 0}, {1, 0}, {1, 1}});
}
void FillTwoSeparate(CQVKCurves& c)
{
    // Areas 100 and 25, far enough apart that nothing can join across them.
    AddRectangleLines(c, 0, 0, 10, 10);
    AddRectangleLines(c, 50, 0, 5, 5);
}
void FillArcAndLine(CQVKCurves& c)
{
    // The arc runs from (5, 0) over the top to (-5, 0), and the line leads back. Together they
    // enclose half of 25 pi, about 39.27.
    AddArc(c, 0, 0, 5, 0, M_PI);
    AddLine(c, -5, 0, 5, 0);
}

TEST_F(ContourAssemblyTest, AssembleContoursTable)
{
    const AssemblyCase cases[] = {
        {"exact rectangle", FillRectangle, 0.1, false, 1, 50.0, 0},
        {"one side reversed", FillReversedSide, 0.1, false, 1, 50.0, 0},
        {"gap of 0.0005 closes in the tight pass", FillSmallGap, 0.1, false, 1, 50.0, 0},
        {"gap of 0.05 closes in the user pass", FillWiderGap, 0.1, false, 1, 50.0, 0},
        {"hash gives its centre square", FillHash, 0.1, false, 1, 100.0, 0},
        {"small open U dropped silently", FillSmallU, 0.1, false, 0, 0.0, 0},
        {"two separate rectangles", FillTwoSeparate, 0.1, false, 2, 100.0, 0},
        {"half disc of an arc and a line", FillArcAndLine, 0.1, false, 1, M_PI * 12.5, 0},
    };
    for (const AssemblyCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Must exist before the assembly runs, since questions go to the installed reporter. A new
        // one for each case starts with empty records.
        ScriptedReporter reporter;
        CQVKCurves source;
        k.fill(source);
        const int before = source.GetSize();
        CQVKCurves out;
        source.AssembleContours(out, k.tol, k.multi);
        // Assembly works into the output collection; the number of entities in the source must not
        // change.
        EXPECT_EQ(source.GetSize(), before);
        ASSERT_EQ(out.GetSize(), k.contours);
        EXPECT_EQ(static_cast<int>(reporter.captions.size()), k.questions);
        if (k.contours == 0)
            continue;
        // Puts the largest contour at index 0, where the checks below expect it.
        out.SortClosedByArea(false);
        EXPECT_TRUE(out.GetAt(0)->IsClosed());
        // Tight enough to notice a lost corner: if the gap of 0.05 were closed by moving the
        // corner from (0, 0) to (0.05, 0), the area would fall by 0.125.
        EXPECT_NEAR(Area(*out.GetAt(0)), k.largestArea, 0.05);
    }
}

TEST_F(ContourAssemblyTest, HashGivesItsCentreSquare)
{
    CQVKCurves source;
    FillHash(source);
    CQVKCurves out;
    source.AssembleContours(out, 0.1, false);
    ASSERT_EQ(out.GetSize(), 1);
    // The box fixes the position too. Area alone could not tell the centre square from another 10
    // x 10 square.
    const CRect2D b = Box(*out.GetAt(0));
    EXPECT_NEAR(b.left, 0.0, 1e-6);
    EXPECT_NEAR(b.right, 10.0, 1e-6);
    EXPECT_NEAR(b.bottom, 0.0, 1e-6);
    EXPECT_NEAR(b.top, 10.0, 1e-6);
}

TEST_F(ContourAssemblyTest, OpenContourFromAreaTwoAsks)
{
    struct Case {
        const char* name;
        int answer;
        int contours;
    };
    for (const Case& k : {Case{"yes closes it", PictureAnswer::Yes, 1}, Case{"no drops it", PictureAnswer::No, 0}}) {
        SCOPED_TRACE(k.name);
        ScriptedReporter reporter({k.answer});
        CQVKCurves source;
        // Width 1 and depth 2: a straight closing side across the top encloses an area of 2.
        AddPolyline(source, {{0, 2}, {0, 0}, {1, 0}, {1, 2}});
        CQVKCurves out;
        source.AssembleContours(out, 0.1, false);
        // Exactly one question may appear, whichever way it is answered.
        ASSERT_EQ(reporter.captions.size(), 1u);
        EXPECT_EQ(reporter.captions[0], "Open contour");
        EXPECT_EQ(reporter.messages[0],
                  "The contour in the 2D Preview is opened.\nDo you want to force it to be closed?");
        ASSERT_EQ(out.GetSize(), k.contours);
        if (k.contours) {
            EXPECT_NEAR(Area(*out.GetAt(0)), 2.0, 1e-9);
        }
    }
}

TEST_F(ContourAssemblyTest, FrameAroundPartsIsDroppedOrKept)
{
    struct Case {
        const char* name;
        bool multi;
        // The first case has no answers on purpose. An unexpected question would get No and still
        // leave two contours, so the number of questions is what shows that the frame went
        // silently.
        std::vector<int> answers;
        int contours;
        int questions;
    };
    const Case cases[] = {
        {"single contour mode drops the frame silently", false, {}, 2, 0},
        {"multi-contour mode asks, no drops it", true, {PictureAnswer::No}, 2, 1},
        {"multi-contour mode asks, yes keeps it", true, {PictureAnswer::Yes}, 3, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedReporter reporter(k.answers);
        CQVKCurves r;
        // A 100 x 100 frame around two separate 10 x 10 squares. Dropping the frame leaves two
        // contours and keeping it leaves three.
        AddPolyline(r, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
        AddPolyline(r, {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}});
        AddPolyline(r, {{50, 50}, {60, 50}, {60, 60}, {50, 60}, {50, 50}});
        // The same collection is both the receiver and the argument, so the frame is removed in
        // place.
        r.DropEnclosingContour(r, k.multi);
        EXPECT_EQ(r.GetSize(), k.contours);
        ASSERT_EQ(static_cast<int>(reporter.captions.size()), k.questions);
        if (k.questions) {
            EXPECT_EQ(reporter.captions[0], "Full Contour");
        }
    }
}

TEST_F(ContourAssemblyTest, MoveClosedContoursSkipsTinyAndDuplicateContours)
{
    CQVKCurves c;
    AddPolyline(c, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    AddPolyline(c, {{0, 0}, {0.05, 0}, {0.05, 0.05}, {0, 0.05}, {0, 0}});
    // The same square as the first one, starting at the opposite corner. Duplicates must be
    // recognised whatever their start point.
    AddPolyline(c, {{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}});
    AddPolyline(c, {{0, 0}, {5, 5}});
    CQVKCurves out;
    // Returns the number of contours moved. Of the four entities one moves and the duplicate is
    // removed without being moved, which leaves two behind.
    EXPECT_EQ(c.MoveClosedContours(out, 0.01, true), 1);
    EXPECT_EQ(out.GetSize(), 1);
    // The tiny contour and the open piece stay.
    EXPECT_EQ(c.GetSize(), 2);
}

TEST_F(ContourAssemblyTest, RemoveOverlapsDropsAPieceLyingAlongAnother)
{
    CQVKCurves c;
    // Lies wholly within the first side of the polyline added next. It comes first in the
    // collection, so being earlier does not protect it.
    AddPolyline(c, {{2, 0}, {5, 0}});
    AddPolyline(c, {{0, 0}, {10, 0}, {10, 10}});
    c.RemoveOverlaps(0.01, 0);
    ASSERT_EQ(c.GetSize(), 1);
    // 10 + 10 = 20 is the full length of the longer polyline, so it survived without being
    // trimmed.
    EXPECT_NEAR(GetMeasure(*c.GetAt(0)), 20.0, 1e-9);
}

TEST_F(ContourAssemblyTest, VeryDirtyGeometryAsksInMultiContourMode)
{
    ScriptedReporter reporter({PictureAnswer::Yes});
    CQVKCurves group;
    // Three squares sharing sides: nine pieces after the cuts.
    AddLine(group, 0, 0, 30, 0);
    AddLine(group, 0, 10, 30, 10);
    AddLine(group, 0, 0, 0, 10);
    AddLine(group, 10, 0, 10, 10);
    AddLine(group, 20, 0, 20, 10);
    AddLine(group, 30, 0, 30, 10);
    CQVKCurves out;
    EXPECT_TRUE(group.TraceFaces(out, 0.01, true));
    ASSERT_FALSE(reporter.captions.empty());
    EXPECT_EQ(reporter.captions[0], "Very Dirty Geometry");
    ASSERT_EQ(out.GetSize(), 1);
    // 30 x 10 = 300: after the Yes the result is the outline around all three squares, not three
    // contours of 100 each.
    EXPECT_NEAR(Area(*out.GetAt(0)), 300.0, 1e-6);
}

TEST_F(ContourAssemblyTest, CancelStopsAfterTheFirstJoin)
{
    ScriptedReporter reporter;
    CQVKCurves source;
    for (int i = 0; i < 130; ++i)
        AddRectangleLines(source, 20.0 * i, 0, 10, 10);
    // Switched on after the source is filled, so the cancel comes from the first progress report
    // of the assembly.
    reporter.cancelAtProgress = true;
    CQVKCurves out;
    source.AssembleContours(out, 0.1, false);
    EXPECT_TRUE(GetPartRunState().abort.IsCancelled());
    // Every rectangle here could close, but a cancelled run delivers no contours.
    EXPECT_EQ(out.GetSize(), 0);
}

TEST_F(ContourAssemblyTest, RasterStageIsTheLastResort)
{
    int calls = 0;
    // Setting a stage returns the previous one. This stage counts its calls through a reference to
    // a local variable, so it must be replaced before the test returns.
    RasterContourStage previous = SetRasterContourStage([&calls](CQVKCurves& group, CQVKCurves& out) {
        ++calls;
        // The stage receives the two lines of the X as they were drawn, not the four pieces made
        // by their crossing.
        EXPECT_EQ(group.GetSize(), 2);
        CCurve* c = out.AddNewCurve(nullptr);
        c->BeginPolyline(0, 0);
        c->AddPoint(1, 0);
        c->AddPoint(1, 1);
        // Back at the start point, so the stage hands over a closed triangle.
        c->AddPoint(0, 0);
        return true;
    });
    ScriptedReporter reporter;
    CQVKCurves source;
    // An X: no join closes it, and its faces are all outside.
    AddLine(source, 0, 0, 10, 10);
    AddLine(source, 0, 10, 10, 0);
    CQVKCurves out;
    source.AssembleContours(out, 0.1, false);
    // Puts the earlier stage back while the captured counter still exists.
    SetRasterContourStage(std::move(previous));
    // Only the second pass, which may close, reaches the picture.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(out.GetSize(), 1);
    EXPECT_TRUE(reporter.captions.empty());
}

// Rounded parts of lines and quarter arcs, their pieces shuffled and every
// other one reversed: each part comes back as one closed contour.
TEST_F(ContourAssemblyTest, ShuffledHalfReversedPiecesOfManyParts)
{
    constexpr int kParts = 60;
    std::vector<std::unique_ptr<CCurve>> all;
    for (int p = 0; p < kParts; ++p) {
        // Ten parts to a row, 16 apart. A part reaches from ox - 2 to ox + 10 and is 4 high, so
        // neighbours are 4 apart sideways and 12 apart between rows and can't be joined by
        // mistake.
        const double ox = (p % 10) * 16.0, oy = (p / 10) * 16.0;
        for (int i = 0; i < 8; ++i) {
            // Eight unit lines lead right along the bottom and eight lead left along the top, so
            // before the shuffle every part runs anticlockwise.
            all.push_back(entity_test::Line(ox + i, oy, ox + i + 1, oy));
            all.push_back(entity_test::Line(ox + 8 - i, oy + 4, ox + 7 - i, oy + 4));
        }
        for (int k = 0; k < 2; ++k) {
            for (double cx : {ox + 8, ox}) {
                auto a = std::make_unique<CCurve>(1);
                // Two quarter arcs make each round end. The right end starts at -pi/2 and then 0,
                // the left at pi/2 and then pi. The exact comparison works because cx is a copy of
                // ox or of ox + 8.
                const double start = (cx == ox ? M_PI / 2 : -M_PI / 2) + k * M_PI / 2;
                a->SetArcPathFwd(cx, oy + 2, 2.0, start, M_PI / 2, 1);
                a->kind = CurveKind::Arc;
                all.push_back(std::move(a));
            }
        }
    }
    // A fixed seed, so repeated runs with the same library shuffle the pieces alike.
    std::mt19937 rng(7);
    std::shuffle(all.begin(), all.end(), rng);
    CQVKCurves source;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Every other piece becomes a polyline and is turned round. The rest keep their kind, so
        // lines, arcs and polylines have to join with one another.
        if (i % 2 == 1) {
            MakePolylinePiece(*all[i]);
            Reverse(*all[i]);
        }
        source.InsertCurveCopy(all[i].get(), nullptr, -998);
    }
    CQVKCurves joined;
    // JoinCurves changes the collection it runs on, so it gets a copy and the source keeps its
    // loose pieces for the assembly below.
    joined.CopyFrom(source);
    joined.JoinCurves(0.001, false);
    EXPECT_EQ(joined.GetSize(), kParts);
    CQVKCurves out;
    source.AssembleContours(out, 0.1, false);
    ASSERT_EQ(out.GetSize(), kParts);
    // Each part is an 8 x 4 rectangle, 32, plus two half discs of radius 2, together 4 pi: about
    // 44.57. Checking all of them shows that no part lost or swapped a piece.
    for (int i = 0; i < out.GetSize(); ++i)
        EXPECT_NEAR(Area(*out.GetAt(i)), 32.0 + M_PI * 4.0, 1e-3);
}

TEST_F(ContourAssemblyTest, ResetHooksRunWithTheRunState)
{
    int resets = 0;
    // The hook holds a reference to a local variable, and the fixture resets the run state again
    // after the test body ends. It must be removed before then.
    const int handle = AddPartRunResetHook([&resets] { ++resets; });
    GetPartRunState().step = 7;
    GetPartRunState().abort.Cancel();
    ResetPartRunState();
    EXPECT_EQ(resets, 1);
    // A reset sets the step back to 1, not 0, and clears the abort.
    EXPECT_EQ(GetPartRunState().step, 1);
    EXPECT_FALSE(GetPartRunState().abort.IsCancelled());
    RemovePartRunResetHook(handle);
    ResetPartRunState();
    // The second reset no longer reaches the removed hook, so the count stays at 1.
    EXPECT_EQ(resets, 1);
}

}  // namespace

namespace {

TEST_F(ContourAssemblyTest, FaceContoursAreCleanedBeforeTheyAreTaken)
{
    struct {
        const char* name;
        double splitAt;  // where the bottom side is cut into two lines; 0: one line
        // Four in both cases: the joint at (4, 0) lies on a straight side and has to disappear
        // from the contour.
        int segments;
    } cases[] = {
        {"bottom side in one piece", 0.0, 4},
        {"bottom side in two collinear pieces", 4.0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQVKCurves source;
        if (c.splitAt > 0.0) {
            AddLine(source, 0, 0, c.splitAt, 0);
            AddLine(source, c.splitAt, 0, 10, 0);
        } else {
            AddLine(source, 0, 0, 10, 0);
        }
        AddLine(source, 10, 0, 10, 10);
        AddLine(source, 10, 10, 0, 10);
        AddLine(source, 0, 10, 0, 0);
        CPointList seeds;
        // The seed lies inside the square and picks the face to extract.
        seeds.AddPoint(5, 5);
        CQVKCurves out;
        ASSERT_TRUE(source.ExtractFacesAtSeeds(seeds, out, 0.001, true));
        ASSERT_EQ(out.GetSize(), 1);
        // The area is 100 with or without the extra vertex at (4, 0), so the number of segments is
        // what shows the cleaning.
        EXPECT_EQ(out.GetAt(0)->get_num_tratti_curve(out.GetAt(0)->GetPath(1)), c.segments);
        EXPECT_NEAR(Area(*out.GetAt(0)), 100.0, 1e-9);
    }
}

}  // namespace
