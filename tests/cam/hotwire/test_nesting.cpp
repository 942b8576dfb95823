#include <gtest/gtest.h>

#include "cam/hotwire/CNesting.h"
#include "core/model/collection/GeosConversion.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CCadDrawingList.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/CTextStyle.h"
#include "tests/cam/hotwire/HotwireFixtures.h"
#include "tests/cam/hotwire/NestingGridReference.h"
#include "tests/support/TestSupport.h"

#include <geos_c.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>

namespace {

// The regions of a block drawing, in entity order.
std::vector<CCurve*> Regions(CCadDrawing& d)
{
    std::vector<CCurve*> out;
    for (int i = 0; i < d.GetCurves()->GetSize(); ++i)
        if (CCurve* c = d.GetCurves()->GetAt(i); c->kind == CurveKind::Region)
            out.push_back(c);
    return out;
}

// The region's bounds as the independent geometry library sees them.
CRect2D Box(CCurve& c)
{
    GEOSContextHandle_t h = ThreadGeosContext();
    GeosGeometryPtr g(c.ToGeos());
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!g || !GEOSGeom_getXMin_r(h, g.get(), &x0) || !GEOSGeom_getYMin_r(h, g.get(), &y0) ||
        !GEOSGeom_getXMax_r(h, g.get(), &x1) || !GEOSGeom_getYMax_r(h, g.get(), &y1))
        return CRect2D();
    return CRect2D(x0, y1, x1, y0);
}

CQVKCurves& Part(std::vector<std::unique_ptr<CQVKCurves>>& parts)
{
    parts.push_back(std::make_unique<CQVKCurves>());
    return *parts.back();
}

// An L of a by b, its arms a third of each side thick.
CPointList LShapePoints(double a, double b)
{
    CPointList l;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {a, 0.0}, {a, b / 3}, {a / 3, b / 3}, {a / 3, b}, {0.0, b}, {0.0, 0.0}})
        l.AddPoint(x, y);
    return l;
}

// A comb of a by b: a back along the bottom and teeth upwards, gaps as wide
// as the teeth.
CPointList CombPoints(double a, double b, int teeth)
{
    const double tooth = a / (2 * teeth - 1);
    CPointList comb;
    comb.AddPoint(0, 0);
    comb.AddPoint(a, 0);
    for (int t = teeth - 1; t >= 0; --t) {
        comb.AddPoint((2 * t + 1) * tooth, b);
        comb.AddPoint(2 * t * tooth, b);
        if (t > 0) {
            comb.AddPoint(2 * t * tooth, b / 4);
            comb.AddPoint((2 * t - 1) * tooth, b / 4);
        }
    }
    comb.AddPoint(0, 0);
    return comb;
}

std::string Wkt(CCurve& c)
{
    GEOSContextHandle_t h = ThreadGeosContext();
    GeosGeometryPtr g(c.ToGeos());
    if (!g)
        return "POLYGON EMPTY";
    GEOSWKTWriter* w = GEOSWKTWriter_create_r(h);
    GEOSWKTWriter_setRoundingPrecision_r(h, w, 12);
    char* text = GEOSWKTWriter_write_r(h, w, g.get());
    std::string out = text ? text : "POLYGON EMPTY";
    GEOSFree_r(h, text);
    GEOSWKTWriter_destroy_r(h, w);
    return out;
}

}  // namespace

TEST(Nesting, BlockGridFollowsPrecision)
{
    struct Case {
        double w, h;
        int precision;
        double cell;
        int columns, rows;
    };
    const Case cases[] = {
        {600, 300, 1, 1.0, 601, 301},
        {40, 30, 1, 0.512, 79, 59},
        {3000, 1000, 0, std::sqrt(3000.0 * 1000 / 250000), 0, 0},
        {3000, 1000, 3, 1.2247448713915889, 2450, 817},
    };
    for (const Case& c : cases) {
        CNesting n(10, c.w, c.h);
        n.precision = c.precision;
        ASSERT_TRUE(n.SetupBlockGrid());
        EXPECT_NEAR(n.CellSize(), c.cell, 1e-12) << c.w << "x" << c.h;
        if (c.columns) {
            EXPECT_EQ(n.Columns(), c.columns);
            EXPECT_EQ(n.Rows(), c.rows);
        }
        EXPECT_GE(n.Columns(), 50);
        EXPECT_GE(n.Rows(), 50);
    }
    CNesting bad(10, 0, 100);
    EXPECT_FALSE(bad.SetupBlockGrid());
}

