// The model's headers come before Qt's, whose keyword macros they would meet.
#include "cad/commands/CadViewCore.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/Reporter.h"

#include "ui/dialogs/BlockDialogLogic.h"
#include "ui/dialogs/BlockPreview.h"
#include "ui/dialogs/CDialBlocksManager.h"
#include "ui/framework/CDialInputValue.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kCurrentFileMessage = 63793;
constexpr int kNothingUnusedMessage = 63795;
constexpr int kNameInUseMessage = 64014;
// The values are column positions and must match the order of the header labels in MakeBlockList.
enum Column { kName = 0, kDescription, kInBlocks, kInInserts };

// Builds the list used on both sides, for the open drawing and for the browsed file, so that
// FillBlockList and SelectedBlock work on either.
QTreeWidget* MakeBlockList(int id, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    CContextDialog::SetControlId(list, id);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("Ref. in Blocks"),
                           QStringLiteral("Ref. in Inserts")});
    const int widths[] = {80, 80, 80, 78};
    for (int c = 0; c < 4; ++c)
        list->setColumnWidth(c, widths[c]);
    list->headerItem()->setTextAlignment(kInBlocks, Qt::AlignHCenter);
    list->headerItem()->setTextAlignment(kInInserts, Qt::AlignHCenter);
    return list;
}

// Refilling drops the old rows together with their selection. Without curves, as before a file has
// been browsed, the list stays empty.
void FillBlockList(QTreeWidget* list, const CQVKCurves* curves)
{
    list->clear();
    if (!curves)
        return;
    for (const BlockRow& row : BlockRows(*curves)) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(kName, QString::fromStdString(row.name));
        item->setText(kDescription, QString::fromStdString(row.description));
        item->setText(kInBlocks, QString::number(row.inBlocks));
        item->setText(kInInserts, QString::number(row.inInserts));
        item->setTextAlignment(kInBlocks, Qt::AlignHCenter);
        item->setTextAlignment(kInInserts, Qt::AlignHCenter);
        // The row keeps the block's index in its table, which need not equal the row's position.
        // Such an index holds only while the table is unchanged, so the handlers refill the list
        // after changing the drawing's blocks.
        item->setData(kName, Qt::UserRole, row.index);
    }
}

// The block of the list's selected row; null when none.
CBlockDef* SelectedBlock(const QTreeWidget* list, const CQVKCurves* curves)
{
    // The current item alone is not enough, because a tree can have a current row that is not
    // selected.
    const QTreeWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected() || !curves || !curves->GetBlockTable())
        return nullptr;
    return curves->GetBlockTable()->GetAt(item->data(kName, Qt::UserRole).toInt());
}

