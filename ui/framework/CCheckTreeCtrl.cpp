/*
 * Keeps a tree's check boxes in step from each item down to its descendants. A user's change
 * arrives through itemChanged, is copied downwards and is then announced once with ChecksChanged.
 * The code's own changes raise itemChanged too, so a shared flag, m_propagating, is set around
 * them and makes the handler ignore them.
 */
#include "ui/framework/CCheckTreeCtrl.h"

CCheckTreeCtrl::CCheckTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemChanged, this, &CCheckTreeCtrl::OnItemChanged);
}

CCheckTreeCtrl::~CCheckTreeCtrl()
{
    // The owner's handles must not outlive the tree.
    ClearItems();
}

QTreeWidgetItem* CCheckTreeCtrl::AddItem(QTreeWidgetItem* parent, const QString& text, int data, bool remember)
{
    // The item already belongs to the tree while its text, check state and data are set, so each
    // of these could reach OnItemChanged.
    m_propagating = true;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, Qt::UserRole, data);
    m_propagating = false;
    if (remember)
        m_remembered.push_back(item);
    return item;
}

void CCheckTreeCtrl::PropagateCheck(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The earlier value is put back instead of false, because the function calls itself: an inner
    // call must not lift the guard while an outer loop is still setting children.
    const bool wasPropagating = m_propagating;
    m_propagating = true;
    const Qt::CheckState state = item->checkState(0);
    for (int i = 0; i < item->childCount(); ++i) {
        item->child(i)->setCheckState(0, state);
        PropagateCheck(item->child(i));
    }
    m_propagating = wasPropagating;
}

void CCheckTreeCtrl::SetCheckAll(bool checked)
{
    m_propagating = true;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        PropagateCheck(topLevelItem(i));
    }
    m_propagating = false;
}

void CCheckTreeCtrl::ClearItems()
{
    m_propagating = true;
    for (QTreeWidgetItem* item : m_remembered) {
        // With the limit at 20, data of 20 stays and 21 becomes 0.
        if (item->data(0, Qt::UserRole).toInt() > kOwnedDataLimit)
            item->setData(0, Qt::UserRole, 0);
    }
    // Forgotten before clear() deletes the items, so the list never holds dangling pointers.
    m_remembered.clear();
    clear();
    m_propagating = false;
}

void CCheckTreeCtrl::OnItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_propagating || column != 0)
        return;
    // The whole subtree is updated before the signal, so listeners read final states.
    PropagateCheck(item);
    emit ChecksChanged();
}
