// The machine side of the cutting project: final lists, the grid, the wire
// extended to the carriages, the limits test, the output lists and the
// block's place between the towers.

#include "ProjectShapes.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace parts3d_test;

namespace {

void Fill(CPointList& list, std::initializer_list<std::pair<double, double>> points)
{
    list.RemoveAll();
    for (const auto& [x, y] : points)
        list.AddPoint(x, y, 0);
}

// A placed two-part project with its single path.
void MakePathProject(CParts3D& project)
{
    MakeTwoPartProject(project);
    project.m_home = CPoint2D(0, 0, 1);
    project.PlaceParts(false);
    ASSERT_TRUE(project.CreateCuttingPath());
}

}  // namespace

TEST(Parts3DMachine, SinglePathFinalListsFlagOnlyTheFirstPointAndMoveByTheOffset)
{
    CParts3D project;
    MakePathProject(project);
    project.m_blockOffsetX = 7;
    project.m_blockOffsetY = 3;
    ASSERT_TRUE(project.BuildMachinePaths());
    const CPointList& path = project.GetPaths().GetAt(0)->GetSidePoints(0);
    const CPointList& final0 = project.m_final[0];
    ASSERT_EQ(final0.GetSize(), path.GetSize());
    EXPECT_EQ(project.m_final[1].GetSize(), path.GetSize());
    for (int k = 0; k < final0.GetSize(); ++k) {
        EXPECT_EQ(final0.GetAt(k)->flag, k == 0 ? 1 : 0) << k;
        EXPECT_DOUBLE_EQ(final0.GetAt(k)->x, path.GetAt(k)->x + 7) << k;
        EXPECT_DOUBLE_EQ(final0.GetAt(k)->y, path.GetAt(k)->y + 3) << k;
    }
    // Without the grid the grid block is the minimal block.
    EXPECT_DOUBLE_EQ(project.m_gridBlockX, project.m_minimalX);
    EXPECT_DOUBLE_EQ(project.m_gridBlockY, project.m_minimalY);
    EXPECT_FALSE(project.m_machineMarkers[0].IsEmpty());
}

TEST(Parts3DMachine, NoPathGivesNoFinalLists)
{
    CParts3D project;
    MakeTwoPartProject(project);
    EXPECT_FALSE(project.BuildMachinePaths());
    EXPECT_TRUE(project.m_final[0].IsEmpty());
    EXPECT_FALSE(project.ProjectToCarriages());
    EXPECT_FALSE(project.PrepareOutputs());
}

TEST(Parts3DMachine, GridCellOfThreeByTwoAndTheBlockItNeeds)
{
    CParts3D project;
    project.m_gridColumns = 3;
    project.m_gridRows = 2;
    project.m_gridSpacingX = 10;
    project.m_gridSpacingY = 10;
    project.m_gridBlockX = 300;
    project.m_gridBlockY = 100;
    // A union of 100 x 50 on both faces.
    for (CPointList& list : project.m_final)
        Fill(list, {{-20, 0}, {0, 0}, {20, 10}, {80, 10}, {80, 40}, {20, 40}, {100, 50}, {-20, 0}});
    TestReporter().messages.clear();
    project.ComputeGridCell(0);
    project.ComputeGridCell(1);
    EXPECT_DOUBLE_EQ(project.m_grid.cellX, 130.0);
    // Without the two travel points the union is 100 x 50.
    for (CPointList& list : project.m_final)
        Fill(list, {{0, 0}, {0, 0}, {20, 10}, {80, 10}, {80, 40}, {20, 40}, {100, 50}, {0, 0}});
    project.m_gridBlockX = 300;
    project.m_gridBlockY = 100;
    TestReporter().messages.clear();
    project.ComputeGridCell(0);
    project.ComputeGridCell(1);
    EXPECT_DOUBLE_EQ(project.m_grid.cellX, 110.0);
    EXPECT_DOUBLE_EQ(project.m_grid.cellY, 60.0);
    EXPECT_DOUBLE_EQ(project.m_gridNeededX, 330.0);
    EXPECT_DOUBLE_EQ(project.m_gridNeededY, 120.0);
    EXPECT_DOUBLE_EQ(project.m_gridBlockX, 331.0);
    EXPECT_DOUBLE_EQ(project.m_gridBlockY, 121.0);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64909);
    EXPECT_EQ(TestReporter().messages[0].text,
              "The Foam Block dimensions are too small to include the Parts.\nI'll apply the minimal size requested.");
}

