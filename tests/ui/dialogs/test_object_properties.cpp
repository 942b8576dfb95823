// The object properties dialog: opened by PROPERTY on the real view, its
// groups, the rows of each kind, the live rows of circles, the values read
// back (varies rows, minimums, set-back edits) and applied in one undo step,
// the text style questions; the result read again from the drawing file and
// by ezdxf from the DXF export.

#include "tests/ui/views/OpenViewFixture.h"

#include "cad/commands/CommandDialogs.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/RichText.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"
#include "exchange/dxf/DxfExport.h"

#include "ui/dialogs/CDialProperties.h"
#include "ui/dialogs/CDialRtfEditor.h"
#include "ui/dialogs/CTer.h"
#include "ui/framework/CObjectPropertiesTree.h"
#include "ui/framework/PropertyTreeEditors.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace P = PropertyIndex;

// The pointers refer into the reporter's own list, so use them before that list is cleared or
// grows.
std::vector<const ReportedMessage*> Questions()
{
    std::vector<const ReportedMessage*> out;
    for (const ReportedMessage& m : TestReporter().messages)
        if (m.question)
            out.push_back(&m);
    return out;
}

// Drives the rows of an open dialog with the mouse and keys.
struct Rows {
    // Held by reference, so the dialog must outlive this helper.
    CDialProperties& dialog;

    // Clicks on a row go to this widget, the one whose coordinates ValueRect is used in.
    QWidget* Viewport() const { return dialog.Tree()->ListView()->viewport(); }
    CPropertyTreeItem* Row(int index) const { return dialog.Row(index); }
    void Show(CPropertyTreeItem* row) const
    {
        // The layout is made on both sides of the focus change, so Open reads ValueRect from one
        // that already reflects the focused row.
        dialog.Tree()->Relayout();
        dialog.Tree()->SetFocusedItem(row);
        dialog.Tree()->Relayout();
    }
    // Opens the row's editor with a click on its value.
    void Open(CPropertyTreeItem* row) const
    {
        Show(row);
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, row->ValueRect().center());
    }
    QString Text(int index) const
    {
        auto* edit = dynamic_cast<CPropertyEditItem*>(Row(index));
        // An empty string also means that the row is missing or is no edit row.
        return edit ? edit->Text() : QString();
    }
    // Types into an edit row and commits it with Return.
    void Type(int index, const QString& text) const
    {
        auto* edit = dynamic_cast<CPropertyEditItem*>(Row(index));
        ASSERT_NE(edit, nullptr) << index;
        Open(edit);
        // The click has to have opened the editor before keys are sent to it. As in the other
        // helpers, a failed ASSERT ends only the helper, not the test.
        ASSERT_TRUE(edit->IsActive()) << index;
        // The old value is removed first, so the row holds only what is typed. Keys the row's
        // validator refuses never arrive, which is why letters need SetText instead.
        edit->Edit()->selectAll();
        QTest::keyClick(edit->Edit(), Qt::Key_Delete);
        QTest::keyClicks(edit->Edit(), text);
        QTest::keyClick(edit->Edit(), Qt::Key_Return);
    }
    // Picks the entry of a list row by its item data and commits it.
    void Pick(int index, qlonglong data) const
    {
        auto* list = dynamic_cast<CPropertyComboItem*>(Row(index));
        ASSERT_NE(list, nullptr) << index;
        Open(list);
        ASSERT_TRUE(list->IsActive()) << index;
        // Entries are found by item data and not by text, so special entries such as the varies
        // one can be picked too.
        const int i = list->Combo()->findData(data);
        ASSERT_GE(i, 0) << data;
        list->Combo()->setCurrentIndex(i);
        QTest::keyClick(list->Combo(), Qt::Key_Return);
        // Return may leave the editor open; the value is then committed directly, so the pick
        // takes effect either way.
        if (list->IsActive())
            list->CommitChanges();
    }
    // Gives an empty string when the row is no list row or has no combo.
    QString Chosen(int index) const
    {
        auto* list = dynamic_cast<CPropertyComboItem*>(Row(index));
        return list && list->Combo() ? list->Combo()->currentText() : QString();
    }
    QStringList Groups() const
    {
        QStringList out;
        for (int i = 0; i < dialog.GroupCombo()->count(); ++i)
            out << dialog.GroupCombo()->itemText(i);
        return out;
    }
    void ChooseGroup(int i) const
    {
        dialog.GroupCombo()->setCurrentIndex(i);
        // Qt emits activated only for a choice made by the user, so setCurrentIndex alone would
        // not tell the dialog; the signal is sent by hand.
        emit dialog.GroupCombo()->activated(i);
    }
};

