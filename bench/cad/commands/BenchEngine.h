#pragma once
// What the command benches share: a window of the engine with nothing on
// screen, the engine on a drawing of its own, and a drawing of mixed
// entities laid out on a grid.

#include "cad/commands/CadViewCore.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/COpzioni.h"

#include <memory>
#include <numbers>

// A client of width x height pixels showing `window`. A repaint marks every
// live entity drawn when markDrawn is set (the picks look only at drawn ones).
class BenchViewHost : public ICadViewHost {
public:
    CCadDrawing* GetDrawing() override { return drawing; }
    void RefreshView(bool) override
    {
        if (!markDrawn || !drawing || !drawing->curves)
            return;
        for (int i = 0; i < drawing->curves->GetSize(); ++i)
            if (CCurve* c = drawing->curves->GetAt(i); c && !c->IsErased())
                c->SetDrawnInView(true);
    }
    void RedrawNow() override {}
    void OnPaneTextChanged(const std::string&) override {}
    void SetModified() override {}
    void ZoomToRect(const CRect2D& world) override { window = world; }
    void ZoomByFactor(double) override {}
    CRect2D GetVisibleWindow() const override { return window; }
    void GetClientSize(int& w, int& h) const override
    {
        w = width;
        h = height;
    }

    CCadDrawing* drawing = nullptr;
    CRect2D window{0, 1080, 1920, 0};
    int width = 1920;
    int height = 1080;
    bool markDrawn = false;
};

// The engine on a drawing of its own in the bench's window: the bench fills
// the drawing and sets the window, then starts the engine.
struct BenchEngine {
    CCadDrawing drawing;
    BenchViewHost host;
    COpzioni options;
    std::unique_ptr<CadViewCore> core;

    // The engine on the host and the options, past its first update.
    void Start()
    {
        host.drawing = &drawing;
        core = std::make_unique<CadViewCore>(host);
        core->SetOptions(&options);
        core->Pane().OnInitialUpdate();
    }
};

// Entities first .. first + count - 1 of a grid of rowLength cells of pitch
// units, from x0: lines, arcs, circles and three-vertex polylines in turn.
inline void AddMixedEntities(CQVKCurves& curves, int first, int count, int rowLength, double pitch, double x0 = 0.0)
{
    for (int i = first; i < first + count; ++i) {
        const double x = x0 + (i % rowLength) * pitch, y = (i / rowLength) * pitch;
        CCurve* c = curves.AddNewCurve(nullptr);
        switch (i % 4) {
        case 0: c->MakeSegment(CPoint2D(x, y), CPoint2D(x + 7, y + 4), CurveKind::Line); break;
        case 1: c->MakeArcCenterRadiusAngles(CPoint2D(x + 4, y + 4), 3.5, 0.3, std::numbers::pi); break;
        case 2: c->MakeCircle(x + 5, y + 5, 3); break;
        default:
            c->BeginPolyline(x, y);
            c->AddPoint(x + 4, y + 6);
            c->AddPoint(x + 8, y);
            break;
        }
    }
}
