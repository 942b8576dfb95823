#pragma once
// Dialog 580: several files placed at once by the shared placing controls.
// Each file keeps its own transform and history; a change goes to the
// selected file or to every visible one. Selecting a file shows its
// placement; saving writes the selected file placed.

#include "meshtools/tools/CDialStlPreview.h"
#include "mesh/tools/CStlMoveRotateScale.h"

#include <filesystem>

class CStlPlacementPanel;
class QTimer;

class CDialStlMoveRotateScaleMulti : public CDialStlPreview {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 580;
    static constexpr int kAddId = 1936;
    static constexpr int kRemoveId = 1580;
    static constexpr int kInfoId = 2446;
    static constexpr int kSaveAsId = 2182;
    static constexpr int kSaveId = 2295;
    static constexpr int kSelectedOnlyId = 2428;
    static constexpr int kAllVisibleId = 2429;
    static constexpr int kTimerMs = 500;

    explicit CDialStlMoveRotateScaleMulti(QWidget* parent = nullptr);

    // Appends the file and reads its first solid; false when it cannot be used.
    bool AddFile(const std::filesystem::path& path);

    CStlMoveRotateScaleMulti& Tool() { return m_tool; }
    CStlPlacementPanel* Panel() const { return m_panel; }

    void OnAdd();
    void OnRemove();
    void OnInfo();
    void OnSave();
    void OnSaveAs();
    void UpdateButtons();

protected:
    void OnInitDialog() override;
    void OnVisibilityChanged() override;
    void OnSelectionChanged() override;

private:
    void ReadApplyTo();
    void ShowFiles();
    void PlaceSolids();
    void Recolour();

    CStlMoveRotateScaleMulti m_tool;
    CStlPlacementPanel* m_panel = nullptr;
    QTimer* m_timer = nullptr;
};
