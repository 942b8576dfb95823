#pragma once
// Typing and clicking in a drawing window as a user does: keys go to the
// window that has the focus (whatever took it), clicks to the drawing, so a
// test goes through the same widgets as the user's hands.

#include "ui/views/CViewCad.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace typed_entries {

struct Segment {
    double x1, y1, x2, y2;
};

// One key as the platform delivers it: to the window with the focus.
inline void Key(Qt::Key key, char text = 0)
{
    QWindow* window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr);
    if (text != 0)
        QTest::keyClick(window, text);
    else
        QTest::keyClick(window, key);
    QApplication::processEvents();
}

// One user action of a script: "click x,y" clicks the drawing there, "ESC"
// presses Escape, anything else is typed and ended with Return (an empty
// entry is Return alone).
inline void Do(CViewCad& view, const std::string& action)
{
    if (action.rfind("click ", 0) == 0) {
        double x = 0.0, y = 0.0;
        ASSERT_EQ(std::sscanf(action.c_str() + 6, "%lf,%lf", &x, &y), 2) << action;
        view.PaintNow();
        const QPoint at = view.WorldToClient(x, y);
        QTest::mouseMove(view.viewport(), at);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        return;
    }
    if (action == "ESC") {
        Key(Qt::Key_Escape);
        return;
    }
    for (const char c : action) {
        Key(Qt::Key_unknown, c);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    Key(Qt::Key_Return);
}

inline void Run(CViewCad& view, const std::vector<std::string>& actions)
{
    for (const std::string& a : actions) {
        SCOPED_TRACE(a);
        Do(view, a);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The live lines of a drawing.
inline std::vector<Segment> Lines(CQVKCurves& curves)
{
    std::vector<Segment> out;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* c = curves.GetAt(i);
        CPoint2D a, b;
        if (c && !c->IsErased() && c->kind == CurveKind::Line && c->GetEndPoint(0, a) && c->GetEndPoint(1, b))
            out.push_back({a.x, a.y, b.x, b.y});
    }
    return out;
}

// Whether a live line joins the segment's ends (in either direction).
inline bool HasLine(CQVKCurves& curves, const Segment& s, double tolerance = 1e-6)
{
    const auto near = [tolerance](double a, double b) { return std::abs(a - b) < tolerance; };
    for (const Segment& l : Lines(curves))
        if ((near(l.x1, s.x1) && near(l.y1, s.y1) && near(l.x2, s.x2) && near(l.y2, s.y2)) ||
            (near(l.x1, s.x2) && near(l.y1, s.y2) && near(l.x2, s.x1) && near(l.y2, s.y1)))
            return true;
    return false;
}

}  // namespace typed_entries
