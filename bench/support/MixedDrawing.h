#pragma once
// What the view benches share: the mixed drawing they paint (lines, arcs,
// circles, polylines and short texts laid out in rows), the offscreen
// application, and a CAD view sized to a given drawing area that redraws in
// full every time.

// The model's headers before Qt's: one of their members is named like a Qt keyword macro.
#include "ui/views/CViewCad.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/TextLayout.h"

#include <QApplication>
#include <QByteArray>

#include <numbers>
#include <string>

// Adds the i-th entity of the mixed drawing: rows of rowLength cells pitch
// apart, each cell holding a line, an arc, a circle, a polyline or a text by
// turns.
inline CCurve* AddMixedEntity(CQVKCurves& curves, int i, int rowLength, double pitch)
{
    const double x = (i % rowLength) * pitch, y = (i / rowLength) * pitch;
    CCurve* c = curves.AddNewCurve(nullptr);
    switch (i % 8) {
    case 0:
    case 4: c->MakeSegment(CPoint2D(x, y), CPoint2D(x + 7, y + 4), CurveKind::Line); break;
    case 1: c->MakeArcCenterRadiusAngles(CPoint2D(x + 4, y + 4), 3.5, 0.3, std::numbers::pi); break;
    case 2: c->MakeCircle(x + 5, y + 5, 3); break;
    case 7: {
        TextParams p;
        p.content = "T" + std::to_string(i % 100);
        p.insertPoint = CPoint2D(x, y);
        p.height = 5.0;
        MakeText(*c, p);
        break;
    }
    default:
        c->BeginPolyline(x, y);
        c->AddPoint(x + 4, y + 6);
        c->AddPoint(x + 8, y);
        break;
    }
    c->linePattern = -3;
    c->SetColor(1 + i % 7);
    c->lineweight = 0;
    return c;
}

// The one application object of a bench program, offscreen. It lives until
// the process ends and is never destroyed: torn down by the exit handlers, the
// application went after Qt's own statics and crashed the run at its end.
inline void StartOffscreenApplication(const char* programName)
{
    static std::string name = programName;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    static const bool platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    (void)platform;
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Shows view with a drawing area of width x height pixels (the scroll bars
// come on top) at extents, painted once; full redraws only, as the previews
// of slow redraws would hide them.
inline void ShowForFullRedraws(CViewCad& view, int width, int height)
{
    view.m_fastPaint = false;
    view.m_fastPan = false;
    view.shiftHeld = [] { return false; };
    view.resize(width, height);
    view.show();
    QApplication::processEvents();
    const QSize bars = view.size() - view.viewport()->size();
    view.resize(width + bars.width(), height + bars.height());
    QApplication::processEvents();
    view.OnInitialUpdate();
    view.PaintFrame();
}
