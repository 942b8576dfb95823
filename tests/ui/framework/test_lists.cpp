// The editable list and its three views: the rules alone, then every user path
// through the real widgets with QTest clicks and keys.

#include "ui/framework/CEditableListCtrl.h"
#include "ui/framework/CLayerListViews.h"
#include "scripting/CAliasTable.h"
#include "scripting/CCommandCatalogue.h"
#include "ui/framework/FrameworkBeep.h"
#include "ui/framework/LayerListPictures.h"
#include "ui/framework/ListRules.h"

#include "core/model/styles/CLayerNameMap.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/CColorPalette.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// Tests an editable list widget, the layer, filter and alias lists built on it, and the parsing,
// comparison, naming and picture rules beneath them. Rule tests call free functions; widget tests
// fill a list, show it, send clicks and keys to its cells, and compare the cell text with the
// tables or records behind it. Show has to run before the click helpers and CellShows, which
// depend on the laid-out window. A click on a row not yet chosen mostly just chooses it, so each
// test keeps track of the chosen row. FakeChoosers answers in place of dialogs, and TestReporter
// collects the messages of refused edits.
QPoint CellCentre(CEditableListCtrl& list, int row, int column)
{
    const QRect r = list.visualItemRect(list.topLevelItem(row));
    return {list.header()->sectionViewportPosition(column) + list.header()->sectionSize(column) / 2, r.center().y()};
}

void ClickCell(CEditableListCtrl& list, int row, int column)
{
    // The click goes to the viewport, not to the list itself, because an item view takes its mouse
    // input there and the cell positions are relative to it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CellCentre(list, row, column));
}

// First click chooses the row, the second acts on the cell.
void ActOnCell(CEditableListCtrl& list, int row, int column)
{
    // Meant for a row that is not chosen yet. On a chosen row the first click would already act,
    // and the second would act again or close the editor just opened.
    ClickCell(list, row, column);
    ClickCell(list, row, column);
}

void ClickHeader(CEditableListCtrl& list, int column)
{
    QHeaderView* header = list.header();
    // Five pixels in from the left edge keeps clear of the border between two sections, where a
    // press can start a column resize instead of a click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

// Replaces the text of the open cell editor and finishes with the given key: Return commits, Tab
// commits and moves to the next column, Escape discards. The editor must already be open. A failed
// ASSERT leaves only this helper, so the calling test carries on after it.
void TypeInEditor(CEditableListCtrl& list, const QString& text, Qt::Key end = Qt::Key_Return)
{
    QLineEdit* editor = list.GetEditControl();
    ASSERT_TRUE(editor->isVisible());
    // The editor opens holding the cell's text, so that is removed first. With an empty new text
    // the editor is left empty, which the alias test uses to delete an alias.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, end);
}

// Reads a column from top to bottom in the current row order, so a sort or a removal shows up
// directly in the result.
std::vector<QString> Column(const CEditableListCtrl& list, int column)
{
    std::vector<QString> out;
    for (int r = 0; r < list.RowCount(); ++r)
        out.push_back(list.CellText(r, column));
    return out;
}

// Whether a cell, as the list shows it, holds a pixel of about that colour (a
// chosen row is shown under a light tint).
bool CellShows(CEditableListCtrl& list, int row, int column, const QColor& colour)
{
    // Each channel may differ by up to 24. For (255, 220, 0), a pixel of (240, 200, 20) matches,
    // while (255, 220, 30) does not because its blue is 30 away.
    const auto near = [&colour](const QColor& c) {
        return std::abs(c.red() - colour.red()) <= 24 && std::abs(c.green() - colour.green()) <= 24 &&
               std::abs(c.blue() - colour.blue()) <= 24;
    };
    const QRect r = list.visualItemRect(list.topLevelItem(row));
    const QRect cell(list.header()->sectionViewportPosition(column), r.top(), list.header()->sectionSize(column),
                     r.height());
    // Grabbing renders the cell as it is painted, so this checks the picture on screen and not
    // just the image number stored for the cell. One matching pixel is enough.
    const QImage picture = list.viewport()->grab(cell).toImage();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (near(QColor(picture.pixel(x, y))))
                return true;
    return false;
}

QColor PaletteColour(const CColorPalette& palette, int index)
{
    // The palette hands out a packed colour, which is split into channels here so that it can be
    // compared with grabbed pixels.
    const uint32_t rgb = palette.GetPaletteColor(index);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

void Show(QWidget& w)
{
    w.resize(1400, 300);
    w.show();
    // Cells can be located, clicked and grabbed dependably only once the window is exposed. A
    // failure here is recorded, but returns only from this helper.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// The catalogue of the alias list: three commands in two categories and one
// whose keyword holds a blank (never offered an alias).
const CCommandCatalogue& TestCatalogue()
{
    // Built once, on the first call: the file has to be written before Load reads the same folder.
    // Later calls share the same object, so it is handed out as const.
    static CCommandCatalogue catalogue = [] {
        // The last number is the category: LINE and CIRCLE are in 1 and MOVE is in 2, which the
        // alias test uses when it fills the list by category.
        WriteBytes(TestHome() / CCommandCatalogue::kFileName, "\"LINE\",\"Draws lines\",0,1\n"
                                                              "\"CIRCLE\",\"Draws circles\",0,1\n"
                                                              "\"MOVE\",\"Moves\",0,2\n"
                                                              "\"TWO WORDS\",\"x\",0,1\n");
        CCommandCatalogue c;
        c.Load(TestHome());
        return c;
    }();
    return catalogue;
}

// Answers at once from fields a test can set, so no dialog opens, and keeps the colour preset and
// the text choices it was last given, so a test can see what the list asked for.
class FakeChoosers final : public ILayerListChoosers {
public:
    std::optional<int> ChooseColour(std::optional<int> preset) override
    {
        colourPreset = preset;
        return colour;
    }
    // Makes no choice. The filter list's line pattern cell asks through ChooseText instead, which
    // is where its "Dashed" comes from.
    std::optional<int> ChooseLinePattern(int) override { return std::nullopt; }
    std::optional<int> ChooseLineweight(int) override { return lineweight; }
    std::optional<std::string> ChooseText(const std::vector<std::string>& choices, const std::string&,
                                          const QRect&) override
    {
        offered = choices;
        return text;
    }
    std::optional<int> colour = 5;
    // -99 means not asked yet. It differs from an empty optional, so finding this empty later
    // proves that the list did ask, and asked without a preset.
    std::optional<int> colourPreset = -99;
    std::optional<int> lineweight = 35;
    std::optional<std::string> text = "Dashed";
    std::vector<std::string> offered;
};

}  // namespace

// --- rules ------------------------------------------------------------------------------

TEST(ListRules, ColumnSpecification)
{
    // Semicolons separate columns and commas separate heading, width and alignment. The empty
    // entry in the middle yields no column, and an alignment of 2 means right.
    const auto columns = ParseListColumns("Name,90;;Size,50,2");
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].heading, "Name");
    EXPECT_EQ(columns[0].width, 90);
    EXPECT_EQ(columns[0].align, ListColumnAlign::Left);
    EXPECT_EQ(columns[1].heading, "Size");
    EXPECT_EQ(columns[1].width, 50);
    EXPECT_EQ(columns[1].align, ListColumnAlign::Right);
    // A missing width becomes 100, an unknown alignment such as 7 becomes left, and the trailing
    // semicolon adds no column.
    const auto defaults = ParseListColumns("A;B,,1;C,20,7;");
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_EQ(defaults[0].width, 100);
    EXPECT_EQ(defaults[1].width, 1);  // empty fields are skipped: the 1 is the width
    EXPECT_EQ(defaults[2].align, ListColumnAlign::Left);
    EXPECT_TRUE(ParseListColumns(";;").empty());
}

