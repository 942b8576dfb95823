// The property tree and its in-place editors: the rules in a table, then the
// user's paths through the real widgets with QTest mouse and key events.

#include "ui/framework/CComboBoxSuper.h"
#include "ui/framework/CPropertyTreeCtrl.h"
#include "tests/support/OneToOneGrab.h"
#include "ui/framework/CPropertyTreeLogic.h"
#include "ui/framework/PropertyTreeEditors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The rule functions are called directly, with no widget built, so each table row is one call and
// a failure prints the input that caused it.
TEST(PropertyTreeRules, ColumnsNotificationsAndHits)
{
    // Set by code, the column stays 16 pixels off both edges; dragged, it stays 41 from the left
    // and 25 from the right. At width 300, x = 300 gives 284 and 275. At width 0 the upper limits
    // fall below the lower ones and the lower ones win, so x = 100 gives 16 and 41.
    struct ColumnCase {
        int x, width, column, dragged;
    } columns[] = {{5, 300, 16, 41}, {10, 300, 16, 41}, {150, 300, 150, 150}, {300, 300, 284, 275}, {100, 0, 16, 41}};
    for (const ColumnCase& c : columns) {
        EXPECT_EQ(PropertyTreeColumn(c.x, c.width), c.column) << c.x << " in " << c.width;
        EXPECT_EQ(PropertyTreeDraggedColumn(c.x, c.width), c.dragged) << c.x << " in " << c.width;
    }
    // The accepted codes are not one unbroken range: -1104, in the list below, lies between
    // accepted ones and must still be refused, so a plain check of the two ends would fail here.
    for (const int code : {-1101, -1102, -1105, -1107, -1108, -1109, -1110})
        EXPECT_TRUE(PropertyTreeSendsNotify(code)) << code;
    for (const int code : {-1100, -1104, -1111, 0})
        EXPECT_FALSE(PropertyTreeSendsNotify(code)) << code;

    // The two rows differ only in their third field, so a different answer at the same point comes
    // from that field alone.
    const PropertyTreeRowGeometry property{0, 21, false, true}, category{0, 21, true, true};
    // With the column at 150, a property row's grip still answers at 146 but no longer at 156,
    // which is already the value. A category row has neither splitter nor value: 150 and 200 both
    // count as its label. The expand box is hit in both kinds of row.
    struct HitCase {
        PropertyTreeRowGeometry row;
        int x, y;
        PropertyTreeHit hit;
    } hits[] = {
        {property, 150, 10, PropertyTreeHit::Splitter}, {property, 146, 10, PropertyTreeHit::Splitter},
        {property, 156, 10, PropertyTreeHit::Value},    {property, 6, 8, PropertyTreeHit::ExpandBox},
        {property, 60, 8, PropertyTreeHit::Label},      {category, 150, 10, PropertyTreeHit::Label},
        {category, 200, 10, PropertyTreeHit::Label},    {category, 6, 8, PropertyTreeHit::ExpandBox},
    };
    for (const HitCase& c : hits)
        EXPECT_EQ(PropertyTreeHitInRow(c.row, 150, c.x, c.y), c.hit) << c.x << "," << c.y << " " << c.row.category;
}

