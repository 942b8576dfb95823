#pragma once
// Dialog 172, the STL settings: the accuracy of new solids, the preview's
// sharp edges and smoothing, and how the unit of an STL file is decided when
// it is read and when it is written. And dialog 577, the unit question those
// settings may ask (millimetres or inches, beside the file's sizes), which
// the file operations reach through their port.

#include "mesh/tools/CStlSettings.h"
#include "ui/framework/CContextDialog.h"

#include <optional>

class CEditLengthPositive;
class CEditRealPositive;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;

class CDialStlSettings : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 172;
    static constexpr int kToleranceId = 1298;
    static constexpr int kInputSizeId = 2419;
    static constexpr int kSharpEdgesId = 1390;
    static constexpr int kSmoothingId = 1391;
    static constexpr int kResetId = 1187;
    static constexpr int kFirstInputId = 2413;
    static constexpr int kOutputIds[4] = {2418, 2421, 2422, 2423};

    explicit CDialStlSettings(QWidget* parent = nullptr);

    CStlSettings& Settings() { return m_settings; }
    CEditLengthPositive* ToleranceEdit() const { return m_tolerance; }
    CEditRealPositive* InputSizeEdit() const { return m_inputSize; }
    QRadioButton* Radio(int id) const;

    void accept() override;
    void OnResetToDefault();

protected:
    void OnInitDialog() override;

private:
    void ReadControls();
    void ShowValues();

    CStlSettings m_settings;
    CEditLengthPositive* m_tolerance = nullptr;
    CEditRealPositive* m_inputSize = nullptr;
    QCheckBox* m_sharpEdges = nullptr;
    QCheckBox* m_smoothing = nullptr;
    QButtonGroup* m_input = nullptr;
    QButtonGroup* m_output = nullptr;
};

class CDialStlUnit : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 577;
    static constexpr int kMillimetresId = 1298;
    static constexpr int kInchesId = 1299;
    static constexpr int kInfoId = 1196;

    explicit CDialStlUnit(const C3DBox& extents, QWidget* parent = nullptr);
    StlFileUnit Chosen() const;
    QLabel* Info() const { return m_info; }
    QRadioButton* Radio(int id) const;

private:
    QLabel* m_info = nullptr;
    QButtonGroup* m_units = nullptr;
};

// The unit question as the file operations ask it: dialog 577, modal.
class CStlUnitDialogQuestion final : public IStlUnitQuestion {
public:
    std::optional<StlFileUnit> AskStlUnit(const C3DBox& extents) override;
};
