#pragma once
// "Stl Part management for Sliced cutting" (684): an STL solid cut into
// horizontal slices. The user imports the solid, turns and places it,
// slices it at one thickness, edits the cut planes one by one, saves and
// opens ".pstls" part files, and starts the untapered or tapered cutting of
// the slices. The 2D preview shows the selected slice's section, the 3D
// preview the solid with the selected plane (and every plane on request).
// The dialog owns its part unless a caller hands one in; only an own part
// asks before unsaved changes are left. Every control's object name is
// "ctl" + its number; the menu's actions are "cmd" + their number.

#include "ui/cam/StlPartDialogBase.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

class CDialStlPartSlice;
class CEditLengthPositive;
class CPartStlSlice;
class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

// The two cutting dialogs of the slices, installed by their code; an empty
// one leaves its button without effect.
struct StlSliceCutPort {
    std::function<void(CDialStlPartSlice& caller, CPartStlSlice& part)> untapered;
    // lastOpened: the part file opened last in the caller (empty when none).
    std::function<void(CDialStlPartSlice& caller, CPartStlSlice& part, const std::filesystem::path& lastOpened)>
        tapered;
};

class CDialStlPartSlice : public CStlPartDialogBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 684;
    static constexpr const char* kSection = "CDialStlPartSlice";
    // A thickness typed below this is taken as this.
    static constexpr double kMinThicknessMM = 1.0;
    // The slider before there is a list.
    static constexpr int kSliderIdleMax = 1000;
    static constexpr int kSliderIdle = 500;
    static constexpr int kUnsavedId = 64773;

    // part: a caller's part edited in place, or null for a part of the dialog's own.
    explicit CDialStlPartSlice(CPartStlSlice* part = nullptr, QWidget* parent = nullptr);
    ~CDialStlPartSlice() override;

    static void SetCutPort(StlSliceCutPort port);
    static const StlSliceCutPort& CutPort();

    CPartStlSlice& Part() { return *m_part; }
    QListWidget* SliceList() const { return m_list; }
    QSlider* Slider() const { return m_slider; }
    const std::filesystem::path& PartFile() const { return m_partPath; }
    const std::filesystem::path& LastOpenedFile() const { return m_lastOpened; }
    // The STL file to import when the dialog opens.
    void SetStlFile(const std::filesystem::path& path) { m_stlPath = path; }

    // The thickness edit into the part (below 1 mm taken as 1 mm) and back.
    void TakeThickness();
    void ShowThickness();
    // Sections, scene, selected slice, control states; sets the modified flag.
    void RefreshAll();
    void FillSliceList(int selection);
    void UpdateControls();
    void ShowSelectedSlice(bool zoom);
    void BuildScene();
    int SelectedPlane() const;

    void reject() override;

    // The owner side of the move (608) and rotate (607) dialogs.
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
    void OnApplyToAll();
    void OnPlaneEdit(int id);
    void OnSelectionChanged();
    void ReadSettings();
    void WriteSettings() const;
    bool ImportFile(const std::filesystem::path& path);

    CPartStlSlice* m_part = nullptr;
    std::unique_ptr<CPartStlSlice> m_ownPart;
    std::filesystem::path m_lastOpened;
    bool m_initialised = false;
    // Grid switches kept in the settings.
    std::array<int, 3> m_grids{1, 0, 0};

    CEditLengthPositive* m_thickness = nullptr;
    QListWidget* m_list = nullptr;
    QSlider* m_slider = nullptr;
    QCheckBox* m_showAll = nullptr;
    PlacementButtons m_solidButtons{};
    std::array<QPushButton*, 5> m_planeButtons{};
    QPushButton* m_untapered = nullptr;
    QPushButton* m_tapered = nullptr;
    QAction* m_smoothingAction = nullptr;
};

// The application command: the dialog on a part of its own, modally.
void RunStlPartSliceDialog(QWidget* parent);