TEST(PropertyTreeRules, EditFilterAndNumbers)
{
    using namespace PropertyEditFlags;
    // The third field is the position where the character would go. A minus passes only at
    // position 0 of a text that has none yet, and a second point is refused, as is an exponent's
    // 'e'. Backspace has to pass too, or the user could not delete. With no flags the text is
    // free.
    struct CharCase {
        unsigned flags;
        const char* text;
        int selection;
        char ch;
        bool accepted;
    } chars[] = {
        {kReal, "1.2", 3, '.', false},  {kReal, "12", 0, '.', true},   {kReal, "12", 1, '-', false},
        {kReal, "12", 0, '-', true},    {kReal, "", 0, '-', true},     {kReal, "-1", 0, '-', false},
        {kReal, "1", 1, 'e', false},    {kReal, "1", 1, '\b', true},   {kReal, "1", 1, '7', true},
        {kInteger, "1", 1, 'a', false}, {kInteger, "1", 1, '5', true}, {0, "x", 1, 'e', true},
    };
    for (const CharCase& c : chars)
        EXPECT_EQ(PropertyEditAcceptsChar(c.flags, c.text, c.selection, static_cast<char32_t>(c.ch)), c.accepted)
            << c.flags << " '" << c.text << "' + '" << c.ch << "'";

    // The whole text must be a plain decimal number. An exponent, a comma or a sum gives no value
    // instead of the part before it, and an empty text gives no value instead of 0. A leading
    // space is skipped.
    struct NumberCase {
        const char* text;
        std::optional<double> value;
    } numbers[] = {{"1e5", std::nullopt}, {"12.5", 12.5},        {"-3", -3.0},          {"abc", std::nullopt},
                   {"", std::nullopt},    {"1,5", std::nullopt}, {"2+2", std::nullopt}, {" 7", 7.0}};
    for (const NumberCase& c : numbers)
        EXPECT_EQ(PropertyEditReadReal(c.text), c.value) << c.text;
    EXPECT_EQ(PropertyEditReadInteger("42"), 42L);
    // One stray character spoils the whole text; the result is not the 4 in front of it.
    EXPECT_EQ(PropertyEditReadInteger("4x"), std::nullopt);
    // The second argument is the number of decimals, filled up with zeros.
    EXPECT_EQ(PropertyEditRealText(1.5, 3), "1.500");
}

// A shown tree with one category ("General") of rows and a notify recorder.
struct TreeFixture : testing::Test {
    TreeFixture() : tree(CPropertyTreeCtrl::kDescriptionPane)
    {
        tree.resize(300, 400);
        // Every notification is recorded before it is answered, so a refused one still shows up in
        // the list. A non-zero answer to Expanding cancels the expansion; all other codes get 0.
        tree.SetNotify(true, [this](PropertyTreeNotify code, CPropertyTreeItem* item) {
            sent.push_back({code, item});
            return (code == PropertyTreeNotify::Expanding && refuseExpand) ? 1 : 0;
        });
        general = tree.InsertItem(std::make_unique<CPropertyTreeItem>());
        general->SetLabelText("General");
        // Ownership passes to the tree with the unique_ptr; the returned raw pointer keeps the
        // row's own type and is valid only as long as the tree holds the row.
        width = tree.Insert(std::make_unique<CPropertyEditItem>(), general);
        width->SetLabelText("Width");
        width->SetInfoText("The width of the part");
        // The control is created after the row is inserted, because a row outside a tree refuses
        // to create one.
        width->CreateEditWnd(PropertyEditFlags::kReal);
        // Two decimals turn 12.5 into the text "12.50", which the Escape test expects to find
        // again.
        width->SetValue(12.5, 2);
        fixed = tree.Insert(std::make_unique<CPropertyEditItem>(), general);
        fixed->SetLabelText("Name");
        // Without the real or integer flag this is a text row, and GetReal gives no number for it.
        fixed->CreateEditWnd(0);
        fixed->SetText("locked");
        fixed->SetReadOnly();
        kind = tree.Insert(std::make_unique<CPropertyComboItem>(), general);
        kind->SetLabelText("Kind");
        kind->CreateComboBox();
        kind->Combo()->addItems({"Line", "Arc", "Circle"});
        general->Expand(true);
        // The tests click at points taken from ValueRect, so the rows have to be expanded, laid
        // out and on screen before a test body starts.
        tree.Relayout();
        tree.show();
        // An ASSERT cannot be used in a constructor, since it returns from the function; a window
        // that fails to appear is therefore reported and the test still runs on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
        // Drops what the set-up itself sent, so that each test counts from zero.
        sent.clear();
    }
    QWidget* Viewport() { return tree.ListView()->viewport(); }
    QPoint ValuePoint(CPropertyTreeItem* item) { return item->ValueRect().center(); }
    // x = 60 lies to the right of the expand box; the height is borrowed from the value, which
    // shares the row's line.
    QPoint LabelPoint(CPropertyTreeItem* item) { return QPoint(60, item->ValueRect().center().y()); }
    // The comparison adds 1 for each recorded entry with this code, whichever row it was sent for.
    int Count(PropertyTreeNotify code) const
    {
        int n = 0;
        for (const auto& s : sent)
            n += s.first == code;
        return n;
    }

