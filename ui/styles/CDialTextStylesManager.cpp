#include "ui/styles/CDialTextStylesManager.h"

#include "platform/base/Reporter.h"
#include "ui/styles/CDialTextStyle.h"
#include "ui/styles/StyleListWidgets.h"
#include "ui/styles/StylePreviewImage.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
constexpr int kPreviewWidth = 75;
constexpr int kPreviewHeight = 20;
constexpr const char* kSample = "AaBbCc";
constexpr const char* kNameTaken = "A Text Style with this name already exists.";

enum ButtonId {
    kNew = 1001,
    kModifyGlobal = 1002,
    kModifyDrawing = 1003,
    kRemoveGlobal = 1004,
    kCloneGlobal = 1005,
    kAddToDrawing = 1006,
    kCloneDrawing = 1007,
    kRemoveFromDrawing = 1110,
    kAddToGlobal = 1111,
};

QListWidget* MakeList(const char* name)
{
    auto* list = new QListWidget;
    list->setObjectName(name);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(kPreviewWidth, kPreviewHeight));
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setGridSize(QSize(kPreviewWidth + 40, kPreviewHeight + 30));
    return list;
}

std::vector<StyleListEntry> Entries(const CTextStyleTable* table)
{
    std::vector<StyleListEntry> out;
    for (int i = 0; table && i < table->GetSize(); ++i)
        if (table->IsValidIndex(i))
            out.push_back({table->GetAt(i)->name, std::string(), i,
                           DrawTextStylePreview(*table->GetAt(i), kSample, kPreviewWidth, kPreviewHeight)});
    return out;
}
}  // namespace