// Two paths match when they differ only in letter case, as "D:/Plan.vk1" and "d:/plan.vk1" do. An
// empty first path matches nothing, not even another empty one.
bool SameFile(const std::string& a, const std::string& b)
{
    return !a.empty() && QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The left side shows the open drawing and the right side a file read into m_file. Each has a
// list, a preview and a text of nested blocks that follow its selected row, and Import carries a
// block from right to left.
CDialBlocksManager::CDialBlocksManager(CadViewCore& core, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_core(core)
{
    setWindowTitle(QStringLiteral("Blocks manager"));
    m_drawingList = MakeBlockList(2047, this);
    m_drawingPreview = new CBlockPreview(this);
    SetControlId(m_drawingPreview, 2048);
    m_drawingNested = new QPlainTextEdit(this);
    m_drawingNested->setReadOnly(true);
    SetControlId(m_drawingNested, 2049);
    m_remove = new QPushButton(QStringLiteral("Remove selected Block (only for unused blocks!)"), this);
    SetControlId(m_remove, 2056);
    m_removeUnused = new QPushButton(QStringLiteral("Remove All unused Blocks"), this);
    SetControlId(m_removeUnused, 2057);
    m_rename = new QPushButton(QStringLiteral("Rename selected block (only for unused blocks!)"), this);
    SetControlId(m_rename, 2058);
    m_browse = new QPushButton(QStringLiteral("Browse"), this);
    SetControlId(m_browse, 1200);
    m_path = new QLabel(this);
    SetControlId(m_path, 1935);
    m_fileList = MakeBlockList(2050, this);
    m_filePreview = new CBlockPreview(this);
    SetControlId(m_filePreview, 2051);
    m_fileNested = new QPlainTextEdit(this);
    m_fileNested->setReadOnly(true);
    SetControlId(m_fileNested, 2052);
    m_import = new QPushButton(QStringLiteral("<- &Import-Update selected Block"), this);
    SetControlId(m_import, 1012);
    m_overwrite = new QCheckBox(QStringLiteral("Overwrite homonymous blocks when exporting"), this);
    SetControlId(m_overwrite, 1141);
    m_overwrite->setChecked(true);
    m_overwriteNested = new QCheckBox(QStringLiteral("Overwrite also homonymous nested blocks"), this);
    SetControlId(m_overwriteNested, 1142);
    m_overwriteNested->setChecked(true);
    auto* exitButton = new QPushButton(QStringLiteral("&Exit"), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Blocks included in current drawing:"), this));
    left->addWidget(m_drawingList, 1);
    auto* leftBox = new QGroupBox(QStringLiteral(" Selected block preview : "), this);
    auto* leftBoxLayout = new QHBoxLayout(leftBox);
    leftBoxLayout->addWidget(m_drawingPreview, 1);
    leftBoxLayout->addWidget(m_drawingNested, 1);
    left->addWidget(leftBox);
    left->addWidget(m_remove);
    left->addWidget(m_removeUnused);
    left->addWidget(m_rename);
    auto* right = new QVBoxLayout;
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Blocks included in file :"), this));
    fileRow->addWidget(m_browse);
    right->addLayout(fileRow);
    right->addWidget(m_path);
    right->addWidget(m_fileList, 1);
    auto* rightBox = new QGroupBox(QStringLiteral(" Selected block preview : "), this);
    auto* rightBoxLayout = new QHBoxLayout(rightBox);
    rightBoxLayout->addWidget(m_filePreview, 1);
    rightBoxLayout->addWidget(m_fileNested, 1);
    right->addWidget(rightBox);
    right->addWidget(m_import);
    right->addWidget(m_overwrite);
    right->addWidget(m_overwriteNested);
    auto* sides = new QHBoxLayout;
    sides->addLayout(left);
    sides->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exitButton);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sides);
    layout->addLayout(buttons);

    // The question is held in a member that OnRename calls. An empty answer stands for cancelling,
    // so clearing the field and pressing Cancel have the same effect.
    askNewName = [this](const QString& oldName) {
        CDialInputText input(this);
        input.m_prompt = QStringLiteral("New Block name :");
        input.m_value = oldName;
        return input.exec() == QDialog::Accepted ? input.m_value : QString();
    };

    connect(m_drawingList, &QTreeWidget::itemSelectionChanged, this, &CDialBlocksManager::UpdateDrawingSide);
    connect(m_fileList, &QTreeWidget::itemSelectionChanged, this, &CDialBlocksManager::UpdateFileSide);
    // A double click runs the same import as the button, without going through the button's
    // enabled state.
    connect(m_fileList, &QTreeWidget::itemDoubleClicked, this, &CDialBlocksManager::OnImport);
    connect(m_remove, &QPushButton::clicked, this, &CDialBlocksManager::OnRemove);
    connect(m_removeUnused, &QPushButton::clicked, this, &CDialBlocksManager::OnRemoveUnused);
    connect(m_rename, &QPushButton::clicked, this, &CDialBlocksManager::OnRename);
    connect(m_browse, &QPushButton::clicked, this, &CDialBlocksManager::OnBrowse);
    connect(m_import, &QPushButton::clicked, this, &CDialBlocksManager::OnImport);
    // The nested option follows the main one both ways and is locked while that is off, so nested
    // blocks cannot be set to overwrite when the main option is not.
    connect(m_overwrite, &QCheckBox::toggled, this, [this](bool on) {
        m_overwriteNested->setChecked(on);
        m_overwriteNested->setEnabled(on);
    });
    // The buttons apply their changes to the drawing at once. Leaving with a rejected result
    // therefore undoes nothing.
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);

    // Filling also sets the first state of the buttons: with no rows selected, Remove, Rename and
    // Import start disabled.
    FillDrawingList();
    FillFileList();
}

CDialBlocksManager::~CDialBlocksManager() = default;

void CDialBlocksManager::FillDrawingList()
{
    FillBlockList(m_drawingList, m_core.GetCurves());
    // Called directly, so that the preview, the nested text and the buttons are reset even if
    // clearing the list signals no change of selection.
    UpdateDrawingSide();
}

void CDialBlocksManager::FillFileList()
{
    FillBlockList(m_fileList, m_file ? m_file->GetCurves() : nullptr);
    UpdateFileSide();
}

// Runs on each change of selection and after each refill. Without a selected block it empties the
// preview and the nested text and disables both buttons.
void CDialBlocksManager::UpdateDrawingSide()
{
    CBlockDef* block = SelectedBlock(m_drawingList, m_core.GetCurves());
    m_drawingNested->setPlainText(block ? QString::fromStdString(NestedBlocksText(*block)) : QString());
    m_drawingPreview->SetEntities(block ? block->entities.get() : nullptr);
    // The counts as the row shows them.
    const QTreeWidgetItem* row = block ? m_drawingList->currentItem() : nullptr;
    // Counts of 0 and 0 enable Remove and Rename, while 2 in blocks and 0 in inserts disable them.
    // The counts are read from the row's text, so they are as fresh as the last FillDrawingList.
    const bool unused = row && row->text(kInBlocks).toLongLong() + row->text(kInInserts).toLongLong() == 0;
    m_remove->setEnabled(unused);
    m_rename->setEnabled(unused);
}

