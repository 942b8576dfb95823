// The Along-vector cut without its window: the profile placed, reversed and
// scaled on the block, the kerf offset, the home legs, the engine's single path
// and the controller file read back by the independent G-code readers.

#include "cam/hotwire/AlongVectorCutLogic.h"
#include "cam/hotwire/GCodeText.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"

#include "core/geometry/PointDistance.h"
#include "core/settings/COpzioni.h"
#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"

#include <vector>

namespace fs = std::filesystem;

namespace {

// c becomes an open polyline through the points.
void Profile(CCurve& c, std::initializer_list<CPoint2D> points)
{
    // The first point opens the polyline and the others extend it, so the list needs at least one
    // point: begin() of an empty list must not be dereferenced.
    auto p = points.begin();
    c.BeginPolyline(p->x, p->y);
    for (++p; p != points.end(); ++p)
        c.AddPoint(p->x, p->y);
}

// Index 0 asks for the start and 1 for the far end. A curve that cannot give the end marks the
// test as failed, but the caller still gets a point and goes on.
CPoint2D End(CCurve& c, int which)
{
    CPoint2D p;
    EXPECT_TRUE(c.GetEndPoint(which, p));
    return p;
}

// The profile is declared before the logic and so destroyed after it, which keeps the address
// handed to SetSource good for the whole test.
class AlongVectorCut : public HotwireTest {
protected:
    void SetUp() override
    {
        HotwireTest::SetUp();
        // Emptied after the base set-up, so that the message counts in the tests start from zero.
        TestReporter().messages.clear();
        Profile(profile, {{100, 100}, {150, 100}, {150, 120}});
        logic.ReadSettings(IniFilePath());
        logic.SetSource(&profile);
    }
    // An L: 50 along X, then 20 up.
    CCurve profile{-1};
    CAlongVectorCutLogic logic;
};

}  // namespace

TEST_F(AlongVectorCut, SettingsStartAtTheirDefaultsAndTheScaleAtOne)
{
    CAlongVectorCutLogic fresh;
    fresh.ReadSettings(IniFilePath());
    EXPECT_EQ(fresh.values.applyKerf, 0);
    EXPECT_EQ(fresh.values.applyHome, 1);
    EXPECT_EQ(fresh.values.kerf, 2.0);
    EXPECT_EQ(fresh.values.offsetX, 10.0);
    EXPECT_EQ(fresh.values.invert, 0);
    IniFilePath store;
    store.IniWriteDouble("AlongVectorCut", "Scale", 5.0);
    store.IniWriteInt("AlongVectorCut", "Invert", 1);
    store.IniWriteInt("FoamCuttingWizard", "IndController", 7);
    // The stored scale of 5 is passed over and the scale is 1 again, while the stored inversion is
    // taken. The controller index 7 is not accepted and comes back as -1.
    fresh.ReadSettings(store);
    EXPECT_EQ(fresh.values.scale, 1.0);
    EXPECT_EQ(fresh.values.invert, 1);
    EXPECT_EQ(fresh.values.application, -1);
    fresh.values.scale = 0;
    fresh.values.application = 2;
    // No source was set here, so the call is made for its side effect: the settings are stored
    // even without a profile. The scale of 0 is raised to 0.000001 on the way.
    fresh.CreateCutPath(store);
    EXPECT_EQ(store.IniReadDouble("AlongVectorCut", "Scale", 9), 0.000001);
    EXPECT_EQ(store.IniReadInt("FoamCuttingWizard", "IndController", 9), 2);
}

