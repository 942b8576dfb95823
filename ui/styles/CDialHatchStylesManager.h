#pragma once
// The "Hatch styles manager": the program's hatch styles grouped in families,
// the drawing's styles, ".pat" import, and the angle and scale of new hatches.

#include "ui/framework/CContextDialog.h"
#include "ui/styles/StyleManagerLogic.h"

#include <functional>

class CEditReal;
class CEditRealPositive;
class CSymbolLibrary;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDialHatchStylesManager : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 354;
    CDialHatchStylesManager(CHatchStyleTable& global, const std::filesystem::path& folder,
                            const CLinePatternTable& patterns, const CSymbolLibrary& symbols,
                            QWidget* parent = nullptr);

    static const char* GetFileExtension() { return CHatchStyle::kFileExtension; }
    CHatchStylesManagerLogic& Logic() { return m_logic; }
    void SetCollection(CQVKCurves* curves) { m_logic.SetCollection(curves); }

    // In and out: for new hatched objects.
    double m_scale = 1.0;
    double m_angle = 0.0;
    // Out: the drawing style chosen, unchanged when none is selected.
    int16_t m_chosen = -1;
    // Asks for the ".pat" file to import; empty cancels.
    std::function<std::filesystem::path()> m_choosePatFile;

    QTreeWidget* Families() const { return m_tree; }
    QListWidget* GlobalList() const { return m_globalList; }
    QListWidget* DrawingList() const { return m_drawingList; }
    CEditReal* AngleEdit() const { return m_angleEdit; }
    CEditRealPositive* ScaleEdit() const { return m_scaleEdit; }
    QPushButton* Button(int id) const;

    std::string GetSelectedFamily() const;
    std::string GetSelectedDrawingName() const;
    int GetSelectedDrawingIndex() const;
    void UpdateFamilyButtons();
    void UpdateGlobalButtons();
    void UpdateDrawingButtons();
    void ImportPatFile();

    int exec() override;
    void accept() override;
    void reject() override;

protected:
    // Enter ends a family name's editing and never closes the dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillTree();
    void FillGlobal(bool keepSelection);
    void FillDrawing(bool keepSelection);
    bool EditStyle(CHatchStyle& style, const CHatchStyleTable* list, bool global);
    void OnNewFamily();
    void OnFamilyRenamed(QTreeWidgetItem* item);
    void OnDeleteFamily();
    void OnNew();
    void OnModifyGlobal();
    void OnRemoveGlobal();
    void OnCloneGlobal();
    void OnAddToDrawing();
    void OnModifyDrawing();
    void OnRemoveFromDrawing();
    void OnCloneDrawing();
    void OnAddToGlobal();

    CHatchStylesManagerLogic m_logic;
    const CLinePatternTable& m_patterns;
    const CSymbolLibrary& m_symbols;
    QTreeWidget* m_tree = nullptr;
    QListWidget* m_globalList = nullptr;
    QListWidget* m_drawingList = nullptr;
    CEditReal* m_angleEdit = nullptr;
    CEditRealPositive* m_scaleEdit = nullptr;
    // The family name an item had when its editing began; a new item has none.
    QString m_editedFamily;
    bool m_newFamily = false;
};
