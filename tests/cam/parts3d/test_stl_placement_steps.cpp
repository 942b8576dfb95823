// The move and rotate steps of an STL part's placement, driven on an owner
// that records what it was asked to show.

#include "cam/parts3d/StlPlacementSteps.h"
#include "core/geometry/3d/CTransform3D.h"
#include "mesh/CStlSolid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double kTol = 1e-9;

// The transform and the solid are handed out by reference, so the steps work directly on the
// members that the tests read afterwards. Apply and view requests are logged in order; toggling
// the orthogonal flag is not logged. The box runs from the origin to (20, 40, 60), which puts its
// centre at (10, 20, 30).
class RecordingOwner : public IStlPlacementOwner {
public:
    RecordingOwner() { solid.MakeBox(20, 40, 60); }
    CTransform3D& PreviewTransform() override { return transform; }
    void ApplyPreviewTransform() override { calls.push_back("apply"); }
    void ShowFrontView() override { calls.push_back("front"); }
    void ShowLeftView() override { calls.push_back("left"); }
    bool IsOrthogonal() const override { return orthogonal; }
    void ToggleOrthogonal() override { orthogonal = !orthogonal; }
    CStlSolid& PlacedSolid() override { return solid; }

    CTransform3D transform;
    CStlSolid solid;
    bool orthogonal = false;
    std::vector<std::string> calls;
};

// TransformPoint changes its argument in place; taking p by value keeps the caller's point as it
// was.
C3DPoint Mapped(const CTransform3D& t, C3DPoint p)
{
    t.TransformPoint(p);
    return p;
}

void ExpectPoint(const C3DPoint& p, double x, double y, double z, const std::string& what)
{
    EXPECT_NEAR(p.x, x, kTol) << what;
    EXPECT_NEAR(p.y, y, kTol) << what;
    EXPECT_NEAR(p.z, z, kTol) << what;
}

// The matrix has three rows and four columns. Column 3 holds the translation and never equals a
// row index here, so it is expected to be zero.
void ExpectIdentity(const CTransform3D& t, const std::string& what)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(t.m[r][c], r == c ? 1.0 : 0.0, kTol) << what << " m[" << r << "][" << c << "]";
}

TEST(StlPlacementSteps, StartResetsThePreviewTakesTheBoxCentreAndShowsTheFront)
{
    RecordingOwner owner;
    // A preview that is already shifted makes the reset visible; a fresh transform could pass
    // without one.
    owner.transform.Translate(5, 6, 7, 0);
    StlPlacementSteps steps(&owner);
    steps.Start();
    ExpectIdentity(owner.transform, "after start");
    ExpectPoint(steps.Centre(), 10, 20, 30, "centre");
    // Start shows the front view but does not ask for the transform to be applied.
    EXPECT_EQ(owner.calls, std::vector<std::string>{"front"});
}

