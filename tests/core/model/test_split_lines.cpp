// Split lines: where the cut crosses the parts, the dovetail polyline, the
// two side regions and the parts split by them.

#include "core/model/collection/SplitLines.h"

#include "ModelTestHelpers.h"
#include "core/model/entities/CRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace {

// Maps null to the empty kind, so a failed append shows as a wrong kind instead of a null
// dereference.
int16_t GetKindOrEmpty(const CCurve* e)
{
    return e ? e->GetKind() : CurveKind::Empty;
}

void SquareRegion(CQVKCurves& c, double x, double y, double side)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(GetKindOrEmpty(model_test::AppendSquareRegion(c, x, y, side)), CurveKind::Region);
}

double TotalArea(CQVKCurves& c)
{
    // Adds absolute areas, so pieces with opposite winding do not cancel out. Overlapping pieces
    // would be counted twice.
    double a = 0.0;
    for (int i = 0; i < c.GetSize(); ++i)
        a += std::abs(GetArea(*c.GetAt(i)));
    return a;
}

std::vector<CPoint2D> Vertices(CCurve& c)
{
    // The points are copied out by value because the list that holds them ends with this function.
    CPointList list;
    c.GetVertices(list);
    std::vector<CPoint2D> out;
    for (const auto& p : list)
        out.push_back(*p);
    return out;
}

TEST(SplitLine, StartsVerticalAndStraight)
{
    CSplitLine line;
    // A quarter turn, pi / 2, so a new line stands upright until an angle is set.
    EXPECT_DOUBLE_EQ(line.angle, 1.5707963267948966);
    EXPECT_FALSE(line.dovetail);
    EXPECT_EQ(line.slots, 2);
    EXPECT_EQ(line.slotHeight, SlotHeight::Medium);
    EXPECT_EQ(line.rounding, SlotRounding::Medium);
    EXPECT_FALSE(line.valid);
}

TEST(SplitLine, DovetailSlotsFollowTheCutLength)
{
    struct Case {
        const char* name;
        int32_t slots;
        int32_t height;
        // The count left in the line after BuildCut, which raises 0 slots to 1.
        int32_t storedSlots;
        // The spacing e is the cut length over slots + 0.5: for 100 and two slots, 100 / 2.5 = 40.
        // The height h is a share of e, a third for medium, a fifth for small and a half for
        // large, so medium gives 13.33.
        double e;
        double h;
    } cases[] = {
        {"two medium slots", 2, SlotHeight::Medium, 2, 40.0, 13.333333333333332},
        {"no slots become one", 0, SlotHeight::Small, 1, 100.0 / 1.5, 100.0 / 1.5 * 0.2},
        {"three large slots", 3, SlotHeight::Large, 3, 100.0 / 3.5, 100.0 / 3.5 * 0.5},
    };
    for (const Case& c : cases) {
        CSplitLine line;
        line.dovetail = true;
        line.slots = c.slots;
        line.slotHeight = c.height;
        // Sharp corners keep the vertex count predictable; the checks below index straight into
        // the list.
        line.rounding = SlotRounding::None;
        line.start = CPoint2D(0, 0);
        line.end = CPoint2D(100, 0);
        // BuildCut works from start and end alone here, so these cases need no parts and no
        // Update.
        ASSERT_TRUE(line.BuildCut()) << c.name;
        EXPECT_EQ(line.slots, c.storedSlots) << c.name;
        EXPECT_DOUBLE_EQ(line.slotHeightValue, c.h) << c.name;
        EXPECT_EQ(line.roundingRadius, 0.0) << c.name;
        const std::vector<CPoint2D> v = Vertices(line.cut);
        // The two ends plus four corners per slot, so two slots give 10 vertices.
        ASSERT_EQ(v.size(), static_cast<std::size_t>(2 + 4 * c.storedSlots)) << c.name;
        EXPECT_NEAR(v.back().x, 100.0, 1e-9) << c.name;
        EXPECT_NEAR(v.back().y, 0.0, 1e-9) << c.name;
        // Each slot: base opening e/2 - h/2, top e/2 + h/2, height h.
        for (int k = 0; k < c.storedSlots; ++k) {
            // Skips the start point and then four corners per slot: slot 0 begins at 1, slot 1 at
            // 5. Within a slot the outer two corners form the base and the inner two the top.
            const std::size_t i = 1 + 4 * static_cast<std::size_t>(k);
            // With e = 40 and h = 13.33 the base is 20 - 6.67 = 13.33 wide and the top 26.67; the
            // wider top is what makes the slots interlock.
            EXPECT_NEAR(v[i + 3].x - v[i].x, c.e / 2 - c.h / 2, 1e-9) << c.name;
            EXPECT_NEAR(v[i + 2].x - v[i + 1].x, c.e / 2 + c.h / 2, 1e-9) << c.name;
            EXPECT_NEAR(v[i + 1].y, c.h, 1e-9) << c.name;
        }
    }
    CSplitLine medium;
    medium.dovetail = true;
    medium.rounding = SlotRounding::None;
    medium.end = CPoint2D(100, 0);
    ASSERT_TRUE(medium.BuildCut());
    const std::vector<CPoint2D> v = Vertices(medium.cut);
    EXPECT_DOUBLE_EQ(v[4].x - v[1].x, 13.333333333333334);
    EXPECT_DOUBLE_EQ(v[3].x - v[2].x, 26.666666666666664);
}

