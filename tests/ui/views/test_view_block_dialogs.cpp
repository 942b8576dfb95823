// BLOCK, INSERT and BLOCKS through the real view and the real block dialogs,
// offscreen: keywords typed into the command-line pane, points clicked on the
// view and the dialogs' controls used with QTest while they are open.

#include "tests/ui/views/OpenViewFixture.h"
#include "tests/support/SettledLayout.h"

#include "cad/commands/CommandDialogs.h"
#include "cad/commands/draw/InsertionSettings.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/ExternalReference.h"
#include "exchange/dxf/DxfExport.h"
#include "ui/dialogs/CDialBlockDefinition.h"
#include "ui/dialogs/CDialBlocksManager.h"
#include "ui/dialogs/CDialInsertBlock.h"
#include "ui/dialogs/CDialInsertXRef.h"
#include "ui/framework/EditControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Takes the block and external reference commands through their real dialogs and checks the
// drawing, its undo history and what comes back from saved files. The constructor fills the global
// dialog ports; a test queues a callback with WhenDialogOpens, then types or clicks what opens the
// dialog, which blocks until the callback has closed it. A command may open its dialog several
// times, with picks on the view between, so each opening needs its own callback, and m_dialogsSeen
// confirms that it ran.
class ViewBlockDialogs : public OpenViewTest {
protected:
    ViewBlockDialogs()
    {
        // The ports as the program fills them, on the real dialogs.
        CommandDialogs& ports = GetCommandDialogs();
        ports.blockDefinition = [this](CadViewCore& core, BlockDefinitionJob& job) {
            CDialBlockDefinition dialog(core, job, m_view.get());
            // Besides Accepted the dialog ends with codes of its own that ask for a pick on the
            // view. The command makes the pick and opens a new dialog on the same job, which is
            // how the typed name survives.
            switch (dialog.exec()) {
            case QDialog::Accepted: return BlockDefinitionAnswer::Ok;
            case CDialBlockDefinition::kPickPoint: return BlockDefinitionAnswer::PickBasePoint;
            case CDialBlockDefinition::kSelectObjects: return BlockDefinitionAnswer::SelectObjects;
            default: return BlockDefinitionAnswer::Cancel;
            }
        };
        ports.insertBlock = [this](CadViewCore& core, BlockInsertion& settings) {
            CDialInsertBlock dialog(m_view.get());
            dialog.SetSettings(*core.Host().GetDrawing(), settings);
            return dialog.exec() == QDialog::Accepted;
        };
        ports.insertXref = [this](CadViewCore& core, XrefInsertion& settings) {
            CCadDrawing* drawing = core.Host().GetDrawing();
            // The file is chosen before the dialog exists; an empty name means the choice was
            // cancelled.
            const std::string file = GetReporter().ChooseFileToOpen(drawing->filePath, "Varnok file (*.vk1)|*.vk1||");
            if (file.empty())
                return false;
            CDialInsertXRef dialog(drawing->filePath, drawing->GetCurves()->unitFactor, m_view.get());
            // A file that cannot be taken as a reference ends the command here, before any dialog
            // is shown.
            if (!dialog.SetReferenceFile(file) || dialog.exec() != QDialog::Accepted)
                return false;
            // Written after the dialog was accepted, so a cancelled one leaves the settings as
            // they were.
            dialog.FillInsertion(settings);
            return true;
        };
        ports.blocksManager = [this](CadViewCore& core) {
            CDialBlocksManager dialog(core, m_view.get());
            // Without a name set by the test, the dialog keeps its own way of asking. The optional
            // tells "not set" from an empty name.
            if (m_newName)
                dialog.askNewName = [this](const QString&) { return *m_newName; };
            dialog.exec();
            // The result of exec() is not needed, since the manager's changes do not wait for an
            // OK.
            return dialog.Imported();
        };
    }
    // The port lambdas hold this fixture, so they must go with it.
    ~ViewBlockDialogs() override { GetCommandDialogs() = CommandDialogs{}; }

