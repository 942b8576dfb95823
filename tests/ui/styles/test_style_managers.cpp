// The text, line and hatch style managers and their editors, driven through
// their real widgets: what each keeps, what Cancel restores, and that positions
// entities hold never move.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLayerTable.h"
#include "exchange/dxf/DxfExport.h"
#include "tests/exchange/dxf/DxfTestSupport.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/WidgetInput.h"
#include "tests/support/TestSupport.h"
#include "ui/framework/EditControls.h"
#include "ui/styles/CDialHatchStyleSheet.h"
#include "ui/styles/CDialHatchStylesManager.h"
#include "ui/styles/CDialLinetypeSetting.h"
#include "ui/styles/CDialLinetypesManager.h"
#include "ui/styles/CDialSymbols.h"
#include "ui/styles/CDialTextStyle.h"
#include "ui/styles/CDialTextStylesManager.h"
#include "ui/styles/StyleManagerLogic.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace fs = std::filesystem;

namespace {

// Radians in one degree. The tests use it where a style holds an angle in radians but the case is
// easier to read in degrees.
constexpr double kDeg = std::numbers::pi / 180.0;

// Sorts the names because a directory iterator promises no order; two listings of the same folder
// then compare equal. A missing folder makes the iterator throw.
std::vector<std::string> FileNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the table's order and writes "?" for an empty position, so a style that was moved or
// removed without closing the gap shows up in a comparison.
std::vector<std::string> Names(const CTextStyleTable& t)
{
    std::vector<std::string> out;
    for (int i = 0; i < t.GetSize(); ++i)
        out.push_back(t.GetAt(i) ? t.GetAt(i)->name : std::string("?"));
    return out;
}

// Matches part of a text in all messages collected so far. Where an earlier step could have
// reported the same text, clear the list before the step under test.
bool Asked(const std::string& part)
{
    for (const auto& m : TestReporter().messages)
        if (m.text.find(part) != std::string::npos)
            return true;
    return false;
}

// Builds the smallest useful hatch: one line with the given row distance, in the family "Stone". A
// test that saves or groups styles relies on that family name.
CHatchStyle Hatch(const std::string& name, double spacing)
{
    CHatchStyle s;
    s.name = name;
    s.family = "Stone";
    CHatchLine& l = s.lines.emplace_back();
    l.deltaY = spacing;
    return s;
}

}  // namespace

// --- rules -----------------------------------------------------------------------------------------

TEST(StyleLimits, TypedValuesAreBroughtIntoTheirRanges)
{
    struct Case {
        const char* what;
        double got;
        double expected;
    };
    // Text width is held between 0.1 and 20. The oblique limit is a float: 60 degrees as float is
    // about 3e-8 off the double value, more than the 1e-9 allowed below, hence the casts. A
    // pattern scale below 0.01 falls back to 1, not to the limit, while the global scale drops its
    // sign first and then stops at 0.01. The hatch angles take degrees and return radians, turned
    // into range: -190 + 360 = 170, and a row angle of 60 becomes 60 - 90 = -30.
    const Case cases[] = {
        {"width 0.05", style_limits::TextWidthFactor(0.05), 0.1},
        {"width 0.1", style_limits::TextWidthFactor(0.1), 0.1},
        {"width 25", style_limits::TextWidthFactor(25), 20},
        {"width 1.5", style_limits::TextWidthFactor(1.5), 1.5},
        {"oblique 75", style_limits::TextObliqueAngle(75 * kDeg), static_cast<float>(60 * kDeg)},
        {"oblique -75", style_limits::TextObliqueAngle(-75 * kDeg), static_cast<float>(-60 * kDeg)},
        {"oblique 59.9", style_limits::TextObliqueAngle(59.9 * kDeg), static_cast<float>(59.9 * kDeg)},
        {"pattern scale 0.005", style_limits::PatternScale(0.005), 1.0},
        {"pattern scale 0.01", style_limits::PatternScale(0.01), 0.01},
        {"global scale 0", style_limits::GlobalPatternScale(0), 0.01},
        {"global scale -0.005", style_limits::GlobalPatternScale(-0.005), 0.01},
        {"global scale -2", style_limits::GlobalPatternScale(-2), 2},
        {"object scale 0.00005", style_limits::ObjectPatternScale(0.00005), 0.0001},
        {"hatch scale 0", style_limits::HatchScale(0), 0.001},
        {"hatch angle 270", style_limits::HatchAngle(270), -90 * kDeg},
        {"hatch angle -190", style_limits::HatchAngle(-190), 170 * kDeg},
        {"row angle 60", style_limits::HatchRowAngle(60), -30 * kDeg},
        {"row angle 40", style_limits::HatchRowAngle(40), 40 * kDeg},
        {"symbol delta 0", style_limits::HatchSymbolMinimum(0), 0.01},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.expected, 1e-9) << c.what;
}

