#pragma once
// The foam-cutting wizard (547): page 1 the parts with their copies, scale,
// rotation and name; page 2 the foam block and the raster nesting of every
// copy into blocks; page 3 a cutting path per block. The work is done by
// CFoamWizard; every control's object name is "ctl" + its number.

#include "ui/framework/CContextPropertySheet.h"

#include <memory>

class CChildCadViewer;
class CCadDrawing;
class CEditInt;
class CEditLengthPositive;
class CEditReal;
class CEditRealPositive;
class CFoamWizard;
class CQVKCurves;
class CWizardFoamCuttingPage3;
class IniFilePath;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CWizardFoamCuttingSheet;
enum class NestingApplyResult;

// Page 1 (548): the parts.
class CWizardFoamCuttingPage1 : public CContextPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 548;
    explicit CWizardFoamCuttingPage1(CWizardFoamCuttingSheet& sheet);
    ~CWizardFoamCuttingPage1() override;

    void FillPartsList();
    void ShowSelectedPart();
    void ShowPartValues();
    void ReadPartValues();
    void OnModifySelected();
    void OnSetCopiesForAll();
    void OnSetScaleForAll();
    void OnSetAngleForAll();
    void OnSetActive();
    bool OnWizardNext();

    CChildCadViewer* Preview() const { return m_preview; }
    CCadDrawing& PreviewDrawing() { return *m_previewDrawing; }
    int SelectedRow() const;

protected:
    void OnInitDialog() override;

private:
    CWizardFoamCuttingSheet& m_sheet;
    std::unique_ptr<CCadDrawing> m_previewDrawing;
    QTreeWidget* m_list = nullptr;
    CEditInt* m_copies = nullptr;
    CEditRealPositive* m_scale = nullptr;
    CEditReal* m_angle = nullptr;
    QLineEdit* m_name = nullptr;
    CChildCadViewer* m_preview = nullptr;
    // The edit values (rotation in radians).
    int m_valueCopies = 1;
    double m_valueScale = 1.0;
    double m_valueRotation = 0.0;
    bool m_initialised = false;
};

// Page 2 (549): the foam block and the nesting.
class CWizardFoamCuttingPage2 : public CContextPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 549;
    explicit CWizardFoamCuttingPage2(CWizardFoamCuttingSheet& sheet);

    void UpdateMinSizes();
    void ShowSelectedBlock();
    void UpdateApplyButton();
    // "Apply nesting !".
    NestingApplyResult OnApplyNesting();
    void OnNestingSettings();
    void OnSetActive();
    // Next: false to stay on the page.
    bool OnWizardNext();

    CChildCadViewer* Preview() const { return m_preview; }

protected:
    void OnInitDialog() override;

private:
    void Outdated();

    CWizardFoamCuttingSheet& m_sheet;
    CEditLengthPositive* m_width = nullptr;
    CEditLengthPositive* m_height = nullptr;
    CEditLengthPositive* m_space = nullptr;
    QLabel* m_minWidth = nullptr;
    QLabel* m_minHeight = nullptr;
    QCheckBox* m_labels = nullptr;
    QPushButton* m_apply = nullptr;
    QComboBox* m_blocks = nullptr;
    CChildCadViewer* m_preview = nullptr;
    bool m_initialised = false;
};

class CWizardFoamCuttingSheet : public CContextPropertySheet {
    Q_OBJECT
public:
    // Settings go to store (the program's settings file unless given).
    explicit CWizardFoamCuttingSheet(QWidget* parent = nullptr, const IniFilePath* store = nullptr);
    ~CWizardFoamCuttingSheet() override;

    // The parts from the regions among entities; false when there is none
    // (the wizard is then not shown).
    bool FillPartList(const CQVKCurves& entities, bool grouping);

    CFoamWizard& Data() { return *m_data; }
    const IniFilePath& Store() const { return *m_store; }
    CWizardFoamCuttingPage1* Page1() const { return m_page1; }
    CWizardFoamCuttingPage2* Page2() const { return m_page2; }
    CWizardFoamCuttingPage3* Page3() const { return m_page3; }
    int CurrentPage() const;

    // The Back, Next and Finish buttons the current page allows.
    void SetWizardButtons(bool back, bool next, bool finish);
    void OnBack();
    void OnNext();

    // Finish and Cancel ask before edited paths that were not written are lost.
    void accept() override;
    void reject() override;

protected:
    void OnInitDialog() override;

private:
    void ShowPage(int index);
    bool ConfirmLeave();

    std::unique_ptr<IniFilePath> m_store;
    std::unique_ptr<CFoamWizard> m_data;
    CWizardFoamCuttingPage1* m_page1;
    CWizardFoamCuttingPage2* m_page2;
    CWizardFoamCuttingPage3* m_page3;
};

// The wizard on the regions among parts, run modally; false (nothing shown)
// when there is no region. grouping keeps consecutive regions of one group
// (the pieces of a letter) in one part.
bool RunFoamCuttingWizard(QWidget* parent, const CQVKCurves& parts, bool grouping);