TEST(StlPlacementSteps, MoveSteps)
{
    const struct {
        const char* name;
        double step;
        double factor;
        StlPlacementChoice choice;
        bool moves;
        // The shift is step times factor, added along X but subtracted across Y: 2 x 15 gives +30
        // in X or -30 in Y, and 1 x -1 across Y gives +1.
        double dx, dy;
        const char* view;
    } cases[] = {
        {">>> step 2 along X", 2.0, 15.0, StlPlacementChoice::AlongX, true, 30.0, 0.0, "left"},
        {">>> step 2 across Y", 2.0, 15.0, StlPlacementChoice::AcrossY, true, 0.0, -30.0, "front"},
        {"<<< step 2 along X", 2.0, -15.0, StlPlacementChoice::AlongX, true, -30.0, 0.0, "left"},
        {"< step 1 across Y", 1.0, -1.0, StlPlacementChoice::AcrossY, true, 0.0, 1.0, "front"},
        {">> step 0.5 along X", 0.5, 5.0, StlPlacementChoice::AlongX, true, 2.5, 0.0, "left"},
        {"step 0", 0.0, 15.0, StlPlacementChoice::AlongX, false, 0.0, 0.0, ""},
        {"step 0 across Y", 0.0, -5.0, StlPlacementChoice::AcrossY, false, 0.0, 0.0, ""},
        {"below the least step", 5e-9, 15.0, StlPlacementChoice::AlongX, false, 0.0, 0.0, ""},
    };
    for (const auto& c : cases) {
        RecordingOwner owner;
        StlPlacementSteps steps(&owner);
        steps.Start();
        // Start has logged its own front view, which would otherwise lead the list compared below.
        owner.calls.clear();
        EXPECT_EQ(steps.Move(c.step, c.factor, c.choice), c.moves) << c.name;
        // The step below the limit would shift the point by 5e-9 x 15 = 7.5e-8. That is above
        // kTol, so a move wrongly made would be noticed here.
        ExpectPoint(Mapped(owner.transform, {1, 2, 3}), 1 + c.dx, 2 + c.dy, 3, c.name);
        // The order matters: the transform is applied before the view is shown. A refused step
        // must log nothing at all.
        const std::vector<std::string> expected =
            c.moves ? std::vector<std::string>{"apply", c.view} : std::vector<std::string>{};
        EXPECT_EQ(owner.calls, expected) << c.name;
    }
}

TEST(StlPlacementSteps, StepsComposeOntoThePreview)
{
    RecordingOwner owner;
    StlPlacementSteps steps(&owner);
    steps.Start();
    steps.Move(2.0, 15.0, StlPlacementChoice::AlongX);
    steps.Move(1.0, 5.0, StlPlacementChoice::AcrossY);
    steps.Move(2.0, -1.0, StlPlacementChoice::AlongX);
    // X collects 2 x 15 - 2 x 1 = 28 and Y gets -(1 x 5) = -5. A step that replaced the preview
    // instead of adding to it would leave only the last move, -2 in X.
    ExpectPoint(Mapped(owner.transform, {0, 0, 0}), 28, -5, 0, "three moves");
}

TEST(StlPlacementSteps, RotateSteps)
{
    // The box runs from (0,0,0) to (20,40,60): its centre (10,20,30) stays put.
    const struct {
        const char* name;
        double degrees;
        double factor;
        StlPlacementChoice choice;
        bool turns;
        // The first two cases make quarter turns, 6 x 15 and 18 x 5 degrees, on a point 10 away
        // from the centre. About X, (10, 20, 40) lands at the centre's height with Y at 10 or 30,
        // depending on the sense of turning.
        C3DPoint from;
        C3DPoint to;
        const char* view;
    } cases[] = {
        {"about X, 90 degrees", 6.0, 15.0, StlPlacementChoice::AcrossY, true, {10, 20, 40}, {10, 10, 30}, "front"},
        {"about Y, 90 degrees", 18.0, 5.0, StlPlacementChoice::AlongX, true, {20, 20, 30}, {10, 20, 20}, "left"},
        {"about X keeps the centre", 0.5, -1.0, StlPlacementChoice::AcrossY, true, {10, 20, 30}, {10, 20, 30}, "front"},
        {"about Y keeps the centre", 0.5, 15.0, StlPlacementChoice::AlongX, true, {10, 20, 30}, {10, 20, 30}, "left"},
        {"step 0", 0.0, 15.0, StlPlacementChoice::AcrossY, false, {1, 2, 3}, {1, 2, 3}, ""},
        {"step 0 about Y", 0.0, -1.0, StlPlacementChoice::AlongX, false, {1, 2, 3}, {1, 2, 3}, ""},
    };
    for (const auto& c : cases) {
        RecordingOwner owner;
        StlPlacementSteps steps(&owner);
        steps.Start();
        owner.calls.clear();
        EXPECT_EQ(steps.Rotate(c.degrees, c.factor, c.choice), c.turns) << c.name;
        const C3DPoint p = Mapped(owner.transform, c.from);
        // A quarter turn's sense depends on the rotation convention: the
        // distance from the centre and the plane of turning are what count.
        if (c.turns && (c.from.x != c.to.x || c.from.y != c.to.y || c.from.z != c.to.z)) {
            const C3DPoint centre = steps.Centre();
            // AcrossY turns about X, so X must not change; AlongX turns about Y, so Y must not
            // change.
            if (c.choice == StlPlacementChoice::AcrossY) {
                EXPECT_NEAR(p.x, c.to.x, kTol) << c.name;
                EXPECT_NEAR(std::abs(p.y - centre.y), std::abs(c.to.y - centre.y), kTol) << c.name;
                EXPECT_NEAR(p.z, c.to.z, kTol) << c.name;
            } else {
                EXPECT_NEAR(std::abs(p.x - centre.x), std::abs(c.to.x - centre.x), kTol) << c.name;
                EXPECT_NEAR(p.y, c.to.y, kTol) << c.name;
                EXPECT_NEAR(std::abs(p.z - centre.z), std::abs(c.to.z - centre.z), kTol) << c.name;
            }
        } else {
            // The centre itself and the refused steps have one possible result in either sense of
            // turning, so these points are compared exactly, within kTol.
            ExpectPoint(p, c.to.x, c.to.y, c.to.z, c.name);
        }
        const std::vector<std::string> expected =
            c.turns ? std::vector<std::string>{"apply", c.view} : std::vector<std::string>{};
        EXPECT_EQ(owner.calls, expected) << c.name;
    }
}

