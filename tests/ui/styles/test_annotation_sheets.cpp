// The annotation and settings sheets driven through their widgets: the rows
// and style of the multi-line text sheet, the leader settings, the RTF block
// placement, the tolerance frame and the order of a block's attributes; and
// the rules of the snaps sheet.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cad/commands/CommandDialogs.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/COpzioni.h"

#include "tests/support/TestSupport.h"
#include "ui/framework/EditControls.h"
#include "ui/framework/FrameworkBeep.h"
#include "ui/styles/CDialGeomTolerance.h"
#include "ui/styles/CDialRtfText.h"
#include "ui/styles/CDialSortAttributes.h"
#include "ui/styles/CDialTestoMultilineaSheet.h"
#include "ui/styles/CLeaderSetting.h"
#include "ui/styles/MultilineTextRules.h"
#include "ui/styles/SnapsSheetLogic.h"
#include "tests/support/WidgetInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Check boxes and radio buttons take a click on their box or label only, not
// on the empty rest of a wide row.
void ClickBox(QAbstractButton* button)
{
    // A failed check ends this helper but not the calling test, which goes on without the click.
    ASSERT_NE(button, nullptr);
    // Six pixels in from the left edge at half height meets the box itself, however wide the row
    // is.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// The index is the position among the tabs present now, so it shifts when a sheet removes a page.
// The events are processed afterwards so that the new page is up before something on it is
// clicked.
void ShowTab(QWidget* sheet, int index)
{
    QTabBar* bar = sheet->findChild<QTabWidget*>()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    QApplication::processEvents();
}

// Runs action on the next modal dialog of type T once it is up.
template <class T>
void WhenModal(std::function<void(T&)> action)
{
    // Call this before exec(), which blocks: the timer fires inside the dialog's own event loop.
    // The action is captured by value because this function has returned by then. The wait lasts
    // up to 500 rounds of 10 ms, about five seconds, before the test is failed.
    QTimer::singleShot(0, [action] {
        for (int i = 0; i < 500; ++i) {
            // A modal window of another type does not match the cast, so the wait goes on until
            // one of type T is up.
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
                // Laid out before anything is clicked.
                EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
                QApplication::processEvents();
                // The action has to close the dialog, or the exec() in the test does not return.
                action(*d);
                return;
            }
            // qWait keeps handling events, so a dialog that is still on its way can appear during
            // the wait.
            QTest::qWait(10);
        }
        ADD_FAILURE() << "no dialog";
    });
}

}  // namespace

// --- multi-line text ------------------------------------------------------------------------

