#pragma once
// The "Text styles manager": the program's text styles and the drawing's side
// by side, with the text style dialog for new and changed styles.

#include "ui/styles/CStyleManagerDialog.h"

#include <string>

class CDialTextStylesManager : public CStyleManagerDialogOf<CTextStylesManagerLogic> {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 363;
    static constexpr int kNew = 1001;
    static constexpr int kModifyGlobal = 1002;
    CDialTextStylesManager(CTextStyleTable& global, const std::filesystem::path& folder, QWidget* parent = nullptr);

    static const char* GetFileExtension() { return CTextStyle::kFileExtension; }
    CTextStylesManagerLogic& Logic() { return m_logic; }
    // In: the caller's current style; out after OK: the chosen one.
    std::string m_currentName;

    int exec() override;
    void accept() override;

protected:
    std::vector<StyleListEntry> GlobalEntries() const override;
    std::vector<StyleListEntry> DrawingEntries() const override;
    bool IsProtected(const std::string& name) const override { return CTextStylesManagerLogic::IsProtected(name); }
    const char* NameTakenMessage() const override { return "A Text Style with this name already exists."; }
    bool Edit(CTextStyle& style, const CTextStyleTable* list, StyleEdit kind) override;
    std::string UsersQuestion(int users) const override;
    StyleAddResult AddToGlobalAt(int drawingIndex) override { return m_logic.AddToGlobal(drawingIndex); }
};
