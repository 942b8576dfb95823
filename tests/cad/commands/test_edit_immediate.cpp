// MIRROR and OFFSET steps, and the immediate commands ERASE, EXPLODE, PURGE,
// FULLBREAK and TO_SPLINE: what each leaves in the drawing, its messages and
// undo captions, and the answers and cancels that must change nothing.

#include "ModifyTestSupport.h"

#include "core/model/collection/UndoHistory.h"
#include "platform/base/Cancellation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Keeps the order of Live(). The result is a snapshot and does not follow later changes of the
// selection.
std::vector<CCurve*> Selected(ModifyFixture& f)
{
    std::vector<CCurve*> out;
    for (CCurve* c : f.Live())
        if (c->IsSelected())
            out.push_back(c);
    return out;
}

TEST(Mirror, CopiesLeaveTheSourcesSelectedAndTheCopiesNot)
{
    struct Case {
        const char* answer;
        std::size_t live;
        const char* caption;
    };
    // Y keeps the two sources and adds two copies, so four are live; N mirrors the sources
    // themselves, so two remain.
    for (const Case& c : {Case{"Y", 4, "Copying and mirroring 2 objects"}, Case{"N", 2, "Mirroring of 2 objects"}}) {
        SCOPED_TRACE(c.answer);
        ModifyFixture f;
        f.AddLine(1, 0, 5, 0, true);
        f.AddLine(1, 0, 1, 3, true);
        f.Run("MIRROR");
        f.Click(0, 0);
        // The two clicks make the y axis the mirror line, so x changes sign: (5, 0) goes to (-5,
        // 0) and (1, 3) to (-1, 3).
        f.Click(0, 10);
        EXPECT_EQ(f.core->GetStep(), 167);
        f.Run(c.answer);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        ASSERT_EQ(f.Live().size(), c.live);
        EXPECT_EQ(f.Caption(), c.caption);
        const std::vector<CCurve*> all = f.Live();
        if (c.live == 4) {
            EXPECT_TRUE(all[0]->IsSelected() && all[1]->IsSelected());
            EXPECT_FALSE(all[2]->IsSelected() || all[3]->IsSelected());
            EXPECT_TRUE(Near(EndOf(*all[0], 1), 5, 0));  // the source did not move
        }
        // Counting from the end finds the mirrored pair in both cases: indexes 2 and 3 with
        // copies, 0 and 1 without.
        EXPECT_TRUE(Near(EndOf(*all[c.live - 2], 1), -5, 0));
        EXPECT_TRUE(Near(EndOf(*all[c.live - 1], 1), -1, 3));
    }
}

TEST(Mirror, ALineTooShortAsksForTheSecondPointAgainAndTheAnswerIsKept)
{
    ModifyFixture f;
    f.AddLine(1, 0, 5, 0, true);
    f.Run("MIRROR");
    f.Click(2, 2);
    // The same point twice gives a line of no length. The first point is kept and only the second
    // is asked for again, so the click at (2, 8) is enough to go on.
    f.Click(2, 2);
    EXPECT_EQ(f.core->GetStep(), 166);
    f.Click(2, 8);
    f.Run("maybe");  // not an answer: asked again
    EXPECT_EQ(f.core->GetStep(), 167);
    f.Run("Y");
    ASSERT_EQ(f.Live().size(), 2u);
    // The next MIRROR offers the last answer.
    f.Run("MIRROR");
    f.Click(0, 0);
    f.Click(0, 1);
    EXPECT_TRUE(f.PaneHas("Copy to new objects? [Yes/No] <Y>: "));
}

TEST(Offset, DistanceBelowTheToleranceIsAskedAgainAndASideClickOffsets)
{
    ModifyFixture f;
    CCurve& line = f.AddLine(0, 0, 10, 0, true);
    line.color = 3;
    f.Run("OFFSET");
    EXPECT_EQ(f.core->GetStep(), 169);
    // The size is compared without its sign, so a tiny negative distance is refused like a tiny
    // positive one.
    for (const char* tooSmall : {"0", "0.000001", "-0.0000001"}) {
        f.Run(tooSmall);
        EXPECT_EQ(f.core->GetStep(), 169) << tooSmall;
    }
    f.Run("-2");  // the absolute value counts
    EXPECT_EQ(f.core->GetStep(), 170);
    // The click only chooses the side: it is 7 above the line, but the offset stays at the typed
    // distance, y = 2.
    f.Click(5, 7);
    ASSERT_EQ(f.Live().size(), 2u);
    CCurve& offset = *f.Live()[1];
    // Either end may be the one at x = 0, so the test does not depend on the direction of the new
    // line.
    EXPECT_TRUE(Near(EndOf(offset, 0), 0, 2) || Near(EndOf(offset, 1), 0, 2));
    EXPECT_EQ(offset.color, 3);  // the source's style
    EXPECT_EQ(f.Caption(), "Offset operation");
    EXPECT_TRUE(f.PaneHas("Offset operation executed"));
}

