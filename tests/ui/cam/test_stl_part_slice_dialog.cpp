// The sliced STL part dialog through its widgets: a new dialog with nothing
// to slice, an STL imported and sliced, the thickness floor, the plane
// buttons, the cut buttons' hooks, the part file saved, opened and refused,
// and the question before unsaved work is left.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/parts3d/CPartStlSlice.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "mesh/CStlFile.h"
#include "platform/base/StringTable.h"
#include "platform/base/ZipArchive.h"

#include "tests/support/PartDialogFixture.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/WidgetInput.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialStlPartSlice.h"
#include "ui/framework/CDialInputValue.h"
#include "ui/framework/EditControls.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using part_dialog_test::Click;
using part_dialog_test::Control;

// A menu command of the dialog's menu bar, as a click on its item does.
void Command(QWidget& dialog, int id)
{
    // The name "cmd34385" leads to the import, for example. A failed assert ends just this helper,
    // and the calling test carries on.
    auto* action = dialog.findChild<QAction*>(QStringLiteral("cmd%1").arg(id));
    ASSERT_NE(action, nullptr) << id;
    ASSERT_TRUE(action->isEnabled()) << id;
    action->trigger();
}

// Writes a box as a binary STL into the test folder and returns its path for the open hook. The
// write is checked with EXPECT because the fatal ASSERT macros need a function returning void.
fs::path WriteBox(const std::string& name, double sx, double sy, double sz)
{
    CStlSolid box;
    box.MakeBox(sx, sy, sz);
    CStlFile file;
    file.solids.AddSolidCopy(box);
    const fs::path path = TestHome() / name;
    EXPECT_TRUE(file.WriteBinary(path));
    return path;
}

// Extends the shared part dialog fixture with a cut port and the two file names. The port is
// static, so it is emptied on both sides of each test.
class StlPartSliceDialog : public part_dialog_test::PartDialogTest {
protected:
    void SetUp() override
    {
        // The base is set up before this dialog is built and taken down after the port is cleared.
        PartDialogTest::SetUp();
        TestReporter().chosenFile.clear();
        TestReporter().chosenSaveFile.clear();
        CDialStlPartSlice::SetCutPort({});
        dialog = std::make_unique<CDialStlPartSlice>();
        ASSERT_TRUE(ShowSettled(*dialog, {1400, 900}, dialog->Preview2D()));
    }
    void TearDown() override
    {
        // The hooks of a cut test capture its local variables by reference. Those are gone once
        // the test body has ended, so the port must not keep them.
        CDialStlPartSlice::SetCutPort({});
        PartDialogTest::TearDown();
    }
    void Import(const fs::path& file)
    {
        TestReporter().chosenFile = file.string();
        Command(*dialog, 34385);
    }
    bool Asked(int id) const
    {
        for (const ReportedMessage& m : TestReporter().messages)
            if (m.id == id && m.question)
                return true;
        return false;
    }
    // A row stands for a plane between two slices, so three slices show two rows.
    int Lines() const { return dialog->SliceList()->count(); }
    void Select(int row) { dialog->SliceList()->setCurrentRow(row); }
    // A 40 x 40 x 3 box sliced at a typed 0.5 mm, taken as 1 mm: three slices.
    void ImportThinBox()
    {
        Import(WriteBox("thin.stl", 40, 40, 3));
        ASSERT_EQ(dialog->Part().solid.triangles.GetSize(), 12);
        // The typed thickness has no effect until 2482 slices the solid. That click raises 0.5 to
        // 1, and 3 mm / 1 mm gives the three slices.
        Retype(Control<CEditLengthPositive>(*dialog, 2481), "0.5");
        Click(*dialog, 2482);
    }
    std::unique_ptr<CDialStlPartSlice> dialog;
};

}  // namespace

