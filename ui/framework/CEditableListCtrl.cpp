/*
 * A flat table with cell editing, header sorting and bulk work on rows chosen by their state. One
 * line edit, m_editor, serves all cells: StartTextEdit places it over a cell and FinishCellEdit
 * commits or drops its text, while m_editRow and m_editColumn remember the place. Those are plain
 * indexes, so methods that insert, remove or reorder rows or columns finish the edit first.
 * Inserting a row or changing a cell's text also forgets the sort column, as the order may no
 * longer hold. Column alignments live in m_align, which must stay in step with the column count.
 */
#include "ui/framework/CEditableListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Item data roles: the row's value on column 0, each cell's image index.
constexpr int kRowDataRole = Qt::UserRole + 1;
// The index is kept apart from the icon, since an icon cannot be turned back into its number.
constexpr int kImageRole = Qt::UserRole + 2;
// The editor moves right of a cell's image (of the list's icon size when set).
constexpr int kImageIndent = 16;

Qt::Alignment QtAlign(ListColumnAlign align)
{
    switch (align) {
    case ListColumnAlign::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ListColumnAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case ListColumnAlign::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

// The editor is a child of the viewport, so its geometry uses the same coordinates as
// visualItemRect and the header's viewport positions.
CEditableListCtrl::CEditableListCtrl(QWidget* parent) : QTreeWidget(parent), m_editor(new QLineEdit(viewport()))
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Keeps Qt's own item editors closed; cells are edited through m_editor alone.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setColumnCount(0);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CEditableListCtrl::OnHeaderClicked);
    m_editor->hide();
    m_editor->installEventFilter(this);
}

CEditableListCtrl::~CEditableListCtrl() = default;

void CEditableListCtrl::SetGridLines(bool on)
{
    setStyleSheet(on ? QStringLiteral("QTreeView::item { border-right: 1px solid palette(mid); border-bottom: 1px "
                                      "solid palette(mid); }")
                     : QString());
}

void CEditableListCtrl::SetEditable(bool editable)
{
    // Must come before m_editable is cleared: IsEditingCell gives false for a list that is not
    // editable, so FinishCellEdit would do nothing and the editor would stay open.
    if (!editable)
        FinishCellEdit(true);
    m_editable = editable;
}

bool CEditableListCtrl::SetColumnsFromSpec(const QString& spec)
{
    // The typed text is dropped, as its row is about to be deleted.
    FinishCellEdit(false);
    clear();
    RemoveAllColumns();
    for (const ListColumnSpec& column : ParseListColumns(spec.toStdString()))
        InsertColumnAt(GetColumnCount(), QString::fromStdString(column.heading), column.align, column.width);
    return GetColumnCount() > 0;
}

bool CEditableListCtrl::InsertColumnAt(int index, const QString& heading, ListColumnAlign align, int width)
{
    FinishCellEdit(true);
    const int count = GetColumnCount();
    // Out of range positions move to the nearest end: with 3 columns, index 9 appends at 3.
    index = std::clamp(index, 0, count);
    setColumnCount(count + 1);
    // Done before the shifting, so m_align[c] below already holds the alignment of the column that
    // ends up at c.
    m_align.insert(m_align.begin() + index, align);
    QTreeWidgetItem* head = headerItem();
    // Shift the headings, the cells and their widths right of the new column.
    for (int c = count; c > index; --c) {
        // Runs from right to left so that no column is overwritten before it is copied. Inserting
        // at 1 into A, B, C copies C to 3, then B to 2, and leaves 1 for the new column. The row
        // value and the check mark are not copied: they belong to the row and stay on column 0.
        head->setText(c, head->text(c - 1));
        head->setTextAlignment(c, QtAlign(m_align[c]));
        setColumnWidth(c, columnWidth(c - 1));
        for (int r = 0; r < RowCount(); ++r) {
            QTreeWidgetItem* item = Row(r);
            item->setText(c, item->text(c - 1));
            item->setData(c, kImageRole, item->data(c - 1, kImageRole));
            item->setIcon(c, item->icon(c - 1));
            item->setForeground(c, item->foreground(c - 1));
            item->setBackground(c, item->background(c - 1));
            item->setTextAlignment(c, QtAlign(m_align[c]));
        }
    }
    head->setText(index, heading);
    head->setTextAlignment(index, QtAlign(align));
    setColumnWidth(index, width);
    // The cells at the new position still hold what was just copied to the right, so each property
    // is cleared.
    for (int r = 0; r < RowCount(); ++r) {
        QTreeWidgetItem* item = Row(r);
        item->setText(index, QString());
        item->setData(index, kImageRole, QVariant());
        item->setIcon(index, QIcon());
        item->setForeground(index, QBrush());
        item->setBackground(index, QBrush());
        item->setTextAlignment(index, QtAlign(align));
    }
    return true;
}

bool CEditableListCtrl::RemoveColumn(int index)
{
    const int count = GetColumnCount();
    if (index < 0 || index >= count)
        return false;
    // Comes after the range check, so a refused call leaves an open edit alone.
    FinishCellEdit(true);
    QTreeWidgetItem* head = headerItem();
    // Runs from left to right, the mirror of the insertion: removing 0 from A, B, C gives B, C, C,
    // and the smaller column count then cuts off the last one. m_align is erased after the loop
    // because the loop still reads the old positions.
    for (int c = index; c + 1 < count; ++c) {
        head->setText(c, head->text(c + 1));
        head->setTextAlignment(c, QtAlign(m_align[c + 1]));
        setColumnWidth(c, columnWidth(c + 1));
        for (int r = 0; r < RowCount(); ++r) {
            QTreeWidgetItem* item = Row(r);
            item->setText(c, item->text(c + 1));
            item->setData(c, kImageRole, item->data(c + 1, kImageRole));
            item->setIcon(c, item->icon(c + 1));
            item->setForeground(c, item->foreground(c + 1));
            item->setBackground(c, item->background(c + 1));
            item->setTextAlignment(c, QtAlign(m_align[c + 1]));
        }
    }
    m_align.erase(m_align.begin() + index);
    setColumnCount(count - 1);
    return true;
}

void CEditableListCtrl::RemoveAllColumns()
{
    FinishCellEdit(true);
    m_align.clear();
    setColumnCount(0);
    setHeaderLabels({});
}

ListColumnAlign CEditableListCtrl::ColumnAlign(int column) const
{
    return column >= 0 && column < static_cast<int>(m_align.size()) ? m_align[column] : ListColumnAlign::Left;
}

QTreeWidgetItem* CEditableListCtrl::Row(int row) const
{
    return row >= 0 && row < RowCount() ? topLevelItem(row) : nullptr;
}

bool CEditableListCtrl::InRange(int row, int column) const
{
    return row >= 0 && row < RowCount() && column >= 0 && column < GetColumnCount();
}

int CEditableListCtrl::InsertRow(int index, const QString& text, int image)
{
    FinishCellEdit(true);
    ClearSortState();
    // The clamped position is what the caller gets back: index 100 in a list of 5 rows inserts at
    // 5 and returns 5.
    index = std::clamp(index, 0, RowCount());
    auto* item = new QTreeWidgetItem;
    item->setData(0, kRowDataRole, 0);
    for (int c = 0; c < GetColumnCount(); ++c)
        item->setTextAlignment(c, QtAlign(m_align[c]));
    insertTopLevelItem(index, item);
    item->setText(0, text);
    SetCellImage(index, 0, image);
    return index;
}

bool CEditableListCtrl::SetCellText(int row, int column, const QString& text)
{
    if (!InRange(row, column))
        return false;
    // Closing the editor first keeps its text from being committed later over the new one. If the
    // open cell is this one, its typed text is committed, reported through CellChanged and then
    // replaced.
    FinishCellEdit(true);
    ClearSortState();
    Row(row)->setText(column, text);
    return true;
}

bool CEditableListCtrl::SetCellText(int row, int column, int value)
{
    return SetCellText(row, column, QString::number(value));
}

QString CEditableListCtrl::CellText(int row, int column) const
{
    return InRange(row, column) ? Row(row)->text(column) : QString();
}

bool CEditableListCtrl::SetCellImage(int row, int column, int image)
{
    if (!InRange(row, column))
        return false;
    QTreeWidgetItem* item = Row(row);
    if (image < 0) {
        item->setData(column, kImageRole, QVariant());
        item->setIcon(column, QIcon());
    } else {
        item->setData(column, kImageRole, image);
        // An index beyond the image list is still stored and returned by GetCellImage, but the
        // cell shows no icon: with 3 images, index 5 is kept and nothing is drawn.
        item->setIcon(column, image < static_cast<int>(m_images.size()) ? m_images[image] : QIcon());
    }
    return true;
}

int CEditableListCtrl::GetCellImage(int row, int column) const
{
    if (!InRange(row, column))
        return -1;
    const QVariant v = Row(row)->data(column, kImageRole);
    // A cell without an image has no stored value, which keeps it apart from image 0.
    return v.isValid() ? v.toInt() : -1;
}

bool CEditableListCtrl::SetCellColors(int row, int column, const QColor& text, const QColor& background)
{
    if (!InRange(row, column))
        return false;
    Row(row)->setForeground(column, text);
    Row(row)->setBackground(column, background);
    return true;
}

bool CEditableListCtrl::SetRowData(int row, int32_t data)
{
    if (!Row(row))
        return false;
    Row(row)->setData(0, kRowDataRole, data);
    return true;
}

int32_t CEditableListCtrl::GetRowData(int row) const
{
    // A missing row gives 0, the same as a new row, so the result does not show whether the row
    // exists.
    return Row(row) ? Row(row)->data(0, kRowDataRole).toInt() : 0;
}

bool CEditableListCtrl::RemoveRow(int row, bool selectNext)
{
    if (!Row(row))
        return false;
    // An edit in another row is committed, while one in the row being removed is dropped without a
    // CellChanged signal.
    FinishCellEdit(row != m_editRow);
    EndEdit();
    // Taking an item out of the tree hands over its ownership, so it must be deleted here.
    delete takeTopLevelItem(row);
    // After the removal the next row has taken this index. Removing row 1 of 4 selects the former
    // row 2; removing row 3 leaves nothing at that index, and no row is selected here.
    if (selectNext && Row(row)) {
        clearSelection();
        Row(row)->setSelected(true);
        setCurrentItem(Row(row), 0, QItemSelectionModel::NoUpdate);
    }
    return true;
}

int CEditableListCtrl::RemoveRows(uint32_t stateFlags)
{
    FinishCellEdit(false);
    setUpdatesEnabled(false);
    int removed = 0;
    if (stateFlags & ListRowState::Any) {
        removed = RowCount();
        clear();
    } else {
        // Goes from the bottom up so that a removal does not shift the rows still to be tested.
        for (int r = RowCount() - 1; r >= 0; --r) {
            if (RowHasStates(r, stateFlags)) {
                delete takeTopLevelItem(r);
                ++removed;
            }
        }
    }
    setUpdatesEnabled(true);
    return removed;
}

uint32_t CEditableListCtrl::GetRowStateFlags(int row) const
{
    const QTreeWidgetItem* item = Row(row);
    if (!item)
        return 0;
    // An item that was never given a check state reports Unchecked, so it counts as not checked.
    return ListRowStateFlags(item->checkState(0) == Qt::Checked, item->isSelected(), currentItem() == item);
}

bool CEditableListCtrl::RowHasStates(int row, uint32_t flags) const
{
    return Row(row) && ListRowHasStates(GetRowStateFlags(row), flags);
}

int CEditableListCtrl::CountRows(uint32_t stateFlags) const
{
    if (stateFlags & ListRowState::Any)
        return RowCount();
    int count = 0;
    for (int r = 0; r < RowCount(); ++r)
        count += RowHasStates(r, stateFlags) ? 1 : 0;
    return count;
}

int CEditableListCtrl::FindNextRow(uint32_t stateFlags, int afterRow) const
{
    // Start with -1 and pass each result back in to visit all matching rows; values below -1 also
    // start at row 0, and -1 comes back when none is left.
    for (int r = afterRow < -1 ? 0 : afterRow + 1; r < RowCount(); ++r) {
        if (RowHasStates(r, stateFlags))
            return r;
    }
    return -1;
}

bool CEditableListCtrl::ApplyRowStateFlags(int row, uint32_t flags)
{
    QTreeWidgetItem* item = Row(row);
    if (!item)
        return false;
    // The flags are applied one after another, so when both a state and its opposite are given,
    // the opposite wins.
    if (flags & ListRowState::Selected)
        item->setSelected(true);
    if (flags & ListRowState::NotSelected)
        item->setSelected(false);
    if (flags & ListRowState::Checked)
        item->setCheckState(0, Qt::Checked);
    if (flags & ListRowState::NotChecked)
        item->setCheckState(0, Qt::Unchecked);
    // NoUpdate moves the focus without touching the selection, which has flags of its own.
    if (flags & ListRowState::Focused)
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    // Cleared only if this row holds the focus, so that another row does not lose it.
    if ((flags & ListRowState::NotFocused) && currentItem() == item)
        setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    return true;
}

int CEditableListCtrl::ApplyStateFlagsToRows(uint32_t matchFlags, uint32_t applyFlags)
{
    int count = 0;
    for (int r = 0; r < RowCount(); ++r) {
        // Each row is tested when the loop reaches it, so a change made to an earlier row, such as
        // moving the focus, already counts. Rows that match are counted even if the flags change
        // nothing in them.
        if (RowHasStates(r, matchFlags) && ApplyRowStateFlags(r, applyFlags))
            ++count;
    }
    return count;
}

bool CEditableListCtrl::IsEditingCell() const
{
    // No edit is marked by -1 in both indexes, which InRange refuses.
    return m_editable && InRange(m_editRow, m_editColumn);
}

bool CEditableListCtrl::BeginCellEdit(int row, int column)
{
    return StartTextEdit(row, column);
}

bool CEditableListCtrl::StartTextEdit(int row, int column)
{
    if (!m_editable || !InRange(row, column))
        return false;
    // Starting the cell that is already open succeeds at once and keeps what has been typed so
    // far.
    if (IsEditingCell() && m_editRow == row && m_editColumn == column)
        return true;
    FinishCellEdit(true);
    SetEditCell(row, column);
    clearSelection();
    Row(row)->setSelected(true);
    // The selection was just set by hand to this single row, so the current cell moves without
    // changing it.
    setCurrentItem(Row(row), column, QItemSelectionModel::NoUpdate);
    ShowEditorOn(row, column);
    return true;
}

void CEditableListCtrl::ShowEditorOn(int row, int column)
{
    QTreeWidgetItem* item = Row(row);
    m_editor->setAlignment(QtAlign(ColumnAlign(column)));
    m_editor->setFont(font());
    // The item's rectangle gives the height and vertical place; left and width are then taken from
    // the header, whose positions follow horizontal scrolling.
    QRect cell = visualItemRect(item);
    cell.setLeft(header()->sectionViewportPosition(column));
    cell.setWidth(header()->sectionSize(column));
    // Moving the left edge keeps the right one: a column at 100 with width 80 and no icon size set
    // gets an editor at 116 with width 64. Column 0 is not indented.
    if (column > 0 && !m_images.empty() && GetCellImage(row, column) >= 0)
        cell.setLeft(cell.left() + (iconSize().isValid() ? iconSize().width() : kImageIndent));
    m_editor->setGeometry(cell);
    m_editor->setText(item->text(column));
    m_editor->show();
    m_editor->selectAll();
    m_editor->setFocus();
    scrollToItem(item);
}

bool CEditableListCtrl::FinishCellEdit(bool commit)
{
    if (!IsEditingCell())
        return false;
    // Copied before EndEdit resets them to -1, as the signal needs them afterwards.
    const int row = m_editRow;
    const int column = m_editColumn;
    const QString text = m_editor->text();
    bool changed = false;
    if (commit && text != Row(row)->text(column)) {
        Row(row)->setText(column, text);
        ClearSortState();
        changed = true;
    }
    // The edit is closed before the signal goes out, so a receiver finds no open edit and can call
    // the list's methods without finishing the same edit twice. The result is true only when a
    // text really changed.
    EndEdit();
    if (changed)
        emit CellChanged(row, column);
    return changed;
}

void CEditableListCtrl::EndEdit()
{
    // Must be read before hide(), which takes the focus from the editor. The list takes it over
    // only in that case, so an edit ended from elsewhere does not steal it.
    const bool hadFocus = m_editor->hasFocus();
    m_editor->hide();
    m_editRow = -1;
    m_editColumn = -1;
    if (hadFocus)
        setFocus();
}

bool CEditableListCtrl::HandleEditorKey(int key)
{
    // Saved first, because FinishCellEdit clears the indexes that the next BeginCellEdit is worked
    // out from.
    const int row = m_editRow;
    const int column = m_editColumn;
    switch (key) {
    case Qt::Key_Tab:
        FinishCellEdit(true);
        // Tab stays in the row and wraps: from column 3 of 4 it goes to column 0.
        BeginCellEdit(row, column + 1 < GetColumnCount() ? column + 1 : 0);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: FinishCellEdit(true); return true;
    case Qt::Key_Escape: FinishCellEdit(false); return true;
    case Qt::Key_Up:
        if (row > 0) {
            FinishCellEdit(true);
            BeginCellEdit(row - 1, column);
        }
        // In the top row the key is swallowed and the edit stays open; Down in the last row is
        // passed on to the line edit instead.
        return true;
    case Qt::Key_Down:
        if (row + 1 < RowCount()) {
            FinishCellEdit(true);
            BeginCellEdit(row + 1, column);
            return true;
        }
        return false;
    default: return false;
    }
}

bool CEditableListCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress && IsEditingCell()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys that HandleEditorKey does not claim go on to the line edit as ordinary typing.
        if (HandleEditorKey(key->key()))
            return true;
    }
    // Tab would otherwise move the focus before the editor sees the key.
    if (watched == m_editor && event->type() == QEvent::ShortcutOverride && IsEditingCell()) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Accepting the override makes Qt deliver Escape and Enter to the editor as normal key
        // presses, where a shortcut on the same key would otherwise take them.
        if (k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

void CEditableListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Space is swallowed while no cell is open, so the tree's own handling of that key does not
    // run.
    if (!IsEditingCell() && event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CEditableListCtrl::HandleButton(QMouseEvent* event, bool doubleClick)
{
    const QModelIndex hit = indexAt(event->position().toPoint());
    const int row = hit.isValid() ? hit.row() : -1;
    const int column = hit.isValid() ? hit.column() : -1;
    // Read before the edit is finished below, so a click that closes one edit does not open
    // another.
    const bool wasEditing = IsEditingCell();
    FinishCellEdit(true);
    const bool left = event->button() == Qt::LeftButton;
    QTreeWidgetItem* item = Row(row);
    // Must be worked out before the base class handles the click and changes the selection. The
    // first click on a row therefore selects it and the next one opens the cell; in a double click
    // the first press selects and the second one edits.
    const bool wasChosen = left && item && item->isSelected() && currentItem() == item;
    if (doubleClick)
        QTreeWidget::mouseDoubleClickEvent(event);
    else
        QTreeWidget::mousePressEvent(event);
    if (left && m_editable && !wasEditing && wasChosen)
        BeginCellEdit(row, column);
}

void CEditableListCtrl::mousePressEvent(QMouseEvent* event)
{
    HandleButton(event, false);
}

void CEditableListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    HandleButton(event, true);
}

void CEditableListCtrl::OnHeaderClicked(int column)
{
    // Takes the direction from the column and direction of the last sort, which SortByColumn then
    // replaces.
    SortByColumn(column, HeaderClickSortsAscending(column, m_sortColumn, m_sortAscending));
}

void CEditableListCtrl::ClearSortState()
{
    // With no sort column remembered, the next header click is not taken for a repeat on the same
    // column.
    m_sortColumn = -1;
    m_sortAscending = true;
}

void CEditableListCtrl::SortByColumn(int column, bool ascending)
{
    // Comes first for two reasons: the typed text takes part in the sort, and a commit clears the
    // sort state that is set below.
    FinishCellEdit(true);
    if (column < 0 || column >= GetColumnCount() || isHeaderHidden())
        return;
    m_sortColumn = column;
    m_sortAscending = ascending;
    // With fewer than two rows there is nothing to move, but the column is still remembered and
    // the signal sent.
    if (RowCount() >= 2) {
        // Rows move whole: record, texts, images, selection and focus.
        QTreeWidgetItem* current = currentItem();
        std::vector<QTreeWidgetItem*> rows;
        std::vector<QTreeWidgetItem*> selected;
        for (int r = 0; r < RowCount(); ++r) {
            rows.push_back(Row(r));
            // Taking items out of the tree loses their selection, so the selected ones are
            // remembered by pointer, which stays valid while their indexes change.
            if (Row(r)->isSelected())
                selected.push_back(Row(r));
        }
        std::vector<std::pair<std::string, QTreeWidgetItem*>> keyed;
        for (QTreeWidgetItem* item : rows)
            keyed.emplace_back(item->text(column).toStdString(), item);
        // Rows with equal cells keep their order in both directions: descending tests for c > 0
        // and does not negate the ascending test, which would put equal cells before each other
        // and break the ordering the sort requires.
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
            const int c = CompareListCells(a.first, b.first);
            return ascending ? c < 0 : c > 0;
        });
        // The items are taken out but not deleted; until they are added again, these local
        // pointers are all that holds them.
        while (RowCount() > 0)
            takeTopLevelItem(0);
        for (const auto& k : keyed)
            addTopLevelItem(k.second);
        for (QTreeWidgetItem* item : selected)
            item->setSelected(true);
        // Restored last and with NoUpdate, so the selection put back above stays as it is.
        if (current)
            setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    }
    emit ListSorted(column, ascending);
}