TEST(SplitLine, CutsRunFromStartToEndWhateverTheirDirection)
{
    CSplitLine line;
    line.dovetail = true;
    line.start = CPoint2D(10, 10);
    // An upright cut, 100 long, so a builder that only handled cuts along x would fail here.
    line.end = CPoint2D(10, 110);
    ASSERT_TRUE(line.BuildCut());
    // The line keeps its default medium rounding, a sixth of the slot height: 13.33 / 6 is about
    // 2.22.
    EXPECT_NEAR(line.roundingRadius, line.slotHeightValue / 6.0, 1e-12);
    CPoint2D s, e;
    ASSERT_TRUE(line.cut.GetEndPoint(0, s));
    ASSERT_TRUE(line.cut.GetEndPoint(1, e));
    EXPECT_NEAR(s.x, 10.0, 1e-9);
    EXPECT_NEAR(e.x, 10.0, 1e-9);
    EXPECT_NEAR(e.y, 110.0, 1e-9);
    // The rounded corners keep the length close to the sharp one's.
    EXPECT_GT(GetMeasure(line.cut), 100.0);
}

TEST(SplitLine, AnglesAreBroughtIntoTheHalfTurn)
{
    CQVKCurves parts;
    SquareRegion(parts, 0, 0, 10);
    CSplitLine line;
    line.position = CPoint2D(5, 5);
    line.angle = 2.0;
    line.Update(parts);
    // A line has no direction, so 2.0 and 2.0 - pi = -1.1416 describe the same cut.
    EXPECT_NEAR(line.angle, -1.141592653589794, 1e-12);
}

TEST(SplitLine, LinesThatDoNotCrossTwiceStayInvalid)
{
    struct Case {
        const char* name;
        CPoint2D position;
        double angle;
    } cases[] = {
        {"misses the part", CPoint2D(0, 50), 0.0},
        {"touches a corner only", CPoint2D(0, 20), 0.7853981633974483},
    };
    for (const Case& c : cases) {
        CQVKCurves parts;
        SquareRegion(parts, 0, 0, 10);
        CSplitLine line;
        line.position = c.position;
        line.angle = c.angle;
        line.Update(parts);
        EXPECT_FALSE(line.valid) << c.name;
        EXPECT_EQ(line.sides.GetSize(), 0) << c.name;
        // Applying an invalid line must do nothing: the part stays whole, with its area of 100.
        line.Apply(parts);
        ASSERT_EQ(parts.GetSize(), 1) << c.name;
        EXPECT_DOUBLE_EQ(TotalArea(parts), 100.0) << c.name;
    }
}