TEST_F(AlongVectorCut, TheVectorIsPlacedAtTheOffsetReversedAndScaled)
{
    struct Case {
        const char* name;
        int invert;
        double scale;
        CPoint2D start, end;
        const char* size;
    };
    // The text names 1 mm more than the scaled vector each way: 50 x 20 gives 51 x 21, half of it
    // (25 x 10) gives 26 x 11, double (100 x 40) gives 101 x 41. Inverting swaps the ends but
    // leaves the lower left corner of the extents at (10, 10).
    const Case cases[] = {
        {"as drawn", 0, 1.0, {10, 10}, {60, 30}, "Minimal foam block size = 51 mm x 21 mm"},
        {"inverted", 1, 1.0, {60, 30}, {10, 10}, "Minimal foam block size = 51 mm x 21 mm"},
        {"half size", 0, 0.5, {10, 10}, {35, 20}, "Minimal foam block size = 26 mm x 11 mm"},
        {"inverted, double", 1, 2.0, {110, 50}, {10, 10}, "Minimal foam block size = 101 mm x 41 mm"},
    };
    for (const Case& c : cases) {
        logic.values.invert = c.invert;
        logic.values.scale = c.scale;
        // The values are plain fields, so changing them has no effect on the vector, the text or
        // the preview until this call rebuilds them.
        logic.RebuildPreview();
        EXPECT_LT(PointDistance(End(logic.Vector(), 0), c.start), 1e-9) << c.name;
        EXPECT_LT(PointDistance(End(logic.Vector(), 1), c.end), 1e-9) << c.name;
        EXPECT_EQ(logic.BlockSizeText(), c.size) << c.name;
        // The vector, then two dotted axes past the frame.
        CQVKCurves& preview = *logic.Preview().GetCurves();
        // Stops the test on a wrong count, because the checks below index the curves 0 to 2.
        ASSERT_EQ(preview.GetSize(), 3) << c.name;
        EXPECT_EQ(preview.GetAt(0)->color, 0) << c.name;
        EXPECT_FALSE(preview.GetAt(0)->IsSelected()) << c.name;
        for (int i : {1, 2}) {
            EXPECT_EQ(preview.GetAt(i)->color, 252) << c.name;
            EXPECT_EQ(preview.GetAt(i)->GetCutAttributes().penStyle, 2) << c.name;
        }
        // The horizontal axis ends 10 beyond the frame: a right edge at 60 puts its end at X 70.
        // The vertical one does the same above the top.
        EXPECT_NEAR(End(*preview.GetAt(1), 1).x, logic.VectorFrame().right + 10, 1e-9) << c.name;
        EXPECT_NEAR(End(*preview.GetAt(2), 1).y, logic.VectorFrame().top + 10, 1e-9) << c.name;
    }
    // The caller's profile is never changed.
    EXPECT_LT(PointDistance(End(profile, 0), CPoint2D(100, 100)), 1e-12);
}

TEST_F(AlongVectorCut, HomeLegsJoinTheCutLineToTheHomeAtBothEnds)
{
    logic.values.homeX = -5;
    logic.values.homeY = 3;
    // Both passes use the same logic, so a size of 1 on the second one also shows that a new path
    // replaces the old one instead of being added to it.
    for (int home : {1, 0}) {
        logic.values.applyHome = home;
        ASSERT_TRUE(logic.CreateCutPath(IniFilePath())) << home;
        CQVKCurves& path = logic.Engine().GetPath();
        ASSERT_EQ(path.GetSize(), 1) << home;
        CCurve& p = *path.GetAt(0);
        EXPECT_EQ(p.color, 5);
        EXPECT_EQ(p.GetCutAttributes().role, PathRole::Cut);
        const CPoint2D expectedStart = home ? CPoint2D(-5, 3) : CPoint2D(10, 10);
        const CPoint2D expectedEnd = home ? CPoint2D(-5, 3) : CPoint2D(60, 30);
        EXPECT_LT(PointDistance(End(p, 0), expectedStart), 1e-9) << home;
        EXPECT_LT(PointDistance(End(p, 1), expectedEnd), 1e-9) << home;
        std::vector<CSegment> segments;
        ASSERT_TRUE(p.GetSegments(segments, false));
        // Four segments are the leg in, the sides of 50 and 20, and the leg out; without the home
        // legs the two sides remain.
        EXPECT_EQ(segments.size(), home ? 4u : 2u);
        // The engine's home is set either way.
        EXPECT_LT(PointDistance(logic.Engine().GetHomePoint(), CPoint2D(-5, 3)), 1e-12) << home;
        // The block size counts the vector alone.
        EXPECT_EQ(logic.BlockSizeText(), "Minimal foam block size = 51 mm x 21 mm") << home;
    }
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST_F(AlongVectorCut, KerfOffsetsByHalfToTheRightOfTheDirection)
{
    // Without home legs the first point of the path is the start of the cut line itself, where the
    // offset can be read off.
    logic.values.applyHome = 0;
    logic.values.applyKerf = 1;
    struct Case {
        const char* name;
        double kerf;
        int invert;
        CPoint2D start;  // of the cut line
    };
    // Right of travel along +X is below; reversed (down first), towards -X.
    const Case cases[] = {
        {"kerf 2", 2.0, 0, {10, 9}},        {"kerf 2 inverted", 2.0, 1, {59, 30}},
        {"kerf 0.04", 0.04, 0, {10, 9.98}}, {"kerf at the drawing tolerance", 0.02, 0, {10, 10}},
        {"kerf 0", 0.0, 0, {10, 10}},
    };
    for (const Case& c : cases) {
        logic.values.kerf = c.kerf;
        logic.values.invert = c.invert;
        ASSERT_TRUE(logic.CreateCutPath(IniFilePath())) << c.name;
        CCurve& p = *logic.Engine().GetPath().GetAt(0);
        EXPECT_LT(PointDistance(End(p, 0), c.start), 1e-6) << c.name;
    }
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST_F(AlongVectorCut, AKerfThatCannotBeAppliedIsIgnoredWithAMessage)
{
    // A small clockwise square: the kerf's offset to the right lies inside it and vanishes.
    CCurve square(-1);
    Profile(square, {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}});
    logic.SetSource(&square);
    logic.values.applyHome = 0;
    logic.values.applyKerf = 1;
    // Half of 30 is 15, while the middle of the square is 1 from its sides, so nothing is left of
    // an inward offset.
    logic.values.kerf = 30;
    ASSERT_TRUE(logic.CreateCutPath(IniFilePath()));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64668);
    EXPECT_EQ(TestReporter().messages[0].text, "Impossible to apply Kerf to this vector, ignoring the kerf...");
    // The cut goes on along the vector itself.
    CCurve& p = *logic.Engine().GetPath().GetAt(0);
    EXPECT_LT(PointDistance(End(p, 0), CPoint2D(10, 10)), 1e-9);
    EXPECT_LT(PointDistance(End(p, 1), CPoint2D(10, 10)), 1e-9);
    // The width of 2 is that of the square as drawn, which shows that no partial offset was kept.
    EXPECT_NEAR(p.GetExtents().Width(), 2, 1e-9);
}

