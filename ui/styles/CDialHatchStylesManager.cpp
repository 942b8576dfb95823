// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"

#include "ui/styles/CDialHatchStylesManager.h"

#include "platform/base/Reporter.h"
#include "ui/framework/EditControls.h"
#include "ui/styles/CDialHatchStyleSheet.h"
#include "ui/styles/StyleListWidgets.h"
#include "ui/styles/StylePreviewImage.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {
constexpr int kPreviewSide = 50;
// m_angle is in radians while the angle field works in degrees: exec() multiplies by this constant
// and accept() by its inverse. An m_angle of 0.785398 is handed to the field as 45, and 45 comes
// back as 0.785398.
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;
constexpr const char* kRootText = "All";
// Stored in each tree item under Qt::UserRole. Items are told apart by this mark and not by their
// text, so a family that happens to be called "All" is still a family.
constexpr int kRootData = -1;
constexpr int kFamilyData = 1;

constexpr int kNewFamily = 1879;
constexpr int kDeleteFamily = 1880;
constexpr int kImport = 1008;
const QSize kIconSize(kPreviewSide, kPreviewSide);
// The 50 pixel picture sits in a cell of 100 by 80, which leaves room around it.
const QSize kGridSize(kPreviewSide + 50, kPreviewSide + 30);

// Builds the rows of either list. A null table gives no rows, and an empty family means no filter.
// Families match by StyleNameKey, so two spellings with the same key count as one family.
std::vector<StyleListEntry> Entries(const CHatchStyleTable* table, const std::string& family)
{
    std::vector<StyleListEntry> out;
    for (int i = 0; table && i < table->GetSize(); ++i) {
        const CHatchStyle* s = table->GetAt(i);
        // The index test must stay first: the short circuit keeps s from being dereferenced for an
        // index that is not valid.
        if (!table->IsValidIndex(i) || (!family.empty() && StyleNameKey(s->family) != StyleNameKey(family)))
            continue;
        // The table index travels with the entry because the sort below breaks the link between
        // row and position: "Brick" at 0 and "Ansi" at 1 come out as Ansi with 1, then Brick with
        // 0.
        out.push_back({s->name, s->description, i, DrawHatchStylePreview(*s, kPreviewSide, kPreviewSide)});
    }
    std::sort(out.begin(), out.end(), [](const StyleListEntry& a, const StyleListEntry& b) {
        return StyleNameKey(a.name) < StyleNameKey(b.name);
    });
    return out;
}
}  // namespace

// Builds the controls first and connects them afterwards, since the connections look buttons up by
// id. The tree and the lists stay empty until exec() fills them.
CDialHatchStylesManager::CDialHatchStylesManager(CHatchStyleTable& global, const std::filesystem::path& folder,
                                                 const CLinePatternTable& patterns, const CSymbolLibrary& symbols,
                                                 QWidget* parent)
    : CStyleManagerDialogOf(kTemplateId, kNew, kModifyGlobal, parent, global, folder), m_patterns(patterns),
      m_symbols(symbols)
{
    setObjectName("HatchStylesManager");
    setWindowTitle(tr("Hatch styles manager"));
    // A public member, so a caller can put another source of the path in its place. Cancelling the
    // file dialog gives an empty path, which ImportPatFile() takes as nothing to do.
    m_choosePatFile = [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, QString(), QStringLiteral("*.pat"), tr("Hatch Style file .pat (*.pat)"));
        return std::filesystem::path(file.toStdString());
    };
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Style families :")), 0, 0);
    m_tree = new QTreeWidget;
    m_tree->setObjectName("Families");
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree, 1, 0, 4, 1);
    layout->addWidget(new QLabel(tr("Hatch styles included in selected Family:")), 0, 1);
    m_globalList = MakeList("GlobalStyles", kIconSize, kGridSize);
    layout->addWidget(m_globalList, 1, 1, 4, 1);
    const auto addButton = [&](int id, const char* text, int row, int column) {
        AddButton(layout, id, text, row, column);
    };
    addButton(kNewFamily, "New Family", 5, 0);
    addButton(kDeleteFamily, "Delete selected Family", 6, 0);
    addButton(kNew, "New Hatch Style", 1, 2);
    addButton(kModifyGlobal, "Modify Hatch Style", 2, 2);
    addButton(kRemoveGlobal, "Remove Hatch Style", 3, 2);
    addButton(kCloneGlobal, "Clone Hatch Style", 4, 2);
    addButton(kImport, "Import from .PAT file...", 5, 2);
    addButton(kAddToDrawing, "Add to current drawing", 6, 2);
    layout->addWidget(new QLabel(tr("Current drawing Hatch styles")), 7, 0);
    m_drawingList = MakeList("DrawingStyles", kIconSize, kGridSize);
    layout->addWidget(m_drawingList, 8, 0, 4, 2);
    addButton(kModifyDrawing, "Modify Hatch Style", 8, 2);
    addButton(kRemoveFromDrawing, "Remove from drawing", 9, 2);
    addButton(kCloneDrawing, "Clone Hatch Style", 10, 2);
    addButton(kAddToGlobal, "Add to Global Styles", 11, 2);
    layout->addWidget(new QLabel(tr("Current object Hatch pattern rotation angle:")), 12, 0);
    m_angleEdit = new CEditReal(this);
    m_angleEdit->setObjectName("Angle");
    layout->addWidget(m_angleEdit, 12, 1);
    layout->addWidget(new QLabel(tr("Current object Hatch pattern scale factor:")), 13, 0);
    m_scaleEdit = new CEditRealPositive(this);
    m_scaleEdit->setObjectName("Scale");
    layout->addWidget(m_scaleEdit, 13, 1);
    QDialogButtonBox* buttons = AddDialogButtons(layout, 14, 3);
    // Enter finishes a family name and never closes the dialog.
    for (QAbstractButton* b : buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(b))
            push->setAutoDefault(false);
    ConnectButtons();
    const std::pair<int, void (CDialHatchStylesManager::*)()> familyActions[] = {
        {kNewFamily, &CDialHatchStylesManager::OnNewFamily},
        {kDeleteFamily, &CDialHatchStylesManager::OnDeleteFamily},
        {kImport, &CDialHatchStylesManager::ImportPatFile}};
    for (const auto& [id, action] : familyActions)
        connect(Button(id), &QPushButton::clicked, this, action);
    // Push buttons inside a dialog start out as auto-default, and Enter would then click one of
    // them. This has to run after the last addButton call, or later buttons would be missed.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->objectName().startsWith(QStringLiteral("Button")))
            b->setAutoDefault(false);
    // The family selected filters the upper list and also decides whether a drawing style may be
    // added to the global ones (CanAddToGlobal), so the drawing's buttons are refreshed too.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        FillGlobal(false);
        UpdateFamilyButtons();
        UpdateDrawingButtons();
    });
    // Qt emits itemChanged for changes made by code as well as by the user. Code here that creates
    // or resets items therefore blocks the tree's signals, or it would be handled as a rename.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnFamilyRenamed(item); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, Qt::UserRole).toInt() == kFamilyData) {
            // The old name has to be kept before editing starts: when itemChanged arrives, the
            // item already holds the new text.
            m_editedFamily = item->text(0);
            m_newFamily = false;
            m_tree->editItem(item);
        }
    });
}