TEST(StyleNames, ClonesCountUpAndTheListBeingEditedDecides)
{
    CTextStyleTable table;
    EXPECT_EQ(FreeCloneName(table, "Standard"), "Standard_1");
    CTextStyle s;
    // Taken in another case still means taken, so the next clone has to skip to _2.
    s.name = "STANDARD_1";
    table.Add(s);
    EXPECT_EQ(FreeCloneName(table, "Standard"), "Standard_2");
    // A trailing number is counted on, 9 to 10, but the three digits of "Wall_100" are treated as
    // part of the name and get a suffix of their own.
    EXPECT_EQ(FreeCloneName(table, "Wall_9"), "Wall_10");
    EXPECT_EQ(FreeCloneName(table, "Wall_100"), "Wall_100_1");

    // The style's own name in another case passes; another style's does not.
    EXPECT_TRUE(IsStyleNameFree(table, "standard", "Standard"));
    // The last argument is the name the edited style already has. Only a match with that one is
    // forgiven; the clash here is with the other style in the table.
    EXPECT_FALSE(IsStyleNameFree(table, "standard_1", "Standard"));
    EXPECT_TRUE(IsStyleNameFree(table, "Other", "Standard"));
    EXPECT_FALSE(IsStyleNameFree(table, "", "Standard"));
}