TEST(Offset, TwoSelectedAreDeselectedAndOneIsAskedFor)
{
    ModifyFixture f;
    f.AddLine(0, 0, 10, 0, true);
    f.AddLine(0, 5, 10, 5, true);
    f.Run("OFFSET");
    // With more than one object selected the command goes back to picking a single source.
    EXPECT_EQ(f.core->GetStep(), 168);
    EXPECT_TRUE(Selected(f).empty());
    // This point lies on the second line, which becomes the source.
    f.Click(5, 5);
    EXPECT_EQ(f.core->GetStep(), 169);
    f.Run("T");
    // After T the offset passes through the clicked point, so it lies at y = 8, three above its
    // source at y = 5, with no distance typed.
    f.Click(5, 8);
    ASSERT_EQ(f.Live().size(), 3u);
    EXPECT_TRUE(Near(EndOf(*f.Live()[2], 0), 0, 8) || Near(EndOf(*f.Live()[2], 1), 0, 8));
}

TEST(Erase, AThousandWithoutAskingAndOneMoreAsks)
{
    struct Case {
        int count;
        bool answer;
        bool asked;
        std::size_t liveAfterUndo;
    };
    // The limit lies between 1000 and 1001. Answering yes gives up the undo, so U brings nothing
    // back; answering no keeps it, and all the lines return.
    for (const Case& c : {Case{1000, false, false, 1000}, Case{1001, false, true, 1001}, Case{1001, true, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.count << " answered " << c.answer);
        ModifyFixture f;
        for (int i = 0; i < c.count; ++i)
            f.AddLine(i, 0, i, 1, true);
        TestReporter().answer = c.answer;
        f.Run("ERASE");
        // The reporter outlives this pass, so the answer is put back to no before anything else
        // can ask.
        TestReporter().answer = false;
        bool asked = false;
        for (const ReportedMessage& m : TestReporter().messages)
            asked = asked || (m.question && m.text.find("You just deleted") != std::string::npos);
        EXPECT_EQ(asked, c.asked);
        // The objects go whatever the answer is; the question decides only whether they can be
        // restored.
        EXPECT_TRUE(f.Live().empty());
        if (!c.answer) {
            EXPECT_TRUE(f.PaneHas("Deleted " + std::to_string(c.count) + " objects"));
            EXPECT_EQ(f.Caption(), "Restored " + std::to_string(c.count) + " objects");
        }
        f.Run("U");
        EXPECT_EQ(f.Live().size(), c.liveAfterUndo);
    }
}

TEST(Erase, NothingSelectedAsksForObjectsThenErasesThem)
{
    ModifyFixture f;
    f.AddLine(1, 1, 9, 1);
    f.Run("ERASE");
    EXPECT_TRUE(f.PaneHas("Select objects for remove"));
    f.host.RefreshView(false);
    // Picks at a point on the line from (1, 1) to (9, 1); one object must be found.
    ASSERT_EQ(f.core->SelezionaEx(CPoint2D(5, 1), false, 0), 1);
    // An empty entry ends the selection and lets the waiting ERASE go on.
    f.Run("");
    EXPECT_TRUE(f.Live().empty()) << f.Text();
}

TEST(Explode, APointAmongOthersIsRefusedAndTheRestExplode)
{
    ModifyFixture f;
    f.AddPolyline({{0, 0}, {10, 0}, {10, 10}}).SetSelected(true, 1);
    f.AddPolyline({{20, 0}, {30, 0}, {30, 10}, {20, 10}}).SetSelected(true, 1);
    f.Run("POINT");
    f.Click(50, 50);
    f.Run("");
    // Relies on a new entity coming last in Live(); the ASSERT below stops the test if that is not
    // the point.
    CCurve* point = f.Live().back();
    ASSERT_EQ(point->kind, CurveKind::Point);
    point->SetSelected(true, 1);
    f.Run("EXPLODE");
    EXPECT_TRUE(f.PaneHas("Impossible to explode 1 of 3 selected objects"));
    EXPECT_TRUE(f.PaneHas("2 objects esploded"));
    int lines = 0;
    int polylines = 0;
    for (CCurve* c : f.Live()) {
        lines += c->kind == CurveKind::Line;
        polylines += c->kind == CurveKind::Polyline;
    }
    // An open polyline gives one line fewer than it has vertices: 3 vertices give 2 lines and 4
    // give 3, so 5 in all.
    EXPECT_EQ(lines, 5);
    EXPECT_EQ(polylines, 0);
    f.Run("U");
    // A single undo brings back both polylines; with the point that makes three.
    EXPECT_EQ(f.Live().size(), 3u);
}

TEST(Purge, AnsweredNoKeepsTheUndoHistoryAndYesPurges)
{
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        ModifyFixture f;
        f.AddLine(0, 0, 10, 0, true);
        f.AddLine(0, 5, 10, 5);
        f.Run("ERASE");
        ASSERT_TRUE(f.drawing.GetUndoHistory().CanUndo());
        // The erased line still counts here, because the collection keeps it for undo. Yes drops
        // it and leaves 1; no leaves the size as it was.
        const int size = f.Curves().GetSize();
        TestReporter().answer = answer;
        f.Run("PURGE");
        TestReporter().answer = false;
        EXPECT_EQ(f.drawing.GetUndoHistory().CanUndo(), !answer);
        EXPECT_EQ(f.Curves().GetSize(), answer ? 1 : size);
        EXPECT_EQ(f.PaneHas("Purged 1 Cad element(s)"), answer);
    }
}

