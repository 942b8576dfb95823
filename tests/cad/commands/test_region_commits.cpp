// Every region command run through the engine to its change of the drawing:
// the change is one undo step with its caption, and that one undo gives back
// the drawing as it was saved before the command.

#include "tests/cad/commands/RegionTestSupport.h"

#include "core/geometry/CPointList.h"
#include "core/model/collection/UndoHistory.h"
#include "cad/commands/region/RegionBoundary.h"
#include "core/model/entities/CRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using CommitFixture = RegionSquaresFixture;

struct CommitCase {
    const char* name;
    std::function<void(CommitFixture&)> setup;  // the drawing before (its undo history reset after)
    std::function<void(CommitFixture&)> run;    // the input through the engine
    const char* caption;                        // of the last undo step
    int steps = 1;                              // undo steps the run makes
};

void SelectAndEnter(CommitFixture& f, const char* keyword, std::vector<int> picks)
{
    f.core->RunCommandString(keyword);
    for (int i : picks)
        f.Curves().GetAt(i)->SetSelected(true, 1);
    f.core->RunCommandString("");
}

void TwoSquares(CommitFixture& f)
{
    f.AddSquareRegion(0, 0, 10);
    f.AddSquareRegion(5, 5, 10);
}

void SquareWithIsland(CommitFixture& f)
{
    CCurve& r = f.AddSquareRegion(0, 0, 100);
    CCurve hole(-1);
    hole.BeginPolyline(40, 40);
    hole.AddPoint(60, 40);
    hole.AddPoint(60, 60);
    hole.AddPoint(40, 60);
    hole.AddPoint(40, 40);
    ASSERT_TRUE(AddIsland(r, hole, true, false, false));
    r.SetSelected(true, 1);
}

void RegionAndIslandOutline(CommitFixture& f)
{
    f.AddSquareRegion(0, 0, 100).SetSelected(true, 1);
    f.AddSquareOutline(40, 40, 20);
}

// The drawing's file with its extents made afresh: an undo leaves the old
// ones in the header.
template <class Fixture>
std::string Saved(Fixture& f, const std::filesystem::path& path)
{
    f.Curves().RecalcExtents(false);
    return f.SavedBytes(path);
}

const std::vector<CommitCase>& RegionCases()
{
    static const std::vector<CommitCase> cases{
        {"union", TwoSquares,
         [](CommitFixture& f) {
             SelectAndEnter(f, "UNION", {0, 1});
         },
         "Union of 2 Regions in 1 region(s)"},
        {"intersect", TwoSquares,
         [](CommitFixture& f) {
             SelectAndEnter(f, "INTERSECT", {0, 1});
         },
         "Intersecating 2 regions to 1 region(s)"},
        {"subtract", TwoSquares,
         [](CommitFixture& f) {
             SelectAndEnter(f, "SUBTRACT", {0});
             f.Curves().GetAt(1)->SetSelected(true, 1);
             f.core->RunCommandString("");
         },
         "Subtracting 1 regions from 1 region(s)"},
        {"fast union", TwoSquares, [](CommitFixture& f) { f.core->RunCommandString("F_UNION"); },
         "Union of 2 Regions in 1 region(s)"},
        {"fast subtract", TwoSquares, [](CommitFixture& f) { f.core->RunCommandString("F_SUBTRACT"); },
         "Subtracting 1 regions from 1 region(s)"},
        {"fast region", [](CommitFixture& f) { f.AddSquareOutline(0, 0, 20); },
         [](CommitFixture& f) { f.core->RunCommandString("F_REGION"); }, "Creating 1 Region(s)"},
        {"region of lines",
         [](CommitFixture& f) {
             f.AddLine(0, 0, 100, 0);
             f.AddLine(100, 0, 100, 60);
             f.AddLine(100, 60, 0, 60);
             f.AddLine(0, 60, 0, 0);
         },
         [](CommitFixture& f) {
             SelectAndEnter(f, "REGION", {0, 1, 2, 3});
             f.core->RunCommandString("");  // no island: the loop ends
         },
         "Conversion of 4 objects to 1 Region"},
        {"delete island", SquareWithIsland, [](CommitFixture& f) { f.core->RunCommandString("REGION_DI"); },
         "Deleting island"},
        // The island's outline kept as a polyline comes in the same step.
        {"delete island keeping its outline", SquareWithIsland,
         [](CommitFixture& f) { f.core->RunCommandString("REGION_DIP"); }, "Deleting island"},
        // The outline's objects go and the island comes in one step.
        {"add island", RegionAndIslandOutline,
         [](CommitFixture& f) {
             f.core->RunCommandString("REGION_AI");
             f.Curves().GetAt(1)->SetSelected(true, 1);
             f.core->RunCommandString("");
             f.core->RunCommandString("");  // no further island: the loop ends
         },
         "Adding new Island to Region"},
        {"fast island",
         [](CommitFixture& f) {
             f.AddSquareRegion(0, 0, 100);
             f.AddSquareOutline(40, 40, 20);
         },
         [](CommitFixture& f) { f.core->RunCommandString("F_REGION_AI"); }, "Adding new Island to Region"},
        // The region, then its island: a step each.
        {"region of lines with an island",
         [](CommitFixture& f) {
             f.AddLine(0, 0, 100, 0);
             f.AddLine(100, 0, 100, 60);
             f.AddLine(100, 60, 0, 60);
             f.AddLine(0, 60, 0, 0);
             f.AddSquareOutline(40, 20, 20);
         },
         [](CommitFixture& f) {
             SelectAndEnter(f, "REGION", {0, 1, 2, 3});
             f.Curves().GetAt(4)->SetSelected(true, 1);
             f.core->RunCommandString("");
             f.core->RunCommandString("");
         },
         "Adding new Island to Region", 2},
        // The text's outlines become regions in the text's place.
        {"text as regions", [](CommitFixture& f) { f.options.SmartRegionTipoTesto = 2; },
         [](CommitFixture& f) {
             for (const char* e : {"TEXT", "0,0", "", "O", ""})
                 f.core->RunCommandString(e);
         },
         "Creating 1 Region(s)", 2},
    };
    return cases;
}