// Runs the PROPERTY command on the real view. The command blocks in the dialog's event loop, so a
// test queues its work with WhenDialogOpens first, then types the command and checks m_dialogSeen
// once it returns.
class ObjectProperties : public OpenViewTest {
protected:
    ~ObjectProperties() override
    {
        // The port set in SetUp captures this fixture, so it must not stay in the global table
        // after the fixture is gone.
        GetCommandDialogs() = CommandDialogs{};
        GetPropertyDialogPorts() = PropertyDialogPorts{};
    }
    void SetUp() override
    {
        TestReporter().answers.clear();
        TestReporter().answer = false;
        // The port as the program fills it.
        GetCommandDialogs().properties = [this](CadViewCore& core) {
            CDialProperties dialog(
                *core.Host().GetDrawing(), [&core] { core.RefreshView(false); }, m_view.get());
            // Does not return until the dialog closes; the timers of WhenDialogOpens fire inside
            // its event loop.
            dialog.exec();
            return dialog.IsModified();
        };
    }
    // Runs the test's work in the dialog once it opens.
    void WhenDialogOpens(std::function<void(CDialProperties&)> inDialog, int triesLeft = 200)
    {
        // Looks for the modal dialog every 10 ms, with up to 200 further tries, so about two
        // seconds in all. The work is captured by value because it has to live through the
        // retries.
        QTimer::singleShot(10, [this, inDialog, triesLeft] {
            auto* dialog = qobject_cast<CDialProperties*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (triesLeft > 0)
                    WhenDialogOpens(inDialog, triesLeft - 1);
                // Gives up without a failure of its own; the test notices because m_dialogSeen
                // stays false.
                return;
            }
            m_dialogSeen = true;
            inDialog(*dialog);
            // A dialog left open by the test's work would keep exec waiting for ever.
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
    }
    bool m_dialogSeen = false;
};

std::unique_ptr<CQVKCurves> LineAndTwoCircles()
{
    auto curves = std::make_unique<CQVKCurves>();
    // Two short lines at opposite corners of a 200 x 100 area. They take indexes 0 and 1 and stay
    // unselected; the line and circles under test follow at 2, 3 and 4.
    curves->AddNewCurve(nullptr)->MakeSegment(CPoint2D(-100, -50), CPoint2D(-99, -50), CurveKind::Line);
    curves->AddNewCurve(nullptr)->MakeSegment(CPoint2D(99, 50), CPoint2D(100, 50), CurveKind::Line);
    CCurve* line = curves->AddNewCurve(nullptr);
    line->MakeSegment(CPoint2D(-60, 0), CPoint2D(-20, 0), CurveKind::Line);
    line->SetColor(5);
    // No colour is set here, so this circle keeps the default -1 and the three selected objects
    // have three different colours.
    curves->AddNewCurve(nullptr)->MakeCircle(20, 0, 5);
    CCurve* big = curves->AddNewCurve(nullptr);
    big->MakeCircle(60, 0, 6);
    big->SetColor(3);
    return curves;
}

// Takes one colour edit through the dialog, the undo history, the drawing file and the DXF export,
// checking the same three objects at each stage.
TEST_F(ObjectProperties, ColourOfALineAndTwoCirclesInOneUndoStepReadAgainAndByEzdxf)
{
    Open(LineAndTwoCircles());
    // Each click lands on an outline: x = -40 lies on the line from -60 to -20, 25 is the first
    // circle's centre 20 plus radius 5, and 66 is 60 plus 6.
    ClickAt(-40, 0);
    ClickAt(25, 0);
    ClickAt(66, 0);
    CQVKCurves* curves = m_doc.GetDrawing()->GetCurves();
    ASSERT_EQ(curves->CountSelected(), 3);
    TestReporter().answers = {true};  // 63933: apply
    // Only queued here; it runs while Type("PROPERTY") below is blocked in the dialog.
    WhenDialogOpens([this](CDialProperties& dialog) {
        Rows rows{dialog};
        // The index in this list is what ChooseGroup takes: 0 for all objects, 1 for the line, 2
        // for the circles.
        EXPECT_EQ(rows.Groups(), QStringList({"All selected objects (3)", "Line (1)", "Circle (2)"}));
        EXPECT_TRUE(dialog.GroupCombo()->isEnabled());
        EXPECT_EQ(rows.Chosen(P::Color), "** VARIES **");
        rows.ChooseGroup(2);
        EXPECT_EQ(rows.Text(P::Radius), "** VARIES **");
        EXPECT_NE(dialog.RowLabelled("Total Length (mm)"), nullptr);
        EXPECT_NE(dialog.RowLabelled("Total Area (mmsq.)"), nullptr);
        EXPECT_FALSE(dialog.ApplyButton()->isEnabled()) << "an untouched varies row is no edit";
        rows.ChooseGroup(0);
        rows.Pick(P::Color, 1);
        EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
        QTest::mouseClick(dialog.ApplyButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
        // Nothing is pending after Apply, so OK closes without asking again; the single question
        // counted below depends on that.
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    // Taken before the command, so the difference counts just the steps made by the dialog.
    const std::size_t steps = m_doc.GetDrawing()->GetUndoHistory().UndoCount();
    Type("PROPERTY");
    ASSERT_TRUE(m_dialogSeen);
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().UndoCount(), steps + 1);
    const std::vector<const ReportedMessage*> asked = Questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->id, 63933);
    EXPECT_EQ(asked[0]->text, "Apply modifications to objects type 'All selected objects'");
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().GetUndoCaption(), "Modifed 3 objects");
    for (int i = 2; i < curves->GetSize(); ++i)
        EXPECT_EQ(curves->GetAt(i)->color, 1) << i;
    EXPECT_EQ(curves->GetAt(0)->color, -1) << "unselected objects keep theirs";
    // The one step takes all three back.
    Type("U");
    // Undo gives each object its own former colour back, including the default -1, and not one
    // common value.
    EXPECT_EQ(curves->GetAt(2)->color, 5);
    EXPECT_EQ(curves->GetAt(3)->color, -1);
    EXPECT_EQ(curves->GetAt(4)->color, 3);
    Type("REDO");
    for (int i = 2; i < curves->GetSize(); ++i)
        ASSERT_EQ(curves->GetAt(i)->color, 1) << i;

    // Saved and read again.
    const std::filesystem::path file = TestHome() / "coloured.vk1";
    ASSERT_TRUE(m_doc.GetDrawing()->SaveFile(file.string(), false));
    CCadDrawing again;
    again.Attach("", nullptr);
    // Attach comes first to give the second drawing its curves; LoadFile is checked against 0, its
    // failure value.
    ASSERT_NE(again.LoadFile(file.string()), 0);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(again.GetCurves()->GetAt(i)->color, 1) << i;

    // The DXF export as ezdxf reads it.
    if (CommandOutput("/usr/bin/python3 -c 'import ezdxf' 2>&1 && echo ok").find("ok") == std::string::npos)
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    const std::filesystem::path dxf = TestHome() / "coloured.dxf";
    ASSERT_TRUE(DxfExportCurves(*curves, dxf, DxfExportOptions{}));
    const std::string listing =
        CommandOutput("/usr/bin/python3 -c 'import sys, ezdxf\n"
                      "for e in ezdxf.readfile(sys.argv[1]).modelspace(): print(e.dxftype(), e.dxf.color)' '" +
                      dxf.string() + "'");
    // The two untouched lines hold -1, which is exported as 256, the DXF colour for by layer. The
    // three edited objects carry the explicit 1.
    EXPECT_EQ(listing, "LINE 256\nLINE 256\nLINE 1\nCIRCLE 1\nCIRCLE 1\n");
}

// Dialogs on a drawing without a view: the rows and their read-back.
class PropertyRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestReporter().answers.clear();
        TestReporter().answer = false;
        // Starts each test with an empty set of curves, so the objects a test adds are the only
        // ones in the drawing.
        drawing.Attach("", std::make_unique<CQVKCurves>());
    }
    CQVKCurves& Curves() { return *drawing.GetCurves(); }
    CCurve* Add()
    {
        CCurve* c = Curves().AddNewCurve(nullptr);
        return c;
    }
    // Adds to the selection without clearing it. A test that loops calls SelectAll(false, 0)
    // first, or the earlier objects would join the new dialog's groups.
    static void Select(CCurve* c) { c->SetSelected(true, 0); }
    std::unique_ptr<CDialProperties> OpenDialog()
    {
        // The callback that would redraw a view only counts here.
        auto dialog = std::make_unique<CDialProperties>(drawing, [this] { ++repaints; });
        dialog->resize(400, 600);
        dialog->show();
        // The window has to be on screen before clicks are sent to positions inside it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // Apply with Yes to its question.
    void Apply(CDialProperties& dialog)
    {
        // Replaces whatever answers were left over, so exactly one Yes is waiting. An Apply that
        // asks more than one question needs its own list of answers.
        TestReporter().answers = {true};
        QTest::mouseClick(dialog.ApplyButton(), Qt::LeftButton);
    }

    CCadDrawing drawing;
    int repaints = 0;
};

