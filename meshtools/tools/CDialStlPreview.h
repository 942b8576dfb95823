#pragma once
// The common base of the STL tool dialogs: the 3D preview of the solids in
// the scene's "Stl Solids" group, the tree of the scene's objects with their
// visibility ticks, the plan and free views, wireframe, horizontal and
// orthogonal modes, the opacity slider and the background colour (kept as
// "BGColor" of section "3DStl"). Each tool adds its own controls to the
// tool panel beside the tree.

#include "ui/framework/CContextDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class C3DMeshObject;
class C3DObjectGroup;
class C3DPreviewWnd;
class CCheckTreeCtrl;
class CDati3DView;
class CStlSolid;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QVBoxLayout;

class CDialStlPreview : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewId = 1018;
    static constexpr int kTreeId = 2160;
    static constexpr int kSliderId = 1154;
    static constexpr int kWireframeId = 1305;
    static constexpr int kHorizontalId = 1315;
    static constexpr int kOrthogonalId = 1318;
    static constexpr int kLockRotationId = 1319;
    static constexpr int kFullSizeId = 1713;
    static constexpr int kBackgroundId = 1402;
    static constexpr const char* kSettingsSection = "3DStl";
    static constexpr uint32_t kDefaultBackground = 0xFFFFFF;
    // Item data of a mesh object in the tree: this bit and the object's index.
    static constexpr int32_t kMeshItemBit = 0x4000000;

    CDialStlPreview(int templateId, QWidget* parent);
    ~CDialStlPreview() override;

    CDati3DView& Scene() { return *m_scene; }
    // Null while 3D is off.
    C3DPreviewWnd* Window() const { return m_window; }
    CCheckTreeCtrl* Tree() const { return m_tree; }
    QSlider* OpacitySlider() const { return m_slider; }
    QPushButton* Button(int id) const;
    QCheckBox* Check(int id) const;
    QRadioButton* Radio(int id) const;
    const std::string& UnitAbbrev() const { return m_unitAbbrev; }

    // The "Stl Solids" group, made when missing.
    C3DObjectGroup* GetSolidsGroup();
    // Null outside the group.
    C3DMeshObject* GetSolidObject(int32_t index);
    // The index of the mesh object whose tree item is selected, or -1.
    int32_t GetSelectedSolidIndex() const;
    bool Busy() const { return m_busy; }

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

    // The panel where the tool's own controls go, above the shared ones.
    QVBoxLayout* ToolPanel() const { return m_toolPanel; }
    QPushButton* AddToolButton(int id, const char* text);
    // The tool panel's file row: a read-only path after the label and the
    // "<- Browse" button running browse.
    QLineEdit* AddFileRow(int pathId, int browseId, std::function<void()> browse,
                          const char* label = "Stl file name: ");
    // A radio button of the group standing for value, added to the box's layout.
    static QRadioButton* AddRadio(QWidget* box, QButtonGroup* group, int id, int value, const char* text);
    // A new mesh object for the solid (a copy of its triangles), edges and
    // smoothing as the STL settings say.
    C3DMeshObject* AddSolidObject(const CStlSolid& solid, uint32_t colour);
    // Extents, tree and one frame after objects came or went.
    void SolidsChanged();
    // Fits the view on the solids again (camera, projection, free view).
    void Reframe();
    void FillTree();
    void Render();
    // Busy while a file chooser or a long load runs; waiting events are
    // handled before the flag drops.
    void SetBusy(bool busy);
    // Called after the ticks changed the visible flags.
    virtual void OnVisibilityChanged() {}
    virtual void OnSelectionChanged() {}

private:
    void OnBackgroundColor();

    std::unique_ptr<CDati3DView> m_scene;
    C3DPreviewWnd* m_window = nullptr;
    QFrame* m_frame = nullptr;
    CCheckTreeCtrl* m_tree = nullptr;
    QSlider* m_slider = nullptr;
    QVBoxLayout* m_toolPanel = nullptr;
    std::string m_unitAbbrev;
    bool m_busy = false;
};
