/*
 * Lists names in sorted order and remembers which one was chosen. The names are handed over before
 * the dialog is shown, turned into rows at the first show, and the selected row is copied into the
 * result when the dialog closes with OK. Derived dialogs add their own widgets to the shared
 * layout and use AfterOpening for work that needs the rows.
 */
#include "ui/dialogs/CDialSelectObject.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

void NameListChoice::SetNames(std::vector<std::string> names)
{
    m_names = std::move(names);
    // Takes the first name as given, not as sorted: for "b", "a" the result starts as "b" while
    // the list opens on "a".
    m_result = m_names.empty() ? std::string() : m_names.front();
}

std::vector<std::string> NameListChoice::SortedNames() const
{
    std::vector<std::string> sorted = m_names;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        // Names that differ only in case compare equal, and std::sort does not fix their order.
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
    });
    return sorted;
}

void NameListChoice::Accept(const std::string* selected)
{
    if (selected)
        m_result = *selected;
}

CDialSelectNameList::CDialSelectNameList(int templateId, const char* caption, QWidget* parent)
    : CContextDialog(templateId, parent)
{
    setWindowTitle(caption);
    m_layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    SetControlId(m_list, kListId);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDialSelectNameList::showEvent(QShowEvent* event)
{
    CContextDialog::showEvent(event);
    // A dialog can be shown more than once; without this check the rows would be added again.
    if (m_opened)
        return;
    m_opened = true;
    for (const std::string& name : m_choice.SortedNames())
        m_list->addItem(QString::fromStdString(name));
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    AfterOpening();
}

std::string CDialSelectNameList::SelectedName() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? std::string() : selected.front()->text().toStdString();
}

void CDialSelectNameList::done(int result)
{
    if (result == QDialog::Accepted) {
        const std::string selected = SelectedName();
        // Passes null rather than an empty name when no row is selected, so the earlier result
        // stays.
        m_choice.Accept(m_list->selectedItems().isEmpty() ? nullptr : &selected);
    }
    CContextDialog::done(result);
}

CDialSelectObject::CDialSelectObject(QWidget* parent) : CDialSelectNameList(kTemplateId, "Select object :", parent)
{
    setObjectName("CDialSelectObject");
}