TEST(StyleManagerLogic, DrawingClonesAppendInMemoryAndLeaveFoldersAlone)
{
    const fs::path folder = TestHome() / "HatchStyles";
    const fs::path temp = TestHome() / "Temp";
    // A foreign file in the folder: if cloning wrote or cleaned up anything there, the listing
    // further down would differ.
    WriteBytes(temp / "keep.txt", "mine");
    CHatchStyleTable global;
    CQVKCurves curves;
    CHatchStyleTable& drawing = *curves.GetHatchStyleTable();
    // Empties the drawing's table so that the three styles take the positions 0, 1 and 2, which
    // the calls below use as numbers.
    drawing.RemoveAll();
    for (const char* name : {"Brick", "Sand", "Grass"})
        drawing.Add(Hatch(name, 2));
    ASSERT_TRUE(global.SaveFolder(folder));
    CHatchStylesManagerLogic logic(global, folder);
    logic.SetCollection(&curves);
    // Cancel goes back to the state found here, so Open has to follow the filling of the tables
    // and come before the first change.
    logic.Open();
    EXPECT_EQ(logic.CloneDrawing(1), "Sand_1");
    // The source is again position 1, but "Sand_1" exists by now, so the count moves on. Both
    // clones land behind the three originals, at 3 and 4.
    EXPECT_EQ(logic.CloneDrawing(1), "Sand_2");
    ASSERT_EQ(drawing.GetSize(), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(drawing.GetAt(i)->name, (std::vector<std::string>{"Brick", "Sand", "Grass"})[i]);
    EXPECT_EQ(drawing.GetAt(4)->name, "Sand_2");
    EXPECT_EQ(FileNames(temp), std::vector<std::string>{"keep.txt"});
    // Takes the two clones off again, leaving the three styles that were there at Open.
    logic.Cancel();
    EXPECT_EQ(drawing.GetSize(), 3);
}

TEST(StyleManagerLogic, RemovingAHatchStyleKeepsTheLaterPositions)
{
    CHatchStyleTable global;
    CQVKCurves curves;
    CHatchStyleTable& drawing = *curves.GetHatchStyleTable();
    drawing.RemoveAll();
    for (const char* name : {"Brick", "Sand", "Grass"})
        drawing.Add(Hatch(name, 2));
    std::vector<CCurve*> regions;
    // Two regions use position 1 and one uses position 2, so the test can tell users of the
    // removed style from a user of a later one.
    for (int style : {1, 1, 2}) {
        CCurve outline;
        outline.MakeRectangle(CPoint2D(0, 0), 10, 10, 0, 0);
        CCurve* r = curves.AddNewCurve(nullptr);
        // The region must exist before a hatch style can be set on it, so a failure stops the test
        // here.
        ASSERT_GT(MakeRegion(*r, outline, false, false, false), 0);
        SetHatchStyle(*r, static_cast<int16_t>(style));
        regions.push_back(r);
    }
    CHatchStylesManagerLogic logic(global, TestHome() / "HatchStyles");
    logic.SetCollection(&curves);
    EXPECT_EQ(logic.CountUsers(1), 2);
    // Entities refer to a style by its position. Removal therefore sets the users to -1 and leaves
    // an empty position behind; closing the gap would make the third region point past "Grass".
    ASSERT_TRUE(logic.RemoveFromDrawing(1));
    EXPECT_EQ(GetHatchStyle(*regions[0]), -1);
    EXPECT_EQ(GetHatchStyle(*regions[1]), -1);
    EXPECT_EQ(GetHatchStyle(*regions[2]), 2);
    EXPECT_EQ(drawing.GetAt(2)->name, "Grass");
    EXPECT_FALSE(drawing.IsValidIndex(1));
}

TEST(StyleManagerLogic, FamiliesRefuseTakenNamesAndKeepTheirStyles)
{
    CHatchStyleTable global;
    global.AddFamily("Stone");
    global.AddFamily("Wood");
    global.Add(Hatch("Brick", 2));
    CHatchStylesManagerLogic logic(global, TestHome() / "HatchStyles");
    logic.Open();
    // Family names are compared without case, so "STONE" counts as the existing "Stone".
    EXPECT_FALSE(logic.RenameFamily("Wood", "STONE"));
    EXPECT_TRUE(logic.RenameFamily("Stone", "Rock"));
    // A style holds its family by name, so the rename has to reach each style of the family or
    // "Brick" would be left in one that no longer exists.
    EXPECT_EQ(global.FindByName("Brick")->family, "Rock");
    // "Rock" still holds "Brick" and stays; "Wood" is empty and may go.
    EXPECT_FALSE(logic.RemoveFamily("Rock"));
    EXPECT_TRUE(logic.RemoveFamily("Wood"));
    logic.Cancel();
    // Cancel has to undo the rename and the removal together, including the order of the families
    // and the name written into the style.
    EXPECT_EQ(global.GetFamilies(), (std::vector<std::string>{"Stone", "Wood"}));
    EXPECT_EQ(global.FindByName("Brick")->family, "Stone");
}

// --- text styles -----------------------------------------------------------------------------------

class TextStylesDialog : public ::testing::Test {
protected:
    // Prepares "Standard" and "Wide" in the global list and on disk, and "Notes" in the drawing
    // only. The lists differ on purpose: several tests depend on a name being known to just one of
    // them. If saving fails, the fatal failure in here keeps the test body from running.
    void SetUp() override
    {
        m_folder = TestHome() / "TextStyles";
        m_global.RemoveAll();
        m_global.EnsureStandard();
        CTextStyle wide;
        wide.name = "Wide";
        wide.widthFactor = 2.0f;
        m_global.Add(wide);
        ASSERT_TRUE(m_global.SaveFolder(m_folder));
        CTextStyle notes;
        notes.name = "Notes";
        m_curves.GetTextStyleTable()->Add(notes);
    }

    // Runs the manager; answer works on the shown dialog and closes it.
    bool Run(std::function<void(CDialTextStylesManager&)> answer)
    {
        CDialTextStylesManager dialog(m_global, m_folder);
        dialog.SetCollection(&m_curves);
        // The style selected when the dialog opens. After exec() the same member holds the
        // selection at closing, which is copied out because the dialog ends with this method.
        dialog.m_currentName = "Standard";
        bool answered = false;
        // Has to be armed before exec() blocks. The flag shows afterwards that the answer really
        // ran, since a dialog that closed by itself would otherwise pass unnoticed.
        AnswerDialog<CDialTextStylesManager>(std::move(answer), answered);
        const bool ok = dialog.exec() == QDialog::Accepted;
        EXPECT_TRUE(answered);
        m_current = dialog.m_currentName;
        return ok;
    }

    fs::path m_folder;
    CTextStyleTable m_global;
    CQVKCurves m_curves;
    // The name the manager held when the last Run ended, whether it was accepted or cancelled.
    std::string m_current;
};

TEST_F(TextStylesDialog, NewStyleTakesTheLimitsAndCancelRestoresEverything)
{
    // Snapshots of the folder and of both lists, taken before the dialog opens; Cancel must bring
    // all three back exactly.
    const std::vector<std::string> filesBefore = FileNames(m_folder);
    const std::vector<std::string> globalBefore = Names(m_global);
    const std::vector<std::string> drawingBefore = Names(*m_curves.GetTextStyleTable());
    // Keeps a copy of the new style, because Cancel takes the original out of the global list
    // before its values are checked.
    CTextStyle made;
    EXPECT_FALSE(Run([&](CDialTextStylesManager& d) {
        bool edited = false;
        // Armed before the click that opens the editor. That click returns only once the editor
        // has closed, so the flag and the new style can be checked right after it.
        AnswerDialog<CDialTextStyle>(
            [](CDialTextStyle& s) {
                Retype(s.NameEdit(), "Narrow");
                // Both values lie outside their limits on purpose: 0.05 must come back as 0.1 and
                // 75 degrees as 60.
                Retype(s.WidthEdit(), "0.05");
                Retype(s.ObliqueEdit(), "75");
                ClickButtonBox(s, QDialogButtonBox::Ok);
            },
            edited);
        QTest::mouseClick(d.Button(1001), Qt::LeftButton);
        EXPECT_TRUE(edited);
        const CTextStyle* narrow = m_global.FindByName("Narrow");
        // An ASSERT would leave the callback with the dialog still open and exec() would not
        // return. The test records the failure and carries on to the Cancel click instead.
        EXPECT_NE(narrow, nullptr);
        if (narrow)
            made = *narrow;

        // "Standard" cloned twice: two files, the second counted on.
        ClickItem(d.GlobalList(), "Standard");
        EXPECT_FALSE(d.Button(1004)->isEnabled()) << "Standard cannot be removed";
        EXPECT_FALSE(d.Button(1006)->isEnabled());
        QTest::mouseClick(d.Button(1005), Qt::LeftButton);
        // Selected anew so that the second clone starts from "Standard" too, whichever row is
        // current after the first. With "Standard_1" taken, it becomes "Standard_2".
        ClickItem(d.GlobalList(), "Standard");
        QTest::mouseClick(d.Button(1005), Qt::LeftButton);
        // A global clone is written to its file at once, before OK. Cancel therefore has files to
        // delete and not only list entries to drop.
        EXPECT_TRUE(fs::exists(m_folder / "Standard_1.tst"));
        EXPECT_TRUE(fs::exists(m_folder / "Standard_2.tst"));
        EXPECT_TRUE(m_global.FindByName("Standard_2"));

        // The drawing's "Standard" is protected too; a drawing clone stays in memory.
        ClickItem(d.DrawingList(), "Standard");
        EXPECT_FALSE(d.Button(1110)->isEnabled());
        EXPECT_FALSE(d.Button(1111)->isEnabled());
        QTest::mouseClick(d.Button(1007), Qt::LeftButton);
        EXPECT_TRUE(m_curves.GetTextStyleTable()->FindByName("Standard_1"));
        // No temporary folder appears, which shows that cloning in the drawing went without files.
        EXPECT_FALSE(fs::exists(TestHome() / "Temp"));
        ClickButtonBox(d, QDialogButtonBox::Cancel);
    }));
    // The style stores floats, so the tolerance is 1e-6: 60 degrees alone is about 3e-8 away from
    // the double value.
    EXPECT_NEAR(made.widthFactor, 0.1, 1e-6);
    EXPECT_NEAR(made.obliqueAngle, 60 * kDeg, 1e-6);
    EXPECT_EQ(FileNames(m_folder), filesBefore);
    EXPECT_EQ(Names(m_global), globalBefore);
    EXPECT_EQ(Names(*m_curves.GetTextStyleTable()), drawingBefore);
}

TEST_F(TextStylesDialog, TheDuplicateTestLooksAtTheListBeingEdited)
{
    EXPECT_TRUE(Run([&](CDialTextStylesManager& d) {
        // A drawing style may take a name only the global list holds ...
        bool edited = false;
        AnswerDialog<CDialTextStyle>(
            [](CDialTextStyle& s) {
                // The global list has "Wide", but only the drawing's list is searched when a
                // drawing style is edited, so this name is accepted.
                Retype(s.NameEdit(), "wide");
                ClickButtonBox(s, QDialogButtonBox::Ok);
            },
            edited);
        ClickItem(d.DrawingList(), "Notes");
        QTest::mouseClick(d.Button(1003), Qt::LeftButton);
        EXPECT_TRUE(edited);
        EXPECT_TRUE(m_curves.GetTextStyleTable()->FindByName("wide"));

        // ... but not one another drawing style has; the editor stays open.
        TestReporter().messages.clear();
        // Reset because the flag is still true from the first editor and would hide that the
        // second one never opened.
        edited = false;
        AnswerDialog<CDialTextStyle>(
            [](CDialTextStyle& s) {
                Retype(s.NameEdit(), "STANDARD");
                ClickButtonBox(s, QDialogButtonBox::Ok);
                // The refused OK leaves the same editor open, so the test can correct the name in
                // it and press OK again.
                EXPECT_TRUE(s.isVisible());
                // Its own name in another case passes.
                Retype(s.NameEdit(), "WIDE");
                ClickButtonBox(s, QDialogButtonBox::Ok);
            },
            edited);
        ClickItem(d.DrawingList(), "wide");
        QTest::mouseClick(d.Button(1003), Qt::LeftButton);
        EXPECT_TRUE(edited);
        EXPECT_TRUE(Asked("A Text Style with this name already exists."));
        // The lookup ignores case, so finding the style proves little; comparing the stored name
        // shows that the new spelling was taken over.
        EXPECT_EQ(m_curves.GetTextStyleTable()->FindByName("wide")->name, "WIDE");
        // OK hands back the selected style, so the renamed row is selected again before closing.
        ClickItem(d.DrawingList(), "WIDE");
        ClickButtonBox(d, QDialogButtonBox::Ok);
    }));
    EXPECT_EQ(m_current, "WIDE");
}

TEST_F(TextStylesDialog, RemovingAUsedDrawingStyleAsksWithTheCount)
{
    // Three texts that share "Notes" give the 3 in the question below.
    for (int i = 0; i < 3; ++i) {
        CCurve* c = m_curves.AddNewCurve(nullptr);
        TextParams p;
        p.content = "x";
        p.style = m_curves.GetTextStyleTable()->FindByName("Notes");
        MakeText(*c, p);
    }
    // Answers the removal question with no: the style must be reported as used and still be there
    // afterwards.
    TestReporter().answer = false;
    EXPECT_TRUE(Run([&](CDialTextStylesManager& d) {
        ClickItem(d.DrawingList(), "Notes");
        QTest::mouseClick(d.Button(1110), Qt::LeftButton);
        EXPECT_TRUE(Asked("This Text Stile is referenced by 3 objects."));
        EXPECT_TRUE(m_curves.GetTextStyleTable()->FindByName("Notes"));
        ClickButtonBox(d, QDialogButtonBox::Ok);
    }));
    EXPECT_EQ(m_current, "Notes");
    // OK writes the global list back into its folder.
    EXPECT_EQ(FileNames(m_folder), (std::vector<std::string>{"Standard.tst", "Wide.tst"}));
}

// --- line patterns ---------------------------------------------------------------------------------

TEST(LinetypesDialog, NewPatternIsADashOfFiveAndRemovalCountsLayers)
{
    const fs::path folder = TestHome() / "LinePatterns";
    CLinePatternTable global;
    ASSERT_TRUE(global.SaveFolder(folder));
    CQVKCurves curves;
    CLinePatternTable& drawing = *curves.GetLinePatternTable();
    drawing.RemoveAll();
    // The order gives the positions: "Dots" is 0, "Dashes" 1 and "Border" 2. Layers and curves
    // below refer to these numbers.
    for (const char* name : {"Dots", "Dashes", "Border"}) {
        CLinePattern p(name);
        p.SetFromDefinition("2,-2");
        drawing.Add(p);
    }
    CLayer layer("Walls");
    layer.linePattern = 1;
    const int walls = curves.GetLayerTable()->AddLayer(layer, false);
    std::vector<CCurve*> users;
    // Two curves on layer 0 use position 1 directly. The other five lie on "Walls", whose own
    // pattern is 1, while the curves themselves carry 2. Removing "Dashes" must count both kinds,
    // 2 + 5 = 7.
    for (int i = 0; i < 7; ++i) {
        CCurve* c = curves.AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(0, i), CPoint2D(10, i), CurveKind::Line);
        c->layer = static_cast<int16_t>(i < 2 ? 0 : walls);
        c->linePattern = static_cast<int16_t>(i < 2 ? 1 : 2);
        users.push_back(c);
    }

    CDialLinetypesManager dialog(global, folder, GetProgramSymbolLibrary());
    dialog.SetCollection(&curves);
    // Below the limit on purpose; after OK the dialog must return it as 0.01.
    dialog.m_globalScale = 0;
    TestReporter().answer = true;
    bool answered = false;
    AnswerDialog<CDialLinetypesManager>(
        [&](CDialLinetypesManager& d) {
            bool edited = false;
            AnswerDialog<CDialLinetypeSetting>(
                [](CDialLinetypeSetting& s) {
                    // A new pattern starts with three elements: a starting point at 0, a dash of 5
                    // and a gap of 5, which add up to the length of 10.
                    EXPECT_EQ(s.Elements()->topLevelItemCount(), 3);
                    EXPECT_EQ(s.LengthLabel()->text(), "Pattern length: 10.0000");
                    EXPECT_FALSE(s.SolidCheck()->isChecked());
                    // The first element never advances; a negative X is taken unsigned.
                    ClickTreeRow(s.Elements(), 0);
                    EXPECT_FALSE(s.RemoveElementButton()->isEnabled());
                    // X of the first element is fixed, so the typed 7 must not arrive and the row
                    // keeps showing zero.
                    Retype(s.XEdit(), "7");
                    EXPECT_EQ(s.Elements()->topLevelItem(0)->text(1), "0.0000");
                    // Below 0.01 a pattern scale falls back to 1, and the saved pattern is checked
                    // for that value.
                    Retype(s.ScaleEdit(), "0.005");
                    Retype(s.NameEdit(), "Dash5");
                    ClickButtonBox(s, QDialogButtonBox::Ok);
                },
                edited);
            QTest::mouseClick(d.Button(1001), Qt::LeftButton);
            EXPECT_TRUE(edited);

            ClickItem(d.DrawingList(), "Dashes");
            // Cleared so that the question found next can only come from this removal.
            TestReporter().messages.clear();
            QTest::mouseClick(d.Button(1110), Qt::LeftButton);
            EXPECT_TRUE(Asked("This Linetype is referenced by 7 objects.")) << TestReporter().messages.size();
            ClickButtonBox(d, QDialogButtonBox::Ok);
        },
        answered);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(answered);

    const CLinePattern* made = global.FindByName("Dash5");
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->penSteps.GetSize(), 3);
    // Element 1 is the dash, marked by flag 1, and element 2 the gap with flag 0. The typed 7 left
    // no trace, or the length would not be 10.
    EXPECT_EQ(made->penSteps.GetAt(1)->x, 5.0);
    EXPECT_EQ(made->penSteps.GetAt(1)->flag, 1);
    EXPECT_EQ(made->penSteps.GetAt(2)->flag, 0);
    EXPECT_DOUBLE_EQ(made->patternLength, 10.0);
    EXPECT_DOUBLE_EQ(made->scale, 1.0);
    EXPECT_TRUE(fs::exists(folder / "Dash5.lnp"));
    EXPECT_DOUBLE_EQ(dialog.m_globalScale, 0.01);

    // The two direct users lose their pattern, and the curve on "Walls" keeps its 2. It was
    // counted only through its layer, so nothing in the curve itself had to change.
    EXPECT_EQ(users[0]->linePattern, -1);
    EXPECT_EQ(users[1]->linePattern, -1);
    EXPECT_EQ(users[2]->linePattern, 2);
    // The layer is set to -3 and not to the -1 that curves get, so the two must not be reset by
    // the same value.
    EXPECT_EQ(curves.GetLayerTable()->GetLayer(walls)->linePattern, -3);
    // "Border" stays at 2 and position 1 is left empty, so curves that hold a 2 still mean the
    // same pattern.
    EXPECT_EQ(drawing.GetAt(2)->name, "Border");
    EXPECT_FALSE(drawing.IsValidIndex(1));
}

