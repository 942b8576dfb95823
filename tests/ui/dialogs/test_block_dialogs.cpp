// The block dialogs' rules and changes: listed names, typed names, reference
// counts, the blocks manager's removal, rename and import modes, the block
// definition's changes, and the insert dialog's controls and results.

#include "tests/cad/commands/ModifyTestSupport.h"

#include "cad/commands/draw/InsertionSettings.h"
#include "core/geometry/PointDistance.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/styles/CTextStyle.h"
#include "ui/dialogs/AttributeValuesLogic.h"
#include "ui/dialogs/BlockDialogLogic.h"
#include "ui/dialogs/CDialAttributeValues.h"
#include "ui/dialogs/CDialBlocksManager.h"
#include "ui/dialogs/CDialInsertBlock.h"
#include "ui/dialogs/CDialInsertPartBlock.h"
#include "ui/dialogs/PartLibraryLogic.h"
#include "ui/dialogs/CDialInsertXRef.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The one line runs from the origin to (length, 0), so its length marks which definition a name
// leads to. Later tests give the drawing's block and the file's block different lengths and tell
// them apart by that.
CBlockDef& AddBlock(CQVKCurves& c, const std::string& name, double length = 1.0)
{
    CBlockDef* def = c.GetBlockTable()->Add(&c, name);
    def->name = name;
    def->entities->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(length, 0), CurveKind::Line);
    return *def;
}

// The insert goes in at scale 1 and without rotation. The last argument is false here; the
// attribute test passes true in the same place and expects the value prompt to run.
void AddInsert(CQVKCurves& into, const CBlockDef& block, double x)
{
    MakeInsert(*into.AddNewCurve(nullptr), block, false, into, CPoint2D(x, 0), 0, 0, 1, 1, 0, false);
}

// Reads back the length that AddBlock put in. A definition without a line gives 0, which no test
// expects, so a lost entity fails the comparison instead of passing unseen.
double FirstLineLength(const CBlockDef& def)
{
    for (int i = 0; i < def.entities->GetSize(); ++i)
        if (CCurve* c = def.entities->GetAt(i); c->kind == CurveKind::Line)
            return PointDistance(EndOf(*c, 0), EndOf(*c, 1));
    return 0.0;
}

// FindPosition reports a hit through its flag, so the index is passed on just when the flag is
// set, and -1 stands for no such name. Callers look the index up again by name for each call
// rather than keeping it across table changes.
int IndexOf(const CQVKCurves& c, const std::string& name)
{
    bool found = false;
    const int index = c.GetBlockTable()->FindPosition(name, &found);
    return found ? index : -1;
}

TEST(BlockNames, ListedAndTypedNames)
{
    struct Case {
        const char* name;
        bool listed;
        const char* withoutPrefix;
        const char* allowed;
    };
    // Hidden names start with * or _, and the whole run of such characters is stripped: "*_*x"
    // gives "x". The allowed form keeps the length and swaps characters one for one, so "*_*x"
    // gives "___x" and the twelve punctuation marks give twelve underscores. Listing does not
    // depend on the allowed set: "a b/c" is listed although its space and slash are replaced. The
    // empty name is not listed.
    const Case cases[] = {
        {"DOOR", true, "DOOR", "DOOR"},
        {"*U12", false, "U12", "_U12"},
        {"_Arrow", false, "Arrow", "_Arrow"},
        {"*_*x", false, "x", "___x"},
        {"", false, "", ""},
        {"a b/c", true, "a b/c", "a_b_c"},
        {"<>/\\:;?*|,+'", true, "<>/\\:;?*|,+'", "____________"},
        {"ok-name.1", true, "ok-name.1", "ok-name.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsListedBlockName(c.name), c.listed);
        EXPECT_EQ(WithoutHiddenPrefix(c.name), c.withoutPrefix);
        EXPECT_EQ(WithAllowedBlockCharacters(c.name), c.allowed);
    }
    // The first argument is divided by the second and written with six decimals: 25.4 / 1 is
    // 25.400000, and 1 / 25.4 = 0.03937007... is cut to 0.039370.
    EXPECT_EQ(RelativeUnitFactorText(25.4, 1.0), "25.400000");
    EXPECT_EQ(RelativeUnitFactorText(1.0, 25.4), "0.039370");
}

// Two numbers are kept for a block: the references standing inside other definitions, and the
// copies that appear in the drawing once nesting is followed through.
TEST(BlockReferences, NestedReferencesCountOncePerPath)
{
    ModifyFixture f;
    CQVKCurves& c = f.Curves();
    CBlockDef& x = AddBlock(c, "X");
    CBlockDef& y = AddBlock(c, "Y");
    // X stands twice inside Y and never directly in the drawing. Y is inserted three times, so X
    // counts 2 in blocks and 3 * 2 = 6 in inserts.
    AddInsert(*y.entities, x, 0);
    AddInsert(*y.entities, x, 5);
    for (double at : {0.0, 10.0, 20.0})
        AddInsert(c, y, at);
    // Z is never inserted, neither in the drawing nor in a definition, which makes it the one row
    // marked unused below.
    AddBlock(c, "Z");
    // A block inserted only inside an erased definition still counts there.
    CBlockDef& w = AddBlock(c, "W");
    CBlockDef& gone = AddBlock(c, "GONE");
    AddInsert(*gone.entities, w, 0);
    std::list<std::string> reErased;
    c.GetBlockTable()->EraseAt(IndexOf(c, "GONE"), 1, reErased);

    const BlockReferenceCounts counts = CountBlockReferences(c);
    EXPECT_EQ(counts.InBlocks("X"), 2u);
    EXPECT_EQ(counts.InInserts("X"), 6u);
    EXPECT_EQ(counts.InBlocks("y"), 0u);  // names compare without regard to case
    EXPECT_EQ(counts.InInserts("y"), 3u);
    EXPECT_EQ(counts.InBlocks("W"), 1u);
    EXPECT_EQ(counts.InInserts("Z"), 0u);

    // The rows come in name order, while the blocks were added as X, Y, Z, W, GONE. The erased
    // GONE has no row, yet its reference to W is enough to keep W from being marked unused.
    std::vector<std::string> names;
    for (const BlockRow& row : BlockRows(c))
        names.push_back(row.name + (row.Unused() ? " unused" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"W", "X", "Y", "Z unused"}));
    // Equal nested blocks are gathered on one line with their number, so two inserts of X read "X
    // (2)". Lines end in \r\n, the last one too.
    EXPECT_EQ(NestedBlocksText(y), "Nested blocks: \r\nX (2)\r\n");
    EXPECT_EQ(NestedBlocksText(x), "No nested blocks");
}

