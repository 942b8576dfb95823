/*
 * Builds in memory five curves that lie within 0..200 by 0..100, and names the folder of the view
 * test data. The caller owns the returned collection, whose extents are already computed, and can
 * hand it straight to a drawing.
 */
#pragma once
// The small drawing the view tests paint: lines, a circle, an arc and a
// polyline in a few colours, no text.

#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <numbers>

inline std::unique_ptr<CQVKCurves> MakeFixtureCurves()
{
    auto curves = std::make_unique<CQVKCurves>();
    const auto style = [](CCurve* c, int colour) {
        c->SetColor(colour);
        c->linePattern = -3;
        c->lineweight = 0;
    };
    CCurve* c = curves->AddNewCurve(nullptr);
    c->MakeSegment(CPoint2D(0, 0), CPoint2D(200, 0), CurveKind::Line);
    style(c, 1);
    c = curves->AddNewCurve(nullptr);
    c->MakeSegment(CPoint2D(0, 0), CPoint2D(0, 100), CurveKind::Line);
    style(c, 3);
    c = curves->AddNewCurve(nullptr);
    c->MakeCircle(100, 50, 30);
    style(c, 5);
    c = curves->AddNewCurve(nullptr);
    c->MakeArcCenterRadiusAngles(CPoint2D(160, 50), 25, 0.0, std::numbers::pi);
    style(c, 6);
    c = curves->AddNewCurve(nullptr);
    c->BeginPolyline(20, 90);
    c->AddPoint(60, 100);
    c->AddPoint(100, 90);
    c->AddPoint(140, 100);
    style(c, 2);
    // Runs after the last curve is added, since extents computed earlier would not cover it; here
    // they come to 200 x 100.
    curves->RecalcExtents(false);
    return curves;
}

inline std::filesystem::path FixtureFolder()
{
    return TestDataFolder() / "cad" / "views";
}
