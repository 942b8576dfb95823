// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"

#include "ui/styles/CDialSortAttributes.h"
#include "ui/framework/FrameworkBeep.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int16_t kAttributeKind = 26;

// The range lo..hi by the recursive partition the list has always used.
void QuickSort(std::vector<CAttributeRow>& rows, int lo, int hi, int column, bool ascending)
{
    if (lo >= hi)
        return;
    const auto key = [&](int i) -> const std::string& { return rows[static_cast<std::size_t>(i)].texts[column]; };
    // A copy, because the swaps below move the row it came from. Sorting C, A, B upwards takes A:
    // C and A swap, i ends at 1 and j at 0, and the second call then puts C, B in order.
    const std::string pivot = key((lo + hi) / 2);
    int i = lo;
    int j = hi;
    while (i <= j) {
        // std::string compares by character code, so Zeta comes before alpha. The bounds keep both
        // indexes inside the range.
        while (i < hi && (ascending ? key(i) < pivot : key(i) > pivot))
            ++i;
        while (j > lo && (ascending ? key(j) > pivot : key(j) < pivot))
            --j;
        if (i <= j) {
            // Equal texts are not swapped with each other, yet the sort is not stable: B1, B2, A,
            // where B1 and B2 have the same text, becomes A, B2, B1.
            if (key(i) != key(j))
                std::swap(rows[static_cast<std::size_t>(i)], rows[static_cast<std::size_t>(j)]);
            ++i;
            --j;
        }
    }
    // i has now passed j; a row left between them equals the pivot and is already in place.
    QuickSort(rows, lo, j, column, ascending);
    QuickSort(rows, i, hi, column, ascending);
}

}  // namespace

// An unknown format code gives an empty text, which an ascending sort puts first.
std::string AttributeFormatText(int16_t format)
{
    switch (format) {
    case 0: return "Text string";
    case 1: return "Integer number";
    case 2: return "Floating point number";
    case 3: return "Date";
    default: return {};
    }
}

void SortAttributeRows(std::vector<CAttributeRow>& rows, int column, bool ascending)
{
    if (column < 0 || column > 2)
        return;
    // Casting the size before subtracting gives -1 for an empty list instead of a huge unsigned
    // value.
    QuickSort(rows, 0, static_cast<int>(rows.size()) - 1, column, ascending);
}

// The target is the final position, counted after the row has been taken out: moving row 0 of A,
// B, C, D to 2 gives B, C, A, D. Returns false and changes nothing for an index outside the list
// or a move onto itself.
bool MoveAttributeRow(std::vector<CAttributeRow>& rows, int from, int to)
{
    const int n = static_cast<int>(rows.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return false;
    CAttributeRow row = rows[static_cast<std::size_t>(from)];
    rows.erase(rows.begin() + from);
    rows.insert(rows.begin() + to, std::move(row));
    return true;
}

CDialSortAttributes::CDialSortAttributes(QWidget* parent) : CContextDialog(kDialogId, parent)
{
    setObjectName(QStringLiteral("CDialSortAttributes"));
    setWindowTitle(QStringLiteral("Sort the attributes in the list:"));
    m_list = new QTreeWidget(this);
    SetControlId(m_list, 1000);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({QStringLiteral("Label"), QStringLiteral("Message"), QStringLiteral("Field format")});
    m_list->setColumnWidth(0, 150);
    m_list->setColumnWidth(1, 150);
    m_list->setColumnWidth(2, 100);
    m_list->header()->setSectionsClickable(true);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &CDialSortAttributes::SortByColumn);
    auto* moves = new QVBoxLayout;
    const std::array<std::pair<Move, const char*>, 4> buttons = {
        {{Up, "Move &Up"}, {Down, "Move &Down"}, {Top, "Move to &Top"}, {Bottom, "Move to &Bottom"}}};
    for (const auto& [move, text] : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        SetControlId(b, move);
        connect(b, &QPushButton::clicked, this, [this, m = move] { MoveSelected(m); });
        moves->addWidget(b);
    }
    moves->addStretch();
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help, this);
    SetControlId(box->button(QDialogButtonBox::Ok), 1);
    connect(box, &QDialogButtonBox::accepted, this, &CDialSortAttributes::accept);
    connect(box, &QDialogButtonBox::helpRequested, this, &CDialSortAttributes::OnHelp);
    auto* top = new QHBoxLayout;
    top->addWidget(m_list);
    top->addLayout(moves);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(box);
}

