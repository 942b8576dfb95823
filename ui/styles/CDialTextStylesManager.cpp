/*
 * Shows two lists of text styles, each row with a drawn sample, and lets a modal dialog work on
 * them through m_logic, which hands out both tables. The lists are filled on each exec(), not in
 * the constructor, so they show the tables as they are at opening. The chosen drawing style
 * travels in and out through m_currentName, which changes only on OK.
 */
#include "ui/styles/CDialTextStylesManager.h"

#include "ui/styles/CDialTextStyle.h"
#include "ui/styles/StylePreviewImage.h"

#include <QGridLayout>
#include <QListWidget>

namespace {
constexpr int kPreviewWidth = 75;
constexpr int kPreviewHeight = 20;
constexpr const char* kSample = "AaBbCc";

// A null table gives an empty list. Invalid slots are skipped, so a row is not a table index: with
// slot 1 of 3 invalid, rows 0 and 1 carry indices 0 and 2. That is why i goes into the entry.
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
    : CStyleManagerDialogOf(kTemplateId, kNew, kModifyGlobal, parent, global, folder)
{
    setObjectName("TextStylesManager");
    setWindowTitle(tr("Text styles manager"));
    auto* layout = new QGridLayout(this);
    // The returned row is where the dialog buttons go, below the lists.
    const int row = AddListsWithButtons(layout, 0, QSize(kPreviewWidth, kPreviewHeight),
                                        QSize(kPreviewWidth + 40, kPreviewHeight + 30),
                                        "Global Text styles (add to drawing your preferred ones....) :",
                                        {{kNew, "New Text style"},
                                         {kModifyGlobal, "Modify Text style"},
                                         {kRemoveGlobal, "Remove Text style"},
                                         {kCloneGlobal, "Clone Text style"},
                                         {kAddToDrawing, "Add to current drawing"}},
                                        "Current drawing Text styles (select the current one) :",
                                        {{kModifyDrawing, "Modify Text style"},
                                         {kRemoveFromDrawing, "Remove from drawing"},
                                         {kCloneDrawing, "Clone Text style"},
                                         {kAddToGlobal, "Add to Global styles"}});
    AddDialogButtons(layout, row, 2);
    ConnectButtons();
}

std::vector<StyleListEntry> CDialTextStylesManager::GlobalEntries() const
{
    return Entries(&m_logic.Global());
}

std::vector<StyleListEntry> CDialTextStylesManager::DrawingEntries() const
{
    return Entries(m_logic.Drawing());
}

bool CDialTextStylesManager::Edit(CTextStyle& style, const CTextStyleTable* list, StyleEdit)
{
    // The dialog writes into style itself, so the result only tells whether the user confirmed.
    // The kind of edit makes no difference here.
    CDialTextStyle dialog(style, list, this);
    return dialog.exec() == QDialog::Accepted;
}

std::string CDialTextStylesManager::UsersQuestion(int users) const
{
    return "This Text Stile is referenced by " + std::to_string(users) + " objects.\n\nDo you confirm this action?";
}

int CDialTextStylesManager::exec()
{
    FillGlobal(false);
    FillDrawing(false);
    // Needs the filled drawing list to find the name in; the buttons are updated after it so that
    // they follow the new selection.
    SelectStyleByName(m_drawingList, m_currentName);
    UpdateDrawingButtons();
    m_logic.Open();
    return CContextDialog::exec();
}

void CDialTextStylesManager::accept()
{
    // Must run before the base call ends the modal loop, since the caller reads m_currentName once
    // exec() returns.
    m_currentName = m_logic.Ok(GetSelectedDrawingName(), m_currentName);
    CContextDialog::accept();
}
