// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"

#include "ui/styles/CDialLinetypesManager.h"

#include "platform/base/Reporter.h"
#include "ui/framework/EditControls.h"
#include "ui/styles/CDialLinetypeSetting.h"
#include "ui/styles/StyleListWidgets.h"
#include "ui/styles/StylePreviewImage.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kPreviewWidth = 150;
constexpr int kPreviewHeight = 16;
constexpr double kMinEditorScale = 0.0001;
constexpr const char* kNameTaken = "A Linetype with this name already exists!";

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
    list->setIconSize(QSize(kPreviewWidth, kPreviewHeight));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QImage LinePreview(const CLinePattern& pattern)
{
    return DrawLinePatternSample(pattern, kPreviewWidth, kPreviewHeight);
}

std::vector<StyleListEntry> Entries(const CLinePatternTable* table, bool withSolid)
{
    std::vector<StyleListEntry> out;
    if (withSolid) {
        CLinePattern solid("Solid line");
        out.push_back({"Solid line", std::string(), CDialLinetypesManager::kSolidRow, LinePreview(solid)});
    }
    std::vector<StyleListEntry> sorted;
    for (int i = 0; table && i < table->GetSize(); ++i)
        if (table->IsValidIndex(i))
            sorted.push_back({table->GetAt(i)->name, table->GetAt(i)->description, i, LinePreview(*table->GetAt(i))});
    std::sort(sorted.begin(), sorted.end(), [](const StyleListEntry& a, const StyleListEntry& b) {
        return StyleNameKey(a.name) < StyleNameKey(b.name);
    });
    out.insert(out.end(), sorted.begin(), sorted.end());
    return out;
}
}  // namespace

