#pragma once
// The window the text, hatch and line style managers share: the program's list
// and the drawing's list, each with its column of buttons, and the handlers
// those buttons run over the manager's logic. A manager adds its own
// controls, its editor and what OK hands back.

#include "ui/framework/CContextDialog.h"
#include "ui/styles/StyleListWidgets.h"
#include "ui/styles/StyleManagerLogic.h"

#include "platform/base/Reporter.h"

#include <QSize>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QDialogButtonBox;
class QGridLayout;
class QListWidget;
class QPushButton;

// Which style an editor is opened on.
enum class StyleEdit { New, Global, Drawing };

class CStyleManagerDialog : public CContextDialog {
    Q_OBJECT
public:
    // Buttons every manager has, by id; New and Modify of the program's list
    // are numbered by the manager.
    static constexpr int kModifyDrawing = 1003;
    static constexpr int kRemoveGlobal = 1004;
    static constexpr int kCloneGlobal = 1005;
    static constexpr int kAddToDrawing = 1006;
    static constexpr int kCloneDrawing = 1007;
    static constexpr int kRemoveFromDrawing = 1110;
    static constexpr int kAddToGlobal = 1111;

    QListWidget* GlobalList() const { return m_globalList; }
    QListWidget* DrawingList() const { return m_drawingList; }
    QPushButton* Button(int id) const;

    std::string GetSelectedGlobalName() const;
    std::string GetSelectedDrawingName() const;
    int GetSelectedDrawingIndex() const;
    void UpdateGlobalButtons();
    void UpdateDrawingButtons();

    void reject() override;

protected:
    using ButtonRow = std::pair<int, const char*>;

    CStyleManagerDialog(int templateId, int newId, int modifyGlobalId, QWidget* parent);

    // A single-selection list; with a grid size its items stand as icons in a grid.
    static QListWidget* MakeList(const char* name, QSize iconSize, QSize gridSize = QSize());
    QPushButton* AddButton(QGridLayout* layout, int id, const char* text, int row, int column);
    // The two lists from row on, each under its label (none when empty) and
    // beside its column of buttons; the row after them.
    int AddListsWithButtons(QGridLayout* layout, int row, QSize iconSize, QSize gridSize, const char* globalLabel,
                            const std::vector<ButtonRow>& globalButtons, const char* drawingLabel,
                            const std::vector<ButtonRow>& drawingButtons);
    // OK, Cancel and Help across the row.
    QDialogButtonBox* AddDialogButtons(QGridLayout* layout, int row, int columnSpan);
    // The handlers of the nine buttons and of the two lists; once the buttons exist.
    void ConnectButtons();

    void FillGlobal(bool keepSelection);
    void FillDrawing(bool keepSelection);
    virtual std::vector<StyleListEntry> GlobalEntries() const = 0;
    virtual std::vector<StyleListEntry> DrawingEntries() const = 0;
    // A style that is neither removed nor copied between the lists.
    virtual bool IsProtected(const std::string&) const { return false; }
    // Whether a drawing style can go to the program's list now.
    virtual bool CanAddToGlobal() const { return true; }
    virtual bool HasGlobalFile(const std::string& name) const = 0;
    virtual const char* NameTakenMessage() const = 0;

    virtual void OnNew() = 0;
    virtual void OnModifyGlobal() = 0;
    virtual void OnRemoveGlobal() = 0;
    virtual void OnCloneGlobal() = 0;
    virtual void OnAddToDrawing() = 0;
    virtual void OnModifyDrawing() = 0;
    virtual void OnRemoveFromDrawing() = 0;
    virtual void OnCloneDrawing() = 0;
    virtual void OnAddToGlobal() = 0;
    // Both lists back as they were when the manager opened.
    virtual void RestoreLists() = 0;

    QListWidget* m_globalList = nullptr;
    QListWidget* m_drawingList = nullptr;
    int m_newId;
    int m_modifyGlobalId;
};

// The handlers over a manager's logic (CTextStylesManagerLogic and its kin).
template <class Logic>
class CStyleManagerDialogOf : public CStyleManagerDialog {
public:
    using Style = typename Logic::StyleType;
    using Table = typename Logic::TableType;

