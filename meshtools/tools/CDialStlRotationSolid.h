#pragma once
// Dialog 586: listed solids swept from a drawn section around the vertical
// axis, cylindric from an open section or a ring from a closed one, along a
// circular path (one radius) or an elliptical one (four radii).

#include "meshtools/tools/CDialStlSolidList.h"
#include "mesh/tools/CStlRotationSolid.h"

#include <array>
#include <memory>

class CCadDrawing;
class CEditIntPositive;
class CTessaroCadViewer;
class CEditLengthPositive;
class QCheckBox;
class QComboBox;
class QLabel;

class CDialStlRotationSolid : public CDialStlSolidList {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 586;
    static constexpr int kTypeId = 2459;
    static constexpr int kCircularId = 1141;
    static constexpr int kSelectSectionId = 2485;
    static constexpr int kMinimalRadiusId = 2489;
    static constexpr int kEdgesId = 2488;
    static constexpr std::array<int, 4> kRadiusLabelIds = {2464, 2466, 2468, 2470};
    static constexpr std::array<int, 4> kRadiusEditIds = {2465, 2467, 2469, 2471};
    static constexpr int kSectionFrameId = 2486;
    static constexpr int kSectionViewId = 1001;
    // Colours of the drawn section and of the axis.
    static constexpr int kSectionColour = 5;
    static constexpr int kAxisColour = 1;

    explicit CDialStlRotationSolid(QWidget* parent = nullptr);
    ~CDialStlRotationSolid() override;

    CStlRotationSolid& Tool() { return m_tool; }
    QComboBox* Type() const { return m_type; }
    CEditLengthPositive* RadiusEdit(int row) const { return m_radius[static_cast<std::size_t>(row)]; }
    QLabel* RadiusLabel(int row) const { return m_radiusLabel[static_cast<std::size_t>(row)]; }
    bool RadiusRowShown(int row) const;
    CTessaroCadViewer* SectionViewer() const { return m_sectionView; }
    // The section view's drawing anew from the values in the controls.
    void RedrawSection();

    void OnSelectSection();
    void OnMinimalRadius();
    void UpdateButtons() override;

protected:
    void OnInitDialog() override;
    void ReadControls() override;
    void ShowValues() override;
    void OnTakenBack() override;

private:
    void ShowRows();

    CStlRotationSolid m_tool;
    QComboBox* m_type = nullptr;
    QCheckBox* m_circular = nullptr;
    CEditIntPositive* m_edges = nullptr;
    std::array<QWidget*, 4> m_row{};
    std::array<QLabel*, 4> m_radiusLabel{};
    std::array<CEditLengthPositive*, 4> m_radius{};
    std::unique_ptr<CCadDrawing> m_sectionDrawing;
    CTessaroCadViewer* m_sectionView = nullptr;
    // Set while an entry's values are being shown: the rows change without the user.
    bool m_takingBack = false;
};
