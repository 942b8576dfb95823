#pragma once
// "Customize Rotations" (616) and "Customize Twisted Rotations" (687): the
// rotations of an STL part chosen by hand or by the optimisers, one
// horizontal section at a time. The section view shows a line for every
// rotation and the outline the selected one cuts; the 3D preview shows the
// solid with the plane of the current section. Both work on the part's own
// rotation list: the part dialog keeps a copy and puts it back on Cancel.
// Every control's object name is "ctl" + its number.

#include "cam/parts3d/StlPartRotationsEditor.h"

#include "ui/framework/CContextDialog.h"

#include <QPointer>

#include <array>
#include <memory>

class C3DPreviewWnd;
class CCadDrawing;
class CChildCadViewer2;
class CDati3DView;
class CEditInt;
class CEditRealPositive;
class CStlPart;
class CStlViewButtons;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;

class CDialStlRotations : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 616;
    static constexpr const char* kSection = "CDialStlPart";

    explicit CDialStlRotations(CStlPart* part, QWidget* parent = nullptr);
    ~CDialStlRotations() override;

    CStlRotationsEditor& Editor() { return m_editor; }
    CChildCadViewer2* Preview2D() const { return m_preview; }
    CDati3DView& Scene() { return *m_scene; }
    QListWidget* RotationList() const { return m_list; }
    QComboBox* SectionList() const { return m_sections; }
    QLabel* InfoLabel() const { return m_info; }
    CStlViewButtons& ViewButtons() { return *m_viewButtons; }

    void FillSectionList();
    void FillRotationList(int selection);
    void BuildPreview(bool zoom);

    void accept() override;
    void reject() override;

protected:
    CDialStlRotations(CStlPart* part, bool twisted, int templateId, QWidget* parent);
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildControls();
    void BuildScene();
    void OnRotationSelected();
    // A double click in the section view, in direction (radians, X right
    // and Y up) from the rotation axis.
    void OnDoubleClick(double direction);
    void OnDeleteSelected();
    void OnOptimize();
    void OnSetAngle();
    void OnSectionChosen(int index);
    void UpdateControlStates();
    RotationPickAction PickAction() const;
    void WriteSwitch(const char* key, bool on) const;

    bool m_twisted;
    CStlRotationsEditor m_editor;
    std::unique_ptr<CDati3DView> m_scene;
    std::unique_ptr<CCadDrawing> m_drawing;
    CChildCadViewer2* m_preview = nullptr;
    QPointer<C3DPreviewWnd> m_window;
    QWidget* m_frame3D = nullptr;
    CStlViewButtons* m_viewButtons = nullptr;

    QComboBox* m_sections = nullptr;
    QSlider* m_slider = nullptr;
    QCheckBox* m_allSections = nullptr;
    QCheckBox* m_cutSection = nullptr;
    QLabel* m_info = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_deleteSelected = nullptr;
    std::array<QRadioButton*, 4> m_pick{};
    // The plain dialog's own controls.
    CEditInt* m_count = nullptr;
    QCheckBox* m_geometric = nullptr;
    QCheckBox* m_local = nullptr;
    QPushButton* m_deleteAll = nullptr;
    QPushButton* m_setAngle = nullptr;
    CEditRealPositive* m_angle = nullptr;
    // The twisted dialog's own controls.
    CEditInt* m_mainCount = nullptr;
    CEditInt* m_roundingCount = nullptr;
    QCheckBox* m_reference = nullptr;
    std::array<QRadioButton*, 2> m_view{};
};

class CDialStlTwistedRotations : public CDialStlRotations {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 687;
    explicit CDialStlTwistedRotations(CStlPart* part, QWidget* parent = nullptr)
        : CDialStlRotations(part, true, kTemplateId, parent)
    {
    }
};