TEST(BlocksManager, RemoveUnusedAndRename)
{
    ModifyFixture f;
    CQVKCurves& c = f.Curves();
    // USED is the one block with an insert, so it must outlive the removal further down. SPARE and
    // Old have none.
    CBlockDef& used = AddBlock(c, "USED");
    AddInsert(c, used, 0);
    AddBlock(c, "SPARE");
    AddBlock(c, "Old");
    CBlocksManagerLogic manager(*f.core);

    // The clash is found without regard to case: "used" meets the existing USED, and Old keeps its
    // name.
    EXPECT_EQ(manager.RenameBlock(IndexOf(c, "Old"), "used"), BlockRenameResult::NameInUse);
    // A new name that differs just in case from the block's own is reported as Unchanged, not as a
    // clash with itself. The next call still finds the block as "Old".
    EXPECT_EQ(manager.RenameBlock(IndexOf(c, "Old"), "OLD"), BlockRenameResult::Unchanged);
    ASSERT_EQ(manager.RenameBlock(IndexOf(c, "Old"), "Alpha"), BlockRenameResult::Renamed);
    ASSERT_NE(c.GetBlockTable()->Find("Alpha"), nullptr);
    EXPECT_EQ(c.GetBlockTable()->Find("Old"), nullptr);
    // The definition keeps its entities through the rename: the line of length 1 is found under
    // the new name, and the old name leads nowhere.
    EXPECT_NEAR(FirstLineLength(*c.GetBlockTable()->Find("Alpha")), 1.0, 1e-12);

    // The two are SPARE and the block now called Alpha; a rename does not make a block used.
    EXPECT_EQ(manager.RemoveUnusedBlocks(), 2);
    EXPECT_EQ(f.Caption(), "Deleting 2 Blocks");
    // Erased blocks are not counted again, so a second call finds nothing to do. The single Undo
    // below still reaches the removal, so this empty call put no step of its own on top of it.
    EXPECT_EQ(manager.RemoveUnusedBlocks(), 0);
    // Removal marks the definition erased and leaves it in the table. Find therefore still returns
    // it, and IsErased has to be asked.
    EXPECT_TRUE(c.GetBlockTable()->Find("SPARE")->IsErased());
    EXPECT_FALSE(c.GetBlockTable()->Find("USED")->IsErased());
    // Undo brings both back.
    ASSERT_TRUE(f.drawing.GetUndoHistory().Undo(c));
    EXPECT_FALSE(c.GetBlockTable()->Find("SPARE")->IsErased());
    EXPECT_FALSE(c.GetBlockTable()->Find("Alpha")->IsErased());
}

// Each mode imports P, which exists in both drawings with different contents, and then NEW, which
// exists just in the file.
TEST(BlocksManager, ImportModes)
{
    // The drawing's P (a line of 1) nests N (1); the file's P (7) nests N (9).
    struct Case {
        BlockImportMode mode;
        double p, n;
    };
    // The lengths tell whose definition won. KeepExisting leaves 1 and 1. ReplaceSelected takes
    // the file's P (7) but leaves the drawing's N (1) inside it. ReplaceNested takes both, 7 and
    // 9.
    const Case cases[] = {
        {BlockImportMode::KeepExisting, 1, 1},
        {BlockImportMode::ReplaceSelected, 7, 1},
        {BlockImportMode::ReplaceNested, 7, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.mode));
        ModifyFixture f;
        CQVKCurves& c = f.Curves();
        // C++ does not fix which argument is evaluated first, so P or N may enter the table first.
        // The checks look blocks up by name and do not depend on that order.
        AddInsert(*AddBlock(c, "P").entities, AddBlock(c, "N"), 0);
        CCadDrawing other;
        other.Attach("", nullptr);
        CQVKCurves& o = *other.GetCurves();
        CBlockDef& otherP = AddBlock(o, "P", 7);
        AddInsert(*otherP.entities, AddBlock(o, "N", 9), 0);
        AddBlock(o, "NEW", 3);

        // Taken after the set-up, so that the difference below belongs to the import alone.
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        CBlocksManagerLogic(*f.core).ImportBlock(*o.GetBlockTable()->Find("P"), k.mode);
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 1);  // a step even when nothing changed
        EXPECT_EQ(f.Caption(), "Blocks importing");
        EXPECT_NEAR(FirstLineLength(*c.GetBlockTable()->Find("P")), k.p, 1e-12);
        EXPECT_NEAR(FirstLineLength(*c.GetBlockTable()->Find("N")), k.n, 1e-12);
        // The drawing has no block of this name, so there is nothing to keep or replace, and the
        // import must bring it in under all three modes.
        CBlocksManagerLogic(*f.core).ImportBlock(*o.GetBlockTable()->Find("NEW"), k.mode);
        ASSERT_NE(c.GetBlockTable()->Find("NEW"), nullptr);
        // Undo takes the whole table back.
        ASSERT_TRUE(f.drawing.GetUndoHistory().Undo(c));
        // Two imports made two steps. The first Undo takes back NEW, this one takes back P
        // together with any nested N that was replaced.
        ASSERT_TRUE(f.drawing.GetUndoHistory().Undo(c));
        EXPECT_EQ(c.GetBlockTable()->Find("NEW"), nullptr);
        EXPECT_NEAR(FirstLineLength(*c.GetBlockTable()->Find("P")), 1, 1e-12);
        EXPECT_NEAR(FirstLineLength(*c.GetBlockTable()->Find("N")), 1, 1e-12);
    }
}