TEST(LinetypesDialog, PickerOffersTheSolidRow)
{
    CLinePatternTable global;
    CQVKCurves curves;
    CDialLinetypesManager dialog(global, TestHome() / "LinePatterns", GetProgramSymbolLibrary());
    dialog.SetCollection(&curves);
    // Set before exec(): it adds a row for the solid line to the drawing's list, and that row can
    // then be chosen like a pattern.
    dialog.m_withSolid = true;
    bool answered = false;
    AnswerDialog<CDialLinetypesManager>(
        [](CDialLinetypesManager& d) {
            ClickItem(d.DrawingList(), "Solid line");
            // The solid row has no pattern behind it in the table, so there is nothing for these
            // buttons to edit, remove or clone.
            for (int id : {1003, 1110, 1007, 1111})
                EXPECT_FALSE(d.Button(id)->isEnabled()) << id;
            ClickButtonBox(d, QDialogButtonBox::Ok);
        },
        answered);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The choice comes back as a marker of its own, which callers must tell apart from a position
    // in the table.
    EXPECT_EQ(dialog.m_chosen, CDialLinetypesManager::kSolidRow);
}

// --- hatch styles ----------------------------------------------------------------------------------

class HatchStylesDialog : public ::testing::Test {
protected:
    // Starts each test with one family and one saved style, so "Stone" and "Slate" are the names
    // that later ones can collide with.
    void SetUp() override
    {
        m_folder = TestHome() / "HatchStyles";
        m_global.AddFamily("Stone");
        m_global.Add(Hatch("Slate", 3));
        ASSERT_TRUE(m_global.SaveFolder(m_folder));
    }
    // Searches all levels, since the families hang below a top item. Item rectangles are relative
    // to the viewport, so the click has to go there and not to the tree widget. Exactly one hit is
    // required; a second one would make the click ambiguous.
    void SelectFamily(CDialHatchStylesManager& d, const QString& name)
    {
        QTreeWidget* tree = d.Families();
        const auto items = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(items[0]).center());
    }

    fs::path m_folder;
    CHatchStyleTable m_global;
    CLinePatternTable m_patterns;
    CQVKCurves m_curves;
};

