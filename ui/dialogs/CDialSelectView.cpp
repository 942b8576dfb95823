// The model's headers come before Qt's, whose keyword macros they would meet.
#include "core/geometry/CNamedObjectMap.h"
#include "core/model/collection/CQVKCurves.h"

#include "ui/dialogs/CDialSelectClipboard.h"
#include "ui/dialogs/CDialSelectView.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Returns its own copy of the keys, so rows can be filled or views removed without touching the
// map's own order. Names that differ only in case compare as equal here, so their order among
// themselves is not fixed.
std::vector<std::string> NamedViewList::SortedNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, view] : m_views.Views())
        names.push_back(name);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
    });
    return names;
}

// Looks the name up first so that m_removed counts only views that were really in the map; an
// unknown name leaves both map and count alone.
bool NamedViewList::Remove(const std::string& name)
{
    if (!m_views.Lookup(name))
        return false;
    m_views.Remove(name);
    ++m_removed;
    return true;
}

CDialSelectView::CDialSelectView(CNamedObjectMap& views, CQVKCurves* curves, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_list(views), m_curves(curves)
{
    setObjectName("CDialSelectView");
    setWindowTitle("Select View :");
    auto* layout = new QVBoxLayout(this);
    m_rows = new QListWidget(this);
    SetControlId(m_rows, kListId);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_rows);
    m_preview = new CPicturePreview(this);
    // Only the place of the picture: no border of its own.
    m_preview->setFrameShape(QFrame::NoFrame);
    SetControlId(m_preview, kPreviewId);
    layout->addWidget(m_preview, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    m_remove = buttons->addButton("Remove selected View", QDialogButtonBox::ActionRole);
    SetControlId(m_remove, kRemoveId);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_rows, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    // A double click ends the dialog by the same way as OK: accept() leads to done(), which takes
    // the name.
    connect(m_rows, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item)
            accept();
    });
}

CDialSelectView::~CDialSelectView() = default;

void CDialSelectView::showEvent(QShowEvent* event)
{
    CContextDialog::showEvent(event);
    // A dialog can be shown more than once; the flag keeps the names from being added a second
    // time.
    if (m_opened)
        return;
    m_opened = true;
    for (const std::string& name : m_list.SortedNames())
        m_rows->addItem(QString::fromStdString(name));
    if (m_rows->count() > 0)
        m_rows->setCurrentRow(0);
    // Needed for an empty list, where no row gets selected and no signal arrives to clear the
    // picture and disable the buttons.
    OnSelectionChanged();
}

std::string CDialSelectView::SelectedName() const
{
    const QList<QListWidgetItem*> selected = m_rows->selectedItems();
    return selected.isEmpty() ? std::string() : selected.front()->text().toStdString();
}

void CDialSelectView::OnSelectionChanged()
{
    UpdatePreview();
    UpdateButtons();
}

void CDialSelectView::UpdateButtons()
{
    const bool chosen = !m_rows->selectedItems().isEmpty();
    m_ok->setEnabled(chosen);
    m_remove->setEnabled(chosen);
}

void CDialSelectView::UpdatePreview()
{
    const std::string name = SelectedName();
    // An empty name means no selected row. That case, a name missing from the map and a dialog
    // without curves all end in an empty picture.
    const CViewRect* view = name.empty() ? nullptr : m_list.Views().Lookup(name);
    if (!view || !m_curves) {
        m_preview->SetPicture(QImage());
        return;
    }
    const QRect room = m_preview->PictureRect();
    m_preview->SetPicture(DrawWorldPicture(*m_curves, view->m_rect, room.width(), room.height(), m_background));
}

void CDialSelectView::OnRemove()
{
    const QList<QListWidgetItem*> selected = m_rows->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem* item = selected.front();
    // The map entry goes first, while the item still holds the name. Deleting a QListWidgetItem
    // also takes its row out of the list.
    m_list.Remove(item->text().toStdString());
    delete item;
    // No row is chosen after a removal until the user chooses one.
    m_rows->clearSelection();
    // Clearing the selection leaves the current item in place, so it is reset too; NoUpdate does
    // so without selecting anything.
    m_rows->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
    OnSelectionChanged();
}

// OK, Enter and a double click all pass through here. The name is stored only on acceptance, so
// after Cancel the result stays empty, though views already removed stay removed.
void CDialSelectView::done(int result)
{
    // Enter with nothing chosen does not end the list with OK.
    if (result == QDialog::Accepted) {
        m_result = SelectedName();
        if (m_result.empty())
            return;
    }
    CContextDialog::done(result);
}