TEST(BlocksManager, OtherFileBrowsedUnreadableOrCurrentAndImportedFromTheDialog)
{
    ModifyFixture f;
    AddBlock(f.Curves(), "OWN");
    const std::filesystem::path current = TestHome() / "Current.vk1";
    ASSERT_TRUE(f.drawing.SaveFile(current.string(), false));
    // The test sets the path itself, so that the dialog has a current file to compare the chosen
    // one with.
    f.drawing.filePath = current.string();
    CCadDrawing other;
    other.Attach("", nullptr);
    AddBlock(*other.GetCurves(), "THEIRS", 5);
    const std::filesystem::path good = TestHome() / "other.vk1";
    ASSERT_TRUE(other.SaveFile(good.string(), false));
    const std::filesystem::path bad = TestHome() / "bad.vk1";
    WriteBytes(bad, "nothing");

    CDialBlocksManager dialog(*f.core);
    // The row click further down is aimed at a rectangle on the list's viewport, so the dialog is
    // shown first.
    dialog.show();
    EXPECT_EQ(dialog.DrawingList()->topLevelItemCount(), 1);
    // Stands in for the user's choice: the browse button gets this path from the test reporter.
    TestReporter().chosenFile = good.string();
    QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.FileList()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.PathText()->text().toStdString(), good.string());
    // Browsing alone does not allow an import. The button stays disabled until a row of the file
    // list is chosen, as the click further down shows.
    EXPECT_FALSE(dialog.ImportButton()->isEnabled());
    // An unreadable file is named and the file listed before stays; the open drawing is refused.
    for (const auto& [chosen, id] : {std::pair{bad, 63816}, std::pair{TestHome() / "CURRENT.vk1", 63793}}) {
        // Cleared in each round, so that the last message read below can come from no click but
        // this one.
        TestReporter().messages.clear();
        TestReporter().chosenFile = chosen.string();
        QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
        ASSERT_FALSE(TestReporter().messages.empty());
        // 63816 reports the unreadable file and 63793 the drawing that is already open. The second
        // path is spelled CURRENT.vk1 while the drawing is Current.vk1, so the comparison must
        // ignore case.
        EXPECT_EQ(TestReporter().messages.back().id, id);
        if (id == 63816) {
            EXPECT_NE(TestReporter().messages.back().text.find("bad.vk1"), std::string::npos);
        }
        EXPECT_EQ(dialog.FileList()->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.PathText()->text().toStdString(), good.string());
    }
    // The nested switch follows the first.
    QTest::mouseClick(dialog.OverwriteCheck(), Qt::LeftButton);
    // This is the state after one click, so the dialog opens with overwriting on. Turning it off
    // clears the nested switch and locks it as well; turning it on again checks and unlocks both.
    EXPECT_FALSE(dialog.OverwriteNestedCheck()->isChecked());
    EXPECT_FALSE(dialog.OverwriteNestedCheck()->isEnabled());
    QTest::mouseClick(dialog.OverwriteCheck(), Qt::LeftButton);
    EXPECT_TRUE(dialog.OverwriteNestedCheck()->isChecked());
    EXPECT_TRUE(dialog.OverwriteNestedCheck()->isEnabled());

    QTreeWidget* list = dialog.FileList();
    // Qt's item views take mouse events on their viewport, and visualItemRect gives its rectangle
    // in viewport coordinates, so the click has to be sent there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->topLevelItem(0)).center());
    ASSERT_TRUE(dialog.ImportButton()->isEnabled());
    QTest::mouseClick(dialog.ImportButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.Imported());
    // OWN and the imported THEIRS: the drawing's list is refilled while the dialog is still open.
    EXPECT_EQ(dialog.DrawingList()->topLevelItemCount(), 2);
    EXPECT_NEAR(FirstLineLength(*f.Curves().GetBlockTable()->Find("THEIRS")), 5.0, 1e-12);
    EXPECT_EQ(f.Caption(), "Blocks importing");
}

// The three options make the same definition and differ in what becomes of the selected lines.
TEST(BlockDefinition, OptionsAndChanges)
{
    struct Case {
        BlockDefinitionJob::Option option;
        std::size_t liveAfter;  // of the three selected lines and one other
        const char* caption;
        const char* printed;
    };
    // Four lines are drawn, three of them selected. Retain leaves all 4. ConvertToBlock takes away
    // 3 and adds one insert, 4 - 3 + 1 = 2. Delete leaves the unselected one. The undo caption and
    // the printed line are separate texts: for Delete the caption says "Restored" and the pane
    // "Deleted". A null text means that the pane is not checked.
    const Case cases[] = {
        {BlockDefinitionJob::Option::Retain, 4, "Block creation", nullptr},
        {BlockDefinitionJob::Option::ConvertToBlock, 2, "Creating block of 3 objects", "Created block of 3 objects"},
        {BlockDefinitionJob::Option::Delete, 1, "Restored 3 objects", "Deleted 3 objects"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.option));
        ModifyFixture f;
        f.AddLine(0, 0, 1, 0, true);
        f.AddLine(1, 0, 1, 1, true);
        f.AddLine(1, 1, 0, 0, true);
        f.AddLine(5, 5, 6, 6);
        f.drawing.ResetUndoStep();
        BlockDefinitionJob job;
        // Must come before the fields are filled in, since it resets the job.
        job.ResetForNewBlock("millimeter", "mm", 1.0);
        job.name = "TRI";
        job.basePoint = CPoint2D(1, 1);
        job.option = k.option;
        // The drawing has no block TRI, so the count is that of the selected lines; the fourth
        // line is not selected.
        ASSERT_EQ(BlockDefinitionObjectCount(job, f.Curves()), 3);
        ASSERT_TRUE(CanDefineBlock(job, 3));
        DefineBlock(*f.core, job);
        EXPECT_TRUE(job.created);
        const CBlockDef* def = f.Curves().GetBlockTable()->Find("TRI");
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->entities->GetSize(), 3);
        EXPECT_EQ(def->baseX, 1.0);
        EXPECT_EQ(f.Live().size(), k.liveAfter);
        EXPECT_EQ(f.Caption(), k.caption);
        if (k.printed) {
            EXPECT_TRUE(f.PaneHas(k.printed));
        }
        if (k.option == BlockDefinitionJob::Option::ConvertToBlock) {
            const std::vector<CCurve*> live = f.Live();
            // The new insert is added behind the line that remained, so it is the last live curve.
            const CCurve* insert = live.back();
            ASSERT_EQ(insert->kind, CurveKind::Insert);
            // The insert stands at the job's base point (1, 1), which is also the definition's
            // base, so the block covers the place of the lines it replaced.
            EXPECT_NEAR(GetInsertPoint(*insert).x, 1.0, 1e-12);
        }
    }
}

