// ZOOM and the two point helpers FROM and M2P, typed as a user types them.

#include "CommandTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kTol = 1e-9;

// Starts from a shown window 200 wide and 100 high, which sits as the first entry in host.zooms. A
// list of two therefore means that the command zoomed to one window, and a list of one that it did
// not.
struct ZoomFixture : CommandFixture {
    ZoomFixture() { host.zooms.push_back(CRect2D(0, 100, 200, 0)); }
    void Run(const std::string& text) { core->RunCommandString(text); }
    // Leaves out erased curves and other kinds, so the size of the result is the number of lines
    // the command really left in the drawing.
    std::vector<CCurve*> Lines()
    {
        std::vector<CCurve*> out;
        for (int i = 0; i < Curves().GetSize(); ++i)
            if (CCurve* c = Curves().GetAt(i); c && !c->IsErased() && c->GetKind() == CurveKind::Line)
                out.push_back(c);
        return out;
    }
};

TEST(ZoomCommand, TypedFactorsZoomByTheirSizeAndEndTheCommand)
{
    struct Case {
        const char* typed;
        double factor;
    };
    // The sign is dropped, so -3 zooms by 3. Sizes below 0.001 are raised to it, zero included,
    // and the sign goes first: -0.0002 becomes 0.001.
    const Case cases[] = {
        {"2", 2.0}, {"0.5", 0.5}, {"-3", 3.0}, {"0", 0.001}, {"0.0001", 0.001}, {"-0.0002", 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ZoomFixture f;
        f.Run("ZOOM");
        EXPECT_EQ(f.core->GetStep(), 208);
        f.Run(c.typed);
        ASSERT_EQ(f.host.factors.size(), 1u);
        EXPECT_NEAR(f.host.factors[0], c.factor, kTol);
        EXPECT_EQ(f.core->GetCommandId(), 0);
    }
}

TEST(ZoomCommand, OptionsRunTheViewCommands)
{
    struct Case {
        const char* typed;
        ViewCommand command;
    };
    const Case cases[] = {{"A", ViewCommand::Extents},
                          {"ALL", ViewCommand::Extents},
                          {"E", ViewCommand::Extents},
                          {"P", ViewCommand::Previous}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ZoomFixture f;
        f.Run(std::string("ZOOM ") + c.typed);
        ASSERT_EQ(f.host.viewCommands.size(), 1u);
        EXPECT_EQ(f.host.viewCommands[0], c.command);
        EXPECT_EQ(f.core->GetCommandId(), 0);
    }
}

TEST(ZoomCommand, EscapeLeavesZoomWithoutZooming)
{
    ZoomFixture f;
    f.Run("ZOOM");
    // 27 is the Escape character.
    f.core->OnChar(27, true);
    EXPECT_EQ(f.core->GetCommandId(), 0);
    EXPECT_EQ(f.core->GetStep(), 0);
    EXPECT_TRUE(f.host.factors.empty());
    EXPECT_EQ(f.host.zooms.size(), 1u);
}

TEST(ZoomCommand, ACornerStartsTheZoomWindowGesture)
{
    ZoomFixture f;
    f.Run("ZOOM");
    f.Run("10,20");
    // The corner hands over from ZOOM to the window gesture, which is already at the step that
    // waits for the opposite corner, with the first one stored.
    EXPECT_EQ(f.core->GetCommandId(), GestureId::ZoomWindow);
    EXPECT_EQ(f.core->GetStep(), 2);
    EXPECT_NEAR(f.core->Pointer().windowFirst.x, 10.0, kTol);
    EXPECT_NEAR(f.core->Pointer().windowFirst.y, 20.0, kTol);
    EXPECT_TRUE(f.PaneHas("Pick the opposite corner of the selecting area...."));
}

TEST(ZoomCommand, TypedCornersZoomToTheirWindow)
{
    // The window of the two corners, each side grown by 5 % of its extent.
    struct Case {
        const char* first;
        const char* second;
    };
    // The three rows describe one window. "@60,50" counts from the first corner, (370, -10), and
    // reaches (430, 40); the last row gives the corners in reverse. The sides of 60 and 50 grow by
    // 3 and 2.5 at each end, giving 367 to 433 and -12.5 to 42.5.
    const Case cases[] = {{"370,-10", "430,40"}, {"370,-10", "@60,50"}, {"430,40", "370,-10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        ZoomFixture f;
        f.Run("ZOOM");
        f.Run(c.first);
        f.Run(c.second);
        ASSERT_EQ(f.host.zooms.size(), 2u);
        const CRect2D& shown = f.host.zooms.back();
        EXPECT_NEAR(shown.left, 367.0, kTol);
        EXPECT_NEAR(shown.right, 433.0, kTol);
        EXPECT_NEAR(std::min(shown.top, shown.bottom), -12.5, kTol);
        EXPECT_NEAR(std::max(shown.top, shown.bottom), 42.5, kTol);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        EXPECT_EQ(f.core->GetStep(), 0);
    }
}

TEST(ZoomCommand, CentreAndHeightFitTheTargetRectangle)
{
    struct Case {
        const char* height;
        double expectedHeight;
        size_t factors;  // a taller window zooms by the ratio first
    };
    // An empty entry accepts the height offered in the prompt, which is that of the current
    // window, 100. The width follows the window's 2:1 shape, so a height of 50 shows 100 x 50.
    // Only 300 is taller than the present 100, so only that row expects a separate factor zoom.
    const Case cases[] = {{"50", 50.0, 0}, {"", 100.0, 0}, {"300", 300.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        ZoomFixture f;
        f.Run("ZOOM C 40,30");
        EXPECT_EQ(f.core->GetStep(), 210);
        EXPECT_TRUE(f.PaneHas("Specify window height <100.0000>: "));
        f.Run(c.height);
        ASSERT_EQ(f.host.zooms.size(), 2u);
        const CRect2D& r = f.host.zooms.back();
        EXPECT_NEAR(r.Height(), c.expectedHeight, 1e-6);
        EXPECT_NEAR(r.Width(), 2.0 * c.expectedHeight, 1e-6);
        EXPECT_NEAR(r.Center().x, 40.0, 1e-6);
        EXPECT_NEAR(r.Center().y, 30.0, 1e-6);
        EXPECT_EQ(f.host.factors.size(), c.factors);
        EXPECT_EQ(f.core->GetCommandId(), 0);
    }
}

TEST(ZoomCommand, DynamicBoxMovesSizesAndZoomsToItsExtents)
{
    ZoomFixture f;
    f.Run("ZOOM D");
    ASSERT_EQ(f.host.viewCommands.size(), 1u);
    EXPECT_EQ(f.host.viewCommands[0], ViewCommand::Extents);
    EXPECT_EQ(f.core->GetStep(), 211);
    f.core->MouseMove(CPoint2D(50, 50));
    // The first click fixes the centre of the box; from step 212 on the pointer changes its size
    // only.
    f.core->DispatchClick(CPoint2D(50, 50));
    EXPECT_EQ(f.core->GetStep(), 212);
    // Left of the centre: a negative width, the same box.
    f.core->MouseMove(CPoint2D(30, 50));
    // Empty input accepts the box. The pointer is 20 left of the centre, which makes half the
    // width 20 and the whole 40; the height of 20 keeps the 2:1 shape of the view.
    f.Run("");
    ASSERT_EQ(f.host.zooms.size(), 2u);
    const CRect2D& r = f.host.zooms.back();
    EXPECT_NEAR(r.Width(), 40.0, kTol);
    EXPECT_NEAR(r.Height(), 20.0, kTol);
    EXPECT_NEAR(r.Center().x, 50.0, kTol);
    EXPECT_EQ(f.core->GetCommandId(), 0);
    // The box drawn while sizing must be gone once the command has ended.
    EXPECT_EQ(f.core->CurvaDin3.GetPath(), nullptr);
}

TEST(PointHelpers, AtIdleTheyAreRefused)
{
    for (const char* keyword : {"FROM", "M2P"}) {
        SCOPED_TRACE(keyword);
        ZoomFixture f;
        f.Run(keyword);
        EXPECT_TRUE(f.PaneHas("Invalid command.... (you must be in editing mode to use it)"));
        EXPECT_EQ(f.core->GetCommandId(), 0);
    }
}

TEST(PointHelpers, MidpointGivesTheLineThePointBetweenTwoClicks)
{
    ZoomFixture f;
    f.Run("LINE 0,0");
    // The helper runs inside LINE: it takes two points in its own steps, then gives LINE their
    // midpoint, ((10 + 20) / 2, (0 + 10) / 2) = (15, 5), as if it had been typed. The empty entry
    // then ends LINE, and the two helper points leave no lines of their own.
    f.Run("M2P");
    EXPECT_EQ(f.core->GetStep(), 215);
    f.Run("10,0");
    EXPECT_EQ(f.core->GetStep(), 216);
    f.Run("20,10");
    EXPECT_TRUE(f.PaneHas("15.000000,5.000000"));
    f.Run("");
    const std::vector<CCurve*> lines = f.Lines();
    ASSERT_EQ(lines.size(), 1u);
    CPoint2D a, b;
    ASSERT_TRUE(lines[0]->GetEndPoint(0, a));
    ASSERT_TRUE(lines[0]->GetEndPoint(1, b));
    EXPECT_NEAR(a.x, 0.0, kTol);
    EXPECT_NEAR(b.x, 15.0, kTol);
    EXPECT_NEAR(b.y, 5.0, kTol);
}

TEST(PointHelpers, FromMakesRelativeEntryCountFromTheBasePoint)
{
    ZoomFixture f;
    f.Run("LINE 0,0");
    f.Run("FROM");
    EXPECT_EQ(f.core->GetStep(), 207);
    f.Run("50,50");
    EXPECT_TRUE(f.PaneHas("... and now you can specify the offset distance (es. @10.0,20.0): "));
    // Counts from the base (50, 50) and gives (60, 70); from LINE's last point, (0, 0), it would
    // be (10, 20). The base is only a reference, so the drawing ends up with a single line.
    f.Run("@10,20");
    f.Run("");
    const std::vector<CCurve*> lines = f.Lines();
    ASSERT_EQ(lines.size(), 1u);
    CPoint2D b;
    ASSERT_TRUE(lines[0]->GetEndPoint(1, b));
    EXPECT_NEAR(b.x, 60.0, kTol);
    EXPECT_NEAR(b.y, 70.0, kTol);
}

}  // namespace