TEST(Parts3DMachine, GridCopiesRowsFromTheTopInSerpentineOrder)
{
    CParts3D project;
    MakePathProject(project);
    project.m_gridOn = 1;
    project.m_gridColumns = 2;
    project.m_gridRows = 2;
    project.m_gridBlockX = 1000;
    project.m_gridBlockY = 1000;
    project.m_gridBackToHome = 1;
    ASSERT_TRUE(project.BuildMachinePaths());
    const int cell = project.GetPaths().GetAt(0)->GetSidePoints(0).GetSize();
    const CPointList& out = project.m_final[0];
    EXPECT_EQ(out.GetSize(), project.m_final[1].GetSize());
    // Four copies, the opening point, the turn, the closing point and home.
    EXPECT_EQ(out.GetSize(), 4 * (cell + 2) + 1 + 2 + 1 + 1);
    // The first copy lies in the top row on the left, the third (second row)
    // on the right: the second row runs right to left.
    // Each copy: the lead above its cell, the side connection, the path and
    // the same two back; after the opening point and, at the row's end, a turn
    // of two points.
    // The home point sees the top freely: each copy is the lead above its
    // cell, the path, and the lead again; at the end of the top row a turn of
    // two points.
    ASSERT_TRUE(project.m_grid.freeVertical);
    const int copy = cell + 2;
    const int first = 1;
    const int third = 1 + 2 * copy + 2;
    EXPECT_NEAR(out.GetAt(first + copy)->x - out.GetAt(first)->x, project.m_grid.cellX, 1e-9);
    EXPECT_NEAR(out.GetAt(first + copy)->y, out.GetAt(first)->y, 1e-9);
    // The third copy is the second row's first: one cell lower, on the right.
    EXPECT_NEAR(out.GetAt(first + 1)->y - out.GetAt(third + 1)->y, project.m_grid.cellY, 1e-9);
    EXPECT_NEAR(out.GetAt(third + 1)->x - out.GetAt(first + 1)->x, project.m_grid.cellX, 1e-9);
    // The fourth copy lies left of the third.
    EXPECT_NEAR(out.GetAt(third + 1)->x - out.GetAt(third + copy + 1)->x, project.m_grid.cellX, 1e-9);
    // Back home at the end, above the block, by a rapid move.
    EXPECT_EQ(out.GetLast()->flag, 1);
    EXPECT_DOUBLE_EQ(out.GetLast()->y, project.m_safeDistance + project.m_gridBlockY + project.m_blockOffsetY);
}

TEST(Parts3DMachine, TheWireIsExtendedToBothCarriagePlanes)
{
    struct Case {
        const char* name;
        CPoint2D left, right;
        double a, b, distance;
        double lx, ly, rx, ry;
    };
    const Case cases[] = {
        {"same point on both faces", {10, 20}, {10, 20}, 50, 150, 200, 10, 20, 10, 20},
        {"a slope doubles outside", {0, 0}, {100, 10}, 50, 150, 200, -50, -5, 150, 15},
        {"faces on the carriage planes", {1, 2}, {3, 4}, 0, 200, 200, 1, 2, 3, 4},
    };
    for (const Case& c : cases) {
        const std::array<CPoint2D, 2> ends = ExtendWireLine(c.left, c.right, c.a, c.b, c.distance);
        EXPECT_NEAR(ends[0].x, c.lx, 1e-12) << c.name;
        EXPECT_NEAR(ends[0].y, c.ly, 1e-12) << c.name;
        EXPECT_NEAR(ends[1].x, c.rx, 1e-12) << c.name;
        EXPECT_NEAR(ends[1].y, c.ry, 1e-12) << c.name;
    }
}

TEST(Parts3DMachine, CarriageListsKeepTheFlagsAndOutputsTakeTheAdvancedSettings)
{
    CParts3D project;
    Fill(project.m_final[0], {{0, 0}, {10, 0}, {10, 10}});
    Fill(project.m_final[1], {{0, 0}, {20, 0}, {20, 20}});
    project.m_final[0].GetAt(0)->flag = 1;
    project.m_final[1].GetAt(0)->flag = 1;
    project.m_blockZ = 100;
    project.m_leftGap = 50;
    project.m_carriageDistance = 200;
    ASSERT_TRUE(project.ProjectToCarriages());
    EXPECT_DOUBLE_EQ(project.m_carriage[0].GetAt(1)->x, 5.0);
    EXPECT_DOUBLE_EQ(project.m_carriage[1].GetAt(1)->x, 25.0);
    EXPECT_EQ(project.m_carriage[0].GetAt(0)->flag, 1);
    EXPECT_EQ(project.m_carriage[1].GetAt(2)->flag, 0);
    EXPECT_DOUBLE_EQ(project.m_carriageExtents[1].right, 25.0);
    EXPECT_DOUBLE_EQ(project.m_carriageExtents[1].top, 25.0);
    project.m_advanced.m_applyHomeIn = 1;
    project.m_advanced.m_xHomeIn[1] = -4;
    project.m_advanced.m_applyHomeOut = 1;
    project.m_advanced.m_kx[1] = 2;
    project.m_advanced.m_oy[1] = 1;
    ASSERT_TRUE(project.PrepareOutputs());
    const CPointList& right = project.m_output[1];
    ASSERT_EQ(right.GetSize(), 5);
    EXPECT_DOUBLE_EQ(right.GetAt(0)->x, -8.0);
    EXPECT_DOUBLE_EQ(right.GetAt(0)->y, 1.0);
    EXPECT_EQ(right.GetAt(0)->flag, 1);
    EXPECT_DOUBLE_EQ(right.GetAt(2)->x, 50.0);
    EXPECT_EQ(right.GetAt(2)->flag, 0);
    EXPECT_EQ(right.GetLast()->flag, 1);
    EXPECT_EQ(project.m_output[0].GetSize(), 5);
}

