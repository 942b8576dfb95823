// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/drawing/CCadDrawing.h"

#include "ui/dialogs/CDialLayersManager.h"
#include "ui/dialogs/CDialLayerCategory.h"
#include "ui/framework/CDialComboChooser.h"
#include "ui/framework/CLayerListViews.h"
#include "ui/styles/CDialLineweights.h"
#include "ui/styles/CDialSelectColor.h"

#include "platform/base/Reporter.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <tuple>

namespace {

// Builds the layer manager window and turns its clicks into calls on m_logic, which holds the
// working table, the categories and the current layer. The constructor only creates and connects
// widgets; Prepare opens the logic on the drawing, and until then RefreshList and
// UpdateCurrentName return at once. After that, sort buttons, search text and tree choice meet in
// RefreshList, which hands them to the logic, has the working table rebuilt and refills the list.
// Handlers follow one pattern: read what they need from the selected rows, change the logic, then
// refresh, because a refresh may move or drop rows. Accept or Cancel on the logic ends the
// session.
constexpr int kDataRole = Qt::UserRole;
// Filled just for the file rows under XRef; elsewhere it reads back as an empty string.
constexpr int kFileRole = Qt::UserRole + 1;
// The current layer is looked up four times a second, so a change made outside the handlers here
// still reaches the label.
constexpr int kCurrentPollMs = 250;

constexpr const char* kLayersFilter = "Layers file (*.lay)|*.lay||";
constexpr const char* kCategoriesFilter = "Categories file (*.lca)|*.lca||";
constexpr int kRemoveCategoriesQuestionId = 63866;
constexpr const char* kRemoveCategoriesQuestion = "Remove actual categories as first?";
constexpr int kNotAvailableId = 0;

struct SwitchButton {
    LayerSwitch which;
    const char* name;
};
// The position in this array is part of the control id, and it also picks the row of tips in
// SwitchTip, so the two tables and the header's id range must keep the same order and length.
constexpr std::array<SwitchButton, 6> kSwitches{{
    {LayerSwitch::On, "On"},
    {LayerSwitch::Add, "Add"},
    {LayerSwitch::Lock, "Lock"},
    {LayerSwitch::Select, "Select"},
    {LayerSwitch::Snap, "Snap"},
    {LayerSwitch::Print, "Print"},
}};

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

QString SwitchTip(int index, bool on)
{
    // The second index is the state to be reached: 0 holds the "off" wording and 1 the "on"
    // wording.
    static constexpr const char* kTips[6][2] = {
        {"Turn Off ", "Turn On "},
        {"Switch to 'Add off' ", "Switch to 'Add on' "},
        {"Switch to 'Lock off' ", "Switch to 'Lock on' "},
        {"Switch to 'Select off' ", "Switch to 'Select on' "},
        {"Switch to 'Snap off' ", "Switch to 'Snap on' "},
        {"Switch to 'Print off' ", "Switch to 'Print on' "},
    };
    return QString::fromLatin1(kTips[index][on ? 1 : 0]) + QStringLiteral(" selected Layers");
}

}  // namespace

// The port lives in a function static, so it exists from the first call, even one made while other
// static objects are being set up. Returning a reference lets the program assign its dialog
// through this function.
LinePatternChooserPort& LayerLinePatternPort()
{
    static LinePatternChooserPort port;
    return port;
}

// --- choosers ---------------------------------------------------------------------

std::optional<int> CDrawingLayerChoosers::ChooseColour(std::optional<int> preset)
{
    if (!m_drawing)
        return std::nullopt;
    CDialSelectColor dialog(m_drawing->palette, m_parent);
    CSelectColorLogic& logic = dialog.Logic();
    // A layer row without a preset colour opens the dialog on code 7.
    logic.m_initialCode = preset.value_or(7);
    // A layer's own colour has to be a real one, so the choices that refer to a layer or a block
    // are hidden.
    logic.m_showByLayer = logic.m_showByBlock = 0;
    // A negative code means that nothing was picked, so even OK then counts as no choice and the
    // caller keeps the old colour.
    if (dialog.exec() != QDialog::Accepted || logic.m_chosenCode < 0)
        return std::nullopt;
    return logic.m_chosenCode;
}

