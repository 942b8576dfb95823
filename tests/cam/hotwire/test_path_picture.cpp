// The picture of a cut: a drawing file that opens again with the parts and the
// foam block on a locked layer and the whole path as one polyline.

#include "HotwireFixtures.h"
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "core/geometry/PointDistance.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/CLayerTable.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/CurveVertices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test a known output folder and an empty message list, so that proposed file names and
// message counts do not depend on what ran before.
class PathPicture : public HotwireTest {
protected:
    void SetUp() override
    {
        HotwireTest::SetUp();
        LastOutputFolder() = TestHome();
        TestReporter().messages.clear();
    }
};

// The path's vertices in order, a vertex that repeats the one before left out.
std::vector<CPoint2D> JoinedVertices(const CQVKCurves& path)
{
    // Each point is compared only with the last one kept. Pieces (0,0)-(10,0) and (10,0)-(10,10)
    // give three vertices, the shared end once, while a path that later comes back to (0,0) keeps
    // that point again.
    std::vector<CPoint2D> all;
    for (int i = 0; i < path.GetSize(); ++i)
        for (const CPoint2D& p : CurveVertices(*path.GetAt(i)))
            if (all.empty() || PointDistance(all.back(), p) > 1e-7)
                all.push_back(p);
    return all;
}

// Compares the sides one by one within 1e-7, so a failure shows which side is off. The label says
// which case it was.
void ExpectRect(const CRect2D& got, const CRect2D& expected, const std::string& what)
{
    EXPECT_NEAR(got.left, expected.left, 1e-7) << what;
    EXPECT_NEAR(got.bottom, expected.bottom, 1e-7) << what;
    EXPECT_NEAR(got.right, expected.right, 1e-7) << what;
    EXPECT_NEAR(got.top, expected.top, 1e-7) << what;
}

}  // namespace

TEST_F(PathPicture, PictureOpensWithLockedPartsTheBlockAndThePath)
{
    struct Case {
        const char* name;
        int mode;  // -1: parts added, no path made
        double offset;
    };
    const Case cases[] = {
        {"two squares, mode 0", 0, 0.0},
        {"two squares, mode 0, parts offset 10", 0, 10.0},
        {"two squares, mode 1", 1, 0.0},
        {"no path", -1, 0.0},
    };
    for (const Case& c : cases) {
        CQVKCurves parts;
        AddSquare(parts, 0, 0, 10);
        AddSquare(parts, 20, 0, 10);
        CCuttingPath engine;
        // The case without a path still needs a valid mode, so -1 becomes 0 here.
        engine.SetMode(c.mode < 0 ? 0 : c.mode);
        engine.SetSeed(3);
        engine.Reset();
        engine.SetPartsOffset(c.offset, c.offset);
        ASSERT_TRUE(engine.AddParts(parts, 1, 1)) << c.name;
        // Without CreatePath the foam block is set by hand, 34 wide and 14 high, so that the
        // picture still has a block to hold.
        if (c.mode >= 0)
            ASSERT_TRUE(engine.CreatePath()) << c.name;
        else
            engine.SetFoamBlock(CRect2D(0, 14, 34, 0), 0);
        // Adding 1 keeps the minus sign out of the name: -1 gives picture0.vk1, 0 gives
        // picture1.vk1 and 1 gives picture2.vk1. Both mode 0 cases share picture1.vk1, so the
        // second also shows that an existing writable picture is replaced.
        const fs::path file = TestHome() / (std::string("picture") + std::to_string(c.mode + 1) + ".vk1");
        ASSERT_EQ(engine.WritePicture(file, parts), 1) << c.name;
        EXPECT_TRUE(TestReporter().messages.empty()) << c.name;

        CCadDrawing drawing;
        ASSERT_NE(drawing.LoadFile(file.string()), 0) << c.name;
        CQVKCurves& curves = *drawing.GetCurves();
        bool found = false;
        // The index counts only when found is true, hence the assertion before the layer is
        // fetched.
        const int locked = curves.GetLayerTable()->FindIndex("NoEdit", found);
        ASSERT_TRUE(found) << c.name;
        const CLayer& layer = *curves.GetLayerTable()->GetLayer(locked);
        // The layer is visible and printed, but takes no new curves and cannot be selected or
        // snapped to.
        EXPECT_EQ(layer.on, 1) << c.name;
        EXPECT_EQ(layer.print, 1) << c.name;
        EXPECT_EQ(layer.add, 0) << c.name;
        EXPECT_EQ(layer.lock, 1) << c.name;
        EXPECT_EQ(layer.select, 0) << c.name;
        EXPECT_EQ(layer.snap, 0) << c.name;

        const bool hasPath = c.mode >= 0;
        // The order in the file is fixed: the two parts at 0 and 1, the block at 2, the path at 3.
        // Without a path the list ends after the block, giving 3.
        ASSERT_EQ(curves.GetSize(), hasPath ? 4 : 3) << c.name;
        // The parts lie where the path cuts them: moved like the bubbles.
        const double x = engine.GetPartsOriginX(), y = engine.GetPartsOriginY();
        for (int i = 0; i < 2; ++i) {
            CCurve& part = *curves.GetAt(i);
            EXPECT_EQ(part.GetLayer(), locked) << c.name;
            EXPECT_EQ(part.kind, CurveKind::Region) << c.name;
            // The rectangle is given as left, top, right, bottom. For the second square, i = 1, it
            // runs from 20 + x to 30 + x across and from y to 10 + y upwards.
            ExpectRect(part.GetExtents(), CRect2D(20 * i + x, 10 + y, 20 * i + 10 + x, y), c.name);
            // Bubble i belongs to part i, so the drawn part must coincide with the outline the
            // engine itself works on.
            ExpectRect(part.GetExtents(), engine.GetBubbles().GetAt(i)->m_contour->GetExtents(), c.name);
        }
        CCurve& block = *curves.GetAt(2);
        EXPECT_EQ(block.GetLayer(), locked) << c.name;
        EXPECT_EQ(block.kind, CurveKind::Region) << c.name;
        ExpectRect(block.GetExtents(), engine.GetBlock(), std::string(c.name) + ", block");
        if (!hasPath)
            continue;
        CCurve& whole = *curves.GetAt(3);
        EXPECT_NE(whole.GetLayer(), locked) << c.name;
        // The path goes on the drawing's current layer, apart from the locked one, so it stays
        // editable while parts and block do not.
        EXPECT_EQ(whole.GetLayer(), curves.GetLayerTable()->GetCurrentLayer()) << c.name;
        EXPECT_EQ(whole.color, 1) << c.name;
        EXPECT_EQ(whole.kind, CurveKind::Polyline) << c.name;
        // The engine keeps its path as several curves, the picture as one polyline. Joining the
        // pieces first removes the doubled end points, so both lists can be compared index by
        // index once their sizes agree.
        const std::vector<CPoint2D> expected = JoinedVertices(engine.GetPath()), got = CurveVertices(whole);
        ASSERT_EQ(got.size(), expected.size()) << c.name;
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_LT(PointDistance(got[k], expected[k]), 1e-7) << c.name << " vertex " << k;
    }
}