// Empty when "All" or nothing is selected. Entries() reads that as no filter, while the family
// commands read it as not available. An item can be current without being selected, hence both
// tests.
std::string CDialHatchStylesManager::GetSelectedFamily() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->isSelected() || item->data(0, Qt::UserRole).toInt() != kFamilyData)
        return std::string();
    return item->text(0).toStdString();
}

// Rebuilds the tree with "All" selected. Signals are blocked meanwhile, so the selection handler
// does not run and the caller must refill the global list itself.
void CDialHatchStylesManager::FillTree()
{
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    auto* root = new QTreeWidgetItem(m_tree, {QString(kRootText)});
    root->setData(0, Qt::UserRole, kRootData);
    std::vector<std::string> families = m_logic.Global().GetFamilies();
    std::sort(families.begin(), families.end());
    // unique() only drops neighbours, so it relies on the sort above. The comparison is exact:
    // names differing in case stay separate items.
    families.erase(std::unique(families.begin(), families.end()), families.end());
    for (const std::string& f : families) {
        auto* item = new QTreeWidgetItem(root, {QString::fromStdString(f)});
        item->setData(0, Qt::UserRole, kFamilyData);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    root->setExpanded(true);
    m_tree->setCurrentItem(root);
}

void CDialHatchStylesManager::UpdateFamilyButtons()
{
    const bool family = !GetSelectedFamily().empty();
    for (int id : {kDeleteFamily, kNew, kImport})
        Button(id)->setEnabled(family);
}

// The tree comes before the global list, because GlobalEntries() filters by the family selected in
// it.
int CDialHatchStylesManager::exec()
{
    FillTree();
    FillGlobal(false);
    UpdateFamilyButtons();
    FillDrawing(false);
    m_logic.Open();
    m_angleEdit->SetValue(m_angle * kRadToDeg, 2);
    m_scaleEdit->SetValue(m_scale, 2);
    return CContextDialog::exec();
}

std::vector<StyleListEntry> CDialHatchStylesManager::GlobalEntries() const
{
    return Entries(&m_logic.Global(), GetSelectedFamily());
}

std::vector<StyleListEntry> CDialHatchStylesManager::DrawingEntries() const
{
    // The drawing's styles are listed whatever family is selected.
    return Entries(m_logic.Drawing(), std::string());
}

// The sheet writes into style while it is open, so after false the style may already hold changes.
// A caller that needs the old values must pass a copy. Name and family can be changed for every
// kind except Drawing.
bool CDialHatchStylesManager::Edit(CHatchStyle& style, const CHatchStyleTable* list, StyleEdit kind)
{
    CDialHatchStyleSheet sheet(style, list, m_logic.Global().GetFamilies(), kind != StyleEdit::Drawing, m_patterns,
                               m_symbols, this);
    return sheet.exec() == QDialog::Accepted;
}

std::unique_ptr<CHatchStyle> CDialHatchStylesManager::MakeNewStyle() const
{
    auto style = std::make_unique<CHatchStyle>();
    style->family = GetSelectedFamily();
    return style;
}

std::string CDialHatchStylesManager::UsersQuestion(int users) const
{
    return "This Hatch Style is referenced by " + std::to_string(users) +
           " objects.\nIf you remove it Flood file will be applied\n\nDo you confirm this action?";
}

StyleAddResult CDialHatchStylesManager::AddToGlobalAt(int drawingIndex)
{
    return m_logic.AddToGlobal(drawingIndex, GetSelectedFamily());
}

// FillTree() destroys the items and goes back to "All", so the family is remembered by name and
// looked up again in the new tree.
void CDialHatchStylesManager::ShowClonedGlobal()
{
    const std::string family = GetSelectedFamily();
    FillTree();
    // The reload keeps the family shown.
    if (!family.empty())
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == kFamilyData && (*it)->text(0).toStdString() == family)
                m_tree->setCurrentItem(*it);
    FillGlobal(true);
}