TEST(ListRules, CellComparison)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Cells hold dates as text in the running locale's short format. In a month-first format,
    // plain text order would put 11/2 before 3/9, yet March has to sort before November.
    const QString day1 = QLocale().toString(QDate(2024, 3, 9), QLocale::ShortFormat);
    const QString day2 = QLocale().toString(QDate(2024, 11, 2), QLocale::ShortFormat);
    // The order depends on how both cells can be read. As hexadecimal, "10" is 16 and "FF" is 255,
    // and "0x1F" is 31 against 48 for "30". "B" is 11 and "a" is 10, so B sorts after a, while
    // "Bz" and "az" are no numbers and compare by bytes, where capitals come first.
    const Case cases[] = {
        {"9", "10", -1},    {"10", "FF", -1},  {"0x1F", "30", -1},  // hexadecimal, both
        {"1.5", "12%", -1}, {"12%", "1.5", 1}, {"2.5", "2.5", 0},   // reals, a percent sign allowed
        {"Bz", "az", -1},   {"bz", "az", 1},   {"", "a", -1},       // bytes, case-sensitive
        {"B", "a", 1},                                              // single letters read as hexadecimal
        {"1.5", "x", -1},                                           // mixed: text
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareListCells(c.a, c.b), c.order) << c.a << " " << c.b;
    EXPECT_LT(CompareListCells(day1.toStdString(), day2.toStdString()), 0) << day1.toStdString();
}

TEST(ListRules, HeaderOrderStatesAndCycles)
{
    // The arguments are the clicked column, the column sorted last (-1 for none) and its
    // direction. A different column starts ascending; the same column flips.
    EXPECT_TRUE(HeaderClickSortsAscending(2, -1, true));
    EXPECT_FALSE(HeaderClickSortsAscending(2, 2, true));
    EXPECT_TRUE(HeaderClickSortsAscending(2, 2, false));
    EXPECT_TRUE(HeaderClickSortsAscending(1, 2, true));

    // A state that is off has a bit of its own, so three arguments give three bits even though one
    // of them is false.
    const uint32_t state = ListRowStateFlags(false, true, true);
    EXPECT_EQ(state, 16u + 2u + 32u);
    // Every requested state must be present: Selected with Checked fails because Checked is
    // missing. An empty request matches nothing, while Any matches this row.
    EXPECT_TRUE(ListRowHasStates(state, ListRowState::Selected | ListRowState::Focused));
    EXPECT_FALSE(ListRowHasStates(state, ListRowState::Selected | ListRowState::Checked));
    EXPECT_FALSE(ListRowHasStates(state, 0));
    EXPECT_TRUE(ListRowHasStates(state, ListRowState::Any));

    std::vector<std::string> states;
    // -1 is the empty state. Four steps through three states show the cycle coming back to it; the
    // file types below need five steps for four.
    int s = -1;
    for (int i = 0; i < 4; ++i) {
        states.push_back(FilterStateText(s));
        s = NextFilterState(s);
    }
    EXPECT_EQ(states, (std::vector<std::string>{"", "Off", "On", ""}));
    std::vector<std::string> types;
    int t = -1;
    for (int i = 0; i < 5; ++i) {
        types.push_back(FilterFileTypeText(t));
        t = NextFilterFileType(t);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"", "Current drawing", "XRef", "MFile", ""}));
}