TEST(MultilineTextRules, RowsFromTheTypedText)
{
    struct Case {
        const char* text;
        std::vector<std::string> rows;
    };
    // Blank rows are dropped at the start and the end but kept in the middle. In the first case
    // two leading rows and the trailing one go, the row of two spaces stays as an empty one, and
    // the tab after A becomes five spaces. A row of blanks and tabs counts as blank too, so the
    // third case starts at "x".
    const Case cases[] = {
        {"\r\n\r\nA\tB\r\n  \r\nC\r\n\r\n", {"A     B", "", "C"}},
        {"one\ntwo", {"one", "two"}},
        {" \t \r\nx", {"x"}},
        {"", {}},
        {"last\r\n", {"last"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MultilineRowsFromText(c.text), c.rows) << c.text;
}

// Runs the sheet twice on one job. The first run checks what the pages store, the second what
// carries over from the job and what does not.
TEST(CDialTestoMultilineaSheet, StyleLimitsAlignmentPlacementAndTheRowsThroughThePages)
{
    CTextStyleTable styles;
    styles.EnsureStandard();
    // Standard gets a height of its own, so the "2.50" expected in the sheet must come from this
    // style.
    styles.FindByName("Standard")->height = 2.5f;
    CTextStyle narrow;
    narrow.name = "Narrow";
    narrow.fontFace = "DejaVu Sans";
    narrow.height = 4.0f;
    narrow.widthFactor = 0.7f;
    styles.Add(narrow);
    MultilineTextJob job;
    // Queued before the sheet is even built, since the test itself is held in exec() while the
    // pages are worked.
    WhenModal<CDialTestoMultilineaSheet>([](CDialTestoMultilineaSheet& sheet) {
        // The first use starts from the current style.
        EXPECT_EQ(sheet.HeightEdit()->text(), "2.50");
        // Both values lie outside their limits on purpose. They are accepted as typed here, and
        // the limits show in the job after OK.
        Retype(sheet.WidthEdit(), "0");
        Retype(sheet.ObliqueEdit(), "75");
        ShowTab(&sheet, CDialTestoMultilineaSheet::TextPage);
        QTest::keyClicks(sheet.TextEdit(), "A\tB");
        ShowTab(&sheet, CDialTestoMultilineaSheet::AlignmentPage);
        ClickBox(sheet.AlignmentButton(1));  // Fit
        ShowTab(&sheet, CDialTestoMultilineaSheet::PlacementPage);
        EXPECT_TRUE(sheet.InterlinearEdit()->isEnabled());
        Retype(sheet.InterlinearEdit(), "2");
        ClickBox(sheet.ForceHorizontal());
        // The text was typed three pages earlier. Leaving its page and ending on the preview must
        // not lose it.
        ShowTab(&sheet, CDialTestoMultilineaSheet::PreviewPage);
        // Button 1 is OK in these sheets and button 2 is Cancel.
        QTest::mouseClick(sheet.Button(1), Qt::LeftButton);
    });
    {
        // The sheet lives in its own block, so the job is examined after the sheet is gone and
        // cannot depend on it.
        CDialTestoMultilineaSheet sheet(&styles, "Standard", job);
        ASSERT_EQ(sheet.exec(), QDialog::Accepted);
    }
    ASSERT_TRUE(job.textStyle);
    EXPECT_EQ(job.textStyle->name, "Standard");
    // The width factor 0 is raised to 0.1, and the oblique angle of 75 degrees is cut to 60, which
    // is stored in radians as pi / 3.
    EXPECT_FLOAT_EQ(job.textStyle->widthFactor, 0.1f);
    EXPECT_NEAR(job.textStyle->obliqueAngle, kPi / 3.0, 1e-6);
    EXPECT_EQ(job.rows, (std::vector<std::string>{"A     B"}));
    EXPECT_EQ(job.alignment, 1);
    EXPECT_TRUE(job.forceHorizontal);
    EXPECT_DOUBLE_EQ(job.interlinear, 2.0);
    job.PrepareForPlacement(job.textStyle->height);
    EXPECT_EQ(job.insertionKind, 3);  // Fit, forced horizontal: a point and a length

    // The next use keeps the style, alignment and placement; a base style hands its settings over.
    WhenModal<CDialTestoMultilineaSheet>([](CDialTestoMultilineaSheet& sheet) {
        EXPECT_TRUE(sheet.AlignmentButton(1)->isChecked());
        // The sheet shows the limited value of the last run, not the 0 that was typed.
        EXPECT_EQ(sheet.WidthEdit()->text(), "0.10");
        QComboBox* base = sheet.StyleCombo();
        base->setFocus();
        // On a closed combo box the Down key chooses the next entry directly. The name is shown
        // with two spaces in front, which must not get into the style: the job below has plain
        // "Narrow".
        QTest::keyClick(base, Qt::Key_Down);
        EXPECT_EQ(base->currentText(), "  Narrow");
        EXPECT_EQ(sheet.HeightEdit()->text(), "4.00");
        QTest::mouseClick(sheet.Button(1), Qt::LeftButton);
    });
    {
        CDialTestoMultilineaSheet sheet(&styles, "Standard", job);
        ASSERT_EQ(sheet.exec(), QDialog::Accepted);
    }
    EXPECT_EQ(job.textStyle->name, "Narrow");
    EXPECT_EQ(job.textStyle->fontFace, "DejaVu Sans");
    EXPECT_FLOAT_EQ(job.textStyle->widthFactor, 0.7f);
    EXPECT_TRUE(job.rows.empty());  // the text starts empty on every use
}

// --- leader settings ------------------------------------------------------------------------

TEST(CLeaderSetting, TypePagesReusePointsAndCancel)
{
    // One sheet object runs twice, so what the first run accepted in its record is the state that
    // the cancelled second run has to come back to.
    CLeaderSetting sheet;
    WhenModal<CLeaderSetting>([](CLeaderSetting& s) {
        QTabWidget* tabs = s.findChild<QTabWidget*>();
        EXPECT_EQ(tabs->count(), 2);
        ClickBox(s.AnnotationButton(2));  // tolerance: no text page
        EXPECT_EQ(tabs->count(), 1);
        ClickBox(s.AnnotationButton(0));
        EXPECT_EQ(tabs->count(), 2);
        // Going back to type 0 must bring in the real text page again, not just a second tab.
        EXPECT_EQ(tabs->widget(1), s.TextPage());
        // Reuse 1 is chosen first so that the change to a block has something to undo: the button
        // is disabled and the choice falls back to 0.
        ClickBox(s.ReuseButton(1));
        ClickBox(s.AnnotationButton(3));  // a block: no reuse
        EXPECT_FALSE(s.ReuseButton(1)->isEnabled());
        EXPECT_TRUE(s.ReuseButton(0)->isChecked());
        ClickBox(s.NoLimitBox());
        // The maximum is typed while no limit is in force and is stored all the same. A 1 is
        // raised to 2.
        Retype(s.MaximumPointsEdit(), "1");
        QTest::mouseClick(s.Button(1), Qt::LeftButton);
    });
    ASSERT_EQ(sheet.exec(), QDialog::Accepted);
    CLeaderSettings& st = sheet.Record().settings;
    EXPECT_EQ(st.annotationType, 3);
    EXPECT_EQ(st.annotationReuse, 0);
    EXPECT_EQ(st.noPointLimit, 1);
    EXPECT_EQ(st.maximumPoints, 2);

    // Cancel after changes on both pages restores every field.
    const CLeaderSettings before = st;
    // The comparison above is a copy. The reference st looks into the sheet's own record and would
    // change along with it.
    WhenModal<CLeaderSetting>([](CLeaderSetting& s) {
        // Type 0 comes first because it has the text page, and the step to tab 1 below needs that
        // page.
        ClickBox(s.AnnotationButton(0));
        Retype(s.MaximumPointsEdit(), "9");
        ShowTab(&s, 1);
        // Every box on the page is toggled, so a field that Cancel forgets to restore differs from
        // the copy.
        QList<QCheckBox*> boxes = s.TextPage()->findChildren<QCheckBox*>();
        for (QCheckBox* b : boxes)
            ClickBox(b);
        QTest::mouseClick(s.Button(2), Qt::LeftButton);
    });
    EXPECT_EQ(sheet.exec(), QDialog::Rejected);
    EXPECT_EQ(sheet.Record().settings, before);
}

// Of the reuse settings 0, 1 and 2, just 1 stores the annotation. keptKind tells which kind was
// kept last, a text or a frame.
TEST(CLeaderSetting, OnlyReuseNextTimeKeepsTheAnnotation)
{
    CLeaderSettingRecord r;
    r.lastText = {"A", "B"};
    CToleranceFrameData frame;
    frame.rowSymbol[0] = 'j';
    // With 0 and with 2 both Keep calls have to do nothing, so the kind stays at none and the text
    // stays empty.
    for (int16_t reuse : {0, 2}) {
        r.settings.annotationReuse = reuse;
        r.KeepTextForReuse();
        r.KeepFrameForReuse(frame);
        EXPECT_EQ(r.keptKind, CLeaderSettingRecord::kKeptNone) << reuse;
        EXPECT_TRUE(r.keptText.empty());
    }
    r.settings.annotationReuse = 1;
    r.KeepTextForReuse();
    EXPECT_EQ(r.keptKind, 13);
    EXPECT_EQ(r.keptText, r.lastText);
    // Keeping a frame after a text changes the kind from 13 to 22, so the later annotation is the
    // one to be reused.
    r.KeepFrameForReuse(frame);
    EXPECT_EQ(r.keptKind, 22);
    EXPECT_EQ(r.keptFrame, frame);
}

// --- RTF block ------------------------------------------------------------------------------

TEST(CDialRtfText, TypedValuesAreSavedByTheirRulesAndPicksKeepThem)
{
    struct Case {
        int id;
        const char* typed;
        // A pointer to a member lets one loop check a different field of the placement in each
        // case.
        double CRtfTextPlacement::*member;
        double stored;
    };
    // A margin is cut at 30, so 45 is stored as 30 while 12.5 stays. A scale below 0.001 is raised
    // to it, which covers 0 as well. The rotation is typed in degrees and stored in radians, 90 as
    // pi / 2.
    const Case cases[] = {
        {1931, "45", &CRtfTextPlacement::margin, 30.0},      {1931, "12.5", &CRtfTextPlacement::margin, 12.5},
        {1823, "0", &CRtfTextPlacement::scale, 0.001},       {1823, "0.0005", &CRtfTextPlacement::scale, 0.001},
        {1823, "2", &CRtfTextPlacement::scale, 2.0},         {1753, "80", &CRtfTextPlacement::width, 80.0},
        {1755, "90", &CRtfTextPlacement::rotation, kPi / 2},
    };
    CDialRtfText dialog;
    for (const Case& c : cases) {
        // The case can be captured by reference because the action runs inside the exec() below,
        // within the same round of the loop.
        WhenModal<CDialRtfText>([&c](CDialRtfText& d) {
            Retype(qobject_cast<QLineEdit*>(d.Control(c.id)), c.typed);
            QTest::mouseClick(static_cast<QPushButton*>(d.Control(1)), Qt::LeftButton);
        });
        ASSERT_EQ(dialog.exec(), QDialog::Accepted) << c.typed;
        EXPECT_NEAR(dialog.Values().*c.member, c.stored, 1e-9) << c.id << " " << c.typed;
    }
    // The sign is dropped, not cut off at the lower limit: -5 gives 5 and -2 gives 2.
    EXPECT_DOUBLE_EQ(CRtfTextPlacement::SavedMargin(-5), 5.0);
    EXPECT_DOUBLE_EQ(CRtfTextPlacement::SavedScale(-2), 2.0);
    // A pick closes with its id and keeps what was typed; Cancel keeps nothing.
    WhenModal<CDialRtfText>([](CDialRtfText& d) {
        Retype(qobject_cast<QLineEdit*>(d.Control(1754)), "33");
        QTest::mouseClick(static_cast<QPushButton*>(d.Control(CDialRtfText::kPickBoth)), Qt::LeftButton);
    });
    // exec() returns the id of the pick button instead of Accepted, which tells the caller that a
    // pick was asked for and which one.
    EXPECT_EQ(dialog.exec(), CDialRtfText::kPickBoth);
    EXPECT_DOUBLE_EQ(dialog.Values().height, 33.0);
    WhenModal<CDialRtfText>([](CDialRtfText& d) {
        Retype(qobject_cast<QLineEdit*>(d.Control(1754)), "44");
        d.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // The 44 is dropped, and the 33 kept by the earlier pick is still there.
    EXPECT_DOUBLE_EQ(dialog.Values().height, 33.0);
}

// The editor is replaced by a function that notes the text it is given and answers with a fixed
// one, so both directions can be checked without opening a real editor.
TEST(CDialRtfText, TheEditorGetsTheTextAndItsAnswerIsKept)
{
    CDialRtfText dialog;
    std::vector<std::optional<std::string>> seen;
    dialog.SetEditor([&seen](QWidget*, std::optional<std::string> text) -> std::optional<std::string> {
        seen.push_back(text);
        return std::string("{\\rtf1 Hello}");
    });
    WhenModal<CDialRtfText>([](CDialRtfText& d) {
        QTest::mouseClick(static_cast<QPushButton*>(d.Control(CDialRtfText::kEditText)), Qt::LeftButton);
        QTest::mouseClick(static_cast<QPushButton*>(d.Control(CDialRtfText::kEditText)), Qt::LeftButton);
        d.reject();
    });
    dialog.exec();
    ASSERT_EQ(seen.size(), 2u);
    // Before the first edit the editor gets no value at all, which is not the same as an empty
    // text. On the second click it gets its own first answer.
    EXPECT_FALSE(seen[0].has_value());
    EXPECT_EQ(seen[1], std::optional<std::string>("{\\rtf1 Hello}"));
    // The text stays although the dialog was rejected, unlike the typed fields, which Cancel
    // drops.
    EXPECT_EQ(dialog.Values().richText, std::optional<std::string>("{\\rtf1 Hello}"));
}

// --- tolerance frame ------------------------------------------------------------------------

TEST(CDialGeomTolerance, AnEmptyFrameKeepsOkOffAndCellsTakeTheirCodes)
{
    CDialGeomTolerance dialog;
    dialog.show();
    // OK depends on the content of the whole frame, so each way of filling a cell below is
    // followed by emptying it again.
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // One character in any edit enables OK; clearing it disables it again.
    auto* datum = qobject_cast<QLineEdit*>(dialog.Control(2028));
    QTest::keyClicks(datum, "A");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    QTest::keyClick(datum, Qt::Key_Backspace);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // The diameter toggles between its mark and nothing.
    QTest::mouseClick(dialog.Control(2003), Qt::LeftButton);
    EXPECT_EQ(dialog.Frame().toleranceDiameter[1][0], 'n');
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    QTest::mouseClick(dialog.Control(2003), Qt::LeftButton);
    EXPECT_EQ(dialog.Frame().toleranceDiameter[1][0], 0);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // The symbol grid: a click on a cell chooses it; the last, empty one clears.
    std::vector<int> picks = {0, 14};
    // runGrid stands between the frame and its code grid. The test supplies its own so that it can
    // queue a click before the grid's exec() blocks, and each call uses up one entry of picks.
    dialog.runGrid = [&picks](CDialCodeGrid& grid) -> std::optional<uint8_t> {
        const int cell = picks.front();
        picks.erase(picks.begin());
        // The grid may be captured by reference since it is still running when the click comes.
        // The cell number is copied.
        QTimer::singleShot(0, [&grid, cell] { QTest::mouseClick(grid.Cell(cell), Qt::LeftButton); });
        if (grid.exec() != QDialog::Accepted)
            return std::nullopt;
        // Two answers must be kept apart: no value leaves the cell as it was, while the code 0
        // from the empty last cell clears it.
        return grid.Chosen();
    };
    QTest::mouseClick(dialog.Control(2000), Qt::LeftButton);
    EXPECT_EQ(dialog.Frame().rowSymbol[0], 'j');
    QTest::mouseClick(dialog.Control(2000), Qt::LeftButton);
    EXPECT_EQ(dialog.Frame().rowSymbol[0], 0);
    // Escape in the material condition row leaves the cell as it was.
    dialog.runGrid = [](CDialCodeGrid& grid) -> std::optional<uint8_t> {
        QTimer::singleShot(0, [&grid] { QTest::keyClick(&grid, Qt::Key_Escape); });
        if (grid.exec() != QDialog::Accepted)
            return std::nullopt;
        return grid.Chosen();
    };
    QTest::mouseClick(dialog.Control(2006), Qt::LeftButton);
    EXPECT_EQ(dialog.Frame().toleranceModifier[0][0], 0);
}

// --- attribute order ------------------------------------------------------------------------

namespace {

// Adds one attribute definition. The tests tell the rows apart by tag and use format for the
// column of words. The final ASSERT matters because Tags() reads the attribute data without a
// check.
void AddAttribute(CQVKCurves& curves, const char* tag, const char* prompt, int16_t format)
{
    CCurve* c = curves.AddNewCurve(nullptr);
    CTextStyle style;
    style.name = "Standard";
    c->MakeAttribute(tag, prompt, "", 0, 0, 0, format, 0, CPoint2D(0, 0), 0.0, 0.0, 0, style, 2.5);
    ASSERT_NE(c->GetAttributeData(), nullptr);
}

// Lists the tags in the order of the collection itself, not of a dialog. The curves must all be
// attributes.
std::vector<std::string> Tags(const CQVKCurves& curves)
{
    std::vector<std::string> tags;
    for (int i = 0; i < curves.GetSize(); ++i)
        tags.push_back(curves.GetAt(i)->GetAttributeData()->tag);
    return tags;
}

}  // namespace

TEST(CDialSortAttributes, HeadersSortMovesBeepAtTheEndsAndOkWritesTheOrder)
{
    CQVKCurves curves;
    AddAttribute(curves, "B", "second", 1);
    AddAttribute(curves, "C", "third", 3);
    AddAttribute(curves, "A", "first", 0);
    ASSERT_EQ(Tags(curves), (std::vector<std::string>{"B", "C", "A"}));
    int beeps = 0;
    // The hook is program-wide and counts into a local variable, so the previous one has to be put
    // back before this test returns. The checks in between are EXPECTs, which let the test go on
    // to that line after a failure.
    const auto previous = SetFrameworkBeepHook([&beeps] { ++beeps; });
    CDialSortAttributes dialog;
    dialog.SetCollection(&curves);
    dialog.show();
    QHeaderView* header = dialog.List()->header();
    const auto clickHeader = [&](int column) {
        // Mouse events of a header go to its viewport. The point lies 5 pixels inside the section,
        // at a position that allows for scrolling.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    const auto column = [&](int c) {
        std::vector<std::string> texts;
        for (const CAttributeRow& r : dialog.Rows())
            texts.push_back(r.texts[static_cast<std::size_t>(c)]);
        return texts;
    };
    // The first click on a header sorts upwards, a second on the same one turns the order round.
    clickHeader(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"A", "B", "C"}));
    clickHeader(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"C", "B", "A"}));
    // The field format column sorts by its words.
    clickHeader(2);
    // By their codes 0, 1 and 3 the rows would read text, integer, date. Sorted by the words shown
    // they come out the other way round. The new column starts upwards again although the last
    // sort ran downwards.
    EXPECT_EQ(column(2), (std::vector<std::string>{"Date", "Integer number", "Text string"}));
    // The first row selected: up and to the top only beep.
    dialog.List()->setCurrentItem(dialog.List()->topLevelItem(0));
    const auto press = [&](int id) {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (CContextDialog::ControlId(b) == id)
                ClickBox(b);
    };
    press(CDialSortAttributes::Up);
    press(CDialSortAttributes::Top);
    EXPECT_EQ(beeps, 2);
    // A refused move must leave the rows as they were, besides beeping.
    EXPECT_EQ(column(2), (std::vector<std::string>{"Date", "Integer number", "Text string"}));
    // The rows stand as C, B, A after the last sort, so moving the first to the end gives B, A, C.
    // The selection goes along with the row, which is why Down then finds it at the end.
    press(CDialSortAttributes::Bottom);  // "C" to the end
    press(CDialSortAttributes::Down);    // the last: a beep
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(column(0), (std::vector<std::string>{"B", "A", "C"}));
    // Button 1 is OK, which carries the order of the rows over to the curves.
    press(1);
    EXPECT_EQ(Tags(curves), (std::vector<std::string>{"B", "A", "C"}));
    SetFrameworkBeepHook(previous);
}

