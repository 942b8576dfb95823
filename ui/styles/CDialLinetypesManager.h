#pragma once
// The "Linetypes manager": the program's line patterns and the drawing's side
// by side, the pattern scales, and (for the layers manager) a solid-line row.

#include "ui/framework/CContextDialog.h"
#include "ui/styles/StyleManagerLogic.h"

class CEditReal;
class CSymbolLibrary;
class QListWidget;
class QPushButton;

class CDialLinetypesManager : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 315;
    static constexpr int kSolidRow = -3;
    CDialLinetypesManager(CLinePatternTable& global, const std::filesystem::path& folder, const CSymbolLibrary& symbols,
                          QWidget* parent = nullptr);

    static const char* GetFileExtension() { return CLinePattern::kFileExtension; }
    CLinetypesManagerLogic& Logic() { return m_logic; }
    void SetCollection(CQVKCurves* curves) { m_logic.SetCollection(curves); }

    // In and out.
    double m_globalScale = 1.0;
    double m_objectScale = 1.0;
    // Out: the chosen drawing pattern, -3 for the solid row, -1 for none.
    int m_chosen = -1;
    bool m_withSolid = false;

    QListWidget* GlobalList() const { return m_globalList; }
    QListWidget* DrawingList() const { return m_drawingList; }
    CEditReal* GlobalScaleEdit() const { return m_globalScaleEdit; }
    CEditReal* ObjectScaleEdit() const { return m_objectScaleEdit; }
    QPushButton* Button(int id) const;

    void UpdateGlobalButtons();
    void UpdateDrawingButtons();
    int exec() override;
    void accept() override;
    void reject() override;

private:
    void FillGlobal(bool keepSelection);
    void FillDrawing(bool keepSelection);
    double EditorScale();
    void OnNew();
    void OnModifyGlobal();
    void OnRemoveGlobal();
    void OnCloneGlobal();
    void OnAddToDrawing();
    void OnModifyDrawing();
    void OnRemoveFromDrawing();
    void OnCloneDrawing();
    void OnAddToGlobal();

    CLinetypesManagerLogic m_logic;
    const CSymbolLibrary& m_symbols;
    QListWidget* m_globalList = nullptr;
    QListWidget* m_drawingList = nullptr;
    CEditReal* m_globalScaleEdit = nullptr;
    CEditReal* m_objectScaleEdit = nullptr;
};