TEST(ListRules, LayerNames)
{
    // Outer blanks are trimmed first, then inner blanks and slashes become underscores. In the
    // next line * and | turn into hyphens, while <, > and the backslash turn into underscores.
    EXPECT_EQ(NormaliseLayerName(" a b/c "), "a_b_c");
    EXPECT_EQ(NormaliseLayerName("x*y|z<w>\\"), "x-y-z_w__");
    // The last argument is the entry being renamed, which is left out of the search. "DOORS"
    // clashes with "doors" for entry 0, but entry 1 may change the case of its own name.
    EXPECT_TRUE(NameTakenIgnoringCase({"Walls", "doors"}, "DOORS", 0));
    EXPECT_FALSE(NameTakenIgnoringCase({"Walls", "doors"}, "DOORS", 1));
}

// --- the list -------------------------------------------------------------------------

TEST(EditableList, ColumnsFromTheSpecification)
{
    CEditableListCtrl list;
    EXPECT_TRUE(list.SetColumnsFromSpec("Name,90;;Size,50,2"));
    ASSERT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.headerItem()->text(0), "Name");
    EXPECT_EQ(list.columnWidth(0), 90);
    EXPECT_EQ(list.ColumnAlign(0), ListColumnAlign::Left);
    EXPECT_EQ(list.headerItem()->text(1), "Size");
    EXPECT_EQ(list.columnWidth(1), 50);
    EXPECT_EQ(list.ColumnAlign(1), ListColumnAlign::Right);
    EXPECT_TRUE(list.headerItem()->textAlignment(1) & Qt::AlignRight);
    // A specification that yields no column at all is reported as a failure.
    EXPECT_FALSE(list.SetColumnsFromSpec(";"));

    list.SetColumnsFromSpec("A;C");
    list.InsertRow(0, "a");
    list.SetCellText(0, 1, "c");
    // Inserting in the middle carries the existing cells along: "c" moves from column 1 to 2 and
    // the new cell is empty. Removing column 0 brings it back to 1.
    list.InsertColumnAt(1, "B", ListColumnAlign::Centre, 40);
    EXPECT_EQ(list.headerItem()->text(1), "B");
    EXPECT_EQ(list.CellText(0, 1), "");
    EXPECT_EQ(list.CellText(0, 2), "c");
    list.RemoveColumn(0);
    EXPECT_EQ(list.CellText(0, 1), "c");
    EXPECT_FALSE(list.RemoveColumn(5));
}

TEST(EditableList, HeaderClicksSortUpThenDownAndAChangeStartsAgain)
{
    CEditableListCtrl list;
    list.SetColumnsFromSpec("Value,90;Other,90");
    // Read as hexadecimal these are 16, 9 and 255, so ascending order is 9, 10, FF. Plain text
    // order would put "10" first.
    for (const char* v : {"10", "9", "FF"})
        list.InsertRow(list.RowCount(), v);
    list.SetRowData(1, 77);
    Show(list);
    QSignalSpy sorted(&list, &CEditableListCtrl::ListSorted);

    ClickHeader(list, 0);
    EXPECT_EQ(Column(list, 0), (std::vector<QString>{"9", "10", "FF"}));
    EXPECT_EQ(list.GetRowData(0), 77);  // the record moved with its row
    ClickHeader(list, 0);
    EXPECT_EQ(Column(list, 0), (std::vector<QString>{"FF", "10", "9"}));
    ASSERT_EQ(sorted.count(), 2);
    // The signal's second argument tells whether the sort was ascending.
    EXPECT_EQ(sorted[0][1].toBool(), true);
    EXPECT_EQ(sorted[1][1].toBool(), false);

    list.SetCellText(1, 1, "changed");
    ClickHeader(list, 0);
    EXPECT_EQ(Column(list, 0), (std::vector<QString>{"9", "10", "FF"}));
}

