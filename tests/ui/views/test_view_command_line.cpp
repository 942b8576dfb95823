// Commands entered as a user enters them in a drawing window: keys typed as
// the platform delivers them to the widget that has the focus (the drawing
// after a click, the command line otherwise) and clicks on the drawing.
// Typed points, Enter after a pick and typing after an Escape all go through
// the real view and command line of the window.

#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "ui/views/MarkerCatalogue.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "tests/ui/views/TypedEntries.h"
#include "tests/ui/views/ViewFixture.h"
#include "tests/support/WidgetInput.h"

#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kTolerance = 1e-6;

using typed_entries::Segment;

class CommandLineEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        NoDoubleClicks();
        ASSERT_TRUE(LoadMarkerCatalogue(
            {TestDataFolder().parent_path().parent_path() / "ui" / "views" / "data" / kMarkerFileName}));
        m_area.resize(900, 700);
        m_area.show();
        m_area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_area));
        OpenWindow();
    }
    // A new drawing window, active, on an empty drawing.
    void OpenWindow()
    {
        auto doc = std::make_unique<CDocCad>();
        doc->GetDrawing()->Attach("", std::make_unique<CQVKCurves>());
        doc->SetTitle("Entries");
        m_child = new CChildFrameCad(std::move(doc));
        m_area.addSubWindow(m_child);
        m_child->ActivateFrame();
        m_area.setActiveSubWindow(m_child);
        QApplication::processEvents();
        m_view = m_child->GetView();
        ASSERT_NE(m_view->GetEditPanel(), nullptr);
    }

    CQVKCurves& Curves() { return *m_child->GetDocument()->GetDrawing()->GetCurves(); }
    void AddLine(const Segment& s)
    {
        CCurve* c = Curves().AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(s.x1, s.y1), CPoint2D(s.x2, s.y2), CurveKind::Line);
        Curves().RecalcExtents(false);
    }
    // The drawing's window on the world rectangle, painted, with the layout settled.
    void Show(const CRect2D& world)
    {
        QSize before;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QApplication::processEvents();
            const QSize now = m_view->viewport()->size();
            const bool settled = now == before && !now.isEmpty();
            before = now;
            return settled;
        }));
        m_view->ZoomToRect(world);
        m_view->PaintNow();
        QApplication::processEvents();
    }
    void Run(const std::vector<std::string>& actions) { typed_entries::Run(*m_view, actions); }
    std::vector<Segment> Lines() { return typed_entries::Lines(Curves()); }
    bool HasLine(const Segment& s) { return typed_entries::HasLine(Curves(), s, kTolerance); }
    std::string PaneText() const { return m_view->GetEditPanel()->GetText(); }

    QMdiArea m_area;
    CChildFrameCad* m_child = nullptr;
    CViewCad* m_view = nullptr;
};

// A script of user actions on a drawing of some lines, and what the drawing
// holds afterwards.
struct EntryCase {
    const char* name;
    std::vector<Segment> drawing;
    std::vector<std::string> actions;
    std::vector<Segment> linesAfter;  // lines the drawing holds afterwards
    std::vector<Segment> linesGone;   // lines it no longer holds
};

constexpr Segment kBar{280, 25, 320, 25};
constexpr Segment kCuttingEdge{300, -30, 300, 30};
constexpr Segment kTrimmed{260, 0, 340, 0};

TEST_F(CommandLineEntries, EachCommandTakesTheTypedPointsAndTheEnterOfItsSteps)
{
    const std::vector<EntryCase> cases = {
        {"COPY by a typed relative second point",
         {kBar},
         {"COPY", "click 290,25", "", "300,25", "@0,-70"},
         {kBar, {280, -45, 320, -45}},
         {}},
        {"COPY by a typed absolute second point",
         {kBar},
         {"COPY", "click 290,25", "", "300,25", "300,-45"},
         {kBar, {280, -45, 320, -45}},
         {}},
        {"COPY by the base point alone",
         {kBar},
         {"COPY", "click 290,25", "", "300,25", ""},
         {kBar, {580, 50, 620, 50}},
         {}},
        {"MOVE by a typed relative second point",
         {kBar},
         {"MOVE", "click 290,25", "", "300,25", "@0,-70"},
         {{280, -45, 320, -45}},
         {kBar}},
        {"ERASE after a pick at the selection prompt", {kBar}, {"ERASE", "click 290,25", ""}, {}, {kBar}},
        {"TRIM after a pick at the cutting edges' prompt",
         {kCuttingEdge, kTrimmed},
         {"TRIM", "click 300,20", "", "click 320,0", ""},
         {kCuttingEdge, {260, 0, 300, 0}},
         {kTrimmed}},
        {"LINE typed while a selection window waits for its corner",
         {kBar},
         {"POINT", "250,-100", "click 400,-80", "LINE", "260,-90", "280,-90", ""},
         {kBar, {260, -90, 280, -90}},
         {}},
        {"LINE typed after an Escape that ended a selection window",
         {kBar},
         {"click 400,-80", "ESC", "LINE", "260,-90", "280,-90", ""},
         {kBar, {260, -90, 280, -90}},
         {}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a fresh drawing window of its own.
        if (c.name != cases.front().name)
            OpenWindow();
        for (const Segment& s : c.drawing)
            AddLine(s);
        Show(CRect2D(200, 80, 460, -120));
        Run(c.actions);
        for (const Segment& s : c.linesAfter)
            EXPECT_TRUE(HasLine(s)) << "missing line " << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2 << "\n"
                                    << PaneText();
        for (const Segment& s : c.linesGone)
            EXPECT_FALSE(HasLine(s)) << "line still there " << s.x1 << "," << s.y1 << "\n" << PaneText();
        EXPECT_EQ(Lines().size(), c.linesAfter.size()) << PaneText();
    }
}

TEST_F(CommandLineEntries, TypedZoomWindowShowsItsCorners)
{
    AddLine(kBar);
    Show(CRect2D(200, 80, 460, -120));
    Run({"ZOOM", "370,-10", "430,40"});
    const CRect2D shown = m_view->GetVisibleWindow();
    EXPECT_LE(shown.left, 370.0);
    EXPECT_GE(shown.right, 430.0);
    EXPECT_LE(shown.bottom, -10.0);
    EXPECT_GE(shown.top, 40.0);
    // The window, not the old view: far narrower than the 260 units shown before.
    EXPECT_LT(shown.Width(), 130.0) << PaneText();
    EXPECT_LT(shown.Height(), 130.0) << PaneText();
}

}  // namespace
