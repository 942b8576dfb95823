// The body a hot wire cuts between two faces: the paired rows thinned as
// far as the chord tolerance allows, and the faces and walls closed into a
// solid that independent readers find whole.

#include "ToolFixtures.h"

#include "mesh/CStlSolid.h"
#include "mesh/tools/StlTaperedSolid.h"

#include <cmath>

using namespace tools_test;

namespace {

// A w x h rectangle clockwise seen from +z, sampled every step, closed; at height z.
std::vector<C3DPoint> RectangleRow(double w, double h, double step, double z, double x0 = 0, double y0 = 0)
{
    const C3DPoint corners[] = {{x0, y0, z}, {x0, y0 + h, z}, {x0 + w, y0 + h, z}, {x0 + w, y0, z}, {x0, y0, z}};
    std::vector<C3DPoint> row;
    for (int c = 0; c < 4; ++c) {
        const C3DPoint& a = corners[c];
        const C3DPoint& b = corners[c + 1];
        const int n = static_cast<int>(std::round((std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) / step));
        for (int i = 0; i < n; ++i)
            row.emplace_back(a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n, z);
    }
    row.push_back(corners[4]);
    return row;
}

std::vector<C3DPoint> Reversed(std::vector<C3DPoint> row)
{
    std::reverse(row.begin(), row.end());
    return row;
}

}  // namespace

TEST(StlTaperedSolid, ThinningKeepsCornersAndWhatTheToleranceNeeds)
{
    // The same rectangle on both faces: only the corners and the ends stay.
    std::vector<C3DPoint> left = RectangleRow(40, 30, 2, 0);
    std::vector<C3DPoint> right = RectangleRow(40, 30, 2, 100);
    ASSERT_EQ(left.size(), 71u);
    ThinPairedRows(left, right, 0.01);
    ASSERT_EQ(left.size(), 5u);
    EXPECT_EQ(right.size(), 5u);
    EXPECT_DOUBLE_EQ(left[1].y, 30.0);
    EXPECT_DOUBLE_EQ(left[2].x, 40.0);

    // A circle sampled finely: a tighter tolerance keeps more points.
    const auto circle = [](double z) {
        std::vector<C3DPoint> row;
        for (int i = 0; i <= 360; ++i)
            row.emplace_back(50 * std::cos(-i * M_PI / 180), 50 * std::sin(-i * M_PI / 180), z);
        return row;
    };
    std::size_t kept[2] = {};
    const double tolerances[2] = {0.5, 0.01};
    for (int k = 0; k < 2; ++k) {
        std::vector<C3DPoint> p = circle(0);
        std::vector<C3DPoint> q = circle(10);
        ThinPairedRows(p, q, tolerances[k]);
        kept[k] = p.size();
        // Every point removed stays within the tolerance of the chord kept.
        for (std::size_t i = 0; i + 1 < p.size(); ++i) {
            const double chordAngle = std::acos((p[i].x * p[i + 1].x + p[i].y * p[i + 1].y) / 2500.0);
            EXPECT_LE(50 * (1 - std::cos(chordAngle / 2)), tolerances[k] + 1e-9);
        }
    }
    EXPECT_LT(kept[0], kept[1]);
    EXPECT_LT(kept[1], 361u);

    // Rows of different counts are left as they are.
    std::vector<C3DPoint> a = RectangleRow(10, 10, 1, 0);
    std::vector<C3DPoint> b = RectangleRow(10, 10, 2, 1);
    ThinPairedRows(a, b, 1);
    EXPECT_EQ(a.size(), 41u);
}

TEST(StlTaperedSolid, FacesAndWallsCloseTheBody)
{
    // An outline 40 x 30 with a 10 x 10 island, the same on both faces, 100 apart.
    std::vector<StlContourPair> contours = {
        {RectangleRow(40, 30, 2, 0), RectangleRow(40, 30, 2, 100)},
        {Reversed(RectangleRow(10, 10, 2, 0, 10, 10)), Reversed(RectangleRow(10, 10, 2, 100, 10, 10))},
    };
    for (bool reduce : {true, false}) {
        SCOPED_TRACE(reduce);
        CStlSolid solid;
        ASSERT_TRUE(BuildTaperedSolid(solid, contours, reduce, 0.01));
        EXPECT_NEAR(mesh_test::Volume(solid), (40 * 30 - 10 * 10) * 100.0, 1e-6);
        const C3DBox box = solid.GetExtents();
        EXPECT_NEAR(box.maxZ, 100.0, 1e-9);
        if (reduce) {
            EXPECT_LT(solid.triangles.size(), 60u);
        }
        if (!HaveAdmesh())
            continue;
        CStlFile file;
        file.solids.AddSolidCopy(solid);
        const fs::path path = TestHome() / "tapered.stl";
        ASSERT_TRUE(file.WriteBinary(path));
        const std::string report = Admesh(path, "-e");
        EXPECT_EQ(AdmeshFigure(report, "Total disconnected facets"), 0) << report;
        EXPECT_EQ(AdmeshFigure(report, "Backwards edges"), 0) << report;
    }
    // Rows of different counts give nothing.
    contours[1].right.pop_back();
    CStlSolid solid;
    EXPECT_FALSE(BuildTaperedSolid(solid, contours, false, 0.01));
    EXPECT_TRUE(solid.triangles.empty());
}
