#pragma once
// Dialog 221, "Advanced Path settings": home positions before and after a path
// and the per-tower coordinate transformation of the machine files. Edits
// either a cut's own record (defaults mode off) or the user defaults.

#include "cam/hotwire/CAdvancedPathSettings.h"
#include "ui/framework/CContextDialog.h"

#include <array>

class CEditLength;
class CEditReal;
class QCheckBox;
class QLabel;
class QPushButton;

class CDialAdvancedPathSettings : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 221;
    // The command of the cut dialogs and of the main frame that opens it.
    static constexpr int kCommandId = 34236;

    explicit CDialAdvancedPathSettings(QWidget* parent = nullptr);

    // The owners copy their record in before running it and out after OK.
    CAdvancedPathSettings m_settings;
    // Set: the dialog edits and stores the user defaults.
    bool m_defaultsMode = true;
    bool m_applyAsDefault = false;

    void FillControls();
    void UpdateEnables();
    void ReadControls();

    QCheckBox* ApplyHomeInCheck() const { return m_applyHomeIn; }
    QCheckBox* ApplyHomeOutCheck() const { return m_applyHomeOut; }
    QCheckBox* ApplyAsDefaultCheck() const { return m_applyAsDefault_; }
    QPushButton* ResetButton() const { return m_reset; }
    QPushButton* OkButton() const { return m_ok; }
    // Home edits: [tower][0 x, 1 y].
    CEditLength* HomeInEdit(int tower, int axis) const { return m_homeIn[tower * 2 + axis]; }
    CEditLength* HomeOutEdit(int tower, int axis) const { return m_homeOut[tower * 2 + axis]; }
    // kx, ky, ox, oy of a tower.
    CEditReal* ScaleEdit(int tower, int axis) const { return m_scale[tower * 2 + axis]; }
    CEditReal* OffsetEdit(int tower, int axis) const { return m_offset[tower * 2 + axis]; }

public slots:
    void OnOK();
    void OnResetDefaults();

protected:
    // The owner sets the record and the mode between construction and showing.
    void OnInitDialog() override;

private:
    QCheckBox* m_applyHomeIn;
    QCheckBox* m_applyHomeOut;
    QCheckBox* m_applyAsDefault_;
    std::array<CEditLength*, 4> m_homeIn{};
    std::array<CEditLength*, 4> m_homeOut{};
    std::array<CEditReal*, 4> m_scale{};
    std::array<CEditReal*, 4> m_offset{};
    std::array<QLabel*, 2> m_unitLabels{};
    QPushButton* m_reset;
    QPushButton* m_ok;
};
