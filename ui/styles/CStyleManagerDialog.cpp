/*
 * Common base for dialogs that show two style lists, global and drawing, each beside its column of
 * buttons. A derived dialog builds the lists, buttons and layout with the helpers here, connects
 * them with ConnectButtons, then fills the lists. Filling a list or changing its selection
 * recomputes which of that side's buttons are enabled. Buttons are found by object name rather
 * than kept in members, so they must exist in the dialog before it is connected or filled.
 */
#include "ui/styles/CStyleManagerDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

// Only the New and Modify Global ids vary per dialog; the other buttons use fixed ids. No widgets
// are made here, so the list pointers are unusable until AddListsWithButtons has run.
CStyleManagerDialog::CStyleManagerDialog(int templateId, int newId, int modifyGlobalId, QWidget* parent)
    : CContextDialog(templateId, parent), m_newId(newId), m_modifyGlobalId(modifyGlobalId)
{
}

QListWidget* CStyleManagerDialog::MakeList(const char* name, QSize iconSize, QSize gridSize)
{
    auto* list = new QListWidget;
    list->setObjectName(name);
    // A default QSize is invalid and keeps the plain row view; a valid one switches to a fixed
    // icon grid that reflows on resize.
    if (gridSize.isValid()) {
        list->setViewMode(QListView::IconMode);
        list->setResizeMode(QListView::Adjust);
        list->setMovement(QListView::Static);
        list->setGridSize(gridSize);
    }
    list->setIconSize(iconSize);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QPushButton* CStyleManagerDialog::AddButton(QGridLayout* layout, int id, const char* text, int row, int column)
{
    auto* b = new QPushButton(tr(text));
    // Button() looks for exactly this name, so the two formats must change together.
    b->setObjectName(QString("Button%1").arg(id));
    layout->addWidget(b, row, column);
    return b;
}

int CStyleManagerDialog::AddListsWithButtons(QGridLayout* layout, int row, QSize iconSize, QSize gridSize,
                                             const char* globalLabel, const std::vector<ButtonRow>& globalButtons,
                                             const char* drawingLabel, const std::vector<ButtonRow>& drawingButtons)
{
    // Captures row by reference, so the second side continues below the first. Starting at row 0
    // with a label and four buttons, the label takes row 0, the list spans rows 1 to 4 beside the
    // buttons, and the next side starts at row 5.
    const auto addSide = [&](const char* label, QListWidget* list, const std::vector<ButtonRow>& buttons) {
        if (label && *label)
            layout->addWidget(new QLabel(tr(label)), row++, 0);
        layout->addWidget(list, row, 0, static_cast<int>(buttons.size()), 1);
        for (const auto& [id, text] : buttons)
            AddButton(layout, id, text, row++, 1);
    };
    m_globalList = MakeList("GlobalStyles", iconSize, gridSize);
    m_drawingList = MakeList("DrawingStyles", iconSize, gridSize);
    addSide(globalLabel, m_globalList, globalButtons);
    addSide(drawingLabel, m_drawingList, drawingButtons);
    return row;
}

QDialogButtonBox* CStyleManagerDialog::AddDialogButtons(QGridLayout* layout, int row, int columnSpan)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    layout->addWidget(buttons, row, 0, 1, columnSpan);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const int templateId = TemplateId();
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [templateId] { CallHelpContext(kHelpContextBase + static_cast<uint32_t>(templateId)); });
    return buttons;
}

void CStyleManagerDialog::ConnectButtons()
{
    const std::pair<int, void (CStyleManagerDialog::*)()> actions[] = {
        {m_newId, &CStyleManagerDialog::OnNew},
        {m_modifyGlobalId, &CStyleManagerDialog::OnModifyGlobal},
        {kRemoveGlobal, &CStyleManagerDialog::OnRemoveGlobal},
        {kCloneGlobal, &CStyleManagerDialog::OnCloneGlobal},
        {kAddToDrawing, &CStyleManagerDialog::OnAddToDrawing},
        {kModifyDrawing, &CStyleManagerDialog::OnModifyDrawing},
        {kRemoveFromDrawing, &CStyleManagerDialog::OnRemoveFromDrawing},
        {kCloneDrawing, &CStyleManagerDialog::OnCloneDrawing},
        {kAddToGlobal, &CStyleManagerDialog::OnAddToGlobal}};
    // The member pointer is copied into the lambda because the actions array is gone once this
    // method returns.
    for (const auto& [id, action] : actions)
        connect(Button(id), &QPushButton::clicked, this, [this, action = action] { (this->*action)(); });
    connect(m_globalList, &QListWidget::itemSelectionChanged, this, [this] { UpdateGlobalButtons(); });
    connect(m_drawingList, &QListWidget::itemSelectionChanged, this, [this] { UpdateDrawingButtons(); });
    connect(m_globalList, &QListWidget::itemDoubleClicked, this, [this] { OnAddToDrawing(); });
    connect(m_drawingList, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

QPushButton* CStyleManagerDialog::Button(int id) const
{
    // Buttons are created without a parent and become children only through the layout, so the
    // layout must be installed on the dialog for this search to succeed.
    return findChild<QPushButton*>(QString("Button%1").arg(id));
}

std::string CStyleManagerDialog::GetSelectedGlobalName() const
{
    return SelectedStyleName(m_globalList);
}

std::string CStyleManagerDialog::GetSelectedDrawingName() const
{
    return SelectedStyleName(m_drawingList);
}

int CStyleManagerDialog::GetSelectedDrawingIndex() const
{
    return SelectedStyleValue(m_drawingList);
}

// An empty name means nothing is selected. A protected style can still be modified, but neither
// removed nor added to the drawing.
void CStyleManagerDialog::UpdateGlobalButtons()
{
    const std::string name = GetSelectedGlobalName();
    const bool one = !name.empty();
    Button(m_modifyGlobalId)->setEnabled(one);
    Button(kRemoveGlobal)->setEnabled(one && !IsProtected(name));
    Button(kAddToDrawing)->setEnabled(one && !IsProtected(name));
    Button(kCloneGlobal)->setEnabled(one && HasGlobalFile(name));
}

void CStyleManagerDialog::UpdateDrawingButtons()
{
    const std::string name = GetSelectedDrawingName();
    // Rows that stand for no drawing style (the solid line) have a negative value.
    const bool one = !name.empty() && GetSelectedDrawingIndex() >= 0;
    Button(kModifyDrawing)->setEnabled(one);
    Button(kRemoveFromDrawing)->setEnabled(one && !IsProtected(name));
    Button(kAddToGlobal)->setEnabled(one && !IsProtected(name) && CanAddToGlobal());
    // A drawing style is cloned under the rule of the global folder's files.
    Button(kCloneDrawing)->setEnabled(one && HasGlobalFile(name));
}

void CStyleManagerDialog::FillGlobal(bool keepSelection)
{
    FillStyleList(m_globalList, GlobalEntries(), keepSelection);
    // Refreshed explicitly, so the buttons are right even if refilling changes no selection.
    UpdateGlobalButtons();
}

void CStyleManagerDialog::FillDrawing(bool keepSelection)
{
    FillStyleList(m_drawingList, DrawingEntries(), keepSelection);
    UpdateDrawingButtons();
}

// The Cancel button and the Escape key both arrive here, as the connected QDialog::reject is
// virtual. The lists are restored before the base class closes the dialog.
void CStyleManagerDialog::reject()
{
    RestoreLists();
    CContextDialog::reject();
}
