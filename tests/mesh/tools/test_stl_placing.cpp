// The placing tools without windows: the Boolean tool's placing, results and
// their reuse, the one-solid and several-files move, rotate and scale tools,
// and the offset and mirror tool. Results are written and measured by
// python3-stl.

#include "ToolFixtures.h"

#include "mesh/tools/CStlBoolean.h"
#include "mesh/tools/CStlMoveRotateScale.h"
#include "mesh/tools/CStlOffsetMirror.h"

using namespace tools_test;

namespace {

constexpr double kPi = 3.14159265358979323846;

class StlPlacing : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        WriteSetting("InputUnitType", "2");
        WriteSetting("OutputUnitType", "1");
    }
};

// The lowest x of the coordinates as stored in the file object, without the placing.
double MinX(CStlFile& file)
{
    return file.solids.GetExtents().minX;
}

}  // namespace

// Tool cube moved by five ">" along X over the base cube: each operation
// written and measured.
TEST_F(StlPlacing, BooleanOperationsOfTheMovedTool)
{
    const fs::path cube = WriteBoxes("cube.stl", {{0, 0, 0, 10, 10, 10}});
    struct Case {
        StlBooleanOperation operation;
        double volume;
    };
    // Moved by 5, the cubes overlap in 5 x 10 x 10 = 500. The union is 1000 + 1000 - 500 = 1500
    // and the difference 1000 - 500 = 500. Difference and intersection happen to be equal at this
    // offset.
    const Case cases[] = {{StlBooleanOperation::Union, 1500},
                          {StlBooleanOperation::Difference, 500},
                          {StlBooleanOperation::Intersection, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.operation));
        CStlBoolean boolean;
        ASSERT_TRUE(boolean.LoadBaseFile(cube));
        // A base alone is not enough; a tool must be loaded too.
        EXPECT_FALSE(boolean.CanCompute());
        ASSERT_TRUE(boolean.LoadTool(cube));
        for (int i = 0; i < 5; ++i)
            boolean.MoveBy(StlAxis::X, StlStep::Forward);
        // With lengths in millimetres one Forward step is 1 mm, so five of them give 5.
        EXPECT_DOUBLE_EQ(boolean.controls.position[0], 5.0);
        boolean.operation = c.operation;
        const fs::path out = TestHome() / "result.stl";
        TestReporter().chosenSaveFile = out.string();
        // No Compute comes before this: SaveResults makes the result itself and then writes it to
        // the path set above.
        ASSERT_TRUE(boolean.SaveResults());
        ASSERT_EQ(boolean.result.solids.size(), 1u);
        EXPECT_EQ(boolean.result.solids[0]->name, "Result");
        EXPECT_NEAR(mesh_test::Volume(*boolean.result.solids[0]), c.volume, 1e-6);
        if (HavePythonStl()) {
            EXPECT_NEAR(PythonStlVolume(out), c.volume, 1e-3);
        }
        // The tool file keeps its own coordinates; the info copy is placed.
        EXPECT_DOUBLE_EQ(MinX(boolean.tool), 0.0);
        EXPECT_NEAR(boolean.PlacedCopy(1)->GetExtents().minX, 5.0, 1e-9);
    }
}

