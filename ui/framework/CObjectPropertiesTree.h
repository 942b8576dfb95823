#pragma once
// The property tree of the selected objects' properties: categories in the
// program's own colours, and rows filed under keys (texts, or integer property
// codes kept as their decimal text) so that a dialog addresses each row by its
// code instead of keeping pointers. The tree owns the rows; the keys only
// refer to them and forget a row when it is deleted.

#include "ui/framework/CPropertyTreeCtrl.h"

#include <map>
#include <optional>
#include <set>
#include <string>

class CPropertyGridWnd : public CPropertyTreeCtrl {
    Q_OBJECT
public:
    static const QColor kCategoryBand;   // RGB(0, 90, 132)
    static const QColor kCategoryLabel;  // white

    explicit CPropertyGridWnd(unsigned style = 0, QWidget* parent = nullptr);
    ~CPropertyGridWnd() override;

    // A top-level category with the program's colours.
    CPropertyTreeItem* AddCategory(const QString& label);
    // Inserts the caller's row under parent; label and description are set
    // when not empty; a key files the row under it (replacing an earlier row
    // of that key in the files, not in the tree).
    CPropertyTreeItem* AddItem(std::unique_ptr<CPropertyTreeItem> item, CPropertyTreeItem* parent,
                               const std::optional<std::string>& key, const QString& label = {},
                               const QString& description = {});
    CPropertyTreeItem* AddItem(std::unique_ptr<CPropertyTreeItem> item, CPropertyTreeItem* parent, int key,
                               const QString& label = {}, const QString& description = {});
    template <class T>
    T* Add(std::unique_ptr<T> item, CPropertyTreeItem* parent, int key, const QString& label = {},
           const QString& description = {})
    {
        T* raw = item.get();
        return AddItem(std::move(item), parent, key, label, description) ? raw : nullptr;
    }

    CPropertyTreeItem* FindItem(const std::string& key) const;
    CPropertyTreeItem* FindItem(int key) const;
    // The key the row is filed under, empty when none.
    std::string GetItemKey(const CPropertyTreeItem* item) const;
    // That key as a number; -1 when the row has none.
    long GetItemId(const CPropertyTreeItem* item) const;
    // Deletes every row and forgets every key.
    void DeleteAll();

protected:
    void OnItemDeleting(CPropertyTreeItem& item) override;

private:
    std::map<std::string, CPropertyTreeItem*> m_keys;
    std::set<CPropertyTreeItem*> m_rows;
};
