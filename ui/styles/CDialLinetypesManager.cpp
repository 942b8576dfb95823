// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"

#include "ui/styles/CDialLinetypesManager.h"

#include "ui/framework/EditControls.h"
#include "ui/styles/CDialLinetypeSetting.h"
#include "ui/styles/StylePreviewImage.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

#include <algorithm>
#include <cmath>

namespace {
// Manages two lists of line patterns, the global one and the drawing's, and lets the user pick a
// pattern and two scale factors. The base class runs the lists and buttons and calls back here for
// rows, new patterns, editing and texts. Callers set the scales before exec(), which loads them
// into the edits, and accept() writes the limited values and the chosen index back.
constexpr int kPreviewWidth = 150;
constexpr int kPreviewHeight = 16;
constexpr double kMinEditorScale = 0.0001;

QImage LinePreview(const CLinePattern& pattern)
{
    return DrawLinePatternSample(pattern, kPreviewWidth, kPreviewHeight);
}

// Builds the rows of one list. The solid line comes first, outside the sort, and each entry
// carries its table index, because sorting separates the row from that index.
std::vector<StyleListEntry> Entries(const CLinePatternTable* table, bool withSolid)
{
    std::vector<StyleListEntry> out;
    if (withSolid) {
        CLinePattern solid("Solid line");
        out.push_back({"Solid line", std::string(), CDialLinetypesManager::kSolidRow, LinePreview(solid)});
    }
    std::vector<StyleListEntry> sorted;
    // A null table gives no rows, and invalid indexes are skipped without renumbering the others:
    // if 1 is invalid, the entries carry 0, 2, 3.
    for (int i = 0; table && i < table->GetSize(); ++i)
        if (table->IsValidIndex(i))
            sorted.push_back({table->GetAt(i)->name, table->GetAt(i)->description, i, LinePreview(*table->GetAt(i))});
    // Compares StyleNameKey() of the names, not the names themselves.
    std::sort(sorted.begin(), sorted.end(), [](const StyleListEntry& a, const StyleListEntry& b) {
        return StyleNameKey(a.name) < StyleNameKey(b.name);
    });
    out.insert(out.end(), sorted.begin(), sorted.end());
    return out;
}
}  // namespace

CDialLinetypesManager::CDialLinetypesManager(CLinePatternTable& global, const std::filesystem::path& folder,
                                             const CSymbolLibrary& symbols, QWidget* parent)
    : CStyleManagerDialogOf(kTemplateId, kNew, kModifyGlobal, parent, global, folder), m_symbols(symbols)
{
    setObjectName("LinetypesManager");
    setWindowTitle(tr("Linetypes manager"));
    auto* layout = new QGridLayout(this);
    // Returns the first free row below the lists, and the scale edits and dialog buttons continue
    // from it.
    int row = AddListsWithButtons(layout, 0, QSize(kPreviewWidth, kPreviewHeight), QSize(), nullptr,
                                  {{kNew, "New Linetype"},
                                   {kModifyGlobal, "Modify Linetype"},
                                   {kRemoveGlobal, "Remove Linetype"},
                                   {kCloneGlobal, "Clone Linetype"},
                                   {kAddToDrawing, "Add to current drawing"}},
                                  nullptr,
                                  {{kModifyDrawing, "Modify Linetype"},
                                   {kRemoveFromDrawing, "Remove from drawing"},
                                   {kCloneDrawing, "Clone Linetype"},
                                   {kAddToGlobal, "Add to Global Linetypes"}});
    layout->addWidget(new QLabel(tr("Global scale factor for line pattern:")), row, 0);
    m_globalScaleEdit = new CEditReal(this);
    m_globalScaleEdit->setObjectName("GlobalScale");
    layout->addWidget(m_globalScaleEdit, row++, 1);
    layout->addWidget(new QLabel(tr("Current object scale factor for line pattern:")), row, 0);
    m_objectScaleEdit = new CEditReal(this);
    m_objectScaleEdit->setObjectName("ObjectScale");
    layout->addWidget(m_objectScaleEdit, row++, 1);
    AddDialogButtons(layout, row, 2);
    ConnectButtons();
}

std::vector<StyleListEntry> CDialLinetypesManager::GlobalEntries() const
{
    return Entries(&m_logic.Global(), false);
}

std::vector<StyleListEntry> CDialLinetypesManager::DrawingEntries() const
{
    return Entries(m_logic.Drawing(), m_withSolid);
}

// Gives up at once when there is no collection to work on. Otherwise the edits and lists are
// filled anew each time, so a dialog object can be run repeatedly.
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

// Reads the scale as typed, drops its sign and keeps it off zero: -0.5 gives 0.5, and 0 gives
// 0.0001. The result is also stored in m_globalScale.
double CDialLinetypesManager::EditorScale()
{
    m_globalScale = std::max(std::fabs(m_globalScaleEdit->GetValue()), kMinEditorScale);
    return m_globalScale;
}

std::unique_ptr<CLinePattern> CDialLinetypesManager::MakeNewStyle() const
{
    return std::make_unique<CLinePattern>("Noname");
}

// Edits the given pattern in place and returns whether OK was pressed. A pattern of the drawing
// keeps its name, so its name edit is locked.
bool CDialLinetypesManager::Edit(CLinePattern& pattern, const CLinePatternTable* list, StyleEdit kind)
{
    CDialLinetypeSetting dialog(pattern, kind == StyleEdit::New, list, m_symbols, this);
    if (kind == StyleEdit::Drawing)
        dialog.SetNameEditable(false);
    // The preview uses the scale now in the edit, even though this dialog has not been accepted
    // yet.
    dialog.m_previewScale = EditorScale();
    return dialog.exec() == QDialog::Accepted;
}

std::string CDialLinetypesManager::UsersQuestion(int users) const
{
    return "This Linetype is referenced by " + std::to_string(users) +
           " objects.\nIf you remove it will be used the default Linetype.\n\nDo you confirm this action?";
}

// Saves the global list, then stores the scales after limiting them, so callers may find values
// other than those typed.
void CDialLinetypesManager::accept()
{
    m_logic.SaveGlobal();
    m_globalScale = style_limits::GlobalPatternScale(m_globalScaleEdit->GetValue());
    m_objectScale = style_limits::ObjectPatternScale(m_objectScaleEdit->GetValue());
    // The index is narrowed to a signed 16 bit number before it is tested.
    const int value = static_cast<int16_t>(GetSelectedDrawingIndex());
    // Without a named selection, or with a negative value other than kSolidRow, the earlier
    // m_chosen is kept.
    if (!GetSelectedDrawingName().empty() && (value >= 0 || value == kSolidRow))
        m_chosen = value;
    CContextDialog::accept();
}
