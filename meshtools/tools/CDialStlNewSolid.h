#pragma once
// Dialog 584, new regular solids: the kind, its value rows, the name, the
// position and the height axis; the created solids listed in the tree, each
// in its palette colour (the selected one red), regenerated, read from a
// file, removed, inspected and saved.

#include "meshtools/tools/CDialStlSolidList.h"
#include "mesh/tools/CStlNewSolid.h"

#include <array>

class CEditInt;
class CEditLength;
class CEditLengthPositive;
class CEditReal;
class QComboBox;
class QLabel;
class QLineEdit;

class CDialStlNewSolid : public CDialStlSolidList {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 584;
    static constexpr int kKindId = 2459;
    static constexpr int kEdgeNumberId = 2463;
    static constexpr int kAngleId = 2482;
    static constexpr std::array<int, 5> kRowLabelIds = {2464, 2466, 2468, 2470, 2472};
    static constexpr std::array<int, 5> kRowEditIds = {2465, 2467, 2469, 2471, 2473};

    explicit CDialStlNewSolid(QWidget* parent = nullptr);

    CStlNewSolid& Tool() { return m_tool; }
    QComboBox* Kind() const { return m_kind; }
    CEditInt* EdgeNumberEdit() const { return m_edgeNumber; }
    CEditReal* AngleEdit() const { return m_angle; }
    CEditLengthPositive* RowEdit(int row) const { return m_rowEdit[static_cast<std::size_t>(row)]; }
    QLabel* RowLabel(int row) const { return m_rowLabel[static_cast<std::size_t>(row)]; }

protected:
    void OnInitDialog() override;
    void ReadControls() override;
    void ShowValues() override;
    void OnTakenBack() override;

private:
    void ShowRows();

    CStlNewSolid m_tool;
    QComboBox* m_kind = nullptr;
    QWidget* m_edgeRow = nullptr;
    CEditInt* m_edgeNumber = nullptr;
    QWidget* m_angleRow = nullptr;
    CEditReal* m_angle = nullptr;
    std::array<QWidget*, 5> m_row{};
    std::array<QLabel*, 5> m_rowLabel{};
    std::array<CEditLengthPositive*, 5> m_rowEdit{};
};