TEST_F(StlPartSliceDialog, NewDialogIsSetUpWithoutA3DDevice)
{
    EXPECT_EQ(dialog->windowTitle(), "Stl Part management for Sliced cutting");
    EXPECT_EQ(dialog->Preview3D(), nullptr);
    // The part, plane and cut buttons all depend on a solid or its slices, and there is neither
    // yet.
    for (int id : {2407, 2408, 2409, 2410, 2411, 2414, 2415, 1580, 1581, 1582, 1583, 1584, 2485, 2486})
        EXPECT_FALSE(Control(*dialog, id)->isEnabled()) << id;
    EXPECT_FALSE(dialog->findChild<QAction*>("cmd57603")->isEnabled());
    // The controls are filled all the same: the thickness and the idle slider.
    EXPECT_FALSE(Control<CEditLengthPositive>(*dialog, 2481)->text().isEmpty());
    EXPECT_NEAR(Control<CEditLengthPositive>(*dialog, 2481)->GetValue(), dialog->Part().SlicesThicknessMM, 1e-9);
    // With no planes to step through the slider keeps a fixed idle range in place of one taken
    // from the list.
    EXPECT_EQ(dialog->Slider()->maximum(), CDialStlPartSlice::kSliderIdleMax);
    EXPECT_EQ(Lines(), 0);
    // Nothing changed: Cancel closes without asking.
    Click(*dialog, 2);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(Asked(CDialStlPartSlice::kUnsavedId));
}

