// Blocks and external references: INSERT and INSERT_PART with what their
// dialogs leave to the screen (insertion point, base point, scales and
// rotation, typed or picked), exploding, repeating, the reference's steps,
// and BLOCKS and BLOCK with their dialogs answered by the tests.

#include "ModifyTestSupport.h"

#include "cad/commands/CommandDialogs.h"
#include "cad/commands/draw/InsertionSettings.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/ExternalReference.h"
#include "exchange/dxf/DxfExport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace {

// Placements and inserts hold angles in radians, while the prompts, typed values and DXF use
// degrees.
constexpr double kDegree = std::numbers::pi / 180.0;

// The dialogs the tests answer, emptied again when the test ends.
struct DialogScope {
    // The dialogs are shared by all tests of the program. A handler left behind would answer a
    // later test, and several of them hold pointers or references into a test that has ended.
    ~DialogScope() { GetCommandDialogs() = CommandDialogs{}; }
};

// A block of two lines: (0,0)-(10,0) and (10,0)-(10,5), base point at the origin.
CBlockDef& AddDoorBlock(CQVKCurves& curves, const std::string& name = "DOOR")
{
    CBlockDef* def = curves.GetBlockTable()->Add(&curves, name);
    def->name = name;
    def->entities->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    def->entities->AddNewCurve(nullptr)->MakeSegment(CPoint2D(10, 0), CPoint2D(10, 5), CurveKind::Line);
    return *def;
}

// Keeps the order of the live entities, so a test can tell a block's first line from its second
// after an explode.
std::vector<CCurve*> OfKind(ModifyFixture& f, int16_t kind)
{
    std::vector<CCurve*> out;
    for (CCurve* c : f.Live())
        if (c->kind == kind)
            out.push_back(c);
    return out;
}

// The end points of an insert's expanded entities.
std::vector<CPoint2D> ExpandedEnds(CCurve& insert)
{
    std::vector<CPoint2D> out;
    // The expansion has to be made before it is read below.
    ExpandInsert(insert);
    const CQVKCurves* expanded = GetInsertCurves(insert);
    // Without an expansion the list stays empty, and a check with HasPoint fails instead of
    // crashing. The door block gives four points, its shared corner twice.
    for (int i = 0; expanded && i < expanded->GetSize(); ++i)
        for (int end : {0, 1})
            out.push_back(EndOf(*expanded->GetAt(i), end));
    return out;
}

// Looks for the point anywhere in the list, so the tests depend neither on the order of the
// entities nor on the direction of a line.
bool HasPoint(const std::vector<CPoint2D>& points, double x, double y)
{
    for (const CPoint2D& p : points)
        if (Near(p, x, y, 1e-6))
            return true;
    return false;
}

// The INSERT dialog gives the block with the values of the case.
struct InsertDialog {
    InsertionPlacement placement;
    // One factor for both axes: the separate X and Y options are then not offered.
    bool uniform = false;
    // Leaves the block's entities in the drawing in place of an insert.
    bool explode = false;
};

// Sets the handler that INSERT will call. The block is looked up now and used later, so DOOR must
// already be in the table; the answer is copied, because callers pass a temporary that is gone
// when the command runs.
void AnswerInsert(ModifyFixture& f, const InsertDialog& answer)
{
    const CBlockDef* block = f.Curves().GetBlockTable()->Find("DOOR");
    GetCommandDialogs().insertBlock = [block, answer](CadViewCore&, BlockInsertion& s) {
        s.block = block;
        // The block is in the drawing's own table, unlike a part that comes from a library.
        s.ownBlock = true;
        s.uniform = answer.uniform;
        s.explode = answer.explode;
        s.basePoint = CPoint2D(block->baseX, block->baseY);
        s.placement = answer.placement;
        // True stands for OK; false would end the command without an insert.
        return true;
    };
}

bool HaveEzdxf()
{
    // The print is reached only when the import succeeded, so a 1 in the output proves both Python
    // and the module. Error text is thrown away.
    return CommandOutput("/usr/bin/python3 -c 'import ezdxf; print(1)' 2>/dev/null").find('1') != std::string::npos;
}

