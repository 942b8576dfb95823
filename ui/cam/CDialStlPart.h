#pragma once
// "Stl Part management" (597): an STL solid turned into a part cut on the
// rotary axis. The user imports the solid, turns it so that the wanted
// direction is the rotation axis, places the axis, sets the cutting
// parameters, looks at each rotation's profile in the 2D preview and at the
// solid with the plane of the wire in the 3D preview, saves and opens
// ".pstl" part files and starts the cut. The dialog owns its part unless a
// caller hands one in (then "OK" ends the dialog and the caller keeps the
// edited part). Every control's object name is "ctl" + its number; the
// menu's actions are "cmd" + their number.

#include "cam/parts3d/StlPlacementSteps.h"

#include "ui/framework/CContextDialog.h"

#include "core/geometry/3d/CTransform3D.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class C3DPreviewWnd;
class CCadDrawing;
class CChildCadViewer2;
class CDati3DView;
class CEditInt;
class CEditLength;
class CEditLengthPositive;
class CEditReal;
class CStlPart;
class CStlViewButtons;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;

// The cut commands of the part's cut menu.
enum class StlCutCommand { Stacked = 34403, Lathe = 34404, RotatingTable = 34405, Mill = 34406 };

// What the part's cut menu starts: the stacked-part, lathe, rotating-table
// and milling dialogs, filled in by their code. An empty command leaves its
// item disabled.
struct StlCutMenuPort {
    std::function<void(QWidget* parent, const CStlPart& part, const std::filesystem::path& partFile)> stacked;
    std::function<void(QWidget* parent, const CStlPart& part, const std::filesystem::path& partFile)> lathe;
    std::function<void(QWidget* parent, const CStlPart& part, const std::filesystem::path& partFile)> rotatingTable;
    std::function<void(QWidget* parent, const CStlPart& part, const std::filesystem::path& partFile)> mill;
};

// The part file's extension.
const char* StlPartFileExt();

class CDialStlPart : public CContextDialog, public IStlPlacementOwner {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 597;
    static constexpr const char* kSection = "CDialStlPart";
    // The accuracy list: "Very low (for milling)", "Low", "Medium", "High".
    static constexpr int kAccuracyTextIds[4] = {64861, 64821, 64849, 64823};
    // Above this many triangles the 3D preview is not smoothed after an import.
    static constexpr int kSmoothingMaxTriangles = 50000;

    // part: a caller's part edited in place, or null for a part of the dialog's own.
    explicit CDialStlPart(CStlPart* part = nullptr, QWidget* parent = nullptr);
    ~CDialStlPart() override;

    // The cut menu of an own part; installed by the code of the cut dialogs.
    static void SetCutMenuPort(StlCutMenuPort port);
    static const StlCutMenuPort& CutMenuPort();

    CStlPart& Part() { return *m_part; }
    CChildCadViewer2* Preview2D() const { return m_preview; }
    C3DPreviewWnd* Preview3D() const { return m_window; }
    CDati3DView& Scene() { return *m_scene; }
    QSlider* RotationSlider() const { return m_slider; }
    QMenu* CutMenu() const { return m_cutMenu; }
    const std::string& Caption() const { return m_caption; }
    bool IsModified() const { return m_modified; }
    CStlViewButtons& ViewButtons() { return *m_viewButtons; }
    // Ids of the two safe point grips in the 2D preview (-1 when not drawn).
    const std::array<int32_t, 2>& SafePointIds() const { return m_safePointIds; }

    void ReadParameters();
    void ShowParameters();
    void UpdateControlStates();
    void RecomputeAll();
    void RecomputeCuts();
    void Build2DPreview(bool zoom);
    void Build3DScene(bool planeVisible = true);

    void reject() override;

    // The owner side of the move (608) and rotate (607) dialogs: they step the
    // solid in the 3D preview only.
    CTransform3D& PreviewTransform() override { return m_previewTransform; }
    void ApplyPreviewTransform() override;
    void ShowFrontView() override;
    void ShowLeftView() override;
    bool IsOrthogonal() const override;
    void ToggleOrthogonal() override;
    CStlSolid& PlacedSolid() override;

protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* BuildControls();
    void BuildMenu(QWidget* host);
    void OnApply();
    void OnCut();
    void OnImport();
    void OnOpen();
    bool OnSave();
    bool OnSaveAs();
    void OnReset();
    // Runs "Customize Rotations" (616) or "Customize Twisted Rotations" (687).
    void OnCustomizeRotations(bool twisted);
    void OnSafePointMoved();
    void OnSelectColour();
    void AfterPlacement();
    // Runs the move (608) or rotate (607) dialog over this one.
    void OnMoveSolid();
    void OnRotateSolid();
    void EndPlacementDialog(bool accepted, bool recentre);
    void SetRotationRange(int count);
    void TakeSnapshots();
    void ReadSettings();
    void WriteSettings() const;

    CStlPart* m_part = nullptr;
    std::unique_ptr<CStlPart> m_ownPart;
    std::unique_ptr<CDati3DView> m_scene;
    std::unique_ptr<CCadDrawing> m_drawing;
    CChildCadViewer2* m_preview = nullptr;
    C3DPreviewWnd* m_window = nullptr;
    QWidget* m_frame3D = nullptr;
    std::filesystem::path m_stlPath;
    std::filesystem::path m_partPath;
    std::string m_caption;
    bool m_modified = false;
    int m_rotationsSnapshot = 0;
    int m_accuracySnapshot = 0;
    int m_displayType = 0;
    int m_planeGroups = 0;
    CTransform3D m_previewTransform;
    // Switches kept in the settings.
    bool m_showCutout = true;
    bool m_showMinAxis = true;
    bool m_smoothing = false;
    bool m_verify = false;
    std::array<int32_t, 2> m_safePointIds{-1, -1};
    CStlViewButtons* m_viewButtons = nullptr;
    std::array<int, 13> m_storedKeys{};

    CEditInt* m_rotations = nullptr;
    QComboBox* m_accuracy = nullptr;
    std::array<CEditLengthPositive*, 6> m_lengths{};
    std::array<CEditReal*, 2> m_angles{};
    QCheckBox* m_fullMinAxis = nullptr;
    CEditLength* m_fullMinAxisDistance = nullptr;
    QCheckBox* m_verifyBox = nullptr;
    QCheckBox* m_editSafePoints = nullptr;
    QSlider* m_slider = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cut = nullptr;
    QMenu* m_cutMenu = nullptr;
    std::array<QPushButton*, 10> m_partButtons{};
    QAction* m_save = nullptr;
    QAction* m_saveAs = nullptr;
    QAction* m_showCutoutAction = nullptr;
    QAction* m_showMinAxisAction = nullptr;
    QAction* m_showOriginal = nullptr;
    QAction* m_showFinal = nullptr;
    QAction* m_smoothingAction = nullptr;
};
