#pragma once
// Every setting of one dimension style on eight pages: names, lines, symbols
// and arrows, text, fit, primary units, alternate units and tolerances. The
// sheet edits the style it is given in place (pages write it when they are
// left), so callers pass a working copy and drop it on Cancel.

#include "ui/framework/CContextPropertySheet.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDimensionStyle;
class CDimensionStyleTable;
class QComboBox;
class QLineEdit;

class CStileQuotaPage : public CContextPropertyPage {
    Q_OBJECT
public:
    CStileQuotaPage(int templateId, const QString& caption, QWidget* parent);
    // Loads the controls from the style; the first load initialises the page.
    void Load();
    void Store();
    bool Initialised() const { return m_initialised; }
    QWidget* Control(int id) const;

    std::vector<std::function<void()>> loads;
    std::vector<std::function<void()>> stores;
    std::function<void()> onInit;    // before the first load
    std::function<void()> onLoaded;  // after every load: the enabling rules

private:
    bool m_initialised = false;
};

class CStileQuotaSheet : public CContextPropertySheet {
    Q_OBJECT
public:
    static constexpr int kCaptionId = 432;
    enum Page { General, Lines, Arrows, Text, Fit, Primary, Alternate, Tolerances };

    CStileQuotaSheet(CDimensionStyle& style, bool newStyle, QWidget* parent = nullptr);
    ~CStileQuotaSheet() override;

    // The program-wide list the name is checked against (the program's own unless set).
    void SetProgramStyles(const CDimensionStyleTable* styles) { m_programStyles = styles; }
    // Cleared before the sheet is shown: the name and description cannot be edited.
    void SetNameEditable(bool editable) { m_nameEditable = editable; }

    CStileQuotaPage* PageWidget(Page p) const { return m_pages[p]; }
    QWidget* Control(Page p, int id) const { return m_pages[p]->Control(id); }
    int exec() override;
    void accept() override;

private:
    void BuildGeneral();
    void BuildLines();
    void BuildArrows();
    void BuildText();
    void BuildFit();
    void BuildPrimary();
    void BuildAlternate();
    void BuildTolerances();
    // The page's controls into the style; false (with the message) when the
    // General page refuses its name.
    bool LeavePage(int page);
    void Activate(int page);

    CDimensionStyle& m_style;
    bool m_newStyle;
    bool m_nameEditable = true;
    std::optional<std::string> m_startingName;
    const CDimensionStyleTable* m_programStyles = nullptr;
    std::array<CStileQuotaPage*, 8> m_pages{};
    int m_current = 0;
    bool m_reverting = false;
};
