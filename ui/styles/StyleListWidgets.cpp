/*
 * Fills a style manager's list view and reads its selection back. FillStyleList stores each
 * style's value and name in item data roles, and the other functions read those roles, not the
 * shown text. A refill destroys the old items, so no item pointer may be kept across it.
 */
#include "ui/styles/StyleListWidgets.h"

#include <QListWidget>
#include <QPixmap>

namespace {
constexpr int kNameRole = Qt::UserRole + 1;
}  // namespace

void FillStyleList(QListWidget* list, const std::vector<StyleListEntry>& entries, bool keepSelection)
{
    const int remembered = list->currentRow();
    // Lives to the end of the function, so neither the clearing nor the new selection signals the
    // list's listeners.
    const QSignalBlocker block(list);
    list->clear();
    for (const StyleListEntry& e : entries) {
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(e.image)), QString::fromStdString(e.name), list);
        item->setData(Qt::UserRole, e.value);
        item->setData(kNameRole, QString::fromStdString(e.name));
        if (!e.description.empty())
            item->setToolTip(QString::fromStdString(e.description));
    }
    // Selection is kept by row, not by name: row 4 of a list now 4 long falls back to row 3, and
    // an empty list gives -1, no row.
    const int row = keepSelection && remembered >= 0 && remembered < list->count() ? remembered : list->count() - 1;
    list->setCurrentRow(row);
}

std::string SelectedStyleName(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->data(kNameRole).toString().toStdString() : std::string();
}

int SelectedStyleValue(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

void SelectStyleByName(QListWidget* list, const std::string& name)
{
    const QString wanted = QString::fromStdString(name);
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(kNameRole).toString().compare(wanted, Qt::CaseInsensitive) == 0) {
            list->setCurrentRow(i);
            return;
        }
}