std::optional<int> CDrawingLayerChoosers::ChooseLinePattern(int preset)
{
    const LinePatternChooserPort& port = LayerLinePatternPort();
    if (!m_drawing)
        return std::nullopt;
    // Calling an empty std::function would throw std::bad_function_call, so the unset port ends
    // here with a message.
    if (!port) {
        GetReporter().ShowMessage(kNotAvailableId, "The line type dialog is not available in this program.",
                                  MessageType::Information);
        return std::nullopt;
    }
    return port(m_parent, *m_drawing, preset);
}

std::optional<int> CDrawingLayerChoosers::ChooseLineweight(int /*preset*/)
{
    if (!m_drawing)
        return std::nullopt;
    CDialLineweights dialog(m_drawing->lineweights, m_parent);
    dialog.Logic().m_palette = &m_drawing->palette;
    // The dialog's result comes back through this field of the drawing, not through the dialog. It
    // is reset before each run, or a choice left from an earlier run could be returned as the new
    // one.
    m_drawing->lineweights.m_chosenCode = kLwNone;
    if (dialog.exec() != QDialog::Accepted || m_drawing->lineweights.m_chosenCode < 0)
        return std::nullopt;
    return m_drawing->lineweights.m_chosenCode;
}

std::optional<std::string> CDrawingLayerChoosers::ChooseText(const std::vector<std::string>& choices,
                                                             const std::string& current, const QRect& screenRect)
{
    return CDialComboChooser::Choose(m_parent, choices, current, screenRect);
}

// --- dialog -----------------------------------------------------------------------