TEST(InsertBlock, OnlyThePointOnScreenInsertsWithTheDialogsValuesAndEzdxfReadsThem)
{
    DialogScope dialogs;
    ModifyFixture f;
    AddDoorBlock(f.Curves());
    InsertionPlacement p;
    // Two different factors and an angle, so that a swapped or lost value shows in the exported
    // line.
    p.scaleX = p.workScaleX = 2;
    p.scaleY = p.workScaleY = 3;
    p.rotation = p.workRotation = 30 * kDegree;
    AnswerInsert(f, {p});
    const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
    f.Run("INSERT");
    // The dialog is answered inside Run, so the command already waits at step 388 for the
    // insertion point.
    EXPECT_EQ(f.core->GetCommandId(), 104);
    EXPECT_EQ(f.core->GetStep(), 388);
    // Scaled and turned: the base point is no option.
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify insertion point or [Scale/X/Y/Z/Rotate/PScale/PX/PY/PZ/PRotate]: ");
    f.core->MouseMove(CPoint2D(40, 30));
    EXPECT_EQ(f.core->movePreview1.GetSize(), 1);  // the block follows the cursor
    f.Click(50, 20);
    EXPECT_EQ(f.core->GetCommandId(), 0);
    const std::vector<CCurve*> inserts = OfKind(f, CurveKind::Insert);
    ASSERT_EQ(inserts.size(), 1u);
    // The insert is all there is: the preview that followed the cursor left no entity behind.
    EXPECT_EQ(f.Live().size(), 1u);
    EXPECT_TRUE(Near(GetInsertPoint(*inserts[0]), 50, 20));
    EXPECT_EQ(f.Caption(), "Inserting block");
    EXPECT_TRUE(f.PaneHas("Block inserted"));
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 1);

    // Stands after the checks on the drawing itself, so they still count where ezdxf is missing.
    if (!HaveEzdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    const std::filesystem::path dxf = TestHome() / "insert.dxf";
    ASSERT_TRUE(DxfExportCurves(f.Curves(), dxf, DxfExportOptions{}));
    const std::filesystem::path py = TestHome() / "insert.py";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python reads it.
    std::ofstream(py) << "import ezdxf,sys\n"
                         "for e in ezdxf.readfile(sys.argv[1]).modelspace().query('INSERT'):\n"
                         "    print(e.dxf.name, '%.4f %.4f %.4f %.4f %.4f' % (e.dxf.insert[0], e.dxf.insert[1], "
                         "e.dxf.xscale, e.dxf.yscale, e.dxf.rotation))\n";
    // Name, insertion point, both factors and the angle, which DXF holds in degrees: 30, not
    // 0.5236.
    EXPECT_EQ(CommandOutput("/usr/bin/python3 " + py.string() + " " + dxf.string()),
              "DOOR 50.0000 20.0000 2.0000 3.0000 30.0000\n");
}

TEST(InsertBlock, TypedRotationAndRotationPickedOnScreenGiveTheSameInsert)
{
    struct Case {
        const char* name;
        bool rotationOnScreen;
    };
    for (const Case& c : {Case{"R then 30", false}, Case{"picked", true}}) {
        SCOPED_TRACE(c.name);
        DialogScope dialogs;
        ModifyFixture f;
        AddDoorBlock(f.Curves());
        InsertionPlacement p;
        // When set, the click on the insertion point does not end the command but leads on to the
        // rotation step.
        p.pickRotation = c.rotationOnScreen;
        AnswerInsert(f, {p});
        f.Run("INSERT");
        EXPECT_EQ(f.core->GetCurrentPrompt(),
                  "Specify insertion point or [Basepoint/Scale/X/Y/Z/Rotate/PScale/PX/PY/PZ/PRotate]: ");
        if (!c.rotationOnScreen) {
            f.Run("R");
            EXPECT_EQ(f.core->GetStep(), 393);
            EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify rotation angle <0.00°>: ");
            f.Run("30");
            // The typed angle is kept and the command returns to the insertion point, whose click
            // then ends it.
            EXPECT_EQ(f.core->GetStep(), 388);
            f.Click(10, 10);
        } else {
            f.Click(10, 10);
            EXPECT_EQ(f.core->GetStep(), 393);
            // One unit from the insertion point at 30 degrees, about (10.866, 10.5). The angle is
            // taken from the insertion point to this pick, so the distance plays no part.
            const CPoint2D towards(10 + std::cos(30 * kDegree), 10 + std::sin(30 * kDegree));
            f.core->MouseMove(towards);
            f.Click(towards.x, towards.y);
        }
        EXPECT_EQ(f.core->GetCommandId(), 0);
        const std::vector<CCurve*> inserts = OfKind(f, CurveKind::Insert);
        ASSERT_EQ(inserts.size(), 1u);
        EXPECT_NEAR(GetInsertAngle(*inserts[0]), 30 * kDegree, 1e-9);
        // The block's point (10,0) turned by 30 degrees is about (8.66, 5), which lands at (18.66,
        // 15).
        EXPECT_TRUE(
            HasPoint(ExpandedEnds(*inserts[0]), 10 + 10 * std::cos(30 * kDegree), 10 + 10 * std::sin(30 * kDegree)));
    }
}