// With a block chosen from the list, the job describes that block and not the current selection.
// Changing its description must leave its entities and the selected line alone.
TEST(BlockDefinition, ChosenBlockTakesItsValuesAndADescriptionAloneKeepsItsEntities)
{
    ModifyFixture f;
    CBlockDef& def = AddBlock(f.Curves(), "KEEP", 4);
    def.baseX = 2;
    def.text3 = "old";
    def.byte1 = 0;
    f.AddLine(9, 9, 10, 10, true);  // selected, but not for this block
    BlockDefinitionJob job;
    job.ResetForNewBlock("millimeter", "mm", 1.0);
    // Marks the name as chosen from the list and not typed, before the block's values are taken
    // over.
    job.nameTyped = false;
    job.name = "KEEP";
    // Copies the existing definition into the job: base x 2 becomes the base point, and byte1 of 0
    // becomes an exploding that is not allowed.
    ASSERT_TRUE(TakeBlockValues(job, f.Curves()));
    EXPECT_EQ(job.basePoint.x, 2.0);
    EXPECT_FALSE(job.allowExploding);
    EXPECT_EQ(BlockDefinitionObjectCount(job, f.Curves()), 1);  // the block's own entities
    EXPECT_FALSE(CanDefineBlock(job, 1));                       // nothing changed yet
    job.description = "new";
    job.changed = true;
    ASSERT_TRUE(CanDefineBlock(job, 1));
    DefineBlock(*f.core, job);
    // The job changed an existing definition, so it does not report a new one.
    EXPECT_FALSE(job.created);
    EXPECT_EQ(def.text3, "new");
    // The block still has its own line of length 4. Had it been rebuilt from the selection, the
    // line from (9, 9) to (10, 10) would give about 1.414.
    EXPECT_NEAR(FirstLineLength(def), 4.0, 1e-12);
    EXPECT_EQ(f.Live().size(), 1u);  // the selection was not touched
    EXPECT_EQ(f.Caption(), "Modify block");
    ASSERT_TRUE(f.drawing.GetUndoHistory().Undo(f.Curves()));
    // Looked up again by name after Undo, so the check does not lean on def still being the object
    // in the table.
    EXPECT_EQ(f.Curves().GetBlockTable()->Find("KEEP")->text3, "old");
}

// --- the insert dialog -----------------------------------------------------------------------

TEST(InsertBlockDialog, ListsOnlyVisibleBlocksAndFillsTheRecordOnOk)
{
    ModifyFixture f;
    CQVKCurves& c = f.Curves();
    AddBlock(c, "*U1");
    AddBlock(c, "_Hidden");
    CBlockDef& fixed = AddBlock(c, "FIXED");
    fixed.byte1 = 0;  // no exploding
    fixed.byte2 = 1;  // uniform only
    CBlockDef& free = AddBlock(c, "FREE");
    free.byte2 = 0;
    // The core keeps one record of this type and hands out a reference to it. What the dialog
    // writes on OK is therefore what the next opening reads.
    BlockInsertion& record = f.core->KeptRecord<BlockInsertion>();
    // Set beforehand, so that the cleared check mark below can come from nothing but FIXED
    // forbidding it.
    record.explode = true;

    CDialInsertBlock dialog;
    dialog.SetSettings(f.drawing, record);
    QComboBox* names = dialog.BlockCombo();
    // "*U1" and "_Hidden" are left out, and the first listed block, FIXED, is current at once, so
    // its limits already apply.
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->itemText(0).toStdString(), "FIXED");
    EXPECT_EQ(names->itemText(1).toStdString(), "FREE");
    // FIXED: uniform checked and locked, explode cleared and locked.
    EXPECT_TRUE(dialog.UniformCheck()->isChecked());
    EXPECT_FALSE(dialog.UniformCheck()->isEnabled());
    EXPECT_FALSE(dialog.ExplodeCheck()->isChecked());
    EXPECT_FALSE(dialog.ExplodeCheck()->isEnabled());
    // With a uniform scale Y follows X, so its field is locked.
    EXPECT_FALSE(dialog.ScaleYEdit()->isEnabled());
    EXPECT_EQ(dialog.UnitFactorText()->text().toStdString(), "1.000000");
    // FREE: enabled again, the check marks stay as they were.
    names->setCurrentIndex(1);
    EXPECT_TRUE(dialog.UniformCheck()->isEnabled());
    EXPECT_TRUE(dialog.UniformCheck()->isChecked());
    EXPECT_TRUE(dialog.ExplodeCheck()->isEnabled());
    EXPECT_FALSE(dialog.ExplodeCheck()->isChecked());

    // Turns the uniform scale off, so that X and Y can differ and both are asked on screen.
    QTest::mouseClick(dialog.UniformCheck(), Qt::LeftButton);
    QTest::mouseClick(dialog.ScaleOnScreen(), Qt::LeftButton);
    EXPECT_FALSE(dialog.ScaleXEdit()->isEnabled());
    // The fields are locked for the user at this point, but the code can still fill them. The
    // second argument is the number of decimals, which is why the next opening shows "3.00000"
    // here and "90.00" for the rotation.
    dialog.ScaleXEdit()->SetValue(3, 5);
    dialog.ScaleYEdit()->SetValue(4, 5);
    dialog.RotationEdit()->SetValue(90, 2);
    QTest::mouseClick(dialog.PointOnScreen(), Qt::LeftButton);  // typed point
    dialog.PointXEdit()->SetValue(12.5, 3);
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // For a block of the drawing itself the record points at the definition in the table, not at a
    // copy.
    EXPECT_EQ(record.block, &free);
    EXPECT_TRUE(record.ownBlock);
    // The field holds degrees and the record radians: 90 degrees is pi / 2. The comparison is
    // exact, so the conversion may not lose the last digit.
    EXPECT_EQ(record.placement.rotation, 1.5707963267948966);
    EXPECT_EQ(record.placement.workRotation, 1.5707963267948966);
    // The scale is asked on screen: the insertion starts from 1 and asks X and Y.
    EXPECT_EQ(record.placement.workScaleX, 1.0);
    EXPECT_EQ(record.placement.workScaleY, 1.0);
    // The typed 3 is kept apart from the working scale of 1. The insertion does not use it now,
    // but the next opening shows it again.
    EXPECT_EQ(record.placement.scaleX, 3.0);
    EXPECT_TRUE(record.placement.pickScale);
    EXPECT_TRUE(record.placement.pickYScale);
    EXPECT_FALSE(record.placement.pickInsertion);
    EXPECT_EQ(record.insertion.x, 12.5);

    // The next opening shows what was typed.
    CDialInsertBlock again;
    again.SetSettings(f.drawing, record);
    EXPECT_EQ(again.RotationEdit()->text().toStdString(), "90.00");
    EXPECT_EQ(again.ScaleXEdit()->text().toStdString(), "3.00000");
    EXPECT_TRUE(again.ScaleOnScreen()->isChecked());
    EXPECT_FALSE(again.PointOnScreen()->isChecked());
}

