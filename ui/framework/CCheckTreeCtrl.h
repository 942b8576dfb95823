#pragma once
// A tree with check boxes whose checks reach every item below: checking a group by
// mouse or space bar checks all the parts under it, at every depth; unchecking one
// part leaves its group as it was. The owner hears every change the user makes.

#include <QTreeWidget>

#include <vector>

class CCheckTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // Item data above this is a handle of the owner's, reset when the items go.
    static constexpr int kOwnedDataLimit = 20;

    explicit CCheckTreeCtrl(QWidget* parent = nullptr);
    ~CCheckTreeCtrl() override;

    // A checkable item under parent (null: a root) carrying data; remembered when
    // remember is set.
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& text, int data, bool remember);
    // The item's check state, copied to every item below it, depth first.
    void PropagateCheck(QTreeWidgetItem* item);
    void SetCheckAll(bool checked);
    // Resets the data of remembered items above the limit, forgets them and deletes
    // every item.
    void ClearItems();
    const std::vector<QTreeWidgetItem*>& RememberedItems() const { return m_remembered; }
    static bool IsChecked(const QTreeWidgetItem* item) { return item->checkState(0) == Qt::Checked; }

signals:
    // After a check change made by the user.
    void ChecksChanged();

private:
    void OnItemChanged(QTreeWidgetItem* item, int column);
    std::vector<QTreeWidgetItem*> m_remembered;
    bool m_propagating = false;
};
