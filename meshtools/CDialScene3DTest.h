#pragma once
// Dialog 173, "Test 3D": a scene in a 3D window with the tree of its groups
// and objects, the plan and free views, wireframe, horizontal and orthogonal
// modes, the background colour, an opacity slider, and the three commands
// found nowhere else: "Save 3Dv" and "Load 3Dv" (the scene file) and
// "Preview" (the scene handed to the outside 3D viewer, which is then
// started). No command of the program opens it.

#include "ui/framework/CContextDialog.h"

#include <memory>

class C3DPreviewWnd;
class CCheckTreeCtrl;
class CDati3DView;
class QCheckBox;
class QFrame;
class QPushButton;
class QSlider;

class CDialScene3DTest : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 173;
    static constexpr int kWireframeId = 1305;
    static constexpr int kBackgroundId = 1306;
    static constexpr int kTopId = 1307;
    static constexpr int kFreeId = 1310;
    static constexpr int kSliderId = 1008;
    static constexpr int kTransparentPlanesId = 1314;
    static constexpr int kHorizontalId = 1315;
    static constexpr int kOrthogonalId = 1318;
    static constexpr int kSaveId = 1316;
    static constexpr int kLoadId = 1317;
    static constexpr int kPreviewId = 1034;
    static constexpr int kFullscreenId = 1387;
    static constexpr int kTreeId = 2160;
    static constexpr int kFrameId = 1010;

    // The dialog's own scene.
    explicit CDialScene3DTest(QWidget* parent = nullptr);
    ~CDialScene3DTest() override;

    CDati3DView& Scene() { return *m_scene; }
    // Null while 3D is off.
    C3DPreviewWnd* Window() const { return m_window; }
    QPushButton* Button(int id) const;
    QCheckBox* Check(int id) const;
    QSlider* OpacitySlider() const { return m_slider; }
    CCheckTreeCtrl* Tree() const { return m_tree; }
    bool Busy() const { return m_busy; }

    // The commands; each ends by drawing one frame.
    void OnSave();
    void OnLoad();
    void OnPreview();
    void OnBackgroundColor();
    // After the scene changed (its extents computed): device objects again,
    // the free view, the tree.
    void SceneChanged();

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillTree();
    void ApplyTree();
    void EndBusy();
    void Render();

    std::unique_ptr<CDati3DView> m_scene;
    C3DPreviewWnd* m_window = nullptr;
    QFrame* m_frame = nullptr;
    CCheckTreeCtrl* m_tree = nullptr;
    QSlider* m_slider = nullptr;
    bool m_busy = false;
};
