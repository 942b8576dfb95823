/*
 * Keeps an index of keys beside the base tree's rows: AddItem hands the row to the tree and files
 * the plain pointer it gets back, FindItem goes from key to row, and GetItemKey searches the other
 * way. The tree calls OnItemDeleting for each row it drops, which takes the row out of the index
 * before it is destroyed. Integer keys live in the same map as their decimal text, so 42 and "42"
 * name one row.
 */
#include "ui/framework/CObjectPropertiesTree.h"

#include <cstdlib>

const QColor CPropertyGridWnd::kCategoryBand(0, 90, 132);
const QColor CPropertyGridWnd::kCategoryLabel(255, 255, 255);

CPropertyGridWnd::CPropertyGridWnd(unsigned style, QWidget* parent) : CPropertyTreeCtrl(style, parent)
{
    setObjectName("CPropertyGridWnd");
    SetFaceMargin(false);
}

CPropertyGridWnd::~CPropertyGridWnd()
{
    // The rows go while the files can still forget them.
    DeleteAll();
}

CPropertyTreeItem* CPropertyGridWnd::AddCategory(const QString& label)
{
    // Without a parent the row goes straight under the tree's root, and that place is what makes
    // it a category. It is entered in neither m_rows nor m_keys.
    CPropertyTreeItem* item = InsertItem(std::make_unique<CPropertyTreeItem>());
    if (!item)
        return nullptr;
    item->SetCategoryColors(kCategoryBand, kCategoryLabel);
    item->SetLabelText(label);
    return item;
}

CPropertyTreeItem* CPropertyGridWnd::AddItem(std::unique_ptr<CPropertyTreeItem> item, CPropertyTreeItem* parent,
                                             const std::optional<std::string>& key, const QString& label,
                                             const QString& description)
{
    CPropertyTreeItem* row = InsertItem(std::move(item), parent);
    if (!row)
        return nullptr;
    if (!label.isEmpty())
        row->SetLabelText(label);
    if (!description.isEmpty())
        row->SetInfoText(description);
    if (key)
        m_keys[*key] = row;
    m_rows.insert(row);
    return row;
}

CPropertyTreeItem* CPropertyGridWnd::AddItem(std::unique_ptr<CPropertyTreeItem> item, CPropertyTreeItem* parent,
                                             int key, const QString& label, const QString& description)
{
    return AddItem(std::move(item), parent, std::to_string(key), label, description);
}

CPropertyTreeItem* CPropertyGridWnd::FindItem(const std::string& key) const
{
    const auto it = m_keys.find(key);
    return it == m_keys.end() ? nullptr : it->second;
}

CPropertyTreeItem* CPropertyGridWnd::FindItem(int key) const
{
    return FindItem(std::to_string(key));
}

std::string CPropertyGridWnd::GetItemKey(const CPropertyTreeItem* item) const
{
    for (const auto& [key, row] : m_keys)
        if (row == item)
            return key;
    return {};
}

long CPropertyGridWnd::GetItemId(const CPropertyTreeItem* item) const
{
    const std::string key = GetItemKey(item);
    // A text key reads as strtol finds it: "12ab" gives 12 and "abc" gives 0, so the number
    // identifies only rows filed under integers.
    return key.empty() ? -1 : std::strtol(key.c_str(), nullptr, 10);
}

void CPropertyGridWnd::DeleteAll()
{
    DeleteAllItems();
    m_keys.clear();
    m_rows.clear();
}

void CPropertyGridWnd::OnItemDeleting(CPropertyTreeItem& item)
{
    m_rows.erase(&item);
    // A row does not know its key, so the whole map is walked.
    for (auto it = m_keys.begin(); it != m_keys.end();)
        it = it->second == &item ? m_keys.erase(it) : std::next(it);
}
