// The model's headers come before Qt's, whose keyword macros they would meet.
#include "cad/commands/draw/InsertionSettings.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"

#include "ui/dialogs/BlockDialogLogic.h"
#include "ui/dialogs/BlockPreview.h"
#include "ui/dialogs/CDialInsertPartBlock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kThumbnailMargin = 5;

}  // namespace

// Puts the library browser on top of the controls the base dialog has already built. Signals are
// connected here, but the tree and the list stay empty until SetSettings fills them.
CDialInsertPartBlock::CDialInsertPartBlock(const std::filesystem::path& partLibraryFolder, QWidget* parent)
    : CDialInsertBlock(parent), m_folder(partLibraryFolder)
{
    setWindowTitle(QStringLiteral("Insert Block from Part libraries"));
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    SetControlId(m_tree, 2077);
    m_parts = new QListWidget(this);
    m_parts->setViewMode(QListView::IconMode);
    m_parts->setSelectionMode(QAbstractItemView::SingleSelection);
    m_parts->setResizeMode(QListView::Adjust);
    SetControlId(m_parts, 2109);
    m_bigIcons = new QCheckBox(QStringLiteral("Show big icons"), this);
    SetControlId(m_bigIcons, 1147);
    // The parts come from the tree: the name list and its file button are not used here.
    BlockCombo()->hide();
    BrowseButton()->hide();
    PathText()->hide();
    RepeatCheck()->show();

    auto* libraries = new QVBoxLayout;
    libraries->addWidget(new QLabel(QStringLiteral("Part libraries :"), this));
    libraries->addWidget(m_tree, 1);
    auto* parts = new QVBoxLayout;
    parts->addWidget(new QLabel(QStringLiteral("Parts included in the selected Library : "), this));
    parts->addWidget(m_parts, 1);
    parts->addWidget(m_bigIcons);
    auto* browser = new QHBoxLayout;
    browser->addLayout(libraries, 1);
    browser->addLayout(parts, 2);
    // The cast relies on the base constructor having installed a QVBoxLayout. Index 0 places the
    // browser above the placement controls.
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, browser, 1);

    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CDialInsertPartBlock::OnTreeSelection);
    // Opening a folder also makes it the current item, which leads to OnTreeSelection through the
    // selection signal.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (m_initialised)
            m_tree->setCurrentItem(item);
    });
    // The row goes both to the record, for the next opening, and to the base dialog, which holds
    // the chosen block. SetSettings chooses the remembered part itself, so this stays silent until
    // it has finished.
    connect(m_parts, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_initialised)
            return;
        Settings()->partItem = row;
        ChooseListed(row);
    });
    connect(m_parts, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    // Thumbnails are drawn at their final size, so a change of size refills the whole list;
    // afterwards a part has to be picked again.
    connect(m_bigIcons, &QCheckBox::toggled, this, [this] { FillParts(); });
}

// The base call comes first because BuildTree and FillParts read the record through Settings().
// While m_initialised is false the handlers leave the record alone; otherwise selecting the
// remembered library could reset partItem to -1 before it is read below.
void CDialInsertPartBlock::SetSettings(CCadDrawing& drawing, BlockInsertion& settings, double targetUnitFactor)
{
    CDialInsertBlock::SetSettings(drawing, settings);
    MarkPartLibrary(targetUnitFactor);
    ClearSource();
    m_initialised = false;
    BuildTree();
    FillParts();
    // The library may have changed since the row was stored: a remembered row 7 in a list of 5
    // parts chooses nothing. The row handler is still off here, hence the direct call to
    // ChooseListed.
    if (settings.partItem >= 0 && settings.partItem < m_parts->count()) {
        m_parts->setCurrentRow(settings.partItem);
        ChooseListed(settings.partItem);
    }
    m_initialised = true;
}

// Turns the flat scan result into tree nodes. The vector made runs parallel to m_items, so an item
// with parent 2 hangs under made[2]; a parent must therefore come before its children in the scan.
// A negative parent means a top-level node.
void CDialInsertPartBlock::BuildTree()
{
    const QSignalBlocker quiet(m_tree);
    m_tree->clear();
    m_items = ScanPartLibrary(m_folder);
    std::vector<QTreeWidgetItem*> made;
    const int remembered = Settings() ? Settings()->libraryItem : 0;
    for (const PartLibraryItem& item : m_items) {
        QTreeWidgetItem* node = item.parent < 0 ? new QTreeWidgetItem(m_tree)
                                                : new QTreeWidgetItem(made[static_cast<std::size_t>(item.parent)]);
        node->setText(0, QString::fromStdString(item.name));
        // The node carries the item's number, not its position; FillParts looks the position up
        // again from it.
        node->setData(0, Qt::UserRole, item.number);
        made.push_back(node);
        if (item.number == remembered) {
            m_tree->setCurrentItem(node);
            m_tree->scrollToItem(node);
        }
    }
}

void CDialInsertPartBlock::OnTreeSelection()
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!m_initialised || !item || !Settings())
        return;
    Settings()->libraryItem = item->data(0, Qt::UserRole).toInt();
    // The stored row belonged to the library shown before and means nothing in the new one.
    Settings()->partItem = -1;
    FillParts();
}

// Rebuilds the thumbnails from the current tree node. A folder, a missing node or an unreadable
// file ends with an empty list and no source.
void CDialInsertPartBlock::FillParts()
{
    // Clearing the list would otherwise report row -1 and overwrite the remembered part in the
    // record.
    const QSignalBlocker quiet(m_parts);
    m_parts->clear();
    const QTreeWidgetItem* node = m_tree->currentItem();
    const int index = node ? FindPartLibraryItem(m_items, node->data(0, Qt::UserRole).toInt()) : -1;
    if (index < 0 || m_items[static_cast<std::size_t>(index)].IsFolder()) {
        ClearSource();
        return;
    }
    // An unreadable library lists no parts (the message names it).
    if (!UseFile(m_items[static_cast<std::size_t>(index)].path.string())) {
        ClearSource();
        return;
    }
    const int size = m_bigIcons->isChecked() ? kBigThumbnail : kSmallThumbnail;
    m_parts->setIconSize(QSize(size, size));
    // Read only after UseFile has succeeded, so that the thumbnails come from the library just
    // chosen.
    const CQVKCurves* curves = Settings()->library ? Settings()->library->GetCurves() : nullptr;
    const CBlockTable* table = curves ? curves->GetBlockTable() : nullptr;
    // The list holds the listed blocks in table order, sorted by name without regard to case.
    for (int block : ListedBlockIndexes(table)) {
        CBlockDef* def = table->GetAt(block);
        const QImage picture = DrawBlockPicture(def->entities.get(), size, size, kThumbnailMargin);
        auto* entry = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)), QString::fromStdString(def->name));
        // ChooseListed works by row, not by this table index, so the entries must keep the order
        // of the base dialog's list; sorting the widget would make a click choose another block.
        entry->setData(Qt::UserRole, block);
        m_parts->addItem(entry);
    }
    // Nothing chosen until a part is picked.
    ChooseListed(-1);
}