TEST(InsertBlock, OptionsOfTheInsertionPoint)
{
    struct Case {
        const char* name;
        bool uniform;
        const char* entry;
        int32_t step;  // after the entry (388: not an option)
    };
    // An entry that is not offered leaves the command at 388. X and PY are refused with a uniform
    // scale, which has S for its single factor; Z is refused although the prompt names it.
    const Case cases[] = {
        {"X separate", false, "X", 391},     {"X uniform", true, "X", 388}, {"PY uniform", true, "PY", 388},
        {"S uniform", true, "S", 390},       {"PS", false, "PS", 394},      {"PR", false, "PR", 397},
        {"Z is no option", false, "Z", 388}, {"B", false, "B", 389},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogScope dialogs;
        ModifyFixture f;
        AddDoorBlock(f.Curves());
        AnswerInsert(f, {InsertionPlacement{}, c.uniform});
        f.Run("INSERT");
        if (c.uniform) {
            EXPECT_EQ(f.core->GetCurrentPrompt(),
                      "Specify insertion point or [Basepoint/Scale/Rotate/PScale/PRotate]: ");
        }
        f.Run(c.entry);
        EXPECT_EQ(f.core->GetStep(), c.step);
        // Choosing an option, or typing one that is refused, must not place the block.
        EXPECT_TRUE(OfKind(f, CurveKind::Insert).empty());
    }
}

TEST(InsertBlock, ABlockVertexPickedAsBasePointLandsOnTheClick)
{
    DialogScope dialogs;
    ModifyFixture f;
    AddDoorBlock(f.Curves());
    AnswerInsert(f, {});
    f.Run("INSERT");
    // Shows the block with its origin at (20,20), which puts its corner (10,5) at (30,25) for the
    // pick below.
    f.core->MouseMove(CPoint2D(20, 20));
    f.Run("B");
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify block base point: ");
    // The block's points can be snapped to while the base point is picked.
    ASSERT_NE(f.host.GetSnapCollection(), nullptr);
    // One for each of the block's two lines.
    EXPECT_EQ(f.host.GetSnapCollection()->GetSize(), 2);
    f.Click(30, 25);  // the corner (10,5) of the block shown at (20,20)
    // Emptied after the pick, so the block's points are no longer snapped to while the insertion
    // point is chosen.
    EXPECT_EQ(f.host.GetSnapCollection()->GetSize(), 0);
    EXPECT_EQ(f.core->GetStep(), 388);
    f.core->MouseMove(CPoint2D(50, 50));
    f.Click(50, 50);
    const std::vector<CCurve*> inserts = OfKind(f, CurveKind::Insert);
    ASSERT_EQ(inserts.size(), 1u);
    const std::vector<CPoint2D> ends = ExpandedEnds(*inserts[0]);
    EXPECT_TRUE(HasPoint(ends, 50, 50));
    // The block's origin lies (10,5) back from its new base point: 50 - 10 and 50 - 5.
    EXPECT_TRUE(HasPoint(ends, 40, 45));
}

TEST(InsertBlock, ScalesPickedOnScreenAndANegativeXFactorMirrors)
{
    DialogScope dialogs;
    ModifyFixture f;
    AddDoorBlock(f.Curves());
    InsertionPlacement p;
    // Asks for the scale after the insertion point. With separate factors that is step 391, for X.
    p.pickScale = true;
    AnswerInsert(f, {p});
    f.Run("INSERT");
    f.core->MouseMove(CPoint2D(20, 20));
    f.Click(20, 20);
    EXPECT_EQ(f.core->GetStep(), 391);
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify scale factor for X axis <1.00000>: ");
    // Left of the insertion point: the factor is negative.
    f.core->MouseMove(CPoint2D(18, 20));
    // Two units from the insertion point (20,20) make the factor 2, and the left side makes it -2.
    f.Click(18, 20);
    // One pick is enough: Y is not asked for and keeps its factor of 1.
    EXPECT_EQ(f.core->GetCommandId(), 0);
    const std::vector<CCurve*> inserts = OfKind(f, CurveKind::Insert);
    ASSERT_EQ(inserts.size(), 1u);
    const std::vector<CPoint2D> ends = ExpandedEnds(*inserts[0]);
    EXPECT_TRUE(HasPoint(ends, 0, 20));  // (10,0) scaled by -2
    EXPECT_TRUE(HasPoint(ends, 0, 25));  // (10,5): y unscaled
}

