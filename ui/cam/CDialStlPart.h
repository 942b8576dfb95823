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

#include "ui/cam/StlPartDialogBase.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CEditInt;
class CEditLength;
class CEditLengthPositive;
class CEditReal;
class CStlPart;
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

class CDialStlPart : public CStlPartDialogBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 597;
    static constexpr const char* kSection = "CDialStlPart";
    // The accuracy list: "Very low (for milling)", "Low", "Medium", "High".
    static constexpr int kAccuracyTextIds[4] = {64861, 64821, 64849, 64823};

    // part: a caller's part edited in place, or null for a part of the dialog's own.
    explicit CDialStlPart(CStlPart* part = nullptr, QWidget* parent = nullptr);
    ~CDialStlPart() override;

    // The cut menu of an own part; installed by the code of the cut dialogs.
    static void SetCutMenuPort(StlCutMenuPort port);
    static const StlCutMenuPort& CutMenuPort();

    CStlPart& Part() { return *m_part; }
    QSlider* RotationSlider() const { return m_slider; }
    QMenu* CutMenu() const { return m_cutMenu; }
    const std::string& Caption() const { return m_caption; }
    using CStlPartDialogBase::ViewButtons;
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
    void ApplyPreviewTransform() override;
    CStlSolid& PlacedSolid() override;

protected:
    void OnInitDialog() override;
    std::string PartFileFilter() const override;
    std::string PartFileExtension() const override;
    bool WritePartFile(const std::filesystem::path& path) override;
    bool ReadPartFile(const std::filesystem::path& path) override;
    void OnImport() override;
    void OnOpen() override;
    void OnSelectColour() override;
    void TransformPlacedSolid(const CTransform3D& steps, bool rotated) override;
    void AfterPlacement() override;

private:
    QWidget* BuildControls();
    QMenuBar* BuildMenu();
    void OnApply();
    void OnCut();
    void OnReset();
    // Runs "Customize Rotations" (616) or "Customize Twisted Rotations" (687).
    void OnCustomizeRotations(bool twisted);
    void OnSafePointMoved();
    void SetRotationRange(int count);
    void TakeSnapshots();
    void ReadSettings();
    void WriteSettings() const;

    CStlPart* m_part = nullptr;
    std::unique_ptr<CStlPart> m_ownPart;
    std::string m_caption;
    int m_rotationsSnapshot = 0;
    int m_accuracySnapshot = 0;
    int m_displayType = 0;
    int m_planeGroups = 0;
    // Switches kept in the settings.
    bool m_showCutout = true;
    bool m_showMinAxis = true;
    std::array<int32_t, 2> m_safePointIds{-1, -1};
    std::array<int, 13> m_storedKeys{};

    CEditInt* m_rotations = nullptr;
    QComboBox* m_accuracy = nullptr;
    std::array<CEditLengthPositive*, 6> m_lengths{};
    std::array<CEditReal*, 2> m_angles{};
    QCheckBox* m_fullMinAxis = nullptr;
    CEditLength* m_fullMinAxisDistance = nullptr;
    QCheckBox* m_editSafePoints = nullptr;
    QSlider* m_slider = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cut = nullptr;
    QMenu* m_cutMenu = nullptr;
    std::array<QPushButton*, 10> m_partButtons{};
    QAction* m_showCutoutAction = nullptr;
    QAction* m_showMinAxisAction = nullptr;
    QAction* m_showOriginal = nullptr;
    QAction* m_showFinal = nullptr;
    QAction* m_smoothingAction = nullptr;
};
