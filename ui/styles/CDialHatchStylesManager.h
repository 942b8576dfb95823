#pragma once
// The "Hatch styles manager": the program's hatch styles grouped in families,
// the drawing's styles, ".pat" import, and the angle and scale of new hatches.

#include "ui/styles/CStyleManagerDialog.h"

#include <functional>

class CEditReal;
class CEditRealPositive;
class CSymbolLibrary;
class QTreeWidget;
class QTreeWidgetItem;

class CDialHatchStylesManager : public CStyleManagerDialogOf<CHatchStylesManagerLogic> {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 354;
    static constexpr int kNew = 1884;
    static constexpr int kModifyGlobal = 1886;
    CDialHatchStylesManager(CHatchStyleTable& global, const std::filesystem::path& folder,
                            const CLinePatternTable& patterns, const CSymbolLibrary& symbols,
                            QWidget* parent = nullptr);

    static const char* GetFileExtension() { return CHatchStyle::kFileExtension; }
    CHatchStylesManagerLogic& Logic() { return m_logic; }

    // In and out: for new hatched objects.
    double m_scale = 1.0;
    double m_angle = 0.0;
    // Out: the drawing style chosen, unchanged when none is selected.
    int16_t m_chosen = -1;
    // Asks for the ".pat" file to import; empty cancels.
    std::function<std::filesystem::path()> m_choosePatFile;

    QTreeWidget* Families() const { return m_tree; }
    CEditReal* AngleEdit() const { return m_angleEdit; }
    CEditRealPositive* ScaleEdit() const { return m_scaleEdit; }

    std::string GetSelectedFamily() const;
    void UpdateFamilyButtons();
    void ImportPatFile();

    int exec() override;
    void accept() override;

protected:
    // Enter ends a family name's editing and never closes the dialog.
    void keyPressEvent(QKeyEvent* event) override;

    std::vector<StyleListEntry> GlobalEntries() const override;
    std::vector<StyleListEntry> DrawingEntries() const override;
    // Styles join the program's list in the family selected.
    bool CanAddToGlobal() const override { return !GetSelectedFamily().empty(); }
    const char* NameTakenMessage() const override { return "An Hatch Style with this name already exists!"; }
    bool Edit(CHatchStyle& style, const CHatchStyleTable* list, StyleEdit kind) override;
    std::unique_ptr<CHatchStyle> MakeNewStyle() const override;
    std::string UsersQuestion(int users) const override;
    StyleAddResult AddToGlobalAt(int drawingIndex) override;
    void ShowClonedGlobal() override;

private:
    void FillTree();
    void OnNewFamily();
    void OnFamilyRenamed(QTreeWidgetItem* item);
    void OnDeleteFamily();

    const CLinePatternTable& m_patterns;
    const CSymbolLibrary& m_symbols;
    QTreeWidget* m_tree = nullptr;
    CEditReal* m_angleEdit = nullptr;
    CEditRealPositive* m_scaleEdit = nullptr;
    // The family name an item had when its editing began; a new item has none.
    QString m_editedFamily;
    bool m_newFamily = false;
};