TEST(EditableList, FirstClickSelectsSecondEditsAndKeysMoveTheEditor)
{
    CEditableListCtrl list;
    list.SetColumnsFromSpec("A,90;B,90;C,90");
    list.SetEditable(true);
    for (const char* v : {"r0", "r1", "r2"})
        list.InsertRow(list.RowCount(), v);
    Show(list);
    QSignalSpy changed(&list, &CEditableListCtrl::CellChanged);

    ClickCell(list, 1, 1);
    EXPECT_FALSE(list.IsEditingCell());
    EXPECT_TRUE(list.RowHasStates(1, ListRowState::Selected | ListRowState::Focused));
    ClickCell(list, 1, 1);
    ASSERT_TRUE(list.IsEditingCell());
    EXPECT_EQ(list.EditRow(), 1);
    EXPECT_EQ(list.EditColumn(), 1);

    TypeInEditor(list, "new", Qt::Key_Tab);  // commits and moves on
    EXPECT_EQ(list.CellText(1, 1), "new");
    ASSERT_EQ(changed.count(), 1);
    // CellChanged carries the row and then the column of the committed cell, not the cell the
    // editor moves on to.
    EXPECT_EQ(changed[0][0].toInt(), 1);
    EXPECT_EQ(changed[0][1].toInt(), 1);
    EXPECT_EQ(list.EditColumn(), 2);
    QTest::keyClick(list.GetEditControl(), Qt::Key_Tab);
    EXPECT_EQ(list.EditColumn(), 0);  // from the last column back to the first

    // The arrow keys change the row and keep the column, so the editor stays in column 0, where
    // Tab has just taken it.
    QTest::keyClick(list.GetEditControl(), Qt::Key_Down);
    EXPECT_EQ(list.EditRow(), 2);
    QTest::keyClick(list.GetEditControl(), Qt::Key_Down);
    EXPECT_EQ(list.EditRow(), 2);  // no row below: the editor stays
    QTest::keyClick(list.GetEditControl(), Qt::Key_Up);
    EXPECT_EQ(list.EditRow(), 1);

    TypeInEditor(list, "thrown away", Qt::Key_Escape);
    EXPECT_FALSE(list.IsEditingCell());
    EXPECT_EQ(list.CellText(1, 0), "r1");
    ClickCell(list, 1, 0);  // the row is still chosen: this edits
    EXPECT_TRUE(list.IsEditingCell());
    ClickCell(list, 1, 0);  // a click while editing ends the edit, opens none
    EXPECT_FALSE(list.IsEditingCell());
    ClickCell(list, 1, 0);
    TypeInEditor(list, "r1");  // Enter with the text unchanged
    // Still the single signal from "new". Moving the editor over untouched text, Escape, closing
    // by a click and Enter on unchanged text all leave the count alone.
    EXPECT_EQ(changed.count(), 1);
}

TEST(EditableList, RowStatesAndRemoval)
{
    CEditableListCtrl list;
    list.SetColumnsFromSpec("A");
    for (const char* v : {"a", "b", "c", "d"})
        list.InsertRow(list.RowCount(), v);
    // The first argument picks the rows and the second is the state to apply; the result is the
    // number of rows reached.
    EXPECT_EQ(list.ApplyStateFlagsToRows(ListRowState::Any, ListRowState::NotChecked), 4);
    list.ApplyRowStateFlags(1, ListRowState::Selected | ListRowState::Checked);
    list.ApplyRowStateFlags(3, ListRowState::Selected);
    EXPECT_EQ(list.CountRows(ListRowState::Selected), 2);
    // The search starts after the given row, so starting from row 1 skips that row although it is
    // selected. A negative start searches from the top.
    EXPECT_EQ(list.FindNextRow(ListRowState::Selected, 1), 3);
    EXPECT_EQ(list.FindNextRow(ListRowState::Selected, -5), 1);
    EXPECT_EQ(list.GetRowStateFlags(1) & ListRowState::Checked, ListRowState::Checked);
    // Rows 1 and 3 go in one call. Deleting row 1 shifts the later rows up, and still "d" must be
    // the other one removed, not "c".
    EXPECT_EQ(list.RemoveRows(ListRowState::Selected), 2);
    EXPECT_EQ(Column(list, 0), (std::vector<QString>{"a", "c"}));
    // Row 7 does not exist: its record reads as 0. The out-of-range cells below likewise give
    // false, or -1 for no image.
    EXPECT_EQ(list.GetRowData(7), 0);
    EXPECT_TRUE(list.SetCellColors(1, 0, Qt::red, Qt::yellow));
    EXPECT_EQ(list.topLevelItem(1)->foreground(0).color(), QColor(Qt::red));
    EXPECT_EQ(list.topLevelItem(1)->background(0).color(), QColor(Qt::yellow));
    EXPECT_FALSE(list.SetCellColors(1, 4, Qt::red, Qt::yellow));
    EXPECT_EQ(list.GetCellImage(0, 3), -1);
    // With true as second argument the selection passes to the row that moves into the freed
    // place, here "c".
    EXPECT_TRUE(list.RemoveRow(0, true));
    EXPECT_TRUE(list.RowHasStates(0, ListRowState::Selected));
}

// --- pictures -------------------------------------------------------------------------