// A raster holds a region's inside and outline, and nothing a cell away.
TEST(Nesting, RasterHoldsInsideAndOutline)
{
    // A 10 x 10 square with a 4 x 4 hole, cells of 1.
    const std::vector<std::vector<std::vector<CPoint2D>>> square = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}}};
    const CNestingRaster r = RasteriseRings(square, 1.0, CPoint2D(5, 5), 0.0);
    ASSERT_EQ(r.columns, 11);
    ASSERT_EQ(r.rows, 11);
    // Origin centred: cell (0, 0) spans (-0.5, -0.5)-(0.5, 0.5).
    EXPECT_NEAR(r.origin.x, -0.5, 1e-12);
    for (int x = 0; x < 11; ++x) {
        EXPECT_TRUE(r.At(x, 0));
        EXPECT_TRUE(r.At(x, 10));
        EXPECT_TRUE(r.At(0, x));
        EXPECT_TRUE(r.At(10, x));
    }
    EXPECT_TRUE(r.At(2, 5));
    EXPECT_TRUE(r.At(3, 5));   // the hole's outline
    EXPECT_FALSE(r.At(5, 5));  // inside the hole
    // The run lists and the cells agree.
    std::size_t inRuns = 0;
    for (const auto& row : r.runs)
        for (const auto& [a, b] : row)
            inRuns += static_cast<std::size_t>(b - a + 1);
    EXPECT_EQ(inRuns, static_cast<std::size_t>(std::count(r.cells.begin(), r.cells.end(), 1)));
    EXPECT_EQ(static_cast<int64_t>(inRuns), r.occupied);

    // A quarter turn of a 10 x 2 bar gives a 2 x 10 raster.
    const std::vector<std::vector<std::vector<CPoint2D>>> bar = {{{{0, 0}, {10, 0}, {10, 2}, {0, 2}}}};
    const CNestingRaster turned = RasteriseRings(bar, 1.0, CPoint2D(5, 1), kNestAngle90);
    EXPECT_EQ(turned.columns, 3);
    EXPECT_EQ(turned.rows, 11);
}

TEST(Nesting, ThreeSquaresFillTheBottomRowFirst)
{
    CQVKCurves part;
    AddSquare(part, 0, 0, 100);
    for (const CNesting::FitMethod method : {CNesting::FitMethod::Cells, CNesting::FitMethod::Runs}) {
        CNesting n(10, 300, 300);
        n.fitMethod = method;
        ASSERT_TRUE(n.AddPart(part, 0, 1, 3, ""));
        n.Run();
        EXPECT_EQ(n.BlockCount(), 1);
        CCadDrawingList blocks;
        CTextStyle style;
        n.BuildBlockDrawings(blocks, "Parts", "Labels", false, style);
        ASSERT_EQ(blocks.GetSize(), 1);
        std::vector<CCurve*> regions = Regions(*blocks.GetAt(0));
        ASSERT_EQ(regions.size(), 3u);
        // Half the space (5) from the block's edges, and the cell at the
        // block's edge (1) kept free as well.
        const CPoint2D expected[] = {{6, 6}, {117, 6}, {6, 117}};
        for (int i = 0; i < 3; ++i) {
            const CRect2D b = Box(*regions[i]);
            EXPECT_NEAR(b.left, expected[i].x, 1.0) << i;
            EXPECT_NEAR(b.bottom, expected[i].y, 1.0) << i;
            EXPECT_NEAR(b.Width(), 100, 1e-9);
            EXPECT_GE(std::min(b.left, b.bottom), 5.0) << i;
            EXPECT_LE(std::max(b.right, b.top), 295.0) << i;
        }
        // The block's outline as four lines on the drawing's current layer;
        // without labels only layers "0" and "Parts".
        int lines = 0;
        for (int i = 0; i < blocks.GetAt(0)->GetCurves()->GetSize(); ++i)
            lines += blocks.GetAt(0)->GetCurves()->GetAt(i)->kind == CurveKind::Line;
        EXPECT_EQ(lines, 4);
        CLayerTable* layers = blocks.GetAt(0)->GetCurves()->GetLayerTable();
        bool found = false;
        layers->FindIndex("Labels", found);
        EXPECT_FALSE(found);
        layers->FindIndex("Parts", found);
        EXPECT_TRUE(found);
    }
}