TEST_F(PropertyRowsTest, DiameterOfOneCircleRewritesItsMeasures)
{
    CCurve* c = Add();
    c->MakeCircle(0, 0, 3);
    Select(c);
    auto dialog = OpenDialog();
    Rows rows{*dialog};
    EXPECT_EQ(rows.Groups(), QStringList({"Circle (1)"}));
    // With a single kind selected there is no entry for all objects, and nothing to choose
    // between.
    EXPECT_FALSE(dialog->GroupCombo()->isEnabled());
    // The dependent rows are rewritten as soon as the value is committed, before Apply: diameter
    // 10 gives radius 5, circumference 2 x pi x 5 = 31.4159 and area pi x 25 = 78.5398.
    rows.Type(P::Diameter, "10");
    EXPECT_EQ(rows.Text(P::Radius), "5.0000");
    EXPECT_EQ(rows.Text(P::Diameter), "10.0000");
    EXPECT_EQ(rows.Text(P::Circumference), "31.4159");
    EXPECT_EQ(rows.Text(P::Area), "78.5398");
    Apply(*dialog);
    EXPECT_NEAR(GetCircleRadius(*c), 5.0, 1e-9);
    EXPECT_TRUE(dialog->IsModified());
    // One Apply asks for one repaint, however many rows changed.
    EXPECT_EQ(repaints, 1);
}

