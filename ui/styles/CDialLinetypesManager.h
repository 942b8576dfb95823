#pragma once
// The "Linetypes manager": the program's line patterns and the drawing's side
// by side, the pattern scales, and (for the layers manager) a solid-line row.

#include "ui/styles/CStyleManagerDialog.h"

class CEditReal;
class CSymbolLibrary;

class CDialLinetypesManager : public CStyleManagerDialogOf<CLinetypesManagerLogic> {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 315;
    static constexpr int kSolidRow = -3;
    static constexpr int kNew = 1001;
    static constexpr int kModifyGlobal = 1002;
    CDialLinetypesManager(CLinePatternTable& global, const std::filesystem::path& folder, const CSymbolLibrary& symbols,
                          QWidget* parent = nullptr);

    static const char* GetFileExtension() { return CLinePattern::kFileExtension; }
    CLinetypesManagerLogic& Logic() { return m_logic; }

    // In and out.
    double m_globalScale = 1.0;
    double m_objectScale = 1.0;
    // Out: the chosen drawing pattern, -3 for the solid row, -1 for none.
    int m_chosen = -1;
    bool m_withSolid = false;

    CEditReal* GlobalScaleEdit() const { return m_globalScaleEdit; }
    CEditReal* ObjectScaleEdit() const { return m_objectScaleEdit; }

    int exec() override;
    void accept() override;

protected:
    std::vector<StyleListEntry> GlobalEntries() const override;
    std::vector<StyleListEntry> DrawingEntries() const override;
    const char* NameTakenMessage() const override { return "A Linetype with this name already exists!"; }
    bool Edit(CLinePattern& pattern, const CLinePatternTable* list, StyleEdit kind) override;
    std::unique_ptr<CLinePattern> MakeNewStyle() const override;
    std::string UsersQuestion(int users) const override;
    StyleAddResult AddToGlobalAt(int drawingIndex) override { return m_logic.AddToGlobal(drawingIndex); }

private:
    double EditorScale();

    const CSymbolLibrary& m_symbols;
    CEditReal* m_globalScaleEdit = nullptr;
    CEditReal* m_objectScaleEdit = nullptr;
};
