#pragma once
// The settings dialogs of the cutting-path files: thin faces on the plain settings
// classes of cam/hotwire. Every control's object name is "ctl" + its control number
// (for instance "ctl1633"), so that tests and help find them.

#include "cam/hotwire/CDialCutFile.h"
#include "cam/hotwire/CDialGCode2Assi.h"
#include "cam/hotwire/CDialGCode4Assi.h"
#include "cam/hotwire/CDialGCodeTC.h"
#include "cam/hotwire/CGCodeStrategy.h"
#include "cam/hotwire/CMachineSettings.h"
#include "ui/framework/CContextDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class CEditIntPositive;
class CEditLength;
class CEditLengthPositive;
class CEditReal;

// What the three G-code dialogs share: header, footer, numbering, spacing and wire controls.
class GCodeDialogBase : public CContextDialog {
    Q_OBJECT
protected:
    GCodeDialogBase(int templateId, const QString& caption, QWidget* parent);
    // Builds the shared controls and puts the formatter's values in them.
    void BuildCommon(CGCodeFormatterBase& f, const QString& commentLabel, bool exclusiveSpacing);
    // Reads the shared controls back into the formatter.
    void ReadCommon(CGCodeFormatterBase& f) const;
    QComboBox* AxisCombo(int id, const std::string& value);
    void AddRow(const QString& label, QWidget* field);
    void AddButtons();

    QPlainTextEdit* m_header = nullptr;
    QPlainTextEdit* m_footer = nullptr;
    QCheckBox* m_numbering = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_step = nullptr;
    QCheckBox* m_space = nullptr;
    QCheckBox* m_spaceAfterG = nullptr;
    QCheckBox* m_twoDigit = nullptr;
    QCheckBox* m_oneF = nullptr;
    QComboBox* m_wireOn = nullptr;
    QComboBox* m_wireOff = nullptr;
    QCheckBox* m_comments = nullptr;
    QLineEdit* m_prefix = nullptr;
    QWidget* m_form = nullptr;

private:
    void UpdateNumbering();
};

// "G-code file creation settings for foam cutting 4 Axes CNC ..." (286).
class GCode4AssiDialog : public GCodeDialogBase {
    Q_OBJECT
public:
    explicit GCode4AssiDialog(QWidget* parent = nullptr);
    CDialGCode4Assi m_settings = CDialGCode4Assi::FromStore();

protected:
    void accept() override;

private:
    QComboBox* m_axes[4] = {};
    QLineEdit* m_suffix = nullptr;
};

// "... 4 Axes CNC drived as 2 Axes..." (567).
class GCode2AssiDialog : public GCodeDialogBase {
    Q_OBJECT
public:
    explicit GCode2AssiDialog(QWidget* parent = nullptr);
    CDialGCode2Assi m_settings = CDialGCode2Assi::FromStore();

protected:
    void accept() override;

private:
    QComboBox* m_axes[2] = {};
};

// "G-code file creation settings for foam Tangential cutting" (577).
class GCodeTCDialog : public GCodeDialogBase {
    Q_OBJECT
public:
    explicit GCodeTCDialog(QWidget* parent = nullptr);
    CDialGCodeTC m_settings = CDialGCodeTC::FromStore();

protected:
    void accept() override;

private:
    QComboBox* m_axes[4] = {};
    CEditLength* m_speed = nullptr;
};

// "Set GCode creation strategy" (218).
class GCodeStrategyDialog : public CContextDialog {
    Q_OBJECT
public:
    explicit GCodeStrategyDialog(QWidget* parent = nullptr);
    CGCodeStrategy m_strategy;

protected:
    void accept() override;

private:
    void UpdateEnabled();
    QCheckBox* m_extrapolation;
    QCheckBox* m_limitOn;
    QCheckBox* m_warmingOn;
    QCheckBox* m_dwellOn;
    QComboBox* m_speedKind;
    QLineEdit* m_warmingText;
    QLineEdit* m_dwellText;
    CEditReal* m_limit;
};

// "Set the Cutting Speed" (580): the options store's cutting speed.
class CutSpeedDialog : public CContextDialog {
    Q_OBJECT
public:
    explicit CutSpeedDialog(QWidget* parent = nullptr);

protected:
    void accept() override;

private:
    CEditReal* m_speed;
};

// "3D Preview & 4 Axes CNC dimension settings" (543).
class PreviewSettingDialog : public CContextDialog {
    Q_OBJECT
public:
    explicit PreviewSettingDialog(QWidget* parent = nullptr);
    C3DPreviewSetting m_settings;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    CEditLengthPositive* m_edits[4];
};

// "3D Preview & 5 Axes CNC dimension settings" (611), lathe (0) or rotating table (1).
class RotaryPreviewSettingDialog : public CContextDialog {
    Q_OBJECT
public:
    RotaryPreviewSettingDialog(int mode, QWidget* parent = nullptr);
    CDial3DPreviewSettingValues m_settings;

protected:
    void accept() override;

private:
    QCheckBox* m_stl;
    CEditLengthPositive* m_edits[3];
    CEditLength* m_offset;
};

// "Customize DXF" (544).
class DxfSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit DxfSettingsDialog(QWidget* parent = nullptr);
    CDialDxfSettingsValues m_settings;

protected:
    void accept() override;

private:
    QRadioButton* m_forms[6];
};

// "Set Cutting Tolerance" (542): the options store's cutting tolerance.
class CuttingToleranceDialog : public CContextDialog {
    Q_OBJECT
public:
    explicit CuttingToleranceDialog(QWidget* parent = nullptr);

protected:
    void accept() override;

private:
    CEditLengthPositive* m_tolerance;
};

// "Nesting settings " (154); the caller sets and reads m_values.
class NestingSettingsDialog : public CContextDialog {
    Q_OBJECT
public:
    explicit NestingSettingsDialog(QWidget* parent = nullptr);
    CNestingSettingsValues m_values;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    QCheckBox* m_rotate[3];
    QComboBox* m_disposition;
    QComboBox* m_precision;
};

// "GMFC .cut file creation" (168).
class CutFileDialog : public CContextDialog {
    Q_OBJECT
public:
    CutFileDialog(CDialCutFile& values, QWidget* parent = nullptr);

protected:
    void accept() override;

private:
    CDialCutFile& m_values;
    QLineEdit* m_foam;
    QLineEdit* m_table;
    CEditReal* m_fast;
    CEditIntPositive* m_heat;
};