TEST(ListPictures, ImageNumbersOfBothLists)
{
    // Images are numbered in blocks: marks, then an off and on pair for each of six states, then
    // the swatches for colours 1 to 255. The filter list has one mark, so Print on is 1 + 2 * 5 +
    // 1 = 12 and swatch 1 is 13. The layer list has four marks, which moves these to 15 and 16.
    const LayerListImageLayout filter = FilterListImageLayout(true), layers = LayerListImageLayoutOf(true),
                               plain = LayerListImageLayoutOf(false);
    using S = LayerStatePicture;
    // -1 stands for no picture. A state value of 0 is off, a non-zero one such as 7 counts as on,
    // and -1, a filter's "any", shows nothing.
    struct Case {
        const LayerListImageLayout& layout;
        int got, expected;
        const char* what;
    } cases[] = {
        {filter, filter.MarkImage(ListRowMark::Filter), 0, "funnel"},
        {filter, filter.MarkImage(ListRowMark::Current), -1, "no current mark"},
        {filter, filter.StateImage(S::On, -1), -1, "any state"},
        {filter, filter.StateImage(S::On, 0), 1, "On off"},
        {filter, filter.StateImage(S::On, 1), 2, "On on"},
        {filter, filter.StateImage(S::Print, 1), 12, "Print on"},
        {filter, filter.SwatchImage(1), 13, "first swatch"},
        {filter, filter.SwatchImage(255), 267, "last swatch"},
        {filter, filter.SwatchImage(0), -1, "index 0"},
        {filter, filter.SwatchImage(256), -1, "outside the palette"},
        {layers, layers.MarkImage(ListRowMark::Blank), 0, "blank"},
        {layers, layers.MarkImage(ListRowMark::Current), 1, "arrow"},
        {layers, layers.MarkImage(ListRowMark::XRef), 2, "XRef"},
        {layers, layers.MarkImage(ListRowMark::MFile), 3, "MFile"},
        {layers, layers.StateImage(S::On, 0), 4, "On off"},
        {layers, layers.StateImage(S::Lock, 7), 9, "Lock on"},
        {layers, layers.StateImage(S::Print, 1), 15, "Print on"},
        {layers, layers.SwatchImage(1), 16, "first swatch"},
        {plain, plain.SwatchImage(1), -1, "no palette, no swatch"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    const CColorPalette palette;
    // The totals follow from the blocks: 1 + 12 + 255 = 268, 4 + 12 + 255 = 271, and 4 + 12 = 16
    // without a palette.
    EXPECT_EQ(BuildListImages(filter, &palette).size(), 268u);
    EXPECT_EQ(BuildListImages(layers, &palette).size(), 271u);
    EXPECT_EQ(BuildListImages(plain, nullptr).size(), 16u);

    // Each state draws off and on differently, its pictogram within the left 16
    // pixels of a transparent 48 x 16 picture.
    for (int s = 0; s < 6; ++s) {
        // Names the state number in any failure message, as the loop walks the states as plain
        // numbers 0 to 5.
        SCOPED_TRACE(s);
        const QImage off = DrawLayerStatePicture(static_cast<S>(s), false).toImage();
        const QImage on = DrawLayerStatePicture(static_cast<S>(s), true).toImage();
        EXPECT_EQ(on.size(), QSize(48, 16));
        EXPECT_NE(on, off);
        int drawn = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 48; ++x) {
                const int alpha = qAlpha(on.pixel(x, y));
                // The check starts at 17, which leaves column 16 open; from there on each pixel
                // must be fully transparent.
                if (x >= 17) {
                    EXPECT_EQ(alpha, 0) << x << "," << y;
                }
                drawn += alpha > 0;
            }
        }
        // Rules out an empty picture. As the right part has to be transparent, these pixels belong
        // to the pictogram.
        EXPECT_GT(drawn, 20);
    }
    EXPECT_EQ(QColor(DrawColourSwatch(MakeRGB(10, 200, 30)).toImage().pixel(24, 8)), QColor(10, 200, 30));
    EXPECT_EQ(qAlpha(DrawListRowMark(ListRowMark::Blank).toImage().pixel(8, 8)), 0);
    EXPECT_NE(DrawListRowMark(ListRowMark::XRef).toImage(), DrawListRowMark(ListRowMark::MFile).toImage());
}

