#pragma once
// The mold wizard: four pages over the wizard's steps (CMoldWizardFlow) that
// turn one STL solid into the two halves of a mold: the parting plane and the
// mold type, the blocks' shape and sizes, the reference holes, and saving each
// half. Each page's activation, Next and Back leave a trace line in the error
// log. Cancel and the close box ask first. Pages 1, 2 and 4 show the part
// and the molds in 3D, page 3 the outline and the holes from above.

#include "mesh/tools/CReferenceHole.h"

#include <QWizard>
#include <QWizardPage>

#include <filesystem>
#include <functional>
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
class CWizardStlPreview;
class CMoldHoleView;
class CCadDrawing;
class QCheckBox;
class QVBoxLayout;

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
    // Null on the page without 3D.
    CWizardStlPreview* View3D() const { return m_view3D; }
    // The wizard went on to another page: the preview gives back the blocks
    // of the page's own group, if it has one.
    void Left();

protected:
    QWidget* Numbered(QWidget* control, int id);
    CMoldWizardFlow& Flow() const;
    // The column of the page's own controls; with a 3D preview beside it
    // when templateId is not 0.
    QVBoxLayout* MakeColumns(int templateId);
    // The page's first showing: the preview started on what its scene holds
    // (busy meanwhile), then the page's own set-up, which runs even when
    // there is no 3D so that the page works without its picture.
    bool StartOnce(const std::function<void()>& ownSetUp);
    bool Started() const { return m_started; }

    CWizardMold& m_wizard;
    int m_number;
    // The scene group whose blocks go when the page is left; none: nothing goes.
    const char* m_releasedOnLeaving = nullptr;

private:
    CWizardStlPreview* m_view3D = nullptr;
    bool m_started = false;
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
    // The white plate of the plane in the preview, where the values put it.
    void RedrawPlate();

    QButtonGroup* m_plane = nullptr;
    QButtonGroup* m_type = nullptr;
    CEditLength* m_distance = nullptr;
    CEditLengthPositive* m_extrusionA = nullptr;
    CEditLengthPositive* m_extrusionB = nullptr;
    QLabel* m_moldA = nullptr;
    bool m_toLastPage = false;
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
    // The molds in the preview after a build, or none after a failed one.
    void ShowBuilt(bool built);

    QButtonGroup* m_shape = nullptr;
    CEditLengthPositive* m_edits[7] = {};
    QLabel* m_minA = nullptr;
    QLabel* m_minB = nullptr;
};

class CWizardMoldPage3 final : public CWizardMoldPageBase {
    Q_OBJECT
public:
    explicit CWizardMoldPage3(CWizardMold& wizard);
    ~CWizardMoldPage3() override;
    void initializePage() override;
    bool validatePage() override;
    void ReadValues();
    void WriteValues();
    void FillHoleList();
    // The outline, the sections and the holes in the top view, the selected
    // holes in their own colour.
    void DrawHoles();
    QTreeWidget* List() const { return m_list; }
    CMoldHoleView* View() const { return m_view; }
    CCadDrawing& Drawing() const { return *m_drawing; }

private:
    void UpdateButtons();
    void OnAdd();
    void OnApplyToSelected();
    void OnRemoveSelected();
    void OnRemoveAll();
    void OnCheck();
    void OnAutomatic();
    void OnSelectionChanged();
    void OnClickMode();
    void OnMarked(double x, double y);
    std::vector<int> SelectedRows() const;

    CEditLength* m_x = nullptr;
    CEditLength* m_y = nullptr;
    CEditLengthPositive* m_diameter = nullptr;
    CEditLengthPositive* m_depthA = nullptr;
    CEditLengthPositive* m_depthB = nullptr;
    CEditIntPositive* m_count = nullptr;
    CEditLengthPositive* m_distance = nullptr;
    QTreeWidget* m_list = nullptr;
    QCheckBox* m_clickMode = nullptr;
    CMoldHoleView* m_view = nullptr;
    std::unique_ptr<CCadDrawing> m_drawing;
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

private:
    void ShowMolds();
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