TEST(SplitLine, SplittingTwoPartsGivesFourPiecesOfTheSameArea)
{
    struct Case {
        const char* name;
        bool dovetail;
        double angle;
    } cases[] = {
        {"straight across", false, 0.0},
        {"dovetailed across", true, 0.0},
        {"slanted", false, 0.1},
    };
    for (const Case& c : cases) {
        CQVKCurves parts;
        // The slots stay inside the parts, clear of their sides.
        SquareRegion(parts, 0, 0, 45);
        // Together the parts span 100 by 45 with a gap from 45 to 55, so a single cut has to pass
        // through both.
        SquareRegion(parts, 55, 0, 45);
        CSplitLine line;
        line.position = CPoint2D(50, 20);
        line.angle = c.angle;
        line.dovetail = c.dovetail;
        line.Update(parts);
        ASSERT_TRUE(line.valid) << c.name;
        // The frame is the parts' common box grown by 10 on every side, hence the 120 by 65
        // expected for the two sides together.
        ASSERT_EQ(line.sides.GetSize(), 2) << c.name;
        // The two sides cover the frame round the parts.
        EXPECT_NEAR(TotalArea(line.sides), 120.0 * 65.0, 1e-6) << c.name;
        // The frame runs from -10 to 55 and the cut lies at 20, leaving strips 30 and 35 high.
        // Each of the two tabs has a mean width of 20 and height h = 13.33, which moves about 533
        // from the upper side to the lower: 4133 - 3667 = 467. The tolerance of 0.5 leaves room
        // for the rounded corners.
        if (c.dovetail) {
            // The tabs of the cut belong to the side below it.
            EXPECT_NEAR(
                std::abs(GetArea(*line.sides.GetAt(0))) - std::abs(GetArea(*line.sides.GetAt(1))),
                120.0 * 30.0 + 2 * 20.0 * line.slotHeightValue - (120.0 * 35.0 - 2 * 20.0 * line.slotHeightValue), 0.5)
                << c.name;
        }
        line.Apply(parts);
        // However the pieces fall, no material is lost.
        EXPECT_NEAR(TotalArea(parts), 2 * 45.0 * 45.0, 1e-3) << c.name;
        EXPECT_EQ(parts.GetSize(), 4) << c.name;
    }
}

TEST(SplitLine, UpdatingForOneEntityLeavesItWithItsOwner)
{
    CQVKCurves parts;
    SquareRegion(parts, 0, 0, 10);
    CSplitLineArray lines;
    // Both lines are upright by default; the one at x = 5 crosses the square and the one at x = 50
    // misses it.
    lines.AddNew()->position = CPoint2D(5, 5);
    lines.AddNew()->position = CPoint2D(50, 5);
    // Takes a single entity instead of a collection and must not take ownership of it, which is
    // why the size of parts is checked afterwards.
    lines.UpdateAllForEntity(*parts.GetAt(0));
    EXPECT_TRUE(lines.GetAt(0)->valid);
    EXPECT_FALSE(lines.GetAt(1)->valid);
    EXPECT_EQ(parts.GetSize(), 1);
    EXPECT_NEAR(lines.GetAt(0)->start.x, 5.0, 1e-9);
    EXPECT_NEAR(lines.GetAt(0)->end.y, 10.0, 1e-9);
    CSplitLineArray copy;
    copy.CopyFrom(lines);
    // CopyFrom has already brought two lines, so the added copy gets index 2.
    EXPECT_EQ(copy.AddCopy(*lines.GetAt(0)), 2);
    // Emptying the source shows that the copies, including their side regions, do not depend on
    // it.
    lines.RemoveAll();
    ASSERT_EQ(copy.GetSize(), 3);
    EXPECT_EQ(copy.GetAt(2)->sides.GetSize(), 2);
    // What remains is the invalid line at x = 50, which cuts nothing, and the added copy at x = 5,
    // which splits the square in two.
    copy.RemoveAt(0);
    copy.ApplyAll(parts);
    EXPECT_EQ(parts.GetSize(), 2);
    EXPECT_NEAR(TotalArea(parts), 100.0, 1e-6);
}

// The areas of the pieces shapely cuts from the part by the same polyline,
// run on past start and end; sorted; empty when shapely cannot answer.
std::vector<double> ShapelyPieceAreas(CCurve& part, CSplitLine& line)
{
    std::vector<CPoint2D> cut = Vertices(line.cut);
    // The cut is prolonged by its own full length at each end, so that it properly crosses the
    // outline. One that merely ended on the boundary could leave shapely with an undivided part
    // because of rounding.
    const double ux = line.end.x - line.start.x, uy = line.end.y - line.start.y;
    std::ostringstream s;
    // Seventeen digits carry a double through text unchanged, so both sides work on the same
    // coordinates.
    s.precision(17);
    s << "from shapely.geometry import Polygon, LineString\nfrom shapely.ops import split\n";
    s << "part = Polygon([";
    for (const CPoint2D& p : Vertices(part))
        s << "(" << p.x << ", " << p.y << "), ";
    s << "])\ncut = LineString([(" << line.start.x - ux << ", " << line.start.y - uy << "), ";
    for (const CPoint2D& p : cut)
        s << "(" << p.x << ", " << p.y << "), ";
    s << "(" << line.end.x + ux << ", " << line.end.y + uy << ")])\n";
    // One area per line in ascending order, the same order the caller sorts its own pieces into.
    s << "for a in sorted(g.area for g in split(part, cut).geoms): print(repr(a))\n";
    std::istringstream answer(model_test::RunSystemPython(s.str()));
    std::vector<double> areas;
    // Reading stops at the first thing that is not a number, so missing or failed output gives an
    // empty or short list, which the caller's size check reports.
    for (double a; answer >> a;)
        areas.push_back(a);
    return areas;
}

