#pragma once
// "Customization of lightening holes": free holes with an inner web pattern,
// rectangles and ellipses cut into a region, each optionally mirrored, shown
// over the region in a child CAD view where the highlighted hole's outline is
// reshaped by its grips; the list reports the share of material saved.

// Model headers before Qt: one of their members is named like a Qt keyword macro.
#include "core/model/parts/LighteningHoles.h"

#include "ui/views/previews/CDialSplitLines.h"

class CEditLengthPositive;

class CDialSideAllegg : public CRegionEditDialog {
public:
    static constexpr int kTemplateId = 559;
    // A new hole's box is this share of the source's extents about its centre.
    static constexpr double kHoleBoxShare = 0.35;
    static constexpr double kNewSizeShare = 0.1;
    static constexpr double kDefaultThickness = 5.0;

    explicit CDialSideAllegg(const std::string& unit, QWidget* parent = nullptr);
    ~CDialSideAllegg() override;

    CLighteningHoleArray* holes = nullptr;
    double sourceArea = -1.0;

    void OnInitDialog() override;
    void OnAddHole();
    void OnAddShape(HoleKind kind);
    void OnApply();
    // A double click on a selected row: the next bar pattern.
    void OnListDoubleClick();
    void FillList(bool selectLast);
    void RefreshPreview() override;
    QLabel& SavingLabel() { return *m_saving; }

protected:
    void OnGripMoveDone() override;
    void RestoreBackup() override;
    int RecordCount() const override { return holes ? holes->GetSize() : -1; }
    void RemoveRecord(int index) override { holes->RemoveAt(index); }
    void RemoveAllRecords() override { holes->RemoveAll(); }
    void RefillList() override { FillList(false); }
    void OnRowSelected() override;

private:
    void ShowHole(const CLighteningHole& hole);
    void ShowKindControls(bool freeHole, HoleKind kind);

    std::string m_unit;
    CLighteningHoleArray m_backup;
    QLabel* m_saving = nullptr;
    CEditLength* m_x = nullptr;
    CEditLength* m_y = nullptr;
    QComboBox* m_type = nullptr;
    CEditLengthPositive* m_width = nullptr;
    CEditLengthPositive* m_thickness = nullptr;
    CEditLengthPositive* m_height = nullptr;
    QComboBox* m_symmetry = nullptr;
    CEditReal* m_angle = nullptr;
    QCheckBox* m_mirrorX = nullptr;
    QCheckBox* m_mirrorY = nullptr;
    QCheckBox* m_showIndex = nullptr;
    QLabel* m_labels[3] = {nullptr, nullptr, nullptr};
    QGroupBox* m_group = nullptr;
    QLabel* m_widthUnit = nullptr;
    QLabel* m_degree = nullptr;
};