TEST_F(AlongVectorCut, NoProfileShowsNothingAndCutsNothing)
{
    // Takes away the profile that SetUp gave, so the preview must come out empty rather than keep
    // its axes.
    logic.SetSource(nullptr);
    logic.RebuildPreview();
    EXPECT_EQ(logic.Preview().GetCurves()->GetSize(), 0);
    EXPECT_FALSE(logic.CreateCutPath(IniFilePath()));
    EXPECT_FALSE(logic.HasPath());
}

TEST_F(AlongVectorCut, ControllerFileIsReadByTheIndependentReaders)
{
    logic.values.homeX = 0;
    logic.values.homeY = 0;
    ASSERT_TRUE(logic.CreateCutPath(IniFilePath()));
    IniFilePath store;
    // The store begins at 1 so that the 0 written after a successful file can be told from a
    // setting left alone. The application 2 further down serves the failed write in the same way.
    store.IniWriteInt("FoamCuttingWizard", "IndController", 1);
    logic.values.application = 0;
    const fs::path file = TestHome() / "along.nc";
    ASSERT_EQ(logic.WriteApplicationFile(file, store), 1);
    EXPECT_EQ(store.IniReadInt("FoamCuttingWizard", "IndController", -9), 0);
    EXPECT_EQ(logic.Engine().GetMaterialOriginX(), 10.0);
    // An unwritable file: the writer's message, no file, the setting as it was.
    logic.values.application = 2;
    TestReporter().messages.clear();
    // The parent folder does not exist, so the file cannot be created.
    const fs::path blocked = TestHome() / "no such folder" / "along.nc";
    EXPECT_EQ(logic.WriteApplicationFile(blocked, store), 0);
    EXPECT_FALSE(fs::exists(blocked));
    EXPECT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(store.IniReadInt("FoamCuttingWizard", "IndController", -9), 0);

    // Skipping here, after the checks of the writer, lets those run on a machine without the
    // readers too.
    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    const Replay replay = ReadReplay(file, "X Y U V");
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(replay.unread.empty()) << replay.unread.front();
    EXPECT_EQ(replay.lines, static_cast<int>(SplitLines(ReadBytes(file)).size()));
    CPointList points;
    // The engine's own points, built with the cutting tolerance from the options, are the
    // reference: the file must give one position for each of them.
    logic.Engine().BuildPointList(logic.Engine().GetPath(), points, GetOptions().CuttingToleranceMM, false);
    ASSERT_EQ(replay.left.size(), static_cast<std::size_t>(points.GetSize()));
    for (int i = 0; i < points.GetSize(); ++i) {
        EXPECT_NEAR(replay.left[i].first, points.GetAt(i)->x, 1e-4) << i;
        EXPECT_NEAR(replay.left[i].second, points.GetAt(i)->y, 1e-4) << i;
        // X Y and U V must agree exactly, as both ends of the wire follow the same path.
        EXPECT_EQ(replay.right[i], replay.left[i]) << i;
    }
    // Home, the L from (10, 10) over (60, 10) to (60, 30), home.
    const std::vector<std::pair<double, double>> corners = {{0, 0}, {10, 10}, {60, 10}, {60, 30}, {0, 0}};
    // Exact comparison of doubles holds here because the corners are whole numbers.
    EXPECT_EQ(replay.left, corners);
}