TEST(StlPlacementSteps, BackThenForwardReturnsThePreview)
{
    const struct {
        const char* name;
        StlPlacementChoice choice;
        double degrees;
        double back, forward;
    } cases[] = {
        {"< then > about X", StlPlacementChoice::AcrossY, 0.5, -1.0, 1.0},
        {"< then > about Y", StlPlacementChoice::AlongX, 0.5, -1.0, 1.0},
        {"<<< then >>> about X", StlPlacementChoice::AcrossY, 7.5, -15.0, 15.0},
        {"<< then >> about Y", StlPlacementChoice::AlongX, 3.0, -5.0, 5.0},
    };
    for (const auto& c : cases) {
        RecordingOwner owner;
        StlPlacementSteps steps(&owner);
        steps.Start();
        // Start from a preview already moved: the turns must cancel on top of it.
        steps.Move(2.0, 5.0, StlPlacementChoice::AlongX);
        // This is a copy, not a reference, because the next turn changes the owner's transform.
        const CTransform3D before = owner.transform;
        ASSERT_TRUE(steps.Rotate(c.degrees, c.back, c.choice)) << c.name;
        // Proves that the first turn did something; otherwise two calls without effect would pass
        // as cancelling out. Half a degree about X shifts the origin in Z by between 0.17 and
        // 0.18, as it lies 20 from the centre in Y.
        EXPECT_GT(std::abs(Mapped(owner.transform, {0, 0, 0}).z - Mapped(before, {0, 0, 0}).z), 1e-3) << c.name;
        ASSERT_TRUE(steps.Rotate(c.degrees, c.forward, c.choice)) << c.name;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(owner.transform.m[r][k], before.m[r][k], kTol) << c.name;
    }
}

TEST(StlPlacementSteps, WithoutAnOwnerNothingHappens)
{
    // Start and ShowView return nothing, so getting past them without an owner is their check.
    // Move and Rotate are given steps large enough to act, so false can only come from the absent
    // owner.
    StlPlacementSteps steps(nullptr);
    EXPECT_FALSE(steps.HasOwner());
    steps.Start();
    steps.ShowView(StlPlacementChoice::AlongX);
    EXPECT_FALSE(steps.Move(2.0, 15.0, StlPlacementChoice::AlongX));
    EXPECT_FALSE(steps.Rotate(2.0, 15.0, StlPlacementChoice::AcrossY));
}

}  // namespace
