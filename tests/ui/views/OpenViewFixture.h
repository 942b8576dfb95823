#pragma once
// A real CAD view on a drawing, shown offscreen with its command-line pane,
// for the tests that drive it with QTest mouse and key events.

#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "ui/views/MarkerCatalogue.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/WidgetInput.h"
#include "tests/ui/views/ViewFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The menu entry with the text (before any tab) among actions and their submenus.
inline QAction* FindAction(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* a : actions) {
        if (a->text().section('\t', 0, 0) == text)
            return a;
        if (a->menu())
            if (QAction* inner = FindAction(a->menu()->actions(), text))
                return inner;
    }
    return nullptr;
}

class OpenViewTest : public ::testing::Test {
protected:
    static constexpr int kViewWidth = 640;
    static constexpr int kViewHeight = 480;

    // Shows a view of the collection at its extents; Shift reads as up
    // unless a mouse message carries it.
    void Open(std::unique_ptr<CQVKCurves> curves)
    {
        ASSERT_TRUE(LoadMarkerCatalogue(
            {TestDataFolder().parent_path().parent_path() / "ui" / "views" / "data" / kMarkerFileName}));
        curves->RecalcExtents(false);
        m_doc.GetDrawing()->Attach("", std::move(curves));
        m_view = std::make_unique<CViewCad>(&m_doc);
        m_view->shiftHeld = [] { return false; };
        m_view->SetEditPanel(&m_pane);
        // The view maps the drawing to its size: it is fitted once that has settled.
        ASSERT_TRUE(ShowSettled(*m_view, QSize(kViewWidth, kViewHeight), m_view->viewport()));
        m_view->OnInitialUpdate();
        m_view->PaintNow();
    }
    // The entry typed into the pane and Enter.
    void Type(const char* text)
    {
        QTest::keyClicks(&m_pane, text);
        QTest::keyClick(&m_pane, Qt::Key_Return);
    }
    QPoint At(double x, double y) const { return m_view->WorldToClient(x, y); }
    CadViewCore& Core() { return m_view->GetCore(); }
    // A left click on the drawing at the world point, painted first.
    void ClickAt(double x, double y)
    {
        m_view->PaintNow();
        const QPoint p = At(x, y);
        MovePointer(m_view->viewport(), p);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }
    // The world point a click at (x, y) lands on: the pixel's.
    CPoint2D Clicked(double x, double y) const { return m_view->ClientToWorld(At(x, y)); }
    // The entities of the drawing not erased, of the kind (any for -1).
    std::vector<CCurve*> Live(int16_t kind = -1)
    {
        std::vector<CCurve*> out;
        CQVKCurves* c = m_doc.GetDrawing()->GetCurves();
        for (int i = 0; i < c->GetSize(); ++i)
            if (CCurve* e = c->GetAt(i); e && !e->IsErased() && (kind < 0 || e->kind == kind))
                out.push_back(e);
        return out;
    }
    static CCurve* Line(CQVKCurves& c, double x1, double y1, double x2, double y2)
    {
        CCurve* e = c.AddNewCurve(nullptr);
        e->MakeSegment(CPoint2D(x1, y1), CPoint2D(x2, y2), CurveKind::Line);
        return e;
    }
    // A drawing 200 x 100 with what the test adds.
    void OpenWith(const std::function<void(CQVKCurves&)>& add)
    {
        auto curves = std::make_unique<CQVKCurves>();
        Line(*curves, -100, -50, -99, -50);  // the corners of the view
        Line(*curves, 99, 50, 100, 50);
        add(*curves);
        Open(std::move(curves));
    }

    CDocCad m_doc;
    CViewCad_EditPanel m_pane;
    std::unique_ptr<CViewCad> m_view;
};