TEST_F(StlPlacing, BooleanResultIsReusedOnlyForItsTransformAndOperation)
{
    const fs::path cube = WriteBoxes("cube.stl", {{0, 0, 0, 10, 10, 10}});
    CStlBoolean boolean;
    ASSERT_TRUE(boolean.LoadBaseFile(cube));
    ASSERT_TRUE(boolean.LoadTool(cube));
    boolean.MoveBy(StlAxis::X, StlStep::ForwardMedium);
    ASSERT_TRUE(boolean.Compute());
    // The second call finds a result for the same placing and operation and returns it, so the
    // count stays at 1.
    ASSERT_TRUE(boolean.Compute());
    EXPECT_EQ(boolean.ComputeCount(), 1);
    // A change undone again places the tool as the result was made.
    boolean.MoveBy(StlAxis::Y, StlStep::Forward);
    ASSERT_TRUE(boolean.Undo());
    boolean.Compute();
    EXPECT_EQ(boolean.ComputeCount(), 1);
    // Undo past the result, then one other move: a new placing, a new result.
    ASSERT_TRUE(boolean.Undo());
    // The history holds one move again, as it did when the first result was made, but the tool now
    // stands at -1. Comparing the number of steps would wrongly reuse the old result; the placing
    // itself has to be compared.
    boolean.MoveBy(StlAxis::X, StlStep::Back);
    EXPECT_DOUBLE_EQ(boolean.controls.position[0], -1.0);
    boolean.Compute();
    EXPECT_EQ(boolean.ComputeCount(), 2);
    // At -1 the cubes overlap in 9 x 10 x 10 = 900, so the union is 2000 - 900 = 1100 and the
    // intersection further down is 900.
    EXPECT_NEAR(mesh_test::Volume(*boolean.result.solids[0]), 1100.0, 1e-6);
    // Another operation recomputes.
    boolean.operation = StlBooleanOperation::Intersection;
    boolean.Compute();
    EXPECT_EQ(boolean.ComputeCount(), 3);
    EXPECT_NEAR(mesh_test::Volume(*boolean.result.solids[0]), 900.0, 1e-6);
}

TEST_F(StlPlacing, BooleanSeveralResultsCannotBecomeTheBase)
{
    CStlBoolean boolean;
    ASSERT_TRUE(boolean.LoadBaseFile(WriteBoxes("bar.stl", {{0, 0, 0, 30, 10, 10}})));
    ASSERT_TRUE(boolean.LoadTool(WriteBoxes("cutter.stl", {{0, -5, -5, 10, 15, 15}})));
    // The cutter now covers x from 10 to 20. It stands out 5 mm beyond the bar in y and z, so it
    // cuts right through and leaves two separate 10 mm cubes.
    boolean.SetPosition(StlAxis::X, 10);
    boolean.operation = StlBooleanOperation::Difference;
    // The result is computed by this call, which then refuses to choose between two solids. Base,
    // tool and placing stay, so the union below can go on from them.
    EXPECT_EQ(boolean.UseResultAsBase(), StlUseResult::SeveralResults);
    ASSERT_EQ(boolean.result.solids.size(), 2u);
    // Several results are numbered, whereas a single one is called "Result".
    EXPECT_EQ(boolean.result.solids[0]->name, "Result_1");
    EXPECT_EQ(boolean.result.solids[1]->name, "Result_2");
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64675);
    EXPECT_NE(TestReporter().messages[0].text.find("produced 2 solids"), std::string::npos);

    // One result becomes the base; the tool and the placing start again.
    boolean.operation = StlBooleanOperation::Union;
    EXPECT_EQ(boolean.UseResultAsBase(), StlUseResult::Used);
    // The name no longer refers to a file, because the new base exists in memory.
    EXPECT_EQ(boolean.baseName, "previous result...");
    EXPECT_EQ(boolean.base.solids[0]->name, "previous result...");
    EXPECT_TRUE(boolean.tool.solids.empty());
    EXPECT_TRUE(boolean.toolPath.empty());
    EXPECT_FALSE(boolean.CanUndo());
    EXPECT_DOUBLE_EQ(boolean.controls.position[0], 0.0);
    // Nothing left to combine.
    TestReporter().messages.clear();
    // The tool was emptied when the result became the base, so there is no second solid and the
    // call reports that there is no result.
    EXPECT_EQ(boolean.UseResultAsBase(), StlUseResult::NoResult);
    EXPECT_EQ(TestReporter().messages.back().id, 64674);
}

