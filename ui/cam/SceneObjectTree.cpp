/*
 * Copies a two-level list of scene items into a check tree and builds such a list again from the
 * tree. Text, number and tick make the round trip through the tree items; the icon goes one way
 * only. Children of children are not shown.
 */
#include "ui/cam/SceneObjectTree.h"

#include "ui/framework/CCheckTreeCtrl.h"

#include <QIcon>
#include <QStyle>

void FillSceneObjectTree(CCheckTreeCtrl& tree, const std::vector<C3DObjectTreeItem>& items)
{
    tree.ClearItems();
    const QIcon icons[3] = {tree.style()->standardIcon(QStyle::SP_DirIcon),
                            tree.style()->standardIcon(QStyle::SP_FileIcon),
                            tree.style()->standardIcon(QStyle::SP_FileDialogContentsView)};
    for (const C3DObjectTreeItem& root : items) {
        QTreeWidgetItem* group = tree.AddItem(nullptr, QString::fromStdString(root.text), root.data, false);
        group->setIcon(0, icons[0]);
        group->setCheckState(0, root.checked ? Qt::Checked : Qt::Unchecked);
        for (const C3DObjectTreeItem& child : root.children) {
            QTreeWidgetItem* item = tree.AddItem(group, QString::fromStdString(child.text), child.data, false);
            // Only image 2 selects the third icon; every other value falls back to the file icon,
            // so an unexpected number cannot index past the array.
            item->setIcon(0, icons[child.image == 2 ? 2 : 1]);
            item->setCheckState(0, child.checked ? Qt::Checked : Qt::Unchecked);
        }
        group->setExpanded(true);
    }
}

std::vector<C3DObjectTreeItem> ReadSceneObjectTree(const CCheckTreeCtrl& tree)
{
    std::vector<C3DObjectTreeItem> items;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree.topLevelItem(i);
        // The number is read from Qt::UserRole, so reading back relies on AddItem keeping the data
        // there.
        C3DObjectTreeItem root{group->text(0).toStdString(),
                               0,
                               group->data(0, Qt::UserRole).toInt(),
                               CCheckTreeCtrl::IsChecked(group),
                               {}};
        for (int k = 0; k < group->childCount(); ++k) {
            QTreeWidgetItem* child = group->child(k);
            // The second field is a fixed 1 for each child, not recovered from the icon shown.
            root.children.push_back({child->text(0).toStdString(),
                                     1,
                                     child->data(0, Qt::UserRole).toInt(),
                                     CCheckTreeCtrl::IsChecked(child),
                                     {}});
        }
        items.push_back(std::move(root));
    }
    return items;
}