TEST(Nesting, APartThatFitsOnlyTurnedNeedsTheTurn)
{
    CQVKCurves part;
    AddRegion(part, RectanglePoints(0, 0, 250, 40));
    for (const bool turn : {false, true}) {
        CNesting n(10, 200, 300);
        n.rotation90 = turn;
        ASSERT_TRUE(n.AddPart(part, 0, 1, 1, "Bar"));
        n.Run();
        if (!turn) {
            EXPECT_EQ(n.BlockCount(), 0);
            EXPECT_EQ(n.UnplacedCopies(), std::vector<std::string>{"Bar #1"});
            continue;
        }
        EXPECT_TRUE(n.UnplacedCopies().empty());
        EXPECT_EQ(n.Parts()[0]->rotationAngle, kNestAngle90);
        CCadDrawingList blocks;
        n.BuildBlockDrawings(blocks, "Parts", "Labels", true, CTextStyle());
        ASSERT_EQ(blocks.GetSize(), 1);
        const CRect2D b = Box(*Regions(*blocks.GetAt(0))[0]);
        EXPECT_NEAR(b.Width(), 40, 1e-6);
        EXPECT_NEAR(b.top - b.bottom, 250, 1e-6);
        EXPECT_GE(b.left, 0);
        EXPECT_GE(b.bottom, 0);
        EXPECT_LE(b.top, 300);
    }
}

TEST(Nesting, CopiesAreNamedAfterThePart)
{
    CQVKCurves two;
    AddSquare(two, 0, 0, 20);
    AddSquare(two, 30, 0, 20);
    CQVKCurves one;
    AddSquare(one, 0, 0, 20);
    CNesting n(5, 600, 300);
    ASSERT_TRUE(n.AddPart(two, 0, 1, 3, "Rib"));
    ASSERT_TRUE(n.AddPart(one, 0, 1, 2, "Web"));
    for (const auto& p : n.Parts()) {
        if (p->partName == "Rib") {
            EXPECT_EQ(p->Entities().GetAt(0)->name, "Rib-1");
            EXPECT_EQ(p->Entities().GetAt(1)->name, "Rib-2");
        } else {
            EXPECT_EQ(p->Entities().GetAt(0)->name, "Web");
        }
    }
    n.Run();
    CCadDrawingList blocks;
    CTextStyle style;
    style.height = 9.0f;
    n.BuildBlockDrawings(blocks, "Parts", "Labels", true, style);
    ASSERT_EQ(blocks.GetSize(), 1);
    int texts = 0;
    for (int i = 0; i < blocks.GetAt(0)->GetCurves()->GetSize(); ++i)
        texts += blocks.GetAt(0)->GetCurves()->GetAt(i)->kind == CurveKind::Text;
    EXPECT_EQ(texts, 3 * 2 + 2);
}

// Copies too large for the block are reported by part and copy; the run keeps
// the blocks it filled.
TEST(Nesting, CopiesThatFitNoBlockAreNamed)
{
    CQVKCurves big, small;
    AddSquare(big, 0, 0, 500);
    AddSquare(small, 0, 0, 50);
    CNesting n(10, 200, 200);
    ASSERT_TRUE(n.AddPart(big, 0, 1, 2, "Wing"));
    ASSERT_TRUE(n.AddPart(small, 0, 1, 5, "Rib"));
    n.Run();
    EXPECT_EQ(n.BlockCount(), 1);
    EXPECT_EQ(n.UnplacedCopies(), (std::vector<std::string>{"Wing #1", "Wing #2"}));
}

