#pragma once
// Dialog 570, the Boolean tool: the base solid (cyan), the tool solid
// (green) placed by the shared placing controls, and the union, difference
// or intersection of the two (red), previewed, saved or taken as the next
// base. The preview's objects are, in this order, the base, the tool and the
// results.

#include "meshtools/tools/CDialStlPreview.h"
#include "mesh/tools/CStlBoolean.h"

#include <filesystem>

class CStlPlacementPanel;
class QComboBox;
class QLineEdit;

class CDialStlBoolean : public CDialStlPreview {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 570;
    static constexpr int kBaseNameId = 2358;
    static constexpr int kOperationId = 1320;
    static constexpr int kToolPathId = 1003;
    static constexpr int kBrowseId = 1936;
    static constexpr int kPreviewResultId = 1383;
    static constexpr int kPreviewOriginalId = 1386;
    static constexpr int kSaveId = 2295;
    static constexpr int kUseAsBaseId = 2360;
    static constexpr int kInfoId = 2446;

    explicit CDialStlBoolean(QWidget* parent = nullptr);

    // Reads the base; false when it cannot be used (the dialog is then not shown).
    bool LoadBaseFile(const std::filesystem::path& path);

    CStlBoolean& Boolean() { return m_boolean; }
    CStlPlacementPanel* Placing() const { return m_placing; }
    QComboBox* Operation() const { return m_operation; }
    QLineEdit* Edit(int id) const;

    void OnBrowse();
    void OnPreviewResult();
    void OnPreviewOriginal();
    void OnSave();
    void OnUseAsBase();
    void OnInfo();
    void UpdateButtons();

protected:
    void OnInitDialog() override;
    void OnSelectionChanged() override;

private:
    // The base, the tool in its place and the results, anew.
    void ShowSolids();
    // Computes when the results held are not those of this transform and operation.
    bool Compute();
    void ShowOnly(bool results);
    void PlaceTool();
    void ReadControls();

    CStlBoolean m_boolean;
    CStlPlacementPanel* m_placing = nullptr;
    QComboBox* m_operation = nullptr;
};