// Every block here has a hidden name, so the list stays empty although the table is not.
TEST(InsertBlockDialog, NoListedBlockKeepsOkDisabled)
{
    ModifyFixture f;
    AddBlock(f.Curves(), "*A");
    AddBlock(f.Curves(), "_B");
    CDialInsertBlock dialog;
    dialog.SetSettings(f.drawing, f.core->KeptRecord<BlockInsertion>());
    EXPECT_EQ(dialog.BlockCombo()->count(), 0);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // Called directly, past the disabled button. The dialog itself has to refuse, or the insertion
    // would start with a null block.
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(f.core->KeptRecord<BlockInsertion>().block, nullptr);
}

TEST(InsertBlockDialog, BlocksOfAFileAndAnUnreadableFile)
{
    ModifyFixture f;
    AddBlock(f.Curves(), "OWN");
    CCadDrawing library;
    library.Attach("", nullptr);
    // The file's unit factor and the block's scale are equal, so the block's factor inside its
    // file is 25.4 / 25.4 = 1, the value expected in the dialog and in the record.
    library.GetCurves()->unitFactor = 25.4;
    CBlockDef& part = AddBlock(*library.GetCurves(), "PART");
    part.scale = 25.4;
    const std::filesystem::path good = TestHome() / "library.vk1";
    ASSERT_TRUE(library.SaveFile(good.string(), false));
    const std::filesystem::path bad = TestHome() / "broken.vk1";
    WriteBytes(bad, "not a drawing");

    BlockInsertion& record = f.core->KeptRecord<BlockInsertion>();
    CDialInsertBlock dialog;
    dialog.SetSettings(f.drawing, record);
    TestReporter().chosenFile = bad.string();
    TestReporter().messages.clear();
    QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
    // Named, and the drawing's own blocks stay listed.
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_NE(TestReporter().messages.back().text.find("broken.vk1"), std::string::npos)
        << TestReporter().messages.back().text;
    ASSERT_EQ(dialog.BlockCombo()->count(), 1);
    EXPECT_EQ(dialog.BlockCombo()->itemText(0).toStdString(), "OWN");
    // The failed file leaves no trace in the dialog: its path is not shown, just as its blocks are
    // not listed.
    EXPECT_TRUE(dialog.PathText()->text().isEmpty());

    TestReporter().chosenFile = good.string();
    QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
    // The file's blocks take the place of the drawing's own: PART is listed and OWN is gone.
    ASSERT_EQ(dialog.BlockCombo()->count(), 1);
    EXPECT_EQ(dialog.BlockCombo()->itemText(0).toStdString(), "PART");
    EXPECT_EQ(dialog.PathText()->text().toStdString(), good.string());
    EXPECT_EQ(dialog.UnitFactorText()->text().toStdString(), "1.000000");
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(record.ownBlock);
    ASSERT_NE(record.block, nullptr);
    EXPECT_EQ(record.block->name, "PART");
    EXPECT_EQ(record.block->unitScale, 1.0);  // its unit factor over the file's
    // The chosen block comes from the opened file, so the record holds that drawing along with the
    // block.
    ASSERT_NE(record.library, nullptr);
}

// --- attribute values ------------------------------------------------------------------------

// Attributes of the formats given, the first `constants` of them constant.
void AddAttributes(CQVKCurves& c, const std::vector<AttributeFormat>& formats, int constants,
                   const std::vector<std::string>& prompts = {})
{
    CTextStyle style;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // Prompts may be fewer than formats; the remaining attributes get "Value 4", "Value 5" and
        // so on from their index.
        const std::string prompt = i < prompts.size() ? prompts[i] : "Value " + std::to_string(i);
        // Attribute i gets the tag "Ti" and the value "vi", so a value read back later tells which
        // attribute it belongs to. They are placed 5 apart, going down.
        c.AddNewCurve(nullptr)->MakeAttribute(
            "T" + std::to_string(i), prompt, "v" + std::to_string(i), 0, static_cast<int>(i) < constants ? 1 : 0, 0,
            static_cast<int16_t>(formats[i]), 8, CPoint2D(0, -5.0 * i), 0, 0, 0, style, 2.5);
    }
}

TEST(AttributeValues, PagesStartAtTheFirstAskedAttribute)
{
    struct Case {
        int count, constants;
        int first, pages, lastPageRows;
    };
    // Pages hold ten rows and begin at the first attribute that is not constant. 12 attributes
    // with one constant leave 11 rows, a full page and one row. 11 with one constant fill exactly
    // one page, and 20 fill two without an empty third. When all are constant there is nothing to
    // ask: first is -1 and there are no pages.
    const Case cases[] = {{11, 1, 1, 1, 10}, {12, 1, 1, 2, 1}, {3, 3, -1, 0, 0}, {1, 0, 0, 1, 1}, {20, 0, 0, 2, 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.count) + " " + std::to_string(k.constants));
        CQVKCurves c;
        AddAttributes(c, std::vector<AttributeFormat>(static_cast<std::size_t>(k.count), AttributeFormat::Text),
                      k.constants);
        const CAttributeValuesLogic logic(c);
        EXPECT_EQ(logic.FirstAsked(), k.first);
        EXPECT_EQ(logic.PageCount(), k.pages);
        // Without pages the last page would have index -1, so its rows are not asked for.
        if (k.pages > 0) {
            EXPECT_EQ(logic.PageRows(k.pages - 1).size(), static_cast<std::size_t>(k.lastPageRows));
        }
    }
    // The colon is added just when it is missing, and an empty prompt stays empty instead of
    // becoming a lone colon.
    EXPECT_EQ(CAttributeValuesLogic::PromptText("Part no"), "Part no:");
    EXPECT_EQ(CAttributeValuesLogic::PromptText("Part no:"), "Part no:");
    EXPECT_EQ(CAttributeValuesLogic::PromptText(""), "");
}