// Random layouts of squares, L shapes and rings, every turn allowed, spaces
// 10 and 0: the independent geometry library finds no two regions of a block
// overlapping by more than a cell, every region inside its block within a
// cell, and every copy placed once or reported. Both fit tests place alike.
TEST(Nesting, RandomLayoutsHoldUnderShapely)
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> size(10, 90);
    std::ostringstream script;
    script << "from shapely import wkt\nbad = []\n";
    int checkedBlocks = 0;
    for (int layout = 0; layout < 20; ++layout)
        for (const double space : {10.0, 0.0}) {
            std::vector<std::unique_ptr<CQVKCurves>> parts;
            CNesting runs(space, 300, 200), cells(space, 300, 200);
            int copies = 0;
            const int kinds = 3 + static_cast<int>(random() % 4);
            for (int k = 0; k < kinds; ++k) {
                CQVKCurves& p = Part(parts);
                const double a = size(random), b = size(random);
                switch (random() % 3) {
                case 0: AddRegion(p, RectanglePoints(0, 0, a, b)); break;
                case 1: AddRegion(p, LShapePoints(a, b)); break;
                default: AddRegion(p, RectanglePoints(0, 0, a, b), {RectanglePoints(a / 4, b / 4, a / 2, b / 2)});
                }
                const int n = 1 + static_cast<int>(random() % 4);
                const double turn = (random() % 2) ? 0.3 : 0.0;
                copies += n;
                for (CNesting* nest : {&runs, &cells}) {
                    nest->rotation90 = nest->rotation180 = nest->rotation270 = true;
                    ASSERT_TRUE(nest->AddPart(p, turn, 1, n, "P" + std::to_string(k)));
                }
            }
            cells.fitMethod = CNesting::FitMethod::Cells;
            runs.Run();
            cells.Run();
            ASSERT_EQ(runs.Parts().size(), static_cast<std::size_t>(copies));
            for (std::size_t i = 0; i < runs.Parts().size(); ++i) {
                const CNestingPart& a = *runs.Parts()[i];
                const CNestingPart& b = *cells.Parts()[i];
                EXPECT_EQ(a.blockNumber, b.blockNumber);
                EXPECT_EQ(a.rotationAngle, b.rotationAngle);
                EXPECT_EQ(a.position.x, b.position.x);
                EXPECT_EQ(a.position.y, b.position.y);
            }
            EXPECT_LT(runs.counters.cellReads, cells.counters.cellReads);
            int placed = 0;
            for (const auto& p : runs.Parts())
                placed += p->blockNumber >= 0;
            EXPECT_EQ(placed + static_cast<int>(runs.UnplacedCopies().size()), copies);
            CCadDrawingList blocks;
            runs.BuildBlockDrawings(blocks, "Parts", "Labels", false, CTextStyle());
            EXPECT_EQ(blocks.GetSize(), runs.BlockCount());
            const double cell = runs.CellSize();
            for (int k = 0; k < blocks.GetSize(); ++k) {
                ++checkedBlocks;
                script << "regions = [";
                for (CCurve* r : Regions(*blocks.GetAt(k)))
                    script << "wkt.loads('" << Wkt(*r) << "'),";
                script << "]\n"
                       << "for i, r in enumerate(regions):\n"
                       << "    x0, y0, x1, y1 = r.bounds\n"
                       << "    if x0 < -" << cell << " or y0 < -" << cell << " or x1 > 300 + " << cell
                       << " or y1 > 200 + " << cell << ": bad.append(('outside', " << layout << ", i))\n"
                       << "    for j in range(i):\n"
                       << "        if r.intersection(regions[j]).area > " << cell * cell << ": bad.append(('overlap', "
                       << layout << ", i, j))\n";
            }
        }
    script << "print(len(bad), bad[:5])\n";
    ASSERT_GT(checkedBlocks, 20);
    const std::filesystem::path file = TestHome() / "nesting.py";
    WriteBytes(file, script.str());
    const std::string out = CommandOutput("/usr/bin/python3 '" + file.string() + "' 2>&1");
    EXPECT_EQ(out.substr(0, 2), "0 ") << out;
}