// Only adds an item and opens its editor. The family reaches the logic in OnFamilyRenamed(), once
// the edited text is committed.
void CDialHatchStylesManager::OnNewFamily()
{
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    if (!root)
        return;
    QTreeWidgetItem* item = nullptr;
    {
        // Blocked just while the item is built; the selection made below must reach the handler so
        // that the lists follow.
        const QSignalBlocker block(m_tree);
        item = new QTreeWidgetItem(root, {QStringLiteral("New")});
        item->setData(0, Qt::UserRole, kFamilyData);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        root->setExpanded(true);
    }
    // Both members must be set before the editor opens, as they tell OnFamilyRenamed() to add and
    // not to rename.
    m_editedFamily.clear();
    m_newFamily = true;
    m_tree->setCurrentItem(item);
    m_tree->editItem(item);
}

// Ends the editing of both new and existing families. Changing "Brick" to "Stone" calls
// RenameFamily("Brick", "Stone"); if that is refused, the item shows "Brick" again, and a refused
// new item is removed.
void CDialHatchStylesManager::OnFamilyRenamed(QTreeWidgetItem* item)
{
    if (!item || item->data(0, Qt::UserRole).toInt() != kFamilyData)
        return;
    const std::string name = item->text(0).trimmed().toStdString();
    const bool isNew = m_newFamily;
    const std::string old = m_editedFamily.toStdString();
    m_newFamily = false;
    const bool ok = isNew ? m_logic.AddFamily(name) : m_logic.RenameFamily(old, name);
    if (!ok) {
        // A refused empty name is undone without a message, since the text speaks of a duplicate.
        if (!name.empty())
            GetReporter().ShowMessage(0, "A Family with this name already exists", MessageType::Error);
        // Without the block, setText() would emit itemChanged and enter this method again.
        const QSignalBlocker block(m_tree);
        if (isNew)
            delete item;
        else
            item->setText(0, m_editedFamily);
        return;
    }
    m_tree->setCurrentItem(item);
    FillGlobal(false);
    UpdateFamilyButtons();
}

void CDialHatchStylesManager::OnDeleteFamily()
{
    const std::string family = GetSelectedFamily();
    if (family.empty())
        return;
    // The logic decides first; the item leaves the tree only once the family is really removed.
    if (!m_logic.RemoveFamily(family)) {
        GetReporter().ShowMessage(0, "You can remove only empty Families", MessageType::Error);
        return;
    }
    delete m_tree->currentItem();
    FillGlobal(false);
    UpdateFamilyButtons();
}

void CDialHatchStylesManager::ImportPatFile()
{
    const std::string family = GetSelectedFamily();
    if (family.empty() || !m_choosePatFile)
        return;
    const std::filesystem::path file = m_choosePatFile();
    if (file.empty())
        return;
    {
        // The wait cursor starts after the file has been chosen and ends with this block, before
        // the list is refilled.
        WaitCursorScope wait;
        m_logic.ImportPatFile(file, family);
    }
    FillGlobal(false);
}

// The public results are written here and not on cancel, so a cancelled dialog leaves m_angle,
// m_scale and m_chosen as they were.
void CDialHatchStylesManager::accept()
{
    m_logic.SaveGlobal();
    m_angle = m_angleEdit->GetValue() * kDegToRad;
    m_scale = m_scaleEdit->GetValue();
    const int index = GetSelectedDrawingIndex();
    if (!GetSelectedDrawingName().empty() && index >= 0)
        m_chosen = static_cast<int16_t>(index);
    CContextDialog::accept();
}

void CDialHatchStylesManager::keyPressEvent(QKeyEvent* event)
{
    // QDialog would answer Enter by clicking the default button. Other keys, Escape among them,
    // keep their usual handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    CContextDialog::keyPressEvent(event);
}