// --- snaps rules ----------------------------------------------------------------------------

TEST(SnapsSheetLogic, AnglesSpacingsAndModesThatExcludeEachOther)
{
    // A grid line looks the same after half a turn, so the angle is brought to between -90 and 90
    // degrees: 120 - 180 = -60 and -100 + 180 = 80, while 45 stays.
    EXPECT_NEAR(GridAngleFromDegrees(120), -kPi / 3, 1e-12);
    EXPECT_NEAR(GridAngleFromDegrees(-100), kPi * 80 / 180, 1e-12);
    EXPECT_NEAR(GridAngleFromDegrees(45), kPi / 4, 1e-12);
    // The list comes back sorted and in radians, held in the x of the points. 30.00000001 counts
    // as a repeat of 30, so four angles give three: 10, 20 and 30 degrees.
    const CPointList angles = ExtraAnglesFromDegrees({30, 10, 30.00000001, 20});
    ASSERT_EQ(angles.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(angles.GetAt(i)->x, (i + 1) * kPi / 18, 1e-12);
    // A spacing of 0 in either direction is refused. An answer without a value means that the page
    // may be left.
    EXPECT_EQ(GridPageRefusal(10, 0), SnapsMessage::SpacingNull);
    EXPECT_EQ(GridPageRefusal(0, 10), SnapsMessage::SpacingNull);
    EXPECT_FALSE(GridPageRefusal(10, 5).has_value());

    CSnapsSheetValues v;
    v.SetMode(SnapMode::Grid, true);
    // Grid and Raster exclude each other: setting the second clears the first.
    v.SetMode(SnapMode::Raster, true);
    EXPECT_FALSE(v.ModeOn(SnapMode::Grid));
    v.SetMode(SnapMode::Polar, true);
    v.SetMode(SnapMode::SmartPolar, true);
    // Ortho clears both polar modes but leaves Raster on, so the modes form separate groups and
    // not one single choice.
    v.SetMode(SnapMode::Ortho, true);
    EXPECT_FALSE(v.ModeOn(SnapMode::Polar));
    EXPECT_FALSE(v.ModeOn(SnapMode::SmartPolar));
    EXPECT_TRUE(v.ModeOn(SnapMode::Raster));
    v.SetMode(SnapMode::Ortho, false);  // clearing touches nothing else
    EXPECT_TRUE(v.ModeOn(SnapMode::Raster));

    COpzioni o;
    CSnapSwitches s;
    v.gridAngle = GridAngleFromDegrees(120);
    v.PutBack(s, o);
    // The options keep the cosine and sine of the grid angle, not the angle. 120 degrees has
    // become -60, so the cosine is 0.5 and the sine negative, about -0.866. Without the turn by
    // 180 degrees both signs would be the opposite.
    EXPECT_NEAR(o.CosCursor, 0.5, 1e-12);
    EXPECT_NEAR(o.SinCursor, -std::sqrt(3.0) / 2, 1e-12);
}
