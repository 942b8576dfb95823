// Typing in a drawing window of the main frame, as a user types: keys go to
// the window that has the focus (whatever the frame's bars, combos and panes
// took), clicks to the drawing. An Escape that ends a selection window, then a
// typed command, and the Return that ends the selection after a pick, must all
// reach the command line of the drawing.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"

#include "app/CMainFrame.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/ui/views/TypedEntries.h"
#include "tests/support/WidgetInput.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using typed_entries::Segment;

class TypedEntriesInFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        NoDoubleClicks();
        ASSERT_NO_FATAL_FAILURE(shell_test::ShowWithNewDrawing(m_frame, m_child));
        m_frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_frame));
    }

    CViewCad* View() const { return m_child->GetView(); }
    CQVKCurves& Curves() const { return *m_child->GetDocument()->GetDrawing()->GetCurves(); }

    void AddLine(const Segment& s)
    {
        CCurve* c = Curves().AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(s.x1, s.y1), CPoint2D(s.x2, s.y2), CurveKind::Line);
        Curves().RecalcExtents(false);
        View()->ZoomToRect(CRect2D(200, 80, 460, -120));
        View()->PaintNow();
        QApplication::processEvents();
    }

    void Run(const std::vector<std::string>& actions) { typed_entries::Run(*View(), actions); }
    bool HasLine(const Segment& s) const { return typed_entries::HasLine(Curves(), s); }

    std::string PaneText() const { return View()->GetEditPanel()->GetText(); }

    CMainFrame m_frame{"Ombrix"};
    CChildFrameCad* m_child = nullptr;
};

constexpr Segment kBar{280, 25, 320, 25};

TEST_F(TypedEntriesInFrame, LineTypedAfterAnEscapeThatEndedASelectionWindow)
{
    AddLine(kBar);
    Run({"click 400,-80", "ESC", "LINE", "260,-90", "280,-90", ""});
    EXPECT_TRUE(HasLine({260, -90, 280, -90})) << PaneText();
    EXPECT_TRUE(HasLine(kBar));
}

TEST_F(TypedEntriesInFrame, TheFirstReturnAfterAPickEndsTheSelection)
{
    struct Case {
        const char* name;
        std::vector<Segment> drawing;
        std::vector<std::string> actions;
        std::vector<Segment> there;
        std::vector<Segment> gone;
    };
    const Segment edge{300, 40, 300, -40};
    const Segment trimmed{260, 0, 340, 0};
    const Case cases[] = {
        {"ERASE", {kBar}, {"ERASE", "click 290,25", ""}, {}, {kBar}},
        {"TRIM", {edge, trimmed}, {"TRIM", "click 300,20", "", "click 320,0", ""}, {edge, {260, 0, 300, 0}}, {trimmed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case in a new drawing window of its own.
        if (&c != &cases[0]) {
            m_child = m_frame.FileNew();
            ASSERT_NE(m_child, nullptr);
            ASSERT_TRUE(WaitForStableSizes({&m_frame, m_child, View()->viewport()}));
        }
        for (const Segment& s : c.drawing)
            AddLine(s);
        Run(c.actions);
        for (const Segment& s : c.there)
            EXPECT_TRUE(HasLine(s)) << PaneText();
        for (const Segment& s : c.gone)
            EXPECT_FALSE(HasLine(s)) << PaneText();
    }
}

}  // namespace