TEST_F(PropertyRowsTest, ValuesBelowTheirMinimumsAndNoNumbers)
{
    struct Case {
        const char* typed;
        bool setText;  // letters cannot be typed into a number row
        double scale;
    };
    // Text without a number and a negative number both end at the minimum scale of 0.001, while
    // 2.5 is taken as typed.
    for (const Case& k : {Case{"abc", true, 0.001}, Case{"-3", false, 0.001}, Case{"2.5", false, 2.5}}) {
        CCurve* line = Add();
        line->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
        Curves().SelectAll(false, 0);
        Select(line);
        auto dialog = OpenDialog();
        Rows rows{*dialog};
        TestReporter().answers = {true};
        if (k.setText) {
            // Puts the letters in past the validator and calls OnApply directly, so the read-back
            // itself has to cope with them.
            static_cast<CPropertyEditItem*>(rows.Row(P::LinetypeScale))->SetText(k.typed);
            dialog->OnApply();
        } else {
            rows.Type(P::LinetypeScale, k.typed);
            Apply(*dialog);
        }
        EXPECT_NEAR(line->patternScale, k.scale, 1e-6) << k.typed;
    }

    // A point's rotation of -45 degrees is stored as 0.
    CCurve* point = Add();
    point->SetAsPoint(5, 5, 0, 0, 1.0, "", 0.5);
    Curves().SelectAll(false, 0);
    Select(point);
    auto dialog = OpenDialog();
    Rows rows{*dialog};
    // The angle is stored in radians and shown in degrees: 0.5 x 180 / pi = 28.65.
    EXPECT_EQ(rows.Text(P::PointRotation), "28.65");
    rows.Type(P::PointRotation, "-45");
    Apply(*dialog);
    ASSERT_NE(point->GetPointData(), nullptr);
    // The field value4 holds the rotation; a negative angle is raised to 0, not turned into 315
    // degrees.
    EXPECT_EQ(point->GetPointData()->value4, 0.0);
}

// Data 0 in the type list stands for the default point. Choosing it clears both the display mode
// and the symbol name but leaves the size of 2 alone.
TEST_F(PropertyRowsTest, APointBackToTheDefaultTypeLosesItsSymbol)
{
    CCurve* point = Add();
    point->SetAsPoint(5, 5, 1, 0, 2.0, "Cross", 0.0);
    Select(point);
    auto dialog = OpenDialog();
    Rows rows{*dialog};
    EXPECT_EQ(rows.Chosen(P::PointType), "Cross");
    EXPECT_EQ(rows.Text(P::PointSize), "2.0000");
    EXPECT_NE(dialog->RowLabelled("X Position (mm)"), nullptr);
    rows.Pick(P::PointType, 0);
    Apply(*dialog);
    ASSERT_NE(point->GetPointData(), nullptr);
    EXPECT_EQ(point->GetPointData()->displayMode, 0);
    EXPECT_EQ(point->GetPointData()->label, "");
    EXPECT_DOUBLE_EQ(point->GetPointData()->size, 2.0);
}