void CDialBlocksManager::UpdateFileSide()
{
    CBlockDef* block = SelectedBlock(m_fileList, m_file ? m_file->GetCurves() : nullptr);
    m_fileNested->setPlainText(block ? QString::fromStdString(NestedBlocksText(*block)) : QString());
    m_filePreview->SetEntities(block ? block->entities.get() : nullptr);
    // Unlike removing and renaming, importing does not depend on the reference counts; a selected
    // block is enough.
    m_import->setEnabled(block != nullptr);
}

void CDialBlocksManager::OnRemove()
{
    const QTreeWidgetItem* row = m_drawingList->currentItem();
    // The button's state carries the rule that only unused blocks may be removed, so it is tested
    // here instead of counting the references again.
    if (!row || !m_remove->isEnabled())
        return;
    CBlocksManagerLogic(m_core).RemoveBlock(row->data(kName, Qt::UserRole).toInt());
    // The removed block may still be in the preview and its row still holds an index, so the list
    // is rebuilt straight away.
    FillDrawingList();
}

void CDialBlocksManager::OnRemoveUnused()
{
    // A result of 0 means that nothing was removed. The user is told, and the list stays valid as
    // it is.
    if (CBlocksManagerLogic(m_core).RemoveUnusedBlocks() == 0) {
        GetReporter().ShowMessage(kNothingUnusedMessage, "No block can be deleted, all the blocks are referenced",
                                  MessageType::Information);
        return;
    }
    FillDrawingList();
}

void CDialBlocksManager::OnRename()
{
    const QTreeWidgetItem* row = m_drawingList->currentItem();
    // Rename follows the same rule for unused blocks as Remove, and also needs a function to ask
    // for the name.
    if (!row || !m_rename->isEnabled() || !askNewName)
        return;
    const std::string newName = askNewName(row->text(kName)).toStdString();
    if (newName.empty())
        return;
    // Only a completed rename goes on to the refill. A name already in use is reported, and an
    // unchanged one ends silently.
    switch (CBlocksManagerLogic(m_core).RenameBlock(row->data(kName, Qt::UserRole).toInt(), newName)) {
    case BlockRenameResult::NameInUse:
        GetReporter().ShowMessage(kNameInUseMessage,
                                  "Impossible to rename the block, found a block named '" + newName +
                                      "' in current drawing",
                                  MessageType::Information);
        return;
    case BlockRenameResult::Unchanged: return;
    case BlockRenameResult::Renamed: break;
    }
    FillDrawingList();
    // The refill dropped the selection, so the renamed block is looked up by its new name and
    // selected again. Letter case is ignored, so a row whose name differs only in case is found
    // too.
    for (int i = 0; i < m_drawingList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_drawingList->topLevelItem(i);
        if (item->text(kName).compare(QString::fromStdString(newName), Qt::CaseInsensitive) == 0) {
            m_drawingList->setCurrentItem(item);
            // SelectedBlock needs the row to be both current and selected, so both are set.
            item->setSelected(true);
            break;
        }
    }
}

// Reads another drawing for the right side. Cancelling, choosing the open drawing or failing to
// read the file each leave the file listed before in place.
void CDialBlocksManager::OnBrowse()
{
    const std::string path = GetReporter().ChooseFileToOpen(m_filePath, "Varnok file (*.vk1)|*.vk1||");
    if (path.empty())
        return;
    const CCadDrawing* current = m_core.Host().GetDrawing();
    // Importing from the drawing being edited would make it both source and target, so its own
    // path is turned away before loading.
    if (current && SameFile(path, current->filePath)) {
        GetReporter().ShowMessage(kCurrentFileMessage, "You selected the current file!\nAction cancelled.",
                                  MessageType::Error);
        return;
    }
    // The file is loaded into a local drawing and moved into m_file only on success, so a failed
    // read cannot harm the one on display.
    auto drawing = std::make_unique<CCadDrawing>();
    drawing->Attach("", nullptr);
    if (drawing->LoadFile(path) == 0 || !drawing->GetCurves()) {
        // The file listed before stays.
        ReportUnreadableDrawing(path);
        return;
    }
    // Assigning releases the previous drawing, to which the rows and the preview still refer.
    // FillFileList has to follow before anything uses them again.
    m_file = std::move(drawing);
    m_filePath = path;
    m_path->setText(QString::fromStdString(path));
    FillFileList();
}

void CDialBlocksManager::OnImport()
{
    // The selection is checked here as well as in the button, because a double click also leads to
    // this point.
    const CBlockDef* block = SelectedBlock(m_fileList, m_file ? m_file->GetCurves() : nullptr);
    if (!block)
        return;
    // The two check boxes add up to the mode: neither gives 0, overwriting alone 1, and
    // overwriting with nested blocks 2. The order of BlockImportMode must match these values.
    const int mode = (m_overwrite->isChecked() ? 1 : 0) + (m_overwriteNested->isChecked() ? 1 : 0);
    CBlocksManagerLogic(m_core).ImportBlock(*block, static_cast<BlockImportMode>(mode));
    m_imported = true;
    // Only the drawing's list is rebuilt, since the import can add blocks and change the counts
    // there. The file's list keeps its selection, ready for the next import.
    FillDrawingList();
}
