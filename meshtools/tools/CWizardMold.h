#pragma once
// The mold wizard: four pages over the wizard's steps (CMoldWizardFlow) that
// turn one STL solid into the two halves of a mold: the parting plane and the
// mold type, the blocks' shape and sizes, the reference holes, and saving each
// half. Each page's activation, Next and Back leave a trace line in the error
// log. Cancel and the close box ask first.

#include "mesh/tools/CReferenceHole.h"

#include <QWizard>
#include <QWizardPage>

#include <filesystem>
#include <memory>
#include <vector>

class CEditIntPositive;
class CMoldWizardFlow;
class CEditLength;
class CEditLengthPositive;
class QButtonGroup;
class QLabel;
class QPushButton;
class QTreeWidget;
class CWizardMold;

// A page's controls found by their number.
class CWizardMoldPageBase : public QWizardPage {
    Q_OBJECT
public:
    CWizardMoldPageBase(CWizardMold& wizard, int number);
    QWidget* Control(int id) const;
    template <class T>
    T* ControlAs(int id) const
    {
        return qobject_cast<T*>(Control(id));
    }
    int Number() const { return m_number; }

protected:
    QWidget* Numbered(QWidget* control, int id);
    CMoldWizardFlow& Flow() const;
    CWizardMold& m_wizard;
    int m_number;
};

class CWizardMoldPage1 final : public CWizardMoldPageBase {
    Q_OBJECT
public:
    explicit CWizardMoldPage1(CWizardMold& wizard);
    void initializePage() override;
    bool validatePage() override;
    int nextId() const override;
    void ReadValues();
    void WriteValues();

private:
    void OnPlaneClicked();
    void OnGoodDistance();
    void ShowMoldAText();

    QButtonGroup* m_plane = nullptr;
    QButtonGroup* m_type = nullptr;
    CEditLength* m_distance = nullptr;
    CEditLengthPositive* m_extrusionA = nullptr;
    CEditLengthPositive* m_extrusionB = nullptr;
    QLabel* m_moldA = nullptr;
    bool m_toLastPage = false;
    bool m_started = false;
};

class CWizardMoldPage2 final : public CWizardMoldPageBase {
    Q_OBJECT
public:
    explicit CWizardMoldPage2(CWizardMold& wizard);
    void initializePage() override;
    bool validatePage() override;
    void ReadValues();
    void WriteValues();
    void UpdateControls();
    // The "3D Preview" button: the molds built (or kept) for the values shown.
    bool Preview();

private:
    QButtonGroup* m_shape = nullptr;
    CEditLengthPositive* m_edits[7] = {};
    QLabel* m_minA = nullptr;
    QLabel* m_minB = nullptr;
};

class CWizardMoldPage3 final : public CWizardMoldPageBase {
    Q_OBJECT
public:
    explicit CWizardMoldPage3(CWizardMold& wizard);
    void initializePage() override;
    bool validatePage() override;
    void ReadValues();
    void WriteValues();
    void FillHoleList();
    QTreeWidget* List() const { return m_list; }

private:
    void UpdateButtons();
    void OnAdd();
    void OnApplyToSelected();
    void OnRemoveSelected();
    void OnRemoveAll();
    void OnCheck();
    void OnAutomatic();
    void OnSelectionChanged();
    std::vector<int> SelectedRows() const;

    CEditLength* m_x = nullptr;
    CEditLength* m_y = nullptr;
    CEditLengthPositive* m_diameter = nullptr;
    CEditLengthPositive* m_depthA = nullptr;
    CEditLengthPositive* m_depthB = nullptr;
    CEditIntPositive* m_count = nullptr;
    CEditLengthPositive* m_distance = nullptr;
    QTreeWidget* m_list = nullptr;
    CReferenceHole m_values;
    int m_autoCount = 8;
    double m_autoDistance = 8.0;
    bool m_listGuard = false;
};

class CWizardMoldPage4 final : public CWizardMoldPageBase {
    Q_OBJECT
public:
    explicit CWizardMoldPage4(CWizardMold& wizard);
    void initializePage() override;
};

class CWizardMold final : public QWizard {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 572;
    enum PageId { kPlanePage = 0, kBlocksPage = 1, kHolesPage = 2, kLastPage = 3 };

    explicit CWizardMold(QWidget* parent = nullptr);
    ~CWizardMold() override;

    // Reads the part; the wizard is shown only when this succeeded.
    bool LoadStl(const std::filesystem::path& path);
    CMoldWizardFlow& Flow() { return *m_flow; }
    CWizardMoldPage1* Page1() const { return m_page1; }
    CWizardMoldPage2* Page2() const { return m_page2; }
    CWizardMoldPage3* Page3() const { return m_page3; }
    CWizardMoldPage4* Page4() const { return m_page4; }

    // Cancel and the close box: only when the user confirms.
    void reject() override;

private:
    void OnPageChanged(int id);

    std::unique_ptr<CMoldWizardFlow> m_flow;
    CWizardMoldPage1* m_page1 = nullptr;
    CWizardMoldPage2* m_page2 = nullptr;
    CWizardMoldPage3* m_page3 = nullptr;
    CWizardMoldPage4* m_page4 = nullptr;
    int m_lastId = -1;
};
