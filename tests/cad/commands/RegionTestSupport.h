/*
 * Puts squares into the test drawing, as region entities or as closed polylines, and measures the
 * regions afterwards. The area is summed from the drawing on each call, so a test can compare it
 * before and after a command without holding on to entities the command may have replaced.
 */
#pragma once
// What the region command tests share: squares added as regions or as closed
// outlines, the live regions of the drawing and their area less their islands.

#include "tests/cad/commands/CommandTestHost.h"

#include "core/geometry/CPointList.h"
#include "core/model/entities/CRegion.h"

#include <vector>

struct RegionSquaresFixture : CommandFixture {
    CCurve& AddSquareRegion(double x, double y, double side)
    {
        CPointList p;
        p.AddPoint(x, y);
        p.AddPoint(x + side, y);
        p.AddPoint(x + side, y + side);
        p.AddPoint(x, y + side);
        CCurve* c = Curves().AddNewCurve(nullptr);
        EXPECT_TRUE(MakeRegionFromPoints(*c, p, true, false, false));
        return *c;
    }
    CCurve& AddSquareOutline(double x, double y, double side)
    {
        CCurve* c = Curves().AddNewCurve(nullptr);
        c->BeginPolyline(x, y);
        c->AddPoint(x + side, y);
        c->AddPoint(x + side, y + side);
        c->AddPoint(x, y + side);
        // The first corner is given again to close the outline; the region builder above gets its
        // four corners once each.
        c->AddPoint(x, y);
        return *c;
    }
    std::vector<CCurve*> Regions()
    {
        std::vector<CCurve*> out;
        for (int i = 0; i < Curves().GetSize(); ++i)
            if (CCurve* c = Curves().GetAt(i); c && !c->IsErased() && c->GetKind() == CurveKind::Region)
                out.push_back(c);
        return out;
    }
    // Islands are taken off region by region: a square of side 10 with one island of side 4 counts
    // 100 - 16 = 84.
    double TotalArea()
    {
        double area = 0.0;
        for (CCurve* r : Regions()) {
            area += CCurve::GetPathArea(r->GetPath(1), true);
            for (int i = 0; i < GetIslandCount(*r); ++i)
                area -= CCurve::GetPathArea(GetIsland(*r, i)->GetPath(1), true);
        }
        return area;
    }
};
