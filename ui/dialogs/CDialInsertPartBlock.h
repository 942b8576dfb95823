#pragma once
// "Insert Block from Part libraries": the part-library folder's tree of
// folders and library files, the parts (blocks) of the chosen library as
// thumbnails, and the placement of the insert dialog; with "Insert multiple
// parts" the chosen part is inserted again until the user stops.

#include "ui/dialogs/CDialInsertBlock.h"
#include "ui/dialogs/PartLibraryLogic.h"

#include <filesystem>
#include <vector>

class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

class CDialInsertPartBlock : public CDialInsertBlock {
    Q_OBJECT
public:
    static constexpr int kSmallThumbnail = 72;
    static constexpr int kBigThumbnail = 200;

    CDialInsertPartBlock(const std::filesystem::path& partLibraryFolder, QWidget* parent = nullptr);
    // The record keeps the last library and part; targetUnitFactor is the
    // drawing's, which parts are scaled to.
    void SetSettings(CCadDrawing& drawing, BlockInsertion& settings, double targetUnitFactor);

    QTreeWidget* LibraryTree() const { return m_tree; }
    QListWidget* PartList() const { return m_parts; }
    QCheckBox* BigIconsCheck() const { return m_bigIcons; }
    const std::vector<PartLibraryItem>& Items() const { return m_items; }

private:
    void BuildTree();
    void FillParts();
    void OnTreeSelection();

    std::filesystem::path m_folder;
    std::vector<PartLibraryItem> m_items;
    QTreeWidget* m_tree;
    QListWidget* m_parts;
    QCheckBox* m_bigIcons;
    bool m_initialised = false;
};
