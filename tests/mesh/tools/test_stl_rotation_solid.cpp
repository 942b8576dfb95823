// The rotation-solid tool without its window: the section chosen through
// the port (scripted here), the minimal radius, what the section view shows,
// rings and cylindric solids swept and placed, and refused sweeps.

#include "ToolFixtures.h"

#include "mesh/tools/CStlRotationSolid.h"

#include "tests/core/model/EntityShapes.h"

#include <cmath>

using namespace tools_test;

namespace {

class StlRotationSolid : public ToolTest {
protected:
    void TearDown() override { SetStlSectionChooser(nullptr); }
};

// The port answers with the given section and keeps what it was asked.
struct ScriptedChooser {
    std::unique_ptr<CCurve> answer;
    std::vector<std::pair<int, bool>> asked;

    void Install()
    {
        SetStlSectionChooser([this](int title, bool closed, CCurve& section) {
            asked.emplace_back(title, closed);
            if (answer == nullptr)
                return false;
            section.Copy(*answer);
            return true;
        });
    }
};

std::unique_ptr<CCurve> ClosedRectangle(double w, double h)
{
    return entity_test::Polyline({{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}});
}

}  // namespace

TEST_F(StlRotationSolid, MinimalRadiusAndTheSectionView)
{
    ScriptedChooser chooser;
    chooser.Install();
    CStlRotationSolid tool;
    EXPECT_FALSE(tool.CanCreate());
    tool.SetType(StlRotationType::Toroidal);
    chooser.answer = ClosedRectangle(20, 30);
    ASSERT_TRUE(tool.ChooseSection());
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0], std::make_pair(64742, true));
    EXPECT_TRUE(tool.CanCreate());

    // A closed 20 x 30 section: 20.01 in all four rows.
    tool.SetMinimalRadius();
    for (double r : tool.radii)
        EXPECT_DOUBLE_EQ(r, 20.01);
    StlSectionView view = tool.SectionView();
    ASSERT_NE(view.section, nullptr);
    const CRect2D placed = view.section->GetExtents();
    EXPECT_NEAR(placed.left, 0.01, 1e-9);
    EXPECT_NEAR(placed.right, 20.01, 1e-9);
    EXPECT_NEAR(placed.bottom, 0.0, 1e-9);
    EXPECT_TRUE(view.closing.empty());
    EXPECT_NEAR(view.axis.from.y, 33.0, 1e-9);
    EXPECT_NEAR(view.axis.to.y, -3.0, 1e-9);
    EXPECT_DOUBLE_EQ(view.axis.from.x, 0.0);

    // Open sections: an end on the left edge touches the axis; both ends off it keep clear.
    const struct {
        std::initializer_list<std::pair<double, double>> points;
        double radius;
    } open[] = {
        {{{0, 0}, {10, 0}, {10, 20}, {0, 20}}, 10.0},
        {{{5, 0}, {10, 0}, {10, 20}, {0, 20}}, 10.0},
        {{{5, 0}, {0, 10}, {5, 20}}, 5.01},
    };
    tool.SetType(StlRotationType::Cylindric);
    EXPECT_FALSE(tool.CanCreate());  // the type changed: the section goes
    for (const auto& c : open) {
        chooser.answer = entity_test::Polyline(c.points);
        ASSERT_TRUE(tool.ChooseSection());
        EXPECT_FALSE(chooser.asked.back().second);
        tool.SetMinimalRadius();
        EXPECT_NEAR(tool.radii[3], c.radius, 1e-12);
    }
    // The open section's ends joined to the axis.
    view = tool.SectionView();
    ASSERT_EQ(view.closing.size(), 2u);
    EXPECT_DOUBLE_EQ(view.closing[0].from.x, 0.0);
    EXPECT_NEAR(view.closing[0].to.x, 5.01, 1e-9);
    EXPECT_NEAR(view.closing[1].to.y, 20.0, 1e-9);

    // A cancelled choice keeps the section.
    chooser.answer.reset();
    EXPECT_FALSE(tool.ChooseSection());
    EXPECT_TRUE(tool.CanCreate());
}

TEST_F(StlRotationSolid, SweptSolidsPlacedListedAndRefused)
{
    CStlRotationSolid tool;
    // A rectangle 10 wide from the axis, open: a cylinder of radius 10 and height 20.
    tool.section = entity_test::Polyline({{0, 0}, {10, 0}, {10, 20}, {0, 20}});
    tool.radii[0] = 10;
    tool.name = "column";
    tool.position = {100, 0, 0};
    ASSERT_TRUE(tool.Create());
    CStlSolid& column = *tool.Entry(0)->solids[0];
    EXPECT_NEAR(mesh_test::Volume(column), M_PI * 100 * 20, M_PI * 100 * 20 * 0.01);
    const C3DBox box = column.GetExtents();
    EXPECT_NEAR(box.minX, 90, 1e-6);
    EXPECT_NEAR(box.maxX, 110, 1e-6);
    EXPECT_NEAR(box.SizeZ(), 20, 1e-9);
    EXPECT_EQ(tool.Entry(0)->name, "column.stl");
    EXPECT_EQ(column.name, "column");
    for (double r : tool.radii)
        EXPECT_DOUBLE_EQ(r, 10.0);  // the circular path

    // A ring of the closed 20 x 30 section at radius 50.
    tool.SetType(StlRotationType::Toroidal);
    tool.section = ClosedRectangle(20, 30);
    tool.radii[0] = 50;
    tool.position = {0, 0, 0};
    tool.name = "ring";
    ASSERT_TRUE(tool.Create());
    const double ring = 600 * 2 * M_PI * 40;
    EXPECT_NEAR(mesh_test::Volume(*tool.Entry(1)->solids[0]), ring, ring * 0.01);

    // Selecting the first takes its type, section and radii back.
    tool.Select(0);
    EXPECT_EQ(tool.type, StlRotationType::Cylindric);
    EXPECT_DOUBLE_EQ(tool.radii[0], 10.0);
    EXPECT_EQ(tool.name, "column");
    tool.Select(1);
    EXPECT_EQ(tool.type, StlRotationType::Toroidal);

    // A ring not narrower than its radius cannot be made: said, the list unchanged.
    tool.radii[0] = 15;
    TestReporter().messages.clear();
    EXPECT_FALSE(tool.Create());
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages.back().id, 64715);
    EXPECT_FALSE(tool.Apply(1));
    EXPECT_EQ(tool.Count(), 2);
    EXPECT_NEAR(mesh_test::Volume(*tool.Entry(1)->solids[0]), ring, ring * 0.01);
}