TEST(InsertBlock, TypedUniformFactor)
{
    DialogScope dialogs;
    ModifyFixture f;
    AddDoorBlock(f.Curves());
    InsertionPlacement p;
    p.pickScale = true;
    AnswerInsert(f, {p, true});
    f.Run("INSERT");
    f.Click(0, 0);
    // A uniform scale has one step for both axes, 390 instead of 391.
    EXPECT_EQ(f.core->GetStep(), 390);
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify scale factor for XY axis <1.00000>: ");
    f.Run("4");
    EXPECT_EQ(f.core->GetCommandId(), 0);
    const std::vector<CCurve*> inserts = OfKind(f, CurveKind::Insert);
    ASSERT_EQ(inserts.size(), 1u);
    double sx = 0, sy = 0;
    // The single typed value must reach both factors.
    GetInsertScale(*inserts[0], sx, sy);
    EXPECT_NEAR(sx, 4, 1e-12);
    EXPECT_NEAR(sy, 4, 1e-12);
}

TEST(InsertBlock, ExplodedTheBlocksEntitiesStayAndNoInsert)
{
    DialogScope dialogs;
    ModifyFixture f;
    AddDoorBlock(f.Curves());
    // The values stand for placement, uniform and explode, in that order.
    AnswerInsert(f, {InsertionPlacement{}, false, true});
    f.Run("INSERT");
    f.Click(5, 5);
    EXPECT_TRUE(OfKind(f, CurveKind::Insert).empty());
    const std::vector<CCurve*> lines = OfKind(f, CurveKind::Line);
    ASSERT_EQ(lines.size(), 2u);
    // The base point (0,0) lands on the click, so the first line starts at (5,5) and the second,
    // ending at (10,5) in the block, ends at (15,10).
    EXPECT_TRUE(Near(EndOf(*lines[0], 0), 5, 5));
    EXPECT_TRUE(Near(EndOf(*lines[1], 1), 15, 10));
    EXPECT_EQ(f.Caption(), "Inserting exploded block");
    // Both lines came in as one undo step, so a single U takes them away.
    f.Run("U");
    EXPECT_TRUE(f.Live().empty());
}

// A fault at the last moment of an insert, plain or exploded, just before
// its transaction closes, takes it back: the saved drawing is byte for byte
// as it was, no undo step is left, and the next insert goes through.
TEST(InsertBlock, AFaultBeforeTheTransactionClosesLeavesTheDrawingByteIdentical)
{
    for (const bool explode : {false, true}) {
        SCOPED_TRACE(explode ? "exploded" : "insert");
        DialogScope dialogs;
        ModifyFixture f;
        AddDoorBlock(f.Curves());
        AnswerInsert(f, {InsertionPlacement{}, false, explode});
        f.drawing.PushUndo();
        // Read after the undo step was pushed, so the bytes and the count below describe the same
        // state.
        const std::vector<char> before = f.FileBytes();
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        // Makes the host throw just before the commit.
        f.host.faultBeforeCommit = true;
        // The fault may reach the test or be caught on the way; both are accepted here, and the
        // fault count below proves that it happened.
        try {
            f.Run("INSERT");
            f.Click(5, 5);
        } catch (const std::runtime_error&) {
        }
        // Has to be off again, or the second insert would fail too.
        f.host.faultBeforeCommit = false;
        EXPECT_GE(f.host.faults, 1);  // the run reached its commit
        EXPECT_EQ(f.FileBytes(), before);
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps);
        f.Run("INSERT");
        f.Click(5, 5);
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 1);
        // Two lines from the exploded block or one insert, with nothing left over from the failed
        // run.
        EXPECT_EQ(f.Live().size(), explode ? 2u : 1u);
    }
}

