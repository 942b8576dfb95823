#pragma once
// Dialog 581: solids of several files cut by a plane parallel to XY, XZ or
// YZ, optionally thick and with the cut faces extruded. A white plate in
// its own group shows the slab the cut removes; each source cut is replaced
// in the list by its parts, ready to be saved.

#include "meshtools/tools/CDialStlPreview.h"
#include "mesh/tools/CStlSplit.h"

#include <filesystem>

class CEditLength;
class CEditLengthPositive;
class QTimer;

class CDialStlSplit : public CDialStlPreview {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 581;
    static constexpr int kAddId = 1936;
    static constexpr int kRemoveId = 1580;
    static constexpr int kInfoId = 2446;
    static constexpr int kApplyId = 2431;
    static constexpr int kSaveId = 2182;
    static constexpr int kSelectedOnlyId = 2428;
    static constexpr int kAllVisibleId = 2429;
    // Radio buttons of the planes XY, XZ and YZ.
    static constexpr int kPlaneXYId = 2361;
    static constexpr int kPlaneXZId = 2362;
    static constexpr int kPlaneYZId = 2363;
    static constexpr int kDistanceId = 2364;
    static constexpr int kThicknessId = 2365;
    static constexpr int kExtrusionId = 2432;
    static constexpr int kTimerMs = 500;

    explicit CDialStlSplit(QWidget* parent = nullptr);

    // Appends the file and reads its first solid; false when it cannot be used.
    bool LoadFile(const std::filesystem::path& path);

    CStlSplit& Tool() { return m_tool; }
    // The group holding the plate, made when missing.
    C3DObjectGroup* GetPlateGroup();

    void OnAdd();
    void OnRemove();
    void OnInfo();
    void OnApply();
    void OnSave();
    void OnPlane(int plane);
    void ShowCuttingPlane();
    void UpdateButtons();

protected:
    void OnInitDialog() override;
    void OnVisibilityChanged() override;
    void OnSelectionChanged() override;

private:
    void ReadValues();
    void WriteValues();
    void ShowFiles();
    void Recolour();

    CStlSplit m_tool;
    CEditLength* m_distance = nullptr;
    CEditLengthPositive* m_extrusion = nullptr;
    CEditLengthPositive* m_thickness = nullptr;
    QTimer* m_timer = nullptr;
};