CDialLayersManager::CDialLayersManager(CCadDrawing* drawing, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_drawing(drawing), m_choosers(drawing, this)
{
    // Widgets created here without a parent get the dialog as their parent once their nested
    // layout is added to the main grid. The list and tree stay empty until Prepare.
    setWindowTitle(tr("Layers manager"));
    setObjectName("CDialLayersManager");
    resize(1100, 560);
    auto* layout = new QGridLayout(this);

    // Left: the category buttons over the source tree.
    auto* left = new QVBoxLayout;
    auto* categoryRow = new QHBoxLayout;
    const std::array<std::tuple<int, const char*, const char*>, 5> categoryButtons{{
        {kNewCategory, "N", "New category"},
        {kEditCategory, "E", "Modify selected category"},
        {kRemoveCategory, "C", "Remove selected category"},
        {kLoadCategories, "c", "Load categories from external file"},
        {kSaveCategories, "S", "Save categories to external file"},
    }};
    for (const auto& [id, text, tip] : categoryButtons) {
        auto* b = new QToolButton;
        b->setText(QString::fromLatin1(text));
        b->setToolTip(QString::fromLatin1(tip));
        // The ids given here are what onClick further down uses to find the buttons again, so a
        // button without its id would never be connected.
        SetControlId(b, id);
        categoryRow->addWidget(b);
    }
    categoryRow->addStretch();
    left->addLayout(categoryRow);
    m_tree = new QTreeWidget;
    m_tree->setHeaderHidden(true);
    SetControlId(m_tree, kTree);
    left->addWidget(m_tree);
    layout->addLayout(left, 0, 0, 3, 1);

    // Top: sort, search, the state switches.
    auto* top = new QGridLayout;
    m_sortByName = new QRadioButton(tr("Sort by File name / Layer name"));
    m_sortById = new QRadioButton(tr("Sort by File name / Id layer"));
    // Set before the toggled signal is connected, so the initial choice starts no refresh.
    m_sortByName->setChecked(true);
    SetControlId(m_sortByName, kSortByName);
    SetControlId(m_sortById, kSortById);
    top->addWidget(m_sortByName, 0, 0);
    top->addWidget(m_sortById, 1, 0);
    top->addWidget(new QLabel(tr("Search :")), 0, 1);
    m_search = new QLineEdit;
    SetControlId(m_search, kSearch);
    top->addWidget(m_search, 1, 1);
    for (int i = 0; i < 6; ++i) {
        // On comes before Off to match the ids: On gets the even offset and the upper row, Off the
        // odd offset and the lower row.
        for (int on = 1; on >= 0; --on) {
            auto* b = new QToolButton;
            b->setText(Q(std::string(kSwitches[static_cast<std::size_t>(i)].name) + (on ? " On" : " Off")));
            b->setToolTip(SwitchTip(i, on != 0));
            // For "Lock Off", i is 2 and on is 0, so the id is 1851 + 4 + 1 = 1856. OnSwitch
            // reverses this sum, and the last id, "Print Off", is 1862.
            const int id = kFirstSwitch + 2 * i + (on ? 0 : 1);
            SetControlId(b, id);
            connect(b, &QToolButton::clicked, this, [this, id] { OnSwitch(id); });
            top->addWidget(b, on ? 0 : 1, 2 + i);
        }
    }
    layout->addLayout(top, 0, 1);

    m_list = new CLayerListCtrl;
    SetControlId(m_list, kList);
    layout->addWidget(m_list, 1, 1);

    auto* bottom = new QGridLayout;
    const std::array<std::pair<int, const char*>, 7> buttons{{
        {kNewLayer, "New Layer"},
        {kRemove, "Remove selected"},
        {kSelectAll, "Select All"},
        {kUnselectAll, "Unselect All"},
        {kSaveLayers, "Save Layers to file"},
        {kLoadLayers, "Load Layers from file"},
        {kMakeCurrent, "Make selected layer current (or double click Current field)"},
    }};
    int column = 0;
    for (const auto& [id, text] : buttons) {
        auto* b = new QPushButton(tr(text));
        SetControlId(b, id);
        // This button is kept in a member because UpdateSelectionStatus enables and disables it.
        // It takes three columns of the second row, while the others fill the first row from left
        // to right without counting it.
        if (id == kMakeCurrent) {
            m_makeCurrent = b;
            bottom->addWidget(b, 1, 0, 1, 3);
        } else {
            bottom->addWidget(b, 0, column++);
        }
    }
    bottom->addWidget(new QLabel(tr("Current layer name: ")), 1, 3);
    m_current = new QLabel;
    SetControlId(m_current, kCurrentName);
    bottom->addWidget(m_current, 1, 4);
    m_status = new QLabel;
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetControlId(m_status, kStatus);
    bottom->addWidget(m_status, 1, 5);
    layout->addLayout(bottom, 2, 1);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    layout->addWidget(box, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
    connect(box, &QDialogButtonBox::accepted, this, &CDialLayersManager::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CDialLayersManager::reject);
    connect(box, &QDialogButtonBox::helpRequested, this, [] { CallHelpContext(kHelpContextBase + kTemplateId); });

    // Must run after the buttons have their ids. The cast gives null for an id that finds no
    // button, and such a handler is silently left out.
    const auto onClick = [this](int id, auto handler) {
        if (auto* b = qobject_cast<QAbstractButton*>(Item(id)))
            connect(b, &QAbstractButton::clicked, this, handler);
    };
    onClick(kNewLayer, [this] { OnNewLayer(); });
    onClick(kRemove, [this] { OnRemove(); });
    onClick(kSelectAll, [this] {
        m_list->selectAll();
        // SelectedRows searches for the Selected row state, so it is set on each row as well as
        // through the widget's own selectAll.
        for (int r = 0; r < m_list->RowCount(); ++r)
            m_list->ApplyRowStateFlags(r, ListRowState::Selected | ListRowState::Focused);
        m_list->setFocus();
        UpdateSelectionStatus();
    });
    onClick(kUnselectAll, [this] {
        m_list->clearSelection();
        UpdateSelectionStatus();
    });
    onClick(kSaveLayers, [this] { OnSaveLayers(); });
    onClick(kLoadLayers, [this] { OnLoadLayers(); });
    onClick(kMakeCurrent, [this] { OnMakeCurrent(); });
    onClick(kNewCategory, [this] { OnNewCategory(); });
    onClick(kEditCategory, [this] { OnEditCategory(); });
    onClick(kRemoveCategory, [this] { OnRemoveCategory(); });
    onClick(kLoadCategories, [this] { OnLoadCategories(); });
    onClick(kSaveCategories, [this] { OnSaveCategories(); });
    // One connection serves both radio buttons: they exclude each other, so picking either one
    // toggles this one, and RefreshList then reads which is checked.
    connect(m_sortByName, &QRadioButton::toggled, this, [this] { RefreshList(); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { RefreshList(); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnTreeChanged(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { OnEditCategory(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateSelectionStatus(); });
    connect(m_list, &CEditableListCtrl::CellChanged, this, [this] {
        UpdateCurrentName();
        UpdateSelectionStatus();
    });

    // The timer runs from construction on, but its ticks do nothing before Prepare has opened the
    // logic. A tick that finds the same current layer number leaves the label alone.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] { UpdateCurrentName(); });
    m_timer->start(kCurrentPollMs);
}

CDialLayersManager::~CDialLayersManager() = default;

bool CDialLayersManager::Run(CCadDrawing* drawing, QWidget* parent)
{
    CDialLayersManager dialog(drawing, parent);
    // A manager that could not be prepared returns Rejected from exec, so the caller sees false
    // just as after Cancel.
    return dialog.exec() == QDialog::Accepted;
}

// Opens the logic once; a second call, such as exec after a direct Prepare, returns true without
// opening it again. On failure m_open stays false and nothing has been handed to the list.
bool CDialLayersManager::Prepare()
{
    if (m_open)
        return true;
    if (!m_drawing || !m_logic.Open(m_drawing->GetCurves(), &m_drawing->categories))
        return false;
    // The list receives the addresses of the logic's tables, once. Later refreshes rebuild the
    // working table and call Fill without passing it again.
    m_list->SetTables(&m_logic.Working(), &m_logic.Own());
    m_list->SetChoosers(&m_choosers);
    m_list->SetPalette(&m_drawing->palette);
    m_list->SetNameMaps(&m_logic.XRefMap(), nullptr);
    m_list->SetPatternEditable(true);
    m_list->SetLineweightEditable(true);
    m_list->SetupColumns();
    // Has to be set before the three calls below, since RefreshList and UpdateCurrentName leave
    // early while it is false.
    m_open = true;
    // The tree is still empty here, so this first fill takes all layers as its source.
    RefreshList();
    BuildTree();
    UpdateCurrentName();
    return true;
}

int CDialLayersManager::exec()
{
    if (!Prepare())
        return QDialog::Rejected;
    return CContextDialog::exec();
}

void CDialLayersManager::accept()
{
    // Any cell editor still open is finished before the logic closes, with true here and false in
    // reject, so that no edit arrives after Accept or Cancel.
    m_list->FinishCellEdit(true);
    m_logic.Accept();
    CContextDialog::accept();
}

void CDialLayersManager::reject()
{
    m_list->FinishCellEdit(false);
    m_logic.Cancel();
    CContextDialog::reject();
}

// Gathers sort mode, search text and tree source afresh on each call, so callers need not say what
// has changed.
void CDialLayersManager::RefreshList()
{
    if (!m_open)
        return;
    m_logic.SetSortMode(m_sortById->isChecked() ? 1 : 0);
    m_logic.SetSearch(m_search->text().toStdString());
    const QTreeWidgetItem* item = m_tree->currentItem();
    // The XRef node and the file rows below it carry the same source number. The file path and the
    // last argument tell them apart: that argument is true for direct children of the root, and
    // false for a file row and for the root itself.
    if (item)
        m_logic.SetSource(item->data(0, kDataRole).toInt(), item->data(0, kFileRole).toString().toStdString(),
                          item->parent() == m_tree->topLevelItem(0));
    else
        m_logic.SetSource(layer_tree::kAllLayers);
    // The logic answers whether the rebuilt rows should all be selected; the states can only be
    // set after Fill has created the rows.
    const bool selectAll = m_logic.BuildWorkingTable();
    m_list->Fill(true);
    if (selectAll)
        for (int r = 0; r < m_list->RowCount(); ++r)
            m_list->ApplyRowStateFlags(r, ListRowState::Selected | ListRowState::Focused);
    UpdateSelectionStatus();
}

void CDialLayersManager::BuildTree()
{
    // Clearing the tree changes its current item, which would run OnTreeChanged and refresh the
    // list from a half-built tree. With signals blocked, callers have to refresh the list
    // themselves.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    auto* root = new QTreeWidgetItem(m_tree, {tr("All Layers")});
    root->setData(0, kDataRole, layer_tree::kAllLayers);
    auto* own = new QTreeWidgetItem(root, {tr("Current drawing")});
    own->setData(0, kDataRole, layer_tree::kCurrentDrawing);
    CLayerCategoryList& categories = m_logic.Categories();
    for (int i = 0; i < categories.GetCount(); ++i) {
        auto* c = new QTreeWidgetItem(root, {Q(categories.GetAt(i)->name)});
        // The category's index is stored as an offset, so a row is valid only until the category
        // list changes. SelectedCategory and SelectCategoryItem rely on the same sum.
        c->setData(0, kDataRole, layer_tree::kFirstCategory + i);
    }
    // The branch is left out when the logic knows no references, so a plain drawing shows no empty
    // XRef node.
    if (m_logic.XRefMap().GetKeyCount() > 0) {
        auto* xref = new QTreeWidgetItem(root, {tr("XRef")});
        xref->setData(0, kDataRole, layer_tree::kXRef);
        for (const LayerTreeFile& f : m_logic.ReferencedFiles()) {
            auto* item = new QTreeWidgetItem(xref, {Q(f.title)});
            item->setData(0, kDataRole, layer_tree::kXRef);
            item->setData(0, kFileRole, Q(f.path));
        }
    }
    root->setExpanded(true);
}

void CDialLayersManager::OnTreeChanged()
{
    // Clearing an edit that is already empty emits no textChanged, so the refresh is called
    // directly in that case. Otherwise clearing alone triggers it, and the list is built once, not
    // twice.
    if (m_search->text().isEmpty())
        RefreshList();
    else
        m_search->clear();  // which refreshes
}

std::vector<int> CDialLayersManager::SelectedRows() const
{
    std::vector<int> rows;
    // Starts before the first row with -1 and continues from each hit until a negative row reports
    // the end.
    for (int r = m_list->FindNextRow(ListRowState::Selected, -1); r >= 0;
         r = m_list->FindNextRow(ListRowState::Selected, r))
        rows.push_back(r);
    return rows;
}

void CDialLayersManager::UpdateSelectionStatus()
{
    const int selected = static_cast<int>(SelectedRows().size());
    // Exactly one layer can become current. With 3 of 12 rows selected the button is off and the
    // text reads "Selected 3 Layers of 12."
    m_makeCurrent->setEnabled(selected == 1);
    m_status->setText(tr("Selected %1 Layers of %2.").arg(selected).arg(m_list->RowCount()));
}

void CDialLayersManager::UpdateCurrentName()
{
    if (!m_open)
        return;
    const int current = m_logic.Own().GetCurrentLayer();
    if (current == m_lastCurrent)
        return;
    m_lastCurrent = current;
    const CLayer* layer = m_logic.Own().GetCurrent();
    // With no current layer the label is emptied, so it does not keep the previous name.
    m_current->setText(layer ? Q(layer->name) : QString());
}

// The first selected row serves as the pattern for the new layer, but only if its file cell is
// empty, which marks a layer of the drawing itself. Otherwise copyId stays unset and the logic
// creates the layer without a pattern.
void CDialLayersManager::OnNewLayer()
{
    std::optional<int32_t> copyId;
    const std::vector<int> rows = SelectedRows();
    if (!rows.empty() && m_list->CellText(rows.front(), CLayerListCtrl::kFile).isEmpty())
        copyId = m_list->GetRowData(rows.front());
    const int32_t id = m_logic.NewLayer(copyId);
    RefreshList();
    m_list->clearSelection();
    for (int r = 0; r < m_list->RowCount(); ++r) {
        // The id is checked together with the empty file cell, so a referenced drawing's layer
        // with the same id is passed over. If the source or search filter hides the new layer, the
        // loop finds no row and nothing is selected.
        if (m_list->GetRowData(r) == id && m_list->CellText(r, CLayerListCtrl::kFile).isEmpty()) {
            m_list->ApplyRowStateFlags(r, ListRowState::Selected | ListRowState::Focused);
            m_list->scrollToItem(m_list->topLevelItem(r));
            break;
        }
    }
    UpdateSelectionStatus();
}

void CDialLayersManager::OnRemove()
{
    std::vector<int32_t> ids;
    // Rows of referenced files are left out here, so only the drawing's own layers are offered for
    // removal. The ids are collected first because the refresh replaces the rows.
    for (int r : SelectedRows())
        if (m_list->CellText(r, CLayerListCtrl::kFile).isEmpty())
            ids.push_back(m_list->GetRowData(r));
    const LayerRemoval removal = m_logic.RemoveLayers(ids);
    // When the logic deleted nothing the rows are still right, so the list is not rebuilt and only
    // the status is renewed.
    if (removal.deleted == 0) {
        UpdateSelectionStatus();
        return;
    }
    RefreshList();
}

void CDialLayersManager::OnSwitch(int id)
{
    // Takes apart the id made in the constructor: 1856 - 1851 = 5, where 5 / 2 = 2 selects Lock
    // and the odd remainder gives value 0, off.
    const int index = (id - kFirstSwitch) / 2;
    const int32_t value = (id - kFirstSwitch) % 2 == 0 ? 1 : 0;
    std::vector<std::pair<std::string, std::string>> rows;
    // Layers are passed on by name and file, not by id, so rows of referenced drawings can be
    // switched along with the drawing's own.
    for (int r : SelectedRows())
        rows.emplace_back(m_list->CellText(r, CLayerListCtrl::kName).toStdString(),
                          m_list->CellText(r, CLayerListCtrl::kFile).toStdString());
    m_logic.SetState(kSwitches[static_cast<std::size_t>(index)].which, value, rows);
    RefreshList();
}

void CDialLayersManager::OnMakeCurrent()
{
    const std::vector<int> rows = SelectedRows();
    // The button is already off unless one row is selected, but that row may belong to a
    // referenced file, which is turned away here.
    if (rows.size() != 1 || !m_list->CellText(rows.front(), CLayerListCtrl::kFile).isEmpty())
        return;
    const int32_t id = m_list->GetRowData(rows.front());
    m_logic.MakeCurrent(id);
    RefreshList();
    UpdateCurrentName();
    // The row is searched again by id, because its earlier row number may no longer hold after the
    // refresh.
    for (int r = 0; r < m_list->RowCount(); ++r)
        if (m_list->GetRowData(r) == id && m_list->CellText(r, CLayerListCtrl::kFile).isEmpty())
            m_list->scrollToItem(m_list->topLevelItem(r));
}

void CDialLayersManager::OnSaveLayers()
{
    const std::string path = GetReporter().ChooseFileToSave("*.lay", kLayersFilter, "lay");
    if (!path.empty())
        m_logic.SaveLayers(path);
}

void CDialLayersManager::OnLoadLayers()
{
    const std::string path = GetReporter().ChooseFileToOpen("*.lay", kLayersFilter);
    if (path.empty())
        return;
    m_logic.LoadLayers(path);
    RefreshList();
}

int CDialLayersManager::SelectedCategory() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    const int data = item ? item->data(0, kDataRole).toInt() : 0;
    // The reverse of the sum stored by BuildTree: kFirstCategory + 2 gives index 2, accepted if
    // the list has at least three categories. A result outside the list becomes -1, meaning no
    // category is selected.
    const int index = data - layer_tree::kFirstCategory;
    return index >= 0 && index < m_logic.Categories().GetCount() ? index : -1;
}

void CDialLayersManager::SelectCategoryItem(int index)
{
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->data(0, kDataRole).toInt() == layer_tree::kFirstCategory + index) {
            // The tree's signals are live here, so a changed current item runs OnTreeChanged,
            // which clears the search and refreshes the list.
            m_tree->setCurrentItem(root->child(i));
            return;
        }
    }
}

// The logic knows the category under edit only while the dialog runs. When m_editCategory is set
// it takes the place of the real dialog and its answer is used the same way.
bool CDialLayersManager::RunCategoryDialog(CLayerCategory& category, bool isNew)
{
    m_logic.SetCategoryUnderEdit(&category);
    bool ok = false;
    if (m_editCategory) {
        ok = m_editCategory(*this, category, isNew);
    } else {
        CDialLayerCategory dialog(m_logic, &m_choosers, category, isNew, this);
        ok = dialog.exec() == QDialog::Accepted;
    }
    // Cleared on OK and Cancel alike, before OnNewCategory may remove the category, so the logic
    // does not keep pointing at an entry that has left the list.
    m_logic.SetCategoryUnderEdit(nullptr);
    return ok;
}

void CDialLayersManager::OnNewCategory()
{
    CLayerCategoryList& categories = m_logic.Categories();
    // The category joins the list before the dialog opens, so Cancel has to take it out again. The
    // index noted below stays right only while the dialog leaves the list's length and order
    // alone.
    CLayerCategory& category = categories.AddNew();
    const int index = categories.GetCount() - 1;
    if (RunCategoryDialog(category, true)) {
        BuildTree();
        SelectCategoryItem(index);
        RefreshList();
    } else {
        // The tree was never rebuilt with this category, so only the list needs a refresh.
        categories.RemoveAt(index);
        RefreshList();
    }
}

void CDialLayersManager::OnEditCategory()
{
    const int index = SelectedCategory();
    CLayerCategory* category = m_logic.Categories().GetAt(index);
    if (!category)
        return;
    if (RunCategoryDialog(*category, false)) {
        // The name may have changed, so the tree is rebuilt; that loses the current row, which is
        // then found again by the unchanged index.
        BuildTree();
        SelectCategoryItem(index);
    }
    RefreshList();
}

void CDialLayersManager::OnRemoveCategory()
{
    const int index = SelectedCategory();
    if (index < 0)
        return;
    m_logic.Categories().RemoveAt(index);
    // Later categories move down by one, so after index 1 is removed the former 2 becomes 1 and
    // the numbers in the old tree rows are wrong. The rebuild also leaves no row current, so the
    // refresh shows all layers.
    BuildTree();
    RefreshList();
}

void CDialLayersManager::OnLoadCategories()
{
    const std::string path = GetReporter().ChooseFileToOpen(m_categoryFile, kCategoriesFilter);
    if (path.empty())
        return;
    // The path is remembered for the next load or save, so both file dialogs start from the last
    // one used.
    m_categoryFile = path;
    // The question is asked only when there are categories to lose; with an empty list the file is
    // loaded without it.
    const bool removeFirst = !m_logic.Categories().IsEmpty() &&
                             GetReporter().AskYesNo(kRemoveCategoriesQuestionId, kRemoveCategoriesQuestion);
    m_logic.LoadCategories(path, removeFirst);
    BuildTree();
    RefreshList();
}

void CDialLayersManager::OnSaveCategories()
{
    const std::string path = GetReporter().ChooseFileToSave(m_categoryFile, kCategoriesFilter, "lca");
    if (path.empty())
        return;
    m_categoryFile = path;
    m_logic.SaveCategories(path);
}
