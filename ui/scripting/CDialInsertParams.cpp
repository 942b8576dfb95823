/*
 * Walks the user through a list of parameter names and collects one text for each. The selected
 * row drives everything: its change sets m_current and loads the edit field, and typing writes
 * back into that row at once. Next moves down a row and accepts after the last one, and accepting
 * joins the value column in row order.
 */
#include "ui/scripting/CDialInsertParams.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

// The separator goes before each value but the first, so positions survive empty values: "1", ""
// and "x" give "1, , x", and no values give an empty string.
std::string JoinParameterValues(const std::vector<std::string>& values)
{
    std::string joined;
    for (std::size_t i = 0; i < values.size(); ++i)
        joined += (i ? ", " : "") + values[i];
    return joined;
}

CDialInsertParams::CDialInsertParams(const std::string& header, const std::vector<std::string>& names, QWidget* parent)
    : CContextDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Insert requested parameters:"));
    m_header = new QLabel(QString::fromStdString(header), this);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Name :"), QStringLiteral("Value :")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->resizeSection(0, 100);
    m_list->header()->resizeSection(1, 300);
    m_name = new QLabel(this);
    m_name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value = new QLineEdit(this);
    auto* next = new QPushButton(QStringLiteral("Next...."), this);
    // With Next as the default and OK barred from taking over that role, Enter in the value field
    // goes on to the next parameter instead of closing the dialog.
    next->setDefault(true);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
    SetControlId(m_header, kHeader);
    SetControlId(m_list, kList);
    SetControlId(m_name, kName);
    SetControlId(m_value, kValue);
    SetControlId(next, kNext);

    auto* row = new QHBoxLayout;
    row->addWidget(m_name);
    row->addWidget(m_value, 1);
    row->addWidget(next);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_list, 1);
    layout->addLayout(row);
    layout->addWidget(buttons);

    for (const std::string& name : names)
        new QTreeWidgetItem(m_list, {QString::fromStdString(name + " ="), QString()});

    // Clicking a row leaves the focus in the list, so it is moved to the field later. Each row
    // change restarts the 500 ms, so quick moves through the rows lead to a single focus change.
    m_focusTimer = new QTimer(this);
    m_focusTimer->setSingleShot(true);
    m_focusTimer->setInterval(500);
    connect(m_focusTimer, &QTimer::timeout, this, [this] {
        m_value->setFocus();
        m_value->selectAll();
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // With no current item m_current is -1, for which topLevelItem gives null, so typed text
        // then goes to no row.
        m_current = item ? m_list->indexOfTopLevelItem(item) : -1;
        if (item) {
            m_name->setText(item->text(0));
            m_value->setText(item->text(1));
        }
        m_focusTimer->start();
    });
    // textEdited reports typing only, so the setText made on a row change does not come back here
    // as an edit.
    connect(m_value, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (QTreeWidgetItem* item = m_list->topLevelItem(m_current))
            item->setText(1, text);
    });
    connect(next, &QPushButton::clicked, this, &CDialInsertParams::OnNext);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialInsertParams::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDialInsertParams::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { CallHelpContext(kHelpContextBase + kTemplateId); });
    // Comes after the connections, because the row change it causes is what sets m_current and
    // fills the field. Without names it does nothing.
    SelectRow(0);
}

void CDialInsertParams::SelectRow(int row)
{
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
    }
}

void CDialInsertParams::OnNext()
{
    // With three rows, m_current 2 gives 3 >= 3 and accepts. An empty list accepts at once, as -1
    // + 1 is 0.
    if (m_current + 1 >= m_list->topLevelItemCount()) {
        accept();
        return;
    }
    SelectRow(m_current + 1);
}

void CDialInsertParams::accept()
{
    std::vector<std::string> values;
    // The list already holds the latest typing, so the edit field need not be read.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        values.push_back(m_list->topLevelItem(i)->text(1).toStdString());
    m_result = JoinParameterValues(values);
    CContextDialog::accept();
}