TEST_F(PropertyRowsTest, ARadiusTypedForCirclesOfTwoRadii)
{
    struct Case {
        const char* typed;
        double first, second;  // the radii afterwards
    };
    // A radius below the minimum leaves the two circles with their differing radii, while 7 is
    // given to both.
    for (const Case& k : {Case{"-3", 5.0, 6.0}, Case{"7", 7.0, 7.0}}) {
        Curves().SelectAll(false, 0);
        CCurve* a = Add();
        a->MakeCircle(0, 0, 5);
        CCurve* b = Add();
        b->MakeCircle(20, 0, 6);
        Select(a);
        Select(b);
        auto dialog = OpenDialog();
        Rows rows{*dialog};
        rows.Type(P::Radius, k.typed);
        Apply(*dialog);
        // The radius edit must leave the object a circle, also when the typed value is refused.
        EXPECT_EQ(a->kind, CurveKind::Circle) << k.typed;
        EXPECT_EQ(b->kind, CurveKind::Circle) << k.typed;
        EXPECT_NEAR(GetCircleRadius(*a), k.first, 1e-9) << k.typed;
        EXPECT_NEAR(GetCircleRadius(*b), k.second, 1e-9) << k.typed;
        EXPECT_NEAR(GetCircleCentre(*b).x, 20.0, 1e-9) << "each keeps its centre";
    }
}

TEST_F(PropertyRowsTest, OkWithoutEditsChangesNothingWhateverTheValues)
{
    // Values the lists may lack: a layer index without a layer, colour 0, an unknown pattern.
    CCurve* line = Add();
    // The dialog may fail to find these values in its lists, but showing a row without its value
    // must not count as an edit, or OK would overwrite the object.
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    line->layer = 7;
    line->SetColor(0);
    line->linePattern = 42;
    line->lineweight = 13;
    Select(line);
    // Adds a circle and a point with an unknown symbol, so that the dialog has several groups to
    // go through.
    for (int kind : {0, 1}) {
        CCurve* other = Add();
        if (kind == 0)
            other->MakeCircle(0, 0, 2);
        else
            other->SetAsPoint(1, 1, 1, 0, 1.0, "NoSuchSymbol", 0.0);
        Select(other);
    }
    auto dialog = OpenDialog();
    Rows rows{*dialog};
    // Choosing a group fills its rows again; none of them may report an edit just from being
    // filled.
    for (int group = 0; group < dialog->GroupCombo()->count(); ++group) {
        rows.ChooseGroup(group);
        EXPECT_FALSE(dialog->HasPendingEdits()) << group;
    }
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    // With nothing pending, OK closes without the apply question.
    EXPECT_TRUE(Questions().empty());
    EXPECT_FALSE(dialog->IsModified());
    EXPECT_EQ(line->layer, 7);
    EXPECT_EQ(line->color, 0);
    EXPECT_EQ(line->linePattern, 42);
    EXPECT_EQ(line->lineweight, 13);
}

// Guards against a comparison that stops after some number of objects: 599 lines agree, and only
// the last, at index 599, has another colour and scale. The layer is the same for all 600, so that
// row still shows its value.
TEST_F(PropertyRowsTest, ManyObjectsAreAllCompared)
{
    // Only the last of 600 lines differs: its value is no common one.
    for (int i = 0; i < 600; ++i) {
        CCurve* line = Add();
        line->MakeSegment(CPoint2D(i, 0), CPoint2D(i, 5), CurveKind::Line);
        line->SetColor(i == 599 ? 4 : 2);
        line->patternScale = i == 599 ? 3.0f : 1.0f;
        Select(line);
    }
    auto dialog = OpenDialog();
    Rows rows{*dialog};
    EXPECT_EQ(rows.Groups(), QStringList({"Line (600)"}));
    EXPECT_EQ(rows.Chosen(P::Color), "** VARIES **");
    EXPECT_EQ(rows.Text(P::LinetypeScale), "** VARIES **");
    EXPECT_EQ(rows.Chosen(P::Layer), "0");
}