    Logic& GetLogic() { return m_logic; }
    void SetCollection(CQVKCurves* curves) { m_logic.SetCollection(curves); }

protected:
    template <class... LogicArgs>
    CStyleManagerDialogOf(int templateId, int newId, int modifyGlobalId, QWidget* parent, LogicArgs&&... args)
        : CStyleManagerDialog(templateId, newId, modifyGlobalId, parent), m_logic(std::forward<LogicArgs>(args)...)
    {
    }

    // Runs the manager's editor on style; true on OK.
    virtual bool Edit(Style& style, const Table* list, StyleEdit kind) = 0;
    virtual std::unique_ptr<Style> MakeNewStyle() const { return std::make_unique<Style>(); }
    virtual std::string UsersQuestion(int users) const = 0;
    virtual StyleAddResult AddToGlobalAt(int drawingIndex) = 0;
    // After a clone has reloaded the program's list from its folder.
    virtual void ShowClonedGlobal() { FillGlobal(true); }

    bool HasGlobalFile(const std::string& name) const override { return m_logic.HasGlobalFile(name); }
    void RestoreLists() override { m_logic.Cancel(); }

    void OnNew() override
    {
        std::unique_ptr<Style> style = MakeNewStyle();
        if (!Edit(*style, &m_logic.Global(), StyleEdit::New))
            return;
        m_logic.AddNewGlobal(std::move(style));
        FillGlobal(false);
    }

    void OnModifyGlobal() override
    {
        const std::string name = GetSelectedGlobalName();
        const Style* style = m_logic.Global().FindByName(name);
        if (!style)
            return;
        Style copy = *style;
        if (!Edit(copy, &m_logic.Global(), StyleEdit::Global))
            return;
        m_logic.ReplaceGlobal(name, copy);
        FillGlobal(true);
    }

    void OnRemoveGlobal() override
    {
        const std::string name = GetSelectedGlobalName();
        if (name.empty() || IsProtected(name) || !GetReporter().AskYesNo(0, "Are you sure ?"))
            return;
        m_logic.RemoveGlobal(name);
        FillGlobal(true);
    }

    void OnCloneGlobal() override
    {
        const std::string name = GetSelectedGlobalName();
        if (name.empty() || m_logic.CloneGlobal(name).empty())
            return;
        ShowClonedGlobal();
    }

    void OnAddToDrawing() override
    {
        const std::string name = GetSelectedGlobalName();
        if (name.empty() || IsProtected(name))
            return;
        if (m_logic.AddToDrawing(name) == StyleAddResult::NameTaken) {
            GetReporter().ShowMessage(0, NameTakenMessage(), MessageType::Information);
            return;
        }
        FillDrawing(true);
    }

    void OnModifyDrawing() override
    {
        const int index = GetSelectedDrawingIndex();
        Table* drawing = m_logic.Drawing();
        if (!drawing || !drawing->IsValidIndex(index))
            return;
        Style copy = *drawing->GetAt(index);
        if (!Edit(copy, drawing, StyleEdit::Drawing))
            return;
        m_logic.ModifyDrawing(index, copy);
        FillDrawing(true);
    }

    void OnRemoveFromDrawing() override
    {
        const int index = GetSelectedDrawingIndex();
        if (index < 0 || GetSelectedDrawingName().empty() || IsProtected(GetSelectedDrawingName()))
            return;
        const int users = m_logic.CountUsers(index);
        if (users > 0 && !GetReporter().AskYesNo(0, UsersQuestion(users)))
            return;
        m_logic.RemoveFromDrawing(index);
        FillDrawing(true);
    }

    void OnCloneDrawing() override
    {
        if (!m_logic.CloneDrawing(GetSelectedDrawingIndex()).empty())
            FillDrawing(true);
    }

    void OnAddToGlobal() override
    {
        const int index = GetSelectedDrawingIndex();
        if (index < 0 || IsProtected(GetSelectedDrawingName()) || !CanAddToGlobal())
            return;
        if (AddToGlobalAt(index) == StyleAddResult::NameTaken) {
            GetReporter().ShowMessage(0, NameTakenMessage(), MessageType::Information);
            return;
        }
        FillGlobal(true);
    }

    Logic m_logic;
};
