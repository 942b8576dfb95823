#pragma once
// What the two STL part dialogs share, the rotary one ("Stl Part
// management", 597) and the sliced one ("Stl Part management for Sliced
// cutting", 684): the frame of a control column beside a 2D CAD preview and
// a 3D preview under a splitter with the view buttons, the menu's File items
// and the start of its "3D Preview" menu, the seven buttons that turn and
// place the solid with the move and rotate dialogs, the verify check box,
// the 3D window's set-up and refresh, the inch question after an import, the
// part file's Save and Save as, and Escape in the preview. Every control's
// object name is "ctl" + its number; the menu's actions are "cmd" + their
// number.

#include "cam/parts3d/StlPlacementSteps.h"

#include "ui/framework/CContextDialog.h"

#include "core/geometry/3d/CTransform3D.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>

class C3DPreviewWnd;
class CCadDrawing;
class CChildCadViewer2;
class CDati3DView;
class CStlSolid;
class CStlViewButtons;
class QAction;
class QCheckBox;
class QHBoxLayout;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QVBoxLayout;

class CStlPartDialogBase : public CContextDialog, public IStlPlacementOwner {
    Q_OBJECT
public:
    // Above this many triangles the 3D preview is not smoothed after an import.
    static constexpr int kSmoothingMaxTriangles = 50000;
    static constexpr int kInchQuestionId = 64805;

    ~CStlPartDialogBase() override;

    CChildCadViewer2* Preview2D() const { return m_preview; }
    C3DPreviewWnd* Preview3D() const { return m_window; }
    CDati3DView& Scene() { return *m_scene; }
    bool IsModified() const { return m_modified; }

    // The owner side of the move (608) and rotate (607) dialogs.
    CTransform3D& PreviewTransform() override { return m_previewTransform; }
    void ShowFrontView() override;
    void ShowLeftView() override;
    bool IsOrthogonal() const override;
    void ToggleOrthogonal() override;

protected:
    // The placement buttons in the order of their grid, left to right.
    enum PlacementButton { kFromX, kFromY, kInvert, kRotate, kVolume, kBottom, kMove, kPlacementButtons };
    using PlacementButtons = std::array<QPushButton*, kPlacementButtons>;

    CStlPartDialogBase(int templateId, QWidget* parent);
    // The 3D window, then the scene, go before the part they show: the
    // derived dialog's destructor calls this once its settings are written.
    void ReleasePreviews();

    // The dialog's layout: the menu bar over the control column, beside the
    // splitter with the 2D preview and "Fit to Screen " on its left and the
    // 3D frame over the view buttons on its right. Answers the splitter.
    QSplitter* BuildFrame(QMenuBar* bar, QWidget* controls);
    // Under the 2D preview, above "Fit to Screen ".
    QVBoxLayout* LeftPane() const { return m_leftPane; }
    // The row of the view buttons, for more controls beside them.
    QHBoxLayout* ViewRow() const { return m_viewRow; }
    CStlViewButtons& ViewButtons() { return *m_viewButtons; }

    // A menu bar with the File menu ("Import a Stl file...", "Open...",
    // "Save", "Save as...").
    QMenuBar* NewMenuBar(const char* objectName);
    // The "3D Preview" menu with "Select Part color" and "Grid settings and
    // Background color"; the caller adds the rest.
    QMenu* Add3DPreviewMenu(QMenuBar* bar);
    QAction* AddMenuItem(QMenu* menu, int id, const char* text);
    // Save and Save as are offered only while there is a solid.
    void EnableSave(bool on);

    QPushButton* NewButton(int id, const QString& text);
    // The seven placement buttons in their grid under the column; rotate and
    // move run their dialogs, the caller wires the others.
    PlacementButtons AddPlacementButtons(QVBoxLayout* column);
    // "Verify Stl when importing" (1141), kept in the verify flag.
    QCheckBox* AddVerifyBox(QVBoxLayout* column);

    // The 2D preview drawn again from its drawing, zoomed to it on request.
    void Show2DPreview(bool zoom);

    // The 3D window on its frame, when the machine offers 3D.
    void Create3DWindow();
    // After the scene was built again: its centre, the window's blocks (and
    // with refit the camera from the new size), the projection, the free view.
    void Show3DScene(bool refit);

    // After an import: in inches the question whether the file's units are
    // inches (the size given in them), answered by scaling by 25.4; a large
    // solid switches smoothing off. scale puts a transform on the solid.
    template <typename Scale>
    void AfterStlImport(CStlSolid& solid, Scale&& scale)
    {
        if (AskInchScale(solid))
            scale(InchScale());
        SwitchSmoothingFor(solid);
    }

    // The dialog's part file.
    virtual std::string PartFileFilter() const = 0;
    virtual std::string PartFileExtension() const = 0;
    virtual bool WritePartFile(const std::filesystem::path& path) = 0;
    virtual void OnImport() = 0;
    virtual void OnOpen() = 0;
    virtual void OnSelectColour() = 0;
    virtual bool ReadPartFile(const std::filesystem::path& path) = 0;
    // The part file the user picks, read; false when cancelled or refused
    // (the reader says why). On success it is the current file.
    bool OpenPartFile();
    // Saves to the current file (as Save as without one); "Cannot write file"
    // on failure, the modified flag cleared on success.
    bool OnSave();
    bool OnSaveAs();

    // Moves (608) or rotates (607) the solid; OK puts the steps on it, Cancel
    // drops them, and either way the preview shows the solid as it is.
    void RunPlacementDialog(bool rotate);
    // The accepted steps on the solid; rotated: the rotate dialog's.
    virtual void TransformPlacedSolid(const CTransform3D& steps, bool rotated) = 0;
    // The part and its previews after the solid was placed anew.
    virtual void AfterPlacement() = 0;

    void keyPressEvent(QKeyEvent* event) override;

    std::unique_ptr<CDati3DView> m_scene;
    std::unique_ptr<CCadDrawing> m_drawing;
    CChildCadViewer2* m_preview = nullptr;
    C3DPreviewWnd* m_window = nullptr;
    std::filesystem::path m_stlPath;
    std::filesystem::path m_partPath;
    CTransform3D m_previewTransform;
    bool m_modified = false;
    // Switches kept in the settings.
    bool m_smoothing = false;
    bool m_verify = false;

private:
    bool AskInchScale(CStlSolid& solid);
    static CTransform3D InchScale();
    void SwitchSmoothingFor(CStlSolid& solid);

    QWidget* m_frame3D = nullptr;
    CStlViewButtons* m_viewButtons = nullptr;
    QVBoxLayout* m_leftPane = nullptr;
    QHBoxLayout* m_viewRow = nullptr;
    QAction* m_save = nullptr;
    QAction* m_saveAs = nullptr;
};
