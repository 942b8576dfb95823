#pragma once
// What the modify command tests share: a view zoomed so that picks are
// small, the live entities, the drawing's file bytes, and areas by shapely.

#include "tests/cad/commands/CommandTestHost.h"

#include "core/geometry/CSegment.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// A view showing 100 units over its 805 pixels: the pick distance is 0.87 units.
struct ModifyFixture : CommandFixture {
    ModifyFixture()
    {
        host.zooms.push_back(CRect2D(0, 0, 100, 50));
        // The file holds the time of its saving: a fixed clock lets two saves compare byte for byte.
        drawing.clock = [] { return 1700000000; };
    }

    // Typed at idle, the entities added so far are the drawing as it was
    // opened: the undo step that starts now does not count them as its own.
    void Run(const std::string& typed)
    {
        if (core->GetCommandId() == 0)
            drawing.ResetUndoStep();
        host.RefreshView(false);
        core->RunCommandString(typed);
    }
    void Click(double x, double y)
    {
        host.RefreshView(false);
        core->DispatchClick(CPoint2D(x, y));
    }
    std::vector<CCurve*> Live()
    {
        std::vector<CCurve*> out;
        for (int i = 0; i < Curves().GetSize(); ++i)
            if (CCurve* c = Curves().GetAt(i); c && !c->IsErased())
                out.push_back(c);
        return out;
    }
    // The drawing's file as it would be saved now.
    std::vector<char> FileBytes()
    {
        const std::filesystem::path path = TestHome() / "modify_bytes.vk1";
        std::filesystem::remove(path);
        if (!drawing.SaveFile(path.string(), false))
            return {};
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    std::string Caption() { return drawing.GetUndoHistory().GetUndoCaption(); }
    CCurve& AddPolyline(const std::vector<CPoint2D>& points)
    {
        CCurve* c = Curves().AddNewCurve(nullptr);
        c->BeginPolyline(points.front().x, points.front().y);
        for (std::size_t i = 1; i < points.size(); ++i)
            c->AddPoint(points[i].x, points[i].y);
        return *c;
    }
};

inline bool Near(const CPoint2D& a, double x, double y, double tol = 1e-6)
{
    return std::fabs(a.x - x) < tol && std::fabs(a.y - y) < tol;
}

inline CPoint2D EndOf(CCurve& c, int which)
{
    CPoint2D p;
    c.GetEndPoint(which, p);
    return p;
}

// The area shapely gives the entity's outline (arcs in fine steps); NaN when it cannot run.
inline double ShapelyArea(CCurve& c)
{
    std::vector<CSegment> segments;
    if (!c.GetSegments(segments, true))
        return NAN;
    std::ostringstream points;
    points.precision(17);
    for (const CSegment& s : segments) {
        if (!s.arc) {
            points << "(" << s.sx << "," << s.sy << "),";
            continue;
        }
        constexpr int kSteps = 500;
        for (int k = 0; k < kSteps; ++k) {
            const double a = s.startAngle + s.sweep * k / kSteps;
            points << "(" << s.cx + s.radius * std::cos(a) << "," << s.cy + s.radius * std::sin(a) << "),";
        }
    }
    // The script goes through a file: so long a command line would be refused.
    const std::filesystem::path script = TestHome() / "shapely_area.py";
    std::ofstream(script) << "from shapely.geometry import Polygon\nprint(Polygon([" << points.str() << "]).area)\n";
    const std::string out = CommandOutput("/usr/bin/python3 " + script.string() + " 2>/dev/null");
    return out.empty() ? NAN : std::stod(out);
}