    // Owns the rows that the pointers below refer to.
    CPropertyTreeCtrl tree;
    // In order of arrival. The item may be null: clearing the focus sends FocusChanged without a
    // row.
    std::vector<std::pair<PropertyTreeNotify, CPropertyTreeItem*>> sent;
    // While true, the recorder cancels each expansion or collapse that asks through Expanding.
    bool refuseExpand = false;
    CPropertyTreeItem* general = nullptr;
    CPropertyEditItem* width = nullptr;
    CPropertyEditItem* fixed = nullptr;
    CPropertyComboItem* kind = nullptr;
};

TEST_F(TreeFixture, SplitterIsSetAndDraggedWithinItsLimits)
{
    // The limit for code is 16, not the 41 that a drag is held to further down.
    tree.SetColumn(5);
    EXPECT_EQ(tree.GetColumn(), 16);
    tree.SetColumn(150);
    // The grip is taken on a property row, because a category row answers Label at the same x.
    const int y = ValuePoint(width).y();
    // Measured instead of assumed to be 300, since a frame or a scroll bar makes the viewport
    // narrower than the tree.
    const int client = Viewport()->width();
    const std::pair<int, int> drags[] = {{10, 41}, {client, client - 25}, {120, 120}};
    for (const auto& [to, expected] : drags) {
        // Read again on each turn, because the previous drag has moved the splitter: the second
        // drag starts at 41, not at 150.
        const QPoint grip(tree.GetColumn(), y);
        EXPECT_EQ(tree.HitTest(grip), PropertyTreeHit::Splitter);
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(Viewport(), QPoint(to, y));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(to, y));
        EXPECT_EQ(tree.GetColumn(), expected) << "dragged to " << to;
        // The value begins 5 pixels to the right of the column, so a column of 120 puts its left
        // edge at 125.
        EXPECT_EQ(width->ValueRect().left(), expected + 5);
    }
    // One for each of the three drags; the two SetColumn calls add none.
    EXPECT_EQ(Count(PropertyTreeNotify::SplitterDrag), 3);
}

TEST_F(TreeFixture, ReadOnlyRowIsFocusedButNeverOpens)
{
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, ValuePoint(fixed));
    EXPECT_EQ(tree.GetFocusedItem(), fixed);
    EXPECT_FALSE(fixed->IsActive());
    EXPECT_FALSE(fixed->Edit()->isVisible());
    // The key goes to the list, which holds the rows' focus, as the row's own edit stays hidden.
    // Return must not open the row by this second way either.
    QTest::keyClick(tree.ListView(), Qt::Key_Return);
    EXPECT_FALSE(fixed->IsActive());
    // Opening is refused before it is announced, so a listener never hears of it, while the focus
    // change is sent once and not repeated by Return.
    EXPECT_EQ(Count(PropertyTreeNotify::Activating), 0);
    EXPECT_EQ(Count(PropertyTreeNotify::FocusChanged), 1);
}

