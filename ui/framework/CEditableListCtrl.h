#pragma once
// The program's report list: columns declared by one text, a record per row (the
// caller's value and per-cell colours), cells edited in place, and sorting by a
// header click that knows numbers, hexadecimal numbers and dates.
//
// A first click selects a row; a further click on a cell of the selected, focused row
// starts the cell action (BeginCellEdit: a text edit here, replaced by the list views
// with their own actions). While a cell is edited: Tab moves to the next column (from
// the last back to the first), Enter commits, Escape cancels, Up and Down move a row.

#include "ui/framework/ListRules.h"

#include <QIcon>
#include <QTreeWidget>

#include <cstdint>
#include <vector>

class QLineEdit;

class CEditableListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CEditableListCtrl(QWidget* parent = nullptr);
    ~CEditableListCtrl() override;

    void SetGridLines(bool on);
    void SetEditable(bool editable);
    bool IsEditable() const { return m_editable; }
    // Images of the cells, by index.
    void SetSmallImageList(const std::vector<QIcon>& images) { m_images = images; }
    const std::vector<QIcon>& GetSmallImageList() const { return m_images; }

    // Columns.
    bool SetColumnsFromSpec(const QString& spec);
    bool InsertColumnAt(int index, const QString& heading, ListColumnAlign align, int width);
    bool RemoveColumn(int index);
    void RemoveAllColumns();
    int GetColumnCount() const { return columnCount(); }
    ListColumnAlign ColumnAlign(int column) const;

    // Rows and cells.
    int InsertRow(int index, const QString& text, int image = -1);
    bool SetCellText(int row, int column, const QString& text);
    bool SetCellText(int row, int column, int value);
    QString CellText(int row, int column) const;
    bool SetCellImage(int row, int column, int image);
    int GetCellImage(int row, int column) const;
    bool SetCellColors(int row, int column, const QColor& text, const QColor& background);
    bool SetRowData(int row, int32_t data);
    int32_t GetRowData(int row) const;
    int RowCount() const { return topLevelItemCount(); }
    bool RemoveRow(int row, bool selectNext);
    int RemoveRows(uint32_t stateFlags);
    int CountRows(uint32_t stateFlags) const;
    int FindNextRow(uint32_t stateFlags, int afterRow) const;
    bool RowHasStates(int row, uint32_t flags) const;
    uint32_t GetRowStateFlags(int row) const;
    bool ApplyRowStateFlags(int row, uint32_t flags);
    int ApplyStateFlagsToRows(uint32_t matchFlags, uint32_t applyFlags);

    // Editing.
    virtual bool BeginCellEdit(int row, int column);
    virtual bool FinishCellEdit(bool commit);
    bool IsEditingCell() const;
    int EditRow() const { return m_editRow; }
    int EditColumn() const { return m_editColumn; }
    QLineEdit* GetEditControl() const { return m_editor; }

    // Sorting.
    void SortByColumn(int column, bool ascending);
    void ClearSortState();
    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_sortAscending; }

signals:
    // After every sort.
    void ListSorted(int column, bool ascending);
    // After a cell changed through the list; the list views send -1, -1 after their
    // own cell actions.
    void CellChanged(int row, int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The base text edit of a cell, for list views that start it from their actions.
    bool StartTextEdit(int row, int column);
    // Hides the editor and forgets the edited cell.
    void EndEdit();
    QTreeWidgetItem* Row(int row) const;
    void ShowEditorOn(int row, int column);
    void SetEditCell(int row, int column)
    {
        m_editRow = row;
        m_editColumn = column;
    }

private:
    void OnHeaderClicked(int column);
    void HandleButton(QMouseEvent* event, bool doubleClick);
    bool HandleEditorKey(int key);
    bool InRange(int row, int column) const;

    QLineEdit* m_editor;
    bool m_editable = false;
    int m_editRow = -1;
    int m_editColumn = -1;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    std::vector<ListColumnAlign> m_align;
    std::vector<QIcon> m_images;
};