// Keeps a plain pointer, so the collection must stay alive until accept has used it. Null gives an
// empty list.
void CDialSortAttributes::SetCollection(CQVKCurves* curves)
{
    m_curves = curves;
    Fill(-1);
}

void CDialSortAttributes::Fill(int32_t selectedId)
{
    m_rows.clear();
    int selected = 0;
    for (int i = 0; m_curves && i < m_curves->GetSize(); ++i) {
        const CCurve* c = m_curves->GetAt(i);
        if (!c || c->GetKind() != kAttributeKind)
            continue;
        CAttributeRow row;
        row.id = c->id;
        if (const CAttributeData* a = c->GetAttributeData()) {
            row.texts = {a->tag, a->prompt, AttributeFormatText(a->format)};
        }
        // Counts listed rows, not curves: with a curve of another kind followed by attributes 7
        // and 9, id 9 is row 1. An id that is not found leaves row 0 selected.
        if (row.id == selectedId)
            selected = static_cast<int>(m_rows.size());
        m_rows.push_back(std::move(row));
    }
    ShowRows(selected);
}

// Rebuilds the tree in the order of m_rows. Tree positions are used as indexes into m_rows, so the
// tree must not sort itself.
void CDialSortAttributes::ShowRows(int selectedRow)
{
    m_list->clear();
    for (const CAttributeRow& row : m_rows) {
        auto* item = new QTreeWidgetItem(m_list);
        for (int c = 0; c < 3; ++c)
            item->setText(c, QString::fromStdString(row.texts[static_cast<std::size_t>(c)]));
        item->setData(0, Qt::UserRole, row.id);
    }
    if (QTreeWidgetItem* item = m_list->topLevelItem(selectedRow))
        m_list->setCurrentItem(item);
}

int CDialSortAttributes::SelectedRow() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    // An item can stay current after it has been deselected, so both are checked.
    return item && item->isSelected() ? m_list->indexOfTopLevelItem(item) : -1;
}

void CDialSortAttributes::SortByColumn(int column)
{
    // A different column starts ascending; the same column again reverses the direction.
    m_ascending = column != m_lastColumn ? true : !m_ascending;
    m_lastColumn = column;
    const int selected = SelectedRow();
    // The selected row is remembered by id because sorting changes its position; with none
    // selected, the first row is chosen afterwards.
    const int32_t id = selected >= 0 ? m_rows[static_cast<std::size_t>(selected)].id : -1;
    SortAttributeRows(m_rows, column, m_ascending);
    int row = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            row = static_cast<int>(i);
    ShowRows(row);
}

void CDialSortAttributes::MoveSelected(Move move)
{
    const int from = SelectedRow();
    if (from < 0)
        return;
    const int last = static_cast<int>(m_rows.size()) - 1;
    // Up from the first row gives -1 and Down from the last gives one past the end;
    // MoveAttributeRow refuses both, as it does Top from row 0, and the beep follows.
    const int to = move == Up ? from - 1 : move == Down ? from + 1 : move == Top ? 0 : last;
    if (!MoveAttributeRow(m_rows, from, to)) {
        FrameworkBeep();
        return;
    }
    // The moved row stays selected, so pressing the same button again carries it further.
    ShowRows(to);
}

// Nothing reaches the collection before this point: sorting and moving change only m_rows.
void CDialSortAttributes::accept()
{
    if (m_curves) {
        // The entities go aside and come back in the list's order, ids kept.
        CQVKCurves aside;
        // The curves must be looked up before the collection is emptied, since the rows hold only
        // ids and texts.
        for (const CAttributeRow& row : m_rows)
            aside.AppendCurveKeepId(m_curves->FindCurveById(row.id));
        while (m_curves->GetSize() > 0)
            m_curves->RemoveCurveAt(m_curves->GetSize() - 1);
        for (int i = 0; i < aside.GetSize(); ++i)
            m_curves->AppendCurveKeepId(aside.GetAt(i));
    }
    CContextDialog::accept();
}