TEST_F(PropertyRowsTest, VariesRowsLeftOrSetBackChangeNothing)
{
    CCurve* a = Add();
    a->MakeCircle(0, 0, 5);
    a->SetColor(2);
    CCurve* b = Add();
    b->MakeCircle(20, 0, 6);
    b->SetColor(4);
    Select(a);
    Select(b);
    auto dialog = OpenDialog();
    Rows rows{*dialog};
    EXPECT_EQ(rows.Text(P::Radius), "** VARIES **");
    EXPECT_EQ(rows.Chosen(P::Color), "** VARIES **");
    EXPECT_FALSE(dialog->HasPendingEdits());

    // A colour chosen, then the varies entry again; a radius typed, then the varies text again.
    rows.Pick(P::Color, 6);
    EXPECT_TRUE(dialog->ApplyButton()->isEnabled());
    // Picking the varies entry again withdraws the colour edit, so the objects keep their
    // different colours.
    rows.Pick(P::Color, kVariesValue);
    rows.Type(P::Radius, "7");
    // The varies text typed by hand counts as no value, and not as a number that failed to read.
    rows.Type(P::Radius, "** VARIES **");
    EXPECT_FALSE(dialog->HasPendingEdits());
    TestReporter().answers = {true};
    // Called directly because the button is disabled when nothing is pending. The Yes is there in
    // case a question comes, which would then show up in Questions().
    dialog->OnApply();
    EXPECT_TRUE(Questions().empty());
    EXPECT_FALSE(dialog->IsModified());
    EXPECT_EQ(a->color, 2);
    EXPECT_EQ(b->color, 4);
    EXPECT_NEAR(GetCircleRadius(*b), 6.0, 1e-9);

    // One object's value typed and set back to it.
    CCurve* line = Add();
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    line->SetColor(3);
    Curves().SelectAll(false, 0);
    Select(line);
    auto single = OpenDialog();
    Rows one{*single};
    one.Pick(P::Color, 5);
    // Edits are judged against the object's value: going from 3 to 5 and back to 3 leaves nothing
    // to apply.
    one.Pick(P::Color, 3);
    one.Type(P::LinetypeScale, "4");
    // Compared as a number with the line's scale of 1, so the way the zeros are written does not
    // make it an edit.
    one.Type(P::LinetypeScale, "1.000");
    EXPECT_FALSE(single->HasPendingEdits());
    // An edit of another row applies only that row.
    one.Type(P::LinetypeScale, "2");
    Apply(*single);
    // The colour row was touched but set back, so applying the scale must not write the colour.
    EXPECT_EQ(line->color, 3);
    EXPECT_NEAR(line->patternScale, 2.0, 1e-6);
}

TEST_F(PropertyRowsTest, TheVertexListNumbersEachIslandAfresh)
{
    CCurve outline(-1);
    // The last point repeats the first to close the outline; the island below is closed in the
    // same way.
    outline.BeginPolyline(0, 0);
    outline.AddPoint(100, 0);
    outline.AddPoint(100, 100);
    outline.AddPoint(0, 100);
    outline.AddPoint(0, 0);
    CCurve* region = Add();
    ASSERT_GT(MakeRegion(*region, outline, true, false, false), 0);
    CCurve island(-1);
    island.BeginPolyline(40, 40);
    island.AddPoint(40, 60);
    island.AddPoint(60, 60);
    island.AddPoint(60, 40);
    island.AddPoint(40, 40);
    ASSERT_EQ(AddIsland(*region, island, false, false, false), 1);
    Select(region);
    auto dialog = OpenDialog();
    Rows rows{*dialog};
    auto* list = dynamic_cast<CPropertyListItem*>(rows.Row(P::Vertices));
    ASSERT_NE(list, nullptr);
    QStringList numbers;
    for (int i = 0; i < list->List()->topLevelItemCount(); ++i)
        numbers << list->List()->topLevelItem(i)->text(0).trimmed();
    // Gives -1 if the heading is missing; the check that follows protects the lookups before and
    // after it.
    const int island1 = static_cast<int>(numbers.indexOf("Island n. 1"));
    ASSERT_GT(island1, 0) << numbers.join("|").toStdString();
    EXPECT_EQ(numbers.front(), "1");
    EXPECT_EQ(numbers.at(island1 + 1), "1");
    // The rows above the heading are the outline's vertices, counted from 1. With the heading at
    // row 4, for example, the row before it is row 3 and shows 4.
    EXPECT_EQ(numbers.at(island1 - 1), QString::number(island1));
    EXPECT_NE(dialog->RowLabelled("Perimeter (mm)"), nullptr);
    EXPECT_NE(dialog->RowLabelled("Area (mmsq.)"), nullptr);
    // No hatch style: its scale and angle cannot be edited, the fill can.
    EXPECT_TRUE(rows.Row(P::HatchScale)->IsReadOnly());
    EXPECT_FALSE(rows.Row(P::FillColor)->IsReadOnly());
}