    // Works in the modal dialog of type Dialog once it opens; each call waits
    // for a dialog that was not seen before.
    template <class Dialog>
    void WhenDialogOpens(std::function<void(Dialog&)> inDialog, int triesLeft = 300)
    {
        // 300 tries, 10 ms apart, give the dialog at least 3 seconds to open.
        QTimer::singleShot(10, [this, inDialog, triesLeft] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_lastDialog) {
                if (triesLeft > 0)
                    WhenDialogOpens<Dialog>(inDialog, triesLeft - 1);
                return;
            }
            // Noted before the callback runs, since the callback may close the dialog.
            m_lastDialog = dialog;
            ++m_dialogsSeen;
            inDialog(*dialog);
            // Ends exec() when the callback left the dialog open, by design or after a failed
            // ASSERT; otherwise the test would hang in it.
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    bool PaneHas(const std::string& s) const { return m_pane.GetText().find(s) != std::string::npos; }
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void Retype(QLineEdit* edit, const char* text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    // Compared by address and not dereferenced, because the dialog it points to may be gone.
    QWidget* m_lastDialog = nullptr;
    int m_dialogsSeen = 0;
    std::optional<QString> m_newName;
};

bool HaveEzdxf()
{
    // The script prints 1 only if the import worked. Without Python or the module the output has
    // no 1, and the error text is discarded.
    return CommandOutput("/usr/bin/python3 -c 'import ezdxf; print(1)' 2>/dev/null").find('1') != std::string::npos;
}

TEST_F(ViewBlockDialogs, BlockFromThreeObjectsThenInsertedTurnedAndScaledAsEzdxfReadsIt)
{
    // Three lines closing a triangle with corners (-60, 0), (-40, 0) and (-40, 20).
    OpenWith([](CQVKCurves& c) {
        Line(c, -60, 0, -40, 0);
        Line(c, -40, 0, -40, 20);
        Line(c, -40, 20, -60, 0);
    });
    CCadDrawing& drawing = *m_doc.GetDrawing();
    const std::size_t steps = drawing.GetUndoHistory().UndoCount();

    // The name typed with a blank and a slash, then the base point picked.
    WhenDialogOpens<CDialBlockDefinition>([](CDialBlockDefinition& dialog) {
        QTest::keyClicks(dialog.NameCombo()->lineEdit(), "a b/c");
        EXPECT_EQ(dialog.NameCombo()->currentText().toStdString(), "a_b_c");
        EXPECT_EQ(dialog.OkButton()->text().toStdString(), "Create a new block");
        // Closes the dialog with kPickPoint, and the command then asks for the point.
        Click(dialog.PickPointButton());
    });
    Type("block");
    ASSERT_EQ(m_dialogsSeen, 1);
    EXPECT_TRUE(PaneHas("Specify block base point: "));
    // Back in the dialog: the name kept, the point shown; then the objects.
    WhenDialogOpens<CDialBlockDefinition>([](CDialBlockDefinition& dialog) {
        EXPECT_EQ(dialog.NameCombo()->currentText().toStdString(), "a_b_c");
        EXPECT_FALSE(dialog.OkButton()->isEnabled());  // nothing selected yet
        Click(dialog.SelectObjectsButton());
    });
    // The base point where the pointer is: the view's timer may have found
    // the line's end while the move was processed, and its finds go.
    m_view->PaintNow();
    MovePointer(m_view->viewport(), At(-60, 0));
    // With a find left in place the click would snap to the line's end at (-60, 0) and not give
    // the pointer's own position.
    m_view->GetSnapCollection().GetSnapCandidates().RemoveAll();
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, At(-60, 0));
    ASSERT_EQ(m_dialogsSeen, 2);
    // The click lands on a whole pixel, so the expected base is that pixel's position and not
    // exactly (-60, 0).
    const CPoint2D base = Clicked(-60, 0);
    // Each click hits the middle of one line: (-50, 0) the base, (-40, 10) the upright and (-50,
    // 10) the slope.
    ClickAt(-50, 0);
    ClickAt(-40, 10);
    ClickAt(-50, 10);
    WhenDialogOpens<CDialBlockDefinition>([](CDialBlockDefinition& dialog) {
        EXPECT_EQ(dialog.CountText()->text().toStdString(), "3 objects selected");
        EXPECT_TRUE(dialog.OptionButton(1)->isChecked());  // Convert to block
        ASSERT_TRUE(dialog.OkButton()->isEnabled());
        Click(dialog.OkButton());
    });
    // Return ends the selection and opens the third dialog, so its callback had to be queued
    // before.
    QTest::keyClick(&m_pane, Qt::Key_Return);
    ASSERT_EQ(m_dialogsSeen, 3);
    EXPECT_EQ(Core().GetCommandId(), 0);

    const CBlockDef* block = drawing.GetCurves()->GetBlockTable()->Find("a_b_c");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->entities->GetSize(), 3);
    // The dialog shows the picked point with three decimals and takes it back from there.
    EXPECT_NEAR(block->baseX, base.x, 5e-4);
    EXPECT_NEAR(block->baseY, base.y, 5e-4);
    ASSERT_EQ(Live(CurveKind::Insert).size(), 1u);
    EXPECT_EQ(Live().size(), 3u);  // the two corner lines and the insert
    EXPECT_TRUE(PaneHas("Created block of 3 objects"));
    CDrawingUndoHistory& history = drawing.GetUndoHistory();
    // BLOCK leaves two steps: the definition, then the replacement of the three lines by an
    // insert.
    EXPECT_EQ(history.UndoCount(), steps + 2);
    EXPECT_EQ(history.GetUndoCaption(), "Creating block of 3 objects");
    // Undoing just the second step brings the caption of the first to the top. The redo is needed
    // because the insert it restores is counted again further down.
    ASSERT_TRUE(history.Undo(*drawing.GetCurves()));
    EXPECT_EQ(history.GetUndoCaption(), "Block creation");
    ASSERT_TRUE(history.Redo(*drawing.GetCurves()));
    ASSERT_EQ(Live(CurveKind::Insert).size(), 1u);

