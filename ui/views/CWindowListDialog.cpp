// The model's headers come before any Qt header: one of their members is
// named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CViewCad.h"

#include "ui/views/CWindowListDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

CChildFrameCad* FrameOfItem(const QListWidgetItem* item)
{
    // Fill stores the frame as a plain QObject pointer, and only after a dynamic_cast to
    // CChildFrameCad succeeded, so the static_cast back is valid. An item put into the list any
    // other way would break this. The item does not own the frame.
    return static_cast<CChildFrameCad*>(item->data(Qt::UserRole).value<QObject*>());
}

}  // namespace

CWindowListDialog::CWindowListDialog(QMdiArea* area, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_area(area), m_list(new QListWidget(this))
{
    setObjectName("WindowListDialog");
    setWindowTitle("Windows");
    m_list->setObjectName("WindowList");
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetControlId(m_list, kListId);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Select destination window :", this), 0, 0);
    // The list spans rows 1 to 6 of column 0, the same six rows that the buttons take one by one
    // in column 1. A seventh button needs a larger span here.
    layout->addWidget(m_list, 1, 0, 6, 1);
    const auto addButton = [&](const QString& text, const char* name, int row) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        layout->addWidget(button, row, 1);
        return button;
    };
    m_ok = addButton("&OK", "Ok", 1);
    m_ok->setDefault(true);
    QPushButton* cancel = addButton("&Cancel", "Cancel", 2);
    QPushButton* help = addButton("&Help", "Help", 3);
    QPushButton* cascade = addButton("Cascade", "Cascade", 4);
    QPushButton* tile = addButton("Tile &Horizontaly", "TileHorizontally", 5);
    QPushButton* tileVertical = addButton("Tile &Verticaly", "TileVertically", 6);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(cascade, &QPushButton::clicked, this, [this] { Arrange(&QMdiArea::cascadeSubWindows); });
    // Windows side by side or one above the other: the MDI area tiles them in a grid.
    connect(tile, &QPushButton::clicked, this, [this] { Arrange(&QMdiArea::tileSubWindows); });
    connect(tileVertical, &QPushButton::clicked, this, [this] { Arrange(&QMdiArea::tileSubWindows); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    // A double click does not go through the OK button, so its disabled state does not stop it;
    // accept() checks the selection itself.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    // Filling comes last because Fill disables m_ok, which has to exist by then.
    Fill();
}

void CWindowListDialog::Fill()
{
    m_list->clear();
    // Windows of another kind, and frames without a view, are left out, so each row leads to a
    // frame that had a view when the list was filled. Without an area the list stays empty and OK
    // stays disabled.
    if (m_area)
        for (QMdiSubWindow* window : m_area->subWindowList())
            if (auto* frame = dynamic_cast<CChildFrameCad*>(window); frame && frame->GetView()) {
                // Qt keeps the "[*]" placeholder for the modified mark in the title text, so it is
                // taken out for display. Passing m_list to the constructor adds the item to the
                // list, which then owns it.
                auto* item = new QListWidgetItem(frame->windowTitle().remove("[*]"), m_list);
                item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(frame));
                item->setIcon(frame->windowIcon());
            }
    // Sorting by title breaks the link between row number and window order, which is why the frame
    // travels with the item.
    m_list->sortItems();
    m_ok->setEnabled(false);
}

void CWindowListDialog::OnSelectionChanged()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    m_ok->setEnabled(selected.size() == 1);
    // A single pick brings its window to the front at once, before OK. With none or several
    // selected the active window stays as it is.
    if (selected.size() == 1 && m_area)
        m_area->setActiveSubWindow(FrameOfItem(selected.front()));
}

void CWindowListDialog::accept()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.size() != 1)
        return;
    // The view is stored before the base class finishes the dialog, so ChosenView() already
    // answers for code that runs on acceptance.
    m_chosen = FrameOfItem(selected.front())->GetView();
    CContextDialog::accept();
}

void CWindowListDialog::Arrange(void (QMdiArea::*arrange)())
{
    if (!m_area)
        return;
    m_area->setUpdatesEnabled(false);
    // The loop reaches the first row last. With nothing selected, every listed window is
    // minimised.
    for (int row = m_list->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = m_list->item(row);
        CChildFrameCad* frame = FrameOfItem(item);
        if (item->isSelected())
            frame->showNormal();
        else
            frame->showMinimized();
    }
    (m_area->*arrange)();
    m_area->setUpdatesEnabled(true);
}