CDialTextStylesManager::CDialTextStylesManager(CTextStyleTable& global, const std::filesystem::path& folder,
                                               QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_logic(global, folder)
{
    setObjectName("TextStylesManager");
    setWindowTitle(tr("Text styles manager"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Global Text styles (add to drawing your preferred ones....) :")), 0, 0);
    m_globalList = MakeList("GlobalStyles");
    layout->addWidget(m_globalList, 1, 0, 5, 1);
    const std::pair<int, const char*> globalButtons[] = {{kNew, "New Text style"},
                                                         {kModifyGlobal, "Modify Text style"},
                                                         {kRemoveGlobal, "Remove Text style"},
                                                         {kCloneGlobal, "Clone Text style"},
                                                         {kAddToDrawing, "Add to current drawing"}};
    int row = 1;
    for (const auto& [id, text] : globalButtons) {
        auto* b = new QPushButton(tr(text));
        b->setObjectName(QString("Button%1").arg(id));
        layout->addWidget(b, row++, 1);
    }
    layout->addWidget(new QLabel(tr("Current drawing Text styles (select the current one) :")), 6, 0);
    m_drawingList = MakeList("DrawingStyles");
    layout->addWidget(m_drawingList, 7, 0, 4, 1);
    const std::pair<int, const char*> drawingButtons[] = {{kModifyDrawing, "Modify Text style"},
                                                          {kRemoveFromDrawing, "Remove from drawing"},
                                                          {kCloneDrawing, "Clone Text style"},
                                                          {kAddToGlobal, "Add to Global styles"}};
    row = 7;
    for (const auto& [id, text] : drawingButtons) {
        auto* b = new QPushButton(tr(text));
        b->setObjectName(QString("Button%1").arg(id));
        layout->addWidget(b, row++, 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    layout->addWidget(buttons, 11, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { CallHelpContext(kHelpContextBase + kTemplateId); });

    const std::pair<int, void (CDialTextStylesManager::*)()> actions[] = {
        {kNew, &CDialTextStylesManager::OnNew},
        {kModifyGlobal, &CDialTextStylesManager::OnModifyGlobal},
        {kRemoveGlobal, &CDialTextStylesManager::OnRemoveGlobal},
        {kCloneGlobal, &CDialTextStylesManager::OnCloneGlobal},
        {kAddToDrawing, &CDialTextStylesManager::OnAddToDrawing},
        {kModifyDrawing, &CDialTextStylesManager::OnModifyDrawing},
        {kRemoveFromDrawing, &CDialTextStylesManager::OnRemoveFromDrawing},
        {kCloneDrawing, &CDialTextStylesManager::OnCloneDrawing},
        {kAddToGlobal, &CDialTextStylesManager::OnAddToGlobal}};
    for (const auto& [id, action] : actions)
        connect(Button(id), &QPushButton::clicked, this, action);
    connect(m_globalList, &QListWidget::itemSelectionChanged, this, [this] { UpdateGlobalButtons(); });
    connect(m_drawingList, &QListWidget::itemSelectionChanged, this, [this] { UpdateDrawingButtons(); });
    connect(m_globalList, &QListWidget::itemDoubleClicked, this, [this] { OnAddToDrawing(); });
    connect(m_drawingList, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

QPushButton* CDialTextStylesManager::Button(int id) const
{
    return findChild<QPushButton*>(QString("Button%1").arg(id));
}

std::string CDialTextStylesManager::GetSelectedGlobalName() const
{
    return SelectedStyleName(m_globalList);
}

std::string CDialTextStylesManager::GetSelectedDrawingName() const
{
    return SelectedStyleName(m_drawingList);
}

void CDialTextStylesManager::UpdateGlobalButtons()
{
    const std::string name = GetSelectedGlobalName();
    const bool one = !name.empty();
    Button(kModifyGlobal)->setEnabled(one);
    Button(kRemoveGlobal)->setEnabled(one && !CTextStylesManagerLogic::IsProtected(name));
    Button(kAddToDrawing)->setEnabled(one && !CTextStylesManagerLogic::IsProtected(name));
    Button(kCloneGlobal)->setEnabled(one && m_logic.HasGlobalFile(name));
}

void CDialTextStylesManager::UpdateDrawingButtons()
{
    const std::string name = GetSelectedDrawingName();
    const bool one = !name.empty();
    Button(kModifyDrawing)->setEnabled(one);
    Button(kRemoveFromDrawing)->setEnabled(one && !CTextStylesManagerLogic::IsProtected(name));
    Button(kAddToGlobal)->setEnabled(one && !CTextStylesManagerLogic::IsProtected(name));
    // A drawing style is cloned under the rule of the global folder's files.
    Button(kCloneDrawing)->setEnabled(one && m_logic.HasGlobalFile(name));
}

void CDialTextStylesManager::FillGlobal(bool keepSelection)
{
    FillStyleList(m_globalList, Entries(&m_logic.Global()), keepSelection);
    UpdateGlobalButtons();
}

void CDialTextStylesManager::FillDrawing(bool keepSelection)
{
    FillStyleList(m_drawingList, Entries(m_logic.Drawing()), keepSelection);
    UpdateDrawingButtons();
}

int CDialTextStylesManager::exec()
{
    FillGlobal(false);
    FillDrawing(false);
    SelectStyleByName(m_drawingList, m_currentName);
    UpdateDrawingButtons();
    m_logic.Open();
    return CContextDialog::exec();
}

void CDialTextStylesManager::OnNew()
{
    auto style = std::make_unique<CTextStyle>();
    CDialTextStyle dialog(*style, &m_logic.Global(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_logic.AddNewGlobal(std::move(style));
    FillGlobal(false);
}

void CDialTextStylesManager::OnModifyGlobal()
{
    const std::string name = GetSelectedGlobalName();
    const CTextStyle* style = m_logic.Global().FindByName(name);
    if (!style)
        return;
    CTextStyle copy = *style;
    CDialTextStyle dialog(copy, &m_logic.Global(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_logic.ReplaceGlobal(name, copy);
    FillGlobal(true);
}

void CDialTextStylesManager::OnRemoveGlobal()
{
    const std::string name = GetSelectedGlobalName();
    if (name.empty() || CTextStylesManagerLogic::IsProtected(name) || !GetReporter().AskYesNo(0, "Are you sure ?"))
        return;
    m_logic.RemoveGlobal(name);
    FillGlobal(true);
}

void CDialTextStylesManager::OnCloneGlobal()
{
    const std::string name = GetSelectedGlobalName();
    if (name.empty() || m_logic.CloneGlobal(name).empty())
        return;
    FillGlobal(true);
}

void CDialTextStylesManager::OnAddToDrawing()
{
    const std::string name = GetSelectedGlobalName();
    if (name.empty() || CTextStylesManagerLogic::IsProtected(name))
        return;
    if (m_logic.AddToDrawing(name) == StyleAddResult::NameTaken) {
        GetReporter().ShowMessage(0, kNameTaken, MessageType::Information);
        return;
    }
    FillDrawing(true);
}

void CDialTextStylesManager::OnModifyDrawing()
{
    const int index = SelectedStyleValue(m_drawingList);
    CTextStyleTable* drawing = m_logic.Drawing();
    if (!drawing || !drawing->IsValidIndex(index))
        return;
    CTextStyle copy = *drawing->GetAt(index);
    CDialTextStyle dialog(copy, drawing, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_logic.ModifyDrawing(index, copy);
    FillDrawing(true);
}

void CDialTextStylesManager::OnRemoveFromDrawing()
{
    const std::string name = GetSelectedDrawingName();
    if (name.empty() || CTextStylesManagerLogic::IsProtected(name))
        return;
    const int users = m_logic.CountUsers(name);
    if (users > 0 && !GetReporter().AskYesNo(0, "This Text Stile is referenced by " + std::to_string(users) +
                                                    " objects.\n\nDo you confirm this action?"))
        return;
    m_logic.RemoveFromDrawing(name);
    FillDrawing(true);
}

void CDialTextStylesManager::OnCloneDrawing()
{
    if (m_logic.CloneDrawing(SelectedStyleValue(m_drawingList)).empty())
        return;
    FillDrawing(true);
}

void CDialTextStylesManager::OnAddToGlobal()
{
    const std::string name = GetSelectedDrawingName();
    if (name.empty() || CTextStylesManagerLogic::IsProtected(name))
        return;
    if (m_logic.AddToGlobal(SelectedStyleValue(m_drawingList)) == StyleAddResult::NameTaken) {
        GetReporter().ShowMessage(0, kNameTaken, MessageType::Information);
        return;
    }
    FillGlobal(true);
}

void CDialTextStylesManager::accept()
{
    m_currentName = m_logic.Ok(GetSelectedDrawingName(), m_currentName);
    CContextDialog::accept();
}

void CDialTextStylesManager::reject()
{
    m_logic.Cancel();
    CContextDialog::reject();
}
