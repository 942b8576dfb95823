#pragma once
// Dialog 584, new regular solids: the kind, its value rows, the name, the
// position and the height axis; the created solids listed in the tree, each
// in its palette colour (the selected one red), regenerated, read from a
// file, removed, inspected and saved.

#include "meshtools/tools/CDialStlPreview.h"
#include "mesh/tools/CStlNewSolid.h"

#include <array>

class CEditInt;
class CEditLength;
class CEditLengthPositive;
class CEditReal;
class QComboBox;
class QLabel;
class QLineEdit;

class CDialStlNewSolid : public CDialStlPreview {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 584;
    static constexpr int kNameId = 2168;
    static constexpr int kKindId = 2459;
    static constexpr int kHeightAxisId = 2461;
    static constexpr std::array<int, 3> kPositionIds = {1924, 1925, 1926};
    static constexpr int kEdgeNumberId = 2463;
    static constexpr int kAngleId = 2482;
    static constexpr std::array<int, 5> kRowLabelIds = {2464, 2466, 2468, 2470, 2472};
    static constexpr std::array<int, 5> kRowEditIds = {2465, 2467, 2469, 2471, 2473};
    static constexpr int kCreateId = 2361;
    static constexpr int kApplyId = 1026;
    static constexpr int kLoadId = 1936;
    static constexpr int kRemoveId = 1580;
    static constexpr int kInfoId = 2446;
    static constexpr int kSaveId = 2182;

    explicit CDialStlNewSolid(QWidget* parent = nullptr);

    CStlNewSolid& Tool() { return m_tool; }
    QComboBox* Kind() const { return m_kind; }
    QComboBox* HeightAxis() const { return m_axis; }
    QLineEdit* NameEdit() const { return m_name; }
    CEditLength* PositionEdit(int axis) const { return m_position[static_cast<std::size_t>(axis)]; }
    CEditInt* EdgeNumberEdit() const { return m_edgeNumber; }
    CEditReal* AngleEdit() const { return m_angle; }
    CEditLengthPositive* RowEdit(int row) const { return m_rowEdit[static_cast<std::size_t>(row)]; }
    QLabel* RowLabel(int row) const { return m_rowLabel[static_cast<std::size_t>(row)]; }

    void OnCreate();
    void OnApply();
    void OnLoad();
    void OnRemove();
    void OnInfo();
    void OnSave();
    void UpdateButtons();

protected:
    void OnInitDialog() override;
    void OnSelectionChanged() override;

private:
    void ReadControls();
    void ShowRows();
    void ShowValues();
    void AddEntryObject(int32_t index);
    void SelectEntry(int32_t index);
    void Recolour();

    CStlNewSolid m_tool;
    QLineEdit* m_name = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_axis = nullptr;
    std::array<CEditLength*, 3> m_position{};
    QWidget* m_edgeRow = nullptr;
    CEditInt* m_edgeNumber = nullptr;
    QWidget* m_angleRow = nullptr;
    CEditReal* m_angle = nullptr;
    std::array<QWidget*, 5> m_row{};
    std::array<QLabel*, 5> m_rowLabel{};
    std::array<CEditLengthPositive*, 5> m_rowEdit{};
};