TEST_F(PathPicture, UnwritableTargetsAreReportedAndWriteNothing)
{
    CQVKCurves parts;
    AddSquare(parts, 0, 0, 10);
    CCuttingPath engine;
    engine.Reset();
    ASSERT_TRUE(engine.AddParts(parts, 1, 1));
    ASSERT_TRUE(engine.CreatePath());
    WriteBytes(TestHome() / "plain", "x");
    fs::create_directories(TestHome() / "kept");
    WriteBytes(TestHome() / "kept" / "old.vk1", "old");
    // Read-only, so that the write fails although the folder itself exists.
    fs::permissions(TestHome() / "kept" / "old.vk1", fs::perms::owner_read);
    // Three ways to fail: a plain file where a folder is needed, a read-only file already at the
    // target, and a folder that does not exist.
    for (const fs::path& target :
         {TestHome() / "plain" / "p.vk1", TestHome() / "kept" / "old.vk1", TestHome() / "missing" / "p.vk1"}) {
        TestReporter().messages.clear();
        EXPECT_EQ(engine.WritePicture(target, parts), 0) << target;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << target;
        EXPECT_NE(TestReporter().messages[0].text.find(target.string()), std::string::npos)
            << TestReporter().messages[0].text;
    }
    EXPECT_EQ(ReadBytes(TestHome() / "kept" / "old.vk1"), "old");
    // One entry means only old.vk1 is there: the failed write left no temporary or partial file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(TestHome() / "kept"), fs::directory_iterator()), 1);
    // The writer does not create a missing folder on its way to the target.
    EXPECT_FALSE(fs::exists(TestHome() / "missing"));
    EXPECT_EQ(ReadBytes(TestHome() / "plain"), "x");
}

TEST_F(PathPicture, ExportProposesThePictureNameAndWritesTheChosenFile)
{
    CQVKCurves parts;
    AddSquare(parts, 0, 0, 10);
    CCuttingPath engine;
    engine.Reset();
    ASSERT_TRUE(engine.AddParts(parts, 1, 1));
    ASSERT_TRUE(engine.CreatePath());
    // Cancelled: nothing written.
    TestReporter().chosenSaveFile.clear();
    // An empty answer from the save dialog counts as cancelling, and the export returns 0.
    EXPECT_EQ(engine.ExportPicture(parts), 0);
    ASSERT_FALSE(TestReporter().proposedSaveFiles.empty());
    // The proposal is the last output folder, set to the test home in SetUp, plus the fixed name
    // Picture.vk1.
    EXPECT_EQ(TestReporter().proposedSaveFiles.back(), (TestHome() / "Picture.vk1").string());
    // Created beforehand because writing into a missing folder fails, as the test above shows.
    fs::create_directories(TestHome() / "pictures");
    const fs::path chosen = TestHome() / "pictures" / "cut.vk1";
    TestReporter().chosenSaveFile = chosen.string();
    EXPECT_EQ(engine.ExportPicture(parts), 1);
    CCadDrawing drawing;
    EXPECT_NE(drawing.LoadFile(chosen.string()), 0);
    // A successful export moves the last output folder from the test home to the folder of the
    // chosen file.
    EXPECT_EQ(LastOutputFolder(), chosen.parent_path());
    EXPECT_TRUE(TestReporter().messages.empty());
}