// Outlines of many short edges (grown outlines have thousands): every cell
// whose centre is inside by the even-odd rule is occupied, and every occupied
// cell is inside or has an edge through it, in every turn.
TEST(Nesting, RasterOfManyEdgesHoldsInsideAndOnlyWhatTouchesIt)
{
    const auto circle = [](double cx, double cy, double radius, int points, bool reversed) {
        std::vector<CPoint2D> ring;
        for (int i = 0; i < points; ++i) {
            const double t = 2 * std::numbers::pi * (reversed ? points - i : i) / points;
            ring.emplace_back(cx + radius * std::cos(t), cy + radius * std::sin(t) * 0.6);
        }
        return ring;
    };
    const NestingPolygons polygons = {{circle(20, 12, 17.3, 2000, false), circle(22, 12, 6.1, 700, true)},
                                      {{{40, 0}, {55.5, 0}, {55.5, 3.2}, {43.3, 3.2}, {43.3, 20.7}, {40, 20.7}}}};
    // Whether a segment meets the closed box (slab clipping).
    const auto touches = [](const CPoint2D& a, const CPoint2D& b, double x0, double y0, double x1, double y1) {
        double t0 = 0, t1 = 1;
        const double d[2] = {b.x - a.x, b.y - a.y}, p[2] = {a.x, a.y}, lo[2] = {x0, y0}, hi[2] = {x1, y1};
        for (int k = 0; k < 2; ++k) {
            if (d[k] == 0) {
                if (p[k] < lo[k] || p[k] > hi[k])
                    return false;
                continue;
            }
            double ta = (lo[k] - p[k]) / d[k], tb = (hi[k] - p[k]) / d[k];
            if (ta > tb)
                std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
        }
        return t0 <= t1;
    };
    const double cell = 0.7;
    for (double angle : {0.0, kNestAngle90, kNestAngle180, kNestAngle270, 0.4}) {
        const CPoint2D centre(27, 10);
        const double c = std::cos(angle), s = std::sin(angle);
        NestingPolygons turned = polygons;
        for (auto& polygon : turned)
            for (auto& ring : polygon)
                for (CPoint2D& q : ring)
                    q = CPoint2D(centre.x + (q.x - centre.x) * c - (q.y - centre.y) * s,
                                 centre.y + (q.x - centre.x) * s + (q.y - centre.y) * c);
        const CNestingRaster r = RasteriseRings(polygons, cell, centre, angle);
        ASSERT_FALSE(r.Empty());
        int wrong = 0;
        for (int32_t y = 0; y < r.rows; ++y)
            for (int32_t x = 0; x < r.columns; ++x) {
                const double x0 = r.origin.x + x * cell, y0 = r.origin.y + y * cell;
                // The centre test is made on the turned outlines, as the raster's.
                int crossings = 0;
                const double xc = x0 + cell / 2, yc = y0 + cell / 2;
                bool edge = false;
                for (const auto& polygon : turned)
                    for (const auto& ring : polygon)
                        for (std::size_t i = 0; i < ring.size(); ++i) {
                            const CPoint2D& a = ring[i];
                            const CPoint2D& b = ring[(i + 1) % ring.size()];
                            if ((a.y <= yc) != (b.y <= yc) && a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y) < xc)
                                ++crossings;
                            edge = edge || touches(a, b, x0, y0, x0 + cell, y0 + cell);
                        }
                const bool in = crossings % 2 == 1;
                if ((in && !r.At(x, y)) || (r.At(x, y) && !in && !edge))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "angle " << angle;
    }
}

// The scanline fill marks the cells the first grid marked, in every turn:
// outlines on the cells' centre lines and edges, grown outlines of thousands
// of points, random stars of many short edges, cells of several sizes.
TEST(Nesting, ScanlineGridsEqualTheFirstGrids)
{
    struct Case {
        std::string name;
        NestingPolygons polygons;
        double cell;
    };
    std::vector<Case> cases;
    // Edges along the centre lines and the cell edges.
    cases.push_back(
        {"square with hole", {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}}}, 1.0});
    cases.push_back({"half cells", {{{{0, 0}, {10.5, 0}, {10.5, 7.5}, {5, 7.5}, {5, 3}, {0, 3}}}}, 0.5});
    // The same with each edge cut into many short steps: long runs of points
    // lie on a centre line or a cell edge, and runs end across them.
    const auto dense = [](const NestingPolygons& polygons, int steps) {
        NestingPolygons out;
        for (const auto& polygon : polygons) {
            out.emplace_back();
            for (const auto& ring : polygon) {
                std::vector<CPoint2D> points;
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    const CPoint2D& a = ring[i];
                    const CPoint2D& b = ring[(i + 1) % ring.size()];
                    for (int k = 0; k < steps; ++k)
                        points.emplace_back(a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps);
                }
                out.back().push_back(std::move(points));
            }
        }
        return out;
    };
    for (std::size_t k = 0, count = cases.size(); k < count; ++k) {
        cases.push_back({cases[k].name + " in 500 steps", dense(cases[k].polygons, 500), cases[k].cell});
        cases.push_back({cases[k].name + " in 37 steps", dense(cases[k].polygons, 37), cases[k].cell});
    }
    // Grown parts of the benchmark's kinds: rectangle, L shape, ring.
    std::vector<std::unique_ptr<CQVKCurves>> parts;
    AddRegion(Part(parts), RectanglePoints(0, 0, 37.3, 21.9));
    {
        CPointList l;
        for (auto [x, y] :
             {std::pair{0.0, 0.0}, {44.0, 0.0}, {44.0, 11.0}, {15.0, 11.0}, {15.0, 52.0}, {0.0, 52.0}, {0.0, 0.0}})
            l.AddPoint(x, y);
        AddRegion(Part(parts), l);
    }
    AddRegion(Part(parts), RectanglePoints(0, 0, 50, 30), {RectanglePoints(12.5, 7.5, 25, 15)});
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const NestingPolygons grown = nesting_reference::GrownOutlines(*parts[k], 5.0);
        ASSERT_FALSE(grown.empty());
        cases.push_back({"grown part " + std::to_string(k), grown, 1.0});
        cases.push_back({"grown part " + std::to_string(k) + " fine", grown, 0.37});
    }
    // Random stars with holes, many short edges, at odd places.
    std::mt19937 random(7171);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int k = 0; k < 12; ++k) {
        const double cx = 100 * unit(random) - 50, cy = 100 * unit(random) - 50;
        const int points = 50 + static_cast<int>(3000 * unit(random));
        std::vector<CPoint2D> outer, hole;
        for (int i = 0; i < points; ++i) {
            const double t = 2 * std::numbers::pi * i / points;
            const double radius = 10 + 8 * unit(random);
            outer.emplace_back(cx + radius * std::cos(t), cy + radius * std::sin(t));
            hole.emplace_back(cx + 3 * std::cos(-t), cy + 3 * std::sin(-t));
        }
        cases.push_back({"star " + std::to_string(k), {{outer, hole}}, 0.2 + 1.3 * unit(random)});
    }
    for (const Case& c : cases) {
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        for (const auto& polygon : c.polygons)
            for (const auto& ring : polygon)
                for (const CPoint2D& q : ring) {
                    x0 = std::min(x0, q.x);
                    y0 = std::min(y0, q.y);
                    x1 = std::max(x1, q.x);
                    y1 = std::max(y1, q.y);
                }
        const CPoint2D centre((x0 + x1) / 2, (y0 + y1) / 2);
        for (double angle : {0.0, kNestAngle90, kNestAngle180, kNestAngle270, 0.4}) {
            const CNestingRaster r = RasteriseRings(c.polygons, c.cell, centre, angle);
            ASSERT_FALSE(r.Empty()) << c.name;
            const std::vector<uint8_t> expected =
                nesting_reference::ReferenceCells(c.polygons, c.cell, centre, angle, r);
            ASSERT_EQ(r.cells.size(), expected.size()) << c.name;
            std::size_t differing = 0;
            for (std::size_t i = 0; i < expected.size(); ++i)
                differing += (r.cells[i] != 0) != (expected[i] != 0) ? 1 : 0;
            EXPECT_EQ(differing, 0u) << c.name << " angle " << angle;
            EXPECT_GT(r.occupied, 0) << c.name;
        }
    }
}