TEST(SplitLine, DovetailCutsGiveThePiecesShapelyCuts)
{
    struct Case {
        const char* name;
        double width, height;
        CPoint2D position;
        double angle;
        int32_t slots, slotHeight, rounding;
    } cases[] = {
        {"one medium slot, upright", 100, 100, CPoint2D(50, 50), 1.5707963267948966, 1, SlotHeight::Medium,
         SlotRounding::None},
        {"two large slots across", 100, 60, CPoint2D(40, 30), 0.0, 2, SlotHeight::Large, SlotRounding::None},
        {"three small slots, slanted", 120, 90, CPoint2D(60, 45), 0.3, 3, SlotHeight::Small, SlotRounding::None},
        {"two slots, steep", 80, 150, CPoint2D(40, 70), 1.2, 2, SlotHeight::Medium, SlotRounding::None},
        {"rounded slots", 100, 100, CPoint2D(50, 50), 1.5707963267948966, 2, SlotHeight::Medium, SlotRounding::Large},
        {"rounded slots, slanted", 120, 90, CPoint2D(60, 45), -0.4, 3, SlotHeight::Large, SlotRounding::Small},
    };
    for (const Case& c : cases) {
        CQVKCurves parts;
        CCurve outline(-1);
        outline.BeginPolyline(0, 0);
        outline.AddPoint(c.width, 0);
        outline.AddPoint(c.width, c.height);
        outline.AddPoint(0, c.height);
        outline.AddPoint(0, 0);
        CCurve* part = parts.AddNewCurve(nullptr);
        ASSERT_EQ(MakeRegion(*part, outline, true, false, false), 1) << c.name;
        // Shapely needs the uncut outline, so it is copied before Apply replaces the part by its
        // pieces. The part pointer is not used after that.
        CCurve whole;
        whole.Copy(*part);
        CSplitLine line;
        line.position = c.position;
        line.angle = c.angle;
        line.dovetail = true;
        line.slots = c.slots;
        line.slotHeight = c.slotHeight;
        line.rounding = c.rounding;
        line.Update(parts);
        ASSERT_TRUE(line.valid) << c.name;
        line.Apply(parts);
        // Has to stop the test on failure, since both pieces are fetched by index below.
        ASSERT_EQ(parts.GetSize(), 2) << c.name << ": the part was not split";
        // The tolerance grows with the part: for 100 by 100 it is 0.01.
        EXPECT_NEAR(TotalArea(parts), c.width * c.height, 1e-6 * c.width * c.height) << c.name;
        std::vector<double> ours = {std::abs(GetArea(*parts.GetAt(0))), std::abs(GetArea(*parts.GetAt(1)))};
        std::sort(ours.begin(), ours.end());
        // The script joins bare points with straight lines and cannot express rounded corners, so
        // these cases are checked only for total area and for unequal pieces.
        if (c.rounding != SlotRounding::None) {
            // The rounded slots still interlock: neither piece is a plain half.
            EXPECT_GT(std::abs(ours[1] - ours[0]), 1.0) << c.name;
            continue;
        }
        const std::vector<double> expected = ShapelyPieceAreas(whole, line);
        // An empty answer fails here with its own message and keeps the two index reads below in
        // range.
        ASSERT_EQ(expected.size(), 2u) << c.name << ": shapely did not answer";
        EXPECT_NEAR(ours[0], expected[0], 1e-6) << c.name;
        EXPECT_NEAR(ours[1], expected[1], 1e-6) << c.name;
    }
}

}  // namespace