TEST(AttributeValues, EntriesAreStoredByFormat)
{
    struct Case {
        AttributeFormat format;
        const char* entry;
        const char* stored;
    };
    // Text keeps its outer spaces. Integers lose leading zeros and reals get six decimals; an
    // entry that is no number counts as zero. Dates are month/day/year and lose leading zeros, so
    // "07/04/2026" becomes "7/4/2026".
    const Case cases[] = {
        {AttributeFormat::Text, " as typed ", " as typed "},
        {AttributeFormat::Integer, "007", "7"},
        {AttributeFormat::Integer, "", "0"},
        {AttributeFormat::Real, "3.5", "3.500000"},
        {AttributeFormat::Real, "abc", "0.000000"},
        {AttributeFormat::Date, "7/4/2026", "7/4/2026"},
        {AttributeFormat::Date, "07/04/2026", "7/4/2026"},
        {AttributeFormat::Date, "2/30/2026", "2/30/2026"},  // no date: left as it was typed
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.entry);
        EXPECT_EQ(CAttributeValuesLogic::StoredValue(k.format, k.entry), k.stored);
    }
    // The calendar is checked, not just the form: 2025 has no 29 February, and 2024, a leap year,
    // has one.
    EXPECT_FALSE(CAttributeValuesLogic::ParseDate("2/29/2025"));
    EXPECT_TRUE(CAttributeValuesLogic::ParseDate("2/29/2024"));
}

TEST(AttributeValues, DialogPagesConstantsAndValuesSurviveReopening)
{
    ModifyFixture f;
    CBlockDef& block = AddBlock(f.Curves(), "TAG");
    // Attribute 0 is constant and skipped, so row r of the first page is attribute r + 1: row 0 is
    // Width, row 4 is attribute 5. Ten rows reach attribute 10, and attribute 11 stands alone on
    // the second page.
    std::vector<AttributeFormat> formats(12, AttributeFormat::Text);
    formats[1] = AttributeFormat::Real;
    formats[2] = AttributeFormat::Date;
    formats[3] = AttributeFormat::Integer;
    // The first constant is skipped; a constant after the first asked one is shown read-only.
    AddAttributes(*block.attributes, formats, 1, {"Fixed", "Width", "Date:", "Count"});
    // Made constant after the first asked attribute, so it does not move the start of the pages
    // and still takes up a row.
    block.attributes->GetAt(5)->GetAttributeData()->constant = 1;
    block.attributes->GetAt(5)->GetAttributeData()->value = "locked";

    int shown = 0;
    // Replaces the prompt that MakeInsert runs. The lambda holds a reference to the local counter,
    // so it must be taken out again before this test ends.
    InputAttributeValuesPrompt() = [&shown](const std::string& name, CQVKCurves& attributes) {
        CDialAttributeValues dialog(name, attributes);
        ++shown;
        // The lambda returns a value, so gtest's ASSERT macros, which need a void function, cannot
        // be used in it.
        EXPECT_EQ(dialog.Logic().PageCount(), 2);
        EXPECT_TRUE(dialog.NextButton()->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.PromptLabel(0)->text().toStdString(), "Width:");
        EXPECT_EQ(dialog.PromptLabel(1)->text().toStdString(), "Date:");
        EXPECT_TRUE(dialog.ValueEdit(4)->isReadOnly());
        dialog.ValueEdit(0)->setText(QStringLiteral("3.5"));
        dialog.DateEdit(1)->setDate(QDate(2026, 7, 4));
        dialog.ValueEdit(2)->clear();
        // Typed key by key, because setText would go past the field's input check. From "-12x"
        // just "12" gets through, after clear() has removed the old value.
        QTest::keyClicks(dialog.ValueEdit(2), "-12x");  // the minus and the letter are refused
        // Qt lets the program change a read-only field, so the text does change. The stored value
        // must still be "locked" at the end, which shows that constants are not written back.
        dialog.ValueEdit(4)->setText(QStringLiteral("changed"));
        QTest::mouseClick(dialog.NextButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.Page(), 1);
        // The second page has one row, so the other rows are hidden. isVisibleTo is asked because
        // the dialog itself is never shown, and isVisible would be false for every child.
        EXPECT_FALSE(dialog.PromptLabel(1)->isVisibleTo(&dialog));
        dialog.ValueEdit(0)->setText(QStringLiteral("last"));
        QTest::mouseClick(dialog.PreviousButton(), Qt::LeftButton);
        // Leaving the page stored the entry by its format, so coming back shows "3.500000" and not
        // the typed "3.5".
        EXPECT_EQ(dialog.ValueEdit(0)->text().toStdString(), "3.500000");
        dialog.accept();
        return true;
    };
    CCurve& insert = *f.Curves().AddNewCurve(nullptr);
    // The last argument asks for the attribute values, which runs the prompt set above once.
    MakeInsert(insert, block, false, f.Curves(), CPoint2D(0, 0), 0, 0, 1, 1, 0, true);
    // Takes the lambda out, so that no later insert calls it with a reference to a counter that is
    // gone.
    InputAttributeValuesPrompt() = nullptr;
    ASSERT_EQ(shown, 1);

    // The values are checked on a reread file, so the test covers both the dialog's storing and
    // the saving of the insert's own attributes.
    const std::filesystem::path file = TestHome() / "attributes.vk1";
    ASSERT_TRUE(f.drawing.SaveFile(file.string(), false));
    CCadDrawing back;
    back.Attach("", nullptr);
    ASSERT_NE(back.LoadFile(file.string()), 0);
    const CCurve* reread = nullptr;
    for (int i = 0; i < back.GetCurves()->GetSize(); ++i)
        if (back.GetCurves()->GetAt(i)->kind == CurveKind::Insert)
            reread = back.GetCurves()->GetAt(i);
    ASSERT_NE(reread, nullptr);
    const CQVKCurves& values = GetInsertData(*reread)->Attributes();
    ASSERT_EQ(values.GetSize(), 12);
    const auto value = [&values](int i) { return values.GetAt(i)->GetAttributeData()->value; };
    // The skipped constant is still part of the insert and keeps its default value.
    EXPECT_EQ(value(0), "v0");
    EXPECT_EQ(value(1), "3.500000");
    EXPECT_EQ(value(2), "7/4/2026");
    EXPECT_EQ(value(3), "12");
    EXPECT_EQ(value(5), "locked");
    EXPECT_EQ(value(11), "last");
    EXPECT_EQ(values.GetAt(11)->GetAttributeData()->confirmed, 1);
}