TEST(RegionCommits, EachCommandIsOneUndoStepThatGivesTheDrawingBack)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ombrix_region_commits";
    std::filesystem::create_directories(folder);
    for (const CommitCase& c : RegionCases()) {
        SCOPED_TRACE(c.name);
        CommitFixture f;
        c.setup(f);
        f.drawing.ResetUndoStep();
        const std::string before = Saved(f, folder / "before.vk1");
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        c.run(f);
        EXPECT_EQ(f.core->GetCommandId(), 0) << f.Text();
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + static_cast<std::size_t>(c.steps)) << f.Text();
        EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), c.caption);
        EXPECT_TRUE(Saved(f, folder / "changed.vk1") != before);
        for (int i = 0; i < c.steps; ++i)
            f.drawing.Undo();
        EXPECT_TRUE(Saved(f, folder / "after.vk1") == before) << "the undone drawing saves differently";
    }
    std::filesystem::remove_all(folder);
}

// A fault at the last moment of each command's change, just before its
// transaction closes, takes the whole change back: the drawing saves as
// before and no undo step is left.
TEST(RegionCommits, AFaultBeforeTheTransactionClosesLeavesTheDrawingByteIdentical)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ombrix_region_commit_faults";
    std::filesystem::create_directories(folder);
    for (const CommitCase& c : RegionCases()) {
        SCOPED_TRACE(c.name);
        CommitFixture f;
        c.setup(f);
        f.drawing.ResetUndoStep();
        const std::string before = Saved(f, folder / "before.vk1");
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        f.host.faultBeforeCommit = true;
        try {
            c.run(f);
        } catch (const std::runtime_error&) {
        }
        f.host.faultBeforeCommit = false;
        EXPECT_GE(f.host.faults, 1);  // the run reached its commit
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps) << f.Text();
        EXPECT_TRUE(Saved(f, folder / "after.vk1") == before) << "the interrupted change saves differently";
    }
    std::filesystem::remove_all(folder);
}

// A region change that names an entity gone half-way through (removed before
// it, then a region that is none) is taken back whole: the drawing saves as
// before and no undo step is left.
TEST(RegionCommits, AChangeThatFailsHalfWayLeavesTheDrawingByteIdentical)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ombrix_region_commit_fault";
    std::filesystem::create_directories(folder);
    CommitFixture f;
    CCurve& region = f.AddSquareRegion(0, 0, 100);
    CCurve& outline = f.AddSquareOutline(40, 40, 20);
    CCurve& line = f.AddLine(0, 200, 10, 200);
    const int32_t regionId = region.id, outlineId = outline.id, lineId = line.id;
    f.drawing.ResetUndoStep();
    const std::string before = Saved(f, folder / "before.vk1");
    const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();

    CCurve island(-1);
    island.Copy(outline);
    for (int32_t target : {lineId, int32_t{9999}}) {
        SCOPED_TRACE(target);
        // The outline and the line are erased, a copy is added, then the
        // island's region is no region or not there.
        EXPECT_FALSE(CommitIslands(*f.core, target, {outlineId, lineId}, {&island}, 1));
        EXPECT_TRUE(f.PaneHas("Impossible to generate the object")) << f.Text();
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps);
        EXPECT_TRUE(Saved(f, folder / "after.vk1") == before) << "the failed change saves differently";
        EXPECT_FALSE(f.Curves().FindCurveById(outlineId)->IsErased());
    }

    // The same change on the region goes through as one step, and its undo
    // gives the drawing back.
    EXPECT_TRUE(CommitIslands(*f.core, regionId, {outlineId}, {&island}, 1));
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 1);
    EXPECT_EQ(GetIslandCount(*f.Curves().FindCurveById(regionId)), 1);
    f.drawing.Undo();
    EXPECT_TRUE(Saved(f, folder / "undone.vk1") == before);
    std::filesystem::remove_all(folder);
}

}  // namespace