TEST_F(PropertyRowsTest, AStyleEditedLocallyAndAnotherChosenAsksWhichWins)
{
    // A copy of Standard under a new name, so the two table styles share a width factor of 1 and
    // only the local edit below brings in 2.
    CTextStyle titles = *Curves().FindTextStyle("Standard");
    titles.name = "Titles";
    Curves().GetTextStyleTable()->Add(titles);
    std::vector<CCurve*> texts;
    for (int i = 0; i < 2; ++i) {
        CCurve* t = Add();
        TextParams params;
        params.content = "Text " + std::to_string(i);
        params.insertPoint = CPoint2D(0, 10.0 * i);
        params.height = 2.0;
        // Looked up again here, after the new style has been added to the table.
        params.style = Curves().FindTextStyle("Standard");
        MakeText(*t, params);
        Select(t);
        texts.push_back(t);
    }
    // Takes the place of the text style dialog: it changes the width factor and returns true, as
    // if the user had pressed OK.
    GetPropertyDialogPorts().textStyle = [](QWidget*, CTextStyle& style, const CTextStyleTable*) {
        style.widthFactor = 2.0f;
        return true;
    };
    // The answers are used up in the order of the questions: first the apply question, then 63962
    // about the table style, then 63964 about the local edit. The questions field leaves out the
    // apply question, hence the + 1 in the size check.
    struct Case {
        std::vector<bool> answers;
        int questions;
        const char* style;  // the texts' style afterwards
        float widthFactor;
    };
    const Case cases[] = {
        {{true, true}, 1, "Titles", 1.0f},           // the table style wins
        {{true, false, true}, 2, "Standard", 2.0f},  // No, then the local edit wins
    };
    for (const Case& k : cases) {
        // The case before may have left the texts with Titles or a local width factor, so each
        // case starts from the table's Standard again.
        for (CCurve* t : texts)
            SetTextStyle(*t, *Curves().FindTextStyle("Standard"));
        // Without this, Questions() would also count those of the case before.
        TestReporter().messages.clear();
        auto dialog = OpenDialog();
        Rows rows{*dialog};
        auto* button = dynamic_cast<CPropertyButtonItem*>(rows.Row(P::TextStyleButton));
        ASSERT_NE(button, nullptr) << "shared style: the button is offered";
        rows.Show(button);
        QTest::mouseClick(button->Button(), Qt::LeftButton);
        EXPECT_TRUE(dialog->ApplyButton()->isEnabled());
        // Entry 1 is Titles, added after Standard. The local style edit is still pending at this
        // point, which is what makes the two compete.
        rows.Pick(P::TextStyle, 1);
        TestReporter().answers = k.answers;
        // Clicked directly and not through the Apply helper, which would replace the case's
        // answers with a single Yes.
        QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
        const std::vector<const ReportedMessage*> asked = Questions();
        ASSERT_EQ(asked.size(), static_cast<std::size_t>(k.questions + 1));
        EXPECT_EQ(asked[0]->id, 63933);
        EXPECT_EQ(asked[1]->id, 63962);
        EXPECT_EQ(asked[1]->text, "Reapply text style 'Titles' to all selected objects ? ");
        if (k.questions == 2) {
            EXPECT_EQ(asked[2]->id, 63964);
        }
        for (CCurve* t : texts) {
            // Winning with the local edit also means the texts keep the name Standard: the chosen
            // table style is dropped, not merged with the edit.
            EXPECT_EQ(GetTextStyleName(*t), k.style);
            EXPECT_FLOAT_EQ(GetTextStyleRef(*t)->widthFactor, k.widthFactor);
        }
    }
}