// --- external reference ------------------------------------------------------------------------

TEST(InsertXrefDialog, PathTypesAndRefusedFiles)
{
    CCadDrawing part;
    part.Attach("", nullptr);
    part.GetCurves()->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(4, 2), CurveKind::Line);
    part.GetCurves()->unitFactor = 25.4;
    const std::filesystem::path folder = TestHome() / "Drawings";
    std::filesystem::create_directories(folder / "sub");
    const std::filesystem::path partFile = folder / "part.vk1";
    ASSERT_TRUE(part.SaveFile(partFile.string(), false));
    TestReporter().messages.clear();

    {
        // An unsaved drawing: "Relative path" falls back to the full path.
        CDialInsertXRef dialog("", 1.0);
        ASSERT_TRUE(dialog.SetReferenceFile(partFile.string()));
        EXPECT_EQ(dialog.UnitFactorText()->text().toStdString(), "25.400000");
        // The path types by index: 0 is the full path, 1 the relative path and 2 the file name
        // alone.
        dialog.PathTypeCombo()->setCurrentIndex(2);
        EXPECT_EQ(dialog.SavedPath(), "part.vk1");
        dialog.PathTypeCombo()->setCurrentIndex(1);
        ASSERT_FALSE(TestReporter().messages.empty());
        // A drawing without a path has no folder to be relative to. The user is told, and the
        // choice goes back to index 0, so the list never shows a type that is not in force.
        EXPECT_EQ(TestReporter().messages.back().id, 63820);
        EXPECT_EQ(dialog.PathTypeCombo()->currentIndex(), 0);
        EXPECT_EQ(dialog.SavedPath(), partFile.string());
        // Uniform scale locks Y; the scale on screen locks both.
        QTest::mouseClick(dialog.UniformCheck(), Qt::LeftButton);
        EXPECT_FALSE(dialog.ScaleYEdit()->isEnabled());
        EXPECT_TRUE(dialog.ScaleXEdit()->isEnabled());
        QTest::mouseClick(dialog.ScaleOnScreen(), Qt::LeftButton);
        EXPECT_FALSE(dialog.ScaleXEdit()->isEnabled());
    }
    {
        // Saved beside it: the path relative to the drawing's folder.
        CDialInsertXRef dialog((folder / "sub" / "host.vk1").string(), 1.0);
        ASSERT_TRUE(dialog.SetReferenceFile(partFile.string()));
        dialog.PathTypeCombo()->setCurrentIndex(1);
        // The path is reckoned from the folder of host.vk1, Drawings/sub, so part.vk1 lies one
        // folder up. host.vk1 is never written; its path is enough.
        EXPECT_EQ(dialog.SavedPath(), "../part.vk1");
    }
    {
        // Here the drawing's own path is also the chosen file, and a drawing may not refer to
        // itself.
        CDialInsertXRef dialog(partFile.string(), 1.0);
        TestReporter().messages.clear();
        EXPECT_FALSE(dialog.SetReferenceFile(partFile.string()));
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, 63793);
        const std::filesystem::path broken = folder / "broken.vk1";
        WriteBytes(broken, "VK1?");
        TestReporter().messages.clear();
        EXPECT_FALSE(dialog.SetReferenceFile(broken.string()));
        ASSERT_FALSE(TestReporter().messages.empty());
        // Neither refused file leaves a reference behind in the dialog.
        EXPECT_EQ(dialog.Reference(), nullptr);
    }
}

TEST(InsertXrefDialog, AReferenceOfMoreThan5000EntitiesIsDraggedAsItsFrame)
{
    // The two numbers lie on either side of the limit: 5000 entities are still dragged themselves,
    // 5001 are not.
    for (int entities : {5000, 5001}) {
        SCOPED_TRACE(entities);
        CCadDrawing big;
        big.Attach("", nullptr);
        for (int i = 0; i < entities; ++i)
            big.GetCurves()->AddNewCurve(nullptr)->MakeSegment(CPoint2D(i, 0), CPoint2D(i, 10), CurveKind::Line);
        const std::filesystem::path file = TestHome() / "big.vk1";
        ASSERT_TRUE(big.SaveFile(file.string(), false));
        CDialInsertXRef dialog("", 1.0);
        ASSERT_TRUE(dialog.SetReferenceFile(file.string()));
        dialog.accept();  // the insertion point is given on screen
        XrefInsertion settings;
        dialog.FillInsertion(settings);
        ASSERT_NE(settings.loaded, nullptr);
        const CQVKCurves& dragged = *settings.loaded->GetCurves();
        // Up to the limit the dragged drawing holds the entities and one added curve, 5000 + 1 =
        // 5001. Above it a single curve is left. In both cases that curve is the last one and is
        // selected.
        EXPECT_EQ(dragged.GetSize(), entities > 5000 ? 1 : entities + 1);
        EXPECT_TRUE(dragged.GetAt(dragged.GetSize() - 1)->IsSelected());
        EXPECT_TRUE(settings.placement.pickInsertion);
        EXPECT_EQ(settings.fileName, file.string());
    }
}

// --- part libraries ---------------------------------------------------------------------------

// PartLib: A (with A1 holding deep.vk1, and a.vk1), B, .hidden, Top.VK1, notes.txt.
std::filesystem::path MakePartLibrary()
{
    // The tree may be built more than once: create_directories accepts folders that already exist.
    // It also makes the folders between, so "A/A1" gives A as well.
    const std::filesystem::path root = TestHome() / "PartLib";
    for (const char* folder : {"A/A1", "B", ".hidden"})
        std::filesystem::create_directories(root / folder);
    CCadDrawing library;
    library.Attach("", nullptr);
    CBlockDef& bolt = AddBlock(*library.GetCurves(), "bolt", 2);
    bolt.scale = 25.4;
    AddBlock(*library.GetCurves(), "Anchor", 3);
    // Its hidden name must keep it out of the part list, which is expected to show two parts and
    // not three.
    AddBlock(*library.GetCurves(), "*hidden", 3);
    for (const char* file : {"A/A1/deep.vk1", "A/a.vk1", "Top.VK1", ".hidden/secret.vk1"})
        EXPECT_TRUE(library.SaveFile((root / file).string(), false));
    // Has the right ending but no readable content. The scan lists it, since it goes by names; the
    // trouble shows when the dialog opens it.
    WriteBytes(root / "B" / "broken.vk1", "no drawing");
    WriteBytes(root / "notes.txt", "x");
    return root;
}

