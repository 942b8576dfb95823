// The section contours a stack entry hands the cut writers: the kerf offset
// against shapely's buffer of the section, a turning TwistRot section's offset
// point for point, the turn of a TwistRot section by the part's angle, and the
// rotation values of a twisted STL section with the points of its twist graph.

#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "core/model/entities/CCurve.h"
#include "tests/cam/parts3d/StackedShapes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace stacked_test;

namespace {

// Walk tolerance of the offsets compared with shapely (mm).
constexpr double kWalk = 0.01;
// Areas agree within this part of shapely's.
constexpr double kAreaShare = 0.003;

bool HaveShapely()
{
    return std::system("/usr/bin/python3 -c 'import shapely' >/dev/null 2>&1") == 0;
}

std::string PythonPoints(const CPointList& points)
{
    std::ostringstream out;
    out.precision(17);
    out << "[";
    for (const auto& p : points)
        out << "(" << p->x << "," << p->y << "),";
    out << "]";
    return out.str();
}

// The area shapely gives the section (the open contour closed along the axis)
// grown by distance with round joins, on the side of the axis the section lies.
double ShapelyOffsetArea(const CPointList& contour, double distance)
{
    const std::string script = "from shapely.geometry import Polygon, box; p = Polygon(" + PythonPoints(contour) +
                               "); print(repr(p.buffer(" + std::to_string(distance) +
                               ", resolution=256).intersection(box(0, -1e4, 1e4, 1e4)).area))";
    return std::stod(CommandOutput("/usr/bin/python3 -c \"" + script + "\""));
}

// The shoelace area of the polyline closed along the axis (x = 0).
double AreaClosedOnAxis(const CPointList& points)
{
    std::vector<std::pair<double, double>> ring;
    for (const auto& p : points)
        ring.push_back({p->x, p->y});
    ring.push_back({0.0, ring.back().second});
    ring.push_back({0.0, ring.front().second});
    double twice = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& a = ring[i];
        const auto& b = ring[(i + 1) % ring.size()];
        twice += a.first * b.second - b.first * a.second;
    }
    return std::fabs(twice) / 2.0;
}

CPointList Points(std::initializer_list<std::pair<double, double>> xy)
{
    CPointList out;
    for (const auto& [x, y] : xy)
        out.AddPoint(x, y);
    return out;
}

}  // namespace

