// The trim and fillet commands through the real view offscreen: the keyword
// typed into the command-line pane, the objects picked with mouse clicks on
// the view, Shift held for one pick.

#include "tests/ui/views/OpenViewFixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class ViewModify : public OpenViewTest {
protected:
    void ClickAt(double x, double y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_view->PaintNow();
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, modifiers, m_view->WorldToClient(x, y));
    }
    std::vector<CCurve*> Live()
    {
        std::vector<CCurve*> out;
        CQVKCurves* c = m_doc.GetDrawing()->GetCurves();
        for (int i = 0; i < c->GetSize(); ++i)
            if (CCurve* e = c->GetAt(i); e && !e->IsErased())
                out.push_back(e);
        return out;
    }
    static CCurve* Line(CQVKCurves& c, double x1, double y1, double x2, double y2)
    {
        CCurve* e = c.AddNewCurve(nullptr);
        e->MakeSegment(CPoint2D(x1, y1), CPoint2D(x2, y2), CurveKind::Line);
        return e;
    }
};

TEST_F(ViewModify, TrimClickedPieceBetweenTwoSelectedEdges)
{
    auto curves = std::make_unique<CQVKCurves>();
    CCurve* target = Line(*curves, 0, 0, 100, 0);
    CCurve* shortLine = Line(*curves, 0, -30, 20, -30);
    const int32_t edgeA = Line(*curves, 30, -40, 30, 40)->id;
    const int32_t edgeB = Line(*curves, 70, -40, 70, 40)->id;
    Line(*curves, 0, 50, 2, 50);  // widens the extents the view shows
    const int32_t targetId = target->id;
    const int32_t shortId = shortLine->id;
    Open(std::move(curves));
    // The two edges by a window, left to right: only what it encloses.
    ClickAt(25, 45);
    ClickAt(75, -45);
    CQVKCurves* selection = m_doc.GetDrawing()->GetCurves();
    ASSERT_EQ(selection->CountSelected(), 2);
    ASSERT_TRUE(selection->FindCurveById(edgeA)->IsSelected());
    ASSERT_TRUE(selection->FindCurveById(edgeB)->IsSelected());
    Type("trim");
    CadViewCore& core = m_view->GetCore();
    ASSERT_EQ(core.GetCommandId(), 69);
    ClickAt(50, 0);
    CQVKCurves* c = m_doc.GetDrawing()->GetCurves();
    EXPECT_TRUE(c->FindCurveById(targetId) == nullptr || c->FindCurveById(targetId)->IsErased());
    std::vector<std::pair<double, double>> pieces;
    for (CCurve* e : Live()) {
        CPoint2D s, f;
        e->GetEndPoint(0, s);
        e->GetEndPoint(1, f);
        if (std::fabs(s.y) < 1e-9 && std::fabs(f.y) < 1e-9)
            pieces.emplace_back(s.x, f.x);
    }
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0].second, 30, 1e-9);
    EXPECT_NEAR(pieces[1].first, 70, 1e-9);
    EXPECT_NE(m_pane.GetText().find("Object trimmed"), std::string::npos) << m_pane.GetText();
    // Shift held: the short line is extended to the first edge instead.
    ClickAt(15, -30, Qt::ShiftModifier);
    CPoint2D end;
    c->FindCurveById(shortId)->GetEndPoint(1, end);
    EXPECT_NEAR(end.x, 30, 1e-9);
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().GetUndoCaption(), "Estending object");
    QTest::keyClick(&m_pane, Qt::Key_Return);
    EXPECT_EQ(core.GetCommandId(), 0);
}

TEST_F(ViewModify, FilletByClicksJoinsTheTwoLines)
{
    auto curves = std::make_unique<CQVKCurves>();
    Line(*curves, 0, 0, 100, 0);
    Line(*curves, 100, 0, 100, 100);
    Open(std::move(curves));
    Type("fillet");
    CadViewCore& core = m_view->GetCore();
    ASSERT_EQ(core.GetCommandId(), 74);
    ClickAt(50, 0);
    EXPECT_EQ(core.GetStep(), 303);
    ClickAt(100, 50);
    EXPECT_EQ(core.GetCommandId(), 0);
    const std::vector<CCurve*> live = Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->GetKind(), CurveKind::Polyline);
    // Radius 5: two 95-long legs and a quarter circle.
    EXPECT_NEAR(GetMeasure(*live[0]), 190 + 2.5 * 3.14159265358979, 1e-6);
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().GetUndoCaption(), "Filleting vertex");
}

}  // namespace