TEST_F(TreeFixture, EscapeInAnEditRestoresTheTextAndCommitsOnce)
{
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, ValuePoint(width));
    ASSERT_TRUE(width->IsActive());
    ASSERT_TRUE(width->Edit()->isVisible());
    // Opening selects the whole text, which is why the keys typed next replace "12.50" and do not
    // extend it.
    EXPECT_EQ(width->Edit()->selectedText(), "12.50");
    QTest::keyClicks(width->Edit(), "77");
    EXPECT_EQ(width->Edit()->text(), "77");
    // Escape both closes the edit and puts the old text back. It still sends Committed, so a
    // listener must read the value and not take the notification as proof of a change.
    QTest::keyClick(width->Edit(), Qt::Key_Escape);
    EXPECT_EQ(width->Text(), "12.50");
    EXPECT_FALSE(width->Edit()->isVisible());
    // A later click elsewhere in the tree sends nothing more for it.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, LabelPoint(kind));
    // Delivers events still waiting in the queue, so that a late second commit would be counted
    // below.
    QApplication::processEvents();
    ASSERT_EQ(Count(PropertyTreeNotify::Committed), 1);
    for (const auto& [code, item] : sent)
        if (code == PropertyTreeNotify::Committed) {
            EXPECT_EQ(item, width);
        }
}

TEST_F(TreeFixture, RealEditFiltersKeysAndReturnKeepsTheValue)
{
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, ValuePoint(width));
    // End drops the selection made on opening and Ctrl+A makes it anew, which shows that the
    // filter lets the shortcut through. Were it swallowed, the digits would be appended and give
    // "12.5015".
    QTest::keyClick(width->Edit(), Qt::Key_End);
    QTest::keyClick(width->Edit(), Qt::Key_A, Qt::ControlModifier);
    // The 'e' is dropped key by key and the digits around it stay, so "1e5" arrives as "15".
    QTest::keyClicks(width->Edit(), "1e5");
    EXPECT_EQ(width->Edit()->text(), "15");
    // From "15" the keys give "15.", then "15.2"; the second point is refused, 3 gives "15.23",
    // and the minus is refused because it is not at the start.
    QTest::keyClicks(width->Edit(), ".2.3-");
    EXPECT_EQ(width->Edit()->text(), "15.23");
    QTest::keyClick(width->Edit(), Qt::Key_Return);
    EXPECT_FALSE(width->IsActive());
    EXPECT_EQ(width->GetReal(), 15.23);
    // Return commits and closes in one step, and the edit's hiding must not count as another
    // commit.
    EXPECT_EQ(Count(PropertyTreeNotify::Committed), 1);
    // Text set by code is read by the same rule.
    width->SetText("1e5");
    EXPECT_EQ(width->GetReal(), std::nullopt);
    EXPECT_EQ(fixed->GetReal(), std::nullopt) << "a text row has no number";
}

TEST_F(TreeFixture, ClickingAnotherRowCommitsAnOpenCombo)
{
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, ValuePoint(kind));
    ASSERT_TRUE(kind->IsActive());
    EXPECT_TRUE(kind->Combo()->isVisible());
    // The click lands in the tree while the combo is open, so the open row has to be closed before
    // the focus can settle on the new one.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, LabelPoint(width));
    EXPECT_FALSE(kind->IsActive());
    EXPECT_FALSE(kind->Combo()->isVisible());
    // Sent although the choice was never changed: closing the editor is what commits.
    EXPECT_EQ(Count(PropertyTreeNotify::Committed), 1);
    EXPECT_EQ(tree.GetFocusedItem(), width);
}