// A hundred and twenty distinct parts, one copy each, in every disposition,
// with and without turns: the scan that jumps over the places a run cannot take puts
// every part where trying every place in turn puts it.
TEST(Nesting, JumpingScanPlacesDistinctPartsAsTheScanOfEveryPlace)
{
    std::mt19937 random(9090);
    std::uniform_real_distribution<double> size(8, 50);
    std::vector<std::unique_ptr<CQVKCurves>> parts;
    for (int k = 0; k < 120; ++k) {
        CQVKCurves& p = Part(parts);
        const double a = size(random), b = size(random);
        switch (k % 3) {
        case 0: AddRegion(p, RectanglePoints(0, 0, a, b)); break;
        case 1: AddRegion(p, LShapePoints(a, b)); break;
        default: AddRegion(p, RectanglePoints(0, 0, a, b), {RectanglePoints(a / 4, b / 4, a / 2, b / 2)});
        }
    }
    const std::pair<NestingDisposition, bool> cases[] = {{NestingDisposition::Bottom, false},
                                                         {NestingDisposition::Left, true},
                                                         {NestingDisposition::Top, true},
                                                         {NestingDisposition::Right, false}};
    for (const auto& [side, turns] : cases) {
        CNesting jumping(4, 200, 150), every(4, 200, 150);
        every.fitMethod = CNesting::FitMethod::Cells;
        for (CNesting* n : {&jumping, &every}) {
            n->disposition = side;
            n->rotation90 = n->rotation270 = turns;
            n->rotation180 = false;
            for (std::size_t k = 0; k < parts.size(); ++k)
                ASSERT_TRUE(n->AddPart(*parts[k], k % 7 == 0 ? 0.4 : 0.0, 1, 1, "P" + std::to_string(k)));
            n->Run();
        }
        const std::string what = "side " + std::to_string(static_cast<int>(side)) + (turns ? " turned" : "");
        ASSERT_GT(jumping.BlockCount(), 1) << what;
        EXPECT_EQ(jumping.BlockCount(), every.BlockCount()) << what;
        for (std::size_t i = 0; i < jumping.Parts().size(); ++i) {
            const CNestingPart& a = *jumping.Parts()[i];
            const CNestingPart& b = *every.Parts()[i];
            ASSERT_EQ(a.partName, b.partName);
            EXPECT_EQ(a.blockNumber, b.blockNumber) << what << " " << a.partName;
            EXPECT_EQ(a.rotationAngle, b.rotationAngle) << what << " " << a.partName;
            EXPECT_EQ(a.position.x, b.position.x) << what << " " << a.partName;
            EXPECT_EQ(a.position.y, b.position.y) << what << " " << a.partName;
        }
        EXPECT_LT(jumping.counters.cellReads, every.counters.cellReads / 10) << what;
    }
}