TEST_F(HatchStylesDialog, PatFileImportsIntoTheFamilyAndABadFileChangesNothing)
{
    CDialHatchStylesManager dialog(m_global, m_folder, m_patterns, GetProgramSymbolLibrary());
    dialog.SetCollection(&m_curves);
    bool answered = false;
    AnswerDialog<CDialHatchStylesManager>(
        [&](CDialHatchStylesManager& d) {
            SelectFamily(d, "Stone");
            ASSERT_TRUE(d.Button(1008)->isEnabled());
            // Stands in for the file chooser, so no further dialog opens and the import gets this
            // path directly.
            d.m_choosePatFile = [] { return TestDataFolder() / "styles" / "no such file.pat"; };
            TestReporter().messages.clear();
            QTest::mouseClick(d.Button(1008), Qt::LeftButton);
            EXPECT_FALSE(TestReporter().messages.empty());
            // The failed import must report something and leave the list with its single style.
            EXPECT_EQ(m_global.GetSize(), 1);

            d.m_choosePatFile = [] { return TestDataFolder() / "styles" / "two_patterns.pat"; };
            QTest::mouseClick(d.Button(1008), Qt::LeftButton);
            // "Slate" and the two imported patterns. They go into the family selected above, which
            // is checked after closing.
            EXPECT_EQ(d.GlobalList()->count(), 3);
            ClickButtonBox(d, QDialogButtonBox::Ok);
        },
        answered);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    const CHatchStyle* a = m_global.FindByName("A");
    const CHatchStyle* b = m_global.FindByName("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->description, "desc");
    EXPECT_EQ(b->description, "");
    EXPECT_EQ(a->family, "Stone");
    ASSERT_EQ(a->lines.size(), 1u);
    EXPECT_EQ(a->lines[0].linePattern.name, "Imported#1");
    EXPECT_DOUBLE_EQ(a->scale, 40.0);
    EXPECT_DOUBLE_EQ(b->scale, 1.0);
    EXPECT_TRUE(fs::exists(m_folder / "A.hst"));
}

TEST_F(HatchStylesDialog, RemovingTheSecondOfThreeKeepsTheThirdAtItsPlace)
{
    CHatchStyleTable& drawing = *m_curves.GetHatchStyleTable();
    drawing.RemoveAll();
    for (const char* name : {"Brick", "Sand", "Grass"})
        drawing.Add(Hatch(name, 2));
    CCurve* regions[2] = {};
    for (int i = 0; i < 2; ++i) {
        CCurve outline;
        // Shifts the second square by 20, so the two regions of width 10 do not touch.
        outline.MakeRectangle(CPoint2D(20.0 * i, 0), 10, 10, 0, 0);
        regions[i] = m_curves.AddNewCurve(nullptr);
        ASSERT_GT(MakeRegion(*regions[i], outline, false, false, false), 0);
        // Region 0 gets position 1, "Sand", and region 1 gets position 2, "Grass". Only the first
        // is a user of the style removed below.
        SetHatchStyle(*regions[i], static_cast<int16_t>(i + 1));
    }
    CDialHatchStylesManager dialog(m_global, m_folder, m_patterns, GetProgramSymbolLibrary());
    dialog.SetCollection(&m_curves);
    TestReporter().answer = true;
    bool answered = false;
    AnswerDialog<CDialHatchStylesManager>(
        [&](CDialHatchStylesManager& d) {
            ClickItem(d.DrawingList(), "Sand");
            QTest::mouseClick(d.Button(1110), Qt::LeftButton);
            EXPECT_TRUE(Asked("This Hatch Style is referenced by 1 objects."));
            ClickItem(d.DrawingList(), "Grass");
            ClickButtonBox(d, QDialogButtonBox::Ok);
        },
        answered);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(GetHatchStyle(*regions[0]), -1);
    EXPECT_EQ(GetHatchStyle(*regions[1]), 2);
    // The result is the position in the table, not the row in the list: "Grass" is now the second
    // row but still has position 2.
    EXPECT_EQ(dialog.m_chosen, 2);
}

TEST_F(HatchStylesDialog, NewFamiliesAreNamedWithEnterAndTakenNamesRefused)
{
    CDialHatchStylesManager dialog(m_global, m_folder, m_patterns, GetProgramSymbolLibrary());
    dialog.SetCollection(&m_curves);
    bool answered = false;
    AnswerDialog<CDialHatchStylesManager>(
        [&](CDialHatchStylesManager& d) {
            // Starts a new family and names it in the tree's own edit field. A failed ASSERT in
            // here only ends this helper, and the dialog still gets its closing click.
            const auto name = [&](const char* text) {
                QTest::mouseClick(d.Button(1879), Qt::LeftButton);
                QLineEdit* editor = nullptr;
                // The tree may still hold a hidden field from an earlier edit, so only a visible
                // one is taken.
                for (QLineEdit* e : d.Families()->viewport()->findChildren<QLineEdit*>())
                    if (e->isVisible())
                        editor = e;
                ASSERT_NE(editor, nullptr);
                editor->selectAll();
                QTest::keyClicks(editor, text);
                QTest::keyClick(editor, Qt::Key_Return);
                // The view takes the name over once its events run.
                QApplication::processEvents();
            };
            name("Wood");
            // Return could also press the dialog's default button; it must end the edit and leave
            // the dialog open.
            EXPECT_TRUE(d.isVisible()) << "Enter only ends the name";
            EXPECT_EQ(d.GetSelectedFamily(), "Wood");
            TestReporter().messages.clear();
            name("stone");
            EXPECT_TRUE(Asked("A Family with this name already exists"));
            // "Stone" and "Wood" only: the refused name must not leave an entry behind in the
            // tree.
            EXPECT_EQ(d.Families()->topLevelItem(0)->childCount(), 2);
            ClickButtonBox(d, QDialogButtonBox::Ok);
        },
        answered);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The family file holds one name per line, each ended by CR and LF, and the refused name does
    // not appear in it.
    EXPECT_EQ(ReadBytes(CHatchStyleTable::GetFamiliesPath(m_folder)), "Stone\r\nWood\r\n");
}

TEST_F(HatchStylesDialog, SheetAnglesAndScalesComeBackInRange)
{
    CHatchStyle style = Hatch("Slate", 3);
    CDialHatchStyleSheet sheet(style, &m_global, m_global.GetFamilies(), true, m_patterns, GetProgramSymbolLibrary());
    bool answered = false;
    AnswerDialog<CDialHatchStyleSheet>(
        [](CDialHatchStyleSheet& s) {
            // 270 degrees is expected back as -90, in radians, and a scale of 0 is raised to
            // 0.001.
            Retype(s.AngleEdit(), "270");
            Retype(s.ScaleEdit(), "0");
            // Leaving the general page stores it.
            s.Tabs()->setCurrentIndex(2);
            // Line values are shown for the selected row, so the line is picked before its angle
            // is typed.
            ClickTreeRow(s.LineList(), 0);
            Retype(s.LineAngleEdit(), "270");
            s.Tabs()->setCurrentIndex(4);
            // The last page must have drawn an image from the values entered so far, without the
            // sheet being accepted first.
            EXPECT_FALSE(s.Preview()->pixmap().isNull());
            QTest::mouseClick(s.Button(1), Qt::LeftButton);
        },
        answered);
    EXPECT_EQ(sheet.exec(), QDialog::Accepted);
    EXPECT_NEAR(style.angle, -90 * kDeg, 1e-12);
    EXPECT_DOUBLE_EQ(style.scale, 0.001);
    ASSERT_EQ(style.lines.size(), 1u);
    EXPECT_NEAR(style.lines[0].angle, -90 * kDeg, 1e-12);
}

TEST_F(HatchStylesDialog, ATakenNameKeepsTheSheetOnItsFirstPage)
{
    CHatchStyle style;
    // Only the name is still missing; the family is one the global list knows.
    style.family = "Stone";
    CDialHatchStyleSheet sheet(style, &m_global, m_global.GetFamilies(), true, m_patterns, GetProgramSymbolLibrary());
    bool answered = false;
    AnswerDialog<CDialHatchStyleSheet>(
        [](CDialHatchStyleSheet& s) {
            // Clashes with the saved "Slate" in spite of its case, so the first OK must be refused
            // and the sheet stay open for the second name.
            Retype(s.NameEdit(), "SLATE");
            TestReporter().messages.clear();
            QTest::mouseClick(s.Button(1), Qt::LeftButton);
            EXPECT_TRUE(Asked("An Hatch Style with this name already exists."));
            EXPECT_TRUE(s.isVisible());
            Retype(s.NameEdit(), "Granite");
            QTest::mouseClick(s.Button(1), Qt::LeftButton);
        },
        answered);
    EXPECT_EQ(sheet.exec(), QDialog::Accepted);
    EXPECT_EQ(style.name, "Granite");
}

// --- symbols ---------------------------------------------------------------------------------------

TEST(SymbolDialogs, ABlankNameIsRefusedAndATakenOneAsks)
{
    CSymbolLibrary library;
    auto symbol = std::make_unique<CSymbol>();
    symbol->name = "Arrow";
    // The library takes over the symbol; the local pointer is empty from here on.
    library.Add(std::move(symbol));
    CDialNewSymbol dialog(library);
    bool answered = false;
    AnswerDialog<CDialNewSymbol>(
        [](CDialNewSymbol& d) {
            EXPECT_FALSE(d.OkButton()->isEnabled());
            // Blanks are enough to enable OK, so the missing name has to be caught when the button
            // is pressed.
            QTest::keyClicks(d.NameEdit(), "   ");
            TestReporter().messages.clear();
            QTest::mouseClick(d.OkButton(), Qt::LeftButton);
            EXPECT_TRUE(Asked("The symbol name is missing"));
            EXPECT_TRUE(d.isVisible());
            Retype(d.NameEdit(), "arrow");
            // Queues one "no" for the question about the existing name; the dialog then stays open
            // with nothing accepted.
            TestReporter().answers = {false};
            QTest::mouseClick(d.OkButton(), Qt::LeftButton);
            EXPECT_TRUE(Asked("A symbol with this name already exists"));
            EXPECT_TRUE(d.isVisible());
            // The blanks around the name are cut off before it is stored, so "Star" comes back.
            Retype(d.NameEdit(), " Star ");
            QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        },
        answered);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_name, "Star");

    CDialSelectSymbol select(library);
    answered = false;
    // OK with nothing selected still counts as accepted, so a caller has to check for an empty
    // name and cannot rely on the result alone.
    AnswerDialog<CDialSelectSymbol>([](CDialSelectSymbol& d) { ClickButtonBox(d, QDialogButtonBox::Ok); }, answered);
    EXPECT_EQ(select.exec(), QDialog::Accepted);
    EXPECT_EQ(select.m_chosenName, "");
}