// Folders count from 1 and files from 100001, so the ranges stay apart and one number can name
// either. Within a folder the subfolders come before the files: deep, inside A1, is met before a,
// and Top comes last. The folder .hidden and notes.txt get no item.
TEST(PartLibrary, FoldersAndFilesAreNumberedInTheOrderMet)
{
    const std::vector<PartLibraryItem> items = ScanPartLibrary(MakePartLibrary());
    std::vector<std::string> seen;
    for (const PartLibraryItem& item : items)
        seen.push_back(std::to_string(item.number) + " " + item.name + " " +
                       (item.parent < 0 ? std::string("-") : items[static_cast<std::size_t>(item.parent)].name));
    EXPECT_EQ(seen, (std::vector<std::string>{"1 A -", "2 A1 A", "100001 deep A1", "100002 a A", "3 B -",
                                              "100003 broken B", "100004 Top -"}));
    // The result is an index into the list, not the number: file 100002 is the fourth item, index
    // 3. Parents are such indexes too, with a negative one at the top level.
    EXPECT_EQ(FindPartLibraryItem(items, 100002), 3);
    EXPECT_EQ(FindPartLibraryItem(items, 5), -1);
    EXPECT_TRUE(ScanPartLibrary(TestHome() / "missing").empty());
}

TEST(PartLibrary, LibraryFilesMatchAsFnmatchcaseOnLowerCasedNames)
{
    const std::filesystem::path root = TestHome() / "Names";
    std::filesystem::create_directories(root);
    // Names around the edge of the pattern. Those ending in .vk1 in any case match, also ".vk1"
    // with nothing before the dot and "h..vk1" with two dots. "d.vk10", "e.vk1.bak", "f_vk1" and
    // "g.vk" do not.
    for (const char* name : {"a.vk1", "B.VK1", "c.Vk1", ".vk1", "d.vk10", "e.vk1.bak", "f_vk1", "g.vk", "h..vk1"})
        WriteBytes(root / name, "x");
    std::string ours;
    for (const PartLibraryItem& item : ScanPartLibrary(root))
        ours += item.path.filename().string() + "\n";
    // Python's sorted goes by character code, capitals before small letters, and the two texts are
    // compared whole. The scan must therefore agree in the order of the names as well as in the
    // choice.
    const std::string python = CommandOutput("/usr/bin/python3 -c \"import fnmatch,os,sys; "
                                             "print(''.join(n + chr(10) for n in sorted(os.listdir(sys.argv[1])) "
                                             "if fnmatch.fnmatchcase(n.lower(), '*.vk1')), end='')\" '" +
                                             root.string() + "'");
    // If Python cannot be run there is no output, and the test stops here instead of blaming the
    // scan for the difference.
    ASSERT_FALSE(python.empty());
    EXPECT_EQ(ours, python);
}

TEST(PartLibrary, DialogListsThePartsOfTheChosenLibraryAsThumbnails)
{
    const std::filesystem::path root = MakePartLibrary();
    ModifyFixture f;
    BlockInsertion& record = f.core->KeptRecord<BlockInsertion>();
    record.libraryItem = 100002;  // A/a.vk1, chosen at an earlier opening
    {
        CDialInsertPartBlock dialog(root);
        dialog.SetSettings(f.drawing, record, 1.0);
        QListWidget* parts = dialog.PartList();
        // The remembered library is opened without a click, and its two visible blocks are listed.
        ASSERT_EQ(parts->count(), 2);
        EXPECT_EQ(parts->item(0)->text().toStdString(), "Anchor");
        EXPECT_EQ(parts->item(1)->text().toStdString(), "bolt");
        EXPECT_EQ(parts->iconSize(), QSize(72, 72));
        EXPECT_FALSE(dialog.OkButton()->isEnabled());  // no part chosen yet
        parts->setCurrentRow(1);
        EXPECT_TRUE(dialog.OkButton()->isEnabled());
        EXPECT_EQ(dialog.UnitFactorText()->text().toStdString(), "25.400000");
        QTest::mouseClick(dialog.BigIconsCheck(), Qt::LeftButton);
        EXPECT_EQ(parts->iconSize(), QSize(200, 200));
        // The icons are drawn anew at the larger size. A grown icon size alone would leave the
        // pictures at 72 pixels.
        EXPECT_EQ(parts->item(0)->icon().availableSizes().value(0), QSize(200, 200));
        // Chosen again after the switch, so the rest does not depend on the selection outliving
        // the change of icons.
        parts->setCurrentRow(1);
        dialog.RepeatCheck()->setChecked(true);
        dialog.ScaleXEdit()->SetValue(3, 5);
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The dialog is gone by now, so the block must stay alive through what the record holds.
    ASSERT_NE(record.block, nullptr);
    EXPECT_EQ(record.block->name, "bolt");
    EXPECT_FALSE(record.ownBlock);
    EXPECT_EQ(record.block->unitScale, 25.4);  // its unit in the drawing's
    EXPECT_TRUE(record.repeat);
    EXPECT_EQ(record.saved.scaleX, 3.0);
    // The row is remembered along with the library, and the next opening selects it again.
    EXPECT_EQ(record.partItem, 1);

    // An unreadable library: named, and no parts.
    CDialInsertPartBlock again(root);
    again.SetSettings(f.drawing, record, 1.0);
    EXPECT_EQ(again.PartList()->currentRow(), 1);  // the remembered part
    QTreeWidget* tree = again.LibraryTree();
    TestReporter().messages.clear();
    // The item lies under the folder B, so the search has to go below the top level.
    const QList<QTreeWidgetItem*> broken = tree->findItems(QStringLiteral("broken"), Qt::MatchRecursive);
    ASSERT_EQ(broken.size(), 1);
    tree->setCurrentItem(broken[0]);
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_NE(TestReporter().messages.back().text.find("broken.vk1"), std::string::npos);
    EXPECT_EQ(again.PartList()->count(), 0);
    EXPECT_FALSE(again.OkButton()->isEnabled());
    // The choice is recorded as soon as the tree item is chosen, without OK and even though the
    // file could not be read.
    EXPECT_EQ(record.libraryItem, 100003);
}

}  // namespace