TEST_F(TreeFixture, KeyboardMovesTheFocusAndCollapsingClearsIt)
{
    // The rows in order are general, width, fixed and kind. Home and End go to the two ends, and
    // Up from kind stops at fixed, so a read-only row is not skipped.
    QTest::keyClick(tree.ListView(), Qt::Key_Home);
    EXPECT_EQ(tree.GetFocusedItem(), general);
    QTest::keyClick(tree.ListView(), Qt::Key_End);
    EXPECT_EQ(tree.GetFocusedItem(), kind);
    QTest::keyClick(tree.ListView(), Qt::Key_Up);
    EXPECT_EQ(tree.GetFocusedItem(), fixed);
    QTest::keyClick(tree.ListView(), Qt::Key_Tab);
    EXPECT_EQ(tree.GetFocusedItem(), kind);
    EXPECT_TRUE(kind->IsActive()) << "Tab opens the next row";
    // Closes the combo that Tab opened, so the clicks below start with no editor open.
    kind->CommitChanges();

    // A cancelled expansion changes nothing.
    refuseExpand = true;
    // The point is 8 pixels in and 9 below the top of the category row, which is inside its expand
    // box.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(8, general->ValueRect().top() + 9));
    EXPECT_TRUE(general->IsExpanded());
    refuseExpand = false;
    // Leaves only what the collapse sends, so that the last entry can be checked.
    sent.clear();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(8, general->ValueRect().top() + 9));
    EXPECT_FALSE(general->IsExpanded());
    // The focused row, kind, disappears with the collapse. The focus is not handed to the category
    // but cleared, and listeners are told so with a null item.
    EXPECT_EQ(tree.GetFocusedItem(), nullptr);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().first, PropertyTreeNotify::FocusChanged);
    EXPECT_EQ(sent.back().second, nullptr);
    // With no row focused, Home still finds the category, and Right then expands it.
    QTest::keyClick(tree.ListView(), Qt::Key_Home);
    QTest::keyClick(tree.ListView(), Qt::Key_Right);
    EXPECT_TRUE(general->IsExpanded());
}

TEST(PropertyTree, EmptyTreeKeysDoNothingAndRowsGoWithTheirControls)
{
    CPropertyTreeCtrl tree;
    tree.resize(300, 300);
    tree.show();
    // With no rows there is nothing to move to, so each key has to leave the focus null.
    for (const Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right})
        QTest::keyClick(tree.ListView(), key);
    EXPECT_EQ(tree.GetFocusedItem(), nullptr);

    CPropertyTreeItem* tools = tree.InsertItem(std::make_unique<CPropertyTreeItem>());
    auto* button = tree.Insert(std::make_unique<CPropertyButtonItem>(), tools);
    auto* list = tree.Insert(std::make_unique<CPropertyListItem>(), tools);
    auto* notes = tree.Insert(std::make_unique<CPropertyEditItem>(), tools);
    // Ids are given on insertion and count from 1: the category got 1 and the button 2.
    EXPECT_EQ(button->GetId(), 2);
    int clicks = 0;
    ASSERT_TRUE(button->CreateButton("Pick"));
    EXPECT_FALSE(button->CreateButton("Again")) << "the control exists";
    button->SetCommand([&] { ++clicks; });
    ASSERT_TRUE(list->CreateListCtrl({"Name", "Size"}));
    list->SetHeight(80);
    ASSERT_TRUE(notes->CreateEditWnd(PropertyEditFlags::kMultiLine));
    // Nobody set this height: creating the multi-line edit raises the row to 75 by itself.
    EXPECT_EQ(notes->GetHeight(), 75);
    EXPECT_FALSE(CPropertyEditItem().CreateEditWnd(0)) << "a row outside a tree has no control";
    tools->Expand(true);
    tree.Relayout();
    QApplication::processEvents();
    EXPECT_TRUE(button->Button()->isVisible());
    EXPECT_TRUE(list->List()->isVisible());
    QTest::mouseClick(button->Button(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    tools->Expand(false);
    // The controls are real widgets beside the drawn rows, so their visibility is checked only
    // once the new layout has been applied.
    tree.Relayout();
    EXPECT_FALSE(button->Button()->isVisible()) << "a collapsed category hides its button";
    EXPECT_FALSE(list->List()->isVisible());

    // A QPointer turns null when its object is destroyed. No events run before the check, so the
    // control has to go at once and not by a delayed deletion.
    QPointer<QPushButton> control = button->Button();
    // Deleting the category takes its rows along, so button, list and notes must not be used after
    // this.
    tree.DeleteItem(tools);
    EXPECT_TRUE(control.isNull()) << "deleting the row destroys its control";
    EXPECT_FALSE(tree.IsVisible(tools));
    tree.DeleteAllItems();
    // Emptying the tree also restarts the ids, so the next row gets 1 again.
    EXPECT_EQ(tree.InsertItem(std::make_unique<CPropertyTreeItem>())->GetId(), 1);
}

// The lightest and darkest pixels of a part of a widget's picture.
std::pair<int, int> LightnessRange(QWidget* widget, const QRect& part)
{
    // Pixels are addressed with widget coordinates below, which is right only while one widget
    // unit is one picture pixel.
    const QImage picture = GrabAtOneToOne(*widget);
    // Both start at the opposite end, so the first pixel sets them both. An empty part leaves them
    // as they are and returns {255, 0}.
    int darkest = 255, lightest = 0;
    // A QRect's bottom and right are its last pixels, not one past them, hence the <= in both
    // loops.
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            const int l = QColor(picture.pixel(x, y)).lightness();
            darkest = std::min(darkest, l);
            lightest = std::max(lightest, l);
        }
    }
    // The darkest comes first; the callers below read it with .first.
    return {darkest, lightest};
}