CDialLinetypesManager::CDialLinetypesManager(CLinePatternTable& global, const std::filesystem::path& folder,
                                             const CSymbolLibrary& symbols, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_logic(global, folder), m_symbols(symbols)
{
    setObjectName("LinetypesManager");
    setWindowTitle(tr("Linetypes manager"));
    auto* layout = new QGridLayout(this);
    m_globalList = MakeList("GlobalStyles");
    layout->addWidget(m_globalList, 0, 0, 5, 1);
    const std::pair<int, const char*> globalButtons[] = {{kNew, "New Linetype"},
                                                         {kModifyGlobal, "Modify Linetype"},
                                                         {kRemoveGlobal, "Remove Linetype"},
                                                         {kCloneGlobal, "Clone Linetype"},
                                                         {kAddToDrawing, "Add to current drawing"}};
    int row = 0;
    for (const auto& [id, text] : globalButtons) {
        auto* b = new QPushButton(tr(text));
        b->setObjectName(QString("Button%1").arg(id));
        layout->addWidget(b, row++, 1);
    }
    m_drawingList = MakeList("DrawingStyles");
    layout->addWidget(m_drawingList, 5, 0, 4, 1);
    const std::pair<int, const char*> drawingButtons[] = {{kModifyDrawing, "Modify Linetype"},
                                                          {kRemoveFromDrawing, "Remove from drawing"},
                                                          {kCloneDrawing, "Clone Linetype"},
                                                          {kAddToGlobal, "Add to Global Linetypes"}};
    row = 5;
    for (const auto& [id, text] : drawingButtons) {
        auto* b = new QPushButton(tr(text));
        b->setObjectName(QString("Button%1").arg(id));
        layout->addWidget(b, row++, 1);
    }
    layout->addWidget(new QLabel(tr("Global scale factor for line pattern:")), 9, 0);
    m_globalScaleEdit = new CEditReal(this);
    m_globalScaleEdit->setObjectName("GlobalScale");
    layout->addWidget(m_globalScaleEdit, 9, 1);
    layout->addWidget(new QLabel(tr("Current object scale factor for line pattern:")), 10, 0);
    m_objectScaleEdit = new CEditReal(this);
    m_objectScaleEdit->setObjectName("ObjectScale");
    layout->addWidget(m_objectScaleEdit, 10, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    layout->addWidget(buttons, 11, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { CallHelpContext(kHelpContextBase + kTemplateId); });

    const std::pair<int, void (CDialLinetypesManager::*)()> actions[] = {
        {kNew, &CDialLinetypesManager::OnNew},
        {kModifyGlobal, &CDialLinetypesManager::OnModifyGlobal},
        {kRemoveGlobal, &CDialLinetypesManager::OnRemoveGlobal},
        {kCloneGlobal, &CDialLinetypesManager::OnCloneGlobal},
        {kAddToDrawing, &CDialLinetypesManager::OnAddToDrawing},
        {kModifyDrawing, &CDialLinetypesManager::OnModifyDrawing},
        {kRemoveFromDrawing, &CDialLinetypesManager::OnRemoveFromDrawing},
        {kCloneDrawing, &CDialLinetypesManager::OnCloneDrawing},
        {kAddToGlobal, &CDialLinetypesManager::OnAddToGlobal}};
    for (const auto& [id, action] : actions)
        connect(Button(id), &QPushButton::clicked, this, action);
    connect(m_globalList, &QListWidget::itemSelectionChanged, this, [this] { UpdateGlobalButtons(); });
    connect(m_drawingList, &QListWidget::itemSelectionChanged, this, [this] { UpdateDrawingButtons(); });
    connect(m_globalList, &QListWidget::itemDoubleClicked, this, [this] { OnAddToDrawing(); });
    connect(m_drawingList, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

QPushButton* CDialLinetypesManager::Button(int id) const
{
    return findChild<QPushButton*>(QString("Button%1").arg(id));
}

void CDialLinetypesManager::UpdateGlobalButtons()
{
    const std::string name = SelectedStyleName(m_globalList);
    const bool one = !name.empty();
    for (int id : {kModifyGlobal, kRemoveGlobal, kAddToDrawing})
        Button(id)->setEnabled(one);
    Button(kCloneGlobal)->setEnabled(one && m_logic.HasGlobalFile(name));
}

void CDialLinetypesManager::UpdateDrawingButtons()
{
    const std::string name = SelectedStyleName(m_drawingList);
    const bool one = !name.empty() && SelectedStyleValue(m_drawingList) >= 0;
    for (int id : {kModifyDrawing, kRemoveFromDrawing, kAddToGlobal})
        Button(id)->setEnabled(one);
    Button(kCloneDrawing)->setEnabled(one && m_logic.HasGlobalFile(name));
}

void CDialLinetypesManager::FillGlobal(bool keepSelection)
{
    FillStyleList(m_globalList, Entries(&m_logic.Global(), false), keepSelection);
    UpdateGlobalButtons();
}

void CDialLinetypesManager::FillDrawing(bool keepSelection)
{
    FillStyleList(m_drawingList, Entries(m_logic.Drawing(), m_withSolid), keepSelection);
    UpdateDrawingButtons();
}

int CDialLinetypesManager::exec()
{
    if (!m_logic.Collection())
        return QDialog::Rejected;
    m_globalScaleEdit->SetValue(m_globalScale, 2);
    m_objectScaleEdit->SetValue(m_objectScale, 2);
    FillGlobal(false);
    FillDrawing(false);
    m_logic.Open();
    return CContextDialog::exec();
}

double CDialLinetypesManager::EditorScale()
{
    m_globalScale = std::max(std::fabs(m_globalScaleEdit->GetValue()), kMinEditorScale);
    return m_globalScale;
}

void CDialLinetypesManager::OnNew()
{
    auto pattern = std::make_unique<CLinePattern>("Noname");
    CDialLinetypeSetting dialog(*pattern, true, &m_logic.Global(), m_symbols, this);
    dialog.m_previewScale = EditorScale();
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_logic.AddNewGlobal(std::move(pattern));
    FillGlobal(false);
}

void CDialLinetypesManager::OnModifyGlobal()
{
    const std::string name = SelectedStyleName(m_globalList);
    const CLinePattern* pattern = m_logic.Global().FindByName(name);
    if (!pattern)
        return;
    CLinePattern copy = *pattern;
    CDialLinetypeSetting dialog(copy, false, &m_logic.Global(), m_symbols, this);
    dialog.m_previewScale = EditorScale();
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_logic.ReplaceGlobal(name, copy);
    FillGlobal(true);
}

void CDialLinetypesManager::OnRemoveGlobal()
{
    const std::string name = SelectedStyleName(m_globalList);
    if (name.empty() || !GetReporter().AskYesNo(0, "Are you sure ?"))
        return;
    m_logic.RemoveGlobal(name);
    FillGlobal(true);
}

void CDialLinetypesManager::OnCloneGlobal()
{
    const std::string name = SelectedStyleName(m_globalList);
    if (!name.empty() && !m_logic.CloneGlobal(name).empty())
        FillGlobal(true);
}

void CDialLinetypesManager::OnAddToDrawing()
{
    const std::string name = SelectedStyleName(m_globalList);
    if (name.empty())
        return;
    if (m_logic.AddToDrawing(name) == StyleAddResult::NameTaken) {
        GetReporter().ShowMessage(0, kNameTaken, MessageType::Information);
        return;
    }
    FillDrawing(true);
}

void CDialLinetypesManager::OnModifyDrawing()
{
    const int index = SelectedStyleValue(m_drawingList);
    CLinePatternTable* drawing = m_logic.Drawing();
    if (!drawing || !drawing->IsValidIndex(index))
        return;
    CLinePattern copy = *drawing->GetAt(index);
    CDialLinetypeSetting dialog(copy, false, drawing, m_symbols, this);
    dialog.SetNameEditable(false);
    dialog.m_previewScale = EditorScale();
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_logic.ModifyDrawing(index, copy);
    FillDrawing(true);
}

void CDialLinetypesManager::OnRemoveFromDrawing()
{
    const int index = SelectedStyleValue(m_drawingList);
    if (index < 0)
        return;
    const int users = m_logic.CountUsers(index);
    if (users > 0 && !GetReporter().AskYesNo(0, "This Linetype is referenced by " + std::to_string(users) +
                                                    " objects.\nIf you remove it will be used the default Linetype.\n\n"
                                                    "Do you confirm this action?"))
        return;
    m_logic.RemoveFromDrawing(index);
    FillDrawing(true);
}

void CDialLinetypesManager::OnCloneDrawing()
{
    if (!m_logic.CloneDrawing(SelectedStyleValue(m_drawingList)).empty())
        FillDrawing(true);
}

void CDialLinetypesManager::OnAddToGlobal()
{
    const int index = SelectedStyleValue(m_drawingList);
    if (index < 0)
        return;
    if (m_logic.AddToGlobal(index) == StyleAddResult::NameTaken) {
        GetReporter().ShowMessage(0, kNameTaken, MessageType::Information);
        return;
    }
    FillGlobal(true);
}

void CDialLinetypesManager::accept()
{
    m_logic.SaveGlobal();
    m_globalScale = style_limits::GlobalPatternScale(m_globalScaleEdit->GetValue());
    m_objectScale = style_limits::ObjectPatternScale(m_objectScaleEdit->GetValue());
    const int value = static_cast<int16_t>(SelectedStyleValue(m_drawingList));
    if (!SelectedStyleName(m_drawingList).empty() && (value >= 0 || value == kSolidRow))
        m_chosen = value;
    CContextDialog::accept();
}

void CDialLinetypesManager::reject()
{
    m_logic.Cancel();
    CContextDialog::reject();
}