// Three hundred parts of mixed sizes: rectangles, L shapes, combs, and bars
// that reach from margin to margin of the block: the
// jumping scan puts each where the scan of every place puts it.
TEST(Nesting, JumpingScanPlacesMixedPartsAsTheScanOfEveryPlace)
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> small(2, 12), large(20, 80), unit(0, 1);
    std::vector<std::unique_ptr<CQVKCurves>> parts;
    for (int k = 0; k < 300; ++k) {
        CQVKCurves& p = Part(parts);
        const bool big = k % 4 == 0;
        const double a = big ? large(random) : small(random), b = big ? large(random) : small(random);
        switch (k % 5) {
        case 0: AddRegion(p, RectanglePoints(0, 0, a, b)); break;
        case 1: AddRegion(p, LShapePoints(a, b)); break;
        case 2: AddRegion(p, CombPoints(a, b, 2 + k % 4)); break;
        case 3:
            // Bars as long as the block (less the margins) or a little shorter.
            if (k % 2 == 0)
                AddRegion(p, RectanglePoints(0, 0, 196 - 3 * unit(random) * (k % 3), 3 + a / 4));
            else
                AddRegion(p, RectanglePoints(0, 0, 3 + a / 4, 146 - 3 * unit(random) * (k % 3)));
            break;
        default: AddRegion(p, RectanglePoints(0, 0, a, b), {RectanglePoints(a / 4, b / 4, a / 2, b / 2)});
        }
    }
    // A scan by rows and one by columns, every turn allowed (the scan of every
    // place is slow: the other sides are left to the test above).
    for (const NestingDisposition side : {NestingDisposition::Bottom, NestingDisposition::Right}) {
        CNesting jumping(4, 200, 150), every(4, 200, 150);
        every.fitMethod = CNesting::FitMethod::Cells;
        for (CNesting* n : {&jumping, &every}) {
            n->disposition = side;
            n->rotation90 = n->rotation180 = n->rotation270 = true;
            for (std::size_t k = 0; k < parts.size(); ++k)
                ASSERT_TRUE(n->AddPart(*parts[k], k % 11 == 0 ? 0.3 : 0.0, 1, 1 + static_cast<int>(k % 13 == 0),
                                       "P" + std::to_string(k)));
            n->Run();
        }
        const std::string what = "side " + std::to_string(static_cast<int>(side));
        ASSERT_GT(jumping.BlockCount(), 3) << what;
        // Full blocks refused copies without a scan: that way is taken too.
        EXPECT_GT(jumping.counters.rectangleRefusals, 0u) << what;
        EXPECT_EQ(jumping.BlockCount(), every.BlockCount()) << what;
        for (std::size_t i = 0; i < jumping.Parts().size(); ++i) {
            const CNestingPart& a = *jumping.Parts()[i];
            const CNestingPart& b = *every.Parts()[i];
            ASSERT_EQ(a.partName, b.partName);
            EXPECT_EQ(a.blockNumber, b.blockNumber) << what << " " << a.partName;
            EXPECT_EQ(a.rotationAngle, b.rotationAngle) << what << " " << a.partName;
            EXPECT_EQ(a.position.x, b.position.x) << what << " " << a.partName;
            EXPECT_EQ(a.position.y, b.position.y) << what << " " << a.partName;
        }
    }
}

// A thousand distinct parts of the kinds a kit of ribs holds (rectangles,
// slots, combs, L shapes, some turned), every quarter turn allowed, by rows
// and by columns: every part lands where the nesting put it before its
// grids were made faster (the placements' hash, bit for bit). The hashes
// were recorded again when edges that already meet came to keep their joint
// in the region engine: 36 and 22 parts' positions moved by at most 3e-14,
// each in the same block, turned the same way; and again when closed chains
// of straight edges came to be offset in one pass: 47 and 31 parts moved by
// at most 3e-14, again in the same blocks, turned the same way.
namespace {

// Distinct parts of a kit: rectangles, framed rectangles, combs and L shapes
// of random sizes.
std::vector<std::unique_ptr<CQVKCurves>> DistinctParts(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> size(3, 40), unit(0, 1);
    std::vector<std::unique_ptr<CQVKCurves>> parts;
    for (int k = 0; k < count; ++k) {
        CQVKCurves& p = Part(parts);
        const double a = size(random), b = size(random);
        switch (k % 4) {
        case 0: AddRegion(p, RectanglePoints(0, 0, a, b)); break;
        case 1: AddRegion(p, RectanglePoints(0, 0, a, b), {RectanglePoints(a / 3, b / 5, a / 3, 3 * b / 5)}); break;
        case 2: AddRegion(p, CombPoints(a, b, 2 + k % 3)); break;
        default: AddRegion(p, LShapePoints(a, b));
        }
    }
    return parts;
}

}  // namespace

