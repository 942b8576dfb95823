#pragma once
// The order in which a block's attributes are asked for at insertion: the
// attribute definitions listed with label, message and field format, sorted by
// a column header or moved a row at a time. OK writes the order back into the
// collection.

#include "ui/framework/CContextDialog.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CQVKCurves;
class QTreeWidget;

// One row of the list and the rules of sorting and moving rows.
struct CAttributeRow {
    std::array<std::string, 3> texts;  // label, message, field format
    int32_t id = 0;
};

// The words of the field formats 0-3.
std::string AttributeFormatText(int16_t format);
// Byte-wise by the column's text, ascending or descending (equal texts may trade places).
void SortAttributeRows(std::vector<CAttributeRow>& rows, int column, bool ascending);
// The row at from to the place to; false (nothing moved) when either is
// outside the list or both are the same.
bool MoveAttributeRow(std::vector<CAttributeRow>& rows, int from, int to);

class CDialSortAttributes : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 462;
    enum Move { Up = 2061, Down = 2062, Top = 2063, Bottom = 2064 };

    explicit CDialSortAttributes(QWidget* parent = nullptr);
    // The collection of attribute entities; not owned.
    void SetCollection(CQVKCurves* curves);
    QTreeWidget* List() const { return m_list; }
    const std::vector<CAttributeRow>& Rows() const { return m_rows; }
    void SortByColumn(int column);
    void MoveSelected(Move move);
    void accept() override;

private:
    void Fill(int32_t selectedId);
    void ShowRows(int selectedRow);
    int SelectedRow() const;

    CQVKCurves* m_curves = nullptr;
    QTreeWidget* m_list = nullptr;
    std::vector<CAttributeRow> m_rows;
    int m_lastColumn = -1;
    bool m_ascending = true;
};