TEST_F(PropertyRowsTest, PendingEditsAreAskedForOnGroupChangeAndCancel)
{
    CCurve* line = Add();
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    CCurve* circle = Add();
    circle->MakeCircle(0, 0, 2);
    Select(line);
    Select(circle);
    auto dialog = OpenDialog();
    Rows rows{*dialog};
    rows.ChooseGroup(1);
    rows.Pick(P::Color, 4);
    // No to dropping the edit refuses the group change, so the combo has to go back from 2 to 1.
    TestReporter().answers = {false};
    rows.ChooseGroup(2);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0]->id, 63932);
    EXPECT_EQ(Questions()[0]->text, "Cancel modifications for type 'Line'");
    EXPECT_EQ(dialog->GroupCombo()->currentIndex(), 1);
    TestReporter().answers = {false};
    // Cancel asks as well while an edit is pending, and here a No means stay.
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible()) << "No keeps the dialog open";
    // OK asks to apply; No closes without changes.
    TestReporter().answers = {false};
    // For OK the No has the other effect: the dialog closes, and the edit is thrown away.
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Questions().back()->id, 63933);
    EXPECT_EQ(line->color, -1);
}

// Works in the rich-text editor once the properties dialog opens it.
void WhenEditorOpens(std::function<void(CDialRtfEditor&)> inEditor, int triesLeft = 200)
{
    // Waits in the same way as WhenDialogOpens, and must likewise be called before the click that
    // opens the editor, since that click returns only after the editor has closed.
    QTimer::singleShot(10, [inEditor, triesLeft] {
        auto* editor = qobject_cast<CDialRtfEditor*>(QApplication::activeModalWidget());
        if (!editor) {
            if (triesLeft > 0)
                WhenEditorOpens(inEditor, triesLeft - 1);
            return;
        }
        inEditor(*editor);
        // Closes an editor the test's work left open, or the click that opened it would not
        // return.
        if (editor->isVisible())
            editor->done(QDialog::Rejected);
    });
}

// Joins the text of all runs without any mark between paragraphs, and gives an empty string when
// the rich text cannot be read.
std::string PictureText(const CCurve& c)
{
    std::string out;
    if (const std::optional<RichTextDocument> doc = ReadRichText(GetTextPictureData(c)->richText))
        for (const RichTextParagraph& p : doc->paragraphs)
            for (const RichTextRun& r : p.runs)
                out += r.text;
    return out;
}

TEST_F(PropertyRowsTest, ModifyTextEditsThePictureAndACancelledEditorStillLeavesAnEdit)
{
    const std::string rtf = "{\\rtf1 Hello\\par}";
    CCurve* picture = Add();
    MakeTextPicture(*picture, std::vector<uint8_t>(rtf.begin(), rtf.end()), CPoint2D(0, 0), 50, 25, 0.0, 1.0, 1.0, 1);
    Select(picture);
    auto dialog = OpenDialog();
    Rows rows{*dialog};
    EXPECT_EQ(rows.Groups(), QStringList({"Text RTF (1)"}));
    EXPECT_EQ(rows.Text(P::PictureMargin), "1");
    auto* button = dynamic_cast<CPropertyButtonItem*>(rows.Row(P::ModifyText));
    ASSERT_NE(button, nullptr);
    rows.Show(button);

    // Cancelled unedited: the text stays, yet an edit is pending.
    bool opened = false;
    // The flag can be captured by reference because the click below does not come back before the
    // editor has closed.
    WhenEditorOpens([&opened](CDialRtfEditor& editor) {
        opened = true;
        QTest::keyClick(&editor, Qt::Key_Escape);
    });
    QTest::mouseClick(button->Button(), Qt::LeftButton);
    ASSERT_TRUE(opened);
    // Opening the editor is enough to mark the row as edited, even though Escape changed no text.
    EXPECT_TRUE(dialog->ApplyButton()->isEnabled());
    EXPECT_TRUE(dialog->HasPendingEdits());

    WhenEditorOpens([](CDialRtfEditor& editor) {
        // Moves behind the existing text, so the typed words are appended to Hello and not put in
        // front of it.
        editor.Control()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor.Control(), " world");
        editor.MenuAction(CDialRtfEditor::kMenuOk)->trigger();
    });
    QTest::mouseClick(button->Button(), Qt::LeftButton);
    // The margin and the text are both pending now, so one Apply has to write the two without
    // either undoing the other.
    rows.Type(P::PictureMargin, "10");
    Apply(*dialog);
    EXPECT_EQ(PictureText(*picture), "Hello world");
    EXPECT_DOUBLE_EQ(GetTextPictureData(*picture)->margin, 10.0);
    // Rewriting the picture must keep it selected.
    EXPECT_TRUE(picture->IsSelected());
}

}  // namespace