TEST_F(StlPartSliceDialog, SlicingAndThePlaneButtons)
{
    ImportThinBox();
    CPartStlSlice& part = dialog->Part();
    // The raised value must reach both places: the field shows it and the part stores it.
    EXPECT_EQ(Control<CEditLengthPositive>(*dialog, 2481)->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(part.SlicesThicknessMM, 1.0);
    ASSERT_EQ(part.slices.GetSize(), 3);
    // Three slices are parted by two planes, and the slider counts the rows from zero, so its
    // maximum is 1.
    ASSERT_EQ(Lines(), 2);
    EXPECT_TRUE(dialog->SliceList()->item(0)->text().startsWith("dz: "))
        << dialog->SliceList()->item(0)->text().toStdString();
    EXPECT_EQ(dialog->Slider()->maximum(), 1);
    EXPECT_TRUE(dialog->Slider()->isVisible());

    // The selected slice in 2D: the two axis lines and its section region.
    CQVKCurves& shown = *dialog->Preview2D()->drawing->GetCurves();
    ASSERT_EQ(shown.GetSize(), 3);
    EXPECT_NEAR(GetArea(*shown.GetAt(2)), 1600, 0.01);

    struct State {
        int row;
        bool deletes;
        bool addsBefore;
    };
    // Row 1 is the last plane. It can't be deleted or have one added after it, and the tapered cut
    // is off, while adding before it and the untapered cut remain possible.
    for (const State& s : {State{0, true, true}, State{1, false, true}}) {
        Select(s.row);
        EXPECT_EQ(Control(*dialog, 1580)->isEnabled(), s.deletes) << s.row;
        EXPECT_EQ(Control(*dialog, 1582)->isEnabled(), s.deletes) << s.row;
        EXPECT_EQ(Control(*dialog, 1581)->isEnabled(), s.addsBefore) << s.row;
        EXPECT_EQ(Control(*dialog, 2485)->isEnabled(), s.addsBefore) << s.row;
        EXPECT_EQ(Control(*dialog, 2486)->isEnabled(), s.deletes) << s.row;
        // The selection in the list drives the slider; the opposite direction is tested next.
        EXPECT_EQ(dialog->Slider()->value(), s.row);
    }

    // The slider moves the selection.
    dialog->Slider()->setValue(0);
    EXPECT_EQ(dialog->SliceList()->currentRow(), 0);
    // A plane added after the first: the list selects the new one.
    Click(*dialog, 1582);
    EXPECT_EQ(part.slices.GetSize(), 4);
    EXPECT_EQ(Lines(), 3);
    EXPECT_EQ(dialog->SliceList()->currentRow(), 1);
    // Deleting it again.
    Click(*dialog, 1580);
    EXPECT_EQ(part.slices.GetSize(), 3);
    EXPECT_EQ(Lines(), 2);

    // A new dz below the first plane: typed into the value prompt.
    QString prompt;
    // Queued before the click that opens the prompt, because that click doesn't return until the
    // modal prompt has closed. The timer fires inside the prompt's own event loop and answers it
    // from there.
    QTimer::singleShot(0, [&prompt] {
        auto* input = dynamic_cast<CDialInputLength*>(QApplication::activeModalWidget());
        ASSERT_NE(input, nullptr);
        // Copied out for the check after the click, when the prompt is already closed.
        prompt = input->m_prompt;
        Retype(input->ValueEdit(), "0.5");
        QTest::mouseClick(input->OkButton(), Qt::LeftButton);
    });
    Select(0);
    Click(*dialog, 1584);
    EXPECT_EQ(prompt, "Insert new dz value");
    // A new dz moves the next plane and adds no slice. The first slice keeps 1 mm and ends at 2,
    // the second takes 0.5 and ends at 1.5, and the last takes the remaining 1.5 down to 0. The
    // sum is still the 3 mm of the box. The 1 mm floor of the slicing field doesn't apply here.
    ASSERT_EQ(part.slices.GetSize(), 3);
    EXPECT_NEAR(part.slices[1].ThicknessMM, 0.5, 1e-9);
    EXPECT_NEAR(part.slices[1].height, 1.5, 1e-9);
    EXPECT_NEAR(part.slices[2].ThicknessMM, 1.5, 1e-9);
    EXPECT_NEAR(part.slices[2].height, 0, 1e-9);

    // Unsaved slices: Cancel asks, No stays, Yes closes.
    TestReporter().answer = false;
    Click(*dialog, 2);
    EXPECT_TRUE(Asked(CDialStlPartSlice::kUnsavedId));
    EXPECT_TRUE(dialog->isVisible());
    TestReporter().answer = true;
    Click(*dialog, 2);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(StlPartSliceDialog, CutButtonsCallTheirDialogs)
{
    ImportThinBox();
    int untapered = 0, tapered = 0;
    // A start value that no dialog hands over, so that an empty path below proves the hook was
    // called with one.
    fs::path handed = "unset";
    StlSliceCutPort port;
    port.untapered = [&](CDialStlPartSlice& caller, CPartStlSlice& part) {
        // The hook gets the dialog itself, so it must be the very object that was clicked.
        EXPECT_EQ(&caller, dialog.get());
        untapered = part.slices.GetSize();
    };
    port.tapered = [&](CDialStlPartSlice&, CPartStlSlice& part, const fs::path& lastOpened) {
        tapered = part.slices.GetSize();
        handed = lastOpened;
    };
    CDialStlPartSlice::SetCutPort(port);
    // The first row is chosen because the tapered button is disabled on the last one.
    Select(0);
    Click(*dialog, 2485);
    Click(*dialog, 2486);
    EXPECT_EQ(untapered, 3);
    EXPECT_EQ(tapered, 3);
    // An imported STL is not a part file, so there is no opened name to hand on yet.
    EXPECT_EQ(handed, fs::path());

    // After a part file was opened the tapered dialog gets its name.
    const fs::path file = TestHome() / "thin.pstls";
    TestReporter().chosenSaveFile = file.string();
    // The part is first saved so that there is a file to open.
    Command(*dialog, 57604);
    TestReporter().chosenFile = file.string();
    Command(*dialog, 57601);
    // Opening fills the list again, so the row is selected once more before the tapered button is
    // clicked.
    Select(0);
    Click(*dialog, 2486);
    EXPECT_EQ(handed, file);
}

TEST_F(StlPartSliceDialog, SaveOpenAndRefusedFiles)
{
    ImportThinBox();
    CPartStlSlice& part = dialog->Part();
    const fs::path file = TestHome() / "thin.pstls";
    TestReporter().chosenSaveFile = file.string();
    Command(*dialog, 57603);
    ASSERT_TRUE(fs::exists(file));
    // Saving clears the flag, which is what lets the next Cancel pass without a question.
    EXPECT_FALSE(dialog->IsModified());
    // Saved: Cancel closes without asking.
    Click(*dialog, 2);
    EXPECT_FALSE(Asked(CDialStlPartSlice::kUnsavedId));

    CDialStlPartSlice reopened;
    ASSERT_TRUE(ShowSettled(reopened, {1400, 900}, reopened.Preview2D()));
    TestReporter().chosenFile = file.string();
    Command(reopened, 57601);
    EXPECT_EQ(reopened.Part().solid.triangles.GetSize(), 12);
    // The first dialog is closed but still owned by the fixture, so its part can serve as the
    // reference.
    EXPECT_EQ(reopened.Part().slices.GetSize(), part.slices.GetSize());
    EXPECT_EQ(reopened.SliceList()->count(), 2);
    EXPECT_EQ(reopened.LastOpenedFile(), file);
    // An opened part counts as unsaved work in this dialog. The Cancel check at the end rests on
    // that.
    EXPECT_TRUE(reopened.IsModified());

    // A newer file: a message, and the opened part stays as it is.
    const auto zip = CZipArchiveReader::OpenFile(file, 1u << 30);
    // The newer file is made from the saved one with just the version text changed, so a refusal
    // can have no other cause.
    ASSERT_TRUE(zip);
    std::string ini;
    {
        const auto bytes = zip->Extract("Main.ini", 1u << 20);
        ASSERT_TRUE(bytes);
        ini.assign(bytes->begin(), bytes->end());
    }
    const auto solid = zip->Extract("Solid.sstl", 1u << 20);
    ASSERT_TRUE(solid);
    // Both version texts have five characters. If the old one weren't found, replace would throw
    // and fail the test rather than write an unchanged copy.
    ini.replace(ini.find("v1.00"), 5, "v1.01");
    const fs::path newer = TestHome() / "newer.pstls";
    {
        CZipArchiveWriter out;
        ASSERT_TRUE(out.Add("Main.ini", ini));
        ASSERT_TRUE(out.Add("Solid.sstl", *solid));
        ASSERT_TRUE(out.Save(newer));
    }
    // Cleared so that the one message counted next belongs to this file. The question looked for
    // at the end must then also come from the last click.
    TestReporter().messages.clear();
    TestReporter().chosenFile = newer.string();
    Command(reopened, 57601);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_INVALID_FORMAT_VERSION);
    // The slices, the list and the remembered name all still belong to the first file.
    EXPECT_EQ(reopened.Part().slices.GetSize(), 3);
    EXPECT_EQ(reopened.SliceList()->count(), 2);
    EXPECT_EQ(reopened.LastOpenedFile(), file);

    // Opening a part file leaves unsaved work: Cancel asks.
    TestReporter().answer = true;
    Click(reopened, 2);
    EXPECT_TRUE(Asked(CDialStlPartSlice::kUnsavedId));
    EXPECT_FALSE(reopened.isVisible());
}

TEST_F(StlPartSliceDialog, RefusedImportChangesNothing)
{
    ImportThinBox();
    const int slices = dialog->Part().slices.GetSize();
    const fs::path two = TestHome() / "two.stl";
    // Two complete solids of one triangle each. The file itself is well formed; it is refused for
    // holding more than one surface.
    WriteBytes(two, "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                    "endloop\nendfacet\nendsolid a\nsolid b\nfacet normal 0 0 1\nouter loop\n"
                    "vertex 0 0 1\nvertex 1 0 1\nvertex 0 1 1\nendloop\nendfacet\nendsolid b\n");
    TestReporter().messages.clear();
    Import(two);
    // Exactly one message that isn't a question: importing over unsaved slices doesn't ask first,
    // it just reports the refusal. The size is asserted before the first entry is read.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_NE(TestReporter().messages[0].text.find("includes 2 surfaces"), std::string::npos);
    EXPECT_FALSE(TestReporter().messages[0].question);
    EXPECT_EQ(dialog->Part().solid.triangles.GetSize(), 12);
    EXPECT_EQ(dialog->Part().slices.GetSize(), slices);
    EXPECT_EQ(Lines(), 2);
}

TEST(StlPartSliceDialogCallerPart, CancelNeverAsks)
{
    C3DPreviewWnd::Disable3DSwitch() = true;
    TestReporter().messages.clear();
    CPartStlSlice part;
    part.solid.MakeBox(20, 20, 30);
    part.solid.Reset();
    // The solid is placed before it is cut, and the thickness is set before the slices are made
    // from it: 30 / 10 gives three.
    part.PlaceSolid();
    part.SlicesThicknessMM = 10;
    part.CreateSlices();
    {
        // Built on the caller's part and destroyed at the end of this block, while the part lives
        // on for the check below.
        CDialStlPartSlice dialog(&part);
        ASSERT_TRUE(ShowSettled(dialog, {1400, 900}, dialog.Preview2D()));
        EXPECT_EQ(dialog.SliceList()->count(), 2);
        // Slices the part again at the same 10 mm, so there is work Cancel might ask about; the
        // count stays at three.
        Click(dialog, 2482);
        Click(dialog, 2);
        EXPECT_FALSE(dialog.isVisible());
    }
    for (const ReportedMessage& m : TestReporter().messages)
        EXPECT_FALSE(m.question) << m.id << " " << m.text;
    EXPECT_EQ(part.slices.GetSize(), 3);
    C3DPreviewWnd::Disable3DSwitch() = false;
}