TEST_F(StlPlacing, BooleanToolThatCannotBeReadKeepsThePlacing)
{
    const fs::path cube = WriteBoxes("cube.stl", {{0, 0, 0, 10, 10, 10}});
    CStlBoolean boolean;
    ASSERT_TRUE(boolean.LoadBaseFile(cube));
    ASSERT_TRUE(boolean.LoadTool(cube));
    boolean.MoveBy(StlAxis::Z, StlStep::ForwardLarge);
    // The first word looks like a text STL, but no facet follows, so reading fails after the file
    // was opened.
    WriteBytes(TestHome() / "bad.stl", "solid x\nnot a facet\n");
    EXPECT_FALSE(boolean.LoadTool(TestHome() / "bad.stl"));
    // The earlier tool is not kept as a stand-by: the path already names the unreadable file and
    // nothing can be computed. The position and the undo history survive, so another file can be
    // loaded into the same placing.
    EXPECT_FALSE(boolean.CanCompute());
    EXPECT_EQ(boolean.toolPath, (TestHome() / "bad.stl").string());
    EXPECT_DOUBLE_EQ(boolean.controls.position[2], 25.0);
    EXPECT_TRUE(boolean.CanUndo());
}

// Steps and their units, in both placing tools.
TEST_F(StlPlacing, StepsMoveAndTurnBy)
{
    struct Case {
        const char* what;
        int unit;
        bool turn;
        StlAxis axis;
        StlStep step;
        double position;  // along the axis, mm
        double angle;     // about the axis, radians
    };
    // Positions stay in millimetres whatever the unit. The large step is 25 mm or 0.25 inch = 6.35
    // mm, and the medium one in inches is 0.05 inch = 1.27 mm. Turns do not depend on the length
    // unit: 90 degrees for the large step and 2.5 for the small one.
    const Case cases[] = {
        {">>> in mm", 0, false, StlAxis::X, StlStep::ForwardLarge, 25.0, 0},
        {">>> in inches", 1, false, StlAxis::X, StlStep::ForwardLarge, 6.35, 0},
        {">> in inches", 1, false, StlAxis::Y, StlStep::ForwardMedium, 1.27, 0},
        {"<<< about X", 0, true, StlAxis::X, StlStep::BackLarge, 0, -kPi / 2},
        {"> about Z", 0, true, StlAxis::Z, StlStep::Forward, 0, 2.5 * kPi / 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created before the tools, so the unit applies while they are made and stepped; it ends
        // with the round.
        UnitScope unit(c.unit);
        CStlMoveRotateScale single;
        CStlBoolean boolean;
        // Both tools are driven through their common base. No file is loaded, as stepping changes
        // the placing alone.
        CStlPlacement* placements[] = {&single, &boolean};
        for (CStlPlacement* p : placements) {
            if (c.turn)
                p->TurnBy(c.axis, c.step);
            else
                p->MoveBy(c.axis, c.step);
            // The axis values serve as indexes: X is 0, Y is 1 and Z is 2.
            const std::size_t a = static_cast<std::size_t>(c.axis);
            EXPECT_NEAR(p->controls.position[a], c.position, 1e-9);
            EXPECT_NEAR(p->controls.angles[a], c.angle, 1e-9);
            EXPECT_TRUE(p->CanUndo());
        }
    }
}

TEST_F(StlPlacing, AbsoluteSettingAfterUndoStartsFromTheRestoredPlace)
{
    CStlMoveRotateScale tool;
    ASSERT_TRUE(tool.LoadFile(WriteBoxes("cube.stl", {{0, 0, 0, 10, 10, 10}})));
    tool.MoveBy(StlAxis::X, StlStep::ForwardLarge);
    tool.MoveBy(StlAxis::X, StlStep::Forward);
    tool.TurnBy(StlAxis::Z, StlStep::ForwardLarge);
    // The moves led to 25 + 1 = 26 and then the turn. The two undos take back the turn and the
    // last millimetre, which leaves 25.
    ASSERT_TRUE(tool.Undo());
    ASSERT_TRUE(tool.Undo());
    EXPECT_DOUBLE_EQ(tool.controls.position[0], 25.0);
    EXPECT_DOUBLE_EQ(tool.controls.angles[2], 0.0);
    tool.SetPosition(StlAxis::X, 10);
    // The way to 10 must be measured from the restored 25, a move of -15. Measured from the
    // earlier 26 it would be -16 and end at 9. The last column of the matrix holds the
    // translation.
    EXPECT_DOUBLE_EQ(tool.transform.m[0][3], 10.0);
    // A new change after an undo discards the steps that could have been redone.
    EXPECT_FALSE(tool.CanRedo());

    // Redo restores a turn, and the angle shown is the restored one.
    tool.TurnBy(StlAxis::Z, StlStep::ForwardLarge);
    ASSERT_TRUE(tool.Undo());
    ASSERT_TRUE(tool.Redo());
    EXPECT_NEAR(tool.controls.angles[2], kPi / 2, 1e-9);
    // The angle is absolute, so the tool must turn back by the restored 90 degrees. Starting from
    // a remembered 0 it would not turn at all.
    tool.SetAngle(StlAxis::Z, 0);
    EXPECT_NEAR(tool.controls.angles[2], 0, 1e-9);
    EXPECT_NEAR(tool.controls.position[0], 10.0, 1e-9);  // turned about its own place

    // Scaling, then saving writes the placed solid; the file read stays as it was.
    tool.Reset();
    tool.controls.scale[0] = 2.0;
    // Z grows from 10 to 20 although the factor was set in scale[0], so the scaling here is
    // uniform. The next test switches uniformScaling off to stretch a single axis.
    tool.ScaleBy(StlAxis::Z);
    ASSERT_TRUE(tool.Save());
    CStlFile back;
    ASSERT_TRUE(back.Read(tool.path));
    EXPECT_NEAR(back.solids.GetExtents().SizeZ(), 20.0, 1e-5);
    EXPECT_NEAR(tool.loaded.solids.GetExtents().SizeZ(), 10.0, 1e-9);
}

TEST_F(StlPlacing, ScalingBeforeRotationsUsesTheSolidsOwnAxes)
{
    CStlMoveRotateScale tool;
    ASSERT_TRUE(tool.LoadFile(WriteBoxes("cube.stl", {{0, 0, 0, 10, 10, 10}})));
    tool.TurnBy(StlAxis::Z, StlStep::ForwardLarge);
    tool.controls.uniformScaling = false;
    tool.controls.scale[0] = 2.0;
    // After the turn by 90 degrees the solid's own X axis points along Y. Doubling it therefore
    // makes the box 20 long in Y and leaves 10 in X; scaling after the rotation would give the
    // opposite.
    tool.ScaleBy(StlAxis::X);
    const C3DBox box = tool.PlacedCopy()->GetExtents();
    EXPECT_NEAR(box.SizeX(), 10.0, 1e-9);
    EXPECT_NEAR(box.SizeY(), 20.0, 1e-9);
}

TEST_F(StlPlacing, SeveralFilesSetTogether)
{
    CStlMoveRotateScaleMulti multi;
    for (double x : {0.0, 10.0, 20.0})
        ASSERT_TRUE(
            multi.AddFile(WriteBoxes("c" + std::to_string(static_cast<int>(x)) + ".stl", {{x, 0, 0, x + 5, 5, 5}})));
    // Each starts where it was read: move it there first.
    for (int32_t i = 0; i < 3; ++i) {
        // With this setting SetPosition reaches the file chosen by Select alone, so the three
        // placings become 0, 10 and 20.
        multi.applyTo = StlApplyTo::SelectedSolid;
        multi.Select(i);
        multi.SetPosition(StlAxis::X, 10.0 * i);
    }
    multi.Select(-1);
    multi.applyTo = StlApplyTo::VisibleSolids;
    // An absolute position is set for each visible file on its own: all three end at 50 from their
    // different places, not shifted by a common distance.
    multi.SetPosition(StlAxis::X, 50);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(multi.File(i).placement.m[0][3], 50.0) << i;

    // A hidden solid keeps its place; undo steps back every visible one.
    multi.SetVisible(1, false);
    multi.MoveBy(StlAxis::Y, StlStep::Forward);
    EXPECT_DOUBLE_EQ(multi.File(1).placement.m[1][3], 0.0);
    EXPECT_DOUBLE_EQ(multi.File(2).placement.m[1][3], 1.0);
    EXPECT_TRUE(multi.CanUndo());
    // One step goes back in each visible file. The move along Y is undone, while the earlier
    // setting of X to 50 stays.
    multi.Undo();
    EXPECT_DOUBLE_EQ(multi.File(2).placement.m[1][3], 0.0);
    EXPECT_DOUBLE_EQ(multi.File(0).placement.m[0][3], 50.0);

    // Removing keeps the others' colours; a file that cannot be read is not added.
    const uint32_t third = multi.FileColour(2);
    multi.Select(1);
    EXPECT_EQ(multi.ShownColour(1), 0x0000FFu);
    ASSERT_TRUE(multi.RemoveSelected());
    EXPECT_EQ(multi.FileColour(1), third);
    EXPECT_FALSE(multi.AddFile(TestHome() / "missing.stl"));
    EXPECT_EQ(multi.FileCount(), 2);
}

TEST_F(StlPlacing, OffsetAndMirror)
{
    CStlOffsetMirror tool;
    ASSERT_TRUE(tool.LoadFile(WriteBoxes("box.stl", {{0, 0, 0, 100, 50, 10}})));
    // An offset of 1 moves both sides outward, so each size grows by 2 whatever its length, and
    // the scaling differs per axis. The box grows about its centre: z runs from -1 to 11 and its
    // middle stays at 5.
    ASSERT_TRUE(tool.ApplyOffset(StlOffsetType::SimulatedByScaling, 1.0));
    C3DBox box = tool.file.solids.GetExtents();
    EXPECT_NEAR(box.SizeX(), 102, 1e-9);
    EXPECT_NEAR(box.SizeY(), 52, 1e-9);
    EXPECT_NEAR(box.SizeZ(), 12, 1e-9);
    EXPECT_NEAR(box.GetCenter().z, 5, 1e-9);

    // A size that would fall to nothing is refused, the solid as it was.
    EXPECT_FALSE(tool.ApplyOffset(StlOffsetType::SimulatedByScaling, -6.0));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64705);
    EXPECT_NEAR(tool.file.solids.GetExtents().SizeZ(), 12, 1e-9);

    ASSERT_TRUE(tool.Reload());
    struct Case {
        StlMirrorPlane plane;
        StlMirrorReference reference;
        double minZ, maxZ, minX;
    };
    // Mirroring z from 0 to 10 about the origin gives -10 to 0. About the solid's centre at z = 5
    // the box falls onto itself, so its extents do not change. The YZ plane turns x from 0 to 100
    // into -100 to 0.
    const Case cases[] = {{StlMirrorPlane::XY, StlMirrorReference::Origin, -10, 0, 0},
                          {StlMirrorPlane::XY, StlMirrorReference::SolidCentre, 0, 10, 0},
                          {StlMirrorPlane::YZ, StlMirrorReference::Origin, 0, 10, -100}};
    for (const Case& c : cases) {
        // The mirror changes the loaded solid in place, so each row starts again from the file;
        // otherwise the rows would add up.
        ASSERT_TRUE(tool.Reload());
        ASSERT_TRUE(tool.ApplyMirror(c.plane, c.reference));
        CStlSolid& solid = *tool.file.solids[0];
        box = solid.GetExtents();
        EXPECT_NEAR(box.minZ, c.minZ, 1e-9);
        EXPECT_NEAR(box.maxZ, c.maxZ, 1e-9);
        EXPECT_NEAR(box.minX, c.minX, 1e-9);
        EXPECT_NEAR(mesh_test::Volume(solid), 50000, 1e-6);  // still facing outward
        // A reflection alone reverses the corner order of every triangle and turns the solid
        // inside out. The mirror has to swap corners as well, and no triangle may be left for the
        // statistics to count as flipped.
        EXPECT_EQ(solid.GetStatistics().flipped, 0);
    }
}
