#pragma once
// A real CAD view on a drawing, shown offscreen with its command-line pane,
// for the tests that drive it with QTest mouse and key events.

#include "cad/views/CDocCad.h"
#include "cad/views/CViewCad.h"
#include "cad/views/CViewCad_EditPanel.h"
#include "cad/views/MarkerCatalogue.h"
#include "tests/cad/views/ViewFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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
            {TestDataFolder().parent_path().parent_path() / "cad" / "views" / "data" / kMarkerFileName}));
        curves->RecalcExtents(false);
        m_doc.GetDrawing()->Attach("", std::move(curves));
        m_view = std::make_unique<CViewCad>(&m_doc);
        m_view->shiftHeld = [] { return false; };
        m_view->SetEditPanel(&m_pane);
        m_view->resize(kViewWidth, kViewHeight);
        m_view->show();
        QApplication::processEvents();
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

    CDocCad m_doc;
    CViewCad_EditPanel m_pane;
    std::unique_ptr<CViewCad> m_view;
};
