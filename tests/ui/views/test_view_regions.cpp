// Regions through the real view offscreen: the entry chosen in the Draw
// menu's Region submenu, the area clicked with the mouse.

#include "ui/views/CadMenus.h"
#include "core/model/entities/CRegion.h"
#include "tests/ui/views/OpenViewFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

class ViewRegions : public OpenViewTest {};

TEST_F(ViewRegions, RegionByInnerPointFromTheMenuAndAClick)
{
    // Four separate segments, not one polyline, so the command has to find the closed outline
    // around the clicked point itself.
    auto curves = std::make_unique<CQVKCurves>();
    const double corners[4][2] = {{0, 0}, {200, 0}, {200, 100}, {0, 100}};
    for (int i = 0; i < 4; ++i) {
        const auto& a = corners[i];
        // The modulo takes the last corner back to the first: for i = 3 the segment runs from (0,
        // 100) to (0, 0), which closes the outline.
        const auto& b = corners[(i + 1) % 4];
        curves->AddNewCurve(nullptr)->MakeSegment(CPoint2D(a[0], a[1]), CPoint2D(b[0], b[1]), CurveKind::Line);
    }
    Open(std::move(curves));
    QMenuBar bar;
    // The menus get a callable instead of a view pointer. The bar is never shown; the entry is
    // found by its text and triggered directly.
    BuildCadMenus(&bar, [this] { return m_view.get(); });
    QAction* entry = FindAction(bar.actions(), "Create Region by inner point");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    QApplication::processEvents();
    ASSERT_EQ(Core().GetStep(), 324) << Core().GetCurrentPrompt();

    m_view->PaintNow();
    const QPoint inside = At(50, 50);
    QTest::mouseMove(m_view->viewport(), inside);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    QApplication::processEvents();

    CQVKCurves* c = m_doc.GetDrawing()->GetCurves();
    // The new region is expected at the end of the collection, behind the four lines, so the last
    // entity is the one to check.
    CCurve* last = c->GetAt(c->GetSize() - 1);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->GetKind(), CurveKind::Region);
    // The sides are 200 and 100, so the enclosed area is 200 * 100 = 20000.
    EXPECT_NEAR(CCurve::GetPathArea(last->GetPath(1), true), 20000.0, 1e-6);
    EXPECT_TRUE(last->IsSelected());
    EXPECT_NE(Core().Pane().GetText().find("New region inserted"), std::string::npos) << Core().Pane().GetText();
    // The region takes the view's current fill.
    EXPECT_EQ(GetFillColor(*last), m_view->ScreenContext().currentFillColor);
    // The step is the same as before the click: the command stays active and waits for another
    // inner point.
    EXPECT_EQ(Core().GetStep(), 324);
}

}  // namespace