    // INSERT at 90 degrees, uniform scale 2, at a click.
    WhenDialogOpens<CDialInsertBlock>([](CDialInsertBlock& dialog) {
        EXPECT_EQ(dialog.BlockCombo()->currentText().toStdString(), "a_b_c");
        // A click toggles the box, so it is pressed only when it is off.
        if (!dialog.UniformCheck()->isChecked())
            Click(dialog.UniformCheck());
        EXPECT_FALSE(dialog.ScaleYEdit()->isEnabled());
        // With uniform scale the Y edit is off and follows X: the reloaded insert is expected to
        // have 2 in both directions.
        Retype(dialog.ScaleXEdit(), "2");
        Retype(dialog.RotationEdit(), "90");
        Click(dialog.OkButton());
    });
    Type("insert");
    ASSERT_EQ(m_dialogsSeen, 4);
    // The dialog is closed, but the command stays active until the insertion point is clicked.
    ASSERT_EQ(Core().GetCommandId(), 104);
    ClickAt(40, 20);
    EXPECT_EQ(Core().GetCommandId(), 0);
    EXPECT_EQ(history.GetUndoCaption(), "Inserting block");
    std::vector<CCurve*> inserts = Live(CurveKind::Insert);
    ASSERT_EQ(inserts.size(), 2u);
    // The angle is kept in radians: 90 degrees is pi/2, compared exactly. inserts[0] is the one
    // BLOCK made, which is not turned.
    EXPECT_EQ(GetInsertAngle(*inserts[1]), 1.5707963267948966);

    // Saved and reopened: one block of three entities, the insert as placed.
    const std::filesystem::path file = TestHome() / "blocks.vk1";
    ASSERT_TRUE(drawing.SaveFile(file.string(), false));
    CCadDrawing back;
    back.Attach("", nullptr);
    ASSERT_NE(back.LoadFile(file.string()), 0);
    const CBlockDef* reread = back.GetCurves()->GetBlockTable()->Find("a_b_c");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->entities->GetSize(), 3);
    // The loop does not stop at the first match, so it ends with the last live insert, the one
    // placed by INSERT.
    const CCurve* placed = nullptr;
    for (int i = 0; i < back.GetCurves()->GetSize(); ++i)
        if (const CCurve* c = back.GetCurves()->GetAt(i); c->kind == CurveKind::Insert && !c->IsErased())
            placed = c;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(GetInsertAngle(*placed), 1.5707963267948966);
    double sx = 0, sy = 0;
    GetInsertScale(*placed, sx, sy);
    EXPECT_NEAR(sx, 2, 1e-12);
    EXPECT_NEAR(sy, 2, 1e-12);

    // The skip comes after the checks that need no Python, so those run on every machine.
    if (!HaveEzdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    const std::filesystem::path dxf = TestHome() / "blocks.dxf";
    // Exports the reloaded drawing, so the result depends on saving, loading and exporting
    // together.
    ASSERT_TRUE(DxfExportCurves(*back.GetCurves(), dxf, DxfExportOptions{}));
    const std::filesystem::path py = TestHome() / "blocks.py";
    std::ofstream(py) << "import ezdxf,sys\n"
                         "d=ezdxf.readfile(sys.argv[1])\n"
                         "print('BLOCK', len(d.blocks.get('a_b_c')))\n"
                         "for e in d.modelspace().query('INSERT'):\n"
                         "    print(e.dxf.name, '%.4f %.4f %.4f' % (e.dxf.xscale, e.dxf.yscale, e.dxf.rotation))\n";
    // The block has 3 entities. The first insert is BLOCK's own at scale 1 without rotation, the
    // second the one placed at scale 2; DXF gives the rotation in degrees, hence 90 and not pi/2.
    EXPECT_EQ(CommandOutput("/usr/bin/python3 " + py.string() + " " + dxf.string()),
              "BLOCK 3\na_b_c 1.0000 1.0000 0.0000\na_b_c 2.0000 2.0000 90.0000\n");
}