// --- what other programs read ----------------------------------------------------------------------

TEST(StyleExchange, EzdxfReadsTheStyleAndThePatternSetHere)
{
    CQVKCurves curves;
    CTextStyle style;
    // This dialog is never shown. The fields are filled directly and ApplyControls moves them into
    // the style, which is added to the table only afterwards.
    CDialTextStyle textDialog(style, curves.GetTextStyleTable());
    Retype(textDialog.NameEdit(), "Slanted");
    Retype(textDialog.WidthEdit(), "0.8");
    Retype(textDialog.ObliqueEdit(), "15");
    textDialog.ApplyControls();
    curves.GetTextStyleTable()->Add(style);

    CLinePattern pattern("Dash5");
    CDialLinetypeSetting lineDialog(pattern, true, curves.GetLinePatternTable(), GetProgramSymbolLibrary());
    // Accepted untouched, so the pattern gets the default elements: a dash of 5 and a gap of 5.
    lineDialog.accept();
    ASSERT_EQ(lineDialog.result(), QDialog::Accepted);
    // The curve refers to the pattern by its position in the table, kept in 16 bits, so the
    // pattern has to be added before the line can use it.
    const int16_t at = static_cast<int16_t>(curves.GetLinePatternTable()->Add(pattern));
    CLayer zero("0");
    curves.GetLayerTable()->AddLayer(zero, false);
    CCurve* line = curves.AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(50, 0), CurveKind::Line);
    line->linePattern = at;

    const fs::path file = TestHome() / "styles.dxf";
    // The export runs before the check for ezdxf, so it is tested even where the reading part is
    // skipped.
    ASSERT_TRUE(DxfExportCurves(curves, file, DxfExportOptions()));
    if (!dxfx::have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    // Group code 40 of a DXF line type holds the total length, and each code 49 holds one element,
    // negative for a gap. The oblique angle is stored in degrees; the script also prints it in
    // radians, 15 degrees being 0.2618.
    const std::string script =
        "import ezdxf,sys,math\n"
        "d=ezdxf.readfile(sys.argv[1])\n"
        "s=d.styles.get('Slanted')\n"
        "print('style %.4f %.4f %.4f' % (s.dxf.width, s.dxf.oblique, math.radians(s.dxf.oblique)))\n"
        "l=d.linetypes.get('Dash5')\n"
        "tags=l.pattern_tags.tags\n"
        "length=[t.value for t in tags if t.code == 40][0]\n"
        "dashes=[t.value for t in tags if t.code == 49]\n"
        "print('ltype %.4f %s' % (length, ' '.join('%.4f' % v for v in dashes)))\n";
    WriteBytes(TestHome() / "read.py", script);
    std::string out;
    ASSERT_TRUE(dxfx::run_python(dxfx::quote(TestHome() / "read.py") + " " + dxfx::quote(file), &out)) << out;
    // Searches instead of comparing the whole output, so extra lines printed by Python do no harm.
    EXPECT_NE(out.find("style 0.8000 15.0000 0.2618"), std::string::npos) << out;
    // The length is followed directly by 5 and -5: the starting element at 0 is not written as an
    // element of its own.
    EXPECT_NE(out.find("ltype 10.0000 5.0000 -5.0000"), std::string::npos) << out;
}