// Cancels the progress window of the first long work it sees.
class CancellingReporter : public IReporter {
public:
    // Installs itself and remembers the reporter it replaces, which the destructor puts back.
    // Instances must therefore end in the reverse order of their creation.
    CancellingReporter() : m_previous(SetReporter(this)) {}
    ~CancellingReporter() override { SetReporter(m_previous); }
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return false; }
    // The cancel is raised from inside the running work, when it pumps messages, so the command is
    // stopped partway and not before it starts.
    bool PumpMessages() override
    {
        ProgressCancelToken().Cancel();
        return true;
    }

private:
    IReporter* m_previous;
};

TEST(FullBreak, BreaksAtCrossingsAndACancelRemovesThePieces)
{
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        ModifyFixture f;
        f.AddLine(0, 5, 10, 5, true);
        f.AddLine(5, 0, 5, 10);
        f.AddLine(7, 0, 7, 10);
        const std::vector<char> before = f.FileBytes();
        {
            // Lives only for the command, so the previous reporter is back before the results are
            // checked.
            std::unique_ptr<CancellingReporter> canceller;
            if (cancel)
                canceller = std::make_unique<CancellingReporter>();
            f.Run("FULLBREAK");
        }
        if (cancel) {
            EXPECT_TRUE(f.PaneHas("Action cancelled"));
            EXPECT_EQ(f.Live().size(), 3u);
            // The full size is checked beside the live count, so pieces that were merely marked as
            // erased would be noticed.
            EXPECT_EQ(f.Curves().GetSize(), 3);
            f.Curves().SelectAll(true, 1);
            f.Curves().SelectAll(false, 0);
            EXPECT_EQ(f.FileBytes(), before);
        } else {
            EXPECT_TRUE(f.PaneHas("Broken 1 objects in 3 objects"));
            EXPECT_EQ(f.Caption(), "Breaking 1 objects in 3 objects");
            // The line at y = 5 is crossed at x = 5 and x = 7 and becomes three pieces; with the
            // two uncut verticals that makes five. Only the pieces are selected.
            EXPECT_EQ(f.Live().size(), 5u);
            EXPECT_EQ(Selected(f).size(), 3u);
        }
    }
}

TEST(ToSpline, ClosedRectangleAnsweredYesGivesAClosedSplineThroughItsCorners)
{
    struct Case {
        bool answer;
        bool closed;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.answer);
        ModifyFixture f;
        // The last vertex repeats the first, which is what makes the rectangle closed.
        f.AddPolyline({{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}).SetSelected(true, 1);
        TestReporter().answer = c.answer;
        f.Run("TO_SPLINE");
        TestReporter().answer = false;
        ASSERT_EQ(f.Live().size(), 1u);
        CCurve& spline = *f.Live()[0];
        EXPECT_EQ(spline.kind, CurveKind::Spline);
        // Closedness is checked only for the yes answer; the corners below must lie on the spline
        // after either answer.
        if (c.closed) {
            EXPECT_TRUE(spline.IsClosed());
        }
        for (const CPoint2D& corner : {CPoint2D(0, 0), CPoint2D(20, 0), CPoint2D(20, 10), CPoint2D(0, 10)})
            EXPECT_EQ(f.Curves().FindCurveAtPoint(corner.x, corner.y, 1e-6, false), &spline)
                << corner.x << "," << corner.y;
        EXPECT_TRUE(f.PaneHas("1 Polyline(s) converted to Spline(s)"));
        // The conversion is one undo step: the polyline returns and the spline does not stay
        // beside it.
        f.Run("U");
        ASSERT_EQ(f.Live().size(), 1u);
        EXPECT_EQ(f.Live()[0]->kind, CurveKind::Polyline);
    }
}

TEST(ToSpline, WithoutAPolylineSelectedAsksForPolylines)
{
    ModifyFixture f;
    // A selected line does not count as a polyline, so the command must drop it from the selection
    // and ask.
    f.AddLine(0, 0, 10, 0, true);
    f.Run("TO_SPLINE");
    EXPECT_TRUE(f.PaneHas("Select Polylines to convert to Splines"));
    EXPECT_EQ(f.State().selectionFilter, 0x20);
    EXPECT_TRUE(Selected(f).empty());
}

}  // namespace