TEST(PropertyTree, OwnerDrawnComboRowDrawsItsEntryAndCommitsAPick)
{
    CPropertyTreeCtrl tree;
    tree.resize(320, 300);
    int committed = 0;
    // Counts commits only and answers 0, so that nothing is refused.
    tree.SetNotify(true, [&](PropertyTreeNotify code, CPropertyTreeItem*) {
        committed += code == PropertyTreeNotify::Committed;
        return 0;
    });
    CPropertyTreeItem* style = tree.InsertItem(std::make_unique<CPropertyTreeItem>());
    auto* colour = tree.Insert(std::make_unique<CPropertySuperComboItem>(), style);
    auto* other = tree.Insert(std::make_unique<CPropertyEditItem>(), style);
    colour->SetLabelText("Colour");
    other->SetLabelText("Width");
    EXPECT_EQ(colour->GetType(), 13);
    EXPECT_FALSE(CPropertySuperComboItem().CreateComboBox()) << "a row outside a tree has no control";
    ASSERT_TRUE(colour->CreateComboBox());
    EXPECT_FALSE(colour->CreateComboBox()) << "the control exists";
    ASSERT_TRUE(other->CreateEditWnd(0));

    // Two entries with a picture of one colour each, one plain.
    CComboBoxSuper* box = colour->Combo();
    const QColor green(0, 160, 0), blue(0, 0, 200);
    for (const QColor& c : {green, blue}) {
        QPixmap picture(16, 16);
        picture.fill(c);
        // An entry refers to its picture by the position in this list: 0 is green, 1 is blue, and
        // -1 stands for none.
        box->Images().push_back(picture);
    }
    // Text, picture and value are kept apart; the values 3, 5 and 256 match neither the row index
    // nor the picture, so a mix-up shows.
    const struct {
        const char* text;
        int image;
        int32_t value;
    } entries[] = {{"  Green", 0, 3}, {"  Blue", 1, 5}, {"  ByLayer", -1, 256}};
    for (const auto& e : entries) {
        box->addItem(e.text);
        // The index of the entry just added, so both setters must come after addItem.
        box->SetItemImage(box->count() - 1, e.image);
        box->SetItemValue(box->count() - 1, e.value);
    }
    box->setCurrentIndex(1);
    style->Expand(true);
    tree.Relayout();
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QWidget* viewport = tree.ListView()->viewport();
    // Nine pixels in is within the picture, as the text starts only at 17. The rectangle and the
    // picture are taken anew on each call, so the result follows the current state.
    const auto pixelAtPicture = [&] {
        const QRect value = colour->ValueRect();
        return QColor(GrabAtOneToOne(*viewport).pixel(value.left() + 9, value.center().y()));
    };

    // Closed, the row draws the chosen entry with its picture; the control is hidden.
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(pixelAtPicture(), blue);

    // A click opens it over the value column with the keyboard in it; arrow keys
    // move the choice and leave it open.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, colour->ValueRect().center());
    ASSERT_TRUE(colour->IsActive());
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->hasFocus());
    // The box and the row's rectangle share the viewport's coordinates, so the corners can be
    // compared directly.
    EXPECT_EQ(box->geometry().topLeft(), colour->ValueRect().topLeft());
    EXPECT_EQ(box->font(), tree.font());
    // Down goes from 1 to 2 and two Ups go to 0. None of these changes of the index may commit or
    // close the row.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentIndex(), 2);
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_TRUE(colour->IsActive());
    EXPECT_EQ(committed, 0);

    // Picking from the drop-down closes it with the value, once.
    QTest::keyClick(box, Qt::Key_F4);
    ASSERT_TRUE(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_FALSE(colour->IsActive());
    EXPECT_FALSE(box->isVisible());
    // A pick changes the index, closes the list and moves the focus, yet all of that must add up
    // to a single commit.
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(box->GetItemValue(box->currentIndex()), 5);
    EXPECT_TRUE(tree.ListView()->hasFocus()) << "the keyboard goes back to the rows";
    EXPECT_EQ(pixelAtPicture(), blue);

    // Return commits; so does a click on another row (the focus stays in the tree).
    QTest::mouseClick(viewport, Qt::LeftButton, {}, colour->ValueRect().center());
    ASSERT_TRUE(colour->IsActive());
    // From entry 1 up to entry 0, so the value becomes 3 and the closed row turns green.
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(colour->IsActive());
    EXPECT_EQ(committed, 2);
    EXPECT_EQ(box->GetItemValue(box->currentIndex()), 3);
    EXPECT_EQ(pixelAtPicture(), green);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, colour->ValueRect().center());
    ASSERT_TRUE(colour->IsActive());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(60, other->ValueRect().center().y()));
    EXPECT_FALSE(colour->IsActive());
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(committed, 3);

    // An entry without its own colour is drawn in the value colour, grey while the
    // tree is disabled; its text starts where pictures end.
    box->setCurrentIndex(2);
    // Skips the 17 pixels kept for the picture and 2 on the other sides, so the darkest pixel
    // found comes from the text.
    const QRect text = colour->ValueRect().adjusted(17, 2, -2, -2);
    viewport->update();
    const int enabledDarkest = LightnessRange(viewport, text).first;
    tree.setEnabled(false);
    const int disabledDarkest = LightnessRange(viewport, text).first;
    EXPECT_LT(enabledDarkest, 60);
    // Compared with the enabled state and not with a fixed grey: if the text was at 10, it must
    // now be lighter than 50.
    EXPECT_GT(disabledDarkest, enabledDarkest + 40);
    // Needed for the next check: a disabled tree would ignore the click, and the row would stay
    // closed for the wrong reason.
    tree.setEnabled(true);

    // A read-only row never opens; deleting the row destroys its control.
    colour->SetReadOnly();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, colour->ValueRect().center());
    EXPECT_FALSE(colour->IsActive());
    EXPECT_FALSE(box->isVisible());
    // Tracks the control through the deletion, after which box itself must not be used.
    QPointer<CComboBoxSuper> control = box;
    tree.DeleteItem(colour);
    EXPECT_TRUE(control.isNull());
}

TEST(PropertyTree, FillRestRowStretchesToTheBottom)
{
    CPropertyTreeCtrl tree;
    tree.resize(300, 300);
    tree.show();
    CPropertyTreeItem* category = tree.InsertItem(std::make_unique<CPropertyTreeItem>());
    CPropertyTreeItem* row = tree.InsertItem(std::make_unique<CPropertyTreeItem>(), category);
    category->Expand(true);
    row->SetFillRest(true);
    row->Expand(true);
    tree.Relayout();
    // Read from the viewport, since a frame can make it lower than the 300 of the tree.
    const int page = tree.ListView()->viewport()->height();
    // The category's total includes the row inside it. The row takes what is left, down to one
    // pixel above the bottom: a page of 298 gives a total of 297.
    EXPECT_EQ(category->GetTotalHeight(), page - 1);
}

}  // namespace