TEST(InsertBlock, DialogCancelledOrMissingChangesNothing)
{
    DialogScope dialogs;
    ModifyFixture f;
    AddDoorBlock(f.Curves());
    const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
    // No handler is set yet, so the command reports that it cannot run.
    f.Run("INSERT");
    EXPECT_TRUE(f.PaneHas("Impossible to apply the command"));
    // This time the dialog is there but is cancelled.
    GetCommandDialogs().insertBlock = [](CadViewCore&, BlockInsertion&) { return false; };
    f.Run("INSERT");
    EXPECT_EQ(f.core->GetCommandId(), 0);
    EXPECT_TRUE(f.Live().empty());
    // Covers both runs: neither the missing dialog nor the cancelled one leaves an undo step.
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps);
}

TEST(InsertPart, RepeatInsertsUntilEscAndALaterInsertPlacesOne)
{
    DialogScope dialogs;
    ModifyFixture f;
    AddDoorBlock(f.Curves());
    int partDialogs = 0;
    GetCommandDialogs().insertPartBlock = [&partDialogs](CadViewCore&, BlockInsertion& s, double hostScale) {
        ++partDialogs;
        EXPECT_EQ(hostScale, 1.0);
        // The settings own the library, and the block set below points into it, so the library
        // must live as long as that pointer is used.
        s.library = std::make_unique<CCadDrawing>();
        s.library->Attach("", nullptr);
        // Only a name here: the library is built in memory and no file is read.
        s.libraryFile = "parts.vk1";
        s.block = &AddDoorBlock(*s.library->GetCurves(), "PART");
        s.ownBlock = false;
        s.repeat = true;
        s.basePoint = CPoint2D();
        s.placement = InsertionPlacement{};
        s.SaveCopy();
        return true;
    };
    f.Run("INSERT_PART");
    for (double x : {10.0, 30.0, 50.0}) {
        f.core->MouseMove(CPoint2D(x, 10));
        f.Click(x, 10);
        // With repeat set, each click places a part and the command goes back to waiting for the
        // next insertion point.
        EXPECT_EQ(f.core->GetStep(), 388);
    }
    // 27 is the Esc character, the way out of the repetition.
    f.core->OnChar(27, true);
    EXPECT_EQ(f.core->GetCommandId(), 0);
    // The dialog was answered once for all three parts.
    EXPECT_EQ(partDialogs, 1);
    EXPECT_EQ(OfKind(f, CurveKind::Insert).size(), 3u);
    // The library's block now belongs to the drawing; the library is freed.
    EXPECT_NE(f.Curves().GetBlockTable()->Find("PART"), nullptr);
    EXPECT_EQ(f.core->KeptRecord<BlockInsertion>().library, nullptr);
    // This pointer led into the freed library, so it has to be cleared along with it.
    EXPECT_EQ(f.core->KeptRecord<BlockInsertion>().block, nullptr);

    // INSERT after it, the repeat flag still set: one block and the end.
    const CBlockDef* door = f.Curves().GetBlockTable()->Find("DOOR");
    // Sets only the block and leaves the other settings as the last command left them, which is
    // how the repeat flag is still there for INSERT to ignore.
    GetCommandDialogs().insertBlock = [door](CadViewCore&, BlockInsertion& s) {
        s.block = door;
        s.ownBlock = true;
        return true;
    };
    f.Run("INSERT");
    f.Click(70, 10);
    EXPECT_EQ(f.core->GetCommandId(), 0);
    // Three parts and one door.
    EXPECT_EQ(OfKind(f, CurveKind::Insert).size(), 4u);
}