TEST(Nesting, AThousandDistinctPartsKeepTheirPlaces)
{
    const auto parts = DistinctParts(1000, 7110);
    const std::pair<NestingDisposition, uint64_t> cases[] = {{NestingDisposition::Bottom, 3838767611639446124ull},
                                                             {NestingDisposition::Right, 15983234616319575253ull}};
    for (const auto& [side, expected] : cases) {
        CNesting n(6, 300, 200);
        n.disposition = side;
        n.rotation90 = n.rotation180 = n.rotation270 = true;
        for (std::size_t k = 0; k < parts.size(); ++k)
            ASSERT_TRUE(n.AddPart(*parts[k], k % 9 == 0 ? 0.3 : 0.0, 1, 1, "P" + std::to_string(k)));
        n.Run();
        uint64_t hash = 1469598103934665603ull;
        const auto add = [&hash](const void* data, std::size_t bytes) {
            for (std::size_t i = 0; i < bytes; ++i) {
                hash ^= static_cast<const unsigned char*>(data)[i];
                hash *= 1099511628211ull;
            }
        };
        for (const auto& p : n.Parts()) {
            add(&p->blockNumber, sizeof p->blockNumber);
            add(&p->rotationAngle, sizeof p->rotationAngle);
            add(&p->position.x, sizeof p->position.x);
            add(&p->position.y, sizeof p->position.y);
        }
        EXPECT_GT(n.BlockCount(), 5);
        EXPECT_EQ(hash, expected) << "side " << static_cast<int>(side) << ", blocks " << n.BlockCount();
    }
}

// The grids made on worker threads give every copy the place it gets when
// they are made one after the other on the placing's thread: same block,
// turn and position, to the last bit. Parts with several copies share their
// grids; a part without a region is never placed.
TEST(Nesting, WorkerThreadsPlaceAsOneThread)
{
    auto parts = DistinctParts(300, 7111);
    CQVKCurves& line = Part(parts);
    line.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(30, 0), CurveKind::Line);
    // The doubles by their bits.
    struct Placed {
        int32_t block;
        uint64_t angle, x, y;
        bool operator==(const Placed&) const = default;
    };
    const auto copies = [](std::size_t k) { return k % 5 == 0 ? 3 : 1; };
    std::size_t allCopies = 0;
    for (std::size_t k = 0; k < parts.size(); ++k)
        allCopies += static_cast<std::size_t>(copies(k));
    const auto nest = [&parts, &copies](NestingDisposition side, int threads) {
        CNesting n(6, 300, 200);
        n.disposition = side;
        n.rotation90 = n.rotation270 = true;
        n.threads = threads;
        for (std::size_t k = 0; k < parts.size(); ++k)
            EXPECT_TRUE(n.AddPart(*parts[k], k % 7 == 0 ? 0.4 : 0.0, 1, copies(k), "P" + std::to_string(k)));
        n.Run();
        std::vector<Placed> out;
        for (const auto& p : n.Parts())
            out.push_back({p->blockNumber, std::bit_cast<uint64_t>(p->rotationAngle),
                           std::bit_cast<uint64_t>(p->position.x), std::bit_cast<uint64_t>(p->position.y)});
        return out;
    };
    for (const NestingDisposition side : {NestingDisposition::Bottom, NestingDisposition::Top}) {
        const std::vector<Placed> one = nest(side, 1);
        ASSERT_EQ(one.size(), allCopies);
        EXPECT_EQ(one.back().block, -1) << "a copy of the part without a region";
        EXPECT_GT(std::count_if(one.begin(), one.end(), [](const Placed& p) { return p.block >= 3; }), 0);
        for (const int threads : {2, 3, 8}) {
            const std::vector<Placed> many = nest(side, threads);
            ASSERT_EQ(many.size(), one.size());
            for (std::size_t i = 0; i < one.size(); ++i)
                ASSERT_TRUE(many[i] == one[i])
                    << "copy " << i << ", " << threads << " threads, side " << static_cast<int>(side);
        }
    }
}
