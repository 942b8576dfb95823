#pragma once
// Dialog 578: one solid placed by the shared placing controls. The solid
// read stays as it is; the preview shows it placed by the transform, and
// saving writes it placed.

#include "meshtools/tools/CDialStlPreview.h"
#include "mesh/tools/CStlMoveRotateScale.h"

#include <filesystem>

class CStlPlacementPanel;
class QLineEdit;

class CDialStlMoveRotateScale : public CDialStlPreview {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 578;
    static constexpr int kPathId = 1003;
    static constexpr int kBrowseId = 1936;
    static constexpr int kInfoId = 2445;
    static constexpr int kSaveAsId = 2182;
    static constexpr int kSaveId = 2295;

    explicit CDialStlMoveRotateScale(QWidget* parent = nullptr);

    // Reads the file's first solid; false when it cannot be used.
    bool LoadFile(const std::filesystem::path& path);

    CStlMoveRotateScale& Placing() { return m_tool; }
    CStlPlacementPanel* Panel() const { return m_panel; }
    QLineEdit* PathEdit() const { return m_path; }

    void OnBrowse();
    void OnSave();
    void OnSaveAs();
    void OnInfo();
    void UpdateButtons();

protected:
    void OnInitDialog() override;

private:
    void ShowLoadedFile();
    void PlaceSolids();

    CStlMoveRotateScale m_tool;
    CStlPlacementPanel* m_panel = nullptr;
    QLineEdit* m_path = nullptr;
};