TEST(Parts3DMachine, LimitsTestNamesEachProblem)
{
    struct Case {
        const char* name;
        CRect2D left, right;  // left, top, right, bottom
        std::string message;
    };
    const Case cases[] = {
        {"left X from -5 to 100",
         {-5, 50, 100, 0},
         {0, 50, 100, 0},
         "Test NOT OK:\n\n- Left Carriage: the X path has negative values\n"},
        {"extents exactly the runs", {0, 200, 600, 0}, {0, 200, 600, 0}, "Test OK!"},
        {"right Y too long, left X out of range",
         {10, 50, 601, 0},
         {0, 201 + 1e-3, 10, 0},
         "Test NOT OK:\n\n- Left Carriage: the X path has values out of carriage range\n"
         "- Right Carriage: the Y path length is too long\n"},
    };
    for (const Case& c : cases) {
        CParts3D project;
        project.m_carriageRunX = 600;
        project.m_carriageRunY = 200;
        project.m_carriageExtents = {c.left, c.right};
        std::vector<std::string> problems;
        EXPECT_EQ(project.TestPathLimits(problems), c.message == "Test OK!") << c.name;
        EXPECT_EQ(CParts3D::GetTestMessage(problems), c.message) << c.name;
    }
}

TEST(Parts3DMachine, TheBlockBetweenTheTowers)
{
    CParts3D project;
    project.m_blockZ = 700;
    project.m_carriageDistance = 600;
    project.FitBlockBetweenTowers();
    EXPECT_DOUBLE_EQ(project.m_carriageDistance, 720.0);
    EXPECT_DOUBLE_EQ(project.m_leftGap, 10.0);
    EXPECT_DOUBLE_EQ(project.m_rightGap, 10.0);
    // A left gap beyond the room clamps; the sum stays the carriage distance.
    project.SetLeftGap(30);
    EXPECT_DOUBLE_EQ(project.m_leftGap, 20.0);
    EXPECT_DOUBLE_EQ(project.m_rightGap, 0.0);
    project.SetRightGap(5);
    EXPECT_DOUBLE_EQ(project.m_leftGap, 15.0);
    EXPECT_DOUBLE_EQ(project.m_rightGap, 5.0);
    // A roomy machine keeps its distance and shares it out.
    project.m_carriageDistance = 900;
    project.FitBlockBetweenTowers();
    EXPECT_DOUBLE_EQ(project.m_carriageDistance, 900.0);
    EXPECT_DOUBLE_EQ(project.m_leftGap, 100.0);
}

TEST(Parts3DMachine, OptimizeKeepsThePathsFiveMillimetresFromZero)
{
    CParts3D project;
    MakePathProject(project);
    project.m_leftGap = project.m_rightGap = 50;
    project.m_carriageDistance = 200;
    ASSERT_TRUE(project.OptimizePlacement());
    ASSERT_TRUE(project.BuildMachinePaths());
    ASSERT_TRUE(project.ProjectToCarriages());
    for (const CRect2D& e : project.m_carriageExtents) {
        EXPECT_GE(e.left, 4.0);
        EXPECT_GE(e.bottom, 4.0);
    }
    EXPECT_EQ(project.m_blockOffsetX, std::trunc(project.m_blockOffsetX));
}

TEST(Parts3DMachine, RowTravelPointLiesAsHighAsTheLeadPoints)
{
    for (double oy : {0.0, 30.0, -20.0}) {
        CParts3D project;
        MakeTwoPartProject(project);
        project.m_pathType = static_cast<int32_t>(PartsPathType::PerPart);
        project.PlaceParts(false);
        ASSERT_TRUE(project.CreateCuttingPath());
        project.m_blockOffsetY = oy;
        ASSERT_TRUE(project.BuildMachinePaths());
        const CPointList& out = project.m_final[0];
        ASSERT_GT(out.GetSize(), 3);
        const double lead = project.m_blockY + project.m_safeDistance + oy;
        EXPECT_DOUBLE_EQ(out.GetAt(0)->y, lead) << oy;
        EXPECT_DOUBLE_EQ(out.GetAt(1)->y, lead) << oy;
        EXPECT_DOUBLE_EQ(out.GetLast()->y, lead) << oy;
    }
}