// X inserted twice in Y, Y three times in the drawing; Z unused.
void AddNestedBlocks(CQVKCurves& c)
{
    // The blocks are built from the inside out: X must be in the table before Y's inserts look it
    // up, and Y before the drawing's. Inserts inside Y go to its own entity list, the other three
    // to the drawing's.
    CBlockTable& table = *c.GetBlockTable();
    CBlockDef* x = table.Add(&c, "X");
    x->name = "X";
    x->entities->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    CBlockDef* y = table.Add(&c, "Y");
    y->name = "Y";
    for (double at : {0.0, 5.0})
        MakeInsert(*y->entities->AddNewCurve(nullptr), *table.Find("X"), false, *y->entities, CPoint2D(at, 0), 0, 0, 1,
                   1, 0, false);
    CBlockDef* z = table.Add(&c, "Z");
    z->name = "Z";
    z->entities->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(0, 1), CurveKind::Line);
    for (double at : {-50.0, 0.0, 50.0})
        MakeInsert(*c.AddNewCurve(nullptr), *table.Find("Y"), false, c, CPoint2D(at, 0), 0, 0, 1, 1, 0, false);
}

TEST_F(ViewBlockDialogs, BlocksManagerCountsNestedReferencesRemovesAndRenamesOnlyUnusedBlocks)
{
    OpenWith(AddNestedBlocks);
    // It differs from the existing X in case alone, so the refusal also shows that names are
    // compared without regard to case.
    m_newName = QStringLiteral("x");  // the rename asked below: a name in use
    WhenDialogOpens<CDialBlocksManager>([](CDialBlocksManager& dialog) {
        QTreeWidget* list = dialog.DrawingList();
        ASSERT_EQ(list->topLevelItemCount(), 3);
        // The rows' places are read once the dialog has settled (a larger font
        // takes more rounds), each row scrolled into the list before its click.
        ASSERT_TRUE(WaitForStableSizes({&dialog, list->viewport()}));
        const auto clickRow = [list](int row) {
            QTreeWidgetItem* item = list->topLevelItem(row);
            list->scrollToItem(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
        };
        // Name, references inside other blocks, and references in total. X stands twice in Y and Y
        // three times in the drawing, so X has 2 and 2 * 3 = 6. Column 1 is not checked, which is
        // why columns 2 and 3 read entries 1 and 2 here.
        const char* expected[3][3] = {{"X", "2", "6"}, {"Y", "0", "3"}, {"Z", "0", "0"}};
        for (int row = 0; row < 3; ++row)
            for (int column : {0, 2, 3})
                EXPECT_EQ(list->topLevelItem(row)->text(column).toStdString(),
                          expected[row][column == 0 ? 0 : column - 1]);
        // A referenced block cannot be removed or renamed.
        clickRow(0);
        // X is not inserted in the drawing directly; its use inside Y is enough to keep it.
        EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
        EXPECT_EQ(dialog.DrawingNested()->toPlainText().toStdString(), "No nested blocks");
        clickRow(1);
        // The number counts the inserts within one Y, not the six that the drawing shows.
        EXPECT_TRUE(dialog.DrawingNested()->toPlainText().contains(QStringLiteral("X (2)")));
        clickRow(2);
        ASSERT_TRUE(dialog.RenameButton()->isEnabled());
        // Asks for the name through askNewName, which returns "x" without opening another dialog.
        Click(dialog.RenameButton());
        EXPECT_EQ(TestReporter().messages.back().id, 64014);
        EXPECT_EQ(list->topLevelItemCount(), 3);
        // Z goes; then nothing unused is left.
        Click(dialog.RemoveUnusedButton());
        EXPECT_EQ(list->topLevelItemCount(), 2);
        Click(dialog.RemoveUnusedButton());
        EXPECT_EQ(TestReporter().messages.back().id, 63795);
        EXPECT_EQ(TestReporter().messages.back().text, "No block can be deleted, all the blocks are referenced");
    });
    // The callback leaves the manager open, and WhenDialogOpens then rejects it. The removal has
    // to survive that, as the checks below show.
    Type("blocks");
    ASSERT_EQ(m_dialogsSeen, 1);
    EXPECT_EQ(Core().GetCommandId(), 0);
    const CBlockTable& table = *m_doc.GetDrawing()->GetCurves()->GetBlockTable();
    // A removed block stays in the table marked as erased, so Find still returns it, and a test
    // for null would not show the removal.
    ASSERT_NE(table.Find("Z"), nullptr);
    EXPECT_TRUE(table.Find("Z")->IsErased());
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().GetUndoCaption(), "Deleting 1 Blocks");
}