TEST(InsertXref, PlacedReferenceSavesAndReopensAsOneReference)
{
    ModifyFixture f;
    // The referenced drawing: one line.
    CCadDrawing part;
    part.Attach("", nullptr);
    part.GetCurves()->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(4, 0), CurveKind::Line);
    const std::filesystem::path partFile = TestHome() / "xref_part.vk1";
    ASSERT_TRUE(part.SaveFile(partFile.string(), false));

    // The kept record is filled by hand as a dialog would leave it, with the referenced drawing
    // loaded, and the command goes on from there. This is a reference, so later checks on it see
    // what the command changed.
    XrefInsertion& s = f.core->KeptRecord<XrefInsertion>();
    s.fileName = partFile.string();
    s.loaded = std::make_unique<CCadDrawing>();
    s.loaded->Attach("", nullptr);
    ASSERT_NE(s.loaded->LoadFile(partFile.string()), 0);
    // Leads from the click at step 399 to the rotation at step 404.
    s.placement.pickRotation = true;
    ContinueXrefInsertion(*f.core);
    EXPECT_EQ(f.core->GetCommandId(), 107);
    EXPECT_EQ(f.core->GetStep(), 399);
    f.core->MouseMove(CPoint2D(10, 5));
    EXPECT_EQ(f.core->movePreview1.GetSize(), 1);
    f.Click(10, 5);
    EXPECT_EQ(f.core->GetStep(), 404);
    f.Run("90");
    EXPECT_EQ(f.core->GetCommandId(), 0);
    EXPECT_EQ(f.Caption(), "Inserting External Reference (XRef)");
    EXPECT_TRUE(f.PaneHas("External Reference (XRef) inserted"));
    // The command has given up the loaded drawing, so the kept record no longer holds it.
    EXPECT_EQ(s.loaded, nullptr);

    const std::filesystem::path host = TestHome() / "xref_host.vk1";
    ASSERT_TRUE(f.drawing.SaveFile(host.string(), false));
    CCadDrawing back;
    back.Attach("", nullptr);
    ASSERT_NE(back.LoadFile(host.string()), 0);
    int references = 0;
    for (int i = 0; i < back.GetCurves()->GetSize(); ++i) {
        CCurve* c = back.GetCurves()->GetAt(i);
        // Erased entities keep their place in the list and must not be counted.
        if (c->IsErased())
            continue;
        EXPECT_EQ(c->kind, CurveKind::Xref);
        ++references;
        const CQVKCurves* loaded = GetXrefCurves(*c);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetSize(), 1);
        CCurve* line = loaded->GetAt(0);
        EXPECT_TRUE(Near(EndOf(*line, 0), 10, 5));
        // The line's end (4,0) turned by 90 degrees is (0,4), which the insertion point (10,5)
        // moves to (10,9).
        EXPECT_TRUE(Near(EndOf(*line, 1), 10, 9));  // turned by 90 degrees
    }
    // Also catches an empty drawing, for which the checks in the loop would never run.
    EXPECT_EQ(references, 1);
}

TEST(Blocks, ManagerAndDefinitionDialogs)
{
    DialogScope dialogs;
    ModifyFixture f;
    int managers = 0;
    GetCommandDialogs().blocksManager = [&managers](CadViewCore&) {
        ++managers;
        return true;
    };
    f.Run("BLOCKS");
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(f.core->GetCommandId(), 0);

    // BLOCK: the dialog closes for a pick of its base point and opens again with it.
    std::vector<BlockDefinitionJob> seen;
    // Taken in turn, one for each time the dialog opens: two for the first BLOCK, one for the
    // second.
    std::vector<BlockDefinitionAnswer> answers{BlockDefinitionAnswer::PickBasePoint, BlockDefinitionAnswer::Ok,
                                               BlockDefinitionAnswer::Ok};
    GetCommandDialogs().blockDefinition = [&](CadViewCore&, BlockDefinitionJob& job) {
        // Copied before the handler changes the job, so each record shows what the dialog was
        // opened with.
        seen.push_back(job);
        // Indexed by the number of openings so far, so the list must hold an answer for each of
        // them.
        const BlockDefinitionAnswer a = answers[seen.size() - 1];
        if (seen.size() == 1)
            job.basePoint = CPoint2D(1, 1);  // typed into the dialog before the pick
        return a;
    };
    f.Run("BLOCK");
    EXPECT_EQ(f.core->GetStep(), 307);
    EXPECT_EQ(f.core->GetCurrentPrompt(), "Specify block base point: ");
    f.Click(7, 8);
    // The click itself opened the dialog for the second time, and its Ok ended the command.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].reopened);
    // The pick replaces the (1,1) that was in the job when the dialog closed.
    EXPECT_TRUE(Near(seen[1].basePoint, 7, 8));
    EXPECT_EQ(f.core->GetCommandId(), 0);
    // A fresh BLOCK starts the dialog afresh: no name, the drawing's unit, a
    // typed name expected; the base point of the last definition stays.
    f.core->KeptRecord<BlockDefinitionJob>().name = "kept only by a pick";
    // The kept record now holds a name, which a fresh start has to clear before the dialog sees
    // it.
    f.Run("BLOCK");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[2].reopened);
    EXPECT_TRUE(seen[2].name.empty());
    EXPECT_TRUE(seen[2].nameTyped);
    EXPECT_EQ(seen[2].unitName, f.Curves().unitName);
    EXPECT_TRUE(Near(seen[2].basePoint, 7, 8));
}

}  // namespace