TEST(StackedSections, KerfOffsetIsTheBufferOfTheSection)
{
    if (!HaveShapely())
        GTEST_SKIP() << "python3 with shapely is not installed";
    // Open sections from the axis out and back, climbing along it.
    const struct {
        const char* name;
        CPointList contour;
        double kerf;
    } cases[] = {
        {"square", Points({{0, 0}, {20, 0}, {20, 20}, {0, 20}}), 1.0},
        {"slot narrower than the kerf closes",
         Points({{0, 0}, {20, 0}, {20, 19.25}, {12, 19.25}, {12, 20.75}, {20, 20.75}, {20, 40}, {0, 40}}), 1.0},
        {"comb keeps its gaps",
         Points({{0, 0},
                 {20, 0},
                 {20, 4},
                 {10, 4},
                 {10, 8},
                 {20, 8},
                 {20, 12},
                 {10, 12},
                 {10, 16},
                 {20, 16},
                 {20, 20},
                 {0, 20}}),
         1.0},
        {"comb with gaps closed",
         Points({{0, 0},
                 {20, 0},
                 {20, 4},
                 {10, 4},
                 {10, 7},
                 {20, 7},
                 {20, 11},
                 {10, 11},
                 {10, 14},
                 {20, 14},
                 {20, 18},
                 {0, 18}}),
         2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CCurve> piece = OffsetSectionContour(c.contour, c.kerf);
        ASSERT_NE(piece, nullptr) << "one piece";
        const CPointList walked = WalkCurvePoints(*piece, kWalk);
        ASSERT_GE(walked.GetSize(), 2);
        const double expected = ShapelyOffsetArea(c.contour, c.kerf);
        EXPECT_NEAR(AreaClosedOnAxis(walked), expected, kAreaShare * expected);
        // It starts and ends on the axis, a kerf beyond the section's ends.
        EXPECT_NEAR(walked.GetAt(0)->x, 0.0, 1e-6);
        EXPECT_NEAR(walked.GetAt(0)->y, c.contour.GetAt(0)->y - c.kerf, 1e-6);
        EXPECT_NEAR(walked.GetLast()->y, c.contour.GetLast()->y + c.kerf, 1e-6);
    }
}

TEST(StackedSections, TurningTwistRotSectionKeepsOnePointPerContourPointAndItsAngle)
{
    CStackedParts stack;
    CStackedPartEntry* e = stack.AddTwistRotPart(-1, MakeTwistRot(), "Twisted");
    e->GetTwistRotPart()->params.twistAngle = {0.0, 0.8};
    ASSERT_TRUE(e->GetTwistRotPart()->Generate());
    const C3DPolyline& track = *e->GetTwistRotPart()->m_cutTracks[0];
    ASSERT_GT(std::fabs(track.back()->z - track.front()->z), 0.1) << "the section turns along the part";
    C3DPolyline contour, lead, offset;
    ASSERT_TRUE(e->BuildCutSection(0, 1.5, contour, lead, offset, false));
    ASSERT_EQ(offset.GetSize(), lead.GetSize());
    double outward = 0.0;
    for (int k = 0; k < lead.GetSize(); ++k) {
        EXPECT_DOUBLE_EQ(offset[k]->z, lead[k]->z) << k;
        outward += offset[k]->x - lead[k]->x;
    }
    EXPECT_GT(outward, 0.0) << "away from the axis";
}

TEST(StackedSections, TwistRotSectionTurnsByThePartsAngleInItsPlane)
{
    const struct {
        double angle, kxy, kz, gap;
    } cases[] = {{0.0, 1.0, 1.0, 0.0}, {0.0, 1.5, 0.5, 0.0}, {0.3, 1.0, 1.0, 0.0}, {-0.7, 2.0, 1.25, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        CStackedParts stack;
        stack.AddStlPart(-1, MakeStlPart(), "Below");
        CStackedPartEntry* e = stack.AddTwistRotPart(-1, MakeTwistRot(), "Twist");
        e->angle = c.angle;
        e->kxy = c.kxy;
        e->kz = c.kz;
        stack.UpdateLayout();
        const C3DPolyline& track = *e->GetTwistRotPart()->m_cutTracks[0];
        C3DPolyline contour, lead, offset;
        ASSERT_TRUE(e->BuildCutSection(0, 0.0, contour, lead, offset, false));
        ASSERT_EQ(contour.GetSize(), track.GetSize());
        const double cs = std::cos(c.angle), sn = std::sin(c.angle);
        for (int k = 0; k < track.GetSize(); ++k) {
            const double x = track[k]->x * c.kxy, y = track[k]->y * c.kz;
            EXPECT_NEAR(contour[k]->x, cs * x - sn * y, 1e-9) << k;
            EXPECT_NEAR(contour[k]->y, sn * x + cs * y + e->startPosition, 1e-9) << k;
            EXPECT_DOUBLE_EQ(contour[k]->z, track[k]->z) << "the angle coordinate stays the part's";
        }
    }
}

TEST(StackedSections, TwistedStlSectionTakesItsValuesFromTheTwistGraph)
{
    CStackedParts stack;
    CStackedPartEntry* e = stack.AddStlPart(-1, MakeStlPart(4, 40.0, 30.0, 20.0), "Box");
    CStlPart& part = *e->GetStlPart();
    const double length = part.GetHeight();
    ASSERT_DOUBLE_EQ(length, 20.0);
    CStlRotation& r = part.rotations[0];
    // Law (angle, per-mille height): 0 at the bottom, 0.4 half way, 0.1 at the top.
    r.twistLaw.RemoveAll();
    r.twistLaw.AddPoint(0.0, 0.0);
    r.twistLaw.AddPoint(0.4, 500.0);
    r.twistLaw.AddPoint(0.1, 1000.0);
    r.twisted = 1;
    r.RebuildTwistGraph();
    const auto law = [&](double y) {
        const double h = y / length * 1000.0;
        if (h < 0.0 || h > 1000.0)
            return r.angle;  // the line at that height misses the graph
        return h <= 500.0 ? 0.4 * h / 500.0 : 0.4 + (0.1 - 0.4) * (h - 500.0) / 500.0;
    };
    C3DPolyline contour, lead, offset;
    ASSERT_TRUE(e->BuildCutSection(0, 0.0, contour, lead, offset, false));
    const int n = r.cutPath.GetSize();
    ASSERT_EQ(contour.GetSize(), n + 1) << "the contour's points, then one for the law's inner point";
    for (int k = 0; k < n; ++k) {
        EXPECT_DOUBLE_EQ(contour[k]->x, r.cutPath.GetAt(k)->x) << k;
        EXPECT_DOUBLE_EQ(contour[k]->y, r.cutPath.GetAt(k)->y) << k;
        EXPECT_NEAR(contour[k]->z, law(contour[k]->y), 1e-12) << k;
    }
    // Half way up, where the outline crosses the height of the law's bend.
    const C3DPoint& bend = *contour.back();
    EXPECT_DOUBLE_EQ(bend.y, 10.0);
    EXPECT_DOUBLE_EQ(bend.z, 0.4);
    EXPECT_DOUBLE_EQ(bend.x, r.cutPath.GetBounds().right);
    // The lead points take the value at their own height.
    ASSERT_EQ(lead.GetSize(), n + 3);
    EXPECT_NEAR(lead[0]->z, law(lead[0]->y), 1e-12);
    EXPECT_NEAR(lead[n + 1]->z, law(lead[n + 1]->y), 1e-12);
    // A bend within a millimetre of the start cutout gets no point.
    part.cutoutOffset[0] = 9.5;
    ASSERT_TRUE(e->BuildCutSection(0, 0.0, contour, lead, offset, false));
    EXPECT_EQ(contour.GetSize(), n);
    // A plain rotation keeps its one angle everywhere.
    part.cutoutOffset[0] = 0.0;
    r.twisted = 0;
    r.angle = 0.25;
    ASSERT_TRUE(e->BuildCutSection(0, 0.0, contour, lead, offset, false));
    ASSERT_EQ(contour.GetSize(), n);
    for (const auto& p : contour)
        EXPECT_EQ(p->z, 0.25);
}