TEST_F(ViewBlockDialogs, ExternalReferenceAttachedAtAClickSavesAndReopensAsOneReference)
{
    CCadDrawing part;
    part.Attach("", nullptr);
    part.GetCurves()->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    const std::filesystem::path partFile = TestHome() / "part.vk1";
    // The part has to be on disk before the command runs, because the reference is made from the
    // file.
    ASSERT_TRUE(part.SaveFile(partFile.string(), false));
    OpenWith([](CQVKCurves&) {});
    CCadDrawing& drawing = *m_doc.GetDrawing();

    // A file that is no drawing: named, nothing attached.
    const std::filesystem::path broken = TestHome() / "broken.vk1";
    WriteBytes(broken, "broken");
    TestReporter().chosenFile = broken.string();
    TestReporter().messages.clear();
    // No callback is queued here, because the command has to give up before it opens the dialog.
    Type("xattach");
    EXPECT_EQ(Core().GetCommandId(), 0);
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_NE(TestReporter().messages.back().text.find("broken.vk1"), std::string::npos);
    EXPECT_TRUE(Live(CurveKind::Xref).empty());

    TestReporter().chosenFile = partFile.string();
    WhenDialogOpens<CDialInsertXRef>([](CDialInsertXRef& dialog) {
        EXPECT_EQ(dialog.SavedPathText()->text().toStdString(), dialog.SavedPath());
        // With this option on, the command asks for the insertion point after OK, so it is still
        // active until the click below.
        EXPECT_TRUE(dialog.PointOnScreen()->isChecked());
        Click(dialog.OkButton());
    });
    Type("xattach");
    ASSERT_EQ(m_dialogsSeen, 1);
    ASSERT_EQ(Core().GetCommandId(), 107);
    ClickAt(20, 10);
    EXPECT_EQ(Core().GetCommandId(), 0);
    EXPECT_EQ(drawing.GetUndoHistory().GetUndoCaption(), "Inserting External Reference (XRef)");
    EXPECT_TRUE(PaneHas("External Reference (XRef) inserted"));
    ASSERT_EQ(Live(CurveKind::Xref).size(), 1u);

    const std::filesystem::path host = TestHome() / "host.vk1";
    ASSERT_TRUE(drawing.SaveFile(host.string(), false));
    CCadDrawing back;
    back.Attach("", nullptr);
    ASSERT_NE(back.LoadFile(host.string()), 0);
    int references = 0;
    for (int i = 0; i < back.GetCurves()->GetSize(); ++i)
        if (CCurve* c = back.GetCurves()->GetAt(i); c->kind == CurveKind::Xref && !c->IsErased()) {
            ++references;
            const CQVKCurves* shown = GetXrefCurves(*c);
            ASSERT_NE(shown, nullptr);
            ASSERT_EQ(shown->GetSize(), 1);
            CPoint2D start;
            shown->GetAt(0)->GetEndPoint(0, start);
            // The part's line starts at (0, 0), so in the host it starts at the clicked point: the
            // reference's curves already carry the host's coordinates.
            EXPECT_NEAR(start.x, Clicked(20, 10).x, 1e-9);
            EXPECT_NEAR(start.y, Clicked(20, 10).y, 1e-9);
        }
    // Without this count a reloaded drawing with no reference would pass, as the checks in the
    // loop would not run.
    EXPECT_EQ(references, 1);
}

}  // namespace