TEST(ListPictures, LayerListShowsStatePicturesAndSwatches)
{
    const CColorPalette palette;
    CLayerTable table;
    CLayer walls("Walls");
    walls.colour = 1;
    table.AddLayer(walls, false);
    CLayer external("Xref layer");
    external.colour = 5;
    // The layer's own lock is off, so the closed padlock expected below can only come from its
    // belonging to another file.
    external.lock = 0;
    // Attaching a file name is what makes the list treat this layer as one from a referenced file.
    CLayerNameMap::SetFileNameOf(external, "other.vk1");
    table.AddLayer(external, false);
    CLayerListCtrl list;
    list.SetTables(&table, &table);
    list.SetPalette(&palette);
    list.SetupColumns();
    list.Fill(false);
    Show(list);
    const LayerListImageLayout& layout = list.ImageLayout();
    using S = LayerStatePicture;
    // Rows are looked up by name because the list decides their order, and the table brings a
    // layer of its own besides these two.
    const int wallsRow = list.FindRowByName("Walls"), xref = list.FindRowByName("Xref layer");
    const QColor lit(255, 220, 0), lockedBody(220, 170, 40);

    struct Case {
        int row, column, image;
    } cases[] = {
        {wallsRow, CLayerListCtrl::kOn, layout.StateImage(S::On, 1)},
        {wallsRow, CLayerListCtrl::kLock, layout.StateImage(S::Lock, 0)},
        {wallsRow, CLayerListCtrl::kColour, layout.SwatchImage(1)},
        {xref, CLayerListCtrl::kNumber, layout.MarkImage(ListRowMark::XRef)},
        // A referenced file's layer shows locked, not drawn on, not selected.
        {xref, CLayerListCtrl::kAdd, layout.StateImage(S::Add, 0)},
        {xref, CLayerListCtrl::kLock, layout.StateImage(S::Lock, 1)},
        {xref, CLayerListCtrl::kSelect, layout.StateImage(S::Select, 0)},
        {xref, CLayerListCtrl::kColour, layout.SwatchImage(5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.GetCellImage(c.row, c.column), c.image) << c.row << "," << c.column;
    // For a referenced layer the picture and the text differ on purpose: the picture shows it
    // locked while the text gives the stored value.
    EXPECT_EQ(list.CellText(xref, CLayerListCtrl::kLock), "Off") << "the text stays the layer's own";

    // On screen: the swatch of each layer's colour, the lit bulb, the closed padlock.
    EXPECT_TRUE(CellShows(list, wallsRow, CLayerListCtrl::kColour, PaletteColour(palette, 1)));
    EXPECT_TRUE(CellShows(list, xref, CLayerListCtrl::kColour, PaletteColour(palette, 5)));
    EXPECT_TRUE(CellShows(list, wallsRow, CLayerListCtrl::kOn, lit));
    EXPECT_TRUE(CellShows(list, xref, CLayerListCtrl::kLock, lockedBody));
    // The counter-check: the open padlock must not contain the body colour, or the match on the
    // other row would prove nothing.
    EXPECT_FALSE(CellShows(list, wallsRow, CLayerListCtrl::kLock, lockedBody));

    // Switching the layer off puts out its bulb; making it current marks it.
    ActOnCell(list, wallsRow, CLayerListCtrl::kOn);
    EXPECT_EQ(list.GetCellImage(wallsRow, CLayerListCtrl::kOn), layout.StateImage(S::On, 0));
    EXPECT_FALSE(CellShows(list, wallsRow, CLayerListCtrl::kOn, lit));
    // The row is already chosen, so one click is enough to make the layer current, and that also
    // switches it on again after the click above turned it off.
    ClickCell(list, wallsRow, CLayerListCtrl::kNumber);
    EXPECT_EQ(list.GetCellImage(wallsRow, CLayerListCtrl::kNumber), layout.MarkImage(ListRowMark::Current));
    EXPECT_EQ(list.GetCellImage(xref, CLayerListCtrl::kNumber), layout.MarkImage(ListRowMark::XRef))
        << "a referenced file's row keeps its label";
    EXPECT_TRUE(CellShows(list, wallsRow, CLayerListCtrl::kOn, lit)) << "a current layer is on";

    // Without a palette there are no swatches: the colour's name alone.
    CLayerListCtrl bare;
    bare.SetTables(&table, &table);
    bare.SetupColumns();
    bare.Fill(false);
    EXPECT_EQ(bare.GetCellImage(0, CLayerListCtrl::kColour), -1);
    EXPECT_FALSE(bare.CellText(0, CLayerListCtrl::kColour).isEmpty());
}

TEST(ListPictures, FilterStatePicturesFollowTheCycle)
{
    const CColorPalette palette;
    std::vector<CLayerFilterRecord> records(1);
    records[0].colour = 3;
    FakeChoosers choosers;
    CLayerFilterListCtrl list;
    // The list works on the records themselves through this pointer, so a click can be checked in
    // the vector. The vector and the choosers have to outlive their use by the list.
    list.SetModel(&records, &choosers);
    list.SetPalette(&palette);
    list.SetupColumns();
    list.Fill();
    Show(list);
    const LayerListImageLayout& layout = list.ImageLayout();
    EXPECT_EQ(list.GetCellImage(0, CLayerFilterListCtrl::kMark), 0);
    EXPECT_EQ(list.GetCellImage(0, CLayerFilterListCtrl::kColour), layout.SwatchImage(3));
    EXPECT_TRUE(CellShows(list, 0, CLayerFilterListCtrl::kColour, PaletteColour(palette, 3)));

    // Empty, Off, On, empty: no picture, the bulb out, the bulb lit, none again.
    const QColor lit(255, 220, 0);
    // The state before any click is recorded first, so the vectors hold four entries for three
    // changes.
    std::vector<int> images{list.GetCellImage(0, CLayerFilterListCtrl::kOn)};
    std::vector<bool> litShown{CellShows(list, 0, CLayerFilterListCtrl::kOn, lit)};
    // This click only chooses the row. Without it the first click in the loop would be spent on
    // that and the cycle would end one step short.
    ClickCell(list, 0, CLayerFilterListCtrl::kOn);
    for (int i = 0; i < 3; ++i) {
        ClickCell(list, 0, CLayerFilterListCtrl::kOn);
        images.push_back(list.GetCellImage(0, CLayerFilterListCtrl::kOn));
        litShown.push_back(CellShows(list, 0, CLayerFilterListCtrl::kOn, lit));
    }
    using S = LayerStatePicture;
    EXPECT_EQ(images, (std::vector<int>{-1, layout.StateImage(S::On, 0), layout.StateImage(S::On, 1), -1}));
    EXPECT_EQ(litShown, (std::vector<bool>{false, false, true, false}));

    // Clearing the colour takes its swatch away.
    ClickCell(list, 0, CLayerFilterListCtrl::kColour);
    // Clicking a colour that is set clears it without asking; the chooser would have answered 5.
    EXPECT_EQ(records[0].colour, -1);
    EXPECT_EQ(list.GetCellImage(0, CLayerFilterListCtrl::kColour), -1);
    EXPECT_FALSE(CellShows(list, 0, CLayerFilterListCtrl::kColour, PaletteColour(palette, 3)));
}

// --- the views ----------------------------------------------------------------------

TEST(LayerList, RenameNormalisesAndRefusesACaseOnlyDuplicate)
{
    CLayerTable table;
    table.AddLayer(CLayer("Walls"), false);
    table.AddLayer(CLayer("doors"), false);
    CLayerListCtrl list;
    list.SetTables(&table, &table);
    list.SetupColumns();
    list.Fill(false);
    Show(list);
    // Two layers were added, yet there are three rows: a new table already holds one layer.
    ASSERT_EQ(list.RowCount(), 3);
    const int walls = list.FindRowByName("Walls");
    ASSERT_GE(walls, 0);

    ActOnCell(list, walls, CLayerListCtrl::kName);
    TypeInEditor(list, " a b/c ");
    EXPECT_EQ(list.CellText(walls, CLayerListCtrl::kName), "a_b_c");
    // The rename reaches the table too: the layer is found under its cleaned name and no longer
    // under the old one.
    EXPECT_NE(table.FindLayer("a_b_c"), nullptr);
    EXPECT_EQ(table.FindLayer("Walls"), nullptr);
    EXPECT_TRUE(TestReporter().messages.empty());

    // The row stayed chosen after the edit, so a single click opens the editor again.
    ClickCell(list, walls, CLayerListCtrl::kName);
    TypeInEditor(list, "DOORS");
    // "DOORS" differs from "doors" only in case and is refused with one message; cell and table
    // keep the earlier name.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 63297);
    EXPECT_EQ(list.CellText(walls, CLayerListCtrl::kName), "a_b_c");
    EXPECT_NE(table.FindLayer("a_b_c"), nullptr);

    ClickCell(list, walls, CLayerListCtrl::kName);
    TypeInEditor(list, "   ");
    // Blanks are trimmed away, so this counts as an empty name and gets a message of its own.
    // Messages pile up during the test, hence the second position.
    ASSERT_EQ(TestReporter().messages.size(), 2u);
    EXPECT_EQ(TestReporter().messages[1].id, 63296);
    EXPECT_EQ(list.CellText(walls, CLayerListCtrl::kName), "a_b_c");
}

TEST(LayerList, StateCellsToggleAndExternalLayersRefuseWithABeep)
{
    CLayerTable table;
    table.AddLayer(CLayer("Walls"), false);
    CLayer external("Xref layer");
    CLayerNameMap::SetFileNameOf(external, "other.vk1");
    table.AddLayer(external, false);
    // The referenced file's own layer of that name switches with the listed one.
    CLayerTable other;
    other.AddLayer(CLayer("Xref layer"), false);
    CLayerNameMap map;
    // The key must equal the file name given to the external layer, since that links the two. The
    // map works on this table and not on a copy: the switch below shows up in it.
    map.AddLayerTable("other.vk1", other, nullptr, nullptr);
    CLayerListCtrl list;
    list.SetTables(&table, &table);
    list.SetNameMaps(&map, nullptr);
    std::vector<int> externalColumns;
    // The hook notes each column it is called for, so the single kOn expected below also proves
    // that the refused click on kAdd never reached it.
    list.SetExternalStateHook([&](const CLayer&, int column, int32_t) { externalColumns.push_back(column); });
    list.SetupColumns();
    list.Fill(false);
    Show(list);
    int beeps = 0;
    // The hook counts into a local variable, so the previous one has to be put back before the
    // test ends.
    const auto previous = SetFrameworkBeepHook([&] { ++beeps; });

    const int walls = list.FindRowByName("Walls");
    ActOnCell(list, walls, CLayerListCtrl::kOn);
    EXPECT_EQ(table.FindLayer("Walls")->on, 0);
    EXPECT_EQ(list.CellText(walls, CLayerListCtrl::kOn), "Off");
    EXPECT_EQ(list.CellText(walls, CLayerListCtrl::kSelect), "Off");  // shown on only while the layer is on
    ClickCell(list, walls, CLayerListCtrl::kSnap);                    // snapping on switches the layer on
    EXPECT_EQ(table.FindLayer("Walls")->on, 0);                       // snap was on: this switches it off
    ClickCell(list, walls, CLayerListCtrl::kSnap);
    EXPECT_EQ(table.FindLayer("Walls")->on, 1);
    EXPECT_EQ(list.CellText(walls, CLayerListCtrl::kSnap), "On");

    const int xref = list.FindRowByName("Xref layer");
    // The first click moves the choice to this row and the second is refused, so there is one beep
    // and the layer's own value stays 1.
    ActOnCell(list, xref, CLayerListCtrl::kAdd);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(table.FindLayer("Xref layer")->add, 1);
    ClickCell(list, xref, CLayerListCtrl::kOn);
    EXPECT_EQ(table.FindLayer("Xref layer")->on, 0);
    EXPECT_EQ(other.FindLayer("Xref layer")->on, 0);
    EXPECT_EQ(externalColumns, (std::vector<int>{CLayerListCtrl::kOn}));

    // The external row was chosen last, so the first click only chooses Walls again and the second
    // makes it current.
    ClickCell(list, walls, CLayerListCtrl::kNumber);
    ClickCell(list, walls, CLayerListCtrl::kNumber);
    EXPECT_EQ(table.GetCurrent()->name, "Walls");
    // 1 is the number of the current-layer arrow in the layer list's images.
    EXPECT_EQ(list.GetCellImage(walls, CLayerListCtrl::kNumber), 1);
    SetFrameworkBeepHook(previous);
}

TEST(LayerFilterList, StateCellCyclesAndEscapeKeepsTheRecord)
{
    std::vector<CLayerFilterRecord> records(2);
    records[1].initialId = 4;
    FakeChoosers choosers;
    CLayerFilterListCtrl list;
    list.SetModel(&records, &choosers);
    list.SetChoices({"a.vk1"}, {"Dashed", "Dotted"});
    list.SetupColumns();
    list.Fill();
    Show(list);
    QSignalSpy changed(&list, &CEditableListCtrl::CellChanged);

    std::vector<QString> shown;
    // Chooses the row only; the three clicks in the loop then do the switching.
    ClickCell(list, 0, CLayerFilterListCtrl::kOn);
    for (int i = 0; i < 3; ++i) {
        ClickCell(list, 0, CLayerFilterListCtrl::kOn);
        shown.push_back(list.CellText(0, CLayerFilterListCtrl::kOn));
    }
    EXPECT_EQ(shown, (std::vector<QString>{"Off", "On", ""}));
    EXPECT_EQ(records[0].on, -1);
    ASSERT_EQ(changed.count(), 3);
    // A switched state cell reports -1 where a typed edit reports its row, so a listener must not
    // use the first argument as an index unchecked.
    EXPECT_EQ(changed[0][0].toInt(), -1);

    ClickCell(list, 0, CLayerFilterListCtrl::kColour);
    EXPECT_EQ(records[0].colour, 5);
    // The colour was empty, so the chooser was asked without a preset. The next click clears the
    // colour instead of asking again.
    EXPECT_FALSE(choosers.colourPreset.has_value());
    ClickCell(list, 0, CLayerFilterListCtrl::kColour);
    EXPECT_EQ(records[0].colour, -1);
    ClickCell(list, 0, CLayerFilterListCtrl::kLinePattern);
    EXPECT_EQ(records[0].linePattern, "Dashed");
    // The choices offered are the second list given to SetChoices; the first holds the file names.
    EXPECT_EQ(choosers.offered, (std::vector<std::string>{"Dashed", "Dotted"}));
    ClickCell(list, 0, CLayerFilterListCtrl::kLineweight);
    EXPECT_EQ(records[0].lineweight, 35);
    // The stored value is in hundredths of a millimetre: 35 is shown as 0.35 mm.
    EXPECT_EQ(list.CellText(0, CLayerFilterListCtrl::kLineweight), "0.35 mm");
    ClickCell(list, 0, CLayerFilterListCtrl::kFileType);
    EXPECT_EQ(list.CellText(0, CLayerFilterListCtrl::kFileType), "Current drawing");

    // Row 1 has not been chosen yet, so two clicks are needed here, while the later edit of the
    // same cell takes one.
    ActOnCell(list, 1, CLayerFilterListCtrl::kInitialId);
    EXPECT_EQ(list.GetEditControl()->text(), "4");
    TypeInEditor(list, "9", Qt::Key_Escape);
    EXPECT_EQ(records[1].initialId, 4);
    EXPECT_EQ(list.CellText(1, CLayerFilterListCtrl::kInitialId), "4");
    ClickCell(list, 1, CLayerFilterListCtrl::kInitialId);
    TypeInEditor(list, " 0 ");
    // The blanks around the number are ignored, and an id of 0 is shown as an empty cell.
    EXPECT_EQ(records[1].initialId, 0);
    EXPECT_EQ(list.CellText(1, CLayerFilterListCtrl::kInitialId), "");
}

TEST(AliasList, AliasesAreTrimmedUpperCaseAndNeverACommandOrAnothersAlias)
{
    const CCommandCatalogue& catalogue = TestCatalogue();
    CAliasTable aliases;
    // LINE gets its alias before the list is filled. The clash tested below depends on it, so the
    // test stops if this fails.
    ASSERT_EQ(aliases.EditAlias("LINE", "L", catalogue), AliasEdit::Accepted);
    CAliasListCtrl list;
    list.SetModel(&catalogue, nullptr, &aliases);
    list.SetupColumns();
    // -1 lists the commands of all categories. Any other number filters: 2 leaves MOVE alone and 0
    // matches nothing.
    list.Fill(-1);
    Show(list);
    EXPECT_EQ(Column(list, 0), (std::vector<QString>{"CIRCLE", "LINE", "MOVE"}));  // sorted, "TWO WORDS" left out
    EXPECT_EQ(list.CellText(1, CAliasListCtrl::kAlias), "L");

    ActOnCell(list, 0, CAliasListCtrl::kAlias);
    TypeInEditor(list, "line");
    // "line" is put into upper case before the check, and so it clashes with the command LINE
    // itself.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 63324);
    EXPECT_EQ(list.CellText(0, CAliasListCtrl::kAlias), "");

    ClickCell(list, 0, CAliasListCtrl::kAlias);
    TypeInEditor(list, "l");
    // "l" becomes "L", which already belongs to LINE. This refusal has its own message, and its
    // text names the command that holds the alias.
    ASSERT_EQ(TestReporter().messages.size(), 2u);
    EXPECT_EQ(TestReporter().messages[1].id, 63325);
    EXPECT_NE(TestReporter().messages[1].text.find("LINE"), std::string::npos);

    ClickCell(list, 0, CAliasListCtrl::kAlias);
    TypeInEditor(list, "  ci ");
    EXPECT_EQ(list.CellText(0, CAliasListCtrl::kAlias), "CI");
    // Trimmed and in upper case, the alias is entered in the table as well, where it leads back to
    // its command.
    EXPECT_EQ(aliases.CommandOf("CI"), "CIRCLE");

    ClickCell(list, 1, CAliasListCtrl::kAlias);  // choose the LINE row
    ClickCell(list, 1, CAliasListCtrl::kAlias);
    TypeInEditor(list, "");
    // Committing an empty text removes the alias in both directions: the command has none any
    // more, and "L" leads to no command.
    EXPECT_EQ(aliases.AliasOf("LINE"), "");
    EXPECT_EQ(aliases.CommandOf("L"), "");

    list.Fill(2);
    EXPECT_EQ(Column(list, 0), (std::vector<QString>{"MOVE"}));
    list.Fill(0);
    EXPECT_EQ(list.RowCount(), 0);
}
