#pragma once
// The "Text styles manager": the program's text styles and the drawing's side
// by side, with the text style dialog for new and changed styles.

#include "ui/framework/CContextDialog.h"
#include "ui/styles/StyleManagerLogic.h"

#include <string>

class QListWidget;
class QPushButton;

class CDialTextStylesManager : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 363;
    CDialTextStylesManager(CTextStyleTable& global, const std::filesystem::path& folder, QWidget* parent = nullptr);

    static const char* GetFileExtension() { return CTextStyle::kFileExtension; }
    CTextStylesManagerLogic& Logic() { return m_logic; }
    void SetCollection(CQVKCurves* curves) { m_logic.SetCollection(curves); }
    // In: the caller's current style; out after OK: the chosen one.
    std::string m_currentName;

    QListWidget* GlobalList() const { return m_globalList; }
    QListWidget* DrawingList() const { return m_drawingList; }
    QPushButton* Button(int id) const;

    std::string GetSelectedGlobalName() const;
    std::string GetSelectedDrawingName() const;
    void UpdateGlobalButtons();
    void UpdateDrawingButtons();

    int exec() override;
    void accept() override;
    void reject() override;

private:
    void FillGlobal(bool keepSelection);
    void FillDrawing(bool keepSelection);
    void OnNew();
    void OnModifyGlobal();
    void OnRemoveGlobal();
    void OnCloneGlobal();
    void OnAddToDrawing();
    void OnModifyDrawing();
    void OnRemoveFromDrawing();
    void OnCloneDrawing();
    void OnAddToGlobal();

    CTextStylesManagerLogic m_logic;
    QListWidget* m_globalList = nullptr;
    QListWidget* m_drawingList = nullptr;
};
